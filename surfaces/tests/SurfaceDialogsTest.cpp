// The surface chooser asked before surface staking and the surface
// settings dialog, driven headless as a user does: the visible surfaces
// offered and preselected, "Continue" and Cancel, the Surface Manager
// refilling the list; settings shown, changed, written back or left alone.
#include "records/tests/FigureToolsFixture.h"

#include "foundation/UnitsSettings.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CSelectSurfaceDlg.h"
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
#include "surfaces/lf_settings_volume.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

class SurfaceDialogsTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        ResetSurfaceEngine();
        cad_set_support_folder(folder.c_str());
        for (const lf_support_file& file : lf_support_files())
            if (std::strcmp(file.name, "msgfile.qlb") == 0)
                ASSERT_TRUE(lf_msg_parse(file.bytes, file.size));
        lf_settings_reset();
        app->SetAppDirectory(CString(folder.c_str()));
        CUnitsSettings* units = app->GetUnitsSettings();
        units->SetDistanceUnits(1, 0);
        units->SetDistancePrecision(3, 0);
        set = new CSurfaces(theLandXmlDocument.GetSurfaceCollection());
        set->SetName("Set");
        theLandXmlDocument.GetSurfaceCollection()->SetAt("Set", set);
    }
    void TearDown() override
    {
        app->SetCurrentSurface(nullptr);
        if (CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg())
            manager->SetCallerList(nullptr);
        theLandXmlDocument.GetSurfaceCollection()->RemoveKey("Set");
        delete set;
        ResetSurfaceEngine();
        FigureToolsFixture::TearDown();
    }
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
        surface->SetNameAndResetModes(name);
        if (mode != 0)
            surface->SetMode(mode, true);
        set->GetSurfaceMap().SetAt(name, surface);
        return surface;
    }

    // Runs the dialog modally; `steps` run once it is idle, then the test
    // sees its answer.
    template <class Dialog> int Run(Dialog& dialog, std::function<void(Dialog&)> steps)
    {
        UiQueueIdleAction([&dialog, steps] { steps(dialog); });
        return static_cast<int>(dialog.DoModal());
    }
    static void Click(CXGDialog& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        UiPumpUntilIdle();
    }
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
    std::string SettingsFile() const
    {
        std::ifstream in(std::filesystem::path(folder) / "Bramcot.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CSurfaces* set = nullptr;
};

} // namespace

