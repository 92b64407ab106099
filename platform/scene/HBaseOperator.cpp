/*
 * Supplies the base behaviour of mouse operators: button, key and timer handlers report not
 * handled, so a derived operator overrides just those it needs. The move handler is the one that
 * chooses: it picks a drag handler from the button flags and passes its result back.
 */
#include "platform/scene/HBaseOperator.h"

#include "platform/scene/HEventInfo.h"

HBaseOperator::HBaseOperator(HBaseView* view, int doRepeat, int doCapture)
    : view_(view)
    , doRepeat_(doRepeat)
    , doCapture_(doCapture)
{
}

HBaseOperator* HBaseOperator::Clone()
{
    // The copy takes the view and both settings but not the started flag or the points, so it
    // begins idle.
    return new HBaseOperator(view_, doRepeat_, doCapture_);
}

int HBaseOperator::OnMouseMove(HEventInfo& event)
{
    unsigned flags = event.GetFlags();
    // The order of the tests decides when several buttons are held: flags 0x50, left and right
    // together, go to the left handler alone.
    if (flags & HEventFlagLeftButton)
        return OnLButtonDownAndMove(event);
    if (flags & HEventFlagMiddleButton)
        return OnMButtonDownAndMove(event);
    if (flags & HEventFlagRightButton)
        return OnRButtonDownAndMove(event);
    return OnNoButtonDownAndMove(event);
}

const char* HBaseOperator::GetName()
{
    return "Base Operator";
}

int HBaseOperator::OnLButtonDown(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnLButtonUp(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnLButtonDblClk(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnLButtonDownAndMove(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnMButtonDown(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnMButtonUp(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnMButtonDownAndMove(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnRButtonDown(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnRButtonUp(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnRButtonDownAndMove(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnNoButtonDownAndMove(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnTimer(float)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnKeyDown(HEventInfo&)
{
    return HOperatorNotHandled;
}
int HBaseOperator::OnKeyUp(HEventInfo&)
{
    return HOperatorNotHandled;
}
