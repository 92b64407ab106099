// What the road staking tests and the tests of lengths typed on the ground
// share: the combined scale factor switched on for a test, a straight road,
// the road editors' project under a factor, and Stake Alignment driven on a
// road with the stake bar on a hand-held screen.
#pragma once

#include "RoadEditorTestSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/tests/ScaleFactorScope.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignStakeDlg.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeBar.h"
#include "ui/tests/DialogDriving.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace road_stake_support {

// The factor of a project far from its projection's central line.
constexpr double kGroundFactor = 0.99962;

// A road of one line `length` long from (east, north) on `bearing` degrees
// from grid north, stations from `start`, under the document's alignment
// collection (not entered in a road set).
inline std::unique_ptr<CAlignment> MakeStraightRoad(const char* name, double start, double length,
    double bearing = 0.0, double east = 1000.0, double north = 5000.0)
{
    auto road = std::make_unique<CAlignment>(theLandXmlDocument.GetAlignmentCollection());
    road->SetName(name);
    road->SetStaStart(start);
    road->SetLength(length);
    auto* geometry = new CCoordGeom(road->GetCoordGeomCollection());
    road->GetCoordGeomCollection()->AddTail(geometry);
    const double radians = bearing * M_PI / 180.0;
    cogo_point_rec a, b;
    cogo_point_init(&a);
    cogo_point_init(&b);
    a.east = east;
    a.north = north;
    b.east = east + length * std::sin(radians);
    b.north = north + length * std::cos(radians);
    auto* line = new CLine(geometry);
    line->SetFromPoints(&a, &b);
    line->SetStaStart(start);
    geometry->GetGeometry().AddTail(line);
    return road;
}

// The road editors under the combined scale factor kGroundFactor, with an
// alignment editor to own them.
class GroundLengthsFixture : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        scale.emplace(kGroundFactor);
    }
    void TearDown() override
    {
        scale.reset();
        RoadEditorFixture::TearDown();
    }

    std::optional<ScaleFactorScope> scale;
    CAlignEditorDlg owner;
};

// Stake Alignment on `road` for a GNSS rover (no station setup, no
// turning); UseStakeBar gives it the stake bar on a hand-held screen.
class RoadStakeFixture : public RoadEditorFixture, public DialogDriving {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        app->SetInstrumentType(4);
    }
    void TearDown() override
    {
        CloseStaking();
        dialog.reset();
        frame.reset();
        road.reset();
        scale.reset();
        RoadEditorFixture::TearDown();
    }

    void UseStakeBar()
    {
        frame = std::make_unique<BarFrame>(app.get(), 320, 240);
        // On a hand-held screen the dialog makes way for the stake bar.
        app->SetLayout(1151);
        app->SetLandscape(true);
    }
    void CloseStaking()
    {
        if (frame == nullptr)
            return;
        if (CMainFrame* main = app->GetMainFrame())
            main->ShowStakeBar(0, nullptr, nullptr, 0, 0, 0.0, 0.0);
    }
    CStakeBar* Bar() { return app->GetMainFrame()->GetStakeBar(); }

    // A new Stake Alignment on `on`, shown.
    CAlignStakeDlg& Open(CAlignment* on, int fresh = 1)
    {
        dialog = std::make_unique<CAlignStakeDlg>();
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        dialog->SetRoad(on, fresh);
        UiPumpUntilIdle();
        return *dialog;
    }
    void Click(UINT id)
    {
        CWnd* button = dialog->GetDlgItem(static_cast<int>(id));
        ASSERT_NE(button, nullptr) << id;
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    std::string Box(UINT id) { return DialogDriving::Text(*dialog->GetDlgItem(static_cast<int>(id))); }

    std::optional<ScaleFactorScope> scale;
    std::unique_ptr<CAlignment> road;
    std::unique_ptr<CAlignStakeDlg> dialog;
    std::unique_ptr<BarFrame> frame;
};

} // namespace road_stake_support
