// The surface chooser asked before surface staking, the surface settings
// dialog and the Surface Manager, driven headless as a user does: the
// visible surfaces offered and preselected, "Continue" and Cancel, the
// manager refilling the list; settings shown, changed, written back or left
// alone; the manager's tree, its icon clicks, Save, Load and the surface
// information.
#include "records/tests/FigureToolsFixture.h"

#include "foundation/UnitsSettings.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "shell/KestrelwickApp.h"
#include "shell/ReportViewerDlg.h"
#include "surfaces/CDefinition.h"
#include "surfaces/CSelectSurfaceDlg.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/lf_library.h"
#include "ui/tests/DialogDriving.h"
#include "ui/tests/FileBrowserDriving.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CSurfaceSettingsDlg.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/lfb.h"
#include "surfaces/lf_settings_volume.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace kw_surface_dialogs_test {

// Drives the surface chooser, the settings dialog and the Surface Manager through window messages,
// clicks and keys, then checks what they leave in the app, the library's globals and the files
// written. DoModal does not return until its dialog ends, so a test queues its steps before it
// opens a modal dialog; they run inside that dialog's loop and close it. Message boxes collect in
// boxes and boxCaptions for checking afterwards. The document's surface collection, the library's
// registry and its options outlive a single test, so SetUp fills them and TearDown empties them
// again.
class SurfaceDialogsTest : public FigureToolsFixture {
protected:
    // The order matters: ResetSurfaceEngine drops messages and options, so the messages are parsed
    // and the default options set after it. The surface set enters the document's collection last,
    // already named, under the same key that TearDown removes.
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        ResetSurfaceEngine();
        cad_set_support_folder(folder.c_str());
        for (const lf_support_file& file : lf_support_files())
            if (std::strcmp(file.name, "msgfile.qlb") == 0) {
                // The message table is filled from the program's own bytes, so no support file has
                // to be written to the folder. The tests that compare the library's message boxes
                // need it.
                ASSERT_TRUE(lf_msg_parse(file.bytes, file.size));
            }
        lf_settings_reset();
        app->SetAppDirectory(CString(folder.c_str()));
        CUnitsSettings* units = app->GetUnitsSettings();
        // The settings tests count on this unit and precision: an interval of 0.5 has to show as
        // "0.500m".
        units->SetDistanceUnits(1, 0);
        units->SetDistancePrecision(3, 0);
        set = new CSurfaces(theLandXmlDocument.GetSurfaceCollection());
        set->SetName("Set");
        theLandXmlDocument.GetSurfaceCollection()->SetAt("Set", set);
    }
    // Pointers to test objects are cleared before the objects go. The app lets go of its current
    // surface, the manager of a list that may be a test's local variable, and the document of the
    // set's key; only then is the set deleted. Deleting first would leave these pointing at freed
    // memory.
    void TearDown() override
    {
        app->SetCurrentSurface(nullptr);
        if (CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg())
            manager->SetSurfaceCombo(nullptr);
        theLandXmlDocument.GetSurfaceCollection()->RemoveKey("Set");
        delete set;
        for (CSurfaces* other : imported) {
            theLandXmlDocument.GetSurfaceCollection()->RemoveKey(other->GetName());
            delete other;
        }
        theSurfaceManager.RemoveAll();
        ResetSurfaceEngine();
        FigureToolsFixture::TearDown();
    }
    // Brings the library's process-wide state back to bare: no surfaces, no messages, freshly
    // constructed state and options. These options are not yet the library's defaults, which is
    // why SetUp calls lf_settings_reset afterwards.
    static void ResetSurfaceEngine()
    {
        surf_registry_reset();
        lf_msg_free();
        lf_state = lf_engine_state();
        lf_opt = lf_options {};
    }
    // A surface of the set, shown in `mode` (0: nothing shown).
    CSurface* Add(const char* name, uint32_t mode)
    {
        auto* surface = new CSurface(set);
        // Naming resets the modes, so a mode has to be switched on after this call, not before.
        surface->SetNameAndResetModes(name);
        if (mode != 0)
            surface->SetMode(mode, true);
        set->GetSurfaceMap().SetAt(name, surface);
        return surface;
    }
    // A LandXML surface of the set with a four-point TIN of two faces.
    CSurface* AddTin(const char* name, uint32_t mode)
    {
        CSurface* surface = Add(name, mode);
        // The parts are built from the outside in, since each constructor takes its parent:
        // surface, definition, then points and faces.
        auto* definition = new CDefinition(surface);
        surface->SetDefinition(definition);
        auto* pnts = new CPnts(definition);
        definition->SetPnts(pnts);
        // LandXML gives northing, easting, elevation, so point 2 lies 10 to the east of point 1,
        // not to the north.
        EXPECT_TRUE(pnts->ReadPoint("1", "0 0 10"));
        EXPECT_TRUE(pnts->ReadPoint("2", "0 10 11"));
        EXPECT_TRUE(pnts->ReadPoint("3", "10 0 12"));
        EXPECT_TRUE(pnts->ReadPoint("4", "10 10 13"));
        CFaces* faces = definition->FacesFor("faces");
        // The two faces share the edge from 2 to 3 and together cover the 10 by 10 square.
        EXPECT_TRUE(faces->ReadFace("1 2 3"));
        EXPECT_TRUE(faces->ReadFace("2 4 3"));
        // The parts were filled by hand here, not by reading a file, so they are marked as loaded
        // by hand too, the inner ones before the definition.
        pnts->MarkLoaded();
        faces->MarkLoaded();
        definition->MarkLoaded();
        return surface;
    }

    // Runs the dialog modally; `steps` run once it is idle, then the test
    // sees its answer.
    template <class Dialog> int Run(Dialog& dialog, std::function<void(Dialog&)> steps)
    {
        // Queued first, because DoModal blocks until the dialog ends. The steps therefore have to
        // end the dialog themselves, usually with IDOK or IDCANCEL; steps that forget it leave the
        // test waiting in DoModal. The dialog is captured by reference, which holds since the
        // caller's object outlives the call.
        UiQueueIdleAction([&dialog, steps] { steps(dialog); });
        return static_cast<int>(dialog.DoModal());
    }
    // Sends the button's command directly to the dialog, without a mouse click, and then drains
    // the queue. When the button opens a modal dialog, SendMessage returns only after that one has
    // ended, so whatever has to happen in it must be queued before this call.
    static void Click(CXGDialog& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        UiPumpUntilIdle();
    }
    // No selection gives an empty string, because GetLBText has no entry to read for CB_ERR.
    static std::string Selected(CSelectSurfaceDlg& dialog)
    {
        CComboBox& list = dialog.GetSurfaceList();
        CString text;
        if (list.GetCurSel() != CB_ERR)
            list.GetLBText(list.GetCurSel(), text);
        return std::string(text);
    }
    static std::string Text(CWnd& dialog, UINT id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return std::string(text);
    }
    // Replaces the text of a box by keystrokes. The focus is moved and the queue drained before
    // the box is emptied, so that the dialog's reaction to the focus change is over when typing
    // starts. A failed ASSERT leaves just this helper; the test that called it goes on.
    static void Type(CWnd& dialog, UINT id, const char* text)
    {
        CWnd* box = dialog.GetDlgItem(id);
        ASSERT_NE(box, nullptr);
        box->SetFocus();
        UiPumpUntilIdle();
        box->SetWindowText("");
        UiTypeText(text);
        UiPumpUntilIdle();
    }
    // Reads the file anew at each call. A file that does not exist gives an empty string, so a
    // search in it fails as an ordinary expectation.
    std::string SettingsFile() const
    {
        std::ifstream in(std::filesystem::path(folder) / "Bramcot.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CSurfaces* set = nullptr;
    // Sets beyond `set` that a test made or loaded. TearDown removes them from the document and
    // deletes them; it uses GetName() as the key, so a set listed here has to be stored under its
    // own name.
    std::vector<CSurfaces*> imported;
};

// The Surface Manager shown over the test's surface set, its tree built.
class SurfaceManagerDlgTest : public SurfaceDialogsTest, public DialogDriving {
protected:
    // The app keeps one manager window, so it is fetched here and not constructed. Refresh brings
    // its tree up to date with the document, which means a test adds its surfaces first and calls
    // this afterwards.
    CSurfaceManagerDlg& Manager()
    {
        CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
        manager->ShowModeless(1);
        manager->Refresh();
        UiPumpUntilIdle();
        return *manager;
    }
    // A click on the icon (left of the text) or on the text of an entry.
    static void ClickItem(CSurfaceManagerDlg& manager, HTREEITEM item, bool onIcon)
    {
        CTreeCtrl& tree = manager.GetTree();
        // An entry under a collapsed parent has no rectangle. Opening its parents and scrolling to
        // it first is what lets GetItemRect below succeed.
        tree.EnsureVisible(item);
        UiPumpUntilIdle();
        CRect text;
        // TRUE asks for the rectangle of the text alone. Eight pixels left of it is then on the
        // icon, and four pixels right of its left edge on the text.
        ASSERT_TRUE(tree.GetItemRect(item, &text, TRUE));
        UiClick(tree.GetSafeHwnd(), onIcon ? text.left - 8 : text.left + 4, text.CenterPoint().y);
        UiPumpUntilIdle();
        // The next click is a click of its own, not the second of a double.
        UiAdvanceClock(1000);
    }
    // Lists the direct children in tree order; entries further down are not included.
    static std::vector<std::string> Children(CTreeCtrl& tree, HTREEITEM parent)
    {
        std::vector<std::string> texts;
        for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item))
            texts.push_back(std::string(tree.GetItemText(item)));
        return texts;
    }
    // The next modal loop's text entry: `text` typed and Enter (null: Escape).
    static void WhenAsked(const char* text)
    {
        // Captures the bare pointer, not a copy of the text, so the string has to live until the
        // queue gets to it. The callers pass string literals, which do.
        UiQueueIdleAction([text] {
            if (text == nullptr) {
                UiKeyPress(VK_ESCAPE);
                return;
            }
            UiTypeText(text);
            UiKeyPress(VK_RETURN);
        });
    }
    // The next file browser: the file `name` chosen in it (typed for a save,
    // double-clicked for an open); its caption and folder noted.
    void WhenBrowsing(const char* name, bool save)
    {
        UiQueueIdleAction([this, name, save] {
            auto* browser = dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            // Another window is still in front, for instance the name prompt that comes before the
            // browser in a save. The action queues itself again and looks once more later, so it
            // should be used only where a browser does follow.
            if (browser == nullptr) {
                UiQueueIdleAction([this, name, save] { WhenBrowsing(name, save); });
                return;
            }
            browserCaption = std::string(browser->CXGDialog::GetCaption());
            browserFolder = std::string(browser->GetFolder());
            if (save) {
                browser->GetNameBox().SetWindowText(name);
                UiPumpUntilIdle();
                UiClickCenter(browser->GetButton1()->GetSafeHwnd());
                return;
            }
            DoubleClickFileInBrowser(*browser, name);
        });
    }
    using DialogDriving::Items;
    std::string browserCaption, browserFolder;
};

} // namespace kw_surface_dialogs_test
using namespace kw_surface_dialogs_test;

