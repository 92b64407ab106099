// The termios port on pseudo-terminals, with the scripted device on the
// other end: exclusive open (also for root), raw bytes both ways, waits
// that end on data, on Interrupt and on a hang-up; and the device's own
// script, pacing, noise and truncation.
#include "platform/serial/SerialPort.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <termios.h>
#include <thread>

namespace kw_serial_port_test {

// Gathers what the port delivers until at least `want` bytes are there or the time is up, since
// one write by the device may arrive in several reads. The result can be short on a time-out, or
// longer than `want` because a read takes up to 512 bytes, so the tests compare the whole string
// or its size.
std::string ReadFor(SerialPort& port, size_t want, int timeoutMs)
{
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[512];
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        // Waiting in 50 ms slices lets the loop look at its deadline again. Any other end of the
        // wait, a hang-up included, only goes round once more.
        if (port.WaitReadable(50) != SerialPort::Readable)
            continue;
        size_t n = 0;
        if (port.Read(buffer, sizeof buffer, &n) == SerialPort::GotBytes)
            got.append(buffer, n);
    }
    return got;
}

TEST(SerialPortTest, ExclusiveOpenHoldsAlsoForRoot)
{
    FakeSerialDevice fake;
    ASSERT_TRUE(fake.IsReady());
    SerialPort a;
    SerialPort b;
    ASSERT_EQ(a.Open(fake.DevicePath()), SerialPort::Opened);
    // The two ports clash although they live in one process: an flock belongs to the open file
    // description, not to the process.
    EXPECT_EQ(b.Open(fake.DevicePath()), SerialPort::InUse);
    EXPECT_EQ(b.Open("/dev/kw-missing"), SerialPort::Missing);
    EXPECT_EQ(b.Open("/dev/null"), SerialPort::Failed); // not a terminal
    a.Close();
    // The fake keeps its own descriptor on this terminal, so it is never fully closed and an
    // exclusive mark would outlast the descriptor of `a`. This open therefore needs Close to lift
    // the mark, and needs the three refused opens to have left `b` usable.
    EXPECT_EQ(b.Open(fake.DevicePath()), SerialPort::Opened);
}

TEST(SerialPortTest, RawLineSettingsAndBytesBothWays)
{
    FakeSerialDevice fake;
    SerialPort port;
    ASSERT_EQ(port.Open(fake.DevicePath()), SerialPort::Opened);
    SerialLineSettings s;
    s.baudRate = 19200;
    s.dataBits = 7;
    s.parity = 2;
    s.stopBits = 2;
    ASSERT_TRUE(port.Configure(s, false));
    EXPECT_TRUE(port.Purge());
    // 14400 lies between 300 and 921600, so a mere range check would let it through.
    s.baudRate = 14400; // no such rate
    EXPECT_FALSE(port.Configure(s, false));

    // CR, LF, NUL and 0xFF pass untranslated.
    std::string bytes("A\r\nB\0\xFF", 6);
    // With 7 data bits set, 0xFF still arrives whole: a pseudo-terminal hands over bytes and has
    // no wire framing to cut them.
    fake.Send(bytes);
    EXPECT_EQ(ReadFor(port, bytes.size(), 5000), bytes);
    ASSERT_TRUE(port.Write("ATZ\r", 4));
    EXPECT_TRUE(fake.WaitForReceived("ATZ\r", 5000));
    EXPECT_TRUE(port.SetBreak(true));
    EXPECT_TRUE(port.SetBreak(false));
}

TEST(SerialPortTest, WaitsEndOnInterruptAndOnHangUp)
{
    FakeSerialDevice fake;
    SerialPort port;
    ASSERT_EQ(port.Open(fake.DevicePath()), SerialPort::Opened);
    ASSERT_TRUE(port.Configure(SerialLineSettings {}, false));
    EXPECT_EQ(port.WaitReadable(0), SerialPort::TimedOut);
    // The sleep makes it likely that the wait has begun, but the result does not hang on it: an
    // Interrupt that comes first ends the next wait.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        port.Interrupt();
    });
    EXPECT_EQ(port.WaitReadable(-1), SerialPort::Interrupted);
    waker.join();
    fake.HangUp();
    SerialPort::WaitResult w = port.WaitReadable(5000);
    // A hung-up terminal may also poll as readable, so both answers are accepted and the read
    // below has to tell that the device is gone.
    EXPECT_TRUE(w == SerialPort::HungUp || w == SerialPort::Readable);
    char c;
    size_t n = 0;
    EXPECT_EQ(port.Read(&c, 1, &n), SerialPort::Dead);
}

// The sender drops what came before its request while the reader thread
// may already have seen it arrive: the reader's read then finds nothing,
// which is no pulled cable.
TEST(SerialPortTest, InputDroppedAfterTheWaitSawItLeavesThePortAlive)
{
    FakeSerialDevice fake;
    SerialPort port;
    ASSERT_EQ(port.Open(fake.DevicePath()), SerialPort::Opened);
    ASSERT_TRUE(port.Configure(SerialLineSettings {}, false));
    fake.Send("006\x03");
    ASSERT_EQ(port.WaitReadable(5000), SerialPort::Readable);
    ASSERT_TRUE(port.DropInput());
    char buffer[16];
    // Starts at a value no read here could give, so the zero below shows that Read sets the count
    // even without bytes.
    size_t n = 99;
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &n), SerialPort::NoBytes);
    EXPECT_EQ(n, 0u);
    fake.Send("<0903000\x03");
    EXPECT_EQ(ReadFor(port, 9, 5000), "<0903000\x03");
}

