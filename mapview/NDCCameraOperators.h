// The mouse operators that move the map's camera: orbit (the 3D view), pan,
// zoom by dragging up and down, and zoom to a rubber-band window. The host
// view installs one with CNDCView::SetCurrentOperator and hands it every
// left-button event. Handlers answer 0 while the operation goes on and 3
// when it ends (the zoom window 2 for a box of no size).
#pragma once

#include "platform/scene/HBaseOperator.h"

class CNDCView;

class CNDCOpOrbit : public HBaseOperator {
public:
    CNDCOpOrbit(HBaseView* view, int doRepeat = 0, int doCapture = 1);
    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;

    float angles[3] = { 0, 0, 0 };
    bool showBoundingBox = true;
    // The first stops the orbit about the up vector, the second the roll,
    // the third the orbit about the right vector.
    bool locks[3] = { false, false, false };

private:
    HPoint m_previousRaw;
    HPoint m_previousSphere;
};

class CNDCOpPan : public HBaseOperator {
public:
    CNDCOpPan(HBaseView* view, int doRepeat = 0, int doCapture = 1);
    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
};

class CNDCOpZoom : public HBaseOperator {
public:
    CNDCOpZoom(HBaseView* view, int doRepeat = 0, int doCapture = 1);
    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;

private:
    double m_unit[3] = { 0, 0, 1 };
    double m_startTarget[3] = { 0, 0, 0 };
    double m_startWidth = 0.0;
    double m_startHeight = 0.0;
    double m_startDistance = 0.0;
};

class CNDCOpZoomWindow : public HBaseOperator {
public:
    CNDCOpZoomWindow(HBaseView* view, int doRepeat = 0, int doCapture = 1);
    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int OnLButtonDblClk(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;

    bool showCentreMarker = true;

private:
    HPoint m_corners[2];
    bool m_boxTaken = false;
};

// The window position (-1..1) on the unit trackball sphere.
HPoint NDCTrackballPoint(float x, float y);
