// The new-project assistant's questions after a project is created: the
// coordinate system, and with a total station the first point and the
// setup on it.
#include "StartupFixture.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickDoc.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"

#include <deque>

namespace kw_new_project_assistant_test {

// Every dialog and question of the assistant, in the order met.
std::vector<std::string>* g_met = nullptr;

// A raw file the new project is made from ("Copy Existing Raw File",
// points generated), empty for a new raw file.
std::string g_copiedRawFile;

// A project document that can always be created; its creation stands for
// the document's own steps, the Project Review last among them.
class AssistantDoc : public CKestrelwickDoc {
    DECLARE_DYNCREATE(AssistantDoc)
public:
    int CreateProject(const CString&) override
    {
        if (g_met != nullptr)
            g_met->push_back("Project Review");
        if (!g_copiedRawFile.empty())
            GetApp()->GetRawFile()->OpenAndProcess(g_copiedRawFile.c_str(), CRawFile::kModeRecompute);
        return 1;
    }
};
IMPLEMENT_DYNCREATE(AssistantDoc, CKestrelwickDoc)

// The length unit the crew picks for the new project in Units and Scale
// (0: the default stays).
int g_projectLengthUnit = 0;

// The Units and Scale dialog is noted with its mode.
class AssistantApp : public RecordingApp {
public:
    int ShowUnitsAndScale(int mode) override
    {
        if (g_met != nullptr)
            g_met->push_back("Units and Scale, mode " + std::to_string(mode));
        if (g_projectLengthUnit != 0) {
            GetUnitsSettings()->SetDistanceUnits(g_projectLengthUnit, 0);
            return IDOK;
        }
        return IDCANCEL;
    }
};

class NewProjectAssistantTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        app.reset();
        app = std::make_unique<AssistantApp>();
        app->SetAppDirectory(appFolder.c_str());
        g_met = &asked;
        app->SetLayout(1947);
        app->AddDocTemplate(new CSingleDocTemplate(
            20, RUNTIME_CLASS(AssistantDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CKestrelwickView)));
        rawPath = root + "/Job1.raw";
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath.c_str(), 1));
        app->SetPointDatabase(&database);
        // Yes/No questions answer from the queue (No when it is empty);
        // every box is noted.
        previous = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT) {
            asked.push_back(std::string(caption) + ": " + std::string(text));
            if (answers.empty())
                return static_cast<int>(IDNO);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        g_met = nullptr;
        g_projectLengthUnit = 0;
        g_copiedRawFile.clear();
        SetMessageBoxHandler(std::move(previous));
        app->GetRawFile()->Close();
        app->SetPointDatabase(nullptr);
        StartupTest::TearDown();
    }

    std::string rawPath;
    CPointDatabase database;
    MessageBoxHandler previous;
    std::deque<int> answers;
    std::vector<std::string> asked;
};

// The project is created and reviewed, then its units and scale are asked
// for, before the first question.
const std::string kReview = "Project Review";
const std::string kUnits = "Units and Scale, mode 1";
const std::string kCoordinateSystem = "Kestrelwick Assistant: Would you like to define a coordinate system now?";
// Yes to the coordinate system opens its settings, which need the
// coordinate system dictionary (none in this application folder).
const std::string kNoDictionary = "Coordinate System Settings: Unable to open coordinate system files.";
const std::string kNewPoint = "Kestrelwick Assistant: Would you like to create a new point now?";
const std::string kSetup = "Kestrelwick Assistant: Would you like to setup the instrument at the new point?";
const std::string kNotConnected = "Total Station Orientation: Unable to perform an orientation due to "
                                  "communication not having been established with the total station.";

