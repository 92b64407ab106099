// Raw file processing: the field readers, one record at a time, the process
// modes, and going on past what cannot be used.
#include "RawFileFixture.h"

#include "mapview/tests/MapTestSupport.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "measure/CTraverseDefDlg.h"
#include "measure/MeasureModeSupport.h"
#include "platform/win/UiDriver.h"
#include "platform/win/tests/ModalSteps.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kw_raw_file_processing_test {

class RawProcessing : public RawFileFixture {
protected:
    // Writes the records as a plain raw file and processes it in `mode`.
    bool ProcessLines(const std::vector<std::string>& records, int mode, const char* name = "survey.raw")
    {
        std::string bytes;
        for (const std::string& record : records)
            bytes += record + "\r\n";
        CString path = PathOf(name);
        WriteBytes(path, bytes);
        raw->SetEncrypted(0);
        return raw->OpenAndProcess(path, mode);
    }

    int Check(const char* record)
    {
        char text[CRawFileReader::kBufferSize];
        std::snprintf(text, sizeof text, "%s", record);
        return raw->InterpretRecord(text, nullptr);
    }

    CString NextPointId()
    {
        CString id;
        app->GetSetupManager()->GetCurrentPointIdText(id);
        return id;
    }

    // What the table holds of a point: all that a rebuild gives back.
    struct Kept {
        std::string id, code, note;
        double north, east, elevation;
        int role, survey;
    };

    std::vector<Kept> TableNow() const
    {
        std::vector<Kept> kept;
        for (int i = 0; i < database->GetPointCount(); ++i) {
            CCgPoint* p = database->GetPointAt(i);
            kept.push_back({ std::string(p->GetName().c_str()), std::string(p->GetCode()),
                std::string(p->GetNote().c_str()), p->GetY(), p->GetX(), p->GetZ(), p->GetRole(),
                p->GetPntSurv() });
        }
        return kept;
    }

    // Stores the point as the field program does, with its note, role and
    // survey type.
    CCgPoint* Keep(const cogo_point_rec& record, const char* note, int role, int survey)
    {
        cogo_point_rec point = record;
        std::snprintf(point.note, sizeof point.note, "%s", note);
        EXPECT_EQ(database->StorePoint(&point, 1, 1, role, 0, survey, 1, 0, 0, 1), 1) << record.id;
        CCgPoint* stored = database->FindPoint(record.id);
        EXPECT_NE(stored, nullptr) << record.id;
        if (stored != nullptr) {
            stored->SetRole(role);
            stored->SetPntSurv(survey);
        }
        return stored;
    }

    // Control points 1 (N 1000, E 1000) and 2 due north of it, stored and
    // recorded, and the instrument set up on 1 with 2 as backsight at a
    // circle reading of 0: the station, for the shots that follow.
    cogo_point_rec OccupyOneBacksightTwo()
    {
        cogo_point_rec station = Point("1", 1000.0, 1000.0, 100.0, "CP");
        cogo_point_rec backsight = Point("2", 1100.0, 1000.0, 100.0, "CP");
        Keep(station, "", 7, 0);
        Keep(backsight, "", 7, 0);
        EXPECT_EQ(raw->WriteStorePoint(&station), 1);
        EXPECT_EQ(raw->WriteStorePoint(&backsight), 1);
        EXPECT_EQ(raw->WriteOccupyBacksight(&station, &backsight, 0.0, 0.0, 90.0, 100.0, 0.0, 0), 1);
        return station;
    }

    // Rebuilds the project from the raw file alone, into an empty table, and
    // compares every point with what the table held.
    void ExpectRebuildGives(const std::vector<Kept>& before, const char* name)
    {
        raw->Close();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        raw->SetEncrypted(0);
        ASSERT_TRUE(raw->OpenAndProcess(PathOf(name), CRawFile::kModeRecomputeUpdate));
        EXPECT_EQ(database->GetPointCount(), static_cast<int>(before.size()));
        for (const Kept& k : before) {
            CCgPoint* p = database->FindPoint(k.id.c_str());
            EXPECT_NE(p, nullptr) << "[" << k.id << "] not rebuilt";
            if (p == nullptr)
                continue;
            EXPECT_EQ(std::string(p->GetCode()), k.code) << k.id;
            EXPECT_EQ(std::string(p->GetNote().c_str()), k.note) << k.id;
            EXPECT_NEAR(p->GetY(), k.north, 1e-4) << k.id;
            EXPECT_NEAR(p->GetX(), k.east, 1e-4) << k.id;
            EXPECT_NEAR(p->GetZ(), k.elevation, 1e-4) << k.id;
            EXPECT_EQ(p->GetRole(), k.role) << k.id;
            EXPECT_EQ(p->GetPntSurv(), k.survey) << k.id;
        }
    }

    void ExpectPoint(const char* id, double north, double east, double elevation, const char* code = nullptr)
    {
        CCgPoint* point = database->FindPoint(id);
        ASSERT_NE(point, nullptr) << id;
        EXPECT_NEAR(point->GetY(), north, 1e-6) << id;
        EXPECT_NEAR(point->GetX(), east, 1e-6) << id;
        EXPECT_NEAR(point->GetZ(), elevation, 1e-6) << id;
        if (code != nullptr) {
            EXPECT_STREQ(point->GetCode(), code) << id;
        }
    }
};

TEST_F(RawProcessing, FieldsAreReadByPositionAndKey)
{
    struct Case {
        const char* record;
        int position;
        const char* key;
        int strip;
        int ok;
        const char* value;
    };
    const Case cases[] = {
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 0, nullptr, 0, 1, "SP" },
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 1, "PN", 1, 1, "1" },
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 1, nullptr, 1, 1, "1" },
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 2, "N ", 1, 1, "5.0" },
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 5, "--", 1, 1, "desc" },
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 2, "E ", 1, 0, "5.0" }, // wrong key: filled, but fails
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 6, nullptr, 1, 0, "" }, // beyond the last field
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--desc\r\n", 2, nullptr, 0, 1, "N 5.0" },
        { "SK,OP1,,FP,AR1.0", 2, "FP", 1, 1, "" }, // empty pieces do not count
        { "SK,OP1,,FP,AR1.0", 3, "AR", 1, 1, "1.0" },
        { "--a note, with commas\n", 0, nullptr, 0, 1, "--" },
        { "--a note, with commas\n", 4, "XX", 1, 1, "a note, with commas" },
        { "", 3, "PN", 1, 1, "" },
        { "\r\nSP,PN1", 1, "PN", 1, 1, "" },
        // A description ends its record and keeps its commas; BL alone has
        // fields after it.
        { "SS,OP1,FP2,AR1,ZE2,SD3,--fence, north", 6, "--", 1, 1, "fence, north" },
        { "SP,PN1,N 5.0,E 6.0,EL7.0,--post,, west:gate", 5, "--", 1, 1, "post,, west:gate" },
        { "BL,DCROVER,PN7,DX1,DY2,DZ3,--GPS,GM4,CL1,HP0.010,VP0.020", 6, "--", 1, 1, "GPS" },
        { "BL,DCROVER,PN7,DX1,DY2,DZ3,--GPS,GM4,CL1,HP0.010,VP0.020", 7, "GM", 1, 1, "4" },
    };
    for (const Case& c : cases) {
        char record[CRawFileReader::kBufferSize];
        std::snprintf(record, sizeof record, "%s", c.record);
        CString value("stale");
        EXPECT_EQ(CRawFile::GetField(record, c.position, c.key, value, c.strip), c.ok)
            << c.record << c.position;
        EXPECT_STREQ(value, c.value) << c.record << c.position;
        // The line end is gone from the record itself.
        size_t n = std::strlen(record);
        EXPECT_TRUE(n == 0 || (record[n - 1] != '\n' && record[n - 1] != '\r')) << c.record;
    }
}

