// An operator that selects what lies under the cursor when the left button
// goes down: every item the kit finds at that point joins the view's
// selection set (which is emptied first unless Shift is held).
#pragma once

#include "platform/scene/HBaseOperator.h"

class HOpSelectAperture : public HBaseOperator {
public:
    HOpSelectAperture(HBaseView* view, int doRepeat = 0, int doCapture = 1);

    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
};
