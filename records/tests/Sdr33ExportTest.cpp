// The SDR33 export and the cut sheet report, record by record.
#include "RawFileFixture.h"

#include "coordsys/CLTParamDlg.h"
#include "measure/CSetupManager.h"
#include "platform/base/tests/CommandOutput.h"
#include "platform/base/tests/FullDisk.h"
#include "totalstation/CT2Setup.h"

#include <fstream>

namespace kw_sdr33_export_test {

// Fields of 16 built the plain way, to compare with: a longer text stays
// whole.
std::string Right(const std::string& text)
{
    return std::string(16 - std::min<size_t>(16, text.size()), ' ') + text;
}
std::string Left(const std::string& text)
{
    return text + std::string(16 - std::min<size_t>(16, text.size()), ' ');
}
const std::string kBlank(16, ' ');
// The no-value mark as "%16.4f" writes it.
const std::string kNoValue = "-99999999.0000";

const std::string kHeader0 = "00NMSDR33  V04-04.00    14-Nov-23 22:13 111111";
const std::string kHeader10 = "10NMFIELDDAY        021111";

class Sdr33 : public RawFileFixture {
protected:
    std::vector<std::string> Export(
        const std::vector<std::string>& records, int mode = CRawFile::kModeSdr33, int option = 1)
    {
        std::string bytes;
        for (const std::string& record : records)
            bytes += record + "\r\n";
        // The project's raw file, then its records (not processed before).
        CString path = UseRawFile("survey.raw");
        WriteBytes(path, bytes);
        CString output = PathOf(mode == CRawFile::kModeSdr33 ? "export.sdr" : "cutsheet.csv");
        EXPECT_EQ(raw->Process(mode, output, option), 1);
        return Lines(output);
    }
};

TEST_F(Sdr33, AnEmptyRawFileGivesAnEmptyFile)
{
    EXPECT_TRUE(Export({}).empty());
    EXPECT_EQ(Content(PathOf("export.sdr")), "");
}

TEST_F(Sdr33, RecordsOfEveryExportedType)
{
    // The crew's setup, oriented by azimuth alone.
    app->GetSetupManager()->GetCurrentSetup()->SetBacksightAzimuth(33.25);
    std::vector<std::string> lines = Export({
        "--Start, of day",
        "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0",
        "OC,OP1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
        "LS,HI1.500,HR2.000",
        "OC,OP1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
        "BK,OP1,BP2,BS10.30000,BC0.00000",
        "BR,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000",
        "SS,OP1,FP10,AR90.00000,ZE90.00000,SD10.0000,--EAST, SIDE",
        "TR,OP1,FP11,AR270.00000,ZE270.00000,SD10.0000,--",
        "SK,OP1,FP,AR30.00000,ZE90.00000,SD5.0000,--",
        "OB,OP1,FP12,AZ270.00000,ZE90.00000,SD20.0000,--WEST",
        "SP,PNA_VERY_LONG_POINT_ID_123,N 1.0000,E 2.0000,EL3.0000,--A DESCRIPTION LONGER THAN SIXTEEN",
        "AP,PN12,N 1000.0000,E 980.0000,EL-99999999.0000,--WEST",
        "AP,PN12,N 1000.0000,E 980.0000,EL-99999999.0000,RL1,PT3,--GATE",
        "SP,PN14,N 1.0000,E 2.0000,EL3.0000,RO6,PT0,--TREE\\:OAK:old",
        "SP,PN15,N -0.00004,E 2.0000,EL-0.00001,--",
        "DP,PN10",
        "AH,DC2,MA1.950,ME2,RA2.000",
        "GS,PN400,N 5200.1234,E 1100.5678,EL102.2500,--GPS",
        "EP,TM12:00:00.0000,LA48.00000000000,LN11.00000000000,HT500.0000,RH0.0120,RV0.0160,DH0.8,DV1.2,GM4,"
        "CL1",
        "GK,PN401,N 5200.0000,E 1100.0000,EL102.0000,--",
        // A GNSS stake store and a side shot with a note or a role of their
        // own: the description follows the role.
        "GK,PN402,N 5200.0000,E 1100.0000,EL102.0000,RO2,PT0,--STAKE\\:KERB:as built",
        "SS,OP1,FP16,AR90.00000,ZE90.00000,SD10.0000,RO7,--TREE\\:OAK:old",
        "XX,ANY,THING",
        "SP,PN13,N 1",
    });
    std::vector<std::string> expected = {
        kHeader0,
        kHeader10,
        "13NMStart, of day",
        "06NM" + Right("1.0000000000"),
        "02NM" + Right("1") + Left("1000.0000") + Left("1000.0000") + Left("100.0000") + Right(kNoValue)
            + Left("CP"),
        "03NM" + Right("2.0000"),
        "02NM" + Right("1") + Left("1000.0000") + Left("1000.0000") + Left("100.0000") + Right("1.5000")
            + Left("CP"),
        "07NM" + Right("1") + Right("2") + Right("10.5000000") + Right("0.0000000"),
        "09F1" + Right("1") + Right("10") + Right("10.0000") + Right("90.0000000") + Right("90.0000000")
            + Left("EAST, SIDE"),
        "09F2" + Right("1") + Right("11") + Right("10.0000") + Right("270.0000000") + Right("270.0000000")
            + kBlank,
        "09SO" + Right("1") + kBlank + Right("5.0000") + Right("90.0000000") + Right("30.0000000") + kBlank,
        "09MC" + Right("1") + Right("12") + Right("20.0000") + Right("90.0000000") + Right("270.0000000")
            + Left("WEST"),
        "08NMA_VERY_LONG_POINT_ID_123" + Left("1.0000") + Left("2.0000") + Left("3.0000")
            + "A DESCRIPTION LONGER THAN SIXTEEN",
        "08NM" + Right("12") + Left("1000.0000") + Left("980.0000") + Left(kNoValue) + Left("WEST"),
        "08NM" + Right("12") + Left("1000.0000") + Left("980.0000") + Left(kNoValue) + Left("GATE"),
        "08NM" + Right("14") + Left("1.0000") + Left("2.0000") + Left("3.0000") + Left("TREE:OAK:old"),
        // A coordinate a hair below zero is written as zero, in the field's width.
        "08NM" + Right("15") + Left("0.0000") + Left("2.0000") + Left("0.0000") + kBlank,
        "57RK" + Right("2.0000"),
        "18RK" + Right("400") + Left("5200.1234") + Left("1100.5678") + Left("102.2500") + Left("GPS") + "00",
        "18RK" + Right("401") + Left("5200.0000") + Left("1100.0000") + Left("102.0000") + kBlank + "16",
        "18RK" + Right("402") + Left("5200.0000") + Left("1100.0000") + Left("102.0000")
            + Left("STAKE:KERB:as built") + "16",
        "09F1" + Right("1") + Right("16") + Right("10.0000") + Right("90.0000000") + Right("90.0000000")
            + Left("TREE:OAK:old"),
    };
    EXPECT_EQ(lines, expected);
    // The export only reads the orientation records: the station setup the
    // crew measures from keeps its own.
    EXPECT_DOUBLE_EQ(app->GetSetupManager()->GetCurrentSetup()->GetBacksightAzimuth(), 33.25);
}

// IDs the raw file quotes (a comma, a quote, ",--") go into an SDR33 file as
// the points have them: the receiving program gets the point's own ID in its
// 16-character field, never the raw file's quoting.
TEST_F(Sdr33, AwkwardIdsReachTheSdrFileAsThePointsHaveThem)
{
    const char* ids[] = { "X,--5", "a\",b", "f,\"-g", "P 1" };
    UseRawFile("sdr.raw");
    double north = 100.0;
    for (const char* id : ids) {
        cogo_point_rec point = Point(id, north, 200.0, 10.0, "CODE");
        north += 1.0;
        ASSERT_EQ(raw->WriteStorePoint(&point), 1) << id;
    }
    cogo_point_rec station = Point("S,1", 1000.0, 1000.0, 100.0, "CP");
    cogo_point_rec shot = Point("F,--2", 1000.0, 1010.0, 100.0, "EAST");
    cogo_obs_rec east { 90.0, 90.0, 10.0, 0.0 };
    ASSERT_EQ(raw->WriteSideShot(&station, &shot, &east), 1);

    const CString output = PathOf("export.sdr");
    ASSERT_EQ(raw->Process(CRawFile::kModeSdr33, output, 1), 1);
    std::vector<std::string> stored;
    std::string sideShot;
    for (const std::string& line : Lines(output)) {
        if (line.rfind("08NM", 0) == 0)
            stored.push_back(line.substr(4, 16));
        else if (line.rfind("09F1", 0) == 0)
            sideShot = line;
    }
    ASSERT_EQ(stored.size(), std::size(ids));
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(stored[i], Right(ids[i])) << ids[i];
    ASSERT_FALSE(sideShot.empty());
    EXPECT_EQ(sideShot.substr(4, 32), Right("S,1") + Right("F,--2"));
}

TEST_F(Sdr33, GnssQualityClassFromThePrecisionOfTheLastEpoch)
{
    struct Case {
        int unit;
        const char* epoch;
        const char* mode;
    };
    const Case cases[] = {
        // sqrt(0.012² + 0.016²) = 0.02 m: class 1; GM 4 gives mode 6.
        { CUnitsSettings::kUnitMetre, "RH0.0120,RV0.0160,DH0.8,DV1.2,GM4", "16" },
        // sqrt(3 × 0.02²) = 0.0346 m: class 2; GM 3 gives 5.
        { CUnitsSettings::kUnitMetre, "RN0.0200,RE0.0200,RV0.0200,DH0.8,DV1.2,GM3", "25" },
        // 0.1732 US survey feet = 0.0528 m: class 3; GM 6 gives 4.
        { CUnitsSettings::kUnitUsFoot, "RN0.1000,RE0.1000,RV0.1000,DH0.8,DV1.2,GM6", "34" },
        // 0.0255 m lies between the millimetre steps of classes 1 and 2: 2.
        { CUnitsSettings::kUnitMetre, "RH0.0153,RV0.0204,DH0.8,DV1.2,GM2", "23" },
        // 0.3 m: class 5; GM 8 stays.
        { CUnitsSettings::kUnitMetre, "RH0.3000,RV0.0000,DH0.8,DV1.2,GM8", "58" },
    };
    for (const Case& c : cases) {
        units->SetDistanceUnits(c.unit, 0);
        std::vector<std::string> lines = Export({
            std::string("EP,TM12:00:00.0000,LA48.00000000000,LN11.00000000000,HT500.0000,") + c.epoch
                + ",CL1",
            "GS,PN400,N 1.0000,E 2.0000,EL3.0000,--",
        });
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2].substr(lines[2].size() - 2), c.mode) << c.epoch;
    }
}

