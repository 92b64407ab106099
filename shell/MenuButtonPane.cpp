/*
 * Shows a menu page's entries as buttons and turns clicks and quick keys into picks on the owning
 * page. The window is made in the constructor, but the buttons wait for the first paint, when the
 * pane has its size; a later change of size only asks for a new layout. Two numberings run through
 * the code: a position is a button's place on screen and its command id, a list index is the
 * entry's place in the page's list, and MapPosition leads from the first to the second. Layout
 * records the unscrolled top of each button, and scrolling places buttons from those tops.
 */
#include "shell/MenuButtonPane.h"

#include "platform/base/DateTime.h"
#include "shell/KestrelwickApp.h"
#include "shell/MenuDlg.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakePaneTemplate()
{
    DialogTemplate t;
    t.id = CMenuButtonPane::IDD;
    t.cx = 186;
    t.cy = 235;
    // Its entries stand in the page's Tab order: a page without number
    // keys is picked from by Tab and Enter alone.
    t.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL;
    t.fontFace = "Tahoma";
    t.AddItem("ScrollBar", "", CMenuButtonPane::IDC_SCROLL, 176, 0, 10, 235, SBS_VERT);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePaneTemplate);

// One row takes 36 pixels: 35 of button and 1 of gap.
constexpr int kStep = CMenuButtonPane::ButtonHeight + 1;
// A drag of the thumb this soon after the pane was made is the tail of the
// tap that opened the page.
constexpr DWORD kThumbGraceMs = 120;

} // namespace

BEGIN_MESSAGE_MAP(CMenuButtonPane, CDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CMenuButtonPane::CMenuButtonPane(CMenuDlg* owner)
    : m_owner(owner)
    , m_createdTick(GetTickCount())
{
    // If the window cannot be created the object still exists without one, which is why the page
    // tests GetSafeHwnd before using the pane.
    if (CDialog::Create(IDD, owner)) {
        SetDlgCtrlID(static_cast<int>(IDD));
        m_scrollBar.SubclassDlgItem(IDC_SCROLL, this);
    }
}

CMenuButtonPane::~CMenuButtonPane()
{
    // The window goes here, while the button objects still exist; the members are destroyed after
    // this body.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// Positions run across the rows, while list indexes run down the left column and then down the
// right. With 7 entries that do not fit one column, k is 4: positions 0, 1, 2, 3 show entries 0,
// 4, 1, 5, and position 6 shows entry 3. When one column fits, or two columns were not asked for,
// position and index are the same.
int CMenuButtonPane::MapPosition(int position, int count, int height, int twoColumns)
{
    if (height >= count * kStep + 1 || twoColumns != 1)
        return position;
    const int k = (count + 1) / 2;
    return position % 2 == 0 ? position / 2 : k + (position - 1) / 2;
}

int CMenuButtonPane::MapPosition(int position) const
{
    CRect r;
    GetClientRect(&r);
    return MapPosition(position, m_owner->GetEntryCount(), r.Height(), m_owner->GetTwoColumns());
}

// Null stands both for a position outside the list and for a button that could not be created.
CToolButton* CMenuButtonPane::GetButtonAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(position)].get();
}

// Runs at the first paint and not in the constructor, because the entry shown at a position
// depends on the pane's height.
void CMenuButtonPane::CreateButtons()
{
    const int count = m_owner->GetEntryCount();
    CKestrelwickApp* app = GetApp();
    const BOOL bold = app != nullptr && app->GetLargeFont() == 1;
    // An empty rectangle will do: LayOutButtons gives the real place and size.
    const CRect start(0, 1, 0, 1);
    for (int p = 0; p < count; ++p) {
        const int i = MapPosition(p);
        int icon = m_owner->GetEntryIcon(i);
        // Number icons replace the entries' own. They follow the list index, as the keys do: index
        // 9 gets 2560 + 9, the icon for A. From index 12 on there is no key and no icon.
        if (m_owner->GetNumberedShortcuts() == 1)
            icon = i <= 11 ? static_cast<int>(IconFirstNumber) + i : 0;
        // The command id is built from the position p, not from the list index i, so OnCommand has
        // to map it back.
        std::unique_ptr<CToolButton> button(
            CToolButton::Create(this, CMenuDlg::IdFirstEntry + static_cast<UINT>(p), &start,
                static_cast<UINT>(icon), CString(), FALSE, TRUE, 13, bold, TRUE));
        if (button) {
            button->SetWindowText(m_owner->GetEntryText(i));
            button->SetAlign(CImageButton::AlignIconLeft, TRUE);
            // The pane hears of the focus coming to an entry (by Tab or an
            // arrow key) and scrolls it into view: Enter picks what is seen.
            button->ModifyStyle(0, BS_NOTIFY);
        }
        // A null is stored too, so that the place in the vector stays equal to the position.
        m_buttons.push_back(std::move(button));
    }
    m_buttonsCreated = 1;
}

