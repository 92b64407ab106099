// The serial port class over pseudo-terminals with a scripted device on the
// other end: messages, hand-off and overrun, dead devices, exclusive open,
// several ports at once, write delays, the trace and its secrets, and the
// demo replay.
#include "gnss/CGPSSerial.h"

#include "SerialPortTestSupport.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"
#include "platform/sync/SyncClock.h"
#include "platform/sync/SyncEvent.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace serialtest;

namespace kw_cgps_serial_test {

std::string TempPath(const char* name)
{
    std::string path = (std::filesystem::temp_directory_path()
        / (std::string("kw_serial_") + std::to_string(getpid()) + "_" + name))
                           .string();
    std::remove(path.c_str());
    return path;
}

TEST(CGPSSerialTest, LineMessagesReachTheOwnerWithTheTag)
{
    FakeSerialDevice fake;
    CGPSSerial port;
    ASSERT_EQ(OpenOn(port, fake, 7), 1);
    EXPECT_EQ(port.IsOpen(), 1);
    fake.Send("$GPGGA,1*00\r\n$GPZDA,2*00\r\n");
    std::string text;
    LPARAM tag = -1;
    ASSERT_TRUE(NextMessage(port, &text, 5000, &tag));
    EXPECT_EQ(text, "$GPGGA,1*00");
    EXPECT_EQ(tag, 7);
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "$GPZDA,2*00");
    EXPECT_TRUE(Quiet(port, 100)); // the line feeds alone deliver nothing

    EXPECT_NE(port.Write("PING\r", 0, 0, 0), 0);
    EXPECT_TRUE(fake.WaitForReceived("PING\r", 5000));
    EXPECT_EQ(port.Close(), 1);
    EXPECT_EQ(port.IsOpen(), 0);
    char out[CGPSSerial::kSlotSize];
    EXPECT_EQ(port.ReadMessage(out, nullptr, 0), 0);
}

// An owner that pairs replies with its requests by order discards what
// came before each request: a message handed over but not yet read and a
// line still being collected never reach it; what comes after the discard
// does (the rest of the cut line as a piece of its own). Both readers.
TEST(CGPSSerialTest, WhatArrivedBeforeADiscardNeverReachesTheOwner)
{
    for (int readerKind : { 0, 1 }) {
        FakeSerialDevice fake;
        CGPSSerial port;
        ASSERT_EQ(OpenOn(port, fake, 0, readerKind), 1);
        fake.Send("9=201.010\r");
        // Handed over: its notice waits in the owner's queue.
        MSG msg;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!PeekMessage(&msg, nullptr, CGPSSerial::MessageId(), CGPSSerial::MessageId(), PM_NOREMOVE)
            && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fake.Send("9=201.0");
        ASSERT_TRUE(fake.WaitUntilTaken(5000)) << readerKind;
        port.DiscardReceived();
        fake.Send("10\r9=54.321\r");
        std::string text;
        ASSERT_TRUE(NextMessage(port, &text)) << readerKind;
        EXPECT_EQ(text, "10") << readerKind;
        ASSERT_TRUE(NextMessage(port, &text)) << readerKind;
        EXPECT_EQ(text, "9=54.321") << readerKind;
        EXPECT_EQ(port.Close(), 1);
    }
}

// A port whose sleeps move a manual clock by their length, so that what a
// write waited is read off the clock.
class CGPSSerialWriteDelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.SetSkipWaits(true);
        port.SetInactivityCheck(0);
    }
    void TearDown() override
    {
        clock.SetSkipWaits(false);
        if (port.IsOpen()) {
            EXPECT_EQ(port.Close(), 1);
        }
    }

    ManualClock clock;
    FakeSerialDevice fake;
    CGPSSerial port;
};

