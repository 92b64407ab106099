// The project point collection's table side: opening and loading the point
// table, writing stored, saved, renamed and deleted points back to it, and
// the searches over the points in memory.
#include "model/CCgPoints.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "records/CEdFcfDoc.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/ProgressWindow.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>
#include <vector>

namespace {

// The feature code of a point's code, else the default "No Desc" code.
fcf_feature_rec* FeatureCodeFor(const CString& code)
{
    fcf_feature_rec* feature = cogo_fcf_find(code);
    if (feature != nullptr)
        return feature;
    // The project's default code is the library's no-code record, which has
    // no name of its own ("No Desc" is its summary), so it is not found by
    // name in the list.
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetFeatureCodeDoc() != nullptr && app->GetFeatureCodeDoc()->GetNoCodeRecord() != nullptr)
        return app->GetFeatureCodeDoc()->GetNoCodeRecord();
    return cogo_fcf_find(LoadStr(22087, "No Desc"));
}

} // namespace

int CCgPoints::OpenOrCreate(const char* fileName)
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetPointDatabase() != nullptr)
        m_database = app->GetPointDatabase();
    m_tableFileName = fileName != nullptr ? fileName : "";
    m_hasTable = true;
    MarkLoaded();
    m_table.Close();
    int result = m_table.Open(m_tableFileName);
    if (result != 1 && m_table.Create(m_tableFileName) == 1) {
        m_table.Close();
        result = m_table.Open(m_tableFileName);
    }
    m_tableOpened = result;
    if (result == 1 && m_autoFlush != 1)
        m_table.BeginBatch();
    if (result != 1) {
        CString text = LoadStr(27590, "Unable to open or create point database.");
        // A table of another program that lacks point fields: which. The
        // file's name alone: a whole path does not fit the box.
        if (!m_table.GetMissingFields().IsEmpty()) {
            CString missing;
            missing.Format(LoadFormatStr(27595, "The table %s is not a point table: it lacks the field(s) %s.").c_str(),
                PathFileName(m_tableFileName).c_str(), m_table.GetMissingFields().c_str());
            text += "\n\n" + missing;
        } else if (m_table.WasInUse()) {
            // Another copy of the program (or another program) holds the
            // project open, and a table has one writer at a time.
            text += "\n\nThe project is open in another program, or in another copy of this program: close "
                    "it there and open it again here.";
        }
        CMessageDlg box(LoadStr(27589, "Point Database"));
        box.ShowOk(text);
    }
    return result;
}

void CCgPoints::CloseTable()
{
    m_table.Close();
    m_tableOpened = 0;
    m_tableOrder.Clear();
}

