// Pictures of the measure modes' dialogs, empty and with observations (and
// a solution where the dialog shows one), and of the check and local setup
// dialogs, at 320x240, 240x320 and desktop size, for a person to look at
// (measure_mode_*.png and measure_check_*.png beside the test program).
#include "LocalSetupDriving.h"
#include "MeasureTestSupport.h"

#include "measure/CAngleOffsetDlg.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgCheckBs.h"
#include "measure/CDlgCheckShot.h"
#include "measure/CDlgShootBm.h"
#include "measure/CDlgManualShot.h"
#include "measure/CLineAngleOffsetDlg.h"
#include "measure/CLineDistOffsetDlg.h"
#include "measure/CLinePerpPointDlg.h"
#include "measure/CManualDistDlg.h"
#include "measure/COccupyRoomDlg.h"
#include "measure/CRefLineDlg.h"
#include "measure/CTwoLineIntersectDlg.h"
#include "measure/CVertPlaneDlg.h"
#include "platform/base/PathUtil.h"
#include "records/tests/DialogTestSupport.h"

namespace kw_measure_mode_screenshot_test {

// Draws dialogs to PNG files and asserts little more than that each image could be written. A
// ModeScreen names one screen form; the fixture applies it to the application before a test body
// builds its dialogs, and its name ends up in the picture's file name. The modal dialogs are
// pictured from inside their own message loop: the picture step is queued first, DoModal then
// blocks, and the step ends it by sending Cancel. The reference line's page is modeless, so it is
// rendered directly after pumping messages. Observations are handed straight to the dialogs, with
// no instrument involved.
struct ModeScreen {
    const char* name;
    int width, height, layout;
    bool landscape;
};

class ModePictures : public MeasureFixture,
                     public ::testing::WithParamInterface<ModeScreen>,
                     protected LocalSetupDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        const ModeScreen& s = GetParam();
        UiUseHeadless(s.width, s.height);
        app->SetLayout(s.layout);
        app->SetLandscape(s.landscape);
        // The two small forms get an emulated screen of their own size. The desktop entry, layout
        // 1947, takes its 1024x768 from the headless screen alone.
        if (s.layout != 1947)
            app->SetEmulatedScreenSize(s.width, s.height);
        UseRawFile("pictures.raw");
        SetUpStation();
    }
    // For example "two_line_empty" on the first form gives
    // measure_mode_two_line_empty_320x240.png. The form's name keeps the three runs from
    // overwriting one another's pictures.
    std::string Name(const char* what, const char* prefix = "measure_mode_") const
    {
        return TestOutputPath((std::string(prefix) + what + "_" + GetParam().name + ".png").c_str());
    }
    // The check and local setup dialogs' pictures: measure_check_*.png.
    std::string CheckName(const char* what) const { return Name(what, "measure_check_"); }
    static std::function<void()> Picture(const std::string& path)
    {
        // The path is captured by value because the step runs later, inside DoModal, when the
        // caller's temporary string is gone.
        return [path] {
            HWND active = ::GetActiveWindow();
            EXPECT_TRUE(UiRenderWindowToPng(active, path.c_str())) << path;
            // Cancel ends the modal loop; without it the DoModal that is running this step would
            // not return.
            CWnd::FromHandle(active)->SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
    }
    template <class Dialog> void Shoot(Dialog& dialog, const char* what)
    {
        // The step has to be queued before DoModal, which does not return until the picture step
        // has cancelled the dialog.
        RunSteps({ Picture(Name(what)) });
        dialog.DoModal();
        UiPumpUntilIdle();
    }
    cogo_obs_rec Shot(double ha, double distance) const { return { ha, 88.0, distance, 1.5 }; }
};

