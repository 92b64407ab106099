// The stake bar beside the map while anything is staked out: it holds the
// target (a design point, a line or alignment, a surface or a constant
// elevation), turns every position and observation into the staking
// solution (how far to go, station and offset, cut or fill), shows it on
// the observation bar, draws the guidance on the map, and stores the staked
// point with its stake records.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <functional>
#include <vector>

class CAlignment;
class CCrossSectSurf;
class CLandXmlElement;

class CStakeBar : public CXGToolbar {
    DECLARE_DYNCREATE(CStakeBar)
public:
    enum : UINT { IDD = 2076 };
    // Commands of the bar.
    enum : UINT {
        IDC_STORE_POINT = 1943,
        IDC_CLOSE_STAKING = 2691,
        IDC_SETTINGS = 2798,
        IDC_SECTION_VIEW = 1215,
        IDC_RECENTER = 2797,
        IDC_STAKING_INFO = 1363,
        IDC_SLOPE_TOGGLE = 1362,
        IDC_DISPLAY_MODE = 2759,
        IDC_ESCAPE = 52,
        IDC_STATUS = 2932,
        IDC_METHOD_LABEL = 2991,
    };
    // What the bar stakes.
    enum : int { StakingNone = 0, StakingPoint = 1, StakingLine = 2, StakingSurface = 3, StakingElevation = 4 };
    // How the solution is shown.
    enum : int {
        DisplayTurnAngle = 0,
        DisplayDirectional = 1,
        DisplayRadial = 2,
        DisplayStationAbsolute = 3,
        DisplayStationRelative = 4,
        DisplayHeight = 5,
    };
    // Positions arriving this long after a start are taken (timer 4).
    enum : UINT_PTR { kSettleTimer = 4 };
    enum : UINT { kSettleDelay = 500 };
    static constexpr COLORREF kGreen = 0x8000;
    static constexpr COLORREF kRed = 255;

    CStakeBar();
    ~CStakeBar() override;
    CStakeBar(const CStakeBar&) = delete;
    CStakeBar& operator=(const CStakeBar&) = delete;

    BOOL DestroyWindow() override;

    // ---- starting and closing ----
    // Point staking of a copy of the design point; with an alignment the
    // design station and offset on it are known (the element must be an
    // alignment, else none is taken). The flags say where closing returns.
    void StartPointStaking(const cogo_point_rec* design, CLandXmlElement* alignment, int fromPointDlg,
        int fromLineDlg, double designStation, double designOffset);
    // Line staking along the alignment; the hinge vertex of slope staking
    // (-1 none) and whether the line is a road alignment.
    void StartLineStaking(CAlignment* line, int hingeVertex, int hasAlignment);
    void StartSurfaceStaking();
    void StartElevationStaking(double elevation);
    void InitStaking();
    void CloseStaking();
    void ForgetProject() override;
    // The road (an alignment) is about to be deleted: the bar no longer
    // stakes along it nor hands the work back to it.
    void ForgetRoad(const CLandXmlElement* road);
    // Ends the settling time (timer 4): the bar takes positions.
    void OnSettled();
    // From the Options dialog opened by the Settings button: 1 after OK.
    void ApplySettings(int changed);

    // ---- the solution ----
    // The current position: northing, easting, elevation; speed and heading
    // are only passed on. Ignored unless the bar is ready.
    void UpdatePosition(double north, double east, double elevation, double speed, double heading);
    // The live observation of the instrument (angles in degrees).
    void SetObservation(const cogo_obs_rec& observation);
    void SetObservation(double horizontal, double zenith, double slope, double targetHeight)
    {
        SetObservation(cogo_obs_rec { horizontal, zenith, slope, targetHeight });
    }
    void ComputeSolution();
    double ComputeCutFill(const cogo_point_rec& position);
    void UpdateStatusText();
    void TurnToDesignPoint();
    // Slope staking: the catch point for a ground shot (1 when the solver
    // has one), and the hinge at a vertex of the line's cross-section
    // surface (cleared when there is none; always 1).
    int UpdateSlopeStaking(const cogo_point_rec& position, cogo_point_rec* catchPoint);
    int GetHingePoint(int vertex, cogo_point_rec* point) const;
    // The cut and fill gradients slope staking stakes: each the design
    // section's own where it carries one, else the crew's X:1 setting. The
    // one place the solver, the section view and the slope stake record
    // take their slopes from; the crew's settings are only read.
    void StakingGradients(double* cut, double* fill) const;
    // Slope staking with no catch point: the slope does not meet the
    // ground of the shots so far.
    bool SlopeMissesGround() const;
    void OnSlopeToggle();
    void SelectDisplayMode(int mode);

