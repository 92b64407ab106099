/*
 * Sets up a total station from two stakes placed on the extended line of a building side, without
 * known coordinates. The dialog keeps typed values and stake readings in m_input; Solve turns them
 * into a Solution holding the stakes, the building corners and the instrument in a local frame,
 * and Refresh reruns it after each change and enables the buttons to match. To observe a stake the
 * dialog hides itself, and SetObservation stores the reading and brings it back. OnOK then stores
 * the points and builds the current setup over the instrument and the first stake.
 */
#include "measure/CRefLineDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "measure/MeasureModeSupport.h"
#include "measure/PointStoreAction.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <cmath>
#include <cstring>

namespace {

// One key for the whole sketch, so DrawSketch can clear the earlier drawing before it makes a new
// one.
constexpr const char* kRefLineSketch = "referenceline";
// Below this a distance counts as none (an instrument on a stake, two
// stakes in one place).
constexpr double kRefLineLeast = 0.0001;

// The building values (length, direction, HI) and the two stake groups:
// one column on a tall screen, side by side on a wide one.
DialogTemplate MakeRefLineTemplateFor(UINT id, bool landscape)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = landscape ? 198 : 150;
    t.cy = landscape ? 110 : 150;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const UINT none = static_cast<UINT>(-1);
    const struct {
        const char* label;
        UINT id;
    } rows[] = { { "Length", CRefLineDlg::IdLength }, { "Direction", CRefLineDlg::IdDirection },
        { "HI", CRefLineDlg::IdInstrumentHeight } };
    // In landscape the boxes end at 98, which leaves room for the stake column at 104; in portrait
    // they run to 146.
    const int labelWidth = landscape ? 34 : 50;
    const int boxWidth = landscape ? 56 : 88;
    int y = 16;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, none, 4, y + 2, labelWidth, 10, SS_LEFT);
        t.AddItem("Edit", "", row.id, 8 + labelWidth, y, boxWidth, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        y += 15;
    }
    const struct {
        const char* caption;
        UINT offset, stake;
    } stakes[] = { { "First Stake", CRefLineDlg::IdFirstOffset, CRefLineDlg::IdFirstStake },
        { "Second Stake", CRefLineDlg::IdSecondOffset, CRefLineDlg::IdSecondStake } };
    if (landscape) {
        // The stake groups in the right-hand column, the button under the
        // offset.
        const int x = 104;
        // Starts again at the top, beside the value rows: the groups cover 12 to 54 and 56 to 98.
        y = 12;
        for (const auto& stake : stakes) {
            t.AddItem("Button", stake.caption, none, x, y, 90, 42, BS_GROUPBOX);
            t.AddItem("Static", "Offset", none, x + 4, y + 12, 26, 10, SS_LEFT);
            t.AddItem("Edit", "", stake.offset, x + 32, y + 10, 54, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
            t.AddItem("Button", "Observe Stake", stake.stake, x + 4, y + 25, 82, 14, BS_PUSHBUTTON | WS_TABSTOP);
            y += 44;
        }
        t.AddItem("Static", "", CRefLineDlg::IdError, 4, 16 + 3 * 15 + 4, 96, 10, SS_LEFT);
        return t;
    }
    // Here y is 61, just below the three rows, so the groups start at 61 and 89 and the error line
    // lands at 119.
    for (const auto& stake : stakes) {
        t.AddItem("Button", stake.caption, none, 4, y, 142, 26, BS_GROUPBOX);
        t.AddItem("Static", "Offset", none, 8, y + 12, 26, 10, SS_LEFT);
        t.AddItem("Edit", "", stake.offset, 36, y + 10, 50, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        t.AddItem("Button", "Observe Stake", stake.stake, 90, y + 9, 52, 14, BS_PUSHBUTTON | WS_TABSTOP);
        y += 28;
    }
    t.AddItem("Static", "", CRefLineDlg::IdError, 4, y + 2, 142, 10, SS_LEFT);
    return t;
}

DialogTemplate MakeRefLineTemplate() { return MakeRefLineTemplateFor(CRefLineDlg::IDD, true); }
DialogTemplate MakeRefLinePortraitTemplate() { return MakeRefLineTemplateFor(CRefLineDlg::IddPortrait, false); }

// Evaluated while the constructor runs, so the layout is fixed at that moment. Without an
// application object the portrait form is used.
UINT RefLineTemplateId()
{
    return GetApp() != nullptr && GetApp()->IsLandscape() ? CRefLineDlg::IDD : CRefLineDlg::IddPortrait;
}

KW_REGISTER_DIALOG_TEMPLATE(MakeRefLineTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeRefLinePortraitTemplate);

bool RefLineSet(double value)
{
    return measuremode::HasValue(value);
}

// For lengths and offsets, where zero would let two points of the line coincide. A direction is
// tested with RefLineSet instead, because zero is a proper azimuth.
bool RefLineNonZero(double value)
{
    return RefLineSet(value) && value != 0.0;
}

// Steps from a point along an azimuth in degrees. The elevation is given by the caller and
// overrides whatever the plan computation left in the point.
cogo_point_rec RefLineAlong(const cogo_point_rec& from, double azimuth, double distance, double elevation)
{
    cogo_point_rec to;
    cogo_point_init(&to);
    cogo_point_by_bearing(&from, azimuth, distance, &to);
    to.elevation = elevation;
    return to;
}

void SetRefLinePrompt(const CString& text)
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text, 0);
}

} // namespace

