/*
 * Lays out lines and arcs step by step from a start point, storing the computed points and,
 * outside the point-only modes, adding them to a figure; it can also join points already stored.
 * Edits change held values, Update solves them into an end and a centre, and DrawSketch previews
 * the result on the map. Storing solves again, stores the points with their raw records and calls
 * FinishStep, which pushes an undo step and moves the start to the new end. Control updates wait
 * until Setup has attached the controls, and m_updating keeps programmatic writes from being read
 * back as edits.
 */
#include "cogotools/CDrawToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "foundation/cogo_obs.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlPoint.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The line, arc and connect groups are given overlapping places from x = 100 on. That works
// because ShowGroups shows one group at a time, and Layout later moves the controls to places
// computed from the real window size.
DialogTemplate MakeDrawToolbarTemplate()
{
    using D = CDrawToolbar;
    DialogTemplate t;
    t.id = D::IDD;
    t.cx = 200;
    t.cy = 46;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD list = CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL;
    const DWORD button = BS_OWNERDRAW | WS_TABSTOP;
    // Left column.
    t.AddItem("Static", "Start Pnt", D::IDC_START_LABEL, 1, 3, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", D::IDC_START, 40, 1, 58, 12, edit);
    t.AddItem("Static", "Draw", D::IDC_MODE_LABEL, 1, 17, 38, 9, SS_LEFT);
    t.AddItem("ComboBox", "", D::IDC_MODE, 40, 15, 58, 80, list);
    t.AddItem("Button", "Store", D::IDC_STORE, 1, 30, 48, 12, button);
    t.AddItem("Button", "Store+", D::IDC_STORE_PLUS, 50, 30, 48, 12, button);
    t.AddItem("Button", "Undo", D::IDC_UNDO, 1, 43, 48, 12, button);
    t.AddItem("Button", "", D::IDC_CLOSE, 50, 43, 18, 12, button);
    // Line group.
    t.AddItem("Static", "Distance", D::IDC_DISTANCE_LABEL, 100, 3, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", D::IDC_DISTANCE, 140, 1, 58, 12, edit);
    t.AddItem("Static", "Direction", D::IDC_DIRECTION_LABEL, 100, 17, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", D::IDC_DIRECTION, 140, 15, 58, 12, edit);
    t.AddItem("Button", "", D::IDC_TURN_LEFT, 100, 30, 25, 12, button);
    t.AddItem("Button", "", D::IDC_TURN_RIGHT, 126, 30, 25, 12, button);
    // This box is CBS_DROPDOWN, not a fixed list like the others, so an angle that is not listed
    // can be typed. OnCommand reads the typed text when the box loses the focus.
    t.AddItem("ComboBox", "", D::IDC_INCREMENT, 152, 30, 46, 80, CBS_DROPDOWN | WS_TABSTOP | WS_VSCROLL);
    // Arc group.
    t.AddItem("Static", "Direction", D::IDC_ARC_DIRECTION_LABEL, 100, 3, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", D::IDC_ARC_DIRECTION, 140, 1, 58, 12, edit);
    t.AddItem("ComboBox", "", D::IDC_VALUE_KIND, 100, 15, 38, 80, list);
    t.AddItem("Edit", "", D::IDC_VALUE, 140, 15, 58, 12, edit);
    t.AddItem("Static", "Radius", D::IDC_RADIUS_LABEL, 100, 31, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", D::IDC_RADIUS, 140, 29, 58, 12, edit);
    t.AddItem("Button", "", D::IDC_CCW, 100, 43, 25, 12, button);
    t.AddItem("Button", "", D::IDC_CW, 126, 43, 25, 12, button);
    // Connect group.
    t.AddItem("Static", "Line Type", D::IDC_TYPE_LABEL, 100, 3, 38, 9, SS_LEFT);
    t.AddItem("ComboBox", "", D::IDC_TYPE, 140, 1, 58, 80, list);
    t.AddItem("Static", "Arc Pnt", D::IDC_ARC_LABEL, 100, 17, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", D::IDC_ARC, 140, 15, 58, 12, edit);
    t.AddItem("Static", "End Pnt", D::IDC_END_LABEL, 100, 31, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", D::IDC_END, 140, 29, 58, 12, edit);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDrawToolbarTemplate);

// The message map entry refers to this variable instead of a constant, because the number is
// obtained by a call at run time.
const UINT g_drawLaserMessage = CT2Instrument::ObservationMessage();

constexpr double kDrawDegToRad = 3.14159265358979323846 / 180.0;

double DrawNormalize(double degrees)
{
    return CUnitsSettings::NormalizeAngle(degrees, 6);
}

// Azimuth in degrees clockwise from north, which is why east comes first in atan2. A point 10 due
// east gives atan2(10, 0) = 90; one due west gives -90 before normalising. Two coincident points
// give 0.
double DrawAzimuth(const cogo_point_rec& from, const cogo_point_rec& to)
{
    return DrawNormalize(std::atan2(to.east - from.east, to.north - from.north) / kDrawDegToRad);
}

// Plan distance only; elevations play no part. UseExistingPoint combines it with a height
// difference of its own.
double DrawHorizontal(const cogo_point_rec& from, const cogo_point_rec& to)
{
    return std::hypot(to.east - from.east, to.north - from.north);
}

} // namespace

IMPLEMENT_DYNCREATE(CDrawToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CDrawToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_STORE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_STORE_PLUS, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_UNDO, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_CLOSE, OnUpdateCommand)
ON_REGISTERED_MESSAGE(g_drawLaserMessage, OnLaserMessage)
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_TURN_LEFT, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_TURN_RIGHT, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_CCW, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CDrawToolbar::IDC_CW, OnUpdateOwnState)
END_MESSAGE_MAP()

CDrawToolbar::CDrawToolbar() : CLandXmlElement(nullptr)
{
    cogotool::RegisterCogoToolPictures();
    cogo_point_init(&m_start);
    cogo_point_init(&m_end);
    cogo_point_init(&m_centre);
}

// Both listeners would otherwise keep a pointer or handle to a toolbar that is gone. Each is
// released only while it is still this toolbar, so a listener registered since by another tool
// stays in place.
CDrawToolbar::~CDrawToolbar()
{
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetPickListener() == this)
        frame->SetPickListener(1, nullptr);
    if (CKestrelwickApp* app = GetApp()) {
        if (CT2Instrument* instrument = app->GetInstrument();
            instrument != nullptr && GetSafeHwnd() != nullptr && instrument->GetDistanceListener() == GetSafeHwnd())
            instrument->SetDistanceListener(nullptr);
    }
}

void CDrawToolbar::Start(const char* startPoint, FigureNode* node)
{
    // A given start point wins over the node: the figure is continued only when the ID is empty.
    // With neither, m_hasStart stays 0 and nothing can be solved until a start is entered.
    m_startPoint = startPoint != nullptr ? startPoint : "";
    m_node = node;
    m_figure = nullptr;
    m_hasStart = 0;
    if (!m_startPoint.IsEmpty()) {
        ResolveStart(m_startPoint);
    } else if (node != nullptr && node->figure != nullptr) {
        // Continue the figure from its last node.
        m_figure = node->figure;
        // The caller may pass a node from the middle of the figure, so the list is followed to its
        // tail; new nodes are appended there and the next step has to start from that point.
        const FigureNode* last = node;
        while (last->next != nullptr)
            last = last->next;
        m_startPoint = last->point.id;
        ResolveStart(m_startPoint);
        // The next step leaves in the direction in which the figure arrives at its last point. A
        // result at or below the limit is not taken as a direction, and m_direction then keeps the
        // value it had.
        const double arrival = CFigureDatabase::GetArrivalDirection(last);
        if (arrival > -99999998.0)
            m_direction = DrawNormalize(arrival);
    }
    // This has to be cleared before Refresh below, because Update refuses to solve while the tool
    // counts as closed.
    m_closed = 0;
    ClearUndo();
    // A laser distance meter connected as the instrument feeds the tool.
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetInstrumentType() == 2) {
        CT2Instrument* instrument = app->GetInstrument();
        if (instrument != nullptr && instrument->IsLaserModel() != 0 && instrument->IsConnected() != 0
            && GetSafeHwnd() != nullptr)
            instrument->SetDistanceListener(this);
    }
    // Setup comes first, since Refresh writes to the boxes only once they are attached.
    Setup();
    Refresh();
    // Giving the start box the focus also begins picking on the map: the focus notice leads to
    // OnPointFocus, which registers the toolbar as pick listener.
    if (m_hasStart == 0 && m_initialised != 0)
        m_startBox.SetFocus();
}

void CDrawToolbar::Close(int closing)
{
    // A nonzero value blocks Update, so a laser reading that arrives later cannot store a point.
    // The start, distance and direction are kept.
    m_closed = closing;
    m_node = nullptr;
    ClearPrompt();
    DrawSketch(1);
}

// On failure the old start and m_hasStart are left as they were. Callers that must not fall back
// on the old start, such as Start and OnUndo, therefore set m_hasStart to 0 before calling.
int CDrawToolbar::ResolveStart(const CString& id)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CCgPoint* point = points != nullptr && !id.IsEmpty() ? points->LookupPoint(id) : nullptr;
    if (point == nullptr)
        return 0;
    cogo_point_init(&m_start);
    point->ToCogoPoint(&m_start);
    m_startPoint = m_start.id;
    m_hasStart = 1;
    return 1;
}

void CDrawToolbar::SetArcValueKind(int kind)
{
    // A value of one kind has no meaning in another, so it is not carried over. An angle starts at
    // 90 degrees; a chord or length starts at 0, which Solve refuses, so nothing can be stored
    // until a value is entered.
    m_arcKind = kind;
    m_arcValue = kind == ValueAngle ? 90.0 : 0.0;
}

void CDrawToolbar::Turn(int sign)
{
    // A negative sign turns left, against the clock. From 30 degrees with an increment of 45, a
    // left turn gives -15 before normalising and a right turn gives 75.
    m_direction = DrawNormalize(m_direction + (sign < 0 ? -m_increment : m_increment));
    Update();
}

// Computes the step without touching any member. Every check comes before the first write, so a
// result of 0 leaves the output arguments unchanged. The centre is written in the arc modes only;
// line modes leave it alone.
int CDrawToolbar::Solve(
    const cogo_point_rec& start, cogo_point_rec* end, double* nextDirection, cogo_point_rec* centre) const
{
    if (m_mode == ModeLine || m_mode == ModePntByLine) {
        // The comparison is written as a negation so that NaN fails it as well as zero and
        // negative values; the second test keeps infinity out.
        if (!(m_distance > 0.0) || !std::isfinite(m_distance))
            return 0;
        // The ground distance is laid out on the grid.
        const double grid = cogo_ground_to_grid(m_distance);
        *end = start;
        // The end began as a copy of the start, which carries the elevation along, but the link
        // belongs to the start's own record and must not be shared. The copied ID is replaced when
        // the point is stored.
        end->link = 0;
        // With azimuths the cosine goes to north and the sine to east. A grid distance of 10 in
        // direction 90 leaves north unchanged and adds 10 to east.
        end->north = start.north + grid * std::cos(m_direction * kDrawDegToRad);
        end->east = start.east + grid * std::sin(m_direction * kDrawDegToRad);
        *nextDirection = m_direction;
        return 1;
    }
    if (m_mode != ModeArc && m_mode != ModePntByArc)
        return 0;
    if (!(m_radius > 0.0) || !(m_arcValue > 0.0) || !std::isfinite(m_radius) || !std::isfinite(m_arcValue))
        return 0;
    double delta = 0.0; // degrees
    if (m_arcKind == ValueAngle) {
        delta = m_arcValue;
    } else if (m_arcKind == ValueLength) {
        // Length divided by radius is the angle in radians. A length of 157.08 on a radius of 100
        // gives 1.5708, which is 90 degrees.
        delta = m_arcValue / m_radius / kDrawDegToRad;
    } else {
        // A chord longer than the diameter has no arc.
        if (m_arcValue > 2.0 * m_radius)
            return 0;
        // Half the chord over the radius is the sine of half the angle. A chord of 141.42 on a
        // radius of 100 gives asin(0.7071) = 45, so 90 degrees. A chord therefore describes at
        // most a half circle, reached when it equals the diameter; larger arcs need the angle or
        // the length.
        delta = 2.0 * std::asin(m_arcValue / (2.0 * m_radius)) / kDrawDegToRad;
    }
    // A full turn would put the end back on the start, where no arc can be told from its two ends.
    if (!(delta > 0.0) || delta >= 360.0)
        return 0;
    // The centre lies at a right angle to the starting direction, on the side the arc turns to.
    // For a start at north 0, east 0, direction 0, radius 100 and clockwise rotation, toCentre is
    // 90 degrees and the centre falls at north 0, east 100.
    const double side = m_rotation == 0 ? 1.0 : -1.0; // clockwise turns right
    const double toCentre = (m_direction + side * 90.0) * kDrawDegToRad;
    cogo_point_init(centre);
    centre->north = start.north + m_radius * std::cos(toCentre);
    centre->east = start.east + m_radius * std::sin(toCentre);
    centre->elevation = start.elevation;
    // The end is found by swinging the radius from the start around the centre. In the example
    // above the centre sees the start at 270; adding 90 gives 360, so the end is at north 100,
    // east 100, and the next direction is 0 + 90 = 90.
    const double back = DrawAzimuth(*centre, start) + side * delta;
    cogo_point_init(end);
    end->north = centre->north + m_radius * std::cos(back * kDrawDegToRad);
    end->east = centre->east + m_radius * std::sin(back * kDrawDegToRad);
    // Centre and end take the start's elevation, so an arc is laid out level, just as a line is.
    end->elevation = start.elevation;
    *nextDirection = DrawNormalize(m_direction + side * delta);
    return 1;
}

// Renews m_end, m_centre and m_nextDirection from the held values. m_valid is dropped first and
// set again by Solve alone, so an early return or a failed solve also disables the store buttons
// through IsCommandEnabled.
int CDrawToolbar::Update()
{
    m_valid = 0;
    if (m_closed != 0 || m_hasStart == 0)
        return 0;
    cogo_point_init(&m_end);
    cogo_point_init(&m_centre);
    m_valid = Solve(m_start, &m_end, &m_nextDirection, &m_centre);
    return m_valid;
}

// Returns 1 only when the user accepts the point found, and the record then becomes that point, ID
// included. Every other outcome, from a missing database to a declined question, returns 0 and
// leaves the record alone, which OnStore takes as the order to store a new point.
int CDrawToolbar::UseExistingPoint(cogo_point_rec* record, const CString& question)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (points == nullptr)
        return 0;
    // The tolerance is converted to the length unit in use, so that it means the same real
    // distance in any job. Without settings the bare number is used.
    const double tolerance = units != nullptr ? units->ConvertDistance(0.001, 1, units->GetLengthUnit(0)) : 0.001;
    CCgPoint* near = points->FindNearestPoint(record->north, record->east, 0);
    if (near == nullptr)
        return 0;
    cogo_point_rec existing;
    cogo_point_init(&existing);
    near->ToCogoPoint(&existing);
    // Heights count only when both are valid; otherwise the points are compared in plan. With
    // both, 0.0006 apart in plan and 0.0009 in height combine to 0.00108, which is beyond a
    // tolerance of 0.001.
    double dz = 0.0;
    if (cogo_is_valid(existing.elevation) && cogo_is_valid(record->elevation))
        dz = existing.elevation - record->elevation;
    if (std::hypot(DrawHorizontal(existing, *record), dz) > tolerance)
        return 0;
    if (CMessageDlg(CString("Drawing Toolbar"), this).AskYesNo(question) != 1)
        return 0;
    *record = existing;
    return 1;
}

// Stores the record under the current point ID and reports success as 1. Each try uses up the ID,
// so two calls in one step, for a centre and then an end, work with different current IDs.
int CDrawToolbar::StoreNewPoint(cogo_point_rec* record, CPointStoreAction& action)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CSetupManager* setup = app != nullptr ? app->GetSetupManager() : nullptr;
    if (points == nullptr || setup == nullptr)
        return 0;
    char id[sizeof record->id] = {};
    setup->GetCurrentPointId(id);
    std::memcpy(record->id, id, sizeof record->id);
    record->link = 0;
    // The ID is noted with the action before the store, so that OnStore can still abandon the
    // point if a later part of the step fails. A refused store takes the note off again, since
    // there is nothing to put back.
    action.TakePoint(*points, record->id);
    const int stored = points->StorePoint(
        record, 0, 1, cogo_role_user_entered(), cogo_dtm_attribute_null(), 0, 0, 0, 0, 1);
    if (stored != 1)
        action.ForgetLastPoint();
    // The current ID moves on also after a refusal, so the next try does not
    // hit the same taken ID.
    setup->SetNextPointId(id, 0);
    return stored;
}

// Appends the step to the current figure, starting one at the start point if there is none. The
// result is the node that was last before the step's own nodes were added; OnUndo deletes
// everything behind it. Null means the step has no nodes to undo.
FigureNode* CDrawToolbar::AddFigureNodes(const cogo_point_rec* start, const cogo_point_rec* end,
    const cogo_point_rec* centre, int arcSense, int spline)
{
    // Point-only modes also let go of the current figure, so going back to Line or Arc begins a
    // new one instead of bridging the points stored in between.
    if (m_mode == ModePntByLine || m_mode == ModePntByArc) {
        m_figure = nullptr;
        return nullptr;
    }
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (figures == nullptr)
        return nullptr;
    fcf_feature_rec* code = app->GetCurrentFeatureCode();
    if (m_figure == nullptr) {
        m_figure = figures->AddPointToFigure(start, 2332, code, nullptr, 0, 0);
        if (m_figure == nullptr)
            return nullptr;
    }
    // The tail is looked up after a new figure has received its start node. For the first step the
    // result is thus the start node itself, and undo leaves that node standing.
    FigureNode* last = m_figure->first_node;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    // The arc's point goes in before the end point, so an arc step adds two nodes and any other
    // step one. With sense -1 it is a point on the arc instead of its centre, and no arc direction
    // is worked out for it.
    if (centre != nullptr) {
        if (arcSense == -1)
            figures->AddPointToFigure(centre, 2334, code, m_figure, 0, 0);
        else
            figures->AddPointToFigure(
                centre, 2336, code, m_figure, 0, CFigureDatabase::GetArcDirection(start, centre, end, arcSense));
    }
    figures->AddPointToFigure(end, spline != 0 ? 2333 : 2332, code, m_figure, 0, 0);
    return last;
}

// The values are solved again here and not taken from the last preview, because a laser reading
// can also lead to this method without any button press.
void CDrawToolbar::OnStore()
{
    if (Update() == 0)
        return;
    const bool arc = m_mode == ModeArc || m_mode == ModePntByArc;
    // Work is done on copies, since an accepted existing point or a newly assigned ID overwrites
    // the record. m_end and m_centre keep the solved geometry until the step has succeeded.
    cogo_point_rec end = m_end;
    cogo_point_rec centre = m_centre;
    const cogo_point_rec start = m_start;

    // The step is stored all or nothing: a point refused, or records that
    // cannot be written, keep nothing of it (not a centre stored for it),
    // and the start point stays where it was.
    CPointStoreAction action;
    action.Begin();
    int ok = 1;
    int storedCentre = 0;
    int storedEnd = 0;
    if (arc) {
        // The centre is dealt with first and so gets the earlier ID. If an existing point is used,
        // storedCentre stays 0, and that is what later keeps OnUndo from deleting a point this
        // step did not create.
        if (UseExistingPoint(&centre,
                CString("A point already exists at the computed center position, would you like to use the existing "
                        "point rather than create a new point?"))
            == 0) {
            storedCentre = StoreNewPoint(&centre, action);
            ok = storedCentre;
        }
    }
    if (ok != 0
        && UseExistingPoint(&end,
               CString("A point already exists at the computed end position, would you like to use the existing "
                       "point rather than create a new point?"))
            == 0) {
        storedEnd = StoreNewPoint(&end, action);
        ok = storedEnd;
    }
    // The end may be refused after a new centre went in, so the whole action is abandoned here,
    // which covers both points. Update then brings the solution back in line with the unchanged
    // start.
    if (ok == 0) {
        action.Abandon();
        Update();
        return;
    }
    // The centre is handed over only if this step stored it; a reused centre already existed and
    // gets no second store record.
    if (action.WriteRecords([&](CRawFile* raw) {
            WriteStepRecords(raw, start, end, arc && storedCentre != 0 ? &centre : nullptr);
        })
        != 1) {
        Update();
        return;
    }
    FinishStep(start, end, centre, storedEnd, storedCentre);
}

void CDrawToolbar::WriteStepRecords(
    CRawFile* raw, const cogo_point_rec& start, const cogo_point_rec& end, const cogo_point_rec* newCentre)
{
    // The observation gives the end point; an arc's new centre has no
    // record but its own.
    if (newCentre != nullptr)
        raw->WriteStorePoint(newCentre);
    cogo_obs_rec obs {};
    // The azimuth is taken between the two points, not from m_direction. For an arc it is that of
    // the chord: from north 0, east 0 to north 100, east 100 the record holds 45 degrees and a
    // grid distance of 141.42 turned into ground.
    obs.horizontal_angle = DrawAzimuth(start, end);
    // A zenith angle of 90 makes the sight level, so the slope distance equals the horizontal
    // distance and the target height can stay 0.
    obs.zenith_angle = 90.0;
    // The observation is a ground distance.
    obs.slope_distance = cogo_grid_to_ground(DrawHorizontal(start, end));
    obs.target_height = 0.0;
    raw->WriteAzimuthShot(&start, &end, &obs);
}

// The common end of OnStore and OnStorePlus, called only after points and records are in place. It
// notes what undo needs, extends the figure and makes the end the new start.
void CDrawToolbar::FinishStep(const cogo_point_rec& start, const cogo_point_rec& end, const cogo_point_rec& centre,
    int storedEnd, int storedCentre)
{
    const bool arc = m_mode == ModeArc || m_mode == ModePntByArc;
    auto step = std::make_unique<CDrawUndoStep>();
    step->mode = m_mode;
    // This is the direction before the step, so undoing an arc also brings back the direction in
    // which it began.
    step->direction = m_direction;
    step->startId = start.id;
    step->endId = end.id;
    step->centreId = arc ? CString(centre.id) : CString();
    step->storedEnd = storedEnd;
    step->storedCentre = storedCentre;
    step->node = AddFigureNodes(&start, &end, arc ? &centre : nullptr, m_rotation, 0);
    m_undo.push_back(std::move(step));
    // The next step continues along the tangent at the end of an arc, or straight on after a line.
    // The value is saved before Refresh, because Refresh solves the following step and overwrites
    // m_nextDirection.
    const double next = m_nextDirection;
    ResolveStart(CString(end.id));
    m_direction = next;
    Refresh();
}

// Does the same as OnStore but lets the user edit each point in a dialog. Each point is committed
// on its own, so the all-or-nothing rule of OnStore does not hold here.
void CDrawToolbar::OnStorePlus()
{
    if (Update() == 0)
        return;
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (points == nullptr)
        return;
    const bool arc = m_mode == ModeArc || m_mode == ModePntByArc;
    const int flags = CDlgEditPnts::FlagUserEntered | 32 | 64 | CDlgEditPnts::FlagOfferExisting;
    cogo_point_rec end = m_end;
    cogo_point_rec centre = m_centre;
    const cogo_point_rec start = m_start;
    end.link = 0;
    centre.link = 0;
    // A point counts as the step's own only when the dialog stored it new
    // (not when the surveyor took over an existing point there). Each
    // point's records go with its own store: records that cannot be
    // written put that store back (the crew is told why) and end the step
    // (-1); 0 when the dialog was cancelled.
    auto store = [&](cogo_point_rec* record, const char* caption, int* storedNew,
                     const std::function<void(CDlgEditPnts&, int&)>& write) {
        // The point count before and after the dialog tells whether a point was added. If the user
        // took over an existing one the count does not rise, storedNew becomes 0 and undo will
        // leave that point alone.
        const int before = points->GetCollection()->GetPointCount();
        CDlgEditPnts dialog(this);
        if (dialog.StorePoint(record, flags, nullptr, nullptr, CString(caption)) != IDOK)
            return 0;
        *storedNew = points->GetCollection()->GetPointCount() > before ? 1 : 0;
        // The callback lowers this value on failure. It starts at 1 so that a point with nothing
        // to write counts as a success.
        int written = 1;
        write(dialog, written);
        return written == 1 ? 1 : -1;
    };
    int storedCentre = 0;
    int storedEnd = 0;
    // The centre's store record; the end's is the observation that gives it.
    auto writeCentre = [&](CDlgEditPnts& dialog, int& written) {
        if (dialog.HasStoreToWrite())
            written = dialog.WriteStoredRecord(&centre);
    };
    auto writeEnd = [&](CDlgEditPnts& dialog, int& written) {
        // No centre is passed, because writeCentre has already written its record on its own.
        written
            = dialog.WriteStoreRecords([&](CRawFile* raw) { WriteStepRecords(raw, start, end, nullptr); });
    };
    if (arc) {
        if (store(&centre, "Store Center Pnt", &storedCentre, writeCentre) != 1)
            return;
        // Once the centre is stored the step cannot be abandoned, unless
        // the end's records cannot be written: the centre then stays
        // stored, as the crew was told.
        int result = 0;
        // A cancelled dialog returns 0 and is opened again; the loop ends with 1 when the end is
        // stored or -1 when its records fail.
        while ((result = store(&end, "Store End Pnt", &storedEnd, writeEnd)) == 0) { }
        if (result != 1) {
            Update();
            return;
        }
    } else if (store(&end, "Store End Pnt", &storedEnd, writeEnd) != 1) {
        Update();
        return;
    }
    FinishStep(start, end, centre, storedEnd, storedCentre);
}

// Joins the start to a stored point without creating any points. lineType follows the type list: 0
// straight, 1 clockwise arc, 2 counter-clockwise arc, 3 arc through a point, 4 spline. If a needed
// point is missing it returns 0 before anything has changed.
int CDrawToolbar::ConnectPoints(const char* endId, const char* arcId, int lineType)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (points == nullptr || m_hasStart == 0 || endId == nullptr)
        return 0;
    CCgPoint* endPoint = points->LookupPoint(endId);
    const bool arcType = lineType >= 1 && lineType <= 3;
    CCgPoint* arcPoint = arcType && arcId != nullptr ? points->LookupPoint(arcId) : nullptr;
    if (endPoint == nullptr || (arcType && arcPoint == nullptr))
        return 0;
    cogo_point_rec end, arcRec;
    cogo_point_init(&end);
    cogo_point_init(&arcRec);
    endPoint->ToCogoPoint(&end);
    if (arcPoint != nullptr)
        arcPoint->ToCogoPoint(&arcRec);
    // The sense uses the same coding as m_rotation, 0 for clockwise and 1 for counter-clockwise.
    // The -1 also comes out for a straight line or a spline, but has no effect there because no
    // arc point is passed.
    const int sense = lineType == 1 ? 0 : lineType == 2 ? 1 : -1;
    // The mode is switched for the duration of the call, since AddFigureNodes adds nothing in the
    // point-only modes. The undo step is marked with the same mode, which tells OnUndo that there
    // are no points to delete.
    const int saved = m_mode;
    m_mode = ModeConnect;
    auto step = std::make_unique<CDrawUndoStep>();
    step->mode = ModeConnect;
    step->direction = m_direction;
    step->startId = m_start.id;
    step->node = AddFigureNodes(&m_start, &end, arcType ? &arcRec : nullptr, sense, lineType == 4 ? 1 : 0);
    m_mode = saved;
    m_undo.push_back(std::move(step));
    ResolveStart(CString(end.id));
    Refresh();
    return 1;
}

