// A Leica receiver for the tests: its position reply, and the answers of a
// receiver on a scripted port (battery, position and correction queries,
// an acknowledgement to every other command).
#pragma once

#include "NmeaTestSupport.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"

#include <string>

namespace leicatest {

// A command as the driver sends it, so that a rule takes the whole line.
inline std::string Line(const char* command) { return nmeatest::WithChecksum(command) + "\r\n"; }

// A TPV reply with solution `solution` at a position given as the receiver
// writes it: degrees and minutes, then the antenna's ellipsoidal height;
// by default a fixed position at 49°16.45'N 123°05.1234'W.
inline std::string PositionReply(const char* solution, const char* latitude = "4916.4500",
    const char* longitude = "-12305.1234", const char* height = "110.500")
{
    return std::string("$PLEIR,TPV,150309,101530.00,20,0,0,") + solution + ",0,0,0,0," + latitude + "," + longitude
        + "," + height + ",0.010,0.012,0.020,10,45.5,0.9,1.4,0,0,0,12,0\r\n";
}

// Every command not scripted otherwise is acknowledged.
inline void AcknowledgeTheRest(FakeSerialDevice& fake) { fake.Answer("\r\n", "$PLEIR,ACK,X,0\r\n"); }

// A receiver that answers the connection's and the polls' queries, the
// position with `positionReply`, and acknowledges the rest.
inline void AnswerAsAReceiver(FakeSerialDevice& fake, const std::string& positionReply)
{
    fake.Answer(Line("$PLEIQ,BAT,0,200"), "$PLEIR,BAT,0,-1,7,11,0,0,0,0\r\n");
    fake.Answer(Line("$PLEIQ,TPV,0,200,0"), positionReply);
    fake.Answer(Line("$PLEIQ,RTD,0,200"), "$PLEIR,RTD,1,0,0,2500,9950,1,3\r\n");
    AcknowledgeTheRest(fake);
}

} // namespace leicatest
