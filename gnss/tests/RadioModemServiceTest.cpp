// The radio modem service of the driver base against fake radios on a
// pseudo-terminal: what each family reads into the record, what it writes,
// and how it ends when the radio does not play along.
#include "gnss/CGPSSerial.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "DriverProbe.h"
#include "FakeRadios.h"
#include "PacedClock.h"
#include "SerialPortTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace kw_radio_modem_service_test {

// A driver base on a port whose far end is `handler`.
struct RadioRig {
    explicit RadioRig(PtyDevice::Handler handler)
        : device(std::move(handler))
    {
        driver.SetPort(&port);
        EXPECT_TRUE(driver.StartMonitor());
        const int number = serialtest::NextPortNumber();
        device.RegisterAs(number);
        EXPECT_EQ(port.Open(driver.GetMonitorThreadId(), number, 9600, 8, 1, 0, 0, 0, 0), 1);
        port.SetTerminators("\r\n");
    }
    // What the fake radio noted, read or emptied under the device's lock:
    // its thread may still be noting a line the driver did not wait for.
    int Count(const std::vector<std::string>& lines, const std::string& line)
    {
        int n = 0;
        device.Locked([&] { n = static_cast<int>(std::count(lines.begin(), lines.end(), line)); });
        return n;
    }
    void Clear(std::vector<std::string>& lines)
    {
        device.Locked([&] { lines.clear(); });
    }

    CGnssProfileStore store;
    CGPSSerial port;
    DriverProbe<CGnssReceiver> driver { &store };
    PtyDevice device;
};

// The radios' answers have no terminator the port looks for: each reaches
// the driver by the port's idle flush. That silence, and the time-out of a
// Pacific Crest radio's unanswered escape "+++", run out at once.
void RunOutTheSilences(pacedclock::PacedClock& clock, RadioRig& rig)
{
    fakeradio::RunOutRadioSilences(clock, rig.device, rig.driver);
}

template <class Radio>
PtyDevice::Handler Serve(Radio& radio)
{
    return [&radio](std::string& input, PtyDevice& device) { return radio(input, device); };
}

TEST(RadioModemServiceTest, PacificCrestReadsSettingsAndChannelTable)
{
    fakeradio::PacificCrest radio;
    radio.channels = 6;
    RadioRig rig(Serve(radio));
    pacedclock::PacedClock clock;
    RunOutTheSilences(clock, rig);
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(2, "", &record), 1);
    EXPECT_EQ(record.Family, 2);
    EXPECT_EQ(record.Protocol, 1);
    EXPECT_EQ(record.Scrambling, 1);
    EXPECT_EQ(record.SettingA, 3);
    EXPECT_EQ(record.CurrentChannel, 2);
    ASSERT_EQ(record.ChannelCount, 6);
    EXPECT_STREQ(record.Channels[5].Name, "5");
    // Every packet's last byte makes the sum 0 modulo 256.
    const std::string channel5("\x01\x03\x05\xF7", 4);
    std::vector<std::string> packets;
    rig.device.Locked([&] { packets = radio.packets; });
    EXPECT_NE(std::find(packets.begin(), packets.end(), channel5), packets.end());
    // The radio is put back on its channel before it leaves the settings.
    ASSERT_GE(packets.size(), 2u);
    EXPECT_EQ(packets[packets.size() - 2], std::string("\x01\x03\x02\xFA", 4));
    EXPECT_EQ(packets.back(), std::string("\x01\x1D\x00\xE2", 4));
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 2);
    // The port is as it was.
    EXPECT_EQ(rig.port.GetFramingMode(), 1);
    char terminators[8];
    rig.port.GetTerminators(terminators);
    EXPECT_STREQ(terminators, "\r\n");
}

TEST(RadioModemServiceTest, PacificCrestWritesChannelProtocolAndSettings)
{
    fakeradio::PacificCrest radio;
    RadioRig rig(Serve(radio));
    pacedclock::PacedClock clock;
    RunOutTheSilences(clock, rig);
    RadioRecord record;
    InitRadioRecord(record);
    record.Scrambling = 0;
    record.SettingA = 7;
    record.SettingB = 1;
    EXPECT_EQ(rig.driver.SetRadio(2, "", 0, 1, 3, 0, &record), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.protocol; }), 3);
    EXPECT_EQ(rig.device.Locked([&] { return radio.scrambling; }), 0);
    EXPECT_EQ(rig.device.Locked([&] { return radio.settingA; }), 7);
    EXPECT_EQ(rig.device.Locked([&] { return radio.settingB; }), 1);
    // A channel the radio does not have is refused, and so is the write.
    EXPECT_EQ(rig.driver.SetRadio(2, "", 0, 9, 3, 0, &record), 0);
}

