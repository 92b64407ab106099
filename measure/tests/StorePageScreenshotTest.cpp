// Pictures of the store/edit point page (a measured, a GNSS and an edited
// point), its advanced page and the attribute entry with every attribute
// type, at 320x240, 240x320 and desktop size, for a person to look at
// (measure_store_*.png beside the test program).
#include "MeasureTestSupport.h"

#include "gnssui/CGnssMeasurement.h"
#include "measure/CAttributeEntryDlg.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CPointAdvancedDlg.h"
#include "records/CFeatureList.h"
#include "records/tests/DialogTestSupport.h"

namespace kw_store_page_screenshot_test {

#ifndef KW_TESTDATA
// Used when the build defines no KW_TESTDATA; being relative, it resolves only if the test runs
// from the directory that holds testdata.
#define KW_TESTDATA "testdata"
#endif

// One parameter of the suite. The name ends up in both the picture's file name and the test's
// name, so two entries sharing one would overwrite each other's pictures.
struct ScreenSize {
    const char* name;
    int width, height, layout;
    bool landscape;
};

class StorePagePictures : public MeasureFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        const ScreenSize& s = GetParam();
        // The headless screen gets its size before a test opens any dialog, so each page is laid
        // out for the size under test.
        UiUseHeadless(s.width, s.height);
        app->SetLayout(s.layout);
        app->SetLandscape(s.landscape);
        // Layout 1947, the desktop entry, gets no emulated size; the other two pass theirs on,
        // such as 320 by 240.
        if (s.layout != 1947)
            app->SetEmulatedScreenSize(s.width, s.height);
        app->SetPromptNewDesc(0);
    }
    // For "gnss" at the first size this gives measure_store_gnss_320x240.png.
    std::string Name(const char* what) const
    {
        return TestOutputPath((std::string("measure_store_") + what + "_" + GetParam().name + ".png").c_str());
    }
    // Renders the active dialog, then cancels it.
    std::function<void()> Picture(const std::string& path)
    {
        // The path is captured by value because the step runs later, inside the dialog's modal
        // loop.
        return [path] {
            HWND active = ::GetActiveWindow();
            // EXPECT rather than ASSERT: after a failed rendering the step must still go on to
            // cancel the dialog, or the modal call would not return.
            EXPECT_TRUE(UiRenderWindowToPng(active, path.c_str())) << path;
            CWnd::FromHandle(active)->SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
    }
};

TEST_P(StorePagePictures, StorePages)
{
    SetUpStation();
    app->SetCurrentDescription("FENCE");
    setup->SetNextPointId("100", 0);
    {
        // A sight at 45 degrees, slightly above the horizon (zenith angle 88.5). The same
        // observation first yields the coordinates and is then handed to the page, so both agree.
        cogo_obs_rec o { 45.0, 88.5, 52.3, 1.8 };
        cogo_point_rec record;
        cogo_point_init(&record);
        instrument->ComputeObservedPoint(o.horizontal_angle, o.zenith_angle, o.slope_distance, o.target_height,
            &record, 0, nullptr);
        std::snprintf(record.id, sizeof record.id, "%s", "100");
        std::snprintf(record.code, sizeof record.code, "%s", "FENCE");
        CDlgEditPnts dialog;
        // The step is queued before the call that opens the page, since that call returns only
        // once the page is closed. The blocks below keep this order.
        RunSteps({ Picture(Name("measured")) });
        dialog.StorePoint(&record, 17, &o, nullptr, CString());
        UiPumpUntilIdle();
    }
    {
        CGnssMeasurement gnss;
        gnss.EpochCount = 5;
        cogo_point_rec record = Point("101", 5012.345, 1023.456, 101.234, "TREE");
        CDlgEditPnts dialog;
        RunSteps({ Picture(Name("gnss")) });
        // The observation is null and the GNSS measurement is given, the reverse of the measured
        // point above.
        dialog.StorePoint(&record, 17, nullptr, &gnss, CString());
        UiPumpUntilIdle();
    }
    {
        // Point 50 is stored first, so the page opens on an ID the table already holds, with
        // neither kind of measurement.
        CCgPoint* stored = Store(Point("50", 5050.0, 1050.0, 100.5, "MH"), 1);
        stored->SetNote("North corner");
        cogo_point_rec record;
        stored->ToCogoPoint(&record);
        CDlgEditPnts dialog;
        RunSteps({ Picture(Name("edited")) });
        dialog.StorePoint(&record, 0, nullptr, nullptr, CString());
        UiPumpUntilIdle();
    }
    {
        CPointAdvancedDlg advanced;
        advanced.SetDate("2023-11-14T22:13:20");
        advanced.SetSurveyRole(1);
        advanced.SetDtmState(12);
        advanced.SetPointType(3);
        advanced.SetGeometry(1);
        advanced.SetZone(12);
        RunSteps({ Picture(Name("advanced")) });
        advanced.DoModal();
        UiPumpUntilIdle();
    }
    {
        CFeatureList list;
        ASSERT_EQ(list.Parse((std::string(KW_TESTDATA) + "/features/attribute_types.fea").c_str()), 1);
        // The runner is set before EditPointAttributes, which opens the entry dialog through it.
        list.SetEntryDialogRunner(&CAttributeEntryDlg::RunForFeatureList);
        RunSteps({ Picture(Name("attributes")) });
        list.EditPointAttributes(0, "100", "Survey Mark");
        UiPumpUntilIdle();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StorePagePictures,
    ::testing::Values(ScreenSize { "320x240", 320, 240, 1151, true }, ScreenSize { "240x320", 240, 320, 1814, false },
        ScreenSize { "desktop", 1024, 768, 1947, true }),
    [](const ::testing::TestParamInfo<ScreenSize>& info) { return std::string("s") + info.param.name; });

} // namespace kw_store_page_screenshot_test
using namespace kw_store_page_screenshot_test;
