/*
 * Runs a three-page search form over the project's points and either selects the hits in a grid or
 * gives them stake orders. SetSearchTarget must be called before each run, because OnOK chooses
 * the search from it. OnOK works in a fixed order: texts into members, the range into the
 * cogo_range parser, the bounds into axis limits, then the walk over the points, where MatchPoint
 * relies on all of these. Turning a page only changes which controls show, so criteria on hidden
 * pages still count. Layout is deferred: ShowPage requests it and OnPaint carries it out.
 */
#include "measure/CFindPointDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_range.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/CStakingList.h"
#include "platform/grid/GridCtrl.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <memory>

namespace {

// The eight criterion edits, in the order of the dialog's texts.
constexpr UINT kEditIds[8] = {
    CFindPointDlg::IDC_RANGE,
    CFindPointDlg::IDC_FIRST_MIN,
    CFindPointDlg::IDC_FIRST_MAX,
    CFindPointDlg::IDC_SECOND_MIN,
    CFindPointDlg::IDC_SECOND_MAX,
    CFindPointDlg::IDC_ELEVATION_MIN,
    CFindPointDlg::IDC_ELEVATION_MAX,
    CFindPointDlg::IDC_SEARCH,
};

// The position is the page number, shared with PagePointId and its siblings, m_pageButtons and
// PageControls.
constexpr UINT kPageIds[3] = {
    CFindPointDlg::IDC_PAGE_ID,
    CFindPointDlg::IDC_PAGE_COORDINATE,
    CFindPointDlg::IDC_PAGE_DESCRIPTION,
};

// The controls each page shows.
const std::vector<UINT>& PageControls(int page)
{
    // Built once, on the first call. The index is not checked, so page must be 0 to 2.
    // ArrangeControls shows and hides just the controls listed here: a new criterion control left
    // out of the lists would stay visible on every page.
    static const std::vector<UINT> pages[3] = {
        { CFindPointDlg::IDC_ID_GROUP, CFindPointDlg::IDC_RANGE_LABEL, CFindPointDlg::IDC_RANGE,
            CFindPointDlg::IDC_RANGE_HINT },
        { CFindPointDlg::IDC_COORDINATE_GROUP, CFindPointDlg::IDC_MINIMUM_LABEL, CFindPointDlg::IDC_MAXIMUM_LABEL,
            CFindPointDlg::IDC_FIRST_LABEL, CFindPointDlg::IDC_FIRST_MIN, CFindPointDlg::IDC_FIRST_MAX,
            CFindPointDlg::IDC_SECOND_LABEL, CFindPointDlg::IDC_SECOND_MIN, CFindPointDlg::IDC_SECOND_MAX,
            CFindPointDlg::IDC_ELEVATION_LABEL, CFindPointDlg::IDC_ELEVATION_MIN,
            CFindPointDlg::IDC_ELEVATION_MAX },
        { CFindPointDlg::IDC_DESCRIPTION_GROUP, CFindPointDlg::IDC_SEARCH_LABEL, CFindPointDlg::IDC_SEARCH,
            CFindPointDlg::IDC_CASE_SENSITIVE, CFindPointDlg::IDC_WHOLE_WORD },
    };
    return pages[page];
}

DialogTemplate MakeFindPointTemplate(UINT id, int cx, int cy)
{
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // Placed by the paint handler; the template only names the controls
    // (side by side, so that none covers another before then).
    int index = 0;
    // Lays the controls on a grid of four columns. The sixth one (index 5) lands in column 1, row
    // 1, at x 36, y 12; being 34 by 10 in a 36 by 12 cell, it touches no neighbour.
    auto add = [&](const char* cls, const char* text, UINT control, DWORD style) {
        t.AddItem(cls, text, control, (index % 4) * 36, (index / 4) * 12, 34, 10, style);
        ++index;
    };
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    add("Button", "Point ID", CFindPointDlg::IDC_PAGE_ID, BS_OWNERDRAW | WS_TABSTOP);
    add("Button", "Coordinate", CFindPointDlg::IDC_PAGE_COORDINATE, BS_OWNERDRAW | WS_TABSTOP);
    add("Button", "Description", CFindPointDlg::IDC_PAGE_DESCRIPTION, BS_OWNERDRAW | WS_TABSTOP);
    add("Button", "Point ID Criteria", CFindPointDlg::IDC_ID_GROUP, BS_GROUPBOX);
    add("Static", "Range", CFindPointDlg::IDC_RANGE_LABEL, SS_LEFT);
    add("Edit", "", CFindPointDlg::IDC_RANGE, edit);
    add("Static", "Example: 1-10, 15, 20..50", CFindPointDlg::IDC_RANGE_HINT, SS_LEFT);
    add("Button", "Coordinate Criteria", CFindPointDlg::IDC_COORDINATE_GROUP, BS_GROUPBOX);
    add("Static", "Minimum", CFindPointDlg::IDC_MINIMUM_LABEL, SS_LEFT);
    add("Static", "Maximum", CFindPointDlg::IDC_MAXIMUM_LABEL, SS_LEFT);
    // The axis labels start empty because their wording comes from the unit settings; OnInitDialog
    // fills them in.
    add("Static", "", CFindPointDlg::IDC_FIRST_LABEL, SS_LEFT);
    add("Edit", "", CFindPointDlg::IDC_FIRST_MIN, edit);
    add("Edit", "", CFindPointDlg::IDC_FIRST_MAX, edit);
    add("Static", "", CFindPointDlg::IDC_SECOND_LABEL, SS_LEFT);
    add("Edit", "", CFindPointDlg::IDC_SECOND_MIN, edit);
    add("Edit", "", CFindPointDlg::IDC_SECOND_MAX, edit);
    add("Static", "", CFindPointDlg::IDC_ELEVATION_LABEL, SS_LEFT);
    add("Edit", "", CFindPointDlg::IDC_ELEVATION_MIN, edit);
    add("Edit", "", CFindPointDlg::IDC_ELEVATION_MAX, edit);
    add("Button", "Description Criteria", CFindPointDlg::IDC_DESCRIPTION_GROUP, BS_GROUPBOX);
    add("Static", "Search String", CFindPointDlg::IDC_SEARCH_LABEL, SS_LEFT);
    add("Edit", "", CFindPointDlg::IDC_SEARCH, edit);
    add("Button", "Case sensitive", CFindPointDlg::IDC_CASE_SENSITIVE, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("Button", "Match whole word", CFindPointDlg::IDC_WHOLE_WORD, BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}

DialogTemplate MakeLandscapeTemplate() { return MakeFindPointTemplate(CFindPointDlg::IDD_LANDSCAPE, 212, 130); }
DialogTemplate MakePortraitTemplate() { return MakeFindPointTemplate(CFindPointDlg::IDD_PORTRAIT, 150, 180); }
KW_REGISTER_DIALOG_TEMPLATE(MakeLandscapeTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakePortraitTemplate);

// Both ends are inclusive: with 100 and 200, the values 100 and 200 pass and 200.01 does not. With
// the maximum left empty, 5000 passes as well. A minimum above the maximum lets nothing through.
bool InBounds(double value, double minimum, double maximum)
{
    // A single bound does not filter the axis.
    if (minimum == cogo_no_value || maximum == cogo_no_value)
        return true;
    return minimum <= value && value <= maximum;
}

} // namespace

BEGIN_MESSAGE_MAP(CFindPointDlg, CXGDialog)
ON_BN_CLICKED(CFindPointDlg::IDC_PAGE_ID, OnPagePointId)
ON_BN_CLICKED(CFindPointDlg::IDC_PAGE_COORDINATE, OnPageCoordinate)
ON_BN_CLICKED(CFindPointDlg::IDC_PAGE_DESCRIPTION, OnPageDescription)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_RANGE, OnEditKillFocus)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_FIRST_MIN, OnEditKillFocus)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_FIRST_MAX, OnEditKillFocus)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_SECOND_MIN, OnEditKillFocus)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_SECOND_MAX, OnEditKillFocus)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_ELEVATION_MIN, OnEditKillFocus)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_ELEVATION_MAX, OnEditKillFocus)
ON_EN_KILLFOCUS(CFindPointDlg::IDC_SEARCH, OnEditKillFocus)
ON_WM_PAINT()
END_MESSAGE_MAP()

