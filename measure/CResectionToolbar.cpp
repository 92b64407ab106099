/*
 * Runs the resection bar, where the crew picks a known point, measures it and sees the station
 * solved again after the shot. A pick or typed ID sets m_selected, AddMeasurement turns it and the
 * shot into an observation in m_solver, and SolveAndShow refreshes the message, buttons and map
 * sketch. Open must have run once before the edit box handlers act, because they check m_prepared.
 * Storing runs in a fixed order: check the control points, let the crew confirm the station, write
 * the raw records, then hand the backsight to the setup manager. m_writing marks texts set by the
 * program, so that they are not taken for typing.
 */
#include "measure/CResectionToolbar.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CResectionResultDlg.h"
#include "measure/CSetupManager.h"
#include "measure/OrientationRecord.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(CResectionToolbar, CXGToolbar)

namespace {

// Redraw clears and refills the sketch under this one key, which leaves sketches under other keys
// alone.
constexpr const char* kResectionSketch = "resection";
constexpr int kResectionBarMode = 26;
// Must equal the solver's no-value mark, since OnHeightLeave compares a parsed height with it
// exactly.
constexpr double kResectionUnset = -99999999.0;

// These positions hold until the first paint after Open, when Layout replaces them with pixel
// positions worked out from the real client size. The results button has no caption because it
// shows an icon alone.
DialogTemplate MakeResectionToolbarTemplate()
{
    DialogTemplate t;
    t.id = CResectionToolbar::IDD;
    t.cx = 275;
    t.cy = 43;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Information", CResectionToolbar::IdInfo, 2, 2, 240, 12, SS_LEFT);
    t.AddItem("Button", "", CResectionToolbar::IdResults, 244, 1, 30, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Store Point", CResectionToolbar::IdStore, 1, 15, 95, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Observed Point", CResectionToolbar::IdPointLabel, 98, 17, 108, 10, SS_LEFT);
    t.AddItem("Edit", "", CResectionToolbar::IdPoint, 208, 15, 66, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "Close", CResectionToolbar::IdClose, 1, 29, 95, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Instrument Height", CResectionToolbar::IdHeightLabel, 98, 31, 108, 10, SS_LEFT);
    t.AddItem("Edit", "", CResectionToolbar::IdHeight, 208, 29, 66, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeResectionToolbarTemplate);

// A null point gives the record just as cogo_point_init leaves it, so callers get an initialised
// record either way.
cogo_point_rec ResectionPointRecord(const CCgPoint* point)
{
    cogo_point_rec record;
    cogo_point_init(&record);
    if (point != nullptr)
        point->ToCogoPoint(&record);
    return record;
}

} // namespace

// Painting and button states come through this map. Clicks and edit box notices are caught in
// OnCommand instead, so a new control needs its branch there.
BEGIN_MESSAGE_MAP(CResectionToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CResectionToolbar::IdStore, OnUpdateStore)
ON_UPDATE_COMMAND_UI(CResectionToolbar::IdResults, OnUpdateResults)
ON_UPDATE_COMMAND_UI(CResectionToolbar::IdClose, OnUpdateClose)
END_MESSAGE_MAP()

CResectionToolbar::CResectionToolbar()
    : CLandXmlElement(nullptr)
{
}

// Defined here, where CResectionResultDlg is a complete type, because deleting the dialog through
// its owning pointer needs that.
CResectionToolbar::~CResectionToolbar() = default;

// UpdateData(FALSE) pushes the three text members into their controls, so a member must hold its
// new text before WriteTexts runs. The three buttons are absent because Open subclasses them
// itself.
void CResectionToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Control(dx, IdInfo, m_info);
    DDX_Control(dx, IdPointLabel, m_pointLabel);
    DDX_Control(dx, IdHeightLabel, m_heightLabel);
    DDX_Control(dx, IdPoint, m_pointBox);
    DDX_Control(dx, IdHeight, m_heightBox);
    DDX_Text(dx, IdPoint, m_pointText);
    DDX_Text(dx, IdHeight, m_heightText);
    DDX_Text(dx, IdInfo, m_infoText);
}

// ------------------------------------------------------------- lifecycle

void CResectionToolbar::ForgetProject()
{
    // Observations and m_selected hold plain pointers to points they do not own, so both go
    // together when the project does. The instrument height stays.
    m_solver.ClearObservations();
    m_selected = nullptr;
    m_pointText.Empty();
}

// The controls are set up on the first call alone, while the observations and the selection are
// cleared on each one. The instrument height survives in the solver from one opening to the next,
// and its text is formatted again here in the current units.
void CResectionToolbar::Open()
{
    if (m_prepared == 0) {
        if (GetSafeHwnd() != nullptr) {
            // Attaches the edit boxes to their members through DoDataExchange. It has to come
            // before the SetActions calls, which work on those boxes.
            UpdateData(FALSE);
            m_storeButton.SubclassDlgItem(IdStore, this);
            m_storeButton.Configure(this, IdStore, 559, LoadStr(24150, "Store Point"), FALSE, FALSE, 0, FALSE);
            m_storeButton.SetIconId(559);
            m_resultsButton.SubclassDlgItem(IdResults, this);
            m_resultsButton.Configure(this, IdResults, 2888, "", FALSE, FALSE, 0, FALSE);
            m_resultsButton.SetIconId(2888);
            m_closeButton.SubclassDlgItem(IdClose, this);
            m_closeButton.Configure(this, IdClose, 593, LoadStr(24151, "Close"), FALSE, FALSE, 0, FALSE);
            m_closeButton.SetIconId(593);
            m_pointBox.SetActions(CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew | CPointIdEdit::ActionKeyPad,
                nullptr);
            m_heightBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
        }
        m_resultDlg = std::make_unique<CResectionResultDlg>();
        m_prepared = 1;
    }
    // Enter goes from the observed point to the instrument height as in
    // every bar; Escape closes the tool and stores nothing.
    m_keyboardHandling = 1;
    m_escapeCommand = IdClose;
    m_solver.ClearObservations();
    m_selected = nullptr;
    m_pointText.Empty();
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units != nullptr)
        m_heightText = units->FormatDistance(m_solver.GetInstrumentHeight(), 0, 0, 0, -1);
    // With the list just cleared, this shows the solver's message for no observations, disables
    // the results button and removes an earlier sketch's lines.
    SolveAndShow();
    m_rearrange = 1;
    // Focus raises EN_SETFOCUS, which leads to OnPointFocus and so to the prompt and map picking.
    // That handler returns early unless m_prepared is already set, hence the focus comes last.
    if (m_pointBox.GetSafeHwnd() != nullptr)
        m_pointBox.SetFocus();
}

