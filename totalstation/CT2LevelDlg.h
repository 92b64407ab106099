// "Level Instrument": the instrument's compensator readings as an
// electronic bubble while the crew levels it. Modal; whoever opens it
// registers it with the instrument (SetLevelDialog), whose status thread
// then posts "T2_Message" after each tilt reply. The dialog paints only
// from the tilt record it took in its own message handler.
#pragma once

#include "platform/base/CString.h"
#include "totalstation/CT2Instrument.h"
#include "ui/ColorStatic.h"
#include "ui/XGDialog.h"

class CT2LevelDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 596,
        IDD_LANDSCAPE = 3007,
        IdCalibrate = 1713,
        IdCrossLabel = 1714,
        IdLengthLabel = 1715,
        IdCross = 2652,
        IdLength = 2653
    };
    // The vial's picture: its centre and the bubble's travel in pixels.
    enum : int { VialCentre = 48, BarPosition = 130, VialSize = 140 };
    // How far the bubble moves from the vial's centre, in pixels.
    static constexpr double VialTravel = 46.0;

    explicit CT2LevelDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Where the bubbles sit for a length tilt and a cross tilt (degrees),
    // as offsets from the vial's centre: the round bubble (x, y) within a
    // 0.2 degree radius, the bars' bubbles within 2 minutes each way.
    static void BubbleOffsets(double length, double cross, int* x, int* y, int* barX, int* barY);

    const CString& GetCrossText() const { return m_crossText; }
    const CString& GetLengthText() const { return m_lengthText; }
    const T2Tilt& GetShownTilt() const { return m_tilt; }
    const CRect& GetVialRect() const { return m_vial; }

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg LRESULT OnTiltMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCalibrate();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void Close();
    // Ends the level polling and gives tracking back, once, however the
    // dialog ends.
    void StopPolling();

    CT2Instrument* m_instrument = nullptr;
    CColorStatic m_crossValue, m_lengthValue, m_crossLabel, m_lengthLabel;
    CString m_crossText, m_lengthText;
    int m_calibrate = 0;
    int m_savedTracking = 0;
    int m_firstUpdateSeen = 0;
    T2Tilt m_tilt;
    CRect m_vial;
    int m_vialPlaced = 0;
    int m_polling = 0;
};
