// The radio or L-band set-up of the current GNSS profile's correction link:
// the radio page (channel, frequency, protocol, scrambling, power, squelch,
// repeater), the OmniSTAR page (satellite beam, data rate, services) and
// the CDGPS page (frequency, data rate). Radios the driver can configure,
// and OmniSTAR, are read from the receiver first and written back on OK.
#pragma once

#include "gnss/RadioRecord.h"
#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CGnssProfileStore;

class CGPSDlgRadio : public CXGDialog {
public:
    enum : UINT {
        IDD = 409,
        IDC_CHANNEL_LABEL = 1555,
        IDC_CHANNEL = 1242,
        IDC_CHANNEL_EDIT = 1243,
        IDC_FREQUENCY_LABEL = 1556,
        IDC_FREQUENCY = 1336,
        IDC_SATELLITE = 2803,
        IDC_RATE_LABEL = 1559,
        IDC_RATE = 1331,
        IDC_PROTOCOL_LABEL = 1561,
        IDC_PROTOCOL = 1337,
        IDC_POWER_LABEL = 2915,
        IDC_POWER = 2802,
        IDC_SCRAMBLING_LABEL = 3008,
        IDC_SCRAMBLING = 2779,
        IDC_SQUELCH_LABEL = 3010,
        IDC_SQUELCH = 2781,
        IDC_REPEATER_LABEL = 3009,
        IDC_REPEATER = 2780,
        IDC_VBS = 1402,
        IDC_HP = 1403,
    };
    enum : int { PageRadio = 0, PageOmnistar = 1, PageCdgps = 2 };

    explicit CGPSDlgRadio(CWnd* parent = nullptr);
    ~CGPSDlgRadio() override;

    void SetProfileStore(CGnssProfileStore* store) { m_store = store; }
    BOOL OnInitDialog() override;
    void Refresh();

    int GetPage() const { return m_page; }
    int IsLive() const { return m_live; }
    const RadioRecord& GetRecord() const { return m_record; }
    CValueCombo& GetList(UINT id);
    CPointIdEdit& GetFrequencyBox() { return m_frequency; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    afx_msg void OnChannelChange();
    afx_msg void OnProtocolChange();
    afx_msg void OnRateChange();
    afx_msg void OnScramblingChange();
    afx_msg void OnPowerChange();
    afx_msg void OnSquelchChange();
    afx_msg void OnRepeaterChange();
    afx_msg void OnSatelliteChange();
    afx_msg void OnFrequencyKillFocus();
    afx_msg void OnVbs();
    afx_msg void OnHp();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void HideAll();
    void Show(UINT label, CWnd& field);
    void FillRadioPage();
    void FillOmnistarPage();
    void FillCdgpsPage();
    void FillPowerList();
    void FillRateList(int value);
    void SetFrequencyText(double megahertz);
    // The selected value of `list`, or CB_ERR before the first fill.
    int Chosen(CValueCombo& list) const;

    CGnssProfileStore* m_store = nullptr;
    int m_radioModel = 0;
    int m_page = PageRadio;
    int m_live = 0;
    int m_filled = 0;
    RadioRecord m_record {};
    CValueCombo m_channel, m_satellite, m_rate, m_protocol, m_power, m_scrambling, m_squelch, m_repeater;
    CPointIdEdit m_frequency;
    CButton m_vbs, m_hp;
};