TEST_F(RawProcessing, NumbersScanAsTheCLibraryDoesButOnlyFiniteOnes)
{
    struct Case {
        const char* record;
        int position;
        const char* key;
        int ok;
        double value;
    };
    const Case cases[] = {
        { "XX,N  12.5abc", 1, "N ", 1, 12.5 },
        { "XX,SD+3.25", 1, "SD", 1, 3.25 },
        { "XX,EL-99999999.0000", 1, "EL", 1, -99999999.0 },
        { "XX,EL", 1, "EL", 0, 7.0 },
        { "XX,ELabc", 1, "EL", 0, 7.0 },
        { "XX,ELnan", 1, "EL", 0, 7.0 },
        { "XX,ELinf", 1, "EL", 0, 7.0 },
        { "XX,EL1e999", 1, "EL", 0, 7.0 },
    };
    for (const Case& c : cases) {
        char record[64];
        std::snprintf(record, sizeof record, "%s", c.record);
        double value = 7.0;
        EXPECT_EQ(CRawFile::GetDoubleField(record, c.position, c.key, value, 1), c.ok) << c.record;
        EXPECT_EQ(value, c.value) << c.record;
    }
    char record[] = "AH,DC2,MA1.0";
    int number = 0;
    EXPECT_EQ(CRawFile::GetIntField(record, 1, "DC", number, 1), 1);
    EXPECT_EQ(number, 2);
    char big[] = "AH,DC99999999999";
    EXPECT_EQ(CRawFile::GetIntField(big, 1, "DC", number, 1), 0);
}

TEST_F(RawProcessing, AnglesOfRecordsInDecimalDegrees)
{
    struct Case {
        int unit;
        double value;
        double degrees;
    };
    const Case cases[] = {
        { CUnitsSettings::kUnitDegMinSec, 90.3, 90.5 },
        { CUnitsSettings::kUnitDegMinSec, 48.3, 48.5 },
        { CUnitsSettings::kUnitDegMinSec, 10.3, 10.5 },
        { CUnitsSettings::kUnitDegMinSec, 90.05032, 90.0 + 5.0 / 60.0 + 3.2 / 3600.0 },
        { CUnitsSettings::kUnitDegMinSec, 359.59599, 359.0 + 59.0 / 60.0 + 59.9 / 3600.0 },
        { CUnitsSettings::kUnitDegMinSec, -0.3, -0.5 },
        { CUnitsSettings::kUnitDegrees, 0.0030001, 30.001 / 3600.0 }, // every degree unit writes packed DMS
        { CUnitsSettings::kUnitGons, 100.0, 90.0 },
        { CUnitsSettings::kUnitRadians, 3.14159265358979, 180.0 },
    };
    for (const Case& c : cases) {
        units->SetAngleUnit(c.unit, 0);
        EXPECT_NEAR(CRawFile::AngleToDegrees(c.value), c.degrees, 1e-10) << c.value;
    }
}

TEST_F(RawProcessing, TheCheckOnlyFormTellsWhetherARecordReads)
{
    struct Case {
        const char* record;
        int ok;
    };
    const Case cases[] = {
        { "--any note", 1 },
        { "JB,NMFIELDDAY,DT11-14-2023,TM22:13:20", 1 },
        { "RS,PN20,CR10.15000", 1 },
        { "XX,unknown,type", 1 },
        { "SP,PN1,N 5.0000,E 6.0000,EL7.0000,--", 1 },
        { "SP,PN1,N 5.0000", 0 },
        { "SP,PN1,N 5.0000,E six,EL7.0000,--", 0 },
        { "EP,TM12:00:00.0000,LA48.00000000000,LN11.00000000000,HT500.0000,RN0.0100,RE0.0100,RV0.0200,DH0.8,"
          "DV1.2,GM4,CL1",
            1 },
        { "EP,TM12:00:00.0000,LA48.00000000000,LN11.00000000000,HT500.0000,RH0.0100,RV0.0200,DH0.8,DV1.2,GM4,"
          "CL1",
            1 },
        { "EP,TM12:00:00.0000,LA48.00000000000,LN11.00000000000,HT500.0000,DH0.8,DV1.2,GM4,CL1", 0 },
        { "GO,PN400,AZ45.00000,ZE95.00000,SD2.5000,HI1.500,HR0.000,--", 1 },
        { "GO,PN400,AZ45.00000,ZE95.00000,SD2.5000", 0 },
        { "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0", 1 },
        { "LS,HI1.500", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.record), c.ok) << c.record;
}

TEST_F(RawProcessing, ScanOnlyFollowsTheLastPointId)
{
    ProcessLines({ "SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
                     "SS,OP1,FP25,AR1.00000,ZE90.00000,SD10.0000,--A", "DP,PN1" },
        CRawFile::kModeScan);
    EXPECT_EQ(database->GetPointCount(), 0);
    EXPECT_STREQ(NextPointId(), "25");

    // A numeric ID below the range's minimum becomes the minimum.
    app->SetPointIdRangeMin(1000);
    ProcessLines({ "SS,OP1,FP25,AR1.00000,ZE90.00000,SD10.0000,--A" }, CRawFile::kModeScan);
    EXPECT_STREQ(NextPointId(), "1000");
    // With letters allowed the ID stays.
    app->SetAlphanumericIds(1);
    ProcessLines({ "SS,OP1,FP25,AR1.00000,ZE90.00000,SD10.0000,--A" }, CRawFile::kModeScan);
    EXPECT_STREQ(NextPointId(), "25");
}

// A station, its backsight and shots from it: every computed value below is
// plane trigonometry worked out by hand.
std::vector<std::string> Survey()
{
    return {
        "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0",
        "SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
        "SP,PN2,N 1100.0000,E 1000.0000,EL100.0000,--CP",
        "LS,HI1.500,HR2.000",
        "OC,OP1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
        "BK,OP1,BP2,BS0.00000,BC0.00000",
        "BR,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000",
        // Due east 10 m, level: E 1010, EL 100 + 1.5 - 2.0.
        "SS,OP1,FP10,AR90.00000,ZE90.00000,SD10.0000,--EAST",
        // Due south 20 m, 60 degrees zenith: H = 20 sin 60, V = 20 cos 60 = 10.
        "SS,OP1,FP11,AR180.00000,ZE60.00000,SD20.0000,--SOUTH",
        // An azimuth shot of 20 m at 270 degrees from 1, no heights.
        "OB,OP1,FP12,AZ270.00000,ZE90.00000,SD20.0000,--WEST",
    };
}

