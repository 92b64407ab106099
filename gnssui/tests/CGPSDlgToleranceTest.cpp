// The tolerance dialogs: what a model offers, how typed texts are read,
// the checks on Close and the reference station masks.
#include "GnssDialogTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "gnssui/CGPSDlgRefMasks.h"
#include "gnssui/CGPSDlgRefTolerance.h"
#include "gnssui/CGPSDlgTolerance.h"

namespace {

using D = CGPSDlgTolerance;

class ToleranceTest : public GnssDialogTest {
protected:
    GnssTolerance& Set(int i) { return Profile().Tolerances[i]; }
    // Runs set `index` with `step`, then presses Close until it closes.
    void RunSet(int index, const std::function<void(D&)>& step)
    {
        D dlg;
        RunSteps({ [&] {
            step(dlg);
            Close(dlg);
        } });
        EXPECT_EQ(dlg.EditTolerance(index), IDCANCEL);
    }
};

TEST_F(ToleranceTest, TypedTextsAreReadByTheirLeadingNumber)
{
    UseModel("Javad Triumph", kGnssRover);
    struct Case {
        UINT box;
        const char* typed;
        std::function<double()> stored;
        double expected;
        const char* shown;
    } cases[] = {
        { D::IDC_TIME, "10 sec", [&] { return Set(1).Time; }, 10, "10 sec" },
        { D::IDC_TIME, "10", [&] { return Set(1).Time; }, 10, "10 sec" },
        { D::IDC_TIME, "10.9", [&] { return Set(1).Time; }, 10, "10 sec" },
        { D::IDC_ELEVATION, "15 \xB0", [&] { return Set(1).SVMask; }, 15, "15 \xB0" },
        { D::IDC_PDOP, "3.5", [&] { return Set(1).PDOP; }, 3.5, "3.50" },
        { D::IDC_SVS, "6", [&] { return Set(1).SVs; }, 6, "6" },
        { D::IDC_OBS, "12", [&] { return Set(1).Observations; }, 12, "12" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string shown;
        RunSet(1, [&](D& d) {
            Type(d, d.GetBox(c.box), c.typed, c.box);
            shown = Text(d.GetBox(c.box));
        });
        EXPECT_DOUBLE_EQ(c.stored(), c.expected);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ToleranceTest, StandardDeviationsAreTypedInTheDisplayUnitAndKeptInMetres)
{
    UseModel("Javad Triumph", kGnssRover);
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    std::string shown;
    RunSet(0, [&](D& d) {
        Type(d, d.GetBox(D::IDC_HORZ), "0.1", D::IDC_HORZ);
        shown = Text(d.GetBox(D::IDC_HORZ));
    });
    EXPECT_NEAR(Set(0).StdDevHorz, 0.03048, 1e-12);
    EXPECT_EQ(shown.rfind("0.1", 0), 0u) << shown;
}

TEST_F(ToleranceTest, SolutionListFollowsTheModelAndHpSwapsInTheSetupButton)
{
    UseModel("Javad Triumph", kGnssRover);
    Set(0).Solution = 1024; // not delivered by this model
    std::vector<std::string> items;
    int selectedBefore = 0;
    bool setupAfterHp = false, listAfterHp = true, setupAfterFixed = true;
    RunSet(0, [&](D& d) {
        items = Items(d.GetSolutionList());
        selectedBefore = d.GetSolutionList().GetCurSel();
        d.GetSolutionList().AddItem("OmniSTAR HP", 1024);
        Pick(d, d.GetSolutionList(), 1024);
        setupAfterHp = d.GetDlgItem(D::IDC_SETUP)->IsWindowVisible() != 0;
        listAfterHp = d.GetRefIdList().IsWindowVisible() != 0;
        Pick(d, d.GetSolutionList(), 32768);
        setupAfterFixed = d.GetDlgItem(D::IDC_SETUP)->IsWindowVisible() != 0;
    });
    // 0x8868: autonomous, DGPS, WAAS, RTK float and fixed, in list order.
    EXPECT_EQ(items, (std::vector<std::string> { "Autonomous", "WAAS", "DGPS", "RTK Float", "RTK Fixed" }));
    EXPECT_EQ(selectedBefore, CB_ERR);
    EXPECT_TRUE(setupAfterHp);
    EXPECT_FALSE(listAfterHp);
    EXPECT_FALSE(setupAfterFixed);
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
        { "mask", [&] { Set(0).SVMask = 90; }, "Value must be between 0 and 89.", D::IDC_ELEVATION },
        { "pdop", [&] { Set(0).PDOP = 0.5; }, "Value must be equal or greater than 1.", D::IDC_PDOP },
        { "svs", [&] { Set(0).SVs = 2; }, "Value must be equal or greater than 3.", D::IDC_SVS },
        { "horz", [&] { Set(0).StdDevHorz = 0; }, "Value must be greater than 0.", D::IDC_HORZ },
        { "vert", [&] { Set(0).StdDevVert = -1; }, "Value must be greater than 0.", D::IDC_VERT },
        { "obs", [&] { Set(0).Observations = 0; }, "Value must be equal or greater than 1.", D::IDC_OBS },
        { "time", [&] { Set(0).Time = 0; }, "Value must be equal or greater than 1.", D::IDC_TIME },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GnssTolerance saved = Set(0);
        c.spoil();
        boxes.shown.clear();
        bool stayed = false;
        HWND focus = nullptr;
        HWND expected = nullptr;
        D dlg;
        RunSteps({ [&] {
            Close(dlg);
            stayed = dlg.GetSafeHwnd() != nullptr && dlg.IsWindowVisible();
            focus = ::GetFocus();
            expected = dlg.GetBox(c.focus).GetSafeHwnd();
            Set(0) = saved; // mended and shown: now it closes
            dlg.UpdateControls();
            Close(dlg);
        } });
        EXPECT_EQ(dlg.EditTolerance(0), IDCANCEL);
        EXPECT_TRUE(stayed);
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
    std::string shown = "x";
    RunSet(2, [&](D& d) {
        readOnly = (d.GetBox(D::IDC_ELEVATION).GetStyle() & ES_READONLY) != 0;
        shown = Text(d.GetBox(D::IDC_ELEVATION));
        // Focus passing through the empty box must not store 0.
        Type(d, d.GetBox(D::IDC_ELEVATION), "", D::IDC_ELEVATION);
    });
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Set(2).SVMask, 95);
}

TEST_F(ToleranceTest, ALongDescriptionIsCutAtItsField)
{
    const std::string typed(250, 'd');
    RunSet(0, [&](D& d) { Type(d, d.GetBox(D::IDC_DESC), typed.c_str(), D::IDC_DESC); });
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
        dlg.GetStationBox(0).SetWindowText("12.7");
        dlg.GetStationBox(1).SetWindowText("");
        Close(dlg);
    } });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "405");
    EXPECT_EQ(Profile().Omnistar[0], 12);
    EXPECT_EQ(Profile().Omnistar[1], 0);
}

TEST_F(ToleranceTest, SetupOpensTheReferenceMasksForAnHpTolerance)
{
    UseModel("Novatel ProPak-LB", kGnssRover);
    Set(0).Solution = 1024;
    bool opened = false;
    RunSet(0, [&](D& d) {
        WhenActive<CGPSDlgRefMasks>([&](CGPSDlgRefMasks& masks) {
            opened = true;
            masks.GetStationBox(5).SetWindowText("77");
            Close(masks);
        });
        d.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_SETUP, BN_CLICKED), 0);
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
        RenderSizes(c.name, [&](std::function<void(CXGDialog&)> inside) {
            D dlg;
            RunSteps({ [&] { inside(dlg); } });
            return dlg.EditTolerance(0);
        });
    }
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

} // namespace
