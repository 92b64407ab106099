// The NovAtel OEM4/OEM5 driver against a scripted receiver on a
// pseudo-terminal: connection, streamed positions, link set-ups for rover
// and reference, L-band, raw logging in the log group with its files, and
// receivers that refuse everything or are unplugged.
#include "gnss/CNovatelOem4Receiver.h"
#include "FakeNovatelOem4.h"
#include "RtklibCaster.h"
#include "PtyDriverRig.h"
#include "SerialPortTestSupport.h"
#include "gnss/CGPSSerial.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kw_c_novatel_oem4_receiver_test {

::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    return SentInOrder(lines, expected);
}

// Members are built from top to bottom and destroyed in reverse, so the application outlives all
// the others, and the store and port that the driver works with outlive the driver.
struct Oem4Rig {
    CKestrelwickApp app; // texts and the trace setting come through it
    FakeNovatelOem4 receiver;
    CGnssProfileStore store;
    CGPSSerial port;
    CNovatelOem4Receiver driver;
    Oem4Rig()
        : driver(&store)
    {
        RigDriverOn(driver, port, receiver.Device().fake, store, 115200);
    }
    ~Oem4Rig()
    {
        // The port is closed and the monitor stopped here, before any member is destroyed, so the
        // monitor cannot run on into a port, store or application that no longer exists.
        port.Close();
        driver.StopMonitor();
    }
    std::vector<std::string> Sent() { return receiver.Device().Lines(); }
    // Each call gives the caller a copy of its own. Call it again to see newer values; a copy that
    // is held does not follow the driver.
    std::unique_ptr<CGnssData> Data() { return PublishedCopy(driver); }
};

TEST(NovatelOem4ReceiverTest, ConnectsInitialisesAndStreamsPositions)
{
    Oem4Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1) << rig.driver.GetErrorText().c_str();
    EXPECT_TRUE(InOrder(rig.Sent(),
        { "log versiona once", "unlogall thisport", "interfacemode novatel novatel on", "datum wgs84",
            "dynamics foot", "magvar auto", "posave off", "unlockoutall", "fix none", "undulation user 0",
            "nmeatalker auto", "rtkantenna l1pc disable", "ecutoff 10", "gloecutoff 10", "rtkelevmask user 10",
            "log rxhwlevelsa once", "log rxstatusa once", "log versiona once", "rtkdynamics dynamic", "unassignall",
            "log psrdopa ontime 1.0", "log bslnxyza ontime 1.0", "log bestposa ontime 1.0" }));
    EXPECT_EQ(rig.driver.GetElevationMask(), 10);
    EXPECT_EQ(rig.driver.IsGlonassEnabled(), 1);
    bool fixed = false;
    // Positions are streamed and arrive some time after Connect returns, so a fresh copy is looked
    // at every 10 ms for up to 3 s.
    for (int i = 0; i < 300 && !fixed; ++i) {
        fixed = rig.Data()->GetSolution()->Type == 32768;
        if (!fixed)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stopping here keeps the value checks below from adding a string of failures when no position
    // came at all.
    ASSERT_TRUE(fixed);
    auto data = rig.Data();
    EXPECT_NEAR(data->GetSolution()->Height, 1062.952, 1e-9);
    EXPECT_DOUBLE_EQ(data->GetSatList()->Pdop, 1.5);
    EXPECT_STREQ(data->GetStatus()->Sensor[0], "DGH05300110");
    EXPECT_STREQ(data->GetStatus()->Sensor[1], "2.101");
    EXPECT_STREQ(data->GetStatus()->Power[0], "12.3V");
    EXPECT_EQ(data->GetStatus()->StatusFlag, 1);
    EXPECT_GE(rig.driver.GetNoticeCount(), 1);
}

