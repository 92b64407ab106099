// The Link Information dialog: the rows each make's mask and each
// correction mode give, the values' texts, and a receiver that is slow to
// answer its link query.
#include "GnssInfoTestSupport.h"

#include "gnssui/CGPSDlgLinkInfo.h"

namespace kw_cgps_dlg_link_info_test {

// Opens the Link Information dialog on a receiver double and compares the grid's labels, its value
// texts and the button layout. Feed changes the data the double reports, and the grid takes them
// up on a tick: a test that changes data while the dialog is open calls Feed, advances the clock
// by 1000 ms and pumps the messages, in that order. Hold and Release keep the link query
// unanswered for as long as a test needs, which shows that neither ticking nor closing waits for
// it.
class LinkInfoTest : public GnssInfoTest {
protected:
    void SetUp() override
    {
        GnssInfoTest::SetUp();
        receiver = ConnectInfo();
    }
    // Runs the dialog past its first tick; `step` acts inside it.
    void Run(const std::function<void(CGPSDlgLinkInfo&)>& step)
    {
        RunInside<CGPSDlgLinkInfo>(FirstTick, step);
    }
    // Returns the grid's first column, headings included, so an empty result means that even the
    // "Information" heading is absent.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        Run([&](CGPSDlgLinkInfo& d) { labels = Column(d.GetGrid(), 0); });
        return labels;
    }
    InfoReceiver* receiver = nullptr;
};

using Rows = std::vector<std::string>;

TEST_F(LinkInfoTest, EachMakesMaskGivesItsCorrectionRows)
{
    struct Case {
        const char* make;
        // The rows add up from bits: 1 format, 2 count, 4 age, 8 quality, 16 status, 32
        // identification, 64 the three position rows. Trimble's 20 is 16 + 4, so it shows age and
        // status; Leica's 93 is 64 + 16 + 8 + 4 + 1. The "Reference" heading appears when 32 or 64
        // is set.
        int mask;
        Rows rows;
    } cases[] = {
        { "Trimble", 20, { "Information", "Data Age", "Status" } },
        { "Topcon", 111,
            { "Information", "Data Format", "Data Count", "Data Age", "Data Quality", "Reference",
                "Identification", "Latitude", "Longitude", "Ellipsoidal Hgt" } },
        { "NMEA", 52, { "Information", "Data Age", "Status", "Reference", "Identification" } },
        { "Leica", 93,
            { "Information", "Data Format", "Data Age", "Data Quality", "Status", "Reference", "Latitude",
                "Longitude", "Ellipsoidal Hgt" } },
    };
    Profile().CorrectionMode = 4;
    for (const Case& c : cases) {
        // The make only labels the trace. No model is chosen here, so the rows follow from the
        // mask alone.
        SCOPED_TRACE(c.make);
        receiver->linkMask = c.mask;
        // Reports an update without changing a value; only the labels matter here.
        receiver->Feed([](CGnssData&) {});
        EXPECT_EQ(Labels(), c.rows);
    }
}

