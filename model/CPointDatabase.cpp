#include "model/CPointDatabase.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_messages.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/PathUtil.h"
#include "platform/grid/GridCtrl.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/AudioNote.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "model/LandXmlRootCollections.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/lf_data_entry.h"
#include "totalstation/CT2Setup.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <unistd.h>

namespace {

// The acceptance rule's longest ID: the point record holds 32 characters.
constexpr size_t kMaxPointIdLength = 32;
constexpr int kErrorAlphanumericOff = 17;
constexpr int kErrorEdgeBlank = 18;
constexpr int kRoleControl = 7;
// Line modes whose points lie on a curve (spline and arc).
constexpr int kLineModeSpline = 2333;
constexpr int kLineModeArc = 2334;

// Drops the blanks at the end of a record's text field.
template <size_t N> void TrimTrailingBlanks(char (&field)[N])
{
    size_t length = strnlen(field, N);
    while (length > 0 && field[length - 1] == ' ')
        field[--length] = '\0';
}

// Copies text into a fixed record field, cut to its capacity.
void CopyField(char* field, size_t capacity, const char* text)
{
    std::snprintf(field, capacity, "%s", text);
}

// The run's answer to "Ignore Duplicate Points?": 0 not asked yet, 1 skip
// duplicates, 2 store them.
int s_duplicateAnswer = 0;

} // namespace

CFigureDatabase* CPointDatabase::Figures() const
{
    // The figures opened over these points follow them; a point database
    // of its own (a scratch set, a file's points) has none.
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    return figures != nullptr && figures->GetPointCollection() == this ? figures : nullptr;
}

void CPointDatabase::PointRewritten(CCgPoint* point) const
{
    if (CFigureDatabase* figures = Figures())
        figures->RefreshPointInFigures(point);
}

CPointDatabase::CPointDatabase()
    : m_ownPoints(std::make_unique<CCgPoints>())
{
    m_idSeq.SetMaxLength(static_cast<int>(kMaxPointIdLength));
    m_ownPoints->SetPointDatabase(this);
    m_ownPoints->SetMemoryStore(true);
}

CPointDatabase::~CPointDatabase()
{
    // Points that outlive the front (those of an attached collection) must
    // not call back into it.
    for (size_t i = 0; i < m_byHandle.size(); ++i)
        if (m_byHandle[i] != nullptr)
            m_byHandle[i]->SetHandle(m_firstHandle + static_cast<int32_t>(i), nullptr);
    m_byHandle.clear();
    m_ownPoints.reset();
    if (m_collection != nullptr && m_collection->GetPointDatabase() == this)
        m_collection->SetPointDatabase(nullptr);
}

void CPointDatabase::AttachCollection(CCgPoints* collection)
{
    m_collection = collection;
    if (collection == nullptr)
        return;
    collection->SetPointDatabase(this);
    // A project's whole table registers at once: room for it is made once.
    const size_t count = static_cast<size_t>(collection->GetPointMap().GetCount());
    m_order.reserve(m_order.size() + count);
    m_orderHandles.reserve(m_orderHandles.size() + count);
    for (const auto& entry : collection->GetPointMap())
        if (entry.second != nullptr)
            RegisterPoint(entry.second);
}

CCgPoints* CPointDatabase::GetCollection() const
{
    return m_collection != nullptr ? m_collection : m_ownPoints.get();
}

void CPointDatabase::ClearUndo()
{
    for (CString& entry : m_undo)
        entry.Empty();
}

CCgPoint* CPointDatabase::FindPoint(const char* id) const
{
    if (id == nullptr || *id == '\0')
        return nullptr;
    return GetCollection()->GetPointMap().Find(CString(id));
}

int CPointDatabase::IsValidPointId(const char* id)
{
    if (id == nullptr || *id == '\0')
        return 0;
    // The point table keeps an ID right-aligned in blanks: a blank at
    // either end would be lost or moved when the project is next opened.
    if (HasEdgeBlank(id)) {
        m_lastError = kErrorEdgeBlank;
        m_errorId = id;
        return 0;
    }
    CKestrelwickApp* app = GetApp();
    bool alphanumeric = app != nullptr && app->GetAlphanumericIds() != 0;
    if (alphanumeric || cogo_is_integer_text(id))
        return std::strlen(id) <= kMaxPointIdLength ? 1 : 0;
    m_lastError = kErrorAlphanumericOff;
    m_errorId = id;
    return 0;
}

