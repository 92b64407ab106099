// "Find Point Records" over a small project point table in a temporary
// folder: a table of searches run through the dialog (ID range, coordinate
// window in both axis orders, description text, no match, unreadable
// bounds), the staking list's run end to end with the table reopened, the
// unusable targets, and the reset question of the second run.
#include "records/tests/DialogTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_range.h"
#include "measure/CFindPointDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/CStakingList.h"
#include "model/tests/OldPointTableLayout.h"
#include "platform/dbf/Data4.h"
#include "platform/base/ResourceText.h"
#include "platform/grid/GridCtrl.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace kw_find_point_dlg_test {

// Each test gets its own folder, table and four points, with the application pointed at them. The
// application, the global document and the point database only borrow the collection that m_points
// owns, so set-up attaches it and tear-down detaches it before it is destroyed.
class FindPointFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name into this buffer, so it has to be a writable array
        // rather than a pointer to a literal.
        char pattern[] = "/tmp/kw-findpoint-XXXXXX";
        m_root = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        AttachResourceTable();
        m_app.SetProjectFolder(CString((m_root + "/").c_str()));
        m_app.SetPointDatabase(&m_db);
        UiUseHeadless(800, 600);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        // The range code keeps state outside the fixture. Resetting it here and again in TearDown
        // keeps one test's range from reaching the next.
        cogo_range_reset_state();
        Open();
        // The staking list belongs to the global document and outlives a test, so entries from an
        // earlier one are dropped before the points are stored.
        theLandXmlDocument.GetStakingList()->RemoveAll();
        // Each easting is the northing plus 100, so a window read on the wrong axis finds other
        // points: 250 to 300 holds 2 and 3 as eastings but 10 as a northing. The codes of 1 and 2
        // differ both in case and in length, which separates the case and whole-word options.
        Store("1", 100, 200, 10, "FENCE POST");
        Store("2", 150, 250, 20, "fence");
        Store("3", 200, 300, 30, "TREE");
        Store("10", 300, 400, 40, "Manhole");
    }
    void TearDown() override
    {
        // Windows go first and the queue is drained while the application and the points still
        // exist, so a late message finds its data. Then the borrowed pointers are cleared, and
        // after that the collection is freed.
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        theLandXmlDocument.SetProjectPoints(nullptr);
        m_db.AttachCollection(nullptr);
        m_points.reset();
        m_app.SetPointDatabase(nullptr);
        DetachResourceTable();
        m_app.GetDbfContext()->Close();
        cogo_range_reset_state();
        std::string command = "rm -rf '" + m_root + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }

    // Opens a table, by default job.dbf in the test's folder, and reads it into a new collection.
    // Calling it again in the middle of a test drops what was in memory, so whatever Orders()
    // returns afterwards came from the file.
    void Open(std::string table = std::string())
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        m_db.AttachCollection(nullptr);
        // The assignment destroys the previous collection, which is why the document and the
        // database let go of it just above.
        m_points = std::make_unique<CCgPoints>();
        if (table.empty())
            table = m_root + "/job.dbf";
        ASSERT_EQ(m_points->OpenOrCreate(table.c_str()), 1);
        ASSERT_EQ(m_points->LoadFromTable(), 1);
        m_db.AttachCollection(m_points.get());
        theLandXmlDocument.SetProjectPoints(m_points.get());
    }

    // Saves through the point database, so Open() must have attached a collection first. A failed
    // assertion ends this helper but not the test that called it.
    void Store(const char* id, double north, double east, double elevation, const char* code)
    {
        // The record starts zeroed, and snprintf cuts an ID or code that is too long for its field
        // instead of writing past it.
        cogo_point_rec rec {};
        std::snprintf(rec.id, sizeof rec.id, "%s", id);
        rec.north = north;
        rec.east = east;
        rec.elevation = elevation;
        std::snprintf(rec.code, sizeof rec.code, "%s", code);
        ASSERT_EQ(m_db.StorePoint(&rec, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1) << id;
    }

    // Stake order and role of every point that has an order.
    std::map<std::string, std::pair<int, int>> Orders()
    {
        // Reads the collection in memory, not the table. Order 0 means that a point is not on the
        // staking list, so it is left out; an empty map therefore means that nothing is listed.
        std::map<std::string, std::pair<int, int>> orders;
        CCgPoints::PointMap& map = m_points->GetPointMap();
        for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
            CString id;
            CCgPoint* point = nullptr;
            map.GetNextAssoc(pos, id, point);
            if (point != nullptr && point->GetStakeOrder() != 0)
                orders[std::string(point->GetName())] = { point->GetStakeOrder(), point->GetRole() };
        }
        return orders;
    }

    static void SetText(CFindPointDlg& dlg, UINT id, const std::string& text)
    {
        dlg.GetDlgItem(id)->SetWindowText(text.c_str());
    }
    // BM_SETCHECK changes the box without a click notification, so the dialog has to read the
    // state when it searches.
    static void SetCheck(CFindPointDlg& dlg, UINT id, bool on)
    {
        ::SendMessage(dlg.GetDlgItem(id)->GetSafeHwnd(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    static std::string Text(CFindPointDlg& dlg, UINT id)
    {
        CString text;
        dlg.GetDlgItem(id)->GetWindowText(text);
        return std::string(text);
    }
    // BM_CLICK runs the button's click handling before SendMessage returns, as a tap would. Page
    // changes need this, unlike the plain check boxes.
    static void Click(CFindPointDlg& dlg, UINT id)
    {
        dlg.GetDlgItem(id)->SendMessage(BM_CLICK);
    }
    static void Find(CFindPointDlg& dlg) { dlg.GetButton1()->SendMessage(BM_CLICK); }

    // Kept without a trailing slash; the places that use it add their own.
    std::string m_root;
    CKestrelwickApp m_app;
    CPointDatabase m_db;
    // The sole owner of the collection. Open() replaces it, so a reference to its point map must
    // not be kept across that call.
    std::unique_ptr<CCgPoints> m_points;
    // Records text and caption of each message box in order of appearance, and answers questions
    // by its answerYes flag.
    RecordedBoxes m_boxes;
};

// One row of the search table: what is typed into the dialog, and the IDs that must then be on the
// staking list. Empty strings leave a criterion unset.
struct SearchCase {
    const char* name;
    int coordinateOrder; // 1 north first, 2 east first
    // Index into the pages array of the test body: 0 ID, 1 coordinate, 2 description.
    int page; // the page the search is started from
    const char* range;
    // The first pair of bounds is northing or easting depending on coordinateOrder; the second
    // pair is the other axis.
    const char* firstMin;
    const char* firstMax;
    const char* secondMin;
    const char* secondMax;
    const char* elevationMin;
    const char* elevationMax;
    const char* search;
    bool caseSensitive;
    bool wholeWord;
    std::set<std::string> found;
    bool parseMessage; // the distance service reports an unreadable value
};

class Searches : public FindPointFixture, public ::testing::WithParamInterface<SearchCase> { };

// Fills in all criteria, starts the search from the page of the row, then compares the listed
// points, their orders, the next order and the message with the row.
TEST_P(Searches, MatchingPointsJoinTheStakingList)
{
    const SearchCase& c = GetParam();
    // Set before the dialog is built, since it decides which axis the first row of bounds stands
    // for.
    m_app.GetUnitsSettings()->SetCoordinateOrder(c.coordinateOrder);
    CFindPointDlg dlg;
    // New matches are to be numbered from 5. A start other than 1 shows that the given value is
    // used and not a count from the beginning. The staking list needs no grid here.
    dlg.SetSearchTarget(CFindPointDlg::FindTargetStakingList, nullptr, 5);
    int result = 0;
    // The step is handed over before DoModal, because DoModal blocks; it runs once the dialog is
    // open and ends it by starting the search.
    RunSteps({ [&] {
        auto* d = ActiveDialog<CFindPointDlg>();
        ASSERT_NE(d, nullptr);
        SetText(*d, CFindPointDlg::IDC_RANGE, c.range);
        SetText(*d, CFindPointDlg::IDC_FIRST_MIN, c.firstMin);
        SetText(*d, CFindPointDlg::IDC_FIRST_MAX, c.firstMax);
        SetText(*d, CFindPointDlg::IDC_SECOND_MIN, c.secondMin);
        SetText(*d, CFindPointDlg::IDC_SECOND_MAX, c.secondMax);
        SetText(*d, CFindPointDlg::IDC_ELEVATION_MIN, c.elevationMin);
        SetText(*d, CFindPointDlg::IDC_ELEVATION_MAX, c.elevationMax);
        SetText(*d, CFindPointDlg::IDC_SEARCH, c.search);
        SetCheck(*d, CFindPointDlg::IDC_CASE_SENSITIVE, c.caseSensitive);
        SetCheck(*d, CFindPointDlg::IDC_WHOLE_WORD, c.wholeWord);
        const UINT pages[] = { CFindPointDlg::IDC_PAGE_ID, CFindPointDlg::IDC_PAGE_COORDINATE,
            CFindPointDlg::IDC_PAGE_DESCRIPTION };
        // The page is chosen after all the fields are filled, so criteria on pages that are now
        // hidden must still count.
        Click(*d, pages[c.page]);
        Find(*d);
    } });
    result = static_cast<int>(dlg.DoModal());
    EXPECT_EQ(result, IDOK);

    auto orders = Orders();
    std::set<std::string> found;
    std::set<int> numbers;
    for (const auto& [id, order] : orders) {
        found.insert(id);
        numbers.insert(order.first);
        EXPECT_EQ(order.second, CStakingList::kRoleToStakeOut) << id;
    }
    EXPECT_EQ(found, c.found);
    // Consecutive orders from the given value.
    std::set<int> expected;
    // Three matches give the orders 5, 6 and 7, and a next order of 8. Sets are compared because
    // the test does not fix which point gets which number.
    for (int i = 0; i < static_cast<int>(c.found.size()); ++i)
        expected.insert(5 + i);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(dlg.GetNextStakeOrder(), 5 + static_cast<int>(c.found.size()));

    ASSERT_FALSE(m_boxes.shown.empty());
    // The wording stays plural for any count, so one match reads "Found 1 records."
    EXPECT_EQ(m_boxes.shown.back().text, "Found " + std::to_string(c.found.size()) + " records.");
    EXPECT_EQ(m_boxes.shown.back().caption, "Find Point Records");
    // An unreadable value would add a box before the count, making two.
    EXPECT_EQ(m_boxes.shown.size(), c.parseMessage ? 2u : 1u);
}

// The bounds include their ends: northing 150 to 200 takes points 2 and 3. A window needs both
// ends, so 150 alone leaves all four. Range 1-3 together with elevation 20 to 30 leaves 2 and 3,
// although the search starts on the description page. Whole word compares the entire code: "FENCE"
// ignoring case matches "fence" but not "FENCE POST", and with case it matches neither.
const SearchCase kSearches[] = {
    { "EverythingEmptyMatchesAll", 1, 0, "", "", "", "", "", "", "", "", false, false, { "1", "2", "3", "10" }, false },
    { "IdRangeWithCommas", 1, 0, "1-2, 10", "", "", "", "", "", "", "", false, false, { "1", "2", "10" }, false },
    { "IdRangeNamesNoPoint", 1, 0, "50-60", "", "", "", "", "", "", "", false, false, {}, false },
    { "NorthingBoundsAreInclusive", 1, 1, "", "150", "200", "", "", "", "", "", false, false, { "2", "3" }, false },
    { "EastingBoundsAreInclusive", 1, 1, "", "", "", "250", "400", "", "", "", false, false, { "2", "3", "10" },
        false },
    { "FirstRowIsEastingWhenEastComesFirst", 2, 1, "", "250", "300", "", "", "", "", "", false, false, { "2", "3" },
        false },
    { "SingleBoundDoesNotFilter", 1, 1, "", "150", "", "", "", "", "", "", false, false, { "1", "2", "3", "10" },
        false },
    { "RangeStillAppliesFromAnotherPage", 1, 2, "1-3", "", "", "", "", "20", "30", "", false, false, { "2", "3" },
        false },
    { "WindowWithNoPoint", 1, 1, "", "1000", "2000", "", "", "", "", "", false, false, {}, false },
    { "PartOfCodeIgnoringCase", 1, 2, "", "", "", "", "", "", "", "fence", false, false, { "1", "2" }, false },
    { "PartOfCodeWithCase", 1, 2, "", "", "", "", "", "", "", "fence", true, false, { "2" }, false },
    { "WholeCodeIgnoringCase", 1, 2, "", "", "", "", "", "", "", "FENCE", false, true, { "2" }, false },
    { "WholeCodeWithCaseFindsNothing", 1, 2, "", "", "", "", "", "", "", "FENCE", true, true, {}, false },
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(FindPoint, Searches, ::testing::ValuesIn(kSearches),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

using FindPoint = FindPointFixture;

// No validation of its own: the distance service's reading of the text is
// the bound, and a text it refuses ("abc", a northing with a letter inside)
// stops the search with its message, the dialog open to mend it.
TEST_F(FindPoint, ABoundTheDistanceServiceRefusesStopsTheSearch)
{
    m_app.GetUnitsSettings()->SetCoordinateOrder(1);
    CFindPointDlg dlg;
    dlg.SetSearchTarget(CFindPointDlg::FindTargetStakingList, nullptr, 5);
    bool stillOpen = false;
    RunSteps({ [&] {
                  auto* d = ActiveDialog<CFindPointDlg>();
                  ASSERT_NE(d, nullptr);
                  // The last two characters are the letter O, not zeros. The upper bound is
                  // readable and present because a single bound would not filter at all.
                  SetText(*d, CFindPointDlg::IDC_FIRST_MIN, "1OO");
                  SetText(*d, CFindPointDlg::IDC_FIRST_MAX, "160");
                  Click(*d, CFindPointDlg::IDC_PAGE_COORDINATE);
                  Find(*d);
              },
        [&] {
            // Runs after the refused search. The dialog has to be closed from here, or DoModal
            // would not return; had the search closed it, stillOpen would stay false.
            auto* d = ActiveDialog<CFindPointDlg>();
            stillOpen = d != nullptr;
            if (d != nullptr)
                d->EndDialog(IDCANCEL);
        } });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(Orders().empty());
    // The one box is the unit message, so no "Found" count followed it: the search stopped before
    // reporting.
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].caption, "Unit Parsing");
}

TEST_F(FindPoint, StakingListAppendsNewMatchesSavesThemAndLeavesListedPointsAlone)
{
    CStakingList* list = theLandXmlDocument.GetStakingList();
    // A bare popup window that serves as the parent the grid needs.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Host", WS_POPUP | WS_VISIBLE,
        CRect(0, 0, 420, 320), nullptr, 0));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &host, 1200));
    grid.SetColumnCount(4);
    // The single row is the fixed header, so the list starts out empty.
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    // Added in this sequence, point 3 gets order 1 and point 1 gets order 2, the reverse of their
    // IDs. A search that renumbered listed points by ID would show up.
    for (const char* id : { "3", "1" }) {
        cogo_point_rec rec {};
        std::snprintf(rec.id, sizeof rec.id, "%s", id);
        ASSERT_EQ(list->AddPoint(&rec, &grid), 1);
    }
    list->MarkStaked([] {
        // Static, because the lambda returns its address and the record must still exist when
        // MarkStaked reads it.
        static cogo_point_rec rec {};
        std::snprintf(rec.id, sizeof rec.id, "3");
        return &rec;
    }());
    ASSERT_EQ(list->GetNextOrder(), 3);

    // FindPoints opens the dialog itself and blocks, so the step is set up before that call.
    RunSteps({ [&] {
        auto* d = ActiveDialog<CFindPointDlg>();
        ASSERT_NE(d, nullptr);
        // The range covers all four points, but 3 and 1 are listed already, so only 2 and 10 are
        // new and the count says 2.
        SetText(*d, CFindPointDlg::IDC_RANGE, "1-10");
        EXPECT_TRUE(UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath("find_point_id.png").c_str()));
        Find(*d);
    } });
    list->FindPoints(&grid);

    std::map<std::string, std::pair<int, int>> expectedListed = {
        { "3", { 1, CStakingList::kRoleStakedOut } },
        { "1", { 2, CStakingList::kRoleToStakeOut } },
    };
    // Used twice, once on the collection in memory and once after the reload. Point 3 must keep
    // its staked-out role, and the new points may take 3 and 4 either way round.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        auto orders = Orders();
        ASSERT_EQ(orders.size(), 4u);
        EXPECT_EQ(orders["3"], expectedListed["3"]);
        EXPECT_EQ(orders["1"], expectedListed["1"]);
        std::set<int> added = { orders["2"].first, orders["10"].first };
        EXPECT_EQ(added, (std::set<int> { 3, 4 }));
        EXPECT_EQ(orders["2"].second, CStakingList::kRoleToStakeOut);
        EXPECT_EQ(orders["10"].second, CStakingList::kRoleToStakeOut);
    };
    check("after the search");
    EXPECT_EQ(m_boxes.shown.back().text, "Found 2 records.");
    // The grid was refilled and the next order follows the last.
    EXPECT_EQ(grid.GetRowCount(), 5);
    // Four points are listed, so the next order is 5; with the header row the grid also counts
    // five rows.
    EXPECT_EQ(list->GetNextOrder(), 5);
    // The search must leave auto flush on for the table.
    EXPECT_EQ(m_points->GetAutoFlush(), 1);

    // The collection is rebuilt from the file, so the second check passes only if orders and roles
    // were saved.
    Open();
    check("after reopening the table");
}

