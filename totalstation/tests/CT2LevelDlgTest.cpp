// The electronic level dialog: where the bubbles sit for a tilt, what the
// value texts show message by message, the polling and tracking around
// the dialog, and the vial as drawn.
#include "T2ToolbarFixture.h"

#include "totalstation/CT2LevelDlg.h"

#include <functional>

using namespace t2test;

namespace kw_ct2_level_dlg_test {

TEST(T2LevelBubble, TheBubblesStayInTheirVials)
{
    const struct {
        double length, cross;
        int x, y, barX, barY;
    } cases[] = {
        { 0.0, 0.0, 0, 0, 0, 0 },
        // A 0.3 degree tilt: the round bubble on the rim, the bar at its end.
        { 0.3, 0.0, 0, 46, 0, 46 },
        { 0.0, 0.3, -46, 0, -46, 0 },
        // Cross tilt to the left puts the bubble to the right.
        { -0.3, -0.3, 33, -33, 46, -46 },
        // 0.1 degree: half way out; the bar (2 minutes each way) at its end.
        { 0.1, 0.0, 0, 23, 0, 46 },
        // One minute: 46 x (1/60) / 0.2 = 3.83 pixels; the bar half way.
        { 1.0 / 60.0, 0.0, 0, 4, 0, 23 },
    };
    for (const auto& c : cases) {
        int x = 99, y = 99, barX = 99, barY = 99;
        CT2LevelDlg::BubbleOffsets(c.length, c.cross, &x, &y, &barX, &barY);
        EXPECT_EQ(std::vector<int>({ x, y, barX, barY }), std::vector<int>({ c.x, c.y, c.barX, c.barY }))
            << c.length << " " << c.cross;
    }
}

class LevelTest : public ToolbarFixture {
protected:
    void SetUp() override
    {
        ToolbarFixture::SetUp();
        // The level poll goes unanswered.
        StandStill({ "%R1Q,2003," });
        ConnectFlexLine();
        instrument->SetStatusPaused(1);
    }
    // A tilt reply as the instrument sends it (radians).
    void Tilt(double lengthDegrees, double crossDegrees)
    {
        instrument->SetPendingCommand("%R1Q,2003,2003:1\r\n");
        std::string line = "%R1P,0,2003:0,0,0,0,0," + RadiansText(crossDegrees) + "," + RadiansText(lengthDegrees);
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        instrument->ParseResponse(buffer.data(), static_cast<int>(line.size()), 0);
    }
    void Run(std::function<void(CT2LevelDlg*)> act)
    {
        CT2LevelDlg dialog;
        instrument->SetLevelDialog(&dialog);
        UiQueueIdleAction([&] {
            act(&dialog);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        dialog.DoModal();
    }
    static void Message(CT2LevelDlg* dialog) { dialog->SendMessage(CT2Instrument::ObservationMessage(), 0, 0); }
};

TEST_F(LevelTest, TheFirstMessageShowsNothingAndErrorsShowFromTheSecond)
{
    Run([&](CT2LevelDlg* d) {
        // Opening starts the polling from zero; then a reading comes.
        Tilt(0.01, -0.02);
        Message(d);
        EXPECT_TRUE(d->GetCrossText().IsEmpty());
        EXPECT_TRUE(d->GetLengthText().IsEmpty());
        EXPECT_EQ(d->GetShownTilt().notLevel, 1);
        Message(d);
        EXPECT_FALSE(d->GetCrossText().IsEmpty());
        EXPECT_EQ(d->GetShownTilt().notLevel, 0);
        EXPECT_NEAR(d->GetShownTilt().length, 0.01, 1e-9);
        EXPECT_NEAR(d->GetShownTilt().cross, -0.02, 1e-9);
        CString shown;
        d->GetDlgItemText(CT2LevelDlg::IdLength, shown);
        EXPECT_STREQ(shown, d->GetLengthText());
        instrument->SetMeasureStatus(2048);
        Message(d);
        EXPECT_STREQ(d->GetCrossText(), "Error");
        EXPECT_STREQ(d->GetLengthText(), "Error");
    });
}

TEST_F(LevelTest, PollingRunsWhileOpenAndTrackingComesBack)
{
    instrument->SetTrackingOn(1);
    Run([&](CT2LevelDlg* d) {
        EXPECT_EQ(instrument->IsTrackingOn(), 0);
        EXPECT_EQ(instrument->GetLevelDialog(), d);
    });
    EXPECT_EQ(instrument->GetLevelDialog(), nullptr);
    EXPECT_EQ(instrument->IsTrackingOn(), 1);
    // No automatic levelling command: no calibrate box, nothing sent on close.
    ASSERT_EQ(instrument->CanLevel(), 0);
    Run([&](CT2LevelDlg* d) { EXPECT_FALSE(d->GetDlgItem(CT2LevelDlg::IdCalibrate)->IsWindowVisible()); });
}

TEST_F(LevelTest, TheVialIsDrawnAtNoTiltATenthAndOnTheRim)
{
    const struct {
        double tilt;
        const char* name;
    } shots[] = { { 0.0, "ts_level_0.png" }, { 0.1, "ts_level_0.1.png" }, { 0.3, "ts_level_0.3.png" } };
    for (const auto& s : shots) {
        Run([&](CT2LevelDlg* d) {
            Tilt(s.tilt, s.tilt / 2);
            Message(d);
            Message(d);
            d->UpdateWindow();
            // The round bubble's centre: 48 + offset inside the vial.
            int x = 0, y = 0, barX = 0, barY = 0;
            CT2LevelDlg::BubbleOffsets(s.tilt, s.tilt / 2, &x, &y, &barX, &barY);
            const CRect vial = d->GetVialRect();
            EXPECT_EQ(UiRenderedPixel(d->GetSafeHwnd(), vial.left + 48 + x, vial.top + 48 + y), RGB(120, 200, 90))
                << s.tilt;
            EXPECT_TRUE(UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath(s.name).c_str()));
        });
    }
}

} // namespace kw_ct2_level_dlg_test
using namespace kw_ct2_level_dlg_test;
