/*
 * Keeps the list of GNSS profiles and a working copy, m_current, and carries them to and from the
 * settings file. Load reads each section into the working copy and appends it to the list.
 * SelectProfile copies an entry out to be edited, and WriteBackCurrent copies the edits back,
 * which Save does first. One index for each kind of profile remembers the chosen entry. The
 * antenna lock keeps GetAntennaHeight from seeing values while a setter or a profile switch
 * changes them.
 */
#include "gnssui/CGnssProfileStore.h"

#include "foundation/LoadStr.h"
#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "platform/base/PathUtil.h"
#include "platform/serial/SerialPort.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "ui/SerialLinkControls.h"
#include "ui/ValueCombo.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Bool members are held as int, like Int; the two differ in how the key is read and written.
enum class Kind { Text, Int, Real, Bool };

// lowest() is the most negative finite number. min() would be the smallest positive one and would
// shut out negative heights and offsets.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();

bool AnyWhole(int) { return true; }
bool NotNegative(int n) { return n >= 0; }
// A count or an interval that must be at least one (epochs, seconds).
bool AtLeastOne(int n) { return n >= 1; }
// A solution needs three satellites at the least.
bool AtLeastThreeSatellites(int n) { return n >= 3; }
// The smallest decimal greater than zero: a distance or a standard
// deviation of 0 would accept nothing, or record at every epoch.
constexpr double kAboveZero = std::numeric_limits<double>::denorm_min();
// The kinds also serve as bits in a model's KindMask, but a profile must be exactly one of them.
bool IsProfileKind(int kind) { return kind == kGnssRover || kind == kGnssReference || kind == kGnssDemo; }
// The positions of a model's port and flow-control flags.
bool IsPortPosition(int position) { return position >= 0 && position <= 3; }
// The upper limits of both position tests go with the counts 4 and 8 that ValidateAgainstModel
// passes to FirstSetFlag; change them together.
bool IsFlowPosition(int position) { return position >= 0 && position <= 7; }
// 0 searches the rates the receiver may answer at.
bool IsProfileBaud(int baud) { return baud == 0 || IsBaudRateSupported(baud); }
// The three tolerance sets.
bool IsToleranceSet(int set) { return set >= 0 && set <= 2; }
bool IsElevationMask(int degrees) { return degrees >= 0 && degrees <= 90; }

// One settings key of a profile, in the order the section holds them, with
// the values the program can use: whole numbers that `Usable` takes,
// decimals from `Low` to `High`.
struct Field {
    const char* Key;
    Kind Type;
    // Bytes from the start of GnssProfile. ReadFields and WriteFields add this to the object's
    // address and cast by Type, so Type must match the member's real type or neighbouring memory
    // is touched.
    size_t Offset;
    size_t Width; // texts: bytes of the field
    bool (*Usable)(int) = AnyWhole;
    double Low = kLowest;
    double High = kHighest;
};

// The member's name becomes the key in the file, so renaming a member cuts it off from the values
// already saved.
#define KW_TEXT(name) { #name, Kind::Text, offsetof(GnssProfile, name), sizeof(GnssProfile::name) }
#define KW_INT(name, usable) { #name, Kind::Int, offsetof(GnssProfile, name), 0, usable }
// AnyWhole only fills the place before the two limits; ReadFields does not use it for decimals.
#define KW_REAL(name, low, high) { #name, Kind::Real, offsetof(GnssProfile, name), 0, AnyWhole, low, high }
#define KW_BOOL(name) { #name, Kind::Bool, offsetof(GnssProfile, name), 0 }

// The keys before the modem commands. The antenna's height and offsets and
// the reference position may be any finite number.
const Field kHead[] = {
    KW_TEXT(GNSSProfile), KW_TEXT(GNSSModel), KW_INT(GNSSMode, IsProfileKind), KW_INT(GNSSPort, IsPortPosition),
    KW_INT(Port, IsLinkPort), KW_INT(Baud, IsProfileBaud), KW_INT(Parity, IsLinkParity),
    KW_INT(DataBits, IsLinkDataBits), KW_INT(StopBits, IsLinkStopBits), KW_INT(Flow, IsFlowPosition),
    KW_TEXT(BluetoothName), KW_TEXT(BluetoothAddress), KW_TEXT(BluetoothPIN), KW_TEXT(BluetoothParameter),
    KW_TEXT(AntennaModel), KW_REAL(AntennaHeight, kLowest, kHighest), KW_TEXT(AntennaDesc),
    KW_REAL(AntennaAPCL1, kLowest, kHighest), KW_REAL(AntennaARPHorz, kLowest, kHighest),
    KW_REAL(AntennaARPVert, kLowest, kHighest), KW_TEXT(ReferenceDesc), KW_INT(ReferenceID, NotNegative),
    KW_REAL(ReferenceLatitude, -90.0, 90.0), KW_REAL(ReferenceLongitude, -360.0, 360.0),
    KW_REAL(ReferenceHeight, kLowest, kHighest), KW_INT(CorrectionMode, NotNegative),
    KW_INT(CorrectionPort, IsPortPosition), KW_INT(CorrectionBaud, IsProfileBaud),
    KW_INT(CorrectionParity, IsLinkParity), KW_INT(CorrectionDataBits, IsLinkDataBits),
    KW_INT(CorrectionStopBits, IsLinkStopBits), KW_INT(CorrectionFlow, IsFlowPosition),
    KW_INT(CorrectionType, NotNegative), KW_INT(CorrectionRTCMVersion, NotNegative), KW_INT(RadioModel, NotNegative),
    KW_INT(RadioChannel, NotNegative), KW_REAL(RadioFrequency, 0.0, kHighest), KW_INT(RadioRate, NotNegative),
    KW_INT(RadioProtocol, NotNegative), KW_INT(RadioPower, NotNegative), KW_INT(MobileModel, NotNegative),
    KW_INT(MobileMode, NotNegative), KW_TEXT(MobileDialNumber), KW_INT(MobileDialDelay, NotNegative),
    KW_INT(MobileDialRetry, NotNegative),
};

