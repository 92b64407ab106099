// Cut Sheet Reports, driven as a surveyor does: a kind chosen, a report
// written through the file browser from the raw file's stake records and
// shown in the viewer; an existing file opened; the failures.
#include "ui/tests/ScreenFit.h"

#include "exchange/CFileViewerDlg.h"
#include "records/CRawFile.h"
#include "records/tests/WindowFixture.h"
#include "roadui/CCutSheetDlg.h"
#include "stakeout/CStakeController.h"
#include "ui/FileBrowserDlg.h"
#include "ui/tests/DialogDriving.h"

#include "platform/base/FileIo.h"

#include <functional>
#include <string>
#include <vector>

namespace kw_cut_sheet_dlg_test {

// A point stake, an offset stake and two slope stakes, as staking records
// them.
const char* const kStakeRecords[] = {
    "CF,EL100.4321,GD100.5000",
    "DE,PND1,N 5050.000,E 1050.000,EL100.500,--DESIGN, MAIN",
    "SD,ND-0.012,ED0.012,LD0.068",
    "SK,OP1,FP300,AR30.00000,ZE90.00000,SD5.0000,--ASBUILT",
    "CF,ST120.000,OD2,OL5.000,EL100.4321,GD100.5000",
    "OE,ST120.000,OE0.250",
    "DE,PND1,N 5050.000,E 1050.000,EL100.500,--DESIGN",
    "SD,ND-0.012,ED0.012,LD0.068",
    "SK,OP1,FP302,AR30.00000,ZE90.00000,SD5.0000,--OFFSET",
    "SL,ST40.000,OD1,EL5.000,GD4.500,AS0.100,HH3.000,VH-1.200,HC12.000,VC0.300,CF1,DS1.500000,OB1.456789",
    "SK,OP1,FP303,AR30.00000,ZE90.00000,SD5.0000,--SLOPE",
};

// The header texts are compared whole, so the column order here must match the rows expected
// below. This one has 10 columns, the number NoStakeRecordsGiveAHeaderOnlyReport expects in the
// viewer.
const char* const kPointHeader = "Design Pt,As Built Pt,Cut(-)/Fill(+),Design N,Design E,Design El,Delta N,"
                                 "Delta E,Design Desc,As Built Desc";
const char* const kOffsetHeader = "Station,Offset,Offset Length,Cut(-)/Fill(+),Elevation,Grade,Description";
const char* const kBothHeader = "Station,Offset,Offset Length,Design Pt,As Built Pt,Design N,Design E,Design "
                                "El,As Built El,Cut(-)/Fill(+),Delta N,Delta E,Design Desc,As Built Desc";
const char* const kSlopeHeader
    = "Station,Offset Direction,Cut/Fill,Design Slope,Offset Length,Pt Name,Actual El,Design El,Ahead On "
      "Station,HD to Hinge Pt,VD to Hinge Pt,HD to Center Line,VD to Center Line,Observed Slope,Description";

// Drives modal dialogs from idle actions. A test queues what to do in the windows still to come,
// then clicks the button that opens them. Each queued action waits for its own window type, so the
// browser and viewer steps can be queued together. What the windows showed is kept in the members
// below, to be checked after Run returns.
class CutSheetTest : public WindowFixture, public DialogDriving {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        UseHandHeld();
        // A bare name typed in the browser has to land in the test's folder, where the tests read
        // it back with PathOf.
        app->SetProjectFolder(PathOf(""));
    }

    // Replaces the raw file's content with a note line and, unless told otherwise, the stake
    // records. With false the file still exists but holds no stake.
    void UseStakeRecords(bool withRecords = true)
    {
        CString path = UseRawFile("survey.raw");
        std::string bytes = "--Start of day\r\n";
        if (withRecords)
            for (const char* record : kStakeRecords)
                bytes += std::string(record) + "\r\n";
        WriteBytes(path, bytes);
    }

    // Runs `action` on the active window once it is a T.
    template <class T> static void WhenActive(std::function<void(T&)> action, int tries = 50)
    {
        // Each try is one idle action that queues the next, so the default of 50 gives up to 51
        // looks. When they run out the action is dropped silently, and the test has to notice from
        // a count or value it left unset. The action and the count are captured by copy because
        // the lambda runs after this call has returned.
        UiQueueIdleAction([action, tries] {
            auto* window = dynamic_cast<T*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            if (window != nullptr && window->IsWindowVisible())
                action(*window);
            else if (tries > 0)
                WhenActive<T>(action, tries - 1);
        });
    }

