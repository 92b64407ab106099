// Whether the line is in step after a wait for a reading ran out or was
// cancelled. A busy instrument may still send that reading's answer: after
// the next request of its kind went out it reads, in the families whose
// replies do not say which request they answer, exactly as that request's
// answer, however late it comes, and whether the instrument then answers
// the new request, drops it, or acknowledges it and never measures. No
// quiet after it proves which answer is whose. So the given-up reading is
// owed: the first line that answers it with a reading of its kind, before
// or after the next request, is taken for its late answer and refused, and
// the request's own answer must follow within its wait or the shot fails.
// A reading is no longer owed once its whole wait has passed again since
// it was given up (an instrument that dropped it sends nothing). A reading
// that failed so (its only answer refused) leaves the line unsettled: the
// instrument dropped it, or is still measuring it and may answer after the
// next request. The next reading is asked only once that is settled: its
// late answer came, or its whole wait passed. GeoCOM answers carry their
// request's id and owe nothing.
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2ReplyCommon.h"

#include "gnss/CGPSSerial.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using t2reply::kUnset;
constexpr DWORD kProbeTrackWaitMs = 500;

// What a parse that took a line as a reading's answer read from it.
T2ReadingKind ReadingKindParsed(double horizontal, double zenith, double slope)
{
    if (slope != kUnset)
        return T2ReadingKind::Distance;
    if (horizontal != kUnset || zenith != kUnset)
        return T2ReadingKind::Angles;
    return T2ReadingKind::None;
}

bool AnswersOwed(T2ReadingKind owed, T2ReadingKind read)
{
    return read != T2ReadingKind::None && (owed == T2ReadingKind::Any || owed == read);
}

} // namespace

CString CT2Instrument::OutOfStepText()
{
    return "The instrument may still be answering a measurement given up before, so this shot's answer could "
           "not be told from it. Nothing was stored. Let the instrument finish measuring, then measure again.";
}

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

T2ReadingKind CT2Instrument::ReadingKindOf(const char* part) const
{
    if (IsGeoComModel() || !IsReadingPart(part))
        return T2ReadingKind::None;
    const T2ReadingKind declared = m_declaredKind.load();
    if (declared != T2ReadingKind::None)
        return declared;
    const auto in = [part](const T2Command& command) {
        return command.length != 0
            && (part[0] == '\0' ? command.length == 1 && command.text[0] == '\0'
                                : std::strstr(command.text, part) != nullptr);
    };
    const bool angles = in(m_model.AngleRead);
    const bool distance = in(m_model.Distance) || in(m_model.MeasureAll);
    return angles && distance ? T2ReadingKind::Any : angles ? T2ReadingKind::Angles : T2ReadingKind::Distance;
}

void CT2Instrument::OweReading(int port, const char* part, T2ReadingKind kind, uint64_t waitMs, bool afterRefusal)
{
    if (port < 0 || port > 1 || kind == T2ReadingKind::None)
        return;
    std::lock_guard<std::mutex> lock(m_doubtLock);
    m_owed[port].push_back({ kind, part, TickCountMs(), std::max<uint64_t>(waitMs, 1000), afterRefusal });
}

bool CT2Instrument::IsUnsettled(int port)
{
    if (port < 0 || port > 1)
        return false;
    std::lock_guard<std::mutex> lock(m_doubtLock);
    const std::vector<OwedReading>& owed = m_owed[port];
    return std::any_of(owed.begin(), owed.end(), [](const OwedReading& r) { return r.afterRefusal; });
}

void CT2Instrument::ForgetReadingsPastTheirWait(int port)
{
    if (port < 0 || port > 1)
        return;
    const uint64_t now = TickCountMs();
    std::lock_guard<std::mutex> lock(m_doubtLock);
    std::vector<OwedReading>& owed = m_owed[port];
    owed.erase(std::remove_if(owed.begin(), owed.end(),
                   [now](const OwedReading& r) { return now >= r.givenUpMs && now - r.givenUpMs >= r.waitMs; }),
        owed.end());
}

int CT2Instrument::GetOwedReadings(int port)
{
    if (port < 0 || port > 1)
        return 0;
    std::lock_guard<std::mutex> lock(m_doubtLock);
    return static_cast<int>(m_owed[port].size());
}

