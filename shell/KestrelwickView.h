// The project view: the client area of the main frame that hosts the map.
// On its first activation it makes the map view in its window; afterwards
// it hands mouse input to the map view's current operator, chooses the
// cursor, switches the mouse modes (zoom, zoom box, pan, 3D orbit,
// picking) and keeps the last ten cameras so that the surveyor can step
// back.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/DocView.h"

#include <array>

class CLandXmlElement;
class HBaseOperator;
class CNDCView;

class CKestrelwickView : public CView {
    DECLARE_DYNCREATE(CKestrelwickView)
public:
    // Mouse modes of the view.
    enum : int { MouseNone = 0, MouseZoom = 1, MouseZoomBox = 2, MousePick = 4, MousePan = 6 };
    // The map view's own mouse mode while the map orbits in 3D.
    enum : int { MapMouseOrbit = 12 };
    enum : int { CameraHistorySize = 10 };

    CKestrelwickView();
    ~CKestrelwickView() override;

    void OnDraw(CDC* dc) override;
    void OnActivateView(BOOL activate, CView* activeView, CView* deactiveView) override;
    // Redraws the map of the open project.
    void RefreshMap();

    // save 1 keeps the map's camera in the history (the oldest of ten goes);
    // 0 restores the newest kept camera and forgets it (nothing when the
    // history is empty).
    void SaveOrRestoreCamera(int save);
    int GetCameraHistorySize() const { return m_cameraCount + 1; }

    // The mouse modes; 0 ends the mode (EndMouseMode).
    void SetZoomMode(int on);
    void SetZoomBoxMode(int on);
    void SetPanMode(int on);
    void SetView3D(int on);
    // Back to picking with the current pick type, the map message to its
    // default.
    void EndMouseMode();
    // Back to the plan view: the camera left is kept (not the first time),
    // the map's orientation and navigation arrow drawn again, and picking
    // as the main frame's mode wants it.
    void SetPlanView();
    // Picking: types 6, 7 and 8 select by window, the others by aperture.
    void SetPickMode(int pickType);
    int GetPickType() const { return m_pickType; }
    int GetMouseMode() const { return m_mouseMode; }

    // The last click on the map, in screen coordinates, and the last picked
    // element (a null element does not replace it).
    void SetLastClick(POINT screen) { m_lastClick = screen; }
    POINT GetLastClick() const { return m_lastClick; }
    void SetLastPickedElement(CLandXmlElement* element)
    {
        if (element != nullptr)
            m_lastPicked = element;
    }
    CLandXmlElement* GetLastPickedElement() const { return m_lastPicked; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // 0 ends the mouse mode; otherwise, with a map view, installs the
    // operator `make` builds on it with its message, the view in `mode` and
    // the map view in `mapMode`. True when one was installed.
    bool SwitchMouseMode(
        int on, HBaseOperator* (*make)(CNDCView*), int mode, int mapMode, const CString& message);
    // The map view when it has an operator to hand the mouse to; without
    // one the default handling runs and the answer is null.
    CNDCView* MapViewWithOperator();

    struct Camera {
        float position[3];
        float target[3];
        float width;
        float height;
    };
    std::array<Camera, CameraHistorySize> m_cameras {};
    int m_cameraCount = -1;
    int m_pickType = 1;
    int m_mouseMode = MouseNone;
    int m_active = 0;
    bool m_firstActivation = true;
    bool m_buttonDown = false;
    bool m_skipCameraSave = true;
    POINT m_lastClick {};
    CLandXmlElement* m_lastPicked = nullptr;
};
