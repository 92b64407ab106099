// What Quorrin's tests share: a folder of their own, the headless window
// layer with the manual clock and scripted message boxes, and helpers that
// act on a dialog as a user does.
#pragma once

#include "featureeditor/FeatureListDlg.h"
#include "featureeditor/FeatureListFile.h"
#include "platform/base/CString.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "platform/win/tests/ModalSteps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// A folder made for one test and removed with everything in it.
class QuorrinTempFolder {
public:
    QuorrinTempFolder()
    {
        char pattern[] = "/tmp/quorrin-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made != nullptr ? made : "/tmp";
    }
    ~QuorrinTempFolder() { std::filesystem::remove_all(m_path); }
    QuorrinTempFolder(const QuorrinTempFolder&) = delete;
    QuorrinTempFolder& operator=(const QuorrinTempFolder&) = delete;

    CString Path() const { return CString(m_path); }
    CString File(const char* name) const { return CString(m_path + "/" + name); }

private:
    std::string m_path;
};

// The texts of a list grid's column, first data row to last.
template <class Grid> std::vector<std::string> Column(Grid& grid, int col)
{
    std::vector<std::string> texts;
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
        texts.push_back(std::string(grid.GetItemText(row, col)));
    return texts;
}

class QuorrinWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        boxes.Install(IDYES);
    }

    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        boxes.Restore();
    }

    // The control of the dialog that is active now.
    template <class D> static HWND Control(D* dialog, int id) { return ::GetDlgItem(dialog->GetSafeHwnd(), id); }

    // Clicks a control of a dialog (a button, a box) as the mouse does.
    static void Click(CWnd* dialog, int id)
    {
        UiClickCenter(::GetDlgItem(dialog->GetSafeHwnd(), id));
        UiPumpUntilIdle();
    }
    // A click that ends the dialog or opens another modal one: the last
    // input of a step, left to the running modal loop (a pump here would
    // take the message that ends the loop).
    static void ClickLast(CWnd* dialog, int id) { UiClickCenter(::GetDlgItem(dialog->GetSafeHwnd(), id)); }
    // Clicks into a box, selects its text and types over it. The pumping
    // forms (Click, Type, Choose, Render) also run the next of RunSteps'
    // steps; a test of several steps acts through the queued forms.
    static void TypeQueued(CWnd* dialog, int id, const char* text)
    {
        UiClickCenter(::GetDlgItem(dialog->GetSafeHwnd(), id));
        UiKeyChord(VK_CONTROL, 'A');
        UiKeyPress(VK_DELETE);
        UiTypeText(text);
    }
    static void Type(CWnd* dialog, int id, const char* text)
    {
        TypeQueued(dialog, id, text);
        UiPumpUntilIdle();
    }
    static std::string TextOf(CWnd* dialog, int id)
    {
        CString text;
        dialog->GetDlgItemText(id, text);
        return std::string(text);
    }
    static bool IsEnabled(CWnd* dialog, int id)
    {
        return ::IsWindowEnabled(::GetDlgItem(dialog->GetSafeHwnd(), id)) != FALSE;
    }
    // A step's actions on the dialog of type D, which must be the active one.
    template <class D, class Act> static void OnActive(Act act)
    {
        D* active = ActiveDialog<D>();
        ASSERT_NE(active, nullptr);
        act(*active);
    }
    // Presses keys one after another; they are left to the running loop.
    static void Press(std::initializer_list<UINT> keys)
    {
        for (UINT key : keys)
            UiKeyPress(key);
    }
    // Renders the active dialog for a person to look at.
    static void Render(CWnd* dialog, const char* name)
    {
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(dialog->GetSafeHwnd(), TestOutputPath(name).c_str()));
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.shown)
            texts.push_back(std::string(box.text));
        return texts;
    }

    ScriptedMessageBoxes boxes;
};

// A window test that starts from a feature list saved in a folder of its
// own: the fixture's SetUp saves the list, the first step opens it.
class QuorrinSavedListTest : public QuorrinWindowTest {
protected:
    void SaveList(const char* name, const quorrin::FeatureList& list)
    {
        listPath = folder.File(name);
        ASSERT_TRUE(quorrin::SaveFeatureListFile(listPath, list));
    }
    // Opens the saved list and clicks a row of the feature grid (row 1 is
    // the first feature); the click is left to the running loop.
    void OpenAndClickFeature(CFeatureListDlg& dialog, int row) const
    {
        dialog.OpenFeatureListFile(listPath);
        ClickCell(dialog.GetFeatureGrid(), row, 0);
    }
    static std::string Caption(CWnd* window)
    {
        CString caption;
        window->GetWindowText(caption);
        return std::string(caption);
    }

    QuorrinTempFolder folder;
    CString listPath;
};
