// A receiver connected while the user edits the GNSS profile: the monitor
// thread reduces every position by the antenna height as the main thread
// changes it. Built with ThreadSanitizer (KW_TSAN) this run is the check
// that the two share the antenna cleanly; in every build, the position
// after the last edit is reduced by that edit.
#include "NmeaTestSupport.h"
#include "ReceiverOnPortSupport.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CGnssData.h"
#include "gnss/CNmeaReceiver.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace kw_profile_edit_while_connected_test {

// A GGA at second `s` of the day: 100.0 m above the geoid, which is 40.0 m
// above the ellipsoid.
std::string GgaAt(int s)
{
    char body[128];
    std::snprintf(body, sizeof body,
        "$GPGGA,%02d%02d%02d.00,4717.11399,N,00833.91590,E,4,12,0.8,100.0,M,40.0,M,1.0,0000", s / 3600 % 24,
        s / 60 % 60, s % 60);
    return nmeatest::WithChecksum(body);
}

TEST(ProfileEditWhileConnectedTest, TheAntennaIsEditedWhilePositionsArrive)
{
    FakeSerialDevice fake;
    CGnssProfileStore store;
    store.AddProfile("Pole", kGnssRover);
    store.AddProfile("Tripod", kGnssRover);
    CNmeaReceiver receiver(&store);
    CGPSSerial port;
    ASSERT_TRUE(serialtest::OpenDriverOn(receiver, port, fake, 115200, 1));

    std::string bytes;
    for (int s = 0; s < 1500; ++s)
        bytes += GgaAt(s) + "\r\n";
    fake.Stream(bytes, 0);
    // The main thread edits as a user would, through every path that
    // changes the antenna: the height, the offsets and another profile.
    for (int i = 0; !fake.WaitUntilTaken(0) && i < 200000; ++i) {
        store.SetAntennaHeight(1.5 + 0.01 * (i % 7));
        store.SetAntennaOffsets(60.0 + i % 3, 10.0, 35.0);
        if (i % 50 == 0)
            store.SelectProfile(i / 50 % 2);
    }
    ASSERT_TRUE(fake.WaitUntilTaken(20000));

    store.SetAntennaHeight(2.0);
    store.SetAntennaOffsets(0.0, 0.0, 0.0);
    fake.Send(GgaAt(7200) + "\r\n");
    // 100 + 40 - 2.0: the height of the last edit, nothing older.
    EXPECT_TRUE(serialtest::WaitForPublished(
        receiver, [](CGnssData& d) { return std::abs(d.GetSolution()->Height - 138.0) < 1e-9; }));
    EXPECT_EQ(port.Close(), 1);
    receiver.StopMonitor();
}

} // namespace kw_profile_edit_while_connected_test
using namespace kw_profile_edit_while_connected_test;