    // ---- storing ----
    void OnStorePoint();
    void StoreStakedPoint(cogo_point_rec point);
    // The results of a staked point: 0 "Save Point and Raw Data", 1 "Save
    // Raw Data", 2 cancelled. Fills the stake block first.
    int ShowStakingResults(const cogo_point_rec* point);
    void PrepareStakedPoint(cogo_point_rec* point);
    void RecordStakedPoint(const cogo_point_rec* point, int write);
    // The road or line whose station and offset of the shot the stake
    // records and results hold (none for a point or height staked alone).
    CAlignment* StationedAgainst() const;
    // Whether an element of that road or line covers the shot (true when
    // the staking holds no station).
    bool ShotHasStation(const cogo_point_rec& point) const;
    // Whether a shot may be stored as a stake: it has the station it is
    // staked against, slope staking has its catch point, and surface and
    // height staking have a cut or fill at the shot. Says why not
    // when it may not. Every store of a staked shot (the bar's and a GNSS
    // measurement's) asks it first.
    bool CanStoreStake(const cogo_point_rec& point) const;
    void StakeCatchPointSetback();
    // The design point staked from the point staking dialog marked staked
    // out in the point table (and the staking list); a write the table
    // refuses is said once, with its reason, and the point stays to be
    // staked out.
    void MarkDesignStaked();
    // Offsets across a road or line and lengths along it are grid values,
    // as a road's file holds them; an offset shown to the crew, and a
    // length still to go along the line, is the ground distance they tape
    // (grid over the combined scale factor, as every distance worked from
    // coordinates). Stations are shown as the line gives them (a road's
    // design stations; a line's counted on the ground, see
    // CAlignment::GetGridPerStation).
    static double GroundLength(double grid);
    // The grid length of a ground one (times the factor).
    static double GridLength(double ground);
    // The ground length between two stations of the line staked: a road's
    // stations are grid (its design's), a line's from the project's line
    // work are counted on the ground already.
    double GroundStationGap(double stationGap) const;
    // The two report texts (shown by OnStakingInformation and
    // ShowStakingResults).
    CString BuildStakingInformation();
    CString BuildStakingResults(CString* title);
    void OnStakingInformation();

    // ---- guidance drawing ----
    void DrawStakeLine();
    void DrawStakeGraphics();
    void ClearStakeGraphics();
    // The cross-section view of slope staking, in the map view bar's
    // segment while it is open.
    void DrawSection();
    void OnSectionView();
    int32_t GetSectionView() const { return m_pSectionView; }
    // The box the section view was last zoomed to: left, right, bottom, top.
    const double* GetSectionBox() const { return m_sectionBox; }

    // ---- commands ----
    // Gives the store button, the bar's default, the focus when it is shown
    // and enabled: Enter then stores the point.
    void TakeKeyboard();
    void OnRecenter();
    void OnSettings();

