// Receivers with an NTRIP client of their own (Ashtech, Leica) hand the
// program the sourcetable of the caster they reach. Their fakes relay the
// table of RTKLIB's str2str caster on loopback, each in its make's replies,
// and the driver must publish the caster's own entries.
#include "gnss/CAshtechReceiver.h"
#include "gnss/CLeicaReceiver.h"
#include "NmeaTestSupport.h"
#include "NtripCasterFixture.h"
#include "NtripTableSample.h"
#include "ReceiverOnPortSupport.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kw_caster_source_table_relay_test {

const char kMountpoint[] = "MNT1:MNT1;RTCM 3.2;1004(1);2;GPS;KW;DEU;52.0;13.0;0;0;test;none;B;N;0;";

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1)
        fields.push_back(line.substr(from, at - from));
    fields.push_back(line.substr(from));
    return fields;
}

// A Leica command as the driver sends it, so that a rule takes the whole line
// and no other rule answers it too.
std::string Line(const std::string& command) { return nmeatest::WithChecksum(command) + "\r\n"; }

// The caster's table, fetched once; the test is skipped without str2str.
class CasterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ntriptest::Caster::Available())
            GTEST_SKIP() << "str2str (rtklib) is not installed";
        caster = std::make_unique<ntriptest::Caster>("user", "s3cret", Entry());
        ASSERT_TRUE(caster->WaitUntilListening(10000));
        lines = ntriptest::SourceTableLines(caster->Port());
        ASSERT_EQ(lines.size(), 1u);
    }
    // The caster's mount point, ":" and its sourcetable text.
    virtual std::string Entry() const { return kMountpoint; }
    template <class Receiver>
    void Open(Receiver& receiver, int framing)
    {
        receiver.SetPort(&port);
        ASSERT_TRUE(receiver.StartMonitor());
        const int number = serialtest::NextPortNumber();
        fake.RegisterAs(number);
        ASSERT_EQ(port.Open(receiver.GetMonitorThreadId(), number, 115200, 8, 1, 0, 0, 0, 0), 1);
        port.SetFramingMode(framing);
    }
    // The caster's one entry as the driver published it.
    static void ExpectTheCastersEntry(CGnssReceiver& receiver)
    {
        CGnssData data;
        ASSERT_EQ(receiver.GetPublishedData(data), 1);
        CNtripSourceTable* table = data.GetSourceTable();
        ASSERT_EQ(table->GetCount(), 1);
        const CNtripSource* s = table->GetAt(0);
        EXPECT_STREQ(s->Mountpoint, "MNT1");
        EXPECT_STREQ(s->Format, "RTCM 3.2");
        EXPECT_STREQ(s->FormatDetails, "1004(1)");
        EXPECT_EQ(s->Carrier, 2);
        EXPECT_STREQ(s->NavSystem, "GPS");
        EXPECT_STREQ(s->Country, "DEU");
        EXPECT_DOUBLE_EQ(s->Latitude, 52.0);
        EXPECT_DOUBLE_EQ(s->Longitude, 13.0);
        EXPECT_EQ(s->Nmea, 0);
    }

    std::unique_ptr<ntriptest::Caster> caster;
    std::vector<std::string> lines;
    FakeSerialDevice fake;
    CGnssProfileStore store;
    CGPSSerial port;
};

TEST_F(CasterTable, AnAshtechReceiverRelaysTheTableUntilItsEnd)
{
    std::string table = "$PASHR,NTR,TBL\r\nSOURCETABLE 200 OK\r\n";
    for (const std::string& line : lines)
        table += line + "\r\n";
    table += "ENDSOURCETABLE\r\n";
    fake.Answer("$PASHS,NTR,LOD\r\n", "$PASHR,NTR,OK\r\n");
    fake.Answer("$PASHQ,NTR,TBL\r\n", table);
    fake.Answer("\r\n", "$PASHR,ACK*3D\r\n");
    CAshtechReceiver receiver(&store);
    Open(receiver, 1);
    EXPECT_EQ(receiver.RequestSourceTable(0), 1);
    ExpectTheCastersEntry(receiver);
    receiver.StopStatusPoll();
    port.Close();
    receiver.StopMonitor();
}

