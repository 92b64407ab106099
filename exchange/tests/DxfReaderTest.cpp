// The DXF reader over drawings written by other tools (ezdxf, GDAL), checked
// against what GDAL's ogrinfo reads from the same files, and over small
// hand-made drawings that show each rule.

#include "exchange/DxfReader.h"

#include "platform/base/tests/CommandOutput.h"
#include "platform/base/tests/TestOutputPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kw_dxf_reader_test {

// The path ends in a slash, so a fixture's bare file name can be appended to it.
const std::string kDxfData = std::string(KW_TESTDATA) + "/dxf/";

// One drawing call, flattened so that the tests can walk all kinds alike. What `points` holds
// depends on the kind: a polyline's vertices in order, an arc's start, middle and end, three
// points of a circle, or the single place of a marker or text.
struct Drawn {
    std::string kind;  // polyline, arc, circle, marker, text
    std::string layer;
    // For a text this is the fixed 256 that DrawText below puts in, since that call is given no
    // colour. Comparing it for a text would say nothing about the reader.
    int colour = 0;
    std::vector<DxfPoint> points;
    std::string text;
};

// Keeps the reader's calls in the order they come. The interface names the layer once through
// SelectLayer and not with each entity, so each record is stamped with the layer selected last.
// Points and texts are copied, so the records stay usable after the reader is gone.
class RecordingTarget : public DxfDrawTarget {
public:
    void DefineLayer(const DxfLayerEntry& entry) override { layers.push_back(entry); }
    // Each selection is logged even when nothing is drawn after it. That log is how the tests see
    // that the layer of a passed-over entity, such as TREES or LWONLY, was still handed over.
    void SelectLayer(const std::string& name) override
    {
        current = name;
        selected.push_back(name);
    }
    void DrawPolyline(int colour, const std::vector<DxfPoint>& points) override
    {
        drawn.push_back({"polyline", current, colour, points, {}});
    }
    // The order start, middle, end is relied on by the tests: points[1] tells which way round the
    // arc runs, as its two ends alone cannot.
    void DrawArc(int colour, const DxfPoint& s, const DxfPoint& m, const DxfPoint& e) override
    {
        drawn.push_back({"arc", current, colour, {s, m, e}, {}});
    }
    void DrawCircle(int colour, const DxfPoint& a, const DxfPoint& b, const DxfPoint& c) override
    {
        drawn.push_back({"circle", current, colour, {a, b, c}, {}});
    }
    void DrawMarker(int colour, const DxfPoint& p) override { drawn.push_back({"marker", current, colour, {p}, {}}); }
    void DrawText(const DxfPoint& p, const std::string& text) override
    {
        drawn.push_back({"text", current, 256, {p}, text});
    }

    // Entries stay in the order they were defined, repeated names included, and the table test
    // picks them by index.
    std::vector<DxfLayerEntry> layers;
    std::vector<std::string> selected;
    std::vector<Drawn> drawn;
    std::string current;
};

// Reads a fixture from disk and leaves the reader alive for questions such as SkippedSummary. The
// reader belongs to the static pointer inside, so `reader` is good only until the next ReadFile,
// which replaces it. It is set before the file is opened and so points at a reader even when false
// is returned.
bool ReadFile(const std::string& path, RecordingTarget& target, CDxfReader*& reader)
{
    static std::unique_ptr<CDxfReader> keep;
    // The 7 is the colour a layer entry gets when neither it nor an entry before it has one; the
    // table test below expects it for its first layer.
    keep = std::make_unique<CDxfReader>(target, 7);
    reader = keep.get();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = reader->Read(file);
    std::fclose(file);
    return ok;
}

// What is left of a read from memory. The reader itself ends with ReadText, so its summary of
// passed-over entities is copied in here.
struct TextRead {
    bool ok = false;
    RecordingTarget target;
    std::string skipped;
};

TextRead ReadText(const std::string& text)
{
    TextRead result;
    CDxfReader reader(result.target, 7);
    // The stream reads straight from the string's own bytes, so `text` has to live until fclose.
    // The cast only satisfies fmemopen's signature: mode "rb" never writes through it.
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    result.ok = reader.Read(file);
    std::fclose(file);
    result.skipped = reader.SkippedSummary();
    return result;
}

// What ogrinfo reads: each feature's layer, text and vertices.
struct OgrFeature {
    std::string layer;
    std::string text;
    std::vector<DxfPoint> points;
};

