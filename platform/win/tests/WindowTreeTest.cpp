// The window tree: creation and destruction order, frames and client
// areas, Z order, moving and sizing, focus, capture, mouse routing,
// painting and the caption drag.
#include "WinTestSupport.h"

#include <functional>
#include <map>

namespace kw_window_tree_test {

// One message with its raw parameters. An lParam that carried a pointer, such as the WINDOWPOS of
// WM_WINDOWPOSCHANGING, points at data that lives only while the message is handled, so it must
// not be followed from a stored Event.
struct Event {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window procedure is a plain function and cannot see the fixture, so SetUp points these two at
// the fixture's members. Both are null outside a running test, and TraceProc checks for that.
std::vector<Event>* g_events = nullptr;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>* g_hook = nullptr;

LRESULT CALLBACK TraceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Recorded on entry and before the hook: a message the hook swallows is still listed, and
    // messages sent from inside a handler come after the one that caused them.
    if (g_events != nullptr)
        g_events->push_back(Event { hwnd, msg, wParam, lParam });
    LRESULT r = 0;
    // The second test asks whether the function holds a callable, as calling an empty
    // std::function throws. A hook that returns true has answered the message with r; false lets
    // the handling below go on.
    if (g_hook != nullptr && *g_hook && (*g_hook)(hwnd, msg, wParam, lParam, &r))
        return r;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class WindowTreeTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        WNDCLASS wc {};
        wc.lpfnWndProc = TraceProc;
        wc.lpszClassName = "KwTrace";
        // A system colour stands in for a class brush as its index plus one, so that index 0 is
        // not taken for "no brush".
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClass(&wc);
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "KwTraceDbl";
        RegisterClass(&wc);
        g_events = &events;
        g_hook = &hook;
    }
    void TearDown() override
    {
        // A test's hook refers to the test body's locals, which are gone by
        // now: windows destroyed here must not reach it.
        g_hook = nullptr;
        // Windows destroyed in here are still recorded, as the events member is alive until the
        // fixture goes. The pointer is cleared only afterwards, so that no later message writes
        // through it.
        WinTest::TearDown();
        g_events = nullptr;
    }

