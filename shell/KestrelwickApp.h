// The application object: the one place through which every subsystem
// reaches the long-lived managers, the open project and the user's options.
// It starts the program (layout, language, managers, shared settings, the
// document template) and shuts it down in a fixed order.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "platform/win/WinApp.h"

#include <functional>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct cogo_point_rec;

class CUnitsSettings;
class CSettingsFileCheck;
class CPointDatabase;
struct cogo_job_rec;
class CRawFile;
class CSetupManager;
class CT2Instrument;
class CGnssController;
class CLTParamDlg;
class CFindPointDlg;
class CKestrelwickDoc;
class CMainFrame;
class CDbfContext;
class CFigureDatabase;
class CEdFcfDoc;
class CFeatureList;
class CSkinFrameDlg;
class CWnd;
class CTopoToolbar1;
struct fcf_feature_rec;
class CNDCView;
class CNDCModel;
class CLayerManagerDlg;
class CSurface;
class CDlgAutomapList;
class CStakingListDlg;
class CXGDialog;
class HDB;
class CKeyMap;
class CLTPairsDlg;
class CStakeController;
class CMenuMain;
class CWaitDlg;
class COptionsDlg;
class CKeyPadDlg;
class CCalculatorDlg;
class CSurfaceElement;
class CRotateTranslateScaleDlg;
class CAreaCalcDlg;
class CTriangleDlg;
class CSurfaceManagerDlg;
class CVolumeCalcDlg;
class CLayerManagerDlg;

// The ten-entry colour scheme (colour values 0x00BBGGRR): 0 dialog
// background, 1 map background, 2-4 button text, 5 pressed button, 6-7
// button face, 8 shadow, 9 highlight.
struct ColorScheme {
    DWORD colors[10];
};

// The four point label switches: show ID, show description, show
// elevation, label by level of detail.
struct PointLabelSettings {
    int showId;
    int showDescription;
    int showElevation;
    int levelOfDetail;
};

// The options of the DXF export (section DXF of the shared settings file).
struct DxfExportOptions {
    int exportPoints = 1;
    int exportLines = 1;
    int exportContours = 1;
    int exportId = 0;
    int exportDescription = 0;
    int exportNote = 0;
    int exportElevation = 0;
    CString idLayer = "PNT_ID";
    CString descriptionLayer = "PNT_DESC";
    CString noteLayer = "PNT_NOTE";
    CString elevationLayer = "PNT_ELEV";
    double textHeight = 0.2;
};

class CKestrelwickApp : public CWinApp {
public:
    CKestrelwickApp();
    ~CKestrelwickApp() override;
    CKestrelwickApp(const CKestrelwickApp&) = delete;
    CKestrelwickApp& operator=(const CKestrelwickApp&) = delete;

    // ---- start-up and shut-down ----
    // The layouts: the desktop and the five data collectors.
    enum : int {
        kLayoutDesktop = 1947,
        kLayoutAllegro = 1814,
        kLayoutFc2500 = 1815,
        kLayoutArcher = 1816,
        kLayoutFc200 = 1817,
        kLayoutRx1250 = 1151
    };
    enum : UINT { kStartupContinue = 46 };
    // Start-up up to the main window; FALSE ends the program at once (the
    // layout chooser was closed).
    BOOL InitInstance() override;
    // Deletes the owned objects in their fixed order.
    int ExitInstance() override;
    // The second half of start-up (command 46): help folder, surface
    // library, tip of the day, the project manager loop.
    void OnStartupContinue();
    // 57600 a project was created, 57601 one was opened, 0 otherwise. Mode
    // 0 repeats the project manager until a project opens or the user
    // leaves; mode 1 runs one pass that opens the recent project.
    int RunProjectManager(int mode);
    int OpenProject(const CString& path);
    int NewProjectAssistant(const CString& path);
    // The common tail of opening and creating a project.
    void OnProjectOpened();
    // Disconnects the instruments, closes the database context and asks
    // the main window to exit.
    int ShutDown();
    // Flag 1: the language resource named by the settings file's last
    // "Language=" line, else the first "Res*" file of the application
    // folder; flag 0: the language path setting.
    CString FindLanguageDll(int find);
    // 1 only when a language resource file was loaded.
    int LoadLanguageResource();
    // The layout the command line asks for (1947, 1814, 1816), 0 for none.
    static int LayoutFromCommandLine(const CString& commandLine);
    // The layout chooser; its answer as a layout, 0 when it was closed.
    virtual int ChooseLayout();
    const CString& GetAppDirectory() const { return m_appDirectory; }
    void SetAppDirectory(const CString& folder) { m_appDirectory = folder; }
    int IsSkinned() const { return m_skinned; }
    int IsProjectOpen() const { return m_projectOpen; }
    int IsProjectInitialised() const { return m_projectInitialised; }
    // A step of start-up or shut-down, written to the diagnostics log.
    virtual void NoteStep(const char* step);