// From the dial command to the L-band mode.
const Field kMiddle[] = {
    KW_TEXT(MobileATDial), KW_TEXT(MobileATHangup), KW_TEXT(MobileATEscape), KW_TEXT(GSMPIN),
    KW_INT(GSMDataRate, NotNegative), KW_INT(GSMProtocol, NotNegative), KW_INT(GSMElement, NotNegative),
    KW_INT(GSMBand, NotNegative), KW_TEXT(InternetAPN), KW_TEXT(InternetUsername), KW_TEXT(InternetPassword),
    KW_TEXT(NTRIPIPAddress), KW_TEXT(NTRIPPort), KW_TEXT(NTRIPUsername), KW_TEXT(NTRIPPassword),
    KW_TEXT(NTRIPMountpoint), KW_INT(NTRIPFormat, NotNegative), KW_BOOL(NTRIPNMEA), KW_INT(GPRSNetwork, NotNegative),
    KW_TEXT(GPRSIPAddress), KW_TEXT(GPRSPort), KW_TEXT(GPRSID1), KW_TEXT(GPRSID2), KW_INT(OmniStarMode, NotNegative),
};

// The tables are split where arrays come in, because array elements need numbered keys. A section
// holds kHead, five MobileATInit keys, kMiddle, ten Omnistar keys, kTail and then the tolerance
// sets.
const Field kTail[] = {
    KW_TEXT(RawLoggingFilename), KW_REAL(RawLoggingRate, 0.0, kHighest), KW_BOOL(RawLoggingActive),
    KW_BOOL(AutoRecordMode), KW_REAL(AutoRecordDistance, kAboveZero, kHighest), KW_INT(AutoRecordTime, AtLeastOne),
    KW_INT(Tolerance, IsToleranceSet),
};

#undef KW_TEXT
#undef KW_INT
#undef KW_REAL
#undef KW_BOOL

// Seconds for 4 to 8 satellites: index 0 belongs to the key ending in PPTime4SV, index 4 to
// PPTime8SV.
const int kPPTimeDefaults[5] = { 30, 25, 20, 15, 10 };

// The caller must pass 0 to 2, since the index goes into kSets unchecked. The sets run from the
// loosest to the tightest: 5 m, 0.1 m and 0.03 m.
GnssTolerance DefaultTolerance(int set)
{
    static const struct {
        UINT Id;
        const char* English;
        int Solution;
        double StdDev;
    } kSets[3] = { { 26512, "Autonomous", 8, 5.0 }, { 26518, "RTK Float", 2048, 0.1 },
        { 26520, "RTK Fixed", 32768, 0.03 } };
    GnssTolerance t {};
    GnssSetText(t.Desc, LoadStr(kSets[set].Id, kSets[set].English));
    t.RealTime = 1;
    t.Observations = 5;
    t.Solution = kSets[set].Solution;
    t.SVs = 5;
    t.SVMask = 10;
    t.PDOP = 4.0;
    t.RefID = 0;
    t.StdDevHorz = kSets[set].StdDev;
    t.StdDevVert = kSets[set].StdDev;
    t.Time = 5;
    t.PostProcess = 0;
    t.PPUsage = 0;
    for (int i = 0; i < 5; ++i)
        t.PPTime[i] = kPPTimeDefaults[i];
    return t;
}

