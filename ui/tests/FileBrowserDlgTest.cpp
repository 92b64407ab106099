// The file browser on a small folder tree made for each test: folders with
// blanks and accented letters, a hidden folder, files of sizes around the
// size steps and of known dates. The dialog runs modally and is driven by
// clicks and keys; message boxes are answered by the test.
#include "DialogFrameworkTestSupport.h"

#include "platform/base/PathUtil.h"
#include "shell/DlgResults.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ToolButton.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kw_file_browser_dlg_test {

namespace fs = std::filesystem;

// 2025-03-07 14:05:30 UTC.
const std::time_t kModified = 1741356330;

// Fixture for the tests below. SetUp builds the tree and puts in a message box handler, a test
// sets up a CFileBrowserDlg with its setters, and Run shows it while a script clicks and types
// inside the modal loop. What the script wants to check later it copies into locals, because the
// dialog's controls are to be read while the dialog is open. Message texts and captions gather in
// boxes and boxCaptions.
class FileBrowserDlgTest : public FrameworkTest {
protected:
    // The base class goes first. A failed ASSERT leaves SetUp early, and GoogleTest then skips the
    // test body but still calls TearDown.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // mkdtemp writes the unique letters over the six X in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/kwfbrowserXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // Names on disk are UTF-8, so the accented e is the two bytes C3 A9. The dialog's strings
        // hold it as the single byte E9, which is why the same folder is written "Caf\xE9" where a
        // test compares list or tree texts. FromOsPath turns the disk form into the dialog's form.
        MakeFolder("Jobs/Site A/Caf\xC3\xA9");
        MakeFolder("Jobs/\xC3\x81rea Norte");
        MakeFolder("Jobs/.cache");
        MakeFolder("OnlyHidden/.git");
        MakeFolder("Empty");
        // The sizes sit at the steps of the size column: 1023 is the last value shown in bytes,
        // 1024 the first in KB, 1048576 is exactly 1 MB and 1572864 is 1.5 MB, which shows how
        // halves are rounded.
        MakeFile("Jobs/Site A/a.xml", 1023);
        MakeFile("Jobs/Site A/B.XML", 1024);
        MakeFile("Jobs/Site A/c.dxf", 1048576);
        MakeFile("Jobs/Site A/d e.xml", 1572864);
        MakeFile("Jobs/Site A/r\xC3\xA9sum\xC3\xA9.txt", 12);
        MakeFile("Jobs/Site A/.profile", 10);
        MakeFile("Jobs/Site A/notes", 5);
        // A named pipe looks like an ordinary entry by name, but opening one for reading blocks
        // until something writes to it. The "*" case of the filter test expects it to be left out
        // of the list.
        ASSERT_EQ(::mkfifo((root + "/Jobs/Site A/pipe").c_str(), 0600), 0);
        // Kept with its trailing '/', so tests build a full path by appending a name, as in siteA
        // + "a.xml".
        siteA = FromOsPath(root + "/Jobs/Site A/");

        // The handler put in place before is kept in box for TearDown. This one records each
        // message and answers at once, so no test waits for a user.
        box = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT style) {
            boxes.push_back(std::string(text));
            boxCaptions.push_back(std::string(caption));
            // The low four bits of the style hold the kind of buttons. A yes/no question is
            // answered from answerYes, which a test can change between dialogs; other kinds get
            // IDOK.
            if ((style & 0xF) == MB_YESNO)
                return answerYes ? IDYES : IDNO;
            return IDOK;
        });
    }

    void TearDown() override
    {
        // The handler of this test captures `this`, so it has to be replaced before the fixture
        // object goes away.
        SetMessageBoxHandler(box);
        fs::remove_all(root);
        FrameworkTest::TearDown();
    }

    // Makes the parent folders on the way too and accepts one that is already there. MakeFile
    // makes no folders, so a file's folder has to be created first.
    void MakeFolder(const std::string& rel) { fs::create_directories(root + "/" + rel); }

    // A file of `size` bytes (sparse) written at kModified.
    void MakeFile(const std::string& rel, off_t size)
    {
        const std::string path = root + "/" + rel;
        // O_TRUNC empties a file that is already there, so a test may make the same name again
        // with another size.
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Growing a file this way sets its length without writing data, so even the 5 GB file of
        // the size test takes next to no disk space.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        const timespec times[2] = { { kModified, 0 }, { kModified, 0 } };
        // Must come after ftruncate, which itself sets the modification time to now. The first
        // entry is the access time, the second the modification time.
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }

    // Runs the dialog modally; `script` runs inside the loop and may pump.
    // A dialog the script leaves open is cancelled.
    int Run(CFileBrowserDlg& dlg, std::function<void()> script)
    {
        // DoModal does not return until the dialog ends, so the script is queued beforehand and
        // runs from the loop once it is idle. The dialog can be captured by reference because Run
        // stays in DoModal for as long as the loop lives.
        UiQueueIdleAction([&dlg, script] {
            script();
            // Handles what the script left in the queue, such as a last Enter key. Without it a
            // dialog about to accept would still be visible at the next test and would be
            // cancelled instead.
            UiPumpUntilIdle();
            if (dlg.GetSafeHwnd() && dlg.IsWindowVisible())
                dlg.EndDialog(IDCANCEL);
            // The loop waits for a message after this action; the script's
            // own pumping may have taken the one that ends it.
            if (dlg.GetSafeHwnd())
                ::PostMessage(dlg.GetSafeHwnd(), WM_NULL, 0, 0);
        });
        // IDCANCEL therefore has two sources: the dialog was cancelled, or the script left it
        // open. Tests that need to tell them apart look at IsWindowVisible inside the script.
        return dlg.DoModal();
    }

    // The texts from top to bottom, in the dialog's own one-byte characters. Column 0 is the name;
    // what columns 1 and 2 hold depends on the mode flags.
    static std::vector<std::string> Column(CListCtrl& list, int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.push_back(std::string(list.GetItemText(i, column)));
        return texts;
    }

    // The first row whose name matches exactly, including case, or -1. In a list where a file
    // appears twice this is the upper one.
    static int Row(CListCtrl& list, const char* name)
    {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == CString(name))
                return i;
        return -1;
    }

    // Clicks four pixels inside the label, at half its height, so the hit falls on the name. A
    // failed ASSERT here leaves this helper and not the calling test, which goes on with its next
    // line.
    static void ClickRow(CListCtrl& list, int row, bool twice = false)
    {
        CRect r;
        ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_LABEL));
        if (twice)
            UiDoubleClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
        else
            UiClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
        UiPumpUntilIdle();
    }

    // Looks through the direct children and not deeper, so a path is followed by one call per
    // level. Gives nullptr when no child has the text.
    static HTREEITEM Child(CTreeCtrl& tree, HTREEITEM parent, const char* text)
    {
        for (HTREEITEM it = tree.GetChildItem(parent); it; it = tree.GetNextSiblingItem(it))
            if (tree.GetItemText(it) == CString(text))
                return it;
        return nullptr;
    }

    // The children as the tree holds them now. For a folder not yet opened that is the placeholder
    // "More" and not its folders.
    static std::vector<std::string> Children(CTreeCtrl& tree, HTREEITEM parent)
    {
        std::vector<std::string> texts;
        for (HTREEITEM it = tree.GetChildItem(parent); it; it = tree.GetNextSiblingItem(it))
            texts.push_back(std::string(tree.GetItemText(it)));
        return texts;
    }

    // The item is scrolled into view and the queue emptied before its rectangle is taken, since
    // scrolling moves it. TRUE asks for the rectangle of the text alone, so the click selects the
    // item and does not hit the expand button to its left.
    static void ClickItem(CTreeCtrl& tree, HTREEITEM item, bool twice = false)
    {
        tree.EnsureVisible(item);
        UiPumpUntilIdle();
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
        if (twice)
            UiDoubleClick(tree.GetSafeHwnd(), r.left + 3, r.CenterPoint().y);
        else
            UiClick(tree.GetSafeHwnd(), r.left + 3, r.CenterPoint().y);
        UiPumpUntilIdle();
    }

    // A null button counts as disabled, so a test can ask about a button without checking the
    // pointer first.
    static bool Enabled(CWnd* button) { return button && button->IsWindowEnabled(); }

    // Every name under the fixture, to show that browsing changed nothing.
    std::set<std::string> Snapshot() const
    {
        // Holds paths and nothing else: a file whose contents or date changed would still compare
        // equal. Hidden entries are included, the root folder itself is not.
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            names.insert(entry.path().string());
        return names;
    }

    // The temporary folder of this test in the disk's form, without a trailing '/'. TearDown
    // deletes it with all it holds.
    std::string root;
    CString siteA;
    // The answer to yes/no questions. No is the default, so a test that expects a file to be
    // replaced has to set it.
    bool answerYes = false;

