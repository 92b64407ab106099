// The satellites of NMEA GSV and GSA sentences, an epoch at a time.
//
// Receivers of today send one GSA per satellite system (NMEA 4.10 and 4.11:
// the talker GN, the system's number in the last field) and their GSV
// groups per system and, from 4.10 on, per signal (GPS L1 then GPS L2C).
// A satellite is therefore known by its system and its number: GPS 20 and
// BeiDou 20 are two satellites. A group is known by its system and signal.
// The sky list holds each group as last read: a group, once complete,
// replaces its own satellites and leaves the others' as they were, so a
// list published between an epoch's first group and its last still holds
// the whole sky (this epoch's groups read so far, the epoch before's for
// the rest). A group that comes again begins the next epoch; a group the
// epoch just ended did not send (the receiver stopped sending it) then
// leaves the list. A group counts from its first message to its last: a
// stream joined within a group (its second message first) gives none of
// that group's satellites, and a group whose first or last message was
// lost keeps its last whole reading, rather than part of the group
// standing as the whole; a group that lost a message between keeps the
// rest. The satellites in use are those of one epoch's GSAs together,
// whatever signal band each GSA speaks of: some receivers send one GSA per
// system and band (GPS L1, Galileo E1, then GPS L5, Galileo E5a), so a
// system can come twice in one epoch. What is published is always a whole
// solution: until the epoch's run of GSAs closes, a GSA of the epoch
// before stands until the GSA that takes its place (the same system's
// first, second... of the epoch) or one that came after it comes, so the
// count and the used marks change system by system and never drop to one
// system's; once the run closes they are the epoch's alone. An epoch's
// GSAs come together: the first GSA after a sentence of a position or a
// time (GGA, GNS, RMC, GLL, ZDA, VTG, GST) or a GSV begins the next
// epoch's. A stream that sends no such sentence (GSAs alone) begins the
// next epoch at a GSA of a system already in it, unless the one before was
// full (a system with more than twelve satellites in use takes two). Once a
// system has come again, such a stream's epochs begin at the GSA of the
// run's first system, the lowest numbered of the run (receivers send their
// systems' GSAs in that order): a stream joined in the middle of a run
// would otherwise join the end of each run to the start of the next for
// good. The epoch in which that is learnt keeps the GSAs from that
// system's on. It is learnt again whenever a system comes again: an epoch
// in which the receiver used one system alone would otherwise leave that
// system as the start of every run after it.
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
    // once complete, replaces the entries with the whole sky list (each
    // group as last read).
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
    // `given`) and is an epoch of its own. The GSAs read since the record
    // before are its own and the count is never fewer than they name; they
    // go on standing for later records only while those give the same
    // count (GSAs that answer a query come seldom).
    void TakeWholeCount(bool given, int count, CGnssSatList& record);
    // The satellites in use that the GSAs name: the epoch's read so far,
    // every system's, every band's, with those of the epoch before whose
    // GSAs have not come again while the run is open; -1 before any GSA.
    int UsedCount() const;
    // The satellites in use of the whole solution: the GN count of the
    // epoch's position sentences, else the sum of its systems' counts, and
    // never fewer than UsedCount (but for a make's own record whose count
    // has changed since the GSAs); -1 when nothing has told it.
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
    // Whether `set` holds the satellite (a satellite of no known system
    // matches any of its number).
    static bool Names(const std::vector<Satellite>& set, int system, int prn);
    // Marks the satellites of `list` in use as published (m_shown).
    void MarkUsed(CGnssSatList& list) const;

    // A GSV group: its system and signal, its satellites as last read
    // whole, and whether a message of it came in this epoch.
    struct Group {
        int system;
        int signal;
        std::vector<CGnssSatellite> satellites;
        bool sent;
    };
    // One GSA of the epoch: its system and the satellites it lists.
    struct Gsa {
        int system;
        std::vector<Satellite> listed;
    };
    // The place of a group in m_groups; its size when the group is not there.
    size_t FindGroup(int system, int signal) const;
    // A group of the epoch comes again: the groups the epoch did not send
    // leave the list.
    void BeginSkyEpoch();
    // m_sky from every group, each satellite once.
    void ComposeSky();
    // In a stream of GSAs alone, a GSA of `system`, already in the epoch,
    // came: learns the system that begins a run and keeps the epoch's GSAs
    // from that system's last GSA on. False when `system` begins the run
    // (the epoch begins at this GSA).
    bool KeepRunFromItsStart(int system);
    // The epoch's GSAs begin: the last epoch's stand until theirs come.
    void BeginGsaEpoch();
    // A sentence that comes after the epoch's GSAs, never between them:
    // the used set and the record's count become the epoch's alone.
    void CloseGsas(CGnssSatList& record);
    // m_used from the epoch's GSAs, each satellite once, and m_shown.
    void CollectUsed();

    std::vector<Group> m_groups; // in the order their first messages came
    CGnssSatList m_sky; // every group's satellites
    // The GSV group being read: its place in m_groups, its system, its
    // count of messages, the least number its next message may have (0: no
    // group is being read, a message after the first is not taken) and the
    // satellites read so far.
    size_t m_group = 0;
    int m_groupSystem = 0;
    int m_groupMessages = 0;
    int m_groupNext = 0;
    std::vector<CGnssSatellite> m_reading;
    std::vector<Satellite> m_used; // the satellites of this epoch's GSAs
    std::vector<Satellite> m_shown; // the satellites published as in use
    std::vector<Gsa> m_gsas; // the epoch's GSAs
    std::vector<Gsa> m_before; // the epoch before's GSAs
    int m_runStart = 0; // the system whose GSA begins a run of GSAs alone, once learnt
    bool m_gsasClosed = false; // a position or time came after the epoch's GSAs
    bool m_timesSeen = false; // the stream sends sentences of a position or a time

    // The counts of the epoch's position sentences.
    std::string m_countTime; // their time of day
    std::vector<std::pair<int, int>> m_countedSentences; // (talker, kind) of each counted
    int m_wholeCount = -1; // a GN sentence's (the largest of the epoch), or -1
    // Whether GSAs came since a make's own record; that record's count,
    // which took them; whether a later record's count has differed since:
    // the GSAs no longer floor it.
    bool m_gsasSinceRecord = false;
    int m_gsasCount = -1;
    bool m_gsasLapsed = false;
    std::vector<std::pair<int, int>> m_systemCounts; // (system, count) of systems' own sentences
};
