// The window layer's core: the retained window tree, the per-thread state
// (queue, focus, capture, timers) and the helpers every part of the layer
// shares. Internal to platform/win.
#pragma once

#include "platform/win/WinApi.h"
#include "platform/win/impl/Region.h"

#include <cairo.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CWnd;

namespace winimpl {

struct ThreadState;

// The behaviour of a window class (the edit control, the dialog manager,
// ...): one object per window, called for every message that the window's
// C++ object (if any) passes on as default processing.
class ClassProc {
public:
    virtual ~ClassProc();
    virtual LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC wndProc = nullptr;
    std::function<std::unique_ptr<ClassProc>()> factory;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
};

struct ScrollBarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false;
    UINT disabledArrows = 0;
};

// What the dialog manager keeps for a dialog window.
struct DialogState {
    UINT defId = IDOK;
    HWND lastFocus = nullptr;
    DLGPROC dialogProc = nullptr;
    SIZE baseUnits { 6, 13 };
    HFONT font = nullptr;
    bool ownsFont = false;
    bool ended = false;
    INT_PTR result = 0;
    bool boxRunning = false; // a DialogBoxParam loop runs for it
};

struct WindowNode : std::enable_shared_from_this<WindowNode> {
    HWND hwnd = nullptr;
    std::shared_ptr<ThreadState> thread;
    WindowNode* parent = nullptr;
    WindowNode* owner = nullptr;
    // Children in Z order: the first is the top.
    std::vector<WindowNode*> children;
    const WindowClass* cls = nullptr;
    std::unique_ptr<ClassProc> proc;
    CWnd* attached = nullptr;
    CWnd* wrapper = nullptr;

    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    std::string text;
    HFONT font = nullptr;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR msgResult = 0;
    HMENU menu = nullptr;

    // Window rectangle: in the parent's client coordinates for a child, in
    // screen coordinates for a top-level window.
    RECT rect {};

    // Painting state; the update region is in client coordinates.
    Region update;
    bool erasePending = false;
    bool ncDirty = false;
    unsigned paintSerial = 0;
    bool hasWindowRegion = false;
    Region windowRegion; // window coordinates

    ScrollBarState vbar;
    ScrollBarState hbar;

    // Top-level windows draw into their own surface (window-sized, RGB24).
    cairo_surface_t* surface = nullptr;
    bool surfaceDirty = false;

    bool destroying = false;
    bool destroyed = false;
    bool maximized = false;
    bool minimized = false;
    RECT restoreRect {};
    bool trackLeave = false;
    std::unique_ptr<DialogState> dialog;
};

// A modal loop that the layer can end when nothing is left to happen in it
// (headless back end) or when the window it belongs to goes away.
struct ModalFrame {
    HWND hwnd = nullptr;
    bool* keepRunning = nullptr;
    int* result = nullptr;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

struct RawInput {
    enum Kind { Key, Mouse, Wheel } kind = Key;
    UINT vk = 0;
    bool down = true;
    DWORD translatedChar = 0; // char + 1, or 0 to derive from the key
    bool sysKey = false;
    POINT pt {};
    int button = 0; // 0 none (move), 1 left, 2 right, 3 middle
    int wheelDelta = 0;
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

struct ThreadState {
    DWORD threadId = 0;

    // Shared with other threads (PostMessage, PostThreadMessage, SendMessage).
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitPosted = false;
    int quitCode = 0;
    bool alive = true;
    // Work other threads handed to this one (PostThreadWork); each item is
    // announced by a thread message, so every message loop runs it.
    std::deque<std::function<void()>> work;

