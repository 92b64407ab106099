/*
 * Loads the surface library's modelling values and two application flags into the controls on
 * opening, and writes them back on OK. Each of the four distances is held from opening both as the
 * full number and as the text shown; ReadBox compares the text to decide whether that number or a
 * newly parsed one counts. OnOK reads every box it needs before it sets anything, so one bad entry
 * leaves the library and the application as they were. Two of the check boxes each govern an edit
 * box, which OnCommand enables or disables on a click.
 */
#include "surfaces/CSurfaceSettingsDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/lf_settings_volume.h"

namespace {

// Indexed by the box enumeration of the class (kContour, kMinElevation, kGridSize, kMaxTinSide),
// so the two must stay in the same order. Swapping entries here would tie an edit box to another
// box's opening value and setter.
constexpr UINT kSettingsBoxIds[] = { CSurfaceSettingsDlg::IdContourInterval, CSurfaceSettingsDlg::IdMinElevation,
    CSurfaceSettingsDlg::IdGridSize, CSurfaceSettingsDlg::IdMaxTinSide };

DialogTemplate MakeSurfaceSettingsDlgTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CSurfaceSettingsDlg::IDD);
    t.cx = 150;
    t.cy = 135;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    t.AddItem("Static", "Contour Interval", 0xFFFF, 6, 18, 70, 9, SS_LEFT);
    t.AddItem("Edit", "", CSurfaceSettingsDlg::IdContourInterval, 80, 16, 64, 12, edit);
    t.AddItem("Static", "Minimum Elevation", 0xFFFF, 6, 32, 70, 9, SS_LEFT);
    t.AddItem("Edit", "", CSurfaceSettingsDlg::IdMinElevation, 80, 30, 64, 12, edit);
    t.AddItem("Button", "Limit TIN Side", CSurfaceSettingsDlg::IdLimitTinSide, 6, 45, 72, 11, check);
    t.AddItem("Edit", "", CSurfaceSettingsDlg::IdMaxTinSide, 80, 44, 64, 12, edit);
    t.AddItem("Button", "Gridded TIN", CSurfaceSettingsDlg::IdGriddedTin, 6, 59, 72, 11, check);
    t.AddItem("Static", "Grid Size", 0xFFFF, 6, 74, 70, 9, SS_LEFT);
    t.AddItem("Edit", "", CSurfaceSettingsDlg::IdGridSize, 80, 72, 64, 12, edit);
    t.AddItem("Button", "Preserve LandXML TIN", CSurfaceSettingsDlg::IdPreserveTin, 6, 87, 138, 11, check);
    t.AddItem("Button", "Colour TIN", CSurfaceSettingsDlg::IdColourTin, 6, 100, 138, 11, check);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSurfaceSettingsDlgTemplate);

} // namespace

CSurfaceSettingsDlg::CSurfaceSettingsDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CSurfaceSettingsDlg::~CSurfaceSettingsDlg() = default;

