// A scripted field day: keyed-in control, two setups, side shots, a
// traverse, stakeout, GNSS points, a localization, an adjusted and a
// deleted point, and notes. Its raw file, plain and enciphered, must match
// the stored golden files byte for byte (they were checked by hand against
// the record templates), its SDR33 export and cut sheet the stored ones,
// and processing it again must rebuild the day's points.
#include "RawFileFixture.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <map>

namespace kw_field_day_test {

#ifndef KW_TESTDATA
#define KW_TESTDATA "testdata"
#endif

double Dms(int degrees, int minutes, double seconds)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

struct Snapshot {
    double north;
    double east;
    double elevation;
    std::string code;
};

class FieldDay : public RawFileFixture {
protected:
    CString RunFieldDay(const char* name, bool enciphered)
    {
        CT2Instrument* instrument = app->GetInstrument();
        CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
        CString path = UseRawFile(name, enciphered);

        // Opening the project.
        raw->WriteJobRecord(1);
        raw->WriteModeRecord(units->GetDirectionFormat(0), units->GetLengthUnit(0), units->GetAngleUnit(0),
            job->scale_factor, instrument->GetEarthCurvature());
        raw->WriteCoordinateSystem("UTM, WGS84", "UTM84-33N");
        raw->WriteNote("Crew: A. Surveyor, B. Rodman");

        // Control keyed in.
        KeyIn(Point("1", 5000.0, 1000.0, 100.0, "CP"));
        KeyIn(Point("2", 5100.0, 1000.0, 101.5, "CP"));
        KeyIn(Point("D1", 5050.0, 1050.0, 100.5, "DESIGN"));

        // Setup on 1, backsight 2.
        instrument->SetObservation(1.55, 4);
        instrument->SetPrismOffset(-0.03, 1);
        setup->Clear();
        setup->SetStationPoint("1");
        setup->SetBacksightPoint("2");
        setup->SetBacksightAzimuth(0.0);
        setup->SetInstrumentHeight(1.55);
        setup->SetReferences({ 0.0, Dms(89, 10, 20.0), 100.0113, 1.8 });
        setup->IsComplete(1);
        raw->WritePrismConstantNote();
        raw->WriteSetupRecords();

        // Side shots, time-stamped.
        raw->SetTimeStamp(1);
        SideShot("100", Dms(45, 30, 0.0), Dms(91, 15, 0.0), 50.0, 1.8, "TREE");
        SideShot("101", Dms(120, 10, 20.0), 88.0, 35.25, 1.8, "No Desc");
        SideShot("102", 200.0, 90.0, 12.5, 2.0, "HYDRANT");
        raw->SetTimeStamp(0);

        // A traverse leg to 200, then the setup moves there.
        TraverseShot("200", 90.0, Dms(90, 30, 0.0), 80.0, 1.8);
        instrument->SetObservation(1.6, 4);
        setup->Clear();
        setup->SetStationPoint("200");
        setup->SetBacksightPoint("1");
        setup->SetInstrumentHeight(1.6);
        setup->SetReferences({ 0.0, Dms(89, 29, 40.0), 80.0, 1.8 });
        setup->SetBacksightAzimuth(0.0);
        setup->IsComplete(1);
        raw->WriteSetupRecords();
        SideShot("201", Dms(300, 15, 30.0), 92.0, 25.5, 1.8, "CURB");
        TraverseShot("202", 180.0, 90.0, 60.0, 1.8);

        // Stakeout of D1 from 200, then a stake shot that stores nothing.
        cogo_point_rec asBuilt = Point("300", 0.0, 0.0, 0.0, "STAKE");
        cogo_obs_rec stakeShot { Dms(310, 10, 0.0), Dms(90, 5, 0.0), 71.2345, 1.8 };
        instrument->ComputeObservedPoint(stakeShot.horizontal_angle, stakeShot.zenith_angle,
            stakeShot.slope_distance, stakeShot.target_height, &asBuilt, 1, nullptr);
        cogo_point_rec station = *setup->GetStationCoords();
        job->observation_kind = 2011;
        cogo_stake_clear(&job->stake);
        database->FindPoint("D1")->ToCogoPoint(&job->stake.design_point);
        job->stake.as_built_point = asBuilt;
        // The stake records go before the stake shot they belong to: the
        // cut sheet report takes a shot's values from the records before it.
        raw->WriteStakeRecords(job);
        raw->WriteStakeShot(&station, &asBuilt, &stakeShot);
        Store(asBuilt);
        job->observation_kind = 2012;
        raw->WriteStakeRecords(job);
        raw->WriteStakeShot(&station, nullptr, &stakeShot);

        // GNSS: a stored point, a staked one and the base.
        cogo_point_rec gnss = Point("400", 5200.1234, 1100.5678, 102.25, "GPS");
        RawGnssEpoch epoch { 101530.25, 48.12345678901, 11.98765432109, 560.1234, 0.012, 0.015, 0.025, 0.8,
            1.2, 4 };
        RawGnssVector vector { 12.5, -3.25, 0.5, { 1e-5, 2e-6, 0.0, 3e-5, 0.0, 4e-5 }, 9 };
        RawGnssOffset noOffset { 0.0, 90.0, 0.0, 0.0, 0.0 };
        raw->WriteGnssShot(&gnss, 2.0, 1.95, epoch, vector, noOffset, 0);
        Store(gnss);
        cogo_point_rec staked = Point("401", 5190.0, 1090.0, 102.0, "GSTAKE");
        raw->WriteGnssShot(&staked, 2.0, 1.95, epoch, RawGnssVector {}, noOffset, 1);
        Store(staked);
        cogo_point_rec base = Point("BASE1", 5300.0, 1200.0, 105.0, "BASE");
        raw->WriteBasePosition(&base, 1.8, 1.75, 48.12, 11.98, 565.0);
        Store(base);

        // The localization.
        job->localization = { 1000.0, 5000.0, 0.125, -0.25, 0.5, 1.00001, 0.05, 0.0001, -0.0002 };
        raw->WriteHorizontalTransform(job);
        raw->WriteVerticalTransform(job, "egm96_15.gtx");
        WritePair("1", 4999.9, 1000.1, 99.95, 0.0123, -0.004);

        // A drawn line from 1 by azimuth and distance.
        cogo_point_rec one = Point("1", 5000.0, 1000.0, 100.0, "CP");
        cogo_obs_rec line { 300.0, 90.0, 20.0, 0.0 };
        cogo_point_rec drawn = Point("500", 0.0, 0.0, 0.0, "LINE");
        cogo_obs_to_point(&line, 180.0, 0.0, &one, 0.0, &drawn);
        raw->WriteAzimuthShot(&one, &drawn, &line);
        Store(drawn);

        // 101 is adjusted, 102 deleted.
        CCgPoint* observed = database->FindPoint("101");
        m_observed101 = { observed->GetY(), observed->GetX(), observed->GetZ(), "" };
        cogo_point_rec adjusted = Point("101", 4982.3456, 1030.4321, 101.234, "No Desc");
        raw->WriteAdjustedPoint(&adjusted);
        Store(adjusted);
        raw->WriteDeletePoint("102");
        database->RemovePoint("102");

        // Notes: one with commas, one too long for a record.
        raw->WriteNote("Weather: sunny, 18C, light wind");
        raw->WriteNote(CString('N', 1100));
        return path;
    }