void CDrawToolbar::OnUndo()
{
    if (m_undo.empty())
        return;
    // The step leaves the stack before anything else is done, so the Refresh at the end sees the
    // shorter stack and disables Undo when it was the last.
    std::unique_ptr<CDrawUndoStep> step = std::move(m_undo.back());
    m_undo.pop_back();
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (step->node != nullptr && figures != nullptr) {
        FigureRecord* figure = step->node->figure;
        // The nodes are counted before any are deleted. At three or fewer the toolbar lets go of
        // the figure and the next step begins a new one; a start followed by a single arc step has
        // exactly three.
        if (figure == nullptr || CFigureDatabase::CountNodes(figure) <= 3)
            m_figure = nullptr;
        // From the end back: deleting a node cuts the figure there, so a
        // node after it would be left out of the figure, its row and memory
        // kept (an arc step adds two nodes).
        while (step->node->next != nullptr) {
            // The tail is searched afresh on each pass because each deletion shortens the list.
            // The loop ends when the step's node is last again, and a refused deletion must break
            // out, or the same node would be tried forever.
            FigureNode* last = step->node->next;
            while (last->next != nullptr)
                last = last->next;
            if (figures->DeleteNode(last, true) == 0)
                break;
        }
    }
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    // True when the point is gone (or was never there).
    auto remove = [&](const CString& id) {
        CCgPoint* point = points != nullptr && !id.IsEmpty() ? points->LookupPoint(id) : nullptr;
        return point == nullptr || points->DeletePointWithRecord(point, CString("Drawing Toolbar"));
    };
    // A connect step used points that were there before, so only its figure nodes are taken back.
    // For other steps the flags decide, so a reused point survives the undo.
    if (step->mode != ModeConnect) {
        // A refused deletion (it said why) keeps the rest of the step too.
        if (step->storedEnd == 0 || remove(step->endId)) {
            if (step->storedCentre != 0)
                remove(step->centreId);
        }
    }
    m_direction = step->direction;
    // Cleared first, because ResolveStart keeps the old start on failure, and the old start is the
    // end point that has just been undone.
    m_hasStart = 0;
    ResolveStart(step->startId);
    Refresh();
}

