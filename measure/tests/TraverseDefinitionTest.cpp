// The traverse definition opened over a raw file of traverse shots: the
// nodes it rebuilds, the control points it proposes, the closing methods
// and the bearing, and control point IDs it refuses.
#include "MeasureTestSupport.h"

#include "mapview/tests/MapTestSupport.h"
#include "measure/CTraverseDefDlg.h"
#include "platform/win/tests/ModalSteps.h"
#include "ui/tests/DialogDriving.h"

namespace kw_traverse_definition_test {

// Station 1 (backsight 2 due north), a traverse shot east to 200, from 200
// on south to 300 and from 300 north to 400 (N 1030 E 1100; sights along
// the axes keep the computed coordinates exact).
std::vector<std::string> TraverseRecords()
{
    return {
        "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0",
        "SP,PN1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
        "SP,PN2,N 1100.0000,E 1000.0000,EL100.0000,--CP",
        "LS,HI1.500,HR1.500",
        "OC,OP1,N 1000.0000,E 1000.0000,EL100.0000,--CP",
        "BK,OP1,BP2,BS0.00000,BC0.00000",
        "BR,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000",
        "TR,OP1,FP200,AR90.00000,ZE90.00000,SD100.0000,--TRAV",
        "BK,OP200,BP1,BS270.00000,BC0.00000",
        "TR,OP200,FP300,AR270.00000,ZE90.00000,SD50.0000,--TRAV",
        "BK,OP300,BP200,BS0.00000,BC0.00000",
        "TR,OP300,FP400,AR0.00000,ZE90.00000,SD80.0000,--TRAV",
    };
}

class TraverseDefinitionTest : public MeasureFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        definition = setup->GetTraverseDefinitionDlg();
    }
    void OpenRaw(const std::vector<std::string>& records)
    {
        std::string bytes;
        for (const std::string& record : records)
            bytes += record + "\r\n";
        rawPath = PathOf("survey.raw");
        WriteBytes(rawPath, bytes);
        raw->SetEncrypted(0);
        ASSERT_TRUE(raw->OpenAndProcess(rawPath, CRawFile::kModeRecompute));
    }
    static CTraverseDefDlg* Dialog() { return ActiveDialog<CTraverseDefDlg>(); }
    static std::string Text(UINT id)
    {
        CString text;
        Dialog()->GetDlgItemText(id, text);
        return std::string(text);
    }
    static void Type(UINT id, const char* text)
    {
        CWnd* box = Dialog()->GetDlgItem(id);
        box->SetFocus();
        box->SetWindowText(text);
        Dialog()->GetDlgItem(CTraverseDefDlg::IdOccupyCloses)->SetFocus();
    }
    // Opens the definition, runs the steps, then closes it.
    int Run(std::vector<std::function<void()>> steps)
    {
        steps.push_back([] {
            if (CTraverseDefDlg* d = Dialog())
                d->GetButton2()->SendMessage(BM_CLICK);
        });
        RunSteps(steps);
        return definition->DoModal();
    }

    CTraverseDefDlg* definition = nullptr;
    CString rawPath;
};

TEST_F(TraverseDefinitionTest, OpeningRebuildsTheNodesFromTheTraverseShots)
{
    OpenRaw(TraverseRecords());
    std::string occupyStatus, foresightStatus;
    bool viewEnabled = false;
    Run({ [&] {
        occupyStatus = Text(CTraverseDefDlg::IdOccupyStatus);
        foresightStatus = Text(CTraverseDefDlg::IdForesightStatus);
        viewEnabled = Dialog()->GetButton1()->IsWindowEnabled() != FALSE;
    } });
    struct Expected {
        const char* id;
        int type;
    } expected[] = { { "2", 0 }, { "1", 1 }, { "200", 2 }, { "300", 2 } };
    ASSERT_EQ(definition->GetNodeCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(definition->GetNode(i).point.id, expected[i].id) << i;
        EXPECT_EQ(definition->GetNode(i).type, expected[i].type) << i;
    }
    EXPECT_EQ(occupyStatus, "Last traverse occupy at 300.");
    EXPECT_EQ(foresightStatus, "Last traverse foresight at 400.");
    EXPECT_TRUE(viewEnabled);
    EXPECT_NEAR(job->traverse.total_length, 150.0, 1e-9);
    EXPECT_EQ(job->traverse.segment_count, 2);
}

