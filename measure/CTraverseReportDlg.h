// "Traverse Report": how well the current traverse closes on its controls
// (length, legs, horizontal, angular and vertical closure) and its three
// balances. A balance writes the adjusted traverse points to the raw file as
// adjusted-point records and re-processes the file, which applies them; the
// report itself goes into the raw file as notes.
#pragma once

#include "measure/CTraverseDefDlg.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <functional>
#include <vector>

class CRawFile;
struct cogo_traverse_block;

class CTraverseReportDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 712,
        IdTotalLength = 1715,
        IdSegments = 872,
        IdHorizontalError = 2022,
        IdDifferences = 864,
        IdAngularError = 854,
        IdVerticalPrecision = 911,
        IdHorizontalPrecision = 909,
        IdVerticalError = 1825,
        IdCompassBalance = 1996,
        IdAngleBalance = 1997,
        IdVerticalBalance = 1998,
    };

    explicit CTraverseReportDlg(CWnd* parent = nullptr);
    ~CTraverseReportDlg() override;

    void SetNodeList(std::vector<TraverseNode>* nodes) { m_nodes = nodes; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Closing nodes, the totals and the closure texts (also written to the
    // controls when the dialog is open).
    void ComputeClosure();
    void WriteReport();

    const CString& GetTotalLengthText() const { return m_totalLengthText; }
    const CString& GetSegmentsText() const { return m_segmentsText; }
    const CString& GetHorizontalErrorText() const { return m_horizontalErrorText; }
    const CString& GetDifferencesText() const { return m_differencesText; }
    const CString& GetAngularText() const { return m_angularText; }
    const CString& GetHorizontalPrecisionText() const { return m_horizontalPrecisionText; }
    const CString& GetVerticalErrorText() const { return m_verticalErrorText; }
    const CString& GetVerticalPrecisionText() const { return m_verticalPrecisionText; }
    double GetAngularError() const { return m_angularError; }

protected:
    void OnCancel() override;
    afx_msg void OnCompassBalance();
    afx_msg void OnAngleBalance();
    afx_msg void OnVerticalBalance();
    DECLARE_MESSAGE_MAP()

private:
    // The legs of the given node types in order: (start node, end node).
    void ForEachLeg(const std::vector<int>& legTypes, const std::function<void(int, int)>& visit) const;
    // Asks the balance's question (it opens on No); on Yes writes the report,
    // then the balance's note and the adjusted points `adjust` writes as one
    // change: all of them reach the raw file, which is then processed into
    // the project, or none does and the crew is told why (the project is
    // left as it was). True when recorded.
    bool RecordBalance(UINT titleId, const char* title, UINT questionId, const char* question, UINT noteId,
        const char* note, const std::function<void(CRawFile*)>& adjust);
    // A balance that distributes by length needs a length and a control
    // point that still stands in the project.
    bool CanBalanceByLength();
    void UpdateControls();

    CToolButton m_compassButton;
    CToolButton m_verticalButton;
    CToolButton m_angleButton;
    std::vector<TraverseNode>* m_nodes = nullptr;
    cogo_traverse_block* m_block = nullptr;
    int m_closable = 0;
    int m_angleClosable = 0;
    const cogo_point_rec* m_control = nullptr;
    const cogo_point_rec* m_measured = nullptr;
    double m_angularError = 0.0;
    double m_totalLength = 0.0;

    CString m_totalLengthText;
    CString m_segmentsText;
    CString m_horizontalErrorText;
    CString m_differencesText;
    CString m_angularText;
    CString m_verticalPrecisionText;
    CString m_horizontalPrecisionText;
    CString m_verticalErrorText;
};
