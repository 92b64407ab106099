// The GPS Raw Data Logging dialog: the name rules, the intervals and
// memory of each model, starting and stopping for receivers that report
// their log file and for those whose state the profile keeps, a start the
// receiver refuses, and a receiver slow to answer.
#include "GnssInfoTestSupport.h"

#include "gnssui/CGPSDlgRawLogging.h"

namespace kw_cgps_dlg_raw_logging_test {

// Fixture for the logging dialog. Start and Stop act as the user would and then wait for the
// receiver, so the lines after them see the state that its answers left. Tests that must look
// before those answers arrive build the dialog themselves instead of calling Run.
class RawLoggingTest : public GnssInfoTest {
protected:
    void SetUp() override
    {
        GnssInfoTest::SetUp();
        receiver = ConnectInfo();
    }
    // Runs the dialog; `step` acts inside it once its first answers are in.
    void Run(const std::function<void(CGPSDlgRawLogging&)>& step)
    {
        RunInside<CGPSDlgRawLogging>([this] { SettleQueries(); }, step);
    }
    // Types the name through the edit box, so the dialog is told of the change, and then sends the
    // start command. The wait lets the name check, the start and the report of the log file
    // finish.
    void Start(CGPSDlgRawLogging& d, const char* name)
    {
        Type(d, d.GetNameBox(), name, CGPSDlgRawLogging::IDC_NAME);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRawLogging::IDC_START, BN_CLICKED), 0);
        SettleQueries();
    }
    void Stop(CGPSDlgRawLogging& d)
    {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRawLogging::IDC_STOP, BN_CLICKED), 0);
        SettleQueries();
    }
    InfoReceiver* receiver = nullptr;
};

TEST_F(RawLoggingTest, NameRulesForALimitOfEight)
{
    UseModel("Topcon HiPer", kGnssRover);
    // A wrong character is selected in the box: in "site 01" the blank is at index 4, hence 4 to
    // 5, and in "ab.c" the dot gives 2 to 3. "station001" has ten characters against a limit of
    // eight; it and the empty name leave the selection at 0, 0.
    struct Case {
        const char* name;
        int valid;
        const char* message;
        int selStart, selEnd;
    } cases[] = {
        { "site_01", 1, nullptr, 0, 0 },
        { "A-z_9", 1, nullptr, 0, 0 },
        { "site 01", 0, "Invalid character in logging name.", 4, 5 },
        { "ab.c", 0, "Invalid character in logging name.", 2, 3 },
        { "station001", 0, "Logging name exceeds maximum length.", 0, 0 },
        { "", 0, "Logging name must be specified.", 0, 0 },
    };
    Run([&](CGPSDlgRawLogging& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            boxes.shown.clear();
            // The name goes into the box as well as into the call, because ValidateName marks the
            // bad character in the box.
            d.GetNameBox().SetWindowText(c.name);
            EXPECT_EQ(d.ValidateName(c.name), c.valid);
            if (c.message == nullptr) {
                EXPECT_TRUE(boxes.shown.empty());
                continue;
            }
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.message);
            EXPECT_EQ(boxes.shown[0].caption, "GPS Raw Data Logging");
            int start = -1, end = -1;
            d.GetNameBox().GetSel(start, end);
            EXPECT_EQ(start, c.selStart);
            EXPECT_EQ(end, c.selEnd);
        }
    });
}

TEST_F(RawLoggingTest, ANameTakenOnTheReceiverIsRefusedIgnoringCase)
{
    UseModel("Topcon HiPer", kGnssRover);
    // The file has an extension and capitals and the name typed has neither, so the comparison
    // must leave out both differences.
    receiver->SetFiles({ { "SITE01.m00", 512 } });
    Run([&](CGPSDlgRawLogging& d) {
        Start(d, "site01");
        // The name is refused before any start goes to the receiver.
        EXPECT_EQ(receiver->starts.load(), 0);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, "Logging name already exists.");
    });
    // Near misses that must not count as taken: a longer name with the same beginning, and a file
    // without an extension.
    receiver->SetFiles({ { "SITE01A.m00", 512 }, { "NOTES", 1 } });
    // The name the receiver will report as its log file. The dialog takes its logging state from
    // this report.
    receiver->logName = "site01";
    Run([&](CGPSDlgRawLogging& d) {
        Start(d, "site01");
        EXPECT_EQ(receiver->starts.load(), 1);
        EXPECT_EQ(receiver->startedName, "site01");
        // The receiver reports the file it logs into.
        EXPECT_EQ(d.IsLogging(), 1);
        EXPECT_EQ(Text(d.GetNameBox()), "site01");
        EXPECT_FALSE(d.GetStartButton().IsWindowEnabled());
        EXPECT_TRUE(d.GetStopButton().IsWindowEnabled());
    });
}