TEST_F(Sdr33, TheHeightsAndGnssValuesCarryIntoTheNextExportOfTheRun)
{
    const std::vector<std::string> later
        = { "OC,OP1,N 1000.0000,E 1000.0000,EL100.0000,--CP", "GS,PN400,N 1.0000,E 2.0000,EL3.0000,--" };
    // Before any LS or EP record since the program started.
    std::vector<std::string> lines = Export(later);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2],
        "02NM" + Right("1") + Left("1000.0000") + Left("1000.0000") + Left("100.0000") + Right(kNoValue)
            + Left("CP"));
    EXPECT_EQ(lines[3].substr(lines[3].size() - 2), "00");

    Export({ "LS,HI1.500,HR2.000",
        "EP,TM12:00:00.0000,LA48.00000000000,LN11.00000000000,HT500.0000,RH0.0120,"
        "RV0.0160,DH0.8,DV1.2,GM4,CL1" });
    lines = Export(later);
    ASSERT_EQ(lines.size(), 4u);
    // The heading is written again; HI 1.5, class 1 and mode 6 carry over.
    EXPECT_EQ(lines[0], kHeader0);
    EXPECT_EQ(lines[2],
        "02NM" + Right("1") + Left("1000.0000") + Left("1000.0000") + Left("100.0000") + Right("1.5000")
            + Left("CP"));
    EXPECT_EQ(lines[3].substr(lines[3].size() - 2), "16");
}

