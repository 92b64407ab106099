// The Link Information dialog: the state of the current profile's
// correction link while a receiver is connected. A link that carries
// reference-station data (radio, mobile modem, other source) shows the
// incoming corrections and the reference station, as far as the receiver's
// make reports them; an L-band service (OmniSTAR, CDGPS) shows the
// tracker, and for OmniSTAR the subscriptions and the HP and standard
// service figures. An NTRIP link through the mobile modem offers the
// caster's sourcetable.
#pragma once

#include "gnss/CGnssData.h"
#include "gnssui/CGnssInfoGridDlg.h"

#include <vector>

class CGnssController;

class CGPSDlgLinkInfo : public CGnssInfoGridDlg {
    DECLARE_DYNCREATE(CGPSDlgLinkInfo)
public:
    enum : UINT { IDD = 480, IDC_GRID = 1150 };

    explicit CGPSDlgLinkInfo(CWnd* parent = nullptr);
    ~CGPSDlgLinkInfo() override;

    BOOL OnInitDialog() override;
    // One tick: asks the receiver for its link state (answered on the query
    // thread) and shows the last record. The rows are made on the first
    // tick that has a regular update and stay for the dialog's life.
    void UpdateValues() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // What a row shows (headings show nothing).
    enum Value : int {
        Heading,
        DataFormat,
        DataCount,
        DataAge,
        DataQuality,
        LinkStatus,
        ReferenceId,
        ReferenceLatitude,
        ReferenceLongitude,
        ReferenceHeight,
        FrequencySet,
        FrequencyMeasured,
        DataRate,
        SignalLevel,
        TrackingStatus,
        LockTime,
        Service,
        SerialNumber,
        VbsSubscription,
        VbsExpiry,
        HpSubscription,
        HpExpiry,
        HpStatus,
        HpSolution,
        HpProcessBytes,
        HpStation1,
        VbsStatus = HpStation1 + 6,
        ProcessBytes,
        GoodData,
        BadData,
    };
    void CreateRows();
    void AddRow(const CString& label, int value);
    CString ValueText(int value);

    CGnssData m_data;
    CGnssController* m_controller;
    int m_firstFill = 1;
    int m_oem5 = 0;
    // The value of each row, in row order.
    std::vector<int> m_rowValues;
};