int CCgPoints::LoadFromTable()
{
    if (!HasOpenTable())
        return 0;
    int count = m_table.CountRecords();
    // Into an empty map the points come in the index's order, which is
    // then the table order as it stands; otherwise it is made again when
    // first used.
    const bool intoEmptyMap = m_points.IsEmpty();
    const auto width = static_cast<size_t>(m_table.GetNameWidth());
    m_tableOrder.Clear();
    if (count == 0) {
        if (intoEmptyMap)
            m_tableOrder.Assign({}, m_points.GetChangeCount(), width);
        return 1;
    }
    // The Cancel button is shown but does not stop the load: a project
    // with half its points would look whole.
    CProgressWindow progress(nullptr, LoadStr(27592, "Loading Point Database"), 0, 1);
    progress.SetRange(0, 100, 5);
    progress.SetMessage(LoadStr(27591, "%d Points"), count);
    progress.PumpMessages();
    CKestrelwickApp* app = GetApp();
    std::vector<CCgPoint*> loaded;
    if (intoEmptyMap)
        loaded.reserve(static_cast<size_t>(count));
    m_points.Reserve(static_cast<size_t>(m_points.GetCount() + count));
    // The default code's record is looked up once for the whole load.
    bool noDescFound = false;
    fcf_feature_rec* noDesc = nullptr;
    int done = 0;
    int shownPercent = 0;
    std::vector<CString> refused;
    for (int found = m_table.GoTop(); found == 1; found = m_table.Next()) {
        ++done;
        const int percent = static_cast<int>(static_cast<int64_t>(done) * 100 / count);
        if (percent - shownPercent >= 5) {
            if (app != nullptr)
                app->CheckFreeMemory(1024.0, 1);
            progress.StepIt();
            progress.PumpMessages();
            shownPercent = percent;
        }
        CCgPoint* point = nullptr;
        try {
            point = new CCgPoint(this);
        } catch (const std::bad_alloc&) {
        }
        if (point == nullptr) {
            // Out of memory: the points read so far stay.
            m_positionsBuilt = false;
            m_positions.Clear();
            return 0;
        }
        const CString problem = m_table.RecordProblem();
        m_table.ReadRecord(point);
        CString name = point->GetName();
        // Another program's ID holding a zero byte is shown as the text
        // before it but could never be found by that, and a record whose
        // values are no point's (RecordProblem) would load as another
        // point: the record is left out and named.
        if (std::strlen(name.c_str()) != static_cast<size_t>(name.GetLength())) {
            refused.push_back(CString(name.c_str()) + " (the point ID holds a zero byte)");
            delete point;
            continue;
        }
        if (!problem.IsEmpty()) {
            refused.push_back(name + " (" + problem + ")");
            delete point;
            continue;
        }
        // The table's unique index keeps IDs apart; should two records
        // still name one point, the first read stands.
        if (name.IsEmpty() || m_points.Find(name) != nullptr) {
            delete point;
            continue;
        }
        if (!point->HasCode())
            point->SetCode(point->GetDesc());
        fcf_feature_rec* feature = cogo_fcf_find(point->GetCode());
        if (feature == nullptr) {
            if (!noDescFound) {
                noDesc = cogo_fcf_find(LoadStr(22087, "No Desc"));
                noDescFound = true;
            }
            feature = noDesc;
        }
        point->SetFeatureCode(feature);
        m_points.SetAt(name, point);
        if (intoEmptyMap)
            loaded.push_back(point);
        if (m_database != nullptr)
            m_database->RegisterPoint(point);
        point->DrawStyled();
    }
    m_positionsBuilt = false;
    m_positions.Clear();
    if (intoEmptyMap)
        m_tableOrder.Assign(std::move(loaded), m_points.GetChangeCount(), width);
    if (!refused.empty()) {
        progress.Hide();
        CString text;
        text.Format("%d point table record%s not loaded: ", static_cast<int>(refused.size()),
            refused.size() == 1 ? " was" : "s were");
        constexpr size_t kNamed = 10;
        for (size_t i = 0; i < refused.size() && i < kNamed; ++i)
            text += (i > 0 ? "; " : "") + refused[i];
        text += refused.size() > kNamed ? "; ..." : ".";
        CMessageDlg box(LoadStr(27589, "Point Database"));
        box.ShowOk(text);
    }
    return 1;
}

void CCgPoints::AddToMap(CCgPoint* point)
{
    if (point == nullptr)
        return;
    // No record yet: the table order is not concerned, unless the ID held
    // another point, which the map now deletes.
    const uint64_t before = m_points.GetChangeCount();
    if (m_points.SetAt(point->GetName(), point))
        m_tableOrder.Clear();
    else
        m_tableOrder.Follow(before, m_points.GetChangeCount());
    if (m_database != nullptr)
        m_database->RegisterPoint(point);
    IndexPosition(point);
}

void CCgPoints::RekeyPoint(const CString& oldId, CCgPoint* point)
{
    if (point == nullptr)
        return;
    const CString name = point->GetName();
    CCgPoint* held = m_points.Find(name);
    const uint64_t before = m_points.GetChangeCount();
    const bool current = m_tableOrder.IsCurrent(before);
    // The record was renamed before: the point moves to its new ID's place
    // (a point without a record is not in the order and stays out).
    const bool recorded = current && m_tableOrder.Remove(oldId, point);
    if (m_points.Find(oldId) == point)
        m_points.RemoveKey(oldId);
    m_points.SetAt(name, point);
    if (held != nullptr && held != point)
        m_tableOrder.Clear();
    else if (m_tableOrder.Follow(before, m_points.GetChangeCount()) && recorded)
        m_tableOrder.Insert(point);
}