// All five boxes share one handler, which reads every box again whichever one lost the focus.
BEGIN_MESSAGE_MAP(CRefLineDlg, CXGDialog)
ON_BN_CLICKED(CRefLineDlg::IdFirstStake, OnFirstStake)
ON_BN_CLICKED(CRefLineDlg::IdSecondStake, OnSecondStake)
ON_BN_CLICKED(CXGDialog::IdButton3, OnMapView)
ON_EN_KILLFOCUS(CRefLineDlg::IdLength, OnBoxChanged)
ON_EN_KILLFOCUS(CRefLineDlg::IdDirection, OnBoxChanged)
ON_EN_KILLFOCUS(CRefLineDlg::IdInstrumentHeight, OnBoxChanged)
ON_EN_KILLFOCUS(CRefLineDlg::IdFirstOffset, OnBoxChanged)
ON_EN_KILLFOCUS(CRefLineDlg::IdSecondOffset, OnBoxChanged)
END_MESSAGE_MAP()

CRefLineDlg::Solution CRefLineDlg::Solve(const Input& in)
{
    // Works in stages and returns early with what is known so far: first nothing, then the line
    // (lineReady), then the instrument too (solved). Callers must check these flags before they
    // use the points.
    Solution s;
    for (cogo_point_rec& p : s.points)
        cogo_point_init(&p);
    if (!RefLineNonZero(in.length) || !RefLineSet(in.direction) || !RefLineNonZero(in.firstOffset)
        || !RefLineNonZero(in.secondOffset))
        return s;
    // The first stake is the origin of the local frame. With direction 90, offsets 2 and 3 and
    // length 10, the corners lie at east 5002 and 5012 and the second stake at 5015, all at north
    // 5000.
    cogo_point_rec& stake1 = s.points[FirstStake];
    stake1.east = 5000.0;
    stake1.north = 5000.0;
    stake1.elevation = 100.0;
    s.points[FirstCorner] = RefLineAlong(stake1, in.direction, in.firstOffset, 100.0);
    s.points[SecondCorner] = RefLineAlong(stake1, in.direction, in.firstOffset + in.length, 100.0);
    s.points[SecondStake]
        = RefLineAlong(stake1, in.direction, in.firstOffset + in.length + in.secondOffset, 100.0);
    s.lineReady = 1;
    // The line can be drawn without readings; the instrument's place needs both stakes observed
    // and the instrument height.
    if (in.observed[0] != 1 || in.observed[1] != 1 || !RefLineSet(in.instrumentHeight))
        return s;

    // Provisional frame: the circle readings taken as azimuths, the
    // instrument's mark at E 1000, N 1000, EL 100. Readings count as face one.
    cogo_point_rec station;
    cogo_point_init(&station);
    station.east = station.north = 1000.0;
    station.elevation = 100.0;
    cogo_point_rec provisional[2];
    cogo_obs_rec o[2] = { in.stakes[0], in.stakes[1] };
    for (int i = 0; i < 2; ++i) {
        // Works on copies, so m_input keeps the readings as they were observed.
        cogo_obs_to_face_one(&o[i]);
        if (!RefLineSet(o[i].horizontal_angle) || !RefLineSet(o[i].zenith_angle) || !RefLineSet(o[i].slope_distance)
            || !RefLineSet(o[i].target_height))
            return s;
        // Reduced as a point is computed from a reading (earth curvature
        // and refraction when on).
        const double azimuth = o[i].horizontal_angle * M_PI / 180.0;
        double horizontal = 0.0, height = 0.0;
        SightReduceReading(o[i], &horizontal, &height);
        cogo_point_init(&provisional[i]);
        provisional[i].east = station.east + horizontal * std::sin(azimuth);
        provisional[i].north = station.north + horizontal * std::cos(azimuth);
        // Goes up from the mark to the instrument, along the sight, and down the target. A height
        // difference of 0.5 with HI 1.5 and target 1.8 gives 100 + 0.5 + 1.5 - 1.8 = 100.2.
        provisional[i].elevation = station.elevation + height + in.instrumentHeight - o[i].target_height;
    }
    auto plan = [](const cogo_point_rec& a, const cogo_point_rec& b) {
        return std::hypot(b.east - a.east, b.north - a.north);
    };
    // Only distances and height differences leave the provisional frame; they do not depend on how
    // its axes are turned, so they can be carried over to the local frame.
    const double d1 = plan(station, provisional[0]);
    const double d2 = plan(station, provisional[1]);
    const double d12 = plan(provisional[0], provisional[1]);
    const double dz1 = station.elevation - provisional[0].elevation;
    const double dz12 = provisional[1].elevation - provisional[0].elevation;

    // The measured distance now replaces the typed sum for the second stake, while the corners
    // keep their typed distances from the first stake. The error is typed minus measured: 15 typed
    // and 14.98 measured give 0.02.
    s.points[SecondStake] = RefLineAlong(stake1, in.direction, d12, 100.0 + dz12);
    s.error = in.firstOffset + in.length + in.secondOffset - d12;
    // An instrument on a stake, or two stakes in one place, give no angle
    // at the first stake.
    if (d1 < kRefLineLeast || d12 < kRefLineLeast)
        return s;
    // Law of cosines for the angle at the first stake between the second stake and the instrument.
    // With d1 = 3, d12 = 5 and d2 = 4 the cosine is 18 / 30 = 0.6, an angle of about 53.13
    // degrees.
    double cosine = (d1 * d1 + d12 * d12 - d2 * d2) / (2.0 * d1 * d12);
    if (std::fabs(cosine) > 1.0 + 1e-9)
        return s;
    // Rounding can push the cosine of a station in line with the stakes slightly past 1, where
    // acos would return NaN.
    cosine = std::max(-1.0, std::min(1.0, cosine));
    const double alpha = std::acos(cosine) * 180.0 / M_PI;
    // Turning clockwise from the first stake to the second puts the
    // instrument on the right of the stake line, counter-clockwise on the
    // left.
    const double turn = cogo_normalize_azimuth(o[1].horizontal_angle - o[0].horizontal_angle);
    const double side = turn > 180.0 ? -1.0 : 1.0;
    // dz1 is the instrument's mark minus the first stake, so adding it to the stake's 100 gives
    // the elevation of the mark, not of the telescope.
    s.points[Instrument] = RefLineAlong(stake1, in.direction + side * alpha, d1, 100.0 + dz1);
    s.solved = 1;
    return s;
}

