// The application's start-up and shut-down: the layout, the language
// resource, the managers in their fixed order, the shared settings, the
// document template, the project manager loop, and the deletion order at
// the end.
#include "shell/KestrelwickApp.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CCalculatorDlg.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTriangleDlg.h"
#include "coordsys/CCoordSysSettingsDlg.h"
#include "coordsys/CLTPairsDlg.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/ResourceLog.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "gnss/CGnssController.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CFindPointDlg.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CSetupManager.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/MessageBox.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/base/UserFolders.h"
#include "platform/scene/HDB.h"
#include "platform/scene/SceneSegments.h"
#include "records/CDlgAutomapList.h"
#include "records/CRawFile.h"
#include "shell/DbfContext.h"
#include "shell/DlgStart.h"
#include "shell/KestrelwickDoc.h"
#include "shell/KestrelwickView.h"
#include "shell/KeyMap.h"
#include "shell/KeyPadDlg.h"
#include "shell/MainFrame.h"
#include "shell/MenuMain.h"
#include "shell/MessageDlg.h"
#include "shell/OptionsDlg.h"
#include "shell/SplashDlg.h"
#include "shell/TipDlg.h"
#include "shell/TopoToolbar1.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CStakingListDlg.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "surfaces/lf_library.h"
#include "totalstation/CT2Instrument.h"
#include "ui/SkinFrameDlg.h"
#include "ui/WaitDlg.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

CString Lower(const CString& text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return CString(s.c_str());
}

CString WithoutTrailingSlash(CString path)
{
    while (path.GetLength() > 1 && (path.Right(1) == "/" || path.Right(1) == "\\"))
        path = path.Left(path.GetLength() - 1);
    return path;
}

// The primary language of the user's locale as a Windows language id (the
// low 10 bits); 0 (neutral) where the locale names none of these.
WORD UserPrimaryLanguage()
{
    const char* names[] = { "LC_ALL", "LC_MESSAGES", "LANG" };
    std::string lang;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            lang = value;
            break;
        }
    }
    struct Pair {
        const char* code;
        WORD id;
    };
    static const Pair kLanguages[] = { { "en", 9 }, { "de", 7 }, { "fr", 12 }, { "es", 10 }, { "it", 16 },
        { "nl", 19 }, { "pt", 22 }, { "sv", 29 }, { "da", 6 }, { "nb", 20 }, { "fi", 11 }, { "pl", 21 },
        { "cs", 5 }, { "ru", 25 }, { "ja", 17 }, { "zh", 4 } };
    for (const Pair& p : kLanguages)
        if (lang.compare(0, 2, p.code) == 0)
            return p.id;
    return 0;
}

// The surface library looks its support files up in the data folder: a file
// the folder lacks is put there first. Until the data folder exists the
// library waits (the project manager makes the folder and starts it then);
// once started, later calls do nothing.
void StartSurfaceLibrary(const CString& applicationFolder, const CString& dataPath)
{
    CString data = dataPath;
    while (data.GetLength() > 1 && data.Right(1) == "/")
        data = data.Left(data.GetLength() - 1);
    if (data.IsEmpty() || !FolderExists(data))
        return;
    // The library's paths are text like every path of the program: OsPath
    // converts them where they reach the system.
    lf_install_support_files(applicationFolder.c_str(), data.c_str());
    lf_initialize(data.c_str());
}

} // namespace

void CKestrelwickApp::NoteStep(const char* step)
{
    CResourceLog::SetSource("KestrelwickApp", 0)->Write(4, step);
}

int CKestrelwickApp::LayoutFromCommandLine(const CString& commandLine)
{
    const CString line = Lower(commandLine);
    if (line.Find(" -desktop") >= 0)
        return kLayoutDesktop;
    if (line.Find(" -landscape") >= 0)
        return kLayoutAllegro;
    if (line.Find(" -portrait") >= 0)
        return kLayoutArcher;
    return 0;
}

int CKestrelwickApp::ChooseLayout()
{
    CSplashDlg chooser;
    const int answer = static_cast<int>(chooser.DoModal());
    switch (answer) {
    case kLayoutRx1250:
    case kLayoutAllegro:
    case kLayoutFc2500:
    case kLayoutArcher:
    case kLayoutFc200:
    case kLayoutDesktop:
        return answer;
    case IDOK:
        return kLayoutDesktop;
    default:
        return 0;
    }
}

