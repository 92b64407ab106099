// The message queue of a user-interface thread: posted and sent messages,
// input (turned into window messages when it is taken from the queue),
// paint and timer messages, and waiting when there is nothing to do.
#include "platform/win/impl/Core.h"

#include "platform/win/impl/Backend.h"

#include <algorithm>
#include <cstdio>

namespace winimpl {

POINT& CursorPosRef();
bool MatchHotKey(UINT vk, HWND* target, int* id);

namespace {

// Real milliseconds a headless wait may last before it counts as a stall.
int g_stallMs = 3000;
// With the manual clock: virtual time of the last thing that happened.
uint64_t g_virtualProgress = 0;
// Ten minutes of virtual time, or 600000 ms.
constexpr uint64_t kVirtualStallMs = 10 * 60 * 1000;

// Both bounds belong to the range, and a pair of zeros stands for no filter.
bool InRange(UINT message, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    return message >= min && message <= max;
}

bool MatchesWindow(HWND msgHwnd, HWND filter)
{
    if (filter == nullptr)
        return true;
    if (msgHwnd == filter)
        return true;
    return IsChild(filter, msgHwnd) != FALSE;
}

// The value wraps after about 49.7 days; unsigned differences, as in the double-click test, stay
// right across the wrap.
DWORD MessageTime()
{
    return static_cast<DWORD>(NowMs());
}

// Runs the messages other threads sent here and hands each result back. The lock covers just the
// queue and the result: the handler runs without it, since it may post or send and would need the
// same mutex. An item leaves the queue before it is handled, so a nested pump does not run it
// again.
void ProcessSentMessages(ThreadState& ts)
{
    for (;;) {
        std::shared_ptr<SentMessage> item;
        {
            std::lock_guard<std::mutex> lock(ts.mutex);
            if (ts.sent.empty())
                return;
            item = ts.sent.front();
            ts.sent.pop_front();
        }
        // A window that died meanwhile answers 0, and the item is still marked done so that its
        // sender is released.
        LRESULT result = 0;
        if (WindowNode* n = Node(item->hwnd))
            result = Send(n, item->msg, item->wParam, item->lParam);
        {
            std::lock_guard<std::mutex> lock(ts.mutex);
            item->result = result;
            item->done = true;
        }
        // Several senders may wait on this one condition, each for its own item, so all of them
        // are woken.
        ts.cv.notify_all();
    }
}

UINT MkFlags(const ThreadState& ts)
{
    UINT f = 0;
    if (ts.keyState[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (ts.keyState[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (ts.keyState[VK_MBUTTON] & 0x80)
        f |= MK_MBUTTON;
    if (ts.keyState[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (ts.keyState[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

// The high bit means held, the low bit is the toggle state. The toggle flips on the change from up
// to down, so key repeat leaves Caps Lock alone. From 0x00 a press gives 0x81, its release 0x01,
// the next press 0x80 and the next release 0x00.
void SetKey(ThreadState& ts, UINT vk, bool down)
{
    if (vk > 255)
        return;
    if (down) {
        if (!(ts.keyState[vk] & 0x80))
            ts.keyState[vk] ^= 1;
        ts.keyState[vk] |= 0x80;
    } else {
        ts.keyState[vk] &= static_cast<BYTE>(~0x80);
    }
    // The left and right modifier codes also set the common one, which is what the rest of the
    // file tests. The recursion ends after one step, because the common codes have no further one.
    UINT generic = 0;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        generic = VK_SHIFT;
    else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        generic = VK_CONTROL;
    else if (vk == VK_LMENU || vk == VK_RMENU)
        generic = VK_MENU;
    if (generic != 0)
        SetKey(ts, generic, down);
}

// A click in these popups (combo box lists, menus, tooltips) must leave the window they belong to
// active.
bool IsNoActivatePopup(WindowNode* top)
{
    if (top->exStyle & WS_EX_NOACTIVATE)
        return true;
    const std::string& cn = top->cls ? top->cls->name : std::string();
    return cn == "ComboLBox" || cn == "#32768" || cn == "tooltips_class32";
}

// Relies on the Windows numbering in which the release follows the press by 1 and the double click
// by 2: 0x201, 0x202 and 0x203 for the left button. A release ignores dbl.
UINT ButtonMessage(int button, bool down, bool dbl, bool client)
{
    UINT base;
    switch (button) {
    case 2:
        base = client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN;
        break;
    case 3:
        // The non-client middle button messages start 6 after the left ones, 0xA1 + 6 = 0xA7.
        base = client ? WM_MBUTTONDOWN : WM_NCLBUTTONDOWN + 6;
        break;
    default:
        base = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN;
        break;
    }
    if (!down)
        return base + 1;
    return dbl ? base + 2 : base;
}

UINT ButtonVk(int button)
{
    return button == 2 ? VK_RBUTTON : button == 3 ? VK_MBUTTON : VK_LBUTTON;
}

// The key code of a character that arrives without a key of its own.
constexpr UINT kVkPacket = 0xE7;

// Follows which key-down the next character packets belong to: a key-down
// whose text comes later awaits them; any other key, up or down, ends them.
void NoteLateText(ThreadState& ts, const RawInput& in)
{
    if (in.vk == kVkPacket)
        return;
    ts.lateText = (in.down && in.translatedChar == 0xFFFFFFFFu) ? ThreadState::LateText::Awaited
                                                                 : ThreadState::LateText::None;
}

// Turns the input event at the front of the queue into a message. Returns
// false when the event goes to no window (it is then dropped).
bool ResolveInput(ThreadState& ts, const RawInput& in, MSG* out, bool remove)
{
    *out = MSG {};
    out->time = MessageTime();
    out->pt = CursorPosRef();
    if (in.kind == RawInput::Key) {
        // Keys go to the focus window, or to the active window when nothing has the focus; in that
        // case they are made system keys further down.
        HWND target = IsWindow(ts.focus) ? ts.focus : (IsWindow(ts.active) ? ts.active : nullptr);
        // Alt itself and F10 are tested by code, because the key table is updated after this point
        // and F10 counts as a system key without Alt.
        bool alt = (ts.keyState[VK_MENU] & 0x80) != 0 || in.vk == VK_MENU || in.vk == VK_F10;
        bool ctrl = (ts.keyState[VK_CONTROL] & 0x80) != 0;
        // Ctrl together with Alt gives plain key messages, so characters typed with AltGr are not
        // taken for menu shortcuts.
        bool sys = in.sysKey || (alt && !ctrl);
        if (in.down) {
            HWND hk = nullptr;
            int hkId = 0;
            // Hot keys are matched before a target is needed, so they also work when no window has
            // the focus.
            if (MatchHotKey(in.vk, &hk, &hkId) && IsWindow(hk)) {
                out->hwnd = hk;
                out->message = WM_HOTKEY;
                out->wParam = static_cast<WPARAM>(hkId);
                out->lParam = MAKELPARAM(0, in.vk);
                return true;
            }
        }
        // A key that goes nowhere still updates the key table when it is dropped, or a modifier
        // pressed or released meanwhile would be remembered wrongly.
        if (target == nullptr) {
            if (remove) {
                SetKey(ts, in.vk, in.down);
                NoteLateText(ts, in);
            }
            return false;
        }
        if (!IsWindow(ts.focus))
            sys = true;
        out->hwnd = target;
        out->message = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        out->wParam = in.vk;
        DWORD scan = MapVirtualKey(in.vk, MAPVK_VK_TO_VSC) & 0xFF;
        // Read before SetKey below; afterwards a first press would look like a repeat.
        bool wasDown = (ts.keyState[in.vk & 0xFF] & 0x80) != 0;
        // Repeat count 1 in the low word and the scan code above it; bit 31 marks a release, bit
        // 30 a key that was down before and bit 29 Alt. With scan code 0x1E a first press gives
        // 0x001E0001, a repeat 0x401E0001 and the release 0xC01E0001.
        DWORD lp = 1 | (scan << 16);
        if (!in.down)
            lp |= 0xC0000000u;
        else if (wasDown)
            lp |= 0x40000000u;
        if (alt)
            lp |= 0x20000000u;
        out->lParam = static_cast<LPARAM>(lp);
        // Carries the text to TranslateMessage: 0xFFFFFFFF for none, 0 for a look-up in the
        // keyboard layout, otherwise the character plus 1.
        out->lPrivate = in.translatedChar;
        if (remove) {
            SetKey(ts, in.vk, in.down);
            NoteLateText(ts, in);
        }
        return true;
    }

    if (in.kind == RawInput::Wheel) {
        // The wheel follows the focus and not the window under the cursor.
        HWND target = IsWindow(ts.focus) ? ts.focus : (IsWindow(ts.active) ? ts.active : nullptr);
        if (remove)
            CursorPosRef() = in.pt;
        if (target == nullptr)
            return false;
        out->hwnd = target;
        out->message = WM_MOUSEWHEEL;
        // The delta keeps its sign as a 16-bit value: -120 is stored as 0xFF88.
        out->wParam = MAKEWPARAM(MkFlags(ts), static_cast<WORD>(static_cast<short>(in.wheelDelta)));
        out->lParam = MAKELPARAM(in.pt.x, in.pt.y);
        out->pt = in.pt;
        return true;
    }

    // Mouse move or button.
    if (remove)
        CursorPosRef() = in.pt;
    out->pt = in.pt;
    WindowNode* target = nullptr;
    int hit = HTCLIENT;
    // The capturing window gets the mouse wherever it is, as client input and without a hit test.
    if (WindowNode* cap = Node(ts.capture)) {
        target = cap;
        hit = HTCLIENT;
    } else {
        target = HitTestPoint(in.pt, &hit);
    }
    // Mouse leave tracking.
    if (remove) {
        // Moving onto a window's frame counts as leaving its client area, so the tracking is
        // compared with null there.
        HWND now = (target != nullptr && hit == HTCLIENT) ? target->hwnd : nullptr;
        if (ts.lastMouseWindow != now) {
            if (WindowNode* last = Node(ts.lastMouseWindow)) {
                if (last->trackLeave) {
                    // The request holds for one leave message; the window has to ask again for the
                    // next.
                    last->trackLeave = false;
                    PostMessage(last->hwnd, WM_MOUSELEAVE, 0, 0);
                }
            }
            ts.lastMouseWindow = now;
        }
    }
    if (target == nullptr)
        return false;
    if (hit == HTERROR) {
        // A press on such a window beeps and brings its enabled popup forward. This waits until
        // the event is taken, so a mere peek stays silent.
        if (remove && in.button != 0 && in.down) {
            MessageBeep(0);
            if (HWND popup = GetWindow(target->hwnd, GW_ENABLEDPOPUP))
                SetActiveWindow(popup);
        }
        return false;
    }
    bool client = hit == HTCLIENT;
    bool dbl = false;
    if (in.button != 0 && in.down) {
        DWORD now = out->time;
        bool wantsDouble = target->cls && (target->cls->style & CS_DBLCLKS);
        // The class style governs the client area; double clicks on the frame, such as on the
        // caption, are reported regardless.
        if (!client)
            wantsDouble = true;
        // Same window and button, within the double-click time and 2 pixels each way. A click that
        // completed a double click cannot start another, so four quick clicks give down, double,
        // down, double.
        if (wantsDouble && !ts.lastWasDouble && ts.lastClickWindow == target->hwnd
            && ts.lastClickButton == in.button && now - ts.lastClickTime <= GetDoubleClickTime()
            && std::abs(in.pt.x - ts.lastClickPoint.x) <= 2 && std::abs(in.pt.y - ts.lastClickPoint.y) <= 2)
            dbl = true;
        if (remove) {
            ts.lastWasDouble = dbl;
            ts.lastClickTime = now;
            ts.lastClickWindow = target->hwnd;
            ts.lastClickPoint = in.pt;
            ts.lastClickButton = in.button;
        }
    }
    UINT message = in.button == 0 ? (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE)
                                  : ButtonMessage(in.button, in.down, dbl, client);
    if (remove) {
        // Recorded before MkFlags is read below, so a left press already carries MK_LBUTTON and
        // its release no longer does.
        if (in.button != 0)
            SetKey(ts, ButtonVk(in.button), in.down);
        // Activation by a click.
        if (in.button != 0 && in.down && !ts.capture) {
            WindowNode* top = TopLevelOf(target);
            if (top != nullptr && ts.active != top->hwnd && !IsNoActivatePopup(top)) {
                // The window under the cursor decides about the activation. Its handler may
                // destroy windows, hence the tests of destroyed after each call.
                LRESULT ma = Send(
                    target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd), MAKELPARAM(hit, message));
                if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT && !top->destroyed)
                    ActivateWindow(top, true);
                // The two "eat" answers drop the click itself, whether or not the window was
                // activated.
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                    return false;
                if (target->destroyed)
                    return false;
            }
        }
        // The cursor is set before the mouse message is delivered; during a capture it stays as it
        // is.
        if (!ts.capture && !target->destroyed)
            Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->hwnd), MAKELPARAM(hit, message));
        if (target->destroyed)
            return false;
    }
    out->hwnd = target->hwnd;
    out->message = message;
    if (client) {
        // Client messages count from the client origin: screen point 110,70 with the origin at
        // 100,50 becomes 10,20. Non-client messages keep screen coordinates and carry the hit code
        // instead of the key flags.
        POINT o = ClientOriginScreen(target);
        out->wParam = MkFlags(ts);
        out->lParam = MAKELPARAM(in.pt.x - o.x, in.pt.y - o.y);
    } else {
        out->wParam = static_cast<WPARAM>(hit);
        out->lParam = MAKELPARAM(in.pt.x, in.pt.y);
    }
    return true;
}

// The order below is the priority: sent messages, posted ones, input, quit, paint, timers.
// Painting and timers therefore wait until nothing before them matches. With remove false the
// entry stays where it is for a later call.
bool PeekImpl(ThreadState& ts, MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    ts.graveyard.clear();
    // Every loop that looks at the queue, however nested and whether or not
    // it ever waits on it, shows the screen as it is and takes the input
    // that came meanwhile.
    CurrentBackend().Poll(ts);
    ProcessSentMessages(ts);

    {
        std::lock_guard<std::mutex> lock(ts.mutex);
        for (auto it = ts.posted.begin(); it != ts.posted.end(); ++it) {
            if (!InRange(it->message, min, max))
                continue;
            if (filter != nullptr && !MatchesWindow(it->hwnd, filter))
                continue;
            *msg = *it;
            if (remove)
                ts.posted.erase(it);
            return true;
        }
    }

    // Input: in order; an event that goes nowhere is dropped. An event is
    // looked at without its side effects (activation, the cursor, the
    // double-click record) and has them only when it is taken or dropped:
    // a peek for other messages leaves it as it came, so that a click
    // looked at twice is not taken for a double click.
    for (size_t i = 0; i < ts.input.size();) {
        MSG m;
        // A copy, because the entry is erased before the event is resolved for the second time.
        RawInput in = ts.input[i];
        const bool front = i == 0;
        if (!ResolveInput(ts, in, &m, false)) {
            // An event without a target is dropped just at the front. Further back it waits, since
            // the events ahead of it may still change the focus or the capture.
            if (remove && front) {
                ResolveInput(ts, in, &m, true);
                ts.input.pop_front();
                continue;
            }
            ++i;
            continue;
        }
        if (!InRange(m.message, min, max) || (filter != nullptr && !MatchesWindow(m.hwnd, filter))) {
            ++i;
            continue;
        }
        if (remove) {
            // Erased first, because resolving it now sends messages, and a handler that pumps the
            // queue would meet the same click again. When it then goes nowhere, i stays put, as
            // the next event has moved into its place.
            ts.input.erase(ts.input.begin() + static_cast<long>(i));
            // Taking it may still send it nowhere (a click that only
            // activates its window).
            if (!ResolveInput(ts, in, &m, true))
                continue;
        }
        *msg = m;
        return true;
    }

    {
        std::lock_guard<std::mutex> lock(ts.mutex);
        // Quit is given whatever the message range, but not to a peek limited to one window; it
        // stays pending there.
        if (ts.quitPosted && filter == nullptr) {
            *msg = MSG {};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(ts.quitCode);
            msg->time = MessageTime();
            if (remove)
                ts.quitPosted = false;
            return true;
        }
    }

    if (InRange(WM_PAINT, min, max)) {
        WindowNode* within = filter ? Node(filter) : nullptr;
        if (filter == nullptr || within != nullptr) {
            // Paint messages are not stored in the queue but made from what still needs painting,
            // so removing one has no effect and it comes again until the area is validated.
            WindowNode* p = FindWindowToPaint(ts, within);
            if (p != nullptr) {
                *msg = MSG {};
                msg->hwnd = p->hwnd;
                msg->message = WM_PAINT;
                msg->time = MessageTime();
                msg->pt = CursorPosRef();
                return true;
            }
        }
    }

    if (InRange(WM_TIMER, min, max)) {
        uint64_t now = NowMs();
        for (Timer& t : ts.timers) {
            if (t.due > now)
                continue;
            if (filter != nullptr && !MatchesWindow(t.hwnd, filter))
                continue;
            *msg = MSG {};
            msg->hwnd = t.hwnd;
            msg->message = WM_TIMER;
            msg->wParam = t.id;
            msg->lParam = reinterpret_cast<LPARAM>(t.proc);
            msg->time = MessageTime();
            msg->pt = CursorPosRef();
            // Counted from now and not from the old due time, so a late timer does not fire
            // several times to catch up: interval 100, due at 1000, taken at 1350, next due at
            // 1450.
            if (remove)
                t.due = now + t.interval;
            return true;
        }
    }
    return false;
}

// Finds the earliest due time. The result is written when there is a timer and left alone when the
// function returns false.
bool NextTimerDue(ThreadState& ts, uint64_t* due)
{
    bool any = false;
    for (const Timer& t : ts.timers) {
        if (!any || t.due < *due)
            *due = t.due;
        any = true;
    }
    return any;
}

// Ends a wait that nothing can end any more. Inside modal loops just the innermost one is stopped,
// so the outer ones go on; without a modal loop the thread gets a quit with code -1.
void HandleStall(ThreadState& ts)
{
    if (!ts.modalFrames.empty()) {
        ModalFrame& f = ts.modalFrames.back();
        std::fprintf(stderr,
            "window layer (headless): nothing left to happen in a modal loop for %d ms; ending it with -1\n",
            g_stallMs);
        // A loop already ended keeps the answer it was given.
        if (f.result && (f.keepRunning == nullptr || *f.keepRunning))
            *f.result = -1;
        if (f.keepRunning)
            *f.keepRunning = false;
        // The empty message makes GetMessage return, so that the loop gets to look at its cleared
        // flag.
        PostMessage(f.hwnd, WM_NULL, 0, 0);
        // Posting to a destroyed window fails, so a message without a window is queued directly to
        // wake the loop.
        if (!IsWindow(f.hwnd)) {
            std::lock_guard<std::mutex> lock(ts.mutex);
            MSG m {};
            m.message = WM_NULL;
            ts.posted.push_back(m);
        }
        return;
    }
    std::fprintf(
        stderr, "window layer (headless): nothing left to happen for %d ms; quitting the loop\n", g_stallMs);
    std::lock_guard<std::mutex> lock(ts.mutex);
    ts.quitPosted = true;
    ts.quitCode = -1;
}

// The caller must hold the thread's mutex. Input is not covered; WaitForWork tests it separately.
bool HasWork(ThreadState& ts)
{
    return !ts.posted.empty() || !ts.sent.empty() || ts.quitPosted;
}

} // namespace

// Zero or a negative value restores the default of 3000.
void SetStallTimeout(int ms)
{
    g_stallMs = ms > 0 ? ms : 3000;
}

// Restarts the span of virtual time after which re-arming timers count as a stall.
void NoteProgress()
{
    g_virtualProgress = NowMs();
}

bool PeekInternal(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    return PeekImpl(CurrentThread(), msg, filter, min, max, remove);
}

// Does one step of waiting: an idle action, a wait in the backend, a jump of the manual clock, or
// a sleep on the condition variable. It may return without a message being there, so callers have
// to look at the queue again.
void WaitForWork(ThreadState& ts, bool runIdleActions)
{
    if (runIdleActions && !ts.idleActions.empty()) {
        // Taken off the list before it runs, since the action may pump messages and come back
        // here.
        auto action = std::move(ts.idleActions.front());
        ts.idleActions.pop_front();
        g_virtualProgress = NowMs();
        action();
        return;
    }
    uint64_t due = 0;
    bool timers = NextTimerDue(ts, &due);
    uint64_t now = NowMs();
    int timeout = -1;
    // An overdue timer gives 0, no timer leaves -1, and a far one is cut to what an int holds.
    if (timers)
        timeout = due > now ? static_cast<int>(std::min<uint64_t>(due - now, 0x7FFFFFFF)) : 0;
    Backend& be = CurrentBackend();
    if (be.IsInteractive() && be.WaitForInput(ts, timeout))
        return;
    // With the last progress at 5000, a timer due later than 605000 is treated as a stall on a
    // headless backend.
    if (timers && ManualClock()) {
        // Virtual time: jump to the next timer. Timers that only re-arm
        // themselves for a long virtual while count as nothing happening.
        if (due > g_virtualProgress + kVirtualStallMs && !be.IsInteractive()) {
            // Moved up so that the next stall needs another ten virtual minutes.
            g_virtualProgress = due;
            HandleStall(ts);
            return;
        }
        // No sleep: the clock is set to the due time, and the next look at the queue finds the
        // timer due.
        SetManualClockTo(due);
        return;
    }
    if (!ts.input.empty())
        return;
    std::unique_lock<std::mutex> lock(ts.mutex);
    // Tested under the lock that posting takes, so a message posted since the last peek is not
    // slept through.
    if (HasWork(ts))
        return;
    // With a limit of 3000, a timer due in 500 ms ends the wait in the normal way. No timer, or
    // one 5000 ms away, lets the limit run out and counts as a stall.
    int wait = timeout < 0 ? g_stallMs : std::min(timeout, g_stallMs);
    bool got = ts.cv.wait_for(lock, std::chrono::milliseconds(wait), [&] { return HasWork(ts); });
    if (got || (timeout >= 0 && timeout <= g_stallMs))
        return;
    // HandleStall takes the same mutex, which is not recursive.
    lock.unlock();
    if (!be.IsInteractive())
        HandleStall(ts);
}

void PushModalFrame(const ModalFrame& frame)
{
    CurrentThread().modalFrames.push_back(frame);
}

// Frames are found by the address of their flag, searching from the innermost, so each loop
// removes its own even if another frame lies above it.
void PopModalFrame(bool* keepRunning)
{
    auto& frames = CurrentThread().modalFrames;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (it->keepRunning == keepRunning) {
            // A reverse iterator's base() is one past its element; stepping on first gives the
            // position of the matching frame itself.
            frames.erase(std::next(it).base());
            return;
        }
}

// Input goes to the calling thread's own queue and counts as progress for the virtual clock.
void QueueInput(const RawInput& in)
{
    ThreadState& ts = CurrentThread();
    g_virtualProgress = NowMs();
    ts.input.push_back(in);
}

void QueueTextPackets(const std::string& text)
{
    for (char c : text) {
        RawInput in;
        in.kind = RawInput::Key;
        in.vk = kVkPacket;
        in.down = true;
        // Stored plus 1 to keep 0 free for "no character given": 'A' (65) travels as 66. The cast
        // keeps bytes above 127 from turning negative.
        in.translatedChar = static_cast<unsigned char>(c) + 1u;
        QueueInput(in);
        in.down = false;
        // The release carries no text, so each byte is typed once.
        in.translatedChar = 0xFFFFFFFFu;
        QueueInput(in);
    }
}

// Characters of the US keyboard layout, used when a key-down carries none.
DWORD CharForKey(ThreadState& ts, UINT vk)
{
    bool shift = (ts.keyState[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (ts.keyState[VK_CONTROL] & 0x80) != 0;
    bool caps = (ts.keyState[VK_CAPITAL] & 1) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives a control code: Ctrl+A is 1 and Ctrl+C is 3.
        if (ctrl)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other out. Key codes of letters are the capitals, so 'A'
        // (65) plus 32 is 'a' (97).
        return (shift != caps) ? vk : vk + 32;
    }
    if (ctrl)
        return 0;
    return UsLayoutKeyChar(vk, shift);
}

// Returns 0 for a key that types nothing, which TranslateMessage takes as no character. The number
// pad ignores Shift.
DWORD UsLayoutKeyChar(UINT vk, bool shift)
{
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? static_cast<DWORD>(static_cast<unsigned char>(shifted[vk - '0'])) : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return shift ? ':' : ';';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    case VK_OEM_2:
        return shift ? '?' : '/';
    case VK_OEM_3:
        return shift ? '~' : '`';
    case VK_OEM_4:
        return shift ? '{' : '[';
    case VK_OEM_5:
        return shift ? '|' : '\\';
    case VK_OEM_6:
        return shift ? '}' : ']';
    case VK_OEM_7:
        return shift ? '"' : '\'';
    default:
        return 0;
    }
}

} // namespace winimpl

using namespace winimpl;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == nullptr)
        return PostThreadMessage(GetUiThreadId(), msg, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        // The handles are copied under the tree lock and used after it is released, so it is not
        // held while the queues are locked.
        std::vector<HWND> tops;
        {
            std::lock_guard<std::recursive_mutex> lock(TreeMutex());
            for (WindowNode* t : TopLevels())
                tops.push_back(t->hwnd);
        }
        for (HWND h : tops)
            PostMessage(h, msg, wParam, lParam);
        return TRUE;
    }
    // Any thread may post while the owner destroys the window: the node is
    // read only under the table's lock, and a dead window gets nothing.
    std::shared_ptr<ThreadState> ts = LiveWindowThread(hwnd);
    if (!ts)
        return FALSE;
    MSG m {};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(NowMs());
    m.pt = CursorPosRef();
    {
        std::lock_guard<std::mutex> lock(ts->mutex);
        // Looked at again while holding the queue: the owner marks a window
        // dead and then purges its messages under this lock, so a window
        // destroyed since the look-up above gets nothing left behind.
        if (!ts->alive || LiveWindowThread(hwnd) != ts)
            return FALSE;
        ts->posted.push_back(m);
    }
    WakeThread(*ts);
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadState> ts
        = threadId == GetUiThreadId() ? CurrentThreadShared() : FindThread(threadId);
    if (!ts)
        return FALSE;
    MSG m {};
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(NowMs());
    {
        std::lock_guard<std::mutex> lock(ts->mutex);
        if (!ts->alive)
            return FALSE;
        ts->posted.push_back(m);
    }
    WakeThread(*ts);
    return TRUE;
}

// Sets a flag and queues nothing, so messages already posted and waiting input are still delivered
// first. A second call before the quit is taken replaces the exit code.
void PostQuitMessage(int exitCode)
{
    ThreadState& ts = CurrentThread();
    {
        std::lock_guard<std::mutex> lock(ts.mutex);
        ts.quitPosted = true;
        ts.quitCode = exitCode;
    }
    WakeThread(ts);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        // Copied first because the handlers called below may create or destroy top-level windows.
        std::vector<HWND> tops;
        {
            std::lock_guard<std::recursive_mutex> lock(TreeMutex());
            for (WindowNode* t : TopLevels())
                tops.push_back(t->hwnd);
        }
        for (HWND h : tops)
            SendMessage(h, msg, wParam, lParam);
        return 0;
    }
    std::shared_ptr<ThreadState> target = LiveWindowThread(hwnd);
    if (!target)
        return 0;
    ThreadState& self = CurrentThread();
    if (target.get() == &self) {
        // Holding a reference keeps the node valid even if the handler destroys its own window.
        std::shared_ptr<WindowNode> n = NodeRef(hwnd);
        return n ? Send(n.get(), msg, wParam, lParam) : 0;
    }
    // Another thread's window: the message waits in that thread's queue and
    // this thread blocks until it was handled (answering messages sent to it
    // meanwhile, so that two threads sending to each other do not lock up).
    auto item = std::make_shared<SentMessage>();
    // Shared by both threads: if the sender gives up because the target ended, the queue entry is
    // still valid memory.
    item->hwnd = hwnd;
    item->msg = msg;
    item->wParam = wParam;
    item->lParam = lParam;
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->alive)
            return 0;
        target->sent.push_back(item);
    }
    WakeThread(*target);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(target->mutex);
            // Waits in slices of 10 ms and serves its own sent messages in between. Both done and
            // alive are read under the target's mutex; a thread that ended before answering gives
            // 0.
            if (target->cv.wait_for(
                    lock, std::chrono::milliseconds(10), [&] { return item->done || !target->alive; }))
                return item->done ? item->result : 0;
        }
        ProcessSentMessages(self);
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    MSG m;
    ThreadState& ts = CurrentThread();
    if (!PeekImpl(ts, &m, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0))
        return FALSE;
    if (msg)
        *msg = m;
    // Looking without removing leaves the last message as it was, so GetMessageTime and
    // GetMessagePos still tell of the one being handled.
    if (removeFlags & PM_REMOVE)
        ts.lastMessage = m;
    return TRUE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    ThreadState& ts = CurrentThread();
    MSG m;
    for (;;) {
        if (PeekImpl(ts, &m, hwnd, filterMin, filterMax, true)) {
            ts.lastMessage = m;
            if (msg)
                *msg = m;
            // FALSE is returned for WM_QUIT alone, which is what ends a loop written around this
            // call.
            return m.message != WM_QUIT;
        }
        // A modal loop ended by a handler that pumped messages itself (the
        // message that wakes the loop went to that pump) is woken here: it
        // would otherwise wait for input that may never come, and end on
        // the stall with -1 in place of the answer it was given (Escape's
        // IDCANCEL).
        if (!ts.modalFrames.empty()) {
            const ModalFrame& innermost = ts.modalFrames.back();
            // Reached after the peek found nothing, so real messages still go first. The test of
            // the range keeps WM_NULL from a caller that did not ask for it.
            if (innermost.keepRunning != nullptr && !*innermost.keepRunning && InRange(WM_NULL, filterMin, filterMax)) {
                m = MSG {};
                m.hwnd = innermost.hwnd;
                m.message = WM_NULL;
                m.time = MessageTime();
                ts.lastMessage = m;
                if (msg)
                    *msg = m;
                return TRUE;
            }
        }
        WaitForWork(ts, true);
    }
}

