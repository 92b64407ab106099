#include "measure/CDistOffsetDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeDistOffsetTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDistOffsetDlg::IDD);
    t.cx = 171;
    t.cy = 132;
    const struct {
        const char* label;
        UINT id;
    } rows[] = { { "Forward Offset", CDistOffsetDlg::IdForward }, { "Right Offset", CDistOffsetDlg::IdRight },
        { "Up Offset", CDistOffsetDlg::IdUp } };
    int y = 18;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, static_cast<UINT>(-1), 6, y + 2, 70, 10, 0);
        t.AddItem("Edit", "0", row.id, 80, y, 80, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        y += 18;
    }
    t.AddItem("Static", "All distances are with respect to the horizontal plane.", static_cast<UINT>(-1), 6, y + 2,
        160, 20, 0);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDistOffsetTemplate);

} // namespace

CDistOffsetDlg::CDistOffsetDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CDistOffsetDlg::OnInitDialog()
{
    SetCaption(LoadStr(25230, "Distance Offsets"));
    return CXGDialog::OnInitDialog();
}

void CDistOffsetDlg::OnOK()
{
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    double* values[] = { &m_forward, &m_right, &m_up };
    const UINT ids[] = { IdForward, IdRight, IdUp };
    for (int i = 0; i < 3; ++i) {
        CString text;
        GetDlgItemText(ids[i], text);
        const double value = units != nullptr ? units->ParseDistance(text, 0, 0) : CUnitsSettings::ParseLeadingNumber(text);
        // An unreadable box counts as no offset rather than an unset value.
        *values[i] = cogo_is_valid(value) ? value : 0.0;
    }
    CXGDialog::OnOK();
}