TEST_F(RawProcessing, RecomputeStoresThePointsTheRecordsDefine)
{
    ASSERT_TRUE(ProcessLines(Survey(), CRawFile::kModeRecompute));
    EXPECT_EQ(database->GetPointCount(), 5);
    ExpectPoint("1", 1000.0, 1000.0, 100.0, "CP");
    ExpectPoint("10", 1000.0, 1010.0, 99.5, "EAST");
    ExpectPoint("11", 1000.0 - 20.0 * std::sqrt(3.0) / 2.0, 1000.0, 100.0 + 1.5 + 10.0 - 2.0, "SOUTH");
    ExpectPoint("12", 1000.0, 980.0, 100.0, "WEST");
    EXPECT_EQ(database->FindPoint("10")->GetPntSurv(), 3);
    EXPECT_EQ(database->FindPoint("1")->GetPntSurv(), 0);
    EXPECT_EQ(database->FindPoint("1")->GetRole(), 6);
    EXPECT_EQ(database->FindPoint("10")->GetRole(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    // The setup is rebuilt: station 1, backsight 2, heights from LS.
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    ASSERT_NE(setup->GetStationPoint(), nullptr);
    EXPECT_STREQ(setup->GetStationPoint()->GetName(), "1");
    EXPECT_STREQ(setup->GetBacksightPoint()->GetName(), "2");
    EXPECT_DOUBLE_EQ(app->GetInstrument()->GetObservation(4), 1.5);
}

// An observation that carries the no-value mark in a reading a point is
// computed from is a record with a missing field: no point, the record
// skipped and counted; the sound shots around it are stored.
TEST_F(RawProcessing, ObservationsWithTheNoValueMarkAreSkippedAndCounted)
{
    std::vector<std::string> records = Survey();
    records.push_back("SS,OP1,FP20,AR90.00000,ZE90.00000,SD-99999999.0000,--NO SD");
    records.push_back("SS,OP1,FP21,AR-99999999.00000,ZE90.00000,SD10.0000,--NO HA");
    records.push_back("SS,OP1,FP22,AR90.00000,ZE-99999999.00000,SD10.0000,--NO ZA");
    records.push_back("TR,OP1,FP23,AR90.00000,ZE90.00000,SD-99999999.0000,--NO SD");
    records.push_back("OB,OP1,FP24,AZ270.00000,ZE90.00000,SD-99999999.0000,--NO SD");
    records.push_back("SS,OP1,FP25,AR0.00000,ZE90.00000,SD5.0000,--NORTH");
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    for (const char* id : { "20", "21", "22", "23", "24" })
        EXPECT_EQ(database->FindPoint(id), nullptr) << id;
    ExpectPoint("10", 1000.0, 1010.0, 99.5, "EAST");
    ExpectPoint("25", 1005.0, 1000.0, 99.5, "NORTH");
    EXPECT_EQ(raw->GetSkippedCount(), 5);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.Find("5 raw file records could not be used"), -1);
}

// The same for the records that orient and scale the shots after them: an
// unset backsight azimuth, circle reading or scale factor is a missing
// field, the record is skipped and counted and the orientation and scale
// before it stand (taken as numbers they turned or scaled every later shot).
TEST_F(RawProcessing, OrientationAndScaleWithTheNoValueMarkAreSkippedAndCounted)
{
    std::vector<std::string> records = Survey();
    records.push_back("MO,AD0,UN1,SF-99999999.000000,EC0,EO0.0,AU0");
    records.push_back("BK,OP1,BP2,BS0.00000,BC-99999999.0000000");
    records.push_back("BK,OP1,BP2,BS-99999999.0000000,BC0.00000");
    records.push_back("BR,OP1,BP2,AR-99999999.00000,ZE90.00000,SD100.0000");
    // Due west 50 m by the orientation of the survey: E 950.
    records.push_back("SS,OP1,FP30,AR270.00000,ZE90.00000,SD50.0000,--W");
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    ExpectPoint("30", 1000.0, 950.0, 99.5, "W");
    EXPECT_EQ(raw->GetSkippedCount(), 4);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.Find("4 raw file records could not be used"), -1);
}

TEST_F(RawProcessing, RecomputeLeavesExistingPointsAndUpdateReplacesObservedOnes)
{
    Store(Point("10", 1.0, 2.0, 3.0, "MOVED"));
    Store(Point("12", 1.0, 2.0, 3.0, "MOVED"));
    ASSERT_TRUE(ProcessLines(Survey(), CRawFile::kModeRecompute));
    ExpectPoint("10", 1.0, 2.0, 3.0, "MOVED");
    ExpectPoint("12", 1.0, 2.0, 3.0, "MOVED");

    ASSERT_TRUE(ProcessLines(Survey(), CRawFile::kModeRecomputeUpdate));
    ExpectPoint("10", 1000.0, 1010.0, 99.5, "EAST");
    ExpectPoint("12", 1000.0, 980.0, 100.0, "WEST");

    // A database that holds every point is not changed by a recompute.
    ASSERT_TRUE(ProcessLines(Survey(), CRawFile::kModeRecompute));
    ExpectPoint("11", 1000.0 - 20.0 * std::sqrt(3.0) / 2.0, 1000.0, 109.5);
}

// Control points are never modified by processing, and processing says
// nothing about it: the crew changed nothing (an update after a traverse
// balance otherwise showed one message per SP record of control, pass by
// pass).
TEST_F(RawProcessing, UpdateKeepsControlPointsWithoutAMessage)
{
    cogo_point_rec control = Point("1", 1000.0, 1000.0, 100.0, "CP");
    ASSERT_EQ(database->StorePoint(&control, 1, 1, 7, 0, 0, 1, 0, 0, 1), 1);
    cogo_point_rec shotOnControl = Point("10", 5.0, 5.0, 5.0, "CP");
    ASSERT_EQ(database->StorePoint(&shotOnControl, 1, 1, 7, 0, 0, 1, 0, 0, 1), 1);
    std::vector<std::string> records = Survey();
    records.push_back("AP,PN12,N 1000.1000,E 980.0000,EL100.0000,--WEST");
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecomputeUpdate));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    ExpectPoint("1", 1000.0, 1000.0, 100.0, "CP");
    ExpectPoint("10", 5.0, 5.0, 5.0, "CP");
    EXPECT_EQ(database->FindPoint("1")->GetRole(), 7);
    // Everything else is updated as before.
    ExpectPoint("11", 1000.0 - 20.0 * std::sqrt(3.0) / 2.0, 1000.0, 109.5, "SOUTH");
    ExpectPoint("12", 1000.1, 980.0, 100.0, "WEST");
}

TEST_F(RawProcessing, AdjustedPointsWinAndWhatWasShotFromThemFollowsInASecondPass)
{
    std::vector<std::string> records = Survey();
    records.insert(records.end(),
        {
            "TR,OP1,FP200,AR90.00000,ZE90.00000,SD100.0000,--TRAV",
            "OC,OP200,N 1000.0000,E 1100.0000,EL99.5000,--TRAV",
            "BK,OP200,BP1,BS270.00000,BC0.00000",
            "BR,OP200,BP1,AR0.00000,ZE90.00000,SD100.0000",
            // From 200 due north 10 m.
            "SS,OP200,FP201,AR90.00000,ZE90.00000,SD10.0000,--N",
            // The traverse adjustment moves 200 east by 0.1.
            "AP,PN200,N 1000.0000,E 1100.1000,EL99.5000,--TRAV",
        });
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecomputeUpdate));
    ExpectPoint("200", 1000.0, 1100.1, 99.5, "TRAV");
    EXPECT_EQ(database->FindPoint("200")->GetPntSurv(), 2);
    // The second pass recomputes 201 from the adjusted station.
    CCgPoint* station = database->FindPoint("200");
    CCgPoint* backsight = database->FindPoint("1");
    double azimuth = station->AzimuthTo(backsight) + 90.0;
    ExpectPoint("201", 1000.0 + 10.0 * std::cos(azimuth * cogo_pi / 180.0),
        1100.1 + 10.0 * std::sin(azimuth * cogo_pi / 180.0), 99.0);

    // Without update the adjustment does not replace the observed station.
    database = std::make_unique<CPointDatabase>();
    app->SetPointDatabase(database.get());
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    ExpectPoint("200", 1000.0, 1100.0, 99.5);
    ExpectPoint("201", 1010.0, 1100.0, 99.0);
}

// A crew's edit of a stored point replays over whatever the records before
// made of it, with the role and survey type it had: an observed point stays
// observed, also in the second pass an adjustment elsewhere brings, and a
// later shot of it still replaces it. An edit that cleared a note clears it.
TEST_F(RawProcessing, ACrewsEditReplaysWithThePointsRoleAndSurveyType)
{
    std::vector<std::string> records = Survey();
    records.insert(records.end(),
        {
            "AP,PN10,N 1000.0000,E 1010.0000,EL99.5000,RL1,PT3,--GATE:hinge left",
            "SP,PN2,N 1100.0000,E 1000.0000,EL100.0000,--CP:old",
            "SP,PN2,N 1100.0000,E 1000.0000,EL101.0000,RL4,PT0,--CP",
            "AP,PN11,N 990.0000,E 1000.0000,EL109.5000,RL1,PT3,--SOUTH:bent",
            "SS,OP1,FP11,AR180.00000,ZE60.00000,SD20.0000,--SOUTH AGAIN",
            // A traverse adjustment of 12 makes the file read twice.
            "AP,PN12,N 1000.1000,E 980.0000,EL100.0000,--WEST",
        });
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecomputeUpdate));
    ExpectPoint("10", 1000.0, 1010.0, 99.5, "GATE");
    CCgPoint* edited = database->FindPoint("10");
    EXPECT_EQ(std::string(edited->GetNote()), "hinge left");
    EXPECT_EQ(edited->GetRole(), 1);
    EXPECT_EQ(edited->GetPntSurv(), CRawFile::kPointSurveySideShot);
    ExpectPoint("2", 1100.0, 1000.0, 101.0, "CP");
    EXPECT_EQ(std::string(database->FindPoint("2")->GetNote()), "");
    EXPECT_EQ(database->FindPoint("2")->GetRole(), 4);
    EXPECT_EQ(database->FindPoint("2")->GetPntSurv(), 0);
    ExpectPoint("11", 1000.0 - 20.0 * std::sqrt(3.0) / 2.0, 1000.0, 109.5, "SOUTH AGAIN");
    EXPECT_EQ(database->FindPoint("11")->GetPntSurv(), CRawFile::kPointSurveySideShot);
    ExpectPoint("12", 1000.1, 980.0, 100.0, "WEST");
    EXPECT_EQ(database->FindPoint("12")->GetPntSurv(), CRawFile::kPointSurveyControl);
    EXPECT_TRUE(boxes.boxes.empty());

    // Without update the edit replaces nothing, as any record.
    database = std::make_unique<CPointDatabase>();
    app->SetPointDatabase(database.get());
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    ExpectPoint("10", 1000.0, 1010.0, 99.5, "EAST");
}

