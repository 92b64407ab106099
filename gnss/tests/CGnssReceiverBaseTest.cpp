// The driver base's services that every make shares: jobs behind the wait
// dialog, the status poll, the raw logging bookkeeping, GPS time, the
// defaults of the make operations and the buffers kept within bounds.
#include "gnss/CGnssReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "NmeaTestSupport.h"
#include "SerialPortTestSupport.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/sync/DevicePauses.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/UiDriver.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace kw_c_gnss_receiver_base_test {

// A make whose link, sourcetable and logging answers the test sets.
class ScriptedDriver : public CGnssReceiver {
public:
    explicit ScriptedDriver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
    ~ScriptedDriver() override { StopMonitor(); }
    int ConfigureLink(int mode, int data, double, double, double, int referenceId) override
    {
        linkMode = mode;
        linkData = data;
        linkReference = referenceId;
        return configureAnswer;
    }
    int DisconnectLink() override
    {
        ++disconnects;
        return 1;
    }
    int RequestSourceTable(int request) override
    {
        sourceTableRequest = request;
        return sourceTableAnswer;
    }
    int SelectMountpoint(const char* name, int, int) override
    {
        if (!IsCommandSafe(name, "\",/"))
            return Refuse("The mountpoint cannot be used.");
        mountpoint = name;
        return 1;
    }
    int StartLogging(const char*, int) override { return startAnswer; }
    int StopLogging() override { return 1; }
    int QueryLogFileName(char* buffer) override
    {
        ++logNameQueries;
        snprintf(buffer, 100, "%s", logName.c_str());
        return 1;
    }

    int configureAnswer = 1;
    int sourceTableAnswer = 1;
    int startAnswer = 1;
    int linkMode = 0, linkData = 0, linkReference = 0, disconnects = 0, sourceTableRequest = -1;
    int logNameQueries = 0;
    std::string mountpoint, logName;
};

TEST(GnssReceiverBaseTest, JobsRunTheirOperationWithTheirParameters)
{
    // Without the application the job runs without its dialog; the pauses
    // after a link set-up pass at once on a clock that skips waits.
    ManualClock clock;
    clock.SetSkipWaits(true);
    CGnssProfileStore store;
    ScriptedDriver driver(&store);

    driver.SetLinkJob(2, 7);
    driver.SetReferencePosition(51.0, -1.0, 100.0, 12);
    EXPECT_EQ(driver.RunJob(4), 1);
    EXPECT_EQ(driver.GetJobCode(), 4);
    EXPECT_EQ(driver.linkMode, 2);
    EXPECT_EQ(driver.linkData, 7);
    EXPECT_EQ(driver.linkReference, 12);
    EXPECT_EQ(driver.disconnects, 0);

    // A failed set-up releases the link again.
    driver.configureAnswer = 0;
    EXPECT_EQ(driver.RunJob(2), 0);
    EXPECT_EQ(driver.disconnects, 1);
    EXPECT_EQ(driver.RunJob(3), 1);
    EXPECT_EQ(driver.disconnects, 2);

    driver.SetSourceTableRequest(3);
    driver.sourceTableAnswer = 0;
    EXPECT_EQ(driver.RunJob(5), 0);
    EXPECT_EQ(driver.sourceTableRequest, 3);
    driver.SetMountpoint("RTCM3_NEAR", 2, 1);
    EXPECT_EQ(driver.RunJob(6), 1);
    EXPECT_EQ(driver.mountpoint, "RTCM3_NEAR");
    EXPECT_EQ(driver.RunJob(0), 0);
    EXPECT_EQ(driver.RunJob(7), 0);
}

class GnssJobDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(false);
        UiSetStallTimeout(20000);
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        boxes.Install(IDOK);
    }
    void TearDown() override
    {
        boxes.Restore();
        app.reset();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
    std::unique_ptr<CKestrelwickApp> app;
    ScriptedMessageBoxes boxes;
};

