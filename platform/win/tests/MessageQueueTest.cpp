// The message queue: posting and sending in order, from other threads,
// thread messages, work handed to the interface thread, registered
// messages and timers on the manual clock.
#include "WinTestSupport.h"

#include "platform/win/ThreadQueue.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kw_message_queue_test {

struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen>* g_seen = nullptr;
const UINT kWatch = WM_USER + 10;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (g_seen != nullptr && (msg >= WM_USER || msg == WM_TIMER || msg >= 0xC000))
        g_seen->push_back(Seen { msg, wParam, lParam });
    if (msg == kWatch + 1)
        return static_cast<LRESULT>(wParam * 2);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A window of a class of its own whose messages go to `proc`.
HWND MakeWindow(WNDPROC proc, const char* className, DWORD style)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    return CreateWindowEx(0, className, className, style, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

class MessageQueueTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        g_seen = &seen;
        hwnd = MakeWindow(RecordingProc, "KwRecording", WS_OVERLAPPED);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override
    {
        g_seen = nullptr;
        WinTest::TearDown();
    }
    std::vector<Seen> seen;
    HWND hwnd = nullptr;
};

TEST_F(MessageQueueTest, PostedMessagesArriveInOrderAndSentOnesAtOnce)
{
    PostMessage(hwnd, kWatch, 1, 0);
    PostMessage(hwnd, kWatch, 2, 0);
    // A sent message is handled before the call returns, ahead of the queue.
    EXPECT_EQ(SendMessage(hwnd, kWatch + 1, 21, 0), 42);
    ASSERT_EQ(seen.size(), 1u);
    UiPumpUntilIdle();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].wParam, 1u);
    EXPECT_EQ(seen[2].wParam, 2u);
}

TEST_F(MessageQueueTest, PostsFromAWorkerThreadArriveInOrder)
{
    UiSetManualClock(false);
    const int count = 2000;
    std::thread worker([this] {
        for (int i = 0; i < count; ++i)
            PostMessage(hwnd, kWatch, static_cast<WPARAM>(i), 0);
    });
    worker.join();
    UiPumpUntilIdle();
    ASSERT_EQ(static_cast<int>(seen.size()), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)].wParam, static_cast<WPARAM>(i));
}

TEST_F(MessageQueueTest, AWindowDestroyedWhileAWorkerPostsToItTakesNothingMore)
{
    UiSetManualClock(false);
    // Windows come and go while a worker keeps posting to the newest one,
    // as a query's thread answers a page the crew has just closed.
    std::atomic<HWND> target { hwnd };
    std::atomic<bool> stop { false };
    std::atomic<int> accepted { 0 };
    std::thread worker([&] {
        while (!stop)
            if (PostMessage(target.load(), kWatch, 7, 0))
                ++accepted;
    });
    for (int round = 0; round < 200; ++round) {
        HWND next = CreateWindowEx(
            0, "KwRecording", "rec", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(next, nullptr);
        // The worker has posted to this window before it goes.
        const int before = accepted.load();
        for (int spin = 0; spin < 100000 && accepted.load() == before; ++spin)
            std::this_thread::yield();
        HWND old = target.exchange(next);
        DestroyWindow(old);
        // Nothing for the dead window is left in the queue.
        MSG m {};
        ASSERT_FALSE(PeekMessage(&m, old, 0, 0, PM_REMOVE)) << "round " << round;
    }
    stop = true;
    worker.join();
    EXPECT_GT(accepted.load(), 0);
    // A post to a dead window is refused.
    HWND last = target.load();
    DestroyWindow(last);
    std::thread late([&] { EXPECT_FALSE(PostMessage(last, kWatch, 8, 0)); });
    late.join();
    seen.clear();
    UiPumpUntilIdle();
    EXPECT_TRUE(seen.empty());
}

TEST_F(MessageQueueTest, SendMessageFromAWorkerWaitsForTheWindowsThread)
{
    UiSetManualClock(false);
    std::atomic<LRESULT> answer { 0 };
    std::atomic<bool> done { false };
    std::thread worker([&] {
        answer = SendMessage(hwnd, kWatch + 1, 50, 0);
        done = true;
    });
    // The worker blocks until this thread looks at its queue.
    for (int i = 0; i < 2000 && !done; ++i)
        UiPumpFor(1);
    worker.join();
    EXPECT_EQ(answer.load(), 100);
}

TEST_F(MessageQueueTest, ThreadMessagesHaveNoWindow)
{
    ASSERT_TRUE(PostThreadMessage(GetUiThreadId(), WM_USER + 99, 7, 8));
    MSG m {};
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.message, WM_USER + 99);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 8);
}

