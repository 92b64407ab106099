#include "shell/DlgResults.h"

#include "platform/base/FileIo.h"
#include "platform/base/TextCodec.h"

#include <string>

namespace {

DialogTemplate MakeFileResultsTemplate()
{
    DialogTemplate t;
    t.id = CDlgResults::IdFileTemplate;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", CDlgResults::IdText, 1, 14, 198, 110,
        WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL
            | ES_READONLY);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeFileResultsTemplate);

} // namespace

IMPLEMENT_DYNAMIC(CDlgResults, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgResults, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgResults::CDlgResults(CWnd* parent, UINT templateId)
    : CXGDialog(templateId, parent)
{
}

CDlgResults::~CDlgResults() = default;

BOOL CDlgResults::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    CWnd* edit = GetDlgItem(IdText);
    if (edit == nullptr)
        return FALSE;
    if (m_font.CreatePointFont(80, "Courier New"))
        edit->SetFont(&m_font);
    std::string content;
    if (!m_fileName.IsEmpty() && ReadWholeFile(m_fileName, content)) {
        // Text files are UTF-8 here; old ANSI files read as they are.
        m_text = CString(Utf8ToCp1252(content));
        edit->SetWindowText(m_text);
    }
    edit->SetFocus();
    return FALSE;
}

void CDlgResults::OnPaint()
{
    if (m_rearrange == 1) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        if (CWnd* edit = GetDlgItem(IdText))
            edit->SetWindowPos(nullptr, client.left + 1, client.top + 1, client.Width() - 2,
                client.Height() - 2, SWP_NOZORDER | SWP_NOOWNERZORDER);
        m_rearrange = 0;
    }
    Default();
}
