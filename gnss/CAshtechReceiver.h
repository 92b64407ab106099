// The driver of Ashtech and Thales receivers. Until its commands and parser are built it keeps
// every operation's base behaviour: it identifies no receiver, so
// connecting one reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CAshtechReceiver : public CGnssReceiver {
public:
    explicit CAshtechReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
};
