// The NovAtel OEM4/OEM5 driver's reading of what the receiver sends:
// acknowledgements, ASCII logs, NMEA satellite sentences and the
// pass-through logs that carry the modem's answers and a caster's
// sourcetable. Runs on the monitor thread only.
#include "gnss/CNovatelOem4Receiver.h"

#include "gnss/CGnssController.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

// NovAtel's CRC-32 eight bytes a step: table k holds the CRC of a byte
// followed by k zero bytes.
struct CrcTables {
    uint32_t of[8][256];
    constexpr CrcTables()
        : of()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            of[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (int i = 0; i < 256; ++i)
                of[k][i] = (of[k - 1][i] >> 8) ^ of[0][of[k - 1][i] & 0xFF];
    }
};
constexpr CrcTables kCrc;

uint32_t LittleEndian32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Field n as a hexadecimal number: every character a digit, at most eight.
bool GetHex(const NmeaFieldSplit& f, int n, uint32_t& value)
{
    const char* b = nullptr;
    size_t size = 0;
    if (!f.Span(n, b, size) || size > 8)
        return false;
    uint32_t v = 0;
    for (size_t i = 0; i < size; ++i) {
        int d = HexDigit(b[i]);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    value = v;
    return true;
}

// Field n without its double quotes; false when absent or empty.
bool GetUnquoted(const NmeaFieldSplit& f, int n, CString& text)
{
    CString raw;
    if (!f.Get(n, raw))
        return false;
    std::string s(raw.c_str());
    std::string out;
    for (char c : s)
        if (c != '"')
            out += c;
    text = out.c_str();
    return true;
}

// Bytes as a size in KB, truncated toward zero; the count may pass 2^31.
// A count no memory has (negative, or beyond what KB in 32 bits hold) is
// not taken.
bool GetKb(const NmeaFieldSplit& f, int n, int& kb)
{
    const char* b = nullptr;
    size_t size = 0;
    if (!f.Span(n, b, size))
        return false;
    const double bytes = LeadingDouble(b, size);
    if (!(bytes >= 0 && bytes < 2147483648.0 * 1024))
        return false;
    kb = static_cast<int>(static_cast<long long>(bytes) / 1024);
    return true;
}

const char* ServiceStatusText(uint32_t bits)
{
    static const struct {
        uint32_t bit;
        const char* text;
    } kOrder[] = { { 0x8000, "Updating" }, { 0x1, "Expired" }, { 0x2, "Region Error" }, { 0x4, "Wet Error" },
        { 0x8, "Link Error" }, { 0x10, "No Remote Sites" }, { 0x20, "No Almanac" }, { 0x40, "No Position" },
        { 0x80, "No Time" } };
    for (const auto& entry : kOrder)
        if ((bits & entry.bit) != 0)
            return entry.text;
    return "No Errors";
}

// Solution type codes by position type, for an accepted solution status.
int TypeOfPosition(const NmeaFieldSplit& f, int n)
{
    static const struct {
        const char* name;
        int type;
    } kTypes[] = { { "SINGLE", 8 }, { "FIXEDPOS", 8 }, { "PSRDIFF", 32 }, { "WAAS", 64 }, { "CDGPS", 256 },
        { "OMNISTAR", 512 }, { "OMNISTAR_HP", 1024 }, { "OMNISTAR_XP", 1024 }, { "L1_FLOAT", 2048 },
        { "IONOFREE_FLOAT", 2048 }, { "NARROW_FLOAT", 2048 }, { "L1_INT", 32768 }, { "WIDE_INT", 32768 },
        { "NARROW_INT", 32768 } };
    for (const auto& entry : kTypes)
        if (f.Is(n, entry.name))
            return entry.type;
    return 2;
}

// A GPS week and second of week a receiver can mean; anything else (a
// corrupt log) leaves the date as it was.
bool IsGpsTime(int week, double seconds)
{
    return week >= 0 && week <= 65535 && seconds >= 0 && seconds < 604800;
}

} // namespace

