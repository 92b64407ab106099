// The menu page (entry positions, the layout numbers in one and two
// columns and with scrolling, the quick keys, a pick ending the page after
// its handler), the popup choice menu's limits and placement, the message
// box's forms, and format texts checked before use.
#include "StartupFixture.h"

#include "foundation/LoadStr.h"
#include "platform/base/MessageBox.h"
#include "shell/MenuButtonPane.h"
#include "shell/MenuDlg.h"
#include "shell/MenuPopup.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"
#include "ui/ToolButton.h"

namespace kw_menu_page_test {

// Positions count along the rows, left then right, while the entries run down the columns, so
// MapPosition turns a place on the pane into an entry number.
TEST(MenuPagePositions, TwoColumnsRunDownTheLeftColumnFirst)
{
    // 7 entries in a pane too low for one column: K = 4.
    const int low = 7 * 36; // one pixel short of one column
    // With K = 4 an even position p gives entry p / 2 and an odd one 4 + p / 2: position 5 is the
    // third row's right button, entry 6, and position 6 is the left column's foot, entry 3.
    const int expected[] = { 0, 4, 1, 5, 2, 6, 3 };
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(CMenuButtonPane::MapPosition(p, 7, low, 1), expected[p]) << p;
    // Room for one column, or no two-columns flag: position is the entry.
    for (int p = 0; p < 7; ++p) {
        // The switch lies between 252 and 253 pixels: seven rows of 36 need one pixel more than
        // their sum to stay in one column.
        EXPECT_EQ(CMenuButtonPane::MapPosition(p, 7, 7 * 36 + 1, 1), p);
        EXPECT_EQ(CMenuButtonPane::MapPosition(p, 7, low, 0), p);
    }
}

// A text from the resources may replace a format only if it takes the same arguments, so
// FormatConversions reduces a format to a string of argument kinds that can be compared.
TEST(LoadFormatStr, ConversionsAreCheckedBeforeATextIsUsedAsAFormat)
{
    const struct {
        const char* format;
        // One letter for each argument taken, with an l after it for a long modifier: %ld gives dl
        // and %lf gives fl. A star takes an int of its own ahead of the value, so %.*lf gives dfl.
        // %% takes nothing, %i and %u both count as d, and ? marks a format that must not be used.
        const char* kinds;
    } cases[] = {
        { "Exit %s?", "s" },
        { "100%% of %d points", "d" },
        { "%-10s %8.3f %ld", "sfdl" },
        { "%i and %u", "du" },
        { "%*d", "dd" },
        { "Value (%.*lf) of %s", "dfls" },
        { "ends in %", "?" },
        { "%n", "?" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(FormatConversions(c.format)), c.kinds) << c.format;
    // Without the application's texts the English format is used.
    EXPECT_EQ(std::string(LoadFormatStr(19041, "Exit %s?")), "Exit %s?");
}

TEST(MenuPopupPlace, ClampsIntoItsWindowAndCentresOnNegativePoints)
{
    const CRect r(0, 0, 320, 240);
    const struct {
        int x, y;
        // The x of the answer is the popup's left edge but the y is its vertical middle. At y =
        // 230 a popup 60 high would reach 260, so the middle moves up to 210; at y = 5 it would
        // start at -25, so the middle moves down to 30.
        CPoint at;
    } cases[] = {
        { 10, 100, CPoint(10, 100) },
        { 300, 100, CPoint(320 - 80, 100) }, // right edge: moved left by the overlap
        { 10, 230, CPoint(10, 240 - 60 + 30) }, // bottom edge: lower edge on the window's
        { 10, 5, CPoint(10, 0 + 60 - 30) }, // top edge
        { -1, -1, CPoint(160 - 40, 120) }, // centred
    };
    for (const auto& c : cases) {
        const CPoint at = CMenuPopup::Place(c.x, c.y, 80, 60, r);
        EXPECT_EQ(at.x, c.at.x) << c.x << "," << c.y;
        EXPECT_EQ(at.y, c.at.y) << c.x << "," << c.y;
    }
}

// Runs real menu pages on a 320 x 240 hand-held screen. RunPage blocks until its page ends, so a
// test looks at the page and presses its keys in the `inside` callback, keeps what it saw in local
// variables and checks them afterwards.
class MenuPageTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        app->SetLayout(CKestrelwickApp::kLayoutAllegro);
        app->SetEmulatedScreenSize(320, 240);
    }
    // Runs a page of `count` entries; `inside` acts while it is open.
    int RunPage(int count, int twoColumns, int numbered, std::function<void(CMenuDlg&)> inside)
    {
        CMenuDlg page(nullptr);
        for (int i = 0; i < count; ++i) {
            CString text;
            text.Format("Entry %d", i + 1);
            // The entry's number 100 + i is what GetPickedIndex gives back, so the sixth entry
            // answers 105 and cannot be mistaken for its index.
            page.AddEntry(text, 100 + i, 0);
        }
        page.SetTwoColumns(twoColumns);
        page.SetNumberedShortcuts(numbered);
        // Queued before Run, because Run returns only when the page has ended. The action must
        // itself end the page, by a pick or by Escape, or the test would wait for ever.
        UiQueueIdleAction([&] { inside(page); });
        const int answer = page.Run(0);
        picked = page.GetPickedIndex();
        return answer;
    }
    // The window's rectangle in its parent's client coordinates, so that a button can be compared
    // with the client area of the pane it lies on.
    static CRect RectOf(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        w->GetParent()->ScreenToClient(&r);
        return r;
    }
    // What the last page run by RunPage picked; it is -1 after a page that was cancelled.
    int picked = -1;
};

