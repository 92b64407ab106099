// GIS attribute entry over a feature of every attribute type: what the
// grid shows, the values OK accepts or refuses (with the attribute's name
// as the title), "<None>" and Cancel.
#include "MeasureTestSupport.h"

#include "measure/CAttributeEntryDlg.h"
#include "records/CFeatureList.h"
#include "records/tests/DialogTestSupport.h"

namespace kw_attribute_entry_test {

#ifndef KW_TESTDATA
// The build may name the test data folder. Without that the path is relative to the directory the
// tests are run from.
#define KW_TESTDATA "testdata"
#endif

// Each test queues its steps with RunSteps first and then calls EditPointAttributes, which runs
// the dialog. The steps work on the open dialog, so they have to be queued before the call that
// opens it.
class AttributeEntry : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        // A failed assertion here ends SetUp and the test body is not run, so no test works on a
        // list that did not parse.
        ASSERT_EQ(list.Parse((std::string(KW_TESTDATA) + "/features/attribute_types.fea").c_str()), 1);
        // EditPointAttributes reaches the dialog through this hook, so it is set before a test can
        // call it.
        list.SetEntryDialogRunner(&CAttributeEntryDlg::RunForFeatureList);
    }
    // Looked up again in each step rather than kept, as the dialog exists only while the entry
    // runs. Null after OK means that the values were accepted.
    static CAttributeEntryDlg* Dialog() { return ActiveDialog<CAttributeEntryDlg>(); }
    using Steps = std::vector<std::function<void()>>;
    // A click starts the value cell's edit (input is handled when the loop
    // runs: the typing is the next step).
    static Steps TypeInto(int row, std::string text)
    {
        // The row and the text are captured by value, since the steps run after this function has
        // returned.
        return { [row] { ClickCell(Dialog()->GetGrid(), row, 1); },
            [row, text] {
                CGridCtrl& grid = Dialog()->GetGrid();
                // A failure here leaves only this step: the typing is skipped, while the steps
                // after it still run.
                ASSERT_TRUE(grid.IsEditing()) << row;
                grid.GetEditWnd()->SetWindowText(text.c_str());
                grid.EndEditing();
            } };
    }
    // The click and each Down key are separate steps, so one key is handled before the next is
    // sent: 3 downs make four steps. No Enter follows, so the choice has to hold when the next
    // step clicks elsewhere.
    static Steps ChooseMenu(int row, int downs)
    {
        Steps steps { [row] { ClickCell(Dialog()->GetGrid(), row, 1); } };
        for (int i = 0; i < downs; ++i)
            steps.push_back([] { UiKeyPress(VK_DOWN); });
        return steps;
    }
    // Joins two sequences in the order they are to run. The first is taken by value, so calls can
    // be nested without changing the steps passed in.
    static Steps Then(Steps a, const Steps& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // Rows of "Survey Mark".
    enum { Depth = 0, Height = 1, Owner = 2, Kind = 3, Found = 4, Public = 5 };

    // The result refers to one static copy that the next call overwrites, so a value must be read
    // before Attribute is called again.
    const AttributeDef& Attribute(int feature, int row)
    {
        FeatureDef def;
        list.GetFeature(def, feature);
        static AttributeDef copy;
        copy = (*def.attributes)[static_cast<size_t>(row)];
        return copy;
    }
    // Joins title and text, as in "Depth: Value less than minimum (0.00).", so that one comparison
    // checks both, and also the number and order of the messages.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const auto& box : scripted.shown)
            titles.push_back(std::string(box.caption) + ": " + std::string(box.text));
        return titles;
    }
    // Made and parsed anew for each test, because accepted values stay in the list and would
    // otherwise carry over into the next test.
    CFeatureList list;
};

