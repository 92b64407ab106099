/*
 * Tests the view classes against a live scene: a view and a model are built for each test, the
 * model is included in the view's scene segment, and mouse events are sent to operators through
 * the view. Results are read back through the camera, the selection set and the scene's own query
 * functions. The fixture's camera makes one pixel one world unit, so the expected numbers can be
 * worked out by hand.
 */
#include "platform/scene/HBaseView.h"
#include "platform/scene/HBaseModel.h"
#include "platform/scene/HBaseOperator.h"
#include "platform/scene/HDB.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HOpCameraZoomBox.h"
#include "platform/scene/HOpSelectAperture.h"
#include "platform/scene/HSelectionSet.h"
#include "platform/scene/HUtility.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kw_h_base_view_test {

// A plan view of 200 x 100 pixels showing 200 x 100 world units around the
// origin: pixel (px, py) is world (px - 100, 50 - py).
class ViewClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scene is shared by the whole process, so it is reset before the model and view make
        // their segments in it.
        scene_reset_system();
        model = std::make_unique<HBaseModel>();
        view = std::make_unique<HBaseView>(model.get(), "?project", "msw");
        view->Init();
        view->SetWindowSize(200, 100);
        scene_open_segment_by_key(view->GetViewKey());
        scene_set_handedness("right");
        // Only geometry can be picked, which the aperture test needs in order to get markers
        // rather than segments.
        scene_set_selectability("everything=off, geometry=on");
        scene_close_segment();
        scene_open_segment_by_key(view->GetSceneKey());
        SceneCamera c;
        // The eye is at z = 100 looking at the origin, and the field of 200 by 100 matches the
        // window's shape.
        c.position[2] = 100;
        c.width = 200;
        c.height = 100;
        scene_set_camera(c);
        scene_include_segment_by_key(model->GetModelKey());
        scene_close_segment();
    }
    void TearDown() override
    {
        // The view holds a pointer to the model it was made with, so it goes first.
        view.reset();
        model.reset();
        // A test stopped by a failed ASSERT may leave segments open; they are closed so that the
        // next test starts with none.
        while (scene_show_open_segment() != kSceneNoKey)
            scene_close_segment();
    }

    SceneCamera camera() const
    {
        SceneCamera c;
        scene_show_camera_by_key(view->GetSceneKey(), &c);
        return c;
    }

    // Makes one event travel the whole route from pixels through HEventInfo and ProcessEvent to
    // the operator. The operator is installed only for the call, so the view never keeps a pointer
    // to a test's local object.
    int send(HBaseOperator& op, int type, int x, int y, unsigned flags = 0)
    {
        view->SetCurrentOperator(&op);
        HEventInfo event(view.get());
        event.SetPoint(type, x, y, flags);
        int result = view->ProcessEvent(event);
        view->SetCurrentOperator(nullptr);
        return result;
    }

    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> view;
};

// Notes which handler the view chose for each event and reports it as handled, so dispatch can be
// checked by the order of the names.
class RecordingOperator : public HBaseOperator {
public:
    using HBaseOperator::HBaseOperator;
    std::vector<std::string> calls;
    int OnLButtonDown(HEventInfo&) override { return record("down"); }
    int OnLButtonUp(HEventInfo&) override { return record("up"); }
    int OnLButtonDownAndMove(HEventInfo&) override { return record("drag"); }
    int OnNoButtonDownAndMove(HEventInfo&) override { return record("hover"); }

private:
    int record(const char* what)
    {
        calls.push_back(what);
        return HOperatorOk;
    }
};

} // namespace kw_h_base_view_test
using namespace kw_h_base_view_test;

TEST_F(ViewClasses, TheViewMakesItsSegmentsUnderTheDriverAndNamesThemByAlias)
{
    std::string path = view->GetDriverPath();
    EXPECT_EQ(path.rfind("/driver/msw/window", 0), 0u);
    EXPECT_EQ(scene_find_segment("?project"), view->GetViewKey());
    EXPECT_EQ(scene_show_owner(view->GetSceneKey()), view->GetViewKey());
    EXPECT_EQ(scene_show_owner(view->GetConstructionKey()), view->GetSceneKey());
    EXPECT_EQ(scene_show_owner(view->GetWindowspaceKey()), view->GetViewKey());
    EXPECT_EQ(scene_show_segment_name(model->GetModelKey()).rfind("/include library/model", 0), 0u);
    EXPECT_EQ(view->GetHandedness(), 1);
    EXPECT_EQ(view->GetWindowWidth(), 200);
    EXPECT_EQ(view->GetWindowHeight(), 100);
    ASSERT_NE(view->GetSelection(), nullptr);

    // The key is saved first because the view is gone when its segment and alias are checked.
    SceneKey viewKey = view->GetViewKey();
    view.reset();
    EXPECT_EQ(scene_show_key_status(viewKey), "invalid");
    EXPECT_EQ(scene_find_segment("?project"), kSceneNoKey);
}

