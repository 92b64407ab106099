// The bridge of a surface element to the surface library: feeding its data
// (the project's points and figures, or a LandXML TIN), keeping the
// library in line with the display modes, drawing the shell and the
// contours into the map, and the "Surface Information" report.
#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_values.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "platform/scene/Scene.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_library.h"
#include "surfaces/lf_settings_volume.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <mutex>
#include <vector>

namespace {

// DTM attribute values of a point.
constexpr int kDtmDetermineByFeature = 1;
constexpr int kDtmDoNotInclude = 2;

bool FeatureKeepsOutOfDtm(const fcf_feature_rec* code)
{
    return code != nullptr && code->no_dtm == 1;
}

// Whether a project point goes into the point-database surface: the DTM
// attribute decides when it says include or leave out, else the feature
// code; a point without elevation never goes in (it would pull the
// surface down to the no-value mark).
bool PointFeedsSurface(const CCgPoint* point)
{
    if (!cogo_is_valid(point->GetElevation()) || !cogo_is_valid(point->GetNorthing())
        || !cogo_is_valid(point->GetEasting()))
        return false;
    if (point->HasDTMAttribute()) {
        const int dtm = point->GetDTMAttribute();
        if (dtm == kDtmDoNotInclude)
            return false;
        if (dtm == kDtmDetermineByFeature)
            return !FeatureKeepsOutOfDtm(point->GetFeatureCode());
        return true;
    }
    return !FeatureKeepsOutOfDtm(point->GetFeatureCode());
}

// The surface's progress window: every caller steps it and asks it
// whether the user cancelled.
class SurfaceLoadProgress {
public:
    SurfaceLoadProgress()
        : m_window(AfxGetMainWnd(), LoadStr(28117, "Loading DTM"), 0, 1)
    {
    }
    void Begin(const char* text, int steps)
    {
        m_window.SetMessage("%s", text);
        m_window.SetRange(0, steps > 0 ? steps : 1);
        m_window.SetPos(0);
    }
    // Steps the bar; true when the user cancelled.
    bool Step()
    {
        m_window.StepIt();
        m_window.PumpMessages(0);
        return m_window.IsCancelled() != 0;
    }

private:
    CProgressWindow m_window;
};

// Feeds one figure's segments as one breakline through the map model's
// collect mode, as they would be drawn.
void FeedFigure(CNDCModel* model, const FigureRecord* figure)
{
    for (const FigureNode* node = figure->first_node; node != nullptr && node->next != nullptr;) {
        const FigureNode* next = node->next;
        if (node->node_type != FigureNodeStraight && node->node_type != FigureNodeSpline) {
            node = next;
            continue;
        }
        int direction = 0;
        switch (next->node_type) {
        case FigureNodeStraight:
            model->InsertLineBetween(&node->point, &next->point, 1);
            node = next;
            break;
        case FigureNodeSpline:
            if (next->next != nullptr)
                model->InsertLineBetween(&node->point, &next->point, 1);
            node = next;
            break;
        case FigureNodeArcCentre:
        case FigureNodeArcCentreMajor:
            if (next->next != nullptr)
                model->InsertArcSegment(node, &direction);
            else
                model->InsertLineBetween(&node->point, &next->point, 1);
            // The arc ends at the node after its centre.
            node = next->next != nullptr ? next->next : next;
            break;
        case FigureNodeOnArc:
            if (next->next != nullptr)
                model->InsertThreePointArc(node, &direction);
            else
                model->InsertLineBetween(&node->point, &next->point, 1);
            node = next->next != nullptr ? next->next : next;
            break;
        default:
            node = next;
            break;
        }
    }
}

// Sets a feeder's block capacity so that `count` records go over as one
// block, for as long as it lives. Each block handed over is copied into the
// library's working slot and out again, and each breakline block
// triangulates the whole surface again: a large TIN fed in blocks of a
// thousand would load in time growing with the square of its size.
class WholeBlock {
public:
    WholeBlock(int& capacity, size_t count)
        : m_capacity(capacity)
        , m_kept(capacity)
    {
        // One more than the records, so that the block never fills and the
        // end of the feed hands it over whole.
        m_capacity = static_cast<int>(std::min<size_t>(count + 1, static_cast<size_t>(INT_MAX)));
    }
    ~WholeBlock() { m_capacity = m_kept; }
    WholeBlock(const WholeBlock&) = delete;
    WholeBlock& operator=(const WholeBlock&) = delete;

private:
    int& m_capacity;
    const int m_kept;
};

// The TIN's points by id, each found in the Pnts once: the faces name each
// point about six times, and a hash look-up for each would cost more than
// the rest of the feed. Ids that run from about 1 to the count (as files
// number them) are found by a table, others by bisection. The places are
// read from the Pnts where they are filed, not copied: a million places
// would be 32 MB of memory the load has not touched yet.
class TinPlaces {
public:
    struct Place {
        double northing = 0, easting = 0, elevation = 0;
        bool hasElevation = false;
    };
    TinPlaces(const CPnts& pnts, const std::vector<uint32_t>& sortedIds)
        : m_pnts(pnts)
        , m_ids(sortedIds)
        , m_filed(sortedIds.size())
    {
        for (size_t i = 0; i < m_ids.size(); ++i)
            m_filed[i] = pnts.SlotOf(m_ids[i]);
        if (!m_ids.empty() && m_ids.back() / 4 <= m_ids.size()) {
            m_slotOf.assign(size_t(m_ids.back()) + 1, kNoSlot);
            for (size_t i = 0; i < m_ids.size(); ++i)
                m_slotOf[m_ids[i]] = static_cast<uint32_t>(i);
        }
    }
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    // The place of the i-th id in ascending order.
    Place At(size_t i) const
    {
        Place place;
        if (m_filed[i] != CPnts::kNoSlot)
            m_pnts.LookupSlot(m_filed[i], place.northing, place.easting, place.elevation, place.hasElevation);
        return place;
    }
    // The id's place in ascending order, or kNoSlot; only before
    // NumberPlaces.
    uint32_t IndexOf(uint32_t id) const
    {
        if (!m_slotOf.empty())
            return id < m_slotOf.size() ? m_slotOf[id] : kNoSlot;
        auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        return it != m_ids.end() && *it == id ? static_cast<uint32_t>(it - m_ids.begin()) : kNoSlot;
    }
    // Gives the i-th id's place the number `number[i]` (kNoSlot: none);
    // NumberOf then finds it in one look-up.
    void NumberPlaces(std::vector<uint32_t> number)
    {
        if (!m_slotOf.empty())
            for (size_t i = 0; i < m_ids.size(); ++i)
                m_slotOf[m_ids[i]] = number[i];
        m_number = std::move(number);
    }
    // The number given to the id's place, or kNoSlot.
    uint32_t NumberOf(uint32_t id) const
    {
        if (!m_slotOf.empty())
            return id < m_slotOf.size() ? m_slotOf[id] : kNoSlot;
        auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        return it != m_ids.end() && *it == id ? m_number[size_t(it - m_ids.begin())] : kNoSlot;
    }

private:
    const CPnts& m_pnts;
    const std::vector<uint32_t>& m_ids;
    // The slot in the Pnts of the i-th id.
    std::vector<uint32_t> m_filed;
    // By id (ids from about 1 to the count): the slot, then the number.
    std::vector<uint32_t> m_slotOf;
    std::vector<uint32_t> m_number;
};

// The plan positions that hold points of different heights, one line each
// (the first five, and how many more), and their count in `positions`.
// `table` holds x and y of each place in the order the library was fed, the
// places at one plan position standing together and the first the one it
// keeps; `use` says which places count (empty: all). With faces each face
// keeps the heights its points give, so a line names two of them; without,
// the library keeps the first and leaves the others out.
CString TwoHeightPlaces(const std::vector<double>& table, const std::vector<double>& z,
    const std::function<CString(size_t)>& id, const std::vector<char>& use, bool faces, int& positions)
{
    const size_t count = z.size();
    CString text;
    positions = 0;
    for (size_t run = 0; run < count;) {
        size_t end = run + 1;
        while (end < count && table[2 * end] == table[2 * run] && table[2 * end + 1] == table[2 * run + 1])
            ++end;
        size_t first = count;
        bool counted = false;
        for (size_t k = run; k < end; ++k) {
            if (!use.empty() && use[k] == 0)
                continue;
            if (first == count) {
                first = k;
                continue;
            }
            if (z[k] == z[first])
                continue;
            if (!counted)
                ++positions;
            counted = true;
            if (positions > 5)
                break;
            CString line;
            if (faces)
                line.Format("Points %s and %s at %.10g, %.10g: heights %.10g and %.10g.\r\n",
                    static_cast<const char*>(id(first)), static_cast<const char*>(id(k)), table[2 * k],
                    table[2 * k + 1], z[first], z[k]);
            else
                line.Format("Point %s at %.10g, %.10g (height %.10g) is left out: point %s (height %.10g) is kept "
                            "there.\r\n",
                    static_cast<const char*>(id(k)), table[2 * k], table[2 * k + 1], z[k],
                    static_cast<const char*>(id(first)), z[first]);
            text += line;
            if (faces)
                break;
        }
        run = end;
    }
    if (positions > 5) {
        CString more;
        more.Format("%d more such positions.\r\n", positions - 5);
        text += more;
    }
    return text;
}

// The Surface Information's lines on places of two heights: how many, the
// places, and what the surface does there.
CString TwoHeightNote(const CString& places, int positions, bool faces)
{
    if (positions == 0)
        return CString();
    CString text;
    text.Format("Two heights at one place: %d\r\n", positions);
    text += places;
    text += faces ? "Each face keeps its own heights (a vertical face adds no area or volume); on such a line the "
                    "elevation is the higher side's.\r\n"
                  : "The surface has one height at a place: the points left out are not in it.\r\n";
    return text;
}

// The edges of a shell's faces in the faces' colours: one shell for each
// colour, holding that colour's faces (its faces hidden by the surface's
// segment, its edges in the colour), in a sub-segment of the open segment.
// Its key, or 0.
SceneKey InsertEdgesByColour(CNDCModel* model, int vertexCount, const float* vertices, int faceListLength,
    const int* faceList, const std::vector<float>& colourOfFace)
{
    std::map<float, std::vector<int>> facesOf;
    size_t face = 0;
    for (int at = 0; at + 3 < faceListLength && face < colourOfFace.size(); at += faceList[at] + 1, ++face) {
        if (faceList[at] != 3)
            break;
        bool inside = true;
        for (int j = 1; j <= 3; ++j)
            inside = inside && faceList[at + j] >= 0 && faceList[at + j] < vertexCount;
        if (inside)
            facesOf[colourOfFace[face]].insert(facesOf[colourOfFace[face]].end(), faceList + at, faceList + at + 4);
    }
    if (facesOf.empty())
        return 0;
    const SceneKey group = scene_open_segment("edge colours");
    if (group == kSceneNoKey)
        return 0;
    int colourNumber = 0;
    std::vector<int> newIndex(static_cast<size_t>(vertexCount), -1);
    for (auto& [colour, list] : facesOf) {
        // Each colour's shell holds only the vertices its faces use.
        std::vector<float> used;
        std::vector<int> touched;
        for (size_t k = 0; k < list.size(); k += 4)
            for (size_t j = 1; j <= 3; ++j) {
                int& index = newIndex[static_cast<size_t>(list[k + j])];
                if (index < 0) {
                    index = static_cast<int>(used.size() / 3);
                    touched.push_back(list[k + j]);
                    used.insert(used.end(), vertices + 3 * list[k + j], vertices + 3 * list[k + j] + 3);
                }
                list[k + j] = index;
            }
        for (int v : touched)
            newIndex[static_cast<size_t>(v)] = -1;
        const std::string name = "colour " + std::to_string(colourNumber++);
        if (scene_open_segment(name.c_str()) == kSceneNoKey)
            continue;
        scene_set_color_by_index("edges", colour);
        model->InsertShell(static_cast<int>(used.size() / 3), used.data(), static_cast<int>(list.size()), list.data(), 1);
        scene_close_segment();
    }
    scene_close_segment();
    return group;
}

} // namespace