// Members not set here stay zero or empty, such as GNSSPort and Parity. The result also supplies
// the fallback for each table key in ReadProfile, so a change here alters how old files with
// unusable entries are read.
GnssProfile DefaultProfile()
{
    GnssProfile p {};
    GnssSetText(p.GNSSModel, "NMEA");
    p.GNSSMode = 1;
    p.Port = 1;
    p.Baud = 38400;
    p.DataBits = 8;
    p.StopBits = 1;
    GnssSetText(p.AntennaModel, "User Defined");
    p.ReferenceID = 1;
    p.CorrectionMode = 1;
    p.CorrectionPort = 1;
    p.CorrectionBaud = 38400;
    p.CorrectionDataBits = 8;
    p.CorrectionStopBits = 1;
    p.CorrectionType = 11;
    p.CorrectionRTCMVersion = 5;
    p.MobileMode = 1;
    p.MobileDialDelay = 1;
    p.MobileDialRetry = 3;
    p.OmniStarMode = 1;
    p.RawLoggingRate = 10.0;
    p.Tolerance = 0;
    for (int i = 0; i < 3; ++i)
        p.Tolerances[i] = DefaultTolerance(i);
    p.AutoRecordMode = 1;
    p.AutoRecordDistance = 5.0;
    p.AutoRecordTime = 5;
    return p;
}

// A missing or empty key: a whole number reads 0; a decimal keeps its
// built-in default (an absent antenna height is 0 m, never the no-value
// mark). An entry the program cannot use keeps the built-in default and is
// named; a decimal must be a finite number ("nan", "inf" or an overflow
// would pass every tolerance test or make every height undefined).
void ReadFields(GnssProfile& p, const GnssProfile& defaults, const char* section, const Field* fields, size_t n,
    CSettingsFileCheck& check)
{
    char* base = reinterpret_cast<char*>(&p);
    const char* def = reinterpret_cast<const char*>(&defaults);
    for (size_t i = 0; i < n; ++i) {
        const Field& f = fields[i];
        switch (f.Type) {
        case Kind::Text:
            // The text is cut to the field's width, and a null result is stored as empty text.
            GnssSetText(base + f.Offset, f.Width, cogo_ini_get(section, f.Key));
            break;
        case Kind::Int: {
            // A 0 a save writes for a value never set reads as none, where
            // the key can hold it; where it cannot, a 0 is named and the
            // default kept, as a missing key keeps it.
            const int fallback = *reinterpret_cast<const int*>(def + f.Offset);
            // ReferenceID can hold 0, so a missing key reads 0 although the default is 1.
            // AutoRecordTime cannot, so a missing key gives its default of 5.
            const int absent = f.Usable == nullptr || f.Usable(0) ? 0 : fallback;
            *reinterpret_cast<int*>(base + f.Offset) = check.IntValue(section, f.Key, f.Usable, fallback, absent);
            break;
        }
        case Kind::Bool:
            *reinterpret_cast<int*>(base + f.Offset) = cogo_ini_get_bool(section, f.Key);
            break;
        case Kind::Real: {
            const double fallback = *reinterpret_cast<const double*>(def + f.Offset);
            *reinterpret_cast<double*>(base + f.Offset)
                = check.RealValue(section, f.Key, f.Low, f.High, fallback, fallback);
            break;
        }
        }
    }
}

// The counterpart of ReadFields over the same tables, so a field added to a table is both saved
// and loaded.
void WriteFields(const GnssProfile& p, const char* section, const Field* fields, size_t n)
{
    const char* base = reinterpret_cast<const char*>(&p);
    for (size_t i = 0; i < n; ++i) {
        const Field& f = fields[i];
        switch (f.Type) {
        case Kind::Text:
            cogo_ini_set(section, f.Key, base + f.Offset);
            break;
        case Kind::Int:
            cogo_ini_set_int(section, f.Key, *reinterpret_cast<const int*>(base + f.Offset));
            break;
        case Kind::Bool:
            cogo_ini_set_bool(section, f.Key, *reinterpret_cast<const int*>(base + f.Offset));
            break;
        case Kind::Real:
            cogo_ini_set_double(section, f.Key, *reinterpret_cast<const double*>(base + f.Offset));
            break;
        }
    }
}

// The format must take exactly one int: "GNSS%02d" gives GNSS07 for 7 and GNSS100 for 100.
CString Key(const char* format, int n)
{
    CString key;
    key.Format(format, n);
    return key;
}

// Sets are numbered from 1 in the file: set 0 with "PDOP" gives Tolerance1PDOP.
CString ToleranceKey(int set, const char* name)
{
    CString key;
    key.Format("Tolerance%d%s", set + 1, name);
    return key;
}

int ViewDebug()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetViewDebug() : 0;
}

// The raw solution code of a tolerance's solution type.
const char* SolutionCode(int solution)
{
    // Several types share a code: the four fixed RTK types all give "4". Types not listed, such as
    // 2 and 4, give an empty code.
    switch (solution) {
    case 8:
        return "2";
    case 64:
        return "7";
    case 32:
    case 128:
    case 256:
    case 512:
    case 1024:
        return "6";
    case 2048:
        return "3";
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return "4";
    default:
        return "";
    }
}

