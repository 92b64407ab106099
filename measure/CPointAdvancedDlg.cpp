/*
 * Shows a point's coded attributes and zone for editing, with its date for reading only. The
 * caller sets the values before the dialog opens; OnInitDialog turns the codes into list
 * selections through FillList, and OnOK turns the selections back into codes through SelectedCode.
 * The members change only in OnOK, so after a cancel the getters still return what was set.
 */
#include "measure/CPointAdvancedDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "platform/win/DialogTemplate.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

namespace {

// Lays out six label and control pairs 17 units apart, from y 18 to 103, so the last edit box ends
// at 116 within the height of 130.
DialogTemplate MakePointAdvancedTemplate()
{
    DialogTemplate t;
    t.id = CPointAdvancedDlg::IDD;
    t.cx = 160;
    t.cy = 130;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const struct {
        UINT label;
        const char* text;
        UINT control;
        const char* cls;
        DWORD style;
    } rows[] = {
        { CPointAdvancedDlg::IdLabelDate, "Date", CPointAdvancedDlg::IdDate, "Edit", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL },
        { CPointAdvancedDlg::IdLabelSurveyRole, "Survey Role", CPointAdvancedDlg::IdSurveyRole, "ComboBox",
            CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP },
        { CPointAdvancedDlg::IdLabelDtmState, "DTM State", CPointAdvancedDlg::IdDtmState, "ComboBox",
            CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP },
        { CPointAdvancedDlg::IdLabelPointType, "Point Type", CPointAdvancedDlg::IdPointType, "ComboBox",
            CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP },
        { CPointAdvancedDlg::IdLabelGeometry, "Geometry", CPointAdvancedDlg::IdGeometry, "ComboBox",
            CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP },
        // Typed digits only; a pasted text is read for its leading number.
        { CPointAdvancedDlg::IdLabelZone, "Zone", CPointAdvancedDlg::IdZone, "Edit",
            WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER },
    };
    int y = 18;
    for (const auto& row : rows) {
        t.AddItem("Static", row.text, row.label, 4, y + 2, 50, 10, SS_LEFT);
        // The class name's first letter tells the two kinds apart: for a ComboBox the height of 80
        // includes the dropped list, while an Edit gets 13.
        t.AddItem(row.cls, "", row.control, 56, y, 100, row.cls[0] == 'C' ? 80 : 13, row.style);
        y += 17;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePointAdvancedTemplate);

// FillList takes a plain function pointer, so each lookup on the application object is wrapped in
// a free function like this one.
CString AdvancedRoleName(int code)
{
    return GetApp()->GetPointRoleName(code);
}
CString AdvancedDtmName(int code)
{
    return GetApp()->GetDtmAttributeName(code);
}
CString AdvancedTypeName(int code)
{
    return GetApp()->GetPointTypeName(code);
}
CString AdvancedGeometryName(int code)
{
    return GetApp()->GetGeometryName(code);
}

// The lists' items in the order the page shows them.
constexpr int kRoleOrder[] = { 0, 5, 4, 7, 1, 3, 2, 6 };
// These are codes, not positions: the third item here carries code 12. Reordering a table changes
// the display only, because the code travels as item data.
constexpr int kDtmOrder[] = { 0, 1, 12, 2 };
constexpr int kTypeOrder[] = { 0, 2, 1, 3 };
constexpr int kGeometryOrder[] = { 0, 1, 2 };

} // namespace

CPointAdvancedDlg::CPointAdvancedDlg()
    : CXGDialog(IDD, nullptr)
{
}

CPointAdvancedDlg::~CPointAdvancedDlg() = default;

void CPointAdvancedDlg::FillList(CComboBox& list, const int* codes, int count, CString (*name)(int), int held)
{
    list.ResetContent();
    for (int i = 0; i < count; ++i) {
        const int index = list.AddString(name(codes[i]));
        // The code is stored at the index AddString returned, so it stays with its name wherever
        // the list puts the item.
        list.SetItemData(index, static_cast<DWORD_PTR>(static_cast<intptr_t>(codes[i])));
        if (codes[i] == held)
            list.SetCurSel(index);
    }
}

int CPointAdvancedDlg::SelectedCode(const CComboBox& list, int held)
{
    const int selected = list.GetCurSel();
    // A value that matched no item stays as it was.
    if (selected < 0)
        return held;
    // Undoes the widening done in FillList; going through intptr_t keeps the sign of a negative
    // code.
    return static_cast<int>(static_cast<intptr_t>(list.GetItemData(selected)));
}

BOOL CPointAdvancedDlg::OnInitDialog()
{
    SetCaption(LoadStr(23769, "Advanced Settings"));
    SetHelpTopic("Store_Edit_Points.htm");
    CXGDialog::OnInitDialog();
    m_dateBox.SubclassDlgItem(IdDate, this);
    m_roleList.SubclassDlgItem(IdSurveyRole, this);
    m_dtmList.SubclassDlgItem(IdDtmState, this);
    m_typeList.SubclassDlgItem(IdPointType, this);
    m_geometryList.SubclassDlgItem(IdGeometry, this);
    m_zoneBox.SubclassDlgItem(IdZone, this);
    // The lists must be subclassed before they are filled, and each held code must be set before
    // the dialog opens to be selected here.
    FillList(m_roleList, kRoleOrder, static_cast<int>(std::size(kRoleOrder)), &AdvancedRoleName, m_role);
    FillList(m_dtmList, kDtmOrder, static_cast<int>(std::size(kDtmOrder)), &AdvancedDtmName, m_dtm);
    FillList(m_typeList, kTypeOrder, static_cast<int>(std::size(kTypeOrder)), &AdvancedTypeName, m_pointType);
    FillList(m_geometryList, kGeometryOrder, static_cast<int>(std::size(kGeometryOrder)), &AdvancedGeometryName,
        m_geometry);
    CString zone;
    zone.Format("%d", m_zone);
    m_zoneBox.SetActions(256, nullptr);
    m_zoneBox.SetWindowText(zone);
    m_dateBox.SetWindowText(m_date);
    return TRUE;
}

void CPointAdvancedDlg::OnOK()
{
    m_role = SelectedCode(m_roleList, m_role);
    m_dtm = SelectedCode(m_dtmList, m_dtm);
    m_pointType = SelectedCode(m_typeList, m_pointType);
    m_geometry = SelectedCode(m_geometryList, m_geometry);
    // A fraction is cut, not rounded: a pasted 12.7 gives zone 12.
    m_zone = static_cast<int>(std::trunc(CUnitsSettings::ParseLeadingNumber(m_zoneBox.GetWindowTextString())));
    // The base class comes last, since the controls must still be there while they are read.
    CXGDialog::OnOK();
}