CRefLineDlg::CRefLineDlg(CWnd* parent)
    : CXGDialog(RefLineTemplateId(), parent)
{
    for (cogo_obs_rec& o : m_input.stakes)
        o = { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
    m_input.instrumentHeight = m_input.length = m_input.direction = cogo_no_value;
    m_input.firstOffset = m_input.secondOffset = cogo_no_value;
    // Gives m_solution its empty but initialized state before any window exists.
    m_solution = Solve(m_input);
}

CRefLineDlg::~CRefLineDlg() = default;

// Moves texts only. Parsing is left to OnBoxChanged and formatting to Refresh, so the
// full-precision numbers in m_input never pass through here.
void CRefLineDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdDirection, m_directionText);
    DDX_Text(dx, IdInstrumentHeight, m_instrumentHeightText);
    DDX_Text(dx, IdLength, m_lengthText);
    DDX_Text(dx, IdFirstOffset, m_firstOffsetText);
    DDX_Text(dx, IdSecondOffset, m_secondOffsetText);
    DDX_Text(dx, IdError, m_errorText);
}

BOOL CRefLineDlg::OnInitDialog()
{
    SetCaption("Reference Line");
    SetHelpTopic("reference-line.htm");
    SetButtonLayout(3);
    SetButton1("Complete Setup");
    SetButton3("Map View", 2712);
    CXGDialog::OnInitDialog();
    m_firstStakeButton.SubclassDlgItem(IdFirstStake, this);
    m_firstStakeButton.Configure(this, IdFirstStake, 0, nullptr, FALSE, FALSE, 0, FALSE);
    m_secondStakeButton.SubclassDlgItem(IdSecondStake, this);
    m_secondStakeButton.Configure(this, IdSecondStake, 0, nullptr, FALSE, FALSE, 0, FALSE);
    m_secondOffsetBox.SubclassDlgItem(IdSecondOffset, this);
    m_firstOffsetBox.SubclassDlgItem(IdFirstOffset, this);
    m_lengthBox.SubclassDlgItem(IdLength, this);
    m_instrumentHeightBox.SubclassDlgItem(IdInstrumentHeight, this);
    m_directionBox.SubclassDlgItem(IdDirection, this);
    // The distance boxes offer the inverse tool for a distance, the
    // direction box for a direction: the point-ID box's own requester kinds.
    m_instrumentHeightBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    for (CPointIdEdit* box : { &m_lengthBox, &m_firstOffsetBox, &m_secondOffsetBox })
        box->SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance, nullptr);
    m_directionBox.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDirection, nullptr);
    // With nothing entered yet this leaves the boxes empty and disables Complete Setup and Map
    // View.
    Refresh();
    return TRUE;
}

