// Road files written by other programs (testdata/landxml/roads, see the
// README there): each element's length, start and end as the file gives
// them; stations against the test's own integration of the centre line's
// curvature; spirals the file gives without a PI; a save and a reload that
// keep every element and value read.
#include "roads/tests/RoadTestSupport.h"

#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CProject.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CProfAlign.h"
#include "roads/CPntList2D.h"
#include "roads/CProfile.h"
#include "roads/CSpiral.h"
#include "roads/VerticalElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace road_test;

namespace other_programs_roads_test {

// The document's own Project element, as the program's project load makes
// it before any file is read.
void NameTheProject(const char* name)
{
    theLandXmlDocument.GetProjectCollection()->SetAt(name, [name] {
        auto* project = new CProject();
        project->SetName(name);
        return project;
    }());
}

// The text of the file with one number replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace other_programs_roads_test

using namespace other_programs_roads_test;

namespace kw_other_programs_roads_test {

std::string RoadFile(const char* name)
{
    return std::string(KW_TESTDATA) + "/landxml/roads/" + name;
}

// One horizontal element as the file writes it, read here with regular
// expressions: its kind, its attributes and its points ("north east").
struct FileElement {
    std::string kind;
    std::map<std::string, std::string> attributes;
    std::map<std::string, Plane> points;
    double Number(const char* name) const { return std::stod(attributes.at(name)); }
};

std::vector<FileElement> FileElements(const std::string& xml)
{
    std::vector<FileElement> elements;
    const std::regex element("<(Line|Curve|Spiral)\\b([^>]*)>([\\s\\S]*?)</\\1>");
    const std::regex attribute("(\\w+)=\"([^\"]*)\"");
    const std::regex point("<(Start|End|Center|PI)>\\s*(\\S+)\\s+(\\S+)[^<]*</\\1>");
    for (std::sregex_iterator it(xml.begin(), xml.end(), element), end; it != end; ++it) {
        FileElement e;
        e.kind = (*it)[1];
        const std::string attributes = (*it)[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
            e.attributes[(*a)[1]] = (*a)[2];
        const std::string body = (*it)[3];
        for (std::sregex_iterator p(body.begin(), body.end(), point); p != end; ++p)
            e.points[(*p)[1]] = { std::stod((*p)[3]), std::stod((*p)[2]) };
        elements.push_back(e);
    }
    return elements;
}

// The centre line walked by its curvature alone, from the first element's
// start and direction: lines keep the heading, curves turn it by s / R,
// clothoids by the integral of a curvature that changes linearly from one
// radius to the other. Positions by composite Simpson over 1 cm steps.
class CurvatureWalk {
public:
    explicit CurvatureWalk(const std::vector<FileElement>& elements)
        : m_elements(elements)
    {
        const FileElement& first = elements.front();
        m_start = first.points.at("Start");
        const Plane end = first.points.at("End");
        m_azimuth = std::atan2(end.east - m_start.east, end.north - m_start.north);
    }

    // The point at distance d from the start, and the heading there (at a
    // joint, the earlier element's).
    Plane At(double d, double* headingThere = nullptr) const
    {
        Plane p = m_start;
        double heading = m_azimuth;
        for (const FileElement& e : m_elements) {
            const double length = e.Number("length");
            // Each line and curve from its own start and tangent (a design
            // may turn at a joint without a curve); a spiral goes on from
            // where the element before it left off.
            if (e.kind != "Spiral") {
                p = e.points.at("Start");
                heading = StartHeading(e);
            }
            const double along = std::min(d, length);
            const auto curvature = Curvature(e, length);
            auto headingAt = [&](double t) { return heading + Turn(curvature, t, length); };
            const int steps = std::max(2, static_cast<int>(along / 0.01) / 2 * 2);
            const double h = along / steps;
            double se = 0.0, sn = 0.0;
            for (int i = 0; i <= steps; ++i) {
                const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
                se += w * std::sin(headingAt(i * h));
                sn += w * std::cos(headingAt(i * h));
            }
            p.east += se * h / 3.0;
            p.north += sn * h / 3.0;
            if (d <= length) {
                if (headingThere != nullptr)
                    *headingThere = headingAt(along);
                return p;
            }
            heading = headingAt(length);
            d -= length;
        }
        return p;
    }

private:
    static double StartHeading(const FileElement& e)
    {
        const Plane start = e.points.at("Start");
        if (e.kind == "Line") {
            const Plane end = e.points.at("End");
            return std::atan2(end.east - start.east, end.north - start.north);
        }
        // Square to the radius at the start, turning about the centre.
        const Plane centre = e.points.at("Center");
        const double re = start.east - centre.east, rn = start.north - centre.north;
        return e.attributes.at("rot") == "cw" ? std::atan2(rn, -re) : std::atan2(-rn, re);
    }

    // Curvature at the start and at the end, signed (+ turning right).
    static std::pair<double, double> Curvature(const FileElement& e, double)
    {
        if (e.kind == "Line")
            return { 0.0, 0.0 };
        const double sign = e.attributes.at("rot") == "cw" ? 1.0 : -1.0;
        auto inverse = [](const std::string& r) { return r == "INF" ? 0.0 : 1.0 / std::stod(r); };
        if (e.kind == "Curve")
            return { sign / e.Number("radius"), sign / e.Number("radius") };
        return { sign * inverse(e.attributes.at("radiusStart")), sign * inverse(e.attributes.at("radiusEnd")) };
    }
    static double Turn(std::pair<double, double> k, double t, double length)
    {
        return k.first * t + (k.second - k.first) * t * t / (2.0 * length);
    }

    std::vector<FileElement> m_elements;
    Plane m_start {};
    double m_azimuth = 0.0;
};

class OtherProgramsRoadsTest : public RoadTest {
protected:
    CAlignment* Alignment(const char* set, const char* name)
    {
        auto* alignments = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find(set));
        return alignments != nullptr ? alignments->Find(name) : nullptr;
    }

    // Each element's length, start and end against the file's own values.
    static void ExpectTheFilesElements(CAlignment* road, const std::vector<FileElement>& file, double tolerance)
    {
        ASSERT_EQ(road->GetCoordGeom()->GetGeometry().GetCount(), static_cast<int>(file.size()));
        for (size_t i = 0; i < file.size(); ++i) {
            SCOPED_TRACE(file[i].kind + " " + std::to_string(i));
            CGeomElement* element = road->ElementAt(static_cast<int>(i));
            ASSERT_NE(element, nullptr);
            const double length = file[i].Number("length");
            EXPECT_NEAR(element->GetLength(), length, tolerance);
            cogo_point_rec p = CogoPointAt(0, 0);
            ASSERT_EQ(element->PointAt(&p, 0.0, 0.0), 1);
            EXPECT_NEAR(p.east, file[i].points.at("Start").east, tolerance);
            EXPECT_NEAR(p.north, file[i].points.at("Start").north, tolerance);
            ASSERT_EQ(element->PointAt(&p, length, 0.0), 1);
            EXPECT_NEAR(p.east, file[i].points.at("End").east, tolerance);
            EXPECT_NEAR(p.north, file[i].points.at("End").north, tolerance);
        }
    }

    // Every `step` metres of the walk from `from` to `to`, on the centre line
    // and 3.5 to either side: the road places each point where the walk by
    // curvature puts it, and takes it back to its station and offset.
    // `start` is the road's station at the walk's start; `mode` the form in
    // which the station and offset are asked for.
    static void ExpectLocatedOnTheWalk(CAlignment* road, const CurvatureWalk& walk, double from, double to,
        double step, double start, int mode, double tolerance)
    {
        for (double d = from; d <= to + 1e-9; d += step) {
            SCOPED_TRACE(d);
            const double station = start + d;
            double azimuth = 0.0;
            const Plane on = walk.At(d, &azimuth);
            for (double offset : { -3.5, 0.0, 3.5 }) {
                cogo_point_rec p = CogoPointAt(0, 0);
                ASSERT_EQ(road->PointAtStation(&p, station, offset, 1), 1);
                EXPECT_NEAR(p.east, on.east + offset * std::cos(azimuth), tolerance) << offset;
                EXPECT_NEAR(p.north, on.north - offset * std::sin(azimuth), tolerance) << offset;
                double s = 0, o = 0;
                ASSERT_EQ(road->StationOffsetAtPoint(&s, &o, &p, mode), 1);
                EXPECT_NEAR(s, station, 1e-3);
                EXPECT_NEAR(o, offset, 1e-3);
            }
        }
    }

    // Every 5 m along the whole road.
    static void ExpectStationsOnTheWalk(CAlignment* road, const std::vector<FileElement>& file, double tolerance)
    {
        double total = 0.0;
        for (const FileElement& e : file)
            total += e.Number("length");
        ExpectLocatedOnTheWalk(road, CurvatureWalk(file), 0.0, total, 5.0, road->GetStaStart(), 0, tolerance);
    }
};

} // namespace kw_other_programs_roads_test
using namespace kw_other_programs_roads_test;

TEST_F(OtherProgramsRoadsTest, ClothoidRoadElementsAndStationsAreTheFilesOwn)
{
    const std::string xml = ReadBytes(RoadFile("clothoid_road_metric.xml"));
    const std::vector<FileElement> file = FileElements(xml);
    ASSERT_EQ(file.size(), 5u);
    ASSERT_EQ(Read(RoadFile("clothoid_road_metric.xml")), 1) << errorText;
    CAlignment* road = Alignment("Site 1", "Main Road CL");
    ASSERT_NE(road, nullptr);
    EXPECT_NEAR(road->GetCoordGeom()->GetLength(), road->GetLength(), 1e-9);
    ExpectTheFilesElements(road, file, 1e-6);
    ExpectStationsOnTheWalk(road, file, 1e-4);
}

// The same road with every spiral's PI taken out (as metro and rail
// exports write them), and once its ends too: the spirals are solved from
// their start, length and radius and locate as the file with PIs does.
TEST_F(OtherProgramsRoadsTest, SpiralsWithoutTheirPIAreSolvedFromTheirStart)
{
    const std::string xml = ReadBytes(RoadFile("clothoid_road_metric.xml"));
    const std::vector<FileElement> file = FileElements(xml);
    const std::regex spiralPI("(<Spiral[^>]*>(?:(?!</Spiral>)[\\s\\S])*?)<PI>[^<]*</PI>");
    std::string withoutPI = xml;
    for (int i = 0; i < 2; ++i)
        withoutPI = std::regex_replace(withoutPI, spiralPI, "$1", std::regex_constants::format_first_only);
    ASSERT_EQ(withoutPI.find("<PI>4806"), std::string::npos);
    const std::string withoutEnd
        = std::regex_replace(withoutPI, std::regex("(<Spiral[^>]*>\\s*<Start>[^<]*</Start>)\\s*<End>[^<]*</End>"), "$1");
    ASSERT_EQ(withoutEnd.find("<End>4830"), std::string::npos);

    for (const bool endKept : { true, false }) {
        const std::string& text = endKept ? withoutPI : withoutEnd;
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(text), 1) << errorText;
        // Nothing is said to be left without a point (the file's Project
        // is named as passed over).
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("without its Start, End or PI"), std::string::npos) << m;
        CAlignment* road = Alignment("Site 1", "Main Road CL");
        ASSERT_NE(road, nullptr);
        ExpectTheFilesElements(road, file, 1e-6);
        ExpectStationsOnTheWalk(road, file, 1e-4);
        for (int i : { 1, 3 }) {
            auto* spiral = dynamic_cast<CSpiral*>(road->ElementAt(i));
            ASSERT_NE(spiral, nullptr);
            EXPECT_TRUE(spiral->IsPIDerived());
            ASSERT_NE(spiral->GetPI(), nullptr);
            EXPECT_NEAR(spiral->GetPI()->GetEasting(), file[static_cast<size_t>(i)].points.at("PI").east, 1e-6);
            EXPECT_NEAR(spiral->GetPI()->GetNorthing(), file[static_cast<size_t>(i)].points.at("PI").north, 1e-6);
        }
        // Saved as it was read: no PI or end is added.
        const std::string saved = SaveWithoutTime("saved.xml", [] {
            LandXmlSaveRequest request;
            request.writeAlignments = 1;
            return request;
        }());
        EXPECT_EQ(saved.find("<PI>4806"), std::string::npos);
        EXPECT_EQ(saved.find("<PI>5051"), std::string::npos);
        EXPECT_EQ(saved.find("<Start>4759.80762114 5150.00000000 </Start><End>") != std::string::npos,
            endKept)
            << saved;
        EXPECT_EQ(Lint(PathIn("saved.xml"), false), "");
    }
}

