// The project document: creating, opening, closing and re-opening projects
// in a data folder of their own, the project settings file, projects made
// by the Windows program, and inputs that must not open a project.
#include "ProjectFixture.h"

#include "cogotools/CAreaCalcDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/tests/MapTestSupport.h"
#include "measure/CAttributeEntryDlg.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/AtomicFileWriter.h"
#include "platform/base/FileIo.h"
#include "platform/dbf/Data4.h"
#include "platform/image/RgbImage.h"
#include "platform/win/WinLayer.h"
#include "records/CFeatureList.h"
#include "records/CFigureTable.h"
#include "records/CRawFile.h"
#include "shell/DbfContext.h"
#include "shell/MainFrame.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kw_project_document_test {

const char kHeader[] = "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,"
                       "MOVE ELEV,MOVE NODE,CONNECT,LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\n";

// The lines of a file, CR LF or LF, without the section named `skip`.
std::vector<std::string> LinesWithout(const std::string& bytes, const std::string& skip)
{
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            skipping = line == "[" + skip + "]";
        if (!skipping)
            lines.push_back(line);
    }
    return lines;
}

class ProjectDocumentTest : public ProjectTest { };

TEST_F(ProjectDocumentTest, FolderAndNameOfAProjectPath)
{
    struct Case {
        const char* path;
        const char* parent;
        const char* name;
    } cases[] = {
        { "/data/Job1/", "/data/", "Job1" },
        { "/data/Job1", "/data/", "Job1" },
        { "C:\\Data\\Job1\\", "C:\\Data\\", "Job1" },
        { "Job1", "", "Job1" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(CKestrelwickDoc::ParentFolder(c.path)), c.parent) << c.path;
        EXPECT_EQ(std::string(CKestrelwickDoc::FolderName(c.path)), c.name) << c.path;
    }
}

TEST_F(ProjectDocumentTest, ProjectNamesThatCouldSteerAPathAreRefused)
{
    for (const char* name : { "Job 1", "Site-7", "A" })
        EXPECT_TRUE(CKestrelwickDoc::IsSafeProjectName(name)) << name;
    for (const char* name : { "", "..", "a/b", "a\\b", "Job.1", "Job,1", "tab\there", "CON", "com3", "Lpt1", "nul " })
        EXPECT_FALSE(CKestrelwickDoc::IsSafeProjectName(name)) << name;
}

TEST_F(ProjectDocumentTest, CreatingMakesTheProjectFilesAndOpensIt)
{
    ASSERT_TRUE(Create("Site")) << BoxTexts();
    const std::string folder = data + "Site/";
    EXPECT_EQ(std::string(doc->GetProjectFolder()), folder);
    EXPECT_EQ(std::string(doc->GetDataFolder()), data);
    EXPECT_EQ(std::string(doc->GetProjectName()), "Site");
    EXPECT_EQ(std::string(app->GetProjectFolder()), folder);
    EXPECT_EQ(doc->reviews, 1);
    for (const char* file : { "Site.ini", "Site.dbf", "Site.raw", "Site_figures.dbf" })
        EXPECT_TRUE(Exists(folder + file)) << file;
    // No template: the automap file holds only its header line.
    EXPECT_EQ(Read(folder + "Site_automap.csv"), kHeader);
    const std::string ini = Read(folder + "Site.ini");
    EXPECT_EQ(ini.rfind("[FILES]\r\nProjectType=KW2004\r\nFCF=\r\nFEATURELIST=\r\nRAW=Site.raw\r\nRAWEncrypt=3\r\n", 0), 0u)
        << ini;
    EXPECT_NE(ini.find("[SETTINGS]\r\nLengthUnit="), std::string::npos);
    // The open project's point database is the application's.
    EXPECT_EQ(app->GetPointDatabase(), &doc->m_pointDatabase);
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
}

