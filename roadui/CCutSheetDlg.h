// Cut Sheet Reports: the surveyor chooses the kind of cut sheet, writes it
// from the stake records of the project's raw file as a comma-separated
// file at a path of their choosing, and sees it in the file viewer; an
// existing report can be opened for viewing too. A new dialog is made for
// each showing, starting at Point Stake.
#pragma once

#include "ui/XGDialog.h"

class CCutSheetDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2625,
        IDC_FORMAT_GROUP = 1194,
        IDC_POINT_STAKE = 1195,
        IDC_OFFSET_STAKE = 1196,
        IDC_SLOPE_STAKE = 1197,
        IDC_POINT_AND_OFFSET = 1198,
        IDC_OPEN_REPORT = CXGDialog::IdButton3
    };
    // Report kinds, as the raw file's processing writes them.
    enum : int { KindPoint = 1, KindOffset = 2, KindPointAndOffset = 3, KindSlope = 12 };

    explicit CCutSheetDlg(CWnd* parent = nullptr);
    ~CCutSheetDlg() override;

    int GetKind() const { return m_kind; }

    BOOL OnInitDialog() override;

protected:
    // Create Report.
    void OnOK() override;
    afx_msg void OnOpenReport();
    afx_msg void OnPointStake();
    afx_msg void OnOffsetStake();
    afx_msg void OnSlopeStake();
    afx_msg void OnPointAndOffsetStake();
    DECLARE_MESSAGE_MAP()

private:
    // The file browser in `mode`, starting in the project's folder; the
    // chosen path, or empty when it was cancelled.
    CString BrowseReport(int mode);
    void ViewReport(const CString& path);

    int m_kind = KindPoint;
};
