// What the road geometry tests share: the LandXML test application (empty
// resource table, message recorder, temporary folder), the COGO library
// back at its start settings, points made from plain coordinates, and the
// polylines and arcs an element drew into a scene segment of its own.
#pragma once

#include "model/tests/LandXmlTestSupport.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spiral.h"
#include "foundation/tests/CogoTestPoints.h"
#include "platform/scene/Scene.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roads/CSpiral.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace road_test {

// xmllint's report: empty when the file is well-formed (and, with
// `schema`, valid against the LandXML 1.0 schema).
inline std::string Lint(const std::string& path, bool schema)
{
    std::string command = "xmllint --noout ";
    if (schema)
        command += "--schema '" + landxml_test::TestData("LandXML-1.0.xsd") + "' ";
    command += "'" + path + "' > '" + path + ".lint' 2>&1";
    return std::system(command.c_str()) == 0 ? std::string() : ReadBytes(path + ".lint");
}

constexpr double kRad = M_PI / 180.0;

// A plan position, and the one at an azimuth and distance from it, worked
// out here with the full-precision degree factor.
struct Plane {
    double east, north;
};

inline Plane Toward(Plane from, double azimuth, double distance)
{
    return { from.east + distance * std::sin(azimuth * kRad), from.north + distance * std::cos(azimuth * kRad) };
}

template <class Point> Point* MakePoint(double east, double north)
{
    auto* point = new Point();
    point->SetEasting(east);
    point->SetNorthing(north);
    return point;
}

// What an element drew into a fresh segment: the vertex count of each
// polyline, and the numbers of lines and circular arcs.
struct Drawn {
    std::vector<int> polylines;
    int lines = 0;
    int arcs = 0;
};

// The keys of the open segment's own geometry by type ("polyline",
// "marker", ...).
inline std::map<std::string, std::vector<SceneKey>> GeometryByType()
{
    std::map<std::string, std::vector<SceneKey>> items;
    scene_begin_contents_search(".", "geometry");
    std::string type;
    SceneKey key = kSceneNoKey;
    while (scene_find_contents(&type, &key))
        items[type].push_back(key);
    scene_end_contents_search();
    return items;
}

// A polyline's vertices: x, y, z of each.
inline std::vector<float> PolylinePoints(SceneKey polyline)
{
    int count = 0;
    std::vector<float> points(3 * 100000);
    scene_show_polyline(polyline, &count, points.data());
    points.resize(3 * static_cast<size_t>(count));
    return points;
}

class RoadTest : public landxml_test::LandXmlTest {
protected:
    void SetUp() override
    {
        LandXmlTest::SetUp();
        cogo_point_reset_settings();
        cogo_element_reset();
        cogo_spiral_reset();
    }

    // Saves the document as `request` asks, to `name` in the test's folder,
    // and answers the file's text without its time stamp.
    std::string SaveWithoutTime(const char* name, LandXmlSaveRequest request)
    {
        request.fileName = CString(PathIn(name));
        EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
        return std::regex_replace(ReadBytes(PathIn(name)), std::regex(" date=\"[^\"]*\" time=\"[^\"]*\""), "");
    }
    // Runs `draw` with a new segment open and reports what it holds.
    template <class Draw> Drawn DrawnBy(Draw draw)
    {
        const SceneKey segment = scene_open_segment("");
        draw();
        std::map<std::string, std::vector<SceneKey>> items = GeometryByType();
        scene_close_segment();
        Drawn drawn;
        drawn.arcs = static_cast<int>(items["circular arc"].size());
        drawn.lines = static_cast<int>(items["line"].size());
        for (SceneKey polyline : items["polyline"])
            drawn.polylines.push_back(static_cast<int>(PolylinePoints(polyline).size() / 3));
        scene_delete_by_key(segment);
        return drawn;
    }
};

} // namespace road_test