// A request paired with its answer by order rests before its discard, then
// is written at once: the rest is waited once, ahead of the write (the
// after flag's wait still follows the write).
TEST_F(CGPSSerialWriteDelay, ARestedWriteWaitsTheWriteDelayOnlyBeforeIt)
{
    ASSERT_EQ(OpenOn(port, fake), 1);
    struct Case {
        double writeDelay;
        int after;
        uint64_t rest, write;
    } cases[] = { { 0.2, 0, 200, 0 }, { 0.2, 1, 200, 200 }, { 0, 1, 0, 0 } };
    for (const Case& c : cases) {
        port.SetWriteDelay(c.writeDelay, c.after);
        uint64_t before = clock.Now();
        port.RestBeforeWrite();
        EXPECT_EQ(clock.Now() - before, c.rest) << c.writeDelay << " " << c.after;
        before = clock.Now();
        EXPECT_EQ(port.WriteRested("req\r", 4), 1);
        EXPECT_EQ(clock.Now() - before, c.write) << c.writeDelay << " " << c.after;
    }
    EXPECT_TRUE(fake.WaitForReceived("req\rreq\rreq\r", 5000));
    clock.SetSkipWaits(false);
    EXPECT_EQ(port.Close(), 1);
    EXPECT_EQ(port.WriteRested("req\r", 4), 0); // closed: nothing written
}

TEST(CGPSSerialTest, BlockReaderCutsAtTerminators)
{
    FakeSerialDevice fake;
    CGPSSerial port;
    port.SetTerminators("\r\n");
    // As the NMEA make opens it: block reader, line control kept.
    EnsureThreadQueue();
    int number = NextPortNumber();
    fake.RegisterAs(number);
    ASSERT_EQ(port.Open(FreshOwner(), number, 4800, 8, 1, 0, 1, 1, 0), 1);
    fake.Send("$GPGGA,123456.00,5000.0,N*7F\r\n");
    std::string text;
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "$GPGGA,123456.00,5000.0,N*7F");
    EXPECT_EQ(port.Close(), 1);
}

TEST(CGPSSerialTest, SecondOpenOfADeviceInUseGivesFour)
{
    FakeSerialDevice fake;
    CGPSSerial first;
    CGPSSerial second;
    ASSERT_EQ(OpenOn(first, fake), 1);
    // The same device under another port number, as root too.
    int number = NextPortNumber();
    fake.RegisterAs(number);
    EXPECT_EQ(second.Open(GetCurrentThreadId(), number, 9600, 8, 1, 0, 0, 0, 0), 4);
    EXPECT_EQ(second.IsOpen(), 0);
    // A port already open, and a device that does not exist.
    EXPECT_EQ(first.Open(GetCurrentThreadId(), number, 9600, 8, 1, 0, 0, 0, 0), 4);
    SetComDevicePath(99, "/dev/kw-no-such-device");
    EXPECT_EQ(second.Open(GetCurrentThreadId(), 99, 9600, 8, 1, 0, 0, 0, 0), 4);
    // Line settings of the open port change; a closed port has none.
    EXPECT_EQ(first.Reconfigure(19200, 7, 2, 1), 1);
    first.SetBreak(1);
    first.SetBreak(0);
    EXPECT_EQ(first.Close(), 1);
    EXPECT_EQ(first.Reconfigure(19200, 7, 2, 1), 8);
    EXPECT_EQ(second.Open(GetCurrentThreadId(), number, 9600, 8, 1, 0, 0, 0, 0), 1);
    EXPECT_EQ(second.Close(), 1);
}

