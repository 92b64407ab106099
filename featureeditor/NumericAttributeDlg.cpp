/*
 * Edits a numeric attribute's range, default and decimal places on top of the fields handled by
 * CAttributeDlg. Leaving a box scans its text into the numeric settings in m_item, and ShowValues
 * then writes those settings back to the controls. CheckBeforeFieldRules reads the settings, not
 * the boxes, so typed text counts only once OnLeaveBox has taken it.
 */
#include "featureeditor/NumericAttributeDlg.h"

#include "featureeditor/QuorrinUi.h"
#include "platform/base/FeatureListRules.h"
#include "platform/base/NumberText.h"

#include <cmath>
#include <cstdio>

namespace {

DialogTemplate MakeNumericAttributeTemplate()
{
    DialogTemplate t;
    t.id = CNumericAttributeDlg::IdTemplate;
    t.cx = 197;
    t.cy = 148;
    t.caption = "Numeric Attribute";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    AddAttributeControls(t, 7, 127);
    t.AddItem("Static", "Minimum", 0xFFFF, 7, 71, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CNumericAttributeDlg::IdMinimum, 70, 69, 60, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Maximum", 0xFFFF, 7, 87, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CNumericAttributeDlg::IdMaximum, 70, 85, 60, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Default", 0xFFFF, 7, 103, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CNumericAttributeDlg::IdDefault, 70, 101, 60, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Decimal Places", 0xFFFF, 136, 71, 54, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CNumericAttributeDlg::IdDecimalPlaces, 136, 82, 40, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}

// "%lf" of a box's text; text that does not scan leaves the value.
void ScanValue(const CString& text, double& value)
{
    // Scanning into a local keeps value intact on failure. "12.5 mm" gives 12.5, since the scan
    // stops at the first character that does not fit; an empty box or "abc" changes nothing, and
    // "inf" or "nan", which %lf accepts, fail the finite test.
    double scanned = 0.0;
    if (std::sscanf(text.c_str(), "%lf", &scanned) == 1 && std::isfinite(scanned))
        value = scanned;
}

} // namespace

BEGIN_MESSAGE_MAP(CNumericAttributeDlg, CAttributeDlg)
ON_EN_KILLFOCUS(CNumericAttributeDlg::IdMinimum, OnKillFocusValue)
ON_EN_KILLFOCUS(CNumericAttributeDlg::IdMaximum, OnKillFocusValue)
ON_EN_KILLFOCUS(CNumericAttributeDlg::IdDefault, OnKillFocusValue)
ON_CBN_SELCHANGE(CNumericAttributeDlg::IdDecimalPlaces, OnDecimalPlaces)
END_MESSAGE_MAP()

CNumericAttributeDlg::CNumericAttributeDlg(const quorrin::AttributeItem& item, CWnd* parent)
    : CAttributeDlg(IdTemplate, item, parent)
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeNumericAttributeTemplate());
}

BOOL CNumericAttributeDlg::OnInitDialog()
{
    // The list is filled before the base set-up so that ShowValues finds entries to select. Their
    // order makes an entry's index equal to its number of places.
    if (CComboBox* places = static_cast<CComboBox*>(GetDlgItem(IdDecimalPlaces)))
        for (const char* text : { "0", "1", "2", "3", "4", "5", "6" })
            places->AddString(text);
    return CAttributeDlg::OnInitDialog();
}

void CNumericAttributeDlg::ShowValues()
{
    CAttributeDlg::ShowValues();
    const quorrin::NumericSettings& n = m_item.Numeric();
    // Held to the list's 0 to 6 for display: -1 shows as 0 and 9 as 6, while the stored count
    // stays as it is.
    const int places = n.decimalPlaces < 0 ? 0 : (n.decimalPlaces > 6 ? 6 : n.decimalPlaces);
    SetDlgItemText(IdMinimum, FixedText(n.minimum, places).c_str());
    SetDlgItemText(IdMaximum, FixedText(n.maximum, places).c_str());
    SetDlgItemText(IdDefault, FixedText(n.defaultValue, places).c_str());
    if (CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IdDecimalPlaces)))
        combo->SetCurSel(places);
}

void CNumericAttributeDlg::OnKillFocusValue()
{
    const MSG* msg = GetCurrentMessage();
    // One handler serves three boxes: the low word of a WM_COMMAND wParam is the control's id.
    // Without a message, 0 goes to the default branch of OnLeaveBox.
    OnLeaveBox(msg != nullptr ? LOWORD(msg->wParam) : 0);
}

void CNumericAttributeDlg::OnLeaveBox(int id)
{
    quorrin::NumericSettings& n = m_item.Numeric();
    switch (id) {
    case IdMinimum:
        ScanValue(BoxText(id), n.minimum);
        break;
    case IdMaximum:
        ScanValue(BoxText(id), n.maximum);
        break;
    case IdDefault:
        ScanValue(BoxText(id), n.defaultValue);
        break;
    default:
        CAttributeDlg::OnLeaveBox(id);
        return;
    }
    // Text that did not scan is replaced here by the value that was kept.
    ShowValues();
}

void CNumericAttributeDlg::OnDecimalPlaces()
{
    if (CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IdDecimalPlaces))) {
        // GetCurSel gives -1 when nothing is selected, and the stored count is then left alone.
        const int selected = combo->GetCurSel();
        if (selected >= 0)
            m_item.Numeric().decimalPlaces = selected;
    }
    ShowValues();
}

bool CNumericAttributeDlg::CheckBeforeFieldRules()
{
    const quorrin::NumericSettings& n = m_item.Numeric();
    // This test has to come first: with minimum 10 and maximum 0 no default could pass the next
    // one, and the message would point at the wrong box.
    if (n.minimum > n.maximum) {
        ShowDialogError(this, "The minimum value must be less than the maximum value.", IdMinimum);
        return false;
    }
    if (n.defaultValue < n.minimum || n.defaultValue > n.maximum) {
        ShowDialogError(
            this, "The default value must be between the minimum value and the maximum value.", IdDefault);
        return false;
    }
    // The field program keeps the value in a numeric table field.
    if (featurelist::NumericFieldWidth(n.minimum, n.maximum, n.decimalPlaces) > featurelist::kMaxNumericWidth) {
        // A width equal to the limit is accepted; only one above it gets here.
        CString text;
        text.Format("The range with %d decimal places needs more than the %d characters a database field holds.",
            n.decimalPlaces, featurelist::kMaxNumericWidth);
        ShowDialogError(this, text, IdMaximum);
        return false;
    }
    return true;
}