TEST_F(MenuPageTest, OneColumnIsCentredAtThreeQuartersOfTheWidth)
{
    CRect pane;
    std::vector<CRect> buttons;
    // Two columns are allowed here, but three entries need only 3 * 36 + 1 = 109 pixels of height,
    // so the page keeps to one.
    const int answer = RunPage(3, 1, 0, [&](CMenuDlg& page) {
        page.GetPane()->GetClientRect(&pane);
        for (int i = 0; i < 3; ++i)
            buttons.push_back(RectOf(page.GetEntryButton(i)));
        UiKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(picked, -1);
    ASSERT_EQ(buttons.size(), 3u);
    const int w = static_cast<int>(0.75 * pane.Width());
    // A row takes 36 pixels, a button of 35 and a gap of 1. The last gap is not counted, so three
    // rows are 107 high and are centred as such.
    const int top = (pane.Height() - (3 * 36 - 1)) / 2;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i].Width(), w);
        EXPECT_EQ(buttons[i].left, (pane.Width() - w) / 2);
        EXPECT_EQ(buttons[i].top, top + 36 * i);
        EXPECT_EQ(buttons[i].Height(), 35);
    }
}

TEST_F(MenuPageTest, TwoColumnsWithAnOddCountEndInALeftButtonAndKeysMatchNumbers)
{
    CRect pane;
    CRect last;
    CRect second;
    int scrolling = -1;
    UINT lastIcon = 0;
    const int answer = RunPage(7, 1, 1, [&](CMenuDlg& page) {
        page.GetPane()->GetClientRect(&pane);
        scrolling = page.GetPane()->IsScrolling();
        last = RectOf(page.GetEntryButton(3)); // K = 4: the left column's foot
        second = RectOf(page.GetEntryButton(4)); // the right column's head
        lastIcon = page.GetEntryButton(6)->GetIconId();
        // The key is the number shown on the button, counted from 1, so 6 picks the entry of index
        // 5, which answers 105.
        UiKeyPress('6');
    });
    EXPECT_EQ(answer, CMenuDlg::Picked);
    EXPECT_EQ(picked, 105);
    ASSERT_EQ(scrolling, 0);
    // Guards the numbers below: a pane of 253 pixels or more would hold all seven entries in one
    // column, and the two-column positions would not apply.
    ASSERT_LT(pane.Height(), 7 * 36 + 1);
    // Each half gives up a pixel for the margins: the left button starts at 1, and one pixel of
    // gap puts the right one at w + 2.
    const int w = static_cast<int>(0.5 * pane.Width()) - 1;
    const int top = (pane.Height() - (4 * 36 - 1)) / 2;
    EXPECT_EQ(last.left, 1);
    EXPECT_EQ(last.top, top + 3 * 36);
    EXPECT_EQ(last.Width(), w);
    EXPECT_EQ(second.left, w + 2);
    EXPECT_EQ(second.top, top);
    // The right button is fixed by its edges and not by w. In a pane 320 wide w is 159, so it runs
    // from 161 to 319 and is one pixel narrower than the left one.
    EXPECT_EQ(second.right, pane.right - 1);
    EXPECT_EQ(lastIcon, CMenuButtonPane::IconFirstNumber + 6);
}