// Real adapters lose what is sent while they settle: opening and changing
// the line settings each pause before and after applying them.
TEST(CGPSSerialTest, OpeningAndReconfiguringLeaveTheLineToSettleTwice)
{
    const DWORD was = CGPSSerial::SettleMs();
    CGPSSerial::SetSettleMs(60);
    FakeSerialDevice fake;
    CGPSSerial port;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(OpenOn(port, fake), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Reconfigure(19200, 8, 1, 0), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_EQ(port.Close(), 1);
    CGPSSerial::SetSettleMs(was);
}

TEST(CGPSSerialTest, ALineThatCannotBeConfiguredGivesEight)
{
    FakeSerialDevice fake;
    CGPSSerial port;
    int number = NextPortNumber();
    fake.RegisterAs(number);
    EXPECT_EQ(port.Open(GetCurrentThreadId(), number, 12345, 8, 1, 0, 0, 0, 0), 8);
    EXPECT_EQ(port.IsOpen(), 1); // the owner closes it
    EXPECT_EQ(port.Close(), 1);
}

TEST(CGPSSerialTest, VanishedDeviceIsReportedOnceAndTheReaderEnds)
{
    FakeSerialDevice fake;
    CGPSSerial port;
    ASSERT_EQ(OpenOn(port, fake), 1);
    fake.Send("$GPGGA,12"); // the master goes mid-line
    ASSERT_TRUE(fake.WaitUntilTaken(5000));
    fake.HangUp();
    std::string text;
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "COM_DEAD");
    EXPECT_TRUE(Quiet(port, 300));
    EXPECT_EQ(port.IsOpen(), 1); // open until the owner closes it
    EXPECT_EQ(port.Close(), 1);
}

TEST(CGPSSerialTest, ThreePortsPostToTheirOwnOwners)
{
    const char* prefixes[] = { "TS", "RADIO", "GNSS" };
    FakeSerialDevice fakes[3];
    std::vector<std::string> got[3];
    std::atomic<int> opened { 0 };
    std::atomic<bool> sent { false };
    std::vector<std::thread> owners;
    for (int i = 0; i < 3; ++i) {
        owners.emplace_back([&, i] {
            CGPSSerial port;
            if (OpenOn(port, fakes[i], i) != 1)
                return;
            ++opened;
            while (!sent.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::string text;
            LPARAM tag = -1;
            while (NextMessage(port, &text, 1000, &tag)) {
                got[i].push_back(text + "/" + std::to_string(tag));
                if (got[i].size() == 20)
                    break;
            }
            port.Close();
        });
    }
    while (opened.load() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i) {
        std::string lines;
        for (int n = 0; n < 20; ++n)
            lines += std::string(prefixes[i]) + std::to_string(n) + "\r";
        fakes[i].Send(lines);
    }
    sent = true;
    for (auto& t : owners)
        t.join();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(got[i].size(), 20u) << prefixes[i];
        for (int n = 0; n < 20; ++n)
            EXPECT_EQ(got[i][static_cast<size_t>(n)], std::string(prefixes[i]) + std::to_string(n) + "/" + std::to_string(i));
    }
}

// Notices of slots (wParam) taken from the queue until `count` came or
// `ms` of real time passed; nothing is read.
std::vector<int> Notices(size_t count, int ms)
{
    std::vector<int> slots;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (slots.size() < count && std::chrono::steady_clock::now() < end) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, CGPSSerial::MessageId(), CGPSSerial::MessageId(), PM_REMOVE))
            slots.push_back(static_cast<int>(msg.wParam));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return slots;
}

// A port opened (byte reader, no inactivity reports) on a fake while the
// clock is moved by hand; the opening's pauses pass at once.
struct PortOnManualClock {
    PortOnManualClock()
    {
        clock.SetSkipWaits(true);
        port.SetInactivityCheck(0);
        opened = OpenOn(port, fake);
        clock.SetSkipWaits(false);
    }
    ManualClock clock;
    FakeSerialDevice fake;
    CGPSSerial port;
    int opened = 0;
};

// Lines "L000" to "L<count-1>", each ended with CR.
std::string NumberedLines(int count)
{
    std::string lines;
    for (int n = 0; n < count; ++n) {
        char line[16];
        std::snprintf(line, sizeof line, "L%03d\r", n);
        lines += line;
    }
    return lines;
}

