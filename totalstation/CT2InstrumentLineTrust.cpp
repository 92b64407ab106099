// Trust of the line after a wait for a reading ran out. The instrument may
// still answer: in the families whose replies do not say which request
// they answer, that late answer arriving after the next request of its
// kind went out reads exactly as that request's answer (the discard before
// each request only drops what came before it), however long the line was
// quiet before that request. So the next reading of the kind is taken
// only once the line has been quiet for the instrument's time-out after
// its answer, and then the last answer stands, which is the request's own:
// an instrument answers in the order it was asked. That ends the doubt of
// the kind. GeoCOM answers carry their request's id and leave no doubt.
#include "totalstation/CT2Instrument.h"

#include "platform/sync/SyncClock.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The quiet after an answer past which no late answer is expected.
// How often the wait looks at the crew's Cancel.
constexpr uint64_t kCancelSliceMs = 100;

uint64_t QuietMs(int modelTimeoutSeconds) { return static_cast<uint64_t>(std::max(modelTimeoutSeconds, 1)) * 1000u; }

// Whether the line has said nothing from `last` to `now` for `quietMs` (a
// line read after `now` was taken is no quiet).
bool QuietSince(uint64_t last, uint64_t now, uint64_t quietMs) { return now >= last && now - last >= quietMs; }

} // namespace

bool CT2Instrument::IsReadingPart(const char* part) const
{
    const T2Command* readings[] = { &m_model.AngleRead, &m_model.Distance, &m_model.MeasureAll };
    const bool zeroByte = part[0] == '\0';
    for (const T2Command* reading : readings) {
        if (reading->length == 0)
            continue;
        // The zero-byte request is a one-byte text of its own.
        if (zeroByte ? reading->length == 1 && reading->text[0] == '\0' : std::strstr(reading->text, part) != nullptr)
            return true;
    }
    return false;
}

void CT2Instrument::DoubtLine(int port, const char* part)
{
    if (port < 0 || port > 1 || IsGeoComModel() || !IsReadingPart(part))
        return;
    std::lock_guard<std::mutex> lock(m_doubtLock);
    std::vector<std::string>& kinds = m_doubtKinds[port];
    if (std::find(kinds.begin(), kinds.end(), part) == kinds.end())
        kinds.emplace_back(part);
}

bool CT2Instrument::IsLineInDoubt(int port, const char* part)
{
    if (port < 0 || port > 1)
        return false;
    std::lock_guard<std::mutex> lock(m_doubtLock);
    const std::vector<std::string>& kinds = m_doubtKinds[port];
    return std::find(kinds.begin(), kinds.end(), part) != kinds.end();
}

void CT2Instrument::ClearLineDoubt()
{
    std::lock_guard<std::mutex> lock(m_doubtLock);
    for (std::vector<std::string>& kinds : m_doubtKinds)
        kinds.clear();
}

bool CT2Instrument::AwaitQuietAfterAnswer(
    int port, const char* part, uint64_t limitMs, const std::function<bool()>& cancelled)
{
    m_awaitingQuiet.store(1);
    const bool quiet = AwaitQuiet(port, limitMs, cancelled);
    m_awaitingQuiet.store(0);
    if (quiet) {
        std::lock_guard<std::mutex> lock(m_doubtLock);
        std::vector<std::string>& kinds = m_doubtKinds[port];
        kinds.erase(std::remove(kinds.begin(), kinds.end(), part), kinds.end());
    }
    return quiet;
}

bool CT2Instrument::AwaitQuiet(int port, uint64_t limitMs, const std::function<bool()>& cancelled)
{
    const std::atomic<bool>& dead = port == 1 ? m_rcPortDead : m_portDead;
    const uint64_t quietMs = QuietMs(m_model.timeout);
    const uint64_t start = TickCountMs();
    limitMs += quietMs;
    for (;;) {
        if (dead.load())
            return false;
        const uint64_t now = TickCountMs();
        const uint64_t heard = m_lastHeard[port].load();
        if (QuietSince(heard, now, quietMs))
            return true;
        const uint64_t spent = now - start;
        if (spent >= limitMs)
            return false;
        const uint64_t toQuiet = now >= heard ? quietMs - (now - heard) : quietMs;
        // A later answer of the kind ends the slice early; the parser has
        // stored it over the one before. The crew's window answers its
        // Cancel within a tenth of a second.
        m_responseEvent->Wait(static_cast<DWORD>(std::min({ toQuiet, limitMs - spent, kCancelSliceMs })));
        if (cancelled())
            return false;
    }
}
