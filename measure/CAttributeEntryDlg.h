// The attribute entry dialog (the feature editor): the surveyor picks the
// feature of the point being stored and fills in its attributes. The
// attributes stand in a grid, one row each; the row chosen is edited in the
// box below the grid (a text box for numbers and texts, a list for menus
// and true/false values).
//
// The values are written into the feature list's option records (which the
// feature copies share); OK stores the chosen feature in the list (-1 for
// none), Cancel stores -2. The feature list writes the table record later
// (CFeatureList::StorePointAttributes).
#pragma once

#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

#include <set>

class CFeatureList;
struct AttributeDef;

class CAttributeEntryDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 26320,
        IDC_GRID = 1150,
        IDC_FEATURE_LABEL = 2001,
        IDC_FEATURE = 2002,
        IDC_VALUE_TEXT = 2003,
        IDC_VALUE_LIST = 2004,
    };

    CAttributeEntryDlg(CFeatureList* list, const CString& caption, CWnd* parent = nullptr);
    ~CAttributeEntryDlg() override;

    // Runs the dialog for the feature list's point: the runner the feature
    // list calls from CFeatureList::EditPointAttributes.
    static int RunForFeatureList(CFeatureList* list, const CString& caption);

    BOOL OnInitDialog() override;

    // The feature the combo box shows (-1 for none).
    int GetChosenFeature() const;
    // Makes `row` (0-based attribute index) the one the box below edits.
    void EditAttribute(int attribute);
    int GetEditedAttribute() const { return m_attribute; }
    CGridCtrl& GetGrid() { return m_grid; }
    CComboBox& GetFeatureBox() { return m_featureBox; }
    // The text an attribute's value shows in the grid.
    static CString ValueText(const AttributeDef& attribute);

protected:
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnFeatureChanged();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnValueTextChanged();
    afx_msg void OnValueListChanged();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void FillAttributes();
    // Sets the feature's values to their defaults, unless they describe
    // this point already.
    void PrepareValues(int feature);
    AttributeDef* CurrentAttribute();
    // A clear message for a value OK cannot take; true when all are sound.
    bool CheckValues();
    void ArrangeControls();
    // The names take a little more than half of the grid, the values the rest.
    void FitColumns();

    CFeatureList* m_list;
    CGridCtrl m_grid;
    CComboBox m_featureBox;
    CEdit m_valueText;
    CComboBox m_valueList;
    int m_feature = -1;
    int m_attribute = -1;
    int m_settingValue = 0;
    std::set<int> m_prepared;
};