// With the point list as target the result is shown as selection in the grid: the row of each
// match is selected, the others are cleared, and the points themselves stay unchanged.
TEST_F(FindPoint, BrowserGridGetsMatchingRowsSelectedAndOthersCleared)
{
    // The browser's grid lists the table in ID order: 1, 2, 3, 10.
    ASSERT_EQ(m_points->GetPointTable().OpenList(), 1);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Host", WS_POPUP | WS_VISIBLE,
        CRect(0, 0, 420, 320), nullptr, 0));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &host, 1200));
    grid.SetColumnCount(3);
    // One header row and four points, so point 10 is on row 4: rows follow the list position, not
    // the ID.
    grid.SetRowCount(5);
    grid.SetFixedRowCount(1);
    grid.SetItemState(1, 1, GVIS_SELECTED); // selected before: cleared
    grid.SetItemState(4, 2, GVIS_SELECTED | GVIS_READONLY); // other bits stay
    CFindPointDlg dlg;
    dlg.SetSearchTarget(CFindPointDlg::FindTargetPointList, &grid, 0);
    RunSteps({ [&] {
        auto* d = ActiveDialog<CFindPointDlg>();
        SetText(*d, CFindPointDlg::IDC_RANGE, "2,10");
        Find(*d);
    } });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_boxes.shown.back().text, "Found 2 records.");
    // Indexed by grid row, where 0 is the header. The range "2,10" gives rows 2 and 4.
    const bool selected[5] = { false, false, true, false, true };
    // Selection is kept per cell, so both data columns of each row are checked.
    for (int row = 1; row < 5; ++row)
        for (int column = 1; column < 3; ++column)
            EXPECT_EQ((grid.GetItemState(row, column) & GVIS_SELECTED) != 0, selected[row])
                << row << "," << column;
    EXPECT_NE(grid.GetItemState(4, 2) & GVIS_READONLY, 0u);
    EXPECT_TRUE(Orders().empty()); // the browser's search changes no point
}