uint32_t NovatelCrc32(const char* text, size_t length)
{
    uint32_t crc = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; length >= 8; p += 8, length -= 8) {
        const uint32_t one = LittleEndian32(p) ^ crc;
        const uint32_t two = LittleEndian32(p + 4);
        crc = kCrc.of[7][one & 0xFF] ^ kCrc.of[6][(one >> 8) & 0xFF] ^ kCrc.of[5][(one >> 16) & 0xFF]
            ^ kCrc.of[4][one >> 24] ^ kCrc.of[3][two & 0xFF] ^ kCrc.of[2][(two >> 8) & 0xFF]
            ^ kCrc.of[1][(two >> 16) & 0xFF] ^ kCrc.of[0][two >> 24];
    }
    for (; length > 0; ++p, --length)
        crc = kCrc.of[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

int CheckNovatelCrc(const char* line, size_t length)
{
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n' || line[length - 1] == ' '))
        --length;
    if (length < 10 || line[0] != '#')
        return 0;
    const char* star = nullptr;
    for (size_t i = length; i-- > 1;)
        if (line[i] == '*') {
            star = line + i;
            break;
        }
    if (star == nullptr || line + length - star != 9)
        return 0;
    uint32_t stated = 0;
    for (int i = 1; i <= 8; ++i) {
        int d = HexDigit(star[i]);
        if (d < 0)
            return 0;
        stated = stated * 16 + static_cast<uint32_t>(d);
    }
    return NovatelCrc32(line + 1, static_cast<size_t>(star - line - 1)) == stated ? 1 : 0;
}

int CNovatelOem4Receiver::ParseMessage(const char* message, int length)
{
    if (message == nullptr)
        return 0;
    // The parser's buffers keep their room from line to line (the monitor
    // thread is their only user).
    std::string& line = m_line;
    line.assign(message, strnlen(message, static_cast<size_t>(length > 0 ? length : 0)));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // The receiver's port prompt ("[COM1]") is no part of what follows it.
    const size_t open = line.find('[');
    const size_t close = open != std::string::npos ? line.find(']') : std::string::npos;
    if (open != std::string::npos && close != std::string::npos && close > open)
        line.erase(open, close - open + 1);
    if (line.empty())
        return 0;

    // A log or sentence whose check fails is dropped whole.
    if (line[0] == '#' && CheckNovatelCrc(line.data(), line.size()) != 1) {
        ++BadChecksums;
        return 0;
    }
    const size_t dollar = line[0] != '#' ? line.find('$') : std::string::npos;
    if (dollar != std::string::npos && CheckNmeaChecksum(line.data() + dollar, line.size() - dollar) < 0) {
        ++BadChecksums;
        return 0;
    }

    std::string& pending = m_pending;
    {
        std::lock_guard<std::mutex> lock(LastCommandLock);
        pending.assign(LastCommand, strnlen(LastCommand, sizeof LastCommand));
    }

    std::string& header = m_header;
    header.clear();
    int remaining = -1;
    if (line[0] == '#') {
        // Field 3 of the log (the header's count of logs still to follow).
        const size_t first = line.find_first_of(",;*");
        const size_t third = first == std::string::npos ? first : line.find_first_of(",;*", first + 1);
        if (third != std::string::npos) {
            const size_t end = line.find_first_of(",;*", third + 1);
            const size_t size = (end == std::string::npos ? line.size() : end) - third - 1;
            if (size > 0)
                remaining = LeadingInt(line.data() + third + 1, size);
        }
        const size_t comma = line.find(','), semicolon = line.find(';');
        if (comma != std::string::npos && semicolon != std::string::npos && semicolon > comma) {
            header.assign(line, comma + 1, semicolon - comma - 1);
            line.erase(comma + 1, semicolon - comma);
        }
    }
    const NmeaFieldSplit f(line.data(), line.size());
    const char* nameBegin = nullptr;
    size_t nameSize = 0;
    if (!f.Span(1, nameBegin, nameSize))
        return 0;
    auto nameIs = [&](const char* literal) { return strlen(literal) == nameSize && memcmp(nameBegin, literal, nameSize) == 0; };

    int result = 0;
    if (nameIs("<OK") && !pending.empty()) {
        const bool logOnce = Contains(pending, "log") && Contains(pending, "once");
        if (!logOnce && !Contains(pending, "send")) {
            ReplyState = 0;
            result = 1;
        }
    }
    if (Contains(line, "<ERROR")) {
        ReplyState = 1;
        result = 1;
    }
    auto complete = [&](bool publish) {
        ReplyState = 0;
        result = 1;
        if (publish)
            Publish(0, 1);
    };

    if (nameIs("#BESTPOSA")) {
        if (f.Count() == 23)
            ParseBestPos(header);
        // Streamed positions answer no command.
        return 0;
    }
    if (nameIs("#PSRDOPA")) {
        if (f.Count() > 7)
            ParsePsrDop(f);
    } else if (nameIs("#BSLNXYZA")) {
        ParseBaseline(f);
    } else if (dollar != std::string::npos && ParseSatellites(line.data() + dollar, line.size() - dollar, pending)) {
        result = 1;
    } else if (nameIs("#BATSTATUSA")) {
        if (f.Count() == 16) {
            CGnssStatus* status = Working.GetStatus();
            double volts = 0;
            if (f.GetDouble(3, volts))
                status->SetVolts(0, volts);
            if (f.GetDouble(4, volts))
                status->SetVolts(1, volts);
            complete(true);
        }
    } else if (nameIs("#RXHWLEVELSA")) {
        if (f.Count() == 12) {
            double volts = 0;
            if (f.GetDouble(5, volts))
                Working.GetStatus()->SetVolts(0, volts);
            complete(true);
        }
    } else if (nameIs("#RXSTATUSA")) {
        uint32_t bits = 0;
        if (GetHex(f, 12, bits)) {
            if ((bits & 0x800) != 0)
                Working.GetStatus()->StatusFlag = 0;
            if ((bits & 0x1000) != 0)
                Working.GetStatus()->StatusFlag = 1;
            complete(true);
        }
    } else if (nameIs("#VERSIONA")) {
        if (ParseVersion(f))
            complete(true);
    } else if (nameIs("#PORTSTATSA")) {
        ParsePortStats(f);
        complete(true);
    } else if (nameIs("#REFSTATIONA")) {
        ParseRefStation(f);
    } else if (nameIs("#LBANDINFOA")) {
        ParseLbandInfo(f);
        complete(true);
    } else if (nameIs("#LBANDSTATA")) {
        ParseLbandStat(f);
        complete(true);
    } else if (nameIs("#HPDEBUGA")) {
        int count = 0;
        if (f.GetInt(6, count)) {
            count = count < 0 ? 0 : count > 6 ? 6 : count;
            CGnssLband* lband = Working.GetLband();
            for (int i = 0; i < 6; ++i) {
                int station = 0;
                lband->HpStations[i] = i < count && f.GetInt(7 + 2 * i, station) ? station : 0;
            }
            complete(true);
        }
    } else if (nameIs("#FILECHANNELA")) {
        ParseFileChannel(f);
        complete(true);
    } else if (nameIs("#DIRENTA")) {
        if (ParseDirEntry(f, remaining))
            complete(true);
    } else if (nameSize >= 5 && memcmp(nameBegin, "#PASS", 5) == 0 && pending.compare(0, 4, "send") == 0) {
        if (ParsePassThrough(line, f))
            result = 1;
    }
    return result;
}

void CNovatelOem4Receiver::ParseBestPos(const std::string& header)
{
    CGnssSolution* sol = Working.GetSolution();
    const NmeaFieldSplit h(header.data(), header.size());
    int week = 0;
    double seconds = 0;
    if (h.GetInt(5, week) && h.GetDouble(6, seconds) && IsGpsTime(week, seconds))
        GpsTimeToDate(sol->Time, week, std::floor(seconds));

    // The station identifier comes quoted; its quotes are no part of it.
    std::string& unquoted = m_header; // the header is read by now
    unquoted.assign(m_line);
    unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
    const NmeaFieldSplit f(unquoted.data(), unquoted.size());
    const char* field = nullptr;
    size_t size = 0;
    if (f.Span(2, field, size) && f.Span(3, field, size)) {
        const bool accepted = f.Is(2, "SOL_COMPUTED") || f.Is(2, "INTEGRITY_WARNING");
        sol->Type = accepted ? TypeOfPosition(f, 3) : 2;
    }
    f.GetDouble(4, sol->Latitude);
    f.GetDouble(5, sol->Longitude);
    const double antenna = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
    double height = 0;
    if (f.GetDouble(6, height))
        sol->Height = height - antenna;
    sol->AntennaHeight = antenna;
    sol->HeightReduced = 1;
    f.GetDouble(9, sol->SigmaLatitude);
    f.GetDouble(10, sol->SigmaLongitude);
    f.GetDouble(11, sol->SigmaHeight);
    CGnssLink* link = Working.GetLink();
    f.Get(12, link->ReferenceId);
    double age = 0;
    if (f.GetDouble(13, age))
        link->DataAge = age == 0.0 ? 99.0 : age;
    int used = 0;
    if (f.GetInt(16, used)) {
        // The solution's own count; never fewer than its GSAs name.
        TakeWholeCount(true, used);
        if (used < 4)
            sol->Type = 2;
    }
    Publish(1, 0);
}

void CNovatelOem4Receiver::ParsePsrDop(const NmeaFieldSplit& f)
{
    CGnssSatList* sats = Working.GetSatList();
    const bool pdop = f.GetDouble(3, sats->Pdop) == 1;
    const bool hdop = f.GetDouble(4, sats->Hdop) == 1;
    if (pdop && hdop) {
        // A PDOP below the HDOP leaves the vertical part unknown.
        const double square = sats->Pdop * sats->Pdop - sats->Hdop * sats->Hdop;
        sats->Vdop = square >= 0 ? std::sqrt(square) : 99.0;
    }
    Publish(0, 0);
}

void CNovatelOem4Receiver::ParseBaseline(const NmeaFieldSplit& f)
{
    CGnssSolution* sol = Working.GetSolution();
    for (int i = 0; i < 3; ++i)
        f.GetDouble(4 + i, sol->Baseline[i]);
    f.GetDouble(7, sol->VectorMatrix[0]);
    f.GetDouble(8, sol->VectorMatrix[4]);
    f.GetDouble(9, sol->VectorMatrix[8]);
    for (int i : { 1, 2, 3, 5, 6, 7 })
        sol->VectorMatrix[i] = 0;
    Publish(0, 0);
}

bool CNovatelOem4Receiver::ParseSatellites(const char* sentence, size_t size, const std::string& pending)
{
    // With "nmeatalker auto" the receiver answers "log gpgsa" with one GSA
    // per system and "log gpgsv" with one group per system, each under its
    // own talker. They go to the one sky list every driver keeps, each
    // satellite by its system and number. The first GSA answers its query
    // and the first complete group the GSV query; the others of the epoch
    // come while the next command waits and must not answer it. BESTPOSA
    // counts the satellites in use.
    switch (SkyList.Read(NmeaFieldSplit(sentence, size), *Working.GetSatList())) {
    case NmeaSkyList::kGsa:
        if (!Contains(pending, "log gpgsa"))
            return false;
        ReplyState = 0;
        return true;
    case NmeaSkyList::kGsvComplete: {
        const bool answers = Contains(pending, "log gpgsv");
        Publish(0, answers ? 1 : 0);
        return answers;
    }
    default:
        return false;
    }
}

int CNovatelOem4Receiver::ParseVersion(const NmeaFieldSplit& f)
{
    int count = 0;
    if (!f.GetInt(2, count) || count < 0 || count > 1000 || f.Count() != 8 * count + 3)
        return 0;
    CGnssStatus* status = Working.GetStatus();
    for (int i = 0; i < count; ++i) {
        CString type, text;
        GetUnquoted(f, 8 * i + 3, type);
        if (strcmp(type, "ENCLOSURE") == 0) {
            if (GetUnquoted(f, 8 * i + 5, text))
                status->Sensor[0] = text;
        } else if (strcmp(type, "GPSCARD") == 0) {
            if (GetUnquoted(f, 8 * i + 7, text))
                status->Sensor[1] = text;
            CString model;
            if (f.Get(8 * i + 4, model) && strchr(model, 'G') != nullptr)
                GlonassCapable = 1;
        } else if (strcmp(type, "CONTROLLER") == 0) {
            if (GetUnquoted(f, 8 * i + 7, text))
                status->Sensor[2] = text;
        } else if (strcmp(type, "DB_OMNISTARDSP") == 0) {
            if (GetUnquoted(f, 8 * i + 7, text))
                status->Sensor[3] = text;
        }
    }
    return 1;
}

void CNovatelOem4Receiver::ParsePortStats(const NmeaFieldSplit& f)
{
    int ports = 0;
    if (CorrectionPortName[0] == 0 || !f.GetInt(2, ports) || ports <= 0)
        return;
    for (int i = 0; i < ports && 10 * i + 3 <= f.Count(); ++i) {
        CString port;
        if (f.Get(10 * i + 3, port) && strcasecmp(port, CorrectionPortName) == 0)
            f.GetInt(10 * i + 6, Working.GetLink()->DataCount);
    }
}

void CNovatelOem4Receiver::ParseRefStation(const NmeaFieldSplit& f)
{
    CGnssLink* link = Working.GetLink();
    double x = 0, y = 0, z = 0;
    if (f.GetDouble(3, x) && f.GetDouble(4, y) && f.GetDouble(5, z)) {
        CKestrelwickApp* app = GetApp();
        CGnssController* controller = app != nullptr ? app->GetGnssController() : nullptr;
        double latitude = 0, longitude = 0, height = 0;
        if (controller != nullptr
            && controller->GetConverter()->EcefToGeodetic(x, y, z, &latitude, &longitude, &height) == 1) {
            link->ReferenceLatitude = latitude;
            link->ReferenceLongitude = longitude;
            link->ReferenceHeight = height;
        }
    }
    f.Get(7, link->DataFormat);
    GetUnquoted(f, 8, link->ReferenceId);
}

void CNovatelOem4Receiver::ParseLbandInfo(const NmeaFieldSplit& f)
{
    CGnssLband* lband = Working.GetLband();
    const int mode = ProfileStore != nullptr ? ProfileStore->GetProfile().CorrectionMode : 0;
    lband->Service = mode == 32 ? "OmniSTAR" : mode == 256 ? "CDGPS" : "User";
    double kHz = 0;
    if (f.GetDouble(2, kHz))
        lband->FrequencySet = kHz * 1000;
    f.GetInt(3, lband->DataRate);
    f.Get(4, lband->ServiceId);
    f.Get(6, lband->SerialNumber);
    f.Get(7, lband->VbsSubscription);
    int week = 0;
    double seconds = 0;
    if (f.GetInt(8, week) && f.GetDouble(9, seconds) && IsGpsTime(week, seconds))
        GpsTimeToDate(lband->VbsExpiry, week, seconds);
    f.Get(10, lband->HpSubscription);
    if (f.GetInt(11, week) && f.GetDouble(12, seconds) && IsGpsTime(week, seconds))
        GpsTimeToDate(lband->HpExpiry, week, seconds);
}

void CNovatelOem4Receiver::ParseLbandStat(const NmeaFieldSplit& f)
{
    CGnssLband* lband = Working.GetLband();
    f.GetDouble(2, lband->FrequencyMeasured);
    f.GetDouble(3, lband->SignalLevel);
    f.GetDouble(4, lband->LockTime);
    lband->TrackingStatus = "";
    uint32_t bits = 0;
    if (GetHex(f, 6, bits)) {
        static const char* const kTracking[] = { "Searching", "Pull-in", "Tracking", "" };
        CString text = kTracking[bits & 3];
        if ((bits & 0x80) != 0)
            text += " - Locked";
        if ((bits & 0x8000) != 0)
            text = "Error";
        lband->TrackingStatus = text;
    }
    if (GetHex(f, 7, bits))
        lband->VbsStatus = ServiceStatusText(bits);
    f.GetInt(8, lband->ProcessBytes);
    f.GetInt(9, lband->GoodData);
    f.GetInt(10, lband->BadData);
    if (GetHex(f, 11, bits))
        lband->HpStatus = ServiceStatusText(bits);
    if (GetHex(f, 12, bits)) {
        CString solution = "Not Converged";
        if ((bits & 0x1) == 0)
            solution = "Coverged";
        if ((bits & 0x10) != 0)
            solution = "Not Enabled";
        lband->HpSolution = solution;
    }
    f.GetInt(22, lband->HpProcessBytes);
}

void CNovatelOem4Receiver::ParseFileChannel(const NmeaFieldSplit& f)
{
    CGnssFileList* files = Working.GetFileList();
    GetKb(f, 2, files->MemoryFree);
    GetKb(f, 5, files->MemoryTotal);
    CString name;
    CurrentLogFile = GetUnquoted(f, 12, name) ? name.c_str() : "";
}

int CNovatelOem4Receiver::ParseDirEntry(const NmeaFieldSplit& f, int remaining)
{
    CGnssFileList* files = Working.GetFileList();
    // Each listing replaces the one before: its first entry starts afresh.
    if (FileListDone) {
        files->Clear();
        FileListDone = false;
    }
    CString name;
    if (GetUnquoted(f, 2, name) && !name.IsEmpty()) {
        CGnssFile file;
        file.Name = name;
        GetKb(f, 3, file.SizeKb);
        const char *date = nullptr, *time = nullptr;
        size_t dateSize = 0, timeSize = 0;
        if (f.Span(5, date, dateSize) && f.Span(6, time, timeSize) && dateSize >= 8 && timeSize <= 6) {
            char padded[7] = "000000";
            memcpy(padded + 6 - timeSize, time, timeSize);
            file.Time.Set(LeadingInt(date, 4), LeadingInt(date + 4, 2), LeadingInt(date + 6, 2),
                LeadingInt(padded, 2), LeadingInt(padded + 2, 2), LeadingInt(padded + 4, 2));
        }
        files->Add(file);
    }
    if (remaining != 0)
        return 0;
    files->SetCurrent(CurrentLogFile.c_str());
    FileListDone = true;
    return 1;
}

int CNovatelOem4Receiver::ParsePassThrough(const std::string& line, const NmeaFieldSplit& f)
{
    CString field;
    std::string data = f.Get(3, field) ? field.c_str() : "";
    // A log whose byte count promises more than it carries was cut short:
    // none of it is taken.
    // The whole of the data (its commas and semicolons included) is what
    // the count counts: from after the count to the CRC's "*".
    int count = 0;
    const size_t first = line.find(','), second = first == std::string::npos ? first : line.find(',', first + 1);
    const size_t star = line.rfind('*');
    const bool whole = second != std::string::npos && star != std::string::npos && star > second;
    // The caster's bytes as the log carries them, its ";", "," and "*"
    // included (the log's fields end at its CRC's "*").
    const std::string payload = whole ? line.substr(second + 1, star - second - 1) : data;
    if (f.GetInt(2, count) && whole) {
        const std::string& all = payload;
        int decoded = 0;
        for (size_t i = 0; i < all.size(); ++decoded) {
            if (all[i] == '\\' && i + 3 < all.size() && all[i + 1] == 'x')
                i += 4;
            else if (all[i] == '\\' && i + 1 < all.size())
                i += 2;
            else
                ++i;
        }
        if (count > decoded)
            return 0;
    }
    PassText += data;
    // The caster's lines are read from its bytes put together, never from
    // one log's text: the logs cut the answer wherever its bytes arrived.
    // Once its table has begun (in this log or before) what passes through
    // is the caster's, whatever words its records hold ("Error Free Net"):
    // the modem's answers are looked for only before.
    const bool end = SourceTable.Feed(UnescapePass(payload), *Working.GetSourceTable());
    if (end) {
        // The caster's answer is over: what passes through next is the
        // modem's again.
        SourceTable.Start();
        PassText.clear();
        Publish(0, 1);
        return 1;
    }
    if (SourceTable.IsOpen()) {
        PassText = data;
        return 0;
    }
    bool success = Contains(PassText, "PACKET_TYPE_DISCONNECT successful.")
        || Contains(PassText, "Setting GPRS Wireless bearer selection successful!")
        || Contains(PassText, "SuccessSuccessSuccessSuccess") || Contains(PassText, "TCP Connection request succeeded!");
    const bool error = Contains(PassText, "Error");
    if (!success && !error && data == "OK")
        success = true;
    if (success || error) {
        if (error) {
            std::lock_guard<std::mutex> lock(ModemErrorLock);
            ModemError = PassText;
        }
        ReplyState = error ? 1 : 0;
        PassText.clear();
        return 1;
    }
    PassText = data;
    return 0;
}

std::string CNovatelOem4Receiver::UnescapePass(const std::string& payload)
{
    const std::string text = PassEscapeTail + payload;
    PassEscapeTail.clear();
    const auto hex = [](char h) { return isxdigit(static_cast<unsigned char>(h)) != 0; };
    const auto digit = [](char h) { return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const size_t left = text.size() - i - 1;
        const bool byteEscape = c == '\\' && left >= 1 && text[i + 1] == 'x';
        // An escape cut off after its start waits for the rest.
        if (c == '\\' && (left == 0 || (byteEscape && (left == 1 || (left == 2 && hex(text[i + 2])))))) {
            PassEscapeTail = text.substr(i);
            break;
        }
        if (byteEscape && hex(text[i + 2]) && hex(text[i + 3])) {
            bytes += static_cast<char>(digit(text[i + 2]) * 16 + digit(text[i + 3]));
            i += 3;
        } else if (c == '\\' && text[i + 1] == '\\') {
            bytes += c;
            ++i;
        } else {
            bytes += c;
        }
    }
    return bytes;
}
