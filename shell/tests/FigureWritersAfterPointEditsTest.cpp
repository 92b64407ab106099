// Line work of other kinds follows its points through the tools that move
// them: a closed building with an arc side, a figure begun in spline mode
// and a figure that passes one point twice, in the project as the program
// opens it. After Rotate/Translate/Scale moves some of their points, the
// DXF polylines and the figures shapefile start, end and pass through each
// point as it now is, the LandXML file places every chain point there, and
// the building's area, the length of its sides and a Station/Offset along
// one are those of its points with the arc through them.
#include "LineWorkExports.h"
#include "ProjectFixture.h"

#include "cogotools/CRotateTranslateScaleDlg.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "shell/MessageDlg.h"

#include <cmath>
#include <map>

namespace kw_figure_writers_after_point_edits_test {

using At = line_work_exports::Position;

class FigureWritersAfterPointEditsTest : public SiteProjectTest {
protected:
    void SetUp() override
    {
        SiteProjectTest::SetUp();
        points = &doc->m_pointDatabase;
        figures = app->GetFigureDatabase();

        // A building with its north side an arc through 4 (centre
        // (20, 15), radius 25 from the corner 1).
        Store("1", 0, 0);
        Store("2", 40, 0);
        Store("3", 40, 30);
        Store("4", 20, 40);
        Store("5", 0, 30);
        building
            = Line({ { "1", LineCommandStraight }, { "2", LineCommandStraight }, { "3", LineCommandStraight },
                       { "4", LineCommandArcThroughPoint }, { "5", LineCommandStraight } },
                Code("BLDG"));
        figures->CloseFigure(building);
        // A curved kerb begun in spline mode, ending straight.
        Store("11", 100, 0);
        Store("12", 110, 8);
        Store("13", 120, 10);
        Store("14", 130, 8);
        Store("15", 140, 0);
        spline = Line({ { "11", LineCommandSpline }, { "12", LineCommandSpline }, { "13", LineCommandSpline },
                          { "14", LineCommandSpline }, { "15", LineCommandStraight } },
            Code("KERB"));
        // A fence that comes back to its second post and goes on.
        Store("21", 200, 0);
        Store("22", 220, 0);
        Store("23", 220, 20);
        Store("24", 200, 20);
        Store("25", 240, 10);
        twice = Line(
            { { "21", LineCommandStraight }, { "22", LineCommandStraight }, { "23", LineCommandStraight },
                { "24", LineCommandStraight }, { "22", LineCommandStraight }, { "25", LineCommandStraight } },
            Code("FENCE"));
    }

    fcf_feature_rec* Code(const char* name)
    {
        fcf_feature_rec* last = cogo_fcf_first();
        while (last != nullptr && last->next != nullptr)
            last = last->next;
        fcf_feature_rec* entry = cogo_fcf_insert(last, nullptr);
        std::snprintf(entry->name, sizeof entry->name, "%s", name);
        return entry;
    }

    // Local coordinates on a UTM-sized origin.
    void Store(const char* id, double east, double north)
    {
        cogo_point_rec record;
        cogo_point_init(&record);
        std::snprintf(record.id, sizeof record.id, "%s", id);
        record.east = kEast + east;
        record.north = kNorth + north;
        record.elevation = 20.0;
        ASSERT_EQ(points->StorePoint(&record, 1, 1, cogo_role_measured(), 0, 0, 1, 0, 0, 1), 1) << id;
    }

    FigureRecord* Line(const std::vector<std::pair<const char*, int>>& steps, fcf_feature_rec* code)
    {
        FigureRecord* figure = nullptr;
        for (const auto& [id, command] : steps) {
            cogo_point_rec record;
            cogo_point_init(&record);
            EXPECT_EQ(points->GetPointRecord(&record, id), 1) << id;
            FigureRecord* made = figures->AddPointToFigure(&record, command, code, figure, 0, 0);
            if (figure == nullptr)
                figure = made;
            EXPECT_EQ(made, figure) << id;
        }
        return figure;
    }

    At Truth(const std::string& id) const
    {
        const CCgPoint* point = points->FindPoint(id.c_str());
        EXPECT_NE(point, nullptr) << id;
        return point != nullptr ? At { point->GetX(), point->GetY() } : At { 0, 0 };
    }

