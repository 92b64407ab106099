#include "stakeout/CElevStakeDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeElevStakeTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CElevStakeDlg::IDD);
    t.cx = 150;
    t.cy = 70;
    t.AddItem("Static", "Elevation", 0xFFFF, 6, 18, 60, 9, SS_LEFT);
    t.AddItem("Edit", "", CElevStakeDlg::IdElevation, 6, 29, 112, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "Get elevation from point...", CElevStakeDlg::IdPick, 122, 28, 22, 15,
        BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeElevStakeTemplate);

} // namespace

CElevStakeDlg::CElevStakeDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CElevStakeDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Elevation Staking"));
    CXGDialog::OnInitDialog();
    // A small picking button: its long caption does not fit.
    if (CWnd* pick = GetDlgItem(IdPick))
        pick->SetWindowText("...");
    ShowElevation();
    return TRUE;
}

void CElevStakeDlg::ShowElevation()
{
    CKestrelwickApp* app = GetApp();
    m_text = app != nullptr ? app->GetUnitsSettings()->FormatDistance(m_elevation, 0, 0, 0, -1) : CString();
    if (GetSafeHwnd() != nullptr)
        SetDlgItemText(IdElevation, m_text);
}

bool CElevStakeDlg::ReadElevation()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || GetSafeHwnd() == nullptr)
        return true;
    CString text;
    GetDlgItemText(IdElevation, text);
    // The text as shown is rounded to the display precision: reading it
    // back would lose the exact elevation.
    if (text == m_text)
        return true;
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return false;
    const double value = app->GetUnitsSettings()->ParseDistance(text, 0, 0);
    // Text that cannot be read stays in the box to be mended; the parser
    // has said what it could not read.
    if (!cogo_is_valid(value))
        return false;
    m_elevation = value;
    ShowElevation();
    return true;
}

void CElevStakeDlg::OnPick()
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    CCgPoint* point = frame != nullptr ? frame->PickPointFromDatabase() : nullptr;
    if (point == nullptr)
        return;
    m_elevation = point->GetZ();
    if (!cogo_is_valid(m_elevation))
        m_elevation = cogo_no_value;
    ShowElevation();
}

BOOL CElevStakeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdPick && HIWORD(wParam) == BN_CLICKED) {
        OnPick();
        return TRUE;
    }
    if (LOWORD(wParam) == IdElevation && HIWORD(wParam) == EN_KILLFOCUS) {
        // Only a move to another control of the dialog (Tab) reads the text
        // here. OK reads it itself (a click on it would read and report a
        // refused text twice), Cancel and a closing dialog read nothing, and
        // a message box taking the focus is the report of this reading.
        CWnd* next = GetFocus();
        const HWND nextWindow = next != nullptr ? next->GetSafeHwnd() : nullptr;
        const bool toOkOrCancel = (GetButton1() != nullptr && nextWindow == GetButton1()->GetSafeHwnd())
            || (GetButton2() != nullptr && nextWindow == GetButton2()->GetSafeHwnd());
        if (nextWindow != nullptr && ::IsChild(GetSafeHwnd(), nextWindow) && !toOkOrCancel)
            ReadElevation();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CElevStakeDlg::OnOK()
{
    // Staking starts only from an elevation the box holds; a refused or
    // empty text keeps the dialog open with the text.
    CString text;
    GetDlgItemText(IdElevation, text);
    if (!ReadElevation()) {
        // The parser reported a refused text; an empty one is reported
        // here.
        text.Trim();
        if (text.IsEmpty())
            CUnitsSettings::ShowUnitParseError();
        GetDlgItem(IdElevation)->SetFocus();
        return;
    }
    CXGDialog::OnOK();
}
