// The feature and attribute dialogs driven as a user does: typing, leaving
// boxes, choosing from lists and pressing OK, with the messages they show.
#include "QuorrinTestSupport.h"
#include "featureeditor/AttributeTypeDlg.h"
#include "featureeditor/FeatureDlg.h"
#include "featureeditor/MenuAttributeDlg.h"
#include "featureeditor/MenuItemDlg.h"
#include "featureeditor/NumericAttributeDlg.h"
#include "featureeditor/TextAttributeDlg.h"
#include "featureeditor/TrueFalseAttributeDlg.h"
#include "platform/base/tests/ValuesShownAsZero.h"

namespace quorrin {

namespace kw_feature_dialogs_test {

// Adds nothing to the base fixture; a type of its own gives these tests their suite name.
class FeatureDialogs : public QuorrinWindowTest { };

// Starts from the kind's own new values and sets only the two texts. Left out, both are empty,
// which the tests need that watch a field name being made from a typed description.
AttributeItem NewAttribute(AttributeKind kind, const char* description = "", const char* field = "")
{
    AttributeItem item = AttributeItem::MakeNew(kind);
    item.description = description;
    item.databaseField = field;
    return item;
}

// Picks entry `index` of a drop-down list with the keyboard.
void Choose(CWnd* dialog, int id, int index)
{
    ::SetFocus(::GetDlgItem(dialog->GetSafeHwnd(), id));
    // Home goes to the first entry, so the count does not depend on what was chosen before: index
    // 2 is Home and then Down twice.
    UiKeyPress(VK_HOME);
    for (int i = 0; i < index; ++i)
        UiKeyPress(VK_DOWN);
    // The dialog must have handled the keys before the caller reads its boxes.
    UiPumpUntilIdle();
}

} // namespace kw_feature_dialogs_test
using namespace kw_feature_dialogs_test;

// Leaving the Description box is what changes it, so the test clicks into another box before it
// looks. The comma goes, the space becomes an underscore in the field name, and the letters become
// capitals. OK must then return the same texts that the boxes showed.
TEST_F(FeatureDialogs, DescriptionLosesItsCommasAndNamesTheDatabaseField)
{
    CTextAttributeDlg dialog(NewAttribute(AttributeKind::Text));
    // The steps are handed over before DoModal because DoModal returns only when the dialog
    // closes; they run while it is open.
    RunSteps({ [&] {
        Type(&dialog, CAttributeDlg::IdDescription, "Pipe, steel");
        Click(&dialog, CTextAttributeDlg::IdDefault);
        EXPECT_EQ(TextOf(&dialog, CAttributeDlg::IdDescription), "Pipe steel");
        EXPECT_EQ(TextOf(&dialog, CAttributeDlg::IdDatabaseField), "PIPE_STEEL");
        Render(&dialog, "quorrin_text_attribute.png");
        // ClickLast is the final call of a step, here the click that closes the dialog. Click is
        // used where the same step goes on to look at the dialog.
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetAttribute().description, "Pipe steel");
    EXPECT_EQ(dialog.GetAttribute().databaseField, "PIPE_STEEL");
    EXPECT_TRUE(boxes.shown.empty());
}

// Each case types one field name and presses Enter. The refused ones must show exactly one box
// with the given text and leave the dialog open; the accepted ones must close it without a box.
TEST_F(FeatureDialogs, DatabaseFieldRules)
{
    struct Case {
        const char* description;
        const char* typed;
        const char* message; // null: accepted
    };
    for (const Case& c : {
             // This field name is a good one, so only the empty description can be the reason for
             // the refusal. The two accepted names at the end mark the limits of the rules: NAME1
             // merely begins with a reserved name, and FIRST_1 has its digit and underscore after
             // the first letter.
             Case { "", "DEPTH", "A description is required." },
             Case { "Depth", "", "A database field is required." },
             Case { "Depth", "DE-PTH", "Invalid character in database field." },
             Case { "Depth", "name", "The database field 'name' is reserved and cannot be used." },
             Case { "Depth", "Name", "The database field 'name' is reserved and cannot be used." },
             Case { "Depth", "1ST", "The database field cannot start with a number." },
             // The field program's tables take letters, digits and '_' alone.
             Case { "Depth", "OWNER'S_NA", "Invalid character in database field." },
             Case { "Depth", "LOCKED?", "Invalid character in database field." },
             Case { "Depth", "H\xD6HE", "Invalid character in database field." },
             Case { "Depth", "A/B", "Invalid character in database field." },
             Case { "Depth", "_DEPTH", "The database field must start with a letter." },
             Case { "Depth", "NAME1", nullptr },
             Case { "Depth", "FIRST_1", nullptr },
         }) {
        SCOPED_TRACE(c.typed);
        // The list of boxes belongs to the fixture and outlives one pass of the loop; without this
        // the count below would include the boxes of earlier cases.
        boxes.shown.clear();
        CTrueFalseAttributeDlg dialog(NewAttribute(AttributeKind::TrueFalse, c.description));
        RunSteps({ [&] {
            Type(&dialog, CAttributeDlg::IdDatabaseField, c.typed);
            // The box shows capitals whatever was typed.
            CString upper(c.typed);
            upper.MakeUpper();
            EXPECT_EQ(TextOf(&dialog, CAttributeDlg::IdDatabaseField), std::string(upper));
            // Enter takes the box as OK does.
            UiKeyPress(VK_RETURN);
            if (c.message != nullptr) {
                // The dialog stays open; leave it.
                UiPumpUntilIdle();
                ClickLast(&dialog, IDCANCEL);
            }
        } });
        // A refused case can end only through the step's Cancel click, so IDCANCEL here also shows
        // that Enter did not close the dialog.
        const int result = dialog.DoModal();
        if (c.message == nullptr) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.shown.empty());
            // The accepted names are typed in capitals already, so the stored name equals the
            // typed one.
            EXPECT_EQ(dialog.GetAttribute().databaseField, CString(c.typed));
        } else {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.message);
            // The error is titled with the dialog's caption, as ShowDialogError does it, and not
            // with the "Quorrin" of the question boxes.
            EXPECT_EQ(boxes.shown[0].caption, "True/False Attribute");
        }
    }
}

