// The satellite system of an NMEA talker as the tests read it off a
// sentence, in NMEA 4.10's numbering (GPS 1, GLONASS 2, Galileo 3, BeiDou
// 4, QZSS 5): the tests' own reference, kept apart from the code under
// test.
#pragma once

#include <string>

namespace nmeatest {

// 0 for GN and for Quectel's PQ (whose BeiDou and QZSS sentences name
// their system in their last field); -1 for a talker of no satellite
// navigation system (a make's own sentences).
inline int SystemOfTalker(const std::string& talker)
{
    if (talker == "GN" || talker == "PQ")
        return 0;
    if (talker == "GP")
        return 1;
    if (talker == "GL")
        return 2;
    if (talker == "GA")
        return 3;
    if (talker == "GB" || talker == "BD")
        return 4;
    if (talker == "GQ" || talker == "QZ")
        return 5;
    return -1;
}

} // namespace nmeatest
