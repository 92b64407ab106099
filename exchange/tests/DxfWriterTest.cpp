// Writing the project as a DXF drawing: the layer table, points with their
// labels, figures with arcs and splines stepped out, contours of the shown
// surfaces, the file's exact record forms, and files that are written whole
// or not at all. Drawings are also read back by GDAL's ogrinfo and by ezdxf's
// strict reader where those are installed.
#include "records/tests/FigureToolsFixture.h"

#include "exchange/CDxfFile.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/FileIo.h"
#include "platform/base/tests/CommandOutput.h"
#include "surfaces/CDxfLayers.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/lf_data_entry.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace kw_dxf_writer_test {

// One entity of the ENTITIES section: its type and its group values in
// order (code as written, blanks included, and value).
struct DxfEntity {
    std::string type;
    std::vector<std::pair<std::string, std::string>> groups;

    std::string Value(int code, int occurrence = 0) const
    {
        for (const auto& group : groups)
            if (std::stoi(group.first) == code && occurrence-- == 0)
                return group.second;
        return "<none>";
    }
    double Number(int code) const { return std::stod(Value(code)); }
};

// What a reader prints, its errors included, and "<exit 0>" when it
// succeeded.
std::string RunCommand(const std::string& command)
{
    return CommandOutput(command + " 2>&1; echo \"<exit $?>\"");
}

bool HasTool(const std::string& probe) { return std::system((probe + " >/dev/null 2>&1").c_str()) == 0; }

class DxfWriterTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        noCode->symbol_color = 3;
        curb->symbol_color = 1;
        curb->line_color = 5;
        std::snprintf(curb->line_level, sizeof curb->line_level, "%s", "CURBS");
        fence->symbol_color = 2;
        fence->line_color = 6;
        std::snprintf(fence->line_level, sizeof fence->line_level, "%s", "FENCES");
        theLandXmlDocument.BuildDisplay(false);
    }

    DxfWriteOptions Options(const char* name)
    {
        DxfWriteOptions options;
        options.path = PathOf(name).c_str();
        options.textHeight = "0.2";
        return options;
    }

    int Write(const DxfWriteOptions& options) { return theLandXmlDocument.GetDxfLayers()->GetDxfFile().Write(options); }

    // Writes with `options` and answers the file's bytes.
    std::string Export(const DxfWriteOptions& options)
    {
        EXPECT_EQ(Write(options), 1);
        return Read(std::string(options.path));
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The file's lines: every line must end in CR LF (the last, "EOF",
    // ends in nothing).
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            if (end == std::string::npos) {
                lines.push_back(text.substr(at));
                break;
            }
            EXPECT_TRUE(end > at && text[end - 1] == '\r') << "line " << lines.size() << " without CR";
            lines.push_back(text.substr(at, end - at - 1));
            at = end + 1;
        }
        return lines;
    }

    // The entities of the ENTITIES section.
    static std::vector<DxfEntity> Entities(const std::string& text)
    {
        const std::vector<std::string> lines = Lines(text);
        std::vector<DxfEntity> entities;
        bool inEntities = false;
        for (size_t i = 0; i + 1 < lines.size(); i += 2) {
            const std::string& code = lines[i];
            const std::string& value = lines[i + 1];
            if (code == " 2" && value == "ENTITIES") {
                inEntities = true;
                continue;
            }
            if (!inEntities)
                continue;
            if (code == " 0") {
                if (value == "ENDSEC")
                    break;
                entities.push_back({ value, {} });
            } else if (!entities.empty()) {
                entities.back().groups.push_back({ code, value });
            }
        }
        return entities;
    }

    // The layer names of the LAYER table, in order.
    static std::vector<std::string> TableLayers(const std::string& text)
    {
        const std::vector<std::string> lines = Lines(text);
        std::vector<std::string> names;
        for (size_t i = 0; i + 3 < lines.size(); ++i)
            if (lines[i] == " 0" && lines[i + 1] == "LAYER" && lines[i + 2] == " 2")
                names.push_back(lines[i + 3]);
        return names;
    }

    static std::vector<DxfEntity> OfType(const std::vector<DxfEntity>& all, const char* type)
    {
        std::vector<DxfEntity> some;
        for (const DxfEntity& e : all)
            if (e.type == type)
                some.push_back(e);
        return some;
    }

    CCgPoint* StoredPoint(const char* id, double east, double north, double elevation, const char* code,
        const char* note = "")
    {
        Point(id, east, north, elevation, code);
        CCgPoint* point = points->FindPoint(id);
        point->SetNote(note);
        return point;
    }
};

