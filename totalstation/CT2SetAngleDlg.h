// "Set Angle": turns a motorised total station by hand to typed absolute
// angles, by typed increments, a quarter turn either way, or over to the
// other face. Opened modally from the instrument settings menu; every turn
// goes through the instrument's turn operations.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CT2Instrument;

class CT2SetAngleDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 1945,
        IdHorz = 832,
        IdVert = 751,
        IdMoveAbsolute = 973,
        IdMoveRelative = 974,
        IdTurnRight = 976,
        IdTurnLeft = 978,
        IdFlipScope = 980
    };

    explicit CT2SetAngleDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The typed angles in decimal degrees; -99999999.0 when none.
    double GetTypedHorzAngle() const { return m_typedHorzAngle; }
    double GetTypedVertAngle() const { return m_typedVertAngle; }

protected:
    afx_msg void OnMoveAbsolute();
    afx_msg void OnMoveRelative();
    afx_msg void OnTurnRight();
    afx_msg void OnTurnLeft();
    afx_msg void OnFlipScope();
    afx_msg void OnHorzKillFocus();
    afx_msg void OnVertKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateTexts();
    void ReadAngle(const CString& text, double* angle);
    // Whether the box was edited since it showed `angle`.
    bool BoxEdited(UINT id, double angle) const;

    CPointIdEdit m_horzEdit, m_vertEdit;
    CToolButton m_moveAbsolute, m_moveRelative, m_turnRight, m_turnLeft, m_flipScope;
    CString m_horzText, m_vertText;
    CT2Instrument* m_instrument = nullptr;
    double m_typedHorzAngle = -99999999.0;
    double m_typedVertAngle = -99999999.0;
};