TEST_F(CasterTable, ALeicaReceiverListsTheMountpointsThenEachOnesDetails)
{
    // "NET,103" names the mountpoints; "NET,104" gives one's details in the
    // receiver's order of the sourcetable fields.
    std::string list = "$PLEIR,NET,103," + std::to_string(lines.size());
    for (const std::string& line : lines) {
        std::vector<std::string> f = Split(line, ';');
        ASSERT_GE(f.size(), 13u);
        list += "," + f[1];
        const std::string details = "$PLEIR,NET,104," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + ",x," + f[11]
            + ",y," + f[5] + "," + f[6] + "," + f[7] + "," + f[8] + "," + f[9] + "," + f[10] + "," + f[12];
        fake.Answer(Line("$PLEIQ,NET,0,200,104," + f[1]), details + "\r\n");
    }
    fake.Answer(Line("$PLEIQ,NET,0,200,103"), list + "\r\n");
    fake.Answer("\r\n", "$PLEIR,ACK,X,0\r\n");
    CLeicaReceiver receiver(&store, 0, 0);
    Open(receiver, 1);
    EXPECT_EQ(receiver.RequestSourceTable(1), 1);
    EXPECT_TRUE(fake.WaitForReceived("$PLEIQ,NET,0,200,104,MNT1", 1000));
    ExpectTheCastersEntry(receiver);
    receiver.StopStatusPoll();
    port.Close();
    receiver.StopMonitor();
}

// A caster whose mount point and long identifier are UTF-8 (as str2str
// sends them): the receiver relays them in its lines, and the entry shows
// them in the program's text and keeps the mount point's own bytes.
class WideCasterTable : public CasterTable {
protected:
    std::string Entry() const override
    {
        return std::string(ntripsample::kUtf8Mountpoint) + ":" + ntripsample::LongIdentifier()
            + ";RTCM 3.2;1004(1);2;GPS;KW;DEU;48.1;11.6;0;0;test;none;B;N;0;";
    }
};

TEST_F(WideCasterTable, AnAshtechReceiverRelaysUtf8AndALongIdentifier)
{
    // Both of the port's readers.
    for (int readerKind : { 0, 1 }) {
        SCOPED_TRACE(readerKind);
        std::string table = "$PASHR,NTR,TBL\r\nSOURCETABLE 200 OK\r\n";
        for (const std::string& line : lines)
            table += line + "\r\n";
        table += "ENDSOURCETABLE\r\n";
        FakeSerialDevice device;
        device.Answer("$PASHS,NTR,LOD\r\n", "$PASHR,NTR,OK\r\n");
        device.Answer("$PASHQ,NTR,TBL\r\n", table);
        device.Answer("\r\n", "$PASHR,ACK*3D\r\n");
        CGPSSerial serial;
        CAshtechReceiver receiver(&store);
        receiver.SetPort(&serial);
        ASSERT_TRUE(receiver.StartMonitor());
        const int number = serialtest::NextPortNumber();
        device.RegisterAs(number);
        ASSERT_EQ(serial.Open(receiver.GetMonitorThreadId(), number, 115200, 8, 1, 0, readerKind, 0, 0), 1);
        serial.SetFramingMode(1);
        EXPECT_EQ(receiver.RequestSourceTable(0), 1);
        CGnssData data;
        ASSERT_EQ(receiver.GetPublishedData(data), 1);
        const CNtripSourceTable* entries = data.GetSourceTable();
        ASSERT_EQ(entries->GetCount(), 1);
        const CNtripSource* s = entries->GetAt(0);
        EXPECT_STREQ(s->Mountpoint, "M\xDC" "NCHEN1");
        EXPECT_STREQ(s->CasterMountpoint, ntripsample::kUtf8Mountpoint);
        EXPECT_EQ(std::string(s->Identifier.c_str()), "Landesamt f\xFCr" + ntripsample::LongIdentifier().substr(14));
        EXPECT_STREQ(s->Format, "RTCM 3.2");
        EXPECT_DOUBLE_EQ(s->Longitude, 11.6);
        receiver.StopStatusPoll();
        serial.Close();
        receiver.StopMonitor();
    }
}

} // namespace kw_caster_source_table_relay_test
using namespace kw_caster_source_table_relay_test;