TEST_F(SurfaceDialogsTest, OnlyVisibleSurfacesAreOfferedAndTheCurrentOneIsPreselected)
{
    // Three of the four surfaces have a mode on, so the list holds 3 entries in all cases below.
    // Hidden is left out even when it is the current surface, and the selection then falls back to
    // the first entry, Design.
    Add("Design", CSurface::kModeSolid);
    Add("Hidden", 0);
    CSurface* ground = Add("Ground", CSurface::kModeContours);
    Add("Wire", CSurface::kModeWireframe);
    struct Case {
        const char* what;
        CSurface* current;
        const char* preselected;
    };
    const Case cases[] = {
        { "no current surface: the first", nullptr, "Design" },
        { "the current surface", ground, "Ground" },
        { "a current surface not shown: the first", set->GetSurfaceMap().Find("Hidden"), "Design" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->SetCurrentSurface(c.current);
        CSelectSurfaceDlg dialog;
        std::string selected;
        int count = 0;
        // The dialog type is spelled out because a lambda cannot be matched to
        // std::function<void(Dialog&)> by template deduction.
        Run<CSelectSurfaceDlg>(dialog, [&](CSelectSurfaceDlg& d) {
            selected = Selected(d);
            count = d.GetSurfaceList().GetCount();
            EXPECT_EQ(d.GetCaption(), "Select Surface");
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(selected, c.preselected);
        EXPECT_EQ(count, 3);
        // Cancel leaves the current surface as it was, including the hidden one that the list
        // could not show: the preselection alone changes nothing in the app.
        EXPECT_EQ(app->GetCurrentSurface(), c.current);
    }
}

TEST_F(SurfaceDialogsTest, ContinueMakesThePickedSurfaceCurrentAndCancelKeepsTheOldOne)
{
    CSurface* ground = Add("Ground", CSurface::kModeContours);
    CSurface* design = Add("Design", CSurface::kModeWireframe);
    app->SetCurrentSurface(ground);
    // Cancel goes first, while Ground is still current. The other way round Design would be
    // current already, and Cancel could not be told from OK.
    for (const UINT answer : { UINT(IDCANCEL), UINT(IDOK) }) {
        SCOPED_TRACE(answer);
        CSelectSurfaceDlg dialog;
        const int result = Run<CSelectSurfaceDlg>(dialog, [answer](CSelectSurfaceDlg& d) {
            CComboBox& list = d.GetSurfaceList();
            list.SetCurSel(list.FindStringExact(-1, "Design"));
            // SetCurSel sends no notification, unlike a pick by a user, so the CBN_SELCHANGE that
            // the dialog would get is sent by hand.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CSelectSurfaceDlg::IdSurfaces, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
            d.SendMessage(WM_COMMAND, answer, 0);
        });
        EXPECT_EQ(result, static_cast<int>(answer));
        EXPECT_EQ(app->GetCurrentSurface(), answer == IDOK ? design : ground);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SurfaceDialogsTest, NoVisibleSurfaceRefusesUntilTheManagerShowsOne)
{
    // A surface with points and faces is needed here, since the manager has to load it later; one
    // from Add has no Definition and cannot be loaded.
    CSurface* ground = AddTin("Ground", 0);
    CSelectSurfaceDlg dialog;
    bool enabledBefore = true;
    bool enabledAfter = false;
    std::string afterManager;
    const int result = Run<CSelectSurfaceDlg>(dialog, [&](CSelectSurfaceDlg& d) {
        // Read inside the dialog, before the manager is opened, because the list is enabled once
        // there is a surface to choose.
        enabledBefore = d.GetSurfaceList().IsWindowEnabled();
        d.SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
        // The refusal leaves the dialog open: the manager is reached
        // through its third button, a surface shown there, the manager closed.
        Click(d, CSelectSurfaceDlg::IdSurfaceManager);
        CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
        EXPECT_TRUE(manager->IsWindowVisible());
        // Sets the mode directly and lets ApplyDisplayModes do the loading that a click on an icon
        // would set off.
        ground->SetMode(CSurface::kModeContours, true);
        manager->ApplyDisplayModes(0);
        // Closing the manager is the step that refills the chooser's list. After it the list is
        // enabled with Ground selected, and the second OK below is accepted.
        manager->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
        enabledAfter = d.GetSurfaceList().IsWindowEnabled();
        afterManager = Selected(d);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(enabledBefore);
    // OK was sent twice but refused once: the single box belongs to the first one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "A valid surface must be selected to continue.");
    EXPECT_EQ(boxCaptions[0], "Select Surface");
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(afterManager, "Ground");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(app->GetCurrentSurface(), ground);
}

TEST_F(SurfaceDialogsTest, SettingsOpenWithTheLibrarysValuesAndTheBoxesFollowTheirTicks)
{
    // The values are set before the dialog opens, since it shows what the library and the app hold
    // at that moment.
    lf_set_contour_interval(0.5);
    lf_set_min_elevation(-12.25);
    lf_set_grid_size(2);
    // A longest side of 0 stands for no limit, so the limit's tick starts off and its box
    // disabled. The gridded TIN is on, so the grid size starts enabled.
    lf_set_max_tin_side(0);
    lf_set_gridded_tin(1);
    app->SetSurfacePreserveTin(0);
    app->SetSurfaceColours(1);
    CSurfaceSettingsDlg dialog;
    Run<CSurfaceSettingsDlg>(dialog, [&](CSurfaceSettingsDlg& d) {
        EXPECT_EQ(d.GetCaption(), "Surface Settings");
        EXPECT_EQ(Text(d, CSurfaceSettingsDlg::IdContourInterval), "0.500m");
        EXPECT_EQ(Text(d, CSurfaceSettingsDlg::IdMinElevation), "-12.250m");
        EXPECT_EQ(Text(d, CSurfaceSettingsDlg::IdGridSize), "2.000m");
        EXPECT_EQ(d.IsDlgButtonChecked(CSurfaceSettingsDlg::IdGriddedTin), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(CSurfaceSettingsDlg::IdLimitTinSide), BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(CSurfaceSettingsDlg::IdPreserveTin), BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(CSurfaceSettingsDlg::IdColourTin), BST_CHECKED);
        EXPECT_TRUE(d.GetDlgItem(CSurfaceSettingsDlg::IdGridSize)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(CSurfaceSettingsDlg::IdMaxTinSide)->IsWindowEnabled());
        // Clicking the ticks as a user does swaps which box can be edited.
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdGriddedTin)->GetSafeHwnd());
        // This goes from off to on and the click above from on to off, so after both the enabled
        // box has changed from the grid size to the longest side.
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdLimitTinSide)->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_FALSE(d.GetDlgItem(CSurfaceSettingsDlg::IdGridSize)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(CSurfaceSettingsDlg::IdMaxTinSide)->IsWindowEnabled());
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // Cancel writes nothing.
    EXPECT_EQ(lf_get_gridded_tin(), 1);
    EXPECT_EQ(lf_get_max_tin_side(), 0.0);
    EXPECT_EQ(app->GetSurfaceColours(), 1);
}

TEST_F(SurfaceDialogsTest, OkWritesEveryValueAndClearedLimitGivesNoLimit)
{
    lf_set_contour_interval(1);
    lf_set_min_elevation(0);
    lf_set_grid_size(5);
    // 40 is a real limit, so this time the tick starts on and the box can be typed into.
    lf_set_max_tin_side(40);
    lf_set_gridded_tin(0);
    app->SetSurfacePreserveTin(1);
    app->SetSurfaceColours(0);
    CSurfaceSettingsDlg dialog;
    const int result = Run<CSurfaceSettingsDlg>(dialog, [&](CSurfaceSettingsDlg& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(CSurfaceSettingsDlg::IdLimitTinSide), BST_CHECKED);
        Type(d, CSurfaceSettingsDlg::IdContourInterval, "0.25");
        Type(d, CSurfaceSettingsDlg::IdMinElevation, "-3");
        // Typed while the limit is still ticked. The next click takes the tick away, so 75 stays
        // in the box but must not reach the library.
        Type(d, CSurfaceSettingsDlg::IdMaxTinSide, "75");
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdLimitTinSide)->GetSafeHwnd());
        // This and the next two clicks flip the other ticks from their starting values: gridded
        // TIN 0 to 1, preserved TIN 1 to 0, colours 0 to 1. All three are checked after OK.
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdGriddedTin)->GetSafeHwnd());
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdPreserveTin)->GetSafeHwnd());
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdColourTin)->GetSafeHwnd());
        UiPumpUntilIdle();
        // Typed last, because the grid size's box stays disabled until the gridded TIN is ticked
        // above.
        Type(d, CSurfaceSettingsDlg::IdGridSize, "2.5");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(lf_get_contour_interval(), 0.25);
    EXPECT_DOUBLE_EQ(lf_get_min_elevation(), -3);
    EXPECT_DOUBLE_EQ(lf_get_grid_size(), 2.5);
    // The limit cleared: no limit, whatever the box shows.
    EXPECT_EQ(lf_get_max_tin_side(), 0.0);
    EXPECT_EQ(lf_get_gridded_tin(), 1);
    EXPECT_EQ(app->GetSurfacePreserveTin(), 0);
    EXPECT_EQ(app->GetSurfaceColours(), 1);
    const std::string saved = SettingsFile();
    EXPECT_NE(saved.find("SurfaceColours"), std::string::npos) << saved;
    EXPECT_TRUE(boxes.empty());
}