TEST_P(ModePictures, ModeDialogs)
{
    {
        CTwoLineIntersectDlg d;
        Shoot(d, "two_line_empty");
        d.SetObservation(nullptr, 1);
        // Four sights at 30, 40, 50 and 60 degrees with distances 20 to 23, two for either line.
        // UpdateGrid moves on to the next row, as a reopening would; without it the sights would
        // not spread over the four rows.
        for (int i = 0; i < 4; ++i) {
            d.UpdateGrid();
            const cogo_obs_rec o = Shot(30.0 + 10 * i, 20.0 + i);
            d.SetObservation(&o, 0);
        }
        d.SetObservation(nullptr, 0);
        RunSteps({ Picture(Name("two_line_solved")) });
        d.DoModal();
    }
    {
        CLineAngleOffsetDlg d;
        Shoot(d, "line_angle_empty");
        d.SetObservation(nullptr, 1);
        for (int i = 0; i < 3; ++i) {
            d.UpdateGrid();
            cogo_obs_rec o = Shot(30.0 + 10 * i, 20.0);
            // The third row is the sight towards the line, which needs angles alone, so its
            // distance is blanked.
            if (i == 2)
                o.slope_distance = cogo_no_value;
            d.SetObservation(&o, 0);
        }
        d.SetObservation(nullptr, 0);
        RunSteps({ Picture(Name("line_angle_solved")) });
        d.DoModal();
    }
    {
        CLineDistOffsetDlg d;
        Shoot(d, "line_distance_empty");
        d.SetObservation(nullptr, 1);
        for (int i = 0; i < 2; ++i) {
            d.UpdateControls(1);
            const cogo_obs_rec o = Shot(30.0 + 10 * i, 20.0);
            d.SetObservation(&o, 0);
        }
        d.SetObservation(nullptr, 0);
        RunSteps({ [] {
                      auto* dialog = ActiveDialog<CLineDistOffsetDlg>();
                      dialog->SetDlgItemText(CLineDistOffsetDlg::IdHorizontal, "2.5");
                      dialog->SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdPerpendicularSide, 0);
                  },
            Picture(Name("line_distance_solved")) });
        d.DoModal();
    }
    {
        Store(Point("9", 5010, 1004, 100));
        CLinePerpPointDlg d;
        Shoot(d, "line_perpendicular_empty");
        for (int i = 0; i < 2; ++i) {
            const cogo_obs_rec o = Shot(30.0 + 10 * i, 20.0);
            d.SetObservation(&o, nullptr, 0);
        }
        // The third point comes from the database here, as the second argument, in place of an
        // observation.
        d.SetObservation(nullptr, database->FindPoint("9"), 0);
        RunSteps({ Picture(Name("line_perpendicular_solved")) });
        d.DoModal();
    }
    {
        CAngleOffsetDlg d;
        d.SetObservation(nullptr, 0, 1);
        Shoot(d, "angle_offset_empty");
        const cogo_obs_rec angle = Shot(31.0, cogo_no_value);
        const cogo_obs_rec distance = Shot(30.0, 20.0);
        d.SetObservation(&angle, 0, 0);
        // Observe Distance closes the dialog, and the next observation handed over is taken as the
        // distance shot. The angle of 31 degrees and the distance at 30 degrees then make the
        // solved picture.
        RunSteps({ [] { ActiveDialog<CAngleOffsetDlg>()->SendMessage(WM_COMMAND, CAngleOffsetDlg::IdObserveDistance, 0); } });
        d.DoModal();
        d.SetObservation(&distance, 0, 0);
        Shoot(d, "angle_offset_solved");
    }
    {
        CVertPlaneDlg d;
        Shoot(d, "vertical_plane_empty");
        job->plane_point_a = Point("1", 5000, 1000, 100);
        job->plane_point_b = Point("2", 5100, 1000, 101);
        CVertPlaneDlg solved;
        Shoot(solved, "vertical_plane_solved");
    }
    {
        CDistOffsetDlg d;
        Shoot(d, "distance_offset_empty");
        RunSteps({ [] {
                      auto* dialog = ActiveDialog<CDistOffsetDlg>();
                      dialog->SetDlgItemText(CDistOffsetDlg::IdForward, "0.5");
                      dialog->SendMessage(WM_COMMAND, CDistOffsetDlg::IdRightSide, 0);
                  },
            Picture(Name("distance_offset_solved")) });
        d.DoModal();
    }
    {
        // The remembered observation belongs to the class and outlives a dialog, so it is dropped
        // first. Otherwise the values set below would show in the "empty" picture of the next
        // screen form.
        CDlgManualShot::ForgetRememberedObservation();
        CDlgManualShot d(2);
        Shoot(d, "manual_shot_empty");
        CDlgManualShot::SetRememberedObservation(123.4567, 88.1234, 45.678);
        CDlgManualShot filled(1);
        Shoot(filled, "manual_shot_solved");
    }
    {
        CManualDistDlg d;
        Shoot(d, "manual_distance_empty");
        CManualDistDlg trilateration;
        trilateration.SetCaption("Measure Distance");
        trilateration.SetUseSlopeDistance(0);
        trilateration.SetShowSlopeChoice(0);
        Shoot(trilateration, "manual_distance_solved");
    }
}

