#include "coordsys/CGeodeticCalcDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeGeodeticCalcDlgTemplate()
{
    return MakeEmptyDialogTemplate(CGeodeticCalcDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeGeodeticCalcDlgTemplate);

} // namespace

CGeodeticCalcDlg::CGeodeticCalcDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20470, "Coordinate Calculator"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
}

CGeodeticCalcDlg::~CGeodeticCalcDlg() = default;
