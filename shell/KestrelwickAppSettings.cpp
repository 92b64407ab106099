// The shared settings file "Bramcot.ini": read once at start-up, rewritten
// whole after every change of a shared setting. The rewrite keeps what this
// program does not know (a later version's keys, the profiles' sections)
// and replaces the file in one step, so a failed write leaves the old file.
#include "shell/KestrelwickApp.h"

#include "foundation/ResourceLog.h"
#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "gnss/CGnssController.h"
#include "measure/CSetupManager.h"
#include "platform/base/PathUtil.h"
#include "platform/base/UserFolders.h"
#include "platform/serial/SerialPort.h"
#include "records/CRawFile.h"
#include "shell/KeyMap.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "totalstation/CT2Instrument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

constexpr double kNoValue = -99999999.0;
constexpr const char* kFileName = "Bramcot.ini";

const char* const kSettings = "SETTINGS";
const char* const kDxf = "DXF";
const char* const kDisplay = "DISPLAY";
const char* const kDefaults = "DEFAULTS";
const char* const kShortcuts = "SHORTCUTS";
const char* const kStaking = "STAKING";
const char* const kPorts = "PORTS";
// Keys "COM1" to "COM256": the numbers a COM port name can carry.
constexpr int kLastComPort = 256;

CString Text(const char* section, const char* key)
{
    return CString(cogo_ini_get(section, key));
}

void TextIfNotEmpty(const char* section, const char* key, CString& member)
{
    const CString value = Text(section, key);
    if (!value.IsEmpty())
        member = value;
}

void Switch(const char* section, const char* key, int& member)
{
    const int value = cogo_ini_get_bool(section, key);
    if (value != -1)
        member = value;
}

// A whole number other than 0 replaces the member; an entry that is no
// whole number keeps it and is named.
void IntIfNotZero(CSettingsFileCheck& check, const char* section, const char* key, int& member)
{
    int value = 0;
    if (check.Int(section, key, nullptr, member, &value) && value != 0)
        member = value;
}

// A decimal entry: a finite number (from `low` to `high`) replaces the
// member; anything else keeps it and is named.
void Real(CSettingsFileCheck& check, const char* section, const char* key, double& member,
    double low = std::numeric_limits<double>::lowest(), double high = std::numeric_limits<double>::max())
{
    check.Real(section, key, low, high, member, &member);
}

// An entry holding a whole number, also 0, replaces the member; one that is
// no whole number keeps it and is named.
void IntFromText(CSettingsFileCheck& check, const char* section, const char* key, int& member)
{
    check.Int(section, key, nullptr, member, &member);
}

// A folder as the program holds it: '/' paths (an old Windows path mapped)
// with a trailing '/'.
CString FolderSetting(const CString& value)
{
    CString folder = MapWindowsPath(value);
    if (folder.Right(1) != "/")
        folder += "/";
    return folder;
}

void CopyField(char* field, size_t size, const CString& text)
{
    std::strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

// A file the line reader cannot take as text: it holds NUL bytes. (A line
// longer than the reader takes is passed over and named, the rest read.)
bool UnreadableAsText(const CString& path)
{
    std::ifstream in(OsPath(path), std::ios::binary);
    if (!in)
        return false;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize count = in.gcount();
        for (std::streamsize i = 0; i < count; ++i) {
            if (buffer[i] == '\0')
                return true;
        }
    }
    return false;
}

void PutText(const char* section, const char* key, const CString& value)
{
    cogo_ini_set(section, key, value);
}

// "COMn=/dev/..." entries name the device of a port (a USB adapter, a
// Bluetooth serial link). A port opens its device read-write, so a value
// that is no device path is refused and the port keeps its device.
void ReadPortDevices()
{
    for (int n = 1; n <= kLastComPort; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "COM%d", n);
        const CString path = Text(kPorts, key);
        if (path.IsEmpty())
            continue;
        if (!IsComDevicePathAllowed(path)) {
            CString text;
            text.Format("The settings file names \"%s\" as the device of %s in section [%s]; only a device path "
                        "under /dev/ is taken. %s stays \"%s\".",
                path.c_str(), key, kPorts, key, ComDevicePath(n).c_str());
            CResourceLog::SetSource("KestrelwickAppSettings", __LINE__)->Write(2, text);
            continue;
        }
        SetComDevicePath(n, path);
    }
}

