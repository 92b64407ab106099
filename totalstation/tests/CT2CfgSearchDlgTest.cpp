// The search settings page: the modes the model supports, which window
// boxes each mode uses, and the window taken from the instrument by
// pointing at two corners or at the centre (a fake instrument answers).
#include "T2FakeInstrument.h"
#include "T2PageTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "platform/base/MessageBox.h"
#include "totalstation/CT2CfgSearchDlg.h"

using namespace t2test;

namespace kw_ct2_cfg_search_dlg_test {

class T2SearchPage : public T2PageFixture<CT2CfgSearchDlg> {
protected:
    void Modes(int mask) { t2->GetModel().RcSearchFinish.searchModes = mask; }

    // Connects the application's instrument to an SRX that answers the
    // angle requests with `answers` in turn (SRX angle replies, degrees
    // packed as DDD.MMSS).
    void ConnectWithAngles(const std::vector<std::string>& answers)
    {
        AimAt(*t2, fake, 0x40001);
        // The angle read answers with its angles alone; every other line is
        // acknowledged. An acknowledgement after the angles would be taken
        // by whichever command the read sends next, and on a busy machine
        // the acknowledgements would then run one command behind.
        // The level dialog connecting opens reads the same angles (with the
        // tilt) while it is open: the instrument stands level there, and
        // the corners' angles are answered from when it closed.
        Answer({ Angles(90, 0) });
        // From here the clock stands still: every wait ends by its answer.
        still.emplace(*t2, fake, std::vector<std::string> {});
        t2test::CloseLevelDialogOnConnect();
        ASSERT_EQ(t2->Connect(), 1);
        t2->SetStatusPaused(1);
        Answer(answers);
    }
    void Answer(const std::vector<std::string>& angles)
    {
        responder = std::make_unique<Responder>(fake);
        responder->Add({ "Ee\r\n", angles });
        responder->Add({ "B\r\n", { "B,0,1,2,3,4,5,6,7,8,9,10,11\r" } });
        responder->Add({ "\n", { "\x06" }, false, "Ee\r\n" });
    }
    static std::string Angles(double zenith, double horizontal)
    {
        char text[96];
        std::snprintf(text, sizeof text, "Ee,0,0,0,0,%.4f,%.4f,0.0000,0.0000\r", zenith, horizontal);
        return text;
    }
    void TearDown() override
    {
        responder.reset();
        t2->Disconnect();
        still.reset();
        T2PageTest::TearDown();
    }

