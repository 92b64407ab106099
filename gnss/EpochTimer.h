// When an epoch's own time has reached an interval counted from an earlier
// epoch (the mark): automatic recording by time and the measurement's
// minimum time both ask it.
//
// An epoch's time is the receiver's while the receiver's clock advances
// with its epochs: a receiver sending once a second stamps its epochs
// exactly one second apart, however late each reaches the program. Without
// such a clock (a make that sends no time, a clock that stands or goes back)
// the epoch's arrival counts, with a tolerance: a link hands epochs over a
// few milliseconds early or late, and an epoch arriving 0.995 s after the
// mark has reached a 1 s interval. Counting on from the interval due rather
// than from the late or early arrival keeps a run of such epochs on its
// rhythm (every second epoch must not slip to the next one).
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

struct CGnssTime;

class EpochTimer {
public:
    // Nothing seen, no mark.
    void Reset();
    // Every epoch, before it is asked about: its receiver time and the tick
    // (ms) it arrived at.
    void See(const CGnssTime& receiverTime, DWORD arrivalTick);
    // Whether a mark is set.
    bool HasMark() const { return m_marked; }
    // The epoch seen last becomes the mark. `interval` is the one it was due
    // by (0 for a mark that starts a count): an epoch that came within the
    // tolerance of the interval due puts the mark where it was due.
    void Mark(double interval = 0.0);
    // Whether the epoch seen last is `interval` seconds or more after the
    // mark, by its own time (true with no mark).
    bool Reached(double interval) const;
    // Seconds from the mark to the epoch seen last, by the same clock, or
    // 0 with no mark.
    double Elapsed() const;
    // The arrival tolerance for an interval: a quarter of it, at most half
    // a second, and less than half the time between the last two epochs (a
    // receiver sending ten epochs a second must not have the ninth taken
    // for the tenth).
    double Tolerance(double interval) const;

private:
    bool ReceiverClockCounts() const;

    bool m_seen = false;
    bool m_marked = false;
    // The receiver time of the epoch seen last, whole seconds since 1970.
    int64_t m_receiverTime = 0;
    DWORD m_arrival = 0;
    // Between the arrivals of the last two epochs; 0 before the second.
    DWORD m_spacing = 0;
    // Whether the receiver's clock advanced with its epochs: it went forward
    // since the epoch before, and has not stood for longer than
    // kStandingLimitMs of arrivals since.
    bool m_clockAdvances = false;
    DWORD m_clockMovedAt = 0;
    int64_t m_markReceiverTime = 0;
    // The mark's arrival, on the interval's rhythm (see Mark).
    DWORD m_markArrival = 0;
};
