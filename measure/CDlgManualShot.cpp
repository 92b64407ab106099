#include "measure/CDlgManualShot.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeManualShotTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDlgManualShot::IDD);
    t.cx = 160;
    t.cy = 111;
    const struct {
        const char* label;
        UINT id;
    } rows[] = { { "Horizontal Angle", CDlgManualShot::IdHorizontal },
        { "Vertical Angle", CDlgManualShot::IdVertical }, { "Slope Distance", CDlgManualShot::IdSlope } };
    int y = 18;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, static_cast<UINT>(-1), 6, y + 2, 66, 10, 0);
        t.AddItem("Edit", "", row.id, 76, y, 78, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        y += 18;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeManualShotTemplate);

// Shared by every run of the dialog for the program's life.
double g_rememberedHorizontal = 0.0;
double g_rememberedZenith = 0.0;
double g_rememberedSlope = 0.0;

} // namespace

CDlgManualShot::CDlgManualShot(int kind, CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_kind(kind)
{
}

void CDlgManualShot::SetRememberedObservation(double horizontal, double zenith, double slope)
{
    if (!cogo_is_valid(horizontal) || !cogo_is_valid(zenith) || !cogo_is_valid(slope))
        return;
    g_rememberedHorizontal = horizontal;
    g_rememberedZenith = zenith;
    g_rememberedSlope = slope;
}

BOOL CDlgManualShot::OnInitDialog()
{
    SetCaption(LoadStr(25700, "Manual Observation Input"));
    CXGDialog::OnInitDialog();
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    if (units != nullptr) {
        SetDlgItemText(IdHorizontal, units->FormatAngle(g_rememberedHorizontal, 1, 0, 0, -1));
        SetDlgItemText(IdVertical, units->FormatAngle(g_rememberedZenith, 0, 0, 0, -1));
        SetDlgItemText(IdSlope, units->FormatDistance(g_rememberedSlope, 0, 0, 0, -1));
    }
    if (CWnd* slope = GetDlgItem(IdSlope))
        slope->EnableWindow(m_kind == 1);
    return TRUE;
}

void CDlgManualShot::OnOK()
{
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    if (units != nullptr) {
        CString text;
        GetDlgItemText(IdHorizontal, text);
        m_horizontalAngle = units->ParseAngle(text, 0, 0);
        GetDlgItemText(IdVertical, text);
        m_zenithAngle = units->ParseAngle(text, 0, 0);
        GetDlgItemText(IdSlope, text);
        m_slopeDistance = m_kind == 1 ? units->ParseDistance(text, 0, 0) : 0.0;
        if (m_kind == 1)
            SetRememberedObservation(m_horizontalAngle, m_zenithAngle, m_slopeDistance);
    }
    CXGDialog::OnOK();
}
