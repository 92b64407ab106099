/*
 * Finds the items of a segment tree that lie near a point or touch a rectangle, and keeps the
 * result in the database for later reads. A compute call fills in the pick data in window
 * coordinates, which are then turned into pixels before a tree walk projects each candidate item
 * to pixels and tests it there. Hits gather in the walker, at most one per key, and are sorted for
 * a point pick, cut to the start segment's limit and moved into the database's selection. The show
 * functions read that stored list by index, so a compute call must come first and the next one
 * replaces its results. Highlighting at the end is separate state in the same database, a set of
 * keys and one shared style.
 */
#include "platform/scene/SceneSelection.h"

#include "platform/scene/SceneDatabase.h"
#include "platform/scene/SceneOutline.h"
#include "platform/scene/SceneProjection.h"
#include "platform/scene/SceneTraversal.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

using namespace scene_detail;

namespace {

// The factor is a share of the full height, and the hit test halves it to get a radius: size 1 in
// a window 600 pixels high gives 1 * 0.03 * 600 / 2 = 9 pixels.
constexpr double kSelectionMarkerUnit = 0.03; // marker size 1 is 3 % of the window height
// Turns the selection proximity into pixels at 96 pixels per inch, so a proximity of 0.5 becomes
// about 18.9 pixels whatever the window size.
constexpr double kPixelsPerCentimetre = 96.0 / 2.54;

// A projected point in pixels. While ok is false the point could not be projected, and its zero
// coordinates must not be used in a test.
struct ScreenPoint {
    double x = 0, y = 0, depth = 0;
    bool ok = false;
};

// Distance in pixels from a point to a bounded segment; t returns where the nearest point lies, 0
// at a and 1 at b. For a = (0,0), b = (10,0) and the point (13,4), t is 1.3 before clamping and 1
// after it, so the distance is 5, measured to b.
double segmentDistance(double px, double py, const ScreenPoint& a, const ScreenPoint& b, double& t)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    // Two ends on the same pixel would divide by zero; t = 0 then measures the distance to a.
    t = len2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    double cx = a.x + t * dx - px, cy = a.y + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// Even-odd test: each edge crossed by a ray towards larger x flips the result, so concave rings
// work and the winding direction does not matter.
bool pointInRing(double px, double py, const std::vector<ScreenPoint>& ring)
{
    bool inside = false;
    size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        // Comparing both ends with the same strict test counts a vertex at exactly py for one side
        // only. It also guarantees a.y != b.y, so the division is never by zero.
        const ScreenPoint &a = ring[i], &b = ring[j];
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Expects x0 <= x1 and y0 <= y1. Touching the border counts as crossing.
bool segmentCrossesRect(ScreenPoint a, ScreenPoint b, double x0, double y0, double x1, double y1)
{
    auto inside = [&](const ScreenPoint& p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
    if (inside(a) || inside(b))
        return true;
    // Liang-Barsky: does any part of the segment lie in the rectangle?
    double t0 = 0.0, t1 = 1.0, dx = b.x - a.x, dy = b.y - a.y;
    // Each p/q pair stands for one border, in the order left, right, top, bottom. For the
    // rectangle 0..10 and a segment from (-5,5) to (15,5), left raises t0 to 5/20 = 0.25 and right
    // lowers t1 to 15/20 = 0.75, so the part between them lies inside.
    double p[4] = { -dx, dx, -dy, dy };
    double q[4] = { a.x - x0, x1 - a.x, a.y - y0, y1 - a.y };
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            // The segment runs parallel to this border, so it either lies wholly on the outer side
            // or the border puts no limit on t.
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Tests the geometry met by a tree walk against one pick point or one rectangle, chosen by byArea.
// Size and pick data must be set, already in pixels, before the walk starts; onSegment prepares
// the matrices that onGeometry and its helpers then project with.
class SelectWalker : public TreeWalker {
public:
    bool byArea = false;
    double px = 0, py = 0; // pick point in pixels
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // area in pixels
    int width = 0, height = 0;
    std::vector<SelectionHit> hits;
    // Maps an item's key to its index in hits. The indices hold only while hits is not reordered,
    // so sorting and cutting have to wait until the walk is over.
    std::unordered_map<SceneKey, size_t> found;

protected:
    void onSegment(int32_t slot, const NetState& st) override
    {
        // Building a projector is needed only when the camera or the handedness changes between
        // segments; otherwise the one from the previous segment is reused.
        if (st.cameraSlot != cameraSlot_ || st.rightHanded != rightHanded_ || !haveProjector_) {
            projector_ = Projector::make(effectiveCamera(st), st.rightHanded, width, height);
            worldToPixels_ = projector_.worldToWindow * projector_.windowToPixels;
            cameraSlot_ = st.cameraSlot;
            rightHanded_ = st.rightHanded;
            haveProjector_ = true;
        }
        // Points are multiplied as row vectors, so the modelling matrix stands on the left and is
        // applied first. This is renewed for each segment, even when the projector is kept.
        objectToPixels_ = st.modellingIdentity ? worldToPixels_ : st.modelling * worldToPixels_;
        (void)slot;
    }

    void onGeometry(int32_t slot, const NetState& st) override
    {
        // A category can be hit only when it is both visible and selectable. The helpers receive
        // the combined mask, so they need not look at the two settings again.
        uint16_t usable = st.visible & st.selectable;
        if (!(usable & kGeometryCategories))
            return;
        const Database& d = db();
        const Node& n = d.node(slot);
        double proximity = st.selectionProximity * kPixelsPerCentimetre;
        switch (n.kind) {
        case Kind::Marker: {
            if (!(usable & kMarkers))
                return;
            Vec3 object(n.data.xyz[0], n.data.xyz[1], n.data.xyz[2]);
            ScreenPoint p = screen(object);
            if (!p.ok)
                return;
            // A marker can be hit anywhere within its drawn size, but never within less than the
            // proximity, which keeps tiny markers pickable.
            double radius = std::max(proximity, st.markerSize * kSelectionMarkerUnit * height / 2.0);
            if (byArea) {
                if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)
                    addHit(slot, st, object, p, 0.0);
            } else {
                double dist = std::hypot(p.x - px, p.y - py);
                if (dist <= radius)
                    addHit(slot, st, object, p, dist);
            }
            return;
        }
        case Kind::Polyline:
        case Kind::Line:
        case Kind::CircularArc:
            if (usable & kLines)
                testLines(slot, st, pointsOf(slot), false, proximity);
            return;
        case Kind::Polygon:
        case Kind::Shell:
        case Kind::Circle:
        case Kind::Grid:
            testFaces(slot, st, usable, proximity);
            return;
        case Kind::Text:
        case Kind::Image: {
            // Both kinds are tested at their insertion point. By area, only that point has to lie
            // in the rectangle, whatever the extent of the text or image.
            if (!(usable & (n.kind == Kind::Text ? kText : kImages)))
                return;
            const GeometryData& g = d.geometry(slot);
            Vec3 object(g.points[0], g.points[1], g.points[2]);
            ScreenPoint p = screen(object);
            if (!p.ok)
                return;
            if (byArea) {
                if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)
                    addHit(slot, st, object, p, 0.0);
                return;
            }
            // The pick box is centred on the insertion point. An image widens it to half its pixel
            // size: at 200 by 10 with a proximity of 19 pixels, the box reaches 100 pixels
            // sideways and 19 up and down.
            double halfW = proximity, halfH = proximity;
            if (n.kind == Kind::Image && g.extra && g.extra->image) {
                halfW = std::max(halfW, g.extra->image->width / 2.0);
                halfH = std::max(halfH, g.extra->image->height / 2.0);
            }
            if (std::fabs(p.x - px) <= halfW && std::fabs(p.y - py) <= halfH)
                addHit(slot, st, object, p, std::hypot(p.x - px, p.y - py));
            return;
        }
        // Kinds without a case of their own are tested through their outline, as an open line or
        // as a face list. An outline of another form gives no hit.
        default: {
            Outline o = outlineOf(slot);
            if (o.form == Outline::Line && (usable & kLines)) {
                std::vector<Vec3> points;
                for (size_t i = 0; i + 2 < o.points.size(); i += 3)
                    points.emplace_back(o.points[i], o.points[i + 1], o.points[i + 2]);
                testLines(slot, st, points, false, proximity);
            } else if (o.form == Outline::Faces) {
                std::vector<Vec3> points;
                for (size_t i = 0; i + 2 < o.points.size(); i += 3)
                    points.emplace_back(o.points[i], o.points[i + 1], o.points[i + 2]);
                testFaceList(slot, st, usable, proximity, points, o.faces);
            }
            return;
        }
        }
    }

private:
    // Projects an object point to pixels with the matrix of the current segment, so it is valid
    // only after onSegment has run for that segment.
    ScreenPoint screen(const Vec3& object) const
    {
        ScreenPoint s;
        const double* a = objectToPixels_.m;
        double X = object.x * a[0] + object.y * a[4] + object.z * a[8] + a[12];
        double Y = object.x * a[1] + object.y * a[5] + object.z * a[9] + a[13];
        double Z = object.x * a[2] + object.y * a[6] + object.z * a[10] + a[14];
        double W
            = projector_.perspective ? object.x * a[3] + object.y * a[7] + object.z * a[11] + a[15] : 1.0;
        // In a perspective view a W near zero or below means the point is level with the eye or
        // behind it, where the division would blow up or mirror the point. The result then goes
        // back with ok still false. A parallel view has W = 1 and always passes.
        if (W < 1e-6)
            return s;
        s.x = X / W;
        s.y = Y / W;
        s.depth = Z / W;
        s.ok = true;
        return s;
    }

    // The item's points, in a buffer reused from item to item.
    const std::vector<Vec3>& pointsOf(int32_t slot)
    {
        const Database& d = db();
        const Node& n = d.node(slot);
        const std::vector<float>& p = d.geometry(slot).points;
        std::vector<Vec3>& out = points_;
        out.clear();
        if (n.kind == Kind::CircularArc || n.kind == Kind::Circle) {
            sampleArc(Vec3(p[0], p[1], p[2]), Vec3(p[3], p[4], p[5]), Vec3(p[6], p[7], p[8]),
                n.kind == Kind::Circle, 64, out);
            return out;
        }
        for (size_t i = 0; i + 2 < p.size(); i += 3)
            out.emplace_back(p[i], p[i + 1], p[i + 2]);
        return out;
    }

    // Adds at most one hit for the item: by point the nearest place on any of its segments, by
    // area the first segment that crosses the rectangle. Fewer than two points give nothing.
    void testLines(
        int32_t slot, const NetState& st, const std::vector<Vec3>& points, bool closed, double proximity)
    {
        size_t n = points.size();
        if (n < 2)
            return;
        std::vector<ScreenPoint>& s = screen_;
        s.resize(n);
        for (size_t i = 0; i < n; ++i)
            s[i] = screen(points[i]);
        double best = 1e300;
        Vec3 bestObject;
        ScreenPoint bestScreen;
        size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const ScreenPoint &a = s[i], &b = s[(i + 1) % n];
            // A segment with an end that could not be projected has no usable pixel position and
            // is left out, while the rest of the line is still tested.
            if (!a.ok || !b.ok)
                continue;
            if (byArea) {
                if (segmentCrossesRect(a, b, x0, y0, x1, y1)) {
                    // By area the position comes from the start point of the crossing segment,
                    // which may itself lie outside the rectangle; addHit uses it only for the
                    // depth.
                    addHit(slot, st, points[i], a, 0.0);
                    return;
                }
                continue;
            }
            double t;
            double dist = segmentDistance(px, py, a, b, t);
            if (dist < best) {
                best = dist;
                bestObject = points[i] + (points[(i + 1) % n] - points[i]) * t;
                bestScreen = { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                    a.depth + (b.depth - a.depth) * t, true };
            }
        }
        // If no segment could be measured, best is still 1e300 and no hit is added.
        if (!byArea && best <= proximity)
            addHit(slot, st, bestObject, bestScreen, best);
    }

    // Brings grids, shells, circles and polygons to one form, points plus a face list in which
    // each face is a count followed by that many point indices.
    void testFaces(int32_t slot, const NetState& st, uint16_t usable, double proximity)
    {
        const Database& d = db();
        const Node& n = d.node(slot);
        std::vector<Vec3> points;
        std::vector<int32_t> faces;
        if (n.kind == Kind::Grid) {
            const GeometryData& g = d.geometry(slot);
            int c1 = g.extra->count1, c2 = g.extra->count2;
            if (c1 <= 0 || c2 <= 0)
                return;
            const std::vector<float>& p = g.points;
            // A grid holds its origin and the ends of one step in each direction. It is tested as
            // a single quadrilateral of count1 by count2 steps, so its inner lines do not matter:
            // with a step of (1,0,0) and a count1 of 4, the second corner lies 4 units from the
            // origin.
            Vec3 o(p[0], p[1], p[2]), a = Vec3(p[3], p[4], p[5]) - o, b = Vec3(p[6], p[7], p[8]) - o;
            points = { o, o + a * c1, o + a * c1 + b * c2, o + b * c2 };
            faces = { 4, 0, 1, 2, 3 };
        } else if (n.kind == Kind::Shell) {
            const GeometryData& g = d.geometry(slot);
            points = pointsOf(slot);
            faces = g.extra->faces;
        } else {
            points = pointsOf(slot);
            // The face tests close a ring themselves by wrapping from the last index to the first,
            // so the closing sample is not needed.
            if (n.kind == Kind::Circle && points.size() > 3)
                points.pop_back();
            faces.push_back(static_cast<int32_t>(points.size()));
            for (size_t i = 0; i < points.size(); ++i)
                faces.push_back(static_cast<int32_t>(i));
        }
        testFaceList(slot, st, usable, proximity, points, faces);
    }

    // By point, a face under the cursor wins at distance 0, and otherwise the nearest edge within
    // the proximity is taken. By area, the first face that touches the rectangle is enough.
    void testFaceList(int32_t slot, const NetState& st, uint16_t usable, double proximity,
        const std::vector<Vec3>& points, const std::vector<int32_t>& faces)
    {
        std::vector<ScreenPoint> s(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            s[i] = screen(points[i]);
        bool facesUsable = usable & kFaces;
        bool edgesUsable = usable & kEdges;
        double best = 1e300;
        Vec3 bestObject;
        ScreenPoint bestScreen;
        std::vector<ScreenPoint> ring;
        for (size_t i = 0; i < faces.size();) {
            // The count may be negative, and its size still tells how many indices follow. i moves
            // on to the next face here, so that each continue below leaves it in the right place.
            int count = std::abs(faces[i]);
            const int32_t* idx = faces.data() + i + 1;
            i += 1 + static_cast<size_t>(count);
            ring.clear();
            bool ok = true;
            for (int k = 0; k < count; ++k) {
                ring.push_back(s[static_cast<size_t>(idx[k])]);
                ok = ok && ring.back().ok;
            }
            // One corner that could not be projected rules out the whole face, because its ring
            // would be wrong.
            if (!ok || count < 2)
                continue;
            if (byArea) {
                bool hit = false;
                for (int k = 0; k < count && !hit; ++k)
                    hit = segmentCrossesRect(ring[static_cast<size_t>(k)],
                        ring[static_cast<size_t>((k + 1) % count)], x0, y0, x1, y1);
                // No edge touches the rectangle at this point, so the rectangle lies either wholly
                // inside the ring or wholly outside it. One point, the centre, decides which.
                if (!hit && count >= 3 && facesUsable)
                    hit = pointInRing((x0 + x1) / 2.0, (y0 + y1) / 2.0, ring);
                if (hit && (facesUsable || edgesUsable)) {
                    addHit(slot, st, points[static_cast<size_t>(idx[0])], ring[0], 0.0);
                    return;
                }
                continue;
            }
            // i already points past this face, so the index goes back to its signed count: for a
            // first face of 4, i is 5 and 5 - 1 - 4 = 0. Faces with a negative count are not hit
            // through their interior here, but their edges are still tested below.
            if (facesUsable && count >= 3 && faces[i - 1 - static_cast<size_t>(count)] > 0
                && pointInRing(px, py, ring)) {
                // The point on the face under the cursor, from the fan triangle that holds it.
                Vec3 object = points[static_cast<size_t>(idx[0])];
                // The first corner stands in as the position if no fan triangle accepts the
                // cursor.
                ScreenPoint sp = ring[0];
                for (int k = 1; k + 1 < count; ++k) {
                    const ScreenPoint &a = ring[0], &b = ring[static_cast<size_t>(k)],
                                      &c = ring[static_cast<size_t>(k + 1)];
                    // Twice the signed area of the triangle in pixels; zero means its corners lie
                    // on one line and there are no weights to compute.
                    double den = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
                    if (den == 0.0)
                        continue;
                    // Weights of the three corners, which add up to 1. For a = (0,0), b = (10,0),
                    // c = (0,10) and the cursor at (2,3), den is 100 and the weights are 0.5, 0.2
                    // and 0.3.
                    double wa = ((b.y - c.y) * (px - c.x) + (c.x - b.x) * (py - c.y)) / den;
                    double wb = ((c.y - a.y) * (px - c.x) + (a.x - c.x) * (py - c.y)) / den;
                    double wc = 1.0 - wa - wb;
                    // The small tolerance keeps rounding from rejecting a cursor that lies exactly
                    // on the line between two fan triangles.
                    if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                        continue;
                    object = points[static_cast<size_t>(idx[0])] * wa
                        + points[static_cast<size_t>(idx[k])] * wb
                        + points[static_cast<size_t>(idx[k + 1])] * wc;
                    sp = { px, py, a.depth * wa + b.depth * wb + c.depth * wc, true };
                    break;
                }
                // Distance 0 beats an edge distance kept from an earlier face, and the search ends
                // here without looking at later faces.
                best = 0.0;
                bestObject = object;
                bestScreen = sp;
                break;
            }
            // Every face not hit through its interior competes with its edges, and best carries
            // over from face to face, so the nearest edge of the whole item remains.
            if (edgesUsable) {
                for (int k = 0; k < count; ++k) {
                    const ScreenPoint &a = ring[static_cast<size_t>(k)],
                                      &b = ring[static_cast<size_t>((k + 1) % count)];
                    double t;
                    double dist = segmentDistance(px, py, a, b, t);
                    if (dist < best) {
                        best = dist;
                        const Vec3& pa = points[static_cast<size_t>(idx[k])];
                        const Vec3& pb = points[static_cast<size_t>(idx[(k + 1) % count])];
                        bestObject = pa + (pb - pa) * t;
                        bestScreen = { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                            a.depth + (b.depth - a.depth) * t, true };
                    }
                }
            }
        }
        if (!byArea && best <= proximity)
            addHit(slot, st, bestObject, bestScreen, best);
    }

    // Records a hit with its path and its positions in window and world space. Object is in the
    // item's own coordinates, s is the same place in pixels.
    void addHit(int32_t slot, const NetState& st, const Vec3& object, const ScreenPoint& s, double distance)
    {
        const Database& d = db();
        SceneKey key = d.keyOf(slot);
        auto it = found.find(key);
        // The walk can meet the same key again, for instance where a segment is included twice. By
        // area the first hit stays; by point a later one replaces it only when it is strictly
        // nearer.
        if (it != found.end()) {
            SelectionHit& old = hits[it->second];
            if (byArea || old.distance <= distance)
                return;
        }
        SelectionHit hit;
        hit.key = key;
        hit.path.push_back(key);
        // The path runs from the item outwards: its own key first, then the walker's path read
        // from back to front.
        hit.path.insert(hit.path.end(), path_.rbegin(), path_.rend());
        hit.distance = distance;
        hit.depth = s.depth;
        Vec3 world = st.modellingIdentity ? object : st.modelling.apply(object);
        Vec3 window = projector_.worldToWindow.apply(world);
        if (byArea) {
            // The centre of the rectangle at the depth of the item.
            Vec3 centre = projector_.pixelsToWindow.apply(Vec3((x0 + x1) / 2.0, (y0 + y1) / 2.0, 0.0));
            // A rectangle has no single picked point, so its centre is combined with the item's
            // window depth, and the world position is computed back from that to keep the two in
            // agreement.
            window = Vec3(centre.x, centre.y, window.z);
            world = projector_.windowToWorld.apply(window);
        }
        window.store(hit.windowPosition);
        world.store(hit.worldPosition);
        // A nearer hit takes over the old one's place, so the indices stored in found stay valid.
        if (it != found.end()) {
            hits[it->second] = hit;
        } else {
            found[key] = hits.size();
            hits.push_back(std::move(hit));
        }
    }

    std::vector<Vec3> points_;
    std::vector<ScreenPoint> screen_;
    Projector projector_;
    Matrix worldToPixels_;
    Matrix objectToPixels_;
    // The camera slot and handedness that projector_ was built for. haveProjector_ forces the
    // first build, whatever these two start out as.
    int32_t cameraSlot_ = -2;
    bool rightHanded_ = false;
    bool haveProjector_ = false;
};

// Runs a prepared walker over the tree of start and stores the result. The walker's pick data come
// in as window coordinates and are overwritten with pixels, so a walker serves for one run only.
// Returns the number of hits kept.
int runSelection(SceneKey start, SelectWalker& walker)
{
    Database& d = db();
    // Cleared before the key is checked, so a start that is no segment leaves an empty selection
    // and not the previous one.
    d.selection.clear();
    int32_t slot = d.segmentSlotOf(start);
    if (slot < 0)
        return 0;
    std::vector<int32_t> chain = d.ownerChain(slot);
    NetState startState = stateOf(d, chain);
    // The full chain gives the state that supplies the window size and the limit. The walk is
    // handed the state without the chain's last entry.
    chain.pop_back();
    NetState above = stateOf(d, chain);
    walker.width = kDefaultWindowWidth;
    walker.height = kDefaultWindowHeight;
    if (startState.windowSlot >= 0) {
        walker.width = d.segment(startState.windowSlot).windowWidth;
        walker.height = d.segment(startState.windowSlot).windowHeight;
    }
    // Window coordinates of the start's window to pixels.
    auto toPixelX = [&](double x) { return (x + 1.0) / 2.0 * walker.width; };
    // Window y grows upwards and pixel y downwards. With a height of 600, y = 1 becomes 0 and y =
    // -1 becomes 600.
    auto toPixelY = [&](double y) { return (1.0 - y) / 2.0 * walker.height; };
    walker.px = toPixelX(walker.px);
    walker.py = toPixelY(walker.py);
    double ax = toPixelX(walker.x0), bx = toPixelX(walker.x1);
    double ay = toPixelY(walker.y0), by = toPixelY(walker.y1);
    // The flip in y swaps bottom and top, and callers may pass the sides in either order. A range
    // of -0.5 to 0.5 at a height of 600 gives 450 and 150, which are put in order here because the
    // rectangle tests rely on it.
    walker.x0 = std::min(ax, bx);
    walker.x1 = std::max(ax, bx);
    walker.y0 = std::min(ay, by);
    walker.y1 = std::max(ay, by);
    walker.walk(slot, above);
    std::vector<SelectionHit>& hits = walker.hits;
    if (!walker.byArea) {
        // Nearest to the cursor first, then smallest depth, with ties left in walk order. Area
        // hits all have distance 0 and are not sorted, so they stay in walk order.
        std::stable_sort(hits.begin(), hits.end(), [](const SelectionHit& a, const SelectionHit& b) {
            if (a.distance != b.distance)
                return a.distance < b.distance;
            return a.depth < b.depth;
        });
    }
    // The limit counts hits beyond the first: 0 keeps one, 2 keeps three, and a negative limit
    // keeps them all. Cutting after the sort makes a point pick keep its best hits.
    int limit = startState.relatedSelectionLimit;
    if (limit >= 0 && hits.size() > static_cast<size_t>(limit) + 1)
        hits.resize(static_cast<size_t>(limit) + 1);
    d.selection = std::move(hits);
    return static_cast<int>(d.selection.size());
}

} // namespace

// The point is in window coordinates, -1 to 1 across the window of the start segment with y
// upwards. Returns the number of hits, 0 when start is not a segment.
int scene_compute_selection_by_point(SceneKey start, double x, double y)
{
    SelectWalker walker;
    walker.px = x;
    walker.py = y;
    return runSelection(start, walker);
}

// The sides are in the same window coordinates as for a point pick, and opposite sides may be
// swapped.
int scene_compute_selection_by_area(SceneKey start, double left, double right, double bottom, double top)
{
    SelectWalker walker;
    walker.byArea = true;
    walker.x0 = left;
    walker.x1 = right;
    walker.y0 = bottom;
    walker.y1 = top;
    return runSelection(start, walker);
}

int scene_show_selection_count()
{
    return static_cast<int>(db().selection.size());
}

// Reads one hit of the last selection, index 0 being the first. Either output may be null when it
// is not wanted; an index out of range returns false and leaves both untouched.
bool scene_show_selection_element(int index, SceneKey* key, std::vector<SceneKey>* path)
{
    const auto& selection = db().selection;
    if (index < 0 || static_cast<size_t>(index) >= selection.size())
        return false;
    if (key)
        *key = selection[static_cast<size_t>(index)].key;
    if (path)
        *path = selection[static_cast<size_t>(index)].path;
    return true;
}

// Gives the hit's position in both spaces, under the same rules for null outputs and bad indices.
// After an area selection this is the centre of the rectangle at the item's depth.
bool scene_show_selection_position(int index, double window[3], double world[3])
{
    const auto& selection = db().selection;
    if (index < 0 || static_cast<size_t>(index) >= selection.size())
        return false;
    const SelectionHit& hit = selection[static_cast<size_t>(index)];
    for (int i = 0; i < 3; ++i) {
        if (window)
            window[i] = hit.windowPosition[i];
        if (world)
            world[i] = hit.worldPosition[i];
    }
    return true;
}

// Switches the highlight of one item; a key that names nothing is ignored. The set holds the key
// that keyOf gives for the slot, not the number passed in, so setting, clearing and asking agree
// on one form.
void scene_set_highlight(SceneKey key, bool on)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    if (slot < 0)
        return;
    if (on)
        d.highlighted.insert(d.keyOf(slot));
    else
        d.highlighted.erase(d.keyOf(slot));
}

void scene_clear_highlights()
{
    db().highlighted.clear();
}

bool scene_is_highlighted(SceneKey key)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    return slot >= 0 && d.highlighted.count(d.keyOf(slot)) > 0;
}

// Changes only the parts that are given: a null colour or a weight or scale that is not above zero
// leaves the present value as it is.
void scene_set_highlight_style(
    const float faces[3], const float edges[3], const float markers[3], float edgeWeight, float markerScale)
{
    HighlightStyle& h = db().highlightStyle;
    for (int i = 0; i < 3; ++i) {
        if (faces)
            h.faces[i] = faces[i];
        if (edges)
            h.edges[i] = edges[i];
        if (markers)
            h.markers[i] = markers[i];
    }
    if (edgeWeight > 0.0f)
        h.edgeWeight = edgeWeight;
    if (markerScale > 0.0f)
        h.markerScale = markerScale;
}