const PointTableOrder& CCgPoints::GetTableOrder()
{
    if (!HasOpenTable()) {
        m_tableOrder.Clear();
        return m_tableOrder;
    }
    if (m_tableOrder.IsCurrent(m_points.GetChangeCount()))
        return m_tableOrder;
    // Made again from the table's index: each record's ID alone, and its
    // point in the map (a record without one is passed by, as a walk of the
    // table would).
    std::vector<CCgPoint*> order;
    order.reserve(static_cast<size_t>(m_points.GetCount()));
    for (int found = m_table.GoTop(); found == 1; found = m_table.Next())
        if (CCgPoint* point = m_points.Find(m_table.CurrentId()))
            order.push_back(point);
    m_tableOrder.Assign(std::move(order), m_points.GetChangeCount(), static_cast<size_t>(m_table.GetNameWidth()));
    return m_tableOrder;
}

void CCgPoints::IndexPosition(CCgPoint* point)
{
    if (m_positionsBuilt)
        m_positions.Update(point);
}

void CCgPoints::FollowRewrite(CCgPoint* point) const
{
    if (m_database != nullptr)
        m_database->PointRewritten(point);
}

int CCgPoints::StorePoint(CCgPoint* point)
{
    if (point == nullptr)
        return 0;
    return Store(point, m_points.Find(point->GetName()) != nullptr);
}

int CCgPoints::StoreNewPoint(CCgPoint* point)
{
    if (point == nullptr)
        return 0;
    return Store(point, false);
}

int CCgPoints::Store(CCgPoint* point, bool known)
{
    if (!m_hasTable && m_memoryStore) {
        if (!known) {
            point->SetTimeStampText(TimeStampNow().str());
            // AddToMap files its position.
            AddToMap(point);
        } else {
            IndexPosition(point);
            FollowRewrite(point);
        }
        point->DrawStyled();
        return 1;
    }
    const CString id = point->GetName();
    if (!HasOpenTable())
        return 0;
    int result = 0;
    if (known) {
        // Write commits the record.
        result = m_table.Seek(id) ? m_table.Write(point) : 0;
    } else {
        point->SetTimeStampText(TimeStampNow().str());
        result = m_table.Append(point);
        // The append is only on disk once flushed: a flush that fails is a
        // failed store, and the point does not join the map.
        if (result == 1 && m_autoFlush == 1)
            result = m_table.Flush();
        // The table refuses a second record of an ID it holds (one whose
        // record could not be loaded as a point) without the engine saying
        // so: a refused store never passes without a word. A store the file
        // refused was taken off the table whole, and the engine said why.
        if (result != 1 && m_table.GetWriteProblem().IsEmpty() && m_table.Seek(id)) {
            CMessageDlg box(LoadStr(27593, "Points Database Error"));
            box.ShowOk("\"" + id + LoadStr(27594, "\" already in use!"));
        }
        if (result == 1) {
            AddToMap(point);
            if (m_tableOrder.IsCurrent(m_points.GetChangeCount())) {
                // A batch (an import) may bring a hundred thousand points:
                // one that does not go last would shift the whole order
                // each time, so the order is made again once, when next
                // used, instead.
                if (m_autoFlush == 1 || m_tableOrder.GoesLast(point))
                    m_tableOrder.Insert(point);
                else
                    m_tableOrder.Clear();
            }
        }
    }
    if (result == 1) {
        IndexPosition(point);
        if (known)
            FollowRewrite(point);
        point->DrawStyled();
        FollowChangeInGrid(known ? 0 : 1);
    }
    return result;
}