// Tries three arrangements in turn: one centred column, two centred columns, and two columns with
// the scroll bar. The buttons must exist already, as their number sets the number of rows.
void CMenuButtonPane::LayOutButtons()
{
    CRect r;
    GetClientRect(&r);
    const int count = static_cast<int>(m_buttons.size());
    const int h = ButtonHeight;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_restingTops.assign(static_cast<size_t>(count), 0);
    auto place = [&](int p, int x, int y, int w) {
        m_restingTops[static_cast<size_t>(p)] = y;
        if (CToolButton* button = GetButtonAt(p))
            button->SetWindowPos(nullptr, x, y, w, h, flags);
    };
    m_scrolling = 0;
    // This is the same test as in MapPosition and the two must change together, or the buttons
    // would show entries in an order that does not suit the columns.
    if (count * kStep + 1 <= r.Height()) {
        m_scrollBar.ShowWindow(SW_HIDE);
        const int w = static_cast<int>(0.75 * r.Width());
        const int x = r.left + (r.Width() - w) / 2;
        // The last button needs no gap below it, hence the minus 1: five entries take 179 pixels,
        // and in a pane 300 high the first starts at 60.
        int y = r.top + (r.Height() - (count * kStep - 1)) / 2;
        for (int p = 0; p < count; ++p, y += kStep)
            place(p, x, y, w);
        m_layoutNeeded = 0;
        return;
    }
    // An odd entry takes a row of its own: 7 entries make 4 rows, which need 145 pixels.
    const int k = (count + 1) / 2;
    int top;
    if (k * kStep + 1 <= r.Height()) {
        m_scrollBar.ShowWindow(SW_HIDE);
        top = r.top + (r.Height() - (k * kStep - 1)) / 2;
    } else {
        m_scrolling = 1;
        CRect bar;
        m_scrollBar.GetWindowRect(&bar);
        const int s = bar.Width();
        m_scrollBar.SetWindowPos(nullptr, r.right - s - 1, r.top, s, r.Height() - 1, flags);
        m_scrollBar.ShowWindow(SW_SHOW);
        // The columns share what is left beside the scroll bar, so no button lies under it.
        r.right -= s + 1;
        top = r.top + 1;
    }
    // The right column takes what the left one leaves. In a width of 200 the left button covers 1
    // to 99 and the right one 101 to 198, with one free pixel at the edges and between them.
    const int w = static_cast<int>(0.5 * r.Width()) - 1;
    const int x2 = r.left + w + 2;
    int y = top;
    for (int p = 0; p < count; ++p) {
        if (p % 2 == 0) {
            place(p, r.left + 1, y, w);
        } else {
            place(p, x2, y, r.right - x2 - 1);
            // The row ends with its right-hand button, so after an odd count y still stands on the
            // last row.
            y += kStep;
        }
    }
    if (m_scrolling) {
        // An odd count adds the row that the loop did not step past. For 11 entries starting at 1,
        // y ends at 181 and the content at 217.
        const int contentBottom = (count % 2 == 1 ? y + kStep : y) - 1 + 1;
        m_scrollArea = r;
        m_scrollRect = r;
        m_scrollRect.top = -contentBottom;
        SCROLLINFO info {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // The range counts from 0, hence the minus 1. With content of 217 and an area of 200, nMax
        // is 216 and the furthest position is 216 - 200 + 1 = 17.
        info.nMax = contentBottom - m_scrollArea.top - 1;
        info.nPage = static_cast<UINT>(m_scrollArea.Height());
        info.nPos = 0;
        m_scrollBar.SetScrollInfo(&info, TRUE);
        // The buttons have just been placed at rest, so the remembered position must return to 0
        // with the bar's.
        m_lastScrollPos = 0;
    }
    m_layoutNeeded = 0;
}

void CMenuButtonPane::OnPaint()
{
    // Creation comes before layout, because the layout works on the button list; both come before
    // the default painting.
    if (!m_buttonsCreated)
        CreateButtons();
    if (m_layoutNeeded == 1)
        LayOutButtons();
    Default();
}

void CMenuButtonPane::OnSize(UINT, int, int)
{
    // The page follows the program's window to another size: the entries
    // are laid out again for it at the next paint.
    Default();
    m_layoutNeeded = 1;
}

void CMenuButtonPane::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar == nullptr || bar->GetSafeHwnd() != m_scrollBar.GetSafeHwnd()) {
        Default();
        return;
    }
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    m_scrollBar.GetScrollInfo(&info, SIF_ALL);
    int pos = info.nPos;
    switch (code) {
    case SB_LINEUP:
        pos -= kStep;
        break;
    case SB_LINEDOWN:
        pos += kStep;
        break;
    case SB_PAGEUP:
        pos -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        pos += static_cast<int>(info.nPage);
        break;
    case SB_THUMBPOSITION:
        pos = static_cast<int>(position);
        break;
    case SB_THUMBTRACK:
        // The unsigned difference stays right when the tick count wraps round to 0.
        if (GetTickCount() - m_createdTick > kThumbGraceMs)
            pos = static_cast<int>(position);
        break;
    default:
        break;
    }
    // The position may lie outside the range here, such as -36 after a line up from the top;
    // ScrollTo deals with that.
    ScrollTo(pos);
    Default();
}

