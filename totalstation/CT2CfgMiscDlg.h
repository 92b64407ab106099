// "Miscellaneous Settings": the FOIF RTS/OTS instrument's own parameters,
// air temperature and pressure (in a unit of the surveyor's choice) with the
// PPM correction they give, the number of measurements averaged, and the
// brightness of the reticule and of the display. Each change is sent to the
// instrument at once and read back. The instrument object keeps the dialog
// from its first use on.
#pragma once

#include "totalstation/CT2CfgPage.h"
#include "totalstation/CT2Instrument.h"
#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"

class CT2CfgMiscDlg : public CT2CfgPage {
public:
    enum : UINT {
        IDD = 2993,
        IDC_TEMPERATURE = 744,
        IDC_TEMPERATURE_UNIT = 2779,
        IDC_PRESSURE = 752,
        IDC_PRESSURE_UNIT = 2802,
        IDC_PPM = 772,
        IDC_AVERAGE = 746,
        IDC_BACKLIGHT = 2803,
        IDC_RETICULE = 2804,
        IDC_ATMOSPHERE = 2805,
        IDC_TEMPERATURE_LABEL = 2806,
        IDC_PRESSURE_LABEL = 2807,
        IDC_PPM_LABEL = 2808,
        IDC_MEASUREMENT = 2809,
        IDC_AVERAGE_LABEL = 2810,
        IDC_LIGHTS = 2811,
        IDC_BACKLIGHT_LABEL = 2812,
        IDC_RETICULE_LABEL = 2813,
    };

    explicit CT2CfgMiscDlg(CWnd* parent = nullptr);
    ~CT2CfgMiscDlg() override;

    BOOL OnInitDialog() override;
    // Shows the instrument's values; with `send` 1 first sends the page's.
    void Refresh(int send);
    CValueCombo& GetList(UINT id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnTemperatureKillFocus();
    afx_msg void OnPressureKillFocus();
    afx_msg void OnPpmKillFocus();
    afx_msg void OnAverageKillFocus();
    afx_msg void OnReticuleChange();
    afx_msg void OnBacklightChange();
    afx_msg void OnUnitChange();
    DECLARE_MESSAGE_MAP()

private:
    T2FoifParameters m_parameters {};
    CPointIdEdit m_temperature;
    CPointIdEdit m_pressure;
    CPointIdEdit m_ppm;
    CPointIdEdit m_average;
    CValueCombo m_temperatureUnit;
    CValueCombo m_pressureUnit;
    CValueCombo m_backlight;
    CValueCombo m_reticule;
    CString m_temperatureText, m_pressureText, m_ppmText, m_averageText;
};
