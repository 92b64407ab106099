/*
 * Lets the user choose a design point by id, from the map, by stepping or by nearness, adds an
 * optional direction and distance offset, and hands the result to the main frame's stake bar. The
 * ways of choosing meet in m_ptDesign; UpdateDisplay derives m_ptTarget from it and the offset,
 * then refreshes the texts and buttons. OnOK stakes m_ptTarget, not m_ptDesign. A layer point is
 * not held by the project, so stepping and lookup treat it apart. The texts live both in members
 * and in the window, so a changed member must be written out before the next UpdateData(TRUE)
 * reads the window back.
 */
#include "stakeout/CStkPntDlg.h"

#include "coordsys/CCoordSysConverter.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/CStakingList.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "ui/ToolButton.h"

#include <cmath>
#include <cstring>

namespace {

// Portrait and desktop: one column, the coordinates at the bottom.
DialogTemplate MakeStkPntTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 150;
    t.cy = 186;
    t.AddItem("Static", "Point ID", 0xFFFF, 6, 16, 44, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdPointId, 52, 14, 92, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Point Desc", 0xFFFF, 6, 32, 44, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdDescription, 52, 30, 92, 13, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY);
    t.AddItem("Button", "Previous", CStkPntDlg::IdPrev, 6, 47, 44, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Next", CStkPntDlg::IdNext, 52, 47, 44, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Nearest", CStkPntDlg::IdNearest, 98, 47, 46, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Use List", CStkPntDlg::IdUseList, 6, 65, 44, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Edit Staking List", CStkPntDlg::IdEditList, 52, 63, 92, 14, BS_OWNERDRAW | WS_TABSTOP);
    // The role label and filter overlap the top of the offset group, which also starts at y 80.
    // UpdateDisplay hides both, so making them visible again needs a new place for them in this
    // template.
    t.AddItem("Static", "Point Role Filter", CStkPntDlg::IdRoleLabel, 6, 80, 60, 9, SS_LEFT);
    t.AddItem("ComboBox", "", CStkPntDlg::IdRoleFilter, 68, 79, 76, 60, CBS_DROPDOWNLIST | WS_TABSTOP);
    t.AddItem("Button", "Design Point Offset", CStkPntDlg::IdOffsetGroup, 4, 80, 142, 44, BS_GROUPBOX);
    t.AddItem("Static", "Direction", CStkPntDlg::IdDirectionLabel, 8, 92, 64, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdDirection, 8, 102, 64, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Distance", CStkPntDlg::IdDistanceLabel, 78, 92, 64, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdDistance, 78, 102, 64, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    // The coordinate labels have ids of their own, unlike the fixed labels with 0xFFFF, because
    // UpdateDisplay replaces their texts with the axis names from the units settings.
    const UINT labels[3] = { CStkPntDlg::IdNorthLabel, CStkPntDlg::IdEastLabel, CStkPntDlg::IdElevationLabel };
    const UINT values[3] = { CStkPntDlg::IdNorthValue, CStkPntDlg::IdEastValue, CStkPntDlg::IdElevationValue };
    const char* names[3] = { "Northing:", "Easting:", "Elevation:" };
    for (int i = 0; i < 3; ++i) {
        t.AddItem("Static", names[i], labels[i], 6, 130 + 12 * i, 50, 9, SS_LEFT);
        t.AddItem("Static", "", values[i], 58, 130 + 12 * i, 86, 9, SS_LEFT);
    }
    return t;
}

// The hand-held landscape screen is short: the point and its buttons on the
// left, the offset and the coordinates on the right.
DialogTemplate MakeStkPntLandscapeTemplate()
{
    // Carries the same control ids as the tall template, since OnInitDialog, DoDataExchange and
    // the message map find controls by id whichever of the two is in use.
    DialogTemplate t = MakeEmptyDialogTemplate(CStkPntDlg::IDD_LANDSCAPE);
    // The right column is wide enough for grid coordinates of six figures
    // and the offset group's title.
    t.cx = 175;
    t.cy = 100;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = BS_OWNERDRAW | WS_TABSTOP;
    t.AddItem("Static", "Point ID", 0xFFFF, 4, 15, 30, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdPointId, 34, 13, 40, 12, edit);
    t.AddItem("Static", "Point Desc", 0xFFFF, 4, 29, 30, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdDescription, 34, 27, 40, 12, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY);
    t.AddItem("Button", "Prev", CStkPntDlg::IdPrev, 4, 41, 34, 12, button);
    t.AddItem("Button", "Next", CStkPntDlg::IdNext, 40, 41, 34, 12, button);
    t.AddItem("Button", "Nearest Search", CStkPntDlg::IdNearest, 4, 55, 70, 12, button);
    t.AddItem("Button", "Edit Staking List", CStkPntDlg::IdEditList, 4, 69, 70, 12, button);
    t.AddItem("Button", "Use List", CStkPntDlg::IdUseList, 4, 84, 70, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Static", "Point Role Filter", CStkPntDlg::IdRoleLabel, 78, 84, 52, 9, SS_LEFT);
    t.AddItem("ComboBox", "", CStkPntDlg::IdRoleFilter, 131, 83, 40, 60, CBS_DROPDOWNLIST | WS_TABSTOP);
    t.AddItem("Button", "Design Point Offset", CStkPntDlg::IdOffsetGroup, 77, 10, 94, 40, BS_GROUPBOX);
    t.AddItem("Static", "Direction", CStkPntDlg::IdDirectionLabel, 80, 21, 32, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdDirection, 113, 19, 54, 12, edit);
    t.AddItem("Static", "Distance", CStkPntDlg::IdDistanceLabel, 80, 35, 32, 9, SS_LEFT);
    t.AddItem("Edit", "", CStkPntDlg::IdDistance, 113, 33, 54, 12, edit);
    const UINT labels[3] = { CStkPntDlg::IdNorthLabel, CStkPntDlg::IdEastLabel, CStkPntDlg::IdElevationLabel };
    const UINT values[3] = { CStkPntDlg::IdNorthValue, CStkPntDlg::IdEastValue, CStkPntDlg::IdElevationValue };
    const char* names[3] = { "Northing:", "Easting:", "Elevation:" };
    for (int i = 0; i < 3; ++i) {
        // The rows start at y 54, 64 and 74, and the last ends at 83, just above the role label at
        // 84. A fourth row would run into it.
        t.AddItem("Static", names[i], labels[i], 79, 54 + 10 * i, 34, 9, SS_LEFT);
        t.AddItem("Static", "", values[i], 113, 54 + 10 * i, 60, 9, SS_LEFT);
    }
    return t;
}
// The registration macro is given a function without parameters, so this one fills in the id.
DialogTemplate MakeStkPntPortraitTemplate() { return MakeStkPntTemplate(CStkPntDlg::IDD); }
KW_REGISTER_DIALOG_TEMPLATE(MakeStkPntPortraitTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeStkPntLandscapeTemplate);

// Called while the base class is constructed, so the layout is settled then and a later turn of
// the screen does not change an existing dialog. An emulated screen of 640 by 480 gives the
// landscape template, 480 by 640 the tall one, and a square one the tall one too, as the
// comparison is strict.
UINT StkPntTemplateId()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return CStkPntDlg::IDD;
    // The desktop's dialogs are the emulated screen, wider than high: the
    // tall template's coordinate rows would lie under the bottom buttons.
    const bool wide = app->IsDesktopLayout() ? app->GetEmulatedScreenWidth() > app->GetEmulatedScreenHeight()
                                             : app->IsLandscape() != 0;
    return wide ? CStkPntDlg::IDD_LANDSCAPE : CStkPntDlg::IDD;
}

CStakingList* StkPntList() { return theLandXmlDocument.GetStakingList(); }

// The no-solution code of a GNSS solution type.
constexpr int kGnssNoSolution = 2;

} // namespace

BEGIN_MESSAGE_MAP(CStkPntDlg, CXGDialog)
ON_BN_CLICKED(CStkPntDlg::IdEditList, OnEditStakingList)
ON_BN_CLICKED(CStkPntDlg::IdPrev, OnPrev)
ON_BN_CLICKED(CStkPntDlg::IdNext, OnNext)
ON_BN_CLICKED(CStkPntDlg::IdNearest, OnNearest)
ON_BN_CLICKED(CStkPntDlg::IdUseList, OnUseListClicked)
ON_EN_CHANGE(CStkPntDlg::IdPointId, OnPointIdChanged)
ON_EN_KILLFOCUS(CStkPntDlg::IdPointId, OnPointIdLeft)
ON_EN_KILLFOCUS(CStkPntDlg::IdDirection, OnDirectionLeft)
ON_EN_KILLFOCUS(CStkPntDlg::IdDistance, OnDistanceLeft)
END_MESSAGE_MAP()

// The window goes before the members its messages reach (a box losing the
// focus as the dialog is torn down at exit).
CStkPntDlg::~CStkPntDlg()
{
    DestroyWindow();
}

// Both records start as cogo_point_init leaves them, which is also how the dialog represents
// having no point after a failed lookup or a cancel.
CStkPntDlg::CStkPntDlg(CWnd* parent)
    : CXGDialog(StkPntTemplateId(), parent)
{
    SetCloseCommand(2589);
    cogo_point_init(&m_ptDesign);
    cogo_point_init(&m_ptTarget);
}

// Each UpdateData moves all of these fields at once. A read meant for one box therefore also
// overwrites m_useList and the other texts with what the window holds.
void CStkPntDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Check(dx, IdUseList, m_useList);
    DDX_Text(dx, IdPointId, m_pointIdText);
    DDX_Text(dx, IdDirection, m_directionText);
    DDX_Text(dx, IdDistance, m_distanceText);
    DDX_Text(dx, IdEastValue, m_eastText);
    DDX_Text(dx, IdElevationValue, m_elevationText);
    DDX_Text(dx, IdNorthValue, m_northText);
    DDX_Text(dx, IdDescription, m_descriptionText);
    DDX_Text(dx, IdEastLabel, m_eastLabel);
    DDX_Text(dx, IdElevationLabel, m_elevationLabel);
    DDX_Text(dx, IdNorthLabel, m_northLabel);
}

