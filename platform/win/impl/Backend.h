// The back end behind the window layer: where top-level windows appear and
// where input comes from. The headless back end keeps every window in an
// off-screen surface; the screen back end shows them through SDL2.
#pragma once

#include "platform/win/WinStructs.h"

#include <cairo.h>

#include <memory>

namespace winimpl {

struct WindowNode;
struct ThreadState;

class Backend {
public:
    virtual ~Backend();
    virtual const char* Name() const = 0;
    // True when a person can see the windows and give input.
    virtual bool IsInteractive() const = 0;
    virtual SIZE ScreenSize() const = 0;
    // The screen took a new size (the program's desktop window was resized);
    // false where the back end's screen cannot change.
    virtual bool ResizeScreen(SIZE) { return false; }
    // A top-level window appeared, moved, changed size, was shown or hidden.
    virtual void TopLevelChanged(WindowNode*) { }
    virtual void TopLevelDestroyed(WindowNode*) { }
    // New pixels in a top-level window's surface.
    virtual void SurfaceChanged(WindowNode*) { }
    virtual void CursorChanged(HCURSOR) { }
    virtual void CursorMoved(POINT) { }
    // Called by the owner thread when it has nothing to do: waits at most
    // `timeoutMs` (negative: without limit) for input, which the back end
    // queues through the input functions. Returns false when this back end
    // cannot deliver input at all (headless), so the caller waits on its
    // own queue instead.
    virtual bool WaitForInput(ThreadState& ts, int timeoutMs) = 0;
    // Called whenever the owner thread looks at its queue: shows what
    // changed and queues the input that has arrived, without waiting. The
    // loops that never wait on the queue (an instrument's wait, a progress
    // window's pump, a handler's own peek loop) see the screen and its
    // input through this alone.
    virtual void Poll(ThreadState&) { }
    // From any thread: something was posted to `ts`.
    virtual void Wake(ThreadState&) { }
};

Backend& CurrentBackend();
void InstallBackend(std::unique_ptr<Backend> backend);
std::unique_ptr<Backend> MakeHeadlessBackend(int width, int height);
// Null when the layer was built without SDL2 or no display can be opened.
std::unique_ptr<Backend> MakeScreenBackend(int width, int height);

// The desktop as a person would see it: the visible top-level windows in Z
// order on the desktop colour (an RGB24 surface the caller destroys).
cairo_surface_t* ComposeScreen(int width, int height);

} // namespace winimpl
