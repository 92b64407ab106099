#include "surfaces/CSelectSurfaceDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeSelectSurfaceDlgTemplate()
{
    return MakeEmptyDialogTemplate(CSelectSurfaceDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSelectSurfaceDlgTemplate);

} // namespace

CSelectSurfaceDlg::CSelectSurfaceDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20365, "Stake Surface"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
}

CSelectSurfaceDlg::~CSelectSurfaceDlg() = default;
