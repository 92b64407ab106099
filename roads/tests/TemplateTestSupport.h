// What the template tests share: a straight road "R" going north from
// (E 1000, N 5000), 100 long from station 0, on a level profile at
// elevation 100, and LandXML text for its templates.
#pragma once

#include "roads/tests/RoadTestSupport.h"

#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CGradeModel.h"
#include "roads/CProfile.h"

#include <cstdio>
#include <string>

namespace template_test {

// A zone of constant width and cross slope (percent) over the road.
inline std::string ZoneXml(int priority, double width, double slope, const std::string& modifiers = "",
    double end = 100.0, const char* category = "road_surface")
{
    char text[512];
    std::snprintf(text, sizeof text,
        "<Zone priority=\"%d\" category=\"%s\" staStart=\"0\" staEnd=\"%g\" startWidth=\"%g\" "
        "endWidth=\"%g\" "
        "startVertValue=\"%g\" startVertType=\"slope\" endVertValue=\"%g\" endVertType=\"slope\">",
        priority, category, end, width, width, slope, slope);
    return text + modifiers + "</Zone>";
}

inline std::string SideXml(const char* side, const std::string& zones)
{
    return std::string("<Zones side=\"") + side + "\">" + zones + "</Zones>";
}

// The road, then `templates` (GradeModel elements and whatever else is to
// stand beside the road set).
inline std::string RoadWithTemplates(
    const std::string& templates, const std::string& insideRoad = "", double length = 100.0)
{
    char road[512];
    std::snprintf(road, sizeof road,
        "<LandXML><Alignments name=\"S\"><Alignment name=\"R\" length=\"%g\" staStart=\"0\">"
        "<CoordGeom><Line><Start>5000 1000</Start><End>%g 1000</End></Line></CoordGeom>"
        "<Profile name=\"P\"><ProfAlign name=\"Level\"><PVI>0 100</PVI><PVI>%g 100</PVI></ProfAlign>"
        "</Profile>",
        length, 5000.0 + length, length);
    return road + insideRoad + "</Alignment></Alignments>" + templates + "</LandXML>";
}

// One grade model "M" with one template "Main" of road R holding `sides`.
inline std::string OneTemplate(const std::string& sides)
{
    return "<GradeModel name=\"M\"><GradeSurface name=\"Main\" alignmentRef=\"R\" "
           "surfaceType=\"finalSurface\">"
        + sides + "</GradeSurface></GradeModel>";
}

class TemplateTest : public road_test::RoadTest {
protected:
    static CAlignment* Road()
    {
        auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("S"));
        return set != nullptr ? set->Find("R") : nullptr;
    }
    // The road's first template, with the road's level profile chosen.
    static CGradeSurface* FirstTemplate()
    {
        CAlignment* road = Road();
        if (road == nullptr)
            return nullptr;
        CProfile* profile = road->GetProfiles().Find("P");
        road->GetRoadSettings().profile
            = profile != nullptr ? profile->GetProfAligns().Find("Level") : nullptr;
        const std::vector<RoadTemplate> templates = FindRoadTemplates("R");
        return templates.empty() ? nullptr : templates.front().surface;
    }
    static std::vector<double> PairsOf(const CCrossSectSurf* surface)
    {
        return surface != nullptr && !surface->GetPntLists().empty()
            ? surface->GetPntLists().front()->GetValues()
            : std::vector<double>();
    }
};

} // namespace template_test
