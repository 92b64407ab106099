// The driver of Leica receivers (the 1200 series, GPS900, SmartRover and
// the SR500 series). Until its commands and parser are built it keeps every
// operation's base behaviour: it identifies no receiver, so connecting one
// reports that the instrument does not answer.
#pragma once

#include "gnss/CGnssReceiver.h"

class CLeicaReceiver : public CGnssReceiver {
public:
    // The model flags come from the receiver model's display name: "SR5"
    // and "GPS900".
    CLeicaReceiver(CGnssProfileStore* store, int sr500, int gps900)
        : CGnssReceiver(store)
        , m_sr500(sr500)
        , m_gps900(gps900)
    {
    }
    int IsSr500() const { return m_sr500; }
    int IsGps900() const { return m_gps900; }

private:
    int m_sr500;
    int m_gps900;
};
