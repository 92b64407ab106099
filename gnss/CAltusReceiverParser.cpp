// The Altus APS-3's parser: SBF blocks (solution, covariances, baseline,
// DOPs, satellites, corrections, reference station, receiver identity) and
// the text the receiver and the devices behind it send (command replies and
// prompts, NMEA satellites, the power controller's batteries, the GSM modem,
// an NTRIP caster, the disk and its files).
#include "gnss/CAltusReceiver.h"
#include "gnss/NtripSourceTableReader.h"

#include "coordsys/CCoordSysConverter.h"
#include "gnss/NmeaFields.h"
#include "gnss/SbfBlock.h"
#include "gnssui/CGnssProfileStore.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kDoNotUse = -2e10;
constexpr double kPi = 3.1415926535898;

bool AltusContains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// Whether a line is the modem's result `code` ("OK", "ERROR", "CONNECT",
// "NO CARRIER", "+CSQ:"): a modem's result stands at the start of its
// line, after blanks or the receiver's prompt ("COM3>"). The same word
// inside other text that passes through, a caster's record "ERROR FREE NET"
// among it, is that text's.
bool ModemSays(const char* line, const char* code)
{
    while (*line == ' ' || *line == '\r' || *line == '\n')
        ++line;
    if (strnlen(line, 5) == 5 && line[4] == '>')
        line += 5;
    return LineStartsWith(line, code);
}

// The modem's error results: "ERROR", and the extended "+CME ERROR: n" and
// "+CMS ERROR: n".
bool ModemRefuses(const char* line)
{
    return ModemSays(line, "ERROR") || ModemSays(line, "+CME ERROR") || ModemSays(line, "+CMS ERROR");
}

// A count of kilobytes from a figure the receiver sent, held to what an int
// holds (a garbled figure must not overflow the conversion).
int Kilobytes(double bytes)
{
    const double kb = bytes / 1024;
    if (!(kb > -2147483647.0))
        return kb != kb ? 0 : -2147483647;
    return kb < 2147483647.0 ? static_cast<int>(kb) : 2147483647;
}

// A text field of a block: up to `size` characters, ended by the first NUL.
CString BlockText(const SbfBlock& block, size_t offset, size_t size)
{
    const char* text = reinterpret_cast<const char*>(block.data + offset);
    return CString(text, static_cast<int>(strnlen(text, size)));
}

// Copies a field into a fixed buffer without the characters in `drop`.
void CopyWithout(const NmeaFieldSplit& f, int n, char* buffer, size_t size, const char* drop)
{
    const char* begin = nullptr;
    size_t length = 0;
    if (!f.Span(n, begin, length))
        return;
    size_t out = 0;
    for (size_t i = 0; i < length && out + 1 < size; ++i)
        if (!strchr(drop, begin[i]))
            buffer[out++] = begin[i];
    buffer[out] = 0;
}

void CopyField(const NmeaFieldSplit& f, int n, char* buffer, size_t size)
{
    const char* begin = nullptr;
    size_t length = 0;
    if (!f.Span(n, begin, length))
        return;
    if (length >= size)
        length = size - 1;
    memcpy(buffer, begin, length);
    buffer[length] = 0;
}

// The disk and file lines are XML-like: blanks and "=" separate, quotes go.
// The port cuts a line at its ">", which stays with the line: an element's
// closing "/>" or ">" is no part of its last value.
int CleanMarkup(const char* text, char* out, size_t size)
{
    while (*text == ' ')
        ++text;
    size_t n = 0;
    for (; *text && n + 1 < size; ++text) {
        if (*text == '"')
            continue;
        out[n++] = (*text == ' ' || *text == '=') ? ',' : *text;
    }
    while (n > 0 && (out[n - 1] == '>' || out[n - 1] == '/'))
        --n;
    out[n] = 0;
    return static_cast<int>(n);
}

} // namespace

int CAltusReceiver::ParseMessage(const char* message, int length)
{
    if (message == nullptr || length <= 0)
        return 0;
    if (length > 2 && message[0] == '$' && message[1] == '@') {
        // A block that fails its check is dropped; no block ends a command.
        SbfBlock block;
        block.data = reinterpret_cast<const unsigned char*>(message);
        block.size = static_cast<size_t>(length);
        if (block.IsValid())
            ParseSbf(block);
        return 0;
    }
    char text[2001];
    size_t n = strnlen(message, static_cast<size_t>(length) < 2000 ? static_cast<size_t>(length) : 2000);
    memcpy(text, message, n);
    text[n] = 0;
    return ParseText(text, static_cast<int>(n));
}

