#include "gnss/CNmeaReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <cctype>
#include <cstdlib>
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

int TwoDigits(const std::string& text, size_t at)
{
    if (text.size() < at + 2)
        return -1;
    return atoi(text.substr(at, 2).c_str());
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
    return SendAndWait("\r\n", 0, 5, 1, 1000) == 0 ? 1 : 0;
}

int CNmeaReceiver::Initialize()
{
    Port->SetWriteDelay(0.0, 0);
    Port->SetInactivityCheck(0);
    Port->SetInactivitySeconds(5);
    Port->SetInactivityCheck(1);
    return 1;
}

int CNmeaReceiver::DegreesMinutes(const char* value, const char* hemisphere, double& degrees)
{
    const char* point = strchr(value, '.');
    if (point == nullptr || point - value < 2)
        return 0;
    for (const char* p = value; *p; ++p)
        if (p != point && !isdigit(static_cast<unsigned char>(*p)))
            return 0;
    size_t p = static_cast<size_t>(point - value);
    std::string text(value);
    double whole = p > 2 ? atof(text.substr(0, p - 2).c_str()) : 0.0;
    double minutes = atof(text.substr(p - 2, 2).c_str());
    std::string fraction = text.substr(p + 1);
    if (!fraction.empty()) {
        double scale = 1;
        for (size_t i = 0; i < fraction.size(); ++i)
            scale *= 10;
        minutes += atof(fraction.c_str()) / scale;
    }
    degrees = whole + minutes / 60.0;
    if (strcmp(hemisphere, "S") == 0 || strcmp(hemisphere, "W") == 0)
        degrees = -degrees;
    return 1;
}

int CNmeaReceiver::ParseMessage(const char* message, int length)
{
    std::string sentence(message, strnlen(message, static_cast<size_t>(length > 0 ? length : 0)));
    const char* s = sentence.c_str();
    CString name;
    if (!GetField(s, 1, name))
        return 0;
    if (CheckNmeaChecksum(s) < 0) {
        ++BadChecksums;
        return 0;
    }
    int result = 0;
    if (name == "$GPGGA")
        result = ParseGga(s);
    else if (name == "$GPVTG") {
        ParseVtg(s);
        result = 1;
    } else if (name == "$GPRMC") {
        ParseRmc(s);
        result = 1;
    } else if (name == "$GPZDA") {
        ParseZda(s);
        result = 1;
    }
    if (ParseGsvGsa(s))
        result = 1;
    return result;
}

int CNmeaReceiver::ParseGga(const char* s)
{
    if (CountFields(s) != 16)
        return 0;
    CGnssSolution* sol = Working.GetSolution();
    CString field, hemisphere;
    // A latitude or longitude that is there but not "ddmm.mmmm" refuses the
    // whole sentence: its other values belong to a position we cannot read.
    double latitude = 0, longitude = 0;
    bool haveLatitude = GetField(s, 3, field) && GetField(s, 4, hemisphere);
    if (haveLatitude && !DegreesMinutes(field, hemisphere, latitude))
        return 0;
    bool haveLongitude = GetField(s, 5, field) && GetField(s, 6, hemisphere);
    if (haveLongitude && !DegreesMinutes(field, hemisphere, longitude))
        return 0;

    if (GetField(s, 2, field)) {
        // Today's local date stands in for what the date text lacks.
        time_t now = time(nullptr);
        struct tm today {};
        localtime_r(&now, &today);
        int day = today.tm_mday, month = today.tm_mon + 1, year = today.tm_year + 1900;
        if (!m_lastDate.empty()) {
            day = TwoDigits(m_lastDate, 0);
            month = TwoDigits(m_lastDate, 2);
            year = 2000 + TwoDigits(m_lastDate, 4);
        }
        std::string t(field);
        int hour = TwoDigits(t, 0), minute = TwoDigits(t, 2), second = TwoDigits(t, 4);
        if (year < 1970 || year > 2038)
            year = today.tm_year + 1900;
        if (month < 1 || month > 12)
            month = today.tm_mon + 1;
        if (day < 1 || day > 31)
            day = today.tm_mday;
        sol->Time.Set(year, month, day, hour < 0 ? 0 : hour, minute < 0 ? 0 : minute, second < 0 ? 0 : second);
    }
    if (haveLatitude)
        sol->Latitude = latitude;
    if (haveLongitude)
        sol->Longitude = longitude;
    int quality = 0;
    GetFieldInt(s, 7, quality);
    Quality q = FromFixQuality(quality);
    sol->Type = q.Type;
    CGnssSatList* sats = Working.GetSatList();
    GetFieldInt(s, 8, sats->SatellitesUsed);
    GetFieldDouble(s, 9, sats->Hdop);

    double antenna = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
    double altitude = 0;
    if (GetFieldDouble(s, 10, altitude)) {
        double separation = 0;
        GetFieldDouble(s, 12, separation);
        sol->Height = altitude + separation - antenna;
    }
    GetFieldDouble(s, 14, Working.GetLink()->DataAge);
    if (GetField(s, 15, field))
        Working.GetLink()->ReferenceId = field;
    sol->AntennaHeight = antenna;
    sol->HeightReduced = 1;

    sol->SigmaLatitude = q.Factor * sats->Hdop;
    sol->SigmaLongitude = q.Factor * sats->Hdop;
    // Without a GSA (VDOP 0) the height takes HDOP's sigma, so that such a
    // receiver can still complete an occupation.
    bool haveVdop = sats->Vdop > 0 && sats->Vdop < 99.0;
    sol->SigmaHeight = q.Factor * (haveVdop ? sats->Vdop : sats->Hdop);
    Publish(1, 1);
    return 1;
}

void CNmeaReceiver::ParseVtg(const char* s)
{
    CGnssSolution* sol = Working.GetSolution();
    GetFieldDouble(s, 2, sol->Course);
    if (GetFieldDouble(s, 8, sol->Speed))
        sol->Speed *= 0.2777777777777778;
    Publish(0, 1);
}

void CNmeaReceiver::ParseRmc(const char* s)
{
    CGnssSolution* sol = Working.GetSolution();
    if (GetFieldDouble(s, 8, sol->Speed))
        sol->Speed *= 0.5144444444444445;
    GetFieldDouble(s, 9, sol->Course);
    CString date;
    if (GetField(s, 10, date))
        m_lastDate = std::string(date);
    Publish(0, 1);
}

void CNmeaReceiver::ParseZda(const char* s)
{
    CString day, month, year;
    if (GetField(s, 3, day) && GetField(s, 4, month) && GetField(s, 5, year)) {
        std::string d(day), m(month), y(year);
        if (d.size() == 1)
            d = "0" + d;
        if (m.size() == 1)
            m = "0" + m;
        m_lastDate = d + m + (y.size() > 2 ? y.substr(2) : y);
    }
    Publish(0, 1);
}