TEST(CGPSSerialTest, TheHundredFiftyFirstUnreadMessageIsABufferOverrun)
{
    ManualClock clock;
    clock.SetSkipWaits(true); // every hand-off runs out its second at once
    FakeSerialDevice fake;
    CGPSSerial port;
    port.SetInactivityCheck(0);
    ASSERT_EQ(OpenOn(port, fake), 1);
    fake.Send(NumberedLines(152));
    // Notices only; nobody reads.
    const std::vector<int> slots = Notices(152, 20000);
    ASSERT_EQ(slots.size(), 152u);
    EXPECT_EQ(slots[149], 149);
    EXPECT_EQ(slots[150], 0);
    EXPECT_EQ(slots[151], 1);
    char buffer[CGPSSerial::kSlotSize + 1];
    int length = 0;
    ASSERT_EQ(port.ReadMessage(buffer, &length, 0), 1);
    EXPECT_STREQ(buffer, "COM_OVERRUN_BUFFER");
    EXPECT_EQ(length, 18);
    ASSERT_EQ(port.ReadMessage(buffer, &length, 2), 1);
    EXPECT_STREQ(buffer, "L002");
    EXPECT_EQ(port.ReadMessage(buffer, &length, 2), 0); // freed
    clock.SetSkipWaits(false);
    EXPECT_EQ(port.Close(), 1);
}

// The reader hands a burst over through the whole ring without waiting for
// the owner's answers (the clock stands still), then waits for the slot of
// its next message: an answer frees it at once; an owner that does not
// answer within a second finds that message overrun.
TEST(CGPSSerialTest, TheReaderWaitsForTheOwnerOnlyWhenTheRingIsFull)
{
    PortOnManualClock rig;
    ASSERT_EQ(rig.opened, 1);
    ManualClock& clock = rig.clock;
    CGPSSerial& port = rig.port;
    rig.fake.Send(NumberedLines(152));
    std::vector<int> slots = Notices(150, 20000);
    ASSERT_EQ(slots.size(), 150u);
    EXPECT_EQ(slots.front(), 0);
    EXPECT_EQ(slots.back(), 149);
    EXPECT_TRUE(Notices(1, 200).empty()); // the ring is full: it waits

    char buffer[CGPSSerial::kSlotSize + 1];
    int length = 0;
    ASSERT_EQ(port.ReadMessage(buffer, &length, 0), 1);
    EXPECT_STREQ(buffer, "L000");
    slots = Notices(1, 5000); // the answer lets line 150 into slot 0
    ASSERT_EQ(slots.size(), 1u);
    ASSERT_EQ(slots[0], 0);
    ASSERT_EQ(port.ReadMessage(buffer, &length, 0), 1);
    EXPECT_STREQ(buffer, "L150");

    // Line 151 waits for slot 1, still unread, for a second of the clock.
    EXPECT_TRUE(Notices(1, 200).empty());
    clock.Advance(999);
    EXPECT_TRUE(Notices(1, 200).empty());
    clock.Advance(1);
    slots = Notices(1, 5000);
    ASSERT_EQ(slots.size(), 1u);
    ASSERT_EQ(slots[0], 1);
    ASSERT_EQ(port.ReadMessage(buffer, &length, 1), 1);
    EXPECT_STREQ(buffer, "COM_OVERRUN_BUFFER");
    ASSERT_EQ(port.ReadMessage(buffer, &length, 2), 1);
    EXPECT_STREQ(buffer, "L002");
    EXPECT_EQ(port.Close(), 1);
}

TEST(CGPSSerialTest, InactivityReportsFollowTheClock)
{
    PortOnManualClock rig;
    ASSERT_EQ(rig.opened, 1);
    ManualClock& clock = rig.clock;
    CGPSSerial& port = rig.port;
    port.SetInactivityCheck(1);
    port.SetInactivitySeconds(4);
    std::string text;
    clock.Advance(3999);
    EXPECT_TRUE(Quiet(port, 100));
    clock.Advance(1);
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "COM_INACTIVE 4");
    clock.Advance(4000);
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "COM_INACTIVE 8");
    clock.Advance(1000);
    EXPECT_TRUE(Quiet(port, 100));
    port.SetInactivityCheck(0);
    clock.Advance(20000);
    EXPECT_TRUE(Quiet(port, 100));
    EXPECT_EQ(port.Close(), 1);
}

