/*
 * Shows the project's points in a grid, either to manage them or to pick one and return it.
 * SetMode is the centre: it chooses the visible buttons, has the point collection fill the grid
 * and requests a new arrangement, which the next paint carries out. The collection serves grids by
 * address, so handlers that act on rows first check that it still serves this one; if not, the
 * grid is refilled and the command dropped. The table of tool buttons drives their creation,
 * paging and lookup. A modal run ends with the dialog, while a modeless one only hides its window.
 */
#include "exchange/CCgPointDBFDlg.h"

#include "cogotools/CRotateTranslateScaleDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CFindPointDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CCgPointDBFDlg, CXGDialog)

namespace {

// The tool buttons in template order: the two pages side by side, then the
// two the browser never shows.
struct BrowserButton {
    UINT id;
    const char* text;
    UINT iconId;
    UINT tooltipId;
    const char* tooltip;
    // 0 or 1 is the page that shows the button; a negative value keeps it hidden in every mode.
    int page;
};

// The position in this table is also the index into m_buttons, so a new row needs a matching
// kToolButtonCount and, if it belongs to a page, a place in kBrowserSlots.
const BrowserButton kBrowserButtons[CCgPointDBFDlg::kToolButtonCount] = {
    { CCgPointDBFDlg::IdNext, "", 2653, 0, "", 0 },
    { CCgPointDBFDlg::IdEdit, "Edit", 0, 20716, "Edit Selected Point", 0 },
    { CCgPointDBFDlg::IdDelete, "Delete", 0, 20717, "Delete Selected Points", 0 },
    { CCgPointDBFDlg::IdAdd, "Add", 0, 20724, "Add Point", 0 },
    { CCgPointDBFDlg::IdFind, "Find", 0, 20715, "Advanced Selection", 0 },
    { CCgPointDBFDlg::IdPrev, "", 516, 0, "", 1 },
    { CCgPointDBFDlg::IdRts, "RTS", 0, 20719, "Rotate/Translate/Scale Selected Points", 1 },
    { CCgPointDBFDlg::IdLocalTransform, "Local Transform", 0, 20720,
        "Local Transformation to Selected Points", 1 },
    { CCgPointDBFDlg::IdStatistics, "Statistics", 0, 20721, "View Statistics", 1 },
    { CCgPointDBFDlg::IdMapView, "Map View", 0, 20718, "View Map", 1 },
    { CCgPointDBFDlg::IdStake, "Stake", 0, 0, "", -1 },
    { CCgPointDBFDlg::IdOffset, "Offset", 0, 0, "", -1 },
};

// The page buttons by bottom slot: page 0's button above page 1's.
const UINT kBrowserSlots[5][2] = {
    { CCgPointDBFDlg::IdNext, CCgPointDBFDlg::IdPrev },
    { CCgPointDBFDlg::IdEdit, CCgPointDBFDlg::IdRts },
    { CCgPointDBFDlg::IdDelete, CCgPointDBFDlg::IdLocalTransform },
    { CCgPointDBFDlg::IdAdd, CCgPointDBFDlg::IdStatistics },
    { CCgPointDBFDlg::IdFind, CCgPointDBFDlg::IdMapView },
};

// Both layouts hold the same controls; the window is sized by the
// framework, the paint handler places them.
DialogTemplate MakeBrowserTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 160;
    t.cy = 120;
    t.AddItem(
        GRIDCTRL_CLASSNAME, "", CCgPointDBFDlg::IdGrid, 1, 12, 158, 84, WS_CHILD | WS_TABSTOP | WS_BORDER);
    // Provisional places only, in dialog units: the twelve buttons step by 13 from 1, so the last
    // starts at 144 and ends at 156, inside the width of 160.
    int x = 1;
    for (const BrowserButton& button : kBrowserButtons) {
        t.AddItem("Button", button.text, button.id, x, 100, 12, 14, BS_OWNERDRAW | WS_TABSTOP);
        x += 13;
    }
    return t;
}

DialogTemplate MakeHandheldBrowserTemplate()
{
    return MakeBrowserTemplate(CCgPointDBFDlg::IDD);
}
DialogTemplate MakeDesktopBrowserTemplate()
{
    return MakeBrowserTemplate(CCgPointDBFDlg::IDD_DESKTOP);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeHandheldBrowserTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeDesktopBrowserTemplate);

// A missing application object counts as the handheld layout here, whereas OnInitDialog treats it
// as landscape when choosing the button texts.
bool BrowserOnDesktop()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsDesktopLayout();
}

} // namespace

