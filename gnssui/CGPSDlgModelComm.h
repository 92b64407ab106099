// The "Model and Communication" page of a GNSS profile: the receiver model,
// its sensor, the data collector's port and line settings, and a button to
// connect or disconnect the receiver to try them. Every choice goes into the
// current profile at once; a choice that changes the link drops an open
// connection first.
#pragma once

#include "ui/ColorStatic.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CGnssProfileStore;

class CGPSDlgModelComm : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2129,
        IDD_PORTRAIT = 343,
        IDC_MODEL = 1240,
        IDC_STATUS = 975,
        IDC_SENSOR_LABEL = 2911,
        IDC_SENSOR = 1218,
        IDC_PORT = 1220,
        IDC_BAUD_LABEL = 2971,
        IDC_BAUD = 1223,
        IDC_PARITY_LABEL = 2972,
        IDC_PARITY = 1229,
        IDC_DATABITS_LABEL = 3006,
        IDC_DATABITS = 1226,
        IDC_STOPBITS_LABEL = 3007,
        IDC_STOPBITS = 1227,
        IDC_BLUETOOTH = 1151,
        IDC_DEVICE = 2976,
        IDC_MODEL_LABEL = 2961,
        IDC_STATUS_LABEL = 2962,
        IDC_PORT_LABEL = 2963,
    };

    explicit CGPSDlgModelComm(CWnd* parent = nullptr);
    ~CGPSDlgModelComm() override;

    BOOL OnInitDialog() override;
    void Refresh();

    CValueCombo& GetModelList() { return m_model; }
    CValueCombo& GetSensorList() { return m_sensor; }
    CValueCombo& GetPortList() { return m_port; }
    CValueCombo& GetBaudList() { return m_baud; }
    CValueCombo& GetParityList() { return m_parity; }
    CValueCombo& GetDataBitsList() { return m_dataBits; }
    CValueCombo& GetStopBitsList() { return m_stopBits; }
    CString GetStatusText() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnModelChange();
    afx_msg void OnSensorChange();
    afx_msg void OnPortChange();
    afx_msg void OnBaudChange();
    afx_msg void OnParityChange();
    afx_msg void OnDataBitsChange();
    afx_msg void OnStopBitsChange();
    afx_msg void OnBluetoothSearch();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void Disconnect();
    // The selected value of `list` into `field`, after dropping the link.
    void StoreLinkChoice(CValueCombo& list, int& field);

    CGnssProfileStore* m_store = nullptr;
    CValueCombo m_model;
    CValueCombo m_sensor;
    CValueCombo m_port;
    CValueCombo m_baud;
    CValueCombo m_parity;
    CValueCombo m_dataBits;
    CValueCombo m_stopBits;
    CColorStatic m_status;
    CToolButton m_bluetooth;
};
