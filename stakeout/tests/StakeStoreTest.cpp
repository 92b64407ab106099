// Storing a staked point: its ID, the results report and its answers, the
// stake records and the stake shot in the raw file, and the design point
// marked staked out.
#include "stakeout/tests/StakeTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CStakingList.h"
#include "platform/base/tests/FullDisk.h"
#include "records/CRawFile.h"

#include <algorithm>

class StakeStoreTest : public StakeFixture {
protected:
    void SetUp() override
    {
        StakeFixture::SetUp();
        rawPath = UseRawFile("stake.raw");
        setup->SetNextPointId("100", 1);
    }

    // The design point as stored in the project (its record links it).
    cogo_point_rec StoredDesign(const char* id, int role = 2)
    {
        CCgPoint* point = Store(Point(id, 5010.0, 1010.0, 100.5, "HUB"), role);
        cogo_point_rec record;
        cogo_point_init(&record);
        point->ToCogoPoint(&record);
        return record;
    }

    // Presses Store Point with the rod at N 5010.02 E 1009.99 EL 100.62 and
    // answers the results with `answer` (IDOK, IDCANCEL or 2624) and the
    // store point dialog, when it comes, with `storeAnswer`.
    void StoreAt(UINT answer, UINT storeAnswer = IDOK)
    {
        bar.UpdatePosition(5010.02, 1009.99, 100.62, 0.0, 0.0);
        RunSteps({ [this, answer] {
                      CReportViewerDlg* viewer = ActiveDialog<CReportViewerDlg>();
                      ASSERT_NE(viewer, nullptr);
                      shownReport = viewer->GetText();
                      viewer->SendMessage(WM_COMMAND, answer, 0);
                  },
            [storeAnswer] {
                if (CDlgEditPnts* store = ActiveDialog<CDlgEditPnts>())
                    store->SendMessage(WM_COMMAND, storeAnswer, 0);
            } });
        bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
        UiPumpUntilIdle();
    }

    std::vector<std::string> StakeLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(rawPath))
            if (line.rfind("CF,", 0) == 0 || line.rfind("DE,", 0) == 0 || line.rfind("SD,", 0) == 0
                || line.rfind("SK,", 0) == 0 || line.rfind("OE,", 0) == 0 || line.rfind("SP,", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    CString rawPath;
    CString shownReport;
};

TEST_F(StakeStoreTest, TheStakedPointIdAddsToTheDesignId)
{
    struct Case {
        const char* designId;
        const char* addTo;
        bool stored;
        const char* expected;
    };
    const Case cases[] = {
        { "25", "1000", true, "1025" },
        { "A25", "1000", true, "1000" },
        { "-5X", "+20", true, "15" },
        { "25", "", true, "100" },
        { "25", "1000", false, "100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designId);
        app->SetStakeAddToId(c.addTo);
        cogo_point_rec design = c.stored ? StoredDesign(c.designId) : Point(c.designId, 5010.0, 1010.0, 100.5);
        app->SetInstrumentType(16);
        bar.StartPointStaking(&design, nullptr, 0, 0, 0.0, 0.0);
        cogo_point_rec staked = Point("", 5010.02, 1009.99, 100.62);
        staked.link = 77;
        bar.PrepareStakedPoint(&staked);
        EXPECT_STREQ(staked.id, c.expected);
        EXPECT_EQ(staked.link, 0);
        EXPECT_DOUBLE_EQ(staked.north, 5010.02);
        bar.CloseStaking();
    }
}

// Save Raw Data: the stake records and a stake shot without a foresight;
// no point stored; the design point is staked out and the bar closes back
// to the point staking dialog.
TEST_F(StakeStoreTest, SaveRawDataWritesTheStakeRecordsAndAShotWithoutForesight)
{
    StakePoint(StoredDesign("25"));
    job->latest_observation = { 45.1, 91.0, 14.1, 1.5 };
    const int points = database->GetPointCount();
    StoreAt(CXGDialog::IdButton3);
    EXPECT_EQ(StakeLines(),
        (std::vector<std::string> {
            "CF,EL100.6200,GD100.5000",
            "DE,PN25,N 5010.000,E 1010.000,EL100.500,--HUB",
            "SD,ND-0.020,ED0.010,LD-0.120",
            "SK,OP1,FP,AR45.0600000,ZE91.0000000,SD14.1000,--",
            // The design point's new role, as the crew's edit of it.
            "SP,PN25,N 5010.0000,E 1010.0000,EL100.5000,RL3,PT0,--HUB",
        }));
    EXPECT_EQ(database->GetPointCount(), points);
    EXPECT_EQ(database->FindPoint("25")->GetRole(), CStakingList::kRoleStakedOut);
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingNone);
    EXPECT_EQ(app->GetStakeController()->GetLastReturn(), CStakeController::ReturnPoint);
    EXPECT_EQ(bar.IsReady(), 0);
}

TEST_F(StakeStoreTest, SavePointAndRawDataStoresThePointWithItsRecords)
{
    StakePoint(StoredDesign("25"));
    job->latest_observation = { 45.1, 91.0, 14.1, 1.5 };
    StoreAt(IDOK);
    const std::vector<std::string> lines = StakeLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].substr(0, 14), "SK,OP1,FP100,A");
    EXPECT_EQ(lines[4], "SP,PN25,N 5010.0000,E 1010.0000,EL100.5000,RL3,PT0,--HUB");
    CCgPoint* stored = database->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetZ(), 100.62, 1e-9);
    EXPECT_EQ(database->FindPoint("25")->GetRole(), CStakingList::kRoleStakedOut);
}

