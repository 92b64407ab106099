// "Elevation Staking": the constant design elevation that elevation staking
// compares every position with, typed or taken from a stored point.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

class CElevStakeDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2908, IdPick = 1151, IdElevation = 2958 };

    explicit CElevStakeDlg(CWnd* parent = nullptr);

    // The design elevation after OK (the no-value mark for a picked point
    // without elevation).
    double GetElevation() const { return m_elevation; }
    const CString& GetElevationText() const { return m_text; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The elevation box lost the focus: its text is read and shown again.
    // The box's text into the elevation; false when the text is refused
    // or empty (it stays in the box as typed).
    bool ReadElevation();
    // The pick button: the elevation of a chosen stored point.
    void OnPick();

protected:
    void OnOK() override;

private:
    void ShowElevation();

    CString m_text;
    double m_elevation = 0.0;
};