    // Rotate/Translate/Scale as the crew uses it: a shift typed into the
    // translation page, Adjust Points, the range typed into its prompt.
    void Translate(const char* range, const char* north, const char* east)
    {
        CRotateTranslateScaleDlg* dlg = app->GetRotateTranslateScaleDlg();
        dlg->Begin(nullptr);
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CRotateTranslateScaleDlg::IdPageTranslate, BN_CLICKED), 0);
        UiPumpUntilIdle();
        for (auto [box, text] : { std::pair { CRotateTranslateScaleDlg::IdAxis0, north },
                 std::pair { CRotateTranslateScaleDlg::IdAxis1, east } }) {
            CWnd& edit = dlg->GetBox(box);
            edit.SetFocus();
            UiPumpUntilIdle();
            edit.SetWindowText("");
            UiTypeText(text);
            UiPumpUntilIdle();
        }
        dlg->GetBox(CRotateTranslateScaleDlg::IdAxis2).SetFocus();
        UiPumpUntilIdle();
        const std::string wanted = range;
        UiQueueIdleAction([wanted] {
            CWnd* active = CWnd::GetActiveWindow();
            auto* ask = active != nullptr
                ? dynamic_cast<CMessageDlg*>(CWnd::FromHandlePermanent(active->GetSafeHwnd()))
                : nullptr;
            ASSERT_NE(ask, nullptr);
            ask->SetDlgItemText(CMessageDlg::IDC_TEXT, wanted.c_str());
            ask->SendMessage(WM_COMMAND, IDOK, 0);
        });
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
    }

    // The points of the figure in order; without `middles`, an arc's
    // middle point (which a writer draws the arc through, not to) is left
    // out.
    static std::vector<std::string> Ids(const FigureRecord* figure, bool middles = true)
    {
        std::vector<std::string> ids;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            if (middles || node->node_type == FigureNodeStraight || node->node_type == FigureNodeSpline)
                ids.push_back(node->point.id);
        return ids;
    }

    static bool Near(At a, At b) { return std::hypot(a.east - b.east, a.north - b.north) < 1e-6; }

    // Each figure's drawn line against its points as they are now: it
    // starts on its first point, ends on its last (the first again when
    // closed), passes through every point, and a straight figure has a
    // vertex per point in order.
    void ExpectDrawn(const char* writer, const FigureRecord* figure, const std::vector<At>& drawn)
    {
        SCOPED_TRACE(std::string(writer) + " " + figure->code->name);
        const std::vector<std::string> ids = Ids(figure, false);
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(Near(drawn.front(), Truth(ids.front())))
            << "starts at " << drawn.front().east << "," << drawn.front().north << " for " << ids.front();
        const std::string last = figure->closed != 0 ? ids.front() : ids.back();
        EXPECT_TRUE(Near(drawn.back(), Truth(last)))
            << "ends at " << drawn.back().east << "," << drawn.back().north << " for " << last;
        for (const std::string& id : ids) {
            bool through = false;
            for (const At& vertex : drawn)
                through |= Near(vertex, Truth(id));
            EXPECT_TRUE(through) << "no vertex on " << id;
        }
        if (figure == twice) {
            ASSERT_EQ(drawn.size(), ids.size());
            for (size_t k = 0; k < ids.size(); ++k)
                EXPECT_TRUE(Near(drawn[k], Truth(ids[k]))) << "vertex " << k << " for " << ids[k];
        }
    }

    // A point on the site's own grid: squares of UTM-sized coordinates
    // would cancel away the millimetres.
    At Local(const char* id) const
    {
        const At at = Truth(id);
        return At { at.east - kEast, at.north - kNorth };
    }

    // The building's arc side from 3 through 4 to 5 as the points now are:
    // centre, radius, start angle and the signed sweep that passes 4.
    struct Arc {
        double east, north, radius, start, sweep;
    };
    Arc ArcSide() const
    {
        const At a = Local("3"), m = Local("4"), b = Local("5");
        const double d = 2
            * (a.east * (m.north - b.north) + m.east * (b.north - a.north) + b.east * (a.north - m.north));
        const double a2 = a.east * a.east + a.north * a.north, m2 = m.east * m.east + m.north * m.north,
                     b2 = b.east * b.east + b.north * b.north;
        Arc arc {};
        arc.east = (a2 * (m.north - b.north) + m2 * (b.north - a.north) + b2 * (a.north - m.north)) / d;
        arc.north = (a2 * (b.east - m.east) + m2 * (a.east - b.east) + b2 * (m.east - a.east)) / d;
        arc.radius = std::hypot(a.east - arc.east, a.north - arc.north);
        auto angle = [&](At p) { return std::atan2(p.north - arc.north, p.east - arc.east); };
        auto wrap = [](double x) { return x - 2 * M_PI * std::floor(x / (2 * M_PI)); };
        arc.start = angle(a);
        arc.sweep = wrap(angle(b) - arc.start);
        if (wrap(angle(m) - arc.start) > arc.sweep)
            arc.sweep -= 2 * M_PI;
        return arc;
    }

    // The building's area from its points: the straight sides and the arc,
    // walked finely enough that the walk's own error is far below the
    // tolerance.
    double BuildingArea() const
    {
        const Arc arc = ArcSide();
        std::vector<At> ring { Local("1"), Local("2"), Local("3") };
        const int steps = 200000;
        for (int k = 1; k < steps; ++k) {
            const double t = arc.start + arc.sweep * k / steps;
            ring.push_back({ arc.east + arc.radius * std::cos(t), arc.north + arc.radius * std::sin(t) });
        }
        ring.push_back(Local("5"));
        double twiceArea = 0;
        for (size_t k = 0; k < ring.size(); ++k) {
            const At p = ring[k], q = ring[(k + 1) % ring.size()];
            twiceArea += p.east * q.north - q.east * p.north;
        }
        return std::fabs(twiceArea) / 2;
    }

    // Station/Offset along the building's east side (2 to 3) of a point a
    // metre outside its middle, and the length of its arc side.
    void ExpectMeasuresAlongTheBuilding()
    {
        const FigureNode* second = building->first_node->next;
        const FigureNode* third = second->next;
        ASSERT_EQ(std::string(second->point.id), "2");
        ASSERT_EQ(std::string(third->point.id), "3");
        const At from = Local("2"), to = Local("3");
        const double length = std::hypot(to.east - from.east, to.north - from.north);
        const double ue = (to.east - from.east) / length, un = (to.north - from.north) / length;
        cogo_point_rec probe;
        cogo_point_init(&probe);
        // Half way along, a metre to the right (east of a side run north).
        probe.east = kEast + from.east + ue * length / 2 + un;
        probe.north = kNorth + from.north + un * length / 2 - ue;
        probe.elevation = 20.0;
        double station = 0, offset = 0;
        ASSERT_TRUE(CFigureDatabase::StationOffsetOnSegment(second, probe, &station, &offset, nullptr));
        EXPECT_NEAR(station, length / 2, 1e-6);
        EXPECT_NEAR(std::fabs(offset), 1.0, 1e-6);
        EXPECT_NEAR(CFigureDatabase::GetSegmentLength(second, true), length, 1e-6);
        const Arc arc = ArcSide();
        EXPECT_NEAR(CFigureDatabase::GetSegmentLength(third, true), arc.radius * std::fabs(arc.sweep), 1e-6);
    }

    void ExpectEveryWriterFollows(const char* when)
    {
        SCOPED_TRACE(when);
        std::vector<const FigureRecord*> listed;
        for (const FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
            listed.push_back(f);
        ASSERT_EQ(listed.size(), 3u);

        ASSERT_TRUE(line_work_exports::WriteDxfLines(folder + "lines.dxf"));
        const auto polylines = line_work_exports::ReadDxfPolylines(folder + "lines.dxf");
        ASSERT_EQ(polylines.size(), listed.size());
        const auto shapes = line_work_exports::ExportShapes(folder + "Site_PolyLine");
        ASSERT_EQ(shapes.size(), listed.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            ExpectDrawn("DXF", listed[i], polylines[i]);
            ExpectDrawn("shapefile", listed[i], shapes[i]);
        }

        ASSERT_TRUE(line_work_exports::SaveLandXml(folder + "lines.xml"));
        const auto written = line_work_exports::ReadLandXml(folder + "lines.xml").points;
        for (const FigureRecord* figure : listed)
            for (const std::string& id : Ids(figure)) {
                auto it = written.find(id);
                ASSERT_NE(it, written.end()) << id;
                EXPECT_TRUE(Near(it->second, Truth(id))) << "LandXML " << id;
            }

        double area = 0, perimeter = 0;
        ASSERT_TRUE(CFigureDatabase::GetFigureArea(building, &area, &perimeter));
        EXPECT_NEAR(area, BuildingArea(), 1e-4);
        ExpectMeasuresAlongTheBuilding();
    }

    static constexpr double kEast = 500000.0;
    static constexpr double kNorth = 5400000.0;
    CPointDatabase* points = nullptr;
    CFigureDatabase* figures = nullptr;
    FigureRecord* building = nullptr;
    FigureRecord* spline = nullptr;
    FigureRecord* twice = nullptr;
};

} // namespace kw_figure_writers_after_point_edits_test
using namespace kw_figure_writers_after_point_edits_test;

