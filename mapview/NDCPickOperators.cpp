/*
 * Turns clicks and rubber-band boxes on the map into picks. Building an operator sets what the
 * model's segment lets be selected for the pick mode. A click then goes from the view's selection
 * to a model element, and a box goes from a list of scene keys to one element each. The element's
 * type id decides what happens: it becomes the main frame's selected object, or it is delivered to
 * the active tool. The frame's tool-bar mode and pick listener steer that choice, so both must be
 * set before the mouse event arrives.
 */
#include "mapview/NDCPickOperators.h"

#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlElement.h"
#include "model/CParcel.h"
#include "platform/scene/HBaseModel.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HSelectionSet.h"
#include "platform/scene/HUtility.h"
#include "platform/scene/Scene.h"
#include "platform/win/WinApi.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "surfaces/CDxfLayers.h"

#include <string>
#include <vector>

namespace {

// Compared with what GetTypeId returns, so each number must equal the model's own id for that
// element type.
enum : int {
    kTypeAlignment = 1,
    kTypePoint = 6,
    kTypePoints = 7,
    kTypeSpiral = 17,
    kTypeCurve = 18,
    kTypeLine = 19,
    kTypeCoordGeom = 21,
    kTypeParcel = 48,
    kTypeDxfEntity = 61,
    kTypeCoordGeomCollection = 66,
    kTypeGeneric = 67,
};

// The cast is unchecked: the operators must be built on a CNDCView, or on null, which passes
// through and is tested by the callers.
CNDCView* pickMapView(HBaseView* view)
{
    return static_cast<CNDCView*>(view);
}

// Both ends count: between(mode, 3, 6) holds for 3, 4, 5 and 6.
bool between(int value, int low, int high)
{
    return value >= low && value <= high;
}

// An alignment's geometry selects the alignment; a parcel's opens its tool
// bar.
void pickGeometryOwner(CMainFrame* frame, CLandXmlElement* owner)
{
    // Callers pass the result of GetParent unchecked, so an element without a parent ends here.
    if (owner == nullptr)
        return;
    // A collection counts only when its direct parent is an alignment; under any other parent the
    // pick does nothing here.
    if (owner->GetTypeId() == kTypeCoordGeomCollection) {
        CLandXmlElement* alignment = owner->GetParent();
        if (alignment != nullptr && alignment->GetTypeId() == kTypeAlignment) {
            // The alignment becomes current before the command is posted, so the command's handler
            // can already read it.
            frame->SetCurrentAlignment(alignment);
            frame->PostCommand(22);
        }
    } else if (owner->GetTypeId() == kTypeParcel) {
        frame->ShowParcelToolbar(1, static_cast<CParcel*>(owner));
    }
}

// A picked point: the main frame's selected point, or delivered to the
// active tool in the point pick modes.
void pickPoint(CMainFrame* frame, CLandXmlElement* point, int pickMode)
{
    const int mode = frame->GetToolbarMode();
    // Tool-bar mode 5 overrides the pick mode. Pick mode 2 in tool-bar mode 3 delivers the point;
    // in tool-bar mode 5 it selects the point with flag 1; pick mode 1 in tool-bar mode 0 selects
    // it with flag 0.
    if ((pickMode != 2 && pickMode != 4) || mode == 5)
        frame->SetSelectedPoint(static_cast<CCgPoint*>(point), between(mode, 3, 6) ? 1 : 0);
    else
        frame->DeliverPickedObject(point, 0);
}

// A drawing layer's entity. A marker goes on as a point does (also in
// tool-bar mode 19): delivered as the layer's element to a tool, which makes
// its point, or selected as the point the layer makes of it (the element is
// no project point). A polyline or circular arc becomes the layer's
// temporary figure: the current figure, in pick mode 3 also the main frame's
// current figure node (its first node), and delivered by that node.
void pickDxfEntity(CKestrelwickApp* app, CMainFrame* frame, CDxfAttach* layer, int pickMode)
{
    // The element is the whole layer, so the kind of entity that was hit is read from the picked
    // key.
    const std::string type = scene_show_key_type(app->GetPickedKey());
    if (type == "marker") {
        const int mode = frame->GetToolbarMode();
        if ((pickMode != 2 && pickMode != 4) || mode == 5) {
            // The layer may make no point from the pick; the selected point then stays as it was.
            if (CCgPoint* point = layer->KeepPointFromPick())
                frame->SetSelectedPoint(point, between(mode, 3, 6) ? 1 : 0);
        } else {
            frame->DeliverPickedObject(layer, 0);
        }
        return;
    }
    if (type != "polyline" && type != "circular arc")
        return;
    FigureRecord* figure = layer->MakeFigureFromPick();
    // Everything below works through the first node, so a figure without one is dropped before any
    // current figure changes.
    if (figure == nullptr || figure->first_node == nullptr)
        return;
    CFigureDatabase* figures = app->GetFigureDatabase();
    // With a pick listener attached the figure belongs to the tool, so the current figure is left
    // alone.
    if (figures != nullptr && frame->GetPickListener() == nullptr)
        figures->SelectCurrentFigure(figure);
    if (pickMode == 3)
        frame->SetCurrentFigureNode(figure->first_node);
    // Delivered in every pick mode, with or without a listener, unlike a picked project figure,
    // which is delivered only to a listener.
    frame->DeliverPickedPoint(figure->first_node);
}

} // namespace

