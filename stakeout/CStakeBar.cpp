/*
 * Guides the rod to a point, a line, a slope or a height. A Start method records the target and
 * calls InitStaking, which resets the results and holds the bar back until a settle timer fires.
 * After that UpdatePosition sets the reference direction, solves the case, works out cut or fill,
 * and lets ComputeSolution build the page for the observation tool bar. Positions are dropped
 * while m_bReady is 0 or the kind is StakingNone. The line and road pointers are borrowed, so
 * ForgetRoad or ForgetProject must be called before those objects go. CloseStaking undoes the
 * set-up and goes back to where staking began.
 */
#include "stakeout/CStakeBar.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_along_offset.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_slope_stake.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CObsToolbar.h"
#include "measure/CSetupManager.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_ground_grid.h"
#include "platform/base/NumberText.h"
#include "platform/base/ResourceText.h"
#include "roads/CAlignment.h"
#include "roads/CCrossSects.h"
#include "roadui/RoadEditorSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CZeroPlateDlg.h"
#include "stakeout/StakeBarIcons.h"
#include "surfaces/CSurface.h"
#include "surfaces/lf_data_entry.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

DialogTemplate MakeStakeBarTemplate()
{
    DialogTemplate t;
    t.id = CStakeBar::IDD;
    t.cx = 200;
    t.cy = 60;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    // Placed by the bar's layout; the template only lists them.
    t.AddItem("Static", "Staking", CStakeBar::IDC_STATUS, 2, 2, 196, 10, SS_LEFT);
    t.AddItem("Static", "Staking Method", CStakeBar::IDC_METHOD_LABEL, 2, 14, 50, 10, SS_LEFT);
    t.AddItem("ComboBox", "", CStakeBar::IDC_DISPLAY_MODE, 54, 13, 144, 80, CBS_DROPDOWNLIST | WS_TABSTOP);
    // The tool buttons show pictures (set up with the first staking); only
    // Store Point has a caption.
    t.AddItem("Button", "Store Point", CStakeBar::IDC_STORE_POINT, 2, 44, 40, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "", CStakeBar::IDC_STAKING_INFO, 44, 44, 24, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "", CStakeBar::IDC_RECENTER, 70, 44, 24, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "", CStakeBar::IDC_SECTION_VIEW, 96, 44, 24, 14, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
    t.AddItem("Button", "", CStakeBar::IDC_SETTINGS, 122, 44, 24, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "", CStakeBar::IDC_CLOSE_STAKING, 148, 44, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "", CStakeBar::IDC_SLOPE_TOGGLE, 0, 0, 1, 1, BS_AUTOCHECKBOX | BS_PUSHLIKE);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeStakeBarTemplate);

// Returns the untranslated text, which FillDisplayModes passes through LoadStr. A mode without a
// case of its own reads as Height.
const char* DisplayModeText(int mode)
{
    switch (mode) {
    case CStakeBar::DisplayTurnAngle:
        return "Turn an Angle";
    case CStakeBar::DisplayDirectional:
        return "Directional";
    case CStakeBar::DisplayRadial:
        return "Radial";
    case CStakeBar::DisplayStationAbsolute:
        return "Stationing - Absolute";
    case CStakeBar::DisplayStationRelative:
        return "Stationing - Relative";
    default:
        return "Height";
    }
}

// Decides between the two ways of working: types not listed here are handled as total stations,
// with an occupied point, a circle reading and a Store Point button.
bool IsGnssType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

// The occupied point of a complete total-station setup, else none: the
// instrument directions and the stake shot need it.
const cogo_point_rec* OccupiedStation()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return nullptr;
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    if (setup == nullptr || setup->IsComplete(0) != 1)
        return nullptr;
    const cogo_point_rec* station = setup->GetStationCoords();
    // A complete setup whose point has no coordinates counts as none too. The record still belongs
    // to the setup, so callers use it at once and do not keep the pointer.
    return cogo_point_has_position(station) ? station : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CStakeBar, CXGToolbar)

// The buttons are commands of the bar's own table, with an update handler
// each: the frame's idle update greys every button nothing handles, and a
// greyed Close would leave the surveyor no way out of staking.
BEGIN_MESSAGE_MAP(CStakeBar, CXGToolbar)
ON_WM_TIMER()
ON_WM_PAINT()
ON_COMMAND(CStakeBar::IDC_STORE_POINT, OnStorePoint)
ON_COMMAND(CStakeBar::IDC_CLOSE_STAKING, CloseStaking)
ON_COMMAND(CStakeBar::IDC_ESCAPE, CloseStaking)
ON_COMMAND(CStakeBar::IDC_STAKING_INFO, OnStakingInfoCommand)
ON_COMMAND(CStakeBar::IDC_RECENTER, OnRecenter)
ON_COMMAND(CStakeBar::IDC_SETTINGS, OnSettings)
ON_COMMAND(CStakeBar::IDC_SLOPE_TOGGLE, OnSlopeToggle)
ON_COMMAND(CStakeBar::IDC_SECTION_VIEW, OnSectionView)
ON_CBN_SELCHANGE(CStakeBar::IDC_DISPLAY_MODE, OnSelchangeDisplayMode)
ON_UPDATE_COMMAND_UI(CStakeBar::IDC_STORE_POINT, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CStakeBar::IDC_CLOSE_STAKING, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CStakeBar::IDC_SETTINGS, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CStakeBar::IDC_STAKING_INFO, OnUpdateStakingInfo)
ON_UPDATE_COMMAND_UI(CStakeBar::IDC_RECENTER, OnUpdateRecenter)
ON_UPDATE_COMMAND_UI(CStakeBar::IDC_SECTION_VIEW, OnUpdateSectionView)
ON_UPDATE_COMMAND_UI(CStakeBar::IDC_SLOPE_TOGGLE, OnUpdateSlopeToggle)
END_MESSAGE_MAP()

CStakeBar::CStakeBar()
    : m_dDistance(cogo_no_value)
    , m_dOffset(cogo_no_value)
    , m_dAlong(cogo_no_value)
    , m_dCutFill(cogo_no_value)
{
    // Every record starts without a position, so the cogo_point_has_position tests answer no until
    // a target and a rod position have been set.
    for (cogo_point_rec* record :
        { &m_ptDesign, &m_ptCurrent, &m_ptReference, &m_ptOnLine, &m_ptCatch, &m_ptSetback, &m_ptLine1, &m_ptLine2 })
        cogo_point_init(record);
    m_turn = { 0.0, 0.0, 0.0, 0.0 };
    // An invalid circle reading keeps the Turn an Angle page on its waiting text until the
    // instrument reports one.
    m_obs = { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
}

CStakeBar::~CStakeBar() = default;

BOOL CStakeBar::DestroyWindow()
{
    // Cleared first, so a position that arrives while the window is going down is dropped by
    // UpdatePosition.
    m_bReady = 0;
    return CXGToolbar::DestroyWindow();
}

CAlignment* CStakeBar::AsAlignment(CLandXmlElement* element) const
{
    // Gives null for a null element and for one that is not an alignment; point staking then goes
    // on without a line, and its target is named by id and code.
    return dynamic_cast<CAlignment*>(element);
}

int CStakeBar::IsGnssInstrument() const
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && IsGnssType(app->GetInstrumentType()) ? 1 : 0;
}

double CStakeBar::GroundLength(double grid)
{
    return cogo_grid_to_ground(grid);
}

double CStakeBar::GridLength(double ground)
{
    return cogo_ground_to_grid(ground);
}

double CStakeBar::GroundStationGap(double stationGap) const
{
    // A no-value gap is passed on as it is, because scaling the mark would turn it into something
    // that looks like a length.
    if (!cogo_is_valid(stationGap))
        return stationGap;
    // Two scales apply in turn: station units to grid by the line's own factor, then grid to
    // ground. With a factor of 0.9996 and a ground scale that matches it, a gap of 10 stations is
    // 9.996 on the grid and 10 again on the ground.
    return GroundLength(m_pLine != nullptr ? stationGap * m_pLine->GetGridPerStation() : stationGap);
}

CString CStakeBar::Distance(double value) const
{
    return GetApp()->GetUnitsSettings()->FormatDistance(value, 0, 0, 0, -1);
}

CString CStakeBar::Station(double value) const
{
    return GetApp()->GetUnitsSettings()->FormatDistance(value, 1, 0, 0, -1);
}

// Takes the sign from the text the crew reads, not from the value behind it. With two decimals
// shown, -0.004 appears as zero and gives 0, so no side or direction is named next to a zero.
int CStakeBar::SignAsShown(const CString& shownValue)
{
    const double shown = CUnitsSettings::ParseLeadingNumber(shownValue);
    return shown > 0.0 ? 1 : shown < 0.0 ? -1 : 0;
}

const char* CStakeBar::SideOf(const CString& shownOffset)
{
    const int sign = SignAsShown(shownOffset);
    return sign > 0 ? "R" : sign < 0 ? "L" : "C";
}

CString CStakeBar::Angle(double value) const
{
    return GetApp()->GetUnitsSettings()->FormatAngle(value, 0, 0, 0, -1);
}

