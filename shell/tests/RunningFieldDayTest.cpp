// Staking a point in the running program, on the desktop and on both
// hand-held screens: the program started as its main starts it, the project
// opened, the Total Station Demo connected and set up, the point staking
// opened from the main menu by clicks, the turning dialog continued, a shot
// typed in, and then the stake bar used as a surveyor uses it: its buttons
// as the idle update leaves them (Close, Settings and Store Point always
// enabled, Staking Information for a point, Recenter once a position is
// known), Enter on the bar stores the point, the results and the store
// dialog are confirmed, the bar returns to the point staking dialog, and a
// second staking is left with the bar's Close. The staked point must lie
// where the site has the rod, and the raw file must hold its stake records.
#include "ProjectFixture.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CAreaDefineToolbar.h"
#include "shell/DlgNewProj.h"
#include "shell/MessageDlg.h"
#include "shell/UnitSettingsDlg.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CDlgManualShot.h"
#include "measure/CDlgTargetHeight.h"
#include "measure/COrientResultDlg.h"
#include "measure/COrientSetupDlg.h"
#include "records/CFigureDatabase.h"
#include "shell/DlgStart.h"
#include "records/CProjectReviewDlg.h"
#include "shell/KestrelwickView.h"
#include "shell/ViewControlDlg.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "platform/base/MessageBox.h"
#include "model/CPointDatabase.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/OptionsDlg.h"
#include "shell/ReportViewerDlg.h"
#include "shell/TopoToolbar1.h"
#include "cogotools/CInverseToolbar.h"
#include "mapview/CNDCView.h"
#include "platform/scene/SceneCamera.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "stakeout/CLineStakeDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStkPntDlg.h"
#include "stakeout/CZeroPlateDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace kw_running_field_day_test {

constexpr double kPi = 3.14159265358979323846;

// The site: the station, its backsight due north, the design point, and
// where the rod is set down near it.
struct SitePoint {
    const char* id;
    double north, east, elevation;
};
constexpr SitePoint kStation { "1", 5000.0, 1000.0, 100.0 };
constexpr SitePoint kBacksight { "2", 5100.0, 1000.0, 101.0 };
constexpr SitePoint kDesign { "501", 5020.0, 1010.0, 100.20 };
constexpr SitePoint kRod { "", 5020.012, 1009.985, 100.264 };
constexpr double kInstrumentHeight = 1.5;
constexpr double kTargetHeight = 1.6;

// The reading of the rod from the station: horizontal circle (the backsight
// reads 0 on north), zenith angle and slope distance, as typed into the
// manual shot (radians, marked with "r").
struct Reading {
    std::string horizontal, zenith, slope;
};
Reading ReadRod(const SitePoint& rod, double targetHeight = kTargetHeight)
{
    const double dn = rod.north - kStation.north;
    const double de = rod.east - kStation.east;
    const double dz = rod.elevation + targetHeight - kStation.elevation - kInstrumentHeight;
    const double horizontal = std::hypot(dn, de);
    double azimuth = std::atan2(de, dn);
    if (azimuth < 0.0)
        azimuth += 2.0 * kPi;
    const double zenith = std::atan2(horizontal, dz);
    char text[3][64];
    std::snprintf(text[0], sizeof text[0], "%.12fr", azimuth);
    std::snprintf(text[1], sizeof text[1], "%.12fr", zenith);
    std::snprintf(text[2], sizeof text[2], "%.5f", std::hypot(horizontal, dz));
    return { text[0], text[1], text[2] };
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program's own message boxes shown, as the running program shows
// them, for as long as this lives.
class BoxesShown {
public:
    BoxesShown()
        : m_previous(SetMessageBoxPresenter(nullptr))
    {
        InstallMessageDlgPresenter();
    }
    ~BoxesShown() { SetMessageBoxPresenter(std::move(m_previous)); }
    BoxesShown(const BoxesShown&) = delete;
    BoxesShown& operator=(const BoxesShown&) = delete;

private:
    MessageBoxHandler m_previous;
};

struct FieldDayLayout {
    const char* name;
    const char* option;
};

template <class T> T* Active()
{
    return ActiveDialog<T>();
}

} // namespace kw_running_field_day_test
using namespace kw_running_field_day_test;

