// Checking a record, as the raw file editor does before it saves an edit,
// changes nothing the crew works with: the station setup, the remembered
// heights, the instrument, units and systems stay as the raw file left
// them, so the next shot is reduced from the station the crew stands on.
// A re-coordination then gives the live state the records compute.
//
// The site: control 1 (N 5000 E 1000) with 2 due north of it, and 3, 59 m
// from 1 at azimuth 45. The day's raw file sets up on 1 (backsight 2), then
// on 3 (backsight 1), where the crew stands now.
#include "records/tests/WindowFixture.h"

#include "measure/tests/VirtualSite.h"

#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "measure/CSetupManager.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <cmath>
#include <string>
#include <vector>

namespace kw_checked_records_live_state_test {

using fieldday::kDegree;
using fieldday::SitePoint;

const SitePoint kFirstStation { "1", 5000.0, 1000.0, 100.0 };
const SitePoint kFirstBacksight { "2", 5100.0, 1000.0, 101.0 };
// 59 m from 1 at azimuth 45.
const SitePoint kStation { "3", 5000.0 + 59.0 * std::sqrt(0.5), 1000.0 + 59.0 * std::sqrt(0.5), 101.2 };

// The raw file rows of the two setups' orientations.
constexpr int kFirstBkRow = 5;
constexpr int kCurrentBkRow = 8;
const char* const kFirstBk = "BK,OP1,BP2,BS0.0000,BC0.0000";
const char* const kCurrentBk = "BK,OP3,BP1,BS225.0000,BC0.0000";

std::vector<std::string> SiteRecords()
{
    return { "MO,AD0,UN1,SF1.00000000,EC0,EO0.0,AU0", "SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP",
        "SP,PN2,N 5100.0000,E 1000.0000,EL101.0000,--CP", "SP,PN3,N 5041.7193,E 1041.7193,EL101.2000,--CP",
        "LS,HI1.600,HR1.800", kFirstBk, "SS,OP1,FP10,AR90.0000,ZE90.0000,SD10.0000,--A", "LS,HI1.600,HR2.000",
        kCurrentBk, "SS,OP3,FP20,AR45.0000,ZE90.0000,SD12.0000,--B" };
}

// Where a reading from `station` lands, oriented on `backsight` with the
// circle reading `backsightCircle` there: decimal degrees, metres, no
// curvature, scale factor 1.
SitePoint Reduce(const SitePoint& station, const SitePoint& backsight, double backsightCircle,
    double instrumentHeight, double circle, double zenith, double slope, double targetHeight)
{
    const double orientation = std::atan2(backsight.east - station.east, backsight.north - station.north);
    const double azimuth = orientation + (circle - backsightCircle) * kDegree;
    const double z = zenith * kDegree;
    const double horizontal = slope * std::sin(z);
    return { "", station.north + horizontal * std::cos(azimuth), station.east + horizontal * std::sin(azimuth),
        station.elevation + instrumentHeight + slope * std::cos(z) - targetHeight };
}

class CheckedRecords : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        app->SetPointIdRangeMin(1);
        app->SetPointIdRangeMax(999999);
        app->SetPromptNewDesc(0);
        for (const SitePoint& p : { kFirstStation, kFirstBacksight, kStation })
            Store(Point(p.id.c_str(), p.north, p.east, p.elevation, "CP"));
        setup = app->GetSetupManager();
    }

    // The day's raw file, opened as the project opens it.
    CString OpenProject(const char* name)
    {
        std::string bytes;
        for (const std::string& record : SiteRecords())
            bytes += record + "\r\n";
        WriteBytes(PathOf(name), bytes);
        return UseRawFile(name);
    }

    void OpenEditor()
    {
        editor = app->GetMainFrame()->GetRawFileEditor();
        editor->ShowModeless(1);
        editor->LoadRawFile();
        UiPumpUntilIdle();
    }

    // Scrolls the row into sight, as the crew does, and clicks it.
    void ClickRow(int row)
    {
        editor->GetGrid().EnsureVisible(row, 0);
        UiPumpUntilIdle();
        CRect cell;
        ASSERT_TRUE(editor->GetGrid().GetCellRect(row, 0, &cell));
        UiClick(editor->GetGrid().GetSafeHwnd(), cell.left + 10, cell.CenterPoint().y);
        UiPumpUntilIdle();
    }

    // Edit on `row`, the record box typed over with `text` (or left as it
    // is), Save, and `answer` to the save question.
    void EditAndSave(int row, const char* text, int answer)
    {
        ClickRow(row);
        ASSERT_EQ(editor->GetSelectedRow(), row);
        Press(editor, CRawFileEditorDlg::IDC_EDIT_RECORD);
        if (text != nullptr) {
            editor->GetRecordBox().SetSel(0, -1);
            editor->GetRecordBox().ReplaceSel(text);
            UiPumpUntilIdle();
        }
        answers = { answer };
        shown.clear();
        Press(editor, CRawFileEditorDlg::IDC_SAVE_CHANGES);
        ASSERT_FALSE(editor->IsEditing());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Raw file edited at row " + std::to_string(row + 1)
                + ".\r\nPress Yes to Save changes, No to cancel changes");
    }

    void Reprocess()
    {
        ASSERT_TRUE(Enabled(editor->GetButton3()));
        UiClickCenter(editor->GetButton3()->GetSafeHwnd());
        UiPumpUntilIdle();
    }

    void CloseEditor()
    {
        UiClickCenter(editor->GetButton2()->GetSafeHwnd());
        UiPumpUntilIdle();
        ASSERT_FALSE(Visible(editor));
    }

    // A side shot as the instrument bar stores it, under `id`.
    CCgPoint* SideShot(const char* id, double circle, double zenith, double slope, double targetHeight)
    {
        setup->SetNextPointId(id, 0);
        cogo_obs_rec o { circle, zenith, slope, targetHeight };
        EXPECT_EQ(setup->StoreSideshotAuto(&o), 1) << id;
        return database->FindPoint(id);
    }

    static void ExpectAt(CCgPoint* point, const SitePoint& truth)
    {
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->GetY(), truth.north, 1e-4);
        EXPECT_NEAR(point->GetX(), truth.east, 1e-4);
        EXPECT_NEAR(point->GetZ(), truth.elevation, 1e-4);
    }

    CSetupManager* setup = nullptr;
    CRawFileEditorDlg* editor = nullptr;
};

