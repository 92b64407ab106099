// The writers of the raw record catalogue: the exact records each writes.
// Expected texts are worked out by hand from the record templates.
#include "RawFileFixture.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "measure/CSetupManager.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <iterator>

namespace kw_raw_records_test {

using Lines_t = std::vector<std::string>;

// Each test gets a survey.raw of its own and writes to it through raw. Written() reads the whole
// file back from the disk on each call, so a test compares the text as stored, with lines from its
// earlier writes still in the result.
class RawRecords : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        path = UseRawFile("survey.raw");
        app->GetInstrument()->SetObservation(1.5, 4);
    }

    Lines_t Written() const { return Lines(path); }

    CString path;
};

// An observation that lives to the end of the test program.
const cogo_obs_rec* Obs(double horizontal, double zenith, double slope, double target)
{
    // A deque keeps its elements where they are when more are pushed at the end, so pointers given
    // out earlier stay valid. A vector would move them as it grows.
    static std::deque<cogo_obs_rec> kept;
    kept.push_back({ horizontal, zenith, slope, target });
    return &kept.back();
}

TEST_F(RawRecords, AngleTextsFollowTheProjectsAngleUnit)
{
    struct Case {
        int unit;
        double degrees;
        const char* text;
    };
    // In the degree units the text packs degrees, then two digits of minutes, two of seconds and
    // three decimals of a second: 12 degrees 34 minutes 56.7894 seconds is "12.3456789", and half
    // a degree is "0.3000000". Gons have seven decimals and radians eight.
    const Case cases[] = {
        { CUnitsSettings::kUnitDegMinSec, 0.5, "0.3000000" },
        { CUnitsSettings::kUnitDegMinSec, 90.0 + 5.0 / 60.0 + 3.2 / 3600.0, "90.0503200" },
        { CUnitsSettings::kUnitDegMinSec, 12.0 + 34.0 / 60.0 + 56.7894 / 3600.0, "12.3456789" },
        { CUnitsSettings::kUnitDegrees, 359.0 + 59.0 / 60.0 + 59.5 / 3600.0, "359.5959500" },
        // The last thousandth of a second carries round to 0.
        { CUnitsSettings::kUnitDegrees, 359.0 + 59.0 / 60.0 + 59.9996 / 3600.0, "0.0000000" },
        { CUnitsSettings::kUnitDegMin, -0.5, "-0.3000000" },
        { CUnitsSettings::kUnitGons, 90.0, "100.0000000" },
        { CUnitsSettings::kUnitRadians, 180.0, "3.14159265" },
        // An unset angle is the no-value mark in the unit's decimals, and
        // reads back unset.
        { CUnitsSettings::kUnitDegMinSec, cogo_no_value, "-99999999.0000000" },
        { CUnitsSettings::kUnitGons, cogo_no_value, "-99999999.0000000" },
        { CUnitsSettings::kUnitRadians, cogo_no_value, "-99999999.00000000" },
    };
    for (const Case& c : cases) {
        // The unit is set before each conversion because FormatAngleText and AngleToDegrees both
        // work in the project's current unit.
        units->SetAngleUnit(c.unit, 0);
        EXPECT_STREQ(CRawFile::FormatAngleText(c.degrees, -1), c.text) << c.degrees;
        if (c.degrees == cogo_no_value) {
            EXPECT_EQ(CRawFile::AngleToDegrees(std::atof(c.text)), cogo_no_value) << c.unit;
        }
    }
}

// An angle written in gons or radians and read back moves a point at 10 km
// by no more than 0.1 mm (1e-8 rad).
TEST_F(RawRecords, EveryAngleUnitKeepsATenthOfAMillimetreAtTenKilometres)
{
    // Radians are the coarsest of the three: eight decimals leave at most 5e-9 rad of error, which
    // is 0.05 mm at 10 km, half of the limit.
    for (int unit : { CUnitsSettings::kUnitDegMinSec, CUnitsSettings::kUnitGons, CUnitsSettings::kUnitRadians }) {
        units->SetAngleUnit(unit, 0);
        for (double degrees : { 0.0, 12.3456789123, 89.99999999, 123.456789123, 359.999999987 }) {
            const CString text = CRawFile::FormatAngleText(degrees, -1);
            const double back = CRawFile::AngleToDegrees(std::atof(text));
            // The remainder brings the difference into -180 to 180. In the degree unit
            // 359.999999987 is written "0.0000000", and without this step the check would see a
            // full turn instead of 1.3e-8 degrees, about 0.002 mm at 10 km.
            EXPECT_LE(std::fabs(std::remainder(back - degrees, 360.0)) * M_PI / 180.0 * 10000.0, 0.0001)
                << unit << " " << text.c_str();
        }
    }
}

