/*
 * Decides which control bars stand around the map and passes keys, commands and map picks between
 * them. The open tool is one number, m_mode, which the kModes table turns into bars. A Show...
 * method usually saves the present mode, sets its own and calls ApplyToolbarMode, which has
 * ComputeShownBars work out a flag for each slot and then shows or hides the windows. Closing a
 * tool puts the saved mode back, or mode 3, the plain map. CreateToolBars must run first, because
 * a bar without a window is skipped. Picks on the map go to the one listener held in
 * m_pickListener.
 */
#include "shell/MainFrame.h"
#include "ui/OpenList.h"

#include "cogotools/CAreaDefineToolbar.h"
#include "cogotools/CBaselineToolbar.h"
#include "cogotools/CDrawToolbar.h"
#include "cogotools/CInverseToolbar.h"
#include "cogotools/CInvertTool.h"
#include "cogotools/CMapSelectToolbar.h"
#include "cogotools/COffsetIntersectToolbar.h"
#include "cogotools/CPatternToolbar.h"
#include "cogotools/CStationOffsetToolbar.h"
#include "cogotools/CTraverseToolbar.h"
#include "exchange/CCgPointDBFDlg.h"
#include "exchange/CTemplateExportToolbar.h"
#include "exchange/CTemplateImportToolbar.h"
#include "foundation/LoadStr.h"
#include "mapview/C3DCtrlBar.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CCloseViewBar.h"
#include "mapview/CMapViewBar.h"
#include "mapview/CNDCView.h"
#include "mapview/CPointToolbar.h"
#include "mapview/CSelectLineToolbar.h"
#include "mapview/CSelectPointToolbar.h"
#include "measure/CObsToolbar.h"
#include "measure/CResectionToolbar.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "records/CLineCmdBar.h"
#include "records/CLinePartitionToolbar.h"
#include "records/CParcelManagerDlg.h"
#include "records/CParcelToolbar.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "shell/KeyMap.h"
#include "shell/MenuMain.h"
#include "shell/TopoToolbar1.h"
#include "shell/TopoToolbar2.h"
#include "shell/TopoToolbar3.h"
#include "shell/ViewControlDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CSurfaceAreaToolbar.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "ui/PointIdEdit.h"
#include "ui/SkinFrameDlg.h"
#include "ui/XGDialog.h"
#include "ui/XGToolbar.h"

namespace {

// Whether a key came to a control bar (whose own rules take it) or to a
// window beside the frame (a modeless window's keys also pass the frame).
// A control no longer shown (the focus left in a bar that a tool hid) is
// no such place: nothing on the screen holds the key. Nor is a bar without
// key rules of its own (the view controls, whose button opened the bar in
// front and kept the focus).
bool KeyCameToABarOrWindow(const CWnd* frame, const MSG* msg)
{
    // This test has to come first: the walk up the parents below would still find the hidden bar
    // around the control and could answer true.
    if (msg->hwnd != nullptr && !::IsWindowVisible(msg->hwnd))
        return false;
    // A message without a window, such as one posted to the thread, counts as not meant for the
    // frame, so Escape in it leaves the open tool alone.
    if (msg->hwnd == nullptr || ::GetAncestor(msg->hwnd, GA_ROOT) != frame->GetSafeHwnd())
        return true;
    // The nearest control bar above the control decides. FromHandlePermanent finds just windows
    // that have a lasting MFC object, so plain child controls on the way up are passed over.
    for (HWND hwnd = msg->hwnd; hwnd != nullptr && hwnd != frame->GetSafeHwnd(); hwnd = ::GetParent(hwnd))
        if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(hwnd))) {
            // A bar that is not a CXGToolbar is taken to handle its own keys; a CXGToolbar counts
            // only when its m_keyboardHandling is 1.
            const auto* keyed = dynamic_cast<CXGToolbar*>(bar);
            return keyed == nullptr || keyed->m_keyboardHandling == 1;
        }
    return false;
}

// The shown, enabled tab stops of a bar in their order.
std::vector<HWND> TabStopsOf(HWND bar)
{
    std::vector<HWND> stops;
    // GW_HWNDNEXT follows the z-order, which among the controls of a dialog is the tab order.
    // Direct children alone are listed: the edit box inside a combo box does not appear, but the
    // combo box does.
    for (HWND child = ::GetWindow(bar, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        if ((::GetWindowLong(child, GWL_STYLE) & WS_TABSTOP) != 0 && ::IsWindowVisible(child)
            && ::IsWindowEnabled(child))
            stops.push_back(child);
    return stops;
}

// The bar the focus is in (a control of it, or a combo box's own box), or
// null.
CControlBar* BarHolding(const CWnd* frame, HWND focus)
{
    // The walk ends at the frame, so focus on the map or no focus at all gives null.
    for (HWND hwnd = focus; hwnd != nullptr && hwnd != frame->GetSafeHwnd(); hwnd = ::GetParent(hwnd))
        if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(hwnd)))
            return bar;
    return nullptr;
}

// The timer that marks the application ready once a project is open.
constexpr UINT_PTR kReadyTimer = 1;
// The next-point-ID box of the coding bar: keys typed there are its own.
constexpr int kPointIdBox = 1282;
// The notice that a window asks to be sent on to the window it names.
constexpr UINT kForwardNotice = 2341;

// A row of the mode table. A bar slot of -1 means no bar. For viewControls and instrument, 1 shows
// the bar, 0 hides it and -1 leaves the choice to the frame's mini settings, which
// ComputeShownBars puts in.
struct ModeRow {
    int mode;
    CMainFrame::ModeBars bars;
};

// What each mode shows; 15 is never set and shows no bar of its own.
const ModeRow kModes[] = {
    { 3, { CMainFrame::BarTopo1, -1, 1, 1, "Topo_Toolbar.htm" } },
    { 4, { CMainFrame::BarTopo2, -1, -1, -1, "Mini_Toolbar_Control.htm" } },
    { 5, { CMainFrame::BarPoint, -1, 1, 0, "Point_Toolbar.htm" } },
    { 6, { CMainFrame::BarLineCmd, -1, 1, 0, "Line_Toolbar.htm" } },
    { 7, { CMainFrame::BarStake, -1, 1, 1, "Point_Staking_Toolbar.htm" } },
    { 8, { CMainFrame::BarTraverse, -1, 1, 0, "Traverse_Intersect.htm" } },
    { 9, { CMainFrame::BarSelectPoint, -1, 1, 0, "Point_Chooser.htm" } },
    { 10, { CMainFrame::BarSelectLine, -1, 1, 0, "Select_Line_Toolbar.htm" } },
    { 11, { CMainFrame::BarOffsetIntersect, -1, 1, 0, "Offset_Intersection.htm" } },
    { 12, { CMainFrame::BarStationOffset, -1, 1, 0, "Offset_Tool.htm" } },
    { 13, { CMainFrame::Bar3DCtrl, -1, 1, 0, "3D_View_Toolbar.htm" } },
    { 14, { CMainFrame::BarInvert, -1, 1, 0, "Add_Invert.htm" } },
    { 15, { -1, -1, 1, 0, nullptr } },
    { 16, { CMainFrame::BarDraw, -1, 1, 0, "Draw_Tool.htm" } },
    { 17, { CMainFrame::BarPattern, -1, 1, 0, "Point_Patterns.htm" } },
    { 18, { CMainFrame::BarInverse, -1, 1, 0, "Inverse.htm" } },
    { 19, { CMainFrame::BarMapSelect, -1, 1, 1, "Map_Select_Toolbar.htm" } },
    { 20, { CMainFrame::BarParcel, -1, 1, 0, nullptr } },
    { 21, { CMainFrame::BarCloseView, -1, 1, 0, nullptr } },
    { 22, { CMainFrame::BarMapView, CMainFrame::BarStake, 0, 1, "Alignment_Slope_Staking.htm" } },
    { 23, { CMainFrame::BarAreaDefine, -1, 1, 0, "Area.htm" } },
    { 24, { CMainFrame::BarBaseline, -1, 1, 0, "Baseline_Offset.htm" } },
    { 25, { CMainFrame::BarSurfaceArea, -1, 1, 0, "Volume_Calculation.htm" } },
    { 26, { CMainFrame::BarResection, -1, 1, 1, "measurement-mode-reference-point.htm" } },
    { 27, { CMainFrame::BarLinePartition, -1, 1, 0, "partition.htm" } },
    { 28, { CMainFrame::BarTemplateExport, -1, 1, 0, "template-export.htm" } },
    { 29, { CMainFrame::BarTemplateImport, -1, 1, 0, "template-import.htm" } },
};

