// The multi-set point list: the backsight set and the foresight sets of a
// multi-set routine. The setup manager's multi-set steps begin the sets with
// the backsight, add each observation to the point being measured and run
// the list between measurements.
#pragma once

#include "foundation/cogo_obs.h"
#include "measure/MultiSetPointSet.h"
#include "platform/base/CString.h"
#include "ui/XGDialog.h"

#include <memory>
#include <vector>

class CMultiSetListDlg : public CXGDialog {
public:
    enum : UINT { IDD = 9412 };
    // The modal result of "Measure".
    enum { kResultMeasure = 1 };

    explicit CMultiSetListDlg(CWnd* parent = nullptr);
    ~CMultiSetListDlg() override;

    // Deletes every set and starts again with the backsight set (named
    // "Bearing" when the setup has no backsight point).
    virtual void BeginSets(const CString& backsightId);
    // A new foresight set; null when a set of this ID exists.
    MultiSetPointSet* AddPointSet(const CString& id);
    // One observation to the set of `id`, reduced to face 1; 0 when there
    // is no such set.
    virtual int AddObservation(const CString& id, const cogo_obs_rec& observation);
    // The selected set's point ID; without a selection the point ID text.
    virtual CString GetMeasurePointId() const;
    void SetMeasurePointId(const CString& id) { m_pointIdText = id; }

    void SelectSet(MultiSetPointSet* set) { m_selected = set; }
    MultiSetPointSet* GetSelectedSet() const { return m_selected; }
    MultiSetPointSet* GetBacksightSet() const { return m_backsight; }
    MultiSetPointSet* FindSet(const CString& id) const;
    CString GetBacksightId() const { return m_backsight != nullptr ? m_backsight->pointId : CString(); }
    int GetSetCount() const { return static_cast<int>(m_sets.size()); }
    MultiSetPointSet* GetSetAt(int index) const { return m_sets[index].get(); }

    BOOL OnInitDialog() override;

private:
    CString m_pointIdText;
    std::vector<std::unique_ptr<MultiSetPointSet>> m_sets;
    MultiSetPointSet* m_selected = nullptr;
    MultiSetPointSet* m_backsight = nullptr;
};
