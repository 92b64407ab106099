// CXGToolbar: the base of every tool bar of the program (the dialog bars
// the main frame docks for the map modes). It adds the keys a dialog bar
// lacks: Enter moves to the next control or fires the bar's Enter command,
// Escape fires the bar's Escape command. Derived bars turn the key rules on.
// A bar that Escape leaves takes the key whole: from its controls, from its
// open drop list, and (through the frame) from the map or from no focus at
// all, so that the window that comes up after it never sees the key.
#pragma once

#include "platform/win/WinLayer.h"

// The template of a bar that shows only its tool's name (a bar whose own
// controls are not there yet): one line across the bar's width.
DialogTemplate MakeNamedBarTemplate(UINT id, const char* name);

class CXGToolbar : public CDialogBar {
    DECLARE_DYNCREATE(CXGToolbar)
public:
    CXGToolbar() = default;
    ~CXGToolbar() override = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Where Enter in the box `from` moves the focus: the next control in
    // the tab order, past the buttons among the boxes, up to the bar's
    // Enter control; null when there is none.
    HWND NextControlForEnterFrom(HWND from) const;

    // Whether the message is the key-down of Escape; with nothing focused
    // the key comes to the active window as a system key.
    static bool IsEscapeDown(const MSG* msg);
    // Escape for the tool bar in front, which the frame hands on when the
    // key came to no bar (the map or nothing has the focus): the bar's
    // Escape command runs. True when the bar left by it (the key is then
    // used up).
    bool TakeEscape();

    // The open project is closing: a bar that holds its points, figures or
    // roads lets go of them and of what it shows of them (they are freed
    // next). The bar's next opening starts afresh.
    virtual void ForgetProject() { }

    // Set when the bar's controls have to be laid out again (initially and
    // after every WM_SIZE); derived bars clear it when they lay out.
    int m_rearrange = 1;
    // 1 turns the Enter and Escape rules on.
    int m_keyboardHandling = 0;
    int m_enterAsTab = 1;
    // Set while the Enter that moved the focus on waits for its key up.
    int m_enterMovedOn = 0;
    // The control whose Enter fires the Enter command (not owned).
    CWnd* m_defaultControl = nullptr;
    UINT m_enterCommand = IDOK;
    UINT m_escapeCommand = IDCANCEL;

protected:
    // The update handler of a button that the bar itself enables and greys
    // (EnableWindow as its state changes): that state stands. The frame's
    // idle update greys every button without a command or update handler in
    // the message maps, and a bar that handles its clicks in OnCommand needs
    // this entry for each of them.
    afx_msg void OnUpdateOwnState(CCmdUI* state);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    DECLARE_MESSAGE_MAP()

private:
    bool DefaultControlHasFocus() const;
};
