// The satellites of NMEA GSV and GSA sentences, an epoch at a time.
//
// Receivers of today send one GSA per satellite system (NMEA 4.10 and 4.11:
// the talker GN, the system's number in the last field) and their GSV
// groups per system and, from 4.10 on, per signal (GPS L1 then GPS L2C).
// A satellite is therefore known by its system and its number: GPS 20 and
// BeiDou 20 are two satellites. The sky list of an epoch gathers every
// group of that epoch, each satellite once; a group that comes again
// begins the next epoch's list. The satellites in use are those of one
// epoch's GSAs together; a GSA of a system already in the epoch begins the
// next epoch (unless the one before it was full: a system with more than
// twelve satellites in use takes two).
#pragma once

#include "gnss/CGnssData.h"

#include <utility>
#include <vector>

class NmeaFieldSplit;

class NmeaSkyList {
public:
    enum Result {
        kNotSatellites = 0, // neither a GSV nor a GSA
        kGsa, // a GSA was read
        kGsvPart, // a GSV was read; its group goes on
        kGsvComplete, // the last GSV of a group was read
    };

    // Reads a sentence into `record`: a GSA sets the DOPs, the used flags
    // and, unless `solutionGivesCount` (the receiver's position sentence
    // counts the satellites in use itself), the count of this epoch's GSAs;
    // a GSV group, once complete, replaces the entries with the epoch's sky
    // list so far. Sentences of other talkers than satellite navigation
    // ones are not satellites.
    Result Read(const NmeaFieldSplit& f, CGnssSatList& record, bool solutionGivesCount);
    // The satellites in use that the GSAs read so far name (one epoch's,
    // every system's); -1 before any GSA.
    int UsedCount() const;

    // The system of a satellite number as a combined (GN) sentence numbers
    // it without saying the system: NMEA's ranges (GPS 1-32, SBAS 33-64,
    // GLONASS 65-96) and the extended ones some receivers use.
    static int SystemOfNumber(int prn);
    // The system of a talker ("GP", "GL", ...); 0 for GN and unknown ones.
    static int SystemOfTalker(char first, char second);

private:
    Result ReadGsv(const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record);
    Result ReadGsa(const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record, bool solutionGivesCount);
    bool IsUsed(int system, int prn) const;
    void MarkUsed(CGnssSatList& list) const;

    struct Satellite {
        int system;
        int prn;
    };
    std::vector<std::pair<int, int>> m_groups; // (system, signal) of the GSV groups in the list
    CGnssSatList m_sky; // the epoch's sky list so far
    std::vector<Satellite> m_used; // the satellites of this epoch's GSAs
    std::vector<std::pair<int, int>> m_gsaSystems; // (system, satellites listed) per GSA of the epoch
};
