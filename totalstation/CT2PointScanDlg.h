// "Point Scan": a motorised total station measures a regular grid of
// directions without a prism. The surveyor gives a window of horizontal
// and zenith angles and a resolution; the dialog counts the points, can
// measure the window's corners, and runs the scan with a progress window,
// a time estimate, cancel and error handling. Every measured point is
// stored by the setup manager's automatic side-shot storage.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

#include <memory>

class CProgressWindow;

class CT2PointScanDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2802,
        IDD_LANDSCAPE = 2810,
        IdResolution = 772,
        IdTop = 745,
        IdRight = 752,
        IdLeft = 2826,
        IdBottom = 753,
        IdPointCount = 1182,
        IdIgnoreErrors = 1402,
        IdMeasureRange = 2624
    };

    explicit CT2PointScanDlg(CWnd* parent = nullptr);
    ~CT2PointScanDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Rewrites the texts from the window and counts its points; "Start
    // Scan" is enabled only for a window that holds points.
    void UpdateEstimate();
    void SetWindow(double left, double right, double top, double bottom, double resolution);
    void SetIgnoreErrors(int on) { m_ignoreErrors = on; }
    int GetPointCount() const { return m_pointCount; }
    const CString& GetPointCountText() const { return m_pointCountText; }
    double GetLeft() const { return m_left; }
    double GetRight() const { return m_right; }
    double GetTop() const { return m_top; }
    double GetBottom() const { return m_bottom; }
    double GetResolution() const { return m_resolution; }
    // The progress window while a scan runs.
    CProgressWindow* GetProgressWindow() const { return m_progress.get(); }
    // The points and errors of the last scan.
    int GetScannedPoints() const { return m_scannedPoints; }
    int GetScanErrors() const { return m_scanErrors; }
    // The estimate text for `points` done of `total` after `elapsedMs`.
    static CString EstimateText(int points, int total, unsigned elapsedMs);

    afx_msg void OnMeasureRange();

protected:
    void OnOK() override;
    afx_msg void OnEditKillFocus();
    afx_msg void OnIgnoreErrors();
    DECLARE_MESSAGE_MAP()

private:
    CPointIdEdit m_resolutionEdit, m_topEdit, m_rightEdit, m_leftEdit, m_bottomEdit;
    CString m_leftText, m_bottomText, m_rightText, m_topText, m_resolutionText, m_pointCountText;
    int m_ignoreErrors = 0;
    double m_bottom = 120.0;
    double m_left = 0.0;
    double m_right = 30.0;
    double m_top = 60.0;
    double m_resolution = 1.0;
    int m_pointCount = 0;
    int m_scannedPoints = 0;
    int m_scanErrors = 0;
    std::unique_ptr<CProgressWindow> m_progress;
};
