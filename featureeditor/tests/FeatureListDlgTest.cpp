// Quorrin's main window driven through its controls: the two grids, the
// feature and attribute buttons, files, and leaving.
#include "QuorrinTestSupport.h"
#include "featureeditor/AttributeTypeDlg.h"
#include "featureeditor/FeatureDlg.h"
#include "featureeditor/FeatureListDlg.h"
#include "featureeditor/FeatureListFile.h"
#include "featureeditor/MenuAttributeDlg.h"
#include "featureeditor/NumericAttributeDlg.h"
#include "featureeditor/TextAttributeDlg.h"
#include "featureeditor/TrueFalseAttributeDlg.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/tests/FileFaults.h"
#include "platform/win/FileDialog.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace quorrin {

namespace kw_feature_list_dlg_test {

using Dlg = CFeatureListDlg;

// Feature i gets i + 1 attributes whose kinds run from 0 up to i, so Manhole has one numeric, Tree
// a numeric and a text, and Fence a numeric, a text and a menu. The sizes all differ, which lets a
// test tell from the attribute grid alone which feature is current. Several tests compare a whole
// list with a fresh call of this function, so it must give the same result every time.
FeatureList ThreeFeatures()
{
    FeatureList list(3);
    const char* names[] = { "Manhole", "Tree", "Fence" };
    for (int i = 0; i < 3; ++i) {
        list[static_cast<size_t>(i)].description = names[i];
        list[static_cast<size_t>(i)].databaseFile = CString(names[i]).MakeUpper();
        for (int a = 0; a <= i; ++a) {
            // The loop index is cast straight to AttributeKind, so the expected columns depend on
            // the order Numeric, Text, Menu in that enumeration.
            AttributeItem item = AttributeItem::MakeNew(static_cast<AttributeKind>(a));
            // Numbers shown to the user start at 1: the second attribute of Fence is "Fence 2",
            // and its field becomes FENCE_2.
            item.description.Format("%s %d", names[i], a + 1);
            item.databaseField = MakeDatabaseField(item.description);
            // A new menu attribute has no items, so two are put in here, with the first as the
            // default.
            if (item.Kind() == AttributeKind::Menu)
                item.Menu() = { { "Yes", true }, { "No", false } };
            list[static_cast<size_t>(i)].attributes.push_back(item);
        }
    }
    return list;
}

// Fixture whose three.fea is written again before each test, so a test may save over it without
// disturbing the next one. Tests queue their steps with RunSteps and then call DoModal; the steps
// run while the window is up. A click that may open a box or another dialog ends its step, and its
// outcome is checked in the step after it.
class FeatureListWindow : public QuorrinSavedListTest {
protected:
    void SetUp() override
    {
        QuorrinSavedListTest::SetUp();
        SaveList("three.fea", ThreeFeatures());
    }

    // The buttons of the window that are enabled, by id.
    std::vector<int> EnabledButtons(Dlg& dialog) const
    {
        // The result keeps the order of this id list, so an expected vector has to name its
        // buttons in the same order. Comparing the whole vector also catches a button that is
        // enabled when it should not be.
        std::vector<int> enabled;
        for (int id : { Dlg::IdAddFeature, Dlg::IdEditFeature, Dlg::IdDeleteFeature, Dlg::IdFeatureUp,
                 Dlg::IdFeatureDown, Dlg::IdAddAttribute, Dlg::IdEditAttribute, Dlg::IdDeleteAttribute,
                 Dlg::IdAttributeUp, Dlg::IdAttributeDown })
            if (IsEnabled(&dialog, id))
                enabled.push_back(id);
        return enabled;
    }
    // Asks the grid for its highlight, which is separate from GetCurrentFeature: after a deletion
    // a feature can be current while no row is selected.
    static bool AnyRowSelected(CGridCtrl& grid) { return grid.GetSelectedCount() > 0; }
};

} // namespace kw_feature_list_dlg_test
using namespace kw_feature_list_dlg_test;

TEST_F(FeatureListWindow, StartsEmptyWithOnlyAddFeatureEnabled)
{
    // The dialog object outlives its window, which is why tests can still read GetFeatureList
    // after DoModal has returned.
    Dlg dialog;
    RunSteps({ [&] {
        EXPECT_EQ(TextOf(&dialog, 0), "");
        EXPECT_EQ(Caption(&dialog), "Bramblecote Quorrin");
        EXPECT_EQ(EnabledButtons(dialog), std::vector<int> { Dlg::IdAddFeature });
        // An index of -1 means that no feature is current; the attribute grid uses the same value
        // through GetCurrentAttribute.
        EXPECT_EQ(dialog.GetCurrentFeature(), -1);
        // Row 0 of both grids is the heading row. Data starts at row 1, so a click on row 3 makes
        // the feature with index 2 current.
        EXPECT_EQ(dialog.GetFeatureGrid().GetItemText(0, 1), "Database File");
        EXPECT_EQ(dialog.GetAttributeGrid().GetItemText(0, 3), "Entry Type");
        ClickLast(&dialog, IDOK);
    } });
    // No answer was set for the exit question, and the default answer lets the window close.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string> { "Exit application?" });
    EXPECT_EQ(boxes.shown[0].caption, "Quorrin");
}

