#include "gnssui/CGnssProfileStore.h"

#include "foundation/UnitsSettings.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"

namespace {

// The raw solution code of a tolerance's solution type.
const char* SolutionCode(int solution)
{
    switch (solution) {
    case 8:
        return "2";
    case 64:
        return "7";
    case 32:
    case 128:
    case 256:
    case 512:
    case 1024:
        return "6";
    case 2048:
        return "3";
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return "4";
    default:
        return "";
    }
}

} // namespace

CGnssProfileStore::CGnssProfileStore()
{
    // The three built-in sets: autonomous, RTK float, RTK fixed.
    m_profile.Tolerance = 0;
    m_profile.Tolerances[0] = { 5, 8, 5, 10, 4.0, 0, 5.0, 5.0, 5 };
    m_profile.Tolerances[1] = { 5, 2048, 5, 10, 4.0, 0, 0.1, 0.1, 5 };
    m_profile.Tolerances[2] = { 5, 32768, 5, 10, 4.0, 0, 0.03, 0.03, 5 };
    for (int& station : m_profile.Omnistar)
        station = 0;
}

CGnssProfileStore::~CGnssProfileStore() = default;

void CGnssProfileStore::WriteToleranceNote()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    int index = m_profile.Tolerance >= 0 && m_profile.Tolerance <= 2 ? m_profile.Tolerance : 0;
    const GnssTolerance& t = m_profile.Tolerances[index];
    CUnitsSettings* units = app->GetUnitsSettings();
    CString note;
    note.Format("GPS Tolerance: Sol=%s,Elev=%d,PDOP=%.1f,SVs=%d,RefID=%d,HRMS=%.3f,VRMS=%.3f,Obs=%d,Time=%d",
        SolutionCode(t.Solution), t.SVMask, t.PDOP, t.SVs, t.RefID,
        units->ConvertDistance(t.StdDevHorz, CUnitsSettings::kUnitMetre, 0),
        units->ConvertDistance(t.StdDevVert, CUnitsSettings::kUnitMetre, 0), t.Observations, t.Time);
    if (note == m_lastToleranceNote)
        return;
    app->GetRawFile()->WriteNote(note);
    m_lastToleranceNote = note;
}