private:
    MessageBoxHandler box;
};

// ---- the file list ---------------------------------------------------------------------------

TEST_F(FileBrowserDlgTest, FilterPatternsListFilesSortedByName)
{
    // The expected names are in list order, sorted without regard to case: ".profile" comes first
    // because the dot sorts before the letters, and "B.XML" stands between "a.xml" and "c.dxf".
    struct Case {
        const char* filter;
        std::vector<std::string> names;
    } cases[] = {
        // Hidden files count; the pipe is not a file a command can read.
        { "*", { ".profile", "a.xml", "B.XML", "c.dxf", "d e.xml", "notes", "r\xE9sum\xE9.txt" } },
        // Letters match in any case.
        { "*.xml", { "a.xml", "B.XML", "d e.xml" } },
        { "*.dxf,*.txt", { "c.dxf", "r\xE9sum\xE9.txt" } },
        // A file that matches two patterns is listed twice.
        { "*.xml,a*", { "a.xml", "a.xml", "B.XML", "d e.xml" } },
        // "*.*" takes names without a dot as well.
        { "*.*", { ".profile", "a.xml", "B.XML", "c.dxf", "d e.xml", "notes", "r\xE9sum\xE9.txt" } },
        { "*.shp", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // A new dialog for each case, set up before Run, so no selection or filter is carried over
        // from the case before.
        CFileBrowserDlg dlg;
        dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
        dlg.SetFolder(siteA);
        dlg.SetFilter(c.filter);
        std::vector<std::string> names;
        Run(dlg, [&] { names = Column(dlg.GetList(), 0); });
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(FileBrowserDlgTest, SizesAndDatesInTheirColumns)
{
    // The cast comes before the shift because 5 << 30 is 5368709120 and does not fit in an int.
    // Divided by 1048576 it gives the 5120 MB expected below.
    MakeFile("Jobs/Site A/huge.bin", off_t(5) << 30);
    // Dates are shown in local time; a zone without summer time keeps the
    // expected text fixed.
    const char* oldZone = std::getenv("TZ");
    // A copy, since setenv may replace the storage getenv pointed to. Afterwards oldZone serves
    // just to tell whether TZ was set at all, which an empty text could not show.
    const std::string savedZone = oldZone ? oldZone : "";
    ::setenv("TZ", "EST5", 1);
    ::tzset();

    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
    dlg.SetFolder(siteA);
    std::map<std::string, std::pair<std::string, std::string>> rows;
    int columns = 0;
    Run(dlg, [&] {
        CListCtrl& list = dlg.GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows[std::string(list.GetItemText(i, 0))]
                = { std::string(list.GetItemText(i, 1)), std::string(list.GetItemText(i, 2)) };
        LVCOLUMN col {};
        col.mask = LVCF_WIDTH;
        // GetColumn fails at the first index past the last column, so the count ends up as the
        // number of columns.
        while (list.GetColumn(columns, &col))
            ++columns;
    });
    // The zone belongs to the whole process, so it is put back before the checks. A variable that
    // was not set is removed again and not left empty, as the two mean different things to tzset.
    if (oldZone)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    EXPECT_EQ(columns, 3);
    // Whole units: 1572864 bytes, or 1.5 MB, become "2 MB". There is no step above MB, so five
    // gigabytes stay "5120 MB".
    const std::map<std::string, std::string> sizes { { "a.xml", "1023 bytes" }, { "B.XML", "1 KB" },
        { "c.dxf", "1 MB" }, { "d e.xml", "2 MB" }, { "huge.bin", "5120 MB" }, { "notes", "5 bytes" } };
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(rows[name].first, size) << name;
    // 14:05:30 UTC is 9:05:30 at five hours behind. The seconds are dropped, and month, day and
    // hour have no leading zero.
    EXPECT_EQ(rows["a.xml"].second, "3/7/2025 9:05 AM");
}

// A column that is switched off leaves no gap: without the size the date moves up to column 1, so
// the text read from column 1 shows which of the two is there.
TEST_F(FileBrowserDlgTest, NoSizeAndNoDateDropTheirColumns)
{
    struct Case {
        int mode;
        std::vector<std::string> headings;
        std::string second;
    } cases[] = {
        { CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_NOSIZE, { "Name", "Date" }, "3/7/2025" },
        { CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_NODATE, { "Name", "Size" }, "1023 bytes" },
    };
    for (const Case& c : cases) {
        CFileBrowserDlg dlg;
        dlg.SetMode(c.mode);
        dlg.SetFolder(siteA);
        dlg.SetFilter("a.xml");
        std::vector<std::string> headings;
        std::string second;
        Run(dlg, [&] {
            char text[64];
            LVCOLUMN col {};
            col.mask = LVCF_TEXT;
            col.pszText = text;
            col.cchTextMax = sizeof text;
            // The heading is copied into the same buffer each time round, so it has to be stored
            // as a string before the next call. The loop ends when GetColumn fails.
            for (int i = 0; dlg.GetList().GetColumn(i, &col); ++i)
                headings.push_back(text);
            // The filter "a.xml" leaves one file, so row 0 is known to be it.
            second = std::string(dlg.GetList().GetItemText(0, 1));
        });
        EXPECT_EQ(headings, c.headings);
        // Only the beginning is compared, which keeps the time of day, dependent on the local
        // zone, out of the check.
        EXPECT_EQ(second.substr(0, c.second.size()), c.second);
    }
}

// ---- the folder tree -------------------------------------------------------------------------

TEST_F(FileBrowserDlgTest, TreeOpensTheBranchOfTheGivenFolder)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
    dlg.SetFolder(FromOsPath(root + "/Jobs/Site A")); // without the trailing '/'
    Run(dlg, [&] {
        CTreeCtrl& tree = dlg.GetTree();
        const HTREEITEM item = dlg.GetInitialFolderItem();
        // Inside a script a failed ASSERT leaves the lambda. Run then closes the dialog and the
        // test carries on after it, so a null item is not used further here.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(std::string(tree.GetItemText(item)), "Site A");
        EXPECT_EQ(tree.GetSelectedItem(), item);
        // GetItemState returns the state bits under the mask, so the result is masked again to
        // test one bit. Bold marks the folder the dialog was opened with.
        EXPECT_TRUE(tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD);
        EXPECT_TRUE(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
        // The folder was given without its trailing '/', and GetFolder and GetItemPath both return
        // it with one.
        EXPECT_EQ(dlg.GetFolder(), siteA);
        EXPECT_EQ(dlg.GetItemPath(item), siteA);
        // The top item stands for the computer, the root folder below it.
        const HTREEITEM top = tree.GetRootItem();
        EXPECT_EQ(std::string(tree.GetItemText(top)), "My Computer");
        EXPECT_EQ(dlg.GetItemPath(top), CString());
        EXPECT_EQ(std::string(tree.GetItemText(tree.GetChildItem(top))), "/");
        // The folder's parent holds its visible folders, by name ignoring
        // case (letters with accents after the plain ones); the hidden one
        // is left out.
        const HTREEITEM jobs = tree.GetParentItem(item);
        EXPECT_EQ(Children(tree, jobs), (std::vector<std::string> { "Site A", "\xC1rea Norte" }));
        EXPECT_EQ(Children(tree, item), (std::vector<std::string> { "Caf\xE9" }));
        // The path of an item can be asked for without selecting it. It is put in the dialog's
        // characters and ends in '/' like the others.
        EXPECT_EQ(dlg.GetItemPath(Child(tree, item, "Caf\xE9")), siteA + "Caf\xE9/");
    });
}

// Without a folder of the caller's the browser opens where the program
// keeps its files: the open project's folder, else the data folder, also
// when that lies under a hidden folder (~/.local/share): the hidden folder
// on the way is shown, the other hidden ones stay out.
TEST_F(FileBrowserDlgTest, WithoutAFolderItOpensInTheProjectOrDataFolder)
{
    MakeFolder(".local/share/kestrelwick/Site");
    const CString data = FromOsPath(root + "/.local/share/kestrelwick/");
    // The third case has a project folder set that is not on disk. It has to be passed over for
    // the data folder, just as an empty one is.
    const struct {
        const char* name;
        CString project;
        CString expected;
    } cases[] = {
        { "project", siteA, siteA },
        { "no project", CString(), data },
        { "project folder gone", FromOsPath(root + "/Gone/"), data },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are set before the dialog is made, and SetFolder is not called, so the
        // starting folder can come from nowhere but these two.
        app->SetProjectFolder(c.project);
        app->SetDataPath(data);
        CFileBrowserDlg dlg;
        dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
        Run(dlg, [&] {
            CTreeCtrl& tree = dlg.GetTree();
            const HTREEITEM item = dlg.GetInitialFolderItem();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(dlg.GetFolder(), c.expected);
            EXPECT_EQ(dlg.GetItemPath(item), c.expected);
            EXPECT_EQ(tree.GetSelectedItem(), item);
            if (c.expected == data) {
                // root / .local / share / kestrelwick
                const HTREEITEM share = tree.GetParentItem(item);
                const HTREEITEM local = tree.GetParentItem(share);
                EXPECT_EQ(std::string(tree.GetItemText(local)), ".local");
                // The root folder's list has the hidden ".local" because the way to the data
                // folder leads through it. It sorts first because of its dot.
                EXPECT_EQ(Children(tree, tree.GetParentItem(local)),
                    (std::vector<std::string> { ".local", "Empty", "Jobs", "OnlyHidden" }));
                EXPECT_EQ(Children(tree, item), (std::vector<std::string> { "Site" }));
            } else {
                // The project's neighbours, the hidden ".cache" left out.
                EXPECT_EQ(Children(tree, tree.GetParentItem(item)),
                    (std::vector<std::string> { "Site A", "\xC1rea Norte" }));
            }
        });
    }
    // The last case left a folder that does not exist in app, so the setting is emptied again.
    app->SetProjectFolder(CString());
}

// Follows one folder from unread to read. The dialog opens at the fixture's root, whose children
// are listed but have not been opened themselves.
TEST_F(FileBrowserDlgTest, FoldersAreReadWhenOpened)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
    dlg.SetFolder(FromOsPath(root + "/"));
    Run(dlg, [&] {
        CTreeCtrl& tree = dlg.GetTree();
        const HTREEITEM fixture = dlg.GetInitialFolderItem();
        ASSERT_NE(fixture, nullptr);
        const HTREEITEM jobs = Child(tree, fixture, "Jobs");
        const HTREEITEM onlyHidden = Child(tree, fixture, "OnlyHidden");
        const HTREEITEM empty = Child(tree, fixture, "Empty");
        ASSERT_TRUE(jobs && onlyHidden && empty);
        // Not read yet: one placeholder child gives the expand button.
        EXPECT_EQ(tree.GetItemData(jobs), DWORD_PTR(CFileBrowserDlg::ItemUnread));
        EXPECT_EQ(Children(tree, jobs), (std::vector<std::string> { "More" }));
        // A folder whose only folders are hidden has the button too...
        EXPECT_TRUE(tree.ItemHasChildren(onlyHidden));
        // ...and a folder without folders has none.
        EXPECT_FALSE(tree.ItemHasChildren(empty));

        // Opened from the keyboard.
        ClickItem(tree, jobs);
        // The click before has selected the item and given the tree the focus, so Right opens that
        // item.
        UiKeyPress(VK_RIGHT);
        UiPumpUntilIdle();
        // Opening the folder swaps the placeholder for the real folders and changes the mark in
        // the item data. The click alone has already made it the current folder, as the next check
        // but one shows.
        EXPECT_EQ(tree.GetItemData(jobs), DWORD_PTR(CFileBrowserDlg::ItemRead));
        EXPECT_EQ(Children(tree, jobs), (std::vector<std::string> { "Site A", "\xC1rea Norte" }));
        EXPECT_EQ(dlg.GetFolder(), FromOsPath(root + "/Jobs/"));
        // Opening the hidden-only folder removes the button and adds nothing.
        ClickItem(tree, onlyHidden);
        UiKeyPress(VK_RIGHT);
        UiPumpUntilIdle();
        // The button was there because the folder does hold a folder. Reading it finds nothing
        // that may be shown, so the placeholder goes and no child takes its place.
        EXPECT_FALSE(tree.ItemHasChildren(onlyHidden));
        EXPECT_TRUE(Children(tree, onlyHidden).empty());
    });
}

TEST_F(FileBrowserDlgTest, NamesTheProgramCannotHoldAreNotOffered)
{
    // A Cyrillic name would come back as "?.xml", the name of another file,
    // and a name in another encoding as a name that does not exist.
    MakeFolder("Jobs/Site A/\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0");
    // The bytes D0 B6 are a Cyrillic letter the dialog's one-byte characters cannot hold. The next
    // file is really called "?.xml", the name this one would turn into, and in the third the byte
    // FF cannot occur in valid UTF-8.
    MakeFile("Jobs/Site A/\xD0\xB6.xml", 3);
    MakeFile("Jobs/Site A/?.xml", 4);
    MakeFile("Jobs/Site A/old\xFF.xml", 5);
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
    dlg.SetFolder(siteA);
    dlg.SetFilter("*.xml");
    std::vector<std::string> names, folders;
    Run(dlg, [&] {
        names = Column(dlg.GetList(), 0);
        folders = Children(dlg.GetTree(), dlg.GetInitialFolderItem());
        // A double click on the listed "?.xml" has to give the file of that name, so the list must
        // hold it once and not twice.
        ClickRow(dlg.GetList(), Row(dlg.GetList(), "?.xml"), true);
    });
    EXPECT_EQ(names, (std::vector<std::string> { "?.xml", "a.xml", "B.XML", "d e.xml" }));
    EXPECT_EQ(folders, std::vector<std::string> { "Caf\xE9" });
    EXPECT_EQ(dlg.GetPath(), siteA + "?.xml");
}

// A starting folder that is gone is no error: the list is empty, no item counts as the initial
// one, and the tree is opened at its top item.
TEST_F(FileBrowserDlgTest, FolderThatDoesNotExistOpensAtTheTop)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
    dlg.SetFolder(FromOsPath(root + "/Gone/"));
    int items = -1;
    // The starting values are ones the checks below would reject, so a script that never ran
    // cannot pass for a right result.
    HTREEITEM initial = reinterpret_cast<HTREEITEM>(1);
    bool topOpen = false;
    Run(dlg, [&] {
        items = dlg.GetList().GetItemCount();
        initial = dlg.GetInitialFolderItem();
        topOpen = dlg.GetTree().GetItemState(dlg.GetTree().GetRootItem(), TVIS_EXPANDED) & TVIS_EXPANDED;
    });
    EXPECT_EQ(items, 0);
    EXPECT_EQ(initial, nullptr);
    EXPECT_TRUE(topOpen);
}

// ---- opening a file --------------------------------------------------------------------------

TEST_F(FileBrowserDlgTest, OpenButtonFollowsTheFileChoice)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_PREVIEW);
    dlg.SetFolder(siteA);
    dlg.SetFilter("*.xml,*.dxf");
    std::vector<std::pair<bool, bool>> states; // OK, Preview
    std::string okText, previewText;
    std::vector<std::string> afterFolderChange;
    const int result = Run(dlg, [&] {
        // Notes the state of both buttons at one moment. The three calls give the three pairs
        // compared below, in order: nothing chosen, file chosen, folder changed.
        auto note = [&] { states.push_back({ Enabled(dlg.GetButton1()), Enabled(dlg.GetButton3()) }); };
        okText = std::string(dlg.GetButton1()->GetWindowTextString());
        previewText = std::string(dlg.GetButton3()->GetWindowTextString());
        note(); // nothing chosen
        ClickRow(dlg.GetList(), Row(dlg.GetList(), "c.dxf"));
        note(); // a file chosen
        // Another folder: the choice is gone.
        CTreeCtrl& tree = dlg.GetTree();
        // Selecting another folder fills the list anew. This one is empty, so the chosen file must
        // be dropped: both buttons go off and GetPath is empty.
        ClickItem(tree, Child(tree, dlg.GetInitialFolderItem(), "Caf\xE9"));
        note();
        afterFolderChange = Column(dlg.GetList(), 0);
        EXPECT_EQ(dlg.GetPath(), CString());
        EXPECT_EQ(dlg.GetFolder(), siteA + "Caf\xE9/");
        // Back, and a double click takes the file and closes the dialog.
        ClickItem(tree, dlg.GetInitialFolderItem());
        ClickRow(dlg.GetList(), Row(dlg.GetList(), "B.XML"), true);
    });
    EXPECT_EQ(okText, "Open File");
    EXPECT_EQ(previewText, "Preview File");
    const std::vector<std::pair<bool, bool>> expected { { false, false }, { true, true }, { false, false } };
    EXPECT_EQ(states, expected);
    EXPECT_TRUE(afterFolderChange.empty());
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPath(), siteA + "B.XML");
    EXPECT_EQ(dlg.GetFolder(), siteA);
    EXPECT_EQ(std::string(dlg.GetExtension()), "xml");
}

