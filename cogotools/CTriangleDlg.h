// The triangle calculator: a plane triangle solved from three of its parts
// (five methods), every side, angle and the area shown as a report, and a
// small figure that marks which parts the method takes. It stores nothing.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CTriangleDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2699,
        IdValue1 = 2751,
        IdValue2 = 2752,
        IdValue3 = 746,
        IdLabel1 = 2755,
        IdLabel2 = 2756,
        IdLabel3 = 2786,
        IdMethod = 2785,
    };
    enum : int { SideSideSide, AngleSideAngle, SideAngleAngle, SideAngleSide, SideSideAngle };

    explicit CTriangleDlg(CWnd* parent = nullptr);
    ~CTriangleDlg() override;
    CTriangleDlg(const CTriangleDlg&) = delete;
    CTriangleDlg& operator=(const CTriangleDlg&) = delete;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Writes the current method's labels and stored values into the boxes.
    void UpdateMethodFields();
    // Solves the current method; 0 when a given part is missing or the
    // parts make no triangle (then the members keep what was computed).
    int Solve();
    // The report of the last successful solve.
    CString FormatReport() const;

    int GetMethod() const { return m_method; }
    CPointIdEdit& GetValueBox(int index) { return m_boxes[index]; }
    CValueCombo& GetMethodList() { return m_methodList; }
    // Sides in the distance unit, angles in radians; [0] the first solution,
    // [1] the second Side - Side - Angle solution.
    double Side(int which, int solution = 0) const { return m_side[solution][which]; }
    double Angle(int which, int solution = 0) const { return m_angle[solution][which]; }
    double Area(int solution = 0) const { return m_area[solution]; }
    int HasSecondSolution() const { return m_hasSecond; }
    const CString& GetLastReport() const { return m_lastReport; }

    afx_msg void OnSelChangeMethod();
    afx_msg void OnKillFocusValue1();
    afx_msg void OnKillFocusValue2();
    afx_msg void OnKillFocusValue3();
    afx_msg void OnPaint();

protected:
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    // The member a box of the current method stands for: a side (0-2 for
    // a, b, c) or an angle (3-5 for A, B, C).
    int RoleOf(int box) const;
    double& ValueOf(int role) { return role < 3 ? m_side[0][role] : m_angle[0][role - 3]; }
    void EnterValue(int box);
    // The text a box shows for the value of a role.
    CString ValueText(int role);
    CString FormatSolution(int solution) const;
    void ArrangeControls();

    CPointIdEdit m_boxes[3];
    CValueCombo m_methodList;
    CString m_texts[3];
    CString m_labels[3];
    int m_method = 0;
    double m_side[2][3];
    double m_angle[2][3];
    double m_area[2] = { 0.0, 0.0 };
    int m_hasSecond = 0;
    int m_firstPaint = 1;
    CString m_lastReport;
};