    // Owner thread only.
    std::deque<RawInput> input;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 0x7FFF0000;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND lastMouseWindow = nullptr;
    BYTE keyState[256] {};
    std::deque<std::function<void()>> idleActions;
    std::vector<ModalFrame> modalFrames;
    MSG lastMessage {};
    // Double-click detection.
    DWORD lastClickTime = 0;
    HWND lastClickWindow = nullptr;
    POINT lastClickPoint {};
    int lastClickButton = 0;
    bool lastWasDouble = false;
    int menuDepth = 0;
    // Class behaviours of destroyed windows, released when the thread next
    // looks at its queue (one may still be running up the stack).
    std::vector<std::unique_ptr<ClassProc>> graveyard;
    CWnd* pendingAttach = nullptr;
    POINT cursorPos {};
    HCURSOR cursor = nullptr;
    HWND caretWindow = nullptr;
    // A screen back end delivers a key's character as packets after the
    // key-down. The character belongs to that key-down: it is typed only
    // when the key-down was translated, never when a shortcut took it.
    enum class LateText { None, Awaited, Translated } lateText = LateText::None;
};

// ---- threads -------------------------------------------------------------
ThreadState& CurrentThread();
std::shared_ptr<ThreadState> CurrentThreadShared();
std::shared_ptr<ThreadState> FindThread(DWORD threadId);
void WakeThread(ThreadState& ts);
// The thread message that announces PostThreadWork's work.
UINT ThreadWorkMessage();
// Runs the work handed to the calling thread so far.
void RunThreadWork(ThreadState& ts);

// ---- window table --------------------------------------------------------
std::shared_ptr<WindowNode> NewNode();
void RemoveNode(HWND hwnd);
// The node of a live window owned by any thread, or null.
WindowNode* Node(HWND hwnd);
std::shared_ptr<WindowNode> NodeRef(HWND hwnd);
// The thread of a live window, looked up under the table's lock, or null
// once the window is being torn down: what another thread posts or sends
// through, so that it never reads a node its owner is destroying.
std::shared_ptr<ThreadState> LiveWindowThread(HWND hwnd);
// Marks a node destroyed under the table's lock: from then on no thread
// finds it alive.
void MarkNodeDestroyed(WindowNode* n);
// Top-level windows of every thread in Z order (first is the top).
std::vector<WindowNode*>& TopLevels();
// The screen changed size: every maximized top-level window of the calling
// thread takes the whole new screen (and lays out its contents again on its
// WM_SIZE), as a window of the desktop follows the desktop; then every
// top-level window of the thread that no other owns is told the new size
// (WM_DISPLAYCHANGE), for one of a size of its own to keep itself in view.
void FollowScreenSize();
// Where a maximized top-level window stands on the screen as it is now.
RECT MaximizedRect(WindowNode* n);
// The area the windows owned by `owner` (or by its top-level window) stay
// in: the client area of the window that owns them all, as far as it lies
// on the screen; the screen when that one is not shown.
RECT AreaForWindowsOwnedBy(WindowNode* owner);
// Moves the rectangle of an owned top-level window inside that area, as far
// as needed; false when it stands there already (or owns no such area).
bool PlaceInsideOwner(WindowNode* n, RECT* rect);
// The window that owns others moved or changed size: they follow it.
void KeepOwnedWindowsInside(WindowNode* root);
std::recursive_mutex& TreeMutex();
void ForEachWindow(const std::function<void(WindowNode*)>& fn);

// ---- classes -------------------------------------------------------------
const WindowClass* FindClass(const std::string& name);
void RegisterBuiltinClass(WindowClass cls);
void EnsureBuiltinClasses();
std::unique_ptr<ClassProc> MakeWndProcClass(WNDPROC proc);

// The C++ object that CWnd::CreateEx wants bound to the next window this
// thread creates (bound before WM_NCCREATE, as the class library needs).
CWnd*& PendingAttach();
// Provided by the class-library side: sets or clears CWnd::m_hWnd.
void BindAttachedWindow(CWnd* wnd, HWND hwnd);

// ---- dispatch ------------------------------------------------------------
// Sends to a window of the calling thread (through its C++ object, if any).
LRESULT Send(WindowNode* node, UINT msg, WPARAM wParam, LPARAM lParam);
// The class behaviour of a window, bypassing its C++ object.
LRESULT CallClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Provided by the class-library side: routes a message to an attached CWnd.
LRESULT CallAttachedWindowProc(CWnd* wnd, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Provided by the class-library side: a handle object of the right class.
CWnd* MakeHandleWrapper(HWND hwnd, const std::string& className);
void DeleteHandleWrapper(CWnd* wrapper);
// Notifies the owner of a control (WM_COMMAND with the control id).
void NotifyParent(HWND control, UINT code);
LRESULT NotifyParentNm(HWND control, NMHDR* hdr);

// ---- geometry ------------------------------------------------------------
// Frame widths of the non-client area.
struct NcMetrics {
    int left = 0, top = 0, right = 0, bottom = 0; // frame + caption + edges
    int caption = 0; // caption height (inside the frame)
    int frame = 0; // outer frame width
    int edge = 0; // client edge width
    int vscroll = 0; // width of the vertical scroll bar, when shown
    int hscroll = 0;
};
NcMetrics ComputeNc(DWORD style, DWORD exStyle, bool vbar, bool hbar);
NcMetrics ComputeNc(const WindowNode* node);
int WindowWidth(const WindowNode* n);
int WindowHeight(const WindowNode* n);
// Client rectangle in window coordinates.
RECT ClientInWindow(const WindowNode* n);
// Screen position of the window's top-left corner and of its client origin.
POINT WindowOriginScreen(const WindowNode* n);
POINT ClientOriginScreen(const WindowNode* n);
WindowNode* TopLevelOf(WindowNode* n);
// Offset of the window's top-left corner inside its top-level surface.
POINT WindowOriginInTop(const WindowNode* n);
bool IsVisibleChain(const WindowNode* n);
// Whether a top-level window is on the screen: shown, not minimized, not
// destroyed, and with pixels to show. The screen's picture and the hit test
// both go by this one rule and by TopLevels' order, so that a click goes to
// the window drawn where it lands.
bool IsOnScreen(const WindowNode* top);
bool IsEnabledChain(const WindowNode* n);
bool IsDescendant(const WindowNode* ancestor, const WindowNode* n);

// ---- painting ------------------------------------------------------------
// Adds the area (the whole client area when null) to the window's update
// region; with `children`, also to the children it reaches, and with
// `siblings`, to the overlapping siblings above the window that do not clip
// it.
void InvalidateNode(WindowNode* n, const Region* clientArea, bool erase, bool children, bool siblings = true);
void InvalidateNc(WindowNode* n);
void InvalidateParentArea(WindowNode* n, const RECT& windowRectInParent);
// Visible part of the window (client or whole window) in top-level surface
// coordinates.
Region VisibleRegion(const WindowNode* n, bool clientOnly);
// The top-level window's surface at its window size, made when missing; a
// window whose size changed keeps what it showed in the part that remains
// until it paints again (the rest is the button face).
cairo_surface_t* EnsureSurface(WindowNode* top);
// First window (bottom to top, parents before children) that needs
// painting within `within` (null = the whole thread).
WindowNode* FindWindowToPaint(ThreadState& ts, WindowNode* within);
void PaintNonClient(WindowNode* n);
void MarkSurfaceDirty(WindowNode* n);
HDC CreateWindowDc(WindowNode* n, bool clientOnly, const Region* extraClip);
void UpdateNodeNow(WindowNode* n, bool children);

// ---- window management helpers -------------------------------------------
void SetFocusInternal(ThreadState& ts, HWND hwnd);
void ActivateWindow(WindowNode* top, bool byMouse);
void DestroyNode(WindowNode* n);
WindowNode* HitTestPoint(POINT screen, int* hitCode);

// ---- queue ---------------------------------------------------------------
bool PeekInternal(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
// Blocks until there may be something in the queue; runs one queued idle
// action first when asked and one is waiting.
void WaitForWork(ThreadState& ts, bool runIdleActions);
void QueueInput(const RawInput& in);
// Text that arrives apart from its key-down (code page 1252), as one
// VK_PACKET press per character.
void QueueTextPackets(const std::string& text);
// The character a key other than a letter types on the US keyboard layout,
// with or without shift; 0 for a key that types none.
DWORD UsLayoutKeyChar(UINT vk, bool shift);
void SetStallTimeout(int ms);
// Something happened (the manual clock's stall guard starts again).
void NoteProgress();

// ---- modal loops ---------------------------------------------------------
void PushModalFrame(const ModalFrame& frame);
void PopModalFrame(bool* keepRunning);

// ---- clock ---------------------------------------------------------------
uint64_t NowMs();
bool ManualClock();
void SetManualClockMode(bool on);
void AdvanceManualClock(uint64_t ms);
void SetManualClockTo(uint64_t ms);

// ---- hooks of the controls -------------------------------------------------
void OnDialogFocusChanged(HWND newFocus);
void RelayToWatchingToolTips(const MSG& msg);

// ---- text helpers ----------------------------------------------------------
std::string WindowTextOf(HWND hwnd);

} // namespace winimpl