void CRefLineDlg::Reset()
{
    m_input.instrumentHeight = m_input.length = m_input.direction = cogo_no_value;
    m_input.firstOffset = m_input.secondOffset = cogo_no_value;
    // The old readings may stay in place: with the flags at 0 Solve does not look at them.
    m_input.observed[0] = m_input.observed[1] = 0;
    // -1 means no stake is chosen, so SetObservation stores nothing until a button is pressed.
    m_stakeIndex = -1;
    Refresh();
}

void CRefLineDlg::Refresh()
{
    // Comes before the window test, so the solution matches m_input even when there is no window
    // to fill.
    m_solution = Solve(m_input);
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || GetSafeHwnd() == nullptr)
        return;
    auto distance = [&](double value) {
        return RefLineSet(value) ? units->FormatDistance(value, 0, 0, 0, -1) : CString();
    };
    m_instrumentHeightText = distance(m_input.instrumentHeight);
    m_lengthText = distance(m_input.length);
    m_firstOffsetText = distance(m_input.firstOffset);
    m_secondOffsetText = distance(m_input.secondOffset);
    m_directionText = RefLineSet(m_input.direction) ? units->FormatDirection(m_input.direction) : CString();
    m_errorText.Empty();
    // The error needs both stakes, so it is shown only with a full solution.
    if (m_solution.solved == 1)
        m_errorText.Format("Error: %s", distance(m_solution.error).c_str());
    if (CWnd* complete = GetButton1())
        complete->EnableWindow(m_solution.solved == 1 ? TRUE : FALSE);
    if (CWnd* map = GetButton3())
        map->EnableWindow(m_solution.lineReady == 1 ? TRUE : FALSE);
    RefreshButtons();
    // Must come last: it copies the texts composed above into the boxes.
    UpdateData(FALSE);
}

void CRefLineDlg::OnBoxChanged()
{
    // Fetches the texts first, because the code below compares and parses the member strings.
    UpdateData(TRUE);
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    // The building's direction is kept as a north azimuth. A box left
    // unedited shows its value rounded to the display precision: the value
    // stays as it was typed.
    auto read = [&](UINT id, const CString& text, double* value, bool direction) {
        // Formatted the same way as in Refresh; any difference between the two would make an
        // untouched box look edited.
        const CString shown = !RefLineSet(*value) ? CString()
            : direction                          ? units->FormatDirection(*value)
                                                 : units->FormatDistance(*value, 0, 0, 0, -1);
        if (!CPointIdEdit::IsEdited(GetDlgItem(static_cast<int>(id)), shown))
            return;
        // Emptying a box removes the value, and Solve then falls back to the stage that does
        // without it.
        if (text.IsEmpty()) {
            *value = cogo_no_value;
            return;
        }
        const double parsed = direction ? units->ParseDirection(text) : units->ParseDistance(text, 0, 0);
        // Unreadable text is dropped, and the closing Refresh writes the former value back into
        // the box.
        if (RefLineSet(parsed))
            *value = parsed;
    };
    read(IdInstrumentHeight, m_instrumentHeightText, &m_input.instrumentHeight, false);
    read(IdLength, m_lengthText, &m_input.length, false);
    read(IdFirstOffset, m_firstOffsetText, &m_input.firstOffset, false);
    read(IdSecondOffset, m_secondOffsetText, &m_input.secondOffset, false);
    read(IdDirection, m_directionText, &m_input.direction, true);
    Refresh();
}

