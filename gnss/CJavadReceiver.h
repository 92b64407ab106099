// The driver of Javad receivers, which speak the GRIL text command language. Until its commands and parser are built it keeps
// every operation's base behaviour: it identifies no receiver, so
// connecting one reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CJavadReceiver : public CGnssReceiver {
public:
    explicit CJavadReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
};
