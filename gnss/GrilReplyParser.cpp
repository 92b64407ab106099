/*
 * Turns the receiver's reply lines into the host's working data. Parse first joins replies that
 * were split over several lines, then tells the kind of line by its second field, by an NMEA
 * sentence in it or by the path after a percent tag, and calls the reader for that kind. The
 * readers write their own part of the working data and publish it, while acknowledgements, option
 * and state replies set the host's reply state. The line buffers and the sky list live in the
 * parser between calls, so lines must be given to it in the order they arrived.
 */
#include "gnss/GrilReplyParser.h"

#include "gnss/CGnssData.h"
#include "gnss/NmeaFields.h"
#include "gnss/NtripSourceTableReader.h"
#include "gnss/RadioRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// The three polls already hold their line end and are compared as they stand with the pending
// command. The two queries below them hold none, and QueryPending adds it before comparing.
const char kGrilPollBaseline[] = "out,/cur/term,/msg/jps/AB:0.2::1\n\r";
const char kGrilPollCovariance[] = "out,/cur/term,/msg/jps/AP:0.2::1\n\r";
const char kGrilPollPosition[] = "out,/cur/term,/msg/jps/NP:0.2::1\n\r";
const char kGrilQueryGsa[] = "out,/cur/term,/msg/nmea/GSA:0";
const char kGrilQueryGsv[] = "out,/cur/term,/msg/nmea/GSV:0";

namespace {

// Whether `command` waits for its reply: sent, it carries the line end.
bool QueryPending(GrilHost& host, const char* command)
{
    // A command too long for this buffer would be cut and then match nothing; the two that are
    // asked about here are 29 characters long.
    char sent[64];
    snprintf(sent, sizeof sent, "%s\n\r", command);
    return host.GrilPendingIs(sent);
}

} // namespace

namespace {

// A reply split over lines never grows past this: a receiver that keeps
// sending lines ending in a comma loses them instead of the memory.
constexpr size_t kReplyBufferLimit = 8000;
// The longest line a navigation position is read from.
constexpr size_t kMaxLine = 2000;

// The places of a mark in a line, found once: the many replies whose
// names begin with the same mark are then told apart without searching the
// whole line again for each name.
class MarkPlaces {
public:
    // The places are pointers into `text`, so the text must stay unchanged for as long as the
    // object is used. An empty text gives no places, and Has is then false for every name.
    MarkPlaces(const char* text, const char* mark)
        : m_mark(mark)
        , m_markLength(strlen(mark))
    {
        for (const char* p = strstr(text, mark); p != nullptr; p = strstr(p + 1, mark)) {
            // A ninth mark is not stored; it only notes that there is more to search.
            if (m_count == kKept) {
                m_more = true;
                break;
            }
            m_places[m_count++] = p;
        }
    }
    // True when the mark followed by `rest` stands anywhere in the line.
    bool Has(const char* rest) const
    {
        // The name is compared as a beginning: "log" fits "%req%/log" with anything after it, but
        // not "%req%/cur/log", because `rest` must follow the mark directly.
        const size_t n = strlen(rest);
        for (int i = 0; i < m_count; ++i)
            if (strncmp(m_places[i] + m_markLength, rest, n) == 0)
                return true;
        if (!m_more)
            return false;
        // Past the kept places the line is searched as it stands.
        const std::string whole = std::string(m_mark) + rest;
        return strstr(m_places[kKept - 1] + 1, whole.c_str()) != nullptr;
    }

private:
    static constexpr int kKept = 8;
    const char* m_mark;
    size_t m_markLength;
    const char* m_places[kKept] = {};
    int m_count = 0;
    bool m_more = false;
};

bool GrilContains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

void TrimLeadingBlanks(std::string& text)
{
    size_t n = 0;
    while (n < text.size() && (text[n] == ' ' || text[n] == '\t'))
        ++n;
    text.erase(0, n);
}

// The value after `key` among the fields of `group` (name, value, name,
// value ... or any fields compared in turn); 0 when the key is not there.
int KeyValue(const CString& group, const char* key, CString& value)
{
    const NmeaFieldSplit f(group.c_str());
    // The last field is not tried as a key, since no value could follow it.
    for (int i = 1; i < f.Count(); ++i)
        if (f.Is(i, key))
            return f.Get(i + 1, value);
    return 0;
}

// The group of a "path,{...}" line (after "=" became ","): only a line of
// exactly two top-level fields is read.
int GroupOf(const char* line, CString& group)
{
    const NmeaFieldSplit f(line);
    return f.Count() == 2 ? f.Get(2, group) : 0;
}

} // namespace

