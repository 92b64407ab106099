// A receiver's line with a byte damaged into one its protocol never sends
// (a control byte, or a printable one with its top bit set) is refused by
// the port whole, for every make that talks in lines, in the framing the
// make reads with: the make's parser never sees it, so it gives no
// position, where the line with the byte dropped would have read as a
// wrong one. The same line undamaged reaches the parser.
#include "NmeaTestSupport.h"
#include "SerialPortTestSupport.h"
#include "gnss/CAltusReceiver.h"
#include "gnss/CAshtechReceiver.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CJavadReceiver.h"
#include "gnss/CLeicaReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/CNovatelOem4Receiver.h"
#include "gnss/CTopconReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kw_receivers_refuse_damaged_lines_test {

// A make's driver that counts the lines its parser is given (not the empty
// one between CR and LF that a reader ending lines at either hands over).
template <class Driver>
class Counted : public Driver {
public:
    template <class... Args>
    Counted(std::atomic<int>* parsed, Args&&... args)
        : Driver(std::forward<Args>(args)...)
        , m_parsed(parsed)
    {
    }
    ~Counted() override { this->StopMonitor(); }
    int ParseMessage(const char* message, int length) override
    {
        if (length > 0)
            ++*m_parsed;
        return Driver::ParseMessage(message, length);
    }

private:
    std::atomic<int>* m_parsed;
};

struct Family {
    const char* name;
    int framing; // the make's framing mode
    const char* terminators;
    int readerKind; // 1: the block reader (the NMEA make)
    std::function<std::unique_ptr<CGnssReceiver>(CGnssProfileStore*, std::atomic<int>*)> make;
};

template <class Driver, class... Args>
std::function<std::unique_ptr<CGnssReceiver>(CGnssProfileStore*, std::atomic<int>*)> Maker(Args... args)
{
    return [args...](CGnssProfileStore* store, std::atomic<int>* parsed) {
        return std::unique_ptr<CGnssReceiver>(new Counted<Driver>(parsed, store, args...));
    };
}

std::vector<Family> Families()
{
    return {
        { "NMEA", 1, "\r\n", 1, Maker<CNmeaReceiver>() },
        { "Hemisphere", 1, "\r", 0, Maker<CHemisphereReceiver>() },
        { "Ashtech", 1, "\r", 0, Maker<CAshtechReceiver>() },
        { "Leica", 1, "\r", 0, Maker<CLeicaReceiver>(0, 0) },
        { "NovatelOem3", 1, "\r", 0, Maker<CNovatelOem3Receiver>() },
        { "NovatelOem4", 1, "\r", 0, Maker<CNovatelOem4Receiver>() },
        { "Javad", 1, "\r\n", 0, Maker<CJavadReceiver>() },
        { "Topcon", 1, "\r\n", 0, Maker<CTopconReceiver>() },
        // Text lines between the binary messages.
        { "Altus", 32, "\r", 0, Maker<CAltusReceiver>() },
    };
}

// A GGA without a checksum (the sentence allows none), altitude 123.456 m:
// with the '2' of the altitude dropped it would read 13.456 m.
std::string Gga(const std::string& altitude)
{
    return "$GPGGA,120000.00,5230.0000000,N,01324.0000000,E,4,09,0.9," + altitude + ",M,0.0,M,0.5,0001";
}

template <class Test> bool WaitUntil(Test test)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!test()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(ReceiversRefuseDamagedLines, EveryMakeRefusesALineWithADamagedByte)
{
    AttachResourceTable();
    CKestrelwickApp app; // texts come through it
    const std::string damagedBytes[] = { std::string("\x12"), std::string("\xB2"), std::string(1, '\0') };
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        CGnssProfileStore store;
        store.GetProfile().AntennaHeight = 0.0;
        std::atomic<int> parsed { 0 };
        CGPSSerial port;
        std::unique_ptr<CGnssReceiver> driver = family.make(&store, &parsed);
        FakeSerialDevice fake;
        driver->SetPort(&port);
        ASSERT_TRUE(driver->StartMonitor());
        const int number = serialtest::NextPortNumber();
        fake.RegisterAs(number);
        ASSERT_EQ(port.Open(driver->GetMonitorThreadId(), number, 19200, 8, 1, 0, family.readerKind, 0, 0), 1);
        port.SetFramingMode(family.framing);
        port.SetTerminators(family.terminators);

        int refused = 0;
        for (const std::string& damage : damagedBytes) {
            fake.Send(Gga("1" + damage + "3.456") + "\r\n");
            ++refused;
            ASSERT_TRUE(WaitUntil([&] { return driver->GetDamagedLineCount() == refused; }))
                << "damaged lines " << driver->GetDamagedLineCount();
        }
        EXPECT_EQ(parsed.load(), 0);
        EXPECT_EQ(driver->GetNoticeCount(), 0);

        // The line as the receiver sent it reaches the parser.
        fake.Send(Gga("123.456") + "\r\n");
        ASSERT_TRUE(WaitUntil([&] { return parsed.load() == 1; }));
        EXPECT_EQ(driver->GetDamagedLineCount(), refused);
        port.Close();
        driver->StopMonitor();
    }
}

// The generic make end to end: the damaged sentence publishes nothing, the
// whole one publishes its position with the altitude as sent.
TEST(ReceiversRefuseDamagedLines, ADamagedPositionIsNeverPublished)
{
    AttachResourceTable();
    CKestrelwickApp app;
    CGnssProfileStore store;
    store.GetProfile().AntennaHeight = 0.0;
    CNmeaReceiver driver(&store);
    CGPSSerial port;
    FakeSerialDevice fake;
    driver.SetPort(&port);
    ASSERT_TRUE(driver.StartMonitor());
    const int number = serialtest::NextPortNumber();
    fake.RegisterAs(number);
    ASSERT_EQ(port.Open(driver.GetMonitorThreadId(), number, 19200, 8, 1, 0, 1, 1, 0), 1);
    port.SetTerminators("\r\n");

    fake.Send(Gga("1\x12" "3.456") + "\r\n");
    ASSERT_TRUE(WaitUntil([&] { return driver.GetDamagedLineCount() == 1; }));
    EXPECT_EQ(driver.GetNoticeCount(), 0);
    CGnssData data;
    ASSERT_EQ(driver.GetPublishedData(data), 1);
    EXPECT_EQ(data.GetSolution()->Height, CGnssData().GetSolution()->Height);

    fake.Send(Gga("123.456") + "\r\n");
    ASSERT_TRUE(WaitUntil([&] { return driver.GetNoticeCount() == 1; }));
    ASSERT_EQ(driver.GetPublishedData(data), 1);
    EXPECT_DOUBLE_EQ(data.GetSolution()->Height, 123.456);
    EXPECT_NEAR(data.GetSolution()->Latitude, 52.5, 1e-12);
    port.Close();
    driver.StopMonitor();
}

} // namespace kw_receivers_refuse_damaged_lines_test
