// The close view bar: a dialog that gives the map its place asks the main
// frame to hide it and show this one-button bar under the map; the button
// brings the dialog back.
#pragma once

#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CXGDialog;

class CCloseViewBar : public CXGToolbar {
    DECLARE_DYNCREATE(CCloseViewBar)
public:
    enum : UINT { IDD = 2578, IDC_CLOSE_VIEW = 52 };

    CCloseViewBar() = default;
    ~CCloseViewBar() override = default;

    // Remembers the dialog to show again (replacing one before); the button
    // is set up on the first use of the run. Returns the bar.
    CCloseViewBar* Open(CXGDialog* dialog);
    CXGDialog* GetDialog() const { return m_dialog; }
    // The dialog to show again is the closing project's tool.
    void ForgetProject() override { m_dialog = nullptr; }
    CToolButton& GetButton() { return m_button; }

protected:
    afx_msg void OnPaint();
    // The button's command arrives through OnCommand: without this state
    // handler the frame's idle update would grey it.
    afx_msg void OnUpdateCloseView(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    CToolButton m_button;
    CXGDialog* m_dialog = nullptr;
    int m_layoutPending = 1;
};
