// The writers of a store's action (a point stored as the tools store one, a
// point edited, a point deleted, an import, a raw record alone) with each
// file operation of the action failing in turn: the Nth write, sync,
// truncate, close or rename, once, for good (every later one of the kind
// fails too, put-backs included), or as a write that puts down half its
// bytes. After each, with the disk well again: the point table and the raw
// file agree (the project opened again and the project rebuilt from the
// raw file alone hold the same points), every point acknowledged before is
// there, what the crew was told says what the files hold (never that an ID
// is in use for a store that was refused), and the next store works.
#include "ProjectFixture.h"

#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/FileFaults.h"
#include "records/CRawFile.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kw_store_actions_under_file_faults_test {

class StoreActionsUnderFileFaults : public SiteProjectTest {
protected:
    // A point stored as the tools store one: the table, then its raw record
    // in the action, which puts the store back when the record is refused.
    // True when the crew was told it is kept.
    bool Store(const std::string& id, double north)
    {
        cogo_point_rec r = FencePoint(id, north);
        CPointStoreAction action;
        action.Begin();
        action.TakePoint(Points(), r.id);
        if (Points().StorePoint(&r, 0, 1, cogo_role_user_entered(), 0, 0, 1, 0, 0, 1) != 1) {
            action.Forget();
            return false;
        }
        return action.WriteRecords([&r](CRawFile* raw) { raw->WriteStoredPoint(&r, 0); }) == 1;
    }

    // The crew's edit of a stored point, with its edit record.
    bool Edit(const std::string& id, double north)
    {
        CCgPoint* point = Points().FindPoint(id.c_str());
        if (point == nullptr)
            return false;
        cogo_point_rec r;
        point->ToCogoPoint(&r);
        r.north = north;
        CPointStoreAction action;
        action.Begin();
        action.TakePoint(*point);
        if (Points().StorePoint(&r, 1, 1, 0, 0, point->GetPntSurv(), 1, 0, 0, 0) != 1) {
            action.Forget();
            return false;
        }
        return action.WriteRecords([&](CRawFile* raw) { raw->WriteEditedPoint(Points().FindPoint(id.c_str())); })
            == 1;
    }

    bool Delete(const std::string& id)
    {
        CCgPoint* point = Points().FindPoint(id.c_str());
        return point != nullptr && Points().DeletePointWithRecord(point, "Points Database");
    }

    // Imports the points, with their raw records unless `withRecords` is
    // false; the points it reports stored go to `kept`, and true when it
    // stored them all.
    bool Import(const PointNorthings& points, PointNorthings& kept, bool withRecords = true)
    {
        const int stored = ImportPoints(points, withRecords);
        int held = 0;
        for (const auto& entry : points)
            if (Points().FindPoint(entry.first.c_str()) != nullptr) {
                kept.insert(entry);
                ++held;
            }
        EXPECT_EQ(held, stored) << "the count reported is the count stored";
        return stored == static_cast<int>(points.size());
    }

};

