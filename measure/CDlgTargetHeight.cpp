#include "measure/CDlgTargetHeight.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeTargetHeightTemplate()
{
    return MakeEmptyDialogTemplate(CDlgTargetHeight::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTargetHeightTemplate);

} // namespace

CDlgTargetHeight::CDlgTargetHeight(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CDlgTargetHeight::OnInitDialog()
{
    SetCaption(LoadStr(25232, "Target Heights"));
    return CXGDialog::OnInitDialog();
}
