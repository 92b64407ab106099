// The instrument tool bar: a narrow column of large buttons docked beside
// the map. With a total station it is the crew's working panel (measure,
// measure mode, target height, tracking, settings, EDM mode and the
// search/lock status); with a GNSS receiver it shows the GNSS set
// (settings, satellite plot with the satellite count, DOP, centre on the
// position, GNSS measure). It holds the current measure mode and the
// observation of its last measure command, and hands that observation on
// to the observation bar, the stake bar, the map and the setup manager.
//
// User-interface thread only, except PostCoordinateSystemWarning.
#pragma once

#include "foundation/cogo_obs.h"
#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

#include <memory>
#include <mutex>

class CDistOffsetDlg;
class CGnssController;
class CRefLineDlg;
class CT2Instrument;
class CToolButton;
struct cogo_job_rec;

class CT2DialogBar : public CXGToolbar {
    DECLARE_DYNCREATE(CT2DialogBar)
public:
    enum : UINT { IDD = 2059 };
    // Command ids of the buttons.
    enum : UINT {
        IdSettings = 1603,
        IdSearch = 1607,
        IdTracking = 1613,
        IdEdm = 2588,
        IdTargetHeight = 1605,
        IdMeasureMode = 1609,
        IdMeasure = 2587,
        IdGpsSettings = 1372,
        IdSkyPlot = 1393,
        IdDop = 1371,
        IdCenter = 1381,
        IdGpsMeasure = 2264
    };
    // The method of a multi-step mode.
    enum : int { MethodAngleDistance = 20, MethodAnglesOnly = 16 };
    // No mode selected.
    enum : int { ModeNone = 31 };

    CT2DialogBar();
    ~CT2DialogBar() override;
    CT2DialogBar(const CT2DialogBar&) = delete;
    CT2DialogBar& operator=(const CT2DialogBar&) = delete;

    void DoDataExchange(CDataExchange* dx) override;

    // Rebuilds the buttons for the instrument connected now and chooses the
    // measure mode from the setup.
    void Reset();
    int GetResetCount() const { return m_resets; }
    // 1 when the tracking button exists and is pressed.
    int IsTrackingOn() const;
    // The target heights dialog.
    void OnTargetHeight();
    // Keeps the text and posts "G2_Message" to the bar; the message's
    // handler shows it on the user-interface thread. Any thread.
    void PostCoordinateSystemWarning(CString text);
    CString GetWarning() const;
    int GetWarningCount() const;
    // Sends a command of the bar by its id (2587 measure, 2264 GNSS
    // measure, 1607 prism search), as the keyboard shortcuts do.
    void RunCommand(unsigned id);
    unsigned GetLastCommand() const { return m_lastCommand; }

    // The centre button (1381) shows following; the satellites button
    // (1393) is checked while the satellite plot runs.
    void SetCentreChecked(int checked);
    int IsCentreChecked() const { return m_centreChecked; }
    void SetSatellitesChecked(int checked) { m_satellitesChecked = checked; }
    int IsSatellitesChecked() const { return m_satellitesChecked; }

    // ---- measure modes ----
    void SetMeasureMode(int mode);
    void RestoreMeasureMode() { m_measureMode = m_rememberedMode; }
    int GetMeasureMode() const { return m_measureMode; }
    int GetRememberedMode() const { return m_rememberedMode; }
    static int IsMultiStepMode(int mode);
    // The "Select Measure Mode" menu: 1 when an entry was picked.
    int SelectMeasureMode();
    void StartMeasureMode(int mode);
    // The measure-mode button's text for a mode.
    CString GetModeLabel(int mode) const;
    int GetResectionMethod() const { return m_resectionMethod; }
    int GetMultiSetMethod() const { return m_multiSetMethod; }
    int GetBacksightMethod() const { return m_backsightMethod; }
    void SetBacksightMethod(int method) { m_backsightMethod = method; }
    // The kind the next measure command of modes 5 and 6 (angle offsets)
    // and of mode 12 (line - angle offset) takes: MethodAnglesOnly or
    // MethodAngleDistance; the modes' dialogs choose it per row.
    void SetAngleOffsetMeasureKind(int kind) { m_angleOffsetMethod = kind; }
    void SetLineAngleOffsetMeasureKind(int kind) { m_lineAngleOffsetMethod = kind; }
    int GetAngleOffsetMeasureKind() const { return m_angleOffsetMethod; }
    int GetLineAngleOffsetMeasureKind() const { return m_lineAngleOffsetMethod; }
    CRefLineDlg* GetRefLineDlg() const { return m_refLineDlg.get(); }

