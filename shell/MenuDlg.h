// CMenuDlg: a menu page, the program's way of offering a few actions on a
// small touch screen: a modal dialog filled with large buttons, one per
// entry, each with its icon and text. The caller adds the entries, runs the
// page and reads which entry was picked.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

#include <memory>
#include <vector>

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
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Runs the page modally: Picked when an entry was picked, IDOK for
    // bottom button 1 (only with `bottomButtons` 1), IDCANCEL otherwise.
    int Run(int bottomButtons);
    // The caller's index and the list index of the picked entry, -1 for none.
    int GetPickedIndex() const;
    int GetPickedListIndex() const { return m_picked; }
    // Picks the entry at `listIndex` and ends the page (ignored outside the
    // list).
    void PickEntry(int listIndex);
    // The button of an entry while the page is open.
    CToolButton* GetEntryButton(int listIndex) const;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    struct Entry {
        CString text;
        int callerIndex;
        int iconId;
    };
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<CToolButton>> m_buttons;
    int m_picked = -1;
};
