// The NTRIP Sourcetable dialog: when the profile's correction link is an
// NTRIP connection made by the receiver's modem, the surveyor picks the
// mount point from the caster's sourcetable. Opening has the receiver fetch
// the table; choosing an entry has the receiver connect to that mount point
// and keeps the choice in the current profile.
//
// The table is the caster's text: it is only shown. A mount point that
// would change the receiver's command is refused when chosen.
#pragma once

#include "gnss/CGnssData.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

class CGnssController;

class CGPSDlgNTRIP : public CXGDialog {
    DECLARE_DYNCREATE(CGPSDlgNTRIP)
public:
    enum : UINT { IDD = 480, IDC_GRID = 1150 };
    enum : int { ColumnCount = 12 };

    explicit CGPSDlgNTRIP(CWnd* parent = nullptr);
    ~CGPSDlgNTRIP() override;

    BOOL OnInitDialog() override;
    CGridCtrl& GetGrid() { return m_grid; }
    // The record the list shows (its sourcetable).
    CGnssData& GetData() { return m_data; }

    // The texts of one entry's row, column by column.
    static CString CellText(const CNtripSource& entry, int column);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Has the receiver fetch the table (job 5); 1 when it did.
    int RetrieveSourceTable();
    void FillList();
    // Says how many of the caster's records gave no entry.
    void ReportUnusableRecords();
    // Has the receiver connect to the entry's mount point (job 6).
    int ApplyEntry(const CNtripSource& entry);

    CGnssData m_data;
    CGnssController* m_controller;
    CGridCtrl m_grid;
};