// The design point's new role reaches the raw file as the crew's edit of
// it, so a rebuild has it staked out; when that record cannot be written,
// the role goes back to "to stake out" with a message, and the next
// staking of the point marks it.
TEST_F(StakeStoreTest, TheStakedOutRoleIsRecordedOrPutBack)
{
    auto roleRecords = [this](const char* id) {
        const std::string head = std::string("SP,PN") + id + ",";
        int n = 0;
        for (const std::string& line : Lines(rawPath))
            if (line.rfind(head, 0) == 0 && line.find(",RL3") != std::string::npos)
                ++n;
        return n;
    };
    // Save Raw Data, then once more counting the raw file's writes: the
    // role's record is the last of them.
    StakePoint(StoredDesign("24"));
    StoreAt(CXGDialog::IdButton3);
    int writes = 0;
    {
        FullDiskOnWrite count(0, "stake.raw");
        StakePoint(StoredDesign("25"));
        StoreAt(CXGDialog::IdButton3);
        writes = count.Writes();
    }
    EXPECT_EQ(database->FindPoint("25")->GetRole(), CStakingList::kRoleStakedOut);
    EXPECT_EQ(roleRecords("25"), 1);
    ASSERT_GT(writes, 1);

    // The same for another design point, the disk full for that last write.
    scripted.shown.clear();
    {
        FullDiskOnWrite full(writes, "stake.raw");
        StakePoint(StoredDesign("26"));
        StoreAt(CXGDialog::IdButton3);
        ASSERT_TRUE(full.Fired());
    }
    EXPECT_EQ(database->FindPoint("26")->GetRole(), CStakingList::kRoleToStakeOut);
    EXPECT_EQ(roleRecords("26"), 0);
    std::vector<std::string> told;
    for (const auto& box : scripted.shown)
        if (std::string(box.text).find("could not be written") != std::string::npos)
            told.push_back(std::string(box.text));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Point 26 is not marked staked out: the raw file ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("could not be written: No space left on device."), std::string::npos) << told[0];

    // Room again: staking the point marks it, with its record.
    StakePoint(StoredDesign("26"));
    StoreAt(CXGDialog::IdButton3);
    EXPECT_EQ(database->FindPoint("26")->GetRole(), CStakingList::kRoleStakedOut);
    EXPECT_EQ(roleRecords("26"), 1);
    // A project rebuilt from the raw file has both staked out.
    CPointDatabase rebuilt;
    app->SetPointDatabase(&rebuilt);
    const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    app->SetPointDatabase(database.get());
    ASSERT_TRUE(processed);
    for (const char* id : { "24", "25", "26" }) {
        ASSERT_NE(rebuilt.FindPoint(id), nullptr) << id;
        EXPECT_EQ(rebuilt.FindPoint(id)->GetRole(), CStakingList::kRoleStakedOut) << id;
    }
}

