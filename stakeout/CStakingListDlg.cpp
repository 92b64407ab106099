/*
 * Runs the dialog in which the user extends, prunes and orders the project's staking list and
 * starts staking from it. The CStakingList holds the data: the handlers change it, have the grid
 * follow, then bring the buttons up to date. Row 0 of the grid is the heading, so points start at
 * row 1, and the item data of column 0 is the row's CCgPoint. Picking on the map returns through
 * the static OnPointPicked, which finds the dialog in g_stakingListDlg. A requester must be set
 * after the window exists, because OnInitDialog clears it.
 */
#include "stakeout/CStakingListDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CStakingList.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

namespace {

// These positions last only until the first arranged paint, when ArrangeControls places the same
// controls by the real size of the body. A control added here needs a place there too.
DialogTemplate MakeStakingListTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CStakingListDlg::IDD);
    t.cx = 160;
    t.cy = 200;
    t.AddItem("MFCGridCtrl", "", CStakingListDlg::IdGrid, 1, 14, 158, 110, WS_CHILD | WS_TABSTOP | WS_BORDER);
    const DWORD button = BS_OWNERDRAW | WS_TABSTOP;
    t.AddItem("Button", "Sort By Point ID", CStakingListDlg::IdSortById, 1, 126, 78, 10, button);
    t.AddItem("Button", "Sort By Shortest Path", CStakingListDlg::IdSortByPath, 80, 126, 79, 10, button);
    struct Cell {
        const char* text;
        UINT id;
    };
    // The place in the table gives the place on the dialog: Move Down, row 1 and column 2, lands
    // at x = 1 + 40 * 2 = 81 and y = 138 + 20 = 158. The null text marks the cell that gets no
    // button.
    const Cell rows[2][4] = {
        { { "Find Points", CStakingListDlg::IdFindPoints }, { "Remove Points", CStakingListDlg::IdRemovePoints },
            { "Move Up", CStakingListDlg::IdMoveUp }, { "Stake Pnt", CStakingListDlg::IdStakePoint } },
        { { "Select Point", CStakingListDlg::IdSelectPoint }, { "Remove All Points", CStakingListDlg::IdRemoveAll },
            { "Move Down", CStakingListDlg::IdMoveDown }, { nullptr, 0 } },
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            if (rows[r][c].text != nullptr)
                t.AddItem("Button", rows[r][c].text, rows[r][c].id, 1 + 40 * c, 138 + 20 * r, 38, 18, button);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeStakingListTemplate);

// The one dialog, for the map chooser's callback.
CStakingListDlg* g_stakingListDlg = nullptr;

CStakingList* TheStakingList() { return theLandXmlDocument.GetStakingList(); }

// On a hand-held the dialog makes room for the map while a point is picked; on the desktop both
// stay open. Without an application the answer is false, so nothing is hidden.
bool HandHeld()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && !app->IsDesktopLayout();
}

} // namespace

BEGIN_MESSAGE_MAP(CStakingListDlg, CXGDialog)
ON_BN_CLICKED(CStakingListDlg::IdFindPoints, OnFindPoints)
ON_BN_CLICKED(CStakingListDlg::IdSelectPoint, OnSelectPoint)
ON_BN_CLICKED(CStakingListDlg::IdRemovePoints, OnRemovePoints)
ON_BN_CLICKED(CStakingListDlg::IdRemoveAll, OnRemoveAll)
ON_BN_CLICKED(CStakingListDlg::IdMoveUp, OnMoveUp)
ON_BN_CLICKED(CStakingListDlg::IdMoveDown, OnMoveDown)
ON_BN_CLICKED(CStakingListDlg::IdStakePoint, OnStakePoint)
ON_BN_CLICKED(CStakingListDlg::IdSortById, OnSortById)
ON_BN_CLICKED(CStakingListDlg::IdSortByPath, OnSortByPath)
ON_NOTIFY(NM_CLICK, CStakingListDlg::IdGrid, OnGridClick)
ON_WM_PAINT()
END_MESSAGE_MAP()