TEST_F(DxfWriterTest, PointsWithoutLabelsGiveTheDefaultAndCodeLayersAndOnePointEach)
{
    StoredPoint("1", 100, 200, 10, "CURB");
    StoredPoint("2", 110, 210, 11, "FENCE");
    // A code whose layer is switched off, and one whose name is no DXF
    // layer name, stay out of the table.
    fcf_feature_rec* hidden = NewCode(fence, "HEDGE", "Hedge");
    std::snprintf(hidden->line_level, sizeof hidden->line_level, "%s", "HEDGES");
    hidden->display_switch[0] = 0;
    fcf_feature_rec* spaced = NewCode(hidden, "WALL", "Wall");
    std::snprintf(spaced->line_level, sizeof spaced->line_level, "%s", "OLD WALL");
    fcf_feature_rec* dotted = NewCode(spaced, "POST", "Post");
    std::snprintf(dotted->line_level, sizeof dotted->line_level, "%s", "P.1");

    DxfWriteOptions options = Options("points.dxf");
    options.exportPoints = 1;
    std::string text = Export(options);
    EXPECT_EQ(TableLayers(text), (std::vector<std::string> { "DEFAULT", "CURBS", "FENCES" }));
    std::vector<DxfEntity> entities = Entities(text);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(OfType(entities, "POINT").size(), 2u);

    // Contours bring their layer at the end of the table.
    options.exportContours = 1;
    text = Export(options);
    EXPECT_EQ(TableLayers(text), (std::vector<std::string> { "DEFAULT", "CURBS", "FENCES", "CONTOUR" }));
}

TEST_F(DxfWriterTest, LabelsStackBelowThePointAtTheHeightTheTextStartsWith)
{
    StoredPoint("7", 1000, 2000, 55.5, "CURB", "NEW");
    DxfWriteOptions options = Options("labels.dxf");
    options.exportPoints = 1;
    options.pointIds = options.descriptions = options.elevations = options.notes = 1;
    options.textHeight = "0.5m";
    const std::string text = Export(options);
    EXPECT_EQ(TableLayers(text),
        (std::vector<std::string> { "DEFAULT", "PNT_ID", "PNT_ELEV", "PNT_NOTE", "PNT_DESC", "CURBS", "FENCES" }));
    const std::vector<DxfEntity> texts = OfType(Entities(text), "TEXT");
    ASSERT_EQ(texts.size(), 4u);
    struct Expected {
        const char* text;
        const char* layer;
        double y;
    } expected[] = { { "7", "PNT_ID", 2000.0 }, { "CURB", "PNT_DESC", 1999.375 }, { "55.500", "PNT_ELEV", 1998.75 },
        { "NEW", "PNT_NOTE", 1998.125 } };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(texts[i].Value(1), expected[i].text);
        EXPECT_EQ(texts[i].Value(8), expected[i].layer);
        EXPECT_DOUBLE_EQ(texts[i].Number(10), 1000.125);
        EXPECT_DOUBLE_EQ(texts[i].Number(20), expected[i].y);
        EXPECT_DOUBLE_EQ(texts[i].Number(30), 55.5);
        // The height is the number, never the typed "0.5m".
        EXPECT_EQ(texts[i].Value(40), " 0.5");
    }
    // The ID label's x goes with "10" unindented; every other one with " 10".
    EXPECT_EQ(texts[0].groups[2].first, "10");
    EXPECT_EQ(texts[1].groups[2].first, " 10");
    EXPECT_NE(text.find("$PDSIZE\r\n 40\r\n0.5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("0.5m"), std::string::npos);
}

TEST_F(DxfWriterTest, EmptyLabelsAreLeftOutWithoutMovingTheNextOne)
{
    StoredPoint("8", 1000, 2000, 10, "", "");
    DxfWriteOptions options = Options("gaps.dxf");
    options.exportPoints = 1;
    options.pointIds = options.descriptions = options.elevations = options.notes = 1;
    options.textHeight = "0.5";
    const std::vector<DxfEntity> texts = OfType(Entities(Export(options)), "TEXT");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].Value(1), "10.000");
    EXPECT_DOUBLE_EQ(texts[1].Number(20), 1999.375);
}

