// The project's points end to end: the point database front over the
// project point collection and its point table in a temporary project
// folder. Stores, refused replaces, control points, undo, rename, delete
// with attachments, stepping, the nearest point, the duplicate check of
// imports and the stake order in the table.
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/tests/OldPointTableLayout.h"
#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include "platform/base/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kw_project_points_test {

// Runs the project's point database against a real point table in a temporary folder, from single
// stores to tables made by another program. The front m_db works on the collection m_points, which
// loads from the table and saves to it, so m_points must be loaded and attached before m_db can
// find a point. Open() puts a fresh collection on the same table, and a check after it therefore
// sees what reached the disk. Message boxes are collected in m_messages and answered with
// m_answer. The tests of foreign tables build a file through the Data4 engine, open it in a
// collection of their own and detach that again before it goes out of scope.
cogo_point_rec ProjectRecord(
    const char* id, double north, double east, double elevation = 10.0, const char* code = "")
{
    // The braces zero every field, so link starts at 0 and a test can tell whether a store has set
    // it.
    cogo_point_rec rec {};
    // snprintf cuts an ID that is too long for the record's field and still ends it with a null
    // character.
    std::snprintf(rec.id, sizeof rec.id, "%s", id);
    std::snprintf(rec.code, sizeof rec.code, "%s", code);
    rec.north = north;
    rec.east = east;
    rec.elevation = elevation;
    return rec;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is on disk when the function returns.
void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

// F_OK asks only whether the path exists, not whether it may be read or written.
bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Part of a path on which file writes are to fail; empty means that none fail. It is a global
// because FailWritesTo is a plain function and cannot reach the fixture.
std::string g_faultPath;
// Matches by substring, so "job.dbf" hits the project table whatever name the temporary folder was
// given. The check for empty is needed because find("") succeeds on every path.
bool FailWritesTo(const std::string& osPath)
{
    return !g_faultPath.empty() && osPath.find(g_faultPath) != std::string::npos;
}

// Gives each test a project folder, application object and point table of its own. Tests that
// leave the project's table call CloseProject or do the same steps by hand; TearDown copes with
// that, since it also accepts a collection that is already gone.
class ProjectPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kw-project-XXXXXX";
        m_root = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        // The job sits one level below the root, so that a test can place a file outside the
        // project folder that is still inside the temporary tree. The slash at the end lets file
        // names be appended directly.
        m_folder = m_root + "/job/";
        std::string make = "mkdir -p '" + m_folder + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        AttachResourceTable();
        m_app.SetProjectFolder(CString(m_folder.c_str()));
        m_app.SetPointDatabase(&m_db);
        // The handler reads m_answer at the time of each call, so a test can set the answer just
        // before the step that asks. It captures this fixture and must be taken out again in
        // TearDown.
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            return m_answer;
        });
        // The answer to the duplicate question is kept by the class and not by m_db, so without
        // the reset a yes in one import test would still hold in the next.
        CPointDatabase::ResetDuplicatePointAnswer();
        Open();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with the fault hook still set. It is
        // removed first, so that closing the files below and the next test run without injected
        // failures.
        SetFileFaultHook(nullptr);
        g_faultPath.clear();
        // The front is detached before the collection is destroyed, so it is not left pointing at
        // freed points. The table files are closed before the folder is deleted.
        m_db.AttachCollection(nullptr);
        m_points.reset();
        m_app.SetPointDatabase(nullptr);
        SetMessageBoxHandler(m_previousBox);
        DetachResourceTable();
        m_app.GetDbfContext()->Close();
        std::string command = "rm -rf '" + m_root + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }

    // The project load: a new collection on the project's table, loaded
    // and attached.
    void Open()
    {
        // Detached first, because the assignment to m_points below destroys the collection the
        // front was using.
        m_db.AttachCollection(nullptr);
        m_points = std::make_unique<CCgPoints>();
        // Opening only connects the table; LoadFromTable then makes the points from its records.
        // The collection is attached once both have succeeded, and a failed ASSERT here leaves the
        // front without one.
        ASSERT_EQ(m_points->OpenOrCreate(Table().c_str()), 1);
        ASSERT_EQ(m_points->LoadFromTable(), 1);
        m_db.AttachCollection(m_points.get());
        // The undo list belongs to the front and outlives the collection, so it would otherwise
        // still name points saved before the reload.
        m_db.ClearUndo();
    }
    std::string Table() const { return m_folder + "job.dbf"; }

    // A row of a table another program made.
    struct ForeignRow {
        const char* id;
        const char* code;
        double north, east, elevation;
        const char* note;
        int role;
        // Such a row is appended like the others and then marked. Its record stays in the file, so
        // a reader has to heed the mark to leave it out.
        bool deleted;
    };

    // Leaves the project's table for a table made by hand.
    void CloseProject()
    {
        // Same order as TearDown: the front lets go, the collection goes, then the context closes
        // its files. The test can then use the context for a table of its own.
        m_db.AttachCollection(nullptr);
        m_points.reset();
        m_app.GetDbfContext()->Close();
    }

    // Makes a table with `fields` (any of the point table's, in any order and
    // width, and others) and the rows, deleted ones marked so.
    void MakeForeignTable(const std::string& path, const std::vector<FIELD4INFO>& fields,
        const std::vector<ForeignRow>& rows)
    {
        // This is the application's own engine object, taken by reference, so the error settings
        // made here stay in force for later opens through the same context.
        Code4& cb = m_app.GetDbfContext()->GetCode4();
        cb.errOpen = cb.errCreate = 0;
        cb.errOff = 1;
        Data4 data;
        // The engine gets a bare pointer with no count, so the list must end with an entry whose
        // name is null.
        ASSERT_EQ(data.create(cb, path.c_str(), fields.data()), r4success);
        // A field object is made for each known name, whether or not the table has the field.
        // Those it lacks report isValid() as false and are skipped below, which lets one helper
        // serve tables of differing fields.
        Field4 name(data, "NAME");
        Field4 desc(data, "DESC");
        Field4 code(data, "CODE");
        Field4 north(data, "NORTH");
        Field4 east(data, "EAST");
        Field4 elevation(data, "ELEVATION");
        Field4 note(data, "NOTE");
        Field4 role(data, "ROLE");
        Field4 other(data, "OTHERPROG");
        for (const ForeignRow& row : rows) {
            data.appendStart();
            // The row's code goes into both DESC and CODE. OTHERPROG gets a fixed text, since no
            // point value belongs to it.
            for (auto [field, text] : { std::pair { &name, row.id }, std::pair { &desc, row.code },
                     std::pair { &code, row.code }, std::pair { &note, row.note },
                     std::pair { &other, "theirs" } })
                if (field->isValid())
                    field->assign(text);
            for (auto [field, value] : { std::pair { &north, row.north }, std::pair { &east, row.east },
                     std::pair { &elevation, row.elevation } })
                if (field->isValid())
                    field->assignDouble(value);
            if (role.isValid())
                role.assignLong(row.role);
            ASSERT_EQ(data.append(), r4success) << row.id;
            // The mark applies to the current record, so it has to follow the append of this row
            // and come before the next one starts.
            if (row.deleted)
                data.deleteRec();
        }
        // The table is closed here so that the caller can read the finished file's bytes or open
        // it again through a collection.
        ASSERT_EQ(data.close(), r4success);
    }

    // Stores a point with elevation 10 and no code, and returns what StorePoint returns: 1 when
    // stored, 0 when refused. North comes before east. The defaults give role 1 and no replacing
    // of an existing ID.
    int Store(const char* id, double north, double east, int role = 1, int replace = 0, int lineMode = 0)
    {
        cogo_point_rec rec = ProjectRecord(id, north, east);
        return m_db.StorePoint(&rec, replace, 0, role, 0, 0, 1, 0, lineMode, 1);
    }

    CKestrelwickApp m_app;
    CPointDatabase m_db;
    std::unique_ptr<CCgPoints> m_points;
    std::string m_root;
    std::string m_folder;
    std::vector<std::string> m_messages;
    // Yes by default, so undo questions are confirmed without further set-up; the import test that
    // needs a refusal sets IDNO.
    int m_answer = IDYES;
    MessageBoxHandler m_previousBox;
};

} // namespace kw_project_points_test
using namespace kw_project_points_test;

