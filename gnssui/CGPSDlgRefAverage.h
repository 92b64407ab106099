// The Reference Position averaging dialog: the position of a GNSS reference
// receiver from the plain mean of its own positions. Every epoch the
// controller thread forwards is judged on its own (an autonomous solution or
// better, the first tolerance set's satellites and PDOP, a position the
// project grid takes); "Set Position" makes the mean the profile's reference
// position, may store it as a point, writes the base position records,
// hands it to the receiver and leads into the correction link set-up. In the
// local point mode the mean is tied to a project point as a control pair of
// the local transformation, whose parameters are solved again and recorded.
// Modeless: made once by the GNSS controller, shown and hidden.
#pragma once

#include "foundation/cogo_point.h"
#include "gnss/CGnssData.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <cstdint>
#include <functional>

class CGnssController;
class CRawFile;

class CGPSDlgRefAverage : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2684,
        IDD_PORTRAIT = 465,
        IDC_LATITUDE = 1275,
        IDC_LONGITUDE = 1277,
        IDC_HEIGHT = 772,
        IDC_POINT_ID = 746,
        IDC_NORTHING = 1235,
        IDC_EASTING = 745,
        IDC_ELEVATION = 2744,
        IDC_STATUS = 1270,
        IDC_ANTENNA_HEIGHT = 1152,
        IDC_LOCAL_GROUP = 2746,
        IDC_POINT_ID_LABEL = 2747,
        IDC_NORTHING_LABEL = 2748,
        IDC_EASTING_LABEL = 2749,
        IDC_ELEVATION_LABEL = 2750,
        IDC_AVERAGE_GROUP = 2990,
        IDC_LATITUDE_LABEL = 2991,
        IDC_LONGITUDE_LABEL = 2992,
        IDC_HEIGHT_LABEL = 2993,
    };

    explicit CGPSDlgRefAverage(CWnd* parent = nullptr);
    ~CGPSDlgRefAverage() override;

    BOOL OnInitDialog() override;
    // Starts (or restarts) averaging: 0 plain, 1 tied to a local point.
    void Open(int localPointMode);
    afx_msg void ResetAverage();
    afx_msg void OnModifyAntennaHeight();
    // `keepTyped` 1 keeps what is being typed into the point ID.
    void RefreshDisplay(int keepTyped);

    int GetEpochCount() const { return m_epochCount; }
    double GetMeanLatitude() const { return m_meanLatitude; }
    double GetMeanLongitude() const { return m_meanLongitude; }
    double GetMeanHeight() const { return m_meanHeight; }
    const CString& GetStatusText() const { return m_statusText; }
    const cogo_point_rec& GetLocalPoint() const { return m_localPoint; }
    int IsLocalPointMode() const { return m_localPointMode; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg LRESULT OnGnssUpdate(WPARAM, LPARAM);
    afx_msg void OnPointIdKillFocus();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void ShowStatus(const CString& text);
    // The mean on the project grid (project unit) in `point`; false, after
    // saying why, when the project's system cannot take it.
    bool MeanToGrid(cogo_point_rec* point);
    // Asks the store point dialog to store `point` with the raw records
    // `records` writes: all of them reach the raw file or the store is put
    // back (the crew told why). 1 when stored, the stored point then keeping
    // the mean as its GNSS position; 0 when the crew stored nothing; -1 when
    // the store was put back.
    int StoreMean(cogo_point_rec* point, UINT captionId, const char* caption,
        const std::function<void(CRawFile*)>& records);

    CString m_latitudeText, m_longitudeText, m_heightText;
    CString m_pointIdText, m_northingText, m_eastingText, m_elevationText;
    CString m_statusLine;
    CPointIdEdit m_pointIdEdit;
    CToolButton m_antennaHeightButton;
    CGnssController* m_controller = nullptr;
    int m_localPointMode = 0;
    CGnssData m_data;
    int m_epochCount = 0;
    double m_sumLatitude = 0, m_sumLongitude = 0, m_sumHeight = 0;
    double m_meanLatitude = 0, m_meanLongitude = 0, m_meanHeight = 0;
    uint64_t m_startTick = 0;
    cogo_point_rec m_localPoint {};
    CString m_statusText;
};