TEST_F(RawRecords, JobAndModeRecords)
{
    // With 1 the job record is preceded by a note with the program's version; with 0 it stands
    // alone.
    raw->WriteJobRecord(1);
    raw->WriteJobRecord(0);
    raw->WriteModeRecord(0, CUnitsSettings::kUnitMetre, CUnitsSettings::kUnitDegMinSec, 1.0, 0);
    raw->WriteModeRecord(1, CUnitsSettings::kUnitFootInch, CUnitsSettings::kUnitGons, 0.9996, 1);
    raw->WriteModeRecord(2, CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitRadians, 1.00012, 0);
    // Mode 7 and unit 23 fall back to AD0 and to UN1, the number that metres get. kUnitDegrees is
    // written AU0, the same as degrees, minutes and seconds, so the record does not tell the two
    // apart.
    raw->WriteModeRecord(7, 23, CUnitsSettings::kUnitDegrees, 1.0, 0);
    EXPECT_EQ(Written(),
        (Lines_t {
            "--Kestrelwick v4.3.2.0 (2010-09-09)",
            "JB,NMFIELDDAY,DT11-14-2023,TM22:13:20",
            "JB,NMFIELDDAY,DT11-14-2023,TM22:13:20",
            "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0",
            "MO,AD1,UN0,SF0.999600,EC1,EO0.0,AU1",
            "MO,AD2,UN2,SF1.000120,EC0,EO0.0,AU2",
            "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0",
        }));
}

TEST_F(RawRecords, SetupRecordsFromTheCurrentSetup)
{
    Store(Point("1", 5000.0, 1000.0, 100.0, "CP"));
    Store(Point("2", 5100.0, 1000.0, 101.5, "CP"));
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    setup->SetStationPoint("1");
    setup->SetBacksightPoint("2");
    setup->SetBacksightAzimuth(0.0);
    setup->SetInstrumentHeight(1.5);
    setup->SetReferences(*Obs(10.5, 89.75, 100.0113, 1.8));
    raw->WriteSetupRecords();
    // Without a backsight point the records name point "0".
    cogo_point_rec station = Point("7", 1.0, 2.0, 3.0, "STN");
    raw->WriteOccupyBacksight(&station, nullptr, 45.0, 0.0, 90.0, 0.0, 0.0, 0);
    // With 0 as last argument the call writes OC, BK and BR; with 1 it writes BK alone, so the
    // occupied point is not recorded a second time.
    raw->WriteOccupyBacksight(&station, nullptr, 45.0, 0.0, 90.0, 0.0, 0.0, 1);
    EXPECT_EQ(Written(),
        (Lines_t {
            "LS,HI1.500,HR1.800",
            "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,RO6,PT0,--CP",
            "BK,OP1,BP2,BS0.0000000,BC10.3000000",
            "BR,OP1,BP2,AR10.3000000,ZE89.4500000,SD100.0113",
            "OC,OP7,N 1.0000,E 2.0000,EL3.0000,RO6,PT0,--STN",
            "BK,OP7,BP0,BS45.0000000,BC0.0000000",
            "BR,OP7,BP0,AR0.0000000,ZE90.0000000,SD0.0000",
            "BK,OP7,BP0,BS45.0000000,BC0.0000000",
        }));
}

TEST_F(RawRecords, HeightsAreWrittenOnlyWhenTheyMove)
{
    cogo_point_rec station = Point("1", 0, 0, 0);
    cogo_point_rec a = Point("10", 0, 0, 0, "A");
    cogo_point_rec b = Point("11", 0, 0, 0, "B");
    raw->WriteSideShot(&station, &a, Obs(1.0, 90.0, 10.0, 1.8));
    raw->WriteSideShot(&station, &b, Obs(2.0, 90.0, 20.0, 1.8));
    // 1.80005 is close enough to 1.8 to write no LS; 1.8002 writes one, though its text is the
    // same "HR1.800". A move is judged on the values and not on the rounded text, with the limit
    // somewhere between 0.00005 and 0.0002.
    raw->WriteSideShot(&station, &b, Obs(2.0, 90.0, 20.0, 1.80005));
    raw->WriteSideShot(&station, &a, Obs(1.0, 90.0, 10.0, 1.8002));
    EXPECT_EQ(Written(),
        (Lines_t {
            "LS,HI1.500,HR1.800",
            "SS,OP1,FP10,AR1.0000000,ZE90.0000000,SD10.0000,--A",
            "SS,OP1,FP11,AR2.0000000,ZE90.0000000,SD20.0000,--B",
            "SS,OP1,FP11,AR2.0000000,ZE90.0000000,SD20.0000,--B",
            "LS,HI1.500,HR1.800",
            "SS,OP1,FP10,AR1.0000000,ZE90.0000000,SD10.0000,--A",
        }));
}

TEST_F(RawRecords, WithTheTimeStampAJobRecordGoesBeforeEveryStoredPointAndShot)
{
    raw->SetTimeStamp(1);
    cogo_point_rec station = Point("1", 0, 0, 0);
    cogo_point_rec point = Point("10", 1.0, 2.0, 3.0, "A");
    // The LS record goes out before the JB, so the job record stands directly before its shot.
    raw->WriteSideShot(&station, &point, Obs(1.0, 90.0, 10.0, 1.8));
    raw->WriteStorePoint(&point);
    // The target height is now 2.0, yet no LS record goes out before the TR: with 0 as last
    // argument the traverse shot does not write the heights.
    raw->WriteTraverseShot(&station, &point, Obs(1.0, 90.0, 10.0, 2.0), 0);
    raw->WriteAdjustedPoint(&point);
    const std::string jb = "JB,NMFIELDDAY,DT11-14-2023,TM22:13:20";
    EXPECT_EQ(Written(),
        (Lines_t {
            "LS,HI1.500,HR1.800",
            jb,
            "SS,OP1,FP10,AR1.0000000,ZE90.0000000,SD10.0000,--A",
            jb,
            "SP,PN10,N 1.0000,E 2.0000,EL3.0000,RO6,PT0,--A",
            jb,
            "TR,OP1,FP10,AR1.0000000,ZE90.0000000,SD10.0000,--A",
            "AP,PN10,N 1.0000,E 2.0000,EL3.0000,RO4,PT0,--A",
        }));
}