// The boxes, the filter and the buttons are subclassed only after the base class has run.
// UpdateDisplay comes last because it works on these controls.
BOOL CStkPntDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Point Staking"));
    SetButton1(LoadStr(0, "Stake Point"));
    SetHelpTopic("stake_points.htm");
    CXGDialog::OnInitDialog();
    m_pointIdBox.SubclassDlgItem(IdPointId, this);
    m_distanceBox.SubclassDlgItem(IdDistance, this);
    m_directionBox.SubclassDlgItem(IdDirection, this);
    m_roleFilter.SubclassDlgItem(IdRoleFilter, this);
    const struct {
        CToolButton& button;
        UINT id;
        const char* tooltip;
    } tools[] = { { m_prevButton, IdPrev, "Prev Design Point" }, { m_nextButton, IdNext, "Next Design Point" },
        { m_nearestButton, IdNearest, "" }, { m_editListButton, IdEditList, "" } };
    for (const auto& tool : tools) {
        tool.button.SubclassDlgItem(tool.id, this);
        tool.button.Configure(this, tool.id, 0, tool.tooltip, FALSE, FALSE, 0, FALSE);
    }
    // Value 0 stands for no filter and is what Step and OnNearest fall back to. Roles 1 to 7 carry
    // their own number as value, so the selection can be compared directly with CCgPoint::GetRole.
    m_roleFilter.AddItem(LoadStr(0, "None"), 0);
    if (CKestrelwickApp* app = GetApp())
        for (int role = 1; role <= 7; ++role)
            m_roleFilter.AddItem(app->GetPointRoleName(role), role);
    m_roleFilter.SelectValue(0, 1);
    m_pointIdBox.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointMap
            | CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew,
        nullptr);
    m_directionBox.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDirection, nullptr);
    m_distanceBox.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance, nullptr);
    UpdateDisplay();
    return TRUE;
}

