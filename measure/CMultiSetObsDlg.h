// "MultiSet Observations": one point set of a multi-set routine with the
// spread of its readings. The crew excludes readings, stores the foresight
// point from the set's mean ("Store Pnt") or, for the backsight set of a
// traverse, reciprocates the last leg ("Reciprocate").
#pragma once

#include "measure/MultiSetPointSet.h"
#include "measure/OrientationRecord.h"
#include "platform/base/CString.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

#include <memory>

struct cogo_point_rec;

class CMultiSetObsDlg : public CXGDialog {
public:
    enum : UINT { IDD = 664, IdStatistics = 2809, IdGrid = 1150 };

    explicit CMultiSetObsDlg(CWnd* parent = nullptr);
    ~CMultiSetObsDlg() override;

    // The set shown and the multi-set's backsight set (may be the same);
    // neither is owned.
    void SetSets(MultiSetPointSet* shown, MultiSetPointSet* backsight);
    // Reduces both sets and rebuilds the text, the grid and the first button.
    void Refresh();
    // Means and deviations of one set, then the backsight check of the
    // backsight set's mean over the setup the multi-set began with.
    void ComputeStatistics(MultiSetPointSet* set);
    int CanReciprocate();
    // The note, LS, OC/BK, RB and RF records of a stored point; called back
    // from the setup manager's store of kind 2005.
    void WriteRawRecords(const cogo_point_rec& stored);
    static cogo_obs_rec ToRawReading(const MultiSetObservation& observation) { return MultiSetToRawReading(observation); }
    // The use flag of grid row `row` (1 .. n) as the crew ticks it.
    void SetRowUse(int row, int use);

    const CString& GetStatisticsText() const { return m_statisticsText; }
    int IsFirstButtonEnabled() const { return m_firstButtonEnabled; }
    const OrientationRecord& GetOrientation() const { return m_orientation; }
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnGridCheck(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void StorePoint();
    void Reciprocate();
    void FillGrid();
    CString BuildStatisticsText();

    CEdit m_statisticsBox;
    CString m_statisticsText;
    CGridCtrl m_grid;
    std::shared_ptr<const CGridCellKind> m_checkKind;
    MultiSetPointSet* m_shown = nullptr;
    MultiSetPointSet* m_backsight = nullptr;
    OrientationRecord m_orientation;
    int m_firstButtonEnabled = 0;
};
