// The application object: the one place through which every subsystem
// reaches the long-lived managers, the open project and the user's options.
// This is the share that the foundation and the data model reach today; the
// window layer's application base, start-up and the managers join it when
// the shell is built.
#pragma once

#include "platform/base/CString.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CUnitsSettings;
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
class CSurface;
class CDlgAutomapList;
class CKeyMap;

// The ten-entry colour scheme (colour values 0x00BBGGRR): 0 dialog
// background, 1 map background, 2-4 button text, 5 pressed button, 6-7
// button face, 8 shadow, 9 highlight.
struct ColorScheme {
    DWORD colors[10];
};

class CKestrelwickApp {
public:
    CKestrelwickApp();
    virtual ~CKestrelwickApp();
    CKestrelwickApp(const CKestrelwickApp&) = delete;
    CKestrelwickApp& operator=(const CKestrelwickApp&) = delete;

    // 9 (English) from construction; set at start-up when a language
    // resource is named.
    WORD GetLanguage() const { return m_language; }
    void SetLanguage(WORD language) { m_language = language; }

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
    CT2Instrument* GetInstrument();
    CGnssController* GetGnssController();
    CLTParamDlg* GetLTParamDlg();
    // The keyboard shortcut table.
    CKeyMap* GetKeyMap();
    // "Find Point Records": made on first use in the layout of that moment
    // (its criteria persist between runs).
    CFindPointDlg* GetFindPointDlg();
    virtual CMainFrame* GetMainFrame();
    // The one DBF engine context of the program; every table shares it.
    CDbfContext* GetDbfContext();

    // The open project's document, or none.
    CKestrelwickDoc* GetProjectDoc() const { return m_projectDoc; }
    void SetProjectDoc(CKestrelwickDoc* document) { m_projectDoc = document; }

    // The project's horizontal coordinate system key and vertical system.
    const CString& GetHorizontalSystem() const { return m_horizontalSystem; }
    void SetHorizontalSystem(const CString& key) { m_horizontalSystem = key; }
    const CString& GetVerticalSystem() const { return m_verticalSystem; }
    void SetVerticalSystem(const CString& name) { m_verticalSystem = name; }
    // The GNSS correction time-out in seconds (setting GPSCorrectionTimeOut).
    double GetGpsCorrectionTimeout() const { return m_gpsCorrectionTimeout; }
    void SetGpsCorrectionTimeout(double seconds) { m_gpsCorrectionTimeout = seconds; }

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
    // Shows `text` in the running wait dialog; nothing when none runs. The
    // wait dialog runner completes this; until it exists none runs.
    virtual void UpdateWaitDialog(CString text);

    // ---- helper tools of edit boxes ----
    // The current instrument type: 1 or 2 total station, 3 total-station
    // demo, 4 GPS rover, 16 GPS reference, 32 GPS demo, 64 none (until an
    // instrument is selected).
    int GetInstrumentType() const { return m_instrumentType; }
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
    int GetLineMode() const { return m_lineMode; }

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
    // The current surface, or none.
    CSurface* GetCurrentSurface() const { return m_currentSurface; }
    void SetCurrentSurface(CSurface* surface) { m_currentSurface = surface; }

    // ---- map ----
    // The ready flag: 1 while the program accepts user work and the map may
    // redraw; batches of drawing (CNDCUpdateLock) and long operations clear
    // it. 0 until start-up sets it.
    int IsReady() const { return m_ready; }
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

private:
    WORD m_language = 9;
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
    std::unique_ptr<CKeyMap> m_keyMap;
    std::unique_ptr<CFindPointDlg> m_findPointDlg;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CRawFile> m_rawFile;
    std::unique_ptr<CDbfContext> m_dbfContext;
    CKestrelwickDoc* m_projectDoc = nullptr;
    CString m_horizontalSystem;
    CString m_verticalSystem;
    double m_gpsCorrectionTimeout = 2.0;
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
    CString m_defaultAutomap;
    int m_promptNewDesc = 1;
    int m_showCodesInUseOnly = 0;
    std::unique_ptr<CDlgAutomapList> m_automapListDlg;
    CSurface* m_currentSurface = nullptr;
    int m_ready = 0;
    int m_memoryTesting = 1;
    std::unique_ptr<CNDCModel> m_mapModel;
    std::unique_ptr<CNDCView> m_mapView;
    int32_t m_mapSceneKey = -1;
    int32_t m_pickedKey = -1;
    int m_viewRes = 256;
    int m_whiteBackground = 1;
    int m_monoDisplay = 0;
    int m_labelOptions[4] = { 1, 1, 1, 1 };
    CString m_labelFontFace = "Tahoma";
    int m_labelFontHeight = 12;
};

// The running application object, or null before it is made (and after it
// is gone). The field program makes one; tests make their own.
CKestrelwickApp* GetApp();

// The system's soft input panel: show (1) or hide (0). There is none in
// this system: the call does nothing and the panel never shows.
void ShowSoftInputPanel(int show);
int IsSoftInputPanelShown();