// Keys alone: Tab reaches the list, the keys highlight a file, which is then
// the chosen one (Open File enabled), and Enter opens it. From the folder
// tree Enter goes into the folder's files.
TEST_F(FileBrowserDlgTest, KeysAloneOpenTheHighlightedFile)
{
    // With this filter the list reads a.xml, B.XML, c.dxf, d e.xml, and nothing is highlighted at
    // first. The first Down therefore lands on a.xml and the second on B.XML; End goes to "d
    // e.xml", and Up from there to c.dxf. Typing C jumps to the name that begins with it.
    const struct {
        const char* name;
        bool fromTree;
        std::vector<UINT> keys;
        const char* opened;
    } cases[] = {
        { "arrows", false, { VK_DOWN, VK_DOWN }, "B.XML" },
        { "end", false, { VK_END }, "d e.xml" },
        { "end then home", false, { VK_END, VK_HOME }, "a.xml" },
        { "end then up", false, { VK_END, VK_UP }, "c.dxf" },
        { "typing", false, { 'C' }, "c.dxf" },
        { "from the tree", true, { VK_DOWN }, "a.xml" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFileBrowserDlg dlg;
        dlg.SetMode(CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_PREVIEW);
        dlg.SetFolder(siteA);
        dlg.SetFilter("*.xml,*.dxf");
        bool listReached = false;
        bool openEnabled = false;
        const int result = Run(dlg, [&] {
            dlg.GetTree().SetFocus();
            UiPumpUntilIdle();
            if (c.fromTree) {
                // Enter in the tree moves the focus to the files and must not accept the dialog.
                // The single Down after it gives a.xml, so entering the list highlights nothing by
                // itself.
                UiKeyPress(VK_RETURN);
            } else {
                UiKeyPress(VK_TAB);
            }
            UiPumpUntilIdle();
            listReached = ::GetFocus() == dlg.GetList().GetSafeHwnd();
            for (UINT key : c.keys) {
                UiKeyPress(key);
                UiPumpUntilIdle();
            }
            openEnabled = Enabled(dlg.GetButton1());
            // Not pumped here: Run empties the queue after the script and so lets this Enter close
            // the dialog before it looks whether the dialog is still open.
            UiKeyPress(VK_RETURN);
        });
        EXPECT_TRUE(listReached);
        EXPECT_TRUE(openEnabled);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(std::string(dlg.GetPath()), std::string(siteA + c.opened));
    }
}

// A click chooses a file and the arrows then move the choice on: Open File
// opens the file they reached, Preview shows it, not the clicked one.
TEST_F(FileBrowserDlgTest, ArrowsAfterAClickMoveTheChoice)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_PREVIEW);
    dlg.SetFolder(siteA);
    dlg.SetFilter("*.xml,*.dxf");
    CString afterArrows;
    const int result = Run(dlg, [&] {
        // The list is a.xml, B.XML, c.dxf, d e.xml, so two steps up from the clicked c.dxf pass
        // B.XML and reach a.xml. The path is read before the button is clicked, to show that the
        // arrows alone moved the choice.
        ClickRow(dlg.GetList(), Row(dlg.GetList(), "c.dxf"));
        UiKeyPress(VK_UP);
        UiPumpUntilIdle();
        UiKeyPress(VK_UP);
        UiPumpUntilIdle();
        afterArrows = dlg.GetPath();
        UiClickCenter(dlg.GetButton1()->GetSafeHwnd());
    });
    EXPECT_EQ(afterArrows, siteA + "a.xml");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPath(), siteA + "a.xml");
}