BOOL CKestrelwickApp::InitInstance()
{
    // The frame's title names the program (the program file's name when
    // started from it).
    if (m_pszAppName == nullptr)
        m_pszAppName = "Kestrelwick";
    // 1. The application folder.
    m_appDirectory = WithoutTrailingSlash(ApplicationFolder());
    NoteStep("application folder");
    // 2. The language resource: the program's own table, then the file.
    AttachResourceTable();
    LoadLanguageResource();
    NoteStep("language resource");
    // 3. The program's icon.
    HICON icon = LoadIcon(20);
    // 4. The layout.
    const CString commandLine = GetCommandLine();
    int layout = LayoutFromCommandLine(commandLine);
    if (layout == 0) {
        NoteStep("layout chooser");
        layout = ChooseLayout();
        if (layout == 0)
            return FALSE;
    }
    m_layout = layout;
    NoteStep("layout");
    // 5. The device skin around the hand-held screens.
    m_skinned = layout != kLayoutDesktop && Lower(commandLine).Find("-noskin") < 0 ? 1 : 0;
    // 6. The managers, in this order.
    GetInstrument();
    NoteStep("instrument");
    GetGnssController();
    NoteStep("GNSS controller");
    GetKeyMap();
    NoteStep("keyboard shortcut table");
    GetLTParamDlg();
    NoteStep("local transformation parameters");
    GetLTPairsDlg();
    NoteStep("local transformation pairs");
    GetSetupManager();
    NoteStep("setup manager");
    if (!m_graphicsDatabase)
        m_graphicsDatabase = std::make_unique<HDB>();
    NoteStep("graphics database");
    // 7, 8.
    GetSetupManager()->Reset();
    m_graphicsDatabase->Init();
    // 9. The shared settings.
    LoadSettings();
    NoteStep("settings");
    // 10. The colours.
    InitColorScheme();
    NoteStep("colour scheme");
    // 11. The graphics kit reports nothing to the user on its own.
    scene_define_system_options("no warnings, no message limit, no errors");
    NoteStep("graphics system options");
    // 12. The document template: document, frame and view.
    AddDocTemplate(new CSingleDocTemplate(20, RUNTIME_CLASS(CKestrelwickDoc), RUNTIME_CLASS(CMainFrame),
        RUNTIME_CLASS(CKestrelwickView)));
    NoteStep("document template");
    // 13. The LandXML root starts empty.
    theLandXmlDocument.BuildDisplay(false);
    // 14. The empty document, the frame and the view.
    OnFileNew();
    if (m_pMainWnd == nullptr || m_pMainWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    NoteStep("main window");
    // 15, 16.
    if (icon != nullptr)
        m_pMainWnd->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->PostMessage(WM_COMMAND, kStartupContinue, 0);
    return TRUE;
}

int CKestrelwickApp::ExitInstance()
{
    // The fixed order of deletion; each only when it was made.
    auto gone = [this](auto& member, const char* step) {
        if (member) {
            member.reset();
            NoteStep(step);
        }
    };
    gone(m_instrument, "delete instrument");
    gone(m_gnssController, "delete GNSS controller");
    gone(m_optionsDlg, "delete options");
    gone(m_calculatorDlg, "delete calculator");
    gone(m_keyPadDlg, "delete key pad");
    gone(m_rotateTranslateScaleDlg, "delete rotate translate scale");
    gone(m_areaCalcDlg, "delete area calculations");
    gone(m_triangleDlg, "delete triangle calculator");
    if (m_automapListDlg && m_automapListDlg->GetSafeHwnd())
        m_automapListDlg->DestroyWindow();
    gone(m_automapListDlg, "delete automap library");
    gone(m_stakingListDlg, "delete staking list");
    gone(m_keyMap, "delete keyboard shortcut table");
    gone(m_ltParamDlg, "delete local transformation parameters");
    gone(m_ltPairsDlg, "delete local transformation pairs");
    gone(m_setupManager, "delete setup manager");
    gone(m_findPointDlg, "delete find point");
    {
        // The wait dialog lives on the stack of the wait that runs it: it
        // is ended here, and its run lets it go.
        std::lock_guard<std::mutex> lock(m_waitLock);
        if (m_waitDlg != nullptr) {
            if (m_waitDlg->GetSafeHwnd() != nullptr)
                m_waitDlg->EndDialog(IDCANCEL);
            m_waitDlg = nullptr;
            NoteStep("delete wait dialog");
        }
    }
    gone(m_surfaceManagerDlg, "delete surface manager");
    gone(m_volumeCalcDlg, "delete volume calculation");
    gone(m_layerManager, "delete layer manager");
    // Every dialog above draws into the map: the graphics database and the
    // map view go last.
    gone(m_graphicsDatabase, "delete graphics database");
    if (m_mapView) {
        DestroyMapView();
        NoteStep("delete map view");
    }
    // The skin made at start-up goes with the program.
    if (m_skinFrameOwned) {
        if (GetSkinFrame() == m_skinFrameOwned.get())
            SetSkinFrame(nullptr);
        if (m_skinFrameOwned->GetSafeHwnd())
            m_skinFrameOwned->DestroyWindow();
        m_skinFrameOwned.reset();
    }
    return CWinApp::ExitInstance();
}

CString CKestrelwickApp::FindLanguageDll(int find)
{
    if (find == 0)
        return m_languagePath;
    CString result;
    // The settings file is read here before it is parsed: the last line
    // that begins with "Language=" names the file, whatever its section.
    const CString settings = GetSettingsFilePath();
    std::ifstream in(OsPath(settings), std::ios::binary);
    if (in) {
        static const char kKey[] = "Language=";
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, sizeof kKey - 1, kKey) != 0)
                continue;
            std::string value = line;
            for (size_t p; (p = value.find(kKey)) != std::string::npos;)
                value.erase(p, sizeof kKey - 1);
            // A Windows line end is not part of the name.
            std::string clean;
            for (char c : value)
                if (c != '\n' && c != '\r')
                    clean += c;
            // Lines are read up to 999 characters, as the design keeps them.
            if (clean.size() > 999)
                clean.resize(999);
            result = CString(clean.c_str());
        }
    }
    if (!result.IsEmpty()) {
        CString path = MapWindowsPath(result);
        if (path.Left(1) != "/")
            path = PathJoin(m_appDirectory, path);
        return ResolvePathNoCase(path);
    }
    // Else the first "Res*" file of the application folder (in name order).
    CString first;
    CUnitsSettings* units = GetUnitsSettings();
    if (units->FileExists(PathJoin(m_appDirectory, "Res*")) == 1) {
        first = units->GetFoundPath();
        m_languagePath = first;
    }
    return first;
}