TEST_P(ModePictures, CheckAndLocalSetupDialogs)
{
    {
        cogo_obs_rec o { 359.9972, 89.5, 100.012, 1.5 };
        CDlgCheckBs d;
        d.SetObservation(&o);
        RunSteps({ Picture(CheckName("backsight")) });
        d.DoModal();
    }
    {
        cogo_point_rec known = Point("77", 5010.0, 1005.0, 100.0, "CHK");
        // Off the known point by -0.010 north, +0.020 east and +0.005 in elevation, so the page
        // has differences to show.
        cogo_point_rec measured = Point("", 5009.990, 1005.020, 100.005);
        CDlgCheckShot d(setup);
        RunSteps({ Picture(CheckName("point")) });
        d.RunCheck(&known, nullptr, &measured);
    }
    {
        Store(Point("BM9", 4900.0, 1000.0, 100.0));
        cogo_point_rec benchmark {};
        database->FindPoint("BM9")->ToCogoPoint(&benchmark);
        cogo_obs_rec o { 45.0, 92.0, 50.0, 1.5 };
        double height = 1.6;
        CDlgShootBm d;
        d.SetBenchmark(&benchmark, &o, &height);
        RunSteps({ Picture(CheckName("benchmark")) });
        d.DoModal();
    }
    {
        COccupyRoomDlg d;
        d.AddObservation(nullptr, 1);
        // Two sights of 5 at right angles, which puts the two observed points 5 * sqrt(2) = 7.071
        // apart.
        const cogo_obs_rec a { 30.0, 90.0, 5.0, 1.5 }, b { 120.0, 90.0, 5.0, 1.5 };
        d.AddObservation(&a, 0);
        d.AddObservation(&b, 0);
        setup->GetCurrentSetup()->Clear();
        RunSteps({ Picture(CheckName("occupy_room")) });
        d.DoModal();
    }
    {
        CRefLineDlg d;
        EnterReferenceLine(d);
        d.ObserveStake(0);
        d.SetObservation({ 0.0, 90.0, 5.0, 1.5 });
        d.ObserveStake(1);
        // Agrees with the typed line: the first stake lies at north 5, east 0, and this one at
        // 15.811 * cos 71.565 = 5 north and 15.811 * sin 71.565 = 15 east. The stakes are thus 15
        // apart, which is 2 + 10 + 3.
        d.SetObservation({ 71.565051177, 90.0, 15.811388301, 1.5 });
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(d.GetSafeHwnd(), CheckName("reference_line").c_str()));
        d.CloseModeless();
    }
    UiPumpUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModePictures,
    ::testing::Values(ModeScreen { "320x240", 320, 240, 1151, true }, ModeScreen { "240x320", 240, 320, 1814, false },
        ModeScreen { "desktop", 1024, 768, 1947, true }),
    [](const ::testing::TestParamInfo<ModeScreen>& info) { return std::string("s") + info.param.name; });

} // namespace kw_measure_mode_screenshot_test
using namespace kw_measure_mode_screenshot_test;