namespace kw_other_programs_roads_test {

constexpr double kFoot = 0.3048;

// What a reader of the file holds: every horizontal element's length and
// ends, every vertical element's station, elevation and length, every
// surface profile's numbers, in file order.
struct RoadValues {
    std::vector<double> geometry;
    std::vector<double> vertical;
    std::vector<double> surfaces;
    size_t elements = 0;
    size_t verticalElements = 0;
};

RoadValues ValuesOf(CAlignment* road)
{
    RoadValues values;
    for (int i = 0; i < road->GetCoordGeom()->GetGeometry().GetCount(); ++i) {
        CGeomElement* element = road->ElementAt(i);
        ++values.elements;
        const double length = element->GetLength();
        values.geometry.push_back(length);
        for (double along : { 0.0, length }) {
            cogo_point_rec p = CogoPointAt(0, 0);
            element->PointAt(&p, along, 0.0);
            values.geometry.push_back(p.east);
            values.geometry.push_back(p.north);
        }
    }
    for (const auto& profileEntry : road->GetProfiles()) {
        CProfile* prof = profileEntry.second;
        if (prof == nullptr)
            continue;
        for (const auto& alignEntry : prof->GetProfAligns())
            for (CLandXmlElement* e : alignEntry.second->GetElementCollection().GetOrder()) {
                ++values.verticalElements;
                values.vertical.push_back(CProfAlign::GetElementStation(e));
                values.vertical.push_back(CProfAlign::GetElementElevation(e));
                if (auto* para = dynamic_cast<CParaCurve*>(e))
                    values.vertical.push_back(para->GetLength());
            }
        for (const auto& surfEntry : prof->GetProfSurfs())
            for (POSITION pos = surfEntry.second->GetPntList2DList().GetHeadPosition(); pos != nullptr;)
                for (double v :
                    static_cast<CPntList2D*>(surfEntry.second->GetPntList2DList().GetNext(pos))->GetValues())
                    values.surfaces.push_back(v);
    }
    return values;
}

void ExpectSameValues(const RoadValues& a, const RoadValues& b, double tolerance)
{
    EXPECT_EQ(a.elements, b.elements);
    EXPECT_EQ(a.verticalElements, b.verticalElements);
    auto same = [tolerance](const std::vector<double>& x, const std::vector<double>& y, const char* what) {
        ASSERT_EQ(x.size(), y.size()) << what;
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], y[i], tolerance) << what << " " << i;
    };
    same(a.geometry, b.geometry, "geometry");
    same(a.vertical, b.vertical, "vertical");
    same(a.surfaces, b.surfaces, "surface profile");
}