class RunningFieldDayTest : public ProjectTest, public ::testing::WithParamInterface<FieldDayLayout> {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        UiSetManualClock(true);
        CDlgManualShot::ForgetRememberedObservation();
    }
    void TearDown() override
    {
        if (app && app->GetInstrument() != nullptr)
            app->GetInstrument()->Disconnect();
        ProjectTest::TearDown();
        UiSetManualClock(false);
    }

    void Start()
    {
        ASSERT_TRUE(Create("Site"));
        doc->OnNewDocument();
        app->SetProjectDoc(nullptr);
        doc.reset();
        app->SetRecentProject("Site");
        CommandLine({ "kestrelwick", GetParam().option });
        ASSERT_TRUE(app->InitInstance());
        OpenRecentProjectAtStartUp();
        ASSERT_EQ(app->IsProjectOpen(), 1);
        frame = app->GetMainFrame();
        stake = frame->GetStakeBar();
        database = app->GetPointDatabase();
        ASSERT_NE(database, nullptr);
        UiPumpUntilIdle();
    }

    // The program started with no project: from the project manager it
    // shows, New Project, the name typed, its review confirmed, and the
    // new-project assistant answered on its own windows: the units and
    // scale accepted, no
    // coordinate system, the instrument left for later, no first point.
    void StartWithNewProject()
    {
        app->SetProjectDoc(nullptr);
        doc.reset();
        CommandLine({ "kestrelwick", GetParam().option });
        // The assistant's questions are answered on its boxes, by clicks.
        boxes.reset();
        BoxesShown shown;
        // "No" on the box that asks the question.
        auto no = [](const char* question) {
            return [question] {
                auto* box = Active<CMessageDlg>();
                ASSERT_NE(box, nullptr) << question;
                CString asked;
                box->GetDlgItem(CMessageDlg::IDC_PROMPT)->GetWindowText(asked);
                EXPECT_EQ(std::string(asked), question);
                UiClickCenter(box->GetButton2()->GetSafeHwnd());
            };
        };
        RunSteps({ [] {
                      auto* manager = Active<CDlgStart>();
                      ASSERT_NE(manager, nullptr);
                      ClickButton(manager->GetDlgItem(CDlgStart::IdNewProject));
                  },
            [] {
                auto* ask = Active<CDlgNewProj>();
                ASSERT_NE(ask, nullptr);
                TypeInto(&ask->GetNameBox(), "Site");
                UiKeyPress(VK_RETURN);
            },
            [] {
                auto* review = Active<CProjectReviewDlg>();
                ASSERT_NE(review, nullptr);
                ClickButton(review->GetButton1());
            },
            [] {
                auto* units = Active<CUnitSettingsDlg>();
                ASSERT_NE(units, nullptr);
                ClickButton(units->GetButton1());
            },
            no("Would you like to define a coordinate system now?"),
            [] {
                auto* selection = Active<CInstrumentSelectDlg>();
                ASSERT_NE(selection, nullptr);
                ClickButton(selection->GetButton2());
            },
            // The first point is offered only with a total station chosen.
            [no] {
                if (Active<CMessageDlg>() != nullptr)
                    no("Would you like to create a new point now?")();
            } });
        ASSERT_TRUE(app->InitInstance());
        UiPumpUntilIdle();
        boxes = std::make_unique<MessageBoxRecorder>(IDOK);
        ASSERT_EQ(app->IsProjectOpen(), 1);
        ASSERT_NE(app->GetProjectDoc(), nullptr);
        ASSERT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "Site");
        ASSERT_TRUE(std::filesystem::is_directory(data + "Site"));
        frame = app->GetMainFrame();
        stake = frame->GetStakeBar();
        database = app->GetPointDatabase();
        ASSERT_NE(database, nullptr);
        UiPumpUntilIdle();
    }

    // Control and the design point in the project, the demonstration total
    // station connected with the crew's heights, and the setup on 1 with
    // the backsight on 2.
    void SetUpStation()
    {
        for (const SitePoint* p : { &kStation, &kBacksight, &kDesign }) {
            cogo_point_rec record;
            cogo_point_init(&record);
            std::snprintf(record.id, sizeof record.id, "%s", p->id);
            record.north = p->north;
            record.east = p->east;
            record.elevation = p->elevation;
            ASSERT_EQ(database->StorePoint(&record, 1, 1, p == &kDesign ? 2 : 7, 0, 0, 1, 0, 0, 1), 1) << p->id;
        }
        // Instrument Selection from the main menu's Settings page: the Total
        // Station Demo, Connect.
        app->GetInstrument()->SetShowWaitWindows(0);
        RunSteps({ [] { UiClickCenter(Active<CMenuDlg>()->GetEntryButton(1)->GetSafeHwnd()); },
            [] { UiClickCenter(Active<CMenuDlg>()->GetEntryButton(2)->GetSafeHwnd()); },
            [] {
                auto* selection = Active<CInstrumentSelectDlg>();
                ASSERT_NE(selection, nullptr);
                UiClickCenter(selection->GetDlgItem(CInstrumentSelectDlg::IdTotalStationDemo)->GetSafeHwnd());
            },
            [] { UiClickCenter(Active<CInstrumentSelectDlg>()->GetButton1()->GetSafeHwnd()); },
            // The menu comes back after the connection and goes to the map.
            BackToTheMap() });
        ClickButton(app->GetTopoToolbar1()->GetDlgItem(CTopoToolbar1::IdOptions));
        UiPumpUntilIdle();
        CT2Instrument* instrument = app->GetInstrument();
        ASSERT_EQ(app->GetInstrumentType(), 3);
        ASSERT_EQ(instrument->IsConnected(), 1);
        if (!directSetup)
            return;
        instrument->SetObservation(kInstrumentHeight, 4);
        instrument->SetObservation(kTargetHeight, 1);
        instrument->SetTargetHeightMode(1);
        CT2Setup* current = app->GetSetupManager()->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint(kStation.id);
        current->SetBacksightPoint(kBacksight.id);
        current->SetBacksightAzimuth(0.0);
        current->SetInstrumentHeight(kInstrumentHeight);
        current->SetReferences({ 0.0, 89.5, 100.0, kTargetHeight });
        ASSERT_EQ(current->IsComplete(1), 1);
        app->SetStakeAddToId("1000");
        frame->ApplyToolbarMode();
        UiPumpUntilIdle();
    }

    static void ClickButton(CWnd* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsWindowVisible());
        ASSERT_TRUE(button->IsWindowEnabled()) << ::GetDlgCtrlID(button->GetSafeHwnd());
        UiClickCenter(button->GetSafeHwnd());
    }
    static void TypeInto(CWnd* box, const std::string& text)
    {
        ASSERT_NE(box, nullptr);
        box->SetFocus();
        box->SetWindowText("");
        UiTypeText(text.c_str());
    }

    // The main menu from the coding bar's menu button, its Staking page,
    // Stake Points; the design point typed and staked; the turning dialog
    // continued. The bar settles.
    void OpenPointStaking()
    {
        std::vector<std::function<void()>> steps {
            [] { UiClickCenter(Active<CMenuDlg>()->GetEntryButton(5)->GetSafeHwnd()); },
            [] { UiClickCenter(Active<CMenuDlg>()->GetEntryButton(0)->GetSafeHwnd()); }
        };
        for (auto& step : OfferDesignPoint())
            steps.push_back(step);
        RunSteps(steps);
        ClickButton(app->GetTopoToolbar1()->GetDlgItem(CTopoToolbar1::IdOptions));
        UiPumpUntilIdle();
        SettleStakeBar();
    }
    // In the point staking dialog: the design point typed, Stake Point, and
    // the turning dialog continued.
    static std::vector<std::function<void()>> OfferDesignPoint()
    {
        return { [] {
                    auto* dialog = Active<CStkPntDlg>();
                    ASSERT_NE(dialog, nullptr);
                    TypeInto(dialog->GetDlgItem(CStkPntDlg::IdPointId), kDesign.id);
                },
            [] { UiKeyPress(VK_TAB); },
            [] { ClickButton(Active<CStkPntDlg>()->GetButton1()); },
            [] {
                auto* turning = Active<CZeroPlateDlg>();
                ASSERT_NE(turning, nullptr);
                UiClickCenter(turning->GetButton1()->GetSafeHwnd());
            } };
    }
    void SettleStakeBar()
    {
        UiPumpUntilIdle();
        ASSERT_EQ(frame->GetToolbarMode(), 7);
        ASSERT_TRUE(stake->IsWindowVisible());
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        ASSERT_EQ(stake->IsReady(), 1);
    }

    // The instrument bar's Measure: the demonstration instrument asks for
    // the shot, which is typed in.
    void MeasureRod(const SitePoint& rod = kRod, double targetHeight = kTargetHeight,
        std::function<void()> after = [] {})
    {
        const Reading reading = ReadRod(rod, targetHeight);
        RunSteps({ [reading] {
                      ASSERT_NE(Active<CDlgManualShot>(), nullptr);
                      TypeInto(Active<CDlgManualShot>()->GetDlgItem(CDlgManualShot::IdHorizontal), reading.horizontal);
                  },
            [reading] { TypeInto(Active<CDlgManualShot>()->GetDlgItem(CDlgManualShot::IdVertical), reading.zenith); },
            [reading] { TypeInto(Active<CDlgManualShot>()->GetDlgItem(CDlgManualShot::IdSlope), reading.slope); },
            [] { UiKeyPress(VK_TAB); },
            [] { UiClickCenter(Active<CDlgManualShot>()->GetButton1()->GetSafeHwnd()); }, after });
        ClickButton(frame->GetInstrumentBar()->GetDlgItem(CT2DialogBar::IdMeasure));
        UiPumpUntilIdle();
    }

    // The point staking dialog that staking returns to is cancelled; the
    // main menu, which started it, comes back and goes to the map.
    static std::function<void()> LeavePointStaking()
    {
        return [] {
            auto* dialog = Active<CStkPntDlg>();
            ASSERT_NE(dialog, nullptr);
            dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
    }
    static std::function<void()> BackToTheMap()
    {
        return [] {
            auto* page = Active<CMenuDlg>();
            ASSERT_NE(page, nullptr);
            UiClickCenter(page->GetButton1()->GetSafeHwnd());
        };
    }

    // The main menu, when it is in front, goes to the map.
    static std::function<void()> LeaveMenuIfShown()
    {
        return [] {
            if (auto* page = Active<CMenuDlg>())
                UiClickCenter(page->GetButton1()->GetSafeHwnd());
        };
    }

    // Each button of the stake bar as the idle update leaves it.
    void ExpectButtons(bool positionKnown, bool located = true)
    {
        UiPumpUntilIdle();
        const struct {
            UINT id;
            bool enabled;
        } cases[] = {
            { CStakeBar::IDC_CLOSE_STAKING, true },
            { CStakeBar::IDC_SETTINGS, true },
            { CStakeBar::IDC_STORE_POINT, true },
            { CStakeBar::IDC_STAKING_INFO, located },
            { CStakeBar::IDC_RECENTER, located && positionKnown },
        };
        for (const auto& c : cases)
            EXPECT_EQ(stake->GetDlgItem(c.id)->IsWindowEnabled() != FALSE, c.enabled)
                << GetParam().name << ": button " << c.id;
    }

    bool directSetup = true;
    CMainFrame* frame = nullptr;
    CStakeBar* stake = nullptr;
    CPointDatabase* database = nullptr;
};

