// The template tool bars driven as a user does: opened through the main
// frame, files chosen in the file browser, objects picked through the map's
// pick relay, boxes typed into and buttons clicked.
#include "exchange/tests/TemplateFixture.h"

#include "exchange/CTemplateExportToolbar.h"
#include "exchange/CTemplateImportToolbar.h"
#include "platform/base/FileIo.h"
#include "platform/base/tests/FullDisk.h"

#include <cmath>

namespace kw_template_toolbars_test {

const char* const kHouse = "Points_Start\r\n"
                           "  Point,O,1000,2000,50,MH\r\n"
                           "  Point,N,1010,2000,51,\r\n"
                           "  Point,E,1000,2010,52,\r\n"
                           "Points_End\r\n\r\nFigures_Start\r\n  Figure_Start\r\n"
                           "    Node,O,Tangent\r\n    Node,N,Tangent\r\n    Node,E,Tangent\r\n    Node,O,Tangent\r\n"
                           "  Figure_End\r\nFigures_End\r\n\r\n";

class TemplateImportTest : public TemplateFixture {
protected:
    CTemplateImportToolbar* Bar()
    {
        return static_cast<CTemplateImportToolbar*>(Frame()->GetBar(CMainFrame::BarTemplateImport));
    }
    // Opens the tool bar on a file of the project folder.
    void OpenOn(const char* name)
    {
        AnswerOpen(name);
        Frame()->ShowTemplateImportToolbar(1);
        UiPumpUntilIdle();
    }
    int Markers() { return CountInWorkarea("sketch/templatetoolbar", "markers"); }
};

TEST_F(TemplateImportTest, PickTurnAndInsertStoresTheTemplateUnderTheNextIds)
{
    WriteText("house.tpl", kHouse);
    Point("I", 700, 500, 60);
    SetCurrentPointId("100");
    OpenOn("house.tpl");
    EXPECT_EQ(browserCaption, "Template Import");
    ASSERT_EQ(Frame()->GetToolbarMode(), 29);
    EXPECT_EQ(Bar()->GetStep(), 1);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 4);
    EXPECT_EQ(Frame()->GetPickListener(), static_cast<CLandXmlElement*>(Bar()));
    EXPECT_EQ(Frame()->GetPickMode(), 2);
    // Without an insert point nothing is placed and Next waits.
    EXPECT_FALSE(Bar()->GetNextButton().IsWindowEnabled());
    EXPECT_EQ(TextOf(Bar()->GetNextButton()), "Next");

    // The insert point picked on the map: the origin (the first point of the
    // file) lands on it.
    Frame()->DeliverPickedObject(points->FindPoint("I"), 0);
    UiPumpUntilIdle();
    ASSERT_EQ(Bar()->GetInsertPoint(), points->FindPoint("I"));
    EXPECT_EQ(TextOf(Bar()->GetInsertBox()), "I");
    CPointTemplate* t = Bar()->GetTemplate();
    EXPECT_EQ(t->FindPoint("O")->GetY(), 500.0);
    EXPECT_EQ(t->FindPoint("O")->GetX(), 700.0);
    EXPECT_EQ(t->FindPoint("N")->GetY(), 510.0);
    EXPECT_TRUE(Bar()->GetNextButton().IsWindowEnabled());
    EXPECT_EQ(Markers(), 4); // three template points and the insert point

    // A new rotation moves the preview at once; a blank one turns nothing.
    Type(Bar()->GetRotationBox(), "90");
    EXPECT_DOUBLE_EQ(Bar()->GetRotation(), 90.0);
    EXPECT_NEAR(t->FindPoint("N")->GetY(), 500.0, 1e-9);
    EXPECT_NEAR(t->FindPoint("N")->GetX(), 710.0, 1e-9);
    Type(Bar()->GetRotationBox(), "");
    EXPECT_EQ(Bar()->GetRotation(), 0.0);
    EXPECT_NEAR(t->FindPoint("N")->GetY(), 510.0, 1e-9);
    Type(Bar()->GetRotationBox(), "90");
    Leave(Bar()->GetNextButton());
    EXPECT_DOUBLE_EQ(Bar()->GetRotation(), 90.0);

    // Step 2: the origin is chosen; the insert point cannot be changed.
    Click(Bar()->GetNextButton());
    EXPECT_EQ(Bar()->GetStep(), 2);
    EXPECT_FALSE(Bar()->GetInsertBox().IsWindowEnabled());
    EXPECT_EQ(TextOf(Bar()->GetNextButton()), "Insert");
    EXPECT_EQ(Frame()->GetPickMode(), 5);
    EXPECT_TRUE(Bar()->GetNextButton().IsWindowEnabled());

