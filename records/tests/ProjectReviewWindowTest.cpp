// The project review as a window: the boxes and the check box it opens
// with, the encryption switch, the raw file menu with its name prompt,
// Continue kept back by a missing file, Return as Continue, and the job
// information button.
// Pictures: project_review_landscape.png, project_review_portrait.png.
#include "platform/base/PathUtil.h"
#include "records/CProjectReviewDlg.h"
#include "records/tests/WindowFixture.h"
#include "shell/MenuButtonPane.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"

#include <cstdio>

namespace kw_project_review_window_test {

// Opens the project review dialog on a scratch folder, works it by clicks and keys, and checks
// both the window and the values it hands back. Prepare fills in the paths before the dialog is
// shown, and Open also shows it modeless. Windows that a press or DoModal will raise are handled
// by callbacks given to WhenDialogWith beforehand, because the call that raises them returns only
// after they have closed. Message boxes take their replies from `answers` and are noted in
// `shown`.
class ProjectReviewWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        document.SetProjectName("Site");
        // File names are joined on with a plain +, as in folder + "Site.raw", so this value has to
        // carry its own trailing separator.
        folder = PathOf("");
    }

    // A dialog set up as the project opening does.
    void Prepare(CProjectReviewDlg& review, int choosable)
    {
        review.SetProjectFolder(folder);
        review.SetBrowseFolder(folder);
        // Only the path is set here and no file is written. The Continue tests depend on that:
        // Site.raw is missing until they create it.
        review.SetRawFilePath(folder + "Site.raw");
        // The folder differs from the raw file's, which shows that the box holds just the name,
        // "roads.csv".
        review.SetAutomapPath("/templates/roads.csv");
        review.SetEncryptionChoosable(choosable);
    }

    // Prepared and shown modeless.
    void Open(CProjectReviewDlg& review, int choosable)
    {
        Prepare(review, choosable);
        review.ShowModeless(1);
        // Lets the window finish opening before a test looks up or presses its controls.
        UiPumpUntilIdle();
    }

    CString folder;
};