// A project rebuilt from its raw file alone holds every point as the table
// held it: points first stored with each role (imports, GNSS imports,
// calculated and control points), a resection station stored over an
// observed point and occupied after, the crew's edits of codes holding ':',
// and IDs holding a comma, edge blanks or a quote.
TEST_F(RawProcessing, ARebuildGivesEveryPointBackAsItWas)
{
    enum Kind { Stored, Gnss, Edited, Occupied };
    struct Case {
        Kind kind;
        const char* id;
        const char* code;
        const char* note;
        int role;
        int survey;
    } cases[] = {
        { Stored, "IMP", "IMPORTED", "", 6, 0 },
        { Stored, "STAKE", "TO STAKE", "", 2, 0 },
        { Stored, "CTRL", "CP", "brass cap", 7, 0 },
        { Gnss, "GNSS", "RTK", "", 2, 0 },
        { Gnss, "GNSS1", "RTK", "fixed", 1, 0 },
        { Stored, "CALC", "INT", "", 4, 0 },
        { Stored, "X,4", "COMMA", "", 6, 0 },
        { Stored, "X 6", "INNER BLANK", "", 6, 0 },
        { Stored, "\"Q", "QUOTE", "", 6, 0 },
        { Stored, "a\",b", "QUOTE COMMA", "", 6, 0 },
        // IDs holding ",--", which a reader takes for the description's
        // start, and a comma, quote and dash that look like its escape.
        { Stored, "X,--5", "DASHES", "", 6, 0 },
        { Gnss, ",--", "ONLY DASHES", "", 1, 0 },
        { Edited, "b\",--c", "QUOTE DASHES", "n", 1, CRawFile::kPointSurveySideShot },
        { Stored, "f,\"-g", "NO ESCAPE", "", 6, 0 },
        { Stored, "S,--T", "STN2", "", 4, 0 },
        { Occupied, "S,--T", "STN2", "", 4, 0 },
        { Edited, "OBS", "fence: west", "gate 3", 1, CRawFile::kPointSurveySideShot },
        { Edited, "TREE", "TREE:OAK", "", 6, 0 },
        // Observed, then the resection's station over it, then occupied.
        { Edited, "RES", "STN", "", 1, CRawFile::kPointSurveySideShot },
        { Edited, "RES", "STN", "", 4, 0 },
        { Occupied, "RES", "STN", "", 4, 0 },
        // The resection's control point written again.
        { Stored, "CTRL", "CP", "brass cap", 7, 0 },
    };
    UseRawFile("rebuild.raw");
    double north = 5000.0;
    for (const Case& c : cases) {
        cogo_point_rec point = Point(c.id, north, 2000.0 + north / 7.0, 100.25, c.code);
        north += 11.125;
        std::snprintf(point.note, sizeof point.note, "%s", c.note);
        CCgPoint* existing = database->FindPoint(c.id);
        if (c.kind == Occupied) {
            ASSERT_NE(existing, nullptr);
            existing->ToCogoPoint(&point);
            ASSERT_EQ(raw->WriteOccupyBacksight(&point, nullptr, 0.0, 0.0, 90.0, 0.0, 0.0, 0), 1);
            continue;
        }
        if (existing != nullptr && c.kind == Stored) {
            existing->ToCogoPoint(&point);
            ASSERT_EQ(raw->WriteStorePoint(&point), 1);
            continue;
        }
        CCgPoint* stored = Keep(point, c.note, c.role, c.survey);
        ASSERT_NE(stored, nullptr) << c.id;
        if (c.kind == Stored)
            ASSERT_EQ(raw->WriteStorePoint(&point), 1);
        else if (c.kind == Gnss)
            ASSERT_EQ(raw->WriteGnssStorePoint(&point), 1);
        else
            ASSERT_EQ(raw->WriteEditedPoint(stored), 1);
    }
    const std::vector<Kept> before = TableNow();
    ASSERT_EQ(before.size(), 18u);
    ExpectRebuildGives(before, "rebuild.raw");
    EXPECT_TRUE(boxes.boxes.empty());
}