// The mouse mode of the view controls, which decides what the arrow keys
// do; 0 (none) while there are no view controls.
int ViewControlsMouseMode(CMainFrame* frame)
{
    // The static cast holds because MakeBar fills this slot with a CViewControlDlg; putting
    // another type there would break it without a compile error.
    CViewControlDlg* controls = static_cast<CViewControlDlg*>(frame->GetBar(CMainFrame::BarViewControls));
    return controls != nullptr ? controls->GetMouseMode() : 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZING()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_HELPINFO()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
ON_COMMAND(CMainFrame::CmdReopenMenu, OnReopenMenu)
ON_COMMAND(CMainFrame::CmdPointDatabase, OnPointDatabase)
ON_COMMAND(CMainFrame::CmdRoadsManager, OnRoadsManager)
ON_COMMAND(CMainFrame::CmdRoadEditor, OnRoadEditor)
ON_COMMAND(CMainFrame::CmdParcels, OnParcels)
ON_COMMAND_RANGE(CMainFrame::CmdFirstPopupItem, CMainFrame::CmdLastPopupItem, OnPopupItem)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    // With 3 in each entry, a tool closed without a saved mode of its own goes back to the plain
    // map.
    m_saved.fill(3);
}

// Destroys what the frame owns. The coding bar in the BarTopo1 slot belongs to the application and
// is not in m_ownedBars, so it is left alone.
CMainFrame::~CMainFrame()
{
    // The bars' windows go before their objects.
    for (auto& bar : m_ownedBars)
        if (bar && bar->GetSafeHwnd() != nullptr)
            bar->DestroyWindow();
    // From here on the raw pointers in m_bars name deleted objects, so nothing after this line may
    // go through them.
    m_ownedBars.clear();
    if (m_rawFileEditor && m_rawFileEditor->GetSafeHwnd() != nullptr)
        m_rawFileEditor->DestroyWindow();
}

// ---- the mode table ----------------------------------------------------------------------

CMainFrame::ModeBars CMainFrame::GetModeBars(int mode)
{
    // The mode numbers start at 3 and are not indexes into the table, hence the search.
    for (const ModeRow& row : kModes)
        if (row.mode == mode)
            return row.bars;
    // A mode without a row gets no tool bar and no help page; it shows the view controls and hides
    // the instrument bar.
    return ModeBars { -1, -1, 1, 0, nullptr };
}

// Topics and modes share one range of numbers. 0 to 2 lie below the first mode and name pages of
// bars that are not modes; from 3 on the topic is a mode, so 7 gives the point staking page. The
// result is null for a mode without a page, such as 20.
const char* CMainFrame::GetHelpTopicFile(int topic)
{
    switch (topic) {
    case 0:
        return "display_toolbar.htm";
    case 1:
        return "Robotic_Instrument_Toolbar.htm";
    case 2:
        return "GPS_Toolbar.htm";
    default:
        return GetModeBars(topic).helpTopic;
    }
}

// Works from the passed state alone and touches no window. For example, mode 22 with a project
// shown and instrumentType 5 gives BarMapView, BarStake and BarInstrument, with the view controls
// hidden because that row holds 0 for them.
std::array<bool, CMainFrame::BarCount> CMainFrame::ComputeShownBars(const ShowState& s)
{
    std::array<bool, BarCount> shown {};
    const ModeBars bars = GetModeBars(s.mode);
    if (bars.bar >= 0)
        shown[static_cast<size_t>(bars.bar)] = true;
    if (bars.secondBar >= 0)
        shown[static_cast<size_t>(bars.secondBar)] = true;
    // Mode 4 is the one row that holds -1 here, so the two mini settings count in that mode and in
    // no other.
    const int viewControls = bars.viewControls < 0 ? s.miniViewControls : bars.viewControls;
    const int instrument = bars.instrument < 0 ? s.miniInstrumentBar : bars.instrument;
    shown[BarViewControls] = s.projectShown != 0 && viewControls != 0;
    bool instrumentBar = s.projectShown != 0 && instrument != 0;
    // The test reads the value after the mini setting has been put in, so type 64 also hides the
    // bar in mode 4 when miniInstrumentBar is 1.
    if (instrument == 1 && s.instrumentType == 64)
        instrumentBar = false;
    // This applies whatever the mode row asks for.
    if (s.instrumentType == 2 && s.laserModel != 0)
        instrumentBar = false;
    shown[BarInstrument] = instrumentBar;
    // The table has already switched this bar on for mode 3; assigning it again takes it away
    // while no project is shown.
    shown[BarTopo1] = s.mode == 3 && s.projectShown != 0;
    // Whatever the mode, the third coding bar comes out hidden, so a run of ApplyToolbarMode hides
    // it.
    shown[BarTopo3] = false;
    // The observation bar is no mode of its own: it stands beside whichever tool is open.
    shown[BarObservation] = s.observationBar != 0;
    return shown;
}

// ---- window -----------------------------------------------------------------------------

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The window is titled with the program's name; the document's title
    // (the project's name) goes before it.
    m_strTitle = LoadStr(21958, "Kestrelwick");
    // lpszName keeps a pointer into the text of m_strTitle. The member outlives the creation of
    // the window, which a local string would not.
    cs.lpszName = m_strTitle;
    CKestrelwickApp* app = GetApp();
    const int layout = app != nullptr ? app->GetLayout() : CKestrelwickApp::kLayoutDesktop;
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    struct Placement {
        int layout, width, height, top;
    };
    // The data collectors' screens at the places their skins expect them.
    static const Placement kHandHeld[] = {
        { CKestrelwickApp::kLayoutRx1250, 320, 240, 300 },
        { CKestrelwickApp::kLayoutAllegro, 320, 240, 110 },
        { CKestrelwickApp::kLayoutFc2500, 320, 240, 100 },
        { CKestrelwickApp::kLayoutArcher, 240, 320, 170 },
        { CKestrelwickApp::kLayoutFc200, 240, 320, 160 },
    };
    // Stays null for the desktop layout and for a layout that is not in the table; both get the
    // 800 by 600 window.
    const Placement* handHeld = nullptr;
    for (const Placement& p : kHandHeld)
        if (p.layout == layout)
            handHeld = &p;
    if (handHeld == nullptr) {
        cs.cx = 800;
        cs.cy = 600;
        // 400 and 300 are half the window's size, which centres it. On a 1024 by 768 screen this
        // gives x = 112 and y = 84.
        cs.x = screenWidth / 2 - 400;
        cs.y = screenHeight / 2 - 300;
    } else {
        cs.cx = handHeld->width;
        cs.cy = handHeld->height;
        // A device is centred across the screen, but its top comes from the table. A 320 wide
        // device on a 1024 wide screen starts at 512 - 160 = 352.
        cs.x = screenWidth / 2 - handHeld->width / 2;
        cs.y = handHeld->top;
        // The style is replaced, not added to: without caption or border the whole window is the
        // device's screen.
        cs.style = WS_POPUP;
        // True for the upright devices, the two 240 by 320 rows.
        if (handHeld->height > handHeld->width && app != nullptr) {
            app->SetFullScreenOption(1);
            app->SetFullScreen(1);
        }
        // Without a skin the window gets a caption and borders, and its outer size grows by them
        // so that the device's area stays the same inside. With borders of 4 and a caption of 19,
        // 320 by 240 becomes 328 by 267.
        if (app != nullptr && !app->IsSkinned()) {
            cs.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
            cs.cx += 2 * ::GetSystemMetrics(SM_CXFRAME);
            cs.cy += ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYFRAME);
        }
    }
    // The desktop layout reports a 320 by 240 screen although its window is larger. A device
    // reports the size of its window, including any caption and borders added above.
    if (app != nullptr) {
        if (handHeld == nullptr)
            app->SetEmulatedScreenSize(320, 240);
        else
            app->SetEmulatedScreenSize(cs.cx, cs.cy);
        // CreateToolBars asks for this orientation when it chooses the order of the bars, so it
        // has to be set before the frame is created. A square window would count as upright.
        app->SetLandscape(cs.cy < cs.cx);
    }
    // The frame never has a menu bar.
    if (cs.hMenu != nullptr) {
        ::DestroyMenu(cs.hMenu);
        // The handle was just destroyed; left in place, the creation of the window would go on to
        // use it.
        cs.hMenu = nullptr;
    }
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    CKestrelwickApp* app = GetApp();
    // Maximizing comes before the bars are made; they are then laid out in a frame that already
    // has its full size.
    if (app != nullptr && app->IsDesktopLayout())
        ShowWindow(SW_SHOWMAXIMIZED);
    SetForegroundHook(1);
    // The bars are child windows of the frame, so they can be made only after the base class has
    // finished creating it. The call ends with ApplyToolbarMode, which hides the bars that the
    // mode does not want.
    CreateToolBars(this);
    SetForegroundWindow();
    // A program's window smaller than the device's place keeps its screen.
    if (app != nullptr && !app->IsDesktopLayout())
        KeepHandHeldScreenInView(this, app->GetSkinFrame());
    return 0;
}

LRESULT CMainFrame::OnDisplayChange(WPARAM, LPARAM)
{
    // The program's window changed size: the device keeps its screen in
    // view, the desktop layout's window fills it as maximized.
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        KeepHandHeldScreenInView(this, app->GetSkinFrame());
    else
        CXGDialog::FitOpenDialogsToMainWindow();
    return 0;
}

