// The standard Open and Save dialogs and the folder listing they share with
// the program's file browser.
#include "WinTestSupport.h"
#include "platform/base/PathUtil.h"
#include "platform/win/FileDialog.h"
#include "platform/win/FileListing.h"
#include "platform/win/tests/ModalSteps.h"

#include <filesystem>
#include <fstream>

namespace kw_file_dialog_test {

// Drives the Open and Save dialogs against a real temporary folder that is made for each test and
// removed after it. DoModal returns only when the dialog ends, so a test first queues its input
// with RunSteps and calls DoModal afterwards; the queued steps then run in order while the dialog
// is up. What a step reads from the open dialog is kept in local variables, and the result and
// path are checked once DoModal is back. Message boxes land in `boxes` and are answered with
// `boxAnswer`, so a refusal does not stop the run.
class FileDialogTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // mkdtemp writes the unique name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kw-file-dialog-XXXXXX";
        folder = ::mkdtemp(pattern);
        // Each name tests one rule of the listing: A.FEA has to match *.fea despite its case,
        // notes.txt has to be filtered out, and .hidden.fea is listed although it starts with a
        // dot.
        for (const char* name : { "b.fea", "A.FEA", "notes.txt", ".hidden.fea" })
            std::ofstream(folder + "/" + name) << "x";
        std::filesystem::create_directory(folder + "/sub");
        // Unlike the dot file above, a dot folder has to stay out of the list.
        std::filesystem::create_directory(folder + "/.dot");
        std::ofstream(folder + "/sub/inner.fea") << "x";
    }
    void TearDown() override
    {
        WinTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Selects and deletes the old text first, because a test may type several names into one
    // dialog: without this, "sub" would be mixed with the "missing.fea" typed before it.
    static void TypeName(CFileDialog& dialog, const std::string& name)
    {
        UiClickCenter(::GetDlgItem(dialog.GetSafeHwnd(), CFileDialog::IdName));
        UiKeyChord(VK_CONTROL, 'A');
        UiKeyPress(VK_DELETE);
        UiTypeText(name.c_str());
    }
    static void Press(CFileDialog& dialog, int id) { UiClickCenter(::GetDlgItem(dialog.GetSafeHwnd(), id)); }
    // Double-clicks entry `index` of the list.
    static void DoubleClickEntry(CFileDialog& dialog, int index)
    {
        CListBox* list = static_cast<CListBox*>(dialog.GetDlgItem(CFileDialog::IdList));
        RECT r {};
        // The rectangle is relative to the list, so the click at its middle is sent with the
        // list's own window handle.
        list->GetItemRect(index, &r);
        UiDoubleClick(list->GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    std::string folder;
};

} // namespace kw_file_dialog_test
using namespace kw_file_dialog_test;

TEST_F(FileDialogTest, ListsFoldersThenMatchingFilesByNameWhateverTheCase)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "Feature List (*.fea)|*.fea||");
    dialog.SetInitialFolder(CString(folder));
    std::vector<CString> shown;
    // The entries are copied while the dialog is still open and compared after it has ended.
    RunSteps({ [&] {
        shown = dialog.GetListedEntries();
        EXPECT_TRUE(UiRenderWindowToPng(dialog.GetSafeHwnd(), TestOutputPath("file_dialog_open.png").c_str()));
        Press(dialog, IDCANCEL);
    } });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The parent entry comes first, then folders in brackets, then files; .dot and notes.txt are
    // missing.
    EXPECT_EQ(shown, (std::vector<CString> { "[..]", "[sub]", ".hidden.fea", "A.FEA", "b.fea" }));
    EXPECT_EQ(dialog.GetPathName(), "");
}

TEST_F(FileDialogTest, OpensAFileChosenInTheListAfterEnteringAFolder)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "Feature List|*.fea||");
    dialog.SetInitialFolder(CString(folder));
    // Index 1 means a different entry in each step: in the first folder it is [sub], after [..];
    // inside sub it is inner.fea, which ends the dialog.
    RunSteps({ [&] { DoubleClickEntry(dialog, 1); },
        [&] {
            EXPECT_EQ(dialog.GetFolder(), CString(folder + "/sub"));
            EXPECT_EQ(dialog.GetListedEntries(), (std::vector<CString> { "[..]", "inner.fea" }));
            DoubleClickEntry(dialog, 1);
        } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), CString(folder + "/sub/inner.fea"));
    EXPECT_EQ(dialog.GetFileName(), "inner.fea");
}