// ---- SBF ---------------------------------------------------------------------------

void CAltusReceiver::ParseSbf(const SbfBlock& block)
{
    CGnssSolution* solution = Working.GetSolution();
    CGnssLink* link = Working.GetLink();
    switch (block.Number()) {
    case 4007:
        ParsePvtGeodetic(block);
        break;
    case 5906:
        if (block.Has(16, 12)) {
            double* sigma[3] = { &solution->SigmaLatitude, &solution->SigmaLongitude, &solution->SigmaHeight };
            for (int i = 0; i < 3; ++i) {
                double variance = block.F4(16 + 4 * i);
                *sigma[i] = variance == static_cast<float>(kDoNotUse) || !(variance >= 0) ? 0.0 : std::sqrt(variance);
            }
        }
        break;
    case 4044:
        if (block.Has(40, 59)) {
            double x = block.F8(40);
            bool valid = x != kDoNotUse;
            for (int i = 0; i < 3; ++i)
                solution->Baseline[i] = valid ? block.F8(40 + 8 * i) : 0.0;
            // Row by row: XX, YY, ZZ on the diagonal, XY, XZ, YZ above it.
            static const int kPlaces[6] = { 0, 4, 8, 1, 2, 5 };
            for (int i = 0; i < 6; ++i)
                solution->VectorMatrix[kPlaces[i]] = valid ? block.F4(64 + 4 * i) : 0.0;
            CGnssSatList* sats = Working.GetSatList();
            sats->Pdop = block.U2(88) / 100.0;
            sats->Hdop = block.U2(90) / 100.0;
            sats->Vdop = block.U2(92) / 100.0;
            // The solution's own count (255 none: 0); never fewer than its
            // GSAs name.
            const int count = block.U1(98);
            TakeWholeCount(true, count == 255 ? 0 : count);
        }
        break;
    case 5921:
        Publish(1, 0);
        break;
    case 5902:
        if (block.Has(156, 60)) {
            CGnssStatus* status = Working.GetStatus();
            status->Sensor[0] = BlockText(block, 176, 20);
            status->Sensor[1] = BlockText(block, 196, 20);
            status->Sensor[2] = BlockText(block, 156, 20);
        }
        break;
    case 4012:
        if (block.Has(14, 2)) {
            size_t count = block.U1(14), step = block.U1(15);
            // Each sub-block must hold its own fields, and all of them the block.
            if (step < 6 || !block.Has(16, count * step))
                break;
            CGnssSatList* sats = Working.GetSatList();
            sats->ClearEntries();
            for (size_t i = 0; i < count; ++i) {
                size_t at = 16 + i * step;
                CGnssSatellite satellite;
                satellite.Prn = block.U1(at);
                satellite.Azimuth = block.U2(at + 2) / 100;
                satellite.Elevation = block.I2(at + 4) / 100;
                sats->Add(satellite);
            }
        }
        break;
    case 4008:
        if (block.Has(14, 2)) {
            size_t count = block.U1(14), step = block.U1(15);
            if (step < 1 || !block.Has(16, count * step))
                break;
            // Places beyond the list's room are not kept; a satellite
            // number 62 (none) leaves its place empty.
            size_t kept = count < static_cast<size_t>(kMaxUsed) ? count : kMaxUsed;
            for (size_t i = 0; i < kept; ++i) {
                int number = block.U1(16 + i * step);
                UsedPrns[i] = number == 62 ? 0 : number;
            }
            UsedCount = static_cast<int>(kept);
        }
        break;
    case 5919:
        if (block.Has(14, 1)) {
            ++CorrectionCount;
            link->DataCount = CorrectionCount;
            static const char* const kFormats[3] = { "RTCM2", "CMR", "RTCM3" };
            int mode = block.U1(14);
            if (mode <= 2)
                link->DataFormat = kFormats[mode];
        }
        break;
    case 5949:
        if (block.Has(14, 30)) {
            link->ReferenceId.Format("%d", block.U2(14));
            switch (block.U1(17)) {
            case 0:
                link->DataFormat = "RTCM2";
                break;
            case 4:
                link->DataFormat = "CMR";
                break;
            case 8:
                link->DataFormat = "RTCM3";
                break;
            default:
                break;
            }
            double x = block.F8(20), y = block.F8(28), z = block.F8(36);
            if (x == 0 && y == 0 && z == 0) {
                link->ReferenceLatitude = link->ReferenceLongitude = link->ReferenceHeight = 0;
            } else {
                double latitude = 0, longitude = 0, height = 0;
                if (Converter()->EcefToGeodetic(x, y, z, &latitude, &longitude, &height)
                    == CCoordSysConverter::kConverted) {
                    link->ReferenceLatitude = latitude;
                    link->ReferenceLongitude = longitude;
                    link->ReferenceHeight = height;
                }
            }
        }
        break;
    default:
        break;
    }
}