    // ---- the shared settings file ----
    // "Bramcot.ini" in the application folder, found regardless of case.
    CString GetSettingsFilePath() const;
    // Reads the file once at start-up; a missing file is written with the
    // current values.
    void LoadSettings();
    // Rewrites the whole file from the current values, keeping the
    // sections and keys this program does not know; true when the file now
    // holds them. A failed write leaves the old file whole and is reported
    // once a run, or each time when the user asked for this save.
    bool SaveSettings(bool asked = false);
    // Serialises every use of the settings file between threads.
    std::recursive_mutex& GetSettingsLock();

    // ---- administrator mode ----
    // The administrator mode flag; with `ask` 1 and the mode off the user
    // is told that the function needs it.
    int RequireAdministrator(int ask);
    // The mode comes on when `text` is the lock word (any case).
    int UnlockAdministrator(const CString& text);
    // The lock word (setting AdminPassword).
    const CString& GetAdminPassword() const { return m_adminPassword; }
    void SetAdminPassword(const CString& word) { m_adminPassword = word; }

    // 9 (English) from construction; the user's language when a language
    // resource is loaded.
    WORD GetLanguage() const { return m_language; }
    void SetLanguage(WORD language) { m_language = language; }
    // The language resource path (setting Language); empty is built-in
    // English.
    void SetLanguage(const CString& path) { m_languagePath = path; }

    CUnitsSettings* GetUnitsSettings();
    cogo_job_rec* GetJobSettings();
    // "Modify Project Information": runs the job information page on the
    // job block; after OK a change is noted in the raw file and the texts
    // are kept. 1 after OK.
    int EditJobInformation();

    // The open project's point database, or none.
    CPointDatabase* GetPointDatabase() const { return m_pointDatabase; }
    void SetPointDatabase(CPointDatabase* database) { m_pointDatabase = database; }

    // The open project's figures database (the document's), or none.
    CFigureDatabase* GetFigureDatabase() const { return m_figureDatabase; }
    void SetFigureDatabase(CFigureDatabase* database) { m_figureDatabase = database; }

    // The project's feature code library document, or none.
    CEdFcfDoc* GetFeatureCodeDoc() const { return m_featureCodeDoc; }
    void SetFeatureCodeDoc(CEdFcfDoc* document) { m_featureCodeDoc = document; }
    // The project's feature list when it names one that was read, or none.
    CFeatureList* GetFeatureList() const { return m_featureList; }
    void SetFeatureList(CFeatureList* list) { m_featureList = list; }

    // Non-zero when point IDs may hold letters.
    int GetAlphanumericIds() const { return m_alphanumericIds; }
    void SetAlphanumericIds(int on) { m_alphanumericIds = on; }

    // The option "LXML Export - Prefix IDs": non-zero writes LandXML point
    // names with the point's code in front.
    int GetLxmlPrefixIds() const { return m_lxmlPrefixIds; }
    void SetLxmlPrefixIds(int on) { m_lxmlPrefixIds = on; }

    // The project folder with a trailing '/', empty without a project.
    const CString& GetProjectFolder() const { return m_projectFolder; }
    void SetProjectFolder(const CString& folder) { m_projectFolder = folder; }

    // The long-lived managers: each made on first use, kept for the run.
    CRawFile* GetRawFile();
    CSetupManager* GetSetupManager();
    // Puts another setup manager in place of the current one (tests).
    void SetSetupManager(std::unique_ptr<CSetupManager> manager);
    CT2Instrument* GetInstrument();
    CGnssController* GetGnssController();
    CLTParamDlg* GetLTParamDlg();
    // The keyboard shortcut table.
    CKeyMap* GetKeyMap();
    // "Find Point Records": made on first use in the layout of that moment
    // (its criteria persist between runs).
    CFindPointDlg* GetFindPointDlg();
    virtual CMainFrame* GetMainFrame();
    // Posts to the main window from any thread (the instrument's and the
    // receiver's threads have no main window of their own, so theirs is
    // none); nothing before that window exists.
    void PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
    // The one DBF engine context of the program; every table shares it.
    CDbfContext* GetDbfContext();

    // The open project's document, or none.
    // (the template's document unless one was set).
    CKestrelwickDoc* GetProjectDoc() const;
    void SetProjectDoc(CKestrelwickDoc* document) { m_projectDoc = document; }

    // The project's horizontal coordinate system key and vertical system.
    const CString& GetHorizontalSystem() const { return m_horizontalSystem; }
    void SetHorizontalSystem(const CString& key) { m_horizontalSystem = key; }
    const CString& GetVerticalSystem() const { return m_verticalSystem; }
    void SetVerticalSystem(const CString& name) { m_verticalSystem = name; }

    // Display texts of a point role (0-7) and of a DTM attribute code (0, 1,
    // 2 and 12 have one; other codes give an empty text).
    CString GetPointRoleName(int code) const;
    CString GetDtmAttributeName(int code) const;

    // The device has a camera for point pictures; off at start-up.
    int HasCamera() const { return m_hasCamera; }
    void SetHasCamera(int on) { m_hasCamera = on; }

