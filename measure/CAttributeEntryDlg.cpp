#include "measure/CAttributeEntryDlg.h"

#include "foundation/LoadStr.h"
#include "records/CFeatureList.h"
#include "shell/MessageDlg.h"

#include <cstdlib>

namespace {

DialogTemplate MakeAttributeEntryTemplate()
{
    DialogTemplate t;
    t.id = CAttributeEntryDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Feature", CAttributeEntryDlg::IDC_FEATURE_LABEL, 4, 16, 36, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CAttributeEntryDlg::IDC_FEATURE, 42, 14, 110, 100,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CAttributeEntryDlg::IDC_GRID, 4, 30, 150, 80, WS_TABSTOP | WS_BORDER);
    t.AddItem("Edit", "", CAttributeEntryDlg::IDC_VALUE_TEXT, 4, 114, 150, 13,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("ComboBox", "", CAttributeEntryDlg::IDC_VALUE_LIST, 4, 114, 150, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAttributeEntryTemplate);

CString FormatNumber(double value, int decimals)
{
    CString text;
    text.Format("%.*f", decimals < 0 ? 0 : decimals, value);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CAttributeEntryDlg, CXGDialog)
ON_CBN_SELCHANGE(CAttributeEntryDlg::IDC_FEATURE, OnFeatureChanged)
ON_NOTIFY(NM_CLICK, CAttributeEntryDlg::IDC_GRID, OnGridClick)
ON_EN_CHANGE(CAttributeEntryDlg::IDC_VALUE_TEXT, OnValueTextChanged)
ON_CBN_SELCHANGE(CAttributeEntryDlg::IDC_VALUE_LIST, OnValueListChanged)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAttributeEntryDlg::CAttributeEntryDlg(CFeatureList* list, const CString& caption, CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_list(list)
{
    SetCaption(caption);
    SetButtonLayout(1);
    SetBodyWindow(&m_grid);
}

CAttributeEntryDlg::~CAttributeEntryDlg() = default;

int CAttributeEntryDlg::RunForFeatureList(CFeatureList* list, const CString& caption)
{
    CAttributeEntryDlg dlg(list, caption);
    return dlg.DoModal();
}

BOOL CAttributeEntryDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    m_featureBox.SubclassDlgItem(IDC_FEATURE, this);
    m_valueText.SubclassDlgItem(IDC_VALUE_TEXT, this);
    m_valueList.SubclassDlgItem(IDC_VALUE_LIST, this);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_prepared.clear();
    if (m_list != nullptr) {
        // The values of the point's own record, and those entered in an
        // earlier run for this point, are kept.
        if (m_list->GetCurrentFeature() >= 0)
            m_prepared.insert(m_list->GetCurrentFeature());
        if (m_list->GetSelectedFeature() >= 0)
            m_prepared.insert(m_list->GetSelectedFeature());
        m_list->FillFeatureCombo(m_featureBox);
    }
    OnFeatureChanged();
    m_featureBox.SetFocus();
    RequestArrange();
    return FALSE;
}

int CAttributeEntryDlg::GetChosenFeature() const
{
    const int index = m_featureBox.GetCurSel();
    if (index < 0)
        return -1;
    return static_cast<int>(static_cast<intptr_t>(m_featureBox.GetItemData(index)));
}

void CAttributeEntryDlg::PrepareValues(int feature)
{
    if (m_list == nullptr || feature < 0 || m_prepared.count(feature) != 0)
        return;
    m_prepared.insert(feature);
    FeatureDef def;
    m_list->GetFeature(def, feature);
    if (!def.attributes)
        return;
    for (AttributeDef& attribute : *def.attributes) {
        if (attribute.numericOptions)
            for (NumericOption& option : *attribute.numericOptions)
                option.value = option.defaultValue;
        if (attribute.textOptions)
            for (TextOption& option : *attribute.textOptions)
                option.value = option.defaultText;
        if (attribute.menuItems)
            for (MenuItem& item : *attribute.menuItems)
                item.chosen = item.isDefault != 0 ? 1 : 0;
        if (attribute.trueFalseOptions)
            for (TrueFalseOption& option : *attribute.trueFalseOptions)
                option.value = option.defaultValue;
    }
}

CString CAttributeEntryDlg::ValueText(const AttributeDef& attribute)
{
    switch (attribute.kind) {
    case AttributeNumeric:
        if (attribute.numericOptions && !attribute.numericOptions->empty()) {
            const NumericOption& option = attribute.numericOptions->front();
            return FormatNumber(option.value, option.decimals);
        }
        break;
    case AttributeText:
        if (attribute.textOptions && !attribute.textOptions->empty())
            return attribute.textOptions->front().value;
        break;
    case AttributeMenu:
        if (attribute.menuItems) {
            CString chosen;
            for (const MenuItem& item : *attribute.menuItems)
                if (item.chosen)
                    chosen = item.text;
            return chosen;
        }
        break;
    case AttributeTrueFalse:
        if (attribute.trueFalseOptions && !attribute.trueFalseOptions->empty())
            return attribute.trueFalseOptions->front().value == 1 ? CString("True") : CString("False");
        break;
    default:
        break;
    }
    return CString();
}

void CAttributeEntryDlg::FillAttributes()
{
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(1);
    m_grid.SetRowCount(1);
    m_grid.SetItemText(0, 0, "Attribute");
    m_grid.SetItemText(0, 1, "Value");
    FeatureDef def;
    if (m_list != nullptr)
        m_list->GetFeature(def, m_feature);
    if (def.attributes) {
        for (const AttributeDef& attribute : *def.attributes) {
            CString name = attribute.name;
            if (attribute.entryType == 1)
                name += " *";
            const int row = m_grid.InsertRow(name);
            m_grid.SetItemText(row, 1, ValueText(attribute));
            if (attribute.entryType == 2)
                m_grid.SetItemFgColour(row, 1, RGB(128, 128, 128));
        }
    }
    FitColumns();
    m_grid.Invalidate();
}

void CAttributeEntryDlg::OnFeatureChanged()
{
    m_feature = GetChosenFeature();
    PrepareValues(m_feature);
    FillAttributes();
    EditAttribute(m_grid.GetRowCount() > 1 ? 0 : -1);
}

AttributeDef* CAttributeEntryDlg::CurrentAttribute()
{
    if (m_list == nullptr || m_feature < 0 || m_attribute < 0)
        return nullptr;
    FeatureDef def;
    m_list->GetFeature(def, m_feature);
    if (!def.attributes || m_attribute >= static_cast<int>(def.attributes->size()))
        return nullptr;
    // The copy shares the attribute array with the list.
    return &(*def.attributes)[static_cast<size_t>(m_attribute)];
}

void CAttributeEntryDlg::EditAttribute(int attribute)
{
    m_attribute = attribute;
    AttributeDef* def = CurrentAttribute();
    ++m_settingValue;
    const bool list = def != nullptr && (def->kind == AttributeMenu || def->kind == AttributeTrueFalse);
    m_valueText.ShowWindow(def != nullptr && !list ? SW_SHOW : SW_HIDE);
    m_valueList.ShowWindow(list ? SW_SHOW : SW_HIDE);
    if (def != nullptr) {
        const bool permitted = def->entryType != 2;
        if (list) {
            m_valueList.ResetContent();
            int selected = 0;
            if (def->kind == AttributeMenu) {
                m_valueList.AddString("");
                if (def->menuItems)
                    for (size_t i = 0; i < def->menuItems->size(); ++i) {
                        m_valueList.AddString((*def->menuItems)[i].text);
                        if ((*def->menuItems)[i].chosen)
                            selected = static_cast<int>(i) + 1;
                    }
            } else {
                m_valueList.AddString("False");
                m_valueList.AddString("True");
                selected = def->trueFalseOptions && !def->trueFalseOptions->empty()
                        && def->trueFalseOptions->front().value == 1
                    ? 1
                    : 0;
            }
            m_valueList.SetCurSel(selected);
            m_valueList.EnableWindow(permitted);
        } else {
            const int limit = def->kind == AttributeText && def->textOptions && !def->textOptions->empty()
                ? def->textOptions->front().maximumLength
                : 0;
            m_valueText.SetLimitText(limit > 0 ? static_cast<UINT>(limit) : 0u);
            m_valueText.SetWindowText(ValueText(*def));
            m_valueText.EnableWindow(permitted);
        }
        m_grid.SetSelectedRange(attribute + 1, 0, attribute + 1, 1, TRUE);
        m_grid.SetFocusCell(attribute + 1, 0);
    }
    --m_settingValue;
}

void CAttributeEntryDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(header);
    if (view->iRow > 0)
        EditAttribute(view->iRow - 1);
}

void CAttributeEntryDlg::OnValueTextChanged()
{
    AttributeDef* def = CurrentAttribute();
    if (m_settingValue != 0 || def == nullptr || def->entryType == 2)
        return;
    CString text;
    m_valueText.GetWindowText(text);
    if (def->kind == AttributeNumeric && def->numericOptions && !def->numericOptions->empty())
        def->numericOptions->front().value = std::atof(text);
    else if (def->kind == AttributeText && def->textOptions && !def->textOptions->empty())
        def->textOptions->front().value = text;
    m_grid.SetItemText(m_attribute + 1, 1, ValueText(*def));
    m_grid.RedrawRow(m_attribute + 1);
}

void CAttributeEntryDlg::OnValueListChanged()
{
    AttributeDef* def = CurrentAttribute();
    if (m_settingValue != 0 || def == nullptr || def->entryType == 2)
        return;
    const int selected = m_valueList.GetCurSel();
    if (def->kind == AttributeMenu && def->menuItems) {
        for (size_t i = 0; i < def->menuItems->size(); ++i)
            (*def->menuItems)[i].chosen = static_cast<int>(i) + 1 == selected ? 1 : 0;
    } else if (def->kind == AttributeTrueFalse && def->trueFalseOptions && !def->trueFalseOptions->empty()) {
        def->trueFalseOptions->front().value = selected == 1 ? 1 : 0;
    }
    m_grid.SetItemText(m_attribute + 1, 1, ValueText(*def));
    m_grid.RedrawRow(m_attribute + 1);
}

bool CAttributeEntryDlg::CheckValues()
{
    if (m_list == nullptr || m_feature < 0)
        return true;
    FeatureDef def;
    m_list->GetFeature(def, m_feature);
    CMessageDlg box(GetCaption(), this);
    // The table name comes from the feature list file and names a file in
    // the project folder.
    if (!CFeatureList::IsValidTableName(def.tableName)) {
        box.ShowOk("The attribute table name \"" + def.tableName
            + "\" cannot name a file of the project folder; the attributes of " + def.description
            + " cannot be stored.");
        return false;
    }
    if (!def.attributes)
        return true;
    for (size_t i = 0; i < def.attributes->size(); ++i) {
        const AttributeDef& attribute = (*def.attributes)[i];
        if (attribute.entryType == 2)
            continue;
        if (attribute.kind == AttributeNumeric && attribute.numericOptions
            && !attribute.numericOptions->empty()) {
            const NumericOption& option = attribute.numericOptions->front();
            if (option.maximum > option.minimum
                && (option.value < option.minimum || option.value > option.maximum)) {
                box.ShowOk(attribute.name + " must lie between "
                    + FormatNumber(option.minimum, option.decimals) + " and "
                    + FormatNumber(option.maximum, option.decimals) + ".");
                EditAttribute(static_cast<int>(i));
                return false;
            }
        }
        if (attribute.entryType == 1 && attribute.kind != AttributeNumeric
            && attribute.kind != AttributeTrueFalse && ValueText(attribute).IsEmpty()) {
            box.ShowOk(attribute.name + " is required.");
            EditAttribute(static_cast<int>(i));
            return false;
        }
    }
    return true;
}

void CAttributeEntryDlg::OnOK()
{
    m_feature = GetChosenFeature();
    if (!CheckValues())
        return;
    if (m_list != nullptr)
        m_list->SetSelectedFeature(m_feature);
    CXGDialog::OnOK();
}

void CAttributeEntryDlg::OnCancel()
{
    if (m_list != nullptr)
        m_list->SetSelectedFeature(-2);
    CXGDialog::OnCancel();
}

void CAttributeEntryDlg::ArrangeControls()
{
    CRect content;
    GetClientRect(&content);
    ArrangeFrame(content);
    m_rearrange = 0;
    const int width = content.Width();
    const int top = content.top + 3;
    if (CWnd* label = GetDlgItem(IDC_FEATURE_LABEL))
        label->MoveWindow(content.left + 4, top + 4, 54, 16, TRUE);
    if (m_featureBox.GetSafeHwnd() != nullptr)
        m_featureBox.MoveWindow(content.left + 60, top, width - 64, 200, TRUE);
    const int valueTop = content.bottom - 26;
    if (m_grid.GetSafeHwnd() != nullptr) {
        m_grid.MoveWindow(content.left + 2, top + 28, width - 4, valueTop - 3 - (top + 28), TRUE);
        m_grid.ShowWindow(SW_SHOW);
        FitColumns();
    }
    if (m_valueText.GetSafeHwnd() != nullptr)
        m_valueText.MoveWindow(content.left + 2, valueTop, width - 4, 22, TRUE);
    if (m_valueList.GetSafeHwnd() != nullptr)
        m_valueList.MoveWindow(content.left + 2, valueTop, width - 4, 160, TRUE);
}

void CAttributeEntryDlg::FitColumns()
{
    CRect client;
    m_grid.GetClientRect(&client);
    const int names = client.Width() * 55 / 100;
    m_grid.SetColumnWidth(0, names);
    m_grid.SetColumnWidth(1, client.Width() - names - 1);
    m_grid.ResetScrollBars();
}

void CAttributeEntryDlg::OnPaint()
{
    if (IsArrangeRequested())
        ArrangeControls();
    Default();
}