// Unlike OnClose, this neither hides the bar nor restores the measure mode. A zero argument draws
// the sketch again instead of removing it.
void CResectionToolbar::Close(int closing)
{
    ClearPrompt();
    Redraw(closing);
}

// Undoes OnPointFocus: the hint on the map goes and the bar stops receiving picks. Paths that
// leave the point box for other work call it first, or a later tap on the map would still change
// the observed point.
void CResectionToolbar::ClearPrompt()
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText("", 0);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

// ---------------------------------------------------------- the solution

void CResectionToolbar::WriteTexts()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Setting an edit box's text sends EN_CHANGE before the call returns. The flag makes OnCommand
    // swallow it; otherwise OnPointChange would look up the point and redraw in the middle of the
    // write.
    m_writing = 1;
    UpdateData(FALSE);
    m_writing = 0;
}

// Writes the point and height texts along with the message, so callers set m_pointText and
// m_heightText first. Solving comes before the rest because the colour, buttons and sketch all
// read its outcome.
void CResectionToolbar::SolveAndShow()
{
    m_solver.Solve();
    m_infoText = m_solver.GetMessage();
    m_infoColor = m_solver.IsValid() != 0 ? RGB(0, 128, 0) : RGB(255, 0, 0);
    if (m_info.GetSafeHwnd() != nullptr)
        m_info.SetTextColor(m_infoColor);
    WriteTexts();
    UpdateButtons();
    Redraw(0);
}

