// The Position Information dialog: while a receiver is connected, the
// position in geodetic and grid form, its quality, the antenna height, the
// baseline to the reference station and the solution's UTC date and time,
// in a read-only two-column table refreshed once a second. Black lines part
// the geodetic, grid, quality and time blocks.
#pragma once

#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

class CGPSDlgDatumInfo : public CXGDialog {
    DECLARE_DYNCREATE(CGPSDlgDatumInfo)
public:
    enum : UINT { IDD = 464, IDC_GRID = 1150 };
    // The table's rows, in order.
    enum Row : int {
        RowLatitude,
        RowLongitude,
        RowHeight,
        RowAntennaHeight,
        RowBaseline,
        RowAxis0,
        RowAxis1,
        RowAxis2,
        RowHorizontalSystem,
        RowVerticalSystem,
        RowSolution,
        RowSigmaHorizontal,
        RowSigmaVertical,
        RowPdop,
        RowSatellites,
        RowDate,
        RowTime,
        RowCount
    };

    explicit CGPSDlgDatumInfo(CWnd* parent = nullptr);
    ~CGPSDlgDatumInfo() override;

    BOOL OnInitDialog() override;
    // Fills the value column from a fresh copy of the GNSS record; nothing
    // changes when none can be had.
    void UpdateValues();
    CGridCtrl& GetGrid() { return m_grid; }
    int GetRowIndex(int row) const { return m_rows[row]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Writes one value cell unless it already shows `text`.
    void SetRowValue(int row, const CString& text, bool red, bool groupEnd);

    CGridCtrl m_grid;
    int m_rows[RowCount] = {};
};
