/*
 * Edits the default of a true/false attribute through a two-entry drop-down list. The position in
 * the list stands for the value, 0 for False and 1 for True, so filling, showing and reading the
 * list must keep the same order. A choice is written to m_item at once.
 */
#include "featureeditor/TrueFalseAttributeDlg.h"

namespace {

DialogTemplate MakeTrueFalseAttributeTemplate()
{
    DialogTemplate t;
    t.id = CTrueFalseAttributeDlg::IdTemplate;
    t.cx = 197;
    t.cy = 110;
    t.caption = "True/False Attribute";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    AddAttributeControls(t, 7, 89);
    t.AddItem("Static", "Default", 0xFFFF, 7, 71, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CTrueFalseAttributeDlg::IdDefault, 70, 69, 60, 40,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(CTrueFalseAttributeDlg, CAttributeDlg)
ON_CBN_SELCHANGE(CTrueFalseAttributeDlg::IdDefault, OnDefaultChosen)
END_MESSAGE_MAP()

CTrueFalseAttributeDlg::CTrueFalseAttributeDlg(const quorrin::AttributeItem& item, CWnd* parent)
    : CAttributeDlg(IdTemplate, item, parent)
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeTrueFalseAttributeTemplate());
}

BOOL CTrueFalseAttributeDlg::OnInitDialog()
{
    // The entries go in before the base class's OnInitDialog, so that they exist whenever
    // ShowValues selects one; SetCurSel on an empty list selects nothing.
    if (CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IdDefault))) {
        combo->AddString("False");
        combo->AddString("True");
    }
    const BOOL result = CAttributeDlg::OnInitDialog();
    if (CWnd* required = GetDlgItem(IdRequired))
        required->EnableWindow(FALSE);
    return result;
}

void CTrueFalseAttributeDlg::ShowValues()
{
    CAttributeDlg::ShowValues();
    if (CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IdDefault)))
        combo->SetCurSel(m_item.TrueFalse().defaultValue ? 1 : 0);
}

void CTrueFalseAttributeDlg::OnDefaultChosen()
{
    // False is stored for any position but 1, including the -1 that GetCurSel gives when nothing
    // is selected.
    if (CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IdDefault)))
        m_item.TrueFalse().defaultValue = combo->GetCurSel() == 1;
}
