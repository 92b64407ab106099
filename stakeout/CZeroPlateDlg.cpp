/*
 * Shows the angles and distances that lead to the design point and, on Continue, turns the
 * instrument there if Auto Rotate is on. Zero Plate instead shifts the horizontal circle so that
 * the design direction reads 0, and moves the backsight reading of the current setup by the same
 * amount. Both work from m_turn, which must be filled before the dialog opens; after a successful
 * zeroing its horizontal angle is 0, so a later turn uses the new circle.
 */
#include "stakeout/CZeroPlateDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeZeroPlateTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CZeroPlateDlg::IDD);
    t.cx = 150;
    t.cy = 110;
    // Below the caption the dialog frame draws.
    t.AddItem("Static", "Rotate instrument to:", 0xFFFF, 6, 16, 138, 9, SS_LEFT);
    const UINT labels[4] = { CZeroPlateDlg::IdHaLabel, CZeroPlateDlg::IdVaLabel, CZeroPlateDlg::IdSdLabel,
        CZeroPlateDlg::IdHdLabel };
    const UINT values[4] = { CZeroPlateDlg::IdHaValue, CZeroPlateDlg::IdVaValue, CZeroPlateDlg::IdSdValue,
        CZeroPlateDlg::IdHdValue };
    const char* names[4] = { "HA", "VA", "SD", "HD" };
    // Rows start at 28, 42, 56 and 70; the last ends at 82, just above the check box at 86.
    for (int i = 0; i < 4; ++i) {
        t.AddItem("Static", names[i], labels[i], 6, 28 + 14 * i, 24, 12, SS_LEFT);
        t.AddItem("Static", "", values[i], 32, 28 + 14 * i, 112, 12, SS_LEFT);
    }
    t.AddItem("Button", "Auto Rotate", CZeroPlateDlg::IdAutoRotate, 6, 86, 110, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeZeroPlateTemplate);

// Null without an app or an instrument, so callers test the result before using it.
CT2Instrument* StakeInstrument()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetInstrument() : nullptr;
}

} // namespace

CZeroPlateDlg::CZeroPlateDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CZeroPlateDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Staking Point ") + m_designId);
    SetButtonLayout(3);
    SetButton1(LoadStr(0, "Continue"));
    SetButton3(LoadStr(0, "Zero Plate"));
    CXGDialog::OnInitDialog();
    CT2Instrument* instrument = StakeInstrument();
    CKestrelwickApp* app = GetApp();
    if (instrument == nullptr || instrument->CanTurn() == 0) {
        // Cleared as well as disabled: OnOK reads the box back, and an unchecked box keeps
        // TurnInstrument from turning.
        m_autoRotate = 0;
        if (CWnd* box = GetDlgItem(IdAutoRotate))
            box->EnableWindow(FALSE);
    }
    CheckDlgButton(IdAutoRotate, m_autoRotate ? BST_CHECKED : BST_UNCHECKED);
    const bool demo = app != nullptr && app->GetInstrumentType() == 3;
    if ((instrument == nullptr || instrument->CanSetHorizontalAngle() == 0) && !demo) {
        if (CWnd* button = GetButton3())
            button->EnableWindow(FALSE);
    }
    ShowValues();
    // Enter accepts: the other buttons discard the observation or change
    // the setup, and only a deliberate press may do that.
    if (CWnd* accept = GetButton1())
        accept->SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move to the
    // first tab stop.
    return FALSE;
}

// The texts are built even without a window; only the controls need one.
void CZeroPlateDlg::ShowValues()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CUnitsSettings* units = app->GetUnitsSettings();
    m_haText = units->FormatAngle(m_turn.horizontal_angle, 0, 0, 0, -1);
    m_vaText = units->FormatAngle(m_turn.zenith_angle, 0, 0, 0, -1);
    m_sdText = units->FormatDistance(m_turn.slope_distance, 0, 0, 0, -1);
    // The turn values are worked back from coordinates by plane
    // trigonometry (cogo_observation_to_point), not read: their plane
    // reduction gives back the distance they were made from.
    m_hdText = units->FormatDistance(SightHorizontalDistance(m_turn), 0, 0, 0, -1);
    if (GetSafeHwnd() == nullptr)
        return;
    SetDlgItemText(IdHaValue, m_haText);
    SetDlgItemText(IdVaValue, m_vaText);
    SetDlgItemText(IdSdValue, m_sdText);
    SetDlgItemText(IdHdValue, m_hdText);
}