TEST_F(LinkInfoTest, CorrectionValuesAndAnUnreportedReferencePosition)
{
    Profile().CorrectionMode = 8;
    receiver->Feed([](CGnssData& d) {
        CGnssLink* link = d.GetLink();
        link->DataFormat = "RTCM 3";
        link->DataCount = 412;
        link->DataAge = 1.0;
        link->DataQuality = 87;
        link->LinkStatus = "OK";
        link->ReferenceId = "0042";
    });
    Run([&](CGPSDlgLinkInfo& d) {
        CGridCtrl& g = d.GetGrid();
        EXPECT_EQ(ValueOf(g, "Data Format"), "RTCM 3");
        EXPECT_EQ(ValueOf(g, "Data Count"), "412");
        EXPECT_EQ(ValueOf(g, "Data Age"), "1.0 sec");
        EXPECT_EQ(ValueOf(g, "Data Quality"), "87%");
        // The identification is text, so its leading zeros stay.
        EXPECT_EQ(ValueOf(g, "Identification"), "0042");
        // Not reported: empty, not a position on the equator.
        EXPECT_EQ(ValueOf(g, "Latitude"), "");
        EXPECT_EQ(ValueOf(g, "Longitude"), "");
        EXPECT_EQ(ValueOf(g, "Ellipsoidal Hgt"), "");
        // The headings carry the fixed cells' background.
        EXPECT_EQ(g.GetItemBkColour(0, 0), g.GetFixedBkColor());
        EXPECT_EQ(g.GetItemBkColour(0, 1), g.GetFixedBkColor());
        // The next tick shows the reference the receiver reported.
        receiver->Feed([](CGnssData& r) {
            r.GetLink()->ReferenceLatitude = 52.5;
            r.GetLink()->ReferenceLongitude = -1.25;
            r.GetLink()->ReferenceHeight = 100.0;
        });
        // Advancing the clock makes the tick due, and the pump below delivers it; both are needed
        // before the grid is read.
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        // 52.5 degrees becomes 52 degrees 30 minutes with N for a positive latitude. The literal
        // is split after \xB0 because a hex escape would also swallow the digits that follow.
        EXPECT_EQ(ValueOf(g, "Latitude"),
            "N52\xB0"
            "30'00.00000\"");
        // -1.25 becomes 1 degree 15 minutes, with the sign turned into W.
        EXPECT_EQ(ValueOf(g, "Longitude"),
            "W1\xB0"
            "15'00.00000\"");
        // Tests only that the text starts with the number, leaving the unit after it open.
        EXPECT_EQ(ValueOf(g, "Ellipsoidal Hgt").rfind("100.000", 0), 0u);
    });
}

TEST_F(LinkInfoTest, LbandRowCountsFollowMakeServiceAndSubscription)
{
    struct Case {
        const char* model;
        int mode;
        // Taking the 4 out of 4 | 2 removes 16 rows on either make: 26 becomes 10 and 25 becomes
        // 9.
        int omnistarMode;
        size_t rows;
        // The Sokkia shows Lock Time and Carrier to Noise where the Novatel shows only Signal
        // Strength. Two rows against one explain the difference of one in each pair: 26 and 25, 10
        // and 9, 7 and 6.
        bool carrierToNoise;
    } cases[] = {
        { "Sokkia GSR2700 ISX", 32, 4 | 2, 26, true },
        { "Novatel OEM4", 32, 4 | 2, 25, false },
        { "Sokkia GSR2700 ISX", 32, 2, 10, true },
        { "Novatel OEM4", 32, 2, 9, false },
        { "Sokkia GSR2700 ISX", 256, 4, 7, true },
        { "Novatel OEM4", 256, 4, 6, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.mode << " " << c.omnistarMode);
        UseModel(c.model, kGnssRover);
        Profile().CorrectionMode = c.mode;
        Profile().OmniStarMode = c.omnistarMode;
        receiver->Feed([](CGnssData&) {});
        Rows labels = Labels();
        EXPECT_EQ(labels.size(), c.rows);
        const bool lock = std::find(labels.begin(), labels.end(), "Lock Time") != labels.end();
        const bool cn = std::find(labels.begin(), labels.end(), "Carrier to Noise") != labels.end();
        const bool strength = std::find(labels.begin(), labels.end(), "Signal Strength") != labels.end();
        EXPECT_EQ(lock, c.carrierToNoise);
        EXPECT_EQ(cn, c.carrierToNoise);
        // The two kinds of signal rows exclude each other, so a grid with both or with neither
        // fails.
        EXPECT_EQ(strength, !c.carrierToNoise);
    }
}

