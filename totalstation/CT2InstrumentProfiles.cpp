// The instrument profiles: the list, the current profile, and their
// sections in the shared settings file "Bramcot.ini".
#include "totalstation/CT2Instrument.h"

#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "platform/base/PathUtil.h"
#include "platform/serial/SerialPort.h"
#include "shell/KestrelwickApp.h"
#include "ui/SerialLinkControls.h"
#include "ui/ValueCombo.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

const char kInstrumentSection[] = "INSTRUMENT";
// Sections are looked for up to this position.
constexpr int kMaxProfiles = 999;

// The hand-held controllers the program knows (0 a desktop); any other
// code has no internal radio and is named.
bool IsControllerKind(int kind)
{
    return kind >= 0 && kind <= 8;
}

template <size_t N>
void CopyCut(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text != nullptr ? text : "");
}

CString SectionName(int position)
{
    CString name;
    name.Format("%s%02d", "TOTALSTATION", position);
    return name;
}

CString PortKey(int port, const char* key)
{
    CString name;
    name.Format("Port%d%s", port, key);
    return name;
}

} // namespace

namespace {

// A fresh profile: what an entry the program cannot use is replaced by.
T2Profile FreshProfile()
{
    T2Profile p;
    std::memset(&p, 0, sizeof p);
    for (T2PortSettings& port : p.Ports) {
        port.port = 1;
        port.baud = 9600;
        port.dataBits = 8;
        port.stopBits = 1;
        port.parity = 0;
    }
    p.Search.SearchMode = 0;
    p.Search.SearchRangeHorz = 30.0;
    p.Search.SearchRangeVert = 30.0;
    p.Search.SearchCenterHorz = 0.0;
    p.Search.SearchCenterVert = 90.0;
    p.Radio = { 1, 1, 1, 1 };
    p.EDMMode = 0;
    p.EDMTimeOut = -1;
    p.EGLLevel = 3;
    p.EDMDistMin = 0.0;
    p.EDMDistMax = 10000.0;
    p.EDMDistStdDev = 0.01;
    p.ToleranceHorzAngle = 30.0;
    p.ToleranceVertAngle = 30.0;
    p.ToleranceDistance = 0.01;
    p.UserAtInstrument = 1;
    p.PrismOffsetApply = 1;
    return p;
}

// What a missing entry reads as: 0 for a whole number, the no-value mark for
// a decimal (cogo_ini_get_int, cogo_ini_get_double).
constexpr int kAbsentInt = 0;
constexpr double kAbsentReal = -99999999.0;
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();

bool AnyWhole(int) { return true; }
bool NotNegative(int n) { return n >= 0; }
// The model's EDM modes are numbered 0 to 9.
bool IsEdmMode(int mode) { return mode >= 0 && mode <= 9; }
// Seconds; -1 and 0 leave the wait to the model.
bool IsEdmTimeOut(int seconds) { return seconds >= -1; }
bool IsGuideLightLevel(int level) { return level >= 1 && level <= 3; }

// The five line settings of one port, under the keys `key` makes.
template <typename KeyOf>
void ReadPortLine(CSettingsFileCheck& check, const char* section, KeyOf key, const T2PortSettings& fresh,
    T2PortSettings& port)
{
    port.port = check.IntValue(section, key("Port"), IsLinkPort, fresh.port, kAbsentInt);
    port.baud = check.IntValue(section, key("Baud"), IsBaudRateSupported, fresh.baud, kAbsentInt);
    port.parity = check.IntValue(section, key("Parity"), IsLinkParity, fresh.parity, kAbsentInt);
    port.dataBits = check.IntValue(section, key("DataBits"), IsLinkDataBits, fresh.dataBits, kAbsentInt);
    port.stopBits = check.IntValue(section, key("StopBits"), IsLinkStopBits, fresh.stopBits, kAbsentInt);
}

} // namespace

void CT2Instrument::ResetProfileDefaults()
{
    m_currentProfile = FreshProfile();
}

