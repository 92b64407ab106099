// The store/edit point dialog driven as a user does: the description's
// clean-up, the point-ID check, the existing-point offer, validation only,
// a refused store, the line toggles, manual entry, the completion list, the
// prism and antenna heights, the page's layout by flags and the review text.
#include "MeasureTestSupport.h"

#include "gnssui/CGnssMeasurement.h"
#include "gnss/CGnssController.h"
#include "gnssui/CGnssProfileStore.h"
#include "measure/CDlgEditPnts.h"
#include "model/CAutomapLibrary.h"
#include "records/CEdFcfDoc.h"
#include "records/tests/DialogTestSupport.h"
#include "shell/tests/KeyPadDriving.h"
#include "ui/ToolButton.h"

namespace kw_store_edit_point_test {

// Drives the store/edit point dialog through its real controls and checks the record, the
// databases, the raw file and the messages afterwards. The dialog is modal, so a test hands its
// actions over as steps that run inside the modal loop, one after another, while StorePoint or
// EnterPoints has control. What a step sees on the page is copied into locals and checked once the
// dialog has returned, since the controls are gone by then. Message boxes are answered from
// scripted.answers and collected in scripted.shown; tests that loop over cases clear that list
// where they count boxes.
class StoreEditPoint : public MeasureFixture {
protected:
    // Runs StorePoint with the steps run inside its modal loop; a page left
    // open after the steps is cancelled.
    int Run(CDlgEditPnts& dialog, cogo_point_rec& record, int flags, std::vector<std::function<void()>> steps,
        cogo_obs_rec* observation = nullptr, CGnssMeasurement* gnss = nullptr)
    {
        // This closing step keeps a refused store from hanging the test: the page stays open then,
        // and the modal loop would not end. If the page has already closed, ActiveDialog gives
        // null and the step does nothing. A result of IDCANCEL in these tests therefore mostly
        // means that the store did not go through.
        steps.push_back([] {
            if (auto* open = ActiveDialog<CDlgEditPnts>())
                open->GetButton2()->SendMessage(BM_CLICK);
        });
        // The steps are queued before StorePoint is called, because that call does not return
        // until the page has closed.
        RunSteps(std::move(steps));
        const int result = dialog.StorePoint(&record, flags, observation, gnss, CString());
        UiPumpUntilIdle();
        return result;
    }
    // Null once the page has closed, so a step that may run after a successful store must test it
    // before using it.
    static CDlgEditPnts* Page() { return ActiveDialog<CDlgEditPnts>(); }
    static void SetText(UINT id, const char* text) { Page()->GetDlgItem(id)->SetWindowText(text); }
    static std::string Text(UINT id) { return std::string(Page()->GetDlgItem(id)->GetWindowTextString()); }
    static void Ok() { Page()->GetButton1()->SendMessage(BM_CLICK); }
    // Types the observation height (as each keystroke would) and notes the
    // height's label and the working record then.
    static std::function<void()> TypeHeight(const char* text, std::string& label, cogo_point_rec& seen)
    {
        // The label and the record are captured by reference and written when the step runs, so
        // the caller's variables must outlive Run.
        return [text, &label, &seen] {
            label = Text(CDlgEditPnts::IdLabelObsHeight);
            CWnd* height = Page()->GetDlgItem(CDlgEditPnts::IdObsHeight);
            height->SetFocus();
            height->SetWindowText(text);
            // Read in the same step as the typing: the new height must already have reached the
            // working record when SetWindowText returns, without the box being left.
            seen = Page()->GetWorkingRecord();
        };
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& box : scripted.shown)
            texts.push_back(std::string(box.text));
        return texts;
    }
};

TEST_F(StoreEditPoint, DescriptionsAreCleanedAsThePageOpens)
{
    struct Case {
        const char* description;
        const char* code;
        const char* note;
    };
    // The text splits at the first colon: what stands before it becomes the note, the rest the
    // code. So "A:B:C" gives note "A" and code "B:C". A "~" and what follows it are dropped from
    // the note, so "A~3:B" gives note "A". Both spellings of the "No Desc" text end up as an empty
    // code.
    const Case cases[] = {
        { "A:B", "B", "A" },
        { "A~3:B", "B", "A" },
        { ":B", "B", "" },
        { "A:B:C", "B:C", "A" },
        { "No Desc", "", "" },
        { "<No Desc>", "", "" },
        { "TREE", "TREE", "" },
    };
    for (const Case& c : cases) {
        cogo_point_rec record = Point("5", 10.0, 10.0, 1.0, c.description);
        CDlgEditPnts::CleanDescription(&record);
        EXPECT_STREQ(record.code, c.code) << c.description;
        EXPECT_STREQ(record.note, c.note) << c.description;
    }
}

// A stored point opened and stored with nothing changed keeps its code
// whole, ':' and all, and its note.
TEST_F(StoreEditPoint, AnUnchangedStoreKeepsACodeHoldingAColonAndTheNote)
{
    // With the prompt on, a description missing from the automap library raises a question; these
    // codes are made up, and the test ends by expecting no message box.
    app->SetPromptNewDesc(0);
    app->SetAlphanumericIds(1);
    // "A~3:B" is also a row of the clean-up test, where it becomes code "B" and note "A". Coming
    // from a stored point it must stay whole, with its own note "n".
    struct Case {
        const char* id;
        const char* code;
        const char* note;
    } cases[] = { { "E1", "fence: west", "gate 3" }, { "E2", "TREE:OAK", "" }, { "E3", "A~3:B", "n" } };
    for (const Case& c : cases) {
        cogo_point_rec imported = Point(c.id, 500.0, 200.0, 10.0, c.code);
        std::snprintf(imported.note, sizeof imported.note, "%s", c.note);
        CCgPoint* stored = Store(imported);
        ASSERT_NE(stored, nullptr);
        cogo_point_rec record;
        cogo_point_init(&record);
        stored->ToCogoPoint(&record);
        // ToCogoPoint must leave a link in the record; cogo_point_init just before makes sure that
        // no leftover value passes for one.
        ASSERT_NE(record.link, 0);
        CDlgEditPnts dialog;
        std::string shownCode;
        // The first step reads the code box as the page opens, before Store is pressed, so a code
        // altered on opening is told apart from one altered by storing.
        ASSERT_EQ(Run(dialog, record, 0, { [&shownCode] { shownCode = Text(CDlgEditPnts::IdCode); }, [] { Ok(); } }),
            IDOK) << c.id << " " << (Messages().empty() ? std::string() : Messages()[0]);
        EXPECT_EQ(shownCode, c.code);
        CCgPoint* after = database->FindPoint(c.id);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(std::string(after->GetCode()), c.code);
        EXPECT_EQ(std::string(after->GetNote().str()), c.note);
    }
    EXPECT_TRUE(scripted.shown.empty());
}

