// Figures on the map: one piece of geometry per segment in the display
// segment of the figure's feature code, direction arrows on request, and the
// highlight of the active figure with its node markers.
#include "records/CFigureDatabase.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapBitmaps.h"
#include "mapview/dp_geometry.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

namespace {

// Prefers the document's own points and falls back to the point database's collection. Returns
// null when neither source is available, so callers have to test the result.
CCgPoints* projectPoints()
{
    if (CCgPoints* points = theLandXmlDocument.GetProjectPoints())
        return points;
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetPointDatabase() != nullptr)
        return app->GetPointDatabase()->GetCollection();
    return nullptr;
}

// The shape of a piece is chosen by the type of the node after its start. An arc's centre or
// middle node therefore never starts one: the arc is drawn from the node before it. The last node
// has nothing to lead to and starts none either.
bool startsSegment(const FigureNode* node)
{
    return node != nullptr && node->next != nullptr
        && (node->node_type == FigureNodeStraight || node->node_type == FigureNodeSpline);
}

// Takes the direction that the arc insertions report: 0 is clockwise and 1 counter-clockwise.
// Anything else, including the -1 that callers start with, gives the plain line arrow.
const char* arrowCallback(int direction)
{
    switch (direction) {
    case 0:
        return "draw dc polyline = arrow_cw";
    case 1:
        return "draw dc polyline = arrow_ccw";
    default:
        return "draw dc polyline = arrow_line";
    }
}

} // namespace

// Deletes the geometry but leaves map_key as it was, so a caller that goes on using the node must
// store a new key afterwards.
void CFigureDatabase::EraseNodeGeometry(FigureNode* node)
{
    if (node == nullptr || node->map_key == 0)
        return;
    CNDCView* view = GetAppMapView();
    if (view == nullptr || !view->IsUiThread())
        return;
    // A key can outlive its geometry, for example when several nodes of a spline run hold the same
    // one and it has already been deleted. The status check makes a second erase do nothing.
    if (scene_show_key_status(node->map_key) != "invalid")
        dp_delete_by_key(node->map_key);
}

void CFigureDatabase::RefreshNodePoint(FigureNode* node)
{
    // A node that refers to a stored point follows the point's edits.
    if (node->point.link == 0 || node->point.id[0] == '\0' || GetApp() == nullptr)
        return;
    cogo_point_rec fresh {};
    cogo_point_init(&fresh);
    // When the lookup fails the node keeps the coordinates it already has, so it can still be
    // drawn.
    if (GetApp()->GetUnitsSettings()->LookupPointRecord(node->point.id, &fresh, 0)) {
        node->point = fresh;
        // The whole point record has just been replaced, so the node is filed again to keep the
        // index in step with it.
        m_index.Refile(node);
    }
}

// Returns how many segments it left open, and the caller must close exactly that many. 0 means
// nothing can be drawn, 1 means only the database's segment is open, and 2 means the feature
// code's style segment is open inside it. Drawing goes ahead with 1 as well, just without the
// style segment.
int CFigureDatabase::OpenFigureSegment(FigureRecord* figure)
{
    // The database's own display segment, made under the document's figure
    // collection when the project display did not make one.
    if (GetSegmentKey() == 0 || scene_show_key_type(GetSegmentKey()) != "segment") {
        SetSegmentKey(0);
        CLandXmlElement* holder = theLandXmlDocument.GetFigureCollection();
        if (holder == nullptr || holder->GetSegmentKey() == 0
            || scene_open_segment_by_key(holder->GetSegmentKey()) == kSceneNoKey)
            return 0;
        const SceneKey own = scene_open_segment("");
        if (own != kSceneNoKey) {
            // Stores this database's address on the segment as user data, so the object has to
            // live at least as long as the segment can be looked up through it.
            scene_set_user_index(0, reinterpret_cast<intptr_t>(this));
            SetSegmentKey(own);
            scene_close_segment();
        }
        // Closes the holder, which was opened only to give the new segment its parent. The segment
        // is opened again by key below, so new and existing segments follow the same path and the
        // count returned stays right.
        scene_close_segment();
        if (own == kSceneNoKey)
            return 0;
    }
    if (scene_open_segment_by_key(GetSegmentKey()) == kSceneNoKey)
        return 0;
    CCgPoints* points = projectPoints();
    if (points == nullptr)
        return 1;
    const CString code = figure->code != nullptr ? CString(figure->code->name) : CString();
    fcf_feature_rec* record = figure->code;
    // A figure without a code, or with a blank one, takes the record of the "No Desc" code. This
    // also covers a null figure->code, because the name is then empty. The name passed on to
    // GetStyleSegment is left unchanged.
    if (code.IsEmpty() || code == " " || code == LoadStr(22087, "No Desc"))
        record = cogo_fcf_find(LoadStr(22087, "No Desc"));
    const SceneKey codeSegment = points->GetStyleSegment(code, record, GetSegmentKey());
    if (codeSegment == kSceneNoKey || scene_open_segment_by_key(codeSegment) == kSceneNoKey)
        return 1;
    return 2;
}