bool CPointDatabase::HasEdgeBlank(const char* id)
{
    if (id == nullptr || *id == '\0')
        return false;
    const size_t length = std::strlen(id);
    return id[0] == ' ' || id[length - 1] == ' ';
}

void CPointDatabase::NextFreePointId(CString& id) const
{
    while (PointIdExists(id))
        m_idSeq.NextId(id);
}

CString CPointDatabase::GetErrorText(int code)
{
    static const char* const texts[] = {
        "",
        "INVALID Point Id",
        "Point NOT FOUND",
        "Unknown Error",
        "Point Id is EMPTY or ZERO",
        "Point Id is TOO LONG",
        "Point Id Has INVALID CHARACTER",
        "Point Id Has TOO MANY DIGITS",
        "Point Id Has OUT OF PLACE CHARACTER",
        "Unknown Error",
        "POINT EXISTS",
        "HIGHEST POINT ID REACHED",
        "NO HIGHER POINT DEFINED",
        "NO HIGHER POINT AVAILABLE",
        "NO LOWER POINT",
        "POINT IS LOCKED",
        "CONTROL POINT",
        "Alphanumeric Ids are currently turned off.",
        "Point ID must not start or end with a space character.",
    };
    if (code < 0 || code >= static_cast<int>(sizeof texts / sizeof texts[0]))
        return CString("Unknown Error");
    return CString(texts[code]);
}

void CPointDatabase::GetLastError(CString& message, CString& hint, CString& detail)
{
    message = CString();
    hint = CString();
    detail = CString();
    if (m_lastError != 0) {
        message = GetErrorText(m_lastError);
        // The codes of the ID's own form say what is wrong without it.
        if (m_lastError < 4 || m_lastError > 8)
            hint.Format("\"%s\"", static_cast<const char*>(m_errorId));
    }
    m_lastError = 0;
    m_errorId = CString();
}

void CPointDatabase::RegisterPoint(CCgPoint* point)
{
    if (point == nullptr || point->GetHandle() > 0)
        return;
    // Handles are never reused within a run, so a stale link can never
    // resolve to a different point; the run ends before they run out.
    if (m_nextHandle == std::numeric_limits<int32_t>::max())
        return;
    int32_t handle = m_nextHandle++;
    point->SetHandle(handle, this);
    m_byHandle.push_back(point);
    m_order.push_back(point);
    m_orderHandles.push_back(handle);
}

void CPointDatabase::ReleaseHandle(int32_t handle, CCgPoint* point)
{
    if (handle < m_firstHandle || handle - m_firstHandle >= static_cast<int64_t>(m_byHandle.size()))
        return;
    CCgPoint*& held = m_byHandle[static_cast<size_t>(handle - m_firstHandle)];
    if (held != point)
        return;
    held = nullptr;
    while (!m_byHandle.empty() && m_byHandle.front() == nullptr) {
        m_byHandle.pop_front();
        ++m_firstHandle;
    }
    // The order list is compacted lazily; the newest point is the common
    // case (a refused store, an undo) and leaves at once.
    if (!m_order.empty() && m_order.back() == point) {
        m_order.pop_back();
        m_orderHandles.pop_back();
        return;
    }
    auto at = std::lower_bound(m_orderHandles.begin(), m_orderHandles.end(), handle);
    if (at != m_orderHandles.end() && *at == handle) {
        CCgPoint*& entry = m_order[static_cast<size_t>(at - m_orderHandles.begin())];
        if (entry == point) {
            entry = nullptr;
            ++m_releasedCount;
        }
    }
}

CCgPoint* CPointDatabase::AddPoint(std::unique_ptr<CCgPoint> point)
{
    if (point == nullptr)
        return nullptr;
    if (FindPoint(point->GetName()) != nullptr)
        return nullptr;
    CCgPoints* points = GetCollection();
    point->SetParent(points);
    CCgPoint* raw = point.release();
    points->AddToMap(raw);
    RegisterPoint(raw);
    return raw;
}

void CPointDatabase::FetchPointIds(const char* const* ids, size_t count) const
{
    const CCgPoints::PointMap& map = GetCollection()->GetPointMap();
    for (size_t i = 0; i < count; ++i)
        if (ids[i] != nullptr && *ids[i] != '\0')
            map.FetchKeySlot(CString(ids[i]));
}