TEST_F(Sdr33, LongTextsKeepDistinctPointsApart)
{
    // Cut to 16 characters both IDs would name one point in the receiving
    // file.
    std::vector<std::string> lines = Export({
        "SP,PNPROPERTY_CORNER_17A,N 1.0000,E 2.0000,EL3.0000,--",
        "SP,PNPROPERTY_CORNER_17B,N 4.0000,E 5.0000,EL6.0000,--",
        "SS,OP1,FPPROPERTY_CORNER_17C,AR90.00000,ZE90.00000,SD10.0000,--",
    });
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].substr(0, 23), "08NMPROPERTY_CORNER_17A");
    EXPECT_EQ(lines[3].substr(0, 23), "08NMPROPERTY_CORNER_17B");
    EXPECT_EQ(lines[4],
        "09F1" + Right("1") + "PROPERTY_CORNER_17C" + Right("10.0000") + Right("90.0000000")
            + Right("90.0000000") + kBlank);
}

TEST_F(Sdr33, FeetProjectsSayFeetInTheHeading)
{
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFootInch, 0);
    std::vector<std::string> lines = Export({ "--x" });
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "00NMSDR33  V04-04.00    14-Nov-23 22:13 121111");
}

TEST_F(Sdr33, AnExportChangesNeitherTheLocalizationNorTheNextPointId)
{
    std::vector<std::string> records
        = { "HA,N 5000.0000,E 1000.0000,TH-0.2500,TE0.1250,RT0.500000000,SC1.0000100000",
              "CT,PN1,DM4,RH0.012,RV-0.004", "SP,PN7,N 1.0000,E 2.0000,EL3.0000,--" };
    std::string bytes;
    for (const std::string& record : records)
        bytes += record + "\r\n";
    CString path = PathOf("survey.raw");
    WriteBytes(path, bytes);
    ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeScan));
    app->GetSetupManager()->SetNextPointIdText("1000");
    for (int mode : { CRawFile::kModeSdr33, CRawFile::kModeCutSheet, CRawFile::kModeEditorLoad }) {
        raw->Process(mode, PathOf("out.txt"), 1);
        EXPECT_DOUBLE_EQ(job->localization.rotation, 0.5) << mode;
        EXPECT_EQ(app->GetLTParamDlg()->GetPairs().size(), 1u) << mode;
        CString next;
        app->GetSetupManager()->GetCurrentPointIdText(next);
        EXPECT_STREQ(next, "1000") << mode;
    }
}

