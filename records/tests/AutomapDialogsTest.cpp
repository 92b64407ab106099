// The automap library dialog and the automap editor, driven as a surveyor
// would: typing with completion, picking, adding, editing and removing
// codes, with every change checked in the project automap file itself.
#include "DialogTestSupport.h"

#include "foundation/cogo_fcf.h"
#include "mapview/CNDCView.h"
#include "model/CAutomapLibrary.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/ResourceText.h"
#include "records/AutomapImages.h"
#include "records/CAutomapEditDlg.h"
#include "records/CDlgAutomapList.h"
#include "records/CEdFcfDoc.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace kw_automap_dialogs_test {

// The heading names 19 columns, but the lines below run to 24: the fields past LEGAL DESC have no
// heading, and the tests reach them by number only (21 to 24).
const char kHeader[]
    = "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,"
      "MOVE ELEV,MOVE NODE,CONNECT,LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\r\n";

// Gives each test its own folder, automap file, application and document, so a test may add, edit
// or delete codes freely. A change is checked in three places that must agree: the file on disk,
// the library's entries and the list cogo_fcf_find searches.
class AutomapDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        // Process-wide settings like this one outlive the fixture, so TearDown switches the clock
        // back for whatever test runs next.
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        AttachResourceTable();
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kw-automapdlg-XXXXXX";
        // A fatal failure here leaves SetUp at once; the test body is then skipped, but TearDown
        // still runs and has to cope with members that were never set.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        // The real name has mixed case: it must be read and written as it is.
        path = folder + "/Job_automap.csv";
        // Binary mode keeps the \r\n as written, and the temporary stream closes at the end of the
        // statement, so the file is complete before the document opens it. Counted from 1, FENCE
        // holds 1 in column 12 (connect), FENCES in 13 (layer), 3 in 15 (line colour), 4 in 21
        // (symbol), 1.25 in 22 (size), 5 in 23 (point colour) and 0 in 24 (no DTM). The other
        // lines supply the edge cases: empty columns, colour 255, layers that differ only in case,
        // and a lower-case code.
        std::ofstream(path, std::ios::binary) << kHeader
                                              << "FENCE,Fence line,,,,,,,,,,1,FENCES,,3,,1,,,,4,1.25,5,0\r\n"
                                                 "FN,Fence post,,,,,,,,,,0,FENCES,,,,,,,,,,,\r\n"
                                                 "TREE,Oak tree,,,,,,,,,,0,VEG,,255,,,,,,7,,255,\r\n"
                                                 "BUSH,Shrub,,,,,,,,,,0,veg,,,,,,,,,,,\r\n"
                                                 "pole,Lower case,,,,,,,,,,0,UTIL,,,,,,,,,,,\r\n";
        app = std::make_unique<CKestrelwickApp>();
        app->SetPointDatabase(&points);
        app->SetProjectFolder(CString((folder + "/").c_str()));
        doc = std::make_unique<CEdFcfDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
        // The application gets a bare pointer; the fixture keeps ownership of the document, which
        // is why TearDown lets go of the application first.
        app->SetFeatureCodeDoc(doc.get());
    }

    void TearDown() override
    {
        // Windows go first, while the application and document they work on still exist, and the
        // pump then handles the messages that destroying them leaves queued.
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        app.reset();
        doc.reset();
        // The code list is reached through free functions and so is shared by the whole process;
        // codes left in it would be found by the next test.
        cogo_fcf_free();
        // With an error code passed, remove_all does not throw, so a folder that cannot be removed
        // does not fail a test that passed.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Reads the file afresh on each call, so a test sees what is on the disk and not what the
    // library holds in memory. Binary mode keeps each \r, which the byte-for-byte comparisons
    // need. A file that cannot be opened gives an empty string.
    std::string File() const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The line of a code in the file, without its line end.
    std::string FileLine(const std::string& code) const
    {
        std::istringstream in(File());
        std::string line;
        // getline stops at \n and leaves the \r on the line. The comma after the code keeps FN
        // from matching a longer code such as FN2, and the second test accepts a line that holds
        // the code alone. Case counts, and the first matching line wins.
        while (std::getline(in, line))
            if (line.rfind(code + ",", 0) == 0 || line == code + "\r")
                return line.substr(0, line.find('\r'));
        // An empty result means that the file has no line for the code; the tests use it as their
        // sign of absence.
        return std::string();
    }
    // Column `column` (1-based) of a code's line.
    std::string Column(const std::string& code, int column) const
    {
        // For example, column 21 of FENCE as SetUp writes it is "4", and column 14 is an empty
        // string.
        return std::string(CAutomapLibrary::ReadColumn(FileLine(code).c_str(), column, 99));
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is iterated in no particular order; sorting lets the result be compared with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    CAutomapLibrary* Library() const { return doc->GetAutomapLibrary(); }
    // Reads the codes in the order the grid shows them. Row 0 is the heading, so the code of grid
    // row n is element n - 1 here.
    static std::vector<std::string> Codes(CDlgAutomapList& dlg)
    {
        std::vector<std::string> codes;
        for (int row = 1; row < dlg.GetGrid().GetRowCount(); ++row)
            codes.push_back(std::string(dlg.GetGrid().GetItemText(row, 0)));
        return codes;
    }
    static std::string BoxText(CWnd& box)
    {
        CString text;
        box.GetWindowText(text);
        return std::string(text);
    }
    // The end is one past the last selected character, so equal numbers mean a bare caret: (1, 5)
    // in "FENCE" is "ENCE", and (2, 2) in "FN" is the caret after the N.
    static std::pair<int, int> Selection(CEdit& box)
    {
        int start = 0;
        int end = 0;
        box.GetSel(start, end);
        return { start, end };
    }

    std::string folder;
    std::string path;
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    CPointDatabase points;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CEdFcfDoc> doc;
    // Keeps the message boxes a test brings up in `shown` and answers questions from `answerYes`.
    // It lasts for the whole test, so loops clear `shown` before each case.
    RecordedBoxes boxes;
};

// Follows one code through the completion: "f" is completed to FENCE, Backspace removes the
// completed part without a new completion, and "N" then makes FN, a whole code with nothing left
// to complete.
TEST_F(AutomapDialogs, TypingCompletesBackspaceStopsAndEnterPicks)
{
    CDlgAutomapList dlg;
    std::vector<std::string> codes;
    std::string afterF, afterBack, afterN;
    std::pair<int, int> selF, selN;
    // Starts at a value no grid can give, so a step that did not run cannot pass for the expected
    // 0.
    int selectedRowsAfterBack = -1;
    // The steps are handed over before Run and carried out while the dialog is up. What one step
    // types is read in the next, after the dialog has had its turn, and the results go into locals
    // that are checked once Run returns.
    RunSteps({
        [&] {
            codes = Codes(dlg);
            UiTypeText("f"); // the box upper-cases what is typed
        },
        [&] {
            afterF = BoxText(dlg.GetDescriptionBox());
            selF = Selection(dlg.GetDescriptionBox());
            EXPECT_TRUE(dlg.GetGrid().IsCellSelected(2, 0)); // FENCE is row 2 (after BUSH)
            EXPECT_TRUE(
                UiRenderWindowToPng(dlg.GetSafeHwnd(), TestOutputPath("automap_list.png").c_str()));
            UiKeyPress(VK_BACK);
        },
        [&] {
            // Backspace deletes the selected "ENCE" and leaves "F". Completing again at this point
            // would make it impossible to shorten the text.
            afterBack = BoxText(dlg.GetDescriptionBox());
            selectedRowsAfterBack = dlg.GetGrid().GetSelectedCount();
            UiTypeText("N");
        },
        [&] {
            afterN = BoxText(dlg.GetDescriptionBox());
            selN = Selection(dlg.GetDescriptionBox());
            UiKeyPress(VK_RETURN);
        },
    });
    EXPECT_EQ(dlg.Run(""), IDOK);
    // The grid sorts the codes, upper case before lower, whatever their order in the file. The
    // fixed row numbers used in these tests rest on this order: BUSH 1, FENCE 2, FN 3, TREE 4,
    // pole 5.
    EXPECT_EQ(codes, (std::vector<std::string> { "BUSH", "FENCE", "FN", "TREE", "pole" }));
    EXPECT_EQ(afterF, "FENCE");
    EXPECT_EQ(selF, std::make_pair(1, 5)); // "ENCE" selected: typing on replaces it
    EXPECT_EQ(afterBack, "F");
    EXPECT_EQ(selectedRowsAfterBack, 0);
    EXPECT_EQ(afterN, "FN");
    EXPECT_EQ(selN, std::make_pair(2, 2));
    EXPECT_EQ(std::string(dlg.GetDescription()), "FN");
    EXPECT_EQ(std::string(app->GetCurrentDescription()), "FN");
    EXPECT_TRUE(boxes.shown.empty()); // a known code is not questioned
}

// Unlike the tests that build a dialog of their own, this one goes through ChooseDescriptionCode,
// whose argument is both the code the dialog opens on and the place the choice is returned in.
TEST_F(AutomapDialogs, TheApplicationRunsItsOneDialogAgainForEveryChoice)
{
    CString description = "FN";
    std::string boxAtStart, afterDown;
    RunSteps({
        [&] {
            boxAtStart = BoxText(app->GetAutomapListDlg()->GetDescriptionBox());
            // The click puts the highlight on row 1, so the Down key of the next step reaches row
            // 2, FENCE.
            ClickCell(app->GetAutomapListDlg()->GetGrid(), 1, 0); // BUSH
        },
        [&] { UiKeyPress(VK_DOWN); }, // the arrow keys walk the rows
        [&] {
            afterDown = BoxText(app->GetAutomapListDlg()->GetDescriptionBox());
            app->GetAutomapListDlg()->GetButton1()->SendMessage(BM_CLICK);
        },
    });
    EXPECT_EQ(app->ChooseDescriptionCode(description), IDOK);
    EXPECT_EQ(boxAtStart, "FN");
    EXPECT_EQ(afterDown, "FENCE");
    EXPECT_EQ(std::string(description), "FENCE");

    // Kept to compare after the second choice: the same address shows that the dialog was run
    // again and not replaced.
    CDlgAutomapList* first = app->GetAutomapListDlg();
    RunSteps({ [&] { app->GetAutomapListDlg()->GetButton2()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(app->ChooseDescriptionCode(description), IDCANCEL);
    EXPECT_EQ(app->GetAutomapListDlg(), first);
    EXPECT_EQ(std::string(description), "FENCE"); // kept on Cancel
}

// Keys alone: Tab from the description box reaches the codes (it does not
// close the dialog); the code the dialog opens on, or the one typing
// completes, is the grid's highlighted row, the arrows go on from it and
// Enter takes the row they reach.
TEST_F(AutomapDialogs, KeysGoOnFromTheHighlightedCodeAndEnterTakesIt)
{
    // Each result follows from the sorted rows. Opening on FN is row 3, and Down gives row 4,
    // TREE; "B" completes to BUSH, row 1, and Down gives FENCE; "T" completes to TREE, row 4, and
    // Up gives FN.
    const struct {
        const char* start;
        const char* typed;
        UINT key;
        const char* taken;
    } cases[] = {
        { "FN", "", VK_DOWN, "TREE" },
        { "", "B", VK_DOWN, "FENCE" },
        { "", "T", VK_UP, "FN" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "/" + c.typed);
        CString description = c.start;
        bool inGrid = false;
        RunSteps({
            [&] {
                UiTypeText(c.typed);
                // Shift+Tab goes one control back from the description box, which has to be the
                // grid. In the first case nothing has been typed, so the highlight there comes
                // from the opening code alone.
                UiKeyChord(VK_SHIFT, VK_TAB);
            },
            [&] {
                // Noted before the arrow and Enter keys are sent, since Enter closes the dialog
                // and the focus is then elsewhere.
                inGrid = ::GetFocus() == app->GetAutomapListDlg()->GetGrid().GetSafeHwnd();
                UiKeyPress(c.key);
                UiKeyPress(VK_RETURN);
            },
        });
        EXPECT_EQ(app->ChooseDescriptionCode(description), IDOK);
        EXPECT_TRUE(inGrid);
        EXPECT_EQ(std::string(description), c.taken);
    }
}

// A sort by a heading keeps the tapped code highlighted, wherever the sort
// moves its row: Enter takes that code and Delete asks about that code,
// after one sort and after the reversed one.
TEST_F(AutomapDialogs, ASortByTheHeadingKeepsTheTappedCodeToTake)
{
    for (int sorts : { 1, 2 }) {
        SCOPED_TRACE(std::to_string(sorts) + " heading clicks");
        // The tap and the heading clicks are built once as a list of steps and copied for each of
        // the two runs below, so that Enter and Delete are tried after the same sequence.
        std::vector<std::function<void()>> tapAndSort {
            [&] {
                CGridCtrl& grid = app->GetAutomapListDlg()->GetGrid();
                // The row is found by its text because sorting moves it; the application reuses
                // its dialog, so row 4 cannot be taken for granted on a later run.
                for (int row = 1; row < grid.GetRowCount(); ++row)
                    if (std::string(grid.GetItemText(row, 0)) == "TREE")
                        ClickCell(grid, row, 0);
            },
        };
        // Row 0 is the heading. One click sorts by the code column and the second reverses that
        // order.
        for (int i = 0; i < sorts; ++i)
            tapAndSort.push_back([&] { ClickCell(app->GetAutomapListDlg()->GetGrid(), 0, 0); });

        // Enter in the list.
        CString description = "FN";
        // The dialog opens on FN, so TREE can come back only if the tapped code is still the
        // highlighted one after the sort.
        std::vector<std::function<void()>> steps = tapAndSort;
        steps.push_back([&] { UiKeyPress(VK_RETURN); });
        RunSteps(steps);
        EXPECT_EQ(app->ChooseDescriptionCode(description), IDOK);
        EXPECT_EQ(std::string(description), "TREE") << "taken by Enter";

        // Delete, answered No.
        boxes.shown.clear();
        // Answering No keeps TREE in the file, which the second pass of the loop needs in order to
        // tap it again.
        boxes.answerYes = false;
        steps = tapAndSort;
        steps.push_back([&] { app->GetAutomapListDlg()->GetDlgItem(CDlgAutomapList::IDC_DELETE)->SendMessage(BM_CLICK); });
        steps.push_back([&] { app->GetAutomapListDlg()->GetButton2()->SendMessage(BM_CLICK); });
        RunSteps(steps);
        app->ChooseDescriptionCode(description);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Remove the code 'TREE' from the project automap file?");
    }
}

// The box turns "po" into "PO", and the one code it could match, "pole", is in lower case. The
// text has to stay "PO", with nothing appended.
TEST_F(AutomapDialogs, LowerCaseCodesAreNeverCompleted)
{
    CDlgAutomapList dlg;
    std::string shown;
    RunSteps({ [&] { UiTypeText("po"); },
        [&] {
            shown = BoxText(dlg.GetDescriptionBox());
            dlg.GetButton2()->SendMessage(BM_CLICK);
        } });
    EXPECT_EQ(dlg.Run(""), IDCANCEL);
    EXPECT_EQ(shown, "PO");
}

TEST_F(AutomapDialogs, NoDescStartsEmptyAndARealDescriptionIsCompleted)
{
    struct Case {
        const char* given;
        const char* shown;
        // The grid counts selected cells, not rows: one highlighted row counts as 3, and no
        // highlight as 0.
        int selectedCells;
    };
    // The two "No Desc" spellings stand for no description and open the box empty, just as an
    // empty string does. "TR" is treated as if it had been typed, so it is completed to TREE and
    // its row is highlighted.
    for (const Case& c : { Case { "No Desc", "", 0 }, Case { "<No Desc>", "", 0 }, Case { "", "", 0 },
             Case { "TR", "TREE", 3 } }) {
        CDlgAutomapList dlg;
        std::string shown;
        int selected = -1;
        RunSteps({ [&] {
            shown = BoxText(dlg.GetDescriptionBox());
            selected = dlg.GetGrid().GetSelectedCount();
            dlg.GetButton2()->SendMessage(BM_CLICK);
        } });
        EXPECT_EQ(dlg.Run(c.given), IDCANCEL) << c.given;
        EXPECT_EQ(shown, c.shown) << c.given;
        EXPECT_EQ(selected, c.selectedCells) << c.given;
    }
}

// Covers the three outcomes for an unknown code: asked and added, asked and declined, and not
// asked because the prompt is off. In the last case the prepared Yes must have no effect, and the
// code is not added.
TEST_F(AutomapDialogs, TypedNewDescriptionIsOfferedAndAddedOnYes)
{
    struct Case {
        bool yes;
        int prompt;
        size_t questions;
        bool added;
    };
    int n = 0;
    for (const Case& c :
        { Case { true, 1, 1, true }, Case { false, 1, 1, false }, Case { true, 0, 0, false } }) {
        // A new code for each case (WALL1, WALL2, WALL3), because the one added in the first case
        // would no longer be unknown in the next.
        const std::string code = "WALL" + std::to_string(++n);
        SCOPED_TRACE(testing::Message() << "yes " << c.yes << " prompt " << c.prompt);
        boxes.shown.clear();
        boxes.answerYes = c.yes;
        app->SetPromptNewDesc(c.prompt);
        CDlgAutomapList dlg;
        RunSteps({ [&] { UiTypeText(code.c_str()); }, [&] { UiKeyPress(VK_RETURN); } });
        EXPECT_EQ(dlg.Run(""), IDOK);
        // Fatal on a mismatch, since the first box is read just below and there may be none.
        ASSERT_EQ(boxes.shown.size(), c.questions);
        if (c.questions == 1) {
            EXPECT_EQ(boxes.shown[0].caption, "No Matching Description");
            EXPECT_EQ(boxes.shown[0].text,
                code + " not found in the automap library. Add to the project automap file?");
        }
        // Added or not, it is the next point's description.
        EXPECT_EQ(std::string(app->GetCurrentDescription()), code);
        EXPECT_EQ(FileLine(code).empty(), !c.added);
        EXPECT_EQ(cogo_fcf_find(code.c_str()) != nullptr, c.added);
    }
    // Only the file of the real name exists: nothing was written under
    // another case.
    EXPECT_EQ(Files(), std::vector<std::string> { "Job_automap.csv" });
}

TEST_F(AutomapDialogs, DoubleClickPicksTheRowWithoutAQuestion)
{
    CDlgAutomapList dlg;
    // "ZZZ" matches no code, so taking the typed text would return ZZZ. The double click on row 4
    // has to win over it and return TREE.
    RunSteps({ [&] { UiTypeText("ZZZ"); }, [&] { ClickCell(dlg.GetGrid(), 4, 0, true); } });
    EXPECT_EQ(dlg.Run(""), IDOK);
    EXPECT_EQ(std::string(dlg.GetDescription()), "TREE");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(AutomapDialogs, ShowInUseListsOnlyCodesOnTheMap)
{
    CDlgAutomapList dlg;
    std::vector<std::string> none, inUse, all;
    RunSteps({
        [&] { UiClickCenter(dlg.GetDlgItem(CDlgAutomapList::IDC_SHOW_IN_USE)->GetSafeHwnd()); },
        [&] {
            none = Codes(dlg);
            // Sets the record's key by hand in place of drawing anything on the map. Before this
            // no code is listed; with a value other than 0, FN alone is.
            Library()->FindEntry("FN")->GetFeatureRecord()->point_segment_key = 17;
            // The record was changed behind the dialog's back, so the rows have to be rebuilt
            // before they are read.
            dlg.FillGrid();
            inUse = Codes(dlg);
            // A second click clears the box again, which must bring back all five codes and leave
            // the application's setting at 0.
            UiClickCenter(dlg.GetDlgItem(CDlgAutomapList::IDC_SHOW_IN_USE)->GetSafeHwnd());
        },
        [&] {
            all = Codes(dlg);
            dlg.GetButton2()->SendMessage(BM_CLICK);
        },
    });
    dlg.Run("");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(inUse, std::vector<std::string> { "FN" });
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(app->GetShowCodesInUseOnly(), 0);
}

// The text colour comes from the point colour in column 23, not the line colour in column 15:
// FENCE has 5 and 3 there, and 5 is expected. The image is the symbol in column 21, 4 for FENCE.
// TREE holds 255, which is shown as palette index 0.
TEST_F(AutomapDialogs, GridShowsSymbolColourAndColourIndex255AsIndex0)
{
    CDlgAutomapList dlg;
    COLORREF tree = 0, fence = 0;
    int fenceImage = -1;
    RunSteps({ [&] {
        tree = dlg.GetGrid().GetItemFgColour(4, 0);
        fence = dlg.GetGrid().GetItemFgColour(2, 0);
        fenceImage = dlg.GetGrid().GetItemImage(2, 0);
        dlg.GetButton2()->SendMessage(BM_CLICK);
    } });
    dlg.Run("");
    EXPECT_EQ(tree, AutomapPaletteColour(0));
    EXPECT_EQ(fence, AutomapPaletteColour(5));
    EXPECT_EQ(fenceImage, 4);
}

TEST_F(AutomapDialogs, AddRefusesExistingAndInvalidCodesAndChangesNothing)
{
    // The whole file is compared byte for byte after each refusal, so even a rewrite with altered
    // line ends would be noticed.
    const std::string before = File();
    struct Case {
        const char* typed;
        const char* message;
    };
    // "fn" clashes with FN although the case differs. A comma or a double quote has a meaning of
    // its own in comma-separated text, and within a code it would upset the columns that follow.
    for (const Case& c : { Case { "fn", "The entered code already exists." },
             Case { "A,B", "An invalid character has been used for the new code." },
             Case { "Q\"T", "An invalid character has been used for the new code." } }) {
        boxes.shown.clear();
        CDlgAutomapList dlg;
        RunSteps({
            [&] { dlg.GetDlgItem(CDlgAutomapList::IDC_ADD)->SendMessage(BM_CLICK); },
            [&] { UiTypeText(c.typed); }, // into the nested text entry
            [&] { ActiveDialog<CXGDialog>()->GetButton1()->SendMessage(BM_CLICK); },
            [&] { dlg.GetButton2()->SendMessage(BM_CLICK); },
        });
        EXPECT_EQ(dlg.Run(""), IDCANCEL) << c.typed;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.typed;
        EXPECT_EQ(boxes.shown[0].text, c.message);
        // No default automap is set in this test, so the caption reads "None"; the next test sets
        // one and gets its file name.
        EXPECT_EQ(boxes.shown[0].caption, "Automap Library: None");
        EXPECT_EQ(File(), before) << c.typed;
        EXPECT_EQ(Library()->GetEntryCount(), 5);
    }
}

TEST_F(AutomapDialogs, AddRunsTheEditorAndWritesTheNewCode)
{
    // A full path with backslashes, of which the caption must show only what follows the last one.
    app->SetDefaultAutomap("C:\\Data\\Templates\\Std_automap.csv");
    CDlgAutomapList dlg;
    std::string caption, editorCaption;
    RunSteps({
        [&] {
            caption = std::string(dlg.GetCaption());
            dlg.GetDlgItem(CDlgAutomapList::IDC_ADD)->SendMessage(BM_CLICK);
        },
        [&] { UiTypeText("kerb"); },
        [&] { UiKeyPress(VK_RETURN); },
        [&] {
            // Entering the new code opens the editor without another click. The ASSERT below
            // leaves this step only, so the steps after it still run.
            auto* editor = ActiveDialog<CAutomapEditDlg>();
            ASSERT_NE(editor, nullptr);
            editorCaption = std::string(editor->GetCaption());
            // Closed with nothing edited: the code must be in the file because it was added, not
            // because a field of the editor was saved.
            editor->GetButton2()->SendMessage(BM_CLICK); // Close
        },
        [&] { dlg.GetButton2()->SendMessage(BM_CLICK); },
    });
    dlg.Run("");
    EXPECT_EQ(caption, "Automap Library: Std_automap.csv");
    EXPECT_EQ(editorCaption, "Automap Editor - KERB");
    EXPECT_EQ(std::string(dlg.GetDescription()), "KERB");
    EXPECT_FALSE(FileLine("KERB").empty());
    EXPECT_NE(cogo_fcf_find("KERB"), nullptr);
    EXPECT_EQ(Codes(dlg).size(), 6u);
    // Every line of the file before is still there.
    for (const char* code : { "FENCE", "FN", "TREE", "BUSH", "pole" })
        EXPECT_FALSE(FileLine(code).empty()) << code;
    EXPECT_EQ(Files(), std::vector<std::string> { "Job_automap.csv" });
}

TEST_F(AutomapDialogs, DeleteAsksThenRemovesFromGridFileCodeListAndRelinksPoints)
{
    CCgPoint* point = points.AddPoint(std::make_unique<CCgPoint>(CString("7")));
    // Setting the code does not by itself settle which record the point refers to here; the relink
    // that follows is what the next ASSERT relies on.
    point->SetCode("TREE");
    points.GetCollection()->RelinkFeatureCodes();
    // Kept for comparing addresses only. Once TREE has been deleted its record is freed, and this
    // pointer must not be followed.
    const fcf_feature_rec* treeRecord = cogo_fcf_find("TREE");
    ASSERT_EQ(point->GetFeatureCode(), treeRecord);

    // No comes first, so that TREE is still there for the Yes pass. The expectations then turn on
    // `kept`: 5 codes after No, 4 after Yes.
    for (bool yes : { false, true }) {
        boxes.shown.clear();
        boxes.answerYes = yes;
        CDlgAutomapList dlg;
        RunSteps({
            [&] { ClickCell(dlg.GetGrid(), 4, 1); },
            [&] { dlg.GetDlgItem(CDlgAutomapList::IDC_DELETE)->SendMessage(BM_CLICK); },
            [&] { dlg.GetButton2()->SendMessage(BM_CLICK); },
        });
        dlg.Run("");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Remove the code 'TREE' from the project automap file?");
        const bool kept = !yes;
        EXPECT_EQ(FileLine("TREE").empty(), !kept);
        EXPECT_EQ(cogo_fcf_find("TREE") != nullptr, kept);
        EXPECT_EQ(Codes(dlg).size(), kept ? 5u : 4u);
    }
    // The point lets go of the freed record and takes the project's
    // default code, the library's no-code record.
    EXPECT_NE(point->GetFeatureCode(), treeRecord);
    // Without this check two null pointers would compare equal below, and a point left with no
    // record at all would pass.
    ASSERT_NE(doc->GetNoCodeRecord(), nullptr);
    EXPECT_EQ(point->GetFeatureCode(), doc->GetNoCodeRecord());
    EXPECT_FALSE(FileLine("FENCE").empty());
}

// The dialog opens on an empty description, so no row has the focus. Delete must then ask nothing,
// and Edit must open no editor.
TEST_F(AutomapDialogs, EditAndDeleteWithoutAFocusedRowDoNothing)
{
    const std::string before = File();
    CDlgAutomapList dlg;
    RunSteps({
        [&] { dlg.GetDlgItem(CDlgAutomapList::IDC_DELETE)->SendMessage(BM_CLICK); },
        [&] { dlg.GetDlgItem(CDlgAutomapList::IDC_EDIT)->SendMessage(BM_CLICK); },
        [&] {
            EXPECT_EQ(ActiveDialog<CAutomapEditDlg>(), nullptr);
            dlg.GetButton2()->SendMessage(BM_CLICK);
        },
    });
    EXPECT_EQ(dlg.Run(""), IDCANCEL);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(File(), before);
}

// A loaded surface that remembers being brought up to date.
class RecordingSurface : public CSurface {
public:
    // Stores the argument of each call in place of drawing, so a test can check both how often the
    // surface was updated and with what value.
    int UpdateDisplay(int force) override
    {
        updates.push_back(force);
        return 1;
    }
    std::vector<int> updates;
};

// Adds a way to reach the editor as a user does, through a row of the list and its Edit button, so
// that each test need only give the steps taken inside the editor.
class AutomapEditor : public AutomapDialogs {
protected:
    // Runs the editor on a code through the list dialog's Edit button.
    void EditCode(int row, std::vector<std::function<void(CAutomapEditDlg&)>> steps)
    {
        CDlgAutomapList dlg;
        std::vector<std::function<void()>> all;
        // The dialog can be captured by reference because Run is called in this same function, so
        // it outlives the steps; the row is copied.
        all.push_back([&dlg, row] { ClickCell(dlg.GetGrid(), row, 0); });
        all.push_back([&dlg] { dlg.GetDlgItem(CDlgAutomapList::IDC_EDIT)->SendMessage(BM_CLICK); });
        for (auto& step : steps)
            all.push_back([step] {
                // The editor does not exist yet when the steps are put together, so each step
                // looks it up as it runs. If it is missing, the step fails and the others go on.
                auto* editor = ActiveDialog<CAutomapEditDlg>();
                ASSERT_NE(editor, nullptr);
                step(*editor);
            });
        all.push_back([] {
            // No failure if the editor has already gone. The button is pressed once only: with a
            // choice list showing it means Cancel and merely returns to the normal view, so a test
            // has to leave the list itself before its steps end.
            if (auto* editor = ActiveDialog<CAutomapEditDlg>())
                editor->GetButton2()->SendMessage(BM_CLICK);
        });
        all.push_back([&dlg] { dlg.GetButton2()->SendMessage(BM_CLICK); });
        RunSteps(std::move(all));
        dlg.Run("");
    }
    static void ClickItem(CListCtrl& list, int item)
    {
        RECT r {};
        // A row scrolled out of view has a rectangle outside the list, and a click there would
        // miss it. Item 200 of the colour list depends on this.
        list.EnsureVisible(item, FALSE);
        list.GetItemRect(item, &r, LVIR_BOUNDS);
        UiClick(list.GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static bool Visible(CWnd& dlg, UINT id) { return dlg.GetDlgItem(id)->IsWindowVisible() != FALSE; }
};

TEST_F(AutomapEditor, SymbolPickWritesColumn21AndReturnsToTheNormalView)
{
    // The position in the list is the value stored: the 27 items are numbered 0 to 26, and
    // clicking item 11 writes "11" to column 21, which was empty for FN.
    int items = 0;
    bool listShown = false, summaryHidden = false;
    std::string button2;
    EditCode(3,
        { // FN
            [&](CAutomapEditDlg& e) {
                EXPECT_TRUE(
                    UiRenderWindowToPng(e.GetSafeHwnd(), TestOutputPath("automap_editor.png").c_str()));
                e.GetDlgItem(CAutomapEditDlg::IDC_POINT_SYMBOL)->SendMessage(BM_CLICK);
            },
            [&](CAutomapEditDlg& e) {
                items = e.GetChoiceList().GetItemCount();
                listShown
                    = Visible(e, CAutomapEditDlg::IDC_CHOICES) && Visible(e, CAutomapEditDlg::IDC_PROMPT);
                summaryHidden = !Visible(e, CAutomapEditDlg::IDC_SUMMARY);
                button2 = BoxText(*e.GetButton2());
                EXPECT_TRUE(
                    UiRenderWindowToPng(e.GetSafeHwnd(), TestOutputPath("automap_symbols.png").c_str()));
                ClickItem(e.GetChoiceList(), 11);
            },
            [&](CAutomapEditDlg& e) {
                // Picking a symbol is enough to leave the list; no button is pressed between the
                // click and this check.
                EXPECT_EQ(e.GetSelectionMode(), 0);
                EXPECT_TRUE(Visible(e, CAutomapEditDlg::IDC_SUMMARY));
                EXPECT_FALSE(Visible(e, CAutomapEditDlg::IDC_CHOICES));
                EXPECT_EQ(BoxText(*e.GetButton2()), "Close");
            } });
    EXPECT_EQ(items, 27);
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(summaryHidden);
    EXPECT_EQ(button2, "Cancel");
    EXPECT_EQ(Column("FN", 21), "11");
    EXPECT_EQ(Library()->FindEntry("FN")->GetFeatureRecord()->symbol_weight, 11);
}

TEST_F(AutomapEditor, ColourPicksWriteTheirColumnsAndCancelOnlyLeavesTheList)
{
    const std::string before = File();
    int items = 0;
    EditCode(2,
        { // FENCE
            [&](CAutomapEditDlg& e) {
                e.GetDlgItem(CAutomapEditDlg::IDC_POINT_COLOUR)->SendMessage(BM_CLICK);
            },
            [&](CAutomapEditDlg& e) {
                items = e.GetChoiceList().GetItemCount();
                EXPECT_TRUE(
                    UiRenderWindowToPng(e.GetSafeHwnd(), TestOutputPath("automap_colours.png").c_str()));
                // While a list is showing, this button cancels the choice only. The next step
                // proves that the editor itself is still open.
                e.GetButton2()->SendMessage(BM_CLICK); // Cancel: back to the normal view
            },
            [&](CAutomapEditDlg& e) {
                EXPECT_EQ(e.GetSelectionMode(), 0);
                EXPECT_TRUE(e.IsWindowVisible());
                e.GetDlgItem(CAutomapEditDlg::IDC_LINE_COLOUR)->SendMessage(BM_CLICK);
            },
            [&](CAutomapEditDlg& e) { ClickItem(e.GetChoiceList(), 200); },
            [&](CAutomapEditDlg& e) {
                e.GetDlgItem(CAutomapEditDlg::IDC_POINT_COLOUR)->SendMessage(BM_CLICK);
            },
            [&](CAutomapEditDlg& e) { ClickItem(e.GetChoiceList(), 9); } });
    // The items run from 0 to 254. Index 255 has no row of its own and is shown as index 0
    // elsewhere.
    EXPECT_EQ(items, 255);
    EXPECT_NE(File(), before);
    // Each button writes its own column: the line colour in 15 goes from 3 to 200, and the point
    // colour in 23 from 5 to 9.
    EXPECT_EQ(Column("FENCE", 15), "200");
    EXPECT_EQ(Column("FENCE", 23), "9");
    EXPECT_EQ(Column("FENCE", 22), "1.25"); // untouched columns pass through
}

// Whether the middle row of a button shows the colour somewhere.
bool ShowsColour(CWnd* button, COLORREF colour)
{
    CRect r;
    button->GetClientRect(&r);
    // Scans across the button, so the caller need not know where the swatch is drawn. Only an
    // exact match counts, so a blended edge pixel does not pass.
    for (int x = 0; x < r.Width(); ++x)
        if (UiRenderedPixel(button->GetSafeHwnd(), x, r.Height() / 2) == colour)
            return true;
    return false;
}

TEST_F(AutomapEditor, ColourButtonsShowTheirSwatchAndIndex255AsSwatchZero)
{
    // If these two colours were the same, the FENCE and TREE cases could not be told apart and the
    // test would prove nothing.
    ASSERT_NE(SwatchFillColour(0), SwatchFillColour(5));
    struct Case {
        int row;
        COLORREF point;
        COLORREF line;
    };
    // FENCE: point colour 5, line colour 3; TREE: both 255.
    for (const Case& c : { Case { 2, SwatchFillColour(5), SwatchFillColour(3) },
             Case { 4, SwatchFillColour(0), SwatchFillColour(0) } }) {
        bool point = false, line = false;
        EditCode(c.row, { [&](CAutomapEditDlg& e) {
            point = ShowsColour(e.GetDlgItem(CAutomapEditDlg::IDC_POINT_COLOUR), c.point);
            line = ShowsColour(e.GetDlgItem(CAutomapEditDlg::IDC_LINE_COLOUR), c.line);
        } });
        EXPECT_TRUE(point) << c.row;
        EXPECT_TRUE(line) << c.row;
    }
}

TEST_F(AutomapEditor, TextBoxesSaveOnLeavingAndRefuseABadSize)
{
    std::string sizeShown;
    int layers = 0;
    EditCode(3,
        { // FN
            [&](CAutomapEditDlg& e) {
                layers = e.GetLayerBox().GetCount();
                // The box needs the focus to receive the typing, and selecting all its text makes
                // the typing replace "Fence post" instead of adding to it.
                e.GetDlgItem(CAutomapEditDlg::IDC_SUMMARY)->SetFocus();
                ::SendMessage(e.GetDlgItem(CAutomapEditDlg::IDC_SUMMARY)->GetSafeHwnd(), EM_SETSEL, 0, -1);
                UiTypeText("Post and rail fence XYZ");
            },
            [&](CAutomapEditDlg& e) { e.GetDlgItem(CAutomapEditDlg::IDC_POINT_SIZE)->SetFocus(); },
            [&](CAutomapEditDlg& e) {
                e.GetDlgItem(CAutomapEditDlg::IDC_POINT_SIZE)->SetWindowText("12");
                // Moving the focus away is what makes the editor check and save the box; setting
                // the text alone does not finish the edit.
                e.GetDlgItem(CAutomapEditDlg::IDC_LAYER)->SetFocus();
            },
            [&](CAutomapEditDlg& e) {
                sizeShown = BoxText(*e.GetDlgItem(CAutomapEditDlg::IDC_POINT_SIZE));
                e.GetDlgItem(CAutomapEditDlg::IDC_POINT_SIZE)->SetFocus();
                e.GetDlgItem(CAutomapEditDlg::IDC_POINT_SIZE)->SetWindowText("0.75");
                e.GetDlgItem(CAutomapEditDlg::IDC_LAYER)->SetFocus();
            },
            [&](CAutomapEditDlg& e) {
                e.GetLayerBox().SetWindowText("Posts");
                e.GetDlgItem(CAutomapEditDlg::IDC_SUMMARY)->SetFocus();
            } });
    EXPECT_EQ(layers, 3); // FENCES, UTIL and VEG once (veg is the same layer)
    EXPECT_EQ(sizeShown, "0.20"); // 12 refused: the record's size (the desktop default) again
    // The box takes no more than the file reads back.
    EXPECT_EQ(Column("FN", 2), "Post and rail fenc");
    // Compared as a number, so that the count of decimals written to the file does not matter.
    EXPECT_DOUBLE_EQ(std::stod(Column("FN", 22)), 0.75);
    EXPECT_EQ(Column("FN", 13), "Posts");
    EXPECT_EQ(std::string(Library()->FindEntry("FN")->GetFeatureRecord()->line_level), "Posts");
}

TEST_F(AutomapEditor, ChecksWriteConnectAndNoDtmAndUpdateTheSurface)
{
    RecordingSurface surface;
    surface.SetLoaded(1);
    // The application now holds the address of a local. It outlives this test body, so the pointer
    // is cleared again at the end, before the surface is destroyed.
    app->SetCurrentSurface(&surface);
    EditCode(3,
        { // FN
            [&](CAutomapEditDlg& e) {
                UiClickCenter(e.GetDlgItem(CAutomapEditDlg::IDC_CONNECT)->GetSafeHwnd());
                UiClickCenter(e.GetDlgItem(CAutomapEditDlg::IDC_NO_DTM)->GetSafeHwnd());
            } });
    fcf_feature_rec* record = Library()->FindEntry("FN")->GetFeatureRecord();
    // The two forms differ: the record marks a connected code with 'Y', while the file has 1 in
    // column 12.
    EXPECT_EQ(record->line_status, 'Y');
    EXPECT_EQ(record->no_dtm, 1);
    EXPECT_EQ(Column("FN", 12), "1");
    EXPECT_EQ(Column("FN", 24), "1");
    // One update in all for the two ticks, made with the value 1.
    EXPECT_EQ(surface.updates, std::vector<int> { 1 });
    app->SetCurrentSurface(nullptr);
}

TEST_F(AutomapEditor, ACodeTheFileHoldsTwiceKeepsItsFirstLineAndAnEditDropsNeither)
{
    std::ofstream(path, std::ios::binary) << kHeader << "FN,First post,,,,,,,,,,0,FENCES,,,,,,,,,,,\r\n"
                                          << "FN,Second post,,,,,,,,,,0,FENCES,,,,,,,,,,,\r\n";
    // Opens the new file in the document SetUp had already loaded. FN is now the only code, which
    // is why the editor is run on row 1 and not row 3.
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EditCode(1,
        { [&](CAutomapEditDlg& e) { e.GetDlgItem(CAutomapEditDlg::IDC_POINT_SYMBOL)->SendMessage(BM_CLICK); },
            [&](CAutomapEditDlg& e) { ClickItem(e.GetChoiceList(), 6); } });
    const std::string file = File();
    // The edit went to the code's entry, the first line; the later line is
    // kept as the file had it.
    const size_t first = file.find("FN,First post,");
    // Fatal, because substr throws when it is given npos as a start.
    ASSERT_NE(first, std::string::npos) << file;
    const std::string line = file.substr(first, file.find('\r', first) - first);
    EXPECT_EQ(std::string(CAutomapLibrary::ReadColumn(line.c_str(), 21, 9)), "6");
    // Compared with its line end and all its empty columns, so any rewriting of the second line
    // would show.
    EXPECT_NE(file.find("FN,Second post,,,,,,,,,,0,FENCES,,,,,,,,,,,\r\n"), std::string::npos) << file;
    EXPECT_LT(first, file.find("FN,Second post,"));
}

// Needs no application or file, so it does without the fixture. Pure white (255, 255, 255) is
// drawn as (255, 255, 240); every other palette colour is used unchanged.
TEST(AutomapImages, SwatchesFollowThePaletteAndWhiteShowsAgainstTheList)
{
    // Counts the white entries met, so the loop cannot pass without having tried the replaced
    // colour at least once.
    int whites = 0;
    for (int i = 0; i < kSwatchCount; ++i) {
        const COLORREF colour = CNDCView::ColorIndexToRgb(i);
        whites += colour == RGB(255, 255, 255) ? 1 : 0;
        EXPECT_EQ(SwatchFillColour(i), colour == RGB(255, 255, 255) ? RGB(255, 255, 240) : colour) << i;
    }
    EXPECT_GT(whites, 0); // index 7 is white
    EXPECT_EQ(AutomapPaletteColour(255), CNDCView::ColorIndexToRgb(0));
}

TEST_F(AutomapEditor, ColourListDrawsFramedSwatches)
{
    COLORREF frame = 0, fill = 0;
    bool listLeft = false;
    EditCode(2,
        { [&](CAutomapEditDlg& e) { e.GetDlgItem(CAutomapEditDlg::IDC_LINE_COLOUR)->SendMessage(BM_CLICK); },
            [&](CAutomapEditDlg& e) {
                RECT r {};
                // The rectangle of the icon alone: its top left pixel has to be the black frame,
                // and the pixel 8 across and 8 down lies within the fill.
                e.GetChoiceList().GetItemRect(1, &r, LVIR_ICON); // red
                frame = UiRenderedPixel(e.GetChoiceList().GetSafeHwnd(), r.left, r.top);
                fill = UiRenderedPixel(e.GetChoiceList().GetSafeHwnd(), r.left + 8, r.top + 8);
            },
            // Nothing picked: Cancel leaves the list for the editor's own
            // view, whose Close then ends it.
            [&](CAutomapEditDlg& e) { e.GetButton2()->SendMessage(BM_CLICK); },
            [&](CAutomapEditDlg& e) { listLeft = !e.GetChoiceList().IsWindowVisible(); } });
    EXPECT_TRUE(listLeft);
    EXPECT_EQ(frame, RGB(0, 0, 0));
    EXPECT_EQ(fill, CNDCView::ColorIndexToRgb(1));
}

} // namespace kw_automap_dialogs_test
using namespace kw_automap_dialogs_test;