// ---- helpers -------------------------------------------------------------------

double GrilReplyParser::ParseDegrees(const CString& text)
{
    return ParseDegrees(text.c_str(), text.str().size());
}

// Turns the letters between the parts into commas and reads three numbers: "S33d15m00.00000s"
// becomes "33,15,00.00000," and gives -(33 + 15/60) = -33.25. The sign comes from the first
// character alone. Text with fewer than three readable parts gives 0, which a caller cannot tell
// from a true zero angle.
double GrilReplyParser::ParseDegrees(const char* text, size_t size)
{
    if (size == 0)
        return 0;
    const double sign = text[0] == 'S' || text[0] == 'W' ? -1.0 : 1.0;
    char t[64];
    size_t n = 0;
    for (char c : std::string_view(text, size)) {
        if (c == 'N' || c == 'S' || c == 'E' || c == 'W')
            continue;
        if (n + 1 >= sizeof t)
            return 0; // no angle is this long
        t[n++] = (c == 'o' || c == '\'' || c == 'd' || c == 'm' || c == 's') ? ',' : c;
    }
    t[n] = 0;
    double degrees = 0, minutes = 0, seconds = 0;
    const NmeaFieldSplit f(t, n);
    if (!f.GetDouble(1, degrees) || !f.GetDouble(2, minutes) || !f.GetDouble(3, seconds))
        return 0;
    // Parts too large for a double ("1e400" and "-1e400") would add up to
    // no number at all.
    const double angle = sign * (degrees + minutes / 60.0 + seconds / 3600.0);
    return std::isfinite(angle) ? angle : 0;
}

void GrilReplyParser::ParseTime(CGnssTime& destination, const char* time, const char* date, bool topcon)
{
    ParseTime(destination, std::string_view(time != nullptr ? time : ""), std::string_view(date != nullptr ? date : ""),
        topcon);
}

// Starts from the computer's local date and time and replaces what the receiver sent. The time is
// read as hhmmss, so "143059" is 14:30:59, and the date as ddmmyy with 2000 added to the year. A
// time shorter than six characters leaves the computer's time for Topcon; for the other make the
// missing pairs become 0. NavigationPosition gives no date, so the day of its solutions is the
// computer's.
void GrilReplyParser::ParseTime(CGnssTime& destination, std::string_view time, std::string_view date, bool topcon)
{
    // The clock's local time, worked out once a second.
    static thread_local time_t cachedSecond = 0;
    static thread_local struct tm cached {};
    const time_t now = ::time(nullptr);
    if (now != cachedSecond) {
        localtime_r(&now, &cached);
        cachedSecond = now;
    }
    const struct tm& local = cached;
    int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    int hour = local.tm_hour, minute = local.tm_min, second = local.tm_sec;
    // Reads up to two characters at the given place; one character is read alone, and a place past
    // the end gives 0.
    auto pair = [](std::string_view text, size_t at) {
        return text.size() >= at + 1 ? LeadingInt(text.data() + at, text.size() - at >= 2 ? 2 : 1) : 0;
    };
    if (topcon ? date.size() > 5 : !date.empty()) {
        day = pair(date, 0);
        month = pair(date, 2);
        year = 2000 + pair(date, 4);
    }
    if (!topcon || time.size() > 5) {
        hour = pair(time, 0);
        minute = pair(time, 2);
        second = pair(time, 4);
    }
    destination.Set(year, month, day, hour, minute, second);
}

// ---- the parser ------------------------------------------------------------------

