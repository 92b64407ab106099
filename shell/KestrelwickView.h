// The project view: the client area of the main frame that hosts the map.
// This is the share that start-up and the map's operators reach (the view
// the template makes, drawn in the map's background colour; the camera
// history, the last click and the last picked element); the map view in
// it and its modes complete it with the map host issue.
#pragma once

#include "platform/scene/SceneTypes.h"
#include "platform/win/DocView.h"

#include <vector>

class CLandXmlElement;

class CKestrelwickView : public CView {
    DECLARE_DYNCREATE(CKestrelwickView)
public:
    CKestrelwickView();
    ~CKestrelwickView() override;

    void OnDraw(CDC* dc) override;
    // Redraws the map of the open project.
    void RefreshMap();

    // save 1 keeps the map's camera in the history; 0 restores the last kept
    // camera and forgets it (nothing when the history is empty).
    void SaveOrRestoreCamera(int save);
    // The mouse modes of the map: zoom, zoom window, pan and the 3D orbit
    // (1 on, 0 off, which leaves no mouse operation), and the plan view
    // fitted to the project.
    void SetZoomMode(int on);
    void SetZoomBoxMode(int on);
    void SetPanMode(int on);
    void SetView3D(int on);
    void SetPlanView();
    int GetCameraHistorySize() const { return static_cast<int>(m_cameras.size()); }

    // The last click on the map, in screen coordinates.
    void SetLastClick(POINT screen) { m_lastClick = screen; }
    POINT GetLastClick() const { return m_lastClick; }
    void SetLastPickedElement(CLandXmlElement* element) { m_lastPicked = element; }
    CLandXmlElement* GetLastPickedElement() const { return m_lastPicked; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<SceneCamera> m_cameras;
    POINT m_lastClick {};
    CLandXmlElement* m_lastPicked = nullptr;
};