int CCgPoints::SavePoint(CCgPoint* point)
{
    if (!HasOpenTable() || point == nullptr)
        return 0;
    if (!m_table.Seek(point->GetName()))
        return 0;
    if (!m_table.FitsStakeOrder(point)) {
        // The record keeps what it held; the point's order is not written.
        CString text;
        text.Format("The stake order of \"%s\" does not fit this point table.",
            static_cast<const char*>(point->GetName()));
        CMessageDlg(LoadStr(27593, "Points Database Error")).ShowOk(text);
        return 0;
    }
    if (m_table.Write(point)) {
        IndexPosition(point);
        FollowRewrite(point);
        FollowChangeInGrid(0);
        return 1;
    }
    // A record the file could not take (a full disk) was said by the engine
    // with its reason; only a record the table itself refused is an ID in
    // use.
    if (m_table.GetWriteProblem().IsEmpty()) {
        CMessageDlg box(LoadStr(27593, "Points Database Error"));
        box.ShowOk("\"" + point->GetName() + LoadStr(27594, "\" already in use!"));
    }
    m_table.GoTop();
    return 0;
}

int CCgPoints::RenamePoint(CCgPoint* point, const CString& newId)
{
    if (!HasOpenTable() || point == nullptr)
        return 0;
    CString oldId = point->GetName();
    if (!m_table.Seek(oldId))
        return 0;
    point->SetName(newId);
    if (m_table.Write(point)) {
        FollowChangeInGrid(0);
        return 1;
    }
    // The record keeps the old ID, so the point does too.
    point->SetName(oldId);
    return 0;
}

bool CCgPoints::DeletePoint(CCgPoint* point)
{
    if (point == nullptr)
        return false;
    CString id = point->GetName();
    if (HasOpenTable() && m_table.Seek(id)) {
        // A record the table cannot mark (the disk full, the file gone: the
        // engine says why) keeps its point, which would come back with the
        // next open.
        if (m_table.DeleteCurrent() != 1 || m_table.Flush() != 1)
            return false;
        FollowChangeInGrid(-1);
    }
    m_positions.Remove(point);
    const uint64_t before = m_points.GetChangeCount();
    if (m_tableOrder.IsCurrent(before))
        m_tableOrder.Remove(id, point);
    if (m_points.Find(id) == point)
        m_points.RemoveKey(id);
    m_tableOrder.Follow(before, m_points.GetChangeCount());
    delete point;
    return true;
}

int CCgPoints::SetAutoFlush(int on)
{
    // A batch (auto-flush off) appends without syncing each record; the
    // flush that ends it syncs them all at once.
    bool batch = m_autoFlush != 1;
    m_autoFlush = on;
    if (!HasOpenTable())
        return 1;
    if (on != 1 && !batch)
        m_table.BeginBatch();
    else if (on == 1 && batch)
        return m_table.EndBatch();
    else if (on == 1)
        return m_table.Flush();
    return 1;
}

CCgPoint* CCgPoints::FindPointBySegment(int32_t key) const
{
    for (const auto& entry : m_points)
        if (entry.second != nullptr && entry.second->GetSegmentKey() == key)
            return entry.second;
    return nullptr;
}

CCgPoint* CCgPoints::FindPointAt(
    double tolerance, double north, double east, double elevation, int mode) const
{
    CCgPoint probe;
    probe.SetY(north);
    probe.SetX(east);
    probe.SetZ(elevation);
    return FindNearestPoint(tolerance, &probe, mode);
}

