// A field day with the point-database surface: a hundred stored points and
// two figures, its contours switched on in the Surface Manager, one more
// point stored into it, the surface chosen in Select Surface, and surface
// staking whose design elevation is the TIN's, checked against CGAL's
// linear interpolation in the Delaunay triangulation of the surface's
// final points (the library keeps its TIN the Delaunay triangulation of
// its points, breakline vertices included).
#include "CgalReference.h"
#include "stakeout/tests/StakeTestSupport.h"

#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "records/CFigureDatabase.h"
#include "surfaces/CSelectSurfaceDlg.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"

#include <cmath>
#include <random>

namespace kw_surface_field_day_test {

double FieldGround(double north, double east)
{
    return 100.0 + 3.0 * std::sin((east - 1000.0) / 15.0) + 0.05 * (north - 5000.0);
}

class SurfaceFieldDayTest : public StakeFixture {
protected:
    void SetUp() override
    {
        surf_registry_reset();
        lf_msg_free();
        lf_state = lf_engine_state();
        lf_opt = lf_options {};
        theSurfaceManager.RemoveAll();
        StakeFixture::SetUp();
        lf_settings_reset();
        lf_opt.interval = 1.0;
        // Elevations of slope order 0: linear in the TIN's triangles (the
        // shipped order 2 bends the surface through vertex slopes).
        lf_opt.dorder = 0;
        // The project's points are the document's (in memory: no table);
        // the station and backsight again in them.
        projectPoints.SetMemoryStore(true);
        theLandXmlDocument.SetProjectPoints(&projectPoints);
        database->AttachCollection(&projectPoints);
        Store(Point("1", 5000.0, 1000.0, 100.0, "CP"), 7);
        Store(Point("2", 5100.0, 1000.0, 101.0, "CP"), 7);
    }
    void TearDown() override
    {
        app->SetCurrentSurface(nullptr);
        StakeFixture::TearDown();
        theLandXmlDocument.SetProjectPoints(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        theSurfaceManager.RemoveAll();
        surf_registry_reset();
    }
    // A figure through the stored points of the ids, straight segments.
    void AddFigure(std::initializer_list<const char*> ids)
    {
        FigureRecord* figure = figures->NewFigure();
        figure->number = static_cast<int16_t>(figures->GetFigureCount() + 1);
        figure->created = 1;
        FigureNode* last = nullptr;
        for (const char* id : ids) {
            auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
            database->FindPoint(id)->ToCogoPoint(&node->point);
            node->figure = figure;
            node->previous = last;
            (last != nullptr ? last->next : figure->first_node) = node;
            last = node;
            ++figure->node_count;
        }
        figures->AddFigure(figure, false);
    }

    CCgPoints projectPoints;
};

} // namespace kw_surface_field_day_test
using namespace kw_surface_field_day_test;

TEST_F(SurfaceFieldDayTest, AStoredPointReachesTheSurfaceThatStakingInterpolates)
{
    // A hundred stored points over 100 m (1 and 2 are the station and
    // its backsight).
    std::mt19937 random(70);
    std::uniform_real_distribution<double> spread(2.0, 98.0);
    for (int i = 3; i <= 101; ++i) {
        const double north = 5000.0 + spread(random), east = 1000.0 + spread(random);
        Store(Point(std::to_string(i).c_str(), north, east, FieldGround(north, east), "GND"));
    }
    // Two figures: a kerb and a ditch.
    AddFigure({ "3", "4", "5", "6" });
    AddFigure({ "10", "11", "12" });
    CSurface* surface = CSurfaces::MakePointDatabaseSurface(theLandXmlDocument.GetSurfaceCollection());
    ASSERT_NE(surface, nullptr);
    app->SetCurrentSurface(nullptr);

    // Contours on, in the Surface Manager.
    CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
    manager->ShowModeless(1);
    manager->Refresh();
    UiPumpUntilIdle();
    CTreeCtrl& tree = manager->GetTree();
    HTREEITEM contours = manager->FindModeItem(surface, 0);
    ASSERT_NE(contours, nullptr);
    tree.EnsureVisible(contours);
    UiPumpUntilIdle();
    CRect text;
    ASSERT_TRUE(tree.GetItemRect(contours, &text, TRUE));
    UiClick(tree.GetSafeHwnd(), text.left - 8, text.CenterPoint().y);
    UiPumpUntilIdle();
    ASSERT_EQ(surface->IsLoaded(), 1);
    const surf* held = surf_find("POINTDATABASE");
    ASSERT_NE(held, nullptr);
    EXPECT_GT(held->nb, 0u); // the figures
    manager->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();

    // One more stored point, into the loaded surface without a reload,
    // though it is not the current surface.
    const double newNorth = 5050.0, newEast = 1050.0, newElevation = 140.0; // a mound
    Store(Point("102", newNorth, newEast, newElevation, "GND"));
    held = surf_find("POINTDATABASE");
    ASSERT_NE(held, nullptr);
    bool found = false;
    for (uint32_t i = 0; i < held->np; ++i)
        found = found || (held->point[i].x == newEast && held->point[i].y == newNorth);
    EXPECT_TRUE(found);

    // Select Surface: the surface, Continue.
    CSelectSurfaceDlg select;
    UiQueueIdleAction([&select] { select.SendMessage(WM_COMMAND, IDOK, 0); });
    ASSERT_EQ(select.DoModal(), IDOK);
    ASSERT_EQ(app->GetCurrentSurface(), surface);

    // The reference: CGAL's triangulation of the surface's final points.
    std::vector<std::array<double, 3>> finalPoints;
    for (uint32_t i = 0; i < held->np; ++i)
        finalPoints.push_back({ held->point[i].x, held->point[i].y, held->point[i].z });
    cgal_locator reference(finalPoints);

    bar.StartSurfaceStaking();
    Settle();
    struct Stake {
        double north, east;
    };
    const Stake stakes[] = { { 5050.0, 1050.0 }, { 5048.3, 1051.1 }, { 5052.0, 1047.5 }, { 5020.5, 1030.25 },
        { 5075.0, 1080.0 } };
    for (const Stake& s : stakes) {
        SCOPED_TRACE(std::to_string(s.north) + " " + std::to_string(s.east));
        double expected = 0;
        ASSERT_TRUE(reference.interpolate(s.east, s.north, expected));
        bar.UpdatePosition(s.north, s.east, 120.0, 0.0, 0.0);
        EXPECT_NEAR(bar.GetDesign().elevation, expected, 1e-6);
        EXPECT_NEAR(bar.GetCutFill(), 120.0 - expected, 1e-6);
    }
    // On the new point the design is its own elevation.
    bar.UpdatePosition(newNorth, newEast, 120.0, 0.0, 0.0);
    EXPECT_NEAR(bar.GetDesign().elevation, newElevation, 1e-6);
}
