// CMenuDlg: a menu page, the program's way of offering a list of actions on
// a small touch screen: a modal dialog whose client area is filled with
// large buttons, one per entry, each with its icon and text, in one or two
// columns and scrolled when they do not fit (CMenuButtonPane). The caller
// adds the entries, runs the page and reads which entry was picked.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

#include <memory>
#include <vector>

class CMenuButtonPane;
class CToolButton;

class CMenuDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2811, IdFirstEntry = 50000 };
    // Run's answer when an entry was picked.
    enum : int { Picked = 8 };

    explicit CMenuDlg(CWnd* parent = nullptr);
    ~CMenuDlg() override;

    // Appends an entry; answers its list index (0 for the first).
    int AddEntry(const CString& text, int callerIndex, int iconId);
    int GetEntryCount() const { return static_cast<int>(m_texts.size()); }
    CString GetEntryText(int listIndex) const;
    int GetEntryIcon(int listIndex) const;
    // 1 lets the entries run down two columns.
    void SetTwoColumns(int on) { m_twoColumns = on; }
    int GetTwoColumns() const { return m_twoColumns; }
    // 1 puts the number icons on the first twelve entries and lets the keys
    // 1 to 9, A, B and C pick them.
    void SetNumberedShortcuts(int on) { m_numberedShortcuts = on; }
    int GetNumberedShortcuts() const { return m_numberedShortcuts; }

    // Runs the page modally: Picked when an entry was picked, IDOK for
    // bottom button 1 (only with `bottomButtons` 1), IDCANCEL for bottom
    // button 2 or Escape.
    virtual int Run(int bottomButtons);
    // The caller's index and the list index of the picked entry, -1 for none.
    int GetPickedIndex() const;
    int GetPickedListIndex() const { return m_picked; }
    // Picks the entry at `listIndex` (ignored outside the list). The page
    // ends once the handler that picked has returned: a button's own
    // command must not destroy the pane it runs in.
    void PickEntry(int listIndex);
    CMenuButtonPane* GetPane() const { return m_pane.get(); }
    // The button of an entry while the page is open.
    CToolButton* GetEntryButton(int listIndex) const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnEndPage(WPARAM, LPARAM);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void DestroyPane();

    std::vector<CString> m_texts;
    std::vector<int> m_indexes;
    std::vector<int> m_icons;
    int m_picked = -1;
    int m_twoColumns = 0;
    int m_numberedShortcuts = 0;
    int m_bottomButtons = 0;
    int m_ending = 0;
    std::unique_ptr<CMenuButtonPane> m_pane;
};