// Results stay reachable while the solution is invalid, as long as one observation exists.
// OnUpdateStore and OnUpdateResults repeat these conditions, so change them together or the button
// states will disagree.
void CResectionToolbar::UpdateButtons()
{
    if (m_storeButton.GetSafeHwnd() != nullptr)
        m_storeButton.EnableWindow(m_solver.IsValid() != 0 ? TRUE : FALSE);
    if (m_resultsButton.GetSafeHwnd() != nullptr)
        m_resultsButton.EnableWindow(m_solver.GetObservationCount() > 0 ? TRUE : FALSE);
}

// The old sketch is removed in every case, and a new one is drawn only while the frame is in this
// bar's mode. Closing needs its own argument because the callers redraw before they hide the bar,
// when the mode can still be this one.
void CResectionToolbar::Redraw(int closing)
{
    CNDCModel* model = GetAppMapModel();
    CMainFrame* frame = GetAppMainFrame();
    if (model != nullptr) {
        model->ClearSketch(kResectionSketch);
        if (closing == 0 && frame != nullptr && frame->GetToolbarMode() == kResectionBarMode) {
            const SceneKey sketch = model->ResetSketch(kResectionSketch);
            cogo_point_rec station;
            cogo_point_init(&station);
            const bool valid = m_solver.IsValid() != 0;
            if (valid) {
                m_solver.GetStationRecord(&station);
                model->InsertImage(&station, 2866, 1);
            }
            for (CResectionObservation* obs = m_solver.GetFirstUsedPoint(); obs != nullptr;
                 obs = m_solver.GetNextUsedPoint()) {
                // The coordinates the solution used (the point may be gone).
                cogo_point_rec point;
                cogo_point_init(&point);
                point.east = obs->easting;
                point.north = obs->northing;
                point.elevation = obs->elevation;
                // Without a station there is nothing to draw lines from, so the points get
                // markers. With one, each line is solid or dashed by the horizontal flag of the
                // point's first used observation; later observations of the same point do not
                // affect it.
                if (!valid)
                    model->InsertSketchMarker(sketch, &point, 5, "(*)", 4, 1, 1);
                else
                    model->InsertStyledLine(sketch, &station, &point, 1, obs->useH == 1 ? "----" : "- - ", 1, 1);
            }
            // The selected point is read from the project as it is now, whereas observed points
            // above are drawn from the coordinates saved with the observation.
            if (m_selected != nullptr) {
                const cogo_point_rec point = ResectionPointRecord(m_selected);
                model->InsertSketchMarker(sketch, &point, 1, "(*)", 4, 0, 0);
            }
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// ------------------------------------------------------------ the points

void CResectionToolbar::AddMeasurement(cogo_obs_rec observation)
{
    // Kept even when no point is selected, though in that case the shot does not become an
    // observation.
    m_lastMeasurement = observation;
    if (m_selected == nullptr) {
        // Nothing to attach it to: ask for the point rather than guess one.
        if (CNDCView* view = GetAppMapView())
            view->SetHudText(LoadStr(24152, "Select Point").c_str(), 0);
        return;
    }
    m_solver.AddObservation(m_selected, observation.horizontal_angle, observation.zenith_angle,
        observation.slope_distance, observation.target_height);
    // Each shot needs its own choice of point; a selection left in place would attach the next
    // shot to the same one. Both are cleared before SolveAndShow, which writes the box and draws
    // the selection marker.
    m_selected = nullptr;
    m_pointText.Empty();
    SolveAndShow();
    if (m_pointBox.GetSafeHwnd() != nullptr)
        m_pointBox.SetFocus();
}

void CResectionToolbar::OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr) {
        CLandXmlElement::OnNotify(code, object, word1, word2);
        return;
    }
    // A void pointer can only be cast back to the type it was made from, so it goes to the base
    // element first. The dynamic_cast then drops picked elements that are not points.
    auto* point = dynamic_cast<CLandXmlPoint*>(static_cast<CLandXmlElement*>(object));
    if (point == nullptr)
        return;
    m_pointText = point->GetName().c_str();
    if (m_pointBox.GetSafeHwnd() != nullptr) {
        // Keeps the EN_CHANGE of this write from running the lookup early; OnPointChange is called
        // once below, after the prompt is gone.
        m_writing = 1;
        m_pointBox.SetWindowText(m_pointText);
        m_writing = 0;
    }
    ClearPrompt();
    OnPointChange();
    if (m_heightBox.GetSafeHwnd() != nullptr)
        m_heightBox.SetFocus();
}

// Starts map picking for as long as the point box is in use. Picks arrive in OnNotify until
// ClearPrompt removes the listener.
void CResectionToolbar::OnPointFocus()
{
    if (m_prepared == 0)
        return;
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(LoadStr(24152, "Select Point").c_str(), 0);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(2, this);
}

// Runs on each edit and again when the box loses focus, so the selection follows the text. Typing
// 12 looks up 1 first and then 12, and the marker moves with it. An empty text or a failed lookup
// leaves no selection, so a shot taken then prompts for a point instead of using the previous one.
void CResectionToolbar::OnPointChange()
{
    if (m_prepared == 0)
        return;
    if (m_pointBox.GetSafeHwnd() != nullptr)
        m_pointBox.GetTextWithoutHint(m_pointText);
    CCgPoint* found = nullptr;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || m_pointText.IsEmpty() || units->LookupPoint(m_pointText, &found, 0) == 0)
        found = nullptr;
    m_selected = found;
    Redraw(0);
}

