// The staking list over a real project point table in a temporary folder
// and a headless grid: adding and removing, the grid's order and the next
// order, the two renumbering sorts, moving rows, stepping through the list,
// and what reaches the table (reopened to check), including lists of 100
// and more points, older tables with the two-character order field and a
// damaged table.
#include "model/CStakingList.h"

#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/CPointDatabase.h"
#include "model/tests/OldPointTableLayout.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/dbf/Data4.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include "platform/base/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw_c_staking_list_test {

// Roles reach the expected strings of Reopened as plain numbers: waiting reads as 2 and staked out
// as 3, so "e:11/2 " is order 11, still waiting.
constexpr int kWaiting = CStakingList::kRoleToStakeOut;
constexpr int kStaked = CStakingList::kRoleStakedOut;

// All fields but the ID are zero. snprintf cuts an ID that is too long for the field and still
// ends it with a null.
cogo_point_rec Record(const char* id)
{
    cogo_point_rec rec {};
    std::snprintf(rec.id, sizeof rec.id, "%s", id);
    return rec;
}

class StakingList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name back into this buffer, so it has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kw-staking-XXXXXX";
        m_root = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        m_folder = m_root + "/";
        AttachResourceTable();
        m_app.SetProjectFolder(CString(m_folder.c_str()));
        m_app.SetPointDatabase(&m_db);
        // Collecting the texts lets a test check that a refusal was reported, and answering IDOK
        // keeps it from waiting for a user. The handler captures the fixture, so TearDown has to
        // put the previous one back.
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            return IDOK;
        });
        // Headless mode has to be on before the first window is created below.
        UiUseHeadless(640, 480);
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Host", WS_POPUP | WS_VISIBLE,
            CRect(0, 0, 420, 320), nullptr, 0));
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 400, 300), &m_host, 1200));
        // The columns the tests read are 0 for the ID (with the point's pointer as item data), 1
        // for the code, 2 for the role image and 3 for the order. Row 0 is the header.
        m_grid.SetColumnCount(4);
        m_grid.SetRowCount(1);
        m_grid.SetFixedRowCount(1);
        m_list = theLandXmlDocument.GetStakingList();
        ASSERT_NE(m_list, nullptr);
        Open(Table());
        // The list belongs to the document, which outlives a single test, so its counters and use
        // flag are reset here. RemoveAll needs a collection attached and therefore follows Open.
        m_list->RemoveAll();
        m_list->SetUseList(0);
    }
    void TearDown() override
    {
        // The document and the point database hold bare pointers to the collection, so both let go
        // before it is freed. The database context closes after the collection that used its
        // table.
        theLandXmlDocument.SetProjectPoints(nullptr);
        m_db.AttachCollection(nullptr);
        m_points.reset();
        m_app.SetPointDatabase(nullptr);
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        SetMessageBoxHandler(m_previousBox);
        DetachResourceTable();
        m_app.GetDbfContext()->Close();
        std::string command = "rm -rf '" + m_root + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }

    // The project load: a collection on the table, loaded, attached to the
    // point database and the document.
    void Open(const std::string& table)
    {
        m_table = table;
        // The old collection is detached first and freed by the assignment below, before the table
        // is opened again. CCgPoint pointers taken earlier, including those in the grid's item
        // data, belong to the old collection: look points up again by ID after this call.
        theLandXmlDocument.SetProjectPoints(nullptr);
        m_db.AttachCollection(nullptr);
        m_points = std::make_unique<CCgPoints>();
        ASSERT_EQ(m_points->OpenOrCreate(table.c_str()), 1);
        ASSERT_EQ(m_points->LoadFromTable(), 1);
        m_db.AttachCollection(m_points.get());
        theLandXmlDocument.SetProjectPoints(m_points.get());
    }
    std::string Table() const { return m_folder + "job.dbf"; }

    // Stores an unlisted point: it has order 0 and reads back with role 1, as "n:0/1" in the
    // removal test shows.
    void Store(const char* id, double north, double east, const char* code = "")
    {
        cogo_point_rec rec = Record(id);
        rec.north = north;
        rec.east = east;
        std::snprintf(rec.code, sizeof rec.code, "%s", code);
        ASSERT_EQ(m_db.StorePoint(&rec, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1) << id;
    }
    // A point put into the list by hand with the given order and role.
    void Listed(const char* id, int order, int role = kWaiting, double north = 0.0, double east = 0.0)
    {
        Store(id, north, east);
        CCgPoint* point = Point(id);
        point->SetStakeOrder(order);
        point->SetRole(role);
        ASSERT_EQ(m_points->SavePoint(point), 1);
    }
    CCgPoint* Point(const char* id) { return m_db.FindPoint(id); }
    // The record carries nothing but the ID, so AddPoint has to find the stored point itself. It
    // returns 1 when the point was added and 0 when it was refused.
    int Add(const char* id)
    {
        cogo_point_rec rec = Record(id);
        return m_list->AddPoint(&rec, &m_grid);
    }

    // Column `col` of the grid's rows below the header.
    std::vector<std::string> Column(int col)
    {
        std::vector<std::string> out;
        for (int row = 1; row < m_grid.GetRowCount(); ++row)
            out.push_back(std::string(m_grid.GetItemText(row, col)));
        return out;
    }
    // "ID:order" of every point of the table as reopened from disk, for IDs.
    std::string Reopened(std::initializer_list<const char*> ids)
    {
        Open(m_table);
        std::string out;
        for (const char* id : ids) {
            CCgPoint* point = Point(id);
            out += std::string(id) + ":"
                + (point == nullptr
                        ? "?"
                        : std::to_string(point->GetStakeOrder()) + "/" + std::to_string(point->GetRole()))
                + " ";
        }
        return out;
    }

    CKestrelwickApp m_app;
    CPointDatabase m_db;
    std::unique_ptr<CCgPoints> m_points;
    CStakingList* m_list = nullptr;
    CWnd m_host;
    CGridCtrl m_grid;
    std::string m_root;
    std::string m_folder;
    // The table opened last, so that Reopened returns to the same file, whether new or old layout.
    std::string m_table;
    std::vector<std::string> m_messages;
    MessageBoxHandler m_previousBox;
};

} // namespace kw_c_staking_list_test
using namespace kw_c_staking_list_test;

