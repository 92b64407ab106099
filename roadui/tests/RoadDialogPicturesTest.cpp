// Pictures of the roads manager, the Road Editor and the profile editor
// with its plot, each made afresh for the two hand-held screens and the
// desktop, rendered beside the test program as roadui_*.png and checked to
// fit the screen.
#include "RoadEditorTestSupport.h"
#include "ui/tests/ScreenFit.h"

#include "mapview/CNDCControl.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CGradeModel.h"
#include "roads/CProfile.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roads/VerticalElements.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CProfileEditorDlg.h"
#include "roadui/CRoadsManagerDlg.h"
#include "ui/tests/DialogDriving.h"

#include <functional>
#include <vector>

namespace kw_road_dialog_pictures_test {

// Builds one small road project in the global document before each test and draws the road dialogs
// over it. SetUp makes a road set with two roads, gives "Main St" a line, a design profile and a
// grade surface, and keeps pointers to the road and its profile alignment for the tests to hand to
// the editors. The tests open a dialog, pump the window layer until it settles, then drive,
// measure and render it. TearDown closes windows before it empties the collections those dialogs
// read from.
class RoadDialogPictures : public RoadEditorFixture, public DialogDriving {
protected:
    void SetUp() override
    {
        // The base fixture comes first: it supplies the project points and map.
        RoadEditorFixture::SetUp();
        CAlignmentsCollection* collection = theLandXmlDocument.GetAlignmentCollection();
        auto* set = new CAlignments(collection);
        set->SetName("FIELDDAY");
        collection->SetAt("FIELDDAY", set);
        for (const char* name : { "Haul Road", "Main St" }) {
            auto* road = new CAlignment(set);
            road->AttachToRoadSet(set, name);
        }
        road = set->Find("Main St");
        // The line starts at station 1000 and is 600 long, so it ends at 1600, the same span the
        // profile below covers.
        StartWithLine(road, 1000.0, 5000.0, 1000.0, 30.0, 600.0);
        auto* profile = new CProfile(&road->GetProfiles());
        profile->SetName("Design");
        road->GetProfiles().SetAt("Design", profile);
        align = new CProfAlign(&profile->GetProfAligns());
        align->SetName("Design");
        profile->GetProfAligns().SetAt("Design", align);
        // Kind 0 is a plain grade break and kind 1 a parabolic curve, the only kind that uses the
        // length. The grades run +3 % (6 up in 200), -4 % (8 down in 200) and +1.5 % (3 up in
        // 200), which gives the plot a crest and then a sag.
        const struct {
            int kind;
            double station, elevation, length;
        } elements[] = { { 0, 1000.0, 100.0, 0.0 }, { 1, 1200.0, 106.0, 120.0 }, { 1, 1400.0, 98.0, 100.0 },
            { 0, 1600.0, 101.0, 0.0 } };
        for (const auto& e : elements) {
            CCoordElement* element = nullptr;
            if (e.kind == 0) {
                element = new CPVI(align);
            } else {
                auto* curve = new CParaCurve(align);
                curve->SetLength(e.length);
                element = curve;
            }
            // A profile element keeps its station in the northing slot.
            element->SetRawNorthing(e.station);
            element->SetRawElevation(e.elevation);
            align->GetElements().AddTail(element);
        }
        road->GetRoadSettings().profile = align;
        road->GetRoadSettings().profileName = "Design";
        CGradeModelCollection* models = theLandXmlDocument.GetGradeModelCollection();
        auto* model = new CGradeModel(models);
        models->AddTail(model);
        auto* surface = new CGradeSurface(model);
        surface->SetName("Two Lane");
        // The surface refers to its road by name, so this text must match the name the road was
        // attached under.
        surface->SetAlignmentRef("Main St");
        model->GetGradeSurfaceMap().SetAt("Two Lane", surface);
    }

    void TearDown() override
    {
        // Open dialogs still point at the roads and profile, so they go before the collections are
        // emptied.
        UiDestroyAllWindows();
        app->SetLayout(1947);
        theLandXmlDocument.GetAlignmentCollection()->DeleteAll();
        theLandXmlDocument.GetGradeModelCollection()->DeleteAll();
        RoadEditorFixture::TearDown();
    }

