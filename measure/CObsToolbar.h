// The observation status bar under the map, which shows the last
// observation. This is the share the instrument connections and the main
// frame reach: its label set (1 the total-station labels, 3 the GNSS set
// "PDOP", "SD V", "SD H", "Time"), the GNSS values it shows, a total
// station's tracked observation with its reference and its window among
// the frame's bars; the measurement screens complete it.
#pragma once

#include "foundation/cogo_obs.h"
#include "gnss/CGnssData.h"
#include "ui/XGToolbar.h"

class CObsToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CObsToolbar)
public:
    enum : UINT { IDD = 2992 };

    CObsToolbar() = default;
    ~CObsToolbar() override = default;
    CObsToolbar(const CObsToolbar&) = delete;
    CObsToolbar& operator=(const CObsToolbar&) = delete;

    void SetLayout(int layout) { m_layout = layout; }
    int GetLayout() const { return m_layout; }
    void Start() { ++m_starts; }

    // Takes the record's PDOP, vertical and horizontal standard deviations
    // and UTC time for the GNSS labels.
    void ShowGnssData(CGnssData* record);
    double GetShownPdop() const { return m_pdop; }
    double GetShownSigmaVertical() const { return m_sigmaVertical; }
    double GetShownSigmaHorizontal() const { return m_sigmaHorizontal; }
    const CGnssTime& GetShownTime() const { return m_time; }
    int GetGnssShowCount() const { return m_gnssShown; }

    // Angles in decimal degrees, distances as given; unset -99999999.0.
    void ShowObservation(double horizontal, double zenith, double slope, double targetHeight,
        const cogo_obs_rec& reference)
    {
        m_shown = { horizontal, zenith, slope, targetHeight };
        m_reference = reference;
        ++m_shownCount;
    }
    const cogo_obs_rec& GetShown() const { return m_shown; }
    const cogo_obs_rec& GetReference() const { return m_reference; }
    int GetShownCount() const { return m_shownCount; }

    // Staking brackets its work with SetStakeMode 1 and 0 and hands each new
    // staking result to the staking page (index 0, three labels, three
    // values with their colours; post 1 asks for a refresh).
    void SetStakeMode(int on) { m_staking = on != 0; }
    bool IsStaking() const { return m_staking; }
    void SetStakePage(int index, const CString& label1, const CString& label2,
        const CString& label3, const CString& value1, const CString& value2,
        const CString& value3, COLORREF colour1, COLORREF colour2, COLORREF colour3,
        int post)
    {
        (void)index; (void)label1; (void)label2; (void)label3; (void)value1;
        (void)value2; (void)value3; (void)colour1; (void)colour2; (void)colour3;
        (void)post;
    }

private:
    int m_layout = 0;
    double m_pdop = 0.0;
    double m_sigmaVertical = 0.0;
    double m_sigmaHorizontal = 0.0;
    CGnssTime m_time;
    int m_gnssShown = 0;
    int m_starts = 0;
    cogo_obs_rec m_shown { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
    cogo_obs_rec m_reference { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
    int m_shownCount = 0;
    bool m_staking = false;
};