TEST_F(StakingList, EmptyListShowsOnlyTheHeaderAndStartsAtOne)
{
    Store("1", 0.0, 0.0);
    m_list->FillGrid(&m_grid);
    EXPECT_EQ(m_grid.GetRowCount(), 1);
    EXPECT_EQ(m_list->GetNextOrder(), 1);
    EXPECT_EQ(Add("1"), 1);
    EXPECT_EQ(Point("1")->GetStakeOrder(), 1);
}

TEST_F(StakingList, GridShowsOrdersNumericallyAndTheNextAddedPointFollowsTheLast)
{
    // Filed in the map in this order: the grid sorts by order, as numbers.
    Listed("c", 7);
    Listed("a", 10, kStaked);
    Listed("b", 1);
    Listed("d", 2);
    Store("e", 0.0, 0.0, "EP");
    m_list->FillGrid(&m_grid);
    // Sorted as text the orders would run 1, 10, 2, 7 and put "a" second.
    EXPECT_EQ(Column(0), (std::vector<std::string> { "b", "d", "c", "a" }));
    EXPECT_EQ(Column(3), (std::vector<std::string> { "1", "2", "7", "10" }));
    EXPECT_EQ(m_grid.GetItemImage(1, 2), CStakingList::kImageWaiting);
    EXPECT_EQ(m_grid.GetItemImage(4, 2), CStakingList::kImageStaked);
    // Row 3 holds "c", the third lowest order. The sorts and MoveRow tests rely on rows leading
    // back to their points.
    EXPECT_EQ(reinterpret_cast<CCgPoint*>(m_grid.GetItemData(3, 0)), Point("c"));
    EXPECT_EQ(m_list->GetNextOrder(), 11);

    ASSERT_EQ(Add("e"), 1);
    EXPECT_EQ(Column(0).back(), "e");
    EXPECT_EQ(m_grid.GetItemText(5, 1), "EP");
    EXPECT_EQ(m_list->GetNextOrder(), 12);
    EXPECT_EQ(Reopened({ "e" }), "e:11/2 ");
}

