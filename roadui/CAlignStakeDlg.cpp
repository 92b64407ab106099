/*
 * Runs the form that picks a station and an offset on a road, works out the stake point there and
 * hands it to the stake bar. A change of station goes through SelectSection, which finds or builds
 * the section across the road, while a change of offset or elevation keeps that section; both end
 * in ComputeDesignPoint, and ShowValues and UpdateViews then bring the boxes, the section view and
 * the map up to date. The handlers share the station, the unsigned offsets with their side, the
 * selected vertex and the surface, so ReadEdits has to take in the boxes before anything is
 * computed. The surface may be built for the current station alone, and the road's settings point
 * to it until ReleaseBuiltSection takes it back. Stake leaves the station and offsets in the
 * road's settings, from where SetRoad picks them up again when the road is not opened afresh.
 */
#include "roadui/CAlignStakeDlg.h"
#include "roadui/RoadEditorSupport.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapToolIcons.h"
#include "measure/CSetupManager.h"
#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneCamera.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CProfAlign.h"
#include "roads/CSpiral.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CSurface.h"
#include "surfaces/lf_data_entry.h"
#include "ui/GlyphIcons.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <vector>

namespace {

// Extents beyond these are the unset starting values of a section.
constexpr double kUnsetAbove = 99999998.0;
// DrawSection starts its minima at 99999999 and its maxima at -99999999. The two limits lie just
// inside these, so an untouched extent is recognised without a test for exact equality.
constexpr double kUnsetBelow = -99999989.0;

// OnInitDialog pairs entry i with m_edits[i] and counts to 7 there, so the order and the count
// here must match the member array.
const UINT kAlignStakeEdits[7] = { CAlignStakeDlg::IDC_STATION, CAlignStakeDlg::IDC_INTERVAL,
    CAlignStakeDlg::IDC_DESIGN_OFFSET, CAlignStakeDlg::IDC_STAKE_OFFSET, CAlignStakeDlg::IDC_SETBACK,
    CAlignStakeDlg::IDC_ELEVATION, CAlignStakeDlg::IDC_VERT_OFFSET };

// Both layouts get the same controls and differ in their id alone. The station edit and the
// station list share one place, because LayOut shows one of them and hides the other according to
// the road's source.
DialogTemplate MakeAlignStakeTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 160;
    t.cy = 150;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    // Placed by the layout at each paint; the template gives the controls.
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_SOURCE, 2, 12, 150, 10, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL);
    t.AddItem("Static", "Station", CAlignStakeDlg::IDC_STATION_LABEL, 2, 24, 30, 9, SS_LEFT);
    t.AddItem("ComboBox", "", CAlignStakeDlg::IDC_STATION_LIST, 34, 24, 50, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_STATION, 34, 24, 50, 10, edit);
    t.AddItem("Static", "Int", CAlignStakeDlg::IDC_INTERVAL_LABEL, 86, 24, 20, 9, SS_LEFT);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_INTERVAL, 106, 24, 30, 10, edit);
    t.AddItem("Button", "Prev", CAlignStakeDlg::IDC_PREV, 2, 36, 20, 10, button);
    t.AddItem("Button", "Next", CAlignStakeDlg::IDC_NEXT, 24, 36, 20, 10, button);
    t.AddItem("Static", "Offset", CAlignStakeDlg::IDC_OFFSET_LABEL, 2, 48, 30, 9, SS_LEFT);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_DESIGN_OFFSET, 34, 48, 50, 10, edit);
    t.AddItem("Static", "Dir", CAlignStakeDlg::IDC_DIRECTION_LABEL, 86, 48, 20, 9, SS_LEFT);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_DIRECTION, 106, 48, 30, 10, WS_BORDER | ES_READONLY);
    t.AddItem("Button", "Left", CAlignStakeDlg::IDC_LEFT, 2, 60, 20, 10, button);
    t.AddItem("Button", "Right", CAlignStakeDlg::IDC_RIGHT, 24, 60, 20, 10, button);
    t.AddItem("Static", "Stake Offset", CAlignStakeDlg::IDC_STAKE_OFFSET_LABEL, 2, 72, 30, 9, SS_LEFT);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_STAKE_OFFSET, 34, 72, 50, 10, edit);
    t.AddItem("Static", "Setback", CAlignStakeDlg::IDC_SETBACK_LABEL, 86, 72, 20, 9, SS_LEFT);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_SETBACK, 106, 72, 30, 10, edit);
    t.AddItem("Static", "Elevation", CAlignStakeDlg::IDC_ELEVATION_LABEL, 2, 84, 30, 9, SS_LEFT);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_ELEVATION, 34, 84, 50, 10, edit);
    t.AddItem("Static", "Vert Offset", CAlignStakeDlg::IDC_VERT_OFFSET_LABEL, 86, 84, 20, 9, SS_LEFT);
    t.AddItem("Edit", "", CAlignStakeDlg::IDC_VERT_OFFSET, 106, 84, 30, 10, edit);
    t.AddItem("Static", "", CAlignStakeDlg::IDC_SECTION_VIEW, 2, 96, 120, 30, SS_LEFT);
    t.AddItem("Button", "", CAlignStakeDlg::IDC_ZOOM_IN, 124, 96, 14, 10, button);
    t.AddItem("Button", "", CAlignStakeDlg::IDC_ZOOM_OUT, 140, 96, 14, 10, button);
    t.AddItem("Button", "", CAlignStakeDlg::IDC_FIT, 124, 108, 14, 10, button);
    t.AddItem("Button", "Map", CAlignStakeDlg::IDC_MAP, 140, 108, 14, 10, button);
    t.AddItem("Button", "Stake Offset", CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON, 2, 130, 36, 14, button);
    t.AddItem("Button", "Stake Slope", CAlignStakeDlg::IDC_STAKE_SLOPE, 40, 130, 36, 14, button);
    t.AddItem("Button", "Road Editor", CAlignStakeDlg::IDC_ROAD_EDITOR, 78, 130, 36, 14, button);
    return t;
}
// The registration takes a function without arguments, hence one small wrapper for each dialog id.
DialogTemplate MakeAlignStakeLandscapeTemplate() { return MakeAlignStakeTemplate(CAlignStakeDlg::IDD_LANDSCAPE); }
DialogTemplate MakeAlignStakePortraitTemplate() { return MakeAlignStakeTemplate(CAlignStakeDlg::IDD_PORTRAIT); }
KW_REGISTER_DIALOG_TEMPLATE(MakeAlignStakeLandscapeTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeAlignStakePortraitTemplate);

// Without an application object the answer is landscape. The constructor picks the dialog id by
// it, OnInitDialog the label texts and LayOut the arrangement.
bool AlignStakeLandscape()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsLandscape() || app->IsDesktopLayout();
}

// The section view's tool pictures and the vertex mark of the current
// design point.
constexpr GlyphIcon kAlignStakeGlyphs[] = {
    { 2644, "+", RGB(40, 110, 200) },
    { 2645, "-", RGB(40, 110, 200) },
    { 682, "[]", RGB(40, 110, 200) },
};

// The road editors' pictures (the COGO tools' and the end mark 1445 the
// design point is shown with) and the dialog's own buttons.
void RegisterAlignStakePictures()
{
    // The initialiser of a function's static runs once, so the pictures are registered by the
    // first dialog and later dialogs pass straight through.
    static const bool registered = [] {
        RegisterMapToolIcons();
        road_editor::RegisterRoadEditorPictures();
        RegisterGlyphIcons<kAlignStakeGlyphs, std::size(kAlignStakeGlyphs)>();
        return true;
    }();
    (void)registered;
}

// ShowValues fills the boxes with this text and ReadEdits compares them with it again, so both
// must format a value in the same way. Without unit settings the text is empty.
CString AlignStakeDistance(double value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    return units != nullptr ? units->FormatDistance(value, 0, 0, 0, -1) : CString();
}

// An offset across the road kept on the grid, shown on the ground.
CString AlignStakeGroundOffset(double grid)
{
    // ReadGroundOffset is the way back: what is shown on the ground is typed on the ground, and
    // becomes a grid offset before it is kept.
    return AlignStakeDistance(cogo_grid_to_ground(grid));
}

// Stations have their own format, chosen by the second argument. The station box has to be
// compared with this text and not with that of AlignStakeDistance, or an untouched station would
// look edited.
CString AlignStakeStation(double value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    return units != nullptr ? units->FormatDistance(value, 1, 0, 0, -1) : CString();
}

} // namespace

