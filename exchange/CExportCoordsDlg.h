// The coordinate export dialog ("Export Coordinate File"): which points,
// how many decimals, which delimiter and which layout; then the output file
// is chosen and the points are written as an ASCII coordinate file. The
// dialog closes after one run and says how many points were written.
//
// The file is written whole or not at all: a write that fails leaves any
// file of that name as it was.
#pragma once

#include "exchange/AsciiCoordinateFile.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CExportCoordsDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 47,
        IDC_POINT_LIST = 816,
        IDC_DELIMITER = 2649,
        IDC_FORMAT = 2650,
        IDC_PRECISION = 2651,
        IDC_POINT_LIST_LABEL = 1001,
        IDC_PRECISION_LABEL = 1002,
        IDC_DELIMITER_LABEL = 1003,
        IDC_FORMAT_LABEL = 1004,
    };

    explicit CExportCoordsDlg(CWnd* parent = nullptr);
    ~CExportCoordsDlg() override;
    CExportCoordsDlg(const CExportCoordsDlg&) = delete;
    CExportCoordsDlg& operator=(const CExportCoordsDlg&) = delete;

    // The folder the file browser starts in (the project folder).
    void SetFolder(const CString& folder) { m_folder = folder; }
    const CString& GetFolder() const { return m_folder; }

    // The settings the writer reads; OK takes them from the controls.
    void SetOutputPath(const CString& path) { m_outputPath = path; }
    const CString& GetOutputPath() const { return m_outputPath; }
    void SetPointList(const CString& text) { m_pointList = text; }
    void SetLayout(int layout) { m_layout = layout; }
    void SetPrecision(int precision) { m_precision = precision; }
    void SetDelimiter(char delimiter) { m_delimiter = delimiter; }

    // Writes the selected points of the project to the output path: the
    // number of point lines written, 0 when the file could not be written
    // (which the writer reports).
    int WriteCoordinateFile();

    BOOL OnInitDialog() override;

    CPointIdEdit& GetPointListBox() { return m_pointListBox; }
    CValueCombo& GetPrecisionList() { return m_precisionList; }
    CValueCombo& GetDelimiterList() { return m_delimiterList; }
    CValueCombo& GetFormatList() { return m_formatList; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_folder;
    CString m_outputPath;
    CString m_pointList;
    int m_layout = AsciiCoordinateFormat::kStandard;
    int m_precision = 3;
    char m_delimiter = ',';
    CPointIdEdit m_pointListBox;
    CValueCombo m_precisionList;
    CValueCombo m_delimiterList;
    CValueCombo m_formatList;
};
