// The turning dialog ("Staking Point") with a motorised total station (a
// FlexLine on a scripted port: angles in radians) and the elevation
// staking dialog.
#include "stakeout/tests/StakeTestSupport.h"

#include "platform/base/tests/FullDisk.h"
#include "stakeout/CElevStakeDlg.h"
#include "totalstation/CT2LevelDlg.h"
#include "totalstation/tests/T2FakeInstrument.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace kw_zero_plate_test {

std::string StakeRadians(double degrees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15f", degrees * M_PI / 180.0);
    return text;
}

std::string SentRadians(double degrees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", degrees * 3.1415926535898 / 180.0);
    return text;
}

} // namespace kw_zero_plate_test
using namespace kw_zero_plate_test;

class ZeroPlateTest : public StakeFixture {
protected:
    void SetUp() override
    {
        StakeFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        instrument->SetShowWaitWindows(0);
        rawPath = UseRawFile("zero.raw");
    }
    void TearDown() override
    {
        instrument->Disconnect();
        StakeFixture::TearDown();
    }

    // The instrument reads `horizontal` and zenith 91.2 on each angle
    // measurement (none: it refuses them); `circle` is its answer
    // to setting the horizontal circle (0 accepted).
    void Connect(double horizontal, int circle = 0, bool answerAngles = true)
    {
        instrument->Disconnect();
        device = std::make_unique<FakeSerialDevice>();
        FakeSerialDevice& fake = *device;
        t2test::AimAt(*instrument, fake, 0x10010);
        for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 1004, 1059, 2020, 9027, 5003, 110, 5034 })
            fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
        fake.Answer("%R1Q,2113,", "%R1P,0,2113:" + std::to_string(circle) + "\r\n");
        fake.Answer("%R1Q,5004,", "%R1P,0,5004:0,\"MS60\"\r\n");
        fake.Answer("%R1Q,5039,", "%R1P,0,5039:0,87,0,0\r\n");
        if (answerAngles)
            fake.Answer("%R1Q,2107,",
                "%R1P,0,2107:0," + StakeRadians(horizontal) + "," + StakeRadians(91.2) + "\r\n");
        else
            fake.Answer("%R1Q,2107,", "%R1P,0,2107:1283\r\n");
        // Connecting shows the level: closed at once.
        RunSteps({ [] {
            if (CT2LevelDlg* level = ActiveDialog<CT2LevelDlg>())
                level->SendMessage(WM_COMMAND, IDOK, 0);
        } });
        ASSERT_EQ(instrument->Connect(), 1);
        // A refused angle read is no answer: its wait ends at once instead
        // of after the model's six seconds.
        if (!answerAngles)
            instrument->GetModel().AngleRead.timeout = 0;
    }

    // The dialog on the design direction 45 (zenith 92, 14.2 away), driven
    // without its window: a connected instrument's traffic keeps a modal
    // loop of the headless layer from ever being idle.
    void Prepare(CZeroPlateDlg& dialog)
    {
        dialog.SetDesignId("D");
        dialog.SetTurnValues({ 45.0, 92.0, 14.2, 2.0 });
    }
    void ZeroPlate()
    {
        CZeroPlateDlg dialog;
        Prepare(dialog);
        dialog.OnZeroPlate();
        shownHa = dialog.GetHaText();
        dialog.GetTurnValues(&turnAfter);
    }

    std::vector<std::string> Backsights()
    {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(rawPath))
            if (line.rfind("BK,", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::unique_ptr<FakeSerialDevice> device;
    CString rawPath;
    CString shownHa;
    cogo_obs_rec turnAfter {};
};

// Aimed at the design point (the circle reads the design direction 45):
// the circle becomes 0, the backsight reading moves by -45 to 315, one BK
// record, and the turn shows 0.
TEST_F(ZeroPlateTest, ZeroPlateAimedAtTheDesignPoint)
{
    Connect(45.0);
    scripted.answers.push_back(IDYES);
    ZeroPlate();
    EXPECT_NE(t2test::GeoComAsTabled(device->Received()).find("%R1Q,2113,2113:" + SentRadians(0.0) + "\r\n"), std::string::npos);
    EXPECT_NEAR(setup->GetCurrentSetup()->GetReferences().horizontal_angle, 315.0, 1e-9);
    EXPECT_EQ(Backsights(), (std::vector<std::string> { "BK,OP1,BP2,BS0.0000000,BC315.0000000" }));
    EXPECT_DOUBLE_EQ(turnAfter.horizontal_angle, 0.0);
    EXPECT_STREQ(shownHa, "0\xB0" "00'00\"");
    EXPECT_EQ(scripted.shown.back().text,
        "Zero the plate circle to the design point and update the backsight setup?");
}

// Aimed 10 degrees off: the circle is set to 350 so that 0 points at the
// design; the backsight reading shifts by the same -55.
TEST_F(ZeroPlateTest, ZeroPlateAimedElsewhereShiftsByTheSameAmount)
{
    Connect(55.0);
    scripted.answers.push_back(IDYES);
    ZeroPlate();
    EXPECT_NE(t2test::GeoComAsTabled(device->Received()).find("%R1Q,2113,2113:" + SentRadians(10.0) + "\r\n"), std::string::npos);
    EXPECT_NEAR(setup->GetCurrentSetup()->GetReferences().horizontal_angle, 315.0, 1e-9);
}

// Answered No, a failed measurement, or a circle the instrument refuses:
// the setup, the raw file and the turn stay.
TEST_F(ZeroPlateTest, NothingChangesWithoutANewCircle)
{
    struct Case {
        const char* name;
        int answer;
        int circle;
        bool angles;
    };
    const Case cases[] = {
        { "no", IDNO, 0, true },
        { "measure fails", IDYES, 0, false },
        { "circle refused", IDYES, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(45.0, c.circle, c.angles);
        scripted.answers.push_back(c.answer);
        ZeroPlate();
        EXPECT_DOUBLE_EQ(setup->GetCurrentSetup()->GetReferences().horizontal_angle, 0.0);
        EXPECT_TRUE(Backsights().empty());
        EXPECT_DOUBLE_EQ(turnAfter.horizontal_angle, 45.0);
    }
}

// A backsight record the raw file refuses: the former setup stays in force,
// the circle goes back to the reading it was made for (45, the measured
// one) and the crew is told.
TEST_F(ZeroPlateTest, ARefusedBacksightRecordKeepsTheSetupAndPutsTheCircleBack)
{
    Connect(45.0);
    scripted.answers.push_back(IDYES);
    {
        FullDiskOnWrite full(1, "zero.raw");
        ZeroPlate();
        EXPECT_TRUE(full.Fired());
    }
    const std::string sent = t2test::GeoComAsTabled(device->Received());
    const std::string zero = "%R1Q,2113,2113:" + SentRadians(0.0) + "\r\n";
    const size_t zeroed = sent.find(zero);
    ASSERT_NE(zeroed, std::string::npos);
    EXPECT_NE(sent.find("%R1Q,2113,2113:" + SentRadians(45.0) + "\r\n", zeroed), std::string::npos) << sent;
    EXPECT_DOUBLE_EQ(setup->GetCurrentSetup()->GetReferences().horizontal_angle, 0.0);
    EXPECT_TRUE(Backsights().empty());
    EXPECT_DOUBLE_EQ(turnAfter.horizontal_angle, 45.0);
    const std::string told(scripted.shown.back().text);
    EXPECT_EQ(told.rfind("Station setup not changed: the raw file ", 0), 0u) << told;
}

// Continue with Auto Rotate: to the design's own zenith with Turn3D on; with
// it off the telescope keeps its current zenith (91.2), or 90 when that
// cannot be measured.
TEST_F(ZeroPlateTest, ContinueTurnsTheInstrument)
{
    struct Case {
        int turn3d;
        bool angles;
        double zenith;
    };
    const Case cases[] = { { 1, true, 92.0 }, { 0, true, 91.2 }, { 0, false, 90.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zenith);
        Connect(10.0, 0, c.angles);
        app->SetTurn3D(c.turn3d);
        const size_t before = device->Received().size();
        CZeroPlateDlg dialog;
        Prepare(dialog);
        ASSERT_EQ(dialog.GetAutoRotate(), 1);
        dialog.TurnInstrument();
        const std::string turn = "%R1Q,9027,9027:" + SentRadians(45.0) + "," + SentRadians(c.zenith) + ",1,0,0\r\n";
        EXPECT_NE(t2test::GeoComAsTabled(device->Received().substr(before)).find(turn), std::string::npos) << device->Received().substr(before);
    }
}

// An instrument that cannot turn: Auto Rotate cleared and disabled; one
// that cannot set its circle: Zero Plate disabled, except the demo.
TEST_F(ZeroPlateTest, WhatTheInstrumentCannotDoIsDisabled)
{
    for (int type : { 2, 3 }) {
        app->SetInstrumentType(type);
        ASSERT_EQ(instrument->SelectModel(0x2000001, 1), 1);
        ASSERT_EQ(instrument->CanTurn(), 0);
        ASSERT_EQ(instrument->CanSetHorizontalAngle(), 0);
        bool autoRotate = true, zeroPlate = false;
        CZeroPlateDlg dialog;
        Prepare(dialog);
        RunSteps({ [&] {
            autoRotate = dialog.GetDlgItem(CZeroPlateDlg::IdAutoRotate)->IsWindowEnabled() != FALSE;
            zeroPlate = dialog.GetButton3()->IsWindowEnabled() != FALSE;
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
        } });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetAutoRotate(), 0);
        EXPECT_FALSE(autoRotate) << type;
        EXPECT_EQ(zeroPlate, type == 3) << type;
    }
}

// Staking a point with a total station runs the dialog; its Cancel closes
// staking.
TEST_F(ZeroPlateTest, CancellingTheTurningDialogClosesStaking)
{
    const cogo_point_rec design = Point("D", 5010.0, 1010.0, 100.5);
    RunSteps({ [] { ActiveDialog<CZeroPlateDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    bar.StartPointStaking(&design, nullptr, 1, 0, 0.0, 0.0);
    UiPumpUntilIdle();
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingNone);
    EXPECT_EQ(app->GetStakeController()->GetLastReturn(), CStakeController::ReturnPoint);
}

// Elevation staking starts at 0; a typed elevation is read back formatted;
// a picked point without elevation gives no value and an empty box.
TEST_F(ZeroPlateTest, ElevationStakingDialog)
{
    CElevStakeDlg dialog;
    CString first, typed;
    RunSteps({ [&] {
                  first = dialog.GetElevationText();
                  CWnd* box = dialog.GetDlgItem(CElevStakeDlg::IdElevation);
                  box->SetWindowText("123.4567");
                  dialog.ReadElevation();
                  typed = dialog.GetElevationText();
              },
        [&] { dialog.SendMessage(WM_COMMAND, IDOK, 0); } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(first, "0.000m");
    EXPECT_STREQ(typed, "123.457m");
    EXPECT_DOUBLE_EQ(dialog.GetElevation(), 123.4567);
}

// A refused or emptied elevation, confirmed with Enter or OK, keeps the
// dialog open with the text as typed: nothing is staked at 0.000.
TEST_F(ZeroPlateTest, ARefusedElevationKeepsTheDialogOpen)
{
    struct Case {
        const char* text;
        bool byEnter;
    };
    const Case cases[] = { { "46.2O", true }, { "abc", false }, { "", true }, { "46.2O", false } };
    for (const Case& c : cases) {
        CElevStakeDlg dialog;
        bool open = false;
        CString kept;
        RunSteps({ [&] { UiClickCenter(dialog.GetDlgItem(CElevStakeDlg::IdElevation)->GetSafeHwnd()); },
            [&] {
                      CWnd* box = dialog.GetDlgItem(CElevStakeDlg::IdElevation);
                      static_cast<CEdit*>(box)->SetSel(0, -1);
                      if (*c.text != '\0')
                          UiTypeText(c.text);
                      else
                          UiKeyPress(VK_DELETE);
                  },
            [&] {
                if (c.byEnter)
                    UiKeyPress(VK_RETURN);
                else
                    UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
            },
            [&] {
                open = dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible();
                if (open)
                    dialog.GetDlgItemText(CElevStakeDlg::IdElevation, kept);
                if (open)
                    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
            } });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.text;
        EXPECT_TRUE(open) << c.text;
        EXPECT_STREQ(kept, c.text);
    }
}

// A refused elevation is reported once, however the crew leaves the box,
// and Cancel says nothing: leaving the box for OK or Cancel read and
// reported it before the button did its own reading (two messages for one
// click on OK, one for a click on Cancel).
TEST_F(ZeroPlateTest, ARefusedElevationIsReportedOnceAndCancelSaysNothing)
{
    enum Leave { ClickOk, PressEnter, TabAway, ClickCancel, PressEscape };
    struct Case {
        Leave leave;
        size_t messages;
        bool closes;
    };
    // Enter in the one box has no box to move on to: it leaves nothing and
    // says nothing.
    const Case cases[] = { { ClickOk, 1, false }, { PressEnter, 0, false }, { TabAway, 1, false },
        { ClickCancel, 0, true }, { PressEscape, 0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.leave));
        CElevStakeDlg dialog;
        size_t messages = 0;
        CString kept;
        std::vector<std::function<void()>> steps {
            [&] { UiClickCenter(dialog.GetDlgItem(CElevStakeDlg::IdElevation)->GetSafeHwnd()); },
            [&] {
                static_cast<CEdit*>(dialog.GetDlgItem(CElevStakeDlg::IdElevation))->SetSel(0, -1);
                UiTypeText("46.2O");
                scripted.shown.clear();
            },
            [&] {
                switch (c.leave) {
                case ClickOk: UiClickCenter(dialog.GetButton1()->GetSafeHwnd()); break;
                case PressEnter: UiKeyPress(VK_RETURN); break;
                case TabAway: UiKeyPress(VK_TAB); break;
                case ClickCancel: UiClickCenter(dialog.GetButton2()->GetSafeHwnd()); break;
                case PressEscape: UiKeyPress(VK_ESCAPE); break;
                }
            } };
        // A dialog that stays open is looked at, then closed.
        if (!c.closes)
            steps.push_back([&] {
                messages = scripted.shown.size();
                ASSERT_TRUE(dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible());
                dialog.GetDlgItemText(CElevStakeDlg::IdElevation, kept);
                dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
            });
        RunSteps(std::move(steps));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        if (c.closes)
            messages = scripted.shown.size();
        EXPECT_EQ(messages, c.messages);
        if (!c.closes) {
            EXPECT_STREQ(kept, "46.2O");
        }
    }
}

// "Staking Point" opens on Continue: Enter, Enter never zeroes the plate
// (which changes the station setup); with the demo instrument, whose Zero
// Plate is enabled, too.
TEST_F(ZeroPlateTest, TheTurningDialogOpensOnContinue)
{
    app->SetInstrumentType(3);
    ASSERT_EQ(instrument->SelectModel(0x2000001, 1), 1);
    const size_t backsightsBefore = Backsights().size();
    CZeroPlateDlg dialog;
    Prepare(dialog);
    bool onContinue = false;
    RunSteps({ [&] {
        onContinue = ::GetFocus() == dialog.GetButton1()->GetSafeHwnd();
        UiKeyPress(VK_RETURN);
    } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(onContinue);
    EXPECT_EQ(Backsights().size(), backsightsBefore);
}