TEST_F(Sdr33, AnOutputThatCannotBeMadeFailsAndWritesNothing)
{
    CString path = UseRawFile("survey.raw");
    raw->WriteNote("x");
    EXPECT_EQ(raw->Process(CRawFile::kModeSdr33, PathOf("missing/export.sdr"), 1), 0);
    EXPECT_EQ(raw->Process(CRawFile::kModeCutSheet, PathOf("missing/cut.csv"), 1), 0);
}

// An export or report the disk cannot take: the call fails, a name that
// held no file holds none afterwards (no empty file that looks like the
// export), and a file that stood there keeps its bytes.
TEST_F(Sdr33, AnOutputTheDiskCannotTakeLeavesNoFileAndTheOldOneWhole)
{
    UseRawFile("survey.raw");
    raw->WriteNote("x");
    for (int mode : { CRawFile::kModeSdr33, CRawFile::kModeCutSheet }) {
        SCOPED_TRACE(mode);
        const CString fresh = PathOf("fresh.out");
        const CString old = PathOf("old.out");
        WriteBytes(old, "earlier export\r\n");
        {
            FullDiskOnWrite full(1, "fresh.out");
            EXPECT_EQ(raw->Process(mode, fresh, 1), 0);
            EXPECT_TRUE(full.Fired());
        }
        EXPECT_FALSE(std::filesystem::exists(std::string(fresh))) << "an empty file stands at the export's name";
        {
            FullDiskOnWrite full(1, "old.out");
            EXPECT_EQ(raw->Process(mode, old, 1), 0);
            EXPECT_TRUE(full.Fired());
        }
        EXPECT_EQ(Content(old), "earlier export\r\n");
    }
}

