// The instrument profiles: the list, the current profile, and their
// sections in the shared settings file "Bramcot.ini".
#include "totalstation/CT2Instrument.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"
#include "ui/ValueCombo.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

const char kInstrumentSection[] = "INSTRUMENT";
// Sections are looked for up to this position.
constexpr int kMaxProfiles = 999;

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

void CT2Instrument::ResetProfileDefaults()
{
    T2Profile& p = m_currentProfile;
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
}

void CT2Instrument::ReadProfile(T2Profile* profile, const char* section)
{
    if (profile == nullptr || section == nullptr)
        return;
    T2Profile& p = *profile;
    CopyCut(p.Profile, cogo_ini_get(section, "Profile"));
    p.MakeAndModel = cogo_ini_get_int(section, "Make&Model");
    if (cogo_ini_get(section, "Port")[0] == '\0') {
        for (int i = 0; i < 2; ++i) {
            T2PortSettings& port = p.Ports[i];
            port.port = cogo_ini_get_int(section, PortKey(i + 1, "Port"));
            port.baud = cogo_ini_get_int(section, PortKey(i + 1, "Baud"));
            port.parity = cogo_ini_get_int(section, PortKey(i + 1, "Parity"));
            port.dataBits = cogo_ini_get_int(section, PortKey(i + 1, "DataBits"));
            port.stopBits = cogo_ini_get_int(section, PortKey(i + 1, "StopBits"));
            CopyCut(port.BluetoothName, cogo_ini_get(section, PortKey(i + 1, "BluetoothName")));
            CopyCut(port.BluetoothAddress, cogo_ini_get(section, PortKey(i + 1, "BluetoothAddress")));
            CopyCut(port.BluetoothPIN, cogo_ini_get(section, PortKey(i + 1, "BluetoothPIN")));
            CopyCut(port.BluetoothParameter, cogo_ini_get(section, PortKey(i + 1, "BluetoothParameter")));
        }
    } else {
        // The older layout: one port, the instrument's.
        T2PortSettings& port = p.Ports[0];
        port.port = cogo_ini_get_int(section, "Port");
        port.baud = cogo_ini_get_int(section, "Baud");
        port.parity = cogo_ini_get_int(section, "Parity");
        port.dataBits = cogo_ini_get_int(section, "DataBits");
        port.stopBits = cogo_ini_get_int(section, "StopBits");
    }
    p.PrismOffsetFS = cogo_ini_get_double(section, "PrismOffsetFS");
    p.PrismOffsetBS = cogo_ini_get_double(section, "PrismOffsetBS");
    p.PrismOffsetRL = cogo_ini_get_double(section, "PrismOffsetRL");
    p.PrismOffsetApply = cogo_ini_get_bool(section, "PrismOffsetApply");
    p.EDMMode = cogo_ini_get_int(section, "EDMMode");
    p.EDMTimeOut = cogo_ini_get_int(section, "EDMTimeOut");
    p.EGLLevel = cogo_ini_get_int(section, "EGLLevel");
    p.EDMDistMin = cogo_ini_get_double(section, "EDMDistMin");
    p.EDMDistMax = cogo_ini_get_double(section, "EDMDistMax");
    p.EDMDistStdDev = cogo_ini_get_double(section, "EDMDistStdDev");
    p.ToleranceHorzAngle = cogo_ini_get_double(section, "ToleranceHorzAngle");
    p.ToleranceVertAngle = cogo_ini_get_double(section, "ToleranceVertAngle");
    p.ToleranceDistance = cogo_ini_get_double(section, "ToleranceDistance");
    p.Search.SearchMode = cogo_ini_get_int(section, "SearchMode");
    p.Search.SearchAuto = cogo_ini_get_bool(section, "SearchAuto");
    p.Search.SearchRangeHorz = cogo_ini_get_double(section, "SearchRangeHorz");
    p.Search.SearchRangeVert = cogo_ini_get_double(section, "SearchRangeVert");
    p.Search.SearchCenterHorz = cogo_ini_get_double(section, "SearchCenterHorz");
    p.Search.SearchCenterVert = cogo_ini_get_double(section, "SearchCenterVert");
    p.Radio.RadioConnection = cogo_ini_get_int(section, "RadioConnection");
    p.Radio.RadioChannel = cogo_ini_get_int(section, "RadioChannel");
    p.Radio.RadioAddressStation = cogo_ini_get_int(section, "RadioAddressStation");
    p.Radio.RadioAddressRemote = cogo_ini_get_int(section, "RadioAddressRemote");
    p.TargetHeightIR = cogo_ini_get_double(section, "TargetHeightIR");
    p.TargetHeightRL = cogo_ini_get_double(section, "TargetHeightRL");
    p.TargetHeightTemp = cogo_ini_get_double(section, "TargetHeightTemp");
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

void CT2Instrument::LoadProfiles()
{
    std::lock_guard<std::recursive_mutex> guard(cogo_ini_mutex());
    cogo_ini_set_file(SettingsFile());
    if (cogo_ini_open_read() != 1)
        return;
    cogo_ini_load_all();
    int type = cogo_ini_get_int(kInstrumentSection, "Type");
    if (type != 0)
        if (CKestrelwickApp* app = GetApp())
            app->SetInstrumentType(type);
    // The 5600 Robot's handshake rule has no built-in value; only the
    // settings file gives it, and it is never written back.
    SetRobotHandshake(cogo_ini_get(kInstrumentSection, "RobotHandshake"));
    // The controller kind is the installation's setting, read here and never
    // written back; without it the program runs as on a desktop.
    if (CKestrelwickApp* app = GetApp())
        app->GetUnitsSettings()->SetControllerKind(cogo_ini_get_int(kInstrumentSection, "ControllerKind"));

    if (cogo_ini_find_section(kInstrumentSection) == 1 && cogo_ini_get_int(kInstrumentSection, "Make&Model") != 0) {
        ReadProfile(&m_currentProfile, kInstrumentSection);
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
            ReadProfile(&m_currentProfile, SectionName(n));
            AddProfile(m_currentProfile.Profile);
        }
        SelectProfile(cogo_ini_get_int(kInstrumentSection, "TotalStationProfile") - 1);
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