    void KeyIn(const cogo_point_rec& point)
    {
        Store(point);
        raw->WriteStorePoint(&point);
    }

    cogo_point_rec Observed(
        const char* id, double horizontal, double zenith, double slope, double target, const char* code)
    {
        cogo_point_rec point = Point(id, 0.0, 0.0, 0.0, code);
        EXPECT_EQ(
            app->GetInstrument()->ComputeObservedPoint(horizontal, zenith, slope, target, &point, 1, nullptr),
            1);
        // Stored as measurement stores a shot: measured.
        database->StorePoint(&point, 1, 1, 1, 0, 0, 1, 0, 0, 1);
        return point;
    }

    void SideShot(
        const char* id, double horizontal, double zenith, double slope, double target, const char* code)
    {
        cogo_point_rec point = Observed(id, horizontal, zenith, slope, target, code);
        cogo_obs_rec observation { horizontal, zenith, slope, target };
        raw->WriteSideShot(
            app->GetSetupManager()->GetCurrentSetup()->GetStationCoords(), &point, &observation);
    }

    void TraverseShot(const char* id, double horizontal, double zenith, double slope, double target)
    {
        cogo_point_rec point = Observed(id, horizontal, zenith, slope, target, "TRAV");
        cogo_obs_rec observation { horizontal, zenith, slope, target };
        raw->WriteTraverseShot(
            app->GetSetupManager()->GetCurrentSetup()->GetStationCoords(), &point, &observation, 1);
    }

    // The project's points; "No Desc" stands for no description.
    std::map<std::string, Snapshot> Points() const
    {
        std::map<std::string, Snapshot> points;
        for (int i = 0; i < database->GetPointCount(); ++i) {
            CCgPoint* point = database->GetPointAt(i);
            std::string code = point->GetCode().str();
            if (code == "No Desc")
                code.clear();
            points[point->GetName().str()] = { point->GetY(), point->GetX(), point->GetZ(), code };
        }
        return points;
    }