// A null point keeps the present one, as when the stake bar hands the work back. A layer point is
// not kept then: the dialog cancels, which also clears it. The result is 1 on either path.
int CStkPntDlg::SetDesignPoint(const cogo_point_rec* point)
{
    if (point == nullptr && IsLayerPoint()) {
        OnCancel();
        return 1;
    }
    if (point != nullptr)
        m_ptDesign = *point;
    m_ptTarget = m_ptDesign;
    m_pointIdText = m_ptDesign.id;
    CStakingList* list = StkPntList();
    m_useList = list != nullptr ? list->GetUseList() : 0;
    // The id and the list switch go into the window first, because the Step behind OnNext reads
    // the window back and would otherwise pick up the old state of the check box.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
    UpdateDisplay();
    // With the list in use, the list supplies the point to show, starting from its own current
    // order, and the point taken above serves only as input to that step.
    if (m_useList == 1)
        OnNext();
    if (GetSafeHwnd() != nullptr) {
        // The whole id is selected so that typing replaces it.
        m_pointIdBox.SetFocus();
        m_pointIdBox.SetSel(0, -1);
    }
    return 1;
}

// Everything that changes the design point or the offset ends here. Without a window it returns
// before m_ptTarget is worked out, which is why callers such as Step and SetDesignPoint first copy
// the design into the target themselves.
void CStkPntDlg::UpdateDisplay()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (units == nullptr)
        return;
    // The target starts as a copy of the design point, so id, code and elevation carry over and
    // only north and east move. A design at 1000, 500 with an offset of length 5 may give a target
    // at 1003, 504, still at the design elevation. With distance 0 the direction has no effect.
    // m_ptDesign itself is never moved, so repeated calls do not add the offset up.
    if (m_dOffsetDistance != 0.0 && cogo_is_valid(m_ptDesign.north) && cogo_is_valid(m_ptDesign.east)) {
        cogo_point_rec moved = m_ptDesign;
        cogo_point_by_bearing(&m_ptDesign, m_dOffsetDirection, m_dOffsetDistance, &moved);
        m_ptTarget = m_ptDesign;
        m_ptTarget.north = moved.north;
        m_ptTarget.east = moved.east;
        m_ptTarget.elevation = m_ptDesign.elevation;
    } else {
        m_ptTarget = m_ptDesign;
    }
    m_northLabel = units->GetAxisLabel(0, 1, 0, -1);
    m_eastLabel = units->GetAxisLabel(1, 1, 0, -1);
    m_elevationLabel = units->GetAxisLabel(2, 1, 0, -1);
    if (cogo_is_valid(m_ptDesign.east) && cogo_is_valid(m_ptDesign.north)) {
        // Loads the target into the units settings; the three FormatCoordinate calls then format
        // north, east and elevation from there, so this must come first. The coordinates shown
        // include the offset, while the description is the design point's.
        units->SetCoordinateFromRecord(&m_ptTarget);
        m_northText = units->FormatCoordinate(0, 0, 0, -1);
        m_eastText = units->FormatCoordinate(1, 0, 0, -1);
        m_elevationText = units->FormatCoordinate(2, 0, 0, -1);
        m_descriptionText = m_ptDesign.code;
    } else {
        m_northText.Empty();
        m_eastText.Empty();
        m_elevationText.Empty();
        m_descriptionText.Empty();
    }
    m_distanceText = units->FormatDistance(m_dOffsetDistance, 0, 0, 0, -1);
    m_directionText = units->FormatDirection(m_dOffsetDirection);
    // Remembered so that OnDirectionLeft and OnDistanceLeft can tell an edit from merely passing
    // through the box. Reading the text back each time would cost precision: a stored 3.14159
    // shown as 3.142 would become 3.142.
    m_shownDistance = m_distanceText;
    m_shownDirection = m_directionText;
    UpdateData(FALSE);

    const bool layer = IsLayerPoint();
    for (UINT id : { IdPrev, IdNext, IdNearest, IdRoleFilter })
        Enable(id, !layer);
    Show(IdEditList, !layer);
    Show(IdUseList, !layer);
    if (layer)
        m_roleFilter.SelectValue(0, 1);
    // The filter stays "None": every role takes part.
    Show(IdRoleFilter, false);
    Show(IdRoleLabel, false);
    double north = 0.0, east = 0.0;
    Enable(IdNearest, CurrentPosition(&north, &east));
    // A point of the project must be found under the id in the box before it can be staked. A
    // layer point would fail that test, so for it an id that is not empty is enough.
    const bool stakeable = layer ? !m_pointIdText.IsEmpty() : units->PointExists(m_pointIdText, 0) == 1;
    if (CWnd* stake = GetButton1())
        stake->EnableWindow(stakeable ? TRUE : FALSE);
    UpdateData(FALSE);
}