TEST(RadioModemServiceTest, SatellineReadsFrequencyPowerAndRange)
{
    for (bool split : { false, true }) {
        SCOPED_TRACE(split ? "reply in two pieces" : "reply whole");
        fakeradio::Satelline radio;
        radio.splitReplies = split;
        RadioRig rig(Serve(radio));
        pacedclock::PacedClock clock;
        RunOutTheSilences(clock, rig);
        RadioRecord record;
        ASSERT_EQ(rig.driver.QueryRadio(8, "", &record), 1);
        EXPECT_DOUBLE_EQ(record.CurrentFrequency, 438125000.0);
        EXPECT_EQ(record.Power, 500);
        EXPECT_EQ(record.PowerMin, 10);
        // "SL@P=10000" refused: the highest power stays 1000.
        EXPECT_EQ(record.PowerMax, 1000);
        // The probes do not leave the transmitter at another power.
        EXPECT_EQ(rig.device.Locked([&] { return radio.power; }), 500);
    }
}

TEST(RadioModemServiceTest, SatellineWritesFrequencyInMegahertz)
{
    fakeradio::Satelline radio;
    RadioRig rig(Serve(radio));
    pacedclock::PacedClock clock;
    RunOutTheSilences(clock, rig);
    EXPECT_EQ(rig.driver.SetRadio(8, "", 0, 438250000, 0, 100, nullptr), 1);
    EXPECT_EQ(rig.Count(radio.lines, "SL&F=438.25000"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "SL@P=100"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "SL**>"), 1);
    // A power the radio refuses fails the write.
    EXPECT_EQ(rig.driver.SetRadio(8, "", 0, 438250000, 0, 5000, nullptr), 0);
}

TEST(RadioModemServiceTest, SatellineBehindAReceiverIsReadFromPassRecords)
{
    // The receiver forwards the quoted text and wraps the radio's answer in
    // a pass-through record, with control characters written "\x0d".
    fakeradio::Satelline radio;
    auto receiver = [&radio](std::string& input, PtyDevice& device) {
        std::string answer = radio(input, device);
        if (answer.empty())
            return answer;
        std::string body = answer.substr(0, answer.size() - 2) + "\\x0d\\x0a";
        return "#PASSCOM2A,COM2,0,73.0,FINESTEERING,1337,1.0,0,0,0;COM2," + body + "*1a2b3c4d\r\n";
    };
    RadioRig rig(receiver);
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(32, "SEND COM2 ", &record), 1);
    EXPECT_DOUBLE_EQ(record.CurrentFrequency, 438125000.0);
    EXPECT_EQ(record.Power, 500);
    EXPECT_TRUE(rig.device.Received().find("SEND COM2 \"SL&F?\"\r\n") != std::string::npos);
}

TEST(RadioModemServiceTest, DigitalUhfReadsChannelMapPowerRangeAndCurrentChannel)
{
    fakeradio::DigitalUhf radio;
    RadioRig rig(Serve(radio));
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(2048, "", &record), 1);
    ASSERT_EQ(record.ChannelCount, 5);
    EXPECT_STREQ(record.Channels[0].Name, "1");
    EXPECT_DOUBLE_EQ(record.Channels[1].Frequency, 410006250.0);
    EXPECT_EQ(record.CurrentChannel, 2);
    EXPECT_DOUBLE_EQ(record.CurrentFrequency, 410012500.0);
    // 30 refused, 100 taken; 35000 and 15000 refused, 2000 taken.
    EXPECT_EQ(record.PowerMin, 100);
    EXPECT_EQ(record.PowerMax, 2000);
    EXPECT_EQ(record.Power, 500);
    EXPECT_EQ(record.Protocol, 2);
    EXPECT_EQ(record.Modulation, 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.power; }), 500); // put back after the probes
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 3);
    // Last, the radio goes back to passing data.
    ASSERT_TRUE(rig.device.WaitForReceived("datamode\r\n", 2000));
    rig.device.Locked([&] { EXPECT_EQ(radio.lines.back(), "datamode"); });
}

