#include "model/CPointDatabase.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>
#include <limits>

namespace {

// The acceptance rule's longest ID: the point record holds 32 characters.
constexpr size_t kMaxPointIdLength = 32;
constexpr int kErrorAlphanumericOff = 17;

} // namespace

CPointDatabase::CPointDatabase() = default;

CPointDatabase::~CPointDatabase() = default;

CCgPoint* CPointDatabase::FindPoint(const char* id) const
{
    if (id == nullptr || *id == '\0')
        return nullptr;
    for (const auto& point : m_points)
        if (std::strcmp(point->GetName(), id) == 0)
            return point.get();
    return nullptr;
}

int CPointDatabase::IsValidPointId(const char* id)
{
    if (id == nullptr || *id == '\0')
        return 0;
    CKestrelwickApp* app = GetApp();
    bool alphanumeric = app != nullptr && app->GetAlphanumericIds() != 0;
    if (alphanumeric || cogo_is_integer_text(id))
        return std::strlen(id) <= kMaxPointIdLength ? 1 : 0;
    m_lastError = kErrorAlphanumericOff;
    m_errorId = id;
    return 0;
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

CCgPoint* CPointDatabase::AddPoint(std::unique_ptr<CCgPoint> point)
{
    if (point == nullptr)
        return nullptr;
    if (FindPoint(point->GetName()) != nullptr)
        return nullptr;
    // Handles are never reused within a run, so a stale link can never
    // resolve to a different point; the run ends before they run out.
    if (m_nextHandle == std::numeric_limits<int32_t>::max())
        return nullptr;
    int32_t handle = m_nextHandle++;
    point->SetHandle(handle);
    CCgPoint* raw = point.get();
    m_points.push_back(std::move(point));
    m_handles[handle] = raw;
    return raw;
}

bool CPointDatabase::RemovePoint(const char* id)
{
    CCgPoint* point = FindPoint(id);
    if (point == nullptr)
        return false;
    m_handles.erase(point->GetHandle());
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        if (it->get() == point) {
            m_points.erase(it);
            break;
        }
    }
    return true;
}

CCgPoint* CPointDatabase::FromHandle(int32_t handle) const
{
    if (handle <= 0)
        return nullptr;
    auto it = m_handles.find(handle);
    return it != m_handles.end() ? it->second : nullptr;
}

CCgPoint* CPointDatabase::GetPointAt(int index) const
{
    if (index < 0 || index >= GetPointCount())
        return nullptr;
    return m_points[static_cast<size_t>(index)].get();
}

int CPointDatabase::StorePoint(cogo_point_rec* record, int replace, int surface, int role, int dtm, int pntSurv,
    int geometry, int zone, int lineMode, int undo)
{
    // The role of a control point, which storing never modifies.
    constexpr int kRoleControl = 7;
    if (record == nullptr)
        return 0;
    CCgPoint* point = FindPoint(record->id);
    if (point == nullptr) {
        point = AddPoint(std::make_unique<CCgPoint>(CString(record->id)));
        if (point == nullptr)
            return 0;
    } else {
        if (replace != 1)
            return 0;
        if (role == 0)
            role = point->GetRole();
        if (point->GetRole() == kRoleControl) {
            CMessageDlg box(LoadStr(25086, "Points Database"));
            box.ShowContinue(LoadStr(25087, "Modifying a control point is not permitted."));
            return 0;
        }
    }
    point->SetCode(record->code);
    point->SetNote(record->note);
    point->SetX(record->east);
    point->SetY(record->north);
    point->SetZ(record->elevation);
    point->SetRole(role);
    point->SetPntSurv(pntSurv);
    record->link = point->GetHandle();
    return 1;
}