TEST_F(TraverseDefinitionTest, ViewReportOpensTheReportAndPickingEndsWithThePickResult)
{
    OpenRaw(TraverseRecords());
    std::string segments;
    EXPECT_EQ(Run({ [] { Dialog()->GetButton1()->SendMessage(BM_CLICK); },
                  [&] {
                      CWnd* report = ActiveDialog<CXGDialog>();
                      CString text;
                      report->GetDlgItemText(872, text);
                      segments = std::string(text);
                      static_cast<CXGDialog*>(report)->GetButton2()->SendMessage(BM_CLICK);
                  },
                  [] { Dialog()->GetDlgItem(CTraverseDefDlg::IdOccupyPick)->SendMessage(BM_CLICK); } }),
        CTraverseDefDlg::kResultPickOccupy);
    // Without controls the report counts the legs to the last station.
    EXPECT_EQ(segments, "3");
    // The closing step queued after the pick finds no dialog.
    UiPumpUntilIdle();
    EXPECT_EQ(Run({ [] { Dialog()->GetDlgItem(CTraverseDefDlg::IdForesightPick)->SendMessage(BM_CLICK); } }),
        CTraverseDefDlg::kResultPickForesight);
}

TEST_F(TraverseDefinitionTest, ShotsFromOneStationOnlyGiveTheStartNodes)
{
    std::vector<std::string> records = TraverseRecords();
    records.resize(8);
    records.push_back("TR,OP1,FP201,AR180.00000,ZE90.00000,SD40.0000,--TRAV");
    OpenRaw(records);
    Run({});
    ASSERT_EQ(definition->GetNodeCount(), 2);
    EXPECT_EQ(definition->GetNode(0).type, 0);
    EXPECT_EQ(definition->GetNode(1).type, 1);
    EXPECT_STREQ(job->traverse.last_foresight.id, "201");
}

TEST_F(TraverseDefinitionTest, APointWithinThreeMetresIsProposedAsControl)
{
    struct Case {
        double offset;
        bool proposed;
    } cases[] = { { 3.0, true }, { 3.001, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        cogo_point_init(&job->traverse.foresight_control_point);
        cogo_point_init(&job->traverse.occupy_control_point);
        if (database->FindPoint("900") != nullptr)
            database->RemovePoint("900");
        OpenRaw(TraverseRecords());
        // The candidate north of 400 as computed.
        CCgPoint* last = database->FindPoint("400");
        ASSERT_NE(last, nullptr);
        Store(Point("900", last->GetNorthing() + c.offset, last->GetEasting(), 100.0));
        std::string foresightBox;
        Run({ [&] { foresightBox = Text(CTraverseDefDlg::IdForesightControl); } });
        EXPECT_EQ(foresightBox, c.proposed ? "900" : "");
        EXPECT_STREQ(job->traverse.foresight_control_point.id, c.proposed ? "900" : "");
        // Nothing lies within 3 m of 300 except 300 itself, which is never
        // its own control.
        EXPECT_STREQ(job->traverse.occupy_control_point.id, "");
    }
}

TEST_F(TraverseDefinitionTest, MethodsSetTheClosingCodeAndTheBearing)
{
    OpenRaw(TraverseRecords());
    std::string bearingAfterDirection, foresightAfterDirection, bearingAfterOccupy;
    Run({ [] {
             Type(CTraverseDefDlg::IdOccupyControl, "1");
             Type(CTraverseDefDlg::IdForesightControl, "2");
         },
        [&] { Dialog()->GetDlgItem(CTraverseDefDlg::IdForesightCloses)->SendMessage(BM_CLICK); },
        [&] {
            EXPECT_EQ(job->traverse.closing_method, 5);
            EXPECT_NEAR(job->traverse.control_bearing, 0.0, 1e-12);
            Dialog()->GetDlgItem(CTraverseDefDlg::IdDirectionCloses)->SendMessage(BM_CLICK);
        },
        [&] {
            EXPECT_FALSE(Dialog()->GetDlgItem(CTraverseDefDlg::IdForesightControl)->IsWindowVisible());
            EXPECT_TRUE(Dialog()->GetDlgItem(CTraverseDefDlg::IdBearing)->IsWindowVisible());
            Type(CTraverseDefDlg::IdBearing, "45.0000");
        },
        [&] {
            bearingAfterDirection = Text(CTraverseDefDlg::IdBearing);
            foresightAfterDirection = Text(CTraverseDefDlg::IdForesightControl);
            EXPECT_EQ(job->traverse.closing_method, 4);
            EXPECT_NEAR(job->traverse.control_bearing, 45.0, 1e-9);
            Dialog()->GetDlgItem(CTraverseDefDlg::IdOccupyCloses)->SendMessage(BM_CLICK);
        },
        [&] { Type(CTraverseDefDlg::IdForesightControl, "2"); },
        [&] { bearingAfterOccupy = Text(CTraverseDefDlg::IdBearing); } });
    EXPECT_EQ(foresightAfterDirection, "");
    EXPECT_EQ(bearingAfterDirection, std::string(units->FormatAngle(45.0, 1, 0, 0, -1)));
    EXPECT_EQ(bearingAfterOccupy, std::string(units->FormatAngle(0.0, 1, 0, 0, -1)));
    EXPECT_EQ(job->traverse.closing_method, 4);
    EXPECT_EQ(definition->GetMethod(), 0);
    EXPECT_STREQ(job->traverse.occupy_control_point.id, "1");
}

// A control bearing typed with more digits than its box shows, then the
// control boxes left again without typing: the bearing stays as typed.
TEST_F(TraverseDefinitionTest, ABearingLeftUneditedKeepsItsTypedDigits)
{
    OpenRaw(TraverseRecords());
    units->SetAngleUnit(CUnitsSettings::kUnitDegrees, 0);
    units->SetAnglePrecision(1, 0);
    double typed = 0.0, leftAgain = 0.0;
    Run({ [] { Dialog()->GetDlgItem(CTraverseDefDlg::IdDirectionCloses)->SendMessage(BM_CLICK); },
        [] { Type(CTraverseDefDlg::IdBearing, "45.1234"); },
        [&] {
            typed = job->traverse.control_bearing;
            for (UINT id : { CTraverseDefDlg::IdBearing, CTraverseDefDlg::IdOccupyControl, CTraverseDefDlg::IdBearing })
                Leave(*Dialog(), id);
            leftAgain = job->traverse.control_bearing;
        } });
    EXPECT_NEAR(typed, 45.1234, 1e-9);
    EXPECT_NEAR(leftAgain, 45.1234, 1e-9);
}

TEST_F(TraverseDefinitionTest, UnknownAndOverlongControlIdsAreRefused)
{
    OpenRaw(TraverseRecords());
    Run({ [] { Type(CTraverseDefDlg::IdOccupyControl, "1"); },
        [] { Type(CTraverseDefDlg::IdOccupyControl, "123456789012345678901234567890123"); },
        [] { Type(CTraverseDefDlg::IdForesightControl, "777"); } });
    ASSERT_FALSE(scripted.shown.empty());
    EXPECT_NE(std::string(scripted.shown[0].text).find("32 characters"), std::string::npos);
    // The overlong ID left the control as it was; the unknown one empties.
    EXPECT_STREQ(job->traverse.occupy_control_point.id, "1");
    EXPECT_STREQ(job->traverse.foresight_control_point.id, "");
}

} // namespace kw_traverse_definition_test
using namespace kw_traverse_definition_test;