TEST(RadioModemServiceTest, DigitalUhfWithoutMapIsScannedChannelByChannel)
{
    fakeradio::DigitalUhf radio;
    radio.hasMap = false;
    RadioRig rig(Serve(radio));
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(8192, "", &record), 1);
    ASSERT_EQ(record.ChannelCount, 5);
    EXPECT_DOUBLE_EQ(record.Channels[4].Frequency, 410025000.0);
    EXPECT_STREQ(record.Channels[4].Name, "5");
    EXPECT_EQ(rig.Count(radio.lines, "link chan 6"), 1); // refused: the end
    EXPECT_EQ(rig.Count(radio.lines, "link chan 7"), 0);
    EXPECT_EQ(record.CurrentChannel, 2);
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 3); // selected again after the scan
}

TEST(RadioModemServiceTest, DigitalUhfScanStopsOnceTheRecordIsFull)
{
    fakeradio::DigitalUhf radio;
    radio.hasMap = false;
    radio.channels = 70;
    RadioRig rig(Serve(radio));
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(2048, "", &record), 1);
    EXPECT_EQ(record.ChannelCount, RadioRecord::kMaxChannels);
    EXPECT_EQ(rig.Count(radio.lines, "link chan 60"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "link chan 61"), 0);
}

TEST(RadioModemServiceTest, DigitalUhfReportingAnUnknownChannelIsMatchedByFrequency)
{
    fakeradio::DigitalUhf radio;
    radio.reportedChannel = 9000;
    RadioRig rig(Serve(radio));
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(2048, "", &record), 1);
    EXPECT_EQ(record.CurrentChannel, 2);
}

TEST(RadioModemServiceTest, LinkMapRadioReadsPowerBackAndWritesChannelNumber)
{
    fakeradio::DigitalUhf radio;
    radio.linkMap = true;
    RadioRig rig(Serve(radio));
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(4096, "", &record), 1);
    EXPECT_EQ(rig.Count(radio.lines, "++++"), 1);
    ASSERT_EQ(record.ChannelCount, 5);
    EXPECT_STREQ(record.Channels[1].Name, "2");
    // The radio took its nearest powers, which it reports back.
    EXPECT_EQ(record.PowerMin, 100);
    EXPECT_EQ(record.PowerMax, 2000);
    EXPECT_EQ(record.Power, 500);
    EXPECT_EQ(record.CurrentChannel, 2);

    // The entry on 410 006 250 Hz is the radio's channel 2.
    rig.Clear(radio.lines);
    EXPECT_EQ(rig.driver.SetRadio(4096, "", 0, 1, 4, 1000, &record), 1);
    EXPECT_EQ(rig.Count(radio.lines, "link chan 2"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "link prot 4"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "link pwrw 1000"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "save"), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 2);
    EXPECT_EQ(record.CurrentChannel, 1);
}

TEST(RadioModemServiceTest, DigitalUhfWritesByChannelOrByFrequency)
{
    fakeradio::DigitalUhf radio;
    RadioRig rig(Serve(radio));
    RadioRecord record;
    ASSERT_EQ(rig.driver.QueryRadio(2048, "", &record), 1);
    rig.Clear(radio.lines);
    record.Scrambling = 1;
    EXPECT_EQ(rig.driver.SetRadio(2048, "", 0, 4, 1, 320, &record), 1);
    EXPECT_EQ(rig.Count(radio.lines, "link chan 5"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "link scram 1"), 1);
    EXPECT_EQ(rig.device.Locked([&] { return radio.channel; }), 5);
    rig.Clear(radio.lines);
    record.CurrentFrequency = 410018750.0;
    EXPECT_EQ(rig.driver.SetRadio(2048, "", 0, -1, 1, 320, &record), 1);
    EXPECT_EQ(rig.Count(radio.lines, "map f410018750"), 1);
    // An index beyond the table is no channel of the radio.
    EXPECT_EQ(rig.driver.SetRadio(2048, "", 0, 40, 1, 320, &record), 0);
}

