/*
 * Drives the Win32-style UI from code: it chooses a backend, feeds synthetic input, runs the
 * message loop and reads back what was drawn. The mouse, wheel and key functions only queue
 * RawInput records; nothing reacts until UiPumpUntilIdle or UiPumpFor takes messages out and
 * dispatches them. The render functions first paint this thread's waiting windows, then copy from
 * the top-level window's surface, so they show the state reached by the last pump. Input, timers
 * and idle actions belong to the calling thread, while the quit flag and the PNG switch are
 * file-wide.
 */
#include "platform/win/UiDriver.h"

#include "platform/win/MessageBoxWindow.h"
#include "platform/win/WinApp.h"
#include "platform/win/impl/Backend.h"
#include "platform/win/impl/Core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>

namespace winimpl {

// The desktop: every visible top-level window in Z order on the desktop
// colour (windows with a region show only inside it).
cairo_surface_t* ComposeScreen(int width, int height)
{
    // Cairo needs a drawable image, so an empty size becomes 1 x 1. The caller owns the returned
    // surface and must destroy it.
    cairo_surface_t* screen
        = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, width), std::max(1, height));
    cairo_t* cr = cairo_create(screen);
    COLORREF desk = GetSysColor(COLOR_DESKTOP);
    cairo_set_source_rgb(cr, GetRValue(desk) / 255.0, GetGValue(desk) / 255.0, GetBValue(desk) / 255.0);
    cairo_paint(cr);
    std::vector<WindowNode*> tops;
    {
        // The list is copied under the lock, and drawing then works on the copy with the lock
        // released.
        std::lock_guard<std::recursive_mutex> lock(TreeMutex());
        tops = TopLevels();
    }
    // The list runs front to back, so walking it in reverse paints the rearmost window first and
    // lets nearer ones cover it.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        WindowNode* n = *it;
        if (!IsOnScreen(n))
            continue;
        // Save and restore confine the clip to one window; without them a shaped window would also
        // clip those painted after it.
        cairo_save(cr);
        if (n->hasWindowRegion) {
            Region r = n->windowRegion;
            // The region is relative to the window, so it is shifted to screen position before it
            // becomes a clip path.
            r.Translate(n->rect.left, n->rect.top);
            r.AddToPath(cr);
            cairo_clip(cr);
        }
        cairo_set_source_surface(cr, n->surface, n->rect.left, n->rect.top);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(screen);
    return screen;
}

namespace {

// Set when the pump removes WM_QUIT, and cleared by UiTakeQuit or UiDestroyAllWindows. The pump
// itself carries on after a quit.
bool g_quitSeen = false;
int g_quitCode = 0;

bool HasPendingInput()
{
    return !CurrentThread().input.empty();
}

// Paints every visible window of this thread that waits for it.
void PaintAll()
{
    // The bound ends the loop even if a window asks for painting again each time it is painted.
    for (int guard = 0; guard < 10000; ++guard) {
        WindowNode* n = FindWindowToPaint(CurrentThread(), nullptr);
        if (n == nullptr)
            return;
        UpdateNodeNow(n, false);
    }
}

POINT ScreenPoint(HWND hwnd, int x, int y)
{
    POINT p { x, y };
    if (hwnd != nullptr)
        ClientToScreen(hwnd, &p);
    return p;
}

// The client point becomes a screen point when the event is queued, so a window that moves before
// the pump runs does not take the click along. A null hwnd means x and y are screen coordinates
// already; button 0 marks a plain move.
void QueueMouse(HWND hwnd, int x, int y, int button, bool down)
{
    RawInput in;
    in.kind = RawInput::Mouse;
    in.pt = ScreenPoint(hwnd, x, y);
    in.button = button;
    in.down = down;
    QueueInput(in);
}

// translatedChar is 0 for a bare key and the character code plus one for typed text.
void QueueKey(UINT vk, bool down, DWORD translatedChar)
{
    RawInput in;
    in.kind = RawInput::Key;
    in.vk = vk;
    in.down = down;
    in.translatedChar = translatedChar;
    QueueInput(in);
}

// The key that makes a character on a US keyboard (VK_PACKET when none).
UINT KeyForChar(unsigned char c)
{
    // Letter and digit key codes equal the ASCII capitals and digits, so 'a' and 'A' both give
    // 0x41. The difference in case travels separately, in translatedChar.
    if (c >= 'a' && c <= 'z')
        return 'A' + (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return c;
    if (c >= '0' && c <= '9')
        return c;
    switch (c) {
    case ' ':
        return VK_SPACE;
    case '\r':
    case '\n':
        return VK_RETURN;
    case '\t':
        return VK_TAB;
    case '\b':
        return VK_BACK;
    case '.':
        return VK_OEM_PERIOD;
    case ',':
        return VK_OEM_COMMA;
    case '-':
        return VK_OEM_MINUS;
    // Characters that share a physical key share a code; no Shift key is queued for the shifted
    // one.
    case '+':
    case '=':
        return VK_OEM_PLUS;
    case '/':
    case '?':
        return VK_OEM_2;
    case ';':
    case ':':
        return VK_OEM_1;
    default:
        return 0xE7; // VK_PACKET
    }
}

int g_pngWriting = -1; // -1: as the environment says

bool WriteSurfacePng(cairo_surface_t* s, const char* path)
{
    // With writing off, the drawing has still been done and only its status is reported, so
    // callers run the same path without touching the disk.
    if (!UiPngWriting())
        return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    return cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
}

} // namespace

} // namespace winimpl