// The edits answer to losing the focus and not to each keystroke, so a half-typed number is never
// parsed and no section is built for it.
BEGIN_MESSAGE_MAP(CAlignStakeDlg, CXGDialog)
ON_WM_PAINT()
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_STATION, OnStationLeft)
ON_CBN_SELCHANGE(CAlignStakeDlg::IDC_STATION_LIST, OnStationListChanged)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_DESIGN_OFFSET, OnDesignOffsetLeft)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_STAKE_OFFSET, OnStakeOffsetLeft)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_SETBACK, OnSetbackLeft)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_VERT_OFFSET, OnVerticalOffsetLeft)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_ELEVATION, OnElevationLeft)
ON_EN_KILLFOCUS(CAlignStakeDlg::IDC_INTERVAL, OnIntervalLeft)
ON_BN_CLICKED(CAlignStakeDlg::IDC_PREV, OnPrev)
ON_BN_CLICKED(CAlignStakeDlg::IDC_NEXT, OnNext)
ON_BN_CLICKED(CAlignStakeDlg::IDC_LEFT, OnLeft)
ON_BN_CLICKED(CAlignStakeDlg::IDC_RIGHT, OnRight)
ON_BN_CLICKED(CAlignStakeDlg::IDC_ZOOM_IN, OnZoomIn)
ON_BN_CLICKED(CAlignStakeDlg::IDC_ZOOM_OUT, OnZoomOut)
ON_BN_CLICKED(CAlignStakeDlg::IDC_FIT, OnFit)
ON_BN_CLICKED(CAlignStakeDlg::IDC_MAP, OnViewMap)
ON_BN_CLICKED(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON, OnStakeOffset)
ON_BN_CLICKED(CAlignStakeDlg::IDC_STAKE_SLOPE, OnStakeSlope)
ON_BN_CLICKED(CAlignStakeDlg::IDC_ROAD_EDITOR, OnRoadEditor)
END_MESSAGE_MAP()

CAlignStakeDlg::CAlignStakeDlg(CWnd* parent)
    : CXGDialog(AlignStakeLandscape() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
    // Both points start as unset, so that nothing takes them for a place before ComputeDesignPoint
    // has run.
    cogo_point_init(&m_stakePoint);
    cogo_point_init(&m_designPoint);
    if (CUnitsSettings* units = GetAppUnitsSettings())
        m_terrainHalfWidth = units->ConvertDistance(10.0, 1, 0);
}

// The road may be gone by now (another project opened): the built section
// goes with the dialog without the road being touched.
// The window goes before the members its messages reach (the section
// view, the boxes losing the focus).
CAlignStakeDlg::~CAlignStakeDlg()
{
    DestroyWindow();
}

