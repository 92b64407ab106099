// The measure command of the instrument tool bar: one press becomes one
// observation, taken as the measure mode says, shown on the observation
// bar, turned into a live position for the stake bar and the map, and
// handed to the setup manager.
#include "totalstation/CT2DialogBar.h"
#include "totalstation/T2ReplyCommon.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgManualShot.h"
#include "measure/CManualDistDlg.h"
#include "measure/CObsToolbar.h"
#include "measure/CRefLineDlg.h"
#include "measure/CResectionToolbar.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2LevelDlg.h"
#include "totalstation/SightReduction.h"
#include "ui/ToolButton.h"

#include <cmath>

namespace {

// An angle or distance not read.
using t2reply::kUnset;
constexpr double kRadiansPerDegree = 0.01745329251994;
// A manual slope distance beyond this (a horizontal distance at a zenith
// angle within a hair of 0 or 180 degrees) is no measurement.
constexpr double kLongestManualSlope = 1.0e7;
// TakeObservation's answer when the mode measures nothing here.
constexpr int kNothingMeasured = -1;

// Tells the crew a typed distance at or below zero is not taken.
void RefuseManualDistance()
{
    CMessageDlg box(LoadStr(28321, "Instrument Message"));
    box.ShowOk(LoadStr(0, "The distance must be greater than zero. Nothing was stored."));
}

// Set while a measure command runs: messages are dispatched while the
// instrument is waited for.
bool g_measureRunning = false;

// The instrument holds the same guard, so that its remote key does not
// start a second measurement either.
class MeasureGuard {
public:
    explicit MeasureGuard(CT2Instrument* instrument)
        : m_instrument(instrument)
    {
        g_measureRunning = true;
        m_instrument->SetMeasureBusy(1);
    }
    ~MeasureGuard()
    {
        g_measureRunning = false;
        m_instrument->SetMeasureBusy(0);
    }
    MeasureGuard(const MeasureGuard&) = delete;
    MeasureGuard& operator=(const MeasureGuard&) = delete;

private:
    CT2Instrument* m_instrument;
};

} // namespace

void CT2DialogBar::OnUpdateMeasure(CCmdUI* ui)
{
    CT2Instrument* instrument = Instrument();
    CKestrelwickApp* app = GetApp();
    if (instrument == nullptr || app == nullptr)
        return;
    HWND focus = ::GetFocus();
    bool allowed;
    switch (m_measureMode) {
    case 0: case 3: case 18: case 19: case 28: allowed = true; break;
    case 4: allowed = app->GetMainFrame()->GetResectionToolbar()->CanMeasure() != 0; break;
    case ModeNone: allowed = false; break;
    default: allowed = instrument->IsSetupComplete() == 1; break;
    }
    const bool enabled = instrument->IsConnected() == 1 && allowed;
    ui->Enable(enabled);
    if (m_measureButton) {
        const CString text = enabled && instrument->IsAtrOn() == 1 ? CString("ATR") : CString();
        CString shown;
        m_measureButton->GetWindowText(shown);
        if (shown != text)
            m_measureButton->SetWindowText(text);
    }
    if (focus != nullptr && ::GetFocus() != focus && ::IsWindow(focus))
        ::SetFocus(focus);
}

void CT2DialogBar::OnMeasure()
{
    if (g_measureRunning)
        return;
    CT2Instrument* instrument = Instrument();
    CKestrelwickApp* app = GetApp();
    if (instrument == nullptr || app == nullptr)
        return;
    MeasureGuard guard(instrument);
    cogo_obs_rec* obs = &m_observation;
    int result = 0;
    {
        CNDCUpdateLock redrawLock;
        if (m_measureButton)
            m_measureButton->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        result = TakeObservation(obs);
        if (result == kNothingMeasured) {
            // No instrument call was made: an earlier error is no news.
            if (m_measureButton)
                m_measureButton->SetCheck(FALSE, TRUE);
            return;
        }
        if (result == 1) {
            ShowObservationResult(*obs);
        } else {
            // The shot is over: the button does not stay pressed (on the
            // desktop, a white column) under the failure's message box.
            if (m_measureButton)
                m_measureButton->SetCheck(FALSE, TRUE);
            ShowMeasureFailure();
        }
        if (m_measureButton)
            m_measureButton->SetCheck(FALSE, TRUE);
        if (result == 1)
            HandOver(obs);
    }
}