    Click(Bar()->GetNextButton());
    CCgPoint* north = points->FindPoint("100");
    CCgPoint* east = points->FindPoint("101");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(east, nullptr);
    EXPECT_NEAR(north->GetY(), 500.0, 1e-9);
    EXPECT_NEAR(north->GetX(), 710.0, 1e-9);
    EXPECT_NEAR(north->GetZ(), 61.0, 1e-9);
    EXPECT_NEAR(east->GetY(), 490.0, 1e-9);
    EXPECT_EQ(points->FindPoint("102"), nullptr); // the origin is the insert point
    FigureRecord* made = figures->GetFirstFigure();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Ids(made), (std::vector<std::string> { "I", "100", "101", "I" }));
    // The tool bar closed, its template and preview gone.
    EXPECT_NE(Frame()->GetToolbarMode(), 29);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 0);
    EXPECT_EQ(Markers(), -1);
    // The rotation stays for the next use.
    EXPECT_DOUBLE_EQ(Bar()->GetRotation(), 90.0);
}

// A rotation typed with more digits than the box shows, the box then
// entered and left again without typing: the template turns by the typed
// angle (gons to 2 decimals; DMS to whole seconds).
TEST_F(TemplateImportTest, ARotationClickedThroughKeepsItsTypedDigits)
{
    const struct {
        int unit, decimals;
        const char* text;
        double degrees;
    } cases[] = { { CUnitsSettings::kUnitGons, 2, "123.4567", 123.4567 * 0.9 },
        { CUnitsSettings::kUnitDegMinSec, 0, "33-12-45.67", 33 + 12 / 60.0 + 45.67 / 3600.0 } };
    WriteText("house.tpl", kHouse);
    Point("I", 700, 500, 60);
    OpenOn("house.tpl");
    Frame()->DeliverPickedObject(points->FindPoint("I"), 0);
    UiPumpUntilIdle();
    CPointTemplate* t = Bar()->GetTemplate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetAngleUnit(c.unit, 0);
        units->SetAnglePrecision(c.decimals, 0);
        Type(Bar()->GetRotationBox(), c.text);
        Leave(Bar()->GetNextButton());
        for (int pass = 0; pass < 2; ++pass) {
            Bar()->GetRotationBox().SetFocus();
            UiPumpUntilIdle();
            Leave(Bar()->GetNextButton());
        }
        EXPECT_NEAR(Bar()->GetRotation(), c.degrees, 1e-9);
        // N, 10 north of the origin, turned about the insert point.
        const double turn = c.degrees * 3.14159265358979 / 180.0;
        EXPECT_NEAR(t->FindPoint("N")->GetX(), 700.0 + 10.0 * std::sin(turn), 1e-9);
        EXPECT_NEAR(t->FindPoint("N")->GetY(), 500.0 + 10.0 * std::cos(turn), 1e-9);
    }
}

TEST_F(TemplateImportTest, StepTwoPicksChooseTheOriginAndCancelStoresNothing)
{
    WriteText("house.tpl", kHouse);
    Point("I", 700, 500, 60);
    SetCurrentPointId("100");
    OpenOn("house.tpl");
    // Another tool took the map's picks (the box's own map chooser does):
    // back in the insert box, they are this tool's again.
    Leave(Bar()->GetRotationBox());
    Frame()->SetPickListener(2, nullptr);
    // The insert point typed.
    Type(Bar()->GetInsertBox(), "NOPE");
    EXPECT_EQ(Frame()->GetPickListener(), static_cast<CLandXmlElement*>(Bar()));
    EXPECT_EQ(Bar()->GetInsertPoint(), nullptr);
    EXPECT_FALSE(Bar()->GetNextButton().IsWindowEnabled());
    Type(Bar()->GetInsertBox(), "I");
    Leave(Bar()->GetRotationBox());
    ASSERT_EQ(Bar()->GetInsertPoint(), points->FindPoint("I"));
    Click(Bar()->GetNextButton());
    ASSERT_EQ(Bar()->GetStep(), 2);

    // A pick on E's preview marker makes E the origin: E goes onto I.
    CPointTemplate* t = Bar()->GetTemplate();
    const CTemplateEntry* e = EntryOf(*t, "E");
    ASSERT_NE(e->previewKey, 0);
    Frame()->DeliverPickedObject(nullptr, e->previewKey);
    UiPumpUntilIdle();
    EXPECT_EQ(EntryOf(*t, "E")->origin, 1);
    EXPECT_EQ(EntryOf(*t, "O")->origin, 0);
    EXPECT_EQ(t->FindPoint("E")->GetX(), 700.0);
    EXPECT_EQ(t->FindPoint("O")->GetX(), 690.0);
    // A notice without a key changes nothing.
    Frame()->DeliverPickedObject(points->FindPoint("I"), 0);
    EXPECT_EQ(EntryOf(*t, "E")->origin, 1);

    // Cancel in step 2: nothing stored, the template gone.
    const int before = points->GetPointCount();
    Click(Bar()->GetCancelButton());
    EXPECT_EQ(points->GetPointCount(), before);
    EXPECT_EQ(figures->GetFigureCount(), 0);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 0);
    EXPECT_NE(Frame()->GetToolbarMode(), 29);
    EXPECT_EQ(CurrentPointId(), "100");
}