TEST_F(MenuPageTest, ManyEntriesScrollAndOnlyTheFirstTwelveHaveKeys)
{
    int scrolling = -1;
    // The start values differ from the expected ones, so the checks fail if the page never ran its
    // callback.
    UINT thirteenth = 1;
    UINT twelfth = 0;
    int scrolledBy = 0;
    const int answer = RunPage(15, 1, 1, [&](CMenuDlg& page) {
        CMenuButtonPane* pane = page.GetPane();
        scrolling = pane->IsScrolling();
        thirteenth = page.GetEntryButton(12)->GetIconId();
        twelfth = page.GetEntryButton(11)->GetIconId();
        const int before = RectOf(page.GetEntryButton(0)).top;
        // The message is sent and not posted, so the buttons have already moved when the first
        // one's place is read again.
        pane->SendMessage(
            WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(pane->GetScrollBar()->GetSafeHwnd()));
        scrolledBy = before - RectOf(page.GetEntryButton(0)).top;
        // D is no key; C is the twelfth entry.
        UiKeyPress('D');
        // The keys go on from 9 with A, B and C, which makes C the twelfth entry, answering 111.
        // Had D picked the thirteenth, the page would have ended with 112 before this key.
        UiKeyPress('C');
    });
    EXPECT_EQ(scrolling, 1);
    // One line of scrolling is one row, a button and its gap.
    EXPECT_EQ(scrolledBy, 36);
    EXPECT_EQ(thirteenth, 0u);
    EXPECT_EQ(twelfth, CMenuButtonPane::IconFirstNumber + 11);
    EXPECT_EQ(answer, CMenuDlg::Picked);
    EXPECT_EQ(picked, 111);
}

namespace menu_page_scrolling {

// The layouts a scrolled page is tried on, each at its screen size.
struct ScrollLayout {
    int layout;
    int width, height;
};
// The same small screen with the desktop and the landscape layout, and the upright one for
// portrait, since the pane's height decides whether a page scrolls at all.
const ScrollLayout kScrollLayouts[] = {
    { CKestrelwickApp::kLayoutDesktop, 320, 240 },
    { CKestrelwickApp::kLayoutAllegro, 320, 240 },
    { CKestrelwickApp::kLayoutArcher, 240, 320 },
};

// The pane's client area as painted now.
std::vector<COLORREF> PanePicture(CMenuButtonPane* pane)
{
    // Reads the client area row by row, so two pictures of a pane of unchanged size are equal only
    // if every pixel is.
    CRect r;
    pane->GetClientRect(&r);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            pixels.push_back(UiRenderedPixel(pane->GetSafeHwnd(), x, y));
    return pixels;
}

// The entry button that a point of the pane lies on, or null.
CToolButton* ButtonAt(CMenuDlg& page, CPoint point)
{
    for (int i = 0; i < page.GetEntryCount(); ++i) {
        CToolButton* button = page.GetEntryButton(i);
        CRect r;
        button->GetWindowRect(&r);
        page.GetPane()->ScreenToClient(&r);
        // PtInRect leaves out the right and bottom edges, and a point in the gap between two
        // buttons lies on neither, so the answer can be null on a full page too.
        if (r.PtInRect(point))
            return button;
    }
    return nullptr;
}

} // namespace menu_page_scrolling