int GrilReplyParser::Parse(const char* message, int length, GrilHost& host)
{
    // The result is 1 when some reader recognised the line as its own and 0 otherwise. The steps
    // below are not exclusive: one line can be an acknowledgement, hold a sentence and match
    // several paths, so they are tried in turn without leaving at the first match.
    if (message == nullptr || length <= 0)
        return 0;
    // Kept between lines, so that parsing allocates nothing once warm.
    std::string& line = Line;
    line.assign(message, strnlen(message, static_cast<size_t>(length)));
    // A following line of a split reply repeats the five-character head and perhaps a tag between
    // percent signs, and both must go before joining. With "RE050%req%/log={a," kept, the line
    // "RE01A%req%b}" is cut to "b}". The head is removed only while something is kept; otherwise
    // it belongs to the reply.
    if (line.compare(0, 2, "RE") == 0 && !ReplyBuffer.empty()) {
        line.erase(0, line.size() < 5 ? line.size() : 5);
        TrimLeadingBlanks(line);
        if (!line.empty() && line[0] == '%') {
            const size_t close = line.find('%', 1);
            line.erase(0, close == std::string::npos ? line.size() : close + 1);
            TrimLeadingBlanks(line);
        }
    }
    if (!line.empty() && line.back() == ',') {
        // At the limit the kept beginning and the present line are both dropped. The rest of that
        // reply is then read as if it were a new one.
        if (ReplyBuffer.size() + line.size() > kReplyBufferLimit)
            ReplyBuffer.clear();
        else
            ReplyBuffer += line;
        return 0;
    }
    if (!ReplyBuffer.empty()) {
        line.insert(0, ReplyBuffer);
        ReplyBuffer.clear();
    }
    int handled = 0;
    if (EndsWith(line, "%ack%")) {
        // An acknowledgement beginning with "RE" sets the reply state to 0; any other beginning
        // sets it to 1. The line counts as handled in both cases.
        host.GrilSetReplyState(line.compare(0, 2, "RE") == 0 ? 0 : 1);
        handled = 1;
    }
    const char* text = line.c_str();
    // Most lines are positions, baselines and covariances: the many kinds
    // of "%req..." replies and the NMEA sentences are looked for only in
    // lines that can be one.
    const bool percent = memchr(text, '%', line.size()) != nullptr;
    const char* req = percent ? strstr(text, "%req") : nullptr;
    // This looser mark also finds tags that hold more than "req", such as "%req-ready%/par/",
    // which the state replies of the modem and network client use.
    const char* percentPar = percent ? strstr(text, "%/par/") : nullptr;
    const char* nmea = static_cast<const char*>(memchr(text, '$', line.size()));
    const char* name = nullptr;
    size_t nameSize = 0;
    if (!FieldSpan(text, line.size(), 2, name, nameSize))
        name = nullptr;
    // Compares the whole second field, length included, so that a longer name with the same
    // beginning does not match.
    auto field2Is = [&](const char* literal) {
        return name != nullptr && nameSize == strlen(literal) && memcmp(name, literal, nameSize) == 0;
    };
    // The whole line is split only for the kinds that read its fields.
    const bool splitNeeded = field2Is("BASLIN") || field2Is("POSCOV");
    const NmeaFieldSplit fields(splitNeeded ? text : "", splitNeeded ? line.size() : 0);

    // The three solution replies are read only while their own poll is the pending command; the
    // same line coming at another time is left unhandled and changes nothing.
    if (field2Is("NAVPOS") && host.GrilPendingIs(kGrilPollPosition)) {
        NavigationPosition(line, host);
        handled = 1;
    }
    if (field2Is("BASLIN") && host.GrilPendingIs(kGrilPollBaseline)) {
        Baseline(fields, host);
        handled = 1;
    }
    if (field2Is("POSCOV") && host.GrilPendingIs(kGrilPollCovariance)) {
        Covariance(fields, host);
        handled = 1;
    }
    if (nmea != nullptr) {
        // GSA and GSV of every satellite-navigation talker, one per system
        // as receivers of today send them, go to the one sky list every
        // driver keeps; the position reply counts the satellites in use.
        const NmeaFieldSplit sentence(nmea, line.size() - static_cast<size_t>(nmea - text));
        // A receiver answers the GSA command with one sentence per system,
        // and the GSV with one group per system: the first answers its
        // command, the rest are read without ending another command's wait
        // (the next query's reply is still to come).
        switch (SkyList.Read(sentence, *host.GrilWorking().GetSatList())) {
        case NmeaSkyList::kGsa:
            if (QueryPending(host, kGrilQueryGsa)) {
                host.GrilSetReplyState(0);
                handled = 1;
            }
            break;
        case NmeaSkyList::kGsvComplete:
            // A complete group is published whether or not a query waits for it, so sentences the
            // receiver sends by itself update the satellites too.
            host.GrilPublish(0);
            if (QueryPending(host, kGrilQueryGsv))
                handled = 1;
            break;
        default:
            break;
        }
    }
    if (field2Is("DLINK")) {
        DataLink(line, host);
        handled = 1;
    }
    // The rest reads tagged replies alone, so other lines are spared the copy made below.
    if (req == nullptr && percentPar == nullptr)
        return handled;
    std::string& pairs = Pairs; // name=value pairs read as fields
    pairs.assign(line);
    // With each "=" made a comma, "path={...}" becomes a line of two fields that the splitter can
    // read. The change is made on a copy because SourceTable still needs the first "=" of the line
    // itself.
    for (char* c = pairs.data(); (c = static_cast<char*>(memchr(c, '=', pairs.data() + pairs.size() - c))) != nullptr;)
        *c++ = ',';
    const char* keyed = pairs.c_str();
    // Every reply name below begins "%req%/": the line is searched for
    // that once.
    const MarkPlaces replies(req != nullptr ? req : "", "%req%/");
    if (req != nullptr) {
        if (replies.Has("par/pwr") && Power(keyed, pairs.size(), host))
            handled = 1;
        // A reader that returns 0 found the line in another form than it expects, and the line is
        // then not counted as handled by it.
        if (replies.Has("par/rcv") && Receiver(keyed, host))
            handled = 1;
        if (replies.Has("par/opts") && Options(keyed)) {
            host.GrilSetReplyState(0);
            handled = 1;
        }
        if (replies.Has("par/pos/pd/ref/pos/geo")) {
            ReferencePosition(keyed, host);
            handled = 1;
        }
        if (replies.Has("par/dev/blk/a") && Memory(keyed, host))
            handled = 1;
        if (replies.Has("log") && FileList(keyed, host))
            handled = 1;
        if (replies.Has("cur/log") && CurrentFile(keyed, host))
            handled = 1;
    }
    // The radio, modem and network client replies are read for the other make alone. The radio
    // settings also need a record from the host to write into; without one the reply is passed
    // over.
    if (!Topcon) {
        if (req != nullptr && replies.Has("par/modem/c/uhf/") && host.GrilRadioRecord() != nullptr
            && RadioSettings(keyed, host))
            handled = 1;
        if (percentPar != nullptr && GrilContains(percentPar, "%/par/modem/c/state")) {
            StateReply(keyed, true, host);
            handled = 1;
        }
        if (percentPar != nullptr && GrilContains(percentPar, "%/par/net/tcpcl/state")) {
            StateReply(keyed, false, host);
            handled = 1;
        }
        if (req != nullptr && (replies.Has("par/modem/c/err") || replies.Has("par/net/tcpcl/error"))) {
            Errors(keyed, host);
            handled = 1;
        }
        if (req != nullptr && replies.Has("par/net/tcpcl/ntrip/table") && SourceTable(text, host))
            handled = 1;
    }
    return handled;
}