void CStkPntDlg::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

void CStkPntDlg::Show(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// The members are filled before the box is written, because setting the text of a single-line edit
// control raises EN_CHANGE, and with it OnPointIdChanged, which works on these members.
void CStkPntDlg::TakeDesign(const cogo_point_rec& point)
{
    m_ptDesign = point;
    m_ptTarget = m_ptDesign;
    m_pointIdText = m_ptDesign.id;
    if (GetSafeHwnd() != nullptr)
        SetDlgItemText(IdPointId, m_pointIdText);
}

// A failed lookup clears the design, so the coordinates of the former point cannot remain under a
// new id. Typing 105 looks up 1, 10 and 105 in turn; if 10 does not exist, the dialog holds no
// point until the last digit is in.
void CStkPntDlg::LookupTypedId()
{
    UpdateData(TRUE);
    CUnitsSettings* units = GetAppUnitsSettings();
    // A layer point keeps its record: the project does not hold it.
    if (IsLayerPoint() && m_pointIdText == m_ptDesign.id)
        return;
    if (units == nullptr || units->LookupPointRecord(m_pointIdText, &m_ptDesign, 0) != 1)
        cogo_point_init(&m_ptDesign);
}

// Runs on each change of the text, so the coordinates and the stake button follow the typing.
void CStkPntDlg::OnPointIdChanged()
{
    LookupTypedId();
    UpdateDisplay();
}

// A point picked through the box's own actions wins over the typed id: it is applied after the
// lookup and brings its id with it. UpdateDisplay then writes that id into the box.
void CStkPntDlg::OnPointIdLeft()
{
    LookupTypedId();
    if (CCgPoint* picked = m_pointIdBox.TakePickedPoint()) {
        cogo_point_rec record;
        cogo_point_init(&record);
        picked->ToCogoPoint(&record);
        m_ptDesign = record;
        m_pointIdText = record.id;
    }
    UpdateDisplay();
}

// Parses only after an edit, recognised by a changed text or the box's modify flag. A rejected
// value leaves m_dOffsetDirection alone, and UpdateDisplay puts the text of the kept direction
// back in the box.
void CStkPntDlg::OnDirectionLeft()
{
    UpdateData(TRUE);
    if (m_directionText == m_shownDirection && !m_directionBox.GetModify())
        return;
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        const double value = units->ParseDirection(m_directionText);
        // Text that cannot be read keeps the last direction (the parser
        // has said why).
        if (std::isfinite(value) && cogo_is_valid(value))
            m_dOffsetDirection = value;
    }
    UpdateDisplay();
}