void CResectionToolbar::OnHeightLeave()
{
    if (m_prepared == 0)
        return;
    if (m_heightBox.GetSafeHwnd() != nullptr)
        m_heightBox.GetTextWithoutHint(m_heightText);
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    // The box shows the height rounded: left unedited, it keeps its digits.
    if (!m_heightBox.IsEditedFrom(units->FormatDistance(m_solver.GetInstrumentHeight(), 0, 0, 0, -1)))
        return;
    const double height = units->ParseDistance(m_heightText, 0, 0);
    // An unreadable entry keeps the height it had.
    if (std::isfinite(height) && height != kResectionUnset)
        m_solver.SetInstrumentHeight(height);
    // Formatted from the solver's value rather than the typed text, so a rejected entry is
    // replaced by the height still in force and an accepted one takes the project's format.
    m_heightText = units->FormatDistance(m_solver.GetInstrumentHeight(), 0, 0, 0, -1);
    SolveAndShow();
}

void CResectionToolbar::OnResults()
{
    if (m_solver.GetObservationCount() == 0)
        return;
    // Ends map picking before the modal dialog opens. Setting the focus back at the end starts it
    // again through OnPointFocus.
    ClearPrompt();
    if (m_resultDlg == nullptr)
        m_resultDlg = std::make_unique<CResectionResultDlg>();
    // The dialog gets the live solver, not a copy, so whatever it changes there is picked up by
    // the solve that follows.
    m_resultDlg->DoModalWith(&m_solver);
    SolveAndShow();
    // The closed dialog leaves the keyboard nowhere; the crew's next step is
    // the next point, so it goes back to the observed point box.
    if (m_pointBox.GetSafeHwnd() != nullptr)
        m_pointBox.SetFocus();
}

// Leaves the observations in the solver; Open is what clears them. The sketch goes first, then the
// bar, and the instrument bar returns to measuring last.
void CResectionToolbar::OnClose()
{
    ClearPrompt();
    Redraw(1);
    CMainFrame* frame = GetAppMainFrame();
    if (frame == nullptr)
        return;
    frame->ShowResectionToolbar(0);
    if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
        bar->RestoreMeasureMode();
}

