#include "gnss/CNmeaReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include "platform/sync/SyncClock.h"
#include "platform/sync/DevicePauses.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct Quality {
    int Type;
    double Factor;
};

// The solution type and the accuracy factor of a GGA fix quality.
Quality FromFixQuality(int quality)
{
    switch (quality) {
    case 1:
        return { 8, 4.0 };
    case 2:
        return { 32, 1.0 };
    case 3:
    case 4:
        return { 32768, 0.01 };
    case 5:
        return { 2048, 0.2 };
    case 9:
        return { 64, 1.0 };
    default:
        return { 2, 4.0 };
    }
}

// Two digits of a text at `at`, as atoi reads them; -1 when the text is
// shorter.
int TwoDigits(const char* text, size_t length, size_t at)
{
    if (length < at + 2)
        return -1;
    return LeadingInt(text + at, 2);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

CNmeaReceiver::CNmeaReceiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

CNmeaReceiver::~CNmeaReceiver()
{
    StopMonitor();
}

int CNmeaReceiver::Identify()
{
    Port->SetFramingMode(1);
    // Some receivers end their sentences with LF alone.
    Port->SetTerminators("\r\n");
    return SendAndWait("\r\n", 0, 5, 1, 1000) == 0 ? 1 : 0;
}

int CNmeaReceiver::Initialize()
{
    Port->SetWriteDelay(0.0, 0);
    Port->SetInactivityCheck(0);
    Port->SetInactivitySeconds(5);
    Port->SetInactivityCheck(1);
    SetAntenna();
    ApplyElevationMask();
    return 1;
}

int CNmeaReceiver::ConfigureLink(int, int, double, double, double, int)
{
    LinkConfigured = 0;
    if (ProfileStore == nullptr || ProfileStore->GetProfile().CorrectionMode != 1)
        return 0;
    // The receiver takes its corrections by itself; give it time to.
    DevicePause(5000);
    return 1;
}

int CNmeaReceiver::DisconnectLink()
{
    LinkConfigured = 0;
    return 1;
}

int CNmeaReceiver::DegreesMinutes(const char* value, const char* hemisphere, double& degrees)
{
    return DegreesMinutes(value, strlen(value), hemisphere, strlen(hemisphere), degrees);
}

int CNmeaReceiver::DegreesMinutes(
    const char* value, size_t length, const char* hemisphere, size_t hemisphereLength, double& degrees)
{
    const char* point = static_cast<const char*>(memchr(value, '.', length));
    if (point == nullptr || point - value < 2)
        return 0;
    for (const char* p = value; p < value + length; ++p)
        if (p != point && !IsDigit(*p))
            return 0;
    const size_t p = static_cast<size_t>(point - value);
    double whole = p > 2 ? LeadingDouble(value, p - 2) : 0.0;
    double minutes = LeadingDouble(value + p - 2, 2);
    const size_t digits = length - p - 1;
    if (digits > 0) {
        double scale = 1;
        for (size_t i = 0; i < digits; ++i)
            scale *= 10;
        minutes += LeadingDouble(point + 1, digits) / scale;
    }
    degrees = whole + minutes / 60.0;
    if (hemisphereLength == 1 && (*hemisphere == 'S' || *hemisphere == 'W'))
        degrees = -degrees;
    return 1;
}

int CNmeaReceiver::ParseMessage(const char* message, int length)
{
    const size_t size = strnlen(message, static_cast<size_t>(length > 0 ? length : 0));
    const NmeaFieldSplit f(message, size);
    const char* name = nullptr;
    size_t nameSize = 0;
    if (!f.Span(1, name, nameSize))
        return 0;
    if (CheckNmeaChecksum(message, size) < 0) {
        ++BadChecksums;
        return 0;
    }
    // The satellites first: a position or a time closes the epoch's GSAs,
    // so what the sentence publishes counts the epoch's satellites alone.
    int result = ParseGsvGsa(f);
    if (IsGnssSentence(name, nameSize, "GGA")) {
        result = ParseGga(f);
    } else if (IsGnssSentence(name, nameSize, "VTG")) {
        ParseVtg(f);
        result = 1;
    } else if (IsGnssSentence(name, nameSize, "RMC")) {
        ParseRmc(f);
        result = 1;
    } else if (IsGnssSentence(name, nameSize, "ZDA")) {
        ParseZda(f);
        result = 1;
    } else if (IsGnssSentence(name, nameSize, "GNS")) {
        // Only its count is taken: the GGA of the same epoch gives the
        // position. A GN talker's GNS counts every system of the solution.
        TakeSolutionCount(f, 8);
        Publish(0, 1);
        result = 1;
    }
    return result;
}

void CNmeaReceiver::TodayForImpossible(int& year, int& month, int& day)
{
    // A two-digit year is 2000 to 2099 as given: the years after 2038 are
    // as real as the ones before.
    if (year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
        return;
    // Today's local date stands in for what the date text lacks.
    time_t now = time(nullptr);
    struct tm today {};
    localtime_r(&now, &today);
    if (year < 1970 || year > 9999)
        year = today.tm_year + 1900;
    if (month < 1 || month > 12)
        month = today.tm_mon + 1;
    if (day < 1 || day > 31)
        day = today.tm_mday;
}

int CNmeaReceiver::ReadCoordinate(
    const NmeaFieldSplit& f, int valueField, char positive, char negative, double& degrees, bool& present)
{
    const char* value = nullptr;
    const char* hemisphere = nullptr;
    size_t valueSize = 0, hemisphereSize = 0;
    const bool haveValue = f.Span(valueField, value, valueSize);
    const bool haveHemisphere = f.Span(valueField + 1, hemisphere, hemisphereSize);
    present = haveValue;
    if (!haveValue && !haveHemisphere)
        return 1;
    if (!haveValue || !haveHemisphere || hemisphereSize != 1 || (*hemisphere != positive && *hemisphere != negative))
        return 0;
    return DegreesMinutes(value, valueSize, hemisphere, hemisphereSize, degrees);
}

int CNmeaReceiver::ReadGga(const NmeaFieldSplit& f, const char* lastDate, size_t lastDateLength, double antenna,
    CGnssData& record, double& factor)
{
    // Fourteen fields after the name; receivers that leave out the last
    // (the reference station) send thirteen, and some send more than the
    // sentence defines (a SiRF-TriG adds one after the reference station):
    // the defined fields are read, what follows them is not.
    const int count = f.DataCount();
    if (count < 14)
        return 0;
    CGnssSolution* sol = record.GetSolution();
    const char* field = nullptr;
    size_t fieldSize = 0;
    // A latitude or longitude that is there but not "ddmm.mmmm" with its
    // hemisphere refuses the whole sentence: its other values belong to a
    // position we cannot read, and half a position would be published with
    // the other half of the epoch before.
    double latitude = 0, longitude = 0;
    bool haveLatitude = false, haveLongitude = false;
    if (!ReadCoordinate(f, 3, 'N', 'S', latitude, haveLatitude)
        || !ReadCoordinate(f, 5, 'E', 'W', longitude, haveLongitude))
        return 0;

    if (f.Span(2, field, fieldSize)) {
        int day = -1, month = -1, year = -1;
        if (lastDateLength > 0) {
            day = TwoDigits(lastDate, lastDateLength, 0);
            month = TwoDigits(lastDate, lastDateLength, 2);
            year = YearOfDate(lastDate, lastDateLength);
        }
        int hour = TwoDigits(field, fieldSize, 0), minute = TwoDigits(field, fieldSize, 2),
            second = TwoDigits(field, fieldSize, 4);
        TodayForImpossible(year, month, day);
        sol->Time.Set(year, month, day, hour < 0 ? 0 : hour, minute < 0 ? 0 : minute, second < 0 ? 0 : second);
    }
    if (haveLatitude)
        sol->Latitude = latitude;
    if (haveLongitude)
        sol->Longitude = longitude;
    int quality = 0;
    f.GetInt(7, quality);
    Quality q = FromFixQuality(quality);
    sol->Type = q.Type;
    CGnssSatList* sats = record.GetSatList();
    f.GetInt(8, sats->SatellitesUsed);
    f.GetDouble(9, sats->Hdop);

    double altitude = 0;
    if (f.GetDouble(10, altitude)) {
        // Without the geoid separation the altitude is a height above the
        // receiver's geoid, not above the ellipsoid: it stays marked so.
        double separation = 0;
        const bool haveSeparation = f.GetDouble(12, separation) == 1;
        sol->Height = altitude + separation - antenna;
        sol->HeightAboveGeoid = haveSeparation ? 0 : 1;
    }
    CGnssLink* link = record.GetLink();
    f.GetDouble(14, link->DataAge);
    if (count >= 15 && f.Span(15, field, fieldSize))
        link->ReferenceId = CString(std::string_view(field, fieldSize));
    sol->AntennaHeight = antenna;
    sol->HeightReduced = 1;
    factor = q.Factor;
    return 1;
}

int CNmeaReceiver::YearOfDate(const char* date, size_t length)
{
    if (length == 8)
        return LeadingInt(date + 4, 4);
    const int twoDigitYear = TwoDigits(date, length, 4);
    return length == 6 && twoDigitYear >= 0 ? 2000 + twoDigitYear : -1;
}

void CNmeaReceiver::FollowMidnight(const NmeaFieldSplit& f, char* date, size_t& length, GgaDay& day)
{
    const char* text = nullptr;
    size_t size = 0;
    if (!f.Span(2, text, size) || size < 6)
        return;
    const int second = LeadingInt(text, 2) * 3600 + LeadingInt(text + 2, 2) * 60 + LeadingInt(text + 4, 2);
    const int year = YearOfDate(date, length);
    const auto keptOf = [](size_t n) { return n < kDateRoom - 1 ? n : kDateRoom - 1; };
    const size_t kept = keptOf(length);
    const bool sameDateText = year >= 0 && std::memcmp(day.date, date, kept) == 0 && day.date[kept] == 0;
    // The time of day falling by more than 12 hours is midnight passed;
    // unless an RMC or ZDA has brought a new date since, the date moves on.
    // The year is written back in the form it came in while two digits can
    // still name it (2000-2099); past 31 December 2099 the text takes the
    // four-digit form, so that the next day is not read as 2000.
    if (day.second >= 0 && second < day.second - 12 * 3600 && sameDateText) {
        struct tm next {};
        next.tm_mday = TwoDigits(date, length, 0) + 1;
        next.tm_mon = TwoDigits(date, length, 2) - 1;
        next.tm_year = year - 1900;
        next.tm_hour = 12;
        timegm(&next); // normalises the day after the month's last
        const unsigned nextYear = static_cast<unsigned>(next.tm_year + 1900);
        const bool fourDigits = length == 8 || nextYear < 2000u || nextYear > 2099u;
        std::snprintf(date, kDateRoom, fourDigits ? "%02u%02u%04u" : "%02u%02u%02u",
            static_cast<unsigned>(next.tm_mday) % 100u, static_cast<unsigned>(next.tm_mon + 1) % 100u,
            fourDigits ? nextYear % 10000u : nextYear % 100u);
        length = fourDigits ? 8 : 6;
    }
    day.second = second;
    std::memset(day.date, 0, sizeof day.date);
    std::memcpy(day.date, date, keptOf(length));
}

int CNmeaReceiver::ParseGga(const NmeaFieldSplit& f)
{
    FollowMidnight(f, m_lastDate, m_lastDateLength, m_ggaDay);
    double factor = 0;
    if (!ReadGga(f, m_lastDate, m_lastDateLength, ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0,
            Working, factor))
        return 0;
    TakeSolutionCount(f, 8);
    CGnssSolution* sol = Working.GetSolution();
    CGnssSatList* sats = Working.GetSatList();
    // An HDOP of 0 is what receivers send for "unknown": its sigma is the
    // mark of no value, never a perfect 0 that would outweigh every real
    // epoch of an average.
    constexpr double kNoSigma = 99.0;
    const bool haveHdop = sats->Hdop > 0 && sats->Hdop < 99.0;
    sol->SigmaLatitude = haveHdop ? factor * sats->Hdop : kNoSigma;
    sol->SigmaLongitude = sol->SigmaLatitude;
    // Without a GSA (VDOP 0) the height takes HDOP's sigma, so that such a
    // receiver can still complete an occupation.
    bool haveVdop = sats->Vdop > 0 && sats->Vdop < 99.0;
    sol->SigmaHeight = haveVdop ? factor * sats->Vdop : (haveHdop ? factor * sats->Hdop : kNoSigma);
    Publish(1, 1);
    return 1;
}

void CNmeaReceiver::ParseVtg(const NmeaFieldSplit& f)
{
    CGnssSolution* sol = Working.GetSolution();
    f.GetDouble(2, sol->Course);
    if (f.GetDouble(8, sol->Speed))
        sol->Speed *= 0.2777777777777778;
    Publish(0, 1);
}

void CNmeaReceiver::ReadRmc(const NmeaFieldSplit& f, CGnssSolution& sol, char* date, size_t& length)
{
    if (f.GetDouble(8, sol.Speed))
        sol.Speed *= 0.5144444444444445;
    f.GetDouble(9, sol.Course);
    const char* text = nullptr;
    size_t size = 0;
    if (f.Span(10, text, size)) {
        // The date text is taken as it stands, within its six places.
        length = size < 6 ? size : 6;
        memcpy(date, text, length);
        date[length] = 0;
    }
}

void CNmeaReceiver::ParseRmc(const NmeaFieldSplit& f)
{
    ReadRmc(f, *Working.GetSolution(), m_lastDate, m_lastDateLength);
    Publish(0, 1);
}

int CNmeaReceiver::ReadZdaDate(const NmeaFieldSplit& f, char* date, size_t& length)
{
    const char *day = nullptr, *month = nullptr, *year = nullptr;
    size_t daySize = 0, monthSize = 0, yearSize = 0;
    if (!f.Span(3, day, daySize) || !f.Span(4, month, monthSize) || !f.Span(5, year, yearSize))
        return 0;
    constexpr size_t kRoom = kDateRoom;
    size_t n = 0;
    auto put = [&](const char* text, size_t size, bool padded) {
        if (padded && size == 1 && n < kRoom - 1)
            date[n++] = '0';
        for (size_t i = 0; i < size && n < kRoom - 1; ++i)
            date[n++] = text[i];
    };
    put(day, daySize, true);
    put(month, monthSize, true);
    // The year as given: four digits kept whole (1999 and 2100 are not
    // 2099 and 2000), two as they are.
    put(year, yearSize, false);
    date[n] = 0;
    length = n;
    return 1;
}

void CNmeaReceiver::ParseZda(const NmeaFieldSplit& f)
{
    ReadZdaDate(f, m_lastDate, m_lastDateLength);
    Publish(0, 1);
}