TEST_F(ProjectDocumentTest, AProjectReadsBackWhatItWasClosedWith)
{
    ASSERT_TRUE(Create("Site"));
    cogo_point_rec point;
    cogo_point_init(&point);
    std::snprintf(point.id, sizeof point.id, "%s", "101");
    point.north = 5000.0;
    point.east = 2000.0;
    ASSERT_EQ(doc->m_pointDatabase.StorePoint(&point, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1);
    cogo_job_rec* job = app->GetJobSettings();
    std::snprintf(job->job_text[0], sizeof job->job_text[0], "%s", "Ann, Bo");
    std::snprintf(job->job_text[7], sizeof job->job_text[7], "%s", "windy");
    app->GetUnitsSettings()->SetDistanceUnits(4, 0);
    app->GetUnitsSettings()->SetAnglePrecision(3, 0);
    doc->OnNewDocument(); // closes: the settings are written
    EXPECT_TRUE(doc->GetProjectFolder().IsEmpty());
    EXPECT_TRUE(app->GetProjectFolder().IsEmpty());

    cogo_job_settings_clear(job);
    app->GetUnitsSettings()->SetDistanceUnits(1, 0);
    app->GetUnitsSettings()->SetAnglePrecision(0, 0);
    ASSERT_TRUE(doc->OnOpenDocument((data + "Site/").c_str())) << BoxTexts();
    EXPECT_STREQ(job->job_text[0], "Ann, Bo");
    EXPECT_STREQ(job->job_text[7], "windy");
    EXPECT_EQ(app->GetUnitsSettings()->GetLengthUnit(0), 4);
    EXPECT_EQ(app->GetUnitsSettings()->GetAnglePrecision(0), 3);
    EXPECT_EQ(std::string(doc->m_strRawFile), data + "Site/Site.raw");
    EXPECT_EQ(doc->m_nRawState, CKestrelwickDoc::kRawPlain);
    ASSERT_NE(doc->m_pointDatabase.FindPoint("101"), nullptr);
    EXPECT_DOUBLE_EQ(doc->m_pointDatabase.FindPoint("101")->GetY(), 5000.0);
}

TEST_F(ProjectDocumentTest, SwitchingProjectsKeepsEachProjectsPointsAndUnits)
{
    auto store = [&](const char* id) {
        cogo_point_rec point;
        cogo_point_init(&point);
        std::snprintf(point.id, sizeof point.id, "%s", id);
        return doc->m_pointDatabase.StorePoint(&point, 0, 0, 1, 0, 0, 1, 0, 0, 1);
    };
    ASSERT_TRUE(Create("North"));
    ASSERT_EQ(store("N1"), 1);
    app->GetUnitsSettings()->SetDistanceUnits(2, 0);
    doc->OnNewDocument();
    app->GetUnitsSettings()->SetDistanceUnits(1, 0);
    ASSERT_TRUE(Create("South"));
    ASSERT_EQ(store("S1"), 1);
    EXPECT_EQ(doc->m_pointDatabase.FindPoint("N1"), nullptr);

    // The switch: the open project is closed (its settings written), the
    // other one opened.
    doc->OnNewDocument();
    ASSERT_TRUE(doc->OnOpenDocument((data + "North/").c_str())) << BoxTexts();
    EXPECT_NE(doc->m_pointDatabase.FindPoint("N1"), nullptr);
    EXPECT_EQ(doc->m_pointDatabase.FindPoint("S1"), nullptr);
    EXPECT_EQ(app->GetUnitsSettings()->GetLengthUnit(0), 2);
    EXPECT_EQ(std::string(doc->m_strRawFile), data + "North/North.raw");
    doc->OnNewDocument();
    ASSERT_TRUE(doc->OnOpenDocument((data + "South/").c_str())) << BoxTexts();
    EXPECT_NE(doc->m_pointDatabase.FindPoint("S1"), nullptr);
    EXPECT_EQ(app->GetUnitsSettings()->GetLengthUnit(0), 1);
}

TEST_F(ProjectDocumentTest, ProjectMadeByTheWindowsProgramOpensAndKeepsItsSettings)
{
    // As the Windows program leaves it: upper-case file names, CR LF,
    // backslash paths, an enciphered raw file named without "RAWEncrypt",
    // a feature list in its own folder, and keys this program does not know.
    const std::string folder = data + "Job1/";
    const std::string ini = "[FILES]\r\nProjectType=KW2004\r\nFCF=D:\\Templates\\roads.csv\r\n"
                            "FEATURELIST=C:\\Data\\Job1\\CODES.CSV\r\nRAW=C:\\Data\\Job1\\JOB1.RAE\r\n"
                            "Units=USFEET\r\nGPSProfile=RTK base\r\n\r\n"
                            "[JOB]\r\nCrewMembers=Ann\r\nInstrumentName=TS15\r\nInstrumentSN=12345\r\n"
                            "Temperature=20\r\nPressure=1013\r\nPPM=0\r\nNote1=north lot\r\nNote2=\r\n\r\n"
                            "[SETTINGS]\r\nLengthUnit=2\r\nLengthPrec=3\r\nAngleUnit=7\r\nAnglePrec=1\r\n"
                            "GridHorzOriginX=1000.000000\r\n\r\n"
                            "[CUSTOM]\r\nColour=blue\r\n\r\n";
    Write(folder + "JOB1.INI", ini);
    Write(folder + "JOB1.RAE", "");
    Write(folder + "CODES.CSV", "CODE,DESC\r\n");
    Write(data + "roads.csv", kHeader);
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    EXPECT_EQ(std::string(doc->m_strRawFile), folder + "JOB1.RAE");
    EXPECT_EQ(doc->m_nRawState, CKestrelwickDoc::kRawEnciphered);
    EXPECT_EQ(app->GetRawFile()->GetEncrypted(), 1);
    EXPECT_EQ(std::string(doc->m_strFeatureListFile), folder + "CODES.CSV");
    EXPECT_EQ(std::string(doc->m_strAutomapFile), data + "roads.csv");
    EXPECT_DOUBLE_EQ(app->GetMainFrame()->Get3DSettings()->GetOriginX(), 1000.0);
    EXPECT_EQ(app->GetUnitsSettings()->GetLengthUnit(0), 2); // LengthUnit read after Units
    EXPECT_STREQ(app->GetJobSettings()->job_text[2], "12345");
    // The template was copied into the project's automap file.
    EXPECT_EQ(Read(folder + "Job1_automap.csv"), kHeader);

    // Written back: every line as it was, apart from the layer list the
    // layer manager now keeps.
    const std::string saved = Read(folder + "JOB1.INI");
    std::vector<std::string> expected = LinesWithout(ini, "LAYERS");
    expected.insert(expected.begin() + 7, "RAWEncrypt=2");
    EXPECT_EQ(LinesWithout(saved, "LAYERS"), expected) << saved;
    EXPECT_FALSE(Exists(folder + "Job1.ini"));

    // What is measured now joins the enciphered file in its own form.
    ASSERT_EQ(app->GetRawFile()->WriteNote("checked"), 1);
    const std::string raw = Read(folder + "JOB1.RAE");
    ASSERT_GE(raw.size(), 10u);
    EXPECT_EQ(raw.find("checked"), std::string::npos);
    EXPECT_EQ(raw.find("--"), std::string::npos);
}

TEST_F(ProjectDocumentTest, RawStateFollowsTheKeyAndTheFilesForm)
{
    struct Case {
        const char* lines;
        const char* raw;
        int state;
    } cases[] = {
        { "RAW=Job1.rae\r\nRAWEncrypt=2\r\n", "Job1.rae", 2 },
        { "RAW=C:\\Old\\Job1.raw\r\n", "Job1.raw", 3 },
        { "RAW=Job1.raw\r\nRAWEncrypt=9\r\n", "Job1.raw", 3 },
        { "RAW=Job1.rae\r\nRAWEncrypt=3\r\n", "Job1.rae", 2 },
        { "RAWEncrypt=2\r\n", "P.raw", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::filesystem::remove_all(data + "P");
        Write(data + "P/P.ini", std::string("[FILES]\r\n") + c.lines);
        doc->m_strProjectFolder = (data + "P/").c_str();
        doc->m_strProjectName = "P";
        ASSERT_TRUE(doc->ReadProjectSettings(0));
        EXPECT_EQ(std::string(doc->m_strRawFile), data + "P/" + c.raw);
        EXPECT_EQ(doc->m_nRawState, c.state);
        doc->m_strProjectFolder.Empty();
    }
}

TEST_F(ProjectDocumentTest, LayersAreReadFromEveryNumberAndWrittenWithoutGaps)
{
    MapHarness map;
    map.Open(app.get());
    ASSERT_TRUE(Create("Site"));
    const std::string folder = data + "Site/";
    const std::string drawing = Read(std::string(KW_TESTDATA) + "/dxf/site_r12.dxf");
    Write(folder + "a.dxf", drawing);
    Write(folder + "b.dxf", drawing);
    doc->OnNewDocument();
    std::string ini = Read(folder + "Site.ini");
    ini = ini.substr(0, ini.find("[LAYERS]"));
    ini += "[LAYERS]\r\nFile00=Database\r\nConf00=\r\nFile01=a.dxf\r\nConf01=\r\nFile03=b.dxf\r\nConf03=\r\n";
    Write(folder + "Site.ini", ini);
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    EXPECT_EQ(CLayerManagerDlg::GetLayerFile(1), CString("a.dxf"));
    EXPECT_EQ(CLayerManagerDlg::GetLayerFile(2), CString("b.dxf"));
    const std::string saved = Read(folder + "Site.ini");
    EXPECT_NE(saved.find("File01=a.dxf\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("File02=b.dxf\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("File03"), std::string::npos) << saved;
    doc->OnNewDocument();
    map.Close(app.get());
}

// Stored layers that fail when the project opens (an image without its
// world file, a file of no layer kind, a cut drawing) are named in one
// message and kept in the settings through a save and a reopen.
TEST_F(ProjectDocumentTest, LayersThatFailToLoadAreNamedOnceAndKept)
{
    MapHarness map;
    map.Open(app.get());
    ASSERT_TRUE(Create("Site"));
    const std::string folder = data + "Site/";
    const std::string drawing = Read(std::string(KW_TESTDATA) + "/dxf/site_r12.dxf");
    Write(folder + "good.dxf", drawing);
    Write(folder + "cut.dxf", drawing.substr(0, drawing.size() / 2));
    Write(folder + "notes.txt", "field notes");
    kwimage::RgbImage image;
    image.width = image.height = 8;
    image.pixels.assign(8 * 8 * 3, 90);
    std::string imageError;
    ASSERT_TRUE(kwimage::SaveJpegFile(folder + "ortho.jpg", image, 90, nullptr, imageError));  // no .jgw
    doc->OnNewDocument();
    std::string ini = Read(folder + "Site.ini");
    ini = ini.substr(0, ini.find("[LAYERS]"));
    ini += "[LAYERS]\r\nFile00=Database\r\nConf00=\r\nFile01=ortho.jpg\r\nConf01=1,60\r\nFile02=notes.txt\r\n"
           "Conf02=\r\nFile03=good.dxf\r\nConf03=1\r\nFile04=cut.dxf\r\nConf04=0,BOUNDARY\r\n";
    Write(folder + "Site.ini", ini);
    for (int round = 0; round < 2; ++round) {
        boxes->boxes.clear();
        ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
        std::vector<std::string> named;
        for (const RecordedBox& b : boxes->boxes) {
            const std::string text(b.text.c_str());
            if (text.find("ortho.jpg") != std::string::npos || text.find("cut.dxf") != std::string::npos ||
                text.find("notes.txt") != std::string::npos)
                named.push_back(text);
        }
        ASSERT_EQ(named.size(), 1u) << BoxTexts();
        for (const char* part : {"ortho.jpg: Failed to locate world file.",
                                 "notes.txt: The file notes.txt is not of a layer type",
                                 "cut.dxf: The DXF file has an invalid structure."})
            EXPECT_NE(named[0].find(part), std::string::npos) << part << " in " << named[0];
        EXPECT_EQ(named[0].find("good.dxf"), std::string::npos);
        // The loaded drawing is listed first, the kept ones after it.
        EXPECT_EQ(CLayerManagerDlg::GetLayerFile(1), CString("good.dxf"));
        EXPECT_EQ(CLayerManagerDlg::GetLayerFile(2), CString("ortho.jpg"));
        EXPECT_EQ(CLayerManagerDlg::GetLayerConfig(2), CString("1,60"));
        EXPECT_EQ(CLayerManagerDlg::GetLayerFile(4), CString("cut.dxf"));
        EXPECT_EQ(CLayerManagerDlg::GetLayerConfig(4), CString("0,BOUNDARY"));
        ASSERT_TRUE(doc->WriteProjectSettings());
        const std::string saved = Read(folder + "Site.ini");
        for (const char* entry : {"File01=good.dxf\r\n", "File02=ortho.jpg\r\nConf02=1,60\r\n",
                                  "File03=notes.txt\r\n", "File04=cut.dxf\r\nConf04=0,BOUNDARY\r\n"})
            EXPECT_NE(saved.find(entry), std::string::npos) << entry << " in " << saved;
        doc->OnNewDocument();
    }
    map.Close(app.get());
}

TEST_F(ProjectDocumentTest, BadProjectsDoNotOpenAndChangeNothingOnDisk)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> make;
        const char* message;
    } cases[] = {
        { "no folder", [](const std::string&) {},
            "Unable to load project. The project does not exist." },
        { "no settings file", [](const std::string& folder) { Write(folder + "other.txt", "x"); },
            "Unable to load project. The project settings file is missing." },
        { "raw file is a folder",
            [](const std::string& folder) {
                Write(folder + "Bad.ini", "[FILES]\r\nRAW=Bad.raw\r\nRAWEncrypt=3\r\n");
                std::filesystem::create_directories(folder + "Bad.raw");
            },
            nullptr },
        { "points table that is no table",
            [](const std::string& folder) {
                Write(folder + "Bad.ini", "[FILES]\r\nRAW=Bad.raw\r\nRAWEncrypt=3\r\n");
                Write(folder + "Bad.raw", "");
                Write(folder + "Bad.dbf", "this is a spreadsheet, not a table");
            },
            nullptr },
        { "points table of another program",
            [](const std::string& folder) {
                Write(folder + "Bad.ini", "[FILES]\r\nRAW=Bad.raw\r\nRAWEncrypt=3\r\n");
                Write(folder + "Bad.raw", "");
                // A parcel table written by python3-dbf, not a point table.
                const std::string script = "import dbf; t = dbf.Table(\"" + folder
                    + "Bad.dbf\", \"PARCEL C(20); AREA N(12,3)\", dbf_type=\"db3\"); t.open(dbf.READ_WRITE); "
                      "t.append((\"Lot 7\", 512.25)); t.close()";
                ASSERT_EQ(std::system(("/usr/bin/python3 -c '" + script + "'").c_str()), 0);
            },
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data + "Bad");
        const std::string folder = data + "Bad/";
        c.make(folder);
        const auto before = Snapshot(data);
        boxes->boxes.clear();
        EXPECT_FALSE(doc->OnOpenDocument(folder.c_str()));
        EXPECT_TRUE(doc->GetProjectFolder().IsEmpty());
        EXPECT_TRUE(app->GetProjectFolder().IsEmpty());
        ASSERT_FALSE(boxes->boxes.empty());
        if (c.message != nullptr) {
            EXPECT_STREQ(boxes->boxes[0].text, c.message);
        }
        // A failed open is followed by an empty document, which writes nothing.
        doc->OnNewDocument();
        EXPECT_EQ(Snapshot(data), before);
    }
    // The raw file's message names the file.
    std::filesystem::remove_all(data + "Bad");
    Write(data + "Bad/Bad.ini", "[FILES]\r\nRAW=Bad.raw\r\nRAWEncrypt=3\r\n");
    std::filesystem::create_directories(data + "Bad/Bad.raw");
    boxes->boxes.clear();
    EXPECT_FALSE(doc->OnOpenDocument((data + "Bad/").c_str()));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes->boxes[0].text), "Error opening project raw file: " + data + "Bad/Bad.raw.");
    EXPECT_STREQ(boxes->boxes[0].caption, "Raw File Error");
}

