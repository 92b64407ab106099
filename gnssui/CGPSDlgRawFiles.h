// The raw files dialog: the log files in the connected receiver's memory
// (name, size, date, time), one of which or all of which the surveyor may
// delete, as far as the model row allows. The list and the deletions are
// asked of the receiver on the controller's query thread (a receiver may
// take many seconds to list its files); the dialog closes at any time.
#pragma once

#include "gnss/CGnssData.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

class CGPSDlgRawFiles : public CXGDialog {
public:
    enum : UINT { IDD = 2577, IDC_GRID = 1150 };

    explicit CGPSDlgRawFiles(CWnd* parent = nullptr);
    ~CGPSDlgRawFiles() override;

    BOOL OnInitDialog() override;
    CGridCtrl& GetGrid() { return m_grid; }
    // The texts of one file's row, column by column.
    static CString CellText(const CGnssFile& file, int column);
    // Empty when `name` may go into a delete command; else why not. The
    // receiver's own text knows no escaping, so a separator, a quote or a
    // control character could reach other files or end the command.
    static CString DeleteNameProblem(const CString& name);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    afx_msg void OnDeleteAll();
    afx_msg void OnPaint();
    afx_msg LRESULT OnQueryDone(WPARAM kind, LPARAM answer);
    DECLARE_MESSAGE_MAP()

private:
    // Asks the receiver for its list; the rows follow its answer.
    void FillList();
    void ShowList();
    void OnDeleteFile();

    CGridCtrl m_grid;
    GnssQueryGate m_queries { this };
};
