// The curved stretches of figures: spline runs, arcs by centre, arcs through
// a point, and inking along the COGO library's current element.
#include "mapview/CNDCModel.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spline.h"
#include "foundation/cogo_values.h"
#include "platform/scene/Scene.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

namespace {

// Clamps the step count to 1..4096, with 256 when there is no application object.
// InkElementStations divides by the result, so it must not reach zero.
int viewRes()
{
    const int steps = GetApp() != nullptr ? GetApp()->GetViewRes() : 256;
    return steps < 1 ? 1 : (steps > 4096 ? 4096 : steps);
}

bool isClosed(const FigureNode* node)
{
    return node->figure != nullptr && node->figure->closed == 1;
}

// Averages two valid elevations, so 100 and 104 give 102. If either is missing the mean is missing
// too, which keeps the no-value marker out of the sum.
double figureMeanElevation(const cogo_point_rec& a, const cogo_point_rec& b)
{
    if (!cogo_is_valid(a.elevation) || !cogo_is_valid(b.elevation))
        return cogo_no_value;
    return (a.elevation + b.elevation) / 2.0;
}

} // namespace

// Inks the span from p0 to p1; before and after shape the curve and are not inked themselves. p0
// is inked just for the first span of a run, because a later span starts where the one before it
// ended. The answer is the last key that inking produced.
SceneKey CNDCModel::InkSplineSpan(const cogo_point_rec* before, const cogo_point_rec* p0,
    const cogo_point_rec* p1, const cogo_point_rec* after, int first)
{
    SceneKey key = kSceneNoKey;
    if (first == 1)
        key = InkCogoPoint(p0, 1);
    // When the spline cannot be started no inner points are inked, and the span goes straight on
    // to p1.
    if (cogo_spline_begin(before, p0, p1, after, viewRes()) > 0) {
        cogo_point_rec step = *p0;
        while (cogo_spline_next(&step.east, &step.north, &step.elevation)) {
            const SceneKey k = InkCogoPoint(&step, 1);
            if (k != kSceneNoKey)
                key = k;
        }
    }
    const SceneKey k = InkCogoPoint(p1, 1);
    return k != kSceneNoKey ? k : key;
}

SceneKey CNDCModel::InsertSplineSegment(const FigureNode* node)
{
    if (node == nullptr || node->next == nullptr)
        return kSceneNoKey;
    // Two nodes give no curvature, so they become a plain line. Past this check node->next->next
    // exists, which the first span below relies on.
    if (node->next->next == nullptr)
        return InsertLineBetween(&node->point, &node->next->point, 1);
    if (m_collectMode)
        m_newLine = 1;
    else
        RestartInk();
    const bool closed = isClosed(node);
    const FigureNode* head = node->figure != nullptr ? node->figure->first_node : nullptr;

    // The point before the run: a closed figure wraps round to its last
    // node (the one before it when the last node closes onto this one); an
    // open figure has none, and the spline extrapolates from P1 through P0.
    const cogo_point_rec* before = nullptr;
    if (closed) {
        const FigureNode* last = CFigureDatabase::GetLastNode(node->figure);
        if (last != nullptr && last == node && last->previous != nullptr)
            last = last->previous;
        // East and north are compared exactly and elevation is left out. A point lying on P0 would
        // give the spline no direction to come in from.
        if (last != nullptr && last->point.east == node->point.east && last->point.north == node->point.north
            && last->previous != nullptr)
            last = last->previous;
        if (last != nullptr)
            before = &last->point;
    }
    const FigureNode* cur = node;
    const FigureNode* nxt = node->next;
    SceneKey key = InkSplineSpan(before, &cur->point, &nxt->point, &nxt->next->point, 1);
    // The window slides one node at a time while the node after nxt is a spline node. For nodes A,
    // B, C, D with C and D of spline type, the spans are A-B, B-C and C-D.
    while (nxt->next != nullptr && nxt->next->node_type == FigureNodeSpline) {
        before = &cur->point;
        cur = nxt;
        nxt = nxt->next;
        const cogo_point_rec* after = nullptr;
        if (nxt->next != nullptr)
            after = &nxt->next->point;
        else if (closed && head != nullptr && head->next != nullptr)
            after = &head->next->point;
        const SceneKey k = InkSplineSpan(before, &cur->point, &nxt->point, after, 0);
        if (k != kSceneNoKey)
            key = k;
    }
    if (scene_show_open_segment() != kSceneNoKey)
        scene_set_visibility("edges=on,markers=on");
    return key;
}