TEST_F(RawRecords, NoDescIsWrittenEmptyExceptInStoredPoints)
{
    cogo_point_rec station = Point("1", 0, 0, 0);
    cogo_point_rec point = Point("10", 1.0, 2.0, 3.0, "No Desc");
    cogo_obs_rec obs = *Obs(1.0, 90.0, 10.0, 1.5);
    raw->WriteStorePoint(&point);
    raw->WriteSideShot(&station, &point, &obs);
    raw->WriteTraverseShot(&station, &point, &obs, 0);
    raw->WriteAzimuthShot(&station, &point, &obs);
    raw->WriteStakeShot(&station, &point, &obs);
    raw->WriteAdjustedPoint(&point);
    raw->WriteDesignPoint(&point);
    raw->WriteGnssStorePoint(&point);
    raw->WriteGnssStakeShot(&point);
    Lines_t lines = Written();
    // Nine writers give nine records, and the first shot adds one LS. The target height is the
    // same for the other shots, so they add none.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "SP,PN10,N 1.0000,E 2.0000,EL3.0000,RO6,PT0,--No Desc");
    // The loop starts after the SP record, which keeps "No Desc". LS lines have no description
    // field and are passed over; the others must end in "--" with nothing after it.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind("LS,", 0) == 0)
            continue;
        EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "--") << lines[i];
    }
    // The CCgPoint form clears it too.
    CCgPoint* stored = Store(point);
    raw->WriteStorePointFromCgPoint(stored);
    EXPECT_EQ(Written().back(), "SP,PN10,N 1.0000,E 2.0000,EL3.0000,RO6,PT0,--");
}

TEST_F(RawRecords, ObservationRecordsOfEveryKind)
{
    cogo_point_rec station = Point("1", 0, 0, 0);
    cogo_point_rec backsight = Point("2", 0, 0, 0, "BS");
    cogo_point_rec foresight = Point("3", 0, 0, 0, "FS");
    raw->WriteResectionShot("20", Obs(10.25, 90.0, 33.3333, 0.0));
    // Without a slope distance the record stops after CR, zenith and distance both left out.
    // Without a zenith but with a distance, as for point 22, ZE is written with the no-value mark.
    raw->WriteResectionShot("21", Obs(10.25, 90.0, cogo_no_value, 0.0));
    raw->WriteResectionShot("22", Obs(10.25, cogo_no_value, 33.3333, 0.0));
    raw->WriteSetBacksightShot(&station, &backsight, Obs(0.0, 90.5, 50.0, 1.7));
    // A missing backsight is named point "0", and a missing distance leaves SD with nothing after
    // it. The SK record further down differs: a missing point leaves FP empty.
    raw->WriteSetBacksightShot(&station, nullptr, Obs(0.0, 90.5, cogo_no_value, 1.7));
    // The RB and RF records carry the target height themselves in HR, so no LS goes before them.
    // SK has no HR field and is preceded by one.
    raw->WriteSetForesightShot(&station, &foresight, Obs(180.0, 269.5, 50.5, 1.7));
    raw->WriteRemoteElevation(&station, Obs(0.0, 45.0, 12.5, 0.0), 123.4567);
    raw->WriteStakeShot(&station, nullptr, Obs(30.0, 90.0, 5.0, 1.5));
    raw->WriteDeletePoint("99");
    EXPECT_EQ(Written(),
        (Lines_t {
            "RS,PN20,CR10.1500000,ZE90.0000000,SD33.3333",
            "RS,PN21,CR10.1500000",
            "RS,PN22,CR10.1500000,ZE-99999999.0000000,SD33.3333",
            "RB,OP1,BP2,AR0.0000000,ZE90.3000000,SD50.0000,HR1.700,--BS",
            "RB,OP1,BP0,AR0.0000000,ZE90.3000000,SD,HR1.700,--",
            "RF,OP1,FP3,AR180.0000000,ZE269.3000000,SD50.5000,HR1.700,--FS",
            "RE,OP1,FE123.457,ZE45.0000000,SD12.5000,--Remote elev",
            "LS,HI1.500,HR1.500",
            "SK,OP1,FP,AR30.0000000,ZE90.0000000,SD5.0000,--",
            "DP,PN99",
        }));
}