BOOL CAlignStakeDlg::OnInitDialog()
{
    // The pictures are registered before the tool buttons further down are configured with their
    // numbers.
    RegisterAlignStakePictures();
    const bool landscape = AlignStakeLandscape();
    SetCaption(LoadStr(0, "Stake Alignment"));
    SetButtonLayout(2);
    if (!landscape)
        SetButton2("");
    SetHelpTopic("alignment_staking_-_part_1.htm");
    CXGDialog::OnInitDialog();

    // Each layout has its own wording. LayOut measures these texts to divide the row between
    // labels and edits, so a longer text here narrows the edit beside it.
    struct Label {
        UINT id;
        const char* landscapeText;
        const char* portraitText;
    } labels[] = {
        { IDC_STATION_LABEL, "Station", "Station" },
        { IDC_INTERVAL_LABEL, "Int", "Interval" },
        { IDC_OFFSET_LABEL, "Offset", "Design Offset" },
        { IDC_DIRECTION_LABEL, "Dir", "Direction" },
        { IDC_STAKE_OFFSET_LABEL, "Stake Offset", "Stk Offset" },
        { IDC_SETBACK_LABEL, "Setback", "Setback" },
        { IDC_ELEVATION_LABEL, "Elevation", "Elevation" },
        { IDC_VERT_OFFSET_LABEL, "Vert Offset", "Vert Off" },
    };
    for (const Label& label : labels)
        SetDlgItemText(static_cast<int>(label.id), LoadStr(0, landscape ? label.landscapeText : label.portraitText));

    m_source.SubclassDlgItem(IDC_SOURCE, this);
    m_directionBox.SubclassDlgItem(IDC_DIRECTION, this);
    m_stationList.SubclassDlgItem(IDC_STATION_LIST, this);
    for (int i = 0; i < 7; ++i) {
        m_edits[i].SubclassDlgItem(kAlignStakeEdits[i], this);
        m_edits[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
        m_edits[i].LimitText(256);
    }
    // A tool has a picture, a title or both: icon 0 stands for none, and a null text leaves the
    // title alone. The last field marks the four buttons that step along or across the road.
    struct Tool {
        CToolButton* button;
        UINT id;
        UINT icon;
        const char* text;
        const char* tooltip;
        bool stepping;
    } tools[] = {
        { &m_prev, IDC_PREV, 0, "Prev", "Move to Previous Station", true },
        { &m_next, IDC_NEXT, 0, "Next", "Move to Next Station", true },
        { &m_left, IDC_LEFT, 0, "Left", "Next Offset to Left", true },
        { &m_right, IDC_RIGHT, 0, "Right", "Next Offset to Right", true },
        { &m_zoomIn, IDC_ZOOM_IN, 2644, nullptr, "Zoom In on Section", false },
        { &m_zoomOut, IDC_ZOOM_OUT, 2645, nullptr, "Zoom Out on Section", false },
        { &m_fit, IDC_FIT, 682, nullptr, "Fit Section", false },
        { &m_map, IDC_MAP, 0, "Map", "View Map", false },
        { &m_stakeOffsetButton, IDC_STAKE_OFFSET_BUTTON, 637, "Stake Offset", "Stake Offset", false },
        { &m_stakeSlope, IDC_STAKE_SLOPE, 637, "Stake Slope", "Stake Slope", false },
        { &m_roadEditor, IDC_ROAD_EDITOR, 589, "Road Editor", "Alignment Stakeout Settings", false },
    };
    for (const Tool& tool : tools) {
        tool.button->SubclassDlgItem(tool.id, this);
        const CString tip = LoadStr(0, tool.tooltip);
        tool.button->Configure(this, tool.id, tool.icon, tip, FALSE, tool.stepping ? TRUE : FALSE, 12, FALSE);
        if (tool.text != nullptr)
            tool.button->SetWindowText(LoadStr(0, tool.text));
    }
    m_sectionView.SubclassDlgItem(IDC_SECTION_VIEW, this);
    // Until a road is bound the side is left and no vertex is selected; -1 is the index
    // ComputeDesignPoint reads as none.
    m_direction = -1.0;
    m_vertex = -1;
    RequestArrange();
    return TRUE;
}

// The four stepping buttons give up their fonts while their windows still exist. The destructor
// comes through here too, when the window may never have been made or is already gone, so each
// handle is tested first.
BOOL CAlignStakeDlg::DestroyWindow()
{
    for (CToolButton* button : { &m_prev, &m_next, &m_left, &m_right })
        if (button->GetSafeHwnd() != nullptr)
            button->ReleaseFont();
    return CXGDialog::DestroyWindow();
}

// ------------------------------------------------------------------ the road

bool CAlignStakeDlg::UsesPredefinedSections() const
{
    // This and UsesTerrain read the road's settings at each call and keep no copy, so a choice
    // changed in the Road Editor counts at once. Without a road both answer false.
    return m_road != nullptr && m_road->GetRoadSettings().usePredefinedCrossSections != 0;
}

bool CAlignStakeDlg::UsesTerrain() const
{
    return m_road != nullptr && m_road->GetRoadSettings().useDtm != 0;
}

// Binds the road and computes its first point. A fresh road starts at its start station with zero
// offsets and the first vertex selected; otherwise the values left by StoreRoadStakeValues come
// back. The design offset is the stake offset less the setback, held at zero: 15 with a setback of
// 5 gives 10, while 3 with a setback of 5 gives 0 and not -2.
void CAlignStakeDlg::SetRoad(CAlignment* road, int fresh)
{
    m_road = road;
    if (m_road == nullptr)
        return;
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    // A setting that was never given holds the no-value mark; it must become 0 here before it
    // enters the sums below.
    auto orZero = [](double value) { return cogo_is_valid(value) ? value : 0.0; };
    if (fresh) {
        m_setback = m_verticalOffset = m_stakeOffset = 0.0;
        m_vertex = 0;
        m_station = m_road->HasStaStart() ? m_road->GetStaStart() : 0.0;
    } else {
        m_setback = orZero(settings.setback);
        m_verticalOffset = orZero(settings.verticalOffset);
        m_stakeOffset = orZero(settings.stakeOffset);
        m_station = orZero(settings.currentStation);
    }
    // Whatever offset the road kept, the design offset follows from it.
    m_designOffset = std::max(0.0, m_stakeOffset - m_setback);
    // The road's source decides whether the station list or the station edit is shown, so the
    // controls have to be placed again. That happens in OnPaint, and Invalidate makes sure that a
    // paint comes.
    RequestArrange();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    ReleaseBuiltSection();
    m_surface = nullptr;
    m_crossSect = nullptr;
    // The interval belongs to the staking controller and not to the road, so one value serves all
    // roads; OnIntervalLeft writes it back.
    if (CStakeController* controller = GetApp() != nullptr ? GetApp()->GetStakeController() : nullptr)
        m_interval = controller->GetStationInterval();
    SetCaption(LoadStr(0, "Stake Alignment: ") + m_road->GetName());

    CString source;
    if (settings.usePredefinedCrossSections) {
        source = LoadStr(0, "Cross Section: ") + settings.surfaceLabel;
        if (m_stationList.GetSafeHwnd() != nullptr) {
            m_road->FillStationList(m_stationList, &settings.surfaceLabel);
            if (m_stationList.GetCount() > 0) {
                m_stationList.SetCurSel(0);
                m_station = ListedStation(0, m_station);
            }
        }
    } else {
        settings.useTemplate = 1;
        source = LoadStr(0, "Template: ") + settings.templateName;
    }
    if (GetSafeHwnd() != nullptr)
        SetDlgItemText(IDC_SOURCE, source);
    // A station typed after an equation would land elsewhere on the road:
    // said when the road is opened afresh (not on each return from staking).
    if (fresh != 0 && !m_road->GetFileStationEquations().empty())
        CMessageDlg(GetCaption(), this)
            .ShowOk("Alignment " + m_road->GetName() + " has station equations (" + m_road->DescribeFileStationEquations()
                + ") that are not applied: stations here are its start station plus the distance along (internal "
                  "stations).");
    // SelectSection ends by computing the point and updating the views itself. The ground needs no
    // section, so for it the two calls are made directly and m_surface stays null.
    if (!UsesTerrain()) {
        SelectSection();
    } else {
        ComputeDesignPoint();
        UpdateViews();
    }
    // Comes after the interval and the source are known, because both decide which buttons can be
    // used.
    EnableControls();
    ShowValues();
}

// A road other than the bound one changes nothing. The built section has to go first, since
// ReleaseBuiltSection clears the road's own pointer to it through m_road.
void CAlignStakeDlg::ForgetRoad(CAlignment* road)
{
    if (road == nullptr || m_road != road)
        return;
    ReleaseBuiltSection();
    m_road = nullptr;
    m_surface = nullptr;
    m_crossSect = nullptr;
    if (GetSafeHwnd() != nullptr && IsWindowVisible())
        HideModeless();
}

// Takes back the surfaces this dialog owns: the one built from the template and the one joined
// from two sides. The pointers to them are cleared before the owners let go, so none is left
// pointing at freed memory.
void CAlignStakeDlg::ReleaseBuiltSection()
{
    // Neither the road nor the stake bar may keep a pointer into a section
    // or surface let go of.
    for (CCrossSectSurf* built : { m_builtSection.GetSurface(), m_joinedSurface.get() }) {
        if (built == nullptr)
            continue;
        // The road's pointer is cleared only when it is one of the two owned here; a surface that
        // belongs to the road itself stays chosen.
        if (m_road != nullptr && m_road->GetRoadSettings().crossSectionSurface == built)
            m_road->GetRoadSettings().crossSectionSurface = nullptr;
        if (m_surface == built)
            m_surface = nullptr;
    }
    m_builtSection = CTemplateSection();
    m_joinedSurface.reset();
}

// Finds what lies across the road at m_station, then computes, draws and shows. Any change of the
// station must come through here, because a template section is valid for the one station it was
// built for. The old section goes before the new one is looked up, so a station without a section
// leaves m_surface null and never the neighbour's.
void CAlignStakeDlg::SelectSection()
{
    ReleaseBuiltSection();
    m_surface = nullptr;
    m_crossSect = nullptr;
    if (m_road == nullptr)
        return;
    // A shown end is the end for the section and template too, not only
    // for the point in plan.
    TakeShownEnd();
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    if (settings.usePredefinedCrossSections) {
        m_surfaceLabel = settings.surfaceLabel;
        // Sections are found by their exact station, which is why ListedStation and the stepping
        // buttons take the station from the section and not from its rounded text.
        m_crossSect = m_road->FindCrossSectAtStation(m_station);
        if (m_crossSect != nullptr) {
            // A surface of the label on each side: each side its own.
            m_joinedSurface = m_crossSect->JoinSurfaces(m_surfaceLabel);
            m_surface = m_joinedSurface ? m_joinedSurface.get() : m_crossSect->FindSurface(m_surfaceLabel);
        }
    } else if (settings.useTemplate) {
        // Built for this station only; never added to the road.
        if (auto* grade = dynamic_cast<CGradeSurface*>(settings.gradeSurface)) {
            // The cast gives null when no template is set or the element is of another kind.
            // m_surface then stays null, and ComputeDesignPoint decides whether that means a
            // missing elevation.
            m_builtSection = grade->BuildCrossSection(m_station, false, m_road);
            m_surface = m_builtSection.GetSurface();
        }
    }
    // The settings borrow the pointer while m_builtSection or m_joinedSurface may own the surface.
    // ReleaseBuiltSection undoes this before the surface goes.
    if (m_surface != nullptr)
        settings.crossSectionSurface = m_surface;
    // The message waits until the fields and views show the new station, so that the user sees the
    // station it speaks of.
    ComputeDesignPoint();
    UpdateViews();
    ShowValues();
    if (!m_stakeValid)
        SayOffTheAlignment();
}

// Names the most exact reason known: first a design without an elevation, then an element that
// cannot place the station, and last the general text. It relies on m_unplaced as left by
// ComputeDesignPoint.
void CAlignStakeDlg::SayOffTheAlignment()
{
    if (m_unplaced == kNoDesignElevation)
        CMessageDlg(GetCaption(), this)
            .ShowOk(LoadStr(0, "The road's template or profile gives no elevation at this station; nothing is "
                               "staked here."));
    else if (const CString why = WhyStationLocatesNothing(); !why.IsEmpty())
        CMessageDlg(GetCaption(), this).ShowOk(why);
    else
        CMessageDlg(GetCaption(), this).ShowOk(LoadStr(0, "The station is not on the alignment."));
}

// An empty answer means that there is nothing special to say, and SayOffTheAlignment then falls
// back on its general text.
CString CAlignStakeDlg::WhyStationLocatesNothing() const
{
    // A station on the road whose element cannot place it: the element
    // says why (a spiral of a form not computed).
    if (m_road == nullptr || !IsOnTheRoad(m_station))
        return CString();
    const auto* spiral = dynamic_cast<const CSpiral*>(m_road->ElementAt(m_road->ElementIndexAtStation(m_station)));
    if (spiral == nullptr)
        return CString();
    const CString why = spiral->WhyLocatesNothing();
    return why.IsEmpty() ? CString() : LoadStr(0, "The station lies on a spiral that locates nothing: ") + why + ".";
}

// Gathers up to two remarks, one on the element under the station and one on the profile, with a
// line break between them. Empty means no disagreement. Stake shows the text but goes on staking.
CString CAlignStakeDlg::DesignDisagreementAtStation() const
{
    if (m_road == nullptr)
        return CString();
    CString text;
    const int index = m_road->ElementIndexAtStation(m_station);
    // Elements are counted from 0 here but from 1 in the message: index 2 is reported as element
    // 3.
    if (const CString element = m_road->DescribeElementDisagreement(index); !element.IsEmpty())
        text.Format(LoadFormatStr(0, "The station lies on element %d of the alignment, which disagrees with its "
                                     "own points: %s."),
            index + 1, static_cast<const char*>(element));
    // The profile is looked at only when the elevations come from it; pre-defined sections bring
    // their own.
    const auto* profile = dynamic_cast<const CProfAlign*>(m_road->GetRoadSettings().profile);
    if (profile != nullptr && !UsesPredefinedSections()) {
        if (const CString order = profile->DescribeStationConflict(); !order.IsEmpty()) {
            if (!text.IsEmpty())
                text += "\n";
            text += LoadStr(0, "The profile ") + profile->GetName() + LoadStr(0, " is out of order: ") + order
                + ".";
        }
    }
    return text;
}

// Tells whether a missing elevation is a fault of the design or just a road without one. With a
// template in use but no grade surface set it answers false, and the point is then placed in plan
// without refusing it. It needs a bound road, which ComputeDesignPoint has checked.
bool CAlignStakeDlg::SectionExpected() const
{
    if (UsesPredefinedSections())
        // No section at the station keeps the elevations; one without
        // points gives none.
        return m_surface != nullptr;
    const CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    return settings.useTemplate != 0 && settings.gradeSurface != nullptr;
}

// A road without a profile passes, for there is no end to run past. The profile is asked by
// distance along the road and not by station, hence the conversion; the elevation itself is thrown
// away. A road must be bound.
bool CAlignStakeDlg::ProfileCoversStation() const
{
    // Pre-defined sections carry their own elevations.
    if (UsesPredefinedSections())
        return true;
    // The template hangs its zones from the profile; where the profile ends
    // it would borrow the profile's first elevation.
    const auto* profile = dynamic_cast<const CProfAlign*>(m_road->GetRoadSettings().profile);
    double z = 0.0;
    return profile == nullptr || profile->ElevationAtStation(&z, m_road->StationToDistance(m_station)) == 1;
}

// Tests the distance from the start and not the station, so the start station does not matter. On
// a road 500 long a distance of 500.0000005 still counts as its end, while 500.001 is off it.
bool CAlignStakeDlg::IsOnTheRoad(double station) const
{
    const CCoordGeom* geometry = m_road != nullptr ? m_road->GetCoordGeom() : nullptr;
    if (geometry == nullptr)
        return false;
    // The ends are taken as shown (TakeShownEnd); this only absorbs the
    // rounding of a station worked back from a distance.
    constexpr double kEndTolerance = 1e-6;
    const double distance = m_road->StationToDistance(station);
    return distance >= -kEndTolerance && distance <= geometry->GetLength() + kEndTolerance;
}

// Has to run before a station is used to look up a section or a point; SelectSection and
// ComputeDesignPoint both begin with it.
void CAlignStakeDlg::TakeShownEnd()
{
    if (m_road == nullptr)
        return;
    // Stations are shown, and so typed back, to the project's decimals: a
    // shown end station can lie up to half a unit of the last decimal
    // beyond the end. Such a station is the end.
    CUnitsSettings* units = GetAppUnitsSettings();
    // The precision is held between 0 and 9 decimals, and 3 are taken when there are no unit
    // settings.
    const int decimals = units != nullptr ? std::clamp(units->GetDistancePrecision(0), 0, 9) : 3;
    // With 2 decimals half a unit is 0.005. An end at 1234.5678 is shown as 1234.57, which is
    // 0.0022 beyond it and so within reach. The last factor widens the reach by a hair, so that a
    // difference of exactly half a unit is not lost to rounding.
    const double halfUnit = 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9);
    m_station = m_road->StationAtEndWithin(m_station, halfUnit);
}

