#include "cogotools/CTrilaterationDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeTrilaterationTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CTrilaterationDlg::IDD);
    t.cx = 160;
    t.cy = 120;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTrilaterationTemplate);

} // namespace

CTrilaterationDlg::CTrilaterationDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CTrilaterationDlg::~CTrilaterationDlg() = default;

BOOL CTrilaterationDlg::OnInitDialog()
{
    SetCaption(LoadStr(26303, "Trilateration"));
    return CXGDialog::OnInitDialog();
}