// ---------------------------------------------------------------- starting

void CStakeBar::StartPointStaking(const cogo_point_rec* design, CLandXmlElement* alignment, int fromPointDlg,
    int fromLineDlg, double designStation, double designOffset)
{
    // The old rod position goes first, so nothing is worked out between it and the new target.
    cogo_point_init(&m_ptCurrent);
    cogo_point_init(&m_ptDesign);
    if (design != nullptr)
        m_ptDesign = *design;
    m_pLine = AsAlignment(alignment);
    m_bFromPointDlg = fromPointDlg;
    m_bFromLineDlg = fromLineDlg;
    m_nKind = StakingPoint;
    m_dDesignStation = designStation;
    m_dDesignOffset = designOffset;
    m_bHasAlignment = m_pLine != nullptr ? 1 : 0;
    if (m_pLine != nullptr) {
        m_strDesignId.Empty();
        // The sign of the offset is spent on the side letter and the number is printed without it:
        // a ground offset of -3 reads as L and 3.
        const char* side = SideOf(Distance(GroundLength(designOffset)));
        const bool catchPoint = m_pLine->GetRoadSettings().slopeStaking != 0;
        m_strTarget.Format("%s%s %s %s", catchPoint ? "CP " : "", Station(designStation).c_str(), side,
            Distance(std::fabs(GroundLength(designOffset))).c_str());
    } else {
        m_strDesignId = m_ptDesign.id;
        const CString id = m_ptDesign.id[0] != '\0' ? CString(m_ptDesign.id) : LoadStr(0, "None");
        const CString code = m_ptDesign.code[0] != '\0' ? CString(m_ptDesign.code) : LoadStr(0, "None");
        m_strTarget.Format(LoadFormatStr(0, "Pnt %s, Desc %s"), id.c_str(), code.c_str());
    }
    if (m_pLine != nullptr && m_pLine->GetRoadSettings().slopeStaking != 0) {
        // Catch point staking from road staking: the design point is the
        // hinge, and the bar stakes the slope through it as a line.
        CAlignment::RoadSettings& road = m_pLine->GetRoadSettings();
        // The section at the current station is looked up before line staking begins, since
        // UpdateSlopeStaking takes its station from it and CanToggleSlope requires it.
        road.crossSection = m_pLine->FindCrossSectAtStation(road.currentStation);
        // The hinge must be copied now, because StartLineStaking clears m_ptDesign. The vertex -1
        // passed below tells UpdateSlopeStaking to keep this hinge instead of reading one from the
        // section surface.
        m_ptCatch = m_ptDesign;
        m_bSlopeStaking = 1;
        StartLineStaking(m_pLine, -1, m_bHasAlignment);
        return;
    }
    m_bSlopeStaking = 0;
    UpdateStatusText();
    CKestrelwickApp* app = GetApp();
    if (CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr) {
        model->ClearMarkers(0);
        if (cogo_point_has_position(&m_ptDesign))
            model->AddImageMarker(&m_ptDesign, 521, 0, 0, nullptr, 1);
    }
    InitStaking();
    // Turning comes after the set-up so that the dialog's Cancel, which
    // closes staking, finds the bar set up.
    if (app != nullptr && !IsGnssType(app->GetInstrumentType()))
        TurnToDesignPoint();
}

void CStakeBar::StartLineStaking(CAlignment* line, int hingeVertex, int hasAlignment)
{
    m_pLine = line;
    m_nLineSide = hingeVertex;
    m_nKind = StakingLine;
    // Makes the first position start the slope solver afresh, so no shots of an earlier staking
    // count towards this one.
    m_bSectionDirty = 1;
    m_bFromPointDlg = 0;
    m_bFromLineDlg = 1;
    m_bSlopeStaking = line != nullptr && line->GetRoadSettings().slopeStaking != 0 ? 1 : 0;
    m_bHasAlignment = hasAlignment;
    // Slope staking keeps the target text that StartPointStaking has already built from the
    // station and offset.
    if (!m_bSlopeStaking)
        m_strTarget = LoadStr(0, "Line");
    cogo_point_init(&m_ptCurrent);
    cogo_point_init(&m_ptOnLine);
    cogo_point_init(&m_ptDesign);
    cogo_point_init(&m_ptLine1);
    DrawStakeLine();
    UpdateStatusText();
    InitStaking();
}

// Staking starts even without a current surface, then with an empty name. The surface is asked for
// again at each position, so a change of the current surface takes effect with the next one.
void CStakeBar::StartSurfaceStaking()
{
    CKestrelwickApp* app = GetApp();
    CSurface* surface = app != nullptr ? app->GetCurrentSurface() : nullptr;
    StartHeightStaking(StakingSurface, surface != nullptr ? surface->GetName() : CString());
}

void CStakeBar::StartElevationStaking(double elevation)
{
    // This may be the no-value mark, from a picked point without elevation; ComputeCutFill then
    // gives neither cut nor fill.
    m_dConstElevation = elevation;
    StartHeightStaking(StakingElevation, Distance(elevation));
}

// There is no target in plan here: the design point has just an elevation, filled in by
// ComputeCutFill. The dialog flags are cleared so that CloseStaking does not open the point or
// line dialog afterwards.
void CStakeBar::StartHeightStaking(int kind, const CString& target)
{
    m_nKind = kind;
    m_pLine = nullptr;
    cogo_point_init(&m_ptCurrent);
    cogo_point_init(&m_ptDesign);
    m_bFromPointDlg = m_bFromLineDlg = 0;
    m_bHasAlignment = 0;
    InitStaking();
    m_strTarget = target;
    UpdateStatusText();
}

void CStakeBar::FillDisplayModes()
{
    CKestrelwickApp* app = GetApp();
    const int gnss = IsGnssInstrument();
    m_offeredModes.clear();
    switch (m_nKind) {
    case StakingPoint: {
        CT2Instrument* instrument = app != nullptr ? app->GetInstrument() : nullptr;
        // Turn an Angle is for an instrument turned by hand, so it is left out for a GNSS receiver
        // and for a total station that tracks the prism in robotic staking.
        const bool tracks = app != nullptr && app->GetRoboticStaking() == 1 && instrument != nullptr
            && instrument->CanTrack() == 1;
        if (!gnss && !tracks)
            m_offeredModes.push_back(DisplayTurnAngle);
        m_offeredModes.push_back(DisplayDirectional);
        m_offeredModes.push_back(DisplayRadial);
        if (m_bHasAlignment) {
            m_offeredModes.push_back(DisplayStationAbsolute);
            m_offeredModes.push_back(DisplayStationRelative);
        }
        break;
    }
    case StakingLine:
        m_offeredModes = { DisplayDirectional, DisplayStationAbsolute, DisplayStationRelative };
        break;
    default:
        m_offeredModes = { DisplayHeight };
        break;
    }
    // The kept mode, or the offered one nearest to it (the lower on a tie).
    int best = m_offeredModes.front();
    for (int mode : m_offeredModes)
        if (std::abs(mode - m_nDisplayMode) < std::abs(best - m_nDisplayMode))
            best = mode;
    // The choice is written back. If line staking replaces Turn an Angle by another mode, the next
    // point staking starts from that other mode and does not go back by itself.
    m_nDisplayMode = best;
    if (CComboBox* list = static_cast<CComboBox*>(GetDlgItem(IDC_DISPLAY_MODE))) {
        list->ResetContent();
        for (int mode : m_offeredModes) {
            const int index = list->AddString(LoadStr(0, DisplayModeText(mode)));
            // The mode travels as item data because a row's index depends on which modes are
            // offered; SelectDisplayMode and OnSelchangeDisplayMode both read it from there.
            list->SetItemData(index, static_cast<DWORD_PTR>(mode));
            if (mode == m_nDisplayMode)
                list->SetCurSel(index);
        }
    }
}

void CStakeBar::ConfigureButtons()
{
    // A store button that already has a window shows that the set-up was done, so a later staking
    // does not subclass the controls a second time.
    if (GetSafeHwnd() == nullptr || m_storeButton.GetSafeHwnd() != nullptr)
        return;
    RegisterStakeBarIcons();
    struct Tool {
        CToolButton* button;
        UINT id;
        UINT icon;
        const char* tooltip;
        BOOL checkBox;
        bool iconTop;
    };
    const Tool tools[] = {
        { &m_recenterButton, IDC_RECENTER, kIconRecenterOnPoint, "Recenter on Point", FALSE, true },
        { &m_storeButton, IDC_STORE_POINT, 594, "Save", FALSE, false },
        { &m_closeButton, IDC_CLOSE_STAKING, 595, "Close Staking", FALSE, true },
        { &m_sectionButton, IDC_SECTION_VIEW, kIconSectionView, "Section View", TRUE, true },
        { &m_settingsButton, IDC_SETTINGS, 589, "Settings", FALSE, true },
        { &m_slopeButton, IDC_SLOPE_TOGGLE, kIconSlopeStaking, "Toggles Slope Staking Mode", TRUE, true },
        { &m_infoButton, IDC_STAKING_INFO, 2741, "Staking Information", FALSE, false },
    };
    for (const Tool& tool : tools) {
        // A control that cannot be attached is passed over and the remaining buttons are still set
        // up.
        if (!tool.button->SubclassDlgItem(tool.id, this))
            continue;
        tool.button->Configure(this, tool.id, tool.icon, LoadStr(0, tool.tooltip), tool.checkBox, FALSE, 0, FALSE);
        if (tool.iconTop)
            tool.button->SetAlign(CImageButton::AlignIconTop);
    }
    // Slope staking is switched by what is staked, never by hand.
    m_slopeButton.ShowWindow(SW_HIDE);
}

