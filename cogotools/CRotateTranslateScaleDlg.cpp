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
    SetCloseCommand(2589);
}

CRotateTranslateScaleDlg::~CRotateTranslateScaleDlg() = default;
