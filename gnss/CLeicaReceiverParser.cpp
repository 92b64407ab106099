// The Leica receivers' replies: acknowledgements and the "$PLEIR" data
// replies (position, satellites, correction status, reference position,
// link messages, power, identification, sourcetable, memory and files).
#include "gnss/CLeicaReceiver.h"

#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Turns one receiver reply into changes of the shared Working record and hands them on through
// Publish. ParseMessage checks the checksum, splits the text into fields counted from 1 and
// branches on the kind in field 2, leaving the longer kinds to the Parse methods below it. Only
// the position replies call Publish with a first argument of 1. ReplyState carries the verdict on
// a command, while the return value says only that a known kind was handled.
const char* const kModels[] = { "SR510", "SR520", "SR530", "SR540", "GS50", "RS500", "MC500", "GS50+", "GX1210",
    "GX1220", "GX1230", "GRX1200", "GRX1200 Pro", "GRX1200 Lite", "MNS1210", "MNS1230", "RX1250", "GTX1230", "AGRS",
    "RX1250X", "GX1230 GG", "GRX1200 GG Pro", "MNS1200 GG", "MNS1230 MPC", "RX900", "ZGP800C", "GX1220 GG",
    "MNS1230 GG MPC", "RX1250T", "RX1250GC", "RX1250XC", "RX1250TC", "RX900C", "RX900CS", "RX900CSC" };

// ddmm.mmmm as decimal degrees, the sign of the field kept.
bool DegreesMinutes(const NmeaFieldSplit& f, int n, double& degrees)
{
    // The split works on the magnitude because floor on a negative value would step a degree too
    // far. For -4723.5, whole is 47 and the rest 23.5 minutes, giving -47.39167. An unreadable
    // field leaves degrees as the caller had it.
    double value = 0;
    if (!f.GetDouble(n, value))
        return false;
    double magnitude = std::fabs(value);
    double whole = std::floor(magnitude / 100.0);
    degrees = std::copysign(whole + (magnitude - whole * 100.0) / 60.0, value);
    return true;
}

// ddmmyy and hhmmss, two characters each, as the receiver writes them.
bool DateAndTime(const NmeaFieldSplit& f, int dateField, int timeField, CGnssTime& time)
{
    const char* date = nullptr;
    const char* clock = nullptr;
    size_t dateSize = 0, clockSize = 0;
    if (!f.Span(dateField, date, dateSize) || !f.Span(timeField, clock, clockSize))
        return false;
    // A pair the text is too short for counts as 0 rather than being read past the end. The date
    // "050724" gives day 5, month 7 and year 2024.
    auto two = [](const char* text, size_t size, size_t at) { return size >= at + 2 ? LeadingInt(text + at, 2) : 0; };
    time.Set(2000 + two(date, dateSize, 4), two(date, dateSize, 2), two(date, dateSize, 0), two(clock, clockSize, 0),
        two(clock, clockSize, 2), two(clock, clockSize, 4));
    return true;
}

} // namespace

const char* CLeicaReceiver::ModelName(int code)
{
    // The position in the table is the receiver's code, so an entry inserted or moved would rename
    // the models after it. ParseIdentification also relies on codes from 8 (GX1210) upwards being
    // the newer models.
    return code >= 0 && code < static_cast<int>(sizeof kModels / sizeof kModels[0]) ? kModels[code] : "Unknown";
}

