// Bytes from a serial device cut into messages (SerialMessageCutter): the
// first bytes choose the framing mode, the terminator text, the reader kind
// and the inactivity check, the rest arrive in reads of 1 to 16 bytes at
// times that move on by the input's own steps. Every message must be
// shorter than a ring slot, end in the zero the hand-off copies, and come
// out of a reader whose block reader never keeps unscanned bytes forever.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "gnss/SerialMessageCutter.h"

#include <cstdlib>
#include <cstring>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(serial_cutter_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const int kModes[] = { 1, 2, 4, 8, 32, 0 };
    SerialMessageCutter::Settings s;
    s.mode = kModes[data[0] % 6];
    bool block = (data[0] & 0x80) != 0;
    char terminators[8] = {};
    size_t termLength = data[1] % 8;
    for (size_t i = 0; i < termLength && 2 + i < size; ++i)
        terminators[i] = static_cast<char>(data[2 + i]);
    terminators[termLength] = '\0';
    s.terminators = terminators;
    s.inactivityCheck = (data[1] & 0x80) != 0;
    s.inactivitySeconds = data[2] % 6;
    size_t at = 2 + termLength;

    SerialMessageCutter cutter;
    uint64_t now = 1000;
    cutter.Start(now);
    auto check = [](const SerialMessageCutter::Output& out) {
        if (!out.IsMessage())
            return;
        if (out.length < 0 || out.length >= SerialMessageCutter::kMessageSize || out.text[out.length] != '\0')
            std::abort();
    };
    while (at < size) {
        unsigned char step = data[at++];
        now += static_cast<uint64_t>(step & 0x3F) * 20;
        size_t count = 1 + (step >> 4);
        if (count > size - at)
            count = size - at;
        if (block) {
            check(cutter.BlockCycle(data + at, count, now, s));
            int rounds = 0;
            while (cutter.HasUnscannedBytes()) {
                check(cutter.BlockCycle(nullptr, 0, now, s));
                if (++rounds > SerialMessageCutter::kMessageSize)
                    std::abort();
            }
        } else {
            for (size_t i = 0; i < count; ++i)
                check(cutter.ByteCycle(data + at + i, now, s));
            check(cutter.ByteCycle(nullptr, now, s));
        }
        at += count;
    }
    return 0;
}
