#include "shell/MainFrame.h"

#include "measure/CObsToolbar.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "mapview/C3DCtrlBar.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CCloseViewBar.h"
#include "mapview/CMapViewBar.h"
#include "mapview/CPointToolbar.h"
#include "mapview/CSelectLineToolbar.h"
#include "mapview/CSelectPointToolbar.h"
#include "model/CLandXmlDocument.h"
#include "records/CLineCmdBar.h"
#include "records/CLinePartitionToolbar.h"
#include "records/CParcelManagerDlg.h"
#include "records/CParcelToolbar.h"
#include "records/CRawFileEditorDlg.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "stakeout/CStakeBar.h"
#include "shell/TopoToolbar1.h"
#include "totalstation/CT2DialogBar.h"
#include "ui/XGDialog.h"

namespace {

// Ids of the bars as children of the frame.
enum : UINT { kLineBarId = 0xE820, kPartitionBarId = 0xE821, kParcelBarId = 0xE822, kTopoBarId = 0xE823 };

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CLOSE()
ON_WM_SIZING()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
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
    const Placement* handHeld = nullptr;
    for (const Placement& p : kHandHeld)
        if (p.layout == layout)
            handHeld = &p;
    if (handHeld == nullptr) {
        cs.cx = 800;
        cs.cy = 600;
        cs.x = screenWidth / 2 - 400;
        cs.y = screenHeight / 2 - 300;
    } else {
        cs.cx = handHeld->width;
        cs.cy = handHeld->height;
        cs.x = screenWidth / 2 - handHeld->width / 2;
        cs.y = handHeld->top;
        cs.style = WS_POPUP;
        if (handHeld->height > handHeld->width && app != nullptr) {
            app->SetFullScreenOption(1);
            app->SetFullScreen(1);
        }
        if (app != nullptr && !app->IsSkinned()) {
            cs.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
            cs.cx += 2 * ::GetSystemMetrics(SM_CXFRAME);
            cs.cy += ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYFRAME);
        }
    }
    if (app != nullptr) {
        if (handHeld == nullptr)
            app->SetEmulatedScreenSize(320, 240);
        else
            app->SetEmulatedScreenSize(cs.cx, cs.cy);
        app->SetLandscape(cs.cy < cs.cx);
    }
    // The frame never has a menu bar.
    if (cs.hMenu != nullptr) {
        ::DestroyMenu(cs.hMenu);
        cs.hMenu = nullptr;
    }
    return TRUE;
}

void CMainFrame::OnClose()
{
    // The base may delete this frame: only the application is used after it.
    CFrameWnd::OnClose();
    if (CKestrelwickApp* app = GetApp())
        app->ShutDown();
}

void CMainFrame::OnSizing(UINT, LPRECT rect)
{
    // The frame keeps the size of its layout.
    if (rect != nullptr)
        GetWindowRect(rect);
}

CRawFileEditorDlg* CMainFrame::GetRawFileEditor()
{
    if (!m_rawFileEditor)
        m_rawFileEditor = std::make_unique<CRawFileEditorDlg>();
    return m_rawFileEditor.get();
}

void CMainFrame::ApplyToolbarMode()
{
    ShowModeBars();
}

CWnd* CMainFrame::GetActiveToolbar() const
{
    switch (m_mode) {
    case 6:
        return m_lineCmdBar.get();
    case 20:
        return m_parcelBar.get();
    case 27:
        return m_partitionBar.get();
    default:
        return nullptr;
    }
}

void CMainFrame::ShowInverseToolbar(int, CCgPoint*, CPointIdEdit*, int)
{
}

CCgPoint* CMainFrame::PickPointFromDatabase()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (database == nullptr)
        return nullptr;
    CCgPoint* point = nullptr;
    return database->GetCollection()->SelectPoint(point, 0, CString()) == 1 ? point : nullptr;
}


// ---- tool-bar modes of the map tools ----