TEST_F(DxfWriterTest, APointTakesLayerAndColourFromItsCode)
{
    struct Case {
        const char* code;
        const char* layer;
        const char* colour;
    } cases[] = {
        { "CURB", "CURBS", "1" }, // the code's layer and symbol colour
        { "curb", "CURBS", "1" }, // found whatever the case
        { "SHED", "DEFAULT", "0" }, // no such code
        { "", "DEFAULT", "3" }, // no description: the first code's colour
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        StoredPoint(std::to_string(n).c_str(), 100.0 + n, 200, 10, c.code);
    }
    DxfWriteOptions options = Options("codes.dxf");
    options.exportPoints = 1;
    const std::vector<DxfEntity> entities = OfType(Entities(Export(options)), "POINT");
    ASSERT_EQ(entities.size(), std::size(cases));
    for (const DxfEntity& e : entities) {
        const size_t index = static_cast<size_t>(std::lround(e.Number(10))) - 101;
        ASSERT_LT(index, std::size(cases)) << e.Value(10);
        const Case& c = cases[index];
        SCOPED_TRACE(c.code);
        EXPECT_EQ(e.Value(8), c.layer);
        EXPECT_EQ(e.Value(62), c.colour);
    }
}

TEST_F(DxfWriterTest, APointWithoutElevationHasNoElevationGroupNorLabelAndIsNamed)
{
    StoredPoint("9", 500, 600, cogo_no_value, "CURB");
    // A point without plan position has no place in the drawing.
    StoredPoint("10", cogo_no_value, cogo_no_value, 5, "CURB");
    DxfWriteOptions options = Options("flat.dxf");
    options.exportPoints = 1;
    options.pointIds = options.elevations = 1;
    const std::string text = Export(options);
    const std::vector<DxfEntity> entities = Entities(text);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].Value(30), "<none>");
    EXPECT_EQ(entities[1].Value(1), "9");
    EXPECT_EQ(entities[1].Value(30), "<none>");
    EXPECT_EQ(text.find("99999999"), std::string::npos);
    EXPECT_EQ(std::string(theLandXmlDocument.GetDxfLayers()->GetDxfFile().GetMissingElevations()),
        "These points have no elevation: 9.\n"
        "The drawing holds them without an elevation: a CAD program places them at 0.");
}

