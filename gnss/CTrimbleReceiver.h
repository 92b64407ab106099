// The driver of Trimble receivers (data collector packets with GSOF records). Until its commands and parser are built it keeps
// every operation's base behaviour: it identifies no receiver, so
// connecting one reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CTrimbleReceiver : public CGnssReceiver {
public:
    explicit CTrimbleReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
};
