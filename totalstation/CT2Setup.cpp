/*
 * Keeps one setup as point handles and numeric values, with flags that record which values were
 * given. Each use of a point goes through the database again, so callers must expect null even
 * after a successful set. IsComplete reads the flags and also refreshes the azimuth.
 */
#include "totalstation/CT2Setup.h"

#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

namespace {

CPointDatabase* Database()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetPointDatabase() : nullptr;
}

// Gives 0 when there is no database or no such point, and PointOf takes 0 as no point.
int32_t HandleOf(const CString& id)
{
    CPointDatabase* database = Database();
    CCgPoint* point = database != nullptr ? database->FindPoint(id) : nullptr;
    return point != nullptr ? point->GetHandle() : 0;
}

CCgPoint* PointOf(int32_t handle)
{
    CPointDatabase* database = Database();
    return database != nullptr && handle > 0 ? database->FromHandle(handle) : nullptr;
}

} // namespace

// The coordinate records are initialised here because Clear does not touch them.
CT2Setup::CT2Setup()
{
    cogo_point_init(&m_stationCoords);
    cogo_point_init(&m_backsightCoords);
    Clear();
}

CT2Setup::~CT2Setup() = default;

void CT2Setup::Clear()
{
    m_stationHandle = 0;
    m_backsightHandle = 0;
    m_azimuthFlag = 0;
    m_referenceFlag = 0;
    m_heightFlag = 0;
}

// A backsight point alone does not complete a setup: the azimuth flag is set by
// SetBacksightAzimuth, not by UpdateBacksightAzimuth.
int CT2Setup::IsComplete(int strict)
{
    if (GetStationPoint() == nullptr || m_azimuthFlag != 1 || m_heightFlag != 1)
        return 0;
    if (strict == 1 && m_referenceFlag != 1)
        return 0;
    // Not a pure query: when both points exist, an entered azimuth is overwritten by the computed
    // one.
    UpdateBacksightAzimuth();
    return 1;
}

void CT2Setup::UpdateBacksightAzimuth()
{
    CCgPoint* station = GetStationPoint();
    CCgPoint* backsight = GetBacksightPoint();
    if (station == nullptr || backsight == nullptr)
        return;
    // Stored as the north azimuth whatever the direction type: every
    // reduction takes it so, and only a window that shows it converts.
    m_backsightAzimuth = station->AzimuthTo(backsight);
}

void CT2Setup::SetStationPoint(CString id)
{
    m_stationHandle = HandleOf(id);
}

void CT2Setup::SetBacksightPoint(CString id)
{
    m_backsightHandle = HandleOf(id);
}

CCgPoint* CT2Setup::GetStationPoint() const
{
    return PointOf(m_stationHandle);
}

CCgPoint* CT2Setup::GetBacksightPoint() const
{
    return PointOf(m_backsightHandle);
}

cogo_point_rec* CT2Setup::GetStationCoords()
{
    CCgPoint* point = GetStationPoint();
    if (point == nullptr)
        return nullptr;
    // The result points into this setup, so the next call overwrites it and it must not outlive
    // the setup.
    point->ToCogoPoint(&m_stationCoords);
    return &m_stationCoords;
}

cogo_point_rec* CT2Setup::GetBacksightCoords()
{
    CCgPoint* point = GetBacksightPoint();
    if (point == nullptr)
        return nullptr;
    point->ToCogoPoint(&m_backsightCoords);
    return &m_backsightCoords;
}

void CT2Setup::SetBacksightAzimuth(double azimuth)
{
    m_backsightAzimuth = azimuth;
    m_azimuthFlag = 1;
}

void CT2Setup::SetInstrumentHeight(double height)
{
    m_instrumentHeight = height;
    m_heightFlag = 1;
}

void CT2Setup::SetReferences(cogo_obs_rec observation)
{
    m_references = observation;
    m_referenceFlag = 1;
}