BEGIN_MESSAGE_MAP(CCgPointDBFDlg, CXGDialog)
ON_BN_CLICKED(CCgPointDBFDlg::IdNext, OnNext)
ON_BN_CLICKED(CCgPointDBFDlg::IdPrev, OnPrev)
ON_BN_CLICKED(CCgPointDBFDlg::IdEdit, OnEdit)
ON_BN_CLICKED(CCgPointDBFDlg::IdDelete, OnDelete)
ON_BN_CLICKED(CCgPointDBFDlg::IdAdd, OnAdd)
ON_BN_CLICKED(CCgPointDBFDlg::IdFind, OnFind)
ON_BN_CLICKED(CCgPointDBFDlg::IdStatistics, OnStatistics)
ON_BN_CLICKED(CCgPointDBFDlg::IdRts, OnRotateTranslateScale)
ON_BN_CLICKED(CCgPointDBFDlg::IdLocalTransform, OnLocalTransform)
ON_BN_CLICKED(CCgPointDBFDlg::IdMapView, OnMapView)
ON_NOTIFY(NM_CLICK, CCgPointDBFDlg::IdGrid, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CCgPointDBFDlg::IdGrid, OnGridDoubleClick)
ON_WM_SHOWWINDOW()
ON_WM_PAINT()
END_MESSAGE_MAP()

CCgPointDBFDlg::CCgPointDBFDlg(CWnd* parent)
    : CXGDialog(BrowserOnDesktop() ? IDD_DESKTOP : IDD, parent)
{
    SetCaption(LoadStr(20725, "Point Database"));
    SetBodyWindow(&m_grid);
}

CCgPointDBFDlg::~CCgPointDBFDlg()
{
    // The collection knows the grid by its address, so it must let go before the member is
    // destroyed, even if DestroyWindow did not run.
    CCgPoints::ReleaseGrid(&m_grid);
}

// Looked up afresh on each call and not cached, so a changed database is noticed; null without a
// database, which callers have to test.
CCgPoints* CCgPointDBFDlg::Points()
{
    CPointDatabase* database = GetAppPointDatabase();
    return database != nullptr ? database->GetCollection() : nullptr;
}

CToolButton* CCgPointDBFDlg::GetToolButton(UINT id)
{
    for (int i = 0; i < kToolButtonCount; ++i)
        if (kBrowserButtons[i].id == id)
            return &m_buttons[i];
    return nullptr;
}

// The mode is only stored here, as the window does not exist yet; OnInitDialog applies it.
// Clearing the selected point first means that a cancelled run leaves null and not the choice of
// an earlier run.
int CCgPointDBFDlg::DoModalWithMode(int mode)
{
    m_modal = 1;
    m_mode = mode;
    m_selectedPoint = nullptr;
    return DoModal();
}

BOOL CCgPointDBFDlg::OnInitDialog()
{
    SetButtonLayout(1);
    SetHelpTopic("coordinate_database.htm");
    CXGDialog::OnInitDialog();
    CKestrelwickApp* app = GetApp();
    const bool landscape = app == nullptr || app->IsDesktopLayout() || app->IsLandscape();
    for (int i = 0; i < kToolButtonCount; ++i) {
        const BrowserButton& info = kBrowserButtons[i];
        CToolButton& button = m_buttons[i];
        // The button must be attached to its control before it is configured, and all of them
        // before SetMode below shows or hides them.
        button.SubclassDlgItem(info.id, this);
        const CString tooltip
            = info.tooltipId != 0 ? LoadStr(info.tooltipId, info.tooltip) : CString(info.tooltip);
        button.Configure(this, info.id, info.iconId, tooltip, FALSE, FALSE, 0, FALSE);
    }
    // The long texts do not fit the narrow slots of a portrait screen.
    if (!landscape) {
        GetToolButton(IdLocalTransform)->SetWindowText(LoadStr(0, "Local Trans"));
        GetToolButton(IdStatistics)->SetWindowText(LoadStr(0, "Stats"));
    }
    if (BrowserOnDesktop())
        SetWindowText(GetCaption());
    SetMode(m_mode);
    return TRUE;
}

BOOL CCgPointDBFDlg::DestroyWindow()
{
    for (CToolButton& button : m_buttons)
        if (button.HasOwnFont())
            button.ReleaseFont();
    CCgPoints::ReleaseGrid(&m_grid);
    return CXGDialog::DestroyWindow();
}

void CCgPointDBFDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