    // Position and size are those of the whole window, frame included, so a style with a frame
    // leaves a smaller client area than w by h.
    HWND Top(DWORD style, int x, int y, int w, int h, const char* cls = "KwTrace")
    {
        return CreateWindowEx(0, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
    // A style given here replaces the default, so a caller who adds WS_BORDER must name WS_VISIBLE
    // again. With WS_CHILD the menu parameter of CreateWindowEx carries the control id instead.
    HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_VISIBLE,
        const char* cls = "KwTrace")
    {
        return CreateWindowEx(0, cls, "", WS_CHILD | style, x, y, w, h, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // Answers copies in the order of arrival, which stay valid when the events are cleared or
    // grow.
    std::vector<Event> Of(UINT msg) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.msg == msg)
                out.push_back(e);
        return out;
    }

    // Tests clear this after building their windows, so that creation messages do not count in
    // what they check.
    std::vector<Event> events;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;
};

TEST_F(WindowTreeTest, DestroyTellsParentsFirstAndFreesChildrenFirst)
{
    HWND top = Top(WS_OVERLAPPED, 0, 0, 200, 200);
    // Three levels in a chain, so that the two opposite orders can be told apart: WM_DESTROY goes
    // down the tree and WM_NCDESTROY comes back up it.
    HWND a = Child(top, 1, 0, 0, 10, 10);
    HWND b = Child(a, 2, 0, 0, 5, 5);
    events.clear();
    DestroyWindow(top);
    std::vector<HWND> destroy, ncdestroy;
    for (const Event& e : events) {
        if (e.msg == WM_DESTROY)
            destroy.push_back(e.hwnd);
        if (e.msg == WM_NCDESTROY)
            ncdestroy.push_back(e.hwnd);
    }
    EXPECT_EQ(destroy, (std::vector<HWND> { top, a, b }));
    EXPECT_EQ(ncdestroy, (std::vector<HWND> { b, a, top }));
    EXPECT_FALSE(IsWindow(a));
}

// Classic metrics: a sizing frame of 4, a dialog frame of 3, a caption of
// 19 pixels, a border of 1, a client edge of 2.
TEST_F(WindowTreeTest, FramesAndCaptionsTakeTheClassicSizes)
{
    // Each inset is the frame plus, at the top, the caption: 4 + 19 = 23 for a sizing frame and 3
    // + 19 = 22 for a dialog frame. The 300 by 200 window with the sizing frame so has a client
    // area of 292 by 173 that starts at 104, 73 on the screen.
    struct Case {
        DWORD style;
        DWORD exStyle;
        RECT inset; // left, top, right, bottom
    } cases[] = {
        { WS_POPUP, 0, { 0, 0, 0, 0 } },
        { WS_POPUP | WS_BORDER, 0, { 1, 1, 1, 1 } },
        { WS_OVERLAPPEDWINDOW, 0, { 4, 23, 4, 4 } },
        { WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, { 3, 22, 3, 3 } },
        // WS_CAPTION holds WS_DLGFRAME: without a sizing frame it is a dialog frame.
        { WS_POPUP | WS_CAPTION, 0, { 3, 22, 3, 3 } },
        { WS_POPUP, WS_EX_CLIENTEDGE, { 2, 2, 2, 2 } },
    };
    for (const Case& c : cases) {
        HWND h = CreateWindowEx(
            c.exStyle, "KwTrace", "", c.style, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
        RECT client = ClientRectOf(h);
        EXPECT_EQ(client.right, 300 - c.inset.left - c.inset.right) << std::hex << c.style;
        EXPECT_EQ(client.bottom, 200 - c.inset.top - c.inset.bottom) << std::hex << c.style;
        POINT o { 0, 0 };
        ClientToScreen(h, &o);
        EXPECT_EQ(o.x, 100 + c.inset.left);
        EXPECT_EQ(o.y, 50 + c.inset.top);
        // The same insets the other way round, from a client area to its window. Starting at 0, 0
        // makes the left and top come out as the negative inset: the sizing frame gives -4 and
        // -23.
        RECT adjusted { 0, 0, 10, 10 };
        AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
        EXPECT_EQ(adjusted.left, -c.inset.left);
        EXPECT_EQ(adjusted.top, -c.inset.top);
        DestroyWindow(h);
    }
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
}

TEST_F(WindowTreeTest, ZOrderFollowsSetWindowPos)
{
    HWND top = Top(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Child(top, 1, 0, 0, 50, 50);
    HWND b = Child(top, 2, 10, 10, 50, 50);
    HWND c = Child(top, 3, 20, 20, 50, 50);
    // GW_CHILD answers the topmost child and GW_HWNDNEXT the one below it, so the list runs from
    // top to bottom.
    auto order = [&] {
        std::vector<HWND> out;
        for (HWND h = GetWindow(top, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
            out.push_back(h);
        return out;
    };
    // Children are kept in creation order from the top (the tab order).
    EXPECT_EQ(order(), (std::vector<HWND> { a, b, c }));
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND> { c, a, b }));
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND> { a, b, c }));
    // The second argument is the window that will lie directly above the moved one: a goes behind
    // b, which turns a, b, c into b, a, c.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND> { b, a, c }));
    // SWP_NOZORDER moves without reordering.
    SetWindowPos(c, HWND_TOP, 5, 5, 10, 10, SWP_NOZORDER);
    EXPECT_EQ(order(), (std::vector<HWND> { b, a, c }));
    // The topmost child under a point takes the click.
    events.clear();
    // The point lies in a (0 to 50) and in b (10 to 60), and b is above a. The last move took c to
    // 5 to 15, so it is no longer under the point.
    UiClick(top, 25, 25);
    UiPumpUntilIdle();
    auto downs = Of(WM_LBUTTONDOWN);
    // An ASSERT, as the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, b);
}

TEST_F(WindowTreeTest, OwnedWindowsStayAboveTheirOwner)
{
    HWND owner = Top(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
    HWND owned = CreateWindowEx(
        0, "KwTrace", "owned", WS_POPUP | WS_VISIBLE, 10, 40, 50, 50, owner, nullptr, nullptr, nullptr);
    // Raising the owner must not bury the owned window. The point checked below, 20, 50, lies
    // inside both, so the answer depends on the Z order alone.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(WindowFromPoint(POINT { 20, 50 }), owned);
}

TEST_F(WindowTreeTest, MovingAChildReportsClientPositionAndSize)
{
    HWND top = Top(WS_OVERLAPPED, 0, 0, 300, 300);
    HWND plain = Child(top, 1, 0, 0, 10, 10);
    HWND bordered = Child(top, 2, 0, 0, 10, 10, WS_VISIBLE | WS_BORDER);
    events.clear();
    // WM_MOVE and WM_SIZE describe the client area, not the window. Without a border the numbers
    // come back as given; a border of 1 turns 10, 20 into 11, 21 and 100 by 50 into 98 by 48.
    MoveWindow(plain, 10, 20, 100, 50, TRUE);
    MoveWindow(bordered, 10, 20, 100, 50, TRUE);
    auto moves = Of(WM_MOVE);
    auto sizes = Of(WM_SIZE);
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 100);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 50);
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 11);
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), 21);
    EXPECT_EQ(LOWORD(sizes[1].lParam), 98);
    EXPECT_EQ(HIWORD(sizes[1].lParam), 48);
    // The window rectangle still includes the border, so its left stays at 10 and its bottom is 20
    // + 50 = 70.
    RECT r = RectInParent(bordered, top);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 70);
    // Unchanged geometry sends nothing.
    events.clear();
    MoveWindow(plain, 10, 20, 100, 50, TRUE);
    EXPECT_TRUE(Of(WM_SIZE).empty());
    EXPECT_TRUE(Of(WM_MOVE).empty());
}

