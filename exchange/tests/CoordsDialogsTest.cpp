// The coordinate file export and import dialogs driven as a surveyor does:
// their lists and defaults, the file browser they open, the warning about
// the Extended layout with spaces, what they say when done, and their
// pictures at the hand-held and desktop sizes.
#include "records/tests/RawFileFixture.h"

#include "exchange/CExportCoordsDlg.h"
#include "exchange/CImportCoordsDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_surf.h"
#include "platform/win/UiDriver.h"
#include "platform/win/tests/ModalSteps.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ToolButton.h"
#include "ui/tests/DialogDriving.h"

#include <functional>
#include <string>
#include <vector>

namespace kw_coords_dialogs_test {

// Each test builds a dialog, hands RunSteps the user's actions and then calls DoModal; the actions
// run inside the dialog's own message loop. What they read is copied into locals or the browser
// fields below and checked after DoModal returns. Queued idle actions reach the file browser, as
// it opens in a nested loop of its own.
class CoordsDialogsTest : public RawFileFixture, public DialogDriving {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        UiUseHeadless(1024, 768);
        // TearDown turns the manual clock off again, so the setting does not carry over into tests
        // outside this fixture.
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        app->SetLayout(1151);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
        app->SetAlphanumericIds(1);
        UseRawFile("survey.raw");
        // Ends in a path separator, since the tests append bare file names to it, as in folder +
        // "in.csv".
        folder = std::string(PathOf("").c_str());
    }
    void TearDown() override
    {
        // Windows go first and the queue is drained after them, while the fixture's objects still
        // exist; an action left over from a test would otherwise meet them half gone.
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        RawFileFixture::TearDown();
    }

    // Clicks bottom button 1 (Export, Import) as a finger would; the click
    // is handled by the dialog's loop after the step.
    static void ClickButton1(CXGDialog& dialog)
    {
        // Lets earlier picks take effect before the click. Because the click is only queued here,
        // a step can call this first and set up WhenSaving or WhenOpening afterwards.
        UiPumpUntilIdle();
        UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
    }

    // The next file browser saves as `name`, or cancels when it is empty;
    // `then` runs once the browser has closed.
    void WhenSaving(const char* name, std::function<void()> then = nullptr, int tries = 0)
    {
        // The action runs after this call has returned and keeps only the pointer `name`, so the
        // text must outlive it; the callers pass string literals.
        UiQueueIdleAction([this, name, then, tries] {
            auto* browser = ActiveDialog<CFileBrowserDlg>();
            // The click that opens it may not have been handled yet.
            if (browser == nullptr) {
                // A failed assertion leaves only this lambda, which ends the retries: tries 0 to
                // 49 queue another look, and 50 gives up.
                ASSERT_LT(tries, 50) << "no file browser";
                // Queues a new action instead of waiting here, because the dialog's loop must get
                // control back to handle the click that opens the browser.
                return WhenSaving(name, then, tries + 1);
            }
            // Copied while the browser is open, as it no longer exists when the test makes its
            // checks.
            browserCaption = std::string(browser->CXGDialog::GetCaption());
            browserFolder = std::string(browser->GetFolder());
            // Queued ahead of the cancel or click below, but run only at a later idle, when the
            // browser has handled it.
            if (then)
                UiQueueIdleAction(then);
            if (*name == '\0') {
                // Sent rather than clicked, so the cancel is handled before the call returns.
                browser->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            // A bare name, so the file is written in the folder the browser shows; the tests then
            // read it from PathOf(name).
            browser->GetNameBox().SetWindowText(name);
            UiClickCenter(browser->GetButton1()->GetSafeHwnd());
        });
    }

    // The next file browser opens the file `name` of its folder; `then`
    // runs once the browser has closed.
    void WhenOpening(const char* name, std::function<void()> then, int tries = 0)
    {
        UiQueueIdleAction([this, name, then, tries] {
            auto* browser = ActiveDialog<CFileBrowserDlg>();
            if (browser == nullptr) {
                ASSERT_LT(tries, 50) << "no file browser";
                return WhenOpening(name, then, tries + 1);
            }
            browserFolder = std::string(browser->GetFolder());
            CListCtrl& list = browser->GetList();
            // Stays -1 when no row carries the name, which the assertion below turns into a
            // failure naming the file.
            int row = -1;
            for (int i = 0; i < list.GetItemCount(); ++i)
                if (std::string(list.GetItemText(i, 0)) == name)
                    row = i;
            ASSERT_GE(row, 0) << name;
            CRect r;
            // Asks for the rectangle of the text alone; 4 pixels in from its left edge at half
            // height, the click lands on the name and not on the icon.
            ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_LABEL));
            // A double click on a file opens it.
            UiDoubleClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
            UiQueueIdleAction(then);
        });
    }

    // One "caption|text" entry for each box recorded by the fixture, in order, so a single
    // comparison checks the number of boxes as well as their wording.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes.boxes)
            texts.push_back(std::string(box.caption.c_str()) + "|" + box.text.c_str());
        return texts;
    }

    std::string folder;
    // Filled by WhenSaving only; browserFolder is filled by WhenOpening too.
    std::string browserCaption;
    std::string browserFolder;
};