// Goes through ogrinfo's printed report line by line. A line starting with OGRFeature( opens a new
// feature, and the layer, text and geometry lines after it fill that one; what stands before the
// first feature is ignored. When ogrinfo prints no feature the answer is empty, which the callers
// have to tell from a drawing that agrees.
std::vector<OgrFeature> OgrRead(const std::string& path)
{
    std::vector<OgrFeature> features;
    std::istringstream lines(CommandOutput("ogrinfo -ro -al -q " + path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty())
            continue;
        OgrFeature& f = features.back();
        // rfind with position 0 matches only at the start of the line. The 19 is the length of the
        // label with its two leading blanks, and the 18 below that of the Text label, so what
        // remains is the bare value.
        if (line.rfind("  Layer (String) = ", 0) == 0)
            f.layer = line.substr(19);
        else if (line.rfind("  Text (String) = ", 0) == 0)
            f.text = line.substr(18);
        else if (line.rfind("  Style", 0) != 0 && line.find('(') != std::string::npos &&
                 (line.find(" Z (") != std::string::npos || line.rfind("  POINT (", 0) == 0 ||
                  line.rfind("  LINESTRING (", 0) == 0 || line.rfind("  POLYGON ((", 0) == 0)) {
            // With " Z" three numbers a vertex, else two at elevation 0.
            const bool hasZ = line.find(" Z (") != std::string::npos;
            // Cutting at the first bracket drops the geometry's name, which would stop the number
            // parsing at once. With brackets and commas turned to blanks, "LINESTRING Z (0 0 1,5 5
            // 2)" becomes "0 0 1 5 5 2" and gives two vertices. The rings of a polygon run
            // together into one list.
            std::string numbers = line.substr(line.find('(') + 1);
            for (char& ch : numbers)
                if (ch == ',' || ch == '(' || ch == ')')
                    ch = ' ';
            std::istringstream in(numbers);
            DxfPoint p;
            // Ends at the first vertex that cannot be read in full, so a half-read one is never
            // added.
            while (hasZ ? static_cast<bool>(in >> p.x >> p.y >> p.z) : static_cast<bool>(in >> p.x >> p.y))
                f.points.push_back(p);
        }
    }
    return features;
}