LRESULT CDrawToolbar::OnT2Message(WPARAM kind, LPARAM)
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = app != nullptr ? app->GetInstrument() : nullptr;
    if (instrument == nullptr)
        return 0;
    // Kind 0 brings a distance and goes on to OnStore, so one measurement lays out and stores a
    // step. Kind 1 brings a direction and changes only the held value and the preview.
    const T2LaserReading reading = instrument->GetLaserReading();
    if (kind == 0 && reading.distance > 0.0 && std::isfinite(reading.distance))
        m_distance = reading.distance;
    else if (kind == 1 && reading.direction > -99999998.0 && std::isfinite(reading.direction))
        m_direction = DrawNormalize(reading.direction);
    Refresh();
    // After the tool closed a reading changes values only: nothing is valid.
    if (kind == 0)
        OnStore();
    return 0;
}

// ---- the window ----------------------------------------------------------------------------

void CDrawToolbar::Setup()
{
    // Without a window m_initialised stays 0, and the methods that work on the controls return
    // early or skip that part. Solving and storing do not depend on it.
    if (GetSafeHwnd() == nullptr)
        return;
    // Controls are subclassed and lists filled just once; doing so again would attach them twice
    // and double the entries. Later calls only select the current values again.
    if (m_initialised == 0) {
        m_startBox.SubclassDlgItem(IDC_START, this);
        m_endBox.SubclassDlgItem(IDC_END, this);
        m_arcBox.SubclassDlgItem(IDC_ARC, this);
        m_distanceBox.SubclassDlgItem(IDC_DISTANCE, this);
        m_directionBox.SubclassDlgItem(IDC_DIRECTION, this);
        m_arcDirectionBox.SubclassDlgItem(IDC_ARC_DIRECTION, this);
        m_valueBox.SubclassDlgItem(IDC_VALUE, this);
        m_radiusBox.SubclassDlgItem(IDC_RADIUS, this);
        // The positions in this array matter: ShowGroups changes the captions of 6 and 8, and
        // Layout places labels by index. End is 7 and arc is 8, unlike the row order on the
        // screen.
        const UINT labels[9] = { IDC_START_LABEL, IDC_MODE_LABEL, IDC_DISTANCE_LABEL, IDC_DIRECTION_LABEL,
            IDC_ARC_DIRECTION_LABEL, IDC_RADIUS_LABEL, IDC_TYPE_LABEL, IDC_END_LABEL, IDC_ARC_LABEL };
        for (int i = 0; i < 9; ++i)
            m_labels[i].SubclassDlgItem(labels[i], this);
        m_modeList.SubclassDlgItem(IDC_MODE, this);
        m_incrementList.SubclassDlgItem(IDC_INCREMENT, this);
        m_kindList.SubclassDlgItem(IDC_VALUE_KIND, this);
        m_typeList.SubclassDlgItem(IDC_TYPE, this);
        struct ButtonSetup {
            CToolButton* button;
            UINT id, icon;
            const char* tip;
            BOOL check;
        } buttons[] = {
            { &m_store, IDC_STORE, 0, "Store", FALSE },
            { &m_storePlus, IDC_STORE_PLUS, 0, "Store+", FALSE },
            { &m_undoButton, IDC_UNDO, 0, "Undo", FALSE },
            { &m_close, IDC_CLOSE, 593, "Close", FALSE },
            { &m_turnLeft, IDC_TURN_LEFT, 2903, "", FALSE },
            { &m_turnRight, IDC_TURN_RIGHT, 2904, "", FALSE },
            { &m_ccw, IDC_CCW, 2903, "", TRUE },
            { &m_cw, IDC_CW, 2904, "", TRUE },
        };
        // An icon of 0 marks a button that shows text. The two rotation buttons are check buttons,
        // and Refresh keeps exactly one of them checked when m_rotation is 0 or 1.
        for (const ButtonSetup& b : buttons) {
            b.button->SubclassDlgItem(b.id, this);
            const bool text = b.icon == 0;
            b.button->Configure(this, b.id, b.icon, b.tip, b.check, text ? TRUE : FALSE, text ? 12 : 0, FALSE);
        }
        // The loop index becomes the value of the item and is read back straight into m_mode, so
        // the order of these names has to follow the mode constants.
        const char* modes[] = { "Line", "Arc", "Pnt by Line", "Pnt by Arc", "Connect Pnts" };
        for (int i = 0; i < 5; ++i)
            m_modeList.AddItem(CString(modes[i]), i);
        const char* increments[] = { "90\xB0", "45\xB0", "30\xB0" };
        const int incrementValues[] = { 90, 45, 30 };
        for (int i = 0; i < 3; ++i)
            m_incrementList.AddItem(CString(increments[i]), incrementValues[i]);
        m_kindList.AddItem(CString("Angle"), ValueAngle);
        m_kindList.AddItem(CString("Chord"), ValueChord);
        m_kindList.AddItem(CString("Length"), ValueLength);
        // Here too the index is the value: the tests for types 1 to 3 as arcs and 4 as spline rely
        // on this order.
        const char* types[] = { "Straight", "Arc(CW)", "Arc(CCW)", "Arc(3Pnt)", "Spline" };
        for (int i = 0; i < 5; ++i)
            m_typeList.AddItem(CString(types[i]), i);
        const int distanceActions = CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance;
        const int directionActions = CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDirection;
        const int pointActions = CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew;
        m_distanceBox.SetActions(distanceActions, this);
        m_radiusBox.SetActions(distanceActions, this);
        m_directionBox.SetActions(directionActions, this);
        m_arcDirectionBox.SetActions(directionActions, this);
        m_valueBox.SetActions(CPointIdEdit::ActionKeyPad, this);
        for (CPointIdEdit* box : { &m_startBox, &m_endBox, &m_arcBox })
            box->SetActions(pointActions, this);
        m_defaultControl = &m_store;
        m_enterCommand = IDC_STORE;
        m_escapeCommand = IDC_CLOSE;
        m_initialised = 1;
    }
    m_modeList.SelectValue(m_mode, 1);
    m_kindList.SelectValue(m_arcKind, 1);
    m_typeList.SelectValue(m_lineType, 1);
    // Until this is set OnPointFocus ignores focus changes, so attaching the controls does not
    // start a pick on the map.
    m_keyboardHandling = 1;
    ShowGroups();
    // The placing is left to OnPaint, which waits until the window is visible.
    m_needLayout = 1;
    Invalidate();
}

