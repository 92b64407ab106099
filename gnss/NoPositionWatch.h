// Why a receiver whose data keeps arriving gives no position. The monitor
// thread tells the watch, message by message, whether a position came or
// what stood in its way; the windows ask, from any thread, for the reason to
// show once no position has come for a while. Times come in as arguments,
// so every rule is exact and testable without a clock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class NoPositionWatch {
public:
    // From the least telling to the most: when several stood in the way
    // lately, the most telling is shown.
    enum Cause {
        None = 0,
        // Only sentences or records that carry no position (sky lists,
        // speeds, a sentence the driver does not read).
        NoPositionOutput,
        // Lines the port refused for a byte the protocol does not allow.
        DamagedData,
        // Sentences dropped for a wrong checksum.
        ChecksumErrors,
        // The receiver marks its position invalid (RMC or GLL status V).
        MarkedInvalid,
        // A position sentence the driver cannot read.
        UnreadablePosition,
        // The receiver says it has no fix (quality 0, mode N).
        NoFix,
        kCauses
    };

    // Data has come this long without a position before a cause is shown:
    // long enough for a slow receiver's next epoch.
    static constexpr uint64_t kQuietMs = 5000;

    // Forgets everything (a new connection).
    void Start();
    // A position was taken.
    void Position();
    // A message at `now` that gave no position, for `cause`.
    void Message(Cause cause, uint64_t now);

    // The cause to show at `now`: None while positions come, before data
    // has come for kQuietMs without one, and when no cause was seen within
    // the last kQuietMs. Any thread.
    Cause Current(uint64_t now) const;

    // The text shown for a cause (empty for None).
    static const char* Text(Cause cause);

    // What a received line that gave no position says about why: a GGA
    // with fix quality 0 (or none) or a GNS whose modes are all N is no
    // fix, any other GGA or GNS could not be read, an RMC or GLL with
    // status V is marked invalid, anything else carries no position.
    static Cause Classify(const char* text, size_t length);

private:
    // The first message after the last position (0: none since).
    std::atomic<uint64_t> m_dataSince { 0 };
    // When each cause was last seen (0: not since the start).
    std::atomic<uint64_t> m_seen[kCauses] {};
};
