// Pictures a person looks at (cogo_point_*.png beside the test program):
// each COGO tool bar with its map sketch at the hand-held landscape and
// portrait sizes and at a desktop size, and the traverse/intersect report.
#include "CogoToolsFixture.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CAreaDefineToolbar.h"
#include "cogotools/CBaselineToolbar.h"
#include "cogotools/CDrawToolbar.h"
#include "cogotools/CInverseToolbar.h"
#include "cogotools/CInvertTool.h"
#include "cogotools/COffsetIntersectToolbar.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CStationOffsetToolbar.h"
#include "cogotools/CTraverseToolbar.h"
#include "cogotools/CTriangleDlg.h"
#include "mapview/CCloseViewBar.h"
#include "records/CFigureDatabase.h"
#include "mapview/tests/MapTestSupport.h"
#include "platform/base/tests/TestOutputPath.h"
#include "shell/ReportViewerDlg.h"

#include <algorithm>

#include <sys/stat.h>

namespace kw_cogo_screenshot_test {

// One screen size to draw at. The name ends the picture's file name, so two sizes with the same
// name would write to the same file.
struct Screen {
    const char* name;
    int width;
    int height;
};
constexpr Screen kScreens[] = {{"320x240", 320, 240}, {"240x320", 240, 320}, {"desktop", 800, 600}};

} // namespace kw_cogo_screenshot_test
using namespace kw_cogo_screenshot_test;

// Puts the map on a real window beside the frame so that a tool and its sketch come out in one
// picture. A test opens a tool, types into it, moves the focus on so that the last box is taken,
// and then calls Arrange and Shoot in that order. Points 1, 2 and 3 form a right angle: 60 east
// from 1 to 2, then 60 north from 2 to 3.
class CogoScreenshotTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the project and a map view; that view is
        // then dropped so that a new one can be made on the visible window.
        CogoToolsFixture::SetUp();
        // The map on a window of its own that paints it.
        app->DestroyMapView();
        // SetUp runs for each test, so the same class name may be registered again in one process.
        // The result is not looked at, and CreateWindowEx needs only that the name exists.
        WNDCLASS wc {};
        wc.lpfnWndProc = MapTestWindowProc;
        wc.lpszClassName = "KwCogoShotMap";
        RegisterClass(&wc);
        mapWindow = CreateWindowEx(
            0, "KwCogoShotMap", "map", WS_POPUP | WS_VISIBLE, 0, 0, 320, 180, nullptr, nullptr, nullptr, nullptr);
        app->CreateMapView(mapWindow);
        // Arguments are ID, east, north and elevation. Point 3 is given no elevation here.
        Point("1", 1000, 2000, 50);
        Point("2", 1060, 2000, 52);
        Point("3", 1060, 2060);
    }

    // The map fills the screen above the tool bar, which spans the bottom.
    void Arrange(const Screen& screen, CWnd* bar)
    {
        // The screen size is set before anything is placed, since the positions below are worked
        // out from it.
        UiUseHeadless(screen.width, screen.height);
        // The bar keeps the height of its template.
        int barHeight = 60;
        // The height is read from the bar before it is moved and never goes below 40. With no bar,
        // 60 is kept free, so a 320x240 screen leaves the map 180 high.
        if (bar != nullptr) {
            CRect rect;
            bar->GetWindowRect(&rect);
            barHeight = std::max(static_cast<int>(rect.Height()), 40);
        }
        // The frame takes the strip at the bottom and the bar fills that strip from its own
        // corner, so both get the same width and height.
        frame.MoveWindow(0, screen.height - barHeight, screen.width, barHeight);
        if (bar != nullptr) {
            bar->MoveWindow(0, 0, screen.width, barHeight);
            bar->ShowWindow(SW_SHOW);
            bar->Invalidate();
        }
        CNDCView* view = app->GetMapView();
        ::MoveWindow(mapWindow, 0, 0, screen.width, screen.height - barHeight, TRUE);
        // Point is called again for the records it returns; the coordinates are those of SetUp, so
        // the geometry stays the same. The diagonal from 1 to 3 covers all three points.
        const cogo_point_rec low = Point("1", 1000, 2000, 50), high = Point("3", 1060, 2060);
        view->ZoomToLine(&low, &high, 0.6);
        // The redraw is asked for and then pumped, because a picture taken before the paint
        // messages have run would show the earlier state.
        view->Update(1);
        UiPumpUntilIdle();
    }

    HWND mapWindow = nullptr;

    // Writes one picture of the whole screen. The prefix separates the groups of pictures, and the
    // name carries the tool and the screen size. A failed assertion here leaves only Shoot, so the
    // test goes on to its next picture.
    void Shoot(const std::string& name, const char* prefix = "cogo_point_")
    {
        const std::string path = TestOutputPath((prefix + name + ".png").c_str());
        ASSERT_TRUE(UiRenderScreenToPng(path.c_str())) << path;
        // The file is looked at only while pictures are really written. The size limit catches an
        // empty or cut-off file and says nothing about what the picture shows.
        if (UiPngWriting()) {
            struct stat info {};
            EXPECT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_GT(info.st_size, 1000);
        }
    }
};