// Minimum and maximum are both 5, so 5 is the one default that fits and both ends count as inside.
// At the two decimal places of a new attribute 5.001 would show as 5.00, so its refusal also shows
// that the check uses the value and not the displayed text.
TEST_F(FeatureDialogs, NumericRangeAcceptsEqualEndsAndRefusesADefaultOutside)
{
    for (const auto& [value, accepted] : { std::pair { "5", true }, std::pair { "5.001", false } }) {
        SCOPED_TRACE(value);
        boxes.shown.clear();
        CNumericAttributeDlg dialog(NewAttribute(AttributeKind::Numeric, "Depth", "DEPTH"));
        bool stayedOpen = false;
        RunSteps({ [&] {
            Type(&dialog, CNumericAttributeDlg::IdMinimum, "5");
            Type(&dialog, CNumericAttributeDlg::IdMaximum, "5");
            Type(&dialog, CNumericAttributeDlg::IdDefault, value);
            if (accepted)
                return ClickLast(&dialog, IDOK);
            Click(&dialog, IDOK);
            // Noted while the dialog is still up, because after DoModal the window can no longer
            // be asked. For the accepted value this line is not reached and the flag stays false.
            stayedOpen = ::IsWindowVisible(dialog.GetSafeHwnd()) != FALSE;
            ClickLast(&dialog, IDCANCEL);
        } });
        const int result = dialog.DoModal();
        EXPECT_EQ(result, accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(stayedOpen, !accepted);
        if (accepted) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "The default value must be between the minimum value and the maximum value.");
        }
    }
}

// Only the minimum is typed; the maximum keeps its initial 0, so the range runs from 2 down to 0.
// The default of 0 lies below the minimum as well, yet the single box speaks of the range: that
// check comes before the one on the default.
TEST_F(FeatureDialogs, MinimumAboveMaximumIsRefused)
{
    CNumericAttributeDlg dialog(NewAttribute(AttributeKind::Numeric, "Depth", "DEPTH"));
    RunSteps({ [&] {
        Type(&dialog, CNumericAttributeDlg::IdMinimum, "2");
        Click(&dialog, IDOK);
        ClickLast(&dialog, IDCANCEL);
    } });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The minimum value must be less than the maximum value.");
}