TEST_F(RawRecords, StakeRecordsByStakingKind)
{
    cogo_stake_rec& s = job->stake;
    // The SD rows below are design minus as-built: 5050 - 5050.0123 = -0.0123 gives ND-0.012, and
    // 100.5 - 100.4321 = 0.0679 gives LD0.068.
    s.design_point = Point("D1", 5050.0, 1050.0, 100.5, "DESIGN");
    s.as_built_point = Point("300", 5050.0123, 1049.9876, 100.4321, "ASBUILT");
    s.station = 120.0;
    s.offset_direction = 2;
    s.offset_length = 5.0;
    s.offset_elevation = 0.25;
    job->offset_observation = *Obs(10.0, 90.0, 2.5, 0.0);
    job->offset_horizontal_angle = 90.0;
    job->offset_zenith_angle = 85.5;
    job->offset_horizontal_distance = 1.25;
    job->offset_left_right = -0.5;
    job->offset_elevation = 0.75;
    job->plane_point_a = Point("A", 0, 0, 0);
    job->plane_point_b = Point("B", 0, 0, 0);
    // The kinds write to one file in turn, so the expected rows are in kind order. 2006 to 2008
    // each begin with an OF row of the offset observation and then add their own: a right angle, a
    // vertical angle, and for 2008 a horizontal distance, a left or right offset and an elevation.
    for (int kind : { 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013 }) {
        job->observation_kind = kind;
        raw->WriteStakeRecords(job);
    }
    EXPECT_EQ(Written(),
        (Lines_t {
            "OF,AR10.0000000,ZE90.0000000,SD2.5000",
            "OF,OL90.0000000,--Right Angle Offset",
            "OF,AR10.0000000,ZE90.0000000,SD2.5000",
            "OF,ZE85.3000000,--Vert Angle Offset",
            "OF,AR10.0000000,ZE90.0000000,SD2.5000",
            "OF,HD1.2500,--Horizontal Distance Offset",
            "OF,LR-0.5000,--Left / Right Offset",
            "OF,VD0.7500,--Elevation Offset",
            "--VS,PAA,PBB",
            "CF,EL100.4321,GD100.5000",
            "DE,PND1,N 5050.000,E 1050.000,EL100.500,--DESIGN",
            "SD,ND-0.012,ED0.012,LD0.068",
            "CF,ST120.000,OD2,OL5.000,EL100.4321,GD100.5000",
            "OE,ST120.000,OE0.250",
            "DE,PND1,N 5050.000,E 1050.000,EL100.500,--DESIGN",
            "SD,ND-0.012,ED0.012,LD0.068",
        }));
}

TEST_F(RawRecords, SlopeStakeWithoutOffsetWritesOnlyItsRecord)
{
    // This is a reference into job, so the changes made through it below reach the writer, which
    // is given only job.
    cogo_stake_rec& s = job->stake;
    s = SlopeStake();
    job->observation_kind = 2014;
    s.offset_length = 0.0;
    raw->WriteStakeRecords(job);
    // An offset length other than 0 turns SL into SR, with OL at its end, and adds the DE and SD
    // records.
    s.offset_length = 2.0;
    raw->WriteStakeRecords(job);
    // A design point without elevation: no cut/fill record, LD 0.
    job->observation_kind = 2011;
    // The design elevation decides first: unset, it gives LD0.000, even though the as-built
    // elevation is now missing as well and would otherwise give the no-value mark.
    s.as_built_point.elevation = cogo_no_value;
    raw->WriteStakeRecords(job);
    EXPECT_EQ(Written(),
        (Lines_t {
            "SL,ST40.000,OD1,EL5.000,GD4.500,AS0.100,HH3.000,VH-1.200,HC12.000,VC0.300,CF1,DS1.500000,OB1."
            "456789",
            "SR,ST40.000,OD1,EL5.000,GD4.500,AS0.100,HH3.000,VH-1.200,HC12.000,VC0.300,CF1,DS1.500000,OB1."
            "456789,"
            "OL2.000",
            "DE,PND2,N 10.000,E 20.000,EL0.000,--TOE",
            "SD,ND0.000,ED0.000,LD0.000",
            "DE,PND2,N 10.000,E 20.000,EL0.000,--TOE",
            "SD,ND0.000,ED0.000,LD0.000",
        }));
}

// A difference of the stake delta record is worked only between two values:
// a side without one gives the no-value mark, never a number worked from it.
TEST_F(RawRecords, StakeDeltaTakesNoDifferenceFromAMissingValue)
{
    struct Case {
        cogo_point_rec design, built;
        const char* record;
    };
    // Each field is worked by itself, design minus as-built: 101.25 - 101.0 = 0.250 is written
    // even where north and east are missing. A missing design elevation does not give the mark: LD
    // is then 0.000, here against an as-built elevation of -2.5.
    const Case cases[] = {
        { Point("D1", 5050.0, 1050.0, 100.5), Point("1", 5050.012, 1049.988, 100.432), "SD,ND-0.012,ED0.012,LD0.068" },
        { Point("D1", 5050.0, cogo_no_value, 100.5), Point("1", 5050.012, 1049.988, 100.432),
            "SD,ND-0.012,ED-99999999.000,LD0.068" },
        { Point("D1", 5050.0, 1050.0, 100.5), Point("1", 5050.012, 1049.988, cogo_no_value),
            "SD,ND-0.012,ED0.012,LD-99999999.000" },
        { Point("D1", 5050.0, 1050.0, cogo_no_value), Point("1", 5050.012, 1049.988, -2.5),
            "SD,ND-0.012,ED0.012,LD0.000" },
        { Point("", cogo_no_value, cogo_no_value, 101.25), Point("1", 5050.0, 1050.0, 101.0),
            "SD,ND-99999999.000,ED-99999999.000,LD0.250" },
    };
    for (const Case& c : cases)
        raw->WriteStakeDelta(&c.design, &c.built);
    Lines_t expected;
    for (const Case& c : cases)
        expected.push_back(c.record);
    EXPECT_EQ(Written(), expected);
}

