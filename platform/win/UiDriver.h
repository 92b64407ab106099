// Driving the window layer without a person: the headless back end, message
// pumping with a real or manual clock, keyboard and mouse input, and
// rendering windows to PNG files. Tests use it; so does a person who wants
// to look at a dialog without a display.
//
// Input functions only queue the input; it is handled by the next pump
// (UiPumpUntilIdle) or by the modal loop that runs at the time. To act
// inside a modal loop (DoModal, TrackPopupMenu, a message box), queue an
// idle action before starting it: the loop runs it when it has nothing else
// to do.
#pragma once

#include "platform/win/WinApi.h"

#include <functional>

// Off-screen windows on a screen of the given size (the default back end).
void UiUseHeadless(int width = 1024, int height = 768);
// Windows on the screen through SDL2. False (and the back end unchanged)
// when the layer was built without SDL2, neither DISPLAY nor
// WAYLAND_DISPLAY is set, or the display cannot be opened.
bool UiUseScreen();
// Destroys every window of the calling thread (between tests).
void UiDestroyAllWindows();
// Name of the installed back end ("headless" or "sdl2").
const char* UiBackendName();

// Handles every waiting message, paints what needs painting, runs the
// application's idle work and the queued idle actions, until nothing is
// left. Answers the number of messages handled.
int UiPumpUntilIdle();
// Runs the queue for `ms` of clock time (virtual with the manual clock).
void UiPumpFor(unsigned ms);
// True (and the code) once a pump met WM_QUIT; cleared by reading.
bool UiTakeQuit(int* code = nullptr);

// The manual clock: time stands still except when advanced; timers fire in
// virtual time (message times follow it).
void UiSetManualClock(bool on);
// Advances the manual clock, firing the timers due on the way.
void UiAdvanceClock(unsigned ms);
// A headless modal loop with nothing left to happen ends after this many
// milliseconds (default 3000) with -1, so a test can never hang.
void UiSetStallTimeout(int ms);
void UiQueueIdleAction(std::function<void()> action);

// Keys: a virtual key going down or up; a press is down and up. The
// character a key makes follows the US layout and the shift state.
void UiKeyDown(UINT vk);
void UiKeyUp(UINT vk);
void UiKeyPress(UINT vk);
// A key with modifiers held (VK_SHIFT, VK_CONTROL, VK_MENU; 0 for none).
void UiKeyChord(UINT modifier, UINT vk);
// Each character as a key press that makes exactly that character.
void UiTypeText(const char* text);
// A key press as the screen back end delivers it: the key-down, then its
// text as separate character packets, then the key-up (vk 0: text that
// arrives with no key of its own, as from an input method).
void UiKeyPressWithLateText(UINT vk, const char* text);

// Mouse input at a point in the client area of `hwnd` (screen coordinates
// when `hwnd` is null). Buttons: 1 left, 2 right, 3 middle.
void UiMouseMove(HWND hwnd, int x, int y);
void UiMouseDown(HWND hwnd, int x, int y, int button = 1);
void UiMouseUp(HWND hwnd, int x, int y, int button = 1);
void UiClick(HWND hwnd, int x, int y, int button = 1);
void UiDoubleClick(HWND hwnd, int x, int y);
void UiWheel(HWND hwnd, int x, int y, int delta);
// A click in the middle of a window (a control).
void UiClickCenter(HWND hwnd);
// The screen takes a new size, as the program's desktop window does when the
// user resizes it: maximized windows follow. False where it cannot change.
bool UiResizeScreen(int width, int height);

// Whether the two calls below leave their file. Tests render what a person
// may want to look at on every run but write the PNG only when asked
// (KW_WRITE_PNG=1 in the environment): otherwise the picture is still
// painted and composed, and the calls still answer whether that worked.
// UiSetPngWriting overrides the environment (a test that reads its PNG back).
bool UiPngWriting();
void UiSetPngWriting(bool write);

// Paints what is pending and writes the window (frame included) as it
// appears on its top-level window, to a PNG file. False on failure.
bool UiRenderWindowToPng(HWND hwnd, const char* path);
// All visible top-level windows on the desktop colour, in Z order.
bool UiRenderScreenToPng(const char* path);
// The colour of a pixel of the window's client area as painted.
COLORREF UiRenderedPixel(HWND hwnd, int x, int y);