// A point stored over an observed point of its ID by the field program's
// own storing paths comes back from a rebuild as the table holds it: a GNSS
// measurement (whose GS record processing lets replace no side shot) and a
// measure mode's solution stored with the overwrite question answered Yes.
TEST_F(RawProcessing, APointStoredOverAnObservedPointComesBackFromARebuild)
{
    UiUseHeadless(1024, 768);
    UiSetManualClock(true);
    UiSetStallTimeout(1500);
    app->SetLayout(1151);
    app->SetLandscape(true);
    app->SetEmulatedScreenSize(320, 240);
    app->SetAlphanumericIds(1);
    app->SetPromptNewDesc(0);
    enum Path { GnssMeasurement, MeasureModeSolution };
    struct Case {
        Path path;
        const char* name;
        double north, east, elevation;
    } cases[] = {
        { GnssMeasurement, "gnss.raw", 1500.0, 2500.0, 120.0 },
        { MeasureModeSolution, "solution.raw", 1200.0, 1300.0, 101.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        UseRawFile(c.name);
        // Station 1, backsight 2 due north; 10 observed due east, 10 m.
        cogo_point_rec station = OccupyOneBacksightTwo();
        cogo_point_rec observed = Point("10", 1000.0, 1010.0, 100.0, "EAST");
        Keep(observed, "", 1, CRawFile::kPointSurveySideShot);
        cogo_obs_rec shot { 90.0, 90.0, 10.0, 0.0 };
        ASSERT_EQ(raw->WriteSideShot(&station, &observed, &shot), 1);

        cogo_point_rec point = Point("10", c.north, c.east, c.elevation, "NEW");
        if (c.path == GnssMeasurement) {
            CGnssData record;
            CGnssController::GnssShot measured;
            measured.latitude = 52.5;
            measured.longitude = 13.4;
            measured.height = c.elevation;
            measured.replaced = 1;
            ASSERT_EQ(CGnssController::StoreGnssPoint(&point, 1,
                          [&](CRawFile*) { CGnssController::WriteGnssShotRecords(&point, record, measured); }),
                1);
        } else {
            MessageBoxRecorder yes(IDYES);
            RunSteps({ [] {
                CDlgEditPnts* page = ActiveDialog<CDlgEditPnts>();
                ASSERT_NE(page, nullptr);
                // The crew types the observed point's ID.
                CWnd* box = page->GetDlgItem(CDlgEditPnts::IdPointId);
                box->SetFocus();
                box->SetWindowText("");
                UiTypeText("10");
                UiPumpUntilIdle();
                page->GetButton1()->SendMessage(BM_CLICK);
            } });
            ASSERT_EQ(measuremode::StoreSolution(&point, CString("Two Line Intersection"), nullptr), 1);
        }
        ASSERT_NEAR(database->FindPoint("10")->GetY(), c.north, 1e-9);
        ExpectRebuildGives(TableNow(), c.name);
    }
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    UiSetManualClock(false);
}

// Points stored through an observation come back whole from the raw file:
// side shots, traverse and azimuth shots with their notes and the roles the
// crew gave them, and the points staked out with the total station (SK) and
// with GNSS (GK). A record of a point without a note and with the role the
// observation gives keeps the layout it always had.
TEST_F(RawProcessing, PointsStoredByShotsAndStakeStoresComeBack)
{
    enum Kind { SideShot, Traverse, AzimuthShot, Stake, GnssStake };
    struct Case {
        Kind kind;
        const char* id;
        double azimuth; // from the station, level, no heights
        double distance;
        const char* code;
        const char* note;
        int role;
        bool plain; // the record keeps its older layout
    } cases[] = {
        { SideShot, "10", 90.0, 10.0, "fence: west", "gate 3", 1, false },
        { SideShot, "11", 45.0, 12.5, "TREE:OAK", "", 1, true },
        { SideShot, "12", 300.0, 7.0, "CP", "", 7, false },
        { Traverse, "13", 135.0, 30.0, "TRAV", "second leg", 1, false },
        { AzimuthShot, "14", 270.0, 20.0, "WEST", "by azimuth", 4, false },
        { AzimuthShot, "15", 200.0, 15.0, "OB", "", 0, true },
        { Stake, "20", 180.0, 20.0, "STAKE", "as built", 1, false },
        { Stake, "S,21", 10.0, 5.0, "STAKE:KERB", "", 1, true },
        { GnssStake, "22", 0.0, 0.0, "STAKE", "", 1, false },
        { GnssStake, "23", 0.0, 0.0, "RTK:FIX", "staked by GNSS", 2, false },
    };
    UseRawFile("shots.raw");
    cogo_point_rec station = OccupyOneBacksightTwo();
    // A stake shot that stored no point stores none again.
    cogo_obs_rec bare { 30.0, 90.0, 5.0, 0.0 };
    ASSERT_EQ(raw->WriteStakeShot(&station, nullptr, &bare), 1);
    double gnssNorth = 900.0;
    for (const Case& c : cases) {
        const double a = c.azimuth * M_PI / 180.0;
        cogo_point_rec point = c.kind == GnssStake
            ? Point(c.id, gnssNorth += 3.25, 900.0, 90.0, c.code)
            : Point(c.id, 1000.0 + c.distance * std::cos(a), 1000.0 + c.distance * std::sin(a), 100.0, c.code);
        CCgPoint* stored = Keep(point, c.note, c.role, c.kind == GnssStake ? 0 : CRawFile::kPointSurveySideShot);
        ASSERT_NE(stored, nullptr);
        stored->ToCogoPoint(&point);
        // The circle reads the azimuth: the backsight is due north at 0.
        cogo_obs_rec shot { c.azimuth, 90.0, c.distance, 0.0 };
        switch (c.kind) {
        case SideShot:
            ASSERT_EQ(raw->WriteSideShot(&station, &point, &shot), 1);
            break;
        case Traverse:
            ASSERT_EQ(raw->WriteTraverseShot(&station, &point, &shot, 1), 1);
            break;
        case AzimuthShot:
            ASSERT_EQ(raw->WriteAzimuthShot(&station, &point, &shot), 1);
            break;
        case Stake:
            ASSERT_EQ(raw->WriteStakeShot(&station, &point, &shot), 1);
            break;
        case GnssStake:
            ASSERT_EQ(raw->WriteGnssStakeShot(&point), 1);
            break;
        }
    }
    const std::vector<std::string> lines = Lines(PathOf("shots.raw"));
    for (const Case& c : cases) {
        const std::string id = CRawFile::RecordIdText(c.id);
        auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(",FP" + id + ",") != std::string::npos || l.rfind("GK,PN" + id + ",", 0) == 0;
        });
        ASSERT_NE(line, lines.end()) << c.id;
        EXPECT_EQ(line->find(",RO") == std::string::npos, c.plain) << *line;
        if (c.plain) {
            EXPECT_EQ(line->substr(line->size() - std::strlen(c.code) - 3), std::string(",--") + c.code) << *line;
        }
    }
    ExpectRebuildGives(TableNow(), "shots.raw");
    EXPECT_TRUE(boxes.boxes.empty());
}

// A point edited twice comes back as the last edit left it; a point deleted
// and stored again (by GNSS, with another role) comes back as stored again;
// a point deleted and not stored again stays deleted, whatever its ID holds.
TEST_F(RawProcessing, EditsAndDeletionsReplayInTheirOrder)
{
    UseRawFile("edits.raw");
    for (const char* id : { "E 2", "D,1", "GONE,--x" }) {
        CCgPoint* stored = Keep(Point(id, 500.0, 600.0, 70.0, "FIRST"), "", 6, 0);
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(raw->WriteStorePointFromCgPoint(stored), 1) << id;
    }
    // Edited twice: first the code (holding ':') and a note, then the
    // position, the note cleared.
    CCgPoint* edited = Keep(Point("E 2", 500.0, 600.0, 70.0, "KERB:TOP"), "west side", 6, 0);
    ASSERT_EQ(raw->WriteEditedPoint(edited), 1);
    edited = Keep(Point("E 2", 501.25, 602.5, 71.0, "KERB:TOP"), "", 6, 0);
    ASSERT_EQ(raw->WriteEditedPoint(edited), 1);
    // Deleted, then stored again as a GNSS point.
    ASSERT_EQ(raw->WriteDeletePoint("D,1"), 1);
    ASSERT_TRUE(database->RemovePoint("D,1"));
    cogo_point_rec again = Point("D,1", 800.0, 900.0, 12.5, "RTK");
    std::snprintf(again.note, sizeof again.note, "second");
    ASSERT_NE(Keep(again, "second", 1, 0), nullptr);
    ASSERT_EQ(raw->WriteGnssStorePoint(&again), 1);
    // Deleted for good.
    ASSERT_EQ(raw->WriteDeletePoint("GONE,--x"), 1);
    ASSERT_TRUE(database->RemovePoint("GONE,--x"));

    const std::vector<Kept> before = TableNow();
    ASSERT_EQ(before.size(), 2u);
    ExpectRebuildGives(before, "edits.raw");
    EXPECT_EQ(database->FindPoint("GONE,--x"), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A station occupied after it was stored with a note and a code holding ':'
// keeps both: the occupation record carries the code alone.
TEST_F(RawProcessing, AnOccupiedStationKeepsItsNoteAndCode)
{
    UseRawFile("station.raw");
    CCgPoint* station = Keep(Point("ST,1", 1000.0, 1000.0, 100.0, "CP:BRASS"), "under the oak", 7, 0);
    CCgPoint* backsight = Keep(Point("BS 2", 1100.0, 1000.0, 100.0, "CP"), "", 7, 0);
    ASSERT_NE(station, nullptr);
    ASSERT_NE(backsight, nullptr);
    cogo_point_rec s;
    cogo_point_rec b;
    station->ToCogoPoint(&s);
    backsight->ToCogoPoint(&b);
    ASSERT_EQ(raw->WriteStorePoint(&s), 1);
    ASSERT_EQ(raw->WriteStorePoint(&b), 1);
    ASSERT_EQ(raw->WriteOccupyBacksight(&s, &b, 0.0, 0.0, 90.0, 100.0, 0.0, 0), 1);
    ExpectRebuildGives(TableNow(), "station.raw");
}

// Records of older programs carry IDs without quotes, blanks around them
// cut; an ID's quotes are taken off only where a comma or the record's end
// follows the closing one.
TEST_F(RawProcessing, RecordIdsReadWholeWhereQuoted)
{
    ASSERT_TRUE(ProcessLines({ "SP,PN 7 ,N 1.0000,E 2.0000,EL3.0000,--OLD",
                                 "SP,PN\"A,B\",N 4.0000,E 5.0000,EL6.0000,--NEW",
                                 "SP,PN\" C \",N 7.0000,E 8.0000,EL9.0000,--BLANKS",
                                 "SP,PN\"D,N 1.0000,E 1.0000,EL1.0000,--\"half\", quoted",
                                 "SP,PN\"E,\"--F\",N 2.0000,E 2.0000,EL2.0000,--DASHES" },
        CRawFile::kModeRecomputeUpdate));
    ExpectPoint("7", 1.0, 2.0, 3.0, "OLD");
    ExpectPoint("A,B", 4.0, 5.0, 6.0, "NEW");
    ExpectPoint("\"D", 1.0, 1.0, 1.0, "\"half\", quoted");
    ExpectPoint("E,--F", 2.0, 2.0, 2.0, "DASHES");
    for (const char* id : { "7", "A,B", "\"D", "E,--F" })
        EXPECT_EQ(database->FindPoint(id)->GetRole(), 6) << id;
    // A quoted ID with blanks at its ends would come back from the table as
    // another ID: it is not stored, and named.
    EXPECT_EQ(database->FindPoint(" C "), nullptr);
    EXPECT_EQ(database->FindPoint("C"), nullptr);
    EXPECT_EQ(database->GetPointCount(), 4);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.Find("1 point was not stored"), -1) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.Find("\" C \""), -1) << boxes.boxes[0].text;
}