TEST_F(CogoScreenshotTest, EachToolBarWithItsSketch)
{
    // Each tool is closed before the next one opens, and the whole row is opened afresh for every
    // size, so no bar carries over into another's picture.
    for (const Screen& screen : kScreens) {
        // Traverse/intersect: two candidates of a distance-distance.
        Frame()->ShowTraverseToolbar(1);
        auto* traverse = static_cast<CTraverseToolbar*>(Frame()->GetBar(CMainFrame::BarTraverse));
        // The method is chosen and applied before any value is typed, because it decides what the
        // value boxes mean: here both are distances.
        traverse->GetMethodList().SelectValue(CTraverseToolbar::MethodDistanceDistance, 1);
        traverse->OnMethodChanged();
        // Circles of 45 about point 1 and 40 about point 2 meet twice, since 45 + 40 is more than
        // the 60 between the points. They cross about 33.5 east of point 1, some 30 north and 30
        // south of the line. One entry must spell out the pair type so that the plain braces can
        // take it.
        for (auto [box, text] : {std::pair<CWnd*, const char*> {&traverse->GetPointBox(1), "1"},
                 {&traverse->GetValueBox(1), "45"}, {&traverse->GetPointBox(2), "2"},
                 {&traverse->GetValueBox(2), "40"}})
            Type(*box, text);
        Leave(traverse->GetMethodList());
        Arrange(screen, traverse);
        Shoot(std::string("traverse_") + screen.name);
        traverse->OnClose();

        // Inverse: a traverse chain 1 -> 2 -> 3.
        Frame()->ShowInverseToolbar(1, points->FindPoint("1"), nullptr, 0);
        UiPumpUntilIdle();
        CInverseToolbar* inverse = Frame()->GetInverseToolbar();
        // Both IDs go into the same box. Leaving it after each one enters that point, so the chain
        // grows to 2 and then to 3.
        for (const char* id : {"2", "3"}) {
            Type(inverse->GetBox(1), id);
            Leave(inverse->GetModeList());
        }
        Arrange(screen, inverse);
        Shoot(std::string("inverse_") + screen.name);
        inverse->OnClose();

        // Offset intersection: north from 1 and east from 3, offset 5.
        Frame()->ShowOffsetIntersectToolbar(1);
        auto* offset = static_cast<COffsetIntersectToolbar*>(Frame()->GetBar(CMainFrame::BarOffsetIntersect));
        // Without offsets the two lines would cross at east 1000, north 2060; the offset of 5
        // shifts each line sideways from there.
        for (auto [line, id, direction] : {std::tuple<int, const char*, const char*> {1, "1", "0"}, {2, "3", "90"}}) {
            Type(offset->GetPointBox(line), id);
            Type(offset->GetDirectionBox(line), direction);
            Type(offset->GetOffsetBox(line), "5");
        }
        Leave(offset->GetPointBox(1));
        Arrange(screen, offset);
        Shoot(std::string("offset_intersection_") + screen.name);
        offset->OnClose();

        // Baseline offset: 30 along 1 -> 2, 5 to the left.
        Frame()->ShowBaselineToolbar(1);
        auto* baseline = static_cast<CBaselineToolbar*>(Frame()->GetBar(CMainFrame::BarBaseline));
        // The baseline runs due east from point 1, so a distance of 30 has its foot at east 1030,
        // north 2000.
        Type(baseline->GetPointBox(1), "1");
        Type(baseline->GetPointBox(2), "2");
        Type(baseline->GetDistanceBox(), "30");
        Type(baseline->GetOffsetBox(), "5");
        Leave(baseline->GetPointBox(1));
        Arrange(screen, baseline);
        Shoot(std::string("baseline_") + screen.name);
        baseline->OnClose();

        // Invert: below point 1.
        Frame()->ShowInvertTool(1);
        auto* invert = static_cast<CInvertTool*>(Frame()->GetBar(CMainFrame::BarInvert));
        // The start point is handed over directly instead of being picked on the map. Its
        // elevation is 50, so 2.35 below it is 47.65.
        invert->SetStartPoint(points->FindPoint("1"));
        Type(invert->GetInvertBox(), "2.35");
        Leave(invert->GetPickButton());
        Arrange(screen, invert);
        Shoot(std::string("invert_") + screen.name);
        invert->OnClose();
    }
}