TEST_F(RawLoggingTest, TrimbleRatesAndNoNameChecks)
{
    UseModel("Trimble 5800/R8", kGnssRover);
    // The profile keeps seconds and the list's values are milliseconds: 1.0 selects 1000, and
    // picking 5000 below stores 5.0.
    Profile().RawLoggingRate = 1.0;
    Run([&](CGPSDlgRawLogging& d) {
        EXPECT_EQ(Items(d.GetRateList()),
            (std::vector<std::string> {
                "5 Hz", "2 Hz", "1 Sec", "2 Sec", "5 Sec", "10 Sec", "15 Sec", "30 Sec", "60 Sec" }));
        EXPECT_EQ(d.GetRateList().GetSelectedValue(), 1000);
        EXPECT_FALSE(d.GetNameBox().IsWindowEnabled());
        // With the name box disabled for this model the name does not matter, so a text with
        // blanks and a "!" passes.
        EXPECT_EQ(d.ValidateName("any thing at all!"), 1);
        EXPECT_TRUE(d.GetViewFilesButton().IsWindowVisible());
        Pick(d, d.GetRateList(), 5000);
    });
    EXPECT_DOUBLE_EQ(Profile().RawLoggingRate, 5.0);
}

TEST_F(RawLoggingTest, MemoryFiguresOrUnavailable)
{
    UseModel("Topcon HiPer", kGnssRover);
    receiver->Feed([](CGnssData& d) {
        d.GetFileList()->MemoryTotal = 65536;
        // A free memory of -1 means not known and is shown as "Unavailable", while the total
        // beside it still gets its figure.
        d.GetFileList()->MemoryFree = -1;
    });
    std::string before, total, free;
    // Built here and not through Run, which would wait for answers before the first texts could be
    // read.
    CGPSDlgRawLogging dlg;
    RunSteps({ [&] {
        before = std::string(Text(*dlg.GetDlgItem(CGPSDlgRawLogging::IDC_MEMORY_TOTAL)));
        // One second on the test's clock lets the dialog's timer ask for the memory; the wait then
        // brings the answer into the two texts.
        UiAdvanceClock(1000);
        SettleQueries();
        total = Text(*dlg.GetDlgItem(CGPSDlgRawLogging::IDC_MEMORY_TOTAL));
        free = Text(*dlg.GetDlgItem(CGPSDlgRawLogging::IDC_MEMORY_FREE));
        Close(dlg);
    } });
    dlg.DoModal();
    EXPECT_EQ(before, "Unavailable");
    EXPECT_EQ(total, "65536 KB");
    EXPECT_EQ(free, "Unavailable");
    // Opening the dialog and one tick together make a single memory query.
    EXPECT_EQ(receiver->memoryQueries.load(), 1);
}