TEST_F(StoreEditPoint, PointIdCheck)
{
    // Lowers the top of the range so that 5000 and 5001 lie on either side of it. The minimum of 1
    // in the messages is the value the fixture starts with.
    app->SetPointIdRangeMax(5000);
    struct Case {
        int alphanumeric;
        const char* id;
        const char* message; // "" when stored
    };
    // With numeric IDs, a whole number outside 1 to 5000 gets the range message, "-3" included,
    // while "4999.9" and "1e12" are refused as invalid before any range is considered. With
    // alphanumeric IDs the range does not apply, but outer spaces, commas, quotes and an ID of 33
    // characters are refused.
    const Case cases[] = {
        { 0, "5000", "" },
        { 0, "5001", "Point ID '5001' is outside of the user definable range (Minimum = 1, Maximum = 5000) of IDs." },
        { 0, "0", "Point ID '0' is outside of the user definable range (Minimum = 1, Maximum = 5000) of IDs." },
        { 0, "-3", "Point ID '-3' is outside of the user definable range (Minimum = 1, Maximum = 5000) of IDs." },
        { 0, "4999.9", "Point ID 4999.9 is invalid." },
        { 0, "1e12", "Point ID 1e12 is invalid." },
        { 0, "", "Value required for point ID." },
        { 1, "A12", "" },
        { 1, "99999", "" }, // no range check
        { 1, " 5", "Point ID must not start or end with a space character." },
        { 1, "5 ", "Point ID must not start or end with a space character." },
        { 1, "a,b", "Point ID a,b is invalid." },
        { 1, "a\"b", "Point ID a\"b is invalid." },
        { 1, "123456789012345678901234567890123", "Point ID 123456789012345678901234567890123 is invalid." },
    };
    for (const Case& c : cases) {
        app->SetAlphanumericIds(c.alphanumeric);
        // Cleared for each row, since a refusal must show exactly one message and a stored point
        // none.
        scripted.shown.clear();
        CDlgEditPnts dialog;
        cogo_point_rec record = Point("", 10.0, 20.0, 1.0);
        const int result = Run(dialog, record, CDlgEditPnts::FlagUserEntered | CDlgEditPnts::FlagKeepId,
            { [&] { SetText(CDlgEditPnts::IdPointId, c.id); }, [] { Ok(); } });
        if (*c.message == '\0') {
            EXPECT_EQ(result, IDOK) << c.id;
            EXPECT_TRUE(scripted.shown.empty()) << c.id << " " << (scripted.shown.empty() ? "" : scripted.shown[0].text.c_str());
            EXPECT_NE(database->FindPoint(c.id), nullptr) << c.id;
        } else {
            // The refused page stayed open and was cancelled by the step that Run appends, hence
            // IDCANCEL.
            EXPECT_EQ(result, IDCANCEL) << c.id;
            ASSERT_EQ(scripted.shown.size(), 1u) << c.id;
            EXPECT_EQ(std::string(scripted.shown[0].text), c.message);
            EXPECT_EQ(database->FindPoint(c.id), nullptr) << c.id;
        }
    }
}

TEST_F(StoreEditPoint, UseNextAvailableIdChecksAgain)
{
    Store(Point("10", 1.0, 1.0, 0.0));
    Store(Point("11", 2.0, 2.0, 0.0));
    // The answer that takes the offered ID. Both 10 and 11 are in use, so the offer is 12, and the
    // store goes on with it without a second press of Store.
    scripted.answers = { 2624 };
    CDlgEditPnts dialog;
    cogo_point_rec record = Point("10", 50.0, 60.0, 1.0);
    const int result = Run(dialog, record, CDlgEditPnts::FlagUserEntered | CDlgEditPnts::FlagKeepId, { [] { Ok(); } });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(record.id, "12");
    EXPECT_EQ(Messages(),
        std::vector<std::string>({ "Point ID '10' already exists in the database. The next available point ID is "
                                   "'12'." }));
    // The point that held the ID keeps its northing of 1; the new northing of 50 went to 12.
    EXPECT_DOUBLE_EQ(database->FindPoint("10")->GetY(), 1.0);
    EXPECT_DOUBLE_EQ(database->FindPoint("12")->GetY(), 50.0);
    // The next point gets the ID after the one stored.
    EXPECT_EQ(CurrentId(), "13");
}

TEST_F(StoreEditPoint, ExistingPointOffer)
{
    CCgPoint* stored = Store(Point("7", 5000.0, 1000.0, 10.0, "MH"));
    struct Case {
        double offset;
        int answer;
        bool offered;
        bool pageOpened;
    };
    // The offer depends on the distance in plan: 0.0005 from the stored point brings it up, 0.002
    // does not. The elevations, 10 and 0, differ by far more and do not prevent it. In the last
    // row the answer goes unused because no box appears.
    const Case cases[] = {
        { 0.0005, IDYES, true, false },
        { 0.0005, IDNO, true, true },
        { 0.002, IDYES, false, true },
    };
    for (const Case& c : cases) {
        scripted.shown.clear();
        scripted.answers = { c.answer };
        bool pageOpened = false;
        CDlgEditPnts dialog;
        cogo_point_rec record = Point("8", 5000.0 + c.offset, 1000.0, 0.0);
        // 4196 is the flag value that the layout test below lists as "compact".
        const int result = Run(dialog, record, 4196, { [&] { pageOpened = Page() != nullptr; } });
        EXPECT_EQ(scripted.shown.size(), c.offered ? 1u : 0u) << c.offset;
        EXPECT_EQ(pageOpened, c.pageOpened) << c.offset;
        // After Yes the caller gets the existing point: its ID 7 replaces the 8 in the record, and
        // GetStoredPoint returns the very same object. The page does not open at all.
        if (!c.pageOpened) {
            EXPECT_EQ(result, IDOK);
            EXPECT_STREQ(record.id, "7");
            EXPECT_EQ(dialog.GetStoredPoint(), stored);
        }
    }
}