using namespace winimpl;

bool UiPngWriting()
{
    // The environment is read on the first call only and the answer is kept. Only the exact value
    // "1" turns writing on, and an earlier UiSetPngWriting means the variable is not consulted at
    // all.
    if (g_pngWriting < 0) {
        const char* v = std::getenv("KW_WRITE_PNG");
        g_pngWriting = v != nullptr && std::strcmp(v, "1") == 0 ? 1 : 0;
    }
    return g_pngWriting == 1;
}

void UiSetPngWriting(bool write)
{
    g_pngWriting = write ? 1 : 0;
}

void UiUseHeadless(int width, int height)
{
    InstallBackend(MakeHeadlessBackend(width, height));
}

bool UiUseScreen()
{
    // Without an X or Wayland display SDL2 would fall back to a console or
    // off-screen driver that shows nothing.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        return false;
    // A backend that cannot be made leaves the current one installed, and the caller learns of it
    // through false. The message box handler is installed only after the screen backend is in
    // place.
    auto screen = MakeScreenBackend(0, 0);
    if (!screen)
        return false;
    InstallBackend(std::move(screen));
    InstallMessageBoxWindowHandler();
    return true;
}

const char* UiBackendName()
{
    return CurrentBackend().Name();
}

void UiDestroyAllWindows()
{
    ThreadState& ts = CurrentThread();
    // Each pass looks for one window of this thread and starts again from the top, because
    // DestroyWindow can run handlers that change the list. The lock is dropped before that call.
    for (int guard = 0; guard < 1000; ++guard) {
        HWND victim = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(TreeMutex());
            for (WindowNode* n : TopLevels())
                if (!n->destroyed && n->thread.get() == &ts) {
                    victim = n->hwnd;
                    break;
                }
        }
        if (victim == nullptr)
            break;
        DestroyWindow(victim);
    }
    // Leftover idle actions, input and messages are thrown away undispatched, so they cannot leak
    // into whatever is run next.
    ts.idleActions.clear();
    ts.input.clear();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) { }
    g_quitSeen = false;
}

