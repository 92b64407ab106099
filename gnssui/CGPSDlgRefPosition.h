// The Reference Position dialog: the position of a GNSS reference receiver
// from a known position, typed as geodetic coordinates or as project grid
// coordinates (the other form follows through the conversion service), or
// taken from a project point. "Set Position" checks it against where the
// receiver is, makes it the profile's reference position, may store it as
// a point, writes the base position records, hands it to the receiver and
// leads into the correction link set-up. Modeless: made once by the GNSS
// controller, shown and hidden.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CCgPoint;

class CGPSDlgRefPosition : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2681,
        IDD_PORTRAIT = 2683,
        IDC_GEODETIC = 1197,
        IDC_CARTESIAN = 1511,
        IDC_LATITUDE = 1275,
        IDC_LONGITUDE = 1277,
        IDC_HEIGHT = 772,
        IDC_NORTHING = 1885,
        IDC_EASTING = 766,
        IDC_ELEVATION = 746,
        IDC_SELECT = 1151,
        IDC_ANTENNA_HEIGHT = 1152,
        IDC_LATITUDE_LABEL = 2980,
        IDC_LONGITUDE_LABEL = 2981,
        IDC_HEIGHT_LABEL = 2982,
        IDC_NORTHING_LABEL = 2983,
        IDC_EASTING_LABEL = 2984,
        IDC_ELEVATION_LABEL = 2985,
    };
    // The receiver's own position and the one set may lie this far apart
    // (metres, earth-centred).
    static constexpr double kMaximumDistance = 900.0;
    // The longest text an edit takes.
    static constexpr int kTextLimit = 40;

    explicit CGPSDlgRefPosition(CWnd* parent = nullptr);
    ~CGPSDlgRefPosition() override;

    BOOL OnInitDialog() override;
    // Starts again from the profile's reference position, geodetic input.
    void Open();
    void RefreshDisplay();
    // The point chooser's answer: a point, or none.
    void OnPointChosen(CCgPoint* point);

    int GetInputMode() const { return m_inputMode; }
    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    double GetHeight() const { return m_height; }
    double GetNorthing() const { return m_northing; }
    double GetEasting() const { return m_easting; }
    double GetElevation() const { return m_elevation; }
    // The ID of the project point the position was taken from; empty when
    // it was typed.
    const CString& GetSelectedPointId() const { return m_selectedPointId; }

    afx_msg void OnSelectPosition();
    afx_msg void OnModifyAntennaHeight();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnLatitudeKillFocus();
    afx_msg void OnLongitudeKillFocus();
    afx_msg void OnHeightKillFocus();
    afx_msg void OnNorthingKillFocus();
    afx_msg void OnEastingKillFocus();
    afx_msg void OnElevationKillFocus();
    afx_msg void OnGeodeticClicked();
    afx_msg void OnCartesianClicked();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The text of an edit read as an angle (latitude or longitude form) or
    // a distance into `value`; unreadable text leaves it as it was.
    // Read only when the box was edited (its shown text is rounded); true
    // then.
    bool ReadAngle(UINT id, int form, double& value);
    bool ReadDistance(UINT id, double& value);
    void Typed();
    static void PointChosen(int code, CCgPoint* point);

    CPointIdEdit m_edits[6];
    CString m_eastingText, m_northingText, m_latitudeText, m_longitudeText, m_heightText, m_elevationText;
    CToolButton m_selectButton;
    CToolButton m_antennaHeightButton;
    int m_inputMode = 0;
    double m_latitude = 0, m_longitude = 0, m_height = 0;
    double m_northing = 0, m_easting = 0, m_elevation = 0;
    // Kept by ID: the point may be deleted while the dialog stays open.
    CString m_selectedPointId;
};
