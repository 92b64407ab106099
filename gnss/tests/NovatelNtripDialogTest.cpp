// The OEM5's modem NTRIP end to end: the NTRIP Sourcetable dialog has the
// real driver fetch the table of RTKLIB's str2str through the modem's
// packets and the receiver's pass-through logs, and choosing the entry
// connects the modem to that mount point.
#include "gnss/CNovatelOem4Receiver.h"
#include "FakeNovatelOem4.h"
#include "NtripTableSample.h"
#include "RtklibCaster.h"
#include "SerialPortTestSupport.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CGnssController.h"
#include "gnssui/CGPSDlgNTRIP.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/win/UiDriver.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw_novatel_ntrip_dialog_test {

// What the dialog showed and did with the table of a caster serving
// `entry`, its answer carried `piece` bytes a pass-through log (0: a line a
// log); the first entry is chosen when there is one.
struct DialogRun {
    int answer = 0;
    int rows = 0;
    std::string mountpoint, format;
    std::string profileMountpoint;
    std::string casterAnswers;
    std::vector<std::string> messages;
};

DialogRun RunTheDialog(const std::string& entry, size_t piece)
{
    DialogRun run;
    RtklibCaster caster("user", "s3cretPw", entry);
    EXPECT_TRUE(caster.Listening()) << "str2str (Debian package rtklib) is needed";
    if (!caster.Listening())
        return run;
    UiUseHeadless(1024, 768);
    UiSetManualClock(false);
    UiSetStallTimeout(30000);
    AttachResourceTable();
    FakeNovatelOem4 receiver;
    receiver.passPiece = piece;
    CKestrelwickApp app;
    ScriptedMessageBoxes boxes;
    boxes.Install(IDOK);
    CGnssController* controller = app.GetGnssController();
    CGnssProfileStore* store = controller->GetProfileStore();
    store->SetDefaults();
    GnssProfile& p = store->GetProfile();
    p.GNSSMode = kGnssRover;
    GnssSetText(p.GNSSModel, "Sokkia GSR2700 ISX");
    store->SelectModelByName();
    p.Port = serialtest::NextPortNumber();
    p.Baud = 115200;
    receiver.Device().fake.RegisterAs(p.Port);
    p.CorrectionMode = 8;
    p.MobileMode = 8;
    p.CorrectionPort = 1;
    p.CorrectionType = 7;
    GnssSetText(p.NTRIPIPAddress, "127.0.0.1");
    GnssSetText(p.NTRIPPort, std::to_string(caster.port).c_str());
    GnssSetText(p.NTRIPUsername, "user");
    GnssSetText(p.NTRIPPassword, "s3cretPw");

    auto driver = std::make_unique<CNovatelOem4Receiver>(store);
    CNovatelOem4Receiver* oem5 = driver.get();
    oem5->SetPort(controller->GetPort());
    oem5->SetSerialReaderKind(1);
    oem5->SetSerialKeepLineControl(1);
    oem5->StartMonitor();
    EXPECT_EQ(oem5->Connect(), 1) << oem5->GetErrorText().c_str();
    EXPECT_EQ(oem5->ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(controller->AttachReceiver(std::move(driver)), 1);

    CGPSDlgNTRIP dlg;
    auto finished = std::make_shared<bool>(false);
    std::function<void()> poll;
    poll = [&] {
        if (*finished)
            return;
        if (dlg.GetSafeHwnd() == nullptr || dlg.GetGrid().GetRowCount() == 0) {
            UiQueueIdleAction(poll);
            return;
        }
        run.rows = dlg.GetGrid().GetRowCount();
        run.mountpoint = dlg.GetGrid().GetItemText(1, 0).c_str();
        run.format = dlg.GetGrid().GetItemText(1, 2).c_str();
        dlg.GetGrid().SetSelectedRange(1, 0, 1, CGPSDlgNTRIP::ColumnCount - 1);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        UiQueueIdleAction([&dlg, finished] {
            if (!*finished && ::IsWindow(dlg.GetSafeHwnd()) && dlg.ContinueModal())
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    };
    UiQueueIdleAction(poll);
    run.answer = dlg.DoModal();
    *finished = true;
    UiPumpUntilIdle();
    run.profileMountpoint = p.NTRIPMountpoint;
    run.casterAnswers = receiver.CasterAnswers();
    for (const auto& box : boxes.shown)
        run.messages.push_back(box.text.c_str());
    controller->Disconnect();
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    return run;
}

TEST(NovatelNtripDialogTest, TheCastersTableReachesTheDialogThroughTheModem)
{
    const DialogRun run = RunTheDialog("MNT1:MNT1;RTCM 3.2;1004(1);2;GPS;KW;DEU;52.0;13.0;0;0;test;none;B;N;0;", 0);
    EXPECT_EQ(run.answer, IDOK);
    EXPECT_EQ(run.rows, 2);
    EXPECT_EQ(run.mountpoint, "MNT1");
    EXPECT_EQ(run.format, "RTCM 3.2");
    EXPECT_EQ(run.profileMountpoint, "MNT1");
    // The caster took the mount point: the modem connected with success.
    EXPECT_NE(run.casterAnswers.find("ICY 200 OK"), std::string::npos);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_EQ(run.messages.back(), "The mount point 'MNT1' has been selected.");
}

// A caster's name in UTF-8 with a long identifier, its answer cut into logs
// of 7 bytes (its start, its end and its characters all cut): the list shows
// the name in the program's text, and the request names the mount point in
// the caster's own bytes, which the caster answers with its data.
TEST(NovatelNtripDialogTest, AUtf8MountPointIsListedAndRequestedInTheCastersBytes)
{
    const DialogRun run = RunTheDialog(std::string(ntripsample::kUtf8Mountpoint) + ":" + ntripsample::LongIdentifier()
            + ";RTCM 3.2;1004(1);2;GPS;KW;DEU;48.1;11.6;0;0;test;none;B;N;0;",
        7);
    EXPECT_EQ(run.answer, IDOK);
    EXPECT_EQ(run.rows, 2);
    EXPECT_EQ(run.mountpoint, "M\xDC" "NCHEN1");
    EXPECT_EQ(run.profileMountpoint, ntripsample::kUtf8Mountpoint);
    EXPECT_NE(run.casterAnswers.find("ICY 200 OK"), std::string::npos);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_EQ(run.messages.back(), "The mount point 'M\xDC" "NCHEN1' has been selected.");
}

// A record the caster sent cut short gives no row, and the list says so.
TEST(NovatelNtripDialogTest, AnUnusableRecordIsCountedInAMessage)
{
    const DialogRun run = RunTheDialog("MNT1:MNT1;RTCM 3.2;1004(1);2;GPS", 0);
    EXPECT_EQ(run.rows, 1);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_EQ(run.messages.front(), "1 sourcetable record could not be read and is not listed.");
}

} // namespace kw_novatel_ntrip_dialog_test
using namespace kw_novatel_ntrip_dialog_test;