// Asks the application's current surface, not one tied to the road. On failure z is left as it
// was, so callers must look at the result before they use it.
bool CAlignStakeDlg::TerrainElevation(double east, double north, double* z) const
{
    CKestrelwickApp* app = GetApp();
    CSurface* surface = app != nullptr ? app->GetCurrentSurface() : nullptr;
    if (surface == nullptr)
        return false;
    double value = 0.0;
    if (lf_elevation_at(surface->GetLibraryName(), east, north, &value) != 1)
        return false;
    *z = value;
    return true;
}

// Works out the stake point, the design point and the elevations from the station, offsets, side,
// vertex and surface as they stand. It shows and draws nothing itself; callers follow with
// ShowValues and UpdateViews. Slope staking passes false for withSetback, because a selected
// vertex would otherwise add the setback to the stake offset again.
void CAlignStakeDlg::ComputeDesignPoint(bool withSetback)
{
    if (m_road == nullptr)
        return;
    TakeShownEnd();
    const bool terrain = UsesTerrain();
    // 1. A selected vertex gives the side, the offset and the elevation;
    // without one the outermost vertex on the current side gives the
    // elevation until the section is asked at the offset below.
    if (!terrain && m_surface != nullptr) {
        const int n = m_surface->GetVertexCount();
        double offset = 0.0, elevation = 0.0;
        if (m_vertex == -1 || m_vertex >= n) {
            // Vertices run from left to right, so the last is the outermost on the right and the
            // first the outermost on the left.
            const int outer = m_direction > 0.0 ? n - 1 : 0;
            if (n > 0 && m_surface->GetVertex(outer, &offset, &elevation)) {
                m_designElevation = elevation;
                m_elevation = elevation + m_verticalOffset;
            }
        } else if (m_surface->GetVertex(m_vertex, &offset, &elevation)) {
            // A vertex at offset -12 with elevation 101.5, a setback of 2 and a vertical offset of
            // 0.5 gives the left side, a design offset of 12, a stake offset of 14 and an
            // elevation of 102. A vertex on the centre line counts as right.
            m_designElevation = elevation;
            m_elevation = elevation + m_verticalOffset;
            m_direction = offset >= 0.0 ? 1.0 : -1.0;
            m_designOffset = std::fabs(offset);
            m_stakeOffset = m_designOffset + (withSetback ? m_setback : 0.0);
        }
    }

    // 2. The points in plan, only on the road itself: beyond its ends the
    // first or last line's extension is no part of the design.
    cogo_point_init(&m_stakePoint);
    cogo_point_init(&m_designPoint);
    // The tests below run from the coarsest to the finest: on the road at all, then both points
    // placed, then an elevation to be had. The offsets are kept without a sign, so the side is
    // multiplied in wherever a point is asked for.
    m_unplaced = kPlaced;
    if (!IsOnTheRoad(m_station))
        m_unplaced = kOffTheAlignment;
    else if (m_road->PointAtStation(&m_stakePoint, m_station, m_stakeOffset * m_direction, 0) != 1
        || m_road->PointAtStation(&m_designPoint, m_station, m_designOffset * m_direction, 0) != 1)
        m_unplaced = kOffTheAlignment;
    else if (!terrain && SectionExpected()
        && (m_surface == nullptr || m_surface->GetVertexCount() == 0 || !ProfileCoversStation()))
        // The template (or its profile) or the section gives nothing here:
        // an elevation of another station would mislead.
        m_unplaced = kNoDesignElevation;
    m_stakeValid = m_unplaced == kPlaced ? 1 : 0;
    if (!m_stakeValid) {
        // No design point, and no elevations of another station.
        cogo_point_init(&m_stakePoint);
        cogo_point_init(&m_designPoint);
        // The no-value mark also steers the rest: DrawSection leaves the design mark out, and
        // OnElevationLeft works out no vertical offset from it.
        m_designElevation = cogo_no_value;
        m_elevation = cogo_no_value;
        return;
    }

    // 3. The elevations from the road's source.
    double z = 0.0;
    if (terrain) {
        // On the ground the design elevation is that under the stake point, setback included; the
        // design point gets the ground under itself.
        if (TerrainElevation(m_stakePoint.east, m_stakePoint.north, &z)) {
            m_designElevation = z;
            m_elevation = z + m_verticalOffset;
        }
        if (TerrainElevation(m_designPoint.east, m_designPoint.north, &z))
            m_designPoint.elevation = z;
    } else if (m_surface != nullptr) {
        const int n = m_surface->GetVertexCount();
        if (m_vertex == -1 || m_vertex >= n) {
            // Replaces the elevation the outermost vertex gave in the first step. When the section
            // gives none at this offset, that outermost elevation stands.
            if (m_surface->ElevationAtOffset(m_stakeOffset * m_direction, &z)) {
                m_designElevation = z;
                m_elevation = z + m_verticalOffset;
            }
            if (m_surface->ElevationAtOffset(m_designOffset * m_direction, &z))
                m_designPoint.elevation = z;
        } else {
            double offset = 0.0, elevation = 0.0;
            m_surface->GetVertex(m_vertex, &offset, &elevation);
            m_designPoint.elevation = elevation + m_verticalOffset;
            // With a vertex selected the elevation stays that of the vertex, even when the setback
            // has moved the stake point sideways from it.
            m_designElevation = elevation;
            m_elevation = elevation + m_verticalOffset;
        }
    }
    // Comes last, so that the stake point carries whichever elevation the branches above settled
    // on, vertical offset included.
    m_stakePoint.elevation = m_elevation;
}

CString CAlignStakeDlg::GetDirectionText() const
{
    // A design offset of 0 reads as the centre whatever the side; the side is still kept for the
    // next offset.
    if (m_designOffset != 0.0 && m_direction > 0.0)
        return LoadStr(0, "Right");
    if (m_designOffset == 0.0 || m_direction >= 0.0)
        return LoadStr(0, "Center");
    return LoadStr(0, "Left");
}

