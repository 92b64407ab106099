// The surface area tool bar (frame mode 25): a figure picked on the map
// becomes the Volume Calculation dialog's area polygon; Close returns to
// the dialog.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CSurfaceAreaToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CSurfaceAreaToolbar)
public:
    enum : UINT { IDD = 2850, IdPrompt = 2845, IdClose = 2691 };

    CSurfaceAreaToolbar();
    ~CSurfaceAreaToolbar() override = default;
    CSurfaceAreaToolbar(const CSurfaceAreaToolbar&) = delete;
    CSurfaceAreaToolbar& operator=(const CSurfaceAreaToolbar&) = delete;

    // The frame starts the bar when it switches to mode 25.
    void Start();
    int GetStartCount() const { return m_starts; }
    // A figure pick (code 2382, one node of the figure) replaces the area.
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void OnClose();

    CToolButton& GetCloseButton() { return m_close; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateClose(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();

    CToolButton m_close;
    int m_starts = 0;
    int m_closeMade = 0;
    int m_layout = 0;
};