// The design point's mark as staked out refused by a full point table
// (from the staking list, or by itself): the crew is told once, with the
// reason, that the point is still to be staked out, and it is; the stake
// records stand. The bar closes back to the point staking dialog as after
// any stake.
TEST_F(StakeStoreTest, AStakedOutMarkTheTableRefusesIsSaidOnceAndThePointWaits)
{
    CCgPoints* collection = database->GetCollection();
    collection->SetMemoryStore(false);
    ASSERT_EQ(collection->OpenOrCreate(PathOf("stake.dbf")), 1);
    // The project's points, as a project load leaves them, keep the staking
    // list's orders; the list is left empty and unused again.
    CStakingList* list = theLandXmlDocument.GetStakingList();
    ASSERT_NE(list, nullptr);
    theLandXmlDocument.SetProjectPoints(collection);
    struct ListInUse {
        CStakingList* list;
        ~ListInUse()
        {
            list->RemoveAll();
            list->SetUseList(0);
            theLandXmlDocument.SetProjectPoints(nullptr);
        }
    } inUse { list };
    for (const bool useList : { false, true }) {
        SCOPED_TRACE(useList ? "from the staking list" : "by itself");
        cogo_point_rec design = StoredDesign(useList ? "26" : "25");
        list->SetUseList(useList ? 1 : 0);
        if (useList) {
            ASSERT_EQ(list->AddPoint(&design, nullptr), 1);
        }
        StakePoint(design);
        job->latest_observation = { 45.1, 91.0, 14.1, 1.5 };
        const size_t before = scripted.shown.size();
        {
            FullDiskOnWrite full(1, "stake.dbf");
            StoreAt(CXGDialog::IdButton3);
            EXPECT_TRUE(full.Fired());
        }
        // The messages of the refusal (the return to the point staking
        // dialog asks for an instrument, which this test has not).
        std::vector<std::string> said;
        for (size_t i = before; i < scripted.shown.size(); ++i)
            if (scripted.shown[i].text.Find("instrument must be connected") < 0)
                said.push_back(
                    std::string(scripted.shown[i].caption) + ": " + std::string(scripted.shown[i].text));
        // The first change in place of a session marks the table first (its
        // header), so the full disk refuses that write; staking from the list
        // changed a row in place before, and the mark is already there.
        EXPECT_EQ(said,
            (std::vector<std::string> { "Staking: Point " + std::string(design.id)
                + " was staked, but the point table could not mark it staked out (the "
                + (useList ? "record" : "header")
                + " cannot be written: No "
                  "space left on device). It is still to be staked out." }));
        EXPECT_EQ(database->FindPoint(design.id)->GetRole(), CStakingList::kRoleToStakeOut);
        EXPECT_EQ(StakeLines().back().rfind("SK,OP1,FP,", 0), 0u);
        EXPECT_EQ(bar.GetKind(), CStakeBar::StakingNone);
    }
}

// Results cancelled, or the store point dialog cancelled: nothing written
// or stored, and the bar keeps staking.
TEST_F(StakeStoreTest, ACancelledStoreWritesNothing)
{
    const cogo_point_rec design = StoredDesign("25");
    for (UINT store : { static_cast<UINT>(IDCANCEL), static_cast<UINT>(IDOK) }) {
        SCOPED_TRACE(store);
        StakePoint(design);
        const int points = database->GetPointCount();
        if (store == IDOK)
            StoreAt(IDOK, IDCANCEL);
        else
            StoreAt(IDCANCEL);
        EXPECT_TRUE(StakeLines().empty());
        EXPECT_EQ(database->GetPointCount(), points);
        EXPECT_EQ(bar.IsReady(), 1);
        EXPECT_EQ(bar.GetKind(), CStakeBar::StakingPoint);
        EXPECT_EQ(database->FindPoint("25")->GetRole(), 2);
        bar.CloseStaking();
    }
}

// A second Enter while the first store runs is ignored.
TEST_F(StakeStoreTest, ADoubleEnterStoresOnce)
{
    StakePoint(StoredDesign("25"));
    bar.UpdatePosition(5010.02, 1009.99, 100.62, 0.0, 0.0);
    int viewers = 0;
    RunSteps({ [this, &viewers] {
        ++viewers;
        bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
        ActiveDialog<CReportViewerDlg>()->SendMessage(WM_COMMAND, CXGDialog::IdButton3, 0);
    } });
    bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
    UiPumpUntilIdle();
    EXPECT_EQ(viewers, 1);
    const std::vector<std::string> lines = StakeLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SK,", 0) == 0; }),
        1);
}

// Without a complete setup the stake shot has no occupied point: the
// setup message, and nothing is written.
TEST_F(StakeStoreTest, WithoutASetupNothingIsStored)
{
    StakePoint(StoredDesign("25"));
    setup->GetCurrentSetup()->Clear();
    const size_t before = scripted.shown.size();
    bar.UpdatePosition(5010.02, 1009.99, 100.62, 0.0, 0.0);
    bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
    UiPumpUntilIdle();
    EXPECT_GT(scripted.shown.size(), before);
    EXPECT_TRUE(StakeLines().empty());
    EXPECT_EQ(bar.IsReady(), 1);
    // Directions to the instrument and the cut/fill have no value either.
    EXPECT_TRUE(Page().values[2].IsEmpty());
}