// What the writers put in the description field of SP, AP and GS records
// reads back as the point had it; a code may hold ':' and '\'.
TEST_F(RawProcessing, StoredPointDescriptionsReadBackWhole)
{
    struct Case {
        const char* code;
        const char* note;
        const char* field; // as written, after "--"
    } cases[] = {
        { "TREE", "old", "TREE:old" },
        { "TREE:OAK", "old tree", "TREE\\:OAK:old tree" },
        { "LAMP:", "", "LAMP\\:" },
        { ":", ":", "\\:::" },
        { "a\\b:c", "n", "a\\\\b\\:c:n" },
        { "END\\", "n", "END\\\\:n" },
        { "END\\", "", "END\\" },
        { "a\\b", "n", "a\\b:n" },
        { "post, west side", "gate: 10:30", "post, west side:gate: 10:30" },
        { "", "n", ":n" },
    };
    CString path = UseRawFile("descriptions.raw");
    for (size_t i = 0; i < std::size(cases); ++i) {
        cogo_point_rec point = Point(std::to_string(i + 1).c_str(), 100.0 + i, 200.0, 10.0, cases[i].code);
        std::snprintf(point.note, sizeof point.note, "%s", cases[i].note);
        if (i % 3 == 0)
            ASSERT_EQ(raw->WriteAdjustedPoint(&point), 1);
        else if (i % 3 == 1)
            ASSERT_EQ(raw->WriteStorePoint(&point), 1);
        else
            ASSERT_EQ(raw->WriteGnssStorePoint(&point), 1);
    }
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i].substr(lines[i].find(",--") + 3), cases[i].field) << i;

    ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecomputeUpdate));
    for (size_t i = 0; i < std::size(cases); ++i) {
        CCgPoint* point = database->FindPoint(std::to_string(i + 1).c_str());
        ASSERT_NE(point, nullptr) << i;
        EXPECT_EQ(std::string(point->GetCode()), cases[i].code) << i;
        EXPECT_EQ(std::string(point->GetNote()), cases[i].note) << i;
    }
}

// A stored-point record without the point's role (every record an older
// program wrote) holds the code alone: its description reads whole as the
// code, ':' and all, as it always did (an Extended import wrote codes such as
// "TREE:OAK" so); only a record with the role carries a note after ':'.
TEST_F(RawProcessing, OlderDescriptionsReadAsBefore)
{
    const char* fields[] = { "CP", "CP:", "TREE:OAK", "CP:time 10:30", "::x", "A\\B", "C\\\\D:n\\:m",
        "post,, west:gate" };
    std::vector<std::string> records;
    for (size_t i = 0; i < std::size(fields); ++i)
        records.push_back("SP,PN" + std::to_string(i + 1) + ",N 1.0000,E 2.0000,EL3.0000,--" + fields[i]);
    records.push_back("GS,PN20,N 1.0000,E 2.0000,EL3.0000,--TREE:OAK");
    records.push_back("SP,PN21,N 1.0000,E 2.0000,EL3.0000,RO6,PT0,--TREE\\:OAK:old");
    // Observed and staked points of an older file, whose stake records no
    // earlier build read back into points.
    for (const char* record : { "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0", "SP,PNS1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
             "SP,PNS2,N 1100.0000,E 1000.0000,EL100.0000,--CP", "LS,HI1.500,HR2.000",
             "BK,OPS1,BPS2,BS0.00000,BC0.00000", "BR,OPS1,BPS2,AR0.00000,ZE90.00000,SD100.0000" })
        records.push_back(record);
    records.push_back("SS,OPS1,FP22,AR90.00000,ZE90.00000,SD10.0000,--TREE:OAK");
    records.push_back("SK,OPS1,FP23,AR180.00000,ZE90.00000,SD20.0000,--KERB:TOP");
    records.push_back("GK,PN24,N 5.0000,E 6.0000,EL7.0000,--RTK:FIX");
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecomputeUpdate));
    for (size_t i = 0; i < std::size(fields); ++i) {
        CCgPoint* point = database->FindPoint(std::to_string(i + 1).c_str());
        ASSERT_NE(point, nullptr) << i;
        EXPECT_EQ(std::string(point->GetCode()), fields[i]);
        EXPECT_EQ(std::string(point->GetNote()), "") << fields[i];
    }
    ExpectPoint("20", 1.0, 2.0, 3.0, "TREE:OAK");
    ExpectPoint("21", 1.0, 2.0, 3.0, "TREE:OAK");
    EXPECT_EQ(std::string(database->FindPoint("21")->GetNote()), "old");
    // The station's heights: HI 1.5, HR 2.0.
    ExpectPoint("22", 1000.0, 1010.0, 99.5, "TREE:OAK");
    ExpectPoint("23", 980.0, 1000.0, 99.5, "KERB:TOP");
    ExpectPoint("24", 5.0, 6.0, 7.0, "RTK:FIX");
    for (const char* id : { "22", "23", "24" })
        EXPECT_EQ(std::string(database->FindPoint(id)->GetNote()), "") << id;
    EXPECT_EQ(database->FindPoint("23")->GetRole(), 1);
    EXPECT_EQ(database->FindPoint("23")->GetPntSurv(), CRawFile::kPointSurveySideShot);
    EXPECT_EQ(database->FindPoint("24")->GetRole(), 1);
}

TEST_F(RawProcessing, DeletedPointsGoOnlyWhenPointsAreStored)
{
    std::vector<std::string> records = Survey();
    records.push_back("DP,PN10");
    Store(Point("10", 1.0, 2.0, 3.0));
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeScan));
    EXPECT_NE(database->FindPoint("10"), nullptr);
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    EXPECT_EQ(database->FindPoint("10"), nullptr);
}

TEST_F(RawProcessing, APartlyReadRecordIsNotApplied)
{
    std::vector<std::string> records = Survey();
    // HR does not read: neither height of this record is taken.
    records.insert(records.begin() + 7, "LS,HI1.700,HRoops");
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    ExpectPoint("10", 1000.0, 1010.0, 99.5);
    EXPECT_EQ(raw->GetSkippedCount(), 1);
    EXPECT_NE(raw->GetSkippedReport().Find("record 8"), -1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].caption, "Raw File");
}

TEST_F(RawProcessing, ModeRecordSetsTheProjectsUnits)
{
    ASSERT_TRUE(ProcessLines({ "MO,AD1,UN2,SF0.999600,EC1,EO0.0,AU1" }, CRawFile::kModeScan));
    EXPECT_EQ(units->GetDirectionFormat(0), 1);
    EXPECT_EQ(units->GetLengthUnit(0), CUnitsSettings::kUnitUsFoot);
    EXPECT_EQ(units->GetAngleUnit(0), CUnitsSettings::kUnitGons);
    EXPECT_DOUBLE_EQ(job->scale_factor, 0.9996);
    EXPECT_EQ(app->GetInstrument()->GetEarthCurvature(), 1);
    // A unit of the same base is kept (feet and inches stay).
    units->SetDistanceUnits(CUnitsSettings::kUnitFootInch, 0);
    ASSERT_TRUE(ProcessLines({ "MO,AD0,UN0,SF1.000000,EC0,EO0.0,AU0" }, CRawFile::kModeScan));
    EXPECT_EQ(units->GetLengthUnit(0), CUnitsSettings::kUnitFootInch);
    EXPECT_EQ(units->GetAngleUnit(0), CUnitsSettings::kUnitDegMinSec);
}