TEST_F(MessageQueueTest, RegisteredMessagesShareOneNumberPerName)
{
    UINT t2 = RegisterWindowMessage("T2_Message");
    UINT g2 = RegisterWindowMessage("G2_Message");
    EXPECT_GE(t2, 0xC000u);
    EXPECT_LE(t2, 0xFFFFu);
    EXPECT_NE(t2, g2);
    EXPECT_EQ(RegisterWindowMessage("T2_Message"), t2);
    EXPECT_EQ(RegisterWindowMessage("t2_message"), t2);
    UINT wait = RegisterWindowMessage("WaitUpdate");
    PostMessage(hwnd, wait, 3, 0);
    UiPumpUntilIdle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, wait);
}

TEST_F(MessageQueueTest, TimersFireOnTheManualClock)
{
    ASSERT_EQ(SetTimer(hwnd, 1, 500, nullptr), 1u);
    UiAdvanceClock(499);
    EXPECT_TRUE(seen.empty());
    UiAdvanceClock(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(seen[0].wParam, 1u);
    UiAdvanceClock(1000);
    EXPECT_EQ(seen.size(), 3u);
    KillTimer(hwnd, 1);
    UiAdvanceClock(5000);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(MessageQueueTest, PeekWithAWindowFilterTakesThatWindowsMessagesOnly)
{
    HWND other = CreateWindowEx(
        0, "KwRecording", "other", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostMessage(other, kWatch, 1, 0);
    PostMessage(hwnd, kWatch, 2, 0);
    MSG m {};
    ASSERT_TRUE(PeekMessage(&m, hwnd, kWatch, kWatch, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&m, hwnd, kWatch, kWatch, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, kWatch, kWatch, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);
}

} // namespace kw_message_queue_test
using namespace kw_message_queue_test;

namespace kw_message_queue_test {

DialogTemplate MakeWaitingDialog()
{
    DialogTemplate t;
    t.id = 9471;
    t.cx = 120;
    t.cy = 40;
    t.caption = "Waiting";
    t.fontFace = "Tahoma";
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeWaitingDialog);

// A worker hands this thread work while its loop waits with nothing to do
// (started from the loop's idle moment); the work must run on this thread,
// from the loop itself. Without the wake the loop would sleep until the
// layer ends it for doing nothing, and the work would not have run.
class ThreadWorkTest : public MessageQueueTest {
protected:
    void SetUp() override
    {
        MessageQueueTest::SetUp();
        UiSetManualClock(false);
        UiSetStallTimeout(10000);
    }
    void TearDown() override
    {
        if (worker.joinable())
            worker.join();
        MessageQueueTest::TearDown();
    }
    // Queues an idle action that starts a worker handing over `work`.
    void HandOverWhenIdle(std::function<void()> work)
    {
        const DWORD self = GetUiThreadId();
        UiQueueIdleAction([this, self, work] {
            worker = std::thread([this, self, work] {
                workerId = static_cast<DWORD>(syscall(SYS_gettid));
                posted = PostThreadWork(self, work);
            });
        });
    }
    std::thread worker;
    std::atomic<DWORD> workerId { 0 };
    std::atomic<bool> posted { false };
};

} // namespace kw_message_queue_test
using namespace kw_message_queue_test;

// Waits in GetMessage until the handed-over work ran; false when the loop
// ended instead (it was never woken).
bool LoopUntil(const std::atomic<DWORD>& ranOn)
{
    MSG m;
    while (ranOn == 0) {
        if (!GetMessage(&m, nullptr, 0, 0))
            return false;
        DispatchMessage(&m);
    }
    return true;
}

TEST_F(ThreadWorkTest, WorkFromAWorkerWakesTheWaitingLoopAndRunsOnItsThread)
{
    const DWORD self = GetUiThreadId();
    std::atomic<DWORD> ranOn { 0 };
    HandOverWhenIdle([&] { ranOn = static_cast<DWORD>(syscall(SYS_gettid)); });
    EXPECT_TRUE(LoopUntil(ranOn)) << "the loop was not woken";
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(ranOn.load(), self);
    EXPECT_NE(ranOn.load(), workerId.load());
}

// On the screen back end the loop sleeps in SDL2's event wait, which the
// post must wake as well (run under xvfb-run).
TEST_F(ThreadWorkTest, WorkWakesTheScreenBackEndsLoop)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!UiUseScreen())
        GTEST_SKIP() << "the SDL2 back end cannot open the display";
    const DWORD self = GetUiThreadId();
    std::atomic<DWORD> ranOn { 0 };
    HandOverWhenIdle([&] { ranOn = static_cast<DWORD>(syscall(SYS_gettid)); });
    const bool woken = LoopUntil(ranOn);
    UiUseHeadless(1024, 768);
    EXPECT_TRUE(woken) << "the loop was not woken";
    EXPECT_EQ(ranOn.load(), self);
}

// A display that refuses the connection, or SDL left on a driver that shows
// nothing, is no screen: the program says so and ends instead of running
// without a window.
TEST(ScreenBackEnd, ADisplayThatShowsNothingIsNoScreen)
{
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" }) {
        const char* value = std::getenv(name);
        saved.push_back({ name, value != nullptr ? std::optional<std::string>(value) : std::nullopt });
    }
    struct Case {
        const char* display;
        const char* driver; // null: SDL chooses
    };
    const Case cases[] = { { ":4711", nullptr }, { ":4711", "offscreen" }, { ":4711", "dummy" } };
    for (const Case& c : cases) {
        ::setenv("DISPLAY", c.display, 1);
        ::unsetenv("WAYLAND_DISPLAY");
        if (c.driver != nullptr)
            ::setenv("SDL_VIDEODRIVER", c.driver, 1);
        else
            ::unsetenv("SDL_VIDEODRIVER");
        UiUseHeadless(1024, 768);
        EXPECT_FALSE(UiUseScreen()) << (c.driver != nullptr ? c.driver : "any driver");
        EXPECT_STREQ(UiBackendName(), "headless");
    }
    for (const Saved& s : saved) {
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
        else
            ::unsetenv(s.name);
    }
    UiUseHeadless(1024, 768);
}

