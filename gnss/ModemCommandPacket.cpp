/*
 * Builds command packets for a modem in a caller-owned record and turns them into hexadecimal
 * text. Each builder resets the record, stores its type and, where the command carries one,
 * attaches a payload through modem_packet_set_payload, which keeps length and checksum in step
 * with the bytes. modem_packet_hex then lays out the header fields followed by the payload. A
 * record must be zero-initialised or already reset before its first use, because the marker and
 * payload pointer decide what gets freed.
 */
#include "gnss/ModemCommandPacket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// A text that would end its line in the payload early (the modem reads
// the fields line by line).
bool HoldsControl(const char* text)
{
    // Read as unsigned, so bytes of 128 and above in UTF-8 text pass instead of comparing as
    // negative numbers below 32.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 32 || *p == 127)
            return true;
    return false;
}

// Sets a formatted text (with its terminating zero) as the payload; 0 when
// it reaches `limit` characters.
int SetTextPayload(modem_packet* packet, const char* text, int written, int limit)
{
    // snprintf answers the length the whole text would have had, so a value at or above the limit
    // means it was cut short. With limit 512, 511 characters still pass and give a 512-byte
    // payload.
    if (written < 0 || written >= limit)
        return 0;
    modem_packet_set_payload(packet, text, written + 1);
    return 1;
}