void CPointDatabase::ReservePoints(size_t count)
{
    CCgPoints::PointMap& map = GetCollection()->GetPointMap();
    map.Reserve(static_cast<size_t>(map.GetCount()) + count);
    m_order.reserve(m_order.size() + count);
    m_orderHandles.reserve(m_orderHandles.size() + count);
}

bool CPointDatabase::RemovePoint(const char* id)
{
    CCgPoint* point = FindPoint(id);
    if (point == nullptr)
        return false;
    return GetCollection()->DeletePoint(point);
}

bool CPointDatabase::FiguresFollowRemovedPoints(const std::vector<CString>& ids)
{
    CFigureDatabase* figures = Figures();
    if (figures == nullptr)
        return true;
    // The lines the points' going cut are told in one message.
    CFigureDatabase::FailureReport together(figures);
    bool followed = true;
    for (const CString& id : ids) {
        if (CCgPoint* point = FindPoint(id))
            figures->RefreshPointInFigures(point);
        else if (figures->DeletePointFromFigures(id) == 0)
            followed = false;
    }
    return followed;
}

CCgPoint* CPointDatabase::FromHandle(int32_t handle) const
{
    if (handle <= 0 || handle < m_firstHandle || handle - m_firstHandle >= static_cast<int64_t>(m_byHandle.size()))
        return nullptr;
    return m_byHandle[static_cast<size_t>(handle - m_firstHandle)];
}

int CPointDatabase::GetPointRecord(cogo_point_rec* record, const char* id) const
{
    CCgPoint* point = FindPoint(id);
    if (point == nullptr || record == nullptr)
        return 0;
    point->ToCogoPoint(record);
    return 1;
}

int CPointDatabase::GetPointCount() const
{
    return GetCollection()->GetPointMap().GetCount();
}

CCgPoint* CPointDatabase::GetPointAt(int index) const
{
    if (m_releasedCount > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < m_order.size(); ++i) {
            if (m_order[i] == nullptr)
                continue;
            m_order[kept] = m_order[i];
            m_orderHandles[kept] = m_orderHandles[i];
            ++kept;
        }
        m_order.resize(kept);
        m_orderHandles.resize(kept);
        m_releasedCount = 0;
    }
    // Points of the collection always hold a handle of this front; a point
    // filed another way is not counted here.
    if (index < 0 || index >= static_cast<int>(m_order.size()))
        return nullptr;
    return m_order[static_cast<size_t>(index)];
}

CCgPoint* CPointDatabase::GetFirstPoint() const
{
    CCgPoints* points = GetCollection();
    if (points->HasOpenTable()) {
        CPointTable& table = points->GetPointTable();
        if (!table.GoTop())
            return nullptr;
        CCgPoint scratch;
        table.ReadRecord(&scratch);
        return FindPoint(scratch.GetName());
    }
    CCgPoint* first = nullptr;
    for (const auto& entry : points->GetPointMap())
        if (entry.second != nullptr
            && (first == nullptr || m_idSeq.CompareIds(entry.first, first->GetName()) < 0))
            first = entry.second;
    return first;
}

namespace {

// Copies a stepped-to point into the caller's record: status 1, no link.
void CopyStepped(const CCgPoint& point, cogo_point_rec* record)
{
    point.ToCogoPoint(record);
    record->status = 1;
    record->link = 0;
}

} // namespace

int CPointDatabase::GetNextPoint(cogo_point_rec* record) const { return StepOnePoint(record, true); }

int CPointDatabase::GetPreviousPoint(cogo_point_rec* record) const { return StepOnePoint(record, false); }

int CPointDatabase::StepOnePoint(cogo_point_rec* record, bool up) const
{
    if (record == nullptr)
        return 0;
    if (record->id[0] == '\0') {
        CCgPoint* first = GetFirstPoint();
        if (first == nullptr)
            return 0;
        CopyStepped(*first, record);
        return 1;
    }
    if (FindPoint(record->id) == nullptr)
        return 0;
    CCgPoints* points = GetCollection();
    if (points->HasOpenTable()) {
        // The step as the table's index takes it, the record read back.
        CPointTable& table = points->GetPointTable();
        if (!table.Seek(record->id) || !(up ? table.Next() : table.Previous()))
            return 0;
        CCgPoint scratch;
        table.ReadRecord(&scratch);
        CopyStepped(scratch, record);
        return 1;
    }
    // The nearest ID beyond the record's on the side the step goes.
    const int beyond = up ? 1 : -1;
    CCgPoint* nearest = nullptr;
    for (const auto& entry : points->GetPointMap())
        if (entry.second != nullptr && m_idSeq.CompareIds(entry.first, record->id) * beyond > 0
            && (nearest == nullptr || m_idSeq.CompareIds(entry.first, nearest->GetName()) * beyond < 0))
            nearest = entry.second;
    if (nearest == nullptr)
        return 0;
    CopyStepped(*nearest, record);
    return 1;
}

