/*
 * Offers a list of surfaces and makes the chosen one the application's current surface.
 * OnInitDialog attaches and fills the list, and OnOK reads the selected row's item data back as a
 * surface pointer. OnSurfaceManager lends the same list to the application's surface manager,
 * which then refers to a member of this dialog until the destructor withdraws it.
 */
#include "surfaces/CSelectSurfaceDlg.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "shell/MessageDlg.h"

namespace {

DialogTemplate MakeSelectSurfaceDlgTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CSelectSurfaceDlg::IDD);
    t.cx = 150;
    t.cy = 90;
    t.AddItem("Static",
        "A surface can be selected if its contours or TIN is visible. Surface visibility can be modified "
        "using the surface manager.",
        0xFFFF, 6, 18, 138, 36, SS_LEFT);
    // A combo box's template height includes its dropped list, so 58 + 80 = 138 may exceed the
    // dialog's height of 90.
    t.AddItem("ComboBox", "", CSelectSurfaceDlg::IdSurfaces, 6, 58, 138, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSelectSurfaceDlgTemplate);

} // namespace

CSelectSurfaceDlg::CSelectSurfaceDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CSelectSurfaceDlg::~CSelectSurfaceDlg()
{
    // The manager outlives this dialog: it must not refill a list gone.
    if (CKestrelwickApp* app = GetApp())
        if (CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg();
            manager != nullptr && manager->GetSurfaceCombo() == &m_surfaces)
            manager->SetSurfaceCombo(nullptr);
}

BOOL CSelectSurfaceDlg::OnInitDialog()
{
    SetCaption(LoadStr(28781, "Select Surface"));
    SetButtonLayout(3);
    SetButton1(LoadStr(28782, "Continue"));
    SetButton3(LoadStr(28783, "Surface Manager"));
    CXGDialog::OnInitDialog();
    // The list needs its window before FillSurfaceList can add rows to it.
    m_surfaces.SubclassDlgItem(IdSurfaces, this);
    CSurfaceManagerDlg::FillSurfaceList(m_surfaces);
    return TRUE;
}

BOOL CSelectSurfaceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdSurfaceManager) {
        OnSurfaceManager();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CSelectSurfaceDlg::OnOK()
{
    const int index = m_surfaces.GetSafeHwnd() != nullptr ? m_surfaces.GetCurSel() : CB_ERR;
    auto* surface = index != CB_ERR ? static_cast<CSurface*>(m_surfaces.GetItemDataPtr(index)) : nullptr;
    CKestrelwickApp* app = GetApp();
    // With no row selected GetCurSel gives CB_ERR and surface stays null; returning without the
    // base OnOK keeps the dialog open for another choice.
    if (surface == nullptr || app == nullptr) {
        CMessageDlg box(GetCaption());
        box.ShowOk(LoadStr(28784, "A valid surface must be selected to continue."));
        return;
    }
    app->SetCurrentSurface(surface);
    CXGDialog::OnOK();
}

void CSelectSurfaceDlg::OnSurfaceManager()
{
    CKestrelwickApp* app = GetApp();
    CSurfaceManagerDlg* manager = app != nullptr ? app->GetSurfaceManagerDlg() : nullptr;
    if (manager == nullptr)
        return;
    // The manager gets the list before it is closed and shown again, so an already open manager
    // also works on this dialog's list.
    manager->SetSurfaceCombo(&m_surfaces);
    manager->CloseModeless();
    manager->ShowModeless(1);
    manager->Refresh();
}