// A kerb of spline nodes through a point stored without an elevation, at
// the shipped ViewRes: every vertex either has no elevation group or an
// elevation between the kerb's own heights, the nodes' vertices their
// points' elevations; read back by the test's own parse and by GDAL.
TEST_F(DxfWriterTest, ASplineThroughAPointWithoutElevationWritesOnlyHeightsThePointsHave)
{
    OpenProject();
    struct Node {
        const char* id;
        double east, north, elevation;
    } const kerb[] = { { "201", 500100, 5400100, 10.0 }, { "202", 500110, 5400102, 10.1 },
        { "203", 500120, 5400103, cogo_no_value }, { "204", 500130, 5400103, 10.3 },
        { "205", 500140, 5400102, 10.4 }, { "206", 500150, 5400100, 10.5 } };
    std::vector<std::pair<cogo_point_rec, int>> steps;
    for (const Node& n : kerb)
        steps.push_back({ Point(n.id, n.east, n.north, n.elevation), LineCommandSpline });
    Build(steps, curb);
    DxfWriteOptions options = Options("kerb.dxf");
    options.exportLines = 1;
    const std::string text = Export(options);
    const std::vector<DxfEntity> vertices = OfType(Entities(text), "VERTEX");
    ASSERT_GT(vertices.size(), 6u);
    EXPECT_EQ(text.find("99999999"), std::string::npos);

    // The node each vertex lies on, if any; heights only between 202 and 204
    // are missing, none lies outside the kerb's 10.0 to 10.5 m.
    size_t at = 0;
    int flat = 0;
    for (const DxfEntity& v : vertices) {
        const double east = v.Number(10), north = v.Number(20);
        while (at + 1 < std::size(kerb) && east >= kerb[at + 1].east - 1e-6)
            ++at;
        const bool onNode = std::fabs(east - kerb[at].east) < 1e-6 && std::fabs(north - kerb[at].north) < 1e-6;
        const bool beside203 = (at == 1 && !onNode) || at == 2;
        SCOPED_TRACE(std::to_string(east) + " " + std::to_string(north));
        if (beside203) {
            EXPECT_EQ(v.Value(30), "<none>");
            ++flat;
        } else if (onNode) {
            EXPECT_DOUBLE_EQ(v.Number(30), kerb[at].elevation);
        } else {
            ASSERT_NE(v.Value(30), "<none>");
            EXPECT_GE(v.Number(30), 10.0 - 0.01);
            EXPECT_LE(v.Number(30), 10.5 + 0.01);
        }
    }
    EXPECT_GT(flat, 2);
    EXPECT_NE(std::string(theLandXmlDocument.GetDxfLayers()->GetDxfFile().GetMissingElevations()).find(
                  "These points have no elevation: 203."),
        std::string::npos);

    if (!HasTool("ogrinfo --version"))
        return;
    // GDAL takes a vertex without an elevation group as at 0.
    const std::string info = RunCommand("ogrinfo -ro -al -q '" + PathOf("kerb.dxf") + "'");
    ASSERT_NE(info.find("<exit 0>"), std::string::npos) << info;
    const size_t line = info.find("LINESTRING Z (");
    ASSERT_NE(line, std::string::npos) << info;
    std::istringstream coordinates(info.substr(line + 14, info.find(')', line) - line - 14));
    std::string triple;
    int read = 0;
    while (std::getline(coordinates, triple, ',')) {
        double east = 0, north = 0, z = 0;
        ASSERT_EQ(std::sscanf(triple.c_str(), "%lf %lf %lf", &east, &north, &z), 3) << triple;
        ++read;
        EXPECT_TRUE(z == 0.0 || (z >= 10.0 - 0.01 && z <= 10.5 + 0.01)) << triple;
    }
    EXPECT_EQ(read, static_cast<int>(vertices.size()));
}

TEST_F(DxfWriterTest, FiguresBecomePolylinesOfTheirCodeLayer)
{
    OpenProject();
    // One node writes nothing.
    Build({ { Point("1", 0, 0, 1), LineCommandStraight } }, fence);
    Build({ { Point("2", 10, 0, 1), LineCommandStraight }, { Point("3", 20, 5, 2), LineCommandStraight } }, curb);
    DxfWriteOptions options = Options("lines.dxf");
    options.exportLines = 1;
    const std::string text = Export(options);
    const std::vector<DxfEntity> entities = Entities(text);
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0].type, "POLYLINE");
    EXPECT_EQ(entities[0].Value(8), "CURBS");
    EXPECT_EQ(entities[0].Value(62), "5");
    EXPECT_EQ(entities[0].Value(70), "8");
    EXPECT_EQ(entities[1].type, "VERTEX");
    EXPECT_EQ(entities[1].Value(10), "10.000000");
    EXPECT_EQ(entities[1].Value(70), "32");
    EXPECT_EQ(entities[2].Value(20), "5.000000");
    EXPECT_EQ(entities[2].Value(30), "2.000000");
    EXPECT_EQ(entities[3].type, "SEQEND");
    EXPECT_EQ(entities[3].Value(62), "5");
    // The file ends with EOF and no line end.
    EXPECT_EQ(text.substr(text.size() - 19), " 0\r\nENDSEC\r\n 0\r\nEOF");
}

