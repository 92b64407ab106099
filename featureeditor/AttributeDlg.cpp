/*
 * Runs what the attribute dialogs have in common on a copy of the attribute, so the caller's own
 * stays as it was until ApplyTo. Leaving a box cleans its text, stores it in the copy and writes
 * the boxes anew. OK does the same for the box that still has the focus, takes the entry type from
 * the radio buttons, and closes the dialog only when the checks pass.
 */
#include "featureeditor/AttributeDlg.h"

#include "featureeditor/QuorrinUi.h"
#include "platform/base/FeatureListRules.h"

using quorrin::AttributeItem;

void AddAttributeControls(DialogTemplate& t, int top, int buttonsTop, int right)
{
    t.AddItem("Static", "Description", 0xFFFF, 7, top + 2, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CAttributeDlg::IdDescription, 70, top, 120, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Database Field", 0xFFFF, 7, top + 18, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CAttributeDlg::IdDatabaseField, 70, top + 16, 60, 12,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE);
    t.AddItem("Button", "Entry Type", 0xFFFF, 7, top + 32, 183, 24, BS_GROUPBOX);
    // WS_GROUP here and on OK bounds the radio group, so choosing one of the three clears the
    // others. Their IDs must stay consecutive, as the entry type is the distance from IdNormal.
    t.AddItem("Button", "Normal", CAttributeDlg::IdNormal, 14, top + 43, 50, 10,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Required", CAttributeDlg::IdRequired, 70, top + 43, 50, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "Not Permitted", CAttributeDlg::IdNotPermitted, 126, top + 43, 60, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "OK", IDOK, right - 104, buttonsTop, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Cancel", IDCANCEL, right - 50, buttonsTop, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
}

BEGIN_MESSAGE_MAP(CAttributeDlg, CQuorrinDialog)
ON_EN_KILLFOCUS(CAttributeDlg::IdDescription, OnKillFocusBox)
ON_EN_KILLFOCUS(CAttributeDlg::IdDatabaseField, OnKillFocusBox)
END_MESSAGE_MAP()

CAttributeDlg::CAttributeDlg(UINT templateId, const AttributeItem& item, CWnd* parent)
    : CQuorrinDialog(templateId, parent)
    , m_item(item)
{
}

BOOL CAttributeDlg::OnInitDialog()
{
    CQuorrinDialog::OnInitDialog();
    if (CEdit* field = static_cast<CEdit*>(GetDlgItem(IdDatabaseField)))
        field->LimitText(10);
    const int entry = m_item.entryType;
    // Entry type 2 gives 1027 + 2 = 1029, Not Permitted. A value outside 0 to 2 passes 0, which
    // leaves the three buttons clear, and OnOK then keeps that value unless the user picks one.
    CheckRadioButton(IdNormal, IdNotPermitted, entry >= 0 && entry <= 2 ? IdNormal + entry : 0);
    ShowValues();
    return TRUE;
}

CString CAttributeDlg::BoxText(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    return text;
}

void CAttributeDlg::ShowValues()
{
    SetDlgItemText(IdDescription, m_item.description);
    SetDlgItemText(IdDatabaseField, m_item.databaseField);
}

void CAttributeDlg::OnKillFocusBox()
{
    const MSG* msg = GetCurrentMessage();
    OnLeaveBox(msg != nullptr ? LOWORD(msg->wParam) : 0);
}

void CAttributeDlg::OnLeaveBox(int id)
{
    if (id == IdDescription) {
        m_item.description = quorrin::RemoveCommas(BoxText(IdDescription));
        // Made from the description only while empty, so a name already entered survives later
        // edits of the description; clearing it lets the next change of description supply a new
        // one.
        if (m_item.databaseField.IsEmpty())
            m_item.databaseField = quorrin::MakeDatabaseField(m_item.description);
    } else if (id == IdDatabaseField) {
        CString field = BoxText(IdDatabaseField);
        field.MakeUpper();
        // Commas go before the cut, so they use up none of the ten places: "ABCDE,FGHIJK" becomes
        // "ABCDEFGHIJ".
        m_item.databaseField = quorrin::RemoveCommas(field).Left(10);
    } else {
        return;
    }
    ShowValues();
}

bool CAttributeDlg::CheckDatabaseField()
{
    if (m_item.description.IsEmpty()) {
        ShowDialogError(this, "A description is required.", IdDescription);
        return false;
    }
    const CString& field = m_item.databaseField;
    if (field.IsEmpty()) {
        ShowDialogError(this, "A database field is required.", IdDatabaseField);
        return false;
    }
    // The field program's tables take letters A-Z, digits and '_' only.
    // Checked as if it began with a letter: a digit or '_' first has a
    // message of its own below.
    if (field.FindOneOf(quorrin::kFieldCharacterSet) >= 0 || !featurelist::IsTableFieldName("A" + field.Mid(1).str())) {
        ShowDialogError(this, "Invalid character in database field.", IdDatabaseField);
        return false;
    }
    if (field.CompareNoCase("NAME") == 0) {
        ShowDialogError(this, "The database field 'name' is reserved and cannot be used.", IdDatabaseField);
        return false;
    }
    // "1AB" was tested above as "AAB", so its leading digit is caught here. Reading field[0]
    // relies on the empty check having returned earlier.
    if (field[0] >= '0' && field[0] <= '9') {
        ShowDialogError(this, "The database field cannot start with a number.", IdDatabaseField);
        return false;
    }
    if (field[0] == '_') {
        ShowDialogError(this, "The database field must start with a letter.", IdDatabaseField);
        return false;
    }
    return true;
}

void CAttributeDlg::OnOK()
{
    // A value confirmed with Enter is taken as a click on OK would take it.
    const HWND focus = ::GetFocus();
    if (focus != nullptr && ::GetParent(focus) == GetSafeHwnd())
        OnLeaveBox(::GetDlgCtrlID(focus));
    const int checked = GetCheckedRadioButton(IdNormal, IdNotPermitted);
    if (checked != 0)
        m_item.entryType = checked - IdNormal;
    // The first check to fail stops the rest, so the user gets one message at a time and the
    // dialog stays open with the edits kept in m_item.
    if (!CheckBeforeFieldRules() || !CheckDatabaseField() || !CheckAfterFieldRules())
        return;
    CQuorrinDialog::OnOK();
}