// Works in strict order: messages first, then painting, then the application's OnIdle, then one
// queued idle action. Any step that produces new work starts the round again, so the function
// returns once a whole pass finds nothing or the round limit is reached. The result counts the
// messages removed, WM_QUIT included.
int UiPumpUntilIdle()
{
    ThreadState& ts = CurrentThread();
    int handled = 0;
    for (int rounds = 0; rounds < 1000000; ++rounds) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ++handled;
            if (msg.message == WM_QUIT) {
                g_quitSeen = true;
                g_quitCode = static_cast<int>(msg.wParam);
                continue;
            }
            // The application's pre-translation sees the message first; if it consumes it, neither
            // translation nor dispatch follows.
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            continue;
        }
        PaintAll();
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) || HasPendingInput())
            continue;
        // The application's idle work (command enabling, delayed layout).
        if (CWinThread* thread = AfxGetThread()) {
            // OnIdle gets counts 0 to 3 and stops early once it returns false, so a handler that
            // always wants more time cannot hold the pump.
            for (LONG count = 0; count < 4 && thread->OnIdle(count); ++count) { }
            if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
                continue;
        }
        if (!ts.idleActions.empty()) {
            // The action is taken off the queue before it runs, since it may queue further actions
            // or pump messages itself. Only one runs per round, so its effects are handled before
            // the next.
            auto action = std::move(ts.idleActions.front());
            ts.idleActions.pop_front();
            NoteProgress();
            action();
            continue;
        }
        break;
    }
    return handled;
}

// Handles everything due within ms. With the real clock it pumps and sleeps in 1 ms steps; with
// the manual clock it jumps from one timer to the next without waiting.
void UiPumpFor(unsigned ms)
{
    if (ManualClock()) {
        uint64_t end = NowMs() + ms;
        for (;;) {
            UiPumpUntilIdle();
            uint64_t next = end;
            for (const Timer& t : CurrentThread().timers)
                next = std::min<uint64_t>(next, std::max<uint64_t>(t.due, NowMs()));
            if (next >= end)
                break;
            SetManualClockTo(next);
        }
        SetManualClockTo(end);
        UiPumpUntilIdle();
        return;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        UiPumpUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    UiPumpUntilIdle();
}

// Reading clears the flag, so one quit is reported once. The code is written even when the result
// is false and means something only with true.
bool UiTakeQuit(int* code)
{
    bool seen = g_quitSeen;
    if (code != nullptr)
        *code = g_quitCode;
    g_quitSeen = false;
    return seen;
}

void UiSetManualClock(bool on)
{
    SetManualClockMode(on);
}

void UiAdvanceClock(unsigned ms)
{
    if (!ManualClock())
        return;
    UiPumpFor(ms);
}

void UiSetStallTimeout(int ms)
{
    SetStallTimeout(ms);
}

// The action runs on the calling thread, in queue order, once messages, painting and OnIdle have
// nothing left.
void UiQueueIdleAction(std::function<void()> action)
{
    CurrentThread().idleActions.push_back(std::move(action));
}

void UiKeyDown(UINT vk)
{
    QueueKey(vk, true, 0);
}
void UiKeyUp(UINT vk)
{
    QueueKey(vk, false, 0);
}

void UiKeyPress(UINT vk)
{
    UiKeyDown(vk);
    UiKeyUp(vk);
}

// The modifier is held around the whole press: Ctrl with C queues Ctrl down, C down, C up, Ctrl
// up. A modifier of 0 gives a plain key press.
void UiKeyChord(UINT modifier, UINT vk)
{
    if (modifier != 0)
        UiKeyDown(modifier);
    UiKeyPress(vk);
    if (modifier != 0)
        UiKeyUp(modifier);
}

void UiTypeText(const char* text)
{
    if (text == nullptr)
        return;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        UINT vk = KeyForChar(c);
        // One is added so that 0 can keep meaning "no character": 'A' (65) is queued as 66. Text
        // is taken byte by byte, so a multi-byte character makes one key pair per byte.
        QueueKey(vk, true, static_cast<DWORD>(c) + 1);
        QueueKey(vk, false, 0);
    }
}

void UiKeyPressWithLateText(UINT vk, const char* text)
{
    // This marker lies outside both 0 and the 1 to 256 of typed characters. The text follows as
    // separate packets between key-down and key-up; with vk 0 only the text is queued.
    if (vk != 0)
        QueueKey(vk, true, 0xFFFFFFFFu);
    QueueTextPackets(text != nullptr ? text : "");
    if (vk != 0)
        QueueKey(vk, false, 0);
}

void UiMouseMove(HWND hwnd, int x, int y)
{
    QueueMouse(hwnd, x, y, 0, false);
}
void UiMouseDown(HWND hwnd, int x, int y, int button)
{
    QueueMouse(hwnd, x, y, button, true);
}
void UiMouseUp(HWND hwnd, int x, int y, int button)
{
    QueueMouse(hwnd, x, y, button, false);
}