// Distance in plan only. Elevations are compared apart from this, since bulge arcs are drawn at
// elevation 0 whatever their vertices say.
double Distance(const DxfPoint& a, const DxfPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Plan distance from p to the polyline through `points`.
double DistanceToLine(const DxfPoint& p, const std::vector<DxfPoint>& points)
{
    // Without points the answer stays infinite, which fails any tolerance. With one point the loop
    // below does not run and the distance to that point is the answer, so point features need no
    // case of their own.
    double best = points.empty() ? INFINITY : Distance(p, points[0]);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const DxfPoint& a = points[i];
        const DxfPoint& b = points[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // t is how far along the segment the foot of the perpendicular from p lies, held to 0..1
        // so that the nearest end counts beyond the segment. For p (12, 3) and the segment (0,0)
        // to (10,0), t is 120 / 100 = 1.2, held to 1, and the distance is hypot(2, 3) = 3.61. A
        // segment of no length takes t = 0 instead of dividing by zero.
        double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

// Every point drawn lies on what ogrinfo read on the same layer (within its
// tessellation of arcs), and every vertex handed over as an end point is
// one of ogrinfo's vertices, to 1e-6 in plan and, but for bulge arcs (drawn
// at elevation 0), in elevation.
void ExpectDrawnAsOgrReads(const std::vector<Drawn>& drawn, const std::vector<OgrFeature>& ogr, const std::string& what)
{
    for (const Drawn& d : drawn) {
        for (std::size_t i = 0; i < d.points.size(); ++i) {
            // All three start infinite, so a point on a layer ogrinfo knows nothing of fails the
            // checks below instead of passing unseen. An empty `drawn`, on the other hand, passes
            // without one check, which is why the callers also test what was drawn.
            double best = INFINITY, bestVertex = INFINITY, bestZ = INFINITY;
            for (const OgrFeature& f : ogr) {
                if (f.layer != d.layer)
                    continue;
                best = std::fmin(best, DistanceToLine(d.points[i], f.points));
                // bestZ goes with the vertex nearest in plan and is not the smallest elevation
                // difference found. Where two vertices share a place in plan, the first one
                // counts.
                for (const DxfPoint& v : f.points)
                    if (Distance(v, d.points[i]) < bestVertex) {
                        bestVertex = Distance(v, d.points[i]);
                        bestZ = std::fabs(v.z - d.points[i].z);
                    }
            }
            const std::string where = what + ": " + d.kind + " on " + d.layer + " point " + std::to_string(i) + " (" +
                                      std::to_string(d.points[i].x) + ", " + std::to_string(d.points[i].y) + ")";
            // The allowance is for chords: an arc of radius 4 in steps of 4 degrees lies up to 4 x
            // (1 - cos 2°) = 0.0024 off its chord.
            EXPECT_LT(best, 0.01) << where;
            // The middle of an arc and the second and third points of a circle are picked by the
            // reader and need not fall on a vertex of ogrinfo's chords. They are held to the 0.01
            // above only.
            const bool endPoint = d.kind == "polyline" || d.kind == "marker" || d.kind == "text" ||
                                  (d.kind == "arc" && i != 1) || (d.kind == "circle" && i == 0);
            if (endPoint) {
                EXPECT_LT(bestVertex, 1e-6) << where;
                // The kind does not tell a bulge arc from an ARC entity, so the elevation of both
                // goes unchecked here.
                if (d.kind != "arc") {
                    EXPECT_LT(bestZ, 1e-6) << where;
                }
            }
        }
    }
}

TEST(DxfReaderTest, AnEzdxfDrawingAgreesWithOgrinfo)
{
    RecordingTarget target;
    CDxfReader* reader = nullptr;
    ASSERT_TRUE(ReadFile(kDxfData + "site_r12.dxf", target, reader));
    const std::vector<OgrFeature> ogr = OgrRead(kDxfData + "site_r12.dxf");
    ASSERT_EQ(ogr.size(), 9u) << "ogrinfo did not read the fixture";
    ExpectDrawnAsOgrReads(target.drawn, ogr, "site_r12");
    // And every feature ogrinfo read is drawn, but for the block insert,
    // which the reader passes over and reports.
    for (const OgrFeature& f : ogr) {
        if (f.layer == "TREES")
            continue;
        // The opposite direction to the check above: that one finds things drawn that ogrinfo did
        // not read, this one finds features that were not drawn. The first vertex is enough to
        // identify a feature on its layer.
        bool found = false;
        for (const Drawn& d : target.drawn)
            for (const DxfPoint& p : d.points)
                found = found || (d.layer == f.layer && Distance(p, f.points.front()) < 1e-6);
        EXPECT_TRUE(found) << "feature on " << f.layer << " at " << f.points.front().x << "," << f.points.front().y;
        if (!f.text.empty()) {
            EXPECT_EQ(f.text, "45\xC2\xB0");  // ogrinfo prints UTF-8
        }
    }
    int texts = 0;
    for (const Drawn& d : target.drawn)
        if (d.kind == "text") {
            ++texts;
            EXPECT_EQ(d.text, "45\xB0");  // the degree sign in Windows-1252
        }
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(reader->SkippedSummary(), "Entities not drawn: 1 INSERT.");
    // The insert's layer exists though nothing is drawn on it.
    EXPECT_NE(std::find(target.selected.begin(), target.selected.end(), "TREES"), target.selected.end());

    // The LAYER table as written.
    struct Expect { const char* name; int flags; int colour; };
    for (const Expect& e : {Expect{"BOUNDARY", 0, 1}, Expect{"OFFLAYER", 0, -3}, Expect{"FROZEN", 1, 5},
                            Expect{"WHITE", 0, 7}}) {
        auto it = std::find_if(target.layers.begin(), target.layers.end(),
                               [&](const DxfLayerEntry& l) { return l.name == e.name; });
        ASSERT_NE(it, target.layers.end()) << e.name;
        // Only the lowest bit, which marks a frozen layer in DXF, is compared, so other bits in
        // the flags do not matter. The colour below keeps its sign, as DXF writes a layer that is
        // switched off with a negative colour: -3 for OFFLAYER.
        EXPECT_EQ(it->flags & 1, e.flags) << e.name;
        EXPECT_EQ(it->colour, e.colour) << e.name;
    }
}

TEST(DxfReaderTest, ArcsOfTheDrawingAreTheOnesDrawn)
{
    RecordingTarget target;
    CDxfReader* reader = nullptr;
    ASSERT_TRUE(ReadFile(kDxfData + "site_r12.dxf", target, reader));
    // The pointers lead into target.drawn and hold because nothing is added to it after the read.
    std::vector<const Drawn*> arcs;
    for (const Drawn& d : target.drawn)
        if (d.kind == "arc")
            arcs.push_back(&d);
    // The ARC 350..10 around (1030, 2020) r 4 passes through angle 0.
    ASSERT_GE(arcs.size(), 1u);
    // The sweep is 20 degrees across the zero, so the middle lies at angle 0, at 1030 + 4 = 1034.
    // Averaging 350 and 10 would give 180 and put it at 1026, on the wrong side.
    EXPECT_NEAR(arcs[0]->points[1].x, 1034.0, 1e-9);
    EXPECT_NEAR(arcs[0]->points[1].y, 2020.0, 1e-9);
    // The closed polyline's closing half circle from (0,10) to (0,0)
    // (bulge 1) passes through (-5, 5).
    bool halfCircle = false;
    // Looked up by position, so the place of this arc among the others does not matter. Half the
    // chord is 5 and the bulge 1, so the middle lies 5 to the right of the way from (0,10) down to
    // (0,0), which is toward negative x.
    for (const Drawn* a : arcs)
        halfCircle = halfCircle || (Distance(a->points[0], {0, 10, 0}) < 1e-9 && Distance(a->points[2], {0, 0, 0}) < 1e-9 &&
                                    Distance(a->points[1], {-5, 5, 0}) < 1e-9);
    EXPECT_TRUE(halfCircle);
    // The bulge -tan(22.5°) from (100,100) to (110,100) runs clockwise over
    // the top: its middle is at (105, 95 + 5·√2).
    bool clockwise = false;
    // A bulge is the tangent of a quarter of the sweep, so 22.5° stands for a quarter circle. Its
    // chord of 10 gives the radius 5·√2 = 7.07 about (105, 95), and the middle comes to y =
    // 102.07.
    for (const Drawn* a : arcs)
        clockwise = clockwise || (Distance(a->points[0], {100, 100, 0}) < 1e-9 &&
                                  Distance(a->points[1], {105, 95 + 5 * std::sqrt(2.0), 0}) < 1e-9);
    EXPECT_TRUE(clockwise);
}

TEST(DxfReaderTest, LaterEntitiesAreReportedAndTheirLayersMade)
{
    RecordingTarget target;
    CDxfReader* reader = nullptr;
    ASSERT_TRUE(ReadFile(kDxfData + "later_r2000.dxf", target, reader));
    EXPECT_EQ(reader->SkippedSummary(), "Entities not drawn: 1 LWPOLYLINE, 1 MTEXT.");
    EXPECT_NE(std::find(target.selected.begin(), target.selected.end(), "LWONLY"), target.selected.end());
    ASSERT_EQ(target.drawn.size(), 1u);
    EXPECT_EQ(target.drawn[0].kind, "marker");
    EXPECT_EQ(target.drawn[0].layer, "PTS");
    EXPECT_DOUBLE_EQ(target.drawn[0].points[0].z, 9.0);
}

TEST(DxfReaderTest, AGdalDrawingsPointsAgreeWithOgrinfo)
{
    RecordingTarget target;
    CDxfReader* reader = nullptr;
    ASSERT_TRUE(ReadFile(kDxfData + "gdal_points.dxf", target, reader));
    std::vector<DxfPoint> ogrPoints;
    // Features of one vertex are the points; the lines are left aside because the reader draws no
    // LWPOLYLINE.
    for (const OgrFeature& f : OgrRead(kDxfData + "gdal_points.dxf"))
        if (f.points.size() == 1)
            ogrPoints.push_back(f.points[0]);
    ASSERT_EQ(ogrPoints.size(), 2u);
    std::vector<DxfPoint> ours;
    for (const Drawn& d : target.drawn)
        if (d.kind == "marker")
            ours.push_back(d.points[0]);
    ASSERT_EQ(ours.size(), ogrPoints.size());
    // Compared index by index, so the reader has to draw the points in the order ogrinfo lists
    // them.
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].x, ogrPoints[i].x, 1e-6);
        EXPECT_NEAR(ours[i].y, ogrPoints[i].y, 1e-6);
        EXPECT_NEAR(ours[i].z, ogrPoints[i].z, 1e-6);
    }
    // GDAL writes its lines as LWPOLYLINE, which this reader passes over.
    EXPECT_NE(reader->SkippedSummary().find("LWPOLYLINE"), std::string::npos);
}

