// When an epoch is due: by the receiver's clock while it advances with the
// epochs, else by the arrival with a tolerance, on the interval's rhythm.
#include "gnss/CGnssData.h"
#include "gnss/EpochTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kw_epoch_timer_test {

struct TimedEpoch {
    CGnssTime time;
    DWORD arrival;
};

// Up to 10 ms early or late, as a serial line hands epochs over.
constexpr int kJitter[] = { 0, 9, -7, -10, 4, 10, -9, 2, -4, 8, -10, 6 };

// `count` epochs every `spacingMs`; the receiver's stamp (whole seconds,
// as the drivers keep it) from `stamp`, the arrival `spacingMs` after the
// one before from a tick 7.3 s before the tick count wraps, plus the jitter
// when `jitter`.
std::vector<TimedEpoch> Track(int count, int spacingMs, const std::function<int(int)>& stamp, bool jitter)
{
    std::vector<TimedEpoch> epochs;
    for (int i = 0; i < count; ++i) {
        TimedEpoch e;
        const int s = stamp(i);
        e.time.Set(2026, 12, 18, 10 + s / 3600, (s / 60) % 60, s % 60);
        const DWORD start = 4294960000u;
        e.arrival = start + static_cast<DWORD>(i * spacingMs + (jitter ? kJitter[i % std::size(kJitter)] : 0));
        epochs.push_back(e);
    }
    return epochs;
}

// The epochs a recording at `interval` takes: the first, then each that is
// due, which becomes the mark.
std::vector<int> Recorded(const std::vector<TimedEpoch>& epochs, double interval)
{
    EpochTimer timer;
    std::vector<int> taken;
    for (size_t i = 0; i < epochs.size(); ++i) {
        timer.See(epochs[i].time, epochs[i].arrival);
        if (timer.Reached(interval)) {
            timer.Mark(interval);
            taken.push_back(static_cast<int>(i));
        }
    }
    return taken;
}

std::vector<int> Every(int step, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; i += step)
        v.push_back(i);
    return v;
}

TEST(EpochTimer, AnEpochIsDueWhenItsOwnTimeReachesTheInterval)
{
    const auto running = [](int i) { return i; };
    const auto standing = [](int) { return 0; };
    const auto tenth = [](int i) { return i / 10; };
    struct Case {
        const char* name;
        std::vector<TimedEpoch> epochs;
        double interval;
        std::vector<int> expected;
    } cases[] = {
        { "1 Hz, receiver clock, jitter, every 1 s", Track(24, 1000, running, true), 1.0, Every(1, 24) },
        { "1 Hz, receiver clock, jitter, every 3 s", Track(24, 1000, running, true), 3.0, Every(3, 24) },
        { "1 Hz, receiver clock, jitter, every 5 s", Track(24, 1000, running, true), 5.0, Every(5, 24) },
        { "1 Hz, standing clock, jitter, every 1 s", Track(24, 1000, standing, true), 1.0, Every(1, 24) },
        { "1 Hz, standing clock, jitter, every 3 s", Track(24, 1000, standing, true), 3.0, Every(3, 24) },
        { "1 Hz, standing clock, jitter, every 5 s", Track(24, 1000, standing, true), 5.0, Every(5, 24) },
        // Ten epochs a second: the ninth is not taken for the tenth.
        { "10 Hz, whole-second stamps, every 1 s", Track(40, 100, tenth, true), 1.0, Every(10, 40) },
        { "10 Hz, standing clock, every 1 s", Track(40, 100, standing, true), 1.0, Every(10, 40) },
        // The link held the epochs back and hands them over in bursts: the
        // receiver's stamps still say one a second.
        { "bursts, receiver clock, every 2 s",
            [] {
                std::vector<TimedEpoch> e = Track(12, 1000, [](int i) { return i; }, false);
                for (size_t i = 0; i < e.size(); ++i)
                    e[i].arrival = e[i - i % 4].arrival + 3000 + static_cast<DWORD>(i % 4);
                return e;
            }(),
            2.0, Every(2, 12) },
        // A GGA without a date past midnight: the stamps go back a day; the
        // arrivals count.
        { "midnight without a date, every 1 s",
            [] {
                std::vector<TimedEpoch> e = Track(6, 1000, [](int) { return 0; }, true);
                const int seconds[] = { 86397, 86398, 86399, 0, 1, 2 };
                for (size_t i = 0; i < e.size(); ++i)
                    e[i].time.Set(2026, 12, 18, seconds[i] / 3600, (seconds[i] / 60) % 60, seconds[i] % 60);
                return e;
            }(),
            1.0, Every(1, 6) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recorded(c.epochs, c.interval), c.expected) << c.name;
}

// An epoch arriving well after the interval (the epochs between were held
// back by the tests) starts the count anew from itself: the next is due a
// whole interval after it, not sooner.
TEST(EpochTimer, AfterAGapTheCountStartsFromTheEpochTaken)
{
    const std::vector<TimedEpoch> epochs = Track(20, 1000, [](int) { return 0; }, false);
    EpochTimer timer;
    timer.See(epochs[0].time, epochs[0].arrival);
    timer.Mark(5.0);
    timer.See(epochs[7].time, epochs[7].arrival + 600);
    ASSERT_TRUE(timer.Reached(5.0));
    timer.Mark(5.0);
    timer.See(epochs[11].time, epochs[11].arrival);
    EXPECT_FALSE(timer.Reached(5.0));
    EXPECT_NEAR(timer.Elapsed(), 3.4, 1e-9);
    timer.See(epochs[12].time, epochs[12].arrival + 550);
    EXPECT_TRUE(timer.Reached(5.0));
}

// The measurement's minimum time: the time counts from the first epoch, by
// the same clock; no mark yet is always reached.
TEST(EpochTimer, ElapsedCountsFromTheMarkByTheReceiversClock)
{
    EpochTimer timer;
    EXPECT_TRUE(timer.Reached(5.0));
    EXPECT_EQ(timer.Elapsed(), 0.0);
    const std::vector<TimedEpoch> epochs = Track(6, 1000, [](int i) { return i; }, true);
    timer.See(epochs[0].time, epochs[0].arrival);
    timer.Mark();
    for (int i = 1; i < 5; ++i) {
        timer.See(epochs[i].time, epochs[i].arrival);
        EXPECT_EQ(timer.Elapsed(), i);
        EXPECT_FALSE(timer.Reached(5.0));
    }
    // Held up on the way: 4.3 s by the arrivals, 5 s by the receiver.
    timer.See(epochs[5].time, epochs[0].arrival + 4300);
    EXPECT_TRUE(timer.Reached(5.0));
}

} // namespace kw_epoch_timer_test
using namespace kw_epoch_timer_test;
