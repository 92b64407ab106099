// CGnssData: the snapshot of everything known about the connected GNSS
// receiver at one moment (solution, correction link, status texts,
// satellites, NTRIP sourcetable, receiver files, L-band service). A plain
// value with deep copies: the driver fills a working record and publishes
// copies; every reader owns a copy of its own. Not thread-safe.
//
// Angles are decimal degrees, distances metres, times seconds. Marks for a
// missing value: standard deviations 99.0, correction age 99, speed and
// course -99.0, receiver memory -1.
#pragma once

#include "platform/base/CString.h"

#include <memory>
#include <vector>

// A date and time to the second, in calendar fields (UTC for the epoch).
struct CGnssTime {
    int Year = 1980;
    int Month = 1;
    int Day = 6;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    void Set(int year, int month, int day, int hour, int minute, int second);
    // GPS week and second of week: week x 604800 + seconds after
    // 1980-01-06 00:00:00, no leap seconds (fractions of a second dropped).
    void SetFromGpsTime(int week, double secondsOfWeek);
    bool operator==(const CGnssTime& o) const;
};

class CGnssSolution {
public:
    virtual ~CGnssSolution() = default;
    CGnssTime Time;
    double Latitude = 0;
    double Longitude = 0;
    double Height = 0; // of the ground mark: antenna height already taken off
    double AntennaHeight = 0;
    int HeightReduced = 1;
    // 1 when Height is above the receiver's geoid (a GGA without the geoid
    // separation): orthometric, never to be taken as ellipsoidal.
    int HeightAboveGeoid = 0;
    // 1 when the receiver gave no geoid separation and the program's geoid
    // model made the height ellipsoidal: the separation is the program's,
    // not the receiver's, and the two models can differ by metres.
    int SeparationByProgram = 0;
    double SigmaLatitude = 99.0;
    double SigmaLongitude = 99.0;
    double SigmaHeight = 99.0;
    double Speed = -99.0; // metres per second
    double Course = -99.0;
    int Type = 2; // solution type code (single bits, 2 no solution)
    double Baseline[3] = { 0, 0, 0 }; // ECEF dX, dY, dZ reference to rover
    double VectorMatrix[9] = { 0, 0, 0, 0, 0, 0, 0, 0, 0 }; // row by row
};

class CGnssLink {
public:
    virtual ~CGnssLink() = default;
    CString ReferenceId;
    double ReferenceLatitude = 0;
    double ReferenceLongitude = 0;
    double ReferenceHeight = 0; // all three 0: no reference position
    CString DataFormat;
    double DataAge = 99.0;
    int DataCount = 0;
    int DataQuality = 0; // percent
    CString LinkStatus;
};

class CGnssStatus {
public:
    virtual ~CGnssStatus() = default;
    int StatusFlag = 0;
    CString Power[3];
    CString Sensor[6];

    // Power[slot] as volts to one decimal and "V" ("12.3V"), as printf's
    // "%.1fV" writes it in the "C" locale.
    void SetVolts(int slot, double volts);
};

// Satellite systems as NMEA 0183 4.10 numbers them in GSA and GSV.
enum GnssSystem {
    kGnssSystemUnknown = 0,
    kGnssSystemGps = 1, // with the SBAS satellites GPS talkers list
    kGnssSystemGlonass = 2,
    kGnssSystemGalileo = 3,
    kGnssSystemBeidou = 4,
    kGnssSystemQzss = 5,
    kGnssSystemNavic = 6,
};

class CGnssSatellite {
public:
    virtual ~CGnssSatellite() = default;
    // The system the number belongs to (GnssSystem); 0 where the make's
    // numbers are its own and tell the systems apart by themselves.
    int System = 0;
    int Prn = 0;
    int Azimuth = 0;
    int Elevation = 0;
    double Snr = 0; // dB-Hz, 0 when not reported
    int Used = 0;
};

class CGnssSatList {
public:
    virtual ~CGnssSatList() = default;
    double Pdop = 0;
    double Hdop = 0;
    double Vdop = 0;
    int SatellitesUsed = 0;

    void Reset();
    // With `entriesOnly` the DOPs and the count stay; answers the source's
    // entry count.
    int Copy(const CGnssSatList& source, bool entriesOnly);
    void ClearEntries();
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    void Add(const CGnssSatellite& entry);
    CGnssSatellite* GetAt(int index) const;
    void ClearUsed();
    void SetUsed(int prn, int used);
    // The entry of a system's satellite, or null.
    CGnssSatellite* Find(int system, int prn);
    void SortByPrn();

private:
    std::vector<CGnssSatellite> m_entries;
};

// One STR record of an NTRIP (version 1) sourcetable.
class CNtripSource {
public:
    virtual ~CNtripSource() = default;
    // The texts as shown: a caster's UTF-8 in the program's Windows-1252,
    // as far as that holds it (other bytes as they came).
    CString Mountpoint;
    CString Identifier;
    CString Format;
    CString FormatDetails;
    int FormatClass = 0; // 0 other, 1 RTCM 2, 2 RTCM 3, 3 CMR
    int Carrier = 0;
    CString NavSystem;
    CString Network;
    CString Country;
    double Latitude = 0;
    double Longitude = 0;
    int Nmea = 0;
    int Solution = 0;
    // The mount point's bytes exactly as the caster sent them: what a
    // request for it names, since the caster knows it by these.
    CString CasterMountpoint;
    // Takes the caster's bytes of the mount point, and its text as shown.
    void SetCasterMountpoint(std::string_view bytes);