// A drawing of nothing but an ENTITIES section and the end mark.
std::string Entities(const std::string& body)
{
    // `body` has to be whole pairs of a code line and a value line, each with its line end. One
    // line too many or too few would make the reader take values for codes from there on.
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

TEST(DxfReaderTest, EntityRulesOnSmallDrawings)
{
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> kinds;  // what is drawn, in order
    };
    const std::string line005 = "0\nLINE\n8\nL\n10\n0\n20\n0\n11\n0.005\n21\n0\n";
    const std::string line02 = "0\nLINE\n8\nL\n10\n0\n20\n0\n11\n0.02\n21\n0\n";
    // The vertices lie on a parabola, (0,0), (1,1), (2,4), (3,9), so none repeats and the closing
    // segment is one of its own.
    auto polyline = [](const char* flags, int vertices) {
        std::string s = std::string("0\nPOLYLINE\n8\nL\n66\n1\n70\n") + flags + "\n";
        for (int i = 0; i < vertices; ++i)
            s += "0\nVERTEX\n8\nL\n10\n" + std::to_string(i) + "\n20\n" + std::to_string(i * i) + "\n";
        return s + "0\nSEQEND\n8\nL\n";
    };
    // Each limit is shown from the side that matters: 0.005 is too short for a line and 0.02 is
    // not. The flags 17 are 16 + 1: with the closed bit set the polyline is drawn, while 16 alone
    // draws nothing.
    const Case cases[] = {
        {"a line of 0.005 draws nothing", line005, {}},
        {"a line of 0.02 draws", line02, {"polyline"}},
        {"an arc of 0.05 degrees draws nothing", "0\nARC\n8\nL\n40\n5\n50\n10.00\n51\n10.05\n", {}},
        {"an arc of radius 0.00005 draws nothing", "0\nARC\n8\nL\n40\n0.00005\n50\n0\n51\n90\n", {}},
        {"a polyline with 70 = 17 is closed", polyline("17", 4), {"polyline"}},
        {"a polygon mesh draws nothing", polyline("16", 4), {}},
        {"a polyface mesh draws nothing", polyline("64", 4), {}},
        {"a paper-space point is not drawn", "0\nPOINT\n8\nL\n67\n1\n10\n1\n20\n2\n", {}},
        {"an entity without a layer stays on the one before",
         "0\nPOINT\n8\nA\n10\n1\n20\n2\n0\nPOINT\n10\n3\n20\n4\n", {"marker", "marker"}},
        {"a coordinate that is no number is not drawn", "0\nPOINT\n8\nL\n10\n1.5\n20\nnorth\n", {}},
        {"a real other than a coordinate that is no number keeps the last",
         "0\nCIRCLE\n8\nL\n10\n1\n20\n1\n40\n2\n40\nwide\n", {"circle"}},
    };
    for (const Case& c : cases) {
        // Leaving an entity out is not a failure, so the read is expected to succeed in the cases
        // that draw nothing as well.
        const TextRead read = ReadText(Entities(c.body));
        EXPECT_TRUE(read.ok) << c.what;
        std::vector<std::string> kinds;
        for (const Drawn& d : read.target.drawn)
            kinds.push_back(d.kind);
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }

    // The closed polyline gets its first vertex again at the end.
    TextRead closed = ReadText(Entities(polyline("17", 4)));
    ASSERT_EQ(closed.target.drawn.size(), 1u);
    ASSERT_EQ(closed.target.drawn[0].points.size(), 5u);
    EXPECT_DOUBLE_EQ(closed.target.drawn[0].points[4].x, 0.0);
    // A closed polyline of 2 vertices is one straight segment.
    TextRead two = ReadText(Entities(polyline("1", 2)));
    ASSERT_EQ(two.target.drawn.size(), 1u);
    EXPECT_EQ(two.target.drawn[0].points.size(), 2u);
    // The layer is the entity before's.
    TextRead layers = ReadText(Entities("0\nPOINT\n8\nA\n10\n1\n20\n2\n0\nPOINT\n10\n3\n20\n4\n"));
    EXPECT_EQ(layers.target.drawn[1].layer, "A");
    // A real that is no number keeps the group's last value (2 here).
    TextRead wide = ReadText(Entities("0\nCIRCLE\n8\nL\n10\n1\n20\n1\n40\n2\n40\nwide\n"));
    // The circle's first point is at angle 0: centre 1 plus the kept radius 2 gives 3.
    EXPECT_DOUBLE_EQ(wide.target.drawn[0].points[0].x, 3.0);
    // The SEQEND's colour is the polyline's, whatever the POLYLINE said.
    TextRead seqend = ReadText(Entities("0\nPOLYLINE\n8\nL\n62\n5\n70\n0\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n1\n20\n0\n"
                                        "0\nSEQEND\n62\n1\n"));
    ASSERT_EQ(seqend.target.drawn.size(), 1u);
    // The POLYLINE said 5 and the SEQEND 1, so the polyline cannot be handed over before its
    // SEQEND has been read.
    EXPECT_EQ(seqend.target.drawn[0].colour, 1);
    // A sliver elevation mark reads as 0.
    TextRead noZ = ReadText(Entities("0\nPOINT\n8\nL\n10\n1\n20\n2\n30\n-999999.0\n"));
    EXPECT_DOUBLE_EQ(noZ.target.drawn[0].points[0].z, 0.0);
}