const char* const kPointHeading = "Design Pt,As Built Pt,Cut(-)/Fill(+),Design N,Design E,Design El,Delta N,"
                                  "Delta E,Design Desc,As Built Desc";

std::vector<std::string> StakeRecords()
{
    return {
        // A point stake.
        "CF,EL100.4321,GD100.5000",
        "DE,PND1,N 5050.000,E 1050.000,EL100.500,--DESIGN, MAIN",
        "SD,ND-0.012,ED0.012,LD0.068",
        "SK,OP1,FP300,AR30.00000,ZE90.00000,SD5.0000,--ASBUILT",
        // A stake without any earlier record.
        "SK,OP1,FP301,AR30.00000,ZE90.00000,SD5.0000,RO7,--BARE:a note the report leaves out",
        // An offset stake.
        "CF,ST120.000,OD2,OL5.000,EL100.4321,GD100.5000",
        "OE,ST120.000,OE0.250",
        "DE,PND1,N 5050.000,E 1050.000,EL100.500,--DESIGN",
        "SD,ND-0.012,ED0.012,LD0.068",
        "SK,OP1,FP302,AR30.00000,ZE90.00000,SD5.0000,--OFFSET",
        // Slope stakes, without and with a setback.
        "SL,ST40.000,OD1,EL5.000,GD4.500,AS0.100,HH3.000,VH-1.200,HC12.000,VC0.300,CF1,DS1.500000,OB1.456789",
        "SK,OP1,FP303,AR30.00000,ZE90.00000,SD5.0000,--SLOPE",
        "SR,ST40.000,OD0,EL5.000,GD4.500,AS0.100,HH3.000,VH1.200,HC12.000,VC0.300,CF1,DS1.500000,OB1.456789,"
        "OL2.000",
        "GK,PN304,N 1.0000,E 2.0000,EL3.0000,RO1,PT0,--SETBACK:staked",
    };
}

