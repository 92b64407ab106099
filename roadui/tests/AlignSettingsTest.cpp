// The Road Editor: a new road's start, the point of beginning by point ID
// or typed, a referenced point the project lacks kept, the profile list's
// names and New Profile, the road's own choices, saving only what changed
// and Cancel putting the road back.
#include "RoadEditorTestSupport.h"

#include "mapview/CLayerManagerDlg.h"
#include "mapview/CSelectPointToolbar.h"
#include "model/CLandXmlReader.h"
#include "model/LandXmlRootCollections.h"
#include "platform/win/Resources.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CGradeModel.h"
#include "roads/CZones.h"
#include "roads/CProfile.h"
#include "roads/VerticalElements.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignSettings.h"
#include "roadui/RoadEditorSupport.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "roadui/CProfileEditorDlg.h"
#include "roadui/CRoadsManagerDlg.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeController.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace kw_align_settings_test {

// Drives the Road Editor through its real controls and window messages, then checks the road
// object, the text in the editor's fields and the LandXML file written to disk. The fixture puts
// one road set in the shared document, builders add roads and vertical alignments to it, and Open
// shows a road through the stake controller. A test then types, clicks or picks menu entries and
// ends the session with IDOK or IDCANCEL. Since the save path names a file that does not exist at
// first, its presence tells whether anything was saved. Windows have to go before the document's
// objects, because the editors point at them.
class AlignSettingsTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        // The base part comes first: PathOf and app, used below, come with it.
        RoadEditorFixture::SetUp();
        file = std::string(PathOf("FIELDDAY.xml"));
        // The save path has to be in place before an editor opens, so that an OK in a test writes
        // to the file that FileExists and FileText look at.
        CLayerManagerDlg::SetLandXmlFile(file.c_str());
        controller = app->GetStakeController();
        CAlignmentsCollection* collection = theLandXmlDocument.GetAlignmentCollection();
        set = new CAlignments(collection);
        set->SetName("Site");
        // The key matches the set's own name. The raw pointer stays in the fixture for NewRoad and
        // is not used once TearDown has emptied the collection.
        collection->SetAt("Site", set);
    }

    void TearDown() override
    {
        // The editors hold pointers to roads and their profiles, so the windows are destroyed
        // while those objects still exist. With the two steps swapped, a closing window could
        // reach a deleted road.
        UiDestroyAllWindows();
        theLandXmlDocument.GetAlignmentCollection()->DeleteAll();
        // The path is held by the class, not by this fixture, so it would outlive the test and
        // lead a later save to this test's file.
        CLayerManagerDlg::SetLandXmlFile(CString());
        RoadEditorFixture::TearDown();
    }

    // Attaches a road without any line to the fixture's set under the given name. Tests that need
    // a length start from LineRoad instead, which builds on this. A test needs a different name
    // for each road it makes, as the name is how the set tells them apart.
    CAlignment* NewRoad(const char* name)
    {
        auto* road = new CAlignment(set);
        road->AttachToRoadSet(set, name);
        return road;
    }

    // A road with a 200 m line north from (1000, 5000), start station 1000.
    CAlignment* LineRoad(const char* name)
    {
        CAlignment* road = NewRoad(name);
        StartWithLine(road, 1000.0, 5000.0, 1000.0, 0.0, 200.0);
        return road;
    }

    // Finds or makes the profile, then adds a new vertical alignment to it, so two calls with one
    // profile name and different alignment names give one CProfile with two entries. The entry is
    // returned so that a test can compare its address with the road's chosen profile.
    static CProfAlign* AddProfile(CAlignment* road, const char* profileName, const char* alignName)
    {
        auto* profile = road->GetProfiles().Find(profileName);
        if (profile == nullptr) {
            profile = new CProfile(&road->GetProfiles());
            // An empty name is not set at all: the object stays unnamed while its map key is the
            // empty string. The profile list test needs this to reach its fallback labels.
            if (*profileName != '\0')
                profile->SetName(profileName);
            road->GetProfiles().SetAt(profileName, profile);
        }
        auto* align = new CProfAlign(&profile->GetProfAligns());
        if (*alignName != '\0')
            align->SetName(alignName);
        profile->GetProfAligns().SetAt(alignName, align);
        return align;
    }

    // Opens the editor on the road and lets the message queue run dry, so that fields and buttons
    // are up to date when the caller reads them. A test may call it again for the same or another
    // road, and then has to use the pointer returned by the latest call.
    CAlignSettings* Open(CAlignment* road)
    {
        EXPECT_EQ(controller->OpenRoadEditor(road, CString()), 1);
        UiPumpUntilIdle();
        return controller->GetRoadEditor();
    }

    // Gives the text as the user sees it, in the project's units and precision. Expected values
    // therefore have to be formatted with the same settings before they are compared, not written
    // out as plain numbers.
    std::string Field(CAlignSettings* editor, UINT id) const
    {
        return std::string(editor->GetDlgItem(id)->GetWindowTextString());
    }

    // Keeps the order of the box, so a comparison checks the sequence of the entries as well as
    // their names.
    std::vector<std::string> Entries(CComboBox* box) const
    {
        std::vector<std::string> entries;
        for (int i = 0; i < box->GetCount(); ++i) {
            CString text;
            box->GetLBText(i, text);
            entries.push_back(std::string(text));
        }
        return entries;
    }

    bool FileExists() const
    {
        struct stat info;
        return ::stat(file.c_str(), &info) == 0;
    }

    // A file that cannot be opened gives an empty string, not an error. A check that some text is
    // absent would then pass for the wrong reason, so it needs another check beside it that the
    // file has content.
    std::string FileText() const
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The entry is a position counted from 0 in the button's menu. For profiles and templates 0 is
    // New, for templates 1 is Edit, and for the alignment 0 is Edit.
    void ChooseMenuEntry(CAlignSettings* editor, UINT button, int entry)
    {
        PickMenuEntry(editor->GetToolButton(button), entry);
    }

    std::string file;
    CStakeController* controller = nullptr;
    CAlignments* set = nullptr;
};

} // namespace kw_align_settings_test
using namespace kw_align_settings_test;