TEST_F(TemplateImportTest, APickOfNoMarkerLeavesNoOriginAndEveryPointIsStored)
{
    WriteText("house.tpl", kHouse);
    Point("I", 700, 500, 60);
    SetCurrentPointId("100");
    OpenOn("house.tpl");
    Frame()->DeliverPickedObject(points->FindPoint("I"), 0);
    Click(Bar()->GetNextButton());
    Frame()->DeliverPickedObject(nullptr, 987654);
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetTemplate()->GetOrigin(nullptr, nullptr, nullptr), 0);
    // The placement is not redone: the points stay where they were placed.
    EXPECT_EQ(Bar()->GetTemplate()->FindPoint("O")->GetX(), 700.0);
    Click(Bar()->GetNextButton());
    for (const char* id : { "100", "101", "102" })
        EXPECT_NE(points->FindPoint(id), nullptr) << id;
    EXPECT_EQ(points->FindPoint("100")->GetX(), 700.0); // O, on the insert point
    ASSERT_NE(figures->GetFirstFigure(), nullptr);
    EXPECT_EQ(Ids(figures->GetFirstFigure()), (std::vector<std::string> { "100", "101", "102", "100" }));
}

TEST_F(TemplateImportTest, AFileThatGivesNoTemplateClosesTheToolWithAMessage)
{
    WriteText("empty.tpl", "Points_Start\r\nPoints_End\r\n");
    WriteText("cut.tpl", "Points_Start\r\n  Point,1,0,0,0,\r\n");
    WriteText("odd.tpl", "Points_Start\r\n  Point,1,0,0,0,\r\n  Point,2,1,1\r\nPoints_End\r\n");
    struct Case {
        const char* what;
        const char* file; // none: the browser is cancelled
        const char* message; // none: no message
        bool open;
    } cases[] = {
        { "the browser cancelled", nullptr, nullptr, false },
        { "a template without points", "empty.tpl", "The template file holds no points: there is nothing to place.",
            false },
        { "a file cut short", "cut.tpl", "The template file is cut short: it ends inside a section.", false },
        { "a skipped line is told, the rest is placed", "odd.tpl",
            "Lines of the template file were skipped:\nLine 3: a point needs an ID, northing, easting and elevation.",
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        OpenOn(c.file);
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.message);
            EXPECT_EQ(boxCaptions[0], "Template Import");
        }
        EXPECT_EQ(Frame()->GetToolbarMode() == 29, c.open);
        if (c.open)
            Click(Bar()->GetCancelButton());
    }
}

TEST_F(TemplateImportTest, ARefusedStoreIsReportedByItsId)
{
    WriteText("house.tpl", kHouse);
    Point("I", 700, 500, 60);
    SetCurrentPointId("100");
    Point("100", 1, 2, 3); // stored after the current ID was chosen
    OpenOn("house.tpl");
    Frame()->DeliverPickedObject(points->FindPoint("I"), 0);
    Click(Bar()->GetNextButton());
    boxes.clear();
    Click(Bar()->GetNextButton());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "These template points were not stored (the point database refused the IDs):\n100");
    EXPECT_EQ(points->FindPoint("100")->GetX(), 1.0);
    EXPECT_NE(points->FindPoint("101"), nullptr);
}

