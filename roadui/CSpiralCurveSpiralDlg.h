// CSpiralCurveSpiralDlg: the editor of a transition group of three new
// alignment elements: an entry spiral, a circular curve and an exit
// spiral. The group runs forward from the TS, where the element before it
// ends; the user gives the direction, the two spiral lengths, the radius
// and the curve length. The editor works on copies; OK writes them into
// the three elements.
#pragma once

#include "ui/XGDialog.h"

#include <memory>

class CAlignEditorDlg;
class CAlignment;
class CCurve;
class CGridCtrl;
class CSpiral;
struct NMHDR;

class CSpiralCurveSpiralDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSpiralCurveSpiralDlg)
public:
    enum : UINT { IDD = 2583, IdGrid = 1150 };
    enum : int {
        RowDirection,
        RowSpiralInLength,
        RowSpiralOutLength,
        RowRadius,
        RowCurveLength,
        RowTSStation,
        RowTSNorthing,
        RowTSEasting,
        RowTSTangent,
        RowSCStation,
        RowSCNorthing,
        RowSCEasting,
        RowCSStation,
        RowCSNorthing,
        RowCSEasting,
        RowSTStation,
        RowSTNorthing,
        RowSTEasting,
        RowSTTangent,
        RowCount
    };

    explicit CSpiralCurveSpiralDlg(CWnd* parent = nullptr);
    ~CSpiralCurveSpiralDlg() override;
    CSpiralCurveSpiralDlg(const CSpiralCurveSpiralDlg&) = delete;
    CSpiralCurveSpiralDlg& operator=(const CSpiralCurveSpiralDlg&) = delete;

    BOOL OnInitDialog() override;
    // Starts editing the group (nothing without a curve); the road is not
    // used.
    void Edit(CSpiral* spiralIn, CCurve* curve, CSpiral* spiralOut, CAlignment* road, CAlignEditorDlg* returnTo);
    // Chains and solves the three copies from the TS; 1 when all solved.
    int Compute(int rebuild);
    void Preview(int erase);
    void ApplyEntry(int row, const CString& text);
    virtual void Close();

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CSpiral* GetWorkingSpiralIn() const { return m_spiralInWork.get(); }
    CCurve* GetWorkingCurve() const { return m_curveWork.get(); }
    CSpiral* GetWorkingSpiralOut() const { return m_spiralOutWork.get(); }

    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // 1 when the three copies solve in turn.
    int Solve();
    // Whether the user has given every length and the radius.
    bool InputsGiven() const;
    void ShowSolveError();
    void ShowGroup();

    std::unique_ptr<CGridCtrl> m_grid;
    int m_arrange = 1;
    CAlignEditorDlg* m_returnTo = nullptr;
    CSpiral* m_spiralIn = nullptr;
    CCurve* m_curve = nullptr;
    CSpiral* m_spiralOut = nullptr;
    std::unique_ptr<CSpiral> m_spiralInWork;
    std::unique_ptr<CCurve> m_curveWork;
    std::unique_ptr<CSpiral> m_spiralOutWork;
    int m_solved = 0;
};