// ---- navigation, baseline, covariance ----------------------------------------------

void GrilReplyParser::NavigationPosition(const std::string& line, GrilHost& host)
{
    // Quotes go before the fields are read (every character is written,
    // and the count moves past the ones kept).
    char unquoted[kMaxLine + 1];
    size_t n = 0;
    for (size_t i = 0; i < line.size() && n < kMaxLine; ++i) {
        // A quote is written too, but the count stays, so the next character or the closing zero
        // takes its place.
        unquoted[n] = line[i];
        n += line[i] != '"' ? 1 : 0;
    }
    unquoted[n] = 0;
    const NmeaFieldSplit f(unquoted, n);
    CGnssData& data = host.GrilWorking();
    CGnssSolution* sol = data.GetSolution();
    CGnssSatList* sats = data.GetSatList();
    const char* b = nullptr;
    size_t size = 0;
    // The time is taken before the status is looked at, so a reply without a solution sets it as
    // well.
    ParseTime(sol->Time, f.Span(4, b, size) ? std::string_view(b, size) : std::string_view(), std::string_view(),
        Topcon);
    int status = 0;
    // A status that is missing or not 0 means no solution, and the remaining fields are not read.
    // For Topcon the type, satellite count and DOPs are reset here while latitude, longitude and
    // height keep their last values; for the other make the solution is cleared by the data
    // object.
    if (!f.GetInt(5, status) || status != 0) {
        if (Topcon) {
            sol->Type = 2;
            sats->SatellitesUsed = 0;
            sats->Hdop = sats->Vdop = sats->Pdop = 99.0;
        } else {
            data.ClearSolution();
        }
        host.GrilPublish(1);
        return;
    }
    // The first letter decides the type, and one not listed counts as type 2. When the field is
    // absent, the type stays as it was and the host is not told of one.
    if (f.Span(6, b, size)) {
        switch (b[0]) {
        case 'A':
            sol->Type = 8;
            break;
        case 'C':
        case 'D':
            sol->Type = 32;
            break;
        case 'F':
            sol->Type = 2048;
            break;
        case 'R':
            sol->Type = 32768;
            break;
        default:
            sol->Type = 2;
            break;
        }
        host.GrilSolutionType(sol->Type);
    }
    if (f.Span(7, b, size)) {
        int gps = 0, glonass = 0;
        const NmeaFieldSplit g(b, size);
        if (g.GetInt(1, gps) && g.GetInt(2, glonass)) {
            // Garbled counts must not overflow the sum.
            const long long used = static_cast<long long>(gps) + glonass;
            // It counts GPS and GLONASS only: the GSAs may name more of the
            // solution's satellites.
            SkyList.TakeWholeCount(true, used > 999 || used < 0 ? 0 : static_cast<int>(used), *sats);
        }
    }
    // An absent angle keeps the old value, but one that is present and unreadable is stored as 0,
    // since that is what ParseDegrees returns for it.
    if (f.Span(9, b, size))
        sol->Latitude = ParseDegrees(b, size);
    if (f.Span(10, b, size))
        sol->Longitude = ParseDegrees(b, size);
    const double antenna = host.GrilAntennaHeight();
    double height = 0;
    // The reply gives the height of the antenna, so its height above the point is taken off: 101.5
    // with an antenna at 1.8 gives 99.7. HeightReduced records that this was done, so the antenna
    // height must not be taken off again.
    if (f.GetDouble(11, height))
        sol->Height = height - antenna;
    sol->AntennaHeight = antenna;
    sol->HeightReduced = 1;
    // The position DOP is worked out from the two parts: 0.6 and 0.8 give 1.0. If either part is
    // unreadable, the old value remains.
    if (f.GetDouble(14, sats->Hdop) && f.GetDouble(15, sats->Vdop))
        sats->Pdop = std::sqrt(sats->Hdop * sats->Hdop + sats->Vdop * sats->Vdop);
    // The reply has one horizontal figure, which serves for both latitude and longitude.
    if (f.GetDouble(16, sol->SigmaLatitude))
        sol->SigmaLongitude = sol->SigmaLatitude;
    f.GetDouble(17, sol->SigmaHeight);
    double speed = 0;
    if (f.GetDouble(18, speed))
        sol->Speed = speed * 0.2777777777777778;
    f.GetDouble(20, sol->Course);
    f.GetDouble(26, data.GetLink()->DataAge);
    // Position replies publish with 1, also when they hold no solution; the other readers here
    // publish with 0.
    host.GrilPublish(1);
}

