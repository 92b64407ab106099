// The Set Angle dialog against a scripted GeoCOM instrument: the turns each
// button sends, the defaults of empty boxes, Flip Scope to the other face,
// and a model that cannot turn.
#include "T2ToolbarFixture.h"

#include "foundation/UnitsSettings.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2SetAngleDlg.h"
#include "ui/tests/DialogDriving.h"

#include <functional>

using namespace t2test;

namespace kw_ct2_set_angle_dlg_test {

class SetAngleTest : public ToolbarFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        ToolbarFixture::SetUp();
        // The level poll goes unanswered.
        StandStill({ "%R1Q,2003," });
    }
    // Runs the dialog; `act` works in it, then it is closed.
    void Run(std::function<void(CT2SetAngleDlg*)> act)
    {
        CT2SetAngleDlg dialog;
        UiQueueIdleAction([&] {
            act(&dialog);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        dialog.DoModal();
    }
    static void Click(CT2SetAngleDlg* dialog, UINT id)
    {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->GetSafeHwnd()));
    }
    std::string SentSince(size_t from) const { return GeoComAsTabled(fake.Received().substr(from)); }
};

TEST_F(SetAngleTest, MoveAbsoluteFillsEmptyBoxesWithTheCircleZeroAndTheHorizon)
{
    ConnectFlexLine();
    const struct {
        const char* horizontal;
        const char* vertical;
        double h, z;
    } cases[] = { { "", "", 0.0, 90.0 }, { "45", "", 45.0, 90.0 }, { "", "80", 0.0, 80.0 }, { "10", "95", 10.0, 95.0 } };
    for (const auto& c : cases) {
        const size_t before = fake.Received().size();
        Run([&](CT2SetAngleDlg* d) {
            Type(d, CT2SetAngleDlg::IdHorz, c.horizontal);
            Type(d, CT2SetAngleDlg::IdVert, c.vertical);
            Click(d, CT2SetAngleDlg::IdMoveAbsolute);
        });
        EXPECT_NE(SentSince(before).find(GeoComTurn(c.h, c.z)), std::string::npos)
            << c.horizontal << "/" << c.vertical << ": " << Printable(SentSince(before));
    }
}

TEST_F(SetAngleTest, RelativeAndQuarterTurnsAddToWhereTheInstrumentPoints)
{
    flexHorizontal = 100.0;
    ConnectFlexLine(50.0, { 85.0 });
    const struct {
        const char* vertical;
        UINT button;
        double h, z;
    } cases[] = {
        // Only a vertical increment of -5: the telescope rises by 5.
        { "-5", CT2SetAngleDlg::IdMoveRelative, 100.0, 80.0 },
        { "", CT2SetAngleDlg::IdTurnRight, 190.0, 85.0 },
        { "", CT2SetAngleDlg::IdTurnLeft, 10.0, 85.0 },
    };
    for (const auto& c : cases) {
        const size_t before = fake.Received().size();
        Run([&](CT2SetAngleDlg* d) {
            Type(d, CT2SetAngleDlg::IdVert, c.vertical);
            Click(d, c.button);
        });
        EXPECT_NE(SentSince(before).find(GeoComTurn(c.h, c.z)), std::string::npos)
            << c.button << ": " << Printable(SentSince(before));
    }
}

// An angle typed with more digits than the box shows, its box then left
// again without typing: the instrument turns to the typed angle.
TEST_F(SetAngleTest, ABoxLeftUneditedKeepsTheTypedAngle)
{
    ConnectFlexLine();
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    units->SetAngleUnit(CUnitsSettings::kUnitDegrees, 0);
    units->SetAnglePrecision(1, 0);
    const size_t before = fake.Received().size();
    Run([&](CT2SetAngleDlg* d) {
        Type(d, CT2SetAngleDlg::IdHorz, "45.1234");
        Type(d, CT2SetAngleDlg::IdVert, "85.4321");
        for (UINT id : { CT2SetAngleDlg::IdHorz, CT2SetAngleDlg::IdVert, CT2SetAngleDlg::IdHorz })
            Leave(*d, id);
        Click(d, CT2SetAngleDlg::IdMoveAbsolute);
    });
    EXPECT_NE(SentSince(before).find(GeoComTurn(45.1234, 85.4321)), std::string::npos)
        << Printable(SentSince(before));
}