// The template is inserted whole or not at all: with the disk full for its
// raw records, none of its points and no figure of it stay, the next point
// ID is as before and the tool bar stays on the placed template; the disk
// with room again, Insert stores it, and a rebuild of the raw file has it.
TEST_F(TemplateImportTest, AnInsertWhoseRecordsCannotBeWrittenIsTakenBackWhole)
{
    WriteText("house.tpl", kHouse);
    Point("I", 700, 500, 60);
    SetCurrentPointId("100");
    OpenOn("house.tpl");
    Frame()->DeliverPickedObject(points->FindPoint("I"), 0);
    UiPumpUntilIdle();
    Click(Bar()->GetNextButton());
    ASSERT_EQ(Bar()->GetStep(), 2);
    const std::string raw = ReadAll(PathOf("JOB.raw"));
    boxes.clear();
    {
        FullDiskOnWrite full(1, "JOB.raw");
        Click(Bar()->GetNextButton());
        ASSERT_TRUE(full.Fired());
    }
    EXPECT_EQ(points->FindPoint("100"), nullptr);
    EXPECT_EQ(points->FindPoint("101"), nullptr);
    EXPECT_EQ(figures->GetFigureCount(), 0);
    EXPECT_EQ(ReadAll(PathOf("JOB.raw")), raw);
    EXPECT_EQ(CurrentPointId(), "100");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Points 100 to 101 are not stored: the raw file ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("could not be written: No space left on device."), std::string::npos) << boxes[0];
    EXPECT_EQ(Frame()->GetToolbarMode(), 29);
    EXPECT_EQ(Bar()->GetStep(), 2);

    boxes.clear();
    Click(Bar()->GetNextButton());
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(points->FindPoint("100"), nullptr);
    ASSERT_NE(points->FindPoint("101"), nullptr);
    ASSERT_NE(figures->GetFirstFigure(), nullptr);
    EXPECT_EQ(Ids(figures->GetFirstFigure()), (std::vector<std::string> { "I", "100", "101", "I" }));
    EXPECT_NE(Frame()->GetToolbarMode(), 29);
    ExpectRebuildGives({ "100", "101" });
}

class TemplateExportTest : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        Point("1", 100, 200, 10, "MH");
        Point("2", 110, 200, 11);
        Point("3", 110, 210, 12);
        Point("4", 300, 300, 13);
        square = Build({ { Point("1", 100, 200, 10, "MH"), LineCommandStraight },
            { Point("2", 110, 200, 11), LineCommandStraight }, { Point("3", 110, 210, 12), LineCommandStraight } });
    }
    CTemplateExportToolbar* Bar()
    {
        return static_cast<CTemplateExportToolbar*>(Frame()->GetBar(CMainFrame::BarTemplateExport));
    }
    void Open()
    {
        Frame()->ShowTemplateExportToolbar(1);
        UiPumpUntilIdle();
    }
    void SelectMethod(int method)
    {
        Bar()->GetMethodList().SelectValue(method, 1);
        Bar()->SendMessage(WM_COMMAND,
            MAKEWPARAM(CTemplateExportToolbar::IDC_METHOD, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(Bar()->GetMethodList().GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    int Markers() { return CountInWorkarea("sketch/templatetoolbar", "markers"); }

    FigureRecord* square = nullptr;
};

TEST_F(TemplateExportTest, PicksCollectPointsAndFiguresOnceAndSaveWritesThem)
{
    Open();
    ASSERT_EQ(Frame()->GetToolbarMode(), 28);
    EXPECT_EQ(Bar()->GetSelectionMethod(), CTemplateExportToolbar::WindowAll);
    EXPECT_EQ(Frame()->GetPickMode(), 8);
    // Nothing picked: Save and Clear Selection wait.
    EXPECT_FALSE(Bar()->GetSaveButton().IsWindowEnabled());
    EXPECT_FALSE(Bar()->GetClearButton().IsWindowEnabled());
    EXPECT_TRUE(Bar()->GetCancelButton().IsWindowEnabled());

    SelectMethod(CTemplateExportToolbar::SingleAll);
    EXPECT_EQ(Frame()->GetPickMode(), 4);
    Frame()->DeliverPickedObject(points->FindPoint("4"), 0);
    Frame()->DeliverPickedObject(points->FindPoint("4"), 0);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 1);
    EXPECT_TRUE(Bar()->GetSaveButton().IsWindowEnabled());
    EXPECT_TRUE(Bar()->GetClearButton().IsWindowEnabled());
    // A figure brings its points; picked again it adds nothing.
    Frame()->DeliverPickedPoint(square->first_node->next);
    Frame()->DeliverPickedPoint(square->first_node);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 5);
    EXPECT_EQ(Markers(), 4);

    AnswerSave("site");
    boxes.clear();
    Click(Bar()->GetSaveButton());
    EXPECT_EQ(browserCaption, "Template Export");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "File saved as:\n" + PathOf("site.tpl"));
    EXPECT_EQ(ReadAll(PathOf("site.tpl")),
        "Points_Start\r\n"
        "  Point,4,300.0000,300.0000,13.0000,\r\n"
        "  Point,1,200.0000,100.0000,10.0000,MH\r\n"
        "  Point,2,200.0000,110.0000,11.0000,\r\n"
        "  Point,3,210.0000,110.0000,12.0000,\r\n"
        "Points_End\r\n\r\nFigures_Start\r\n  Figure_Start\r\n"
        "    Node,1,Tangent\r\n    Node,2,Tangent\r\n    Node,3,Tangent\r\n"
        "  Figure_End\r\nFigures_End\r\n\r\n");
    // Saved, the tool bar closes and its preview goes.
    EXPECT_NE(Frame()->GetToolbarMode(), 28);
    EXPECT_EQ(Markers(), -1);
    // The project keeps every point and figure.
    EXPECT_EQ(points->GetPointCount(), 4);
    EXPECT_EQ(figures->GetFigureCount(), 1);
    // The next opening starts empty.
    Open();
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 0);
    EXPECT_FALSE(Bar()->GetSaveButton().IsWindowEnabled());
}