CFindPointDlg::CFindPointDlg(UINT templateId, CWnd* parent)
    : CXGDialog(templateId, parent)
{
}

CFindPointDlg::~CFindPointDlg() = default;

// The grid is borrowed, not owned, and must live until the run ends. For the staking list
// nextStakeOrder must be above 0, or OnOK searches nothing. The number moves on during the search:
// starting at 5 with three points added, GetNextStakeOrder gives 8.
void CFindPointDlg::SetSearchTarget(int kind, CGridCtrl* grid, int nextStakeOrder)
{
    m_kind = kind;
    m_grid = grid;
    m_nextStakeOrder = nextStakeOrder;
}

BOOL CFindPointDlg::OnInitDialog()
{
    SetCaption(LoadStr(28983, "Find Point Records"));
    SetButtonLayout(1);
    SetButton1(LoadStr(28984, "Find"));
    CXGDialog::OnInitDialog();

    const char* tips[3] = { "Find by Point ID", "Find by Coordinate Range", "Find by Description" };
    for (int i = 0; i < 3; ++i) {
        m_pageButtons[i].SubclassDlgItem(kPageIds[i], this);
        m_pageButtons[i].Configure(this, kPageIds[i], 0, tips[i], TRUE, TRUE, 13, FALSE);
    }
    // Has to follow the subclassing above, since ShowPage skips buttons that have no window yet.
    ShowPage();
    for (int i = 0; i < 8; ++i) {
        m_edits[i].SubclassDlgItem(kEditIds[i], this);
        m_edits[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }

    // Zero only until the first opening, so even a cancelled run brings up the question next time.
    // Answer 1 clears the texts and both check boxes; any other answer keeps them. The page stays
    // as it was either way.
    if (m_hasRun) {
        if (CMessageDlg(GetCaption(), this).AskBeforeLosing(LoadStr(28985, "Reset search parameters?")) == 1) {
            for (CString* text : { &m_range, &m_firstMin, &m_firstMax, &m_secondMin, &m_secondMax, &m_elevationMin,
                     &m_elevationMax, &m_search })
                text->Empty();
            m_caseSensitive = FALSE;
            m_wholeWord = FALSE;
        }
    }
    m_hasRun = 1;
    // Comes after the possible reset, so the newly created controls show either the emptied or the
    // kept criteria.
    UpdateData(FALSE);

    CKestrelwickApp* app = GetApp();
    if (CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr) {
        SetDlgItemText(IDC_FIRST_LABEL, units->GetAxisLabel(0, 1, 0, -1));
        SetDlgItemText(IDC_SECOND_LABEL, units->GetAxisLabel(1, 1, 0, -1));
        SetDlgItemText(IDC_ELEVATION_LABEL, units->GetAxisLabel(2, 1, 0, -1));
    }
    RequestArrange();
    return TRUE;
}

// Runs in both directions: OnInitDialog sends the members to the controls, OnOK reads them back.
// Bounds travel as text, which keeps an empty field distinct from a typed 0; TakeBounds turns them
// into numbers.
void CFindPointDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_RANGE, m_range);
    DDX_Text(dx, IDC_FIRST_MIN, m_firstMin);
    DDX_Text(dx, IDC_FIRST_MAX, m_firstMax);
    DDX_Text(dx, IDC_SECOND_MIN, m_secondMin);
    DDX_Text(dx, IDC_SECOND_MAX, m_secondMax);
    DDX_Text(dx, IDC_ELEVATION_MIN, m_elevationMin);
    DDX_Text(dx, IDC_ELEVATION_MAX, m_elevationMax);
    DDX_Text(dx, IDC_SEARCH, m_search);
    DDX_Check(dx, IDC_CASE_SENSITIVE, m_caseSensitive);
    DDX_Check(dx, IDC_WHOLE_WORD, m_wholeWord);
}

