// The driver of receivers that stream standard NMEA 0183 sentences (GGA,
// and VTG, RMC, ZDA, GSA, GSV when present); the GPS demo replays through
// it too. It sends no configuration commands.
#pragma once

#include "gnss/CGnssReceiver.h"

#include <cstddef>
#include <string>

class NmeaFieldSplit;

class CNmeaReceiver : public CGnssReceiver {
public:
    explicit CNmeaReceiver(CGnssProfileStore* store);
    ~CNmeaReceiver() override;

    // One sentence without its line end. A sentence whose checksum is wrong
    // is dropped and counted; it changes nothing.
    int ParseMessage(const char* message, int length) override;
    // A line end is sent; any sentence this driver accepts within 5 s
    // answers it.
    int Identify() override;
    // No commands: only the port's inactivity report (5 s) is set up.
    int Initialize() override;
    int SetAntenna() override { return 1; }
    int ApplyElevationMask() override { return 1; }
    int QueryStatus() override { return 1; }
    int QueryReference() override { return 1; }
    int QuerySatellites() override { return 1; }
    int StartOutput() override { return 1; }
    int StopOutput() override { return 1; }
    int SetDynamics(int, int) override { return 1; }
    int ClearCorrectionMode() override { return 1; }
    int PowerOff() override { return 1; }
    // With corrections taken by the receiver itself (correction mode 1) the
    // link is given five seconds and counts as set up; otherwise 0.
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    // Data age, status and reference identification.
    int GetLinkInfoMask() override { return 52; }

    // Degrees from "ddmm.mmmm" and its hemisphere; 0 when the text has no
    // decimal point, too few digits before it, or anything but digits.
    static int DegreesMinutes(const char* value, const char* hemisphere, double& degrees);
    static int DegreesMinutes(
        const char* value, size_t length, const char* hemisphere, size_t hemisphereLength, double& degrees);

    // A latitude (field, 'N', 'S') or longitude (field, 'E', 'W') and its
    // hemisphere in the next field: 1 with `present` false when both are
    // empty, 1 with the degrees when both are right, 0 when either is
    // missing or unreadable.
    static int ReadCoordinate(
        const NmeaFieldSplit& f, int valueField, char positive, char negative, double& degrees, bool& present);
    // Each date part out of its range (a year before 1970 or past 9999, a
    // month outside 1 to 12, a day outside 1 to 31) becomes today's.
    static void TodayForImpossible(int& year, int& month, int& day);
    // The room of a date text: ddmmyy as an RMC gives it, ddmmyyyy as a ZDA
    // does, and its end.
    static constexpr size_t kDateRoom = 9;
    // The year of a date text: the four digits of ddmmyyyy as given, 2000
    // to 2099 for the two of ddmmyy; -1 when it has neither form.
    static int YearOfDate(const char* date, size_t length);
    // A GGA read into `record` as this driver reads it (time on the date
    // text, position, solution type, satellites used, HDOP, height less
    // `antenna`, correction age and reference), without the accuracy
    // estimates; fields after the reference station are not read. 0 when
    // it has fewer than its 13 fields up to the correction age, or a
    // position field cannot be read. `factor` gets the accuracy factor of its fix quality.
    static int ReadGga(const NmeaFieldSplit& f, const char* lastDate, size_t lastDateLength, double antenna,
        CGnssData& record, double& factor);
    // The date text (ddmmyyyy, or ddmmyy where the year has two digits, into
    // kDateRoom characters) of a ZDA's day, month and year; 0 and nothing
    // written when one of them is missing.
    static int ReadZdaDate(const NmeaFieldSplit& f, char* date, size_t& length);
    // An RMC's speed (knots to m/s) and course into `sol`, and its date
    // text (ddmmyy) into `date` (kDateRoom characters).
    static void ReadRmc(const NmeaFieldSplit& f, class CGnssSolution& sol, char* date, size_t& length);

    // The date text (ddmmyy or ddmmyyyy) of the latest RMC or ZDA.
    std::string GetLastDate() const { return std::string(m_lastDate, m_lastDateLength); }

    // The time of day of the last GGA and the date text it was given.
    struct GgaDay {
        int second = -1;
        char date[kDateRoom] = {};
    };
    // Before a GGA is read: a time of day more than 12 hours before the last
    // GGA's, with the same date text as that one had, moves the date text
    // to the next day: midnight passed before the next RMC or ZDA. The text
    // keeps its own form unless a two-digit year would no longer name the
    // year (then it takes the four-digit form and `length` follows).
    static void FollowMidnight(const NmeaFieldSplit& f, char* date, size_t& length, GgaDay& day);

private:
    int ParseGga(const NmeaFieldSplit& f);
    void ParseVtg(const NmeaFieldSplit& f);
    void ParseRmc(const NmeaFieldSplit& f);
    void ParseZda(const NmeaFieldSplit& f);

    char m_lastDate[kDateRoom] = {}; // the latest RMC's or ZDA's date text
    size_t m_lastDateLength = 0;
    GgaDay m_ggaDay;
};