// Looks without removing, then waits one step at most. It may return with nothing queued, for
// instance after an idle action, so the caller should peek again.
BOOL WaitMessage()
{
    ThreadState& ts = CurrentThread();
    MSG m;
    if (PeekImpl(ts, &m, nullptr, 0, 0, false))
        return TRUE;
    WaitForWork(ts, true);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    ThreadState& ts = CurrentThread();
    DWORD ch;
    if (msg->lPrivate == 0xFFFFFFFFu) {
        // The text of this key comes in later packets; marking it translated lets them through,
        // while packets after an untranslated key are refused below.
        if (msg->wParam != kVkPacket && ts.lateText == ThreadState::LateText::Awaited)
            ts.lateText = ThreadState::LateText::Translated;
        return FALSE;
    }
    // The character of a key-down that was never translated (a shortcut
    // or accelerator took it) is not typed into whatever has the focus now.
    if (msg->wParam == kVkPacket && ts.lateText == ThreadState::LateText::Awaited)
        return FALSE;
    // Undoes the offset of 1 that QueueTextPackets adds: 66 becomes 65 again. Zero means the key
    // brought no character, so the layout supplies it.
    if (msg->lPrivate != 0)
        ch = msg->lPrivate - 1;
    else
        ch = CharForKey(ts, static_cast<UINT>(msg->wParam));
    if (ch == 0)
        return FALSE;
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = ch & 0xFF;
    c.lPrivate = 0;
    {
        std::lock_guard<std::mutex> lock(ts.mutex);
        // Put at the front so that the character follows its key-down directly, ahead of messages
        // posted earlier.
        ts.posted.push_front(c);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    // Messages without a window have no procedure to go to. Apart from the thread-work message
    // they are dropped here, so a loop that expects others must handle them before dispatching.
    if (msg->hwnd == nullptr) {
        if (msg->message == ThreadWorkMessage())
            RunThreadWork(CurrentThread());
        return 0;
    }
    WindowNode* n = Node(msg->hwnd);
    if (n == nullptr)
        return 0;
    // The handler may destroy the window, and the node is still read afterwards.
    std::shared_ptr<WindowNode> keep = n->shared_from_this();
    ThreadState& ts = CurrentThread();
    ts.lastMessage = *msg;
    if ((msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) || msg->message == WM_MOUSELEAVE) {
        // Tooltips see the mouse message before the window does. The window is checked again
        // because this step may have destroyed it.
        RelayToWatchingToolTips(*msg);
        if (n->destroyed)
            return 0;
    }
    // A timer with a callback goes straight to it and bypasses the window procedure.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(NowMs()));
        return 0;
    }
    if (msg->message == WM_PAINT) {
        // Compared after the call to tell whether the handler began painting. The area is copied
        // as well, so what the handler invalidates outside it remains to be painted.
        unsigned serial = n->paintSerial;
        Region before = n->update;
        bool hadNc = n->ncDirty;
        LRESULT r = Send(n, WM_PAINT, msg->wParam, msg->lParam);
        // A handler that never began painting would be asked again and
        // again; the area it was asked for counts as painted. Its frame is
        // still painted, as Windows sends WM_NCPAINT for a frame left
        // invalid: a window that draws its client itself and only
        // validates would otherwise keep what covered its frame.
        if (!n->destroyed && n->paintSerial == serial) {
            n->update.Subtract(before);
            if (n->update.IsEmpty())
                n->erasePending = false;
            if (hadNc)
                PaintNonClient(n);
        }
        return r;
    }
    return Send(n, msg->message, msg->wParam, msg->lParam);
}

