// The program's main frame: the frame window of the single-document
// template, sized for the screen layout. This is the share that start-up,
// the raw file and the figure and parcel tools reach today (the window and
// its size, the raw file editor it keeps, the tool-bar modes of the map
// tools and their bars); the tool bars of every mode and the keys complete
// it with the main frame issue.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/Frame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CCgPoint;
class CPointIdEdit;
class CRawFileEditorDlg;
class CWnd;
class CXGDialog;
class CLineCmdBar;
class CLinePartitionToolbar;
class CParcelToolbar;
class CParcelManagerDlg;
class CParcel;
class CSelectLineToolbar;
class CSelectPointToolbar;
class CPointToolbar;
class C3DCtrlBar;
class C3DSettingsDlg;
class CCloseViewBar;
class CMapViewBar;
class CStakeBar;
class CKestrelwickView;
class CLandXmlElement;
struct cogo_point_rec;
class CObsToolbar;
class CT2DialogBar;
struct FigureNode;
struct FigureRecord;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Size, place and style for the screen layout; records the size and the
    // landscape flag in the application object.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The main frame is placed once: the project manager's return asks for
    // nothing more until the frame's placement rules are built.
    void RefreshWindowPlacement() { }

    // The one raw file editor, made on first use and kept until the end.
    CRawFileEditorDlg* GetRawFileEditor();

    // ---- tool-bar modes of the map tools ----
    // 3 the plain map; 6 line tool, 12 station/offset, 16 drawing, 20
    // parcel tool, 27 line partition. Every switch remembers the mode it
    // came from; closing a tool restores that mode (3 when it was the
    // tool's own).
    int GetToolbarMode() const { return m_mode; }
    void SetToolbarMode(int mode) { m_mode = mode; }
    int GetRememberedMode() const { return m_previousMode; }
    // Creates the windows of the map tools' bars and of the coding bar,
    // hidden, on `parent` (the frame window); the bars are made on first
    // use.
    void CreateToolBars(CWnd* parent);
    CLineCmdBar* GetLineCmdBar();
    CLinePartitionToolbar* GetLinePartitionToolbar();
    CParcelToolbar* GetParcelToolbar();
    // The map's line selection tool bar, made on first use.
    CSelectLineToolbar* GetSelectLineToolbar();
    // Opening works from modes 3, 5 and 6 only.
    void ShowLineToolbar(int open, FigureNode* node);
    void ShowLinePartitionToolbar(int open, FigureNode* node);
    void ShowParcelToolbar(int open, CParcel* parcel);
    // The station/offset (12) and drawing (16) tools: the mode switch;
    // the tools themselves come with the application shell.
    void ShowStationOffsetToolbar(int open, FigureRecord* figure);
    void ShowDrawToolbar(int open, const char* text, FigureRecord* figure);
    // The minimised coding bar: 1 mode 4, 0 back to mode 3.
    void ShowTopoToolbar2(int show)
    {
        SetToolbarMode(show != 0 ? 4 : 3);
        ApplyToolbarMode();
    }
    // The view controls and the instrument bar in mode 4.
    int GetMiniViewControls() const { return m_miniViewControls; }
    void SetMiniViewControls(int on) { m_miniViewControls = on; }
    int GetMiniInstrumentBar() const { return m_miniInstrumentBar; }
    void SetMiniInstrumentBar(int on) { m_miniInstrumentBar = on; }
    // The observation status bar beside the map.
    void ShowObsToolbar(int show) { m_obsToolbarShown = show != 0 ? 1 : 0; }
    int IsObsToolbarShown() const { return m_obsToolbarShown; }
    // The instrument tool bar is on screen.
    int IsInstrumentToolbarShown() const { return m_instrumentToolbarShown; }
    void SetInstrumentToolbarShown(int shown) { m_instrumentToolbarShown = shown; }
    // The help topic of a tool bar: 0 top, 1 total-station side bar, 2
    // GNSS side bar, else the topic of the current mode's bottom bar.
    void ShowToolbarHelp(int topic) { m_lastToolbarHelp = topic; }
    int GetLastToolbarHelp() const { return m_lastToolbarHelp; }
    // The traverse/intersection tool (mode 8); the tool completes it.
    void ShowTraverseToolbar(int open) { SetToolbarMode(open != 0 ? 8 : 3); }
    FigureRecord* GetToolFigure() const { return m_toolFigure; }

    // Command 1913: the Parcels Manager, made on first use, gets the
    // document's parcel collection and no selected parcel, and is shown.
    void OnParcels();
    CParcelManagerDlg* GetParcelManager() const { return m_parcelManager.get(); }

    // ---- the map's own tool bars (made on first use; their windows by
    // CreateMapToolBars) ----
    CSelectPointToolbar* GetSelectPointToolbar();
    CPointToolbar* GetPointToolbar();
    C3DCtrlBar* Get3DCtrlBar();
    C3DSettingsDlg* Get3DSettings();
    CCloseViewBar* GetCloseViewBar();
    CMapViewBar* GetMapViewBar();
    void CreateMapToolBars(CWnd* parent);
    // Mode 10: the line selection bar for a requester; closing hands the
    // chosen line to it (code 2382, the line as the object).
    void ShowSelectLineToolbar(int open, CLandXmlElement* requester);
    CLandXmlElement* GetLineRequester() const { return m_lineRequester; }
    // Mode 5: the point tool bar on a point; closing restores the mode.
    void ShowPointToolbar(int open, CCgPoint* point);
    // Mode 13: the 3D control bar.
    void Show3DCtrlBar(int open);
    // Mode 22: the map view bar above the stake bar; its map's segment key,
    // or 0 while it has none.
    int32_t ShowMapViewBar(int open);

    // ---- the tools that edit boxes open ----
    // The shown mode tool bar of the current mode, or none.
    virtual CWnd* GetActiveToolbar() const;
    // Shows the tool bars of the current mode and hides the others.
    virtual void ApplyToolbarMode();
    // A map tool's answer: 2382 with the chosen point, 2472 with none.
    using PointChosenCallback = void (*)(int code, CCgPoint* point);
    // The inverse tool (open 1, close 0), starting on a point or none; a
    // requester gets the distance (kind 2) or direction (kind 4) through
    // CPointIdEdit::ReceiveValue. The inverse tool bar completes it.
    virtual void ShowInverseToolbar(int open, CCgPoint* point, CPointIdEdit* requester, int kind);
    // The map point chooser; the chosen point reaches the callback or the
    // requester. The chooser tool bar completes it.
    virtual void ShowPointChooser(int open, const CString& prompt, const CString& startText,
        PointChosenCallback callback, int option, CPointIdEdit* requester);
    // The project's point list, modally; the chosen point, or none.
    virtual CCgPoint* PickPointFromDatabase();
    // The close-view bar over the full map for a dialog that gave the map
    // its place (open 1); closing the bar shows that dialog again.
    void ShowCloseViewBar(int open, CXGDialog* dialog);
    void CloseCloseViewBar();
    CXGDialog* GetCloseViewDialog() const { return m_closeViewDialog; }

    // ---- the map's pick relay and picked objects ----
    // What a pick hands the active tool: kind 2 an object (an element, or a
    // raw key without one), 3 a figure node, 9 the end of a batch.
    struct PickNotice {
        int kind = 0;
        CLandXmlElement* element = nullptr;
        int32_t key = -1;
        FigureNode* node = nullptr;
    };
    // A tool registers a listener (notified with code 2382) or a plain
    // callback (given the picked object's name); none releases the relay.
    using PickListener = std::function<void(int code, const PickNotice& notice)>;
    using PickCallback = std::function<void(const CString& text)>;
    void SetPickListener(PickListener listener) { m_pickListener = std::move(listener); }
    void SetPickCallback(PickCallback callback) { m_pickCallback = std::move(callback); }
    void DeliverPickedObject(CLandXmlElement* element, int32_t key);
    void DeliverPickedPoint(FigureNode* node);
    void DeliverPickBatchEnd();
    // The map-select tool bar for a picked position.
    void ShowMapSelectToolbar(const cogo_point_rec& position);
    const cogo_point_rec* GetMapSelectPosition() const;
    // The selected point; openToolbar 1 also opens the point tool bar.
    void SetSelectedPoint(CCgPoint* point, int openToolbar);
    CCgPoint* GetSelectedPoint() const { return m_selectedPoint; }
    int IsPointToolbarOpen() const { return m_pointToolbarOpen; }
    void SetCurrentFigureNode(FigureNode* node) { m_currentFigureNode = node; }
    FigureNode* GetCurrentFigureNode() const { return m_currentFigureNode; }
    // The current alignment; selecting one by a map pick posts command 22.
    void SetCurrentAlignment(CLandXmlElement* alignment) { m_currentAlignment = alignment; }
    CLandXmlElement* GetCurrentAlignment() const { return m_currentAlignment; }
    void PostCommand(int command) { m_postedCommands.push_back(command); }
    const std::vector<int>& GetPostedCommands() const { return m_postedCommands; }
    // The stake bar beside the map, made on first use.
    CStakeBar* GetStakeBar();
    // The project view the map is drawn in.
    CKestrelwickView* GetProjectView();

    // The observation status bar and the instrument tool bar, kept for the
    // frame's life.
    CObsToolbar* GetObsToolbar();
    CT2DialogBar* GetInstrumentToolbar();