void CT2Instrument::ClearLineDoubt()
{
    std::lock_guard<std::mutex> lock(m_doubtLock);
    for (std::vector<OwedReading>& owed : m_owed)
        owed.clear();
    m_lateRefused[0].store(0);
    m_lateRefused[1].store(0);
    m_lateRefusedTotal.store(0);
}

bool CT2Instrument::RefuseLateReading(int port, const char* line, int length)
{
    if (port < 0 || port > 1)
        return false;
    // The reader holds the pending command already: taken first here too.
    std::lock_guard<std::recursive_mutex> pending(m_lastCommandLock);
    std::lock_guard<std::mutex> lock(m_doubtLock);
    std::vector<OwedReading>& owed = m_owed[port];
    if (owed.empty())
        return false;
    // The line is parsed as each owed reading's answer in turn (oldest
    // first: an instrument answers in the order it was asked), and what the
    // parse changed is put back.
    const std::string pendingWas(m_lastCommand);
    const double horizontalWas = m_horzAngle, zenithWas = m_vertAngle, slopeWas = m_slopeDist;
    const int statusWas = m_measureStatus.load();
    double trackWas[3] = { kUnset, kUnset, kUnset };
    int trackUpdatedWas = 0;
    {
        NamedMutexLock track(m_trackMutex.get(), kProbeTrackWaitMs);
        trackWas[0] = m_trackHorzAngle;
        trackWas[1] = m_trackVertAngle;
        trackWas[2] = m_trackSlopeDist;
        trackUpdatedWas = m_trackUpdated;
    }
    const size_t size = std::min(std::strlen(line), sizeof m_lastCommand - 1);
    bool refused = false;
    std::vector<std::pair<CGPSSerial*, std::string>> acks;
    for (auto r = owed.begin(); r != owed.end() && !refused; ++r) {
        std::snprintf(m_lastCommand, sizeof m_lastCommand, "%s", r->part.c_str());
        std::vector<char> copy(line, line + size);
        copy.push_back('\0');
        m_horzAngle = m_vertAngle = m_slopeDist = kUnset;
        m_lateProbe = true;
        m_lateProbeAcks.clear();
        const int taken = ParseResponse(copy.data(), std::min(length, static_cast<int>(size)), port);
        m_lateProbe = false;
        if (taken == 1 && AnswersOwed(r->kind, ReadingKindParsed(m_horzAngle, m_vertAngle, m_slopeDist))) {
            refused = true;
            acks.swap(m_lateProbeAcks);
            owed.erase(r);
            break;
        }
    }
    m_lateProbeAcks.clear();
    std::snprintf(m_lastCommand, sizeof m_lastCommand, "%s", pendingWas.c_str());
    m_horzAngle = horizontalWas;
    m_vertAngle = zenithWas;
    m_slopeDist = slopeWas;
    m_measureStatus.store(statusWas);
    {
        NamedMutexLock track(m_trackMutex.get(), kProbeTrackWaitMs);
        if (track.IsHeld()) {
            m_trackHorzAngle = trackWas[0];
            m_trackVertAngle = trackWas[1];
            m_trackSlopeDist = trackWas[2];
            m_trackUpdated = trackUpdatedWas;
        }
    }
    if (refused) {
        // The instrument waits for its reading to be acknowledged, as it
        // would be, or sends it again.
        for (const auto& [to, bytes] : acks)
            WriteReplyAck(*to, bytes.data(), static_cast<int>(bytes.size()));
        // Refused while a request waits: that request, if it then fails,
        // may have been dropped by the busy instrument. One refused between
        // requests settles only the reading it answers.
        if (m_waitPort.load() == port)
            m_lateRefused[port].fetch_add(1);
        m_lateRefusedTotal.fetch_add(1);
    }
    return refused;
}

void CT2Instrument::WriteReplyAck(CGPSSerial& port, const char* bytes, int length)
{
    if (m_lateProbe) {
        m_lateProbeAcks.emplace_back(&port, std::string(bytes, static_cast<size_t>(std::max(length, 0))));
        return;
    }
    if (port.IsOpen())
        port.Write(bytes, 0.0, 0.0, length);
}