int CLeicaReceiver::ParseMessage(const char* message, int length)
{
    if (message == nullptr || length <= 0)
        return 0;
    // A reply whose checksum fails is dropped.
    if (CheckNmeaChecksum(message, static_cast<size_t>(length)) == -1) {
        ++BadChecksums;
        return 0;
    }
    NmeaFieldSplit f(message, static_cast<size_t>(length));
    const bool reply = f.Is(1, "$PLEIR");
    // The reply's kind is looked at once, not once per test.
    const char* kindText = nullptr;
    size_t kindSize = 0;
    const bool hasKind = f.Span(2, kindText, kindSize);
    auto kindIs = [&](const char* kind) {
        // The lengths must agree before the bytes are compared, so a kind never matches as a mere
        // prefix and memcmp stays inside the field.
        return hasKind && kindSize == strlen(kind) && memcmp(kindText, kind, kindSize) == 0;
    };
    int completed = 0;
    // This stands before the "$PLEIR" test, so an acknowledgement counts whatever its first field
    // says. Only a readable 0 in field 4 means success; a missing or unreadable code gives
    // ReplyState 1.
    if (kindIs("ACK")) {
        int code = 0;
        ReplyState = f.GetInt(4, code) && code == 0 ? 0 : 1;
        completed = 1;
    }
    if (!reply)
        return completed;
    // ParsePosition reads up to field 26, so a TPV with another number of fields is not handed to
    // it and leaves the position as it was.
    if (kindIs("TPV") && f.Count() == 27) {
        ParsePosition(f);
        Publish(1, 1);
        completed = 1;
    }
    int code = 0;
    // Code 4 in answer to a position request is published as a solution of type 2, the same type
    // ParsePosition gives when there is no position.
    if (kindIs("ACK") && f.Is(3, "TPV") && f.GetInt(4, code) && code == 4) {
        Working.GetSolution()->Type = 2;
        Publish(1, 1);
        completed = 1;
    }
    // ParseSatellites publishes by itself, and only once its count could be read, so no Publish
    // follows here.
    if (kindIs("SVP") && ParseSatellites(f))
        completed = 1;
    if (kindIs("RTD")) {
        ParseCorrectionStatus(f);
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("RTP")) {
        CGnssLink* link = Working.GetLink();
        DegreesMinutes(f, 6, link->ReferenceLatitude);
        DegreesMinutes(f, 7, link->ReferenceLongitude);
        f.GetDouble(8, link->ReferenceHeight);
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("MSG")) {
        ParseLinkMessage(f);
        // The verdict of the message stays: published without marking.
        Publish(0, 0);
        completed = 1;
    }
    if (kindIs("BAT") && f.Count() == 10) {
        for (int j = 0; j < 3; ++j) {
            int value = 0;
            if (!f.GetInt(4 + j, value))
                continue;
            CString& power = Working.GetStatus()->Power[j];
            // The -1 has to be tested before the range check, which would otherwise report it as
            // "Error". Readings of 0 to 10 are tenths, so 7 becomes "70%".
            if (value == -1)
                power = "None";
            else if (value < 0 || value > 10)
                power = "Error";
            else
                power.Format("%d%%", value * 10);
        }
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("INF") && f.Count() > 6) {
        ParseIdentification(f);
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("NET") && f.Is(3, "103")) {
        CNtripSourceTable* table = Working.GetSourceTable();
        // This reply brings mountpoint names alone and rebuilds the table, so details collected
        // earlier from "104" replies go with the old entries.
        table->Clear();
        int count = 0;
        if (f.GetInt(4, count))
            for (int l = 0; l < count && l < f.Count(); ++l) {
                CNtripSource source;
                CString name;
                if (f.Get(5 + l, name)) {
                    source.SetCasterMountpoint(name.str());
                    table->Add(source);
                }
            }
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("NET") && f.Is(3, "104")) {
        CNtripSource source;
        CString name;
        f.Get(4, name);
        source.SetCasterMountpoint(name.str());
        f.Get(5, source.Identifier);
        f.Get(6, source.Format);
        f.Get(7, source.FormatDetails);
        f.GetInt(9, source.Nmea);
        f.GetInt(11, source.Carrier);
        f.Get(12, source.NavSystem);
        f.Get(13, source.Network);
        f.Get(14, source.Country);
        f.GetDouble(15, source.Latitude);
        f.GetDouble(16, source.Longitude);
        f.GetInt(17, source.Solution);
        Working.GetSourceTable()->Update(source);
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("MEM") && f.Count() == 9) {
        CGnssFileList* files = Working.GetFileList();
        int used = 0;
        // The total is read before the used amount because the free memory is their difference.
        f.GetInt(8, files->MemoryTotal);
        if (f.GetInt(7, used))
            files->MemoryFree = files->MemoryTotal - used;
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("MST") && f.Count() > 3) {
        int flags = 0;
        if (f.GetInt(3, flags)) {
            CGnssFileList* files = Working.GetFileList();
            // Flags 1 and 2 each put two more fields ahead of the memory figures. With flags 7, n
            // is 2 and the total and used amounts are in fields 8 and 9; with flags 4 they are in
            // fields 4 and 5.
            int n = ((flags & 1) ? 1 : 0) + ((flags & 2) ? 1 : 0);
            if (flags & 4) {
                int used = 0;
                f.GetInt(2 * n + 4, files->MemoryTotal);
                if (f.GetInt(2 * n + 5, used))
                    files->MemoryFree = files->MemoryTotal - used;
            } else {
                // Without flag 4 the reply has no memory figures, and -1 replaces the old ones so
                // they are not taken for current.
                files->MemoryTotal = files->MemoryFree = -1;
            }
        }
        Publish(0, 1);
        completed = 1;
    }
    if (kindIs("DIR")) {
        ParseFilePage(f);
        Publish(0, 1);
        completed = 1;
    }
    return completed;
}

