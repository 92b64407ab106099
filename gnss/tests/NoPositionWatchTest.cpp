// Why a receiver whose data arrives gives no position: what each kind of
// line says, which reason wins, and when one is shown and forgotten.
#include "NmeaTestSupport.h"
#include "gnss/NoPositionWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace kw_no_position_watch_test {

using nmeatest::WithChecksum;

TEST(NoPositionWatch, EachLineSaysWhyItGaveNoPosition)
{
    struct Case {
        std::string line;
        NoPositionWatch::Cause cause;
    } cases[] = {
        // No fix: quality 0 or none, under any satellite talker.
        { WithChecksum("$GPGGA,120000.00,,,,,0,00,99.9,,M,,M,,"), NoPositionWatch::NoFix },
        { WithChecksum("$GNGGA,120000.00,5230.0000,N,01324.0000,E,,05,1.0,10.0,M,0.0,M,,"), NoPositionWatch::NoFix },
        { WithChecksum("$GNGNS,120000.00,,,,,NNNN,00,,,,,,V"), NoPositionWatch::NoFix },
        { WithChecksum("$GNGNS,120000.00,,,,,,00,,,,,,V"), NoPositionWatch::NoFix },
        // A fix the driver could not read.
        { WithChecksum("$GPGGA,120000.00,52x30.0000,N,01324.0000,E,4,09,0.9,10.0,M,0.0,M,,"),
            NoPositionWatch::UnreadablePosition },
        { WithChecksum("$GNGNS,120000.00,5230.0000,N,01324.0000,E,RNAN,14,0.9,10.0,0.0,,,S"),
            NoPositionWatch::UnreadablePosition },
        // Status V: the receiver marks its position invalid.
        { WithChecksum("$GNRMC,120000.00,V,,,,,,,171226,,,N,V"), NoPositionWatch::MarkedInvalid },
        { WithChecksum("$GPGLL,,,,,120000.00,V,N"), NoPositionWatch::MarkedInvalid },
        // Lines that carry no position at all.
        { WithChecksum("$GNRMC,120000.00,A,5230.0000,N,01324.0000,E,0.0,,171226,,,R,V"),
            NoPositionWatch::NoPositionOutput },
        { WithChecksum("$GPGSV,1,1,01,05,45,120,40"), NoPositionWatch::NoPositionOutput },
        { WithChecksum("$PUBX,00,120000.00"), NoPositionWatch::NoPositionOutput },
        { "#BESTPOSA,COM1,0,55.0,FINESTEERING", NoPositionWatch::NoPositionOutput },
        { "", NoPositionWatch::NoPositionOutput },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(NoPositionWatch::Classify(c.line.data(), c.line.size()), c.cause);
    }
}

TEST(NoPositionWatch, AReasonShowsOnlyAfterAQuietSpellAndTheMostTellingWins)
{
    constexpr uint64_t t0 = 100000;
    constexpr uint64_t quiet = NoPositionWatch::kQuietMs;
    NoPositionWatch watch;
    EXPECT_EQ(watch.Current(t0), NoPositionWatch::None); // nothing has come

    // A position, then a second of sky lists and a GGA without a fix: a
    // slow receiver's next epoch may still bring a position.
    watch.Position();
    watch.Message(NoPositionWatch::NoPositionOutput, t0);
    watch.Message(NoPositionWatch::NoFix, t0 + 1000);
    watch.Message(NoPositionWatch::ChecksumErrors, t0 + 1500);
    EXPECT_EQ(watch.Current(t0 + quiet - 1), NoPositionWatch::None);
    // Once the spell is long enough the most telling reason of it shows.
    EXPECT_EQ(watch.Current(t0 + quiet), NoPositionWatch::NoFix);
    // A reason not seen for a spell is forgotten: the newer ones show.
    watch.Message(NoPositionWatch::NoPositionOutput, t0 + quiet + 1200);
    EXPECT_EQ(watch.Current(t0 + quiet + 1001), NoPositionWatch::ChecksumErrors);
    EXPECT_EQ(watch.Current(t0 + quiet + 1501), NoPositionWatch::NoPositionOutput);
    // A position ends it at once.
    watch.Position();
    EXPECT_EQ(watch.Current(t0 + quiet + 1501), NoPositionWatch::None);
    // Reasons of before the position do not come back with the next spell.
    watch.Message(NoPositionWatch::DamagedData, t0 + 20000);
    EXPECT_EQ(watch.Current(t0 + 20000 + quiet), NoPositionWatch::DamagedData);
    // A new connection forgets everything.
    watch.Start();
    EXPECT_EQ(watch.Current(t0 + 20000 + quiet), NoPositionWatch::None);
}

} // namespace kw_no_position_watch_test