TEST_F(ThreadWorkTest, WorkRunsInsideAModalDialogsLoop)
{
    CDialog dialog(9471);
    HandOverWhenIdle([&] { dialog.EndDialog(IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    worker.join();
    EXPECT_TRUE(posted);
}

TEST_F(ThreadWorkTest, WorkForAThreadWithoutAQueueIsRefused)
{
    std::atomic<bool> ran { false };
    EXPECT_FALSE(PostThreadWork(0x7FFFFFF0u, [&] { ran = true; }));
    EXPECT_FALSE(PostThreadWork(GetUiThreadId(), nullptr));
    UiPumpUntilIdle();
    EXPECT_FALSE(ran);
}

namespace kw_message_queue_test {

// A loop that takes the keys first and the mouse after (an instrument's
// wait drops what was typed and tapped so) looks at a click without taking
// it: the click is still one click when it is taken, never a double click.
std::vector<WPARAM>* g_chars = nullptr;

LRESULT CALLBACK CharRecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR && g_chars != nullptr)
        g_chars->push_back(wParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A key typed alone and with shift gives the US layout's characters, and
// MapVirtualKey names the one it types alone (a letter's capital).
TEST_F(MessageQueueTest, KeysTypeTheirUsLayoutCharactersAndMapToTheUnshiftedOne)
{
    HWND typed = MakeWindow(CharRecordingProc, "KwCharRecording", WS_OVERLAPPED | WS_VISIBLE);
    ASSERT_NE(typed, nullptr);
    std::vector<WPARAM> chars;
    g_chars = &chars;
    struct Key {
        UINT vk;
        char alone;
        char shifted;
        UINT mapped;
    };
    const Key keys[] = {
        { 'A', 'a', 'A', 'A' },
        { '7', '7', '&', '7' },
        { VK_NUMPAD3, '3', '3', '3' },
        { VK_SPACE, ' ', ' ', ' ' },
        { VK_OEM_1, ';', ':', ';' },
        { VK_OEM_PLUS, '=', '+', '=' },
        { VK_OEM_7, '\'', '"', '\'' },
        { VK_DIVIDE, '/', '/', '/' },
        { VK_SUBTRACT, '-', '-', '-' },
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.vk);
        EXPECT_EQ(MapVirtualKey(k.vk, MAPVK_VK_TO_CHAR), k.mapped);
        ::SetFocus(typed);
        chars.clear();
        UiKeyPress(k.vk);
        UiPumpUntilIdle();
        EXPECT_EQ(chars, std::vector<WPARAM> { static_cast<WPARAM>(k.alone) });
        chars.clear();
        UiKeyChord(VK_SHIFT, k.vk);
        UiPumpUntilIdle();
        EXPECT_EQ(chars, std::vector<WPARAM> { static_cast<WPARAM>(k.shifted) });
    }
    g_chars = nullptr;
    // A key that types nothing maps to nothing; other mappings give the key.
    EXPECT_EQ(MapVirtualKey(VK_F1, MAPVK_VK_TO_CHAR), 0u);
    EXPECT_EQ(MapVirtualKey(VK_F1, MAPVK_VK_TO_VSC), static_cast<UINT>(VK_F1));
}

TEST_F(MessageQueueTest, APeekForKeysLeavesAWaitingClickAsItCame)
{
    WNDCLASS wc {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "KwDoubleClicking";
    RegisterClass(&wc);
    HWND target = CreateWindowEx(0, "KwDoubleClicking", "tap here", WS_OVERLAPPED | WS_VISIBLE, 300, 300, 100,
        100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    // A click elsewhere first, taken: whatever an earlier test clicked is
    // not this click's other half.
    UiClick(target, 80, 80);
    UiMouseMove(target, 20, 20);
    MSG msg {};
    while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) { }
    UiMouseDown(target, 20, 20);
    UiMouseUp(target, 20, 20);
    std::vector<UINT> taken;
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        if (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            taken.push_back(msg.message);
    }
    EXPECT_EQ(taken, (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP }));
    DestroyWindow(target);
}

} // namespace kw_message_queue_test
using namespace kw_message_queue_test;
