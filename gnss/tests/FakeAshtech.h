// An Ashtech/Thales receiver for the tests: the answers of a receiver on a
// scripted port to the connection's and the polls' queries, with its
// position where the test puts it, and an acknowledgement to every other
// command.
#pragma once

#include "NmeaTestSupport.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"

#include <string>

namespace ashtechtest {

// Every command not scripted otherwise is acknowledged.
inline void AcknowledgeTheRest(FakeSerialDevice& fake) { fake.Answer("\r\n", "$PASHR,ACK*3D\r\n"); }

// A receiver with an RTK fixed position: latitude and longitude as the
// receiver writes them (degrees and minutes, then the hemisphere), and the
// antenna's ellipsoidal height; by default 33.5 S 151.5 E, 45.25 m.
inline void AnswerAsAReceiver(FakeSerialDevice& fake, const std::string& latitude = "3330.0000,S",
    const std::string& longitude = "15130.0000,E", const std::string& height = "45.250")
{
    fake.Answer("$PASHQ,PWR\r\n", "$PASHR,PWR,a,b,c,d,87\r\n");
    fake.Answer("$PASHQ,POS\r\n",
        "$PASHR,POS,3,09,101530.50," + latitude + "," + longitude + "," + height + ",,123.4,10.0,,1.9,1.1,1.5\r\n");
    fake.Answer("$PASHQ,GST\r\n", nmeatest::WithChecksum("$GPGST,101530.50,0.5,0.1,0.2,30,0.012,0.015,0.031") + "\r\n");
    fake.Answer("$PASHQ,GGA\r\n",
        nmeatest::WithChecksum("$GPGGA,101530.50," + latitude + "," + longitude + ",4,09,1.1,45.2,M,20.0,M,1.5,0123")
            + "\r\n");
    fake.Answer("$PASHQ,VEC\r\n", "$PASHR,VEC,0,9,1,1000.5,-200.25,30.0,0.01,0.02,0.03,0.4,0.5,0.6\r\n");
    AcknowledgeTheRest(fake);
}

} // namespace ashtechtest