TEST_F(FeatureListWindow, NoToExitKeepsTheWindowAndTheList)
{
    // Only the first question is answered with No. The second one finds the answers used up and
    // gets the default, which ends DoModal; without that the window would stay open.
    boxes.answers = { IDNO };
    Dlg dialog;
    RunSteps({
        [&] {
            dialog.OpenFeatureListFile(listPath);
            ClickLast(&dialog, IDOK);
        },
        [&] {
            // Reaching this step with a visible window shows that No returned to the same dialog
            // instead of ending it.
            EXPECT_TRUE(::IsWindowVisible(dialog.GetSafeHwnd()));
            EXPECT_EQ(dialog.GetFeatureList().size(), 3u);
            // The close box asks the same.
            ::PostMessage(dialog.GetSafeHwnd(), WM_CLOSE, 0, 0);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Two entries show that the OK button and the close box each asked once, and that neither way
    // out skips the question.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string> { "Exit application?", "Exit application?" }));
}

// Follows one selection through mouse, keyboard and buttons. The feature index goes from 2 to 1;
// the attribute index goes from 1 to 2 by key, back to 1 by the Up button, and to -1 once another
// feature becomes current.
TEST_F(FeatureListWindow, OpensAListAndFollowsClicksInBothGrids)
{
    Dlg dialog;
    RunSteps({
        [&] {
            dialog.OpenFeatureListFile(listPath);
            EXPECT_EQ(Caption(&dialog), "Bramblecote Quorrin - three.fea");
            EXPECT_EQ(Column(dialog.GetFeatureGrid(), 0), (std::vector<std::string> { "Manhole", "Tree", "Fence" }));
            // Opening a list selects nothing; a feature becomes current only through the click
            // below.
            EXPECT_EQ(dialog.GetCurrentFeature(), -1);
            ClickCell(dialog.GetFeatureGrid(), 3, 0);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 2);
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 2), (std::vector<std::string> { "Numeric", "Text", "Menu" }));
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 1), (std::vector<std::string> { "FENCE_1", "FENCE_2", "FENCE_3" }));
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 3), (std::vector<std::string> { "Normal", "Normal", "Normal" }));
            // Fence is the last of three, so its Down button is missing here. Add Attribute needs
            // only a current feature, while Edit, Delete, Up and Down for attributes need a
            // current attribute, and there is none yet.
            EXPECT_EQ(EnabledButtons(dialog),
                (std::vector<int> { Dlg::IdAddFeature, Dlg::IdEditFeature, Dlg::IdDeleteFeature, Dlg::IdFeatureUp,
                    Dlg::IdAddAttribute }));
            // Row 2 is attribute index 1, the middle of three, which is the one position where
            // both Up and Down are enabled.
            ClickCell(dialog.GetAttributeGrid(), 2, 0);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentAttribute(), 1);
            EXPECT_TRUE(IsEnabled(&dialog, Dlg::IdAttributeUp));
            EXPECT_TRUE(IsEnabled(&dialog, Dlg::IdAttributeDown));
            // The arrow keys move the row; the buttons follow when the key is released.
            UiKeyPress(VK_DOWN);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentAttribute(), 2);
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdAttributeDown));
            // Moves "Fence 3" from index 2 to index 1. The selection goes with the attribute, so
            // the current index becomes 1 and not 2.
            ClickLast(&dialog, Dlg::IdAttributeUp);
        },
        [&] {
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), (std::vector<std::string> { "Fence 1", "Fence 3", "Fence 2" }));
            EXPECT_EQ(dialog.GetCurrentAttribute(), 1);
            ::SetFocus(dialog.GetFeatureGrid().GetSafeHwnd());
            // The key goes to the control with the focus, so the focus is moved to the feature
            // grid first; otherwise the attribute grid would take the key.
            UiKeyPress(VK_UP);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 1);
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), (std::vector<std::string> { "Tree 1", "Tree 2" }));
            // A change of feature refills the attribute grid and drops the old attribute index.
            // Kept, index 1 would silently point at "Tree 2".
            EXPECT_EQ(dialog.GetCurrentAttribute(), -1);
            Render(&dialog, "quorrin_main_window.png");
            boxes.answers = { IDYES };
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// After a deletion the feature before the deleted one becomes current: index 1 gives 0, and index
// 0 gives -1 even though "Fence" is still in the list. The grid highlights no row in the first
// case, so the current index and the highlight have to be checked apart.
TEST_F(FeatureListWindow, DeletingTheSecondOfThreeLeavesTheFirstCurrentAndNothingHighlighted)
{
    Dlg dialog;
    RunSteps({
        [&] {
            // The number is a grid row and so counts from 1: row 2 is Tree, index 1.
            OpenAndClickFeature(dialog, 2);
        },
        [&] { ClickLast(&dialog, Dlg::IdDeleteFeature); },
        [&] {
            EXPECT_EQ(boxes.shown.back().text, "Delete feature?");
            EXPECT_EQ(Column(dialog.GetFeatureGrid(), 0), (std::vector<std::string> { "Manhole", "Fence" }));
            EXPECT_EQ(dialog.GetCurrentFeature(), 0);
            // The attribute grid already shows the feature that became current, although its row
            // is not highlighted.
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), std::vector<std::string> { "Manhole 1" });
            EXPECT_FALSE(AnyRowSelected(dialog.GetFeatureGrid()));
            // Clicks Manhole to select it visibly before the second deletion.
            ClickCell(dialog.GetFeatureGrid(), 1, 0);
        },
        [&] { ClickLast(&dialog, Dlg::IdDeleteFeature); },
        [&] {
            // Deleting the first leaves no feature current.
            EXPECT_EQ(Column(dialog.GetFeatureGrid(), 0), std::vector<std::string> { "Fence" });
            EXPECT_EQ(dialog.GetCurrentFeature(), -1);
            // One row is the heading alone, so the attributes of the deleted feature are gone from
            // the grid.
            EXPECT_EQ(dialog.GetAttributeGrid().GetRowCount(), 1);
            EXPECT_EQ(EnabledButtons(dialog), std::vector<int> { Dlg::IdAddFeature });
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFeatureList().size(), 1u);
}