TEST_F(LinkInfoTest, LbandValues)
{
    UseModel("Sokkia GSR2700 ISX", kGnssRover);
    Profile().CorrectionMode = 32;
    Profile().OmniStarMode = 4;
    receiver->Feed([](CGnssData& d) {
        CGnssLband* l = d.GetLband();
        // Given in hertz and shown in megahertz with six decimals, so the last digit shown is one
        // hertz.
        l->FrequencySet = 1557845000.0;
        l->FrequencyMeasured = 1557845123.0;
        l->DataRate = 1200;
        l->SignalLevel = 41.236;
        // Shown in whole seconds and rounded, not cut: 359.6 gives 360. The signal level above
        // rounds the same way, from 41.236 to 41.24.
        l->LockTime = 359.6;
        l->VbsExpiry.Set(2027, 2, 3, 0, 0, 0);
        // A station number of 0 stands for an unused place and is shown empty. The array counts
        // from 0 and the labels from 1, so index 1 is "HP Station 2".
        l->HpStations[0] = 0;
        l->HpStations[1] = 716;
        l->GoodData = 17;
    });
    Run([&](CGPSDlgLinkInfo& d) {
        CGridCtrl& g = d.GetGrid();
        EXPECT_EQ(ValueOf(g, "Frequency Set"), "1557.845000 MHz");
        EXPECT_EQ(ValueOf(g, "Frequency Measured"), "1557.845123 MHz");
        EXPECT_EQ(ValueOf(g, "Data Rate"), "1200 Baud");
        EXPECT_EQ(ValueOf(g, "Carrier to Noise"), "41.24 dB-Hz");
        EXPECT_EQ(ValueOf(g, "Lock Time"), "360 s");
        EXPECT_EQ(ValueOf(g, "VBS Expire Date"), "2027-02-03");
        EXPECT_EQ(ValueOf(g, "HP Station 1"), "");
        EXPECT_EQ(ValueOf(g, "HP Station 2"), "716");
        EXPECT_EQ(ValueOf(g, "Good Data"), "17");
    });
}

TEST_F(LinkInfoTest, OtherModesAndIrregularUpdatesLeaveTheTableEmpty)
{
    // None of these modes has rows to show, so the grid lacks its heading too.
    for (int mode : { 1, 16, 64, 128 }) {
        SCOPED_TRACE(mode);
        Profile().CorrectionMode = mode;
        receiver->Feed([](CGnssData&) {});
        EXPECT_TRUE(Labels().empty());
    }
    Profile().CorrectionMode = 4;
    // Mode 4 gives rows in the first test, so it is the update kind that keeps the table empty
    // here.
    receiver->Feed([](CGnssData& d) { d.UpdateKind = 2; });
    EXPECT_TRUE(Labels().empty());
}

TEST_F(LinkInfoTest, NtripLinkOffersTheSourcetable)
{
    struct Case {
        int correction, mobile;
        // Layout 1 needs both values to be 8; with either one at 4 the dialog falls back to layout
        // 2.
        int layout;
    } cases[] = { { 8, 8, 1 }, { 8, 4, 2 }, { 4, 8, 2 } };
    for (const Case& c : cases) {
        Profile().CorrectionMode = c.correction;
        Profile().MobileMode = c.mobile;
        int layout = 0;
        std::string button1;
        Run([&](CGPSDlgLinkInfo& d) { layout = d.GetButtonLayout(); });
        EXPECT_EQ(layout, c.layout);
    }
}

