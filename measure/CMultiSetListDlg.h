// The multi-set point list: the sets of directions observed to each point
// of a multi-set routine. This is the share the setup manager's multi-set
// steps drive (sets begun with the backsight, observations added to the
// point to measure, the list run between measurements); the multi-set work
// completes the list, its window and its records.
#pragma once

#include "foundation/cogo_obs.h"
#include "platform/base/CString.h"
#include "ui/XGDialog.h"

#include <utility>
#include <vector>

class CMultiSetListDlg : public CXGDialog {
public:
    enum : UINT { IDD = 9412 };
    // The modal result of "Measure".
    enum { kResultMeasure = 1 };

    explicit CMultiSetListDlg(CWnd* parent = nullptr);
    ~CMultiSetListDlg() override;

    // Starts the sets with the backsight point's ID (empty for a direction).
    virtual void BeginSets(const CString& backsightId);
    // One observation to the point `id`.
    virtual void AddObservation(const CString& id, const cogo_obs_rec& observation);
    // The point the next measurement goes to (empty: none).
    virtual CString GetMeasurePointId() const { return m_measurePointId; }
    void SetMeasurePointId(const CString& id) { m_measurePointId = id; }

    const CString& GetBacksightId() const { return m_backsightId; }
    int GetObservationCount() const { return static_cast<int>(m_observations.size()); }
    const std::pair<CString, cogo_obs_rec>& GetObservationAt(int index) const { return m_observations[index]; }

    BOOL OnInitDialog() override;

private:
    CString m_backsightId;
    CString m_measurePointId;
    std::vector<std::pair<CString, cogo_obs_rec>> m_observations;
};