// Manhole goes from index 0 to 1 to 2. The selection follows it, so the second click on Down moves
// the same feature again, and its single attribute has to travel with it.
TEST_F(FeatureListWindow, MovesFeaturesWithTheirAttributesAndNotPastTheEnds)
{
    Dlg dialog;
    RunSteps({
        [&] {
            OpenAndClickFeature(dialog, 1);
        },
        [&] {
            // The first feature cannot go further up; the button is disabled, so no click could
            // ask for a move before index 0.
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdFeatureUp));
            ClickLast(&dialog, Dlg::IdFeatureDown);
        },
        [&] {
            EXPECT_EQ(Column(dialog.GetFeatureGrid(), 0), (std::vector<std::string> { "Tree", "Manhole", "Fence" }));
            EXPECT_EQ(dialog.GetCurrentFeature(), 1);
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), std::vector<std::string> { "Manhole 1" });
            ClickLast(&dialog, Dlg::IdFeatureDown);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 2);
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdFeatureDown));
            EXPECT_TRUE(IsEnabled(&dialog, Dlg::IdFeatureUp));
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Read from the list itself once the window is closed, so the move is known to have changed
    // the data and not just the rows of the grid.
    EXPECT_EQ(dialog.GetFeatureList()[2].description, "Manhole");
    EXPECT_EQ(dialog.GetFeatureList()[2].attributes.size(), 1u);
}

