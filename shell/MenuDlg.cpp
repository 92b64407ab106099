/*
 * Runs a page of entries as a modal dialog and reports which one was picked. The caller adds
 * entries, calls Run and then asks for the picked index; in between, OnInitDialog makes the button
 * pane and the first paint places it. A pick from the pane is noted in m_picked and ends the page
 * by a posted message, while the bottom buttons end it directly. On these ways out the pane is
 * destroyed before the dialog ends.
 */
#include "shell/MenuDlg.h"

#include "shell/KestrelwickApp.h"
#include "shell/MenuButtonPane.h"
#include "shell/MenuIcons.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeMenuTemplate()
{
    DialogTemplate t;
    t.id = CMenuDlg::IDD;
    t.cx = 195;
    t.cy = 138;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMenuTemplate);

// Posted to the page to end it after the pick's handler has returned.
constexpr UINT kEndPageMessage = WM_APP + 0x123;

} // namespace

BEGIN_MESSAGE_MAP(CMenuDlg, CXGDialog)
ON_WM_PAINT()
ON_MESSAGE(kEndPageMessage, OnEndPage)
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CMenuDlg::CMenuDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CMenuDlg::~CMenuDlg()
{
    DestroyPane();
}

// The three lists grow together and share one index, so an entry must never be added to just one
// of them.
int CMenuDlg::AddEntry(const CString& text, int callerIndex, int iconId)
{
    m_texts.push_back(text);
    m_indexes.push_back(callerIndex);
    m_icons.push_back(iconId);
    return GetEntryCount() - 1;
}

CString CMenuDlg::GetEntryText(int listIndex) const
{
    return listIndex >= 0 && listIndex < GetEntryCount() ? m_texts[static_cast<size_t>(listIndex)]
                                                         : CString();
}

int CMenuDlg::GetEntryIcon(int listIndex) const
{
    return listIndex >= 0 && listIndex < GetEntryCount() ? m_icons[static_cast<size_t>(listIndex)] : 0;
}

int CMenuDlg::Run(int bottomButtons)
{
    m_bottomButtons = bottomButtons;
    // Cleared for each run, since PickEntry refuses picks while it is set.
    m_ending = 0;
    return DoModal();
}

// Translates the place in the list into the number the caller gave to AddEntry.
int CMenuDlg::GetPickedIndex() const
{
    return m_picked >= 0 && m_picked < GetEntryCount() ? m_indexes[static_cast<size_t>(m_picked)] : -1;
}

// The first valid pick wins: once m_ending is set, a second click or key before the posted message
// arrives changes nothing.
void CMenuDlg::PickEntry(int listIndex)
{
    if (listIndex < 0 || listIndex >= GetEntryCount() || m_ending)
        return;
    m_picked = listIndex;
    m_ending = 1;
    PostMessage(kEndPageMessage, 0, 0);
}

LRESULT CMenuDlg::OnEndPage(WPARAM, LPARAM)
{
    DestroyPane();
    EndDialog(Picked);
    return 0;
}

// The wheel scrolls the entries wherever the focus is on the page (a
// bottom button has it at first).
BOOL CMenuDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (m_pane && m_pane->GetSafeHwnd() != nullptr)
        return m_pane->OnMouseWheel(flags, delta, point);
    return FALSE;
}

// MapPosition has no inverse, so the positions are searched for the one that shows this entry.
CToolButton* CMenuDlg::GetEntryButton(int listIndex) const
{
    if (!m_pane)
        return nullptr;
    for (int p = 0; p < GetEntryCount(); ++p)
        if (m_pane->MapPosition(p) == listIndex)
            return m_pane->GetButtonAt(p);
    return nullptr;
}

// Can be called more than once, as happens when the page has ended and its destructor runs: the
// second call finds no pane.
void CMenuDlg::DestroyPane()
{
    if (!m_pane)
        return;
    if (m_pane->GetSafeHwnd() != nullptr)
        m_pane->DestroyWindow();
    m_pane.reset();
}

BOOL CMenuDlg::OnInitDialog()
{
    RegisterMenuIcons();
    if (m_bottomButtons == 0)
        SetButtonLayout(2);
    if (CKestrelwickApp* app = GetApp())
        SetBoldButtons(app->GetLargeFont());
    CXGDialog::OnInitDialog();
    ShowSoftInputPanel(0);
    // The pane starts hidden and without its final size; m_rearrange makes the next paint place
    // and show it.
    m_pane = std::make_unique<CMenuButtonPane>(this);
    m_rearrange = 1;
    return TRUE;
}

void CMenuDlg::OnPaint()
{
    if (m_rearrange == 1 && m_pane && m_pane->GetSafeHwnd() != nullptr) {
        CRect r;
        GetClientRect(&r);
        ArrangeFrame(r);
        r.bottom -= 1;
        // Leaves 3 pixels free at either side and 2 above. Showing the pane only now means its
        // first paint, which makes the buttons, already sees this size.
        m_pane->SetWindowPos(nullptr, r.left + 3, r.top + 2, r.Width() - 6, r.Height() - 4,
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        m_rearrange = 0;
    }
    Default();
}

void CMenuDlg::OnOK()
{
    DestroyPane();
    CXGDialog::OnOK();
}

void CMenuDlg::OnCancel()
{
    DestroyPane();
    CXGDialog::OnCancel();
}

BOOL CMenuDlg::PreTranslateMessage(MSG* msg)
{
    // Keys are caught here as well as in the pane, so they work with the focus on a bottom button.
    // Without a pane they go to the base class.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_HOTKEY) && m_pane) {
        if (m_pane->HandleShortcutKey(static_cast<UINT>(msg->wParam)) == 1)
            return TRUE;
        // Escape leaves the page as its second bottom button does.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            OnCancel();
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(msg);
}