TEST_F(ProjectDocumentTest, AProjectFolderThatVanishesWhileOpenIsNotMadeAgain)
{
    ASSERT_TRUE(Create("Site"));
    std::filesystem::remove_all(data + "Site");
    boxes->boxes.clear();
    doc->OnNewDocument();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_STREQ(boxes->boxes[0].caption, "Project Settings");
    EXPECT_STREQ(boxes->boxes[0].text, "Unable to save project settings to file.\nNo such file or directory.");
    EXPECT_FALSE(Exists(data + "Site"));
    EXPECT_TRUE(doc->GetProjectFolder().IsEmpty());
}

TEST_F(ProjectDocumentTest, ANewRawFileIsRefusedWhenThePreviousOneCannotBeReopened)
{
    ASSERT_TRUE(Create("Site"));
    doc->OnNewDocument();
    const std::string folder = data + "Site/";
    // The previous raw file has become a folder.
    std::filesystem::remove(folder + "Site.raw");
    std::filesystem::create_directories(folder + "Site.raw");
    doc->review = [&](CProjectReviewDlg& review) {
        EXPECT_TRUE(review.ChooseNewRawFile("Day2", review.MakeDefaultRawFileName()));
        return IDOK;
    };
    const auto before = Snapshot(data);
    EXPECT_FALSE(doc->OnOpenDocument(folder.c_str()));
    EXPECT_NE(BoxTexts().find("Error opening project raw file: " + folder + "Site.raw."), std::string::npos)
        << BoxTexts();
    doc->OnNewDocument();
    EXPECT_EQ(Snapshot(data), before);
}

