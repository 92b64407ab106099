// The project settings file: which companion files the project uses, its
// job texts and units, and its background layers.
//
// A save rewrites the keys this program keeps and leaves every other key and
// section as it was, so that a file made by another version, or by the
// Windows program, keeps what only that program knows. Paths the program
// has not changed keep their old spelling (backslashes, drive letters).
#include "shell/KestrelwickDoc.h"

#include "foundation/LoadStr.h"
#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "foundation/cogo_job.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CLayerManagerDlg.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kFiles[] = "FILES";
const char kJob[] = "JOB";
const char kDocSettingsSection[] = "SETTINGS";
const char kLayers[] = "LAYERS";
constexpr int kMaxLayers = 50;

// The part of a path after its last separator ('/' or '\').
CString LastComponent(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

CString Value(const char* section, const char* key)
{
    return CString(cogo_ini_get(section, key));
}

// A path as a settings file may hold it: a Windows path is mapped; one that
// names no file is looked for in the project folder, where a project carried
// from another machine keeps its files.
CString ReadPath(const CString& text, const CString& projectFolder)
{
    if (text.IsEmpty())
        return text;
    if (text.Find('/') < 0 && text.Find('\\') < 0) {
        // A bare name lies in the project folder, never in the working folder.
        const CString local = FindFileNoCase(projectFolder, text);
        return local.IsEmpty() ? projectFolder + text : local;
    }
    const CString mapped = MapWindowsPath(text);
    if (FileExists(mapped))
        return mapped;
    const CString local = FindFileNoCase(projectFolder, LastComponent(text));
    return local.IsEmpty() ? mapped : local;
}

// A layer path as the layer manager takes it: a bare name lies in the project folder.
CString LayerPath(const CString& text, const CString& projectFolder)
{
    if (text.IsEmpty() || text == "Database")
        return text;
    if (text.Find('\\') < 0 && text.Find('/') < 0)
        return projectFolder + text;
    return ReadPath(text, projectFolder);
}

void Report(UINT id, const char* reason)
{
    CMessageDlg box(LoadStr(22111, "Project Settings"));
    box.ShowOk(LoadStr(22118, "Unable to load project. ") + LoadStr(id, reason));
}

// The paths of the loaded FILES and LAYERS sections that lie outside the
// project folder.
std::vector<CString> OutsidePaths(const CString& projectFolder)
{
    std::vector<CString> outside;
    auto note = [&](const CString& text) {
        const CString path = LayerPath(text, projectFolder);
        if (path.IsEmpty() || path == "Database" || CKestrelwickDoc::IsInsideFolder(path, projectFolder))
            return;
        for (const CString& known : outside)
            if (known == path)
                return;
        outside.push_back(path);
    };
    const CString featureList = Value(kFiles, "FEATURELIST");
    if (!featureList.IsEmpty())
        note(ReadPath(featureList, projectFolder));
    note(Value(kFiles, "LXML").IsEmpty() ? Value(kFiles, "LandXML") : Value(kFiles, "LXML"));
    note(Value(kFiles, "DXF"));
    for (int i = 0; i < kMaxLayers; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "File%02d", i);
        note(Value(kLayers, key));
    }
    return outside;
}

} // namespace