TEST(CGPSSerialTest, IdleFlushWithoutTerminatorsFollowsTheClock)
{
    ManualClock clock;
    clock.SetSkipWaits(true);
    FakeSerialDevice fake;
    CGPSSerial port;
    port.SetInactivityCheck(0);
    port.SetTerminators("");
    ASSERT_EQ(OpenOn(port, fake), 1);
    clock.SetSkipWaits(false);
    fake.Send("%RE002%");
    ASSERT_TRUE(fake.WaitUntilTaken(5000));
    EXPECT_TRUE(Quiet(port, 100));
    clock.Advance(600);
    std::string text;
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "%RE002%");
    fake.Send(std::string(201, 'z'));
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text.size(), 201u);
    EXPECT_EQ(port.Close(), 1);
}

TEST_F(CGPSSerialWriteDelay, WriteDelaysAndTheCallersTextStaysAsItWas)
{
    EXPECT_EQ(port.Write("abc", 0.2, 0, 0), 0); // closed: no write, no delay
    ASSERT_EQ(OpenOn(port, fake), 1);

    struct Case {
        double pre, post, writeDelay;
        int after;
        uint64_t slept;
    } cases[] = {
        { 0.2, 0, 0.1, 0, 300 },
        { 0.2, 0, 0.1, 1, 400 },
        { 0, 0.25, 0, 0, 250 },
        { 0, 0, 0, 1, 0 },
    };
    for (const Case& c : cases) {
        port.SetWriteDelay(c.writeDelay, c.after);
        uint64_t before = clock.Now();
        EXPECT_NE(port.Write("abc", c.pre, c.post, 0), 0);
        EXPECT_EQ(clock.Now() - before, c.slept) << c.pre << " " << c.post << " " << c.writeDelay << " " << c.after;
    }
    port.SetWriteDelay(0, 0);
    // A literal in read-only memory, and a buffer with no room after the
    // bytes: neither is written into.
    EXPECT_NE(port.Write("+++", 0, 0, 0), 0);
    char buffer[4] = { 'A', 'T', 'Z', 'X' };
    EXPECT_NE(port.Write(buffer, 0, 0, 3), 0);
    EXPECT_EQ(buffer[3], 'X');
    EXPECT_TRUE(fake.WaitForReceived("abcabcabcabc+++ATZ", 5000));
    // Mode 8 writes only with a length.
    port.SetFramingMode(8);
    EXPECT_EQ(port.Write("\x02\x03", 0, 0, 0), 0);
}

TEST(CGPSSerialTest, FramingModeAndTerminatorsOnAClosedPort)
{
    FakeSerialDevice fake;
    CGPSSerial port;
    EXPECT_EQ(port.SetFramingMode(8), 0);
    EXPECT_EQ(port.GetFramingMode(), 8);
    EXPECT_EQ(port.SetTerminators("0123456789"), 8); // 7 kept and the zero
    char terms[8];
    EXPECT_EQ(port.GetTerminators(terms), 8);
    EXPECT_STREQ(terms, "0123456");
    ASSERT_EQ(OpenOn(port, fake), 1);
    EXPECT_EQ(port.SetFramingMode(8), 1);
    fake.Send("\x06");
    std::string text;
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "\x06");
    EXPECT_EQ(port.Close(), 1);
    EXPECT_EQ(port.GetTerminators(terms), 2); // Close restores CR
    EXPECT_STREQ(terms, "\r");
}

std::string ReadText(const std::string& path)
{
    std::string content;
    ReadWholeFile(CString(path.c_str()), content);
    return content;
}

