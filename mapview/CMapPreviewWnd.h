// A window that shows the map in another place (the raw file editor's map
// area): the map view takes the window over so that, whenever the window
// must paint, the view draws its preview segment into it. The window's own
// class keeps every other message (hit testing, mouse), so the window
// behaves as before apart from what it shows.
#pragma once

#include "platform/win/Wnd.h"

class CNDCView;

class CMapPreviewWnd : public CWnd {
public:
    CMapPreviewWnd(CNDCView* view, HWND window);
    // Hands the window back to its class; the window itself stays.
    ~CMapPreviewWnd() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CNDCView* m_view;
};
