// The tolerance dialogs: what a model offers, how typed texts are read,
// the checks on Close and the reference station masks.
#include "GnssDialogTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "gnssui/CGPSDlgRefMasks.h"
#include "gnssui/CGPSDlgRefTolerance.h"
#include "gnssui/CGPSDlgTolerance.h"

namespace kw_cgps_dlg_tolerance_test {

// Drives the tolerance dialogs through scripted steps and checks both what they show and what they
// leave in the profile. The dialogs edit the profile in place: Set returns a reference into it, so
// a test can spoil a value before the dialog opens, look at it from inside a step and read it
// after the close. Steps are handed over first and run once the modal call has started. Messages
// the dialogs raise collect in boxes.shown, and a test that counts them needs that list empty at
// its start.
class ToleranceTest : public GnssDialogTest {
protected:
    GnssTolerance& Set(int i) { return Profile().Tolerances[i]; }
    // Runs set `index` with `step`, then presses Close until it closes.
    void RunSet(int index, const std::function<void(CGPSDlgTolerance&)>& step)
    {
        // The step captures the dialog by reference and runs inside EditTolerance, so the dialog
        // has to exist before RunSteps is called and outlive the modal call.
        CGPSDlgTolerance dlg;
        RunSteps({ [&] {
            step(dlg);
            Close(dlg);
        } });
        // Close ends the dialog with IDCANCEL even though the edits are kept, so the result does
        // not tell whether something was changed.
        EXPECT_EQ(dlg.EditTolerance(index), IDCANCEL);
    }
};

TEST_F(ToleranceTest, TypedTextsAreReadByTheirLeadingNumber)
{
    UseModel("Javad Triumph", kGnssRover);
    struct Case {
        UINT box;
        const char* typed;
        // A function rather than a value: it is called after the dialog has closed, whereas a
        // plain value would be fixed when the table is built.
        std::function<double()> stored;
        double expected;
        const char* shown;
    } cases[] = {
        { CGPSDlgTolerance::IDC_TIME, "10 sec", [&] { return Set(1).Time; }, 10, "10 sec" },
        { CGPSDlgTolerance::IDC_TIME, "10", [&] { return Set(1).Time; }, 10, "10 sec" },
        { CGPSDlgTolerance::IDC_TIME, "10.9", [&] { return Set(1).Time; }, 10, "10 sec" },
        { CGPSDlgTolerance::IDC_ELEVATION, "15 \xB0", [&] { return Set(1).SVMask; }, 15, "15 \xB0" },
        { CGPSDlgTolerance::IDC_PDOP, "3.5", [&] { return Set(1).PDOP; }, 3.5, "3.50" },
        { CGPSDlgTolerance::IDC_SVS, "6", [&] { return Set(1).SVs; }, 6, "6" },
        { CGPSDlgTolerance::IDC_OBS, "12", [&] { return Set(1).Observations; }, 12, "12" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string shown;
        RunSet(1, [&](CGPSDlgTolerance& d) {
            Type(d, d.GetBox(c.box), c.typed, c.box);
            // Read after Type, so this is the dialog's own rewriting of the entry: "10.9" is cut
            // to 10, not rounded to 11, and comes back as "10 sec"; "3.5" comes back as "3.50".
            shown = Text(d.GetBox(c.box));
        });
        EXPECT_DOUBLE_EQ(c.stored(), c.expected);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ToleranceTest, StandardDeviationsAreTypedInTheDisplayUnitAndKeptInMetres)
{
    UseModel("Javad Triumph", kGnssRover);
    // The unit has to be set before the dialog opens, because it decides both how the box is
    // filled and how the typed text is read.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    std::string shown;
    RunSet(0, [&](CGPSDlgTolerance& d) {
        Type(d, d.GetBox(CGPSDlgTolerance::IDC_HORZ), "0.1", CGPSDlgTolerance::IDC_HORZ);
        shown = Text(d.GetBox(CGPSDlgTolerance::IDC_HORZ));
    });
    // 0.1 ft times 0.3048 m per foot is 0.03048 m.
    EXPECT_NEAR(Set(0).StdDevHorz, 0.03048, 1e-12);
    // rfind from position 0 is a "starts with" test; what follows the 0.1, such as more decimals,
    // is left open.
    EXPECT_EQ(shown.rfind("0.1", 0), 0u) << shown;
}

TEST_F(ToleranceTest, SolutionListFollowsTheModelAndHpSwapsInTheSetupButton)
{
    UseModel("Javad Triumph", kGnssRover);
    Set(0).Solution = 1024; // not delivered by this model
    std::vector<std::string> items;
    int selectedBefore = 0;
    bool setupAfterHp = false, listAfterHp = true, setupAfterFixed = true;
    RunSet(0, [&](CGPSDlgTolerance& d) {
        items = Items(d.GetSolutionList());
        selectedBefore = d.GetSolutionList().GetCurSel();
        // The model does not offer this item, so it is added by hand; Pick needs an entry with the
        // value 1024 in the list.
        d.GetSolutionList().AddItem("OmniSTAR HP", 1024);
        Pick(d, d.GetSolutionList(), 1024);
        setupAfterHp = d.GetDlgItem(CGPSDlgTolerance::IDC_SETUP)->IsWindowVisible() != 0;
        listAfterHp = d.GetRefIdList().IsWindowVisible() != 0;
        Pick(d, d.GetSolutionList(), 32768);
        setupAfterFixed = d.GetDlgItem(CGPSDlgTolerance::IDC_SETUP)->IsWindowVisible() != 0;
    });
    // 0x8868: autonomous, DGPS, WAAS, RTK float and fixed, in list order.
    EXPECT_EQ(items, (std::vector<std::string> { "Autonomous", "WAAS", "DGPS", "RTK Float", "RTK Fixed" }));
    // 1024 is 0x400, a bit that 0x8868 lacks, so no item matches the stored solution and the list
    // opens without a selection.
    EXPECT_EQ(selectedBefore, CB_ERR);
    EXPECT_TRUE(setupAfterHp);
    EXPECT_FALSE(listAfterHp);
    EXPECT_FALSE(setupAfterFixed);
    // The last pick is what the set keeps; the 1024 picked before it has been replaced.
    EXPECT_EQ(Set(0).Solution, 32768);
}

TEST_F(ToleranceTest, CloseStopsAtTheFirstValueOutOfRange)
{
    UseModel("Javad Triumph", kGnssRover);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* message;
        UINT focus;
    } cases[] = {
        { "mask", [&] { Set(0).SVMask = 90; }, "Value must be between 0 and 89.",
            CGPSDlgTolerance::IDC_ELEVATION },
        { "pdop", [&] { Set(0).PDOP = 0.5; }, "Value must be equal or greater than 1.",
            CGPSDlgTolerance::IDC_PDOP },
        { "svs", [&] { Set(0).SVs = 2; }, "Value must be equal or greater than 3.",
            CGPSDlgTolerance::IDC_SVS },
        { "horz", [&] { Set(0).StdDevHorz = 0; }, "Value must be greater than 0.",
            CGPSDlgTolerance::IDC_HORZ },
        { "vert", [&] { Set(0).StdDevVert = -1; }, "Value must be greater than 0.",
            CGPSDlgTolerance::IDC_VERT },
        { "obs", [&] { Set(0).Observations = 0; }, "Value must be equal or greater than 1.",
            CGPSDlgTolerance::IDC_OBS },
        { "time", [&] { Set(0).Time = 0; }, "Value must be equal or greater than 1.",
            CGPSDlgTolerance::IDC_TIME },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restored inside the step, so that the next case starts with one bad value and not with
        // those of the cases before it.
        const GnssTolerance saved = Set(0);
        c.spoil();
        boxes.shown.clear();
        bool stayed = false;
        HWND focus = nullptr;
        HWND expected = nullptr;
        CGPSDlgTolerance dlg;
        RunSteps({ [&] {
            Close(dlg);
            // Has to be sampled between the two Close calls: after the second one the window is
            // gone.
            stayed = dlg.GetSafeHwnd() != nullptr && dlg.IsWindowVisible();
            focus = ::GetFocus();
            expected = dlg.GetBox(c.focus).GetSafeHwnd();
            Set(0) = saved; // mended and shown: now it closes
            // Brings the boxes in line with the mended set before Close checks again.
            dlg.UpdateControls();
            Close(dlg);
        } });
        EXPECT_EQ(dlg.EditTolerance(0), IDCANCEL);
        EXPECT_TRUE(stayed);
        // One message for two Close calls: the first is refused, the second passes. ASSERT,
        // because the next lines index the first entry.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].caption, "Kestrelwick GPS");
        EXPECT_EQ(focus, expected);
    }
}

TEST_F(ToleranceTest, AReadOnlyMaskOutOfRangeNeitherShowsNorLocksTheDialog)
{
    UseModel("NMEA", kGnssRover);
    Set(2).SVMask = 95;
    bool readOnly = false;
    // Starts as something other than empty, so an empty result can only come from reading the box.
    std::string shown = "x";
    RunSet(2, [&](CGPSDlgTolerance& d) {
        readOnly = (d.GetBox(CGPSDlgTolerance::IDC_ELEVATION).GetStyle() & ES_READONLY) != 0;
        shown = Text(d.GetBox(CGPSDlgTolerance::IDC_ELEVATION));
        // Focus passing through the empty box must not store 0.
        Type(d, d.GetBox(CGPSDlgTolerance::IDC_ELEVATION), "", CGPSDlgTolerance::IDC_ELEVATION);
    });
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(shown, "");
    // 95 is past the upper bound of 89, yet Close raises no message: a mask the user cannot edit
    // would otherwise keep the dialog open for good.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Set(2).SVMask, 95);
}

TEST_F(ToleranceTest, ALongDescriptionIsCutAtItsField)
{
    const std::string typed(250, 'd');
    RunSet(0, [&](CGPSDlgTolerance& d) {
        Type(d, d.GetBox(CGPSDlgTolerance::IDC_DESC), typed.c_str(), CGPSDlgTolerance::IDC_DESC);
    });
    // Of the 250 characters typed 199 are kept, followed by the terminator that ends the string
    // built here.
    EXPECT_EQ(std::string(Set(0).Desc), std::string(199, 'd'));
}

TEST_F(ToleranceTest, ReferenceDialogEditsSetOneAndTheStationId)
{
    UseModel("Javad Triumph", kGnssReference);
    Profile().ReferenceID = 0;
    Set(0).SVs = 2;
    int firstShown = 0;
    CGPSDlgRefTolerance dlg;
    RunSteps({ [&] {
        firstShown = dlg.GetRefIdList().GetSelectedValue();
        EXPECT_EQ(Profile().ReferenceID, 0); // shown as 1, stays 0 until picked
        // This first Close raises the one message expected below and leaves the dialog open, which
        // the following edits depend on.
        Close(dlg); // SVs 2 is refused
        Type(dlg, dlg.GetSvsBox(), "4", CGPSDlgRefTolerance::IDC_SVS);
        Type(dlg, dlg.GetElevationBox(), "12.7 \xB0", CGPSDlgRefTolerance::IDC_ELEVATION);
        Pick(dlg, dlg.GetRefIdList(), 17);
        Close(dlg);
    } });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(firstShown, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Value must be equal or greater than 3.");
    EXPECT_EQ(boxes.shown[0].caption, "Tolerance");
    EXPECT_EQ(Set(0).SVs, 4);
    // "12.7" with the degree sign is stored as 12: the fraction is cut and the sign ignored.
    EXPECT_EQ(Set(0).SVMask, 12);
    EXPECT_EQ(Profile().ReferenceID, 17);
}

TEST_F(ToleranceTest, ReferenceMasksShowZeroEmptyAndStoreWholeNumbers)
{
    Profile().Omnistar[0] = 0;
    Profile().Omnistar[1] = 405;
    std::string first, second;
    CGPSDlgRefMasks dlg;
    RunSteps({ [&] {
        first = Text(dlg.GetStationBox(0));
        second = Text(dlg.GetStationBox(1));
        // SetWindowText does not move the focus as typing would, so Close has to leave both texts
        // stored.
        dlg.GetStationBox(0).SetWindowText("12.7");
        dlg.GetStationBox(1).SetWindowText("");
        Close(dlg);
    } });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "405");
    EXPECT_EQ(Profile().Omnistar[0], 12);
    // An emptied box stores 0 and so replaces the 405, the reverse of 0 being shown as an empty
    // box.
    EXPECT_EQ(Profile().Omnistar[1], 0);
}

TEST_F(ToleranceTest, SetupOpensTheReferenceMasksForAnHpTolerance)
{
    UseModel("Novatel ProPak-LB", kGnssRover);
    Set(0).Solution = 1024;
    bool opened = false;
    RunSet(0, [&](CGPSDlgTolerance& d) {
        // Registered before the click, because SendMessage does not return until the masks dialog
        // opened by it has closed again; a handler set afterwards would come too late.
        WhenActive<CGPSDlgRefMasks>([&](CGPSDlgRefMasks& masks) {
            opened = true;
            masks.GetStationBox(5).SetWindowText("77");
            Close(masks);
        });
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgTolerance::IDC_SETUP, BN_CLICKED), 0);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(Profile().Omnistar[5], 77);
}

TEST_F(ToleranceTest, RendersForEveryScreen)
{
    struct Case {
        const char* name;
        const char* model;
    } cases[] = { { "tolerance_nmea", "NMEA" }, { "tolerance_javad", "Javad Triumph" },
        { "tolerance_trimble", "Trimble 5800/R8" }, { "tolerance_oem4", "Novatel OEM4" } };
    for (const Case& c : cases) {
        UseModel(c.model, kGnssRover);
        // The callback builds a new dialog for each run it is asked for and hands "inside" to it
        // as a step, so the rendering happens while the dialog is open.
        RenderSizes(c.name, [&](std::function<void(CXGDialog&)> inside) {
            CGPSDlgTolerance dlg;
            RunSteps({ [&] { inside(dlg); } });
            return dlg.EditTolerance(0);
        });
    }
    // The reference dialogs below need a reference profile; the loop above left a rover profile
    // behind.
    UseModel("Javad Triumph", kGnssReference);
    RenderSizes("ref_tolerance_javad", [&](std::function<void(CXGDialog&)> inside) {
        CGPSDlgRefTolerance dlg;
        RunSteps({ [&] { inside(dlg); } });
        return dlg.DoModal();
    });
    RenderSizes("ref_masks", [&](std::function<void(CXGDialog&)> inside) {
        CGPSDlgRefMasks dlg;
        RunSteps({ [&] { inside(dlg); } });
        return dlg.DoModal();
    });
}

} // namespace kw_cgps_dlg_tolerance_test
using namespace kw_cgps_dlg_tolerance_test;