TEST_F(WindowTreeTest, FocusMovesWithKillAndSetFocus)
{
    HWND top = Top(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300);
    HWND a = Child(top, 1, 0, 0, 10, 10);
    HWND b = Child(top, 2, 20, 0, 10, 10);
    SetFocus(a);
    events.clear();
    // SetFocus answers the window that had the focus before. Each message names the other side in
    // wParam: WM_KILLFOCUS the window that gains the focus, WM_SETFOCUS the one that loses it.
    EXPECT_EQ(SetFocus(b), a);
    auto kills = Of(WM_KILLFOCUS);
    auto sets = Of(WM_SETFOCUS);
    ASSERT_EQ(kills.size(), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(kills[0].hwnd, a);
    EXPECT_EQ(reinterpret_cast<HWND>(kills[0].wParam), b);
    EXPECT_EQ(sets[0].hwnd, b);
    EXPECT_EQ(reinterpret_cast<HWND>(sets[0].wParam), a);
    EXPECT_EQ(GetFocus(), b);
    // Typing goes to the focused window, as a key and a character.
    events.clear();
    UiTypeText("a");
    UiPumpUntilIdle();
    auto chars = Of(WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].hwnd, b);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
    // WM_KEYDOWN carries a virtual key code, which for a letter is its capital whatever the shift
    // state; only WM_CHAR tells 'a' from 'A'.
    ASSERT_EQ(Of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Of(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>('A'));
    // Hiding the focused window's parent chain takes the focus away from it.
    EnableWindow(b, FALSE);
    EXPECT_NE(GetFocus(), b);
}

TEST_F(WindowTreeTest, ADisabledChildPassesClicksToItsParent)
{
    HWND top = Top(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300);
    HWND child = Child(top, 1, 50, 50, 100, 100);
    EnableWindow(child, FALSE);
    events.clear();
    // The point is in the child's client coordinates. The parent gets the press in its own, so 10
    // becomes 50 + 10 = 60.
    UiClick(child, 10, 10);
    UiPumpUntilIdle();
    auto downs = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, top);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 60);
}

TEST_F(WindowTreeTest, CaptureKeepsTheMouseOutsideTheWindow)
{
    HWND top = Top(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300);
    HWND child = Child(top, 1, 50, 50, 20, 20);
    SetCapture(child);
    events.clear();
    // The point is far outside the child, which spans 50 to 70, yet the captured move arrives
    // there in the child's own coordinates: 200 - 50 = 150.
    UiMouseMove(top, 200, 200);
    UiPumpUntilIdle();
    auto moves = Of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().hwnd, child);
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 150);
    ReleaseCapture();
    // Read without pumping first, since WM_CAPTURECHANGED is sent straight to the window procedure
    // and not queued.
    EXPECT_FALSE(Of(WM_CAPTURECHANGED).empty());
    events.clear();
    UiMouseMove(top, 201, 201);
    UiPumpUntilIdle();
    EXPECT_EQ(Of(WM_MOUSEMOVE).back().hwnd, top);
}

