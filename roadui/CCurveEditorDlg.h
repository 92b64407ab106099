// CCurveEditorDlg: the editor of a curve element of an alignment, and the
// free curve calculator. One of fifteen input modes names the parts the
// curve is solved from; the grid shows all 25 parts, with only the mode's
// inputs editable. Every change solves a working copy again. As editor, OK
// writes the copy into the alignment's curve; as calculator, the PT or the
// centre is stored as a calculated project point.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

#include <memory>

class CAlignEditorDlg;
class CCgPoint;
class CCurve;
class CGridCtrl;
class CImageList;
class CValueCombo;
struct NMHDR;

class CCurveEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCurveEditorDlg)
public:
    enum : UINT { IDD = 2179, IdGrid = 1150, IdMode = 2605, IdStoreCenter = 2624, kMainMenuCommand = 2589 };
    enum : int {
        RowDirection,
        RowLength,
        RowRadius,
        RowChord,
        RowChordBearing,
        RowDelta,
        RowDegreeArc,
        RowDegreeChord,
        RowTangent,
        RowCenterId,
        RowCenterNorthing,
        RowCenterEasting,
        RowPCId,
        RowPCStation,
        RowPCNorthing,
        RowPCEasting,
        RowPCTangent,
        RowPTId,
        RowPTStation,
        RowPTNorthing,
        RowPTEasting,
        RowPTTangent,
        RowPIStation,
        RowPINorthing,
        RowPIEasting,
        RowCount
    };

    explicit CCurveEditorDlg(CWnd* parent = nullptr);
    ~CCurveEditorDlg() override;
    CCurveEditorDlg(const CCurveEditorDlg&) = delete;
    CCurveEditorDlg& operator=(const CCurveEditorDlg&) = delete;

    static CCurveEditorDlg* GetInstance() { return s_instance; }

    BOOL OnInitDialog() override;
    // Starts on a copy of `curve`; with an owner as the alignment's curve
    // editor, without one as the calculator (the caller's curve is not
    // needed after the call).
    void Edit(CCurve* curve, CAlignEditorDlg* owner);
    // Solves the working curve and shows it; `rebuild` sets the grid up.
    void Recompute(int rebuild);
    void DrawPreview(int clear);
    void ApplyEntry(int row, const CString& text);
    // Selects an input mode by its mode word, as the combo does.
    void SelectMode(int modeWord);
    static void OnPointPicked(int code, CCgPoint* point);
    void Close();
    // Whether the value cell of `row` takes input in the current mode.
    bool IsRowEditable(int row) const;

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CValueCombo* GetModeCombo() const { return m_mode.get(); }
    CCurve* GetWorkingCurve() const { return m_working.get(); }
    bool IsCalculator() const { return m_owner == nullptr; }

    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnStoreCenter();

protected:
    afx_msg void OnModeSelected();
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowCurve();
    void StoreCurvePoint(bool centre);
    // A point ID typed into row 9, 12 or 17.
    void ApplyPointId(int row, const CString& text);
    void ShowSolveError();

    static CCurveEditorDlg* s_instance;
    std::unique_ptr<CValueCombo> m_mode;
    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CImageList> m_images;
    CCurve* m_source = nullptr;
    CAlignEditorDlg* m_owner = nullptr;
    std::unique_ptr<CCurve> m_working;
    CString m_centerId, m_pcId, m_ptId;
    int m_pickRow = -1;
    int m_layoutPending = 1;
    // Whether the working curve has solved since editing began: before
    // that its derived parts hold nothing worth showing.
    bool m_solved = false;
};