void CFindPointDlg::ShowPage()
{
    // The window checks here and below allow a call before the dialog exists; the page then shows
    // once it is created.
    for (int i = 0; i < 3; ++i)
        if (m_pageButtons[i].GetSafeHwnd() != nullptr)
            m_pageButtons[i].SetCheck(i == m_page ? TRUE : FALSE);
    RequestArrange();
    // The request alone would wait for the next paint, leaving the old page's controls up;
    // invalidating brings that paint about.
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CFindPointDlg::OnPagePointId()
{
    m_page = PagePointId;
    ShowPage();
}

void CFindPointDlg::OnPageCoordinate()
{
    m_page = PageCoordinate;
    ShowPage();
}

void CFindPointDlg::OnPageDescription()
{
    m_page = PageDescription;
    ShowPage();
}

// Leaving a field takes nothing in: OnOK reads and checks all the texts together.
void CFindPointDlg::OnEditKillFocus()
{
}

bool CFindPointDlg::TakeBounds()
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    // Every limit is opened first, so a bound from an earlier run cannot linger behind a field
    // that is now empty. Without unit settings they stay open and coordinates do not filter.
    m_northMin = m_northMax = m_eastMin = m_eastMax = m_elevMin = m_elevMax = cogo_no_value;
    if (units == nullptr)
        return true;
    bool readable = true;
    // Once a text fails, readable stays false, and the conditions below skip the remaining fields.
    // The user is thus told about one bad bound at a time.
    auto parse = [&](const CString& text) {
        const double value = units->ParseDistance(text, 0, 0);
        readable = readable && value != cogo_no_value;
        return value;
    };
    // Whether the first axis means north or east is up to the unit settings, so the addresses of
    // both limits are passed. The second axis gets the same pair.
    if (!m_firstMin.IsEmpty())
        units->StoreFirstAxis(parse(m_firstMin), nullptr, &m_northMin, &m_eastMin);
    if (readable && !m_firstMax.IsEmpty())
        units->StoreFirstAxis(parse(m_firstMax), nullptr, &m_northMax, &m_eastMax);
    if (readable && !m_secondMin.IsEmpty())
        units->StoreSecondAxis(parse(m_secondMin), nullptr, &m_northMin, &m_eastMin);
    if (readable && !m_secondMax.IsEmpty())
        units->StoreSecondAxis(parse(m_secondMax), nullptr, &m_northMax, &m_eastMax);
    if (readable && !m_elevationMin.IsEmpty())
        units->StoreThirdAxis(parse(m_elevationMin), nullptr, &m_elevMin);
    if (readable && !m_elevationMax.IsEmpty())
        units->StoreThirdAxis(parse(m_elevationMax), nullptr, &m_elevMax);
    return readable;
}

