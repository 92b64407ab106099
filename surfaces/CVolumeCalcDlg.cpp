#include "surfaces/CVolumeCalcDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeVolumeCalcDlgTemplate()
{
    return MakeEmptyDialogTemplate(CVolumeCalcDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeVolumeCalcDlgTemplate);

} // namespace

CVolumeCalcDlg::CVolumeCalcDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(26645, "Volume Calculation"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetCloseCommand(2589);
}

CVolumeCalcDlg::~CVolumeCalcDlg() = default;