namespace kw_traverse_definition_test {

class TraverseDefinitionOnMap : public TraverseDefinitionTest {
protected:
    void SetUp() override
    {
        TraverseDefinitionTest::SetUp();
        map.Open(app.get());
    }
    void TearDown() override
    {
        map.Close(app.get());
        TraverseDefinitionTest::TearDown();
    }
    int Lines(const char* group) { return CountInMapWorkarea(map.view, group, "lines"); }
    MapHarness map;
};

} // namespace kw_traverse_definition_test
using namespace kw_traverse_definition_test;

// The traverse drawn for a pick leaves the map when the definition closes;
// the station setup's symbols and its backsight line stay (closing the
// definition took every construction line, so the occupied station vanished
// from the map until the next setup).
TEST_F(TraverseDefinitionOnMap, ClosingRemovesTheTraverseDrawingButKeepsTheSetup)
{
    OpenRaw(TraverseRecords());
    setup->DrawSetup();
    UiPumpUntilIdle();
    const int setupLines = Lines("constructionlines/97");
    ASSERT_GT(setupLines, 0);
    ASSERT_EQ(Run({ [] { Dialog()->GetDlgItem(CTraverseDefDlg::IdForesightPick)->SendMessage(BM_CLICK); } }),
        CTraverseDefDlg::kResultPickForesight);
    UiPumpUntilIdle();
    // From the start backsight through the start station and two stations
    // to the last foresight: four lines.
    const int drawn = CountInMapWorkarea(map.view, "constructionlines", "lines");
    EXPECT_EQ(drawn, setupLines + 4);
    Run({});
    UiPumpUntilIdle();
    EXPECT_EQ(Lines("constructionlines/97"), setupLines);
    EXPECT_EQ(CountInMapWorkarea(map.view, "constructionlines", "lines"), setupLines);
}