TEST_F(DxfWriterTest, AnArcIsSteppedOneDegreeAtATime)
{
    // Arcs of radius 10 about (1000, 2000) from due north to 90.5 degrees:
    // one vertex per degree from the start, then the end node.
    const double sweep = 90.5 * cogo_pi / 180.0;
    const double eastEnd = 1000 + 10 * std::sin(sweep), northEnd = 2000 + 10 * std::cos(sweep);
    struct Case {
        const char* name;
        int command;
        int major;
        double middleEast, middleNorth;
        size_t arcVertices;
        double direction; // +1 clockwise from north, -1 the long way
    } cases[] = {
        { "by centre", LineCommandArcByCentre, 0, 1000, 2000, 91, 1 },
        // The long way round: 269.5 degrees.
        { "by centre, major", LineCommandArcByCentre, 1, 1000, 2000, 270, -1 },
        { "through a point", LineCommandArcThroughPoint, 0, 1000 + 10 * std::sin(cogo_pi / 4),
            2000 + 10 * std::cos(cogo_pi / 4), 91, 1 },
    };
    OpenProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FigureRecord* figure = Build({ { Point("1", 1000, 2010, 5), LineCommandStraight } }, curb);
        cogo_point_rec middle = Point("2", c.middleEast, c.middleNorth, 5);
        figures->AddPointToFigure(&middle, c.command, curb, figure, 0, c.major);
        cogo_point_rec end = Point("3", eastEnd, northEnd, 5);
        figures->AddPointToFigure(&end, LineCommandStraight, curb, figure, 0, 0);
        DxfWriteOptions options = Options("arc.dxf");
        options.exportLines = 1;
        const std::vector<DxfEntity> vertices = OfType(Entities(Export(options)), "VERTEX");
        figures->DeleteFigure(figure, true);
        ASSERT_EQ(vertices.size(), c.arcVertices + 1);
        for (size_t i = 0; i < c.arcVertices; ++i) {
            const double angle = c.direction * static_cast<double>(i) * cogo_pi / 180.0;
            EXPECT_NEAR(vertices[i].Number(10), 1000 + 10 * std::sin(angle), 1e-5) << i;
            EXPECT_NEAR(vertices[i].Number(20), 2000 + 10 * std::cos(angle), 1e-5) << i;
        }
        EXPECT_NEAR(vertices.back().Number(10), eastEnd, 1e-6);
        EXPECT_NEAR(vertices.back().Number(20), northEnd, 1e-6);
    }
}

