// The sectional camera: where it looks from and at for a setup line, and the
// setups it refuses (leaving the camera as it was).
#include "MapTestSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

namespace {

// A point made without the last argument carries the no-value mark as its elevation, which is how
// the tests get a point known only in plan.
cogo_point_rec sectionalPoint(double east, double north, double elevation = cogo_no_value)
{
    cogo_point_rec p {};
    cogo_point_init(&p);
    p.east = east;
    p.north = north;
    p.elevation = elevation;
    return p;
}

class SectionalCamera : public MapTest {
protected:
    // Reads the camera back from the scene by the view's key, so the tests check what the scene
    // holds after the call.
    SceneCamera Camera()
    {
        SceneCamera c;
        scene_show_camera_by_key(view->GetSceneKey(), &c);
        return c;
    }
};

TEST_F(SectionalCamera, MissingElevationsStandOnThePlansLevel)
{
    const cogo_point_rec occupied = sectionalPoint(500, 800, 20);
    const cogo_point_rec backsight = sectionalPoint(530, 840); // no elevation
    const cogo_point_rec station = sectionalPoint(560, 790);
    ASSERT_TRUE(view->SetSectionalCamera(&occupied, &backsight, &station, 6.0));
    const SceneCamera c = Camera();
    // The backsight's local elevation is 0, not its no-value mark.
    const double targetZ = model->ToLocalZ(20.0) / 2.0 + 3.0;
    // The target stands halfway along the setup line: (500 + 530) / 2 = 515 east and (800 + 840) /
    // 2 = 820 north.
    EXPECT_NEAR(c.target[0], model->ToLocalX(515.0), 1e-9);
    EXPECT_NEAR(c.target[1], model->ToLocalY(820.0), 1e-9);
    EXPECT_NEAR(c.target[2], targetZ, 1e-9);
    EXPECT_NEAR(c.position[0], model->ToLocalX(560.0), 1e-9);
    EXPECT_NEAR(c.position[1], model->ToLocalY(790.0), 1e-9);
    // The eye takes the target's height, since the station has no elevation of its own, so the
    // sight is level.
    EXPECT_NEAR(c.position[2], targetZ, 1e-9);
    // The setup line is 50 long (30 east, 40 north) and the section 6 high; both are expected a
    // tenth larger, 55 and 6.6.
    EXPECT_NEAR(c.width, 55.0, 1e-9);
    EXPECT_NEAR(c.height, 6.6, 1e-9);
    EXPECT_EQ(c.projection, SceneProjection::Perspective);
}

TEST_F(SectionalCamera, SetupsWithNothingToLookAtLeaveTheCamera)
{
    // The first two cases differ in elevation (20 against 25, and a station at 30 over a middle at
    // 20), so their refusal has to rest on plan position alone.
    const struct {
        const char* name;
        cogo_point_rec occupied, backsight, station;
        double height;
    } cases[] = {
        { "points on one spot", sectionalPoint(500, 800, 20), sectionalPoint(500, 800, 25), sectionalPoint(560, 790),
            5.0 },
        { "station at the middle", sectionalPoint(500, 800, 20), sectionalPoint(540, 840, 20),
            sectionalPoint(520, 820, 30), 5.0 },
        { "station without position", sectionalPoint(500, 800, 20), sectionalPoint(540, 840, 20),
            sectionalPoint(cogo_no_value, cogo_no_value), 5.0 },
        { "no height", sectionalPoint(500, 800, 20), sectionalPoint(540, 840, 20), sectionalPoint(560, 790), 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, so a case that moves the camera does not make the later ones
        // fail too.
        const SceneCamera before = Camera();
        EXPECT_FALSE(view->SetSectionalCamera(&c.occupied, &c.backsight, &c.station, c.height));
        const SceneCamera after = Camera();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(after.position[i], before.position[i]);
            EXPECT_EQ(after.target[i], before.target[i]);
        }
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.projection, before.projection);
    }
}

} // namespace
