/*
 * Shows imported DXF layers on the map and turns a picked entity into a project point or figure.
 * The container opens one segment under the document's segment, and each layer added gets a
 * display segment of its own. A pick is read back from the scene, moved by the map model's origin
 * to project coordinates and held by the layer as a temporary point or figure; attaching then
 * copies a figure's vertices into the point and figure databases and the raw file. The list of
 * layers owns them while the index by name and file only points at them, so both must change
 * together. A layer has to be unloaded before it is removed, since its destructor leaves its
 * segment in the scene.
 */
#include "surfaces/CDxfLayers.h"

#include "platform/grid/GridCtrl.h"

#include "exchange/CDxfFile.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/scene/Scene.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The type id of a DXF layer element.
constexpr int32_t kDxfAttachTypeId = 61;

void UpdateMap()
{
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMapView() != nullptr)
        app->GetMapView()->Update(0);
}

// Besides testing for 0, this asks the scene what the key names now, so a kept key that no longer
// stands for a segment is not opened or deleted by mistake.
bool IsSegment(SceneKey key)
{
    return key != 0 && scene_show_key_type(key) == "segment";
}

}  // namespace

CDxfAttach::CDxfAttach(CLandXmlElement* parent, const CString& layerName, const CString& filePath)
    : CLandXmlElement(parent), m_layerName(layerName), m_filePath(filePath)
{
    SetTypeId(kDxfAttachTypeId);
    SetVisible();
}

// The segment is deleted by Unload, not here: the document that holds the
// layers outlives the map at the program's end.
CDxfAttach::~CDxfAttach()
{
    FreeFigure();
    FreePoint();
}

// Clears the current figure and the current figure node wherever they refer to this figure, then
// frees it. The selections must go first, or the database and the main frame would be left
// pointing at freed memory.
void CDxfAttach::FreeFigure()
{
    if (m_figure == nullptr)
        return;
    if (CKestrelwickApp* app = GetApp()) {
        CFigureDatabase* figures = app->GetFigureDatabase();
        if (figures != nullptr && figures->GetCurrentFigure() == m_figure)
            figures->SelectCurrentFigure(nullptr);
        CMainFrame* frame = app->GetMainFrame();
        const FigureNode* current = frame != nullptr ? frame->GetCurrentFigureNode() : nullptr;
        if (current != nullptr && current->figure == m_figure)
            frame->SetCurrentFigureNode(nullptr);
    }
    for (FigureNode* node = m_figure->first_node; node != nullptr;) {
        // The link is read before the node is freed, as it lies in the node itself.
        FigureNode* next = node->next;
        std::free(node);
        node = next;
    }
    // Nodes and record come from calloc in MakeFigureFromGeometry, so they are released with free
    // and not delete.
    std::free(m_figure);
    m_figure = nullptr;
}

// Reads the application's current pick afresh at each call. The three type tests below therefore
// describe whatever is picked at that moment, and do not tell whether it belongs to this layer.
int32_t CDxfAttach::PickedKey()
{
    const CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetPickedKey() : 0;
}

bool CDxfAttach::IsMarker()
{
    return PickedKey() != 0 && scene_show_key_type(PickedKey()) == "marker";
}

bool CDxfAttach::IsPolyline()
{
    return PickedKey() != 0 && scene_show_key_type(PickedKey()) == "polyline";
}

bool CDxfAttach::IsCircularArc()
{
    return PickedKey() != 0 && scene_show_key_type(PickedKey()) == "circular arc";
}

// The main frame may have this very point selected, so the selection is dropped before the point
// is destroyed.
void CDxfAttach::FreePoint()
{
    if (m_point == nullptr)
        return;
    if (CKestrelwickApp* app = GetApp())
        if (CMainFrame* frame = app->GetMainFrame(); frame != nullptr && frame->GetSelectedPoint() == m_point.get())
            frame->SetSelectedPoint(nullptr, 0);
    m_point.reset();
}

// The layer keeps ownership of the returned point, which lasts until the next successful pick or
// the layer's end.
CCgPoint* CDxfAttach::KeepPointFromPick()
{
    std::unique_ptr<CCgPoint> point(MakePointFromMarker(PickedKey()));
    if (point == nullptr)
        return nullptr;
    // The old point is given up only once the new one exists: a pick that is not a marker returns
    // null above and leaves the former point in place.
    FreePoint();
    m_point = std::move(point);
    return m_point.get();
}