TEST_F(GnssJobDialog, AFailedJobShowsItsTextUnderItsTitle)
{
    CGnssProfileStore store;
    ScriptedDriver driver(&store);
    struct Case {
        int job;
        const char* title;
        const char* text;
    } cases[] = {
        { 2, "Connecting Modem", "Modem initialization failed. Please try again." },
        { 4, "Modem Setup", "Modem initialization failed. Please try again." },
        { 5, "NTRIP Caster", "Unable to request sourcetable." },
    };
    driver.configureAnswer = 0;
    driver.sourceTableAnswer = 0;
    for (const Case& c : cases) {
        boxes.shown.clear();
        EXPECT_EQ(driver.RunJob(c.job), 0) << c.job;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.job;
        EXPECT_STREQ(boxes.shown[0].caption, c.title);
        EXPECT_STREQ(boxes.shown[0].text, c.text);
    }
    // A job that succeeds closes its dialog without a box.
    boxes.shown.clear();
    EXPECT_EQ(driver.RunJob(6), 1);
    EXPECT_TRUE(boxes.shown.empty());

    // A refusal's own message replaces the job's text, for that job only.
    driver.SetMountpoint("MNT\r\nGET /other", 2, 0);
    EXPECT_EQ(driver.RunJob(6), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].text, "The mountpoint cannot be used.");
    boxes.shown.clear();
    EXPECT_EQ(driver.RunJob(5), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].text, "Unable to request sourcetable.");
}