TEST_F(StoreEditPoint, ValidateOnlyStoresNothing)
{
    Store(Point("3", 1.0, 1.0, 0.0));
    const int before = database->GetPointCount();
    CDlgEditPnts dialog;
    cogo_point_rec record = Point("3", 9.0, 9.0, 0.0);
    // ID 3 is in use, yet validation passes without the question about an existing point, and the
    // stored northing of 1 is untouched.
    EXPECT_EQ(Run(dialog, record, CDlgEditPnts::FlagValidateOnly | CDlgEditPnts::FlagKeepId | 4, { [] { Ok(); } }),
        IDOK);
    EXPECT_EQ(database->GetPointCount(), before);
    EXPECT_DOUBLE_EQ(database->FindPoint("3")->GetY(), 1.0);
    EXPECT_TRUE(scripted.shown.empty());

    // Without a position nothing passes, not even validation.
    scripted.shown.clear();
    // The position is missing while the ID 4 is free, so the one message can only be about the
    // position.
    cogo_point_rec none = Point("4", cogo_no_value, cogo_no_value, 0.0);
    CDlgEditPnts second;
    EXPECT_EQ(Run(second, none, CDlgEditPnts::FlagValidateOnly | CDlgEditPnts::FlagKeepId | 4, { [] { Ok(); } }),
        IDCANCEL);
    EXPECT_EQ(Messages(), std::vector<std::string>({ "Point cannot be saved without a valid northing and easting." }));
}

// A coordinate box shows its value rounded (two decimals of feet, or
// sixteenths of an inch); clicked through without typing it is not read
// back: the record keeps every digit. A typed value keeps its own digits.
TEST_F(StoreEditPoint, CoordinatesClickedThroughKeepEveryDigit)
{
    app->SetPromptNewDesc(0);
    const int lengthUnits[]
        = { CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitUsFootInch, CUnitsSettings::kUnitFoot };
    int round = 0;
    for (int unit : lengthUnits) {
        SCOPED_TRACE(unit);
        units->SetDistanceUnits(unit, 0);
        units->SetDistancePrecision(-1, 0);
        // Each unit gets an ID of its own, 700 to 702, so that no round meets the point stored by
        // the round before.
        const std::string id = std::to_string(700 + round++);
        cogo_point_rec record = Point(id.c_str(), 2000500.1234, 6000000.456, 100.789);
        CDlgEditPnts dialog;
        const int result = Run(dialog, record, CDlgEditPnts::FlagKeepId | 4, { [] {
            // Each click takes the focus from the box before it, so all three boxes are entered
            // and left. Going back to the first two also covers a box that has already been left
            // once.
            for (UINT box : { CDlgEditPnts::IdAxis1, CDlgEditPnts::IdAxis2, CDlgEditPnts::IdAxis3,
                     CDlgEditPnts::IdAxis1, CDlgEditPnts::IdAxis2 })
                UiClickCenter(Page()->GetDlgItem(box)->GetSafeHwnd());
            Ok();
        } });
        EXPECT_EQ(result, IDOK);
        CCgPoint* stored = database->FindPoint(id.c_str());
        ASSERT_NE(stored, nullptr);
        // EXPECT_DOUBLE_EQ allows a difference of four units in the last place, so a value read
        // back from the rounded text would fail here.
        EXPECT_DOUBLE_EQ(stored->GetY(), 2000500.1234);
        EXPECT_DOUBLE_EQ(stored->GetX(), 6000000.456);
        EXPECT_DOUBLE_EQ(stored->GetZ(), 100.789);
    }
}

TEST_F(StoreEditPoint, DescriptionCharacters)
{
    struct Case {
        const char* description;
        bool stored;
    };
    // A semicolon may stand in a description; a comma, a double quote, a carriage return and a
    // line feed may not.
    const Case cases[] = { { "FENCE;POST", true }, { "FENCE,POST", false }, { "FENCE\"POST", false },
        { "FENCE\rPOST", false }, { "FENCE\nPOST", false } };
    app->SetPromptNewDesc(0);
    // A fresh ID per row keeps the question about an existing point out of the way: a refused row
    // must show the description message and nothing else.
    int n = 20;
    for (const Case& c : cases) {
        scripted.shown.clear();
        CDlgEditPnts dialog;
        const std::string id = std::to_string(n++);
        // As a caller hands it over (a one-line box takes no line break).
        cogo_point_rec record = Point(id.c_str(), 5.0, 5.0, 0.0, c.description);
        const int result = Run(dialog, record, 4 | CDlgEditPnts::FlagKeepId, { [] { Ok(); } });
        EXPECT_EQ(result == IDOK, c.stored) << c.description;
        if (!c.stored) {
            EXPECT_EQ(Messages(),
                std::vector<std::string>({ "An invalid character has been used for the description." }));
        }
    }
}

TEST_F(StoreEditPoint, ARefusedStoreChangesNeitherDescriptionNorAttributes)
{
    // The existing point is what makes the store fail: the box is answered with OK, and the
    // control point still keeps its position.
    Store(Point("1", 5000.0, 1000.0, 100.0, "CP"), 7); // a control point
    app->SetPromptNewDesc(0);
    app->SetCurrentDescription("OLD");
    scripted.answers = { IDOK }; // "Overwrite Existing Pnt"
    CDlgEditPnts dialog;
    cogo_point_rec record = Point("1", 1.0, 1.0, 0.0);
    const int result = Run(dialog, record, 4 | CDlgEditPnts::FlagKeepId,
        { [] { SetText(CDlgEditPnts::IdCode, "NEW"); }, [] { Ok(); } });
    EXPECT_EQ(result, IDCANCEL);
    // The page held "NEW" when Store was pressed. The current description may change only after
    // the store has succeeded, or a refusal would leave "NEW" as the description in force.
    EXPECT_EQ(std::string(app->GetCurrentDescription()), "OLD");
    EXPECT_DOUBLE_EQ(database->FindPoint("1")->GetY(), 5000.0);
}

TEST_F(StoreEditPoint, AnArcPointTurnsTheLineModeBackToLine)
{
    app->SetPromptNewDesc(0);
    Store(Point("30", 0.0, 0.0, 0.0));
    // 2332 is the line mode and 2334 the arc mode here: the second point is stored in arc mode,
    // and the mode must be back at 2332 afterwards.
    app->SetLineMode(2332);
    CDlgEditPnts first;
    cogo_point_rec a = Point("31", 10.0, 0.0, 0.0);
    ASSERT_EQ(Run(first, a, 4 | CDlgEditPnts::FlagKeepId, { [] { Ok(); } }), IDOK);
    app->SetLineMode(2334);
    CDlgEditPnts second;
    cogo_point_rec b = Point("32", 20.0, 5.0, 0.0);
    ASSERT_EQ(Run(second, b, 4 | CDlgEditPnts::FlagKeepId, { [] { Ok(); } }), IDOK);
    EXPECT_EQ(app->GetLineMode(), 2332);
    ASSERT_NE(figures->GetCurrentFigure(), nullptr);
    // The two points stored through the page, 31 and 32, belong to one figure: the arc point
    // joined the current figure and did not start another.
    EXPECT_EQ(CFigureDatabase::CountNodes(figures->GetCurrentFigure()), 2);
    // The job holds the number of the current figure, so the two must agree after each store.
    EXPECT_EQ(job->figure_number, figures->GetCurrentFigure()->number);
}