// A shot that lands on the design point (or a hair off, within the field's
// last decimal) writes its differences as 0, never "-0.000", whichever side
// the hair is on; so do the stake records' other computed values.
TEST_F(RawRecords, DifferencesThatRoundToZeroCarryNoSign)
{
    cogo_stake_rec& s = job->stake;
    s.design_point = Point("D3", 100.0, 200.0, 50.0, "PEG");
    // The north difference is 100 - 100.0004 = -0.0004, which a plain print with three decimals
    // would show as "-0.000". The east hair of 1e-9 is far below the last decimal.
    s.as_built_point = Point("302", 100.0 + 0.0004, 200.0 + 1e-9, 50.0 + 0.0002, "");
    s.station = -0.0004;
    s.offset_direction = 1;
    s.offset_length = -0.0001;
    s.offset_elevation = -0.0003;
    job->observation_kind = 2013;
    raw->WriteStakeRecords(job);
    job->offset_observation = *Obs(10.0, 90.0, 2.5, 0.0);
    job->offset_horizontal_distance = 1.25;
    job->offset_left_right = -0.00004;
    job->offset_elevation = -0.00001;
    job->observation_kind = 2008;
    raw->WriteStakeRecords(job);
    const Lines_t written = Written();
    // The search text would also match a true small negative such as -0.012, so a negative value
    // added to this test has to stay within half of its field's last decimal.
    for (const std::string& line : written)
        EXPECT_EQ(line.find("-0.0"), std::string::npos) << line;
    EXPECT_NE(std::find(written.begin(), written.end(), "SD,ND0.000,ED0.000,LD0.000"), written.end());
}

// Heights, distances, an elevation and a position on the equator and the
// prime meridian a hair below zero are written as zero, without a sign; a
// true negative keeps its sign.
TEST_F(RawRecords, MeasuredValuesThatRoundToZeroCarryNoSign)
{
    cogo_point_rec station = Point("1", 100.0, 200.0, 50.0, "");
    // A negative zero compares equal to 0 but is printed with its sign, so a test for "less than
    // zero" would miss it. Both kinds, a hair below zero and -0.0 itself, are passed to the
    // writers here.
    raw->WriteInstrumentHeights(-0.0004, -0.0, 1);
    raw->WriteOffsetShot(Obs(10.0, 90.0, -0.00004, -0.0001));
    raw->WriteRemoteElevation(&station, Obs(10.0, 90.0, -0.0, 0.0), -0.0004);
    raw->WriteAntennaRecord(-0.0001, -0.0, 0);
    raw->WriteBasePoint("B", -0.000000000004, -0.0, -0.00004);
    raw->WriteGnssOffset("G", { 10.0, 90.0, -0.00001, -0.0002, -0.0 });
    raw->WriteInstrumentHeights(-0.006, 1.5, 1);
    const Lines_t written = Written();
    ASSERT_GE(written.size(), 7u);
    for (const char* line : { "LS,HI0.000,HR0.000", "AH,DC1,MA0.000,ME2,RA0.000",
             "BP,PNB,LA0.00000000000,LN0.00000000000,HT0.0000,SG0", "LS,HI-0.006,HR1.500" })
        EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;
    EXPECT_NE(std::find_if(written.begin(), written.end(),
                  [](const std::string& line) { return line.rfind("RE,OP1,FE0.000,", 0) == 0; }),
        written.end());
    for (const std::string& line : written) {
        // This record holds the searched text "-0.0" as part of a true negative, so it is left out
        // of the search; the list above has already required it to be there.
        if (line.rfind("LS,HI-0.006", 0) != 0) {
            EXPECT_EQ(line.find("-0.0"), std::string::npos) << line;
        }
    }
}

// The epoch time is rounded to the written ten-thousandth of a second with
// its carry: 12:34:59.99996 is 12:35:00.0000, never 12:34:60.0000.
TEST_F(RawRecords, EpochTimesCarryIntoTheMinutesAndHours)
{
    struct Case {
        double time;
        const char* written;
    };
    // The time packs hours, minutes and seconds into one number: 123459.99996 is 12:34:59.99996.
    // Its seconds round to 60.0000, which carries to 12:35; 59.99994 rounds to 59.9999 and carries
    // nothing.
    const Case cases[] = {
        { 123459.99996, "EP,TM12:35:00.0000," },
        { 125959.99996, "EP,TM13:00:00.0000," },
        { 123459.99994, "EP,TM12:34:59.9999," },
        { 235959.99996, "EP,TM23:59:59.9999," }, // the day's last tick: the epoch stays in its day
        { 0.00004, "EP,TM00:00:00.0000," },
    };
    raw->SetFullEpochRecords(0);
    for (const Case& c : cases) {
        RawGnssEpoch epoch { c.time, 48.0, 11.0, 500.0, 0.01, 0.01, 0.02, 0.8, 1.2, 4 };
        raw->WriteEpoch(epoch);
    }
    const Lines_t written = Written();
    // The sizes must match before the loop, as it uses one index for both lists. There rfind with
    // position 0 tests the start of the line, so the fields after the time play no part.
    ASSERT_EQ(written.size(), std::size(cases));
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].rfind(cases[i].written, 0), 0u) << written[i];
}