// Goes through three dialogs on top of the main window: the feature, the attribute type and the
// attribute itself. ActiveDialog picks the one now in front by its class and gives null if another
// kind is there.
TEST_F(FeatureListWindow, AddsAFeatureAndAnAttributeThroughTheirDialogs)
{
    Dlg dialog;
    RunSteps({
        [&] { ClickLast(&dialog, Dlg::IdAddFeature); },
        [&] {
            CFeatureDlg* feature = ActiveDialog<CFeatureDlg>();
            ASSERT_NE(feature, nullptr);
            // Only the description is typed. The database file is left alone to show that it is
            // filled in from the description.
            TypeQueued(feature, CFeatureDlg::IdDescription, "Manhole");
            ClickLast(feature, IDOK);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 0);
            // The database file takes the description as typed, without the capitals that
            // ThreeFeatures gives its own.
            EXPECT_EQ(Column(dialog.GetFeatureGrid(), 1), std::vector<std::string> { "Manhole" });
            ClickLast(&dialog, Dlg::IdAddAttribute);
        },
        [&] {
            CAttributeTypeDlg* type = ActiveDialog<CAttributeTypeDlg>();
            ASSERT_NE(type, nullptr);
            // Choosing the type and pressing OK are two steps, so the choice has been handled
            // before the dialog is closed.
            ClickLast(type, CAttributeTypeDlg::IdTrueFalse);
        },
        [&] { ClickLast(ActiveDialog<CAttributeTypeDlg>(), IDOK); },
        [&] {
            CTrueFalseAttributeDlg* attribute = ActiveDialog<CTrueFalseAttributeDlg>();
            ASSERT_NE(attribute, nullptr);
            TypeQueued(attribute, CAttributeDlg::IdDescription, "Locked");
            ClickLast(attribute, IDOK);
        },
        [&] {
            // The field name was not typed either: "Locked" became LOCKED through the dialog.
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 1), std::vector<std::string> { "LOCKED" });
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 2), std::vector<std::string> { "True/False" });
            EXPECT_EQ(dialog.GetCurrentAttribute(), 0);
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.GetFeatureList().size(), 1u);
    EXPECT_EQ(dialog.GetFeatureList()[0].databaseFile, "Manhole");
}

// Cancelling the attribute dialog adds nothing but still moves the selection to the last
// attribute, here from index 0 to index 1 of Tree's two. Cancelling the type dialog before it
// leaves the selection where it is. Both are checked for the four attribute kinds.
TEST_F(FeatureListWindow, CancelledAttributeDialogsStillSelectTheLastAttribute)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        Dlg dialog;
        RunSteps({
            [&] {
                OpenAndClickFeature(dialog, 2);
            },
            [&] {
                // Selects the first attribute, so that a later index of 1 can only come from the
                // cancelled dialog.
                ClickCell(dialog.GetAttributeGrid(), 1, 0);
            },
            [&] {
                EXPECT_EQ(dialog.GetCurrentAttribute(), 0);
                ClickLast(&dialog, Dlg::IdAddAttribute);
            },
            [&] { ClickLast(ActiveDialog<CAttributeTypeDlg>(), CAttributeTypeDlg::IdNumeric + kind); },
            [&] { ClickLast(ActiveDialog<CAttributeTypeDlg>(), IDOK); },
            [&] {
                CDialog* attribute = ActiveDialog<CDialog>();
                ASSERT_NE(attribute, nullptr);
                // Any attribute dialog will do, as the class differs with the kind; the cast rules
                // out that the type dialog is still in front.
                EXPECT_NE(dynamic_cast<CAttributeDlg*>(attribute), nullptr);
                ClickLast(attribute, IDCANCEL);
            },
            [&] {
                EXPECT_EQ(dialog.GetCurrentAttribute(), 1);
                EXPECT_EQ(dialog.GetFeatureList()[1].attributes.size(), 2u);
                ClickLast(&dialog, Dlg::IdAddAttribute);
            },
            // Cancelling the type dialog changes nothing.
            [&] { ClickLast(ActiveDialog<CAttributeTypeDlg>(), IDCANCEL); },
            [&] {
                EXPECT_EQ(dialog.GetCurrentAttribute(), 1);
                ClickLast(&dialog, IDOK);
            },
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Clears away what this pass left, so ActiveDialog in the next pass cannot find a window
        // of the one before.
        UiDestroyAllWindows();
    }
}