int CPointDatabase::StepToPoint(
    cogo_point_rec* record, int up, const std::function<bool(const CCgPoint&)>& accept) const
{
    if (record == nullptr)
        return 0;
    const auto take = [&](const CCgPoint& point) {
        if (accept && !accept(point))
            return false;
        CopyStepped(point, record);
        return true;
    };
    if (record->id[0] == '\0') {
        // From nothing: the first point, or going up the first accepted
        // after it.
        CCgPoint* first = GetFirstPoint();
        if (first == nullptr)
            return 0;
        if (take(*first))
            return 1;
        // Nothing lies before the first point.
        if (!up)
            return 0;
        cogo_point_rec from = *record;
        CopyStepped(*first, &from);
        if (StepToPoint(&from, 1, accept) != 1)
            return 0;
        *record = from;
        return 1;
    }
    if (FindPoint(record->id) == nullptr)
        return 0;
    CCgPoints* points = GetCollection();
    if (points->HasOpenTable()) {
        // The table's index order as the collection keeps it beside the
        // map: a step reads no record and looks no ID up.
        const PointTableOrder& order = points->GetTableOrder();
        const size_t here = order.Find(record->id);
        if (here == PointTableOrder::npos)
            return 0;
        const std::vector<CCgPoint*>& walk = order.Points();
        if (up) {
            for (size_t i = here + 1; i < walk.size(); ++i)
                if (take(*walk[i]))
                    return 1;
        } else {
            for (size_t i = here; i-- > 0;)
                if (take(*walk[i]))
                    return 1;
        }
        return 0;
    }
    // Without a table: the points in ID order once, then a walk.
    std::vector<const CCgPoint*> ordered;
    for (const auto& entry : points->GetPointMap())
        if (entry.second != nullptr)
            ordered.push_back(entry.second);
    std::sort(ordered.begin(), ordered.end(), [this](const CCgPoint* a, const CCgPoint* b) {
        return m_idSeq.CompareIds(a->GetName(), b->GetName()) < 0;
    });
    const auto here = std::lower_bound(ordered.begin(), ordered.end(), record->id,
        [this](const CCgPoint* p, const char* id) { return m_idSeq.CompareIds(p->GetName(), id) < 0; });
    if (up) {
        for (auto it = here == ordered.end() ? here : here + 1; it != ordered.end(); ++it)
            if (take(**it))
                return 1;
    } else {
        for (auto it = here; it != ordered.begin();)
            if (take(**--it))
                return 1;
    }
    return 0;
}

CCgPoint* CPointDatabase::FindNearestPoint(double north, double east, int role) const
{
    return GetCollection()->FindNearestInPlan(north, east, role, m_idSeq);
}