// The name "notes" has no dot, so the expected text for it is worked out from the path the dialog
// returns.
TEST_F(FileBrowserDlgTest, ExtensionIsTheLowerCaseTextAfterTheLastDot)
{
    struct Case {
        const char* file;
        const char* extension;
    } cases[] = { { "c.dxf", "dxf" }, { "B.XML", "xml" }, { "notes", "" } };
    for (const Case& c : cases) {
        CFileBrowserDlg dlg;
        dlg.SetMode(CFileBrowserDlg::FBM_OPEN);
        dlg.SetFolder(siteA);
        Run(dlg, [&] { ClickRow(dlg.GetList(), Row(dlg.GetList(), c.file), true); });
        // A path without a dot in its name still has the one in its folder.
        CString expected = c.extension;
        if (expected.IsEmpty()) {
            // ReverseFind gives -1 when the path has no dot anywhere. Mid then starts at 0, and
            // the expected text is the whole path, put in lower case on the next line.
            expected = dlg.GetPath().Mid(dlg.GetPath().ReverseFind('.') + 1);
            expected.MakeLower();
        }
        EXPECT_EQ(dlg.GetExtension(), expected) << c.file;
    }
}

// In this mode the folder is the result: the list stays hidden, the button is enabled from the
// start because a folder is already selected, and a double click on a folder accepts it.
TEST_F(FileBrowserDlgTest, ChoosingAFolder)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_SELECTPATH);
    dlg.SetFolder(FromOsPath(root + "/Jobs/"));
    bool listShown = true, okEnabled = false;
    std::string okText;
    const int result = Run(dlg, [&] {
        listShown = dlg.GetList().IsWindowVisible();
        okEnabled = Enabled(dlg.GetButton1());
        okText = std::string(dlg.GetButton1()->GetWindowTextString());
        CTreeCtrl& tree = dlg.GetTree();
        // The double click both selects the folder and ends the dialog, so GetFolder has to return
        // the clicked folder and not the one it was opened with.
        ClickItem(tree, Child(tree, dlg.GetInitialFolderItem(), "\xC1rea Norte"), true);
    });
    EXPECT_FALSE(listShown);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(okText, "Select Path");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetFolder(), FromOsPath(root + "/Jobs/\xC3\x81rea Norte/"));
}

