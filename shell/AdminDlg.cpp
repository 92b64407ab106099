/*
 * Shows a password box, the present administrator mode and a button to the application options.
 * The mode is kept by the application, not here: each change of the password text is passed to
 * UnlockAdministrator, and Refresh then asks RequireAdministrator for the result and sets the
 * controls by it. Two flags guard this loop, one until the controls are attached and one while
 * Refresh itself writes to them.
 */
#include "shell/AdminDlg.h"

#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"

IMPLEMENT_DYNAMIC(CAdminDlg, CXGDialog)

namespace {

DialogTemplate MakeAdminTemplate()
{
    DialogTemplate t;
    t.id = CAdminDlg::IDD;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Administrator Password", static_cast<UINT>(-1), 8, 20, 184, 10, SS_LEFT);
    t.AddItem("Edit", "", CAdminDlg::IdPassword, 8, 32, 184, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Administrator Mode:", static_cast<UINT>(-1), 8, 54, 90, 10, SS_LEFT);
    t.AddItem("Static", "", CAdminDlg::IdMode, 100, 54, 92, 10, SS_LEFT);
    t.AddItem("Button", "Application Options", CAdminDlg::IdOptions, 8, 70, 184, 24, WS_TABSTOP | BS_PUSHBUTTON);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAdminTemplate);

// A COLORREF holds red in its lowest byte, so 0x8000 is a mid green and 255 is full red.
constexpr COLORREF kEnabledColor = 0x8000;
constexpr COLORREF kDisabledColor = 255;

} // namespace

BEGIN_MESSAGE_MAP(CAdminDlg, CXGDialog)
ON_EN_CHANGE(CAdminDlg::IdPassword, OnPasswordChanged)
ON_BN_CLICKED(CAdminDlg::IdOptions, OnApplicationOptions)
ON_EN_KILLFOCUS(CAdminDlg::IdPassword, OnPasswordKillFocus)
END_MESSAGE_MAP()

CAdminDlg::CAdminDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CAdminDlg::~CAdminDlg()
{
    // The button object is created in OnInitDialog and belongs to this dialog.
    delete m_optionsButton;
}

void CAdminDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdPassword, m_password);
    DDX_Text(dx, IdMode, m_modeText);
}

BOOL CAdminDlg::OnInitDialog()
{
    SetCaption("Administrator");
    SetButtonLayout(2);
    SetButton2(m_textCancel.IsEmpty() ? CString("Cancel") : m_textCancel, 0);
    CXGDialog::OnInitDialog();
    m_optionsButton = new CToolButton;
    if (m_optionsButton->SubclassDlgItem(IdOptions, this))
        m_optionsButton->Configure(this, IdOptions, 0, nullptr, FALSE, FALSE, 0, FALSE);
    CKestrelwickApp* app = GetApp();
    m_optionsButton->EnableWindow(app != nullptr && app->RequireAdministrator(0) == 1);
    m_passwordBox.SubclassDlgItem(IdPassword, this);
    m_passwordBox.SetActions(256, nullptr);
    m_passwordBox.SetPassword(TRUE);
    m_modeLabel.SubclassDlgItem(IdMode, this);
    // Set only after the controls are attached, so change messages sent during the setup are
    // ignored.
    m_initialised = 1;
    Refresh();
    return TRUE;
}

void CAdminDlg::Refresh()
{
    if (!m_initialised || m_refreshing)
        return;
    // UpdateData(FALSE) below writes the password box too, which can send EN_CHANGE; without this
    // flag OnPasswordChanged would call Refresh again from inside itself.
    m_refreshing = 1;
    CKestrelwickApp* app = GetApp();
    const int mode = app != nullptr ? app->RequireAdministrator(0) : 0;
    // Mode 0 opens the password box and mode 1 the options button, so the two are never enabled
    // together.
    m_passwordBox.EnableWindow(mode == 0);
    if (m_optionsButton != nullptr && m_optionsButton->GetSafeHwnd())
        m_optionsButton->EnableWindow(mode == 1);
    m_modeText = mode == 1 ? "Enabled" : "Disabled";
    m_modeLabel.SetTextColor(mode == 1 ? kEnabledColor : kDisabledColor);
    UpdateData(FALSE);
    m_refreshing = 0;
}

void CAdminDlg::OnPasswordChanged()
{
    if (!m_initialised || m_refreshing)
        return;
    UpdateData(TRUE);
    if (CKestrelwickApp* app = GetApp())
        app->UnlockAdministrator(m_password);
    Refresh();
}

void CAdminDlg::OnPasswordKillFocus()
{
    OnPasswordChanged();
}

void CAdminDlg::OnApplicationOptions()
{
    if (CKestrelwickApp* app = GetApp())
        app->ShowOptions(0);
}
