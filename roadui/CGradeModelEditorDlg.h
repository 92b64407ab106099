// CGradeModelEditorDlg: the template editor. It lists the zones of one side
// of a road template in a grid (name, width, vertical type, slope, vertical
// distance), adds, deletes, clears, mirrors and reorders zones, opens the
// zone editor for a zone's modifiers, and shows the template's section at a
// station in a small preview map, and on the desktop its zones and section
// line on the main map.
//
// The template is edited in place; Cancel puts back the copy taken when
// editing began. The station slider is a horizontal scroll bar: it sends
// the same scroll codes (end of scroll 8) and positions a track bar would.
#pragma once

#include "ui/XGDialog.h"

#include <memory>

class CAlignSettings;
class CAlignment;
class CGradeSurface;
class CGridCtrl;
class CImageList;
class CNDCControl;
class CPointIdEdit;
class CScrollBar;
class CToolButton;
class CZone;
class CZoneModifierDlg;
class CZones;
struct NMHDR;

class CGradeModelEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGradeModelEditorDlg)
public:
    enum : UINT {
        IDD = 2787,
        IddHandheld = 2111,
        IdGrid = 1150,
        IdStation = 2616,
        IdSlider = 2617,
        IdLeft = 1195,
        IdRight = 1196,
        IdViewModifiers = 1402,
        IdCommands = 1726,
        IdSectionView = 1722,
        IdShow2D = 1728,
        IdShow3D = 1727,
        IdSolid = 1729,
        IdPreview = 2611,
        IdStationLabel = 1200,
        IdZoneView = 1201,
        CmdAddZone = 2587,
        CmdDeleteZone = 1721,
        CmdClearAll = 1602,
        CmdMirrorLeftToRight = 1017,
        CmdMirrorRightToLeft = 1018,
        CmdMoveIn = 31507,
        CmdMoveOut = 31506,
        CmdAdvancedEdit = 1015,
    };
    // The image that marks the current row.
    static constexpr int kCurrentRowImage = 28;

    explicit CGradeModelEditorDlg(CWnd* parent = nullptr);
    ~CGradeModelEditorDlg() override;
    CGradeModelEditorDlg(const CGradeModelEditorDlg&) = delete;
    CGradeModelEditorDlg& operator=(const CGradeModelEditorDlg&) = delete;

    BOOL OnInitDialog() override;
    // Starts editing the road's current template; `roadEditor` is the road
    // editor to return to.
    void SetTemplate(CAlignment* road, CAlignSettings* roadEditor);
    // Rebuilds the zone grid and redraws the section view.
    virtual void RefreshView();
    // The zones of the current side in the grid (walked by priority, those
    // covering the station); `select` gets the focus. Refreshing rewrites
    // the rows in place.
    void FillZoneGrid(CZone* select, bool refreshOnly);
    // The template's section at the station in the preview (and on the
    // desktop the section line and zones on the main map).
    void DrawTemplateSection();
    // The template's zones on the main map by the plan, 3D and solid
    // buttons.
    void ShowZonesInMap();

    CGradeSurface* GetTemplate() const { return m_template; }
    // The alignment the template names (not necessarily the road).
    CAlignment* GetAlignment() const { return m_alignment; }
    CZones* GetCurrentZones() const { return m_currentZones; }
    CZone* GetSelectedZone() const { return m_selectedZone; }
    int GetCurrentRow() const { return m_currentRow; }
    int GetCurrentSide() const { return m_currentSide; }
    double GetStation() const { return m_station; }
    int GetResult() const { return m_result; }
    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CToolButton* GetToolButton(UINT id) const;
    CZoneModifierDlg* GetZoneEditor() const { return m_zoneEditor.get(); }
    CScrollBar* GetSlider() const { return m_slider.get(); }
    CNDCControl* GetPreview() const { return m_preview.get(); }
    // The section's extents as last framed: min and max offset, min and max
    // vertical.
    void GetFrame(double* minX, double* maxX, double* minY, double* maxY) const;

    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnAddZone();
    afx_msg void OnDeleteZone();
    afx_msg void OnClearAll();
    afx_msg void OnMirrorLeftToRight();
    afx_msg void OnMirrorRightToLeft();
    afx_msg void OnMoveIn();
    afx_msg void OnMoveOut();
    afx_msg void OnAdvancedEdit();
    afx_msg void OnLeft();
    afx_msg void OnRight();
    afx_msg void OnViewModifiers();
    afx_msg void OnSectionView();
    afx_msg void OnShow2D();
    afx_msg void OnShow3D();
    afx_msg void OnSolid();
    afx_msg void OnCommands();
    // Leaving the station edit: its text becomes the station.
    afx_msg void OnStationKillFocus();
    // The slider moved (scroll code, position).
    virtual void OnSliderScroll(UINT code, int position);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The station, slider and zone-choice rows above the grid, in pixels.
    static constexpr int kTopRows = 82;
    // On the desktop, grows the window until the grid has room for rows
    // beside the section view.
    void FitDesktopHeight();
    void SelectSide(int side);
    void LoadStationControls();
    void FillZoneRow(int row, CZone* zone);
    void ApplyEntry(int row, int col, const CString& text);
    // The side word of a confirmation ("Left" or "Right" by the current
    // zones' side).
    CString SideWord(UINT leftId, UINT rightId) const;
    // Removes every zone of a side with its map geometry.
    void DeleteZones(CZones* zones);
    void Mirror(CZones* from, CZones* to, UINT titleId, const char* title, UINT textId, const char* text);
    void MoveZone(int delta);
    void HatchSelectedZone();
    bool IsChecked(UINT id) const;
    void Close(int result);

    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CPointIdEdit> m_stationEdit;
    std::unique_ptr<CScrollBar> m_slider;
    std::unique_ptr<CNDCControl> m_preview;
    std::unique_ptr<CToolButton> m_commands, m_sectionView, m_show2D, m_show3D, m_solid;
    std::unique_ptr<CZoneModifierDlg> m_zoneEditor;
    CGradeSurface* m_template = nullptr;
    std::unique_ptr<CGradeSurface> m_backup;
    CZones* m_leftZones = nullptr;
    CZones* m_rightZones = nullptr;
    CZones* m_currentZones = nullptr;
    CZone* m_selectedZone = nullptr;
    CAlignment* m_alignment = nullptr;
    CAlignSettings* m_roadEditor = nullptr;
    int m_currentSide = 1;
    int m_currentRow = 0;
    int m_viewModifiers = 0;
    double m_station = 0.0;
    int m_result = 0;
    int m_mapInclude = 0;
    double m_frame[4] = { 0.0, 0.0, 0.0, 0.0 };
    int m_arrange = 1;
    CRect m_laidOut;
};
