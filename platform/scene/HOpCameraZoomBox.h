// An operator that zooms the view's camera to a rectangle dragged with the
// left button: the rectangle's centre becomes the target and what it spans
// the field. A click without a drag changes nothing.
#pragma once

#include "platform/scene/HOpConstructRectangle.h"

class HOpCameraZoomBox : public HOpConstructRectangle {
public:
    HOpCameraZoomBox(HBaseView* view, int doRepeat = 0, int doCapture = 1);

    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonUp(HEventInfo& event) override;
};