int CKestrelwickApp::LoadLanguageResource()
{
    const CString path = FindLanguageDll(1);
    if (path.IsEmpty())
        return 0;
    const WORD previousLanguage = m_language;
    const WORD language = UserPrimaryLanguage();
    int entries = 0;
    if (LoadResourceFile(OsPath(path).c_str(), &entries) && entries > 0) {
        m_language = language;
        return 1;
    }
    // Missing, unreadable or holding no text: the built-in English stays.
    ClearResourceTexts();
    AttachResourceTable();
    m_language = previousLanguage;
    PlatformMessageBox(nullptr, "Failed to load the language resource. The language will default to English.",
        "Kestrelwick", MB_OK);
    return 0;
}

// ---- the second half of start-up ----

void CKestrelwickApp::OnStartupContinue()
{
    m_ready = 0;
    NoteStep("startup continue");
    // The device skin around the main window.
    if (m_skinned && GetSkinFrame() == nullptr) {
        auto skin = std::make_unique<CSkinFrameDlg>(nullptr);
        if (skin->Create(CSkinFrameDlg::IdTemplate, nullptr)) {
            SetSkinFrame(skin.get());
            skin->ShowWindow(SW_SHOW);
            m_skinFrameOwned = std::move(skin);
        }
    }
    // The help folder, when none is set: "Help*" beside the program first.
    if (m_helpFolder.IsEmpty()) {
        const CString patterns[] = { PathJoin(m_appDirectory, "Help*"), "/Bramblecote/Help*",
            "/Bramblecote Kestrelwick Help/Help*" };
        CUnitsSettings* units = GetUnitsSettings();
        for (const CString& pattern : patterns) {
            if (units->FolderExists(pattern) == 1) {
                CString found = units->GetFoundPath();
                if (found.Right(1) != "/")
                    found += "/";
                m_helpFolder = found;
                SaveSettings();
                break;
            }
        }
    }
    NoteStep("help folder");
    StartSurfaceLibrary(m_appDirectory, m_dataPath);
    NoteStep("surface library");
    CInstrumentSelectDlg instrumentSelect;
    CTipDlg tips;
    tips.Run(m_helpFolder);
    NoteStep("tip of the day");
    const int result = RunProjectManager(0);
    if (result == ID_FILE_NEW) {
        m_projectOpen = 1;
    } else if (result == ID_FILE_OPEN) {
        instrumentSelect.DoModal();
        m_projectOpen = 1;
    } else {
        ShutDown();
    }
}

