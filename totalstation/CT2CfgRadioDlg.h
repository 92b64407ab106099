// "Radio Configuration": how the robotic instrument is reached (cable, the
// maker's remote-control radio, the controller's internal radio or a radio
// modem), with its channel and the two network addresses. Every choice is
// written into the current profile at once; a new connection method also
// drops an open connection.
#pragma once

#include "totalstation/CT2CfgPage.h"
#include "ui/ValueCombo.h"

class CT2Instrument;

class CT2CfgRadioDlg : public CT2CfgPage {
    DECLARE_DYNCREATE(CT2CfgRadioDlg)
public:
    enum : UINT {
        IDD = 532,
        IDC_OPTION1 = 2911,
        IDC_OPTION2 = 2912,
        IDC_OPTION3 = 2913,
        IDC_OPTION4 = 2914,
        IDC_GROUP = 2915,
        IDC_CHANNEL_LABEL = 1555,
        IDC_CHANNEL = 1242,
        IDC_STATION_LABEL = 1711,
        IDC_STATION = 1709,
        IDC_REMOTE_LABEL = 1712,
        IDC_REMOTE = 1710,
    };

    CT2CfgRadioDlg();
    ~CT2CfgRadioDlg() override;

    BOOL OnInitDialog() override;
    void Refresh();
    CValueCombo& GetList(UINT id);

protected:
    void ArrangeBody(const CRect& body) override;
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnOption1();
    afx_msg void OnOption2();
    afx_msg void OnOption3();
    afx_msg void OnOption4();
    afx_msg void OnChannelChange();
    afx_msg void OnStationChange();
    afx_msg void OnRemoteChange();
    DECLARE_MESSAGE_MAP()

private:
    void ChooseConnection(int connection);
    void Store();
    // The model's row: 1 Robotic, 2 AP-L1A, 3 5600 Robot, 0 any other.
    int Row() const;

    int m_connection = 1;
    int m_channel = 0;
    int m_station = 0;
    int m_remote = 0;
    CValueCombo m_channelList;
    CValueCombo m_stationList;
    CValueCombo m_remoteList;
};