void CLeicaReceiver::ParsePosition(const NmeaFieldSplit& f)
{
    CGnssSolution* solution = Working.GetSolution();
    CGnssSatList* sats = Working.GetSatList();
    DateAndTime(f, 3, 4, solution->Time);
    int noPosition = 0, field5 = 0;
    if (f.GetInt(10, noPosition) && f.GetInt(5, field5)) {
        // The previous reply's field 5 counts as well, so one value above 1750 also rejects the
        // position that follows it. After 2000, 100, 100 only the third reply can get a type from
        // field 8.
        if (noPosition == 1 || field5 > 1750 || PreviousTpvField5.load() > 1750) {
            solution->Type = 2;
            sats->SatellitesUsed = 0;
            sats->Hdop = sats->Vdop = 99.0;
        } else {
            int kind = 0;
            if (f.GetInt(8, kind)) {
                // The types are those CNmeaReceiver gives for GGA fix qualities: 8 for quality 1,
                // 32 for 2, 32768 for 3 and 4, and 2 for an unlisted one.
                switch (kind) {
                case 1:
                case 253:
                    solution->Type = 32;
                    break;
                case 2:
                case 254:
                    solution->Type = 32768;
                    break;
                case 3:
                case 255:
                    solution->Type = 8;
                    break;
                default:
                    solution->Type = 2;
                    break;
                }
            }
        }
        PreviousTpvField5 = field5;
    }
    DegreesMinutes(f, 13, solution->Latitude);
    DegreesMinutes(f, 14, solution->Longitude);
    // The antenna height is taken off here, and HeightReduced records it so that it need not be
    // subtracted again. Without a profile store nothing is taken off.
    const double antenna = ProfileStore ? ProfileStore->GetAntennaHeight(1) : 0.0;
    double height = 0;
    if (f.GetDouble(15, height))
        solution->Height = height - antenna;
    solution->AntennaHeight = antenna;
    solution->HeightReduced = 1;
    f.GetDouble(16, solution->SigmaLatitude);
    f.GetDouble(17, solution->SigmaLongitude);
    f.GetDouble(18, solution->SigmaHeight);
    double knots = 0;
    // Knots become metres per second: 10 knots are stored as about 5.144.
    if (f.GetDouble(19, knots))
        solution->Speed = knots * 0.5144444444444445;
    f.GetDouble(20, solution->Course);
    f.GetDouble(21, sats->Hdop);
    f.GetDouble(22, sats->Vdop);
    // Computed from the other two, so it must follow their reads: 0.9 and 1.2 give 1.5.
    sats->Pdop = std::sqrt(sats->Hdop * sats->Hdop + sats->Vdop * sats->Vdop);
    f.GetInt(26, sats->SatellitesUsed);
}

bool CLeicaReceiver::ParseSatellites(const NmeaFieldSplit& f)
{
    CGnssSatList* sats = Working.GetSatList();
    sats->ClearEntries();
    int count = 0;
    if (!f.GetInt(5, count))
        return false;
    // Never more entries than the reply has fields for.
    for (int i = 0; i < count && 4 * i + 6 <= f.Count(); ++i) {
        // Each satellite takes four fields starting at field 6, so the third one begins at field
        // 14. Only state 7 marks it as used.
        CGnssSatellite satellite;
        f.GetInt(4 * i + 6, satellite.Prn);
        f.GetInt(4 * i + 7, satellite.Azimuth);
        f.GetInt(4 * i + 8, satellite.Elevation);
        int state = 0;
        satellite.Used = f.GetInt(4 * i + 9, state) && state == 7 ? 1 : 0;
        sats->Add(satellite);
    }
    Publish(0, 1);
    return true;
}

void CLeicaReceiver::ParseCorrectionStatus(const NmeaFieldSplit& f)
{
    CGnssLink* link = Working.GetLink();
    int valid = 0;
    if (f.GetInt(3, valid) && valid > 0) {
        double age = 0;
        if (f.GetDouble(6, age))
            link->DataAge = age / 1000.0;
        int quality = 0;
        // The integer division drops the remainder, so 9950 is stored as 99.
        if (f.GetInt(7, quality))
            link->DataQuality = quality / 100;
        int present = 0, format = 0;
        if (f.GetInt(8, present) && present > 0 && f.GetInt(9, format)) {
            if (format >= 0 && format <= 4)
                link->DataFormat = "Leica";
            else if ((format >= 5 && format <= 15) || format == 22 || format == 23)
                link->DataFormat = "RTCM";
            else if (format >= 16 && format <= 21)
                link->DataFormat = "CMR";
            else
                link->DataFormat = "Unknown";
        }
    } else {
        // An age of 99.0 with an empty format stands for no valid corrections, so the last good
        // values do not linger.
        link->DataAge = 99.0;
        link->DataFormat.Empty();
    }
}