TEST(CGPSSerialTest, TraceLinesAndHeader)
{
    CKestrelwickApp app;
    AttachResourceTable();
    app.SetTraceLog(1);
    app.SetInstrumentType(4);
    ManualClock clock;
    clock.SetSkipWaits(true);
    FakeSerialDevice fake;
    CGPSSerial port;
    port.SetInactivityCheck(0);
    std::string path = TempPath("trace.txt");
    port.SetTracePath(path.c_str());
    int number = NextPortNumber();
    fake.RegisterAs(number);
    EnsureThreadQueue();
    ASSERT_EQ(port.Open(FreshOwner(), number, 38400, 7, 2, 2, 0, 0, 0), 1);
    clock.SetSkipWaits(false);
    port.SetFramingMode(2); // the raw line keeps the ACK
    clock.Advance(125);
    fake.Send("\x06OK\r");
    std::string text;
    ASSERT_TRUE(NextMessage(port, &text));
    clock.Advance(150000);
    port.Write("X", 0, 0, 0);
    // Not traced in mode 4.
    port.SetFramingMode(4);
    port.Write("Y", 0, 0, 0);
    port.SetFramingMode(2);
    // TraceLog off closes the file at the next line; on again opens it with
    // a new header.
    app.SetTraceLog(0);
    port.Write("Z", 0, 0, 0);
    app.SetTraceLog(1);
    port.Write("W", 0, 0, 0);
    EXPECT_EQ(port.Close(), 1);

    std::string trace = ReadText(path);
    std::regex header(R"(\*\* TRACE STARTED \d{4}-\d\d-\d\d \d\d:\d\d \*\* COM\d+-38400-7-E-2 \*\* Kestrelwick v[0-9.]+ \(\d{4}-\d\d-\d\d\) \*\*)");
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < trace.size()) {
        size_t end = trace.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "lines end in CR LF";
        lines.push_back(trace.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 5u) << trace;
    EXPECT_TRUE(std::regex_match(lines[0], header)) << lines[0];
    // The header's tick was taken before Open's 2 s pause for a GNSS port.
    EXPECT_EQ(lines[1], "RX:02.125:[ACK]OK");
    EXPECT_EQ(lines[2], "TX:99.999:X");
    EXPECT_TRUE(std::regex_match(lines[3], header)) << lines[3];
    EXPECT_EQ(lines[4], "TX:00.000:W");
    std::remove(path.c_str());
}

TEST(CGPSSerialTest, RenderedTraceTextStopsAtAWholeToken)
{
    SerialTrace trace;
    std::string text(1998, 'a');
    text += "\x06\x06";
    std::string rendered = trace.Render(text.data(), text.size());
    EXPECT_EQ(rendered, std::string(1998, 'a')); // "[ACK]" would not fit whole
    std::string acks(500, '\x15');
    rendered = trace.Render(acks.data(), acks.size());
    EXPECT_EQ(rendered.size(), 2000u);
    EXPECT_EQ(rendered.substr(1995), "[NAK]");
    const char mixed[] = "A\x01\x7F\x80\x06Z\0hidden";
    EXPECT_EQ(trace.Render(mixed, sizeof mixed - 1), "A[ACK]Z");
}

TEST(CGPSSerialTest, SecretsNeverReachTheTrace)
{
    CKestrelwickApp app;
    app.SetTraceLog(1);
    app.SetInstrumentType(16);
    ManualClock clock;
    clock.SetSkipWaits(true);
    FakeSerialDevice fake;
    CGPSSerial port;
    port.SetInactivityCheck(0);
    std::string path = TempPath("secret.txt");
    port.SetTracePath(path.c_str());
    // The owner registers the secret in every form it sends it in.
    port.AddTraceSecret("s3cret!");
    port.AddTraceSecret("c3VydmV5b3I6czNjcmV0IQ=="); // Base64 of surveyor:s3cret!
    port.AddTraceSecret("73336372657421"); // hex in a modem packet
    ASSERT_EQ(OpenOn(port, fake), 1);
    // A modem echoes what it was sent.
    fake.Answer("AT+PASS", "AT+PASS=s3cret!\r", 0);
    port.Write("GET /MOUNT HTTP/1.0\r\nUser-Agent: NTRIP Kestrelwick\r\n"
               "Authorization: Basic c3VydmV5b3I6czNjcmV0IQ==\r\n\r\n",
        0, 0, 0);
    port.Write("$PMDM,0A1B73336372657421FF*00\r\n", 0, 0, 0);
    port.Write("AT+PASS=s3cret!\r", 0, 0, 0);
    std::string text;
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "AT+PASS=s3cret!"); // the owner sees the message itself
    clock.SetSkipWaits(false);
    EXPECT_EQ(port.Close(), 1);

    std::string trace = ReadText(path);
    for (const char* secret : { "s3cret", "c3VydmV5b3I6czNjcmV0IQ", "73336372657421", "surveyor:" })
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret << " in\n" << trace;
    EXPECT_NE(trace.find("Authorization: Basic ****"), std::string::npos) << trace;
    EXPECT_NE(trace.find("RX:00.000:AT+PASS=****"), std::string::npos) << trace;
    EXPECT_NE(trace.find("0A1B****FF"), std::string::npos) << trace;
    std::remove(path.c_str());
}