int CPointDatabase::StorePoint(cogo_point_rec* record, int replace, int surface, int role, int dtm,
    int pntSurv, int geometry, int zone, int lineMode, int undo)
{
    (void)geometry; // the line mode decides the point's geometry
    if (record == nullptr)
        return 0;
    // A record without an ID would make a point no look-up can reach; one
    // with a blank at an end would come back under another ID.
    if (record->id[0] == '\0')
        return 0;
    if (HasEdgeBlank(record->id)) {
        m_lastError = kErrorEdgeBlank;
        m_errorId = record->id;
        return 0;
    }
    // The table gives the description and the note back without their
    // trailing blanks: the point, and the raw record its caller writes from
    // the record next, hold them so from the start.
    TrimTrailingBlanks(record->code);
    TrimTrailingBlanks(record->note);
    CCgPoints* points = GetCollection();
    CCgPoint* point = FindPoint(record->id);
    std::unique_ptr<CCgPoint> fresh;
    const int32_t callerLink = record->link;
    // What a replaced point was, to have again when its record cannot be
    // written: the project's point stays what the table holds.
    cogo_point_rec before {};
    int beforeRole = 0, beforeDtm = 0, beforeSurvey = 0, beforeGeometry = 0, beforeZone = 0;
    if (point == nullptr) {
        fresh = std::make_unique<CCgPoint>(points);
        RegisterPoint(fresh.get());
        // The new point is named by the record's ID (FromCogoPoint adopts
        // it with the link cleared) even when the record still links to
        // the point it was copied from.
        record->link = 0;
        fresh->FromCogoPoint(record, 1);
        point = fresh.get();
    } else {
        if (replace != 1)
            return 0;
        if (role == 0)
            role = point->GetRole();
        if (dtm == 0)
            dtm = point->GetDTMAttribute();
        if (point->GetRole() == kRoleControl) {
            CMessageDlg box(LoadStr(25086, "Points Database"));
            box.ShowContinue(LoadStr(25087, "Modifying a control point is not permitted."));
            return 0;
        }
        point->ToCogoPoint(&before);
        beforeRole = point->GetRole();
        beforeDtm = point->GetDTMAttribute();
        beforeSurvey = point->GetPntSurv();
        beforeGeometry = point->GetPointGeometry();
        beforeZone = point->GetZoneNumber();
        point->FromCogoPoint(record, 1);
    }
    point->SetRole(role);
    const bool dtmChanged = point->GetDTMAttribute() != dtm;
    point->SetDTMAttribute(dtm);
    point->SetPntSurv(pntSurv);
    point->SetPointGeometry(lineMode == kLineModeSpline || lineMode == kLineModeArc ? 2 : 1);
    if (zone > 0)
        point->SetZoneNumber(zone);

    int result = fresh != nullptr ? points->StoreNewPoint(point) : points->StorePoint(point);
    const bool isNew = fresh != nullptr;
    if (fresh != nullptr) {
        if (result == 1) {
            fresh.release(); // the collection's map owns it now
        } else {
            // The refused point goes; the caller's record must not keep a
            // link to it, and the surface does not get it either.
            record->link = callerLink;
            fresh.reset();
            return 0;
        }
    }
    if (result != 1 && !isNew) {
        point->FromCogoPoint(&before, 1);
        point->SetRole(beforeRole);
        point->SetDTMAttribute(beforeDtm);
        point->SetPntSurv(beforeSurvey);
        point->SetPointGeometry(beforeGeometry);
        point->SetZoneNumber(beforeZone);
        point->DrawStyled();
        return 0;
    }
    if (surface == 1)
        UpdateSurface(isNew, dtmChanged, *record);
    if (result != 1)
        return 0;
    record->link = point->GetHandle();
    if (undo == 1)
        PushUndo(point->GetName());
    return 1;
}

int CPointDatabase::StoreImportedPoint(cogo_point_rec* record, int unused, const char* note)
{
    (void)unused;
    if (record == nullptr)
        return 0;
    int32_t link = 0;
    if (GetCollection()->FindPointByCoordinates(record->east, record->north, record->elevation, &link)) {
        if (s_duplicateAnswer == 0) {
            CMessageDlg box(LoadStr(25119, "Duplicate Point Found"));
            s_duplicateAnswer = box.AskYesNo(LoadStr(25120, "Ignore Duplicate Points?")) == 1 ? 1 : 2;
        }
        if (s_duplicateAnswer == 1)
            return 1;
    }
    record->link = 0;
    CKestrelwickApp* app = GetApp();
    CSetupManager* setup = app != nullptr ? app->GetSetupManager() : nullptr;
    if (setup != nullptr) {
        char id[33] = {};
        setup->GetCurrentPointId(id);
        // A current ID that names a stored point (it may have been stored
        // since the ID was set) moves on to a free one: an import never
        // replaces a point that is already there.
        if (id[0] != '\0' && FindPoint(id) != nullptr) {
            setup->SetNextPointIdText(CString(id));
            setup->GetCurrentPointId(id);
            if (FindPoint(id) != nullptr)
                return 0;
        }
        if (id[0] != '\0')
            CopyField(record->id, sizeof record->id, id);
    }
    if (note != nullptr)
        CopyField(record->note, sizeof record->note, note);
    if (!StorePoint(record, 1, 1, 0, 0, 0, 1, 0, 0, 1)) {
        CString message, hint, detail;
        GetLastError(message, hint, detail);
        if (message.IsEmpty())
            message = GetErrorText(3);
        cogo_error(message, detail, hint);
        return 0;
    }
    if (setup != nullptr)
        setup->SetNextPointIdText(CString(record->id));
    return 1;
}

