// The coordinate import dialog ("Import Coordinate File"): the input file,
// its delimiter and layout, the role every imported point gets, whether
// stored points are recorded in the raw file and whether existing points
// are overwritten. The dialog closes after one run and says how many points
// were stored.
#pragma once

#include "exchange/AsciiCoordinateFile.h"
#include "foundation/cogo_point.h"
#include "model/PointStoreUndo.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

#include <vector>

class CCgPoints;
class CRawFile;

class CImportCoordsDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 43,
        IDC_OVERWRITE = 1383,
        IDC_BROWSE = 1384,
        IDC_WRITE_SP = 1402,
        IDC_FILE_NAME = 2648,
        IDC_DELIMITER = 2649,
        IDC_FORMAT = 2650,
        IDC_ROLE = 2779,
        IDC_FILE_NAME_LABEL = 1001,
        IDC_DELIMITER_LABEL = 1002,
        IDC_FORMAT_LABEL = 1003,
        IDC_ROLE_LABEL = 1004,
    };

    explicit CImportCoordsDlg(CWnd* parent = nullptr);
    ~CImportCoordsDlg() override;
    CImportCoordsDlg(const CImportCoordsDlg&) = delete;
    CImportCoordsDlg& operator=(const CImportCoordsDlg&) = delete;

    // The folder the file browser starts in (the data folder, then the
    // folder of the last chosen file).
    void SetFolder(const CString& folder) { m_folder = folder; }
    const CString& GetFolder() const { return m_folder; }

    // The settings the reader reads; OK takes them from the controls.
    void SetInputPath(const CString& path) { m_inputPath = path; }
    const CString& GetInputPath() const { return m_inputPath; }
    void SetLayout(int layout) { m_layout = layout; }
    void SetDelimiter(char delimiter) { m_delimiter = delimiter; }
    void SetRole(int role) { m_role = role; }
    void SetOverwrite(int on) { m_overwrite = on; }
    void SetWriteRawRecords(int on) { m_writeRaw = on; }

    // Stores every line of the input file as a point: the number stored.
    int ReadCoordinateFile();
    // Why and where the last run stopped before the file's end (the raw
    // file could not be written, the crew cancelled); empty when it read
    // the whole file.
    const CString& GetStopReason() const { return m_stopReason; }
    // Commits the point table's batch, then ends the raw file's batch (its
    // records written and synced), and starts the next batch of both; false
    // when either file refused it. The batch's points are then taken back
    // out of the table (a new one removed, a replaced one put back) and a
    // batch the table could not commit leaves no record in the raw file:
    // the one file holds no point the other lacks. `tableProblem` gets why
    // the table refused (empty when the raw file did); `standing` the IDs
    // of the points the table refused to take back as well.
    static bool CommitRawBatch(CRawFile* raw, bool rawRecords, CCgPoints* collection, int autoFlush,
        std::vector<CPointStoreUndo>* batch = nullptr, CString* tableProblem = nullptr,
        std::vector<CString>* standing = nullptr);
    // Points stored between two such commits.
    static constexpr int kRawBatchPoints = 5000;
    // Of the points the last run stored, those whose geodetic position lay
    // outside the coordinate system's useful range.
    int GetOutsideRangeCount() const { return m_outsideRange; }

    // One space between every two adjacent commas of the line.
    static void PadEmptyFields(CString& line);

    BOOL OnInitDialog() override;
    afx_msg void OnBrowse();

    CPointIdEdit& GetFileNameBox() { return m_fileNameBox; }
    CToolButton& GetBrowseButton() { return m_browse; }
    CValueCombo& GetDelimiterList() { return m_delimiterList; }
    CValueCombo& GetFormatList() { return m_formatList; }
    CValueCombo& GetRoleList() { return m_roleList; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The path in the File Name box, its end in view.
    void ShowInputPath();
    // The Yes/No question after a line that was not imported; true goes on.
    bool AskToContinue(int lineNumber, const CString& reason = CString());

    CString m_folder;
    CString m_inputPath;
    int m_layout = AsciiCoordinateFormat::kStandard;
    char m_delimiter = ',';
    int m_role = 6;
    int m_overwrite = 0;
    int m_writeRaw = 1;
    int m_outsideRange = 0;
    CString m_stopReason;
    CPointIdEdit m_fileNameBox;
    CToolButton m_browse;
    CValueCombo m_delimiterList;
    CValueCombo m_formatList;
    CValueCombo m_roleList;
};