// Returns a new point that the caller owns, or null when the key is not a marker. The description
// is the DXF label and the code is the layer's name.
CCgPoint* CDxfAttach::MakePointFromMarker(int32_t key) const
{
    if (key == 0 || scene_show_key_type(key) != "marker")
        return nullptr;
    double x = cogo_no_value, y = cogo_no_value, z = cogo_no_value;
    dp_get_arrays(key, &x, &y, &z);
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    auto* point = new CCgPoint();
    point->SetDesc(LoadStr(27820, "DXF"));
    point->SetCode(m_layerName);
    // Unset coordinates stay unset.
    auto shifted = [model](double value, double origin) {
        // The scene holds coordinates relative to the model's origin: x 10 with an origin of 5000
        // gives 5010. An unset value is tested first, because adding the origin would turn it into
        // a number that looks real.
        return !cogo_is_valid(value) ? cogo_no_value : model == nullptr ? value : value + origin;
    };
    point->SetX(shifted(x, model != nullptr ? model->GetOriginX() : 0.0));
    point->SetY(shifted(y, model != nullptr ? model->GetOriginY() : 0.0));
    point->SetZ(shifted(z, model != nullptr ? model->GetOriginZ() : 0.0));
    return point;
}

// Builds a figure from a polyline or a circular arc and keeps it in the layer, which goes on
// owning it; the pointer is good until the next FreeFigure. Any other type, or an empty polyline,
// returns null with the former figure untouched.
FigureRecord* CDxfAttach::MakeFigureFromGeometry(int32_t key)
{
    const std::string type = key != 0 ? scene_show_key_type(key) : std::string();
    std::vector<double> points;
    std::vector<int16_t> kinds;
    if (type == "polyline") {
        int count = 0;
        // The first call only asks for the count, so that the buffer can be sized at three doubles
        // per vertex before the second call fills it.
        dp_show_polyline(key, &count, nullptr);
        if (count <= 0)
            return nullptr;
        points.resize(static_cast<std::size_t>(count) * 3);
        dp_show_polyline(key, &count, points.data());
        kinds.assign(static_cast<std::size_t>(count), FigureNodeStraight);
    } else if (type == "circular arc") {
        points.resize(9);
        dp_show_circular_arc(key, points.data(), points.data() + 3, points.data() + 6);
        // An arc becomes three nodes, the middle one marked as lying on the arc; AttachEntity
        // relies on this pattern to recognise it.
        kinds = {FigureNodeStraight, FigureNodeOnArc, FigureNodeStraight};
    } else {
        return nullptr;
    }
    FreeFigure();
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    const double ox = model ? model->GetOriginX() : 0.0, oy = model ? model->GetOriginY() : 0.0,
                 oz = model ? model->GetOriginZ() : 0.0;
    // calloc zeroes the record, so the node list starts empty and the count at 0 before the loop
    // adds to them.
    m_figure = static_cast<FigureRecord*>(std::calloc(1, sizeof(FigureRecord)));
    if (m_figure == nullptr)
        return nullptr;
    m_figure->figure_type = 6;
    m_figure->code = cogo_fcf_find(m_layerName.c_str());
    std::snprintf(m_figure->description, sizeof m_figure->description, "%s", m_layerName.c_str());
    FigureNode* last = nullptr;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
        if (node == nullptr)
            break;
        node->figure = m_figure;
        // Vertex i takes three values from i * 3 on: the second vertex (i = 1) reads 3, 4 and 5 as
        // east, north and elevation.
        node->point.east = points[i * 3] + ox;
        node->point.north = points[i * 3 + 1] + oy;
        node->point.elevation = points[i * 3 + 2] + oz;
        node->node_type = kinds[i];
        node->arc_kind = kinds[i] == FigureNodeOnArc ? 2 : 0;
        node->node_number = static_cast<int32_t>(i + 1);
        node->previous = last;
        if (last != nullptr)
            last->next = node;
        else
            m_figure->first_node = node;
        last = node;
        ++m_figure->node_count;
    }
    return m_figure;
}

// Appends to the text, so whatever the caller put there stays in front.
void CDxfAttach::GetDescription(CString& text)
{
    text += LoadStr(27826, "DXF entity\r\n");
    text += LoadStr(27827, "layer: ");
    text += m_layerName;
    text += "\r\n";
}

// Takes the layer off the map but keeps its point and figure, which go with the destructor. With
// the key set to 0, a second call finds no segment to delete.
void CDxfAttach::Unload()
{
    if (IsSegment(GetSegmentKey())) {
        dp_delete_by_key(GetSegmentKey());
    }
    SetSegmentKey(0);
    SetFlags(GetFlags() & ~kLoaded);
}

CDxfLayers::CDxfLayers() : CLandXmlElement(&theLandXmlDocument) {}

CDxfLayers::~CDxfLayers() = default;