int CSurface::LoadPointsAndBreaklines()
{
    lf_delete_surface(m_libraryName);
    lf_begin_points(m_libraryName);
    m_pointsWithoutElevation = 0;
    m_heightsNote.Empty();
    // The points fed, to name those the library leaves out at a place that
    // holds another point of another height.
    struct Fed {
        double x, y, z;
        CString id;
    };
    std::vector<Fed> fedPoints;
    SurfaceLoadProgress progress;
    if (CCgPoints* points = theLandXmlDocument.GetProjectPoints()) {
        const int count = points->GetPointMap().GetCount();
        progress.Begin(LoadStr(28118, "Point Data"), (count + 99) / 100);
        int fed = 0;
        for (const auto& entry : points->GetPointMap()) {
            const CCgPoint* point = entry.second;
            if (point == nullptr)
                continue;
            if (PointFeedsSurface(point)) {
                lf_add_point(point->GetEasting(), point->GetNorthing(), point->GetElevation());
                fedPoints.push_back({ point->GetEasting(), point->GetNorthing(), point->GetElevation(), entry.first });
            } else if (!cogo_is_valid(point->GetElevation()))
                ++m_pointsWithoutElevation;
            if (++fed % 100 == 0 && progress.Step()) {
                lf_end_points();
                return 0;
            }
        }
    }
    lf_end_points();
    {
        // The library keeps the first point fed at a place, in its own
        // order by northing and then easting.
        std::stable_sort(fedPoints.begin(), fedPoints.end(),
            [](const Fed& a, const Fed& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        std::vector<double> table, z;
        table.reserve(fedPoints.size() * 2);
        z.reserve(fedPoints.size());
        for (const Fed& p : fedPoints) {
            table.push_back(p.x);
            table.push_back(p.y);
            z.push_back(p.z);
        }
        int positions = 0;
        const CString lines = TwoHeightPlaces(
            table, z, [&fedPoints](size_t k) { return fedPoints[k].id; }, {}, false, positions);
        m_heightsNote = TwoHeightNote(lines, positions, false);
    }

    CFigureDatabase* figures = GetAppFigureDatabase();
    CNDCModel* model = GetAppMapModel();
    if (figures == nullptr || model == nullptr || figures->GetFirstFigure() == nullptr)
        return 1;
    std::lock_guard<std::recursive_mutex> lock(figures->GetLock());
    int count = 0;
    for (const FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next)
        ++count;
    progress.Begin(LoadStr(28221, "Breakline Data"), (count + 9) / 10);
    lf_begin_breaklines(m_libraryName);
    model->SetBreaklineCollector(
        [](int newLine, double x, double y, double z) { return lf_add_breakline_vertex(newLine, x, y, z); });
    model->SetCollectMode(1);
    int walked = 0;
    bool cancelled = false;
    for (const FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next) {
        if (!FeatureKeepsOutOfDtm(figure->code)) {
            // Each figure starts a breakline of its own.
            model->RestartInk();
            FeedFigure(model, figure);
        }
        if (++walked % 10 == 0 && progress.Step()) {
            cancelled = true;
            break;
        }
    }
    model->SetCollectMode(0);
    model->SetBreaklineCollector(nullptr);
    lf_end_breaklines();
    return cancelled ? 0 : 1;
}

int CSurface::LoadTin(int preserveTin)
{
    if (m_definition == nullptr)
        return 0;
    // A Definition dropped since the file was read is read again from the
    // LandXML layer's file for this load, and dropped again after it.
    struct DropAfterLoad {
        CDefinition* definition = nullptr;
        ~DropAfterLoad()
        {
            if (definition != nullptr)
                definition->Unload();
        }
    } dropAfterLoad;
    if (!m_definition->CLandXmlElement::IsLoaded()) {
        m_definition->Load();
        const CString file = CLayerManagerDlg::GetLandXmlFile();
        if (!file.IsEmpty()) {
            CLandXmlReader reader;
            reader.SetSurfaceNotesShown(false);
            reader.ReadFile(file, &theLandXmlDocument);
        }
        if (!m_definition->CLandXmlElement::IsLoaded())
            return 0;
        dropAfterLoad.definition = m_definition;
    }
    CPnts* pnts = m_definition->GetPnts();
    if (pnts == nullptr)
        return 0;
    CFaces* faces = nullptr;
    if (preserveTin == 1) {
        for (const auto& entry : m_definition->GetFacesMap())
            if (entry.second != nullptr) {
                faces = entry.second;
                break;
            }
        if (faces == nullptr)
            return 0;
    }
    SurfaceLoadProgress progress;
    progress.Begin(LoadStr(28118, "Point Data"), 102);
    lf_delete_surface(m_libraryName);
    m_heightsNote.Empty();
    const std::vector<uint32_t> ids = pnts->SortedIds();
    TinPlaces places(*pnts, ids);
    // The points the faces name: at a plan position that also holds a
    // point no face names, the library keeps the named one's height.
    std::vector<char> named;
    if (faces != nullptr) {
        named.assign(ids.size(), 0);
        for (const CFaces::Face& face : faces->GetFaces())
            for (int k = 0; k < face.count; ++k)
                if (const uint32_t i = places.IndexOf(static_cast<uint32_t>(face.ids[k])); i != TinPlaces::kNoSlot)
                    named[i] = 1;
    }
    WholeBlock pointBlock(lf_point_block, ids.size());
    lf_begin_points(m_libraryName);
    m_pointsWithoutElevation = 0;
    // The points go over in the library's own order, by northing and then
    // easting (points at one place in ascending id order, as the library's
    // stable sort leaves them), so that the library finds them in order.
    // The points fed, in that order, are the table the faces' corners are
    // numbered into: a corner is found among the surface's points once, not
    // once for each face it is in.
    struct Fed {
        double northing, easting;
        uint32_t slot;
        bool named;
    };
    std::vector<Fed> order;
    lf_reserve_huge(order, ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        // A point without elevation has no place in the surface.
        const TinPlaces::Place place = places.At(i);
        if (place.hasElevation)
            order.push_back({ place.northing, place.easting, static_cast<uint32_t>(i), !named.empty() && named[i] != 0 });
        else
            ++m_pointsWithoutElevation;
    }
    std::sort(order.begin(), order.end(), [](const Fed& a, const Fed& b) {
        if (a.northing != b.northing)
            return a.northing < b.northing;
        if (a.easting != b.easting)
            return a.easting < b.easting;
        if (a.named != b.named)
            return a.named;
        return a.slot < b.slot;
    });
    std::vector<double> table;
    // The height and id of each place of the table: the faces' corner
    // heights, and the places of two heights the surface names.
    std::vector<double> tableZ;
    std::vector<uint32_t> tableId;
    std::vector<uint32_t> tableNumber;
    lf_reserve_huge(tableNumber, ids.size());
    tableNumber.assign(ids.size(), TinPlaces::kNoSlot);
    lf_reserve_huge(table, order.size() * 2);
    lf_reserve_huge(tableZ, order.size());
    lf_reserve_huge(tableId, order.size());
    const size_t stepEvery = std::max<size_t>(1, order.size() / 100);
    for (size_t k = 0; k < order.size(); ++k) {
        const TinPlaces::Place place = places.At(order[k].slot);
        lf_add_point(place.easting, place.northing, place.elevation);
        tableNumber[order[k].slot] = static_cast<uint32_t>(k);
        table.push_back(place.easting);
        table.push_back(place.northing);
        tableZ.push_back(place.elevation);
        tableId.push_back(ids[order[k].slot]);
        if ((k + 1) % stepEvery == 0 && progress.Step()) {
            lf_end_points();
            return 0;
        }
    }
    lf_end_points();
    // The feed's order is done with: its memory is free for the faces'.
    std::vector<Fed>().swap(order);
    places.NumberPlaces(std::move(tableNumber));
    // A name the library refuses, or no point with an elevation, leaves the
    // library without the surface: that is no load.
    if (lf_surface_point_count(m_libraryName) == 0)
        return 0;
    const auto idText = [&tableId](size_t k) {
        CString text;
        text.Format("%u", tableId[k]);
        return text;
    };
    int positions = 0;
    if (faces == nullptr) {
        // Triangulated from its points, the surface keeps the first point
        // at a place (in the order fed) and leaves the others out.
        const CString lines = TwoHeightPlaces(table, tableZ, idText, {}, false, positions);
        m_heightsNote = TwoHeightNote(lines, positions, false);
        return 1;
    }

    progress.Begin(LoadStr(28119, "TIN Data"), 102);
    const auto& list = faces->GetFaces();
    // The stored faces are the surface's triangles, as the file has them:
    // no point is added, and a face marked invisible stays out of the
    // surface.
    std::vector<uint32_t> corners;
    std::vector<unsigned char> hidden;
    lf_reserve_huge(corners, list.size() * 3);
    lf_reserve_huge(hidden, list.size());
    const size_t faceStep = std::max<size_t>(1, list.size() / 100);
    bool cancelled = false;
    for (size_t i = 0; i < list.size() && !cancelled; ++i) {
        uint32_t corner[4] {};
        const int count = std::min(list[i].count, 4);
        bool usable = count >= 3;
        for (int k = 0; k < count && usable; ++k) {
            corner[k] = places.NumberOf(static_cast<uint32_t>(list[i].ids[k]));
            usable = corner[k] != TinPlaces::kNoSlot;
        }
        // A face naming a point the file lacks goes over naming none of the
        // table's places, so that the load's message counts it.
        if (!usable) {
            const uint32_t none[3] = { UINT32_MAX, UINT32_MAX, UINT32_MAX };
            corners.insert(corners.end(), none, none + 3);
            hidden.push_back(0);
        } else if (count == 3) {
            corners.insert(corners.end(), corner, corner + 3);
            hidden.push_back(list[i].invisible != 0 ? 1 : 0);
        } else {
            // A four-point face (a grid's cell) is two triangles, split
            // along the diagonal that lies inside it.
            const auto side = [&](uint32_t a, uint32_t b, uint32_t c) {
                return (table[2 * b] - table[2 * a]) * (table[2 * c + 1] - table[2 * a + 1])
                    - (table[2 * b + 1] - table[2 * a + 1]) * (table[2 * c] - table[2 * a]);
            };
            const bool acInside = side(corner[0], corner[2], corner[1]) * side(corner[0], corner[2], corner[3]) < 0;
            const uint32_t halves[6] = { corner[0], corner[1], corner[2], corner[0], corner[2], corner[3] };
            const uint32_t otherHalves[6] = { corner[0], corner[1], corner[3], corner[1], corner[2], corner[3] };
            corners.insert(corners.end(), acInside ? halves : otherHalves, (acInside ? halves : otherHalves) + 6);
            hidden.insert(hidden.end(), 2, list[i].invisible != 0 ? 1 : 0);
        }
        cancelled = (i + 1) % faceStep == 0 && progress.Step();
    }
    if (cancelled)
        return 0;
    // Faces that give one plan position two heights (a wall, a kerb, a
    // point stored twice) each keep their own corners' heights.
    std::vector<char> cornerPlace(tableZ.size(), 0);
    for (const uint32_t corner : corners)
        if (corner < cornerPlace.size())
            cornerPlace[corner] = 1;
    const CString lines = TwoHeightPlaces(table, tableZ, idText, cornerPlace, true, positions);
    m_heightsNote = TwoHeightNote(lines, positions, true);
    return lf_set_faces(m_libraryName, static_cast<long>(table.size() / 2), table.data(),
        static_cast<long>(hidden.size()), corners.data(), hidden.data(), tableZ.data());
}

int CSurface::UpdateDisplay(int force)
{
    const bool anyOn = IsModeOn(kModeContours) || IsModeOn(kModeWireframe) || IsModeOn(kModeSolid);
    int result = 1;
    if (anyOn && (!m_libraryLoaded || force == 1)) {
        switch (m_sourceKind) {
        case kSourceLandXml: {
            CKestrelwickApp* app = GetApp();
            const int preserve = app != nullptr ? app->GetSurfacePreserveTin() : 1;
            m_libraryLoaded = LoadTin(preserve) == 1 ? 1 : 0;
            result = m_libraryLoaded;
            break;
        }
        case kSourceSurfaceFile:
            m_libraryLoaded = 1;
            break;
        case kSourcePointDatabase:
            m_libraryLoaded = LoadPointsAndBreaklines() == 1 ? 1 : 0;
            result = m_libraryLoaded;
            break;
        default:
            break;
        }
    } else if (!anyOn && m_libraryLoaded) {
        // A surface file's surface stays in the library: it is read from
        // its file only once.
        if (m_sourceKind != kSourceSurfaceFile)
            lf_delete_surface(m_libraryName);
        m_libraryLoaded = 0;
    }
    Redraw();
    if (result == 1) {
        ApplyVisibility();
        if (CNDCView* view = GetAppMapView())
            view->Update(0);
    }
    return result;
}

void CSurface::Redraw()
{
    bool changed = false;
    if (m_shellKey != 0) {
        scene_delete_by_key(m_shellKey);
        m_shellKey = 0;
        changed = true;
    }
    if (m_contourKey != 0) {
        scene_delete_by_key(m_contourKey);
        m_contourKey = 0;
        changed = true;
    }
    if (m_edgeColourKey != 0) {
        scene_delete_by_key(m_edgeColourKey);
        m_edgeColourKey = 0;
        changed = true;
    }
    if (m_libraryLoaded && GetSegmentKey() != 0) {
        CKestrelwickApp* app = GetApp();
        CNDCModel* model = GetAppMapModel();
        const bool shell = IsModeOn(kModeWireframe) || IsModeOn(kModeSolid);
        if (shell && model != nullptr && lf_build_display_shell(m_libraryName) == 1
            && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
            int vertexCount = 0, faceListLength = 0;
            const float* vertices = nullptr;
            const int* faceList = nullptr;
            lf_get_shell_arrays(&vertexCount, &vertices, &faceListLength, &faceList);
            // The shell's arrays go over to the map as they are, unless a
            // wireframe alone needs them after for the edges' colours: a
            // TIN of two million faces has some 45 MB of them.
            const bool edgesAfter = IsModeOn(kModeWireframe) && !IsModeOn(kModeSolid);
            if (vertexCount > 0 && faceListLength > 0) {
                SceneKey key = kSceneNoKey;
                if (edgesAfter) {
                    key = model->InsertShell(vertexCount, vertices, faceListLength, faceList, 1);
                } else {
                    std::vector<float> taken;
                    std::vector<int32_t> takenFaces;
                    lf_take_shell_arrays(taken, takenFaces);
                    key = model->InsertShellTaking(std::move(taken), std::move(takenFaces), 1);
                }
                if (key != kSceneNoKey) {
                    m_shellKey = key;
                    changed = true;
                    if (app != nullptr && app->GetMonoDisplay() == 0 && app->GetSurfaceColours() == 1) {
                        int colourCount = 0;
                        const int* colours = nullptr;
                        lf_get_face_colours(&colourCount, &colours);
                        const int background = app->GetWhiteBackground() == 1 ? 255 : 0;
                        std::vector<float> indices(static_cast<size_t>(std::max(colourCount, 0)));
                        for (int i = 0; i < colourCount; ++i) {
                            int colour = colours[i];
                            if ((app->GetWhiteBackground() == 1 && (colour == 7 || colour == 255))
                                || colour == background)
                                colour = app->GetForegroundColor();
                            indices[static_cast<size_t>(i)] = static_cast<float>(colour);
                        }
                        if (!indices.empty())
                            scene_set_shell_face_colors_by_index(key, 0, colourCount, indices.data());
                        // A wireframe alone draws each face's edges in its
                        // colour too.
                        if (edgesAfter)
                            m_edgeColourKey = InsertEdgesByColour(model, vertexCount, vertices, faceListLength,
                                faceList, indices);
                    }
                }
            }
            scene_close_segment();
        }
        // The contours are drawn against the model's origin: one not yet
        // set (the surface is the first thing on the map) is set here, as
        // the shell's vertices and every later drawing would set it, so
        // that the contours do not stay in world coordinates apart from
        // them.
        if (IsModeOn(kModeContours) && model != nullptr && model->IsOriginSet() == 0) {
            double east = 0, north = 0, elevation = 0;
            if (lf_get_surface_point(m_libraryName, 0, &east, &north, &elevation) == 1)
                model->ToLocal(&east, &north, &elevation);
        }
        if (IsModeOn(kModeContours) && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
            const SceneKey key = scene_open_segment("contours");
            if (key != kSceneNoKey) {
                m_contourKey = key;
                const double x = model != nullptr ? model->GetOriginX() : 0.0;
                const double y = model != nullptr ? model->GetOriginY() : 0.0;
                const double z = model != nullptr ? model->GetOriginZ() : 0.0;
                lf_draw_contours(m_libraryName, 0, x, y, z, 0);
                scene_close_segment();
                changed = true;
            }
            scene_close_segment();
        }
    }
    if (changed)
        if (CNDCView* view = GetAppMapView())
            view->Update(0);
}

CString CSurface::GetInformationReport()
{
    CString text;
    if (!m_libraryLoaded)
        return text;
    double minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
    long points = 0, breaklines = 0, triangles = 0, size = 0;
    lf_surface_stats stats {};
    CString description;
    if (lf_surface_info(m_libraryName, &minX, &minY, &minZ, &maxX, &maxY, &maxZ, &points, &breaklines, &triangles,
            &stats, &description, &size)
        != 1)
        return text;
    CUnitsSettings fallback;
    const CUnitsSettings* units = GetAppUnitsSettings() != nullptr ? GetAppUnitsSettings() : &fallback;
    auto distance = [&](double value) { return units->FormatDistance(value, 0, 0, 0, -1); };
    auto slope = [&](double value) {
        return units->FormatAngle(value, 0, 0, CUnitsSettings::kUnitDegrees, -1);
    };
    auto line = [&](const char* format, const CString& value) {
        CString part;
        part.Format(format, static_cast<const char*>(value));
        text += part;
    };
    auto count = [&](const char* format, long value) {
        CString part;
        part.Format(format, static_cast<int>(value));
        text += part;
    };
    line("Name:                 %s\r\n", GetName());
    line("Description:          %s\r\n", description);
    line("Minimum X:            %s\r\n", distance(minX));
    line("Minimum Y:            %s\r\n", distance(minY));
    line("Minimum Z:            %s\r\n", distance(minZ));
    line("Maximum X:            %s\r\n", distance(maxX));
    line("Maximum Y:            %s\r\n", distance(maxY));
    line("Maximum Z:            %s\r\n", distance(maxZ));
    count("Number of points:     %d\r\n", points);
    if (m_pointsWithoutElevation > 0)
        count("Left out, no elevation: %d\r\n", m_pointsWithoutElevation);
    text += m_heightsNote;
    count("Number of breaklines: %d\r\n", breaklines);
    count("Number of triangles:  %d\r\n", triangles);
    line("Minimum slope:        %s\r\n", slope(stats.minSlope));
    line("Maximum slope:        %s\r\n", slope(stats.maxSlope));
    line("Plan area:            %s\r\n", units->FormatArea(stats.planArea, 0, 0));
    line("Surface area:         %s\r\n", units->FormatArea(stats.surfaceArea, 0, 0));
    line("Negative volume:      %s\r\n", units->FormatVolume(stats.negativeVolume, 0, 0));
    line("Positive volume:      %s\r\n", units->FormatVolume(stats.positiveVolume, 0, 0));
    count("Memory used:          %d Bytes\r\n", size);
    return text;
}