// A receiver that does not report its log file: the profile keeps the
// state, so that reopening shows it; a start the receiver refuses is not
// taken for logging.
TEST_F(RawLoggingTest, ProfileKeepsTheStateOfReceiversThatDoNotReportIt)
{
    // No log name is scripted in this test, so IsLogging can become 1 only through the start the
    // receiver accepted.
    UseModel("Leica SR530", kGnssReference);
    Run([&](CGPSDlgRawLogging& d) {
        EXPECT_FALSE(d.GetViewFilesButton().IsWindowVisible());
        Start(d, "BASE1");
        EXPECT_EQ(d.IsLogging(), 1);
    });
    EXPECT_EQ(Profile().RawLoggingActive, 1);
    EXPECT_STREQ(Profile().RawLoggingFilename, "BASE1");
    // A new dialog object: the name and the state it shows can come just from the profile written
    // by the first one.
    Run([&](CGPSDlgRawLogging& d) {
        EXPECT_EQ(d.IsLogging(), 1);
        EXPECT_EQ(Text(d.GetNameBox()), "BASE1");
        EXPECT_FALSE(d.GetStartButton().IsWindowEnabled());
        EXPECT_FALSE(d.GetRateList().IsWindowEnabled());
        Stop(d);
        EXPECT_EQ(d.IsLogging(), 0);
        // Stopping clears the name in the box as well as in the profile, so the next opening does
        // not offer the old one.
        EXPECT_EQ(Text(d.GetNameBox()), "");
        EXPECT_TRUE(d.GetStartButton().IsWindowEnabled());
    });
    EXPECT_EQ(Profile().RawLoggingActive, 0);
    EXPECT_STREQ(Profile().RawLoggingFilename, "");
    EXPECT_EQ(receiver->stops.load(), 1);

    // From here on the receiver refuses to start.
    receiver->startAnswer = 0;
    boxes.shown.clear();
    Run([&](CGPSDlgRawLogging& d) {
        Start(d, "BASE2");
        EXPECT_EQ(d.IsLogging(), 0);
        EXPECT_TRUE(d.GetStartButton().IsWindowEnabled());
    });
    // The count includes the start of "BASE1": the second request did go out, and its refusal left
    // the profile without a name or a logging state.
    EXPECT_EQ(receiver->starts.load(), 2);
    EXPECT_EQ(Profile().RawLoggingActive, 0);
    EXPECT_STREQ(Profile().RawLoggingFilename, "");
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, "The receiver did not start logging.");
}

TEST_F(RawLoggingTest, ASlowOrUnpluggedReceiverHoldsUpNothing)
{
    UseModel("Topcon HiPer", kGnssRover);
    // The receiver takes requests but answers none until Release. SettleQueries is avoided in this
    // part, which pumps messages just until the queue is idle.
    receiver->Hold();
    CGPSDlgRawLogging dlg;
    RunSteps({ [&] {
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        Type(dlg, dlg.GetNameBox(), "day1", CGPSDlgRawLogging::IDC_NAME);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRawLogging::IDC_START, BN_CLICKED), 0);
        UiPumpUntilIdle();
        Close(dlg);
    } });
    // That DoModal returns here at all is half of the test: closing must not wait for requests
    // still open.
    dlg.DoModal();
    // Ticked, started and closed while the receiver had answered nothing.
    EXPECT_EQ(receiver->answered.load(), 0);
    // At least one request did reach the receiver; without this the zero answers above would prove
    // nothing. Which request came first is left open.
    EXPECT_GE(receiver->memoryQueries.load() + receiver->logNameQueries.load() + receiver->fileListQueries.load()
            + receiver->starts.load(),
        1);
    receiver->Release();
    // The receiver goes while the dialog is open: nothing breaks.
    app->GetGnssController()->Disconnect();
    // With no receiver connected the tick, the start and the stop all have nobody to go to. There
    // is no check after DoModal: the test passes when the dialog runs through and closes.
    CGPSDlgRawLogging again;
    RunSteps({ [&] {
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        Type(again, again.GetNameBox(), "day2", CGPSDlgRawLogging::IDC_NAME);
        again.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRawLogging::IDC_START, BN_CLICKED), 0);
        again.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRawLogging::IDC_STOP, BN_CLICKED), 0);
        SettleQueries();
        Close(again);
    } });
    again.DoModal();
}

TEST_F(RawLoggingTest, RendersForEveryScreen)
{
    UseModel("Topcon HiPer", kGnssRover);
    const char* names[] = { "fixed", "float", "nosolution" };
    const int types[] = { 32768, 2048, 2 };
    for (int i = 0; i < 3; ++i) {
        // The first picture shows logging in progress and the other two show it stopped.
        receiver->logName = i == 0 ? "SITE01" : "";
        receiver->Feed([&](CGnssData& d) {
            d.GetSolution()->Type = types[i];
            d.GetFileList()->MemoryTotal = 65536;
            // The last picture has an unknown free memory, so that "Unavailable" is drawn too.
            d.GetFileList()->MemoryFree = i == 2 ? -1 : 20480;
        });
        RenderInside<CGPSDlgRawLogging>(std::string("rawlogging_") + names[i], [this] {
            // The memory figures come with a tick, so the clock moves before the picture is taken.
            UiAdvanceClock(1000);
            SettleQueries();
        });
    }
}

} // namespace kw_cgps_dlg_raw_logging_test
using namespace kw_cgps_dlg_raw_logging_test;