    static void ExpectSamePoints(
        const std::map<std::string, Snapshot>& actual, const std::map<std::string, Snapshot>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto& [id, want] : expected) {
            auto it = actual.find(id);
            ASSERT_NE(it, actual.end()) << id;
            EXPECT_NEAR(it->second.north, want.north, 1e-6) << id;
            EXPECT_NEAR(it->second.east, want.east, 1e-6) << id;
            EXPECT_NEAR(it->second.elevation, want.elevation, 1e-6) << id;
            EXPECT_EQ(it->second.code, want.code) << id;
        }
    }

    // Starts the database anew, as a project whose point table was lost.
    void EmptyDatabase()
    {
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
    }

    static std::string Golden(const char* name)
    {

        std::string content;
        EXPECT_TRUE(ReadWholeFile(CString((std::string(KW_TESTDATA) + "/raw/" + name).c_str()), content))
            << name;
        return content;
    }

    Snapshot m_observed101 {};
};

TEST_F(FieldDay, PlainRawFileMatchesTheGoldenFile)
{
    CString path = RunFieldDay("fieldday.raw", false);
    EXPECT_EQ(Content(path), Golden("fieldday.raw"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FieldDay, EncipheredRawFileMatchesTheGoldenFileAndReadsAsThePlainOne)
{
    CString path = RunFieldDay("fieldday.rae", true);
    EXPECT_EQ(Content(path), Golden("fieldday.rae"));

    // Record for record the plain file's lines.
    WriteBytes(PathOf("golden.rae"), Golden("fieldday.rae"));
    ASSERT_TRUE(raw->OpenAndProcess(PathOf("golden.rae"), CRawFile::kModeScan));
    CRawFileEditorDlg* editor = app->GetMainFrame()->GetRawFileEditor();
    editor->RemoveAllLines();
    ASSERT_EQ(raw->Process(CRawFile::kModeEditorLoad, CString(), 1), 1);
    WriteBytes(PathOf("golden.raw"), Golden("fieldday.raw"));
    std::vector<std::string> plain = Lines(PathOf("golden.raw"));
    ASSERT_EQ(editor->GetLineCount(), static_cast<int>(plain.size()));
    for (int i = 0; i < editor->GetLineCount(); ++i)
        EXPECT_EQ(editor->GetLine(i).str(), plain[static_cast<size_t>(i)]) << i;
}

TEST_F(FieldDay, ProcessingRebuildsTheDaysPoints)
{
    for (bool enciphered : { false, true }) {
        EmptyDatabase();
        CString path = RunFieldDay(enciphered ? "fieldday.rae" : "fieldday.raw", enciphered);
        std::map<std::string, Snapshot> day = Points();
        ASSERT_EQ(day.size(), 13u); // 1 2 D1 100 101 200 201 202 300 400 401 BASE1 500

        // Scanning changes no point and rebuilds the state: the setup on
        // 200, the heights of the last LS, the next point ID after the last.
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeScan));
        ExpectSamePoints(Points(), day);
        CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
        ASSERT_NE(setup->GetStationPoint(), nullptr);
        EXPECT_STREQ(setup->GetStationPoint()->GetName(), "200");
        CString next;
        app->GetSetupManager()->GetCurrentPointIdText(next);
        EXPECT_STREQ(next, "102");
        EXPECT_EQ(raw->GetSkippedCount(), 0);

        // Recomputing over the day's database changes nothing; with update
        // the same points are computed again.
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecompute));
        ExpectSamePoints(Points(), day);
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecomputeUpdate));
        ExpectSamePoints(Points(), day);

        // From nothing, with update, every point of the day comes back.
        EmptyDatabase();
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecomputeUpdate));
        ExpectSamePoints(Points(), day);

        // From nothing, without update, the adjusted point keeps its
        // observed position: an adjustment replaces an existing point.
        EmptyDatabase();
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecompute));
        std::map<std::string, Snapshot> expected = day;
        expected["101"] = m_observed101;
        ExpectSamePoints(Points(), expected);
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

TEST_F(FieldDay, Sdr33ExportAndCutSheetMatchTheGoldenFiles)
{
    CString path = PathOf("fieldday.raw");
    WriteBytes(path, Golden("fieldday.raw"));
    ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeScan));
    ASSERT_EQ(raw->Process(CRawFile::kModeSdr33, PathOf("fieldday.sdr"), 1), 1);
    EXPECT_EQ(Content(PathOf("fieldday.sdr")), Golden("fieldday.sdr"));
    ASSERT_EQ(raw->Process(CRawFile::kModeCutSheet, PathOf("fieldday.csv"), 1), 1);
    EXPECT_EQ(Content(PathOf("fieldday.csv")), Golden("fieldday_cutsheet.csv"));
}

} // namespace kw_field_day_test
using namespace kw_field_day_test;