// The top item is no folder on disk and has an empty path. A caller in this mode therefore has to
// be ready for an empty GetFolder.
TEST_F(FileBrowserDlgTest, TheComputerItemGivesAnEmptyFolder)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_SELECTPATH);
    dlg.SetFolder(siteA);
    Run(dlg, [&] {
        ClickItem(dlg.GetTree(), dlg.GetTree().GetRootItem());
        // With the focus on the button, Enter presses it, where in the tree it would act on the
        // selected item.
        dlg.GetButton1()->SetFocus();
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(dlg.GetFolder(), CString());
}

// ---- saving ----------------------------------------------------------------------------------

TEST_F(FileBrowserDlgTest, TypedNameGetsTheFilterExtension)
{
    // The extension comes from the filter and is added when the typed name has no dot: "site"
    // becomes "site.xml", while "site.v2" stays as it is. The filter "*" has no extension to give.
    struct Case {
        const char* filter;
        const char* typed;
        const char* saved;
    } cases[] = {
        { "*.xml", "site", "site.xml" },
        { "*", "site", "site" },
        { "*.xml", "site.v2", "site.v2" },
        { "*.xml", "Gel\xE4nde 3", "Gel\xE4nde 3.xml" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CFileBrowserDlg dlg;
        dlg.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
        dlg.SetFolder(siteA);
        dlg.SetFilter(c.filter);
        bool okBefore = true, okAfter = false;
        std::string okText;
        const int result = Run(dlg, [&] {
            okText = std::string(dlg.GetButton1()->GetWindowTextString());
            okBefore = Enabled(dlg.GetButton1());
            // The name box has the focus from the start.
            UiTypeText(c.typed);
            UiPumpUntilIdle();
            okAfter = Enabled(dlg.GetButton1());
            dlg.GetButton1()->SetFocus();
            UiKeyPress(VK_RETURN);
        });
        EXPECT_EQ(okText, "Save File");
        EXPECT_FALSE(okBefore);
        EXPECT_TRUE(okAfter);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.GetPath(), siteA + c.saved);
        EXPECT_TRUE(boxes.empty());
    }
}

// Two kinds of refusal, each with one message and the dialog still open. Names with a path
// separator, a wildcard, a quote or a control character are invalid; ".." and the folder name pass
// that check but exist already as folders, which may not be replaced even with FBM_OVERWRITE.
TEST_F(FileBrowserDlgTest, NamesThatCannotBeSavedKeepTheDialogOpen)
{
    const std::string invalid = "The file name contains an invalid character.";
    const std::string notPermitted = "The file already exists. Overwriting of files is not permitted.";
    struct Case {
        const char* name;
        std::string message;
    } cases[] = {
        { "a:b", invalid },
        { "../escape", invalid },
        { "sub/a.xml", invalid },
        { "x\\y", invalid },
        { "why?", invalid },
        { "quote'd", invalid },
        { "esc\x1B", invalid },
        { "tab\there", invalid },
        { "bell\x7F", invalid },
        // Names of folders are never replaced by a file.
        { "..", notPermitted },
        { "Caf\xE9", notPermitted },
    };
    const auto before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler appends to both lists, so they are emptied for each case. The checks below
        // expect exactly one message.
        boxes.clear();
        boxCaptions.clear();
        CFileBrowserDlg dlg;
        dlg.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
        dlg.SetCaption("Export Points");
        dlg.SetFolder(siteA);
        dlg.SetFilter("*");
        bool stayedOpen = false;
        const int result = Run(dlg, [&] {
            // Set as text and not typed, because a typed escape or tab would act as a key and
            // never reach the name.
            dlg.GetNameBox().SetWindowText(c.name);
            UiPumpUntilIdle();
            UiClickCenter(dlg.GetButton1()->GetSafeHwnd());
            UiPumpUntilIdle();
            // Read before Run cancels the dialog. It shows that the IDCANCEL checked below comes
            // from Run and not from the refused name.
            stayedOpen = dlg.IsWindowVisible() != FALSE;
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(boxes, std::vector<std::string> { c.message });
        EXPECT_EQ(boxCaptions, std::vector<std::string> { "Export Points" });
    }
    EXPECT_EQ(Snapshot(), before);
}

// With FBM_OVERWRITE the answer decides. Without it there is no question, just a message, so the
// third case sets yes and still must not be accepted.
TEST_F(FileBrowserDlgTest, ExistingFileIsReplacedOnlyAfterTheQuestion)
{
    const std::string question = "The file already exists. Overwrite file with new content?";
    struct Case {
        int mode;
        bool yes;
        int result;
        std::string message;
    } cases[] = {
        { CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE, false, IDCANCEL, question },
        { CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE, true, IDOK, question },
        { CFileBrowserDlg::FBM_SAVE, true, IDCANCEL,
            "The file already exists. Overwriting of files is not permitted." },
    };
    for (const Case& c : cases) {
        boxes.clear();
        answerYes = c.yes;
        CFileBrowserDlg dlg;
        dlg.SetMode(c.mode);
        dlg.SetFolder(siteA);
        dlg.SetFilter("*.xml");
        // Typed without its extension: the filter's makes it the existing file.
        const int result = Run(dlg, [&] {
            // The check for an existing file has to use the completed name: "a" is not in the
            // folder, but with the filter's extension it is a.xml, which is.
            UiTypeText("a");
            UiPumpUntilIdle();
            dlg.GetButton1()->SetFocus();
            UiKeyPress(VK_RETURN);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(boxes, std::vector<std::string> { c.message });
    }
    // A double click on a listed file asks the same question.
    boxes.clear();
    answerYes = true;
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
    dlg.SetFolder(siteA);
    dlg.SetFilter("*.xml");
    std::string nameShown;
    const int result = Run(dlg, [&] {
        // A listed file exists by its nature, so in save mode a double click leads to the question
        // too. The name is put into the box first, and after a yes the dialog closes with it.
        ClickRow(dlg.GetList(), Row(dlg.GetList(), "d e.xml"), true);
        nameShown = std::string(dlg.GetNameBox().GetWindowTextString());
    });
    EXPECT_EQ(nameShown, "d e.xml");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(boxes, std::vector<std::string> { question });
    EXPECT_EQ(dlg.GetPath(), siteA + "d e.xml");
}

// Of the preset path just the name survives; the folder comes from SetFolder. The whole name is
// selected, so typing replaces it.
TEST_F(FileBrowserDlgTest, PresetNameLosesItsFolderAndIsSelected)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
    dlg.SetFolder(siteA);
    dlg.SetFilter("*.xml");
    dlg.SetFileName("/home/crew/old/survey.xml");
    std::string shown;
    int start = -1, end = -1;
    bool focused = false, okEnabled = false;
    int actions = 0;
    const int result = Run(dlg, [&] {
        shown = std::string(dlg.GetNameBox().GetWindowTextString());
        dlg.GetNameBox().GetSel(start, end);
        focused = CWnd::GetFocus() == &dlg.GetNameBox();
        okEnabled = Enabled(dlg.GetButton1());
        actions = dlg.GetNameBox().GetActions();
        // Emptying the box takes the button away again.
        dlg.GetNameBox().SetWindowText("");
        // The button follows the text of the box, also when the program changes it: off when
        // empty, on again once a name is set.
        UiPumpUntilIdle();
        EXPECT_FALSE(Enabled(dlg.GetButton1()));
        dlg.GetNameBox().SetWindowText("survey2");
        UiPumpUntilIdle();
        UiClickCenter(dlg.GetButton1()->GetSafeHwnd());
    });
    EXPECT_EQ(shown, "survey.xml");
    EXPECT_EQ(start, 0);
    // "survey.xml" has ten characters, so 0 to 10 selects the extension as well as the name.
    EXPECT_EQ(end, 10);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(okEnabled);
    // The box's only helper is the key pad.
    EXPECT_EQ(actions, CPointIdEdit::ActionKeyPad);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPath(), siteA + "survey2.xml");
}

// The message is shown on request after the dialog has closed, so the path and the caption must
// outlive its window.
TEST_F(FileBrowserDlgTest, SavedMessageNamesThePath)
{
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_SAVE);
    dlg.SetCaption("Export DXF");
    dlg.SetFolder(siteA);
    dlg.SetFilter("*.dxf");
    Run(dlg, [&] {
        UiTypeText("plan");
        UiPumpUntilIdle();
        UiClickCenter(dlg.GetButton1()->GetSafeHwnd());
    });
    ASSERT_EQ(dlg.GetPath(), siteA + "plan.dxf");
    dlg.ShowSavedMessage();
    // An ASSERT, because the next lines index the first entry and must not run on an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "File saved as:\n" + std::string(siteA) + "plan.dxf");
    EXPECT_EQ(boxCaptions[0], "Export DXF");
}

// ---- preview ---------------------------------------------------------------------------------

TEST_F(FileBrowserDlgTest, PreviewUpToTheSizeLimit)
{
    {
        std::ofstream text(root + "/Jobs/Site A/small.txt", std::ios::binary);
        const std::string first = "1,1000.000,2000.000,Caf\xC3\xA9\n";
        // The first line takes 26 bytes, the accented letter counting as two, so 499974 letters
        // follow and the file is exactly 500000 bytes. The block around the stream closes it, and
        // so writes it out, before the size is checked.
        text << first << std::string(500000 - first.size(), 'x');
    }
    ASSERT_EQ(fs::file_size(root + "/Jobs/Site A/small.txt"), 500000u);
    // One byte more than the file before. 500000 is thus the largest size that opens and 500001
    // the smallest that is refused.
    MakeFile("Jobs/Site A/large.txt", 500001);
    struct Case {
        const char* file;
        bool opens;
    } cases[] = { { "small.txt", true }, { "large.txt", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.clear();
        CFileBrowserDlg dlg;
        dlg.SetMode(CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_PREVIEW);
        dlg.SetFolder(siteA);
        dlg.SetFilter("*.txt");
        std::string caption, firstLine;
        bool rendered = false;
        Run(dlg, [&] {
            ClickRow(dlg.GetList(), Row(dlg.GetList(), c.file));
            // Queued before the click, because the preview runs a loop of its own inside the
            // click's handling and control does not come back here until it ends. For the file
            // that is too large no preview is active, the cast gives null and the caption stays
            // empty.
            UiQueueIdleAction([&] {
                // Inside the preview's own loop.
                CWnd* active = CWnd::GetActiveWindow();
                auto* preview = dynamic_cast<CDlgResults*>(active);
                if (preview) {
                    caption = std::string(preview->GetCaption());
                    const std::string text(preview->GetText());
                    firstLine = text.substr(0, text.find('\n'));
                    rendered = UiRenderWindowToPng(
                        preview->GetSafeHwnd(), TestOutputPath("file_preview.png").c_str());
                    // Ends the preview's loop. Without this the pumping below would not return.
                    preview->EndDialog(IDCANCEL);
                }
            });
            UiClickCenter(dlg.GetButton3()->GetSafeHwnd());
            UiPumpUntilIdle();
        });
        if (c.opens) {
            EXPECT_EQ(caption, "File Preview");
            // The file holds the accented letter as C3 A9 and the preview shows it as E9, so its
            // text is converted on loading.
            EXPECT_EQ(firstLine, "1,1000.000,2000.000,Caf\xE9");
            EXPECT_TRUE(rendered);
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(caption, "");
            EXPECT_EQ(boxes, std::vector<std::string> { "The selected file is too large to preview." });
        }
    }
}

// ---- browsing leaves the disk alone, and the pictures ----------------------------------------

TEST_F(FileBrowserDlgTest, BrowsingChangesNothingOnDisk)
{
    const auto before = Snapshot();
    CFileBrowserDlg dlg;
    dlg.SetMode(CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE);
    dlg.SetFolder(FromOsPath(root + "/"));
    dlg.SetFilter("*.xml");
    const int result = Run(dlg, [&] {
        CTreeCtrl& tree = dlg.GetTree();
        const HTREEITEM fixture = dlg.GetInitialFolderItem();
        // Selects and opens each folder, so the unread ones are read from disk, including the one
        // with nothing but a hidden folder and the empty one.
        for (const char* name : { "Jobs", "OnlyHidden", "Empty" }) {
            ClickItem(tree, Child(tree, fixture, name));
            tree.Expand(Child(tree, fixture, name), TVE_EXPAND);
        }
        UiTypeText("new");
        UiPumpUntilIdle();
        // The second button closes the dialog without a result, so even in save mode no file may
        // appear.
        UiClickCenter(dlg.GetButton2()->GetSafeHwnd());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Snapshot(), before);
}

// Draws the dialog in several modes and layouts and checks the places of its parts. The pictures
// are written for looking at; the test checks that writing worked, not what they show.
TEST_F(FileBrowserDlgTest, WritesPicturesOfEachLayout)
{
    struct Case {
        const char* file;
        int layout;
        bool landscape;
        int mode;
    } cases[] = {
        { "file_browser_save_landscape.png", 1151, true,
            CFileBrowserDlg::FBM_SAVE | CFileBrowserDlg::FBM_OVERWRITE },
        { "file_browser_open_portrait.png", 1814, false,
            CFileBrowserDlg::FBM_OPEN | CFileBrowserDlg::FBM_PREVIEW },
        { "file_browser_save_portrait.png", 1814, false, CFileBrowserDlg::FBM_SAVE },
        { "file_browser_folder_portrait.png", 1814, false, CFileBrowserDlg::FBM_SELECTPATH },
        { "file_browser_open_desktop.png", 1947, true, CFileBrowserDlg::FBM_OPEN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Layout, orientation and screen size are set before the dialog is made, so that it is
        // laid out for them from the start.
        app->SetLayout(c.layout);
        app->SetLandscape(c.landscape);
        if (!c.landscape)
            app->SetEmulatedScreenSize(240, 320);
        else
            app->SetEmulatedScreenSize(320, 240);
        CFileBrowserDlg dlg;
        dlg.SetMode(c.mode);
        dlg.SetCaption("Import LandXML");
        dlg.SetFolder(siteA);
        dlg.SetFilter("*.xml,*.dxf");
        dlg.SetFileName("survey.xml");
        CRect tree, list, name, client;
        bool rendered = false;
        Run(dlg, [&] {
            if (c.mode & CFileBrowserDlg::FBM_OPEN)
                ClickRow(dlg.GetList(), Row(dlg.GetList(), "c.dxf"));
            // The rectangles are taken in the dialog's coordinates while it is open, and compared
            // after it has closed.
            tree = RectInParent(&dlg.GetTree(), &dlg);
            list = RectInParent(&dlg.GetList(), &dlg);
            name = RectInParent(&dlg.GetNameBox(), &dlg);
            dlg.GetClientRect(&client);
            rendered = UiRenderWindowToPng(dlg.GetSafeHwnd(), TestOutputPath(c.file).c_str());
        });
        EXPECT_TRUE(rendered);
        // Body: below the caption strip (20) and above the buttons (32).
        const int width = client.Width();
        // The client area starts at 0, so its bottom is also its height. The tree's top of 21 is
        // the caption strip of 20 and one pixel of space.
        const int bodyBottom = client.bottom - 32;
        EXPECT_EQ(tree.left, 1);
        EXPECT_EQ(tree.top, 21);
        if (c.landscape) {
            // Side by side in landscape. With a width of 320 the tree is 160 wide from 1 to 161,
            // and the list starts at 162: one pixel between them, and one left free at the right
            // edge.
            EXPECT_EQ(tree.Width(), width / 2);
            EXPECT_EQ(list.left, 1 + width / 2 + 1);
            EXPECT_EQ(list.right, width - 1);
        } else if (c.mode & CFileBrowserDlg::FBM_SELECTPATH) {
            // With no list the tree takes the whole body, less one pixel above and one below.
            EXPECT_EQ(tree.Height(), bodyBottom - 20 - 2);
        } else {
            // In portrait the list lies under the tree, again one pixel apart, and the tree has
            // the full width less one pixel on either side.
            EXPECT_EQ(tree.Width(), width - 2);
            EXPECT_EQ(list.top, tree.bottom + 1);
        }
        if (c.mode & CFileBrowserDlg::FBM_SAVE) {
            EXPECT_EQ(name.left, 98);
            EXPECT_LE(name.bottom, bodyBottom);
            // In save mode the name box has a row of its own between the list and the buttons, so
            // the list has to end above it.
            EXPECT_GT(name.top, list.bottom);
        }
    }
}

} // namespace kw_file_browser_dlg_test
using namespace kw_file_browser_dlg_test;
