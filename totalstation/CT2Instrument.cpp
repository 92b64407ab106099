/*
 * Keeps the instrument's heights, prism offsets and laser readings and turns an observation into
 * coordinates. Target heights and prism offsets are written to the current profile, so a change
 * here is also a change to what the profile keeps. ComputeObservedPoint combines a setup, the
 * angles and the slope distance into a point and stores a copy under a lock. Laser readings take
 * another path: StoreLaserReading puts them behind m_laserLock and posts a message to the
 * listener, which can then fetch the reading with GetLaserReading.
 */
#include "totalstation/CT2Instrument.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <cmath>

double CT2Instrument::GetObservation(int kind) const
{
    return kind >= 1 && kind <= 4 ? m_heights[kind - 1] : 0.0;
}

void CT2Instrument::SetObservation(double value, int kind)
{
    if (kind >= 1 && kind <= 4)
        m_heights[kind - 1] = value;
    // The three target heights are the current profile's: it keeps them for
    // the next connection (Connect takes them back from it).
    T2Profile& p = m_currentProfile;
    // Kind 4, the instrument height, has no profile field here and goes into m_heights alone.
    double* kept = kind == 1 ? &p.TargetHeightIR : kind == 2 ? &p.TargetHeightRL : kind == 3 ? &p.TargetHeightTemp : nullptr;
    if (kept != nullptr)
        *kept = value;
}

double CT2Instrument::GetPrismOffset(int kind) const
{
    if (kind == 4) {
        // The offset that applies now: none for the demonstration
        // instrument, the third offset in a reflectorless mode, else the
        // one of the target kind.
        CKestrelwickApp* app = GetApp();
        if (app != nullptr && app->GetInstrumentType() == 3)
            return 0.0;
        // Kind 4 becomes a real kind here: with m_offsetKind 2 a prism mode gives PrismOffsetBS
        // and a reflectorless mode PrismOffsetRL.
        kind = IsReflectorlessMode(m_currentProfile.EDMMode) == 1 ? 3 : m_offsetKind;
    }
    // The offsets are the current profile's, so that they are kept with it.
    const T2Profile& p = m_currentProfile;
    return kind == 1 ? p.PrismOffsetFS : kind == 2 ? p.PrismOffsetBS : kind == 3 ? p.PrismOffsetRL : 0.0;
}

void CT2Instrument::SetPrismOffset(double value, int kind)
{
    T2Profile& p = m_currentProfile;
    if (kind == 1)
        p.PrismOffsetFS = value;
    else if (kind == 2)
        p.PrismOffsetBS = value;
    else if (kind == 3)
        p.PrismOffsetRL = value;
}

void CT2Instrument::SetTargetKind(int kind)
{
    if (kind >= 1 && kind <= 3)
        m_offsetKind = kind;
}

int CT2Instrument::ComputeObservedPoint(double horizontalAngle, double zenithAngle, double slopeDistance,
    double targetHeight, cogo_point_rec* out, int remember, CT2Setup* setup)
{
    CKestrelwickApp* app = GetApp();
    if (out == nullptr || app == nullptr)
        return 0;
    CUnitsSettings* units = app->GetUnitsSettings();

    // A copy, so that putting in this instrument's height leaves the manager's setup alone. It is
    // declared outside the block because `setup` may point to it until the end.
    CT2Setup working;
    if (setup == nullptr) {
        working.CopyFrom(*app->GetSetupManager()->GetCurrentSetup());
        working.SetInstrumentHeight(units->ConvertDistance(GetObservation(4), CUnitsSettings::kUnitMetre, 0));
        setup = &working;
    }
    if (setup->IsComplete(1) != 1)
        return 0;
    cogo_point_rec* station = setup->GetStationCoords();
    if (station == nullptr)
        return 0;

    double z = units->ConvertAngle(zenithAngle, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians);
    double horizontal = 0.0;
    double vertical = 0.0;
    SightReduce(z, slopeDistance, SightCurvatureRadius(m_curvatureRefraction), &horizontal, &vertical);
    // The backsight ties the circle to north: with a backsight azimuth of 90, a circle reading of
    // 10 there and 55 now, 90 - 10 + 55 gives 135. A sum past 360 needs no reduction, as sine and
    // cosine repeat.
    double azimuth = setup->GetBacksightAzimuth() - setup->GetReferences().horizontal_angle + horizontalAngle;
    double a = units->ConvertAngle(azimuth, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians);
    // The reduced distance is on the ground; the station's coordinates are grid.
    const double grid = cogo_ground_to_grid(horizontal);

    out->east = station->east + std::sin(a) * grid;
    out->north = station->north + std::cos(a) * grid;
    // Station 100, instrument height 1.5, vertical 2 and target height 1.8 give 101.7. If one of
    // the three checked values is missing, only the elevation is lost; east and north still stand.
    if (cogo_is_valid(station->elevation) && cogo_is_valid(setup->GetInstrumentHeight())
        && cogo_is_valid(targetHeight))
        out->elevation = setup->GetInstrumentHeight() + station->elevation + vertical - targetHeight;
    else
        out->elevation = cogo_no_value;

    {
        std::lock_guard<std::mutex> lock(m_lastObservedLock);
        m_lastObservedPoint = *out;
    }
    if (remember == 1) {
        cogo_job_rec* job = app->GetJobSettings();
        job->latest_observation = { horizontalAngle, zenithAngle, slopeDistance, targetHeight };
    }
    return 1;
}

UINT CT2Instrument::ObservationMessage()
{
    static const UINT message = ::RegisterWindowMessage("T2_Message");
    return message;
}

int CT2Instrument::IsLaserModel() const
{
    return m_model.code == 0x10008 || m_model.code == 0x1000002 ? 1 : 0;
}

void CT2Instrument::SetDistanceListener(CWnd* window)
{
    std::lock_guard<std::mutex> lock(m_laserLock);
    m_distanceListener = window != nullptr ? window->GetSafeHwnd() : nullptr;
}

HWND CT2Instrument::GetDistanceListener() const
{
    std::lock_guard<std::mutex> lock(m_laserLock);
    return m_distanceListener;
}

T2LaserReading CT2Instrument::GetLaserReading() const
{
    std::lock_guard<std::mutex> lock(m_laserLock);
    return m_laserReading;
}

void CT2Instrument::StoreLaserReading(const T2LaserReading& reading, WPARAM wParam)
{
    HWND listener = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_laserLock);
        m_laserReading = reading;
        listener = m_distanceListener;
    }
    // Posted after the reading is stored and the lock released, so the listener can call
    // GetLaserReading at once. After two quick readings both messages may find the second one.
    if (listener != nullptr)
        ::PostMessage(listener, ObservationMessage(), wParam, 0);
}
