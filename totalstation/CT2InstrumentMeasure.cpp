// Measuring: a request to measure becomes one observation (horizontal
// angle, zenith angle, slope distance, target height), through the model's
// angle, distance and measure-all commands; the distance limits, target
// heights and prism offsets of the profile apply here.
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2ReplyCommon.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "measure/CDlgManualShot.h"
#include "measure/CSetupManager.h"
#include "platform/sync/SyncClock.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Setup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// An angle or distance not read.
using t2reply::kUnset;
// Keeps a measurement from hanging on a thread that holds the tracked values; after this time the
// wait is given up.
constexpr DWORD kTrackMutexWaitMs = 500;

// The project's raw file while there is a project (or one is opening):
// notes go nowhere without it.
CRawFile* RawFile()
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    return raw != nullptr && raw->TakesRecords() ? raw : nullptr;
}

} // namespace

// The kind numbers are the same as in SetMeasureLimit and must stay in step with it. An unknown
// kind gives 0.0.
double CT2Instrument::GetMeasureLimit(int kind) const
{
    const T2Profile& p = m_currentProfile;
    switch (kind) {
    case 1: return p.EDMDistMin;
    case 2: return p.EDMDistMax;
    case 3: return p.EDMDistStdDev;
    case 4: return p.ToleranceHorzAngle;
    case 5: return p.ToleranceVertAngle;
    case 6: return p.ToleranceDistance;
    default: return 0.0;
    }
}

// Tolerances are stored without their sign, so -5 becomes 5, while the distance limits go in as
// given. An unknown kind changes nothing.
void CT2Instrument::SetMeasureLimit(double value, int kind)
{
    T2Profile& p = m_currentProfile;
    switch (kind) {
    case 1: p.EDMDistMin = value; break;
    case 2: p.EDMDistMax = value; break;
    case 3: p.EDMDistStdDev = value; break;
    case 4: p.ToleranceHorzAngle = std::fabs(value); break;
    case 5: p.ToleranceVertAngle = std::fabs(value); break;
    case 6: p.ToleranceDistance = std::fabs(value); break;
    default: break;
    }
}

int CT2Instrument::IsReflectorlessMode(int mode) const
{
    return mode >= 0 && mode < 10 && m_model.EdmModes[mode].reflectorless == 1 ? 1 : 0;
}

int CT2Instrument::IsSetupComplete() const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetSetupManager() == nullptr || app->GetSetupManager()->GetCurrentSetup() == nullptr)
        return 0;
    return app->GetSetupManager()->GetCurrentSetup()->IsComplete(1) == 1 ? 1 : 0;
}

int CT2Instrument::GetLastObservedPoint(cogo_point_rec* out) const
{
    cogo_point_rec p;
    {
        // The point is copied whole under the lock and checked afterwards on the copy, so its
        // coordinates belong together and the lock is held only briefly. On a return of 0 the
        // caller's record is untouched; null just asks whether there is a point.
        std::lock_guard<std::mutex> lock(m_lastObservedLock);
        p = m_lastObservedPoint;
    }
    if (!cogo_is_valid(p.east) || !cogo_is_valid(p.north) || !cogo_is_valid(p.elevation))
        return 0;
    if (out != nullptr)
        *out = p;
    return 1;
}

// The three pointers must not be null. Rounding is done once, on the total seconds, so no result
// shows 60 seconds: 12.999999 with 0 decimals is 46799.9964 seconds, rounds to 46800 and gives 13,
// 0, 0.
void CT2Instrument::SplitDms(double angle, double* degrees, double* minutes, double* seconds, int decimals)
{
    double a = CUnitsSettings::NormalizeAngle(angle, CUnitsSettings::kUnitDegrees);
    // The angle as DDD.MMSS with the seconds rounded, read back: a carry
    // of rounded seconds goes into the minutes and degrees.
    double scale = std::pow(10.0, decimals);
    double totalSeconds = std::round(a * 3600.0 * scale) / scale;
    // The tiny addition keeps a quotient that lies a hair below a whole number from being floored
    // one too low. It can leave the seconds just under zero, which the check further down sets to
    // 0.
    double d = std::floor(totalSeconds / 3600.0 + 1e-12);
    double rest = totalSeconds - d * 3600.0;
    double m = std::floor(rest / 60.0 + 1e-12);
    double s = rest - m * 60.0;
    if (s < 0.0)
        s = 0.0;
    // Rounding can reach the full circle: 359.99999 with 0 decimals becomes 1296000 seconds, or
    // 360 degrees, and is returned as 0.
    if (d >= 360.0)
        d -= 360.0;
    *degrees = d;
    *minutes = m;
    *seconds = s;
}