void PutLittleEndian(unsigned char* out, uint32_t value)
{
    // Shifting makes the byte order independent of the host: 0x113388BB is stored as BB 88 33 11.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

void modem_packet_reset(modem_packet* packet)
{
    if (packet == nullptr)
        return;
    // A zero-initialised record has marker 0, so its payload pointer is left alone. The free has
    // to come before the memset, which wipes the pointer.
    if (packet->marker == kModemPacketMarker && packet->payload != nullptr)
        free(packet->payload);
    memset(packet, 0, sizeof *packet);
    packet->marker = kModemPacketMarker;
}

void modem_packet_set_payload(modem_packet* packet, const void* bytes, int count)
{
    if (packet == nullptr)
        return;
    if (packet->payload != nullptr)
        free(packet->payload);
    // Cleared before the new copy is attempted, so an empty input or a failed allocation leaves a
    // consistent packet without payload. The old bytes are already freed here, so `bytes` must not
    // point into them.
    packet->payload = nullptr;
    packet->length = 0;
    packet->checksum = 0;
    if (count <= 0 || bytes == nullptr)
        return;
    packet->payload = static_cast<unsigned char*>(malloc(static_cast<size_t>(count)));
    if (packet->payload == nullptr)
        return;
    memcpy(packet->payload, bytes, static_cast<size_t>(count));
    packet->length = count;
    packet->checksum = static_cast<int32_t>(modem_byte_sum(bytes, count));
}

uint32_t modem_byte_sum(const void* bytes, int count)
{
    uint32_t sum = 0;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // A null pointer or a count of 0 or less sums to 0. The bytes 0x41 and 0x42 give 65 + 66 =
    // 131.
    for (int i = 0; p != nullptr && i < count; ++i)
        sum += p[i];
    return sum;
}

void modem_packet_release(modem_packet* packet)
{
    // The record stays usable afterwards, and a second release finds a null payload and frees
    // nothing.
    modem_packet_reset(packet);
}

int modem_packet_socket(modem_packet* packet, const char* host, int port)
{
    if (packet == nullptr)
        return 0;
    modem_packet_reset(packet);
    // Set before the host is checked, so a refused packet still carries its type.
    packet->type = kModemPacketSocket;
    if (host == nullptr || HoldsControl(host))
        return 0;
    char text[kModemSocketTextLimit];
    int n = snprintf(text, sizeof text, "socket://%s:%d", host, port);
    return SetTextPayload(packet, text, n, kModemSocketTextLimit);
}

int modem_packet_data(modem_packet* packet, const void* bytes, int count)
{
    if (packet == nullptr)
        return 0;
    modem_packet_reset(packet);
    packet->type = kModemPacketData;
    // A count of 0 or less passes and gives a packet of header only.
    if (count >= kModemTextLimit)
        return 0;
    modem_packet_set_payload(packet, bytes, count);
    return 1;
}

void modem_packet_disconnect(modem_packet* packet)
{
    if (packet == nullptr)
        return;
    modem_packet_reset(packet);
    packet->type = kModemPacketDisconnect;
}

int modem_packet_gprs_bearer(modem_packet* packet, const char* user, const char* password, const char* apn)
{
    if (packet == nullptr)
        return 0;
    modem_packet_reset(packet);
    packet->type = kModemPacketGprsBearer;
    for (const char* text : { user, password, apn })
        if (text == nullptr || HoldsControl(text))
            return 0;
    char text[kModemTextLimit];
    int n = snprintf(text, sizeof text, "%s\n%s\n%s\n%d\n", user, password, apn, 0);
    return SetTextPayload(packet, text, n, kModemTextLimit);
}

void modem_packet_type27(modem_packet* packet)
{
    if (packet == nullptr)
        return;
    modem_packet_reset(packet);
    packet->type = kModemPacketType27;
}

int modem_packet_tcp_connect(modem_packet* packet, const char* id1, const char* id2, const char* address, int port)
{
    if (packet == nullptr)
        return 0;
    modem_packet_reset(packet);
    packet->type = kModemPacketTcpConnect;
    for (const char* text : { id1, id2, address })
        if (text == nullptr || HoldsControl(text))
            return 0;
    char text[kModemTextLimit];
    // The empty fifth text still produces its own line, which keeps the two numbers after it in
    // their places.
    int n = snprintf(text, sizeof text, "%s\n%s\n%s\n%d\n%s\n%d\n%d\n", id1, id2, address, port, "", 0, 0);
    return SetTextPayload(packet, text, n, kModemTextLimit);
}

int modem_packet_ntrip_connect(modem_packet* packet, const char* user, const char* password, const char* address,
    int port, const char* mountpoint, int ggaFlag)
{
    if (packet == nullptr)
        return 0;
    modem_packet_reset(packet);
    packet->type = kModemPacketNtripConnect;
    for (const char* text : { user, password, address, mountpoint })
        if (text == nullptr || HoldsControl(text))
            return 0;
    char text[kModemTextLimit];
    // Any nonzero flag is written as 1.
    int n = snprintf(text, sizeof text, "%s\n%s\n%s\n%d\n%s\n%d\n%d\n", user, password, address, port, mountpoint,
        ggaFlag != 0 ? 1 : 0, 10);
    return SetTextPayload(packet, text, n, kModemTextLimit);
}

int modem_packet_size(const modem_packet* packet)
{
    return packet != nullptr ? kModemPacketHeaderSize + packet->length : 0;
}

size_t modem_packet_hex(const modem_packet* packet, char* text, size_t capacity)
{
    if (text != nullptr && capacity > 0)
        text[0] = 0;
    if (packet == nullptr || text == nullptr)
        return 0;
    const size_t bytes = static_cast<size_t>(modem_packet_size(packet));
    // Two digits per byte plus the terminating zero: a 3-byte payload makes 23 bytes and needs a
    // capacity of 47.
    if (capacity < 2 * bytes + 1)
        return 0;
    unsigned char header[kModemPacketHeaderSize];
    PutLittleEndian(header, packet->marker);
    PutLittleEndian(header + 4, static_cast<uint32_t>(packet->type));
    PutLittleEndian(header + 8, static_cast<uint32_t>(packet->length));
    PutLittleEndian(header + 12, static_cast<uint32_t>(packet->reserved));
    PutLittleEndian(header + 16, static_cast<uint32_t>(packet->checksum));
    static const char kDigits[] = "0123456789abcdef";
    size_t out = 0;
    for (size_t i = 0; i < bytes; ++i) {
        // Indexes 0 to 19 come from the header and index 20 is payload[0]; without a payload the
        // loop ends before the pointer is touched.
        unsigned char b = i < kModemPacketHeaderSize ? header[i] : packet->payload[i - kModemPacketHeaderSize];
        text[out++] = kDigits[b >> 4];
        text[out++] = kDigits[b & 15];
    }
    text[out] = 0;
    return out;
}