BOOL CKestrelwickDoc::ReadProjectSettings(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(cogo_ini_mutex());
    const CString path = FindProjectFile(".ini");
    cogo_ini_free();
    if (m_strProjectFolder.IsEmpty() || !FolderExists(m_strProjectFolder)) {
        Report(22115, "The project does not exist.");
        return FALSE;
    }
    cogo_ini_set_file(path);
    if (!cogo_ini_open_read() || !cogo_ini_load_section(kFiles)) {
        cogo_ini_free();
        Report(22116, "The project settings file is missing.");
        return FALSE;
    }
    cogo_ini_load_section(kLayers);
    CKestrelwickApp* app = GetApp();
    CString unusable;
    if (mode == 0) {
        // Values the program cannot use keep their defaults and are named,
        // with the lines too long to read, in one message.
        CSettingsFileCheck check(path);
        const CString fcf = Value(kFiles, "FCF");
        m_strAutomapFile.Empty();
        if (!fcf.IsEmpty())
            m_strAutomapFile = (app != nullptr ? app->GetDataPath() : m_strDataFolder) + LastComponent(fcf);
        m_readFcf = { fcf, m_strAutomapFile };

        const CString featureList = Value(kFiles, "FEATURELIST");
        m_strFeatureListFile = ReadPath(featureList, m_strProjectFolder);
        m_readFeatureList = { featureList, m_strFeatureListFile };

        const CString raw = Value(kFiles, "RAW");
        const int state = cogo_ini_get_int(kFiles, "RAWEncrypt");
        m_creationUnfinished = !raw.IsEmpty() && state == kRawNew;
        if (raw.IsEmpty()) {
            m_strRawFile = m_strProjectFolder + m_strProjectName + ".raw";
            m_nRawState = kRawNew;
        } else {
            m_strRawFile = ResolvePathNoCase(m_strProjectFolder + LastComponent(raw));
            // The file's real form wins: an ".rae" file is enciphered
            // whatever the key says, so that plain records never join it.
            if (PathExtension(m_strRawFile).CompareNoCase("rae") == 0 && state != kRawNew)
                m_nRawState = kRawEnciphered;
            else if (state == kRawNew || state == kRawEnciphered || state == kRawPlain)
                m_nRawState = state;
            else {
                m_nRawState = kRawPlain;
                check.Note(kFiles, "RAWEncrypt", cogo_ini_get(kFiles, "RAWEncrypt"), "0 (a plain raw file)");
            }
        }
        m_readRaw = { raw, m_strRawFile };

        CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
        CString unitsText;
        check.Choice(kFiles, "Units", { "METERS", "FEET", "USFEET" }, "the LengthUnit of section [SETTINGS]",
            &unitsText);
        if (units != nullptr) {
            if (unitsText == "METERS")
                units->SetDistanceUnits(1, 0);
            else if (unitsText == "FEET")
                units->SetDistanceUnits(2, 0);
            else if (unitsText == "USFEET")
                units->SetDistanceUnits(4, 0);
        }

        cogo_ini_load_section(kJob);
        if (cogo_job_rec* job = app != nullptr ? app->GetJobSettings() : nullptr) {
            for (int i = 0; i < cogo_job_text_count; ++i)
                std::snprintf(job->job_text[i], sizeof job->job_text[i], "%s", cogo_ini_get(kJob, cogo_job_text_key(i)));
        }

        cogo_ini_load_section(kDocSettingsSection);
        if (units != nullptr) {
            int v = 0;
            if (check.Int(kDocSettingsSection, "LengthUnit", CUnitsSettings::IsSettingDistanceUnit,
                    units->GetLengthUnit(0), &v))
                units->SetDistanceUnits(v, 0);
            if (check.Int(kDocSettingsSection, "LengthPrec", CUnitsSettings::IsDistancePrecision,
                    units->GetDistancePrecision(0), &v))
                units->SetDistancePrecision(v, 0);
            if (check.Int(kDocSettingsSection, "AngleUnit", CUnitsSettings::IsSettingAngleUnit,
                    units->GetAngleUnit(0), &v))
                units->SetAngleUnit(v, 0);
            if (check.Int(kDocSettingsSection, "AnglePrec", CUnitsSettings::IsAnglePrecision,
                    units->GetAnglePrecision(0), &v))
                units->SetAnglePrecision(v, 0);
        }
        // The planar map grid's origin, lengths and intervals.
        if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr)
            frame->Get3DSettings()->ReadProjectSettings(check);
        m_outsidePaths = OutsidePaths(m_strProjectFolder);
        check.NoteLongLines();
        if (!check.IsClean())
            unusable = check.Text();
    } else {
        ReadLayerSettings();
    }
    cogo_ini_free();
    // Shown once the settings module is free: the box runs other work.
    if (!unusable.IsEmpty()) {
        CMessageDlg box(LoadStr(22111, "Project Settings"));
        box.ShowOk(unusable);
    }
    return TRUE;
}