// Works as OnDirectionLeft does. Entering 0 is valid and removes the offset, since UpdateDisplay
// moves the target only for a distance other than zero.
void CStkPntDlg::OnDistanceLeft()
{
    UpdateData(TRUE);
    if (m_distanceText == m_shownDistance && !m_distanceBox.GetModify())
        return;
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        const double value = units->ParseDistance(m_distanceText, 0, 0);
        if (std::isfinite(value) && cogo_is_valid(value))
            m_dOffsetDistance = value;
    }
    UpdateDisplay();
}

void CStkPntDlg::OnPrev() { Step(false); }

void CStkPntDlg::OnNext() { Step(true); }

// Takes the neighbour from the staking list when Use List is on, otherwise from the point
// database. A layer point has no neighbours in the database, so without the list it stays as it
// is.
void CStkPntDlg::Step(bool up)
{
    BeginWaitCursor();
    if (GetSafeHwnd() != nullptr)
        UpdateData(TRUE);
    CStakingList* list = StkPntList();
    CPointDatabase* database = GetAppPointDatabase();
    if (m_useList == 1 && list != nullptr) {
        if (up)
            list->NextPoint(&m_ptDesign);
        else
            list->PreviousPoint(&m_ptDesign);
        TakeDesign(m_ptDesign);
    } else if (m_useList != 1 && !IsLayerPoint() && database != nullptr) {
        // With no window or nothing selected the filter becomes 0, which lets any role through; a
        // filter of 3 passes over points until one has role 3.
        int filter = GetSafeHwnd() != nullptr ? m_roleFilter.GetSelectedValue() : 0;
        if (filter < 0)
            filter = 0;
        // The walk uses a copy, so m_ptDesign keeps its point when there is none further on in
        // that direction.
        cogo_point_rec walk = m_ptDesign;
        if (database->StepToPoint(&walk, up ? 1 : 0,
                [filter](const CCgPoint& point) { return filter == 0 || point.GetRole() == filter; })
            == 1) {
            // The stored point itself, as the rest of the dialog shows it.
            if (CCgPoint* point = database->FindPoint(walk.id))
                point->ToCogoPoint(&walk);
            TakeDesign(walk);
        }
    }
    // Needed when there is no window, as UpdateDisplay then returns without setting the target.
    m_ptTarget = m_ptDesign;
    UpdateDisplay();
    EndWaitCursor();
}

