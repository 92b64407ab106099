// The main frame's share of the map's own tool bars: making them, and the
// mode switches that open and close them.
#include "shell/MainFrame.h"

#include "mapview/C3DCtrlBar.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CCloseViewBar.h"
#include "mapview/CMapViewBar.h"
#include "mapview/CPointToolbar.h"
#include "mapview/CSelectLineToolbar.h"
#include "mapview/CSelectPointToolbar.h"
#include "model/CCgPoint.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

namespace {

// The ids follow one another without a repeat, because these bars are created under the same
// parent and need ids of their own.
enum : UINT {
    kSelectPointBarId = 0xE830,
    kSelectLineBarId = 0xE831,
    kPointBarId = 0xE832,
    k3DBarId = 0xE833,
    kCloseViewBarId = 0xE834,
    kMapViewBarId = 0xE835,
};

} // namespace

// The object is made on the first call and stays owned by its member, so callers get a plain
// pointer they must not delete. It has no window until CreateMapToolBars gives it one; GetSafeHwnd
// tells the two states apart. The getters below work the same way.
CSelectPointToolbar* CMainFrame::GetSelectPointToolbar()
{
    if (!m_selectPointBar)
        m_selectPointBar = std::make_unique<CSelectPointToolbar>();
    return m_selectPointBar.get();
}

CPointToolbar* CMainFrame::GetPointToolbar()
{
    if (!m_pointBar)
        m_pointBar = std::make_unique<CPointToolbar>();
    return m_pointBar.get();
}

C3DCtrlBar* CMainFrame::Get3DCtrlBar()
{
    if (!m_3dBar)
        m_3dBar = std::make_unique<C3DCtrlBar>();
    return m_3dBar.get();
}

C3DSettingsDlg* CMainFrame::Get3DSettings()
{
    if (!m_3dSettings)
        m_3dSettings = std::make_unique<C3DSettingsDlg>();
    return m_3dSettings.get();
}

CCloseViewBar* CMainFrame::GetCloseViewBar()
{
    if (!m_closeViewBar)
        m_closeViewBar = std::make_unique<CCloseViewBar>();
    return m_closeViewBar.get();
}

CMapViewBar* CMainFrame::GetMapViewBar()
{
    if (!m_mapViewBar)
        m_mapViewBar = std::make_unique<CMapViewBar>();
    return m_mapViewBar.get();
}

// Can be called again: a bar that has its window is left as it is and one without is created. With
// a null parent nothing is made at all.
void CMainFrame::CreateMapToolBars(CWnd* parent)
{
    if (parent == nullptr)
        return;
    if (!GetSelectPointToolbar()->GetSafeHwnd())
        GetSelectPointToolbar()->Create(parent, CSelectPointToolbar::IDD, CBRS_BOTTOM, kSelectPointBarId);
    if (!GetSelectLineToolbar()->GetSafeHwnd())
        GetSelectLineToolbar()->Create(parent, CSelectLineToolbar::IDD, CBRS_BOTTOM, kSelectLineBarId);
    if (!GetPointToolbar()->GetSafeHwnd())
        GetPointToolbar()->Create(parent, CPointToolbar::IDD, CBRS_BOTTOM, kPointBarId);
    if (!Get3DCtrlBar()->GetSafeHwnd())
        Get3DCtrlBar()->Create(parent, C3DCtrlBar::IDD, CBRS_BOTTOM, k3DBarId);
    if (!GetCloseViewBar()->GetSafeHwnd())
        GetCloseViewBar()->Create(parent, CCloseViewBar::IDD, CBRS_BOTTOM, kCloseViewBarId);
    if (!GetMapViewBar()->GetSafeHwnd())
        GetMapViewBar()->Create(parent, CMapViewBar::IDD, CBRS_TOP, kMapViewBarId);
    ShowModeBars();
}