CLineCmdBar* CMainFrame::GetLineCmdBar()
{
    if (!m_lineCmdBar)
        m_lineCmdBar = std::make_unique<CLineCmdBar>();
    return m_lineCmdBar.get();
}

CLinePartitionToolbar* CMainFrame::GetLinePartitionToolbar()
{
    if (!m_partitionBar)
        m_partitionBar = std::make_unique<CLinePartitionToolbar>();
    return m_partitionBar.get();
}

CParcelToolbar* CMainFrame::GetParcelToolbar()
{
    if (!m_parcelBar)
        m_parcelBar = std::make_unique<CParcelToolbar>();
    return m_parcelBar.get();
}

CSelectLineToolbar* CMainFrame::GetSelectLineToolbar()
{
    if (!m_selectLineBar)
        m_selectLineBar = std::make_unique<CSelectLineToolbar>();
    return m_selectLineBar.get();
}

void CMainFrame::CreateToolBars(CWnd* parent)
{
    if (parent == nullptr)
        return;
    if (!GetLineCmdBar()->GetSafeHwnd())
        GetLineCmdBar()->Create(parent, CLineCmdBar::IDD, CBRS_BOTTOM, kLineBarId);
    if (!GetLinePartitionToolbar()->GetSafeHwnd())
        GetLinePartitionToolbar()->Create(parent, CLinePartitionToolbar::IDD, CBRS_BOTTOM, kPartitionBarId);
    if (!GetParcelToolbar()->GetSafeHwnd())
        GetParcelToolbar()->Create(parent, CParcelToolbar::IDD, CBRS_BOTTOM, kParcelBarId);
    CTopoToolbar1* coding = GetApp() != nullptr ? GetApp()->GetTopoToolbar1() : nullptr;
    if (coding != nullptr && !coding->GetSafeHwnd())
        coding->Create(parent, CTopoToolbar1::IDD, CBRS_BOTTOM, kTopoBarId);
    ShowModeBars();
}

void CMainFrame::ShowModeBars()
{
    auto show = [](CWnd* bar, bool on) {
        if (bar != nullptr && bar->GetSafeHwnd())
            bar->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_lineCmdBar.get(), m_mode == 6);
    show(m_partitionBar.get(), m_mode == 27);
    show(m_parcelBar.get(), m_mode == 20);
    show(m_selectPointBar.get(), m_mode == 9);
    show(m_selectLineBar.get(), m_mode == 10);
    show(m_pointBar.get(), m_mode == 5);
    show(m_3dBar.get(), m_mode == 13);
    show(m_closeViewBar.get(), m_mode == 21);
    show(m_mapViewBar.get(), m_mode == 22);
}

void CMainFrame::OpenMode(int mode)
{
    m_previousMode = m_mode;
    m_mode = mode;
}

void CMainFrame::CloseMode(int mode)
{
    if (m_mode != mode)
        return;
    m_mode = m_previousMode == mode ? 3 : m_previousMode;
    m_previousMode = 3;
    ShowModeBars();
}

void CMainFrame::ShowLineToolbar(int open, FigureNode* node)
{
    if (open != 0) {
        if (m_mode != 3 && m_mode != 5 && m_mode != 6)
            return;
        OpenMode(6);
        GetLineCmdBar()->SetSegment(node);
        ShowModeBars();
        return;
    }
    CloseMode(6);
    CLineCmdBar::ClearMapMessage();
}

void CMainFrame::ShowLinePartitionToolbar(int open, FigureNode* node)
{
    if (open != 0) {
        OpenMode(27);
        ShowModeBars();
        GetLinePartitionToolbar()->SetSegment(node);
        return;
    }
    GetLinePartitionToolbar()->DrawPreview(1);
    CloseMode(27);
}

void CMainFrame::ShowParcelToolbar(int open, CParcel* parcel)
{
    if (open != 0) {
        OpenMode(20);
        GetParcelToolbar()->SetParcel(parcel);
        ShowModeBars();
        return;
    }
    CloseMode(20);
}