    FakeSerialDevice fake;
    std::unique_ptr<Responder> responder;
    std::optional<StillPastUnanswered> still;
};

TEST_F(T2SearchPage, SupportedModesAreListedInTheirOrder)
{
    UseModel(0x20001);
    Modes(1024 | 2048 | 4096);
    std::vector<std::string> modes;
    Run([&](CT2CfgSearchDlg& d) { modes = Items(d.GetModeList()); });
    EXPECT_EQ(modes, (std::vector<std::string> { "RC-2", "RC-3", "RC-PR" }));
}

TEST_F(T2SearchPage, AModelWithoutSearchModesShowsNoneAndDisablesEverything)
{
    UseModel(0x40004);
    Modes(0);
    Profile().Search.SearchMode = 16;
    std::vector<std::string> modes;
    std::vector<bool> enabled;
    Run([&](CT2CfgSearchDlg& d) {
        modes = Items(d.GetModeList());
        for (UINT id :
            { CT2CfgSearchDlg::IDC_MODE, CT2CfgSearchDlg::IDC_RANGE_HORZ, CT2CfgSearchDlg::IDC_RANGE_VERT,
                CT2CfgSearchDlg::IDC_CORNERS, CT2CfgSearchDlg::IDC_CENTER_HORZ,
                CT2CfgSearchDlg::IDC_CENTER_VERT, CT2CfgSearchDlg::IDC_CENTER, CT2CfgSearchDlg::IDC_AUTO })
            enabled.push_back(Enabled(d, id));
    });
    EXPECT_EQ(modes, std::vector<std::string> { "None" });
    EXPECT_EQ(enabled, std::vector<bool>(8, false));
    // Only shown: the profile keeps its mode.
    EXPECT_EQ(Profile().Search.SearchMode, 16);
}

TEST_F(T2SearchPage, EachModeEnablesTheBoxesItUses)
{
    UseModel(0x10002);
    Modes(4 | 16 | 32 | 256 | 512);
    struct Case {
        int mode;
        bool range, centre;
    } cases[] = { { 16, true, true }, { 32, true, false }, { 256, true, true }, { 512, true, false },
        { 4, false, false } };
    for (const Case& c : cases) {
        bool range = false, corners = false, centre = false, centreButton = false, automatic = false;
        Run([&](CT2CfgSearchDlg& d) {
            Pick(d, CT2CfgSearchDlg::IDC_MODE, c.mode);
            range
                = Enabled(d, CT2CfgSearchDlg::IDC_RANGE_HORZ) && Enabled(d, CT2CfgSearchDlg::IDC_RANGE_VERT);
            corners = Enabled(d, CT2CfgSearchDlg::IDC_CORNERS);
            centre = Enabled(d, CT2CfgSearchDlg::IDC_CENTER_HORZ)
                && Enabled(d, CT2CfgSearchDlg::IDC_CENTER_VERT);
            centreButton = Enabled(d, CT2CfgSearchDlg::IDC_CENTER);
            automatic = Enabled(d, CT2CfgSearchDlg::IDC_AUTO);
        });
        EXPECT_EQ(Profile().Search.SearchMode, c.mode);
        EXPECT_EQ(range, c.range) << c.mode;
        EXPECT_EQ(corners, c.range) << c.mode;
        EXPECT_EQ(centre, c.centre) << c.mode;
        EXPECT_EQ(centreButton, c.centre) << c.mode;
        EXPECT_TRUE(automatic);
    }
}

TEST_F(T2SearchPage, TypedAnglesAndTheAutoSearchAreStored)
{
    UseModel(0x10002);
    Modes(16);
    Profile().Search.SearchMode = 16;
    Profile().Search.SearchRangeHorz = 30.0;
    Run([&](CT2CfgSearchDlg& d) {
        Type(d, CT2CfgSearchDlg::IDC_RANGE_HORZ, "45");
        Type(d, CT2CfgSearchDlg::IDC_CENTER_VERT, "88.3000");
        // An unreadable angle keeps the value.
        Type(d, CT2CfgSearchDlg::IDC_RANGE_VERT, "north");
        Click(d, CT2CfgSearchDlg::IDC_AUTO);
    });
    EXPECT_DOUBLE_EQ(Profile().Search.SearchRangeHorz, 45.0);
    EXPECT_NEAR(Profile().Search.SearchCenterVert, 88.5, 1e-9);
    EXPECT_EQ(Profile().Search.SearchAuto, 1);
}

// Angles typed with more digits than the boxes show, every box then left
// again without typing: the profile keeps the typed window (gons to 2
// decimals; DMS to whole seconds, typed with dashes).
TEST_F(T2SearchPage, BoxesClickedThroughKeepTheTypedAngles)
{
    const double dms = 1.0 / 3600.0;
    const struct {
        int unit, decimals;
        const char* texts[4]; // range h, range v, centre h, centre v
        double degrees[4];
    } cases[] = {
        { CUnitsSettings::kUnitGons, 2, { "12.3456", "5.4321", "345.6789", "99.8765" },
            { 12.3456 * 0.9, 5.4321 * 0.9, 345.6789 * 0.9, 99.8765 * 0.9 } },
        { CUnitsSettings::kUnitDegMinSec, 0, { "12-34-56.78", "5-00-00.4", "310-06-07.49", "89-59-59.6" },
            { 12 + 34 / 60.0 + 56.78 * dms, 5 + 0.4 * dms, 310 + 6 / 60.0 + 7.49 * dms,
                89 + 59 / 60.0 + 59.6 * dms } },
    };
    const UINT ids[4] = { CT2CfgSearchDlg::IDC_RANGE_HORZ, CT2CfgSearchDlg::IDC_RANGE_VERT,
        CT2CfgSearchDlg::IDC_CENTER_HORZ, CT2CfgSearchDlg::IDC_CENTER_VERT };
    UseModel(0x10002);
    Modes(16);
    Profile().Search.SearchMode = 16;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        app->GetUnitsSettings()->SetAngleUnit(c.unit, 0);
        app->GetUnitsSettings()->SetAnglePrecision(c.decimals, 0);
        Run([&](CT2CfgSearchDlg& d) {
            for (int i = 0; i < 4; ++i)
                Type(d, ids[i], c.texts[i]);
            for (int pass = 0; pass < 2; ++pass)
                for (UINT id : ids)
                    Leave(d, id);
        });
        const T2SearchSettings w = Profile().Search;
        const double read[4]
            = { w.SearchRangeHorz, w.SearchRangeVert, w.SearchCenterHorz, w.SearchCenterVert };
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(read[i], c.degrees[i], 1e-9) << c.texts[i];
    }
}