void CMainFrame::RefreshWindowPlacement()
{
    if (GetSafeHwnd() != nullptr)
        RecalcLayout();
}

void CMainFrame::OnClose()
{
    // The base may delete this frame: only the application is used after it.
    CFrameWnd::OnClose();
    if (CKestrelwickApp* app = GetApp())
        app->ShutDown();
}

// WM_SIZING hands over the drag rectangle by pointer, and Windows goes on with whatever is left in
// it. Writing the present window rectangle there cancels the drag.
void CMainFrame::OnSizing(UINT, LPRECT rect)
{
    // The frame keeps the size of its layout.
    if (rect != nullptr)
        GetWindowRect(rect);
}

// The region has to be validated even though nothing is drawn, or Windows would keep sending
// WM_PAINT.
void CMainFrame::OnPaint()
{
    // The view and the bars cover the frame: nothing of its own to paint.
    ValidateRect(nullptr);
}

BOOL CMainFrame::OnHelpInfo(HELPINFO*)
{
    // TRUE reports the request as handled, so the default help does not start.
    return TRUE;
}

// The empty handler has a use: with MFC's automatic menu enabling, an item without a command
// handler is greyed.
void CMainFrame::OnPopupItem(UINT)
{
    // The popup choice menu reads its answer itself.
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    CKestrelwickApp* app = GetApp();
    // A tick without an open project is neither counted nor ends the timer. ApplyToolbarMode
    // starts the timer once the project is initialised, which need not be the moment it counts as
    // open.
    if (id != kReadyTimer || app == nullptr || app->IsProjectOpen() != 1)
        return;
    // The second tick after a project opened: the map may draw.
    if (m_timerTicks++ == 1) {
        // Ready is set before the map is updated, so that Update already finds the application
        // ready.
        app->SetReady(1);
        if (CNDCView* view = GetAppMapView())
            view->Update(1);
        // m_readyTimer keeps its 1, so a later ApplyToolbarMode does not start the timer again.
        KillTimer(kReadyTimer);
    }
}

LRESULT CMainFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // hwndFrom is used here as the window to send to. The answer 1 ends the notice, and the
        // base class does not see it.
        if (header != nullptr && header->code == kForwardNotice) {
            ::SendMessage(header->hwndFrom, message, wParam, lParam);
            return 1;
        }
    }
    if (message == WM_MBUTTONDOWN || message == WM_MOUSEWHEEL) {
        CKestrelwickApp* app = GetApp();
        CNDCView* view = GetAppMapView();
        if (app != nullptr && app->IsProjectInitialised() == 1 && view != nullptr) {
            // For the wheel the upper half of wParam is the signed turn. A step of -120 makes it
            // 0xFF88 and the 32-bit value negative, so the map zooms by -1. The cast to int
            // matters on 64 bits, where wParam itself would hold the same value as a positive
            // number.
            const bool negative = static_cast<int>(wParam) < 0;
            if (message == WM_MBUTTONDOWN)
                view->PanSteps(0, negative ? -1 : 1);
            else
                view->ZoomStep(negative ? -1 : 1);
        }
    }
    // The message goes on to the base class even after the map has used it.
    return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

