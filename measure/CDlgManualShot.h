// "Manual Observation Input": the surveyor types the horizontal angle,
// zenith angle and, when wanted, the slope distance (project unit) of one
// shot. The demonstration instrument uses it in place of a measurement and
// the instrument tool bar for its manual entry mode. The values of the last
// OK are offered the next time, for the whole program run.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CDlgManualShot : public CXGDialog {
public:
    enum : UINT { IDD = 73, IdHorizontal = 832, IdVertical = 751, IdSlope = 770 };
    // The labels beside the boxes.
    enum : UINT { IdHorizontalLabel = 3101, IdVerticalLabel = 3102, IdSlopeLabel = 3103 };
    // The boxes take at most this many characters.
    enum { kMaxChars = 30 };

    // `kind` 1 asks for angles and distance, 2 angles only.
    explicit CDlgManualShot(int kind = 1, CWnd* parent = nullptr);
    ~CDlgManualShot() override;

    void SetEntryMode(int kind) { m_kind = kind; }
    // Replaces the observation offered next time, unless a value is unset.
    static void SetRememberedObservation(double horizontal, double zenith, double slope);
    // Back to the start of a program run (all three 0); for tests.
    static void ForgetRememberedObservation();
    double GetHorizontalAngle() const { return m_horizontalAngle; }
    double GetVerticalAngle() const { return m_zenithAngle; }
    double GetSlopeDistance() const { return m_slopeDistance; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_kind;
    double m_horizontalAngle = 0.0;
    double m_zenithAngle = 90.0;
    double m_slopeDistance = 0.0;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnHorizontalChanged();
    afx_msg void OnVerticalChanged();
    afx_msg void OnSlopeChanged();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Reads one box into its value; text that reads as nothing keeps the
    // value (the parser has said why).
    void ReadBox(UINT id);
    void Refresh();
    // The labels as wide as the widest needs (at most half the body), the
    // boxes in the rest of the width: the rows fit every screen.
    void ArrangeRows();

    CPointIdEdit m_horizontalBox;
    CPointIdEdit m_verticalBox;
    CPointIdEdit m_slopeBox;
    CString m_horizontalText;
    CString m_verticalText;
    CString m_slopeText;
    // The texts last shown, rounded to the display precision: a box whose
    // text is still the shown one was not edited and is not read again.
    CString m_shownHorizontal;
    CString m_shownVertical;
    CString m_shownSlope;
};
