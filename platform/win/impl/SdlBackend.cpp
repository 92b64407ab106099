// The screen back end: one SDL2 window stands for the desktop. The layer's
// top-level windows are composed into it in Z order; SDL's keyboard, text,
// mouse, wheel and resize events become the layer's input. Built only when
// SDL2 is found; tests never need it.
#include "platform/win/impl/Backend.h"

#if defined(KW_HAVE_SDL2)

#include "platform/base/TextCodec.h"
#include "platform/win/impl/Core.h"
#include "platform/win/impl/GdiImpl.h"

#include <SDL.h>

#if defined(KW_HAVE_X11)
// Xlib's one call we make, declared here: its header's macros (None,
// CurrentTime, Status ...) would clash with the window layer's names.
extern "C" {
struct _XDisplay;
typedef int (*XIOErrorHandler)(struct _XDisplay*);
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler);
}
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <unistd.h>

namespace winimpl {

namespace {

UINT VkFromKey(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + static_cast<UINT>(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return '0' + static_cast<UINT>(k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return VK_F1 + static_cast<UINT>(k - SDLK_F1);
    // A data collector's application buttons (virtual keys 193-206) have no
    // keys of their own on a PC: F13-F24 give 193-204, the two launch keys
    // (XF86Launch1, XF86Launch2) give 205 and 206.
    if (k >= SDLK_F13 && k <= SDLK_F24)
        return 193 + static_cast<UINT>(k - SDLK_F13);
    if (k == SDLK_APP1)
        return 205;
    if (k == SDLK_APP2)
        return 206;
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return VK_NUMPAD1 + static_cast<UINT>(k - SDLK_KP_1);
    switch (k) {
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    default:
        return 0;
    }
}

// Keys whose character comes with SDL's text event (not derived here).
bool MakesText(SDL_Keycode k, Uint16 mod)
{
    if (mod & (KMOD_CTRL | KMOD_ALT))
        return false;
    return (k >= 32 && k < 127) || (k >= SDLK_KP_DIVIDE && k <= SDLK_KP_PERIOD && k != SDLK_KP_ENTER);
}

SDL_SystemCursor SdlCursorFor(int id)
{
    switch (id) {
    case 32513:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
        return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case 32640:
    case 32646:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
        return SDL_SYSTEM_CURSOR_NO;
    case 32649:
        return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

#if defined(KW_HAVE_X11)
// The X server went away under the program (it ended, or the connection
// broke): nothing can be shown or asked any more, and what was stored is on
// disk already (every store is written as it is made). The program ends at
// once: an ordinary exit would run its clean-up against the lost display.
int OnDisplayGone(struct _XDisplay*)
{
    static const char text[] = "kestrelwick: the connection to the display was lost\n";
    [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
    ::_exit(1);
}
#endif

class SdlBackend : public Backend {
public:
    bool Open(int width, int height)
    {
        // SIGTERM and SIGINT keep their ordinary effect (the program ends at
        // any time); SDL would turn them into a close request that a stuck
        // or display-less program never answers.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return false;
        // A display that refused the connection leaves SDL on a driver that
        // shows nothing: only a real display will do.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))
            return false;
#if defined(KW_HAVE_X11)
        if (std::strcmp(driver, "x11") == 0)
            XSetIOErrorHandler(OnDisplayGone);
#endif
        if (width <= 0 || height <= 0) {
            SDL_Rect bounds;
            if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
                width = std::clamp(bounds.w - 40, 800, 1600);
                height = std::clamp(bounds.h - 60, 600, 1000);
            } else {
                width = 1024;
                height = 768;
            }
        }
        m_window = SDL_CreateWindow("Kestrelwick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
            height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (m_window == nullptr)
            return false;
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        if (m_renderer == nullptr)
            return false;
        m_size = SIZE { width, height };
        m_owner = std::this_thread::get_id();
        m_wakeEvent = SDL_RegisterEvents(1);
        SDL_StartTextInput();
        m_dirty = true;
        return true;
    }

    ~SdlBackend() override
    {
        for (auto& kv : m_cursors)
            SDL_FreeCursor(kv.second);
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_window)
            SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    const char* Name() const override { return "sdl2"; }
    bool IsInteractive() const override { return true; }
    SIZE ScreenSize() const override { return m_size; }
    // The desktop window takes the size, as when a person drags its edge;
    // the size event that follows finds it taken already.
    bool ResizeScreen(SIZE size) override
    {
        if (m_window == nullptr || std::this_thread::get_id() != m_owner)
            return false;
        SDL_SetWindowSize(m_window, size.cx, size.cy);
        m_size = size;
        m_dirty = true;
        return true;
    }
    void TopLevelChanged(WindowNode*) override { m_dirty = true; }
    void TopLevelDestroyed(WindowNode*) override { m_dirty = true; }
    void SurfaceChanged(WindowNode*) override { m_dirty = true; }

    void CursorChanged(HCURSOR cursor) override
    {
        IconObj* icon = IconOf(reinterpret_cast<HICON>(cursor));
        SDL_SystemCursor kind = SdlCursorFor(icon ? icon->cursorId : 0);
        auto it = m_cursors.find(kind);
        if (it == m_cursors.end())
            it = m_cursors.emplace(kind, SDL_CreateSystemCursor(kind)).first;
        if (it->second != nullptr)
            SDL_SetCursor(it->second);
    }

    void CursorMoved(POINT p) override
    {
        if (m_window != nullptr)
            SDL_WarpMouseInWindow(m_window, p.x, p.y);
    }

    void Wake(ThreadState&) override
    {
        SDL_Event e {};
        e.type = m_wakeEvent;
        SDL_PushEvent(&e);
    }

    bool WaitForInput(ThreadState& ts, int timeoutMs) override
    {
        Present();
        SDL_Event e;
        // Wait at most a short while at a time: other threads' messages
        // also wake us through Wake, but timers need the loop back soon.
        int wait = timeoutMs < 0 ? 250 : std::min(timeoutMs, 250);
        if (!SDL_WaitEventTimeout(&e, wait))
            return true;
        Handle(ts, e);
        while (SDL_PollEvent(&e))
            Handle(ts, e);
        Present();
        return true;
    }

    void Poll(ThreadState& ts) override
    {
        // SDL's events and drawing belong to the thread that opened it; a
        // window procedure run from an event below may peek again.
        if (m_polling || std::this_thread::get_id() != m_owner)
            return;
        m_polling = true;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(ts, e);
        // Drawn at a frame rate, not at every look: a loop that looks at
        // its queue at every record of a long import would otherwise spend
        // its time drawing.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPresent >= kPollFrame)
            Present();
        m_polling = false;
    }

private:
    void Present()
    {
        if (!m_dirty || m_renderer == nullptr)
            return;
        m_dirty = false;
        m_lastPresent = std::chrono::steady_clock::now();
        cairo_surface_t* screen = ComposeScreen(m_size.cx, m_size.cy);
        if (m_texture == nullptr || m_textureSize.cx != m_size.cx || m_textureSize.cy != m_size.cy) {
            if (m_texture)
                SDL_DestroyTexture(m_texture);
            m_texture = SDL_CreateTexture(
                m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m_size.cx, m_size.cy);
            m_textureSize = m_size;
        }
        if (m_texture != nullptr) {
            SDL_UpdateTexture(m_texture, nullptr, cairo_image_surface_get_data(screen),
                cairo_image_surface_get_stride(screen));
            SDL_RenderClear(m_renderer);
            SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
            SDL_RenderPresent(m_renderer);
        }
        cairo_surface_destroy(screen);
    }

    void Handle(ThreadState& ts, const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_QUIT: {
            // Closing the desktop window closes the main window (which may ask).
            // While a modal window is over it (the main window disabled),
            // the close is that window's Cancel, as Escape there: closing
            // the main window would take the documents away from under the
            // handler still running the modal window.
            bool sent = false;
            std::vector<WindowNode*> tops;
            {
                std::lock_guard<std::recursive_mutex> lock(TreeMutex());
                tops = TopLevels();
            }
            for (WindowNode* n : tops)
                if (!n->destroyed && (n->style & WS_VISIBLE) && n->owner == nullptr
                    && !(n->style & WS_CHILD)) {
                    HWND target = n->hwnd;
                    if (n->style & WS_DISABLED) {
                        const HWND active = ts.active;
                        target = IsWindow(active) && IsWindowEnabled(active) && IsWindowVisible(active) ? active
                                                                                                       : nullptr;
                    }
                    if (target != nullptr)
                        PostMessage(target, WM_CLOSE, 0, 0);
                    sent = true;
                    break;
                }
            if (!sent)
                PostQuitMessage(0);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                const SIZE size { e.window.data1, e.window.data2 };
                if (size.cx != m_size.cx || size.cy != m_size.cy) {
                    m_size = size;
                    FollowScreenSize();
                }
            }
            m_dirty = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            UINT vk = VkFromKey(e.key.keysym.sym);
            if (vk == 0)
                break;
            RawInput in;
            in.kind = RawInput::Key;
            in.vk = vk;
            in.down = e.type == SDL_KEYDOWN;
            in.sysKey = (e.key.keysym.mod & KMOD_ALT) != 0;
            in.translatedChar = (in.down && MakesText(e.key.keysym.sym, e.key.keysym.mod)) ? 0xFFFFFFFFu : 0;
            QueueInput(in);
            break;
        }
        case SDL_TEXTINPUT:
            // The text of the key-down just queued (or of an input method).
            QueueTextPackets(Utf8ToCp1252(e.text.text));
            break;
        case SDL_MOUSEMOTION: {
            RawInput in;
            in.kind = RawInput::Mouse;
            in.pt = POINT { e.motion.x, e.motion.y };
            QueueInput(in);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            RawInput in;
            in.kind = RawInput::Mouse;
            in.pt = POINT { e.button.x, e.button.y };
            in.button = e.button.button == SDL_BUTTON_LEFT ? 1
                : e.button.button == SDL_BUTTON_RIGHT      ? 2
                : e.button.button == SDL_BUTTON_MIDDLE     ? 3
                                                           : 0;
            in.down = e.type == SDL_MOUSEBUTTONDOWN;
            if (in.button != 0)
                QueueInput(in);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            RawInput in;
            in.kind = RawInput::Wheel;
            in.pt = POINT { x, y };
            in.wheelDelta = e.wheel.y * WHEEL_DELTA;
            QueueInput(in);
            break;
        }
        default:
            break;
        }
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SIZE m_textureSize {};
    SIZE m_size { 1024, 768 };
    Uint32 m_wakeEvent = 0;
    bool m_dirty = true;
    bool m_polling = false;
    static constexpr std::chrono::milliseconds kPollFrame { 40 };
    std::chrono::steady_clock::time_point m_lastPresent {};
    std::thread::id m_owner;
    std::map<SDL_SystemCursor, SDL_Cursor*> m_cursors;
};

} // namespace

std::unique_ptr<Backend> MakeScreenBackend(int width, int height)
{
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Open(width, height))
        return nullptr;
    return backend;
}

} // namespace winimpl

#else

namespace winimpl {

std::unique_ptr<Backend> MakeScreenBackend(int, int)
{
    return nullptr;
}

} // namespace winimpl

#endif