TEST(SerialPortTest, ComPortNamesMapToDevices)
{
    EXPECT_EQ(ComDevicePath(1), "/dev/ttyS0");
    SetComDevicePath(3, "/dev/ttyUSB0");
    EXPECT_EQ(ComDevicePath(3), "/dev/ttyUSB0");
    // The table is shared by the whole process, so forgetting the entry also keeps it from leaking
    // into later tests.
    SetComDevicePath(3, "");
    EXPECT_EQ(ComDevicePath(3), "/dev/ttyS2");
}

TEST(SerialPortTest, OnlyPathsUnderDevMayNameAPortsDevice)
{
    // The near misses matter most: "/devices/tty" begins with "/dev" but not with "/dev/", and
    // "/dev/ttyS0/.." has its ".." as the last part. A doubled slash is harmless.
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        { "/dev/ttyUSB0", true },
        { "/dev/pts/3", true },
        { "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", true },
        { "/dev//ttyS1", true },
        { "", false },
        { "/dev", false },
        { "/dev/", false },
        { "dev/ttyUSB0", false },
        { "ttyUSB0", false },
        { "COM3", false },
        { "C:\\dev\\ttyS0", false },
        { "/etc/passwd", false },
        { "/home/user/dev/ttyS0", false },
        { "/devices/tty", false },
        { "/dev/../etc/passwd", false },
        { "/dev/pts/../../etc/shadow", false },
        { "/dev/./ttyS0", false },
        { "/dev/ttyS0/..", false },
        { "/dev/tty\nS0", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsComDevicePathAllowed(c.path), c.allowed) << c.path;
}

TEST(FakeSerialDeviceTest, AnswersScriptedCommandsAfterTheirDelay)
{
    FakeSerialDevice fake;
    fake.Answer("%R1Q,5008:\r\n", "%R1P,0,0:0,2026,12,14\r\n", 50);
    fake.Answer("GET", "SOURCETABLE 200 OK\r\n");
    SerialPort port;
    ASSERT_EQ(port.Open(fake.DevicePath()), SerialPort::Opened);
    ASSERT_TRUE(port.Configure(SerialLineSettings {}, false));
    // Taken before the write, so the measured time covers the whole delay of the reply.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(port.Write("%R1Q,5008:\r\n", 12));
    std::string reply = "%R1P,0,0:0,2026,12,14\r\n";
    EXPECT_EQ(ReadFor(port, reply.size(), 5000), reply);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // The rule matches at "GET" and the search then resumes behind it, so the rest of this line
    // sets off nothing and the next "GET" counts as a new command.
    ASSERT_TRUE(port.Write("GET / HTTP/1.0\r\n", 16));
    EXPECT_EQ(ReadFor(port, 20, 5000), "SOURCETABLE 200 OK\r\n");
    // Each rule answers every time its command comes again.
    ASSERT_TRUE(port.Write("GET", 3));
    EXPECT_EQ(ReadFor(port, 20, 5000), "SOURCETABLE 200 OK\r\n");
    EXPECT_EQ(fake.Received(), "%R1Q,5008:\r\nGET / HTTP/1.0\r\nGET");
}

TEST(FakeSerialDeviceTest, StreamsAtItsByteRate)
{
    FakeSerialDevice fake;
    SerialPort port;
    ASSERT_EQ(port.Open(fake.DevicePath()), SerialPort::Opened);
    ASSERT_TRUE(port.Configure(SerialLineSettings {}, false));
    auto start = std::chrono::steady_clock::now();
    fake.Stream(std::string(1000, 'n'), 4000); // a quarter of a second
    EXPECT_EQ(ReadFor(port, 1000, 10000).size(), 1000u);
    // At 4 bytes per millisecond the last byte is due after 250 ms; the bound leaves 50 ms of
    // slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // The argument is a time-out in milliseconds, not a byte count.
    EXPECT_TRUE(fake.WaitUntilTaken(1000));
}

TEST(FakeSerialDeviceTest, NoiseAndTruncation)
{
    FakeSerialDevice fake;
    SerialPort port;
    ASSERT_EQ(port.Open(fake.DevicePath()), SerialPort::Opened);
    ASSERT_TRUE(port.Configure(SerialLineSettings {}, false));
    // The limit applies to replies of rules only: the 7 bytes of "REPLY\r\n" become 4, while the
    // Send further down is not cut.
    fake.SetTruncateReplies(4);
    fake.Answer("Q", "REPLY\r\n");
    ASSERT_TRUE(port.Write("Q", 1));
    EXPECT_EQ(ReadFor(port, 4, 5000), "REPL");
    // Noise is mixed in when bytes are queued, so this has to come before Send. A chance of 1000
    // in 1000 turns 3 bytes into 6, with the real ones at offsets 0, 2 and 4.
    fake.SetNoise(1000, 7); // a byte of noise after every byte
    fake.Send("abc");
    std::string noisy = ReadFor(port, 6, 5000);
    // Stops the test here on a short read, as the lines below index into the string.
    ASSERT_EQ(noisy.size(), 6u);
    EXPECT_EQ(noisy[0], 'a');
    EXPECT_EQ(noisy[2], 'b');
    EXPECT_EQ(noisy[4], 'c');
}

} // namespace kw_serial_port_test
using namespace kw_serial_port_test;