// The sourcetable button runs the sourcetable dialog (here the receiver
// cannot fetch a table, so it ends at once) and the Link Information
// dialog stays open and ticking.
TEST_F(LinkInfoTest, TheSourcetableButtonKeepsTheDialogOpen)
{
    // These two settings give the layout with the sourcetable button, which answers to IDOK.
    Profile().CorrectionMode = 8;
    Profile().MobileMode = 8;
    receiver->Feed([](CGnssData& d) { d.GetLink()->DataAge = 3.0; });
    bool open = false;
    std::string age;
    Run([&](CGPSDlgLinkInfo& d) {
        // IDOK normally ends a modal dialog, which is why the test checks afterwards that this one
        // is still running.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        UiPumpUntilIdle();
        // The window must still exist and its modal loop must still want to go on; either alone
        // could hide a dialog that is about to end.
        open = ::IsWindow(d.GetSafeHwnd()) && d.ContinueModal();
        // A new age is fed after the button was used, so reading 4.0 instead of 3.0 proves that
        // the ticks continue.
        receiver->Feed([](CGnssData& r) { r.GetLink()->DataAge = 4.0; });
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        age = ValueOf(d.GetGrid(), "Data Age");
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(age, "4.0 sec");
}

// The link query runs off the user-interface thread: a receiver that has
// not answered is asked once while the ticks go on, and Close ends the
// dialog without waiting for the answer.
TEST_F(LinkInfoTest, ASlowReceiverHoldsUpNeitherTheTicksNorClose)
{
    Profile().CorrectionMode = 4;
    // Held before the dialog opens, so that the first query already goes unanswered.
    receiver->Hold();
    receiver->Feed([](CGnssData& d) { d.GetLink()->DataAge = 2.5; });
    std::string age;
    Run([&](CGPSDlgLinkInfo& d) {
        // Four more ticks pass with the query still out; a dialog that asked on every tick would
        // raise the count checked below.
        for (int tick = 0; tick < 4; ++tick) {
            UiAdvanceClock(1000);
            UiPumpUntilIdle();
        }
        age = ValueOf(d.GetGrid(), "Data Age");
    });
    // Ticked and closed while the query was still out.
    EXPECT_EQ(receiver->answered.load(), 0);
    EXPECT_EQ(age, "2.5 sec");
    // At most one rather than exactly one, because the query runs on another thread that may not
    // have counted it yet. After the release and the settling it must be exactly one.
    EXPECT_LE(receiver->referenceQueries.load(), 1);
    // Released before settling, since a query that is still held could not finish.
    receiver->Release();
    SettleQueries();
    EXPECT_EQ(receiver->referenceQueries.load(), 1);
}

// A dialog object run again while its last window's query is still out
// asks again for its new window.
TEST_F(LinkInfoTest, ADialogRunAgainAsksAgain)
{
    Profile().CorrectionMode = 4;
    // A slow receiver: the first run's question is still unanswered when the
    // dialog opens again.
    receiver->Hold();
    receiver->Feed([](CGnssData&) {});
    // One object serves both runs, so state left over from the first window is still there when
    // the second opens.
    CGPSDlgLinkInfo dlg;
    for (int run = 0; run < 2; ++run) {
        RunSteps({ [&] {
            UiAdvanceClock(250);
            UiPumpUntilIdle();
            Close(dlg);
        } });
        dlg.DoModal();
    }
    receiver->Release();
    SettleQueries();
    // One query for each window. If the unanswered first query held back the second, the count
    // would be 1.
    EXPECT_EQ(receiver->referenceQueries.load(), 2);
}

TEST_F(LinkInfoTest, RendersForEveryScreen)
{
    struct Data {
        const char* name;
        int mode;
        int type;
    } data[] = { { "fixed", 4, 32768 }, { "float", 8, 2048 }, { "nosolution", 32, 2 } };
    // Chosen once for all three pictures; the loop changes only the modes and the data.
    UseModel("Sokkia GSR2700 ISX", kGnssRover);
    for (const Data& one : data) {
        Profile().CorrectionMode = one.mode;
        Profile().MobileMode = 8;
        Profile().OmniStarMode = 4;
        receiver->Feed([&](CGnssData& d) {
            d.GetSolution()->Type = one.type;
            d.GetLink()->DataFormat = "RTCM 3";
            // The picture without a solution gets an old correction age of 99, the other two a
            // fresh one of 1.0.
            d.GetLink()->DataAge = one.type == 2 ? 99 : 1.0;
            d.GetLink()->ReferenceId = "17";
            d.GetLink()->ReferenceLatitude = 52.5;
            d.GetLink()->ReferenceLongitude = 13.25;
            d.GetLink()->ReferenceHeight = 80;
            // The L-band values matter to the picture in mode 32; the link values above serve
            // modes 4 and 8.
            d.GetLband()->FrequencySet = 1557845000.0;
            d.GetLband()->Service = "HP";
        });
        RenderInside<CGPSDlgLinkInfo>(std::string("link_") + one.name, FirstTick);
    }
}

} // namespace kw_cgps_dlg_link_info_test
using namespace kw_cgps_dlg_link_info_test;