TEST_F(ProjectReviewWindow, OpensWithTheFileNamesInReadOnlyBoxes)
{
    struct Case {
        bool landscape;
        int choosable;
        const char* picture;
    };
    // The two cases vary layout and switch together: landscape with encryption choosable, portrait
    // with it fixed.
    for (Case c : { Case { true, 1, "project_review_landscape.png" },
             Case { false, 0, "project_review_portrait.png" } }) {
        SCOPED_TRACE(c.picture);
        // The layout is set before the dialog is built, since the caption of the raw file button
        // depends on it.
        UseHandHeld(c.landscape);
        CProjectReviewDlg review;
        Prepare(review, c.choosable);
        review.ShowModeless(1);
        UiPumpUntilIdle();
        const HWND dlg = review.GetSafeHwnd();
        EXPECT_STREQ(TextOf(::GetDlgItem(dlg, CProjectReviewDlg::IDC_RAW_NAME)), "Site.raw");
        EXPECT_STREQ(TextOf(::GetDlgItem(dlg, CProjectReviewDlg::IDC_AUTOMAP_NAME)), "roads.csv");
        // No feature list path was set, so its box must stay empty rather than show a placeholder.
        EXPECT_STREQ(TextOf(::GetDlgItem(dlg, CProjectReviewDlg::IDC_FEATURE_LIST_NAME)), "");
        for (UINT id : { 2836u, 772u, 752u })
            EXPECT_NE(::GetWindowLong(::GetDlgItem(dlg, static_cast<int>(id)), GWL_STYLE) & ES_READONLY, 0)
                << id;
        EXPECT_EQ(Enabled(review.GetDlgItem(CProjectReviewDlg::IDC_ENCRYPTED)), c.choosable == 1);
        EXPECT_STREQ(TextOf(::GetDlgItem(dlg, CProjectReviewDlg::IDC_RAW_FILE)),
            c.landscape ? "Select Raw Data File" : "Raw Data File");
        EXPECT_STREQ(TextOf(review.GetButton1()->GetSafeHwnd()), "Continue");
        // The qualified call picks CXGDialog's own GetCaption, whatever a class further down
        // declares under that name.
        EXPECT_STREQ(review.CXGDialog::GetCaption(), "Project Review: Site");
        EXPECT_TRUE(UiRenderWindowToPng(dlg, PicturePath(c.picture).c_str()));
        // The window goes before the local dialog object leaves scope, and the next case starts
        // with no window left over.
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
}

TEST_F(ProjectReviewWindow, TheCheckBoxSwitchesTheShownRawFileName)
{
    UseHandHeld();
    CProjectReviewDlg review;
    Prepare(review, 1);
    // ".raw" also occurs in the folder name, so a plain search and replace would fail here: only
    // the extension at the end may change, and "a.raw.d" must come through untouched.
    review.SetRawFilePath("/jobs/a.raw.d/Site.raw");
    review.ShowModeless(1);
    UiPumpUntilIdle();
    Press(&review, CProjectReviewDlg::IDC_ENCRYPTED);
    EXPECT_EQ(review.GetEncrypted(), 1);
    EXPECT_STREQ(review.GetRawFilePath(), "/jobs/a.raw.d/Site.rae");
    EXPECT_STREQ(TextOf(::GetDlgItem(review.GetSafeHwnd(), CProjectReviewDlg::IDC_RAW_NAME)), "Site.rae");
    // The second press has to restore the exact path, so switching back and forth loses nothing.
    Press(&review, CProjectReviewDlg::IDC_ENCRYPTED);
    EXPECT_STREQ(review.GetRawFilePath(), "/jobs/a.raw.d/Site.raw");
}

TEST_F(ProjectReviewWindow, ANewRawFileIsNamedThroughTheMenuAndThePrompt)
{
    UseHandHeld();
    struct Case {
        const char* typed;
        int encrypted;
        const char* expected; // empty: the proposal
    };
    // A typed extension gives way to the one that fits the encryption state: "field.txt" becomes
    // "field.raw". An empty entry falls back on the proposed name, here with ".rae" because
    // encryption is on.
    for (Case c : { Case { "field.txt", 0, "field.raw" }, Case { "", 1, "" } }) {
        SCOPED_TRACE(c.typed);
        CProjectReviewDlg review;
        Prepare(review, 1);
        review.SetEncrypted(c.encrypted);
        review.ShowModeless(1);
        UiPumpUntilIdle();
        std::string proposal;
        std::string menuCaption;
        // The handlers capture locals by reference, which holds because Press below does not
        // return until menu and prompt are done. The prompt's handler is registered from within
        // the menu's, so it waits for the window that follows the click.
        WhenDialogWith(CMenuButtonPane::IDD, [&](HWND menu) {
            menuCaption = std::string(TextOf(::GetDlgItem(menu, 0xFFFF)));
            UiRenderWindowToPng(menu, PicturePath("project_review_menu.png").c_str());
            // The entries are children of the pane, not of the dialog, hence the two lookups. The
            // first entry names a new file; the one after it browses for an existing file.
            UiClickCenter(::GetDlgItem(::GetDlgItem(menu, CMenuButtonPane::IDD), CMenuDlg::IdFirstEntry));
            WhenDialogWith(CMessageDlg::IDC_TEXT, [&](HWND entry) {
                // Read before the next line overwrites the proposal with the typed text.
                proposal = std::string(TextOf(::GetDlgItem(entry, CMessageDlg::IDC_TEXT)));
                ::SetDlgItemText(entry, CMessageDlg::IDC_TEXT, c.typed);
                UiClickCenter(::GetDlgItem(entry, IDOK));
            });
        });
        Press(&review, CProjectReviewDlg::IDC_RAW_FILE);
        EXPECT_EQ(menuCaption, "Project Review: Site");
        EXPECT_EQ(proposal, "Site_2023-11-14_221320"); // the fixture's clock
        const std::string name = *c.expected ? std::string(c.expected) : proposal + ".rae";
        EXPECT_STREQ(review.GetRawFilePath(), folder + name.c_str());
        EXPECT_STREQ(
            TextOf(::GetDlgItem(review.GetSafeHwnd(), CProjectReviewDlg::IDC_RAW_NAME)), name.c_str());
        // Tells a file still to be created from one picked in the browser, for which the flag is
        // 0.
        EXPECT_EQ(review.GetNewRawFile(), 1);
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
}

// Inside a file browser: notes its caption and list, then double-clicks `name`.
void PickInBrowser(HWND dlg, const char* name, std::string* caption, std::vector<std::string>* listed)
{
    // The cast is unchecked, so this may be called only with a file browser's window. Callers
    // ensure that by waiting for CFileBrowserDlg::IdList.
    auto* browser = static_cast<CFileBrowserDlg*>(CWnd::FromHandle(dlg));
    CListCtrl& list = browser->GetList();
    *caption = std::string(browser->CXGDialog::GetCaption());
    // Stays -1 when the name is not listed. The loop runs on after a match so that `listed`
    // receives all rows for the caller to compare.
    int row = -1;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        listed->push_back(std::string(list.GetItemText(i, 0)));
        if (list.GetItemText(i, 0) == CString(name))
            row = i;
    }
    CRect r;
    // Without a row to click, the browser is cancelled. Otherwise it would stay open and the press
    // that raised it would never return; this way the caller's check of the path fails instead.
    if (row < 0 || !list.GetItemRect(row, &r, LVIR_LABEL)) {
        UiClickCenter(::GetDlgItem(dlg, IDCANCEL));
        return;
    }
    // Four pixels in from the label's left edge and halfway down the row, so that the click lands
    // on the label however short the name is.
    UiDoubleClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
}

TEST_F(ProjectReviewWindow, TakingOverARawFileAsksAboutThePoints)
{
    UseHandHeld();
    WriteBytes(folder + "old.raw", "--old\r\n");
    // Present only to be filtered out: with encryption unticked the browser must not list it.
    WriteBytes(folder + "other.rae", "");
    struct Case {
        std::deque<int> answers;
        int generate, overwrite;
        size_t questions;
    };
    // The second question, about overwriting, comes only after Yes to the first. A single No
    // therefore ends with one box and both flags at 0.
    for (const Case& c : { Case { { IDYES, IDYES }, 1, 1, 2 }, Case { { IDYES, IDNO }, 1, 0, 2 },
             Case { { IDNO }, 0, 0, 1 } }) {
        CProjectReviewDlg review;
        Open(review, 1);
        std::string caption;
        std::vector<std::string> listed;
        WhenDialogWith(CMenuButtonPane::IDD, [&](HWND menu) {
            UiClickCenter(::GetDlgItem(::GetDlgItem(menu, CMenuButtonPane::IDD), CMenuDlg::IdFirstEntry + 1));
            WhenDialogWith(CFileBrowserDlg::IdList,
                [&](HWND browser) { PickInBrowser(browser, "old.raw", &caption, &listed); });
        });
        // Boxes from the previous case would otherwise be counted too: the second case would see
        // four instead of two.
        shown.clear();
        answers = c.answers;
        Press(&review, CProjectReviewDlg::IDC_RAW_FILE);
        EXPECT_EQ(caption, "Select Raw File");
        EXPECT_EQ(listed, std::vector<std::string> { "old.raw" }); // "*.raw" while unticked
        // The file is taken over whatever the answers were; they decide only the two point flags.
        EXPECT_STREQ(review.GetRawFilePath(), folder + "old.raw");
        EXPECT_STREQ(TextOf(::GetDlgItem(review.GetSafeHwnd(), CProjectReviewDlg::IDC_RAW_NAME)), "old.raw");
        ASSERT_EQ(shown.size(), c.questions);
        EXPECT_EQ(shown[0].text, "Generate points from the new observation records?");
        EXPECT_EQ(shown[0].caption, "Raw File");
        EXPECT_EQ(review.GetGeneratePoints(), c.generate);
        EXPECT_EQ(review.GetOverwritePoints(), c.overwrite);
        EXPECT_EQ(review.GetNewRawFile(), 0);
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
}

TEST_F(ProjectReviewWindow, AFeatureListIsChosenInTheBrowser)
{
    UseHandHeld();
    WriteBytes(folder + "codes.fea", "");
    CProjectReviewDlg review;
    Open(review, 1);
    std::string caption;
    std::vector<std::string> listed;
    // This button leads straight to the browser, with no menu in between.
    WhenDialogWith(CFileBrowserDlg::IdList,
        [&](HWND browser) { PickInBrowser(browser, "codes.fea", &caption, &listed); });
    Press(&review, CProjectReviewDlg::IDC_FEATURE_LIST_FILE);
    EXPECT_EQ(caption, "Select Feature File");
    EXPECT_STREQ(review.GetFeatureListPath(), folder + "codes.fea");
    EXPECT_STREQ(
        TextOf(::GetDlgItem(review.GetSafeHwnd(), CProjectReviewDlg::IDC_FEATURE_LIST_NAME)), "codes.fea");
}

TEST_F(ProjectReviewWindow, ContinueStaysOpenWhileTheRawFileIsMissing)
{
    UseHandHeld();
    CProjectReviewDlg review;
    Prepare(review, 0);
    // With this path empty, the raw file is the only file named, so the message can only be about
    // that one.
    review.SetAutomapPath("");
    WhenDialogWith(CProjectReviewDlg::IDC_RAW_NAME, [&](HWND dlg) {
        UiClickCenter(::GetDlgItem(dlg, IDOK));
        // Still open after the message: give up with Cancel.
        WhenDialogWith(CProjectReviewDlg::IDC_RAW_NAME, [dlg](HWND again) {
            // The same handle shows that the dialog stayed up, rather than closing and being
            // opened anew.
            EXPECT_EQ(again, dlg);
            UiClickCenter(::GetDlgItem(again, IDCANCEL));
        });
    });
    EXPECT_EQ(review.DoModal(), IDCANCEL);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("invalid raw data file"), -1);
    EXPECT_EQ(shown[0].caption, "Project Review: Site");

    // An empty file is enough, as Continue asks only that it can be found. The same dialog object
    // is run again and still holds the path from Prepare.
    WriteBytes(folder + "Site.raw", "");
    WhenDialogWith(CProjectReviewDlg::IDC_RAW_NAME, [](HWND dlg) { UiClickCenter(::GetDlgItem(dlg, IDOK)); });
    EXPECT_EQ(review.DoModal(), IDOK);
}

TEST_F(ProjectReviewWindow, ModifyProjectInformationRunsTheJobPage)
{
    UseHandHeld();
    // The job page writes its entries to the raw file in use, so one has to be set up before the
    // button is pressed.
    CString path = UseRawFile("Site.raw");
    CProjectReviewDlg review;
    Open(review, 0);
    WhenDialogWith(2627, [](HWND page) {
        ::SetDlgItemText(page, 2627, "B. Crew");
        UiClickCenter(::GetDlgItem(page, IDOK));
    });
    Press(&review, CProjectReviewDlg::IDC_MODIFY_PROJECT_INFO);
    // Asserted first because the next line reads element 0.
    ASSERT_EQ(Lines(path).size(), 8u);
    EXPECT_EQ(Lines(path)[0], "--Crew:            B. Crew");
}

// The review is confirmed from the keyboard: Return on the dialog as it
// opens is Continue, in both hand-held layouts and on the desktop; a
// missing raw file keeps it open as a click on Continue does.
TEST_F(ProjectReviewWindow, ReturnAsItOpensIsContinue)
{
    struct Case {
        const char* layout;
        bool desktop;
        bool landscape;
    };
    for (Case c : { Case { "landscape", false, true }, Case { "portrait", false, false },
             Case { "desktop", true, true } }) {
        SCOPED_TRACE(c.layout);
        // UseHandHeld covers only the two hand-held layouts, so the desktop case sets layout,
        // orientation and screen size itself.
        if (c.desktop) {
            app->SetLayout(1947);
            app->SetLandscape(true);
            app->SetEmulatedScreenSize(320, 240);
        } else {
            UseHandHeld(c.landscape);
        }
        CProjectReviewDlg review;
        Prepare(review, 0);
        review.SetAutomapPath("");
        WhenDialogWith(CProjectReviewDlg::IDC_RAW_NAME, [](HWND dlg) {
            // Checked before the key is sent, because a key press goes to the control that has the
            // focus.
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg, IDOK));
            UiKeyPress(VK_RETURN); // Site.raw is missing: the message, then still open
            // `dlg` is captured by value: the outer handler has returned by the time this one
            // runs, and a reference to its parameter would dangle.
            WhenDialogWith(CProjectReviewDlg::IDC_RAW_NAME, [dlg](HWND again) {
                EXPECT_EQ(again, dlg);
                UiClickCenter(::GetDlgItem(again, IDCANCEL));
            });
        });
        shown.clear();
        EXPECT_EQ(review.DoModal(), IDCANCEL);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.Find("invalid raw data file"), -1);

        WriteBytes(folder + "Site.raw", "");
        WhenDialogWith(CProjectReviewDlg::IDC_RAW_NAME, [](HWND) { UiKeyPress(VK_RETURN); });
        EXPECT_EQ(review.DoModal(), IDOK);
        // The next layout needs the file missing again. If it were left, the first Return there
        // would close the dialog at once with IDOK.
        std::remove((folder + "Site.raw").c_str());
    }
}

} // namespace kw_project_review_window_test
using namespace kw_project_review_window_test;