TEST_F(AttributeEntry, DefaultsAreShownWithRequiredValuesEmpty)
{
    std::vector<std::string> texts;
    std::vector<int> checks, icons;
    std::string caption;
    RunSteps({ [&] {
        CAttributeEntryDlg* dlg = Dialog();
        caption = std::string(dlg->GetCaption());
        for (int row = 0; row < dlg->GetGrid().GetRowCount(); ++row) {
            texts.push_back(std::string(dlg->GetValueText(row)));
            checks.push_back(dlg->GetCheck(row));
            icons.push_back(dlg->GetGrid().GetItemImage(row, 0));
        }
        EXPECT_TRUE(UiRenderWindowToPng(dlg->GetSafeHwnd(), TestOutputPath("measure_store_attributes.png").c_str()));
        dlg->GetButton2()->SendMessage(BM_CLICK);
    } });
    // The name is in lower case here and must still find "Survey Mark".
    list.EditPointAttributes(0, "5", "survey mark");
    EXPECT_EQ(caption, "Point 5");
    // One text for each row in the order of the enum. Height and Kind are required and so start
    // empty; Found shows its state as a check, not as text.
    EXPECT_EQ(texts, (std::vector<std::string> { "5.00", "", "ACME", "", "", "True" }));
    EXPECT_EQ(checks, (std::vector<int> { 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(icons, (std::vector<int> { 5, 5, 6, 7, 8, 2 }));
    // Cancel leaves -2. An accepted feature gives its index, 0 for Survey Mark, and an accepted
    // "<None>" gives -1.
    EXPECT_EQ(list.GetSelectedFeature(), -2);
}

TEST_F(AttributeEntry, ValuesCheckedOnOk)
{
    struct Case {
        const char* depth;
        const char* height;
        const char* owner;
        int kindDowns; // 0 leaves the menu empty
        const char* refusal; // "" when accepted
    };
    // The limits of Depth are 0 and 10. 10.001 would read 10.00 at the two decimals shown and is
    // still refused, so the check has to use the typed digits. Each refused case breaks one rule
    // only, which settles the message expected.
    const Case cases[] = {
        { "10", "2", "ABCDE", 1, "" },
        { "0", "1", "", 3, "" }, // both limits are allowed
        { "10.001", "2", "A", 1, "Depth: Value greater than maximum (10.00)." },
        { "-1", "2", "A", 1, "Depth: Value less than minimum (0.00)." },
        { "5", "", "A", 1, "Height: Attribute requires a value" },
        { "5", "9.5", "A", 1, "Height: Value greater than maximum (9.0)." },
        { "5", "2", "ABCDEF", 1, "Owner: Text length exceeded (5)." },
        { "5", "2", "A", 0, "Kind: Attribute requires a value" },
    };
    int point = 100;
    for (const Case& c : cases) {
        scripted.shown.clear();
        bool open = false;
        const std::string id = std::to_string(point++);
        Steps steps = Then(Then(TypeInto(Depth, c.depth), TypeInto(Height, c.height)), TypeInto(Owner, c.owner));
        if (c.kindDowns > 0)
            steps = Then(steps, ChooseMenu(Kind, c.kindDowns));
        steps = Then(steps,
            { [] { ClickCell(Dialog()->GetGrid(), Found, 1); }, // checked
                [] { Dialog()->GetButton1()->SendMessage(BM_CLICK); },
                [&] {
                    // After an accepted OK there is no dialog. After a refusal it is still up, and
                    // Cancel must close it or EditPointAttributes would not return.
                    open = Dialog() != nullptr;
                    if (open)
                        Dialog()->GetButton2()->SendMessage(BM_CLICK);
                } });
        RunSteps(steps);
        list.EditPointAttributes(0, id.c_str(), "Survey Mark");
        UiPumpUntilIdle(); // the step after OK runs once the dialog has gone
        if (*c.refusal == '\0') {
            EXPECT_TRUE(scripted.shown.empty()) << c.depth << " " << (scripted.shown.empty() ? "" : scripted.shown[0].text.c_str());
            EXPECT_FALSE(open);
            EXPECT_EQ(list.GetSelectedFeature(), 0);
            EXPECT_DOUBLE_EQ(Attribute(0, Depth).numericOptions->front().value, std::atof(c.depth));
            EXPECT_EQ(std::string(Attribute(0, Owner).textOptions->front().value), c.owner);
            EXPECT_EQ(Attribute(0, Found).trueFalseOptions->front().value, 1);
            // Not permitted: always its default.
            EXPECT_EQ(Attribute(0, Public).trueFalseOptions->front().value, 1);
            int chosen = 0;
            // Counts the chosen items: a menu holds exactly one choice, also when an earlier case
            // chose another item.
            for (const MenuItem& item : *Attribute(0, Kind).menuItems)
                chosen += item.chosen;
            EXPECT_EQ(chosen, 1);
        } else {
            // Exactly one message is expected, with the attribute's name as its title.
            EXPECT_EQ(Titles(), std::vector<std::string>({ c.refusal }));
            EXPECT_TRUE(open);
            EXPECT_EQ(list.GetSelectedFeature(), -2);
        }
    }
}

TEST_F(AttributeEntry, AnEmptyNormalNumberKeepsItsValue)
{
    RunSteps(Then(Then(Then(TypeInto(Depth, "7.5"), TypeInto(Height, "2")), ChooseMenu(Kind, 1)),
        { [] { Dialog()->GetButton1()->SendMessage(BM_CLICK); } }));
    list.EditPointAttributes(0, "6", "Survey Mark");
    // The second half proves nothing unless 7.5 was stored, so the test stops here if it was not.
    ASSERT_DOUBLE_EQ(Attribute(0, Depth).numericOptions->front().value, 7.5);
    // Height and Kind are entered again because they are required; only the emptied Depth is under
    // test.
    RunSteps(Then(Then(Then(TypeInto(Depth, ""), TypeInto(Height, "2")), ChooseMenu(Kind, 1)),
        { [] { Dialog()->GetButton1()->SendMessage(BM_CLICK); } }));
    list.EditPointAttributes(0, "7", "Survey Mark");
    EXPECT_TRUE(scripted.shown.empty());
    EXPECT_DOUBLE_EQ(Attribute(0, Depth).numericOptions->front().value, 7.5);
}

// The cell holds "5.00" when the click starts the edit. Typing "1" without selecting anything must
// append it and give "5.001"; a selected text would have been replaced by "1".
TEST_F(AttributeEntry, ATapEditsTheValueAsItIsAndTheSpaceBarTicksATrueFalseValue)
{
    std::string depth;
    int found = -1;
    RunSteps({ [] { ClickCell(Dialog()->GetGrid(), Depth, 1); }, [] { UiTypeText("1"); },
        [&] {
            CGridCtrl& grid = Dialog()->GetGrid();
            grid.EndEditing();
            depth = std::string(Dialog()->GetValueText(Depth));
            // The key goes to the window with the focus, so the grid takes it before the cell is
            // chosen. The check is read in the next step, once the key has been handled.
            grid.SetFocus();
            grid.SetFocusCell(Found, 1);
            UiKeyPress(VK_SPACE);
        },
        [&] {
            found = Dialog()->GetCheck(Found);
            Dialog()->GetButton2()->SendMessage(BM_CLICK);
        } });
    list.EditPointAttributes(0, "8", "Survey Mark");
    EXPECT_EQ(depth, "5.001");
    EXPECT_EQ(found, 1);
}

TEST_F(AttributeEntry, NoneEmptiesTheGridAndAnotherFeatureShowsItsDefaults)
{
    int rowsForNone = -1;
    std::string colour;
    // The box starts on Survey Mark. Up gives "<None>", two Downs pass Survey Mark to Hydrant, and
    // two Ups return to "<None>", which OK then accepts. Each grid is read one step after the key
    // that changed it.
    RunSteps({ [&] {
                  Dialog()->GetFeatureBox().SetFocus();
                  UiKeyPress(VK_UP); // Survey Mark to <None>
              },
        [&] {
            rowsForNone = Dialog()->GetGrid().GetRowCount();
            UiKeyPress(VK_DOWN);
        },
        [&] { UiKeyPress(VK_DOWN); }, // Hydrant
        [&] {
            colour = std::string(Dialog()->GetValueText(0)); // required: empty
            Dialog()->GetFeatureBox().SetFocus();
            UiKeyPress(VK_UP);
        },
        [&] { UiKeyPress(VK_UP); }, // <None>
        [&] { Dialog()->GetButton1()->SendMessage(BM_CLICK); } });
    list.EditPointAttributes(0, "8", "Survey Mark");
    EXPECT_EQ(rowsForNone, 0);
    EXPECT_EQ(colour, "");
    EXPECT_EQ(list.GetSelectedFeature(), -1);
}

} // namespace kw_attribute_entry_test
using namespace kw_attribute_entry_test;