BOOL CSurfaceSettingsDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Surface Settings"));
    SetHelpTopic("Surface_Settings.htm");
    CXGDialog::OnInitDialog();
    CKestrelwickApp* app = GetApp();
    m_opened[kContour] = lf_get_contour_interval();
    m_opened[kMinElevation] = lf_get_min_elevation();
    m_opened[kGridSize] = lf_get_grid_size();
    m_opened[kMaxTinSide] = lf_get_max_tin_side();
    for (int i = 0; i < kBoxes; ++i) {
        m_boxes[i].SubclassDlgItem(kSettingsBoxIds[i], this);
        m_boxes[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
        // The same string is kept and put into the box, because an edit is detected later by
        // comparing the two texts and not the numbers.
        m_openedText[i] = app != nullptr ? app->GetUnitsSettings()->FormatDistance(m_opened[i], 0, 0, 0, -1) : CString();
        m_boxes[i].SetWindowText(m_openedText[i]);
    }
    if (app != nullptr) {
        CheckDlgButton(IdPreserveTin, app->GetSurfacePreserveTin() ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IdColourTin, app->GetSurfaceColours() ? BST_CHECKED : BST_UNCHECKED);
    }
    CheckDlgButton(IdGriddedTin, lf_get_gridded_tin() == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The tick is derived from the number: a maximum side of 0 opens with the limit off, one of 25
    // with it on.
    CheckDlgButton(IdLimitTinSide, m_opened[kMaxTinSide] != 0.0 ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no click notification, so both handlers are called here to give the
    // dependent boxes their first enabled state.
    OnGriddedTin();
    OnLimitTinSide();
    return TRUE;
}

BOOL CSurfaceSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // These are auto check boxes: the new tick is already in place when the click arrives, so the
    // handlers only read it.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IdGriddedTin) {
        OnGriddedTin();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IdLimitTinSide) {
        OnLimitTinSide();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CSurfaceSettingsDlg::OnGriddedTin()
{
    m_boxes[kGridSize].EnableWindow(IsDlgButtonChecked(IdGriddedTin) == BST_CHECKED);
}

void CSurfaceSettingsDlg::OnLimitTinSide()
{
    m_boxes[kMaxTinSide].EnableWindow(IsDlgButtonChecked(IdLimitTinSide) == BST_CHECKED);
}

// Typing something else and then the same characters again also counts as untouched.
bool CSurfaceSettingsDlg::IsUntouched(int box)
{
    CString text;
    m_boxes[box].GetWindowText(text);
    return text == m_openedText[box];
}

bool CSurfaceSettingsDlg::ReadBox(int box, double& value)
{
    CString text;
    m_boxes[box].GetWindowText(text);
    // A value opened as 2.3456 and shown as 2.35 comes back as 2.3456; without this branch every
    // OK would replace it with the rounded 2.35.
    if (text == m_openedText[box]) {
        value = m_opened[box];
        return true;
    }
    CKestrelwickApp* app = GetApp();
    // Without the application there are no units to parse with, so an edited box then fails in the
    // same way as bad text.
    value = app != nullptr ? app->GetUnitsSettings()->ParseDistance(text, 0, 0) : cogo_no_value;
    return cogo_is_valid(value);
}

void CSurfaceSettingsDlg::OnOK()
{
    const bool limit = IsDlgButtonChecked(IdLimitTinSide) == BST_CHECKED;
    double values[kBoxes] = {};
    // The grid size is read even while its box is disabled, since it is written below whether or
    // not gridding is ticked.
    for (int i = 0; i < kBoxes; ++i) {
        // A disabled maximum side is not read: no limit is written whatever it shows.
        if (i == kMaxTinSide && !limit)
            continue;
        if (!ReadBox(i, values[i])) {
            // Text that is no distance would reach the library as the
            // no-value mark: the units parser has said why; nothing is
            // written and the box can be put right.
            m_boxes[i].SetFocus();
            return;
        }
    }
    // An interval left as it opened is not set again: the library's 0
    // ("Auto", its default) is no interval the setter takes, and the user
    // never asked to change it.
    if (!IsUntouched(kContour))
        lf_set_contour_interval(values[kContour]);
    lf_set_min_elevation(values[kMinElevation]);
    lf_set_grid_size(values[kGridSize]);
    // Clearing the tick is stored as 0, which the next opening shows as no limit.
    lf_set_max_tin_side(limit ? values[kMaxTinSide] : 0.0);
    lf_set_gridded_tin(IsDlgButtonChecked(IdGriddedTin) == BST_CHECKED ? 1 : 0);
    if (CKestrelwickApp* app = GetApp()) {
        app->SetSurfacePreserveTin(IsDlgButtonChecked(IdPreserveTin) == BST_CHECKED ? 1 : 0);
        app->SetSurfaceColours(IsDlgButtonChecked(IdColourTin) == BST_CHECKED ? 1 : 0);
        // Saved after both setters, so that the new flags are the ones written.
        app->SaveSettings();
    }
    CXGDialog::OnOK();
}
