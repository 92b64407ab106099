// The antenna dialog: which antennas a make offers, what picking one does
// to the offsets, the unit conversions and what closing sends.
#include "GnssDialogTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "gnssui/CGPSDlgAntennaHeight.h"

namespace kw_cgps_dlg_antenna_height_test {

// Runs the antenna dialog modally and checks both what its boxes show and what it leaves in the
// current profile. RunDialog builds a fresh dialog for each call, hands over one step that runs
// the test's lambda and then closes the dialog, and blocks in DoModal until that has happened. The
// dialog is gone when RunDialog returns, so a test copies control texts and styles into locals
// inside the lambda and checks them, like the profile, afterwards. The profile lives on between
// calls, so a second run in the same test starts from what the first one stored.
class AntennaTest : public GnssDialogTest {
protected:
    void RunDialog(int locked, const std::function<void(CGPSDlgAntennaHeight&)>& step)
    {
        CGPSDlgAntennaHeight dlg;
        // The step has to be registered before DoModal, which does not return until the dialog
        // ends. Close comes last in it, so the lambda still finds live controls.
        RunSteps({ [&] {
            step(dlg);
            Close(dlg);
        } });
        // Closing yields IDCANCEL, yet the tests below find their edits in the profile: the result
        // code does not mean that the input was dropped.
        EXPECT_EQ(dlg.DoModal(locked), IDCANCEL);
    }
};

TEST_F(AntennaTest, ALeicaModelListsUserDefinedAndTheThirteenLeicaAntennas)
{
    UseModel("Leica SR530", kGnssRover);
    std::vector<std::string> items;
    RunDialog(0, [&](CGPSDlgAntennaHeight& d) { items = Items(d.GetModelList()); });
    // Thirteen Leica antennas plus the user-defined row make 14. The size is asserted first
    // because the searches below say nothing about surplus entries.
    ASSERT_EQ(items.size(), 14u);
    EXPECT_NE(std::find(items.begin(), items.end(), "User Defined"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "AT504"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "SmartRover"), items.end());
}

TEST_F(AntennaTest, UserDefinedAfterAT504KeepsItsOffsetsAndUnlocksThem)
{
    UseModel("Leica SR530", kGnssRover);
    int at504 = -1, user = -1;
    // Pick is given these row numbers of the whole antenna table, not positions in the list, which
    // holds only the rows for one make.
    for (int r = 0; r < store->GetAntennaCount(); ++r) {
        // The whole name has to match, so a longer name starting with AT504 is passed over. The
        // loop does not stop at a hit; the last matching row counts.
        if (std::string(store->GetAntenna(r)->Model) == "AT504")
            at504 = r;
        if (store->GetAntenna(r)->Kind == 1)
            user = r;
    }
    // Both flags start at the opposite of the expected value, so a step that never ran cannot
    // pass.
    bool readOnlyAt504 = false, readOnlyUser = true;
    std::string l1;
    RunDialog(0, [&](CGPSDlgAntennaHeight& d) {
        // The order matters: AT504 first fills in its offsets, and the user-defined row picked
        // next must leave them standing. That is why 119.0 is expected under the name "User
        // Defined".
        Pick(d, d.GetModelList(), at504);
        readOnlyAt504 = (d.GetL1Box().GetStyle() & ES_READONLY) != 0;
        Pick(d, d.GetModelList(), user);
        readOnlyUser = (d.GetL1Box().GetStyle() & ES_READONLY) != 0;
        l1 = Text(d.GetL1Box());
    });
    EXPECT_TRUE(readOnlyAt504);
    EXPECT_FALSE(readOnlyUser);
    EXPECT_EQ(l1, "119.0mm");
    EXPECT_STREQ(Profile().AntennaModel, "User Defined");
    EXPECT_DOUBLE_EQ(Profile().AntennaAPCL1, 119.0);
    EXPECT_STREQ(Profile().AntennaDesc, "Bottom of antenna mount");

    // Opened locked (from the GNSS menu) the user-defined offsets stay shut.
    bool lockedReadOnly = false, heightReadOnly = true;
    // The profile still names the user-defined antenna from the run above, so only the argument 1
    // can be what shuts the offset box. The antenna height stays open to typing.
    RunDialog(1, [&](CGPSDlgAntennaHeight& d) {
        lockedReadOnly = (d.GetVertBox().GetStyle() & ES_READONLY) != 0;
        heightReadOnly = (d.GetHeightBox().GetStyle() & ES_READONLY) != 0;
    });
    EXPECT_TRUE(lockedReadOnly);
    EXPECT_FALSE(heightReadOnly);
}

TEST_F(AntennaTest, HeightIsKeptInMetresAndOffsetsInMillimetres)
{
    // With feet as the distance unit, a typed height of 2.0 becomes 2 x 0.3048 = 0.6096 m in the
    // profile. The offset ignores this unit: -40 is taken as millimetres and stored as -40.0.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    // The offset boxes are read-only for a catalogue antenna, so the user-defined one is set
    // before the dialog opens.
    GnssSetText(Profile().AntennaModel, "User Defined");
    std::string height, vert;
    RunDialog(0, [&](CGPSDlgAntennaHeight& d) {
        Type(d, d.GetHeightBox(), "2.0", CGPSDlgAntennaHeight::IDC_HEIGHT);
        height = Text(d.GetHeightBox());
        Type(d, d.GetVertBox(), "-40", CGPSDlgAntennaHeight::IDC_VERT);
        vert = Text(d.GetVertBox());
    });
    EXPECT_NEAR(Profile().AntennaHeight, 0.6096, 1e-12);
    // Only the start of the text is compared, because a unit may follow the number.
    EXPECT_EQ(height.rfind("2.0", 0), 0u) << height;
    EXPECT_EQ(vert, "-40.0mm");
    EXPECT_DOUBLE_EQ(Profile().AntennaARPVert, -40.0);
}

// An offset that shows zero at a tenth of a millimetre has no sign.
TEST_F(AntennaTest, OffsetsThatShowZeroCarryNoSign)
{
    GnssSetText(Profile().AntennaModel, "User Defined");
    // At one decimal -0.04 rounds to zero and must lose its minus, while -0.06 rounds to -0.1 and
    // must keep it. The first case is a stored negative zero.
    const struct {
        double millimetres;
        const char* shown;
    } cases[] = { { -0.0, "0.0mm" }, { -0.04, "0.0mm" }, { -0.06, "-0.1mm" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Profile().AntennaAPCL1 = c.millimetres;
        Profile().AntennaARPHorz = c.millimetres;
        Profile().AntennaARPVert = c.millimetres;
        std::string l1, horizontal, vertical;
        RunDialog(0, [&](CGPSDlgAntennaHeight& d) {
            l1 = Text(d.GetL1Box());
            horizontal = Text(d.GetHorzBox());
            vertical = Text(d.GetVertBox());
        });
        EXPECT_EQ(l1, c.shown);
        EXPECT_EQ(horizontal, c.shown);
        EXPECT_EQ(vertical, c.shown);
    }
}

TEST_F(AntennaTest, AnOverlongMeasurePointIsCutToItsField)
{
    GnssSetText(Profile().AntennaModel, "User Defined");
    // The text has to be longer than the profile field for the cut to show. One byte of the field
    // is left for the terminating zero, hence the size minus one below.
    const std::string longText(150, 'x');
    RunDialog(0, [&](CGPSDlgAntennaHeight& d) {
        Type(d, d.GetMeasurePointBox(), longText.c_str(), CGPSDlgAntennaHeight::IDC_MEASURE_POINT);
    });
    EXPECT_EQ(std::string(Profile().AntennaDesc), std::string(sizeof(Profile().AntennaDesc) - 1, 'x'));
}

TEST_F(AntennaTest, ClosingSendsTheAntennaOnlyToAConnectedReceiver)
{
    // This run closes without a receiver. Connect comes only after it, so the single send counted
    // below belongs to the second closing.
    RunDialog(0, [](CGPSDlgAntennaHeight&) {});
    FakeReceiver* receiver = Connect();
    RunDialog(0, [](CGPSDlgAntennaHeight&) {});
    EXPECT_EQ(receiver->antennaSent, 1);
}

TEST_F(AntennaTest, RendersForEveryScreen)
{
    struct Case {
        const char* name;
        const char* model;
        int kind;
    } cases[] = { { "antenna_nmea", "NMEA", kGnssRover }, { "antenna_javad_ref", "Javad Triumph", kGnssReference },
        { "antenna_trimble", "Trimble 5800/R8", kGnssRover }, { "antenna_oem4", "Novatel OEM4", kGnssRover } };
    for (const Case& c : cases) {
        UseModel(c.model, c.kind);
        // Each call of the lambda builds its own dialog, and the drawing code passed as `inside`
        // runs while that dialog is open.
        RenderSizes(c.name, [&](std::function<void(CXGDialog&)> inside) {
            CGPSDlgAntennaHeight dlg;
            RunSteps({ [&] { inside(dlg); } });
            return dlg.DoModal(0);
        });
    }
}

} // namespace kw_cgps_dlg_antenna_height_test
using namespace kw_cgps_dlg_antenna_height_test;