TEST_F(RawRecords, GnssShotWritesOnlyTheRecordsThatCarrySomething)
{
    cogo_point_rec point = Point("400", 5200.1234, 1100.5678, 102.25, "GPS");
    RawGnssEpoch epoch { 123456.5, 48.12345678901, 11.98765432109, 560.1234, 0.012, 0.015, 0.025, 0.8, 1.2,
        4 };
    RawGnssVector none {};
    // A vector of zeros and an offset with no distance at zenith 90 carry nothing, so the first
    // shot writes no BL, CV or GO record. The tolerance note goes out with that shot and not again
    // with the second.
    RawGnssOffset noOffset { 0.0, 90.0, 0.0, 0.0, 0.0 };
    raw->WriteGnssShot(&point, 2.0, 1.95, epoch, none, noOffset, 0);
    // The same antenna height again: no AH; a vector, covariance and offset.
    RawGnssVector vector { 12.5, -3.25, 0.5, { 1e-5, 2e-6, 0.0, 3e-5, 0.0, 4e-5 }, 9 };
    RawGnssOffset offset { 45.0, 95.0, 2.5, 1.5, 0.0 };
    // From here on the epoch records are short: one RH field takes the place of RN and RE.
    raw->SetFullEpochRecords(0);
    // The last argument chooses the point record: 0 above gives GS, 1 here gives GK. It comes
    // after the vector, covariance and offset records that belong to it.
    raw->WriteGnssShot(&point, 2.0, 1.95, epoch, vector, offset, 1);
    // A new antenna height is written; a base always.
    raw->WriteAntennaRecord(2.1, 2.05, 1);
    raw->WriteAntennaRecord(2.1, 2.05, 1);
    raw->WriteBasePosition(nullptr, 1.8, 1.75, 48.0, 11.0, 500.0);
    // With a point, the base position is followed by a GS record; without one, as above, it is
    // named point "0" and has none.
    raw->WriteBasePosition(&point, 1.8, 1.75, 48.0, 11.0, 500.0);
    const std::string tolerance
        = "--GPS Tolerance: Sol=2,Elev=10,PDOP=4.0,SVs=5,RefID=0,HRMS=5.000,VRMS=5.000,Obs=5,Time=5";
    // The calls pass 2.0 before 1.95, while the AH record gives them the other way round, MA1.950
    // and then RA2.000. The six covariance numbers go out in the order given, as XX, XY, XZ, YY,
    // YZ and ZZ.
    EXPECT_EQ(Written(),
        (Lines_t {
            tolerance,
            "AH,DC2,MA1.950,ME2,RA2.000",
            "EP,TM12:34:56.5000,LA48.12345678901,LN11.98765432109,HT560.1234,RN0.0120,RE0.0150,RV0.0250,DH0."
            "8,"
            "DV1.2,GM4,CL1",
            "GS,PN400,N 5200.1234,E 1100.5678,EL102.2500,RO1,PT0,--GPS",
            "EP,TM12:34:56.5000,LA48.12345678901,LN11.98765432109,HT560.1234,RH0.0150,RV0.0250,DH0.8,DV1.2,"
            "GM4,"
            "CL1",
            "BL,DCROVER,PN400,DX12.5000,DY-3.2500,DZ0.5000,--GPS,GM4,CL1,HP0.015,VP0.025",
            "CV,DCROVER,SV9,SC1,XX0.00001000000,XY0.00000200000,XZ0.00000000000,YY0.00003000000,YZ0."
            "00000000000,"
            "ZZ0.00004000000",
            "GO,PN400,AZ45.0000000,ZE95.0000000,SD2.5000,HI1.500,HR0.000,--",
            "GK,PN400,N 5200.1234,E 1100.5678,EL102.2500,RO1,PT0,--GPS",
            "AH,DC2,MA2.050,ME2,RA2.100",
            "AH,DC1,MA1.750,ME2,RA1.800",
            "BP,PN0,LA48.00000000000,LN11.00000000000,HT500.0000,SG0",
            "AH,DC1,MA1.750,ME2,RA1.800",
            "BP,PN400,LA48.00000000000,LN11.00000000000,HT500.0000,SG0",
            "GS,PN400,N 5200.1234,E 1100.5678,EL102.2500,RO1,PT0,--GPS",
        }));
}

