// Deleting a point of the current station setup in the running program, by
// clicks on the point tool bar's Delete: the question says which place the
// point holds in the setup and opens on No, and
// what the setup is afterwards is what the project gives when it is opened
// again from its files: the occupied point's deletion ends the setup both
// ways, the backsight point's leaves the setup measuring on its backsight
// azimuth both ways.
#include "ProjectFixture.h"

#include "foundation/cogo_point.h"
#include "mapview/CPointToolbar.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <cmath>

namespace kw_deleting_setup_points_test {

struct SetupState {
    int complete = 0;
    std::string station;
    std::string backsight;
    double azimuth = 0.0;
};

class DeletingSetupPointsTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        ASSERT_TRUE(Create("Other"));
        doc->OnNewDocument();
        StartProgramWithProject("-desktop");
        frame = app->GetMainFrame();
        // 1 occupied, 2 its backsight 100 m to the north-east, 3 a shot.
        const struct {
            const char* id;
            double north, east;
        } points[] = { { "1", 5000.0, 1000.0 }, { "2", 5070.710678, 1070.710678 }, { "3", 5050.0, 1040.0 } };
        for (const auto& p : points) {
            cogo_point_rec record;
            cogo_point_init(&record);
            std::snprintf(record.id, sizeof record.id, "%s", p.id);
            record.north = p.north;
            record.east = p.east;
            record.elevation = 100.0;
            ASSERT_EQ(app->GetPointDatabase()->StorePoint(&record, 1, 1, 7, 0, 0, 1, 0, 0, 1), 1);
        }
        CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
        setup->Clear();
        setup->SetStationPoint("1");
        setup->SetBacksightPoint("2");
        setup->SetBacksightAzimuth(0.0);
        setup->SetInstrumentHeight(1.5);
        setup->SetReferences({ 0.0, 90.0, 100.0, 1.6 });
        ASSERT_EQ(setup->IsComplete(1), 1);
        ASSERT_EQ(app->GetRawFile()->WriteSetupRecords(), 1);
        UiPumpUntilIdle();
    }

    SetupState State()
    {
        SetupState state;
        CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
        state.complete = app->GetInstrument()->IsSetupComplete();
        if (CCgPoint* station = setup->GetStationPoint())
            state.station = std::string(station->GetName());
        if (CCgPoint* backsight = setup->GetBacksightPoint())
            state.backsight = std::string(backsight->GetName());
        state.azimuth = setup->GetBacksightAzimuth();
        return state;
    }

    // Opens the point tool bar on the point and clicks its Delete; the
    // question is answered Yes or No. What it asked, and whether it opened
    // on No.
    struct Asked {
        std::string text;
        bool opensOnNo = false;
    };
    Asked ClickDelete(const char* id, bool yes)
    {
        frame->ShowPointToolbar(1, app->GetPointDatabase()->FindPoint(id));
        UiPumpUntilIdle();
        CPointToolbar* bar = frame->GetPointToolbar();
        Asked asked;
        EXPECT_NE(bar, nullptr);
        if (bar == nullptr)
            return asked;
        MessageBoxRecorder answers(yes ? IDYES : IDNO);
        UiClickCenter(bar->GetDlgItem(CPointToolbar::IDC_DELETE)->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_EQ(answers.boxes.size(), 1u);
        if (!answers.boxes.empty()) {
            asked.text = std::string(answers.boxes[0].text);
            asked.opensOnNo = (answers.boxes[0].style & MB_DEFBUTTON2) != 0;
        }
        return asked;
    }

    // The project opened again from its files, through the project manager
    // (another project in between, as the open one cannot be opened again).
    void Reopen()
    {
        for (const char* name : { "Other", "Site" }) {
            app->SetRecentProject(name);
            DriveActiveWindow(
                [](CWnd* active) {
                    if (auto* manager = dynamic_cast<CDlgStart*>(active))
                        manager->OnOpen();
                    else if (auto* review = dynamic_cast<CProjectReviewDlg*>(active))
                        review->OnOK();
                    else if (auto* selection = dynamic_cast<CInstrumentSelectDlg*>(active))
                        selection->GetButton2()->SendMessage(BM_CLICK);
                },
                30);
            app->RunProjectManager(0);
            UiPumpUntilIdle();
            ASSERT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), name);
        }
    }

    CMainFrame* frame = nullptr;
};

TEST_F(DeletingSetupPointsTest, TheQuestionNamesThePlaceInTheSetupAndOpensOnNo)
{
    const Asked occupied = ClickDelete("1", false);
    EXPECT_NE(occupied.text.find("Point 1 is the occupied point of the current setup"), std::string::npos)
        << occupied.text;
    EXPECT_NE(occupied.text.find("Delete Point 1?"), std::string::npos) << occupied.text;
    EXPECT_TRUE(occupied.opensOnNo);
    EXPECT_NE(app->GetPointDatabase()->FindPoint("1"), nullptr);
    EXPECT_EQ(State().complete, 1);

    const Asked backsight = ClickDelete("2", false);
    EXPECT_NE(backsight.text.find("Point 2 is the backsight point of the current setup"), std::string::npos)
        << backsight.text;
    EXPECT_TRUE(backsight.opensOnNo);
    EXPECT_NE(app->GetPointDatabase()->FindPoint("2"), nullptr);

    const Asked other = ClickDelete("3", false);
    EXPECT_EQ(other.text.find("current setup"), std::string::npos) << other.text;
    EXPECT_NE(other.text.find("Delete Point 3?"), std::string::npos) << other.text;
    EXPECT_TRUE(other.opensOnNo);
    EXPECT_NE(app->GetPointDatabase()->FindPoint("3"), nullptr);
    app->ExitInstance();
}

// 1: the occupied point deleted, 2: the backsight point.
class DeletingOneSetupPointTest : public DeletingSetupPointsTest, public ::testing::WithParamInterface<int> { };

TEST_P(DeletingOneSetupPointTest, TheSetupAfterTheDeletionIsTheSetupOfTheReopenedProject)
{
    const char* id = GetParam() == 1 ? "1" : "2";
    ClickDelete(id, true);
    ASSERT_EQ(app->GetPointDatabase()->FindPoint(id), nullptr);
    const SetupState live = State();
    Reopen();
    const SetupState reopened = State();
    EXPECT_EQ(live.complete, reopened.complete);
    EXPECT_EQ(live.station, reopened.station);
    if (GetParam() == 1) {
        // Without its station no setup measures; the cleared one names
        // no backsight any more.
        EXPECT_EQ(live.complete, 0);
        EXPECT_EQ(live.backsight, "");
    } else {
        EXPECT_EQ(live.backsight, reopened.backsight);
        // Measuring goes on along the azimuth the backsight point gave.
        EXPECT_EQ(live.complete, 1);
        EXPECT_EQ(live.station, "1");
        EXPECT_NEAR(live.azimuth, 45.0, 1e-5);
        EXPECT_NEAR(reopened.azimuth, 45.0, 1e-4);
    }
    app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(OccupiedOrBacksight, DeletingOneSetupPointTest, ::testing::Values(1, 2));

} // namespace kw_deleting_setup_points_test