TEST_F(TemplateExportTest, WindowSelectionsPreviewOnceAtTheirEnd)
{
    Open();
    struct Case {
        int method;
        int markersAfterFirstPick; // -1: no preview drawn yet
    } cases[] = {
        { CTemplateExportToolbar::WindowAll, 0 },
        { CTemplateExportToolbar::WindowPoints, 0 },
        { CTemplateExportToolbar::SinglePoints, 1 },
        { CTemplateExportToolbar::SingleAll, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        SelectMethod(c.method);
        Click(Bar()->GetClearButton());
        EXPECT_EQ(Markers(), 0);
        Frame()->DeliverPickedObject(points->FindPoint("1"), 0);
        EXPECT_EQ(Markers(), c.markersAfterFirstPick);
        Frame()->DeliverPickedObject(points->FindPoint("2"), 0);
        Frame()->NotifyWindowPickDone();
        EXPECT_EQ(Markers(), 2);
    }
}

TEST_F(TemplateExportTest, ANodeOfAGonePointIsSavedWithoutItsPoint)
{
    ASSERT_TRUE(points->RemovePoint("2"));
    Open();
    Frame()->DeliverPickedPoint(square->first_node);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 3); // points 1 and 3, the figure
    AnswerSave("gone.tpl");
    Click(Bar()->GetSaveButton());
    const std::string text = ReadAll(PathOf("gone.tpl"));
    EXPECT_EQ(text.find("Point,2,"), std::string::npos);
    EXPECT_NE(text.find("    Node,2,Tangent\r\n"), std::string::npos);
    // Read back, the node without a point is skipped and told.
    CPointTemplate back(1);
    ASSERT_EQ(back.ReadFile(Path("gone.tpl")), 1);
    EXPECT_EQ(FiguresOf(back), std::vector<std::string> { "1:0 3:0" });
    EXPECT_EQ(back.GetSkippedLines().size(), 1u);
}

TEST_F(TemplateExportTest, AFailedSaveIsToldAndTheSelectionStays)
{
    Open();
    SelectMethod(CTemplateExportToolbar::SinglePoints);
    Frame()->DeliverPickedObject(points->FindPoint("1"), 0);
    // The browser cancelled: still open.
    AnswerSave(nullptr);
    Click(Bar()->GetSaveButton());
    EXPECT_EQ(Frame()->GetToolbarMode(), 28);
    SetFileFaultHook([](const std::string&) { return true; });
    AnswerSave("site");
    boxes.clear();
    Click(Bar()->GetSaveButton());
    SetFileFaultHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
        "The template file " + PathOf("site.tpl") + " could not be written: No space left on device. No file was made.");
    EXPECT_EQ(Frame()->GetToolbarMode(), 28);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 1);
    // Cancel closes without saving; picks after it are not collected.
    Click(Bar()->GetCancelButton());
    EXPECT_NE(Frame()->GetToolbarMode(), 28);
    Frame()->DeliverPickedObject(points->FindPoint("2"), 0);
    EXPECT_EQ(Bar()->GetTemplate()->GetCount(), 1);
}

} // namespace kw_template_toolbars_test
using namespace kw_template_toolbars_test;