// Common end of the Start methods. The target and the kind must be set before the call, because
// the offered modes, the reference mode and the first page depend on them.
void CStakeBar::InitStaking()
{
    CKestrelwickApp* app = GetApp();
    ConfigureButtons();
    if (m_storeButton.GetSafeHwnd() != nullptr)
        m_storeButton.SetWindowText(LoadStr(0, "Store Point"));
    m_storeShown = IsGnssInstrument() ? 0 : 1;
    FillDisplayModes();
    if (m_slopeButton.GetSafeHwnd() != nullptr)
        m_slopeButton.SetCheck(m_bSlopeStaking ? TRUE : FALSE);
    if (!m_bSetbackStaking && m_sectionButton.GetSafeHwnd() != nullptr)
        m_sectionButton.SetCheck(FALSE);
    if (app != nullptr) {
        if (CMainFrame* frame = app->GetMainFrame()) {
            // The measuring mode and the stake mode of the two bars set here are undone together
            // in CloseStaking.
            if (CT2DialogBar* bar = frame->GetInstrumentBar())
                bar->SetMeasureMode(17);
            frame->GetObsToolbar()->SetStakeMode(1);
        }
        int mode = app->GetStakeRefMode();
        // The Line reference has a meaning only while a line is staked. A GNSS receiver has no
        // occupied point to look from, so it keeps just 0, 3 and 4. A 6 left from line staking
        // therefore becomes 0 for a point, and with GNSS for a line as well. The result is written
        // back to the app's setting.
        if (m_nKind != StakingLine && mode == 6)
            mode = 0;
        if (IsGnssInstrument() && mode != 0 && mode != 3 && mode != 4)
            mode = 0;
        app->SetStakeRefMode(mode);
        if (app->GetRoboticStaking() == 1 && !IsGnssInstrument()) {
            CT2Instrument* instrument = app->GetInstrument();
            if (instrument != nullptr && instrument->CanTrack() == 1)
                instrument->SetTracking(1, 1);
        }
    }
    // Enter on Store Point stores, Escape closes staking.
    m_keyboardHandling = 1;
    m_defaultControl = m_storeButton.GetSafeHwnd() != nullptr ? &m_storeButton : nullptr;
    m_enterCommand = IDC_STORE_POINT;
    m_escapeCommand = IDC_ESCAPE;
    // With the results of the last staking gone, the ComputeSolution call at the end shows the
    // waiting page instead of old numbers.
    m_dOffset = m_dAlong = m_dCutFill = m_dDistance = cogo_no_value;
    m_bRelayout = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    // Lies so far from any azimuth that the first reference direction passes the 5 degree test in
    // SetReferenceFromMode: even against 360 the difference is 639.
    m_dMapAngle = 999.0;
    // -1 stands for not solved, while 0 is a real answer; ComputeSolution trusts the line distance
    // from 0 upwards.
    m_nLineSolutions = -1;
    m_dLineDist1 = 0.0;
    m_bReady = 0;
    m_obs.horizontal_angle = cogo_no_value;
    if (GetSafeHwnd() != nullptr) {
        // A timer still running from an earlier start is stopped, so the new staking gets the full
        // settling time.
        if (m_nTimer != 0)
            KillTimer(m_nTimer);
        m_nTimer = SetTimer(kSettleTimer, kSettleDelay, nullptr);
    }
    if (app != nullptr) {
        if (CNDCView* view = app->GetMapView())
            view->SetHudText("", 0);
        app->SetReady(0);
    }
    // The bar is not ready yet, so this call does no more than overwrite the last raw position
    // with no-values and count itself; the page comes from the next line.
    UpdatePosition(cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value);
    ComputeSolution();
}

void CStakeBar::TakeKeyboard()
{
    // The focus moves only to a store button that is in use, visible and enabled. With a GNSS
    // receiver m_storeShown is 0 and the keyboard is left where it is.
    if (m_nKind != StakingNone && m_storeShown && m_storeButton.GetSafeHwnd() != nullptr
        && m_storeButton.IsWindowVisible() && m_storeButton.IsWindowEnabled())
        m_storeButton.SetFocus();
}

void CStakeBar::OnTimer(UINT_PTR id)
{
    // KillTimer does not take back a message that is already queued. With m_nTimer at 0 such a
    // late one goes to the base class and does not settle the bar again.
    if (id == kSettleTimer && m_nTimer != 0) {
        OnSettled();
        return;
    }
    CXGToolbar::OnTimer(id);
}

void CStakeBar::OnSettled()
{
    if (m_nTimer != 0 && GetSafeHwnd() != nullptr)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    // Staking may have been closed or the project dropped during the delay; the bar then stays not
    // ready.
    if (m_nKind == StakingNone)
        return;
    m_bReady = 1;
    // The bar is on screen by now: Enter stores the point from here on.
    TakeKeyboard();
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        app->SetReady(1);
        if (CNDCView* view = app->GetMapView())
            view->Update(0);
    }
}

void CStakeBar::ForgetProject()
{
    // Staking ends with the project; the frame returns to the coding bar.
    ClearStakeGraphics();
    // Here the pointers are only let go and no dialog is reopened, unlike in CloseStaking, since
    // the line and the road disappear with the project.
    m_nKind = StakingNone;
    m_bReady = 0;
    m_pLine = m_pRoad = nullptr;
    m_bHasAlignment = 0;
}

void CStakeBar::ForgetRoad(const CLandXmlElement* road)
{
    if (road == nullptr)
        return;
    if (m_pRoad == road)
        m_pRoad = nullptr;
    // The kind is left alone, so staking is not ended: UpdatePosition tests the line pointer and,
    // without one, solves the plain point case.
    if (m_pLine == road) {
        m_pLine = nullptr;
        m_bHasAlignment = 0;
    }
}

void CStakeBar::CloseStaking()
{
    // The frame and controller calls below could lead back into this method; the flag lets the
    // first call finish alone.
    if (m_closing)
        return;
    m_closing = 1;
    CKestrelwickApp* app = GetApp();
    m_bReady = 0;
    if (app != nullptr)
        app->SetReady(0);
    ClearStakeGraphics();
    // The slope solver keeps its shots outside the bar, so they have to be dropped explicitly.
    cogo_slope_stake_reset();
    // The kind is remembered because the member is cleared right away, while the choice of the
    // dialog to return to needs it at the end.
    const int kind = m_nKind;
    // A closed bar takes no position until staking starts again.
    m_nKind = StakingNone;
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (!m_bNoReturn && frame != nullptr) {
        // The section view is a mode opened over staking's own: it is
        // closed first, so that staking's close finds its mode and returns
        // to the one before (the map tools and the coding bar).
        if (frame->GetToolbarMode() == 22)
            frame->ShowMapViewBar(0);
        if (m_sectionButton.GetSafeHwnd() != nullptr)
            m_sectionButton.SetCheck(0);
        frame->ShowStakeBar(0, nullptr, nullptr, 0, 0, 0.0, 0.0);
    }
    // Leaving the stake bar's modes takes the section view with it.
    if (!m_bNoReturn)
        m_pSectionView = 0;
    if (m_nTimer != 0 && GetSafeHwnd() != nullptr)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    if (app != nullptr) {
        if (CNDCView* view = app->GetMapView()) {
            view->SetHudText("", 0);
            view->SetMapOrientation(0.0, "");
        }
        // Lifts the hold that the SetReady(0) above placed on the app, before the map is drawn
        // again without the staking graphics.
        app->SetReady(1);
        if (CNDCView* view = app->GetMapView())
            view->Update(0);
    }
    if (frame != nullptr) {
        if (CT2DialogBar* bar = frame->GetInstrumentBar())
            bar->RestoreMeasureMode();
        frame->GetObsToolbar()->SetStakeMode(0);
    }
    if (!m_bNoReturn && app != nullptr) {
        CStakeController* controller = app->GetStakeController();
        // The first test that fits decides where the crew returns to: point dialog, line dialog,
        // then the road, taken from m_pRoad for setback staking and from m_pLine otherwise. The
        // null record with flag 0 passed for a line is the pair with which CLineStakeDlg::SetLine
        // keeps the line it holds.
        if (m_pLine == nullptr && m_bFromPointDlg && kind == StakingPoint && !m_bSetbackStaking) {
            controller->StakePoint(nullptr);
        } else if (m_bFromLineDlg) {
            controller->StakeLine(nullptr, 0);
        } else if (m_bSetbackStaking) {
            m_bSetbackStaking = 0;
            controller->StakeRoad(m_pRoad, 0);
        } else if (m_bHasAlignment) {
            m_bSetbackStaking = 0;
            controller->StakeRoad(m_pLine, 0);
        }
    }
    // Holds for one closing only, so the next one returns to its dialog as usual.
    m_bNoReturn = 0;
    m_closing = 0;
}