void CDrawToolbar::ShowGroups()
{
    if (m_initialised == 0)
        return;
    const bool line = m_mode == ModeLine || m_mode == ModePntByLine;
    const bool arc = m_mode == ModeArc || m_mode == ModePntByArc;
    const bool connect = m_mode == ModeConnect;
    cogotool::ShowControls(*this,
        { IDC_DISTANCE_LABEL, IDC_DISTANCE, IDC_DIRECTION_LABEL, IDC_DIRECTION, IDC_TURN_LEFT, IDC_TURN_RIGHT,
            IDC_INCREMENT },
        line);
    cogotool::ShowControls(*this,
        { IDC_ARC_DIRECTION_LABEL, IDC_ARC_DIRECTION, IDC_VALUE_KIND, IDC_VALUE, IDC_RADIUS_LABEL, IDC_RADIUS, IDC_CCW,
            IDC_CW },
        arc);
    cogotool::ShowControls(*this, { IDC_TYPE_LABEL, IDC_TYPE, IDC_END_LABEL, IDC_END, IDC_ARC_LABEL, IDC_ARC }, connect);
    // The short captions are for portrait, where the label column is narrow.
    const bool landscape = GetApp() != nullptr && GetApp()->IsLandscape();
    m_labels[6].SetWindowText(landscape ? "Line Type" : "Type");
    // Types 1 and 2 need the centre of the arc and type 3 a point on it, so one box serves both
    // under a changing caption. For straight lines and splines it is disabled.
    const bool centre = m_lineType == 1 || m_lineType == 2;
    m_labels[8].SetWindowText(centre ? (landscape ? "Center Pnt" : "Ctr Pnt") : "Arc Pnt");
    m_arcBox.EnableWindow(m_lineType >= 1 && m_lineType <= 3);
}