TEST(CGPSSerialTest, DemoReplaysOnlyZdaGroupsOneSecondApart)
{
    std::string path = TempPath("demo.txt");
    std::string demo = "$GPGGA,before*00\r\n"
                       "$GPZDA,120000.00,14,12,2026,00,00*00\r\n"
                       "$GPGGA,A1*00\r\n"
                       "$GPGSA,A2*00\r\n"
                       "$GNZDA,120001.00,14,12,2026,00,00*00\r\n"
                       "$GPGGA,B1*00\r\n"
                       "$GPZDA,120002.00,14,12,2026,00,00*00\r\n"
                       "$GPGGA,after*00\r\n";
    ASSERT_TRUE(WriteFileAtomic(CString(path.c_str()), demo));
    ManualClock clock;
    CGPSSerial port;
    EnsureThreadQueue();
    EXPECT_EQ(port.OpenDemo(FreshOwner(), "/kw/no/such/demo.txt", 3), 0);
    ASSERT_EQ(port.OpenDemo(FreshOwner(), path.c_str(), 3), 1);
    EXPECT_EQ(port.OpenDemo(GetCurrentThreadId(), path.c_str(), 3), 0); // already replaying
    EXPECT_EQ(port.IsOpen(), 0);
    EXPECT_EQ(port.GetFramingMode(), 1);
    std::vector<std::string> got;
    std::string text;
    LPARAM tag = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(NextMessage(port, &text, 5000, &tag));
        got.push_back(text);
    }
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(got, (std::vector<std::string> { "$GPZDA,120000.00,14,12,2026,00,00*00", "$GPGGA,A1*00",
                       "$GPGSA,A2*00" }));
    EXPECT_TRUE(Quiet(port, 150)); // the next group waits for its second
    clock.Advance(1000);
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "$GNZDA,120001.00,14,12,2026,00,00*00");
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "$GPGGA,B1*00");
    // The lines after the last ZDA never come: the next pass starts over.
    ASSERT_TRUE(NextMessage(port, &text));
    EXPECT_EQ(text, "$GPZDA,120000.00,14,12,2026,00,00*00");
    EXPECT_EQ(port.Close(), 1);
    std::remove(path.c_str());
}

TEST(CGPSSerialTest, ZdaWithoutAUsableTimeReleasesAtOnce)
{
    std::string path = TempPath("demo_bad.txt");
    std::string demo = "$GPZDA,,14,12,2026*00\n"
                       "$GPGGA,A*00\n"
                       "$GPZDA,abc*00\n"
                       "$GPGGA,B*00\n"
                       "$GPZDA,120000*00\n";
    ASSERT_TRUE(WriteFileAtomic(CString(path.c_str()), demo));
    ManualClock clock;
    CGPSSerial port;
    EnsureThreadQueue();
    ASSERT_EQ(port.OpenDemo(FreshOwner(), path.c_str(), 0), 1);
    std::vector<std::string> got;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(NextMessage(port, &text));
        got.push_back(text);
    }
    EXPECT_EQ(got, (std::vector<std::string> { "$GPZDA,,14,12,2026*00", "$GPGGA,A*00", "$GPZDA,abc*00",
                       "$GPGGA,B*00" }));
    EXPECT_EQ(port.Close(), 1);
    std::remove(path.c_str());
}

