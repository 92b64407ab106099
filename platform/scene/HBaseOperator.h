// A mouse operator of a view: the view hands it each event; it keeps whether
// an operation is under way and the first and latest points of it.
#pragma once

#include "platform/scene/HPoint.h"

class HBaseView;
class HEventInfo;

// Results of the handlers.
enum HOperatorResult {
    HOperatorNotHandled = 0,
    HOperatorOk = 1,
    HOperatorCancel = 2,
    HOperatorReady = 3,
};

class HBaseOperator {
public:
    // doRepeat and doCapture are kept for the operators that read them.
    explicit HBaseOperator(HBaseView* view, int doRepeat = 0, int doCapture = 1);
    virtual ~HBaseOperator() = default;

    virtual HBaseOperator* Clone();
    // Sends a move to the handler of the buttons held (left, middle, right,
    // or none).
    virtual int OnMouseMove(HEventInfo& event);
    virtual const char* GetName();
    virtual int OnLButtonDown(HEventInfo& event);
    virtual int OnLButtonUp(HEventInfo& event);
    virtual int OnLButtonDblClk(HEventInfo& event);
    virtual int OnLButtonDownAndMove(HEventInfo& event);
    virtual int OnMButtonDown(HEventInfo& event);
    virtual int OnMButtonUp(HEventInfo& event);
    virtual int OnMButtonDownAndMove(HEventInfo& event);
    virtual int OnRButtonDown(HEventInfo& event);
    virtual int OnRButtonUp(HEventInfo& event);
    virtual int OnRButtonDownAndMove(HEventInfo& event);
    virtual int OnNoButtonDownAndMove(HEventInfo& event);
    virtual int OnTimer(float time);
    virtual int OnKeyDown(HEventInfo& event);
    virtual int OnKeyUp(HEventInfo& event);

    HBaseView* GetView() const { return view_; }
    bool OperatorStarted() const { return started_; }
    void SetOperatorStarted(bool started) { started_ = started; }
    HPoint& GetFirstPoint() { return firstPoint_; }
    HPoint& GetNewPoint() { return newPoint_; }
    void SetFirstPoint(const HPoint& p) { firstPoint_ = p; }
    void SetNewPoint(const HPoint& p) { newPoint_ = p; }
    int GetDoRepeat() const { return doRepeat_; }
    int GetDoCapture() const { return doCapture_; }

protected:
    HBaseView* view_;
    bool started_ = false;
    HPoint firstPoint_;
    HPoint newPoint_;
    int doRepeat_;
    int doCapture_;
};