// The criteria are tested one after another and the first failure ends the test; an empty one is
// skipped, so with no criteria at all every non-null point matches.
bool CFindPointDlg::MatchPoint(const CCgPoint* point) const
{
    if (point == nullptr)
        return false;
    // m_range only tells whether there is a range criterion. The test itself uses what
    // cogo_range_parse last took in, so OnOK must have parsed this very text beforehand.
    if (!m_range.IsEmpty() && cogo_range_contains(point->GetName()) == 0)
        return false;
    // Y is the north coordinate and X the east one.
    if (!InBounds(point->GetY(), m_northMin, m_northMax))
        return false;
    if (!InBounds(point->GetX(), m_eastMin, m_eastMax))
        return false;
    if (!InBounds(point->GetZ(), m_elevMin, m_elevMax))
        return false;
    if (!m_search.IsEmpty()) {
        CString code = point->GetCode();
        // Here the search text must equal the entire code: "OAK" accepts "OAK" but not "OAK TREE",
        // which the plain search below would find.
        if (m_wholeWord) {
            const bool same = m_caseSensitive ? code.Compare(m_search) == 0 : code.CompareNoCase(m_search) == 0;
            if (!same)
                return false;
        } else if (m_caseSensitive) {
            if (code.Find(m_search) < 0)
                return false;
        } else {
            // Both sides are upper-cased as local copies, leaving the point's code and the user's
            // text as they were typed.
            CString search = m_search;
            code.MakeUpper();
            search.MakeUpper();
            if (code.Find(search) < 0)
                return false;
        }
    }
    return true;
}