// Enter in the list takes the highlighted entry, as a double click does:
// a highlighted folder is opened, whatever name the box holds, and a
// highlighted file is the one taken.
TEST_F(FileDialogTest, EnterInTheListTakesTheHighlightedEntry)
{
    const struct {
        const char* name;
        BOOL open;
        int tapped; // the entry tapped in the list, then Enter
        std::string folderAfter; // the dialog stays open in it; empty: it ended
        // The expected file as a path below `folder`, with its leading slash; empty in the rows
        // that end with Cancel.
        std::string taken;
    } cases[] = {
        { "a folder while the box holds a typed name", FALSE, 1, "/sub", "" },
        { "the parent folder", FALSE, 0, "parent", "" },
        { "a file", TRUE, 4, "", "/b.fea" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFileDialog dialog(c.open, "fea", nullptr, OFN_PATHMUSTEXIST, "Feature List|*.fea||");
        dialog.SetInitialFolder(CString(folder));
        std::string shownFolder;
        std::vector<std::function<void()>> steps {
            [&] {
                // The typed name is the decoy: if Enter took the box instead of the list, the Save
                // rows would end with IDOK and fail the check for IDCANCEL.
                TypeName(dialog, "typed");
                CListBox* list = static_cast<CListBox*>(dialog.GetDlgItem(CFileDialog::IdList));
                RECT r {};
                list->GetItemRect(c.tapped, &r);
                // A single click only highlights the entry and puts the focus in the list, so it
                // is the Enter after it that acts. In the file row, index 4 is b.fea, after [..],
                // [sub], .hidden.fea and A.FEA.
                UiClick(list->GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                UiKeyPress(VK_RETURN);
            },
        };
        // A dialog still open after Enter shows its folder and is left.
        if (!c.folderAfter.empty())
            steps.push_back([&] {
                shownFolder = std::string(dialog.GetFolder());
                Press(dialog, IDCANCEL);
            });
        RunSteps(steps);
        const INT_PTR result = dialog.DoModal();
        if (c.folderAfter.empty()) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(std::string(dialog.GetPathName()), folder + c.taken);
        } else {
            EXPECT_EQ(result, IDCANCEL) << "Enter took " << std::string(dialog.GetPathName());
            // "parent" is a marker and not a subfolder: for /tmp/kw-file-dialog-abc123 the
            // expected folder is /tmp, while "/sub" is simply appended to `folder`.
            const std::string expected = c.folderAfter == "parent"
                ? std::filesystem::path(folder).parent_path().string()
                : folder + c.folderAfter;
            EXPECT_EQ(shownFolder, expected);
        }
    }
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileAndAFolderNameOpensTheFolder)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "Feature List|*.fea||");
    dialog.SetInitialFolder(CString(folder));
    RunSteps({
        [&] {
            TypeName(dialog, "missing.fea");
            Press(dialog, IDOK);
        },
        [&] {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("File not found"), std::string::npos);
            TypeName(dialog, "sub");
            Press(dialog, IDOK);
        },
        [&] {
            EXPECT_EQ(dialog.GetFolder(), CString(folder + "/sub"));
            // Relative names start from the folder shown, now sub, and the path returned no longer
            // holds the "..".
            TypeName(dialog, "../b.fea");
            Press(dialog, IDOK);
        },
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), CString(folder + "/b.fea"));
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    {
        CFileDialog dialog(FALSE, "fea", nullptr, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, "Feature List|*.fea||");
        dialog.SetInitialFolder(CString(folder));
        RunSteps({ [&] {
            // No "new list.fea" exists yet, so the overwrite prompt must stay away.
            TypeName(dialog, "new list");
            Press(dialog, IDOK);
        } });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName(), CString(folder + "/new list.fea"));
        EXPECT_TRUE(boxes.empty());
    }
    {
        // Set before the dialog runs, since the box is answered as soon as it appears.
        boxAnswer = IDNO;
        CFileDialog dialog(FALSE, "fea", nullptr, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, "Feature List|*.fea||");
        dialog.SetInitialFolder(CString(folder));
        RunSteps({
            [&] {
                // "b" becomes "b.fea" before the check for an existing file; without that order,
                // the prompt would not come up.
                TypeName(dialog, "b");
                Press(dialog, IDOK);
            },
            [&] {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].text.find("already exists"), std::string::npos);
                // After the No, the dialog is still open with its name, so pressing Save again is
                // enough to be asked a second time, now with Yes.
                boxAnswer = IDYES;
                Press(dialog, IDOK);
            },
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName(), CString(folder + "/b.fea"));
    }
}

TEST_F(FileDialogTest, RefusesControlCharactersAndMissingFolders)
{
    CFileDialog dialog(FALSE, "fea", nullptr, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, "Feature List|*.fea||");
    dialog.SetInitialFolder(CString(folder));
    RunSteps({
        [&] {
            // A name holding a tab.
            UiClickCenter(::GetDlgItem(dialog.GetSafeHwnd(), CFileDialog::IdName));
            // Set directly, because a Tab key pressed in a dialog moves the focus instead of
            // entering a character.
            dialog.SetDlgItemText(CFileDialog::IdName, "a\tb");
            Press(dialog, IDOK);
        },
        [&] {
            TypeName(dialog, "nowhere/list");
            Press(dialog, IDOK);
        },
        [&] { Press(dialog, IDCANCEL); },
    });
    // Both refusals leave the dialog open, so only the last step, Cancel, lets DoModal return.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The file name is not valid.");
    EXPECT_NE(boxes[1].text.find("does not exist"), std::string::npos);
}

TEST(FileListing, PatternsAndControlCharacters)
{
    EXPECT_TRUE(MatchesFilePattern("*.fea", "LIST.FEA"));
    // By Windows custom *.* matches every name, even one without a dot.
    EXPECT_TRUE(MatchesFilePattern("*.*", "noextension"));
    // The pattern has to cover the whole name, not just a part of it.
    EXPECT_FALSE(MatchesFilePattern("*.fea", "list.fea.bak"));
    EXPECT_TRUE(HasControlCharacter("a\x01"));
    EXPECT_TRUE(HasControlCharacter("a\x81")); // a C1 control in Windows-1252
    // An accented letter is also above 0x7F, so a high byte alone is no reason to refuse a name.
    EXPECT_FALSE(HasControlCharacter("caf\xe9"));
}
