// The staking field days' total station: a FlexLine on a scripted port
// whose distance measurements and angle readings are answered in turn from
// a virtual site, seen from station 1 (E 1000, N 5000, EL 100, instrument
// height 1.5, the circle on grid north).
#pragma once

#include "foundation/cogo_job.h"
#include "measure/tests/VirtualSite.h"
#include "stakeout/CLineStakeDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2LevelDlg.h"
#include "totalstation/tests/T2FakeInstrument.h"
#include "platform/win/tests/ModalSteps.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

struct StakeSitePoint {
    const char* id;
    double north, east, elevation;
};

// The reply of a perfect instrument on station 1 to a prism `prism` above
// the rod: a distance measurement, or the angles alone.
inline std::string StakeDayReply(const StakeSitePoint& rod, double prism, bool anglesOnly = false)
{
    constexpr double degree = M_PI / 180.0;
    const auto radians = [](double degrees) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15f", degrees * M_PI / 180.0);
        return std::string(text);
    };
    const double dn = rod.north - 5000.0, de = rod.east - 1000.0;
    const double dz = rod.elevation + prism - 101.5;
    const double horizontal = std::hypot(dn, de);
    double azimuth = std::atan2(de, dn) / degree;
    if (azimuth < 0)
        azimuth += 360.0;
    const double zenith = std::atan2(horizontal, dz) / degree;
    char text[160];
    if (anglesOnly)
        std::snprintf(text, sizeof text, "%%R1P,0,2107:0,%s,%s\r\n", radians(azimuth).c_str(), radians(zenith).c_str());
    else
        std::snprintf(text, sizeof text, "%%R1P,0,2108:0,%s,%s,%.4f\r\n", radians(azimuth).c_str(),
            radians(zenith).c_str(), std::hypot(horizontal, dz));
    return text;
}

// The staking days' station 1 as a point of the virtual site, and its
// instrument height.
inline fieldday::SitePoint StakeDayStation()
{
    return { "1", 5000.0, 1000.0, 100.0 };
}
constexpr double kStakeDayInstrumentHeight = 1.5;

// What the FlexLine on station 1 reads to a prism `prism` above the rod
// under its instrument's conditions (angles as it gives them, the distance
// to its 0.1 mm), and the reply carrying it.
inline fieldday::Observation StakeDaySight(fieldday::SiteInstrument& theodolite, const StakeSitePoint& rod, double prism)
{
    fieldday::Observation o = theodolite.Sight(
        StakeDayStation(), kStakeDayInstrumentHeight, { "", rod.north, rod.east, rod.elevation }, prism);
    o.slope = std::round(o.slope * 10000.0) / 10000.0;
    return o;
}
inline std::string StakeDayReplyOf(const fieldday::Observation& o, bool anglesOnly = false)
{
    char text[160];
    const double h = o.horizontal * M_PI / 180.0, z = o.zenith * M_PI / 180.0;
    if (anglesOnly)
        std::snprintf(text, sizeof text, "%%R1P,0,2107:0,%.15f,%.15f\r\n", h, z);
    else
        std::snprintf(text, sizeof text, "%%R1P,0,2108:0,%.15f,%.15f,%.4f\r\n", h, z, o.slope);
    return text;
}

// Aims the instrument at the fake FlexLine and scripts the replies for the
// rods in turn (distances, and the angles the turning dialog reads); from
// `theodolite` under its conditions when given, each sighting then kept in
// `sightings`.
inline void ScriptStakeFlexLine(CT2Instrument& instrument, FakeSerialDevice& fake, t2test::Responder& responder,
    const std::vector<StakeSitePoint>& rods, fieldday::SiteInstrument* theodolite = nullptr,
    std::vector<fieldday::Observation>* sightings = nullptr)
{
    const double prism = instrument.GetObservation(1);
    std::vector<std::string> replies, angles;
    for (const StakeSitePoint& rod : rods) {
        if (theodolite != nullptr) {
            const fieldday::Observation o = StakeDaySight(*theodolite, rod, prism);
            replies.push_back(StakeDayReplyOf(o));
            angles.push_back(StakeDayReplyOf(o, true));
            if (sightings != nullptr)
                sightings->push_back(o);
        } else {
            replies.push_back(StakeDayReply(rod, prism));
            angles.push_back(StakeDayReply(rod, prism, true));
        }
    }
    responder.Add({ "%R1Q,2108,", replies });
    responder.Add({ "%R1Q,2107,", angles });
}

inline void ConnectStakeFlexLine(CT2Instrument& instrument, FakeSerialDevice& fake)
{
    t2test::AimAt(instrument, fake, 0x10010);
    for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 1004, 1059, 2020, 2113, 9027, 5003, 110, 5034 })
        fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    fake.Answer("%R1Q,5004,", "%R1P,0,5004:0,\"MS60\"\r\n");
    fake.Answer("%R1Q,5039,", "%R1P,0,5039:0,87,0,0\r\n");
    RunSteps({ [] {
        if (auto* level = dynamic_cast<CT2LevelDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
            level->SendMessage(WM_COMMAND, IDOK, 0);
    } });
    ASSERT_EQ(instrument.Connect(), 1);
}

// The rod measured: the observation kept as the job's latest and handed to
// the stake bar with the position it gives, as the instrument tool bar
// hands them over.
inline void MeasureRodIntoBar(CT2Instrument& instrument, cogo_job_rec* job, CStakeBar& bar)
{
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 1), 1);
    job->latest_observation = obs;
    cogo_point_rec at;
    cogo_point_init(&at);
    ASSERT_EQ(instrument.ComputeObservedPoint(
                  obs.horizontal_angle, obs.zenith_angle, obs.slope_distance, obs.target_height, &at, 0, nullptr),
        1);
    bar.SetObservation(obs);
    bar.UpdatePosition(at.north, at.east, at.elevation, 0.0, 0.0);
}

// Line staking started as the crew starts it: the line handed to the
// staking controller, Stake Line in its dialog, the bar settled and showing
// stations. The line staking dialog, or none.
inline CLineStakeDlg* StartLineStaking(CStakeController& controller, FigureRecord* line, CStakeBar& bar)
{
    controller.StakeLine(line, 0);
    UiPumpUntilIdle();
    CLineStakeDlg* dialog = controller.GetLineStakingDialog();
    if (dialog == nullptr)
        return nullptr;
    dialog->GetButton3()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    UiAdvanceClock(CStakeBar::kSettleDelay);
    UiPumpUntilIdle();
    EXPECT_EQ(bar.IsReady(), 1);
    bar.SelectDisplayMode(CStakeBar::DisplayStationAbsolute);
    return dialog;
}