    // ---- state, for the frame, the GNSS dialogs and tests ----
    int GetStaking() const { return m_nKind; }
    int GetKind() const { return m_nKind; }
    int IsReady() const { return m_bReady; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    // The display modes offered for the current kind, in list order.
    const std::vector<int>& GetOfferedModes() const { return m_offeredModes; }
    // 1 when the store button is shown (a total station).
    int IsStoreShown() const { return m_storeShown; }
    const CString& GetStatusText() const { return m_strStatus; }
    const CString& GetTargetText() const { return m_strTarget; }
    double GetDistance() const { return m_dDistance; }
    double GetAlong() const { return m_dAlong; }
    double GetOffset() const { return m_dOffset; }
    double GetCutFill() const { return m_dCutFill; }
    int GetOnPoint() const { return m_bOnPoint; }
    const cogo_obs_rec& GetTurnValues() const { return m_turn; }
    const cogo_point_rec& GetDesign() const { return m_ptDesign; }
    const cogo_point_rec& GetReference() const { return m_ptReference; }
    double GetMapAngle() const { return m_dMapAngle; }
    int GetLineSolutions() const { return m_nLineSolutions; }
    const cogo_point_rec& GetLinePoint1() const { return m_ptLine1; }
    const cogo_point_rec& GetOnLine() const { return m_ptOnLine; }
    const cogo_point_rec& GetHinge() const { return m_ptCatch; }
    int IsSlopeStaking() const { return m_bSlopeStaking; }
    // The last page handed to the observation bar.
    struct StakePage {
        CString labels[3];
        CString values[3];
        COLORREF colours[3] = { 0, 0, 0 };
        int count = 0;
    };
    const StakePage& GetShownPage() const { return m_shownPage; }
    // Every position that reached the bar, taken or not.
    int GetUpdateCount() const { return m_updates; }
    double GetNorth() const { return m_lastNorth; }
    double GetEast() const { return m_lastEast; }
    double GetElevation() const { return m_lastElevation; }
    double GetObservedSlope() const { return m_obs.slope_distance; }
    int GetLastApply() const { return m_lastApply; }
    int GetApplyCount() const { return m_applies; }

    // What the buttons' update handlers enable: the information report for
    // a point or a line, Recenter once a position is known besides, the
    // slope toggle for a line with a current cross-section.
    int CanShowInformation() const;
    int CanRecenter() const;
    int CanToggleSlope() const;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg void OnStakingInfoCommand();
    afx_msg void OnSelchangeDisplayMode();
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* state);
    afx_msg void OnUpdateStakingInfo(CCmdUI* state);
    afx_msg void OnUpdateRecenter(CCmdUI* state);
    afx_msg void OnUpdateSectionView(CCmdUI* state);
    afx_msg void OnUpdateSlopeToggle(CCmdUI* state);
    DECLARE_MESSAGE_MAP()

private:
    CAlignment* AsAlignment(CLandXmlElement* element) const;
    int IsGnssInstrument() const;
    void FillDisplayModes();
    void LayoutControls();
    // The tool buttons' pictures, tooltips and styles, once per window.
    void ConfigureButtons();
    // Surface and elevation staking: a design height, no design point.
    void StartHeightStaking(int kind, const CString& target);
    int SetReferenceFromMode(int mode);
    CCrossSectSurf* SectionSurface() const;
    void SolvePointCase();
    void SolveLineCase(int mode);
    // True when `station` lies on the staked line, from its start to its
    // end, within the rounding of the coordinates it was worked from.
    bool IsStationOnLine(double station) const;
    void SendPage(const StakePage& page);
    CString Distance(double value) const;
    CString Station(double value) const;
    // -1, 0 or 1: the sign of a value as its signed text shows it, 0 when
    // that text shows zero. Every word that tells a side or a way (left or
    // right, forward or back, cut or fill) follows it.
    static int SignAsShown(const CString& shownValue);
    // "L", "C" or "R": the side of an offset as its signed text shows it.
    static const char* SideOf(const CString& shownOffset);
    CString Angle(double value) const;
    void FinishStore();

    CString m_strStatus;
    CToolButton m_storeButton;
    CToolButton m_closeButton;
    CToolButton m_settingsButton;
    CToolButton m_sectionButton;
    CToolButton m_recenterButton;
    CToolButton m_infoButton;
    CToolButton m_slopeButton;
    cogo_point_rec m_ptDesign {};
    cogo_point_rec m_ptCurrent {};
    cogo_point_rec m_ptReference {};
    cogo_point_rec m_ptOnLine {};
    cogo_point_rec m_ptCatch {};
    double m_dConstElevation = 0.0;
    CAlignment* m_pLine = nullptr;
    CAlignment* m_pRoad = nullptr;
    int m_bSectionDirty = 1;
    int m_bSlopeStaking = 0;
    int m_bRelayout = 1;
    double m_dMapAngle = 999.0;
    CString m_strTarget;
    int m_bSetbackStaking = 0;
    int m_bNoReturn = 0;
    CString m_strSetbackTarget;
    cogo_point_rec m_ptSetback {};
    int32_t m_pSectionView = 0;
    double m_sectionBox[4] = { 0.0, 0.0, 0.0, 0.0 };
    int m_nLineSolutions = -1;
    cogo_point_rec m_ptLine1 {};
    cogo_point_rec m_ptLine2 {};
    double m_dLineDist1 = 0.0;
    double m_dDistance;
    double m_dOffset;
    double m_dAlong;
    double m_dCutFill;
    cogo_obs_rec m_turn {};
    cogo_obs_rec m_obs {};
    int m_bReady = 0;
    double m_dDesignStation = 0.0;
    double m_dDesignOffset = 0.0;
    int m_bHasAlignment = 0;
    UINT_PTR m_nTimer = 0;
    int m_nKind = StakingNone;
    int m_nDisplayMode = DisplayTurnAngle;
    int m_bOnPoint = 0;
    int m_bFromPointDlg = 0;
    int m_bFromLineDlg = 0;
    int m_nLineSide = -1;
    CString m_strDesignId;
    double m_dCutSlopeOld = 0.0;
    double m_dFillSlopeOld = 0.0;

    std::vector<int> m_offeredModes;
    int m_storeShown = 1;
    StakePage m_shownPage;
    int m_updates = 0;
    double m_lastNorth = 0.0, m_lastEast = 0.0, m_lastElevation = 0.0;
    int m_lastApply = -1;
    int m_applies = 0;
    int m_closing = 0;
    int m_recentering = 0;
    int m_inSettings = 0;
};