// A refused add must not use up a number: the next order stays 5, and the later successful add of
// "2" receives it.
TEST_F(StakingList, AddingAPointAlreadyListedOrUnknownChangesNothing)
{
    Listed("1", 4);
    Store("2", 0.0, 0.0);
    m_list->FillGrid(&m_grid);
    // Comparing the whole file also catches a change to the header or to another point's record.
    std::string before = ReadBytes(Table());
    EXPECT_EQ(Add("1"), 0);
    EXPECT_EQ(Add("99"), 0);
    EXPECT_EQ(Add(""), 0);
    EXPECT_EQ(m_list->AddPoint(nullptr, nullptr), 0);
    EXPECT_EQ(Point("1")->GetStakeOrder(), 4);
    EXPECT_EQ(Point("2")->GetStakeOrder(), 0);
    EXPECT_EQ(m_list->GetNextOrder(), 5);
    EXPECT_EQ(ReadBytes(Table()), before);
    EXPECT_TRUE(m_messages.empty());
    // Without a grid the point is added and nothing is drawn.
    cogo_point_rec rec = Record("2");
    EXPECT_EQ(m_list->AddPoint(&rec, nullptr), 1);
    EXPECT_EQ(Point("2")->GetStakeOrder(), 5);
}

TEST_F(StakingList, RemovingClearsTheOrderAndOnlyAWaitingPointsRole)
{
    Listed("w", 1);
    Listed("s", 2, kStaked);
    Store("n", 0.0, 0.0);
    m_list->RemovePoint(Point("w"));
    m_list->RemovePoint(Point("s"));
    m_list->RemovePoint(Point("n")); // not listed: nothing
    m_list->RemovePoint(nullptr);
    // Checked on the point in memory, before Reopened replaces the collection.
    EXPECT_FALSE(Point("w")->HasSurveyVerticalOrder());
    // The waiting point's role drops to 0, the staked one keeps 3 so the record of the work
    // survives, and the unlisted point keeps its role 1.
    EXPECT_EQ(Reopened({ "w", "s", "n" }), "w:0/0 s:0/3 n:0/1 ");
}

// Filling the grid puts the next order at 9, one past the 8, and the current order is set to 5, so
// both counters have something to be reset from. Roles follow the same rule as for RemovePoint.
TEST_F(StakingList, RemoveAllEmptiesTheListAndResetsBothCounters)
{
    Listed("1", 3);
    Listed("2", 8, kStaked);
    m_list->FillGrid(&m_grid);
    m_list->SetCurrentOrder(5);
    m_list->RemoveAll();
    EXPECT_EQ(m_list->GetNextOrder(), 1);
    EXPECT_EQ(m_list->GetCurrentOrder(), 1);
    // Saving point by point must be back on after the bulk change, or later tests and edits would
    // run with it off.
    EXPECT_EQ(m_points->GetAutoFlush(), 1);
    EXPECT_EQ(Reopened({ "1", "2" }), "1:0/0 2:0/3 ");
}