void CMenuButtonPane::ScrollTo(int position)
{
    if (m_scrolling != 1)
        return;
    m_scrollBar.SetScrollPos(position, TRUE);
    // The bar limits the position to its range, so it is read back: asking for 36 where 17 is the
    // furthest gives 17.
    const int now = m_scrollBar.GetScrollPos();
    if (now == m_lastScrollPos)
        return;
    m_lastScrollPos = now;
    // Every button, those below the visible area too, goes to its resting
    // place less the position, and the pane is drawn again with its
    // buttons: what is drawn where is what a click there picks, and the
    // last entry comes into view.
    for (int p = 0; p < static_cast<int>(m_buttons.size()); ++p) {
        CToolButton* button = GetButtonAt(p);
        if (button == nullptr || button->GetSafeHwnd() == nullptr)
            continue;
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        // Placing from the resting top, not from the present place, keeps repeated scrolling from
        // adding up errors.
        button->SetWindowPos(nullptr, r.left, m_restingTops[static_cast<size_t>(p)] - now, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// With an area from 0 to 200, a button resting at 181 needs its end at 217 in view, so the pane
// scrolls to 17. Going back to the button at 1 then scrolls to 0. A button already in full view
// moves nothing.
void CMenuButtonPane::ScrollIntoView(int position)
{
    if (m_scrolling != 1 || position < 0 || position >= static_cast<int>(m_restingTops.size()))
        return;
    const int top = m_restingTops[static_cast<size_t>(position)];
    // A row rests one pixel below the area's top, as the first does.
    if (top - m_lastScrollPos < m_scrollArea.top + 1)
        ScrollTo(top - m_scrollArea.top - 1);
    else if (top - m_lastScrollPos + ButtonHeight + 1 > m_scrollArea.bottom)
        ScrollTo(top + ButtonHeight + 1 - m_scrollArea.bottom);
}

BOOL CMenuButtonPane::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)point;
    if (m_scrolling != 1)
        return FALSE;
    // A notch of the wheel (120) moves one row, away from the user
    // scrolling up.
    ScrollTo(m_lastScrollPos - delta * kStep / WHEEL_DELTA);
    return TRUE;
}

// Key 1 gives index 0, 9 gives 8 and A to C give 9 to 11. These are list indexes, so they go to
// the page without MapPosition. A key past the end of the list, such as C on a page of six, picks
// nothing but still counts as handled.
int CMenuButtonPane::HandleShortcutKey(UINT key)
{
    if (m_owner->GetNumberedShortcuts() != 1)
        return 0;
    int index = -1;
    if (key >= '1' && key <= '9')
        index = static_cast<int>(key - '1');
    else if (key >= 'A' && key <= 'C')
        index = 9 + static_cast<int>(key - 'A');
    if (index < 0)
        return 0;
    m_owner->PickEntry(index);
    return 1;
}

BOOL CMenuButtonPane::PreTranslateMessage(MSG* msg)
{
    if ((msg->message == WM_KEYDOWN || msg->message == WM_HOTKEY)
        && HandleShortcutKey(static_cast<UINT>(msg->wParam)) == 1)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CMenuButtonPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const int count = m_owner->GetEntryCount();
    // The ids are tested against the number of entries, so commands of other controls go on to the
    // base class.
    if (id >= CMenuDlg::IdFirstEntry && id < CMenuDlg::IdFirstEntry + static_cast<UINT>(count)) {
        const int position = static_cast<int>(id - CMenuDlg::IdFirstEntry);
        // The focus coming to an entry or leaving it picks nothing.
        if (HIWORD(wParam) == BN_SETFOCUS)
            ScrollIntoView(position);
        else if (HIWORD(wParam) != BN_KILLFOCUS)
            m_owner->PickEntry(MapPosition(position));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