// The file to read the settings from: `path`, or, before the user's own
// copy exists, the file beside a program the user cannot write (what an
// installer or an earlier run left there, the data path among it).
CString ReadableSettingsPath(const CString& path, const CString& appDirectory)
{
    if (FileExists(path))
        return path;
    const CString beside = FindFileNoCase(appDirectory, kFileName);
    return beside.IsEmpty() ? path : beside;
}

} // namespace

CString CKestrelwickApp::GetSettingsFilePath() const
{
    // Beside the program where that folder can be written; an install the
    // user cannot write keeps the file in the user's configuration folder.
    CString folder = m_appDirectory;
    if (::access(OsPath(folder).c_str(), W_OK) != 0)
        folder = UserConfigFolder("Kestrelwick");
    const CString found = FindFileNoCase(folder, kFileName);
    return found.IsEmpty() ? PathJoin(folder, kFileName) : found;
}

std::recursive_mutex& CKestrelwickApp::GetSettingsLock()
{
    return cogo_ini_mutex();
}

void CKestrelwickApp::ReportSettingsProblem(const CString& text, bool writing, bool evenIfReported)
{
    bool& reported = writing ? m_settingsWriteReported : m_settingsReadReported;
    if (reported && !evenIfReported)
        return;
    reported = true;
    CMessageDlg box("Kestrelwick");
    box.ShowOk(text);
}

void CKestrelwickApp::LoadSettings()
{
    std::lock_guard<std::recursive_mutex> guard(GetSettingsLock());
    const CString path = ReadableSettingsPath(GetSettingsFilePath(), m_appDirectory);
    cogo_ini_free();
    cogo_ini_set_file(path);
    // Values the program cannot use keep their defaults and are named, with
    // the lines too long to read, in one message for the whole load.
    CSettingsFileCheck check(path);
    if (!cogo_ini_open_read()) {
        cogo_ini_free();
        if (!FileExists(path)) {
            // First run: the file is made with every default.
            SaveSettings();
            return;
        }
        m_settingsUnreadable = true;
        ReportSettingsProblem("The settings file \"" + path
                + "\" could not be read. The program starts with its default settings and leaves the file as "
                  "it is.",
            false);
    } else if (UnreadableAsText(path)) {
        cogo_ini_free();
        m_settingsUnreadable = true;
        ReportSettingsProblem("The settings file \"" + path
                + "\" is not a settings file the program can read. The program starts with its default "
                  "settings and leaves the file as it is.",
            false);
    } else {
        if (cogo_ini_load_all())
            ReadSettingsSections(check);
        cogo_ini_free();
    }
    // The profiles read the same file themselves; what they cannot use joins
    // the settings' own in one message.
    GetInstrument()->LoadProfiles(check);
    GetGnssController()->GetProfileStore()->LoadProfiles(check);
    // Shown once the settings module is free again: the box runs other work.
    if (!check.IsClean()) {
        CMessageDlg box("Kestrelwick");
        box.ShowOk(check.Text());
    }
}

void CKestrelwickApp::ReadInstrumentTypeEntry(CSettingsFileCheck& check)
{
    auto known = [](int type) {
        switch (type) {
        case 0: // none given
        case 1:
        case 2:
        case 3:
        case 4:
        case 16:
        case 32:
        case 64:
            return true;
        default:
            return false;
        }
    };
    const int type = check.IntValue("INSTRUMENT", "Type", known, m_instrumentType, 0);
    if (type != 0)
        m_instrumentType = type;
}