    // The lowest numeric point ID (setting PointIDRangeMin).
    int GetPointIdRangeMin() const { return m_pointIdRangeMin; }
    void SetPointIdRangeMin(int minimum) { m_pointIdRangeMin = minimum; }

    // ---- screen layout and dialogs ----
    // The layout chosen at start-up: 1947 desktop; 1151 and 1814-1817 the
    // data-collector layouts (1151 and 1815 landscape).
    int GetLayout() const { return m_layout; }
    void SetLayout(int layout) { m_layout = layout; }
    bool IsDesktopLayout() const { return m_layout == 1947; }
    bool IsLandscape() const { return m_landscape; }
    void SetLandscape(bool on) { m_landscape = on; }
    // The emulated hand-held screen, 320 by 240 unless changed.
    int GetEmulatedScreenWidth() const { return m_emulatedWidth; }
    int GetEmulatedScreenHeight() const { return m_emulatedHeight; }
    void SetEmulatedScreenSize(int width, int height)
    {
        m_emulatedWidth = width;
        m_emulatedHeight = height;
    }
    // The remembered top-left of desktop dialogs, (-1, -1) when none.
    void GetDialogPosition(int* x, int* y) const
    {
        *x = m_dialogX;
        *y = m_dialogY;
    }
    void SetDialogPosition(int x, int y)
    {
        m_dialogX = x;
        m_dialogY = y;
    }
    const CString& GetHelpFolder() const { return m_helpFolder; }
    void SetHelpFolder(const CString& folder) { m_helpFolder = folder; }
    ColorScheme GetColorScheme() const;
    void SetColorScheme(const ColorScheme& scheme);
    // Input method: 1 the program's key pad, 2 or 3 the soft input panel.
    int GetSipType() const { return m_sipType; }
    void SetSipType(int type) { m_sipType = type; }
    // Click setting for the helper actions of edit boxes: 1 none, 2 single
    // click, 3 double click.
    int GetExtendedEditMode() const { return m_extendedEditMode; }
    void SetExtendedEditMode(int mode) { m_extendedEditMode = mode; }
    // The device skin around the main window in the hand-held layouts, or
    // none (not owned here until the shell's start-up makes it).
    CSkinFrameDlg* GetSkinFrame() const { return m_skinFrame; }
    void SetSkinFrame(CSkinFrameDlg* skin) { m_skinFrame = skin; }
    // 1 when the "Monochrome Optimized" display option is on: the same
    // MonoDisplay setting as GetMonoDisplay.
    int IsMonochrome() const { return m_monoDisplay; }
    void SetMonochrome(int on) { m_monoDisplay = on; }

    // ---- instruments ----
    // The TraceLog setting: 1 writes the serial ports' communication trace.
    // Read by the ports' reader threads at every traced line.
    int GetTraceLog() const { return m_traceLog.load(); }
    void SetTraceLog(int on) { m_traceLog.store(on); }
    // From a worker thread: shows `text` in the running wait dialog
    // (RunWithWaitDialog); nothing when none runs.
    virtual void UpdateWaitDialog(CString text);

    // ---- helper tools of edit boxes ----
    // The current instrument type: 1 or 2 total station, 3 total-station
    // demo, 4 GPS rover, 16 GPS reference, 32 GPS demo, 64 none (until an
    // instrument is selected).
    int GetInstrumentType() const { return m_instrumentType; }
    // The instrument type of the loaded settings file's [INSTRUMENT] section
    // becomes the current one; 0 or none leaves it, and so does a type the
    // program does not know, which is named in `check`. Both profile
    // readers take it.
    void ReadInstrumentTypeEntry(CSettingsFileCheck& check);
    void SetInstrumentType(int type) { m_instrumentType = type; }
    // The calculator with `start` as its value when not empty; answers the
    // text the user took, empty when none. The calculator tool completes
    // this; until it exists nothing is taken.
    virtual CString RunCalculator(const CString& start);
    // The key pad for an edit window (numeric keys, masked entry), writing
    // the entered text back into it. The key pad dialog completes this;
    // until it exists the window keeps its text.
    virtual void ShowKeyPad(CWnd* edit, int numeric, int password);

    // ---- coding tool bar, description and line mode ----
    // The coding tool bar, made on first use.
    CTopoToolbar1* GetTopoToolbar1();
    // The coding tool bar's description ("<No Desc>" reads as "No Desc").
    CString GetCurrentDescription();
    void SetCurrentDescription(const CString& description);
    // The feature code named by the current description, else the code
    // list's first entry (none for an empty list).
    fcf_feature_rec* GetCurrentFeatureCode();
    // 2332 line, 2333 spline, 2334 arc; anything else is none, which ends
    // the current figure and, in tool-bar mode 6, closes the line tool bar.
    void SetLineMode(int mode);
    // An arc takes exactly one point on it: after that point the line goes
    // on straight, and the coding bar and the map show the change.
    void EndArcAfterItsPoint();
    int GetLineMode() const { return m_lineMode; }
    // "Continue using this note": new points start with the remembered note.
    int GetContinueNote() const { return m_continueNote; }
    void SetContinueNote(int on) { m_continueNote = on != 0 ? 1 : 0; }
    const CString& GetRememberedNote() const { return m_rememberedNote; }
    void SetRememberedNote(const CString& note) { m_rememberedNote = note; }

