// Quorrin's main window in a program's window of any size, and by keys: it
// follows the window as it shrinks, every button staying on it; after the
// Save or Open dialog or a question the focus is back on the button that
// opened it, so the next Enter does what that button does (not Edit
// Feature on the grid, whose typing would replace a description); Escape in
// a question answers No, the answer that keeps the list.
#include "QuorrinTestSupport.h"

#include "platform/base/MessageBox.h"
#include "platform/win/FileDialog.h"
#include "platform/win/MessageBoxWindow.h"

namespace kw_quorrin_window_and_keys_test {

using Dlg = CFeatureListDlg;

quorrin::FeatureList TwoFeatures()
{
    quorrin::FeatureList list(2);
    const char* names[] = { "Manhole", "Tree" };
    for (int i = 0; i < 2; ++i) {
        list[static_cast<size_t>(i)].description = names[i];
        list[static_cast<size_t>(i)].databaseFile = CString(names[i]).MakeUpper();
        quorrin::AttributeItem item = quorrin::AttributeItem::MakeNew(quorrin::AttributeKind::Text);
        item.description = "Depth";
        item.databaseField = quorrin::MakeDatabaseField(item.description);
        list[static_cast<size_t>(i)].attributes.push_back(item);
    }
    return list;
}

// Runs the steps on the running loop's idle turns, one a turn, each seeing
// what the keys of the one before did; a step that answers false runs
// again at the next turn (a Tab at a time until a button has the focus).
void RunTurns(std::vector<std::function<bool()>> steps)
{
    auto shared = std::make_shared<std::vector<std::function<bool()>>>(std::move(steps));
    auto turn = std::make_shared<std::function<void(size_t)>>();
    std::weak_ptr<std::function<void(size_t)>> weak = turn;
    *turn = [shared, weak](size_t i) {
        auto self = weak.lock();
        if (!self || i >= shared->size())
            return;
        UiQueueIdleAction([shared, self, i] {
            // The next turn is asked for before the step presses its keys:
            // a dialog the keys open runs it in its own loop.
            const bool done = (*shared)[i]();
            (*self)(done ? i + 1 : i);
        });
    };
    // The queued turn holds the chain; nothing is left once it ends.
    (*turn)(0);
}

// One Tab, unless the control has the focus already: then true.
bool TabToward(HWND control)
{
    if (::GetFocus() == control)
        return true;
    UiKeyPress(VK_TAB);
    return false;
}

// The controls of the window that show, each wholly inside the screen.
std::vector<int> ControlsOffTheScreen(HWND dialog, SIZE screen)
{
    std::vector<int> off;
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c))
            continue;
        RECT r {};
        ::GetWindowRect(c, &r);
        if (r.left < 0 || r.top < 0 || r.right > screen.cx || r.bottom > screen.cy)
            off.push_back(::GetDlgCtrlID(c));
    }
    return off;
}

class QuorrinWindowAndKeys : public QuorrinSavedListTest {
protected:
    void SetUp() override
    {
        QuorrinSavedListTest::SetUp();
        SaveList("two.fea", TwoFeatures());
    }
    void TearDown() override
    {
        UseScriptedBoxes();
        UiResizeScreen(1024, 768);
        QuorrinSavedListTest::TearDown();
    }

    // The layer's own question windows, as the program shows them.
    void UseRealBoxes()
    {
        boxes.Restore();
        m_recorder = SetMessageBoxHandler(nullptr);
        InstallMessageBoxWindowHandler();
        m_realBoxes = true;
    }
    void UseScriptedBoxes()
    {
        if (!m_realBoxes)
            return;
        SetMessageBoxHandler(m_recorder);
        SetMessageBoxPresenter(nullptr);
        m_realBoxes = false;
    }

    // Tab round the window until the control has the focus (false when it
    // never comes).
    static bool TabTo(HWND control)
    {
        for (int i = 0; i < 40 && ::GetFocus() != control; ++i) {
            UiKeyPress(VK_TAB);
            UiPumpUntilIdle();
        }
        return ::GetFocus() == control;
    }

private:
    MessageBoxHandler m_recorder;
    bool m_realBoxes = false;
};

