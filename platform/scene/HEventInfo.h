// A mouse event of a view, with its position in pixels, in window
// coordinates (-1 to 1) and in the world of the view's scene.
#pragma once

#include "platform/scene/HPoint.h"

class HBaseView;

enum HEventType {
    HEventLeftButtonDown = 1,
    HEventLeftButtonUp = 2,
    HEventLeftButtonDoubleClick = 3,
    HEventMouseMove = 10,
};

// Key and button flags of an event.
enum HEventFlag : unsigned {
    HEventFlagControl = 0x2,
    HEventFlagShift = 0x4,
    HEventFlagLeftButton = 0x10,
    HEventFlagMiddleButton = 0x20,
    HEventFlagRightButton = 0x40,
};

class HEventInfo {
public:
    explicit HEventInfo(HBaseView* view)
        : view_(view)
    {
    }

    // Fills the event: its type, the pixel position in the view's window
    // (x right, y down) and the flags.
    void SetPoint(int type, int x, int y, unsigned flags);

    int GetType() const { return type_; }
    unsigned GetFlags() const { return flags_; }
    HBaseView* GetView() const { return view_; }
    const HPoint& GetMousePixelPos() const { return pixel_; }
    const HPoint& GetMouseWindowPos() const { return window_; }
    // On the plane of the camera target.
    const HPoint& GetMouseWorldPos() const { return world_; }

private:
    HBaseView* view_;
    int type_ = 0;
    unsigned flags_ = 0;
    HPoint pixel_, window_, world_;
};
