/*
 * Works out stations and offsets along one chosen figure: a point placed at a typed station and
 * offset, the station and offset of a chosen point, or whole lines parallel to the figure. Setup
 * binds the controls once and takes the line; box, side and mode changes end in Compute, which
 * rebuilds the working alignment from the line, redraws the map sketch and sets m_solutionValid.
 * That flag enables Save and Switch Direction, and OnSave runs Compute again before it reads the
 * results. Numbers are held in members, with the box texts derived from them by RefreshFields. The
 * two preview lines belong to the tool bar and are freed by it.
 */
#include "cogotools/CStationOffsetToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/CSelectLineToolbar.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/NumberText.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CStationOffsetToolbar, CXGToolbar)

namespace {

// Compute clears and resets the sketch under this one name, so both calls must use the same key or
// an old preview would stay on the map.
constexpr const char* kStationOffsetSketch = "offset";

// Builds the control set in memory. The positions are provisional: Setup attaches the member
// controls by ID and fills the mode list, and Layout then moves everything. An ID used in Setup
// needs an item here, or its control has no window to attach to.
DialogTemplate MakeStationOffsetToolbarTemplate()
{
    using B = CStationOffsetToolbar;
    DialogTemplate t;
    t.id = B::IDD;
    t.cx = 200;
    t.cy = 70;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = BS_OWNERDRAW | WS_TABSTOP;
    // Placed by the paint handler.
    t.AddItem("Static", "Mode", B::IdModeLabel, 1, 1, 20, 10, SS_LEFT);
    t.AddItem("ComboBox", "", B::IdMode, 22, 1, 50, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Button", "", B::IdSelectLine, 1, 14, 70, 12, button);
    t.AddItem("Button", "", B::IdSwitchDirection, 1, 27, 70, 12, button);
    t.AddItem("Button", "", B::IdSave, 1, 40, 34, 14, button);
    t.AddItem("Button", "", B::IdClose, 36, 40, 34, 14, button);
    t.AddItem("Static", "Offset Pnt", B::IdPointLabel, 75, 1, 35, 10, SS_LEFT);
    t.AddItem("Edit", "", B::IdPoint, 112, 1, 80, 12, edit);
    t.AddItem("Static", "Start Stn", B::IdStartLabel, 75, 14, 35, 10, SS_LEFT);
    t.AddItem("Edit", "", B::IdStart, 112, 14, 80, 12, edit);
    t.AddItem("Static", "Station", B::IdStationLabel, 75, 27, 35, 10, SS_LEFT);
    t.AddItem("Edit", "", B::IdStation, 112, 27, 80, 12, edit);
    t.AddItem("Static", "Offset", B::IdOffsetLabel, 75, 40, 35, 10, SS_LEFT);
    t.AddItem("Edit", "", B::IdOffset, 112, 40, 80, 12, edit);
    // Plain radio buttons, not automatic ones: Windows does not move the check mark on a click.
    // OnSide sets m_side and UpdateRadios draws the marks from it, so the member and the screen
    // cannot drift apart.
    t.AddItem("Button", "Left", B::IdLeft, 75, 55, 30, 10, BS_RADIOBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Right", B::IdRight, 110, 55, 30, 10, BS_RADIOBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Both", B::IdBoth, 145, 55, 30, 10, BS_RADIOBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeStationOffsetToolbarTemplate);

// Gives null when there is no application object, as can happen while the program starts or ends,
// so callers test the result before they use it.
CFigureDatabase* StationOffsetFigures() { return GetApp() != nullptr ? GetApp()->GetFigureDatabase() : nullptr; }

// Turns the text of a station or offset box into a number. Empty text, or no units settings, gives
// the no-value mark rather than zero, so that Compute can tell an empty box from a typed 0.
double ParseStationText(const CString& text)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || text.IsEmpty())
        return cogo_no_value;
    // Plus signs are dropped wherever they stand, because a station may be typed with one as a
    // separator: 12+50.5 is parsed as 1250.5.
    CString plain;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != '+')
            plain += text[i];
    return units->ParseDistance(plain, 0, 0);
}

// Of two crossings the one nearer to `near` (the second on a tie).
void NearerCrossing(double xa, double ya, double xb, double yb, const cogo_point_rec& near, cogo_point_rec* out)
{
    // A line that touches the circle (a tangent joint, the usual case) is
    // met twice at nearly one place, each badly placed along the line; the
    // midpoint, the foot from the centre, is where it touches.
    if (std::hypot(xa - xb, ya - yb) < 0.001) {
        out->east = (xa + xb) / 2.0;
        out->north = (ya + yb) / 2.0;
        return;
    }
    // Only the east and north of the output are written here, as in the touching case above; its
    // other fields stay as the caller left them.
    const double da = std::hypot(xa - near.east, ya - near.north);
    const double db = std::hypot(xb - near.east, yb - near.north);
    out->east = da < db ? xa : xb;
    out->north = da < db ? ya : yb;
}

} // namespace

BEGIN_MESSAGE_MAP(CStationOffsetToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CStationOffsetToolbar::IdSave, OnUpdateSolution)
ON_UPDATE_COMMAND_UI(CStationOffsetToolbar::IdSwitchDirection, OnUpdateSolution)
ON_UPDATE_COMMAND_UI(CStationOffsetToolbar::IdClose, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CStationOffsetToolbar::IdSelectLine, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CStationOffsetToolbar::IdLeft, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CStationOffsetToolbar::IdRight, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CStationOffsetToolbar::IdBoth, OnUpdateOwnState)
END_MESSAGE_MAP()

CStationOffsetToolbar::CStationOffsetToolbar() : CLandXmlElement(nullptr)
{
    cogotool::RegisterCogoToolPictures();
    cogo_point_init(&m_result);
    cogo_point_init(&m_linePoint);
    // The working alignment hangs under the project's road sets, as any
    // alignment does, but is never entered in them: no save writes it.
    m_alignment = std::make_unique<CAlignment>(theLandXmlDocument.GetAlignmentCollection());
}

CStationOffsetToolbar::~CStationOffsetToolbar()
{
    FreeOffsetLines();
}

// An ID that is none of the three value boxes gives the point box, so a wrong ID is not reported
// to the caller.
CPointIdEdit& CStationOffsetToolbar::GetBox(UINT id)
{
    switch (id) {
    case IdStart: return m_startBox;
    case IdStation: return m_stationBox;
    case IdOffset: return m_offsetBox;
    default: return m_pointBox;
    }
}

