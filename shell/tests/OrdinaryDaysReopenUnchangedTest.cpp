// A project's ordinary day, closed and opened again, is left exactly as it
// was: no message, and every file of the project byte for byte the same.
// The open's check for a store cut by a crash must know every record that
// stores a point; one that took a side shot for a point the raw file does
// not record would add the crew's edit record for it, which processing then
// replays over the shot, so that a later correction of the shot's readings
// no longer reaches it. The second test corrects a prism height in the raw
// file, reprocesses it, and checks the shots against a reduction made here.
#include "ProjectDayFixture.h"

#include "foundation/cogo_job.h"

#include <cmath>

namespace kw_ordinary_days_reopen_unchanged_test {

class OrdinaryDaysTest : public ProjectDayTest {
protected:
    static void StakeShot(CRawFile* raw, const cogo_point_rec* station, const cogo_point_rec* point,
        const cogo_obs_rec* observation)
    {
        raw->WriteStakeShot(station, point, observation);
    }
    static void TraverseShot(CRawFile* raw, const cogo_point_rec* station, const cogo_point_rec* point,
        const cogo_obs_rec* observation)
    {
        raw->WriteTraverseShot(station, point, observation, 1);
    }
};

TEST_F(OrdinaryDaysTest, ADayClosedAndOpenedAgainIsLeftAsItWasWithoutAWord)
{
    struct Day {
        const char* name;
        std::function<void()> work;
    };
    const std::vector<Day> days {
        { "a typed point, then side shots",
            [this] {
                ASSERT_NO_FATAL_FAILURE(KeyIn(Typed("8", 5020.0, 1020.0, 99.0, "MH")));
                for (int i = 0; i < 3; ++i)
                    ASSERT_NO_FATAL_FAILURE(SideShot(std::to_string(9 + i), Shot(30.0 * i + 10.0, 92.0, 20.0 + i, 2.0)));
            } },
        { "side shots alone after the setup",
            [this] {
                for (int i = 0; i < 2; ++i)
                    ASSERT_NO_FATAL_FAILURE(SideShot(std::to_string(100 + i), Shot(45.0 + i, 89.0, 15.0, 1.8)));
            } },
        { "a traverse shot",
            [this] {
                ASSERT_NO_FATAL_FAILURE(ObservedShot("200", Shot(90.0, 90.5, 25.0, 1.8), &OrdinaryDaysTest::TraverseShot));
            } },
        { "a stake shot that stored its point",
            [this] {
                ASSERT_NO_FATAL_FAILURE(ObservedShot("300", Shot(135.0, 91.0, 12.0, 1.8), &OrdinaryDaysTest::StakeShot));
            } },
        { "GNSS stores",
            [this] {
                ASSERT_NO_FATAL_FAILURE(GnssStore("400", 5040.0, 1040.0, 101.0));
                ASSERT_NO_FATAL_FAILURE(GnssStore("401", 5041.0, 1041.0, 101.5));
            } },
        { "an import after side shots",
            [this] {
                ASSERT_NO_FATAL_FAILURE(SideShot("100", Shot(45.0, 89.0, 15.0, 1.8)));
                EXPECT_EQ(ImportPoints({ { "500", 5100.5 }, { "501", 5101.5 } }), 2) << stopReason;
            } },
        { "an edit and a deletion after side shots",
            [this] {
                ASSERT_NO_FATAL_FAILURE(SideShot("100", Shot(45.0, 89.0, 15.0, 1.8)));
                ASSERT_NO_FATAL_FAILURE(SideShot("101", Shot(46.0, 89.0, 16.0, 1.8)));
                ASSERT_NO_FATAL_FAILURE(StoreOver("100", 5030.25));
                ASSERT_NO_FATAL_FAILURE(Delete("101"));
                ASSERT_NO_FATAL_FAILURE(SideShot("102", Shot(47.0, 89.0, 17.0, 1.8)));
            } },
        { "points moved together, then a side shot",
            [this] {
                ASSERT_NO_FATAL_FAILURE(SideShot("100", Shot(45.0, 89.0, 15.0, 1.8)));
                ASSERT_NO_FATAL_FAILURE(MovePoints({ "100", "2" }, 0.5, -0.25));
                ASSERT_NO_FATAL_FAILURE(SideShot("101", Shot(46.0, 89.0, 16.0, 1.8)));
            } },
        { "a reprocess after side shots",
            [this] {
                ASSERT_NO_FATAL_FAILURE(SideShot("100", Shot(45.0, 89.0, 15.0, 1.8)));
                ASSERT_NO_FATAL_FAILURE(Reprocess());
            } },
    };
    for (size_t d = 0; d < days.size(); ++d) {
        SCOPED_TRACE(days[d].name);
        if (d > 0) {
            // Each day in a project of its own.
            CloseProject();
            folder = data + "Day" + std::to_string(d) + "/";
            ASSERT_TRUE(Create(("Day" + std::to_string(d)).c_str())) << BoxTexts();
        }
        ASSERT_NO_FATAL_FAILURE(GiveSetup(1.8));
        ASSERT_NO_FATAL_FAILURE(days[d].work());
        boxes->boxes.clear();
        const HeldPointMap worked = Held3();
        CloseProject();
        const auto closed = Snapshot(folder);

        // Opened again twice (a project switch, a restart): nothing to say,
        // nothing written, the points as the day left them.
        for (int open = 0; open < 2; ++open) {
            EXPECT_EQ(Reopen(), "");
            EXPECT_TRUE(SamePoints(Held3(), worked));
            CloseProject();
            EXPECT_EQ(Snapshot(folder), closed);
        }
    }
}

// A day of every kind of store with changes in place among them, whole,
// and the program then ended without closing the project (the table still
// marked as changed in place): every change has its record, so the open
// says nothing and adds nothing to the raw file.
TEST_F(OrdinaryDaysTest, AWholeDayEndedWithoutClosingOpensWithoutAWord)
{
    ASSERT_NO_FATAL_FAILURE(GiveSetup(1.8));
    CloseProject();
    const int operations = RunInChild(1 << 30, [this] {
        ASSERT_NO_FATAL_FAILURE(KeyIn(Typed("8", 5020.0, 1020.0, 99.0, "MH")));
        ASSERT_NO_FATAL_FAILURE(SideShot("100", Shot(45.0, 89.0, 15.0, 1.8)));
        ASSERT_NO_FATAL_FAILURE(StoreOver("8", 5021.5));
        ASSERT_NO_FATAL_FAILURE(ObservedShot("200", Shot(90.0, 90.5, 25.0, 1.8), &OrdinaryDaysTest::TraverseShot));
        ASSERT_NO_FATAL_FAILURE(ObservedShot("300", Shot(135.0, 91.0, 12.0, 1.8), &OrdinaryDaysTest::StakeShot));
        ASSERT_NO_FATAL_FAILURE(GnssStore("400", 5040.0, 1040.0, 101.0));
        ASSERT_NO_FATAL_FAILURE(StoreOver("100", 5011.25));
        ASSERT_NO_FATAL_FAILURE(MovePoints({ "200", "300", "400" }, 0.5, -0.25));
        ASSERT_NO_FATAL_FAILURE(SideShot("101", Shot(46.0, 89.0, 16.0, 1.8)));
    });
    ASSERT_GT(operations, 0);
    const std::string raw = Read(RawPath());
    EXPECT_EQ(Reopen(), "");
    EXPECT_EQ(Read(RawPath()), raw);
    EXPECT_TRUE(SamePoints(Held3(), Rebuilt3()));
    EXPECT_EQ(Points().GetPointCount(), 8);
}

TEST_F(OrdinaryDaysTest, APrismHeightCorrectedInTheRawFileMovesTheShotsAfterItOnReprocess)
{
    // A typed point, then three side shots with the prism at 2.000 m; the
    // project opened again (a restart); then the height is found to have
    // been 1.000 m, corrected in the raw file, and the file reprocessed.
    ASSERT_NO_FATAL_FAILURE(GiveSetup(1.8));
    ASSERT_NO_FATAL_FAILURE(KeyIn(Typed("8", 5020.0, 1020.0, 99.0, "MH")));
    const cogo_obs_rec shots[] = {
        Shot(10.0, 92.0, 20.0, 2.0),
        Shot(40.0, 91.5, 25.0, 2.0),
        Shot(70.0, 88.0, 30.0, 2.0),
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(SideShot(std::to_string(9 + i), shots[i]));
    CloseProject();
    EXPECT_EQ(Reopen(), "");

    std::string text = Read(RawPath());
    const size_t at = text.find("HR2.000");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("HR2.000", at + 1), std::string::npos) << "one height record before the shots";
    text.replace(at, 7, "HR1.000");
    CStringArray lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Add(CString(line.c_str()));
    }
    ASSERT_EQ(Raw()->RewriteWithBackup(&lines), 1);
    ASSERT_NO_FATAL_FAILURE(Reprocess());

    // The reduction by hand: the station's elevation, the instrument
    // height, the rise along the sight and the curvature and refraction
    // term (k 0.14, R 6 371 km; under 0.1 mm on these sights), less the
    // prism as corrected.
    for (int i = 0; i < 3; ++i) {
        const double zenith = shots[i].zenith_angle * M_PI / 180.0;
        const double horizontal = shots[i].slope_distance * std::sin(zenith);
        const double curvature = (1.0 - 0.14) * horizontal * horizontal / (2.0 * 6371000.0);
        const double expected
            = kStationElevation + kInstrumentHeight + shots[i].slope_distance * std::cos(zenith) + curvature - 1.0;
        const CCgPoint* shot = Points().FindPoint(std::to_string(9 + i).c_str());
        ASSERT_NE(shot, nullptr);
        EXPECT_NEAR(shot->GetZ(), expected, 0.0005) << shot->GetName();
    }
    // The typed point keeps its height.
    EXPECT_NEAR(Points().FindPoint("8")->GetZ(), 99.0, 1e-9);
}

} // namespace kw_ordinary_days_reopen_unchanged_test