TEST_F(SurfaceDialogsTest, OnlyVisibleSurfacesAreOfferedAndTheCurrentOneIsPreselected)
{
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
        Run<CSelectSurfaceDlg>(dialog, [&](CSelectSurfaceDlg& d) {
            selected = Selected(d);
            count = d.GetSurfaceList().GetCount();
            EXPECT_EQ(d.GetCaption(), "Select Surface");
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(selected, c.preselected);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(app->GetCurrentSurface(), c.current);
    }
}

TEST_F(SurfaceDialogsTest, ContinueMakesThePickedSurfaceCurrentAndCancelKeepsTheOldOne)
{
    CSurface* ground = Add("Ground", CSurface::kModeContours);
    CSurface* design = Add("Design", CSurface::kModeWireframe);
    app->SetCurrentSurface(ground);
    for (const UINT answer : { UINT(IDCANCEL), UINT(IDOK) }) {
        SCOPED_TRACE(answer);
        CSelectSurfaceDlg dialog;
        const int result = Run<CSelectSurfaceDlg>(dialog, [answer](CSelectSurfaceDlg& d) {
            CComboBox& list = d.GetSurfaceList();
            list.SetCurSel(list.FindStringExact(-1, "Design"));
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
    CSurface* ground = Add("Ground", 0);
    CSelectSurfaceDlg dialog;
    bool enabledBefore = true;
    bool enabledAfter = false;
    std::string afterManager;
    const int result = Run<CSelectSurfaceDlg>(dialog, [&](CSelectSurfaceDlg& d) {
        enabledBefore = d.GetSurfaceList().IsWindowEnabled();
        d.SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
        // The refusal leaves the dialog open: the manager is reached
        // through its third button, a surface shown there, the manager closed.
        Click(d, CSelectSurfaceDlg::IdSurfaceManager);
        CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
        EXPECT_TRUE(manager->IsWindowVisible());
        ground->SetMode(CSurface::kModeContours, true);
        manager->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
        enabledAfter = d.GetSurfaceList().IsWindowEnabled();
        afterManager = Selected(d);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(enabledBefore);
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
    lf_set_contour_interval(0.5);
    lf_set_min_elevation(-12.25);
    lf_set_grid_size(2);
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
    lf_set_max_tin_side(40);
    lf_set_gridded_tin(0);
    app->SetSurfacePreserveTin(1);
    app->SetSurfaceColours(0);
    CSurfaceSettingsDlg dialog;
    const int result = Run<CSurfaceSettingsDlg>(dialog, [&](CSurfaceSettingsDlg& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(CSurfaceSettingsDlg::IdLimitTinSide), BST_CHECKED);
        Type(d, CSurfaceSettingsDlg::IdContourInterval, "0.25");
        Type(d, CSurfaceSettingsDlg::IdMinElevation, "-3");
        Type(d, CSurfaceSettingsDlg::IdMaxTinSide, "75");
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdLimitTinSide)->GetSafeHwnd());
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdGriddedTin)->GetSafeHwnd());
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdPreserveTin)->GetSafeHwnd());
        UiClickCenter(d.GetDlgItem(CSurfaceSettingsDlg::IdColourTin)->GetSafeHwnd());
        UiPumpUntilIdle();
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

TEST_F(SurfaceDialogsTest, UnchangedBoxesWriteTheExactValuesBack)
{
    // Shown rounded to three places; OK without changes must not round them.
    lf_set_contour_interval(0.12345);
    lf_set_min_elevation(101.23456);
    lf_set_max_tin_side(33.33333);
    CSurfaceSettingsDlg dialog;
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
        Type(d, CSurfaceSettingsDlg::IdContourInterval, "2");
        // Pasted: an exponent the units parser cannot read.
        d.SetDlgItemText(CSurfaceSettingsDlg::IdMinElevation, "1e999");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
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

namespace {

struct SurfaceScreen {
    const char* name;
    int width, height, layout;
    bool landscape;
};

} // namespace

// Pictures of both dialogs (surface_dialog_*.png beside the test program)
// for a person to look at.
class SurfaceDialogPictures : public SurfaceDialogsTest, public ::testing::WithParamInterface<SurfaceScreen> {
protected:
    void SetUp() override
    {
        SurfaceDialogsTest::SetUp();
        const SurfaceScreen& s = GetParam();
        UiUseHeadless(s.width, s.height);
        app->SetLayout(s.layout);
        app->SetLandscape(s.landscape);
        if (s.layout != 1947)
            app->SetEmulatedScreenSize(s.width, s.height);
    }
    std::string Name(const char* what) const
    {
        return TestOutputPath((std::string("surface_dialog_") + what + "_" + GetParam().name + ".png").c_str());
    }
    static void Render(CWnd& window, const std::string& path)
    {
        window.Invalidate();
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(window.GetSafeHwnd(), path.c_str())) << path;
    }
};

TEST_P(SurfaceDialogPictures, BothDialogs)
{
    Add("Existing Ground", CSurface::kModeContours);
    Add("Design Surface", CSurface::kModeSolid);
    CSelectSurfaceDlg select;
    Run<CSelectSurfaceDlg>(select, [this](CSelectSurfaceDlg& d) {
        Render(d, Name("select"));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    lf_set_contour_interval(0.5);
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
        const std::string name = info.param.name;
        return name == "320x240" ? std::string("Landscape") : name == "240x320" ? std::string("Portrait")
                                                                                 : std::string("Desktop");
    });