// Runs at each start of the tool. The controls are attached on the first call that finds a window,
// and m_initialised guards against attaching them twice; the part after that block takes over the
// new line and point every time.
void CStationOffsetToolbar::Setup(FigureRecord* line, CCgPoint* point)
{
    if (m_initialised == 0 && GetSafeHwnd() != nullptr) {
        struct Button {
            CToolButton* button;
            UINT id;
            UINT icon;
            const char* text;
            UINT textId;
        };
        // An entry with icon 0 shows its text instead of a picture; the loop below chooses between
        // SetIconId and SetWindowText by that field.
        const Button buttons[] = {
            { &m_selectLine, IdSelectLine, 0, "Select Line", 30700 },
            { &m_switch, IdSwitchDirection, 0, "Switch Direction", 30701 },
            { &m_save, IdSave, 559, "Save", 30702 },
            { &m_close, IdClose, 593, "Close", 30703 },
        };
        for (const Button& b : buttons) {
            b.button->SubclassDlgItem(b.id, this);
            b.button->Configure(this, b.id, b.icon, LoadStr(b.textId, b.text).c_str(), FALSE, FALSE, 0, FALSE);
            if (b.icon != 0)
                b.button->SetIconId(b.icon);
            else
                b.button->SetWindowText(LoadStr(b.textId, b.text));
        }
        m_modeList.SubclassDlgItem(IdMode, this);
        m_modeList.ResetContent();
        m_modeList.AddItem(LoadStr(30704, "Offset Pnt"), ModeOffsetPoint);
        m_modeList.AddItem(LoadStr(30705, "Station Pnt"), ModeStationPoint);
        m_modeList.AddItem(LoadStr(30706, "Line"), ModeLine);
        for (auto [box, id] : { std::pair<CPointIdEdit*, UINT> { &m_startBox, IdStart }, { &m_stationBox, IdStation },
                 { &m_offsetBox, IdOffset }, { &m_pointBox, IdPoint } })
            box->SubclassDlgItem(id, this);
        for (auto [label, id] : { std::pair<CStatic*, UINT> { &m_modeLabel, IdModeLabel }, { &m_startLabel, IdStartLabel },
                 { &m_stationLabel, IdStationLabel }, { &m_offsetLabel, IdOffsetLabel }, { &m_pointLabel, IdPointLabel } })
            label->SubclassDlgItem(id, this);
        m_left.SubclassDlgItem(IdLeft, this);
        m_right.SubclassDlgItem(IdRight, this);
        m_both.SubclassDlgItem(IdBoth, this);
        m_pointBox.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew,
            this);
        for (CPointIdEdit* box : { &m_startBox, &m_stationBox, &m_offsetBox })
            box->SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance, this);
        m_escapeCommand = IdClose;
        // Must be set before ApplyMode is called: ApplyMode, RefreshFields and UpdateRadios leave
        // the controls alone while this flag is zero, and the first display would show none of the
        // mode's settings.
        m_initialised = 1;
        m_modeList.SelectValue(m_mode, 1);
        ApplyMode(m_mode);
    }
    m_keyboardHandling = 1;
    m_chosen = point;
    if (point != nullptr) {
        // The name goes in before ApplyMode, which runs RefreshFields: that looks the text up and
        // lets go of m_chosen when the text is empty or names no point.
        m_pointText = point->GetName();
        m_modeList.SelectValue(ModeStationPoint, 1);
        ApplyMode(ModeStationPoint);
    } else {
        m_pointText.Empty();
    }
    m_line = line;
    m_splineWarned = 0;
    // Without a line the old values have no meaning, so all three go back to zero. With the point
    // text emptied, the RefreshFields below lets go of the chosen point as well.
    if (line == nullptr) {
        m_offset = 0.0;
        m_startStation = 0.0;
        m_station = 0.0;
        m_pointText.Empty();
    }
    RebuildAlignment();
    m_layoutNeeded = 1;
    RefreshFields();
}

// Empties the working alignment and fills it again from the nodes of m_line, so it holds at most
// one geometry, and none when there is no line. It has to run after any change to the line's nodes
// or their order, since the alignment is built from them here.
void CStationOffsetToolbar::RebuildAlignment()
{
    // A new project replaces the road sets; the alignment follows.
    m_alignment->SetParent(theLandXmlDocument.GetAlignmentCollection());
    CCoordgeomCollection* geometries = m_alignment->GetCoordGeomCollection();
    geometries->DeleteAll();
    m_alignment->SetStaStart(m_startStation);
    if (m_line != nullptr) {
        auto* geometry = new CCoordGeom(geometries);
        geometries->AddTail(geometry);
        geometry->AddFromFigure(m_line->first_node);
    }
}

void CStationOffsetToolbar::ForgetProject()
{
    // The frame lets go of the picks itself.
    FreeOffsetLines();
    // The line and point are dropped before RefreshFields runs, because that ends in Compute. With
    // m_line null, LineStillStored returns false quietly instead of reporting a lost line.
    m_line = nullptr;
    m_chosen = nullptr;
    m_solutionValid = 0;
    m_pointText.Empty();
    m_offset = m_station = m_startStation = 0.0;
    m_alignment->GetCoordGeomCollection()->DeleteAll();
    if (m_initialised != 0)
        RefreshFields();
}

// Tells whether m_line may still be used, and must be asked before the line's nodes are read. When
// the line is gone it clears m_line, empties the alignment and tells the user, so the next call
// returns false at once without repeating the message.
bool CStationOffsetToolbar::LineStillStored()
{
    if (m_line == nullptr)
        return false;
    // A segment or a line defined by points is the line chooser's own
    // figure, never entered in the figures table: it stays until let go.
    CMainFrame* frame = GetAppMainFrame();
    if (CSelectLineToolbar* chooser = frame != nullptr ? frame->GetSelectLineToolbar() : nullptr;
        chooser != nullptr && chooser->HoldsLine(m_line))
        return true;
    CFigureDatabase* figures = StationOffsetFigures();
    // The loop compares addresses only and does not read through m_line, which may point to a
    // figure that has already been deleted.
    for (FigureRecord* figure = figures != nullptr ? figures->GetFirstFigure() : nullptr; figure != nullptr;
         figure = figure->next)
        if (figure == m_line)
            return true;
    // The line was deleted while the tool held it.
    m_line = nullptr;
    RebuildAlignment();
    CMessageDlg(LoadStr(30707, "Station/Offset")).ShowOk(LoadStr(30708, "The line no longer exists. Select a line."));
    return false;
}