void CKestrelwickDoc::StartNewProjectSettings()
{
    // The default automap is named as the settings file names it: by its
    // file name, found in the data folder.
    CKestrelwickApp* app = GetApp();
    const CString fcf = app != nullptr ? app->GetDefaultAutomap() : m_strAutomapFile;
    m_strAutomapFile.Empty();
    if (!fcf.IsEmpty())
        m_strAutomapFile = (app != nullptr ? app->GetDataPath() : m_strDataFolder) + LastComponent(fcf);
    m_readFcf = { fcf, m_strAutomapFile };
    m_strFeatureListFile.Empty();
    m_readFeatureList = ReadText();
    m_strRawFile = m_strProjectFolder + m_strProjectName + ".raw";
    m_nRawState = kRawNew;
    m_readRaw = { CString(), m_strRawFile };
    m_outsidePaths.clear();
}

void CKestrelwickDoc::ReadLayerSettings()
{
    CString error;
    CString landXml = Value(kFiles, "LXML");
    if (landXml.IsEmpty())
        landXml = Value(kFiles, "LandXML");
    const CString dxf = Value(kFiles, "DXF");
    // The layers of the list are copied first: adding a layer may use the
    // settings module for files of its own.
    std::vector<std::pair<CString, CString>> layers;
    if (!landXml.IsEmpty())
        layers.emplace_back(LayerPath(landXml, m_strProjectFolder), CString());
    if (!dxf.IsEmpty())
        layers.emplace_back(LayerPath(dxf, m_strProjectFolder), CString());
    for (int i = 0; i < kMaxLayers; ++i) {
        char file[16];
        char conf[16];
        std::snprintf(file, sizeof file, "File%02d", i);
        std::snprintf(conf, sizeof conf, "Conf%02d", i);
        const CString path = Value(kLayers, file);
        if (!path.IsEmpty())
            layers.emplace_back(LayerPath(path, m_strProjectFolder), Value(kLayers, conf));
    }
    cogo_ini_free();
    // A stored layer that fails to load stays in the list (the next save
    // keeps it) and is named, with its reason, in one message.
    CString failures;
    for (const auto& layer : layers) {
        error = CString();
        if (CLayerManagerDlg::RestoreLayerFile(layer.first, layer.second, &error) == 1)
            continue;
        failures += "\r\n";
        failures += LastComponent(layer.first);
        failures += ": ";
        failures += error;
    }
    if (!failures.IsEmpty()) {
        CMessageDlg box(LoadStr(28839, "Layer Manager"));
        CString text = LoadStr(28850, "These layers could not be loaded and are kept in the project settings:");
        text += failures;
        box.ShowOk(text);
    }
}

BOOL CKestrelwickDoc::WriteCreationSettings()
{
    const int state = m_nRawState;
    m_nRawState = kRawNew;
    const BOOL written = WriteProjectSettings();
    m_nRawState = state;
    return written;
}