TEST_F(QuorrinWindowAndKeys, TheWindowFollowsTheProgramsWindowAsItShrinksAndEveryButtonStaysOnIt)
{
    Dlg dialog;
    struct Size {
        int width, height;
        bool fits;
    };
    // 600 x 460 still holds the whole window; 400 x 300 does not: the
    // caption and the first buttons then stay in the top left corner.
    const Size sizes[] = { { 600, 460, true }, { 400, 300, false }, { 1024, 768, true } };
    RunSteps({
        [&] {
            dialog.OpenFeatureListFile(listPath);
            for (const Size& size : sizes) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
                ASSERT_TRUE(UiResizeScreen(size.width, size.height));
                UiPumpUntilIdle();
                CRect window;
                dialog.GetWindowRect(&window);
                EXPECT_GE(window.left, 0);
                EXPECT_GE(window.top, 0);
                if (size.fits) {
                    EXPECT_LE(window.right, size.width);
                    EXPECT_LE(window.bottom, size.height);
                    EXPECT_EQ(ControlsOffTheScreen(dialog.GetSafeHwnd(), SIZE { size.width, size.height }),
                        std::vector<int> {});
                } else {
                    EXPECT_EQ(window.left, 0);
                    EXPECT_EQ(window.top, 0);
                }
            }
            Render(&dialog, "quorrin_window_followed.png");
            boxes.answers = { IDYES };
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(QuorrinWindowAndKeys, AfterTheSaveOrOpenDialogTheFocusIsBackOnItsButton)
{
    for (int opener : { Dlg::IdSaveFeatureList, Dlg::IdOpenFeatureList }) {
        SCOPED_TRACE(opener);
        Dlg dialog;
        bool focusBack = false;
        bool enterOpensItAgain = false;
        HWND button = nullptr;
        RunTurns({
            [&] {
                dialog.OpenFeatureListFile(listPath);
                button = ::GetDlgItem(dialog.GetSafeHwnd(), opener);
                ClickCell(dialog.GetFeatureGrid(), 1, 0);
                return true;
            },
            [&] { return TabToward(button); },
            [&] {
                UiKeyPress(VK_RETURN);
                return true;
            },
            [&] {
                EXPECT_NE(ActiveDialog<CFileDialog>(), nullptr);
                UiKeyPress(VK_ESCAPE);
                return true;
            },
            [&] {
                focusBack = ::GetFocus() == button;
                UiKeyPress(VK_RETURN);
                return true;
            },
            [&] {
                enterOpensItAgain = ActiveDialog<CFileDialog>() != nullptr;
                if (enterOpensItAgain)
                    UiKeyPress(VK_ESCAPE);
                else if (CWnd* other = CWnd::FromHandlePermanent(::GetActiveWindow()); other != &dialog)
                    other->SendMessage(WM_COMMAND, IDCANCEL, 0);
                return true;
            },
            [&] {
                boxes.answers = { IDYES };
                ClickLast(&dialog, IDOK);
                return true;
            },
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(focusBack);
        EXPECT_TRUE(enterOpensItAgain);
        // Nothing typed became a description.
        EXPECT_EQ(dialog.GetFeatureList(), TwoFeatures());
    }
}

TEST_F(QuorrinWindowAndKeys, EscapeInAQuestionKeepsTheListAndTheFocusComesBackToItsButton)
{
    Dlg dialog;
    UseRealBoxes();
    bool focusBack = false;
    bool asked = false;
    HWND remove = nullptr;
    HWND exit = nullptr;
    RunTurns({
        [&] {
            dialog.OpenFeatureListFile(listPath);
            remove = ::GetDlgItem(dialog.GetSafeHwnd(), Dlg::IdDeleteAttribute);
            exit = ::GetDlgItem(dialog.GetSafeHwnd(), IDOK);
            ClickCell(dialog.GetFeatureGrid(), 1, 0);
            return true;
        },
        [&] {
            ClickCell(dialog.GetAttributeGrid(), 1, 0);
            return true;
        },
        [&] { return TabToward(remove); },
        [&] {
            UiKeyPress(VK_RETURN);
            return true;
        },
        [&] {
            asked = CWnd::FromHandlePermanent(::GetActiveWindow()) != &dialog;
            UiKeyPress(VK_ESCAPE);
            return true;
        },
        [&] {
            // A question Escape left open is answered Yes here, so that
            // waiting it out cannot pass for No.
            if (CWnd::FromHandlePermanent(::GetActiveWindow()) != &dialog) {
                ADD_FAILURE() << "Escape left the question open";
                UiClickCenter(::GetDlgItem(::GetActiveWindow(), IDYES));
                return true;
            }
            focusBack = ::GetFocus() == remove;
            return true;
        },
        // Exit asks too: Escape there keeps the window.
        [&] { return TabToward(exit); },
        [&] {
            UiKeyPress(VK_RETURN);
            return true;
        },
        [&] {
            EXPECT_NE(CWnd::FromHandlePermanent(::GetActiveWindow()), &dialog);
            UiKeyPress(VK_ESCAPE);
            return true;
        },
        [&] {
            if (CWnd::FromHandlePermanent(::GetActiveWindow()) != &dialog) {
                ADD_FAILURE() << "Escape left the exit question open";
                UiClickCenter(::GetDlgItem(::GetActiveWindow(), IDNO));
                return false;
            }
            EXPECT_EQ(::GetFocus(), exit);
            UseScriptedBoxes();
            boxes.Install(IDYES);
            ClickLast(&dialog, IDOK);
            return true;
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(focusBack);
    EXPECT_EQ(dialog.GetFeatureList(), TwoFeatures());
}

} // namespace kw_quorrin_window_and_keys_test