TEST_F(ProjectDocumentTest, ARawFileFromElsewhereNeverReplacesOneOfTheSameName)
{
    ASSERT_TRUE(Create("Site"));
    doc->OnNewDocument();
    const std::string folder = data + "Site/";
    Write(folder + "day.raw", "--mine\r\n");
    struct Case {
        const char* content;
        const char* used;
    } cases[] = {
        { "--mine\r\n", "day.raw" }, // the same file: the one in the project is used
        { "--theirs\r\n", "day_2.raw" }, // another file: both are kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        Write(root + "/usb/day.raw", c.content);
        doc->review = [&](CProjectReviewDlg& review) {
            review.ChooseExistingRawFile((root + "/usb/day.raw").c_str(), 0, 0);
            return IDOK;
        };
        ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
        EXPECT_EQ(std::string(doc->m_strRawFile), folder + c.used);
        EXPECT_EQ(Read(folder + "day.raw").rfind("--mine\r\n", 0), 0u);
        EXPECT_EQ(Read(folder + c.used).rfind(c.content, 0), 0u);
        doc->OnNewDocument();
    }
}

TEST_F(ProjectDocumentTest, CreatingWhereTheFolderCannotBeMadeLeavesNothing)
{
    Write(data + "Taken/Taken.ini", "[FILES]\r\n");
    const auto before = Snapshot(data);
    for (const char* path : { "Taken/", "missing/deeper/Job/", "CON/" }) {
        boxes->boxes.clear();
        EXPECT_EQ(doc->CreateProject((data + path).c_str()), 0) << path;
        ASSERT_EQ(boxes->boxes.size(), 1u) << path;
        EXPECT_STREQ(boxes->boxes[0].caption, "New Project");
        EXPECT_EQ(std::string(boxes->boxes[0].text).rfind("Unable to create project directory ", 0), 0u);
        EXPECT_EQ(Snapshot(data), before) << path;
    }
    // A cancelled review takes the new project away again, and says
    // nothing: the crew chose it.
    doc->review = [](CProjectReviewDlg&) { return IDCANCEL; };
    boxes->boxes.clear();
    EXPECT_EQ(doc->CreateProject((data + "Fresh/").c_str()), 0);
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
    EXPECT_EQ(Snapshot(data), before);
}

