#include "records/CRawTableStep.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointTable.h"
#include "platform/base/PathUtil.h"
#include "records/CRawFile.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The width of the point table's CODE field.
constexpr int kCodeFieldWidth = 32;

// "point 12" or "3 points (12 to 14)".
CString NamePoints(const std::vector<CString>& ids)
{
    CString text;
    if (ids.size() == 1)
        text = "point " + ids.front();
    else
        text.Format("%d points (%s to %s)", static_cast<int>(ids.size()), ids.front().c_str(), ids.back().c_str());
    return text;
}

// Whether the raw file is the only one its folder holds (its own backups
// aside): the raw file a project was made with. A project given a new raw
// file, or one brought in, keeps the file it had before beside it, and its
// table the points of that file, which the new one never records.
bool OnlyRawFileOfFolder(const CString& path)
{
    namespace fs = std::filesystem;
    const std::string own = OsPath(path);
    const fs::path ownPath(own);
    const std::string stem = ownPath.stem().string() + "_bak";
    std::error_code error;
    for (fs::directory_iterator it(ownPath.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const fs::path& entry = it->path();
        std::string extension = entry.extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".raw" && extension != ".rae")
            continue;
        if (entry == ownPath || entry.stem().string().rfind(stem, 0) == 0)
            continue;
        return false;
    }
    return !error;
}

// The width of the point table's NOTE field.
constexpr int kNoteFieldWidth = 32;

// A text field as the table holds it: blanks at its end dropped, cut to its
// width.
CString HeldText(CString text, int width)
{
    text.TrimRight();
    return text.Left(width);
}

// Whether the table's point is the one the raw file's rebuild gives: where
// it stands (a record's coordinates are written to 0.1 mm), its code, note
// and role. Not its survey type: a stored shot's table record leaves it
// unset where processing sets it from the shot, so an ordinary day would
// read as changed.
bool SameAsRebuilt(const CCgPoint& held, const CCgPoint& rebuilt)
{
    constexpr double kTolerance = 1e-4;
    auto same = [](double a, double b) {
        const bool aValid = cogo_is_valid(a) != 0;
        const bool bValid = cogo_is_valid(b) != 0;
        return aValid == bValid && (!aValid || std::fabs(a - b) <= kTolerance);
    };
    return same(held.GetY(), rebuilt.GetY()) && same(held.GetX(), rebuilt.GetX())
        && same(held.GetZ(), rebuilt.GetZ())
        && HeldText(held.GetCode(), kCodeFieldWidth) == HeldText(rebuilt.GetCode(), kCodeFieldWidth)
        && HeldText(held.GetNote(), kNoteFieldWidth) == HeldText(rebuilt.GetNote(), kNoteFieldWidth)
        && held.GetRole() == rebuilt.GetRole();
}

// The points the table changed in place whose change the raw file does not
// record: the raw file's rebuild gives them otherwise (elsewhere, or with
// another code, note or role). A point the raw file stores nowhere is no
// change in place (a new store is the ends' concern). `read` says whether
// the raw file was read.
std::vector<CCgPoint*> ChangedWithoutRecord(CRawFile& raw, CPointDatabase& database, bool& read)
{
    std::vector<CCgPoint*> changed;
    CPointDatabase rebuilt;
    read = raw.RebuildInto(rebuilt) == 1;
    if (!read)
        return changed;
    for (int i = 0; i < database.GetPointCount(); ++i) {
        CCgPoint* point = database.GetPointAt(i);
        const CCgPoint* replayed = point != nullptr ? rebuilt.FindPoint(point->GetName()) : nullptr;
        if (replayed != nullptr && !SameAsRebuilt(*point, *replayed))
            changed.push_back(point);
    }
    return changed;
}

} // namespace