void CKestrelwickApp::ReadSettingsSections(CSettingsFileCheck& check)
{
    check.NoteLongLines();
    // SETTINGS
    CString data;
    TextIfNotEmpty(kSettings, "DataPath", data);
    if (data.IsEmpty())
        TextIfNotEmpty(kSettings, "DataDir", data);
    if (!data.IsEmpty())
        m_dataPath = FolderSetting(data);
    CString help;
    TextIfNotEmpty(kSettings, "HelpPath", help);
    if (!help.IsEmpty())
        m_helpFolder = FolderSetting(help);
    TextIfNotEmpty(kSettings, "RecentProject", m_recentProject);
    TextIfNotEmpty(kSettings, "Language", m_languagePath);
    TextIfNotEmpty(kSettings, "AdministratorLockWord", m_adminPassword);
    int traceLog = GetTraceLog();
    Switch(kSettings, "TraceLog", traceLog);
    SetTraceLog(traceLog);
    Switch(kSettings, "BluetoothOff", m_bluetoothOff);
    Switch(kSettings, "PrefixCode", m_lxmlPrefixIds);
    CUnitsSettings* units = GetUnitsSettings();
    int number = 0;
    number = units->GetStationFormat();
    IntFromText(check, kSettings, "StationFormat", number);
    units->SetStationFormat(number);
    CStakeController* stake = GetStakeController();
    double real = stake->GetStationInterval();
    // Stakes are set out every interval: one of 0 or less has no next one.
    Real(check, kSettings, "StationInterval", real, std::numeric_limits<double>::denorm_min());
    stake->SetStationInterval(real);
    real = stake->GetOffsetInterval();
    Real(check, kSettings, "OffsetInterval", real, std::numeric_limits<double>::denorm_min());
    stake->SetOffsetInterval(real);
    CSetupManager* setup = GetSetupManager();
    if (check.Int(kSettings, "DefaultMeasureMode", [](int mode) { return mode == 1 || mode == 2; },
            setup->GetDefaultMeasureMode(), &number))
        setup->SetDefaultMeasureMode(number);
    number = setup->GetQuickMeasureMode();
    Switch(kSettings, "QuickMeasureMode", number);
    setup->SetQuickMeasureMode(number);
    number = setup->GetTraverseReciprocate();
    Switch(kSettings, "TraverseReciprocate", number);
    setup->SetTraverseReciprocate(number);
    // An age limit below zero would refuse every correction.
    Real(check, kSettings, "GPSCorrectionTimeOut", m_gpsCorrectionTimeout, 0.0);
    CGnssController* gnss = GetGnssController();
    number = gnss->GetAutoStartStats();
    Switch(kSettings, "GPSAutoStats", number);
    gnss->SetAutoStartStats(number);
    number = gnss->GetAutoStartStore();
    Switch(kSettings, "GPSAutoStore", number);
    gnss->SetAutoStartStore(number);
    CRawFile* raw = GetRawFile();
    number = raw->GetFullEpochRecords();
    Switch(kSettings, "EP+Record", number);
    raw->SetFullEpochRecords(number);
    if (check.Int(kSettings, "CoordinateOrder", [](int order) { return order >= 1 && order <= 3; },
            units->GetCoordinateOrder(), &number))
        units->SetCoordinateOrder(number);
    Switch(kSettings, "AlphaNumericIds", m_alphanumericIds);
    Switch(kSettings, "MultisetInstructions", m_multisetInstructions);
    IntIfNotZero(check, kSettings, "PointIDRangeMin", m_pointIdRangeMin);
    if (m_pointIdRangeMin < 1)
        m_pointIdRangeMin = 1;
    IntIfNotZero(check, kSettings, "PointIDRangeMax", m_pointIdRangeMax);
    if (m_pointIdRangeMax < 2)
        m_pointIdRangeMax = 2;
    Switch(kSettings, "PromptNewDesc", m_promptNewDesc);
    number = raw->GetTimeStamp();
    Switch(kSettings, "TimeStamp", number);
    raw->SetTimeStamp(number);
    IntIfNotZero(check, kSettings, "StartTips", m_startTips);
    Switch(kSettings, "ViewDebug", m_viewDebug);
    real = GetInstrument()->GetTestSeconds();
    Real(check, kSettings, "T2Test(seconds)", real);
    GetInstrument()->SetTestSeconds(real);

    // DXF
    DxfExportOptions& dxf = m_dxfOptions;
    Switch(kDxf, "DXFExportPoints", dxf.exportPoints);
    Switch(kDxf, "DXFExportLines", dxf.exportLines);
    Switch(kDxf, "DXFExportContours", dxf.exportContours);
    Switch(kDxf, "DXFExportID", dxf.exportId);
    Switch(kDxf, "DXFExportDesc", dxf.exportDescription);
    Switch(kDxf, "DXFExportNote", dxf.exportNote);
    Switch(kDxf, "DXFExportElev", dxf.exportElevation);
    TextIfNotEmpty(kDxf, "DXFExportIDLayer", dxf.idLayer);
    TextIfNotEmpty(kDxf, "DXFExportDescLayer", dxf.descriptionLayer);
    TextIfNotEmpty(kDxf, "DXFExportNoteLayer", dxf.noteLayer);
    TextIfNotEmpty(kDxf, "DXFExportElevLayer", dxf.elevationLayer);
    Real(check, kDxf, "DXFExportTextHgt", dxf.textHeight);

    // DISPLAY
    m_displayTheme = check.IntValue(kDisplay, "DisplayTheme", nullptr, 0, 0);
    Switch(kDisplay, "WhiteBackground", m_whiteBackground);
    Switch(kDisplay, "MonoDisplay", m_monoDisplay);
    // A curve is drawn in 1 to 4096 segments: 0 is a key left empty, a
    // larger count is lowered, a negative one has no meaning.
    number = check.IntValue(kDisplay, "ViewRes", [](int steps) { return steps >= 0; }, m_viewRes, 0);
    if (number != 0)
        m_viewRes = number > 4096 ? 4096 : number;
    real = kNoValue;
    Real(check, kDisplay, "CoordinatesOriented", real);
    if (real != kNoValue)
        SetCoordinatesOriented(real);
    IntIfNotZero(check, kDisplay, "HUDFontSize", m_labelFontHeight);
    IntIfNotZero(check, kDisplay, "ObservationFontSize", m_observationFontSize);
    Switch(kDisplay, "LargeFont", m_largeFont);
    Switch(kDisplay, "MenuShortcuts", m_menuShortcuts);
    Switch(kDisplay, "InstControls", m_instrumentToolbarSide);
    IntIfNotZero(check, kDisplay, "SIPType", m_sipType);
    Switch(kDisplay, "MapToolbar", m_mapPositionSelect);
    IntIfNotZero(check, kDisplay, "ExtendedEditEnable", m_extendedEditMode);
    number = -1;
    Switch(kDisplay, "FullScreen", number);
    if (number != -1)
        m_fullScreenOption = m_fullScreen = number;
    Switch(kDisplay, "SurfacePreserveTIN", m_surfacePreserveTin);
    Switch(kDisplay, "SurfaceColours", m_surfaceColours);
    Switch(kDisplay, "LabelID", m_labelOptions[0]);
    Switch(kDisplay, "LabelDesc", m_labelOptions[1]);
    Switch(kDisplay, "LabelElev", m_labelOptions[2]);
    Switch(kDisplay, "LabelLOD", m_labelOptions[3]);

    // DEFAULTS
    if (check.Int(kDefaults, "DefaultLengthUnit", CUnitsSettings::IsSettingDistanceUnit, units->GetLengthUnit(1),
            &number))
        units->SetDistanceUnits(number, 1);
    if (check.Int(kDefaults, "DefaultLengthPrec", CUnitsSettings::IsDistancePrecision,
            units->GetDistancePrecision(1), &number))
        units->SetDistancePrecision(number, 1);
    if (check.Int(kDefaults, "DefaultAngleUnit", CUnitsSettings::IsSettingAngleUnit, units->GetAngleUnit(1), &number))
        units->SetAngleUnit(number, 1);
    if (check.Int(kDefaults, "DefaultAnglePrec", CUnitsSettings::IsAnglePrecision, units->GetAnglePrecision(1),
            &number))
        units->SetAnglePrecision(number, 1);
    if (check.Int(kDefaults, "DefaultDirection", CUnitsSettings::IsDirectionType, units->GetDirectionFormat(1),
            &number))
        units->SetDirectionType(number, 1);
    number = GetInstrument()->GetDefaultCorrections();
    Switch(kDefaults, "DefaultCorr", number);
    GetInstrument()->SetDefaultCorrections(number);
    // A scale factor is more than zero.
    Real(check, kDefaults, "DefaultScale", m_defaultScale, std::numeric_limits<double>::denorm_min());
    // The point record holds 32 characters of an ID and 65 of a
    // description; longer values are cut.
    CString id = Text(kDefaults, "OcID");
    if (!id.IsEmpty()) {
        CopyField(m_defaultOccupied.id, sizeof m_defaultOccupied.id, id);
        CopyField(m_defaultOccupied.code, sizeof m_defaultOccupied.code, Text(kDefaults, "OcDesc"));
    }
    Real(check, kDefaults, "OcX", m_defaultOccupied.east);
    Real(check, kDefaults, "OcY", m_defaultOccupied.north);
    Real(check, kDefaults, "OcZ", m_defaultOccupied.elevation);
    id = Text(kDefaults, "BsID");
    if (!id.IsEmpty()) {
        CopyField(m_defaultBacksight.id, sizeof m_defaultBacksight.id, id);
        CopyField(m_defaultBacksight.code, sizeof m_defaultBacksight.code, Text(kDefaults, "BsDesc"));
    }
    CString automap;
    TextIfNotEmpty(kDefaults, "DefaultAutomap", automap);
    if (!automap.IsEmpty()) {
        // Only the file name: the template lies beside the program.
        const int cut = std::max(automap.ReverseFind('\\'), automap.ReverseFind('/'));
        m_defaultAutomap = cut >= 0 ? automap.Mid(cut + 1) : automap;
    }
    m_datumHorz = Text(kDefaults, "DatumHorz");
    m_datumVert = Text(kDefaults, "DatumVert");
    m_geoCalcHorz1 = Text(kDefaults, "GeoCalcHorz1");
    m_geoCalcHorz2 = Text(kDefaults, "GeoCalcHorz2");
    m_geoCalcVert1 = Text(kDefaults, "GeoCalcVert1");
    m_geoCalcVert2 = Text(kDefaults, "GeoCalcVert2");

    // SHORTCUTS
    CKeyMap* keys = GetKeyMap();
    number = keys->GetShortcutsDisabled();
    Switch(kShortcuts, "ShortcutsDisable", number);
    keys->SetShortcutsDisabled(number);
    // A damaged value keeps the entry's key: the rest of the table loads.
    number = check.IntValue(kShortcuts, "UserButton", nullptr, 0, 0);
    if (CKeyMap::IsFunctionId(number))
        keys->SetUserButtonFunction(number);
    for (int i = 0; i < CKeyMap::GetCount(); ++i) {
        CShortcutEntry* entry = keys->GetEntry(i);
        int key = 0;
        if (CKeyMap::ParseKeyValue(Text(kShortcuts, entry->settingsKey), &key))
            entry->key = key;
    }

    // STAKING
    m_stakeRefMode = check.IntValue(kStaking, "RefMode", nullptr, 0, 0);
    m_stakeAddToId = Text(kStaking, "AddToId");
    // A distance a staked point may be off: no less than zero.
    Real(check, kStaking, "Tolerance", m_stakeTolerance, 0.0);
    // A slope's run per unit of rise (X:1), no less than zero as Options
    // takes it: a negative one turns the design slope the wrong way.
    Real(check, kStaking, "Cut", m_cutSlope, 0.0);
    Real(check, kStaking, "CutSlope", m_cutSlope, 0.0);
    Real(check, kStaking, "Fill", m_fillSlope, 0.0);
    Real(check, kStaking, "FillSlope", m_fillSlope, 0.0);
    m_stakeRefPoint = Text(kStaking, "RefPnt");
    number = cogo_ini_get_bool(kStaking, "Turn3D");
    m_turn3D = number == -1 ? 1 : number;
    number = cogo_ini_get_bool(kStaking, "RoboticMode");
    m_roboticStaking = number == -1 ? 1 : number;
    m_stakeLineMode = check.IntValue(kStaking, "LineMode", nullptr, 0, 0);

    // PORTS (read only: the section stays in the file as the user wrote it)
    ReadPortDevices();
}