// The file fault hook of a creation killed at its settings file: the
// process dies before the file is in place, with or without the temporary
// file of the save left beside it.
const char* g_killedProject = nullptr;
bool g_leaveTemporary = false;
bool KillAtTheSettingsFile(const std::string& path)
{
    const std::string settings = std::string("/") + g_killedProject + "/" + g_killedProject + ".ini";
    if (path.size() < settings.size() || path.compare(path.size() - settings.size(), settings.size(), settings) != 0)
        return false;
    static bool inside = false; // the writer below asks the hook too
    if (inside)
        return false;
    if (g_leaveTemporary) {
        inside = true;
        AtomicFileWriter half;
        if (half.Open(CString(path.c_str())))
            half.Append("[FILES]\r\n");
        ::raise(SIGKILL);
    }
    ::raise(SIGKILL);
    return false;
}

TEST_F(ProjectDocumentTest, ACreationKilledBeforeItsSettingsFileDoesNotBlockTheName)
{
    for (bool temporaryLeft : { false, true }) {
        const char* name = temporaryLeft ? "Half" : "Empty";
        SCOPED_TRACE(name);
        const std::string folder = data + name + "/";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_killedProject = name;
            g_leaveTemporary = temporaryLeft;
            SetFileFaultHook(KillAtTheSettingsFile);
            doc->CreateProject(folder.c_str());
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_FALSE(Exists(folder + name + ".ini"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), temporaryLeft ? 1 : 0);
        EXPECT_TRUE(CKestrelwickDoc::IsUnfinishedProjectFolder(folder.c_str(), name));

        boxes->boxes.clear();
        ASSERT_TRUE(Create(name)) << BoxTexts();
        EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
        EXPECT_TRUE(Exists(folder + name + ".ini"));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        doc->OnNewDocument();
    }
    // A folder that holds anything else is still no folder to take over.
    Write(data + "Kept/notes.txt", "mine");
    EXPECT_FALSE(CKestrelwickDoc::IsUnfinishedProjectFolder((data + "Kept/").c_str(), "Kept"));
    EXPECT_FALSE(Create("Kept"));
    EXPECT_EQ(Read(data + "Kept/notes.txt"), "mine");
}

const char* g_unwritable = nullptr;
bool RefuseOneFile(const std::string& path)
{
    return path.find(g_unwritable) != std::string::npos;
}

// A full disk when the new project's settings file (written once the
// review is accepted), figures table or automap file is written: the
// project is not reported made, and nothing of it stays.
TEST_F(ProjectDocumentTest, ACreationThatCannotWriteItsSettingsFiguresOrAutomapFails)
{
    const auto before = Snapshot(data);
    for (const char* file : { "Full.ini", "_figures.dbf", "_automap.csv" }) {
        SCOPED_TRACE(file);
        g_unwritable = file;
        boxes->boxes.clear();
        SetFileFaultHook(RefuseOneFile);
        EXPECT_FALSE(Create("Full"));
        SetFileFaultHook(nullptr);
        EXPECT_NE(BoxTexts().find("Unknown error starting project"), std::string::npos) << BoxTexts();
        EXPECT_TRUE(doc->GetProjectFolder().IsEmpty());
        EXPECT_FALSE(Exists(data + "Full"));
        EXPECT_EQ(Snapshot(data), before);
    }
    ASSERT_TRUE(Create("Full")) << BoxTexts();
    EXPECT_TRUE(Exists(data + "Full/Full_figures.dbf"));
}

// Whether another program that denies writing to others while it works
// (another copy of this one) may open the table for writing now.
bool OthersMayWrite(const std::string& path)
{
    Code4 other;
    other.accessMode = OPEN4DENY_WRITE;
    other.errOpen = 0;
    Data4 table;
    const bool writable = table.open(other, path.c_str()) == r4success && table.isValid() && !table.readOnly();
    table.close();
    return writable;
}

// Whether the program's engine holds no point or figures table open.
bool NoProjectTableOpen(CKestrelwickApp& app)
{
    Code4& engine = app.GetDbfContext()->GetCode4();
    return !engine.data("Alias").isValid() && !engine.data(CFigureTable::kAlias).isValid();
}