int CT2DialogBar::TakeObservation(cogo_obs_rec* obs)
{
    CT2Instrument* instrument = Instrument();
    CKestrelwickApp* app = GetApp();
    switch (m_measureMode) {
    case 0: {
        instrument->SetTargetKind(1);
        const int result = instrument->Measure(obs, 1);
        // A reflectorless miss still gives the angles.
        return result == 1 || instrument->GetLastError() == 64 ? 1 : 0;
    }
    case 1: case 2: case 11: case 13: case 14: case 19: case 21: case 23: case 24: case 28:
        instrument->SetTargetKind(1);
        return instrument->Measure(obs, 1);
    case 3:
        // The multi-set procedure set the prism offset kind itself.
        return instrument->Measure(obs, m_multiSetMethod == MethodAnglesOnly ? 2 : 1);
    case 4:
        instrument->SetTargetKind(1);
        return instrument->Measure(obs, m_resectionMethod == MethodAnglesOnly ? 2 : 1);
    case 5: case 6: case 12: {
        const int method = m_measureMode == 12 ? m_lineAngleOffsetMethod : m_angleOffsetMethod;
        instrument->SetDefaultMeasureKind(method == MethodAnglesOnly ? 2 : 1);
        instrument->SetTargetKind(1);
        return instrument->Measure(obs, 0);
    }
    case 7: return MeasureDistanceOffset(obs);
    case 8: return MeasureManualDistance(obs);
    case 9: return EnterManualObservation(obs);
    case 10:
        instrument->SetTargetKind(1);
        if (instrument->Measure(obs, 2) != 1)
            return 0;
        return app->GetSetupManager()->ProjectOnVerticalPlane(obs) ? 1 : 0;
    case 16: return MeasureAnglesOnly(obs);
    case 17: {
        instrument->SetTargetKind(1);
        instrument->SetTracking(0, 1);
        const int result = instrument->Measure(obs, 1);
        cogo_job_rec* job = app->GetJobSettings();
        if (result == 1) {
            job->staking_observation = *obs;
            // The stake shot is the last observation: storing the staked
            // point writes it in its "SK" record (not the backsight or
            // whatever shot came before).
            job->latest_observation = *obs;
        } else {
            job->staking_observation.horizontal_angle = kUnset;
            job->staking_observation.zenith_angle = kUnset;
            job->staking_observation.slope_distance = kUnset;
        }
        return result;
    }
    case 18: case 22:
        if (m_backsightMethod == MethodAnglesOnly)
            return MeasureAnglesOnly(obs);
        instrument->SetTargetKind(2);
        return instrument->Measure(obs, 1);
    default:
        // No mode (31) and the modes that measure elsewhere take nothing.
        return kNothingMeasured;
    }
}

void CT2DialogBar::ShowObservationResult(const cogo_obs_rec& obs)
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = Instrument();
    CMainFrame* frame = app->GetMainFrame();
    // The measured observation is both the current one and the last with a
    // distance.
    frame->GetObsToolbar()->ShowObservation(obs.horizontal_angle, obs.zenith_angle, obs.slope_distance,
        obs.target_height, obs.horizontal_angle, obs.zenith_angle, obs.slope_distance, obs.target_height);
    if (obs.slope_distance != kUnset && instrument->IsSetupComplete() == 1) {
        cogo_point_rec point {};
        cogo_point_init(&point);
        if (instrument->ComputeObservedPoint(obs.horizontal_angle, obs.zenith_angle, obs.slope_distance,
                obs.target_height, &point, 0, nullptr)
            == 1) {
            frame->GetStakeBar()->SetObservation(obs.horizontal_angle, obs.zenith_angle, obs.slope_distance,
                obs.target_height);
            if (CNDCView* view = app->GetMapView()) {
                view->UpdateCurrentPosition(point.north, point.east, point.elevation, 0.0, 0.0);
                if (instrument->GetMapAutoCenter() == 1)
                    view->CenterOn(&point, 0);
                if (app->IsDesktopLayout()) {
                    app->SetReady(1);
                    view->Update(0);
                    app->SetReady(0);
                }
            }
        }
    }
    app->Beep();
}

void CT2DialogBar::ShowMeasureFailure()
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = Instrument();
    const int error = instrument->GetLastError();
    CString text;
    switch (error) {
    case 256: text = LoadStr(28452, "Angle measurement error."); break;
    case 64: text = LoadStr(28450, "Distance measurement error."); break;
    case 128: text = LoadStr(28451, "Distance out of range."); break;
    case 2048: text = LoadStr(28449, "Instrument not level."); break;
    case CT2Instrument::kStatusRcLinkLost:
        text = LoadStr(65007, "No communication with RC device. Check settings, cables and power.");
        break;
    default: text = LoadStr(28453, "Measurement error."); break;
    }
    {
        CMessageDlg box(LoadStr(28321, "Instrument Message"));
        box.ShowOk(text);
    }
    if (error == 2048 && instrument->HasTiltRead() == 1) {
        CNDCUpdateLock redrawLock;
        CT2LevelDlg level(this);
        instrument->SetLevelDialog(&level);
        level.DoModal();
        instrument->SetLevelDialog(nullptr);
    }
    if (CNDCView* view = app->GetMapView())
        view->ClearNavigationArrow();
}