TEST_F(DxfWriterTest, AnArcOfWholeDegreesEndsOnItsEndNodeOnce)
{
    // Arcs of radius 10 about (1000, 2000) from due north, the short way
    // (clockwise) or the long way round: one vertex per degree from the
    // start, then the end node, never the end twice.
    struct Case {
        int degrees;
        int major;
    } cases[] = { { 90, 0 }, { 180, 0 }, { 270, 1 }, { 217, 1 } };
    OpenProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The long way round turns counter-clockwise to an end that lies
        // (360 - degrees) clockwise of the start.
        const double turn = (c.major != 0 ? 360 - c.degrees : c.degrees) * cogo_pi / 180.0;
        const double eastEnd = 1000 + 10 * std::sin(turn), northEnd = 2000 + 10 * std::cos(turn);
        FigureRecord* figure = Build({ { Point("1", 1000, 2010, 5), LineCommandStraight } }, curb);
        cogo_point_rec centre = Point("2", 1000, 2000, 5);
        figures->AddPointToFigure(&centre, LineCommandArcByCentre, curb, figure, 0, c.major);
        cogo_point_rec end = Point("3", eastEnd, northEnd, 5);
        figures->AddPointToFigure(&end, LineCommandStraight, curb, figure, 0, 0);
        DxfWriteOptions options = Options("whole.dxf");
        options.exportLines = 1;
        const std::vector<DxfEntity> vertices = OfType(Entities(Export(options)), "VERTEX");
        figures->DeleteFigure(figure, true);
        ASSERT_EQ(vertices.size(), static_cast<size_t>(c.degrees) + 1);
        const DxfEntity& beforeEnd = vertices[vertices.size() - 2];
        EXPECT_GT(std::hypot(beforeEnd.Number(10) - eastEnd, beforeEnd.Number(20) - northEnd), 0.1);
        EXPECT_NEAR(vertices.back().Number(10), eastEnd, 1e-6);
        EXPECT_NEAR(vertices.back().Number(20), northEnd, 1e-6);
    }
}

TEST_F(DxfWriterTest, AFigureBegunAsASplineStartsAtItsFirstPoint)
{
    // Two or three spline points, then a straight node: the polyline starts
    // at the first point and passes through every node in order.
    OpenProject();
    app->SetViewRes(8);
    for (int splines : { 2, 3 }) {
        SCOPED_TRACE(splines);
        const double at[4][2] = { { 500100, 5400100 }, { 500110, 5400105 }, { 500120, 5400100 }, { 500130, 5400100 } };
        std::vector<std::pair<cogo_point_rec, int>> steps;
        for (int i = 0; i <= splines; ++i) {
            const std::string id = std::to_string(i + 1);
            steps.push_back({ Point(id.c_str(), at[i][0], at[i][1], i), i < splines ? LineCommandSpline : LineCommandStraight });
        }
        FigureRecord* figure = Build(steps, curb);
        ASSERT_EQ(figure->first_node->node_type, FigureNodeSpline);
        DxfWriteOptions options = Options("begun.dxf");
        options.exportLines = 1;
        const std::vector<DxfEntity> vertices = OfType(Entities(Export(options)), "VERTEX");
        figures->DeleteFigure(figure, true);
        // Each segment in nine even parts, sharing their ends.
        ASSERT_EQ(vertices.size(), static_cast<size_t>(splines * 9 + 1));
        for (int node = 0; node <= splines; ++node) {
            EXPECT_NEAR(vertices[static_cast<size_t>(node * 9)].Number(10), at[node][0], 1e-6) << node;
            EXPECT_NEAR(vertices[static_cast<size_t>(node * 9)].Number(20), at[node][1], 1e-6) << node;
        }
    }
}

TEST_F(DxfWriterTest, ASplineSegmentHasViewResStepsThroughItsNodes)
{
    OpenProject();
    app->SetViewRes(8);
    Build({ { Point("1", 0, 0, 0), LineCommandStraight }, { Point("2", 10, 5, 1), LineCommandSpline },
              { Point("3", 20, 0, 2), LineCommandSpline }, { Point("4", 30, 0, 3), LineCommandStraight } },
        curb);
    DxfWriteOptions options = Options("spline.dxf");
    options.exportLines = 1;
    const std::vector<DxfEntity> vertices = OfType(Entities(Export(options)), "VERTEX");
    // The library steps a segment of ViewRes 8 in 9 even parts: three
    // segments sharing their ends give 3 x 9 + 1 vertices, the nodes at
    // every ninth.
    ASSERT_EQ(vertices.size(), 28u);
    for (int node = 0; node < 4; ++node) {
        EXPECT_DOUBLE_EQ(vertices[static_cast<size_t>(node * 9)].Number(10), 10.0 * node) << node;
        EXPECT_DOUBLE_EQ(vertices[static_cast<size_t>(node * 9)].Number(30), 1.0 * node) << node;
    }
}