// Tries a key in a fixed order: Escape for the open tool, Tab between map and bar, the key map,
// the keypad key, then the arrow keys for the map. The first four return TRUE when they take the
// key and so stop it; an arrow key moves the map and still goes on to the base class.
BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    // Escape on the map, or with nothing focused, leaves the tool bar in
    // front; a bar's own keys it sees first.
    if (CXGToolbar::IsEscapeDown(msg) && !KeyCameToABarOrWindow(this, msg))
        if (auto* bar = dynamic_cast<CXGToolbar*>(GetActiveToolbar()); bar != nullptr && bar->TakeEscape())
            return TRUE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && TabRound((::GetKeyState(VK_SHIFT) & 0x8000) != 0))
        return TRUE;
    const bool keyDown = msg->message == WM_KEYDOWN;
    // A modal dialog disables the frame, so hot keys are left alone while one is open.
    const bool hotKey = msg->message == WM_HOTKEY && GetSafeHwnd() != nullptr && IsWindowEnabled();
    CKestrelwickApp* app = GetApp();
    if ((!keyDown && !hotKey) || app == nullptr)
        return CFrameWnd::PreTranslateMessage(msg);
    // In WM_HOTKEY wParam is the identifier the hot key was registered with. It goes through the
    // same lookups as a virtual key, so it has an effect here only if that number equals a key
    // code in use.
    const int key = static_cast<int>(msg->wParam);
    CKeyMap* keyMap = app->GetKeyMap();
    CTopoToolbar1* coding = app->GetTopoToolbar1();
    CWnd* pointIdBox
        = coding != nullptr && coding->GetSafeHwnd() != nullptr ? coding->GetDlgItem(kPointIdBox) : nullptr;
    // While this is true the key map is passed over, so a character typed into an ID does not
    // start a command. The keypad key below still works in the box.
    const bool inPointIdBox = pointIdBox != nullptr && ::GetFocus() == pointIdBox->GetSafeHwnd();
    if (!inPointIdBox && keyMap != nullptr && keyMap->Dispatch(key, m_mode) == 1)
        return TRUE;
    if (keyMap != nullptr && keyMap->IsKeyForFunction(CKeyMap::kFunctionKeyPad, key) == 1) {
        const int sip = app->GetSipType();
        // Type 1 opens the application's own pad for the focused control; types 2 and 3 switch the
        // soft input panel on or off. With another type nothing opens, yet the key is still used
        // up.
        if (sip == 1)
            app->ShowKeyPad(CWnd::GetFocus(), 0, 0);
        else if (sip == 2 || sip == 3)
            ShowSoftInputPanel(IsSoftInputPanelShown() ? 0 : 1);
        return TRUE;
    }
    CNDCView* view = GetAppMapView();
    const int mouseMode = ViewControlsMouseMode(this);
    // The arrow keys move the map only in these three mouse modes; in another mode, or without
    // view controls, they pass straight to the base class.
    if (view != nullptr && (mouseMode == 6 || mouseMode == 1 || mouseMode == 12)) {
        int dx = 0;
        int dy = 0;
        switch (key) {
        case VK_LEFT:
            dx = 1;
            break;
        case VK_RIGHT:
            dx = -1;
            break;
        case VK_UP:
            dy = -1;
            break;
        case VK_DOWN:
            dy = 1;
            break;
        default:
            break;
        }
        if (dx != 0 || dy != 0) {
            // Mode 12 orbits. Mode 1 zooms on up and down: up gives dy = -1 and so ZoomStep(1),
            // down gives ZoomStep(-1). Left and right in mode 1 have dy = 0 and pan, as do all
            // four arrows in mode 6.
            if (mouseMode == 12)
                view->OrbitSteps(dx, dy);
            else if (mouseMode == 1 && dy != 0)
                view->ZoomStep(-dy);
            else
                view->PanSteps(dx, dy);
        }
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

// Joins the map and the bar in front into one Tab ring. True means the focus was moved and the key
// is used up; false leaves the key to the usual handling, which moves between the stops inside a
// bar.
bool CMainFrame::TabRound(bool back)
{
    // Tab with Ctrl or Alt has other meanings, such as switching windows.
    if ((::GetKeyState(VK_CONTROL) & 0x8000) != 0 || (::GetKeyState(VK_MENU) & 0x8000) != 0)
        return false;
    CWnd* map = GetProjectView();
    const ModeBars shown = GetModeBars(m_mode);
    // Null for a mode without a bar; the check below then gives the key back.
    CWnd* front = shown.bar >= 0 ? m_bars[static_cast<size_t>(shown.bar)] : nullptr;
    if (map == nullptr || map->GetSafeHwnd() == nullptr || front == nullptr || front->GetSafeHwnd() == nullptr
        || !front->IsWindowVisible())
        return false;
    const HWND focus = ::GetFocus();
    if (focus == map->GetSafeHwnd()) {
        // From the map to the bar in front, at its first (or last) stop.
        const std::vector<HWND> stops = TabStopsOf(front->GetSafeHwnd());
        if (stops.empty())
            return false;
        const HWND target = back ? stops.back() : stops.front();
        ::SetFocus(target);
        // An edit box answers with DLGC_HASSETSEL. Its whole text is selected, as a dialog does
        // when Tab enters a field, so typing replaces the old value.
        if (::SendMessage(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            ::SendMessage(target, EM_SETSEL, 0, -1);
        return true;
    }
    // From the last stop of a bar (the first going back) on to the map.
    CControlBar* bar = BarHolding(this, focus);
    // Focus outside the bars is not part of the ring, and in an open list the key is left to the
    // list.
    if (bar == nullptr || IsInOpenList(focus))
        return false;
    const std::vector<HWND> stops = TabStopsOf(bar->GetSafeHwnd());
    // The focus may sit deeper than the stops, for instance in the edit box of a combo box.
    // Climbing to the direct child of the bar gives a handle that can be compared with the list.
    HWND at = focus;
    while (at != nullptr && ::GetParent(at) != bar->GetSafeHwnd())
        at = ::GetParent(at);
    // With stops A, B, C, Tab on B returns false and the bar moves on itself; Tab on C or
    // Shift+Tab on A goes to the map. A bar without stops lets the focus go at once.
    if (!stops.empty() && at != (back ? stops.front() : stops.back()))
        return false;
    map->SetFocus();
    return true;
}

// ---- bars ---------------------------------------------------------------------------------

template <class T> T* CMainFrame::MakeBar(int slot)
{
    // Makes the bar object at the first call and hands back the same one later. m_ownedBars owns
    // it, m_bars holds a plain pointer. No window is made here; that is the work of
    // CreateToolBars. The cast at the end relies on a slot being asked for with one and the same
    // type everywhere.
    if (m_bars[static_cast<size_t>(slot)] == nullptr) {
        m_ownedBars.push_back(std::make_unique<T>());
        m_bars[static_cast<size_t>(slot)] = m_ownedBars.back().get();
    }
    return static_cast<T*>(m_bars[static_cast<size_t>(slot)]);
}

// Null for an empty slot and for a bar that is not a CXGToolbar.
CXGToolbar* CMainFrame::BarOf(int slot)
{
    return dynamic_cast<CXGToolbar*>(m_bars[static_cast<size_t>(slot)]);
}

// This getter and those like it may be called before the frame has a window: they return an object
// whose window may not exist yet, so code that needs the window has to check GetSafeHwnd.
CLineCmdBar* CMainFrame::GetLineCmdBar()
{
    return MakeBar<CLineCmdBar>(BarLineCmd);
}
CLinePartitionToolbar* CMainFrame::GetLinePartitionToolbar()
{
    return MakeBar<CLinePartitionToolbar>(BarLinePartition);
}
CParcelToolbar* CMainFrame::GetParcelToolbar()
{
    return MakeBar<CParcelToolbar>(BarParcel);
}
CSelectLineToolbar* CMainFrame::GetSelectLineToolbar()
{
    return MakeBar<CSelectLineToolbar>(BarSelectLine);
}
CSelectPointToolbar* CMainFrame::GetSelectPointToolbar()
{
    return MakeBar<CSelectPointToolbar>(BarSelectPoint);
}
CPointToolbar* CMainFrame::GetPointToolbar()
{
    return MakeBar<CPointToolbar>(BarPoint);
}
CStakeBar* CMainFrame::GetStakeBar()
{
    return MakeBar<CStakeBar>(BarStake);
}
CObsToolbar* CMainFrame::GetObsToolbar()
{
    return MakeBar<CObsToolbar>(BarObservation);
}
CResectionToolbar* CMainFrame::GetResectionToolbar()
{
    return MakeBar<CResectionToolbar>(BarResection);
}
CT2DialogBar* CMainFrame::GetInstrumentToolbar()
{
    return MakeBar<CT2DialogBar>(BarInstrument);
}
CInverseToolbar* CMainFrame::GetInverseToolbar()
{
    return MakeBar<CInverseToolbar>(BarInverse);
}
CDrawToolbar* CMainFrame::GetDrawToolbar()
{
    return MakeBar<CDrawToolbar>(BarDraw);
}
CStationOffsetToolbar* CMainFrame::GetStationOffsetToolbar()
{
    return MakeBar<CStationOffsetToolbar>(BarStationOffset);
}
C3DCtrlBar* CMainFrame::Get3DCtrlBar()
{
    return MakeBar<C3DCtrlBar>(Bar3DCtrl);
}
CMapViewBar* CMainFrame::GetMapViewBar()
{
    return MakeBar<CMapViewBar>(BarMapView);
}
C3DSettingsDlg* CMainFrame::Get3DSettings()
{
    // The 3D settings are a dialog and not a control bar, so they have their own pointer instead
    // of a slot that ApplyToolbarMode would show and hide.
    if (!m_3dSettings)
        m_3dSettings = std::make_unique<C3DSettingsDlg>();
    return m_3dSettings.get();
}
CCloseViewBar* CMainFrame::GetCloseViewBar()
{
    return MakeBar<CCloseViewBar>(BarCloseView);
}
CMapSelectToolbar* CMainFrame::GetMapSelectToolbar()
{
    return MakeBar<CMapSelectToolbar>(BarMapSelect);
}

CTopoToolbar2* CMainFrame::GetTopoToolbar2() { return MakeBar<CTopoToolbar2>(BarTopo2); }
CTopoToolbar3* CMainFrame::GetTopoToolbar3() { return MakeBar<CTopoToolbar3>(BarTopo3); }
CViewControlDlg* CMainFrame::GetViewControls() { return MakeBar<CViewControlDlg>(BarViewControls); }

CTopoToolbar1* CMainFrame::GetTopoToolbar1()
{
    // The coding bar is the application's; the frame shows it.
    CKestrelwickApp* app = GetApp();
    CTopoToolbar1* bar = app != nullptr ? app->GetTopoToolbar1() : nullptr;
    // The slot is refreshed at each call, also with null, so that it follows the application's
    // pointer. The bar does not go into m_ownedBars, or it would be deleted twice.
    m_bars[BarTopo1] = bar;
    return bar;
}

// Makes the bar objects and then their windows, and ends by showing what the mode asks for. MFC
// gives bars their edges in the order of the child windows, so the order of creation decides which
// bar lies outside which. The result is 1 in either case, also for a null parent, where nothing is
// made.
int CMainFrame::CreateToolBars(CWnd* parent)
{
    if (parent == nullptr)
        return 1;
    CKestrelwickApp* app = GetApp();
    const bool landscape = app == nullptr || app->IsLandscape();
    const UINT side = app != nullptr && app->GetInstrumentToolbarSide() == 1 ? CBRS_RIGHT : CBRS_LEFT;
    // These two objects must be in their slots before create is called for them, since it looks
    // the bar up in m_bars.
    GetStakeBar();
    GetInstrumentToolbar();
    // Makes the window of a slot. An empty slot, a bar that is not a CDialogBar and a bar that
    // already has a window are passed over without a message, so a second run does no harm. The
    // template's number also serves as the window's control ID.
    auto create = [&](int slot, UINT templateId, UINT style) {
        CControlBar* bar = m_bars[static_cast<size_t>(slot)];
        auto* dialogBar = dynamic_cast<CDialogBar*>(bar);
        if (dialogBar != nullptr && dialogBar->GetSafeHwnd() == nullptr)
            dialogBar->Create(parent, templateId, style, templateId);
    };
    // On a wide screen the instrument bar comes first and takes the full height of its side. On an
    // upright one it is made after the bottom bars, further down, which then keep the full width.
    if (landscape) {
        create(BarInstrument, CT2DialogBar::IDD, side);
        create(BarStake, CStakeBar::IDD, CBRS_BOTTOM);
    }
    GetViewControls();
    if (app != nullptr && app->IsDesktopLayout()) {
        // The desktop layout gets a bar with a grip that may be docked at the top; the devices get
        // a fixed one with its own template.
        create(BarViewControls, CViewControlDlg::IDD_DESKTOP,
            CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        GetViewControls()->EnableDocking(CBRS_ALIGN_TOP);
    } else {
        create(BarViewControls, CViewControlDlg::IDD_HANDHELD, CBRS_TOP);
    }
    // The third coding bar joins the frame with the coding bars' own work.
    MakeBar<CTraverseToolbar>(BarTraverse);
    create(BarTraverse, CTraverseToolbar::IDD, CBRS_BOTTOM);
    MakeBar<CMapViewBar>(BarMapView);
    create(BarMapView, CMapViewBar::IDD, CBRS_TOP);
    // The bars at the bottom edge, in the order their windows are made. A new row also needs its
    // object made below, before the loop: otherwise its slot is empty and create skips it in
    // silence.
    const struct {
        int slot;
        UINT id;
    } bottom[] = {
        { BarDraw, CDrawToolbar::IDD },
        { BarPattern, CPatternToolbar::IDD },
        { BarResection, CResectionToolbar::IDD },
        { BarLinePartition, CLinePartitionToolbar::IDD },
        { BarTemplateExport, CTemplateExportToolbar::IDD },
        { BarTemplateImport, CTemplateImportToolbar::IDD },
        { BarLineCmd, CLineCmdBar::IDD },
        { BarParcel, CParcelToolbar::IDD },
        { BarSelectPoint, CSelectPointToolbar::IDD },
        { BarSelectLine, CSelectLineToolbar::IDD },
        { BarOffsetIntersect, COffsetIntersectToolbar::IDD },
        { BarStationOffset, CStationOffsetToolbar::IDD },
        { Bar3DCtrl, C3DCtrlBar::IDD },
        { BarInvert, CInvertTool::IDD },
        { BarInverse, CInverseToolbar::IDD },
        { BarAreaDefine, CAreaDefineToolbar::IDD },
        { BarSurfaceArea, CSurfaceAreaToolbar::IDD },
        { BarBaseline, CBaselineToolbar::IDD },
        { BarMapSelect, CMapSelectToolbar::IDD },
        { BarPoint, CPointToolbar::IDD },
        { BarCloseView, CCloseViewBar::IDD },
        { BarTopo1, CTopoToolbar1::IDD },
        { BarTopo2, CTopoToolbar2::IDD },
        { BarTopo3, CTopoToolbar3::IDD },
    };
    MakeBar<CDrawToolbar>(BarDraw);
    MakeBar<CPatternToolbar>(BarPattern);
    MakeBar<CResectionToolbar>(BarResection);
    GetLinePartitionToolbar();
    MakeBar<CTemplateExportToolbar>(BarTemplateExport);
    MakeBar<CTemplateImportToolbar>(BarTemplateImport);
    GetLineCmdBar();
    GetParcelToolbar();
    GetSelectPointToolbar();
    GetSelectLineToolbar();
    MakeBar<COffsetIntersectToolbar>(BarOffsetIntersect);
    GetStationOffsetToolbar();
    MakeBar<C3DCtrlBar>(Bar3DCtrl);
    MakeBar<CInvertTool>(BarInvert);
    GetInverseToolbar();
    MakeBar<CAreaDefineToolbar>(BarAreaDefine);
    MakeBar<CSurfaceAreaToolbar>(BarSurfaceArea);
    MakeBar<CBaselineToolbar>(BarBaseline);
    GetMapSelectToolbar();
    GetPointToolbar();
    GetCloseViewBar();
    // Fetches the application's bar into its slot. If the application has none, the slot stays
    // null and the loop makes no window for it.
    GetTopoToolbar1();
    GetTopoToolbar2();
    GetTopoToolbar3();
    for (const auto& b : bottom)
        create(b.slot, b.id, CBRS_BOTTOM);
    if (!landscape) {
        create(BarStake, CStakeBar::IDD, CBRS_BOTTOM);
        create(BarInstrument, CT2DialogBar::IDD, side);
    }
    GetObsToolbar();
    create(BarObservation, CObsToolbar::IDD, CBRS_TOP);
    // These setups work on the controls of the bars, so they wait until the windows exist.
    if (GetViewControls()->GetSafeHwnd() != nullptr)
        GetViewControls()->Setup();
    if (CTopoToolbar1* coding = GetTopoToolbar1(); coding != nullptr && coding->GetSafeHwnd() != nullptr)
        coding->Activate();
    if (CTopoToolbar3* third = GetTopoToolbar3(); third->GetSafeHwnd() != nullptr)
        third->Setup();
    // Comes last, so that the windows just made are shown or hidden to suit the current mode.
    ApplyToolbarMode();
    return 1;
}

// Brings the windows in line with m_mode and the settings beside it. The tools call it after they
// change the mode; changing m_mode alone moves nothing on the screen.
void CMainFrame::ApplyToolbarMode()
{
    CKestrelwickApp* app = GetApp();
    // Ready is taken away while the bars change and the old value put back at the end. Restoring
    // the value, and not 1, keeps an application that was not ready yet from being marked so too
    // early.
    const int ready = app != nullptr ? app->IsReady() : 0;
    if (app != nullptr)
        app->SetReady(0);
    ShowState state;
    state.mode = m_mode;
    state.projectShown = app != nullptr ? app->IsProjectInitialised() : 0;
    // Without an application the type is 64, for which ComputeShownBars leaves the instrument bar
    // out.
    state.instrumentType = app != nullptr ? app->GetInstrumentType() : 64;
    // The instrument is asked for its laser model only when the type is 2.
    state.laserModel = app != nullptr && state.instrumentType == 2 ? app->GetInstrument()->IsLaserModel() : 0;
    state.observationBar = m_obsShown;
    state.miniViewControls = m_miniViewControls;
    state.miniInstrumentBar = m_miniInstrumentBar;
    const std::array<bool, BarCount> shown = ComputeShownBars(state);
    m_instrumentShown = shown[BarInstrument] ? 1 : 0;
    // The ready timer runs from the first showing of a project until it
    // has marked the application ready; ticks before that would do
    // nothing.
    if (state.projectShown == 1 && m_readyTimer == 0 && GetSafeHwnd() != nullptr) {
        m_readyTimer = 1;
        SetTimer(kReadyTimer, 500, nullptr);
    }
    const bool windows = GetSafeHwnd() != nullptr;
    for (int slot = 0; slot < BarCount; ++slot) {
        CControlBar* bar = m_bars[static_cast<size_t>(slot)];
        // Bars without a window are skipped, so the method may be called before CreateToolBars has
        // finished.
        if (bar == nullptr || bar->GetSafeHwnd() == nullptr)
            continue;
        // The last TRUE delays the showing, so the frame works out its layout once and not again
        // for each bar. Without a frame window there is no layout to keep and the bar is switched
        // directly.
        if (windows)
            ShowControlBar(bar, shown[static_cast<size_t>(slot)] ? TRUE : FALSE, TRUE);
        else
            bar->ShowWindow(shown[static_cast<size_t>(slot)] ? SW_SHOW : SW_HIDE);
    }
    // The focus goes to the coding bar only after the loop, since a hidden window cannot take it
    // usefully.
    if (m_mode == 3 && shown[BarTopo1] && m_bars[BarTopo1] != nullptr
        && m_bars[BarTopo1]->GetSafeHwnd() != nullptr)
        m_bars[BarTopo1]->SetFocus();
    if (app != nullptr)
        app->SetReady(ready);
}

CWnd* CMainFrame::GetActiveToolbar() const
{
    // Modes 3 and 4 have bars in the table but are the resting state and not an open tool. Null
    // for them means that Escape has nothing to close there.
    const ModeBars bars = GetModeBars(m_mode);
    if (bars.bar < 0 || m_mode == 3 || m_mode == 4)
        return nullptr;
    return m_bars[static_cast<size_t>(bars.bar)];
}

// ---- opening and closing tools -------------------------------------------------------------

void CMainFrame::OpenSaved(Saved saved, int mode)
{
    // Each tool has an entry of its own, so tools can be opened from one another: draw (16) opened
    // from traverse (8) stores 8 and goes back to it. Opening a tool that is already open stores
    // its own mode, which CloseSaved deals with.
    m_saved[static_cast<size_t>(saved)] = m_mode;
    m_mode = mode;
}

void CMainFrame::CloseSaved(Saved saved, int mode)
{
    // A close of a tool that is not open leaves the mode alone: its saved
    // mode may be from long ago.
    if (m_mode == mode) {
        const int back = m_saved[static_cast<size_t>(saved)];
        // If the tool was opened twice, its entry holds its own mode, and going back to it would
        // leave the tool open. With 16 saved for mode 16 the result is 3.
        m_mode = back == mode ? 3 : back;
    }
    // The entry is emptied even when the tool was not open, so an old mode cannot turn up at a
    // later close.
    m_saved[static_cast<size_t>(saved)] = 3;
}

void CMainFrame::SetViewPicks(int pickType)
{
    if (CKestrelwickView* view = GetProjectView())
        view->SetPickMode(pickType);
}

void CMainFrame::ClearMapMessage()
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText("", 0);
}

void CMainFrame::ShowTopoToolbar(int show)
{
    // Shows or hides the coding bar without a change of mode, so the next ApplyToolbarMode decides
    // afresh. In other modes no bar is touched and just the map's picks change.
    CControlBar* bar = m_mode == 3 ? m_bars[BarTopo1] : (m_mode == 4 ? m_bars[BarTopo2] : nullptr);
    if (bar != nullptr && bar->GetSafeHwnd() != nullptr && GetSafeHwnd() != nullptr)
        ShowControlBar(bar, show != 0 ? TRUE : FALSE, TRUE);
    SetViewPicks(show != 0 ? 1 : 0);
}

void CMainFrame::ShowTopoToolbar2(int open)
{
    // The two coding bars replace each other directly, without a saved mode: closing the second
    // always leads to 3.
    m_mode = open != 0 ? 4 : 3;
    if (open != 0)
        GetTopoToolbar2()->Activate();
    ApplyToolbarMode();
}

void CMainFrame::ShowObsToolbar(int show)
{
    if (show != 0)
        GetObsToolbar()->Init();
    if (CKestrelwickApp* app = GetApp())
        app->GetInstrument()->SetObsToolbarShown(show != 0 ? 1 : 0);
    // Kept beside m_mode, so the observation bar stays while tools open and close.
    m_obsShown = show;
    ApplyToolbarMode();
}

void CMainFrame::ShowPointToolbar(int open, CCgPoint* point)
{
    if (open != 0) {
        // Opening without a point changes nothing, neither the mode nor the selection.
        if (point == nullptr)
            return;
        m_selectedPoint = point;
        // When the user goes from one point to the next the bar is already open. Saving again
        // would replace the mode to go back to with 5.
        if (m_mode != 5)
            OpenSaved(SavedPoint, 5);
        GetPointToolbar()->Open(point);
        // While the bar is open it receives the map's picks itself, in pick mode 2.
        SetPickListener(2, GetPointToolbar());
    } else {
        CloseSaved(SavedPoint, 5);
        if (auto* controls = static_cast<CViewControlDlg*>(m_bars[BarViewControls]))
            controls->SetMouseMode(0);
        ClearPickListener();
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowLineToolbar(int open, FigureNode* node)
{
    if (open != 0) {
        // A line opens its bar from the plain map, the point bar or the line bar itself; another
        // open tool is not interrupted. Opened from 5, it closes back to 5. Opened again in mode
        // 6, the saved mode is 6 and CloseSaved makes it 3.
        if (m_mode == 3 || m_mode == 5 || m_mode == 6) {
            OpenSaved(SavedLine, 6);
            GetLineCmdBar()->SetSegment(node);
        }
    } else {
        CloseSaved(SavedLine, 6);
        CLineCmdBar::ClearMapMessage();
        SetViewPicks(1);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowStakeBar(int open, const cogo_point_rec* target, CLandXmlElement* element, int first,
    int second, double third, double fourth)
{
    if (open != 0) {
        OpenSaved(SavedStake, 7);
        // Point staking changes the display of the project data, and closing puts it back. The
        // close call here must therefore match this opening.
        SetNormalDisplay(0);
        SetViewPicks(0);
        GetStakeBar()->StartPointStaking(target, element, first, second, third, fourth);
    } else {
        SetNormalDisplay(1);
        CloseSaved(SavedStake, 7);
        SetViewPicks(1);
        ClearMapMessage();
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowLineStakeBar(int open, CAlignment* line, int value, int flag)
{
    if (open != 0) {
        // Shares mode 7 with point staking but has its own saved entry. A line staked from mode 22
        // goes back to 22 only if it is closed here; closing through ShowStakeBar would read the
        // other entry.
        OpenSaved(SavedLineStake, 7);
        GetStakeBar()->StartLineStaking(line, value, flag);
        SetViewPicks(0);
    } else {
        CloseSaved(SavedLineStake, 7);
        ClearMapMessage();
        SetViewPicks(1);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowElevationStakeBar(int open, double elevation)
{
    // Closing is the surface staking's own.
    if (open == 0) {
        ShowSurfaceStakeBar(0);
        return;
    }
    // Elevation and surface staking set the mode without saving the old one, so both end on the
    // plain map.
    m_mode = 7;
    GetStakeBar()->StartElevationStaking(elevation);
    SetViewPicks(0);
    ApplyToolbarMode();
}

void CMainFrame::ShowSurfaceStakeBar(int open)
{
    if (open != 0) {
        m_mode = 7;
        GetStakeBar()->StartSurfaceStaking();
        SetViewPicks(0);
    } else {
        // Only mode 7 is left, so a late close does not shut another tool that has been opened
        // since.
        if (m_mode == 7)
            m_mode = 3;
        SetViewPicks(1);
        ClearMapMessage();
    }
    ApplyToolbarMode();
}

int32_t CMainFrame::ShowMapViewBar(int on)
{
    int32_t key = -1;
    if (on != 0) {
        // Starting again while the bar is open keeps the mode saved at the first opening.
        if (m_mode != 22)
            OpenSaved(SavedMapView, 22);
        // The bar is put on the screen before Start runs. On closing there is no key to return and
        // the result stays -1.
        ApplyToolbarMode();
        key = GetMapViewBar()->Start();
    } else {
        CloseSaved(SavedMapView, 22);
    }
    ApplyToolbarMode();
    return key;
}

void CMainFrame::ShowTraverseToolbar(int open)
{
    if (open != 0) {
        OpenSaved(SavedTraverse, 8);
        MakeBar<CTraverseToolbar>(BarTraverse)->Activate();
        SetViewPicks(0);
    } else {
        // Has to be read before CloseSaved changes m_mode. The menu comes back only if the tool
        // was really open, not after a stray close.
        const bool wasOpen = m_mode == 8;
        CloseSaved(SavedTraverse, 8);
        SetViewPicks(1);
        if (wasOpen)
            PostCommand(CmdReopenMenu);
    }
    ApplyToolbarMode();
}

CSelectPointToolbar* CMainFrame::ShowPointChooser(int open, const CString& prompt, const CString& startText,
    PointChosenCallback callback, int flag, CPointIdEdit* requester)
{
    // The chooser is returned in each case, also when a close finds it not open.
    CSelectPointToolbar* chooser = GetSelectPointToolbar();
    if (open != 0) {
        // The chooser opened by nobody in particular closes the point tool
        // bar with it.
        m_chooserForNobody = callback == nullptr && requester == nullptr ? 1 : 0;
        OpenSaved(SavedChooser, 9);
        chooser->Open(prompt, startText, callback, flag);
        // Without a callback or a requester nobody waits for a point, and the listener for picks
        // stays as it was.
        if (callback != nullptr || requester != nullptr)
            SetPickListener(2, chooser);
        if (requester != nullptr) {
            m_requester = requester;
            // m_requester is shared with the inverse bar. The owner mode says who has to answer
            // it: 9 for the chooser, 18 for the inverse bar.
            m_requesterOwnerMode = 9;
        }
        ApplyToolbarMode();
        // ApplyToolbarMode delays the layout; this carries it out at once, before the caller goes
        // on.
        RefreshWindowPlacement();
        return chooser;
    }
    if (m_mode != 9)
        return chooser;
    CloseSaved(SavedChooser, 9);
    ClearPickListener();
    if (m_chooserForNobody != 0) {
        m_chooserForNobody = 0;
        ShowPointToolbar(0, nullptr);
    }
    if (m_requester != nullptr && m_requesterOwnerMode == 9) {
        // The request is taken out of the members before the field is called. If the field asks
        // for another point from inside ReceiveValue, the new request is not wiped out.
        CPointIdEdit* requester = m_requester;
        m_requester = nullptr;
        m_requesterOwnerMode = 3;
        requester->SetPickedObject(chooser->GetSelectedPoint());
        requester->ReceiveValue(chooser->GetResultText(), 0.0);
    }
    // Runs after the field has its answer, so it shows the bars of whatever mode is set by then.
    ApplyToolbarMode();
    return chooser;
}

void CMainFrame::ShowSelectLineToolbar(int open, CLandXmlElement* requester)
{
    CSelectLineToolbar* bar = GetSelectLineToolbar();
    if (open != 0) {
        OpenSaved(SavedSelectLine, 10);
        m_selectLineRequester = requester;
        ApplyToolbarMode();
        bar->Open();
        return;
    }
    if (m_mode != 10)
        return;
    SetPickListener(1, nullptr);
    CloseSaved(SavedSelectLine, 10);
    // What was waiting for the line is copied and cleared first, because the calls below may start
    // another choice and fill these members again.
    CLandXmlElement* waiting = m_selectLineRequester;
    m_selectLineRequester = nullptr;
    const int stationOffsetWaits = m_stationOffsetWaitsForLine;
    m_stationOffsetWaitsForLine = 0;
    const CString pointId = m_stationOffsetPointId;
    m_stationOffsetPointId = CString();
    ApplyToolbarMode();
    if (waiting != nullptr)
        waiting->OnNotify(PickNoticeCode, bar->GetSelectedLine(), 0, 0);
    if (stationOffsetWaits != 0 && bar->GetSelectedLine() != nullptr) {
        // The point the tool was started for is looked up again by its ID:
        // it may have gone while the line was chosen.
        CPointDatabase* points = GetApp() != nullptr ? GetApp()->GetPointDatabase() : nullptr;
        CCgPoint* point = points != nullptr && !pointId.IsEmpty() ? points->FindPoint(pointId.c_str()) : nullptr;
        // The line is not null here, so this call opens the bar at once and does not start a new
        // choice. The third argument then says only whether a point is handed on.
        ShowStationOffsetToolbar(1, bar->GetSelectedLine(), point != nullptr ? 1 : 0, point, 1);
    } else if (stationOffsetWaits != 0 && m_stationOffsetReopen == 1) {
        // Station/Offset started from the menu and left while its line was
        // being chosen: the menu comes back as when the tool itself closes.
        PostCommand(CmdReopenMenu);
    }
}

void CMainFrame::ShowOffsetIntersectToolbar(int open)
{
    if (open != 0) {
        OpenSaved(SavedOffsetIntersect, 11);
        MakeBar<COffsetIntersectToolbar>(BarOffsetIntersect)->Activate();
        SetViewPicks(0);
    } else {
        CloseSaved(SavedOffsetIntersect, 11);
        SetViewPicks(1);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowStationOffsetToolbar(
    int open, FigureRecord* line, int chooseFirst, CCgPoint* point, int reopen)
{
    CStationOffsetToolbar* bar = GetStationOffsetToolbar();
    if (open != 0) {
        m_stationOffsetReopen = reopen;
        // chooseFirst has two uses. Without a line, 1 starts the choice on the map; with a line, 1
        // passes the point on to the bar. Without a line and with 0, the bar opens with no line.
        if (line == nullptr && chooseFirst == 1) {
            // The line is chosen on the map first; the point is handed on
            // to the station/offset bar once the line is chosen.
            m_stationOffsetWaitsForLine = 1;
            // The ID is kept and not the pointer, since the point may be deleted before the line
            // is chosen.
            m_stationOffsetPointId = point != nullptr ? point->GetName() : CString();
            // No requester is named: the line comes back through m_stationOffsetWaitsForLine, and
            // ShowSelectLineToolbar then calls this method a second time. Mode 12 is not set until
            // that call.
            ShowSelectLineToolbar(1, nullptr);
            return;
        }
        OpenSaved(SavedStationOffset, 12);
        m_toolFigure = line;
        SetViewPicks(0);
        bar->Setup(line, chooseFirst == 1 ? point : nullptr);
    } else {
        const bool wasOpen = m_mode == 12;
        bar->Compute(1);
        m_toolFigure = nullptr;
        CloseSaved(SavedStationOffset, 12);
        SetViewPicks(1);
        if (wasOpen && m_stationOffsetReopen == 1)
            PostCommand(CmdReopenMenu);
    }
    ApplyToolbarMode();
}

void CMainFrame::Show3DCtrlBar(int open)
{
    if (open != 0) {
        if (m_mode != 13)
            OpenSaved(Saved3D, 13);
        ApplyToolbarMode();
        Get3DCtrlBar()->Setup();
    } else {
        CloseSaved(Saved3D, 13);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowInvertTool(int open)
{
    if (open != 0) {
        OpenSaved(SavedInvert, 14);
        SetViewPicks(0);
        MakeBar<CInvertTool>(BarInvert)->Setup();
    } else {
        CloseSaved(SavedInvert, 14);
        SetViewPicks(1);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowDrawToolbar(int open, const char* startPoint, FigureRecord* figure)
{
    CDrawToolbar* bar = GetDrawToolbar();
    if (open != 0) {
        OpenSaved(SavedDraw, 16);
        m_toolFigure = figure;
        // Without a figure the drawing starts with no first node.
        bar->Start(startPoint, figure != nullptr ? figure->first_node : nullptr);
    } else {
        const bool wasOpen = m_mode == 16;
        bar->Close(1);
        m_toolFigure = nullptr;
        CloseSaved(SavedDraw, 16);
        if (wasOpen)
            PostCommand(CmdReopenMenu);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowPatternToolbar(int open, const CString& pattern)
{
    CPatternToolbar* bar = MakeBar<CPatternToolbar>(BarPattern);
    if (open != 0) {
        OpenSaved(SavedPattern, 17);
        bar->Open(pattern);
    } else {
        const bool wasOpen = m_mode == 17;
        CloseSaved(SavedPattern, 17);
        if (wasOpen)
            PostCommand(CmdReopenMenu);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowInverseToolbar(int open, CCgPoint* point, CPointIdEdit* requester, int kind)
{
    CInverseToolbar* bar = GetInverseToolbar();
    if (open != 0) {
        OpenSaved(SavedInverse, 18);
        if (requester != nullptr) {
            m_requester = requester;
            m_requesterKind = kind;
            m_requesterOwnerMode = 18;
        }
        ApplyToolbarMode();
        bar->Open(point);
        return;
    }
    const bool wasOpen = m_mode == 18;
    CloseSaved(SavedInverse, 18);
    // If a field asked for the value, it gets the result and the menu stays closed; otherwise the
    // menu comes back. As in the chooser, the request is cleared before the field is called.
    if (m_requester != nullptr && m_requesterOwnerMode == 18) {
        CPointIdEdit* waiting = m_requester;
        m_requester = nullptr;
        m_requesterOwnerMode = 3;
        // Kind 2 hands over the distance and kind 4 the direction, both as text and number. With
        // another kind the field is released without a value.
        if (m_requesterKind == 2)
            waiting->ReceiveValue(bar->GetDistanceText(), bar->GetDistance());
        else if (m_requesterKind == 4)
            waiting->ReceiveValue(bar->GetDirectionText(), bar->GetDirection());
    } else if (wasOpen) {
        PostCommand(CmdReopenMenu);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowMapSelectToolbar(int open, const cogo_point_rec* position)
{
    if (open != 0) {
        OpenSaved(SavedMapSelect, 19);
        // Without a position the bar keeps the one it had.
        if (position != nullptr)
            GetMapSelectToolbar()->SetLocation(position);
    } else {
        CloseSaved(SavedMapSelect, 19);
        SetViewPicks(1);
    }
    ApplyToolbarMode();
}

const cogo_point_rec* CMainFrame::GetMapSelectPosition() const
{
    // The result points into the bar: it stays valid as long as the bar does, but its contents
    // change with the next location. It is null before the bar has been made.
    const auto* bar = static_cast<const CMapSelectToolbar*>(m_bars[BarMapSelect]);
    return bar != nullptr ? &bar->GetPosition() : nullptr;
}

void CMainFrame::ShowParcelToolbar(int open, CParcel* parcel)
{
    if (open != 0) {
        OpenSaved(SavedParcel, 20);
        GetParcelToolbar()->SetParcel(parcel);
    } else {
        CloseSaved(SavedParcel, 20);
    }
    ApplyToolbarMode();
}

CCloseViewBar* CMainFrame::ShowCloseViewBar(int open, CXGDialog* dialog)
{
    CCloseViewBar* bar = GetCloseViewBar();
    if (open != 0) {
        m_closeViewDialog = dialog;
        // The mode is set without being saved, since closing leads to the plain map in any case.
        m_mode = 21;
        bar->Open(dialog);
        ApplyToolbarMode();
        RefreshWindowPlacement();
        return bar;
    }
    // "Close Map" always comes back to the plain map.
    if (m_mode == 21)
        m_mode = 3;
    ApplyToolbarMode();
    // The pointer is cleared before the dialog is shown, so opening the map again from the dialog
    // can store a new one.
    CXGDialog* hidden = m_closeViewDialog;
    m_closeViewDialog = nullptr;
    if (hidden != nullptr)
        hidden->ShowModeless(1);
    return bar;
}

template <class T> void CMainFrame::ShowPlainTool(int open, Saved saved, int mode, int slot)
{
    // Shared by tools that need nothing but a start and a saved mode. Closing calls nothing on the
    // bar and leaves the map's picks as they are.
    if (open != 0) {
        OpenSaved(saved, mode);
        MakeBar<T>(slot)->Start();
    } else {
        CloseSaved(saved, mode);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowAreaToolbar(int open)
{
    if (open != 0) {
        OpenSaved(SavedArea, 23);
        // The bar is shown before Open runs, unlike in the tools that start first and are shown by
        // the call at the end.
        ApplyToolbarMode();
        MakeBar<CAreaDefineToolbar>(BarAreaDefine)->Open();
    } else {
        CloseSaved(SavedArea, 23);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowBaselineToolbar(int open)
{
    if (open != 0) {
        OpenSaved(SavedBaseline, 24);
        ApplyToolbarMode();
        MakeBar<CBaselineToolbar>(BarBaseline)->Setup();
    } else {
        CloseSaved(SavedBaseline, 24);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowSurfaceAreaToolbar(int open)
{
    ShowPlainTool<CSurfaceAreaToolbar>(open, SavedSurfaceArea, 25, BarSurfaceArea);
}

void CMainFrame::ShowResectionToolbar(int open)
{
    // The slot is read directly and nothing is created: before CreateToolBars has filled it, the
    // call does nothing.
    auto* bar = static_cast<CResectionToolbar*>(m_bars[BarResection]);
    if (bar == nullptr)
        return;
    if (open != 0) {
        OpenSaved(SavedResection, 26);
        bar->Start();
    } else {
        bar->Close(1);
        CloseSaved(SavedResection, 26);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowLinePartitionToolbar(int open, FigureNode* node)
{
    CLinePartitionToolbar* bar = GetLinePartitionToolbar();
    if (open != 0) {
        OpenSaved(SavedLinePartition, 27);
        ApplyToolbarMode();
        bar->SetSegment(node);
        // The bars were applied before the segment was set, so no second run is needed.
        return;
    }
    bar->DrawPreview(1);
    CloseSaved(SavedLinePartition, 27);
    ApplyToolbarMode();
}

void CMainFrame::ShowTemplateExportToolbar(int open)
{
    auto* bar = static_cast<CTemplateExportToolbar*>(m_bars[BarTemplateExport]);
    if (bar == nullptr)
        return;
    if (open != 0) {
        OpenSaved(SavedTemplateExport, 28);
        bar->Start();
    } else {
        // Read before CloseSaved, so that the menu returns only after a real close.
        const bool wasOpen = m_mode == 28;
        bar->Close(1);
        CloseSaved(SavedTemplateExport, 28);
        if (wasOpen)
            PostCommand(CmdReopenMenu);
    }
    ApplyToolbarMode();
}

void CMainFrame::ShowTemplateImportToolbar(int open)
{
    auto* bar = static_cast<CTemplateImportToolbar*>(m_bars[BarTemplateImport]);
    if (bar == nullptr)
        return;
    if (open != 0) {
        OpenSaved(SavedTemplateImport, 29);
        bar->Start();
    } else {
        const bool wasOpen = m_mode == 29;
        bar->Close(1);
        CloseSaved(SavedTemplateImport, 29);
        if (wasOpen)
            PostCommand(CmdReopenMenu);
    }
    ApplyToolbarMode();
}

// ---- help and commands ---------------------------------------------------------------------

void CMainFrame::ShowToolbarHelp(int topic)
{
    m_lastToolbarHelp = topic;
    CKestrelwickApp* app = GetApp();
    const CString folder = app != nullptr ? app->GetHelpFolder() : CString();
    const char* file = GetHelpTopicFile(topic);
    // Modes 15, 20 and 21 have no page of their own. They pass an empty name along with the page
    // for a file that was not found.
    CXGDialog::OpenHelpFile(file != nullptr ? folder + file : CString(), folder + "File_Not_Found.htm", this);
}

void CMainFrame::OnReopenMenu()
{
    CKestrelwickApp* app = GetApp();
    CMenuMain* menu = app != nullptr ? app->GetMainMenu() : nullptr;
    // A tool posts this command whenever it closes; the menu opens only if it has itself asked to
    // be reopened.
    if (menu != nullptr && menu->IsReopenRequested() == 1)
        menu->Open();
}

void CMainFrame::OnPointDatabase()
{
    if (!m_pointDatabaseDlg)
        m_pointDatabaseDlg = std::make_unique<CCgPointDBFDlg>(nullptr);
    // Points may have been stored, moved or deleted while it was hidden:
    // the mode's fill lists the table as it is now.
    m_pointDatabaseDlg->SetMode(CCgPointDBFDlg::ModeManage);
    m_pointDatabaseDlg->ShowModeless(1);
}

void CMainFrame::ForgetPointDatabaseWindow()
{
    // Deletes the dialog; OnPointDatabase makes a new one when it is next needed.
    m_pointDatabaseDlg.reset();
}

// Drops what the frame and its bars hold of a project. It must run while the project closes,
// because several members are plain pointers to its points, lines and parcels.
void CMainFrame::ForgetProjectTools()
{
    // Bars that are not a CXGToolbar, and empty slots, fall out through the cast.
    for (CControlBar* bar : m_bars)
        if (auto* tool = dynamic_cast<CXGToolbar*>(bar))
            tool->ForgetProject();
    // The dialog "Close Map" would show again was closed with the project.
    m_closeViewDialog = nullptr;
    // Its current and selected parcels are the closed project's.
    m_parcelManager.reset();
    m_requester = nullptr;
    m_requesterOwnerMode = 3;
    m_selectLineRequester = nullptr;
    m_stationOffsetWaitsForLine = 0;
    m_stationOffsetPointId = CString();
    m_selectedPoint = nullptr;
    m_toolFigure = nullptr;
    // No tool may lead back to a mode that was opened for the closed project.
    m_saved.fill(3);
    // Modes 3 and 4 are the coding bars and stay as they are; another mode is a tool working on
    // project data and is ended.
    const bool toolOpen = m_mode != 3 && m_mode != 4;
    if (m_pickListener != nullptr || toolOpen) {
        // ClearPickListener resets the map's message and picks but does not touch this pointer, so
        // it is cleared here.
        m_pickListener = nullptr;
        ClearPickListener();
    }
    if (toolOpen) {
        m_mode = 3;
        ApplyToolbarMode();
    }
}

void CMainFrame::OnRoadsManager()
{
    if (CKestrelwickApp* app = GetApp())
        app->GetStakeController()->ShowRoadsManager(nullptr);
}

void CMainFrame::OnRoadEditor()
{
    CKestrelwickApp* app = GetApp();
    // Without a current alignment there is nothing to edit and the command does nothing.
    if (app != nullptr && m_currentAlignment != nullptr)
        app->GetStakeController()->OpenRoadEditor(m_currentAlignment, CString());
}

void CMainFrame::OnParcels()
{
    if (!m_parcelManager)
        m_parcelManager = std::make_unique<CParcelManagerDlg>(nullptr);
    // The old selection goes first, so that it cannot refer to a parcel outside the collection set
    // next.
    m_parcelManager->SetSelectedParcel(nullptr);
    m_parcelManager->SetParcelCollection(theLandXmlDocument.GetParcelCollection());
    // Has to be asked before ShowModeless, which makes the window. At the first showing it is
    // false and the extra fill is left out; a window that was merely hidden gets its rows again.
    const bool made = m_parcelManager->IsModelessCreated() != 0;
    m_parcelManager->ShowModeless(1);
    // Parcels may have been read or removed while it was hidden: its rows
    // must not name parcels that are gone.
    if (made)
        m_parcelManager->FillList();
}

CRawFileEditorDlg* CMainFrame::GetRawFileEditor()
{
    // Made at the first request and kept. The frame owns it and destroys its window, so callers
    // must not delete it.
    if (!m_rawFileEditor)
        m_rawFileEditor = std::make_unique<CRawFileEditorDlg>();
    return m_rawFileEditor.get();
}

CCgPoint* CMainFrame::PickPointFromDatabase()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (database == nullptr)
        return nullptr;
    CCgPointDBFDlg browser(GetSafeHwnd() != nullptr ? this : nullptr);
    // Null stands both for a cancelled choice and for no point chosen. The point is read while the
    // browser still exists, as it is a local object.
    return browser.DoModalWithMode(CCgPointDBFDlg::ModePick) == IDOK ? browser.GetSelectedPoint() : nullptr;
}

void CMainFrame::PostCommand(int command)
{
    // The command is noted even when there is no window to post it to. Posting, and not sending,
    // lets the tool that is closing finish its work before the command runs.
    m_postedCommands.push_back(command);
    if (GetSafeHwnd() != nullptr)
        PostMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
}

// ---- the map's pick relay ------------------------------------------------------------------

void CMainFrame::SetPickListener(int pickMode, CLandXmlElement* listener)
{
    // There is one listener at a time: a new one replaces the old without telling it. Null is
    // allowed and ends the delivery, as ShowSelectLineToolbar does when it closes.
    m_pickListener = listener;
    m_pickMode = pickMode;
    SetViewPicks(pickMode);
    // Ends a view mouse mode such as panning or zooming, which also takes the arrow keys away from
    // the map.
    if (auto* controls = static_cast<CViewControlDlg*>(m_bars[BarViewControls]))
        controls->SetMouseMode(0);
}

void CMainFrame::DeliverPickedObject(CLandXmlElement* element, int32_t key)
{
    // The last argument tells the listener what kind of notice it gets: 2 for an object with its
    // key, 3 for a node of a figure, 9 for the end of a window pick. The pointer must be read to
    // suit that number.
    if (m_pickListener != nullptr)
        m_pickListener->OnNotify(PickNoticeCode, element, static_cast<WPARAM>(key), 2);
}

void CMainFrame::DeliverPickedPoint(FigureNode* node)
{
    // A null node is dropped, so a listener can rely on the pointer in a notice of kind 3.
    if (m_pickListener != nullptr && node != nullptr)
        m_pickListener->OnNotify(PickNoticeCode, node, 0, 3);
}

void CMainFrame::NotifyWindowPickDone()
{
    if (m_pickListener != nullptr)
        m_pickListener->OnNotify(PickNoticeCode, nullptr, 0, 9);
}

void CMainFrame::ClearPickListener()
{
    ClearMapMessage();
    SetViewPicks(1);
}

void CMainFrame::SetSelectedPoint(CCgPoint* point, int openToolbar)
{
    // The selection is stored even when no bar opens, and null clears it. The bar opens just for
    // the value 1 and a real point.
    m_selectedPoint = point;
    if (openToolbar == 1 && point != nullptr)
        ShowPointToolbar(1, point);
}

CKestrelwickView* CMainFrame::GetProjectView()
{
    // The frame's own view once it has one; until then (and in tests
    // without a frame window) a view object kept here.
    if (auto* active = dynamic_cast<CKestrelwickView*>(GetActiveView()))
        return active;
    // Such a view has no window, so a caller that needs one has to check its handle, as TabRound
    // does.
    if (!m_projectView)
        m_projectView = std::make_unique<CKestrelwickView>();
    return m_projectView.get();
}

void CMainFrame::SetNormalDisplay(int normal)
{
    // The view controls grey the project data while a tool stakes or picks.
    if (auto* controls = static_cast<CViewControlDlg*>(m_bars[BarViewControls]))
        controls->SetNormalDisplay(normal);
}