TEST_F(FindPoint, RefusedSaveLeavesThePointUnlistedAndEndsTheBatch)
{
    // An older table keeps two-character stake orders: 100 cannot be kept.
    const std::string old = m_root + "/old.dbf";
    {
        // The block ends the table object's life after close, before Open(old) opens the same file
        // through the collection.
        Data4 data;
        ASSERT_EQ(data.create(m_app.GetDbfContext()->GetCode4(), old.c_str(), OldPointTableFields().data()), r4success);
        data.close();
    }
    Open(old);
    // The older table starts empty, so the four points are stored again in it.
    Store("1", 100, 200, 10, "A");
    Store("2", 150, 250, 20, "B");
    Store("3", 200, 300, 30, "C");
    Store("10", 300, 400, 40, "D");
    CFindPointDlg dlg;
    // Starting at 98, two matches take 98 and 99. The third would need 100, which has three
    // characters, so it is refused and the fourth point is not listed either.
    dlg.SetSearchTarget(CFindPointDlg::FindTargetStakingList, nullptr, 98);
    // With no criteria set all four points match, more than the table can number.
    RunSteps({ [&] { Find(*ActiveDialog<CFindPointDlg>()); } });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // One refusal said by the table, then the count of what was kept.
    ASSERT_EQ(m_boxes.shown.size(), 2u);
    EXPECT_EQ(m_boxes.shown[1].text, "Found 2 records.");
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        auto orders = Orders();
        ASSERT_EQ(orders.size(), 2u);
        std::set<int> numbers;
        for (const auto& [id, order] : orders)
            numbers.insert(order.first);
        EXPECT_EQ(numbers, (std::set<int> { 98, 99 }));
    };
    check("in memory");
    CCgPoints::PointMap& map = m_points->GetPointMap();
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString id;
        CCgPoint* point = nullptr;
        map.GetNextAssoc(pos, id, point);
        // A refused point must get back both values: order 0 alone is not enough if its role still
        // says that it is to be staked out.
        if (point->GetStakeOrder() == 0) {
            EXPECT_NE(point->GetRole(), CStakingList::kRoleToStakeOut) << std::string(id);
        }
    }
    Open(old);
    check("after reopening the table");
}