// Called from Compute after LineStillStored has returned true, since m_line is used here without a
// test. It ends with a full rebuild, so every Compute on an open tool stations the line as its
// points stand now.
void CStationOffsetToolbar::FollowLinePoints()
{
    // A project figure's nodes follow their points as they are rewritten;
    // a line the chooser made holds copies of them, taken again here.
    CMainFrame* frame = GetAppMainFrame();
    CSelectLineToolbar* chooser = frame != nullptr ? frame->GetSelectLineToolbar() : nullptr;
    CFigureDatabase* figures = StationOffsetFigures();
    if (figures != nullptr && chooser != nullptr && chooser->HoldsLine(m_line))
        figures->RefreshOwnFigure(m_line);
    RebuildAlignment();
}

// Copies texts only. The numbers change later, and only for a box that BoxEdited reports as
// changed, so reading all four boxes at once does no harm to the other values.
void CStationOffsetToolbar::ReadBoxes()
{
    if (m_initialised == 0)
        return;
    m_startText = cogotool::BoxText(m_startBox);
    m_stationText = cogotool::BoxText(m_stationBox);
    m_offsetText = cogotool::BoxText(m_offsetBox);
    m_pointText = cogotool::BoxText(m_pointBox);
}

bool CStationOffsetToolbar::BoxEdited(const CPointIdEdit& box, double value, int station)
{
    // The box shows the value rounded: left unedited, it keeps its digits.
    CUnitsSettings* units = GetAppUnitsSettings();
    // The station flag must match the one RefreshFields formats with, 1 for stations and 0 for
    // offsets, or an untouched box would look edited. For example, 10.12345 shown as 10.123 stays
    // 10.12345 when the box is left unchanged. Without units settings the box counts as edited.
    return units == nullptr || box.IsEditedFrom(units->FormatDistance(value, station, 0, 0, -1));
}

// Goes from numbers to texts to boxes, then settles the side and recomputes. Because it ends in
// Compute, Compute itself must not call it; it writes its two result boxes directly instead.
void CStationOffsetToolbar::RefreshFields()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units != nullptr) {
        m_startText = units->FormatDistance(m_startStation, 1, 0, 0, -1);
        m_stationText = units->FormatDistance(m_station, 1, 0, 0, -1);
        m_offsetText = units->FormatDistance(m_offset, 0, 0, 0, -1);
        CCgPoint* point = nullptr;
        // The text is looked up afresh on each refresh. If it no longer names a point, both the
        // text and m_chosen are dropped, so Compute does not go on using a point that cannot be
        // found.
        if (m_pointText.IsEmpty() || units->LookupPoint(m_pointText, &point, 0) == 0 || point == nullptr) {
            m_pointText.Empty();
            m_chosen = nullptr;
        }
    }
    if (m_initialised != 0) {
        cogotool::WriteValueBox(m_startBox, m_startText);
        cogotool::WriteValueBox(m_stationBox, m_stationText);
        cogotool::WriteValueBox(m_offsetBox, m_offsetText);
        cogotool::WriteValueBox(m_pointBox, m_pointText);
    }
    // Comes before Compute, which reads m_side: UpdateRadios may first turn Both into Left.
    UpdateRadios();
    Compute(0);
}

void CStationOffsetToolbar::UpdateRadios()
{
    // Both sides at once make sense for whole lines only, so leaving line mode with Both chosen
    // falls back to Left. This stands before the test for controls because m_side must be valid
    // even when there is nothing to draw.
    if (m_mode != ModeLine && m_side == SideBoth)
        m_side = SideLeft;
    if (m_initialised == 0)
        return;
    m_left.SetCheck(m_side == SideLeft ? BST_CHECKED : BST_UNCHECKED);
    m_right.SetCheck(m_side == SideRight ? BST_CHECKED : BST_UNCHECKED);
    m_both.SetCheck(m_side == SideBoth ? BST_CHECKED : BST_UNCHECKED);
}

// Shows the controls of the new mode, converts the offset where the sign convention changes, and
// then recomputes. The argument is the new mode while m_mode still holds the old one, and the
// conversion below needs both; m_mode is set only after it.
void CStationOffsetToolbar::ApplyMode(int mode)
{
    if (m_initialised != 0) {
        const bool offsetPoint = mode == ModeOffsetPoint, stationPoint = mode == ModeStationPoint,
                   lineMode = mode == ModeLine;
        auto show = [](CWnd& control, bool on) { control.ShowWindow(on ? SW_SHOW : SW_HIDE); };
        for (CWnd* control : std::initializer_list<CWnd*> { &m_startLabel, &m_startBox, &m_stationLabel, &m_stationBox })
            show(*control, !lineMode);
        show(m_offsetLabel, true);
        show(m_offsetBox, true);
        show(m_pointLabel, stationPoint);
        show(m_pointBox, stationPoint);
        show(m_left, !stationPoint);
        show(m_right, !stationPoint);
        show(m_both, lineMode);
        // In this mode the station and offset are results worked out from the chosen point, so
        // they are shown but not typed. OnCommand skips the same two boxes when they lose the
        // focus.
        m_stationBox.SetReadOnly(stationPoint ? TRUE : FALSE);
        m_offsetBox.SetReadOnly(stationPoint ? TRUE : FALSE);
        (void)offsetPoint;
    }
    if (mode == ModeOffsetPoint && m_mode == ModeStationPoint) {
        // The signed offset found becomes a side and a size: the side its
        // box shows, so one that shows as zero is on the right. Its value
        // is kept, and the point placed is the one found.
        CUnitsSettings* units = GetAppUnitsSettings();
        CString shown = units != nullptr && cogo_is_valid(m_offset)
            ? units->FormatDistance(m_offset, 0, 0, 0, -1)
            : CString();
        // An offset of -2.5 becomes Left with 2.5, and Compute negates it again for the left side,
        // so the point lands where it was found. A tiny -0.0004 that shows as zero goes on the
        // right with its sign kept, which again gives the same place.
        if (!TakeSignOfShownValue(shown)) {
            m_side = SideRight;
        } else {
            m_side = SideLeft;
            m_offset = -m_offset;
        }
        // When the chosen point had no offset, the new mode starts at zero; the no-value mark
        // would leave the box empty and place nothing.
        if (!cogo_is_valid(m_offset))
            m_offset = 0.0;
        UpdateRadios();
    }
    m_mode = mode;
    m_splineWarned = 0;
    m_layoutNeeded = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    RefreshFields();
    // Focus on the point box makes OnCommand register this tool bar as the pick listener, so a
    // point can be picked in the map straight after the mode is chosen.
    if (mode == ModeStationPoint && m_initialised != 0)
        m_pointBox.SetFocus();
}