TEST_P(RunningFieldDayTest, StorePointEnterAndCloseAnswerOnTheStakeBar)
{
    Start();
    SetUpStation();
    const std::string rawPath(app->GetRawFile()->GetPath());
    OpenPointStaking();
    ExpectButtons(false);

    MeasureRod();
    ASSERT_TRUE(cogo_is_valid(stake->GetDistance()));
    ExpectButtons(true);

    // Settings opens the options on their staking page; the bar waits, not
    // ready, while they are open, whatever the idle time. Closed by OK or by
    // Cancel they go back to the bar, which goes on staking: the main menu,
    // which started staking, stays away until the bar is closed.
    for (int ok : { 0, 1 }) {
        ClickButton(stake->GetDlgItem(CStakeBar::IDC_SETTINGS));
        UiPumpUntilIdle();
        auto* options = dynamic_cast<COptionsDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        ASSERT_NE(options, nullptr) << ok;
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        EXPECT_EQ(stake->IsReady(), 0) << ok;
        bool menuShown = false;
        RunSteps({ [&menuShown] {
            menuShown = Active<CMenuDlg>() != nullptr;
            LeaveMenuIfShown()();
        } });
        UiClickCenter((ok ? options->GetButton1() : options->GetButton2())->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_FALSE(menuShown) << ok;
        EXPECT_FALSE(options->IsWindowVisible()) << ok;
        EXPECT_EQ(stake->GetLastApply(), ok);
        EXPECT_EQ(stake->IsReady(), 1) << ok;
        EXPECT_EQ(frame->GetToolbarMode(), 7) << ok;
        EXPECT_TRUE(stake->IsWindowVisible()) << ok;
        ExpectButtons(true);
    }
    // The rod is shot again, which hands the keys back to Store Point.
    MeasureRod();

    // Enter on the bar stores: the results are saved with the point, the
    // store dialog confirmed; the bar goes back to the point staking
    // dialog, which is left.
    CString report;
    RunSteps({ [&report] {
                  auto* results = Active<CReportViewerDlg>();
                  ASSERT_NE(results, nullptr);
                  report = results->GetText();
                  UiClickCenter(results->GetButton1()->GetSafeHwnd());
              },
        [] {
            auto* store = Active<CDlgEditPnts>();
            ASSERT_NE(store, nullptr);
            UiClickCenter(store->GetButton1()->GetSafeHwnd());
        },
        LeavePointStaking(), LeaveMenuIfShown() });
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_FALSE(report.IsEmpty());
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_FALSE(stake->IsWindowVisible());

    // The staked point, 1000 added to the design ID, where the rod stood.
    CCgPoint* staked = database->FindPoint("1501");
    ASSERT_NE(staked, nullptr);
    EXPECT_NEAR(staked->GetY(), kRod.north, 0.001);
    EXPECT_NEAR(staked->GetX(), kRod.east, 0.001);
    EXPECT_NEAR(staked->GetZ(), kRod.elevation, 0.001);
    const std::string raw = ReadAll(rawPath);
    EXPECT_NE(raw.find("DE,PN501,"), std::string::npos) << raw;
    EXPECT_NE(raw.find("SD,"), std::string::npos) << raw;
    // The stake shot names the staked point and holds the shot taken on it.
    const size_t shot = raw.find("SK,OP1,FP1501,");
    ASSERT_NE(shot, std::string::npos) << raw;
    {
        const double dn = kRod.north - kStation.north, de = kRod.east - kStation.east;
        const double dz = kRod.elevation + kTargetHeight - kStation.elevation - kInstrumentHeight;
        char expected[80];
        // The file keeps the slope distance as typed, to its four decimals
        // (not the box's rounded display).
        std::snprintf(expected, sizeof expected, ",SD%.4f,", std::hypot(std::hypot(dn, de), dz));
        const std::string record = raw.substr(shot, raw.find('\n', shot) - shot);
        EXPECT_NE(record.find(expected), std::string::npos) << record;
        // The circle reading, in the file's packed degrees, minutes and
        // seconds.
        const double azimuth = std::atan2(de, dn) * 180.0 / kPi;
        const int degrees = static_cast<int>(azimuth);
        const int minutes = static_cast<int>((azimuth - degrees) * 60.0);
        std::snprintf(expected, sizeof expected, ",AR%d.%02d", degrees, minutes);
        EXPECT_NE(record.find(expected), std::string::npos) << record;
    }

    // Staking again, left with the bar's Close: the point staking dialog
    // comes back and is left too.
    OpenPointStaking();
    ExpectButtons(false);
    RunSteps({ LeavePointStaking(), BackToTheMap() });
    ClickButton(stake->GetDlgItem(CStakeBar::IDC_CLOSE_STAKING));
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_FALSE(stake->IsWindowVisible());
}

// The whole day: the project made with New Project from the project manager
// the program starts with, the instrument chosen, the setup made through the
// orientation dialogs with the prism height set there, coded shots along a
// line, an inverse around the lot, its area by the Area Calculator, a point
// staked and stored from the stake bar, staking closed, the project closed
// and opened again. The instrument comes back with the same
// target height, and the shots and the staked point are where the site has
// them.
TEST_P(RunningFieldDayTest, AWholeDayInTheRunningProgram)
{
    directSetup = false;
    StartWithNewProject();
    SetUpStation();
    CT2Instrument* instrument = app->GetInstrument();
    CSetupManager* setup = app->GetSetupManager();
    instrument->SetObservation(0.0, 1);
    app->SetStakeAddToId("1000");

    // Orientation from the keyboard (O, Occupy Point) once the map has the
    // keys: occupied point, backsight point, instrument height, and the
    // prism height through its own dialog.
    // Taps on the map pick no positions here: the tap on the empty map
    // only gives it the keys.
    app->SetMapPositionSelect(0);
    UiClickCenter(frame->GetProjectView()->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_EQ(frame->GetToolbarMode(), 3);
    UiKeyPress('O');
    UiPumpUntilIdle();
    COrientSetupDlg* orientation = setup->GetOrientSetupDlg();
    ASSERT_NE(orientation, nullptr);
    auto type = [&](UINT id, const char* text) {
        TypeInto(orientation->GetDlgItem(id), text);
        UiPumpUntilIdle();
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    };
    type(COrientSetupDlg::IdOccupyPoint, kStation.id);
    UiClickCenter(orientation->GetDlgItem(COrientSetupDlg::IdBacksightPointRadio)->GetSafeHwnd());
    UiPumpUntilIdle();
    type(COrientSetupDlg::IdBacksightPoint, kBacksight.id);
    type(COrientSetupDlg::IdInstrumentHeight, "1.5");
    RunSteps({ [] {
                  ASSERT_NE(Active<CDlgTargetHeight>(), nullptr);
                  TypeInto(Active<CDlgTargetHeight>()->GetDlgItem(CDlgTargetHeight::IdPrism), "1.600");
              },
        [] { UiKeyPress(VK_TAB); }, [] { UiClickCenter(Active<CDlgTargetHeight>()->GetButton1()->GetSafeHwnd()); } });
    ClickButton(orientation->GetDlgItem(COrientSetupDlg::IdTargetHeightButton));
    UiPumpUntilIdle();
    EXPECT_DOUBLE_EQ(instrument->GetObservation(1), kTargetHeight);
    ClickButton(orientation->GetButton1());
    UiPumpUntilIdle();
    ASSERT_EQ(setup->GetOrientSetupDlg(), nullptr);
    // The backsight measured, its result accepted.
    // It opens on Accept, so Enter accepts; Observe Again would throw the
    // backsight away.
    MeasureRod(kBacksight, kTargetHeight, [] {
        auto* result = Active<COrientResultDlg>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(::GetFocus(), result->GetButton1()->GetSafeHwnd());
        UiKeyPress(VK_RETURN);
    });
    ASSERT_EQ(setup->GetCurrentSetup()->IsComplete(1), 1);

    // Coded shots along a line: the fence's code, the line toggle, Sideshot
    // (Auto Store) from its key, then three shots.
    app->GetTopoToolbar1()->SetDescription("FENCE");
    ClickButton(app->GetTopoToolbar1()->GetDlgItem(CTopoToolbar1::IdLineToggle));
    UiClickCenter(frame->GetProjectView()->GetSafeHwnd());
    UiPumpUntilIdle();
    UiKeyPress('I');
    UiPumpUntilIdle();
    const SitePoint fence[] = { { "", 5030.0, 990.0, 100.5 }, { "", 5031.25, 1005.5, 100.62 },
        { "", 5032.5, 1021.0, 100.81 } };
    std::vector<std::string> fenceIds;
    for (const SitePoint& shot : fence) {
        CString id;
        setup->GetCurrentPointIdText(id);
        fenceIds.emplace_back(id);
        MeasureRod(shot);
    }
    for (size_t i = 0; i < fenceIds.size(); ++i) {
        CCgPoint* point = database->FindPoint(fenceIds[i].c_str());
        ASSERT_NE(point, nullptr) << fenceIds[i];
        EXPECT_NEAR(point->GetY(), fence[i].north, 0.001) << fenceIds[i];
        EXPECT_NEAR(point->GetX(), fence[i].east, 0.001) << fenceIds[i];
        EXPECT_NEAR(point->GetZ(), fence[i].elevation, 0.001) << fenceIds[i];
    }
    ASSERT_NE(app->GetFigureDatabase(), nullptr);
    EXPECT_EQ(app->GetFigureDatabase()->GetFigureCount(), 1);

    // Inverse from its key (B): the station to the first fence point, then
    // on along the fence and back to the station, which closes the chain
    // and gives its area. The map gets the keys by a tap in its corner,
    // away from the points (a tap on one opens its point bar).
    UiClick(frame->GetProjectView()->GetSafeHwnd(), 8, 8);
    UiPumpUntilIdle();
    ASSERT_EQ(frame->GetToolbarMode(), 3);
    UiKeyPress('B');
    UiPumpUntilIdle();
    ASSERT_EQ(frame->GetToolbarMode(), 18);
    CInverseToolbar* inverse = frame->GetInverseToolbar();
    auto enter = [&](int box, const std::string& id) {
        TypeInto(&inverse->GetBox(box), id);
        UiPumpUntilIdle();
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    };
    enter(0, kStation.id);
    enter(1, fenceIds[0]);
    EXPECT_NEAR(inverse->GetDistance(), std::hypot(fence[0].north - kStation.north, fence[0].east - kStation.east),
        0.001);
    double azimuth = std::atan2(fence[0].east - kStation.east, fence[0].north - kStation.north) * 180.0 / kPi;
    if (azimuth < 0.0)
        azimuth += 360.0;
    EXPECT_NEAR(inverse->GetDirection(), azimuth, 1.0 / 3600.0);
    enter(1, fenceIds[1]);
    enter(1, fenceIds[2]);
    enter(1, kStation.id);
    // The lot the station and the fence enclose, from the site (shoelace).
    // Each corner lies within 1 mm of the site (the combined scale factor of
    // the shipped settings, at 100 m above the ellipsoid, shortens every
    // distance by 16 ppm): the area within half the perimeter times that.
    double lot = 0.0;
    {
        const SitePoint ring[] = { kStation, fence[0], fence[1], fence[2] };
        double twice = 0.0;
        for (int i = 0; i < 4; ++i) {
            const SitePoint& a = ring[i];
            const SitePoint& b = ring[(i + 1) % 4];
            twice += a.east * b.north - b.east * a.north;
        }
        lot = std::fabs(twice) / 2.0;
        const std::string report(inverse->GetLastReport());
        const size_t at = report.find("  Area  ");
        ASSERT_NE(at, std::string::npos) << report;
        EXPECT_NEAR(std::atof(report.c_str() + at + 7), lot, 0.05) << report;
    }
    ClickButton(inverse->GetDlgItem(CInverseToolbar::IDC_CLOSE));
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 3);

    // The same lot by the Area Calculator: the main menu's Calculations
    // page, Area Calculator, Define Area, the corners typed into the define
    // bar's box, each with Enter, and the bar closed, which computes.
    RunSteps({ [] { UiClickCenter(Active<CMenuDlg>()->GetEntryButton(4)->GetSafeHwnd()); },
        [] { UiClickCenter(Active<CMenuDlg>()->GetEntryButton(6)->GetSafeHwnd()); } });
    ClickButton(app->GetTopoToolbar1()->GetDlgItem(CTopoToolbar1::IdOptions));
    UiPumpUntilIdle();
    CAreaCalcDlg* area = app->GetAreaCalcDlg();
    ASSERT_TRUE(area->IsWindowVisible());
    ClickButton(area->GetButton1());
    UiPumpUntilIdle();
    auto* corners = dynamic_cast<CAreaDefineToolbar*>(frame->GetBar(CMainFrame::BarAreaDefine));
    ASSERT_NE(corners, nullptr);
    ASSERT_TRUE(corners->IsWindowVisible());
    for (const std::string& id : { std::string(kStation.id), fenceIds[0], fenceIds[1], fenceIds[2] }) {
        TypeInto(&corners->GetPointBox(), id);
        UiKeyPress(VK_RETURN);
        UiPumpUntilIdle();
    }
    ASSERT_EQ(area->GetNodeCount(), 4);
    ClickButton(corners->GetDlgItem(CAreaDefineToolbar::IdClose));
    UiPumpUntilIdle();
    ASSERT_TRUE(area->IsWindowVisible());
    // The calculator is back in front with the keys (not the map's
    // shortcuts behind it).
    EXPECT_EQ(::GetActiveWindow(), area->GetSafeHwnd());
    EXPECT_TRUE(::IsChild(area->GetSafeHwnd(), ::GetFocus()));
    EXPECT_EQ(area->IsDefined(), 1);
    EXPECT_NEAR(area->GetArea(), lot, 0.05);
    EXPECT_NEAR(std::atof(area->GetAreaText(0)), lot, 0.05) << area->GetAreaText(0);
    // Closed, the calculator hands back to the main menu, which goes to
    // the map.
    RunSteps({ BackToTheMap() });
    ClickButton(area->GetButton2());
    UiPumpUntilIdle();
    EXPECT_FALSE(area->IsWindowVisible());
    EXPECT_EQ(frame->GetToolbarMode(), 3);

    // The point staked, stored with Enter from the stake bar; then staking
    // again, left with Close.
    OpenPointStaking();
    MeasureRod();
    // The results open on "Save Point and Raw Data": Enter saves.
    RunSteps({ [] {
                  auto* results = Active<CReportViewerDlg>();
                  ASSERT_NE(results, nullptr);
                  EXPECT_EQ(::GetFocus(), results->GetButton1()->GetSafeHwnd());
                  UiKeyPress(VK_RETURN);
              },
        [] { UiClickCenter(Active<CDlgEditPnts>()->GetButton1()->GetSafeHwnd()); }, LeavePointStaking(),
        BackToTheMap() });
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    ASSERT_NE(database->FindPoint("1501"), nullptr);
    OpenPointStaking();
    RunSteps({ LeavePointStaking(), BackToTheMap() });
    ClickButton(stake->GetDlgItem(CStakeBar::IDC_CLOSE_STAKING));
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 3);

    // Pan switched on and the map moved with the arrow keys, as a crew
    // moves it: after each step the window shows what a whole redraw at
    // the new place shows, pixel for pixel. A step of whole pixels moves
    // the kept picture and draws only what came into view.
    if (CWnd* panButton = frame->GetViewControls()->GetDlgItem(CViewControlDlg::IdPan);
        panButton != nullptr && panButton->IsWindowVisible()) {
        // A second after the project opened its map draws (the ready timer).
        UiAdvanceClock(1100);
        UiPumpUntilIdle();
        ASSERT_EQ(app->IsReady(), 1);
        ClickButton(panButton);
        UiPumpUntilIdle();
        ASSERT_EQ(frame->GetProjectView()->GetMouseMode(), 6);
        HWND mapWindow = frame->GetProjectView()->GetSafeHwnd();
        RECT client {};
        ::GetClientRect(mapWindow, &client);
        auto pixels = [&] {
            std::vector<COLORREF> out;
            for (int y = 0; y < client.bottom; ++y)
                for (int x = 0; x < client.right; ++x)
                    out.push_back(UiRenderedPixel(mapWindow, x, y));
            return out;
        };
        CNDCView* map = GetAppMapView();
        auto camera = [map] {
            SceneCamera c;
            scene_show_camera_by_key(map->GetSceneKey(), &c);
            return c;
        };
        int moved = 0;
        for (UINT key : { UINT(VK_LEFT), UINT(VK_UP), UINT(VK_LEFT), UINT(VK_DOWN), UINT(VK_RIGHT) }) {
            SCOPED_TRACE(key);
            const SceneCamera before = camera();
            UiKeyPress(key);
            UiPumpUntilIdle();
            const SceneCamera after = camera();
            EXPECT_TRUE(after.target[0] != before.target[0] || after.target[1] != before.target[1]);
            moved += map->LastRedrawMovedPicture() ? 1 : 0;
        }
        // Each step moved the kept picture.
        EXPECT_EQ(moved, 5);
        const std::vector<COLORREF> stepped = pixels();
        map->Update(1);
        UiPumpUntilIdle();
        const std::vector<COLORREF> whole = pixels();
        ASSERT_EQ(stepped.size(), whole.size());
        size_t differ = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differ += stepped[i] != whole[i] ? 1 : 0;
        EXPECT_EQ(differ, 0u);
        ClickButton(panButton);
        UiPumpUntilIdle();
    }

    // The day ends: Exit from the main menu, answered Yes. The next morning
    // the program starts again, the project is opened from the project
    // manager and the instrument connected from its selection.
    boxes.reset();
    boxes = std::make_unique<MessageBoxRecorder>(IDYES);
    RunSteps({ [] { UiClickCenter(Active<CMenuDlg>()->GetButton2()->GetSafeHwnd()); } });
    ClickButton(app->GetTopoToolbar1()->GetDlgItem(CTopoToolbar1::IdOptions));
    UiPumpUntilIdle();
    EXPECT_TRUE(UiTakeQuit());
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    app.reset();
    app = std::make_unique<RecordingApp>();
    app->SetAppDirectory(appFolder.c_str());
    app->SetDataPath(data.c_str());
    CommandLine({ "kestrelwick", GetParam().option });
    ASSERT_TRUE(app->InitInstance());
    OpenRecentProjectAtStartUp(true);
    frame = app->GetMainFrame();
    instrument = app->GetInstrument();
    ASSERT_EQ(app->IsProjectOpen(), 1);
    ASSERT_EQ(instrument->IsConnected(), 1);
    EXPECT_DOUBLE_EQ(instrument->GetObservation(1), kTargetHeight);
    // The instrument bar shows it too.
    CString shown;
    frame->GetInstrumentBar()->GetDlgItem(CT2DialogBar::IdTargetHeight)->GetWindowText(shown);
    EXPECT_NE(std::string(shown).find("1.600"), std::string::npos) << shown;
    database = app->GetPointDatabase();
    CCgPoint* staked = database->FindPoint("1501");
    ASSERT_NE(staked, nullptr);
    EXPECT_NEAR(staked->GetY(), kRod.north, 0.001);
    EXPECT_NEAR(staked->GetX(), kRod.east, 0.001);
    EXPECT_NEAR(staked->GetZ(), kRod.elevation, 0.001);
}