int CT2Instrument::GetDistanceWait() const
{
    // The measure-all command's time-out goes first where the model has one. Both callers let a
    // positive EDMTimeOut of the profile replace it.
    return m_model.MeasureAll.length != 0 ? m_model.MeasureAll.timeout : m_model.Distance.timeout;
}

// Both callers send this whether or not the reading succeeded, and they ignore the result; 0 also
// means that the model has no such command.
int CT2Instrument::FinishDistance()
{
    if (m_model.DistanceFinish.length == 0)
        return 0;
    return SendSlot(m_model.DistanceFinish, 0, 0);
}

void CT2Instrument::SendEdmModeCommand()
{
    int mode = m_currentProfile.EDMMode;
    if (mode < 0 || mode >= 10)
        return;
    const T2EdmMode& edm = m_model.EdmModes[mode];
    // Lengths 0 (no such mode) and -1 (measured through tracking) have nothing to send.
    if (edm.length >= 1)
        SendCommand(edm.command, edm.length, m_model.separator, 0, 1, nullptr, CString(), CString(), 1);
}

// Everything here goes out before the distance request, in a set order: the instrument's prism
// constant, the EDM mode, then the model's preparing command.
void CT2Instrument::ApplyEdmMode()
{
    ZeroPrismConstant(0);
    SendEdmModeCommand();
    int mode = m_currentProfile.EDMMode;
    // The mode counts as noted once its note is in a project's raw file: a
    // shot without a project, or one whose note was refused, leaves it to
    // the next shot.
    if (mode >= 0 && mode < 10 && m_edmModeName != CString(m_model.EdmModes[mode].longName)) {
        const CString name = m_model.EdmModes[mode].longName;
        if (CRawFile* raw = RawFile(); raw != nullptr && raw->WriteNote(CString("EDM Mode: ") + name) == 1)
            m_edmModeName = name;
    }
    if (m_model.DistancePrepare.length != 0)
        SendSlot(m_model.DistancePrepare, 0, 0);
}

int CT2Instrument::MeasureAngles(cogo_obs_rec* obs)
{
    if (m_model.code == 0x10001 && m_lockState.load() != 1)
        SetLock(0);
    // A model without an angle command counts as a success with the angles left unset; its
    // measure-all reading supplies them later.
    if (m_model.AngleRead.length == 0)
        return 1;
    // The status starts as this step's failure code, 256, and reads 1 once the awaited value has
    // arrived. The angles come in through members that Measure has unset beforehand, so an earlier
    // shot's values cannot pass the test below.
    m_measureStatus = 256;
    int sent = SendSlot(m_model.AngleRead, m_model.AngleRead.timeout, 0);
    if (sent == 1 && m_measureStatus == 1 && m_horzAngle != kUnset && m_vertAngle != kUnset) {
        obs->horizontal_angle = m_horzAngle;
        obs->zenith_angle = m_vertAngle;
        return 1;
    }
    // A failure never reports "the awaited value arrived" (a reply to
    // another command may have set it): the angles did not.
    if (m_measureStatus == 1)
        m_measureStatus = 256;
    return 0;
}

// Delivers the distance as the instrument gave it. The prism offset, the limits and the project's
// unit are applied at the end of Measure.
int CT2Instrument::MeasureDistance(cogo_obs_rec* obs)
{
    ApplyEdmMode();
    int wait = GetDistanceWait();
    if (m_currentProfile.EDMTimeOut > 0)
        wait = m_currentProfile.EDMTimeOut;
    CString message;
    // The offset is in metres and shown in millimetres: -0.03 reads "-30mm".
    message.Format(LoadFormatStr(64906, "Prism Offset = %.0fmm"), GetPrismOffset(4) * 1000.0);
    if (CRawFile* raw = RawFile())
        raw->WritePrismConstantNote();
    m_measureStatus = 64;
    SleepMs(DevicePauseMs(m_model.Distance.preDelay));
    // A length of -1 means that the distance is awaited without a request: the length becomes 0
    // and the send flag 0.
    const int length = m_model.Distance.length > 0 ? m_model.Distance.length : 0;
    const int send = m_model.Distance.length == -1 ? 0 : 1;
    // A distance the transfer repeats while it waits is not retried on top.
    const int attempts = m_model.retries > 1 && m_model.Distance.repeat == 1 ? 1 : m_model.retries;
    int sent = SendOn(0, attempts, m_model.Distance.text, length, m_model.separator, wait, 1, nullptr,
        LoadStr(64912, "Measuring"), message, send);
    FinishDistance();
    if (sent == 1 && m_measureStatus == 1 && m_slopeDist != kUnset) {
        obs->slope_distance = m_slopeDist;
        return 1;
    }
    if (m_measureStatus == 1)
        m_measureStatus = 64;
    return 0;
}

