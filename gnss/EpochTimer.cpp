/*
 * Measures the time from a marked epoch to the latest one and tells when an interval has been
 * reached. See takes in an epoch and decides whether the receiver's stamps can be counted; Mark
 * then keeps that epoch's stamp and arrival as the start. Reached and Elapsed compare the two, so
 * See must run first for an epoch.
 */
#include "gnss/EpochTimer.h"

#include "gnss/CGnssData.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A receiver clock that stands this long (by arrivals) while epochs come
// has stopped counting them.
constexpr DWORD kStandingLimitMs = 2000;
// A step forward larger than this is a clock set anew, not an epoch's.
constexpr int64_t kLargestStep = 3600;

int64_t SecondsSince1970(const CGnssTime& t)
{
    using namespace std::chrono;
    const sys_days day { year { t.Year } / month { static_cast<unsigned>(t.Month) } / static_cast<unsigned>(t.Day) };
    return static_cast<int64_t>(day.time_since_epoch().count()) * 86400 + t.Hour * 3600LL + t.Minute * 60LL
        + t.Second;
}

// Signed: a mark put where its epoch was due may lie a little after the
// epoch's arrival.
double ArrivalSeconds(DWORD from, DWORD to) { return static_cast<int32_t>(to - from) / 1000.0; }

} // namespace

void EpochTimer::Reset() { *this = EpochTimer(); }

void EpochTimer::See(const CGnssTime& receiverTime, DWORD arrivalTick)
{
    const int64_t time = SecondsSince1970(receiverTime);
    if (!m_seen) {
        m_clockAdvances = false;
    } else if (time > m_receiverTime && time - m_receiverTime <= kLargestStep) {
        m_clockAdvances = true;
        m_clockMovedAt = arrivalTick;
    } else if (time != m_receiverTime) {
        m_clockAdvances = false;
    } else if (static_cast<DWORD>(arrivalTick - m_clockMovedAt) > kStandingLimitMs) {
        // Stamps are whole seconds, so at ten epochs a second nine in ten repeat the last one; a
        // repeat leaves the clock counting until more than 2000 ms pass without a step.
        m_clockAdvances = false;
    }
    m_spacing = m_seen ? static_cast<DWORD>(arrivalTick - m_arrival) : 0;
    m_seen = true;
    m_receiverTime = time;
    m_arrival = arrivalTick;
}

bool EpochTimer::ReceiverClockCounts() const
{
    // After the clock is set back and runs on, its stamps lie below the mark's; arrivals count
    // until they catch up.
    return m_clockAdvances && m_receiverTime >= m_markReceiverTime;
}

void EpochTimer::Mark(double interval)
{
    if (m_marked && interval > 0.0) {
        // Mark at 10000 ms, interval 1 s: an arrival at 11005 is 0.005 s late, so the mark moves
        // to 11000; one at 11400 exceeds the 0.25 s tolerance and becomes the mark itself.
        const double late = ArrivalSeconds(m_markArrival, m_arrival) - interval;
        if (std::fabs(late) <= Tolerance(interval))
            m_markArrival += static_cast<DWORD>(std::llround(interval * 1000.0));
        else
            m_markArrival = m_arrival;
    } else {
        m_markArrival = m_arrival;
    }
    m_marked = true;
    m_markReceiverTime = m_receiverTime;
}

double EpochTimer::Elapsed() const
{
    if (!m_marked)
        return 0.0;
    if (ReceiverClockCounts())
        return static_cast<double>(m_receiverTime - m_markReceiverTime);
    return ArrivalSeconds(m_markArrival, m_arrival);
}

bool EpochTimer::Reached(double interval) const
{
    if (!m_marked)
        return true;
    if (ReceiverClockCounts())
        return static_cast<double>(m_receiverTime - m_markReceiverTime) >= interval;
    return ArrivalSeconds(m_markArrival, m_arrival) >= interval - Tolerance(interval);
}

double EpochTimer::Tolerance(double interval) const
{
    // At 100 ms spacing the result is 0.0495 s, so 0.9 s does not reach 1 s.
    double tolerance = std::clamp(interval / 4.0, 0.0, 0.5);
    if (m_spacing > 0)
        tolerance = std::min(tolerance, m_spacing / 2000.0 * 0.99);
    return tolerance;
}
