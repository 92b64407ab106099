// The Sensor Information dialog: what the connected receiver reports about
// itself, the model of the current profile, then the identification texts
// (serial number, versions) and power texts (batteries, external supply)
// the make's driver collects. The model row names which texts exist; only
// named texts get a row.
#pragma once

#include "gnss/CGnssData.h"
#include "gnssui/CGnssInfoGridDlg.h"

class CGPSDlgInfo : public CGnssInfoGridDlg {
    DECLARE_DYNCREATE(CGPSDlgInfo)
public:
    enum : UINT { IDD = 418, IDC_GRID = 1150 };

    explicit CGPSDlgInfo(CWnd* parent = nullptr);
    ~CGPSDlgInfo() override;

    BOOL OnInitDialog() override;
    // One tick: the status question (on the first tick after the program
    // started, then every 31st), then the rows from the last record.
    void UpdateValues() override;

    // The ticks left before the status is asked again; shared by every
    // opening of the dialog while the program runs.
    static int GetStatusCountdown();
    static void SetStatusCountdown(int ticks);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    CGnssData m_data;
    int m_firstFill = 1;
};
