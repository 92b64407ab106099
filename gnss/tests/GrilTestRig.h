// A GRIL driver (Javad or Topcon) connected through a real serial port to a
// fake receiver on a pseudo-terminal, with the profile the test sets up.
#pragma once

#include "gnss/CGPSSerial.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "FakeGrilReceiver.h"
#include "FakeRadios.h"
#include "SerialPortTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace griltest {

// Waits (real time, at most 5 s) until `condition` holds.
inline bool Eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A navigation position with the fields the parser reads at the position
// the receiver writes as `latitude`, `longitude` (degrees, minutes and
// seconds with the hemisphere letter first) and `height`; `status` is field
// 5, `letter` field 6.
inline std::string NavposAt(const char* status, const char* letter, const char* latitude, const char* longitude,
    const char* height, const char* time = "123456.00")
{
    char line[400];
    snprintf(line, sizeof line,
        "NP0A1,NAVPOS,1,%s,%s,%s,{8,6},0,\"%s\",\"%s\",%s,0,0,0.9,1.2,0.012,0.025,36.0,0,45.5,0,0,0,0,0,1.0", time,
        status, letter, latitude, longitude, height);
    return line;
}

// The same at 51.5 N, 0.125 W, 101.5 m.
inline std::string Navpos(const char* status, const char* letter, const char* time = "123456.00")
{
    return NavposAt(status, letter, "N51d30m00.000000s", "W0d07m30.000000s", "101.500", time);
}

// A receiver that names itself and its options, reports no modem error, and
// has an autonomous position, a baseline and a covariance to give.
inline void AnswerAsAReceiver(FakeGrilReceiver& fake)
{
    fake.prints["/par/rcv"] = "{id=ID1,sn=SN42,model=DELTA,ver={main=\"3.6.2\"}}";
    fake.prints["/par/opts"] = "{_GLO={cur=1}}";
    fake.prints["/par/modem/c/err"] = "\"\"";
    fake.navpos = Navpos("0", "A");
    fake.baseline = "AB041,BASLIN,1,123456,I,0,0,0,0";
    fake.covariance = "AP041,POSCOV,1,123456,I,0,0,0,0,0,0,0,0,0";
}

// A rover whose corrections come through the internal GSM modem's NTRIP
// client (no SIM PIN) from the caster at `host`:`port`.
inline void UseModemNtrip(GnssProfile& p, const char* host, const char* port, const char* user, const char* password)
{
    p.CorrectionMode = 8;
    p.MobileMode = 8;
    p.CorrectionPort = 0;
    p.CorrectionType = 8;
    GnssSetText(p.GSMPIN, "");
    GnssSetText(p.NTRIPIPAddress, host);
    GnssSetText(p.NTRIPPort, port);
    GnssSetText(p.NTRIPUsername, user);
    GnssSetText(p.NTRIPPassword, password);
}

template <class Driver>
struct Rig {
    Rig()
        : device([this](std::string& input, PtyDevice& d) { return fake(input, d); })
    {
        store.SetDefaults();
        GnssProfile& p = store.GetProfile();
        p.GNSSMode = kGnssRover;
        p.Port = serialtest::NextPortNumber();
        p.Baud = 9600;
        p.DataBits = 8;
        p.StopBits = 1;
        p.Parity = 0;
        device.RegisterAs(p.Port);
        // The device's thread answers from the fake under the device's lock.
        device.Locked([this] { AnswerAsAReceiver(fake); });
        driver.SetPort(&port);
        EXPECT_TRUE(driver.StartMonitor());
    }
    // The poll stops while the monitor still reads the replies: a poll in
    // flight then ends by its answer, not by its time-out once the
    // driver's monitor has gone.
    ~Rig() { driver.StopStatusPoll(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    GnssProfile& Profile() { return store.GetProfile(); }
    // Puts `radio` behind the receiver's pass-through.
    template <class Radio>
    void Behind(Radio& radio)
    {
        device.Locked([&] { fake.radio = [&radio](std::string& input, PtyDevice& d) { return radio(input, d); }; });
    }
    // Connects, then a radio link through `port` to a radio of `model`.
    GnssProfile& ConnectRadioLink(int model, int port)
    {
        EXPECT_EQ(driver.Connect(), 1);
        GnssProfile& p = Profile();
        p.CorrectionMode = 4;
        p.RadioModel = model;
        p.CorrectionPort = port;
        return p;
    }
    // Waits (real time) until the fake took `line`.
    bool WaitFor(const std::string& line, int timeoutMs = 8000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (device.Received().find(line) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CGnssProfileStore store;
    CGPSSerial port;
    FakeGrilReceiver fake;
    PtyDevice device;
    Driver driver { &store };
};

} // namespace griltest
