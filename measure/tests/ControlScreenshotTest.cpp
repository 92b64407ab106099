// Pictures of the traverse definition and the traverse report over a small
// closed loop, at 320x240, 240x320 and desktop size, for a person to look at
// (measure_control_*.png beside the test program).
#include "MeasureTestSupport.h"

#include "measure/CMultiSetListDlg.h"
#include "measure/CMultiSetObsDlg.h"
#include "measure/CResectionResultDlg.h"
#include "measure/CResectionToolbar.h"
#include "measure/CTraverseDefDlg.h"
#include "measure/CTraverseReportDlg.h"
#include "platform/base/PathUtil.h"
#include "records/tests/DialogTestSupport.h"
#include <set>

namespace kw_control_screenshot_test {

// One screen the three tests run on. The name ends up in the picture file names and the test
// names, and layout also decides in SetUp whether a screen size is emulated.
struct ControlScreen {
    const char* name;
    int width, height, layout;
    bool landscape;
};

class ControlPictures : public MeasureFixture, public ::testing::WithParamInterface<ControlScreen> {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        const ControlScreen& s = GetParam();
        UiUseHeadless(s.width, s.height);
        app->SetLayout(s.layout);
        app->SetLandscape(s.landscape);
        // Layout 1947 is the desktop entry of the suite, so only the two small screens get an
        // emulated size.
        if (s.layout != 1947)
            app->SetEmulatedScreenSize(s.width, s.height);
        std::string bytes;
        // Three sides of a square, each turned from the backsight azimuth. From 1, 0 + 90 puts 200
        // at N 1000 E 1100; from 200, 270 + 270 - 360 = 180 puts 300 at N 900 E 1100; from 300, 0
        // + 270 with 99.95 puts 400 at N 900 E 1000.05. Level sights and equal heights keep the
        // elevation at 100.
        for (const char* record : { "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0",
                 "SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP", "SP,PN2,N 1100.0000,E 1000.0000,EL100.0000,--CP",
                 "LS,HI1.500,HR1.500", "OC,OP1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
                 "BK,OP1,BP2,BS0.00000,BC0.00000", "BR,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000",
                 "TR,OP1,FP200,AR90.00000,ZE90.00000,SD100.0000,--TRAV", "BK,OP200,BP1,BS270.00000,BC0.00000",
                 "TR,OP200,FP300,AR270.00000,ZE90.00000,SD100.0000,--TRAV", "BK,OP300,BP200,BS0.00000,BC0.00000",
                 "TR,OP300,FP400,AR270.00000,ZE90.00000,SD99.9500,--TRAV" })
            bytes += std::string(record) + "\r\n";
        const CString path = PathOf("control.raw");
        WriteBytes(path, bytes);
        // The records above are written as plain text, so encryption has to be off before the file
        // is opened.
        raw->SetEncrypted(0);
        // A fatal failure in SetUp keeps the test body from running, so no picture is taken of a
        // job that did not load.
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecompute));
    }
    // The pictures rendered (written only when KW_WRITE_PNG=1 asks).
    std::set<std::string> rendered;
    // A path is kept only when rendering succeeded. The tests look it up after the dialogs close,
    // which also catches a step that never ran.
    bool Render(HWND window, const std::string& path)
    {
        const bool ok = UiRenderWindowToPng(window, path.c_str());
        if (ok)
            rendered.insert(path);
        return ok;
    }

    // For example, "multiset_list" on the second screen gives
    // measure_control_multiset_list_240x320.png. The screen name keeps the sizes from overwriting
    // each other.
    std::string Name(const char* what) const
    {
        return TestOutputPath((std::string("measure_control_") + what + "_" + GetParam().name + ".png").c_str());
    }
};

TEST_P(ControlPictures, TraverseDefinitionAndReport)
{
    CTraverseDefDlg* definition = setup->GetTraverseDefinitionDlg();
    const std::string definitionPicture = Name("traverse_definition");
    const std::string reportPicture = Name("traverse_report");
    // The steps are handed over before DoModal, which does not return until the dialog is closed;
    // the last step closes it.
    RunSteps({ [] {
                  CWnd* box = ActiveDialog<CTraverseDefDlg>()->GetDlgItem(CTraverseDefDlg::IdForesightControl);
                  box->SetFocus();
                  box->SetWindowText("1");
                  // Focus leaves the box first, so whatever it does on losing focus is done before
                  // the click.
                  ActiveDialog<CTraverseDefDlg>()->GetDlgItem(CTraverseDefDlg::IdForesightCloses)->SetFocus();
                  ActiveDialog<CTraverseDefDlg>()->GetDlgItem(CTraverseDefDlg::IdForesightCloses)->SendMessage(BM_CLICK);
              },
        [this, definitionPicture] {
            EXPECT_TRUE(Render(::GetActiveWindow(), definitionPicture));
            // The report comes up from this click, and the next step finds it as the active
            // window.
            ActiveDialog<CTraverseDefDlg>()->GetButton1()->SendMessage(BM_CLICK);
        },
        [this, reportPicture] {
            HWND report = ::GetActiveWindow();
            EXPECT_TRUE(Render(report, reportPicture));
            CWnd::FromHandle(report)->SendMessage(WM_COMMAND, IDCANCEL, 0);
        },
        [] { ActiveDialog<CTraverseDefDlg>()->GetButton2()->SendMessage(BM_CLICK); } });
    definition->DoModal();
    UiPumpUntilIdle();
    EXPECT_TRUE(rendered.count(definitionPicture) == 1);
    EXPECT_TRUE(rendered.count(reportPicture) == 1);
}

