/*
 * Keeps a copy of the instrument's parameter block in m_parameters and edits it one value at a
 * time. A handler changes its value in the copy and calls Refresh(1), which sends the whole block,
 * reads it back and shows the result; Refresh(0) just reads and shows. Because the whole block is
 * sent, the copy must have been read from the instrument before the first change, which
 * OnInitDialog sees to. Temperature is held in Celsius and pressure in hectopascals, and the unit
 * lists affect just what is shown and how typed text is read.
 */
#include "totalstation/CT2CfgMiscDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <iterator>

namespace {

DialogTemplate MakeMiscTemplate()
{
    DialogTemplate t = GnssDialogFrame(CT2CfgMiscDlg::IDD, true);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Button", "Atmospheric Settings", CT2CfgMiscDlg::IDC_ATMOSPHERE, 2, 2, 160, 50, BS_GROUPBOX);
    t.AddItem("Static", "Temperature", CT2CfgMiscDlg::IDC_TEMPERATURE_LABEL, 5, 14, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgMiscDlg::IDC_TEMPERATURE, 60, 12, 50, 13, edit);
    t.AddItem("ComboBox", "", CT2CfgMiscDlg::IDC_TEMPERATURE_UNIT, 112, 12, 48, 80, list);
    t.AddItem("Static", "Pressure", CT2CfgMiscDlg::IDC_PRESSURE_LABEL, 5, 30, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgMiscDlg::IDC_PRESSURE, 60, 28, 50, 13, edit);
    t.AddItem("ComboBox", "", CT2CfgMiscDlg::IDC_PRESSURE_UNIT, 112, 28, 48, 80, list);
    t.AddItem("Static", "PPM", CT2CfgMiscDlg::IDC_PPM_LABEL, 5, 46, 50, 8, SS_LEFT);
    // The PPM box starts locked, and OnInitDialog locks it again: it shows a value read from the
    // instrument and is not meant for typing.
    t.AddItem("Edit", "", CT2CfgMiscDlg::IDC_PPM, 60, 44, 50, 13, edit | WS_DISABLED);
    t.AddItem("Button", "Measurement", CT2CfgMiscDlg::IDC_MEASUREMENT, 2, 62, 160, 24, BS_GROUPBOX);
    t.AddItem("Static", "Average", CT2CfgMiscDlg::IDC_AVERAGE_LABEL, 5, 74, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgMiscDlg::IDC_AVERAGE, 60, 72, 50, 13, edit);
    t.AddItem("Button", "Light Settings", CT2CfgMiscDlg::IDC_LIGHTS, 2, 90, 160, 40, BS_GROUPBOX);
    t.AddItem("Static", "LCD Backlight", CT2CfgMiscDlg::IDC_BACKLIGHT_LABEL, 5, 102, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgMiscDlg::IDC_BACKLIGHT, 60, 100, 100, 120, list);
    t.AddItem("Static", "Reticule Light", CT2CfgMiscDlg::IDC_RETICULE_LABEL, 5, 118, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgMiscDlg::IDC_RETICULE, 60, 116, 100, 120, list);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMiscTemplate);

const GnssDialogRow kMiscRows[] = {
    { CT2CfgMiscDlg::IDC_ATMOSPHERE, 0 },
    { CT2CfgMiscDlg::IDC_TEMPERATURE_LABEL, CT2CfgMiscDlg::IDC_TEMPERATURE,
        CT2CfgMiscDlg::IDC_TEMPERATURE_UNIT },
    { CT2CfgMiscDlg::IDC_PRESSURE_LABEL, CT2CfgMiscDlg::IDC_PRESSURE, CT2CfgMiscDlg::IDC_PRESSURE_UNIT },
    { CT2CfgMiscDlg::IDC_PPM_LABEL, CT2CfgMiscDlg::IDC_PPM },
    { CT2CfgMiscDlg::IDC_MEASUREMENT, 0 },
    { CT2CfgMiscDlg::IDC_AVERAGE_LABEL, CT2CfgMiscDlg::IDC_AVERAGE },
    { CT2CfgMiscDlg::IDC_LIGHTS, 0 },
    { CT2CfgMiscDlg::IDC_BACKLIGHT_LABEL, CT2CfgMiscDlg::IDC_BACKLIGHT },
    { CT2CfgMiscDlg::IDC_RETICULE_LABEL, CT2CfgMiscDlg::IDC_RETICULE },
};

// Each pair names a group box and the last field inside it. A row added at the end of a group has
// to be entered here as well as in kMiscRows.
const CT2CfgPage::Group kMiscGroups[] = { { CT2CfgMiscDlg::IDC_ATMOSPHERE, CT2CfgMiscDlg::IDC_PPM },
    { CT2CfgMiscDlg::IDC_MEASUREMENT, CT2CfgMiscDlg::IDC_AVERAGE },
    { CT2CfgMiscDlg::IDC_LIGHTS, CT2CfgMiscDlg::IDC_RETICULE } };

// The instrument's parameter command writes these values as whole numbers;
// a typed value beyond them is not sent.
constexpr double kLargestValue = 999999.0;

// The limit itself is allowed: 999999 passes and 1000000 does not. Infinities and not-a-number
// values are refused too. Temperature and pressure are tested after conversion to the instrument's
// unit, not as typed.
bool Sendable(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestValue; }

} // namespace