TEST_F(DxfWriterTest, ContoursOfShownSurfacesGoOnTheirLayerInTheSurfaceCoordinates)
{
    // A plane z = (x - 1000) + 2 (y - 2000) over a 10 x 10 lattice at
    // E 1000, N 2000, contoured every 5.
    surf_registry_reset();
    lf_state = lf_engine_state();
    lf_opt = lf_options {};
    lf_opt.cmethod = 0;
    lf_opt.interval = 5;
    lf_begin_points("Site1");
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 10; ++c)
            lf_add_point(1000 + c, 2000 + r, c + 2.0 * r);
    lf_end_points();
    ASSERT_EQ(retin(), 0);
    auto* set = new CSurfaces(theLandXmlDocument.GetSurfaceCollection());
    set->SetName("Set");
    theLandXmlDocument.GetSurfaceCollection()->SetAt("Set", set);
    auto* shown = new CSurface(set);
    shown->SetNameAndResetModes("Site 1");
    shown->SetMode(CSurface::kModeContours, true);
    set->GetSurfaceMap().SetAt("Site 1", shown);
    auto* hidden = new CSurface(set);
    hidden->SetNameAndResetModes("Other");
    set->GetSurfaceMap().SetAt("Other", hidden);
    // The map's origin is far from the site.
    double x = 900, y = 1900, z = 50;
    app->GetMapModel()->ToLocal(&x, &y, &z);
    ASSERT_EQ(app->GetMapModel()->GetOriginX(), 900);

    DxfWriteOptions options = Options("contours.dxf");
    options.exportContours = 1;
    const std::string text = Export(options);
    theLandXmlDocument.GetSurfaceCollection()->RemoveKey("Set");
    delete set;
    surf_registry_reset();

    const std::vector<DxfEntity> entities = Entities(text);
    const std::vector<DxfEntity> heads = OfType(entities, "POLYLINE");
    // Levels 5 to 30 over z 0 to 30.
    ASSERT_EQ(heads.size(), 6u);
    EXPECT_EQ(heads[0].Value(8), "CONTOUR");
    EXPECT_EQ(OfType(entities, "SEQEND").size(), 6u);
    const std::vector<DxfEntity> vertices = OfType(entities, "VERTEX");
    ASSERT_FALSE(vertices.empty());
    for (const DxfEntity& v : vertices) {
        const double e = v.Number(10), n = v.Number(20), h = v.Number(30);
        ASSERT_TRUE(e >= 1000 - 1e-6 && e <= 1010 + 1e-6 && n >= 2000 - 1e-6 && n <= 2010 + 1e-6) << e << " " << n;
        EXPECT_NEAR(h, (e - 1000) + 2 * (n - 2000), 1e-6);
    }
}

TEST_F(DxfWriterTest, WindowsTextStaysWindowsBytes)
{
    StoredPoint("1", 10, 20, 3, "CURB", "45\xB0 TURN");
    DxfWriteOptions options = Options("degree.dxf");
    options.exportPoints = 1;
    options.notes = 1;
    const std::string text = Export(options);
    EXPECT_NE(text.find("45\xB0 TURN\r\n"), std::string::npos);
}

// The fault hook fails every write to a file whose name holds "refused".
bool RefuseWrites(const std::string& osPath) { return osPath.find("refused") != std::string::npos; }

TEST_F(DxfWriterTest, AFileThatCannotBeWrittenWholeIsNotWrittenAtAll)
{
    StoredPoint("1", 10, 20, 3, "CURB");
    DxfWriteOptions options = Options("none/missing.dxf");
    options.exportPoints = 1;
    EXPECT_EQ(Write(options), 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf("none")));

    // A write that fails half way leaves the earlier file as it was and no
    // temporary file beside it.
    const std::string before = "an earlier drawing";
    ASSERT_TRUE(WriteFileAtomic(PathOf("refused.dxf").c_str(), before));
    options = Options("refused.dxf");
    options.exportPoints = 1;
    SetFileFaultHook(RefuseWrites);
    EXPECT_EQ(Write(options), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(Read(PathOf("refused.dxf")), before);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("refused.dxf.tmp"), std::string::npos) << entry.path();
}

