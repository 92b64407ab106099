#include "shell/MenuDlg.h"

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

// Height of an entry's button in pixels.
constexpr int kEntryHeight = 40;

} // namespace

BEGIN_MESSAGE_MAP(CMenuDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMenuDlg::CMenuDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CMenuDlg::~CMenuDlg() = default;

int CMenuDlg::AddEntry(const CString& text, int callerIndex, int iconId)
{
    m_entries.push_back({ text, callerIndex, iconId });
    return static_cast<int>(m_entries.size()) - 1;
}

int CMenuDlg::Run(int bottomButtons)
{
    m_picked = -1;
    SetButtonLayout(bottomButtons == 1 ? 1 : 2);
    return DoModal();
}

int CMenuDlg::GetPickedIndex() const
{
    return m_picked >= 0 ? m_entries[static_cast<size_t>(m_picked)].callerIndex : -1;
}

void CMenuDlg::PickEntry(int listIndex)
{
    if (listIndex < 0 || listIndex >= GetEntryCount())
        return;
    m_picked = listIndex;
    EndDialog(Picked);
}

CToolButton* CMenuDlg::GetEntryButton(int listIndex) const
{
    if (listIndex < 0 || listIndex >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(listIndex)].get();
}

BOOL CMenuDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    m_buttons.clear();
    const CRect empty(0, 0, 0, 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        std::unique_ptr<CToolButton> button(CToolButton::Create(this, IdFirstEntry + static_cast<UINT>(i), &empty,
            entry.iconId > 0 ? static_cast<UINT>(entry.iconId) : 0, CString(), FALSE, TRUE, 16, FALSE, TRUE));
        if (!button)
            continue;
        button->SetWindowText(entry.text);
        button->SetAlign(CImageButton::AlignIconLeft, TRUE);
        m_buttons.push_back(std::move(button));
    }
    if (!m_buttons.empty())
        m_buttons.front()->SetFocus();
    return FALSE;
}

BOOL CMenuDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id >= IdFirstEntry && id < IdFirstEntry + static_cast<UINT>(m_entries.size())
        && HIWORD(wParam) == BN_CLICKED) {
        PickEntry(static_cast<int>(id - IdFirstEntry));
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CMenuDlg::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        int y = client.top + 2;
        for (auto& button : m_buttons) {
            button->SetWindowPos(nullptr, client.left + 2, y, client.Width() - 4, kEntryHeight,
                SWP_NOZORDER | SWP_NOACTIVATE);
            y += kEntryHeight + 2;
        }
        m_rearrange = 0;
    }
    Default();
}
