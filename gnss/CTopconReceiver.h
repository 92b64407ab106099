// The driver of Topcon receivers, the GRIL twin of the Javad driver. Until its commands and parser are built it keeps
// every operation's base behaviour: it identifies no receiver, so
// connecting one reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CTopconReceiver : public CGnssReceiver {
public:
    explicit CTopconReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
};
