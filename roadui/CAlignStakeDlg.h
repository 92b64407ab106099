// Stake Alignment: the crew picks a station along a road's centre line and
// an offset across it, sees the design position and elevation there with
// the road's cross section in a small section view, and hands the point to
// the stake bar. The elevation comes from a pre-defined cross section, a
// section built from the road's template at the station, or the terrain
// surface. One dialog lives for the program's life, owned by the staking
// controller, shown modeless and hidden between uses.
#pragma once

#include "foundation/cogo_point.h"
#include "mapview/CNDCControl.h"
#include "platform/base/CString.h"
#include "roads/CGradeSurface.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <memory>

class CAlignment;
class CCrossSect;
class CCrossSectSurf;

class CAlignStakeDlg : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2631,
        IDD_PORTRAIT = 2145,
        IDC_SOURCE = 2600,
        IDC_STATION_LIST = 1693,
        IDC_STATION = 1789,
        IDC_INTERVAL = 1699,
        IDC_PREV = 1655,
        IDC_NEXT = 1659,
        IDC_DESIGN_OFFSET = 1788,
        IDC_DIRECTION = 1887,
        IDC_LEFT = 1772,
        IDC_RIGHT = 1305,
        IDC_STAKE_OFFSET = 1248,
        IDC_SETBACK = 1246,
        IDC_ELEVATION = 1245,
        IDC_VERT_OFFSET = 1247,
        IDC_SECTION_VIEW = 2611,
        IDC_ZOOM_IN = 2625,
        IDC_ZOOM_OUT = 2626,
        IDC_FIT = 1299,
        IDC_MAP = 1723,
        IDC_STAKE_OFFSET_BUTTON = 1016,
        IDC_STAKE_SLOPE = 1017,
        IDC_ROAD_EDITOR = 1209,
        // Labels.
        IDC_STATION_LABEL = 2601,
        IDC_INTERVAL_LABEL = 2602,
        IDC_OFFSET_LABEL = 2603,
        IDC_DIRECTION_LABEL = 2604,
        IDC_STAKE_OFFSET_LABEL = 2605,
        IDC_SETBACK_LABEL = 2606,
        IDC_ELEVATION_LABEL = 2607,
        IDC_VERT_OFFSET_LABEL = 2608,
        // Clears the road's drawings from the map.
        IdClearDrawings = 52
    };

    explicit CAlignStakeDlg(CWnd* parent = nullptr);
    ~CAlignStakeDlg() override;

    // Stakes this road (its working alignment, not owned); with `fresh` 1
    // the offsets start at 0 and the station at the road's start,
    // otherwise they resume from the values kept in the road.
    void SetRoad(CAlignment* road, int fresh);

    CAlignment* GetRoad() const { return m_road; }
    // The road is being deleted: the dialog lets go of it (and of the
    // section it built for it) and hides.
    void ForgetRoad(CAlignment* road);
    double GetStation() const { return m_station; }
    double GetStationInterval() const { return m_interval; }
    double GetDesignOffset() const { return m_designOffset; }
    double GetDirection() const { return m_direction; }
    double GetSetback() const { return m_setback; }
    double GetStakeOffset() const { return m_stakeOffset; }
    double GetDesignElevation() const { return m_designElevation; }
    double GetVerticalOffset() const { return m_verticalOffset; }
    double GetElevation() const { return m_elevation; }
    int GetVertexNumber() const { return m_vertex; }
    int IsStakePointValid() const { return m_stakeValid; }
    const cogo_point_rec& GetStakePoint() const { return m_stakePoint; }
    const cogo_point_rec& GetDesignPoint() const { return m_designPoint; }
    CCrossSectSurf* GetSectionSurface() const { return m_surface; }
    double GetTerrainHalfWidth() const { return m_terrainHalfWidth; }
    CNDCControl& GetSectionView() { return m_sectionView; }
    // "Right", "Center" or "Left" for the current side and offset.
    CString GetDirectionText() const;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

protected:
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg void OnStationLeft();
    afx_msg void OnStationListChanged();
    afx_msg void OnDesignOffsetLeft();
    afx_msg void OnStakeOffsetLeft();
    afx_msg void OnSetbackLeft();
    afx_msg void OnVerticalOffsetLeft();
    afx_msg void OnElevationLeft();
    afx_msg void OnIntervalLeft();
    afx_msg void OnPrev();
    afx_msg void OnNext();
    afx_msg void OnLeft();
    afx_msg void OnRight();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnFit();
    afx_msg void OnViewMap();
    afx_msg void OnStakeOffset();
    afx_msg void OnStakeSlope();
    afx_msg void OnRoadEditor();
    DECLARE_MESSAGE_MAP()

