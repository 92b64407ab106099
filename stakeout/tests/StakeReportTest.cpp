// The staking results report, its stake records, and the staking
// information report.
#include "stakeout/tests/StakeTestSupport.h"

#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"

class StakeReportTest : public StakeFixture {
protected:
    void SetUp() override
    {
        StakeFixture::SetUp();
        rawPath = UseRawFile("report.raw");
    }

    // The eastbound line N 5100 from E 1000 to E 1100, stations from 0.
    void BuildLine() { AddStraightLine(alignment, 1000.0, 5100.0, 1100.0, 5100.0); }

    CString Results(const cogo_point_rec& staked, CString* title)
    {
        bar.RecordStakedPoint(&staked, 0);
        return bar.BuildStakingResults(title);
    }

    CString rawPath;
    CAlignment alignment;
};

TEST_F(StakeReportTest, PointStakingResults)
{
    StakePoint(Point("25", 5010.0, 1010.0, 100.5, "HUB"));
    CString title;
    const CString text = Results(Point("100", 5010.02, 1009.99, 100.62), &title);
    EXPECT_STREQ(title, "Point Staking Results");
    EXPECT_STREQ(text, "Design Point:   25 HUB\r\n"
                       "Cut(-)/Fill(+): -0.120m\r\n"
                       "Elevation\r\n"
                       "  Design:       100.500m\r\n"
                       "  Observed:     100.620m\r\n"
                       "Delta N:        -0.020m\r\n"
                       "Delta E:        0.010m\r\n");
    // Filling the block for the report writes nothing.
    EXPECT_EQ(Content(rawPath).find("CF,"), std::string::npos);
}

// Elevation staking: the design is the constant height under the staked
// point, without coordinates, so no Delta lines.
TEST_F(StakeReportTest, ElevationStakingResultsHaveNoDeltaLines)
{
    bar.StartElevationStaking(101.25);
    Settle();
    bar.UpdatePosition(5010.0, 1010.0, 101.0, 0.0, 0.0);
    EXPECT_NEAR(bar.GetCutFill(), -0.25, 1e-9);
    EXPECT_STREQ(Page().labels[0], "Design");
    EXPECT_STREQ(Page().values[0], "101.250m");
    EXPECT_STREQ(Page().labels[1], "Hgt");
    EXPECT_STREQ(Page().values[1], "101.000m");
    EXPECT_STREQ(Page().labels[2], "Fill");
    CString title;
    const CString text = Results(Point("100", 5010.0, 1010.0, 101.0), &title);
    EXPECT_STREQ(text, "Design Point:    Constant Height: 101.250m\r\n"
                       "Cut(-)/Fill(+): 0.250m\r\n"
                       "Elevation\r\n"
                       "  Design:       101.250m\r\n"
                       "  Observed:     101.000m\r\n");
    bar.RecordStakedPoint(&bar.GetDesign(), 0);
    // Written, the block gives the point stake records.
    bar.RecordStakedPoint(&static_cast<const cogo_point_rec&>(Point("100", 5010.0, 1010.0, 101.0)), 1);
    EXPECT_EQ(Lines(rawPath), (std::vector<std::string> { "CF,EL101.0000,GD101.2500",
                                  "DE,PN,N -99999999.000,E -99999999.000,EL101.250,--Constant Height: 101.250m",
                                  "SD,ND-99999999.000,ED-99999999.000,LD0.250" }));
}

// A point staked at station 40, 5 right of a line (design), observed at
// station 41.5, 8 right: record kind 2013 and the offset staking results.
TEST_F(StakeReportTest, OffsetStakingRecordsAndResults)
{
    BuildLine();
    app->SetInstrumentType(16);
    const cogo_point_rec design = Point("", 5095.0, 1040.0, 100.0);
    bar.StartPointStaking(&design, &alignment, 0, 0, 40.0, 5.0);
    Settle();
    const cogo_point_rec staked = Point("101", 5092.0, 1041.5, 99.9);
    bar.RecordStakedPoint(&staked, 1);
    EXPECT_EQ(job->observation_kind, 2013);
    EXPECT_EQ(Lines(rawPath), (std::vector<std::string> { "CF,ST40.000,OD1,OL8.000,EL99.9000,GD100.0000",
                                  "OE,ST40.000,OE3.000", "DE,PN,N 5095.000,E 1040.000,EL100.000,--",
                                  "SD,ND3.000,ED-1.500,LD0.100" }));
    CString title;
    const CString text = bar.BuildStakingResults(&title);
    EXPECT_STREQ(title, "Offset Staking Results");
    EXPECT_STREQ(text, "Station\r\n"
                       "  Design      0+040.000\r\n"
                       "  Observed    0+041.500\r\n"
                       "Offset\r\n"
                       "  Design      5.000m\r\n"
                       "  Observed    8.000m\r\n"
                       "  Direction   Right\r\n"
                       "  Fill        0.100m\r\n");
}