void CDrawToolbar::Refresh()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (m_initialised != 0 && units != nullptr) {
        // Writing to a box raises the same change notice as typing. The flag makes OnBoxChange
        // ignore it; otherwise the rounded text would be parsed and replace the exact value held.
        m_updating = 1;
        cogotool::WriteValueBox(m_distanceBox, units->FormatDistance(m_distance, 0, 0, 0, -1));
        const CString direction = units->FormatDirection(m_direction);
        cogotool::WriteValueBox(m_directionBox, direction);
        cogotool::WriteValueBox(m_arcDirectionBox, direction);
        cogotool::WriteValueBox(m_radiusBox, units->FormatDistance(m_radius, 0, 0, 0, -1));
        cogotool::WriteValueBox(m_valueBox,
            m_arcKind == ValueAngle ? units->FormatAngle(m_arcValue, 0, 0, 0, -1)
                                    : units->FormatDistance(m_arcValue, 0, 0, 0, -1));
        // The list knows whole degrees only. An increment of 22.5 is looked up as 22, is not
        // found, and is then written as plain text. Nothing is touched while the text already
        // agrees.
        const CString increment = units->FormatAngle(m_increment, 0, 0, 0, -1);
        CString shown;
        m_incrementList.GetWindowText(shown);
        if (shown != increment && m_incrementList.SelectValue(static_cast<int>(m_increment), 1) < 0)
            m_incrementList.SetWindowText(increment);
        m_ccw.SetCheck(m_rotation == 1 ? BST_CHECKED : BST_UNCHECKED);
        m_cw.SetCheck(m_rotation == 0 ? BST_CHECKED : BST_UNCHECKED);
        // A box whose ID is no stored point is emptied.
        if (m_hasStart != 0)
            cogotool::WriteValueBox(m_startBox, m_startPoint);
        else
            cogotool::WriteValueBox(m_startBox, CString());
        // These two boxes have no held value behind them; their text is the only record of the
        // chosen points, so it is checked against the job each time.
        for (CPointIdEdit* box : { &m_endBox, &m_arcBox }) {
            CCgPoint* found = nullptr;
            if (!cogotool::BoxText(*box).IsEmpty() && units->LookupPoint(cogotool::BoxText(*box), &found, 0) != 1)
                cogotool::WriteValueBox(*box, CString());
        }
        m_updating = 0;
    }
    DrawSketch(0);
}