// The first position in [0, count) whose flag is set; `value` unchanged
// when it is set itself or none is.
int FirstSetFlag(const char* flags, int value, int count)
{
    // With flags "0110" and a count of 4, a value of 2 stays 2, while 3 becomes 1.
    if (CGnssProfileStore::IsFlagSet(flags, value))
        return value;
    for (int i = 0; i < count; ++i)
        if (CGnssProfileStore::IsFlagSet(flags, i))
            return i;
    return value;
}

} // namespace

// Fills a fixed-width text field and leaves it terminated: "ABCDE" in a field of 4 bytes becomes
// "ABC". The text must not lie inside the field itself, because memcpy does not allow overlap.
void GnssSetText(char* field, size_t width, const char* text)
{
    if (width == 0)
        return;
    if (text == nullptr)
        text = "";
    size_t n = strnlen(text, width - 1);
    memcpy(field, text, n);
    // Clearing the rest ends the text and leaves nothing of a longer one that stood there before.
    memset(field + n, 0, width - n);
}

CGnssProfileStore::CGnssProfileStore()
{
    SetDefaults();
}

CGnssProfileStore::~CGnssProfileStore()
{
    ClearProfiles();
}

// Resets the working profile and the remembered positions; the list and the current model stay as
// they are. The defaults are built before the lock is taken, so it is held only for the copy.
void CGnssProfileStore::SetDefaults()
{
    const GnssProfile defaults = DefaultProfile();
    std::lock_guard<std::mutex> lock(m_antennaLock);
    m_current.Profile = defaults;
    m_demoIndex = m_roverIndex = m_referenceIndex = 0;
}

// Returns a reference so that callers can change the index through it. An unknown kind gives
// m_noIndex, set to -1 each time; callers recognise it by its address, not its value.
int& CGnssProfileStore::KindIndex(int kind)
{
    switch (kind) {
    case kGnssRover:
        return m_roverIndex;
    case kGnssReference:
        return m_referenceIndex;
    case kGnssDemo:
        return m_demoIndex;
    default:
        m_noIndex = -1;
        return m_noIndex;
    }
}

// The pointer belongs to the list and is good only until that entry is deleted.
const GnssProfile* CGnssProfileStore::GetProfileAt(int position) const
{
    if (position < 0 || position >= GetProfileCount())
        return nullptr;
    return m_profiles[static_cast<size_t>(position)];
}

// Appends to the list without clearing it, so loading twice needs ClearProfiles in between. When
// the file cannot be opened, the list and the working copy stay untouched.
void CGnssProfileStore::Load(CSettingsFileCheck& check)
{
    // The file the application writes: its folder, the name found
    // regardless of case.
    CKestrelwickApp* app = GetApp();
    const CString path = app != nullptr ? app->GetSettingsFilePath() : ApplicationFolder() + "/Bramcot.ini";
    cogo_ini_set_file(path);
    if (!cogo_ini_open_read()) {
        cogo_ini_free();
        return;
    }
    cogo_ini_load_all();
    check.NoteLongLines();
    if (app != nullptr)
        app->ReadInstrumentTypeEntry(check);
    // Every numbered section is read, so a gap in the numbering drops
    // nothing; the next save numbers them anew. They are read also when
    // [INSTRUMENT] is missing, and past GNSS99 while they go on: the next
    // save would otherwise write the file without them.
    std::vector<int> positionOfSection(1, -1);
    // The vector starts with one unused element, so a section number is its own index. With only
    // GNSS01 and GNSS03 present, element 1 holds position 0, element 2 holds -1 and element 3
    // holds position 1.
    for (int n = 1; n <= 99 || cogo_ini_find_section(Key("GNSS%02d", n)); ++n) {
        positionOfSection.push_back(-1);
        CString section = Key("GNSS%02d", n);
        if (!cogo_ini_find_section(section))
            continue;
        ReadProfile(section, check);
        GnssProfile& p = m_current.Profile;
        // The name is copied out first because AddProfile writes it back into the same field, and
        // source and target must not overlap.
        char name[sizeof p.GNSSProfile];
        memcpy(name, p.GNSSProfile, sizeof name);
        // Must precede AddProfile: the count before the append is the position the new entry will
        // take.
        positionOfSection[static_cast<size_t>(n)] = GetProfileCount();
        AddProfile(name, p.GNSSMode);
    }
    // The remembered profiles name their sections: after a gap, a section's
    // profile stands at another list position. A section number that is no
    // whole number is named and remembers none.
    auto remembered = [&](const char* key) {
        const int n = check.IntValue("INSTRUMENT", key, nullptr, 0, 0);
        if (n >= 1 && static_cast<size_t>(n) < positionOfSection.size()
            && positionOfSection[static_cast<size_t>(n)] >= 0)
            return positionOfSection[static_cast<size_t>(n)];
        // A missing key reads 0 and so gives -1, no profile; Save turns that back into 0.
        return n - 1;
    };
    // These come after the loop because each AddProfile selects its profile and so moves the index
    // of its kind.
    m_demoIndex = remembered("GNSSProfileDem");
    m_roverIndex = remembered("GNSSProfileRov");
    m_referenceIndex = remembered("GNSSProfileRef");
    cogo_ini_free();
}