TEST_F(WindowTreeTest, MouseLeaveIsReportedOnceWhenTracked)
{
    HWND top = Top(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300);
    HWND child = Child(top, 1, 50, 50, 20, 20);
    // The pointer has to be over the child before tracking is asked for: TME_LEAVE on a window the
    // pointer is not in reports the leave at once.
    UiMouseMove(child, 5, 5);
    UiPumpUntilIdle();
    TRACKMOUSEEVENT t { sizeof t, TME_LEAVE, child, 0 };
    TrackMouseEvent(&t);
    events.clear();
    // Both points are outside the child. Tracking ends with the first WM_MOUSELEAVE, so the second
    // move must not bring another.
    UiMouseMove(top, 5, 5);
    UiMouseMove(top, 6, 6);
    UiPumpUntilIdle();
    auto leaves = Of(WM_MOUSELEAVE);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].hwnd, child);
}

TEST_F(WindowTreeTest, DoubleClicksNeedTheClassStyle)
{
    HWND top = Top(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300);
    HWND plain = Child(top, 1, 0, 0, 50, 50);
    HWND dbl = Child(top, 2, 100, 0, 50, 50, WS_VISIBLE, "KwTraceDbl");
    events.clear();
    // Without CS_DBLCLKS both presses arrive as WM_LBUTTONDOWN, hence 2 on the plain child. With
    // it the second press becomes WM_LBUTTONDBLCLK in place of a WM_LBUTTONDOWN, hence 1 and 1.
    UiDoubleClick(plain, 5, 5);
    UiDoubleClick(dbl, 5, 5);
    UiPumpUntilIdle();
    int plainDowns = 0, dblDowns = 0, dblClicks = 0;
    for (const Event& e : events) {
        if (e.hwnd == plain && e.msg == WM_LBUTTONDOWN)
            ++plainDowns;
        if (e.hwnd == dbl && e.msg == WM_LBUTTONDOWN)
            ++dblDowns;
        if (e.hwnd == dbl && e.msg == WM_LBUTTONDBLCLK)
            ++dblClicks;
        EXPECT_FALSE(e.hwnd == plain && e.msg == WM_LBUTTONDBLCLK);
    }
    EXPECT_EQ(plainDowns, 2);
    EXPECT_EQ(dblDowns, 1);
    EXPECT_EQ(dblClicks, 1);
    // Too slow for a double click.
    events.clear();
    UiClick(dbl, 5, 5);
    UiPumpUntilIdle();
    UiAdvanceClock(GetDoubleClickTime() + 1);
    UiClick(dbl, 5, 5);
    UiPumpUntilIdle();
    EXPECT_TRUE(Of(WM_LBUTTONDBLCLK).empty());
}

TEST_F(WindowTreeTest, InvalidatedAreasArePaintedOnceWithTheirRectangle)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    // Gets the first paint of the new window out of the way, so that the hook set below sees only
    // what the test invalidates.
    UiPumpUntilIdle();
    std::vector<RECT> painted;
    // Returning true keeps TraceProc from its own BeginPaint, which would come after this one has
    // validated the area and find nothing left to paint.
    hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (h != top || msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted.push_back(ps.rcPaint);
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
    RECT a { 10, 10, 20, 20 }, b { 30, 30, 40, 40 };
    // The two squares do not touch. Invalid areas add up until the next WM_PAINT, and both
    // GetUpdateRect and rcPaint give the bounding rectangle, here 10, 10 to 40, 40.
    InvalidateRect(top, &a, TRUE);
    InvalidateRect(top, &b, TRUE);
    RECT upd {};
    EXPECT_TRUE(GetUpdateRect(top, &upd, FALSE));
    EXPECT_EQ(upd.left, 10);
    EXPECT_EQ(upd.bottom, 40);
    UiPumpUntilIdle();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 10);
    EXPECT_EQ(painted[0].top, 10);
    EXPECT_EQ(painted[0].right, 40);
    EXPECT_EQ(painted[0].bottom, 40);
    // A validated area is not painted.
    painted.clear();
    InvalidateRect(top, &a, TRUE);
    ValidateRect(top, nullptr);
    UiPumpUntilIdle();
    EXPECT_TRUE(painted.empty());
    // UpdateWindow paints at once.
    InvalidateRect(top, &b, FALSE);
    // No pump follows: UpdateWindow sends WM_PAINT directly to the window procedure, so the
    // rectangle is already recorded when it returns.
    UpdateWindow(top);
    EXPECT_EQ(painted.size(), 1u);
}