    // The class of a format text: CMR 3, then RTCM 2 1, then RTCM 3 2
    // (case-sensitive substrings, the later test winning).
    static int ClassifyFormat(const CString& format);
    // Fills the entry from a caster's record as it came ("STR;" and its
    // fields, separated by ";"; a line end is ignored). A field in double
    // quotes is the text between them as written (";" and "," included,
    // "" for a quote); in a field without quotes a comma reads as a blank.
    // The texts are shown as Windows-1252 (UTF-8 converted); the mount
    // point is kept as well as the caster's bytes (`CasterMountpoint`).
    // False, and the entry unchanged, for a record cut off before its
    // solution field (the caster closed in mid-record): its last values
    // would be wrong or missing.
    bool ReadRecord(const char* record, size_t length);
};

class CNtripSourceTable {
public:
    virtual ~CNtripSourceTable() = default;
    void Reset() { Clear(); }
    void Clear()
    {
        m_entries.clear();
        m_unusable = 0;
    }
    int Copy(const CNtripSourceTable& source);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The caster's STR records that gave no entry (cut off or malformed),
    // so that the list can say that it is not the whole table.
    int GetUnusableCount() const { return m_unusable; }
    void CountUnusable() { ++m_unusable; }
    CNtripSource* GetAt(int index) const;
    void Add(const CNtripSource& entry);
    // Every entry of exactly that mountpoint takes the other fields (its
    // names stay).
    void Update(const CNtripSource& entry);

private:
    void Classify();
    std::vector<std::unique_ptr<CNtripSource>> m_entries;
    int m_unusable = 0;
};

class CGnssFile {
public:
    CGnssFile() { Time.Set(1979, 1, 1, 0, 0, 0); }
    virtual ~CGnssFile() = default;
    CString Name;
    CGnssTime Time;
    int SizeKb = 0;
    int Current = 0;
};

class CGnssFileList {
public:
    virtual ~CGnssFileList() = default;
    int MemoryTotal = -1; // KB, -1 not reported
    int MemoryFree = -1;

    void Reset();
    void Copy(const CGnssFileList& source);
    void Clear() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    void Add(const CGnssFile& entry);
    CGnssFile* GetAt(int index) const;
    // Marks the entry of that name (ignoring case) as current, the rest not.
    void SetCurrent(const CString& name);
    // The name of the (last) current entry, else empty.
    void GetCurrentName(CString& name) const;

private:
    std::vector<std::unique_ptr<CGnssFile>> m_entries;
};

class CGnssLband {
public:
    virtual ~CGnssLband() = default;
    double FrequencySet = 0; // Hz
    double FrequencyMeasured = 0;
    int DataRate = 0;
    double SignalLevel = 0;
    double LockTime = 0;
    CString TrackingStatus;
    CString Service;
    CString ServiceId;
    CString SerialNumber;
    CString VbsSubscription;
    CGnssTime VbsExpiry;
    CString HpSubscription;
    CGnssTime HpExpiry;
    CString HpStatus;
    CString HpSolution;
    int HpProcessBytes = 0;
    int HpStations[6] = { 0, 0, 0, 0, 0, 0 };
    CString VbsStatus;
    int ProcessBytes = 0;
    int GoodData = 0;
    int BadData = 0;

    void Reset() { *this = CGnssLband(); }
    void Copy(const CGnssLband& source) { *this = source; }
};

class CGnssData {
public:
    CGnssData();
    virtual ~CGnssData();
    CGnssData(const CGnssData&) = delete;
    CGnssData& operator=(const CGnssData&) = delete;

    int UpdateKind = 1; // 1: a regular solution and status update

    void Reset();
    void Copy(const CGnssData& source);
    // Brings `destination`, which only these calls write, up to this
    // record: the solution, the satellites and the update kind always, the
    // link, status, sourcetable, files and L-band service when their
    // accessor was called since the last call (all after construction,
    // Reset or Copy). A driver publishes many times a second and most
    // lines change one part; the texts and lists of the others stay.
    // A part's pointer taken before a call is taken again before the part
    // is changed after it.
    void CopyChangedTo(CGnssData& destination);

    CGnssSolution* GetSolution() { return &m_solution; }
    CGnssLink* GetLink()
    {
        m_changed |= kLinkPart;
        return &m_link;
    }
    CGnssStatus* GetStatus()
    {
        m_changed |= kStatusPart;
        return &m_status;
    }
    CGnssSatList* GetSatList() { return &m_satellites; }
    CNtripSourceTable* GetSourceTable()
    {
        m_changed |= kSourceTablePart;
        return &m_sourceTable;
    }
    CGnssFileList* GetFileList()
    {
        m_changed |= kFilesPart;
        return &m_files;
    }
    CGnssLband* GetLband()
    {
        m_changed |= kLbandPart;
        return &m_lband;
    }

    // No position: type 2, DOPs and satellites used 0.
    void ClearSolution();
    // A corrected solution whose corrections are older than `ageLimit`
    // seconds becomes 16 (No Link), when the required type depends on a
    // correction link (32, 128, 2048 and the RTK fixed codes).
    void DemoteStaleSolution(int requiredType, double ageLimit);

private:
    enum : unsigned {
        kLinkPart = 1,
        kStatusPart = 2,
        kSourceTablePart = 4,
        kFilesPart = 8,
        kLbandPart = 16,
        kAllParts = 31
    };
    // The parts whose accessor was called since the last CopyChangedTo.
    unsigned m_changed = kAllParts;
    CGnssSolution m_solution;
    CGnssLink m_link;
    CGnssStatus m_status;
    CGnssSatList m_satellites;
    CNtripSourceTable m_sourceTable;
    CGnssFileList m_files;
    CGnssLband m_lband;
};