// Pre-defined sections are stepped from one to the next, so they need no interval. Otherwise an
// interval of 0 would leave Prev and Next standing still, and they are disabled. Left and Right
// walk the vertices of a section, which the ground does not have.
void CAlignStakeDlg::EnableControls()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const bool predefined = UsesPredefinedSections();
    const BOOL interval = predefined ? FALSE : TRUE;
    GetDlgItem(IDC_INTERVAL)->EnableWindow(interval);
    GetDlgItem(IDC_INTERVAL_LABEL)->EnableWindow(interval);
    const BOOL stepping = UsesTerrain() ? FALSE : TRUE;
    m_left.EnableWindow(stepping);
    m_right.EnableWindow(stepping);
    const BOOL prevNext = predefined || m_interval > 0.0 ? TRUE : FALSE;
    m_prev.EnableWindow(prevNext);
    m_next.EnableWindow(prevNext);
}

// The boxes hold rounded text while the members keep the full value. After any change of a member
// this must run before the next ReadEdits, which takes a box that differs from its member's text
// for an entry by the user. Offsets are shown on the ground, elevations as they are.
void CAlignStakeDlg::ShowValues()
{
    if (GetSafeHwnd() == nullptr)
        return;
    SetDlgItemText(IDC_STATION, AlignStakeStation(m_station));
    SetDlgItemText(IDC_INTERVAL, AlignStakeDistance(m_interval));
    SetDlgItemText(IDC_DESIGN_OFFSET, AlignStakeGroundOffset(m_designOffset));
    SetDlgItemText(IDC_DIRECTION, GetDirectionText());
    SetDlgItemText(IDC_STAKE_OFFSET, AlignStakeGroundOffset(m_stakeOffset));
    SetDlgItemText(IDC_SETBACK, AlignStakeGroundOffset(m_setback));
    SetDlgItemText(IDC_ELEVATION, AlignStakeDistance(m_elevation));
    SetDlgItemText(IDC_VERT_OFFSET, AlignStakeDistance(m_verticalOffset));
}

double CAlignStakeDlg::ReadDistance(UINT id, double previous, const CString& shown, bool emptyKeeps) const
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || GetSafeHwnd() == nullptr)
        return previous;
    if (!CPointIdEdit::IsEdited(GetDlgItem(static_cast<int>(id)), shown))
        return previous;
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    text.Trim();
    if (text.IsEmpty() && emptyKeeps)
        return previous;
    // A text the parser cannot read (it has said so) changes nothing.
    const double value = units->ParseDistance(text, 0, 0);
    return std::isfinite(value) && cogo_is_valid(value) ? value : previous;
}

// The no-value mark serves as the previous value, to tell an unchanged box from an entry. The old
// offset then comes back untouched and does not drift by being converted to the ground and back.
// The previous and the shown value are separate because the design offset is shown without its
// side.
double CAlignStakeDlg::ReadGroundOffset(UINT id, double previous, double shownGrid) const
{
    const double ground = ReadDistance(id, cogo_no_value, AlignStakeGroundOffset(shownGrid), false);
    return cogo_is_valid(ground) ? cogo_ground_to_grid(ground) : previous;
}

double CAlignStakeDlg::ListedStation(int index, double previous) const
{
    // The section's own station: the text shows it rounded, and a rounded
    // station names no section (they are found by their exact station).
    if (const auto* surface = static_cast<const CCrossSectSurf*>(m_stationList.GetItemDataPtr(index)))
        if (const CCrossSect* section = surface->GetCrossSect(); section != nullptr && section->HasSta())
            return section->GetSta();
    // Reached when the list entry has no section with a station of its own. The rounded text is
    // then all there is, and if it cannot be read the previous station stays.
    CString text;
    m_stationList.GetLBText(index, text);
    CUnitsSettings* units = GetAppUnitsSettings();
    const double station = units != nullptr ? units->ParseDistance(text, 0, 0) : cogo_no_value;
    return cogo_is_valid(station) ? station : previous;
}

// Takes all boxes but the interval into the members, and writes the setback and the vertical
// offset to the road at once. The design offset is returned with its sign, since the member keeps
// only its size. Nothing is recomputed here; that is left to the caller.
double CAlignStakeDlg::ReadEdits()
{
    if (UsesPredefinedSections()) {
        const int selected = m_stationList.GetSafeHwnd() != nullptr ? m_stationList.GetCurSel() : -1;
        if (selected >= 0)
            m_station = ListedStation(selected, m_station);
    } else {
        m_station = ReadDistance(IDC_STATION, m_station, AlignStakeStation(m_station), true);
    }
    // On the left side an offset of 12 is shown as plain 12. Left alone it comes back as -12 and
    // keeps its side; typing 8 gives 8 and moves to the right, typing -8 stays on the left.
    const double designEntry = ReadGroundOffset(IDC_DESIGN_OFFSET, m_designOffset * m_direction, m_designOffset);
    m_designOffset = std::fabs(designEntry);
    m_stakeOffset = ReadGroundOffset(IDC_STAKE_OFFSET, m_stakeOffset, m_stakeOffset);
    m_setback = ReadGroundOffset(IDC_SETBACK, m_setback, m_setback);
    m_elevation = ReadDistance(IDC_ELEVATION, m_elevation, AlignStakeDistance(m_elevation), true);
    m_verticalOffset = ReadDistance(
        IDC_VERT_OFFSET, m_verticalOffset, AlignStakeDistance(m_verticalOffset), false);
    if (m_road != nullptr) {
        CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
        settings.verticalOffset = m_verticalOffset;
        settings.setback = m_setback;
    }
    return designEntry;
}

// Ties the selected vertex to the offset just entered. An index of -1, or one past the last
// vertex, means to ComputeDesignPoint that the offset lies between vertices and the section has to
// be asked.
void CAlignStakeDlg::FindVertexAtOffset()
{
    if (UsesTerrain() || m_surface == nullptr)
        return;
    m_vertex = m_surface->FindOffsetIndex(m_designOffset * m_direction);
}

// ------------------------------------------------------------- field edits

void CAlignStakeDlg::OnStationLeft()
{
    // A new station needs a new section, so this goes through SelectSection, which also fills the
    // boxes and redraws.
    ReadEdits();
    SelectSection();
}

void CAlignStakeDlg::OnStationListChanged()
{
    ReadEdits();
    SelectSection();
}

void CAlignStakeDlg::OnDesignOffsetLeft()
{
    // An entry of -10 with a setback of 2 gives the left side, a design offset of 10 and a stake
    // offset of 12. The vertex must be looked up before the point is computed, because a vertex
    // still selected from before would put its own offset back.
    const double entry = ReadEdits();
    m_direction = entry >= 0.0 ? 1.0 : -1.0;
    m_designOffset = std::fabs(entry);
    m_stakeOffset = m_designOffset + m_setback;
    FindVertexAtOffset();
    ComputeDesignPoint();
    ShowValues();
    UpdateViews();
}

void CAlignStakeDlg::OnStakeOffsetLeft()
{
    ReadEdits();
    // The design offset stays and the setback takes up the difference: with a design offset of 10,
    // a stake offset of 13 gives a setback of 3 and one of 8 gives -2. It must be set before
    // ComputeDesignPoint, which at a selected vertex works out the stake offset from it again and
    // would undo the entry.
    m_setback = m_stakeOffset - m_designOffset;
    if (m_road != nullptr)
        m_road->GetRoadSettings().setback = m_setback;
    FindVertexAtOffset();
    ComputeDesignPoint();
    ShowValues();
    UpdateViews();
}

void CAlignStakeDlg::OnSetbackLeft()
{
    ReadEdits();
    // Moves the stake point and leaves the design point where it is, so the selected vertex still
    // holds and is not looked up again.
    m_stakeOffset = m_designOffset + m_setback;
    ShowValues();
    ComputeDesignPoint();
    ShowValues();
    UpdateViews();
}

void CAlignStakeDlg::OnVerticalOffsetLeft()
{
    ReadEdits();
    // A station without a design elevation must not have the offset added to its no-value mark.
    if (cogo_is_valid(m_designElevation))
        m_elevation = m_designElevation + m_verticalOffset;
    ShowValues();
    ComputeDesignPoint();
    ShowValues();
    UpdateViews();
}

void CAlignStakeDlg::OnElevationLeft()
{
    ReadEdits();
    // Without a design elevation there is nothing to be above or below.
    if (cogo_is_valid(m_designElevation) && cogo_is_valid(m_elevation)) {
        // The entry is turned into a vertical offset, so that it goes along to the next station:
        // 100.25 typed over a design of 100.00 keeps 0.25 above the design. ComputeDesignPoint
        // then arrives at the typed elevation again.
        m_verticalOffset = m_elevation - m_designElevation;
        if (m_road != nullptr)
            m_road->GetRoadSettings().verticalOffset = m_verticalOffset;
    }
    ShowValues();
    ComputeDesignPoint();
    ShowValues();
    UpdateViews();
}