void CT2DialogBar::HandOver(cogo_obs_rec* obs)
{
    CKestrelwickApp* app = GetApp();
    CSetupManager* setup = app->GetSetupManager();
    switch (m_measureMode) {
    case 1: setup->StoreSideshotAuto(obs); break;
    case 2: case 9: case 16: setup->StoreObservation(obs, 120, CString(), nullptr, nullptr); break;
    case 3: setup->MultiSet(2, obs); break;
    case 4: app->GetMainFrame()->GetResectionToolbar()->AddMeasurement(*obs); break;
    case 5: setup->ContinueHorizontalAngleOffset(obs); break;
    case 6: setup->ContinueVerticalAngleOffset(obs); break;
    case 7: setup->StoreObservation(obs, 2008, CString(), nullptr, nullptr); break;
    case 8: setup->StoreObservation(obs, 2015, CString(), nullptr, nullptr); break;
    case 10: setup->StoreObservation(obs, 2009, CString(), nullptr, nullptr); break;
    case 11: setup->ContinueTwoLineIntersection(obs); break;
    case 12: setup->ContinueLineAngleOffset(obs); break;
    case 13: setup->ContinueLineDistanceOffset(obs); break;
    case 14: setup->ContinueLinePerpendicularPoint(obs, 0); break;
    case 18:
        setup->PrepareBacksightResult();
        setup->Orientation(4, nullptr, obs, nullptr, nullptr);
        break;
    case 19: setup->ContinueOccupyRoom(obs); break;
    case 21: setup->ObserveBenchmark(obs); break;
    case 22: setup->ReviewBacksightCheck(obs); break;
    case 23: setup->CheckShot(obs); break;
    case 24: {
        CCgPoint* stored = nullptr;
        if (setup->StoreObservation(obs, 120, CString(), nullptr, &stored) == 1) {
            setup->MoveInstrument(0, nullptr);
            setup->MoveInstrument(2, stored);
        } else {
            setup->MoveInstrument(0, nullptr);
        }
        break;
    }
    case 28:
        if (m_refLineDlg)
            m_refLineDlg->SetObservation(*obs);
        break;
    case 17:
        // The stake shot is on the stake bar: Enter now stores it there
        // rather than measuring again.
        app->GetMainFrame()->GetStakeBar()->TakeKeyboard();
        break;
    default:
        // Mode 0 stores nothing.
        break;
    }
}

int CT2DialogBar::MeasureAnglesOnly(cogo_obs_rec* obs)
{
    CT2Instrument* instrument = Instrument();
    instrument->SetTargetKind(1);
    return instrument->Measure(obs, 2);
}

CDistOffsetDlg* CT2DialogBar::GetDistOffsetDlg()
{
    if (!m_distOffsetDlg)
        m_distOffsetDlg = std::make_unique<CDistOffsetDlg>(this);
    return m_distOffsetDlg.get();
}

cogo_obs_rec CT2DialogBar::ApplyDistanceOffset(const cogo_obs_rec& raw, double forward, double right, double up)
{
    // Reduced and built back as a point is computed from a reading (earth
    // curvature and refraction when on), so that zero offsets give the
    // prism's own point.
    double horizontal = cogo_no_value, vertical = cogo_no_value;
    SightReduceReading(raw, &horizontal, &vertical);
    const double d = std::sqrt((horizontal + forward) * (horizontal + forward) + right * right);
    const double height = vertical + up;
    cogo_obs_rec out = raw;
    // A point on the instrument's vertical axis has no direction, and one
    // behind the instrument none this reading can give.
    if (!(d >= 0.0001) || horizontal + forward < 0.0) {
        out.horizontal_angle = std::nan("");
        return out;
    }
    out.horizontal_angle = cogo_normalize_azimuth(raw.horizontal_angle + std::asin(right / d) / kRadiansPerDegree);
    double slope = cogo_no_value, zenith = cogo_no_value;
    if (!SightFromDistances(d, height, SightCurvatureRadius(), &slope, &zenith)) {
        out.horizontal_angle = std::nan("");
        return out;
    }
    out.slope_distance = slope;
    out.zenith_angle = zenith;
    // A second-face shot keeps its face.
    if (raw.zenith_angle > 180.0)
        out.zenith_angle = 360.0 - out.zenith_angle;
    return out;
}