// Draws the one piece that starts at node into the segment now open and returns the node from
// which the walk goes on. node->next must not be null; startsSegment guarantees that. For nodes A
// straight, B on-arc, C straight, the call for A draws one arc through all three and returns C.
// With keepKey the old geometry is erased first and the new key is kept on the node; without it
// the nodes' keys are not touched.
FigureNode* CFigureDatabase::DrawNodeSegment(
    FigureNode* node, bool keepKey, int* direction, int32_t* drawnKey)
{
    CNDCModel* model = GetApp()->GetMapModel();
    FigureNode* next = node->next;
    FigureNode* after = next != nullptr ? next->next : nullptr;
    if (keepKey)
        EraseNodeGeometry(node);
    SceneKey key = kSceneNoKey;
    int dir = -1;
    FigureNode* continueFrom = next;
    switch (next->node_type) {
    case FigureNodeSpline: {
        key = model->InsertSplineSegment(node);
        // 2 marks a spline, which DrawFigure tests to leave out the arrow callback.
        dir = 2;
        // The run's nodes share its key; the walk goes on from its last node.
        FigureNode* walk = next;
        // Stops on the last spline node without giving it the run's key, because that node starts
        // the next piece and its map_key belongs to that piece. For A straight, B, C, D spline, E
        // straight, the key goes to A, B and C, and the walk goes on from D, which draws D to E.
        while (walk->next != nullptr && walk->next->node_type == FigureNodeSpline) {
            if (keepKey) {
                EraseNodeGeometry(walk);
                walk->map_key = key;
            }
            walk = walk->next;
        }
        continueFrom = walk;
        break;
    }
    case FigureNodeArcCentre:
    case FigureNodeArcCentreMajor:
        if (after != nullptr) {
            key = model->InsertArcSegment(node, &dir);
            continueFrom = after;
        } else {
            // An arc whose end node does not exist yet is shown as a straight line to its centre.
            // Once the end is added, DrawAddedNode draws again from the same start node, which
            // erases this line and puts the arc in its place.
            key = model->InsertLineBetween(&node->point, &next->point, 1);
        }
        break;
    case FigureNodeOnArc:
        if (after != nullptr) {
            key = model->InsertThreePointArc(node, &dir);
            continueFrom = after;
        } else {
            key = model->InsertLineBetween(&node->point, &next->point, 1);
        }
        break;
    default:
        key = model->InsertLineBetween(&node->point, &next->point, 1);
        break;
    }
    if (keepKey)
        node->map_key = key == kSceneNoKey ? 0 : key;
    if (direction != nullptr)
        *direction = dir;
    if (drawnKey != nullptr)
        *drawnKey = key;
    return continueFrom;
}

// With a target the figure is drawn as a copy into that segment and the nodes' keys stay as they
// are. With 0 or kSceneNoKey it is drawn into the database's own display segment, replacing what
// the nodes drew before.
void CFigureDatabase::DrawFigure(FigureRecord* figure, int32_t target, bool arrow)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CNDCView* view = GetAppMapView();
    if (figure == nullptr || view == nullptr)
        return;
    if (!view->IsUiThread()) {
        const int number = figure->number;
        // The figure's number is captured instead of its pointer, since the record may be gone
        // when the posted call runs. FindFigure looks it up again, and a null result ends the call
        // at the check above.
        view->Post([this, number, target, arrow] { DrawFigure(FindFigure(number), target, arrow); });
        return;
    }
    int opened = 0;
    if (target != 0 && target != kSceneNoKey) {
        if (scene_open_segment_by_key(target) == kSceneNoKey)
            return;
        opened = 1;
    } else {
        target = 0;
        opened = OpenFigureSegment(figure);
        if (opened == 0)
            return;
    }
    const bool keepKeys = target == 0;
    // All points are refreshed before anything is drawn, because a piece also uses the points of
    // the nodes after its start.
    for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
        RefreshNodePoint(node);
    for (FigureNode* node = figure->first_node; node != nullptr;) {
        if (!startsSegment(node)) {
            node = node->next;
            continue;
        }
        const bool last = GetNextSegmentStart(node) == nullptr;
        if (arrow && last) {
            // The last piece gets a segment of its own so that the arrow callback applies to it
            // alone and not to the rest of the figure.
            scene_open_segment("");
            int direction = -1;
            FigureNode* nextStart = DrawNodeSegment(node, keepKeys, &direction, nullptr);
            if (direction != 2)
                scene_set_callback(arrowCallback(direction));
            scene_close_segment();
            node = nextStart;
        } else {
            node = DrawNodeSegment(node, keepKeys, nullptr, nullptr);
        }
    }
    for (int i = 0; i < opened; ++i)
        scene_close_segment();
}

