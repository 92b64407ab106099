// The driver of NovAtel receivers of the OEM3 generation (ASCII commands, polled logs). Until its commands and parser are built it keeps
// every operation's base behaviour: it identifies no receiver, so
// connecting one reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CNovatelOem3Receiver : public CGnssReceiver {
public:
    explicit CNovatelOem3Receiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
};