TEST_F(NewProjectAssistantTest, QuestionsFollowTheInstrumentAndTheAnswers)
{
    struct Case {
        const char* name;
        int instrumentType;
        std::deque<int> answers;
        bool storeTheFirstPoint; // OK in the store point dialog, else Cancel
        std::vector<std::string> asked;
        int assistantSetup;
    };
    const Case cases[] = {
        // No total station: only the coordinate system.
        { "no instrument", 64, { IDYES, IDOK }, false, { kReview, kUnits, kCoordinateSystem, kNoDictionary }, 0 },
        { "GPS rover", 4, { IDNO }, false, { kReview, kUnits, kCoordinateSystem }, 0 },
        // A total station: the first point, then the setup on it.
        { "point not wanted", 2, { IDNO, IDNO }, false, { kReview, kUnits, kCoordinateSystem, kNewPoint }, 0 },
        { "point cancelled", 2, { IDNO, IDYES }, false, { kReview, kUnits, kCoordinateSystem, kNewPoint }, 0 },
        { "point, no setup", 2, { IDNO, IDYES, IDNO }, true,
            { kReview, kUnits, kCoordinateSystem, kNewPoint, kSetup }, 0 },
        // The demonstration total station is not connected: the orientation
        // says so.
        { "point and setup", 3, { IDYES, IDOK, IDYES, IDYES }, true,
            { kReview, kUnits, kCoordinateSystem, kNoDictionary, kNewPoint, kSetup, kNotConnected }, 1 },
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetInstrumentType(c.instrumentType);
        answers = c.answers;
        asked.clear();
        // The saved default occupied point, still linked to an old point.
        cogo_point_rec* occupied = app->GetDefaultOccupiedPoint();
        occupied->link = 12345;
        const std::string id = std::to_string(100 + stored);
        std::snprintf(occupied->id, sizeof occupied->id, "%s", id.c_str());
        std::string caption;
        // The instrument selection comes first; this test leaves it as it
        // found it.
        UiQueueIdleAction([] {
            if (auto* selection = dynamic_cast<CInstrumentSelectDlg*>(CWnd::GetActiveWindow()))
                selection->EndDialog(IDCANCEL);
        });
        if (c.instrumentType == 2 || c.instrumentType == 3) {
            UiQueueIdleAction([&] {
                auto* store = dynamic_cast<CDlgEditPnts*>(CWnd::GetActiveWindow());
                if (store == nullptr)
                    return;
                caption = std::string(store->GetCaption());
                store->GetDlgItem(CDlgEditPnts::IdAxis1)->SetWindowText("5000.5");
                store->GetDlgItem(CDlgEditPnts::IdAxis2)->SetWindowText("2000.25");
                store->SendMessage(WM_COMMAND, c.storeTheFirstPoint ? IDOK : IDCANCEL, 0);
            });
        }
        EXPECT_EQ(app->NewProjectAssistant((root + "/Job1/").c_str()), 1);
        UiPumpUntilIdle();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(app->GetSetupManager()->IsAssistantSetup(), c.assistantSetup);
        const std::string raw = ReadBytes(rawPath);
        const std::string settings = ReadBytes(SettingsPath());
        if (c.storeTheFirstPoint) {
            ++stored;
            // Stored under the saved ID, not the next point ID, as a new
            // point; noted in the raw file and saved as the default.
            EXPECT_EQ(caption, "Store Point");
            CCgPoint* point = database.FindPoint(id.c_str());
            ASSERT_NE(point, nullptr);
            EXPECT_DOUBLE_EQ(point->GetY(), 5000.5);
            EXPECT_NE(raw.find("SP,PN" + id + ","), std::string::npos) << raw;
            EXPECT_NE(settings.find("OcID=" + id + "\r\n"), std::string::npos) << settings;
            EXPECT_NE(occupied->link, 12345);
        } else {
            EXPECT_EQ(database.FindPoint(id.c_str()), nullptr);
            EXPECT_EQ(raw.find("SP,"), std::string::npos) << raw;
        }
    }
    EXPECT_EQ(stored, 2);
}