    // ---- memory ----
    // 1 when at least `limitKb` KB of physical memory are free or testing is
    // off; else 0, after a warning when `ask` is 1. Never refuses on its own:
    // the caller decides what to do.
    int CheckFreeMemory(double limitKb, int ask);
    int GetMemoryTesting() const { return m_memoryTesting; }
    void SetMemoryTesting(int on) { m_memoryTesting = on; }

    // ---- descriptions of stored points ----
    // The path of the automap template (DefaultAutomap, section DEFAULTS);
    // empty when none.
    const CString& GetDefaultAutomap() const { return m_defaultAutomap; }
    void SetDefaultAutomap(const CString& path) { m_defaultAutomap = path; }
    // 1 (the default) offers a typed description that is no code for adding
    // to the automap file (PromptNewDesc, section SETTINGS).
    int GetPromptNewDesc() const { return m_promptNewDesc; }
    void SetPromptNewDesc(int on) { m_promptNewDesc = on; }
    // The automap library dialog lists only codes in use on the map; 0 at
    // start, never saved.
    int GetShowCodesInUseOnly() const { return m_showCodesInUseOnly; }
    void SetShowCodesInUseOnly(int on) { m_showCodesInUseOnly = on; }
    // Runs the automap library dialog (made on first use, kept for the run)
    // with `description`; on IDOK the description becomes the one chosen.
    // Answers the dialog's result.
    virtual int ChooseDescriptionCode(CString& description);
    CDlgAutomapList* GetAutomapListDlg() const { return m_automapListDlg.get(); }
    // The Staking List, made on first use and shown modeless, handed the
    // dialog that asked for it (none from the menu).
    void ShowStakingList(CXGDialog* requester);
    CStakingListDlg* GetStakingListDlg() const { return m_stakingListDlg.get(); }
    // The current surface, or none.
    CSurface* GetCurrentSurface() const { return m_currentSurface; }
    void SetCurrentSurface(CSurface* surface) { m_currentSurface = surface; }

    // ---- map ----
    // The ready flag: 1 while the program accepts user work and the map may
    // redraw; batches of drawing (CNDCUpdateLock) and long operations clear
    // it. 0 until start-up sets it.
    // 0 whatever the flag holds until the coding bar has its window.
    int IsReady();
    // The flag itself, whatever windows exist (what a batch restores).
    int GetReadyFlag() const { return m_ready; }
    void SetReady(int ready) { m_ready = ready; }
    // The map model, made on first use and kept for the run.
    CNDCModel* GetMapModel();
    // The map view, none before the project view's window made it.
    CNDCView* GetMapView() const { return m_mapView.get(); }
    // Makes the one map view on the map model for the project view's window
    // (alias "?project") and initialises it; an existing view is kept.
    CNDCView* CreateMapView(void* window);
    // Deletes the map view (the application's end, and tests).
    void DestroyMapView();
    // The one layer manager window, made (not shown) on first use.
    CLayerManagerDlg* GetLayerManager();
    // The map view's scene segment and the last picked map item.
    int32_t GetMapSceneKey() const { return m_mapSceneKey; }
    void SetMapSceneKey(int32_t key) { m_mapSceneKey = key; }
    int32_t GetPickedKey() const { return m_pickedKey; }
    void SetPickedKey(int32_t key) { m_pickedKey = key; }
    // Display settings of the map: the number of steps a curve is drawn
    // with (ViewRes, 1 to 4096, default 256), the white background
    // (WhiteBackground, default 1) and the one-colour display (MonoDisplay).
    int GetViewRes() const { return m_viewRes; }
    void SetViewRes(int steps) { m_viewRes = steps < 1 ? 1 : (steps > 4096 ? 4096 : steps); }
    int GetWhiteBackground() const { return m_whiteBackground; }
    void SetWhiteBackground(int on) { m_whiteBackground = on; }
    int GetMonoDisplay() const { return m_monoDisplay; }
    void SetMonoDisplay(int on) { m_monoDisplay = on; }
    // What a map click may pick besides the position: "Map Point Select"
    // and "Map Line Select" (each 0 or 1).
    int GetMapPointSelect() const { return m_mapPointSelect; }
    void SetMapPointSelect(int on) { m_mapPointSelect = on; }
    int GetMapLineSelect() const { return m_mapLineSelect; }
    void SetMapLineSelect(int on) { m_mapLineSelect = on; }
    // Colour indices of the map background (255 white, 0 black) and of what
    // is drawn on it (0 on white, 255 on black).
    int GetMapBackgroundColor() const { return m_whiteBackground == 1 ? 255 : 0; }
    int GetForegroundColor() const { return m_whiteBackground == 1 ? 0 : 255; }
    // The point label options: show IDs, show descriptions, show elevations
    // and limit density (each 0 or 1), and the label font.
    void GetPointLabelOptions(int* ids, int* descriptions, int* elevations, int* limitDensity) const;
    void SetPointLabelOptions(int ids, int descriptions, int elevations, int limitDensity);
    const CString& GetLabelFontFace() const { return m_labelFontFace; }
    int GetLabelFontHeight() const { return m_labelFontHeight; }
    void SetLabelFont(const CString& face, int height)
    {
        m_labelFontFace = face;
        m_labelFontHeight = height;
    }

