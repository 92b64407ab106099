// The traverse and intersection tool bar over the map (frame mode 8): one
// new point from one or two stored points and one or two measured values,
// by a traverse leg, an interior-angle leg, or a direction-distance,
// direction-direction or distance-distance intersection. The construction
// is sketched on the map; Store hands the solution to the store point
// dialog, appends the leg's report to the COGO history and prepares the
// next leg. The inputs live as long as the frame.
#pragma once

#include "cogotools/CogoToolSupport.h"
#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "platform/scene/SceneTypes.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGToolbar.h"

class CTraverseToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CTraverseToolbar)
public:
    enum : UINT {
        IDD = 2032,
        IDC_METHOD = 2759,
        IDC_REPORT = 2815,
        IDC_POINT1 = 2753,
        IDC_POINT2 = 2754,
        IDC_VALUE1 = 2751,
        IDC_VALUE2 = 2752,
        IDC_POINT1_LABEL = 2757,
        IDC_POINT2_LABEL = 2758,
        IDC_VALUE1_LABEL = 2755,
        IDC_VALUE2_LABEL = 2756,
        IDC_STORE = 2837,
        IDC_CLOSE = 2691,
    };
    // The methods by their list values.
    enum TraverseMethod : int {
        MethodTraverse = 1,
        MethodDirectionDistance = 5,
        MethodDistanceDistance = 6,
        MethodDirectionDirection = 8,
        MethodInteriorAngle = 9,
    };

    CTraverseToolbar();
    ~CTraverseToolbar() override;
    CTraverseToolbar(const CTraverseToolbar&) = delete;
    CTraverseToolbar& operator=(const CTraverseToolbar&) = delete;

    // The frame opens the tool.
    void Activate();
    // Clears the markers and sketch; unless clearOnly, computes and draws
    // again (in mode 8 only).
    void Refresh(int clearOnly);
    void Compute();
    void Solve();
    void DrawConstruction(const cogo_point_rec* point, double azimuth, double distance);
    void ResetInputs(int continueTraverse);
    CString BuildReport(int stored);
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void StopPicking();

    // The computation of one method on north azimuths (an entered direction
    // already turned by the direction type; the interior angle as it was
    // entered). Fills A and B (B for the two-candidate methods) and the
    // solution's position and elevation; answers 1 for one solution, 2 for
    // two candidates, 0 when there is none.
    static int SolveMethod(int method, const cogo_point_rec& first, const cogo_point_rec& second,
        double firstDirection, double secondDirection, double firstDistance, double secondDistance,
        cogo_point_rec* a, cogo_point_rec* b, cogo_point_rec* solution);

    // Handlers.
    void OnMethodChanged();
    void OnPointFocus(int box);
    void OnPointLeave(int box);
    void OnValueFocus();
    void OnValueLeave(int box);
    void OnStore();
    void OnReport();
    void OnClose();
    int IsCommandEnabled(UINT id) const;

    // State, for the tool's callers and tests.
    int GetMethod() const { return m_method; }
    int IsSolutionValid() const { return m_solutionValid; }
    int HasTwoSolutions() const { return m_twoSolutions; }
    const cogo_point_rec& GetSolution() const { return m_solution; }
    const cogo_point_rec& GetCandidateA() const { return m_a; }
    const cogo_point_rec& GetCandidateB() const { return m_b; }
    const cogo_point_rec& GetFirstPoint() const { return m_first; }
    const cogo_point_rec& GetSecondPoint() const { return m_second; }
    double GetFirstDirection() const { return m_firstDirection; }
    double GetSecondDistance() const { return m_secondDistance; }
    const CString& GetReportText() const { return m_report; }
    int GetPickTarget() const { return m_pickTarget; }
    CValueCombo& GetMethodList() { return m_methodList; }
    CPointIdEdit& GetPointBox(int box) { return box == 1 ? m_point1 : m_point2; }
    CPointIdEdit& GetValueBox(int box) { return box == 1 ? m_value1 : m_value2; }
    CToolButton& GetStoreButton() { return m_store; }
    CToolButton& GetReportButton() { return m_reportButton; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateStore(CCmdUI* ui);
    afx_msg void OnUpdateReport(CCmdUI* ui);
    afx_msg void OnUpdateClose(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void UpdateButtons();
    // Writes labels, boxes and action bits for the method.
    void ShowInputs();
    void DrawMarkers();
    void DrawSolution();
    void FocusNextAfter(CWnd* box);
    bool IsDirectionBox(int box) const;
    // The value slot a box fills in the current method.
    double* ValueSlot(int box);
    // The text a value box shows for its slot's value.
    CString ValueText(int box);

    CValueCombo m_methodList;
    CToolButton m_reportButton, m_store, m_close;
    CPointIdEdit m_point1, m_point2, m_value1, m_value2;
    CStatic m_point1Label, m_point2Label, m_value1Label, m_value2Label;

    int m_method = MethodTraverse;
    cogo_point_rec m_first {};
    cogo_point_rec m_second {};
    int m_firstSet = 0;
    int m_secondSet = 0;
    double m_firstDirection = cogo_no_value;
    double m_secondDirection = cogo_no_value;
    double m_firstDistance = cogo_no_value;
    double m_secondDistance = cogo_no_value;
    cogo_point_rec m_solution {};
    cogo_point_rec m_a {};
    cogo_point_rec m_b {};
    int m_solutionValid = 0;
    int m_twoSolutions = 0;
    int m_pickTarget = 0;
    CString m_report;
    SceneKey m_sketch = kSceneNoKey;
    int m_needLayout = 1;
    int m_configured = 0;
    int m_storeWasEnabled = 0;
    // Set while a failure message is up: the focus changes it causes must
    // not compute (and say so) again.
    int m_reporting = 0;
};
