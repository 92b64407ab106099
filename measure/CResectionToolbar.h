// The resection tool bar of the reference-point measurement: the crew picks
// or types a known point, measures it, and watches the free station's
// solution after every measurement; the solved station is stored and its
// backsight handed on to the orientation.
#pragma once

#include "foundation/cogo_obs.h"
#include "measure/CResectionSolver.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/ColorStatic.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <memory>

class CCgPoint;
class CDlgEditPnts;
class CResectionResultDlg;

class CResectionToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CResectionToolbar)
public:
    enum : UINT {
        IDD = 2975,
        IdStore = 2837,
        IdResults = 2815,
        IdClose = 2691,
        IdPoint = 2654,
        IdHeight = 2657,
        IdInfo = 2799,
        IdPointLabel = 939,
        IdHeightLabel = 2981,
    };

    CResectionToolbar();
    ~CResectionToolbar() override;
    CResectionToolbar(const CResectionToolbar&) = delete;
    CResectionToolbar& operator=(const CResectionToolbar&) = delete;

    // The main frame opens the bar: every opening starts a new resection.
    void Start() { ++m_starts; Open(); }
    void Open();
    // The frame closes the bar (`closing` 1): the map prompt and sketch go.
    void Close(int closing);
    int GetStartCount() const { return m_starts; }
    // The measure button may be pressed: a reference point is selected.
    int CanMeasure() const { return m_selected != nullptr ? 1 : 0; }
    // A measured observation of the selected reference point; without a
    // selected point it is ignored and the crew is asked to select one.
    void AddMeasurement(cogo_obs_rec observation);
    const cogo_obs_rec& GetLastMeasurement() const { return m_lastMeasurement; }
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ForgetProject() override;

    void SolveAndShow();
    // Redraws the "resection" sketch; `closing` 1 only removes it.
    void Redraw(int closing);
    void ClearPrompt();

    // The crew's actions.
    void OnPointFocus();
    void OnPointChange();
    void OnHeightLeave();
    void OnResults();
    void OnStorePoint();
    void OnClose();

    CResectionSolver& GetSolver() { return m_solver; }
    CCgPoint* GetSelectedPoint() const { return m_selected; }
    CString GetInfoText() const { return m_infoText; }
    COLORREF GetInfoColor() const { return m_infoColor; }
    CResectionResultDlg* GetResultDlg() const { return m_resultDlg.get(); }
    CPointIdEdit& GetPointBox() { return m_pointBox; }
    CPointIdEdit& GetHeightBox() { return m_heightBox; }
    CToolButton& GetStoreButton() { return m_storeButton; }
    CToolButton& GetResultsButton() { return m_resultsButton; }
    CToolButton& GetCloseButton() { return m_closeButton; }

    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateStore(CCmdUI* ui);
    afx_msg void OnUpdateResults(CCmdUI* ui);
    afx_msg void OnUpdateClose(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void UpdateButtons();
    void WriteTexts();
    // The resection's records and the station's, together; 1 when written.
    int WriteRawRecords(const cogo_point_rec& station, CDlgEditPnts& stored);
    void StartOrientation(const cogo_point_rec& station);

    CToolButton m_storeButton;
    CToolButton m_resultsButton;
    CToolButton m_closeButton;
    CPointIdEdit m_pointBox;
    CPointIdEdit m_heightBox;
    CString m_pointText;
    CString m_heightText;
    CString m_infoText;
    CColorStatic m_info;
    CStatic m_pointLabel;
    CStatic m_heightLabel;
    CResectionSolver m_solver;
    std::unique_ptr<CResectionResultDlg> m_resultDlg;
    CCgPoint* m_selected = nullptr; // not owned
    COLORREF m_infoColor = RGB(255, 0, 0);
    int m_prepared = 0;
    int m_writing = 0;
    int m_starts = 0;
    cogo_obs_rec m_lastMeasurement { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
};
