// A person at the display, for tests of the screen back end under Xvfb
// (xvfb-run): clicks and keys go through the X server (xdotool), as a
// person's do, and what the display shows is read back from it (ImageMagick's
// import), not from the window layer. Positions are the layer's screen
// coordinates: the back end's one SDL2 window is the desktop at 1:1.
#pragma once

#include "platform/win/UiDriver.h"
#include "platform/win/WinApi.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace xdisplay {

// Puts the windows on the screen back end and answers empty, or answers
// why the display cannot be driven here (the back end then unchanged).
inline std::string UseScreenOrSayWhyNot()
{
    if (std::getenv("DISPLAY") == nullptr)
        return "no display (run under xvfb-run)";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v import >/dev/null 2>&1") != 0)
        return "xdotool or ImageMagick's import is missing (./setup.sh installs them)";
    if (!UiUseScreen())
        return "the SDL2 back end cannot open the display";
    return std::string();
}

// The X window of the screen back end (its title is the program's name).
inline std::string DesktopWindow()
{
    std::string id;
    if (FILE* p = ::popen("xdotool search --name '^Kestrelwick$' 2>/dev/null | head -n1", "r")) {
        char line[64] = "";
        if (std::fgets(line, sizeof line, p) != nullptr)
            id = line;
        ::pclose(p);
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

// A tap (left button down and up) at a point of the screen.
inline bool Tap(POINT at)
{
    const std::string window = DesktopWindow();
    if (window.empty())
        return false;
    const std::string command = "xdotool mousemove --window " + window + " " + std::to_string(at.x) + " "
        + std::to_string(at.y) + " click 1";
    return std::system(command.c_str()) == 0;
}

// A key pressed and let go at the display (an X key name: "Escape").
inline bool Key(const char* name)
{
    const std::string window = DesktopWindow();
    if (window.empty())
        return false;
    const std::string command = "xdotool key --window " + window + " " + name;
    return std::system(command.c_str()) == 0;
}

// The close box of a window manager pressed on the back end's window: the
// X client message WM_DELETE_WINDOW, sent through libX11 (xdotool has no
// such command).
inline bool CloseDesktopWindow()
{
    const std::string window = DesktopWindow();
    if (window.empty())
        return false;
    const std::string command = "python3 - " + window + R"( <<'PYEND'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
e = ClientMessage()
e.type = 33  # ClientMessage
e.window = int(sys.argv[1])
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.format = 32
e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
ok = x.XSendEvent(d, e.window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
sys.exit(0 if ok else 1)
PYEND
)";
    return std::system(command.c_str()) == 0;
}

// A window's place on the screen, taken on its own thread (a person's
// thread reads only this copy).
inline RECT PlaceOf(HWND hwnd)
{
    RECT r {};
    GetWindowRect(hwnd, &r);
    return r;
}

// A tap in the middle of a place.
inline bool TapCenter(const RECT& r)
{
    return Tap(POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
}

// What the display shows of the back end's window, as an image the caller
// destroys; null when it could not be read.
inline cairo_surface_t* Capture()
{
    const std::string window = DesktopWindow();
    if (window.empty())
        return nullptr;
    char path[] = "/tmp/kw-xcapture-XXXXXX.png";
    const int fd = ::mkstemps(path, 4);
    if (fd < 0)
        return nullptr;
    ::close(fd);
    const std::string command = "import -window " + window + " png24:" + path + " 2>/dev/null";
    cairo_surface_t* image = nullptr;
    if (std::system(command.c_str()) == 0) {
        image = cairo_image_surface_create_from_png(path);
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            image = nullptr;
        }
    }
    ::unlink(path);
    return image;
}

// The colour of a captured pixel, 0xRRGGBB.
inline unsigned PixelAt(cairo_surface_t* image, int x, int y)
{
    cairo_surface_flush(image);
    const unsigned char* row
        = cairo_image_surface_get_data(image) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(image);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    return argb & 0xFFFFFFu;
}

// The distinct colours the display shows inside a place (its outer two
// pixels left out), counted up to `enough`: one where nothing is drawn over
// the background, more where a control with its text is.
inline int ColoursWithin(cairo_surface_t* image, const RECT& r, int enough = 3)
{
    unsigned seen[16];
    int count = 0;
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    for (int y = r.top + 2; y < r.bottom - 2 && y < height && count < enough; ++y)
        for (int x = r.left + 2; x < r.right - 2 && x < width && count < enough; ++x) {
            if (x < 0 || y < 0)
                continue;
            const unsigned c = PixelAt(image, x, y);
            bool known = false;
            for (int i = 0; i < count; ++i)
                known = known || seen[i] == c;
            if (!known)
                seen[count++] = c;
        }
    return count;
}

// A person who looks at the display until a place shows what is drawn
// there (more than one colour), then taps its middle; gives up when `stop`
// is set or after ten seconds. `shown` says whether it was seen; the answer
// whether the tap was made.
inline bool TapWhenShown(const RECT& place, const std::atomic<bool>& stop, std::atomic<bool>& shown)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && !shown && std::chrono::steady_clock::now() < end)
        if (cairo_surface_t* image = Capture()) {
            shown = ColoursWithin(image, place) >= 3;
            cairo_surface_destroy(image);
        }
    return shown && TapCenter(place);
}

// The share of the pixels inside a place that two captures show alike,
// leaving out the pixels inside `except` (a window drawn over it in one of
// them); 0 when nothing of the place is left to compare.
inline double SameWithin(cairo_surface_t* a, cairo_surface_t* b, const RECT& r, const RECT& except = RECT {})
{
    const int width = std::min(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b));
    const int height = std::min(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b));
    long same = 0, all = 0;
    for (int y = std::max<int>(r.top, 0); y < r.bottom && y < height; ++y)
        for (int x = std::max<int>(r.left, 0); x < r.right && x < width; ++x) {
            if (x >= except.left && x < except.right && y >= except.top && y < except.bottom)
                continue;
            ++all;
            same += PixelAt(a, x, y) == PixelAt(b, x, y) ? 1 : 0;
        }
    return all == 0 ? 0.0 : static_cast<double>(same) / static_cast<double>(all);
}

// Keeps a capture as a PNG file for a person to look at.
inline void Keep(cairo_surface_t* image, const std::string& path)
{
    if (image != nullptr)
        cairo_surface_write_to_png(image, path.c_str());
}

} // namespace xdisplay
