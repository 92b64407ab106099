// "Vertical Plane Projection": the two points, on a line in plan, that
// define the vertical plane (a wall, a facade) onto which the angles-only
// observations of measure mode 10 are projected. The points live in the
// project settings record, so the plane stays until it is defined anew.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

struct cogo_job_rec;

class CVertPlaneDlg : public CXGDialog {
public:
    enum : UINT { IDD = 713, IdPointA = 1074, IdPointB = 1076, IdFirst = 1831, IdSecond = 1830 };
    // Modal results of the pick buttons.
    enum { kResultFirst = 3, kResultSecond = 4 };

    explicit CVertPlaneDlg(CWnd* parent = nullptr);
    ~CVertPlaneDlg() override;

    void Refresh();
    // The dashed line between the plane points, drawn for a pick.
    void DrawPlaneLine();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPointAChanged();
    afx_msg void OnPointBChanged();
    afx_msg void OnFirstPoint();
    afx_msg void OnSecondPoint();
    DECLARE_MESSAGE_MAP()

private:
    void TakePoint(UINT id);

    CString m_pointAText;
    CString m_pointBText;
    CPointIdEdit m_pointABox;
    CPointIdEdit m_pointBBox;
    CToolButton m_firstButton;
    CToolButton m_secondButton;
    cogo_job_rec* m_settings = nullptr;
};