void CT2Instrument::ReadProfile(T2Profile* profile, const char* section, CSettingsFileCheck& check)
{
    if (profile == nullptr || section == nullptr)
        return;
    static const T2Profile fresh = FreshProfile();
    T2Profile& p = *profile;
    // A whole number, or a finite decimal from low to high; an entry outside
    // keeps the fresh profile's value and is named.
    auto whole = [&](const char* key, bool (*usable)(int), int T2Profile::*field) {
        p.*field = check.IntValue(section, key, usable, fresh.*field, kAbsentInt);
    };
    auto real = [&](const char* key, double low, double high, double fallback) {
        return check.RealValue(section, key, low, high, fallback, kAbsentReal);
    };
    CopyCut(p.Profile, cogo_ini_get(section, "Profile"));
    whole("Make&Model", AnyWhole, &T2Profile::MakeAndModel);
    if (cogo_ini_get(section, "Port")[0] == '\0') {
        for (int i = 0; i < 2; ++i) {
            T2PortSettings& port = p.Ports[i];
            ReadPortLine(check, section, [i](const char* key) { return PortKey(i + 1, key); }, fresh.Ports[i], port);
            CopyCut(port.BluetoothName, cogo_ini_get(section, PortKey(i + 1, "BluetoothName")));
            CopyCut(port.BluetoothAddress, cogo_ini_get(section, PortKey(i + 1, "BluetoothAddress")));
            CopyCut(port.BluetoothPIN, cogo_ini_get(section, PortKey(i + 1, "BluetoothPIN")));
            CopyCut(port.BluetoothParameter, cogo_ini_get(section, PortKey(i + 1, "BluetoothParameter")));
        }
    } else {
        // The older layout: one port, the instrument's.
        ReadPortLine(check, section, [](const char* key) { return CString(key); }, fresh.Ports[0], p.Ports[0]);
    }
    // Offsets and heights a position is reduced by: any finite number.
    p.PrismOffsetFS = real("PrismOffsetFS", kLowest, kHighest, fresh.PrismOffsetFS);
    p.PrismOffsetBS = real("PrismOffsetBS", kLowest, kHighest, fresh.PrismOffsetBS);
    p.PrismOffsetRL = real("PrismOffsetRL", kLowest, kHighest, fresh.PrismOffsetRL);
    p.PrismOffsetApply = cogo_ini_get_bool(section, "PrismOffsetApply");
    whole("EDMMode", IsEdmMode, &T2Profile::EDMMode);
    whole("EDMTimeOut", IsEdmTimeOut, &T2Profile::EDMTimeOut);
    whole("EGLLevel", IsGuideLightLevel, &T2Profile::EGLLevel);
    // Distance limits and tolerances: no less than zero.
    p.EDMDistMin = real("EDMDistMin", 0.0, kHighest, fresh.EDMDistMin);
    p.EDMDistMax = real("EDMDistMax", 0.0, kHighest, fresh.EDMDistMax);
    p.EDMDistStdDev = real("EDMDistStdDev", 0.0, kHighest, fresh.EDMDistStdDev);
    p.ToleranceHorzAngle = real("ToleranceHorzAngle", 0.0, kHighest, fresh.ToleranceHorzAngle);
    p.ToleranceVertAngle = real("ToleranceVertAngle", 0.0, kHighest, fresh.ToleranceVertAngle);
    p.ToleranceDistance = real("ToleranceDistance", 0.0, kHighest, fresh.ToleranceDistance);
    // The search mode is a set of bits.
    p.Search.SearchMode = check.IntValue(section, "SearchMode", NotNegative, fresh.Search.SearchMode, kAbsentInt);
    p.Search.SearchAuto = cogo_ini_get_bool(section, "SearchAuto");
    // The search window in degrees: its sizes a turn at most, its centre
    // a direction.
    p.Search.SearchRangeHorz = real("SearchRangeHorz", 0.0, 360.0, fresh.Search.SearchRangeHorz);
    p.Search.SearchRangeVert = real("SearchRangeVert", 0.0, 360.0, fresh.Search.SearchRangeVert);
    p.Search.SearchCenterHorz = real("SearchCenterHorz", -360.0, 360.0, fresh.Search.SearchCenterHorz);
    p.Search.SearchCenterVert = real("SearchCenterVert", -360.0, 360.0, fresh.Search.SearchCenterVert);
    // The radio's connection method, channel and addresses: codes from 0 up.
    auto radio = [&](const char* key, int T2RadioSettings::*field) {
        p.Radio.*field = check.IntValue(section, key, NotNegative, fresh.Radio.*field, kAbsentInt);
    };
    radio("RadioConnection", &T2RadioSettings::RadioConnection);
    radio("RadioChannel", &T2RadioSettings::RadioChannel);
    radio("RadioAddressStation", &T2RadioSettings::RadioAddressStation);
    radio("RadioAddressRemote", &T2RadioSettings::RadioAddressRemote);
    p.TargetHeightIR = real("TargetHeightIR", kLowest, kHighest, fresh.TargetHeightIR);
    p.TargetHeightRL = real("TargetHeightRL", kLowest, kHighest, fresh.TargetHeightRL);
    p.TargetHeightTemp = real("TargetHeightTemp", kLowest, kHighest, fresh.TargetHeightTemp);
    p.UserAtInstrument = cogo_ini_get_bool(section, "UserAtInstrument");
}