CStakingListDlg::CStakingListDlg()
    : CXGDialog(IDD, nullptr)
{
    SetCloseCommand(2589);
    g_stakingListDlg = this;
}

// The pointer is cleared only when it still names this object, so a late map answer finds null
// instead of a destroyed dialog.
CStakingListDlg::~CStakingListDlg()
{
    if (g_stakingListDlg == this)
        g_stakingListDlg = nullptr;
}

BOOL CStakingListDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Staking List"));
    SetButtonLayout(2);
    SetHelpTopic("staking_list.htm");
    SetBodyWindow(&m_grid);
    CXGDialog::OnInitDialog();
    // kToolCount sizes both this table and m_tools. A table with fewer entries still compiles,
    // with its tail filled with zeros, and the loop below would then subclass control id 0; change
    // the count and the entries together.
    const struct {
        UINT id;
        UINT icon;
        const char* tooltip;
    } tools[kToolCount] = { { IdFindPoints, 0, "Search for Points" }, { IdSelectPoint, 0, "Select Point from Map" },
        { IdRemovePoints, 0, "Remove Selected Points from List" }, { IdRemoveAll, 0, "Clear Staking List" },
        { IdMoveUp, 0, "Move Selected Point Up in List" }, { IdMoveDown, 0, "Move Selected Point Down in List" },
        { IdStakePoint, 637, "Stake Selected Point" }, { IdSortById, 0, "Sort Points By ID" },
        { IdSortByPath, 0, "Sort Points By Shortest Path" } };
    for (int i = 0; i < kToolCount; ++i) {
        m_tools[i].SubclassDlgItem(tools[i].id, this);
        m_tools[i].Configure(this, tools[i].id, tools[i].icon, tools[i].tooltip, FALSE, FALSE, 0, FALSE);
    }
    SetRequester(nullptr);
    RequestArrange();
    return TRUE;
}

// The layout waits for a paint, and m_rearrange is cleared so that it runs once for each request.
// Default() must still follow: it validates the window, without which Windows would go on sending
// WM_PAINT.
void CStakingListDlg::OnPaint()
{
    if (m_rearrange != 0) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        ArrangeControls(client);
        m_rearrange = 0;
    }
    Default();
}

// Works upwards from the bottom of the body, and the grid takes what is left. With a body 242 wide
// and a bottom of 300, a quarter is 60 and rowsTop is 300 - 64 - 16 = 220, so the sort row lies at
// 220 and the button rows at 236 and 268. The path button is 242 - 120 - 1 = 121 wide, taking up
// the two pixels lost in the division.
void CStakingListDlg::ArrangeControls(const CRect& body)
{
    const int width = body.Width();
    const int quarter = width / 4;
    const int buttonHeight = 32;
    const int sortHeight = buttonHeight / 2;
    const int rowsTop = body.bottom - 2 * buttonHeight - sortHeight;
    auto place = [this](UINT id, int x, int y, int cx, int cy) {
        if (CWnd* control = GetDlgItem(id))
            control->MoveWindow(x, y, cx, cy, TRUE);
    };
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.MoveWindow(body.left + 1, body.top, width - 2, rowsTop - body.top - 1, TRUE);
    place(IdSortById, body.left, rowsTop, 2 * quarter - 1, sortHeight);
    place(IdSortByPath, body.left + 2 * quarter, rowsTop, width - 2 * quarter - 1, sortHeight);
    const UINT rows[2][4] = { { IdFindPoints, IdRemovePoints, IdMoveUp, IdStakePoint },
        { IdSelectPoint, IdRemoveAll, IdMoveDown, 0 } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            if (rows[r][c] != 0)
                place(rows[r][c], body.left + c * quarter, rowsTop + sortHeight + r * buttonHeight, quarter - 1,
                    buttonHeight);
    Refresh();
}

void CStakingListDlg::SetRequester(CXGDialog* requester)
{
    m_requester = requester;
    InitGrid();
}

// Rebuilds the grid from nothing, so it can run again for each new requester. Without a grid
// window it does nothing.
void CStakingListDlg::InitGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetColumnCount(4);
    m_grid.SetEditable(FALSE);
    // Heading clicks must not sort the rows, because their order is the order of staking. List
    // mode below selects whole rows, which is why OnRemovePoints need test only column 0.
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetListMode(TRUE);
    // The images of an earlier run go before the list is created again. White is the mask colour,
    // so white pixels of the icons are drawn transparent.
    m_images.DeleteImageList();
    CCgPoints::RegisterRowIcons();
    if (m_images.Create(CCgPoints::kRowIconBitmap, 16, 1, RGB(255, 255, 255)))
        m_grid.SetImageList(&m_images);
    m_grid.SetItemText(0, 0, LoadStr(0, "Point ID"));
    m_grid.SetItemText(0, 1, LoadStr(0, "Description"));
    m_grid.SetItemText(0, 2, LoadStr(0, "Staked Status"));
    m_grid.SetItemText(0, 3, LoadStr(0, "Stake Order"));
    if (CStakingList* list = TheStakingList())
        list->FillGrid(&m_grid);
    Refresh();
}

