// The satellites of NMEA GSV and GSA sentences, an epoch at a time.
//
// Receivers of today send one GSA per satellite system (NMEA 4.10 and 4.11:
// the talker GN, the system's number in the last field) and their GSV
// groups per system and, from 4.10 on, per signal (GPS L1 then GPS L2C).
// A satellite is therefore known by its system and its number: GPS 20 and
// BeiDou 20 are two satellites. The sky list of an epoch gathers every
// group of that epoch, each satellite once; a group that comes again
// begins the next epoch's list. A group counts from its first message: a
// stream joined within a group (its second message first) gives none of
// that group's satellites, rather than part of the sky as the epoch's; a
// group that lost a later message keeps the rest. The satellites in use are those of one
// epoch's GSAs together, whatever signal band each GSA speaks of: some
// receivers send one GSA per system and band (GPS L1, Galileo E1, then GPS
// L5, Galileo E5a), so a system can come twice in one epoch. An epoch's
// GSAs come together: the first GSA after a sentence of a position or a
// time (GGA, GNS, RMC, GLL, ZDA, VTG, GST) or a GSV begins the next
// epoch's. A
// stream that sends no such sentence (GSAs alone) begins the next epoch at
// a GSA of a system already in it, unless the one before was full (a
// system with more than twelve satellites in use takes two).
//
// The count of satellites in use is the whole solution's: a GN talker's
// GGA or GNS counts every system of the solution, a system's own talker
// (GP, GL, GA, GB...) only that system, so an epoch without a GN count
// adds its systems' counts; and the count is never fewer than the epoch's
// GSAs name (some receivers stop a GGA's count at 12, some send 00).
#pragma once

#include "gnss/CGnssData.h"

#include <string>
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
    // and the count of the whole solution (SolutionCount); a GSV group,
    // once complete, replaces the entries with the epoch's sky list so far.
    // A sentence of a position or a time closes the epoch's GSAs. Sentences
    // of other talkers than satellite navigation ones are not satellites,
    // but for Quectel's PQGSV and PQGSA (BeiDou and QZSS, each naming its
    // system).
    Result Read(const NmeaFieldSplit& f, CGnssSatList& record);
    // A position sentence (GGA, GNS) with its count of satellites in use in
    // field `countField` and its time of day in field 2: the record's count
    // becomes the whole solution's (SolutionCount). An empty count field
    // tells nothing.
    void ReadSolutionCount(const NmeaFieldSplit& f, int countField, CGnssSatList& record);
    // A make's own position record, which counts the whole solution (when
    // `given`) and is an epoch of its own.
    void TakeWholeCount(bool given, int count, CGnssSatList& record);
    // The satellites in use that the GSAs read so far name (one epoch's,
    // every system's, every band's); -1 before any GSA.
    int UsedCount() const;
    // The satellites in use of the whole solution: the GN count of the
    // epoch's position sentences, else the sum of its systems' counts, and
    // never fewer than UsedCount; -1 when nothing has told it.
    int SolutionCount() const;

    // The system of a satellite number as a combined (GN) sentence numbers
    // it without saying the system: NMEA's ranges (GPS 1-32, SBAS 33-64,
    // GLONASS 65-96) and the extended ones some receivers use.
    static int SystemOfNumber(int prn);
    // The system of a talker ("GP", "GL", ...); 0 for GN and PQ (whose
    // sentences name their system), -1 for other talkers.
    static int SystemOfTalker(char first, char second);

    struct Satellite {
        int system;
        int prn;
    };
    // A satellite as a sentence numbers it, with `system` the one its
    // talker or its GSA's system ID names (0 for none), as the sky list
    // knows it: every system but GLONASS (65-96) numbered from 1 within
    // itself, whatever numbering the receiver used. A number outside NMEA's
    // own ranges names its system by itself, also under a GPS talker.
    static Satellite Identify(int system, int prn);

private:
    Result ReadGsv(const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record);
    Result ReadGsa(const NmeaFieldSplit& f, int talkerSystem, CGnssSatList& record);
    // The record's count from SolutionCount, when it is known.
    void SetCount(CGnssSatList& record) const;
    bool IsUsed(int system, int prn) const;
    void MarkUsed(CGnssSatList& list) const;

    std::vector<std::pair<int, int>> m_groups; // (system, signal) of the GSV groups in the list
    CGnssSatList m_sky; // the epoch's sky list so far
    // The GSV group being read: its system, its count of messages and the
    // least number its next message may have (0: no group is being read, a
    // message after the first is not taken).
    int m_groupSystem = 0;
    int m_groupMessages = 0;
    int m_groupNext = 0;
    std::vector<Satellite> m_used; // the satellites of this epoch's GSAs
    std::vector<std::pair<int, int>> m_gsaSystems; // (system, satellites listed) per GSA of the epoch
    bool m_gsasClosed = false; // a position or time came after the epoch's GSAs
    bool m_timesSeen = false; // the stream sends sentences of a position or a time

    // The counts of the epoch's position sentences.
    std::string m_countTime; // their time of day
    std::vector<std::pair<int, int>> m_countedSentences; // (talker, kind) of each counted
    int m_wholeCount = -1; // a GN sentence's (the largest of the epoch), or -1
    std::vector<std::pair<int, int>> m_systemCounts; // (system, count) of systems' own sentences
};
