// The layer's own message box window: its buttons, default button,
// Escape rules, and its use as the program's message box.
#include "WinTestSupport.h"

namespace kw_message_box_test {

class MessageBoxTest : public WinTest {
protected:
    // Runs a box; `steps` act inside its loop.
    int Run(const char* text, UINT style, std::function<void(HWND)> steps)
    {
        // The box runs its own loop and returns only when answered, so the steps are queued first.
        // They find the box by dialog class and title, which must match the title passed below.
        UiQueueIdleAction([steps] {
            HWND box = FindWindow("#32770", "Survey");
            ASSERT_NE(box, nullptr);
            steps(box);
        });
        return RunMessageBoxWindow(nullptr, text, "Survey", style);
    }
    // Collects the captions of the child windows of class Button in sibling order, so callers can
    // check the order of the buttons as well as their texts.
    static std::vector<std::string> ButtonTexts(HWND box)
    {
        std::vector<std::string> out;
        char cls[32];
        for (HWND h = GetWindow(box, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
            GetClassName(h, cls, sizeof cls);
            if (std::string(cls) == "Button")
                out.push_back(TextOf(h));
        }
        return out;
    }
};

TEST_F(MessageBoxTest, OkBoxShowsTheTextAndAnswersOk)
{
    std::vector<std::string> buttons;
    bool textShown = false;
    // Capturing locals by reference works because the steps run before Run returns.
    int answer = Run("Point 12 was stored.", MB_OK | MB_ICONINFORMATION, [&](HWND box) {
        buttons = ButtonTexts(box);
        for (HWND h = GetWindow(box, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
            textShown = textShown || TextOf(h) == "Point 12 was stored.";
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(buttons, (std::vector<std::string> { "OK" }));
    EXPECT_TRUE(textShown);
    EXPECT_EQ(beeps, 1);
    // By the time the call returns, the box window must be gone and not merely hidden, since
    // FindWindow finds hidden windows too.
    EXPECT_EQ(FindWindow("#32770", "Survey"), nullptr);
}

TEST_F(MessageBoxTest, YesNoTakesItsDefaultButtonAndIgnoresEscape)
{
    std::vector<std::string> buttons;
    EXPECT_EQ(Run("Overwrite?", MB_YESNO | MB_ICONQUESTION,
                  [&](HWND box) {
                      buttons = ButtonTexts(box);
                      UiKeyPress(VK_RETURN);
                  }),
        IDYES);
    EXPECT_EQ(buttons, (std::vector<std::string> { "&Yes", "&No" }));
    // MB_DEFBUTTON2 moves the default to the second button, so the same Return key now answers No.
    EXPECT_EQ(Run("Overwrite?", MB_YESNO | MB_DEFBUTTON2, [](HWND) { UiKeyPress(VK_RETURN); }), IDNO);
    EXPECT_EQ(Run("Overwrite?", MB_YESNO,
                  [](HWND box) {
                      UiKeyPress(VK_ESCAPE);
                      // The check is queued from inside the first step so that the box can handle
                      // Escape before it runs. The click on No then ends the loop.
                      UiQueueIdleAction([box] {
                          EXPECT_TRUE(IsWindowVisible(box)); // still open
                          UiClickCenter(GetDlgItem(box, IDNO));
                      });
                  }),
        IDNO);
}

TEST_F(MessageBoxTest, EscapeCancelsWhereThereIsACancelButton)
{
    EXPECT_EQ(Run("Continue?", MB_OKCANCEL, [](HWND) { UiKeyPress(VK_ESCAPE); }), IDCANCEL);
    EXPECT_EQ(Run("Save?", MB_YESNOCANCEL, [](HWND) { UiKeyPress(VK_ESCAPE); }), IDCANCEL);
    // A box with only OK answers OK to Escape.
    EXPECT_EQ(Run("Done.", MB_OK, [](HWND) { UiKeyPress(VK_ESCAPE); }), IDOK);
}

TEST_F(MessageBoxTest, InstalledItShowsThePlatformsMessageBoxes)
{
    // The handler set by the fixture would answer before a window could open, so it is taken out
    // and kept to be put back later.
    MessageBoxHandler recorder = SetMessageBoxHandler(nullptr);
    InstallMessageBoxWindowHandler();
    UiQueueIdleAction([] {
        HWND box = FindWindow("#32770", "Kestrelwick");
        ASSERT_NE(box, nullptr);
        UiKeyPress(VK_TAB);
        UiKeyPress(VK_RETURN); // Tab moved to No
    });
    int answer = PlatformMessageBox(nullptr, "Exit Kestrelwick?", "Kestrelwick", MB_YESNO);
    EXPECT_EQ(answer, IDNO);
    // Both hooks are reset, so later message boxes go to the recorder again and do not wait for a
    // person.
    SetMessageBoxHandler(recorder);
    SetMessageBoxPresenter(nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MessageBoxTest, AScriptAnswersBeforeTheBoxAPersonSees)
{
    // With no handler set the presenter is asked; once the recorder is back it takes over. The
    // presenter is still set during the second call but is not consulted, so presented stays at 1.
    MessageBoxHandler recorder = SetMessageBoxHandler(nullptr);
    int presented = 0;
    SetMessageBoxPresenter([&](HWND, const CString&, const CString&, UINT) {
        ++presented;
        return IDNO;
    });
    EXPECT_TRUE(IsMessageBoxPresented());
    EXPECT_EQ(PlatformMessageBox(nullptr, "Shown?", "Kestrelwick", MB_YESNO), IDNO);
    SetMessageBoxHandler(recorder);
    EXPECT_FALSE(IsMessageBoxPresented());
    PlatformMessageBox(nullptr, "Scripted", "Kestrelwick", MB_OK);
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(presented, 1);
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileTheBoxRuns)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
        200, nullptr, nullptr));
    bool disabled = false;
    // The owner's state has to be read while the box is open, because it is enabled again when the
    // call returns. Run is not used here, as it passes no owner.
    UiQueueIdleAction([&] {
        disabled = !owner.IsWindowEnabled();
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(RunMessageBoxWindow(owner.m_hWnd, "Text", "Survey", MB_OK), IDOK);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

} // namespace kw_message_box_test
using namespace kw_message_box_test;