// Another program's file may leave out an alignment's length: the road is
// as long as its elements, shown so in the Road Editor, and can be staked.
TEST_F(AlignSettingsTest, AnAlignmentWithoutALengthIsAsLongAsItsElements)
{
    CLandXmlReader reader;
    reader.SetImportNotesShown(false);
    ASSERT_EQ(reader.ReadFile((std::string(KW_TESTDATA) + "/landxml/road_alignment.xml").c_str(), &theLandXmlDocument),
        1);
    auto* main = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("Main"));
    ASSERT_NE(main, nullptr);
    CAlignment* second = main->Find("Second");
    ASSERT_NE(second, nullptr);
    CAlignSettings* editor = Open(second);
    ASSERT_NE(editor, nullptr);
    // The file gives this alignment no length, so the 100 shown here can only have been worked out
    // from its elements.
    EXPECT_EQ(Field(editor, CAlignSettings::IdLength), std::string(road_editor::Distance(100.0)));
    // The DTM way needs nothing more than the centre line.
    if (editor->IsDlgButtonChecked(CAlignSettings::IdUseDtm) != BST_CHECKED) {
        // Clicked just when the option is not chosen yet: the test needs the chosen state,
        // whichever one the road opened with.
        UiClickCenter(editor->GetDlgItem(CAlignSettings::IdUseDtm)->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    EXPECT_TRUE(editor->GetButton3()->IsWindowEnabled()) << "Stake Road";
    CString description;
    // The description is built apart from the editor's field, so it is checked as well: both have
    // to show the length taken from the elements.
    second->GetDescription(description);
    EXPECT_NE(std::string(description).find(std::string(app->GetUnitsSettings()->FormatDistance(100.0, 0, 0, 0, -1))),
        std::string::npos)
        << std::string(description);
    // The button is pressed while the road still exists, since the document is cleared right
    // after.
    editor->GetButton2()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    // The imported file may have filled more than the alignment collection, which is the one
    // TearDown empties, so the rest is cleared here for the next test.
    theLandXmlDocument.ClearLandXmlData();
}

TEST_F(AlignSettingsTest, ANewRoadStartsAtStationZeroWithoutAPointOfBeginning)
{
    CAlignment* road = NewRoad("Main St");
    CAlignSettings* editor = Open(road);
    EXPECT_EQ(std::string(editor->GetCaption()), "Road: Main St");
    ASSERT_NE(road->GetStartPoint(), nullptr);
    // A start without coordinates is an object whose HasNorthing is false, not a point at 0, 0.
    // Station and length differ: they are set to a real zero, so HasStaStart and HasLength hold.
    EXPECT_FALSE(road->GetStartPoint()->HasNorthing());
    EXPECT_TRUE(road->HasStaStart());
    EXPECT_DOUBLE_EQ(road->GetStaStart(), 0.0);
    EXPECT_TRUE(road->HasLength());
    EXPECT_DOUBLE_EQ(road->GetLength(), 0.0);
    EXPECT_EQ(Field(editor, CAlignSettings::IdStartStation), std::string(units->FormatDistance(0.0, 1, 0, 0, -1)));
    EXPECT_EQ(Field(editor, CAlignSettings::IdFirstCoordinate), "");
    EXPECT_FALSE(editor->GetToolButton(CAlignSettings::IdAlignment)->IsWindowEnabled());
    EXPECT_FALSE(editor->GetButton3()->IsWindowEnabled());
    EXPECT_EQ(std::string(editor->GetButton3()->GetWindowTextString()), "Stake Road");

    // A point ID sets the point of beginning: the alignment can be drawn.
    Store(Point("7", 5000.0, 1000.0, 10.0));
    TypeInto(editor, CAlignSettings::IdStartPointId, "7");
    // The ID is kept by the editor while the coordinates are copied into the road's own start
    // point, which is why both sides are checked.
    EXPECT_EQ(editor->GetStartPointId(), CString("7"));
    EXPECT_DOUBLE_EQ(road->GetStartPoint()->GetRawNorthing(), 5000.0);
    EXPECT_DOUBLE_EQ(road->GetStartPoint()->GetRawEasting(), 1000.0);
    EXPECT_TRUE(editor->GetToolButton(CAlignSettings::IdAlignment)->IsWindowEnabled());
    EXPECT_EQ(editor->IsModified(), 1);
    // FormatCoordinate takes its values from the last SetCoordinate on this shared object. The
    // call has to follow the typing, because the editor may have set another coordinate there
    // while it refreshed its fields.
    units->SetCoordinate(5000.0, 1000.0, cogo_no_value);
    EXPECT_EQ(Field(editor, CAlignSettings::IdFirstCoordinate), std::string(units->FormatCoordinate(0, 0, 0, -1)));

    // A typed northing that differs from the point's lets go of the ID.
    TypeInto(editor, CAlignSettings::IdFirstCoordinate, "5010");
    // The typed 5010 no longer matches the 5000 of point 7, so the ID is dropped in three places:
    // the editor's value, the field and the reference in the road's start.
    EXPECT_EQ(editor->GetStartPointId(), CString());
    EXPECT_EQ(Field(editor, CAlignSettings::IdStartPointId), "");
    EXPECT_FALSE(road->GetStartPoint()->HasPntRef());
    EXPECT_DOUBLE_EQ(road->GetStartPoint()->GetRawNorthing(), 5010.0);

    // An ID that names no point, and text that is no number, change nothing.
    scripted.shown.clear();
    TypeInto(editor, CAlignSettings::IdStartPointId, "99");
    // Exactly one message: the list was emptied just before, so an earlier message cannot be
    // counted here.
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Point 99 not found.");
    EXPECT_DOUBLE_EQ(road->GetStartPoint()->GetRawNorthing(), 5010.0);
    TypeInto(editor, CAlignSettings::IdStartStation, "abc");
    EXPECT_DOUBLE_EQ(road->GetStaStart(), 0.0);
    TypeInto(editor, CAlignSettings::IdStartStation, "1+250");
    // The part before the plus counts thousands: 1 * 1000 + 250 = 1250.
    EXPECT_DOUBLE_EQ(road->GetStaStart(), 1250.0);
}

TEST_F(AlignSettingsTest, TheMenuButtonsShowTheirPictureWhenNoOtherEditorWasOpenedBefore)
{
    // As in a fresh run of the program, where the Road Editor comes first.
    UnregisterResource(2635);
    // Opened after the resource is gone, so a picture that needs it can only come from what
    // opening the Road Editor itself brings in, not from an editor that an earlier test had open.
    CAlignSettings* editor = Open(NewRoad("Main St"));
    for (UINT id : { CAlignSettings::IdAlignment, CAlignSettings::IdProfile, CAlignSettings::IdTemplate,
             CAlignSettings::IdCrossSections, CAlignSettings::IdDtm })
        EXPECT_NE(editor->GetToolButton(id)->GetIconHandle(), nullptr) << id;
}

TEST_F(AlignSettingsTest, AStartPointReferenceTakesThePointsCoordinatesOrIsKept)
{
    // Point 12 is stored and 404 is left out on purpose, which gives one reference that can be
    // resolved and one that cannot.
    Store(Point("12", 5100.0, 1200.0, 10.0));
    const struct {
        const char* id;
        bool found;
    } cases[] = { { "12", true }, { "404", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case has its own road, named after the ID. The first case leaves its editor open,
        // so the second Open also covers going straight from one road to another.
        CAlignment* road = NewRoad(c.id);
        auto* start = new CStart();
        // The start gets a reference and no coordinates, so the northing and easting checked below
        // must have been looked up from the stored point.
        start->SetPntRef(c.id);
        road->SetStartPoint(start);
        // Emptied in each round, so that the counts below speak for this road alone.
        scripted.shown.clear();
        CAlignSettings* editor = Open(road);
        EXPECT_EQ(Field(editor, CAlignSettings::IdStartPointId), c.id);
        if (c.found) {
            EXPECT_TRUE(scripted.shown.empty());
            EXPECT_DOUBLE_EQ(road->GetStartPoint()->GetRawNorthing(), 5100.0);
            EXPECT_DOUBLE_EQ(road->GetStartPoint()->GetRawEasting(), 1200.0);
            EXPECT_DOUBLE_EQ(editor->GetPobNorthing(), 5100.0);
        } else {
            // The reference survives, and the surveyor is told.
            ASSERT_EQ(scripted.shown.size(), 1u);
            EXPECT_NE(std::string(scripted.shown[0].text).find("404"), std::string::npos);
            EXPECT_TRUE(road->GetStartPoint()->HasPntRef());
            EXPECT_EQ(road->GetStartPoint()->GetPntRef(), CString("404"));
            EXPECT_EQ(Field(editor, CAlignSettings::IdFirstCoordinate), "");
            // The next save keeps it.
            TypeInto(editor, CAlignSettings::IdStartStation, "100");
            // OK writes nothing for an unchanged road, so the station typed just before is what
            // makes this save happen at all.
            editor->SendMessage(WM_COMMAND, IDOK, 0);
            UiPumpUntilIdle();
            EXPECT_NE(FileText().find("pntRef=\"404\""), std::string::npos);
        }
    }
}

TEST_F(AlignSettingsTest, TheProfileListNamesEachVerticalAlignment)
{
    CAlignment* road = LineRoad("Main St");
    CProfAlign* named = AddProfile(road, "Design", "Grade A");
    AddProfile(road, "Existing", "");
    AddProfile(road, "", "");
    CAlignSettings* editor = Open(road);
    CComboBox* list = editor->GetList(CAlignSettings::IdProfileList);
    // The label is the vertical alignment's own name, else the name of its profile, else "Unnamed
    // Profile". The three entries take one step each: "Grade A" has its own name, "Existing"
    // borrows the profile's, and the last has neither.
    EXPECT_EQ(Entries(list), std::vector<std::string>({ "Grade A", "Existing", "Unnamed Profile" }));
    // The first becomes the road's profile.
    EXPECT_EQ(road->GetRoadSettings().profile, named);
    // The road keeps the chosen profile as a pointer and as a name, and the two have to agree.
    EXPECT_EQ(road->GetRoadSettings().profileName, CString("Grade A"));
    EXPECT_EQ(list->GetCurSel(), 0);
    // Without a template Stake Road waits; the template option has none.
    EXPECT_FALSE(editor->GetDlgItem(CAlignSettings::IdUseTemplate)->IsWindowEnabled());
    EXPECT_FALSE(editor->GetButton3()->IsWindowEnabled());
}

TEST_F(AlignSettingsTest, NewProfileProposesTheNextNumberAndAsksBeforeReusingAName)
{
    CAlignment* road = LineRoad("Main St");
    CProfAlign* first = AddProfile(road, "Profile 1", "Profile 1");
    AddProfile(road, "Profile 2", "Profile 2");
    CAlignSettings* editor = Open(road);
    std::string proposed, again;
    // The prompts are answered while the menu entry is still being handled, so both answers are
    // set up beforehand. The first gives a name in use, and its callback prepares the second
    // answer, where nullptr means Cancel. The two strings receive the text each prompt opened
    // with.
    AnswerPrompt(&proposed, "Profile 1", [&] { AnswerPrompt(&again, nullptr); });
    // This refuses the question whether the existing "Profile 1" may be replaced, which is what
    // sends the user back to the prompt.
    scripted.answers = { IDNO };
    ChooseMenuEntry(editor, CAlignSettings::IdProfile, 0); // New
    // Numbers 1 and 2 are taken, so 3 is proposed.
    EXPECT_EQ(proposed, "Profile 3");
    // Asked, refused: the prompt came back with the name, then cancelled.
    EXPECT_EQ(again, "Profile 1");
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Create Profile");
    EXPECT_FALSE(editor->GetProfileEditor() != nullptr && editor->GetProfileEditor()->IsWindowVisible());
    // Refusing must leave the very same object under the name, so its address is compared and not
    // just its presence.
    EXPECT_EQ(road->GetProfiles().Find("Profile 1")->GetProfAligns().Find("Profile 1"), first);

    AnswerPrompt(nullptr, "Ramp");
    ChooseMenuEntry(editor, CAlignSettings::IdProfile, 0);
    CProfile* ramp = road->GetProfiles().Find("Ramp");
    ASSERT_NE(ramp, nullptr);
    // A new profile is made on two levels under one name: a CProfile "Ramp" holding a vertical
    // alignment "Ramp".
    CProfAlign* made = ramp->GetProfAligns().Find("Ramp");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(road->GetRoadSettings().profile, made);
    // The profile editor opens on it in the Road Editor's place.
    CProfileEditorDlg* profileEditor = editor->GetProfileEditor();
    ASSERT_NE(profileEditor, nullptr);
    EXPECT_TRUE(profileEditor->IsWindowVisible());
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(profileEditor->GetProfile(), made);
    EXPECT_EQ(std::string(profileEditor->GetCaption()), "Profile: Ramp");

    // Cancel there, then Cancel here: the road loses the new profile again.
    profileEditor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(editor->IsWindowVisible());
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    // Cancel undoes the entry in the road's profiles and also the choice of profile, which goes
    // back to the first one. If just the entry went, the road's settings would still point at the
    // removed profile.
    EXPECT_EQ(road->GetProfiles().Find("Ramp"), nullptr);
    EXPECT_EQ(road->GetRoadSettings().profile, first);
    EXPECT_FALSE(FileExists());
}

// A child editor closed by a click on its own button gives the Road Editor
// the activation and the keys back: they reach its controls, not the map's
// shortcuts behind it.
TEST_F(AlignSettingsTest, TheRoadEditorHasTheKeysBackWhenAChildEditorCloses)
{
    CAlignment* road = LineRoad("Main St");
    CAlignSettings* editor = Open(road);
    // IsChild is false for the window itself and for a null focus, so the last check holds only
    // when one of the editor's own controls has the focus. The text passed in tells in a failure
    // which child editor was being closed.
    auto expectKeysBack = [editor](const char* which) {
        EXPECT_TRUE(editor->IsWindowVisible()) << which;
        EXPECT_EQ(::GetActiveWindow(), editor->GetSafeHwnd()) << which;
        EXPECT_TRUE(::IsChild(editor->GetSafeHwnd(), ::GetFocus())) << which;
    };
    AnswerPrompt(nullptr, "Ramp");
    ChooseMenuEntry(editor, CAlignSettings::IdProfile, 0); // New
    CProfileEditorDlg* profileEditor = editor->GetProfileEditor();
    ASSERT_NE(profileEditor, nullptr);
    ASSERT_TRUE(profileEditor->IsWindowVisible());
    // A real click is used because it puts the focus on the child's own button, which is then
    // hidden along with its window. A WM_COMMAND sent directly would not move the focus and would
    // miss that case.
    UiClickCenter(profileEditor->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    expectKeysBack("profile editor, Cancel");

    ChooseMenuEntry(editor, CAlignSettings::IdAlignment, 0); // Edit
    CAlignEditorDlg* alignEditor = editor->GetAlignEditor();
    ASSERT_TRUE(alignEditor->IsWindowVisible());
    // The second round closes with OK where the first used Cancel, so both ways out of a child
    // editor are covered.
    UiClickCenter(alignEditor->GetButton1()->GetSafeHwnd());
    UiPumpUntilIdle();
    expectKeysBack("alignment editor, OK");
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
}

TEST_F(AlignSettingsTest, OkSavesOnlyAChangedRoadAndCancelPutsItBack)
{
    CAlignment* road = LineRoad("Main St");
    CAlignSettings* editor = Open(road);
    // OK on an untouched road closes the editor without writing a file.
    editor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(FileExists());
    EXPECT_FALSE(editor->IsWindowVisible());

    editor = Open(road);
    TypeInto(editor, CAlignSettings::IdStartStation, "2000");
    // A typed value goes into the road at once, before OK. Cancel therefore cannot just close the
    // window: it has to put the old 1000 back.
    EXPECT_DOUBLE_EQ(road->GetStaStart(), 2000.0);
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_DOUBLE_EQ(road->GetStaStart(), 1000.0);
    EXPECT_FALSE(FileExists());

    editor = Open(road);
    // The change cancelled in the previous session must not make the road count as modified in
    // this one.
    EXPECT_EQ(editor->IsModified(), 0);
    TypeInto(editor, CAlignSettings::IdStartStation, "1500");
    editor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    ASSERT_TRUE(FileExists());
    // The search stops after the first decimal, so the number of decimals the writer uses does not
    // matter.
    EXPECT_NE(FileText().find("staStart=\"1500.0"), std::string::npos) << FileText().substr(0, 600);
    // The line follows the new start.
    auto* line = dynamic_cast<CLine*>(road->GetCoordGeom()->GetGeometry().GetAt(0));
    EXPECT_DOUBLE_EQ(line->GetStaStart(), 1500.0);
    // A Cancel after the save goes back to what was saved.
    editor = Open(road);
    TypeInto(editor, CAlignSettings::IdStartStation, "10");
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    // Cancel goes back to 1500, the saved station, and not to the 1000 the road had at first: the
    // state to return to is taken anew after a save.
    EXPECT_DOUBLE_EQ(road->GetStaStart(), 1500.0);
}

TEST_F(AlignSettingsTest, EachRoadStartsFromItsOwnChoices)
{
    CAlignment* dtmRoad = LineRoad("Haul Road");
    // Set directly on the road, as if chosen in an earlier session, so the editor has to read its
    // mode from here.
    dtmRoad->GetRoadSettings().useDtm = 1;
    CAlignment* plain = LineRoad("Main St");
    CAlignSettings* editor = Open(dtmRoad);
    EXPECT_EQ(editor->GetMode(), CAlignSettings::ModeDtm);
    EXPECT_TRUE(editor->GetList(CAlignSettings::IdSurfaceList)->IsWindowEnabled());
    // Leaves the first road modified, so that the check on the second road can show that the flag
    // does not carry over.
    TypeInto(editor, CAlignSettings::IdStartStation, "1100");
    EXPECT_EQ(editor->IsModified(), 1);
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    editor = Open(plain);
    // A road without a choice of its own opens in template mode, even though the same editor
    // showed DTM mode just before.
    EXPECT_EQ(editor->GetMode(), CAlignSettings::ModeTemplate);
    EXPECT_EQ(editor->IsModified(), 0);
    EXPECT_FALSE(editor->GetList(CAlignSettings::IdSurfaceList)->IsWindowEnabled());
}

TEST_F(AlignSettingsTest, DtmSurfaceWithoutASurfaceIsUnchosenAtStakeRoad)
{
    CAlignment* road = LineRoad("Main St");
    CAlignSettings* editor = Open(road);
    UiClickCenter(editor->GetDlgItem(CAlignSettings::IdUseDtm)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(editor->GetMode(), CAlignSettings::ModeDtm);
    // The project has no surface, so there is nothing to choose. The option can still be taken, as
    // the surface is looked for when Stake Road is pressed.
    EXPECT_EQ(editor->GetList(CAlignSettings::IdSurfaceList)->GetCount(), 0);
    // With DTM chosen and a length, Stake Road may be pressed.
    ASSERT_TRUE(editor->GetButton3()->IsWindowEnabled());
    scripted.shown.clear();
    UiClickCenter(editor->GetButton3()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(editor->GetMode(), CAlignSettings::ModeTemplate);
    // The fallback reaches the road's stored settings as well as the editor's mode: useDtm goes to
    // 0 and useTemplate to 1 together, so one of the two stays chosen.
    EXPECT_EQ(road->GetRoadSettings().useDtm, 0);
    EXPECT_EQ(road->GetRoadSettings().useTemplate, 1);
    // The check refused the road (no profile) and the editor stays.
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Stake Alignment");
    EXPECT_TRUE(editor->IsWindowVisible());
}

namespace kw_align_settings_test {

// Adds grade models and their templates to the fixture. A template belongs to a road through the
// road's name held as text, not through a pointer, and that name decides which templates the
// editor lists. The models live in the shared document beside the road sets and need their own
// cleanup.
class RoadTemplateListTest : public AlignSettingsTest {
protected:
    void TearDown() override
    {
        // The base does this too, but only after the models below are deleted, and until then the
        // template editor could still point at one of their templates.
        UiDestroyAllWindows();
        theLandXmlDocument.GetGradeModelCollection()->DeleteAll();
        AlignSettingsTest::TearDown();
    }

    // Models are appended to a list and not keyed by name, so several unnamed ones can stand side
    // by side. An empty name is left unset.
    CGradeModel* Model(const char* name)
    {
        CGradeModelCollection* models = theLandXmlDocument.GetGradeModelCollection();
        auto* model = new CGradeModel(models);
        if (*name != '\0')
            model->SetName(name);
        models->AddTail(model);
        return model;
    }

    // The key is the template's place in its model's map, while the name is what the user sees.
    // Keeping them apart lets a test file a nameless template under "Template 1". The last
    // argument ties it to a road by exact name.
    static CGradeSurface* Template(CGradeModel* model, const char* key, const char* name, const char* road)
    {
        auto* surface = new CGradeSurface(model);
        if (*name != '\0')
            surface->SetName(name);
        surface->SetAlignmentRef(road);
        model->GetGradeSurfaceMap().SetAt(key, surface);
        return surface;
    }
};

} // namespace kw_align_settings_test
using namespace kw_align_settings_test;

TEST_F(RoadTemplateListTest, TheRoadsTemplatesAreListedByNameAndOthersHidden)
{
    CAlignment* road = LineRoad("Main St");
    AddProfile(road, "Design", "Design");
    CGradeModel* unnamedModel = Model("");
    CGradeSurface* unnamed = Template(unnamedModel, "Template 1", "", "Main St");
    Template(unnamedModel, "Template 2", "Ramp", "Side St");
    CGradeModel* named = Model("Urban");
    Template(named, "Template 1", "", "Main St");
    Template(named, "Template 2", "Kerb", "main st"); // not this road: names are exact
    CAlignSettings* editor = Open(road);
    // A nameless template goes by the name of its model, here "Urban", and by "Unnamed Template"
    // when the model has no name either. "Ramp" belongs to another road and "Kerb" differs in
    // case, so both are missing.
    EXPECT_EQ(Entries(editor->GetList(CAlignSettings::IdTemplateList)),
        std::vector<std::string>({ "Unnamed Template", "Urban" }));
    // The fallback label is also set as the name of the template itself, not just shown in the
    // list.
    EXPECT_EQ(unnamed->GetName(), CString("Unnamed Template"));
    EXPECT_EQ(road->GetRoadSettings().gradeSurface, unnamed);
    EXPECT_EQ(road->GetRoadSettings().templateName, CString("Unnamed Template"));
    EXPECT_TRUE(editor->GetDlgItem(CAlignSettings::IdUseTemplate)->IsWindowEnabled());
    EXPECT_TRUE(editor->GetList(CAlignSettings::IdTemplateList)->IsWindowEnabled());
    // A length, a profile and a template: the road can be staked.
    EXPECT_TRUE(editor->GetButton3()->IsWindowEnabled());
}

// Two templates of one name for the road (from two grade models), and two
// vertical alignments of one name in two profiles: each list keeps them
// apart as "Typical (2)", the templates keep their own names, and the one
// the crew chose is the one shown chosen when the road is opened again.
TEST_F(RoadTemplateListTest, OnesOfOneNameAreListedApartAndTheChosenOneStaysChosen)
{
    CAlignment* road = LineRoad("Main St");
    AddProfile(road, "Design", "FG");
    CProfAlign* secondProfile = AddProfile(road, "Office", "FG");
    CGradeSurface* first = Template(Model("Urban"), "Template 1", "Typical", "Main St");
    CGradeSurface* second = Template(Model("Rural"), "Template 1", "Typical", "Main St");
    CAlignSettings* editor = Open(road);
    // The expected object is held as a plain address, since one loop serves two lists whose
    // entries are of different types.
    struct List {
        UINT id;
        const void* second;
        std::vector<std::string> entries;
    } lists[] = {
        { CAlignSettings::IdProfileList, secondProfile, { "FG", "FG (2)" } },
        { CAlignSettings::IdTemplateList, second, { "Typical", "Typical (2)" } },
    };
    for (const List& l : lists) {
        CComboBox* list = editor->GetList(l.id);
        EXPECT_EQ(Entries(list), l.entries);
        // The crew picks the second entry.
        list->SetCurSel(1);
        // SetCurSel changes the selection without notifying the parent, so the notification a
        // user's choice would cause is sent by hand. Without it the editor would not learn of the
        // new choice.
        editor->SendMessage(WM_COMMAND, MAKEWPARAM(l.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    // Addresses are compared because the names cannot tell the two apart: both are "FG" here and
    // both "Typical" below.
    EXPECT_EQ(road->GetRoadSettings().profile, secondProfile);
    EXPECT_EQ(road->GetRoadSettings().gradeSurface, second);
    EXPECT_EQ(first->GetName(), CString("Typical"));
    EXPECT_EQ(second->GetName(), CString("Typical"));
    editor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    editor = Open(road);
    for (const List& l : lists) {
        SCOPED_TRACE(l.entries.back());
        CComboBox* list = editor->GetList(l.id);
        EXPECT_EQ(list->GetCurSel(), 1);
        // GetCurSel gives -1 when nothing is selected, and no entry's data can be asked for then,
        // so that case is compared as nullptr.
        EXPECT_EQ(list->GetCurSel() >= 0 ? list->GetItemDataPtr(list->GetCurSel()) : nullptr, l.second);
    }
}

TEST_F(RoadTemplateListTest, NewTemplateProposesTheFirstFreeNameAndRefusesOneInUse)
{
    CAlignment* road = LineRoad("Main St");
    CGradeModel* model = Model("Urban");
    // Both templates belong to another road. They do not show in this road's list, yet their names
    // count as taken within the model.
    Template(model, "Template 1", "Template 1", "Other");
    Template(model, "Template 3", "Template 3", "Other");
    CAlignSettings* editor = Open(road);
    EXPECT_FALSE(editor->GetDlgItem(CAlignSettings::IdUseTemplate)->IsWindowEnabled());
    std::string proposed;
    AnswerPrompt(&proposed, "Template 3");
    ChooseMenuEntry(editor, CAlignSettings::IdTemplate, 0); // New
    // Numbers 1 and 3 are taken, so the gap at 2 is proposed and not the next number after the
    // highest.
    EXPECT_EQ(proposed, "Template 2");
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Template Exists");
    EXPECT_EQ(std::string(scripted.shown[0].text), "A template in this model is already using the name: Template 3.");
    // Unlike New Profile, a name in use is refused outright with no offer to replace, so the model
    // still has its two templates.
    EXPECT_EQ(model->GetGradeSurfaceMap().GetCount(), 2);

    AnswerPrompt(nullptr, "Four Lane");
    ChooseMenuEntry(editor, CAlignSettings::IdTemplate, 0);
    CGradeSurface* made = model->GetGradeSurfaceMap().Find("Four Lane");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAlignmentRef(), CString("Main St"));
    // A new template starts with one zone collection for each side, left first and right last.
    ASSERT_EQ(made->GetZonesCollection().GetCount(), 2);
    EXPECT_EQ(made->GetZonesCollection().GetHead()->GetSide(), CZones::kSideLeft);
    EXPECT_EQ(made->GetZonesCollection().GetTail()->GetSide(), CZones::kSideRight);
    EXPECT_EQ(road->GetRoadSettings().gradeSurface, made);
    // The two older templates stay hidden because they refer to "Other", so the new one stands
    // alone in the list.
    EXPECT_EQ(Entries(editor->GetList(CAlignSettings::IdTemplateList)), std::vector<std::string>({ "Four Lane" }));
    // The new template is open in the template editor; its Cancel returns.
    CGradeModelEditorDlg* templateEditor = editor->GetTemplateEditor();
    ASSERT_NE(templateEditor, nullptr);
    EXPECT_TRUE(templateEditor->IsWindowVisible());
    EXPECT_EQ(templateEditor->GetTemplate(), made);
    templateEditor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    ASSERT_TRUE(editor->IsWindowVisible());
    // Cancel takes the new template away again.
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_EQ(model->GetGradeSurfaceMap().Find("Four Lane"), nullptr);
    // The road had no template when it was opened, so Cancel leaves none chosen. A pointer to the
    // removed one must not remain.
    EXPECT_EQ(road->GetRoadSettings().gradeSurface, nullptr);
}

TEST_F(RoadTemplateListTest, NewTemplateInAProjectWithoutGradeModelsMakesOne)
{
    CAlignment* road = LineRoad("Main St");
    CAlignSettings* editor = Open(road);
    std::string proposed;
    AnswerPrompt(&proposed, nullptr);
    ChooseMenuEntry(editor, CAlignSettings::IdTemplate, 0);
    EXPECT_EQ(proposed, "Template 1");
    // Cancelled: nothing made.
    EXPECT_TRUE(theLandXmlDocument.GetGradeModelCollection()->IsEmpty());
    AnswerPrompt(nullptr, "Template 1");
    ChooseMenuEntry(editor, CAlignSettings::IdTemplate, 0);
    // The grade model comes into being together with the confirmed template. The cancelled prompt
    // before had left the collection empty.
    ASSERT_EQ(theLandXmlDocument.GetGradeModelCollection()->GetCount(), 1);
    EXPECT_NE(theLandXmlDocument.GetGradeModelCollection()->GetHead()->GetGradeSurfaceMap().Find("Template 1"), nullptr);
}

TEST_F(RoadTemplateListTest, TheTemplateEditorReturnsToTheRoadEditorWhichSavesOnlyAfterOk)
{
    // Each case tells how the template editor is closed, how many zones the left side has
    // afterwards and whether a file is expected.
    struct Case {
        const char* road;
        UINT button;
        int zonesAfter;
        bool saved;
    };
    for (const Case& c : { Case { "Cancel Rd", IDCANCEL, 0, false }, Case { "Ok Rd", IDOK, 1, true } }) {
        SCOPED_TRACE(c.road);
        ::unlink(file.c_str());
        // Road, model and template reference all carry the round's own name. The objects of the
        // first round are still in the document, and this keeps its template out of the second
        // road's list.
        CAlignment* road = LineRoad(c.road);
        AddProfile(road, "Design", "Design");
        CGradeModel* model = Model(c.road);
        CGradeSurface* crown = Template(model, "Crown", "Crown", c.road);
        // The template gets both sides up front, as New Template would make them. FindSide looks
        // up the left one at the end.
        for (int side : { CZones::kSideLeft, CZones::kSideRight }) {
            auto* zones = new CZones(&crown->GetZonesCollection());
            zones->SetSide(side);
            crown->GetZonesCollection().AddTail(zones);
        }
        CAlignSettings* editor = Open(road);
        ASSERT_EQ(road->GetRoadSettings().gradeSurface, crown);
        ChooseMenuEntry(editor, CAlignSettings::IdTemplate, 1); // Edit
        CGradeModelEditorDlg* templateEditor = editor->GetTemplateEditor();
        ASSERT_NE(templateEditor, nullptr);
        ASSERT_TRUE(templateEditor->IsWindowVisible());
        EXPECT_FALSE(editor->IsWindowVisible());
        EXPECT_EQ(templateEditor->GetTemplate(), crown);
        templateEditor->SendMessage(WM_COMMAND, CGradeModelEditorDlg::CmdAddZone, 0);
        UiPumpUntilIdle();
        ASSERT_EQ(templateEditor->GetCurrentZones()->GetZoneCollection().GetCount(), 1);
        templateEditor->SendMessage(WM_COMMAND, c.button, 0);
        UiPumpUntilIdle();
        EXPECT_FALSE(templateEditor->IsWindowVisible());
        EXPECT_TRUE(editor->IsWindowVisible());
        EXPECT_EQ(road->GetRoadSettings().gradeSurface, crown);
        // One zone was added to the left side. Cancel takes it out again, giving 0, while OK keeps
        // it, giving 1. In both cases the template is still the same object, as checked just
        // before.
        EXPECT_EQ(crown->FindSide(CZones::kSideLeft)->GetZoneCollection().GetCount(), c.zonesAfter);
        EXPECT_EQ(FileExists(), c.saved);
        if (c.saved) {
            EXPECT_NE(FileText().find("<Zone name=\"Zone 1\""), std::string::npos);
            // OK in the template editor has already saved through the Road Editor, so no change is
            // left waiting for the Road Editor's own OK.
            EXPECT_EQ(editor->IsModified(), 0);
        }
        // A road deleted later: the hidden template editor lets go of it.
        editor->ForgetRoad(road);
        EXPECT_EQ(templateEditor->GetTemplate(), nullptr);
    }
}

TEST_F(AlignSettingsTest, ThePointOfBeginningIsPickedWithThePointChooserInTheEditorsPlace)
{
    Store(Point("50", 5200.0, 1300.0, 10.0));
    // Both cases type the same ID. Accept takes the northing 5200 of point 50, while close keeps
    // the 5000 that LineRoad gave the road and leaves the ID empty.
    const struct {
        const char* typed;
        UINT button;
        const char* startId;
        double north;
    } cases[] = {
        { "50", CSelectPointToolbar::IDC_ACCEPT, "50", 5200.0 },
        { "50", CSelectPointToolbar::IDC_CLOSE, "", 5000.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button == CSelectPointToolbar::IDC_ACCEPT ? "accept" : "close");
        // Made anew in each round and destroyed at the end of the loop body, so the editor has to
        // be closed before the round ends.
        BarFrame bars(app.get(), 320, 240);
        app->SetLayout(1151);
        CAlignSettings* editor = Open(LineRoad(c.button == CSelectPointToolbar::IDC_ACCEPT ? "Accepted" : "Closed"));
        ASSERT_DOUBLE_EQ(editor->GetPobNorthing(), 5000.0);
        UiClickCenter(editor->GetDlgItem(CAlignSettings::IdSetPob)->GetSafeHwnd());
        UiPumpUntilIdle();
        CMainFrame* frame = app->GetMainFrame();
        CSelectPointToolbar* chooser = frame->GetSelectPointToolbar();
        ASSERT_TRUE(chooser->IsWindowVisible());
        EXPECT_FALSE(editor->IsWindowVisible());
        TypeInto(chooser, CSelectPointToolbar::IDC_POINT_ID, c.typed);
        // The frame's idle update leaves the bar's buttons as the bar has them.
        chooser->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        // The typed ID and the idle update both come before this check: the button has to be
        // enabled after them, or the click below would do nothing.
        ASSERT_TRUE(chooser->GetDlgItem(c.button)->IsWindowEnabled());
        UiClickCenter(chooser->GetDlgItem(c.button)->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_FALSE(chooser->IsWindowVisible());
        EXPECT_TRUE(editor->IsWindowVisible());
        EXPECT_EQ(std::string(editor->GetStartPointId()), c.startId);
        EXPECT_DOUBLE_EQ(editor->GetPobNorthing(), c.north);
        EXPECT_EQ(Field(editor, CAlignSettings::IdStartPointId), c.startId);
        // Closes the editor before the bars of this round go out of scope, and puts the accepted
        // start back.
        editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
    }
}

TEST_F(AlignSettingsTest, ALongNameWithMarkupCharactersIsSavedEscaped)
{
    // The opening text has 18 characters and is filled with x up to 200, so one name covers both a
    // long value and the characters that XML reserves.
    std::string name = "Tom & Jerry <Ave> ";
    while (name.size() < 200)
        name += 'x';
    CAlignment* road = LineRoad(name.c_str());
    CAlignSettings* editor = Open(road);
    // The caption shows the name as it is, neither cut nor escaped: escaping belongs to the file
    // alone.
    EXPECT_EQ(std::string(editor->GetCaption()), "Road: " + name);
    TypeInto(editor, CAlignSettings::IdStartStation, "1010");
    editor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    const std::string text = FileText();
    EXPECT_NE(text.find("name=\"Tom &amp; Jerry &lt;Ave&gt; xx"), std::string::npos) << text.substr(0, 400);
    // The raw form must not occur anywhere in the text. The check before this one has already
    // shown that the file is not empty.
    EXPECT_EQ(text.find("Tom & Jerry"), std::string::npos);
}

TEST_F(AlignSettingsTest, TheAlignmentEditorReturnsToTheRoadEditorWhichSavesAfterOk)
{
    CAlignment* road = NewRoad("Main St");
    CAlignSettings* editor = Open(road);
    Store(Point("7", 5000.0, 1000.0, 10.0));
    // The alignment button is disabled until the road has a point of beginning, so this has to
    // come before its menu is used.
    TypeInto(editor, CAlignSettings::IdStartPointId, "7");
    ChooseMenuEntry(editor, CAlignSettings::IdAlignment, 0); // Edit
    CAlignEditorDlg* alignEditor = editor->GetAlignEditor();
    ASSERT_TRUE(alignEditor->IsWindowVisible());
    EXPECT_FALSE(editor->IsWindowVisible());
    alignEditor->OnAddElement(CAlignEditorDlg::CmdAddLine);
    CLineTangentDlg* lineEditor = alignEditor->GetLineEditor();
    EndEdit(lineEditor, lineEditor->GetGrid(), CLineTangentDlg::RowLength, 1, "250");
    // The editors close from the inside out: OK in the line editor hands the line to the alignment
    // editor, whose own OK then returns to the Road Editor.
    lineEditor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    alignEditor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_DOUBLE_EQ(road->GetLength(), 250.0);
    EXPECT_EQ(Field(editor, CAlignSettings::IdLength), std::string(units->FormatDistance(250.0, 0, 0, 0, -1)));
    // Confirmed there: saved here, and nothing left for Cancel to undo.
    ASSERT_TRUE(FileExists());
    EXPECT_NE(FileText().find("<Line"), std::string::npos);
    EXPECT_EQ(editor->IsModified(), 0);
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    // The length stays 250 and does not drop back to 0: what was saved on return is now the state
    // that Cancel goes back to.
    EXPECT_DOUBLE_EQ(road->GetLength(), 250.0);
    // The point's coordinates were taken: the start keeps them, not the ID.
    EXPECT_DOUBLE_EQ(road->GetStartPoint()->GetRawNorthing(), 5000.0);
}

TEST_F(AlignSettingsTest, AReplacedProfileComesBackWithCancel)
{
    CAlignment* road = LineRoad("Main St");
    CProfAlign* original = AddProfile(road, "Design", "Design");
    // The single PVI marks the original, so that the empty replacement can be told from it by its
    // element count as well as by its address.
    auto* pvi = new CPVI(original);
    pvi->SetRawNorthing(1000.0);
    pvi->SetRawElevation(100.0);
    original->GetElements().AddTail(pvi);
    CAlignSettings* editor = Open(road);
    AnswerPrompt(nullptr, "Design");
    // Agrees to replace the existing "Design", the question the earlier test answered with No.
    scripted.answers = { IDYES };
    ChooseMenuEntry(editor, CAlignSettings::IdProfile, 0);
    CProfAlign* replacement = road->GetProfiles().Find("Design")->GetProfAligns().Find("Design");
    ASSERT_NE(replacement, original);
    EXPECT_EQ(replacement->GetElements().GetCount(), 0);
    EXPECT_EQ(road->GetRoadSettings().profile, replacement);
    // Cancel in the profile editor ends just that editor. The replacement stays in the road until
    // the Road Editor is cancelled as well.
    editor->GetProfileEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    // The same object has to come back, with its PVI, and not a copy. The replaced profile must
    // therefore be kept alive for as long as Cancel is possible.
    EXPECT_EQ(road->GetProfiles().Find("Design")->GetProfAligns().Find("Design"), original);
    EXPECT_EQ(original->GetElements().GetCount(), 1);
    EXPECT_EQ(road->GetRoadSettings().profile, original);
}
