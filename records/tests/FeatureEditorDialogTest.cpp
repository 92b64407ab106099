// The feature editor as the store-point dialog opens it: the attribute entry
// dialog driven by hand, then the point's record checked in the feature
// tables.
#include "DialogTestSupport.h"

#include "measure/CAttributeEntryDlg.h"
#include "platform/dbf/Field4.h"
#include "records/CFeatureList.h"
#include "records/tests/FigureFixture.h"
#include "shell/DbfContext.h"

#include <filesystem>

namespace kw_feature_editor_dialog_test {

// Drives the attribute entry dialog through scripted steps and compares what it showed, and what
// was stored, with the feature tables on disk. A test parses a ".fea" list, queues its steps, then
// calls EditPointAttributes, which runs the dialog and the steps inside it before returning. The
// dialog leaves its choice and values in the list; StorePointAttributes then writes them to the
// DBF tables. So the steps must be queued before the opening, and the captured locals are read
// after it.
std::string Fixture(const char* name)
{
    return std::string(KW_TESTDATA) + "/features/" + name;
}

class FeatureEditor : public FigureFixture {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        FigureFixture::SetUp();
        // Connects the list to the real dialog: EditPointAttributes opens it through this runner,
        // so a test gets its choice from the dialog's controls and not from SetSelectedFeature.
        list.SetEntryDialogRunner(&CAttributeEntryDlg::RunForFeatureList);
    }
    void TearDown() override
    {
        // The windows go, and their pending messages are handled, while the manual clock is still
        // on and the base fixture's project still stands.
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        FigureFixture::TearDown();
    }

    // The records of a feature table: NAME and one field's text.
    std::vector<std::pair<std::string, std::string>> Records(const char* table, const char* field)
    {
        std::vector<std::pair<std::string, std::string>> records;
        Data4 data(app->GetDbfContext()->GetCode4(), PathOf(table).c_str());
        // A table that is missing or does not open gives an empty result, the same as a table
        // without records. A test that expects no records cannot tell these apart.
        if (!data.isValid())
            return records;
        Field4 name(data, "NAME");
        Field4 value(data, field);
        // An empty table ends the loop at once, and an error from skip ends it with the records
        // read so far.
        for (int rc = data.top(); rc == r4success && !data.eof(); rc = data.skip())
            records.emplace_back(std::string(CFeatureList::FieldText(name.str(), 0)),
                std::string(CFeatureList::FieldText(value.str(), 0)));
        data.close();
        return records;
    }

    static std::string Text(CWnd& wnd)
    {
        CString text;
        wnd.GetWindowText(text);
        return std::string(text);
    }