void CStakingListDlg::Refresh()
{
    // The order column stays hidden however the others are widened.
    m_grid.SetColumnWidth(3, 0);
    m_grid.ExpandColumnsToFit(TRUE);
    m_grid.SetColumnWidth(3, 0);
    m_grid.Invalidate();
    UpdateButtons();
}

// Several rows, the heading or an empty selection all give -1. With four points the row count is 5
// and the valid answers are 1 to 4; a selection from row 2 to row 4 gives -1.
int CStakingListDlg::SingleSelectedRow() const
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return -1;
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() != range.GetMaxRow() || range.GetMinRow() < 1
        || range.GetMinRow() >= m_grid.GetRowCount())
        return -1;
    return range.GetMinRow();
}

// Must run after each change of rows or selection, since the buttons do not follow by themselves.
// With three points the row count is 4: row 1 can only move down (1 < 3), row 3 can only move up,
// and row 2 can do both.
void CStakingListDlg::UpdateButtons()
{
    if (GetSafeHwnd() == nullptr || m_grid.GetSafeHwnd() == nullptr)
        return;
    const int rows = m_grid.GetRowCount();
    const CCellRange range = m_grid.GetSelectedCellRange();
    const bool any = range.IsValid() && range.GetMinRow() >= 1;
    const int single = SingleSelectedRow();
    auto enable = [this](UINT id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on ? TRUE : FALSE);
    };
    enable(IdRemoveAll, rows > 1);
    enable(IdRemovePoints, any);
    enable(IdMoveUp, single >= 2);
    enable(IdMoveDown, single >= 1 && single < rows - 1);
    enable(IdStakePoint, single >= 1);
}

void CStakingListDlg::OnGridClick(NMHDR*, LRESULT* result)
{
    UpdateButtons();
    if (result != nullptr)
        *result = 0;
}

void CStakingListDlg::OnFindPoints()
{
    if (CStakingList* list = TheStakingList())
        list->FindPoints(&m_grid);
    Refresh();
}

// Only opens the chooser; the point arrives later in OnPointPicked. On a hand-held the dialog
// hides after the chooser has been shown.
void CStakingListDlg::OnSelectPoint()
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr)
        return;
    frame->ShowPointChooser(1, LoadStr(0, "Select Stake Point"), CString(), &CStakingListDlg::OnPointPicked, 0,
        nullptr);
    if (HandHeld())
        HideModeless();
}