BEGIN_MESSAGE_MAP(CT2CfgMiscDlg, CT2CfgPage)
ON_EN_KILLFOCUS(CT2CfgMiscDlg::IDC_TEMPERATURE, OnTemperatureKillFocus)
ON_EN_KILLFOCUS(CT2CfgMiscDlg::IDC_PRESSURE, OnPressureKillFocus)
ON_EN_KILLFOCUS(CT2CfgMiscDlg::IDC_PPM, OnPpmKillFocus)
ON_EN_KILLFOCUS(CT2CfgMiscDlg::IDC_AVERAGE, OnAverageKillFocus)
ON_CBN_SELCHANGE(CT2CfgMiscDlg::IDC_RETICULE, OnReticuleChange)
ON_CBN_SELCHANGE(CT2CfgMiscDlg::IDC_BACKLIGHT, OnBacklightChange)
ON_CBN_SELCHANGE(CT2CfgMiscDlg::IDC_TEMPERATURE_UNIT, OnUnitChange)
ON_CBN_SELCHANGE(CT2CfgMiscDlg::IDC_PRESSURE_UNIT, OnUnitChange)
END_MESSAGE_MAP()

CT2CfgMiscDlg::CT2CfgMiscDlg(CWnd* parent)
    : CT2CfgPage(IDD, parent)
{
    // This page does not arrange its own body; it hands its rows and groups to the base class.
    SetRows(kMiscRows, 40, kMiscGroups);
}

CT2CfgMiscDlg::~CT2CfgMiscDlg() = default;

void CT2CfgMiscDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TEMPERATURE, m_temperature);
    DDX_Control(dx, IDC_PRESSURE, m_pressure);
    DDX_Control(dx, IDC_PPM, m_ppm);
    DDX_Control(dx, IDC_AVERAGE, m_average);
    DDX_Control(dx, IDC_TEMPERATURE_UNIT, m_temperatureUnit);
    DDX_Control(dx, IDC_PRESSURE_UNIT, m_pressureUnit);
    DDX_Control(dx, IDC_BACKLIGHT, m_backlight);
    DDX_Control(dx, IDC_RETICULE, m_reticule);
    DDX_Text(dx, IDC_TEMPERATURE, m_temperatureText);
    DDX_Text(dx, IDC_PRESSURE, m_pressureText);
    DDX_Text(dx, IDC_PPM, m_ppmText);
    DDX_Text(dx, IDC_AVERAGE, m_averageText);
}

// An id other than the first three gives the reticule list, so an unknown id is not reported. The
// result is the live control, not a copy.
CValueCombo& CT2CfgMiscDlg::GetList(UINT id)
{
    switch (id) {
    case IDC_TEMPERATURE_UNIT:
        return m_temperatureUnit;
    case IDC_PRESSURE_UNIT:
        return m_pressureUnit;
    case IDC_BACKLIGHT:
        return m_backlight;
    default:
        return m_reticule;
    }
}

BOOL CT2CfgMiscDlg::OnInitDialog()
{
    SetCaption("Miscellaneous Settings");
    SetButtonLayout(2);
    SetButton2(LoadStr(26296, "Close"));
    CT2CfgPage::OnInitDialog();
    m_temperatureUnit.ResetContent();
    m_temperatureUnit.AddItem("C", 0);
    m_temperatureUnit.AddItem("F", 1);
    // The page opens in Celsius and, below, in hectopascals. The units have to be selected before
    // Refresh, which reads them to choose its conversions.
    m_temperatureUnit.SelectValue(0, 1);
    m_pressureUnit.ResetContent();
    m_pressureUnit.AddItem("hPa", 0);
    m_pressureUnit.AddItem("mmHg", 1);
    m_pressureUnit.AddItem("inHg", 2);
    m_pressureUnit.SelectValue(0, 1);
    m_backlight.ResetContent();
    // The instrument counts display levels from 0 and the surveyor sees them from 1, so value 0
    // reads "Level 1" and value 5 reads "Level 6".
    for (int level = 0; level <= 5; ++level) {
        CString text;
        text.Format("Level %d", level + 1);
        m_backlight.AddItem(text, level);
    }
    m_reticule.ResetContent();
    m_reticule.AddItem("Off", 0);
    // Here 0 is "Off", so the shown level and the stored value are the same number, unlike the
    // backlight list.
    for (int level = 1; level <= 9; ++level) {
        CString text;
        text.Format("Level %d", level);
        m_reticule.AddItem(text, level);
    }
    for (CPointIdEdit* box : { &m_temperature, &m_pressure, &m_ppm, &m_average })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_ppm.EnableWindow(FALSE);
    // This first read fills m_parameters. Without it, the first change would send the zeros the
    // copy starts with for the other values.
    Refresh(0);
    return TRUE;
}

