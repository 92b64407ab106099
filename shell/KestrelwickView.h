// The project view: the client area of the main frame that hosts the map.
// This is the share that start-up reaches (the view the template makes,
// drawn in the map's background colour); the map view in it, its modes and
// its camera history complete it with the map host issue.
#pragma once

#include "platform/win/DocView.h"

class CKestrelwickView : public CView {
    DECLARE_DYNCREATE(CKestrelwickView)
public:
    CKestrelwickView();
    ~CKestrelwickView() override;

    void OnDraw(CDC* dc) override;
    // Redraws the map of the open project.
    void RefreshMap();

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
