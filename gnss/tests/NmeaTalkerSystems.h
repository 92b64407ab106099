// The satellite system of an NMEA talker as the tests read it off a
// sentence, in NMEA 4.10's numbering (GPS 1, GLONASS 2, Galileo 3, BeiDou
// 4, QZSS 5), and what the talkers' position sentences count: the tests'
// own reference, kept apart from the code under test.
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

// The satellites in use the position sentences (GGA, GNS) of one time of
// day count: the GN talker's count (`whole`, -1 when none came), else the
// systems' own counts (`talkers`: talker and count) added; -1 when none
// counted.
template <class TalkerCounts>
int PositionCount(int whole, const TalkerCounts& talkers)
{
    if (whole >= 0 || talkers.empty())
        return whole;
    int count = 0;
    for (const auto& t : talkers)
        count += t.second;
    return count;
}

} // namespace nmeatest
