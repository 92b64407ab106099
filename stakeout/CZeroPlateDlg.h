// "Staking Point": the angles and distances to turn a conventional total
// station to the design point; Continue may turn a motorised instrument
// there, Zero Plate sets the horizontal circle to zero toward the design
// point and shifts the station setup's backsight reading to match.
#pragma once

#include "foundation/cogo_obs.h"
#include "platform/base/CString.h"
#include "ui/XGDialog.h"

class CZeroPlateDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2091,
        IdHaLabel = 2884,
        IdVaLabel = 2885,
        IdSdLabel = 2886,
        IdHdLabel = 2887,
        IdHaValue = 2883,
        IdVaValue = 2882,
        IdSdValue = 2009,
        IdHdValue = 2881,
        IdAutoRotate = 1413,
        IdZeroPlate = 2624,
    };

    explicit CZeroPlateDlg(CWnd* parent = nullptr);

    void SetDesignId(const CString& id) { m_designId = id; }
    void SetTurnValues(const cogo_obs_rec& turn) { m_turn = turn; }
    void GetTurnValues(cogo_obs_rec* turn) const
    {
        if (turn != nullptr)
            *turn = m_turn;
    }
    int GetAutoRotate() const { return m_autoRotate; }
    const CString& GetHaText() const { return m_haText; }
    const CString& GetVaText() const { return m_vaText; }
    const CString& GetSdText() const { return m_sdText; }
    const CString& GetHdText() const { return m_hdText; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Zero Plate (the third button).
    void OnZeroPlate();
    // What Continue does before the dialog closes: tracking off, and with
    // Auto Rotate the instrument turned to the design point.
    void TurnInstrument();

protected:
    void OnOK() override;

private:
    void ShowValues();

    int m_autoRotate = 1;
    CString m_haText, m_hdText, m_sdText, m_vaText;
    CString m_designId;
    cogo_obs_rec m_turn { 0.0, 0.0, 0.0, 0.0 };
};