// Expects m_grid to be set, which OnOK checks before calling. Only the selection changes; no point
// is modified.
int CFindPointDlg::SearchGrid()
{
    CCgPoints* points = theLandXmlDocument.GetProjectPoints();
    if (points == nullptr)
        return 0;
    CPointTable& table = points->GetPointTable();
    CPointDatabase* database = GetAppPointDatabase();
    int found = 0;
    int firstRow = -1;
    const int rows = m_grid->GetRowCount();
    const int columns = m_grid->GetColumnCount();
    // Only the matching rows are marked afterwards: clearing the others one
    // cell at a time would cost as much again on a large table.
    m_grid->ResetSelectedRange();
    // Row 0 is left out, and row n of the grid is taken to be row n of the table, so both must be
    // in the same order. A row the table cannot reach counts as no match.
    for (int row = 1; row < rows; ++row) {
        bool match = false;
        if (table.GoToRow(row)) {
            // The row's ID finds the project's point, which holds what the
            // record holds, without reading the whole record.
            CCgPoint* point = database != nullptr ? database->FindPoint(table.GetColumnText(1)) : nullptr;
            if (point != nullptr) {
                match = MatchPoint(point);
            } else {
                // With no database, or an ID it does not know, the record is read into a temporary
                // point that is freed at the end of the row.
                auto listed = std::make_unique<CCgPoint>();
                if (table.ReadRecord(listed.get()))
                    match = MatchPoint(listed.get());
            }
        }
        if (!match)
            continue;
        ++found;
        if (firstRow < 0)
            firstRow = row;
        // The flag is OR-ed in so that the cell's other state bits survive; column 0 is left
        // alone.
        for (int column = 1; column < columns; ++column)
            m_grid->SetItemState(row, column, m_grid->GetItemState(row, column) | GVIS_SELECTED);
    }
    // Row numbers of hits start at 1, so the initial -1 means nothing was found and the view stays
    // where it is.
    if (firstRow > 0)
        m_grid->EnsureVisible(firstRow, 0);
    m_grid->Invalidate();
    return found;
}

// Numbers the matches in the order of the point map, starting at m_nextStakeOrder, and saves each
// one before going on to the next.
int CFindPointDlg::SearchProjectPoints()
{
    CCgPoints* points = theLandXmlDocument.GetProjectPoints();
    if (points == nullptr)
        return 0;
    int found = 0;
    bool controlMet = false;
    // Flushing is held back for the batch and has to be turned on again below, which is why a
    // failure leaves the loop with break and not with return.
    points->SetAutoFlush(0);
    // The map is walked in place: copying each of its IDs out cost more
    // than the test itself on a large project.
    for (const auto& entry : points->GetPointMap()) {
        CCgPoint* point = entry.second;
        // A stake order other than 0 means the point is already on the list. That check comes
        // first, before the costlier match.
        if (point == nullptr || point->GetStakeOrder() != 0 || !MatchPoint(point))
            continue;
        // A control point keeps its role: it is left out, not counted.
        if (point->GetRole() == CStakingList::kRoleControl) {
            controlMet = true;
            continue;
        }
        // The role's value alone could not tell a point without a role from one that has it, so
        // both are remembered for the way back.
        const bool hadRole = point->HasRole();
        const int role = point->GetRole();
        point->SetRole(2);
        point->SetStakeOrder(m_nextStakeOrder);
        if (points->SavePoint(point) != 1) {
            // The table refused the record (and said why): the point goes
            // back to what its record holds, and the batch stops rather than
            // repeat the refusal for every further point.
            point->SetStakeOrder(0);
            if (hadRole)
                point->SetRole(role);
            else
                point->ClearRole();
            break;
        }
        // Advances only after a successful save, so no number is skipped: starting at 5, with the
        // third save refused, orders 5 and 6 are used, 7 remains next and two points are counted.
        ++m_nextStakeOrder;
        ++found;
    }
    points->SetAutoFlush(1);
    // Shown once after the loop, however many control points were met.
    if (controlMet)
        CStakingList::ShowControlPointRefused();
    return found;
}

void CFindPointDlg::OnOK()
{
    UpdateData(TRUE);
    CString range = m_range;
    // Works on a copy, so "1-10, 15" reaches the parser without its comma while m_range keeps the
    // typed text for the next run.
    range.Replace(',', ' ');
    cogo_range_parse(0, range);
    // Leaves the dialog open with all texts in place; the search has not started and the earlier
    // count still stands.
    if (!TakeBounds())
        return;

    // Stays 0 when the target has no grid or no valid stake order; the message then reports no
    // records.
    m_found = 0;
    {
        // The block ends before the message is shown, so the wait cursor is gone by then.
        CWaitCursor wait;
        if (m_kind == FindTargetPointList && m_grid != nullptr)
            m_found = SearchGrid();
        else if (m_kind == FindTargetStakingList && m_nextStakeOrder > 0)
            m_found = SearchProjectPoints();
    }
    CString text;
    text.Format(LoadFormatStr(28986, "Found %d records."), m_found);
    CMessageDlg(GetCaption(), this).ShowContinue(text);
    // IDOK comes back even when nothing matched; callers tell the difference by GetFoundCount.
    EndDialog(IDOK);
}

