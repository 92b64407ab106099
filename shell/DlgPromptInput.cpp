/*
 * Puts a question to the user and takes a one-line answer. The caller sets the prompt and a
 * starting text, runs the dialog and reads the text back; the data exchange carries both between
 * the members and the boxes. The first paint, or a later one with a new arrangement pending, fits
 * the boxes to the width of the client area.
 */
#include "shell/DlgPromptInput.h"

#include "platform/win/DataExchange.h"
#include "shell/DlgResults.h"

namespace {

DialogTemplate MakePromptInputTemplate()
{
    DialogTemplate t;
    t.id = CDlgPromptInput::IDD;
    t.cx = 200;
    t.cy = 110;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", CDlgPromptInput::IdPrompt, 4, 16, 192, 30,
        WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL);
    t.AddItem("Edit", "", CDlgPromptInput::IdInput, 4, 50, 192, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePromptInputTemplate);

} // namespace

IMPLEMENT_DYNAMIC(CDlgPromptInput, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgPromptInput, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgPromptInput::CDlgPromptInput(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CDlgPromptInput::~CDlgPromptInput() = default;

void CDlgPromptInput::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // The line ends are converted in a local copy, so the exchange back from the box never alters
    // m_prompt.
    CString prompt = CDlgResults::WithCarriageReturns(m_prompt);
    DDX_Text(dx, IdPrompt, prompt);
    DDX_Text(dx, IdInput, m_input);
    // The length check must directly follow the exchange of the same box, since a failed check
    // returns the focus to the control exchanged last.
    DDV_MaxChars(dx, m_input, kMaxInput);
}

BOOL CDlgPromptInput::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    if (CEdit* input = static_cast<CEdit*>(GetDlgItem(IdInput))) {
        input->SetFocus();
        // The starting text is selected whole, so typing replaces it.
        input->SetSel(0, -1);
    }
    return FALSE;
}

void CDlgPromptInput::OnPaint()
{
    // The prompt (three lines) and the box below it span the body on any
    // screen.
    if (m_rearrange == 1) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        // Leaves 4 on either side: a client area 240 wide gives boxes 232 wide.
        const int width = client.Width() - 8;
        int y = client.top + 4;
        if (CWnd* prompt = GetDlgItem(IdPrompt)) {
            CRect box;
            prompt->GetWindowRect(&box);
            prompt->SetWindowPos(nullptr, client.left + 4, y, width, box.Height(), SWP_NOZORDER | SWP_NOOWNERZORDER);
            y += box.Height() + 4;
        }
        if (CWnd* input = GetDlgItem(IdInput)) {
            CRect box;
            input->GetWindowRect(&box);
            input->SetWindowPos(nullptr, client.left + 4, y, width, box.Height(), SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        m_rearrange = 0;
    }
    Default();
}