TEST_F(CoordsDialogsTest, ExportOffersItsChoicesAndWritesTheChosenFile)
{
    Store(Point("P1", 5000, 1000, 12.345, "FENCE"));
    CExportCoordsDlg dialog;
    dialog.SetFolder(PathOf(""));
    std::vector<std::string> precisions, delimiters, formats;
    std::string listText;
    // No list is expected to show -1, so a step that never ran cannot pass for a correct default.
    int shownPrecision = -1, shownDelimiter = -1, shownFormat = -1;
    RunSteps({
        [&] {
            precisions = Items(dialog.GetPrecisionList());
            delimiters = Items(dialog.GetDelimiterList());
            formats = Items(dialog.GetFormatList());
            listText = Text(dialog.GetPointListBox());
            shownPrecision = dialog.GetPrecisionList().GetSelectedValue();
            shownDelimiter = dialog.GetDelimiterList().GetSelectedValue();
            shownFormat = dialog.GetFormatList().GetSelectedValue();
            // Value 2 is "Standard with Header", hence the header line expected in the file;
            // precision 1 then turns 12.345 into 12.3 and 5000 into 5000.0.
            Pick(dialog, dialog.GetFormatList(), 2);
            Pick(dialog, dialog.GetPrecisionList(), 1);
            ClickButton1(dialog);
            WhenSaving("points.txt");
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(precisions, (std::vector<std::string> { "0", "1", "2", "3", "4", "5", "6" }));
    EXPECT_EQ(delimiters, (std::vector<std::string> { "Comma", "Space" }));
    EXPECT_EQ(formats,
        (std::vector<std::string> { "Extended with Header", "Extended", "Standard with Header", "Standard" }));
    EXPECT_EQ(listText, "All");
    // The defaults are three decimals, Comma (0) and Standard (3), read before the step picks
    // anything else.
    EXPECT_EQ(shownPrecision, 3);
    EXPECT_EQ(shownDelimiter, 0);
    EXPECT_EQ(shownFormat, 3);
    EXPECT_EQ(browserCaption, "Export Coordinate File");
    EXPECT_EQ(browserFolder, folder);
    EXPECT_EQ(Lines(PathOf("points.txt")),
        (std::vector<std::string> { "ID,Northing,Easting,Elevation,Description:Note", "P1,5000.0,1000.0,12.3,FENCE" }));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string> { "Export Coordinate File|1 points exported." }));
}

TEST_F(CoordsDialogsTest, CancellingTheBrowserKeepsTheExportDialogOpen)
{
    CExportCoordsDlg dialog;
    dialog.SetFolder(PathOf(""));
    bool stillOpen = false;
    int keptPrecision = -1;
    RunSteps({
        [&] {
            Pick(dialog, dialog.GetPrecisionList(), 5);
            ClickButton1(dialog);
            WhenSaving("", [&] {
                // Compares addresses, so it must be this very dialog that is active again, not
                // just one of its type.
                stillOpen = ActiveDialog<CExportCoordsDlg>() == &dialog;
                keptPrecision = dialog.GetPrecisionList().GetSelectedValue();
                // Without this the dialog would stay open and DoModal would not return; it is also
                // where the IDCANCEL below comes from.
                Close(dialog);
            });
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(keptPrecision, 5);
    // Neither a completion message nor a warning may appear when the browser was cancelled.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CoordsDialogsTest, ExtendedWithSpacesOffersCommaFirst)
{
    Store(Point("P1", 5000, 1000, 12.345, "FENCE"));
    struct Case {
        int answer;
        const char* file;
        // The only line expected in the file, as plain "Extended" writes no header. Empty trailing
        // fields still get their delimiters, so both lines end in a run of them.
        const char* line;
    } cases[] = {
        { IDYES, "comma.txt", "P1,5000.000,1000.000,12.345,FENCE,,,,,,," },
        // The empty note keeps its place in quotes.
        { IDNO, "space.txt", "P1 5000.000 1000.000 12.345 FENCE \"\"      " },
    };
    for (const Case& c : cases) {
        // A recorder for each case, as the answer differs; the warning is read from it and not
        // from the fixture's own `boxes`.
        MessageBoxRecorder answers(c.answer);
        CExportCoordsDlg dialog;
        dialog.SetFolder(PathOf(""));
        RunSteps({
            [&] {
                // Value 1 is "Extended" in the format list and "Space" in the delimiter list, the
                // pair that brings up the warning. Yes switches to commas, No keeps the spaces,
                // and both go on to the browser.
                Pick(dialog, dialog.GetFormatList(), 1);
                Pick(dialog, dialog.GetDelimiterList(), 1);
                ClickButton1(dialog);
                WhenSaving(c.file);
            },
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Guards the access to box 0. More boxes are allowed, since a message may follow the
        // warning once the file is written.
        ASSERT_GE(answers.boxes.size(), 1u);
        EXPECT_EQ(std::string(answers.boxes[0].text.c_str()),
            "The Extended layout separated by spaces cannot keep empty fields or texts with blanks in place.\n"
            "Use Comma as the field delimiter?");
        EXPECT_EQ(Lines(PathOf(c.file)), std::vector<std::string> { c.line });
    }
}

TEST_F(CoordsDialogsTest, ImportStartsOnlyWithAFileAndStoresWithTheChosenRole)
{
    WriteBytes(PathOf("in.csv"), "P1,5000,1000,10,A\r\nP2,5001,1001,11,B\r\n");
    CImportCoordsDlg dialog;
    dialog.SetFolder(PathOf(""));
    std::vector<std::string> roles;
    int role = -1, writeSp = -1, overwrite = -1;
    // Each flag starts as the opposite of what is expected, so a step that does not run fails the
    // test.
    BOOL importEnabledBefore = TRUE, importEnabledAfter = FALSE, readOnly = FALSE;
    std::string shownPath;
    RunSteps({
        [&] {
            roles = Items(dialog.GetRoleList());
            role = dialog.GetRoleList().GetSelectedValue();
            writeSp = dialog.IsDlgButtonChecked(CImportCoordsDlg::IDC_WRITE_SP);
            overwrite = dialog.IsDlgButtonChecked(CImportCoordsDlg::IDC_OVERWRITE);
            importEnabledBefore = dialog.GetButton1()->IsWindowEnabled();
            readOnly = (dialog.GetFileNameBox().GetStyle() & ES_READONLY) != 0;
            // Enter does not import without a file either.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            UiClickCenter(dialog.GetBrowseButton().GetSafeHwnd());
            WhenOpening("in.csv", [&] {
                importEnabledAfter = dialog.GetButton1()->IsWindowEnabled();
                shownPath = Text(dialog.GetFileNameBox());
                // Seven roles are listed, so 7 is an item's value and not a position counted from
                // 0; the same 7 is expected as the role of the stored point.
                Pick(dialog, dialog.GetRoleList(), 7);
                ClickButton1(dialog);
            });
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(roles,
        (std::vector<std::string> { "Measured", "To Stake Out", "Staked Out", "Calculated", "Assistance Point",
            "User Entered Point", "Control Point" }));
    EXPECT_EQ(role, 6);
    EXPECT_EQ(writeSp, BST_CHECKED);
    EXPECT_EQ(overwrite, BST_UNCHECKED);
    EXPECT_FALSE(importEnabledBefore);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(importEnabledAfter);
    EXPECT_EQ(browserFolder, folder);
    EXPECT_EQ(shownPath, folder + "in.csv");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string> { "Import Coordinate File|2 points imported." }));
    ASSERT_NE(database->FindPoint("P2"), nullptr);
    EXPECT_EQ(database->FindPoint("P2")->GetRole(), 7);
    // The browser starts next time where this file was.
    EXPECT_EQ(std::string(dialog.GetFolder()), folder);
}

// Two files of different points side by side: the import reads the file
// highlighted in the browser when it was opened, whether the keys alone
// reached it or a click on its neighbour was followed by an arrow.
TEST_F(CoordsDialogsTest, ImportReadsTheFileHighlightedInTheBrowser)
{
    // Two points here against three in sp.txt, so the count in the final message tells which file
    // was read.
    WriteBytes(PathOf("near.txt"), "N1,5000,1000,10,A\r\nN2,5001,1001,11,B\r\n");
    WriteBytes(PathOf("sp.txt"), "S1,6000,2000,20,C\r\nS2,6001,2001,21,C\r\nS3,6002,2002,22,C\r\n");
    const struct {
        const char* name;
        bool clickNeighbourFirst;
    } cases[] = { { "keys alone", false }, { "click then arrow", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's recorder; without this the second would also see the
        // first one's message.
        boxes.boxes.clear();
        // Removes what the case before imported, or S3 would be found in the second round even if
        // nothing was read.
        for (const char* id : { "N1", "N2", "S1", "S2", "S3" })
            if (CCgPoint* point = database->FindPoint(id))
                database->DeletePoint(point);
        CImportCoordsDlg dialog;
        dialog.SetFolder(PathOf(""));
        std::string shownPath;
        RunSteps({
            [&] {
                UiClickCenter(dialog.GetBrowseButton().GetSafeHwnd());
                UiQueueIdleAction([&] {
                    auto* browser = ActiveDialog<CFileBrowserDlg>();
                    ASSERT_NE(browser, nullptr);
                    CListCtrl& list = browser->GetList();
                    if (c.clickNeighbourFirst) {
                        int row = -1;
                        for (int i = 0; i < list.GetItemCount(); ++i)
                            if (std::string(list.GetItemText(i, 0)) == "near.txt")
                                row = i;
                        ASSERT_GE(row, 0);
                        CRect r;
                        ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_LABEL));
                        UiClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
                        // The selection must have settled on near.txt before the arrow key moves
                        // it on to the next file.
                        UiPumpUntilIdle();
                        UiKeyPress(VK_DOWN);
                    } else {
                        // From the tree one Tab leads to the list, where typing "sp" moves the
                        // highlight to the file starting with those letters.
                        browser->GetTree().SetFocus();
                        UiPumpUntilIdle();
                        UiKeyPress(VK_TAB);
                        UiTypeText("sp");
                    }
                    UiPumpUntilIdle();
                    UiKeyPress(VK_RETURN);
                    // Runs when the browser has closed and the import dialog has the chosen path.
                    UiQueueIdleAction([&] {
                        shownPath = Text(dialog.GetFileNameBox());
                        ClickButton1(dialog);
                    });
                });
            },
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shownPath, folder + "sp.txt");
        EXPECT_EQ(BoxTexts(), (std::vector<std::string> { "Import Coordinate File|3 points imported." }));
        EXPECT_NE(database->FindPoint("S3"), nullptr);
        EXPECT_EQ(database->FindPoint("N1"), nullptr);
    }
}

TEST_F(CoordsDialogsTest, AnImportReachesTheShownPointDatabaseSurface)
{
    CCgPoints projectPoints;
    projectPoints.SetMemoryStore(true);
    theLandXmlDocument.SetProjectPoints(&projectPoints);
    database->AttachCollection(&projectPoints);
    // The corners of a 50 by 50 square: i / 2 steps the first coordinate and i % 2 the second, so
    // S1 is at 5000, 1050 and S2 at 5050, 1000.
    for (int i = 0; i < 4; ++i)
        Store(Point(("S" + std::to_string(i)).c_str(), 5000.0 + 50 * (i / 2), 1000.0 + 50 * (i % 2), 100.0, "GND"));
    CSurface* surface = CSurfaces::MakePointDatabaseSurface(theLandXmlDocument.GetSurfaceCollection());
    ASSERT_NE(surface, nullptr);
    surface->SetMode(CSurface::kModeContours, true);
    ASSERT_EQ(surface->UpdateDisplay(0), 1);
    ASSERT_NE(surf_find("POINTDATABASE"), nullptr);
    EXPECT_EQ(surf_find("POINTDATABASE")->np, 4u);

    std::string lines;
    // Twenty points inside that square; the last, P19, is at 5043, 1043 with elevation 104.
    for (int i = 0; i < 20; ++i)
        lines += "P" + std::to_string(i) + "," + std::to_string(5005 + 2 * i) + "," + std::to_string(1005 + 2 * i)
            + ",10" + std::to_string(i % 5) + ",A\r\n";
    WriteBytes(PathOf("in.csv"), lines);
    CImportCoordsDlg dialog;
    dialog.SetFolder(PathOf(""));
    RunSteps({
        [&] {
            UiClickCenter(dialog.GetBrowseButton().GetSafeHwnd());
            WhenOpening("in.csv", [&] { ClickButton1(dialog); });
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(database->FindPoint("P19"), nullptr);
    // Looked up afresh, with no UpdateDisplay call in the test since the import: the import itself
    // must have brought the surface from 4 points to 4 + 20 = 24.
    const surf* held = surf_find("POINTDATABASE");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->np, 24u);

    // The database and the global document hold the address of the local projectPoints, so both
    // must let go before it is destroyed. The surfaces are cleared too, so no later test finds
    // "POINTDATABASE".
    database->AttachCollection(nullptr);
    theLandXmlDocument.SetProjectPoints(nullptr);
    theSurfaceManager.RemoveAll();
    surf_registry_reset();
}

TEST_F(CoordsDialogsTest, PicturesAtTheThreeSizes)
{
    RenderAtScreenSizes(*app, "export_coords", [&](std::function<void(CXGDialog&)> render) {
        CExportCoordsDlg dialog;
        RunSteps({ [&] { render(dialog); } });
        dialog.DoModal();
    });
    RenderAtScreenSizes(*app, "import_coords", [&](std::function<void(CXGDialog&)> render) {
        CImportCoordsDlg dialog;
        // A long path shows in the picture how the file box copes with it; no import is started.
        dialog.SetInputPath(PathOf("a/rather/long/folder/name/of/the/field/crew/points.csv"));
        RunSteps({ [&] { render(dialog); } });
        dialog.DoModal();
    });
}


// After Browse the focus is on Import, so Enter imports the chosen file;
// the next point ID then moves past the IDs the file brought in.
TEST_F(CoordsDialogsTest, EnterAfterBrowseImportsAndTheNextIdMovesPastTheImported)
{
    WriteBytes(PathOf("ids.csv"), "5,5000,1000,10,A\r\n6,5001,1001,11,B\r\n7,5002,1002,12,C\r\n");
    app->SetAlphanumericIds(0);
    // The next ID equals the first one in the file. With 5, 6 and 7 taken by the import, the next
    // free one is 8.
    app->GetSetupManager()->SetNextPointId("5", 0);
    CImportCoordsDlg dialog;
    dialog.SetFolder(PathOf(""));
    bool focusOnImport = false;
    RunSteps({
        [&] {
            UiClickCenter(dialog.GetBrowseButton().GetSafeHwnd());
            WhenOpening("ids.csv", [&] {
                focusOnImport = ::GetFocus() == dialog.GetButton1()->GetSafeHwnd();
                // No button is clicked here, so the import starts only if Enter reaches it through
                // the focus.
                UiKeyPress(VK_RETURN);
            });
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(focusOnImport);
    ASSERT_NE(database->FindPoint("7"), nullptr);
    CString next;
    app->GetSetupManager()->GetCurrentPointIdText(next);
    EXPECT_STREQ(next, "8");
}

} // namespace kw_coords_dialogs_test
using namespace kw_coords_dialogs_test;