// The way to move, the side written to the stake record and the cut or
// fill of the results are those of the values as they are shown: a gap
// that shows as zero is "On Station" or "On Offset", one that shows a
// digit is a move.
TEST_F(StakeReportTest, MoveSideAndCutFillFollowTheValuesAsShown)
{
    struct Case {
        int precision;
        double gap; // the rod this far short of the design station and in from its offset, and this high
        const char* move;
        const char* across;
        const char* cutFill;
    };
    const Case cases[] = {
        { 3, -0.0004, "Move:   On Station", "        On Offset", "  Fill        0.000m" },
        { 3, -0.0006, "Move:   Back Sta 0.001m", "        In CL 0.001m", "  Cut         0.001m" },
        { 4, 0.0004, "Move:   Fwd Sta 0.0004m", "        Out CL 0.0004m", "  Fill        0.0004m" },
        { 2, 0.003, "Move:   On Station", "        On Offset", "  Fill        0.00m" },
    };
    BuildLine();
    app->SetInstrumentType(16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        app->GetUnitsSettings()->SetDistancePrecision(c.precision, 0);
        const cogo_point_rec design = Point("", 5095.0, 1040.0, 100.0);
        bar.StartPointStaking(&design, &alignment, 0, 0, 40.0, 5.0);
        Settle();
        bar.UpdatePosition(5095.0 + c.gap, 1040.0 - c.gap, 100.0, 0.0, 0.0);
        const std::string information(bar.BuildStakingInformation());
        EXPECT_NE(information.find(std::string(c.move) + "\r\r\n"), std::string::npos) << information;
        EXPECT_NE(information.find(std::string(c.across) + "\r\r\n"), std::string::npos) << information;
        const cogo_point_rec staked = Point("101", 5095.0 + c.gap, 1040.0, 100.0 - c.gap);
        bar.RecordStakedPoint(&staked, 1);
        CString title;
        const std::string results(bar.BuildStakingResults(&title));
        EXPECT_NE(results.find(std::string(c.cutFill) + "\r\n"), std::string::npos) << results;
        bar.CloseStaking();
    }
}