// As text "10" would come before "2". Numeric IDs go by value and ahead of "A1", and the old
// orders 3, 2 and 1 are replaced by 1, 2 and 3.
TEST_F(StakingList, SortByIdNumbersIdsByValueAndTextAsText)
{
    Listed("A1", 1);
    Listed("10", 2);
    Listed("2", 3);
    m_list->FillGrid(&m_grid);
    m_list->SortById(&m_grid);
    EXPECT_EQ(Column(0), (std::vector<std::string> { "2", "10", "A1" }));
    EXPECT_EQ(Column(3), (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(m_list->GetNextOrder(), 4);
    EXPECT_EQ(Reopened({ "2", "10", "A1" }), "2:1/2 10:2/2 A1:3/2 ");
}

// Each step takes the nearest point left, which need not give the smallest total. This walk covers
// 10 + 15 + 35 + 2 = 62, while c, d, e, b, a would cover 49.
TEST_F(StakingList, ShortestPathWalksToTheNearestUnorderedPointEachTime)
{
    // Staked-out points take part; ties go to the earlier grid row.
    //        row order: a(1) b(2) c(3) d(4) e(5)
    // Start at c (0,0): b and d lie 10 away; b's row is earlier.
    Listed("a", 1, kWaiting, 0.0, 25.0);
    Listed("b", 2, kStaked, 0.0, 10.0);
    Listed("c", 3, kWaiting, 0.0, 0.0);
    Listed("d", 4, kWaiting, 0.0, -10.0);
    Listed("e", 5, kWaiting, 0.0, -12.0);
    m_list->FillGrid(&m_grid);
    // The last argument is the grid row to start from, and row 3 holds "c". After "a" at 25 east,
    // "d" is 35 away and "e" 37, which settles the last two places.
    m_list->SortByShortestPath(&m_grid, 3);
    // c, then b (tie won by its row), then a (15 from b) before d (20).
    EXPECT_EQ(Column(0), (std::vector<std::string> { "c", "b", "a", "d", "e" }));
    EXPECT_EQ(Reopened({ "c", "b", "a", "d", "e" }), "c:1/2 b:2/3 a:3/2 d:4/2 e:5/2 ");
}

TEST_F(StakingList, ShortestPathOfOnePointGivesItOrderOne)
{
    Listed("x", 6);
    m_list->FillGrid(&m_grid);
    m_list->SortByShortestPath(&m_grid, 1);
    EXPECT_EQ(Column(3), std::vector<std::string> { "1" });
    EXPECT_EQ(m_list->GetNextOrder(), 2);
    // A row that holds no point (the header) starts nothing.
    m_list->SortByShortestPath(&m_grid, 0);
    EXPECT_EQ(Point("x")->GetStakeOrder(), 1);
}

// The last argument of MoveRow is a direction, not a target row: 1 moves up and 0 moves down. The
// orders trade places and gaps stay: 3, 4, 9 remain in the grid while the points change rows.
TEST_F(StakingList, MoveRowSwapsTheTwoPointsOrdersAndSavesBoth)
{
    Listed("p", 3);
    Listed("q", 4);
    Listed("r", 9);
    m_list->FillGrid(&m_grid);
    m_list->MoveRow(&m_grid, 2, 1); // q up
    EXPECT_EQ(Column(0), (std::vector<std::string> { "q", "p", "r" }));
    EXPECT_EQ(Column(3), (std::vector<std::string> { "3", "4", "9" }));
    EXPECT_EQ(reinterpret_cast<CCgPoint*>(m_grid.GetItemData(1, 0)), Point("q"));
    // The selection follows the moved point to its new row, so repeated moves can act on the same
    // point.
    EXPECT_TRUE(m_grid.IsCellSelected(1, 3));
    // "p" now has 4 and "r" has 9; after the swap they hold 9 and 4.
    m_list->MoveRow(&m_grid, 2, 0); // p down
    EXPECT_EQ(Column(0), (std::vector<std::string> { "q", "r", "p" }));
    EXPECT_EQ(Reopened({ "p", "q", "r" }), "p:9/2 q:3/2 r:4/2 ");
}

TEST_F(StakingList, NextAndPreviousStepOverStakedPointsAndStopAtTheEnds)
{
    Listed("one", 1);
    Listed("two", 2, kStaked);
    Listed("three", 3);
    Listed("far", CStakingList::kOrderCeiling); // never walked to
    cogo_point_rec rec = Record("keep");
    // RemoveAll in SetUp left the current order at 1, and NextPoint looks for orders above the
    // current one, so without this "one" would be passed over.
    m_list->SetCurrentOrder(0);
    m_list->NextPoint(&rec);
    EXPECT_STREQ(rec.id, "one");
    EXPECT_EQ(m_list->GetCurrentOrder(), 1);
    m_list->NextPoint(&rec);
    EXPECT_STREQ(rec.id, "three");
    EXPECT_EQ(m_list->GetCurrentOrder(), 3);

    rec = Record("keep");
    // With no waiting point left below the ceiling, neither the record nor the current order is
    // touched. The caller's point stays as it was.
    m_list->NextPoint(&rec);
    EXPECT_STREQ(rec.id, "keep");
    EXPECT_EQ(m_list->GetCurrentOrder(), 3);

    m_list->PreviousPoint(&rec);
    EXPECT_STREQ(rec.id, "one");
    EXPECT_EQ(m_list->GetCurrentOrder(), 1);
    rec = Record("keep");
    m_list->PreviousPoint(&rec);
    EXPECT_STREQ(rec.id, "keep");
    EXPECT_EQ(m_list->GetCurrentOrder(), 1);
}

TEST_F(StakingList, MarkStakedKeepsTheOrderAndIgnoresUnknownIds)
{
    Listed("7", 2);
    cogo_point_rec rec = Record("7");
    m_list->MarkStaked(&rec);
    rec = Record("nope");
    m_list->MarkStaked(&rec);
    EXPECT_EQ(Reopened({ "7" }), "7:2/3 ");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(StakingList, AListOfMoreThanNinetyNinePointsKeepsItsOrderOnDisk)
{
    constexpr int kCount = 120;
    // Stored from P120 down to P1, so that the records lie in the reverse of the list's order and
    // the grid can come out right only through the saved orders.
    for (int i = kCount; i >= 1; --i)
        Store(("P" + std::to_string(i)).c_str(), i, 0.0);
    m_points->SetAutoFlush(0);
    for (int i = 1; i <= kCount; ++i)
        ASSERT_EQ(Add(("P" + std::to_string(i)).c_str()), 1) << i;
    m_points->SetAutoFlush(1);
    Open(Table());
    m_list->FillGrid(&m_grid);
    ASSERT_EQ(m_grid.GetRowCount(), kCount + 1);
    // Orders from 100 up need a third character in the table. Cut to two, 100 would read as 10 and
    // P100 would land next to P10.
    for (int row = 1; row <= kCount; ++row)
        ASSERT_EQ(m_grid.GetItemText(row, 0), CString(("P" + std::to_string(row)).c_str())) << row;
    EXPECT_EQ(m_list->GetNextOrder(), kCount + 1);
    EXPECT_TRUE(m_messages.empty());
}

namespace kw_c_staking_list_test {

// An empty point table as older versions made it.
void MakeOldTable(Code4& cb, const std::string& path)
{
    Data4 data;
    ASSERT_EQ(data.create(cb, path.c_str(), OldPointTableFields().data()), r4success);
    data.close();
}

} // namespace kw_c_staking_list_test
using namespace kw_c_staking_list_test;

TEST_F(StakingList, OldTableKeepsItsTwoCharacterOrdersAndRefusesLongerOnes)
{
    std::string old = m_folder + "old.dbf";
    MakeOldTable(m_app.GetDbfContext()->GetCode4(), old);
    Open(old);
    EXPECT_EQ(m_points->GetPointTable().GetStakeOrderLimit(), 99);
    Listed("a", 42);
    Listed("b", 99);
    Store("c", 0.0, 0.0);
    Open(old);
    EXPECT_EQ(Point("a")->GetStakeOrder(), 42);
    m_list->FillGrid(&m_grid);
    // The next order counts on past the limit. The refusal comes when a point is to be given that
    // order.
    EXPECT_EQ(m_list->GetNextOrder(), 100);

    // Order 100 would be cut to "10": refused, said once, nothing written.
    std::string before = ReadBytes(old);
    EXPECT_EQ(Add("c"), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("up to 99"), std::string::npos) << m_messages[0];
    EXPECT_EQ(Point("c")->GetStakeOrder(), 0);
    EXPECT_EQ(m_list->GetNextOrder(), 100);
    EXPECT_EQ(ReadBytes(old), before);

    // A save of such an order by any other way is refused as well.
    Point("c")->SetStakeOrder(100);
    EXPECT_EQ(m_points->SavePoint(Point("c")), 0);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(ReadBytes(old), before);
}

TEST_F(StakingList, OldTableRefusesToRenumberMoreThanItCanHold)
{
    std::string old = m_folder + "old.dbf";
    MakeOldTable(m_app.GetDbfContext()->GetCode4(), old);
    Open(old);
    m_points->SetAutoFlush(0);
    // No stored order passes 50, as points 51 to 100 share that number, so the table can hold them
    // all. Numbering 100 rows afresh would need order 100, one above the limit of 99.
    for (int i = 1; i <= 100; ++i)
        Listed(std::to_string(i).c_str(), i <= 50 ? i : 50, kWaiting, i, 0.0);
    m_points->SetAutoFlush(1);
    m_list->FillGrid(&m_grid);
    std::string before = ReadBytes(old);
    m_list->SortById(&m_grid);
    m_list->SortByShortestPath(&m_grid, 1);
    // One message for each refused sort, not one for each point.
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(ReadBytes(old), before);
    // The point in memory is unchanged too, so the sort is refused before it starts renumbering.
    EXPECT_EQ(Point("100")->GetStakeOrder(), 50);
}

TEST_F(StakingList, DamagedTableLeavesPointsAsTheirRecordsAre)
{
    Listed("1", 1);
    Store("2", 0.0, 0.0);
    // The collection and the context let go of the file before its bytes are changed from outside.
    theLandXmlDocument.SetProjectPoints(nullptr);
    m_db.AttachCollection(nullptr);
    m_points.reset();
    m_app.GetDbfContext()->Close();
    // The header counts a record the file does not hold: the table opens
    // read-only with the records that are sound.
    {
        // Opening for both reading and writing keeps the contents; output alone would truncate the
        // file. Bytes 4 to 7 of a dbf header hold the record count, low byte first, so it now
        // claims 9 records where 2 were stored.
        std::fstream file(Table(), std::ios::in | std::ios::out | std::ios::binary);
        unsigned char count[4] = { 9, 0, 0, 0 };
        file.seekp(4);
        file.write(reinterpret_cast<char*>(count), 4);
    }
    Open(Table());
    std::string before = ReadBytes(Table());
    // Whatever opening the damaged table reported must not count towards the check for refused
    // saves below.
    m_messages.clear();

    // When the save fails, the point gets its former order and role back, so memory and table
    // still agree. Removing and marking are held to the same rule below.
    EXPECT_EQ(Add("2"), 0);
    EXPECT_EQ(Point("2")->GetStakeOrder(), 0);
    EXPECT_EQ(Point("2")->GetRole(), 1);
    // The grid was not filled in this test, so the order 1 already listed is not counted, and the
    // refused add has not moved the number on.
    EXPECT_EQ(m_list->GetNextOrder(), 1);
    m_list->RemovePoint(Point("1"));
    EXPECT_EQ(Point("1")->GetStakeOrder(), 1);
    EXPECT_EQ(Point("1")->GetRole(), kWaiting);
    cogo_point_rec rec = Record("1");
    m_list->MarkStaked(&rec);
    EXPECT_EQ(Point("1")->GetRole(), kWaiting);
    EXPECT_FALSE(m_messages.empty()); // each refused save says so
    EXPECT_EQ(ReadBytes(Table()), before);
}

TEST_F(StakingList, ListedPointsSaveToLandXmlThroughTheEscapingWriter)
{
    Listed("A&1", 3);
    Store("B<2", 1.0, 1.0);
    m_list->FillGrid(&m_grid);
    EXPECT_EQ(Add("B<2"), 1);
    CLandXmlWriter writer { CString() };
    // The list writes no XML of its own. Its points reach the file as project points, through the
    // save request below.
    m_list->WriteXml(writer);
    EXPECT_TRUE(writer.GetContent().empty());

    std::string path = m_folder + "out.xml";
    LandXmlSaveRequest request;
    request.fileName = CString(path.c_str());
    request.writeProjectPoints = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    std::string xml = ReadBytes(path);
    EXPECT_NE(xml.find("name=\"A&amp;1\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"B&lt;2\""), std::string::npos);
    // The escaped form "A&amp;1" does not contain "A&1", so a match here would mean the ID was
    // written raw somewhere in the file.
    EXPECT_EQ(xml.find("A&1"), std::string::npos);
}