void CRefLineDlg::ObserveStake(int index)
{
    // Remembers which stake the next observation belongs to, as SetObservation receives the
    // reading alone.
    m_stakeIndex = index == 0 ? 0 : 1;
    SetRefLinePrompt(index == 0 ? "Observe First Stake" : "Observe Second Stake");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowTopoToolbar(0);
    if (GetSafeHwnd() != nullptr)
        HideModeless();
}

void CRefLineDlg::OnFirstStake()
{
    // Takes over the typed values before the dialog hides, since the Refresh after the observation
    // rewrites every box from m_input.
    OnBoxChanged();
    ObserveStake(0);
}

void CRefLineDlg::OnSecondStake()
{
    OnBoxChanged();
    ObserveStake(1);
}

void CRefLineDlg::SetObservation(cogo_obs_rec observation)
{
    if (m_stakeIndex < 0) {
        // No stake chosen yet: the observation belongs to none.
        SetRefLinePrompt("Press Observe Stake for the stake to observe");
    } else {
        // The stake stays chosen, so a further observation replaces this one until the other
        // button is pressed.
        m_input.stakes[m_stakeIndex] = observation;
        m_input.observed[m_stakeIndex] = 1;
        SetRefLinePrompt(CString());
    }
    // The dialog returns in either case, with the prompt telling the crew when no stake had been
    // chosen.
    ShowModeless(1);
    Refresh();
}

void CRefLineDlg::OnMapView()
{
    // Solves again first, so the sketch shows the values now in the boxes.
    OnBoxChanged();
    DrawSketch(0);
    SetRefLinePrompt(CString());
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowCloseViewBar(1, this);
}

void CRefLineDlg::DrawSketch(int remove)
{
    CNDCModel* model = GetAppMapModel();
    CNDCView* view = GetAppMapView();
    if (model == nullptr)
        return;
    // Cleared in both cases: with remove set this is the whole job, otherwise it keeps markers
    // from piling up.
    model->ClearSketch(kRefLineSketch);
    if (remove == 0 && m_solution.lineReady == 1) {
        const SceneKey sketch = model->ResetSketch(kRefLineSketch);
        model->InsertSketchMarker(sketch, &m_solution.points[FirstCorner], 5, "(*)", 4, 3, 3);
        model->InsertSketchMarker(sketch, &m_solution.points[SecondCorner], 5, "(*)", 4, 3, 3);
        model->InsertStyledLine(
            sketch, &m_solution.points[FirstStake], &m_solution.points[SecondStake], 1, "----", 1, 0);
        // The instrument's picture goes into the sketch, in the map's local
        // frame as the markers are, so that clearing the sketch takes it.
        if (m_solution.solved == 1 && scene_open_segment_by_key(sketch) != kSceneNoKey) {
            const cogo_point_rec& at = m_solution.points[Instrument];
            CSetupManager::RegisterSetupBitmaps();
            model->InsertImageAt(at.east, at.north, at.elevation, CSetupManager::kOccupiedPointBitmap, 1);
            scene_close_segment();
        }
        if (view != nullptr)
            view->ZoomToEntity(sketch);
    }
    if (view != nullptr)
        view->Update(0);
}