// An earlier setup's BK saved unchanged, or the current one corrected, and
// the question answered: the next side shot is reduced from station 3 with
// the orientation in force (a saved correction takes effect when the file
// is re-coordinated) and written with its OP.
TEST_F(CheckedRecords, TheShotAfterACheckedOrientationIsReducedFromTheCrewsStation)
{
    const struct {
        const char* name;
        int row;
        const char* text; // null: saved as it stands
        int answer;
        bool reprocess;
        double circleInForce; // the backsight circle reading the shot is oriented with
        double circleOfRecords; // the one the raw file holds before the shot
    } cases[] = {
        { "old BK, No", kFirstBkRow, nullptr, IDNO, false, 0.0, 0.0 },
        { "old BK, Yes", kFirstBkRow, nullptr, IDYES, false, 0.0, 0.0 },
        { "old BK, Yes, reprocessed", kFirstBkRow, nullptr, IDYES, true, 0.0, 0.0 },
        { "current BK corrected, No", kCurrentBkRow, "BK,OP3,BP1,BS225.0000,BC10.0000", IDNO, false, 0.0, 0.0 },
        { "current BK corrected, Yes", kCurrentBkRow, "BK,OP3,BP1,BS225.0000,BC10.0000", IDYES, false, 0.0, 10.0 },
        { "current BK corrected, Yes, reprocessed", kCurrentBkRow, "BK,OP3,BP1,BS225.0000,BC10.0000", IDYES, true,
            10.0, 10.0 },
    };
    int number = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        number += 100;
        const std::string file = "day" + std::to_string(number) + ".raw";
        const CString path = OpenProject(file.c_str());
        OpenEditor();
        ASSERT_STREQ(editor->GetLine(c.row), c.row == kFirstBkRow ? kFirstBk : kCurrentBk);
        EditAndSave(c.row, c.text, c.answer);
        if (c.reprocess)
            Reprocess();
        CloseEditor();

        const std::string id = std::to_string(number);
        const SitePoint truth = Reduce(kStation, kFirstStation, c.circleInForce, 1.6, 30.0, 85.0, 20.0, 2.0);
        ExpectAt(SideShot(id.c_str(), 30.0, 85.0, 20.0, 2.0), truth);
        const std::vector<std::string> lines = Lines(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(0, 9 + id.size() + 1), "SS,OP3,FP" + id + ",");
        CCgPoint* station = setup->GetCurrentSetup()->GetStationPoint();
        ASSERT_NE(station, nullptr);
        EXPECT_STREQ(station->GetName(), "3");

        // The file re-coordinated: the shot is where the records put it,
        // where it was stored unless a saved correction stands before it.
        ASSERT_EQ(raw->Process(CRawFile::kModeRecomputeUpdate, CString(), 1), 1);
        ExpectAt(database->FindPoint(id.c_str()),
            Reduce(kStation, kFirstStation, c.circleOfRecords, 1.6, 30.0, 85.0, 20.0, 2.0));
    }
}

