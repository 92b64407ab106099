// The driver of NovAtel receivers of the OEM4 and OEM5 generations. Until its commands and parser are built it keeps
// every operation's base behaviour: it identifies no receiver, so
// connecting one reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CNovatelOem4Receiver : public CGnssReceiver {
public:
    explicit CNovatelOem4Receiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
};
