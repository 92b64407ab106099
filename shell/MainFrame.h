// The program's main frame: the frame window of the single-document
// template, sized for the screen layout. It creates every tool bar of the
// program as a docked dialog bar and keeps one number, the tool-bar mode,
// that decides which of them are shown. Every tool of the map opens by
// switching the frame to its mode and closes by switching back to the mode
// its own open saved. The frame also routes keys to the keyboard shortcut
// table and the map, relays map picks to the one tool that listens, opens
// the tool bars' help topics and handles a few commands of its own.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/Frame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class C3DCtrlBar;
class C3DSettingsDlg;
class CAreaDefineToolbar;
class CBaselineToolbar;
class CCgPoint;
class CCgPointDBFDlg;
class CCloseViewBar;
class CDrawToolbar;
class CInverseToolbar;
class CInvertTool;
class CKestrelwickView;
class CLandXmlElement;
class CLineCmdBar;
class CLinePartitionToolbar;
class CMapSelectToolbar;
class CMapViewBar;
class CObsToolbar;
class COffsetIntersectToolbar;
class CParcel;
class CParcelManagerDlg;
class CParcelToolbar;
class CPatternToolbar;
class CPointIdEdit;
class CPointToolbar;
class CRawFileEditorDlg;
class CResectionToolbar;
class CSelectLineToolbar;
class CSelectPointToolbar;
class CStakeBar;
class CAlignment;
class CStationOffsetToolbar;
class CSurfaceAreaToolbar;
class CT2DialogBar;
class CTemplateExportToolbar;
class CTemplateImportToolbar;
class CTopoToolbar1;
class CTopoToolbar2;
class CTopoToolbar3;
class CViewControlDlg;
class CTraverseToolbar;
class CWnd;
class CXGDialog;
class CXGToolbar;
struct cogo_point_rec;
struct FigureNode;
struct FigureRecord;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    // The frame's bars, in the order a mode change shows and hides them.
    enum Bar : int {
        BarTopo1,
        BarTopo3,
        BarTopo2,
        BarCloseView,
        BarMapSelect,
        BarViewControls,
        BarLineCmd,
        Bar3DCtrl,
        BarParcel,
        BarStake,
        BarSelectPoint,
        BarSelectLine,
        BarPoint,
        BarDraw,
        BarPattern,
        BarResection,
        BarLinePartition,
        BarTemplateExport,
        BarTemplateImport,
        BarInstrument,
        BarObservation,
        BarTraverse,
        BarOffsetIntersect,
        BarStationOffset,
        BarInvert,
        BarInverse,
        BarAreaDefine,
        BarSurfaceArea,
        BarBaseline,
        BarMapView,
        BarCount
    };
    // Commands of the frame.
    enum : UINT {
        CmdReopenMenu = 2589,
        CmdPointDatabase = 1573,
        CmdRoadsManager = 1748,
        CmdRoadEditor = 22,
        CmdParcels = 1913,
        CmdFirstPopupItem = 2413,
        CmdLastPopupItem = 2428,
    };
    // The notice code of a map pick.
    enum : UINT { PickNoticeCode = 2382 };

    // What a mode asks for: its bars, the view controls (-1: the mode-4
    // option) and the instrument bar (-1: the mode-4 option).
    struct ModeBars {
        int bar = -1;
        int secondBar = -1;
        int viewControls = 1;
        int instrument = 0;
        const char* helpTopic = nullptr;
    };
    static ModeBars GetModeBars(int mode);
    // The help topic file of a mode or of topics 0 (view controls), 1 and 2
    // (the instrument bar for a total station and a GNSS receiver); null
    // for a topic without one.
    static const char* GetHelpTopicFile(int topic);
    // Which bars are shown for a mode. `projectShown` is the application's
    // project-shown flag; `noInstrumentBar` is set while the instrument
    // type is none or a laser rangefinder is connected as a total station;
    // `instrumentType` 64 hides a requested bar.
    struct ShowState {
        int mode = 3;
        int projectShown = 0;
        int instrumentType = 64;
        int laserModel = 0;
        int observationBar = 0;
        int miniViewControls = 1;
        int miniInstrumentBar = 1;
    };
    static std::array<bool, BarCount> ComputeShownBars(const ShowState& state);

    CMainFrame();
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Size, place and style for the screen layout; records the size and the
    // landscape flag in the application object.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The project manager's return asks the frame to take its place again.
    void RefreshWindowPlacement();

    // The one raw file editor, made on first use and kept until the end.
    CRawFileEditorDlg* GetRawFileEditor();

    // ---- tool-bar modes ----
    int GetToolbarMode() const { return m_mode; }
    // Who waits for the line chooser's choice (null when no one does).
    CLandXmlElement* GetSelectLineRequester() const { return m_selectLineRequester; }
    void SetToolbarMode(int mode) { m_mode = mode; }
    // Creates every bar's window on `parent` (the frame window), in the
    // layout order, and applies the mode. Answers 1.
    int CreateToolBars(CWnd* parent);
    // Shows the bars of the current mode and hides the others, with the
    // map's redraw held until the end.
    virtual void ApplyToolbarMode();
    // The bar in a slot, null when it was never made.
    CControlBar* GetBar(int slot) const { return m_bars[static_cast<size_t>(slot)]; }
    // The mode's own bar while it is shown, or none.
    virtual CWnd* GetActiveToolbar() const;

    CLineCmdBar* GetLineCmdBar();
    CLinePartitionToolbar* GetLinePartitionToolbar();
    CParcelToolbar* GetParcelToolbar();
    CSelectLineToolbar* GetSelectLineToolbar();
    CSelectPointToolbar* GetSelectPointToolbar();
    CPointToolbar* GetPointToolbar();
    CStakeBar* GetStakeBar();
    CObsToolbar* GetObsToolbar();
    CResectionToolbar* GetResectionToolbar();
    CT2DialogBar* GetInstrumentToolbar();
    CT2DialogBar* GetInstrumentBar() { return GetInstrumentToolbar(); }
    CTopoToolbar1* GetTopoToolbar1();
    CTopoToolbar2* GetTopoToolbar2();
    CTopoToolbar3* GetTopoToolbar3();
    CViewControlDlg* GetViewControls();
    CInverseToolbar* GetInverseToolbar();
    CDrawToolbar* GetDrawToolbar();
    CStationOffsetToolbar* GetStationOffsetToolbar();
    CCloseViewBar* GetCloseViewBar();
    C3DCtrlBar* Get3DCtrlBar();
    CMapViewBar* GetMapViewBar();
    // The 3D grid settings the 3D bar and the view controls share.
    C3DSettingsDlg* Get3DSettings();
    CMapSelectToolbar* GetMapSelectToolbar();

    // The options of mode 4 and the observation bar's flag.
    int GetMiniViewControls() const { return m_miniViewControls; }
    void SetMiniViewControls(int on) { m_miniViewControls = on; }
    int GetMiniInstrumentBar() const { return m_miniInstrumentBar; }
    void SetMiniInstrumentBar(int on) { m_miniInstrumentBar = on; }
    int IsObsToolbarShown() const { return m_obsShown; }
    // The instrument bar as the last mode change showed it.
    int IsInstrumentToolbarShown() const { return m_instrumentShown; }
    void SetInstrumentToolbarShown(int shown) { m_instrumentShown = shown; }

    // The tools. Each takes an open flag first (1 open, 0 close); closing
    // returns to the mode the tool's own open saved, and a close of a tool
    // that is not open changes no mode.
    void ShowTopoToolbar(int show);
    void ShowTopoToolbar2(int open);
    void ShowObsToolbar(int show);
    void ShowPointToolbar(int open, CCgPoint* point);
    // Opening works from modes 3, 5 and 6 only.
    void ShowLineToolbar(int open, FigureNode* node);
    void ShowStakeBar(int open, const cogo_point_rec* target, CLandXmlElement* element, int first, int second,
        double third, double fourth);
    void ShowLineStakeBar(int open, CAlignment* line, int value, int flag);
    // Elevation staking of a constant design elevation.
    void ShowElevationStakeBar(int open, double elevation);
    void ShowSurfaceStakeBar(int open);
    int32_t ShowMapViewBar(int on);
    void ShowTraverseToolbar(int open);
    // A map tool's answer: 2382 with the chosen point, 2472 with none.
    using PointChosenCallback = void (*)(int code, CCgPoint* point);
    // The map point chooser; the chosen point reaches the callback or the
    // requester.
    virtual CSelectPointToolbar* ShowPointChooser(int open, const CString& prompt, const CString& startText,
        PointChosenCallback callback, int flag, CPointIdEdit* requester);
    // Mode 10: the line selection bar; closing hands the chosen line to the
    // requester (code 2382, the line as the object).
    void ShowSelectLineToolbar(int open, CLandXmlElement* requester);
    void ShowOffsetIntersectToolbar(int open);
    // The line may be given, or chosen first on the map (`chooseFirst` 1),
    // after which the bar starts with the line and the point.
    void ShowStationOffsetToolbar(
        int open, FigureRecord* line, int chooseFirst = 0, CCgPoint* point = nullptr, int reopen = 0);
    void Show3DCtrlBar(int open);
    void ShowInvertTool(int open);
    void ShowDrawToolbar(int open, const char* startPoint, FigureRecord* figure);
    void ShowPatternToolbar(int open, const CString& pattern);
    // A requester gets the distance (kind 2) or direction (kind 4).
    virtual void ShowInverseToolbar(int open, CCgPoint* point, CPointIdEdit* requester, int kind);
    void ShowMapSelectToolbar(int open, const cogo_point_rec* position);
    void ShowMapSelectToolbar(const cogo_point_rec& position) { ShowMapSelectToolbar(1, &position); }
    const cogo_point_rec* GetMapSelectPosition() const;
    void ShowParcelToolbar(int open, CParcel* parcel);
    // The close-view bar over the full map for a dialog that gave the map
    // its place (open 1); closing the bar shows that dialog again.
    CCloseViewBar* ShowCloseViewBar(int open, CXGDialog* dialog);
    void CloseCloseViewBar() { ShowCloseViewBar(0, nullptr); }
    CXGDialog* GetCloseViewDialog() const { return m_closeViewDialog; }
    void ShowAreaToolbar(int open);
    void ShowBaselineToolbar(int open);
    void ShowSurfaceAreaToolbar(int open);
    void ShowResectionToolbar(int open);
    void ShowLinePartitionToolbar(int open, FigureNode* node);
    void ShowTemplateExportToolbar(int open);
    void ShowTemplateImportToolbar(int open);
    // The figure the station/offset or drawing tool was started on.
    FigureRecord* GetToolFigure() const { return m_toolFigure; }

    // Opens the help topic of a mode (or of topics 0, 1 and 2).
    void ShowToolbarHelp(int topic);
    int GetLastToolbarHelp() const { return m_lastToolbarHelp; }

    // Commands of the frame.
    afx_msg void OnReopenMenu();
    afx_msg void OnPointDatabase();
    afx_msg void OnRoadsManager();
    afx_msg void OnRoadEditor();
    afx_msg void OnParcels();
    CParcelManagerDlg* GetParcelManager() const { return m_parcelManager.get(); }
    CCgPointDBFDlg* GetPointDatabaseDlg() const { return m_pointDatabaseDlg.get(); }
    // The Point Database window of a project that is closing goes.
    void ForgetPointDatabaseWindow();
    // The project is closing: every tool bar lets go of its points,
    // figures and roads, and an open tool closes to the coding bar.
    void ForgetProjectTools();
    // The project's point list, modally; the chosen point, or none.
    virtual CCgPoint* PickPointFromDatabase();

    // ---- the map's pick relay ----
    // The listener is a map tool's element part; it is told each hit with
    // code 2382 and kind 2 (an object, or a raw entity key as the extra
    // value), 3 (a figure) or 9 (the end of a window selection).
    void SetPickListener(int pickMode, CLandXmlElement* listener);
    CLandXmlElement* GetPickListener() const { return m_pickListener; }
    int GetPickMode() const { return m_pickMode; }
    void DeliverPickedObject(CLandXmlElement* element, int32_t key);
    void DeliverPickedPoint(FigureNode* node);
    void NotifyWindowPickDone();
    // Clears the map message and puts the view's pick mode back to 1; the
    // listener stays until the next SetPickListener.
    void ClearPickListener();

    // The selected point; openToolbar 1 also opens the point tool bar.
    void SetSelectedPoint(CCgPoint* point, int openToolbar);
    CCgPoint* GetSelectedPoint() const { return m_selectedPoint; }
    int IsPointToolbarOpen() const { return m_mode == 5 ? 1 : 0; }
    void SetCurrentFigureNode(FigureNode* node) { m_currentFigureNode = node; }
    FigureNode* GetCurrentFigureNode() const { return m_currentFigureNode; }
    // The alignment picked on the map; command 22 opens its road editor.
    void SetCurrentAlignment(CLandXmlElement* alignment) { m_currentAlignment = alignment; }
    CLandXmlElement* GetCurrentAlignment() const { return m_currentAlignment; }
    // Posts a command to the frame (kept in the list below as well).
    void PostCommand(int command);
    const std::vector<int>& GetPostedCommands() const { return m_postedCommands; }
    // The project view the map is drawn in.
    CKestrelwickView* GetProjectView();
    // Forwards to the view controls when they exist.
    void SetNormalDisplay(int normal);

    // The hooks the application and dialogs call; nothing to do here.
    void SetForegroundHook(int) { }
    void SetModelessDialog(int, CWnd*) { }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg LRESULT OnDisplayChange(WPARAM, LPARAM);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnPopupItem(UINT id);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // The saved previous mode of each opening operation.
    enum Saved : int {
        SavedPoint,
        SavedLine,
        SavedStake,
        SavedLineStake,
        SavedTraverse,
        SavedChooser,
        SavedSelectLine,
        SavedOffsetIntersect,
        SavedStationOffset,
        Saved3D,
        SavedInvert,
        SavedDraw,
        SavedPattern,
        SavedInverse,
        SavedMapSelect,
        SavedParcel,
        SavedArea,
        SavedBaseline,
        SavedSurfaceArea,
        SavedResection,
        SavedLinePartition,
        SavedTemplateExport,
        SavedTemplateImport,
        SavedMapView,
        SavedCount
    };
    void OpenSaved(Saved saved, int mode);
    // Back to the saved mode when the tool's mode is the current one.
    void CloseSaved(Saved saved, int mode);
    void SetViewPicks(int pickType);
    void ClearMapMessage();
    template <class T> T* MakeBar(int slot);
    // A tool whose bar only starts on open and whose close goes back to the
    // mode its open saved.
    template <class T> void ShowPlainTool(int open, Saved saved, int mode, int slot);
    // Tab past the last stop of a bar goes on to the map, and from the map
    // to the bar in front (Shift+Tab the other way round); true when the
    // key moved the focus so.
    bool TabRound(bool back);
    CXGToolbar* BarOf(int slot);

    std::array<CControlBar*, BarCount> m_bars {};
    std::vector<std::unique_ptr<CControlBar>> m_ownedBars;
    std::array<int, SavedCount> m_saved {};
    int m_miniViewControls = 1;
    int m_miniInstrumentBar = 1;
    int m_obsShown = 0;
    int m_instrumentShown = 0;
    int m_lastToolbarHelp = -1;
    int m_mode = 3;
    CLandXmlElement* m_pickListener = nullptr;
    int m_pickMode = 1;
    CPointIdEdit* m_requester = nullptr;
    int m_requesterKind = 0;
    int m_requesterOwnerMode = 3;
    CLandXmlElement* m_selectLineRequester = nullptr;
    int m_stationOffsetWaitsForLine = 0;
    CString m_stationOffsetPointId;  // the point waiting with it, by ID
    int m_chooserForNobody = 0;
    int m_stationOffsetReopen = 0;
    int m_timerTicks = 0;
    int m_readyTimer = 0;
    CXGDialog* m_closeViewDialog = nullptr;
    FigureRecord* m_toolFigure = nullptr;
    std::unique_ptr<CRawFileEditorDlg> m_rawFileEditor;
    std::unique_ptr<CParcelManagerDlg> m_parcelManager;
    std::unique_ptr<C3DSettingsDlg> m_3dSettings;
    std::unique_ptr<CCgPointDBFDlg> m_pointDatabaseDlg;
    CCgPoint* m_selectedPoint = nullptr;
    FigureNode* m_currentFigureNode = nullptr;
    CLandXmlElement* m_currentAlignment = nullptr;
    std::vector<int> m_postedCommands;
    std::unique_ptr<CKestrelwickView> m_projectView;
};