// Kind 1 measures angles and distance, other kinds angles only, and 0 takes the default kind. The
// values come from the demo dialog, from tracking or from the instrument's commands, and all three
// ways meet at the completion step. The observation may be partly filled after a failure, so it
// counts only when 1 is returned.
int CT2Instrument::Measure(cogo_obs_rec* obs, int kind)
{
    if (obs == nullptr)
        return 0;
    // Switched off for the duration and put back on the last lines. A return added in between
    // would leave the display off.
    const int displayWas = m_trackDisplay;
    m_trackDisplay = 0;
    obs->horizontal_angle = obs->zenith_angle = obs->slope_distance = kUnset;
    if (kind == 0)
        kind = m_defaultMeasureKind;
    int result = 1;
    const bool demo = GetAppInstrumentType() == 3;
    const int mode = m_currentProfile.EDMMode >= 0 && m_currentProfile.EDMMode < 10 ? m_currentProfile.EDMMode : 0;

    if (demo) {
        CDlgManualShot dialog(kind);
        int confirmed = dialog.DoModal() == IDOK;
        // A confirmed dialog with a distance of 0 still fails when a distance was wanted.
        if (!confirmed || (kind == 1 && dialog.m_slopeDistance == 0.0))
            result = 0;
        obs->horizontal_angle = dialog.m_horizontalAngle;
        obs->zenith_angle = dialog.m_zenithAngle;
        obs->slope_distance = dialog.m_slopeDistance;
        {
            NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
            m_trackHorzAngle = obs->horizontal_angle;
            m_trackVertAngle = obs->zenith_angle;
            m_trackSlopeDist = obs->slope_distance;
        }
    } else if (kind == 1 && m_model.EdmModes[mode].length == -1) {
        // Tracking without a lock searches for the prism first; tracking with a lock can use the
        // values at hand.
        if (m_trackingOn == 1 && m_lockState.load() != 1) {
            result = Search(0, nullptr);
        } else if (m_trackingOn == 1) {
            result = 1;
        } else {
            if (m_lockState.load() == 1) {
                CMessageDlg box(LoadStr(65509, "Observation Error"));
                if (box.AskYesNo(LoadStr(65510,
                        "Cursor tracking must be enabled to make observations with the IR Tracking EDM mode. "
                        "Would you like to enable cursor tracking now?"))
                    == 1)
                    SetTracking(1, 1);
            }
            // This holds even if the crew has just agreed to switch tracking on: the shot fails
            // with status 2 and has to be taken again.
            m_measureStatus = 2;
            result = 0;
        }
        if (result == 1) {
            // When the tracked copy cannot be had in time the measurement
            // fails: unset values must not be stored as an observation.
            NamedMutexLock lock(m_trackMutex.get(), kTrackMutexWaitMs);
            if (!lock.IsHeld()) {
                m_measureStatus = 2;
                result = 0;
            } else {
                obs->horizontal_angle = m_trackHorzAngle;
                obs->zenith_angle = m_trackVertAngle;
                obs->slope_distance = m_trackSlopeDist;
                // All three values must be there, since a tracked set with a gap is not an
                // observation.
                if (obs->horizontal_angle != kUnset && obs->zenith_angle != kUnset && obs->slope_distance != kUnset) {
                    m_measureStatus = 1;
                } else {
                    m_measureStatus = 2;
                    result = 0;
                }
            }
        }
        if (result == 0)
            m_lastError = m_measureStatus;
    } else {
        m_measureStatus = 1;
        // Unset before any request, so that a value left from the last shot cannot be taken for
        // this one.
        m_horzAngle = m_vertAngle = m_slopeDist = kUnset;
        // The automatic search runs only for a distance to a prism, with neither lock nor ATR
        // active.
        if (m_currentProfile.Search.SearchAuto == 1 && m_lockState.load() == 0 && m_atrEnabled == 0
            && IsReflectorlessMode(mode) == 0 && kind == 1 && CanSearch()) {
            result = Search(0, nullptr);
            // A failed search can leave the status at 1, the code for success; 512 is recorded
            // instead so that the error does not read as none.
            if (result == 0)
                m_lastError = m_measureStatus == 1 ? 512 : m_measureStatus.load();
        }
        bool trackingWasOn = false;
        // Tracking pauses while single readings are taken and resumes further down, also after a
        // failure.
        if (m_trackingOn == 1) {
            SetTracking(0, 1);
            trackingWasOn = true;
        }
        // With ATR on, the fine search aims first and the angles are read only after the distance.
        // With ATR off the angles come before it.
        if (m_atrEnabled == 1)
            result = FineSearch();
        const bool hasDistance = m_model.Distance.length != 0;
        // A model without a distance command skips this for kind 1, because measure-all brings its
        // angles together with the distance.
        if (result == 1 && m_atrEnabled == 0 && (kind != 1 || hasDistance)) {
            result = MeasureAngles(obs);
            if (result == 0)
                m_lastError = m_measureStatus;
        }
        if (result == 1 && kind == 1 && hasDistance) {
            result = MeasureDistance(obs);
            if (result == 0)
                m_lastError = m_measureStatus;
        }
        if (result == 1 && kind == 1 && m_model.MeasureAll.length != 0) {
            int wait = GetDistanceWait();
            if (m_currentProfile.EDMTimeOut > 0)
                wait = m_currentProfile.EDMTimeOut;
            CString message;
            message.Format(LoadFormatStr(64906, "Prism Offset = %.0fmm"), GetPrismOffset(4) * 1000.0);
            if (CRawFile* raw = RawFile())
                raw->WritePrismConstantNote();
            ApplyEdmMode();
            // Set after ApplyEdmMode, because replies to the commands sent there may change the
            // status.
            m_measureStatus = 2;
            const int length = m_model.MeasureAll.length > 0 ? m_model.MeasureAll.length : 0;
            int sent = SendCommand(m_model.MeasureAll.text, length, m_model.separator, wait, 1, nullptr,
                LoadStr(64912, "Measuring"), message, m_model.MeasureAll.length == -1 ? 0 : 1);
            FinishDistance();
            if (sent == 1 && m_measureStatus == 1) {
                obs->horizontal_angle = m_horzAngle;
                obs->zenith_angle = m_vertAngle;
                obs->slope_distance = m_slopeDist;
                // An answer without a distance fails with 64, the same code as a distance that
                // never came, although the angles have already been copied.
                if (m_slopeDist == kUnset) {
                    m_lastError = 64;
                    result = 0;
                }
            } else {
                m_lastError = m_measureStatus == 1 ? 64 : m_measureStatus.load();
                result = 0;
            }
        }
        if (result == 1 && m_atrEnabled == 1 && (kind != 1 || hasDistance)) {
            result = MeasureAngles(obs);
            if (result == 0)
                m_lastError = m_measureStatus;
        }
        if (trackingWasOn)
            SetTracking(1, 1);
        // A value of -1 turns this check off. The limit is in seconds of arc: 36 becomes 0.01
        // degrees. The check only warns and writes a note; the result stays as it was.
        if (m_testSeconds != -1.0) {
            if (m_prevVertAngle != kUnset && obs->zenith_angle != kUnset
                && std::fabs(m_prevVertAngle - obs->zenith_angle) <= std::fabs(m_testSeconds / 3600.0)) {
                CUnitsSettings* units = GetAppUnitsSettings();
                auto angle = [&](double v) {
                    return units != nullptr ? units->FormatAngle(v, 0, 0, 0, -1)
                                            : CString();
                };
                CString text;
                text.Format("Warning!!\n\nThe current observed vertical angle is similar to the previous observed "
                            "vertical angle (Delta = %s). Please use the appropriate action.",
                    static_cast<const char*>(angle(std::fabs(m_prevVertAngle - obs->zenith_angle))));
                CMessageDlg box("Test");
                box.ShowOk(text);
                CString note;
                note.Format("Warning: Current %s Previous %s (testing only)",
                    static_cast<const char*>(angle(obs->zenith_angle)), static_cast<const char*>(angle(m_prevVertAngle)));
                if (CRawFile* raw = RawFile())
                    raw->WriteNote(note);
            }
            // A failed shot can store an unset angle here, which suspends the comparison for the
            // next one.
            m_prevVertAngle = obs->zenith_angle;
        }
    }

    // Completion.
    if (result == 1 && kind == 1) {
        // The offset goes in before the limits are tested: 1.510 with an offset of -0.030 becomes
        // 1.480 and fails a minimum of 1.500. The conversion to the project's unit follows only
        // after the test.
        obs->slope_distance += GetPrismOffset(4);
        // Equal values pass; compared in the unit the distance has now.
        if (obs->slope_distance < m_currentProfile.EDMDistMin || obs->slope_distance > m_currentProfile.EDMDistMax) {
            m_measureStatus = 128;
            m_lastError = 128;
            result = 0;
        }
        if (!demo)
            obs->slope_distance = MetresToProject(obs->slope_distance);
    }
    const int heightMode = IsReflectorlessMode(mode) == 1 ? 2 : 1;
    double height = 0.0;
    // The temporary height serves one call, even a failed one. Afterwards the height mode returns
    // to 1 or 2 according to the EDM mode.
    if (m_targetHeightMode == 3) {
        height = GetObservation(3);
        m_targetHeightMode = heightMode;
    } else {
        m_targetHeightMode = heightMode;
        height = GetObservation(heightMode);
    }
    obs->target_height = MetresToProject(height);
    m_trackDisplay = displayWas;
    return result;
}