// Serves both ends of a choice: a nonzero open starts mode 9, zero ends it and hands the result to
// the box that asked. The other arguments play no part in closing.
void CMainFrame::ShowPointChooser(int open, const CString& prompt, const CString& startText,
    PointChosenCallback callback, int option, CPointIdEdit* requester)
{
    CSelectPointToolbar* chooser = GetSelectPointToolbar();
    if (open != 0) {
        OpenMode(9);
        // A callback takes precedence: the requester is kept only when there is none, so closing
        // does not also write into a box.
        m_pointRequester = callback == nullptr ? requester : nullptr;
        ShowModeBars();
        chooser->Open(prompt, startText, callback, option);
        return;
    }
    // A close that arrives while another mode is on must neither end that mode nor deliver a
    // value.
    if (m_mode != 9)
        return;
    SetPickListener(nullptr);
    CloseMode(9);
    // The pointer is taken and cleared before the box is called, so a new choice started from
    // within ReceiveValue keeps its own requester.
    CPointIdEdit* box = m_pointRequester;
    m_pointRequester = nullptr;
    if (box != nullptr && box->GetSafeHwnd())
        box->ReceiveValue(chooser->GetResultText(), -99999999.0);
}

void CMainFrame::ShowSelectLineToolbar(int open, CLandXmlElement* requester)
{
    CSelectLineToolbar* bar = GetSelectLineToolbar();
    if (open != 0) {
        OpenMode(10);
        m_lineRequester = requester;
        ShowModeBars();
        bar->Open();
        return;
    }
    if (m_mode != 10)
        return;
    SetPickListener(nullptr);
    CloseMode(10);
    // As in the point chooser, the member is cleared before the requester is told.
    CLandXmlElement* to = m_lineRequester;
    m_lineRequester = nullptr;
    if (to != nullptr)
        to->OnNotify(2382, bar->GetSelectedLine(), 0, 0);
}

// A null point is refused before the mode changes. When mode 5 is already on, OpenMode is skipped
// but the bar is still opened on the new point.
void CMainFrame::ShowPointToolbar(int open, CCgPoint* point)
{
    if (open != 0) {
        if (point == nullptr)
            return;
        if (m_mode != 5)
            OpenMode(5);
        m_pointToolbarOpen = 1;
        ShowModeBars();
        GetPointToolbar()->Open(point);
        return;
    }
    m_pointToolbarOpen = 0;
    SetPickListener(nullptr);
    CloseMode(5);
}

void CMainFrame::Show3DCtrlBar(int open)
{
    if (open != 0) {
        if (m_mode != 13)
            OpenMode(13);
        ShowModeBars();
        Get3DCtrlBar()->Setup();
        return;
    }
    CloseMode(13);
}

// Opening answers with whatever the bar's Start returns, closing with 0.
int32_t CMainFrame::ShowMapViewBar(int open)
{
    if (open != 0) {
        if (m_mode != 22)
            OpenMode(22);
        ShowModeBars();
        return GetMapViewBar()->Start();
    }
    CloseMode(22);
    return 0;
}

// Only the value 1 opens here; any other value closes, unlike the methods above, which open on any
// nonzero value.
void CMainFrame::ShowCloseViewBar(int open, CXGDialog* dialog)
{
    if (open == 1) {
        m_closeViewDialog = dialog;
        if (m_mode != 21)
            OpenMode(21);
        ShowModeBars();
        GetCloseViewBar()->Open(dialog);
        return;
    }
    CloseCloseViewBar();
}

void CMainFrame::CloseCloseViewBar()
{
    // "Close Map" always comes back to the plain map.
    if (m_mode == 21) {
        m_mode = 3;
        // The previous mode is overwritten too, so the mode noted there before is forgotten.
        m_previousMode = 3;
        ShowModeBars();
    }
    // The dialog comes back whatever the mode was. With none stored, as on a second call, nothing
    // is shown.
    CXGDialog* dialog = m_closeViewDialog;
    m_closeViewDialog = nullptr;
    if (dialog != nullptr)
        dialog->ShowModeless(1);
}