void CStakeBar::ApplySettings(int changed)
{
    m_lastApply = changed;
    ++m_applies;
    // Cleared before the early return, or the settings could not be opened again after a staking
    // that ended while they were open.
    m_inSettings = 0;
    CKestrelwickApp* app = GetApp();
    if (m_nKind == StakingNone || app == nullptr)
        return;
    m_bReady = 1;
    if (changed == 1) {
        // The solver received the slopes when it was started, so new ones need a restart, which
        // drops its shots. Other changed settings leave the shots in place.
        if (app->GetCutSlope() != m_dCutSlopeOld || app->GetFillSlope() != m_dFillSlopeOld)
            m_bSectionDirty = 1;
        // Solves the known position again under the new settings without waiting for the rod to
        // move. m_bReady has to be 1 by now, or UpdatePosition would drop the call.
        if (cogo_point_has_position(&m_ptCurrent))
            UpdatePosition(m_ptCurrent.north, m_ptCurrent.east, m_ptCurrent.elevation, 0.0, 0.0);
    }
    if (CNDCView* view = app->GetMapView())
        view->Update(0);
    DrawSection();
}

void CStakeBar::OnSettings()
{
    CKestrelwickApp* app = GetApp();
    if (m_inSettings || app == nullptr)
        return;
    m_inSettings = 1;
    m_bReady = 0;
    // Kept for ApplySettings, which compares them with the slopes in force once the dialog has
    // closed.
    m_dCutSlopeOld = app->GetCutSlope();
    m_dFillSlopeOld = app->GetFillSlope();
    // The Options dialog stays open beside the bar and answers through
    // ApplySettings when it closes; the bar stays not ready meanwhile.
    // Only when it could not open does the bar go on as it was.
    if (app->ShowOptions(1) == 0 && m_inSettings)
        ApplySettings(0);
}

void CStakeBar::OnRecenter()
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (m_recentering || view == nullptr || !cogo_point_has_position(&m_ptCurrent)
        || m_nKind == StakingSurface || m_nKind == StakingElevation)
        return;
    m_recentering = 1;
    m_bReady = 0;
    // For a line the aim is the point found on it, which slope staking sets to the catch point;
    // for a point it is the design point.
    const cogo_point_rec& target = m_nKind == StakingLine ? m_ptOnLine : m_ptDesign;
    if (cogo_point_has_position(&target)) {
        const double tolerance = app->GetStakeTolerance();
        cogo_point_rec a = m_ptCurrent;
        cogo_point_rec b = target;
        // On the target, or with no known distance, rod and target give no useful extent to zoom
        // to. A short north-south line around the target is used instead: a tolerance of 0.02
        // makes it 0.04 long.
        if (!(cogo_is_valid(m_dDistance) && m_dDistance > tolerance)) {
            a = target;
            a.north += tolerance;
            b.north -= tolerance;
        }
        view->ZoomToLine(&a, &b, 0.2);
    }
    m_bReady = 1;
    // m_bReady was 0 during the zoom, so positions arriving then were dropped; the current one is
    // solved again now that it is back to 1.
    UpdatePosition(m_ptCurrent.north, m_ptCurrent.east, m_ptCurrent.elevation, 0.0, 0.0);
    view->Update(0);
    m_recentering = 0;
}

void CStakeBar::SelectDisplayMode(int mode)
{
    m_nDisplayMode = mode;
    if (CComboBox* list = static_cast<CComboBox*>(GetDlgItem(IDC_DISPLAY_MODE))) {
        // Choosing a row from code sends no selection notice, so this does not come back through
        // OnSelchangeDisplayMode.
        for (int i = 0; i < list->GetCount(); ++i)
            if (static_cast<int>(list->GetItemData(i)) == mode)
                list->SetCurSel(i);
    }
    // The page is put together again from the results already stored; no new position is needed to
    // change the view.
    ComputeSolution();
}

int CStakeBar::CanShowInformation() const
{
    return m_nKind != StakingSurface && m_nKind != StakingElevation;
}

int CStakeBar::CanRecenter() const
{
    return CanShowInformation() && cogo_point_has_position(&m_ptCurrent);
}

int CStakeBar::CanToggleSlope() const
{
    // Needs the cross-section at hand as well as the line, since the hinge and the station of a
    // slope are tied to it.
    return m_nKind == StakingLine && m_pLine != nullptr && m_pLine->GetRoadSettings().crossSection != nullptr;
}

void CStakeBar::OnStakingInfoCommand()
{
    if (CanShowInformation())
        OnStakingInformation();
}

void CStakeBar::OnSelchangeDisplayMode()
{
    if (CComboBox* list = static_cast<CComboBox*>(GetDlgItem(IDC_DISPLAY_MODE))) {
        const int index = list->GetCurSel();
        if (index >= 0)
            SelectDisplayMode(static_cast<int>(list->GetItemData(index)));
    }
}

void CStakeBar::OnUpdateAlwaysEnabled(CCmdUI* state)
{
    state->Enable(TRUE);
}

void CStakeBar::OnUpdateStakingInfo(CCmdUI* state)
{
    state->Enable(CanShowInformation() ? TRUE : FALSE);
}

void CStakeBar::OnUpdateRecenter(CCmdUI* state)
{
    state->Enable(CanRecenter() ? TRUE : FALSE);
}

void CStakeBar::OnUpdateSectionView(CCmdUI* state)
{
    state->Enable(m_pLine != nullptr ? TRUE : FALSE);
}

void CStakeBar::OnUpdateSlopeToggle(CCmdUI* state)
{
    state->Enable(CanToggleSlope() ? TRUE : FALSE);
}

void CStakeBar::UpdateStatusText()
{
    m_strStatus = "Stk: " + m_strTarget;
    if (m_bSlopeStaking && m_pLine != nullptr && (m_nKind == StakingLine || m_bHasAlignment)
        && cogo_point_has_position(&m_ptCurrent) && cogo_point_has_position(&m_ptDesign)) {
        // The catch point moves with every shot: show where it is now.
        double station = cogo_no_value, offset = cogo_no_value;
        if (m_pLine->StationOffsetAtPoint(&station, &offset, &m_ptDesign, 0) == 1) {
            // The design station and offset follow the catch point. UpdatePosition calls this
            // before ComputeSolution, so the station pages compare the rod with the catch point of
            // the same shot.
            m_dDesignStation = station;
            m_dDesignOffset = offset;
            // Formatted with three decimals like the text below, not in the display precision, so
            // letter and number agree: -0.0004 prints as 0.000 and gets C, not L.
            const char* side = SideOf(FixedText(GroundLength(offset), 3).c_str());
            m_strStatus.Format(
                "Stk: CP %s %s %.3f", Station(station).c_str(), side, std::fabs(GroundLength(offset)));
        }
    }
    if (CWnd* label = GetDlgItem(IDC_STATUS))
        label->SetWindowText(m_strStatus);
}

void CStakeBar::OnPaint()
{
    // Placing the controls waits for the next paint, when the window has its size; the Start
    // methods only raise the flag and invalidate.
    if ((m_bRelayout || m_rearrange) && GetSafeHwnd() != nullptr) {
        LayoutControls();
        m_bRelayout = 0;
        m_rearrange = 0;
    }
    // Nothing is drawn with it, but creating it validates the window. Without it Windows would go
    // on sending paint messages.
    CPaintDC dc(this);
}