// The library's own default interval, 0 ("Auto"), is no interval its
// setter takes: OK with the box untouched keeps it and warns about
// nothing, while a changed box is still written. Enter in the box only
// moves on; OK is clicked.
TEST_F(SurfaceDialogsTest, AnUntouchedAutoIntervalIsKeptWithoutAWarning)
{
    // Written straight into the option, because lf_set_contour_interval would turn 0 away.
    lf_opt.interval = 0.0;
    lf_set_min_elevation(0);
    CSurfaceSettingsDlg dialog;
    const int result = Run<CSurfaceSettingsDlg>(dialog, [](CSurfaceSettingsDlg& d) {
        // One box is changed so that the test can tell skipping the interval from writing nothing
        // at all: the 7 has to arrive while the interval stays 0.
        Type(d, CSurfaceSettingsDlg::IdMinElevation, "7");
        d.GetDlgItem(CSurfaceSettingsDlg::IdMinElevation)->SetFocus();
        UiKeyPress(VK_RETURN);
        UiClickCenter(d.GetButton1()->GetSafeHwnd());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(lf_get_contour_interval(), 0.0);
    EXPECT_DOUBLE_EQ(lf_get_min_elevation(), 7);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(SurfaceDialogsTest, UnchangedBoxesWriteTheExactValuesBack)
{
    // Shown rounded to three places; OK without changes must not round them.
    lf_set_contour_interval(0.12345);
    lf_set_min_elevation(101.23456);
    lf_set_max_tin_side(33.33333);
    CSurfaceSettingsDlg dialog;
    // 0.12345 shows as 0.123, and 33.33333 as 33.333. If OK read the boxes back regardless, those
    // shortened values would replace the exact ones, so an unchanged box has to leave the held
    // value in force.
    EXPECT_EQ(Run<CSurfaceSettingsDlg>(dialog, [](CSurfaceSettingsDlg& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }),
        IDOK);
    EXPECT_DOUBLE_EQ(lf_get_contour_interval(), 0.12345);
    EXPECT_DOUBLE_EQ(lf_get_min_elevation(), 101.23456);
    EXPECT_DOUBLE_EQ(lf_get_max_tin_side(), 33.33333);
    EXPECT_NE(SettingsFile().find("SurfacePreserveTIN"), std::string::npos);
}

TEST_F(SurfaceDialogsTest, ATooSmallIntervalIsRefusedByTheLibraryWhileTheRestIsWritten)
{
    lf_set_contour_interval(1);
    lf_set_min_elevation(0);
    CSurfaceSettingsDlg dialog;
    const int result = Run<CSurfaceSettingsDlg>(dialog, [](CSurfaceSettingsDlg& d) {
        // 0.0005 is below the library's bound of 0.001, so the interval stays 1 and one message
        // appears. The 7 typed next is still written: a value the library refuses does not hold
        // back the others, and OK still ends the dialog.
        Type(d, CSurfaceSettingsDlg::IdContourInterval, "0.0005");
        Type(d, CSurfaceSettingsDlg::IdMinElevation, "7");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(lf_get_contour_interval(), 1);
    EXPECT_DOUBLE_EQ(lf_get_min_elevation(), 7);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("contour intervals must be > 0.001"), std::string::npos) << boxes[0];
}

TEST_F(SurfaceDialogsTest, TextThatIsNoDistanceKeepsTheDialogOpenAndWritesNothing)
{
    lf_set_contour_interval(1);
    lf_set_min_elevation(4);
    CSurfaceSettingsDlg dialog;
    bool stayedOpen = false;
    const int result = Run<CSurfaceSettingsDlg>(dialog, [&](CSurfaceSettingsDlg& d) {
        // A good value comes before the bad one. That the interval is still 1 at the end shows
        // that no value is written until all boxes have been read.
        Type(d, CSurfaceSettingsDlg::IdContourInterval, "2");
        // Pasted: an exponent the units parser cannot read.
        d.SetDlgItemText(CSurfaceSettingsDlg::IdMinElevation, "1e999");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
        // Taken before the Cancel below, which closes the window whether or not OK was refused.
        stayedOpen = d.IsWindowVisible();
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(lf_get_contour_interval(), 1);
    EXPECT_EQ(lf_get_min_elevation(), 4);
    // The units parser's own message, once.
    EXPECT_EQ(boxes.size(), 1u);
}

// ---- the Surface Manager ----

TEST_F(SurfaceManagerDlgTest, TheTreeListsSetsSurfacesAndModesWithIconsByTheModesOn)
{
    // None, one, two and three modes on: these give the surface icons off, partly, partly and on.
    CSurface* none = Add("A None", 0);
    CSurface* one = Add("B One", CSurface::kModeWireframe);
    CSurface* two = Add("C Two", CSurface::kModeContours | CSurface::kModeSolid);
    CSurface* all = Add("D All", CSurface::kModeContours | CSurface::kModeWireframe | CSurface::kModeSolid);
    CSurfaceManagerDlg& manager = Manager();
    CTreeCtrl& tree = manager.GetTree();
    EXPECT_EQ(manager.GetCaption(), "Surface Manager");
    // Walks the top-level entries by name, so the test does not depend on where the set stands
    // among them.
    auto rootNamed = [&tree](const char* name) -> HTREEITEM {
        for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == name)
                return item;
        return nullptr;
    };
    HTREEITEM setItem = rootNamed("Set");
    ASSERT_NE(setItem, nullptr);
    EXPECT_EQ(manager.GetItemIcon(setItem), CSurfaceManagerDlg::kIconSet);
    EXPECT_EQ(Children(tree, setItem), (std::vector<std::string> { "A None", "B One", "C Two", "D All" }));
    EXPECT_EQ(Children(tree, manager.FindSurfaceItem(two)),
        (std::vector<std::string> { "Contour Lines", "TIN (Wireframe)", "TIN (Solid face)" }));
    struct Case {
        CSurface* surface;
        int icon;
        // The icons expected on the three mode entries, in tree order: contours, wireframe, solid.
        // 1 is on and 0 is off, so { 1, 0, 1 } is contours and solid.
        int modes[3];
    };
    const Case cases[] = {
        { none, CSurfaceManagerDlg::kIconOff, { 0, 0, 0 } },
        { one, CSurfaceManagerDlg::kIconPartly, { 0, 1, 0 } },
        { two, CSurfaceManagerDlg::kIconPartly, { 1, 0, 1 } },
        { all, CSurfaceManagerDlg::kIconOn, { 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface->GetName().c_str());
        EXPECT_EQ(manager.GetItemIcon(manager.FindSurfaceItem(c.surface)), c.icon);
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(manager.GetItemIcon(manager.FindModeItem(c.surface, mode)), c.modes[mode]) << mode;
    }

    // A refresh adds a set made since and keeps the entries it has; after a
    // reset the tree starts from empty.
    auto* later = new CSurfaces(theLandXmlDocument.GetSurfaceCollection());
    later->SetName("Later");
    theLandXmlDocument.GetSurfaceCollection()->SetAt("Later", later);
    imported.push_back(later);
    manager.Refresh();
    // The same handle as before shows that the entry was kept, not deleted and made again.
    EXPECT_EQ(rootNamed("Set"), setItem);
    EXPECT_NE(rootNamed("Later"), nullptr);
    CSurfaceManagerDlg::ResetMadeTree();
    // The reset leaves the window in place with an empty tree. The Refresh after it has to build
    // all entries anew, so handles taken before the reset are no longer good; the test looks the
    // surface up again.
    EXPECT_EQ(tree.GetCount(), 0u);
    manager.Refresh();
    EXPECT_NE(manager.FindSurfaceItem(all), nullptr);
}

TEST_F(SurfaceManagerDlgTest, IconClicksSwitchModesAndLoadOrDropTheSurface)
{
    app->SetSurfacePreserveTin(1);
    CSurface* ground = AddTin("Ground", 0);
    CSurfaceManagerDlg& manager = Manager();
    CTreeCtrl& tree = manager.GetTree();
    // In the order of the tree's mode entries, so Step::mode counts the same way here and in
    // FindModeItem, and "010" reads as wireframe alone.
    const uint32_t modes[3] = { CSurface::kModeContours, CSurface::kModeWireframe, CSurface::kModeSolid };
    auto modesOn = [&] {
        std::string on;
        for (uint32_t mode : modes)
            on += ground->IsModeOn(mode) ? '1' : '0';
        return on;
    };
    struct Step {
        const char* what;
        int mode; // -1: the surface's icon, -2: the set's icon
        bool onIcon;
        const char* modesAfter;
        int loadedAfter;
    };
    // All steps act on one surface, and each starts from the state the one before it left, so
    // moving a step changes what the later ones should expect. The surface's icon switches
    // everything on only from "000"; with one mode on, "010", it goes to "000" and not to "111".
    // Loading follows the modes: loaded while at least one is on.
    const Step steps[] = {
        { "the surface's icon with none on: all on", -1, true, "111", 1 },
        { "the surface's icon with all on: all off", -1, true, "000", 0 },
        { "a mode's icon: that mode on", 1, true, "010", 1 },
        { "a mode's text: nothing", 0, false, "010", 1 },
        { "the set's icon: nothing", -2, true, "010", 1 },
        { "the surface's icon with one on: all off", -1, true, "000", 0 },
        { "a mode's icon twice: on then off", 2, true, "001", 1 },
        { "", 2, true, "000", 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Turns the step's number into an entry: the surface, its parent the set, or one of its
        // three modes.
        HTREEITEM item = step.mode == -1 ? manager.FindSurfaceItem(ground)
            : step.mode == -2            ? tree.GetParentItem(manager.FindSurfaceItem(ground))
                                         : manager.FindModeItem(ground, step.mode);
        ASSERT_NE(item, nullptr);
        ClickItem(manager, item, step.onIcon);
        EXPECT_EQ(modesOn(), step.modesAfter);
        EXPECT_EQ(ground->IsLoaded(), step.loadedAfter);
        // The library holds the surface exactly while it is loaded.
        EXPECT_EQ(lf_surface_point_count("Ground") >= 4u, step.loadedAfter == 1);
        const std::string after = step.modesAfter;
        // The number of modes on decides the surface's icon: 0 is off, 3 is on, and 1 or 2 is
        // partly.
        const int on = static_cast<int>(std::count(after.begin(), after.end(), '1'));
        EXPECT_EQ(manager.GetItemIcon(manager.FindSurfaceItem(ground)),
            on == 0 ? CSurfaceManagerDlg::kIconOff : on == 3 ? CSurfaceManagerDlg::kIconOn
                                                              : CSurfaceManagerDlg::kIconPartly);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SurfaceManagerDlgTest, ASurfaceThatCannotLoadSaysSoOnceAndStaysUnloaded)
{
    CSurface* bare = Add("Bare", 0); // no Definition: nothing to load
    CSurfaceManagerDlg& manager = Manager();
    ClickItem(manager, manager.FindModeItem(bare, 0), true);
    // The mode stays on although loading failed. A mode being on therefore does not prove that a
    // surface is loaded; IsLoaded has to be asked for that.
    EXPECT_TRUE(bare->IsModeOn(CSurface::kModeContours));
    EXPECT_EQ(bare->IsLoaded(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unable to load surface.");
    EXPECT_EQ(boxCaptions[0], "Surface Manager");
}

TEST_F(SurfaceManagerDlgTest, SaveRefusesWithoutALoadedSurface)
{
    // No mode is on and no icon is clicked, so the surface is in the tree but not loaded.
    AddTin("Hidden", 0);
    CSurfaceManagerDlg& manager = Manager();
    struct Case {
        const char* what;
        HTREEITEM select;
        const char* message;
    };
    CTreeCtrl& tree = manager.GetTree();
    // The cases follow two separate conditions: a surface has to be selected, and it has to be
    // loaded. An entry for a mode counts as its surface, so it passes the first and fails the
    // second, while a set fails the first.
    const Case cases[] = {
        { "nothing selected", nullptr, "A surface must be selected prior to performing this function." },
        { "a set", tree.GetRootItem(), "A surface must be selected prior to performing this function." },
        { "a surface not loaded", manager.FindSurfaceItem(set->GetSurfaceMap().Find("Hidden")),
            "The surface must be visible prior to performing this function." },
        { "a mode of a surface not loaded", manager.FindModeItem(set->GetSurfaceMap().Find("Hidden"), 1),
            "The surface must be visible prior to performing this function." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // A null item takes the selection away, which makes the first case.
        tree.SelectItem(c.select);
        Click(manager, CSurfaceManagerDlg::IdSave);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.message);
    }
}

TEST_F(SurfaceManagerDlgTest, SaveWritesTheSurfaceFileUnderTheEnteredNameAndSaysWhere)
{
    app->SetSurfacePreserveTin(1);
    CSurface* ground = AddTin("Ground", 0);
    CSurfaceManagerDlg& manager = Manager();
    // A click on a mode's icon loads the surface, which Save requires.
    ClickItem(manager, manager.FindModeItem(ground, 2), true);
    ASSERT_EQ(ground->IsLoaded(), 1);
    // A mode's entry is selected, not the surface itself; Save works on the surface above it.
    manager.GetTree().SelectItem(manager.FindModeItem(ground, 2));
    boxes.clear();
    // Both answers are queued before the click, in the order Save asks: first the name, then the
    // file. The click does not return until both dialogs are done.
    WhenAsked("Site 1");
    WhenBrowsing("site.lfb", true);
    Click(manager, CSurfaceManagerDlg::IdSave);
    const std::string path = folder + "/site.lfb";
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(browserCaption, "Surface Manager");
    EXPECT_EQ(browserFolder, folder + "/");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "File saved as:\n" + path);
    // The file holds the surface under the entered name, upper-cased.
    std::vector<CString> names;
    // Reading the file back shows which names it holds, apart from the message that says it was
    // saved.
    ASSERT_EQ(lf_read_lfb(path.c_str(), names), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), CString("SITE 1")), names.end());

    // A write that fails (here the library no longer holds the surface)
    // says so, and never that the file was saved.
    lf_delete_surface("Ground");
    boxes.clear();
    // The manager still takes the surface for loaded, so Save asks for name and file as before and
    // fails only at the write.
    WhenAsked("Site 2");
    WhenBrowsing("other.lfb", true);
    Click(manager, CSurfaceManagerDlg::IdSave);
    EXPECT_FALSE(std::filesystem::exists(folder + "/other.lfb"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The surface file " + folder + "/other.lfb could not be written. No file was made.");
}

TEST_F(SurfaceManagerDlgTest, SaveRefusesANameTheSurfaceFileCannotHoldBeforeAnythingIsWritten)
{
    app->SetSurfacePreserveTin(1);
    CSurface* ground = AddTin("Ground", CSurface::kModeContours);
    CSurfaceManagerDlg& manager = Manager();
    // The mode set in AddTin does not load anything by itself. This call does, and without it Save
    // would refuse for another reason, before asking for a name.
    manager.ApplyDisplayModes(0);
    manager.GetTree().SelectItem(manager.FindSurfaceItem(ground));
    boxes.clear();
    // The parentheses are what the library's name rule rejects. No answer for a browser is queued,
    // since Save has to stop before it opens one.
    WhenAsked("Site (1)");
    Click(manager, CSurfaceManagerDlg::IdSave);
    // The library's name-rule message, no browser, no file.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unacceptable character in surface name");
    EXPECT_TRUE(browserCaption.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder) || !std::filesystem::exists(folder + "/site.lfb"));

    // Cancelling the name writes nothing and says nothing.
    boxes.clear();
    // A null text presses Escape in the name prompt.
    WhenAsked(nullptr);
    Click(manager, CSurfaceManagerDlg::IdSave);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(browserCaption.empty());
}

TEST_F(SurfaceManagerDlgTest, LoadingASurfaceFileAddsItsSetAndASecondTimeWarnsForEachSurface)
{
    // A surface file of two surfaces, written from the library.
    for (const char* name : { "HILL", "VALLEY" }) {
        // Three points not on one line, the fewest that can make a triangle. The names are in
        // upper case already, the form in which the surfaces are looked up after loading.
        ASSERT_EQ(lf_add_point_to_surface(name, 0, 0, 1), 1);
        ASSERT_EQ(lf_add_point_to_surface(name, 10, 0, 2), 1);
        ASSERT_EQ(lf_add_point_to_surface(name, 0, 10, 3), 1);
    }
    // lfb_write answers 0 when it succeeds, while the lf_ calls above answer 1. The name "*" takes
    // in both surfaces.
    ASSERT_EQ(lfb_write("*", (folder + "/pair.lfb").c_str(), 0, nullptr), 0);
    // Emptied so that HILL and VALLEY can only come back from the file, and so that the first load
    // meets no names already in use.
    lf_clear_surfaces();
    // The browser for loading opens in the app's data path, so this points it at the folder of the
    // file just written.
    app->SetDataPath(CString((folder + "/").c_str()));
    CSurfaceManagerDlg& manager = Manager();
    boxes.clear();
    WhenBrowsing("pair.lfb", false);
    Click(manager, CSurfaceManagerDlg::IdLoad);
    EXPECT_EQ(browserCaption, "Import LFB File");
    EXPECT_EQ(browserFolder, folder + "/");
    // The loaded set is stored under the file's name, "pair.lfb", without its folder.
    auto* pair = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("pair.lfb"));
    ASSERT_NE(pair, nullptr);
    imported.push_back(pair);
    CSurface* hill = pair->GetSurfaceMap().Find("HILL");
    ASSERT_NE(hill, nullptr);
    EXPECT_NE(manager.FindSurfaceItem(hill), nullptr);
    EXPECT_NE(manager.FindSurfaceItem(pair->GetSurfaceMap().Find("VALLEY")), nullptr);
    EXPECT_TRUE(boxes.empty());

    // The same file again: each of its names is already loaded.
    WhenBrowsing("pair.lfb", false);
    Click(manager, CSurfaceManagerDlg::IdLoad);
    // One box for each of the two surfaces, not one for the file.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Unable to add surface HILL\nfrom lfb file\n" + folder + "/pair.lfb.\n\nA surface with this "
                        "name\nhas already been added.");
    // The second box is checked only for its name; its wording is that of the first.
    EXPECT_NE(boxes[1].find("VALLEY"), std::string::npos);
    // The surfaces held stay the same objects.
    EXPECT_EQ(pair->GetSurfaceMap().Find("HILL"), hill);
    EXPECT_EQ(manager.FindSurfaceItem(hill) != nullptr, true);
}

TEST_F(SurfaceManagerDlgTest, ClosingRefillsTheCallersListWithExactlyTheLoadedSurfaces)
{
    app->SetSurfacePreserveTin(1);
    // The three surfaces differ in what keeps them out of the list: Ground gets loaded, Design can
    // be loaded but has no mode on, and Broken has no Definition.
    CSurface* ground = AddTin("Ground", 0);
    AddTin("Design", 0);
    Add("Broken", 0);
    CSurfaceManagerDlg& manager = Manager();
    CComboBox list;
    // Created as a child of the test's frame and left empty, like a caller's list before the
    // manager fills it.
    ASSERT_TRUE(list.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(0, 0, 100, 100), &frame, 4000));
    manager.SetSurfaceCombo(&list);
    ClickItem(manager, manager.FindSurfaceItem(ground), true);
    // Puts a mode on but fails to load. Broken then has a mode on and still must not be listed,
    // which shows that the list goes by what is loaded and not by the modes.
    ClickItem(manager, manager.FindModeItem(set->GetSurfaceMap().Find("Broken"), 0), true);
    manager.SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(manager.IsWindowVisible());
    EXPECT_EQ(Items(list), (std::vector<std::string> { "Ground" }));
    EXPECT_TRUE(list.IsWindowEnabled());
    // The manager lets go of the list once it has filled it. The list belongs to the caller, here
    // a local variable, and a pointer kept longer would outlive it.
    EXPECT_EQ(manager.GetSurfaceCombo(), nullptr);
}

TEST_F(SurfaceManagerDlgTest, DoubleClickShowsTheInformationOfALoadedSurfaceOnly)
{
    app->SetSurfacePreserveTin(1);
    CSurface* ground = AddTin("Ground", CSurface::kModeSolid);
    CSurface* hidden = AddTin("Hidden", 0);
    CSurfaceManagerDlg& manager = Manager();
    // Loads Ground, which has a mode on, and leaves Hidden unloaded.
    manager.ApplyDisplayModes(0);
    CTreeCtrl& tree = manager.GetTree();
    for (CSurface* surface : { ground, hidden }) {
        SCOPED_TRACE(surface->GetName().c_str());
        std::string caption, text;
        // Queued before the double-click, because the viewer is modal. For the hidden surface no
        // viewer opens: the action finds another window in front, returns, and the caption stays
        // empty. The captured strings are local to this round of the loop, so the queue has to be
        // drained before the round ends.
        UiQueueIdleAction([&] {
            auto* viewer = dynamic_cast<CReportViewerDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            if (viewer == nullptr)
                return;
            caption = std::string(viewer->GetCaption());
            text = std::string(viewer->GetText());
            viewer->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        tree.SelectItem(manager.FindSurfaceItem(surface));
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(manager.FindSurfaceItem(surface), &r, TRUE));
        UiDoubleClick(tree.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
        UiPumpUntilIdle();
        if (surface == ground) {
            EXPECT_EQ(caption, "Surface Information");
            EXPECT_EQ(text, std::string(ground->GetInformationReport()));
            // Position 0 means the report begins with the name's line.
            EXPECT_EQ(text.find("Name:                 Ground\r\n"), 0u) << text;
        } else {
            EXPECT_TRUE(caption.empty());
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SurfaceManagerDlgTest, SettingsAppliedReloadEveryShownSurfaceAndCancelReloadsNothing)
{
    lf_set_contour_interval(1);
    app->SetSurfacePreserveTin(1);
    AddTin("Ground", CSurface::kModeContours);
    CSurfaceManagerDlg& manager = Manager();
    manager.ApplyDisplayModes(0);
    ASSERT_NE(surf_find("GROUND"), nullptr);
    // Shows that the surface really starts with the stored faces; without that the check after
    // Cancel would prove little.
    ASSERT_NE(surf_find("GROUND")->flags & SURF_FACES_KEPT, 0u); // the stored faces
    // Cancel goes first. Both rounds clear the tick, so the first has to leave the kept faces
    // alone and the second then has something to change.
    for (const UINT answer : { UINT(IDCANCEL), UINT(IDOK) }) {
        SCOPED_TRACE(answer);
        UiQueueIdleAction([answer] {
            auto* settings = dynamic_cast<CSurfaceSettingsDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(settings, nullptr);
            // "Preserve TIN" cleared: the next load triangulates the points.
            UiClickCenter(settings->GetDlgItem(CSurfaceSettingsDlg::IdPreserveTin)->GetSafeHwnd());
            UiPumpUntilIdle();
            settings->SendMessage(WM_COMMAND, answer, 0);
        });
        Click(manager, CSurfaceManagerDlg::IdSettings);
        // Looked up again in each round, because a reload may have replaced the surface and an
        // earlier pointer might no longer be good.
        ASSERT_NE(surf_find("GROUND"), nullptr);
        // Kept: the stored faces.
        EXPECT_EQ(surf_find("GROUND")->flags & SURF_FACES_KEPT, answer == IDOK ? 0u : uint32_t(SURF_FACES_KEPT));
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(SurfaceManagerDlgTest, VolumesShowsTheVolumeDialogWithTheLoadedSurfacesAndHidesTheManager)
{
    app->SetSurfacePreserveTin(1);
    AddTin("Ground", CSurface::kModeContours);
    CSurfaceManagerDlg& manager = Manager();
    manager.ApplyDisplayModes(0);
    // The volume dialog is modeless, so the click returns while it is still shown and no steps
    // have to be queued.
    Click(manager, CSurfaceManagerDlg::IdVolumes);
    CVolumeCalcDlg* volumes = app->GetVolumeCalcDlg();
    ASSERT_TRUE(volumes->GetSafeHwnd() != nullptr);
    EXPECT_TRUE(volumes->IsWindowVisible());
    EXPECT_FALSE(manager.IsWindowVisible());
    auto* calculated = static_cast<CComboBox*>(volumes->GetDlgItem(CVolumeCalcDlg::IdCalculated));
    ASSERT_NE(calculated, nullptr);
    // The list offers what is loaded, here Ground alone.
    EXPECT_EQ(Items(*calculated), (std::vector<std::string> { "Ground" }));
    // The app keeps this dialog, so it is closed here and not left shown for the tests that
    // follow.
    volumes->CloseModeless();
}

namespace kw_surface_dialogs_test {

// One screen to draw the dialogs on: its size in pixels, the app's layout number for it and which
// way it is held. The name ends up in the picture's file name and picks the test's suffix.
struct SurfaceScreen {
    const char* name;
    int width, height, layout;
    bool landscape;
};

} // namespace kw_surface_dialogs_test
using namespace kw_surface_dialogs_test;

// Pictures of the dialogs (surface_dialog_*.png beside the test program)
// for a person to look at.
class SurfaceDialogPictures : public SurfaceDialogsTest, public ::testing::WithParamInterface<SurfaceScreen> {
protected:
    // The base SetUp comes first, since the app used here is ready only after it. Screen size,
    // layout and orientation are all set before the test makes a dialog, so the dialogs are laid
    // out for the screen they are drawn on.
    void SetUp() override
    {
        SurfaceDialogsTest::SetUp();
        const SurfaceScreen& s = GetParam();
        UiUseHeadless(s.width, s.height);
        app->SetLayout(s.layout);
        app->SetLandscape(s.landscape);
        // Layout 1947 goes with the desktop entry in the list below. The two small screens use
        // other layouts and also get their size as an emulated screen.
        if (s.layout != 1947)
            app->SetEmulatedScreenSize(s.width, s.height);
    }
    // Holds both the dialog and the screen, for instance surface_dialog_select_320x240.png, so the
    // pictures of the three sizes do not overwrite one another.
    std::string Name(const char* what) const
    {
        return TestOutputPath((std::string("surface_dialog_") + what + "_" + GetParam().name + ".png").c_str());
    }
    // The window is invalidated and the queue drained first, so that pending painting is finished
    // before the picture is taken. The test fails if the picture cannot be written; what it shows
    // is not compared with anything.
    static void Render(CWnd& window, const std::string& path)
    {
        window.Invalidate();
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(window.GetSafeHwnd(), path.c_str())) << path;
    }
};

TEST_P(SurfaceDialogPictures, TheDialogs)
{
    Add("Existing Ground", CSurface::kModeContours);
    Add("Design Surface", CSurface::kModeSolid);
    CSelectSurfaceDlg select;
    Run<CSelectSurfaceDlg>(select, [this](CSelectSurfaceDlg& d) {
        Render(d, Name("select"));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
    // The manager is modeless, so it is drawn directly from the test and then closed by hand,
    // without the queued steps that the two modal dialogs need.
    manager->ShowModeless(1);
    manager->Refresh();
    // Selecting a mode's entry opens the entries above it, so the picture shows all three levels
    // of the tree.
    manager->GetTree().SelectItem(manager->FindModeItem(set->GetSurfaceMap().Find("Design Surface"), 2));
    Render(*manager, Name("manager"));
    manager->SendMessage(WM_COMMAND, IDCANCEL, 0);
    lf_set_contour_interval(0.5);
    // A limit other than 0 also ticks the limit and enables its box, so the picture shows that box
    // in use.
    lf_set_max_tin_side(50);
    CSurfaceSettingsDlg settings;
    Run<CSurfaceSettingsDlg>(settings, [this](CSurfaceSettingsDlg& d) {
        Render(d, Name("settings"));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, SurfaceDialogPictures,
    ::testing::Values(SurfaceScreen { "320x240", 320, 240, 1151, true },
        SurfaceScreen { "240x320", 240, 320, 1814, false }, SurfaceScreen { "desktop", 1024, 768, 1947, true }),
    [](const ::testing::TestParamInfo<SurfaceScreen>& info) {
        // Makes the suffix of the test's name, which has to be unique and made of letters, digits
        // and underscores. Any name not listed becomes Desktop, so a further size needs a branch
        // of its own here or its suffix would clash.
        const std::string name = info.param.name;
        return name == "320x240" ? std::string("Landscape") : name == "240x320" ? std::string("Portrait")
                                                                                 : std::string("Desktop");
    });