TEST_F(WindowTreeTest, OverlappingChildrenArePaintedOnceEachAfterTheParentIsInvalidated)
{
    // Sixty children stacked on one spot without WS_CLIPSIBLINGS, as the
    // controls of a dialog laid out for another screen can be. Each one
    // that is invalidated also invalidates the siblings above it; done
    // again for every sibling reached that way, invalidating the parent
    // never ended.
    HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    // Held in creation order, which is also the Z order from the top: children[0] is the topmost
    // and children[59] the lowest.
    std::vector<HWND> children;
    for (int i = 0; i < 60; ++i)
        children.push_back(Child(top, 100 + i, 10, 10, 100, 40));
    // One more beside them, which the invalidated area does not reach.
    HWND apart = Child(top, 200, 150, 150, 20, 20);
    UiPumpUntilIdle();
    std::map<HWND, int> paints;
    // Only counts. By returning false it leaves the BeginPaint and EndPaint to TraceProc, so each
    // area is validated as usual.
    hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_PAINT)
            ++paints[h];
        return false;
    };
    // Covers the whole stack, which spans 10 to 110 across and 10 to 50 down, but ends short of
    // the lone child at 150.
    RECT area { 0, 0, 120, 120 };
    InvalidateRect(top, &area, TRUE);
    UiPumpUntilIdle();
    EXPECT_EQ(paints[top], 1);
    for (HWND child : children)
        EXPECT_EQ(paints[child], 1);
    EXPECT_EQ(paints[apart], 0);

    // A child invalidated alone repaints with the siblings above it that
    // it overlaps, and not those below.
    paints.clear();
    InvalidateRect(children[30], nullptr, TRUE);
    UiPumpUntilIdle();
    // Indices 0 to 29 lie above children[30] and 31 to 59 below it, so 31 windows paint. A window
    // that never painted has no entry in the map, and reading it gives 0.
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(paints[children[i]], i <= 30 ? 1 : 0) << i;
}

TEST_F(WindowTreeTest, AGrownWindowGetsItsFramePaintedThoughItsPaintOnlyValidates)
{
    // A window that draws its client area itself and only validates in
    // WM_PAINT (as the map does) still has its frame painted after a
    // resize, as Windows sends WM_NCPAINT for a frame left invalid.
    HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = CreateWindowEx(WS_EX_CLIENTEDGE, "KwTrace", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(7)), nullptr, nullptr);
    UiPumpUntilIdle();
    int framePaints = 0;
    // WM_NCPAINT is counted and passed on to DefWindowProc. WM_PAINT is answered without
    // BeginPaint, which would itself send WM_NCPAINT for an invalid frame and so hide the case
    // tested here.
    hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (h != child)
            return false;
        if (msg == WM_NCPAINT)
            ++framePaints;
        if (msg != WM_PAINT)
            return false;
        ValidateRect(h, nullptr);
        *r = 0;
        return true;
    };
    // Same place, 7 pixels taller: the size alone changes, and the frame with it.
    SetWindowPos(child, nullptr, 10, 10, 100, 57, SWP_NOZORDER | SWP_NOACTIVATE);
    UiPumpUntilIdle();
    EXPECT_EQ(framePaints, 1);
    // An area of the client alone invalidated leaves the frame alone.
    framePaints = 0;
    InvalidateRect(child, nullptr, FALSE);
    UiPumpUntilIdle();
    EXPECT_EQ(framePaints, 0);
}

TEST_F(WindowTreeTest, LockedWindowsPaintWhenUnlocked)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    UiPumpUntilIdle();
    int paints = 0;
    hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (h == top && msg == WM_PAINT)
            ++paints;
        return false;
    };
    // While the lock holds, the invalid area is kept but not painted. Passing null below releases
    // the lock, and the area held back then brings one WM_PAINT.
    ASSERT_TRUE(LockWindowUpdate(top));
    InvalidateRect(top, nullptr, TRUE);
    UiPumpUntilIdle();
    EXPECT_EQ(paints, 0);
    LockWindowUpdate(nullptr);
    UiPumpUntilIdle();
    EXPECT_EQ(paints, 1);
}

