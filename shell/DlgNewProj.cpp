/*
 * Asks for the name of a new project and hands back a name that passed the checks; it creates no
 * folder itself. The caller sets the data folder before running the dialog, because the opening
 * step ends the dialog when that folder cannot be found. OK and Enter in the name box both go
 * through OnOK, which reads the box, lets CheckName judge the text and either shows its message
 * and stays open or stores the name and closes. The name box is stretched at the first paint.
 */
#include "shell/DlgNewProj.h"

#include "foundation/LoadStr.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MessageDlg.h"

#include <filesystem>

IMPLEMENT_DYNAMIC(CDlgNewProj, CXGDialog)

namespace {

DialogTemplate MakeNewProjectTemplate()
{
    DialogTemplate t;
    t.id = CDlgNewProj::IDD;
    t.cx = 160;
    t.cy = 100;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Enter project name:", static_cast<UINT>(-1), 6, 20, 148, 10, SS_LEFT);
    t.AddItem("Edit", "", CDlgNewProj::IdName, 6, 32, 148, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeNewProjectTemplate);

// Whether the folder holds a file or folder of that name in any letter case.
bool NameTaken(const CString& folder, const CString& name)
{
    // With the error argument, a folder that cannot be opened gives an empty walk instead of an
    // exception, and the name then counts as not taken.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(OsPath(folder), error))
        if (FromOsPath(entry.path().filename().string()).CompareNoCase(name) == 0)
            return true;
    return false;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgNewProj, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgNewProj::CDlgNewProj(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CDlgNewProj::~CDlgNewProj() = default;

void CDlgNewProj::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdName, m_name);
}

BOOL CDlgNewProj::OnInitDialog()
{
    SetCaption(LoadStr(21540, "Create New Project"));
    CXGDialog::OnInitDialog();
    CString folder = m_dataPath;
    // The folder may come with a closing slash ("/data/"); the test for its existence is made on
    // the bare form ("/data").
    if (folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    if (folder.IsEmpty() || !FolderExists(folder)) {
        CString text;
        text.Format("%s %s.", static_cast<const char*>(LoadStr(21539, "Unable to find data directory.")),
            static_cast<const char*>(m_dataPath));
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(text);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_nameBox.SubclassDlgItem(IdName, this);
    m_nameBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_nameBox.SetFocus();
    m_layoutPending = 1;
    // FALSE tells the framework that the focus has been set here, so that it does not move it to
    // the first control.
    return FALSE;
}

CString CDlgNewProj::CheckName(const CString& typed) const
{
    CString name = typed;
    name.TrimRight();
    if (name.IsEmpty())
        return LoadStr(21537, "A project name must be entered.");
    // The name taken as a file name, any folder part left out, is looked
    // for in any letter case.
    const CString fileName = CKestrelwickDoc::FolderName(name);
    if (!fileName.IsEmpty() && NameTaken(m_dataPath, fileName)) {
        CString text;
        text.Format("%s%s\"%s%s", static_cast<const char*>(LoadStr(21532, "Project \"")),
            static_cast<const char*>(name), static_cast<const char*>(LoadStr(21533, " already exists.")),
            static_cast<const char*>(LoadStr(21535, " Enter a different project name.")));
        return text;
    }
    // This test comes last, so a name that is both taken and invalid is reported as taken.
    if (!CKestrelwickDoc::IsSafeProjectName(name))
        return LoadStr(21531, "The project name contains an invalid character.");
    return CString();
}

void CDlgNewProj::OnOK()
{
    UpdateData(TRUE);
    const CString message = CheckName(m_name);
    if (!message.IsEmpty()) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(message);
        m_nameBox.SetFocus();
        return;
    }
    // CheckName judged the name without its trailing blanks, so they are cut here too: "Site  " is
    // checked and handed back as "Site".
    m_accepted = m_name;
    m_accepted.TrimRight();
    CXGDialog::OnOK();
}

BOOL CDlgNewProj::PreTranslateMessage(MSG* msg)
{
    // Enter in the name box, the only box, accepts the name; on a focused
    // button it presses that button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_nameBox.GetSafeHwnd()) {
        OnOK();
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(msg);
}

void CDlgNewProj::OnPaint()
{
    if (m_layoutPending && m_nameBox.GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        CRect box;
        m_nameBox.GetWindowRect(&box);
        // GetWindowRect answers in screen coordinates, while MoveWindow places a child in those of
        // its parent's client area.
        ScreenToClient(&box);
        // The left margin is repeated on the right: with the box at 12 in a client area 320 wide,
        // the box becomes 320 - 24 = 296 wide.
        const int margin = box.left;
        m_nameBox.MoveWindow(margin, box.top, client.Width() - 2 * margin, box.Height(), TRUE);
        m_layoutPending = 0;
    }
    CXGDialog::OnPaint();
}
