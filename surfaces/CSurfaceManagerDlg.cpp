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
    SetCloseCommand(2589);
}

CSurfaceManagerDlg::~CSurfaceManagerDlg() = default;