void CT2CfgMiscDlg::Refresh(int send)
{
    if (m_instrument == nullptr || GetSafeHwnd() == nullptr)
        return;
    BeginWaitCursor();
    // The send comes before the read, so the page ends up with what the instrument accepted. In
    // the other order the read would overwrite the change just made in m_parameters.
    if (send == 1)
        m_instrument->SetFoifParameters(m_parameters);
    m_parameters = m_instrument->ReadFoifParameters();
    EndWaitCursor();

    // 20 degrees Celsius is shown as 20 * 9 / 5 + 32 = 68 Fahrenheit.
    const double temperature = m_temperatureUnit.GetSelectedValue() == 1
        ? m_parameters.temperature * 9.0 / 5.0 + 32.0
        : m_parameters.temperature;
    const int pressureUnit = m_pressureUnit.GetSelectedValue();
    // 1000 hPa gives 750 mmHg, or 29.6 inHg before the decimals are dropped for display. The
    // factors are rounded, so they and those in OnPressureKillFocus are not exact inverses; change
    // them together.
    const double pressure = pressureUnit == 1 ? m_parameters.pressure * 0.75
        : pressureUnit == 2                   ? m_parameters.pressure * 0.0296
                                              : m_parameters.pressure;
    m_temperatureText = FixedText(temperature, 0).c_str();
    m_pressureText = FixedText(pressure, 0).c_str();
    m_ppmText = FixedText(m_parameters.third, 0).c_str();
    m_backlight.SelectValue(m_parameters.p[1], 1);
    m_reticule.SelectValue(m_parameters.p[0], 1);
    m_averageText.Format("%d", m_parameters.p[4]);
    UpdateData(FALSE);
}

void CT2CfgMiscDlg::OnTemperatureKillFocus()
{
    if (m_instrument == nullptr)
        return;
    // The shown text is kept before UpdateData replaces it, so the comparison below can tell an
    // edit from a mere visit to the box.
    const CString old = m_temperatureText;
    UpdateData(TRUE);
    const double n = CUnitsSettings::ParseLeadingNumber(m_temperatureText);
    // The reverse of the conversion in Refresh: 68 Fahrenheit becomes (68 - 32) * 5 / 9 = 20
    // Celsius.
    const double celsius = m_temperatureUnit.GetSelectedValue() == 1 ? (n - 32.0) * 5.0 / 9.0 : n;
    // A value that cannot be sent is dropped, and reading the instrument again puts its own
    // temperature back in the box.
    if (!Sendable(celsius)) {
        Refresh(0);
        return;
    }
    m_parameters.temperature = celsius;
    // Leaving the box with its text unchanged starts no exchange with the instrument.
    if (m_temperatureText != old)
        Refresh(1);
}

void CT2CfgMiscDlg::OnPressureKillFocus()
{
    if (m_instrument == nullptr)
        return;
    const CString old = m_pressureText;
    UpdateData(TRUE);
    const double n = CUnitsSettings::ParseLeadingNumber(m_pressureText);
    const int unit = m_pressureUnit.GetSelectedValue();
    // 750 mmHg becomes 999.75 hPa and 30 inHg becomes 1013.1 hPa. The steps around this are those
    // of OnTemperatureKillFocus: keep the old text, refuse what cannot be sent, and send just when
    // the text differs.
    const double hectopascal = unit == 1 ? n * 1.333 : unit == 2 ? n * 33.77 : n;
    if (!Sendable(hectopascal)) {
        Refresh(0);
        return;
    }
    m_parameters.pressure = hectopascal;
    if (m_pressureText != old)
        Refresh(1);
}

void CT2CfgMiscDlg::OnPpmKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    const double ppm = CUnitsSettings::ParseLeadingNumber(m_ppmText);
    // A value that cannot be sent leaves the copy as it was. The block is still sent, and the read
    // that follows restores the box.
    if (Sendable(ppm))
        m_parameters.third = ppm;
    Refresh(1);
}

void CT2CfgMiscDlg::OnAverageKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    const double count = CUnitsSettings::ParseLeadingNumber(m_averageText);
    // The range test has to come before the cast, since converting a double too large for an int
    // is undefined. The cast drops the fraction, so "3.7" is stored as 3, and the box shows the
    // count read back.
    if (Sendable(count))
        m_parameters.p[4] = static_cast<int>(count);
    Refresh(1);
}

void CT2CfgMiscDlg::OnReticuleChange()
{
    const int level = m_reticule.GetSelectedValue();
    // CB_ERR means that no entry is selected; storing it would send -1 as a light level.
    if (m_instrument == nullptr || level == CB_ERR)
        return;
    m_parameters.p[0] = level;
    Refresh(1);
}

void CT2CfgMiscDlg::OnBacklightChange()
{
    const int level = m_backlight.GetSelectedValue();
    if (m_instrument == nullptr || level == CB_ERR)
        return;
    m_parameters.p[1] = level;
    // Sends the other parameters along with the new level, as they stand in the copy.
    Refresh(1);
}

// A new unit alters no stored value, so nothing is sent. The values are read again and converted
// for display: 20 in Celsius becomes 68 when F is chosen. Refresh itself checks for a missing
// instrument.
void CT2CfgMiscDlg::OnUnitChange() { Refresh(0); }