CDxfFile& CDxfLayers::GetDxfFile()
{
    if (!m_file)
        m_file = std::make_unique<CDxfFile>(*this);
    return *m_file;
}

// Reuses the container's segment while the scene still knows it and otherwise makes a new one.
// False means that the document has no segment to put it in, or that the scene gave no key.
bool CDxfLayers::EnsureSegment()
{
    if (GetSegmentKey() != 0 && IsSegment(GetSegmentKey()))
        return true;
    SetSegmentKey(0);
    const SceneKey parent = theLandXmlDocument.GetSegmentKey();
    if (parent == 0 || scene_open_segment_by_key(parent) == kSceneNoKey)
        return false;
    const SceneKey key = scene_open_segment("DXF Layers");
    if (key != kSceneNoKey) {
        SetSegmentKey(key);
        // Applied while the new segment is open, so a text setting chosen before the segment
        // existed takes effect now.
        scene_set_visibility(m_textVisible == 1 ? "text=on" : "text=off");
        scene_close_segment();
    }
    // Closes the document's segment, opened above; the inner one was closed in its own branch, so
    // opens and closes stay paired.
    scene_close_segment();
    SetDisplayed();
    return GetSegmentKey() != 0;
}

// Returns the new layer, still owned by the container, or null with nothing filed when a segment
// cannot be made.
CDxfAttach* CDxfLayers::AddLayer(const CString& layerName, const CString& filePath)
{
    if (!EnsureSegment())
        return nullptr;
    auto layer = std::make_unique<CDxfAttach>(this, layerName, filePath);
    layer->CreateDisplaySegment(layerName);
    if (layer->GetSegmentKey() == 0)
        return nullptr;
    layer->SetDisplayed();
    layer->MarkLoaded();
    layer->ShowEdges();
    layer->ShowLines();
    layer->ShowMarkers();
    layer->ShowText();
    CDxfAttach* made = layer.get();
    // Name and file together form the key, so layers of the same name from two drawings stay
    // apart.
    m_byName[{std::string(layerName.c_str()), std::string(filePath.c_str())}] = made;
    m_layers.push_back(std::move(layer));
    return made;
}

CDxfAttach* CDxfLayers::FindLayer(const CString& layerName, const CString& filePath) const
{
    auto it = m_byName.find({std::string(layerName.c_str()), std::string(filePath.c_str())});
    return it == m_byName.end() ? nullptr : it->second;
}

void CDxfLayers::RemoveFileLayers(const CString& filePath)
{
    const std::string file(filePath.c_str());
    // Index entries go first, as they hold plain pointers to the layers destroyed below.
    for (auto it = m_byName.begin(); it != m_byName.end();)
        it = it->first.second == file ? m_byName.erase(it) : std::next(it);
    auto removed = std::remove_if(m_layers.begin(), m_layers.end(), [&](const std::unique_ptr<CDxfAttach>& layer) {
        if (file != layer->GetFile().c_str())
            return false;
        layer->Unload();
        return true;
    });
    m_layers.erase(removed, m_layers.end());
    UpdateMap();
}

void CDxfLayers::RemoveAllLayers()
{
    for (auto& layer : m_layers)
        layer->Unload();
    m_layers.clear();
    m_byName.clear();
    if (GetSegmentKey() != 0 && IsSegment(GetSegmentKey()) &&
        scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        // Empties the container's segment but keeps the segment and its key, so the next AddLayer
        // can use it again.
        dp_flush_contents(".", "everything");
        scene_close_segment();
    }
    UpdateMap();
}