// The earlier setup's LS checked and declined: the heights remembered for
// the raw file stay the current ones, so when the crew then changes the rod
// to that earlier height the shot's LS record is written, and the
// re-coordinated elevation is the one measured.
TEST_F(CheckedRecords, AnOldHeightRecordCheckedLeavesTheRememberedHeights)
{
    const CString path = OpenProject("heights.raw");
    OpenEditor();
    ASSERT_STREQ(editor->GetLine(4), "LS,HI1.600,HR1.800");
    EditAndSave(4, nullptr, IDNO);
    CloseEditor();

    const SitePoint truth = Reduce(kStation, kFirstStation, 0.0, 1.6, 120.0, 92.0, 15.0, 1.8);
    ExpectAt(SideShot("300", 120.0, 92.0, 15.0, 1.8), truth);
    const std::vector<std::string> lines = Lines(path);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "LS,HI1.600,HR1.800");
    EXPECT_EQ(lines.back().substr(0, 12), "SS,OP3,FP300");

    ASSERT_EQ(raw->Process(CRawFile::kModeRecomputeUpdate, CString(), 1), 1);
    ExpectAt(database->FindPoint("300"), truth);
}

// What the crew works with, as text: the station setup, the instrument's
// height and last observed point, the units, scale factor and systems, the
// localization and the next point ID.
std::string LiveState(CKestrelwickApp& app)
{
    CT2Setup* current = app.GetSetupManager()->GetCurrentSetup();
    CCgPoint* station = current->GetStationPoint();
    CCgPoint* backsight = current->GetBacksightPoint();
    const cogo_obs_rec references = current->GetReferences();
    cogo_point_rec observed;
    cogo_point_init(&observed);
    app.GetInstrument()->GetLastObservedPoint(&observed);
    CUnitsSettings* units = app.GetUnitsSettings();
    const LTParameters& localization = app.GetJobSettings()->localization;
    CString id;
    app.GetSetupManager()->GetCurrentPointIdText(id);
    char text[1024];
    std::snprintf(text, sizeof text,
        "station %s backsight %s azimuth %.6f references %.6f %.6f %.4f %.4f HI %.4f | instrument HI %.4f last "
        "%s %.4f %.4f | units %d %d %d SF %.8f EC %d | systems %s %s | localization %.4f %.4f %.6f | next %s",
        station != nullptr ? station->GetName().c_str() : "-", backsight != nullptr ? backsight->GetName().c_str() : "-",
        current->GetBacksightAzimuth(), references.horizontal_angle, references.zenith_angle,
        references.slope_distance, references.target_height, current->GetInstrumentHeight(),
        app.GetInstrument()->GetObservation(4), observed.id, observed.north, observed.east, units->GetAngleUnit(0),
        units->GetLengthUnit(0), units->GetDirectionFormat(0), cogo_get_scale_factor(),
        app.GetInstrument()->GetEarthCurvature(), app.GetHorizontalSystem().c_str(),
        app.GetVerticalSystem().c_str(), localization.translation_north, localization.translation_east,
        localization.scale, id.c_str());
    return text;
}