void CFigureDatabase::DrawAllFigures()
{
    // DrawFigure takes the same mutex again on this thread, which works only because it is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        DrawFigure(figure, 0, false);
}

void CFigureDatabase::DrawAddedNode(FigureNode* node)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CNDCView* view = GetAppMapView();
    if (node == nullptr || node->figure == nullptr || view == nullptr)
        return;
    if (!view->IsUiThread()) {
        // The thread that measured posts the drawing to the map's thread.
        const int number = node->figure->number;
        const int32_t nodeNumber = node->node_number;
        view->Post([this, number, nodeNumber] {
            FigureRecord* figure = FindFigure(number);
            if (figure == nullptr)
                return;
            for (FigureNode* n = figure->first_node; n != nullptr; n = n->next)
                if (n->node_number == nodeNumber) {
                    DrawAddedNode(n);
                    return;
                }
        });
        return;
    }
    FigureNode* previous = node->previous;
    if (previous == nullptr)
        return;
    // The segment the node ends: an arc when the node before it is the
    // arc's centre or middle, else the one from the node before.
    FigureNode* start = previous;
    if (start->node_type == FigureNodeArcCentre || start->node_type == FigureNodeArcCentreMajor
        || start->node_type == FigureNodeOnArc)
        start = start->previous;
    if (start == nullptr)
        return;
    const int opened = OpenFigureSegment(node->figure);
    if (opened == 0)
        return;
    // Only the added node is refreshed here; the nodes before it keep the coordinates they have.
    RefreshNodePoint(node);
    // A spline run is one curve: a node that joins it redraws the run; one
    // that ends it redraws the run (its last tangent changes) and then its
    // own segment.
    auto runStartOf = [](FigureNode* n) {
        // Steps back to the node before the run, from which the curve is drawn. If the figure
        // begins with a spline node, it stops at that first node.
        while (n->node_type == FigureNodeSpline && n->previous != nullptr)
            n = n->previous;
        return n;
    };
    if (node->node_type == FigureNodeSpline) {
        FigureNode* runStart = runStartOf(start);
        if (startsSegment(runStart))
            DrawNodeSegment(runStart, true, nullptr, nullptr);
    } else {
        if (start->node_type == FigureNodeSpline) {
            FigureNode* runStart = runStartOf(start);
            if (startsSegment(runStart))
                DrawNodeSegment(runStart, true, nullptr, nullptr);
        }
        if (startsSegment(start))
            DrawNodeSegment(start, true, nullptr, nullptr);
    }
    for (int i = 0; i < opened; ++i)
        scene_close_segment();
}

// Draws the single piece after node into target and leaves map_key alone. A call from another
// thread is dropped, not posted, and node is not checked for being a valid start.
void CFigureDatabase::DrawSegment(FigureNode* node, int32_t target, bool arrow)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CNDCView* view = GetAppMapView();
    if (view == nullptr || node == nullptr || node->next == nullptr || !view->IsUiThread())
        return;
    if (scene_open_segment_by_key(target) == kSceneNoKey)
        return;
    FigureNode* next = node->next;
    if ((next->node_type == FigureNodeArcCentre || next->node_type == FigureNodeArcCentreMajor
            || next->node_type == FigureNodeOnArc)
        && next->next == nullptr)
        next->node_type = FigureNodeStraight; // an arc without its end, in memory only
    CNDCModel* model = GetApp()->GetMapModel();
    int direction = -1;
    bool drawn = true;
    switch (next->node_type) {
    case FigureNodeStraight:
        model->InsertLineBetween(&node->point, &next->point, 1);
        break;
    case FigureNodeArcCentre:
    case FigureNodeArcCentreMajor:
        model->InsertArcSegment(node, &direction);
        break;
    case FigureNodeOnArc:
        model->InsertThreePointArc(node, &direction);
        break;
    case FigureNodeSpline:
        model->InsertSplineSegment(node);
        break;
    default:
        drawn = false;
        break;
    }
    if (drawn && arrow)
        scene_set_callback(arrowCallback(direction));
    scene_close_segment();
}