TEST_P(ControlPictures, MultiSetListAndObservations)
{
    app->SetMultisetInstructions(0);
    CMultiSetListDlg list;
    list.BeginSets("2");
    list.AddObservation("2", { 0.0, 90.0, 100.0, 1.5 });
    // The same sight on the other face: the circle is turned by about 180 and the two zenith
    // angles add up to 360, as 89 and 271 do for point 500.
    list.AddObservation("2", { 180.0003, 270.0, 100.001, 1.5 });
    MultiSetPointSet* fs = list.AddPointSet("500");
    list.AddObservation("500", { 90.0, 89.0, 50.0, 1.5 });
    list.AddObservation("500", { 270.0005, 271.0, 50.002, 1.5 });
    list.AddObservation("500", { 90.0010, 89.0, 50.001, 1.5 });
    // Done after the readings are added, because it picks one of them by index.
    fs->SetUse(2, 0);
    // 501 gets no readings, only flags, so the list shows a set in another state than 500.
    MultiSetPointSet* stored = list.AddPointSet("501");
    stored->saved = 1;
    stored->measurable = 0;
    // No step picks a row before button 3 is clicked, so the set is selected here.
    list.SelectSet(fs);
    const std::string listPicture = Name("multiset_list");
    const std::string setPicture = Name("multiset_observations");
    // Queued ahead for a question asked while the dialogs run, since no step answers one.
    scripted.answers.push_back(IDYES);
    RunSteps({ [this, listPicture] {
                  EXPECT_TRUE(Render(::GetActiveWindow(), listPicture));
                  ActiveDialog<CMultiSetListDlg>()->GetButton3()->SendMessage(BM_CLICK);
              },
        [this, setPicture] {
            EXPECT_TRUE(Render(::GetActiveWindow(), setPicture));
            ActiveDialog<CMultiSetObsDlg>()->GetButton2()->SendMessage(BM_CLICK);
        },
        [] { ActiveDialog<CMultiSetListDlg>()->GetButton2()->SendMessage(BM_CLICK); } });
    list.DoModal();
    UiPumpUntilIdle();
    EXPECT_TRUE(rendered.count(listPicture) == 1);
    EXPECT_TRUE(rendered.count(setPicture) == 1);
}

TEST_P(ControlPictures, ResectionBarAndResults)
{
    // A station at N 1000 E 1000 EL 100 sighting three control points.
    struct Sight {
        const char* id;
        double n, e, ha, sd;
    };
    // The circle readings equal the true azimuths from the station. Point 23 lies 60 south and 60
    // west: azimuth 225, distance sqrt(7200) = 84.8528.
    const Sight sights[] = { { "21", 1100.0, 1000.0, 0.0, 100.0 }, { "22", 1000.0, 1080.0, 90.0, 80.0 },
        { "23", 940.0, 940.0, 225.0, 84.8528 } };
    for (const Sight& s : sights)
        Store(Point(s.id, s.n, s.e, 100.0, "CP"));
    BarFrame bars(app.get(), GetParam().width, GetParam().height);
    app->GetMainFrame()->ShowResectionToolbar(1);
    CResectionToolbar* bar = app->GetMainFrame()->GetResectionToolbar();
    bars.frame->RecalcLayout();
    UiPumpUntilIdle();
    // AddMeasurement is given no point id, so the id must be typed and the messages pumped before
    // each reading goes in.
    for (const Sight& s : sights) {
        bar->GetPointBox().SetFocus();
        // Typing goes to the focused box; text left in it could run together with the next id,
        // such as 2122.
        bar->GetPointBox().SetWindowText("");
        UiTypeText(s.id);
        UiPumpUntilIdle();
        bar->AddMeasurement({ s.ha, 90.0, s.sd, 0.0 });
        UiPumpUntilIdle();
    }
    // One point picked for the next shot.
    bar->GetPointBox().SetWindowText("");
    UiTypeText("21");
    UiPumpUntilIdle();
    // Stops here with the bar's own text if the three sights gave no solution, as the results
    // would have nothing to show.
    ASSERT_EQ(bar->GetSolver().IsValid(), 1) << bar->GetInfoText().c_str();
    const std::string barPicture = Name("resection_bar");
    bar->Invalidate();
    UiPumpUntilIdle();
    EXPECT_TRUE(Render(bar->GetSafeHwnd(), barPicture));
    const std::string resultPicture = Name("resection_results");
    // Set up before the click, because the click brings up the dialog this step has to render and
    // close.
    RunSteps({ [this, resultPicture] {
        HWND dialog = ::GetActiveWindow();
        EXPECT_TRUE(Render(dialog, resultPicture));
        CWnd::FromHandle(dialog)->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    UiClickCenter(bar->GetResultsButton().GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_TRUE(rendered.count(barPicture) == 1);
    EXPECT_TRUE(rendered.count(resultPicture) == 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ControlPictures,
    ::testing::Values(ControlScreen { "320x240", 320, 240, 1151, true },
        ControlScreen { "240x320", 240, 320, 1814, false }, ControlScreen { "desktop", 1024, 768, 1947, true }),
    [](const ::testing::TestParamInfo<ControlScreen>& info) { return std::string("s") + info.param.name; });

} // namespace kw_control_screenshot_test
using namespace kw_control_screenshot_test;