BOOL CKestrelwickDoc::WriteProjectSettings()
{
    if (m_strProjectFolder.IsEmpty())
        return TRUE;
    std::lock_guard<std::recursive_mutex> lock(cogo_ini_mutex());
    CKestrelwickApp* app = GetApp();
    const CString path = FindProjectFile(".ini");
    cogo_ini_free();
    cogo_ini_set_file(path);
    // What the file holds stays, apart from the keys set below. A file that
    // is there but cannot be read is left as it is: written from this
    // program's keys alone it would lose those of other programs.
    if (!cogo_ini_load_for_rewrite()) {
        const int err = errno;
        cogo_ini_free();
        CMessageDlg box(LoadStr(22111, "Project Settings"));
        box.ShowOk(LoadStr(22112, "Unable to save project settings to file.") + "\n" + path
            + " cannot be read (" + std::strerror(err) + "); it is left as it is.");
        return FALSE;
    }

    // A path still as it was read is written in its old spelling.
    auto spelled = [](const ReadText& read, const CString& now) { return now == read.path ? read.text : now; };
    cogo_ini_set(kFiles, "ProjectType", "KW2004");
    const CString fcf = app != nullptr ? app->GetDefaultAutomap() : m_strAutomapFile;
    cogo_ini_set(kFiles, "FCF",
        !m_readFcf.text.IsEmpty() && LastComponent(m_readFcf.text) == LastComponent(fcf) ? m_readFcf.text : fcf);
    cogo_ini_set(kFiles, "FEATURELIST", spelled(m_readFeatureList, m_strFeatureListFile));
    const CString raw = spelled(m_readRaw, m_strRawFile);
    cogo_ini_set(kFiles, "RAW", raw == m_readRaw.text && !raw.IsEmpty() ? raw : LastComponent(m_strRawFile));
    cogo_ini_set_int(kFiles, "RAWEncrypt", m_nRawState);

    if (cogo_job_rec* job = app != nullptr ? app->GetJobSettings() : nullptr) {
        for (int i = 0; i < cogo_job_text_count; ++i) {
            const size_t length = strnlen(job->job_text[i], sizeof job->job_text[i]);
            cogo_ini_set(kJob, cogo_job_text_key(i), CString(job->job_text[i], static_cast<int>(length)));
        }
    }
    if (CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr) {
        cogo_ini_set_int(kDocSettingsSection, "LengthUnit", units->GetLengthUnit(0));
        cogo_ini_set_int(kDocSettingsSection, "LengthPrec", units->GetDistancePrecision(0));
        cogo_ini_set_int(kDocSettingsSection, "AngleUnit", units->GetAngleUnit(0));
        cogo_ini_set_int(kDocSettingsSection, "AnglePrec", units->GetAnglePrecision(0));
    }
    if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr)
        frame->Get3DSettings()->WriteProjectSettings();

    // The layer list is the layer manager's, numbered from 00 without gaps.
    cogo_ini_remove_section(kLayers);
    for (int i = 0; i < kMaxLayers; ++i) {
        const CString file = CLayerManagerDlg::GetLayerFile(i);
        if (file.IsEmpty())
            break;
        char key[16];
        std::snprintf(key, sizeof key, "File%02d", i);
        cogo_ini_set(kLayers, key, file);
        std::snprintf(key, sizeof key, "Conf%02d", i);
        cogo_ini_set(kLayers, key, CLayerManagerDlg::GetLayerConfig(i));
    }

    const bool written = cogo_ini_open_write() && cogo_ini_write_all() && cogo_ini_close();
    const int err = errno;
    cogo_ini_free();
    if (!written) {
        CMessageDlg box(LoadStr(22111, "Project Settings"));
        // Why, as the system said (a full disk, a folder gone).
        box.ShowOk(LoadStr(22112, "Unable to save project settings to file.") + "\n" + std::strerror(err) + ".");
        return FALSE;
    }
    return TRUE;
}

std::vector<CString> CKestrelwickDoc::ListOutsidePaths(const CString& projectFolder, const CString& projectName)
{
    std::lock_guard<std::recursive_mutex> lock(cogo_ini_mutex());
    std::vector<CString> outside;
    const CString path = FindFileNoCase(projectFolder, projectName + ".ini");
    if (path.IsEmpty())
        return outside;
    cogo_ini_free();
    cogo_ini_set_file(path);
    if (cogo_ini_open_read() && cogo_ini_load_section(kFiles) && cogo_ini_load_section(kLayers))
        outside = OutsidePaths(projectFolder);
    cogo_ini_free();
    return outside;
}
