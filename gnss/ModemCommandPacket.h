// The binary command packets of the GSM modem inside NovAtel OEM5 products.
// The program never talks to the modem itself: the driver writes a packet
// as hexadecimal text into the receiver's "sendhex" command, and the
// receiver sends those bytes out of the port that leads to the modem.
//
// Wire form: 20 header bytes (marker 0x113388BB, type, payload length,
// 0, payload checksum; each 32 bits little-endian) and the payload. The
// checksum is the plain sum of the payload bytes.
//
// Plain procedural code: the caller owns the record (usually a local,
// value-initialised), the record owns its payload; every builder replaces
// what the record held, and modem_packet_release frees it at the end.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kModemPacketMarker = 0x113388BB;
constexpr int kModemPacketHeaderSize = 20;
// The formatted text of a socket packet stays under 512 characters, that
// of the other text packets and the data packet under 1024 bytes: with
// the receiver's command buffer of 2000 characters this bounds a packet's
// hexadecimal form.
constexpr int kModemSocketTextLimit = 512;
constexpr int kModemTextLimit = 1024;

struct modem_packet {
    uint32_t marker;
    int32_t type;
    int32_t length; // payload bytes
    int32_t reserved; // 0 in every packet built here
    int32_t checksum; // sum of the payload bytes as unsigned 8-bit values
    unsigned char* payload; // owned; none when length is 0
};

enum : int32_t {
    kModemPacketSocket = 1,
    kModemPacketData = 4,
    kModemPacketDisconnect = 5,
    kModemPacketGprsBearer = 23,
    kModemPacketType27 = 27,
    kModemPacketTcpConnect = 34,
    kModemPacketNtripConnect = 35,
};

// Every operation does nothing when given no packet.
// Frees the payload of a record already reset once (its marker tells),
// then zeroes every field and sets the marker.
void modem_packet_reset(modem_packet* packet);
// Replaces the payload with a copy of `count` bytes (none for 0 or less)
// and recomputes the checksum.
void modem_packet_set_payload(modem_packet* packet, const void* bytes, int count);
uint32_t modem_byte_sum(const void* bytes, int count);
void modem_packet_release(modem_packet* packet);

// The builders answer 1 when the packet was built. A text packet whose
// formatted payload would reach its limit, or one of whose texts holds a
// control character (the modem separates the texts by line feeds), is
// refused: 0, and the record is left reset without payload.
// "socket://%s:%d" with its terminating zero.
int modem_packet_socket(modem_packet* packet, const char* host, int port);
// The bytes exactly, no terminator (at most 1023 bytes).
int modem_packet_data(modem_packet* packet, const void* bytes, int count);
void modem_packet_disconnect(modem_packet* packet);
// "%s\n%s\n%s\n%d\n": user, password, access point name, 0.
int modem_packet_gprs_bearer(modem_packet* packet, const char* user, const char* password, const char* apn);
void modem_packet_type27(modem_packet* packet);
// "%s\n%s\n%s\n%d\n%s\n%d\n%d\n": the two identifiers, address, port, "",
// 0, 0.
int modem_packet_tcp_connect(modem_packet* packet, const char* id1, const char* id2, const char* address, int port);
// The same form: user, password, caster address, port, mount point, the
// GGA flag (0 or 1) and 10.
int modem_packet_ntrip_connect(modem_packet* packet, const char* user, const char* password, const char* address,
    int port, const char* mountpoint, int ggaFlag);

// Header and payload bytes on the wire (20 + length).
int modem_packet_size(const modem_packet* packet);
// The wire bytes as two lower-case hexadecimal digits each, zero-terminated;
// answers the digits written, or 0 (and an empty text) when they do not
// fit into `capacity`.
size_t modem_packet_hex(const modem_packet* packet, char* text, size_t capacity);