void NDCSetPickSelectability(HBaseView* view, int pickMode)
{
    // Nothing has been opened when this returns, so there is nothing to close; every path after it
    // reaches the close at the end.
    if (view == nullptr || view->GetModel() == nullptr
        || scene_open_segment_by_key(view->GetModel()->GetModelKey()) == kSceneNoKey)
        return;
    switch (pickMode) {
    case 2:
    case 6:
        scene_set_selectability("everything=off, markers=on");
        break;
    case 3:
    case 7:
        scene_set_selectability("everything=off, lines=on");
        break;
    case 4:
    case 8:
        scene_set_selectability("everything=off, markers=on, lines=on");
        break;
    // The order matters: geometry is switched on as a whole, then markers and lines are taken out
    // one by one. With the point option at 0 and the line option at 1, lines stay selectable and
    // markers do not. Without an app, both are taken out.
    case 1: {
        CKestrelwickApp* app = GetApp();
        scene_set_selectability("geometry=on");
        if (app == nullptr || app->GetMapPointSelect() != 1)
            scene_set_selectability("markers=off");
        if (app == nullptr || app->GetMapLineSelect() != 1)
            scene_set_selectability("lines=off");
        break;
    }
    default:
        scene_set_selectability("everything=off");
        break;
    }
    scene_close_segment();
}

// ---- aperture ----------------------------------------------------------------------------

CNDCOpSelectAperture::CNDCOpSelectAperture(HBaseView* view, int pickMode, int doRepeat, int doCapture)
    : HOpSelectAperture(view, doRepeat, doCapture)
    , m_pickMode(pickMode)
{
    // The old selection is dropped before the highlight look changes. A view without a selection
    // set skips the styling but still gets its selectability.
    if (HSelectionSet* selection = view != nullptr ? view->GetSelection() : nullptr) {
        selection->DeSelectAll();
        selection->SetSelectionFaceColor(0, 0, 255, 0);
        selection->SetSelectionEdgeColor(0, 0, 255, 0);
        selection->SetSelectionMarkerColor(0, 0, 255, 0);
        selection->SetSelectionEdgeWeight(2.0f);
        selection->SetSelectionMarkerSize(0.5f);
    }
    NDCSetPickSelectability(view, pickMode);
}

CNDCOpSelectAperture::~CNDCOpSelectAperture() = default;

// The pick is finished at button down, so the release does nothing and does not call the base
// class.
int CNDCOpSelectAperture::OnLButtonUp(HEventInfo&)
{
    return HOperatorReady;
}