int CKestrelwickApp::EnsureDataPath()
{
    const CString data = WithoutTrailingSlash(m_dataPath);
    const CString app = WithoutTrailingSlash(m_appDirectory);
    if (!data.IsEmpty() && FolderExists(data))
        return 1;
    CMessageDlg box(LoadStr(21958, "Kestrelwick"));
    CString chosen;
    const CString userData = UserDataFolder("Kestrelwick");
    // A program installed in a "Programs" folder keeps its projects in the
    // sibling folder "KW Projects".
    if (app.GetLength() >= 9 && Lower(app.Right(9)) == "/programs") {
        chosen = app.Left(app.GetLength() - 9) + "/KW Projects";
        MakeFolders(chosen);
    } else if (data.IsEmpty()) {
        // A first start: the projects go to the user's data folder, never
        // beside the program, and nothing needs saying.
        chosen = userData;
        MakeFolders(chosen);
    } else {
        box.ShowContinue(
            LoadStr(22025, "Invalid data path specified. Using executable path for data storage."));
        if (!FolderExists(app))
            return 0;
        chosen = app;
    }
    // Where that folder cannot be written, the user's data folder stands in.
    if (!FolderExists(chosen) || ::access(OsPath(chosen).c_str(), W_OK) != 0) {
        chosen = userData;
        if (!MakeFolders(chosen))
            return 0;
    }
    m_dataPath = chosen + "/";
    SaveSettings();
    return 1;
}

int CKestrelwickApp::RunProjectManager(int mode)
{
    CNDCUpdateLock lock;
    if (!EnsureDataPath())
        return 0;
    StartSurfaceLibrary(m_appDirectory, m_dataPath);
    int result = 0;
    bool again = true;
    while (again) {
        CDlgStart manager;
        manager.SetDataPath(m_dataPath);
        manager.SetProjectName(m_recentProject);
        const int answer = manager.Run(mode);
        if (CMainFrame* frame = GetMainFrame())
            frame->RefreshWindowPlacement();
        if (answer == ID_FILE_NEW || answer == ID_FILE_OPEN) {
            m_dataPath = manager.GetDataPath();
            m_recentProject = manager.GetProjectName();
            GetSetupManager()->Reset();
            SaveSettings();
            const int ok = answer == ID_FILE_NEW ? NewProjectAssistant(manager.GetProjectPath())
                                                 : OpenProject(manager.GetProjectPath());
            again = ok == 0;
            result = ok == 1 ? answer : 0;
        } else {
            again = false;
            result = 0;
        }
        if (mode == 1)
            again = false;
    }
    return result;
}

namespace {

// The defaults that a project starts from before its own settings are read.
void ApplyProjectDefaults(CKestrelwickApp* app)
{
    CT2Instrument* instrument = app->GetInstrument();
    instrument->SetEarthCurvature(instrument->GetDefaultCorrections());
    app->GetJobSettings()->scale_factor = app->GetDefaultScale();
    cogo_set_scale_factor(app->GetDefaultScale());
    CUnitsSettings* units = app->GetUnitsSettings();
    units->SetDirectionType(units->GetDirectionFormat(1), 0);
    units->SetDistanceUnits(units->GetLengthUnit(1), 0);
    units->SetAngleUnit(units->GetAngleUnit(1), 0);
}

CDocTemplate* FirstTemplate(const CKestrelwickApp* app)
{
    POSITION pos = app->GetFirstDocTemplatePosition();
    return pos != nullptr ? app->GetNextDocTemplate(pos) : nullptr;
}

} // namespace

int CKestrelwickApp::OpenProject(const CString& path)
{
    ApplyProjectDefaults(this);
    CDocTemplate* docTemplate = FirstTemplate(this);
    if (docTemplate == nullptr)
        return 0;
    if (GetProjectDoc() == nullptr)
        docTemplate->OpenDocumentFile(nullptr);
    if (docTemplate->OpenDocumentFile(path) != nullptr) {
        OnProjectOpened();
        return 1;
    }
    docTemplate->OpenDocumentFile(nullptr);
    return 0;
}

