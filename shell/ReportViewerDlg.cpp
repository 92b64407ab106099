/*
 * Shows a report in a modal dialog built from one of two templates that share a layout and differ
 * in font size. The LargeFont setting is read in the constructor, so a viewer keeps its template
 * even if the setting changes before Run. Run stores the text and the button mode before the modal
 * loop starts, because OnInitDialog reads both; OnPaint places the edit box when an arrangement is
 * requested.
 */
#include "shell/ReportViewerDlg.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeViewerTemplate(UINT id, int pointSize)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Courier New";
    t.fontPointSize = pointSize;
    t.AddItem("Edit", "", CReportViewerDlg::IDC_TEXT, 2, 14, 156, 86,
        WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
    return t;
}

DialogTemplate MakeLargeViewerTemplate()
{
    return MakeViewerTemplate(CReportViewerDlg::IDD_LARGE, 10);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLargeViewerTemplate);

DialogTemplate MakeNormalViewerTemplate()
{
    return MakeViewerTemplate(CReportViewerDlg::IDD, 8);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeNormalViewerTemplate);

UINT ViewerTemplate()
{
    CKestrelwickApp* app = GetApp();
    // A LargeFont value other than 1, or a missing application object, gives the 8-point template.
    return app != nullptr && app->GetLargeFont() == 1 ? CReportViewerDlg::IDD_LARGE : CReportViewerDlg::IDD;
}

} // namespace

BEGIN_MESSAGE_MAP(CReportViewerDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CReportViewerDlg::CReportViewerDlg(CWnd* parent)
    : CXGDialog(ViewerTemplate(), parent)
{
}

CReportViewerDlg::~CReportViewerDlg() = default;

int CReportViewerDlg::Run(const CString& title, const CString& text, int buttons)
{
    SetCaption(title);
    m_text = text;
    m_buttons = buttons;
    return DoModal();
}

BOOL CReportViewerDlg::OnInitDialog()
{
    // Layout and label are set before the base class initialises the dialog; in other modes the
    // caller's buttons stay untouched.
    if (m_buttons == 0) {
        SetButtonLayout(2);
        SetButton2(m_textClose);
    }
    CXGDialog::OnInitDialog();
    m_textBox.SubclassDlgItem(IDC_TEXT, this);
    m_textBox.SetWindowText(m_text);
    m_textBox.SetSel(0, 0);
    m_textBox.SetReadOnly(TRUE);
    if (m_button2 != nullptr)
        m_button2->SetFocus();
    m_rearrange = 1;
    // FALSE keeps the focus set above; after TRUE the dialog manager would choose the focus
    // itself.
    return FALSE;
}

BOOL CReportViewerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The text is for reading: a selection is taken away at once and the
    // focus goes on to the close button.
    if (LOWORD(wParam) == IDC_TEXT && HIWORD(wParam) == EN_SETFOCUS && m_textBox.GetSafeHwnd() != nullptr) {
        // The focus notice can come before the edit box is subclassed, hence the handle test
        // above. A start of -1 removes the selection.
        m_textBox.SetSel(-1, 0);
        if (m_button2 != nullptr && m_button2->GetSafeHwnd() != nullptr)
            m_button2->SetFocus();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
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