void CAlignStakeDlg::OnIntervalLeft()
{
    ReadEdits();
    m_interval = ReadDistance(IDC_INTERVAL, m_interval, AlignStakeDistance(m_interval), false);
    CKestrelwickApp* app = GetApp();
    CStakeController* controller = app != nullptr ? app->GetStakeController() : nullptr;
    // The box loses the focus often without a change, and the settings are saved only when the
    // interval is a new one.
    if (controller != nullptr && m_interval != controller->GetStationInterval()) {
        controller->SetStationInterval(m_interval);
        app->SaveSettings();
    }
    ShowValues();
    ComputeDesignPoint();
    // An interval of 0 switches Prev and Next off, and any other positive one switches them on
    // again.
    EnableControls();
    ShowValues();
    UpdateViews();
}

// --------------------------------------------------------------- stepping

void CAlignStakeDlg::OnNext()
{
    if (m_road == nullptr)
        return;
    if (UsesPredefinedSections()) {
        CCrossSects* sections = m_road->GetCrossSects();
        CCrossSect* next = sections != nullptr ? sections->FindNext(m_station) : nullptr;
        const CString& label = m_road->GetRoadSettings().surfaceLabel;
        // The step is refused when there is no further section or when the next one does not carry
        // the road's surface label; the station then stays as it is.
        if (next == nullptr || next->FindSurface(label) == nullptr)
            return;
        m_station = next->GetSta();
        // The list has to follow, because ReadEdits takes the station from its selection and would
        // otherwise bring the old one back.
        if (m_stationList.GetSafeHwnd() != nullptr)
            m_stationList.SelectString(-1, AlignStakeStation(m_station));
    } else {
        // There is no stop at the end of the road. A step beyond it is shown as it is, and
        // SelectSection says that the station is not on the alignment.
        m_station += m_interval;
    }
    SelectSection();
}

void CAlignStakeDlg::OnPrev()
{
    if (m_road == nullptr)
        return;
    if (UsesPredefinedSections()) {
        CCrossSects* sections = m_road->GetCrossSects();
        CCrossSect* previous = sections != nullptr ? sections->FindPrevious(m_station) : nullptr;
        const CString& label = m_road->GetRoadSettings().surfaceLabel;
        if (previous == nullptr || previous->FindSurface(label) == nullptr)
            return;
        m_station = previous->GetSta();
        if (m_stationList.GetSafeHwnd() != nullptr)
            m_stationList.SelectString(-1, AlignStakeStation(m_station));
    } else {
        // Stepping back stops at 0: from station 30 an interval of 50 leads to 0 and not to -20.
        m_station -= m_interval;
        if (m_station < 0.0)
            m_station = 0.0;
    }
    SelectSection();
}

void CAlignStakeDlg::OnRight()
{
    if (m_surface == nullptr || UsesTerrain())
        return;
    // From no vertex (-1) the first step selects vertex 0, and at the last vertex the step stays
    // there. A section without vertices gives -1, which again means none. ComputeDesignPoint then
    // sets side and offsets from the vertex.
    m_vertex = std::min(m_vertex + 1, m_surface->GetVertexCount() - 1);
    ComputeDesignPoint();
    ShowValues();
    UpdateViews();
}

void CAlignStakeDlg::OnLeft()
{
    if (m_surface == nullptr || UsesTerrain())
        return;
    // Stops at vertex 0, the outermost on the left; with nothing selected it starts there too.
    m_vertex = std::max(m_vertex - 1, 0);
    ComputeDesignPoint();
    ShowValues();
    UpdateViews();
}

// ----------------------------------------------------------------- drawing