// Overwrites the working copy, one key at a time in the order Save writes them. Load then puts it
// into the list.
void CGnssProfileStore::ReadProfile(const char* section, CSettingsFileCheck& check)
{
    static const GnssProfile defaults = DefaultProfile();
    // Held for the whole read. The mutex is not recursive, so nothing called from here may take it
    // again.
    std::lock_guard<std::mutex> lock(m_antennaLock);
    GnssProfile& p = m_current.Profile;
    ReadFields(p, defaults, section, kHead, std::size(kHead), check);
    for (int i = 0; i < 5; ++i)
        GnssSetText(p.MobileATInit[i], cogo_ini_get(section, Key("MobileATInit%d", i + 1)));
    ReadFields(p, defaults, section, kMiddle, std::size(kMiddle), check);
    for (int i = 0; i < 10; ++i)
        p.Omnistar[i] = check.IntValue(section, Key("Omnistar%02d", i + 1), nullptr, 0, 0);
    ReadFields(p, defaults, section, kTail, std::size(kTail), check);
    for (int s = 0; s < 3; ++s) {
        GnssTolerance& t = p.Tolerances[s];
        const GnssTolerance& d = defaults.Tolerances[s];
        // The fallback serves an entry that cannot be used, and a missing key reads 0. An SVMask
        // of 95 becomes 10, but an absent one becomes 0.
        auto count = [&](const char* name, bool (*usable)(int), int fallback) {
            return check.IntValue(section, ToleranceKey(s, name), usable, fallback, 0);
        };
        // A count with a least value (the tolerance page's): a 0 is no
        // value a save writes, so it is named, and a missing key keeps the
        // built-in value too.
        auto least = [&](const char* name, bool (*usable)(int), int fallback) {
            return check.IntValue(section, ToleranceKey(s, name), usable, fallback, fallback);
        };
        // Standard deviations above zero, the PDOP at least 1; an absent
        // one keeps its built-in value.
        auto limit = [&](const char* name, double low, double fallback) {
            return check.RealValue(section, ToleranceKey(s, name), low, kHighest, fallback, fallback);
        };
        GnssSetText(t.Desc, cogo_ini_get(section, ToleranceKey(s, "Desc")));
        int realTime = cogo_ini_get_bool(section, ToleranceKey(s, "RealTime"));
        // -1 stands for a missing key. The replacement is the built-in value, 1 here and 0 for
        // PostProcess below.
        t.RealTime = realTime == -1 ? 1 : realTime;
        t.Observations = least("Observations", AtLeastOne, d.Observations);
        t.Solution = count("Solution", NotNegative, d.Solution);
        t.SVs = least("SVs", AtLeastThreeSatellites, d.SVs);
        t.SVMask = count("SVMask", IsElevationMask, d.SVMask);
        t.PDOP = limit("PDOP", 1.0, d.PDOP);
        t.RefID = count("RefID", NotNegative, d.RefID);
        t.StdDevHorz = limit("StdDevHorz", kAboveZero, d.StdDevHorz);
        t.StdDevVert = limit("StdDevVert", kAboveZero, d.StdDevVert);
        t.Time = least("Time", AtLeastOne, d.Time);
        int postProcess = cogo_ini_get_bool(section, ToleranceKey(s, "PostProcess"));
        t.PostProcess = postProcess == -1 ? 0 : postProcess;
        t.PPUsage = count("PPUsage", NotNegative, d.PPUsage);
        for (int i = 0; i < 5; ++i) {
            CString key;
            // Set 1 and index 0 give Tolerance2PPTime4SV.
            key.Format("Tolerance%dPPTime%dSV", s + 1, i + 4);
            int seconds = check.IntValue(section, key, NotNegative, kPPTimeDefaults[i], 0);
            // A 0 counts as not set: without a time for 6 satellites (index 2), 20 seconds are
            // used.
            t.PPTime[i] = seconds == 0 ? kPPTimeDefaults[i] : seconds;
        }
    }
}