// The chooser is called with 0 first, whatever the answer and even when the dialog is gone. A
// cancelled pick adds nothing, but a hand-held dialog is still shown again at the end, because
// OnSelectPoint hid it.
void CStakingListDlg::OnPointPicked(int code, CCgPoint* point)
{
    if (CKestrelwickApp* app = GetApp())
        if (CMainFrame* frame = app->GetMainFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
            frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    CStakingListDlg* dialog = g_stakingListDlg;
    if (dialog == nullptr)
        return;
    if (code == kPointPicked && point != nullptr) {
        cogo_point_rec record;
        cogo_point_init(&record);
        point->FillCogoPoint(&record);
        CStakingList* list = TheStakingList();
        if (list == nullptr || list->AddPoint(&record, &dialog->m_grid) == 0) {
            CMessageDlg box(dialog->GetCaption());
            box.ShowOk(LoadStr(0, "The selected point already exists in the staking list."));
        }
        dialog->Refresh();
    }
    if (HandHeld())
        dialog->ShowModeless(1);
}

// The range only tells whether a data row is selected at all. The loop then tests each row, so
// rows 2 and 5 can go while 3 and 4 stay. RemovePoint is not given the grid, so the rows are
// filled again once all the removals are done.
void CStakingListDlg::OnRemovePoints()
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() < 1)
        return;
    CMessageDlg ask(GetCaption());
    if (ask.AskBeforeLosing(LoadStr(0, "Remove selected points from the staking list?")) != 1)
        return;
    CStakingList* list = TheStakingList();
    if (list == nullptr)
        return;
    // From the last row up: the rows above keep their numbers meanwhile.
    for (int row = m_grid.GetRowCount() - 1; row >= 1; --row)
        if (m_grid.IsCellSelected(row, 0))
            list->RemovePoint(reinterpret_cast<CCgPoint*>(m_grid.GetItemData(row, 0)));
    list->FillGrid(&m_grid);
    Refresh();
}

void CStakingListDlg::OnRemoveAll()
{
    if (m_grid.GetRowCount() <= 1)
        return;
    CMessageDlg ask(LoadStr(0, "Staking List"));
    if (ask.AskBeforeLosing(LoadStr(0, "Remove all points from the staking list?")) != 1)
        return;
    if (CStakingList* list = TheStakingList()) {
        list->RemoveAll();
        list->FillGrid(&m_grid);
    }
    Refresh();
}

// Repeats the limits of UpdateButtons, so a row at either end stays put even if the call comes
// while a button is still enabled. The column widths do not depend on the order, hence no full
// Refresh.
void CStakingListDlg::Move(int up)
{
    const int row = SingleSelectedRow();
    if (row < 1 || (up != 0 && row < 2) || (up == 0 && row >= m_grid.GetRowCount() - 1))
        return;
    if (CStakingList* list = TheStakingList())
        list->MoveRow(&m_grid, row, up);
    m_grid.Invalidate();
    UpdateButtons();
}

void CStakingListDlg::OnMoveUp() { Move(1); }

void CStakingListDlg::OnMoveDown() { Move(0); }

void CStakingListDlg::OnSortById()
{
    if (CStakingList* list = TheStakingList())
        list->SortById(&m_grid);
    Refresh();
}

// The path needs a starting point, and the single selected row supplies it. With none or several
// selected, the order is left as it was.
void CStakingListDlg::OnSortByPath()
{
    const int row = SingleSelectedRow();
    if (row < 1) {
        CMessageDlg box(GetCaption());
        box.ShowOk(LoadStr(0, "One point must be selected to define the first point to stake."));
        return;
    }
    if (CStakingList* list = TheStakingList())
        list->SortByShortestPath(&m_grid, row);
    Refresh();
}

// The list is switched on and its current order set to this point before the stake bar opens.
// CStkPntDlg::SetDesignPoint later reads that switch, so work handed back to point staking carries
// on in list mode.
void CStakingListDlg::OnStakePoint()
{
    const int row = SingleSelectedRow();
    if (row < 1)
        return;
    auto* point = reinterpret_cast<CCgPoint*>(m_grid.GetItemData(row, 0));
    CStakingList* list = TheStakingList();
    if (point == nullptr || list == nullptr)
        return;
    list->SetUseList(1);
    list->SetCurrentOrder(point->GetStakeOrder());
    cogo_point_rec record;
    cogo_point_init(&record);
    point->FillCogoPoint(&record);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowStakeBar(1, &record, nullptr, 1, 0, 0.0, 0.0);
    HideModeless();
}

// The requester is shown before this dialog hides. With none set, only the base class's closing
// takes place.
void CStakingListDlg::OnCancel()
{
    if (m_requester != nullptr)
        m_requester->ShowModeless(1);
    // Hides the dialog; the main menu comes back.
    CXGDialog::OnCancel();
}