void GrilReplyParser::Baseline(const NmeaFieldSplit& f, GrilHost& host)
{
    double* b = host.GrilWorking().GetSolution()->Baseline;
    // The vector is cleared first, so a reply not marked "V" publishes zeros instead of leaving an
    // old baseline in place.
    b[0] = b[1] = b[2] = 0;
    if (f.Is(5, "V"))
        for (int i = 0; i < 3; ++i)
            f.GetDouble(7 + i, b[i]);
    host.GrilPublish(0);
}

void GrilReplyParser::Covariance(const NmeaFieldSplit& f, GrilHost& host)
{
    double* m = host.GrilWorking().GetSolution()->VectorMatrix;
    for (int i = 0; i < 9; ++i)
        m[i] = 0;
    if (f.Is(5, "V")) {
        double xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
        f.GetDouble(7, xx);
        f.GetDouble(8, yy);
        f.GetDouble(9, zz);
        f.GetDouble(11, xy);
        f.GetDouble(12, xz);
        f.GetDouble(14, yz);
        // The reply carries the three diagonal terms and three terms from one side; the matrix is
        // symmetric, so those are written on both sides, row by row. Terms that could not be read
        // stay 0.
        const double matrix[9] = { xx, xy, xz, xy, yy, yz, xz, yz, zz };
        memcpy(m, matrix, sizeof matrix);
    }
    host.GrilPublish(0);
}

// ---- link, status, reference, files ------------------------------------------------