void CGnssProfileStore::Save()
{
    // Comes first so that edits in the working copy reach the list before it is written, and
    // before AddProfile below can rename that copy.
    WriteBackCurrent();
    // The samples take all their settings from the working copy; only name and kind differ. They
    // must be added before the indexes are written, since each AddProfile sets one: demo 0, rover
    // 1, reference 2, saved as 1, 2 and 3.
    if (m_profiles.empty()) {
        AddProfile("Demo Sample", kGnssDemo);
        AddProfile("Rover Sample", kGnssRover);
        AddProfile("Reference Sample", kGnssReference);
    }
    CKestrelwickApp* app = GetApp();
    cogo_ini_set_int("INSTRUMENT", "Type", app != nullptr ? app->GetInstrumentType() : 0);
    cogo_ini_set_int("INSTRUMENT", "GNSSProfileDem", m_demoIndex + 1);
    cogo_ini_set_int("INSTRUMENT", "GNSSProfileRov", m_roverIndex + 1);
    cogo_ini_set_int("INSTRUMENT", "GNSSProfileRef", m_referenceIndex + 1);
    // The writer keeps what the file held, so sections of profiles deleted
    // since the file was read would come back at the next start: they go.
    for (int k = GetProfileCount() + 1; k <= 99 || cogo_ini_find_section(Key("GNSS%02d", k)); ++k)
        cogo_ini_remove_section(Key("GNSS%02d", k));
    // Sections are numbered by list position, which closes gaps and agrees with the index plus one
    // written above.
    int n = 0;
    for (const GnssProfile* p : m_profiles) {
        CString section = Key("GNSS%02d", ++n);
        WriteFields(*p, section, kHead, std::size(kHead));
        for (int i = 0; i < 5; ++i)
            cogo_ini_set(section, Key("MobileATInit%d", i + 1), p->MobileATInit[i]);
        WriteFields(*p, section, kMiddle, std::size(kMiddle));
        for (int i = 0; i < 10; ++i)
            cogo_ini_set_int(section, Key("Omnistar%02d", i + 1), p->Omnistar[i]);
        WriteFields(*p, section, kTail, std::size(kTail));
        // Every tolerance key is written, the post-processing ones too, so
        // the user's edits survive the next start.
        for (int s = 0; s < 3; ++s) {
            const GnssTolerance& t = p->Tolerances[s];
            cogo_ini_set(section, ToleranceKey(s, "Desc"), t.Desc);
            cogo_ini_set_bool(section, ToleranceKey(s, "RealTime"), t.RealTime);
            cogo_ini_set_int(section, ToleranceKey(s, "Observations"), t.Observations);
            cogo_ini_set_int(section, ToleranceKey(s, "Solution"), t.Solution);
            cogo_ini_set_int(section, ToleranceKey(s, "SVs"), t.SVs);
            cogo_ini_set_int(section, ToleranceKey(s, "SVMask"), t.SVMask);
            cogo_ini_set_double(section, ToleranceKey(s, "PDOP"), t.PDOP);
            cogo_ini_set_int(section, ToleranceKey(s, "RefID"), t.RefID);
            cogo_ini_set_double(section, ToleranceKey(s, "StdDevHorz"), t.StdDevHorz);
            cogo_ini_set_double(section, ToleranceKey(s, "StdDevVert"), t.StdDevVert);
            cogo_ini_set_int(section, ToleranceKey(s, "Time"), t.Time);
            cogo_ini_set_bool(section, ToleranceKey(s, "PostProcess"), t.PostProcess);
            cogo_ini_set_int(section, ToleranceKey(s, "PPUsage"), t.PPUsage);
            for (int i = 0; i < 5; ++i) {
                CString key;
                key.Format("Tolerance%dPPTime%dSV", s + 1, i + 4);
                cogo_ini_set_int(section, key, t.PPTime[i]);
            }
        }
    }
}

// The new entry is the working copy under another name and kind, so it inherits the current
// settings. Edits meant for the profile selected before must be written back first, because the
// working copy is taken over here.
void CGnssProfileStore::AddProfile(const char* name, int kind)
{
    GnssProfile& p = m_current.Profile;
    GnssSetText(p.GNSSProfile, name);
    p.GNSSMode = kind;
    // The list owns this copy; DeleteProfile and ClearProfiles free it.
    m_profiles.push_back(new GnssProfile(p));
    SelectProfile(GetProfileCount() - 1);
}

// Replaces the working copy, so edits not yet written back are lost. The entry's own kind decides
// which index remembers it. A position outside the list changes neither profile nor index, but the
// model is still looked up.
void CGnssProfileStore::SelectProfile(int position)
{
    if (const GnssProfile* entry = GetProfileAt(position)) {
        {
            std::lock_guard<std::mutex> lock(m_antennaLock);
            m_current.Profile = *entry;
        }
        int& index = KindIndex(entry->GNSSMode);
        if (&index != &m_noIndex)
            index = position;
    }
    SelectModelByName();
}

void CGnssProfileStore::WriteBackCurrent()
{
    const GnssProfile& p = m_current.Profile;
    int& index = KindIndex(p.GNSSMode);
    if (&index == &m_noIndex)
        return;
    if (index < 0 || index >= GetProfileCount())
        return;
    GnssProfile* entry = m_profiles[static_cast<size_t>(index)];
    // Positions shift when entries are deleted, so the names must agree before the entry is
    // overwritten. A working copy with another name is not written back.
    if (strcmp(entry->GNSSProfile, p.GNSSProfile) == 0)
        *entry = p;
}

