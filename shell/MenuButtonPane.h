// CMenuButtonPane: the child dialog of a menu page that holds its entry
// buttons (35 pixels high) in one or two columns, with a vertical scroll
// bar when two columns do not fit, and the numbered quick keys.
#pragma once

#include "platform/win/WinLayer.h"

#include <memory>
#include <vector>

class CMenuDlg;
class CToolButton;

class CMenuButtonPane : public CDialog {
public:
    enum : UINT { IDD = 2812, IDC_SCROLL = 1008 };
    enum : int { ButtonHeight = 35 };
    // Icons of the numbered quick keys: 1 to 9, A, B, C.
    enum : UINT { IconFirstNumber = 2560 };

    // Made as a modeless child of `owner` and its window created.
    explicit CMenuButtonPane(CMenuDlg* owner);
    ~CMenuButtonPane() override;
    CMenuButtonPane(const CMenuButtonPane&) = delete;
    CMenuButtonPane& operator=(const CMenuButtonPane&) = delete;

    // The list index of the entry shown at position `position`.
    int MapPosition(int position) const;
    // The pure rule behind MapPosition, for a pane of `height` pixels.
    static int MapPosition(int position, int count, int height, int twoColumns);
    // 1 when the key picked an entry (numbered quick keys only).
    int HandleShortcutKey(UINT key);
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The button at a position, null before the first paint.
    CToolButton* GetButtonAt(int position) const;
    CScrollBar* GetScrollBar() { return &m_scrollBar; }
    int IsScrolling() const { return m_scrolling; }
    int GetLastScrollPos() const { return m_lastScrollPos; }
    // Scrolls the buttons to `position` (clamped to the scroll range).
    void ScrollTo(int position);
    // Scrolls the least that shows the whole button at `position`.
    void ScrollIntoView(int position);
    // A notch of the wheel (120) is one row; the page forwards the wheel.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    void CreateButtons();
    void LayOutButtons();

    CMenuDlg* m_owner;
    CScrollBar m_scrollBar;
    std::vector<std::unique_ptr<CToolButton>> m_buttons;
    // Each button's top at scroll position 0.
    std::vector<int> m_restingTops;
    int m_lastScrollPos = 0;
    CRect m_scrollArea;
    CRect m_scrollRect;
    int m_buttonsCreated = 0;
    int m_layoutNeeded = 1;
    int m_scrolling = 0;
    DWORD m_createdTick = 0;
};