void CDrawToolbar::DrawSketch(int closing)
{
    // The solution is dropped before anything else, so a closing or hidden toolbar ends up with
    // m_valid at 0 and its store buttons disabled by UpdateButtons below.
    m_valid = 0;
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr)
        model->ClearSketch("drawtoolbar");
    CMainFrame* frame = GetAppMainFrame();
    // Solving and drawing happen only while the frame reports this toolbar mode. The old sketch
    // has been cleared by then in any case, so leaving the mode also removes the preview.
    if (closing == 0 && frame != nullptr && frame->GetToolbarMode() == 16) {
        Update();
        if (model != nullptr && m_hasStart != 0) {
            const SceneKey key = model->ResetSketch("drawtoolbar");
            model->InsertSketchMarker(key, &m_start, 1, "(*)", 4, 0, 0);
            if (m_valid != 0 && (m_mode == ModeLine || m_mode == ModePntByLine)) {
                model->InsertStyledLine(key, &m_start, &m_end, 1, "----", 1, 1);
            } else if (m_valid != 0) {
                // Solve succeeds only in the line and arc modes, so a valid step that is not a
                // line must be an arc. The two extra lines show the radius at its start and end.
                model->InsertArrowArc(key, &m_start, &m_end, &m_centre, m_rotation, 1, "----", 1, 1);
                model->InsertStyledLine(key, &m_centre, &m_start, 5, "----", 1, 0);
                model->InsertStyledLine(key, &m_centre, &m_end, 5, "----", 1, 0);
            } else if (m_mode == ModeConnect && m_initialised != 0) {
                // The connect preview is a straight line for every line type; the real shape
                // appears once the points are joined.
                cogo_point_rec end;
                CUnitsSettings* units = GetAppUnitsSettings();
                if (units != nullptr && units->LookupPointRecord(cogotool::BoxText(m_endBox), &end, 0) == 1)
                    model->InsertStyledLine(key, &m_start, &end, 1, "----", 1, 0);
            }
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
    UpdateButtons();
}

void CDrawToolbar::ClearPrompt()
{
    cogotool::SetMapMessage("");
    // Picking is ended only if this toolbar is still the listener, so another tool's pick is not
    // cancelled by a click here.
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetPickListener() == this)
        frame->ClearPickListener();
}

void CDrawToolbar::OnCloseTool()
{
    ClearPrompt();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowDrawToolbar(0, nullptr, nullptr);
}

int CDrawToolbar::IsCommandEnabled(UINT id) const
{
    switch (id) {
    case IDC_STORE:
    // In connect mode a step is made by leaving the end box, so the store buttons have nothing to
    // do there.
    case IDC_STORE_PLUS: return m_mode != ModeConnect && m_valid != 0 ? 1 : 0;
    case IDC_UNDO: return m_undo.empty() ? 0 : 1;
    default: return 1;
    }
}

void CDrawToolbar::UpdateButtons()
{
    if (m_initialised == 0)
        return;
    cogotool::EnableKeepingFocus(m_store, IsCommandEnabled(IDC_STORE));
    cogotool::EnableKeepingFocus(m_storePlus, IsCommandEnabled(IDC_STORE_PLUS));
    cogotool::EnableKeepingFocus(m_undoButton, IsCommandEnabled(IDC_UNDO));
}

void CDrawToolbar::OnUpdateCommand(CCmdUI* ui)
{
    ui->Enable(IsCommandEnabled(ui->m_nID));
}

LRESULT CDrawToolbar::OnLaserMessage(WPARAM wParam, LPARAM lParam)
{
    return OnT2Message(wParam, lParam);
}