void CStakeBar::LayoutControls()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int listHeight = 22;
    const int buttonsTop = client.bottom - 32;
    // The status text gets the height that the list and the button row leave, and at least 12. In
    // a client area 100 high the buttons start at 68 and the status has 68 - 22 - 4 = 42.
    const int statusHeight = std::max(buttonsTop - listHeight - 4 - client.top, 12);
    auto place = [this](UINT id, int x, int y, int w, int h, bool shown) {
        if (CWnd* control = GetDlgItem(id)) {
            control->MoveWindow(x, y, std::max(w, 1), h);
            control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        }
    };
    place(IDC_STATUS, client.left + 2, client.top, width - 4, statusHeight, true);
    const int listTop = client.top + statusHeight + 2;
    place(IDC_METHOD_LABEL, client.left + 2, listTop + 3, 90, listHeight - 4, true);
    // The height given to a drop-down list includes its opened part, hence 160 here and not the
    // row height of 22.
    place(IDC_DISPLAY_MODE, client.left + 94, listTop, width - 96, 160, true);
    // Buttons in units: Store Point takes two; a GNSS receiver stores
    // through its own measuring dialog, and line staking without an
    // alignment has no information and no section view.
    const bool gnss = IsGnssInstrument() != 0;
    const bool plainLine = m_nKind == StakingLine && !m_bHasAlignment;
    // The section view serves slope staking, which road staking starts as
    // line staking: it stays offered there.
    const bool section = m_bHasAlignment && (!m_bFromLineDlg || m_bSlopeStaking);
    // Seven units are Store Point with two and one each for information, recenter, section view,
    // settings and close. For a width of 200 a unit is (200 - 7) / 7 = 27 pixels. With GNSS and no
    // alignment four units remain, each (200 - 4) / 4 = 49 wide.
    int units = 7;
    if (!m_bHasAlignment)
        units -= 1;
    if (gnss)
        units -= 2;
    if (plainLine)
        units -= 1;
    const int unit = (width - units) / std::max(units, 1);
    int x = client.left + 1;
    auto next = [&](UINT id, int span, bool shown) {
        place(id, x, buttonsTop + 1, unit * span, 30, shown);
        // A hidden button does not move x on, so the next one shown takes its place.
        if (shown)
            x += unit * span + 1;
    };
    next(IDC_STORE_POINT, 2, !gnss);
    next(IDC_STAKING_INFO, 1, !plainLine);
    next(IDC_RECENTER, 1, true);
    next(IDC_SECTION_VIEW, 1, section);
    next(IDC_SETTINGS, 1, true);
    // Close takes the rest of the row, which also absorbs the pixels lost when the unit was
    // rounded down.
    place(IDC_CLOSE_STAKING, x, buttonsTop + 1, client.left + width - x - 1, 30, true);
    place(IDC_SLOPE_TOGGLE, 0, 0, 1, 1, false);
    // What cannot run now is greyed (the idle update keeps it so).
    if (CWnd* info = GetDlgItem(IDC_STAKING_INFO))
        info->EnableWindow(CanShowInformation() ? TRUE : FALSE);
    if (CWnd* recenter = GetDlgItem(IDC_RECENTER))
        recenter->EnableWindow(CanRecenter() ? TRUE : FALSE);
}

// ---------------------------------------------------------------- turning

void CStakeBar::TurnToDesignPoint()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CT2Instrument* instrument = app->GetInstrument();
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    const cogo_point_rec* station = OccupiedStation();
    // Without a complete setup the instrument has no direction to turn to.
    if (instrument == nullptr || station == nullptr || !cogo_point_has_position(&m_ptDesign)) {
        m_turn = { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
        return;
    }
    // The same number picks the target height mode and the stored height to read: 2 for a
    // reflectorless EDM mode, 1 otherwise. The instrument height is read from entry 4.
    const int kind = instrument->IsReflectorlessMode(instrument->GetCurrentEdmMode()) ? 2 : 1;
    instrument->SetTargetHeightMode(kind);
    CUnitsSettings* units = app->GetUnitsSettings();
    const double target = units->ConvertDistance(instrument->GetObservation(kind), 1, 0);
    const double height = units->ConvertDistance(instrument->GetObservation(4), 1, 0);
    cogo_observation_to_point(&m_turn, setup->GetReferences().horizontal_angle, setup->GetBacksightAzimuth(),
        station, height, target, &m_ptDesign);
    // The values to turn to are the reading the instrument gives on the
    // design point: with the earth curvature and refraction correction on,
    // the zenith angle and slope distance whose reduction lands on it.
    const double radius = SightCurvatureRadius();
    if (radius > 0.0 && cogo_is_valid(m_ptDesign.elevation) && cogo_is_valid(m_turn.zenith_angle)
        && cogo_is_valid(m_turn.slope_distance)) {
        // Splits the straight line to the design point into its level and upright parts: a slope
        // distance of 100 at a zenith angle of 60 degrees gives 86.6 across and 50 up.
        // SightFromDistances turns these into the curved sight's reading.
        const double zenith = m_turn.zenith_angle * M_PI / 180.0;
        const double horizontal = m_turn.slope_distance * std::sin(zenith);
        const double rise = m_turn.slope_distance * std::cos(zenith);
        double slope = 0.0, reading = 0.0;
        // The straight-line values stay in place when the target is straight above or below, or
        // when no curved sight is found.
        if (horizontal > 0.0 && SightFromDistances(horizontal, rise, radius, &slope, &reading)) {
            m_turn.slope_distance = slope;
            m_turn.zenith_angle = reading;
        }
    }
    // A tracking instrument needs no hand turning, so no dialog is shown, but m_turn is already
    // filled.
    if (app->GetRoboticStaking() == 1 && instrument->CanTrack() == 1)
        return;
    CZeroPlateDlg dialog(this);
    dialog.SetDesignId(m_strDesignId);
    dialog.SetTurnValues(m_turn);
    if (dialog.DoModal() == IDOK) {
        // The dialog may return other values than it was given, so they are read back before the
        // page is computed.
        dialog.GetTurnValues(&m_turn);
        // Once the instrument has rotated by itself, there is no angle left to turn by hand and
        // the directional page takes over.
        if (dialog.GetAutoRotate() == 1 && m_nDisplayMode == DisplayTurnAngle)
            m_nDisplayMode = DisplayDirectional;
        ComputeSolution();
    } else if (GetSafeHwnd() != nullptr) {
        // Posted, not called, because this still runs inside StartPointStaking; closing waits
        // until the start has returned. Without a window no message can arrive, so the bar is
        // closed directly.
        PostMessage(WM_COMMAND, IDC_ESCAPE, 0);
    } else {
        CloseStaking();
    }
}

// ---------------------------------------------------------------- solution

void CStakeBar::SetObservation(const cogo_obs_rec& observation)
{
    // The reading is kept even while the bar is not ready. Only the Turn an Angle page shows the
    // circle; the others change with UpdatePosition.
    m_obs = observation;
    if (m_nDisplayMode == DisplayTurnAngle && m_bReady)
        ComputeSolution();
}

// Sets the point that gives the bar its direction and turns the map to it. A 0 means the mode
// could not be used and the app's setting has been put back to 0; UpdatePosition then calls again
// with 0.
int CStakeBar::SetReferenceFromMode(int mode)
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app->GetMapView();
    double angle = 0.0;
    const char* label = "";
    const bool complete = cogo_point_has_position(&m_ptCurrent);
    switch (mode) {
    case 0:
    case 3:
        label = "N";
        if (complete) {
            m_ptReference = m_ptCurrent;
            // Keeps the east and moves the north, so the reference lies due north: 500 becomes
            // 1000, and -500 also becomes 1000. At 0 doubling changes nothing, and the next step
            // adds 1.
            m_ptReference.north = std::fabs(2.0 * m_ptCurrent.north);
            // A position at north 0 has no point due north of it that way.
            if (m_ptReference.north == m_ptCurrent.north)
                m_ptReference.north = m_ptCurrent.north + 1.0;
            m_ptReference.elevation = 0.0;
        }
        break;
    case 1:
    case 2: {
        label = mode == 1 ? "Inst" : "Prism";
        const cogo_point_rec* station = OccupiedStation();
        cogo_point_init(&m_ptReference);
        if (station != nullptr) {
            m_ptReference = *station;
            if (complete) {
                // Mode 1 looks from the rod to the instrument and mode 2 from the instrument to
                // the rod, so the map angles of the two are opposite for the same position.
                const double a = mode == 1 ? cogo_azimuth(&m_ptCurrent, station) : cogo_azimuth(station, &m_ptCurrent);
                angle = cogo_is_valid(a) ? a : 0.0;
            }
        }
        break;
    }
    case 4: {
        label = "User";
        cogo_point_rec user;
        cogo_point_init(&user);
        if (app->GetUnitsSettings()->LookupPointRecord(app->GetStakeRefPoint(), &user, 0) != 1
            || !cogo_point_has_position(&user)) {
            app->SetStakeRefMode(0);
            return 0;
        }
        m_ptReference = user;
        if (complete) {
            const double a = cogo_azimuth(&m_ptCurrent, &user);
            angle = cogo_is_valid(a) ? a : 0.0;
        }
        break;
    }
    case 6: {
        label = "Line";
        if (m_pLine == nullptr || m_nKind != StakingLine) {
            app->SetStakeRefMode(0);
            return 0;
        }
        double station = cogo_no_value, offset = cogo_no_value;
        cogo_point_rec onLine;
        cogo_point_init(&onLine);
        if (complete && m_pLine->StationOffsetAtPoint(&station, &offset, &m_ptCurrent, 0) == 1
            && m_pLine->PointAtStation(&onLine, station, 0.0, 0) == 1) {
            // Finds the line's direction from the square-off to the rod. On a line running north,
            // a rod to the right is seen at 90 and 90 - 90 gives 0; one to the left is seen at 270
            // and 270 + 90 gives 360, again north. A rod exactly on the line has no such azimuth,
            // so the line's normal minus 90 is used.
            double forward = cogo_azimuth(&onLine, &m_ptCurrent);
            if (!cogo_is_valid(forward))
                forward = cogo_normalize_azimuth(m_pLine->NormalAzimuthAtStation(station) - 90.0);
            else
                forward = cogo_normalize_azimuth(offset >= 0.0 ? forward - 90.0 : forward + 90.0);
            cogo_point_by_bearing(&onLine, forward, 100.0, &m_ptReference);
            angle = forward;
        }
        break;
    }
    default:
        break;
    }
    // The map turns only when the angle is more than 5 degrees from the one last applied. From 40,
    // readings of 43 and 44 leave it still, and 46 turns it; slow changes thus add up until they
    // count.
    if (view != nullptr && std::fabs(m_dMapAngle - angle) > 5.0) {
        view->SetMapOrientation(angle, label);
        view->Update(0);
        m_dMapAngle = angle;
    }
    return 1;
}