    // ---- settings held by the application (shared settings file) ----
    // The data folder (DataPath, trailing '/'), the help folder (HelpPath,
    // the same text as GetHelpFolder) and the last project (RecentProject).
    const CString& GetDataPath() const { return m_dataPath; }
    void SetDataPath(const CString& folder) { m_dataPath = folder; }
    const CString& GetHelpPath() const { return m_helpFolder; }
    const CString& GetRecentProject() const { return m_recentProject; }
    void SetRecentProject(const CString& name) { m_recentProject = name; }
    int GetBluetoothOff() const { return m_bluetoothOff; }
    void SetBluetoothOff(int on) { m_bluetoothOff = on; }
    double GetGpsCorrectionTimeout() const { return m_gpsCorrectionTimeout; }
    void SetGpsCorrectionTimeout(double seconds) { m_gpsCorrectionTimeout = seconds; }
    int GetMultisetInstructions() const { return m_multisetInstructions; }
    void SetMultisetInstructions(int on) { m_multisetInstructions = on; }
    int GetPointIdRangeMax() const { return m_pointIdRangeMax; }
    void SetPointIdRangeMax(int maximum) { m_pointIdRangeMax = maximum; }
    // The number of the next tip of the day; -1 no tips.
    int GetStartTips() const { return m_startTips; }
    void SetStartTips(int tip) { m_startTips = tip; }
    int GetViewDebug() const { return m_viewDebug; }
    void SetViewDebug(int on) { m_viewDebug = on; }
    DxfExportOptions& GetDxfExportOptions() { return m_dxfOptions; }
    int GetDisplayTheme() const { return m_displayTheme; }
    void SetDisplayTheme(int theme) { m_displayTheme = theme; }
    // Map orientation in degrees (0 north up, 180 south up); setting it
    // re-applies the orientation to the map view when there is one.
    double GetCoordinatesOriented() const { return m_coordinatesOriented; }
    void SetCoordinatesOriented(double degrees);
    int GetObservationFontSize() const { return m_observationFontSize; }
    void SetObservationFontSize(int size) { m_observationFontSize = size; }
    int GetLargeFont() const { return m_largeFont; }
    void SetLargeFont(int on) { m_largeFont = on; }
    int GetMenuShortcuts() const { return m_menuShortcuts; }
    void SetMenuShortcuts(int on) { m_menuShortcuts = on; }
    // 1 the instrument tool bar on the right, 0 on the left.
    int GetInstrumentToolbarSide() const { return m_instrumentToolbarSide; }
    void SetInstrumentToolbarSide(int side) { m_instrumentToolbarSide = side; }
    int GetMapPositionSelect() const { return m_mapPositionSelect; }
    void SetMapPositionSelect(int on) { m_mapPositionSelect = on; }
    // The full-screen option (what is saved) and the state of this run.
    int GetFullScreenOption() const { return m_fullScreenOption; }
    void SetFullScreenOption(int on) { m_fullScreenOption = on; }
    int IsFullScreen() const { return m_fullScreen; }
    void SetFullScreen(int on) { m_fullScreen = on; }
    int GetSurfaceColours() const { return m_surfaceColours; }
    void SetSurfaceColours(int on) { m_surfaceColours = on; }
    int GetSurfacePreserveTin() const { return m_surfacePreserveTin; }
    void SetSurfacePreserveTin(int on) { m_surfacePreserveTin = on; }
    void GetPointLabelSettings(PointLabelSettings* settings) const;
    void SetPointLabelSettings(int showId, int showDescription, int showElevation, int levelOfDetail)
    {
        SetPointLabelOptions(showId, showDescription, showElevation, levelOfDetail);
    }
    int GetShowScaleBar() const { return m_showScaleBar; }
    void SetShowScaleBar(int on) { m_showScaleBar = on; }
    // The scale factor for new and opened projects (DefaultScale).
    double GetDefaultScale() const { return m_defaultScale; }
    void SetDefaultScale(double scale) { m_defaultScale = scale; }
    // The default occupied and backsight point records (OcID..., BsID...).
    cogo_point_rec* GetDefaultOccupiedPoint() { return &m_defaultOccupied; }
    cogo_point_rec* GetDefaultBacksightPoint() { return &m_defaultBacksight; }
    // The default coordinate systems and those of the geodetic calculator.
    CString GetDatumHorz() const { return m_datumHorz; }
    void SetDatumHorz(const CString& name) { m_datumHorz = name; }
    CString GetDatumVert() const { return m_datumVert; }
    void SetDatumVert(const CString& name) { m_datumVert = name; }
    CString GetGeoCalcHorz1() const { return m_geoCalcHorz1; }
    void SetGeoCalcHorz1(const CString& name) { m_geoCalcHorz1 = name; }
    CString GetGeoCalcHorz2() const { return m_geoCalcHorz2; }
    void SetGeoCalcHorz2(const CString& name) { m_geoCalcHorz2 = name; }
    CString GetGeoCalcVert1() const { return m_geoCalcVert1; }
    void SetGeoCalcVert1(const CString& name) { m_geoCalcVert1 = name; }
    CString GetGeoCalcVert2() const { return m_geoCalcVert2; }
    void SetGeoCalcVert2(const CString& name) { m_geoCalcVert2 = name; }