// Every record type the re-coordination reads, checked well formed: the
// check tells it reads and changes nothing of the live state, and the
// heights remembered for the raw file are still the current ones (a shot
// with them writes no new LS record).
TEST_F(CheckedRecords, ACheckOfAnyRecordTypeChangesNothingLive)
{
    const CString path = OpenProject("types.raw");
    setup->SetNextPointId("500", 0);
    const std::string before = LiveState(*app);
    const char* records[] = {
        "MO,AD1,UN0,SF0.99960000,EC1,EO0.0,AU1",
        "CS,HZ,ZN1,ZNEPSG:32633",
        "EP,TM12:00:00.0000,LA48.00000000000,LN11.00000000000,HT500.0000,RN0.0100,RE0.0100,RV0.0200",
        "BP,PN0,LA48.00000000000,LN11.00000000000,HT500.0000,SG0",
        "GO,PN400,AZ45.00000,ZE95.00000,SD2.5000,HI1.500,HR0.000,--",
        "SP,PN77,N 1.0000,E 2.0000,EL3.0000,--X",
        "OC,OP77,N 1.0000,E 2.0000,EL3.0000,--X",
        "GS,PN78,N 1.0000,E 2.0000,EL3.0000,--X",
        "AP,PN79,N 1.0000,E 2.0000,EL3.0000,--X",
        "DP,PN10",
        kFirstBk,
        "BR,OP1,BP2,AR10.0000,ZE91.0000,SD100.0000",
        "LS,HI9.999,HR8.888",
        "HA,N 1.0000,E 2.0000,TH3.0000,TE4.0000,RT5.0000,SC1.5000",
        "VA,N 1.0000,E 2.0000,EL3.0000,LZ4.0000,SO5.0000,SA6.0000,GNegm96_15.gtx",
        "CT,PN1,DM3",
        "RP,PN1,N 1.0000,E 2.0000,EL3.0000",
        "SS,OP1,FP81,AR90.0000,ZE90.0000,SD10.0000,--A",
        "SK,OP1,FP82,AR90.0000,ZE90.0000,SD10.0000,--A",
        "TR,OP1,FP83,AR90.0000,ZE90.0000,SD10.0000,--A",
        "OB,OP1,FP84,AZ90.0000,ZE90.0000,SD10.0000,--A",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        char text[CRawFileReader::kBufferSize];
        std::snprintf(text, sizeof text, "%s", record);
        EXPECT_EQ(raw->InterpretRecord(text, nullptr), 1);
        EXPECT_EQ(LiveState(*app), before);
    }
    for (const char* id : { "77", "78", "79", "81", "82", "83", "84" })
        EXPECT_EQ(database->FindPoint(id), nullptr) << id;

    const size_t written = Lines(path).size();
    EXPECT_EQ(raw->WriteInstrumentHeights(1.6, 2.0, 0), 1);
    EXPECT_EQ(Lines(path).size(), written);
}

} // namespace kw_checked_records_live_state_test
using namespace kw_checked_records_live_state_test;