// Reads three nodes in a row as start, centre and end. The direction is written just when a real
// arc is drawn; the collecting path and the straight-line fallback leave the caller's value alone.
SceneKey CNDCModel::InsertArcSegment(const FigureNode* node, int* direction)
{
    if (node == nullptr || node->next == nullptr || node->next->next == nullptr)
        return kSceneNoKey;
    const cogo_point_rec& start = node->point;
    const cogo_point_rec& centre = node->next->point;
    const cogo_point_rec& end = node->next->next->point;
    const int major = node->next->node_type == FigureNodeArcCentreMajor ? 1 : 0;
    if (!cogo_element_setup(1, major, 0.0, &start, nullptr, &centre, nullptr, &end))
        return InsertLineBetween(&start, &end, 1);
    if (m_collectMode) {
        m_newLine = 1;
        InkElementStations(0.0, cogo_element_end_station());
        return GetLastInkKey();
    }
    // The drawing call wants a point on the arc instead of a centre, so one is taken at half the
    // arc's length. Its elevation is then replaced by the mean of the two ends.
    cogo_point_rec middle = start;
    cogo_element_point_at(cogo_element_end_station() / 2.0, 0.0, &middle);
    middle.elevation = figureMeanElevation(start, end);
    if (direction != nullptr)
        *direction = ArcDirection(&start, &end, &middle);
    return InsertArcThroughRecords(&start, &middle, &end);
}

SceneKey CNDCModel::InsertThreePointArc(const FigureNode* node, int* direction)
{
    if (node == nullptr || node->next == nullptr || node->next->next == nullptr)
        return kSceneNoKey;
    const cogo_point_rec& start = node->point;
    const cogo_point_rec& middle = node->next->point;
    const cogo_point_rec& end = node->next->next->point;
    if (m_collectMode) {
        if (!cogo_element_setup(2, 0, 0.0, &start, nullptr, &middle, nullptr, &end))
            return kSceneNoKey;
        m_newLine = 1;
        InkElementStations(0.0, cogo_element_end_station());
        return GetLastInkKey();
    }
    // Works on copies so that the nodes keep their full precision and their missing elevations.
    // The narrowing to float comes after ToLocalPoint, which therefore still computes with
    // doubles.
    cogo_point_rec local[3] = { start, middle, end };
    for (cogo_point_rec& p : local) {
        if (!cogo_is_valid(p.elevation))
            p.elevation = 0.0;
        ToLocalPoint(&p);
        p.east = static_cast<float>(p.east);
        p.north = static_cast<float>(p.north);
        p.elevation = static_cast<float>(p.elevation);
    }
    const double a1 = cogo_azimuth(&start, &middle);
    const double a2 = cogo_azimuth(&middle, &end);
    // Equal azimuths on both halves, say 45 and 45, mean the middle lies on the straight line; the
    // direction is then left unset.
    const bool arc = std::fabs(a2 - a1) > 0.001;
    double ls[3] = { local[0].east, local[0].north, local[0].elevation };
    double lm[3] = { local[1].east, local[1].north, local[1].elevation };
    double le[3] = { local[2].east, local[2].north, local[2].elevation };
    const SceneKey key = DrawArcDecision(&start, &middle, &end, ls, lm, le);
    if (arc && direction != nullptr)
        *direction = ArcDirection(&local[0], &local[2], &local[1]);
    return key;
}

// Inks the COGO library's current element, so cogo_element_setup must have succeeded just before.
// The stations may run either way: step takes the sign of to - from.
SceneKey CNDCModel::InkElementStations(double from, double to)
{
    if (std::fabs(to - from) < 0.001)
        return kSceneNoKey;
    const double step = (to - from) / viewRes();
    if (m_collectMode)
        m_newLine = 1;
    else
        RestartInk();
    cogo_point_rec p {};
    cogo_point_init(&p);
    SceneKey key = kSceneNoKey;
    // Stations the element cannot resolve are skipped, and key keeps the last one that was inked.
    auto inkAt = [&](double station) {
        if (cogo_element_point_at(station, 0.0, &p)) {
            const SceneKey k = InkCogoPoint(&p, 1);
            if (k != kSceneNoKey)
                key = k;
        }
    };
    const bool up = to > from;
    int i = 0;
    // Each station is computed from its index, so rounding errors do not add up. From 0 to 100 in
    // 256 steps the step is 0.390625, and the loop stops before 100.
    for (double s = from; up ? s < to : s > to; s = from + (++i) * step)
        inkAt(s);
    // The loop excludes the end, so it is inked here at its exact station.
    inkAt(to);
    return key;
}