// Later entries move down by one: after deleting position 1, the entry from 2 stands at 1. The
// remembered indexes are not adjusted here, so callers have to select again.
void CGnssProfileStore::DeleteProfile(int position)
{
    if (position < 0 || position >= GetProfileCount())
        return;
    delete m_profiles[static_cast<size_t>(position)];
    m_profiles.erase(m_profiles.begin() + position);
}

// The vector holds plain pointers, so clearing it alone would free no profile. The remembered
// indexes are left as they are.
void CGnssProfileStore::ClearProfiles()
{
    for (GnssProfile* p : m_profiles)
        delete p;
    m_profiles.clear();
}

// Each item's value is its position in the whole list, not in the combo: with a rover, a demo and
// a rover, the rover combo holds 0 and 2. The profile selected at the end replaces the working
// copy.
void CGnssProfileStore::FillProfileCombo(CValueCombo* combo, int kind)
{
    combo->ResetContent();
    for (int k = 0; k < GetProfileCount(); ++k)
        if (m_profiles[static_cast<size_t>(k)]->GNSSMode == kind)
            combo->AddItem(m_profiles[static_cast<size_t>(k)]->GNSSProfile, k);
    int& index = KindIndex(kind);
    if (&index == &m_noIndex)
        return;
    combo->SelectValue(index, 0);
    // Takes over what the combo really selected, which need not be the index asked for. With
    // nothing selected the index becomes -1, and SelectProfile leaves the profile alone.
    index = combo->GetSelectedValue();
    if (index < 0)
        index = -1;
    SelectProfile(index);
}

void CGnssProfileStore::FillModelCombo(CValueCombo* combo, int kind)
{
    combo->ResetContent();
    int remembered = -1;
    for (int r = 0; r < kGnssModelCount; ++r) {
        const GnssModelRow* row = GnssModelTableRow(r);
        // Every bit of the kind must be in the row's mask: a mask of 3 lists the row for kind 1
        // but not for kind 4.
        if ((row->KindMask & static_cast<unsigned>(kind)) != static_cast<unsigned>(kind))
            continue;
        combo->AddItem(row->Name, r);
        if (strcmp(row->Name, m_current.Profile.GNSSModel) == 0)
            remembered = r;
    }
    // When the profile's model is not offered for this kind, nothing is selected here and the
    // current model stays.
    if (remembered >= 0) {
        combo->SelectValue(remembered, 1);
        SetModel(static_cast<unsigned>(remembered));
    }
}

// The name must match exactly, including case, and the first match wins. With no match the model
// already held stays in place.
void CGnssProfileStore::SelectModelByName()
{
    for (int r = 0; r < kGnssModelCount; ++r) {
        if (strcmp(GnssModelTableRow(r)->Name, m_current.Profile.GNSSModel) == 0) {
            SetModel(static_cast<unsigned>(r));
            return;
        }
    }
}

// The row is copied, so later changes to the table do not reach the current model until it is set
// again.
void CGnssProfileStore::SetModel(unsigned row)
{
    GnssModelRow* table = GnssModelTableRow(static_cast<int>(row));
    if (table != nullptr && row < static_cast<unsigned>(kGnssModelCount))
        m_current.Model = *table;
    // This widens the row in the shared table, not the copy just taken, so the next FillModelCombo
    // offers it for both kinds.
    if (table != nullptr && ViewDebug() == 1 && strcmp(m_current.Model.Make, "NMEA") == 0)
        table->KindMask = kGnssRover | kGnssReference;
}

// Flags are a text of digits by position: "0101" gives 1 at position 1 and 0 at position 2.
// Positions past the end count as not set, so a short text needs no padding.
int CGnssProfileStore::IsFlagSet(const char* flags, int position)
{
    if (flags == nullptr || position < 0)
        return 0;
    size_t length = strlen(flags);
    return static_cast<size_t>(position) < length && flags[position] == '1' ? 1 : 0;
}