    // ---- staking options ----
    // The tolerance in the current distance unit (kept in metres).
    double GetStakeTolerance();
    void SetStakeTolerance(double tolerance);
    // 0 North, 1 Instrument, 2 Prism, 4 User Point, 6 Line.
    int GetStakeRefMode() const { return m_stakeRefMode; }
    void SetStakeRefMode(int mode) { m_stakeRefMode = mode; }
    CString GetStakeRefPoint() const { return m_stakeRefPoint; }
    void SetStakeRefPoint(const CString& id) { m_stakeRefPoint = id; }
    CString GetStakeAddToId() const { return m_stakeAddToId; }
    void SetStakeAddToId(const CString& text) { m_stakeAddToId = text; }
    int GetTurn3D() const { return m_turn3D; }
    void SetTurn3D(int on) { m_turn3D = on; }
    // 0 Auto, 1 In/Out, 2 Left/Right.
    int GetStakeLineMode() const { return m_stakeLineMode; }
    void SetStakeLineMode(int mode) { m_stakeLineMode = mode; }
    int GetRoboticStaking() const { return m_roboticStaking; }
    void SetRoboticStaking(int on) { m_roboticStaking = on; }
    double GetCutSlope() const { return m_cutSlope; }
    void SetCutSlope(double slope) { m_cutSlope = slope; }
    double GetFillSlope() const { return m_fillSlope; }
    void SetFillSlope(double slope) { m_fillSlope = slope; }
    CSurfaceElement* GetDtmStakingSurface() const { return m_dtmStakingSurface; }
    void SetDtmStakingSurface(CSurfaceElement* surface) { m_dtmStakingSurface = surface; }

    // ---- owned managers and tool dialogs ----
    CLTPairsDlg* GetLTPairsDlg();
    CStakeController* GetStakeController();
    CMenuMain* GetMainMenu();
    // Options is made anew on every call, with its category.
    int ShowOptions(int category);
    // The Units and Scale dialog: 0 the open project, 1 a new project. On
    // OK the COGO direction code follows the project's direction type.
    // The dialog's answer.
    virtual int ShowUnitsAndScale(int mode);
    CCalculatorDlg* GetCalculatorDlg() const { return m_calculatorDlg.get(); }
    CKeyPadDlg* GetKeyPadDlg() const { return m_keyPadDlg.get(); }
    // The tool dialogs the main menu opens, made on first use and kept.
    CRotateTranslateScaleDlg* GetRotateTranslateScaleDlg();
    CAreaCalcDlg* GetAreaCalcDlg();
    CTriangleDlg* GetTriangleDlg();
    // The project is closing: the tool windows that hold its points, figures
    // or areas go (the Area Calculator, Rotate/Translate/Scale with its
    // restore list, the Point Database window).
    void ForgetProjectWindows();
    // The project's LandXML design (roads with their alignments, profiles
    // and templates, surfaces, parcels, point sets) goes while the project
    // stays, as when its layer is removed: the holders the project's close
    // goes through (the stake controller with the road dialogs and the last
    // road, every modeless dialog, the tool bars and tool windows) let go of
    // it, `free` deletes it, and the dialogs left open list what is left.
    void ReleaseDesign(const std::function<void()>& free);
    CSurfaceManagerDlg* GetSurfaceManagerDlg();
    CVolumeCalcDlg* GetVolumeCalcDlg();
    // The job information page; its fields go to the raw file as notes.
    void ShowProjectInformation();
    void SetFeatureListLoaded(int loaded) { m_featureListLoaded = loaded; }
    int GetFeatureListLoaded() const { return m_featureListLoaded; }