TEST(GnssReceiverBaseTest, OutsideTextIsSafeOnlyWithoutControlsAndForbiddenCharacters)
{
    struct Case {
        const char* text;
        const char* forbidden;
        bool safe;
    } cases[] = {
        { "RTCM3_NEAR-1.b", "\",/", true },
        { "", "\",", true },
        { "a,b", "\",", false },
        { "pass\"word", "\",", false },
        { "line\r\nmore", "", false },
        { "tab\there", nullptr, false },
        { "del\x7f", nullptr, false },
        { "caf\xe9", nullptr, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGnssReceiver::IsCommandSafe(c.text, c.forbidden), c.safe) << c.text;
}

TEST(GnssReceiverBaseTest, ThePollSendsItsListUntilItIsStopped)
{
    FakeSerialDevice fake;
    CGnssProfileStore store;
    CNmeaReceiver receiver(&store);
    CGPSSerial port;
    receiver.SetPort(&port);
    ASSERT_TRUE(receiver.StartMonitor());
    const int number = serialtest::NextPortNumber();
    fake.RegisterAs(number);
    ASSERT_EQ(port.Open(receiver.GetMonitorThreadId(), number, 115200, 8, 1, 0, 1, 1, 0), 1);

    // The receiver answers each poll at once, so that a cycle takes no
    // longer than its exchanges.
    const std::string answer = nmeatest::WithChecksum("$GPZDA,201530.00,04,07,2010,00,00") + "\r\n";
    fake.Answer("$PQRY,POS\r\n", answer);
    fake.Answer("$PQRY,DOP\r\n", answer);
    const char* commands[8] = { "$PQRY,POS\r\n", nullptr, "$PQRY,DOP\r\n" };
    int lengths[8] = { 11, 0, 11 };
    receiver.SetPollRate(10.0);
    receiver.SetPollCommands(commands, lengths, 1);
    EXPECT_TRUE(fake.WaitForReceived("$PQRY,POS\r\n$PQRY,DOP\r\n", 5000));
    for (int i = 0; i < 500 && receiver.GetPollsSent() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(receiver.GetPollsSent(), 4); // two cycles at least

    receiver.StopStatusPoll();
    const int sent = receiver.GetPollsSent();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(receiver.GetPollsSent(), sent);
    port.Close();
    // The port goes before the driver: its monitor, which may still take a
    // notice of the port, stops first.
    receiver.StopMonitor();
}

TEST(GnssReceiverBaseTest, RawLoggingIsNotedInTheRawFileAndAskedForOnce)
{
    CKestrelwickApp app;
    AttachResourceTable();
    char pattern[] = "/tmp/kw_rawlog_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/survey.raw";
    ASSERT_TRUE(app.GetRawFile()->OpenAndProcess(path.c_str(), 1));
    {
        CGnssProfileStore store;
        ScriptedDriver driver(&store);
        EXPECT_EQ(driver.StartRawLogging("DAY1", 1000), 1);
        EXPECT_EQ(driver.IsRawLogging(), 1);
        EXPECT_STREQ(driver.GetLogFileName(), "DAY1");
        EXPECT_EQ(driver.StopRawLogging(), 1);
        EXPECT_EQ(driver.IsRawLogging(), 0);
        EXPECT_EQ(driver.logNameQueries, 0); // the state was known

        driver.startAnswer = 0;
        EXPECT_EQ(driver.StartRawLogging("DAY2", 500), 0);
        EXPECT_EQ(driver.IsRawLogging(), 0);

        // A receiver that was logging before the connection says so once.
        ScriptedDriver logging(&store);
        logging.logName = "OLD7";
        EXPECT_EQ(logging.IsRawLogging(), 1);
        EXPECT_EQ(logging.IsRawLogging(), 1);
        EXPECT_EQ(logging.logNameQueries, 1);
        ScriptedDriver idle(&store);
        EXPECT_EQ(idle.IsRawLogging(), 0);
        EXPECT_EQ(idle.IsRawLogging(), 0);
        EXPECT_EQ(idle.logNameQueries, 1);
    }
    app.GetRawFile()->Close();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("GNSS Raw Data Logging Started: File=DAY1,Rate=1000mSec"), std::string::npos);
    EXPECT_NE(text.str().find("GNSS Raw Data Logging Stopped: File=DAY1"), std::string::npos);
    EXPECT_EQ(text.str().find("DAY2"), std::string::npos);
    std::filesystem::remove_all(pattern);
}

TEST(GnssReceiverBaseTest, GpsTimeAndTheDefaultsOfTheMakeOperations)
{
    // GPS week 2000 began on 2018-05-06; week 1024 on 1999-08-22.
    CGnssTime t;
    EXPECT_EQ(&CGnssReceiver::GpsTimeToDate(t, 2000, 0.0), &t);
    EXPECT_TRUE(t == (CGnssTime { 2018, 5, 6, 0, 0, 0 }));
    CGnssReceiver::GpsTimeToDate(t, 1024, 3 * 86400 + 3600 + 61.9);
    EXPECT_TRUE(t == (CGnssTime { 1999, 8, 25, 1, 1, 1 }));

    CGnssProfileStore store;
    ScriptedDriver base(&store);
    EXPECT_EQ(base.GetLinkInfoMask(), 127);
    EXPECT_EQ(base.Identify(), 0);
    EXPECT_EQ(base.CanConfigureLink(), 0);
    EXPECT_EQ(base.IsGlonassOn(), 1);
    CNmeaReceiver nmea(&store);
    EXPECT_EQ(nmea.GetLinkInfoMask(), 52);
    EXPECT_EQ(nmea.StopOutput(), 1);
    EXPECT_EQ(nmea.DisconnectLink(), 1);
    EXPECT_EQ(nmea.ResetReceiver(), 0);
    // The link counts as set up only where the receiver takes its
    // corrections by itself (correction mode 1), after five seconds.
    {
        // A test of the pause itself: the pauses the fake devices do not
        // need are on for it.
        SetDevicePauses(true);
        ManualClock clock;
        clock.SetSkipWaits(true);
        store.GetProfile().CorrectionMode = 4;
        EXPECT_EQ(nmea.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
        store.GetProfile().CorrectionMode = 1;
        const uint64_t before = clock.Now();
        EXPECT_EQ(nmea.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_GE(clock.Now() - before, 5000u);
        EXPECT_EQ(nmea.IsLinkConfigured(), 0);
        SetDevicePauses(false);
    }

    // A mount point name is cut within its 120 places.
    const std::string longName(300, 'M');
    base.SetMountpoint(longName.c_str(), 2, 1);
    EXPECT_EQ(std::string(base.GetMountpointName()), std::string(119, 'M'));
}

} // namespace kw_c_gnss_receiver_base_test
using namespace kw_c_gnss_receiver_base_test;
