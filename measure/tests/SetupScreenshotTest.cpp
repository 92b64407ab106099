// Pictures of the station setup dialogs (instrument selection, orientation
// setup, orientation result with and without marks, target heights) and of
// the observation bar's total-station, GNSS and staking pages at
// 320x240, 240x320 and desktop size, for a person to look at
// (measure_setup_*.png beside the test program).
#include "MeasureTestSupport.h"

#include "measure/CDlgTargetHeight.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CObsToolbar.h"
#include "gnss/CGnssData.h"
#include "measure/COrientResultDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/OrientationRecord.h"
#include "platform/base/PathUtil.h"
#include "records/tests/DialogTestSupport.h"

namespace kw_setup_screenshot_test {

// Draws the station setup dialogs and the observation bar into PNG files, once for each screen
// form in the parameter list. The tests check that each picture could be written, not how it
// looks. A row sets the headless screen and the layout in SetUp, before a window exists, and lends
// its name to the file names. A modal dialog blocks its caller, so its picture is queued as a step
// before DoModal; the modeless dialog and the bar are pumped until idle and then drawn directly.
struct SetupScreen {
    const char* name;
    int width, height, layout;
    bool landscape;
};

class SetupPictures : public MeasureFixture, public ::testing::WithParamInterface<SetupScreen> {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        const SetupScreen& s = GetParam();
        UiUseHeadless(s.width, s.height);
        app->SetLayout(s.layout);
        app->SetLandscape(s.landscape);
        // 1947 is the layout of the desktop row, which runs at the size given to UiUseHeadless;
        // the two small forms also need the emulated size.
        if (s.layout != 1947)
            app->SetEmulatedScreenSize(s.width, s.height);
        UseRawFile("pictures.raw");
    }
    std::string Name(const char* what) const
    {
        return TestOutputPath((std::string("measure_setup_") + what + "_" + GetParam().name + ".png").c_str());
    }
    // Returns a step to run inside the modal loop, when the dialog is the active window. The
    // IDCANCEL at its end is what lets DoModal return. The path is captured by value because the
    // caller's string is a temporary, gone before the step runs.
    static std::function<void()> Picture(const std::string& path)
    {
        return [path] {
            HWND active = ::GetActiveWindow();
            EXPECT_TRUE(UiRenderWindowToPng(active, path.c_str())) << path;
            CWnd::FromHandle(active)->SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
    }
    OrientationRecord Record(double distanceError, double elevationError)
    {
        OrientationRecord r;
        r.backsightKind = 0;
        r.setup.Clear();
        r.setup.SetStationPoint("1");
        r.setup.SetBacksightPoint("2");
        r.setup.SetBacksightAzimuth(0.0);
        r.setup.SetInstrumentHeight(1.5);
        r.setup.SetReferences({ 0.0025, 89.4272, 100.012, 1.8 });
        // The check runs first and the two errors are set after it, so the result dialog shows the
        // errors the test chose.
        setup->ComputeBacksightCheck(&r);
        r.distanceError = distanceError;
        r.elevationError = elevationError;
        return r;
    }
};

TEST_P(SetupPictures, SetupDialogs)
{
    SetUpStation();
    instrument->SetMeasureLimit(0.03, 6);
    instrument->SetMeasureLimit(100.0, 5);
    app->SetInstrumentType(2);
    instrument->FreeProfiles();
    instrument->AddProfile("South Crew");
    {
        CInstrumentSelectDlg dialog;
        RunSteps({ Picture(Name("instrument")) });
        dialog.DoModal();
        UiPumpUntilIdle();
    }
    app->SetInstrumentType(64);
    {
        // ShowModeless returns at once, so no step is needed. The pump after DestroyWindow lets
        // the closing finish before the next dialog opens.
        COrientSetupDlg dialog(nullptr);
        OrientationRecord r = Record(0.0, 0.0);
        dialog.SetOrientation(r);
        dialog.ShowModeless(1);
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(dialog.GetSafeHwnd(), Name("orientation").c_str()));
        dialog.DestroyWindow();
        UiPumpUntilIdle();
    }
    // The first pair, 0.004 and 0.003, lies below the 0.03 set above as a measure limit; the
    // second, 0.05 and 0.2, lies above it.
    for (auto [what, distance, elevation] : { std::tuple { "result", 0.004, 0.003 },
             std::tuple { "result_marked", 0.05, 0.2 } }) {
        COrientResultDlg dialog(nullptr);
        dialog.SetOrientation(Record(distance, elevation));
        RunSteps({ Picture(Name(what)) });
        dialog.DoModal();
        UiPumpUntilIdle();
    }
    {
        CDlgTargetHeight dialog;
        RunSteps({ Picture(Name("target_heights")) });
        dialog.DoModal();
        UiPumpUntilIdle();
    }
}

