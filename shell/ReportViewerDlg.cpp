#include "shell/ReportViewerDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeReportViewerTemplate()
{
    DialogTemplate t;
    t.id = CReportViewerDlg::IDD;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Courier New";
    t.AddItem("Edit", "", CReportViewerDlg::IDC_TEXT, 2, 14, 156, 86,
        WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeReportViewerTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CReportViewerDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CReportViewerDlg::CReportViewerDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CReportViewerDlg::~CReportViewerDlg() = default;

int CReportViewerDlg::Run(const CString& title, const CString& text)
{
    SetCaption(title);
    m_text = text;
    SetButtonLayout(2);
    SetButton2(LoadStr(21942, "Close"));
    return static_cast<int>(DoModal());
}

BOOL CReportViewerDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    m_textBox.SubclassDlgItem(IDC_TEXT, this);
    m_textBox.SetWindowText(m_text);
    return FALSE;
}

void CReportViewerDlg::OnPaint()
{
    if (IsArrangeRequested() && m_textBox.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        m_textBox.MoveWindow(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 2, TRUE);
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}