void CKestrelwickApp::PutSettingsSections()
{
    CUnitsSettings* units = GetUnitsSettings();
    CStakeController* stake = GetStakeController();
    CSetupManager* setup = GetSetupManager();
    CGnssController* gnss = GetGnssController();
    CRawFile* raw = GetRawFile();
    CT2Instrument* instrument = GetInstrument();

    PutText(kSettings, "DataPath", m_dataPath);
    PutText(kSettings, "HelpPath", m_helpFolder);
    PutText(kSettings, "RecentProject", m_recentProject);
    PutText(kSettings, "Language", m_languagePath);
    cogo_ini_set_bool(kSettings, "TraceLog", GetTraceLog());
    cogo_ini_set_bool(kSettings, "BluetoothOff", m_bluetoothOff);
    cogo_ini_set_bool(kSettings, "PrefixCode", m_lxmlPrefixIds);
    cogo_ini_set_int(kSettings, "StationFormat", units->GetStationFormat());
    cogo_ini_set_double(kSettings, "StationInterval", stake->GetStationInterval());
    cogo_ini_set_double(kSettings, "OffsetInterval", stake->GetOffsetInterval());
    cogo_ini_set_int(kSettings, "DefaultMeasureMode", setup->GetDefaultMeasureMode());
    cogo_ini_set_bool(kSettings, "QuickMeasureMode", setup->GetQuickMeasureMode());
    cogo_ini_set_bool(kSettings, "TraverseReciprocate", setup->GetTraverseReciprocate());
    cogo_ini_set_double(kSettings, "GPSCorrectionTimeOut", m_gpsCorrectionTimeout);
    cogo_ini_set_bool(kSettings, "GPSAutoStats", gnss->GetAutoStartStats());
    cogo_ini_set_bool(kSettings, "GPSAutoStore", gnss->GetAutoStartStore());
    cogo_ini_set_bool(kSettings, "EP+Record", raw->GetFullEpochRecords());
    cogo_ini_set_int(kSettings, "CoordinateOrder", units->GetCoordinateOrder());
    cogo_ini_set_bool(kSettings, "AlphaNumericIds", m_alphanumericIds);
    cogo_ini_set_bool(kSettings, "MultisetInstructions", m_multisetInstructions);
    cogo_ini_set_int(kSettings, "PointIDRangeMin", m_pointIdRangeMin);
    cogo_ini_set_int(kSettings, "PointIDRangeMax", m_pointIdRangeMax);
    cogo_ini_set_bool(kSettings, "PromptNewDesc", m_promptNewDesc);
    cogo_ini_set_bool(kSettings, "TimeStamp", raw->GetTimeStamp());
    cogo_ini_set_int(kSettings, "StartTips", m_startTips);
    cogo_ini_set_bool(kSettings, "ViewDebug", m_viewDebug);
    cogo_ini_set_double(kSettings, "T2Test(seconds)", instrument->GetTestSeconds());

    const DxfExportOptions& dxf = m_dxfOptions;
    cogo_ini_set_bool(kDxf, "DXFExportPoints", dxf.exportPoints);
    cogo_ini_set_bool(kDxf, "DXFExportLines", dxf.exportLines);
    cogo_ini_set_bool(kDxf, "DXFExportContours", dxf.exportContours);
    cogo_ini_set_bool(kDxf, "DXFExportID", dxf.exportId);
    cogo_ini_set_bool(kDxf, "DXFExportDesc", dxf.exportDescription);
    cogo_ini_set_bool(kDxf, "DXFExportNote", dxf.exportNote);
    cogo_ini_set_bool(kDxf, "DXFExportElev", dxf.exportElevation);
    PutText(kDxf, "DXFExportIDLayer", dxf.idLayer);
    PutText(kDxf, "DXFExportDescLayer", dxf.descriptionLayer);
    PutText(kDxf, "DXFExportNoteLayer", dxf.noteLayer);
    PutText(kDxf, "DXFExportElevLayer", dxf.elevationLayer);
    cogo_ini_set_double(kDxf, "DXFExportTextHgt", dxf.textHeight);

    cogo_ini_set_int(kDisplay, "DisplayTheme", m_displayTheme);
    cogo_ini_set_bool(kDisplay, "WhiteBackground", m_whiteBackground);
    cogo_ini_set_bool(kDisplay, "MonoDisplay", m_monoDisplay);
    cogo_ini_set_int(kDisplay, "ViewRes", m_viewRes);
    cogo_ini_set_double(kDisplay, "CoordinatesOriented", m_coordinatesOriented);
    cogo_ini_set_int(kDisplay, "HUDFontSize", m_labelFontHeight);
    cogo_ini_set_int(kDisplay, "ObservationFontSize", m_observationFontSize);
    cogo_ini_set_bool(kDisplay, "LargeFont", m_largeFont);
    cogo_ini_set_bool(kDisplay, "MenuShortcuts", m_menuShortcuts);
    cogo_ini_set_bool(kDisplay, "InstControls", m_instrumentToolbarSide);
    cogo_ini_set_int(kDisplay, "SIPType", m_sipType);
    cogo_ini_set_bool(kDisplay, "MapToolbar", m_mapPositionSelect);
    cogo_ini_set_int(kDisplay, "ExtendedEditEnable", m_extendedEditMode);
    cogo_ini_set_bool(kDisplay, "FullScreen", m_fullScreenOption);
    cogo_ini_set_bool(kDisplay, "SurfaceColours", m_surfaceColours);
    cogo_ini_set_bool(kDisplay, "SurfacePreserveTIN", m_surfacePreserveTin);
    cogo_ini_set_bool(kDisplay, "LabelID", m_labelOptions[0]);
    cogo_ini_set_bool(kDisplay, "LabelDesc", m_labelOptions[1]);
    cogo_ini_set_bool(kDisplay, "LabelElev", m_labelOptions[2]);
    cogo_ini_set_bool(kDisplay, "LabelLOD", m_labelOptions[3]);

    PutText(kDefaults, "DefaultAutomap", m_defaultAutomap);
    cogo_ini_set_int(kDefaults, "DefaultLengthUnit", units->GetLengthUnit(1));
    cogo_ini_set_int(kDefaults, "DefaultLengthPrec", units->GetDistancePrecision(1));
    cogo_ini_set_int(kDefaults, "DefaultAngleUnit", units->GetAngleUnit(1));
    cogo_ini_set_int(kDefaults, "DefaultAnglePrec", units->GetAnglePrecision(1));
    cogo_ini_set_int(kDefaults, "DefaultDirection", units->GetDirectionFormat(1));
    cogo_ini_set_bool(kDefaults, "DefaultCorr", instrument->GetDefaultCorrections());
    cogo_ini_set_double(kDefaults, "DefaultScale", m_defaultScale);
    PutText(kDefaults, "OcID", m_defaultOccupied.id);
    PutText(kDefaults, "OcDesc", m_defaultOccupied.code);
    cogo_ini_set_double(kDefaults, "OcX", m_defaultOccupied.east);
    cogo_ini_set_double(kDefaults, "OcY", m_defaultOccupied.north);
    cogo_ini_set_double(kDefaults, "OcZ", m_defaultOccupied.elevation);
    PutText(kDefaults, "BsID", m_defaultBacksight.id);
    PutText(kDefaults, "BsDesc", m_defaultBacksight.code);
    PutText(kDefaults, "DatumHorz", GetDatumHorz());
    PutText(kDefaults, "DatumVert", GetDatumVert());
    PutText(kDefaults, "GeoCalcHorz1", GetGeoCalcHorz1());
    PutText(kDefaults, "GeoCalcHorz2", GetGeoCalcHorz2());
    PutText(kDefaults, "GeoCalcVert1", GetGeoCalcVert1());
    PutText(kDefaults, "GeoCalcVert2", GetGeoCalcVert2());

    CKeyMap* keys = GetKeyMap();
    cogo_ini_set_bool(kShortcuts, "ShortcutsDisable", keys->GetShortcutsDisabled());
    cogo_ini_set_int(kShortcuts, "UserButton", keys->GetUserButtonFunction());
    for (int i = 0; i < CKeyMap::GetCount(); ++i) {
        const CShortcutEntry* entry = keys->GetEntry(i);
        char value[16];
        std::snprintf(value, sizeof value, "0x%02X", static_cast<unsigned>(entry->key) & 0xFFu);
        PutText(kShortcuts, entry->settingsKey, value);
    }

    cogo_ini_set_int(kStaking, "RefMode", m_stakeRefMode);
    PutText(kStaking, "AddToId", m_stakeAddToId);
    cogo_ini_set_double(kStaking, "Tolerance", m_stakeTolerance);
    cogo_ini_set_double(kStaking, "CutSlope", m_cutSlope);
    cogo_ini_set_double(kStaking, "FillSlope", m_fillSlope);
    PutText(kStaking, "RefPnt", m_stakeRefPoint);
    cogo_ini_set_bool(kStaking, "Turn3D", m_turn3D);
    cogo_ini_set_bool(kStaking, "RoboticMode", m_roboticStaking);
    cogo_ini_set_int(kStaking, "LineMode", m_stakeLineMode);
}

