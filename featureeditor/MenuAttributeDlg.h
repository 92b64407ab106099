// The Menu Attribute dialog. Its items are the attribute's own list, edited
// in place: item changes take effect at once and Cancel does not undo them
// (Cancel undoes the description, database field and entry type only).
#pragma once

#include "featureeditor/AttributeDlg.h"
#include "platform/grid/GridCtrl.h"

class CMenuAttributeDlg : public CAttributeDlg {
public:
    enum : UINT {
        IdTemplate = 134,
        IdItems = 1026,
        IdAddItem = 1030,
        IdEditItem = 1031,
        IdDeleteItem = 1032,
        IdMoveUp = 1033,
        IdMoveDown = 1034,
        IdSetDefault = 1035
    };

    // `target` is the attribute whose item list the dialog edits; it must
    // outlive the dialog.
    explicit CMenuAttributeDlg(quorrin::AttributeItem& target, CWnd* parent = nullptr);

    void ApplyTo(quorrin::AttributeItem& target) const override;

    CGridCtrl& GetItemGrid() { return m_grid; }
    // The selected item, -1 when none.
    int GetSelectedItem() const { return m_selected; }

protected:
    BOOL OnInitDialog() override;
    bool CheckAfterFieldRules() override;

    afx_msg void OnGridClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnGridDblClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnAddItem();
    afx_msg void OnEditItem();
    afx_msg void OnDeleteItem();
    afx_msg void OnSetDefault();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    DECLARE_MESSAGE_MAP()

    // Fills the grid from the list and selects `selected` (-1: none).
    void RefreshItems(int selected);
    void MoveSelected(int step);

    quorrin::MenuSettings& m_items;
    CGridCtrl m_grid;
    int m_selected = -1;
};
