// Pictures a person looks at (exchange_template_*.png beside the test
// program): a template turned by 30 degrees previewed over the map with the
// import tool bar, and the export tool bar with a picked figure, at the
// hand-held landscape and portrait sizes and at a desktop size.
#include "exchange/tests/TemplateFixture.h"

#include "exchange/CTemplateExportToolbar.h"
#include "exchange/CTemplateImportToolbar.h"
#include "platform/base/tests/TestOutputPath.h"

#include <algorithm>

#include <sys/stat.h>

namespace kw_template_pictures_test {

// The name labels the trace and ends the picture's file name, so it must be unique and fit in a
// file name.
struct TemplateScreen {
    const char* name;
    int width;
    int height;
};
constexpr TemplateScreen kTemplateScreens[] = { { "320x240", 320, 240 }, { "240x320", 240, 320 },
    { "desktop", 800, 600 } };

// A pad with a rounded corner: the origin at its south-west corner.
const char* const kPad = "Points_Start\r\n"
                         "  Point,SW,0,0,10,PAD\r\n"
                         "  Point,NW,40,0,10,PAD\r\n"
                         "  Point,NE,40,45,10,PAD\r\n"
                         "  Point,C,25,45,10,\r\n"
                         "  Point,E,25,60,10,PAD\r\n"
                         "  Point,SE,0,60,10,PAD\r\n"
                         "Points_End\r\n\r\nFigures_Start\r\n  Figure_Start\r\n"
                         "    Node,SW,Tangent\r\n    Node,NW,Tangent\r\n    Node,NE,Tangent\r\n"
                         "    Node,C,Arc-CW\r\n    Node,E,Tangent\r\n    Node,SE,Tangent\r\n    Node,SW,Tangent\r\n"
                         "  Figure_End\r\nFigures_End\r\n\r\n";

class TemplatePicturesTest : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        // The map on a window of its own that paints it.
        app->DestroyMapView();
        WNDCLASS wc {};
        wc.lpfnWndProc = MapTestWindowProc;
        wc.lpszClassName = "KwTemplateShotMap";
        RegisterClass(&wc);
        // The size here is only a start: ArrangeOver resizes the window for each screen before a
        // picture is taken.
        mapWindow = CreateWindowEx(
            0, "KwTemplateShotMap", "map", WS_POPUP | WS_VISIBLE, 0, 0, 320, 180, nullptr, nullptr, nullptr, nullptr);
        // The view is attached to the window handle, so the window has to exist by now.
        app->CreateMapView(mapWindow);
        Point("I", 2000, 1000, 50);
        Point("1", 1990, 960, 49);
        Point("2", 2070, 1040, 51);
    }

    // The map fills the screen above the tool bar, which spans the bottom.
    void ArrangeOver(const TemplateScreen& screen, CWnd* bar)
    {
        UiUseHeadless(screen.width, screen.height);
        CRect rect;
        bar->GetWindowRect(&rect);
        // A bar lower than 40 pixels is raised to 40. On the 320 by 240 screen that puts the frame
        // at y 200 and leaves the map the 200 rows above it.
        const int barHeight = std::max(static_cast<int>(rect.Height()), 40);
        frame.MoveWindow(0, screen.height - barHeight, screen.width, barHeight);
        bar->MoveWindow(0, 0, screen.width, barHeight);
        bar->ShowWindow(SW_SHOW);
        bar->Invalidate();
        ::MoveWindow(mapWindow, 0, 0, screen.width, screen.height - barHeight, TRUE);
        // The same values as in SetUp; change both together.
        const cogo_point_rec low = Point("1", 1990, 960, 49), high = Point("2", 2070, 1040, 51);
        // Zoomed only after the map window has its new size, so the view is fitted to what the
        // picture shows.
        app->GetMapView()->ZoomToLine(&low, &high, 0.6);
        app->GetMapView()->Update(1);
        UiPumpUntilIdle();
    }

    // A failed ASSERT in here leaves only this helper; the test goes on to its next step.
    void Shoot(const std::string& name)
    {
        const std::string path = TestOutputPath(("exchange_template_" + name + ".png").c_str());
        ASSERT_TRUE(UiRenderScreenToPng(path.c_str())) << path;
        // The file is looked at only when pictures are really being written; its size is checked,
        // not its content.
        if (UiPngWriting()) {
            struct stat info {};
            ASSERT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_GT(info.st_size, 1000);
        }
    }

    HWND mapWindow = nullptr;
};

TEST_F(TemplatePicturesTest, ATurnedTemplateOverTheMapAndBothToolBars)
{
    WriteText("pad.tpl", kPad);
    cogo_point_rec a = Point("A", 1990, 1010, 50), b = Point("B", 2010, 1010, 50), c = Point("D", 2010, 1030, 50);
    FigureRecord* kerb = Build({ { a, LineCommandStraight }, { b, LineCommandStraight }, { c, LineCommandStraight } });
    ASSERT_NE(kerb, nullptr);
    for (const TemplateScreen& screen : kTemplateScreens) {
        SCOPED_TRACE(screen.name);
        // Queued before the tool bar opens, because opening it brings up the file browser that
        // this answers.
        AnswerOpen("pad.tpl");
        Frame()->ShowTemplateImportToolbar(1);
        UiPumpUntilIdle();
        auto* import = static_cast<CTemplateImportToolbar*>(Frame()->GetBar(CMainFrame::BarTemplateImport));
        ASSERT_EQ(Frame()->GetToolbarMode(), 29);
        Frame()->DeliverPickedObject(points->FindPoint("I"), 0);
        Type(import->GetRotationBox(), "30");
        Leave(import->GetNextButton());
        ArrangeOver(screen, import);
        // Six template points and the insert point.
        EXPECT_EQ(CountInWorkarea("sketch/templatetoolbar", "markers"), 7);
        Shoot(std::string("import_") + screen.name);
        // Cancelling stores nothing, so the next screen starts from the same project.
        Click(import->GetCancelButton());

        Frame()->ShowTemplateExportToolbar(1);
        UiPumpUntilIdle();
        auto* exporter = static_cast<CTemplateExportToolbar*>(Frame()->GetBar(CMainFrame::BarTemplateExport));
        // Picking one node brings in the whole figure with its points.
        Frame()->DeliverPickedPoint(kerb->first_node);
        // The tool bar opens in a window selection method, which draws its preview only when the
        // window pick ends; without this notice there would be no markers to count.
        Frame()->NotifyWindowPickDone();
        ArrangeOver(screen, exporter);
        // The kerb's points A, B and D.
        EXPECT_EQ(CountInWorkarea("sketch/templatetoolbar", "markers"), 3);
        Shoot(std::string("export_") + screen.name);
        Click(exporter->GetCancelButton());
    }
}

} // namespace kw_template_pictures_test
using namespace kw_template_pictures_test;
