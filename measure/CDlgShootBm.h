// "Benchmark Measurement": the occupied point's elevation carried from an
// observed benchmark, whose elevation is typed ("Elevation") or taken from a
// stored point ("Point"). The instrument and target heights may be
// corrected. "Set Elevation" (after a confirmation) gives the occupied point
// its new elevation, stores it and writes the heights, remote elevation and
// store records; a store the point database refuses (a control point)
// changes and writes nothing and leaves the dialog open. "BM Point" ends the
// run with kResultPickPoint so the benchmark can be picked on the map.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CDlgShootBm : public CXGDialog {
public:
    enum : UINT {
        IDD = 199,
        IdPointId = 765,
        IdElevation = 783,
        IdTargetHeight = 838,
        IdInstrumentHeight = 861,
        IdNewElevation = 1839,
        IdOldElevation = 1840,
        IdDifference = 1841,
        IdPickPoint = 1842,
        IdMethodElevation = 1843,
        IdMethodPoint = 1844,
    };
    enum { kResultPickPoint = 3 };

    explicit CDlgShootBm(CWnd* parent = nullptr);
    ~CDlgShootBm() override;

    // The setup manager's benchmark record, the benchmark observation (its
    // target height is edited here) and the kept instrument height; none
    // owned.
    void SetBenchmark(cogo_point_rec* point, cogo_obs_rec* observation, double* instrumentHeight)
    {
        m_benchmarkPoint = point;
        m_observation = observation;
        m_instrumentHeight = instrumentHeight;
    }
    // 1 typed elevation, 0 stored point.
    int GetMethod() const { return m_method; }
    double GetNewElevation() const { return m_newElevation; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void Refresh();

protected:
    void OnOK() override;
    afx_msg void OnMethodElevation();
    afx_msg void OnMethodPoint();
    afx_msg void OnPickPoint();
    afx_msg void OnInstrumentHeightChanged();
    afx_msg void OnTargetHeightChanged();
    afx_msg void OnElevationChanged();
    afx_msg void OnPointIdChanged();
    DECLARE_MESSAGE_MAP()

private:
    bool HasBenchmarkPoint() const;
    // The box's text as a distance; false (value untouched) for text that
    // reads as none.
    bool ReadDistance(const CString& text, double* value) const;
    // Reads the box's text into `value` only when the crew typed in it: the
    // box shows the value rounded, and an untouched height keeps its digits.
    void ReadEditedDistance(UINT id, const CString& text, double* value) const;

    CPointIdEdit m_pointIdBox;
    CPointIdEdit m_elevationBox;
    CPointIdEdit m_targetHeightBox;
    CPointIdEdit m_instrumentHeightBox;
    CString m_differenceText;
    CString m_newElevationText;
    CString m_oldElevationText;
    CString m_instrumentHeightText;
    CString m_targetHeightText;
    CString m_pointIdText;
    CString m_elevationText;
    CToolButton m_pickButton;
    int m_method = 1;
    double m_benchmarkElevation = 0.0;
    double m_newElevation = 0.0;
    cogo_point_rec* m_benchmarkPoint = nullptr;
    cogo_obs_rec* m_observation = nullptr;
    double* m_instrumentHeight = nullptr;
};
