// A small map window inside a dialog (alignment and profile editors, the
// roads manager, stakeout, the point pattern editor, the map view bar): a
// static control that gets its own driver window segment from the map view
// when it is subclassed. The dialog draws (or includes) what it shows into
// that segment. Dragging with the left button pans; a double-click hands
// the place over to the full map, with a bar that brings the dialog back.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/scene/SceneTypes.h"
#include "platform/win/Controls.h"

class CNDCControl : public CStatic {
    DECLARE_DYNCREATE(CNDCControl)

public:
    CNDCControl();
    ~CNDCControl() override;

    BOOL DestroyWindow() override;

    // Paints the segment again now (when it exists and the control shows).
    void Redraw();
    // The view of the box (local coordinates) with a margin factor on each
    // side; stretched only for a flag of exactly 1.
    void ZoomToBox(double x1, double x2, double y1, double y2, double margin, int stretched);
    // Looks at (x, y) keeping the field.
    void CenterOn(double x, double y);

    SceneKey GetWindowSegment() const { return m_windowSegment; }
    void EnablePan(int on) { m_panEnabled = on; }
    int IsDragging() const { return m_dragging; }

protected:
    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Called after ZoomToBox; nothing here.
    virtual void OnZoomed() { }

    // Destroyed with its dialog (not through DestroyWindow): the segment
    // goes all the same.
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The world point under a pixel of the control; false without a
    // segment.
    bool WorldAt(CPoint point, double world[3]) const;
    void DeleteWindowSegment();

    SceneKey m_windowSegment = kSceneNoKey;
    int m_dragging = 0;
    int m_panEnabled = 1;
    int m_spare = 0;
    int m_windowCreated = 0;
    cogo_point_rec m_anchor {};
};
