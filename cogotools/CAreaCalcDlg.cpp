#include "cogotools/CAreaCalcDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeAreaCalcDlgTemplate()
{
    return MakeEmptyDialogTemplate(CAreaCalcDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAreaCalcDlgTemplate);

} // namespace

CAreaCalcDlg::CAreaCalcDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20466, "Area Calculator"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetCloseCommand(2589);
}

CAreaCalcDlg::~CAreaCalcDlg() = default;