// A mode record holding a code the record language does not have, or a
// scale factor no project can use, is skipped and named when the raw file
// is read: the project's units and factor stand, and the good records
// around it are read.
TEST_F(RawProcessing, ModeRecordTheProgramCannotUseLeavesTheProjectsSettings)
{
    const char* records[] = {
        "MO,AD0,UN7,SF1.000000,EC0,EO0.0,AU0",
        "MO,AD0,UN0,SF1.000000,EC0,EO0.0,AU5",
        "MO,AD9,UN0,SF1.000000,EC0,EO0.0,AU0",
        "MO,AD0,UN1,SF0.000000,EC0,EO0.0,AU0",
        "MO,AD0,UN1,SF-0.999600,EC0,EO0.0,AU0",
        "MO,AD0,UN1,SFnan,EC0,EO0.0,AU0",
        "MO,AD0,UN1,SF1e999,EC0,EO0.0,AU0",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        ASSERT_TRUE(ProcessLines(
            { "MO,AD1,UN2,SF0.999600,EC1,EO0.0,AU1", "CS,CO3,ZGUTM WGS84,ZNUTM84-32N,DN" }, CRawFile::kModeScan));
        boxes.boxes.clear();
        ASSERT_TRUE(ProcessLines({ record, "CS,CO3,ZGUTM WGS84,ZNUTM84-33N,DN" }, CRawFile::kModeScan));
        EXPECT_EQ(units->GetDirectionFormat(0), 1);
        EXPECT_EQ(units->GetLengthUnit(0), CUnitsSettings::kUnitUsFoot);
        EXPECT_EQ(units->GetAngleUnit(0), CUnitsSettings::kUnitGons);
        EXPECT_EQ(job->scale_factor, 0.9996);
        EXPECT_EQ(raw->GetSkippedCount(), 1);
        EXPECT_NE(raw->GetSkippedReport().Find(CString("record 1 ")), -1) << raw->GetSkippedReport().c_str();
        EXPECT_NE(raw->GetSkippedReport().Find(CString(record).Left(20)), -1) << raw->GetSkippedReport().c_str();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_STREQ(app->GetHorizontalSystem(), "UTM84-33N");
    }
}

TEST_F(RawProcessing, CoordinateSystemsAndLocalizationAreRebuilt)
{
    ASSERT_TRUE(
        ProcessLines({ "CS,CO3,ZGUTM WGS84,ZNUTM84-33N,DN",
                         "HA,N 5000.0000,E 1000.0000,TH-0.2500,TE0.1250,RT0.500000000,SC1.0000100000",
                         "VA,PV3,N 5000.0000,E 1000.0000,LZ0.0500,SO0.00010,SA-0.00020,GNegm96_15.gtx",
                         "CT,PN1,DM4,RH0.012,RV-0.004", "RP,PN1,N 4999.9000,E 1000.1000,EL99.9500,--",
                         "CT,PN2,DM3,RH0.000,RV0.000" },
            CRawFile::kModeScan));
    EXPECT_STREQ(app->GetHorizontalSystem(), "UTM84-33N");
    EXPECT_STREQ(app->GetVerticalSystem(), "egm96_15.gtx");
    const LTParameters& p = job->localization;
    EXPECT_DOUBLE_EQ(p.origin_north, 5000.0);
    EXPECT_DOUBLE_EQ(p.origin_east, 1000.0);
    EXPECT_DOUBLE_EQ(p.translation_north, -0.25);
    EXPECT_DOUBLE_EQ(p.translation_east, 0.125);
    EXPECT_DOUBLE_EQ(p.rotation, 0.5);
    EXPECT_DOUBLE_EQ(p.scale, 1.00001);
    EXPECT_DOUBLE_EQ(p.vertical_constant, 0.05);
    // SO is the north slope, SA the east slope.
    EXPECT_DOUBLE_EQ(p.slope_north, 0.0001);
    EXPECT_DOUBLE_EQ(p.slope_east, -0.0002);
    const auto& pairs = app->GetLTParamDlg()->GetPairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_STREQ(pairs[0]->control_point.id, "1");
    EXPECT_EQ(pairs[0]->use, 4);
    EXPECT_DOUBLE_EQ(pairs[0]->source_north, 4999.9);
    EXPECT_DOUBLE_EQ(pairs[0]->source_elevation, 99.95);
    EXPECT_EQ(pairs[1]->use, 3);
}

TEST_F(RawProcessing, TraverseShotsBuildTheTraverse)
{
    std::vector<std::string> records = Survey();
    records.insert(records.end(),
        {
            "TR,OP1,FP200,AR90.00000,ZE90.00000,SD100.0000,--TRAV",
            "LS,HI1.500,HR2.000",
            "BK,OP200,BP1,BS270.00000,BC0.00000",
            "BR,OP200,BP1,AR0.00000,ZE90.00000,SD100.0000",
            "TR,OP200,FP300,AR180.00000,ZE90.00000,SD50.0000,--TRAV",
        });
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    const cogo_traverse_block& t = job->traverse;
    EXPECT_EQ(t.segment_count, 1);
    EXPECT_DOUBLE_EQ(t.total_length, 100.0);
    EXPECT_STREQ(t.last_occupied.id, "200");
    EXPECT_STREQ(t.last_foresight.id, "300");
    EXPECT_EQ(t.traverse_count, 1);
    EXPECT_STREQ(t.start_station.id, "1");
    EXPECT_DOUBLE_EQ(t.last_traverse_observation.slope_distance, 50.0);
    ExpectPoint("300", 1000.0, 1150.0, 99.0);
    CTraverseDefDlg* definition = app->GetSetupManager()->GetTraverseDefinitionDlg();
    ASSERT_EQ(definition->GetNodeCount(), 3);
    EXPECT_STREQ(definition->GetNode(0).point.id, "2");
    EXPECT_EQ(definition->GetNode(0).type, 0);
    EXPECT_STREQ(definition->GetNode(1).point.id, "1");
    EXPECT_STREQ(definition->GetNode(2).point.id, "200");
    EXPECT_EQ(definition->GetNode(2).type, 2);
}

TEST_F(RawProcessing, EpochLatitudesAreDecimalDegreesOnlyWithElevenDecimals)
{
    ProcessLines(
        { "EP,TM12:00:00.0000,LA48.12345678901,LN11.98765432109,HT500.0000,RN0.0100,RE0.0200,RV0.0300,"
          "DH0.8,DV1.2,GM4,CL1",
            "GS,PN400,N 5200.0000,E 1100.0000,EL102.0000,--GPS",
            "EP,TM12:00:00.0000,LA48.3000,LN11.1500,HT510.0000,RH0.0100,RV0.0300,DH0.8,DV1.2,GM4,CL1",
            "GS,PN401,N 5300.0000,E 1100.0000,EL102.0000,--GPS" },
        CRawFile::kModeRecompute);
    CCgPoint* first = database->FindPoint("400");
    CCgPoint* second = database->FindPoint("401");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetRole(), 1);
    EXPECT_DOUBLE_EQ(first->GetLatitude(), 48.12345678901);
    EXPECT_DOUBLE_EQ(first->GetLongitude(), 11.98765432109);
    EXPECT_DOUBLE_EQ(first->GetHeight(), 500.0);
    EXPECT_DOUBLE_EQ(first->GetLatitudeStdDev(), 0.01);
    EXPECT_DOUBLE_EQ(first->GetLongitudeStdDev(), 0.02);
    EXPECT_DOUBLE_EQ(first->GetHeightStdDev(), 0.03);
    // Packed DDD.MMSS: 48 degrees 30 minutes, 11 degrees 15 minutes.
    EXPECT_NEAR(second->GetLatitude(), 48.5, 1e-12);
    EXPECT_NEAR(second->GetLongitude(), 11.25, 1e-12);
    EXPECT_DOUBLE_EQ(second->GetLongitudeStdDev(), 0.01);
}