    // Saves under `name` in the browser that opens next.
    void SaveAs(const char* name)
    {
        WhenActive<CFileBrowserDlg>([this, name](CFileBrowserDlg& browser) {
            browserCaption = std::string(browser.CXGDialog::GetCaption());
            browser.GetNameBox().SetWindowText(name);
            UiClickCenter(::GetDlgItem(browser.GetSafeHwnd(), IDOK));
        });
    }
    // Double-clicks `name` in the list of the browser that opens next.
    void OpenFile(const char* name)
    {
        WhenActive<CFileBrowserDlg>([this, name](CFileBrowserDlg& browser) {
            browserCaption = std::string(browser.CXGDialog::GetCaption());
            CListCtrl& list = browser.GetList();
            for (int i = 0; i < list.GetItemCount(); ++i) {
                CRect r;
                // The double-click goes 4 pixels inside the label's left edge at mid-height, so it
                // hits the text of the row and not the empty space beside it.
                if (list.GetItemText(i, 0) == CString(name) && list.GetItemRect(i, &r, LVIR_LABEL)) {
                    UiDoubleClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
                    return;
                }
            }
            // Reached only when the name is not listed. Cancelling ends the modal browser, and the
            // test then fails on its viewer count instead of waiting.
            UiClickCenter(::GetDlgItem(browser.GetSafeHwnd(), IDCANCEL));
        });
    }
    // Notes the viewer's caption and cells once it shows, then closes it.
    void ReadViewer()
    {
        WhenActive<CFileViewerDlg>([this](CFileViewerDlg& viewer) {
            ++viewerShown;
            viewerCaption = std::string(viewer.GetCaption());
            viewerFixedRows = viewer.GetGrid().GetFixedRowCount();
            // Cleared so that a test opening several viewers in turn compares only the latest one.
            viewerRows.clear();
            CGridCtrl& grid = viewer.GetGrid();
            for (int row = 0; row < grid.GetRowCount(); ++row) {
                std::vector<std::string> cells;
                for (int col = 0; col < grid.GetColumnCount(); ++col)
                    cells.push_back(std::string(grid.GetItemText(row, col)));
                viewerRows.push_back(cells);
            }
            Close(viewer);
        });
    }

    // Opens the dialog, runs `inside` once it shows, then closes it.
    void Run(const std::function<void(CCutSheetDlg&)>& inside)
    {
        // The action is queued before DoModal because DoModal blocks until the dialog closes. That
        // also keeps the by-reference captures valid while the action runs. Its parameter `shown`
        // hides the fixture's list of message boxes inside the lambda.
        CCutSheetDlg dialog;
        WhenActive<CCutSheetDlg>([&](CCutSheetDlg& shown) {
            inside(shown);
            Close(shown);
        });
        dialog.DoModal();
    }

    std::string browserCaption;
    std::string viewerCaption;
    int viewerShown = 0;
    // Starts at -1 so that a viewer never read differs from one with no fixed rows.
    int viewerFixedRows = -1;
    std::vector<std::vector<std::string>> viewerRows;
};

