// CSpiralEditorDlg: the editor of one spiral element of an alignment. It
// works on a copy of the spiral, solves the copy from the start after every
// entry and previews it; the derived values are shown read-only. OK writes
// the copy back into the alignment's spiral; Cancel leaves it untouched.
#pragma once

#include "ui/XGDialog.h"

#include <memory>

class CAlignEditorDlg;
class CAlignment;
class CGridCtrl;
class CSpiral;
struct NMHDR;

class CSpiralEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSpiralEditorDlg)
public:
    enum : UINT { IDD = 2181, IdGrid = 1150 };
    enum : int {
        RowDirection,
        RowRadiusStart,
        RowRadiusEnd,
        RowLength,
        RowTheta,
        RowStartStation,
        RowStartNorthing,
        RowStartEasting,
        RowStartTangent,
        RowEndStation,
        RowEndNorthing,
        RowEndEasting,
        RowEndTangent,
        RowPINorthing,
        RowPIEasting,
        RowCount
    };

    explicit CSpiralEditorDlg(CWnd* parent = nullptr);
    ~CSpiralEditorDlg() override;
    CSpiralEditorDlg(const CSpiralEditorDlg&) = delete;
    CSpiralEditorDlg& operator=(const CSpiralEditorDlg&) = delete;

    BOOL OnInitDialog() override;
    // Starts editing `spiral` of `road` (nothing when null); `returnTo` is
    // shown again when the editor closes.
    void Edit(CSpiral* spiral, CAlignment* road, CAlignEditorDlg* returnTo);
    // Solves the working copy and shows it; `rebuild` also sets the grid up.
    void Refresh(int rebuild);
    // Draws the working copy and its end markers; `erase` only removes them.
    void Preview(int erase);
    // The end of an in-place edit of the value in `row`.
    void ApplyEntry(int row, const CString& text);
    virtual void Close();

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CSpiral* GetWorkingCopy() const { return m_working.get(); }

    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSolveError();

    std::unique_ptr<CGridCtrl> m_grid;
    int m_arrange = 1;
    CAlignment* m_road = nullptr;
    CAlignEditorDlg* m_returnTo = nullptr;
    CSpiral* m_spiral = nullptr;
    std::unique_ptr<CSpiral> m_working;
};