void GrilReplyParser::DataLink(const std::string& line, GrilHost& host)
{
    std::string& text = LinkText;
    text.assign(line);
    // What follows an "@" is split off as a field of its own, so that it does not cling to the
    // last group.
    for (char& c : text)
        if (c == '@')
            c = ',';
    const NmeaFieldSplit f(text.data(), text.size());
    CGnssLink* link = host.GrilWorking().GetLink();
    int links = 0;
    if (f.GetInt(3, links) && links > 0) {
        // The groups are read where they stand in the line.
        const char* chosen = nullptr;
        size_t chosenSize = 0;
        double best = 0;
        bool found = false;
        // A link count beyond the groups present reads no further.
        const int last = links < f.Count() - 3 ? links + 3 : f.Count();
        for (int n = 4; n <= last; ++n) {
            const char* group = nullptr;
            size_t groupSize = 0;
            if (!f.Span(n, group, groupSize))
                continue;
            double age = 0;
            // The link with the youngest data is chosen, and of equal ages the first one. The age
            // serves for this choice alone; DataAge in the link record comes from field 26 of the
            // position reply.
            if (NmeaFieldSplit(group, groupSize).GetDouble(4, age) && (!found || age < best)) {
                best = age;
                chosen = group;
                chosenSize = groupSize;
                found = true;
            }
            if (chosenSize == 0 && n == 4) {
                chosen = group; // no readable age at all: the first link
                chosenSize = groupSize;
            }
        }
        const NmeaFieldSplit g(chosen, chosenSize);
        const char* letter = nullptr;
        size_t letterSize = 0;
        // The letter in the group's second field names the format. "T" is known for the other make
        // alone, so for Topcon it ends as "Unknown".
        if (g.Span(2, letter, letterSize)) {
            const std::string_view kind(letter, letterSize);
            if (kind.compare("R") == 0)
                link->DataFormat = "RTCM";
            else if (kind.compare("T") == 0 && !Topcon)
                link->DataFormat = "RTCM 3";
            else if (kind.compare("C") == 0)
                link->DataFormat = "CMR";
            else if (kind.compare("J") == 0)
                link->DataFormat = "JPS";
            else
                link->DataFormat = "Unknown";
        }
        if (!Topcon)
            g.Get(3, link->ReferenceId);
        g.GetInt(5, link->DataCount);
        g.GetInt(7, link->DataQuality);
    } else {
        if (!Topcon)
            link->ReferenceId.Empty();
        // With no link, or a count that cannot be read, the record is set to say so; the age of 99
        // replaces the last one, which would otherwise look current.
        link->DataAge = 99.0;
        link->DataFormat = "None";
        link->DataCount = 0;
        link->DataQuality = 0;
    }
    host.GrilPublish(0);
}

int GrilReplyParser::Power(const char* line, size_t length, GrilHost& host)
{
    const NmeaFieldSplit top(line, length);
    const char* group = nullptr;
    size_t groupSize = 0;
    // Only a line of exactly two top-level fields is read.
    if (top.Count() != 2 || !top.Span(2, group, groupSize))
        return 0;
    CGnssStatus* status = host.GrilWorking().GetStatus();
    // Each name and value is read where it stands in the line.
    const NmeaFieldSplit f(group, groupSize);
    // The group holds names and values in turn, so the loop goes by twos; a pair with an empty
    // part is passed over. In {ext,12.1,bat,{a,7.4,b,7.2}} the external voltage goes to place 2,
    // and the inner group, read the same way, fills places 0 and 1.
    for (int i = 1; i + 1 <= f.Count(); i += 2) {
        const char *name = nullptr, *value = nullptr;
        size_t nameSize = 0, valueSize = 0;
        if (!f.Span(i, name, nameSize) || !f.Span(i + 1, value, valueSize))
            continue;
        const std::string_view key(name, nameSize);
        if (key.compare("ext") == 0) {
            status->SetVolts(2, LeadingDouble(value, valueSize));
        } else if (key.compare("bat") == 0) {
            const NmeaFieldSplit b(value, valueSize);
            for (int k = 1; k + 1 <= b.Count(); k += 2) {
                const char *battery = nullptr, *v = nullptr;
                size_t batterySize = 0, vSize = 0;
                if (b.Span(k, battery, batterySize) && b.Span(k + 1, v, vSize)) {
                    const std::string_view letter(battery, batterySize);
                    if (letter.compare("a") == 0)
                        status->SetVolts(0, LeadingDouble(v, vSize));
                    else if (letter.compare("b") == 0)
                        status->SetVolts(1, LeadingDouble(v, vSize));
                }
            }
        }
    }
    host.GrilPublish(0);
    return 1;
}

int GrilReplyParser::Receiver(const char* line, GrilHost& host)
{
    CString group;
    if (!GroupOf(line, group))
        return 0;
    CString* sensor = host.GrilWorking().GetStatus()->Sensor;
    const NmeaFieldSplit f(group.c_str());
    // Every field is tried as a name, with the next one as its value. "id" and "sn" fill the same
    // place, so if both are present the later one stays.
    for (int i = 1; i < f.Count(); ++i) {
        CString value;
        if (!f.Get(i + 1, value))
            continue;
        if (f.Is(i, "id") || f.Is(i, "sn")) {
            sensor[0] = value;
        } else if (f.Is(i, "model")) {
            sensor[1] = value;
        } else if (f.Is(i, "ver")) {
            CString main;
            // The version is a group of its own, of which the "main" entry is kept, without its
            // quotes.
            if (KeyValue(value, "main", main)) {
                main.Remove('"');
                sensor[2] = main;
            }
        }
    }
    host.GrilPublish(0);
    return 1;
}

