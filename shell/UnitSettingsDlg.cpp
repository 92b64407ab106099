/*
 * Edits a working copy of the unit settings: OnInitDialog loads it, the list and edit handlers
 * change it, and ApplyToProject or SaveAsDefault writes it back. The settings calls take a set
 * number, 0 for the project and 1 for the defaults. A choice goes into the members first and
 * FillChoices then rebuilds the dependent lists from them. The scale factor lives both as a number
 * and as text, and the text is read into the number only when it differs from what the number
 * would show.
 */
#include "shell/UnitSettingsDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "records/CRawFile.h"
#include "records/RecordedSettingChange.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>
#include <cstring>

namespace {

// Both templates hold the same controls: side by side in the landscape
// one, one group above the other in the portrait one.
DialogTemplate MakeUnitsTemplate(UINT id, bool landscape)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 307;
    t.cy = 210;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    struct Group {
        UINT group, unit, formatLabel, format, precisionLabel, precision;
        const char* title;
    };
    const Group groups[] = {
        { CUnitSettingsDlg::IdDistanceGroup, CUnitSettingsDlg::IdDistanceUnit, CUnitSettingsDlg::IdDistanceFormatLabel,
            CUnitSettingsDlg::IdDistanceFormat, CUnitSettingsDlg::IdDistancePrecisionLabel,
            CUnitSettingsDlg::IdDistancePrecision, "Distance Unit" },
        { CUnitSettingsDlg::IdAngleGroup, CUnitSettingsDlg::IdAngleUnit, CUnitSettingsDlg::IdAngleFormatLabel,
            CUnitSettingsDlg::IdAngleFormat, CUnitSettingsDlg::IdAnglePrecisionLabel,
            CUnitSettingsDlg::IdAnglePrecision, "Angle Unit" },
    };
    // First free y below the groups. In landscape the boxes end at 14 + 84 = 98 and the rest
    // starts at 104; in portrait the second box ends at 78 + 60 = 138 and the rest starts at 144.
    int bottom = 0;
    for (int i = 0; i < 2; ++i) {
        const Group& g = groups[i];
        if (landscape) {
            const int x = 4 + i * 152;
            t.AddItem("Button", g.title, g.group, x, 14, 147, 84, BS_GROUPBOX);
            // For a drop-down combo box the height of 80 covers the opened list as well, not just
            // the closed field.
            t.AddItem("ComboBox", "", g.unit, x + 6, 26, 135, 80, list);
            t.AddItem("Static", "Format", g.formatLabel, x + 6, 44, 60, 9, SS_LEFT);
            t.AddItem("ComboBox", "", g.format, x + 6, 54, 135, 80, list);
            t.AddItem("Static", "Precision", g.precisionLabel, x + 6, 70, 60, 9, SS_LEFT);
            t.AddItem("ComboBox", "", g.precision, x + 6, 80, 60, 80, list);
            bottom = 104;
        } else {
            const int y = 14 + i * 64;
            t.AddItem("Button", g.title, g.group, 4, y, 299, 60, BS_GROUPBOX);
            t.AddItem("ComboBox", "", g.unit, 10, y + 12, 287, 80, list);
            t.AddItem("Static", "Format", g.formatLabel, 10, y + 30, 120, 9, SS_LEFT);
            t.AddItem("ComboBox", "", g.format, 10, y + 40, 190, 80, list);
            t.AddItem("Static", "Precision", g.precisionLabel, 206, y + 30, 80, 9, SS_LEFT);
            t.AddItem("ComboBox", "", g.precision, 206, y + 40, 91, 80, list);
            bottom = 144;
        }
    }
    t.AddItem("Static", "Direction Format", CUnitSettingsDlg::IdDirectionLabel, 6, bottom, 90, 9, SS_LEFT);
    t.AddItem("ComboBox", "", CUnitSettingsDlg::IdDirection, 100, bottom - 2, 120, 80, list);
    t.AddItem("Static", "Scale Factor", CUnitSettingsDlg::IdScaleLabel, 6, bottom + 16, 90, 9, SS_LEFT);
    t.AddItem("Edit", "", CUnitSettingsDlg::IdScale, 100, bottom + 14, 120, 12,
        ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    t.AddItem("Button", "Curvature and Refraction Correction", CUnitSettingsDlg::IdCorrections, 6, bottom + 32, 220,
        10, BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}

DialogTemplate MakeUnitsLandscape()
{
    return MakeUnitsTemplate(CUnitSettingsDlg::IDD_LANDSCAPE, true);
}
DialogTemplate MakeUnitsPortrait()
{
    return MakeUnitsTemplate(CUnitSettingsDlg::IDD_PORTRAIT, false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeUnitsLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeUnitsPortrait);

// Runs as an argument of the base constructor, so it can use nothing of the dialog itself. Without
// an application object it falls back to the portrait template.
UINT PickTemplate()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsLandscape() ? CUnitSettingsDlg::IDD_LANDSCAPE : CUnitSettingsDlg::IDD_PORTRAIT;
}

// True when the text starts with a run of number characters that holds a
// digit: the scale factor's leading number.
bool HasLeadingNumber(const CString& text)
{
    const char* s = text;
    // "-12.5 m" gives a run of 5 and passes. "abc1" gives a run of 0, and "-." a run without a
    // digit, so both fail.
    const size_t run = std::strspn(s, "0123456789.-");
    for (size_t i = 0; i < run; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            return true;
    return false;
}

} // namespace

IMPLEMENT_DYNAMIC(CUnitSettingsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CUnitSettingsDlg, CXGDialog)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

CUnitSettingsDlg::CUnitSettingsDlg(CWnd* parent)
    : CXGDialog(PickTemplate(), parent)
{
}

CUnitSettingsDlg::~CUnitSettingsDlg() = default;

CValueCombo& CUnitSettingsDlg::GetList(UINT id)
{
    switch (id) {
    case IdDistanceUnit: return m_distanceUnitList;
    case IdDistanceFormat: return m_distanceFormatList;
    case IdDistancePrecision: return m_distancePrecisionList;
    case IdAngleUnit: return m_angleUnitList;
    case IdAngleFormat: return m_angleFormatList;
    case IdAnglePrecision: return m_anglePrecisionList;
    // An id outside the cases above ends up at the direction list, so callers should pass list ids
    // only.
    default: return m_directionList;
    }
}

int CUnitSettingsDlg::RunModal(int mode)
{
    // Stored before DoModal, because OnInitDialog reads it to choose the buttons, the source of
    // the values and the locked lists.
    m_mode = mode;
    return DoModal();
}

// Only the check box and the scale text go through data exchange; the lists are read on their
// change notices. UpdateData(TRUE) therefore overwrites both members, whichever of the two was
// wanted.
void CUnitSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Check(dx, IdCorrections, m_corrections);
    DDX_Text(dx, IdScale, m_scaleText);
}

BOOL CUnitSettingsDlg::OnInitDialog()
{
    SetCaption(LoadStr(23588, "Unit Settings"));
    // In mode 1 the second button is captioned as the save, and OnCancel saves instead of closing.
    // In mode 0 a third button saves through IdButton3 in OnCommand, and OnCancel closes as usual.
    if (m_mode == 1) {
        SetButtonLayout(1);
        SetButton2(LoadStr(23599, "Save As Default"), 0);
        SetButton2Acts();
    } else {
        SetButtonLayout(3);
        SetButton3(LoadStr(23599, "Save As Default"));
    }
    SetHelpTopic("units_scale.htm");
    CXGDialog::OnInitDialog();

    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app->GetUnitsSettings();
    // A new project starts from the defaults, unless it was made from an
    // existing raw file: then from that file's last mode record, which
    // processing made the project's.
    const bool fromRawFile = m_mode == 1 && app->GetRawFile()->GetModeRecordApplied();
    // 1 picks the default set and 0 the project's own. Mode 0 gives 0, mode 1 gives 1, and mode 1
    // after a raw file's mode record was applied gives 0 again.
    const int defaults = m_mode == 1 && !fromRawFile ? 1 : 0;
    m_distanceUnit = units->GetLengthUnit(defaults);
    m_distanceDecimals = units->GetDistancePrecision(defaults);
    m_angleUnit = units->GetAngleUnit(defaults);
    m_angleDecimals = units->GetAnglePrecision(defaults);
    m_direction = units->GetDirectionFormat(defaults);
    // These two values are kept outside the units settings, so the same choice of source is made
    // for them separately.
    if (defaults == 1) {
        m_corrections = app->GetInstrument()->GetDefaultCorrections();
        m_scaleFactor = app->GetDefaultScale();
    } else {
        m_corrections = app->GetInstrument()->GetEarthCurvature();
        m_scaleFactor = app->GetJobSettings()->scale_factor;
    }

    const UINT lists[] = { IdDistanceUnit, IdDistanceFormat, IdDistancePrecision, IdAngleUnit, IdAngleFormat,
        IdAnglePrecision, IdDirection };
    // From here the members act on the real controls, which FillChoices below needs in order to
    // add items. The handle of m_scaleEdit is also what OnPaint waits for before it lays anything
    // out.
    for (UINT id : lists)
        GetList(id).SubclassDlgItem(id, this);
    m_scaleEdit.SubclassDlgItem(IdScale, this);
    m_scaleLabel.SubclassDlgItem(IdScaleLabel, this);
    m_correctionsBox.SubclassDlgItem(IdCorrections, this);
    m_scaleEdit.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // FillChoices never enables these two lists again, so the lock lasts as long as the dialog.
    if (m_mode == 0) {
        m_distanceUnitList.EnableWindow(FALSE);
        m_angleUnitList.EnableWindow(FALSE);
    }
    FillChoices(1);
    return TRUE;
}

// With firstFill other than 0 the lists that depend on no other choice are built too: both base
// units and the direction. With 0 only formats and precisions are rebuilt, so the base unit just
// picked stays selected.
void CUnitSettingsDlg::FillChoices(int firstFill)
{
    if (firstFill != 0) {
        m_distanceUnitList.ResetContent();
        m_distanceUnitList.AddItem(LoadStr(23593, "Meters"), 1);
        m_distanceUnitList.AddItem(LoadStr(23595, "International Feet"), 2);
        m_distanceUnitList.AddItem(LoadStr(23596, "US Survey Feet"), 4);
        m_distanceUnitList.SelectValue(CUnitsSettings::GetBaseDistanceUnit(m_distanceUnit), 1);
    }
    const int distanceBase = CUnitsSettings::GetBaseDistanceUnit(m_distanceUnit);
    m_distanceFormatList.ResetContent();
    // Meters have no choice of format, so the list is left empty and disabled.
    if (distanceBase == 1) {
        m_distanceFormatList.EnableWindow(FALSE);
    } else if (distanceBase == 2 || distanceBase == 4) {
        m_distanceFormatList.EnableWindow(TRUE);
        m_distanceFormatList.AddItem(LoadStr(23600, "Decimal"), distanceBase);
        // The fractional unit is the base plus one: 2 gives 3 and 4 gives 5, the two values tested
        // below for the 1/16 precision.
        m_distanceFormatList.AddItem(LoadStr(23601, "Fractional"), distanceBase + 1);
    }
    m_distanceFormatList.SelectValue(m_distanceUnit, 1);

    m_distancePrecisionList.ResetContent();
    if (m_distanceUnit == 3 || m_distanceUnit == 5) {
        // Fractional feet have one fixed precision. The 16 is only shown here: it is not copied to
        // m_distanceDecimals, and the disabled list cannot send it there.
        m_distancePrecisionList.EnableWindow(FALSE);
        m_distancePrecisionList.AddItem("1/16", 16);
        m_distancePrecisionList.SelectValue(16, 1);
    } else {
        m_distancePrecisionList.EnableWindow(TRUE);
        // The digit shown is also the entry's value. Building it as '0' + i works for single
        // digits only, so the range cannot simply be raised past 9.
        for (int i = 0; i <= 6; ++i)
            m_distancePrecisionList.AddItem(CString(static_cast<char>('0' + i)), i);
        m_distancePrecisionList.SelectValue(m_distanceDecimals, 1);
    }

    if (firstFill != 0) {
        m_angleUnitList.ResetContent();
        m_angleUnitList.AddItem(LoadStr(23602, "Degrees"), 8);
        m_angleUnitList.AddItem(LoadStr(23603, "Gons (Gradients)"), 12);
        m_angleUnitList.AddItem(LoadStr(23604, "Radians"), 11);
        m_angleUnitList.SelectValue(CUnitsSettings::GetBaseAngleUnit(m_angleUnit), 1);
    }
    const int angleBase = CUnitsSettings::GetBaseAngleUnit(m_angleUnit);
    m_angleFormatList.ResetContent();
    // Only degrees offer a choice of format. The values 8, 7 and 6 are angle units in their own
    // right, so picking a format replaces m_angleUnit.
    if (angleBase == 8) {
        m_angleFormatList.EnableWindow(TRUE);
        // \xB0 is the degree sign in Windows-1252. The escape ends there because M is no hex
        // digit; a digit or a letter from A to F right after it would be read as part of the
        // escape.
        m_angleFormatList.AddItem("DDD\xB0MM'SS.s\"", 8);
        m_angleFormatList.AddItem("DDD\xB0MM.m'", 7);
        m_angleFormatList.AddItem("DDD.d\xB0", 6);
    } else if (angleBase == 11 || angleBase == 12) {
        m_angleFormatList.EnableWindow(FALSE);
    }
    m_angleFormatList.SelectValue(m_angleUnit, 1);

    // The entries are the same for each unit, but the selection is not: OnListChanged has put the
    // new unit's default into m_angleDecimals before a refill.
    m_anglePrecisionList.ResetContent();
    for (int i = 0; i <= 8; ++i)
        m_anglePrecisionList.AddItem(CString(static_cast<char>('0' + i)), i);
    m_anglePrecisionList.SelectValue(m_angleDecimals, 1);

    if (firstFill != 0) {
        m_directionList.ResetContent();
        m_directionList.AddItem(LoadStr(23590, "North Azimuth"), 0);
        m_directionList.AddItem(LoadStr(23591, "South Azimuth"), 1);
        m_directionList.AddItem(LoadStr(23592, "Bearing"), 2);
        m_directionList.SelectValue(m_direction, 1);
    }
    // The refill writes the scale box and the check box anew from the members, so a change made in
    // either must have reached its member by now. OnScaleKillFocus and the BN_CLICKED case in
    // OnCommand see to that.
    m_scaleText = ScaleShown();
    UpdateData(FALSE);
}

CString CUnitSettingsDlg::ScaleShown() const
{
    CString text;
    text.Format("%.6f", m_scaleFactor);
    return text;
}

// Takes the chosen entry into the working values and refills the lists that depend on it. The unit
// list and the format list both hold unit codes, so either one writes the same member.
void CUnitSettingsDlg::OnListChanged(UINT id)
{
    const int value = GetList(id).GetSelectedValue();
    // Nothing is selected, so the working values stay as they are.
    if (value == CB_ERR)
        return;
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    switch (id) {
    case IdDistanceUnit:
    case IdDistanceFormat: {
        auto fractional = [](int unit) {
            return unit == CUnitsSettings::kUnitFootInch || unit == CUnitsSettings::kUnitUsFootInch;
        };
        const bool sameFoot
            = CUnitsSettings::GetBaseDistanceUnit(value) == CUnitsSettings::GetBaseDistanceUnit(m_distanceUnit);
        // With decimal feet at 4 decimals, a switch to fractional keeps the 4 aside and takes the
        // default precision; the switch back restores it. The kept number starts at -1, so a
        // dialog opened on fractional feet has nothing to restore and uses the default. A choice
        // in the unit list takes the new unit's default too.
        const bool formatOnly = id == IdDistanceFormat && sameFoot;
        if (formatOnly && fractional(m_distanceUnit) && !fractional(value) && m_keptDistanceDecimals >= 0) {
            m_distanceDecimals = m_keptDistanceDecimals;
        } else {
            if (formatOnly && !fractional(m_distanceUnit) && fractional(value))
                m_keptDistanceDecimals = m_distanceDecimals;
            m_distanceDecimals = units->DefaultDistancePrecision(value);
        }
        // The old unit is needed by the comparisons above and the new one by the refill, so the
        // assignment belongs between them.
        m_distanceUnit = value;
        FillChoices(0);
        break;
    }
    case IdDistancePrecision: m_distanceDecimals = value; break;
    case IdAngleUnit:
    case IdAngleFormat:
        // The unit list sends 8, 12 or 11, so choosing degrees there also selects the first degree
        // format. The precision goes to the default on each change; nothing is kept aside as it is
        // for feet.
        m_angleUnit = value;
        m_angleDecimals = units->DefaultAnglePrecision(value);
        FillChoices(0);
        break;
    case IdAnglePrecision: m_angleDecimals = value; break;
    default: m_direction = value; break;
    }
}

// ApplyToProject and SaveAsDefault call this before they write anything, so a refused text leaves
// the project and the defaults as they were.
bool CUnitSettingsDlg::TakeScaleText()
{
    UpdateData(TRUE);
    // The box shows six decimals: left unedited, the factor keeps its digits
    // (one from a grid computation has more).
    if (!m_scaleEdit.IsEditedFrom(ScaleShown()))
        return true;
    if (!HasLeadingNumber(m_scaleText)) {
        CMessageDlg box(GetCaption());
        box.ShowOk(LoadStr(23589, "The scale factor must be a number."));
        m_scaleEdit.SetFocus();
        return false;
    }
    const double value = CUnitsSettings::ParseLeadingNumber(m_scaleText);
    // Text can begin with digits and still give no finite value. Infinity or NaN must not become
    // the factor, so it is refused with the same message.
    if (!std::isfinite(value)) {
        CMessageDlg box(GetCaption());
        box.ShowOk(LoadStr(23589, "The scale factor must be a number."));
        return false;
    }
    m_scaleFactor = value;
    return true;
}

// Takes over a usable number when the focus leaves the box, so that a refill caused by a list does
// not discard it. Unlike TakeScaleText it shows no message for bad text and simply leaves the
// factor alone.
void CUnitSettingsDlg::OnScaleKillFocus()
{
    UpdateData(TRUE);
    if (!m_scaleEdit.IsEditedFrom(ScaleShown()))
        return;
    if (HasLeadingNumber(m_scaleText)) {
        const double value = CUnitsSettings::ParseLeadingNumber(m_scaleText);
        if (std::isfinite(value))
            m_scaleFactor = value;
    }
}

BOOL CUnitSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IdDistanceUnit:
    case IdDistanceFormat:
    case IdDistancePrecision:
    case IdAngleUnit:
    case IdAngleFormat:
    case IdAnglePrecision:
    case IdDirection:
        if (code == CBN_SELCHANGE) {
            OnListChanged(id);
            return TRUE;
        }
        break;
    case IdScale:
        // The notice is not used up here: the break leads on to the base class.
        if (code == EN_KILLFOCUS)
            OnScaleKillFocus();
        break;
    case IdCorrections:
        if (code == BN_CLICKED) {
            // Read at once, because the next UpdateData(FALSE) in FillChoices would otherwise set
            // the box back to the old value.
            UpdateData(TRUE);
            return TRUE;
        }
        break;
    case IdButton3:
        if (code == BN_CLICKED || code == 0) {
            SaveAsDefault();
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// Returns 0 when the scale text is refused or the change could not be recorded; OnOK then keeps
// the dialog open.
int CUnitSettingsDlg::ApplyToProject()
{
    if (!TakeScaleText())
        return 0;
    CKestrelwickApp* app = GetApp();
    // A factor below 0.001 would scale every distance to nothing.
    const double scaleFactor = m_scaleFactor < 0.001 ? 1.0 : m_scaleFactor;
    // Shared by both modes: run directly for a new project, handed over with the record writer for
    // an open one. It writes the bounded scaleFactor, so a working factor of 0.0005 is stored as
    // 1.0 while 0.001 is stored as it is.
    auto apply = [&] {
        CUnitsSettings* units = app->GetUnitsSettings();
        units->SetDistanceUnits(m_distanceUnit, 0);
        units->SetDistancePrecision(m_distanceDecimals, 0);
        units->SetAngleUnit(m_angleUnit, 0);
        units->SetAnglePrecision(m_angleDecimals, 0);
        units->SetDirectionType(m_direction, 0);
        app->GetInstrument()->SetEarthCurvature(m_corrections);
        cogo_job_rec* job = app->GetJobSettings();
        job->scale_factor = scaleFactor;
        cogo_set_scale_factor(job->scale_factor);
        // Without a project document the values are set, but there is nowhere to write them.
        if (CKestrelwickDoc* document = app->GetProjectDoc())
            document->WriteProjectSettings();
    };
    // A new project's mode record follows its job record when it opens.
    if (m_mode != 0) {
        apply();
        return 1;
    }
    // The project is rebuilt from its mode records: the change holds only
    // once its record is on the disk, and the dialog stays open otherwise.
    return ApplyRecordedSettingChange(
        GetCaption(), "Unit settings",
        [&](CRawFile* raw) {
            // The record carries no precisions; those reach the project only through apply.
            raw->WriteModeRecord(m_direction, m_distanceUnit, m_angleUnit, scaleFactor, m_corrections);
        },
        apply);
}

// Writes the same working values as ApplyToProject, but to set 1, and leaves the open project
// alone. Both callers ignore the result, so the dialog stays open whether or not the save
// succeeds.
int CUnitSettingsDlg::SaveAsDefault()
{
    if (!TakeScaleText())
        return 0;
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app->GetUnitsSettings();
    units->SetDistanceUnits(m_distanceUnit, 1);
    units->SetDistancePrecision(m_distanceDecimals, 1);
    units->SetAngleUnit(m_angleUnit, 1);
    units->SetAnglePrecision(m_angleDecimals, 1);
    units->SetDirectionType(m_direction, 1);
    app->GetInstrument()->SetDefaultCorrections(m_corrections);
    app->SetDefaultScale(m_scaleFactor);
    // A save that failed has said why.
    if (!app->SaveSettings(true))
        return 0;
    CMessageDlg box(LoadStr(23597, "Save Project Defaults"));
    box.SetHelpTopic("save_as_default_settings.htm");
    box.ShowOk(LoadStr(23598,
        "Default settings have been saved. These settings will be the defaults for future new projects."));
    return 1;
}

void CUnitSettingsDlg::OnOK()
{
    if (ApplyToProject() == 0)
        return;
    CXGDialog::OnOK();
}

void CUnitSettingsDlg::OnCancel()
{
    // The second button stands for the save in this mode, so the dialog stays open.
    if (m_mode == 1) {
        SaveAsDefault();
        return;
    }
    CXGDialog::OnCancel();
}

void CUnitSettingsDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    // Only noted here and done in OnPaint, since a size message can arrive before OnInitDialog has
    // attached the controls.
    m_layoutPending = 1;
}

void CUnitSettingsDlg::OnPaint()
{
    // The flag stays set until the controls are attached. It is cleared before LayOut, whose
    // closing Invalidate brings another paint that must not lay out again.
    if (m_layoutPending != 0 && m_scaleEdit.GetSafeHwnd() != nullptr) {
        m_layoutPending = 0;
        LayOut();
    }
    CXGDialog::OnPaint();
}

void CUnitSettingsDlg::LayOut()
{
    CRect body;
    GetClientRect(&body);
    ArrangeFrame(body);
    body.DeflateRect(4, 2);
    const int row = 22;
    const int labelWidth = 62;
    auto place = [this](UINT id, int x, int y, int width, int height) {
        if (CWnd* control = GetDlgItem(id))
            control->MoveWindow(x, y, width, height);
    };
    // A plain MoveWindow to a height of 20 would shrink the opened list as well, since a drop-down
    // combo box has one window height for both.
    auto placeList = [this](UINT id, int x, int y, int width) {
        GetList(id).MoveWindowFullHeight(x, y, width, 20);
    };
    // Decided by the actual width in pixels and not by the template picked, so the arrangement
    // follows a resize.
    const bool sideBySide = body.Width() >= 300;
    const UINT groupIds[2][6] = {
        { IdDistanceGroup, IdDistanceUnit, IdDistanceFormatLabel, IdDistanceFormat, IdDistancePrecisionLabel,
            IdDistancePrecision },
        { IdAngleGroup, IdAngleUnit, IdAngleFormatLabel, IdAngleFormat, IdAnglePrecisionLabel, IdAnglePrecision },
    };
    int y = body.top;
    for (int g = 0; g < 2; ++g) {
        const UINT* ids = groupIds[g];
        if (sideBySide) {
            // A body 404 wide gives two boxes of 200, the second starting 204 from the left edge.
            const int width = (body.Width() - 4) / 2;
            const int x = body.left + g * (width + 4);
            place(ids[0], x, body.top, width, 14 + 3 * row + 6);
            const int inner = width - 12;
            placeList(ids[1], x + 6, body.top + 14, inner);
            place(ids[2], x + 6, body.top + 14 + row + 4, labelWidth, 14);
            placeList(ids[3], x + 6 + labelWidth, body.top + 14 + row, inner - labelWidth);
            place(ids[4], x + 6, body.top + 14 + 2 * row + 4, labelWidth, 14);
            placeList(ids[5], x + 6 + labelWidth, body.top + 14 + 2 * row, inner - labelWidth);
            if (g == 1)
                y = body.top + 14 + 3 * row + 10;
        } else {
            const int width = body.Width();
            place(ids[0], body.left, y, width, 14 + 2 * row + 16);
            const int inner = width - 12;
            placeList(ids[1], body.left + 6, y + 14, inner);
            // The format list gets three fifths of the row. A body 250 wide has an inner width of
            // 238, which gives 142 for the format and 238 - 142 - 4 = 92 for the precision.
            const int formatWidth = inner * 3 / 5;
            place(ids[2], body.left + 6, y + 14 + row, formatWidth, 14);
            place(ids[4], body.left + 10 + formatWidth, y + 14 + row, inner - formatWidth - 4, 14);
            placeList(ids[3], body.left + 6, y + 14 + row + 14, formatWidth);
            placeList(ids[5], body.left + 10 + formatWidth, y + 14 + row + 14, inner - formatWidth - 4);
            // The box is 14 + 44 + 16 = 74 high and y moves by 78, the same gap of 4 as in the
            // other arrangement.
            y += 14 + 2 * row + 20;
        }
    }
    const int labelColumn = sideBySide ? 110 : 96;
    place(IdDirectionLabel, body.left + 2, y + 4, labelColumn - 4, 14);
    placeList(IdDirection, body.left + labelColumn, y, body.Width() - labelColumn);
    y += row + 2;
    place(IdScaleLabel, body.left + 2, y + 4, labelColumn - 4, 14);
    place(IdScale, body.left + labelColumn, y, body.Width() - labelColumn, 20);
    y += row + 2;
    place(IdCorrections, body.left + 2, y, body.Width() - 2, 18);
    Invalidate();
}