void CAltusReceiver::ParsePvtGeodetic(const SbfBlock& block)
{
    if (!block.Has(78, 2))
        return;
    CGnssSolution* solution = Working.GetSolution();
    GpsTimeToDate(solution->Time, block.U2(12), block.U4(8) / 1000);
    switch (block.U1(14) & 0x0F) {
    case 1:
    case 3:
        solution->Type = 8;
        break;
    case 2:
        solution->Type = 32;
        break;
    case 4:
        solution->Type = 32768;
        break;
    case 5:
        solution->Type = 2048;
        break;
    case 6:
        solution->Type = 64;
        break;
    default:
        solution->Type = 2;
        break;
    }
    solution->Latitude = block.F8(16) * 180.0 / kPi;
    solution->Longitude = block.F8(24) * 180.0 / kPi;
    // The receiver has taken the antenna offset off already.
    solution->Height = block.F8(32);
    solution->AntennaHeight = ProfileStore ? ProfileStore->GetAntennaHeight(1) : 0.0;
    solution->HeightReduced = 1;
    double north = block.F4(44), east = block.F4(48);
    // Without velocities the speed is unknown, not 28 billion m/s.
    if (north == static_cast<float>(kDoNotUse) || east == static_cast<float>(kDoNotUse))
        solution->Speed = -99.0;
    else
        solution->Speed = std::sqrt(north * north + east * east);
    double course = block.F4(56);
    solution->Course = course == static_cast<float>(kDoNotUse) ? 0.0 : course;
    int age = block.U2(78);
    Working.GetLink()->DataAge = age == 65535 ? 99.0 : age / 100.0;
    LastPosition[0] = solution->Latitude;
    LastPosition[1] = solution->Longitude;
    LastPosition[2] = solution->Height;
}

// ---- text --------------------------------------------------------------------------

int CAltusReceiver::ParseSatellites(const char* text, int length, const char* pending)
{
    // The receiver's talker is GN: the GSA query is answered with one GSA
    // per system and the GSV query with one group per system (and signal).
    // They go to the one sky list every driver keeps, each satellite by its
    // system and number. The first GSA answers the GSA query and the first
    // complete group the GSV query; the others of the epoch come while the
    // next command waits and must not answer it.
    const char* sentence = static_cast<const char*>(memchr(text, '$', static_cast<size_t>(length)));
    if (sentence == nullptr)
        return -1;
    const NmeaFieldSplit f(sentence, static_cast<size_t>(text + length - sentence));
    // The position block counts the satellites in use.
    switch (SkyList.Read(f, *Working.GetSatList())) {
    case NmeaSkyList::kGsa:
        if (!AltusContains(pending, "NMEAOnce, COM3, GSA"))
            return 0;
        ReplyState = 0;
        return 1;
    case NmeaSkyList::kGsvComplete: {
        const bool answers = AltusContains(pending, "NMEAOnce, COM3, GSV");
        Publish(0, answers ? 1 : 0);
        return answers ? 1 : 0;
    }
    case NmeaSkyList::kGsvPart:
        return 0;
    default:
        return -1;
    }
}

void CAltusReceiver::ParseBattery(const NmeaFieldSplit& f, int index, const char* format)
{
    double full = 0, now = 0, volts = 0;
    int state = 0;
    f.GetDouble(2, full);
    f.GetDouble(3, now);
    f.GetDouble(4, volts);
    f.GetInt(6, state);
    CString& power = Working.GetStatus()->Power[index];
    if (state == 0)
        power = "Not Present";
    else
        power.Format(format, volts / 1000.0, full != 0 ? now / full * 100.0 : 0.0, state == 1 ? "In Use" : "Stand By");
}

