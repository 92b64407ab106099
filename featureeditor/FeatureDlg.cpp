#include "featureeditor/FeatureDlg.h"

#include "featureeditor/FeatureItem.h"
#include "featureeditor/QuorrinUi.h"
#include "platform/base/PathUtil.h"

namespace {

DialogTemplate MakeFeatureTemplate()
{
    DialogTemplate t;
    t.id = CFeatureDlg::IdTemplate;
    t.cx = 197;
    t.cy = 64;
    t.caption = "Feature";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Description", 0xFFFF, 7, 9, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CFeatureDlg::IdDescription, 82, 7, 108, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Database Filename", 0xFFFF, 7, 25, 72, 8, SS_LEFT);
    t.AddItem("Edit", "", CFeatureDlg::IdDatabaseFile, 82, 23, 108, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "OK", IDOK, 86, 43, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Cancel", IDCANCEL, 140, 43, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}

// The characters no file name may hold on the systems the field program
// runs on.
const char kFileNameCharacters[] = "\\/:*?\"<>|";

} // namespace

BEGIN_MESSAGE_MAP(CFeatureDlg, CQuorrinDialog)
ON_EN_KILLFOCUS(CFeatureDlg::IdDescription, OnKillFocusBox)
ON_EN_KILLFOCUS(CFeatureDlg::IdDatabaseFile, OnKillFocusBox)
END_MESSAGE_MAP()

CFeatureDlg::CFeatureDlg(const CString& description, const CString& databaseFile, CWnd* parent)
    : CQuorrinDialog(IdTemplate, parent)
    , m_description(description)
    , m_databaseFile(databaseFile)
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeFeatureTemplate());
}

BOOL CFeatureDlg::OnInitDialog()
{
    CQuorrinDialog::OnInitDialog();
    SetDlgItemText(IdDescription, m_description);
    SetDlgItemText(IdDatabaseFile, m_databaseFile);
    return TRUE;
}

void CFeatureDlg::OnKillFocusBox()
{
    const MSG* msg = GetCurrentMessage();
    LeaveBox(msg != nullptr ? LOWORD(msg->wParam) : 0);
}

// The file cannot carry a comma inside a text, so both boxes lose theirs.
void CFeatureDlg::LeaveBox(int id)
{
    CString text;
    if (id == IdDescription) {
        GetDlgItemText(IdDescription, text);
        m_description = quorrin::RemoveCommas(text);
        if (m_databaseFile.IsEmpty())
            m_databaseFile = m_description;
    } else if (id == IdDatabaseFile) {
        GetDlgItemText(IdDatabaseFile, text);
        m_databaseFile = quorrin::RemoveCommas(text);
    } else {
        return;
    }
    SetDlgItemText(IdDescription, m_description);
    SetDlgItemText(IdDatabaseFile, m_databaseFile);
}

void CFeatureDlg::OnOK()
{
    const HWND focus = ::GetFocus();
    if (focus != nullptr && ::GetParent(focus) == GetSafeHwnd())
        LeaveBox(::GetDlgCtrlID(focus));
    if (m_description.IsEmpty()) {
        ShowDialogError(this, "A description is required.", IdDescription);
        return;
    }
    if (m_databaseFile.IsEmpty()) {
        ShowDialogError(this, "A database file is required.", IdDatabaseFile);
        return;
    }
    // The field program makes the table as a file of this name and ".dbf".
    if (!FileNameFits(m_databaseFile + ".dbf")) {
        ShowDialogError(this, "The database file name is too long to name a file.", IdDatabaseFile);
        return;
    }
    const int bad = m_databaseFile.FindOneOf(kFileNameCharacters);
    if (bad >= 0) {
        ShowDialogError(this, "Invalid character in database field.", IdDatabaseFile);
        if (CEdit* box = static_cast<CEdit*>(GetDlgItem(IdDatabaseFile)))
            box->SetSel(bad, bad + 1);
        return;
    }
    CQuorrinDialog::OnOK();
}