// ------------------------------------------------------------- storing

void CResectionToolbar::OnStorePoint()
{
    ClearPrompt();
    // Solves again so that the stored station matches the observations and flags as they are at
    // this moment.
    m_solver.Solve();
    if (m_solver.IsValid() == 0)
        return;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // A control point deleted since it was observed cannot be written as
    // the resection's reference: nothing is stored.
    CPointDatabase* points = app->GetPointDatabase();
    // All observations are checked, unused ones too. The test compares addresses, so a point
    // deleted and made again under the same name is refused, as is one whose name has changed. The
    // saved pointer is not followed until it has matched, since it may refer to a deleted point.
    for (CResectionObservation* obs = m_solver.GetFirstObservation(); obs != nullptr;
         obs = m_solver.GetNextObservation()) {
        if (points == nullptr || points->FindPoint(obs->name) != obs->point) {
            CMessageDlg box(CString("Resection"));
            box.ShowOk(CString("Point ") + obs->name + " is no longer in the project. The station was not stored.");
            return;
        }
    }
    cogo_point_rec station;
    m_solver.GetStationRecord(&station);
    // Proposes the current setup's point ID. The record goes to the dialog by address, and what it
    // holds after OK is used for the raw records and the orientation.
    if (CSetupManager* setup = app->GetSetupManager())
        setup->GetCurrentPointId(station.id);
    CDlgEditPnts dialog;
    // Cancelling ends here with the bar open and the observations intact, so the crew can store
    // again.
    if (dialog.StorePoint(&station, 1, nullptr, nullptr, CString()) != IDOK)
        return;
    // Any result but 1 stops before the orientation, which would otherwise refer to a station that
    // was not stored.
    if (WriteRawRecords(station, dialog) != 1)
        return;
    if (m_solver.FindBacksightObservation() != nullptr)
        StartOrientation(station);
    Redraw(1);
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ShowResectionToolbar(0);
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
            bar->RestoreMeasureMode();
    }
}

// Relies on OnStorePoint for two things: the application exists, and the observed points are still
// in the project. The lambda captures locals by reference, so it has to run before this method
// returns. It writes the control points first, then the shots that name them, then the deviations.
int CResectionToolbar::WriteRawRecords(const cogo_point_rec& station, CDlgEditPnts& stored)
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app->GetRawFile();
    CUnitsSettings* units = GetAppUnitsSettings();
    if (raw == nullptr || units == nullptr)
        return 0;
    // The resection's records go with the station's own: all reach the
    // disk or the store is put back. A station stored over a point of its
    // ID is the crew's edit, which a rebuild replays over whatever the
    // point was.
    return stored.WriteStoredRecord(&station, [&](CRawFile*) {
        raw->WriteNote(LoadStr(24154, "Resection"));
        for (CResectionObservation* obs = m_solver.GetFirstUsedPoint(); obs != nullptr;
             obs = m_solver.GetNextUsedPoint()) {
            const cogo_point_rec point = ResectionPointRecord(obs->point);
            raw->WriteStorePoint(&point);
        }
        // The instrument takes its height in metres, while the solver keeps the project's unit. In
        // a project in international feet, 5.0 is handed over as 1.524 and converted back after
        // reading. The raw file thus gets the height the instrument holds; with no instrument, the
        // solver's own value is used.
        CT2Instrument* instrument = app->GetInstrument();
        if (instrument != nullptr)
            instrument->SetObservation(
                units->ConvertDistance(m_solver.GetInstrumentHeight(), 0, CUnitsSettings::kUnitMetre), 4);
        const double instrumentHeight = instrument != nullptr
            ? units->ConvertDistance(instrument->GetObservation(4), CUnitsSettings::kUnitMetre, 0)
            : m_solver.GetInstrumentHeight();
        for (CResectionObservation* obs = m_solver.GetFirstObservation(); obs != nullptr;
             obs = m_solver.GetNextObservation()) {
            // An observation with both uses off leaves no trace in the raw file. One used only for
            // elevation is still written, under a note reading Horz-No and Vert-Yes.
            if (obs->useH != 1 && obs->useV != 1)
                continue;
            const CString note = (obs->useH == 1 ? LoadStr(24155, "Resection Obs: Horz-Yes ")
                                                 : LoadStr(24156, "Resection Obs: Horz-No  "))
                + (obs->useV == 1 ? LoadStr(24157, "Vert-Yes") : LoadStr(24158, "Vert-No"));
            // Note, heights and shot are written in this order for each observation, so the note
            // and target height stand directly before the shot they belong to.
            raw->WriteNote(note);
            raw->WriteInstrumentHeights(instrumentHeight, obs->HR, 0);
            // Filled by position, so the order must stay horizontal angle, zenith angle, slope
            // distance, target height.
            const cogo_obs_rec shot { obs->HA, obs->ZA, obs->SD, obs->HR };
            raw->WriteResectionShot(obs->name, &shot);
        }
        CString deviations;
        // North comes before east here. A translated format must keep that order and both %s
        // fields, because the arguments are matched by position.
        deviations.Format(LoadFormatStr(24159, "Resection Pnt: StdDevN=%s StdDevE=%s"),
            units->FormatDistance(m_solver.GetStdDevNorth(), 0, 0, 0, -1).c_str(),
            units->FormatDistance(m_solver.GetStdDevEast(), 0, 0, 0, -1).c_str());
        raw->WriteNote(deviations);
    });
}