TEST_F(FigureWritersAfterPointEditsTest, RotateTranslateScaleMovesTheLineWorkWithItsPoints)
{
    ExpectEveryWriterFollows("as measured");
    // The arc's start and middle, the spline's first and an inner point,
    // the post the fence passes twice.
    std::map<std::string, At> before;
    const std::vector<std::string> moved { "3", "4", "11", "12", "22" };
    for (const std::string& id : moved)
        before[id] = Truth(id);
    Translate("3,4,11,12,22", "0.5", "0.25");
    for (const std::string& id : moved) {
        // The shift lands where it was typed (north first, then east).
        EXPECT_NEAR(Truth(id).north - before[id].north, 0.5, 1e-9) << id << BoxTexts();
        EXPECT_NEAR(Truth(id).east - before[id].east, 0.25, 1e-9) << id;
    }
    EXPECT_NEAR(Truth("2").east, kEast + 40, 1e-9);
    ExpectEveryWriterFollows("after the translation");
}

TEST_F(FigureWritersAfterPointEditsTest, ARenameOfAPointUsedTwiceAndADeleteOfASplineStartReachEveryWriter)
{
    ASSERT_EQ(points->RenamePoint("22", "22A"), 1) << BoxTexts();
    EXPECT_EQ(Ids(twice), (std::vector<std::string> { "21", "22A", "23", "24", "22A", "25" }));
    // The kerb then begins in spline mode at its second point.
    ASSERT_TRUE(points->DeletePoint(points->FindPoint("11"))) << BoxTexts();
    ASSERT_FALSE(Ids(spline).empty());
    EXPECT_EQ(Ids(spline).front(), "12");
    ExpectEveryWriterFollows("after the rename and the delete");
}