TEST(RadioModemServiceTest, RadioThatNeverAnswersTheEscapeGivesUpAfterEightTries)
{
    fakeradio::DigitalUhf radio;
    radio.answersEscape = false;
    int escapes = 0;
    RadioRig rig([&](std::string& input, PtyDevice& device) {
        if (input.compare(0, 3, "+++") == 0) {
            input.erase(0, 3);
            ++escapes;
            return std::string();
        }
        return radio(input, device);
    });
    RadioRecord record;
    {
        // Nothing answers: every wait for a reply runs out at once.
        ManualClock clock(TickCountMs());
        clock.SetSkipWaits(true);
        EXPECT_EQ(rig.driver.QueryRadio(2048, "", &record), 0);
    }
    // The last escape may still be on its way to the radio.
    for (int i = 0; i < 500 && rig.device.Locked([&] { return escapes; }) < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(rig.device.Locked([&] { return escapes; }), 8);
    EXPECT_EQ(rig.device.Received(), std::string(8 * 3, '+'));
    EXPECT_EQ(record.ChannelCount, 0);
    EXPECT_EQ(rig.port.IsInactivityCheckOn(), 1);
    EXPECT_NE(std::string(rig.driver.GetErrorText()).find("The radio did not answer."), std::string::npos);
}

// A radio that says nothing at all is named as silent, to be read and to be
// set; a radio that answers and refuses a setting is not called silent.
TEST(RadioModemServiceTest, ASilentRadioIsNamedAsSuch)
{
    const std::string silent = "The radio did not answer. Check that it is switched on, connected to the correction "
                               "port and set to that port's baud rate.";
    {
        RadioRig rig([](std::string& input, PtyDevice&) {
            input.clear();
            return std::string();
        });
        ManualClock clock(TickCountMs());
        clock.SetSkipWaits(true);
        RadioRecord record;
        EXPECT_EQ(rig.driver.QueryRadio(8, "", &record), 0);
        EXPECT_EQ(std::string(rig.driver.GetErrorText()), silent);
        rig.driver.ClearErrorText();
        EXPECT_EQ(rig.driver.SetRadio(8, "", 0, 438250000, 0, 100, nullptr), 0);
        EXPECT_EQ(std::string(rig.driver.GetErrorText()), silent);
    }
    fakeradio::Satelline radio;
    RadioRig rig(Serve(radio));
    pacedclock::PacedClock clock;
    RunOutTheSilences(clock, rig);
    EXPECT_EQ(rig.driver.SetRadio(8, "", 0, 438250000, 0, 5000, nullptr), 0);
    EXPECT_EQ(std::string(rig.driver.GetErrorText()), "");
}

TEST(RadioModemServiceTest, TopconFhWritesTypeAndChannel)
{
    fakeradio::TopconFh radio;
    RadioRig rig(Serve(radio));
    EXPECT_EQ(rig.driver.SetRadio(256, "", 1, 3, 0, 0, nullptr), 1);
    EXPECT_EQ(rig.Count(radio.lines, "%%set,modem/fh/type,1"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "%%set,modem/fh/base,3"), 1);
    EXPECT_EQ(rig.Count(radio.lines, "ato"), 1);
    rig.Clear(radio.lines);
    EXPECT_EQ(rig.driver.SetRadio(256, "", 5, 2, 0, 0, nullptr), 1);
    EXPECT_EQ(rig.Count(radio.lines, "%%set,modem/fh/type,2"), 1);
}

TEST(RadioModemServiceTest, CopyTakesEveryField)
{
    RadioRecord a;
    InitRadioRecord(a);
    a.ChannelCount = 2;
    snprintf(a.Channels[1].Name, sizeof a.Channels[1].Name, "C7");
    a.Channels[1].Frequency = 410.0e6;
    a.CurrentFrequency = 4.5e8;
    a.PowerMin = 1;
    a.PowerMax = 2;
    a.Power = 3;
    a.Protocol = 4;
    a.Modulation = 5;
    a.Scrambling = 1;
    a.SettingA = 6;
    a.SettingB = 7;
    a.BitRate = 1200;
    RadioRecord b;
    memset(&b, 0x5A, sizeof b);
    CopyRadioRecord(b, a);
    EXPECT_EQ(b.Family, 1);
    EXPECT_EQ(b.ChannelCount, 2);
    EXPECT_EQ(b.CurrentChannel, 0);
    EXPECT_STREQ(b.Channels[1].Name, "C7");
    EXPECT_STREQ(b.Channels[59].Name, "");
    EXPECT_EQ(b.Channels[1].Frequency, 410.0e6);
    EXPECT_EQ(b.Channels[59].Frequency, 0.0);
    EXPECT_EQ(b.CurrentFrequency, 4.5e8);
    EXPECT_EQ(std::vector<int>({ b.PowerMin, b.PowerMax, b.Power, b.Protocol, b.Modulation, b.Scrambling,
                  b.SettingA, b.SettingB, b.BitRate }),
        std::vector<int>({ 1, 2, 3, 4, 5, 1, 6, 7, 1200 }));
}

} // namespace kw_radio_modem_service_test
using namespace kw_radio_modem_service_test;