// The Civil 3D file converted by hand, as a surveyor would before reading
// it: every length, coordinate, station and elevation times 0.3048 (the
// directions and angles stay), and Metric units in metres.
std::string ConvertedByHandToMetres(const std::string& feet)
{
    auto times = [](const std::string& text) {
        std::istringstream in(text);
        std::ostringstream out;
        out.precision(17);
        std::string token;
        bool first = true;
        while (in >> token) {
            out << (first ? "" : " ") << std::stod(token) * kFoot;
            first = false;
        }
        return out.str();
    };
    std::string result;
    // Element content: points, PVIs and curves, point lists.
    const std::regex content("(<(Start|End|Center|PI|PVI|ParaCurve|PntList2D)\\b[^>]*>)([^<]*)(</\\2>)");
    // Length attributes.
    const std::regex attribute("\\b(length|radius|chord|external|midOrd|tangent|staStart)=\"([^\"]*)\"");
    std::string text = feet;
    {
        std::string out;
        auto begin = std::sregex_iterator(text.begin(), text.end(), attribute);
        size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            out += text.substr(last, static_cast<size_t>(it->position()) - last);
            std::ostringstream value;
            value.precision(17);
            value << std::stod((*it)[2]) * kFoot;
            out += std::string((*it)[1]) + "=\"" + value.str() + "\"";
            last = static_cast<size_t>(it->position() + it->length());
        }
        text = out + text.substr(last);
    }
    size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), content); it != std::sregex_iterator(); ++it) {
        result += text.substr(last, static_cast<size_t>(it->position()) - last);
        result += std::string((*it)[1]) + times((*it)[3]) + std::string((*it)[4]);
        last = static_cast<size_t>(it->position() + it->length());
    }
    result += text.substr(last);
    return std::regex_replace(result, std::regex("<Imperial [^>]*>\\s*</Imperial>"),
        "<Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" temperatureUnit=\"celsius\" "
        "pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"></Metric>");
}

} // namespace kw_other_programs_roads_test
using namespace kw_other_programs_roads_test;

// The Civil 3D export in feet read into a metric project: each element's
// length and ends are the file's own in metres, stations follow the walk
// along its curvature, and the ground positions and design elevations are
// those of the same file converted to metres by hand. The read says what it
// converted and names what it passed over.
TEST_F(OtherProgramsRoadsTest, AFileInFeetGivesTheGroundPositionsOfItsMetricCopy)
{
    const std::string feet = ReadBytes(RoadFile("civil3d_main_road_feet.xml"));
    std::vector<FileElement> file = FileElements(feet);
    ASSERT_EQ(file.size(), 8u);
    for (FileElement& e : file) {
        for (const char* name : { "length", "radius" })
            if (e.attributes.count(name) != 0)
                e.attributes[name] = std::to_string(e.Number(name) * kFoot);
        for (auto& [name, p] : e.points)
            p = { p.east * kFoot, p.north * kFoot };
    }

    // The project is open: the file's Project of another name is passed
    // over, as its Feature and Property.
    NameTheProject("Job 7");
    ASSERT_EQ(Read(RoadFile("civil3d_main_road_feet.xml")), 1) << errorText;
    bool said = false;
    for (const std::string& m : messages)
        said = said || m.find("lengths, coordinates, stations and elevations from feet to metres") != std::string::npos;
    EXPECT_TRUE(said) << (messages.empty() ? "" : messages.front());
    // The elements the project has no place for are named at the load.
    ASSERT_FALSE(messages.empty());
    for (const char* named : { "\nProject (1)", "\nFeature (1)", "\nProperty (2)" })
        EXPECT_NE(messages.back().find(named), std::string::npos) << named << "\n" << messages.back();
    CAlignment* road = Alignment("Site 1", "Main Road");
    ASSERT_NE(road, nullptr);
    EXPECT_NEAR(road->GetLength(), 2455.497573251083 * kFoot, 1e-9);
    ExpectTheFilesElements(road, file, 1e-6);
    ExpectStationsOnTheWalk(road, file, 1e-4);
    const RoadValues fromFeet = ValuesOf(road);
    CProfAlign* layout = road->GetProfiles().Find("Main Road")->GetProfAligns().Find("Main Road Layout");
    ASSERT_NE(layout, nullptr);
    std::vector<double> elevations;
    for (double d = 0.0; d <= road->GetLength(); d += 7.5) {
        double z = 0.0;
        ASSERT_EQ(layout->ElevationAtStation(&z, d), 1) << d;
        elevations.push_back(z);
    }
    std::vector<Plane> positions;
    for (double station = 0.0; station <= road->GetLength(); station += 25.0)
        for (double offset : { -7.3, 0.0, 7.3 }) {
            cogo_point_rec p = CogoPointAt(0, 0);
            ASSERT_EQ(road->PointAtStation(&p, station, offset, 1), 1);
            positions.push_back({ p.east, p.north });
        }
    // The PVI at 1048.21 ft, 352.84 ft.
    EXPECT_NEAR(CProfAlign::GetElementElevation(layout->GetElementCollection().GetOrder()[2]),
        352.844318087674 * kFoot, 1e-9);

    ResetDocument();
    messages.clear();
    ASSERT_EQ(ReadText(ConvertedByHandToMetres(feet)), 1) << errorText;
    CAlignment* metric = Alignment("Site 1", "Main Road");
    ASSERT_NE(metric, nullptr);
    ExpectSameValues(fromFeet, ValuesOf(metric), 1e-6);
    layout = metric->GetProfiles().Find("Main Road")->GetProfAligns().Find("Main Road Layout");
    size_t i = 0;
    for (double d = 0.0; d <= metric->GetLength(); d += 7.5, ++i) {
        double z = 0.0;
        ASSERT_EQ(layout->ElevationAtStation(&z, d), 1) << d;
        ASSERT_LT(i, elevations.size());
        EXPECT_NEAR(z, elevations[i], 1e-6) << d;
    }
    i = 0;
    for (double station = 0.0; station <= metric->GetLength(); station += 25.0)
        for (double offset : { -7.3, 0.0, 7.3 }) {
            cogo_point_rec p = CogoPointAt(0, 0);
            ASSERT_EQ(metric->PointAtStation(&p, station, offset, 1), 1);
            ASSERT_LT(i, positions.size());
            EXPECT_NEAR(p.east, positions[i].east, 1e-6) << station << " " << offset;
            EXPECT_NEAR(p.north, positions[i].north, 1e-6) << station << " " << offset;
            ++i;
        }
}