void CLeicaReceiver::ParseLinkMessage(const NmeaFieldSplit& f)
{
    CGnssLink* link = Working.GetLink();
    char expected[sizeof ExpectedReply];
    {
        // ExpectedReply is shared, so it is lowered and copied under the lock; the comparison
        // below then works on the private copy without holding it.
        std::lock_guard<std::mutex> lock(m_expectedLock);
        for (char* p = ExpectedReply; *p; ++p)
            *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
        memcpy(expected, ExpectedReply, sizeof expected);
    }
    int count = 0;
    if (f.GetInt(4, count) && count > 0) {
        f.Get(7, link->LinkStatus);
        CString status = link->LinkStatus;
        status.MakeLower();
        // The expected text may stand anywhere in the status, in either case: "OK" is found in
        // "Link ok". With nothing expected, any status is accepted.
        ReplyState = expected[0] == 0 || strstr(status, expected) != nullptr ? 0 : 1;
    } else {
        link->LinkStatus.Empty();
        ReplyState = expected[0] == 0 ? 0 : 1;
    }
}

void CLeicaReceiver::ParseIdentification(const NmeaFieldSplit& f)
{
    CGnssStatus* status = Working.GetStatus();
    int model = 0;
    bool hasModel = f.GetInt(3, model) != 0;
    if (hasModel)
        status->Sensor[0] = ModelName(model);
    f.Get(4, status->Sensor[1]);
    int subtype = 0;
    if (!f.GetInt(5, subtype))
        return;
    if (subtype == 5) {
        int count = 0;
        if (!f.GetInt(6, count))
            return;
        for (int k = 0; k < count && 3 * k + 7 <= f.Count(); ++k) {
            int component = 0, a = 0, b = 0;
            if (!f.GetInt(3 * k + 7, component) || !f.GetInt(3 * k + 8, a) || !f.GetInt(3 * k + 9, b))
                continue;
            // The component number picks one of Sensor[2] to Sensor[4], so a value outside 0 to 2
            // must not reach the index below.
            if (component < 0 || component > 2)
                continue;
            // The newer models give minor then major; the older ones major
            // then minor, except for their third component.
            bool minorFirst = model >= 8 || component == 2;
            // With the values 5 and 7 for component 0, model 8 gives "7.05" and model 2 gives
            // "5.07".
            status->Sensor[2 + component].Format("%d.%02d", minorFirst ? b : a, minorFirst ? a : b);
        }
    } else if (subtype == 12) {
        f.GetInt(7, GlonassAvailable);
    }
}

// Gathers a listing that may span several pages. FilesReceived at 0 marks the first page and
// clears the old list; later pages append to it. The counter is not reset here, so it has to be
// back at 0 before a new listing starts.
void CLeicaReceiver::ParseFilePage(const NmeaFieldSplit& f)
{
    CGnssFileList* files = Working.GetFileList();
    if (FilesReceived.load() == 0)
        files->Clear();
    int last = 1;
    // An unreadable field 3 is treated as the last page, so MorePages is still cleared at the end
    // and the listing does not stay open.
    bool hasLast = f.GetInt(3, last) != 0;
    if (!hasLast)
        last = 1;
    int count = 0;
    bool hasCount = hasLast && f.GetInt(4, count);
    if (hasCount && count > 0) {
        // A file takes eleven fields starting at field 6, so the second one begins at field 17.
        for (int m = 0; m < count && 11 * m + 6 <= f.Count(); ++m) {
            CGnssFile file;
            CString name;
            f.Get(11 * m + 6, name);
            int dot = name.ReverseFind('.');
            // Only the last extension is cut off: "a.b.m00" becomes "a.b". A name without a dot is
            // stored as empty.
            file.Name = dot >= 0 ? name.Left(dot) : CString();
            int size = 0;
            if (f.GetInt(11 * m + 7, size))
                file.SizeKb = size / 1000;
            DateAndTime(f, 11 * m + 8, 11 * m + 9, file.Time);
            f.GetInt(11 * m + 10, file.Current);
            files->Add(file);
            ++FilesReceived;
        }
    }
    if (!hasLast || !hasCount || count <= 0)
        files->Clear();
    if (last == 1)
        MorePages = 0;
}