// Call it only after the station has been stored, because the occupied point is looked up by the
// station's ID. If that point or the backsight is absent, it returns without starting an
// orientation.
void CResectionToolbar::StartOrientation(const cogo_point_rec& station)
{
    CKestrelwickApp* app = GetApp();
    CSetupManager* setup = app->GetSetupManager();
    CPointDatabase* points = app->GetPointDatabase();
    CResectionObservation* backsight = m_solver.FindBacksightObservation();
    if (setup == nullptr || points == nullptr || backsight == nullptr)
        return;
    CCgPoint* occupied = points->LookupPoint(station.id);
    if (occupied == nullptr || backsight->point == nullptr)
        return;
    OrientationRecord record;
    record.backsightKind = 0;
    record.setup.SetStationPoint(CString(station.id));
    record.setup.SetBacksightPoint(backsight->name);
    record.setup.SetInstrumentHeight(m_solver.GetInstrumentHeight());
    // Comes after both point IDs are set, since an azimuth needs the two ends of the line.
    record.setup.UpdateBacksightAzimuth();
    record.plateMode = 2; // a resection's setup keeps the plate as measured
    const cogo_obs_rec observation { backsight->HA, backsight->ZA, backsight->SD, backsight->HR };
    setup->Orientation(4, &record, &observation, occupied, backsight->point);
}

// -------------------------------------------------------------- commands

namespace {

// Enabling or disabling a button must not move the crew's typing elsewhere.
void EnableKeepingFocus(CCmdUI* ui, bool enabled)
{
    // Notes the focus before the change and puts it back only if it moved, which avoids needless
    // focus notices to the boxes. IsWindow covers a window destroyed in between.
    HWND focus = ::GetFocus();
    ui->Enable(enabled ? TRUE : FALSE);
    if (focus != nullptr && ::GetFocus() != focus && ::IsWindow(focus))
        ::SetFocus(focus);
}

} // namespace

void CResectionToolbar::OnUpdateStore(CCmdUI* ui)
{
    EnableKeepingFocus(ui, m_solver.IsValid() != 0);
}

void CResectionToolbar::OnUpdateResults(CCmdUI* ui)
{
    EnableKeepingFocus(ui, m_solver.GetObservationCount() > 0);
}

