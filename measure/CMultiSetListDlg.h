// The multi-set point list: the backsight set and the foresight sets of a
// multi-set routine. The setup manager's multi-set steps begin the sets with
// the backsight, add each observation to the point being measured and run
// the list between measurements.
#pragma once

#include "foundation/cogo_obs.h"
#include "measure/MultiSetPointSet.h"
#include "platform/base/CString.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "totalstation/T2Profile.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <memory>
#include <vector>

class CMultiSetListDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 663,
        IdAutoTurn = 1402,
        IdPointId = 1282,
        IdAdd = 1190,
        IdNext = 1739,
        IdGrid = 1150,
        IdEditSet = 2624,
    };
    // The modal result of "Measure".
    enum { kResultMeasure = 1 };
    // The "Saved" marks: images of the row icons (bitmap 430).
    enum : int { ImageNotSaved = 12, ImageSaved = 13 };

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
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Rebuilds the grid: one row per set; a foresight set's "Saved" cell
    // shows a ticked box once its point is stored, an empty one before.
    void FillGrid();
    CGridCtrl& GetGrid() { return m_grid; }
    // The crew's actions.
    void OnAdd();
    void OnNext();
    void OnEditSet();
    void OnAutoTurn();
    // Selects the set of grid row `row` (1 .. n).
    void SelectRow(int row);
    // The Topcon robotic instrument's remote-control searches cannot follow
    // an Auto Turn; Relative Window stands in until the list is cancelled.
    void SwitchFromRcSearch();
    void RestoreRcSearch();

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateButtons();
    void ShowRow(int row);
    int RowOf(const MultiSetPointSet* set) const;

    CButton m_autoTurnBox;
    CPointIdEdit m_pointIdBox;
    CToolButton m_addButton;
    CToolButton m_nextButton;
    CGridCtrl m_grid;
    CImageList m_images;
    int m_autoTurn = 0;
    int m_searchSwitched = 0;
    int m_rowToShow = -1;
    T2SearchSettings m_savedSearch {};
    CString m_pointIdText;
    std::vector<std::unique_ptr<MultiSetPointSet>> m_sets;
    MultiSetPointSet* m_selected = nullptr;
    MultiSetPointSet* m_backsight = nullptr;
};