// Each file read, saved and read again keeps every element and value it
// was read with, and the save is well-formed XML.
TEST_F(OtherProgramsRoadsTest, ASaveAndAReloadKeepEveryElementAndValue)
{
    struct Case {
        const char* file;
        const char* set;
        const char* road;
    } cases[] = {
        { "clothoid_road_metric.xml", "Site 1", "Main Road CL" },
        { "civil3d_main_road_feet.xml", "Site 1", "Main Road" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ResetDocument();
        ASSERT_EQ(Read(RoadFile(c.file)), 1) << errorText;
        CAlignment* road = Alignment(c.set, c.road);
        ASSERT_NE(road, nullptr);
        const RoadValues read = ValuesOf(road);
        EXPECT_GT(read.elements, 0u);
        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        SaveWithoutTime("saved.xml", request);
        EXPECT_EQ(Lint(PathIn("saved.xml"), false), "");
        ResetDocument();
        ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
        road = Alignment(c.set, c.road);
        ASSERT_NE(road, nullptr);
        ExpectSameValues(read, ValuesOf(road), 1e-7);
    }
}

// Directions and angles in the file's own units arrive in decimal degrees,
// and a save writes them so, under units that say decimal degrees.
TEST_F(OtherProgramsRoadsTest, AnglesInTheFilesUnitsArriveAndLeaveInDecimalDegrees)
{
    struct Case {
        const char* unit;
        const char* dirStart; // 60 degrees, or 45 30' 30"
        const char* delta; // 90 degrees
        double degrees;
    } cases[] = {
        { "radians", "1.0471975511965976", "1.5707963267948966", 60.0 },
        { "grads", "66.666666666666667", "100", 60.0 },
        { "decimal degrees", "60", "90", 60.0 },
        { "decimal dd.mm.ss", "45.3030", "90", 45.0 + 30.0 / 60.0 + 30.0 / 3600.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ResetDocument();
        messages.clear();
        const std::string xml = std::string("<LandXML><Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" "
                                            "volumeUnit=\"cubicMeter\" temperatureUnit=\"celsius\" "
                                            "pressureUnit=\"milliBars\" angularUnit=\"")
            + c.unit + "\" directionUnit=\"" + c.unit
            + "\"/></Units><Alignments name=\"S\"><Alignment name=\"A\"><CoordGeom>"
              "<Spiral length=\"50\" radiusStart=\"INF\" radiusEnd=\"200\" rot=\"cw\" spiType=\"clothoid\" "
              "dirStart=\""
            + c.dirStart + "\"/><Curve rot=\"cw\" radius=\"100\" delta=\"" + c.delta
            + "\"/></CoordGeom></Alignment></Alignments></LandXML>";
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        CAlignment* road = Alignment("S", "A");
        ASSERT_NE(road, nullptr);
        auto* spiral = dynamic_cast<CSpiral*>(road->ElementAt(0));
        auto* curve = dynamic_cast<CCurve*>(road->ElementAt(1));
        ASSERT_NE(spiral, nullptr);
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(spiral->GetDirStart(), c.degrees, 1e-9);
        EXPECT_NEAR(curve->GetDelta(), 90.0, 1e-9);
        const bool converted = std::string(c.unit) != "decimal degrees";
        bool said = false;
        for (const std::string& m : messages)
            said = said || m.find(std::string("angles and directions from ")) != std::string::npos;
        EXPECT_EQ(said, converted);

        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        const std::string saved = SaveWithoutTime("saved.xml", request);
        EXPECT_NE(saved.find("angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\""), std::string::npos)
            << saved;
        char expected[64];
        std::snprintf(expected, sizeof expected, "dirStart=\"%.8f \"", c.degrees);
        EXPECT_NE(saved.find(expected), std::string::npos) << saved;
        EXPECT_NE(saved.find("delta=\"90.00000000 \""), std::string::npos) << saved;
    }
}

// A LandXML 1.2 export's design cross sections (Civil 3D's form: a
// DesignCrossSectSurf per part and side, its points CrossSectPnt with a
// code) are read as section surfaces and written back in their own form.
TEST_F(OtherProgramsRoadsTest, DesignCrossSectionsAreReadAndWrittenBackInTheirOwnForm)
{
    auto section = [](const char* sta, double crown) {
        char text[2048];
        std::snprintf(text, sizeof text,
            "<CrossSect sta=\"%s\" name=\"%s\">"
            "<DesignCrossSectSurf name=\"Pave1\" side=\"right\" closedArea=\"true\" area=\"8.039785\">"
            "<CrossSectPnt code=\"Crown\">0. %.3f</CrossSectPnt><CrossSectPnt code=\"ETW\">12. %.3f</CrossSectPnt>"
            "<CrossSectPnt code=\"ETW_SubBase\">11.999 %.3f</CrossSectPnt><CrossSectPnt>0. %.3f</CrossSectPnt>"
            "</DesignCrossSectSurf>"
            "<DesignCrossSectSurf name=\"Top\"><CrossSectPnt code=\"Hinge\">20.0417 %.3f</CrossSectPnt>"
            "<CrossSectPnt code=\"Daylight\">25.5862 %.3f</CrossSectPnt></DesignCrossSectSurf>"
            "<Feature code=\"x\"><Property label=\"a\" value=\"b\"/></Feature>"
            "</CrossSect>",
            sta, sta, crown, crown - 0.24, crown - 0.91, crown - 0.67, crown + 0.42, crown - 0.966);
        return std::string(text);
    };
    const std::string xml = "<LandXML><Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" "
                            "volumeUnit=\"cubicYard\" temperatureUnit=\"fahrenheit\" pressureUnit=\"inchHG\" "
                            "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>"
                            "<Alignments name=\"Site\"><Alignment name=\"Basic_Road\" length=\"100\" staStart=\"0.\">"
                            "<CoordGeom><Line><Start>0 0</Start><End>100 0</End></Line></CoordGeom><CrossSects>"
        + section("0.", 100.0) + section("25.", 101.0) + section("50.", 102.5)
        + "</CrossSects></Alignment></Alignments></LandXML>";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "read" : "saved and read again");
        ResetDocument();
        messages.clear();
        ASSERT_EQ(pass == 0 ? ReadText(xml) : Read(PathIn("saved.xml")), 1) << errorText;
        CAlignment* road = Alignment("Site", "Basic_Road");
        ASSERT_NE(road, nullptr);
        const auto& sections = road->GetCrossSects()->GetCrossSectList();
        ASSERT_EQ(sections.size(), 3u);
        const double crowns[] = { 100.0, 101.0, 102.5 };
        for (size_t i = 0; i < 3; ++i) {
            CCrossSect* cs = sections[i].get();
            EXPECT_NEAR(cs->GetSta(), 25.0 * kFoot * static_cast<double>(i), 1e-9);
            ASSERT_EQ(cs->GetSurfaces().size(), 2u);
            CCrossSectSurf* pave = cs->FindSurface("Pave1");
            ASSERT_NE(pave, nullptr);
            EXPECT_TRUE(pave->IsDesignSurface());
            ASSERT_EQ(pave->GetVertexCount(), 4);
            double offset = 0, elevation = 0;
            ASSERT_EQ(pave->GetVertex(1, &offset, &elevation), 1);
            EXPECT_NEAR(offset, 12.0 * kFoot, 1e-9);
            EXPECT_NEAR(elevation, (crowns[i] - 0.24) * kFoot, 1e-9);
            // Between the crown and the edge of travelled way.
            ASSERT_EQ(pave->ElevationAtOffset(6.0 * kFoot, &elevation), 1);
            EXPECT_NEAR(elevation, (crowns[i] - 0.12) * kFoot, 1e-9);
            CCrossSectSurf* top = cs->FindSurface("Top");
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(top->GetVertexCount(), 2);
        }
        // The stake dialog's list of surfaces offers them.
        CStringArray labels;
        EXPECT_EQ(road->ListCrossSectionSurfaces(labels), 2);
        if (pass == 0) {
            bool named = false;
            for (const std::string& m : messages)
                named = named || (m.find("\nFeature (3)") != std::string::npos
                                     && m.find("\nProperty (3)") != std::string::npos);
            EXPECT_TRUE(named);
            EXPECT_EQ(messages.size(), 2u); // the units and what was passed over
            LandXmlSaveRequest request;
            request.writeAlignments = 1;
            const std::string saved = SaveWithoutTime("saved.xml", request);
            EXPECT_EQ(Lint(PathIn("saved.xml"), false), "");
            EXPECT_NE(saved.find("<DesignCrossSectSurf name=\"Pave1\" side=\"right\" closedArea=\"true\" area=\""),
                std::string::npos)
                << saved;
            EXPECT_NE(saved.find("<CrossSectPnt code=\"ETW\">3.65760000 30.40684800 </CrossSectPnt>"),
                std::string::npos)
                << saved;
            EXPECT_EQ(saved.find("<CrossSect sta=\"0.00000000 \"></CrossSect>"), std::string::npos);
        }
    }
}