    // ---- project commands ----
    // The project's points and figures as LandXML, and the raw file as an
    // SDR33 file, saved where the file browser says.
    void ExportLandXml();
    void ExportSdr();
    // The points and figures as a field book file, saved where the file
    // browser says.
    void ExportFieldbook();
    // The ASCII coordinate import (browsing from the data folder; the map is
    // refreshed afterwards) and export, and the DXF export (both from the
    // project folder).
    void ImportAsciiCoordinates();
    void ExportAsciiCoordinates();
    void ExportDxf();
    // The project's feature list as shapefiles; a project without one still
    // gets its point and figure shapefiles.
    void ExportShapefile();
    // Redraws the map of the project view, when there is one.
    void RefreshProjectMap();
    // The main frame's raw file editor, shown and filled from the raw file.
    void ShowRawFileViewer();

    // ---- COGO history ----
    // "CogoCalcs.txt" in the project folder, viewed modally (its tail when
    // it is long) and appended to. Without a project the viewer is empty
    // and no file is touched.
    void ShowCogoHistory(const CString& title);
    // False when the history file could not be written (no project: true,
    // nothing to write to).
    bool AppendCogoHistory(const CString& text);
    // A warning beep.
    void Beep();

    // ---- wait dialog ----
    // Runs the wait dialog modally on the user-interface thread until a
    // worker ends it; 1 when it ended as a success.
    // A cancellable wait shows a Cancel button (IsWaitCancelRequested).
    int RunWithWaitDialog(const CString& title, const CString& text, bool cancellable = false);
    // From the worker: true once the user asked a cancellable wait to stop.
    bool IsWaitCancelRequested();
    // From the worker: the dialog's new text; the end (success 1), with a
    // text shown on failure. A finish that comes before the dialog's window
    // exists is delivered once it does.
    void FinishWaitDialog(int success, const CString& text);
    // The wait dialog's window exists: a finish handed over before goes.
    void DeliverPendingWaitFinish();
    // The machine's available physical memory in KB.
    virtual double GetFreeMemoryKb() const;

    // ---- colours and code lists ----
    void InitColorScheme();
    CString GetPointTypeName(int code) const;
    CString GetGeometryName(int code) const;

protected:
    afx_msg void OnStartupContinueCommand();
    DECLARE_MESSAGE_MAP()

private:
    // The settings file's text for a key kind (the read and write rules).
    void ReadSettingsSections(CSettingsFileCheck& check);
    void PutSettingsSections();
    // Reports a settings file problem once per run.
    void ReportSettingsProblem(const CString& text, bool writing, bool evenIfReported = false);
    // Makes the data folder usable: 1 when it is.
    int EnsureDataPath();
    void DeliverWaitFinishLocked();
    // The setup manager's tool windows and the main frame's tool bars let
    // go of the project's objects.
    void ForgetProjectTools();