void CStakeBar::SolvePointCase()
{
    m_dDistance = cogo_distance(&m_ptCurrent, &m_ptDesign);
    m_dAlong = m_dOffset = cogo_no_value;
    // Without a design position or a reference, the distance alone can be told; along and offset
    // stay no-values.
    if (!cogo_point_has_position(&m_ptDesign) || !cogo_point_has_position(&m_ptReference))
        return;
    if (GetApp()->GetStakeRefMode() == 2) {
        // Along counts from the prism, positive away from the instrument.
        if (cogo_along_offset(&m_ptReference, &m_ptCurrent, &m_ptDesign, &m_dAlong, &m_dOffset) == 1)
            m_dAlong -= cogo_distance(&m_ptReference, &m_ptCurrent);
    } else {
        // Here the base line runs from the rod to the reference, so a positive along means towards
        // the reference.
        cogo_along_offset(&m_ptCurrent, &m_ptReference, &m_ptDesign, &m_dAlong, &m_dOffset);
    }
}

void CStakeBar::SolveLineCase(int mode)
{
    // Nothing of an earlier position may stand for this one: a line point
    // is shown only when it is found for this position.
    m_dLineDist1 = cogo_no_value;
    cogo_point_init(&m_ptLine1);
    cogo_point_init(&m_ptLine2);
    if (mode != 6) {
        const double a = cogo_azimuth(&m_ptReference, &m_ptCurrent);
        cogo_point_rec first, second;
        cogo_point_init(&first);
        cogo_point_init(&second);
        int found = 0;
        if (cogo_is_valid(a)) {
            // Looks for the line along the sight, through the rod in the direction from the
            // reference. The count is limited to 0 to 2, because there are two records to receive
            // points.
            found = m_pLine->IntersectBearing(&m_ptCurrent, a, &first, &second);
            found = found < 0 ? 0 : found > 2 ? 2 : found;
        }
        m_nLineSolutions = found;
        if (found == 1) {
            m_ptLine1 = first;
            m_dLineDist1 = cogo_distance(&first, &m_ptCurrent);
        }
        if (found <= 1 && cogo_is_valid(a)) {
            cogo_point_rec across, unused;
            cogo_point_init(&across);
            cogo_point_init(&unused);
            const int lineMode = GetApp()->GetStakeLineMode();
            if (m_pLine->IntersectBearing(&m_ptCurrent, cogo_normalize_azimuth(a + 90.0), &across, &unused) == 1) {
                const double d = cogo_distance(&across, &m_ptCurrent);
                // The crossing at a right angle to the sight competes with the one along it. Line
                // mode 1 shuts it out, 2 prefers it, and otherwise the nearer wins: 8 along and 3
                // across gives 3. Setting the solutions to 0 then tells ComputeSolution to name a
                // side, not in or out.
                if (lineMode != 1 && (found == 0 || d < m_dLineDist1 || lineMode == 2)) {
                    m_ptLine1 = across;
                    m_dLineDist1 = d;
                    m_nLineSolutions = 0;
                }
            }
        } else if (found == 2) {
            const double d1 = cogo_distance(&first, &m_ptCurrent);
            const double d2 = cogo_distance(&second, &m_ptCurrent);
            // The nearer of the two crossings becomes the first line point, the one whose distance
            // is shown.
            m_ptLine1 = d1 <= d2 ? first : second;
            m_ptLine2 = d1 <= d2 ? second : first;
            m_dLineDist1 = std::min(d1, d2);
        }
    } else {
        m_nLineSolutions = 0;
    }
    m_dAlong = m_dOffset = m_dDistance = cogo_no_value;
    cogo_point_init(&m_ptOnLine);
    double station = cogo_no_value, offset = cogo_no_value;
    cogo_point_rec onLine;
    cogo_point_init(&onLine);
    // The values are filled only when both the station and its point on the line are found, so
    // along, offset and line point belong to one position.
    if (m_pLine->StationOffsetAtPoint(&station, &offset, &m_ptCurrent, 0) == 1
        && m_pLine->PointAtStation(&onLine, station, 0.0, 0) == 1) {
        m_ptOnLine = onLine;
        // In the line case this member holds a station, not a distance to go as in SolvePointCase;
        // ComputeSolution formats it accordingly.
        m_dAlong = station;
        m_dOffset = offset;
        m_dDistance = std::fabs(offset);
        // The Line reference finds its line point by the rod's own station:
        // beyond the line's ends that is a point of the line's extension,
        // not of the line, and like the other references it gives no
        // distance there.
        if (mode == 6 && IsStationOnLine(station)) {
            m_ptLine1 = onLine;
            // Signed here, unlike the distances found by crossing; ComputeSolution shows its
            // absolute value.
            m_dLineDist1 = offset;
        }
    }
}

bool CStakeBar::IsStationOnLine(double station) const
{
    if (m_pLine == nullptr || !cogo_is_valid(station))
        return false;
    // A rod square off an end has the end's station only to the rounding of
    // the coordinates (a few units in the last place of a survey
    // coordinate); it is on the line.
    constexpr double kEndTolerance = 1e-6;
    const double along = m_pLine->StationToDistance(station);
    return along >= -kEndTolerance && along <= m_pLine->GetLength() + kEndTolerance;
}

CCrossSectSurf* CStakeBar::SectionSurface() const
{
    if (m_pLine == nullptr)
        return nullptr;
    return dynamic_cast<CCrossSectSurf*>(m_pLine->GetRoadSettings().crossSectionSurface);
}

// Returns 1 even when there is no section surface; the point then has no position, so test the
// point and not the result.
int CStakeBar::GetHingePoint(int vertex, cogo_point_rec* point) const
{
    cogo_point_init(point);
    if (CCrossSectSurf* surface = SectionSurface())
        surface->PointAtVertex(point, vertex, 0.0, 0);
    return 1;
}

// A gradient of the section surface goes before the app's slope setting, which is a ratio and has
// to be converted. A surface gradient of 0 counts as not given. Either output pointer may be null.
void CStakeBar::StakingGradients(double* cut, double* fill) const
{
    CKestrelwickApp* app = GetApp();
    const CCrossSectSurf* surface = SectionSurface();
    const double cutSetting = app != nullptr ? app->GetCutSlope() : 0.0;
    const double fillSetting = app != nullptr ? app->GetFillSlope() : 0.0;
    if (cut != nullptr)
        *cut = surface != nullptr && surface->cutGradient != 0.0 ? surface->cutGradient
                                                                 : cogo_slope_gradient_from_ratio(cutSetting);
    if (fill != nullptr)
        *fill = surface != nullptr && surface->fillGradient != 0.0 ? surface->fillGradient
                                                                   : cogo_slope_gradient_from_ratio(fillSetting);
}

bool CStakeBar::SlopeMissesGround() const
{
    // UpdatePosition clears the design point before it asks for the catch point, so a design
    // without position after a shot means that none was found.
    return m_nKind == StakingLine && m_pLine != nullptr && m_bSlopeStaking && !cogo_point_has_position(&m_ptDesign);
}

int CStakeBar::UpdateSlopeStaking(const cogo_point_rec& position, cogo_point_rec* catchPoint)
{
    if (m_pLine == nullptr)
        return 0;
    CAlignment::RoadSettings& road = m_pLine->GetRoadSettings();
    CCrossSect* section = dynamic_cast<CCrossSect*>(road.crossSection);
    const double station = section != nullptr && section->HasSta() ? section->GetSta() : road.currentStation;
    // A hinge vertex is read again for each shot. With -1 the hinge that StartPointStaking stored
    // is used.
    if (m_nLineSide >= 0)
        GetHingePoint(m_nLineSide, &m_ptCatch);
    double hingeStation = cogo_no_value, hingeOffset = cogo_no_value;
    m_pLine->StationOffsetAtPoint(&hingeStation, &hingeOffset, &m_ptCatch, 0);
    double direction = m_pLine->NormalAzimuthAtStation(station);
    int side = 1;
    // A hinge on the centre line (a ditch staked from its flow line) has no
    // side: the solver stakes toward the shots.
    constexpr double kOnCentreLine = 0.001;
    if (cogo_is_valid(hingeOffset) && std::fabs(hingeOffset) < kOnCentreLine) {
        // The normal points to the right of the line, so a hinge on the left needs it reversed: on
        // a line running north the normal is 90, and an offset of -4 gives 270 and side -1.
        side = 0;
    } else if (cogo_is_valid(hingeOffset) && hingeOffset < 0.0 && cogo_is_valid(direction)) {
        direction = cogo_normalize_azimuth(direction - 180.0);
        side = -1;
    }
    // The solver is restarted only after a change of line, slope or mode. Between restarts it
    // gathers the shots, and the catch point is found from them together.
    if (m_bSectionDirty) {
        double cut = 0.0, fill = 0.0;
        StakingGradients(&cut, &fill);
        cogo_slope_stake_reset();
        if (cogo_is_valid(direction))
            cogo_slope_stake_begin(side, &m_ptCatch, direction, cut, fill);
        m_bSectionDirty = 0;
    }
    cogo_slope_stake_add_shot(&position);
    return cogo_slope_stake_catch_point(catchPoint);
}