// A ZDA whose number is no time of day does not hold the replay back until
// that "time" comes.
TEST(CGPSSerialTest, ZdaWithAGarbledTimeDoesNotStallTheReplay)
{
    for (const char* garbled : { "999999.00", "246000.00", "126100.00", "1200000.00" }) {
        std::string path = TempPath("demo_garbled.txt");
        std::string demo = std::string("$GPZDA,120000.00,14,12,2026*00\n$GPGGA,A*00\n$GPZDA,") + garbled
            + ",14,12,2026*00\n$GPGGA,B*00\n$GPZDA,120001.00,14,12,2026*00\n";
        ASSERT_TRUE(WriteFileAtomic(CString(path.c_str()), demo));
        ManualClock clock;
        CGPSSerial port;
        EnsureThreadQueue();
        ASSERT_EQ(port.OpenDemo(FreshOwner(), path.c_str(), 0), 1);
        std::vector<std::string> got;
        std::string text;
        for (int i = 0; i < 4 && NextMessage(port, &text, 2000); ++i)
            got.push_back(text);
        ASSERT_EQ(got.size(), 4u) << garbled;
        EXPECT_EQ(got[3], "$GPGGA,B*00");
        EXPECT_EQ(port.Close(), 1);
        DrainThreadMessages(CGPSSerial::MessageId());
        std::remove(path.c_str());
    }
}

TEST(CGPSSerialTest, BadInputGivesReportsOrNothingAndCloseIsPrompt)
{
    for (int mode : { 1, 2, 4, 8, 32, 5 }) {
        for (int kind : { 0, 1 }) {
            FakeSerialDevice fake;
            CGPSSerial port;
            port.SetFramingMode(mode);
            ASSERT_EQ(OpenOn(port, fake, 0, kind), 1);
            fake.SetNoise(300, static_cast<unsigned>(mode * 10 + kind + 1));
            std::string junk(600, '\0');
            for (size_t i = 0; i < junk.size(); ++i)
                junk[i] = static_cast<char>((i * 37 + 11) % 256);
            fake.Send(junk + std::string(5000, 'A') + "\r\n");
            // Every message the port makes of it is read as it comes (the
            // reader waits for a full ring), until the port has taken all
            // the device sent and cut the last of it.
            std::string text;
            auto take = [&](int quietMs) {
                while (NextMessage(port, &text, quietMs))
                    EXPECT_LE(text.size(), 1999u);
            };
            for (int round = 0; round < 5000 && !fake.WaitUntilTaken(0); ++round)
                take(1);
            take(50);
            auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(port.Close(), 1);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
        }
    }
}

TEST(CGPSSerialTest, AnOwnerThatNeverReadsDoesNotHoldUpClose)
{
    FakeSerialDevice fake;
    CGPSSerial port;
    ASSERT_EQ(OpenOn(port, fake), 1);
    std::string lines;
    for (int n = 0; n < 30; ++n)
        lines += "$GPGGA," + std::to_string(n) + "*00\r\n";
    fake.Send(lines);
    // The reader waits for the owner at its first message.
    MSG msg;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!PeekMessage(&msg, nullptr, CGPSSerial::MessageId(), CGPSSerial::MessageId(), PM_NOREMOVE)
        && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = std::chrono::steady_clock::now();
    // A reader that waited out its second per unread message would take
    // half a minute; Close ends it within its 6 s.
    EXPECT_EQ(port.Close(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    DrainThreadMessages(CGPSSerial::MessageId());
}

TEST(CGPSSerialTest, APortLeftOpenIsClosedByItsDestructor)
{
    FakeSerialDevice fake;
    {
        CGPSSerial port;
        ASSERT_EQ(OpenOn(port, fake), 1);
        fake.Send("$GPGGA,1*00\r\n");
    }
    DrainThreadMessages(CGPSSerial::MessageId());
    CGPSSerial again;
    EXPECT_EQ(OpenOn(again, fake), 1);
    EXPECT_EQ(again.Close(), 1);
}

} // namespace kw_cgps_serial_test
using namespace kw_cgps_serial_test;