// Draws the figure again into the open highlight segment, walking it as DrawNodeSegment does but
// storing no keys. node and its figure must not be null.
void CFigureDatabase::DrawActiveFigureSegments(FigureNode* node)
{
    CNDCModel* model = GetApp()->GetMapModel();
    for (FigureNode* walk = node->figure->first_node; walk != nullptr;) {
        if (!startsSegment(walk)) {
            walk = walk->next;
            continue;
        }
        scene_open_segment("");
        // Only the piece that starts at the active node gets this colour. If that node is an arc's
        // centre or middle, or lies inside a spline run, no piece is coloured.
        if (walk == node)
            scene_set_color_by_index("geometry", 5);
        FigureNode* next = walk->next;
        FigureNode* continueFrom = next;
        switch (next->node_type) {
        case FigureNodeSpline:
            model->InsertSplineSegment(walk);
            while (continueFrom->next != nullptr && continueFrom->next->node_type == FigureNodeSpline)
                continueFrom = continueFrom->next;
            break;
        case FigureNodeArcCentre:
        case FigureNodeArcCentreMajor:
            if (next->next != nullptr) {
                model->InsertArcSegment(walk, nullptr);
                continueFrom = next->next;
            } else {
                model->InsertLineBetween(&walk->point, &next->point, 1);
            }
            break;
        case FigureNodeOnArc:
            if (next->next != nullptr) {
                model->InsertThreePointArc(walk, nullptr);
                continueFrom = next->next;
            } else {
                model->InsertLineBetween(&walk->point, &next->point, 1);
            }
            break;
        default:
            model->InsertLineBetween(&walk->point, &next->point, 1);
            break;
        }
        scene_close_segment();
        walk = continueFrom;
    }
}

// Passing null, or a node without a figure, just removes the present highlight, since the clearing
// below is done in either case.
void CFigureDatabase::HighlightActiveFigure(FigureNode* node)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CNDCView* view = GetAppMapView();
    if (view == nullptr || !view->IsUiThread())
        return;
    if (scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return;
    scene_open_segment("workarea/activefig");
    // Empties the segment first, so the highlight of the figure shown before does not remain. No
    // keys are kept for these pieces, so they are removed as a whole.
    dp_flush_contents(".", "everything");
    CKestrelwickApp* app = GetApp();
    if (node != nullptr && node->figure != nullptr) {
        scene_set_color_by_index("geometry", app->GetMonoDisplay() == 1 ? app->GetForegroundColor() : 8);
        scene_set_line_pattern("----");
        scene_set_line_weight(2.0);
        scene_set_marker_size(2.0);
        scene_set_visibility("lines=on,markers=on");
        DrawActiveFigureSegments(node);
    }
    scene_close_segment();
    scene_close_segment();
    CNDCModel* model = app->GetMapModel();
    // These are exactly the marker types added below; a new type used there must be added here
    // too, or its markers would pile up with each call.
    for (int type : { 6, 11, 12, 13 })
        model->ClearMarkers(type);
    if (node != nullptr && node->figure != nullptr) {
        const FigureNode* last = GetLastNode(node->figure);
        const bool current = node->figure == m_currentFigure;
        for (FigureNode* walk = node->figure->first_node; walk != nullptr; walk = walk->next) {
            int bitmap = kBitmapStraightNode, type = 11;
            // The current figure's last node is tested before the node types, so it gets the
            // current-node marker even when it is an arc or spline node. In any other figure the
            // last node is marked by its type.
            if (walk == last && current) {
                bitmap = kBitmapCurrentNode;
                type = 6;
            } else if (walk->node_type == FigureNodeArcCentre
                || walk->node_type == FigureNodeArcCentreMajor) {
                bitmap = kBitmapArcCentreNode;
                type = 12;
            } else if (walk->node_type == FigureNodeOnArc) {
                bitmap = kBitmapArcPointNode;
                type = 12;
            } else if (walk->node_type == FigureNodeSpline) {
                bitmap = kBitmapSplineNode;
                type = 13;
            }
            model->AddImageMarker(&walk->point, bitmap, type, 1, nullptr, 1);
        }
    }
    view->Update(0);
}
