// The non-client area and scroll bars (shared by windows with WS_VSCROLL
// and WS_HSCROLL and by the scroll bar control).
#pragma once

#include "platform/win/impl/Core.h"

#include <functional>

namespace winimpl {

struct ScrollGeometry {
    RECT arrow1 {};
    RECT arrow2 {};
    RECT thumb {};
    int trackStart = 0;
    int trackLength = 0;
    int thumbStart = 0;
    int thumbLength = 0;
    bool enabled = false;
};

ScrollGeometry ComputeScrollGeometry(const RECT& barRect, bool vertical, const ScrollBarState& s);
void PaintScrollBarAt(
    HDC dc, const RECT& r, bool vertical, const ScrollBarState& s, bool windowEnabled, int pressedPart);
// SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBTRACK or -1.
int ScrollPartAt(const ScrollGeometry& g, bool vertical, POINT p);
// Follows the mouse on a scroll bar until the button is released, sending
// WM_VSCROLL / WM_HSCROLL to `notify` (lParam `control`).
void TrackScrollBar(HWND owner, HWND notify, HWND control, bool vertical, POINT startScreen,
    const std::function<RECT()>& barRectScreen, const std::function<ScrollBarState&()>& state,
    const std::function<void(int)>& repaint);

void DrawNonClient(WindowNode* n, int pressedBar = -1, int pressedPart = -1);
LRESULT NcHitTest(WindowNode* n, POINT screen);
void NcMoveLoop(WindowNode* n, POINT start);
void NcSizeLoop(WindowNode* n, int hit, POINT start);
void NcCloseButton(WindowNode* n);
void NcScrollTrack(WindowNode* n, int hit, POINT start);

} // namespace winimpl
