// The GSM modem's command packets: header, payloads, checksums and the
// hexadecimal form the receiver's "sendhex" carries.
#include "gnss/ModemCommandPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kw_modem_command_packet_test {

// Builds modem packets in one record and checks its fields and its hexadecimal form. A packet is a
// 20-byte header of five 32-bit words (marker, type, length, reserved, checksum), lowest byte
// first, followed by the payload. A record must be reset or zeroed before its first packet; after
// that each new packet replaces the payload before it, and a release at the end gives up the last
// one.
std::string PacketHex(const modem_packet& p)
{
    char text[2200];
    EXPECT_GT(modem_packet_hex(&p, text, sizeof text), 0u);
    return text;
}

TEST(ModemCommandPacketTest, AResetRecordAndTheEmptyPackets)
{
    modem_packet p;
    memset(&p, 0xA5, sizeof p); // a fresh record holds arbitrary bytes
    modem_packet_reset(&p);
    EXPECT_EQ(p.marker, 0x113388BBu);
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.length, 0);
    EXPECT_EQ(p.reserved, 0);
    EXPECT_EQ(p.checksum, 0);
    EXPECT_EQ(p.payload, nullptr);
    // The marker 0x113388BB comes out as bb 88 33 11, and the other four words are 16 zero bytes,
    // or 32 digits.
    EXPECT_EQ(PacketHex(p), "bb883311" + std::string(32, '0'));

    modem_packet_disconnect(&p);
    EXPECT_EQ(modem_packet_size(&p), 20);
    const std::string hex = PacketHex(p);
    ASSERT_EQ(hex.size(), 40u);
    // Digits 8 to 15 are the second header word, the type: 5 here, and 27 as 1b below.
    EXPECT_EQ(hex.substr(8, 8), "05000000");
    modem_packet_type27(&p);
    EXPECT_EQ(PacketHex(p).substr(8, 8), "1b000000");
    modem_packet_release(&p);
}

TEST(ModemCommandPacketTest, TextPayloadsCarryTheirZeroAndTheirSum)
{
    modem_packet p {};
    ASSERT_EQ(modem_packet_socket(&p, "a", 80), 1);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.length, 14);
    EXPECT_EQ(p.checksum, 1060); // the 13 characters' codes, as Python's sum() gives
    // The length 14 is given so that the string keeps the closing zero, which counts in the
    // packet's length but adds nothing to the checksum.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.payload), 14), std::string("socket://a:80\0", 14));
    EXPECT_EQ(PacketHex(p),
        "bb883311"
        "01000000"
        "0e000000"
        "00000000"
        "24040000"
        "736f636b65743a2f2f613a383000");

    // A second packet in the same record leaves only the second payload.
    ASSERT_EQ(modem_packet_gprs_bearer(&p, "user", "pw", "apn"), 1);
    EXPECT_EQ(p.type, 23);
    // Each field ends in a line feed and one zero closes the whole. An empty field, as in the TCP
    // packet below, leaves two line feeds in a row.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.payload), static_cast<size_t>(p.length)),
        std::string("user\npw\napn\n0\n\0", 15));
    ASSERT_EQ(modem_packet_tcp_connect(&p, "id1", "id2", "10.0.0.1", 9000), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.payload), static_cast<size_t>(p.length)),
        std::string("id1\nid2\n10.0.0.1\n9000\n\n0\n0\n\0", 28));
    ASSERT_EQ(modem_packet_ntrip_connect(&p, "u", "p", "h", 2101, "MNT", 7), 1);
    EXPECT_EQ(p.type, 35);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.payload), static_cast<size_t>(p.length)),
        std::string("u\np\nh\n2101\nMNT\n1\n10\n\0", 21));
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(modem_packet_data(&p, request, 18), 1);
    EXPECT_EQ(p.type, 4);
    // Raw data gets no closing zero: the array has 19 bytes and the packet 18.
    EXPECT_EQ(p.length, 18);
    EXPECT_EQ(static_cast<uint32_t>(p.checksum), modem_byte_sum(request, 18));
    modem_packet_release(&p);
    EXPECT_EQ(p.payload, nullptr);
}

TEST(ModemCommandPacketTest, TextsBeyondTheLimitsOrBreakingALineAreRefused)
{
    modem_packet p {};
    const std::string longHost(500, 'h');
    EXPECT_EQ(modem_packet_socket(&p, longHost.c_str(), 2101), 0);
    EXPECT_EQ(p.length, 0);
    EXPECT_EQ(p.payload, nullptr);
    EXPECT_EQ(modem_packet_socket(&p, std::string(490, 'h').c_str(), 2101), 1);
    const std::string longText(1020, 'x');
    EXPECT_EQ(modem_packet_gprs_bearer(&p, longText.c_str(), "pw", "apn"), 0);
    // Fields are divided by line feeds, so one inside the password would shift the fields after
    // it.
    EXPECT_EQ(modem_packet_gprs_bearer(&p, "user", "pw\nextra", "apn"), 0);
    EXPECT_EQ(modem_packet_ntrip_connect(&p, "u", "p", "h", 2101, "MNT\r", 1), 0);
    std::string bytes(1100, 'b');
    EXPECT_EQ(modem_packet_data(&p, bytes.data(), 1100), 0);
    // The socket packet accepted above had left a payload; a refusal empties the record instead of
    // keeping the old packet.
    EXPECT_EQ(p.length, 0);
    // The hexadecimal form never passes its buffer.
    ASSERT_EQ(modem_packet_data(&p, bytes.data(), 100), 1);
    char tight[100];
    // Header and payload make 120 bytes, so 240 digits and a closing zero are needed. When they do
    // not fit, the result is 0 and an empty text, not a shortened packet.
    EXPECT_EQ(modem_packet_hex(&p, tight, sizeof tight), 0u);
    EXPECT_STREQ(tight, "");
    modem_packet_set_payload(&p, "x", 0);
    EXPECT_EQ(p.length, 0);
    EXPECT_EQ(p.checksum, 0);
    modem_packet_release(&p);
    modem_packet_reset(nullptr);
    EXPECT_EQ(modem_packet_size(nullptr), 0);
}

} // namespace kw_modem_command_packet_test
using namespace kw_modem_command_packet_test;
