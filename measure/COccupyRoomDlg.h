// "Occupy Room": a setup in a local frame without control. The crew types
// the origin's coordinates (X easting, Y northing, Z) and the instrument
// height, measures the origin and then a point on a baseline through it,
// and says in which direction the baseline runs from the origin. "Occupy
// Inst" computes the instrument's position, stores it through the store
// point dialog and makes it the current setup, oriented on the origin.
// The dialog is kept between runs: it ends with 3 to let the crew measure
// (the setup manager hands the observations back) and with 2 when done.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class COccupyRoomDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 9411,
        IdInstrumentHeight = 2657,
        IdX = 2658,
        IdY = 745,
        IdZ = 746,
        IdDirection = 2656,
    };
    enum { kResultMeasure = 3 };

    explicit COccupyRoomDlg(CWnd* parent = nullptr);
    ~COccupyRoomDlg() override;

    // Reset 1 forgets both observations and the typed values; an
    // observation fills the next of the two. 1 when both are in (the dialog
    // then runs), else 0.
    virtual int AddObservation(const cogo_obs_rec* observation, int reset);
    int GetObservationCount() const { return m_count; }
    const cogo_obs_rec& GetObservation(int index) const { return m_observations[index]; }
    // 0 North, 1 East, 2 South, 3 West: where the baseline runs from the
    // origin.
    int GetDirection() const { return m_direction; }

    // The instrument's position in the room's frame from the origin, the
    // observations to the origin and to the baseline point (either face),
    // the baseline's direction and the instrument height. Also the
    // rotation from circle readings to the frame (degrees) and the azimuth
    // from the station to the origin. 0 when an observation has no
    // distance or the two points coincide in plan.
    static int ComputeStation(const cogo_point_rec& origin, const cogo_obs_rec& toOrigin,
        const cogo_obs_rec& toBaseline, int direction, double instrumentHeight, cogo_point_rec* station,
        double* rotation, double* backsightAzimuth);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void RefreshFields();

protected:
    void OnOK() override;
    afx_msg void OnOccupy();
    afx_msg void OnDirectionChanged();
    afx_msg void OnBoxChanged();
    DECLARE_MESSAGE_MAP()

private:
    bool HasBothDistances() const;

    CPointIdEdit m_zBox;
    CPointIdEdit m_yBox;
    CPointIdEdit m_xBox;
    CPointIdEdit m_instrumentHeightBox;
    CComboBox m_directionBox;
    CString m_instrumentHeightText;
    CString m_xText;
    CString m_yText;
    CString m_zText;
    int m_direction = 0;
    int m_count = 0;
    cogo_obs_rec m_observations[2] {};
    double m_instrumentHeight = 0.0;
    cogo_point_rec m_origin {};
    int m_askOccupation = 1;
};
