// The COGO tools that talk to the instrument, against scripted devices: the
// map select tool turning a robotic total station to a map location (the
// positioning command's angles), and trilateration taking its distances
// from a laser distance meter.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CMapSelectToolbar.h"
#include "cogotools/CTrilaterationDlg.h"
#include "measure/CManualDistDlg.h"
#include "measure/CSetupManager.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/tests/T2FakeInstrument.h"

#include <cmath>

namespace kw_tools_with_instrument_test {

using t2test::GeoComTurn;
using t2test::Printable;

class ToolsWithInstrument : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        instrument = app->GetInstrument();
        instrument->SetShowWaitWindows(0);
        ASSERT_TRUE(fake.IsReady());
    }
    void TearDown() override
    {
        instrument->Disconnect();
        responder.Stop();
        CogoToolsFixture::TearDown();
    }
    // A station at (E 0, N 0, 100) with its backsight at azimuth 0, read
    // `circle` on the horizontal circle.
    void Station(double circle, double hi, double ht)
    {
        Point("STN", 0, 0, 100);
        CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
        setup->SetStationPoint("STN");
        setup->SetBacksightAzimuth(0.0);
        setup->SetInstrumentHeight(hi);
        setup->SetReferences({ circle, 90.0, 100.0, ht });
        instrument->SetObservation(hi, 4);
        instrument->SetObservation(ht, 1);
        ASSERT_EQ(instrument->IsSetupComplete(), 1);
    }
    std::string TurnSentFor(const cogo_point_rec& location)
    {
        Frame()->ShowMapSelectToolbar(1, &location);
        UiPumpUntilIdle();
        CMapSelectToolbar* bar = Frame()->GetMapSelectToolbar();
        EXPECT_TRUE(bar->GetTurnButton().IsWindowEnabled());
        const size_t before = fake.Received().size();
        UiClickCenter(bar->GetTurnButton().GetSafeHwnd());
        UiPumpUntilIdle();
        return t2test::GeoComAsTabled(fake.Received().substr(before));
    }
    static cogo_point_rec At(double east, double north, double elevation)
    {
        cogo_point_rec r;
        cogo_point_init(&r);
        r.east = east;
        r.north = north;
        r.elevation = elevation;
        return r;
    }

    CT2Instrument* instrument = nullptr;
    FakeSerialDevice fake;
    t2test::Responder responder { fake };
};

TEST_F(ToolsWithInstrument, MapSelectTurnsTheRobotToTheLocation)
{
    app->SetInstrumentType(2);
    t2test::ConnectGeoComRobot(*instrument, fake);
    struct Case {
        const char* what;
        double circle, hi, ht;
        cogo_point_rec location;
        double horizontal, zenith;
    } cases[] = {
        { "north-east, level", 0, 1.5, 1.5, At(100, 100, 100), 45, 90 },
        { "circle reading 10", 10, 1.5, 1.5, At(100, 100, 100), 55, 90 },
        // The instrument above the target: it points down.
        { "HI 2.0, HT 0.5", 0, 2.0, 0.5, At(0, 100, 100), 0, 90 + std::atan(1.5 / 100) * 180 / M_PI },
        // A location without elevation is turned to horizontally.
        { "no elevation", 0, 2.0, 0.5, At(-100, 0, cogo_no_value), 270, 90 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station(c.circle, c.hi, c.ht);
        const std::string sent = TurnSentFor(c.location);
        EXPECT_NE(sent.find(GeoComTurn(c.horizontal, c.zenith)), std::string::npos) << Printable(sent);
    }
    // The instrument turns to a circle reading, which the direction type
    // does not touch: a south azimuth project points at the same place.
    units->SetDirectionType(1, 0);
    Station(0, 1.5, 1.5);
    const std::string sent = TurnSentFor(At(100, 100, 100));
    EXPECT_NE(sent.find(GeoComTurn(45, 90)), std::string::npos) << Printable(sent);
}

TEST_F(ToolsWithInstrument, WithoutACompleteSetupTheToolCannotTurn)
{
    app->SetInstrumentType(2);
    t2test::ConnectGeoComRobot(*instrument, fake);
    const cogo_point_rec location = At(10, 10, 100);
    Frame()->ShowMapSelectToolbar(1, &location);
    UiPumpUntilIdle();
    EXPECT_FALSE(Frame()->GetMapSelectToolbar()->GetTurnButton().IsWindowEnabled());
}

TEST_F(ToolsWithInstrument, TrilaterationTakesItsDistancesFromTheLaser)
{
    app->SetInstrumentType(2);
    t2test::AimAt(*instrument, fake, 0x10008);
    fake.Answer("cfm\r\n", "?\r");
    ASSERT_EQ(instrument->Connect(), 1);
    Point("1", 0, 0, 12.5);
    Point("2", 100, 0, 20);
    CTrilaterationDlg* dlg = app->GetSetupManager()->GetTrilaterationDlg();
    app->GetSetupManager()->StartTrilateration();
    UiPumpUntilIdle();
    Type(dlg->GetPoint1Box(), "1");
    Type(dlg->GetPoint2Box(), "2");
    Leave(*dlg->GetButton2());
    UiQueueIdleAction([] {
        auto* add = ActiveDialog<CTrilatPointDlg>();
        ASSERT_NE(add, nullptr);
        add->SendMessage(WM_COMMAND, IDOK, 0);
    });
    UiClickCenter(dlg->GetDlgItem(CTrilaterationDlg::IdAddPoint)->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_EQ(dlg->GetObservationCount(), 1);
    // Each measure button waits for the laser; its reading closes the
    // distance dialog and fills the record.
    struct Reading {
        CWnd* button;
        const char* bytes;
    } readings[] = { { dlg->GetButton1(), "31..09+00060000\r" }, { dlg->GetButton3(), "31..09+00080000\r" } };
    for (const Reading& r : readings) {
        std::string shown;
        UiQueueIdleAction([&] {
            auto* dist = ActiveDialog<CManualDistDlg>();
            ASSERT_NE(dist, nullptr);
            CString text;
            dist->GetDlgItemText(CManualDistDlg::IdDistance, text);
            shown = std::string(text);
            fake.Send(r.bytes);
        });
        UiClickCenter(r.button->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_EQ(shown, "Waiting for Disto");
    }
    // The Disto's feet, inches and 32nds: 6' 0" and 8' 0", in metres.
    const TrilatObservation& record = dlg->GetObservation(0);
    EXPECT_NEAR(record.distanceFrom1, 6 * 0.3048, 1e-6);
    EXPECT_NEAR(record.distanceFrom2, 8 * 0.3048, 1e-6);
    EXPECT_EQ(instrument->GetDistanceListener(), nullptr);
}

} // namespace kw_tools_with_instrument_test
using namespace kw_tools_with_instrument_test;