void CMainFrame::ShowStationOffsetToolbar(int open, FigureRecord* figure)
{
    if (open != 0) {
        if (figure == nullptr)
            return;
        m_toolFigure = figure;
        OpenMode(12);
        ShowModeBars();
        return;
    }
    m_toolFigure = nullptr;
    CloseMode(12);
}

void CMainFrame::ShowDrawToolbar(int open, const char* /*text*/, FigureRecord* figure)
{
    if (open != 0) {
        m_toolFigure = figure;
        OpenMode(16);
        ShowModeBars();
        return;
    }
    m_toolFigure = nullptr;
    CloseMode(16);
}

void CMainFrame::OnParcels()
{
    if (!m_parcelManager)
        m_parcelManager = std::make_unique<CParcelManagerDlg>(nullptr);
    m_parcelManager->SetSelectedParcel(nullptr);
    m_parcelManager->SetParcelCollection(theLandXmlDocument.GetParcelCollection());
    const bool made = m_parcelManager->IsModelessCreated() != 0;
    m_parcelManager->ShowModeless(1);
    // Parcels may have been read or removed while it was hidden: its rows
    // must not name parcels that are gone.
    if (made)
        m_parcelManager->FillList();
}

// ---- the map's pick relay ----------------------------------------------------------------

void CMainFrame::DeliverPickedObject(CLandXmlElement* element, int32_t key)
{
    if (m_pickListener) {
        PickNotice notice;
        notice.kind = 2;
        notice.element = element;
        notice.key = key;
        m_pickListener(2382, notice);
        return;
    }
    // A plain callback gets the object's name; a raw key has none to give.
    if (m_pickCallback && element != nullptr) {
        CString text;
        element->GetDescription(text);
        m_pickCallback(text);
    }
}

void CMainFrame::DeliverPickedPoint(FigureNode* node)
{
    if (node == nullptr)
        return;
    if (m_pickListener) {
        PickNotice notice;
        notice.kind = 3;
        notice.node = node;
        notice.key = node->map_key;
        m_pickListener(2382, notice);
        return;
    }
    if (m_pickCallback)
        m_pickCallback(CString(node->point.id));
}

void CMainFrame::DeliverPickBatchEnd()
{
    if (m_pickListener) {
        PickNotice notice;
        notice.kind = 9;
        m_pickListener(2382, notice);
    }
}

void CMainFrame::ShowMapSelectToolbar(const cogo_point_rec& position)
{
    m_mapSelectPosition = std::make_unique<cogo_point_rec>(position);
}

const cogo_point_rec* CMainFrame::GetMapSelectPosition() const
{
    return m_mapSelectPosition.get();
}

void CMainFrame::SetSelectedPoint(CCgPoint* point, int openToolbar)
{
    m_selectedPoint = point;
    if (openToolbar == 1 && point != nullptr)
        m_pointToolbarOpen = 1;
}

CStakeBar* CMainFrame::GetStakeBar()
{
    if (!m_stakeBar)
        m_stakeBar = std::make_unique<CStakeBar>();
    return m_stakeBar.get();
}

CKestrelwickView* CMainFrame::GetProjectView()
{
    // The frame's own view once it has one; until then (and in tests
    // without a frame window) a view object kept here.
    if (auto* active = dynamic_cast<CKestrelwickView*>(GetActiveView()))
        return active;
    if (!m_projectView)
        m_projectView = std::make_unique<CKestrelwickView>();
    return m_projectView.get();
}

CObsToolbar* CMainFrame::GetObsToolbar()
{
    if (!m_obsToolbar)
        m_obsToolbar = std::make_unique<CObsToolbar>();
    return m_obsToolbar.get();
}

CT2DialogBar* CMainFrame::GetInstrumentToolbar()
{
    if (!m_instrumentToolbar)
        m_instrumentToolbar = std::make_unique<CT2DialogBar>();
    return m_instrumentToolbar.get();
}