TEST_F(RawProcessing, GnssPositionsThatCannotBeComputedAreNotedInTheFile)
{
    std::vector<std::string> records = { "EP,TM12:00:00.0000,LA48.12345678901,LN11.98765432109,HT500.0000,"
                                         "RN0.0100,RE0.0200,RV0.0300,DH0.8,DV1.2,GM4,CL1",
        "GS,PN400,N 5200.0000,E 1100.0000,EL102.0000,--GPS" };
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeGnssPositions));
    EXPECT_EQ(Lines(PathOf("survey.raw")).back(), "--Unable to calculate point 400");
    // The test's application folder has no coordinate system dictionary.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_STREQ(boxes.boxes[0].text, "Unable to open coordinate system files.");
    EXPECT_STREQ(boxes.boxes[1].text,
        "An error occured while processing the raw file. Please view the raw file to identify the problem.");
    EXPECT_EQ(database->GetPointCount(), 0);
}

TEST_F(RawProcessing, BadInputIsSkippedAndReported)
{
    std::string longLine = "SP,PN77,N 1.0000,E 1.0000,EL1.0000,--" + std::string(986, 'x')
        + "SP,PN666,N 5.0000,E 5.0000,EL5.0000,--TAIL";
    ASSERT_EQ(longLine.find("SP,PN666"), 1023u); // where a record's length ends
    std::vector<std::string> records = {
        "SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
        "ZZ,UNKNOWN,TAG",
        "SP,PN2,N 1100.0000",
        "SP,PN3,N 1200.0000,E 1000.0000,EL100.0000,--fence, north",
        std::string("\x01\x02\x7f junk\x00 more", 14),
        longLine,
        "SP,PN4,N 1300.0000,E 1000.0000,EL100.0000,--LAST",
    };
    ASSERT_TRUE(ProcessLines(records, CRawFile::kModeRecompute));
    ExpectPoint("1", 1000.0, 1000.0, 100.0, "CP");
    // The description keeps its comma.
    ExpectPoint("3", 1200.0, 1000.0, 100.0, "fence, north");
    ExpectPoint("4", 1300.0, 1000.0, 100.0, "LAST");
    EXPECT_EQ(database->FindPoint("2"), nullptr);
    EXPECT_EQ(database->FindPoint("77"), nullptr);
    EXPECT_EQ(database->FindPoint("666"), nullptr);
    // The unknown tag, the short record, the junk and the long line: one
    // line, one record.
    EXPECT_EQ(raw->GetSkippedCount(), 4);
    EXPECT_NE(raw->GetSkippedReport().Find("record 2 (unknown record type)"), -1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.Find("4 raw file records could not be used"), -1);
    // The editor's map takes no point from the part of a long line a
    // record would hold (points 1 and 4 are in the project).
    cogo_point_rec foresight;
    const std::string notes = ",--" + std::string(1000, 'x');
    for (const std::string& line : { "SP,PN1,N 1000.0000,E 1000.0000,EL100.0000" + notes,
             "SS,OP1,FP4,AR0.00000,ZE90.00000,SD5.0000" + notes })
        EXPECT_EQ(raw->GetRecordPoints(line.c_str(), nullptr, nullptr, nullptr, nullptr, &foresight, nullptr), 0)
            << line.substr(0, 20);
    EXPECT_EQ(raw->GetRecordPoints("SS,OP1,FP4,AR0.00000,ZE90.00000,SD5.0000", nullptr, nullptr, nullptr, nullptr,
                  &foresight, nullptr),
        1);
}

TEST_F(RawProcessing, AnEncipheredFileWithAWrongKeyIsSkippedRecordByRecord)
{
    CString path = UseRawFile("survey.rae", true);
    raw->WriteRecord("SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP");
    raw->WriteRecord("SP,PN2,N 1100.0000,E 1000.0000,EL100.0000,--CP");
    raw->SetCipherKey("Wrong!!!");
    ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecompute));
    EXPECT_EQ(database->GetPointCount(), 0);
    EXPECT_EQ(raw->GetSkippedCount(), 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.Find("wrong key"), -1);
    raw->SetCipherKey(CString());
    ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecompute));
    EXPECT_EQ(database->GetPointCount(), 2);
}

TEST_F(RawProcessing, PointsOfARecordForTheEditor)
{
    Store(Point("1", 1000.0, 1000.0, 100.0));
    Store(Point("2", 1100.0, 1000.0, 100.0));
    Store(Point("10", 1000.0, 1010.0, 99.5));
    cogo_point_rec backsight, occupied, foresight, traverse;
    double azimuth = -1.0;
    EXPECT_EQ(raw->GetRecordPoints("SS,OP1,FP10,AR90.00000,ZE90.00000,SD10.0000,--A",
                  "BK,OP1,BP2,BS10.30000,BC0.00000", &backsight, &azimuth, &occupied, &foresight, &traverse),
        1);
    EXPECT_STREQ(occupied.id, "1");
    EXPECT_STREQ(foresight.id, "10");
    EXPECT_STREQ(backsight.id, "2");
    EXPECT_DOUBLE_EQ(azimuth, 10.5);
    EXPECT_STREQ(traverse.id, "");
    EXPECT_EQ(raw->GetRecordPoints("BK,OP1,BP0,BS0.00000,BC0.00000", "", &backsight, &azimuth, &occupied,
                  &foresight, &traverse),
        1);
    EXPECT_EQ(raw->GetRecordPoints(
                  "SP,PN99,N 1,E 2,EL3,--", "", &backsight, &azimuth, &occupied, &foresight, &traverse),
        0);
    EXPECT_EQ(
        raw->GetRecordPoints("LS,HI1,HR2", "", &backsight, &azimuth, &occupied, &foresight, &traverse), 0);
}

} // namespace kw_raw_file_processing_test
using namespace kw_raw_file_processing_test;

namespace kw_raw_file_processing_test {

// Processing with the map open: the map is not redrawn record by record.
class RawProcessingWithMap : public RawProcessing {
protected:
    void SetUp() override
    {
        RawProcessing::SetUp();
        map.Open(app.get());
    }
    void TearDown() override
    {
        map.Close(app.get());
        RawProcessing::TearDown();
    }
    MapHarness map;
};

} // namespace kw_raw_file_processing_test
using namespace kw_raw_file_processing_test;

TEST_F(RawProcessingWithMap, TheMapIsRedrawnOnceWhenProcessingEnds)
{
    // Every update asked for while the records are read is held back.
    ProcessLines({ "SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
                     "SP,PN2,N 1010.0000,E 1000.0000,EL100.0000,--CP" },
        CRawFile::kModeRecomputeUpdate);
    EXPECT_EQ(app->IsReady(), 1);
    const std::vector<SceneKey> marked = scene_take_pending_redraws();
    EXPECT_EQ(std::count(marked.begin(), marked.end(), map.view->GetViewKey()), 1);
    EXPECT_EQ(database->GetPointCount(), 2);
}

TEST_F(RawProcessingWithMap, TheStationSetupReadIsDrawnWhenProcessingEnds)
{
    ProcessLines({ "SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP",
                     "SP,PN2,N 5100.0000,E 1000.0000,EL101.5000,--CP",
                     "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--CP", "BK,OP1,BP2,BS0.00000,BC0.00000" },
        CRawFile::kModeRecomputeUpdate);
    // The pictures of the occupied and the backsight point and the line
    // between them.
    const std::string group = std::to_string(static_cast<int>(CSetupManager::kSetupLineGroup));
    EXPECT_EQ(countContents(workareaSegment(map.view, ("constructionlines/" + group).c_str()), "geometry"), 3);
}
