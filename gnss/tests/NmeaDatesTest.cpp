// Dates as receivers give them: ZDA's four-digit year in the century it
// names, RMC's two digits (2000-2099), and the GGA after midnight moving the
// date on by the calendar.
#include "DriverProbe.h"
#include "NmeaTestSupport.h"
#include "gnss/CGnssData.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <string>

namespace gnss_nmea_dates_test {

std::string Checked(const std::string& body)
{
    return nmeatest::WithChecksum(body);
}

} // namespace gnss_nmea_dates_test
using namespace gnss_nmea_dates_test;

// Years read as the receiver gives them: ZDA's four-digit year and RMC's
// two digits (2000-2099) past 2038, on the GGA that follows.
TEST(NmeaDates, YearsAsGiven)
{
    const struct {
        std::string sentence;
        CGnssTime expected;
    } cases[] = {
        { "$GPZDA,120000.00,15,06,2040,00,00", { 2040, 6, 15, 12, 0, 0 } },
        { "$GPRMC,120000,A,4807.038,N,01131.000,E,0.0,0.0,150640,,", { 2040, 6, 15, 12, 0, 0 } },
    };
    for (const auto& c : cases) {
        nmeatest::NmeaDriver d;
        d.Feed(Checked(c.sentence));
        d.Feed(Checked("$GPGGA,120000.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(d.Solution().Time, c.expected) << c.sentence;
    }
}

// A ZDA's four-digit year is the year, in the century it names: 1999 (a
// receiver caught by the GPS week roll-over) is not 2099, 2100 is not 2000.
// The GGA after midnight moves such a date on in its own century, and the
// OEM3 driver reads its ZDA the same way.
TEST(NmeaDates, FourDigitZdaYearsOutsideTheCentury)
{
    const struct {
        const char* zda;
        int year; // as the sentence gives it
        const char* ggaTime;
        CGnssTime expected;
    } cases[] = {
        { "$GPZDA,120000.00,15,06,1999,00,00", 1999, "120000.00", { 1999, 6, 15, 12, 0, 0 } },
        { "$GPZDA,120000.00,15,06,2100,00,00", 2100, "120000.00", { 2100, 6, 15, 12, 0, 0 } },
        { "$GNZDA,235959.00,31,12,2099,00,00", 2099, "000001.00", { 2100, 1, 1, 0, 0, 1 } },
        { "$GQZDA,235959.00,31,12,1999,00,00", 1999, "000001.00", { 2000, 1, 1, 0, 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zda);
        nmeatest::NmeaDriver d;
        d.Feed(Checked(c.zda));
        d.Feed(Checked("$GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        d.Feed(Checked(std::string("$GPGGA,") + c.ggaTime + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(d.Solution().Time, c.expected);

        CGnssProfileStore store;
        DriverProbe<CNovatelOem3Receiver> oem3(&store);
        oem3.SetPending("log gpzda,once\r\n");
        ASSERT_EQ(oem3.Feed(Checked(c.zda)), 1);
        EXPECT_EQ(oem3.Data()->GetSolution()->Time.Year, c.year);
    }
}

// RMC gives two digits of the year (2000-2099). Past midnight, with no
// new RMC yet, the GGA's date moves on by the calendar: a leap day in 2000,
// none in 2001 or 2100... within the century the two digits can name.
TEST(NmeaDates, RmcDatesMoveOnAtMidnightByTheCalendar)
{
    const struct {
        const char* date; // RMC ddmmyy
        CGnssTime expected;
    } cases[] = {
        { "280200", { 2000, 2, 29, 0, 0, 1 } },
        { "280201", { 2001, 3, 1, 0, 0, 1 } },
        { "280296", { 2096, 2, 29, 0, 0, 1 } },
        { "311226", { 2027, 1, 1, 0, 0, 1 } },
        { "300626", { 2026, 7, 1, 0, 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        nmeatest::NmeaDriver d;
        d.Feed(Checked(std::string("$GPRMC,235959.00,A,4807.038,N,01131.000,E,0.0,0.0,") + c.date + ",,"));
        d.Feed(Checked("$GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        d.Feed(Checked("$GPGGA,000001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(d.Solution().Time, c.expected);
    }
}

// An RMC dated 311299 is 31 December 2099; the GGA one second past midnight
// is on 1 January 2100, not 2000 (the day after cannot be written back in
// two digits).
TEST(NmeaDates, RmcDateMovesOnPastTheLastDayOfTheCentury)
{
    nmeatest::NmeaDriver d;
    d.Feed(Checked("$GPRMC,235959.00,A,4807.038,N,01131.000,E,0.0,0.0,311299,,"));
    d.Feed(Checked("$GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(d.Solution().Time, (CGnssTime { 2099, 12, 31, 23, 59, 59 }));
    d.Feed(Checked("$GPGGA,000001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(d.Solution().Time, (CGnssTime { 2100, 1, 1, 0, 0, 1 }));
}

// A leap second at 10 Hz (the last of 2016): 23:59:60 is the last second of
// 31 December, its tenths stay there, and the epochs after midnight are on
// 1 January 2017 though no RMC has said so yet.
TEST(NmeaDates, ALeapSecondStaysOnItsDayAndMidnightFollowsIt)
{
    nmeatest::NmeaDriver d;
    d.Feed(Checked("$GNRMC,235959.90,A,4807.038,N,01131.000,E,0.0,0.0,311216,,"));
    const struct {
        const char* time;
        CGnssTime expected;
    } epochs[] = {
        { "235959.90", { 2016, 12, 31, 23, 59, 59 } },
        { "235960.00", { 2016, 12, 31, 23, 59, 60 } },
        { "235960.90", { 2016, 12, 31, 23, 59, 60 } },
        { "000000.00", { 2017, 1, 1, 0, 0, 0 } },
        { "000000.10", { 2017, 1, 1, 0, 0, 0 } },
        { "000001.00", { 2017, 1, 1, 0, 0, 1 } },
    };
    for (const auto& e : epochs) {
        SCOPED_TRACE(e.time);
        d.Feed(Checked(std::string("$GNGGA,") + e.time + ",4807.038,N,01131.000,E,4,18,0.6,545.4,M,46.9,M,1.0,0001"));
        EXPECT_EQ(d.Solution().Time, e.expected);
        EXPECT_EQ(d.Solution().Type, 32768);
    }
}