    WORD m_language = 9;
    CString m_languagePath;
    CString m_appDirectory;
    int m_skinned = 0;
    int m_projectOpen = 0;
    int m_projectInitialised = 0;
    int m_administratorMode = 0;
    CString m_adminPassword = "dorvat";
    bool m_settingsUnreadable = false;
    bool m_settingsReadReported = false;
    bool m_settingsWriteReported = false;
    CString m_dataPath;
    CString m_recentProject;
    int m_bluetoothOff = 1;
    double m_gpsCorrectionTimeout = 2.0;
    int m_multisetInstructions = 1;
    int m_pointIdRangeMax = 999999;
    int m_startTips = 1;
    int m_viewDebug = 0;
    DxfExportOptions m_dxfOptions;
    int m_displayTheme = 0;
    double m_coordinatesOriented = 0.0;
    int m_observationFontSize = 11;
    int m_largeFont = 0;
    int m_menuShortcuts = 0;
    int m_instrumentToolbarSide = 1;
    int m_mapPositionSelect = 1;
    int m_fullScreenOption = 1;
    int m_fullScreen = 1;
    int m_surfaceColours = 1;
    int m_surfacePreserveTin = 1;
    int m_showScaleBar = 1;
    double m_defaultScale = 1.0;
    cogo_point_rec m_defaultOccupied {};
    cogo_point_rec m_defaultBacksight {};
    CString m_datumHorz;
    CString m_datumVert;
    CString m_geoCalcHorz1;
    CString m_geoCalcHorz2;
    CString m_geoCalcVert1;
    CString m_geoCalcVert2;
    double m_stakeTolerance = 0.03;
    int m_stakeRefMode = 1;
    CString m_stakeRefPoint;
    CString m_stakeAddToId;
    int m_turn3D = 0;
    int m_stakeLineMode = 0;
    int m_roboticStaking = 1;
    double m_cutSlope = 0.0;
    double m_fillSlope = 0.0;
    CSurfaceElement* m_dtmStakingSurface = nullptr;
    int m_featureListLoaded = 0;
    std::unique_ptr<CKeyMap> m_keyMap;
    std::unique_ptr<CLTPairsDlg> m_ltPairsDlg;
    std::unique_ptr<CStakeController> m_stakeController;
    std::unique_ptr<CMenuMain> m_mainMenu;
    std::unique_ptr<COptionsDlg> m_optionsDlg;
    std::unique_ptr<CCalculatorDlg> m_calculatorDlg;
    std::unique_ptr<CKeyPadDlg> m_keyPadDlg;
    std::unique_ptr<CRotateTranslateScaleDlg> m_rotateTranslateScaleDlg;
    std::unique_ptr<CAreaCalcDlg> m_areaCalcDlg;
    std::unique_ptr<CTriangleDlg> m_triangleDlg;
    std::unique_ptr<CSurfaceManagerDlg> m_surfaceManagerDlg;
    std::unique_ptr<CVolumeCalcDlg> m_volumeCalcDlg;
    std::unique_ptr<HDB> m_graphicsDatabase;
    std::unique_ptr<CSkinFrameDlg> m_skinFrameOwned;
    // The wait dialog and its hand-over from the worker.
    std::mutex m_waitLock;
    bool HandToWaitThread(std::function<void()> work);
    CWaitDlg* m_waitDlg = nullptr;
    DWORD m_waitThread = 0; // the thread that runs the wait dialog
    bool m_waitFinishPending = false;
    // The running wait has been handed its finish.
    bool m_waitFinishDelivered = false;
    // Waits that ended before their worker finished: that worker's late
    // finish belongs to a dialog that is gone, and is dropped.
    int m_waitFinishesOwed = 0;
    int m_waitFinishSuccess = 0;
    CString m_waitFinishText;
    std::unique_ptr<CUnitsSettings> m_units;
    std::unique_ptr<cogo_job_rec> m_jobSettings;
    CPointDatabase* m_pointDatabase = nullptr;
    CFigureDatabase* m_figureDatabase = nullptr;
    CEdFcfDoc* m_featureCodeDoc = nullptr;
    CFeatureList* m_featureList = nullptr;
    int m_alphanumericIds = 0;
    int m_lxmlPrefixIds = 0;
    CString m_projectFolder;
    std::unique_ptr<CSetupManager> m_setupManager;
    std::unique_ptr<CT2Instrument> m_instrument;
    std::unique_ptr<CGnssController> m_gnssController;
    std::unique_ptr<CLTParamDlg> m_ltParamDlg;
    std::unique_ptr<CFindPointDlg> m_findPointDlg;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CRawFile> m_rawFile;
    std::unique_ptr<CDbfContext> m_dbfContext;
    CKestrelwickDoc* m_projectDoc = nullptr;
    CString m_horizontalSystem;
    CString m_verticalSystem;
    int m_pointIdRangeMin = 1;
    int m_hasCamera = 0;
    int m_layout = 1947;
    bool m_landscape = true;
    int m_emulatedWidth = 320;
    int m_emulatedHeight = 240;
    int m_dialogX = -1;
    int m_dialogY = -1;
    CString m_helpFolder;
    bool m_hasColorScheme = false;
    ColorScheme m_colorScheme {};
    int m_sipType = 1;
    int m_extendedEditMode = 3;
    CSkinFrameDlg* m_skinFrame = nullptr;
    int m_instrumentType = 64;
    std::atomic<int> m_traceLog { 0 };
    std::unique_ptr<CTopoToolbar1> m_topoToolbar1;
    int m_lineMode = 0;
    int m_continueNote = 0;
    CString m_rememberedNote;
    CString m_defaultAutomap;
    int m_promptNewDesc = 1;
    int m_showCodesInUseOnly = 0;
    std::unique_ptr<CDlgAutomapList> m_automapListDlg;
    std::unique_ptr<CStakingListDlg> m_stakingListDlg;
    CSurface* m_currentSurface = nullptr;
    int m_ready = 0;
    int m_memoryTesting = 1;
    std::unique_ptr<CNDCModel> m_mapModel;
    std::unique_ptr<CNDCView> m_mapView;
    std::unique_ptr<CLayerManagerDlg> m_layerManager;
    int32_t m_mapSceneKey = -1;
    int32_t m_pickedKey = -1;
    int m_viewRes = 256;
    int m_whiteBackground = 1;
    int m_mapPointSelect = 1;
    int m_mapLineSelect = 1;
    int m_monoDisplay = 0;
    int m_labelOptions[4] = { 1, 0, 0, 1 };
    CString m_labelFontFace = "Tahoma";
    // HUDFontSize: the height of the point texts drawn over the map.
    int m_labelFontHeight = 13;
};

// The running application object, or null before it is made (and after it
// is gone). The field program makes one; tests make their own.
CKestrelwickApp* GetApp();

// The running application's main frame, map view and map model: null where
// there is no application object or it has not made them (yet).
CMainFrame* GetAppMainFrame();
CNDCView* GetAppMapView();
CNDCModel* GetAppMapModel();
// The running application's units, point and figure databases, and the
// instrument type in use (0 without an application).
CUnitsSettings* GetAppUnitsSettings();
CPointDatabase* GetAppPointDatabase();
CFigureDatabase* GetAppFigureDatabase();
int GetAppInstrumentType();

// The system's soft input panel: show (1) or hide (0). There is none in
// this system: the call does nothing and the panel never shows.
void ShowSoftInputPanel(int show);
int IsSoftInputPanelShown();
