/*
 * Computes a new survey point from one or two known points plus directions, distances or a turned
 * angle, previews it on the map and stores it. The chosen method decides which value members the
 * two value boxes edit. Leaving an edited box reads it into its member and calls Refresh, which
 * clears the old drawing, solves again, rewrites the boxes, redraws and updates the buttons. A
 * solve gives one solution or two candidates, A and B, between which OnStore asks. After a store,
 * the traverse methods step on to the new point; the intersections keep theirs.
 */
#include "cogotools/CTraverseToolbar.h"

#include "foundation/LoadStr.h"
#include "cogotools/CogoToolSupport.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_intersect.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "model/CLandXmlPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_DYNCREATE(CTraverseToolbar, CXGToolbar)

namespace {

// Refresh and the destructor clear the sketch by this name, so both work even when no sketch key
// is held.
constexpr const char* kTraverseSketch = "traversetoolbar";
// The candidates' markers: one marker type for both.
constexpr int kTraverseCandidateMarker = 8;
constexpr int kTraverseCandidateBitmap = 2560;

// Positions here are dialog units and serve until the first paint, when Layout moves the controls
// to pixel positions worked out from the client size. The order of the items is the initial tab
// order: point 1, value 1, point 2, value 2.
DialogTemplate MakeTraverseToolbarTemplate()
{
    DialogTemplate t;
    t.id = CTraverseToolbar::IDD;
    t.cx = 200;
    t.cy = 40;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("ComboBox", "", CTraverseToolbar::IDC_METHOD, 1, 1, 120, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
    t.AddItem("Button", "", CTraverseToolbar::IDC_REPORT, 122, 1, 12, 12, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Pnt 1", CTraverseToolbar::IDC_POINT1_LABEL, 1, 15, 18, 10, SS_LEFT);
    t.AddItem("Edit", "", CTraverseToolbar::IDC_POINT1, 20, 14, 28, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "", CTraverseToolbar::IDC_VALUE1_LABEL, 49, 15, 30, 10, SS_LEFT);
    t.AddItem("Edit", "", CTraverseToolbar::IDC_VALUE1, 80, 14, 55, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Pnt 2", CTraverseToolbar::IDC_POINT2_LABEL, 1, 28, 18, 10, SS_LEFT);
    t.AddItem("Edit", "", CTraverseToolbar::IDC_POINT2, 20, 27, 28, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "", CTraverseToolbar::IDC_VALUE2_LABEL, 49, 28, 30, 10, SS_LEFT);
    t.AddItem("Edit", "", CTraverseToolbar::IDC_VALUE2, 80, 27, 55, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "Store", CTraverseToolbar::IDC_STORE, 137, 1, 30, 19, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", CTraverseToolbar::IDC_CLOSE, 137, 21, 30, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTraverseToolbarTemplate);

CUnitsSettings* traverseUnits()
{
    return GetAppUnitsSettings();
}

// An entered direction as a north azimuth (a south azimuth turns by 180).
double traverseAzimuth(double direction)
{
    CUnitsSettings* units = traverseUnits();
    // Callers pass directions that may be unset. The no-value mark is handed on unconverted, so
    // that it cannot become a number which later tests would take for a real azimuth.
    if (!cogo_is_valid(direction))
        return cogo_no_value;
    return units != nullptr ? units->AzimuthForDisplay(direction) : direction;
}

CString traverseDirectionText(double direction)
{
    CUnitsSettings* units = traverseUnits();
    return units != nullptr ? units->FormatAngle(direction, 1, 0, 0, -1) : CString();
}

CString traverseDistanceText(double distance)
{
    CUnitsSettings* units = traverseUnits();
    return units != nullptr ? units->FormatDistance(distance, 0, 0, 0, -1) : CString();
}

// One method's number, its text in the list and the captions of the point and value labels.
// Activate adds the rows in table order, so that is the order in the drop-down; lookups go by
// value, but the first row doubles as the fallback of traverseRow.
struct MethodRow {
    int value;
    const char* listText;
    const char* firstPoint;
    const char* secondPoint;
    const char* firstValue;
    const char* secondValue;
};
constexpr MethodRow kTraverseMethods[] = {
    {CTraverseToolbar::MethodTraverse, "Method: Traverse", " Pnt", "", " Direction", " Distance"},
    {CTraverseToolbar::MethodDirectionDistance, "Method: Direction - Distance", " Pnt 1", " Pnt 2", " Direction",
        " Distance"},
    {CTraverseToolbar::MethodDirectionDirection, "Method: Direction - Direction", " Pnt 1", " Pnt 2",
        " Direction", " Direction"},
    {CTraverseToolbar::MethodDistanceDistance, "Method: Distance - Distance", " Pnt 1", " Pnt 2", " Distance",
        " Distance"},
    {CTraverseToolbar::MethodInteriorAngle, "Method: Interior Angle Traverse", " Pnt", " Pnt P", " Angle",
        " Distance"},
};

const MethodRow& traverseRow(int method)
{
    for (const MethodRow& row : kTraverseMethods)
        if (row.value == method)
            return row;
    return kTraverseMethods[0];
}

} // namespace

BEGIN_MESSAGE_MAP(CTraverseToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CTraverseToolbar::IDC_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(CTraverseToolbar::IDC_REPORT, OnUpdateReport)
ON_UPDATE_COMMAND_UI(CTraverseToolbar::IDC_CLOSE, OnUpdateClose)
END_MESSAGE_MAP()

CTraverseToolbar::CTraverseToolbar() : CLandXmlElement(nullptr)
{
    cogotool::RegisterCogoToolPictures();
    for (cogo_point_rec* record : {&m_first, &m_second, &m_solution, &m_a, &m_b})
        cogo_point_init(record);
}

// The sketch belongs to the map model and would stay there after the toolbar is gone. The model
// may already be absent, hence the test.
CTraverseToolbar::~CTraverseToolbar()
{
    if (CNDCModel* model = GetAppMapModel())
        model->ClearSketch(kTraverseSketch);
}

// Can be called at each opening. The controls are attached once, as soon as the window exists; the
// check of the held points, the method list and the redraw are repeated. The method and the values
// from the last use are kept.
void CTraverseToolbar::Activate()
{
    CKestrelwickApp* app = GetApp();
    // m_configured also tells the other methods that the controls are attached: while it is 0 they
    // return early or skip the focus calls. Attaching the same control object twice is an error,
    // so this block must run once.
    if (m_configured == 0 && GetSafeHwnd() != nullptr) {
        m_configured = 1;
        const bool landscape = app != nullptr && app->IsLandscape();
        m_methodList.SubclassDlgItem(IDC_METHOD, this);
        m_point1.SubclassDlgItem(IDC_POINT1, this);
        m_point2.SubclassDlgItem(IDC_POINT2, this);
        m_value1.SubclassDlgItem(IDC_VALUE1, this);
        m_value2.SubclassDlgItem(IDC_VALUE2, this);
        m_point1Label.SubclassDlgItem(IDC_POINT1_LABEL, this);
        m_point2Label.SubclassDlgItem(IDC_POINT2_LABEL, this);
        m_value1Label.SubclassDlgItem(IDC_VALUE1_LABEL, this);
        m_value2Label.SubclassDlgItem(IDC_VALUE2_LABEL, this);
        m_reportButton.SubclassDlgItem(IDC_REPORT, this);
        m_reportButton.Configure(this, IDC_REPORT, 2888, "", FALSE, FALSE, 0, FALSE);
        m_reportButton.SetIconId(2888);
        m_store.SubclassDlgItem(IDC_STORE, this);
        m_store.Configure(this, IDC_STORE, 0, LoadStr(29910, "Store Solution Point").c_str(), FALSE, FALSE, 0, FALSE);
        m_close.SubclassDlgItem(IDC_CLOSE, this);
        m_close.Configure(
            this, IDC_CLOSE, 595, LoadStr(29911, "Close Traverse/Intersect Tool").c_str(), FALSE, FALSE, 0, FALSE);
        m_close.SetIconId(595);
        if (landscape) {
            m_store.SetWindowText(LoadStr(29912, "Store Pnt").c_str());
            m_close.SetWindowText(LoadStr(29913, "Close").c_str());
        }
        m_defaultControl = &m_store;
        m_enterCommand = IDC_STORE;
        m_escapeCommand = IDC_CLOSE;
    }
    // Points deleted while the tool was closed are dropped.
    CPointDatabase* database = GetAppPointDatabase();
    // A point is also dropped when it has no id or when there is no database. The record and its
    // set flag are reset together, because Compute and ShowInputs go by the flag.
    auto keep = [database](cogo_point_rec& record, int& set) {
        const CString id = cogotool::PointId(record);
        if (id.IsEmpty() || database == nullptr || database->FindPoint(id.c_str()) == nullptr) {
            cogo_point_init(&record);
            set = 0;
        }
    };
    keep(m_first, m_firstSet);
    keep(m_second, m_secondSet);
    if (m_configured != 0) {
        // Without the reset, each activation would add the methods to the list again. A method's
        // string id is 29920 plus its value, so changing the enum values also changes which
        // strings are loaded.
        m_methodList.ResetContent();
        for (const MethodRow& row : kTraverseMethods)
            m_methodList.AddItem(LoadStr(29920 + row.value, row.listText), row.value);
        m_methodList.SelectValue(m_method, 1);
    }
    // Must be set before the SetFocus below: OnPointFocus returns at once while this is 0, and the
    // map would then not listen for a pick of point 1.
    m_keyboardHandling = 1;
    Refresh(0);
    if (m_configured != 0)
        m_point1.SetFocus();
    m_needLayout = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// ---- computing -----------------------------------------------------------------------------------

int CTraverseToolbar::SolveMethod(int method, const cogo_point_rec& first, const cogo_point_rec& second,
    double firstDirection, double secondDirection, double firstDistance, double secondDistance, cogo_point_rec* a,
    cogo_point_rec* b, cogo_point_rec* solution)
{
    // The return value tells the caller where to look: 0 means no solution, 1 that solution is
    // filled in, 2 that a and b hold two candidates and solution is left untouched until one is
    // chosen. Directions must come in as north azimuths in degrees, except the interior angle,
    // which comes in as entered.
    cogo_point_init(a);
    cogo_point_init(b);
    switch (method) {
    case MethodTraverse:
    case MethodInteriorAngle: {
        // Example for the interior angle: if the previous point lies at azimuth 270 from the first
        // and the angle is 120, the sum is 390, which fmod brings to 30, the azimuth of the new
        // leg.
        double azimuth = firstDirection;
        if (method == MethodInteriorAngle)
            // The angle is turned from the previous point, whatever the
            // direction type: it is an angle, not a direction.
            azimuth = std::fmod(cogo_azimuth(&first, &second) + firstDirection, 360.0);
        cogo_point_by_bearing(&first, azimuth, secondDistance, a);
        // No height difference is entered, so the new point takes the first point's elevation, or
        // the no-value mark if that is not valid.
        a->elevation = cogo_is_valid(first.elevation) ? first.elevation : cogo_no_value;
        solution->east = a->east;
        solution->north = a->north;
        solution->elevation = a->elevation;
        return 1;
    }
    case MethodDirectionDistance:
    case MethodDistanceDistance: {
        // The third argument selects the kind of intersection: 2 is a direction from the first
        // point with a distance from the second, 3 is two distances, and 1, used further down, is
        // two directions. The last two arguments must match that kind.
        const int result = method == MethodDirectionDistance
            ? cogo_intersect(&first, &second, 2, a, b, firstDirection, secondDistance)
            : cogo_intersect(&first, &second, 3, a, b, firstDistance, secondDistance);
        if (result < 1)
            return 0;
        // The candidates carry the first point's elevation, or none.
        const double elevation = cogo_is_valid(first.elevation) ? first.elevation : cogo_no_value;
        a->elevation = elevation;
        b->elevation = elevation;
        return 2;
    }
    case MethodDirectionDirection: {
        if (cogo_intersect(&first, &second, 1, a, b, firstDirection, secondDirection) < 1)
            return 0;
        // Two lines meet in one point, so a is taken over as the solution and there is nothing to
        // choose.
        solution->east = a->east;
        solution->north = a->north;
        solution->elevation = cogo_is_valid(first.elevation) ? first.elevation : cogo_no_value;
        return 1;
    }
    default:
        return 0;
    }
}

void CTraverseToolbar::Compute()
{
    // Refresh calls this after clearing the old drawing, because a successful Solve draws its
    // result at once. Each case lists the inputs its method needs: Traverse does with the first
    // point, the others need both.
    m_twoSolutions = 0;
    const int firstPos = m_firstSet != 0 && cogo_point_has_position(&m_first);
    const int bothPos = firstPos && m_secondSet != 0 && cogo_point_has_position(&m_second);
    bool complete = false;
    switch (m_method) {
    case MethodTraverse:
        complete = cogo_is_valid(m_firstDirection) && cogo_is_valid(m_secondDistance) && firstPos;
        break;
    case MethodDirectionDistance:
    case MethodInteriorAngle:
        complete = cogo_is_valid(m_firstDirection) && cogo_is_valid(m_secondDistance) && bothPos;
        break;
    case MethodDistanceDistance:
        complete = cogo_is_valid(m_firstDistance) && cogo_is_valid(m_secondDistance) && bothPos;
        break;
    case MethodDirectionDirection:
        complete = cogo_is_valid(m_firstDirection) && cogo_is_valid(m_secondDirection) && bothPos;
        break;
    default:
        break;
    }
    // An incomplete form is no error: Solve, and with it the failure message, is reached only when
    // the method's inputs are present. m_a and m_b may still hold earlier candidates at this
    // point, so they count only while m_solutionValid is set.
    if (!complete)
        m_solutionValid = 0;
    else
        Solve();
    m_report = m_solutionValid != 0 ? BuildReport(0) : CString();
}

void CTraverseToolbar::Solve()
{
    cogo_point_init(&m_solution);
    // The interior angle bypasses the conversion: under a south azimuth setting an angle of 120
    // would otherwise be turned by 180 and become 300.
    const double firstDirection
        = m_method == MethodInteriorAngle ? m_firstDirection : traverseAzimuth(m_firstDirection);
    const int result = SolveMethod(m_method, m_first, m_second, firstDirection, traverseAzimuth(m_secondDirection),
        m_firstDistance, m_secondDistance, &m_a, &m_b, &m_solution);
    if (result < 1) {
        m_solutionValid = 0;
        m_twoSolutions = 0;
        // The message box takes the focus away from the box in use. While m_reporting is set, the
        // leave handlers return at once instead of reading the boxes again and starting another
        // solve; the test also prevents a second message while one is open.
        if (m_reporting == 0) {
            m_reporting = 1;
            CMessageDlg(LoadStr(29914, "Traverse Intersect")).ShowOk(LoadStr(29915, "Unable to calculate solution."));
            m_reporting = 0;
        }
        return;
    }
    m_solutionValid = 1;
    m_twoSolutions = result == 2 ? 1 : 0;
    // These fields are filled in even when there are two candidates and m_solution has no position
    // yet. OnStore later copies only east, north and elevation from the chosen one, so the note
    // set here stays.
    std::snprintf(m_solution.note, sizeof m_solution.note, "%s", "Calc Pt");
    std::memset(m_solution.id, 0, sizeof m_solution.id);
    std::memset(m_solution.code, 0, sizeof m_solution.code);
    m_solution.link = 0;
    m_solution.status = 0;
    DrawSolution();
}

void CTraverseToolbar::DrawSolution()
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr)
        return;
    // A single solution is drawn into the sketch and disappears with it. Candidates are image
    // markers outside the sketch, labelled A and B to match the question in OnStore, and Refresh
    // removes them by their marker type.
    if (m_twoSolutions == 0) {
        if (m_sketch != kSceneNoKey)
            model->InsertSketchMarker(m_sketch, &m_solution, 3, "(*)", 4, 0, 0);
        return;
    }
    model->AddImageMarker(&m_a, kTraverseCandidateBitmap, kTraverseCandidateMarker, 1, "  A", 1);
    model->AddImageMarker(&m_b, kTraverseCandidateBitmap, kTraverseCandidateMarker, 1, "  B", 1);
}

// Draws what the entered values fix: a distance alone gives a circle around the point, a direction
// gives a line from it, and with both the line has the length of the distance. The azimuth must be
// a north azimuth in degrees.
void CTraverseToolbar::DrawConstruction(const cogo_point_rec* point, double azimuth, double distance)
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr || m_sketch == kSceneNoKey || point == nullptr || !cogo_is_valid(point->east)
        || !cogo_is_valid(point->north))
        return;
    if (!cogo_is_valid(azimuth)) {
        if (!cogo_is_valid(distance))
            return;
        // A circle as two half arcs from west to east of the point.
        cogo_point_rec west = *point;
        cogo_point_rec east = *point;
        // For a point at east 500 and a distance of 50, the ends lie at 450 and 550 on the same
        // north. The two calls below differ only in the flag after the centre point, one for each
        // half.
        west.east -= distance;
        east.east += distance;
        model->InsertArrowArc(m_sketch, &west, &east, point, 0, 1, "----", 1, 0);
        model->InsertArrowArc(m_sketch, &west, &east, point, 1, 1, "----", 1, 0);
        return;
    }
    double length = distance;
    bool cutAtCandidates = false;
    if (!cogo_is_valid(length)) {
        // A direction without a distance has no length of its own. After a solve the line is as
        // long as the distance to the farther candidate: with A at 120 and B at 340 it is 340.
        // With no solution to measure against, it is 1000 in coordinate units.
        if (m_solutionValid != 0) {
            double longest = 0.0;
            double toA = 0.0, toB = 0.0;
            if (cogo_point_has_position(&m_a))
                longest = std::max(longest, toA = cogo_distance(point, &m_a));
            if (cogo_point_has_position(&m_b))
                longest = std::max(longest, toB = cogo_distance(point, &m_b));
            length = longest;
            cutAtCandidates = toA != 0.0 && toB != 0.0;
        } else {
            length = 1000.0;
        }
    }
    cogo_point_rec end = *point;
    // Azimuths run clockwise from north, so the sine goes to east and the cosine to north: 90
    // degrees with a length of 100 adds 100 to east and practically nothing to north.
    const double radians = azimuth * M_PI / 180.0;
    end.east = point->east + length * std::sin(radians);
    end.north = point->north + length * std::cos(radians);
    model->InsertStyledLine(m_sketch, point, &end, 1, "----", 1, cutAtCandidates ? 0 : 1);
}

// ---- refresh -------------------------------------------------------------------------------------

void CTraverseToolbar::Refresh(int clearOnly)
{
    // Everything drawn by the last refresh is removed first, so repeated calls do not pile up
    // markers. With clearOnly set, as OnClose does, or when the frame is in another toolbar mode,
    // nothing is drawn anew and only the buttons and the view are updated.
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearMarkers(kTraverseCandidateMarker);
        model->ClearSketch(kTraverseSketch);
    }
    // Until ResetSketch supplies a new key, the drawing methods see kSceneNoKey and add nothing to
    // the cleared sketch.
    m_sketch = kSceneNoKey;
    CMainFrame* frame = GetAppMainFrame();
    if (clearOnly == 0 && frame != nullptr && frame->GetToolbarMode() == 8) {
        // The order counts. The sketch key must exist before Compute, since Solve draws the
        // solution marker into it, and the construction lines must follow Compute, since their
        // length can depend on the candidates just found.
        if (model != nullptr)
            m_sketch = model->ResetSketch(kTraverseSketch);
        Compute();
        frame->SetNormalDisplay(m_twoSolutions == 0 ? 1 : 0);
        ShowInputs();
        const double firstAzimuth = traverseAzimuth(m_firstDirection);
        switch (m_method) {
        case MethodTraverse:
            DrawConstruction(&m_first, firstAzimuth, m_secondDistance);
            break;
        case MethodInteriorAngle: {
            // The same sum as in SolveMethod, repeated here so that the new leg's direction shows
            // as soon as both points and the angle are there, even before a distance is entered.
            double forward = cogo_no_value;
            if (cogo_is_valid(m_firstDirection) && cogo_point_has_position(&m_first)
                && cogo_point_has_position(&m_second))
                forward = std::fmod(cogo_azimuth(&m_first, &m_second) + m_firstDirection, 360.0);
            DrawConstruction(&m_first, forward, m_secondDistance);
            break;
        }
        default:
            // The slot a method does not use holds the no-value mark, and that selects the shape.
            // For Direction - Distance the first call has an azimuth but no distance and draws a
            // line; the second has only a distance and draws a circle.
            DrawConstruction(&m_first, firstAzimuth, m_firstDistance);
            DrawConstruction(&m_second, traverseAzimuth(m_secondDirection), m_secondDistance);
            break;
        }
        DrawMarkers();
    }
    UpdateButtons();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CTraverseToolbar::DrawMarkers()
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr || m_sketch == kSceneNoKey)
        return;
    if (m_firstSet != 0 && cogo_point_has_position(&m_first))
        model->InsertSketchMarker(m_sketch, &m_first, 1, "(*)", 4, 0, 0);
    if (m_method != MethodTraverse && m_secondSet != 0 && cogo_point_has_position(&m_second))
        model->InsertSketchMarker(m_sketch, &m_second, 1, "(*)", 4, 0, 0);
    // The line to the previous point shows the side from which the interior angle is turned.
    if (m_method == MethodInteriorAngle && m_firstSet != 0 && m_secondSet != 0)
        model->InsertStyledLine(m_sketch, &m_first, &m_second, 5, "----", 1, 1);
}

bool CTraverseToolbar::IsDirectionBox(int box) const
{
    switch (m_method) {
    case MethodDistanceDistance: return false;
    case MethodDirectionDirection: return true;
    default: return box == 1;
    }
}

// Maps a box to the member it edits under the current method. Box 1 is a distance for Distance -
// Distance and otherwise a direction; box 2 is a direction for Direction - Direction and otherwise
// a distance. The interior angle shares m_firstDirection. The pointer fits only the method in
// force, so fetch it again after m_method changes.
double* CTraverseToolbar::ValueSlot(int box)
{
    if (box == 1)
        return m_method == MethodDistanceDistance ? &m_firstDistance : &m_firstDirection;
    return m_method == MethodDirectionDirection ? &m_secondDirection : &m_secondDistance;
}

// An unset value gives an empty text. OnValueLeave also calls this to learn what the box was
// showing, so the format must stay the same for writing and for reading back.
CString CTraverseToolbar::ValueText(int box)
{
    const double value = *ValueSlot(box);
    CUnitsSettings* units = traverseUnits();
    if (!cogo_is_valid(value) || units == nullptr)
        return CString();
    if (m_method == MethodInteriorAngle && box == 1)
        return units->FormatAngle(value, 0, 0, 0, -1);
    return IsDirectionBox(box) ? traverseDirectionText(value) : traverseDistanceText(value);
}

void CTraverseToolbar::ShowInputs()
{
    if (m_configured == 0)
        return;
    const MethodRow& row = traverseRow(m_method);
    for (int box = 1; box <= 2; ++box) {
        CPointIdEdit& edit = GetValueBox(box);
        // The box's own bits: its inverse-direction and inverse-distance
        // actions are the direction and distance the tool wants.
        edit.SetActions(IsDirectionBox(box)
                ? CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDirection
                : CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionObservation | CPointIdEdit::ActionInverseDistance,
            this);
    }
    m_point1Label.SetWindowText(LoadStr(29930, row.firstPoint).c_str());
    m_point2Label.SetWindowText(LoadStr(29931, row.secondPoint).c_str());
    m_value1Label.SetWindowText(LoadStr(29932, row.firstValue).c_str());
    m_value2Label.SetWindowText(LoadStr(29933, row.secondValue).c_str());
    const int showSecond = m_method == MethodTraverse ? SW_HIDE : SW_SHOW;
    m_point2.ShowWindow(showSecond);
    m_point2Label.ShowWindow(showSecond);
    for (int box = 1; box <= 2; ++box)
        cogotool::WriteValueBox(GetValueBox(box), ValueText(box));
    const CString first = m_firstSet != 0 ? cogotool::PointId(m_first) : CString();
    const CString second = m_secondSet != 0 ? cogotool::PointId(m_second) : CString();
    // Setting the text of an edit control sends change notifications and moves the caret even if
    // the text is the same, hence the comparison.
    if (m_point1.GetWindowTextString() != first)
        m_point1.SetWindowText(first.c_str());
    if (m_point2.GetWindowTextString() != second)
        m_point2.SetWindowText(second.c_str());
}

// Clears the values, the results and the pick target. With continueTraverse at 0 the points go
// too. Otherwise the next points are gathered in locals first, because m_solution is blanked and
// m_first overwritten further down.
void CTraverseToolbar::ResetInputs(int continueTraverse)
{
    cogo_point_rec first, second;
    cogo_point_init(&first);
    cogo_point_init(&second);
    int firstSet = 0, secondSet = 0;
    if (continueTraverse != 0) {
        switch (m_method) {
        case MethodTraverse:
            first = m_solution;
            firstSet = 1;
            break;
        case MethodInteriorAngle:
            // The traverse moves on by one leg: standing at point 2 with point 1 as the previous
            // point and storing 3, the first point becomes 3 and the previous point 2, ready for
            // the next angle.
            first = m_solution;
            second = m_first;
            firstSet = secondSet = 1;
            break;
        default:
            first = m_first;
            second = m_second;
            firstSet = secondSet = 1;
            break;
        }
    }
    m_solutionValid = 0;
    m_twoSolutions = 0;
    m_pickTarget = 0;
    m_firstDirection = m_secondDirection = m_firstDistance = m_secondDistance = cogo_no_value;
    for (cogo_point_rec* record : {&m_solution, &m_a, &m_b})
        cogo_point_init(record);
    m_first = first;
    m_second = second;
    m_firstSet = firstSet;
    m_secondSet = secondSet;
    m_report = CString();
}

// ---- handlers --------------------------------------------------------------------------------------

void CTraverseToolbar::OnMethodChanged()
{
    if (m_configured == 0)
        return;
    StopPicking();
    m_method = m_methodList.GetSelectedValue();
    // Tab order: the interior angle wants the previous point before the angle.
    if (m_method == MethodInteriorAngle) {
        m_point2.SetWindowPos(&m_point1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_value1.SetWindowPos(&m_point2, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        // SetWindowPos places a window directly behind the one named, and Tab follows that order.
        // Together with the call after the branch this gives point 1, value 1, point 2, value 2.
        m_value1.SetWindowPos(&m_point1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_point2.SetWindowPos(&m_value1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    m_value2.SetWindowPos(&m_point2, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The value members mean something else under another method, so nothing entered is carried
    // over, the points included. This has to precede Refresh, which would otherwise solve with the
    // old inputs.
    ResetInputs(0);
    Refresh(0);
    m_point1.SetFocus();
}

void CTraverseToolbar::OnPointFocus(int box)
{
    if (m_keyboardHandling == 0)
        return;
    // Tells OnNotify which box receives a point picked on the map.
    m_pickTarget = box;
    const bool single = m_method == MethodTraverse || m_method == MethodInteriorAngle;
    if (box == 1)
        cogotool::SetMapMessage(
            single ? LoadStr(29940, "Select Pnt").c_str() : LoadStr(29941, "Select Pnt 1").c_str());
    else if (m_method == MethodInteriorAngle)
        cogotool::SetMapMessage(LoadStr(29942, "Select Pnt P").c_str());
    else if (m_method != MethodTraverse)
        cogotool::SetMapMessage(LoadStr(29943, "Select Pnt 2").c_str());
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(2, this);
}

void CTraverseToolbar::OnPointLeave(int box)
{
    if (m_keyboardHandling == 0 || m_configured == 0 || m_reporting != 0)
        return;
    cogo_point_rec& record = box == 1 ? m_first : m_second;
    int& set = box == 1 ? m_firstSet : m_secondSet;
    const CString text = cogotool::BoxText(GetPointBox(box));
    // Leaving a box that still names its point changes nothing.
    if (set != 0 && !text.IsEmpty() && text == cogotool::PointId(record))
        return;
    cogo_point_init(&record);
    CUnitsSettings* units = traverseUnits();
    // Guards the lookup in the same way as the message in Solve: if it takes the focus, the leave
    // handlers must not start reading the boxes again.
    m_reporting = 1;
    set = units != nullptr && units->LookupPointRecord(text, &record, 1) == 1 ? 1 : 0;
    m_reporting = 0;
    // A failed lookup may have filled in part of the record. Emptying it keeps a cleared flag and
    // an empty record together.
    if (set == 0)
        cogo_point_init(&record);
    Refresh(0);
}

void CTraverseToolbar::OnValueFocus()
{
    if (m_keyboardHandling == 0)
        return;
    // Takes back the listener set by OnPointFocus, so that a click on the map while a value is
    // being typed does not replace a point.
    StopPicking();
}

void CTraverseToolbar::OnValueLeave(int box)
{
    if (m_keyboardHandling == 0 || m_configured == 0 || m_reporting != 0)
        return;
    // The box shows its value rounded: left unedited, the value keeps its digits.
    const double held = *ValueSlot(box);
    // Must be taken before the members are cleared below: ValueText formats the current value and
    // would return an empty text afterwards.
    const CString shown = ValueText(box);
    // Both members of the box are cleared and one is set again, so a box holds either a direction
    // or a distance. DrawConstruction relies on this when it chooses between line and circle.
    if (box == 1)
        m_firstDirection = m_firstDistance = cogo_no_value;
    else
        m_secondDirection = m_secondDistance = cogo_no_value;
    m_reporting = 1;
    const bool angle = m_method == MethodInteriorAngle && box == 1;
    const double value = IsDirectionBox(box) && !angle
        ? cogotool::ReadShownDirectionBox(GetValueBox(box), held, shown)
        : cogotool::ReadValueBox(GetValueBox(box), IsDirectionBox(box), held, shown);
    m_reporting = 0;
    *ValueSlot(box) = value;
    Refresh(0);
}

void CTraverseToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr || m_configured == 0)
        return;
    const int target = m_pickTarget;
    if (target != 1 && target != 2)
        return;
    // The void pointer carries no type, so the sender must have passed a CLandXmlElement pointer
    // for this cast to be valid. Picked elements of other kinds give null and are ignored.
    auto* point = dynamic_cast<CLandXmlPoint*>(static_cast<CLandXmlElement*>(object));
    if (point == nullptr)
        return;
    CPointIdEdit& box = GetPointBox(target);
    box.SetWindowText(point->GetName().c_str());
    // Called directly so that the picked point is looked up and drawn at once. If moving the focus
    // below then sends the box's own leave notification, a point that was found is recognised by
    // its id and nothing is done twice.
    OnPointLeave(target);
    StopPicking();
    FocusNextAfter(&box);
}

void CTraverseToolbar::FocusNextAfter(CWnd* box)
{
    CWnd* next = GetNextDlgTabItem(box, FALSE);
    if (next != nullptr)
        next->SetFocus();
}

void CTraverseToolbar::StopPicking()
{
    cogotool::SetMapMessage("");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

void CTraverseToolbar::OnStore()
{
    // The dialogs below run their own message loops, in which Store could be triggered again; the
    // flag turns such a call away. It has to be reset at the end, so a return added in between
    // would block further stores.
    static int storing = 0;
    if (storing != 0 || m_solutionValid == 0)
        return;
    storing = 1;
    StopPicking();
    if (m_twoSolutions != 0) {
        CMessageDlg question(LoadStr(29916, "Pick Solution Point"));
        question.SetButtonLayout(1);
        question.SetButton1(LoadStr(29917, "Point A"));
        question.SetButton2(LoadStr(29918, "Point B"));
        question.SetButton2Acts();
        const cogo_point_rec& chosen
            = question.Show(LoadStr(29919, "Select point A or point B."), 1) == 1 ? m_a : m_b;
        // Answer 1 stands for A, another answer for B. Only the position is copied, as Solve has
        // already set the remaining fields.
        m_solution.east = chosen.east;
        m_solution.north = chosen.north;
        m_solution.elevation = chosen.elevation;
    }
    CDlgEditPnts dialog(nullptr);
    m_solution.link = 0;
    if (dialog.StorePoint(&m_solution, CDlgEditPnts::FlagCalculated, nullptr, nullptr, CString()) == IDOK) {
        // A store put back keeps the inputs, to be stored again.
        if (dialog.WriteStoredRecord(&m_solution) == 1) {
            // The history text is built before ResetInputs blanks the values and the solution it
            // describes.
            cogotool::AppendHistory(BuildReport(1));
            ResetInputs(1);
        }
    }
    // This also runs after a cancelled store. The inputs are then still present, so the solution
    // is computed afresh and, with two candidates, the choice made above is dropped and asked for
    // again next time.
    Refresh(0);
    if (m_configured != 0)
        m_value1.SetFocus();
    storing = 0;
}

void CTraverseToolbar::OnReport()
{
    StopPicking();
    // Shows the text kept from the last Compute instead of building a new one. IsCommandEnabled
    // tests the same string, so the button state and this check agree.
    if (m_report.IsEmpty())
        return;
    CReportViewerDlg viewer(nullptr);
    viewer.Run(LoadStr(29909, "Traverse/Intersect Tool"), m_report, 0);
}

void CTraverseToolbar::OnClose()
{
    Refresh(1);
    StopPicking();
    if (CMainFrame* frame = GetAppMainFrame()) {
        // Undoes the 0 that Refresh sets while two candidates are on the map; otherwise closing at
        // that moment would leave the frame in that state.
        frame->SetNormalDisplay(1);
        frame->ShowTraverseToolbar(0);
    }
}

// One rule for both UpdateButtons and the command-update handlers, so the two cannot set a button
// to different states.
int CTraverseToolbar::IsCommandEnabled(UINT id) const
{
    switch (id) {
    case IDC_STORE: return m_solutionValid;
    case IDC_REPORT: return m_report.IsEmpty() ? 0 : 1;
    case IDC_CLOSE: return 1;
    default: return 0;
    }
}

void CTraverseToolbar::UpdateButtons()
{
    if (m_configured == 0)
        return;
    const int store = IsCommandEnabled(IDC_STORE);
    cogotool::EnableKeepingFocus(m_store, store);
    cogotool::EnableKeepingFocus(m_reportButton, IsCommandEnabled(IDC_REPORT));
    cogotool::EnableKeepingFocus(m_close, TRUE);
    // Store takes the focus when a solution appears, so that Enter stores.
    if (store != 0 && m_storeWasEnabled == 0)
        m_store.SetFocus();
    // Remembered so that the focus moves only on the change from disabled to enabled. Otherwise
    // each refresh with a valid solution would pull it away from the box in use.
    m_storeWasEnabled = store;
}

void CTraverseToolbar::OnUpdateStore(CCmdUI* ui)
{
    ui->Enable(IsCommandEnabled(IDC_STORE));
}

void CTraverseToolbar::OnUpdateReport(CCmdUI* ui)
{
    ui->Enable(IsCommandEnabled(IDC_REPORT));
}

void CTraverseToolbar::OnUpdateClose(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

BOOL CTraverseToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Other notifications go on: the boxes count their own updates.
    if (id == IDC_METHOD && code == CBN_SELCHANGE) {
        OnMethodChanged();
        return TRUE;
    }
    if ((id == IDC_POINT1 || id == IDC_POINT2) && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        const int box = id == IDC_POINT1 ? 1 : 2;
        if (code == EN_SETFOCUS)
            OnPointFocus(box);
        else
            OnPointLeave(box);
        return TRUE;
    }
    if ((id == IDC_VALUE1 || id == IDC_VALUE2) && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        const int box = id == IDC_VALUE1 ? 1 : 2;
        if (code == EN_SETFOCUS)
            OnValueFocus();
        else
            OnValueLeave(box);
        return TRUE;
    }
    if (id == IDC_METHOD || id == IDC_POINT1 || id == IDC_POINT2 || id == IDC_VALUE1 || id == IDC_VALUE2)
        return CXGToolbar::OnCommand(wParam, lParam);
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_STORE: OnStore(); return TRUE;
        case IDC_REPORT: OnReport(); return TRUE;
        case IDC_CLOSE: OnClose(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// ---- layout ----------------------------------------------------------------------------------------

void CTraverseToolbar::OnPaint()
{
    // The paint DC is needed even though nothing is drawn with it: it validates the window, and
    // without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if ((m_needLayout != 0 || m_rearrange != 0) && m_keyboardHandling != 0 && m_configured != 0)
        Layout();
}

void CTraverseToolbar::Layout()
{
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int height = client.Height();
    const int left = client.left;
    const int top = client.top;
    // Three rows of height r and two buttons of height b share the client height. At a height of
    // 65, r is 20 and the rows start at 1, 23 and 44, the last ending at 64; b is 31, so Store
    // covers 1 to 32 and Close 33 to 64.
    const int r = (height - 5) / 3;
    const int b = (height - 3) / 2;
    const bool landscape = GetApp() != nullptr && GetApp()->IsLandscape();
    const int bw = landscape ? 95 : b;
    // The list takes the width left by the report button, which is r wide, and the button column.
    // With a width of 400, r 20 and bw 31 it is 345 wide: the list ends at 346, the report button
    // covers 347 to 367 and Store starts at 368.
    const int listWidth = width - (bw + r + 4);
    m_methodList.MoveWindowFullHeight(left + 1, top + 1, std::max(listWidth, 1), r);
    m_reportButton.MoveWindow(left + 1 + listWidth + 1, top + 1, r, r);
    // Subtracts the fixed label and box widths, the button column and the gaps. In the same
    // example 235 remain, so the box runs from 132 to 367, level with the report button above. The
    // lower limit of 1 keeps a narrow window from giving a negative width.
    const int valueWidth = std::max(width - 30 - 48 - 50 - bw - 6, 1);
    struct Row {
        CStatic* pointLabel;
        CPointIdEdit* point;
        CStatic* valueLabel;
        CPointIdEdit* value;
        int y;
    };
    const Row rows[] = {
        {&m_point1Label, &m_point1, &m_value1Label, &m_value1, top + r + 3},
        {&m_point2Label, &m_point2, &m_value2Label, &m_value2, top + 2 * r + 4},
    };
    for (const Row& row : rows) {
        int x = left + 1;
        row.pointLabel->MoveWindow(x, row.y + 2, 30, std::max(r - 2, 1));
        x += 31;
        row.point->MoveWindow(x, row.y, 48, r);
        x += 49;
        row.valueLabel->MoveWindow(x, row.y + 2, 50, std::max(r - 2, 1));
        x += 51;
        row.value->MoveWindow(x, row.y, valueWidth, r);
    }
    const int right = left + width;
    m_store.MoveWindow(right - bw - 1, top + 1, bw, b);
    m_close.MoveWindow(right - bw - 1, top + 2 + b, bw, std::max(height - b - 3, 1));
    // Until the next refresh sets them by method.
    m_value1.SetActions(CPointIdEdit::ActionKeyPad, this);
    m_value2.SetActions(CPointIdEdit::ActionKeyPad, this);
    for (CPointIdEdit* box : {&m_point1, &m_point2})
        box->SetActions(
            CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointNew | CPointIdEdit::ActionPointList, this);
    // Puts the method's own actions back over the plain key pad ones just set, and rewrites the
    // labels and texts.
    ShowInputs();
    m_point1.SetFocus();
}