// The store writes the new point's handle into rec.link, which must resolve to the same object
// that a search by ID finds. A role of 0 still counts as a role that was set. The values are then
// compared again after a reload, which proves they reached the table.
TEST_F(ProjectPoints, NewPointIsStoredAndReadBackFromTheTable)
{
    cogo_point_rec rec = ProjectRecord("12", 5000.25, 1000.5, 101.125, "CP");
    ASSERT_EQ(m_db.StorePoint(&rec, 0, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    CCgPoint* point = m_db.FindPoint("12");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(m_db.FromHandle(rec.link), point);
    EXPECT_TRUE(point->HasRole());
    EXPECT_EQ(point->GetRole(), 0);
    EXPECT_EQ(point->GetPointGeometry(), 1);
    EXPECT_TRUE(point->HasTimeStamp());

    Open();
    CCgPoint* again = m_db.FindPoint("12");
    ASSERT_NE(again, nullptr);
    EXPECT_DOUBLE_EQ(again->GetY(), 5000.25);
    EXPECT_DOUBLE_EQ(again->GetX(), 1000.5);
    EXPECT_DOUBLE_EQ(again->GetZ(), 101.125);
    EXPECT_EQ(again->GetCode(), "CP");
}

// Without the replace flag a store under a used ID returns 0, changes nothing and stays silent;
// the caller learns of it only from the result.
TEST_F(ProjectPoints, StoreWithoutReplaceLeavesTheFirstPoint)
{
    ASSERT_EQ(Store("5", 1.0, 2.0), 1);
    EXPECT_EQ(Store("5", 9.0, 9.0, 1, 0), 0);
    EXPECT_DOUBLE_EQ(m_db.FindPoint("5")->GetY(), 1.0);
    EXPECT_TRUE(m_messages.empty());
}

// Role 7 makes the stored point a control point. The refusal depends on the role already stored
// and not on the incoming 2, and it holds although replacing was asked for. Unlike a plain refused
// store, it shows a message.
TEST_F(ProjectPoints, ControlPointIsNeverReplacedByAStore)
{
    ASSERT_EQ(Store("1", 100.0, 200.0, 7), 1);
    EXPECT_EQ(Store("1", 150.0, 250.0, 2, 1), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Modifying a control point is not permitted.");
    CCgPoint* point = m_db.FindPoint("1");
    EXPECT_DOUBLE_EQ(point->GetY(), 100.0);
    EXPECT_EQ(point->GetRole(), 7);
    // Deleting is not storing: a control point can be deleted.
    m_db.DeletePoint(point);
    EXPECT_EQ(m_db.FindPoint("1"), nullptr);
}

// On a replace, 0 for role or DTM attribute means "leave as it is": the stored 4 and 12 survive
// while the coordinates change from 1 to 2. The line mode 2334 turns the geometry to 2, where a
// store with mode 0 gives 1.
TEST_F(ProjectPoints, ReplaceKeepsRoleAndDtmWhenGivenZeroAndCurveModesGiveCurveGeometry)
{
    cogo_point_rec rec = ProjectRecord("3", 1.0, 1.0);
    ASSERT_EQ(m_db.StorePoint(&rec, 0, 0, 4, 12, 0, 1, 0, 0, 1), 1);
    rec = ProjectRecord("3", 2.0, 2.0);
    ASSERT_EQ(m_db.StorePoint(&rec, 1, 0, 0, 0, 0, 1, 0, 2334, 1), 1);
    CCgPoint* point = m_db.FindPoint("3");
    EXPECT_EQ(point->GetRole(), 4);
    EXPECT_EQ(point->GetDTMAttribute(), 12);
    EXPECT_EQ(point->GetPointGeometry(), 2);
    EXPECT_DOUBLE_EQ(point->GetY(), 2.0);
}

// Eleven stores overfill a list of ten, so "1" drops out of it. Undo then removes 11 down to 2,
// and the next call finds the list empty and leaves "1" alone.
TEST_F(ProjectPoints, UndoRemovesTheTenLatestNewestFirst)
{
    for (int i = 1; i <= 11; ++i)
        ASSERT_EQ(Store(std::to_string(i).c_str(), i, i), 1);
    for (int i = 11; i >= 2; --i) {
        // Cleared in each round, so that entry 0 is this round's question. The default answer,
        // yes, lets the delete go ahead.
        m_messages.clear();
        m_db.UndoLastPoint();
        // The question comes first (the raw file, not open here, may add
        // its own message).
        ASSERT_GE(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "Delete the previously saved point '" + std::to_string(i) + "'?");
        EXPECT_EQ(m_db.FindPoint(std::to_string(i).c_str()), nullptr);
    }
    EXPECT_NE(m_db.FindPoint("1"), nullptr);
    m_messages.clear();
    m_db.UndoLastPoint();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "There are no recently saved points to delete.");
    EXPECT_NE(m_db.FindPoint("1"), nullptr);
    // The deletes reached the table.
    Open();
    EXPECT_EQ(m_db.GetPointCount(), 1);
}

// DeletePoint leaves the ID in the undo list. The undo that meets "2" finds no such point, drops
// the entry and stops there; it does not go on to delete "1", which becomes the newest entry.
TEST_F(ProjectPoints, UndoOfAPointDeletedMeanwhileDropsTheEntry)
{
    ASSERT_EQ(Store("1", 1.0, 1.0), 1);
    ASSERT_EQ(Store("2", 2.0, 2.0), 1);
    m_db.DeletePoint(m_db.FindPoint("2"));
    m_db.UndoLastPoint();
    EXPECT_EQ(m_db.GetUndoEntry(0), "1");
    EXPECT_NE(m_db.FindPoint("1"), nullptr);
}

// A rename returns 0 when the new ID is taken, as with 1 to 2, or when the old one is unknown, as
// with 9. A successful one keeps the same point object, so pointers to it stay valid while the ID
// in the map and in the table changes.
TEST_F(ProjectPoints, RenameMovesTheMapEntryAndTheRecord)
{
    ASSERT_EQ(Store("1", 1.0, 1.0), 1);
    ASSERT_EQ(Store("2", 2.0, 2.0), 1);
    EXPECT_EQ(m_db.RenamePoint("1", "2"), 0);
    EXPECT_EQ(m_db.RenamePoint("9", "10"), 0);
    CCgPoint* point = m_db.FindPoint("1");
    ASSERT_EQ(m_db.RenamePoint("1", "7"), 1);
    EXPECT_EQ(m_db.FindPoint("1"), nullptr);
    EXPECT_EQ(m_db.FindPoint("7"), point);
    EXPECT_EQ(point->GetName(), "7");
    Open();
    EXPECT_EQ(m_db.FindPoint("1"), nullptr);
    ASSERT_NE(m_db.FindPoint("7"), nullptr);
    EXPECT_DOUBLE_EQ(m_db.FindPoint("7")->GetY(), 1.0);
}

// When the record cannot be written, the rename must be undone in memory as well: name, map entry
// and table all still say "1". Otherwise the session and the file would disagree about the ID.
TEST_F(ProjectPoints, FailedRenameWriteKeepsTheOldIdEverywhere)
{
    ASSERT_EQ(Store("1", 1.0, 1.0), 1);
    CCgPoint* point = m_db.FindPoint("1");
    g_faultPath = "job.dbf";
    SetFileFaultHook(FailWritesTo);
    EXPECT_EQ(m_db.RenamePoint("1", "7"), 0);
    // Taken off before the checks and before Open(), so that the reload works on the file as the
    // failed write left it, without further failures.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(point->GetName(), "1");
    EXPECT_EQ(m_db.FindPoint("1"), point);
    EXPECT_EQ(m_db.FindPoint("7"), nullptr);
    Open();
    EXPECT_NE(m_db.FindPoint("1"), nullptr);
    EXPECT_EQ(m_db.FindPoint("7"), nullptr);
}

// A new point whose record cannot be written must leave no trace: no handle in the caller's
// record, no map entry, no count and no undo entry. GetUndoEntry gives an empty text where the
// list holds nothing.
TEST_F(ProjectPoints, RefusedNewPointIsNotLeftLinkedFromTheRecord)
{
    g_faultPath = "job.dbf";
    SetFileFaultHook(FailWritesTo);
    cogo_point_rec rec = ProjectRecord("40", 1.0, 1.0);
    EXPECT_EQ(m_db.StorePoint(&rec, 0, 0, 1, 0, 0, 1, 0, 0, 1), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(rec.link, 0);
    EXPECT_EQ(m_db.FindPoint("40"), nullptr);
    EXPECT_EQ(m_db.GetPointCount(), 0);
    EXPECT_EQ(m_db.GetUndoEntry(0), "");
    // Handles are not reused: the next point gets a fresh one that resolves.
    ASSERT_EQ(m_db.StorePoint(&rec, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(m_db.FromHandle(rec.link), m_db.FindPoint("40"));
}

// A handle stands for one point object and not for an ID. Deleting "1" kills its handle without
// disturbing that of "2", and a new point "1" gets another number, so an old handle cannot come to
// mean the new point.
TEST_F(ProjectPoints, HandlesStayValidAcrossOtherDeletesAndDieWithTheirPoint)
{
    cogo_point_rec a = ProjectRecord("1", 1.0, 1.0);
    cogo_point_rec b = ProjectRecord("2", 2.0, 2.0);
    ASSERT_EQ(m_db.StorePoint(&a, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1);
    ASSERT_EQ(m_db.StorePoint(&b, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1);
    ASSERT_NE(a.link, b.link);
    m_db.DeletePoint(m_db.FindPoint("1"));
    EXPECT_EQ(m_db.FromHandle(a.link), nullptr);
    EXPECT_EQ(m_db.FromHandle(b.link), m_db.FindPoint("2"));
    cogo_point_rec again = ProjectRecord("1", 1.0, 1.0);
    ASSERT_EQ(m_db.StorePoint(&again, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1);
    EXPECT_NE(again.link, a.link);
    EXPECT_EQ(m_db.FromHandle(a.link), nullptr);
}

// The voice note is named PNT plus the ID, the picture by the ID alone. The note of point 13 is
// there to show that only the files of the deleted ID go.
TEST_F(ProjectPoints, DeleteRemovesVoiceNoteAndPicture)
{
    ASSERT_EQ(Store("12", 1.0, 1.0), 1);
    Touch(m_folder + "PNT12.wav");
    Touch(m_folder + "12.jpg");
    Touch(m_folder + "PNT13.wav");
    m_db.DeletePoint(m_db.FindPoint("12"));
    EXPECT_FALSE(Exists(m_folder + "PNT12.wav"));
    EXPECT_FALSE(Exists(m_folder + "12.jpg"));
    EXPECT_TRUE(Exists(m_folder + "PNT13.wav"));
}

TEST_F(ProjectPoints, AnIdThatLeavesTheFolderDeletesNothingOutsideIt)
{
    // The IDs used here are not numbers, so alphanumeric IDs are switched on before the store.
    m_app.SetAlphanumericIds(1);
    // The picture of "../victim" would be the project folder's parent's
    // "victim.jpg"; the voice note "PNT../victim.wav" a file under "PNT..".
    Touch(m_root + "/victim.jpg");
    ASSERT_EQ(Store("../victim", 1.0, 1.0), 1);
    // The point itself is deleted all the same. Only the removal of its files is refused, with a
    // message that the ID cannot name a file.
    m_db.DeletePoint(m_db.FindPoint("../victim"));
    EXPECT_TRUE(Exists(m_root + "/victim.jpg"));
    EXPECT_EQ(m_db.FindPoint("../victim"), nullptr);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_NE(m_messages.back().find("cannot name a file"), std::string::npos);

    // A single dot is allowed, as in "A-7.1", but two in a row are refused even in the middle of a
    // name. Both kinds of slash, control characters and the empty name are refused too.
    struct Case {
        const char* id;
        bool safe;
    } cases[] = {
        { "12", true },
        { "A-7.1", true },
        { "a/b", false },
        { "a\\b", false },
        { "..", false },
        { "x..y", false },
        { "tab\there", false },
        { "\x7F", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPointDatabase::IsSafeAttachmentName(c.id), c.safe) << c.id;
}

// The points are stored as 10, 2, 1 and come back as 1, 2, 10, so neither the storing order nor
// plain text order decides. An empty ID starts at the first point, and an unknown one gives 0.
TEST_F(ProjectPoints, StepsThroughPointsInIdOrder)
{
    for (const char* id : { "10", "2", "1" })
        ASSERT_EQ(Store(id, 1.0, 1.0), 1);
    cogo_point_rec rec {};
    ASSERT_EQ(m_db.GetNextPoint(&rec), 1);
    EXPECT_STREQ(rec.id, "1");
    // A step marks the record as filled with status 1 but leaves link at 0; it hands over no
    // handle.
    EXPECT_EQ(rec.status, 1);
    EXPECT_EQ(rec.link, 0);
    ASSERT_EQ(m_db.GetNextPoint(&rec), 1);
    EXPECT_STREQ(rec.id, "2");
    ASSERT_EQ(m_db.GetNextPoint(&rec), 1);
    EXPECT_STREQ(rec.id, "10");
    // The failed step at the end leaves the record on "10", which is why stepping back from it
    // gives "2".
    EXPECT_EQ(m_db.GetNextPoint(&rec), 0);
    ASSERT_EQ(m_db.GetPreviousPoint(&rec), 1);
    EXPECT_STREQ(rec.id, "2");
    cogo_point_rec first = ProjectRecord("1", 0, 0);
    EXPECT_EQ(m_db.GetPreviousPoint(&first), 0);
    cogo_point_rec unknown = ProjectRecord("77", 0, 0);
    EXPECT_EQ(m_db.GetNextPoint(&unknown), 0);
    EXPECT_EQ(m_db.GetFirstPoint(), m_db.FindPoint("1"));
}

// A filtered step lands where stepping one point at a time and testing each
// would: both ways, from nothing, at the ends and for an unknown ID.
TEST_F(ProjectPoints, FilteredStepsMatchSteppingOneAtATime)
{
    // Roles 1 and 4 alternate, so most filtered steps have to pass over points. Role 7, tried
    // below, is held by none and makes every search run to its end.
    const struct {
        const char* id;
        int role;
    } stored[] = { { "1", 1 }, { "2", 4 }, { "3", 1 }, { "10", 4 }, { "11", 1 }, { "A1", 4 }, { "B", 1 } };
    m_app.SetAlphanumericIds(1);
    for (const auto& p : stored)
        ASSERT_EQ(Store(p.id, 1.0, 1.0, p.role), 1) << p.id;
    for (int role : { 1, 4, 7 }) {
        const auto accept = [role](const CCgPoint& point) { return point.GetRole() == role; };
        for (int up : { 1, 0 }) {
            for (const char* from : { "", "1", "2", "10", "11", "B" }) {
                SCOPED_TRACE(std::string("role ") + std::to_string(role) + (up ? " up from " : " down from ") + from);
                // One at a time.
                cogo_point_rec walk = ProjectRecord(from, 0, 0);
                // Stays empty when no point matches. For example, going up from "2" for role 4
                // passes 3 and B, both of role 1, and stops at 10; B comes before 10 because
                // shorter IDs sort first.
                std::string expected;
                for (;;) {
                    const int found = up ? m_db.GetNextPoint(&walk) : m_db.GetPreviousPoint(&walk);
                    if (found != 1)
                        break;
                    if (m_db.FindPoint(walk.id)->GetRole() == role) {
                        expected = walk.id;
                        break;
                    }
                    // From nothing, GetPreviousPoint gives the first point:
                    // nothing lies before it.
                    if (!up && from[0] == '\0')
                        break;
                }
                // The filtered step starts from a fresh record, since walk has been moved along by
                // the single steps.
                cogo_point_rec step = ProjectRecord(from, 0, 0);
                const int found = m_db.StepToPoint(&step, up, accept);
                EXPECT_EQ(found == 1 ? std::string(step.id) : std::string(), expected);
                if (found != 1) {
                    EXPECT_STREQ(step.id, from) << "a failed step leaves the record";
                }
            }
        }
    }
    // An unknown start is refused outright, even with no filter given.
    cogo_point_rec unknown = ProjectRecord("77", 0, 0);
    EXPECT_EQ(m_db.StepToPoint(&unknown, 1, nullptr), 0);
}

// The ID order the collection keeps for walks is the table index's own
// order, read record by record from the table, after every kind of change:
// kept in step through stores, renames and deletes, made again after a batch
// that stored out of order or a change to the map behind the collection's
// back (which deletes the point the map held).
TEST_F(ProjectPoints, TheKeptIdOrderIsTheTableIndexOrderAfterEveryChange)
{
    m_app.SetAlphanumericIds(1);
    // Walks the table through its own index and looks up the point for each ID. This is the
    // reference order, independent of the list the collection keeps.
    const auto tableOrder = [this] {
        std::vector<const CCgPoint*> points;
        CPointTable& table = m_points->GetPointTable();
        for (int found = table.GoTop(); found == 1; found = table.Next())
            if (const CCgPoint* point = m_db.FindPoint(table.CurrentId()))
                points.push_back(point);
        return points;
    };
    // Asking for the order makes it again when it is out of date, so the result is right whether
    // or not it was kept.
    const auto keptOrder = [this] {
        const std::vector<CCgPoint*>& order = m_points->GetTableOrder().Points();
        return std::vector<const CCgPoint*>(order.begin(), order.end());
    };
    const auto names = [](const std::vector<const CCgPoint*>& points) {
        std::string text;
        for (const CCgPoint* point : points)
            text += std::string(point->GetName()) + " ";
        return text;
    };
    // Thirty-two characters fill the whole width of an ID, so this one sorts after all shorter
    // IDs.
    const std::string longest(32, 'W');
    const struct {
        const char* what;
        std::function<void()> change;
        bool kept;
    } steps[] = {
        { "stores out of order",
            [&] {
                for (const char* id : { "10", "B", "9", "A1", "100", "b", "Z9", "1", "AA", "0" })
                    ASSERT_EQ(Store(id, 1.0, 1.0), 1) << id;
            },
            true },
        { "rename 9 to 99", [&] { ASSERT_EQ(m_db.RenamePoint("9", "99"), 1); }, true },
        { "rename B to 00", [&] { ASSERT_EQ(m_db.RenamePoint("B", "00"), 1); }, true },
        { "delete 10", [&] { ASSERT_TRUE(m_db.DeletePoint(m_db.FindPoint("10"))); }, true },
        { "delete the first", [&] { ASSERT_TRUE(m_db.DeletePoint(m_db.FindPoint("0"))); }, true },
        { "a point in memory only", [&] { ASSERT_NE(m_db.AddPoint(std::make_unique<CCgPoint>(CString("50"))), nullptr); },
            true },
        { "a batch in order",
            [&] {
                // With auto flush off, the stores up to SetAutoFlush(1) form a batch. Both IDs
                // sort after every ID already there, 200 after 100 and then the longest, so they
                // can go at the end and the order stays valid.
                m_points->SetAutoFlush(0);
                for (const char* id : { "200", longest.c_str() })
                    ASSERT_EQ(Store(id, 1.0, 1.0), 1) << id;
                m_points->SetAutoFlush(1);
            },
            true },
        { "a batch out of order",
            [&] {
                // Here "5" belongs near the front, between 1 and the longer IDs, so adding at the
                // end would be wrong. The collection gives up the kept order and makes it again
                // when next asked.
                m_points->SetAutoFlush(0);
                for (const char* id : { "5", "C" })
                    ASSERT_EQ(Store(id, 1.0, 1.0), 1) << id;
                m_points->SetAutoFlush(1);
            },
            false },
        { "a map change behind the collection's back",
            [&] { m_points->GetPointMap().SetAt(CString("100"), new CCgPoint(CString("100"))); }, false },
        { "a store after the order was made again", [&] { ASSERT_EQ(Store("7", 1.0, 1.0), 1); }, true },
        { "the project opened again", [&] { Open(); }, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // This has to come before keptOrder(), which would make a stale order again and hide that
        // it had been dropped.
        EXPECT_EQ(m_points->IsTableOrderKept(), step.kept);
        const std::vector<const CCgPoint*> expected = tableOrder();
        EXPECT_EQ(keptOrder(), expected) << names(keptOrder()) << "| " << names(expected);
    }
    // The IDs as the index orders them: right-aligned, so shorter first
    // (numbers by value), then byte by byte.
    EXPECT_EQ(names(keptOrder()), "1 5 7 C b 00 99 A1 AA Z9 100 200 " + longest + " ");
}

// Points 20 and 3 are both 10 away from the probe, and 3 wins by its lower number although it was
// stored later. A role of 0 accepts any point; with role 4 the farther point 5 is found, and a
// role nobody has gives null.
TEST_F(ProjectPoints, NearestPointHonoursTheRoleAndPrefersTheLowerIdOnTies)
{
    ASSERT_EQ(Store("20", 10.0, 0.0, 1), 1);
    ASSERT_EQ(Store("3", -10.0, 0.0, 1), 1);
    ASSERT_EQ(Store("5", 0.0, 30.0, 4), 1);
    EXPECT_EQ(m_db.FindNearestPoint(0.0, 0.0, 0), m_db.FindPoint("3"));
    EXPECT_EQ(m_db.FindNearestPoint(0.0, 0.0, 4), m_db.FindPoint("5"));
    EXPECT_EQ(m_db.FindNearestPoint(0.0, 0.0, 7), nullptr);
}

// The nearest point found through the position index agrees with a plain
// search by the test over the positions it stored: points on a coarse grid
// (many equal distances), moved and deleted points, a probe far outside
// the points and points whose role does not match.
TEST_F(ProjectPoints, NearestPointAgreesWithAPlainSearchOverManyPoints)
{
    struct Stored {
        int id;
        double north;
        double east;
        int role;
    };
    std::vector<Stored> stored;
    // The 600 stores run as one batch, ended by SetAutoFlush(1) before the first search.
    m_points->SetAutoFlush(0);
    // A fixed seed makes the points and probes the same in every run, so a failure can be
    // repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat in short cycles, so eight of them are dropped.
        // The result lies in 0 to 3999.
        return (seed >> 8) % 4000;
    };
    for (int id = 1; id <= 600; ++id) {
        // Half a metre steps over 40 m: many points share a distance.
        double north = 5000.0 + (next() % 80) * 0.5;
        double east = 1000.0 + (next() % 80) * 0.5;
        int role = id % 5 == 0 ? 4 : 1;
        ASSERT_EQ(Store(std::to_string(id).c_str(), north, east, role), 1);
        stored.push_back({ id, north, east, role });
    }
    m_points->SetAutoFlush(1);
    // The plain search keeps the smallest squared distance and settles equal ones by the lower
    // number. Coordinates are multiples of a quarter metre, which a double holds exactly, so equal
    // distances compare as equal with no tolerance.
    auto expected = [&stored](double north, double east, int role) {
        const Stored* best = nullptr;
        double bestSquared = 0.0;
        for (const Stored& s : stored) {
            if (role != 0 && s.role != role)
                continue;
            double squared = (s.north - north) * (s.north - north) + (s.east - east) * (s.east - east);
            if (best == nullptr || squared < bestSquared || (squared == bestSquared && s.id < best->id)) {
                best = &s;
                bestSquared = squared;
            }
        }
        return best != nullptr ? std::to_string(best->id) : std::string();
    };
    // An empty text stands for "no point" on both sides, so a missing result is compared like any
    // other.
    auto check = [&](double north, double east, int role) {
        CCgPoint* found = m_db.FindNearestPoint(north, east, role);
        std::string id = found != nullptr ? found->GetName().str() : std::string();
        EXPECT_EQ(id, expected(north, east, role)) << north << " " << east << " role " << role;
    };
    // Probes run from 4990 to 5049.75 north while the points lie between 5000 and 5039.5, so some
    // fall outside on each side. Every third probe asks for role 4 only.
    for (int probe = 0; probe < 300; ++probe) {
        double north = 4990.0 + (next() % 240) * 0.25;
        double east = 990.0 + (next() % 240) * 0.25;
        check(north, east, probe % 3 == 0 ? 4 : 0);
    }
    // Moves (a replace) and deletes are followed.
    for (int id = 1; id <= 600; id += 7) {
        // The list is still complete here, so the point with number id is at index id - 1.
        Stored& s = stored[static_cast<size_t>(id - 1)];
        s.north += 13.25;
        s.east -= 7.5;
        ASSERT_EQ(Store(std::to_string(id).c_str(), s.north, s.east, s.role, 1), 1);
    }
    for (int id = 3; id <= 600; id += 11) {
        ASSERT_TRUE(m_db.RemovePoint(std::to_string(id).c_str()));
        // Only marked and not erased, because erasing would shift the later entries and break the
        // lookup by id - 1. All marked entries go in one pass after the loop.
        stored[static_cast<size_t>(id - 1)].id = -1;
    }
    std::erase_if(stored, [](const Stored& s) { return s.id < 0; });
    for (int probe = 0; probe < 200; ++probe)
        check(4990.0 + (next() % 240) * 0.25, 990.0 + (next() % 240) * 0.25, 0);
    check(5020.0, 1020.0, 0); // on a grid node
    check(-3.0e6, 7.5e6, 0); // far outside every point
    check(5010.0, 1010.0, 7); // no point has the role
}

// This search takes east before north, the other way round from Store. A difference of 0.0001 on
// each axis still counts as the same place, and 0.0002 on one axis does not. The stored elevation
// is 10.
TEST_F(ProjectPoints, DuplicateTestAcceptsExactlyTheToleranceAndFollowsSaves)
{
    ASSERT_EQ(Store("1", 100.0, 200.0), 1);
    int32_t link = 0;
    EXPECT_EQ(m_points->FindPointByCoordinates(200.0001, 100.0001, 10.0001, &link), 1);
    EXPECT_EQ(m_db.FromHandle(link), m_db.FindPoint("1"));
    EXPECT_EQ(m_points->FindPointByCoordinates(200.0002, 100.0, 10.0, &link), 0);
    // Across a cell border of the index.
    ASSERT_EQ(Store("2", 0.99995, 0.99995), 1);
    // The point lies at 0.99995 and the probe at 1.00004, only 0.00009 apart but on either side of
    // 1. A search that looked in the probe's own cell alone would miss it.
    EXPECT_EQ(m_points->FindPointByCoordinates(1.00004, 1.00004, 10.0, &link), 1);
    // A point moved and saved is found at its new place only.
    CCgPoint* point = m_db.FindPoint("1");
    // Changes the point object alone; the coordinate search is brought up to date by SavePoint.
    // Afterwards the old place must give nothing and the new one must match.
    point->SetY(500.0);
    ASSERT_EQ(m_points->SavePoint(point), 1);
    EXPECT_EQ(m_points->FindPointByCoordinates(200.0, 100.0, 10.0, &link), 0);
    EXPECT_EQ(m_points->FindPointByCoordinates(200.0, 500.0, 10.0, &link), 1);
}

TEST_F(ProjectPoints, ImportAsksOnceAndStoresLaterDuplicatesAfterNo)
{
    // Imported points take their IDs from this counter, 100, 101 and so on; the "x" in the record
    // is not used.
    m_app.GetSetupManager()->SetNextPointIdText("100");
    m_answer = IDNO;
    cogo_point_rec rec = ProjectRecord("x", 1.0, 1.0);
    ASSERT_EQ(m_db.StoreImportedPoint(&rec, 0, nullptr), 1);
    EXPECT_NE(m_db.FindPoint("100"), nullptr);
    EXPECT_TRUE(m_messages.empty());
    rec = ProjectRecord("x", 1.0, 1.0);
    // The first duplicate raises the question. The answer no means it is not ignored, so it is
    // stored as 101 together with its note.
    ASSERT_EQ(m_db.StoreImportedPoint(&rec, 0, "second"), 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Ignore Duplicate Points?");
    ASSERT_NE(m_db.FindPoint("101"), nullptr);
    EXPECT_EQ(m_db.FindPoint("101")->GetNote(), "second");
    rec = ProjectRecord("x", 1.0, 1.0);
    // The third import meets a duplicate again, but the earlier answer is reused: the message
    // count stays at 1 and a third point is stored.
    ASSERT_EQ(m_db.StoreImportedPoint(&rec, 0, nullptr), 1);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_db.GetPointCount(), 3);
}

TEST_F(ProjectPoints, ImportSkipsEveryDuplicateAfterYes)
{
    m_app.GetSetupManager()->SetNextPointIdText("100");
    m_answer = IDYES;
    cogo_point_rec rec = ProjectRecord("x", 1.0, 1.0);
    ASSERT_EQ(m_db.StoreImportedPoint(&rec, 0, nullptr), 1);
    for (int i = 0; i < 3; ++i) {
        rec = ProjectRecord("x", 1.0, 1.0);
        // A skipped duplicate also returns 1, so the result does not tell a stored point from an
        // ignored one. The point count shows that nothing was added.
        EXPECT_EQ(m_db.StoreImportedPoint(&rec, 0, nullptr), 1);
    }
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_db.GetPointCount(), 1);
}

TEST_F(ProjectPoints, StakeOrdersOfThreeDigitsSurviveTheTable)
{
    ASSERT_EQ(Store("1", 1.0, 1.0), 1);
    ASSERT_EQ(Store("2", 2.0, 2.0), 1);
    // This changes the point in memory only; the SavePoint calls below write it to the table. One
    // value has three digits and the other one, so both a full and a short number must come back
    // unchanged.
    m_db.FindPoint("1")->SetStakeOrder(100);
    m_db.FindPoint("2")->SetStakeOrder(7);
    ASSERT_EQ(m_points->SavePoint(m_db.FindPoint("1")), 1);
    ASSERT_EQ(m_points->SavePoint(m_db.FindPoint("2")), 1);
    Open();
    EXPECT_EQ(m_db.FindPoint("1")->GetStakeOrder(), 100);
    EXPECT_EQ(m_db.FindPoint("2")->GetStakeOrder(), 7);
}

// Another program's point table whose values are no point's: a coordinate
// that is no number, an elevation that is neither blank nor a number, an ID
// longer than a point ID (cut, it would name another point), a role or
// survey type no point has, a fraction where a role or survey type stands,
// a GNSS position that is no number. Each such record is left out and named
// in one message; a record with a blank elevation loads without one.
TEST_F(ProjectPoints, AForeignTablesRecordsThatAreNoPointsAreRefusedAndNamed)
{
    m_db.AttachCollection(nullptr);
    m_points.reset();
    m_app.GetDbfContext()->Close();
    std::string path = m_folder + "foreign.dbf";
    // The values are held as text because many are not numbers and must stand in the file exactly
    // as given. An empty text leaves the field blank.
    struct Row {
        const char* id;
        const char* north;
        const char* east;
        const char* elevation;
        const char* role;
        const char* survey;
        const char* lat = "";
        const char* lon = "";
        const char* hgt = "";
    } rows[] = {
        { "G1", "100.5", "200.25", "", "2", "3" },
        { "N1", "nan", "200", "1", "", "" },
        { "N2", "inf", "200", "1", "", "" },
        { "N3", "1e400", "200", "1", "", "" },
        { "N4", "*****", "200", "1", "", "" },
        { "N5", "1,5", "200", "1", "", "" },
        { "N6", "100", "12abc", "1", "", "" },
        { "N7", "100", "-", "1", "", "" },
        // The X cases sort after the ten records the message names.
        { "XN8", "+-5", "200", "1", "", "" },
        { "E1", "100", "200", "abc", "", "" },
        { "XE2", "100", "200", "+-7", "", "" },
        { "R1", "100", "200", "1", "99", "" },
        { "R2", "100", "200", "1", "-1", "" },
        { "XR3", "100", "200", "1", "2.5", "" },
        { "S1", "100", "200", "1", "", "9" },
        { "XS2", "100", "200", "1", "", "1.5" },
        { "LONG_ID_OF_THIRTY_THREE_CHARACTER", "100", "200", "1", "", "" },
        { "G2", "100", "200", "1", "", "", "52.5", "13.25", "100.5" },
        { "XL1", "100", "200", "1", "", "", "abc", "13.25", "100.5" },
        { "XL2", "100", "200", "1", "", "", "nan", "13.25", "100.5" },
        { "XL3", "100", "200", "1", "", "", "52.5", "1e400", "100.5" },
        { "XH1", "100", "200", "1", "", "", "52.5", "13.25", "*****" },
    };
    // G1 shows that a blank elevation, role given and survey type given are accepted; G2 has a
    // complete GNSS position. All other rows must be refused.
    const std::vector<std::string> loads { "G1", "G2" };
    {
        Code4& cb = m_app.GetDbfContext()->GetCode4();
        cb.errOpen = cb.errCreate = 0;
        cb.errOff = 1;
        std::vector<FIELD4INFO> fields = OldPointTableFields();
        // The name field is widened to 40 so that the ID of 33 characters is stored whole. Cut to
        // 32 by the table, it would look like a valid ID.
        for (FIELD4INFO& f : fields)
            if (f.name != nullptr && std::strcmp(f.name, "NAME") == 0)
                f.len = 40;
        // The GNSS fields, before the end mark.
        for (const char* gnss : { "LAT", "LON", "HGT", "LATSTDDEV", "LONSTDDEV", "HGTSTDDEV" })
            fields.insert(fields.end() - 1, FIELD4INFO { gnss, 'N', 16, 6 });
        Data4 data;
        ASSERT_EQ(data.create(cb, path.c_str(), fields.data()), r4success);
        Field4 name(data, "NAME");
        Field4 north(data, "NORTH");
        Field4 east(data, "EAST");
        Field4 elevation(data, "ELEVATION");
        Field4 role(data, "ROLE");
        Field4 survey(data, "PNTSURV");
        Field4 lat(data, "LAT");
        Field4 lon(data, "LON");
        Field4 hgt(data, "HGT");
        // The engine writes a number into a numeric field: each value is
        // written as a marker number and its text put in the file after.
        int marker = 0;
        for (const Row& row : rows) {
            data.appendStart();
            name.assign(row.id);
            for (auto [field, text] : { std::pair { &north, row.north }, std::pair { &east, row.east },
                     std::pair { &elevation, row.elevation }, std::pair { &lat, row.lat },
                     std::pair { &lon, row.lon }, std::pair { &hgt, row.hgt } }) {
                // Each value that is not blank gets a number of its own, 700001, 700002 and so on,
                // which can be found again in the file's bytes.
                if (*text != '\0')
                    field->assignDouble(700000.0 + ++marker);
            }
            role.assign(row.role);
            survey.assign(row.survey);
            data.append();
        }
        data.close();
    }
    {
        std::string bytes = ReadBytes(path);
        // Counts again from the start. Rows and fields are visited in the same order as when
        // writing, and blanks are skipped in both loops, so each number meets the text it stands
        // for.
        int marker = 0;
        for (const Row& row : rows)
            for (const char* text : { row.north, row.east, row.elevation, row.lat, row.lon, row.hgt }) {
                if (*text == '\0')
                    continue;
                char written[32];
                // Builds the field's content as the engine wrote it, 16 wide with six decimals, so
                // 700001 becomes three blanks and 700001.000000.
                std::snprintf(written, sizeof written, "%16.6f", 700000.0 + ++marker);
                const size_t at = bytes.find(written);
                ASSERT_NE(at, std::string::npos) << written;
                // Replaces exactly 16 bytes by 16, with the text right-aligned, so that the
                // records after it keep their places. "12abc" is written as eleven blanks and the
                // five characters.
                bytes.replace(at, 16, std::string(16 - std::strlen(text), ' ') + text);
            }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    m_messages.clear();
    CCgPoints points;
    ASSERT_EQ(points.OpenOrCreate(path.c_str()), 1);
    ASSERT_EQ(points.LoadFromTable(), 1);
    m_db.AttachCollection(&points);
    EXPECT_EQ(m_db.GetPointCount(), static_cast<int>(loads.size()));
    for (const Row& row : rows)
        EXPECT_EQ(m_db.FindPoint(row.id) != nullptr,
            std::find(loads.begin(), loads.end(), std::string(row.id)) != loads.end())
            << row.id;
    CCgPoint* gnss = m_db.FindPoint("G2");
    ASSERT_NE(gnss, nullptr);
    EXPECT_EQ(gnss->HasGnssData(), 1);
    EXPECT_DOUBLE_EQ(gnss->GetLatitude(), 52.5);
    EXPECT_DOUBLE_EQ(gnss->GetLongitude(), 13.25);
    CCgPoint* good = m_db.FindPoint("G1");
    ASSERT_NE(good, nullptr);
    EXPECT_DOUBLE_EQ(good->GetY(), 100.5);
    EXPECT_DOUBLE_EQ(good->GetX(), 200.25);
    // A blank elevation is loaded as "no value" and not as 0, which would be a real height.
    EXPECT_FALSE(cogo_is_valid(good->GetZ()));
    EXPECT_EQ(good->GetRole(), 2);
    EXPECT_EQ(good->GetPntSurv(), 3);
    ASSERT_EQ(m_messages.size(), 1u);
    const std::string count = std::to_string(std::size(rows) - loads.size());
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text. With 22 rows and two that load, the count is 20.
    EXPECT_EQ(m_messages[0].rfind(count + " point table records were not loaded: ", 0), 0u) << m_messages[0];
    for (const char* named : { "N1 (a coordinate is no number)", "E1 (the elevation is no number)",
             "R1 (the role is not one of 1 to 7)" })
        EXPECT_NE(m_messages[0].find(named), std::string::npos) << named << "\n" << m_messages[0];
    // The collection is local and is destroyed before the fixture's front, so the front has to let
    // go of it here.
    m_db.AttachCollection(nullptr);
}

// Another program's table: the fields in another order and of other widths,
// a field of its own, left-aligned IDs and records it marked deleted (one
// with the ID of a live one). Every live point loads whole, none of the
// deleted ones, without a message.
TEST_F(ProjectPoints, AForeignTablesFieldsInAnotherOrderAndDeletedRecordsLoadWithoutLoss)
{
    CloseProject();
    std::vector<FIELD4INFO> fields = OldPointTableFields();
    // The end mark has no name. Besides keeping its place at the end through the reversal, taking
    // it off keeps a null pointer out of the strcmp calls below.
    fields.pop_back(); // the end mark, put back below
    std::reverse(fields.begin(), fields.end());
    for (FIELD4INFO& f : fields) {
        if (std::strcmp(f.name, "NAME") == 0)
            f.len = 12;
        else if (std::strcmp(f.name, "NORTH") == 0 || std::strcmp(f.name, "EAST") == 0)
            f = { f.name, 'N', 19, 4 };
        else if (std::strcmp(f.name, "DESC") == 0 || std::strcmp(f.name, "CODE") == 0)
            f.len = 20;
    }
    fields.insert(fields.begin() + 3, FIELD4INFO { "OTHERPROG", 'C', 8, 0 });
    fields.push_back(FIELD4INFO { nullptr, 0, 0, 0 });
    // The deleted A1 stands before the live one and carries other values. A load that ignored the
    // mark would meet the ID twice or keep the "OLD" record. "B 2" has a blank inside the ID,
    // which must survive.
    const std::vector<ForeignRow> rows = {
        { "A1", "OLD", 1.0, 2.0, 3.0, "", 6, true },
        { "A1", "TREE", 1234567.1234, 7654321.5678, 101.25, "oak", 6, false },
        { "GONE", "X", 5.0, 5.0, 5.0, "", 6, true },
        { "B 2", "CP", -50.5, 60.75, 0.0, "brass cap", 7, false },
        { "C3", "FENCE", 10.0, 20.0, -3.5, "", 1, false },
    };
    const std::string path = m_folder + "theirs.dbf";
    MakeForeignTable(path, fields, rows);
    m_messages.clear();
    CCgPoints points;
    ASSERT_EQ(points.OpenOrCreate(path.c_str()), 1) << (m_messages.empty() ? "" : m_messages.back());
    ASSERT_EQ(points.LoadFromTable(), 1);
    m_db.AttachCollection(&points);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    // Five rows less the two marked deleted.
    EXPECT_EQ(m_db.GetPointCount(), 3);
    EXPECT_EQ(m_db.FindPoint("GONE"), nullptr);
    for (const ForeignRow& row : rows) {
        if (row.deleted)
            continue;
        CCgPoint* p = m_db.FindPoint(row.id);
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_STREQ(p->GetCode(), row.code) << row.id;
        EXPECT_EQ(std::string(p->GetNote().c_str()), row.note) << row.id;
        EXPECT_NEAR(p->GetY(), row.north, 1e-6) << row.id;
        EXPECT_NEAR(p->GetX(), row.east, 1e-6) << row.id;
        EXPECT_NEAR(p->GetZ(), row.elevation, 1e-6) << row.id;
        EXPECT_EQ(p->GetRole(), row.role) << row.id;
    }
    m_db.AttachCollection(nullptr);
}

// A table that lacks fields every point needs is not taken for a point
// table: the project says which fields it lacks, loads nothing from it and
// writes nothing to it or beside it (its left-aligned IDs, which a point
// table's open aligns, and no index made for it).
TEST_F(ProjectPoints, ATableWithoutPointFieldsIsRefusedNamedAndLeftAsItIs)
{
    CloseProject();
    struct Case {
        std::vector<const char*> without;
        // The expected text lists missing fields in the point table's own order and not in the
        // order given here: PNTSURV and ROLE are reported as "ROLE, PNTSURV".
        std::string named;
        // A field of another type than a number (a date, 'D').
        const char* dated = nullptr;
    } cases[] = {
        { { "NOTE" }, "it lacks the field(s) NOTE." },
        { { "PNTSURV", "ROLE" }, "it lacks the field(s) ROLE, PNTSURV." },
        { {}, "it lacks the field(s) NORTH (as a number).", "NORTH" },
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a folder of its own, so that the listing at the end shows only the files
        // this case left.
        const std::string folder = m_folder + "foreign" + std::to_string(++n) + "/";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "theirs.dbf";
        std::vector<FIELD4INFO> fields;
        // The null name is tested first, which keeps the end mark in the list and keeps strcmp
        // from being given a null pointer.
        for (const FIELD4INFO& f : OldPointTableFields())
            if (f.name == nullptr
                || std::none_of(c.without.begin(), c.without.end(), [&](const char* name) { return std::strcmp(f.name, name) == 0; }))
                fields.push_back(f);
        for (FIELD4INFO& f : fields)
            if (f.name != nullptr && c.dated != nullptr && std::strcmp(f.name, c.dated) == 0)
                f = { f.name, 'D', 8, 0 };
        MakeForeignTable(path, fields, { { "P1", "TREE", 1.0, 2.0, 3.0, "", 6, false } });
        // Taken once the helper has closed the table, so that any later difference comes from the
        // attempt to open it.
        const std::string before = ReadBytes(path);
        m_messages.clear();
        CCgPoints points;
        EXPECT_EQ(points.OpenOrCreate(path.c_str()), 0);
        // After a refused open there is no table to read, and loading reports 0 without adding a
        // second message.
        EXPECT_EQ(points.LoadFromTable(), 0);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "Unable to open or create point database.\n\nThe table theirs.dbf is not a point table: "
                + c.named);
        EXPECT_EQ(ReadBytes(path), before);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
        // An index file made for the table would appear here as a second name.
        EXPECT_EQ(files, std::vector<std::string> { "theirs.dbf" });
    }
}

TEST_F(ProjectPoints, TableWithDuplicateIdsOpensReadOnlyNamedAndLeftAsItIs)
{
    m_db.AttachCollection(nullptr);
    m_points.reset();
    m_app.GetDbfContext()->Close();
    std::string path = m_folder + "dup.dbf";
    {
        Code4& cb = m_app.GetDbfContext()->GetCode4();
        cb.errOpen = cb.errCreate = 0;
        cb.errOff = 1;
        Data4 data;
        ASSERT_EQ(data.create(cb, path.c_str(), OldPointTableFields().data()), r4success);
        Field4 name(data, "NAME");
        // Both names are the same ID, already padded on the left so that the 5 stands at the
        // right.
        for (const char* id : { "                               5", "                               5" }) {
            data.appendStart();
            name.assign(id);
            data.append();
        }
        data.close();
    }
    std::string before = ReadBytes(path);
    CCgPoints points;
    // A project whose table names a point twice still opens: read-only,
    // the damage and the way out named, the first record standing for the
    // point; nothing is written to the file.
    EXPECT_EQ(points.OpenOrCreate(path.c_str()), 1);
    // Loading succeeds although the two records share an ID; the map holds one point for them.
    EXPECT_EQ(points.LoadFromTable(), 1);
    EXPECT_EQ(points.GetPointMap().GetCount(), 1);
    EXPECT_TRUE(points.GetPointTable().IsReadOnly());
    ASSERT_FALSE(m_messages.empty());
    EXPECT_NE(m_messages.front().find("Point database contains non-unique IDs"), std::string::npos);
    EXPECT_NE(m_messages.front().find("opened read-only"), std::string::npos);
    EXPECT_NE(m_messages.front().find("import them into a new project"), std::string::npos);
    // The point is found by the bare ID, without the padding the table has.
    CCgPoint* point = points.GetPointMap().Find("5");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(points.SavePoint(point), 0);
    // The table is closed before the comparison, so that a change held back until closing would
    // show in the bytes too.
    points.CloseTable();
    EXPECT_EQ(ReadBytes(path), before);
}