TEST_F(Sdr33, CutSheetRowsByFormat)
{
    struct Case {
        int kind;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { 1,
            { kPointHeading, "D1,300,0.0680,5050.0000,1050.0000,100.5000,-0.0120,0.0120,\"DESIGN, MAIN\",ASBUILT",
                ",301,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,,BARE" } },
        { 2,
            { "Station,Offset,Offset Length,Cut(-)/Fill(+),Elevation,Grade,Description",
                "120.0000,Left,5.0000,0.0680,100.4321,100.5000,OFFSET" } },
        { 3,
            { "Station,Offset,Offset Length,Design Pt,As Built Pt,Design N,Design E,Design El,As Built El,"
              "Cut(-)/Fill(+),Delta N,Delta E,Design Desc,As Built Desc",
                ",,,D1,300,5050.0000,1050.0000,100.5000,100.4321,0.0680,-0.0120,0.0120,\"DESIGN, MAIN\",ASBUILT",
                ",,,,301,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,,BARE",
                "120.0000,Left,5.0000,D1,302,5050.0000,1050.0000,100.5000,100.4321,0.0680,-0.0120,0.0120,"
                "DESIGN,"
                "OFFSET" } },
        { 12,
            { "Station,Offset Direction,Cut/Fill,Design Slope,Offset Length,Pt Name,Actual El,Design El,"
              "Ahead On Station,HD to Hinge Pt,VD to Hinge Pt,HD to Center Line,VD to Center Line,Observed "
              "Slope,"
              "Description",
                "40.0000,Right,Fill,1.50:1,N/"
                "A,303,5.0000,4.5000,0.1000,3.0000,-1.2000,12.0000,0.3000,1.46:1,SLOPE",
                "40.0000,Center,Cut,1.50:1,2.0000,304,5.0000,4.5000,0.1000,3.0000,1.2000,12.0000,0.3000,1.46:"
                "1,"
                "SETBACK" } },
        { 7, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Export(StakeRecords(), CRawFile::kModeCutSheet, c.kind), c.lines) << c.kind;
}

// A description holding a comma, a double quote or a semicolon is one
// column that a reader of comma-separated text (python3's csv
// module) gets back whole, and the columns after it stay in place.
TEST_F(Sdr33, CutSheetTextsReadBackWholeAsCommaSeparatedText)
{
    const std::vector<std::string> records = {
        "CF,EL100.4321,GD100.5000",
        "DE,PND1,N 5050.000,E 1050.000,EL100.500,--TOP WALL 18\" WI, X; \xB5m",
        "SD,ND-0.012,ED0.012,LD0.068",
        "SK,OP1,FP300,AR30.00000,ZE90.00000,SD5.0000,--\"AS\" BUILT, 2",
    };
    ASSERT_EQ(Export(records, CRawFile::kModeCutSheet, 1).size(), 2u);
    const std::string script = std::string(PathOf("read.py").c_str());
    std::ofstream(script) << "import csv, sys\n"
                             "rows = list(csv.reader(open(sys.argv[1], encoding='cp1252', newline='')))\n"
                             "print(len(rows[1])); print(rows[1][1]); print(rows[1][8]); print(rows[1][9])\n";
    EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + script + "' '" + std::string(PathOf("cutsheet.csv").c_str()) + "'"),
        "10\n300\nTOP WALL 18\" WI, X; \xC2\xB5m\n\"AS\" BUILT, 2\n")
        << Content(PathOf("cutsheet.csv"));
}

// A slope that shows zero at the sheet's two decimals has no sign; a true
// negative keeps it.
TEST_F(Sdr33, CutSheetSlopesThatShowZeroCarryNoSign)
{
    const std::vector<std::string> records = {
        "SL,ST40.000,OD1,EL5.000,GD4.500,AS0.100,HH3.000,VH-1.200,HC12.000,VC0.300,CF1,DS-0.004000,OB-0."
        "006000",
        "SK,OP1,FP303,AR30.00000,ZE90.00000,SD5.0000,--SLOPE",
    };
    const std::vector<std::string> lines = Export(records, CRawFile::kModeCutSheet, 12);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
        "40.0000,Right,Fill,0.00:1,N/A,303,5.0000,4.5000,0.1000,3.0000,-1.2000,12.0000,0.3000,-0.01:1,SLOPE");
}