// A page longer than its pane (the measure modes: 22 entries; the
// calculations: 11), on each layout, scrolled by the scroll bar's arrow,
// the wheel and the thumb: the picture is what painting afresh gives, the
// last entry comes into view, and a click on a drawn button picks the
// entry written on it.
TEST_F(MenuPageTest, AScrolledPageShowsWhatAClickPicksDownToTheLastEntry)
{
    using namespace menu_page_scrolling;
    // ArrowOnce leaves the page a little way down; the other two routes are meant to reach its
    // end, so only they are held to the last entry.
    enum Route { ArrowOnce, Wheel, Thumb };
    for (const menu_page_scrolling::ScrollLayout& layout : menu_page_scrolling::kScrollLayouts)
        for (int count : { 11, 22 })
            for (Route route : { ArrowOnce, Wheel, Thumb }) {
                // The trace names the combination that failed, since the same checks run for three
                // layouts, two lengths and three routes.
                SCOPED_TRACE(testing::Message() << "layout " << layout.layout << ", " << count << " entries, route "
                                                << static_cast<int>(route));
                app->SetLayout(layout.layout);
                app->SetEmulatedScreenSize(layout.width, layout.height);
                int scrolling = -1;
                bool fresh = false;
                bool lastInView = false;
                std::string clickedText;
                int position = -1;
                const int answer = RunPage(count, 1, 0, [&](CMenuDlg& page) {
                    CMenuButtonPane* pane = page.GetPane();
                    scrolling = pane->IsScrolling();
                    // A page that fits has nothing to scroll. It is still open here, so it has to
                    // be cancelled for RunPage to return.
                    if (scrolling != 1) {
                        UiKeyPress(VK_ESCAPE);
                        return;
                    }
                    CScrollBar* bar = pane->GetScrollBar();
                    CRect barRect;
                    bar->GetClientRect(&barRect);
                    // The arrows are taken to be as high as the bar is wide, which gives the
                    // middle of the lower arrow and the place where the thumb starts.
                    const int arrow = barRect.Width();
                    if (route == ArrowOnce) {
                        UiClick(bar->GetSafeHwnd(), arrow / 2, barRect.Height() - arrow / 2);
                    } else if (route == Wheel) {
                        // One notch down for each entry, more than the page has rows hidden, so
                        // that it comes to rest at its end.
                        for (int i = 0; i < count; ++i)
                            UiWheel(pane->GetSafeHwnd(), 20, 20, -120);
                    } else {
                        // At position 0 the thumb lies right under the upper arrow, so three
                        // pixels below the arrow is on it. The drag goes 40 pixels past the bar's
                        // end to push the thumb against its stop.
                        UiMouseDown(bar->GetSafeHwnd(), arrow / 2, arrow + 3);
                        UiMouseMove(bar->GetSafeHwnd(), arrow / 2, barRect.Height() + 40);
                        UiMouseUp(bar->GetSafeHwnd(), arrow / 2, barRect.Height() + 40);
                    }
                    UiPumpUntilIdle();
                    position = pane->GetLastScrollPos();
                    // What the scroll left on the screen, then the same page
                    // painted afresh.
                    const std::vector<COLORREF> scrolled = PanePicture(pane);
                    // Everything is erased and painted again with the child buttons, so pixels
                    // that the scroll moved wrongly or left behind show up as a difference from
                    // the first picture.
                    pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                    fresh = scrolled == PanePicture(pane);
                    CRect client;
                    pane->GetClientRect(&client);
                    CRect last;
                    page.GetEntryButton(count - 1)->GetWindowRect(&last);
                    pane->ScreenToClient(&last);
                    lastInView = last.top >= client.top && last.bottom <= client.bottom;
                    // A click in the middle of the lowest full row, or on the
                    // last entry at the end.
                    CPoint at = route == ArrowOnce ? CPoint(client.Width() / 4, client.Height() - 30)
                                                   : last.CenterPoint();
                    // The button and its text are taken before the click, because the click ends
                    // the page and its buttons go with it.
                    CToolButton* under = ButtonAt(page, at);
                    if (under == nullptr) {
                        UiKeyPress(VK_ESCAPE);
                        return;
                    }
                    clickedText = std::string(under->GetWindowTextString());
                    UiClick(pane->GetSafeHwnd(), at.x, at.y);
                });
                // Nothing was clicked on a page that did not scroll, so the checks below do not
                // apply. Only the desktop layout or the 11 entries may come here; 22 entries on a
                // hand-held layout must scroll.
                if (scrolling != 1) {
                    // The hand-held pages cannot hold the long list.
                    EXPECT_TRUE(layout.layout == CKestrelwickApp::kLayoutDesktop || count == 11);
                    continue;
                }
                // Shows that the route really moved the page; an unmoved page would pass the
                // picture check without testing anything.
                EXPECT_GT(position, 0);
                EXPECT_TRUE(fresh);
                if (route != ArrowOnce) {
                    EXPECT_TRUE(lastInView);
                }
                ASSERT_EQ(answer, CMenuDlg::Picked);
                ASSERT_GE(picked, 100);
                // Ties the drawn text to the answer: a pick of 121 must come from the button that
                // reads Entry 22.
                EXPECT_EQ(clickedText, "Entry " + std::to_string(picked - 100 + 1));
                if (route != ArrowOnce) {
                    EXPECT_EQ(picked, 100 + count - 1);
                }
            }
}

