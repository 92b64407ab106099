// The mouse operators that pick on the map: at a click (aperture) or inside
// a rubber-band box (window). What they pick goes to the main frame's pick
// relay, which hands it to the active tool, or becomes the main frame's
// selected object. The pick mode sets what may be picked:
//   0, 5 nothing of the model (5 hands a raw key to the listener),
//   1 as the map's point and line options allow, 2 points, 3 lines, 4 both
//   (aperture); 6 points, 7 lines, 8 both (window).
#pragma once

#include "platform/scene/HOpConstructRectangle.h"
#include "platform/scene/HOpSelectAperture.h"

// Sets the selectability of the view model's segment for a pick mode.
void NDCSetPickSelectability(HBaseView* view, int pickMode);

class CNDCOpSelectAperture : public HOpSelectAperture {
public:
    CNDCOpSelectAperture(HBaseView* view, int pickMode, int doRepeat = 0, int doCapture = 1);
    ~CNDCOpSelectAperture() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int GetPickMode() const { return m_pickMode; }

private:
    int m_pickMode;
};

class CNDCOpSelectWindow : public HOpConstructRectangle {
public:
    CNDCOpSelectWindow(HBaseView* view, int pickMode, int doRepeat = 0, int doCapture = 1);
    ~CNDCOpSelectWindow() override;
    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonUp(HEventInfo& event) override;
    int GetPickMode() const { return m_pickMode; }

private:
    int m_pickMode;
};
