// The OEM5's modem NTRIP end to end: the NTRIP Sourcetable dialog has the
// real driver fetch the table of RTKLIB's str2str through the modem's
// packets and the receiver's pass-through logs, and choosing the entry
// connects the modem to that mount point.
#include "gnss/CNovatelOem4Receiver.h"
#include "FakeNovatelOem4.h"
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

namespace kw_novatel_ntrip_dialog_test {

TEST(NovatelNtripDialogTest, TheCastersTableReachesTheDialogThroughTheModem)
{
    RtklibCaster caster("user", "s3cretPw");
    ASSERT_TRUE(caster.Listening()) << "str2str (Debian package rtklib) is needed";
    UiUseHeadless(1024, 768);
    UiSetManualClock(false);
    UiSetStallTimeout(30000);
    AttachResourceTable();
    FakeNovatelOem4 receiver;
    {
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
        ASSERT_EQ(oem5->Connect(), 1) << oem5->GetErrorText().c_str();
        ASSERT_EQ(oem5->ConfigureLink(1, 0, 0, 0, 0, 0), 1);
        ASSERT_EQ(controller->AttachReceiver(std::move(driver)), 1);

        CGPSDlgNTRIP dlg;
        int rows = 0;
        std::string mountpoint, format;
        auto finished = std::make_shared<bool>(false);
        std::function<void()> poll;
        poll = [&] {
            if (*finished)
                return;
            if (dlg.GetSafeHwnd() == nullptr || dlg.GetGrid().GetRowCount() == 0) {
                UiQueueIdleAction(poll);
                return;
            }
            rows = dlg.GetGrid().GetRowCount();
            mountpoint = dlg.GetGrid().GetItemText(1, 0).c_str();
            format = dlg.GetGrid().GetItemText(1, 2).c_str();
            dlg.GetGrid().SetSelectedRange(1, 0, 1, CGPSDlgNTRIP::ColumnCount - 1);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            UiQueueIdleAction([&dlg, finished] {
                if (!*finished && ::IsWindow(dlg.GetSafeHwnd()) && dlg.ContinueModal())
                    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
        };
        UiQueueIdleAction(poll);
        const int answer = dlg.DoModal();
        *finished = true;
        UiPumpUntilIdle();

        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(mountpoint, "MNT1");
        EXPECT_EQ(format, "RTCM 3.2");
        EXPECT_STREQ(p.NTRIPMountpoint, "MNT1");
        // The caster took the mount point: the modem connected with success.
        EXPECT_NE(receiver.CasterAnswers().find("ICY 200 OK"), std::string::npos);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, "The mount point 'MNT1' has been selected.");
        controller->Disconnect();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
}

} // namespace kw_novatel_ntrip_dialog_test
using namespace kw_novatel_ntrip_dialog_test;