// A file without Units whose directions are in radians: its first line
// with a direction and both ends tells, and every angle is saved in the
// decimal degrees its Units then say, lines and spirals alike.
TEST_F(OtherProgramsRoadsTest, AFileWithoutUnitsTellsItsDirectionUnitByItsLines)
{
    // The line runs at azimuth 30: N 0 E 0 to N 86.6025 E 50.
    const double n = 100.0 * std::cos(30.0 * kRad), e = 100.0 * std::sin(30.0 * kRad);
    struct Case {
        const char* dir;
        const char* dirStart;
        const char* delta;
        bool converted;
    } cases[] = {
        { "0.52359877559829882", "1.0471975511965976", "1.5707963267948966", true },
        { "33.333333333333333", "66.666666666666667", "100", true },
        { "30", "60", "90", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        ResetDocument();
        messages.clear();
        char xml[2048];
        std::snprintf(xml, sizeof xml,
            "<LandXML><Alignments name=\"S\"><Alignment name=\"A\"><CoordGeom>"
            "<Line dir=\"%s\"><Start>0 0</Start><End>%.12f %.12f</End></Line>"
            "<Spiral length=\"50\" radiusStart=\"INF\" radiusEnd=\"200\" rot=\"cw\" spiType=\"clothoid\" "
            "dirStart=\"%s\"/><Curve rot=\"cw\" radius=\"100\" delta=\"%s\"/>"
            "</CoordGeom></Alignment></Alignments></LandXML>",
            c.dir, n, e, c.dirStart, c.delta);
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        CAlignment* road = Alignment("S", "A");
        ASSERT_NE(road, nullptr);
        auto* spiral = dynamic_cast<CSpiral*>(road->ElementAt(1));
        auto* curve = dynamic_cast<CCurve*>(road->ElementAt(2));
        ASSERT_NE(spiral, nullptr);
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(spiral->GetDirStart(), 60.0, 1e-9);
        EXPECT_NEAR(curve->GetDelta(), 90.0, 1e-9);
        bool said = false;
        for (const std::string& m : messages)
            said = said || m.find("the file has no Units; its lines' directions are in ") != std::string::npos;
        EXPECT_EQ(said, c.converted);
        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        const std::string saved = SaveWithoutTime("saved.xml", request);
        EXPECT_NE(saved.find("directionUnit=\"decimal degrees\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("<Line dir=\"30.00000000 \""), std::string::npos) << saved;
        EXPECT_NE(saved.find("dirStart=\"60.00000000 \""), std::string::npos) << saved;
        EXPECT_NE(saved.find("delta=\"90.00000000 \""), std::string::npos) << saved;
    }
}

// A design program's road with a clothoid between two finite radii (972.837
// m to 1387.185 m over 646.6 m): every element's ends are the file's, and
// every 10 m along the whole road, on the centre line and 3.5 m to either
// side, the stations lie on the test's own integration of the curvature
// and come back from their positions. Nothing is said at the load.
TEST_F(OtherProgramsRoadsTest, ACompoundSpiralLocatesAlongItsIntegratedCurve)
{
    const std::string xml = ReadBytes(RoadFile("compound_spiral_metric.xml"));
    const std::vector<FileElement> file = FileElements(xml);
    ASSERT_EQ(file.size(), 6u);
    ASSERT_EQ(file[2].attributes.at("radiusStart"), "972.837000");
    ASSERT_EQ(Read(RoadFile("compound_spiral_metric.xml")), 1) << errorText;
    for (const std::string& m : messages)
        EXPECT_EQ(m.find("locate nothing"), std::string::npos) << m;
    CAlignment* road = Alignment("Design", "Link Road");
    ASSERT_NE(road, nullptr);
    auto* compound = dynamic_cast<CSpiral*>(road->ElementAt(2));
    ASSERT_NE(compound, nullptr);
    EXPECT_TRUE(compound->IsCompound());
    EXPECT_EQ(compound->WhyLocatesNothing(), "");
    ExpectTheFilesElements(road, file, 1e-3);

    ExpectLocatedOnTheWalk(road, CurvatureWalk(file), 0.0, 1493.644781, 10.0, 0.0, 1, 1e-3);
    // Drawn along its length like any spiral.
    app.SetViewRes(16);
    const Drawn drawn = DrawnBy([&] { compound->Draw(); });
    ASSERT_EQ(drawn.polylines.size(), 1u);
    EXPECT_EQ(drawn.polylines.front(), 17);
}

// A compound spiral whose End lies 5 cm from where its radii and length
// place it, and one of a type that is not computed: the load names each
// with the reason, and no station is placed on them.
TEST_F(OtherProgramsRoadsTest, ASpiralThatLocatesNothingIsNamedAtTheLoad)
{
    const std::string xml = ReadBytes(RoadFile("compound_spiral_metric.xml"));
    struct Case {
        std::string text;
        const char* reason;
        double station; // on the spiral
    } cases[] = {
        { Replaced(xml, "<End>5593.062612 2593.562782</End>", "<End>5593.112612 2593.562782</End>"),
            "Alignment Link Road, element 3: its End lies 0.050 from where its radii and length place it", 500.0 },
        { Replaced(xml, "radiusEnd=\"972.837000\" rot=\"cw\" spiType=\"clothoid\"",
              "radiusEnd=\"972.837000\" rot=\"cw\" spiType=\"cubic\""),
            "Alignment Link Road, element 2: its type (cubic) is not computed; only clothoids are", 150.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(c.text), 1) << errorText;
        bool named = false;
        for (const std::string& m : messages)
            named = named || (m.find("locate nothing") != std::string::npos && m.find(c.reason) != std::string::npos);
        EXPECT_TRUE(named) << (messages.empty() ? "" : messages.back());
        CAlignment* road = Alignment("Design", "Link Road");
        ASSERT_NE(road, nullptr);
        cogo_point_rec p = CogoPointAt(0, 0);
        EXPECT_EQ(road->PointAtStation(&p, c.station, 0.0, 1), 0);
    }
}

namespace other_programs_roads_test {

constexpr double kUsFoot = 1200.0 / 3937.0;

// What each design surface of the road's first section keeps beside its
// points, tag by tag, in the order of the section's surfaces.
std::vector<std::string> KeptTags(CAlignment* road)
{
    std::vector<std::string> surfaces;
    for (const auto& surface : road->GetCrossSects()->GetCrossSectList().front()->GetSurfaces()) {
        std::string tags;
        for (const CCrossSectSurf::KeptTag& tag : surface->GetKeptTags()) {
            tags += (tag.end ? "</" : "<") + std::string(tag.name);
            for (const auto& [name, value] : tag.attributes)
                tags += " " + std::string(name) + "=" + std::string(value);
            tags += ">";
        }
        surfaces.push_back(tags);
    }
    return surfaces;
}

// The vertex names the fixture gives each side, as it writes them.
const std::vector<std::string> kVertexNames = {
    "<Feature code=RR Vertex Name><Property label=0 value=Crown></Property>"
    "<Property label=1 value=Lip & Gutter></Property></Feature>",
    "<Feature code=RR Vertex Name><Property label=0 value=EOP Left></Property>"
    "<Property label=1 value=Crown></Property></Feature>",
};

} // namespace other_programs_roads_test

// A design program's export in US survey feet read into a metric project:
// a point 150000 ft south is converted like any other; the curve that gives
// no staStart is saved without one and its radius as read (not recomputed
// from its points, which the file rounds to 0.001 ft); the areas are saved
// in the hectares the saved Units declare; the save declares LandXML 1.2,
// which its design section surfaces need, validates against that schema,
// and reads back to the same model with no warning of its own Project. The
// names its sections give their vertices are kept and written back.
TEST_F(OtherProgramsRoadsTest, AUsFeetExportSavesOneSetOfUnitsAndOnlyWhatItHeld)
{
    NameTheProject("Ramp A Design");
    ASSERT_EQ(Read(RoadFile("design_export_us_feet.xml")), 1) << errorText;
    CAlignment* road = Alignment("Interchange", "Ramp A");
    ASSERT_NE(road, nullptr);
    // The project's own Project element name passes without a word.
    for (const std::string& m : messages)
        EXPECT_EQ(m.find("Project ("), std::string::npos) << m;
    EXPECT_TRUE(theLandXmlDocument.GetNotKept().empty());
    EXPECT_EQ(KeptTags(road), kVertexNames);

    // -150000 ft, -120000 ft: converted, as every coordinate.
    CCgPoint* far = theLandXmlDocument.FindPoint("FAR1");
    ASSERT_NE(far, nullptr);
    EXPECT_NEAR(far->GetNorthing(), -150000.0 * kUsFoot, 1e-6);
    EXPECT_NEAR(far->GetEasting(), -120000.0 * kUsFoot, 1e-6);
    EXPECT_NEAR(far->GetElevation(), 50.0 * kUsFoot, 1e-9);

    auto* curve = dynamic_cast<CCurve*>(road->ElementAt(1));
    ASSERT_NE(curve, nullptr);
    EXPECT_FALSE(curve->HasStaStart());
    EXPECT_NEAR(curve->GetRadius(), 800.512345 * kUsFoot, 1e-9);
    // Its points, rounded, give another radius.
    EXPECT_GT(std::fabs(std::hypot(curve->GetStart()->GetEasting() - curve->GetCenter()->GetEasting(),
                            curve->GetStart()->GetNorthing() - curve->GetCenter()->GetNorthing())
                  - curve->GetRadius()),
        1e-5);
    CCrossSect* section = road->GetCrossSects()->GetCrossSectList().front().get();
    const double squareFoot = 0.09290304;
    EXPECT_NEAR(section->GetAreaCut(), 125.5 * squareFoot / 1e4, 1e-12);
    EXPECT_NEAR(section->GetAreaFill(), 30.25 * squareFoot / 1e4, 1e-12);

    LandXmlSaveRequest request;
    request.writeAlignments = 1;
    request.writeCgPoints = 1;
    const std::string saved = SaveWithoutTime("saved.xml", request);
    EXPECT_NE(saved.find("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("LandXML-1.0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("areaUnit=\"hectare\" linearUnit=\"meter\""), std::string::npos) << saved;
    const std::regex curveTag("<Curve[^>]*>");
    std::smatch tag;
    ASSERT_TRUE(std::regex_search(saved, tag, curveTag));
    EXPECT_EQ(tag.str().find("staStart"), std::string::npos) << tag.str();
    char radius[64];
    std::snprintf(radius, sizeof radius, "radius=\"%.8f \"", 800.512345 * kUsFoot);
    EXPECT_NE(tag.str().find(radius), std::string::npos) << tag.str();
    char area[64];
    std::snprintf(area, sizeof area, "areaCut=\"%.8f \"", 125.5 * squareFoot / 1e4);
    EXPECT_NE(saved.find(area), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Feature code=\"RR Vertex Name\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Lip &amp; Gutter"), std::string::npos) << saved;
    EXPECT_EQ(Lint(PathIn("saved.xml"), false), "");
    {
        const std::string lint = PathIn("saved.xml") + ".lint12";
        const std::string command = "xmllint --noout --schema '" + landxml_test::TestData("LandXML-1.2.xsd") + "' '"
            + PathIn("saved.xml") + "' > '" + lint + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(lint);
    }

    // Read back into a project that is open (the program's own file): the
    // same road and areas, and nothing is said of its Project.
    ResetDocument();
    messages.clear();
    NameTheProject("Ramp A Design");
    ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(theLandXmlDocument.GetNotKept().empty());
    CAlignment* again = Alignment("Interchange", "Ramp A");
    ASSERT_NE(again, nullptr);
    auto* curveAgain = dynamic_cast<CCurve*>(again->ElementAt(1));
    ASSERT_NE(curveAgain, nullptr);
    EXPECT_FALSE(curveAgain->HasStaStart());
    EXPECT_NEAR(curveAgain->GetRadius(), 800.512345 * kUsFoot, 1e-8);
    const double lengths[] = { 300.1234, 250.0, 316.3338 };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(again->ElementAt(i)->GetLength(), lengths[i] * kUsFoot, 1e-8) << i;
    CCrossSect* sectionAgain = again->GetCrossSects()->GetCrossSectList().front().get();
    EXPECT_NEAR(sectionAgain->GetAreaCut(), 125.5 * squareFoot / 1e4, 1e-8);
    EXPECT_EQ(sectionAgain->GetSurfaces().size(), 2u);
    EXPECT_EQ(KeptTags(again), kVertexNames);
}

// A surface named alike on each side, each side in its own form: the closed
// area (top outward, bottom back to the centre) with the left the mirror of
// the right, a closed left written bottom first, and open lists with the
// left written from the centre outward. The joined section answers each
// side's top and its vertices begin at the left edge's top.
TEST_F(OtherProgramsRoadsTest, EachSideOfASurfaceNamedAlikeAnswersItsOwnTop)
{
    const char* right = "<CrossSectPnt>0 100.000</CrossSectPnt><CrossSectPnt>3.5 99.930</CrossSectPnt>"
                        "<CrossSectPnt>3.499 99.630</CrossSectPnt><CrossSectPnt>0 99.700</CrossSectPnt>";
    struct Case {
        const char* name;
        const char* left;
    } cases[] = {
        { "closed, top outward",
            "<CrossSectPnt>0 100.000</CrossSectPnt><CrossSectPnt>-3.5 100.105</CrossSectPnt>"
            "<CrossSectPnt>-3.499 99.805</CrossSectPnt><CrossSectPnt>0 99.700</CrossSectPnt>" },
        { "closed, bottom first",
            "<CrossSectPnt>0 99.700</CrossSectPnt><CrossSectPnt>-3.499 99.805</CrossSectPnt>"
            "<CrossSectPnt>-3.5 100.105</CrossSectPnt><CrossSectPnt>0 100.000</CrossSectPnt>" },
        { "open, from the centre outward",
            "<CrossSectPnt>0 100.000</CrossSectPnt><CrossSectPnt>-3.5 100.105</CrossSectPnt>" },
    };
    // The tops: +3 % to the left, -2 % to the right, from 100.0.
    auto top = [](double offset) { return 100.0 + (offset < 0.0 ? -0.03 : -0.02) * offset; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = std::string("<LandXML version=\"1.2\"><Alignments name=\"S\"><Alignment name=\"A\" "
                                            "length=\"100\" staStart=\"0\"><CoordGeom><Line><Start>0 0</Start>"
                                            "<End>100 0</End></Line></CoordGeom><CrossSects><CrossSect sta=\"50\">"
                                            "<DesignCrossSectSurf name=\"Pave1\" side=\"right\" closedArea=\"true\">")
            + right + "</DesignCrossSectSurf><DesignCrossSectSurf name=\"Pave1\" side=\"left\" closedArea=\"true\">"
            + c.left + "</DesignCrossSectSurf></CrossSect></CrossSects></Alignment></Alignments></LandXML>";
        ResetDocument();
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        CAlignment* road = Alignment("S", "A");
        ASSERT_NE(road, nullptr);
        const std::unique_ptr<CCrossSectSurf> joined
            = road->GetCrossSects()->GetCrossSectList().front()->JoinSurfaces("Pave1");
        ASSERT_NE(joined, nullptr);
        for (double offset : { -3.5, -3.4995, -1.75, -0.5, 0.0, 1.75, 3.4995, 3.5 }) {
            double z = -1.0;
            ASSERT_EQ(joined->ElevationAtOffset(offset, &z), 1) << offset;
            EXPECT_NEAR(z, top(offset), 1e-9) << offset;
        }
        double offset = 0.0, elevation = 0.0;
        ASSERT_EQ(joined->GetVertex(0, &offset, &elevation), 1);
        EXPECT_EQ(offset, -3.5);
        EXPECT_NEAR(elevation, 100.105, 1e-9);
    }
}

// A save that declares LandXML 1.2 (the road has design sections) with a
// template validates against that schema: the zone's priority is written
// without a blank; a save declaring 1.0 keeps the program's own form.
TEST_F(OtherProgramsRoadsTest, ATemplateSavedInALandXml12FileValidates)
{
    const std::string sections = "<CrossSects><CrossSect sta=\"50\"><DesignCrossSectSurf name=\"Pave1\" "
                                 "side=\"right\"><CrossSectPnt>0 100</CrossSectPnt><CrossSectPnt>3.5 99.93"
                                 "</CrossSectPnt></DesignCrossSectSurf></CrossSect></CrossSects>";
    const std::string zone = "<Zone priority=\"12\" category=\"road surface\" staStart=\"0\" staEnd=\"100\" "
                             "startWidth=\"3.5\" endWidth=\"3.5\" startVertValue=\"-2\" startVertType=\"slope\" "
                             "endVertValue=\"-2\" endVertType=\"slope\"></Zone>";
    for (const bool designSections : { true, false }) {
        SCOPED_TRACE(designSections ? "with design sections" : "without");
        const std::string xml = "<LandXML version=\"1.2\"><Alignments name=\"S\"><Alignment name=\"R\" "
                                "length=\"100\" staStart=\"0\"><CoordGeom><Line><Start>0 0</Start><End>100 0</End>"
                                "</Line></CoordGeom>"
            + (designSections ? sections : std::string())
            + "<Profile name=\"P\"><ProfAlign name=\"G\"><PVI>0 100</PVI><PVI>100 102</PVI></ProfAlign></Profile>"
              "</Alignment></Alignments><GradeModel name=\"M\"><GradeSurface name=\"Main\" alignmentRef=\"R\" "
              "surfaceType=\"finalSurface\"><Zones side=\"left\">"
            + zone + "</Zones><Zones side=\"right\">" + zone + "</Zones></GradeSurface></GradeModel></LandXML>";
        ResetDocument();
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        request.writeGradeModels = 1;
        const std::string saved = SaveWithoutTime("saved.xml", request);
        ASSERT_EQ(saved.find("LandXML-1.2") != std::string::npos, designSections) << saved;
        EXPECT_NE(saved.find(designSections ? "priority=\"12\"" : "priority=\"12 \""), std::string::npos) << saved;
        if (designSections) {
            const std::string lint = PathIn("saved.xml") + ".lint12";
            const std::string command = "xmllint --noout --schema '" + landxml_test::TestData("LandXML-1.2.xsd")
                + "' '" + PathIn("saved.xml") + "' > '" + lint + "' 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(lint);
        }
        // Read back to the same priority.
        ResetDocument();
        ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
        EXPECT_EQ(SaveWithoutTime("again.xml", request), saved);
    }
}

// Positions 0.2 mm to 3 mm either side of each joint, 3.5 m and 20 m to
// each side: the station is the joint plus the distance past it, the
// offset the one the position was made at.
TEST_F(OtherProgramsRoadsTest, AStationJustPastAJointIsTheJointAndTheDistancePast)
{
    const std::string xml = ReadBytes(RoadFile("compound_spiral_metric.xml"));
    const std::vector<FileElement> file = FileElements(xml);
    ASSERT_EQ(Read(RoadFile("compound_spiral_metric.xml")), 1) << errorText;
    CAlignment* road = Alignment("Design", "Link Road");
    ASSERT_NE(road, nullptr);
    const CurvatureWalk walk(file);
    int misses = 0;
    for (double joint : { 120.123456, 210.123456, 856.723456, 1156.723456, 1256.723456 })
        for (double past : { -0.003, -0.001, -0.0002, 0.0002, 0.0005, 0.001, 0.002, 0.003 })
            for (double offset : { -20.0, -3.5, 3.5, 20.0 }) {
                double azimuth = 0.0;
                const Plane on = walk.At(joint + past, &azimuth);
                cogo_point_rec p = CogoPointAt(0, 0);
                p.east = on.east + offset * std::cos(azimuth);
                p.north = on.north - offset * std::sin(azimuth);
                double s = 0.0, o = 0.0;
                ASSERT_EQ(road->StationOffsetAtPoint(&s, &o, &p, 1), 1);
                if ((std::fabs(s - (joint + past)) > 1e-4 || std::fabs(o - offset) > 1e-4) && ++misses <= 10)
                    ADD_FAILURE() << "joint " << joint << " past " << past << " offset " << offset << ": station "
                                  << std::setprecision(10) << s << ", offset " << o;
            }
    EXPECT_EQ(misses, 0);
}

// The compound spiral given without its PI, and without its End too: laid
// out from its start along the tangent its End (or the element before)
// gives, it locates on the integrated curve, its worked-out PI is the one
// the file left out, and the save writes neither point it did not hold.
TEST_F(OtherProgramsRoadsTest, ACompoundSpiralWithoutItsPILocatesOnItsIntegratedCurve)
{
    const std::string xml = ReadBytes(RoadFile("compound_spiral_metric.xml"));
    const std::vector<FileElement> file = FileElements(xml);
    const Plane filePI = file[2].points.at("PI");
    const std::string withoutPI = Replaced(xml, "<PI>5444.903214 2275.185689</PI>", "");
    const std::string withoutEnd = Replaced(withoutPI, "<End>5593.062612 2593.562782</End></Spiral>", "</Spiral>");
    for (const bool endKept : { true, false }) {
        SCOPED_TRACE(endKept ? "without its PI" : "without its PI and End");
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(endKept ? withoutPI : withoutEnd), 1) << errorText;
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("locate nothing"), std::string::npos) << m;
        CAlignment* road = Alignment("Design", "Link Road");
        ASSERT_NE(road, nullptr);
        auto* compound = dynamic_cast<CSpiral*>(road->ElementAt(2));
        ASSERT_NE(compound, nullptr);
        EXPECT_EQ(compound->WhyLocatesNothing(), "");
        EXPECT_TRUE(compound->IsPIDerived());
        ASSERT_NE(compound->GetPI(), nullptr);
        EXPECT_NEAR(compound->GetPI()->GetEasting(), filePI.east, 1e-3);
        EXPECT_NEAR(compound->GetPI()->GetNorthing(), filePI.north, 1e-3);

        ExpectLocatedOnTheWalk(road, CurvatureWalk(file), 210.0, 860.0, 10.0, 0.0, 1, 1e-3);
        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        const std::string saved = SaveWithoutTime("saved.xml", request);
        EXPECT_EQ(saved.find("5444.9"), std::string::npos) << saved;
        auto ends = [](const std::string& text) {
            size_t count = 0;
            for (size_t at = text.find("<End>"); at != std::string::npos; at = text.find("<End>", at + 1))
                ++count;
            return count;
        };
        EXPECT_EQ(ends(saved), ends(endKept ? withoutPI : withoutEnd)) << saved;
    }
}