int CPointDatabase::RenamePoint(const char* oldId, const char* newId)
{
    if (oldId == nullptr || newId == nullptr || *newId == '\0')
        return 0;
    if (HasEdgeBlank(newId)) {
        m_lastError = kErrorEdgeBlank;
        m_errorId = newId;
        return 0;
    }
    if (FindPoint(newId) != nullptr)
        return 0;
    CCgPoint* point = FindPoint(oldId);
    if (point == nullptr)
        return 0;
    CCgPoints* points = GetCollection();
    CString oldName(oldId);
    CString newName(newId);
    if (points->HasTable()) {
        if (!points->RenamePoint(point, newName))
            return 0;
    } else {
        point->SetName(newName);
    }
    CFigureDatabase* figures = Figures();
    if (figures != nullptr && figures->RenamePointInFigures(oldName, newName, point) == 0) {
        // The figures keep the old ID, so the point does too.
        if (points->HasTable())
            points->RenamePoint(point, oldName);
        else
            point->SetName(oldName);
        return 0;
    }
    points->RekeyPoint(oldName, point);
    return 1;
}

bool CPointDatabase::IsSafeAttachmentName(const char* id)
{
    if (id == nullptr || *id == '\0')
        return false;
    if (std::strstr(id, "..") != nullptr)
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(id); *p != 0; ++p)
        if (*p == '/' || *p == '\\' || *p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

void CPointDatabase::DeleteAttachments(const CString& id) const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetProjectFolder().IsEmpty())
        return;
    // The ID becomes part of a file name: one that could leave the project
    // folder deletes nothing.
    if (!IsSafeAttachmentName(id)) {
        CString text;
        text.Format("The point ID \"%s\" cannot name a file; its voice note and picture were not deleted.",
            static_cast<const char*>(id));
        CMessageDlg box(LoadStr(25086, "Points Database"));
        box.ShowOk(text);
        return;
    }
    CString folder = app->GetProjectFolder();
    CAudioNote note;
    note.SetFolder(folder);
    if (note.SetPoint(id) == 1)
        note.DeleteNote();
    CString picture;
    picture.Format("%s%s.jpg", static_cast<const char*>(folder), static_cast<const char*>(id));
    ::unlink(OsPath(picture).c_str());
}

CSurface* CPointDatabase::LoadedSurface() const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetPointDatabase() != this || m_collection == nullptr)
        return nullptr;
    // The surface built from the project's points, whichever surface is the
    // current one: a surface read from a file is a design, and a stored
    // shot must not change it.
    CSurface* surface = CSurfaces::FindPointDatabaseSurface(theLandXmlDocument.GetSurfaceCollection());
    return surface != nullptr && surface->IsLoaded() == 1 ? surface : nullptr;
}

void CPointDatabase::UpdateSurface(bool isNew, bool dtmChanged, const cogo_point_rec& record) const
{
    CSurface* surface = LoadedSurface();
    if (surface == nullptr)
        return;
    if (isNew) {
        // A point without elevation would pull the surface down to the
        // no-value mark.
        if (!cogo_is_valid(record.elevation))
            return;
        // Through the library's own input, which grows the surface's arrays
        // and its TIN; the surface is redrawn without a reload.
        lf_add_single_point(surface->GetLibraryName(), record.east, record.north, record.elevation);
        surface->Redraw();
    } else if (dtmChanged) {
        surface->UpdateDisplay(1);
    }
}

void CPointDatabase::RefreshSurface() const
{
    if (CSurface* surface = LoadedSurface())
        surface->UpdateDisplay(1);
}

void CPointDatabase::ClearSetup() const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CSetupManager* manager = app->GetSetupManager();
    if (CT2Setup* setup = manager->GetCurrentSetup()) {
        setup->Clear();
        manager->DrawSetup();
    }
}