TEST_F(ViewClasses, ProjectionModesMapToTheSceneCamera)
{
    for (int mode : { HProjPerspective, HProjStretched, HProjOrthographic }) {
        view->SetProjMode(mode);
        EXPECT_EQ(view->GetProjMode(), mode);
    }
    view->SetProjMode(HProjPerspective);
    EXPECT_EQ(camera().projection, SceneProjection::Perspective);
    // An unknown mode is ignored, so the perspective set just before stays.
    view->SetProjMode(3); // no such mode
    EXPECT_EQ(view->GetProjMode(), HProjPerspective);
}

TEST_F(ViewClasses, EventsCarryTheirPositionsAndReachTheOperator)
{
    HEventInfo event(view.get());
    // Pixel (150, 25) is 50 right of and 25 above the window's centre: 50 / 100 and 25 / 50 both
    // give 0.5 in window units, and the world position is (50, 25).
    event.SetPoint(HEventLeftButtonDown, 150, 25, HEventFlagLeftButton | HEventFlagShift);
    EXPECT_FLOAT_EQ(event.GetMouseWindowPos().x, 0.5f);
    EXPECT_FLOAT_EQ(event.GetMouseWindowPos().y, 0.5f);
    EXPECT_FLOAT_EQ(event.GetMouseWorldPos().x, 50.0f);
    EXPECT_FLOAT_EQ(event.GetMouseWorldPos().y, 25.0f);
    EXPECT_FLOAT_EQ(event.GetMouseWorldPos().z, 0.0f);
    EXPECT_EQ(event.GetFlags() & HEventFlagShift, HEventFlagShift);

    RecordingOperator op(view.get());
    send(op, HEventLeftButtonDown, 10, 10, HEventFlagLeftButton);
    // The two moves differ in the button flag: with it the view reports a drag, without it a
    // hover.
    send(op, HEventMouseMove, 12, 10, HEventFlagLeftButton);
    send(op, HEventMouseMove, 14, 10, 0);
    send(op, HEventLeftButtonUp, 14, 10, 0);
    EXPECT_EQ(op.calls, (std::vector<std::string> { "down", "drag", "hover", "up" }));
    HEventInfo none(view.get());
    none.SetPoint(HEventLeftButtonDown, 0, 0, 0);
    EXPECT_EQ(view->ProcessEvent(none), HOperatorNotHandled); // no operator installed
}

TEST_F(ViewClasses, TheZoomBoxOperatorFramesTheDraggedRectangle)
{
    HOpCameraZoomBox op(view.get(), 0, 1);
    // From window (-0.5, -0.5) to (0.5, 0.5): world (-50, -25) to (50, 25).
    EXPECT_EQ(send(op, HEventLeftButtonDown, 50, 75, HEventFlagLeftButton), HOperatorOk);
    EXPECT_EQ(send(op, HEventMouseMove, 150, 25, HEventFlagLeftButton), HOperatorOk);
    // The band is looked for between press and release, while the drag is still going on.
    scene_begin_contents_search(scene_show_segment_name(view->GetWindowspaceKey()).c_str(), "polylines");
    std::string type;
    EXPECT_TRUE(scene_find_contents(&type, nullptr)); // the rubber band
    scene_end_contents_search();
    int changes = view->GetCameraChangeCount();
    EXPECT_EQ(send(op, HEventLeftButtonUp, 150, 25, 0), HOperatorReady);
    SceneCamera c = camera();
    // The box is centred on the origin and half the window each way, so the field shrinks from 200
    // by 100 to 100 by 50 while the eye keeps its distance.
    EXPECT_NEAR(c.target[0], 0.0, 1e-4);
    EXPECT_NEAR(c.target[1], 0.0, 1e-4);
    EXPECT_NEAR(c.width, 100.0, 1e-4);
    EXPECT_NEAR(c.height, 50.0, 1e-4);
    EXPECT_NEAR(c.position[2], 100.0, 1e-4);
    EXPECT_GT(view->GetCameraChangeCount(), changes);

    // A click without a drag changes nothing.
    send(op, HEventLeftButtonDown, 20, 20, HEventFlagLeftButton);
    // Press and release at the same pixel give an empty box, which would make a field of no size;
    // the operator cancels instead.
    EXPECT_EQ(send(op, HEventLeftButtonUp, 20, 20, 0), HOperatorCancel);
    EXPECT_NEAR(camera().width, 100.0, 1e-4);
}

