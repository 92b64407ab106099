// The GPS Measurement dialog: a rover occupies a point. Every epoch the
// controller thread forwards ("G2_Message") is tested by the conversion
// service against the profile's active tolerance set and added to a weighted
// average; the status shows in red until the tolerance is met and turns
// green. Store then makes the average a project point (through the local
// transformation, moved by an optional offset), stored through the store
// point dialog or directly, with its GNSS raw records and the averaged
// position kept with the point; in the staking and check point modes the
// point goes to those workflows, and with "Auto Record Points" Store starts
// automatic recording instead.
#pragma once

#include "foundation/cogo_point.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "gnssui/CGnssMeasurement.h"
#include "ui/ColorStatic.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CDlgEditPnts;

class CGPSDlgMeasure : public CXGDialog {
public:
    enum : UINT {
        IDD = 420,
        IDC_STATUS = 1368,
        IDC_HORIZONTAL = 1369,
        IDC_VERTICAL = 1370,
        IDC_AUTO_RECORD = 1373,
        IDC_LOCAL_TRANSFORMATION = 1378,
        IDC_DIRECTION = 2588,
        IDC_HORIZONTAL_DISTANCE = 2589,
        IDC_VERTICAL_DISTANCE = 772,
        IDC_STATUS_LABEL = 2970,
        IDC_HORIZONTAL_LABEL = 2971,
        IDC_VERTICAL_LABEL = 2972,
        IDC_OFFSET_GROUP = 2973,
        IDC_DIRECTION_LABEL = 2974,
        IDC_HORIZONTAL_DISTANCE_LABEL = 2975,
        IDC_VERTICAL_DISTANCE_LABEL = 2976,
    };
    // The instrument tool bar's measure modes this dialog knows; any other
    // stores an ordinary point.
    enum : int { ModeStaking = 17, ModeCheckPoint = 23 };
    // The status colours: running, and the tolerance met.
    static constexpr COLORREF kRunningColor = RGB(255, 0, 0);
    static constexpr COLORREF kAcceptedColor = RGB(0, 128, 0);
    // The timer that looks at the receiver's link once a second.
    static constexpr UINT_PTR kLinkTimer = 1;

    explicit CGPSDlgMeasure(CWnd* parent = nullptr);
    ~CGPSDlgMeasure() override;

    // Runs the dialog modally in the tool bar's measure mode; the answer.
    virtual int Run(int mode);

    BOOL OnInitDialog() override;

    int IsComplete() const { return m_complete; }
    const CGnssMeasurement& GetMeasurement() const { return m_measurement; }
    // The status as shown.
    const CString& GetStatusText() const { return m_statusText; }
    const cogo_point_rec& GetPoint() const { return m_point; }
    CColorStatic& GetStatusLabel() { return m_statusLabel; }
    CPointIdEdit& GetDirectionBox() { return m_direction; }
    CPointIdEdit& GetHorizontalDistanceBox() { return m_horizontalDistance; }
    CPointIdEdit& GetVerticalDistanceBox() { return m_verticalDistance; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg LRESULT OnGnssUpdate(WPARAM, LPARAM);
    afx_msg void OnDirectionKillFocus();
    afx_msg void OnHorizontalDistanceKillFocus();
    afx_msg void OnVerticalDistanceKillFocus();
    afx_msg void OnAutoRecordClicked();
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateOffsetTexts();
    // The text of an offset edit read as a direction or a distance into
    // `value`; the three texts are written again.
    void ReadOffset(UINT id, bool angle, double& value);
    // 1 closes the dialog, 0 keeps it open.
    int StoreMeasuredPoint();
    // 1 closes the dialog, 0 (a store the raw file refused, put back) keeps
    // it open on the measurement.
    int AutoStorePoint();
    // The measurement's raw records of m_point (after a staked point's
    // records with `staked`). With `store`, the records of the point it
    // stored: all of them reach the raw file or the store is put back (the
    // crew told why). Then the point takes the GNSS position and the
    // receiver marks the occupation. 1 when written.
    int FinishStoredPoint(CDlgEditPnts* store, bool staked);
    // The shot of the measurement, for m_point's raw records.
    CGnssController::GnssShot MeasuredShot(bool staked) const;
    // m_point, stored, takes the measured GNSS position; the receiver marks
    // the occupation.
    void TakeMeasurement();
    // The store point dialog with flag word `flags` and the measurement;
    // IDOK or IDCANCEL.
    int RunStorePoint(CDlgEditPnts& store, int flags);
    void EnableStore(BOOL enable);
    // Ends the dialog with `result`: the receiver back to kinematic, the
    // application ready again.
    void Close(int result);

    CString m_statusText;
    CString m_horizontalText;
    CString m_verticalText;
    CString m_directionText;
    CString m_horizontalDistanceText;
    CString m_verticalDistanceText;
    CColorStatic m_statusLabel;
    int m_autoRecord = 0;
    int m_useForLocalTransformation = 0;
    CPointIdEdit m_direction;
    CPointIdEdit m_horizontalDistance;
    CPointIdEdit m_verticalDistance;
    CGnssController* m_controller = nullptr;
    int m_measureMode = 0;
    int m_complete = 0;
    CGnssData m_data;
    CGnssMeasurement m_measurement;
    double m_offsetDirection = 0.0;
    double m_offsetHorizontal = 0.0;
    double m_offsetVertical = 0.0;
    cogo_point_rec m_point {};
    // 1 when the last store of m_point replaced a point of its ID.
    int m_storeReplaced = 0;
};