// The observation bar across the top of the frame: a total-station reading
// on its coordinate page, a GNSS solution on its first page, and the
// staking page with its colours.
TEST_P(SetupPictures, ObservationBar)
{
    SetUpStation();
    instrument->SetObservation(1.8, 1);
    const SetupScreen& screen = GetParam();
    BarFrame frame(app.get(), screen.width, screen.height);
    CObsToolbar* bar = app->GetMainFrame()->GetObsToolbar();
    app->GetMainFrame()->ShowObsToolbar(1);
    bar->ShowWindow(SW_SHOW);
    frame.frame->RecalcLayout();
    UiPumpUntilIdle();
    // Invalidate and the pump make the bar paint its present content before it is copied to the
    // file.
    auto picture = [&](const char* what) {
        bar->Invalidate();
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(bar->GetSafeHwnd(), Name(what).c_str())) << what;
    };

    bar->ShowObservation(47.2516, 88.4411, 123.456, 1.8, 47.2516, 88.4411, 123.456, 1.8);
    UiPumpUntilIdle();
    picture("obsbar_total_station");
    bar->OnNextPage();
    bar->OnNextPage();
    picture("obsbar_total_station_point");

    CGnssData fix;
    CGnssSolution* s = fix.GetSolution();
    s->Type = 32768;
    s->Latitude = 52.512345678;
    s->Longitude = 13.398765432;
    s->Height = 84.321;
    s->SigmaLatitude = 0.011;
    s->SigmaLongitude = 0.014;
    s->SigmaHeight = 0.023;
    s->Time.Set(2026, 12, 15, 14, 32, 5);
    fix.GetSatList()->Pdop = 1.62;
    bar->ShowGnssSolution(&fix);
    UiPumpUntilIdle();
    // Steps forward until page 0 comes round, wherever the total-station pictures left the bar;
    // the loop ends because the pages wrap.
    while (bar->GetCurrentPage() != 0)
        bar->OnNextPage();
    picture("obsbar_gnss");

    // Puts a total-station reading back in place of the GNSS solution before staking begins.
    bar->ShowObservation(47.2516, 88.4411, 123.456, 1.8, 47.2516, 88.4411, 123.456, 1.8);
    bar->SetStakeMode(1);
    bar->SetStakePage(0, "Go N", "Go E", "Fill", "0.012", "1.250", "0.034", RGB(0, 128, 0), RGB(255, 0, 0),
        RGB(0, 128, 0), 1);
    UiPumpUntilIdle();
    picture("obsbar_staking");
    bar->SetStakeMode(0);
}

// The last argument names the instances: "320x240" gives s320x240 at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Sizes, SetupPictures,
    ::testing::Values(SetupScreen { "320x240", 320, 240, 1151, true }, SetupScreen { "240x320", 240, 320, 1814, false },
        SetupScreen { "desktop", 1024, 768, 1947, true }),
    [](const ::testing::TestParamInfo<SetupScreen>& info) { return std::string("s") + info.param.name; });

} // namespace kw_setup_screenshot_test
using namespace kw_setup_screenshot_test;