TEST_F(ViewClasses, TheApertureOperatorSelectsAndHighlightsWhatIsUnderTheCursor)
{
    scene_open_segment_by_key(model->GetModelKey());
    SceneKey a = scene_insert_marker(-50, 0, 0); // pixel (50, 50)
    SceneKey b = scene_insert_marker(50, 0, 0); // pixel (150, 50)
    scene_close_segment();
    HOpSelectAperture op(view.get(), 0, 1);
    HSelectionSet* set = view->GetSelection();

    // One pixel beside the marker still hits: the default proximity of 0.3 cm is about 11 pixels
    // at 96 to the inch.
    send(op, HEventLeftButtonDown, 51, 50, HEventFlagLeftButton);
    ASSERT_EQ(set->GetSize(), 1u);
    EXPECT_EQ(set->GetAt(0), a);
    EXPECT_TRUE(scene_is_highlighted(a));
    ASSERT_EQ(set->GetIncludePath(0).size(), 1u); // reached through the model's include
    EXPECT_EQ(scene_show_key_type(set->GetIncludePath(0)[0]), "include");

    // With Shift the second marker is added to the selection; without it the press below starts
    // afresh.
    send(op, HEventLeftButtonDown, 150, 50, HEventFlagLeftButton | HEventFlagShift);
    EXPECT_EQ(set->GetSize(), 2u);
    EXPECT_TRUE(set->IsSelected(b));

    // This pixel is world (0, 40), more than 60 units from either marker, so the press finds
    // nothing and clears both the set and the highlight.
    send(op, HEventLeftButtonDown, 100, 10, HEventFlagLeftButton); // empty map
    EXPECT_EQ(set->GetSize(), 0u);
    EXPECT_FALSE(scene_is_highlighted(a));
    // An index past the end gives no key rather than failing.
    EXPECT_EQ(set->GetAt(5), kSceneNoKey);
}

TEST_F(ViewClasses, FittingTheCameraFramesTheScene)
{
    scene_open_segment_by_key(model->GetModelKey());
    scene_insert_marker(1000, 2000, 0);
    scene_insert_marker(1040, 2010, 10);
    scene_close_segment();
    HPoint centre;
    // The markers span 1000 to 1040 in x and 2000 to 2010 in y, so the centre is (1020, 2005) and
    // the field 40 by 10.
    view->FitCamera(&centre);
    EXPECT_FLOAT_EQ(centre.x, 1020.0f);
    EXPECT_FLOAT_EQ(centre.y, 2005.0f);
    SceneCamera c = camera();
    EXPECT_NEAR(c.target[0], 1020.0, 1e-9);
    EXPECT_NEAR(c.width, 40.0, 1e-9);
    EXPECT_NEAR(c.height, 10.0, 1e-9);
    EXPECT_GT(c.position[2], c.target[2]); // still looking down
    int changes = view->GetCameraChangeCount();
    view->ZoomToExtents();
    // A zoom to extents counts as a single camera change, even though the scene was already
    // framed.
    EXPECT_EQ(view->GetCameraChangeCount(), changes + 1);
}

TEST_F(ViewClasses, UpdateAsksTheDisplayToRedrawTheWindow)
{
    int calls = 0;
    scene_set_display_handler([&] { ++calls; });
    view->Update();
    EXPECT_EQ(calls, 1);
    // Taking the pending redraws also empties the list, so the second call finds none.
    EXPECT_EQ(scene_take_pending_redraws(), (std::vector<SceneKey> { view->GetViewKey() }));
    EXPECT_TRUE(scene_take_pending_redraws().empty());
    // The handler refers to a local counter and must be removed before the test returns.
    scene_set_display_handler(nullptr);
}

TEST_F(ViewClasses, UtilitiesOrderCornersAndDrawBoxes)
{
    HPoint a(5, -1, 3), b(2, 4, -6);
    // Each coordinate is ordered by itself, so the corners are mixed: x gives 2 and 5, y gives -1
    // and 4, z gives -6 and 3.
    HUtility::Order(&a, &b);
    EXPECT_EQ(a, HPoint(2, -1, -6));
    EXPECT_EQ(b, HPoint(5, 4, 3));

    scene_open_segment_by_key(view->GetConstructionKey());
    HUtility::InsertBox(&a, &b);
    // One polyline for each of the box's 12 edges.
    EXPECT_EQ(scene_show_existence("polylines"), 12);
    SceneKey r = HUtility::InsertRectangle(".", 0, 0, 1, 1);
    int n = 0;
    scene_show_polyline(r, &n, nullptr);
    // Four corners and the first one again to close the outline.
    EXPECT_EQ(n, 5);
    scene_close_segment();
}

TEST_F(ViewClasses, TheModelFlushesAndGoesAway)
{
    scene_open_segment_by_key(model->GetModelKey());
    scene_insert_marker(0, 0, 0);
    scene_set_color("red");
    scene_close_segment();
    // Flush empties the model's segment of geometry and attributes but keeps the segment, which is
    // opened again by the same key.
    model->Flush();
    scene_open_segment_by_key(model->GetModelKey());
    EXPECT_EQ(scene_show_existence("everything, color"), 0);
    scene_close_segment();
    SceneKey key = model->GetModelKey();
    view.reset();
    model.reset();
    EXPECT_EQ(scene_show_key_status(key), "invalid");

    // The global HDB exists only while an HDB object does: null before the block, its address
    // inside, null again after it.
    EXPECT_EQ(HDB::GetHDB(), nullptr);
    {
        HDB hdb;
        EXPECT_EQ(HDB::GetHDB(), &hdb);
    }
    EXPECT_EQ(HDB::GetHDB(), nullptr);
}
