#include "cogotools/CRotateTranslateScaleDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeRotateTranslateScaleDlgTemplate()
{
    return MakeEmptyDialogTemplate(CRotateTranslateScaleDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRotateTranslateScaleDlgTemplate);

} // namespace

CRotateTranslateScaleDlg::CRotateTranslateScaleDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20462, "Rotate/Translate/Scale"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
}

CRotateTranslateScaleDlg::~CRotateTranslateScaleDlg() = default;

void CRotateTranslateScaleDlg::OnCancel()
{
    CXGDialog::OnCancel();
    // Closing the tool brings back the menu that started it.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, 2589, 0);
}