namespace {

CString SettingsFile()
{
    CKestrelwickApp* app = GetApp();
    // The application's path once start-up has found its folder.
    if (app != nullptr && !app->GetAppDirectory().IsEmpty())
        return app->GetSettingsFilePath();
    return ApplicationFolder() + "/Bramcot.ini";
}

} // namespace

void CT2Instrument::LoadProfiles(CSettingsFileCheck& check)
{
    std::lock_guard<std::recursive_mutex> guard(cogo_ini_mutex());
    cogo_ini_set_file(SettingsFile());
    if (cogo_ini_open_read() != 1)
        return;
    cogo_ini_load_all();
    check.NoteLongLines();
    if (CKestrelwickApp* app = GetApp())
        app->ReadInstrumentTypeEntry(check);
    // The 5600 Robot's handshake rule has no built-in value; only the
    // settings file gives it, and it is never written back.
    SetRobotHandshake(cogo_ini_get(kInstrumentSection, "RobotHandshake"));
    // The controller kind is the installation's setting, read here and never
    // written back; without it the program runs as on a desktop (kind 0).
    const int kind = check.IntValue(kInstrumentSection, "ControllerKind", IsControllerKind, 0, 0);
    if (CKestrelwickApp* app = GetApp())
        app->GetUnitsSettings()->SetControllerKind(kind);

    if (cogo_ini_find_section(kInstrumentSection) == 1 && cogo_ini_get_int(kInstrumentSection, "Make&Model") != 0) {
        ReadProfile(&m_currentProfile, kInstrumentSection, check);
        // A code not in the table keeps the name the section gave.
        if (SelectModel(static_cast<uint32_t>(m_currentProfile.MakeAndModel), 0) == 1)
            AddProfile(m_model.name);
        else
            AddProfile(m_currentProfile.Profile);
    } else {
        // A missing position does not end the list: the profiles after it
        // are kept and the next save numbers them anew.
        for (int n = 1; n <= kMaxProfiles; ++n) {
            if (cogo_ini_find_section(SectionName(n)) != 1)
                continue;
            ReadProfile(&m_currentProfile, SectionName(n), check);
            AddProfile(m_currentProfile.Profile);
        }
        // 0 selects nothing: the last profile read stays current. So does a
        // position no profile holds, which is named.
        const int kept = m_currentProfileIndex + 1;
        int position = 0;
        if (check.Int(kInstrumentSection, "TotalStationProfile", nullptr, kept, &position)
            && (position < 0 || position > static_cast<int>(m_profiles.size()))) {
            CString keptText;
            keptText.Format("%d", kept);
            check.Note(kInstrumentSection, "TotalStationProfile", cogo_ini_get(kInstrumentSection, "TotalStationProfile"),
                keptText);
            position = 0;
        }
        SelectProfile(position - 1);
    }
    cogo_ini_free();
}