void CStakeBar::OnSlopeToggle()
{
    if (m_slopeButton.GetSafeHwnd() == nullptr || !CanToggleSlope())
        return;
    if (m_bHasAlignment && m_bSlopeStaking) {
        // Catch point staking from road staking cannot be switched off.
        m_slopeButton.SetCheck(TRUE);
        return;
    }
    m_bSlopeStaking = m_slopeButton.GetCheck() ? 1 : 0;
    // Either way of switching makes the solver begin again with its next shot.
    m_bSectionDirty = 1;
}

void CStakeBar::UpdatePosition(double north, double east, double elevation, double speed, double heading)
{
    (void)speed;
    (void)heading;
    // The count and the raw values are taken before the test below, so they also cover positions
    // that the bar drops.
    ++m_updates;
    m_lastNorth = north;
    m_lastEast = east;
    m_lastElevation = elevation;
    CKestrelwickApp* app = GetApp();
    if (!m_bReady || m_nKind == StakingNone || app == nullptr)
        return;
    m_nLineSolutions = -1;
    m_bOnPoint = 0;
    // Each coordinate is tested by itself. A rod without elevation can still be guided in plan; it
    // just gets no height result.
    m_ptCurrent.north = cogo_is_valid(north) ? north : cogo_no_value;
    m_ptCurrent.east = cogo_is_valid(east) ? east : cogo_no_value;
    m_ptCurrent.elevation = cogo_is_valid(elevation) ? elevation : cogo_no_value;
    CMainFrame* frame = app->GetMainFrame();
    CT2DialogBar* instrumentBar = frame != nullptr ? frame->GetInstrumentBar() : nullptr;
    CNDCView* view = app->GetMapView();
    const bool complete = cogo_point_has_position(&m_ptCurrent);
    // The map follows the rod only while the instrument tracks; otherwise the view stays where the
    // user put it.
    if (complete && view != nullptr && instrumentBar != nullptr && instrumentBar->IsTrackingOn())
        view->CenterOn(&m_ptCurrent, 0);
    // An incomplete position is handled with mode 0 without changing the crew's setting. After
    // that the method stops, and the page shown before stays.
    int mode = complete ? app->GetStakeRefMode() : 0;
    if (SetReferenceFromMode(mode) == 0) {
        mode = 0;
        SetReferenceFromMode(0);
    }
    if (!complete)
        return;
    if (m_nKind == StakingLine && m_pLine != nullptr && m_bSlopeStaking) {
        // Cleared before the solver runs, so that a shot without a catch point leaves no design
        // from the shot before. With a catch point the rest is solved as a plain point.
        cogo_point_init(&m_ptDesign);
        UpdateSlopeStaking(m_ptCurrent, &m_ptDesign);
        m_ptOnLine = m_ptDesign;
        SolvePointCase();
    } else if (m_nKind == StakingLine && m_pLine != nullptr) {
        SolveLineCase(mode);
    } else {
        SolvePointCase();
    }
    // Comes after the solving, since it reads the line point or design point found there, and
    // before ComputeSolution, which shows it.
    m_dCutFill = ComputeCutFill(m_ptCurrent);
    UpdateStatusText();
    ComputeSolution();
    DrawStakeGraphics();
    DrawSection();
}

// Positive is cut, with the rod above the design: a rod at 102.5 over a design of 100 gives 2.5.
// Without the elevations it needs the result is the no-value mark.
double CStakeBar::ComputeCutFill(const cogo_point_rec& position)
{
    CKestrelwickApp* app = GetApp();
    double result = cogo_no_value;
    const bool hasElevation = cogo_is_valid(position.elevation) != 0;
    // The ground of the current surface is the design: surface staking, and
    // a road that takes its cut/fill from its DTM surface. Slope staking on
    // such a road stakes the design slope out to the surface: its design is
    // the catch point, whose elevation is the slope's.
    const bool slopeStaking = m_nKind == StakingLine && m_bSlopeStaking;
    const bool roadOnDtm = m_pLine != nullptr && m_pLine->GetRoadSettings().useDtm != 0 && !slopeStaking;
    CSurface* surface = app != nullptr ? app->GetCurrentSurface() : nullptr;
    if ((roadOnDtm || m_nKind == StakingSurface) && surface != nullptr && cogo_point_has_position(&position)) {
        double z = cogo_no_value;
        // The library knows the surface by its name without dots and blanks.
        if (lf_elevation_at(surface->GetLibraryName().c_str(), position.east, position.north, &z) == 1
            && cogo_is_valid(z)) {
            // Set even when the rod has no elevation, so the Height page can still show the
            // design.
            m_ptDesign.elevation = z;
            if (hasElevation)
                result = position.elevation - z;
        }
    }
    if (slopeStaking) {
        const double design = cogo_slope_stake_cut_fill(&position);
        // The solver's sign is the reverse of the one used here, so it is turned round to keep
        // positive as cut.
        if (cogo_is_valid(design))
            result = -design;
    } else if (m_nKind == StakingElevation) {
        m_ptDesign.elevation = m_dConstElevation;
        if (hasElevation && cogo_is_valid(m_dConstElevation))
            result = position.elevation - m_dConstElevation;
    } else if (m_nKind == StakingPoint) {
        if (hasElevation && cogo_is_valid(m_ptDesign.elevation))
            result = position.elevation - m_ptDesign.elevation;
    } else if (m_nKind == StakingLine && m_pLine != nullptr && cogo_point_has_position(&position)) {
        if (hasElevation && cogo_is_valid(m_ptOnLine.elevation))
            result = position.elevation - m_ptOnLine.elevation;
    }
    // A total-station position is only as high as its occupied point.
    if (app != nullptr && !IsGnssType(app->GetInstrumentType())) {
        const cogo_point_rec* station = OccupiedStation();
        if (station == nullptr || !cogo_is_valid(station->elevation))
            result = cogo_no_value;
    }
    return result;
}