// Tab or the Down key from the first entry of a long page on to the last:
// each entry that takes the focus is scrolled wholly into the pane, and
// Enter on the last picks it.
TEST_F(MenuPageTest, TheFocusedEntryOfAScrolledPageIsInView)
{
    const int count = 22;
    for (const menu_page_scrolling::ScrollLayout& layout : menu_page_scrolling::kScrollLayouts)
        for (UINT key : { static_cast<UINT>(VK_TAB), static_cast<UINT>(VK_DOWN) }) {
            SCOPED_TRACE(testing::Message() << "layout " << layout.layout << ", key " << key);
            app->SetLayout(layout.layout);
            app->SetEmulatedScreenSize(layout.width, layout.height);
            int scrolling = -1;
            bool reachedLast = false;
            std::vector<std::string> outOfView;
            const int answer = RunPage(count, 1, 0, [&](CMenuDlg& page) {
                CMenuButtonPane* pane = page.GetPane();
                scrolling = pane->IsScrolling();
                CToolButton* last = page.GetEntryButton(count - 1);
                // GetButtonAt counts by position on the pane, GetEntryButton by entry; position 0
                // is entry 0 in one column and in two.
                pane->GetButtonAt(0)->SetFocus();
                // The limit of 66 presses ends the loop if the focus never reaches the last entry,
                // and leaves room for stops outside the pane.
                for (int i = 0; i < 3 * count && !reachedLast; ++i) {
                    UiKeyPress(key);
                    UiPumpUntilIdle();
                    CWnd* focus = CWnd::GetFocus();
                    // The focus may pass over windows that are not entries, such as the page's
                    // bottom buttons; those have no place in the pane to check.
                    if (focus == nullptr || focus->GetParent() != pane)
                        continue;
                    CRect client;
                    pane->GetClientRect(&client);
                    const CRect r = RectOf(focus);
                    if (r.top < client.top || r.bottom > client.bottom)
                        outOfView.emplace_back(focus->GetWindowTextString());
                    reachedLast = focus == last;
                }
                UiKeyPress(VK_RETURN);
            });
            if (scrolling != 1)
                continue;
            EXPECT_TRUE(reachedLast);
            // The text after the macro is evaluated only when the check fails, so front() is never
            // called on an empty list.
            EXPECT_TRUE(outOfView.empty()) << outOfView.size() << " out of view, first " << outOfView.front();
            EXPECT_EQ(answer, CMenuDlg::Picked);
            EXPECT_EQ(picked, 100 + count - 1);
        }
}