bool CKestrelwickApp::SaveSettings(bool asked)
{
    std::lock_guard<std::recursive_mutex> guard(GetSettingsLock());
    const CString path = GetSettingsFilePath();
    if (m_settingsUnreadable) {
        // Rewriting a file that could not be read would lose what it holds.
        ReportSettingsProblem("The settings file \"" + path
                + "\" was not read, so changed settings are kept only until the program ends.",
            true, asked);
        return false;
    }
    cogo_ini_free();
    // What the file holds that this program does not write stays in it; a
    // file made unreadable since it was read is not written over.
    const CString readable = ReadableSettingsPath(path, m_appDirectory);
    cogo_ini_set_file(readable);
    if (!cogo_ini_load_for_rewrite()) {
        const int err = errno;
        cogo_ini_free();
        ReportSettingsProblem("The settings file \"" + readable + "\" cannot be read (" + std::strerror(err)
                + "), so it is left as it is and the changed settings are kept only until the program ends.",
            true, asked);
        return false;
    }
    cogo_ini_set_file(path);
    // The user's configuration folder is made on the first save.
    MakeFolders(PathFolder(path));
    PutSettingsSections();
    GetInstrument()->SaveProfiles();
    GetGnssController()->GetProfileStore()->SaveProfiles();
    // Private: the receiver profiles may hold passwords.
    const bool written = cogo_ini_open_write(1) && cogo_ini_write_all() && cogo_ini_close();
    const int err = errno;
    cogo_ini_free();
    if (!written)
        ReportSettingsProblem("The settings file \"" + path + "\" could not be written (" + std::strerror(err)
                + "). The changed settings are kept only until the program ends.",
            true, asked);
    return written;
}