// Follows 2.7 through a change of places: it shows as 3 with none and as 2.7 again with one. That
// works only if the dialog keeps the number itself and formats it anew each time, instead of
// reading the rounded text back.
TEST_F(FeatureDialogs, DecimalPlacesRoundOnlyTheDisplay)
{
    CNumericAttributeDlg dialog(NewAttribute(AttributeKind::Numeric, "Depth", "DEPTH"));
    RunSteps({ [&] {
        // A new numeric attribute shows its zeros with two places.
        EXPECT_EQ(TextOf(&dialog, CNumericAttributeDlg::IdMinimum), "0.00");
        EXPECT_EQ(TextOf(&dialog, CNumericAttributeDlg::IdMaximum), "0.00");
        EXPECT_EQ(TextOf(&dialog, CNumericAttributeDlg::IdDefault), "0.00");
        Type(&dialog, CNumericAttributeDlg::IdMaximum, "10");
        Type(&dialog, CNumericAttributeDlg::IdMinimum, "2.7");
        Type(&dialog, CNumericAttributeDlg::IdDefault, "3");
        // In this list the index equals the number of decimal places.
        Choose(&dialog, CNumericAttributeDlg::IdDecimalPlaces, 0);
        EXPECT_EQ(TextOf(&dialog, CNumericAttributeDlg::IdMinimum), "3");
        Render(&dialog, "quorrin_numeric_attribute.png");
        Choose(&dialog, CNumericAttributeDlg::IdDecimalPlaces, 1);
        EXPECT_EQ(TextOf(&dialog, CNumericAttributeDlg::IdMinimum), "2.7");
        Choose(&dialog, CNumericAttributeDlg::IdDecimalPlaces, 0);
        // Text that is no number leaves the value.
        Type(&dialog, CNumericAttributeDlg::IdDefault, "abc");
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The box last showed 3, but the attribute must still hold the 2.7 that was typed. The default
    // stays at 3 because "abc" was ignored.
    EXPECT_EQ(dialog.GetAttribute().Numeric().minimum, 2.7);
    EXPECT_EQ(dialog.GetAttribute().Numeric().defaultValue, 3.0);
    EXPECT_EQ(dialog.GetAttribute().Numeric().decimalPlaces, 0);
}

// Edit Attribute shows a value that is zero at its decimal places without a
// sign, and a true negative with it.
TEST_F(FeatureDialogs, AValueThatShowsAsZeroHasNoSign)
{
    for (const ValueAtPlaces& c : ValuesNearZero()) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.places);
        AttributeItem item = NewAttribute(AttributeKind::Numeric, "Depth", "DEPTH");
        // Minimum, maximum and default get the same value, so one expected text fits all three
        // boxes.
        item.Numeric() = { c.value, c.value, c.places, c.value };
        CNumericAttributeDlg dialog(item);
        RunSteps({ [&] {
            for (int box : { CNumericAttributeDlg::IdMinimum, CNumericAttributeDlg::IdMaximum,
                     CNumericAttributeDlg::IdDefault })
                EXPECT_EQ(TextOf(&dialog, box), c.shown);
            ClickLast(&dialog, IDCANCEL);
        } });
        // Only the display is tested, so the dialog is cancelled and its result is not looked at.
        dialog.DoModal();
    }
}

// The maximum is lowered to 3 under a default of six letters. OnLeaveBox cuts the default only
// when the Default box itself is left, so the two blocks expect different results from the same
// starting item.
TEST_F(FeatureDialogs, TextDefaultIsCutWhenItsBoxIsLeft)
{
    AttributeItem item = NewAttribute(AttributeKind::Text, "Note", "NOTE");
    item.Text().defaultText = "Longer";
    {
        // Lowering the maximum and pressing OK straight away keeps the default.
        CTextAttributeDlg dialog(item);
        // Leaving the Maximum Length box stores the 3 and shows the values again, but does not
        // touch the default text.
        RunSteps({ [&] {
            Type(&dialog, CTextAttributeDlg::IdMaximumLength, "3");
            ClickLast(&dialog, IDOK);
        } });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetAttribute().Text().maximumLength, 3);
        EXPECT_EQ(dialog.GetAttribute().Text().defaultText, "Longer");
    }
    {
        // Leaving the Default box cuts it, and removes its commas.
        CTextAttributeDlg dialog(item);
        RunSteps({ [&] {
            Type(&dialog, CTextAttributeDlg::IdMaximumLength, "3");
            Type(&dialog, CTextAttributeDlg::IdDefault, "L,onger");
            // Moving to another box makes the Default box lose the focus, which runs OnLeaveBox.
            // The comma goes first and the cut follows: "L,onger" becomes "Longer" and then "Lon".
            // In the other order it would be "L,o" and end as "Lo".
            Click(&dialog, CAttributeDlg::IdDescription);
            EXPECT_EQ(TextOf(&dialog, CTextAttributeDlg::IdDefault), "Lon");
            ClickLast(&dialog, IDOK);
        } });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetAttribute().Text().defaultText, "Lon");
    }
}