int CNDCOpSelectAperture::OnLButtonDown(HEventInfo& event)
{
    CKestrelwickApp* app = GetApp();
    if (view_ == nullptr || app == nullptr)
        return HOperatorNotHandled;
    // Held until the handler returns, by whichever return, so it spans every delivery made below.
    CNDCUpdateLock lock;
    CNDCView* view = pickMapView(view_);
    CMainFrame* frame = app->GetMainFrame();
    // The base operator's aperture pick leaves its hits in the view's selection, so it must run
    // before anything below reads that selection.
    HOpSelectAperture::OnLButtonDown(event);
    POINT screen { static_cast<LONG>(event.GetMousePixelPos().x),
        static_cast<LONG>(event.GetMousePixelPos().y) };
    // Without a live window the position stays in client pixels; otherwise it is turned into
    // screen pixels in place.
    if (HWND hwnd = static_cast<HWND>(view->GetWindowHandle()); hwnd != nullptr && ::IsWindow(hwnd))
        ::ClientToScreen(hwnd, &screen);
    frame->GetProjectView()->SetLastClick(screen);
    HSelectionSet* selection = view->GetSelection();

    // Mode 5 hands over only the first selected key and skips the search for a model element. With
    // nothing selected, the click goes on down the ordinary path.
    if (m_pickMode == 5 && selection != nullptr && selection->GetSize() > 0) {
        frame->DeliverPickedObject(nullptr, selection->GetAt(0));
        view->ClearSelection();
        return HOperatorNotHandled;
    }
    // PickElement reads the selection, so the selection is cleared only afterwards.
    CLandXmlElement* element = view->PickElement(selection, &screen);
    view->ClearSelection();

    const int mode = frame->GetToolbarMode();
    // In tool-bar mode 19 any click offers a position; in modes 3 and 4 only a click that hit no
    // element does.
    if ((element != nullptr && mode == 19)
        || (element == nullptr && (mode == 3 || mode == 4 || mode == 19))) {
        if (app->GetMapPositionSelect() == 1) {
            cogo_point_rec position {};
            cogo_point_init(&position);
            // A picked point gives its own stored coordinates rather than the spot that was
            // clicked.
            if (element != nullptr && element->GetTypeId() == kTypePoint) {
                static_cast<CCgPoint*>(element)->ToCogoPoint(&position);
            } else {
                const double pixel[3] = { event.GetMousePixelPos().x, event.GetMousePixelPos().y, 0.0 };
                double world[3] = { 0, 0, 0 };
                scene_compute_coordinates_by_key(view->GetSceneKey(), "local pixels", pixel, "world", world);
                // Scene coordinates are relative to the model's origin, so the origin is added
                // back: a world x of 12.5 with an origin x of 500000 gives east 500012.5.
                CNDCModel* model = app->GetMapModel();
                position.east = world[0] + model->GetOriginX();
                position.north = world[1] + model->GetOriginY();
                position.elevation = world[2] + model->GetOriginZ();
            }
            frame->ShowMapSelectToolbar(position);
        }
    }
    if (element == nullptr)
        return HOperatorNotHandled;

    // Recorded before the switch, so it is also set for element types the switch ignores.
    frame->GetProjectView()->SetLastPickedElement(element);
    switch (element->GetTypeId()) {
    case kTypePoint:
        // In mode 19 the point is neither selected nor delivered; it has served as the position
        // above when that option is on.
        if (mode != 19)
            pickPoint(frame, element, m_pickMode);
        break;
    case kTypePoints: {
        CFigureDatabase* figures = app->GetFigureDatabase();
        // The picked key, not the element, tells which figure node was hit.
        FigureNode* node = figures != nullptr ? figures->FindNodeByKey(app->GetPickedKey()) : nullptr;
        if (node != nullptr) {
            // A figure picked for a tool (a line to stake, an area's side)
            // is the tool's: the survey's current line stays as it was, so
            // the next shot does not join the picked figure.
            if (node->figure != nullptr && frame->GetPickListener() == nullptr)
                figures->SetCurrentFigure(node->figure->number);
            // Set before the delivery below, so a tool that reads the current node while handling
            // the pick sees the new one.
            if (m_pickMode == 3 || m_pickMode == 4)
                frame->SetCurrentFigureNode(node);
            if (frame->GetPickListener() != nullptr)
                frame->DeliverPickedPoint(node);
            else
                // A line tapped on the plain map opens the line tool on it.
                figures->SetPickedNode(node);
        }
        break;
    }
    case kTypeSpiral:
    case kTypeCurve:
    case kTypeLine: {
        // Climbs two levels, from the line, curve or spiral to its coordinate geometry and on to
        // that geometry's owner.
        CLandXmlElement* coordGeom = element->GetParent();
        if (coordGeom != nullptr && coordGeom->GetTypeId() == kTypeCoordGeom)
            pickGeometryOwner(frame, coordGeom->GetParent());
        break;
    }
    case kTypeCoordGeom: {
        CLandXmlElement* owner = element->GetParent();
        // One generic element between the geometry and its owner is stepped over; a generic
        // element without a parent is kept, and is then ignored.
        if (owner != nullptr && owner->GetTypeId() == kTypeGeneric && owner->GetParent() != nullptr)
            owner = owner->GetParent();
        pickGeometryOwner(frame, owner);
        break;
    }
    case kTypeDxfEntity:
        pickDxfEntity(app, frame, static_cast<CDxfAttach*>(element), m_pickMode);
        break;
    default:
        break;
    }
    // Also returned after a successful pick, so the result does not say whether anything was hit.
    return HOperatorNotHandled;
}

// ---- window ----------------------------------------------------------------------------------