int CAltusReceiver::ParseModemReply(const char* message, const char* pending)
{
    if (AltusContains(message, "@PS,")) {
        ReplyState = 0;
        return 1;
    }
    if (ModemSays(message, "OK")) {
        for (const char* command : { "+++", "at+cgact", "at*e2est", "at*e2ips", "at+cgdcont", "at*e2ipa", "at*enad", "ate" })
            if (AltusContains(pending, command)) {
                ReplyState = 0;
                return 1;
            }
    }
    if (ModemSays(message, "CONNECT") && AltusContains(pending, "at*e2ipo")) {
        ReplyState = 0;
        return 1;
    }
    bool signal = ModemSays(message, "+CSQ:");
    if (signal || (ModemSays(message, "OK") && AltusContains(pending, "at+csq"))) {
        if (signal) {
            char copy[2001];
            snprintf(copy, sizeof copy, "%s", message);
            for (char* p = copy; *p; ++p)
                if (*p == ':')
                    *p = ',';
            int quality = 99;
            if (NmeaFieldSplit(copy).GetInt(2, quality))
                LastSignalQuality = quality;
        }
        if (ModemSays(message, "OK")) {
            ReplyState = LastSignalQuality.load() == 99 ? 1 : 0;
            return 1;
        }
        return -1;
    }
    if (ModemRefuses(message)) {
        ReplyState = 1;
        return 1;
    }
    return -1;
}