CString CRawTableStep::Mend(CRawFile& raw, CPointDatabase& database)
{
    CCgPoints* collection = database.GetCollection();
    if (collection == nullptr || !collection->HasOpenTable() || collection->GetPointTable().IsReadOnly())
        return CString();
    CPointTable& table = collection->GetPointTable();
    const uint32_t mark = table.GetMark();

    // The raw file processed into the table (a reprocess, an open that
    // makes the points), cut part way: the table holds some points as the
    // run left them and the rest as before. The run is made again whole.
    if ((mark & CPointTable::kMarkKind) == CPointTable::kMarkProcessing) {
        int mode = static_cast<int>(mark >> 24);
        if (mode != CRawFile::kModeRecompute && mode != CRawFile::kModeRecomputeUpdate)
            mode = CRawFile::kModeRecomputeUpdate;
        const bool processed = raw.Process(mode, CString(), 1) == 1;
        database.RefreshSurface();
        const CString text = processed
            ? CString("The program ended while the raw file was being processed into the point table, which it left "
                      "part processed. The raw file has been processed again: the point table holds the points as "
                      "the raw file gives them.")
            : CString("The program ended while the raw file was being processed into the point table, which it left "
                      "part processed, and the raw file could not be read to process it again: reprocess the raw "
                      "file before using the points.");
        CMessageDlg box(LoadStr(27589, "Point Database"));
        box.ShowOk(text);
        return text;
    }

    bool whole = false;
    const std::vector<RawPointRecord> tail = raw.ReadTailPointRecords(kRawWindow, &whole);
    // A raw file that names no point at all, and is the raw file the
    // project was made with: the first action of a new project is cut at
    // its start, with no point both files hold before it.
    const bool noStoreRecorded = whole
        && std::none_of(tail.begin(), tail.end(), [](const RawPointRecord& record) { return !record.deletes; });
    const bool madeTogether = noStoreRecorded && OnlyRawFileOfFolder(raw.GetPath());
    CString text;

    // A deletion: its record is written first.
    if (!tail.empty() && tail.back().deletes && database.FindPoint(tail.back().id) != nullptr) {
        const CString id = tail.back().id;
        if (!database.RemovePoint(id))
            return CString();
        database.FiguresFollowRemovedPoints({ id });
        text.Format("The program ended during the deletion of point %s: the raw file records the deletion, but "
                    "the point table still held the point. The deletion has been completed.",
            id.c_str());
    }

    // The table's last appended point that still stands, and the ones
    // before it.
    const long records = table.RecordNumberCount();
    auto lastLive = [&table](long from, long& rec) {
        for (rec = from; rec >= 1; --rec) {
            bool deleted = true;
            CString id = table.IdOfRecord(rec, &deleted);
            if (!deleted)
                return id;
        }
        return CString();
    };

    // Stores the raw file holds and the table lacks (an import's batch):
    // the run of store records at the end whose points are not held, right
    // after a store record of the point the table appended last.
    if (text.IsEmpty() && !tail.empty() && !tail.back().deletes && database.FindPoint(tail.back().id) == nullptr) {
        size_t first = tail.size();
        while (first > 0 && tail.size() - first <= kLongestAction && !tail[first - 1].deletes
            && database.FindPoint(tail[first - 1].id) == nullptr)
            --first;
        long rec = 0;
        const CString lastAppended = lastLive(records, rec);
        // The store record before the run (past deletions the table has
        // made too) must be of the point the table appended last: without a
        // point both files hold before it, a run is no cut action (a raw
        // file of points never stored in this table).
        size_t anchor = first;
        while (anchor > 0 && tail[anchor - 1].deletes && database.FindPoint(tail[anchor - 1].id) == nullptr)
            --anchor;
        // Or the run is the raw file's first stores, and the table holds no
        // point: a new project's first action.
        const bool fromStart = anchor == 0 && whole && lastAppended.IsEmpty() && OnlyRawFileOfFolder(raw.GetPath());
        const bool anchored = tail.size() - first <= kLongestAction
            && ((anchor > 0 && !tail[anchor - 1].deletes && tail[anchor - 1].id == lastAppended) || fromStart);
        if (anchored) {
            std::vector<CString> ids;
            std::set<std::string> seen;
            for (size_t i = first; i < tail.size(); ++i)
                if (seen.insert(std::string(tail[i].id)).second)
                    ids.push_back(tail[i].id);
            // One commit of the table for them all.
            const int autoFlush = collection->GetAutoFlush();
            collection->SetAutoFlush(0);
            raw.ReplayStoresFrom(first > 0 ? tail[first - 1].end : 0);
            collection->SetAutoFlush(1);
            collection->SetAutoFlush(autoFlush);
            database.RefreshSurface();
            int stored = 0;
            for (const CString& id : ids)
                stored += database.FindPoint(id) != nullptr ? 1 : 0;
            text.Format("The program ended during a store: the raw file records %s that the point table did not "
                        "hold. %s been stored in the point table from the raw file.",
                NamePoints(ids).c_str(),
                stored == static_cast<int>(ids.size()) ? (ids.size() == 1 ? "It has" : "They have")
                                                       : "Not all could be stored; those that could have");
        }
    }

    // Points the table appended last without their records: none of the
    // raw file's last records names them, and the table's point before
    // them is the raw file's last stored point.
    if (text.IsEmpty()) {
        std::unordered_set<std::string> named;
        named.reserve(tail.size());
        for (const RawPointRecord& record : tail)
            named.insert(std::string(record.id));
        std::vector<CCgPoint*> unrecorded;
        long rec = records;
        CString id = lastLive(rec, rec);
        while (!id.IsEmpty() && unrecorded.size() <= kLongestAction && named.count(std::string(id)) == 0) {
            CCgPoint* point = database.FindPoint(id);
            if (point == nullptr)
                break;
            unrecorded.push_back(point);
            id = lastLive(rec - 1, rec);
        }
        std::reverse(unrecorded.begin(), unrecorded.end());
        CString lastStored;
        for (auto it = tail.rbegin(); it != tail.rend() && lastStored.IsEmpty(); ++it)
            if (!it->deletes)
                lastStored = it->id;
        // Likewise: a table of points a new raw file never recorded is no
        // cut action, unless the two files were made together and the run
        // is the table's first points.
        const bool anchored = !unrecorded.empty() && unrecorded.size() <= kLongestAction
            && ((!id.IsEmpty() && id == lastStored) || (id.IsEmpty() && madeTogether));
        if (anchored) {
            std::vector<CString> ids;
            raw.BeginBatch();
            for (CCgPoint* point : unrecorded) {
                raw.WriteEditedPoint(point);
                ids.push_back(point->GetName());
            }
            if (raw.EndBatch() == 1) {
                text.Format("The program ended during a store: the point table held %s that the raw file did not "
                            "record. %s been added to the raw file.",
                    NamePoints(ids).c_str(), ids.size() == 1 ? "Its record has" : "Their records have");
            } else {
                text.Format("The program ended during a store: the point table holds %s that the raw file does not "
                            "record, and %s: a project rebuilt from the raw file would lack %s.",
                    NamePoints(ids).c_str(), raw.DescribeWriteFailure().c_str(), ids.size() == 1 ? "it" : "them");
            }
        }
    }

    // Points changed in place (an edit, a store over an ID, an import that
    // overwrites, a move) since the table was last closed in step: a
    // change whose raw record never came is completed with that record,
    // the crew's edit, so that a rebuild gives the point as the table
    // holds it.
    if (mark == CPointTable::kMarkChangedInPlace) {
        bool read = false;
        const std::vector<CCgPoint*> changed = ChangedWithoutRecord(raw, database, read);
        bool settled = read;
        if (!changed.empty()) {
            std::vector<CString> ids;
            raw.BeginBatch();
            for (CCgPoint* point : changed) {
                raw.WriteEditedPoint(point);
                ids.push_back(point->GetName());
            }
            CString said;
            if (raw.EndBatch() == 1) {
                said.Format("The program ended during a change of stored points: the point table held %s as "
                            "changed, and the raw file did not record the change. %s been added to the raw file.",
                    NamePoints(ids).c_str(), ids.size() == 1 ? "Its record has" : "Their records have");
            } else {
                settled = false;
                said.Format("The program ended during a change of stored points: the point table holds %s as "
                            "changed, which the raw file does not record, and %s: a project rebuilt from the raw "
                            "file would have %s as before the change.",
                    NamePoints(ids).c_str(), raw.DescribeWriteFailure().c_str(), ids.size() == 1 ? "it" : "them");
            }
            text += (text.IsEmpty() ? "" : " ") + said;
        }
        if (settled)
            table.SetMark(0);
    }
    if (!text.IsEmpty()) {
        CMessageDlg box(LoadStr(27589, "Point Database"));
        box.ShowOk(text);
    }
    return text;
}