// A closed project keeps none of its tables open, however it was closed:
// another program may write them at once, without waiting for the next
// project's load or the program's end.
TEST_F(ProjectDocumentTest, AClosedProjectLeavesNoTableOpen)
{
    auto storePoint = [&](const char* id) {
        cogo_point_rec point;
        cogo_point_init(&point);
        std::snprintf(point.id, sizeof point.id, "%s", id);
        return doc->m_pointDatabase.StorePoint(&point, 0, 0, 1, 0, 0, 1, 0, 0, 1);
    };
    ASSERT_TRUE(Create("North")) << BoxTexts();
    ASSERT_EQ(storePoint("N1"), 1);
    const std::string north = data + "North/North";
    // While open, the project's tables are its own.
    EXPECT_FALSE(OthersMayWrite(north + ".dbf"));
    EXPECT_FALSE(OthersMayWrite(north + "_figures.dbf"));

    doc->OnNewDocument();
    EXPECT_TRUE(NoProjectTableOpen(*app));
    EXPECT_TRUE(OthersMayWrite(north + ".dbf"));
    EXPECT_TRUE(OthersMayWrite(north + "_figures.dbf"));
    // Nothing more is stored into the closed project.
    EXPECT_EQ(storePoint("N2"), 0);

    // A switch: the other project opens and closes; the first opens again
    // with its point, and the second's tables are free once it is closed.
    ASSERT_TRUE(Create("South")) << BoxTexts();
    EXPECT_TRUE(OthersMayWrite(north + ".dbf"));
    doc->OnNewDocument();
    ASSERT_TRUE(doc->OnOpenDocument((data + "North/").c_str())) << BoxTexts();
    EXPECT_NE(doc->m_pointDatabase.FindPoint("N1"), nullptr);
    EXPECT_EQ(doc->m_pointDatabase.FindPoint("N2"), nullptr);
    EXPECT_TRUE(OthersMayWrite(data + "South/South.dbf"));
    EXPECT_TRUE(OthersMayWrite(data + "South/South_figures.dbf"));
    doc->OnNewDocument();

    // A creation that fails after its tables were opened leaves none open.
    g_unwritable = "_automap.csv";
    SetFileFaultHook(RefuseOneFile);
    EXPECT_FALSE(Create("Full"));
    SetFileFaultHook(nullptr);
    EXPECT_TRUE(NoProjectTableOpen(*app));
}

// Once the project is closed no record reaches its raw file, whatever
// writes one (the unit settings' mode record, the coordinate system's, a
// note, a stored point, a batch): the writers fail as they do without a
// project, with one message for the run. Reopening the project gives every
// record written while it was open, once.
TEST_F(ProjectDocumentTest, AClosedProjectsRawFileTakesNoRecord)
{
    ASSERT_TRUE(Create("North")) << BoxTexts();
    const std::string northRaw = data + "North/North.raw";
    CRawFile* raw = app->GetRawFile();
    ASSERT_EQ(raw->WriteNote(CString("before the close, with a comma")), 1);
    const std::string open = Read(northRaw);
    ASSERT_NE(open.find("before the close, with a comma"), std::string::npos);
    doc->OnNewDocument();
    EXPECT_EQ(Read(northRaw), open);

    boxes->boxes.clear();
    EXPECT_FALSE(raw->IsOpen());
    EXPECT_EQ(raw->WriteNote(CString("EDM Mode: Fine")), 0);
    EXPECT_EQ(raw->WriteModeRecord(0, 0, 0, 1.0, 1), 0);
    EXPECT_EQ(raw->WriteCoordinateSystem(CString("GROUP"), CString("ZONE")), 0);
    EXPECT_EQ(raw->WriteJobRecord(1), 0);
    cogo_point_rec point;
    cogo_point_init(&point);
    std::snprintf(point.id, sizeof point.id, "N9");
    EXPECT_EQ(raw->WriteStorePoint(&point), 0);
    raw->BeginBatch();
    raw->WriteNote(CString("in a batch"));
    EXPECT_EQ(raw->EndBatch(), 0);
    EXPECT_EQ(Read(northRaw), open);
    ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    EXPECT_NE(std::string(boxes->boxes[0].text.c_str()).find("Records are not being saved."), std::string::npos);

    // The next project's raw file holds none of it either; the first one,
    // opened again, takes records again, and its own are there once.
    ASSERT_TRUE(Create("South")) << BoxTexts();
    const std::string south = Read(data + "South/South.raw");
    for (const char* text : { "EDM Mode: Fine", "ZONE", "N9", "in a batch" })
        EXPECT_EQ(south.find(text), std::string::npos) << text;
    doc->OnNewDocument();
    ASSERT_TRUE(doc->OnOpenDocument((data + "North/").c_str())) << BoxTexts();
    EXPECT_EQ(raw->WriteNote(CString("after the reopen")), 1);
    const std::string reopened = Read(northRaw);
    EXPECT_EQ(reopened.rfind(open, 0), 0u);
    const size_t first = reopened.find("before the close, with a comma");
    EXPECT_EQ(reopened.find("before the close, with a comma", first + 1), std::string::npos);
    EXPECT_NE(reopened.find("after the reopen"), std::string::npos);
    doc->OnNewDocument();
}