// Brings the working copy within what m_current.Model offers, so the model must be chosen first.
// The list entry changes only when WriteBackCurrent runs.
void CGnssProfileStore::ValidateAgainstModel()
{
    GnssProfile& p = m_current.Profile;
    const GnssModelRow& m = m_current.Model;
    p.GNSSPort = FirstSetFlag(m.PortFlags, p.GNSSPort, 4);
    p.CorrectionPort = FirstSetFlag(m.CorrectionPortFlags, p.CorrectionPort, 4);
    p.CorrectionFlow = FirstSetFlag(m.FlowFlags, p.CorrectionFlow, 8);
    if (m.RawLogging == 0 && ViewDebug() == 0 && p.Tolerance >= 0 && p.Tolerance <= 2)
        p.Tolerances[p.Tolerance].PostProcess = 0;
    for (GnssTolerance& t : p.Tolerances) {
        if (p.GNSSMode == kGnssReference) {
            // A reference station's sets all take Autonomous (8), whatever the model's mask says.
            t.Solution = 8;
            continue;
        }
        unsigned solution = static_cast<unsigned>(t.Solution);
        // True when the solution has no bit outside the mask. With a mask of 40 (8 + 32), 32 is
        // kept, while 2048 has to be replaced and ends as 32.
        if ((solution & ~m.SolutionMask) == 0)
            continue;
        int chosen = 0;
        // Tried from the strictest fixed solution down to float, so the replacement is the best
        // RTK type the model has.
        for (unsigned candidate : { 32768u, 16384u, 8192u, 4096u, 2048u }) {
            if (m.SolutionMask & candidate) {
                chosen = static_cast<int>(candidate);
                break;
            }
        }
        // Without any RTK type, DGPS is taken if offered, otherwise Autonomous.
        if (chosen == 0)
            chosen = (m.SolutionMask & 32u) ? 32 : 8;
        t.Solution = chosen;
    }
    if (static_cast<unsigned>(p.CorrectionMode) & ~m.CorrectionModes)
        p.CorrectionMode = 1;
    if (static_cast<unsigned>(p.RadioModel) & ~m.RadioMask) {
        // 1 remains when the model offers none of the candidates. Their order is a preference, not
        // numeric: 16384 comes first.
        int chosen = 1;
        for (unsigned candidate :
            { 16384u, 4u, 2u, 8u, 32u, 64u, 128u, 256u, 512u, 1024u, 2048u, 4096u, 8192u }) {
            if (m.RadioMask & candidate) {
                chosen = static_cast<int>(candidate);
                break;
            }
        }
        p.RadioModel = chosen;
    }
}

// Mode 0 gives the height as entered. Modes 1 and 2 treat it as a slant measurement, reduce it to
// the vertical and add the vertical offset, mode 1 the L1 offset too. With 1.3 m and offsets of
// 500 horizontal, 50 vertical and 100 for L1, the vertical is 1.2 m, so mode 2 gives 1.25 and mode
// 1 gives 1.35.
double CGnssProfileStore::GetAntennaHeight(int mode) const
{
    double h, r, v, l1;
    {
        // The four values are copied together under the lock, so they belong to one state; the
        // sums need no lock.
        std::lock_guard<std::mutex> lock(m_antennaLock);
        const GnssProfile& p = m_current.Profile;
        h = p.AntennaHeight;
        // The offsets are stored in thousandths of a metre, the height in metres.
        r = p.AntennaARPHorz / 1000.0;
        v = p.AntennaARPVert / 1000.0;
        l1 = p.AntennaAPCL1 / 1000.0;
    }
    if (mode == 0)
        return h;
    double d = h * h - r * r;
    if (mode != 1 && mode != 2)
        return 0;
    // A slant shorter than the horizontal offset forms no triangle; 0 is returned instead of the
    // root of a negative number.
    if (d < 0)
        return 0;
    return std::sqrt(d) + v + (mode == 1 ? l1 : 0.0);
}

void CGnssProfileStore::SetAntennaHeight(double metres)
{
    std::lock_guard<std::mutex> lock(m_antennaLock);
    m_current.Profile.AntennaHeight = metres;
}

// Takes the offsets in thousandths of a metre, as stored. One lock covers all three, so a reader
// cannot get a mixture of two antennas.
void CGnssProfileStore::SetAntennaOffsets(double l1PhaseCentre, double arpHorizontal, double arpVertical)
{
    std::lock_guard<std::mutex> lock(m_antennaLock);
    GnssProfile& p = m_current.Profile;
    p.AntennaAPCL1 = l1PhaseCentre;
    p.AntennaARPHorz = arpHorizontal;
    p.AntennaARPVert = arpVertical;
}

// Records the tolerance in use in the raw file, but only when its text differs from the last note
// written.
void CGnssProfileStore::WriteToleranceNote()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    const GnssProfile& p = m_current.Profile;
    // A choice outside 0 to 2 falls back to the first set.
    int index = p.Tolerance >= 0 && p.Tolerance <= 2 ? p.Tolerance : 0;
    const GnssTolerance& t = p.Tolerances[index];
    CUnitsSettings* units = app->GetUnitsSettings();
    CString note;
    note.Format("GPS Tolerance: Sol=%s,Elev=%d,PDOP=%.1f,SVs=%d,RefID=%d,HRMS=%.3f,VRMS=%.3f,Obs=%d,Time=%d",
        SolutionCode(t.Solution), t.SVMask, t.PDOP, t.SVs, t.RefID,
        units->ConvertDistance(t.StdDevHorz, CUnitsSettings::kUnitMetre, 0),
        units->ConvertDistance(t.StdDevVert, CUnitsSettings::kUnitMetre, 0), t.Observations, t.Time);
    // The rounded text is compared, so a PDOP going from 4.02 to 4.04 prints 4.0 both times and
    // adds no note.
    if (note == m_lastToleranceNote)
        return;
    app->GetRawFile()->WriteNote(note);
    m_lastToleranceNote = note;
}