void CStationOffsetToolbar::OnModeChanged()
{
    // Has to come before ApplyMode, which may start picking again by focusing the point box; in
    // the other order the new listener would be cleared at once.
    CancelPicking();
    // The range test relies on the three modes being consecutive with ModeLine last; a value
    // outside them leaves the mode as it is.
    const int value = m_modeList.GetSelectedValue();
    if (value >= ModeOffsetPoint && value <= ModeLine)
        ApplyMode(value);
}

void CStationOffsetToolbar::OnSide(int side)
{
    CancelPicking();
    m_side = side == SideBoth && m_mode != ModeLine ? SideLeft : side;
    UpdateRadios();
    Compute(0);
}

// Clears the old result and sketch, then solves for the current mode if the tool is open and has a
// line. A nonzero argument means the tool is closing: previews are removed and nothing new is
// worked out. It can be called at any time, since a missing model, frame or line just leaves no
// solution.
void CStationOffsetToolbar::Compute(int closing)
{
    // Reset first, so that every path that finds nothing ends with Save disabled in UpdateButtons.
    m_solutionValid = 0;
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr)
        model->ClearSketch(kStationOffsetSketch);
    // The offset lines are previews of the open tool: they go when it
    // closes, not when the tool bar object does.
    if (closing != 0)
        FreeOffsetLines();
    CMainFrame* frame = GetAppMainFrame();
    // The line test below runs only when this holds, so a closed tool does not bring up the
    // message about a lost line.
    const bool open = closing == 0 && frame != nullptr && frame->GetToolbarMode() == 12;
    SceneKey sketch = kSceneNoKey;
    if (open && LineStillStored()) {
        FollowLinePoints();
        // Stations and offsets along the line are ground values, as the
        // figure library's offset lines and Line Staking take them: the
        // line is stationed on the ground from its start station, and an
        // offset is laid out on the grid (and shown on the ground) through
        // the library's one conversion between the two.
        m_alignment->SetGridPerStation(cogo_ground_to_grid(1.0));
        if (model != nullptr) {
            sketch = model->ResetSketch(kStationOffsetSketch);
            const SceneKey lineSegment = model->CreateStyledSubsegment(sketch, 1, "----", 2);
            if (CFigureDatabase* figures = StationOffsetFigures())
                figures->DrawFigure(m_line, lineSegment, true);
        }
        if (m_mode == ModeOffsetPoint) {
            // Left offsets are negative. If one ground unit is 0.9996 grid units, a typed 10 on
            // the left gives -9.996 here. The value is worked out before the validity test but
            // used only after that test has passed.
            const double signedOffset = cogo_ground_to_grid(m_side == SideLeft ? -m_offset : m_offset);
            cogo_point_init(&m_result);
            cogo_point_init(&m_linePoint);
            // An empty box (the no-value mark) places nothing.
            if (cogo_is_valid(m_station) && cogo_is_valid(m_offset)
                && m_alignment->PointAtStation(&m_result, m_station, signedOffset, 0) != 0
                && m_alignment->PointAtStation(&m_linePoint, m_station, 0.0, 0) != 0) {
                if (model != nullptr) {
                    model->InsertStyledLine(sketch, &m_linePoint, &m_result, 1, "----", 1, 0);
                    model->InsertSketchMarker(sketch, &m_result, 5, "(*)", 4, 3, 3);
                }
                m_solutionValid = 1;
            }
        } else if (m_mode == ModeStationPoint) {
            // The two records swap roles against the other point mode: here m_result is the known
            // point and m_linePoint, its foot on the line, is the result. OnSave picks the record
            // to store by the same rule.
            cogo_point_init(&m_result);
            cogo_point_init(&m_linePoint);
            if (m_chosen != nullptr) {
                m_chosen->ToCogoPoint(&m_result);
                if (model != nullptr)
                    model->InsertSketchMarker(sketch, &m_result, 5, "(*)", 4, 3, 1);
                double station = cogo_no_value, offset = cogo_no_value;
                // The alignment gives the offset on the grid, and it is converted to ground only
                // when one was found, so that the no-value mark is not scaled into something that
                // looks like a number.
                const int found = m_alignment->StationOffsetAtPoint(&station, &offset, &m_result, 0);
                if (found != 0)
                    offset = cogo_grid_to_ground(offset);
                m_station = station;
                m_offset = offset;
                if (found != 0 && m_alignment->PointAtStation(&m_linePoint, station, 0.0, 0) != 0) {
                    if (model != nullptr) {
                        model->InsertStyledLine(sketch, &m_linePoint, &m_result, 1, "----", 1, 0);
                        model->InsertSketchMarker(sketch, &m_linePoint, 5, "(*)", 4, 3, 3);
                    }
                    // The boxes are written here and not through RefreshFields, which would call
                    // Compute again without end.
                    if (CUnitsSettings* units = GetAppUnitsSettings(); units != nullptr && m_initialised != 0) {
                        m_stationText = units->FormatDistance(station, 1, 0, 0, -1);
                        m_offsetText = units->FormatDistance(offset, 0, 0, 0, -1);
                        cogotool::WriteValueBox(m_stationBox, m_stationText);
                        cogotool::WriteValueBox(m_offsetBox, m_offsetText);
                    }
                    m_solutionValid = 1;
                } else if (m_initialised != 0) {
                    // No part of the line covers the point: the boxes hold
                    // no station or offset, never an earlier point's.
                    m_stationText.Empty();
                    m_offsetText.Empty();
                    cogotool::WriteValueBox(m_stationBox, m_stationText);
                    cogotool::WriteValueBox(m_offsetBox, m_offsetText);
                }
            }
        } else {
            m_solutionValid = BuildOffsetLines();
            // Drawing goes by which lines exist, while saving goes by m_solutionValid.
            if (model != nullptr && (m_leftLine != nullptr || m_rightLine != nullptr)) {
                const SceneKey offsets = model->CreateStyledSubsegment(sketch, 3, "----", 1);
                if (CFigureDatabase* figures = StationOffsetFigures())
                    for (FigureRecord* line : { m_leftLine, m_rightLine })
                        if (line != nullptr)
                            figures->DrawFigure(line, offsets, false);
            }
        }
    }
    UpdateButtons();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// ---- offset lines ---------------------------------------------------------------------------

