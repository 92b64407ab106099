#include "measure/CSetupManager.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "measure/CTraverseDefDlg.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "shell/TopoToolbar1.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <cmath>
#include <cstring>

namespace {

// The point record holds 32 characters of an ID.
constexpr int kMaxPointIdLength = 32;

// Length of the ray drawn along a backsight azimuth without a point.
constexpr double kRayLength = 100.0;

} // namespace

CSetupManager::CSetupManager()
    : m_currentSetup(std::make_unique<CT2Setup>())
{
}

CSetupManager::~CSetupManager() = default;

void CSetupManager::Reset()
{
    m_currentSetup = std::make_unique<CT2Setup>();
}

CTraverseDefDlg* CSetupManager::GetTraverseDefinitionDlg()
{
    if (!m_traverseDefinition)
        m_traverseDefinition = std::make_unique<CTraverseDefDlg>();
    return m_traverseDefinition.get();
}

void CSetupManager::Orientation(int step, OrientationRecord*, const cogo_obs_rec*, CCgPoint*, CCgPoint*)
{
    if (step != 0 && step != 1)
        return;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    if (!app->GetInstrument()->IsConnected()) {
        CMessageDlg box(LoadStr(25954, "Total Station Orientation"));
        box.ShowOk(LoadStr(25944,
            "Unable to perform an orientation due to communication not having been established with the total "
            "station."));
    }
}

void CSetupManager::SetNextPointIdText(const CString& id, int notify)
{
    CString candidate = id.Left(kMaxPointIdLength);
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    // An ID the point-ID rule refuses never becomes the next one.
    if (candidate.IsEmpty() || (points != nullptr && points->IsValidPointId(candidate) == 0))
        candidate = m_currentPointId;
    if (candidate.IsEmpty() && app != nullptr)
        candidate.Format("%d", app->GetPointIdRangeMin());
    if (points != nullptr)
        points->NextFreePointId(candidate);
    m_currentPointId = candidate;
    if (notify != 0 && app != nullptr)
        app->GetTopoToolbar1()->SetPointIdText(m_currentPointId, 0);
}

void CSetupManager::GetCurrentPointId(char* buffer) const
{
    if (buffer == nullptr)
        return;
    std::strncpy(buffer, m_currentPointId, kMaxPointIdLength);
    buffer[kMaxPointIdLength] = '\0';
}

void CSetupManager::DrawSetup(CT2Setup* setup)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapView() == nullptr)
        return;
    CNDCModel* model = app->GetMapModel();
    model->ClearConstructionLines(kSetupLineGroup);
    if (setup == nullptr)
        setup = GetCurrentSetup();
    const cogo_point_rec* station = setup->GetStationCoords();
    const cogo_point_rec* backsight = setup->GetBacksightCoords();
    if (station == nullptr || !cogo_point_has_position(station))
        return;
    // The two points are project points the map shows already; the setup
    // adds the line that joins them.
    if (backsight != nullptr && cogo_point_has_position(backsight)) {
        model->AddConstructionLine(station, backsight, 2, 0, kSetupLineGroup);
        return;
    }
    const double azimuth = setup->GetBacksightAzimuth();
    if (azimuth == cogo_no_value)
        return;
    cogo_point_rec ray = *station;
    const double radians = azimuth * M_PI / 180.0;
    ray.north += kRayLength * std::cos(radians);
    ray.east += kRayLength * std::sin(radians);
    ray.id[0] = '\0';
    model->AddConstructionLine(station, &ray, 2, 1, kSetupLineGroup);
}

int CSetupManager::StoreObservation(cogo_obs_rec*, int, const char*, CCgPoint*, int)
{
    return 0;
}

int CSetupManager::StoreSideshotAuto(cogo_obs_rec*)
{
    return 0;
}
