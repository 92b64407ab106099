// The correction link of the current GNSS profile: the device that carries
// the corrections, the receiver port it uses with that port's line
// settings, and the correction format. Every choice goes into the profile
// at once; changing a setting while the link is up removes the link first.
// The main button connects the link through the receiver or disconnects it.
#pragma once

#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

#include <initializer_list>

class CGnssProfileStore;
class CGnssReceiver;

class CGPSDlgLinkConfig : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2135,
        IDD_PORTRAIT = 348,
        IDC_PORT = 1218,
        IDC_DATABITS = 1221,
        IDC_STOPBITS = 1227,
        IDC_RTCM = 1272,
        IDC_PARITY = 1229,
        IDC_DEVICE = 1246,
        IDC_FORMAT = 1271,
        IDC_FLOW = 1224,
        IDC_BAUD = 1219,
        IDC_RTCM_LABEL = 2930,
        IDC_SETUP = 1266,
        IDC_DEVICE_GROUP = 2980,
        IDC_COMM_GROUP = 2981,
        IDC_FORMAT_GROUP = 2982,
        IDC_PORT_LABEL = 2983,
        IDC_BAUD_LABEL = 2984,
        IDC_PARITY_LABEL = 2985,
        IDC_DATABITS_LABEL = 2986,
        IDC_STOPBITS_LABEL = 2987,
        IDC_FLOW_LABEL = 2988,
    };
    // A radio's item value: this plus the radio model bit.
    static constexpr int kRadioItem = 0x1000000;

    explicit CGPSDlgLinkConfig(CWnd* parent = nullptr);
    ~CGPSDlgLinkConfig() override;

    BOOL OnInitDialog() override;
    void Refresh();
    // 1 while the main button reads "Connect".
    int IsConnectMode() const { return m_connectMode; }

    CValueCombo& GetList(UINT id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    afx_msg void OnDeviceChange();
    afx_msg void OnPortChange();
    afx_msg void OnBaudChange();
    afx_msg void OnParityChange();
    afx_msg void OnDataBitsChange();
    afx_msg void OnStopBitsChange();
    afx_msg void OnFlowChange();
    afx_msg void OnFormatChange();
    afx_msg void OnRtcmChange();
    afx_msg void OnSetup();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Removes a configured link (job 3) before a setting changes.
    void DisconnectIfLinked();
    // Job 2 for the profile's kind; 1 when the link was set up.
    int ConnectLink(CGnssReceiver* receiver);
    // A profile field with the value a list chose for it.
    struct LinkSetting {
        int& field;
        int value;
    };
    // The chosen values into their fields, a configured link removed first
    // when any of them differs from the stored one.
    void StoreSettings(std::initializer_list<LinkSetting> settings);
    // The selected value of `list` into `field` (nothing when none is).
    void StoreChoice(CValueCombo& list, int& field);
    // The NTRIP caster menu after a mobile link came up in NTRIP mode; 1
    // when the dialog may close.
    int OfferCaster(CGnssReceiver* receiver);

    CGnssProfileStore* m_store = nullptr;
    int m_connectMode = 1;
    CValueCombo m_port, m_dataBits, m_stopBits, m_rtcm, m_parity, m_device, m_format, m_flow, m_baud;
    CToolButton m_setup;
};
