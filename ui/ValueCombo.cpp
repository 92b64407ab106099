/*
 * Each list text is paired with an integer kept in the item data, which AddItem writes and the
 * select and read methods get back. The full height is measured once, when the window is attached,
 * and the move methods then use it in place of the caller's height. The edit part is taken over at
 * its first colour request and let go when the combo is destroyed.
 */
#include "ui/ValueCombo.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CValueCombo, CComboBox)

BEGIN_MESSAGE_MAP(CValueCombo, CComboBox)
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
END_MESSAGE_MAP()

void CValueCombo::AddItem(CString text, int value)
{
    const int index = AddString(text);
    // Going through DWORD keeps 32 bits without sign extension: -1 is stored as 0xFFFFFFFF and
    // reads back as -1.
    if (index >= 0)
        SetItemData(index, static_cast<DWORD_PTR>(static_cast<DWORD>(value)));
}

int CValueCombo::SelectValue(int value, int exact)
{
    const int count = GetCount();
    if (count == 1) {
        const int result = SetCurSel(0);
        if (m_announced == 0 && GetSafeHwnd()) {
            // Set before sending, so a handler that calls SelectValue again does not cause a
            // second notice. The notice is sent by hand because SetCurSel raises no CBN_SELCHANGE.
            m_announced = 1;
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetSafeHwnd()));
        }
        return result;
    }
    auto valueAt = [&](int i) { return static_cast<int>(static_cast<DWORD>(GetItemData(i))); };
    if (exact == 1) {
        for (int i = 0; i < count; ++i)
            if (valueAt(i) == value)
                return SetCurSel(i);
        return CB_ERR;
    }
    int best = 0;
    long long bestDifference = -1;
    for (int i = 0; i < count; ++i) {
        const long long difference = std::llabs(static_cast<long long>(valueAt(i)) - value);
        // The strict comparison keeps the earlier item on a tie: with values 10 and 20, asking for
        // 15 selects 10.
        if (bestDifference < 0 || difference < bestDifference) {
            best = i;
            bestDifference = difference;
        }
    }
    return SetCurSel(best);
}

int CValueCombo::GetSelectedValue() const
{
    const int selected = GetCurSel();
    if (selected < 0)
        return CB_ERR;
    return static_cast<int>(static_cast<DWORD>(GetItemData(selected)));
}

CString CValueCombo::GetSelectedText() const
{
    CString text;
    const int selected = GetCurSel();
    if (selected >= 0)
        GetLBText(selected, text);
    return text;
}

BOOL CValueCombo::SetWindowPosFullHeight(
    const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    return SetWindowPos(insertAfter, x, y, width, m_fullHeight, flags);
}

void CValueCombo::MoveWindowFullHeight(int x, int y, int width, int height, BOOL repaint)
{
    MoveWindow(x, y, width, m_fullHeight, repaint);
}

void CValueCombo::MoveToRect(LPRECT rect, BOOL repaint)
{
    if (rect == nullptr)
        return;
    // The caller's rectangle is changed too: top 10 and full height 120 give bottom 130.
    rect->bottom = rect->top + m_fullHeight;
    MoveWindow(rect, repaint);
}

void CValueCombo::PreSubclassWindow()
{
    if (m_fullHeight == 0 && GetSafeHwnd()) {
        CRect dropped;
        GetDroppedControlRect(&dropped);
        CRect window;
        GetWindowRect(&window);
        m_fullHeight = dropped.Height() + window.Height();
    }
    CComboBox::PreSubclassWindow();
}

HBRUSH CValueCombo::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (ctlColor == CTLCOLOR_EDIT && wnd && m_edit.GetSafeHwnd() == nullptr) {
        m_edit.SubclassWindow(wnd->GetSafeHwnd());
        m_edit.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }
    return CComboBox::OnCtlColor(dc, wnd, ctlColor);
}

void CValueCombo::OnDestroy()
{
    // WM_DESTROY reaches the combo before its child windows go, so the edit can still be detached
    // here.
    if (m_edit.GetSafeHwnd())
        m_edit.UnsubclassWindow();
    CComboBox::OnDestroy();
}

void CValueCombo::OnDropDown()
{
    // Posted, not sent: this notice comes before the list is visible, and the scroll should follow
    // its opening.
    if (m_topIndex >= 0)
        PostMessage(CB_SETTOPINDEX, static_cast<WPARAM>(m_topIndex), 0);
}