// Deleting an attribute leaves none current, unlike deleting a feature, which makes the one before
// it current. "Fence 1" is first moved to index 1, so that there would be an attribute before it
// to select.
TEST_F(FeatureListWindow, DeletesAndMovesAttributes)
{
    Dlg dialog;
    RunSteps({
        [&] {
            OpenAndClickFeature(dialog, 3);
        },
        [&] { ClickCell(dialog.GetAttributeGrid(), 1, 0); },
        [&] {
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdAttributeUp));
            ClickLast(&dialog, Dlg::IdAttributeDown);
        },
        [&] {
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), (std::vector<std::string> { "Fence 2", "Fence 1", "Fence 3" }));
            EXPECT_EQ(dialog.GetCurrentAttribute(), 1);
            ClickLast(&dialog, Dlg::IdDeleteAttribute);
        },
        [&] {
            EXPECT_EQ(boxes.shown.back().text, "Delete attribute?");
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), (std::vector<std::string> { "Fence 2", "Fence 3" }));
            EXPECT_EQ(dialog.GetCurrentAttribute(), -1);
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdEditAttribute));
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// One list goes through a save, a clearing, a refused overwrite and an open. The list in the
// window is empty at the time of the refused overwrite, so a file that had been written after all
// would show up as an empty list at the end.
TEST_F(FeatureListWindow, SavesThroughTheSaveDialogAndOpensThroughTheOpenDialog)
{
    const CString saved = folder.File("saved.fea");
    Dlg dialog;
    RunSteps({
        [&] {
            dialog.OpenFeatureListFile(listPath);
            ClickLast(&dialog, Dlg::IdSaveFeatureList);
        },
        [&] {
            CFileDialog* save = ActiveDialog<CFileDialog>();
            ASSERT_NE(save, nullptr);
            // A new file: the default extension is added.
            TypeQueued(save, CFileDialog::IdName, (folder.Path() + "/saved").c_str());
            ClickLast(save, IDOK);
        },
        [&] {
            EXPECT_EQ(Caption(&dialog), "Bramblecote Quorrin - saved.fea");
            ClickLast(&dialog, Dlg::IdNewFeatureList);
        },
        [&] {
            // The question was answered by default and the list cleared. The file saved a moment
            // ago is not touched by this.
            EXPECT_EQ(boxes.shown.back().text, "Delete feature list");
            EXPECT_TRUE(dialog.GetFeatureList().empty());
            ClickLast(&dialog, Dlg::IdSaveFeatureList);
        },
        [&] {
            // Replacing a file asks first; No keeps the dialog open.
            boxes.answers = { IDNO };
            TypeQueued(ActiveDialog<CFileDialog>(), CFileDialog::IdName, (folder.Path() + "/saved.fea").c_str());
            ClickLast(ActiveDialog<CFileDialog>(), IDOK);
        },
        [&] {
            // The same save dialog is still up after No, so another name could be typed; the test
            // cancels it instead.
            ASSERT_NE(ActiveDialog<CFileDialog>(), nullptr);
            EXPECT_NE(std::string(boxes.shown.back().text).find("already exists"), std::string::npos);
            ClickLast(ActiveDialog<CFileDialog>(), IDCANCEL);
        },
        [&] { ClickLast(&dialog, Dlg::IdOpenFeatureList); },
        [&] {
            CFileDialog* open = ActiveDialog<CFileDialog>();
            ASSERT_NE(open, nullptr);
            // A missing file is reported by the open dialog, which stays open. The next step types
            // the right name into the same dialog.
            TypeQueued(open, CFileDialog::IdName, (folder.Path() + "/missing.fea").c_str());
            ClickLast(open, IDOK);
        },
        [&] {
            EXPECT_NE(std::string(boxes.shown.back().text).find("File not found"), std::string::npos);
            TypeQueued(ActiveDialog<CFileDialog>(), CFileDialog::IdName, (folder.Path() + "/saved.fea").c_str());
            ClickLast(ActiveDialog<CFileDialog>(), IDOK);
        },
        [&] {
            // Shows both that the open filled the emptied list again and that the refused
            // overwrite left saved.fea alone.
            EXPECT_EQ(dialog.GetFeatureList(), ThreeFeatures());
            boxes.answers = { IDYES };
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(saved, bytes));
    EXPECT_EQ(bytes, WriteFeatureListText(ThreeFeatures()));
}

// Leaving a new file or a new list part way: Cancel in the save dialog (a
// name already typed) and No to clearing the list are no errors; no file
// is made, nothing else is said, and the list and its caption stay.
TEST_F(FeatureListWindow, CancellingSaveOrNewMakesNothingAndChangesNothing)
{
    // The button starts the action, and the boxes named in "said" are the full set expected.
    // Saving raises no box, because Cancel comes before any file is looked at.
    struct Case {
        const char* what;
        int button;
        std::vector<std::string> said;
    } cases[] = {
        { "save", Dlg::IdSaveFeatureList, {} },
        { "new list", Dlg::IdNewFeatureList, { "Delete feature list" } },
    };
    // Takes the names as a set, since a directory is listed in no fixed order. Comparing before
    // and after would also reveal a temporary file left behind.
    auto names = [this] {
        std::set<std::string> held;
        for (const auto& entry : std::filesystem::directory_iterator(OsPath(folder.Path())))
            held.insert(entry.path().filename().string());
        return held;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        // Only the new list case uses this No. In the save case it stays unused.
        boxes.answers = { IDNO };
        const std::set<std::string> before = names();
        Dlg dialog;
        CString captionBefore, captionAfter;
        RunSteps({
            [&] {
                dialog.OpenFeatureListFile(listPath);
                dialog.GetWindowText(captionBefore);
                ClickLast(&dialog, c.button);
            },
            [&] {
                // Does its work in the save case alone. Clearing the list opens no file dialog, so
                // that case passes through this step with nothing to do.
                if (CFileDialog* save = ActiveDialog<CFileDialog>()) {
                    TypeQueued(save, CFileDialog::IdName, (folder.Path() + "/fresh").c_str());
                    ClickLast(save, IDCANCEL);
                }
            },
            [&] {
                EXPECT_EQ(ActiveDialog<CFileDialog>(), nullptr);
                dialog.GetWindowText(captionAfter);
                EXPECT_EQ(dialog.GetFeatureList(), ThreeFeatures());
                EXPECT_EQ(BoxTexts(), c.said);
                // Ends the dialog directly and not by the OK button, which would ask the exit
                // question. In the save case the unused No would answer it and keep the window
                // open.
                dialog.EndDialog(IDCANCEL);
            },
        });
        dialog.DoModal();
        EXPECT_EQ(captionAfter, captionBefore);
        EXPECT_EQ(names(), before);
    }
}

// A save the disk refuses at any step, over the file the list came from or
// as a new file: the file stays as it was (or is not made), and the message
// names it and says what it holds.
TEST_F(FeatureListWindow, AFailedSaveSaysWhatTheFileHoldsAndKeepsTheCaption)
{
    // A fault to bring about and the target it strikes. Write, sync and rename are the separate
    // points at which a save can fail, and Half stands beside Once for the write.
    struct Case {
        FileOp kind;
        FailingFileOp::Mode mode;
        bool overTheOpenFile;
    };
    const Case cases[] = {
        { FileOp::Write, FailingFileOp::Mode::Once, true },
        { FileOp::Write, FailingFileOp::Mode::Half, true },
        { FileOp::Sync, FailingFileOp::Mode::Once, true },
        { FileOp::Rename, FailingFileOp::Mode::Sticky, true },
        { FileOp::Write, FailingFileOp::Mode::Half, false },
        { FileOp::Rename, FailingFileOp::Mode::Once, false },
    };
    std::string before;
    // The bytes on the disk are kept, not the parsed list, so even a change that reads back as the
    // same list would be noticed.
    ASSERT_TRUE(ReadWholeFile(listPath, before));
    Dlg dialog;
    // All cases run in one step on one window, so a failed save must also leave the dialog fit for
    // the next attempt.
    RunSteps({ [&] {
        dialog.OpenFeatureListFile(listPath);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(FailingFileOp::KindName(c.kind)) + " fails " + FailingFileOp::ModeName(c.mode)
                + (c.overTheOpenFile ? " over the open file" : " as a new file"));
            const CString target = c.overTheOpenFile ? listPath : folder.File("other.fea");
            boxes.shown.clear();
            {
                // The inner block limits the life of the fault to the save. The file is read back
                // after it, with the fault object gone.
                FailingFileOp fault(c.kind, 1, c.mode);
                EXPECT_FALSE(dialog.SaveFeatureListTo(target));
                // Without this a save refused for some other reason would look like the failure
                // that was meant.
                EXPECT_TRUE(fault.Fired());
            }
            // The caption names the list that was opened, even when the failed target was
            // other.fea. It may change only when a save succeeds.
            EXPECT_EQ(Caption(&dialog), "Bramblecote Quorrin - three.fea");
            std::string now;
            if (c.overTheOpenFile) {
                ASSERT_TRUE(ReadWholeFile(target, now));
                EXPECT_EQ(now, before);
            } else {
                // The file cannot be read because it does not exist, which agrees with "No file
                // was made." in the message.
                EXPECT_FALSE(ReadWholeFile(target, now));
            }
            // Exactly one box per failed save; the list was emptied at the start of the case.
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(std::string(boxes.shown[0].text),
                "The feature list " + std::string(target) + " could not be written: No space left on device. "
                    + (c.overTheOpenFile ? "The file holds what it held before the save." : "No file was made."));
        }
        ClickLast(&dialog, IDOK);
    } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(FeatureListWindow, AnUnreadableFileGivesAnEmptyListAndSaysSo)
{
    Dlg dialog;
    RunSteps({ [&] {
        dialog.OpenFeatureListFile(folder.File("nothing.fea"));
        // The window takes the name of the file even though nothing could be read from it, so the
        // caption and the empty list belong together.
        EXPECT_EQ(Caption(&dialog), "Bramblecote Quorrin - nothing.fea");
        EXPECT_TRUE(dialog.GetFeatureList().empty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(std::string(boxes.shown[0].text).find("cannot be read"), std::string::npos);
        ClickLast(&dialog, IDOK);
    } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// A list cut short or with a feature left out says so as it opens, before
// a save could write what is shown over it; a UTF-16 list of another
// program opens whole.
TEST_F(FeatureListWindow, AListNotReadWholeSaysSoAsItOpensAndAUtf16ListOpensWhole)
{
    const std::string whole = WriteFeatureListText(ThreeFeatures());
    // Everything from the third heading on is dropped, the end mark included. Features 1 and 2 are
    // complete, so two are kept.
    const std::string cut = whole.substr(0, whole.find("$F3"));
    std::string gap = whole;
    // With $F2 turned into $F7 the reader still waits for number 2. It takes neither $F7 nor the
    // $F3 after it, and one feature of three is left.
    gap.replace(gap.find("$F2"), 3, "$F7");
    // FF FE is the byte order mark of little-endian UTF-16. Each character is followed by a zero
    // byte, which is a correct conversion because the list holds only ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : whole) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string bytes;
        size_t features;
        const char* named; // null: no message
    };
    const Case cases[] = {
        { "cut.fea", cut, 2, "it was cut short" },
        { "gap.fea", gap, 1, "the feature heading $F7 is out of order" },
        { "wide.fea", utf16, 3, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the dialog opens it.
        std::ofstream(folder.File(c.name).str(), std::ios::binary) << c.bytes;
        Dlg dialog;
        RunSteps({ [&] {
            dialog.OpenFeatureListFile(folder.File(c.name));
            EXPECT_EQ(dialog.GetFeatureList().size(), c.features);
            if (c.named == nullptr) {
                EXPECT_TRUE(boxes.shown.empty());
                // For the UTF-16 file the count alone would not show damaged text, so the whole
                // list is compared.
                EXPECT_EQ(dialog.GetFeatureList(), ThreeFeatures());
            } else {
                ASSERT_EQ(boxes.shown.size(), 1u);
                const std::string text = boxes.shown[0].text.str();
                EXPECT_NE(text.find("was not read whole"), std::string::npos) << text;
                EXPECT_NE(text.find(c.named), std::string::npos) << text;
            }
            boxes.answers = { IDYES };
            ClickLast(&dialog, IDOK);
        } });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
}

// A list the field program could not keep whole is not saved: the Save
// button names every reason and the file on the disk stays as it was.
TEST_F(FeatureListWindow, AListTheFieldProgramCannotKeepIsNotSavedAndEachReasonIsNamed)
{
    // Builds one list with several separate faults, so that a check that stops at the first would
    // leave later names out of the message.
    FeatureList awkward = ThreeFeatures();
    awkward[1].description = "Manhole"; // a feature twice
    // Manhole has MANHOLE as its file. The lower case spelling shows that the names are compared
    // without regard to case.
    awkward[2].databaseFile = "manhole"; // and a table shared
    AttributeItem owner = AttributeItem::MakeNew(AttributeKind::Text);
    owner.description = "Owner's name";
    // Set by hand, because MakeDatabaseField would drop the apostrophe and give OWNERS_NAM.
    owner.databaseField = "OWNER'S_NA";
    owner.Text().maximumLength = 300;
    awkward[0].attributes.push_back(owner);
    AttributeItem diameter = AttributeItem::MakeNew(AttributeKind::Numeric);
    diameter.description = "Pipe diameter";
    diameter.databaseField = "PIPE_DIAME";
    // The order is minimum, maximum, decimal places, default. 1e15 at 6 places is 16 digits, a
    // point and 6 decimals, already 23 characters; the message below counts 24 for the range.
    diameter.Numeric() = { 0.0, 1e15, 6, 0.0 };
    awkward[0].attributes.push_back(diameter);
    // push_back copied the first attribute, so the object can be changed and added again. It keeps
    // PIPE_DIAME, and its small range leaves the shared field as its only fault.
    diameter.description = "Pipe diameter 2";
    diameter.Numeric() = { 0.0, 10.0, 2, 0.0 };
    awkward[0].attributes.push_back(diameter);
    const CString path = folder.File("awkward.fea");
    // SaveFeatureListFile takes this list without complaint; the refusal belongs to the Save
    // button of the dialog. That is how such a file can get onto the disk for this test.
    ASSERT_TRUE(SaveFeatureListFile(path, awkward));
    const CString target = folder.File("target.fea");
    // The target starts with a good list, so an overwrite would show in its bytes at the end.
    ASSERT_TRUE(SaveFeatureListFile(target, ThreeFeatures()));

    Dlg dialog;
    RunSteps({
        [&] {
            dialog.OpenFeatureListFile(path);
            EXPECT_TRUE(boxes.shown.empty());
            ClickLast(&dialog, Dlg::IdSaveFeatureList);
        },
        [&] {
            // Two answers in order: Yes to replacing target.fea, then OK to the message that
            // refuses the save.
            boxes.answers = { IDYES, IDOK };
            TypeQueued(ActiveDialog<CFileDialog>(), CFileDialog::IdName, target.c_str());
            ClickLast(ActiveDialog<CFileDialog>(), IDOK);
        },
        [&] {
            ASSERT_FALSE(boxes.shown.empty());
            // The last box is the refusal, as the question about replacing the file came before
            // it. One message has to hold all the reasons.
            const std::string text = boxes.shown.back().text.str();
            for (const char* named : { "The feature list is not saved", "\"Manhole\" is in the list twice",
                     "share the database file manhole", "OWNER'S_NA, which a table cannot take",
                     "takes up to 300 characters", "needs 24 characters for its range",
                     "\"Pipe diameter\" and \"Pipe diameter 2\" share the database field PIPE_DIAME" })
                EXPECT_NE(text.find(named), std::string::npos) << named << " in\n" << text;
            boxes.answers = { IDYES };
            ClickLast(&dialog, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(target, bytes));
    EXPECT_EQ(bytes, WriteFeatureListText(ThreeFeatures()));
}

TEST_F(FeatureListWindow, HelpWithoutItsFileSaysSo)
{
    Dlg dialog;
    RunSteps({ [&] {
        // Click and not ClickLast, since this step goes on afterwards: the help button and F1 are
        // both tried before the boxes are counted.
        Click(&dialog, Dlg::IdHelp);
        // F1 asks for the topic of the control that has the focus.
        ::SetFocus(dialog.GetFeatureGrid().GetSafeHwnd());
        UiKeyPress(VK_F1);
        UiPumpUntilIdle();
        ASSERT_EQ(boxes.shown.size(), 2u);
        for (const auto& box : boxes.shown)
            EXPECT_NE(std::string(box.text).find(".htm was not found"), std::string::npos);
        ClickLast(&dialog, IDOK);
    } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// The desktop's opener (xdg-open) is replaced by a script on the PATH that
// records what it was given.
TEST_F(FeatureListWindow, HelpOpensTheHelpFileAndF1TheControlsTopic)
{
    const std::string root(folder.Path().c_str());
    // All paths lie in the test's own folder, so the script, its record and the help file stay out
    // of the real system.
    const std::string bin = root + "/bin";
    ::mkdir(bin.c_str(), 0755);
    const std::string record = root + "/opened.txt";
    // The script writes its arguments to a .part file and then renames it. The test, which polls
    // for the record, therefore sees no file or a finished one, but not half a line.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record << ".part' && mv '" << record
                                      << ".part' '" << record << "'\n";
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const CString previousFolder = ApplicationFolder();
    SetApplicationFolder(folder.Path());
    // Asked for after the application folder has been changed, so the help file is made and looked
    // up in the test folder.
    const CString help = QuorrinHelpFile();
    std::ofstream(OsPath(help)) << "<html></html>";
    // The old PATH is kept to be put back later. The null check matters because a std::string must
    // not be built from a null pointer.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    // The opener runs as a separate process, so its record is awaited: up to 500 tries with 10 ms
    // between them, about five seconds. The record is removed after reading, so the next call
    // cannot pick up the earlier one. An empty result means nothing arrived in time.
    auto opened = [&] {
        std::string line;
        for (int i = 0; i < 500 && line.empty(); ++i) {
            std::ifstream in(record);
            std::getline(in, line);
            if (line.empty())
                ::usleep(10000);
        }
        ::unlink(record.c_str());
        return line;
    };
    std::string contents;
    std::string topic;
    Dlg dialog;
    RunSteps({ [&] {
        Click(&dialog, Dlg::IdHelp);
        // Read before F1 is pressed, since the second run of the script would replace the first
        // record.
        contents = opened();
        ::SetFocus(dialog.GetFeatureGrid().GetSafeHwnd());
        UiKeyPress(VK_F1);
        UiPumpUntilIdle();
        topic = opened();
        ClickLast(&dialog, IDOK);
    } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ::setenv("PATH", path.c_str(), 1);
    // PATH and the application folder hold for the whole process, so both are put back before the
    // next test.
    SetApplicationFolder(previousFolder);
    // The button hands over the plain path of the file, while F1 hands over a file URL, which is
    // needed to carry the topic after the '#'.
    EXPECT_EQ(contents, OsPath(help));
    EXPECT_EQ(topic, "file://" + OsPath(help) + "#topic1006");
    EXPECT_EQ(BoxTexts(), std::vector<std::string> { "Exit application?" });
}

} // namespace quorrin
