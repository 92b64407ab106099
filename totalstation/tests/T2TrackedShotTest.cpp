// A shot in the IR tracking mode stores the instrument's tracked reading,
// which the status thread takes from the robot's status frames while it is
// locked on. A reading from before tracking started (the last tracked shot
// at another target) is no tracked reading of this target: the shot stores
// what tracking read since it started, or fails. Program time runs on the
// manual clock.
#include "T2FakeInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

using namespace t2test;

namespace kw_t2_tracked_shot_test {

constexpr double kUnsetReading = -99999999.0;

// The robotic Topcon's status frame: locked on, the angles in degrees
// (zenith, horizontal as dddmmsss), and the slope distance in tenths of a
// millimetre, or none while the EDM has not measured.
std::string LockedStatus(const char* zenith, const char* horizontal, const char* distance)
{
    std::string frame = distance != nullptr ? QFrame(38, { { 1, distance }, { 11, "m" } }) : QFrame(38, { { 2, "*" } });
    frame.replace(12, 8, zenith);
    frame[20] = '+';
    frame.replace(21, 8, horizontal);
    frame[29] = 'd';
    frame[33] = '1';
    return frame;
}

class T2TrackedShot : public T2FakeFixture {
protected:
    // Waits until two status passes have read a frame sent from now on.
    bool FramesRead()
    {
        const int passes = instrument.GetStatusPassCount();
        return WaitUntil([&] { return instrument.GetStatusPassCount() >= passes + 2; }) && fake.WaitUntilTaken(5000);
    }
};

TEST_F(T2TrackedShot, AShotTakesNoTrackedReadingFromBeforeTrackingStarted)
{
    ManualClock clock;
    ClockDriver driver(clock, 10);
    // At A: 90°, 10°, 201.0100 m; at B: 85°, 200°, the EDM still measuring.
    const std::string frameAtA = LockedStatus("09000000", "01000000", "0002010100");
    const std::string frameAtB = LockedStatus("08500000", "20000000", nullptr);
    std::atomic<bool> turnedToB { false };
    AimAt(instrument, fake, 0x20001);
    fake.Answer("C51071\x03", QFrame(5, { { 1, "1" } }));
    fake.Answer("C56064\x03", QFrame(8, { { 1, "0" }, { 2, "1" } }));
    fake.Answer("C12064\x03", "status");
    fake.Answer("\x03", "006\x03");
    fake.SetReplyShaper([&](const std::string&, const std::string& reply) -> std::optional<std::string> {
        if (reply == "status")
            return (turnedToB.load() ? frameAtB : frameAtA) + "\x03";
        return reply;
    });
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1) << Printable(fake.Received());
    ASSERT_EQ(instrument.IsStatusThreadRunning(), 1);
    instrument.GetCurrentProfile().EDMMode = 4; // IR Tracking

    // Tracking at A: the shot stores A's tracked reading.
    instrument.SetTracking(1, 1);
    ASSERT_TRUE(FramesRead());
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 1), 1) << instrument.GetLastError();
    EXPECT_NEAR(obs.horizontal_angle, 10.0, 1e-9);
    EXPECT_NEAR(obs.zenith_angle, 90.0, 1e-9);

    // Tracking stopped, the robot turned to B and tracking started again:
    // locked on B, its EDM has not measured yet.
    instrument.SetTracking(0, 1);
    turnedToB = true;
    ASSERT_TRUE(FramesRead());
    instrument.SetTracking(1, 1);
    ASSERT_TRUE(FramesRead());
    ASSERT_EQ(instrument.IsTracking(), 1);
    cogo_obs_rec atB {};
    const int result = instrument.Measure(&atB, 1);
    // Nothing of A's reading is B's: no distance yet, so the shot fails.
    EXPECT_EQ(result, 0) << "stored " << atB.horizontal_angle << " " << atB.zenith_angle << " " << atB.slope_distance;
    if (result == 0) {
        EXPECT_EQ(atB.slope_distance, kUnsetReading);
    }
    instrument.Disconnect();
}

} // namespace kw_t2_tracked_shot_test