TEST_F(RawRecords, GnssMeasurementSummaryNotes)
{
    RawGnssSummary summary {};
    summary.point = Point("410", 1.0, 2.0, 3.0, "");
    summary.reducedAntennaHeight = 2.0;
    summary.measuredAntennaHeight = 1.9;
    summary.epochTime = 101500.0;
    summary.epochCount = 10;
    summary.latitude = 48.5;
    summary.longitude = 11.25;
    summary.height = 500.0;
    // The note joins the two horizontal deviations as the root of the sum of their squares: 0.003
    // and 0.004 give StdDevH 0.005. HDOP 0.6 and VDOP 0.8 give PDOPMax 1.00 the same way.
    summary.sdNorth = 0.003;
    summary.sdEast = 0.004;
    summary.sdVertical = 0.01;
    summary.hdop = 0.6;
    summary.vdop = 0.8;
    summary.satellites = 12;
    summary.solutionType = 0x8000;
    summary.referenceId = "BASE";
    summary.referenceLatitude = 48.0;
    // A negative longitude is written with W and no sign, -11.5 as 11 degrees 30 minutes.
    summary.referenceLongitude = -11.5;
    summary.referenceHeight = 512.345;
    summary.referenceFormat = "RTCM3";
    summary.realTimeStatistics = 1;
    summary.offset = { 0.0, 90.0, 0.0, 0.0, 0.0 };
    raw->WriteGnssMeasurement(summary);
    Lines_t lines = Written();
    ASSERT_GE(lines.size(), 4u);
    // The degree sign is the single byte B0. The literal is split after it because a hex escape
    // takes in the hex digits that follow, and the minutes would become part of it.
    EXPECT_EQ(lines[1],
        "--GNSS Statistics RT: Obs=10,Solution=RTK Fixed,PDOPMax=1.00,SVMin=12,StdDevH=0.005m,StdDevV=0.010m,"
        "RefID=BASE,RefLat=N48\xB0"
        "00'00.00000\",RefLon=W11\xB0"
        "30'00.00000\",RefHgt=512.345m,RefFormat=RTCM3");
    EXPECT_EQ(lines[2], "--GNSS Statistics PP: Not Active");
    EXPECT_EQ(lines[4],
        "EP,TM10:15:00.0000,LA48.50000000000,LN11.25000000000,HT500.0000,RN0.0030,RE0.0040,RV0.0100,DH0.6,"
        "DV0.8,"
        "GM4,CL1");
}

// The layout: HA holds origin north and east, translation north (TH) and
// east (TE), rotation (RT), scale (SC); VA origin north and east, vertical
// constant (LZ), north slope (SO), east slope (SA), the vertical system.
TEST_F(RawRecords, CoordinateSystemAndLocalization)
{
    // The comma in "UTM, WGS84" is dropped from the record, where commas separate the fields.
    raw->WriteCoordinateSystem("UTM, WGS84", "UTM84-33N");
    LTParameters& p = job->localization;
    // origin E, N, translation E, N, rotation, scale, constant, slope E, N
    p = { 1000.0, 5000.0, 0.125, -0.25, 0.5, 1.00001, 0.05, -0.0002, 0.0001 };
    // The struct holds east before north and the records north before east: origin 1000, 5000 is
    // written N 5000, E 1000. The slopes swap as well, SO taking the last number and SA the one
    // before it.
    raw->WriteHorizontalTransform(job);
    raw->WriteVerticalTransform(job, "egm96_15.gtx");
    WritePair("1", 4999.9, 1000.1, 99.95, 0.0123, -0.004);
    EXPECT_EQ(Written(),
        (Lines_t {
            "CS,CO3,ZGUTM WGS84,ZNUTM84-33N,DN",
            "HA,N 5000.0000,E 1000.0000,TH-0.2500,TE0.1250,RT0.500000000,SC1.0000100000",
            "VA,PV3,N 5000.0000,E 1000.0000,LZ0.0500,SO0.00010,SA-0.00020,GNegm96_15.gtx",
            "CT,PN1,DM4,RH0.012,RV-0.004",
            "RP,PN1,N 4999.9000,E 1000.1000,EL99.9500,--",
        }));
}

// Coordinates and residuals a hair below zero are written as zero, not
// "-0.0000": a point on the grid origin, a pair that fits. The numbers the
// transformation is rebuilt from are written exactly, so only a zero is
// zero there, and it carries no sign either.
TEST_F(RawRecords, CoordinatesAndResidualsThatRoundToZeroCarryNoSign)
{
    LTParameters& p = job->localization;
    // Everything but the scale is a negative zero, which a plain print would show with its sign.
    p = { -0.0, -0.0, -0.0, -0.0, -0.0, 1.0, -0.0, -0.0, -0.0 };
    raw->WriteHorizontalTransform(job);
    raw->WriteVerticalTransform(job, "egm96_15.gtx");
    WritePair("1", -0.0, -0.0, -0.0, -0.0002, -0.0004);
    cogo_point_rec origin = Point("O", -0.00004, -0.00003, -0.00001, "");
    raw->WriteStorePoint(&origin);
    raw->WriteDesignPoint(&origin);
    const Lines_t written = Written();
    ASSERT_GE(written.size(), 6u);
    for (const std::string& line : written)
        EXPECT_EQ(line.find("-0.0"), std::string::npos) << line;
    for (const char* line : { "CT,PN1,DM4,RH0.000,RV0.000", "RP,PN1,N 0.0000,E 0.0000,EL0.0000,--",
             "DE,PNO,N 0.000,E 0.000,EL0.000,--" })
        EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;
}