void CStationOffsetToolbar::FreeOffsetLines()
{
    // The lines were never entered in the figures database, so they need
    // none to go: at exit the application lets go of its database before
    // its tool bars are destroyed. Nodes and figures are calloc'd blocks.
    CFigureDatabase* figures = StationOffsetFigures();
    // The loop takes the addresses of the members so that each pointer can be cleared after its
    // line is freed; a second call, such as the one from the destructor, then finds nothing to
    // free.
    for (FigureRecord** line : { &m_leftLine, &m_rightLine }) {
        if (*line != nullptr && figures != nullptr) {
            figures->DeleteFigure(*line, false);
        } else if (*line != nullptr) {
            for (FigureNode* node = (*line)->first_node; node != nullptr;) {
                // The link is read before the node is freed, since the node's memory may not be
                // touched afterwards.
                FigureNode* next = node->next;
                std::free(node);
                node = next;
            }
            std::free(*line);
        }
        *line = nullptr;
    }
}

// Replaces both preview lines by new ones for the current side and offset. The result is nonzero
// when at least one line exists and the solution flag for the chosen sides holds; for Both, each
// side's flag must be set.
int CStationOffsetToolbar::BuildOffsetLines()
{
    FreeOffsetLines();
    if (m_line == nullptr)
        return 0;
    if (CFigureDatabase::HasSplineNodes(m_line)) {
        // Spline runs have no offset construction here; said once per line
        // and mode change, not at every typed value.
        if (m_splineWarned == 0) {
            // Set before the message is shown, so a recomputation while it is on the screen does
            // not show it again. Setup and ApplyMode reset the flag.
            m_splineWarned = 1;
            CMessageDlg(LoadStr(30707, "Station/Offset"))
                .ShowOk(LoadStr(30709, "Lines with spline segments cannot be offset."));
        }
        return 0;
    }
    int solution = 1;
    // The offset is passed as a signed ground value, negative for the left line, as the figure
    // library takes it. The grid conversion in Compute is for the alignment only.
    if (m_side == SideLeft || m_side == SideBoth)
        m_leftLine = BuildOffsetLine(-m_offset, &solution);
    if (m_side == SideRight || m_side == SideBoth) {
        int right = 1;
        m_rightLine = BuildOffsetLine(m_offset, &right);
        solution = m_side == SideBoth ? (solution != 0 && right != 0 ? 1 : 0) : right;
    }
    return (m_leftLine != nullptr || m_rightLine != nullptr) ? solution : 0;
}

// Copies the source line node by node and then moves the copy's nodes by d, positive to the right:
// first point, joints, end point, and the through points of three-point arcs. The source is only
// read. The caller owns the returned figure, which is not entered in the figures table; null means
// no database, fewer than two nodes or a failed allocation.
FigureRecord* CStationOffsetToolbar::BuildOffsetLine(double d, int* solution)
{
    CFigureDatabase* figures = StationOffsetFigures();
    if (figures == nullptr || m_line->first_node == nullptr || m_line->first_node->next == nullptr)
        return nullptr;
    const bool closed = CFigureDatabase::IsFigureClosed(m_line);
    FigureRecord* copy = figures->NewFigure();
    if (copy == nullptr)
        return nullptr;
    FigureNode* last = nullptr;
    for (const FigureNode* node = m_line->first_node; node != nullptr; node = node->next) {
        FigureNode* made = figures->NewNode(&node->point, node->node_type);
        if (made == nullptr) {
            // Each node is linked to the copy as soon as it is made, so deleting the copy here
            // also reaches the nodes made so far.
            figures->DeleteFigure(copy, false);
            return nullptr;
        }
        made->node_type = node->node_type;
        made->figure = copy;
        if (node->node_type == FigureNodeStraight || node->node_type == FigureNodeOnArc) {
            // These nodes will lie at new places, so the copy must not carry the names, codes or
            // links of the source's points. StoreOffsetLine gives them new IDs when the line is
            // saved.
            made->point.link = 0;
            made->point.status = 0;
            std::memset(made->point.id, 0, sizeof made->point.id);
            std::memset(made->point.code, 0, sizeof made->point.code);
        }
        made->previous = last;
        if (last != nullptr)
            last->next = made;
        else
            copy->first_node = made;
        last = made;
        ++copy->node_count;
    }
    // Segment starts of the source line, in order, with the copy's nodes.
    std::vector<const FigureNode*> starts;
    for (const FigureNode* node = m_line->first_node; node != nullptr; node = CFigureDatabase::GetNextSegmentStart(node))
        starts.push_back(node);
    // Walks both node lists in step, so the third node of the source gives the third of the copy.
    // This holds because the copy has one node for each source node in the same order; adding or
    // skipping nodes in the copying loop would break it.
    auto copyOf = [&](const FigureNode* source) {
        FigureNode* c = copy->first_node;
        for (const FigureNode* s = m_line->first_node; s != source && c != nullptr; s = s->next)
            c = c->next;
        return c;
    };
    auto throughPoint = [&](const FigureNode* segment) {
        // The through point of a three-point arc moves out at its own station.
        if (CFigureDatabase::GetSegmentType(segment) != FigureNodeOnArc)
            return;
        double station = 0.0, offset = 0.0;
        cogo_point_rec foot, at;
        cogo_point_init(&foot);
        cogo_point_init(&at);
        // The through point's station is found on the source arc, and the point at that station
        // with offset d becomes the new one. The source is used throughout, so it does not matter
        // which copied nodes have been moved already.
        if (CFigureDatabase::StationOffsetOnSegment(segment, segment->next->point, &station, &offset, &foot)
            && CFigureDatabase::PointAtStationOnSegment(segment, station, d, &at)) {
            FigureNode* target = copyOf(segment->next);
            target->point.east = at.east;
            target->point.north = at.north;
        }
    };
    // The first point.
    if (closed && starts.size() > 1) {
        // On a closed line the first node is also a joint, between the last segment and the first,
        // so it is placed by Corner instead of by a plain offset of the first segment.
        Corner(starts.back(), starts.front(), d, copy->first_node);
    } else {
        cogo_point_rec at;
        cogo_point_init(&at);
        if (CFigureDatabase::PointAtStationOnSegment(starts.front(), 0.0, d, &at)) {
            copy->first_node->point.east = at.east;
            copy->first_node->point.north = at.north;
        }
    }
    throughPoint(starts.front());
    int result = 1;
    // Joint i lies between segments i and i + 1 and is the start node of the latter. Three
    // segments therefore have two inner joints, handled for i = 0 and 1; the two ends of the line
    // are treated separately.
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        result = Corner(starts[i], starts[i + 1], d, copyOf(starts[i + 1]));
        throughPoint(starts[i + 1]);
    }
    // The end point.
    FigureNode* end = CFigureDatabase::GetLastNode(copy);
    if (closed) {
        // The end takes the first node's exact coordinates, so the copy closes without a gap.
        // StoreOffsetLine relies on this when it ends a closed figure on its first point.
        end->point.east = copy->first_node->point.east;
        end->point.north = copy->first_node->point.north;
    } else {
        cogo_point_rec at;
        cogo_point_init(&at);
        if (CFigureDatabase::PointAtStationOnSegment(
                starts.back(), CFigureDatabase::GetSegmentLength(starts.back(), true), d, &at)) {
            end->point.east = at.east;
            end->point.north = at.north;
        }
    }
    *solution = result;
    return copy;
}

