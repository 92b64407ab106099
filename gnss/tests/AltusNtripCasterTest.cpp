// The Altus receiver's NTRIP client is the program itself: its request
// travels through the receiver's data connection and GSM modem to RTKLIB's
// str2str running as a caster on loopback. The fake receiver's modem
// bridges the bytes after "CONNECT" to the caster and back, then feeds what
// the caster streams to the receiver's correction input.
#include "gnss/CAltusReceiver.h"
#include "NtripCasterFixture.h"
#include "NtripTableSample.h"
#include "platform/sync/SyncClock.h"
#include "platform/base/tests/TestFiles.h"
#include "PtyDevice.h"
#include "ReceiverOnPortSupport.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/UiDriver.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kw_altus_ntrip_caster_test {

// An Altus APS-3 whose commands all succeed and whose modem connects to the
// address it is dialled to.
class AltusWithModem {
public:
    AltusWithModem()
        : device([this](std::string& input, PtyDevice& d) { return Handle(input, d); })
    {
    }
    ~AltusWithModem()
    {
        // The handler that opens the connection runs on the device's
        // thread: that thread ends before the connection is closed.
        device.Stop();
        Close();
    }
    // Bytes the caster sent after the receiver took the link back.
    int CorrectionBytes() const { return m_delivered.load(); }
    // A caster of the test's own, on no network: the modem "connects" to
    // any address and answers the first whole request with these bytes.
    void AnswerRequestsWith(const std::string& bytes) { m_scripted = bytes; }
    // The program is waiting out a command that no reply ends: the close of
    // the modem's last connection ("at*e2ipc"), which the modem answers but
    // the program does not take as done; true from that command until the
    // next line arrives.
    bool WaitingOutAClose() const { return m_closeSent.load(); }
    std::string FromCaster() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_fromCaster;
    }
    // Waits until the caster has closed the connection (a refusal ends with
    // it): all it sent is then in FromCaster.
    bool WaitUntilCasterHungUp()
    {
        for (int i = 0; i < 500 && !m_hungUp; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_hungUp.load();
    }

private:
    std::string Handle(std::string& input, PtyDevice& d)
    {
        if (m_bridged) {
            const size_t escape = input.find("SSSSSSSSSS");
            const std::string data = input.substr(0, escape);
            std::string answer;
            if (!data.empty() && !m_scripted.empty()) {
                m_request += data;
                if (m_request.find("\r\n\r\n") != std::string::npos) {
                    answer = m_scripted;
                    m_request.clear();
                }
            } else if (!data.empty()) {
                send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            }
            if (escape == std::string::npos) {
                input.clear();
                return answer;
            }
            // The receiver takes its port back; the modem's data now goes to
            // the correction input.
            input.erase(0, escape + 10);
            m_bridged = false;
            return "COM3>";
        }
        if (input.compare(0, 3, "+++") == 0) {
            input.erase(0, 3);
            return "OK\r";
        }
        const size_t end = input.find('\n');
        if (end == std::string::npos)
            return "";
        std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_closeSent = line.rfind("at*e2ipc", 0) == 0;
        if (line.rfind("#PSPO,", 0) == 0)
            return "@PS," + line.substr(6) + "\n";
        if (line[0] == '#')
            return "@BA,8000,6000,7420,0,1\n";
        if (line.rfind("at*e2ipo=1,", 0) == 0 && !m_scripted.empty()) {
            m_bridged = true;
            return "CONNECT\r";
        }
        if (line.rfind("at*e2ipo=1,", 0) == 0) {
            const size_t comma = line.rfind(',');
            Close();
            m_fd = ntriptest::ConnectTo(std::stoi(line.substr(comma + 1)));
            if (m_fd < 0)
                return "ERROR\r";
            m_bridged = true;
            m_reader = std::thread([this, &d] { Read(d); });
            return "CONNECT\r";
        }
        if (line.rfind("at", 0) == 0)
            return "OK\r";
        return "$R: " + line + "\r\n  ok\r\nCOM3>";
    }
    void Read(PtyDevice& d)
    {
        char buffer[512];
        ssize_t n = 0;
        while ((n = recv(m_fd, buffer, sizeof buffer, 0)) > 0) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_fromCaster.append(buffer, static_cast<size_t>(n));
            }
            if (m_bridged)
                d.Send(std::string(buffer, static_cast<size_t>(n)));
            else
                m_delivered += static_cast<int>(n);
        }
        // The caster hung up: the modem says so, as a GSM modem does.
        if (!m_closing) {
            m_hungUp = true;
            d.Send("\r\nNO CARRIER\r\n");
        }
    }
    void Close()
    {
        m_closing = true;
        ntriptest::CloseReading(m_fd, m_reader);
        m_closing = false;
    }
    std::atomic<bool> m_closing { false };

    std::atomic<bool> m_bridged { false };
    std::atomic<bool> m_closeSent { false };
    std::atomic<bool> m_hungUp { false };
    std::atomic<int> m_delivered { 0 };
    int m_fd = -1;
    std::thread m_reader;
    mutable std::mutex m_lock;
    std::string m_fromCaster;
    std::string m_scripted;
    std::string m_request;