TEST_F(WindowTreeTest, DraggingTheCaptionMovesTheWindow)
{
    HWND top = CreateWindowEx(0, "KwTrace", "drag", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100,
        200, 150, nullptr, nullptr, nullptr, nullptr);
    UiPumpUntilIdle();
    // A point on the caption in screen coordinates.
    POINT p { 150, 110 };
    // WM_NCHITTEST takes screen coordinates. With a dialog frame of 3 and a caption of 19 the
    // caption runs from y 103 to 121, so 110 lies on it.
    EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCAPTION);
    // The whole gesture is given before the pump, as the caption press starts a move loop in
    // DefWindowProc that runs until the button is let go. The window follows by the same 30, 40,
    // from 100, 100 to 130, 140.
    UiMouseDown(nullptr, p.x, p.y);
    UiMouseMove(nullptr, p.x + 30, p.y + 40);
    UiMouseUp(nullptr, p.x + 30, p.y + 40);
    UiPumpUntilIdle();
    RECT r = WindowRectOf(top);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 140);
    EXPECT_FALSE(Of(WM_EXITSIZEMOVE).empty());
    EXPECT_FALSE(Of(WM_MOVE).empty());
}

// A borderless window moves itself by sending the caption click on from its
// own button press, with the press's client point (or none at all): the
// move follows the pointer from where it is, whatever point the message
// names.
TEST_F(WindowTreeTest, ACaptionClickSentOnByTheWindowMovesItWithThePointer)
{
    for (bool clientPoint : { true, false }) {
        SCOPED_TRACE(clientPoint);
        // The WM_EXITSIZEMOVE of the first pass would otherwise satisfy the check of the second.
        events.clear();
        HWND top = Top(WS_POPUP | WS_VISIBLE, 300, 200, 200, 150);
        hook = [&](HWND h, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
            if (h != top || msg != WM_LBUTTONDOWN)
                return false;
            // The press at 320, 330 has the client point 20, 130, while WM_NCLBUTTONDOWN is meant
            // to carry a screen point. A move measured from the message's point would therefore
            // jump, with 20, 130 as with 0.
            PostMessage(top, WM_NCLBUTTONDOWN, HTCAPTION, clientPoint ? lParam : 0);
            *r = 0;
            return true;
        };
        UiMouseDown(nullptr, 320, 330);
        UiMouseMove(nullptr, 300, 350);
        UiMouseMove(nullptr, 280, 360);
        UiMouseUp(nullptr, 280, 360);
        UiPumpUntilIdle();
        RECT r = WindowRectOf(top);
        // The pointer goes from 320, 330 to 280, 360, which is -40 and +30, so the window goes
        // from 300, 200 to 260, 230.
        EXPECT_EQ(r.left, 260);
        EXPECT_EQ(r.top, 230);
        EXPECT_FALSE(Of(WM_EXITSIZEMOVE).empty());
        // The hook holds references to this pass's top and clientPoint. Left in place, it would be
        // called with them gone when the next pass creates its window.
        hook = nullptr;
        DestroyWindow(top);
    }
}

TEST_F(WindowTreeTest, AWindowRegionShapesHitTesting)
{
    HWND below = Top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND shaped = Top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    // The slanted side is the line x + y = 200: 10, 10 lies inside it and 190, 190 beyond it. Both
    // windows cover the same square, so only the region decides which one is hit.
    POINT tri[3] = { { 0, 0 }, { 200, 0 }, { 0, 200 } };
    HRGN rgn = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(rgn, 10, 10));
    EXPECT_FALSE(PtInRegion(rgn, 190, 190));
    SetWindowRgn(shaped, rgn, TRUE); // the window owns the region now
    EXPECT_EQ(WindowFromPoint(POINT { 10, 10 }), shaped);
    EXPECT_EQ(WindowFromPoint(POINT { 190, 190 }), below);
}

TEST_F(WindowTreeTest, SetWindowPosAsksFirstAndReportsAfter)
{
    HWND top = Top(WS_OVERLAPPED, 0, 0, 100, 100);
    // Changes the request in place through the pointer, before it is carried out. The 120 by 130
    // asked for below so becomes 77 by 130, the height untouched.
    hook = [&](HWND h, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
        if (h == top && msg == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            wp->cx = 77; // the window keeps its own idea of its width
        }
        return false;
    };
    SetWindowPos(top, nullptr, 0, 0, 120, 130, SWP_NOMOVE | SWP_NOZORDER);
    RECT r = WindowRectOf(top);
    EXPECT_EQ(r.right - r.left, 77);
    EXPECT_EQ(r.bottom - r.top, 130);
    EXPECT_FALSE(Of(WM_WINDOWPOSCHANGED).empty());
}

} // namespace kw_window_tree_test
using namespace kw_window_tree_test;
