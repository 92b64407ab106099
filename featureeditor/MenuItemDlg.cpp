/*
 * Asks for the text of one menu item and hands it back through GetText. OnKillFocusText moves the
 * box's text into m_text without commas, and OnOK runs it once more before accepting a text that
 * is not empty.
 */
#include "featureeditor/MenuItemDlg.h"

#include "featureeditor/FeatureItem.h"
#include "featureeditor/QuorrinUi.h"

namespace {

DialogTemplate MakeMenuItemTemplate()
{
    DialogTemplate t;
    t.id = CMenuItemDlg::IdTemplate;
    t.cx = 197;
    t.cy = 48;
    t.caption = "Menu Item";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Menu Item", 0xFFFF, 7, 9, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CMenuItemDlg::IdText, 60, 7, 130, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "OK", IDOK, 86, 27, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Cancel", IDCANCEL, 140, 27, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(CMenuItemDlg, CDialog)
ON_EN_KILLFOCUS(CMenuItemDlg::IdText, OnKillFocusText)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CMenuItemDlg::CMenuItemDlg(const CString& text, CWnd* parent)
    : CDialog(IdTemplate, parent)
    , m_text(text)
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeMenuItemTemplate());
}

BOOL CMenuItemDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IdText, m_text);
    return TRUE;
}

void CMenuItemDlg::OnKillFocusText()
{
    CString text;
    GetDlgItemText(IdText, text);
    // A comma ends a field in the feature list file, so one left here would split the item's text;
    // the box is then rewritten to show what is kept.
    m_text = quorrin::RemoveCommas(text);
    SetDlgItemText(IdText, m_text);
}

BOOL CMenuItemDlg::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}

void CMenuItemDlg::OnOK()
{
    // Leaving the box takes its text (and removes its commas).
    if (CWnd* ok = GetDlgItem(IDOK))
        GotoDlgCtrl(ok);
    // Called directly because no focus change is reported when OK already has the focus. A text of
    // commas alone ends up empty and is refused below.
    OnKillFocusText();
    if (m_text.IsEmpty()) {
        ShowDialogError(this, "A menu item is required.", IdText);
        return;
    }
    CDialog::OnOK();
}