public:
    // Last, so that the state its thread reads is made before the thread
    // starts and outlives it.
    PtyDevice device;
};

class AltusNtripCaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ntriptest::Caster::Available())
            GTEST_SKIP() << "str2str (rtklib) is not installed";
        UiUseHeadless(1024, 768);
        UiSetManualClock(false);
        UiSetStallTimeout(120000);
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        app->SetTraceLog(1);
        boxes.Install(IDOK);
        char pattern[] = "/tmp/kw_altusntrip_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        previousFolder = ApplicationFolder();
        SetApplicationFolder(folder.c_str());

        caster = std::make_unique<ntriptest::Caster>("user", "s3cret",
            "MNT1:MNT1;RTCM 3.2;1004(1);2;GPS;KW;DEU;52.0;13.0;0;0;test;none;B;N;0;");
        ASSERT_TRUE(caster->WaitUntilListening(10000));

        GnssProfile& p = store.GetProfile();
        p.CorrectionMode = 8;
        p.CorrectionType = 7;
        p.CorrectionPort = 1;
        snprintf(p.NTRIPUsername, sizeof p.NTRIPUsername, "user");
        snprintf(p.NTRIPPassword, sizeof p.NTRIPPassword, "s3cret");
        snprintf(p.NTRIPIPAddress, sizeof p.NTRIPIPAddress, "127.0.0.1");
        snprintf(p.NTRIPPort, sizeof p.NTRIPPort, "%d", caster->Port());
        const int number = serialtest::NextPortNumber();
        fake.device.RegisterAs(number);
        p.GNSSMode = kGnssRover;
        p.Port = number;
        p.Baud = 115200;
        receiver.SetPort(&port);
        ASSERT_TRUE(receiver.StartMonitor());
        ASSERT_EQ(receiver.Connect(), 1) << static_cast<const char*>(receiver.GetErrorText());
        boxes.shown.clear(); // the trace's notice
        // The jobs run on a manual clock that moves only while the program
        // waits out the close command (5 s of time-out that no reply ends):
        // it is moved on until the program sends its next command. Every
        // other wait of a job ends by an answer. The status poll is stopped
        // first: a poll sent while the modem bridges to the caster is never
        // answered, and would hold the port on a clock that does not move.
        receiver.StopStatusPoll();
        clock = std::make_unique<ManualClock>(TickCountMs());
        mover = std::thread([this] {
            while (!stopMoving) {
                if (fake.WaitingOutAClose() || draining)
                    clock->Advance(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void TearDown() override
    {
        // Whatever still waits runs out.
        draining = true;
        receiver.StopStatusPoll();
        port.Close();
        receiver.StopMonitor();
        stopMoving = true;
        if (mover.joinable())
            mover.join();
        clock.reset();
        if (app) {
            boxes.Restore();
            app.reset();
            UiDestroyAllWindows();
            UiPumpUntilIdle();
            SetApplicationFolder(previousFolder);
            std::filesystem::remove_all(folder);
        }
    }
    std::string Trace() { return ReadBytes(folder + "/TraceGPS.txt"); }
    // A refused request streams no corrections: the caster sent its refusal
    // and hung up, with no RTCM 3 frame (preamble 0xD3) in what it sent. (The
    // end of the refusal may still reach the modem after the receiver took
    // its port back: that text is not corrections.)
    void ExpectNoCorrections()
    {
        ASSERT_TRUE(fake.WaitUntilCasterHungUp());
        EXPECT_EQ(fake.FromCaster().find('\xD3'), std::string::npos);
    }
    // A refused request changes nothing on the receiver: after the request
    // its corrections input is not switched (to RTCM 3 or any other) and the profile keeps
    // its correction type.
    void ExpectReceiverUnchanged(int correctionTypeBefore)
    {
        const std::string all = fake.device.Received();
        const size_t request = all.find("GET /");
        ASSERT_NE(request, std::string::npos);
        const std::string sent = all.substr(request);
        for (const char* command : { "setRTCMv2Usage", "setRTCMv3Usage", "setCMRv2Usage" })
            EXPECT_EQ(sent.find(command), std::string::npos) << command;
        EXPECT_EQ(store.GetProfile().CorrectionType, correctionTypeBefore);
    }

    std::unique_ptr<CKestrelwickApp> app;
    ScriptedMessageBoxes boxes;
    std::string folder;
    CString previousFolder;
    std::unique_ptr<ntriptest::Caster> caster;
    std::unique_ptr<ManualClock> clock;
    std::atomic<bool> stopMoving { false };
    std::atomic<bool> draining { false };
    std::thread mover;
    AltusWithModem fake;
    CGnssProfileStore store;
    CGPSSerial port;
    CAltusReceiver receiver { &store };
};

TEST_F(AltusNtripCaster, TheSourcetableFillsThePublishedRecord)
{
    receiver.SetSourceTableRequest(0);
    ASSERT_EQ(receiver.RunJob(5), 1);
    for (const auto& box : boxes.shown)
        ADD_FAILURE() << box.caption << ": " << box.text;
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    CNtripSourceTable* table = data.GetSourceTable();
    ASSERT_EQ(table->GetCount(), 1);
    EXPECT_STREQ(table->GetAt(0)->Mountpoint, "MNT1");
    EXPECT_NE(fake.FromCaster().find("SOURCETABLE 200 OK"), std::string::npos);
    EXPECT_NE(fake.device.Received().find("GET / HTTP/1.0\r\n"), std::string::npos);
}

TEST_F(AltusNtripCaster, TheRightCredentialsStreamCorrectionsAndTheTraceHidesThem)
{
    receiver.SetMountpoint("MNT1", 2, 0);
    ASSERT_EQ(receiver.RunJob(6), 1) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_NE(fake.FromCaster().find("ICY 200 OK"), std::string::npos);
    for (int i = 0; i < 200 && fake.CorrectionBytes() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(fake.CorrectionBytes(), 0);
    EXPECT_EQ(store.GetProfile().CorrectionType, 8);

    char encoded[100];
    CGnssReceiver::EncodeBase64("user:s3cret", encoded, sizeof encoded);
    EXPECT_NE(fake.device.Received().find(encoded), std::string::npos);
    port.Close();
    const std::string trace = Trace();
    EXPECT_NE(trace.find("GET /MNT1 HTTP/1.0"), std::string::npos);
    EXPECT_EQ(trace.find("s3cret"), std::string::npos);
    EXPECT_EQ(trace.find(encoded), std::string::npos);
}

TEST_F(AltusNtripCaster, AWrongPasswordFailsTheJobWithItsMessage)
{
    // Edited after the connection, as in the NTRIP dialog.
    snprintf(store.GetProfile().NTRIPPassword, sizeof store.GetProfile().NTRIPPassword, "wrong");
    const int correctionType = store.GetProfile().CorrectionType;
    ASSERT_NE(correctionType, 8);
    receiver.SetMountpoint("MNT1", 2, 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.RunJob(6), 0);
    EXPECT_NE(fake.FromCaster().find("HTTP/1.0 401"), std::string::npos);
    // The refusal ends the request; its 20 s time-out is not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(18));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].caption, "NTRIP Caster");
    EXPECT_STREQ(boxes.shown[0].text, "The caster refused the NTRIP user name or password.");
    ExpectNoCorrections();
    ExpectReceiverUnchanged(correctionType);
    port.Close();
    char encoded[100];
    CGnssReceiver::EncodeBase64("user:wrong", encoded, sizeof encoded);
    const std::string trace = Trace();
    EXPECT_NE(trace.find("GET /MNT1 HTTP/1.0"), std::string::npos);
    EXPECT_EQ(trace.find("wrong"), std::string::npos);
    EXPECT_EQ(trace.find(encoded), std::string::npos);
}

// str2str answers a mountpoint it does not have with its sourcetable: the
// job fails at once with a message naming the mountpoint, instead of
// succeeding with no corrections ever to come.
TEST_F(AltusNtripCaster, AnUnknownMountpointFailsTheJobNamingIt)
{
    const int correctionType = store.GetProfile().CorrectionType;
    receiver.SetMountpoint("NOPE", 2, 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.RunJob(6), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(18));
    EXPECT_NE(fake.FromCaster().find("SOURCETABLE 200 OK"), std::string::npos) << fake.FromCaster();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].caption, "NTRIP Caster");
    EXPECT_STREQ(boxes.shown[0].text, "The caster has no mountpoint \"NOPE\".");
    ExpectNoCorrections();
    ExpectReceiverUnchanged(correctionType);
}

// The caster stops mid-stream: the modem's "NO CARRIER" ends the link, so
// that it no longer shows as connected and Connect sets it up again.
TEST_F(AltusNtripCaster, ACasterKilledMidStreamEndsTheLink)
{
    receiver.SetLinkConfigured(1);
    receiver.SetMountpoint("MNT1", 2, 0);
    ASSERT_EQ(receiver.RunJob(6), 1) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    for (int i = 0; i < 200 && fake.CorrectionBytes() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(fake.CorrectionBytes(), 0);
    EXPECT_EQ(receiver.IsLinkConfigured(), 1);
    caster.reset(); // str2str is stopped
    for (int i = 0; i < 250 && receiver.IsLinkConfigured() == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(receiver.IsLinkConfigured(), 0);
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    EXPECT_STREQ(data.GetLink()->LinkStatus, "");
}

// A caster that hangs up in mid-table: the modem's "NO CARRIER" ends the
// request there. The sync clock stands still while the request runs, so a
// request that waited for its time-out would never end on its own.
class AltusCasterHangsUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw_altushangup_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        previousFolder = ApplicationFolder();
        SetApplicationFolder(folder.c_str());
        std::string answer = "SOURCETABLE 200 OK\r\nServer: test\r\nContent-Type: text/plain\r\n\r\n";
        for (const std::string& record : ntripsample::Records())
            answer += record + (&record == &ntripsample::Records().back() ? "" : "\r\n");
        fake.AnswerRequestsWith(answer + "\r\nNO CARRIER\r\n");

        GnssProfile& p = store.GetProfile();
        p.CorrectionMode = 8;
        p.CorrectionType = 7;
        p.CorrectionPort = 1;
        snprintf(p.NTRIPIPAddress, sizeof p.NTRIPIPAddress, "caster.example");
        snprintf(p.NTRIPPort, sizeof p.NTRIPPort, "2101");
        const int number = serialtest::NextPortNumber();
        fake.device.RegisterAs(number);
        p.GNSSMode = kGnssRover;
        p.Port = number;
        p.Baud = 115200;
        receiver.SetPort(&port);
        ASSERT_TRUE(receiver.StartMonitor());
        ASSERT_EQ(receiver.Connect(), 1) << static_cast<const char*>(receiver.GetErrorText());
    }
    void TearDown() override
    {
        receiver.StopStatusPoll();
        port.Close();
        receiver.StopMonitor();
        SetApplicationFolder(previousFolder);
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    CString previousFolder;
    AltusWithModem fake;
    CGnssProfileStore store;
    CGPSSerial port;
    CAltusReceiver receiver { &store };
};

TEST_F(AltusCasterHangsUp, TheRequestEndsAtTheHangUpWithTheWholeRecordsAndSaysWhy)
{
    ManualClock clock(TickCountMs());
    receiver.SetSourceTableRequest(0);
    std::atomic<int> result { -1 };
    std::thread job([&] { result = receiver.RunJob(5); });
    // The commands before the request that no reply completes ("at*e2ipc")
    // run out as the clock is moved; once the request has gone to the
    // caster the clock stands still.
    while (result.load() == -1 && !fake.device.WaitForReceived("GET / HTTP/1.0", 5)) {
        clock.Advance(100);
    }
    const uint64_t requested = clock.Now();
    for (int i = 0; i < 1000 && result.load() == -1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool endedByItself = result.load() != -1;
    // A request still waiting for its time-out is let go.
    while (result.load() == -1) {
        clock.Advance(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    job.join();
    EXPECT_TRUE(endedByItself) << "the request waited for its time-out";
    EXPECT_EQ(clock.Now(), requested);
    EXPECT_EQ(result.load(), 0);
    EXPECT_STREQ(receiver.GetErrorText(), "The caster closed the connection before the end of its sourcetable.");
    CGnssData data;
    ASSERT_EQ(receiver.GetPublishedData(data), 1);
    ntripsample::ExpectTheWholeRecords(*data.GetSourceTable());
    // The receiver's port is its own again.
    EXPECT_NE(fake.device.Received().rfind("SSSSSSSSSS"), std::string::npos);
}

// The program's own request carries a mount point as the caster names it
// wherever a path segment may ("*" of a network's mount point, ",", an
// escape, its bytes outside ASCII); a name that would change the request line is refused before
// anything is sent.
TEST_F(AltusCasterHangsUp, AMountpointIsRequestedAsTheCasterNamesItOrRefusedBeforeSending)
{
    struct Case {
        const char* name;
        bool requested;
    } cases[] = {
        { "VRS*3", true },
        { "NET,1", true },
        { "A%20B", true },
        { "x~y(1)@z:2", true },
        { "a b", false },
        { "M/1", false },
        { "M?x=1", false },
        { "M#1", false },
        { "50%", false },
        { "A%0d%0aB", false },
        { "..%2F", false },
        { "..", false },
        // A caster's own bytes outside ASCII go as the caster sent them.
        { "caf\xE9", true },
        { "M\xC3\x9C" "NCHEN1", true },
    };
    fake.AnswerRequestsWith("ICY 200 OK\r\n\r\n");
    ManualClock clock(TickCountMs());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = fake.device.Received().size();
        receiver.SetMountpoint(c.name, 2, 0);
        std::atomic<int> result { -1 };
        std::thread job([&] { result = receiver.RunJob(6); });
        // The close of the modem's connection is waited out on the clock.
        while (result.load() == -1) {
            clock.Advance(200);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        job.join();
        const std::string sent = fake.device.Received().substr(before);
        if (c.requested) {
            EXPECT_EQ(result.load(), 1) << static_cast<const char*>(receiver.GetErrorText());
            EXPECT_NE(sent.find(std::string("GET /") + c.name + " HTTP/1.0\r\n"), std::string::npos) << sent;
        } else {
            EXPECT_EQ(result.load(), 0);
            EXPECT_STREQ(receiver.GetErrorText(), "The mountpoint's name cannot be sent to the caster.");
            EXPECT_EQ(sent.find("GET /"), std::string::npos) << sent;
        }
    }
}

} // namespace kw_altus_ntrip_caster_test
using namespace kw_altus_ntrip_caster_test;