TEST_F(T2SearchPage, TwoCornersGiveTheWindow)
{
    struct Case {
        double h1, v1, h2, v2; // top-right, then bottom-left (degrees)
        double rangeH, centreH, rangeV, centreV;
    } cases[] = { { 10, 85, 350, 95, 20, 0, 10, 90 }, { 100, 95, 60, 85, 40, 80, 10, 90 } };
    std::vector<std::string> answers;
    for (const Case& c : cases) {
        answers.push_back(Angles(c.v1, c.h1));
        answers.push_back(Angles(c.v2, c.h2));
    }
    ConnectWithAngles(answers);
    for (const Case& c : cases) {
        Run([&](CT2CfgSearchDlg& d) { Click(d, CT2CfgSearchDlg::IDC_CORNERS); });
        const T2SearchSettings s = Profile().Search;
        EXPECT_NEAR(s.SearchRangeHorz, c.rangeH, 1e-9);
        EXPECT_NEAR(s.SearchCenterHorz, c.centreH, 1e-9);
        EXPECT_NEAR(s.SearchRangeVert, c.rangeV, 1e-9);
        EXPECT_NEAR(s.SearchCenterVert, c.centreV, 1e-9);
    }
    // The prompts came in their order, each under "Search Window".
    ASSERT_GE(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Position instrument to top-right of search window.");
    EXPECT_EQ(boxes.shown[1].text, "Position instrument to bottom-left of search window.");
    EXPECT_EQ(boxes.shown[1].caption, "Search Window");
}

TEST_F(T2SearchPage, CancellingTheSecondPromptMeasuresNothingMore)
{
    ConnectWithAngles({ Angles(85, 10), Angles(95, 350) });
    Profile().Search.SearchRangeHorz = 33.0;
    int prompts = 0;
    // What the instrument was sent when each prompt came up. The level
    // dialog of connecting reads the tilt with the same command, as often
    // as the time it stays open allows: only what the page sent counts.
    std::string sent[2], texts[2];
    MessageBoxHandler previous = SetMessageBoxHandler([&](HWND, const CString& text, const CString&, UINT) {
        if (prompts < 2) {
            sent[prompts] = fake.Received();
            texts[prompts] = static_cast<const char*>(text);
        }
        ++prompts;
        return prompts == 1 ? IDOK : IDCANCEL;
    });
    Run([&](CT2CfgSearchDlg& d) { Click(d, CT2CfgSearchDlg::IDC_CORNERS); });
    SetMessageBoxHandler(previous);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(texts[1], "Position instrument to bottom-left of search window.");
    EXPECT_DOUBLE_EQ(Profile().Search.SearchRangeHorz, 33.0);
    // One pointing between the prompts; none after the cancelled one.
    EXPECT_EQ(CountOf(sent[1].substr(sent[0].size()), "Ee\r\n"), 1);
    EXPECT_EQ(CountOf(fake.Received().substr(sent[1].size()), "Ee\r\n"), 0);
}

TEST_F(T2SearchPage, TheCentreIsTakenFromOnePointing)
{
    ConnectWithAngles({ Angles(91.3, 123.453) });
    Run([&](CT2CfgSearchDlg& d) { Click(d, CT2CfgSearchDlg::IDC_CENTER); });
    EXPECT_NEAR(Profile().Search.SearchCenterHorz, 123 + 45 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_NEAR(Profile().Search.SearchCenterVert, 91.5, 1e-9);
}

TEST_F(T2SearchPage, AFailedPointingSaysSoAndChangesNothing)
{
    // Not connected: the measurement fails.
    UseModel(0x40001);
    Profile().Search.SearchCenterHorz = 12.0;
    Run([&](CT2CfgSearchDlg& d) { Click(d, CT2CfgSearchDlg::IDC_CENTER); });
    EXPECT_DOUBLE_EQ(Profile().Search.SearchCenterHorz, 12.0);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Measurement error.");
    EXPECT_EQ(boxes.shown[1].caption, "Search Window");
}

} // namespace kw_ct2_cfg_search_dlg_test
using namespace kw_ct2_cfg_search_dlg_test;
