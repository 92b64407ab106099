// CSettingsTree: the property tree control of the settings dialogs. Rows of
// labels and values under expandable categories, an optional description
// pane, and WM_NOTIFY notifications to the dialog while the user edits.
// The item kinds (static, check, combo, edit) are in SettingsTreeItems.h.
//
// An owner may delete and re-insert items from inside any notification:
// the control then drops what it was doing with the items that went, and
// items deleted during a notification are freed from the message queue,
// after every handler that may still be running on them has returned.
#pragma once

#include "platform/win/WinLayer.h"
#include "ui/SettingsTreeInfo.h"
#include "ui/SettingsTreeItem.h"
#include "ui/SettingsTreeList.h"

#include <cstdint>
#include <vector>

// Create flags.
enum : DWORD {
    STS_SHOWINFO = 0x01,
    STS_NOTIFY = 0x02,
    STS_INFOHINT = 0x04,
    STS_FACEMARGIN = 0x08,
    STS_FACECATEGORIES = 0x10
};

// Notification codes.
enum : int {
    STN_INSERTITEM = -1101,
    STN_DELETEITEM = -1102,
    STN_ITEMCHANGED = -1105,
    STN_SELCHANGE = -1107,
    STN_ITEMEXPANDING = -1108,
    STN_COLUMNCLICK = -1109,
    STN_ACTIVATEITEM = -1110,
    STN_ITEMCLICKED = -1111
};

// Hit-test codes of the list window.
enum : int { STHT_LABEL = 2024, STHT_COLUMN = 2025, STHT_EXPAND = 2026, STHT_VALUE = 2027, STHT_NOWHERE = 2028 };

// What a notification carries (lParam of WM_NOTIFY).
struct NMSETTINGSTREE {
    NMHDR hdr;
    CSettingsTreeItem* item;
};

class CSettingsTree : public CWnd {
    DECLARE_DYNAMIC(CSettingsTree)
public:
    using EnumProc = BOOL (*)(CSettingsTree* tree, CSettingsTreeItem* item, LPARAM lParam);

    CSettingsTree();
    ~CSettingsTree() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, DWORD flags, UINT id);
    void EnableNotify(BOOL enable, CWnd* notifyWnd);

    // Appends the item as the last child of parent (null: a category) and
    // takes ownership of it. Answers the item, or null for a null item.
    CSettingsTreeItem* InsertItem(CSettingsTreeItem* item, CSettingsTreeItem* parent, CString label);
    // Deletes the item with its children (null: every item).
    void DeleteItem(CSettingsTreeItem* item);
    void DeleteAllItems();
    void SelectItems(CSettingsTreeItem* from, BOOL select);
    void EnsureVisible(CSettingsTreeItem* item);
    void ExpandAll();
    void ExpandBranch(CSettingsTreeItem* item);
    CSettingsTreeItem* GetFocusedItem() const { return m_focused; }
    int GetColumn() const { return m_column; }
    // Clamped to 16 .. client width - 16.
    void SetColumn(int x);
    BOOL EnumItems(CSettingsTreeItem* from, EnumProc proc, LPARAM lParam);

    // ---- for the list window and the item kinds ----------------------------------------------
    // Sends a notification; 0 when notifications are off or nobody listens.
    LRESULT Notify(int code, CSettingsTreeItem* item);
    DWORD GetFlags() const { return m_flags; }
    CSettingsTreeItem* GetRootItem() { return &m_root; }
    CSettingsTreeItem* GetFirstDisplayed() const { return m_displayHead; }
    BOOL IsDisplayed(const CSettingsTreeItem* item) const;
    int GetScrollOffset() const { return m_scrollOffset; }
    void SetScrollOffset(int offset) { m_scrollOffset = offset; }
    CSettingsTreeList& GetListWindow() { return m_list; }
    // A turn of the mouse wheel over the rows (`delta` as WM_MOUSEWHEEL
    // gives it): three rows a notch; the focus stays where it is.
    void TurnWheel(short delta);
    CSettingsTreeInfo& GetInfoPane() { return m_info; }
    CWnd* GetNotifyWindow() const { return m_notifyWnd; }
    // Lays the rows out again (the display list follows at once) and
    // repaints the list and the description pane.
    void Repaint();
    // The scroll range of the list window (and the column split again).
    void UpdateScrollRange();
    void SetFocusedItem(CSettingsTreeItem* item) { m_focused = item; }
    // Gives the control the keyboard with `item` marked and selected, as the
    // arrow keys leave it.
    void FocusItem(CSettingsTreeItem* item);
    // Every item below the root, parents before their children.
    std::vector<CSettingsTreeItem*> CollectItems(CSettingsTreeItem* from);
    // The display list while the rows are laid out.
    void ClearDisplayList();
    void AppendDisplayed(CSettingsTreeItem* item);

    // An item that a notification handler may have deleted: alive while it
    // is still in this control's tree.
    class Watch {
    public:
        Watch(CSettingsTree* tree, CSettingsTreeItem* item);
        bool Alive() const;

    private:
        CSettingsTree* m_tree;
        CSettingsTreeItem* m_item;
        std::uint64_t m_serial;
        std::uint64_t m_deletions;
    };

    static CFont* NormalFont();
    static CFont* BoldFont();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnFreeDeleted(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Layout(int cx, int cy);
    void DeleteOne(CSettingsTreeItem* item);
    void FreeDeleted();
    bool Contains(const CSettingsTreeItem* item) const;
    static void CreateFonts();
    static void DeleteFonts();

    DWORD m_flags = 0;
    CSettingsTreeInfo m_info;
    CSettingsTreeItem m_root;
    CSettingsTreeItem* m_displayHead = nullptr;
    CSettingsTreeItem* m_displayTail = nullptr;
    CSettingsTreeItem* m_focused = nullptr;
    int m_column = 150;
    int m_scrollOffset = 0;
    CSettingsTreeList m_list;
    int m_counter = 0;
    CWnd* m_notifyWnd = nullptr;
    UINT m_id = 0;

    // Notifications being sent (nested); items deleted meanwhile wait in
    // m_deleted until the queue frees them.
    int m_notifying = 0;
    std::vector<CSettingsTreeItem*> m_deleted;
    bool m_freePosted = false;
    std::uint64_t m_deletions = 0;
};