    // Both are borrowed from the document's collections and must not be used once TearDown has
    // emptied them.
    CAlignment* road = nullptr;
    CProfAlign* align = nullptr;
};

} // namespace kw_road_dialog_pictures_test
using namespace kw_road_dialog_pictures_test;

TEST_F(RoadDialogPictures, RoadsManagerRoadEditorAndProfileEditor)
{
    RenderAtScreenSizes(*app, "roadui_roads_manager", [&](std::function<void(CXGDialog&)> render) {
        CRoadsManagerDlg manager;
        manager.ShowModeless(1);
        manager.SetRoadSet(theLandXmlDocument.GetAlignmentCollection(), nullptr);
        UiPumpUntilIdle();
        Tap(manager.GetGrid(), 2, 0);
        ExpectDialogFits(&manager);
        render(manager);
    });
    RenderAtScreenSizes(*app, "roadui_road_editor", [&](std::function<void(CXGDialog&)> render) {
        CAlignSettings editor;
        editor.ShowModeless(1);
        editor.SetRoad(road);
        UiPumpUntilIdle();
        ExpectDialogFits(&editor);
        render(editor);
    });
    // This pass only takes pictures; the fit of this dialog is asserted in
    // TheProfileEditorFitsEveryScreenSize.
    RenderAtScreenSizes(*app, "roadui_profile_editor", [&](std::function<void(CXGDialog&)> render) {
        CProfileEditorDlg editor;
        editor.ShowModeless(1);
        editor.SetProfile(road, align, nullptr);
        UiPumpUntilIdle();
        Tap(editor.GetGrid(), 2, 0);
        // The plot with the chosen curve's ends marked.
        EXPECT_TRUE(UiRenderWindowToPng(
            editor.GetPlot()->GetSafeHwnd(), TestOutputPath("roadui_profile_plot.png").c_str()));
        render(editor);
    });
    // The hand-held editor's station check takes the plot's place.
    app->SetLayout(1151);
    CProfileEditorDlg editor;
    editor.ShowModeless(1);
    editor.SetProfile(road, align, nullptr);
    UiPumpUntilIdle();
    UiClickCenter(editor.GetDlgItem(CProfileEditorDlg::IdCheckToggle)->GetSafeHwnd());
    UiPumpUntilIdle();
    // 1+300 is station 1300, inside the profile's range of 1000 to 1600 and midway between the two
    // curve elements.
    TypeInto(&editor, CProfileEditorDlg::IdCheckStation, "1+300");
    EXPECT_FALSE(editor.GetPlot()->IsWindowVisible());
    EXPECT_TRUE(editor.GetCheckStationEdit()->IsWindowVisible());
    EXPECT_TRUE(UiRenderWindowToPng(editor.GetSafeHwnd(), TestOutputPath("roadui_profile_check_320x240.png").c_str()));
}

TEST_F(RoadDialogPictures, TheProfileEditorFitsEveryScreenSize)
{
    for (const Screen& size : kScreens) {
        SCOPED_TRACE(size.tag);
        // The screen is chosen before the dialog is constructed, so each size gets a newly built
        // window.
        UseScreen(*app, size);
        CProfileEditorDlg editor;
        editor.ShowModeless(1);
        editor.SetProfile(road, align, nullptr);
        UiPumpUntilIdle();
        ExpectDialogFits(&editor);
        // The hand-held station check in the plot's place.
        CWnd* check = editor.GetDlgItem(CProfileEditorDlg::IdCheckToggle);
        // The toggle's visibility, not the screen's tag, decides whether the station check is
        // exercised.
        if (check->IsWindowVisible()) {
            UiClickCenter(check->GetSafeHwnd());
            UiPumpUntilIdle();
            TypeInto(&editor, CProfileEditorDlg::IdCheckStation, "1+300");
            EXPECT_TRUE(editor.GetCheckStationEdit()->IsWindowVisible());
            // Fit is measured again because the toggle has changed which controls are showing.
            ExpectDialogFits(&editor);
            EXPECT_TRUE(UiRenderWindowToPng(editor.GetSafeHwnd(),
                TestOutputPath((std::string("roadui_profile_check_") + size.tag + ".png").c_str()).c_str()));
        }
        editor.DestroyWindow();
    }
    // Goes back to the first screen instead of leaving the loop's last one in force.
    UseScreen(*app, kScreens[0]);
}