// Tries the GNSS receiver first and the total station second, so the station's last observed point
// wins when both can answer. The outputs are written only when a position is found; on false the
// caller's values are untouched. UpdateDisplay calls it just to learn whether there is a position
// to measure from.
bool CStkPntDlg::CurrentPosition(double* north, double* east) const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return false;
    bool found = false;
    CGnssController* gnss = app->GetGnssController();
    if (gnss != nullptr && gnss->IsConnected() == 1) {
        CGnssData data;
        if (gnss->GetData(data) == 1) {
            const CGnssSolution* solution = data.GetSolution();
            double n = 0.0, e = 0.0;
            // A receiver that is connected but has no solution, or whose position does not convert
            // to the grid, does not end the search: the total station below may still supply one.
            if (solution->Type != kGnssNoSolution
                && gnss->GetConverter()->GeodeticToGrid(solution->Latitude, solution->Longitude, 0.0, &n, &e,
                       nullptr)
                    != 4) {
                *north = n;
                *east = e;
                found = true;
            }
        }
    }
    CT2Instrument* instrument = app->GetInstrument();
    cogo_point_rec observed;
    cogo_point_init(&observed);
    if (instrument != nullptr && instrument->IsConnected() == 1 && instrument->GetLastObservedPoint(&observed) == 1
        && cogo_is_valid(observed.north) && cogo_is_valid(observed.east)) {
        *north = observed.north;
        *east = observed.east;
        found = true;
    }
    return found;
}

// Measures from the current position, not from the design point shown. Without a position or a
// database it returns silently; when no point passes the role filter it says so and keeps the
// present design.
void CStkPntDlg::OnNearest()
{
    double north = 0.0, east = 0.0;
    if (!CurrentPosition(&north, &east))
        return;
    CPointDatabase* database = GetAppPointDatabase();
    if (database == nullptr)
        return;
    int filter = GetSafeHwnd() != nullptr ? m_roleFilter.GetSelectedValue() : 0;
    if (filter < 0)
        filter = 0;
    BeginWaitCursor();
    CCgPoint* nearest = database->FindNearestPoint(north, east, filter);
    // The wait cursor ends before the message box can open, so it does not stay on while the user
    // reads.
    EndWaitCursor();
    if (nearest == nullptr) {
        CString caption;
        if (GetSafeHwnd() != nullptr)
            GetWindowText(caption);
        CMessageDlg box(caption);
        box.ShowOk(LoadStr(0,
            "The nearest point could not be found with respect to the current point role filter setting."));
        return;
    }
    cogo_point_rec record;
    cogo_point_init(&record);
    nearest->ToCogoPoint(&record);
    TakeDesign(record);
    UpdateDisplay();
}

// Sets the list's current order back to 0 whichever way the box was switched. Only m_useList
// changes here; the list itself learns of the switch in OnOK, and SetDesignPoint would bring back
// the list's own setting before that.
void CStkPntDlg::OnUseListClicked()
{
    if (CStakingList* list = StkPntList())
        list->SetCurrentOrder(0);
    m_useList = IsDlgButtonChecked(IdUseList) ? 1 : 0;
}

// Passes itself along as the requester, which CStakingListDlg::OnCancel shows again when the list
// is closed. On a hand-held this dialog hides meanwhile.
void CStkPntDlg::OnEditStakingList()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    app->ShowStakingList(this);
    if (!app->IsDesktopLayout())
        HideModeless();
}

// Stakes the target as the last UpdateDisplay left it; the UpdateData here refreshes the texts and
// m_useList but does not work out the offset again. The list gets the switch before the stake bar
// opens.
void CStkPntDlg::OnOK()
{
    UpdateData(TRUE);
    // An offset target is not the stored design point: it loses the link.
    if (std::fabs(m_ptTarget.east - m_ptDesign.east) > 1e-7 || std::fabs(m_ptTarget.north - m_ptDesign.north) > 1e-7
        || std::fabs(m_ptTarget.elevation - m_ptDesign.elevation) > 1e-7)
        m_ptTarget.link = 0;
    if (CStakingList* list = StkPntList())
        list->SetUseList(m_useList);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowStakeBar(1, &m_ptTarget, nullptr, 1, 0, 0.0, 0.0);
    HideModeless();
}

void CStkPntDlg::OnCancel()
{
    // Hidden (the main menu comes back) and emptied first: the boxes that
    // lose the focus read their texts, which must not bring back what is
    // cleared here.
    CXGDialog::OnCancel();
    m_pointIdText.Empty();
    if (GetSafeHwnd() != nullptr)
        SetDlgItemText(IdPointId, m_pointIdText);
    // The offset is cleared together with the point, so the next design point does not inherit it.
    // UpdateDisplay comes last, to show the emptied state.
    m_dOffsetDirection = 0.0;
    m_dOffsetDistance = 0.0;
    cogo_point_init(&m_ptDesign);
    cogo_point_init(&m_ptTarget);
    UpdateDisplay();
}
