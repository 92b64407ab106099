/*
 * Derives one point from another by lowering it. A chosen point is copied twice, once as the
 * result and once as an untouched reference, and storing gives the result the reference elevation
 * minus the typed depth. Setup attaches the child controls and sets m_active, without which
 * leaving the depth box has no effect. A pick goes out through the frame's point chooser and
 * returns through a static callback, which finds the bar by g_invertTool. Leaving the depth box
 * parses the depth and raises m_ready, the flag that opens the store command.
 */
#include "cogotools/CInvertTool.h"

#include "cogotools/CogoToolSupport.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CInvertTool, CXGToolbar)

namespace {

// The one tool bar the point chooser's plain callback reaches.
CInvertTool* g_invertTool = nullptr;

// These are starting places only: Layout moves all five controls when the bar is painted.
DialogTemplate MakeInvertToolTemplate()
{
    DialogTemplate t;
    t.id = CInvertTool::IDD;
    t.cx = 200;
    t.cy = 22;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Button", "Store Pnt", CInvertTool::IDC_STORE, 1, 1, 40, 20, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Pick Pnt", CInvertTool::IDC_PICK, 43, 1, 40, 20, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Invert", CInvertTool::IDC_INVERT_LABEL, 85, 6, 28, 9, SS_LEFT);
    t.AddItem("Edit", "", CInvertTool::IDC_INVERT, 115, 4, 40, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "", CInvertTool::IDC_CLOSE, 157, 1, 40, 20, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeInvertToolTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CInvertTool, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CInvertTool::IDC_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(CInvertTool::IDC_PICK, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CInvertTool::IDC_CLOSE, OnUpdateAlways)
END_MESSAGE_MAP()

CInvertTool::CInvertTool()
{
    cogotool::RegisterCogoToolPictures();
    cogo_point_init(&m_invertPoint);
    cogo_point_init(&m_startPoint);
    g_invertTool = this;
}

void CInvertTool::Setup()
{
    // Repeated from the constructor so that the bar opened last receives the chooser's answer,
    // even if another instance was made in between.
    g_invertTool = this;
    if (GetSafeHwnd() == nullptr)
        return;
    // The close button's window marks whether the controls are attached. A control may be
    // subclassed only once, so a later Setup skips to the state below.
    if (m_close.GetSafeHwnd() == nullptr) {
        const bool landscape = GetApp() != nullptr && GetApp()->IsLandscape();
        m_close.SubclassDlgItem(IDC_CLOSE, this);
        m_close.Configure(this, IDC_CLOSE, 595, LoadStr(29950, "Close Invert Tool").c_str(), FALSE, FALSE, 0, FALSE);
        m_close.SetIconId(595);
        m_store.SubclassDlgItem(IDC_STORE, this);
        m_store.Configure(this, IDC_STORE, 594, LoadStr(29951, "Store Point").c_str(), FALSE, FALSE, 0, FALSE);
        m_store.SetWindowText(LoadStr(29952, "Store Pnt").c_str());
        m_pick.SubclassDlgItem(IDC_PICK, this);
        m_pick.Configure(this, IDC_PICK, 633, LoadStr(29953, "Pick Starting Point").c_str(), FALSE, FALSE, 0, FALSE);
        // SetStartPoint may have run before there was a window, when it could only keep the name;
        // the button catches up here.
        m_pick.SetWindowText(m_startName.IsEmpty() ? LoadStr(29954, "Pick Pnt").c_str() : m_startName.c_str());
        // The hand-held portrait and desktop layouts show texts only.
        m_store.SetIconId(landscape ? 594 : 0);
        m_pick.SetIconId(landscape ? 633 : 0);
        m_invertBox.SubclassDlgItem(IDC_INVERT, this);
        m_invertLabel.SubclassDlgItem(IDC_INVERT_LABEL, this);
        m_escapeCommand = IDC_CLOSE;
        m_defaultControl = &m_store;
        m_enterCommand = IDC_STORE;
    }
    m_invertBox.SetActions(CPointIdEdit::ActionKeyPad, this);
    // OnInvertLeave and OnPaint both wait for this flag, so focus changes before the first Setup
    // leave the depth alone.
    m_active = 1;
    m_keyboardHandling = 1;
    m_needLayout = 1;
    WriteBoxes();
    UpdateButtons();
    Invalidate();
}

void CInvertTool::WriteBoxes()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    m_invertText = units != nullptr ? units->FormatDistance(m_invert, 0, 0, 0, -1) : CString();
    // Writing only on a difference spares the caret and selection, which SetWindowText would
    // reset.
    if (m_invertBox.GetSafeHwnd() != nullptr && m_invertBox.GetWindowTextString() != m_invertText)
        m_invertBox.SetWindowText(m_invertText.c_str());
}

void CInvertTool::SetStartPoint(CCgPoint* point)
{
    if (point == nullptr) {
        m_startName = CString();
        return;
    }
    m_startName = point->GetName();
    cogo_point_init(&m_invertPoint);
    point->FillCogoPoint(&m_invertPoint);
    // StoreInvert overwrites link, status and elevation in m_invertPoint, so this second copy
    // keeps the values as chosen. From elevation 100.0, a depth of 2.5 gives 97.5, and a second
    // store with depth 3.0 gives 97.0, not 94.5.
    m_startPoint = m_invertPoint;
    if (m_pick.GetSafeHwnd() != nullptr)
        m_pick.SetWindowText(m_startName.c_str());
}

void CInvertTool::OnPointChosen(int code, CCgPoint* point)
{
    // The chooser is dismissed for every answer; only a pick notice that brings a point goes on to
    // change the bar.
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 1, nullptr);
    if (code == CMainFrame::PickNoticeCode && point != nullptr && g_invertTool != nullptr)
        g_invertTool->SetStartPoint(point);
}

// The current name goes along as the chooser's start text. The answer comes back through
// OnPointChosen, not as a return value.
void CInvertTool::OnPick()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(
            1, LoadStr(29955, "Select Invert Pnt"), m_startName, &CInvertTool::OnPointChosen, 1, nullptr);
}