// Places the joint where the offset copies of two neighbouring segments meet. It returns 0 and
// leaves the joint where it was when there is no joint node or an offset end cannot be worked out.
// Only east and north of the joint are changed.
int CStationOffsetToolbar::Corner(const FigureNode* a, const FigureNode* b, double d, FigureNode* joint)
{
    if (joint == nullptr)
        return 0;
    cogo_point_rec a0, a1, b0, b1;
    for (cogo_point_rec* p : { &a0, &a1, &b0, &b1 })
        cogo_point_init(p);
    if (!CFigureDatabase::PointAtStationOnSegment(a, 0.0, d, &a0)
        || !CFigureDatabase::PointAtStationOnSegment(a, CFigureDatabase::GetSegmentLength(a, true), d, &a1)
        || !CFigureDatabase::PointAtStationOnSegment(b, 0.0, d, &b0)
        || !CFigureDatabase::PointAtStationOnSegment(b, CFigureDatabase::GetSegmentLength(b, true), d, &b1))
        return 0;
    const int typeA = CFigureDatabase::GetSegmentType(a), typeB = CFigureDatabase::GetSegmentType(b);
    const bool arcA = typeA >= 1 && typeA <= 3, arcB = typeB >= 1 && typeB <= 3;
    cogo_point_rec at = joint->point;
    cogo_point_rec centre;
    cogo_point_init(&centre);
    double xa = 0, ya = 0, xb = 0, yb = 0;
    if (arcA) {
        // The offset end of the first arc is the starting choice. It stands when an arc follows,
        // or when the straight does not cross the circle; a straight that does cross it replaces
        // this by the crossing nearer to that end.
        at.east = a1.east;
        at.north = a1.north;
        if (typeB == FigureNodeStraight && CFigureDatabase::GetSegmentArcCentre(a, &centre)
            && CUnitsSettings::IntersectLineCircle(b0.east, b0.north, b1.east, b1.north, centre.east, centre.north,
                   std::hypot(a1.east - centre.east, a1.north - centre.north), &xa, &ya, &xb, &yb)
                != 0)
            NearerCrossing(xa, ya, xb, yb, a1, &at);
    } else if (arcB) {
        // The mirrored case: the joint starts from the beginning of the offset arc, and the
        // circle's radius is the distance from the centre to that point. An arc of radius 100
        // moved outwards by 5 is thus crossed at radius 105.
        at.east = b0.east;
        at.north = b0.north;
        if (typeA == FigureNodeStraight && CFigureDatabase::GetSegmentArcCentre(b, &centre)
            && CUnitsSettings::IntersectLineCircle(a0.east, a0.north, a1.east, a1.north, centre.east, centre.north,
                   std::hypot(b0.east - centre.east, b0.north - centre.north), &xa, &ya, &xb, &yb)
                != 0)
            NearerCrossing(xa, ya, xb, yb, b0, &at);
    } else if (CUnitsSettings::IntersectLines(
                   a0.east, a0.north, a1.east, a1.north, b0.east, b0.north, b1.east, b1.north, &xa, &ya)
        != 0) {
        // For example, one segment runs north from (0, 0) to (0, 100) and the next east to (50,
        // 100), as east and north, with d = 5. The offset lines are east = 5 and north = 95, so
        // the joint is (5, 95).
        at.east = xa;
        at.north = ya;
    } else {
        // Lines that do not cross, such as two segments in one straight run, have no corner to
        // find; the offset end of the first segment is then the joint.
        at.east = a1.east;
        at.north = a1.north;
    }
    joint->point.east = at.east;
    joint->point.north = at.north;
    return 1;
}

// ---- saving ---------------------------------------------------------------------------------

