// The driver of the Altus APS-3 receiver. Until its commands and parser are built it keeps
// every operation's base behaviour: it identifies no receiver, so
// connecting one reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CAltusReceiver : public CGnssReceiver {
public:
    explicit CAltusReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
};