void CInvertTool::OnInvertLeave()
{
    if (m_active == 0)
        return;
    const CString text = cogotool::BoxText(m_invertBox);
    CUnitsSettings* units = GetAppUnitsSettings();
    // The box shows the invert rounded: left unedited, it keeps its digits.
    // An empty or unreadable text is no invert (never an invented 0).
    if (units == nullptr || !cogo_is_valid(m_invert)
        || m_invertBox.IsEditedFrom(units->FormatDistance(m_invert, 0, 0, 0, -1)))
        m_invert = text.IsEmpty() || units == nullptr ? cogo_no_value : units->ParseDistance(text, 0, 0);
    // A nonzero link shows that a point was chosen. Picking alone does not raise the flag; leaving
    // the box with a valid depth afterwards does. StoreInvert tests the depth again, so an emptied
    // box stores nothing even while m_ready is 1.
    if (m_invertPoint.link != 0 && cogo_is_valid(m_invert))
        m_ready = 1;
    WriteBoxes();
    UpdateButtons();
}

void CInvertTool::StoreInvert()
{
    if (m_ready == 0 || !cogo_is_valid(m_invert))
        return;
    m_invertPoint.link = 0;
    m_invertPoint.status = 0;
    // A starting point without elevation has no elevation below it either.
    m_invertPoint.elevation
        = cogo_is_valid(m_startPoint.elevation) ? m_startPoint.elevation - m_invert : cogo_no_value;
    CDlgEditPnts dialog(nullptr);
    // The note is put together after the dialog returns, so it carries the id that the record
    // holds once stored.
    if (dialog.StorePoint(&m_invertPoint, CDlgEditPnts::FlagMeasured, nullptr, nullptr, CString()) == IDOK) {
        CString note;
        // With the ids 12 and 13 and a depth of 1.25 this gives
        // "OS,OP12,FP13,ND0.000,ED0.000,LD1.250". The two zeros are fixed because the plan
        // position is unchanged.
        note.Format("OS,OP%s,FP%s,ND0.000,ED0.000,LD%.3f", cogotool::PointId(m_startPoint).c_str(),
            cogotool::PointId(m_invertPoint).c_str(), m_invert);
        dialog.WriteStoredRecord(&m_invertPoint, [&](CRawFile* raw) { raw->WriteNote(note); });
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CInvertTool::OnClose()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowInvertTool(0);
}

// UpdateButtons and OnUpdateStore both ask here, so the button and the command state follow one
// rule.
int CInvertTool::IsCommandEnabled(UINT id) const
{
    return id == IDC_STORE ? m_ready : 1;
}

void CInvertTool::UpdateButtons()
{
    if (m_store.GetSafeHwnd() == nullptr)
        return;
    cogotool::EnableKeepingFocus(m_store, IsCommandEnabled(IDC_STORE));
}

void CInvertTool::OnUpdateStore(CCmdUI* ui)
{
    ui->Enable(IsCommandEnabled(IDC_STORE));
}

void CInvertTool::OnUpdateAlways(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

BOOL CInvertTool::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Notices from the depth box still go on to the base class after handling, while handled
    // button commands end with TRUE.
    if (id == IDC_INVERT) {
        if (code == EN_KILLFOCUS)
            OnInvertLeave();
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_STORE: StoreInvert(); return TRUE;
        case IDC_PICK: OnPick(); return TRUE;
        case IDC_CLOSE: OnClose(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CInvertTool::OnPaint()
{
    // The paint DC is needed even when nothing is laid out: it validates the window, and without
    // it WM_PAINT would keep coming.
    CPaintDC dc(this);
    if ((m_needLayout != 0 || m_rearrange != 0) && m_active != 0 && m_close.GetSafeHwnd() != nullptr)
        Layout();
}

void CInvertTool::Layout()
{
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    // At a client width of 400, u is 43 and each wide column takes 86 pixels, starting at 1, 89,
    // 177 and 265. The close button starts at 353 and takes the remaining 46.
    const int u = width / 9 - 1;
    const int h = std::max(static_cast<int>(client.Height()) - 2, 1);
    int x = client.left + 1;
    m_store.MoveWindow(x, client.top + 1, 2 * u, h);
    x += 2 * u + 2;
    m_pick.MoveWindow(x, client.top + 1, 2 * u, h);
    x += 2 * u + 2;
    m_invertLabel.MoveWindow(x, client.top + 8, 2 * u, std::max(h - 8, 1));
    x += 2 * u + 2;
    m_invertBox.MoveWindow(x, client.top + 5, 2 * u, std::min(h - 5, 24));
    x += 2 * u + 2;
    m_close.MoveWindow(x, client.top + 1, std::max(client.left + width - 1 - x, 1), h);
}