    // ---- measuring ----
    const cogo_obs_rec& GetObservation() const { return m_observation; }
    void SetObservation(const cogo_obs_rec& observation) { m_observation = observation; }
    CDistOffsetDlg* GetDistOffsetDlg();
    int MeasureAnglesOnly(cogo_obs_rec* obs);
    int MeasureDistanceOffset(cogo_obs_rec* obs);
    int MeasureManualDistance(cogo_obs_rec* obs);
    int EnterManualObservation(cogo_obs_rec* obs);
    // The distance-offset correction of a raw observation by the signed
    // offsets forward, right and up (project unit); the horizontal angle
    // is not a number when the point falls on the instrument's axis.
    static cogo_obs_rec ApplyDistanceOffset(const cogo_obs_rec& raw, double forward, double right, double up);

    // ---- the bar's state for its readers ----
    CToolButton* GetButton(UINT id) const;
    int GetSearchShown() const { return m_searchShown; }
    int GetLockReleased() const { return m_lockReleased; }
    // The buttons' texts, states and enabling from the data, as the idle
    // update does.
    void UpdateButtons();
    // The lock status on the search button (beeps on a change).
    void ShowLockStatus();
    // Lays the buttons out at once.
    void RequestLayout();

    afx_msg void OnMeasure();
    afx_msg void OnSearch();

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnCoordSysWarning(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSettings();
    afx_msg void OnTracking();
    afx_msg void OnEdm();
    afx_msg void OnMeasureModeButton();
    afx_msg void OnGpsSettings();
    afx_msg void OnSkyPlot();
    afx_msg void OnDop();
    afx_msg void OnCenter();
    afx_msg void OnGpsMeasure();
    afx_msg void OnUpdateSettings(CCmdUI* ui);
    afx_msg void OnUpdateSearch(CCmdUI* ui);
    afx_msg void OnUpdateTracking(CCmdUI* ui);
    afx_msg void OnUpdateTargetHeight(CCmdUI* ui);
    afx_msg void OnUpdateEdm(CCmdUI* ui);
    afx_msg void OnUpdateMeasureModeButton(CCmdUI* ui);
    afx_msg void OnUpdateMeasure(CCmdUI* ui);
    afx_msg void OnUpdateGpsSettings(CCmdUI* ui);
    afx_msg void OnUpdateSkyPlot(CCmdUI* ui);
    afx_msg void OnUpdateDop(CCmdUI* ui);
    afx_msg void OnUpdateCenter(CCmdUI* ui);
    afx_msg void OnUpdateGpsMeasure(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void CreateButtons();
    void DestroyButtons();
    void LayOut();
    int TakeObservation(cogo_obs_rec* obs);
    void ShowMeasureFailure();
    void HandOver(cogo_obs_rec* obs);
    void ShowObservationResult(const cogo_obs_rec& obs);
    int RunModeOptionMenu();
    CT2Instrument* Instrument() const;
    // The application's GNSS controller, or null.
    CGnssController* Gnss() const;

    std::unique_ptr<CToolButton> m_settingsButton;
    std::unique_ptr<CToolButton> m_searchButton;
    std::unique_ptr<CToolButton> m_trackingButton;
    std::unique_ptr<CToolButton> m_edmButton;
    std::unique_ptr<CToolButton> m_targetHeightButton;
    std::unique_ptr<CToolButton> m_measureModeButton;
    std::unique_ptr<CToolButton> m_measureButton;
    std::unique_ptr<CToolButton> m_gpsSettingsButton;
    std::unique_ptr<CToolButton> m_skyPlotButton;
    std::unique_ptr<CToolButton> m_dopButton;
    std::unique_ptr<CToolButton> m_centerButton;
    std::unique_ptr<CToolButton> m_gpsMeasureButton;
    int m_layoutPending = 1;
    CT2Instrument* m_instrument = nullptr;
    cogo_job_rec* m_jobSettings = nullptr;
    int m_measureMode = 2;
    int m_rememberedMode = 2;
    int m_resectionMethod = MethodAngleDistance;
    int m_multiSetMethod = MethodAngleDistance;
    int m_backsightMethod = MethodAngleDistance;
    int m_lineAngleOffsetMethod = MethodAngleDistance;
    int m_angleOffsetMethod = MethodAngleDistance;
    int m_searchShown = 0;
    cogo_obs_rec m_observation { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
    std::unique_ptr<CDistOffsetDlg> m_distOffsetDlg;
    std::unique_ptr<CRefLineDlg> m_refLineDlg;
    int m_lockReleased = 0;
    // Written by the GNSS thread, read by the user-interface thread.
    mutable std::mutex m_warningLock;
    CString m_coordSysWarning;
    int m_warnings = 0;
    // The window the warning is posted to (set by Reset).
    HWND m_warningTarget = nullptr;
    int m_resets = 0;
    unsigned m_lastCommand = 0;
    int m_centreChecked = 0;
    int m_satellitesChecked = 0;
};