// Can be called before the window exists: the mode is then just remembered. On a live window it
// rebuilds everything that depends on the mode and drops the row selection, so callers must not
// rely on selected rows afterwards.
void CCgPointDBFDlg::SetMode(int mode)
{
    m_mode = mode;
    if (GetSafeHwnd() == nullptr || m_grid.GetSafeHwnd() == nullptr)
        return;
    SetButton1(LoadStr(20726, "Select"));
    if (mode == ModeManage) {
        SetButton2("");
        if (m_button1 != nullptr)
            m_button1->ShowWindow(SW_HIDE);
        // Shows both pages for the moment; ShowButtonPage(0) further down hides the second one
        // again.
        for (int i = 0; i < kToolButtonCount; ++i)
            m_buttons[i].ShowWindow(kBrowserButtons[i].page >= 0 ? SW_SHOW : SW_HIDE);
    } else {
        if (m_button1 != nullptr)
            m_button1->ShowWindow(SW_SHOW);
        for (CToolButton& button : m_buttons)
            button.ShowWindow(SW_HIDE);
    }
    RefreshButtons();
    RequestArrange();
    // The old range refers to rows of the previous filling and could point at other points, or
    // past the end, once the grid is refilled.
    m_grid.ResetSelectedRange();
    if (CCgPoints* points = Points())
        points->FillGrid(&m_grid, mode);
    else
        m_grid.SetRowCount(1);
    SetCaption(LoadStr(20725, "Point Database"));
    if (mode == ModeManage)
        ShowButtonPage(0);
    // Comes after the refill because the enabled state is worked out from the selection that
    // remains.
    UpdateButtons();
    UpdateData(FALSE);
    Invalidate();
}

// Refills only when the collection no longer serves this grid, so a grid that is still served
// keeps its selection and content.
void CCgPointDBFDlg::ReclaimGrid()
{
    if (!CCgPoints::IsServingGrid(&m_grid))
        SetMode(m_mode);
}

// False means the grid had been taken over and has just been refilled. The caller must then give
// up, since the row it was about to use belonged to the old filling and the selection is gone.
bool CCgPointDBFDlg::IsGridCurrent()
{
    if (CCgPoints::IsServingGrid(&m_grid))
        return true;
    ReclaimGrid();
    return false;
}

// A modeless browser stays alive while hidden, and another window may have had the collection
// serve its own grid meanwhile; showing the browser again takes the service back.
void CCgPointDBFDlg::OnShowWindow(BOOL show, UINT status)
{
    CXGDialog::OnShowWindow(show, status);
    if (show && m_grid.GetSafeHwnd() != nullptr && Points() != nullptr)
        ReclaimGrid();
}

int CCgPointDBFDlg::GetSelectedRowCount() const
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return 0;
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid())
        return 0;
    // Clips the range to data rows. With one heading row and rows 0 to 3 selected, first is 1 and
    // last is 3, giving 3. In a grid of only the heading, first is 1 and last is 0, giving 0.
    const int first = std::max(range.GetMinRow(), m_grid.GetFixedRowCount());
    const int last = std::min(range.GetMaxRow(), m_grid.GetRowCount() - 1);
    return last >= first ? last - first + 1 : 0;
}

void CCgPointDBFDlg::UpdateButtons()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const int rows = GetSelectedRowCount();
    auto enable = [this](UINT id, bool on) {
        if (CToolButton* button = GetToolButton(id); button != nullptr && button->GetSafeHwnd() != nullptr)
            button->EnableWindow(on ? TRUE : FALSE);
    };
    // Editing and picking work on a single point, so they need exactly one row; deleting and the
    // transformations take one or more.
    enable(IdEdit, rows == 1);
    if (m_button1 != nullptr && m_button1->GetSafeHwnd() != nullptr)
        m_button1->EnableWindow(rows == 1 ? TRUE : FALSE);
    enable(IdDelete, rows >= 1);
    enable(IdLocalTransform, rows >= 1);
    enable(IdRts, rows >= 1);
}

// Ignored outside manage mode, where SetMode has hidden the tool buttons and a page change would
// bring them back.
void CCgPointDBFDlg::ShowButtonPage(int page)
{
    if (m_mode != ModeManage)
        return;
    m_page = page;
    for (int i = 0; i < kToolButtonCount; ++i)
        if (kBrowserButtons[i].page >= 0 && m_buttons[i].GetSafeHwnd() != nullptr)
            m_buttons[i].ShowWindow(kBrowserButtons[i].page == page ? SW_SHOW : SW_HIDE);
}

void CCgPointDBFDlg::OnNext()
{
    ShowButtonPage(1);
}
void CCgPointDBFDlg::OnPrev()
{
    ShowButtonPage(0);
}