void UiClick(HWND hwnd, int x, int y, int button)
{
    UiMouseMove(hwnd, x, y);
    UiMouseDown(hwnd, x, y, button);
    UiMouseUp(hwnd, x, y, button);
}

// The second press follows the first click with no move in between, so both presses land on the
// same point.
void UiDoubleClick(HWND hwnd, int x, int y)
{
    UiClick(hwnd, x, y, 1);
    UiMouseDown(hwnd, x, y, 1);
    UiMouseUp(hwnd, x, y, 1);
}

void UiWheel(HWND hwnd, int x, int y, int delta)
{
    RawInput in;
    in.kind = RawInput::Wheel;
    in.pt = ScreenPoint(hwnd, x, y);
    in.wheelDelta = delta;
    QueueInput(in);
}

void UiClickCenter(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    UiClick(hwnd, r.right / 2, r.bottom / 2);
}

bool UiResizeScreen(int width, int height)
{
    // Windows are made to follow the new size only after the backend has accepted it.
    if (width <= 0 || height <= 0 || !CurrentBackend().ResizeScreen(SIZE { width, height }))
        return false;
    FollowScreenSize();
    return true;
}

bool UiRenderWindowToPng(HWND hwnd, const char* path)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || path == nullptr)
        return false;
    PaintAll();
    WindowNode* top = TopLevelOf(n);
    cairo_surface_t* surface = EnsureSurface(top);
    if (surface == nullptr)
        return false;
    cairo_surface_flush(surface);
    POINT o = WindowOriginInTop(n);
    int w = std::max(1, WindowWidth(n)), h = std::max(1, WindowHeight(n));
    // Only a top-level window with a region gets an alpha channel, which leaves the area outside
    // the region transparent.
    bool shaped = n == top && n->hasWindowRegion;
    cairo_surface_t* out
        = cairo_image_surface_create(shaped ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(out);
    if (shaped) {
        n->windowRegion.AddToPath(cr);
        cairo_clip(cr);
    }
    // A child is drawn on its top-level window's surface, so the source is shifted back: for a
    // child at (30, 40), surface pixel (30, 40) lands at (0, 0).
    cairo_set_source_surface(cr, surface, -o.x, -o.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    bool ok = WriteSurfacePng(out, path);
    cairo_surface_destroy(out);
    return ok;
}

bool UiRenderScreenToPng(const char* path)
{
    if (path == nullptr)
        return false;
    PaintAll();
    SIZE size = CurrentBackend().ScreenSize();
    cairo_surface_t* screen = ComposeScreen(size.cx, size.cy);
    bool ok = WriteSurfacePng(screen, path);
    cairo_surface_destroy(screen);
    return ok;
}

// x and y are client coordinates. CLR_INVALID is returned for an unknown window, a missing surface
// or a point outside the surface.
COLORREF UiRenderedPixel(HWND hwnd, int x, int y)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return CLR_INVALID;
    PaintAll();
    WindowNode* top = TopLevelOf(n);
    cairo_surface_t* surface = EnsureSurface(top);
    if (surface == nullptr)
        return CLR_INVALID;
    cairo_surface_flush(surface);
    POINT o = WindowOriginInTop(n);
    RECT c = ClientInWindow(n);
    // Three offsets add up: with the window at 30 in its top-level, a client inset of 2 and x = 5,
    // column 37 is read.
    int sx = o.x + c.left + x, sy = o.y + c.top + y;
    if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(surface)
        || sy >= cairo_image_surface_get_height(surface))
        return CLR_INVALID;
    // Rows are found by stride, which counts bytes and may include padding; the column then
    // indexes 32-bit pixels.
    uint32_t p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)
        + static_cast<ptrdiff_t>(sy) * cairo_image_surface_get_stride(surface))[sx];
    // The pixel holds red in the high byte, whereas COLORREF holds it in the low one: 0xFF8040
    // becomes RGB(0xFF, 0x80, 0x40).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
