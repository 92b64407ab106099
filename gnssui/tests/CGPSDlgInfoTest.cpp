// The Sensor Information dialog: the rows the model row names, the values
// the driver collected, and the status question every 31st tick.
#include "GnssInfoTestSupport.h"

#include "gnssui/CGPSDlgInfo.h"

#include <cstring>

namespace kw_cgps_dlg_info_test {

// Checks which rows the sensor grid gets from the model's captions, which driver texts stand
// beside them, and how often the receiver is asked for its status. SetUp connects a fake receiver
// and clears the status countdown; a test then chooses a model, feeds data and calls Run, which
// opens a new dialog, plays the wanted number of timer ticks and only then hands the dialog to the
// test. The countdown is shared by successive dialogs, so the number of ticks in earlier runs
// matters to later ones.
class SensorInfoTest : public GnssInfoTest {
protected:
    void SetUp() override
    {
        GnssInfoTest::SetUp();
        receiver = ConnectInfo();
        // The countdown outlives a dialog. Set to zero, it makes the first tick of each test ask,
        // whatever ran before.
        CGPSDlgInfo::SetStatusCountdown(0);
    }
    // Runs the dialog for `ticks` ticks (the first after 250 ms, then one a
    // second); `step` acts inside it after them.
    void Run(int ticks, const std::function<void(CGPSDlgInfo&)>& step)
    {
        RunInside<CGPSDlgInfo>(
            [ticks] {
                for (int t = 0; t < ticks; ++t) {
                    // The clock moves one tick at a time with a pump after each, so that every
                    // tick is handled before the next falls due.
                    UiAdvanceClock(t == 0 ? 250 : 1000);
                    UiPumpUntilIdle();
                }
            },
            step);
    }
    static void Status(CGnssData& d)
    {
        CGnssStatus* s = d.GetStatus();
        s->Sensor[0] = "00712";
        s->Sensor[1] = "TRE_G3T";
        s->Sensor[2] = "3.6.4";
        // The Javad model has no caption for this place, so the text must not appear in the grid
        // although the driver delivered it.
        s->Sensor[3] = "unused";
        s->Power[0] = "87%";
        s->Power[1] = "12%";
        s->Power[2] = "12.4 V";
    }
    InfoReceiver* receiver = nullptr;
};

TEST_F(SensorInfoTest, TheModelRowNamesTheRows)
{
    // Both models get the same status texts. NMEA still shows one row, since the captions and not
    // the data decide which rows exist.
    struct Case {
        const char* model;
        std::vector<std::string> labels;
        std::vector<std::string> values;
    } cases[] = {
        { "Javad Triumph",
            { "Sensor Model", "Serial Number", "Hardware", "Main Version", "Battery A", "Battery B",
                "Battery Ext" },
            { "Javad Triumph", "00712", "TRE_G3T", "3.6.4", "87%", "12%", "12.4 V" } },
        { "NMEA", { "Sensor Model" }, { "NMEA" } },
    };
    receiver->Feed(Status);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        UseModel(c.model, kGnssRover);
        Run(1, [&](CGPSDlgInfo& d) {
            EXPECT_EQ(Column(d.GetGrid(), 0), c.labels);
            EXPECT_EQ(Column(d.GetGrid(), 1), c.values);
        });
    }
}

TEST_F(SensorInfoTest, AnEmptyCaptionSkipsItsPlaceButNotTheText)
{
    UseModel("Javad Triumph", kGnssRover);
    GnssModelRow& model = store->GetCurrentProfile()->Model;
    // Caption and text are paired by index. With place 0 blank, "00712" disappears, and the
    // caption at place 1 must still get "TRE_G3T" instead of moving up to the first text.
    model.SensorCaptions[0][0] = 0;
    strcpy(model.SensorCaptions[1], "OEM Version");
    model.SensorCaptions[2][0] = 0;
    for (auto& caption : model.PowerCaptions)
        caption[0] = 0;
    receiver->Feed(Status);
    Run(1, [&](CGPSDlgInfo& d) {
        EXPECT_EQ(Column(d.GetGrid(), 0), (std::vector<std::string> { "Sensor Model", "OEM Version" }));
        EXPECT_EQ(ValueOf(d.GetGrid(), "OEM Version"), "TRE_G3T");
    });
}

TEST_F(SensorInfoTest, NoRegularUpdateMakesNoRows)
{
    UseModel("Javad Triumph", kGnssRover);
    // With this update kind even the model name row is missing after three ticks, so the grid is
    // not built merely by opening the dialog.
    receiver->Feed([](CGnssData& d) { d.UpdateKind = 3; });
    Run(3, [&](CGPSDlgInfo& d) { EXPECT_EQ(d.GetGrid().GetRowCount(), 0); });
}

TEST_F(SensorInfoTest, StatusIsAskedOnTheFirstTickThenEvery31stAcrossOpenings)
{
    UseModel("Javad Triumph", kGnssRover);
    receiver->Feed(Status);
    // The three runs make 1 + 30 + 1 ticks. Questions fall on ticks 1 and 32, which are 31 apart,
    // although a new dialog is opened for each run.
    Run(1, [&](CGPSDlgInfo&) {});
    // The counter is read only after the queries have settled; otherwise a question still on its
    // way could be missed.
    SettleQueries();
    EXPECT_EQ(receiver->statusQueries.load(), 1);
    // Opened again within the 30 s: not asked until the countdown ran out.
    Run(30, [&](CGPSDlgInfo&) {});
    SettleQueries();
    EXPECT_EQ(receiver->statusQueries.load(), 1);
    Run(1, [&](CGPSDlgInfo&) {});
    SettleQueries();
    EXPECT_EQ(receiver->statusQueries.load(), 2);
}

TEST_F(SensorInfoTest, RefreshesChangedTextsOnlyAndKeepsTheModel)
{
    UseModel("Javad Triumph", kGnssRover);
    receiver->Feed(Status);
    Run(1, [&](CGPSDlgInfo& d) {
        CGridCtrl& g = d.GetGrid();
        g.SetItemFgColour(1, 1, RGB(1, 2, 3)); // marks the serial number cell
        // The model name in the profile changes under the open dialog, but the first row must keep
        // the name it was built with. Only the battery text may change on the next tick.
        GnssSetText(Profile().GNSSModel, "Topcon HiPer");
        receiver->Feed([](CGnssData& r) { r.GetStatus()->Power[0] = "80%"; });
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        EXPECT_EQ(ValueOf(g, "Battery A"), "80%");
        EXPECT_EQ(ValueOf(g, "Sensor Model"), "Javad Triumph");
        EXPECT_EQ(g.GetItemFgColour(1, 1), RGB(1, 2, 3));
    });
}

TEST_F(SensorInfoTest, RendersForEveryScreen)
{
    UseModel("Javad Triumph", kGnssRover);
    // The types and names are matched by index, so both arrays must keep the same order and length
    // as the loop's count.
    const int types[] = { 32768, 2048, 2 };
    const char* names[] = { "fixed", "float", "nosolution" };
    for (int i = 0; i < 3; ++i) {
        receiver->Feed([&](CGnssData& d) {
            Status(d);
            d.GetSolution()->Type = types[i];
        });
        RenderInside<CGPSDlgInfo>(std::string("sensor_") + names[i], FirstTick);
    }
}

} // namespace kw_cgps_dlg_info_test
using namespace kw_cgps_dlg_info_test;