// Each kind picks its own stakes from the same records: point 300 appears in kinds 1 and 3, offset
// stake 302 in 2 and 3, and slope stake 303 only in 12.
TEST_F(CutSheetTest, EachKindWritesItsLayoutAndShowsIt)
{
    UseStakeRecords();
    // The expected cut/fill is the recorded LD0.068, shown as 0.0680; GD minus EL would give
    // 100.5000 - 100.4321 = 0.0679. OD2 reads Left and OD1 Right, and OB1.456789 is rounded to
    // 1.46:1. A description holding a comma is quoted, so "DESIGN, MAIN" stays one field.
    struct Case {
        UINT radio;
        int kind;
        const char* header;
        std::vector<std::string> rows;
    } cases[] = {
        { CCutSheetDlg::IDC_POINT_STAKE, 1, kPointHeader,
            { "D1,300,0.0680,5050.0000,1050.0000,100.5000,-0.0120,0.0120,\"DESIGN, MAIN\",ASBUILT" } },
        { CCutSheetDlg::IDC_OFFSET_STAKE, 2, kOffsetHeader,
            { "120.0000,Left,5.0000,0.0680,100.4321,100.5000,OFFSET" } },
        { CCutSheetDlg::IDC_POINT_AND_OFFSET, 3, kBothHeader,
            { ",,,D1,300,5050.0000,1050.0000,100.5000,100.4321,0.0680,-0.0120,0.0120,\"DESIGN, MAIN\",ASBUILT",
                "120.0000,Left,5.0000,D1,302,5050.0000,1050.0000,100.5000,100.4321,0.0680,-0.0120,0.0120,"
                "DESIGN,OFFSET" } },
        { CCutSheetDlg::IDC_SLOPE_STAKE, 12, kSlopeHeader,
            { "40.0000,Right,Fill,1.50:1,N/A,303,5.0000,4.5000,0.1000,3.0000,-1.2000,12.0000,0.3000,1.46:1,"
              "SLOPE" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string name = "cut" + std::to_string(c.kind) + ".csv";
        viewerShown = 0;
        Run([&](CCutSheetDlg& dialog) {
            // Every pass opens a new dialog, which must start at kind 1 whatever the pass before
            // chose.
            EXPECT_EQ(dialog.GetKind(), 1);
            UiClickCenter(dialog.GetDlgItem(static_cast<int>(c.radio))->GetSafeHwnd());
            UiPumpUntilIdle();
            EXPECT_EQ(dialog.GetKind(), c.kind);
            // Both waits are queued before the click on OK, since that click opens the modal
            // browser.
            SaveAs(name.c_str());
            ReadViewer();
            UiClickCenter(dialog.GetDlgItem(IDOK)->GetSafeHwnd());
            UiPumpUntilIdle();
        });
        EXPECT_EQ(browserCaption, "Cut Sheet Report");
        std::vector<std::string> expected { c.header };
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(Lines(PathOf(name.c_str())), expected);
        // The first CR LF must come exactly at the header's length, which shows both the line
        // ending and that nothing precedes the header.
        EXPECT_EQ(Content(PathOf(name.c_str())).find("\r\n"), std::string(c.header).size());
        ASSERT_EQ(viewerShown, 1);
        EXPECT_EQ(viewerCaption, "File Viewer - " + name);
        EXPECT_EQ(viewerFixedRows, 1);
        // An ASSERT, because the lines below index the rows and would read past an empty vector.
        ASSERT_EQ(viewerRows.size(), expected.size());
        EXPECT_EQ(viewerRows[0][0], "Station" == std::string(c.header).substr(0, 7) ? "Station" : "Design Pt");
        if (c.kind == 3) {
            EXPECT_EQ(viewerRows[1][0], " ");
        } // the point row's empty station shows blank
    }
    // Each kind saves under a name of its own, so no overwrite question is expected either.
    EXPECT_TRUE(shown.empty());
}

TEST_F(CutSheetTest, NoStakeRecordsGiveAHeaderOnlyReport)
{
    // No radio button is clicked here, so the header is that of the default kind, 1.
    UseStakeRecords(false);
    Run([&](CCutSheetDlg& dialog) {
        SaveAs("empty.csv");
        ReadViewer();
        UiClickCenter(dialog.GetDlgItem(IDOK)->GetSafeHwnd());
        UiPumpUntilIdle();
    });
    EXPECT_EQ(Lines(PathOf("empty.csv")), std::vector<std::string> { kPointHeader });
    ASSERT_EQ(viewerRows.size(), 1u);
    EXPECT_EQ(viewerRows[0].size(), 10u);
}

TEST_F(CutSheetTest, AnExistingReportIsReplacedWholeOnlyAfterTheQuestion)
{
    UseStakeRecords();
    const std::string old = "old line one\r\nold line two, much longer than anything the report writes\r\n";
    for (int answer : { IDNO, IDYES }) {
        SCOPED_TRACE(answer);
        // Written afresh for each answer, so the Yes pass does not depend on what the No pass
        // left.
        WriteBytes(PathOf("cut.csv"), old);
        shown.clear();
        answers = { answer };
        viewerShown = 0;
        Run([&](CCutSheetDlg& dialog) {
            UiClickCenter(dialog.GetDlgItem(CCutSheetDlg::IDC_OFFSET_STAKE)->GetSafeHwnd());
            // Queued ahead of the cancel below: both wait for the same browser type, and the name
            // has to be entered first.
            SaveAs("cut.csv");
            if (answer == IDNO) // the browser stays open after No
                WhenActive<CFileBrowserDlg>(
                    [](CFileBrowserDlg& b) { UiClickCenter(::GetDlgItem(b.GetSafeHwnd(), IDCANCEL)); });
            else
                ReadViewer();
            UiClickCenter(dialog.GetDlgItem(IDOK)->GetSafeHwnd());
            UiPumpUntilIdle();
        });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(std::string(shown[0].text), "The file already exists. Overwrite file with new content?");
        if (answer == IDNO) {
            EXPECT_EQ(Content(PathOf("cut.csv")), old);
            EXPECT_EQ(viewerShown, 0);
        } else {
            // Comparing all the lines shows that no old line remains before or after the new ones.
            EXPECT_EQ(Lines(PathOf("cut.csv")),
                (std::vector<std::string> { kOffsetHeader, "120.0000,Left,5.0000,0.0680,100.4321,100.5000,OFFSET" }));
            EXPECT_EQ(viewerShown, 1);
        }
    }
}

TEST_F(CutSheetTest, AReportThatCannotBeWrittenSaysSoAndLeavesTheOldFile)
{
    UseStakeRecords();
    WriteBytes(PathOf("cut.csv"), "old report\r\n");
    // The disk refuses the report's content.
    SetFileFaultHook([](const std::string& osPath) { return osPath.find("cut.csv") != std::string::npos; });
    // One answer for each box in turn: Yes to the overwrite question, then OK to the failure
    // message, which is why the text checked below is shown[1].
    answers = { IDYES, IDOK };
    bool stillOpen = false;
    Run([&](CCutSheetDlg& dialog) {
        SaveAs("cut.csv");
        UiClickCenter(dialog.GetDlgItem(IDOK)->GetSafeHwnd());
        UiPumpUntilIdle();
        // Read inside the action, because Run closes the dialog right after it.
        stillOpen = dialog.IsWindowVisible() != FALSE;
    });
    // Removed before the checks, so that an ASSERT leaving the test early cannot skip it.
    SetFileFaultHook(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(std::string(shown[1].text), "Unable to create the cut sheet report.");
    EXPECT_EQ(std::string(shown[1].caption), "Cut Sheet Reports");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(viewerShown, 0);
    EXPECT_EQ(Content(PathOf("cut.csv")), "old report\r\n");
}

TEST_F(CutSheetTest, OpenReportShowsAnyFileSplitAtCommas)
{
    WriteBytes(PathOf("notes.txt"), "not,a,cut sheet\r\nsecond line\r\n");
    Run([&](CCutSheetDlg& dialog) {
        OpenFile("notes.txt");
        ReadViewer();
        UiClickCenter(dialog.GetDlgItem(CCutSheetDlg::IDC_OPEN_REPORT)->GetSafeHwnd());
        UiPumpUntilIdle();
    });
    EXPECT_EQ(browserCaption, "Cut Sheet Report");
    ASSERT_EQ(viewerShown, 1);
    // The grid is as wide as the longest line, three cells, so the one-field second line ends in
    // two empty ones. These read as "", unlike the empty station field of a kind 3 report, which
    // reads as a blank.
    EXPECT_EQ(viewerRows, (std::vector<std::vector<std::string>> { { "not", "a", "cut sheet" },
                              { "second line", "", "" } }));
}

TEST_F(CutSheetTest, ACancelledBrowserChangesNothing)
{
    UseStakeRecords();
    Run([&](CCutSheetDlg& dialog) {
        // Only the browser is cancelled here; Run still closes the report dialog itself.
        WhenActive<CFileBrowserDlg>(
            [](CFileBrowserDlg& b) { UiClickCenter(::GetDlgItem(b.GetSafeHwnd(), IDCANCEL)); });
        UiClickCenter(dialog.GetDlgItem(IDOK)->GetSafeHwnd());
        UiPumpUntilIdle();
    });
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(viewerShown, 0);
}

TEST_F(CutSheetTest, TheStakingMenuOpensANewDialogAtPointStake)
{
    // Stays 0 if the dialog never appears, so the last check also covers that. The wait is queued
    // before ShowCutSheets, and the dialog must be closed within it for the call to return.
    int kind = 0;
    WhenActive<CCutSheetDlg>([&](CCutSheetDlg& dialog) {
        kind = dialog.GetKind();
        EXPECT_EQ(dialog.GetCaption(), CString("Cut Sheet Reports"));
        EXPECT_EQ(dialog.IsDlgButtonChecked(CCutSheetDlg::IDC_POINT_STAKE), BST_CHECKED);
        Close(dialog);
    });
    app->GetStakeController()->ShowCutSheets();
    EXPECT_EQ(kind, 1);
}

TEST_F(CutSheetTest, PicturesAtEachScreenSize)
{
    RenderAtScreenSizes(*app, "cut_sheet", [&](std::function<void(CXGDialog&)> render) {
        CCutSheetDlg dialog;
        // Queued before DoModal so that it runs once the dialog's own message loop is idle. The
        // fit is checked before the picture is taken, and a new dialog is built for each call.
        UiQueueIdleAction([&] {
            ExpectDialogFits(&dialog);
            render(dialog);
        });
        dialog.DoModal();
    });
}

} // namespace kw_cut_sheet_dlg_test
using namespace kw_cut_sheet_dlg_test;