// Stores the figure's vertices as project points and, unless the user asks for points only, joins
// them into a database figure. Returns 1 when all went through; 0 can also follow a refusal part
// way, after earlier points were stored.
int CDxfLayers::AttachEntity(FigureRecord* figure)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (figure == nullptr || points == nullptr || figures == nullptr)
        return 0;
    fcf_feature_rec* code = figure->code;
    // A figure without a feature code of its own takes the one for the application's current
    // description.
    if (code == nullptr)
        code = cogo_fcf_find(app->GetCurrentDescription().c_str());
    const bool pointsOnly =
        CMessageDlg(LoadStr(27802, "Attach DXF Entity"))
            .AskYesNo(LoadStr(27803, "Add points only and exclude line segment when attaching to user databases?")) == 1;
    FigureRecord* built = nullptr;
    // The points go into the raw file as every stored point does, so that
    // a project rebuilt from it has them; all of them or none.
    CPointStoreAction action;
    action.Begin();
    std::vector<cogo_point_rec> stored;
    // The vertex that ends one segment starts the next: it is stored and
    // put into the figure once.
    const FigureNode* lastStored = nullptr;
    auto store = [&](const FigureNode* node, UINT caption, int lineCommand) {
        // For straight vertices A, B, C the loop stores A and B, then meets B again as the start
        // of the second segment; this test skips it, so three points result and not four.
        if (node == lastStored)
            return true;
        lastStored = node;
        cogo_point_rec record = node->point;
        // Link and id are cleared so that their values after the call tell a newly stored point
        // from an ignored duplicate.
        record.link = 0;
        record.id[0] = '\0';
        if (points->StoreImportedPoint(&record, 0, LoadStr(caption, "DXF Point")) == 0)
            return false;
        // Only new points are handed to the action and listed for the raw file; a point that was
        // already there is used in the figure but not recorded again.
        if (record.link != 0 && record.id[0] != '\0') {
            action.TakeNewPoint(record.id);
            stored.push_back(record);
        }
        // A duplicate the store ignored: the point already at that position
        // stands for the vertex, so the figure names a real point.
        if (record.id[0] == '\0') {
            int32_t link = 0;
            CCgPoint* existing = points->GetCollection()->FindPointByCoordinates(
                                     record.east, record.north, record.elevation, &link)
                                     ? points->FromHandle(link)
                                     : nullptr;
            if (existing != nullptr) {
                existing->ToCogoPoint(&record);
                record.link = link;
            }
        }
        if (!pointsOnly && record.id[0] != '\0') {
            FigureRecord* result = figures->AddPointToFigure(&record, lineCommand, code, built, 0, 0);
            // The first point added creates the figure, so its number is given to the action once;
            // later points are added to the figure returned here.
            if (built == nullptr && result != nullptr)
                action.TakeMadeFigure(result->number);
            built = result;
        }
        return true;
    };
    // A point refused part way ends the attaching there, with what was
    // stored.
    auto writeRecords = [&] {
        return action.WriteRecords([&stored](CRawFile* raw) {
            for (const cogo_point_rec& record : stored)
                raw->WriteStoredPoint(&record, 0);
        });
    };
    for (FigureNode* node = figure->first_node; node != nullptr && node->next != nullptr;) {
        FigureNode* next = node->next;
        if (next->node_type == FigureNodeStraight) {
            if (!store(node, 27806, LineCommandStraight) || !store(next, 27807, LineCommandStraight)) {
                writeRecords();
                return 0;
            }
            node = next;
        } else if (next->node_type == FigureNodeOnArc && next->next != nullptr) {
            // An arc uses up three nodes at once, start, point on the arc and end, and the end
            // then serves as the start of whatever follows.
            if (!store(node, 27808, LineCommandStraight) || !store(next, 27809, LineCommandArcThroughPoint)
                || !store(next->next, 27810, LineCommandStraight)) {
                writeRecords();
                return 0;
            }
            if (built != nullptr)
                figures->SetFigureActive(built, true);
            node = next->next;
        } else {
            node = next;  // a node neither straight nor on an arc is passed over
        }
    }
    if (writeRecords() != 1)
        return 0;
    if (built != nullptr)
        figures->SetFigureActive(built, true);
    return 1;
}

int CDxfLayers::OnLayerGridClick(CGridCtrl* grid, int row, int column)
{
    if (grid == nullptr || row <= 0 || column != 0)
        return 0;
    // The row's value is only compared with the addresses of the container's layers and never
    // followed, so a row holding something else does no harm.
    auto* data = reinterpret_cast<CLandXmlElement*>(grid->GetItemData(row, 0));
    // Only a layer of this container is taken; the row may hold anything.
    CDxfAttach* layer = nullptr;
    for (const auto& own : m_layers)
        if (own.get() == data)
            layer = own.get();
    if (layer != nullptr && layer->IsDisplayBuilt()) {
        if (layer->IsVisible())
            layer->ToggleVisible();
        else
            layer->SetVisible();
    }
    // The image is set from the layer's state after the click: 1 when loaded and visible,
    // otherwise 0, also for a row that is no layer of this container.
    grid->SetItemImage(row, 0, layer != nullptr && layer->IsLoaded() && layer->IsVisible() ? 1 : 0);
    grid->Refresh();
    UpdateMap();
    return 1;
}

void CDxfLayers::SetTextVisible(int on)
{
    // The setting is kept even without a segment, and EnsureSegment applies it later. Only the
    // value 1 shows text; any other hides it.
    m_textVisible = on;
    if (GetSegmentKey() != 0 && IsSegment(GetSegmentKey()) &&
        scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        scene_set_visibility(on == 1 ? "text=on" : "text=off");
        scene_close_segment();
    }
    UpdateMap();
}
