// An operator that draws a rubber-band rectangle in the view's window space
// while the left button is dragged and keeps its two corners (window
// coordinates) when the button is released.
#pragma once

#include "platform/scene/HBaseOperator.h"

class HOpConstructRectangle : public HBaseOperator {
public:
    // useCentroid also marks the middle of the rectangle while dragging.
    HOpConstructRectangle(HBaseView* view, int doRepeat = 0, int doCapture = 1, bool useCentroid = false);

    HBaseOperator* Clone() override;
    const char* GetName() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;

    // True after a release that ended a drag of some size.
    bool RectangleTaken() const { return rectangleTaken_; }
    const HPoint& GetRectangleCorner(int index) const { return corners_[index ? 1 : 0]; }

protected:
    void DrawRubberBand();
    void ClearRubberBand();

    bool rectangleTaken_ = false;
    HPoint corners_[2];
    bool useCentroid_;
};