CCgPoint* CCgPoints::FindNearestPoint(double tolerance, const CCgPoint* probe, int mode) const
{
    if (probe == nullptr)
        return nullptr;
    CString probeId = probe->GetName();
    CCgPoint* best = nullptr;
    double bestDistance = 0.0;
    for (const auto& entry : m_points) {
        CCgPoint* point = entry.second;
        if (point == nullptr || entry.first == probeId)
            continue;
        double distance = probe->DistanceTo(point, mode);
        if (best == nullptr || distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best != nullptr && bestDistance <= tolerance ? best : nullptr;
}

void CCgPoints::EnsurePositions()
{
    if (m_positionsBuilt && m_positions.Size() == static_cast<size_t>(m_points.GetCount()))
        return;
    m_positions.Clear();
    for (const auto& entry : m_points)
        if (entry.second != nullptr)
            m_positions.Update(entry.second);
    m_positionsBuilt = true;
}

CCgPoint* CCgPoints::FindNearestInPlan(double north, double east, int role, const CPointIdSeq& ids)
{
    // The squared plan distance orders the points as the distance does.
    CCgPoint* best = nullptr;
    double bestSquared = 0.0;
    // In the rings points come in no particular order, so two whose IDs
    // compare equal are told apart by their place in the map.
    bool byRing = false;
    auto consider = [&](CCgPoint* point, const CString& id) {
        if (point == nullptr || (role != 0 && point->GetRole() != role))
            return;
        double dNorth = point->GetNorthing() - north;
        double dEast = point->GetEasting() - east;
        double squared = dNorth * dNorth + dEast * dEast;
        if (best == nullptr || squared < bestSquared) {
            best = point;
            bestSquared = squared;
            return;
        }
        if (squared != bestSquared || point == best)
            return;
        int order = ids.CompareIds(id, best->GetName());
        if (order == 0 && byRing)
            order = m_points.IndexOf(id) < m_points.IndexOf(best->GetName()) ? -1 : 1;
        if (order < 0)
            best = point;
    };
    EnsurePositions();
    if (!m_positions.HasIrregular()) {
        byRing = true;
        bool done = m_positions.ForEachByRing(
            north, east, [&](CCgPoint* point) { consider(point, point->GetName()); },
            [&](double gap) { return best != nullptr && gap > 0.0 && gap * gap > bestSquared; });
        if (done)
            return best;
        best = nullptr;
        byRing = false;
    }
    // The walk in map order: a point met later wins a tie of distance only
    // when its ID comes first.
    for (const auto& entry : m_points)
        consider(entry.second, entry.first);
    return best;
}

int CCgPoints::FindPointByCoordinates(double east, double north, double elevation, int32_t* link)
{
    EnsurePositions();
    // A difference of exactly the tolerance counts as the same place, also
    // when the decimal values do not subtract exactly in binary.
    double tolerance = m_duplicateTolerance * (1.0 + 1e-9) + 1e-12;
    CCgPoint* found = nullptr;
    int foundIndex = 0;
    m_positions.ForEachNear(north, east, tolerance, [&](CCgPoint* point) {
        if (std::fabs(point->GetY() - north) > tolerance || std::fabs(point->GetX() - east) > tolerance
            || std::fabs(point->GetZ() - elevation) > tolerance)
            return;
        // The first in map order, as a walk of the map would find it.
        int index = m_points.IndexOf(point->GetName());
        if (index < 0)
            return;
        if (found == nullptr || index < foundIndex) {
            found = point;
            foundIndex = index;
        }
    });
    if (found == nullptr)
        return 0;
    cogo_point_rec record {};
    found->FillCogoPoint(&record);
    if (link != nullptr)
        *link = record.link;
    return 1;
}

void CCgPoints::RelinkFeatureCodes()
{
    for (const auto& entry : m_points) {
        if (entry.second == nullptr)
            continue;
        entry.second->SetFeatureCode(FeatureCodeFor(entry.second->GetCode()));
        entry.second->DrawStyled();
    }
}

CString CCgPoints::MakeTimeStamp()
{
    return TimeStampNow();
}

const CString& CCgPoints::TimeStampNow()
{
    // An import stores a million points in a few seconds: the text is made
    // once for each second, not once for each point.
    thread_local std::time_t second = 0;
    thread_local CString text;
    const std::time_t now = CurrentTime();
    if (now != second || text.IsEmpty()) {
        text = FormatIsoLocal(LocalSystemTime(now));
        second = now;
    }
    return text;
}