namespace other_programs_roads_test {

// A road by the curvature of its pieces (+ turning right), written as a
// design program writes it: lines and curves with their points, spirals
// with Start and, when asked, End, never a PI. Positions by Simpson over
// 1 cm steps.
std::string RoadWithoutSpiralPIs(const std::vector<std::tuple<char, double, double, double>>& pieces, bool spiralEnds)
{
    double east = 2000.0, north = 5000.0, heading = 30.0 * kRad;
    std::string out = "<LandXML version=\"1.2\"><Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" "
                      "volumeUnit=\"cubicMeter\" temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" "
                      "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>"
                      "<Alignments name=\"P\"><Alignment name=\"R\" staStart=\"0\"><CoordGeom>";
    auto point = [](const char* tag, double e, double n) {
        char text[128];
        std::snprintf(text, sizeof text, "<%s>%.6f %.6f</%s>", tag, n, e, tag);
        return std::string(text);
    };
    auto radius = [](double k) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", 1.0 / std::fabs(k));
        return k == 0.0 ? std::string("INF") : std::string(text);
    };
    for (const auto& [kind, length, k0, k1] : pieces) {
        const double e0 = east, n0 = north, h0 = heading;
        auto headingAt = [&](double t) { return h0 + k0 * t + (k1 - k0) * t * t / (2.0 * length); };
        const int steps = static_cast<int>(length / 0.01) / 2 * 2;
        const double h = length / steps;
        double se = 0.0, sn = 0.0;
        for (int i = 0; i <= steps; ++i) {
            const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
            se += w * std::sin(headingAt(i * h));
            sn += w * std::cos(headingAt(i * h));
        }
        east += se * h / 3.0;
        north += sn * h / 3.0;
        heading = headingAt(length);
        const bool right = k0 > 0.0 || k1 > 0.0;
        char open[256];
        if (kind == 'L') {
            std::snprintf(open, sizeof open, "<Line length=\"%.6f\">", length);
            out += open + point("Start", e0, n0) + point("End", east, north) + "</Line>";
        } else if (kind == 'C') {
            const double r = 1.0 / std::fabs(k0), side = right ? 1.0 : -1.0;
            std::snprintf(open, sizeof open, "<Curve rot=\"%s\" radius=\"%.6f\" length=\"%.6f\">", right ? "cw" : "ccw",
                r, length);
            out += open + point("Start", e0, n0)
                + point("Center", e0 + side * r * std::cos(h0), n0 - side * r * std::sin(h0))
                + point("End", east, north) + "</Curve>";
        } else {
            std::snprintf(open, sizeof open,
                "<Spiral length=\"%.6f\" radiusStart=\"%s\" radiusEnd=\"%s\" rot=\"%s\" spiType=\"clothoid\">", length,
                radius(k0).c_str(), radius(k1).c_str(), right ? "cw" : "ccw");
            out += open + point("Start", e0, n0) + (spiralEnds ? point("End", east, north) : std::string())
                + "</Spiral>";
        }
    }
    return out + "</CoordGeom></Alignment></Alignments></LandXML>";
}

} // namespace other_programs_roads_test

