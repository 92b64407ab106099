#include "surfaces/CSurfaceManagerDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeSurfaceManagerDlgTemplate()
{
    return MakeEmptyDialogTemplate(CSurfaceManagerDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSurfaceManagerDlgTemplate);

} // namespace

CSurfaceManagerDlg::CSurfaceManagerDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20447, "Surfaces"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
}

CSurfaceManagerDlg::~CSurfaceManagerDlg() = default;

void CSurfaceManagerDlg::OnCancel()
{
    CXGDialog::OnCancel();
    // Closing the tool brings back the menu that started it.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, 2589, 0);
}
