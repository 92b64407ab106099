// The close view bar, the map view bar and the map view dialog: the close
// view bar gives the map to a dialog and brings it back in the plain map
// mode, set up once; the map view bar hands out its map's segment once it
// has one; the dialog shows a copy of a segment.
#include "records/tests/FigureToolsFixture.h"

#include "mapview/CCloseViewBar.h"
#include "mapview/CMapViewBar.h"
#include "mapview/CMapViewDlg.h"
#include "shell/MainFrame.h"
#include "ui/XGDialog.h"

namespace kw_map_view_windows_test {

class MapViewWindowsTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        Frame()->CreateToolBars(&frame);
        UiPumpUntilIdle();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
};

TEST_F(MapViewWindowsTest, CloseMapBringsTheDialogBackInThePlainMap)
{
    CMapViewDlg first, second;
    Frame()->ShowCloseViewBar(1, &first);
    EXPECT_EQ(Frame()->GetToolbarMode(), 21);
    CCloseViewBar* bar = Frame()->GetCloseViewBar();
    CToolButton* button = &bar->GetButton();
    char text[32] = "";
    button->GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Close Map");
    // A second opening keeps the button and remembers the new dialog.
    Frame()->ShowCloseViewBar(1, &second);
    EXPECT_EQ(&bar->GetButton(), button);
    EXPECT_EQ(bar->GetDialog(), &second);
    // The bar's command returns to mode 3, whatever came before.
    Frame()->SetToolbarMode(21);
    bar->SendMessage(WM_COMMAND, CCloseViewBar::IDC_CLOSE_VIEW, 0);
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
    EXPECT_EQ(Frame()->GetCloseViewDialog(), nullptr);
    EXPECT_TRUE(second.IsModelessCreated());
    second.CloseModeless();
}

TEST_F(MapViewWindowsTest, TheMapViewBarHasNoSegmentBeforeTheMapDoes)
{
    // No map view yet: the map control has no window segment.
    EXPECT_EQ(Frame()->ShowMapViewBar(1), 0);
    EXPECT_EQ(Frame()->GetToolbarMode(), 22);
    Frame()->ShowMapViewBar(0);
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
}

TEST_F(MapViewWindowsTest, TheMapViewDialogShowsACopyOfASegment)
{
    MakeMapView();
    CMapViewDlg dialog;
    // Without its window the dialog's map has no segment: nothing happens.
    dialog.ShowSegment(0);
    dialog.ShowModeless(1);
    UiPumpUntilIdle();
    const SceneKey own = dialog.GetMapControl().GetWindowSegment();
    ASSERT_NE(own, kSceneNoKey);
    scene_open_segment("?include library/mapviewtest");
    const SceneKey shown = scene_show_open_segment();
    scene_close_segment();
    dialog.ShowSegment(shown);
    ASSERT_NE(scene_open_segment_by_key(own), kSceneNoKey);
    EXPECT_EQ(scene_show_existence("includes"), 1);
    scene_close_segment();
    // Another segment replaces it.
    dialog.ShowSegment(shown);
    ASSERT_NE(scene_open_segment_by_key(own), kSceneNoKey);
    EXPECT_EQ(scene_show_existence("includes"), 1);
    scene_close_segment();
    dialog.CloseModeless();
}

} // namespace kw_map_view_windows_test
using namespace kw_map_view_windows_test;