TEST_F(StoreActionsUnderFileFaults, EachFileOperationFailingLeavesBothFilesAgreeingAndTheNextStoreWorks)
{
    using Mode = FailingFileOp::Mode;
    const char* const writers[] = { "store", "edit", "delete", "import", "raw record" };
    const FileOp kinds[] = { FileOp::Write, FileOp::Sync, FileOp::Truncate, FileOp::Close, FileOp::Rename };
    PointNorthings kept;
    int next = 7;
    auto storeKept = [&] {
        const std::string id = std::to_string(next++);
        const double north = 1000.0 + next;
        ASSERT_TRUE(Store(id, north)) << BoxTexts();
        kept[id] = north;
    };
    for (int i = 0; i < 6; ++i)
        storeKept();
    int notes = 0;
    // One run of a writer; true when it said its action is done.
    auto run = [&](const std::string& writer, std::string& subject) {
        if (writer == "store") {
            subject = std::to_string(next++);
            const bool done = Store(subject, 5.0);
            if (done)
                kept[subject] = 5.0;
            return done;
        }
        if (writer == "edit") {
            subject = kept.rbegin()->first;
            const double north = kept[subject] + 1.0;
            const bool done = Edit(subject, north);
            if (done)
                kept[subject] = north;
            return done;
        }
        if (writer == "delete") {
            subject = kept.rbegin()->first;
            const bool done = Delete(subject);
            if (done)
                kept.erase(subject);
            return done;
        }
        if (writer == "import") {
            PointNorthings file;
            for (int k = 0; k < 5; ++k)
                file[std::to_string(next++)] = 3.0;
            return Import(file, kept);
        }
        const std::string note = "note " + std::to_string(++notes);
        subject = note;
        return Raw()->WriteNote(CString(note.c_str())) == 1;
    };
    for (const std::string writer : writers) {
        // How many operations of each kind the writer's action makes.
        std::map<FileOp, int> made;
        {
            FailingFileOp counting = FailingFileOp::Counting();
            std::string subject;
            ASSERT_TRUE(run(writer, subject)) << writer << ": " << BoxTexts();
            for (FileOp kind : kinds)
                made[kind] = counting.Count(kind);
        }
        EXPECT_GE(made[FileOp::Write], 1) << writer;
        for (FileOp kind : kinds) {
            for (Mode mode : { Mode::Once, Mode::Sticky, Mode::Half }) {
                if (mode == Mode::Half && kind != FileOp::Write)
                    continue;
                for (int nth = 1; nth <= made[kind]; ++nth) {
                    SCOPED_TRACE(writer + ": " + FailingFileOp::KindName(kind) + " " + std::to_string(nth)
                        + " fails " + FailingFileOp::ModeName(mode));
                    boxes->boxes.clear();
                    const PointNorthings before = kept;
                    const std::string rawBefore = Read(folder + "Site.raw");
                    std::string subject;
                    bool done = false;
                    {
                        FailingFileOp fault(kind, nth, mode, kind == FileOp::Write ? ENOSPC : EIO);
                        done = run(writer, subject);
                        EXPECT_TRUE(fault.Fired());
                    }
                    EXPECT_FALSE(Told("already in use")) << BoxTexts();
                    if (!done) {
                        EXPECT_NE(BoxTexts(), "") << "a refusal without a word";
                    }
                    if (writer == "raw record") {
                        EXPECT_EQ(Read(folder + "Site.raw").find(subject) != std::string::npos, done)
                            << "the raw file holds the record exactly when it was reported written";
                        EXPECT_EQ(Read(folder + "Site.raw").size() > rawBefore.size(), done);
                    }
                    if (writer == "delete" && !done) {
                        EXPECT_NE(Points().FindPoint(subject.c_str()), nullptr) << "a point said kept is kept";
                    }
                    // A put-back the disk refused too: the message begins with
                    // what the files hold, and they hold it.
                    const std::string standing
                        = "Point " + subject + " is stored in the point table but not in the raw file";
                    if (!subject.empty() && Told(standing)) {
                        EXPECT_EQ(BoxTexts().find("is not stored"), std::string::npos) << BoxTexts();
                        const CCgPoint* stands = Points().FindPoint(subject.c_str());
                        ASSERT_NE(stands, nullptr);
                        const PointNorthings rebuilt = Rebuilt();
                        if (writer == "edit") {
                            EXPECT_NE(rebuilt.at(subject), stands->GetY()) << "the raw file lacks the edit";
                        } else {
                            EXPECT_EQ(rebuilt.count(subject), 0u) << "the raw file lacks the point";
                        }
                        // Taken out of both, so that the run goes on from
                        // files that agree.
                        boxes->boxes.clear();
                        ASSERT_TRUE(Delete(subject)) << BoxTexts();
                        kept.erase(subject);
                    }
                    // An import the raw file refused whose points the table
                    // could not take back: the reason begins with them.
                    if (writer == "import" && stopReason.find("stored in the point table but not in the raw file")
                            != std::string::npos) {
                        EXPECT_TRUE(stopReason.rfind("Point", 0) == 0) << stopReason;
                        const PointNorthings rebuilt = Rebuilt();
                        for (const auto& entry : PointNorthings(kept))
                            if (rebuilt.count(entry.first) == 0 && before.count(entry.first) == 0) {
                                EXPECT_NE(stopReason.find(entry.first), std::string::npos) << entry.first;
                                ASSERT_TRUE(Delete(entry.first)) << BoxTexts();
                                kept.erase(entry.first);
                            }
                    }
                    // A deletion the table refused after its record was
                    // written, whose point the raw file could not record
                    // again: the message says the raw file lacks it.
                    if (writer == "delete" && Told("Point " + subject + " is kept, but its deletion is recorded")) {
                        const CCgPoint* stands = Points().FindPoint(subject.c_str());
                        ASSERT_NE(stands, nullptr);
                        EXPECT_EQ(Rebuilt().count(subject), 0u);
                        ASSERT_EQ(Raw()->WriteEditedPoint(stands), 1);
                    }
                    for (const auto& entry : before) {
                        if (writer != "delete" && !(writer == "edit" && entry.first == subject)) {
                            EXPECT_EQ(kept.count(entry.first), 1u) << "point " << entry.first << " acknowledged before";
                        }
                    }
                    // The disk well again: the next store works.
                    boxes->boxes.clear();
                    storeKept();
                    EXPECT_EQ(BoxTexts(), "");
                    ExpectProjectHolds(kept);
                }
            }
        }
    }
}

// Without raw records the import's points stand on the point table's
// commit alone: a commit the table refuses takes them back out and the
// import says so, counting none of them imported.
TEST_F(StoreActionsUnderFileFaults, AnImportWithoutRawRecordsWhoseTableCommitFailsStoresNothingAndSaysSo)
{
    PointNorthings kept;
    ASSERT_TRUE(Store("1", 1000.0)) << BoxTexts();
    kept["1"] = 1000.0;
    // The commit is the table's last write of an import.
    int writes = 0;
    {
        FailingFileOp counting = FailingFileOp::Counting("Site.dbf");
        ASSERT_TRUE(Import({ { "10", 2.0 }, { "11", 2.5 } }, kept, false)) << stopReason;
        writes = counting.Count(FileOp::Write);
    }
    ASSERT_GE(writes, 1);
    const PointNorthings file { { "20", 3.0 }, { "21", 4.0 } };
    {
        FailingFileOp fault(FileOp::Write, writes, FailingFileOp::Mode::Once, ENOSPC, "Site.dbf");
        PointNorthings imported;
        EXPECT_FALSE(Import(file, imported, false));
        EXPECT_TRUE(fault.Fired());
        EXPECT_TRUE(imported.empty());
    }
    EXPECT_NE(stopReason.find("the point table could not be written"), std::string::npos) << stopReason;
    EXPECT_NE(stopReason.find("No space left on device"), std::string::npos) << stopReason;
    ExpectProjectHolds(kept);
    // With room again the import goes through.
    PointNorthings imported;
    EXPECT_TRUE(Import(file, imported, false)) << stopReason;
    EXPECT_EQ(imported, file);
}

} // namespace kw_store_actions_under_file_faults_test
