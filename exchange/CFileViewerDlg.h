// The file viewer: a delimited text file (a report the program wrote, such
// as a cut sheet) shown read-only in a grid, one row per line and one
// column per field, the first lines optionally fixed as headers (a click on
// a header then sorts its column), numeric fields optionally shown with a
// fixed number of decimals. The caller gives the file with SetFile and runs
// the dialog modally; the file is read and closed while the dialog opens.
#pragma once

#include "exchange/FileViewerText.h"
#include "platform/base/CString.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

class CFileViewerDlg : public CXGDialog {
public:
    // Templates of the desktop and of the hand-held layouts; both hold the
    // grid as control 1150.
    enum : UINT { IDD_DESKTOP = 2639, IDD_HANDHELD = 2627, IDC_GRID = 1150 };

    explicit CFileViewerDlg(CWnd* parent = nullptr);
    ~CFileViewerDlg() override;

    // The file, its field delimiter, how many of its first lines are headers
    // and the decimals of numbers (-1: shown as written). Sets the caption
    // "File Viewer - " and the file's name.
    void SetFile(const CString& path, char delimiter = ',', int headerRows = 0, int decimals = -1);

    const CString& GetFilePath() const { return m_path; }
    const CString& GetFileTitle() const { return m_title; }
    char GetDelimiter() const { return m_delimiter; }
    int GetHeaderRows() const { return m_headerRows; }
    int GetDecimals() const { return m_decimals; }
    // Rows and columns the reading found.
    int GetLineCount() const { return m_lineCount; }
    int GetColumnCount() const { return m_columnCount; }
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Reads the file into the grid; false (after the message) when it cannot
    // be shown.
    bool ReadFile();
    void FillGrid(const FileViewerTable& table);
    // Each column as wide as its widest text plus 12 pixels.
    void SizeColumns(const FileViewerTable& table);

    CGridCtrl m_grid;
    CString m_path;
    CString m_title;
    char m_delimiter = ',';
    int m_headerRows = 0;
    int m_decimals = -1;
    int m_lineCount = 0;
    int m_columnCount = 0;
    // Set by OnInitDialog: the first paint places the grid.
    int m_placeGrid = 0;
};