TEST_F(SetAngleTest, FlipScopeTurnsToTheOtherFace)
{
    flexHorizontal = 300.0;
    ConnectFlexLine(50.0, { 85.0 });
    const size_t before = fake.Received().size();
    Run([&](CT2SetAngleDlg* d) { Click(d, CT2SetAngleDlg::IdFlipScope); });
    // 300 + 180 = 480 is sent as 120; the zenith 85 becomes 275.
    EXPECT_NE(SentSince(before).find(GeoComTurn(120.0, 275.0)), std::string::npos) << Printable(SentSince(before));
}

TEST_F(SetAngleTest, ClearingABoxTakesItsValueAway)
{
    ConnectFlexLine();
    Run([&](CT2SetAngleDlg* d) {
        Type(d, CT2SetAngleDlg::IdHorz, "45");
        EXPECT_NEAR(d->GetTypedHorzAngle(), 45.0, 1e-9);
        Type(d, CT2SetAngleDlg::IdHorz, "");
        EXPECT_EQ(d->GetTypedHorzAngle(), -99999999.0);
        CString shown;
        d->GetDlgItemText(CT2SetAngleDlg::IdHorz, shown);
        EXPECT_TRUE(shown.IsEmpty());
        // Text that is no angle gives no value either.
        Type(d, CT2SetAngleDlg::IdVert, "abc");
        EXPECT_EQ(d->GetTypedVertAngle(), -99999999.0);
    });
}

TEST_F(SetAngleTest, AModelThatCannotTurnGetsEveryControlDisabled)
{
    ConnectRobot();
    Run([&](CT2SetAngleDlg* d) {
        for (UINT id : { CT2SetAngleDlg::IdHorz, CT2SetAngleDlg::IdMoveAbsolute, CT2SetAngleDlg::IdFlipScope })
            EXPECT_TRUE(d->GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_TRUE(UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath("ts_set_angle.png").c_str()));
    });
    // Connected to a model without a positioning command: choosing it ends
    // the robot's connection, and the new instrument (a device of its own,
    // which no late answer of the robot reaches) is connected.
    ASSERT_EQ(instrument->SelectModel(0x40002, 1), 1);
    EXPECT_EQ(instrument->IsConnected(), 0);
    EXPECT_EQ(instrument->IsStatusThreadRunning(), 0);
    EXPECT_EQ(instrument->IsReaderThreadRunning(), 0);
    FakeSerialDevice set;
    ASSERT_TRUE(set.IsReady());
    AimAt(*instrument, set, 0x40002);
    set.Answer(std::string(1, '\0'), "\x06");
    set.Answer("\n", "\x06");
    ASSERT_EQ(instrument->Connect(), 1);
    const size_t before = set.Received().size();
    Run([&](CT2SetAngleDlg* d) {
        for (UINT id : { CT2SetAngleDlg::IdHorz, CT2SetAngleDlg::IdVert, CT2SetAngleDlg::IdMoveAbsolute,
                 CT2SetAngleDlg::IdMoveRelative, CT2SetAngleDlg::IdTurnRight, CT2SetAngleDlg::IdTurnLeft,
                 CT2SetAngleDlg::IdFlipScope })
            EXPECT_FALSE(d->GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_TRUE(UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath("ts_set_angle_disabled.png").c_str()));
    });
    EXPECT_EQ(set.Received().size(), before);
    instrument->Disconnect();
}

} // namespace kw_ct2_set_angle_dlg_test
using namespace kw_ct2_set_angle_dlg_test;