int GrilReplyParser::Options(const char* line)
{
    CString group, glonass, current;
    if (!GroupOf(line, group))
        return 0;
    // The option is itself a group, and its "cur" value must be above 0. The flag is set here but
    // not taken back: a later reply without the option leaves it at 1.
    if (KeyValue(group, "_GLO", glonass) && KeyValue(glonass, "cur", current)
        && LeadingInt(current.c_str(), current.str().size()) > 0)
        GlonassOption = 1;
    return 1;
}

void GrilReplyParser::ReferencePosition(const char* line, GrilHost& host)
{
    CGnssLink* link = host.GrilWorking().GetLink();
    CString group;
    const NmeaFieldSplit f(line);
    f.Get(2, group);
    const NmeaFieldSplit g(group.c_str());
    CString latitude, longitude;
    // Coordinates are taken only when the group names W84 as its datum; a reply in another datum,
    // or one that lacks an angle, sets the reference to zeros. The height is cleared before it is
    // read, so an unreadable one does not keep the old value.
    if (g.Is(1, "W84") && g.Get(2, latitude) && g.Get(3, longitude)) {
        link->ReferenceLatitude = ParseDegrees(latitude);
        link->ReferenceLongitude = ParseDegrees(longitude);
        link->ReferenceHeight = 0;
        g.GetDouble(4, link->ReferenceHeight);
    } else {
        link->ReferenceLatitude = link->ReferenceLongitude = link->ReferenceHeight = 0;
    }
    host.GrilPublish(0);
}

int GrilReplyParser::Memory(const char* line, GrilHost& host)
{
    CString group, value;
    if (!GroupOf(line, group))
        return 0;
    CGnssFileList* files = host.GrilWorking().GetFileList();
    if (KeyValue(group, "size", value)) {
        const int size = LeadingInt(value.c_str(), value.str().size());
        // A size that is 0 or unreadable keeps the former figure. Otherwise it is divided by 1024
        // with the remainder dropped: 2048000 becomes 2000.
        if (size != 0)
            files->MemoryTotal = size / 1024;
    }
    if (KeyValue(group, "free", value)) {
        const int size = LeadingInt(value.c_str(), value.str().size());
        if (size != 0)
            files->MemoryFree = size / 1024;
    }
    host.GrilPublish(0);
    return 1;
}

int GrilReplyParser::FileList(const char* line, GrilHost& host)
{
    CString group;
    const NmeaFieldSplit top(line);
    if (top.Count() != 2)
        return 0;
    CGnssFileList* files = host.GrilWorking().GetFileList();
    // The list is emptied once the line is known to have two fields, so an empty group gives an
    // empty list, while a line of another form returns above and keeps the old one.
    files->Clear();
    if (top.Get(2, group)) {
        const NmeaFieldSplit f(group.c_str());
        // Files come as a name followed by its details, so the fields are counted in pairs and a
        // name left over at the end is dropped.
        const int count = f.Count() / 2;
        for (int k = 0; k < count; ++k) {
            CGnssFile file;
            f.Get(2 * k + 1, file.Name);
            CString details;
            if (f.Get(2 * k + 2, details)) {
                const NmeaFieldSplit d(details.c_str());
                int size = 0;
                if (d.GetInt(1, size) && size != 0)
                    file.SizeKb = size / 1000;
                CString stamp;
                if (d.Get(2, stamp)) {
                    // The letters that end the parts of the stamp become commas:
                    // "2024Y03M05D14h30m59s" is read as six numbers. Capital M stands after the
                    // month and small m after the minutes, so the case of the letters must be
                    // kept.
                    for (const char* letter : { "Y", "M", "D", "h", "m", "s" })
                        stamp.Replace(letter, ",");
                    const NmeaFieldSplit t(stamp.c_str());
                    int v[6] = {};
                    bool all = true;
                    for (int i = 0; i < 6; ++i)
                        all = t.GetInt(i + 1, v[i]) && all;
                    if (all)
                        file.Time.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
                }
            }
            // The listing does not tell which file is being recorded; the reply read by
            // CurrentFile does.
            file.Current = 0;
            files->Add(file);
        }
    }
    host.GrilPublish(0);
    return 1;
}

int GrilReplyParser::CurrentFile(const char* line, GrilHost& host)
{
    CString value;
    const NmeaFieldSplit f(line);
    if (f.Count() != 2)
        return 0;
    f.Get(2, value);
    // The five characters dropped are the "/log/" that GrilStartLogging puts before the name, so
    // the result compares with the names in the list. A value of five characters or fewer means no
    // current file.
    host.GrilWorking().GetFileList()->SetCurrent(value.GetLength() > 5 ? value.Mid(5) : CString());
    host.GrilPublish(0);
    return 1;
}