void CStationOffsetToolbar::OnSave()
{
    CancelPicking();
    // What is stored is what the line gives now: a point of it may have
    // moved since the values were last worked out.
    Compute(0);
    // Tested after the fresh Compute, which may have found that the line was deleted or that the
    // point is no longer covered.
    if (m_solutionValid == 0)
        return;
    if (m_mode == ModeOffsetPoint || m_mode == ModeStationPoint) {
        // The stored record is whichever point was worked out: the offset point in one mode, the
        // foot on the line in the other. Its link, status and ID are cleared so that it is stored
        // as a new point.
        cogo_point_rec record = m_mode == ModeOffsetPoint ? m_result : m_linePoint;
        record.link = 0;
        record.status = 0;
        std::memset(record.id, 0, sizeof record.id);
        // A calculated point, recorded in the raw file as every stored
        // point is, so that a project rebuilt from it has the point.
        CDlgEditPnts dialog(nullptr);
        if (dialog.StorePoint(&record, CDlgEditPnts::FlagCalculated, nullptr, nullptr, CString()) == IDOK)
            dialog.WriteStoredRecord(&record);
        return;
    }
    CWaitCursor wait;
    CKestrelwickApp* app = GetApp();
    // Set back to 1 after the records are written; there is no return between the two calls, and
    // an early exit added there would have to restore it.
    if (app != nullptr)
        app->SetReady(0);
    const bool closed = CFigureDatabase::IsFigureClosed(m_line);
    // Both lines are stored all or none: when the raw records of their
    // points cannot be written, the points and the lines are taken back.
    CPointStoreAction action;
    action.Begin();
    // Gathers the points of both lines in the order they are stored. The raw records are written
    // from this list in one go at the end, which lets the action take everything back if that
    // fails.
    std::vector<cogo_point_rec> stored;
    for (FigureRecord* line : { m_leftLine, m_rightLine })
        if (line != nullptr)
            StoreOffsetLine(line, closed, action, stored);
    action.WriteRecords([&stored](CRawFile* raw) {
        for (const cogo_point_rec& record : stored)
            raw->WriteStorePoint(&record);
    });
    if (app != nullptr)
        app->SetReady(1);
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// Stores the nodes of one preview line as points and builds a new figure from them. Straight and
// on-arc nodes become stored points, while arc centres go to the figure alone. Points and the new
// figure are reported to the action as they are made, so that they can be taken back.
void CStationOffsetToolbar::StoreOffsetLine(
    FigureRecord* line, bool closed, CPointStoreAction& action, std::vector<cogo_point_rec>& stored)
{
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = StationOffsetFigures();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CSetupManager* setup = app != nullptr ? app->GetSetupManager() : nullptr;
    if (figures == nullptr || points == nullptr || setup == nullptr)
        return;
    fcf_feature_rec* code = app->GetCurrentFeatureCode();
    FigureRecord* made = nullptr;
    cogo_point_rec firstRecord;
    cogo_point_init(&firstRecord);
    for (const FigureNode* node = line->first_node; node != nullptr; node = node->next) {
        cogo_point_rec record = node->point;
        const int type = node->node_type;
        if (type == FigureNodeStraight || type == FigureNodeOnArc) {
            if (node->next == nullptr && made != nullptr && closed) {
                // The last node of a closed line reuses the first record with its ID, so no second
                // point is stored at the same place. A square with five nodes, the last equal to
                // the first, stores four points and adds five nodes to the figure.
                record = firstRecord;
            } else {
                char id[sizeof record.id] = {};
                setup->GetCurrentPointId(id);
                std::memcpy(record.id, id, sizeof record.id);
                record.link = 0;
                record.status = 0;
                // Announced before the store, so the action knows the state from before it; a
                // refused store is withdrawn by ForgetLastPoint.
                action.TakePoint(*points, record.id);
                if (points->StorePoint(&record, 0, 1, 6, 0, 0, 0, 0, 0, 1) == 0) {
                    // A node the point database refuses ends the line here
                    // with its message: a node must not name another point.
                    action.ForgetLastPoint();
                    return;
                }
                stored.push_back(record);
                // Done only after a successful store, so a refused point does not use up its ID.
                setup->SetNextPointIdText(CString(id));
            }
        }
        // Both kinds of arc centre give the same command; the last argument of the call below, 1
        // for a major arc, keeps them apart.
        const int command = type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor ? LineCommandArcByCentre
            : type == FigureNodeOnArc                                                       ? LineCommandArcThroughPoint
                                                                                            : LineCommandStraight;
        FigureRecord* result = figures->AddPointToFigure(
            &record, command, code, made, 0, type == FigureNodeArcCentreMajor ? 1 : 0);
        // The first call passes a null figure and gets back the new one, which later nodes are
        // added to. The first record is kept for closing the figure, and the figure's number goes
        // to the action so that it can be removed again.
        if (made == nullptr) {
            made = result;
            firstRecord = record;
            if (made != nullptr)
                action.TakeMadeFigure(made->number);
        }
        if (result == nullptr)
            return;
    }
}

// ---- picks and boxes ------------------------------------------------------------------------

void CStationOffsetToolbar::CancelPicking()
{
    if (m_initialised == 0)
        return;
    cogotool::SetMapMessage("");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

// Takes the text of the point box as the chosen point and recomputes. Text that names no point
// gets the focus back with all of it selected, ready to be retyped. The argument is true after a
// pick in the map, when the focus belongs in the box again.
void CStationOffsetToolbar::CommitPointId(bool pick)
{
    ReadBoxes();
    CUnitsSettings* units = GetAppUnitsSettings();
    CCgPoint* point = nullptr;
    if (units != nullptr && !m_pointText.IsEmpty() && units->LookupPoint(m_pointText, &point, 1) != 0 && point != nullptr) {
        m_chosen = point;
        Compute(0);
    } else if (!m_pointText.IsEmpty() && m_initialised != 0) {
        m_pointBox.SetFocus();
        m_pointBox.SetSel(0, -1);
    }
    if (pick && m_initialised != 0)
        m_pointBox.SetFocus();
}

void CStationOffsetToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr || m_initialised == 0)
        return;
    // The picked point's name is put in the box and then goes the same way as a typed one. The
    // cast relies on this notice carrying a CCgPoint, so the code must be tested first.
    m_pointBox.SetWindowText(static_cast<CCgPoint*>(object)->GetName());
    CommitPointId(true);
}

void CStationOffsetToolbar::OnClose()
{
    CancelPicking();
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ShowStationOffsetToolbar(0, nullptr);
        frame->PostCommand(CMainFrame::CmdReopenMenu);
    }
}

void CStationOffsetToolbar::OnSelectLine()
{
    CancelPicking();
    CMainFrame* frame = GetAppMainFrame();
    if (frame == nullptr)
        return;
    // Read before the tool bar is hidden, so the chosen point can be handed to the new start
    // whatever hiding does to the member.
    CCgPoint* point = m_chosen;
    frame->ShowStationOffsetToolbar(0, nullptr);
    frame->ShowStationOffsetToolbar(1, nullptr, 1, point, 0);
}

void CStationOffsetToolbar::OnSwitchDirection()
{
    CancelPicking();
    CFigureDatabase* figures = StationOffsetFigures();
    if (figures == nullptr || !LineStillStored())
        return;
    CWaitCursor wait;
    figures->ReverseFigure(m_line, m_line->first_node);
    RebuildAlignment();
    Compute(0);
}