int CKestrelwickApp::NewProjectAssistant(const CString& path)
{
    CDocTemplate* docTemplate = FirstTemplate(this);
    if (docTemplate == nullptr)
        return 0;
    if (GetProjectDoc() == nullptr)
        docTemplate->OpenDocumentFile(nullptr);
    if (GetProjectDoc() == nullptr)
        return 0;
    docTemplate->OpenDocumentFile(nullptr);
    if (GetProjectDoc()->CreateProject(path) == 0) {
        docTemplate->OpenDocumentFile(nullptr);
        return 0;
    }
    GetSetupManager()->ResetPointId();
    // A project made from an existing raw file has the units, scale factor
    // and curvature switch of the file's last mode record, which its points
    // were computed in: those stay (and Units and Scale starts from them),
    // else a mode record of the defaults would make the same coordinates
    // read in another unit.
    if (!GetRawFile()->GetModeRecordApplied())
        ApplyProjectDefaults(this);
    // The new project's units and scale, asked before anything is written
    // with them.
    ShowUnitsAndScale(1);
    OnProjectOpened();
    CMessageDlg box(LoadStr(21958, "Kestrelwick") + LoadStr(21986, " Assistant"));
    if (box.AskYesNo(LoadStr(22042, "Would you like to define a coordinate system now?")) == 1) {
        CCoordSysSettingsDlg coordinateSystems;
        coordinateSystems.RunModal(0);
    }
    CInstrumentSelectDlg instrumentSelect;
    if (!instrumentSelect.IsConnected())
        instrumentSelect.DoModal();
    // With a total station the surveyor may store the first point, the
    // saved default occupied point, and set up on it at once.
    if ((m_instrumentType == 2 || m_instrumentType == 3)
        && box.AskYesNo(LoadStr(21987, "Would you like to create a new point now?")) == 1) {
        m_defaultOccupied.link = 0;
        // The saved point is kept in the default length unit: the project
        // may have another.
        CUnitsSettings* units = GetUnitsSettings();
        auto convert = [units](cogo_point_rec record, int from, int to) {
            for (double* value : { &record.east, &record.north, &record.elevation })
                if (cogo_is_valid(*value))
                    *value = units->ConvertDistance(*value, from, to);
            return record;
        };
        const int defaultUnit = units->GetLengthUnit(1), projectUnit = units->GetLengthUnit(0);
        cogo_point_rec first = convert(m_defaultOccupied, defaultUnit, projectUnit);
        CDlgEditPnts store;
        if (store.StorePoint(&first, 20, nullptr, nullptr, CString()) == IDOK && store.WriteStoredRecord(&first) == 1) {
            m_defaultOccupied = convert(first, projectUnit, defaultUnit);
            SaveSettings();
            if (box.AskYesNo(LoadStr(21989, "Would you like to setup the instrument at the new point?")) == 1) {
                GetSetupManager()->SetAssistantSetup();
                GetSetupManager()->Orientation(0, nullptr, nullptr, store.GetStoredPoint(), nullptr);
            }
        }
    }
    RefreshProjectMap();
    return 1;
}

void CKestrelwickApp::OnProjectOpened()
{
    CNDCUpdateLock lock;
    CUnitsSettings* units = GetUnitsSettings();
    GetRawFile()->WriteJobRecord(1);
    GetRawFile()->WriteModeRecord(units->GetDirectionFormat(0), units->GetLengthUnit(0), units->GetAngleUnit(0),
        GetJobSettings()->scale_factor, GetInstrument()->GetEarthCurvature());
    // The map of the project before starts with no navigation arrow and no
    // tool's operator.
    if (CNDCView* map = GetMapView()) {
        map->ResetNavigationDisplay();
        map->SetOperatorPointer(nullptr);
    }
    GetSetupManager()->DrawSetup(nullptr);
    SetLineMode(0);
    SetCurrentDescription(CString());
    m_projectInitialised = 1;
    CMainFrame* frame = GetMainFrame();
    if (frame != nullptr)
        frame->ApplyToolbarMode();
    // The hand-held layouts give the coding bar its point ID again. The
    // commands 2343 and 2268 and the 1761 sent after are handled by
    // nothing, so they are left out.
    if (!IsDesktopLayout()) {
        if (CTopoToolbar1* coding = GetTopoToolbar1(); coding != nullptr && coding->GetSafeHwnd() != nullptr)
            coding->Activate();
    }
    RefreshProjectMap();
}

int CKestrelwickApp::ShutDown()
{
    m_ready = 0;
    NoteStep("shut down");
    if (m_gnssController)
        m_gnssController->Disconnect();
    if (m_instrument)
        m_instrument->Disconnect();
    GetDbfContext()->Close();
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        return static_cast<int>(m_pMainWnd->SendMessage(WM_COMMAND, ID_APP_EXIT, 0));
    return 0;
}