// A drawing with everything in it, read back by two independent readers.
class DxfReadBackTest : public DxfWriterTest {
protected:
    std::string WriteEverything()
    {
        OpenProject();
        StoredPoint("1", 1000, 2000, 10, "CURB", "45\xB0 TURN");
        StoredPoint("2", 1010, 2000, cogo_no_value, "FENCE");
        StoredPoint("3", 1020, 2005, 12, "");
        Build({ { Point("1", 1000, 2000, 10), LineCommandStraight }, { Point("4", 1005, 2005, 10), LineCommandSpline },
                  { Point("5", 1010, 2010, 11), LineCommandStraight } },
            curb);
        Build({ { Point("6", 1000, 2020, 1), LineCommandStraight }, { Point("7", 1000, 2010, 1), LineCommandArcByCentre },
                  { Point("8", 1010, 2010, 1), LineCommandStraight } },
            fence);
        DxfWriteOptions options = Options("everything.dxf");
        options.exportPoints = options.exportLines = options.exportContours = 1;
        options.pointIds = options.descriptions = options.elevations = options.notes = 1;
        options.textHeight = "0.5m";
        EXPECT_EQ(Write(options), 1);
        return PathOf("everything.dxf");
    }
};

TEST_F(DxfReadBackTest, GdalReadsEveryEntity)
{
    if (!HasTool("ogrinfo --version"))
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const std::string path = WriteEverything();
    const std::string info = RunCommand("ogrinfo -ro -al '" + path + "'");
    EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
    EXPECT_NE(info.find("<exit 0>"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: 28"), std::string::npos) << info;
    // GDAL gives the text as UTF-8: the degree sign was read as cp1252.
    EXPECT_NE(info.find("45\xC2\xB0 TURN"), std::string::npos) << info;
    EXPECT_NE(info.find("Layer (String) = CURBS"), std::string::npos) << info;
}

TEST_F(DxfReadBackTest, EzdxfStrictReaderAndAuditFindNoError)
{
    if (!HasTool("/usr/bin/python3 -c 'import ezdxf'"))
        GTEST_SKIP() << "ezdxf (python3-ezdxf) is not installed for /usr/bin/python3";
    const std::string path = WriteEverything();
    const std::string script = PathOf("check.py");
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "auditor = doc.audit()\n"
                             "for e in auditor.errors: print('AUDIT ERROR', e)\n"
                             "msp = doc.modelspace()\n"
                             "texts = [t for t in msp if t.dxftype() == 'TEXT']\n"
                             "print('points', len(msp.query('POINT')))\n"
                             "print('texts', len(texts))\n"
                             "print('heights', sorted(set(t.dxf.height for t in texts)))\n"
                             "print('polylines', len(msp.query('POLYLINE')))\n"
                             "print('note', [t.dxf.text for t in texts if 'TURN' in t.dxf.text])\n"
                             "print('layers', sorted(l.dxf.name for l in doc.layers))\n";
    const std::string out = RunCommand("/usr/bin/python3 '" + script + "' '" + path + "'");
    EXPECT_NE(out.find("<exit 0>"), std::string::npos) << out;
    EXPECT_EQ(out.find("AUDIT ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // The figures' nodes are points too: 8 points, 8 IDs, 2 descriptions,
    // 7 elevations (point 2 has none), 1 note.
    EXPECT_NE(out.find("points 8\n"), std::string::npos) << out;
    EXPECT_NE(out.find("texts 18\n"), std::string::npos) << out;
    EXPECT_NE(out.find("heights [0.5]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("polylines 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("note ['45\xC2\xB0 TURN']"), std::string::npos) << out;
}

} // namespace kw_dxf_writer_test
using namespace kw_dxf_writer_test;
