// CLineTangentDlg: the editor of one line (tangent) element of an
// alignment. The start is fixed by the element before the line and shown
// read-only; the direction, length, end coordinates, end station and end
// point may be changed. Every entry goes into the alignment's line at once;
// a backup taken when editing begins is what Cancel puts back.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

#include <memory>

class CAlignEditorDlg;
class CAlignment;
class CCgPoint;
class CGridCtrl;
class CImageList;
class CLine;
struct NMHDR;

class CLineTangentDlg : public CXGDialog {
    DECLARE_DYNAMIC(CLineTangentDlg)
public:
    enum : UINT { IDD = 2177, IdGrid = 1150 };
    // Grid rows.
    enum : int {
        RowStartStation,
        RowStartId,
        RowStartNorthing,
        RowStartEasting,
        RowDirection,
        RowLength,
        RowEndNorthing,
        RowEndEasting,
        RowEndStation,
        RowEndId,
        RowCount
    };

    explicit CLineTangentDlg(CWnd* parent = nullptr);
    ~CLineTangentDlg() override;
    CLineTangentDlg(const CLineTangentDlg&) = delete;
    CLineTangentDlg& operator=(const CLineTangentDlg&) = delete;

    // The one editor, through which the point chooser's callback reaches it.
    static CLineTangentDlg* GetInstance() { return s_instance; }

    BOOL OnInitDialog() override;
    // Starts editing `line` (nothing when null); `alignment` is not kept.
    void Edit(CLine* line, CAlignment* alignment, CAlignEditorDlg* owner);
    void Refresh();
    void FillGrid();
    void SetEndPointId(const CString& id);
    void ApplyEndPointId();
    void PickEndPoint();
    // Answer of the map point chooser (2382 with the picked point).
    static void OnEndPointPicked(int code, CCgPoint* point);
    // Draws the line and its end markers into the map's work area; with
    // `clear` only removes them.
    void DrawPreview(int clear);
    void Close();

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CLine* GetLine() const { return m_line; }

    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void OnDirectionEntered();
    void OnLengthEntered();
    void OnEndStationEntered();
    void OnEndNorthingEntered();
    void OnEndEastingEntered();
    CString CellText(int row) const;

    static CLineTangentDlg* s_instance;
    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CImageList> m_images;
    CLine* m_line = nullptr;
    CAlignEditorDlg* m_owner = nullptr;
    std::unique_ptr<CLine> m_backup;
    CString m_rowText[RowCount];
    int m_layoutPending = 1;
};
