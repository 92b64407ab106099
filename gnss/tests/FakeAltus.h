// An Altus APS-3 receiver for the tests: its SBF position blocks, and the
// answers of a receiver on a scripted port (its power controller's lines,
// the capabilities, each position poll with a solution, success to every
// other command).
#pragma once

#include "SbfTestBlock.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace altustest {

using sbftest::Block;

constexpr double kDegree = 3.1415926535898 / 180.0;

// A PVTGeodetic block of solution `mode` at the antenna's position.
inline Block Pvt(int mode, double latitude, double longitude, double height)
{
    Block b(4007, 96);
    b.U4(8, 345600500).U2(12, 1505).U1(14, static_cast<uint8_t>(mode));
    b.F8(16, latitude * kDegree).F8(24, longitude * kDegree).F8(32, height);
    b.F4(44, 3.0f).F4(48, 4.0f).F4(56, 123.5f).U2(78, 150);
    return b;
}

inline std::string EndOfPvt() { return Block(5921, 16).Bytes(); }

// The rest of a position poll's blocks as a receiver without a base sends
// them: centimetre variances, no baseline, its DOPs and `used` satellites.
inline std::string CovarianceAndSatellites(int used)
{
    return Block(5906, 32).F4(16, 0.0001f).F4(20, 0.0001f).F4(24, 0.0004f).Bytes()
        + Block(4044, 100).F8(40, -2e10).U2(88, 180).U2(90, 95).U2(92, 150).U1(98, static_cast<uint8_t>(used)).Bytes();
}

// The power controller answers its lines; every command line not scripted
// otherwise is answered with success.
inline void AnswerTheRest(FakeSerialDevice& fake)
{
    fake.Answer("#PSPO,0\n", "@PS,0\n");
    fake.Answer("#PSPO,1\n", "@PS,1\n");
    fake.Answer("#BAFG\n", "@BA,8000,6000,7420,0,1\n");
    fake.Answer("#BBFG\n", "@BB,8000,6000,7420,0,0\n");
    fake.Answer("#BEFG\n", "@BD,12500,1\n");
    fake.Answer("\r\n", "$R: ok\r\n  ok\r\nCOM3>");
}

// The reply to a position poll: the reply line, the prompt, the blocks it
// asks for (an RTK fixed solution at the position given, 12 satellites) and
// the end block.
inline std::string PositionPollReply(double latitude, double longitude, double height)
{
    return "$R; exeSBFOnce, COM3, PVTGeodetic+PosCovGeodetic+PosCart+EndOfPVT\r\nCOM3>"
        + Pvt(4, latitude, longitude, height).Bytes() + CovarianceAndSatellites(12) + EndOfPvt();
}

// The capabilities of an APS-3, and each position poll answered with the
// receiver's antenna at (latitude, longitude, height) less the antenna
// offset it was last given: told its offset the receiver reports the
// ground mark.
inline void AnswerAsAReceiver(FakeSerialDevice& fake, double latitude, double longitude, double height)
{
    fake.Answer("getReceiverCapabilities\r\n", "$R: getReceiverCapabilities\r\n  ReceiverCapabilities, APS3\r\nCOM3>");
    const std::string poll = "exeSBFOnce, COM3, PVTGeodetic+PosCovGeodetic+PosCart+EndOfPVT\r\n";
    fake.Answer(poll, PositionPollReply(latitude, longitude, height));
    fake.SetReplyShaper([=](const std::string& received, const std::string& reply) -> std::optional<std::string> {
        if (reply.rfind("$R; " + poll.substr(0, poll.size() - 2), 0) != 0)
            return reply;
        const std::string offset = "setAntennaOffset, MAIN ,0.0000 ,0.0000 , ";
        const size_t at = received.rfind(offset);
        const double above = at == std::string::npos ? 0.0 : std::atof(received.c_str() + at + offset.size());
        return PositionPollReply(latitude, longitude, height - above);
    });
}

} // namespace altustest
