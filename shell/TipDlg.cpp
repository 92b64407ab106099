/*
 * Shows one tip at a time, chosen by the StartTips number, which is kept in the application and
 * not copied here. Run returns without a dialog when tips are off or none can be read; otherwise
 * ShowCurrentTip brings the number into range and fills the text control. The two standard answers
 * are reused: OK saves the number for the next start and closes, Cancel moves to the next tip and
 * keeps the dialog open.
 */
#include "shell/TipDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"
#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"

IMPLEMENT_DYNAMIC(CTipDlg, CXGDialog)

namespace {

DialogTemplate MakeTipTemplate()
{
    DialogTemplate t;
    t.id = CTipDlg::IDD;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "", CTipDlg::IdTip, 4, 16, 192, 90, SS_LEFT);
    t.AddItem("Button", "Do not show tips again", CTipDlg::IdDontShow, 4, 110, 192, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTipTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CTipDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CTipDlg::IdDontShow, OnDontShow)
END_MESSAGE_MAP()

CTipDlg::CTipDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CTipDlg::~CTipDlg() = default;

std::vector<CString> CTipDlg::SplitTips(const std::string& text)
{
    std::vector<CString> tips;
    size_t start = 0;
    // The bound includes text.size() so that the piece after a final '~' is taken as an empty
    // string. "A~B~~" thus yields four pieces, of which A and B are kept.
    while (start <= text.size()) {
        size_t end = text.find('~', start);
        if (end == std::string::npos)
            end = text.size();
        std::string tip = text.substr(start, end - start);
        size_t first = tip.find_first_not_of("\r\n");
        tip = first == std::string::npos ? std::string() : tip.substr(first);
        if (!tip.empty())
            tips.emplace_back(tip.c_str());
        start = end + 1;
    }
    return tips;
}

int CTipDlg::Run(const CString& folder)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetStartTips() <= 0)
        return 0;
    m_tips.clear();
    CString path = PathJoin(folder, "StartTips.txt");
    // Finds the file under another spelling such as "starttips.txt" where names are
    // case-sensitive; without a match the plain name is tried.
    const CString found = FindFileNoCase(folder, "StartTips.txt");
    if (!found.IsEmpty())
        path = found;
    std::string content;
    if (!ReadWholeFile(path, content))
        return 0;
    // Tips written in UTF-8 read as such; old 8-bit files as they are.
    m_tips = SplitTips(Utf8ToCp1252(content));
    if (m_tips.empty())
        return 0;
    return DoModal();
}

BOOL CTipDlg::OnInitDialog()
{
    SetCaption(LoadStr(24859, "Tip of the Day"));
    SetButtonLayout(1);
    SetButton1(LoadStr(24860, "Continue"));
    // The second button goes on to the next tip: no Cancel cross on it.
    SetButton2(LoadStr(24861, "Show Next Tip"), 0);
    CXGDialog::OnInitDialog();
    RequestArrange();
    Invalidate();
    ShowCurrentTip();
    if (GetButton1() != nullptr)
        GetButton1()->SetFocus();
    return FALSE;
}

void CTipDlg::ShowCurrentTip()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || m_tips.empty())
        return;
    // A number past the end starts over: with 3 tips, 4 becomes 1. The index below relies on this
    // range.
    if (static_cast<int>(m_tips.size()) < app->GetStartTips() || app->GetStartTips() < 1)
        app->SetStartTips(1);
    m_shown = m_tips[static_cast<size_t>(app->GetStartTips() - 1)];
    SetDlgItemText(IdTip, m_shown);
}

void CTipDlg::OnOK()
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        // The number may go one past the last tip, which ShowCurrentTip wraps at the next start.
        // With -1 Run returns before it reads the file.
        app->SetStartTips(m_dontShow ? -1 : app->GetStartTips() + 1);
        app->SaveSettings();
    }
    EndDialog(IDOK);
}

void CTipDlg::OnCancel()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // Changed in the application but not saved here; OnOK saves the number reached.
    app->SetStartTips(app->GetStartTips() + 1);
    ShowCurrentTip();
}

void CTipDlg::OnDontShow()
{
    // An automatic check box toggles before it sends the click, so this reads the new state, which
    // OnOK uses.
    m_dontShow = IsDlgButtonChecked(IdDontShow) ? 1 : 0;
}

void CTipDlg::OnPaint()
{
    if (m_rearrange == 1) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        // The text ends 25 pixels above the bottom and the check box starts 20 above it, leaving a
        // gap of 5.
        if (CWnd* tip = GetDlgItem(IdTip))
            tip->SetWindowPos(nullptr, client.left + 5, client.top + 5, client.Width() - 10, client.Height() - 30,
                SWP_NOZORDER);
        if (CWnd* check = GetDlgItem(IdDontShow))
            check->SetWindowPos(
                nullptr, client.left + 5, client.bottom - 20, client.Width() - 10, 15, SWP_NOZORDER);
        m_rearrange = 0;
    }
    // Passes WM_PAINT on to the window procedure, which validates the window; left invalid, it
    // would be sent the message again and again.
    Default();
}