CNDCOpSelectWindow::CNDCOpSelectWindow(HBaseView* view, int pickMode, int doRepeat, int doCapture)
    : HOpConstructRectangle(view, doRepeat, doCapture, false)
    , m_pickMode(pickMode)
{
    // Only the selectability is set; unlike the aperture operator, this one leaves the selection
    // and its colours alone.
    NDCSetPickSelectability(view, pickMode);
}

CNDCOpSelectWindow::~CNDCOpSelectWindow() = default;

HBaseOperator* CNDCOpSelectWindow::Clone()
{
    // The caller owns the copy. Building it sets the view's selectability again for the same pick
    // mode.
    return new CNDCOpSelectWindow(view_, m_pickMode, doRepeat_, doCapture_);
}

const char* CNDCOpSelectWindow::GetName()
{
    return "Select By Window";
}

int CNDCOpSelectWindow::OnLButtonUp(HEventInfo& event)
{
    HOpConstructRectangle::OnLButtonUp(event);
    CKestrelwickApp* app = GetApp();
    if (view_ == nullptr || app == nullptr)
        return HOperatorReady;
    CNDCView* view = pickMapView(view_);
    CMainFrame* frame = app->GetMainFrame();
    HSelectionSet* selection = view->GetSelection();
    const unsigned flags = event.GetFlags();
    const bool shift = (flags & HEventFlagShift) != 0;
    // Control or Shift keeps the earlier selection; a plain box or click starts afresh.
    if (!(flags & (HEventFlagControl | HEventFlagShift))) {
        view->ClearSelection();
        view->EmitDeSelectAllMessage();
    }
    if (scene_open_segment_by_key(view->GetViewKey()) == kSceneNoKey)
        return HOperatorReady;
    // The limit is lifted for the query below and set to 0 at the end, while the same segment is
    // still open.
    scene_set_heuristics("no related selection limit");
    int count = 0;
    if (RectangleTaken()) {
        HPoint a = GetRectangleCorner(0), b = GetRectangleCorner(1);
        // A box may be dragged in any direction; ordering the corners gives the area query its low
        // values before its high ones.
        HUtility::Order(&a, &b);
        count = scene_compute_selection_by_area(view->GetViewKey(), a.x, b.x, a.y, b.y);
    } else {
        // A release without a finished rectangle counts as a click at the pointer.
        count = scene_compute_selection_by_point(
            view->GetViewKey(), event.GetMouseWindowPos().x, event.GetMouseWindowPos().y);
    }
    // The items first: delivering may change what the kit holds.
    struct Item {
        SceneKey key;
        std::vector<SceneKey> includes;
    };
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        Item item;
        std::vector<SceneKey> path;
        // An element the kit cannot show is skipped, so there may be fewer items than the count.
        if (!scene_show_selection_element(i, &item.key, &path))
            continue;
        for (SceneKey k : path)
            if (scene_show_key_type(k) == "include")
                item.includes.push_back(k);
        items.push_back(std::move(item));
    }
    for (const Item& item : items) {
        // Items already selected are not delivered again. This matters with Control, which keeps
        // the earlier selection.
        if (selection != nullptr && selection->IsSelected(item.key))
            continue;
        // Shift only adds to the selection and delivers nothing; Control alone delivers the new
        // items and selects none.
        if (shift) {
            if (selection != nullptr)
                selection->Select(item.key, static_cast<int>(item.includes.size()), item.includes.data());
            continue;
        }
        CLandXmlElement* element = view->PickElementByKey(item.key);
        if (element == nullptr)
            continue;
        if (element->GetTypeId() == kTypePoint && (m_pickMode == 6 || m_pickMode == 8)) {
            frame->DeliverPickedObject(element, 0);
        } else if (element->GetTypeId() == kTypePoints && (m_pickMode == 7 || m_pickMode == 8)) {
            CFigureDatabase* figures = app->GetFigureDatabase();
            // Each item is looked up by its own key, since one box can hold many figures.
            if (FigureNode* node = figures != nullptr ? figures->FindNodeByKey(item.key) : nullptr)
                frame->DeliverPickedPoint(node);
        }
    }
    // Sent once per box, after the last delivery, even when the items were only selected or
    // matched no mode; an empty box sends nothing.
    if (!items.empty())
        frame->NotifyWindowPickDone();
    scene_set_heuristics("related selection limit = 0");
    scene_close_segment();
    // The qualified name calls the base class's Update directly, bypassing any override in
    // CNDCView.
    view->HBaseView::Update(false);
    return HOperatorReady;
}