protected:
    afx_msg void OnClose();
    afx_msg void OnSizing(UINT side, LPRECT rect);
    DECLARE_MESSAGE_MAP()

private:
    void OpenMode(int mode);
    void CloseMode(int mode);
    void ShowModeBars();

    std::unique_ptr<CRawFileEditorDlg> m_rawFileEditor;
    int m_mode = 3;
    int m_previousMode = 3;
    FigureRecord* m_toolFigure = nullptr;
    std::unique_ptr<CLineCmdBar> m_lineCmdBar;
    std::unique_ptr<CLinePartitionToolbar> m_partitionBar;
    std::unique_ptr<CParcelToolbar> m_parcelBar;
    std::unique_ptr<CParcelManagerDlg> m_parcelManager;
    std::unique_ptr<CSelectLineToolbar> m_selectLineBar;
    std::unique_ptr<CSelectPointToolbar> m_selectPointBar;
    std::unique_ptr<CPointToolbar> m_pointBar;
    std::unique_ptr<C3DCtrlBar> m_3dBar;
    std::unique_ptr<C3DSettingsDlg> m_3dSettings;
    std::unique_ptr<CCloseViewBar> m_closeViewBar;
    std::unique_ptr<CMapViewBar> m_mapViewBar;
    CLandXmlElement* m_lineRequester = nullptr;
    CPointIdEdit* m_pointRequester = nullptr;
    PickListener m_pickListener;
    PickCallback m_pickCallback;
    std::unique_ptr<cogo_point_rec> m_mapSelectPosition;
    CCgPoint* m_selectedPoint = nullptr;
    int m_pointToolbarOpen = 0;
    FigureNode* m_currentFigureNode = nullptr;
    CLandXmlElement* m_currentAlignment = nullptr;
    std::vector<int> m_postedCommands;
    std::unique_ptr<CStakeBar> m_stakeBar;
    std::unique_ptr<CKestrelwickView> m_projectView;
    CXGDialog* m_closeViewDialog = nullptr;
    std::unique_ptr<CObsToolbar> m_obsToolbar;
    std::unique_ptr<CT2DialogBar> m_instrumentToolbar;
    int m_miniViewControls = 0;
    int m_obsToolbarShown = 0;
    int m_instrumentToolbarShown = 0;
    int m_lastToolbarHelp = -1;
    int m_miniInstrumentBar = 0;
};
