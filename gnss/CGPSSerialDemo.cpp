// CGPSSerial's demo replay: a recorded NMEA file handed to the owner group
// by group, each group released at the clock time of the ZDA sentence that
// heads it, shifted by the offset fixed at the first ZDA of the pass.
#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"

#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "platform/sync/SyncClock.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kGroupLines = 19;
constexpr int kLineSize = 2000;

bool IsZda(const char* line)
{
    return std::strlen(line) >= 6 && IsGnssSentence(line, 6, "ZDA");
}

// The replay's "now" in seconds on the local calendar: the wall clock when
// the replay started, moved on by the sync clock (so tests can move it).
struct ReplayClock {
    std::time_t wallStart = CurrentTime();
    uint64_t tickStart = TickCountMs();

    std::time_t Now() const
    {
        return wallStart + static_cast<std::time_t>((TickCountMs() - tickStart) / 1000);
    }
};

// The time of a ZDA line (hhmmss.ss after the first comma) on the current
// local date; false when the field is empty, not a number or no time of day
// (a garbled 999999 would hold the replay back for days).
bool ZdaTime(const char* line, std::time_t today, std::time_t* out)
{
    const char* comma = std::strchr(line, ',');
    if (comma == nullptr)
        return false;
    char* end = nullptr;
    double v = std::strtod(comma + 1, &end);
    if (end == comma + 1 || !std::isfinite(v) || v < 0)
        return false;
    double hours = std::floor(v / 10000);
    double minutes = std::floor((v - hours * 10000) / 100);
    double seconds = std::trunc(v - hours * 10000 - minutes * 100);
    if (hours >= 24 || minutes >= 60 || seconds > 60)
        return false;
    std::tm local {};
    localtime_r(&today, &local);
    local.tm_hour = static_cast<int>(hours);
    local.tm_min = static_cast<int>(minutes);
    local.tm_sec = static_cast<int>(seconds);
    local.tm_isdst = -1;
    *out = std::mktime(&local);
    return true;
}

int StripLineEnd(char* line)
{
    int n = static_cast<int>(std::strlen(line));
    if (n > 0 && line[n - 1] == '\n')
        line[--n] = '\0';
    if (n > 0 && line[n - 1] == '\r')
        line[--n] = '\0';
    return n;
}

} // namespace

int CGPSSerial::OpenDemo(DWORD ownerThreadId, const CString& path, int messageTag)
{
    if (m_port.IsOpen() || m_replaying.load())
        return 0;
    m_messageTag = messageTag;
    m_ownerThread = ownerThreadId;
    m_mode.store(1);
    FILE* file = std::fopen(OsPath(path).c_str(), "rb");
    if (file == nullptr)
        return 0;
    m_demoFile = file;
    m_handOff.Reset();
    m_stop.Reset();
    m_replaying.store(true);
    m_replay.Start([this] { ReplayLoop(); }, ThreadPriority::BelowNormal);
    return 1;
}

void CGPSSerial::ReplayLoop()
{
    // Fixed room: one line being read and a group of 19.
    std::unique_ptr<char[]> group(new char[kGroupLines * kLineSize]);
    char line[kLineSize];
    ReplayClock clock;
    for (;;) {
        if (m_stop.TryTake())
            return;
        if (std::fseek(m_demoFile, 0, SEEK_SET) != 0)
            return;
        bool inGroup = false;
        bool haveOffset = false;
        std::time_t offset = 0;
        bool headTimed = false;
        std::time_t head = 0;
        int count = 0;
        int released = 0;
        while (std::fgets(line, sizeof line, m_demoFile) != nullptr) {
            if (m_stop.TryTake())
                return;
            bool zda = IsZda(line);
            if (!inGroup && !zda)
                continue;
            if (inGroup && !zda) {
                int at = count < kGroupLines ? count++ : kGroupLines - 1;
                std::memcpy(&group[at * kLineSize], line, sizeof line);
                continue;
            }
            if (inGroup) {
                // This ZDA closes the group: release it at its own time. A
                // group headed by a ZDA without a usable time goes at once.
                if (headTimed && haveOffset) {
                    while (clock.Now() - head < offset) {
                        if (m_stop.Wait(200))
                            return;
                    }
                }
                for (int i = 0; i < count; ++i) {
                    char* text = &group[i * kLineSize];
                    int n = StripLineEnd(text);
                    if (!HandOff(text, n, false))
                        return;
                    ++released;
                }
            }
            // The ZDA heads the next group.
            inGroup = true;
            std::memcpy(&group[0], line, sizeof line);
            count = 1;
            std::time_t now = clock.Now();
            headTimed = ZdaTime(line, now, &head);
            if (headTimed && !haveOffset) {
                offset = now - head;
                haveOffset = true;
            }
        }
        // A file with nothing to replay is not read again at full speed.
        if (released == 0 && m_stop.Wait(1000))
            return;
    }
}
