/*
 * Holds the figure's code text, sequence number and comment in members and derives the shown name
 * from code and sequence. OnInitDialog seeds them from the current figure or the application's
 * current description; OnCode replaces the code and renumbers. Both end in FillControls, which
 * formats the name and pushes the members to the controls through DoDataExchange. The comment
 * travels the other way when its box loses the focus.
 */
#include "records/CNewFigureDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeNewFigureTemplate()
{
    DialogTemplate t;
    t.id = CNewFigureDlg::IDD;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "Code:", 0xFFFF, 6, 20, 40, 10, SS_LEFT);
    t.AddItem("Button", "", CNewFigureDlg::IDC_CODE, 50, 16, 104, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Comment:", 0xFFFF, 6, 42, 40, 10, SS_LEFT);
    t.AddItem("Edit", "", CNewFigureDlg::IDC_COMMENT, 50, 40, 104, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Name:", 0xFFFF, 6, 62, 40, 10, SS_LEFT);
    t.AddItem("Edit", "", CNewFigureDlg::IDC_NAME, 50, 60, 104, 14, WS_BORDER | ES_READONLY);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeNewFigureTemplate);

} // namespace

// The map is empty because the code button and the comment box are handled in the OnCommand
// override.
BEGIN_MESSAGE_MAP(CNewFigureDlg, CXGDialog)
END_MESSAGE_MAP()

CNewFigureDlg::CNewFigureDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CNewFigureDlg::~CNewFigureDlg() = default;

// Answers 0 when there is no figure database or the lookup yields no code record.
int CNewFigureDlg::SequenceFor(const CString& codeText)
{
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    fcf_feature_rec* code = cogo_fcf_find_or_first(codeText);
    if (figures == nullptr || code == nullptr)
        return 0;
    return figures->NextSequenceForCode(code);
}

BOOL CNewFigureDlg::OnInitDialog()
{
    SetCaption(LoadStr(21506, "New Figure"));
    SetHelpTopic("New_Figure.htm");
    CXGDialog::OnInitDialog();
    m_commentBox.SubclassDlgItem(IDC_COMMENT, this);
    m_codeButton.SubclassDlgItem(IDC_CODE, this);
    m_codeButton.Configure(this, IDC_CODE, 0, LoadStr(21507, "Select Line Description Code"), FALSE, FALSE, 0, FALSE);

    // A current figure that has a code passes that code on, with its next sequence. Otherwise the
    // application's current description is used, or an empty text without an application.
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    FigureRecord* current = figures != nullptr ? figures->GetCurrentFigure() : nullptr;
    if (current != nullptr && current->code != nullptr) {
        m_codeText = current->code->name;
        m_sequence = figures->NextSequenceForCode(current->code);
    } else {
        m_codeText = app != nullptr ? app->GetCurrentDescription() : CString();
        m_sequence = SequenceFor(m_codeText);
    }
    m_commentBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // Runs after both controls are subclassed, because DoDataExchange skips a control that has no
    // window yet.
    FillControls();
    return FALSE;
}

void CNewFigureDlg::FillControls()
{
    // Code text "FENCE" with sequence 3 gives "FENCE:3", so m_sequence must be up to date before
    // this call.
    m_figureName.Format("%s:%d", m_codeText.c_str(), m_sequence);
    if (m_codeText.IsEmpty() || m_codeText == " ")
        m_codeText = LoadStr(22087, "No Desc");
    UpdateData(FALSE);
}

void CNewFigureDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate) {
        // The box may show its click hint; that is not part of the comment.
        CString text;
        m_commentBox.GetTextWithoutHint(text);
        // The text did not come through DDX_Text, so the box is named here for DDV_MaxChars to
        // return to on a refusal. A refusal leaves by exception, and m_comment then keeps its
        // former value.
        dx->PrepareEditCtrl(IDC_COMMENT);
        DDV_MaxChars(dx, text, kMaxCommentLength);
        m_comment = text;
        return;
    }
    SetDlgItemText(IDC_NAME, m_figureName);
    if (m_codeButton.GetSafeHwnd())
        m_codeButton.SetWindowText(m_codeText);
    if (m_commentBox.GetSafeHwnd()) {
        m_commentBox.SetWindowText(m_comment);
        m_commentBox.SetLimitText(kMaxCommentLength);
    }
}

void CNewFigureDlg::OnCode()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // The picker works on a copy, so cancelling it leaves the code and the sequence as they were.
    CString description = m_codeText;
    if (app->ChooseDescriptionCode(description) != IDOK)
        return;
    m_codeText = description;
    m_sequence = SequenceFor(m_codeText);
    FillControls();
}

bool CNewFigureDlg::ReadComment()
{
    if (!UpdateData(TRUE))
        return false;
    FillControls();
    return true;
}

void CNewFigureDlg::OnOK()
{
    CXGDialog::OnOK();
}

BOOL CNewFigureDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_CODE && code == BN_CLICKED) {
        OnCode();
        return TRUE;
    }
    // Reading the box on leaving it matters because FillControls rewrites it from m_comment: typed
    // text not yet read would be replaced when a code is picked.
    if (id == IDC_COMMENT && code == EN_KILLFOCUS) {
        ReadComment();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}