// ---- the grid ------------------------------------------------------------------------------

void CCgPointDBFDlg::OnGridClick(NMHDR* notify, LRESULT* result)
{
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(notify);
    if (result != nullptr)
        *result = 0;
    // After a refill the clicked row number no longer means the same point, so the click is
    // dropped. Without a database there is nothing to refill and only the buttons are updated.
    if (Points() != nullptr && !IsGridCurrent())
        return;
    if (view != nullptr && view->iRow == 0)
        if (CCgPoints* points = Points())
            points->OnGridHeaderClick(&m_grid, view->iRow, view->iColumn);
    UpdateButtons();
}

void CCgPointDBFDlg::OnGridDoubleClick(NMHDR* notify, LRESULT* result)
{
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(notify);
    if (result != nullptr)
        *result = 0;
    // Double clicks on the headings are ignored, as they name no point.
    if (view == nullptr || view->iRow < m_grid.GetFixedRowCount())
        return;
    if (Points() != nullptr && !IsGridCurrent())
        return;
    UpdateButtons();
    if (m_mode == ModePick)
        OnOK();
    else
        OnEdit();
}

// ---- closing -------------------------------------------------------------------------------

void CCgPointDBFDlg::OnOK()
{
    CCgPoints* points = Points();
    // Read before the base class closes the dialog, because the point is found through the grid's
    // selected row. It stays null if the grid had to be refilled.
    m_selectedPoint = points != nullptr && IsGridCurrent() ? points->GetPointAtRow(&m_grid) : nullptr;
    CXGDialog::OnOK();
}

void CCgPointDBFDlg::OnCancel()
{
    CloseBrowser(1);
}

// Undoes what OnMapView did to the map, the markers and the greyed display, before either way of
// closing.
void CCgPointDBFDlg::CloseBrowser(int reopenMenu)
{
    if (CNDCModel* model = GetAppMapModel())
        model->ClearMarkers(0);
    CMainFrame* frame = GetAppMainFrame();
    if (frame != nullptr)
        frame->SetNormalDisplay(1);
    if (m_modal) {
        // Ends the modal loop through CDialog directly, passing over the CXGDialog level; the menu
        // is not reopened in this case.
        CDialog::OnCancel();
        return;
    }
    HideModeless();
    if (reopenMenu != 0 && frame != nullptr)
        frame->PostCommand(CMainFrame::CmdReopenMenu);
}

// ---- commands ------------------------------------------------------------------------------

void CCgPointDBFDlg::OnEdit()
{
    CCgPoints* points = Points();
    if (points == nullptr || GetSelectedRowCount() < 1 || !IsGridCurrent())
        return;
    points->EditPointAtRow(&m_grid);
    // Editing may leave the collection serving another grid; if so this refills and clears the
    // selection, which is why the buttons are updated last.
    ReclaimGrid();
    m_grid.Invalidate();
    UpdateButtons();
}

void CCgPointDBFDlg::OnDelete()
{
    CCgPoints* points = Points();
    if (points == nullptr || GetSelectedRowCount() < 1 || !IsGridCurrent())
        return;
    CPointDatabase* database = GetAppPointDatabase();
    const CString question = database != nullptr
        ? database->DeletionQuestion(LoadStr(20728, "Delete selected points?"), points->GetSelectedRowPoints(&m_grid))
        : CString(LoadStr(20728, "Delete selected points?"));
    // Only the answer 1 goes ahead; any other result leaves the points untouched.
    if (CMessageDlg(GetCaption(), this).AskBeforeLosing(question) != 1)
        return;
    points->DeleteSelectedRows(&m_grid);
    m_grid.Invalidate();
    UpdateButtons();
}

void CCgPointDBFDlg::OnAdd()
{
    CCgPoints* points = Points();
    if (points == nullptr)
        return;
    // The browser is hidden while points are entered, so the entry dialog gets no parent window.
    // No selected row is needed here.
    HideModeless();
    CDlgEditPnts entry(nullptr);
    entry.EnterPoints();
    ShowModeless(1);
    // The points stored have joined the grid as they were stored.
    if (!CCgPoints::IsServingGrid(&m_grid))
        ReclaimGrid();
    m_grid.Invalidate();
    UpdateButtons();
}

void CCgPointDBFDlg::OnFind()
{
    CKestrelwickApp* app = GetApp();
    CFindPointDlg* find = app != nullptr ? app->GetFindPointDlg() : nullptr;
    if (find == nullptr)
        return;
    find->SetSearchTarget(CFindPointDlg::FindTargetPointList, &m_grid, 0);
    find->DoModal();
    m_grid.Invalidate();
    // The search was given this grid as its target and may have changed the selection, so the
    // buttons are evaluated again.
    UpdateButtons();
}