void CDrawToolbar::OnBoxChange(UINT id)
{
    if (m_updating != 0 || m_initialised == 0)
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    // The preview follows the typing; unreadable text changes nothing yet,
    // and says so only when the box is left.
    CUnitsSettings::TypingScope typing(*units);
    // Both tests are needed: unreadable text gives the no-value constant, which is itself a
    // number, while the second test stops NaN and infinity.
    auto quiet = [](double value) { return value != cogo_no_value && std::isfinite(value); };
    switch (id) {
    case IDC_DISTANCE:
    case IDC_RADIUS: {
        CPointIdEdit& box = id == IDC_DISTANCE ? m_distanceBox : m_radiusBox;
        const double value = units->ParseDistance(cogotool::BoxText(box), 0, 0);
        if (quiet(value))
            (id == IDC_DISTANCE ? m_distance : m_radius) = value;
        break;
    }
    case IDC_DIRECTION:
    case IDC_ARC_DIRECTION: {
        CPointIdEdit& box = id == IDC_DIRECTION ? m_directionBox : m_arcDirectionBox;
        const double value = units->ParseDirection(cogotool::BoxText(box));
        if (quiet(value))
            m_direction = value;
        break;
    }
    case IDC_VALUE: {
        const CString text = cogotool::BoxText(m_valueBox);
        // The same box holds degrees or a length depending on the kind, so its text must be read
        // in the matching way.
        const double value = m_arcKind == ValueAngle ? units->ParseAngle(text, 0, 0) : units->ParseDistance(text, 0, 0);
        if (quiet(value))
            m_arcValue = value;
        break;
    }
    default: return;
    }
    // Only the sketch is redrawn. Refresh would rewrite the box in its standard format while the
    // user is still typing in it.
    DrawSketch(0);
}

void CDrawToolbar::OnBoxLeave(UINT id)
{
    if (m_updating != 0 || m_initialised == 0)
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    // Each box shows its value rounded: left unedited, the value keeps its
    // digits. The direction boxes hold a north azimuth shown by the
    // direction type.
    auto distance = [units](CPointIdEdit& box, double held) {
        return cogotool::ReadValueBox(box, false, held, units->FormatDistance(held, 0, 0, 0, -1));
    };
    switch (id) {
    case IDC_DISTANCE: m_distance = distance(m_distanceBox, m_distance); break;
    case IDC_RADIUS: m_radius = distance(m_radiusBox, m_radius); break;
    case IDC_DIRECTION: m_direction = cogotool::ReadDirectionBox(m_directionBox, m_direction); break;
    case IDC_ARC_DIRECTION: m_direction = cogotool::ReadDirectionBox(m_arcDirectionBox, m_direction); break;
    // The held value is formatted exactly as Refresh shows it, so that text left untouched is
    // recognised and the digits hidden by rounding are not lost.
    case IDC_VALUE:
        m_arcValue = m_arcKind == ValueAngle
            ? cogotool::ReadValueBox(m_valueBox, true, m_arcValue, units->FormatAngle(m_arcValue, 0, 0, 0, -1))
            : distance(m_valueBox, m_arcValue);
        break;
    default: return;
    }
    // Text that could not be read keeps no value behind.
    for (double* value : { &m_distance, &m_radius, &m_direction, &m_arcValue })
        if (*value == cogo_no_value || !std::isfinite(*value))
            *value = 0.0;
    // Typing stores the direction as it was parsed, and it is brought into range here. All four
    // values are checked above, but only the direction is an angle that may wrap.
    if (id == IDC_DIRECTION || id == IDC_ARC_DIRECTION)
        m_direction = DrawNormalize(m_direction);
    // This puts the accepted value back in standard format. A distance, radius or arc value that
    // was reset to 0 makes the step unsolvable, so the store buttons go off with it.
    Refresh();
}

void CDrawToolbar::OnPointFocus(int target)
{
    if (m_keyboardHandling == 0 || m_initialised == 0)
        return;
    // Target 1 is the start, 2 the end and 3 the arc point. OnNotify uses it to put the picked
    // point into the right box, even though the focus may have moved by then.
    m_pickTarget = target;
    if (target == 1)
        cogotool::SetMapMessage("Select Start Pnt");
    else if (target == 2)
        cogotool::SetMapMessage("Select End Pnt");
    else if (m_lineType == 1 || m_lineType == 2)
        cogotool::SetMapMessage("Select Center Pnt");
    else if (m_lineType == 3)
        cogotool::SetMapMessage("Select Arc Pnt");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(2, this);
}

void CDrawToolbar::OnPointLeave(int target)
{
    if (m_updating != 0 || m_initialised == 0)
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    CPointIdEdit& box = target == 1 ? m_startBox : target == 2 ? m_endBox : m_arcBox;
    const CString text = cogotool::BoxText(box);
    if (text.IsEmpty()) {
        // Emptying the start box gives up the start and its figure, so the next start begins a new
        // figure. The other boxes may simply stay empty.
        if (target == 1 && m_hasStart != 0) {
            m_hasStart = 0;
            m_startPoint.Empty();
            m_figure = nullptr;
            DrawSketch(0);
        }
        return;
    }
    CCgPoint* found = nullptr;
    if (units == nullptr || units->LookupPoint(text, &found, 1) != 1) {
        // An ID that cannot be found brings the focus back with the whole text selected, ready to
        // be typed over.
        box.SetFocus();
        box.SetSel(0, -1);
        return;
    }
    if (target == 1) {
        // The comparison has to come before ResolveStart, which overwrites m_startPoint. Leaving
        // the box unchanged keeps the figure going.
        if (text != m_startPoint || m_hasStart == 0)
            m_figure = nullptr; // a new start begins a new figure
        ResolveStart(text);
        DrawSketch(0);
        return;
    }
    // Leaving the end box is what makes the connection. The end then becomes the start and the box
    // is emptied, so points can be chained: with start 1, entering 2 and then 3 joins 1 to 2 and 2
    // to 3.
    if (target == 2 && m_mode == ModeConnect) {
        const CString arc = cogotool::BoxText(m_arcBox);
        if (ConnectPoints(text, arc.IsEmpty() ? nullptr : static_cast<const char*>(arc), m_lineType) != 0) {
            m_updating = 1;
            cogotool::WriteValueBox(m_startBox, m_startPoint);
            cogotool::WriteValueBox(m_endBox, CString());
            cogotool::WriteValueBox(m_arcBox, CString());
            m_updating = 0;
            Refresh();
            (m_lineType >= 1 && m_lineType <= 3 ? m_arcBox : m_endBox).SetFocus();
        } else if (m_lineType >= 1 && m_lineType <= 3) {
            // For the arc types a failed connection most often lacks the arc point, so the focus
            // goes there and the end ID stays in its box.
            m_arcBox.SetFocus();
        }
        return;
    }
    DrawSketch(0);
}

void CDrawToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr || m_initialised == 0)
        return;
    // The pointer arrives untyped, so it is first turned back into the element base class, which
    // the sender must have passed, and then tested for being a point. Other picked elements are
    // ignored and the pick stays active.
    auto* point = dynamic_cast<CLandXmlPoint*>(static_cast<CLandXmlElement*>(object));
    const int target = m_pickTarget;
    if (point == nullptr || target < 1 || target > 3)
        return;
    CPointIdEdit& box = target == 1 ? m_startBox : target == 2 ? m_endBox : m_arcBox;
    // A picked point takes the same path as a typed one: its name goes into the box, and
    // OnPointLeave looks it up and acts on it, including a connection when the target is the end.
    box.SetWindowText(point->GetName().c_str());
    ClearPrompt();
    OnPointLeave(target);
}