BOOL CZeroPlateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdZeroPlate) {
        OnZeroPlate();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// Asks, measures, sets the circle, then changes and records the setup. Leaving at any step up to a
// refused circle setting leaves the setup and m_turn untouched.
void CZeroPlateDlg::OnZeroPlate()
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = StakeInstrument();
    if (app == nullptr || instrument == nullptr || !cogo_is_valid(m_turn.horizontal_angle))
        return;
    CString caption;
    if (GetSafeHwnd() != nullptr)
        GetWindowText(caption);
    CMessageDlg ask(caption);
    if (ask.AskBeforeLosing(LoadStr(0, "Zero the plate circle to the design point and update the backsight setup?")) != 1)
        return;
    // Starts with no values, so an angle that Measure leaves unfilled fails the validity test.
    cogo_obs_rec measured { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
    if (instrument->Measure(&measured, 2) != 1 || !cogo_is_valid(measured.horizontal_angle))
        return;
    // The reading wanted where the instrument points now. With 75 measured and the design at 30
    // the circle becomes 45, and turning back by 45 reads 0.
    double circle = cogo_normalize_azimuth(measured.horizontal_angle - m_turn.horizontal_angle);
    // A reading a rounding below the design direction is the design
    // direction: the circle is 0, not a hair under 360.
    if (circle > 360.0 - 1e-9)
        circle = 0.0;
    if (instrument->SetHorizontalAngle(circle) != 1)
        return;
    CSetupManager* manager = app->GetSetupManager();
    CT2Setup* setup = manager->GetCurrentSetup();
    // A copy, taken before SetReferences alters the setup in place, so that the earlier state can
    // be handed to RecordSetupChange.
    const CT2Setup former = *setup;
    cogo_obs_rec backsight = setup->GetReferences();
    // Moves the backsight by the same shift as the circle: with 75 changed to 45, a backsight of
    // 10 gives -20, normalized to 340. Its zenith angle, distance and target height stay as they
    // were.
    backsight.horizontal_angle
        = cogo_normalize_azimuth(circle - measured.horizontal_angle + backsight.horizontal_angle);
    setup->SetReferences(backsight);
    // The backsight processing rebuilds is the one the raw file holds: when
    // its record is refused the former setup stays, and the circle goes back
    // to the reading that setup was made for.
    if (manager->RecordSetupChange(caption, former, instrument->GetObservation(4),
            [&](CRawFile* raw) {
                raw->WriteOccupyBacksight(setup->GetStationCoords(), setup->GetBacksightCoords(),
                    setup->GetBacksightAzimuth(), backsight.horizontal_angle, backsight.zenith_angle,
                    backsight.slope_distance, backsight.target_height, 1);
            })
        != 1) {
        // Writing the measured angle back restores the old orientation only while the instrument
        // still points where it was measured. m_turn is not yet changed here, so it still matches
        // the old circle.
        if (instrument->SetHorizontalAngle(measured.horizontal_angle) != 1) {
            CMessageDlg box(caption);
            box.ShowOk(LoadStr(0, "The plate circle could not be set back: orient the instrument again before "
                                  "measuring."));
        }
        return;
    }
    // The instrument now reads 0 toward the design point.
    m_turn.horizontal_angle = 0.0;
    // Pressing Zero Plate again without moving the instrument is harmless to the figures: 45
    // measured less 0 gives 45 again.
    ShowValues();
}

void CZeroPlateDlg::OnOK()
{
    // Read before the base class ends the dialog. Without a window the stored choice stands.
    if (GetSafeHwnd() != nullptr)
        m_autoRotate = IsDlgButtonChecked(IdAutoRotate) ? 1 : 0;
    TurnInstrument();
    CXGDialog::OnOK();
}

void CZeroPlateDlg::TurnInstrument()
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = StakeInstrument();
    // Lock and tracking are switched off before any turn, and even when Auto Rotate is off. One
    // pairing of model code and connection is exempt and keeps both.
    if (instrument != nullptr && instrument->CanTrack() == 1) {
        int connection = 0, channel = 0, station = 0, remote = 0;
        instrument->GetRadioSettings(&connection, &channel, &station, &remote);
        if (!(instrument->GetModelCode() == 0x20001 && connection == 3)) {
            instrument->SetLock(0);
            instrument->SetTracking(0, 1);
        }
    }
    if (m_autoRotate == 1 && instrument != nullptr && cogo_is_valid(m_turn.horizontal_angle)) {
        double zenith = m_turn.zenith_angle;
        // With 3D turning off, only the horizontal direction should change, so the current zenith
        // angle is measured and passed back. If that fails, 90, a level sight, is used.
        if (app != nullptr && app->GetTurn3D() == 0) {
            cogo_obs_rec current { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
            zenith = instrument->Measure(&current, 2) == 1 && cogo_is_valid(current.zenith_angle)
                ? current.zenith_angle
                : 90.0;
        }
        // Covers 3D turning with a design point that gave no zenith angle; the branch above
        // already yields a valid one.
        if (!cogo_is_valid(zenith))
            zenith = 90.0;
        instrument->TurnTo(m_turn.horizontal_angle, zenith, 1);
    }
}