// Picking from within a button's command must not destroy the button or its pane while that
// command is still on the stack.
TEST_F(MenuPageTest, APickedButtonEndsThePageAfterItsHandler)
{
    // The pane (and the button whose command picks) outlive the pick: the
    // page ends once the handler has returned.
    bool paneAfterPick = false;
    const int answer = RunPage(4, 1, 0, [&](CMenuDlg& page) {
        CMenuButtonPane* pane = page.GetPane();
        // The id names the entry of index 2 and the handle belongs to index 1; the answer 102
        // below shows that the id decides.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(CMenuDlg::IdFirstEntry + 2, BN_CLICKED),
            reinterpret_cast<LPARAM>(page.GetEntryButton(1)->GetSafeHwnd()));
        // Checked as soon as SendMessage returns, when the pick has been made but the page's own
        // loop has not yet ended.
        paneAfterPick = page.GetPane() == pane && ::IsWindow(pane->GetSafeHwnd());
        // A second pick before the page ended changes nothing.
        page.PickEntry(3);
    });
    EXPECT_EQ(answer, CMenuDlg::Picked);
    EXPECT_EQ(picked, 102);
    EXPECT_TRUE(paneAfterPick);
}

TEST_F(MenuPageTest, WithoutBottomButtonOneOnlyTheSecondShows)
{
    bool hasFirst = true;
    RunPage(2, 1, 0, [&](CMenuDlg& page) {
        hasFirst = page.GetButton1() != nullptr;
        UiClickCenter(page.GetButton2()->GetSafeHwnd());
    });
    EXPECT_FALSE(hasFirst);
}