TEST_F(StoreEditPoint, EnterPointsCountsStoredPoints)
{
    app->SetPromptNewDesc(0);
    UseRawFile("job.raw");
    // The starting ID for the whole test. The cancelled entry below must not use it up, since the
    // first point stored afterwards is expected to be 100.
    setup->SetNextPointId("100", 0);
    {
        CDlgEditPnts dialog;
        RunSteps({ [] { Page()->GetButton2()->SendMessage(BM_CLICK); } });
        EXPECT_EQ(dialog.EnterPoints(), 0);
    }
    CDlgEditPnts dialog;
    // EnterPoints goes on to the next point after each store, so the second step fills the boxes
    // anew. The third step cancels, which ends the entry and returns the count of two.
    RunSteps({ [] {
                  SetText(CDlgEditPnts::IdAxis1, "10");
                  SetText(CDlgEditPnts::IdAxis2, "20");
                  Ok();
              },
        [] {
            SetText(CDlgEditPnts::IdAxis1, "30");
            SetText(CDlgEditPnts::IdAxis2, "40");
            Ok();
        },
        [] { Page()->GetButton2()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(dialog.EnterPoints(), 2);
    EXPECT_NE(database->FindPoint("100"), nullptr);
    EXPECT_NE(database->FindPoint("101"), nullptr);
    // Two stores move the next ID from 100 past 101 to 102.
    EXPECT_EQ(CurrentId(), "102");
    // Reads the raw file itself, to show that each point was recorded there as well as put into
    // the database.
    const std::string text = Content(raw->GetPath());
    EXPECT_NE(text.find("SP,PN100,"), std::string::npos) << text;
    EXPECT_NE(text.find("SP,PN101,"), std::string::npos) << text;
}

TEST_F(StoreEditPoint, ANorthingWithALetterInsideIsRefusedAndNothingIsStored)
{
    app->SetPromptNewDesc(0);
    UseRawFile("job.raw");
    setup->SetNextPointId("100", 0);
    CDlgEditPnts dialog;
    const std::string parsing = "A problem occurred while attempting to parse the units from the entered value. "
                                "Consult help documentation for assistance.";
    // What one look at the page found. The defaults say "closed, nothing stored", so a step that
    // does not run cannot pass for a page that stayed open.
    struct Seen {
        bool open = false;
        std::string north;
        size_t messages = 0;
        bool stored = false;
    };
    Seen afterEnter, afterLeaving;
    // The box is read only while the page is open, because Text would go through a null page
    // otherwise.
    auto look = [&](Seen& seen) {
        seen.open = Page() != nullptr;
        seen.north = seen.open ? Text(CDlgEditPnts::IdAxis1) : std::string();
        seen.messages = Messages().size();
        seen.stored = database->FindPoint("100") != nullptr;
    };
    // Looks, then puts `text` into the northing box and clicks the control
    // `next` (the Store button for IDOK).
    auto retype = [&](Seen& seen, const char* text, UINT next) {
        // Looks before it changes anything, so each snapshot shows the outcome of the action in
        // the step before.
        look(seen);
        if (Page() == nullptr)
            return;
        // The focus must be in the northing box first: the click on the next control then makes it
        // lose the focus, and that is when its text is parsed.
        Page()->GetDlgItem(CDlgEditPnts::IdAxis1)->SetFocus();
        SetText(CDlgEditPnts::IdAxis1, text);
        CWnd* target = next == IDOK ? Page()->GetButton1() : Page()->GetDlgItem(static_cast<int>(next));
        UiClickCenter(target->GetSafeHwnd());
    };
    // "1774OO" typed with the letter O, then Enter; then "177400.00x" and
    // the box left with a click in the next one; then the number mended and
    // Store clicked.
    RunSteps({ [] {
                  UiClickCenter(Page()->GetDlgItem(CDlgEditPnts::IdAxis2)->GetSafeHwnd());
                  UiTypeText("5000");
                  UiClickCenter(Page()->GetDlgItem(CDlgEditPnts::IdAxis1)->GetSafeHwnd());
                  UiTypeText("1774OO");
                  UiKeyPress(VK_RETURN);
              },
        [&] { retype(afterEnter, "177400.00x", CDlgEditPnts::IdAxis2); },
        [&] { retype(afterLeaving, "177400", IDOK); },
        [] {
            if (Page() != nullptr)
                Page()->GetButton2()->SendMessage(BM_CLICK);
        } });
    // One point from three tries: the two refused texts count for nothing, and the ID 100 is still
    // free for the third.
    EXPECT_EQ(dialog.EnterPoints(), 1);
    EXPECT_TRUE(afterEnter.open);
    EXPECT_EQ(afterEnter.north, "1774OO");
    EXPECT_GE(afterEnter.messages, 1u);
    EXPECT_FALSE(afterEnter.stored);
    EXPECT_TRUE(afterLeaving.open);
    EXPECT_EQ(afterLeaving.north, "177400.00x");
    // More messages than before means that leaving the box is refused in its own right, without
    // waiting for a store.
    EXPECT_GT(afterLeaving.messages, afterEnter.messages);
    EXPECT_FALSE(afterLeaving.stored);
    for (const std::string& message : Messages())
        EXPECT_EQ(message, parsing);
    CCgPoint* stored = database->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->GetY(), 177400.0);
    EXPECT_DOUBLE_EQ(stored->GetX(), 5000.0);
    EXPECT_EQ(database->FindPoint("101"), nullptr);
}

TEST_F(StoreEditPoint, CompletionFromTheAutomapLibrary)
{
    CEdFcfDoc codes;
    // The application is handed a pointer to this local document, so the pointer is taken back at
    // the end of the test, before the document goes.
    app->SetFeatureCodeDoc(&codes);
    CAutomapLibrary* library = codes.GetAutomapLibrary();
    ASSERT_NE(library, nullptr);
    // CP1 and CP2 must be in the library of a newly made document; the expected completions below
    // are built on them.
    ASSERT_NE(library->GetEntry("CP1"), nullptr);
    ASSERT_NE(library->GetEntry("CP2"), nullptr);
    struct Seen {
        std::string text;
        int start = 0, end = 0;
        bool listShown = false;
        int selected = -1;
    };
    std::vector<Seen> seen;
    // Notes the text, the selected part and the state of the list between keystrokes. GetCurSel
    // gives -1 when no entry is selected.
    auto look = [&] {
        Seen s;
        CEdit* box = static_cast<CEdit*>(Page()->GetDlgItem(CDlgEditPnts::IdCode));
        s.text = std::string(box->GetWindowTextString());
        box->GetSel(s.start, s.end);
        s.listShown = Page()->IsCompletionListShown() != 0;
        s.selected = static_cast<CListBox*>(Page()->GetDlgItem(CDlgEditPnts::IdCompletionList))->GetCurSel();
        seen.push_back(s);
    };
    CDlgEditPnts dialog;
    cogo_point_rec record = Point("40", 1.0, 1.0, 0.0);
    // Typing "c" gives "CP1" with the selection starting at 1, so the next key replaces the
    // suggested "P1". After "p" the selection is 2 to 3, just the "1". Backspace removes that part
    // and must not bring the suggestion straight back, leaving "CP". An "x" then gives "CPX",
    // which matches no entry, so nothing stays selected in the list.
    Run(dialog, record, 4 | CDlgEditPnts::FlagKeepId,
        { [] {
             Page()->GetDlgItem(CDlgEditPnts::IdCode)->SetFocus();
             UiTypeText("c");
         },
            look, [] { UiTypeText("p"); }, look, [] { UiKeyPress(VK_BACK); }, look, [] { UiTypeText("x"); }, look });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, "CP1");
    EXPECT_EQ(seen[0].start, 1);
    EXPECT_TRUE(seen[0].listShown);
    EXPECT_EQ(seen[1].text, "CP1");
    EXPECT_EQ(seen[1].start, 2);
    EXPECT_EQ(seen[1].end, 3);
    EXPECT_EQ(seen[1].selected, 0);
    EXPECT_EQ(seen[2].text, "CP");
    EXPECT_EQ(seen[3].text, "CPX");
    EXPECT_EQ(seen[3].selected, -1);
    app->SetFeatureCodeDoc(nullptr);
}

// The completion list lies over the coordinate boxes while it is shown. A
// click where the first coordinate box is drawn when the list is not lands
// on the list (the window drawn there): its code is taken, the list goes
// and the keys go on into the first coordinate box, never to the dialog
// itself, from where they would reach the program's shortcuts.
TEST_F(StoreEditPoint, AClickOnTheCompletionListLeavesTheKeysInTheNextBox)
{
    CEdFcfDoc codes;
    app->SetFeatureCodeDoc(&codes);
    ASSERT_NE(codes.GetAutomapLibrary(), nullptr);
    ASSERT_NE(codes.GetAutomapLibrary()->GetEntry("CP1"), nullptr);
    struct Seen {
        bool listShownBeforeClick = false;
        bool focusInDialog = false;
        std::string focusClass;
        std::string description, first;
        UINT focusId = 0;
    } seen;
    CDlgEditPnts dialog;
    cogo_point_rec record = Point("41", 1.0, 1.0, 0.0);
    Run(dialog, record, 4 | CDlgEditPnts::FlagKeepId,
        { [] {
             Page()->GetDlgItem(CDlgEditPnts::IdCode)->SetFocus();
             UiTypeText("c");
         },
            [&seen] {
                seen.listShownBeforeClick = Page()->IsCompletionListShown() != 0;
                // Where the first coordinate box is, on the screen.
                CRect box;
                // Screen coordinates are needed because the click below names no window: it goes
                // to whatever is drawn at that point, as a real click would. Sent to the
                // coordinate box directly, it would miss the list lying over it.
                Page()->GetDlgItem(CDlgEditPnts::IdAxis1)->GetWindowRect(&box);
                UiClick(nullptr, box.CenterPoint().x, box.CenterPoint().y);
            },
            [] { UiTypeText("5000"); },
            [&seen] {
                // IsChild is false for the dialog itself, so this tells the focus on a control
                // from the focus on the bare dialog. The digits were typed with no SetFocus before
                // them, so they went wherever the click left the focus.
                HWND focus = ::GetFocus();
                seen.focusInDialog = focus != nullptr && ::IsChild(Page()->GetSafeHwnd(), focus);
                seen.focusId = focus != nullptr ? static_cast<UINT>(::GetDlgCtrlID(focus)) : 0u;
                seen.description = Text(CDlgEditPnts::IdCode);
                seen.first = Text(CDlgEditPnts::IdAxis1);
            } });
    EXPECT_TRUE(seen.listShownBeforeClick);
    EXPECT_TRUE(seen.focusInDialog);
    EXPECT_EQ(seen.focusId, static_cast<UINT>(CDlgEditPnts::IdAxis1));
    EXPECT_EQ(seen.first.find("5000"), 0u) << seen.first;
    // A search from the end limited to position 0 tests for a prefix. Either CP1 or CP2 will do,
    // as the entry hit depends on where the list lies over the box.
    EXPECT_EQ(seen.description.rfind("CP", 0), 0u) << seen.description;
    app->SetFeatureCodeDoc(nullptr);
}

TEST_F(StoreEditPoint, PrismHeightRecomputesThePoint)
{
    SetUpStation();
    cogo_obs_rec observation { 45.0, 80.0, 50.0, 1.5 };
    cogo_point_rec record;
    cogo_point_init(&record);
    // The record starts from the instrument's own computation with the height of 1.5, so a
    // recomputation at another height can be compared with it.
    ASSERT_EQ(instrument->ComputeObservedPoint(45.0, 80.0, 50.0, 1.5, &record, 0, nullptr), 1);
    std::snprintf(record.id, sizeof record.id, "%s", "60");
    // A copy, because the dialog works on the record that is passed to it.
    const cogo_point_rec before = record;
    CDlgEditPnts dialog;
    cogo_point_rec seen {};
    std::string label;
    Run(dialog, record, 17, { TypeHeight("2.0", label, seen) }, &observation);
    EXPECT_EQ(label, "Prism Hgt");
    // Raising the prism from 1.5 to 2.0 puts the measured ground point 0.5 lower. Height does not
    // enter into the position in plan, so north and east must be the same to the last digits.
    EXPECT_NEAR(seen.elevation, before.elevation - 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(seen.east, before.east);
    EXPECT_DOUBLE_EQ(seen.north, before.north);
    // Cancelled: the observation keeps the height the page gave it.
    EXPECT_DOUBLE_EQ(observation.target_height, 2.0);
}

TEST_F(StoreEditPoint, AntennaHeightLowersTheMeasuredElevation)
{
    CGnssProfileStore* store = app->GetGnssController()->GetProfileStore();
    // The page takes its starting height from this profile: going from 1.8 to 1.9 is a change of
    // 0.1, and that is what the elevations must drop by.
    store->GetProfile().AntennaHeight = 1.8;
    CGnssMeasurement gnss;
    gnss.HeightReduced = 0; // as measured
    gnss.Height = 50.0;
    gnss.GridElevation = 20.0;
    cogo_point_rec record = Point("70", 100.0, 200.0, 20.0);
    CDlgEditPnts dialog;
    cogo_point_rec seen {};
    std::string label;
    Run(dialog, record, 17, { TypeHeight("1.9", label, seen) }, nullptr, &gnss);
    EXPECT_EQ(label, "Antenna Hgt");
    // The same 0.1 comes off three values: the ellipsoidal height goes from 50.0 to 49.9, and both
    // the grid elevation and the working record from 20.0 to 19.9. If one were left out, the
    // measurement and the point would disagree.
    EXPECT_NEAR(gnss.Height, 49.9, 1e-9);
    EXPECT_NEAR(gnss.GridElevation, 19.9, 1e-9);
    EXPECT_NEAR(seen.elevation, 19.9, 1e-9);
    // The profile keeps the new height although the page was cancelled, as the prism height does
    // in the test before.
    EXPECT_NEAR(store->GetProfile().AntennaHeight, 1.9, 1e-12);
}

TEST_F(StoreEditPoint, LayoutByFlags)
{
    // The stored point that the "edit" row opens; the other rows start from a record that is not
    // in the database.
    Store(Point("80", 1.0, 1.0, 0.0), 1);
    struct Case {
        const char* name;
        int flags;
        bool observation;
        bool edit;
        bool heightShown;
        bool togglesShown;
        bool coordinatesReadOnly;
        bool storeTraverse;
        bool reviewEnabled;
        const char* button1;
    };
    // The backsight and staked rows are the measured row's 17 with one bit added: 1024 and 2048.
    // Either bit takes away the traverse button, and 2048 also changes the first button to "Store
    // Pnt". Without an observation there is no height box and nothing to review.
    const Case cases[] = {
        { "measured", 17, true, false, true, true, true, true, true, "Store SS" },
        { "backsight", 1041, true, false, true, true, true, false, true, "Store SS" },
        { "staked", 2065, true, false, true, true, true, false, true, "Store Pnt" },
        { "user", 4, false, false, false, true, false, false, false, "Store Pnt" },
        { "compact", 4196, false, false, false, false, true, false, false, "Store Pnt" },
        { "edit", 0, false, true, false, false, true, false, false, "Store Pnt" },
    };
    SetUpStation();
    for (const Case& c : cases) {
        cogo_obs_rec observation { 10.0, 90.0, 10.0, 1.5 };
        cogo_point_rec record = Point("81", 50.0, 50.0, 0.0);
        // Fills the record from the stored point, which makes this an edit: the ID is then
        // read-only, as checked below.
        if (c.edit)
            database->FindPoint("80")->ToCogoPoint(&record);
        // Filled in by the step while the page is open; IsWindowVisible and the styles cannot be
        // asked for once the windows are gone.
        bool height = false, toggles = false, readOnly = false, traverse = false, review = false, idReadOnly = false;
        std::string button1;
        CDlgEditPnts dialog;
        Run(dialog, record, c.flags, { [&] {
            CDlgEditPnts* page = Page();
            height = page->GetDlgItem(CDlgEditPnts::IdObsHeight)->IsWindowVisible();
            toggles = page->GetDlgItem(CDlgEditPnts::IdLineToggle)->IsWindowVisible();
            readOnly = (page->GetDlgItem(CDlgEditPnts::IdAxis1)->GetStyle() & ES_READONLY) != 0;
            idReadOnly = (page->GetDlgItem(CDlgEditPnts::IdPointId)->GetStyle() & ES_READONLY) != 0;
            // The third button may be missing altogether, which counts as not shown, so the
            // pointer is tested first.
            traverse = page->GetButton3() != nullptr && page->GetButton3()->IsWindowVisible();
            review = page->GetDlgItem(CDlgEditPnts::IdReview)->IsWindowEnabled();
            button1 = std::string(page->GetButton1()->GetWindowTextString());
        } }, c.observation ? &observation : nullptr);
        EXPECT_EQ(height, c.heightShown) << c.name;
        EXPECT_EQ(toggles, c.togglesShown) << c.name;
        EXPECT_EQ(readOnly, c.coordinatesReadOnly) << c.name;
        // Changing the ID is barred just when a stored point is being edited; the coordinates are
        // read-only in more cases than that.
        EXPECT_EQ(idReadOnly, c.edit) << c.name;
        EXPECT_EQ(traverse, c.storeTraverse) << c.name;
        EXPECT_EQ(review, c.reviewEnabled) << c.name;
        EXPECT_EQ(button1, c.button1) << c.name;
    }
}

// The words of the page's buttons can be read on each screen form ("Review
// Measurement" ran past both sides of its button and lost the bottom of its
// second line, as did "GIS Attributes").
TEST_F(StoreEditPoint, ButtonWordsFitTheirButtonsOnEachScreenForm)
{
    SetUpStation();
    for (const ScreenForm& screen : kScreenForms) {
        // The form is set before the dialog is made, so that the page is laid out for it.
        UseScreenForm(app.get(), screen);
        cogo_obs_rec observation { 10.0, 90.0, 10.0, 1.5 };
        cogo_point_rec record = Point("81", 50.0, 50.0, 0.0);
        CDlgEditPnts dialog;
        Run(dialog, record, 17, { [&] {
            for (UINT id : { CDlgEditPnts::IdList, CDlgEditPnts::IdReview, CDlgEditPnts::IdAttributes,
                     CDlgEditPnts::IdAdvanced }) {
                CWnd* button = Page()->GetDlgItem(id);
                CRect client;
                button->GetClientRect(&client);
                // The text is drawn inside the 2-pixel frame, one pixel in
                // from the left and two from the right.
                const int width = client.Width() - 4 - 3, height = client.Height() - 4;
                // Measured for the width the text has to fit. For a client area of 60 by 40 that
                // is 53, with a height of 36. Both directions are checked: a long word can run
                // past the sides, and too many lines past the bottom.
                const CSize text = ControlTextSize(button, width);
                EXPECT_LE(text.cx, width) << screen.name << " button " << id;
                EXPECT_LE(text.cy, height) << screen.name << " button " << id;
            }
        } }, &observation);
    }
}

TEST_F(StoreEditPoint, ObservationReviewText)
{
    SetUpStation();
    cogo_obs_rec observation { 45.0, 80.0, 50.0, 1.5 };
    // These coordinates are not what the observation would give, so the review must take them from
    // the record, while the distances come from the observation.
    cogo_point_rec record = Point("90", 5035.123, 1040.456, 108.789);
    CDlgEditPnts dialog;
    std::string text;
    Run(dialog, record, 17, { [&] { text = std::string(Page()->BuildReviewText()); } }, &observation);
    // The horizontal distance is 50 times the sine of 80 degrees, 49.240, and the vertical one 50
    // times the cosine, 8.682. The literals are split after \xB0 because a hex escape takes in all
    // the hex digits that follow it, and "00" would become part of the character.
    EXPECT_EQ(text,
        "Horizontal Angle:    45" "\xB0" "00'00\"\r\n"
        "Vertical Angle:      80" "\xB0" "00'00\"\r\n"
        "Slope Distance:      50.000m\r\n"
        "Horizontal Distance: 49.240m\r\n"
        "Vertical Distance:   8.682m\r\n\r\n"
        "Northing:            5035.123m\r\n"
        "Easting:             1040.456m\r\n"
        "Elevation:           108.789m");
}

TEST_F(StoreEditPoint, GnssReviewText)
{
    CGnssMeasurement gnss;
    gnss.Latitude = 51.5;
    gnss.Longitude = -0.25;
    gnss.Height = 75.25;
    gnss.SigmaLatitude = 0.012;
    gnss.SigmaLongitude = 0.015;
    gnss.SigmaHeight = 0.03;
    gnss.EpochCount = 10;
    gnss.MinSatellitesUsed = 7;
    gnss.MaxHdop = 0.9;
    gnss.MaxVdop = 1.4;
    gnss.LowestSolutionType = 4;
    // The elevation of 30 differs from the measurement's height of 75.25, so a review that mixed
    // up the two would show it.
    cogo_point_rec record = Point("91", 5000.0, 1000.0, 30.0);
    CDlgEditPnts dialog;
    std::string text;
    Run(dialog, record, 17, { [&] { text = std::string(Page()->BuildReviewText()); } }, nullptr, &gnss);
    // The name is asked of the controller for the same type, 4, so the test holds whatever wording
    // is in use.
    const std::string solution = std::string(CGnssController::GetSolutionName(4, 1));
    // The angles go through the same formatter as the page, with a width of 9 for latitude and 10
    // for longitude. The lengths and the column spacing are written out, so a change to either
    // shows here.
    EXPECT_EQ(text,
        "Latitude:           " + std::string(units->FormatAngle(51.5, 0, 0, 9, 6)) + "\r\n"
        "Longitude:          " + std::string(units->FormatAngle(-0.25, 0, 0, 10, 6)) + "\r\n"
        "Ellipsoidal Height: 75.250m\r\n\r\n"
        "Northing:           5000.000m\r\n"
        "Easting:            1000.000m\r\n"
        "Elevation:          30.000m\r\n\r\n"
        "RMS Latitude:       0.012m\r\n"
        "RMS Longitude:      0.015m\r\n"
        "RMS Height:         0.030m\r\n\r\n"
        "Solution Type:      " + solution + "\r\n"
        "Observations:       10\r\n"
        "Minimum Satellites: 7\r\n"
        "Maximum HDOP:       0.90\r\n"
        "Maximum VDOP:       1.40");
}

TEST_F(StoreEditPoint, NoteRefusesAnIdThatWouldNameAFileElsewhere)
{
    // Alphanumeric IDs are needed for "../x" to get past the ID check at all; with numeric IDs it
    // would be refused for not being a number.
    app->SetAlphanumericIds(1);
    app->SetPromptNewDesc(0);
    CDlgEditPnts dialog;
    cogo_point_rec record = Point("../x", 1.0, 1.0, 0.0);
    // The ID cannot name the note's files; the point itself may be stored
    // (its ID is refused by nothing else).
    const int result = Run(dialog, record, 4 | CDlgEditPnts::FlagKeepId,
        { [] { Page()->GetDlgItem(CDlgEditPnts::IdNote)->SendMessage(BM_CLICK); }, [] { Ok(); } });
    ASSERT_GE(scripted.shown.size(), 1u);
    // The first box must come from the note button, which is pressed before Store. As part of a
    // file name, "../" would lead out of the folder meant for the note's files.
    EXPECT_NE(std::string(scripted.shown[0].text).find("cannot name a note's voice or picture file"), std::string::npos);
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(database->FindPoint("../x"), nullptr);
}

} // namespace kw_store_edit_point_test
using namespace kw_store_edit_point_test;

namespace kw_store_edit_point_test {

TEST_F(StoreEditPoint, AnUnknownDescriptionIsAddedToTheAutomapFileOnYes)
{
    CEdFcfDoc codes;
    app->SetFeatureCodeDoc(&codes);
    const CString csv = PathOf("job_automap.csv");
    // The file starts with its header line alone, so HEDGE cannot be found in it beforehand.
    ASSERT_TRUE(WriteFileAtomic(csv, std::string("KEY,DESC TEXT\r\n")));
    codes.GetAutomapLibrary()->SetPath(csv);
    // Turns on the question that most of the other tests switch off.
    app->SetPromptNewDesc(1);
    scripted.answers = { IDYES };
    CDlgEditPnts dialog;
    cogo_point_rec record = Point("77", 5.0, 5.0, 0.0, "HEDGE");
    EXPECT_EQ(Run(dialog, record, 4 | CDlgEditPnts::FlagKeepId, { [] { Ok(); } }), IDOK);
    EXPECT_EQ(Messages(),
        std::vector<std::string>({ "The description 'HEDGE' is not found in the automap library. Add to the project "
                                   "automap file?" }));
    EXPECT_NE(database->FindPoint("77"), nullptr);
    // Read back from the disk: the new entry has to be in the project's file, not just in the
    // library in memory.
    EXPECT_NE(Content(csv).find("HEDGE"), std::string::npos) << Content(csv);
    app->SetFeatureCodeDoc(nullptr);
}


// The key pad on a coordinate box, on each layout: OK fills the box and
// moves the focus on; the point is stored only when Store is pressed.
TEST_F(StoreEditPoint, KeyPadOkFillsTheBoxAndStoresNothingUntilStore)
{
    app->SetPromptNewDesc(0);
    app->SetSipType(1);
    app->SetExtendedEditMode(3); // a double click runs the box's action
    struct Case {
        int layout;
        bool landscape;
    };
    // One layout of each kind: the desktop, a portrait device and a landscape device. The key pad
    // has to hand the focus on in the same way on each.
    const Case cases[] = {
        { CKestrelwickApp::kLayoutDesktop, true },
        { CKestrelwickApp::kLayoutArcher, false },
        { CKestrelwickApp::kLayoutAllegro, true },
    };
    int n = 0;
    for (const Case& c : cases) {
        app->SetLayout(c.layout);
        app->SetLandscape(c.landscape);
        // The devices get 320 by 240 in landscape and 240 by 320 in portrait; the desktop has no
        // emulated size.
        if (c.layout != CKestrelwickApp::kLayoutDesktop)
            app->SetEmulatedScreenSize(c.landscape ? 320 : 240, c.landscape ? 240 : 320);
        const std::string id = std::to_string(300 + n++);
        setup->SetNextPointId(id.c_str(), 0);
        struct Seen {
            bool open = false;
            std::string north;
            UINT focus = 0;
            bool stored = false;
        } afterKeyPad;
        // The double click opens the key pad on the northing box. It lands a quarter of the way
        // across and halfway down, inside the box at whatever size the layout gives it.
        std::vector<std::function<void()>> steps = { [] {
            CWnd* north = Page()->GetDlgItem(CDlgEditPnts::IdAxis1);
            CRect r;
            north->GetClientRect(&r);
            UiDoubleClick(north->GetSafeHwnd(), r.Width() / 4, r.Height() / 2);
        } };
        // The key pad's own steps go between the double click and the look at the page, so the
        // look comes after its OK.
        AppendSteps(steps, KeyPadEntry("177450"));
        steps.push_back([&] {
            afterKeyPad.open = Page() != nullptr;
            if (!afterKeyPad.open)
                return;
            afterKeyPad.north = Text(CDlgEditPnts::IdAxis1);
            afterKeyPad.focus = static_cast<UINT>(::GetDlgCtrlID(::GetFocus()));
            // Looked up before Store is pressed: a point found here would mean that the key pad's
            // OK had also set off the page's default button.
            afterKeyPad.stored = database->FindPoint(id.c_str()) != nullptr;
            // The user's own Store stores what the key pad typed.
            UiClickCenter(Page()->GetDlgItem(CDlgEditPnts::IdAxis2)->GetSafeHwnd());
            UiTypeText("5000");
            UiClickCenter(Page()->GetButton1()->GetSafeHwnd());
        });
        // After the store a page for the next point is open; cancelling it ends EnterPoints with a
        // count of one.
        steps.push_back([] {
            if (Page() != nullptr)
                Page()->GetButton2()->SendMessage(BM_CLICK);
        });
        RunSteps(std::move(steps));
        CDlgEditPnts dialog;
        EXPECT_EQ(dialog.EnterPoints(), 1) << c.layout;
        EXPECT_TRUE(afterKeyPad.open) << c.layout;
        // The typed "177450" has been parsed and written back with decimals and unit, which shows
        // that the box was really left.
        EXPECT_EQ(afterKeyPad.north, "177450.000m") << c.layout; // taken on leaving
        EXPECT_EQ(afterKeyPad.focus, static_cast<UINT>(CDlgEditPnts::IdAxis2)) << c.layout;
        EXPECT_FALSE(afterKeyPad.stored) << c.layout;
        CCgPoint* stored = database->FindPoint(id.c_str());
        ASSERT_NE(stored, nullptr) << c.layout;
        EXPECT_DOUBLE_EQ(stored->GetY(), 177450.0);
        EXPECT_DOUBLE_EQ(stored->GetX(), 5000.0);
    }
}

// A refused or emptied coordinate left with Tab stays as typed, whatever the
// next box does on its own leaving, and Enter then stores nothing.
TEST_F(StoreEditPoint, ARefusedOrEmptiedCoordinateLeftWithTabStaysAndNothingIsStored)
{
    app->SetPromptNewDesc(0);
    const std::string parsing = "A problem occurred while attempting to parse the units from the entered value. "
                                "Consult help documentation for assistance.";
    const std::string noPosition = "Point cannot be saved without a valid northing and easting.";
    struct Case {
        const char* north;
        std::vector<std::string> messages; // after Tab, Tab and Enter
    };
    // Text that cannot be parsed is reported twice: when Tab leaves the box, and again when the
    // store is tried. An empty box is left without a message, and the refusal then names the
    // missing position instead.
    const std::vector<Case> cases = {
        { "177450.00x", { parsing, parsing } },
        { "46.2O", { parsing, parsing } },
        { "", { noPosition } },
    };
    int n = 0;
    for (const Case& c : cases) {
        scripted.shown.clear();
        const std::string id = std::to_string(400 + n++);
        setup->SetNextPointId(id.c_str(), 0);
        std::string afterTab;
        std::string afterEnter;
        bool openAfterEnter = false;
        RunSteps({ [] {
                      // A valid easting goes in first, so whatever is refused later is down to the
                      // northing.
                      UiClickCenter(Page()->GetDlgItem(CDlgEditPnts::IdAxis2)->GetSafeHwnd());
                      UiTypeText("5000");
                      UiClickCenter(Page()->GetDlgItem(CDlgEditPnts::IdAxis1)->GetSafeHwnd());
                  },
            [&] {
                // Selecting the whole text makes the typing replace it; for the empty case Delete
                // removes it.
                static_cast<CEdit*>(Page()->GetDlgItem(CDlgEditPnts::IdAxis1))->SetSel(0, -1);
                if (*c.north != '\0')
                    UiTypeText(c.north);
                else
                    UiKeyPress(VK_DELETE);
                UiKeyPress(VK_TAB);
            },
            // On through the easting (which takes its text on leaving).
            [&] {
                // Read after the first Tab and before the second, while the focus is in the
                // easting box. The second reading, after Enter, shows whether leaving the easting
                // or trying the store altered the northing.
                afterTab = Text(CDlgEditPnts::IdAxis1);
                UiKeyPress(VK_TAB);
            },
            // Enter on Store Pnt tries the store (Enter in a box only moves on).
            [&] {
                // The focus is put on the button first, so that Enter presses it.
                Page()->GetButton1()->SetFocus();
                UiKeyPress(VK_RETURN);
            },
            [&] {
                openAfterEnter = Page() != nullptr;
                afterEnter = openAfterEnter ? Text(CDlgEditPnts::IdAxis1) : std::string();
                if (Page() != nullptr)
                    Page()->GetButton2()->SendMessage(BM_CLICK);
            } });
        CDlgEditPnts dialog;
        // The count, the open page and the missing point have to agree: a store that went through
        // in spite of the message would show in all three.
        EXPECT_EQ(dialog.EnterPoints(), 0) << c.north;
        EXPECT_EQ(afterTab, c.north);
        EXPECT_TRUE(openAfterEnter) << c.north;
        EXPECT_EQ(afterEnter, c.north);
        EXPECT_EQ(Messages(), c.messages) << c.north;
        EXPECT_EQ(database->FindPoint(id.c_str()), nullptr) << c.north;
    }
}

} // namespace kw_store_edit_point_test
using namespace kw_store_edit_point_test;
