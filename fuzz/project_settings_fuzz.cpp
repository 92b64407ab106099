// The project settings file ("<project>.ini", CKestrelwickDoc::
// ReadProjectSettings): any bytes as the settings of a project, read in both
// modes (files, job and units; layers). What was read is written back
// (WriteProjectSettings, which keeps the other keys) and read again to the
// same raw file and its form, feature list, job texts and units (control
// characters inside a value aside), and can be written again.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "foundation/cogo_job.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <sys/stat.h>

#include <string>

namespace {

struct SettingsProject {
    CKestrelwickApp app;
    CKestrelwickDoc document;
    std::string data;
    std::string folder;
};

SettingsProject& TheSettingsProject()
{
    static SettingsProject project;
    static bool ready = false;
    if (!ready) {
        project.data = kwfuzz::TempPath("data");
        ::mkdir(project.data.c_str(), 0755);
        project.data += "/";
        project.folder = project.data + "FUZZ/";
        ::mkdir(project.folder.c_str(), 0755);
        project.app.SetProjectDoc(&project.document);
        ready = true;
    }
    return project;
}

// What a read of the settings gives the project. The automap file is left
// out: the settings are written with the program's default automap file.
std::string Snapshot(SettingsProject& project)
{
    CKestrelwickDoc& doc = project.document;
    std::string out = std::string(doc.m_strRawFile) + "|" + std::to_string(doc.m_nRawState) + "|"
        + std::string(doc.m_strFeatureListFile) + "|";
    const cogo_job_rec* job = project.app.GetJobSettings();
    for (int i = 0; i < cogo_job_text_count; ++i)
        out += std::string(job->job_text[i]) + "|";
    CUnitsSettings* units = project.app.GetUnitsSettings();
    out += std::to_string(units->GetLengthUnit(0)) + "|" + std::to_string(units->GetDistancePrecision(0)) + "|"
        + std::to_string(units->GetAngleUnit(0)) + "|" + std::to_string(units->GetAnglePrecision(0));
    // A value of the line-based file keeps no line break or other control
    // character of its own: those are left out of the comparison.
    std::string kept;
    for (char c : out)
        if (static_cast<unsigned char>(c) >= 0x20)
            kept.push_back(c);
    return kept;
}

void Prepare(SettingsProject& project)
{
    CKestrelwickDoc& doc = project.document;
    doc.m_strDataFolder = project.data.c_str();
    doc.m_strProjectFolder = project.folder.c_str();
    doc.SetProjectName("FUZZ");
    cogo_job_settings_clear(project.app.GetJobSettings());
    CUnitsSettings* units = project.app.GetUnitsSettings();
    units->SetDistanceUnits(1, 0);
    units->SetDistancePrecision(3, 0);
    units->SetAngleUnit(1, 0);
    units->SetAnglePrecision(4, 0);
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(project_settings_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    TheSettingsProject();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(project_settings_fuzz)(const uint8_t* data, size_t size)
{
    SettingsProject& project = TheSettingsProject();
    const std::string path = kwfuzz::WriteInput("data/FUZZ/FUZZ.ini", data, size);
    Prepare(project);
    CKestrelwickDoc& doc = project.document;
    const BOOL read = doc.ReadProjectSettings(0);
    kwfuzz::ExpectFileUnchanged(path, data, size);
    // A lone CR inside a line is a line end to the INI writer's reader but
    // part of a value to a first read (left for the INI library, whose own
    // target fuzzes it): such files are only read.
    bool loneReturn = false;
    for (size_t i = 0; i < size; ++i)
        loneReturn = loneReturn || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'));
    if (read && !loneReturn) {
        doc.ReadProjectSettings(1);
        const std::string first = Snapshot(project);
        if (!doc.WriteProjectSettings())
            kwfuzz::Fail("settings read cannot be written");
        Prepare(project);
        if (!doc.ReadProjectSettings(0))
            kwfuzz::Fail("written settings are refused");
        if (Snapshot(project) != first)
            kwfuzz::Fail("written settings read back different");
        if (!doc.WriteProjectSettings())
            kwfuzz::Fail("settings read back cannot be written");
    }
    cogo_ini_free();
    kwfuzz::RemoveTemp("data/FUZZ/FUZZ.ini");
    return 0;
}