void CStationOffsetToolbar::UpdateButtons()
{
    if (m_initialised == 0)
        return;
    // Sets the buttons at once after each Compute; the command update handlers apply the same
    // flag, so both ways agree.
    cogotool::EnableKeepingFocus(m_save, m_solutionValid);
    cogotool::EnableKeepingFocus(m_switch, m_solutionValid);
}

void CStationOffsetToolbar::OnUpdateSolution(CCmdUI* ui)
{
    ui->Enable(m_solutionValid);
}

void CStationOffsetToolbar::OnUpdateAlways(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// Handles focus changes and list choices once the controls are attached, then button clicks. Focus
// notices still go on to the base class afterwards, while handled clicks and mode changes return
// TRUE.
BOOL CStationOffsetToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (m_initialised != 0) {
        if (code == EN_SETFOCUS || code == CBN_SETFOCUS) {
            // Entering the point box starts picking in the map, with this object as the listener
            // that OnNotify serves. Entering the mode list or the start station box ends it.
            if (id == IdPoint) {
                cogotool::SetMapMessage(LoadStr(30710, "Select Offset Pnt"));
                if (CMainFrame* frame = GetAppMainFrame())
                    frame->SetPickListener(2, this);
            } else if (id == IdMode || id == IdStart) {
                CancelPicking();
            }
        } else if (code == EN_KILLFOCUS) {
            ReadBoxes();
            switch (id) {
            case IdStart:
                // Skipping unedited boxes also avoids a recomputation and redraw each time the
                // focus merely passes through.
                if (!BoxEdited(m_startBox, m_startStation, 1))
                    break;
                m_startStation = ParseStationText(m_startText);
                // An empty or unreadable start station becomes 0, because the alignment needs a
                // number to count from. The station and offset keep the no-value mark instead,
                // which makes Compute place no point.
                if (!cogo_is_valid(m_startStation))
                    m_startStation = 0.0;
                m_alignment->SetStaStart(m_startStation);
                RefreshFields();
                break;
            case IdStation:
                if (m_mode != ModeStationPoint && BoxEdited(m_stationBox, m_station, 1)) {
                    m_station = ParseStationText(m_stationText);
                    RefreshFields();
                }
                break;
            case IdOffset:
                if (m_mode != ModeStationPoint && BoxEdited(m_offsetBox, m_offset, 0)) {
                    m_offset = ParseStationText(m_offsetText);
                    RefreshFields();
                }
                break;
            case IdPoint: CommitPointId(false); break;
            default: break;
            }
        } else if (code == CBN_SELCHANGE && id == IdMode) {
            OnModeChanged();
            return TRUE;
        }
    }
    // BN_CLICKED is itself 0, the code that menu commands carry too, so a command sent with one of
    // these IDs acts like a click on the button.
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IdLeft: OnSide(SideLeft); return TRUE;
        case IdRight: OnSide(SideRight); return TRUE;
        case IdBoth: OnSide(SideBoth); return TRUE;
        case IdSave: OnSave(); return TRUE;
        case IdClose: OnClose(); return TRUE;
        case IdSelectLine: OnSelectLine(); return TRUE;
        case IdSwitchDirection: OnSwitchDirection(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CStationOffsetToolbar::OnPaint()
{
    // Constructed even when nothing is drawn: it marks the window as painted, and without it
    // Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    if ((m_layoutNeeded != 0 || m_rearrange != 0) && m_initialised != 0)
        Layout();
}

void CStationOffsetToolbar::Layout()
{
    // Both flags are cleared before any control is moved, so a repaint caused by the moves does
    // not lay everything out again.
    m_layoutNeeded = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    // The width used is capped at 400. With the left edge at 0 and the usual label position, a
    // client 240 wide gives boxes from 168 with width 71; one 600 wide counts as 400 and gives
    // 231.
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int left = client.left, top = client.top;
    const int row = 21;
    m_modeLabel.MoveWindow(left + 1, top + 4, 30, 16);
    m_modeList.MoveWindowFullHeight(left + 31, top + 1, 79, row);
    m_selectLine.MoveWindow(left + 1, top + 1 + (row + 1), 109, row);
    m_switch.MoveWindow(left + 1, top + 1 + 2 * (row + 1), 109, row);
    const int buttonsTop = top + 1 + 3 * (row + 1);
    // The buttons fill the space left at the bottom but are at least one row high. Rows are 22
    // apart, so with the top at 0 they start at 67, and a client 92 high gives them 24.
    const int buttonsHeight = std::max(static_cast<int>(client.bottom) - buttonsTop - 1, row);
    m_save.MoveWindow(left + 1, buttonsTop, 54, buttonsHeight);
    m_close.MoveWindow(left + 56, buttonsTop, 54, buttonsHeight);
    CKestrelwickApp* app = GetApp();
    const int labelLeft = left + 112 + (app != nullptr && app->IsLandscape() && !app->IsDesktopLayout() ? 30 : 0);
    const int boxLeft = labelLeft + 56;
    const int boxWidth = std::max(left + width - 1 - boxLeft, 20);
    int y = top + 1;
    // Each call moves y down by one row, so the order of the calls below is the order on the
    // screen.
    auto rowOf = [&](CStatic& label, CPointIdEdit& box) {
        label.MoveWindow(labelLeft, y + 3, 55, 16);
        box.MoveWindow(boxLeft, y, boxWidth, row);
        y += row + 1;
    };
    auto radios = [&](bool both) {
        const int w = both ? boxWidth / 3 : boxWidth / 2;
        m_left.MoveWindow(boxLeft, y, w, row);
        m_right.MoveWindow(boxLeft + w, y, w, row);
        if (both)
            m_both.MoveWindow(boxLeft + 2 * w, y, w, row);
    };
    // These branches must place the controls that ApplyMode shows for the same mode; a control
    // shown there but not placed here would stay at an old position.
    if (m_mode == ModeOffsetPoint) {
        rowOf(m_startLabel, m_startBox);
        rowOf(m_stationLabel, m_stationBox);
        rowOf(m_offsetLabel, m_offsetBox);
        radios(false);
    } else if (m_mode == ModeStationPoint) {
        rowOf(m_pointLabel, m_pointBox);
        rowOf(m_startLabel, m_startBox);
        rowOf(m_stationLabel, m_stationBox);
        rowOf(m_offsetLabel, m_offsetBox);
    } else {
        rowOf(m_offsetLabel, m_offsetBox);
        radios(true);
    }
}
