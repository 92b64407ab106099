// The "Model and Communication" page of a total-station profile: the make
// and model, the instrument port's line settings, the RC (radio) port of the
// robotic Topcon, and a button that connects or disconnects without leaving
// the page. Every change goes into the current profile at once and drops
// an open connection, so that the next connect uses the new values.
#pragma once

#include "totalstation/CT2CfgPage.h"
#include "totalstation/T2Profile.h"
#include "ui/ColorStatic.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"

#include <cstdint>

class CT2Instrument;

class CT2CfgModelDlg : public CT2CfgPage {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2128,
        IDD_PORTRAIT = 530,
        IDC_MAKE = 2922,
        IDC_MODEL = 1240,
        IDC_STATUS = 975,
        IDC_PORT = 1218,
        IDC_BAUD = 1219,
        IDC_DATABITS = 1221,
        IDC_STOPBITS = 1227,
        IDC_PARITY = 1229,
        IDC_RCPORT = 2921,
        IDC_BLUETOOTH = 1151,
        IDC_DEVICE = 2976,
        IDC_RC_BLUETOOTH = 1157,
        IDC_RC_DEVICE = 2974,
        IDC_PORT_LABEL = 2911,
        IDC_BAUD_LABEL = 2971,
        IDC_DATABITS_LABEL = 2970,
        IDC_STOPBITS_LABEL = 1178,
        IDC_PARITY_LABEL = 2972,
        IDC_RCPORT_LABEL = 2973,
        IDC_MAKE_LABEL = 2923,
        IDC_MODEL_LABEL = 1241,
        IDC_STATUS_LABEL = 976,
    };

    explicit CT2CfgModelDlg(CWnd* parent = nullptr);
    ~CT2CfgModelDlg() override;

    BOOL OnInitDialog() override;
    void Refresh();

    CValueCombo& GetList(UINT id);
    CString GetStatusText() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    afx_msg void OnMakeChange();
    afx_msg void OnModelChange();
    afx_msg void OnPortChange();
    afx_msg void OnBaudChange();
    afx_msg void OnDataBitsChange();
    afx_msg void OnStopBitsChange();
    afx_msg void OnParityChange();
    afx_msg void OnRcPortChange();
    afx_msg void OnBluetoothSearch();
    afx_msg void OnRcBluetoothSearch();
    afx_msg void OnRadioSettings();
    DECLARE_MESSAGE_MAP()

private:
    // The selected value of `list` into `field` of the instrument port.
    void StoreLine(CValueCombo& list, int T2PortSettings::*field);
    void SearchBluetooth(int index);
    // The instrument port takes the selected model's line settings (after
    // a change of model only, so reopening the page keeps the crew's own).
    void TakeModelLine();

    uint32_t m_modelCode = 0;
    T2PortSettings m_port {};
    T2PortSettings m_rcPort {};
    CValueCombo m_make;
    CValueCombo m_model;
    CValueCombo m_portList;
    CValueCombo m_baud;
    CValueCombo m_dataBits;
    CValueCombo m_stopBits;
    CValueCombo m_parity;
    CValueCombo m_rcPortList;
    CColorStatic m_status;
    CToolButton m_bluetooth;
    CToolButton m_rcBluetooth;
};