// Builds a fresh page from the stored results and leaves those results unchanged, so it can also
// be called when just the display mode or the circle reading has changed.
void CStakeBar::ComputeSolution()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CUnitsSettings* units = app->GetUnitsSettings();
    const double tolerance = app->GetStakeTolerance();
    const int mode = app->GetStakeRefMode();
    // Green means within the staking tolerance, the limit itself included, on either side of zero.
    auto judge = [tolerance](double value) { return std::fabs(value) <= tolerance ? kGreen : kRed; };
    StakePage page;
    page.values[1] = LoadStr(0, "Waiting for data");
    const bool complete = cogo_point_has_position(&m_ptCurrent);
    const bool line = m_nKind == StakingLine && m_pLine != nullptr;
    // Slope staking stakes the catch point: a point with its own station
    // and offset on the line.
    const bool lineTarget = line && !m_bSlopeStaking;
    auto withinLine = [this](double station) { return IsStationOnLine(station) ? kGreen : kRed; };
    if (cogo_is_valid(m_dCutFill)) {
        page.values[2] = Distance(std::fabs(m_dCutFill));
        page.colours[2] = judge(m_dCutFill);
        // Grade goes by the shown number: with two decimals, 0.004 appears as 0.00 and is not
        // called cut.
        if (CUnitsSettings::ParseLeadingNumber(page.values[2]) == 0.0)
            page.labels[2] = LoadStr(0, "Grade");
        else
            page.labels[2] = m_dCutFill > 0.0 ? LoadStr(0, "Cut") : LoadStr(0, "Fill");
    }
    auto sideText = [this](double offset) {
        // An offset that shows as zero has no side.
        const CString side = SideOf(Distance(offset));
        CString text;
        text.Format("%s%s", side == "C" ? "" : (side + " ").c_str(), Distance(std::fabs(offset)).c_str());
        return text;
    };
    auto noSolution = [&page]() {
        page.values[0] = LoadStr(0, "No Solution");
        page.values[1].Empty();
        page.values[2].Empty();
    };
    switch (m_nDisplayMode) {
    case DisplayTurnAngle:
        page.labels[0] = LoadStr(0, "Stk");
        page.values[0] = Angle(m_turn.horizontal_angle);
        page.labels[1] = LoadStr(0, "HA");
        page.labels[2].Empty();
        page.values[2].Empty();
        page.colours[2] = 0;
        if (cogo_is_valid(m_obs.horizontal_angle)) {
            page.values[1] = Angle(m_obs.horizontal_angle);
            CT2Instrument* instrument = app->GetInstrument();
            // Divided by 3600 to bring the limit to degrees, the unit of the difference below: 18
            // becomes 0.005.
            const double limit = instrument != nullptr ? instrument->GetMeasureLimit(4) / 3600.0 : 0.0;
            // The turn is a face-1 circle reading: a face-2 reading is
            // compared in its face-1 form, or the instrument on the design
            // direction would show half a circle off. The page shows the
            // reading as the instrument gives it.
            cogo_obs_rec faceOne = m_obs;
            cogo_obs_to_face_one(&faceOne);
            // The difference is brought to a signed angle, so 0.001 against 359.999 counts as
            // 0.002 and not as nearly a full circle. Without a valid turn, 999 keeps the reading
            // red.
            const double off = cogo_is_valid(m_turn.horizontal_angle)
                ? CUnitsSettings::NormalizeAngleSigned(faceOne.horizontal_angle - m_turn.horizontal_angle, 8)
                : 999.0;
            page.colours[1] = std::fabs(off) <= limit ? kGreen : kRed;
        }
        break;
    case DisplayDirectional:
        if (m_nKind == StakingSurface || m_nKind == StakingElevation)
            break;
        if (cogo_is_valid(m_dAlong)) {
            if (lineTarget) {
                page.labels[0] = LoadStr(0, "Stn");
                page.values[0] = Station(m_dAlong);
                page.colours[0] = withinLine(m_dAlong);
            } else {
                page.values[0] = Distance(std::fabs(m_dAlong));
                page.colours[0] = judge(m_dAlong);
                // Positive runs towards the reference, hence North or In. In mode 2 it runs away
                // from the instrument, hence Out.
                if (SignAsShown(Distance(m_dAlong)) >= 0)
                    page.labels[0] = LoadStr(0, mode == 2 ? "Out" : mode == 0 ? "North" : "In");
                else
                    page.labels[0] = LoadStr(0, mode == 2 ? "In" : mode == 0 ? "South" : "Out");
            }
        }
        {
            double shown = cogo_no_value;
            // A line's offset stands for the distance only where the rod's
            // station lies on the line; beyond its ends it is the offset
            // from a line that is not there.
            if (m_nLineSolutions >= 0 && cogo_is_valid(m_dLineDist1))
                shown = m_dLineDist1;
            else if (cogo_is_valid(m_dOffset) && (!lineTarget || withinLine(m_dAlong) == kGreen))
                shown = m_dOffset;
            if (cogo_is_valid(shown)) {
                page.values[1] = Distance(std::fabs(shown));
                // The colour follows the square offset even when the number is measured along the
                // sight. On a slanting sight 0.30 may be shown in green, if the rod is only 0.01
                // off the line and the tolerance is 0.02.
                page.colours[1] = cogo_is_valid(m_dOffset) ? judge(m_dOffset) : kRed;
                if (!lineTarget) {
                    page.labels[1] = SignAsShown(Distance(m_dOffset)) > 0
                        ? LoadStr(0, mode == 0 ? "East" : "Right")
                        : LoadStr(0, mode == 0 ? "West" : "Left");
                } else if (m_nLineSolutions > 0) {
                    // A rod farther from the reference than the line point has to move towards it.
                    // In mode 0 the reference lies to the north, so that reads North.
                    const bool farther
                        = cogo_distance(&m_ptReference, &m_ptCurrent) > cogo_distance(&m_ptReference, &m_ptLine1);
                    page.labels[1] = farther ? LoadStr(0, mode == 0 ? "North" : "In")
                                             : LoadStr(0, mode == 0 ? "South" : "Out");
                } else {
                    // The offset alone (no line point found along or
                    // across the sight) is told by the foot of the
                    // perpendicular.
                    const cogo_point_rec& nearest = cogo_is_valid(m_dLineDist1) ? m_ptLine1 : m_ptOnLine;
                    const double turn = cogo_angle_difference(
                        cogo_azimuth(&m_ptReference, &m_ptCurrent), cogo_azimuth(&m_ptReference, &nearest));
                    if (cogo_is_valid(turn) && turn > 0.0)
                        page.labels[1] = LoadStr(0, mode == 0 ? "West" : mode == 2 ? "Right" : "Left");
                    else
                        page.labels[1] = LoadStr(0, mode == 0 ? "East" : mode == 2 ? "Left" : "Right");
                }
            } else if (lineTarget && complete) {
                // The rod's position gave no point of the line: say so
                // rather than show a distance that is not the rod's.
                page.values[1] = LoadStr(0, "No point of the line found");
            }
        }
        break;
    case DisplayRadial:
        if (complete && cogo_point_has_position(&m_ptDesign)) {
            page.labels[0] = LoadStr(0, "Dir");
            page.values[0] = units->FormatDirection(cogo_azimuth(&m_ptCurrent, &m_ptDesign));
            page.labels[1] = LoadStr(0, "Dist");
            const double distance = cogo_distance(&m_ptCurrent, &m_ptDesign);
            page.values[1] = Distance(distance);
            page.colours[1] = judge(distance);
        }
        break;
    case DisplayStationAbsolute:
    case DisplayStationRelative:
        if (!complete)
            break;
        page.labels[0] = LoadStr(0, "Stn");
        page.labels[1] = LoadStr(0, "Offset");
        if (m_pLine != nullptr && ((m_bHasAlignment && m_nKind == StakingPoint) || m_bSlopeStaking)) {
            double s = cogo_no_value, o = cogo_no_value;
            if (m_pLine->StationOffsetAtPoint(&s, &o, &m_ptCurrent, 0) != 1) {
                noSolution();
                break;
            }
            if (m_nDisplayMode == DisplayStationAbsolute) {
                page.values[0] = Station(s);
                page.values[1] = sideText(GroundLength(o));
                page.colours[0] = judge(GroundStationGap(m_dDesignStation - s));
                page.colours[1] = judge(GroundLength(m_dDesignOffset - o));
            } else {
                // What is left to go is design minus rod, on the ground. With a scale of 1, design
                // station 120 and rod at 117.5 give 2.5 Fwd; design offset -3 and rod at -1 give
                // -2, shown as 2 Left.
                const double ds = GroundStationGap(m_dDesignStation - s);
                const double dof = GroundLength(m_dDesignOffset - o);
                page.values[0] = Distance(std::fabs(ds));
                page.values[1] = Distance(std::fabs(dof));
                const int shownDs = SignAsShown(Distance(ds));
                const int shownDo = SignAsShown(Distance(dof));
                page.labels[0] = shownDs > 0 ? LoadStr(0, "Fwd") : shownDs < 0 ? LoadStr(0, "Back") : LoadStr(0, "On Stn");
                page.labels[1] = shownDo > 0 ? LoadStr(0, "Right")
                    : shownDo < 0            ? LoadStr(0, "Left")
                                             : LoadStr(0, "On Offset");
                page.colours[0] = judge(ds);
                page.colours[1] = judge(dof);
            }
        } else if (line && cogo_is_valid(m_dAlong) && cogo_is_valid(m_dOffset)) {
            page.values[0] = Station(m_dAlong);
            page.colours[0] = withinLine(m_dAlong);
            page.colours[1] = judge(m_dOffset);
            if (m_nDisplayMode == DisplayStationAbsolute) {
                page.values[1] = sideText(GroundLength(m_dOffset));
            } else {
                page.values[1] = Distance(std::fabs(GroundLength(m_dOffset)));
                const int shown = SignAsShown(Distance(m_dOffset));
                // The words are the other way round from the case above, because this is where the
                // rod stands and not what is left to go: a rod to the right has to move left.
                page.labels[1] = shown > 0 ? LoadStr(0, "Left") : shown < 0 ? LoadStr(0, "Right") : CString();
            }
        } else {
            noSolution();
        }
        break;
    case DisplayHeight:
        if (complete) {
            page.labels[0] = LoadStr(0, "Design");
            page.values[0] = Distance(m_ptDesign.elevation);
            page.labels[1] = LoadStr(0, "Hgt");
            page.values[1] = Distance(m_ptCurrent.elevation);
            // The colour needs both elevations; with one of them unknown the row keeps the page's
            // default colour.
            if (cogo_is_valid(m_ptDesign.elevation) && cogo_is_valid(m_ptCurrent.elevation))
                page.colours[1] = judge(m_ptDesign.elevation - m_ptCurrent.elevation);
        }
        break;
    default:
        break;
    }
    // Slope staking whose slope never meets the ground of the shots has no
    // point to guide to: the bar says so rather than wait for data.
    if (complete && SlopeMissesGround()) {
        // The whole page is replaced, so labels, distances and cut or fill gathered above do not
        // stand beside the message.
        page = StakePage {};
        page.values[1] = LoadStr(0, "Slope does not meet the ground");
    }
    SendPage(page);
}

void CStakeBar::SendPage(const StakePage& page)
{
    // The running count is carried over by hand, since the new page brings its own. The page is
    // kept even when there is no frame to show it.
    const int count = m_shownPage.count + 1;
    m_shownPage = page;
    m_shownPage.count = count;
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr)
        return;
    frame->GetObsToolbar()->SetStakePage(0, page.labels[0], page.labels[1], page.labels[2], page.values[0],
        page.values[1], page.values[2], page.colours[0], page.colours[1], page.colours[2], 1);
}
