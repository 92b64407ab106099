// GIS attribute entry: the surveyor picks the feature a point belongs to and
// types its attribute values into the grid below the feature list, one row
// per attribute (name and type icon, then the value): numbers and texts are
// edited in the cell, menus in a drop-down list over the cell, true/false
// values in a check cell. OK checks every value against its definition and
// writes the values back into the feature list's working copy of the
// feature; the feature list keeps them, with the chosen feature (-1 for
// "<None>"; -2 after Cancel), until the store/edit point dialog commits them.
#pragma once

#include "platform/grid/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "ui/XGDialog.h"

#include <memory>

class CFeatureList;
struct AttributeDef;
struct FeatureDef;

class CAttributeEntryDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 518,
        IDC_GRID = 1150,
        IDC_FEATURE = 1571,
        IDC_FEATURE_LABEL = 1572,
        IDC_MENU_CELL = 1573,
    };
    // The icons of bitmap 1437: not permitted, then numeric, text, menu and
    // true/false attributes.
    enum : int {
        IconNotPermitted = 2,
        IconNumeric = 5,
        IconText = 6,
        IconMenu = 7,
        IconTrueFalse = 8,
    };
    enum : UINT { IDB_ATTRIBUTE_ICONS = 1437 };

    CAttributeEntryDlg(CFeatureList* list, const CString& caption, CWnd* parent = nullptr);
    ~CAttributeEntryDlg() override;

    // Runs the dialog for the feature list's point: the runner the feature
    // list calls from CFeatureList::EditPointAttributes.
    static int RunForFeatureList(CFeatureList* list, const CString& caption);

    BOOL OnInitDialog() override;

    // The feature the combo box shows (-1 for none).
    int GetChosenFeature() const;
    CGridCtrl& GetGrid() { return m_grid; }
    CComboBox& GetFeatureBox() { return m_featureBox; }
    // The drop-down list of the menu cell being edited (hidden otherwise).
    CComboBox& GetMenuCell() { return m_menuCell; }
    // A check cell's state (0 for a row without one).
    int GetCheck(int row);
    // The rows' value texts, for the grid and for tests.
    CString GetValueText(int row) { return m_grid.GetItemText(row, 1); }
    // Fills the grid from the feature the Feature list selects.
    void FillGrid();

protected:
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnFeatureChanged();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnMenuCellChanged();
    afx_msg void OnMenuCellKillFocus();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The attribute of a grid row in the working feature.
    AttributeDef* AttributeAt(int row);
    // Shows the drop-down list of a menu row over its value cell.
    void OpenMenuCell(int row);
    void CloseMenuCell();
    // The first failing attribute: its message, its cell shown and chosen.
    void RefuseRow(int row, const CString& title, const CString& message);
    void ArrangeControls();
    void FitColumns();

    CFeatureList* m_list;
    CGridCtrl m_grid;
    CComboBox m_featureBox;
    CComboBox m_menuCell;
    CImageList m_icons;
    // A copy of the feature the Feature list selects (sharing its arrays).
    std::unique_ptr<FeatureDef> m_working;
    std::shared_ptr<const CGridCellKind> m_checkKind;
    int m_showDefaults = 0;
    int m_firstPaint = 1;
    int m_menuRow = -1;
};
