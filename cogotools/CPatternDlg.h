// The pattern editor: a grid of X and Y offsets with a trailing row for a
// new point, loaded from and saved to ".pattern" files.
#pragma once

#include "cogotools/PointPattern.h"
#include "mapview/CNDCControl.h"
#include "platform/grid/GridCtrl.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <vector>

class CPatternDlg : public CXGDialog {
    DECLARE_DYNCREATE(CPatternDlg)
public:
    enum : UINT { IDD = 2907, IdDeletePoint = 1188, IdGrid = 1150, IdPreview = 2957 };

    CPatternDlg();
    ~CPatternDlg() override;

    BOOL OnInitDialog() override;
    // Opens the editor on a pattern file (empty: an empty pattern).
    void Open(const CString& path);
    void FillGrid();
    // Draws the complete points as red markers on blue axes, fitted to the
    // preview.
    void DrawPreview();
    CNDCControl& GetPreview() { return m_preview; }
    // Loads the file at the path; says so when it cannot be read.
    void ReadPattern();
    // 1 when written; says so when the file cannot be written.
    int WritePattern();

    const std::vector<PatternPoint>& GetPoints() const { return m_points; }
    int IsModified() const { return m_modified; }
    CGridCtrl& GetGrid() { return m_grid; }
    const CString& GetPath() const { return m_path; }

    afx_msg void OnSavePattern();
    afx_msg void OnDeletePoint();
    afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();

protected:
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    void Arrange();

    CToolButton m_deleteButton;
    CGridCtrl m_grid;
    CNDCControl m_preview;
    CString m_path;
    int m_modified = 0;
    int m_firstPaint = 1;
    std::vector<PatternPoint> m_points;
};
