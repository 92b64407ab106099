#include "cogotools/CTriangleDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeTriangleDlgTemplate()
{
    return MakeEmptyDialogTemplate(CTriangleDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTriangleDlgTemplate);

} // namespace

CTriangleDlg::CTriangleDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20468, "Triangle Calculator"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetCloseCommand(2589);
}

CTriangleDlg::~CTriangleDlg() = default;