// ---- the receiver's radio, modem and network client ----------------------------------

int GrilReplyParser::RadioSettings(const char* line, GrilHost& host)
{
    const NmeaFieldSplit f(line);
    if (f.Count() != 2)
        return 0;
    RadioRecord* radio = host.GrilRadioRecord();
    CString value;
    int handled = 0;
    if (GrilContains(line, "/link/freq,") && f.GetDouble(2, radio->CurrentFrequency))
        handled = 1;
    int dbm = 0;
    if (GrilContains(line, "/link/pwr,") && f.GetInt(2, dbm)) {
        // A garbled level must not overflow the conversion.
        const double milliwatts = std::pow(10.0, (dbm - 30) / 10.0) * 1000.0;
        radio->Power = milliwatts < 2147483647.0 ? static_cast<int>(milliwatts) : 2147483647;
        radio->PowerMin = 100;
        radio->PowerMax = 1000;
        handled = 1;
    }
    if (GrilContains(line, "/link/prot,")) {
        f.Get(2, value);
        static const struct {
            const char* name;
            int code;
        } kProtocols[] = { { "simrx", 1 }, { "simtx", 2 }, { "trmrx", 7 }, { "trmtx", 8 }, { "tmorx", 12 },
            { "tmotx", 13 } };
        // A protocol that is not in the table is stored as 0 and still counts as handled. The same
        // codes must be used wherever Protocol is set or compared.
        radio->Protocol = 0;
        for (const auto& p : kProtocols)
            if (value == p.name)
                radio->Protocol = p.code;
        handled = 1;
    }
    // The scrambling setting has a path for each protocol family, and all three are kept in the
    // one field.
    if ((GrilContains(line, "link/protst/sim/scr,") || GrilContains(line, "link/protst/trm/scr,")
            || GrilContains(line, "link/protst/tmo/scr,"))
        && f.GetInt(2, radio->Scrambling))
        handled = 1;
    if (handled)
        host.GrilPublish(0);
    return handled;
}

// The tag of the reply names the state that the command waits for, and the value is the state now.
// "%req-ready%" with "ready" sets the reply state to 0; another value sets it to 1, as does a line
// that is not of two fields. The modem's word is "connect" and the network client's "connected",
// so they are compared separately.
void GrilReplyParser::StateReply(const char* line, bool modem, GrilHost& host)
{
    const NmeaFieldSplit f(line);
    CString state;
    if (f.Count() != 2) {
        host.GrilSetReplyState(1);
        return;
    }
    f.Get(2, state);
    bool reached = false;
    if (modem) {
        reached = (GrilContains(line, "%req-ready%") && state == "ready")
            || (GrilContains(line, "%req-connect%") && state == "connect")
            || (GrilContains(line, "%req-off%") && state == "off")
            || (GrilContains(line, "%req-detect%") && state == "detect");
    } else {
        reached = (GrilContains(line, "%req-connected%") && state == "connected")
            || (GrilContains(line, "%req-off%") && state == "off");
    }
    host.GrilSetReplyState(reached ? 0 : 1);
    // While a connection is awaited, the states on the way there are shown to the user; they still
    // leave the reply state at 1.
    if (modem && GrilContains(line, "%req-connect%")) {
        if (state == "detect")
            host.GrilShowStep("Searching for GSM modem");
        else if (state.Find("registration") >= 0)
            host.GrilShowStep("Registering GSM modem");
    }
}

void GrilReplyParser::Errors(const char* line, GrilHost& host)
{
    CString errors;
    NmeaFieldSplit(line).Get(2, errors);
    errors.Remove('"');
    // The status text is written even when the reply holds no error text, and then ends after the
    // colon.
    host.GrilWorking().GetLink()->LinkStatus.Format("Errors: %s", errors.c_str());
    host.GrilPublish(0);
}

int GrilReplyParser::SourceTable(const char* original, GrilHost& host)
{
    // The table row begins after the first "=" of the untouched line; later ones belong to the
    // row.
    const char* equals = strchr(original, '=');
    if (equals == nullptr)
        return 0;
    const std::string_view rest(equals + 1);
    // Each line is given to the reader together with the host's table, but 0 is returned until the
    // line that ends the table. Only then is it published, so that the host is not told of a table
    // half received.
    if (NtripSourceTableReader::ReadLine(rest, *host.GrilWorking().GetSourceTable())
        != NtripSourceTableReader::Line::End)
        return 0;
    host.GrilPublish(0);
    return 1;
}