int CT2DialogBar::MeasureDistanceOffset(cogo_obs_rec* obs)
{
    CT2Instrument* instrument = Instrument();
    instrument->SetTargetKind(1);
    const int result = instrument->Measure(obs, 1);
    if (result != 1)
        return result;
    CDistOffsetDlg* dialog = GetDistOffsetDlg();
    if (dialog->DoModal() != IDOK)
        return 0;
    // A back offset longer than the distance measured would put the point
    // behind the instrument, on the far side of where the prism stood.
    const double horizontal = SightHorizontalDistance(*obs);
    if (cogo_is_valid(horizontal) && horizontal + dialog->GetForwardOffset() < 0.0) {
        CMessageDlg box(LoadStr(28321, "Instrument Message"));
        box.ShowOk(LoadStr(0, "The offset back toward the instrument is longer than the horizontal distance measured: "
                              "the point would lie behind the instrument. Nothing was stored."));
        return kNothingMeasured;
    }
    cogo_job_rec* job = GetApp()->GetJobSettings();
    job->offset_observation = *obs;
    job->offset_horizontal_distance = dialog->GetForwardOffset();
    job->offset_left_right = dialog->GetRightOffset();
    job->offset_elevation = dialog->GetUpOffset();
    // Offsets that put the point onto the instrument leave no direction.
    const cogo_obs_rec corrected
        = ApplyDistanceOffset(*obs, dialog->GetForwardOffset(), dialog->GetRightOffset(), dialog->GetUpOffset());
    if (!std::isfinite(corrected.horizontal_angle) || !std::isfinite(corrected.zenith_angle))
        return 0;
    *obs = corrected;
    return 1;
}

int CT2DialogBar::MeasureManualDistance(cogo_obs_rec* obs)
{
    CT2Instrument* instrument = Instrument();
    instrument->SetTargetKind(1);
    // Without angles there is nothing to put the distance on: the angle
    // error is the message, and no dialog asks for a distance.
    if (instrument->Measure(obs, 2) != 1 || !cogo_is_valid(obs->zenith_angle))
        return 0;
    CManualDistDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return 0;
    double slope = dialog.GetDistance();
    if (dialog.GetUseSlopeDistance() == 0) {
        // The slope distance whose reduction gives back the typed horizontal
        // distance, as the point will be computed (either face, curvature and
        // refraction when on): on face 2 the sine is negative, and a plain
        // quotient would store a negative distance and mirror the point.
        const double zenith = GetApp()->GetUnitsSettings()->ConvertAngle(
            obs->zenith_angle, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians);
        slope = SightSlopeForHorizontal(zenith, dialog.GetDistance(), SightCurvatureRadius());
    }
    // A telescope pointing straight up or down makes no horizontal distance:
    // no slope distance follows from one, and none is stored.
    if (!cogo_is_valid(slope) || !std::isfinite(slope) || std::fabs(slope) > kLongestManualSlope)
        return 0;
    // A distance is a length: none at or below zero is stored.
    if (!(slope > 0.0)) {
        RefuseManualDistance();
        return kNothingMeasured;
    }
    obs->slope_distance = slope;
    return 1;
}


int CT2DialogBar::EnterManualObservation(cogo_obs_rec* obs)
{
    CKestrelwickApp* app = GetApp();
    CDlgManualShot dialog(1, this);
    CDlgManualShot::SetRememberedObservation(
        m_observation.horizontal_angle, m_observation.zenith_angle, m_observation.slope_distance);
    const int confirmed = dialog.DoModal() == IDOK;
    // A negative slope distance would store the point mirrored through the
    // station: refused, as a typed distance is.
    if (confirmed && cogo_is_valid(dialog.GetSlopeDistance()) && dialog.GetSlopeDistance() < 0.0) {
        RefuseManualDistance();
        return kNothingMeasured;
    }
    const int result = confirmed && dialog.GetSlopeDistance() != 0.0 ? 1 : 0;
    obs->horizontal_angle = dialog.GetHorizontalAngle();
    obs->zenith_angle = dialog.GetVerticalAngle();
    obs->slope_distance = dialog.GetSlopeDistance();
    obs->target_height = app->GetUnitsSettings()->ConvertDistance(
        Instrument()->GetObservation(1), CUnitsSettings::kUnitMetre, 0);
    return result;
}
