// CZoneModifierDlg: the zone editor. It shows one template zone (read-only)
// and edits its slope, width and cut/fill modifiers, one list per page of
// its grid. The zone is edited in place; Cancel puts back the copy taken
// when editing began. The template editor opens it for its selected zone
// and is shown and refreshed again when it closes.
#pragma once

#include "ui/XGDialog.h"

#include <memory>

class CGradeModelEditorDlg;
class CGridCtrl;
class CToolButton;
class CZone;
struct NMHDR;

class CZoneModifierDlg : public CXGDialog {
    DECLARE_DYNAMIC(CZoneModifierDlg)
public:
    enum : UINT {
        IDD = 2788,
        IddHandheld = 2628,
        IdGrid = 1150,
        IdSlopes = 2618,
        IdWidths = 2619,
        IdCutFill = 1610,
        IdAdd = 2587,
        IdClear = 1602,
        IdDelete = 1721,
    };
    // The pages of the grid.
    enum Page : int {
        kPageZone = 0,
        kPageSlopes = 1,
        kPageWidths = 2,
        kPageCutFill = 3,
    };

    explicit CZoneModifierDlg(CWnd* parent = nullptr);
    ~CZoneModifierDlg() override;
    CZoneModifierDlg(const CZoneModifierDlg&) = delete;
    CZoneModifierDlg& operator=(const CZoneModifierDlg&) = delete;

    BOOL OnInitDialog() override;
    // Starts editing `zone` on the zone page; `templateEditor` is shown
    // again when the editor closes.
    void SetZone(CZone* zone, CGradeModelEditorDlg* templateEditor);
    // Fills the grid for the current page.
    void ShowPage();
    // Page button captions with their counts, their check states, and the
    // enabling of Add, Clear and Delete.
    void UpdateButtons();

    int GetPage() const { return m_page; }
    int GetSelectedIndex() const { return m_selected; }
    CZone* GetZone() const { return m_zone; }
    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CToolButton* GetToolButton(UINT id) const;

    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSlopes();
    afx_msg void OnWidths();
    afx_msg void OnCutFill();
    afx_msg void OnAdd();
    afx_msg void OnClear();
    afx_msg void OnDelete();

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // A page button pressed: its page when it is now checked, else the
    // zone page.
    void OnPageButton(UINT id, int page);
    void FillZonePage();
    void FillModifierRow(int row);
    // The modifier of a data row (its item data), or null.
    void* RowModifier(int row) const;
    void ApplyEntry(int row, int col, const CString& text);
    // The number of modifiers of a page's list.
    int ModifierCount(int page) const;
    void Close();

    std::unique_ptr<CToolButton> m_slopes, m_widths, m_cutFill, m_add, m_clear, m_delete;
    std::unique_ptr<CGridCtrl> m_grid;
    CZone* m_zone = nullptr;
    std::unique_ptr<CZone> m_backup;
    CGradeModelEditorDlg* m_templateEditor = nullptr;
    int m_page = kPageZone;
    int m_selected = -1;
    int m_arrange = 1;
};
