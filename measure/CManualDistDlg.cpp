#include "measure/CManualDistDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeManualDistTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CManualDistDlg::IDD);
    t.cx = 123;
    t.cy = 66;
    t.AddItem("Button", "Use Slope Distance", CManualDistDlg::IdUseSlope, 6, 16, 110, 10,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Use Horizontal Distance", CManualDistDlg::IdUseHorizontal, 6, 28, 110, 10,
        BS_AUTORADIOBUTTON);
    t.AddItem("Edit", "", CManualDistDlg::IdDistance, 6, 42, 110, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeManualDistTemplate);

} // namespace

CManualDistDlg::CManualDistDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CManualDistDlg::OnInitDialog()
{
    SetCaption(LoadStr(25231, "Measure Manual Distance"));
    CXGDialog::OnInitDialog();
    CheckRadioButton(IdUseSlope, IdUseHorizontal, m_useSlope == 1 ? IdUseSlope : IdUseHorizontal);
    return TRUE;
}

void CManualDistDlg::OnOK()
{
    m_useSlope = IsDlgButtonChecked(IdUseHorizontal) ? 0 : 1;
    CString text;
    GetDlgItemText(IdDistance, text);
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    const double value = units != nullptr ? units->ParseDistance(text, 0, 0) : CUnitsSettings::ParseLeadingNumber(text);
    m_distance = cogo_is_valid(value) ? value : 0.0;
    CXGDialog::OnOK();
}