BOOL CDrawToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_START || id == IDC_END || id == IDC_ARC) {
        const int target = id == IDC_START ? 1 : id == IDC_END ? 2 : 3;
        if (code == EN_SETFOCUS)
            OnPointFocus(target);
        else if (code == EN_KILLFOCUS)
            OnPointLeave(target);
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (id == IDC_DISTANCE || id == IDC_DIRECTION || id == IDC_ARC_DIRECTION || id == IDC_RADIUS || id == IDC_VALUE) {
        if (code == EN_SETFOCUS)
            ClearPrompt();
        else if (code == EN_CHANGE)
            OnBoxChange(id);
        else if (code == EN_KILLFOCUS)
            OnBoxLeave(id);
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (code == CBN_SETFOCUS)
        ClearPrompt();
    if (code == CBN_SELCHANGE) {
        ClearPrompt();
        switch (id) {
        case IDC_MODE:
            m_mode = m_modeList.GetSelectedValue();
            ShowGroups();
            DrawSketch(0);
            // Connecting needs a start, so the focus moves on only when there is one: to the arc
            // point for arc types, otherwise straight to the end.
            if (m_mode == ModeConnect && m_hasStart != 0)
                (m_lineType >= 1 && m_lineType <= 3 ? m_arcBox : m_endBox).SetFocus();
            return TRUE;
        case IDC_INCREMENT: m_increment = m_incrementList.GetSelectedValue(); return TRUE;
        case IDC_VALUE_KIND:
            SetArcValueKind(m_kindList.GetSelectedValue());
            // A chord or length can be taken from the distance between two points, so that action
            // is offered for those kinds but not for an angle.
            m_valueBox.SetActions(m_arcKind == ValueAngle
                    ? CPointIdEdit::ActionKeyPad
                    : CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance,
                this);
            Refresh();
            return TRUE;
        case IDC_TYPE:
            m_lineType = m_typeList.GetSelectedValue();
            ShowGroups();
            // The boxes are emptied because a point entered as a centre would have another meaning
            // for the new type.
            m_updating = 1;
            cogotool::WriteValueBox(m_endBox, CString());
            cogotool::WriteValueBox(m_arcBox, CString());
            m_updating = 0;
            Refresh();
            (m_lineType >= 1 && m_lineType <= 3 ? m_arcBox : m_endBox).SetFocus();
            return TRUE;
        default: break;
        }
    }
    // The typed increment is read when the box is left. Zero, negative or unreadable text is not
    // taken, and Refresh then puts the current increment back.
    if (id == IDC_INCREMENT && code == CBN_KILLFOCUS) {
        if (CUnitsSettings* units = GetAppUnitsSettings()) {
            CString text;
            m_incrementList.GetWindowText(text);
            const double value = units->ParseAngle(text, 0, 0);
            if (value != cogo_no_value && std::isfinite(value) && value > 0.0)
                m_increment = value;
        }
        Refresh();
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_STORE: ClearPrompt(); OnStore(); return TRUE;
        case IDC_STORE_PLUS: ClearPrompt(); OnStorePlus(); return TRUE;
        case IDC_UNDO: ClearPrompt(); OnUndo(); return TRUE;
        case IDC_CLOSE: OnCloseTool(); return TRUE;
        // Turn only changes the direction and solves; the Refresh after it updates the boxes and
        // the sketch.
        case IDC_TURN_LEFT: ClearPrompt(); Turn(-1); Refresh(); return TRUE;
        case IDC_TURN_RIGHT: ClearPrompt(); Turn(1); Refresh(); return TRUE;
        case IDC_CCW: ClearPrompt(); m_rotation = 1; Refresh(); return TRUE;
        case IDC_CW: ClearPrompt(); m_rotation = 0; Refresh(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CDrawToolbar::OnPaint()
{
    // The paint object must be created even when nothing is placed, because it marks the window as
    // painted; otherwise Windows would go on sending the message. A pending layout keeps its flags
    // until the window is visible and set up.
    CPaintDC dc(this);
    if ((m_needLayout != 0 || m_rearrange != 0) && m_initialised != 0 && IsWindowVisible())
        Layout();
}

void CDrawToolbar::Layout()
{
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    // Two label and box pairs fill four quarters, each pair sharing two of them as 0.8 and 1.2. At
    // the cap of 400 a quarter is 100, a label 80, a box 120 and a store button 100, and the right
    // column starts at 200.
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int rows = 4;
    // Two pixels are kept free for the edge. A height of 98 gives (98 - 2) / 4 = 24 per row, and
    // the lower limit of 1 keeps a tiny window from producing empty or negative sizes.
    const int rowHeight = std::max((static_cast<int>(client.Height()) - 2) / rows, 1);
    const int quarter = width / 4;
    const int labelWidth = static_cast<int>(quarter * 0.8);
    const int boxWidth = static_cast<int>(quarter * 1.2);
    const int half = (labelWidth + boxWidth) / 2;
    auto place = [&](CWnd& wnd, int x, int row, int w) {
        wnd.MoveWindow(client.left + x, client.top + 1 + row * rowHeight, std::max(w - 1, 1), std::max(rowHeight - 1, 1));
    };
    // Combo boxes need their own call, because the height given to a combo box in Windows also
    // covers its drop-down list; a plain row height would leave no room for it.
    auto placeList = [&](CValueCombo& list, int x, int row, int w) {
        list.MoveWindowFullHeight(client.left + x, client.top + 1 + row * rowHeight, std::max(w - 1, 1),
            std::max(rowHeight - 1, 1));
    };
    const int right = labelWidth + boxWidth;
    place(m_labels[0], 0, 0, labelWidth);
    place(m_startBox, labelWidth, 0, boxWidth);
    place(m_labels[1], 0, 1, labelWidth);
    placeList(m_modeList, labelWidth, 1, boxWidth);
    place(m_store, 0, 2, half);
    place(m_storePlus, half, 2, half);
    place(m_undoButton, 0, 3, half);
    place(m_close, half, 3, std::min(half, 24));
    // Right column: the three groups share the places.
    place(m_labels[2], right, 0, labelWidth);
    place(m_distanceBox, right + labelWidth, 0, boxWidth);
    place(m_labels[3], right, 1, labelWidth);
    place(m_directionBox, right + labelWidth, 1, boxWidth);
    place(m_turnLeft, right, 2, labelWidth / 2);
    place(m_turnRight, right + labelWidth / 2, 2, labelWidth / 2);
    placeList(m_incrementList, right + labelWidth, 2, boxWidth);
    place(m_labels[4], right, 0, labelWidth);
    place(m_arcDirectionBox, right + labelWidth, 0, boxWidth);
    placeList(m_kindList, right, 1, labelWidth);
    place(m_valueBox, right + labelWidth, 1, boxWidth);
    place(m_labels[5], right, 2, labelWidth);
    place(m_radiusBox, right + labelWidth, 2, boxWidth);
    place(m_ccw, right, 3, labelWidth / 2);
    place(m_cw, right + labelWidth / 2, 3, labelWidth / 2);
    place(m_labels[6], right, 0, labelWidth);
    placeList(m_typeList, right + labelWidth, 0, boxWidth);
    // The arc point sits above the end point because leaving the end box makes the connection, and
    // the arc point has to be there by then.
    place(m_labels[8], right, 1, labelWidth);
    place(m_arcBox, right + labelWidth, 1, boxWidth);
    place(m_labels[7], right, 2, labelWidth);
    place(m_endBox, right + labelWidth, 2, boxWidth);
}