TEST_F(MenuPageTest, PopupShowsAtMostSixteenItemsAndTheTitleIsNoChoice)
{
    UiUseHeadless(1024, 768);
    CommandLine({ "kestrelwick", "-desktop" });
    ASSERT_TRUE(app->InitInstance());
    // The start-up's second half (the project manager) is not run here.
    MSG msg;
    // Takes the commands waiting for the main window out of the queue, so that none is left there
    // when the popup waits for its keys.
    while (::PeekMessage(&msg, app->m_pMainWnd->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) { }
    std::vector<CString> texts;
    texts.push_back("Multiple Pts");
    for (int i = 1; i <= 20; ++i) {
        CString text;
        text.Format("P%d : stake", i);
        texts.push_back(text);
    }
    CMenuPopup popup;
    ASSERT_EQ(popup.Build(texts, 1, -1), 1);
    // 21 texts go in, the title and 20 items, and the popup keeps 16.
    EXPECT_EQ(popup.GetItemCount(), 16);
    // The title is no choice; the first real item answers 0.
    UiQueueIdleAction([] {
        // The first Down lands on the title, so Enter there answers -1 as if nothing was chosen.
        // The second Down reaches the first item, and the answers count from there.
        UiKeyPress(VK_DOWN);
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(popup.Track(-1, -1, nullptr), -1);
    UiQueueIdleAction([] {
        UiKeyPress(VK_DOWN);
        UiKeyPress(VK_DOWN);
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(popup.Track(-1, -1, nullptr), 0);
}

TEST_F(MenuPageTest, TheReportViewerHasOneCloseButtonAndNoSelectionInItsText)
{
    CReportViewerDlg viewer(nullptr);
    bool oneButton = false;
    std::string closeText;
    // Starts as a selection from 1 to 0, whose two words differ, so the check below fails unless
    // the real selection was read.
    DWORD selection = 1;
    bool focusOnClose = false;
    UiQueueIdleAction([&] {
        auto* open = dynamic_cast<CReportViewerDlg*>(CWnd::FromHandle(::GetActiveWindow()));
        ASSERT_NE(open, nullptr);
        oneButton = open->GetButton1() == nullptr && open->GetButton2() != nullptr;
        closeText = std::string(open->GetButton2()->GetWindowTextString());
        // A tap in the text takes no selection and leaves the focus on Close.
        CWnd* text = open->GetDlgItem(CReportViewerDlg::IDC_TEXT);
        UiClickCenter(text->GetSafeHwnd());
        // Queued from inside the first action so that the tap is fully handled before the
        // selection and the focus are read. The two pointers are captured by value because the
        // outer action's locals are gone by then.
        UiQueueIdleAction([&, open, text] {
            selection = static_cast<DWORD>(text->SendMessage(EM_GETSEL, 0, 0));
            focusOnClose = ::GetFocus() == open->GetButton2()->GetSafeHwnd();
            UiClickCenter(open->GetButton2()->GetSafeHwnd());
        });
    });
    EXPECT_EQ(viewer.Run("COGO History", "Inverse 1-2\r\nDistance 10.000\r\n"), IDCANCEL);
    EXPECT_TRUE(oneButton);
    EXPECT_EQ(closeText, "Close");
    // EM_GETSEL packs the start into the low word and the end into the high one; equal words mean
    // a caret with nothing selected.
    EXPECT_EQ(LOWORD(selection), HIWORD(selection));
    EXPECT_TRUE(focusOnClose);
}

// ---- the message box -------------------------------------------------------------------

class MessageBoxTest : public MenuPageTest {
protected:
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // Boxes reach a person: no script answers in its place.
        boxes.reset();
        InstallMessageDlgPresenter();
    }
    void TearDown() override
    {
        // The presenter is set through a free function and would outlive the fixture, so it is
        // taken out before the base class tears down.
        SetMessageBoxPresenter(nullptr);
        MenuPageTest::TearDown();
    }
    // The message box that is open now, or null if the active window is something else. It is of
    // use only in an idle action, while the box is running.
    static CMessageDlg* Open() { return dynamic_cast<CMessageDlg*>(CWnd::FromHandle(::GetActiveWindow())); }
};

TEST_F(MessageBoxTest, YesNoAnswersAndWhereTheFocusStarts)
{
    const struct {
        int defaultFirst;
        UINT key;
        int answer;
    } cases[] = {
        { 1, VK_RETURN, 1 }, // focus on Yes
        { 0, VK_RETURN, 0 }, // focus on No
        { 1, VK_ESCAPE, 0 },
    };
    for (const auto& c : cases) {
        CMessageDlg box("Site");
        UiQueueIdleAction([&] { UiKeyPress(c.key); });
        // The same key gives a different answer only through the focus: Enter presses the focused
        // button, while Escape answers 0 even with the focus on Yes.
        EXPECT_EQ(box.AskYesNo("Delete point 12?", c.defaultFirst), c.answer) << c.defaultFirst << c.key;
    }
}

TEST_F(MessageBoxTest, OkAndContinueAlwaysAnswerZeroAndTheCheckBoxIsKept)
{
    CMessageDlg box("Site");
    box.SetCheckState(0);
    bool checkShown = false;
    UiQueueIdleAction([&] {
        CMessageDlg* open = Open();
        ASSERT_NE(open, nullptr);
        CWnd* check = open->GetDlgItem(CMessageDlg::IDC_CHECK);
        checkShown = check->IsWindowVisible() != 0;
        UiClickCenter(check->GetSafeHwnd());
        // The box is closed in a second action, after the click on the check box has been handled;
        // the state is then read from the box object once its window is gone.
        UiQueueIdleAction([open] { UiClickCenter(open->GetButton2()->GetSafeHwnd()); });
    });
    EXPECT_EQ(box.ShowOk("Point stored.", "Do not show again"), 0);
    EXPECT_TRUE(checkShown);
    EXPECT_EQ(box.GetCheckState(), 1);

    // A box given no check box text keeps the control but hides it, so GetDlgItem still finds it
    // here.
    CMessageDlg next("Site");
    bool hidden = false;
    UiQueueIdleAction([&] {
        hidden = !Open()->GetDlgItem(CMessageDlg::IDC_CHECK)->IsWindowVisible();
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(next.ShowContinue("Next point."), 0);
    EXPECT_TRUE(hidden);
}

TEST_F(MessageBoxTest, ALongMessageScrollsAndAShortOneIsALabel)
{
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "Line " + std::to_string(i) + " of a long report\n";
    const struct {
        std::string text;
        bool label;
    } cases[] = { { "Short.", true }, { longText, false } };
    for (const auto& c : cases) {
        CMessageDlg box("Site");
        bool labelShown = false;
        bool scrollShown = false;
        std::string scrollText;
        UiQueueIdleAction([&] {
            CMessageDlg* open = Open();
            labelShown = open->GetDlgItem(CMessageDlg::IDC_PROMPT)->IsWindowVisible() != 0;
            scrollShown = open->GetDlgItem(CMessageDlg::IDC_LONG_TEXT)->IsWindowVisible() != 0;
            scrollText = std::string(open->GetDlgItem(CMessageDlg::IDC_LONG_TEXT)->GetWindowTextString());
            UiKeyPress(VK_RETURN);
        });
        box.ShowOk(c.text.c_str());
        EXPECT_EQ(labelShown, c.label);
        EXPECT_EQ(scrollShown, !c.label);
        // The long text control is filled for a short message too, only hidden, so its text is
        // compared in both cases.
        EXPECT_EQ(scrollText, std::string(CMessageDlg::LongTextOf(c.text.c_str())));
    }
    // A line feed becomes two carriage returns and a line feed, so three characters turn into
    // five.
    EXPECT_EQ(std::string(CMessageDlg::LongTextOf("a\nb")), "a\r\r\nb");
}

TEST_F(MessageBoxTest, TextEntryTakesEnterAsOkAndKeepsItsLimit)
{
    CMessageDlg box("Raw File");
    UINT limit = 1;
    UiQueueIdleAction([&] {
        CWnd* entry = Open()->GetDlgItem(CMessageDlg::IDC_TEXT);
        limit = static_cast<UINT>(entry->SendMessage(EM_GETLIMITTEXT, 0, 0));
        // Typed without a click first, so the text arrives only if the entry has the focus when
        // the box opens.
        UiTypeText("crew");
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(box.AskText("Enter note:", CString(), 0), 1);
    EXPECT_EQ(std::string(box.GetEnteredText()), "crew");
    EXPECT_GT(limit, 1000u); // 0 leaves the entry unlimited

    CMessageDlg limited("Raw File");
    UiQueueIdleAction([&] {
        UiTypeText("abcdefgh");
        UiKeyPress(VK_ESCAPE);
    });
    // Escape answers 0 whatever has been typed, where Enter above answered 1.
    EXPECT_EQ(limited.AskText("Name:", "x", 4), 0);
}

TEST_F(MessageBoxTest, TheThirdButtonAnswers2624)
{
    CMessageDlg box("Site");
    box.SetButton1("Replace");
    box.SetButton3("Rename");
    box.SetButton2("Skip");
    UiQueueIdleAction([&] { UiClickCenter(Open()->GetButton3()->GetSafeHwnd()); });
    // The third button has an answer of its own, which a caller can tell from the 0 and 1 of the
    // other forms.
    EXPECT_EQ(box.ShowThreeButtons("Point 5 exists.", 1), 2624);
}

TEST_F(MessageBoxTest, PlainCodesBoxesAreTheProgramsBox)
{
    UiQueueIdleAction([&] {
        EXPECT_NE(Open(), nullptr);
        UiKeyPress(VK_ESCAPE);
    });
    // A box asked for through the platform call is shown by the installed presenter as a
    // CMessageDlg, and Escape in a yes-no box comes back as IDNO.
    EXPECT_EQ(PlatformMessageBox(nullptr, "Overwrite?", "Site", MB_YESNO), IDNO);
}

// Runs without the fixture, so it makes its own application object and attaches and clears the
// resource texts itself.
TEST(MessageBoxScripted, AScriptAnswersEachFormInItsTerms)
{
    CKestrelwickApp app;
    AttachResourceTable();
    // Answers each box with IDYES and records it, so no window opens and no key has to be queued.
    MessageBoxRecorder yes(IDYES);
    CMessageDlg box("Site");
    EXPECT_EQ(box.AskYesNo("Delete?", 0), 1);
    // A default of 0 puts the focus on No, which in the platform's terms is the second button as
    // default.
    EXPECT_EQ(yes.boxes.back().style, UINT(MB_YESNO | MB_DEFBUTTON2));
    CMessageDlg ok("Site");
    // The form decides what the scripted answer means: the same IDYES is 1 for a yes-no or a
    // continue question but 0 for a plain OK box.
    EXPECT_EQ(ok.ShowOk("Done."), 0);
    EXPECT_EQ(yes.boxes.back().style, UINT(MB_OK));
    CMessageDlg go("Site");
    EXPECT_EQ(go.AskContinue("Go on?"), 1);
    ClearResourceTexts();
}

} // namespace kw_menu_page_test
using namespace kw_menu_page_test;