// Enter on the store button stores; Escape closes staking.
TEST_F(StakeStoreTest, EnterStoresAndEscapeCloses)
{
    StakePoint(StoredDesign("25"));
    bar.UpdatePosition(5010.02, 1009.99, 100.62, 0.0, 0.0);
    bool viewer = false;
    RunSteps({ [&viewer] {
        CReportViewerDlg* results = ActiveDialog<CReportViewerDlg>();
        viewer = results != nullptr;
        if (results != nullptr)
            results->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    bar.GetDlgItem(CStakeBar::IDC_STORE_POINT)->SetFocus();
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_TRUE(viewer);
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingPoint);
    bar.GetDlgItem(CStakeBar::IDC_STORE_POINT)->SetFocus();
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingNone);
}

// A tap on Store Point stores; Enter on any other button moves on to the
// next control and stores nothing.
TEST_F(StakeStoreTest, TappingStorePointStoresAndEnterElsewhereMovesOn)
{
    StakePoint(StoredDesign("25"));
    ShowBar();
    bar.UpdatePosition(5010.02, 1009.99, 100.62, 0.0, 0.0);
    int viewers = 0;
    auto countViewer = [&viewers] {
        if (CReportViewerDlg* results = ActiveDialog<CReportViewerDlg>()) {
            ++viewers;
            results->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    };
    RunSteps({ countViewer });
    UiClickCenter(bar.GetDlgItem(CStakeBar::IDC_STORE_POINT)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(viewers, 1);
    CWnd* settings = bar.GetDlgItem(CStakeBar::IDC_SETTINGS);
    settings->SetFocus();
    RunSteps({ countViewer });
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(viewers, 1);
    EXPECT_NE(::GetFocus(), settings->GetSafeHwnd());
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingPoint);
}

// A road that begins on a curve of radius 7500 at E 1000 N 5100, heading
// east and turning right. A shot on the start radial is at station 0 and
// its stake records hold its offset; a shot 0.006 ft before the start,
// which no element covers, is said and nothing is stored or written.
TEST_F(StakeStoreTest, AShotNoElementCoversIsSaidAndNotStored)
{
    CAlignment road;
    road.SetStaStart(0.0);
    road.SetLength(200.0);
    auto* geometry = new CCoordGeom(road.GetCoordGeomCollection());
    road.GetCoordGeomCollection()->AddTail(geometry);
    const double sweep = 200.0 / 7500.0;
    geometry->AddCurve(5100.0, 1000.0, 5100.0 - 7500.0, 1000.0, 5100.0 - 7500.0 + 7500.0 * std::cos(sweep),
        1000.0 + 7500.0 * std::sin(sweep));
    app->SetInstrumentType(16);
    cogo_point_rec design = Point("", 0.0, 0.0, 100.0);
    ASSERT_EQ(road.PointAtStation(&design, 0.0, 5.0, 1), 1);
    struct Case {
        double east, north;
        const char* offsetRecord; // null: nothing stored
    } cases[] = {
        { 1000.0, 5100.0 - 60.0, "OL60.000" },
        { 1000.0, 5100.0 + 9.0, "OL9.000" },
        { 1000.0 - 0.006 * 1200.0 / 3937.0, 5100.0 - 7.0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetRecord != nullptr ? c.offsetRecord : "before the start");
        bar.StartPointStaking(&design, &road, 0, 0, 0.0, 5.0);
        Settle();
        const size_t boxes = scripted.shown.size();
        const int points = database->GetPointCount();
        const std::vector<std::string> before = StakeLines();
        bar.UpdatePosition(c.north, c.east, 100.62, 0.0, 0.0);
        bool viewer = false;
        RunSteps({ [&viewer] {
            CReportViewerDlg* results = ActiveDialog<CReportViewerDlg>();
            viewer = results != nullptr;
            if (results != nullptr)
                results->SendMessage(WM_COMMAND, CXGDialog::IdButton3, 0);
        } });
        bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
        UiPumpUntilIdle();
        const std::vector<std::string> lines = StakeLines();
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("99999999"), std::string::npos) << line;
        if (c.offsetRecord == nullptr) {
            EXPECT_FALSE(viewer);
            ASSERT_EQ(scripted.shown.size(), boxes + 1);
            EXPECT_NE(scripted.shown.back().text.Find("No element of the alignment covers the shot"), -1)
                << scripted.shown.back().text;
            EXPECT_EQ(lines, before);
            EXPECT_EQ(database->GetPointCount(), points);
        } else {
            EXPECT_TRUE(viewer);
            ASSERT_GT(lines.size(), before.size());
            EXPECT_EQ(lines[before.size()].rfind("CF,ST0.000,", 0), 0u) << lines[before.size()];
            EXPECT_NE(lines[before.size()].find(c.offsetRecord), std::string::npos) << lines[before.size()];
        }
        bar.CloseStaking();
    }
}