// The last message is the one most recently removed from the queue or dispatched on this thread.
DWORD GetMessageTime()
{
    return CurrentThread().lastMessage.time;
}

DWORD GetMessagePos()
{
    const POINT& p = CurrentThread().lastMessage.pt;
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

BOOL GetInputState()
{
    return CurrentThread().input.empty() ? FALSE : TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    ThreadState& ts = CurrentThread();
    DWORD s = 0;
    if (!ts.input.empty())
        s |= QS_KEY | QS_MOUSEBUTTON;
    {
        std::lock_guard<std::mutex> lock(ts.mutex);
        if (!ts.posted.empty())
            s |= QS_POSTMESSAGE;
    }
    return (s & flags) << 16 | (s & flags);
}

// Setting a timer again with the same window and id restarts it with the new interval and callback
// instead of adding a second one.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    ThreadState& ts = CurrentThread();
    if (hwnd != nullptr && Node(hwnd) == nullptr)
        return 0;
    // Shorter intervals are raised to 10 ms, so a timer with interval 0 is not due again at each
    // look at the queue.
    elapse = std::max<UINT>(elapse, 10);
    uint64_t due = NowMs() + elapse;
    if (hwnd != nullptr) {
        for (Timer& t : ts.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.interval = elapse;
                t.due = due;
                t.proc = proc;
                return id == 0 ? 1 : id;
            }
        ts.timers.push_back(Timer { hwnd, id, elapse, due, proc });
        // Zero is the failure value, so a window timer with id 0 is reported as 1.
        return id == 0 ? 1 : id;
    }
    if (id != 0) {
        for (Timer& t : ts.timers)
            if (t.hwnd == nullptr && t.id == id) {
                t.interval = elapse;
                t.due = due;
                t.proc = proc;
                return id;
            }
    }
    // Without a window the given id just finds an existing timer; an unknown one is replaced by a
    // fresh number, which the caller must keep for KillTimer.
    UINT_PTR newId = ++ts.nextTimerId;
    ts.timers.push_back(Timer { nullptr, newId, elapse, due, proc });
    return newId;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    ThreadState& ts = CurrentThread();
    auto it = std::remove_if(
        ts.timers.begin(), ts.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Compared before the erase, which invalidates the iterator.
    bool found = it != ts.timers.end();
    ts.timers.erase(it, ts.timers.end());
    return found ? TRUE : FALSE;
}

UINT GetDoubleClickTime()
{
    return 500;
}
