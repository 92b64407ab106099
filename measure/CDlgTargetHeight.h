// "Target Heights": the prism (infrared EDM), reflectorless and temporary
// target heights the instrument keeps, and which of them is in use. The
// orientation setup and the instrument tool bar run it modally; OK gives
// the heights and the kind in use to the instrument and saves them.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CDlgTargetHeight : public CXGDialog {
public:
    enum : UINT {
        IDD = 188,
        IdCurrent = 1674,
        IdPrism = 1667,
        IdReflectorless = 1672,
        IdTemporary = 759,
        IdUseTemporary = 1668,
    };

    explicit CDlgTargetHeight(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // The three texts from the heights, and "Current" from the kind that
    // would be in use now.
    void UpdateCurrent();
    // Keeps every box inside the dialog on a narrow (portrait) screen.
    void FitRowsToWidth();

    afx_msg void OnHeightKillFocus();
    afx_msg void OnUseTemporary();

protected:
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    // 3 with the box set, else 2 in a reflectorless EDM mode, else 1.
    int KindInUse() const;

    CPointIdEdit m_prismBox;
    CPointIdEdit m_reflectorlessBox;
    CPointIdEdit m_temporaryBox;
    // Project distance unit.
    double m_heights[3] = { 0.0, 0.0, 0.0 };
    CString m_texts[3];
    CString m_currentText;
    int m_useTemporary = 0;
};