private:
    bool UsesPredefinedSections() const;
    bool UsesTerrain() const;
    // Looks the section up again for the station, then computes and draws.
    void SelectSection();
    // Lets go of the section the template built for the last station.
    void ReleaseBuiltSection();
    // `withSetback` false (slope staking): a selected vertex puts the stake
    // at the vertex itself.
    void ComputeDesignPoint(bool withSetback = true);
    // The message of a station the alignment cannot place, or where the
    // road's template gives no elevation.
    void SayOffTheAlignment();
    // Whether the station lies between the road's start and its end.
    bool IsOnTheRoad(double station) const;
    // A station within half a shown unit beyond an end becomes that end.
    void TakeShownEnd();
    // The station of the section listed at `index` (its own, not the
    // rounded text); `previous` when there is none.
    double ListedStation(int index, double previous) const;
    // Why the element under the station places no point ("" when none
    // says so).
    CString WhyStationLocatesNothing() const;
    // What the load found the design disagreeing with itself at the
    // station: the element under it, the profile in use ("" when neither).
    CString DesignDisagreementAtStation() const;
    // Whether the elevations come from a section that must be there: a
    // template in use, or a pre-defined section found at the station.
    bool SectionExpected() const;
    // Whether the road's profile gives an elevation at the station (true
    // without a profile and with pre-defined sections).
    bool ProfileCoversStation() const;
    void EnableControls();
    void ShowValues();
    // Reads every edit (a text that cannot be read keeps its value) and
    // keeps the vertical offset and the setback in the road; the design
    // offset entry as typed, sign and all.
    double ReadEdits();
    // A box's distance; `previous` when the box still shows `shown`, the text
    // it was given (rounded to the display precision) and nobody typed in
    // it, or when its text cannot be read.
    double ReadDistance(UINT id, double previous, const CString& shown, bool emptyKeeps) const;
    // A box of an offset across the road (design offset, stake offset,
    // setback): the dialog keeps it on the grid, where the road and the
    // stake bar's target are, and shows it on the ground as the crew tapes
    // it and the stake bar shows it; a typed value is a ground distance,
    // made grid once here. `previous` (grid) as ReadDistance keeps it while
    // the box shows `shownGrid` as it was given.
    double ReadGroundOffset(UINT id, double previous, double shownGrid) const;
    void FindVertexAtOffset();
    void UpdateViews(bool fit = false);
    void DrawSection(bool fit);
    void ClearRoadDrawings();
    void Stake(bool slope);
    void StoreRoadStakeValues();
    // The terrain's elevation at a plan position (easting, northing).
    bool TerrainElevation(double east, double north, double* z) const;
    void LayOut();

    CAlignment* m_road = nullptr;
    CCrossSect* m_crossSect = nullptr;
    CCrossSectSurf* m_surface = nullptr;
    // The section the template built for the current station, released at
    // the next station so that such sections never pile up.
    CTemplateSection m_builtSection;
    // The section's surfaces of the chosen label joined into one when the
    // road has one for each side (released with the section).
    std::unique_ptr<CCrossSectSurf> m_joinedSurface;
    CString m_surfaceLabel;
    double m_station = 0.0;
    double m_interval = 10.0;
    double m_designOffset = 0.0;
    double m_direction = 1.0;
    double m_setback = 0.0;
    double m_stakeOffset = 0.0;
    double m_designElevation = 0.0;
    double m_verticalOffset = 0.0;
    double m_elevation = 0.0;
    int m_vertex = -1;
    cogo_point_rec m_stakePoint {};
    cogo_point_rec m_designPoint {};
    int m_stakeValid = 0;
    // Why the stake point is not valid.
    enum Unplaced { kPlaced, kOffTheAlignment, kNoDesignElevation };
    Unplaced m_unplaced = kOffTheAlignment;
    int m_zoomed = 0;
    double m_terrainHalfWidth = 10.0;

    CPointIdEdit m_edits[7];
    CComboBox m_stationList;
    CEdit m_source;
    CEdit m_directionBox;
    CNDCControl m_sectionView;
    CToolButton m_prev, m_next, m_left, m_right;
    CToolButton m_zoomIn, m_zoomOut, m_fit, m_map;
    CToolButton m_stakeOffsetButton, m_stakeSlope, m_roadEditor;
};