// Line staking along a straight line and staking to an elevation, in the
// running program: the bar's buttons as the idle update leaves them (the
// information report and Recenter are for a located target, the rest always
// answer), Store Point there, and Close back to where staking started. (The
// frame's own entries open them: the Layout menu's Elevation page is not
// there yet.)
TEST_P(RunningFieldDayTest, LineAndElevationStakingAnswerToo)
{
    Start();
    SetUpStation();
    CAlignment line;
    line.SetStaStart(0.0);
    line.SetLength(100.0);
    auto* geometry = new CCoordGeom(line.GetCoordGeomCollection());
    line.GetCoordGeomCollection()->AddTail(geometry);
    cogo_point_rec a, b;
    cogo_point_init(&a);
    cogo_point_init(&b);
    a.north = 5000.0;
    a.east = 1000.0;
    b.north = 5100.0;
    b.east = 1000.0;
    a.elevation = b.elevation = 100.0;
    auto* course = new CLine(geometry);
    course->SetFromPoints(&a, &b);
    geometry->GetGeometry().AddTail(course);

    frame->ShowLineStakeBar(1, &line, 0, 0);
    SettleStakeBar();
    ExpectButtons(false);
    MeasureRod();
    ExpectButtons(true);
    // Closing line staking goes back to the line staking dialog, which is
    // left.
    RunSteps({ [] {
        auto* dialog = Active<CLineStakeDlg>();
        ASSERT_NE(dialog, nullptr);
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    ClickButton(stake->GetDlgItem(CStakeBar::IDC_CLOSE_STAKING));
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_FALSE(stake->IsWindowVisible());

    frame->ShowElevationStakeBar(1, 100.25);
    SettleStakeBar();
    MeasureRod();
    ExpectButtons(true, false);
    // Escape on the bar closes it as its Close does.
    stake->GetDlgItem(CStakeBar::IDC_SETTINGS)->SetFocus();
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_FALSE(stake->IsWindowVisible());
}

// The stake bar has the keys from its first showing: Store Point holds the
// focus before any shot, and Escape then closes staking as Close does.
TEST_P(RunningFieldDayTest, TheStakeBarHasTheKeysBeforeTheFirstShot)
{
    Start();
    SetUpStation();
    OpenPointStaking();
    EXPECT_EQ(::GetFocus(), stake->GetDlgItem(CStakeBar::IDC_STORE_POINT)->GetSafeHwnd());
    RunSteps({ LeavePointStaking(), BackToTheMap() });
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_FALSE(stake->IsWindowVisible());
}

namespace kw_running_field_day_test {
// The scale bar's label as drawn on the map's overlay.
std::string ScaleBarLabel(CNDCView* view)
{
    std::string label;
    if (scene_open_segment_by_key(view->GetHudKey()) == kSceneNoKey)
        return label;
    const SceneKey bar = scene_find_segment("scalebar");
    scene_close_segment();
    if (bar == kSceneNoKey || scene_open_segment_by_key(bar) == kSceneNoKey)
        return label;
    scene_begin_contents_search(".", "text");
    std::string type;
    SceneKey key;
    while (scene_find_contents(&type, &key)) {
        float x, y, z;
        scene_show_text(key, &x, &y, &z, &label);
    }
    scene_end_contents_search();
    scene_close_segment();
    return label;
}
} // namespace kw_running_field_day_test

// Recenter zooms onto the rod and the design point: the scale bar then
// gives the scale of the map as shown, the one a whole redraw draws.
TEST_P(RunningFieldDayTest, AfterRecenterTheScaleBarGivesTheScaleShown)
{
    Start();
    SetUpStation();
    app->SetShowScaleBar(1);
    UiAdvanceClock(1100);
    UiPumpUntilIdle();
    OpenPointStaking();
    MeasureRod();
    CNDCView* view = app->GetMapView();
    ASSERT_NE(view, nullptr);
    // The plan view, where the bar is drawn.
    frame->GetProjectView()->SetPlanView();
    view->Update(1);
    const std::string before = ScaleBarLabel(view);
    ASSERT_FALSE(before.empty());
    ClickButton(stake->GetDlgItem(CStakeBar::IDC_RECENTER));
    UiPumpUntilIdle();
    const std::string shown = ScaleBarLabel(view);
    view->Update(1);
    const std::string truth = ScaleBarLabel(view);
    ASSERT_FALSE(truth.empty());
    EXPECT_NE(truth, before);
    EXPECT_EQ(shown, truth);
    RunSteps({ LeavePointStaking(), BackToTheMap() });
    ClickButton(stake->GetDlgItem(CStakeBar::IDC_CLOSE_STAKING));
    UiPumpUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Layouts, RunningFieldDayTest,
    ::testing::Values(FieldDayLayout { "desktop", "-desktop" }, FieldDayLayout { "landscape", "-landscape" },
        FieldDayLayout { "portrait", "-portrait" }),
    [](const ::testing::TestParamInfo<FieldDayLayout>& info) { return std::string(info.param.name); });