    // Inside the dialog: types `text` into the value cell of grid row `row`
    // (a click starts the cell's edit).
    // (input is handled when the loop runs: the typing is the next step).
    using Steps = std::vector<std::function<void()>>;
    // The dialog is looked up inside each step because it does not exist yet when the list of
    // steps is built. Row and text are captured by value, since the steps run after this call has
    // returned.
    static Steps TypeInto(int row, std::string text)
    {
        return { [row] { ClickCell(ActiveDialog<CAttributeEntryDlg>()->GetGrid(), row, 1); },
            [row, text] {
                CGridCtrl& grid = ActiveDialog<CAttributeEntryDlg>()->GetGrid();
                // A failed ASSERT leaves only this step; the steps after it and the test body
                // still run.
                ASSERT_TRUE(grid.IsEditing()) << row;
                grid.GetEditWnd()->SetWindowText(text.c_str());
                grid.EndEditing();
            } };
    }
    // Joins two scripts in order, a before b. `a` is a copy, so the caller's list is unchanged and
    // calls can be nested.
    static Steps Then(Steps a, const Steps& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    static void ClickOk() { ActiveDialog<CAttributeEntryDlg>()->GetButton1()->SendMessage(BM_CLICK); }
    static void ClickCancel() { ActiveDialog<CAttributeEntryDlg>()->GetButton2()->SendMessage(BM_CLICK); }

    RecordedBoxes shownBoxes;
    CFeatureList list;
};

TEST_F(FeatureEditor, NewPointOffersItsFeatureWithDefaultsAndStoresTheEnteredValues)
{
    ASSERT_EQ(list.Parse(Fixture("trees.fea").c_str()), 1);
    std::string feature, caption;
    std::vector<std::string> values;
    int checked = -1;
    // Only queued here; nothing runs until EditPointAttributes below opens the dialog.
    RunSteps(Then(Then({ [&] {
                                 auto* dlg = ActiveDialog<CAttributeEntryDlg>();
                                 ASSERT_NE(dlg, nullptr);
                                 caption = std::string(dlg->GetCaption());
                                 feature = Text(dlg->GetFeatureBox());
                                 for (int row = 0; row < dlg->GetGrid().GetRowCount(); ++row)
                                     values.push_back(std::string(dlg->GetGrid().GetItemText(row, 1)));
                                 checked = dlg->GetCheck(3);
                             } },
                       TypeInto(0, "Beech")), // Species
        {
        [&] { ClickCell(ActiveDialog<CAttributeEntryDlg>()->GetGrid(), 2, 1); }, // Condition's list
        [&] {
            auto* dlg = ActiveDialog<CAttributeEntryDlg>();
            ASSERT_TRUE(dlg->GetMenuCell().IsWindowVisible());
            UiKeyPress(VK_DOWN); // Fair to Poor
        },
        [&] {
            auto* dlg = ActiveDialog<CAttributeEntryDlg>();
            EXPECT_TRUE(
                UiRenderWindowToPng(dlg->GetSafeHwnd(), TestOutputPath("feature_editor.png").c_str()));
            // OK is pressed with the list's new choice not confirmed by any other key; the
            // CONDITION check below expects "Poor" all the same.
            dlg->GetButton1()->SendMessage(BM_CLICK);
        },
    }));
    list.EditPointAttributes(0, "10", "tree");
    EXPECT_EQ(caption, "Point 10");
    EXPECT_EQ(feature, "Tree"); // the description, matched ignoring case
    // Species is required: no default shown for it.
    EXPECT_EQ(values, (std::vector<std::string> { "", "10.00", "Fair", "" }));
    EXPECT_EQ(checked, 1); // Protected, checked by default
    EXPECT_EQ(list.GetSelectedFeature(), 0);
    list.StorePointAttributes("10");
    EXPECT_EQ(Records("TREES.dbf", "SPECIES"),
        (std::vector<std::pair<std::string, std::string>> { { "10", "Beech" } }));
    EXPECT_EQ(Records("TREES.dbf", "CONDITION"),
        (std::vector<std::pair<std::string, std::string>> { { "10", "Poor" } }));
    EXPECT_TRUE(shownBoxes.shown.empty());
}

TEST_F(FeatureEditor, CancelLeavesThePointsRecordAsItWas)
{
    ASSERT_EQ(list.Parse(Fixture("trees.fea").c_str()), 1);
    RunSteps(Then(TypeInto(0, "Oak"), { ClickOk }));
    list.EditPointAttributes(0, "10", "Tree");
    list.StorePointAttributes("10");
    // Makes sure there is a stored record, so that the comparison after the cancel has something
    // to protect.
    ASSERT_EQ(Records("TREES.dbf", "SPECIES").size(), 1u);

    // Opened for the stored point, changed, cancelled: nothing changes.
    RunSteps(Then(TypeInto(0, "Elm"), { ClickCancel }));
    list.EditPointAttributes(1, "10", "");
    // Cancel gives -2, not -1: -1 means no feature and would make the store below remove the
    // point's record.
    EXPECT_EQ(list.GetSelectedFeature(), -2);
    list.StorePointAttributes("10");
    EXPECT_EQ(Records("TREES.dbf", "SPECIES"),
        (std::vector<std::pair<std::string, std::string>> { { "10", "Oak" } }));
}

TEST_F(FeatureEditor, ExistingPointShowsItsRecordAndMovesToTheNewFeature)
{
    ASSERT_EQ(list.Parse(Fixture("trees.fea").c_str()), 1);
    RunSteps(Then(TypeInto(0, "Ash"), { ClickOk }));
    list.EditPointAttributes(0, "10", "Tree");
    list.StorePointAttributes("10");

    std::string shownFeature, shownSpecies;
    RunSteps({
        [&] {
            auto* dlg = ActiveDialog<CAttributeEntryDlg>();
            shownFeature = Text(dlg->GetFeatureBox());
            shownSpecies = std::string(dlg->GetGrid().GetItemText(0, 1));
            // The key goes to the window with the focus, so the feature box must have it first.
            // Each key press gets its own step, to be handled before the next.
            dlg->GetFeatureBox().SetFocus();
            UiKeyPress(VK_DOWN); // Tree to Fence
        },
        [&] { UiKeyPress(VK_DOWN); }, // Fence to Pole
        [&] { ActiveDialog<CAttributeEntryDlg>()->GetButton1()->SendMessage(BM_CLICK); },
    });
    list.EditPointAttributes(1, "10", "");
    EXPECT_EQ(shownFeature, "Tree");
    EXPECT_EQ(shownSpecies, "Ash"); // read back from the point's record
    list.StorePointAttributes("10");
    // Pole is feature 2, so the store must both add the record there and take it out of the Tree
    // table.
    EXPECT_TRUE(Records("TREES.dbf", "SPECIES").empty());
    EXPECT_EQ(Records("Pole.dbf", "OWNER").size(), 1u);
}

TEST_F(FeatureEditor, SecondOpeningForTheSameNewPointKeepsTheFirstChoice)
{
    ASSERT_EQ(list.Parse(Fixture("trees.fea").c_str()), 1);
    RunSteps(Then(Then({ [&] {
                                 auto* dlg = ActiveDialog<CAttributeEntryDlg>();
                                 dlg->GetFeatureBox().SetFocus();
                                 UiKeyPress(VK_DOWN);
                             },
                           [&] { UiKeyPress(VK_DOWN); } }, // Tree, Fence, Pole
                       TypeInto(0, "Telecom")),
        { ClickOk }));
    // Nothing is stored between the two openings: the choice and the owner can come back only from
    // what the list keeps in memory. The code "tree" alone would offer Tree again.
    list.EditPointAttributes(0, "11", "tree");
    std::string feature, owner;
    RunSteps({ [&] {
        auto* dlg = ActiveDialog<CAttributeEntryDlg>();
        feature = Text(dlg->GetFeatureBox());
        owner = std::string(dlg->GetGrid().GetItemText(0, 1));
        dlg->GetButton1()->SendMessage(BM_CLICK);
    } });
    list.EditPointAttributes(0, "11", "tree");
    EXPECT_EQ(feature, "Pole");
    EXPECT_EQ(owner, "Telecom");
}

TEST_F(FeatureEditor, ValuesOkCannotTakeAreRefusedWithAMessage)
{
    ASSERT_EQ(list.Parse(Fixture("trees.fea").c_str()), 1);
    bool stillOpen = false;
    // The species is valid here, so the first OK can fail only on 200 > 150.
    Steps steps = Then(TypeInto(0, "Elm"), TypeInto(1, "200")); // Trunk Dia, 0 to 150
    steps = Then(steps, { ClickOk, [&] { stillOpen = ActiveDialog<CAttributeEntryDlg>() != nullptr; } });
    // The diameter is put right before the species is emptied, so the second OK meets just the
    // missing value.
    steps = Then(Then(steps, TypeInto(1, "20")), TypeInto(0, "")); // Species, required
    // The refused OK leaves the dialog open; Cancel closes it so that EditPointAttributes can
    // return.
    steps = Then(steps, { ClickOk, ClickCancel });
    RunSteps(steps);
    list.EditPointAttributes(0, "12", "Tree");
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(shownBoxes.shown.size(), 2u);
    EXPECT_EQ(shownBoxes.shown[0].text, "Value greater than maximum (150.00).");
    EXPECT_EQ(shownBoxes.shown[0].caption, "Trunk Dia");
    EXPECT_EQ(shownBoxes.shown[1].text, "Attribute requires a value");
    EXPECT_EQ(shownBoxes.shown[1].caption, "Species Name");
    EXPECT_EQ(list.GetSelectedFeature(), -2);
}

TEST_F(FeatureEditor, TableNameReachingOutsideTheProjectIsRefusedInTheDialog)
{
    ASSERT_EQ(list.Parse(Fixture("bad_table.fea").c_str()), 1);
    // Loading this list already reports the bad table name; that message is dropped so that only
    // the dialog's own is counted.
    shownBoxes.shown.clear();
    bool stillOpen = false;
    RunSteps({
        [&] {
            auto* dlg = ActiveDialog<CAttributeEntryDlg>();
            dlg->GetFeatureBox().SetFocus();
            // The box has <None> ahead of the features, so its entry 1 is feature 0 (Evil) and
            // entry 2 is feature 1 (Good).
            UiKeyPress(VK_DOWN); // <None> to Evil
        },
        [&] { ActiveDialog<CAttributeEntryDlg>()->GetButton1()->SendMessage(BM_CLICK); },
        [&] {
            auto* dlg = ActiveDialog<CAttributeEntryDlg>();
            stillOpen = dlg != nullptr;
            ASSERT_NE(dlg, nullptr);
            dlg->GetFeatureBox().SetFocus();
            UiKeyPress(VK_DOWN); // Evil to Good
        },
        [&] { ActiveDialog<CAttributeEntryDlg>()->GetButton1()->SendMessage(BM_CLICK); },
    });
    list.EditPointAttributes(0, "1", "");
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(shownBoxes.shown.size(), 1u);
    EXPECT_NE(shownBoxes.shown[0].text.find("\"../outside\" cannot name a file of the project folder"),
        std::string::npos);
    EXPECT_EQ(list.GetSelectedFeature(), 1);
    list.StorePointAttributes("1");
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    // "../outside" taken from the project folder would land in its parent, so that is where a
    // stray file would show.
    EXPECT_FALSE(std::filesystem::exists(parent + "/outside.dbf"));
    // Shows that the store did run, so the missing outside.dbf is not just the result of nothing
    // being written.
    EXPECT_TRUE(std::filesystem::exists(PathOf("GOODTBL.dbf")));
}

} // namespace kw_feature_editor_dialog_test
using namespace kw_feature_editor_dialog_test;