bool CPointDatabase::DeletePoint(CCgPoint* point)
{
    if (point == nullptr)
        return false;
    // Figures that still held a deleted point would lose its nodes at the
    // next load only: when the figures cannot change, the point stays.
    CFigureDatabase* figures = Figures();
    if (figures != nullptr && figures->DeletePointFromFigures(point->GetName()) == 0)
        return false;
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetPointDatabase() == this) {
        CSetupManager* manager = app->GetSetupManager();
        CT2Setup* setup = manager->GetCurrentSetup();
        if (setup != nullptr && setup->GetStationPoint() == point) {
            ClearSetup();
        } else if (setup != nullptr && setup->GetBacksightPoint() == point) {
            // Only the azimuth to the backsight orients the shots; it is
            // taken from the point once more and then stands as entered.
            setup->UpdateBacksightAzimuth();
            setup->SetBacksightPoint(CString());
            manager->DrawSetup();
        }
    }
    // The voice note and picture go only with the point: a point the table
    // keeps keeps them.
    const CString id = point->GetName();
    if (!GetCollection()->DeletePoint(point))
        return false;
    DeleteAttachments(id);
    if (CSurface* surface = LoadedSurface())
        surface->UpdateDisplay(1);
    return true;
}

bool CPointDatabase::DeletePointWithRecord(CCgPoint* point, const CString& caption)
{
    if (point == nullptr)
        return false;
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr && app->GetPointDatabase() == this ? app->GetRawFile() : nullptr;
    const CString id = point->GetName();
    // Without a project's raw file there is nothing to keep in step with:
    // the raw file says why its record is missing.
    if (raw == nullptr || raw->GetPath().IsEmpty()) {
        if (!DeletePoint(point))
            return false;
        if (raw != nullptr)
            raw->WriteDeletePoint(id);
        return true;
    }
    // This routine says in its own message what a failed write cost.
    if (raw->WriteTogether([&](CRawFile* records) { records->WriteDeletePoint(id); }, true) != 1) {
        CMessageDlg box(caption);
        box.ShowOk("Point " + id + " is not deleted: " + raw->DescribeWriteFailure() + ". The point is kept.");
        return false;
    }
    // The raw file holds the deletion: the table follows it, and a deletion
    // whose bytes are written stands even when the sync after them is
    // refused (the point would otherwise stay while the raw file lacks it).
    CPointTable& table = GetCollection()->GetPointTable();
    table.SetFollowing(true);
    const bool deleted = DeletePoint(point);
    table.SetFollowing(false);
    if (deleted)
        return true;
    // The table kept the point and said why; the raw file keeps it too.
    const CCgPoint* kept = FindPoint(id);
    if (kept == nullptr)
        return false;
    if (raw->WriteTogether([&](CRawFile* records) { records->WriteEditedPoint(kept); }, true) != 1) {
        CMessageDlg box(caption);
        box.ShowOk("Point " + id + " is kept, but its deletion is recorded in the raw file and the point could not be "
                   "recorded again: " + raw->DescribeWriteFailure()
            + ". A project rebuilt from the raw file would lack the point: store it again once the disk has room.");
    }
    return false;
}

CString CPointDatabase::DeletionQuestion(const CString& question, const std::vector<CCgPoint*>& points) const
{
    CKestrelwickApp* app = GetApp();
    CT2Setup* setup
        = app != nullptr && app->GetPointDatabase() == this ? app->GetSetupManager()->GetCurrentSetup() : nullptr;
    if (setup == nullptr)
        return question;
    const CCgPoint* station = setup->GetStationPoint();
    const CCgPoint* backsight = setup->GetBacksightPoint();
    CString text;
    for (const CCgPoint* point : points) {
        if (point == nullptr)
            continue;
        CString line;
        if (point == station)
            line.Format("Point %s is the occupied point of the current setup: deleting it ends the setup, and "
                        "nothing can be measured until the next setup.\n",
                point->GetName().c_str());
        else if (point == backsight)
            line.Format("Point %s is the backsight point of the current setup: the setup keeps its backsight "
                        "azimuth.\n",
                point->GetName().c_str());
        text += line;
    }
    return text + question;
}

