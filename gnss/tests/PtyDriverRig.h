// A make's driver connected to a scripted receiver on a pseudo-terminal:
// the handler answers each command line the driver sends.
#pragma once

#include "ScriptedLineDevice.h"
#include "SerialPortTestSupport.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CGnssData.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// True when `expected` stand in `lines` in this order (others between).
inline ::testing::AssertionResult SentInOrder(
    const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want)
            ++at;
        if (at == lines.size()) {
            std::string all;
            for (const std::string& l : lines)
                all += "  " + l + "\n";
            return ::testing::AssertionFailure() << "missing or out of order: " << want << "\nsent:\n" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// The driver set up as the rigs run it (serial reader with line control,
// its monitor started) and a rover profile pointed at `fake` at `baud`, with
// a 2 m antenna, mask 10 and a 9600 8N1 correction port.
inline void RigDriverOn(CGnssReceiver& driver, CGPSSerial& port, FakeSerialDevice& fake, CGnssProfileStore& store, int baud)
{
    AttachResourceTable();
    driver.SetPort(&port);
    driver.SetSerialReaderKind(1);
    driver.SetSerialKeepLineControl(1);
    driver.StartMonitor();
    const int number = serialtest::NextPortNumber();
    fake.RegisterAs(number);
    GnssProfile& p = store.GetProfile();
    p.GNSSMode = kGnssRover;
    p.Port = number;
    p.Baud = baud;
    p.AntennaHeight = 2.0;
    p.AntennaARPHorz = p.AntennaARPVert = p.AntennaAPCL1 = 0;
    p.Tolerance = 0;
    p.Tolerances[0].SVMask = 10;
    p.Tolerances[0].RefID = 0;
    p.CorrectionBaud = 9600;
    p.CorrectionDataBits = 8;
    p.CorrectionStopBits = 1;
    p.CorrectionParity = 0;
    p.CorrectionFlow = 0;
}

// A copy of the driver's published record (a failed copy fails the test).
inline std::unique_ptr<CGnssData> PublishedCopy(CGnssReceiver& driver)
{
    auto data = std::make_unique<CGnssData>();
    EXPECT_EQ(driver.GetPublishedData(*data), 1);
    return data;
}

template <class Driver>
struct PtyDriverRig {
    CKestrelwickApp app; // texts come through it
    ScriptedLineDevice device;
    CGnssProfileStore store;
    CGPSSerial port;
    Driver driver;
    explicit PtyDriverRig(ScriptedLineDevice::Handler handler)
        : device(std::move(handler))
        , driver(&store)
    {
        RigDriverOn(driver, port, device.fake, store, 19200);
    }
    ~PtyDriverRig()
    {
        port.Close();
        driver.StopMonitor();
    }
    std::vector<std::string> Sent() { return device.Lines(); }
    std::unique_ptr<CGnssData> Data() { return PublishedCopy(driver); }
};