// Stake records of files written before a missing station, offset or height
// was left out hold the no-value mark, or a cut taken from it: the report
// leaves those columns empty and states no cut or fill from them.
TEST_F(Sdr33, CutSheetLeavesTheNoValueMarkOfOlderStakeRecordsEmpty)
{
    const std::vector<std::string> records = {
        // An offset stake no element covered.
        "CF,ST-99999999.000,OD2,OL-99999999.000,EL100.4321,GD100.5000",
        "OE,ST-99999999.000,OE-99999999.000",
        "DE,PND1,N 5050.000,E 1050.000,EL100.500,--DESIGN",
        "SD,ND-0.012,ED0.012,LD0.068",
        "SK,OP1,FP302,AR30.00000,ZE90.00000,SD5.0000,--OFFSET",
        // A point staked at a design without an elevation: the cut is the
        // mark less the shot's height of -2.5.
        "CF,EL-2.5000,GD-99999999.0000",
        "DE,PND2,N 5050.000,E 1050.000,EL-99999999.000,--NOZ",
        "SD,ND-0.012,ED0.012,LD-99999996.500",
        "SK,OP1,FP305,AR30.00000,ZE90.00000,SD5.0000,--LOW",
        // A constant height staked: the design has no position.
        "CF,EL101.0000,GD101.2500",
        "DE,PN,N -99999999.000,E -99999999.000,EL101.250,--HEIGHT",
        "SD,ND-99999999.000,ED-99999999.000,LD0.250",
        "SK,OP1,FP306,AR30.00000,ZE90.00000,SD5.0000,--LEVEL",
        // A slope stake whose hinge and slopes were never found.
        "SL,ST40.000,OD1,EL5.000,GD-99999999.000,AS-99999999.000,HH-99999999.000,VH-99999999.000,"
        "HC12.000,VC0.300,CF1,DS-99999999.000000,OB-99999999.000000",
        "SK,OP1,FP303,AR30.00000,ZE90.00000,SD5.0000,--SLOPE",
    };
    struct Case {
        int kind;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        { 1,
            { "D2,305,,5050.0000,1050.0000,,-0.0120,0.0120,NOZ,LOW",
                ",306,0.2500,,,101.2500,,,HEIGHT,LEVEL" } },
        { 2, { ",Left,,0.0680,100.4321,100.5000,OFFSET" } },
        { 3,
            { ",Left,,D1,302,5050.0000,1050.0000,100.5000,100.4321,0.0680,-0.0120,0.0120,DESIGN,OFFSET",
                ",,,D2,305,5050.0000,1050.0000,,-2.5000,,-0.0120,0.0120,NOZ,LOW",
                ",,,,306,,,101.2500,101.0000,0.2500,,,HEIGHT,LEVEL" } },
        { 12, { "40.0000,Right,,,N/A,303,5.0000,,,,,12.0000,0.3000,,SLOPE" } },
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = Export(records, CRawFile::kModeCutSheet, c.kind);
        ASSERT_FALSE(lines.empty()) << c.kind;
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.rows) << c.kind;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("9999"), std::string::npos) << line;
    }
}

// A report or an export of the raw file while the crew is staking: the
// stake the crew is on (a slope stake whose setback is staked next, from
// the same block) is the one the next stake records carry, not the last
// stake of the file.
TEST_F(Sdr33, AReportOrAnExportLeavesTheStakeTheCrewIsOn)
{
    for (int mode : { CRawFile::kModeCutSheet, CRawFile::kModeSdr33 }) {
        SCOPED_TRACE(mode);
        std::string bytes;
        for (const std::string& record : StakeRecords())
            bytes += record + "\r\n";
        const CString path = UseRawFile("survey.raw");
        WriteBytes(path, bytes);

        // The slope stake just staked, as the stake bar left it (another
        // station and side than the file's last one).
        job->observation_kind = 2014;
        cogo_stake_rec& stake = job->stake;
        stake = SlopeStake();
        stake.station = 52.5;
        stake.offset_direction = 2;

        ASSERT_EQ(raw->Process(mode, PathOf("out.txt"), 12), 1);

        EXPECT_EQ(job->observation_kind, 2014);
        EXPECT_EQ(stake.block_kind, cogo_stake_slope);
        EXPECT_STREQ(stake.design_point.id, "D2");
        EXPECT_STREQ(stake.as_built_point.id, "301");
        ASSERT_EQ(raw->WriteStakeRecords(job), 1);
        const std::vector<std::string> lines = Lines(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(),
            "SL,ST52.500,OD2,EL5.000,GD4.500,AS0.100,HH3.000,VH-1.200,HC12.000,VC0.300,CF1,DS1.500000,"
            "OB1.456789");
    }
}

} // namespace kw_sdr33_export_test
using namespace kw_sdr33_export_test;