void CPointDatabase::TransformPoints(CGridCtrl* grid)
{
    if (grid == nullptr)
        return;
    CKestrelwickApp* app = GetApp();
    const int rows = grid->GetRowCount();
    // The Cancel button does not stop the transformation: a half-moved
    // selection would be harder to mend than a whole one.
    CProgressWindow progress(AfxGetMainWnd(), LoadStr(25100, "Transforming Points"), 0, 1);
    progress.SetRange(0, rows, 1);
    progress.SetMessage(LoadStr(25101, "Processing %d points"), rows);
    CCgPoints* listed = GetCollection();
    CCgPoints* project = theLandXmlDocument.GetProjectPoints();
    if (project == nullptr)
        project = listed;
    CLTParamDlg* transformation = app != nullptr ? app->GetLTParamDlg() : nullptr;
    // The whole run or nothing of it: every point moved is taken first, and
    // when the table refuses a point or the raw records cannot be written,
    // all of them go back to where they were.
    CPointStoreAction action;
    action.Begin();
    action.SetCaption(LoadStr(25106, "Transform Points"));
    action.SetSubject(CString("No point is transformed"));
    std::vector<CCgPoint*> moved;
    bool refused = false;
    for (int row = 1; row < rows; ++row) {
        progress.StepIt();
        progress.PumpMessages();
        if ((grid->GetItemState(row, 1) & GVIS_SELECTED) == 0)
            continue;
        CPointTable& table = listed->GetPointTable();
        CCgPoint scratch;
        if (!table.GoToRow(row) || !table.ReadRecord(&scratch))
            continue;
        CCgPoint* point = project->GetPointMap().Find(scratch.GetName());
        if (point == nullptr)
            continue;
        action.TakePoint(*point);
        double east = point->GetX();
        double north = point->GetY();
        double elevation = point->GetZ();
        if (transformation != nullptr)
            transformation->Transform(&east, &north, &elevation, nullptr, nullptr, nullptr);
        point->SetX(east);
        point->SetY(north);
        point->SetZ(elevation);
        if (project->HasOpenTable() && project->SavePoint(point) != 1) {
            // The table said why; the points moved so far go back.
            refused = true;
            break;
        }
        moved.push_back(point);
    }
    progress.DestroyWindow();
    if (refused) {
        if (action.Abandon() != 1)
            CMessageDlg(LoadStr(25106, "Transform Points"))
                .ShowOk("No point is transformed, but the project could not be put back whole: check the points in "
                        "the points database.");
        return;
    }
    if (!moved.empty()) {
        const bool written = action.WriteRecords([&moved](CRawFile* raw) {
            raw->WriteNote(LoadStr(25102, "Local Transformation"));
            // The crew's edit record keeps the point's role and survey type.
            for (const CCgPoint* point : moved)
                raw->WriteEditedPoint(point);
        }) == 1;
        if (!written)
            return;
        for (CCgPoint* point : moved)
            point->DrawStyled();
    } else {
        action.Forget();
    }
    ClearSetup();
    if (CFigureDatabase* figures = Figures())
        figures->DrawAllFigures();
    const int transformed = static_cast<int>(moved.size());

    CString text;
    if (transformed == 1)
        text = LoadStr(25103, "1 Point Transformed");
    else if (transformed > 1)
        text.Format(LoadFormatStr(25104, "%d Points Transformed"), transformed);
    else
        text = LoadStr(25105, "No Points Transformed");
    CMessageDlg box(LoadStr(25106, "Transform Points"));
    box.ShowOk(text);
}

void CPointDatabase::PushUndo(const char* id)
{
    if (id == nullptr || *id == '\0')
        return;
    for (int i = kUndoDepth - 1; i > 0; --i)
        m_undo[i] = m_undo[i - 1];
    m_undo[0] = id;
}

const CString& CPointDatabase::GetUndoEntry(int index) const
{
    static const CString empty;
    return index >= 0 && index < kUndoDepth ? m_undo[index] : empty;
}

void CPointDatabase::UndoLastPoint()
{
    CMessageDlg box(LoadStr(25088, "Point Database"));
    box.SetHelpTopic("Undo_Point.htm");
    if (m_undo[0].IsEmpty()) {
        box.ShowContinue(LoadStr(25089, "There are no recently saved points to delete."));
        return;
    }
    CString question;
    question.Format(
        LoadFormatStr(25091, "Delete the previously saved point '%s'?"), static_cast<const char*>(m_undo[0]));
    CCgPoint* point = FindPoint(m_undo[0]);
    if (box.AskBeforeLosing(DeletionQuestion(question, { point })) != 1)
        return;
    point = FindPoint(m_undo[0]);
    if (point != nullptr && !DeletePointWithRecord(point, LoadStr(25088, "Point Database")))
        return;
    for (int i = 0; i < kUndoDepth - 1; ++i)
        m_undo[i] = m_undo[i + 1];
    m_undo[kUndoDepth - 1].Empty();
}

void CPointDatabase::ResetDuplicatePointAnswer()
{
    s_duplicateAnswer = 0;
}