// A target that cannot take results must still end normally, with a count of 0 and OK, and must
// not list any point.
TEST_F(FindPoint, UnusableTargetsSearchNothingAndStillCloseWithOk)
{
    struct Target {
        int kind;
        int order;
    };
    CFindPointDlg dlg;
    // Three cases: a staking list without a starting order, a point list without a grid, and kind
    // 7, which has a usable order but is no usable target.
    for (Target target : { Target { CFindPointDlg::FindTargetStakingList, 0 },
             Target { CFindPointDlg::FindTargetPointList, 0 }, Target { 7, 1 } }) {
        SCOPED_TRACE(target.kind);
        // The dialog object is reused, so the later runs may ask about resetting; the answer is
        // No. That is why only the last box is compared and not their number.
        m_boxes.answerYes = false;
        m_boxes.shown.clear();
        dlg.SetSearchTarget(target.kind, nullptr, target.order);
        RunSteps({ [&] { Find(*ActiveDialog<CFindPointDlg>()); } });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        ASSERT_FALSE(m_boxes.shown.empty());
        EXPECT_EQ(m_boxes.shown.back().text, "Found 0 records.");
        EXPECT_TRUE(Orders().empty());
    }
}

TEST_F(FindPoint, SecondRunAsksToResetAndNoKeepsCriteriaPageAndChecks)
{
    CFindPointDlg dlg(CFindPointDlg::IDD_LANDSCAPE);
    dlg.SetSearchTarget(CFindPointDlg::FindTargetStakingList, nullptr, 1);
    RunSteps({ [&] {
        auto* d = ActiveDialog<CFindPointDlg>();
        // Criteria are set on all pages. The lone lower bound of 100 does not filter, and point 2
        // passes both the range and the whole-word text.
        SetText(*d, CFindPointDlg::IDC_RANGE, "2");
        SetText(*d, CFindPointDlg::IDC_FIRST_MIN, "100");
        SetText(*d, CFindPointDlg::IDC_SEARCH, "fence");
        SetCheck(*d, CFindPointDlg::IDC_WHOLE_WORD, true);
        Click(*d, CFindPointDlg::IDC_PAGE_DESCRIPTION);
        Find(*d);
    } });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The first run asks nothing; point 2's code is exactly "fence".
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text, "Found 1 records.");
    m_boxes.shown.clear();

    // No: everything as it was.
    m_boxes.answerYes = false;
    // The steps copy the values out because they are read inside DoModal, while the controls
    // exist. Each starts at a value that the checks below reject, so a step that did not run
    // cannot pass unnoticed.
    std::string range, firstMin, search, axis;
    bool whole = false, onDescription = false, rangeVisible = true;
    RunSteps({
        [&] {
            auto* d = ActiveDialog<CFindPointDlg>();
            range = Text(*d, CFindPointDlg::IDC_RANGE);
            firstMin = Text(*d, CFindPointDlg::IDC_FIRST_MIN);
            search = Text(*d, CFindPointDlg::IDC_SEARCH);
            axis = Text(*d, CFindPointDlg::IDC_FIRST_LABEL);
            whole = ::SendMessage(d->GetDlgItem(CFindPointDlg::IDC_WHOLE_WORD)->GetSafeHwnd(), BM_GETCHECK, 0, 0)
                == BST_CHECKED;
            onDescription = d->GetPage() == CFindPointDlg::PageDescription;
            d->RedrawWindow();
        },
        [&] {
            auto* d = ActiveDialog<CFindPointDlg>();
            rangeVisible = d->GetDlgItem(CFindPointDlg::IDC_RANGE)->IsWindowVisible() != FALSE;
            EXPECT_TRUE(
                UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath("find_point_description.png").c_str()));
            // Changes the page so that the next step can draw it; the search then starts from the
            // coordinate page, with the description text still in force.
            Click(*d, CFindPointDlg::IDC_PAGE_COORDINATE);
        },
        [&] {
            auto* d = ActiveDialog<CFindPointDlg>();
            d->RedrawWindow();
            EXPECT_TRUE(
                UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath("find_point_coordinate.png").c_str()));
            Find(*d);
        },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The question is the first box and the count the last one.
    ASSERT_GE(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown.front().text, "Reset search parameters?");
    EXPECT_EQ(m_boxes.shown.front().caption, "Find Point Records");
    EXPECT_EQ(range, "2");
    EXPECT_EQ(firstMin, "100");
    EXPECT_EQ(search, "fence");
    EXPECT_EQ(axis, "Northing");
    EXPECT_TRUE(whole);
    EXPECT_TRUE(onDescription);
    EXPECT_FALSE(rangeVisible); // only the current page's criteria show
    // The kept criteria searched again; point 2 is listed already.
    EXPECT_EQ(m_boxes.shown.back().text, "Found 0 records.");
    // Still one point: the repeated search neither added 2 again nor took it off the list.
    EXPECT_EQ(Orders().size(), 1u);
    EXPECT_EQ(Orders().count("2"), 1u);

    // Yes: all texts and checks emptied.
    m_boxes.answerYes = true;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CFindPointDlg>();
        range = Text(*d, CFindPointDlg::IDC_RANGE);
        search = Text(*d, CFindPointDlg::IDC_SEARCH);
        whole = ::SendMessage(d->GetDlgItem(CFindPointDlg::IDC_WHOLE_WORD)->GetSafeHwnd(), BM_GETCHECK, 0, 0)
            == BST_CHECKED;
        // The run ends by Cancel, so the emptied criteria, which would match all points, are not
        // searched.
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(range, "");
    EXPECT_EQ(search, "");
    EXPECT_FALSE(whole);
}

// The application makes the dialog on request and hands out the same object after the layout
// changes, so a pointer obtained earlier still refers to the current dialog.
TEST_F(FindPoint, ApplicationKeepsOneDialogMadeForTheLayout)
{
    m_app.SetLandscape(false);
    CFindPointDlg* dlg = m_app.GetFindPointDlg();
    ASSERT_NE(dlg, nullptr);
    m_app.SetLandscape(true);
    EXPECT_EQ(m_app.GetFindPointDlg(), dlg);
}

} // namespace kw_find_point_dlg_test
using namespace kw_find_point_dlg_test;