int CAltusReceiver::ParseText(char* text, int length)
{
    // An NMEA sentence whose checksum is wrong is dropped.
    if (length >= 3 && text[0] == '$' && IsGnssTalker(text[1], text[2]) && CheckNmeaChecksum(text, static_cast<size_t>(length)) == -1) {
        ++BadChecksums;
        return 0;
    }
    char pending[sizeof LastCommand];
    {
        std::lock_guard<std::mutex> lock(LastCommandLock);
        size_t n = strnlen(LastCommand, sizeof pending - 1);
        memcpy(pending, LastCommand, n);
        pending[n] = 0;
    }

    // Most rules look for a "$", an "@" or a "<": one look for each saves
    // the other searches on every line.
    const bool dollar = memchr(text, '$', static_cast<size_t>(length)) != nullptr;
    const bool at = memchr(text, '@', static_cast<size_t>(length)) != nullptr;
    const bool markup = memchr(text, '<', static_cast<size_t>(length)) != nullptr;
    int handled = 0;
    if (dollar && AltusContains(text, "$R?"))
        CommandErrorFlag = 1;
    if (dollar && (AltusContains(text, "$R:") || AltusContains(text, "$R;")))
        CommandErrorFlag = 0;
    if (length >= 5 && text[4] == '>'
        && (AltusContains(text, "COM") || AltusContains(text, "USB") || AltusContains(text, "IP1"))) {
        ReplyState = CommandErrorFlag;
        handled = 1;
    }
    if (AltusContains(text, "NMEAOnce"))
        handled = 0;

    NmeaFieldSplit f(text, static_cast<size_t>(length));
    if (dollar) {
        const int satellites = ParseSatellites(text, length, pending);
        if (satellites >= 0)
            handled = satellites;
    }
    if (at && AltusContains(text, "@BA,")) {
        ParseBattery(f, 0, "%.1f V (%.0f%%) %s");
        ReplyState = 0;
        handled = 1;
    }
    if (at && AltusContains(text, "@BB,")) {
        ParseBattery(f, 1, "%.1f V (%.0f%%) %s");
        ReplyState = 0;
        handled = 1;
    }
    if (at && AltusContains(text, "@BD,")) {
        double volts = 0;
        int state = 0;
        f.GetDouble(2, volts);
        f.GetInt(3, state);
        CString& power = Working.GetStatus()->Power[2];
        if (state == 0)
            power = "Not Present";
        else
            power.Format("%.1f V %s", volts / 1000.0, state == 1 ? "In Use" : "Stand By");
        ReplyState = 0;
        handled = 1;
    }
    if (at && AltusContains(text, "@BS,")) {
        ParseBattery(f, 2, "%.1f V (%%%.0f) %s");
        ReplyState = 0;
        handled = 1;
    }
    int modem = ParseModemReply(text, pending);
    if (modem >= 0)
        handled = modem;

    // A request for a mountpoint ("GET /MNT1 ..."), not for the
    // sourcetable ("GET / ...").
    const bool mountpointRequest = AltusContains(pending, "GET /") && !AltusContains(pending, "GET / ");
    if (LineStartsWith(text, "SOURCETABLE")) {
        if (mountpointRequest) {
            // A caster answers a mountpoint it does not have with its
            // sourcetable: the request failed, no corrections will come.
            CasterRefusal = 1;
            CasterAnswered = 1;
            ReplyState = 1;
            handled = 1;
        } else {
            NtripSourceTableReader::ReadLine(std::string_view(text, static_cast<size_t>(length)),
                *Working.GetSourceTable());
        }
    } else if (LineStartsWith(text, "STR;")) {
        NtripSourceTableReader::ReadLine(std::string_view(text, static_cast<size_t>(length)),
            *Working.GetSourceTable());
    } else if (LineStartsWith(text, "ENDSOURCETABLE")) {
        // The end of a sourcetable answers anything but a mountpoint
        // request, which the table's first line has already failed.
        if (!mountpointRequest) {
            CasterAnswered = 1;
            ReplyState = 0;
            handled = 1;
        }
        Publish(0, 0);
    }
    if (ModemSays(text, "NO CARRIER")) {
        // The caster or server hung up (or the network dropped the call):
        // the link is gone, and the next Connect sets it up again.
        Working.GetLink()->LinkStatus.Empty();
        LinkConfigured = 0;
        Publish(0, 0);
        // A request whose answer had not ended gets no more of it: it fails
        // now, not at its time-out.
        if (AltusContains(pending, "GET /") && CasterAnswered.load() == 0) {
            CasterRefusal = 3;
            CasterAnswered = 1;
            ReplyState = 1;
            handled = 1;
        }
    }
    if (LineStartsWith(text, "ICY 200 OK")) {
        CasterAnswered = 1;
        ReplyState = 0;
        handled = 1;
    } else if (LineStartsWith(text, "HTTP/1.") && AltusContains(pending, "GET /")
        && !AltusContains(text, " 200 ")) {
        // The caster refused the request (401 for a wrong password, 404 for
        // an unknown mountpoint): it fails now, not at its time-out.
        if (AltusContains(text, " 401"))
            CasterRefusal = 2;
        CasterAnswered = 1;
        ReplyState = 1;
        handled = 1;
    }
    if (pending[0] && AltusContains(pending, "getDataInOut") && AltusContains(text, "DataInOut")) {
        const char* port = nullptr;
        size_t size = 0;
        if (f.Span(2, port, size)) {
            CString name(port, static_cast<int>(size));
            for (int n = 1; n <= 3; ++n) {
                char com[5];
                snprintf(com, sizeof com, "COM%d", n);
                if (AltusContains(name, com)) {
                    CopyField(f, 3, SavedPortModes[n - 1][0], kModeSize);
                    CopyField(f, 4, SavedPortModes[n - 1][1], kModeSize);
                    break;
                }
            }
        }
    }
    if (pending[0] && AltusContains(pending, "getSatelliteTracking")
        && AltusContains(text, "SatelliteTracking")) {
        const char* value = nullptr;
        size_t size = 0;
        if (f.Span(2, value, size)) {
            CopyField(f, 2, SavedTracking, kModeSize);
            ReplyState = 0;
        }
    }
    if (pending[0] && AltusContains(pending, "getFileNaming") && AltusContains(text, "FileNaming")) {
        const char* value = nullptr;
        size_t size = 0;
        if (f.Span(3, value, size) && f.Span(4, value, size)) {
            CopyWithout(f, 3, SavedNamingType, kModeSize, " ");
            CopyWithout(f, 4, SavedNamingFile, kModeSize, " \"");
        }
    }
    if (markup && (AltusContains(text, "<Disk ") || AltusContains(text, "<File "))) {
        char clean[2001];
        int n = CleanMarkup(text, clean, sizeof clean);
        NmeaFieldSplit g(clean, static_cast<size_t>(n));
        CGnssFileList* files = Working.GetFileList();
        if (AltusContains(text, "<Disk ")) {
            double total = 0, free = 0;
            if (g.GetDouble(5, total))
                files->MemoryTotal = Kilobytes(total);
            if (g.GetDouble(7, free))
                files->MemoryFree = Kilobytes(free);
            files->Clear();
        } else {
            CGnssFile file;
            g.Get(3, file.Name);
            double size = 0;
            g.GetDouble(5, size);
            file.SizeKb = Kilobytes(size);
            file.Current = g.Is(7, "yes") ? 1 : 0;
            files->Add(file);
        }
    }
    if (markup && AltusContains(text, "</Disk>"))
        Publish(0, 0);
    return handled;
}