void CAlignStakeDlg::UpdateViews(bool fit)
{
    // Redraws the section view and then the marks in the map: the line across the road in group
    // 83, the line from the centre to the stake in group 84, and both ends of the latter as
    // markers of type 9. The old ones are cleared before the station is tested, so stepping off
    // the road leaves none behind.
    if (m_road == nullptr)
        return;
    DrawSection(fit);
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr)
        return;
    model->ClearConstructionLines(83);
    model->ClearConstructionLines(84);
    cogo_point_rec a, b;
    cogo_point_init(&a);
    cogo_point_init(&b);
    bool across = false;
    // Beyond the road's ends nothing is marked: no section line, no stake.
    const bool onRoad = IsOnTheRoad(m_station);
    // Off the road the branch is empty on purpose: across stays false and no line is added.
    if (!onRoad) {
    } else if (m_surface != nullptr) {
        const int n = m_surface->GetVertexCount();
        across = n > 0 && m_surface->PointAtVertex(&a, 0, 0.0, 1) == 1
            && m_surface->PointAtVertex(&b, n - 1, 0.0, 1) == 1;
    } else if (UsesTerrain()) {
        across = m_road->PointAtStation(&a, m_station, -m_terrainHalfWidth, 0) == 1
            && m_road->PointAtStation(&b, m_station, m_terrainHalfWidth, 0) == 1;
    }
    if (across) {
        // The map marks are plan drawings, so the section's elevations are dropped and the line
        // lies flat.
        a.elevation = b.elevation = 0.0;
        model->AddConstructionLine(&a, &b, 1, 0, 83);
    }
    model->ClearMarkers(9);
    cogo_point_rec centre, stake;
    cogo_point_init(&centre);
    cogo_point_init(&stake);
    // The stake is marked only once the centre is placed, as the line between them needs both
    // points.
    if (onRoad && m_road->PointAtStation(&centre, m_station, 0.0, 0) == 1) {
        centre.elevation = 0.0;
        model->AddImageMarker(&centre, 1443, 9, 0, nullptr, 1);
        if (m_road->PointAtStation(&stake, m_station, m_stakeOffset * m_direction, 0) == 1) {
            stake.elevation = 0.0;
            model->AddImageMarker(&stake, 1443, 9, 0, nullptr, 1);
            model->AddConstructionLine(&centre, &stake, 1, 0, 84);
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// Draws into the scene segment of the section view, with the offset to the right as x and the
// elevation as y. It clears what it drew before, so it can be called as often as needed. Without a
// window or its segment it returns before anything has been opened.
void CAlignStakeDlg::DrawSection(bool fit)
{
    const SceneKey window = m_sectionView.GetSafeHwnd() != nullptr ? m_sectionView.GetWindowSegment() : kSceneNoKey;
    if (window == kSceneNoKey || scene_open_segment_by_key(window) == kSceneNoKey)
        return;
    double minOffset = 99999999.0, maxOffset = -99999999.0;
    double minElevation = 99999999.0, maxElevation = -99999999.0;
    scene_open_segment("section");
    scene_flush_contents(".", "everything");
    scene_set_color("markers=blue,lines=blue");
    scene_set_marker_symbol("(*)");
    scene_set_marker_size(1.0);
    CKestrelwickApp* app = GetApp();
    const bool hasTerrain = app != nullptr && app->GetCurrentSurface() != nullptr;
    if (m_surface != nullptr) {
        // The extents read below come from this call, so it must stay ahead of them.
        m_surface->ComputeBounds();
        m_surface->Draw(1.0);
        minOffset = m_surface->GetMinOffset();
        maxOffset = m_surface->GetMaxOffset();
        minElevation = m_surface->GetMinElevation();
        maxElevation = m_surface->GetMaxElevation();
    } else if (hasTerrain && m_road != nullptr) {
        // The ground across the road, sampled every unit.
        std::vector<float> points;
        bool found = false;
        // The small addition keeps the last sample when the steps add up to slightly more than the
        // half width. A half width of 10 gives 21 samples, from -10 to 10. Samples off the road or
        // off the surface are left out, and the line runs straight over the gap.
        for (double o = -m_terrainHalfWidth; o <= m_terrainHalfWidth + 1e-9; o += 1.0) {
            cogo_point_rec at;
            cogo_point_init(&at);
            double z = 0.0;
            if (m_road->PointAtStation(&at, m_station, o, 0) != 1 || !TerrainElevation(at.east, at.north, &z))
                continue;
            points.insert(points.end(), { static_cast<float>(o), static_cast<float>(z), 0.0f });
            minElevation = found ? std::min(minElevation, z) : z;
            maxElevation = found ? std::max(maxElevation, z) : z;
            found = true;
        }
        // Each point takes three floats, so six are the two points a line needs at least.
        if (points.size() >= 6)
            scene_insert_polyline(static_cast<int>(points.size() / 3), points.data());
        minOffset = -m_terrainHalfWidth;
        maxOffset = m_terrainHalfWidth;
        if (!found) {
            minElevation = -2.0;
            maxElevation = 2.0;
        }
    }
    // Unset extents get a sensible view.
    if (minOffset > kUnsetAbove)
        minOffset = maxOffset >= kUnsetBelow ? -maxOffset : -50.0;
    // With both offsets unset the minimum has become -50 and this makes the maximum 50. With only
    // the minimum unset and a maximum of 30, the view runs from -30 to 30.
    if (maxOffset < kUnsetBelow)
        maxOffset = minOffset + 100.0;
    if (minElevation > kUnsetAbove)
        minElevation = -20.0;
    // A level section at 100 would have no height to fit into the window, so it is shown from 100
    // to 102. With both elevations unset the range is -20 to -18.
    if (maxElevation == minElevation || maxElevation < kUnsetBelow)
        maxElevation = minElevation + 2.0;
    const double height = maxElevation - minElevation;
    scene_open_segment("cl");
    scene_flush_contents(".", "everything");
    scene_set_color("line=black");
    // The centre line reaches 20 section heights above and below the section, so it still crosses
    // the whole view after zooming out.
    scene_insert_line(0.0, minElevation - 20.0 * height, 0.0, 0.0, maxElevation + 20.0 * height, 0.0);
    scene_close_segment();
    scene_open_segment("current");
    scene_flush_contents(".", "everything");
    if (cogo_is_valid(m_designElevation)) {
        if (CNDCModel* model = GetAppMapModel())
            model->InsertImageAt(m_designOffset * m_direction, m_designElevation, 0.0, 1445, 0);
    }
    // A second mark is needed only where the stake differs from the design point, through a
    // setback or a vertical offset.
    if ((m_setback != 0.0 || m_verticalOffset != 0.0) && cogo_is_valid(m_elevation)) {
        scene_open_segment("offset");
        scene_flush_contents(".", "everything");
        scene_set_marker_symbol("()");
        scene_set_marker_size(3.0);
        scene_set_color("markers=red");
        scene_insert_marker(m_stakeOffset * m_direction, m_elevation, 0.0);
        scene_close_segment();
    }
    // Closes the current mark, the section and the window's segment, in that order. Every segment
    // opened above needs its close, or later drawing would land inside this one.
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();

    const double margin = std::fabs(maxElevation - minElevation) * 0.1;
    // The first drawing and a fit show the whole section with a tenth of its height to spare. Once
    // the user has zoomed, the scale is kept and the view only moves to the design point, so that
    // stepping does not lose the zoom.
    if (!m_zoomed || fit)
        m_sectionView.ZoomToBox(minOffset, maxOffset, minElevation - margin, maxElevation + margin, 0.05, 0);
    else if (cogo_is_valid(m_designElevation))
        m_sectionView.CenterOn(m_designOffset * m_direction, m_designElevation);
    m_sectionView.Redraw();
}

void CAlignStakeDlg::OnZoomIn()
{
    const SceneKey window = m_sectionView.GetWindowSegment();
    if (window != kSceneNoKey && scene_open_segment_by_key(window) != kSceneNoKey) {
        // The factors are not each other's inverse: one step in and one step out leave the view at
        // 1.5 times 0.75, or 1.125 times the former scale.
        scene_zoom_camera(1.5);
        scene_close_segment();
    }
    m_zoomed = 1;
    m_sectionView.Redraw();
}

void CAlignStakeDlg::OnZoomOut()
{
    const SceneKey window = m_sectionView.GetWindowSegment();
    if (window != kSceneNoKey && scene_open_segment_by_key(window) != kSceneNoKey) {
        scene_zoom_camera(0.75);
        scene_close_segment();
    }
    m_zoomed = 1;
    m_sectionView.Redraw();
}

void CAlignStakeDlg::OnFit()
{
    // Forgets the user's zoom as well, so the following redraws go back to fitting the section
    // until the next zoom.
    m_zoomed = 0;
    DrawSection(true);
}

// Removes more than UpdateViews draws: other marker types and line group 1 go too. The map
// outlives this form, so whoever leaves the form for good has to clear it first.
void CAlignStakeDlg::ClearRoadDrawings()
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr)
        return;
    for (int type : { 0, 1, 2, 3, 9 })
        model->ClearMarkers(type);
    for (int group : { 1, 84, 83 })
        model->ClearConstructionLines(group);
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// ---------------------------------------------------------------- commands

void CAlignStakeDlg::OnViewMap()
{
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowCloseViewBar(1, this);
}

void CAlignStakeDlg::OnRoadEditor()
{
    // The marks go before the editor opens, since they belong to a station and offset that may no
    // longer fit the road afterwards.
    ClearRoadDrawings();
    HideModeless();
    CKestrelwickApp* app = GetApp();
    if (CStakeController* controller = app != nullptr ? app->GetStakeController() : nullptr)
        controller->OpenRoadEditor(m_road, CString());
}

void CAlignStakeDlg::OnCancel()
{
    // The dialog is modeless, so it is hidden and kept, and the base class, which would end a
    // modal dialog, is not called.
    ClearRoadDrawings();
    HideModeless();
}

BOOL CAlignStakeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam marks a command that comes from no control, so a control's notification with
    // the same id is not taken for it.
    if (LOWORD(wParam) == IdClearDrawings && lParam == 0) {
        ClearRoadDrawings();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CAlignStakeDlg::OnStakeOffset() { Stake(false); }
void CAlignStakeDlg::OnStakeSlope() { Stake(true); }

// Leaves in the road's settings what SetRoad reads back when the road is not fresh. The elevation
// on the centre line comes from the profile, or failing that from the section at offset 0; if
// neither gives one, the old value stays. The road must not be null.
void CAlignStakeDlg::StoreRoadStakeValues()
{
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    settings.verticalOffset = m_verticalOffset;
    settings.setback = m_setback;
    settings.currentStation = m_station;
    settings.stakeOffset = m_stakeOffset;
    double elevation = 0.0;
    auto* profile = dynamic_cast<CProfAlign*>(settings.profile);
    if (profile != nullptr && profile->ElevationAtStation(&elevation, m_road->StationToDistance(m_station)) == 1)
        settings.centreLineElevation = elevation;
    else if (m_surface != nullptr && m_surface->ElevationAtOffset(0.0, &elevation) == 1)
        settings.centreLineElevation = elevation;
}

// Checks the setup first, so a refusal leaves the offsets untouched. Then the point is computed
// afresh, an unplaced one is refused with its reason, and the road gets its settings before the
// stake bar is shown with it.
void CAlignStakeDlg::Stake(bool slope)
{
    CKestrelwickApp* app = GetApp();
    if (m_road == nullptr || app == nullptr)
        return;
    CSetupManager* setup = app->GetSetupManager();
    if (setup == nullptr || setup->CheckSetup(1) != 1)
        return;
    // Slope staking looks for the catch point from the design point itself:
    // the setback is not applied, not even at a selected vertex.
    if (slope)
        m_stakeOffset = m_designOffset;
    // The boxes are rewritten before they are read, so ReadEdits finds them unedited and keeps the
    // values just computed.
    ComputeDesignPoint(!slope);
    ShowValues();
    ReadEdits();
    if (!m_stakeValid) {
        SayOffTheAlignment();
        return;
    }
    // The design is staked as it reads; the crew is told where it disagrees
    // with itself, as the load said.
    if (const CString disagreement = DesignDisagreementAtStation(); !disagreement.IsEmpty())
        CMessageDlg(GetCaption(), this).ShowOk(disagreement);
    // In the desktop layout the form stays open beside the stake bar; elsewhere it makes room for
    // it.
    if (!app->IsDesktopLayout())
        HideModeless();
    m_road->GetRoadSettings().slopeStaking = slope ? 1 : 0;
    StoreRoadStakeValues();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowStakeBar(1, &m_stakePoint, m_road, 0, 0, m_station, m_stakeOffset * m_direction);
}

// ------------------------------------------------------------------ layout

void CAlignStakeDlg::OnPaint()
{
    // Placing waits for a paint, so several requests in a row cost one layout. It is done before
    // the base class paints, which then sees the controls in their new places.
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr)
        LayOut();
    CXGDialog::OnPaint();
}

void CAlignStakeDlg::LayOut()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
    // The request is withdrawn before the controls move, because moving them causes further paints
    // that would otherwise lay out again.
    m_rearrange = 0;
    const bool landscape = AlignStakeLandscape();
    const int width = std::min(client.Width(), 400);
    const int left = client.left + 2;
    const int right = client.left + width - 2;
    const int rowHeight = 18;
    int y = client.top + 2;
    // A control that does not exist is passed over, and a width that came out as zero or negative
    // becomes 1.
    auto place = [this](UINT id, int x, int top, int w, int h) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->MoveWindow(x, top, std::max(w, 1), h, TRUE);
    };
    const bool predefined = UsesPredefinedSections();
    GetDlgItem(IDC_STATION_LIST)->ShowWindow(predefined ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_STATION)->ShowWindow(predefined ? SW_HIDE : SW_SHOW);
    const UINT stationBox = predefined ? IDC_STATION_LIST : IDC_STATION;
    // The height of a drop-down list includes its opened part, so 120 gives room for the entries,
    // while the closed box is set to the row's height below.
    const int stationHeight = predefined ? 120 : rowHeight - 2;
    // The list's closed box is as tall as the edits: with the height its
    // font asks for it would reach into the next row.
    m_stationList.SetItemHeight(-1, rowHeight - 2 - 6);

    place(IDC_SOURCE, left, y, right - left, rowHeight - 2);
    y += rowHeight;
    const int span = right - left;
    if (landscape) {
        // Two label and edit pairs a row, the stepping buttons at the end.
        int label1 = span * 22 / 100, edit1 = span * 24 / 100;
        // The shares leave the rest to the two buttons. At a width of 400 the span is 396, the
        // columns are 87, 95, 79 and 63, and each button gets 33.
        int label2 = span * 20 / 100, edit2 = span * 16 / 100;
        auto widest = [this](std::initializer_list<UINT> ids, int margin) {
            int width = 0;
            for (UINT id : ids)
                width = std::max(width, road_editor::TextWidth(GetDlgItem(static_cast<int>(id))) + margin);
            return width;
        };
        // The stepping buttons take what the second labels leave over when
        // their titles ("Right") need more than their share; what the labels
        // leave over then widens their values (a station in its list beside
        // its arrow, an interval).
        int buttonWidth = (right - (left + label1 + edit1 + 2 + label2 + edit2 + 2) - 1) / 2;
        // A title's room is its button less three pixels.
        const int titles = widest({ IDC_PREV, IDC_NEXT, IDC_LEFT, IDC_RIGHT }, 3);
        const int labels2
            = widest({ IDC_INTERVAL_LABEL, IDC_DIRECTION_LABEL, IDC_SETBACK_LABEL, IDC_VERT_OFFSET_LABEL }, 2);
        // The need is counted for one button, so the label gives up twice as much and no more than
        // it has free. With titles of 37, buttons of 33 and second labels needing 59 of their 79,
        // each button gains 4; the label drops to 71, and its remaining 12 go to the edit, which
        // grows from 63 to 75.
        const int spare2 = std::min(std::max(titles - buttonWidth, 0), std::max((label2 - labels2) / 2, 0));
        label2 -= 2 * spare2;
        buttonWidth += spare2;
        const int left2 = std::max(label2 - labels2, 0);
        label2 -= left2;
        edit2 += left2;
        const int labels1
            = widest({ IDC_STATION_LABEL, IDC_OFFSET_LABEL, IDC_STAKE_OFFSET_LABEL, IDC_ELEVATION_LABEL }, 2);
        const int spare1 = std::max(label1 - labels1, 0);
        label1 -= spare1;
        edit1 += spare1;
        // The positions are taken only now, after the widths are settled; the widths were traded
        // against each other, so the row still ends at the same place.
        const int xEdit1 = left + label1, xLabel2 = xEdit1 + edit1 + 2, xEdit2 = xLabel2 + label2;
        const int xButtons = xEdit2 + edit2 + 2;
        // Moves y on to the next row, so the order of the calls is the order on the screen. A
        // first button id of 0 leaves the button columns empty.
        auto row = [&](UINT l1, UINT e1, int e1Height, UINT l2, UINT e2, UINT b1, UINT b2) {
            place(l1, left, y + 2, label1 - 2, rowHeight - 4);
            place(e1, xEdit1, y, edit1, e1Height);
            place(l2, xLabel2, y + 2, label2 - 2, rowHeight - 4);
            place(e2, xEdit2, y, edit2, rowHeight - 2);
            if (b1 != 0) {
                place(b1, xButtons, y, buttonWidth, rowHeight - 2);
                place(b2, xButtons + buttonWidth + 1, y, buttonWidth, rowHeight - 2);
            }
            y += rowHeight;
        };
        row(IDC_STATION_LABEL, stationBox, stationHeight, IDC_INTERVAL_LABEL, IDC_INTERVAL, IDC_PREV, IDC_NEXT);
        row(IDC_OFFSET_LABEL, IDC_DESIGN_OFFSET, rowHeight - 2, IDC_DIRECTION_LABEL, IDC_DIRECTION, IDC_LEFT,
            IDC_RIGHT);
        row(IDC_STAKE_OFFSET_LABEL, IDC_STAKE_OFFSET, rowHeight - 2, IDC_SETBACK_LABEL, IDC_SETBACK, 0, 0);
        row(IDC_ELEVATION_LABEL, IDC_ELEVATION, rowHeight - 2, IDC_VERT_OFFSET_LABEL, IDC_VERT_OFFSET, 0, 0);
    } else {
        // One label and edit a row, a stepping button beside the first four;
        // the edits take half of what the labels leave over.
        int label = span * 40 / 100, edit = span * 34 / 100;
        int labels = 0;
        for (UINT id : { IDC_STATION_LABEL, IDC_INTERVAL_LABEL, IDC_OFFSET_LABEL, IDC_DIRECTION_LABEL,
                 IDC_STAKE_OFFSET_LABEL, IDC_SETBACK_LABEL, IDC_ELEVATION_LABEL, IDC_VERT_OFFSET_LABEL })
            labels = std::max(labels, road_editor::TextWidth(GetDlgItem(static_cast<int>(id))) + 2);
        // A label of 92 whose texts need 60 gives up 16, so the edit grows from 78 to 94. The sum
        // is unchanged and the buttons stay where they were.
        const int spare = std::max(label - labels, 0) / 2;
        label -= spare;
        edit += spare;
        const int xEdit = left + label, xButton = xEdit + edit + 2;
        auto row = [&](UINT l, UINT e, int eHeight, UINT b) {
            place(l, left, y + 2, label - 2, rowHeight - 4);
            place(e, xEdit, y, edit, eHeight);
            if (b != 0)
                place(b, xButton, y, right - xButton, rowHeight - 2);
            y += rowHeight;
        };
        row(IDC_STATION_LABEL, stationBox, stationHeight, IDC_PREV);
        row(IDC_INTERVAL_LABEL, IDC_INTERVAL, rowHeight - 2, IDC_NEXT);
        row(IDC_OFFSET_LABEL, IDC_DESIGN_OFFSET, rowHeight - 2, IDC_LEFT);
        row(IDC_DIRECTION_LABEL, IDC_DIRECTION, rowHeight - 2, IDC_RIGHT);
        row(IDC_STAKE_OFFSET_LABEL, IDC_STAKE_OFFSET, rowHeight - 2, 0);
        row(IDC_SETBACK_LABEL, IDC_SETBACK, rowHeight - 2, 0);
        row(IDC_ELEVATION_LABEL, IDC_ELEVATION, rowHeight - 2, 0);
        row(IDC_VERT_OFFSET_LABEL, IDC_VERT_OFFSET, rowHeight - 2, 0);
    }

    // The section view fills what is left, its tools in a column beside it.
    const int tool = 26;
    const int viewBottom = client.bottom - 2;
    // In a low window the rows above can use up all the height; the view then keeps 10 pixels and
    // overlaps what is below it.
    const int viewHeight = std::max(viewBottom - y, 10);
    place(IDC_SECTION_VIEW, left, y, right - left - tool - 2, viewHeight);
    const int xTool = right - tool;
    // Four tools and the pixels between them within the view's height.
    const int toolHeight = std::max(std::min(tool, (viewHeight - 3) / 4), 1);
    // A view 83 high gives tools of 20 with three gaps of 1, which fill it exactly. In a higher
    // view they stop growing at 26.
    int yTool = y;
    for (UINT id : { IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_FIT, IDC_MAP }) {
        place(id, xTool, yTool, tool, toolHeight);
        yTool += toolHeight + 1;
    }

    // The bottom row: Stake Offset, Stake Slope, Road Editor and the close
    // button, which takes what is left.
    const int bottomY = client.bottom + 32 - 33;
    // In landscape at a width of 400 the buttons are 99 wide and the close button gets the
    // remaining 98. In portrait 32 pixels are set aside for it first: at a width of 240 the
    // buttons are 68 and it gets 31.
    const int buttonWidth = landscape ? width / 4 - 1 : (width - 32) / 3 - 1;
    int x = client.left + 1;
    for (UINT id : { IDC_STAKE_OFFSET_BUTTON, IDC_STAKE_SLOPE, IDC_ROAD_EDITOR }) {
        place(id, x, bottomY, buttonWidth, 32);
        x += buttonWidth + 1;
    }
    if (CToolButton* close = GetButton2())
        close->MoveWindow(x, bottomY, client.left + width - x - 1, 32, TRUE);
}