// The block as an older raw file refills it: a station, offset or slope it
// had no value for holds the no-value mark. The results leave those lines
// empty and show nothing worked from the mark.
TEST_F(StakeReportTest, StakingResultsLeaveMissingValuesEmpty)
{
    struct Case {
        const char* name;
        int kind;
        const char* observedStation;
        const char* expectedLine; // a line the results must hold
    } const cases[] = {
        { "offset stake beyond the line", 2013, "  Observed    \r\n", "  Design      \r\n" },
        { "slope stake never found", 2014, "  Observed    \r\n", "  Design      \r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cogo_stake_rec& stake = job->stake;
        stake.station = 40.0;
        stake.ahead_on_station = cogo_no_value;
        stake.offset_direction = 1;
        stake.offset_length = cogo_no_value;
        stake.offset_elevation = cogo_no_value;
        stake.design_slope = cogo_no_value;
        stake.observed_slope = cogo_no_value;
        stake.hinge_distance = cogo_no_value;
        stake.hinge_height = cogo_no_value;
        stake.centre_line_distance = cogo_no_value;
        stake.centre_line_height = cogo_no_value;
        job->observation_kind = c.kind;
        CString title;
        const std::string text(bar.BuildStakingResults(&title));
        EXPECT_NE(text.find("  Design      0+040.000\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(c.observedStation), std::string::npos) << text;
        EXPECT_NE(text.find(c.expectedLine), std::string::npos) << text;
        EXPECT_EQ(text.find("9999"), std::string::npos) << text;
        EXPECT_EQ(text.find("0.000m"), std::string::npos) << text;
    }
}

// From station 1 (EL 100, instrument 1.5) to D 14.142 away at 45 degrees;
// with no target height D lies 1.0 below the instrument.
TEST_F(StakeReportTest, StakingInformationForATotalStation)
{
    StakePoint(Point("25", 5010.0, 1010.0, 100.5, "HUB"));
    EXPECT_STREQ(bar.BuildStakingInformation(), "Design Point:\r\r\n"
                                                "  Identifier  25\r\r\n"
                                                "  Description HUB\r\r\n"
                                                "  North       5010.000m\r\r\n"
                                                "  East        1010.000m\r\r\n"
                                                "  Elev        100.500m\r\r\n"
                                                "\r\r\n"
                                                "Rotate Instrument:\r\r\n"
                                                "  HA 45\xB0" "00'00\"\r\r\n"
                                                "  VA 94\xB0" "02'41\"\r\r\n"
                                                "  SD 14.177m\r\r\n"
                                                "  HD 14.142m\r\r\n");
    bar.CloseStaking();
    // Without a design elevation the vertical angle is not known.
    StakePoint(Point("26", 5010.0, 1010.0, cogo_no_value));
    const CString text = bar.BuildStakingInformation();
    EXPECT_NE(text.Find("  VA N/A\r\r\n"), -1) << text;
}

TEST_F(StakeReportTest, StakingInformationOnAnAlignmentWithGnss)
{
    BuildLine();
    app->SetInstrumentType(16);
    const cogo_point_rec design = Point("", 5095.0, 1040.0, cogo_no_value);
    bar.StartPointStaking(&design, &alignment, 0, 0, 40.0, 5.0);
    Settle();
    bar.UpdatePosition(5092.0, 1040.0, 100.0, 0.0, 0.0);
    // 8 right where 5 right is wanted: 3 in toward the centre line.
    EXPECT_STREQ(bar.BuildStakingInformation(), "Design: 0+040.000 R 5.000m\r\r\n"
                                                "Actual: 0+040.000 R 8.000\r\r\n"
                                                "Move:   On Station\r\r\n"
                                                "        In CL 3.000m\r\r\n"
                                                "\r\r\n"
                                                "Design Point:\r\r\n"
                                                "  North       5095.000m\r\r\n"
                                                "  East        1040.000m\r\r\n"
                                                "  Elev        \r\r\n"
                                                "\r\r\n");
    // 1.5 short of the station and 2 right where 5 right is wanted: 3 out.
    bar.UpdatePosition(5098.0, 1038.5, 100.0, 0.0, 0.0);
    const CString moved = bar.BuildStakingInformation();
    EXPECT_NE(moved.Find("Move:   Fwd Sta 1.500m\r\r\n        Out CL 3.000m\r\r\n"), -1) << moved;
}

// The side letter of an offset is the side the offset shows: "C" for one
// that shows as zero, "L" or "R" for one that shows a digit, at the
// decimals of the text beside it.
TEST_F(StakeReportTest, OffsetSideFollowsTheOffsetAsShown)
{
    struct Case {
        int precision;
        double designOffset, rodOffset; // right of the line is positive
        const char* design; // the target at the design offset
        const char* actual; // the actual line at the rod's offset
        const char* record; // the stake record's side and offset when the rod's position is stored
    };
    const Case cases[] = {
        { 3, -0.0004, -0.0004, "Design: 0+040.000 C 0.000m", "Actual: 0+040.000 C 0.000", "OD0,OL0.000" },
        { 3, -0.0006, -0.0006, "Design: 0+040.000 L 0.001m", "Actual: 0+040.000 L 0.001", "OD2,OL0.001" },
        { 3, 0.0006, 0.0006, "Design: 0+040.000 R 0.001m", "Actual: 0+040.000 R 0.001", "OD1,OL0.001" },
        { 2, -0.003, -0.003, "Design: 0+040.00 C 0.00m", "Actual: 0+040.00 L 0.003", "OD2,OL0.003" },
        { 4, -0.0004, -0.0004, "Design: 0+040.0000 L 0.0004m", "Actual: 0+040.0000 C 0.000", "OD0,OL0.000" },
    };
    BuildLine();
    app->SetInstrumentType(16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        app->GetUnitsSettings()->SetDistancePrecision(c.precision, 0);
        const cogo_point_rec design = Point("", 5100.0 - c.designOffset, 1040.0, cogo_no_value);
        bar.StartPointStaking(&design, &alignment, 0, 0, 40.0, c.designOffset);
        Settle();
        bar.UpdatePosition(5100.0 - c.rodOffset, 1040.0, 100.0, 0.0, 0.0);
        const std::string text(bar.BuildStakingInformation());
        EXPECT_NE(text.find(std::string(c.design) + "\r\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(c.actual) + "\r\r\n"), std::string::npos) << text;
        const cogo_point_rec staked = Point("101", 5100.0 - c.rodOffset, 1040.0, 100.0);
        bar.RecordStakedPoint(&staked, 1);
        const std::string raw = Content(rawPath);
        EXPECT_NE(raw.rfind(std::string(",") + c.record + ","), std::string::npos) << raw;
        EXPECT_EQ(raw.rfind(std::string(",") + c.record + ","), raw.rfind(",OD")) << raw;
        bar.CloseStaking();
    }
}