void CCgPointDBFDlg::OnStatistics()
{
    CReportViewerDlg viewer(this);
    viewer.Run(GetCaption(), CCgPoints::GetStatisticsText());
}

void CCgPointDBFDlg::OnRotateTranslateScale()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || Points() == nullptr || GetSelectedRowCount() < 1 || !IsGridCurrent())
        return;
    CRotateTranslateScaleDlg* tool = app->GetRotateTranslateScaleDlg();
    // The tool receives the grid with its selection before the browser disappears. Hiding instead
    // of destroying the browser keeps that grid in existence while the tool is open.
    tool->Begin(&m_grid);
    tool->ShowModeless(1);
    HideModeless();
}

void CCgPointDBFDlg::OnLocalTransform()
{
    CPointDatabase* database = GetAppPointDatabase();
    if (database == nullptr || Points() == nullptr || GetSelectedRowCount() < 1 || !IsGridCurrent())
        return;
    if (CMessageDlg(GetCaption(), this)
            .AskBeforeLosing(LoadStr(
                20727, "Apply a local transformation to the selected points (parameters previously set)?"))
        != 1)
        return;
    database->TransformPoints(&m_grid);
    m_grid.Invalidate();
}

void CCgPointDBFDlg::OnMapView()
{
    CMainFrame* frame = GetAppMainFrame();
    CNDCModel* model = GetAppMapModel();
    CNDCView* view = GetAppMapView();
    CCgPoints* points = Points();
    if (frame != nullptr)
        frame->SetNormalDisplay(1);
    if (model != nullptr)
        model->ClearMarkers(0);
    // Without a selection the map is still shown, only without markers. The check for a current
    // grid stands last, as it may refill the grid.
    if (GetSelectedRowCount() >= 1 && points != nullptr && model != nullptr && IsGridCurrent()) {
        CWaitCursor wait;
        // The view is centred only for a single point; with several, each would move the view
        // again and the last would win.
        const bool onePoint = GetSelectedRowCount() == 1;
        for (CCgPoint* point : points->GetSelectedRowPoints(&m_grid)) {
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            model->AddImageMarker(&record, 521, 0, 1, nullptr, 1);
            if (onePoint && view != nullptr)
                view->CenterOn(&record, 0);
        }
        // Greyed out, the project data lets the markers stand out.
        if (frame != nullptr)
            frame->SetNormalDisplay(0);
    }
    // On the desktop the browser stays open beside the map and the view is just updated; on the
    // handheld it has to make way, and the bar is given this dialog.
    if (BrowserOnDesktop()) {
        if (view != nullptr)
            view->Update(0);
        return;
    }
    HideModeless();
    if (frame != nullptr)
        frame->ShowCloseViewBar(1, this);
}

// ---- layout --------------------------------------------------------------------------------

void CCgPointDBFDlg::OnPaint()
{
    // Arranging waits for the paint, so several requests lead to one pass, and it runs before the
    // base class paints.
    if (IsArrangeRequested() && m_grid.GetSafeHwnd() != nullptr)
        ArrangeControls();
    CXGDialog::OnPaint();
}

void CCgPointDBFDlg::ArrangeControls()
{
    CRect client;
    GetClientRect(&client);
    // Kept before ArrangeFrame works on client: the button row is measured from the full window
    // area, the grid from client as it stands afterwards.
    const CRect whole = client;
    ArrangeFrame(client);
    m_rearrange = 0;
    if (m_mode == ModeManage) {
        // Five slots from the left, each holding one button of each page;
        // the close button takes the rest of the row.
        const int slot = std::min(whole.Width() / 6 - 1, 100);
        const int y = whole.bottom - 33;
        int x = whole.left + 1;
        for (const auto& pair : kBrowserSlots) {
            for (UINT id : pair)
                if (CToolButton* button = GetToolButton(id))
                    button->MoveWindow(x, y, slot, 32, TRUE);
            x += slot + 1;
        }
        if (m_button2 != nullptr && m_button2->GetSafeHwnd() != nullptr)
            m_button2->MoveWindow(x, y, whole.right - x - 1, 32, TRUE);
        for (UINT id : { IdStake, IdOffset })
            if (CToolButton* button = GetToolButton(id))
                button->ShowWindow(SW_HIDE);
    }
    m_grid.MoveWindow(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 2, TRUE);
    if (BrowserOnDesktop())
        m_grid.ExpandColumnsToFit(FALSE);
}