TEST(DxfReaderTest, TextControlCodes)
{
    struct Case { const char* in; const char* out; };
    // The literals are split because a hex escape swallows each hex digit that follows: "\xB0" and
    // "2" written together would be one escape. The cases show that %%d is replaced wherever it
    // stands, %%u is dropped, and %%p and the capital %%D stay as typed.
    for (const Case& c : {Case{"45%%d", "45\xB0"}, Case{"%%p1 %%d2 %%d", "%%p1 \xB0" "2 \xB0"},
                          Case{"%%c100", "\xD8" "100"}, Case{"%%uunder%%u", "under"}, Case{"plain", "plain"},
                          Case{"%%D and %%d", "%%D and \xB0"}})
        EXPECT_EQ(CDxfReader::ReplaceControlCodes(c.in), c.out) << c.in;
    TextRead empty = ReadText(Entities("0\nTEXT\n8\nL\n10\n0\n20\n0\n1\n   \n"));
    ASSERT_EQ(empty.target.drawn.size(), 1u);
    // A text of nothing but blanks is still drawn, with a question mark in its place.
    EXPECT_EQ(empty.target.drawn[0].text, "?");
}

TEST(DxfReaderTest, BrokenDrawingsFail)
{
    // The first 30 characters end just after the $ACADVER line, so the cut case below stops before
    // the variable's value and inside a section the reader passes over.
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
    struct Case { const char* what; std::string text; };
    const Case cases[] = {
        {"no EOF", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nL\n10\n1\n20\n2\n0\nENDSEC\n"},
        {"cut inside an entity", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n10\n1\n20\n"},
        {"cut inside a skipped section", header.substr(0, 30)},
        {"a section without its name", "0\nSECTION\n8\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
        {"a group other than 0 at the top", "2\nSECTION\n0\nEOF\n"},
        {"an unknown group 0 at the top", "0\nSECTIONS\n0\nEOF\n"},
        {"a table without its name", "0\nSECTION\n2\nTABLES\n0\nTABLE\n70\n1\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n"},
        {"a group other than 0 between tables", "0\nSECTION\n2\nTABLES\n70\n1\n0\nENDSEC\n0\nEOF\n"},
        {"empty", ""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReadText(c.text).ok) << c.what;
    // The same header left whole is read, which shows that the cut alone made the case above fail.
    // A drawing needs no ENTITIES section.
    EXPECT_TRUE(ReadText(header + "0\nEOF\n").ok);
}

TEST(DxfReaderTest, TablesAndLongLinesAreTakenAsTheyCome)
{
    // Layer entries keep the flags and colour of the entry before when they
    // lack them; the first starts at flags 0 and the default colour.
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n0\nENDTAB\n"
        "0\nTABLE\n2\nLAYER\n70\n3\n0\nLAYER\n2\nFIRST\n0\nLAYER\n2\nSECOND\n70\n65\n62\n-3\n0\nLAYER\n2\nTHIRD\n"
        "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
    TextRead read = ReadText(tables);
    ASSERT_TRUE(read.ok);
    // DASHED is not among the three, as entries of the LTYPE table are passed over.
    ASSERT_EQ(read.target.layers.size(), 3u);
    EXPECT_EQ(read.target.layers[0].name, "FIRST");
    // The 70 of 3 before the first entry belongs to the TABLE itself and must not become FIRST's
    // flags.
    EXPECT_EQ(read.target.layers[0].flags, 0);
    EXPECT_EQ(read.target.layers[0].colour, 7);
    EXPECT_EQ(read.target.layers[1].flags, 65);
    EXPECT_EQ(read.target.layers[1].colour, -3);
    EXPECT_EQ(read.target.layers[2].flags, 65);
    EXPECT_EQ(read.target.layers[2].colour, -3);

    // A text of 100,000 characters and a code line of digits beyond any
    // int keep the reader in step.
    const std::string longText(100000, 'x');
    // The oversized code has a value line like any other. If the reader did not take "ignored"
    // with it, or left part of the long text unread, the POINT after it would be lost.
    TextRead big = ReadText(Entities("0\nTEXT\n8\nL\n10\n1\n20\n2\n1\n" + longText + "\n99999999999999999999\nignored\n"
                                     "0\nPOINT\n8\nL\n10\n5\n20\n6\n"));
    ASSERT_TRUE(big.ok);
    ASSERT_EQ(big.target.drawn.size(), 2u);
    // The text is cut to 4096 characters, yet the rest of its line is read away.
    EXPECT_EQ(big.target.drawn[0].text.size(), 4096u);
    EXPECT_EQ(big.target.drawn[1].kind, "marker");
}

TEST(DxfReaderTest, ACancelEndsTheRead)
{
    std::string body;
    // 2000 points make about 49,000 bytes, enough for the reader to report progress more than
    // once.
    for (int i = 0; i < 2000; ++i)
        body += "0\nPOINT\n8\nL\n10\n" + std::to_string(i) + "\n20\n0\n";
    const std::string text = Entities(body);
    RecordingTarget target;
    CDxfReader reader(target, 7);
    int calls = 0;
    // Answers true to the first call and false to the second. That exactly two calls are counted
    // shows that the reader stops at the refusal and does not ask again.
    reader.SetProgress([&](std::uint64_t) { return ++calls < 2; });
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    EXPECT_FALSE(reader.Read(file));
    std::fclose(file);
    EXPECT_EQ(calls, 2);
}

// GDAL's drawings of the same entities in other planes: circles, arcs,
// texts and 2D polylines with an extrusion other than (0, 0, 1) land where
// ogrinfo puts them, (0, 0, -1) mirrored to the other side of the y axis.
TEST(DxfReaderTest, EntitiesInOtherPlanesLandWhereOgrinfoPutsThem)
{
    for (const char* name : {"ocs2wcs1.dxf", "ocs2wcs2.dxf"}) {
        RecordingTarget target;
        CDxfReader* reader = nullptr;
        ASSERT_TRUE(ReadFile(kDxfData + name, target, reader)) << name;
        const std::vector<OgrFeature> ogr = OgrRead(kDxfData + name);
        ASSERT_FALSE(ogr.empty()) << "ogrinfo did not read " << name;
        ExpectDrawnAsOgrReads(target.drawn, ogr, name);
        int circles = 0, arcs = 0, texts = 0, mirrored = 0;
        for (const Drawn& d : target.drawn) {
            circles += d.kind == "circle";
            arcs += d.kind == "arc";
            texts += d.kind == "text";
            // In the (0, 0, -1) plane x changes sign, so a negative x is the trace of a mirrored
            // entity.
            mirrored += d.points[0].x < 0;
        }
        EXPECT_GE(circles, 2) << name;
        EXPECT_GE(arcs, 2) << name;
        EXPECT_GE(texts, 2) << name;
        EXPECT_GT(mirrored, 0) << name;
    }
    // (0, 0, -1) by hand: object (4, 4) is world (-4, 4); an arc counter-
    // clockwise in its plane runs clockwise in the world's.
    TextRead read = ReadText(Entities("0\nCIRCLE\n8\nL\n10\n4\n20\n4\n30\n1\n40\n2\n230\n-1\n"
                                      "0\nARC\n8\nL\n10\n4\n20\n4\n40\n2\n50\n0\n51\n90\n230\n-1\n"
                                      "0\nTEXT\n8\nL\n10\n7\n20\n7\n1\nT\n210\n0\n220\n0\n230\n-1\n"));
    ASSERT_EQ(read.target.drawn.size(), 3u);
    const DxfPoint circle0 = read.target.drawn[0].points[0];
    // In its own plane the circle's first point is (4 + 2, 4, 1). The extrusion (0, 0, -1) turns
    // the signs of x and z and leaves y, which gives (-6, 4, -1).
    EXPECT_DOUBLE_EQ(circle0.x, -6.0);
    EXPECT_DOUBLE_EQ(circle0.y, 4.0);
    EXPECT_DOUBLE_EQ(circle0.z, -1.0);
    const std::vector<DxfPoint>& arc = read.target.drawn[1].points;
    // Start and end keep their roles: angle 0 is (6, 4) in the plane and (-6, 4) in the world, and
    // angle 90 is (4, 6) and (-4, 6). Only the turning sense is reversed.
    EXPECT_NEAR(arc[0].x, -6.0, 1e-12);
    EXPECT_NEAR(arc[0].y, 4.0, 1e-12);
    EXPECT_NEAR(arc[2].x, -4.0, 1e-12);
    EXPECT_NEAR(arc[2].y, 6.0, 1e-12);
    EXPECT_NEAR(read.target.drawn[2].points[0].x, -7.0, 1e-12);
    EXPECT_NEAR(read.target.drawn[2].points[0].y, 7.0, 1e-12);
}

// A polyline (0,0) -> (10,0) -> (10,10) whose first vertex carries the
// bulge. What is drawn, with the arc's middle by hand: the sagitta is
// bulge x half the chord, to the right of the chord for a positive bulge.
TEST(DxfReaderTest, BulgesTooSmallForAnArcAreStraightSegments)
{
    struct Case {
        double bulge;
        std::vector<std::string> kinds;
        double middleY;  // of the arc, when one is drawn
    };
    // Half the chord is 5, so a bulge of 0.4 puts the middle 2 to the right of the way east, at y
    // = -2, and -0.4 puts it at +2. With 1e-4 the rise is only 0.0005 and the segment stays
    // straight.
    const Case cases[] = {
        {0.0, {"polyline"}, 0},
        {1e-6, {"polyline"}, 0},
        {1e-4, {"polyline"}, 0},
        {0.4, {"arc", "polyline"}, -2.0},
        {-0.4, {"arc", "polyline"}, 2.0},
        {1.0, {"arc", "polyline"}, -5.0},
    };
    for (const Case& c : cases) {
        // 17 significant digits bring a double back exactly, so the reader sees the bulge of the
        // case; 32 characters hold the longest such number.
        char bulge[32];
        std::snprintf(bulge, sizeof bulge, "%.17g", c.bulge);
        const std::string text = Entities(std::string("0\nPOLYLINE\n8\nL\n66\n1\n70\n0\n10\n0\n20\n0\n30\n0\n") +
                                          "0\nVERTEX\n8\nL\n10\n0\n20\n0\n30\n0\n42\n" + bulge + "\n" +
                                          "0\nVERTEX\n8\nL\n10\n10\n20\n0\n30\n0\n" +
                                          "0\nVERTEX\n8\nL\n10\n10\n20\n10\n30\n0\n0\nSEQEND\n8\nL\n");
        const TextRead read = ReadText(text);
        ASSERT_TRUE(read.ok) << c.bulge;
        std::vector<std::string> kinds;
        for (const Drawn& d : read.target.drawn)
            kinds.push_back(d.kind);
        EXPECT_EQ(kinds, c.kinds) << c.bulge;
        // Nothing is left out: the pieces run from (0,0) to (10,10).
        ASSERT_FALSE(read.target.drawn.empty()) << c.bulge;
        EXPECT_LT(Distance(read.target.drawn.front().points.front(), {0, 0, 0}), 1e-12) << c.bulge;
        EXPECT_LT(Distance(read.target.drawn.back().points.back(), {10, 10, 0}), 1e-12) << c.bulge;
        if (c.kinds[0] == "arc") {
            EXPECT_NEAR(read.target.drawn[0].points[1].x, 5.0, 1e-9) << c.bulge;
            EXPECT_NEAR(read.target.drawn[0].points[1].y, c.middleY, 1e-9) << c.bulge;
            EXPECT_EQ(Distance(read.target.drawn[0].points[2], {10, 0, 0}) < 1e-9, true) << c.bulge;
        } else {
            // All three vertices stay in one polyline here. With an arc, the polyline after it
            // starts afresh at (10, 0).
            EXPECT_EQ(read.target.drawn[0].points.size(), 3u) << c.bulge;
        }
        // And as ogrinfo reads the same drawing.
        const std::string path = TestOutputPath("bulge.dxf");
        // The same bytes go to disk for ogrinfo. The file has to be closed before OgrRead runs, or
        // part of them could still be in the stream's buffer.
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        ExpectDrawnAsOgrReads(read.target.drawn, OgrRead(path), "bulge " + std::string(bulge));
    }
}

TEST(DxfReaderTest, AnArcAllTheWayRoundIsACircle)
{
    // Both sweeps are 360 degrees but start at different angles. The points expected are the same
    // for both, at 0, 90 and 180 degrees about (5, 5) with radius 2: (7, 5), (5, 7) and (3, 5).
    for (const char* angles : {"50\n0\n51\n360\n", "50\n90\n51\n450\n"}) {
        const TextRead read = ReadText(Entities(std::string("0\nARC\n8\nL\n10\n5\n20\n5\n30\n1\n40\n2\n") + angles));
        ASSERT_EQ(read.target.drawn.size(), 1u) << angles;
        EXPECT_EQ(read.target.drawn[0].kind, "circle") << angles;
        const std::vector<DxfPoint>& p = read.target.drawn[0].points;
        EXPECT_NEAR(p[0].x, 7.0, 1e-12);
        EXPECT_NEAR(p[1].y, 7.0, 1e-12);
        EXPECT_NEAR(p[2].x, 3.0, 1e-12);
        EXPECT_DOUBLE_EQ(p[0].z, 1.0);
    }
    // An arc from an angle to the same angle is still nothing.
    EXPECT_TRUE(ReadText(Entities("0\nARC\n8\nL\n40\n2\n50\n30\n51\n30\n")).target.drawn.empty());
}

// Coordinates that are no number, not finite or beyond 1e9 leave their
// entity undrawn and counted; a stray (0, 0) is a point like any other.
// What is drawn agrees with ogrinfo.
TEST(DxfReaderTest, BadCoordinatesLeaveTheirEntityOut)
{
    // Seven entities, of which five have a bad coordinate: no number, not finite, or too large in
    // x or in elevation. A single bad vertex takes the whole polyline out. The last LINE has large
    // but valid coordinates whose millimetres only a double keeps, as a float near 10,000,000
    // moves in steps of 1.
    const std::string text = Entities(
        "0\nPOINT\n8\nL\n10\nnan\n20\n5000000\n"
        "0\nPOINT\n8\nL\n10\n0\n20\n0\n"
        "0\nLINE\n8\nL\n10\n1e12\n20\n0\n11\n5\n21\n5\n"
        "0\nCIRCLE\n8\nL\n10\n1\n20\ninf\n40\n1\n"
        "0\nTEXT\n8\nL\n10\n1\n20\n1\n30\n-2e9\n1\nX\n"
        "0\nPOLYLINE\n8\nL\n66\n1\n70\n0\n0\nVERTEX\n8\nL\n10\n1\n20\n1\n0\nVERTEX\n8\nL\n10\n2\n20\nx\n"
        "0\nSEQEND\n8\nL\n"
        "0\nLINE\n8\nL\n10\n10000000.001\n20\n5000000\n11\n10000010.002\n21\n5000000.001\n");
    const TextRead read = ReadText(text);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.target.drawn.size(), 2u);
    EXPECT_EQ(read.target.drawn[0].kind, "marker");
    EXPECT_EQ(read.target.drawn[0].points[0].x, 0.0);
    EXPECT_EQ(read.target.drawn[1].kind, "polyline");
    // The types come in alphabetical order and not in the order of the file. The count of 1 LINE
    // shows that the good one is not included.
    EXPECT_EQ(read.skipped, "Entities not drawn: 1 CIRCLE (bad coordinate), 1 LINE (bad coordinate), "
                            "1 POINT (bad coordinate), 1 POLYLINE (bad coordinate), 1 TEXT (bad coordinate).");
    const std::string path = TestOutputPath("bad_coordinates.dxf");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    ExpectDrawnAsOgrReads(read.target.drawn, OgrRead(path), "bad coordinates");
}

} // namespace kw_dxf_reader_test
using namespace kw_dxf_reader_test;