// MFC can grey a bar button for which it finds no handler, and these clicks are handled in
// OnCommand, outside the message map. This handler keeps Close enabled whatever the solver's
// state.
void CResectionToolbar::OnUpdateClose(CCmdUI* ui)
{
    EnableKeepingFocus(ui, true);
}

BOOL CResectionToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Drops notices from the two edit boxes while the program writes them. Button clicks still get
    // through.
    if (m_writing != 0 && (id == IdPoint || id == IdHeight))
        return TRUE;
    if (id == IdStore && code == BN_CLICKED) {
        OnStorePoint();
        return TRUE;
    }
    if (id == IdResults && code == BN_CLICKED) {
        OnResults();
        return TRUE;
    }
    if (id == IdClose && code == BN_CLICKED) {
        OnClose();
        return TRUE;
    }
    if (id == IdPoint && code == EN_SETFOCUS) {
        OnPointFocus();
        return TRUE;
    }
    if (id == IdPoint && (code == EN_CHANGE || code == EN_KILLFOCUS)) {
        OnPointChange();
        return TRUE;
    }
    // Moving to the height ends map picking, so a tap on the map no longer replaces the chosen
    // point.
    if (id == IdHeight && code == EN_SETFOCUS) {
        if (m_prepared != 0)
            ClearPrompt();
        return TRUE;
    }
    if (id == IdHeight && code == EN_KILLFOCUS) {
        OnHeightLeave();
        return TRUE;
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- layout

void CResectionToolbar::OnPaint()
{
    // Waits for a paint because the bar then has its window and size. Layout clears m_rearrange,
    // so later paints skip it until Open sets it again.
    if (m_rearrange != 0 && m_prepared != 0 && m_storeButton.GetSafeHwnd() != nullptr)
        Layout();
    // The default handling also validates the painted area; without it Windows would keep sending
    // WM_PAINT.
    Default();
}

// Places three rows in pixels. A client area of 400 by 43 shrinks to 398 by 41, so h is (41 - 4) /
// 3 = 12 and the rows start at 1, 14 and 27. The columns are 139 and 159 wide, with the edit boxes
// at x 301 taking the remaining 98.
void CResectionToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    // Wider bars keep the controls in the left 400 pixels, so the boxes stay near their labels.
    if (client.Width() > 400)
        client.right = client.left + 400;
    client.DeflateRect(1, 1);
    const int width = client.Width();
    const int h = (client.Height() - 4) / 3;
    const int left = client.left;
    const int first = width * 35 / 100;
    const int second = width * 40 / 100;
    m_info.MoveWindow(left + 3, client.top + 3, width - h - 6, h - 3, TRUE);
    // Makes the results button nearly square: h + 1 wide and h high, or 13 by 12 in the example
    // above.
    const int resultsLeft = left + width - h - 1;
    m_resultsButton.MoveWindow(resultsLeft, client.top, client.right - resultsLeft, h, TRUE);
    const int row2 = client.top + h + 1;
    const int row3 = row2 + h + 1;
    const int x2 = left + first + 1;
    const int x3 = x2 + second + 1;
    m_storeButton.MoveWindow(left, row2, first, h, TRUE);
    m_pointLabel.MoveWindow(x2 + 3, row2 + 3, second - 3, h - 3, TRUE);
    m_pointBox.MoveWindow(x3, row2, client.right - x3, h, TRUE);
    // The last row runs to the bottom edge and so takes up what the division by three left over:
    // 15 pixels high against 12 for the others in the same example.
    m_closeButton.MoveWindow(left, row3, first, client.bottom - row3, TRUE);
    m_heightLabel.MoveWindow(x2 + 3, row3 + 3, second - 3, client.bottom - row3 - 3, TRUE);
    m_heightBox.MoveWindow(x3, row3, client.right - x3, client.bottom - row3, TRUE);
    m_rearrange = 0;
}