// Leaving the box stores 255 without complaint, as OnLeaveBox takes whole numbers far beyond the
// limit. The refusal comes at OK, when CheckBeforeFieldRules runs the exchange and its range check
// fails. The second entry, 254, is the largest that passes.
TEST_F(FeatureDialogs, MaximumLengthOutsideItsRangeKeepsTheDialogOpen)
{
    // A table's character field holds 254: a longer entry would be cut.
    CTextAttributeDlg dialog(NewAttribute(AttributeKind::Text, "Note", "NOTE"));
    RunSteps({ [&] {
        Type(&dialog, CTextAttributeDlg::IdMaximumLength, "255");
        Click(&dialog, IDOK);
        EXPECT_TRUE(::IsWindowVisible(dialog.GetSafeHwnd()));
        Type(&dialog, CTextAttributeDlg::IdMaximumLength, "254");
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The wording of this message is the class library's own, so the test looks only for the limit
    // in it.
    EXPECT_NE(std::string(boxes.shown[0].text).find("254"), std::string::npos);
    EXPECT_EQ(dialog.GetAttribute().Text().maximumLength, 254);
}

// A field name made from a description must pass the dialog's own rules, so OK follows directly
// and no box may appear. "Owner's name" loses the apostrophe, gets an underscore for the space and
// is cut from 11 characters to 10: OWNERS_NAM. The letter outside plain ASCII in the last case is
// dropped, not replaced.
TEST_F(FeatureDialogs, DescriptionsGiveFieldNamesATableTakes)
{
    for (const auto& [description, field] : { std::pair { "Owner's name", "OWNERS_NAM" },
             std::pair { "Locked?", "LOCKED" }, std::pair { "H\xF6he", "HHE" } }) {
        SCOPED_TRACE(description);
        boxes.shown.clear();
        CTextAttributeDlg dialog(NewAttribute(AttributeKind::Text));
        RunSteps({ [&] {
            Type(&dialog, CAttributeDlg::IdDescription, description);
            Click(&dialog, CTextAttributeDlg::IdDefault);
            EXPECT_EQ(TextOf(&dialog, CAttributeDlg::IdDatabaseField), field);
            ClickLast(&dialog, IDOK);
        } });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetAttribute().databaseField, field);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// The width counts the digits, the point and the decimal places. The first maximum has 16 digits,
// and with the point and 6 places that makes 23 characters, over the 20 allowed. The second has 11
// digits, makes 18 and is taken.
TEST_F(FeatureDialogs, ARangeWiderThanATableFieldIsRefused)
{
    CNumericAttributeDlg dialog(NewAttribute(AttributeKind::Numeric, "Depth", "DEPTH"));
    RunSteps({ [&] {
        Choose(&dialog, CNumericAttributeDlg::IdDecimalPlaces, 6);
        Type(&dialog, CNumericAttributeDlg::IdMaximum, "1000000000000000");
        Click(&dialog, IDOK);
        EXPECT_TRUE(::IsWindowVisible(dialog.GetSafeHwnd()));
        Type(&dialog, CNumericAttributeDlg::IdMaximum, "99999999999");
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // One box in all: the first OK was refused and the second raised nothing.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
        "The range with 6 decimal places needs more than the 20 characters a database field holds.");
    EXPECT_EQ(dialog.GetAttribute().Numeric().maximum, 99999999999.0);
    EXPECT_EQ(dialog.GetAttribute().Numeric().decimalPlaces, 6);
}

// The Required button is disabled by the dialog's OnInitDialog, so Not Permitted is the choice
// left to try besides the normal one.
TEST_F(FeatureDialogs, TrueFalseDefaultAndEntryType)
{
    CTrueFalseAttributeDlg dialog(NewAttribute(AttributeKind::TrueFalse, "Locked", "LOCKED"));
    RunSteps({ [&] {
        EXPECT_FALSE(IsEnabled(&dialog, CAttributeDlg::IdRequired));
        EXPECT_EQ(TextOf(&dialog, CTrueFalseAttributeDlg::IdDefault), "False");
        Choose(&dialog, CTrueFalseAttributeDlg::IdDefault, 1);
        Click(&dialog, CAttributeDlg::IdNotPermitted);
        Render(&dialog, "quorrin_true_false_attribute.png");
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.GetAttribute().TrueFalse().defaultValue);
    // The Not Permitted button is stored as entry type 2.
    EXPECT_EQ(dialog.GetAttribute().entryType, 2);
}

// Builds a menu from nothing through the nested item dialog. A step ends with the input that opens
// or closes a dialog, and the next step runs with the resulting window in front; ActiveDialog
// finds the item dialog there. Joining two such steps would look for a dialog that is not there
// yet.
TEST_F(FeatureDialogs, AMenuNeedsTwoItemsAndTheFirstCarriesTheMark)
{
    AttributeItem item = NewAttribute(AttributeKind::Menu, "Cover", "COVER");
    CMenuAttributeDlg dialog(item);
    RunSteps({
        [&] {
            // Only Add Item is enabled while nothing is selected.
            EXPECT_TRUE(IsEnabled(&dialog, CMenuAttributeDlg::IdAddItem));
            for (int id : { CMenuAttributeDlg::IdEditItem, CMenuAttributeDlg::IdDeleteItem,
                     CMenuAttributeDlg::IdSetDefault, CMenuAttributeDlg::IdMoveUp, CMenuAttributeDlg::IdMoveDown })
                EXPECT_FALSE(IsEnabled(&dialog, id)) << id;
            ClickLast(&dialog, CMenuAttributeDlg::IdAddItem);
        },
        [&] {
            CMenuItemDlg* itemDialog = ActiveDialog<CMenuItemDlg>();
            ASSERT_NE(itemDialog, nullptr);
            // Enter takes the box (and drops its comma) as OK does.
            TypeQueued(itemDialog, CMenuItemDlg::IdText, "Round,");
            UiKeyPress(VK_RETURN);
        },
        [&] {
            // A newly added item is selected at once. The selection counts items from 0, while the
            // grid's cells count the header as row 0, so item 0 is grid row 1.
            EXPECT_EQ(dialog.GetSelectedItem(), 0);
            ClickLast(&dialog, IDOK);
        },
        [&] {
            // One item is refused.
            EXPECT_EQ(BoxTexts(), std::vector<std::string> { "At least two menu items are required." });
            ClickLast(&dialog, CMenuAttributeDlg::IdAddItem);
        },
        [&] {
            TypeQueued(ActiveDialog<CMenuItemDlg>(), CMenuItemDlg::IdText, "Square");
            ClickLast(ActiveDialog<CMenuItemDlg>(), IDOK);
        },
        [&] {
            EXPECT_EQ(dialog.GetSelectedItem(), 1);
            EXPECT_EQ(dialog.GetItemGrid().GetItemText(1, 0), "Round");
            // The second column shows which item is the default. The first item got the mark by
            // itself; no step pressed Set Default.
            EXPECT_EQ(dialog.GetItemGrid().GetItemText(1, 1), "Default");
            EXPECT_EQ(dialog.GetItemGrid().GetItemText(2, 1), "");
            // The selected item is the last of two, so it can move up but not down.
            EXPECT_TRUE(IsEnabled(&dialog, CMenuAttributeDlg::IdMoveUp));
            EXPECT_FALSE(IsEnabled(&dialog, CMenuAttributeDlg::IdMoveDown));
            ClickLast(&dialog, IDOK);
        },
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Takes the result over into the test's own item, whose menu is then compared: "Round," was
    // stored without its comma.
    dialog.ApplyTo(item);
    EXPECT_EQ(item.Menu(), (MenuSettings { { "Round", true }, { "Square", false } }));
}

// The list goes from A, B, C to A, C, B when C moves up. C then takes the mark, A is renamed
// First, and C is deleted, which leaves First and B with the mark on First.
TEST_F(FeatureDialogs, MenuItemsMoveAndTakeTheMarkAndAnEmptyItemIsRefused)
{
    AttributeItem item = NewAttribute(AttributeKind::Menu, "Cover", "COVER");
    item.Menu() = { { "A", true }, { "B", false }, { "C", false } };
    CMenuAttributeDlg dialog(item);
    RunSteps({
        [&] { ClickCell(dialog.GetItemGrid(), 3, 0); },
        [&] {
            EXPECT_EQ(dialog.GetSelectedItem(), 2);
            EXPECT_FALSE(IsEnabled(&dialog, CMenuAttributeDlg::IdMoveDown));
            ClickLast(&dialog, CMenuAttributeDlg::IdMoveUp);
        },
        [&] {
            // The selection moves along with the item: C was item 2 and is now item 1, shown in
            // grid row 2.
            EXPECT_EQ(dialog.GetSelectedItem(), 1);
            EXPECT_EQ(dialog.GetItemGrid().GetItemText(2, 0), "C");
            ClickLast(&dialog, CMenuAttributeDlg::IdSetDefault);
        },
        // A double-click edits the item.
        [&] { ClickCell(dialog.GetItemGrid(), 1, 0, true); },
        [&] {
            CMenuItemDlg* itemDialog = ActiveDialog<CMenuItemDlg>();
            ASSERT_NE(itemDialog, nullptr);
            EXPECT_EQ(TextOf(itemDialog, CMenuItemDlg::IdText), "A");
            TypeQueued(itemDialog, CMenuItemDlg::IdText, "");
            ClickLast(itemDialog, IDOK);
        },
        [&] {
            // An empty text is refused and the dialog stays.
            EXPECT_EQ(BoxTexts(), std::vector<std::string> { "A menu item is required." });
            CMenuItemDlg* itemDialog = ActiveDialog<CMenuItemDlg>();
            ASSERT_NE(itemDialog, nullptr);
            TypeQueued(itemDialog, CMenuItemDlg::IdText, "First");
            ClickLast(itemDialog, IDOK);
        },
        [&] { ClickCell(dialog.GetItemGrid(), 2, 0); },
        [&] { ClickLast(&dialog, CMenuAttributeDlg::IdDeleteItem); },
        [&] {
            // Deleting the marked item marks the first; nothing stays selected.
            EXPECT_EQ(dialog.GetSelectedItem(), -1);
            EXPECT_EQ(dialog.GetItemGrid().GetItemText(1, 1), "Default");
            Render(&dialog, "quorrin_menu_attribute.png");
            ClickLast(&dialog, IDCANCEL);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Item changes are not undone by Cancel.
    EXPECT_EQ(item.Menu(), (MenuSettings { { "First", true }, { "B", false } }));
    // The last box is the question asked before deleting, with the title that AskBeforeLosing
    // gives. The step after it found the item gone, so the question was answered with Yes.
    EXPECT_EQ(boxes.shown.back().text, "Delete menu item");
    EXPECT_EQ(boxes.shown.back().caption, "Quorrin");
}

TEST_F(FeatureDialogs, MenuItemDialog)
{
    CMenuItemDlg dialog("Square");
    RunSteps({ [&] {
        Render(&dialog, "quorrin_menu_item.png");
        // The one dialog without help: F1 does nothing.
        UiKeyPress(VK_F1);
        // F1 must be handled before the dialog closes, or the empty list of boxes at the end would
        // prove nothing. Had help been asked for, a missing help file would have been reported in
        // a box.
        UiPumpUntilIdle();
        ClickLast(&dialog, IDCANCEL);
    } });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(boxes.shown.empty());
}

// The field program makes a feature's table as a file of the database name
// and ".dbf": a name no file can have is refused here, where it is typed.
TEST_F(FeatureDialogs, FeatureDialogRefusesADatabaseNameTooLongForAFile)
{
    // Braces are needed: with parentheses the compiler would read this line as the declaration of
    // a function.
    CFeatureDlg dialog { CString(), CString() };
    // With the four characters of ".dbf" this makes 255, the usual limit for one file name on
    // Linux. The 260 letters typed first make 264.
    const std::string longest(251, 'A');
    RunSteps({ [&] {
        Type(&dialog, CFeatureDlg::IdDescription, "Manhole");
        Type(&dialog, CFeatureDlg::IdDatabaseFile, std::string(260, 'M').c_str());
        Click(&dialog, IDOK);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> { "The database file name is too long to name a file." });
        Type(&dialog, CFeatureDlg::IdDatabaseFile, longest.c_str());
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetDatabaseFile().c_str()), longest);
}

// Leaving the description copies it, without its comma, into the empty file name. Unlike an
// attribute's field name, the copy keeps its small letters.
TEST_F(FeatureDialogs, FeatureDialogCopiesTheDescriptionAndRefusesFileNameCharacters)
{
    CFeatureDlg dialog { CString(), CString() };
    RunSteps({ [&] {
        Type(&dialog, CFeatureDlg::IdDescription, "Man,hole");
        Click(&dialog, CFeatureDlg::IdDatabaseFile);
        EXPECT_EQ(TextOf(&dialog, CFeatureDlg::IdDatabaseFile), "Manhole");
        Type(&dialog, CFeatureDlg::IdDatabaseFile, "MAN?HOLE");
        Click(&dialog, IDOK);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> { "Invalid character in database field." });
        // The question mark is selected in the box that has the focus.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.GetSafeHwnd(), CFeatureDlg::IdDatabaseFile));
        int start = 0, end = 0;
        static_cast<CEdit*>(dialog.GetDlgItem(CFeatureDlg::IdDatabaseFile))->GetSel(start, end);
        // Positions count from 0 and the end is exclusive, so 3 to 4 covers just the question mark
        // after "MAN".
        EXPECT_EQ(start, 3);
        EXPECT_EQ(end, 4);
        Render(&dialog, "quorrin_feature.png");
        Type(&dialog, CFeatureDlg::IdDatabaseFile, "MANHOLE");
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetDescription(), "Manhole");
    EXPECT_EQ(dialog.GetDatabaseFile(), "MANHOLE");
}

// With both texts empty only the description is complained of, so it is checked first and checking
// stops at the first fault. The second case has a description, and so reaches the check of the
// file name.
TEST_F(FeatureDialogs, FeatureDialogNeedsBothTexts)
{
    for (const auto& [description, file, message] :
        { std::tuple { "", "", "A description is required." }, std::tuple { "X", "", "A database file is required." } }) {
        boxes.shown.clear();
        CFeatureDlg dialog(description, file);
        RunSteps({ [&] {
            // Leaving the description fills an empty file name; emptying the
            // file name box afterwards leaves it empty.
            Type(&dialog, CFeatureDlg::IdDatabaseFile, "");
            Click(&dialog, IDOK);
            ClickLast(&dialog, IDCANCEL);
        } });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> { message });
    }
}

// Numeric is the choice without any click, and OK returns whatever is chosen last. Asking for help
// in between must leave the dialog usable.
TEST_F(FeatureDialogs, AttributeTypeStartsAtNumericAndAnswersTheChoice)
{
    CAttributeTypeDlg dialog;
    RunSteps({ [&] {
        EXPECT_EQ(dialog.IsDlgButtonChecked(CAttributeTypeDlg::IdNumeric), 1u);
        // F1 asks for help; this build ships no help file.
        UiKeyPress(VK_F1);
        UiPumpUntilIdle();
        // OpenQuorrinHelp reports the missing file in one box and returns, so the choice below
        // still goes to an open dialog.
        EXPECT_EQ(boxes.shown.size(), 1u);
        Click(&dialog, CAttributeTypeDlg::IdMenu);
        Render(&dialog, "quorrin_attribute_type.png");
        ClickLast(&dialog, IDOK);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetKind(), AttributeKind::Menu);
}

} // namespace quorrin