TEST(NovatelOem4ReceiverTest, LinkSetUpsForRoverAndReference)
{
    // The expected commands show how the numbers map: ports 0, 1, 2 and 3 are com1, com2, aux and
    // xcom2; type 7 with version 7 is RTCM 2, version 8 is RTCM 3, and type 11 is CMR. A refId of
    // 0 is sent as "any", and 12 as the station name "12". In the radio case the number after the
    // port in "sendhex" counts the bytes that follow, so 010305F7 goes out as 4.
    struct Case {
        const char* name;
        int mode, correctionMode, port, type, version, refId, radio;
        std::vector<std::string> expected;
    } cases[] = {
        { "RTCM 2 rover on com2, any station", 1, 2, 1, 7, 7, 0, 0,
            { "unlogall thisport", "rtksource none", "psrdiffsource none", "comvout com2 on",
                "com com2 9600 n 8 1 n off on", "interfacemode com2 novatel novatel", "log passcom2a onnew",
                "unlog passcom2a", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto", "rtkbaseline unknown",
                "rtkdynamics dynamic", "dgpsrxid rtcm \"any\"", "interfacemode com2 rtcm novatel",
                "rtksource rtcm any", "psrdiffsource rtcm any", "log bestposa ontime 1.0" } },
        { "CMR rover with station 12 and a Pacific Crest radio on channel 5", 1, 4, 0, 11, 7, 12, 4,
            { "comvout com1 on", "sendhex com1 3 2B2B2B", "sendhex com1 4 010305F7", "sendhex com1 3 011EE1",
                "sendhex com1 4 011D00E2", "unlog passcom1a", "dgpsrxid cmr \"12\"", "interfacemode com1 cmr none",
                "rtksource cmr any", "psrdiffsource cmr any" } },
        { "RTCM 2 reference on xcom2, types 1 and 18/19", 2, 2, 3, 7, 7, 0, 0,
            { "comvout xcom2 on", "fix position 51.1000000000 -114.2000000000 1051.000",
                "interfacemode xcom2 none rtcm off", "dgpstxid rtcm \"119\"", "log xcom2 rtcm3 ontime 15.0",
                "log xcom2 rtcm22 ontime 15.0", "log xcom2 rtcm1 ontime 1.0", "log xcom2 rtcm1819 ontime 1.0" } },
        { "RTCM 3 reference on aux", 2, 2, 2, 8, 0, 0, 0,
            { "interfacemode aux none rtcmv3 off", "dgpstxid rtcm \"119\"", "log aux rtcm1006 ontime 10",
                "log aux rtcm1004 ontime 1", "log aux rtcm1012 ontime 1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a rig of its own, so that neither the link state nor the port settings
        // of one case reach the next.
        Oem4Rig rig;
        ASSERT_EQ(rig.driver.Connect(), 1);
        GnssProfile& p = rig.store.GetProfile();
        p.CorrectionMode = c.correctionMode;
        p.CorrectionPort = c.port;
        p.CorrectionType = c.type;
        p.CorrectionRTCMVersion = c.version;
        p.Tolerances[0].RefID = c.refId;
        p.RadioModel = c.radio;
        // Only the radio case shows this channel, as the 05 in its second packet.
        p.RadioChannel = 5;
        // Connecting also sends "unlogall thisport" and "log bestposa ontime 1.0". Without this,
        // those lines could satisfy what a rover case expects of its link set-up.
        rig.receiver.Device().ClearLines();
        // A reference sends the antenna height on top of the point's height: 1049.0 plus 2.0 is
        // the 1051.000 in the expected "fix position".
        EXPECT_EQ(rig.driver.ConfigureLink(c.mode, 0, 51.1, -114.2, 1049.0, 119), 1);
        EXPECT_EQ(rig.driver.IsLinkConfigured(), 1);
        EXPECT_TRUE(InOrder(rig.Sent(), c.expected));
    }
}

TEST(NovatelOem4ReceiverTest, WithoutALinkOnlyOutputAndReleaseAreSent)
{
    Oem4Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 1;
    p.CorrectionPort = 7; // outside the ports: the name stays
    rig.receiver.Device().ClearLines();
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    // The whole list is compared for equality here, not just the order of chosen lines, so one
    // extra command would fail the test.
    const std::vector<std::string> expected = { "unlogall thisport", "rtksource none", "psrdiffsource none",
        "unlogall aux", "interfacemode aux novatel novatel on", "comvout aux off", "log psrdopa ontime 1.0",
        "log bslnxyza ontime 1.0", "log bestposa ontime 1.0" };
    EXPECT_EQ(rig.Sent(), expected);
    EXPECT_STREQ(rig.driver.GetCorrectionPortName(), "aux");
    // Releasing the link clears the configured flag even though no correction source had been set
    // up.
    EXPECT_EQ(rig.driver.DisconnectLink(), 1);
    EXPECT_EQ(rig.driver.IsLinkConfigured(), 0);
}

TEST(NovatelOem4ReceiverTest, LbandFrequencyIsReadAndWritten)
{
    Oem4Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 32;
    p.OmniStarMode = 4 | 2;
    RadioRecord record;
    InitRadioRecord(record);
    // The driver is given the address of the record and fills it during ConfigureLink, so the
    // record has to stay alive until that call is over. Mode 3 reads the beam into it and mode 4
    // below writes the beam from it; each takes the argument set under its own number.
    rig.driver.SetJobArgument(3, &record);
    EXPECT_EQ(rig.driver.ConfigureLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(record.CurrentFrequency, 1557845000.0);
    EXPECT_EQ(record.BitRate, 1200);
    EXPECT_TRUE(InOrder(rig.Sent(), { "rtksource omnistar", "psrdiffsource omnistar", "hpstaticinit disable",
                                        "log lbandinfoa once" }));
    // Only the frequency is changed. The rate of 1200 in the command below is the one that the
    // read before left in the record.
    record.CurrentFrequency = 1551489000.0;
    rig.driver.SetJobArgument(4, &record);
    EXPECT_EQ(rig.driver.ConfigureLink(4, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(rig.receiver.Device().Received("assignlband omnistar 1551489000 1200"));

    // 0x20 is 32, the same value as the correction mode set in the profile above.
    rig.store.GetCurrentProfile()->Model.CorrectionModes = 0x20;
    EXPECT_EQ(rig.driver.QueryReference(), 1);
    auto data = rig.Data();
    EXPECT_STREQ(data->GetLband()->TrackingStatus, "Tracking - Locked");
    EXPECT_STREQ(data->GetLband()->Service, "OmniSTAR");
    EXPECT_STREQ(data->GetLband()->HpSolution, "Not Converged");
}

TEST(NovatelOem4ReceiverTest, RawLoggingFilesAndDeletes)
{
    Oem4Rig rig;
    ScriptedMessageBoxes boxes;
    // Refused names bring up a message box. With OK scripted as the answer no real box opens, and
    // the text can be checked afterwards.
    boxes.Install(IDOK);
    ASSERT_EQ(rig.driver.Connect(), 1);
    rig.receiver.Device().ClearLines();
    // The interval is given in milliseconds and sent in seconds: 1000 becomes "ontime 1.000" for
    // the range log.
    EXPECT_EQ(rig.driver.StartRawLogging("DAY3", 1000), 1);
    EXPECT_TRUE(InOrder(rig.Sent(),
        { "groupuse stop kestrelwick", "group clear", "grouplog add kestrelwick file almanacb onchanged 0.0",
            "grouplog add kestrelwick file ionutcb onchanged 0.0",
            "grouplog add kestrelwick file bestposb onchanged 30.0",
            "grouplog add kestrelwick file rangecmpb ontime 1.000",
            "grouplog add kestrelwick file rawephemb onchanged 0.0", "groupecutoff set kestrelwick 0",
            "groupantheight set kestrelwick 2.000", "groupantsn clear kestrelwick",
            "groupsitename clear kestrelwick", "groupmode set kestrelwick kinematic",
            "groupposave clear kestrelwick", "groupuse start kestrelwick file \"DAY3\"" }));

    rig.store.GetProfile().RawLoggingActive = 1;
    EXPECT_EQ(rig.driver.MarkOccupation(0, "", ""), 1);
    // The site is entered as "temp" and only then given its name and antenna height, so the update
    // commands have to come between "site enter" and "site leave".
    EXPECT_EQ(rig.driver.MarkOccupation(1, "PT100", ""), 1);
    EXPECT_TRUE(InOrder(rig.Sent(), { "site cancel", "site enter temp", "siteupdatename set PT100",
                                        "siteupdateantheight set 2.000", "siteupdateanttype clear", "site leave" }));

    char name[100];
    // Logging was started as DAY3 but the name read back is DAY2. The name therefore comes from
    // the receiver's answer and not from what the driver was last told to start.
    EXPECT_EQ(rig.driver.QueryLogFileName(name), 1);
    EXPECT_STREQ(name, "DAY2");
    EXPECT_EQ(rig.driver.QueryFileList(), 1);
    auto data = rig.Data();
    // The count is asserted because the lines below reach for the entries 0 and 1.
    ASSERT_EQ(data->GetFileList()->GetCount(), 2);
    EXPECT_EQ(data->GetFileList()->GetAt(0)->Current, 0);
    EXPECT_EQ(data->GetFileList()->GetAt(1)->Current, 1);
    EXPECT_EQ(data->GetFileList()->GetAt(0)->SizeKb, 1024);

    EXPECT_EQ(rig.driver.DeleteFiles("DAY1", 0), 1);
    EXPECT_TRUE(rig.receiver.Device().Received("del file \"DAY1\""));
    // The list is asked for again after the delete. A count of 1 shows that the new answer
    // replaces the old list and is not added to it.
    EXPECT_EQ(rig.driver.QueryFileList(), 1);
    EXPECT_EQ(rig.Data()->GetFileList()->GetCount(), 1);
    // A name that would end the quoted command is refused, with a message.
    const size_t sent = rig.Sent().size();
    EXPECT_EQ(rig.driver.DeleteFiles("x\" & del all", 0), 0);
    EXPECT_EQ(rig.Sent().size(), sent);
    // back() on an empty vector is undefined, so the test has to stop here if no box was shown.
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(std::string(boxes.shown.back().text).find("double quote"), std::string::npos);
    // Only a name that is exactly "*" means all files. A longer name that begins with it, as
    // below, is quoted and treated as one file.
    EXPECT_EQ(rig.driver.DeleteFiles("*", 0), 1);
    EXPECT_TRUE(rig.receiver.Device().Received("del all"));
    EXPECT_EQ(rig.driver.DeleteFiles("*DAY2", 0), 0); // one file, not all: none left
    EXPECT_TRUE(rig.receiver.Device().Received("del file \"*DAY2\""));
    EXPECT_EQ(rig.driver.StopRawLogging(), 1);

    double seed[6] = { 51.1, -114.2, 1000.0, 0.01, 0.01, 0.02 };
    // The antenna height is added in the caller's own array: element 2 goes in as 1000.0 and comes
    // back as 1002.0. Passing the same array a second time would add it again.
    EXPECT_EQ(rig.driver.SeedPosition(seed), 1);
    EXPECT_DOUBLE_EQ(seed[2], 1002.0);
    EXPECT_TRUE(rig.receiver.Device().Received(
        "hpseed set 51.10000000000 -114.20000000000 1002.0000 0.0100 0.0100 0.0200 wgs84 user"));
    // A seed that shows zero is sent without a sign.
    double zero[6] = { -1e-12, -0.0, -0.00004 - 2.0, -0.0, 0.0, -0.00004 };
    EXPECT_EQ(rig.driver.SeedPosition(zero), 1);
    EXPECT_TRUE(rig.receiver.Device().Received(
        "hpseed set 0.00000000000 0.00000000000 0.0000 0.0000 0.0000 0.0000 wgs84 user"));
    EXPECT_EQ(rig.driver.SetDynamics(0, 1), 1);
    EXPECT_TRUE(rig.receiver.Device().Received("rtkdynamics static"));
    const size_t before = rig.Sent().size();
    // Here the call fails without sending anything, which the unchanged number of lines confirms.
    EXPECT_EQ(rig.driver.SetDynamics(1, 0), 0);
    EXPECT_EQ(rig.Sent().size(), before);
}

// The disconnect packet is tried again only while it fails: at most 4
// times in the modem set-up, 5 when a caster is left.
TEST(NovatelOem4ReceiverTest, TheDisconnectPacketIsTriedAtMostFourAndFiveTimes)
{
    Oem4Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 8;
    p.CorrectionPort = 1;
    p.MobileMode = 2; // direct dial: nothing after the bearer
    GnssSetText(p.InternetAPN, "internet");
    // This counts over the whole test, as the packet list is never cleared. The expected totals
    // therefore build up: 4 from the set-up, 9 after five more, and 11 after the last two.
    auto disconnects = [&] {
        int n = 0;
        for (int type : rig.receiver.PacketTypes())
            n += type == 5 ? 1 : 0;
        return n;
    };
    // Ten failures are more than the 4 + 5 tries that follow, so no try in either call succeeds
    // and each runs to its limit. The failure left over is overwritten by the next script.
    rig.receiver.Script([&] { rig.receiver.disconnectFailures = 10; });
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1); // the disconnect is not counted
    EXPECT_EQ(disconnects(), 4);
    EXPECT_EQ(rig.driver.SelectMountpoint("", 0, 0), 1);
    EXPECT_EQ(disconnects(), 9);
    // Answered at the second try: two packets.
    rig.receiver.Script([&] { rig.receiver.disconnectFailures = 1; });
    EXPECT_EQ(rig.driver.SelectMountpoint("", 0, 0), 1);
    EXPECT_EQ(disconnects(), 11);
    // Each went out as "sendhex" with its 20 bytes.
    bool seen = false;
    for (const std::string& line : rig.Sent())
        seen = seen || line == "sendhex com2 20 bb88331105000000000000000000000000000000";
    EXPECT_TRUE(seen);
}

// A rover profile whose corrections come from a GPRS server (10.0.0.1:9000)
// through the receiver's modem.
void UseGprsServer(GnssProfile& p, const char* id1, const char* id2)
{
    p.CorrectionMode = 8;
    p.CorrectionPort = 1;
    // The mobile mode decides what follows the bearer in these tests: 2 stops there, 4 goes on to
    // this server and 8 goes to a caster.
    p.MobileMode = 4;
    p.GPRSNetwork = 1;
    p.CorrectionType = 0;
    GnssSetText(p.InternetAPN, "internet");
    GnssSetText(p.GPRSIPAddress, "10.0.0.1");
    GnssSetText(p.GPRSPort, "9000");
    GnssSetText(p.GPRSID1, id1);
    GnssSetText(p.GPRSID2, id2);
}

TEST(NovatelOem4ReceiverTest, GprsConnectsAndSendsTheRoverPosition)
{
    Oem4Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.store.GetProfile();
    UseGprsServer(p, "rover", "base");
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    // 5 is the disconnect and 23 the bearer. 34 stands where the caster test has its packet 1, so
    // the two kinds of server are not reached with the same packet.
    const std::vector<int> packets = { 5, 23, 34 };
    EXPECT_EQ(rig.receiver.PacketTypes(), packets);
    EXPECT_TRUE(InOrder(rig.Sent(), { "appcontrol USERGPIO 1 0", "log com2 gpgga ontime 5", "unlog passcom2a" }));
    EXPECT_STREQ(rig.Data()->GetLink()->LinkStatus, "Connected to internet");
    EXPECT_EQ(rig.driver.DisconnectLink(), 1);
    EXPECT_STREQ(rig.Data()->GetLink()->LinkStatus, "");
    // A password that would split the modem's fields fails the set-up
    // before any bearer packet carries it.
    GnssSetText(p.InternetPassword, "pa,ss");
    // The last packet is still the disconnect, type 5: the set-up got that far and stopped before
    // the bearer packet, which would have carried the password.
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(rig.receiver.PacketTypes().back(), 5);
    EXPECT_NE(std::string(rig.driver.GetErrorText()).find("password"), std::string::npos);
    // So does a server address or identifier that would: refused with the
    // message, no bearer opened for a connection that cannot be made.
    GnssSetText(p.InternetPassword, "");
    // The pointers lead straight into the profile, so the bad text is written in place, in at most
    // 20 bytes with the terminator. The old text is put back at the end of each pass, so that only
    // one field is bad at a time.
    for (char* field : { p.GPRSIPAddress, p.GPRSID1, p.GPRSID2 }) {
        const std::string kept = field;
        snprintf(field, 20, "%s", "a\",b");
        // Packets from the earlier set-ups are still in the list, so the number of bearers is
        // compared before and after instead of with zero.
        auto bearers = [&] {
            const std::vector<int> types = rig.receiver.PacketTypes();
            return std::count(types.begin(), types.end(), 23);
        };
        const auto before = bearers();
        EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 0) << kept;
        EXPECT_EQ(bearers(), before) << kept;
        EXPECT_NE(std::string(rig.driver.GetErrorText()).find("double quote"), std::string::npos);
        snprintf(field, 20, "%s", kept.c_str());
    }
}

TEST(NovatelOem4ReceiverTest, CdgpsIsAssignedItsBeam)
{
    Oem4Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 256;
    // The frequency is held in megahertz and sent in whole kilohertz: 1547.6465 is 1547646.5 kHz,
    // and the half is dropped. The OmniSTAR beam above is sent in hertz instead.
    p.RadioFrequency = 1547.6465;
    p.RadioRate = 4800;
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(InOrder(rig.Sent(), { "assignlband cdgps 1547646 4800", "psrdiffsource cdgps" }));
}

TEST(NovatelOem4ReceiverTest, AReceiverThatRefusesEverythingFailsAtOnce)
{
    {
        Oem4Rig rig;
        ASSERT_EQ(rig.driver.Connect(), 1);
        // The refusals start only after a good connection, so the failures below belong to the
        // single calls and not to Connect.
        rig.receiver.Script([&] { rig.receiver.errorToEverything = true; });
        rig.store.GetProfile().CorrectionMode = 2;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(rig.driver.QueryStatus(), 0);
        EXPECT_EQ(rig.driver.DeleteFiles("*", 0), 0);
        // Logging that the receiver refused is not reported as started.
        EXPECT_EQ(rig.driver.StartRawLogging("DAY4", 1000), 0);
        // The flag is checked as well as the result, because a logging state set before the
        // receiver answered would outlast the failure.
        EXPECT_EQ(rig.driver.IsRawLogging(), 0);
        EXPECT_EQ(rig.driver.DisconnectLink(), 0);
        // No command waited out its time-out (the 2 s pause of the port is the
        // set-up's own).
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
    // Nor does it connect. (The rig above is gone first: its monitor reads
    // the application, and a program has one.)
    Oem4Rig again;
    // This time the refusals are in place before Connect, so its very first exchange fails.
    again.receiver.Script([&] { again.receiver.errorToEverything = true; });
    EXPECT_EQ(again.driver.Connect(), 0);
    EXPECT_STREQ(again.driver.GetErrorText(), "No communication with instrument. Check settings, cables and power.");
}

TEST(NovatelOem4ReceiverTest, AReceiverUnpluggedDuringALinkSetUpFailsWithoutHanging)
{
    Oem4Rig rig;
    ASSERT_EQ(rig.driver.Connect(), 1);
    // The receiver goes away when the set-up reaches this command, that is, with part of the
    // commands already answered. Port 1 below is what makes the set-up use com2.
    rig.receiver.Script([&] { rig.receiver.hangUpAt = "com com2"; });
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 8;
    p.CorrectionPort = 1;
    p.MobileMode = 8;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    // The unanswered command costs its time-out; nothing after it waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
    // The loss has to show in the link state too, not only in the failed set-up.
    EXPECT_EQ(rig.driver.IsLinkAlive(), 0);
}

} // namespace kw_c_novatel_oem4_receiver_test
using namespace kw_c_novatel_oem4_receiver_test;

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace kw_c_novatel_oem4_receiver_test {

std::string Hex(const char* text)
{
    std::string hex;
    // The bytes are read as unsigned: a plain char of 0x80 or more can be negative, and "%02x"
    // would then print it as ffffff80, cut to "ff" by the buffer. Lower-case digits match those of
    // the packets in "sendhex", so "Gp" gives "4770" and can be searched for as it stands.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        char two[3];
        snprintf(two, sizeof two, "%02x", *p);
        hex += two;
    }
    return hex;
}

// The GPRS link job: the server's password (the second GPRS identifier)
// never reaches the trace, plain or in the hexadecimal of the packets, and
// the trace is the user's alone.
TEST(NovatelOem4GprsTraceTest, TheGprsPasswordNeverReachesTheTrace)
{
    const CString previous = ApplicationFolder();
    // mkdtemp writes the real name over the X's, so this must be an array that can be changed and
    // not a pointer to a literal.
    char folder[] = "/tmp/kw_oem4gprs_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // The trace is written to the application folder, so the folder is changed before the rig
    // exists and its tracing is turned on.
    SetApplicationFolder(folder);
    {
        // The rig lives in a block of its own: it is gone, with its monitor stopped, before the
        // trace is read below.
        Oem4Rig rig;
        rig.app.SetTraceLog(1);
        ASSERT_EQ(rig.driver.Connect(), 1);
        UseGprsServer(rig.store.GetProfile(), "gprsuser", "GprsSecret77");
        // This must come after the profile holds the password and before the set-up sends it, or
        // the packets would be traced with nothing to mask.
        rig.driver.RegisterTraceSecrets(); // as the link job does
        EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    }
    const std::string path = std::string(folder) + "/TraceGPS.txt";
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves only the permission bits; 0600 is reading and writing for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(path);
    std::stringstream trace;
    trace << in.rdbuf();
    const std::string text = trace.str();
    // The packets must be in the trace at all, otherwise the two searches for the password would
    // pass on an empty file.
    EXPECT_NE(text.find("sendhex"), std::string::npos);
    EXPECT_EQ(text.find("GprsSecret77"), std::string::npos) << text;
    EXPECT_EQ(text.find(Hex("GprsSecret77")), std::string::npos) << text;
    SetApplicationFolder(previous);
    std::filesystem::remove_all(folder);
}

// The OEM5's modem reaches a real caster: the sourcetable arrives through
// the pass-through logs, the mount point is taken, a wrong password ends in
// the caster's 401, and the trace never shows a password, plain or in the
// hexadecimal of the packets.
TEST(NovatelOem4NtripTest, TheModemReachesACasterOnLoopback)
{
    RtklibCaster caster("user", "s3cretPw");
    ASSERT_TRUE(caster.Listening()) << "str2str (Debian package rtklib) is needed";
    const CString previous = ApplicationFolder();
    char folder[] = "/tmp/kw_oem5ntrip_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    SetApplicationFolder(folder);
    {
        Oem4Rig rig;
        rig.app.SetTraceLog(1);
        GnssProfile& p = rig.store.GetProfile();
        p.CorrectionMode = 8;
        p.MobileMode = 8;
        p.CorrectionPort = 1;
        p.CorrectionType = 8;
        GnssSetText(p.InternetAPN, "internet");
        GnssSetText(p.InternetUsername, "gprs");
        GnssSetText(p.InternetPassword, "gprsPw1");
        GnssSetText(p.NTRIPIPAddress, "127.0.0.1");
        // The port is taken from the caster that is running, so the test does not depend on a
        // fixed number being free.
        GnssSetText(p.NTRIPPort, std::to_string(caster.port).c_str());
        GnssSetText(p.NTRIPUsername, "user");
        GnssSetText(p.NTRIPPassword, "s3cretPw");
        ASSERT_EQ(rig.driver.Connect(), 1);

        EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_STREQ(rig.Data()->GetLink()->LinkStatus, "Connected to internet");
        // The disconnect packet went first, then the bearer and the socket.
        const std::vector<int> setUp = { 5, 23, 1 };
        EXPECT_EQ(rig.receiver.PacketTypes(), setUp);

        EXPECT_EQ(rig.driver.RequestSourceTable(0), 1);
        auto data = rig.Data();
        // The table must have its one entry before GetAt(0) is used on it.
        ASSERT_EQ(data->GetSourceTable()->GetCount(), 1);
        EXPECT_STREQ(data->GetSourceTable()->GetAt(0)->Mountpoint, "MNT1");
        EXPECT_STREQ(data->GetSourceTable()->GetAt(0)->Format, "RTCM 3.2");
        EXPECT_EQ(data->GetSourceTable()->GetAt(0)->FormatClass, 2);
        EXPECT_DOUBLE_EQ(data->GetSourceTable()->GetAt(0)->Latitude, 52.0);

        // The 2 is the format class that the sourcetable gave for this mount point, and it leads
        // to "rtcmv3" on the modem's port.
        EXPECT_EQ(rig.driver.SelectMountpoint("MNT1", 2, 1), 1);
        EXPECT_TRUE(rig.receiver.Device().Received("log com2 gpgga ontime 5"));
        EXPECT_TRUE(rig.receiver.Device().Received("interfacemode com2 rtcmv3 novatel"));

        // The password is changed in the profile between two calls, so the driver has to take it
        // afresh for each request. It must also be masked, although it was not there when the
        // receiver was connected.
        GnssSetText(p.NTRIPPassword, "wrongPw9");
        EXPECT_EQ(rig.driver.SelectMountpoint("MNT1", 2, 0), 0);
        EXPECT_NE(rig.receiver.CasterAnswers().find("401 Unauthorized"), std::string::npos);
        // The job's message names the caster's cause.
        EXPECT_STREQ(rig.driver.GetErrorText(), "The caster refused the NTRIP user name or password.");

        // A mount point that would split the modem's fields is not sent.
        const size_t sent = rig.Sent().size();
        // The line count is the real check: a call that failed only after sending part of the
        // request would return 0 as well.
        EXPECT_EQ(rig.driver.SelectMountpoint("MNT1\nx", 2, 0), 0);
        EXPECT_EQ(rig.Sent().size(), sent);
        EXPECT_NE(std::string(rig.driver.GetErrorText()).find("mount point"), std::string::npos);

        // Leaving the caster: the disconnect packet, once answered.
        EXPECT_EQ(rig.driver.SelectMountpoint("", 0, 0), 1);
        EXPECT_EQ(rig.receiver.PacketTypes().back(), 5);
    }
    std::ifstream in(std::string(folder) + "/TraceGPS.txt");
    std::stringstream trace;
    trace << in.rdbuf();
    const std::string text = trace.str();
    EXPECT_NE(text.find("sendhex"), std::string::npos);
    // The asterisks show that something was masked, so the searches below do not pass merely
    // because no password was ever due to be traced.
    EXPECT_NE(text.find("****"), std::string::npos);
    // These are the caster's right password, the wrong one and the password of the internet
    // access. Each is searched for as text and in the hexadecimal form in which a packet would
    // carry it.
    for (const char* secret : { "s3cretPw", "wrongPw9", "gprsPw1" }) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(text.find(Hex(secret)), std::string::npos) << secret;
    }
    SetApplicationFolder(previous);
    std::filesystem::remove_all(folder);
}

} // namespace kw_c_novatel_oem4_receiver_test
using namespace kw_c_novatel_oem4_receiver_test;

#include "platform/win/UiDriver.h"

namespace kw_c_novatel_oem4_receiver_test {

// A caster's mount point that would split the modem's fields is refused,
// and the job's box says why.
TEST(NovatelOem4JobTest, AnUnsafeMountpointFailsTheJobWithItsReason)
{
    // The job reports through a message box, so the user interface is set up without a display,
    // and before the application is created.
    UiUseHeadless(1024, 768);
    UiSetManualClock(false);
    UiSetStallTimeout(20000);
    AttachResourceTable();
    {
        CKestrelwickApp app;
        ScriptedMessageBoxes boxes;
        boxes.Install(IDOK);
        CGnssProfileStore store;
        CNovatelOem4Receiver driver(&store);
        // No port is attached and Connect is never called, so the refusal has to come from the
        // check of the name itself and not from a receiver.
        driver.SetMountpoint("MNT1,\"x\"", 2, 0);
        EXPECT_EQ(driver.RunJob(6), 0);
        // Exactly one box is wanted: the reason must not be followed by a second, general failure
        // message. The assertion also guards the use of shown[0] below.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_STREQ(boxes.shown[0].caption, "NTRIP Caster");
        EXPECT_NE(std::string(boxes.shown[0].text).find("mount point"), std::string::npos);
        boxes.Restore();
    }
    // Windows that the job left are destroyed and their last messages handled here, so that the
    // next test does not inherit them.
    UiDestroyAllWindows();
    UiPumpUntilIdle();
}

// The network refuses the access point: the link job's message names the
// access point and gives the modem's words, not a generic failure.
TEST(NovatelOem4NtripTest, ARefusedAccessPointIsNamedWithTheModemsWords)
{
    Oem4Rig rig;
    GnssProfile& p = rig.store.GetProfile();
    p.CorrectionMode = 8;
    p.MobileMode = 8;
    p.CorrectionPort = 1;
    GnssSetText(p.InternetAPN, "web.closed");
    GnssSetText(p.NTRIPIPAddress, "127.0.0.1");
    GnssSetText(p.NTRIPPort, "2101");
    // The refusal concerns the bearer alone: Connect still succeeds and only the link set-up
    // fails. The text must come back word for word after the access point's name in the message
    // below.
    rig.receiver.bearerRefusal = "Error: +CME ERROR: 30 no network service";
    ASSERT_EQ(rig.driver.Connect(), 1);
    EXPECT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_STREQ(rig.driver.GetErrorText(),
        "The modem could not open the internet connection through the access point (APN) \"web.closed\": Error: "
        "+CME ERROR: 30 no network service");
}

} // namespace kw_c_novatel_oem4_receiver_test
using namespace kw_c_novatel_oem4_receiver_test;
