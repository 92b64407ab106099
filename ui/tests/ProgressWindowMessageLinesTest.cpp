// The progress window's message as the crew reads it, on the headless back
// end and on the display under xvfb-run: an instrument's wait shows its
// message ("Prism Offset = 0mm") above "Please wait...", so every line of
// a message must lie within the message line, and Cancel below it, inside
// the window.
#include "DialogFrameworkTestSupport.h"

#include "platform/win/tests/XDisplayDriver.h"
#include "ui/ProgressWindow.h"

// kw-on-screen: ProgressWindowOnScreen.* -- the message lines measured in the display's own font

namespace kw_progress_window_message_lines_test {

struct Placed {
    int lines = 0;
    int lineHeight = 0;
    RECT text {};
    RECT message {};
    RECT cancel {};
    RECT client {};
};

Placed PlaceOf(CProgressWindow& w)
{
    Placed p;
    CWnd* message = w.GetDlgItem(CProgressWindow::IdMessage);
    CWnd* cancel = w.GetDlgItem(CProgressWindow::IdCancel);
    p.lines = static_cast<int>(message->SendMessage(EM_GETLINECOUNT));
    message->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&p.text));
    CDC* dc = message->GetDC();
    CFont* old = dc->SelectObject(message->GetFont());
    TEXTMETRIC metrics {};
    dc->GetTextMetrics(&metrics);
    dc->SelectObject(old);
    message->ReleaseDC(dc);
    p.lineHeight = metrics.tmHeight;
    ::GetWindowRect(message->GetSafeHwnd(), &p.message);
    ::GetWindowRect(cancel->GetSafeHwnd(), &p.cancel);
    ::GetClientRect(w.GetSafeHwnd(), &p.client);
    POINT origin { 0, 0 };
    ::ClientToScreen(w.GetSafeHwnd(), &origin);
    ::OffsetRect(&p.client, origin.x, origin.y);
    return p;
}

// Every message line of the instrument's waits and of the long jobs: a
// line that fits the window's width stays one line, and the message line
// holds them all, with Cancel below it inside the window.
void ExpectEveryLineShown()
{
    struct Case {
        const char* message;
        int lines;
    } cases[] = {
        { "Please wait...", 1 },
        { "Prism Offset = 0mm\r\nPlease wait...", 2 },
        { "Prism Offset = -30mm\r\nPlease wait...", 2 },
        { "Searching for prism\r\nPlease wait...", 2 },
        { "Point 3 of 10", 1 },
    };
    CProgressWindow w(nullptr, "Measuring", 0, 1);
    ASSERT_TRUE(w.GetSafeHwnd());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        w.Reset();
        w.SetMessage("%s", c.message);
        w.Show();
        UiPumpUntilIdle();
        const Placed p = PlaceOf(w);
        EXPECT_EQ(p.lines, c.lines) << "a line that fits the window's width was wrapped";
        EXPECT_GE(p.text.bottom - p.text.top, p.lines * p.lineHeight) << "the message line cuts the message";
        EXPECT_GE(p.cancel.top, p.message.bottom) << "Cancel covers the message";
        EXPECT_LE(p.cancel.bottom, p.client.bottom) << "Cancel is cut by the window's edge";
        EXPECT_GE(p.message.top, p.client.top);
    }
    // Back to one line, the window is as laid out for one.
    w.Reset();
    w.SetMessage("%s", "Please wait...");
    const Placed one = PlaceOf(w);
    EXPECT_EQ(one.message.bottom - one.message.top, 15);
    EXPECT_EQ(one.cancel.top - one.client.top, 91);
    w.DestroyWindow();
}

using ProgressWindowMessageLines = FrameworkTest;

TEST_F(ProgressWindowMessageLines, EveryLineOfTheMessageIsShown) { ExpectEveryLineShown(); }

TEST(ProgressWindowOnScreen, EveryLineOfTheMessageIsShown)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct BackToHeadless {
        ~BackToHeadless()
        {
            UiDestroyAllWindows();
            UiUseHeadless(1024, 768);
        }
    } backToHeadless;
    AttachResourceTable();
    ExpectEveryLineShown();
}

} // namespace kw_progress_window_message_lines_test
using namespace kw_progress_window_message_lines_test;