// The program's end closes every table of the engine, also those opened
// after the engine was closed once before.
TEST_F(ProjectDocumentTest, TheEngineClosesTablesOpenedAfterAnEarlierClose)
{
    app->GetDbfContext()->Close();
    ASSERT_TRUE(Create("Site")) << BoxTexts();
    const std::string site = data + "Site/Site";
    ASSERT_FALSE(OthersMayWrite(site + ".dbf"));
    app->GetDbfContext()->Close();
    EXPECT_TRUE(NoProjectTableOpen(*app));
    EXPECT_TRUE(OthersMayWrite(site + ".dbf"));
    EXPECT_TRUE(OthersMayWrite(site + "_figures.dbf"));
}

TEST_F(ProjectDocumentTest, FilesOutsideTheProjectAreListedAndNeverWritten)
{
    const std::string outside = root + "/shared/design.xml";
    Write(outside, "<LandXML/>");
    Write(root + "/shared/codes.csv", "CODE\r\n");
    Write(data + "Site/Site.ini", "[FILES]\r\nRAW=Site.raw\r\nRAWEncrypt=3\r\nLXML=" + outside
            + "\r\nFEATURELIST=" + root + "/shared/codes.csv\r\n\r\n[LAYERS]\r\nFile00=Database\r\nConf00=\r\n"
              "File01=inside.dxf\r\nConf01=\r\n");
    const std::vector<CString> listed = CKestrelwickDoc::ListOutsidePaths((data + "Site/").c_str(), "Site");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(std::string(listed[0]), root + "/shared/codes.csv");
    EXPECT_EQ(std::string(listed[1]), outside);

    // Saving the map's LandXML layer that lies outside asks for another file.
    app->SetProjectFolder((data + "Site/").c_str());
    CLayerManagerDlg::SetLandXmlFile(outside.c_str());
    UiQueueIdleAction([] {
        if (CWnd* browser = CWnd::FromHandlePermanent(::GetActiveWindow()))
            browser->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(LandXmlSaveRequest()), 0);
    EXPECT_EQ(Read(outside), "<LandXML/>");
    EXPECT_NE(BoxTexts().find("lies outside the project folder and is not written"), std::string::npos) << BoxTexts();
    CLayerManagerDlg::Clear();
    app->SetProjectFolder(CString());
}

TEST_F(ProjectDocumentTest, TheProjectsFeatureListOpensTheAttributeEntryDialog)
{
    ASSERT_TRUE(Create("Site")) << BoxTexts();
    doc->m_strFeatureListFile = (std::string(KW_TESTDATA) + "/features/attribute_types.fea").c_str();
    ASSERT_TRUE(doc->LoadProject()) << BoxTexts();
    CFeatureList* list = app->GetFeatureList();
    ASSERT_NE(list, nullptr);
    std::string shown;
    UiQueueIdleAction([&shown] {
        if (auto* entry = dynamic_cast<CAttributeEntryDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
            shown = std::string(entry->GetCaption());
            entry->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    });
    list->EditPointAttributes(0, "5", "Survey Mark");
    EXPECT_EQ(shown, "Point 5");
    EXPECT_EQ(list->GetSelectedFeature(), -2);
}

TEST_F(ProjectDocumentTest, ClosingTheProjectTakesTheLayerWindowWithIt)
{
    ASSERT_TRUE(Create("Site")) << BoxTexts();
    CLayerManagerDlg* window = app->GetLayerManager();
    window->Show(1, 0);
    UiPumpUntilIdle();
    ASSERT_NE(window->GetSafeHwnd(), nullptr);
    doc->DeleteContents();
    UiPumpUntilIdle();
    // The next showing builds the next project's tree afresh.
    EXPECT_EQ(window->GetSafeHwnd(), nullptr);
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 0);
}

TEST_F(ProjectDocumentTest, DeletingAPointDeletesOnlyItsOwnVoiceNote)
{
    ASSERT_TRUE(Create("Site"));
    const std::string folder = data + "Site/";
    for (const char* id : { "12", "120", "A" }) {
        cogo_point_rec point;
        cogo_point_init(&point);
        std::snprintf(point.id, sizeof point.id, "%s", id);
        ASSERT_EQ(doc->m_pointDatabase.StorePoint(&point, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1);
    }
    Write(folder + "PNT12.wav", "RIFF");
    Write(folder + "PNT120.wav", "RIFF");
    Write(folder + "PNTa.wav", "RIFF"); // another point's, by case
    doc->m_pointDatabase.DeletePoint(doc->m_pointDatabase.FindPoint("12"));
    doc->m_pointDatabase.DeletePoint(doc->m_pointDatabase.FindPoint("A"));
    EXPECT_FALSE(Exists(folder + "PNT12.wav"));
    EXPECT_TRUE(Exists(folder + "PNT120.wav"));
    EXPECT_TRUE(Exists(folder + "PNTa.wav"));
}

// The Area Calculator's figure and area and an open Point Database window
// belong to the project they were made in: the next project starts without
// them.
TEST_F(ProjectDocumentTest, ANewProjectStartsWithoutTheOldProjectsToolWindows)
{
    ASSERT_TRUE(Create("North"));
    CAreaCalcDlg* area = app->GetAreaCalcDlg();
    area->ShowModeless(1);
    UiPumpUntilIdle();
    for (const auto& [east, north] : { std::pair { 0.0, 0.0 }, { 0.0, 10.0 }, { 10.0, 10.0 }, { 10.0, 0.0 } }) {
        cogo_point_rec corner;
        cogo_point_init(&corner);
        corner.east = east;
        corner.north = north;
        corner.elevation = 0.0;
        area->AddSelection(&corner, nullptr, nullptr, 0);
    }
    area->ComputeArea(false);
    ASSERT_EQ(area->IsDefined(), 1);
    area->HideModeless();
    app->GetMainFrame()->OnPointDatabase();
    UiPumpUntilIdle();
    ASSERT_NE(app->GetMainFrame()->GetPointDatabaseDlg(), nullptr);

    doc->OnNewDocument();
    ASSERT_TRUE(Create("South"));
    EXPECT_EQ(app->GetMainFrame()->GetPointDatabaseDlg(), nullptr);
    EXPECT_EQ(app->GetAreaCalcDlg()->GetNodeCount(), 0);
    EXPECT_EQ(app->GetAreaCalcDlg()->IsDefined(), 0);
}

} // namespace kw_project_document_test
using namespace kw_project_document_test;

#include "platform/win/tests/ModalSteps.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"
#include "ui/tests/FileBrowserDriving.h"
#include "ui/tests/ScreenFit.h"

namespace kw_project_document_test {

// A LandXML file added through the Layer Manager, as a user adds it: the
// import's notice names the alignment "Road & <1> "x"" as written (no '&'
// taken for a mnemonic), the Layer Manager has the activation and the keys
// again once the notice is closed, and opening the project again reads the
// file without the notice (it belonged to the import).
TEST_F(ProjectDocumentTest, ALandXmlImportNoticeShowsNamesAsWrittenOnceAndTheManagerKeepsTheKeys)
{
    MapHarness map;
    map.Open(app.get());
    // The program's main window, which owns the notices.
    CWnd mainWindow;
    mainWindow.CreateEx(0, "Static", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0);
    app->m_pMainWnd = &mainWindow;
    ASSERT_TRUE(Create("Site"));
    const std::string folder = data + "Site/";
    Write(folder + "road.xml", Read(std::string(KW_TESTDATA) + "/landxml/road_alignment.xml"));
    doc->OnNewDocument();
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    app->SetDataPath(folder.c_str());
    CLayerManagerDlg* manager = app->GetLayerManager();
    manager->Show(1, 0);
    manager->SetActiveWindow();
    UiPumpUntilIdle();
    ASSERT_EQ(::GetActiveWindow(), manager->GetSafeHwnd());
    // The program's own notice, as a person sees it.
    MessageBoxHandler recorder = SetMessageBoxHandler(nullptr);
    MessageBoxHandler presenter = SetMessageBoxPresenter([](HWND, const CString&, const CString&, UINT) { return IDOK; });
    struct Seen {
        std::vector<std::string> notices;
        HWND active = nullptr;
        HWND focus = nullptr;
    } seen;
    std::function<void()> closeNotices;
    closeNotices = [&] {
        auto* notice = ActiveDialog<CMessageDlg>();
        if (notice == nullptr)
            return;
        CWnd* label = notice->GetDlgItem(CMessageDlg::IDC_PROMPT);
        CWnd* longText = notice->GetDlgItem(CMessageDlg::IDC_LONG_TEXT);
        const bool labelShown = label != nullptr && label->IsWindowVisible();
        CWnd* shown = labelShown ? label : longText;
        seen.notices.push_back(std::string(shown->GetWindowTextString()));
        if (labelShown)
            ExpectShownAsWritten(label);
        RunSteps({ closeNotices });
        UiClickCenter(notice->GetButton2()->GetSafeHwnd());
    };
    RunSteps({ [] {
                  auto* browser = ActiveDialog<CFileBrowserDlg>();
                  ASSERT_NE(browser, nullptr);
                  DoubleClickFileInBrowser(*browser, "road.xml");
              },
        closeNotices });
    UiClickCenter(manager->GetDlgItem(CLayerManagerDlg::IDC_ADD_FILE)->GetSafeHwnd());
    UiPumpUntilIdle();
    seen.active = ::GetActiveWindow();
    seen.focus = ::GetFocus();
    // A short notice shows on its label: drawn as written too.
    bool labelShown = false;
    RunSteps({ [&] {
        auto* notice = ActiveDialog<CMessageDlg>();
        ASSERT_NE(notice, nullptr);
        CWnd* label = notice->GetDlgItem(CMessageDlg::IDC_PROMPT);
        labelShown = label->IsWindowVisible() != FALSE;
        ExpectShownAsWritten(label);
        UiClickCenter(notice->GetButton2()->GetSafeHwnd());
    } });
    CMessageDlg("Layer Manager").ShowOk("Alignment Road & <1> \"x\"");
    EXPECT_TRUE(labelShown);
    SetMessageBoxPresenter(presenter);
    SetMessageBoxHandler(recorder);
    bool named = false;
    for (const std::string& notice : seen.notices)
        named = named || notice.find("Alignment Road & <1> \"x\":") != std::string::npos;
    EXPECT_TRUE(named) << seen.notices.size();
    EXPECT_EQ(seen.active, manager->GetSafeHwnd());
    EXPECT_TRUE(seen.focus != nullptr && ::IsChild(manager->GetSafeHwnd(), seen.focus));
    EXPECT_EQ(CLayerManagerDlg::GetLayerFile(1), CString("road.xml"));

    // Opened again, the project reads the file without a word.
    ASSERT_TRUE(doc->WriteProjectSettings());
    manager->Show(0, 0);
    doc->OnNewDocument();
    boxes->boxes.clear();
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    EXPECT_EQ(CLayerManagerDlg::GetLayerFile(1), CString("road.xml"));
    for (const RecordedBox& b : boxes->boxes)
        EXPECT_EQ(std::string(b.text.c_str()).find("Road & <1>"), std::string::npos) << b.text.c_str();
    EXPECT_NE(theLandXmlDocument.GetAlignmentCollection()->Find("Main"), nullptr);
    doc->OnNewDocument();
    app->m_pMainWnd = nullptr;
    map.Close(app.get());
}

} // namespace kw_project_document_test
using namespace kw_project_document_test;