// Stores a point under the next ID and writes that ID into it. Returns 1 when stored, 0 when the
// database did not take it or is absent, and -1 when its raw file record failed.
int CRefLineDlg::StoreNextPoint(cogo_point_rec* point)
{
    CKestrelwickApp* app = GetApp();
    CSetupManager* manager = app != nullptr ? app->GetSetupManager() : nullptr;
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (manager == nullptr || database == nullptr)
        return 0;
    // The ID is taken at the moment of storing: a point stored meanwhile by
    // another route is skipped, never replaced or referred to.
    char id[33] = {};
    manager->GetCurrentPointId(id);
    manager->SetNextPointId(id, 1);
    manager->GetCurrentPointId(point->id);
    CPointStoreAction action;
    action.Begin();
    // Names the point to the action before StorePoint changes the database, so a failed record can
    // be undone.
    action.TakePoint(*database, point->id);
    if (database->StorePoint(point, 0, 1, cogo_role_calculated(), cogo_dtm_attribute_null(), cogo_survey_order_null(),
            0, 0, 0, 1)
        != 1)
        return 0;
    if (action.WriteRecords([point](CRawFile* raw) { raw->WriteStorePoint(point); }) != 1)
        return -1;
    // Moves the ID on only after both database and raw file have accepted the point.
    manager->SetNextPointId(point->id, 1);
    return 1;
}

void CRefLineDlg::OnOK()
{
    // Takes in a box still being edited, and the solved test below then judges the final values.
    OnBoxChanged();
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || m_solution.solved != 1)
        return;
    // A copy, because StoreNextPoint writes IDs into the points; m_solution keeps none from an
    // attempt that fails.
    Solution s = m_solution;
    // The setup needs both its points: without them nothing changes. A
    // point the raw file refused was put back and the crew told why; the
    // points after it are not tried on the same full disk.
    int stored = StoreNextPoint(&s.points[Instrument]);
    if (stored == 1)
        stored = StoreNextPoint(&s.points[FirstStake]);
    if (stored != 1) {
        if (stored == 0)
            measuremode::ShowFailure(GetCaption(), "The instrument point and the first stake could not be stored.");
        return;
    }
    // These three are not needed by the setup: a point refused with 0 is reported and the next one
    // is tried, while -1 ends the loop.
    for (Point p : { FirstCorner, SecondCorner, SecondStake }) {
        stored = StoreNextPoint(&s.points[p]);
        if (stored == 0)
            measuremode::ShowFailure(GetCaption(), CString("The point could not be stored: ") + s.points[p].id);
        if (stored == -1)
            break;
    }

    cogo_obs_rec backsight = m_input.stakes[0];
    // Brought to face one as in Solve, so that setup and solution rest on the same form of the
    // reading.
    cogo_obs_to_face_one(&backsight);
    CSetupManager* manager = app->GetSetupManager();
    CT2Setup* current = manager->GetCurrentSetup();
    // Setup and target slot 4 are saved before anything changes, because RecordSetupChange needs
    // the former state if the records cannot be written.
    const CT2Setup former = *current;
    const double formerHeight = app->GetInstrument()->GetObservation(4);
    current->Clear();
    current->SetBacksightAzimuth(backsight.horizontal_angle);
    current->SetReferences(backsight);
    current->SetInstrumentHeight(m_input.instrumentHeight);
    current->SetStationPoint(s.points[Instrument].id);
    current->SetBacksightPoint(s.points[FirstStake].id);
    // Points computed over this setup use the instrument's height.
    CUnitsSettings* units = app->GetUnitsSettings();
    // The instrument keeps its heights in metres, unlike the setup, which got the value
    // unconverted above.
    app->GetInstrument()->SetObservation(
        units->ConvertDistance(m_input.instrumentHeight, 0, CUnitsSettings::kUnitMetre), 4);
    current->IsComplete(1);
    // The points stand either way; the setup over them only once its records
    // are on the disk (otherwise the former one stays, and the crew is told).
    if (manager->RecordSetupChange(GetCaption(), former, formerHeight,
            [](CRawFile* raw) { raw->WriteSetupRecords(); })
        == 1)
        manager->DrawSetup(nullptr);
    // Serves as the common way out: sketch, prompt and toolbars are restored whether or not the
    // setup was recorded.
    OnCancel();
}

// Hides the window without destroying it, so m_input survives and the values are still there at
// the next showing unless Reset is called.
void CRefLineDlg::OnCancel()
{
    DrawSketch(1);
    SetRefLinePrompt(CString());
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ShowTopoToolbar(1);
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
            bar->RestoreMeasureMode();
    }
    if (GetSafeHwnd() != nullptr)
        HideModeless();
}