// Compound spirals of other forms without a PI (larger to smaller radius
// and back, either way round, out of a clothoid or out of an arc, with and
// without End): each locates on the integrated curvature.
TEST_F(OtherProgramsRoadsTest, CompoundSpiralsOfEachFormLocateWithoutAPI)
{
    struct Case {
        const char* name;
        double r1, r2, sign;
        bool outOfArc, withEnd;
    } cases[] = {
        { "600 to 250 right, out of a clothoid", 600.0, 250.0, 1.0, false, true },
        { "250 to 600 left, out of a clothoid, no End", 250.0, 600.0, -1.0, false, false },
        { "600 to 250 left, out of an arc", 600.0, 250.0, -1.0, true, true },
        { "250 to 600 right, out of an arc, no End", 250.0, 600.0, 1.0, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double k1 = c.sign / c.r1, k2 = c.sign / c.r2;
        const std::vector<std::tuple<char, double, double, double>> pieces = { { 'L', 100.0, 0.0, 0.0 },
            c.outOfArc ? std::make_tuple('C', 80.0, k1, k1) : std::make_tuple('S', 80.0, 0.0, k1),
            { 'S', 300.0, k1, k2 }, { 'C', 150.0, k2, k2 }, { 'S', 90.0, k2, 0.0 }, { 'L', 100.0, 0.0, 0.0 } };
        const std::string xml = RoadWithoutSpiralPIs(pieces, c.withEnd);
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("locate nothing"), std::string::npos) << m;
        CAlignment* road = Alignment("P", "R");
        ASSERT_NE(road, nullptr);
        const CurvatureWalk walk(FileElements(xml));
        int misses = 0;
        for (double d = 0.0; d <= 820.0; d += 10.0)
            for (double offset : { -3.5, 0.0, 3.5 }) {
                double azimuth = 0.0;
                const Plane on = walk.At(d, &azimuth);
                cogo_point_rec p = CogoPointAt(0, 0);
                double s = 0.0, o = 0.0;
                const bool located = road->PointAtStation(&p, d, offset, 1) == 1;
                const double miss = std::hypot(p.east - on.east - offset * std::cos(azimuth),
                    p.north - on.north + offset * std::sin(azimuth));
                if ((!located || miss > 1e-3 || road->StationOffsetAtPoint(&s, &o, &p, 1) != 1
                        || std::fabs(s - d) > 1e-3 || std::fabs(o - offset) > 1e-3)
                    && ++misses <= 6)
                    ADD_FAILURE() << "d " << d << " offset " << offset << ": located " << located << ", "
                                  << miss << " m off, station " << s << " offset " << o;
            }
        EXPECT_EQ(misses, 0);
    }
}