void CT2Instrument::SaveProfiles()
{
    std::lock_guard<std::recursive_mutex> guard(cogo_ini_mutex());
    StoreCurrentProfile();
    if (m_profiles.empty())
        AddProfile("Sample");
    CKestrelwickApp* app = GetApp();
    cogo_ini_set_int(kInstrumentSection, "Type", app != nullptr ? app->GetInstrumentType() : 0);
    cogo_ini_set_int(kInstrumentSection, "TotalStationProfile", m_currentProfileIndex + 1);
    for (size_t i = 0; i < m_profiles.size(); ++i) {
        const T2Profile& p = *m_profiles[i];
        CString name = SectionName(static_cast<int>(i) + 1);
        const char* s = name;
        cogo_ini_set_copy(s, "Profile", p.Profile);
        cogo_ini_set_int(s, "Make&Model", p.MakeAndModel);
        for (int k = 0; k < 2; ++k) {
            const T2PortSettings& port = p.Ports[k];
            cogo_ini_set_int(s, PortKey(k + 1, "Port"), port.port);
            cogo_ini_set_int(s, PortKey(k + 1, "Baud"), port.baud);
            cogo_ini_set_int(s, PortKey(k + 1, "Parity"), port.parity);
            cogo_ini_set_int(s, PortKey(k + 1, "DataBits"), port.dataBits);
            cogo_ini_set_int(s, PortKey(k + 1, "StopBits"), port.stopBits);
            cogo_ini_set_copy(s, PortKey(k + 1, "BluetoothName"), port.BluetoothName);
            cogo_ini_set_copy(s, PortKey(k + 1, "BluetoothAddress"), port.BluetoothAddress);
            cogo_ini_set_copy(s, PortKey(k + 1, "BluetoothPIN"), port.BluetoothPIN);
            cogo_ini_set_copy(s, PortKey(k + 1, "BluetoothParameter"), port.BluetoothParameter);
        }
        cogo_ini_set_double(s, "PrismOffsetFS", p.PrismOffsetFS);
        cogo_ini_set_double(s, "PrismOffsetBS", p.PrismOffsetBS);
        cogo_ini_set_double(s, "PrismOffsetRL", p.PrismOffsetRL);
        cogo_ini_set_bool(s, "PrismOffsetApply", p.PrismOffsetApply);
        cogo_ini_set_int(s, "EDMMode", p.EDMMode);
        cogo_ini_set_int(s, "EDMTimeOut", p.EDMTimeOut);
        cogo_ini_set_int(s, "EGLLevel", p.EGLLevel);
        cogo_ini_set_double(s, "EDMDistMin", p.EDMDistMin);
        cogo_ini_set_double(s, "EDMDistMax", p.EDMDistMax);
        cogo_ini_set_double(s, "EDMDistStdDev", p.EDMDistStdDev);
        cogo_ini_set_double(s, "ToleranceHorzAngle", p.ToleranceHorzAngle);
        cogo_ini_set_double(s, "ToleranceVertAngle", p.ToleranceVertAngle);
        cogo_ini_set_double(s, "ToleranceDistance", p.ToleranceDistance);
        cogo_ini_set_int(s, "SearchMode", p.Search.SearchMode);
        cogo_ini_set_bool(s, "SearchAuto", p.Search.SearchAuto);
        cogo_ini_set_double(s, "SearchRangeHorz", p.Search.SearchRangeHorz);
        cogo_ini_set_double(s, "SearchRangeVert", p.Search.SearchRangeVert);
        cogo_ini_set_double(s, "SearchCenterHorz", p.Search.SearchCenterHorz);
        cogo_ini_set_double(s, "SearchCenterVert", p.Search.SearchCenterVert);
        cogo_ini_set_int(s, "RadioConnection", p.Radio.RadioConnection);
        cogo_ini_set_int(s, "RadioChannel", p.Radio.RadioChannel);
        cogo_ini_set_int(s, "RadioAddressStation", p.Radio.RadioAddressStation);
        cogo_ini_set_int(s, "RadioAddressRemote", p.Radio.RadioAddressRemote);
        cogo_ini_set_double(s, "TargetHeightIR", p.TargetHeightIR);
        cogo_ini_set_double(s, "TargetHeightRL", p.TargetHeightRL);
        cogo_ini_set_double(s, "TargetHeightTemp", p.TargetHeightTemp);
        cogo_ini_set_bool(s, "UserAtInstrument", p.UserAtInstrument);
    }
    // Sections of profiles deleted since the file was read would come back
    // at the next start: they go.
    for (int n = static_cast<int>(m_profiles.size()) + 1; n <= kMaxProfiles; ++n)
        cogo_ini_remove_section(SectionName(n));
}

void CT2Instrument::AddProfile(const CString& name)
{
    CopyCut(m_currentProfile.Profile, name);
    m_profiles.push_back(std::make_unique<T2Profile>(m_currentProfile));
    m_currentProfileIndex = static_cast<int>(m_profiles.size()) - 1;
}

int CT2Instrument::SelectProfile(int index)
{
    if (index < 0 || index >= static_cast<int>(m_profiles.size()))
        return 0;
    m_currentProfile = *m_profiles[static_cast<size_t>(index)];
    m_currentProfileIndex = index;
    uint32_t code = static_cast<uint32_t>(m_currentProfile.MakeAndModel);
    if (code != 0 && code != m_model.code)
        return SelectModel(code, 0);
    return 1;
}

void CT2Instrument::StoreCurrentProfile()
{
    if (m_currentProfileIndex >= 0 && m_currentProfileIndex < static_cast<int>(m_profiles.size()))
        *m_profiles[static_cast<size_t>(m_currentProfileIndex)] = m_currentProfile;
}

void CT2Instrument::DeleteProfile(int index)
{
    if (index >= 0 && index < static_cast<int>(m_profiles.size()))
        m_profiles.erase(m_profiles.begin() + index);
    SelectProfile(0);
}

void CT2Instrument::FreeProfiles() { m_profiles.clear(); }

const T2Profile* CT2Instrument::GetProfile(int index) const
{
    return index >= 0 && index < static_cast<int>(m_profiles.size()) ? m_profiles[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

int CT2Instrument::FillProfileCombo(CValueCombo* combo)
{
    if (combo == nullptr)
        return m_currentProfileIndex;
    combo->ResetContent();
    for (size_t i = 0; i < m_profiles.size(); ++i)
        combo->AddItem(m_profiles[i]->Profile, static_cast<int>(i));
    combo->SelectValue(m_currentProfileIndex, 1);
    m_currentProfileIndex = combo->GetSelectedValue();
    return m_currentProfileIndex;
}