// The project reopened the next day rebuilds the transformation, its pairs
// and the scale factor from these records: every number comes back as the
// very double written, however many digits it has.
TEST_F(RawRecords, TheTransformationPairsAndScaleReadBackExactly)
{
    // origin E, N, translation E, N, rotation, scale, constant, slope E, N
    const LTParameters written = { 601234.56789012345, 5339876.54321098765, -600233.1234567891,
        -5338875.9876543219, 359.99876543210987, 0.99960012345678901, 0.0123456789012, 4.37e-6, -1.23456789e-5 };
    job->localization = written;
    const double scale = 0.99960012345678;
    raw->WriteModeRecord(0, CUnitsSettings::kUnitMetre, CUnitsSettings::kUnitDegMinSec, scale, 0);
    raw->WriteHorizontalTransform(job);
    raw->WriteVerticalTransform(job, "egm96_15.gtx");
    // One seventh has no finite decimal form, so it comes back equal only if enough digits are
    // written; 17 significant digits are enough to fix a double.
    const double source[3] = { 5339911.1234567891, 601200.123456789, 1.0 / 7.0 };
    WritePair("7", source[0], source[1], source[2]);

    // The values in memory are cleared first, so that what is compared below comes from replaying
    // the file.
    job->localization = {};
    job->scale_factor = 1.0;
    ASSERT_TRUE(raw->OpenAndProcess(path, 1));
    // The nine parameters are compared by stepping a pointer on from origin_east, which relies on
    // LTParameters being nine doubles in a row, in the order of the list above. A member added or
    // moved in the struct changes what this loop compares.
    const double* expected = &written.origin_east;
    const double* read = &job->localization.origin_east;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(read[i], expected[i]) << "parameter " << i;
    EXPECT_EQ(job->scale_factor, scale);
    const auto& pairs = app->GetLTParamDlg()->GetPairs();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0]->source_north, source[0]);
    EXPECT_EQ(pairs[0]->source_east, source[1]);
    EXPECT_EQ(pairs[0]->source_elevation, source[2]);
}

// A record written by hand from the layout tilts the plane as the layout
// says: SO the north slope, SA the east slope. Ground 100 m north of the
// origin and 200 m east rises by 100 x 0.005 + 200 x -0.002 = 0.1 m; files
// of five decimals read as they always did.
TEST_F(RawRecords, AVerticalRecordOfTheLayoutTiltsThePlaneNorthBySoAndEastBySa)
{
    WriteBytes(path, "VA,PV3,N 5000.0000,E 1000.0000,LZ0.2500,SO0.00500,SA-0.00200,GNegm96_15.gtx\r\n");
    ASSERT_TRUE(raw->OpenAndProcess(path, 1));
    EXPECT_EQ(job->localization.slope_north, 0.005);
    EXPECT_EQ(job->localization.slope_east, -0.002);
    // There is no HA record in this file, so the test sets the origin and the scale for Transform
    // itself.
    job->localization.origin_north = 5000.0;
    job->localization.origin_east = 1000.0;
    job->localization.scale = 1.0;
    // Transform takes east before north and changes the values in place, so the elevation goes in
    // as 50 and comes out as 50.35.
    double east = 1200.0, north = 5100.0, elevation = 50.0;
    app->GetLTParamDlg()->Transform(&east, &north, &elevation, nullptr, nullptr, nullptr);
    EXPECT_NEAR(elevation, 50.0 + 0.25 + 0.1, 1e-9);
}

TEST_F(RawRecords, PrismNoteOnlyWhenThePrismChanges)
{
    CT2Instrument* instrument = app->GetInstrument();
    // The offset is given in metres and noted in millimetres: -0.03 gives -30.0mm. The second call
    // finds the same prism and writes nothing; going back to 0.0 is a change and gets its own
    // note.
    instrument->SetPrismOffset(-0.03, 1);
    raw->WritePrismConstantNote();
    raw->WritePrismConstantNote();
    instrument->SetPrismOffset(0.0, 1);
    raw->WritePrismConstantNote();
    EXPECT_EQ(Written(),
        (Lines_t {
            "--Application Prism: -30.0mm Instrument Prism: Unknown",
            "--Application Prism: 0.0mm Instrument Prism: Unknown",
        }));
}

TEST_F(RawRecords, AllPointsInTheCollectionsOrder)
{
    // Point 5 is stored before point 3, and both the numbers and the descriptions would sort the
    // other way, so the expected order shows that the points are written as the collection holds
    // them.
    Store(Point("5", 1.0, 2.0, 3.0, "B"));
    Store(Point("3", 4.0, 5.0, 6.0, "A"));
    raw->WriteAllPoints();
    EXPECT_EQ(Written(),
        (Lines_t { "SP,PN5,N 1.0000,E 2.0000,EL3.0000,RO6,PT0,--B", "SP,PN3,N 4.0000,E 5.0000,EL6.0000,RO6,PT0,--A" }));
}

} // namespace kw_raw_records_test
using namespace kw_raw_records_test;