TEST_F(CogoScreenshotTest, TheTraverseReport)
{
    Frame()->ShowTraverseToolbar(1);
    auto* traverse = static_cast<CTraverseToolbar*>(Frame()->GetBar(CMainFrame::BarTraverse));
    traverse->GetMethodList().SelectValue(CTraverseToolbar::MethodDirectionDistance, 1);
    traverse->OnMethodChanged();
    // The line from point 1 at 45 degrees passes about 42.4 from point 2. That is less than the
    // radius of 50, so it cuts the circle twice, about 16 and 68.9 along the line, and the report
    // has more than one solution to list.
    for (auto [box, text] : {std::pair<CWnd*, const char*> {&traverse->GetPointBox(1), "1"},
             {&traverse->GetValueBox(1), "45"}, {&traverse->GetPointBox(2), "2"}, {&traverse->GetValueBox(2), "50"}})
        Type(*box, text);
    Leave(traverse->GetMethodList());
    // Without a report text there is nothing to show, so the test stops before it opens the
    // dialog.
    ASSERT_FALSE(traverse->GetReportText().IsEmpty());
    UiUseHeadless(320, 240);
    std::string shown;
    // OnReport returns only when its dialog is closed, so the work on the dialog is queued
    // beforehand and runs from the dialog's own message loop. The reference to shown stays good
    // because the string outlives that call.
    UiQueueIdleAction([this, &shown] {
        CWnd* dialog = CWnd::GetActiveWindow();
        ASSERT_NE(dialog, nullptr);
        UiPumpUntilIdle();
        Shoot("traverse_report");
        // The text is copied while the dialog still exists. With another kind of dialog the string
        // stays empty and the check at the end fails.
        if (auto* viewer = dynamic_cast<CReportViewerDlg*>(dialog))
            shown = std::string(viewer->GetText());
        // This closes the dialog; without it OnReport would keep waiting.
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    traverse->OnReport();
    EXPECT_NE(shown.find("Solution A:"), std::string::npos);
}

// Pictures of the tools on lines and areas (cogo_area_*.png).
TEST_F(CogoScreenshotTest, LineAndAreaToolsWithTheirDrawings)
{
    const cogo_point_rec p1 = Point("1", 1000, 2000, 50), p2 = Point("2", 1060, 2000, 52),
                         p3 = Point("3", 1060, 2060);
    // One figure serves all sizes: 60 east, then 60 north. Station 30 therefore falls in the
    // middle of the first leg.
    FigureRecord* line = Build({ { p1, LineCommandStraight }, { p2, LineCommandStraight }, { p3, LineCommandStraight } });
    for (const Screen& screen : kScreens) {
        // Station/offset: 30 along the line, 5 to the right.
        Frame()->ShowStationOffsetToolbar(1, line);
        CStationOffsetToolbar* station = Frame()->GetStationOffsetToolbar();
        Type(station->GetBox(CStationOffsetToolbar::IdStation), "30");
        Type(station->GetBox(CStationOffsetToolbar::IdOffset), "5");
        Leave(station->GetModeList());
        Arrange(screen, station);
        Shoot(std::string("station_offset_") + screen.name, "cogo_area_");
        Frame()->ShowStationOffsetToolbar(0, nullptr);

        // Area define bar over the figure 1-2-3, then the hinge solution.
        CAreaCalcDlg* area = app->GetAreaCalcDlg();
        area->ShowModeless(1);
        UiPumpUntilIdle();
        // The answer must be waiting before OK is sent, because a message box raised by that
        // command takes it from the list.
        answers.push_back(IDYES);
        area->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
        // An answer nobody asked for is dropped here, so that it cannot reach a later message box.
        answers.clear();
        auto* define = static_cast<CAreaDefineToolbar*>(Frame()->GetBar(CMainFrame::BarAreaDefine));
        // The points are handed to the bar as pick notices, in the order of the outline, in place
        // of clicks on the map.
        for (const char* id : { "1", "2", "3" })
            define->OnNotify(CMainFrame::PickNoticeCode, points->FindPoint(id), 0, 0);
        Arrange(screen, define);
        Shoot(std::string("define_") + screen.name, "cogo_area_");
        define->OnClose();
        UiPumpUntilIdle();
        Arrange(screen, nullptr);
        Shoot(std::string("calculations_") + screen.name, "cogo_area_");
        area->SendMessage(WM_COMMAND, MAKEWPARAM(CAreaCalcDlg::IdPageDetermine, BN_CLICKED), 0);
        // The triangle 1-2-3 has an area of 60 x 60 / 2 = 1800, so the wanted 1000 is smaller than
        // the figure as drawn.
        Type(area->GetWantedBox(), "1000");
        Leave(area->GetUnitList());
        area->Calculate();
        UiPumpUntilIdle();
        Shoot(std::string("determine_") + screen.name, "cogo_area_");
        area->SendMessage(WM_COMMAND, CXGDialog::IdButton3, 0);
        Arrange(screen, Frame()->GetCloseViewBar());
        Shoot(std::string("solution_map_") + screen.name, "cogo_area_");
        // The bar and the dialog are both put away, so the next size starts from a closed tool.
        Frame()->ShowCloseViewBar(0, nullptr);
        area->HideModeless();

        // The triangle calculator's figure.
        CTriangleDlg* triangle = app->GetTriangleDlg();
        triangle->ShowModeless(1);
        Arrange(screen, nullptr);
        Shoot(std::string("triangle_") + screen.name, "cogo_area_");
        triangle->HideModeless();

        // Rotate/translate/scale, Translate page.
        CRotateTranslateScaleDlg* rts = app->GetRotateTranslateScaleDlg();
        rts->ShowModeless(1);
        rts->SendMessage(WM_COMMAND, MAKEWPARAM(CRotateTranslateScaleDlg::IdPageTranslate, BN_CLICKED), 0);
        Arrange(screen, nullptr);
        Shoot(std::string("rts_") + screen.name, "cogo_area_");
        rts->HideModeless();
    }
}

TEST_F(CogoScreenshotTest, DrawingToolInEachMode)
{
    for (const Screen& screen : kScreens) {
        Frame()->ShowDrawToolbar(1, "1", nullptr);
        UiPumpUntilIdle();
        CDrawToolbar* draw = Frame()->GetDrawToolbar();
        // A line 40 north-east from 1 (the bar keeps its mode between openings).
        draw->GetModeList().SelectValue(CDrawToolbar::ModeLine, 1);
        // Selecting an entry from code sends no change notice, so the one a user's choice would
        // cause is sent by hand; the bar switches its mode on that notice.
        draw->SendMessage(WM_COMMAND, MAKEWPARAM(CDrawToolbar::IDC_MODE, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(draw->GetModeList().GetSafeHwnd()));
        // From point 1 the line ends about 28.28 east and 28.28 north of it. Nothing is stored, so
        // the arc and connect pictures still start at point 1.
        Type(draw->GetDistanceBox(), "40");
        Type(draw->GetDirectionBox(), "45");
        Leave(draw->GetModeList());
        Arrange(screen, draw);
        Shoot(std::string("line_") + screen.name, "cogo_draw_");
        // An arc of radius 30 turning right.
        draw->GetModeList().SelectValue(CDrawToolbar::ModeArc, 1);
        draw->SendMessage(WM_COMMAND, MAKEWPARAM(CDrawToolbar::IDC_MODE, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(draw->GetModeList().GetSafeHwnd()));
        Type(draw->GetRadiusBox(), "30");
        Leave(draw->GetModeList());
        Arrange(screen, draw);
        Shoot(std::string("arc_") + screen.name, "cogo_draw_");
        // Connect Pnts towards 2.
        draw->GetModeList().SelectValue(CDrawToolbar::ModeConnect, 1);
        draw->SendMessage(WM_COMMAND, MAKEWPARAM(CDrawToolbar::IDC_MODE, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(draw->GetModeList().GetSafeHwnd()));
        Arrange(screen, draw);
        Shoot(std::string("connect_") + screen.name, "cogo_draw_");
        draw->OnCloseTool();
        UiPumpUntilIdle();
    }
}