// The saved first point is kept in the default length unit: a new project
// in metres is offered it in metres, and what is stored there is saved back
// in the default unit.
TEST_F(NewProjectAssistantTest, TheFirstPointIsOfferedInTheNewProjectsUnit)
{
    CUnitsSettings* units = app->GetUnitsSettings();
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 1);
    g_projectLengthUnit = CUnitsSettings::kUnitMetre;
    app->SetInstrumentType(2);
    cogo_point_rec* occupied = app->GetDefaultOccupiedPoint();
    occupied->link = 0;
    std::snprintf(occupied->id, sizeof occupied->id, "%s", "500");
    occupied->north = 2000000.123;
    occupied->east = 6000000.456;
    occupied->elevation = 100.0;
    answers = { IDNO, IDYES, IDNO };
    UiQueueIdleAction([] {
        if (auto* selection = dynamic_cast<CInstrumentSelectDlg*>(CWnd::GetActiveWindow()))
            selection->EndDialog(IDCANCEL);
    });
    UiQueueIdleAction([] {
        if (auto* store = dynamic_cast<CDlgEditPnts*>(CWnd::GetActiveWindow()))
            store->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(app->NewProjectAssistant((root + "/Job1/").c_str()), 1);
    UiPumpUntilIdle();
    const double metresPerUsFoot = 1200.0 / 3937.0;
    CCgPoint* point = database.FindPoint("500");
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetY(), 2000000.123 * metresPerUsFoot, 1e-6);
    EXPECT_NEAR(point->GetX(), 6000000.456 * metresPerUsFoot, 1e-6);
    EXPECT_NEAR(point->GetZ(), 100.0 * metresPerUsFoot, 1e-6);
    EXPECT_NEAR(occupied->north, 2000000.123, 1e-6);
    EXPECT_NEAR(occupied->east, 6000000.456, 1e-6);
}

// A new project made from an existing raw file keeps the units, scale
// factor and curvature switch of the file's last mode record, in which its
// points were computed: the mode record the opened project writes carries
// them, not the defaults (which would make the same coordinates read in
// metres).
TEST_F(NewProjectAssistantTest, AProjectMadeFromAnExistingRawFileKeepsItsLastModeRecordsUnits)
{
    CUnitsSettings* units = app->GetUnitsSettings();
    units->SetDistanceUnits(CUnitsSettings::kUnitMetre, 1);
    units->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 1);
    app->SetDefaultScale(1.0);
    app->GetInstrument()->SetDefaultCorrections(0);
    app->SetInstrumentType(64);
    app->GetRawFile()->Close();
    WriteBytes(rawPath,
        "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\r\nMO,AD0,UN2,SF0.999620,EC1,EO0.0,AU1\r\n"
        "SP,PN1,N 500.0000,E 500.0000,EL10.0000,--\r\n");
    g_copiedRawFile = rawPath;
    UiQueueIdleAction([] {
        if (auto* selection = dynamic_cast<CInstrumentSelectDlg*>(CWnd::GetActiveWindow()))
            selection->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(app->NewProjectAssistant((root + "/Job1/").c_str()), 1);
    UiPumpUntilIdle();
    EXPECT_EQ(asked, (std::vector<std::string> { kReview, kUnits, kCoordinateSystem }));
    EXPECT_EQ(units->GetLengthUnit(0), CUnitsSettings::kUnitUsFoot);
    EXPECT_EQ(CUnitsSettings::GetBaseAngleUnit(units->GetAngleUnit(0)), CUnitsSettings::kUnitGons);
    EXPECT_NEAR(app->GetJobSettings()->scale_factor, 0.99962, 1e-9);
    EXPECT_EQ(app->GetInstrument()->GetEarthCurvature(), 1);
    const std::string raw = ReadBytes(rawPath);
    const size_t last = raw.rfind("MO,");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(raw.substr(last, raw.find("\r\n", last) - last), "MO,AD0,UN2,SF0.999620,EC1,EO0.0,AU1") << raw;
}

} // namespace kw_new_project_assistant_test
using namespace kw_new_project_assistant_test;
