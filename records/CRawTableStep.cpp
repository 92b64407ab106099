#include "records/CRawTableStep.h"

#include "foundation/LoadStr.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointTable.h"
#include "records/CRawFile.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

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

} // namespace

CString CRawTableStep::Mend(CRawFile& raw, CPointDatabase& database)
{
    CCgPoints* collection = database.GetCollection();
    if (collection == nullptr || !collection->HasOpenTable() || collection->GetPointTable().IsReadOnly())
        return CString();
    CPointTable& table = collection->GetPointTable();
    const std::vector<RawPointRecord> tail = raw.ReadTailPointRecords(kRawWindow, nullptr);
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
        const bool anchored = anchor > 0 && tail.size() - first <= kLongestAction && !tail[anchor - 1].deletes
            && tail[anchor - 1].id == lastAppended;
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
        // cut action.
        const bool anchored
            = !unrecorded.empty() && unrecorded.size() <= kLongestAction && !id.IsEmpty() && id == lastStored;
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
    if (!text.IsEmpty()) {
        CMessageDlg box(LoadStr(27589, "Point Database"));
        box.ShowOk(text);
    }
    return text;
}
