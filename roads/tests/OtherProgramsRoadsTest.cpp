// Road files written by other programs (testdata/landxml/roads, see the
// README there): each element's length, start and end as the file gives
// them; stations against the test's own integration of the centre line's
// curvature; spirals the file gives without a PI; a save and a reload that
// keep every element and value read.
#include "roads/tests/RoadTestSupport.h"

#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CProfAlign.h"
#include "roads/CProfile.h"
#include "roads/CSpiral.h"
#include "roads/VerticalElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace road_test;

namespace {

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

    // The point at distance d from the start.
    Plane At(double d) const
    {
        Plane p = m_start;
        double heading = m_azimuth;
        for (const FileElement& e : m_elements) {
            const double length = e.Number("length");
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
            if (d <= length)
                return p;
            heading = headingAt(length);
            d -= length;
        }
        return p;
    }

private:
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

    // Every 5 m along the road, on the centre line and 3.5 to either side,
    // against the walk by curvature.
    static void ExpectStationsOnTheWalk(CAlignment* road, const std::vector<FileElement>& file, double tolerance)
    {
        const CurvatureWalk walk(file);
        double total = 0.0;
        for (const FileElement& e : file)
            total += e.Number("length");
        for (double d = 0.0; d <= total; d += 5.0) {
            SCOPED_TRACE(d);
            const double station = road->GetStaStart() + d;
            const Plane on = walk.At(d);
            const Plane ahead = walk.At(std::min(d + 0.01, total));
            const Plane behind = walk.At(std::max(d - 0.01, 0.0));
            const double azimuth = std::atan2(ahead.east - behind.east, ahead.north - behind.north);
            for (double offset : { -3.5, 0.0, 3.5 }) {
                cogo_point_rec p = CogoPointAt(0, 0);
                ASSERT_EQ(road->PointAtStation(&p, station, offset, 1), 1);
                EXPECT_NEAR(p.east, on.east + offset * std::cos(azimuth), tolerance) << offset;
                EXPECT_NEAR(p.north, on.north - offset * std::sin(azimuth), tolerance) << offset;
                double s = 0, o = 0;
                ASSERT_EQ(road->StationOffsetAtPoint(&s, &o, &p, 0), 1);
                EXPECT_NEAR(s, station, 1e-3);
                EXPECT_NEAR(o, offset, 1e-3);
            }
        }
    }
};

} // namespace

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
        // Nothing is said to be left without a point.
        EXPECT_TRUE(messages.empty()) << messages.front();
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