// The controls are not read here, so criteria typed in this run are dropped, while a reset
// confirmed at opening and the chosen page remain.
void CFindPointDlg::OnCancel()
{
    CXGDialog::OnCancel();
}

void CFindPointDlg::ArrangeControls()
{
    CRect content;
    GetClientRect(&content);
    ArrangeFrame(content);
    // Clears the request, so later paints do not lay everything out again until another one is
    // made.
    m_rearrange = 0;
    const int width = content.Width();
    // The last button takes the rounding remainder: a width of 320 gives 106, 106 and 108.
    const int third = width / 3;
    for (int i = 0; i < 3; ++i)
        if (m_pageButtons[i].GetSafeHwnd() != nullptr)
            m_pageButtons[i].MoveWindow(content.left + i * third, content.top, i == 2 ? width - 2 * third : third,
                28, TRUE);
    const CRect group(content.left + 4, content.top + 32, content.right - 4, content.bottom - 4);
    // Positions are relative to the group box, and an id without a control is passed over.
    auto place = [&](UINT id, int x, int y, int cx, int cy) {
        if (CWnd* control = GetDlgItem(id))
            control->MoveWindow(group.left + x, group.top + y, cx, cy, TRUE);
    };
    const int inner = group.Width() - 16;
    // The three group boxes share one rectangle, which works because only the current page's box
    // is shown.
    for (UINT id : { IDC_ID_GROUP, IDC_COORDINATE_GROUP, IDC_DESCRIPTION_GROUP })
        place(id, 0, 0, group.Width(), group.Height());
    // Point ID.
    place(IDC_RANGE_LABEL, 8, 20, inner, 16);
    place(IDC_RANGE, 8, 38, inner, 22);
    place(IDC_RANGE_HINT, 8, 64, inner, 16);
    // Coordinates: a label column and the two bound columns.
    const int labelWidth = inner * 30 / 100;
    const int column = (inner - labelWidth - 8) / 2;
    const int minX = 8 + labelWidth + 4;
    const int maxX = minX + column + 4;
    place(IDC_MINIMUM_LABEL, minX, 18, column, 16);
    place(IDC_MAXIMUM_LABEL, maxX, 18, column, 16);
    const UINT rows[3][3] = {
        { IDC_FIRST_LABEL, IDC_FIRST_MIN, IDC_FIRST_MAX },
        { IDC_SECOND_LABEL, IDC_SECOND_MIN, IDC_SECOND_MAX },
        { IDC_ELEVATION_LABEL, IDC_ELEVATION_MIN, IDC_ELEVATION_MAX },
    };
    for (int row = 0; row < 3; ++row) {
        // Rows fall at 36, 62 and 88; at a height of 22 that leaves a gap of 4. Labels sit 3 lower
        // to line up with the text in the edits.
        const int y = 36 + row * 26;
        place(rows[row][0], 8, y + 3, labelWidth, 16);
        place(rows[row][1], minX, y, column, 22);
        place(rows[row][2], maxX, y, column, 22);
    }
    // Description.
    place(IDC_SEARCH_LABEL, 8, 20, inner, 16);
    place(IDC_SEARCH, 8, 38, inner, 22);
    place(IDC_CASE_SENSITIVE, 8, 66, inner, 18);
    place(IDC_WHOLE_WORD, 8, 88, inner, 18);

    // No control is on two pages, so each gets exactly one show or hide here and the order of the
    // pages does not matter.
    for (int page = 0; page < 3; ++page)
        for (UINT id : PageControls(page))
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(page == m_page ? SW_SHOW : SW_HIDE);
}

// Arranging comes first so that the paint shows the new layout. Default must still run in either
// case: it does the actual painting and marks the window as painted, without which paint messages
// would keep coming.
void CFindPointDlg::OnPaint()
{
    if (IsArrangeRequested())
        ArrangeControls();
    Default();
}
