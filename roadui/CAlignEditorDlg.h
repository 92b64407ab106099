// CAlignEditorDlg: the editor of a road's horizontal alignment: the
// ordered elements (lines, curves, spirals, chains) of its first
// CoordGeom with their lengths and end stations. Elements are added after
// the selected one, deleted, and handed to their kind's editor; after every
// change the elements are chained again. The alignment is drawn in the
// map's work area with the selected element highlighted. Cancel puts back
// the geometry as it was when editing began.
#pragma once

#include "ui/XGDialog.h"

#include <memory>

class CNDCControl;

class CAlignSettings;
class CAlignment;
class CChainEditorDlg;
class CCurveEditorDlg;
class CCoordGeom;
class CGeomElement;
class CGridCtrl;
class CImageList;
class CLineTangentDlg;
class CSpiralCurveSpiralDlg;
class CSpiralEditorDlg;
class CToolButton;
struct NMHDR;

class CAlignEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAlignEditorDlg)
public:
    enum : UINT {
        IDD = 2114,
        IdGrid = 1150,
        IdAdd = 1718,
        IdDelete = 1721,
        IdEdit = 1015,
        IdView = 1722,
        IdMapView = 1723,
        IdPreview = 2611,
    };
    // The entries of the Add button's menu.
    enum : UINT {
        CmdAddLine = 31508,
        CmdAddCurve = 31509,
        CmdAddSpiral = 31510,
        CmdAddSpiralCurveSpiral = 31511,
        CmdAddChain = 31512,
    };

    explicit CAlignEditorDlg(CWnd* parent = nullptr);
    ~CAlignEditorDlg() override;
    CAlignEditorDlg(const CAlignEditorDlg&) = delete;
    CAlignEditorDlg& operator=(const CAlignEditorDlg&) = delete;

    static CAlignEditorDlg* GetInstance() { return s_instance; }

    BOOL OnInitDialog() override;
    // Starts editing the road's first CoordGeom; the Road Editor that
    // opened it (may be none) is shown again and reloads the road when the
    // editor closes. No road: the editor lets go of the one it had.
    void SetAlignment(CAlignment* road, CAlignSettings* owner = nullptr);
    CAlignment* GetRoad() const { return m_road; }
    // An element editor closed after editing `element`: the elements after
    // it follow on; an element left without a length is removed.
    void ElementChanged(CGeomElement* element);

    void FillElementGrid();
    void UpdateButtons();
    void DrawAlignment(int full);
    // Creates an element of the menu entry's kind after the selected one
    // and opens its editor.
    void OnAddElement(UINT command);
    void InsertElement(CGeomElement* element);
    void DeleteElement(CGeomElement* element);
    afx_msg void OnAddButton();
    afx_msg void OnDeleteElement();
    afx_msg void OnEditElement();
    afx_msg void OnView();
    afx_msg void OnMapView();

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CToolButton* GetToolButton(UINT id) const;
    CNDCControl* GetPreview() const { return m_preview.get(); }
    CGeomElement* GetSelectedElement() const { return m_selected; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    // 1 after OK, 0 after Cancel.
    int GetResult() const { return m_result; }
    CCoordGeom* GetEditedGeometry() const { return m_geometry; }
    CLineTangentDlg* GetLineEditor() const { return m_lineEditor.get(); }
    CSpiralEditorDlg* GetSpiralEditor() const { return m_spiralEditor.get(); }
    // Also the stand-alone curve calculator of the staking controller.
    CCurveEditorDlg* GetCurveEditor() const { return m_curveEditor.get(); }
    CChainEditorDlg* GetChainEditor() const { return m_chainEditor.get(); }
    CSpiralCurveSpiralDlg* GetSpiralCurveSpiralEditor() const { return m_scsEditor.get(); }

    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    CGeomElement* CreateElement(UINT command);
    void OpenEditor(CGeomElement* element);
    void Finish();
    void FlushElementDisplays();
    // The hand-held layouts' preview: the main map seen in the dialog,
    // fitted to the road.
    void ShowPreview();

    static CAlignEditorDlg* s_instance;
    CAlignment* m_road = nullptr;
    CAlignSettings* m_owner = nullptr;
    CCoordGeom* m_geometry = nullptr;
    std::unique_ptr<CCoordGeom> m_backup;
    // The road's length as the editor found it: the grid's sum replaces it
    // on every change, and Cancel puts it back with the geometry.
    bool m_backupHasLength = false;
    double m_backupLength = 0.0;
    CGeomElement* m_selected = nullptr;
    int m_selectedIndex = -1;
    int m_result = 0;
    int m_mapFlag = 0;
    int m_arrange = 1;
    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CNDCControl> m_preview;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CToolButton> m_add, m_delete, m_edit, m_view, m_mapView;
    std::unique_ptr<CLineTangentDlg> m_lineEditor;
    std::unique_ptr<CCurveEditorDlg> m_curveEditor;
    std::unique_ptr<CSpiralEditorDlg> m_spiralEditor;
    std::unique_ptr<CChainEditorDlg> m_chainEditor;
    std::unique_ptr<CSpiralCurveSpiralDlg> m_scsEditor;
};
