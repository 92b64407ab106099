/*
 * Runs one occupation from its first epoch to a finished point. OnInitDialog starts the
 * controller's updates and the average in the converter; OnGnssUpdate then feeds one epoch at a
 * time into m_measurement until the converter accepts it, and m_complete freezes both
 * m_measurement and m_data. OnOK rebuilds m_point from that frozen average, and the storing
 * methods work on m_point, with m_storeReplaced carrying one fact from the store to the raw
 * records. The order is store, raw records, then TakeMeasurement, so a refused store leaves the
 * measurement ready for another press. Close is the common way out and undoes what OnInitDialog
 * switched on.
 */
#include "gnssui/CGPSDlgMeasure.h"

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CLTPairsDlg.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "measure/CDlgCheckShot.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeBar.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The number is obtained from the controller at start-up rather than being a compile-time
// constant, which is why the map below uses the registered-message entry for it.
const UINT g_gnssUpdate = CGnssController::UpdateMessageId();

// The texts given to the value fields are placeholders: the dialog exchange writes the member
// strings over them. A new control needs an entry here and, to be placed with the others, one in
// kMeasureRows.
DialogTemplate MakeMeasureTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Position Status:", CGPSDlgMeasure::IDC_STATUS_LABEL, 5, 8, 60, 8, SS_LEFT);
    t.AddItem("Static", "None", CGPSDlgMeasure::IDC_STATUS, 70, 8, 90, 8, SS_LEFT);
    t.AddItem("Static", "Horizontal RMS:", CGPSDlgMeasure::IDC_HORIZONTAL_LABEL, 5, 20, 60, 8, SS_LEFT);
    t.AddItem("Static", "", CGPSDlgMeasure::IDC_HORIZONTAL, 70, 20, 90, 8, SS_LEFT);
    t.AddItem("Static", "Vertical RMS:", CGPSDlgMeasure::IDC_VERTICAL_LABEL, 5, 32, 60, 8, SS_LEFT);
    t.AddItem("Static", "", CGPSDlgMeasure::IDC_VERTICAL, 70, 32, 90, 8, SS_LEFT);
    t.AddItem("Button", "Use for Local Transformation", CGPSDlgMeasure::IDC_LOCAL_TRANSFORMATION, 5, 44, 150, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Auto Record Points", CGPSDlgMeasure::IDC_AUTO_RECORD, 5, 56, 150, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Offset Measurement", CGPSDlgMeasure::IDC_OFFSET_GROUP, 2, 68, 160, 56, BS_GROUPBOX);
    t.AddItem("Static", "Direction", CGPSDlgMeasure::IDC_DIRECTION_LABEL, 5, 80, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgMeasure::IDC_DIRECTION, 70, 78, 90, 13, edit);
    t.AddItem("Static", "Horizontal Distance", CGPSDlgMeasure::IDC_HORIZONTAL_DISTANCE_LABEL, 5, 96, 60, 8,
        SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgMeasure::IDC_HORIZONTAL_DISTANCE, 70, 94, 90, 13, edit);
    t.AddItem("Static", "Vertical Distance", CGPSDlgMeasure::IDC_VERTICAL_DISTANCE_LABEL, 5, 112, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgMeasure::IDC_VERTICAL_DISTANCE, 70, 110, 90, 13, edit);
    return t;
}
// One template serves both orientations: the rows are placed at painting.
DialogTemplate MakeMeasureDialog() { return MakeMeasureTemplate(CGPSDlgMeasure::IDD, true); }
KW_REGISTER_DIALOG_TEMPLATE(MakeMeasureDialog);

// Each entry pairs a label with its value control, in the order from top to bottom. A 0 marks a
// side with no control: the check boxes have no label of their own, and the group box has no value
// beside it.
const GnssDialogRow kMeasureRows[] = {
    { CGPSDlgMeasure::IDC_STATUS_LABEL, CGPSDlgMeasure::IDC_STATUS },
    { CGPSDlgMeasure::IDC_HORIZONTAL_LABEL, CGPSDlgMeasure::IDC_HORIZONTAL },
    { CGPSDlgMeasure::IDC_VERTICAL_LABEL, CGPSDlgMeasure::IDC_VERTICAL },
    { 0, CGPSDlgMeasure::IDC_LOCAL_TRANSFORMATION },
    { 0, CGPSDlgMeasure::IDC_AUTO_RECORD },
    { CGPSDlgMeasure::IDC_OFFSET_GROUP, 0 },
    { CGPSDlgMeasure::IDC_DIRECTION_LABEL, CGPSDlgMeasure::IDC_DIRECTION },
    { CGPSDlgMeasure::IDC_HORIZONTAL_DISTANCE_LABEL, CGPSDlgMeasure::IDC_HORIZONTAL_DISTANCE },
    { CGPSDlgMeasure::IDC_VERTICAL_DISTANCE_LABEL, CGPSDlgMeasure::IDC_VERTICAL_DISTANCE },
};

// Without units settings the metres come back unconverted, so a caller gets a usable number in
// either case.
double ToProject(double metres)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    return units != nullptr ? units->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0) : metres;
}

// Formats a length given in metres for display in the project's unit; without units settings the
// text is empty, not a bare number.
CString MetresText(double metres)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    return units != nullptr ? units->FormatDistance(metres, 0, CUnitsSettings::kUnitMetre, 0, -1) : CString();
}

// Copies at most size - 1 characters and keeps the last byte zero, which strncpy alone does not do
// for a long text: an 8-byte field takes 7 characters and its terminator. `size` must be at least
// 1, since size - 1 would wrap round at 0.
void CopyText(char* destination, size_t size, const char* text)
{
    std::memset(destination, 0, size);
    std::strncpy(destination, text, size - 1);
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgMeasure, CXGDialog)
ON_REGISTERED_MESSAGE(g_gnssUpdate, OnGnssUpdate)
ON_EN_KILLFOCUS(CGPSDlgMeasure::IDC_DIRECTION, OnDirectionKillFocus)
ON_EN_KILLFOCUS(CGPSDlgMeasure::IDC_HORIZONTAL_DISTANCE, OnHorizontalDistanceKillFocus)
ON_EN_KILLFOCUS(CGPSDlgMeasure::IDC_VERTICAL_DISTANCE, OnVerticalDistanceKillFocus)
ON_BN_CLICKED(CGPSDlgMeasure::IDC_AUTO_RECORD, OnAutoRecordClicked)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CGPSDlgMeasure::CGPSDlgMeasure(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_statusText(LoadStr(26891, "Waiting..."))
    , m_horizontalText(LoadStr(26892, "Waiting..."))
    , m_verticalText(LoadStr(26893, "Waiting..."))
{
    cogo_point_init(&m_point);
}

CGPSDlgMeasure::~CGPSDlgMeasure() = default;

// The mode must be set before DoModal, because OnInitDialog reads it while DoModal is running.
int CGPSDlgMeasure::Run(int mode)
{
    m_measureMode = mode;
    return DoModal();
}

// Attaches the control objects and carries the opening values. After that the handlers read and
// write single controls and keep the matching members in step themselves.
void CGPSDlgMeasure::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_STATUS, m_statusLabel);
    DDX_Control(dx, IDC_DIRECTION, m_direction);
    DDX_Control(dx, IDC_HORIZONTAL_DISTANCE, m_horizontalDistance);
    DDX_Control(dx, IDC_VERTICAL_DISTANCE, m_verticalDistance);
    DDX_Text(dx, IDC_STATUS, m_statusText);
    DDX_Text(dx, IDC_HORIZONTAL, m_horizontalText);
    DDX_Text(dx, IDC_VERTICAL, m_verticalText);
    DDX_Text(dx, IDC_DIRECTION, m_directionText);
    DDX_Text(dx, IDC_HORIZONTAL_DISTANCE, m_horizontalDistanceText);
    DDX_Text(dx, IDC_VERTICAL_DISTANCE, m_verticalDistanceText);
    DDX_Check(dx, IDC_AUTO_RECORD, m_autoRecord);
    DDX_Check(dx, IDC_LOCAL_TRANSFORMATION, m_useForLocalTransformation);
}

BOOL CGPSDlgMeasure::OnInitDialog()
{
    SetCaption(LoadStr(26894, "GPS Measurement"));
    SetButton1(LoadStr(26895, "Store Pnt"));
    SetHelpTopic("gps_measurement.htm");
    CXGDialog::OnInitDialog();

    CKestrelwickApp* app = GetApp();
    // Without a controller the window still opens, but no timer, updates or tolerance are set up,
    // and both OnGnssUpdate and OnOK return at once.
    m_controller = app != nullptr ? app->GetGnssController() : nullptr;
    if (m_controller == nullptr)
        return TRUE;
    // The antenna stands still on the mark now: an occupation begins.
    if (CGnssReceiver* receiver = m_controller->GetReceiver()) {
        // The first argument 0 is the standing state; Close sends 1 to go back. MarkOccupation(0)
        // likewise opens what TakeMeasurement ends with 1, and the ID and description are empty
        // because neither is known yet.
        receiver->SetDynamics(0, 1);
        receiver->MarkOccupation(0, "", "");
    }
    // Posted updates wait in this thread's queue until OnInitDialog has returned, so the first
    // epoch is tested only after SetAcceptance below has run. Keep that call within this method.
    m_controller->EnableMeasureUpdates(1);

    EnableStore(FALSE);
    // Reset here so that a second Run of the same object does not start out as already accepted.
    m_complete = 0;
    for (CPointIdEdit* box : { &m_direction, &m_horizontalDistance, &m_verticalDistance })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_statusLabel.SetBold(TRUE);
    m_statusLabel.SetTextColor(kRunningColor);
    // Paired with SetReady(1) in Close; an exit that went round Close would leave the application
    // not ready.
    app->SetReady(0);

    if (m_measureMode == ModeCheckPoint) {
        // The label changes after the base class has initialised the dialog, hence the refresh
        // that follows.
        SetButton1(LoadStr(26896, "Continue"));
        RefreshButtons();
    }
    // Neither choice applies when the point belongs to another workflow. Hiding the boxes is only
    // the visible half: OnOK also forces both flags to 0 in these modes.
    if (m_measureMode == ModeCheckPoint || m_measureMode == ModeStaking) {
        GetDlgItem(IDC_AUTO_RECORD)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_LOCAL_TRANSFORMATION)->ShowWindow(SW_HIDE);
    }
    UpdateOffsetTexts();
    // The updates stop when the receiver is lost: the loss is looked for
    // once a second.
    SetTimer(kLinkTimer, 1000, nullptr);

    // The tolerance of the active set; the average and the occupation clock
    // start again.
    const GnssProfile& profile = m_controller->GetProfile();
    // A profile index outside 0 to 2 falls back to set 0, so -1 or 3 cannot read beyond the table.
    // OnOK picks the set by the same rule for automatic recording; the two must agree.
    const int set = profile.Tolerance >= 0 && profile.Tolerance <= 2 ? profile.Tolerance : 0;
    const GnssTolerance& t = profile.Tolerances[set];
    m_controller->GetConverter()->SetAcceptance(
        t.Solution, t.SVs, t.PDOP, t.RefID, t.StdDevHorz, t.StdDevVert, t.Time, t.Observations);
    return TRUE;
}

void CGPSDlgMeasure::EnableStore(BOOL enable)
{
    if (CToolButton* button = GetButton1())
        button->EnableWindow(enable);
}

// The message is only a signal: the record itself is fetched from the controller. The tests run in
// order, so once m_complete is 1 GetData is no longer called and m_data stays at the epoch that
// met the tolerance, which is the one the raw records are written from.
LRESULT CGPSDlgMeasure::OnGnssUpdate(WPARAM, LPARAM)
{
    // Updates posted before the tolerance was met may still arrive.
    if (m_complete == 1 || m_controller == nullptr || m_controller->GetData(m_data) != 1)
        return 0;
    // m_measurement is filled in whether or not the epoch completes the average, so the status and
    // the two figures below show progress as well as the result.
    if (m_controller->GetConverter()->CheckMeasureEpoch(m_data, &m_measurement) == 1)
        m_complete = 1;
    m_statusText = m_measurement.StatusText;
    // An epoch without a position tells less than why none comes.
    if (m_complete == 0) {
        const CString why = m_controller->GetNoPositionText();
        if (!why.IsEmpty())
            m_statusText = why;
    }
    // The larger of the two horizontal deviations stands for both; they are not combined. With
    // 0.008 m and 0.012 m the row shows the 0.012 m figure.
    m_horizontalText = MetresText(std::max(m_measurement.SigmaLatitude, m_measurement.SigmaLongitude));
    m_verticalText = MetresText(m_measurement.SigmaHeight);
    SetDlgItemText(IDC_STATUS, m_statusText);
    SetDlgItemText(IDC_HORIZONTAL, m_horizontalText);
    SetDlgItemText(IDC_VERTICAL, m_verticalText);
    // Runs once for an occupation, as the test at the top turns later messages away.
    if (m_complete == 1) {
        m_statusLabel.SetTextColor(kAcceptedColor);
        m_controller->EnableMeasureUpdates(0);
        if (CKestrelwickApp* app = GetApp())
            app->Beep();
        // The button has to be enabled before it is given the focus, since a disabled window takes
        // no keyboard input. Moving the focus also makes an offset box that held it fire its
        // kill-focus handler, so a value still being typed is read before the OnOK below.
        EnableStore(TRUE);
        if (CToolButton* button = GetButton1())
            button->SetFocus();
        if (m_controller->GetAutoStartStats() == 1)
            OnOK();
    }
    return 0;
}

void CGPSDlgMeasure::OnTimer(UINT_PTR id)
{
    if (id != kLinkTimer) {
        CXGDialog::OnTimer(id);
        return;
    }
    // A lost receiver adds nothing to the average; the status says so until
    // its epochs come again.
    if (m_complete == 0 && m_controller != nullptr && m_controller->IsConnected() == 0) {
        // This text is temporary: the next epoch writes the status again from the measurement.
        m_statusText = LoadStr(26448, "No Data");
        SetDlgItemText(IDC_STATUS, m_statusText);
        return;
    }
    // Data that brings no position says why, rather than waiting in
    // silence.
    if (m_complete == 0 && m_controller != nullptr) {
        const CString why = m_controller->GetNoPositionText();
        // An empty reason leaves the present status alone, and comparing first avoids redrawing
        // the same text every second.
        if (!why.IsEmpty() && why != m_statusText) {
            m_statusText = why;
            SetDlgItemText(IDC_STATUS, m_statusText);
        }
    }
}

// ------------------------------------------------------------ offsets

void CGPSDlgMeasure::UpdateOffsetTexts()
{
    // The offsets are held in the project's unit, the same as m_point after ToProject, so OnOK can
    // add them without converting. Without units settings the texts keep what they last held.
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        m_directionText = units->FormatDirection(m_offsetDirection);
        m_horizontalDistanceText = units->FormatDistance(m_offsetHorizontal, 0, 0, 0, -1);
        m_verticalDistanceText = units->FormatDistance(m_offsetVertical, 0, 0, 0, -1);
    }
    SetDlgItemText(IDC_DIRECTION, m_directionText);
    SetDlgItemText(IDC_HORIZONTAL_DISTANCE, m_horizontalDistanceText);
    SetDlgItemText(IDC_VERTICAL_DISTANCE, m_verticalDistanceText);
}

void CGPSDlgMeasure::ReadOffset(UINT id, bool angle, double& value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    CString text;
    GetDlgItemText(id, text);
    // A box left unedited shows the value rounded to the display precision:
    // the value stays as it was typed.
    const CString shown = angle ? units->FormatDirection(value) : units->FormatDistance(value, 0, 0, 0, -1);
    if (!CPointIdEdit::IsEdited(GetDlgItem(id), shown))
        return;
    // Unreadable text has been reported by the units; the value stays.
    const double read = angle ? units->ParseDirection(text) : units->ParseDistance(text, 0, 0);
    // cogo_no_value marks a failed parse. The texts are written again either way, so a bad entry
    // is replaced by the old value and a good one takes the standard format.
    if (read != cogo_no_value)
        value = read;
    UpdateOffsetTexts();
}

void CGPSDlgMeasure::OnDirectionKillFocus() { ReadOffset(IDC_DIRECTION, true, m_offsetDirection); }

void CGPSDlgMeasure::OnHorizontalDistanceKillFocus()
{
    ReadOffset(IDC_HORIZONTAL_DISTANCE, false, m_offsetHorizontal);
}

void CGPSDlgMeasure::OnVerticalDistanceKillFocus() { ReadOffset(IDC_VERTICAL_DISTANCE, false, m_offsetVertical); }

// With the box ticked, Store starts recording instead of storing this average, so it need not wait
// for the tolerance. Unticking it before the tolerance is met disables the button again.
void CGPSDlgMeasure::OnAutoRecordClicked()
{
    m_autoRecord = IsDlgButtonChecked(IDC_AUTO_RECORD) == BST_CHECKED ? 1 : 0;
    EnableStore(m_autoRecord == 1 || m_complete == 1);
    const BOOL enable = m_autoRecord == 1 ? FALSE : TRUE;
    for (UINT id : { IDC_LOCAL_TRANSFORMATION, IDC_DIRECTION, IDC_HORIZONTAL_DISTANCE, IDC_VERTICAL_DISTANCE })
        GetDlgItem(id)->EnableWindow(enable);
    // Offsets and the control point choice belong to a single point, so they are cleared as well
    // as disabled. Unticking the box enables the fields again but does not bring the old offsets
    // back.
    if (m_autoRecord == 1) {
        m_useForLocalTransformation = 0;
        CheckDlgButton(IDC_LOCAL_TRANSFORMATION, BST_UNCHECKED);
        m_offsetDirection = m_offsetHorizontal = m_offsetVertical = 0.0;
        UpdateOffsetTexts();
    }
}

// ------------------------------------------------------------ store

void CGPSDlgMeasure::OnOK()
{
    if (m_controller == nullptr)
        return;
    // Enter on the dialog is no Store while the button is off.
    if (m_complete != 1 && IsDlgButtonChecked(IDC_AUTO_RECORD) != BST_CHECKED)
        return;
    // Both boxes are read from the window here; the local transformation box has no click handler
    // to keep its member up to date.
    m_autoRecord = IsDlgButtonChecked(IDC_AUTO_RECORD) == BST_CHECKED ? 1 : 0;
    m_useForLocalTransformation = IsDlgButtonChecked(IDC_LOCAL_TRANSFORMATION) == BST_CHECKED ? 1 : 0;
    if (m_measureMode == ModeCheckPoint || m_measureMode == ModeStaking)
        m_autoRecord = m_useForLocalTransformation = 0;
    CKestrelwickApp* app = GetApp();

    if (m_autoRecord == 1) {
        const GnssProfile& profile = m_controller->GetProfile();
        const int set = profile.Tolerance >= 0 && profile.Tolerance <= 2 ? profile.Tolerance : 0;
        const GnssTolerance& t = profile.Tolerances[set];
        const bool byDistance = profile.AutoRecordMode == 1;
        // The last two arguments belong together: mode 1 passes 1 with the distance, and any other
        // mode passes 0 with the time as a double. The converter is set up before SetAutoRecord(1)
        // turns recording on.
        m_controller->GetConverter()->SetAutoRecord(t.Solution, t.SVs, t.PDOP, t.RefID, byDistance ? 1 : 0,
            byDistance ? profile.AutoRecordDistance : static_cast<double>(profile.AutoRecordTime));
        if (CGnssReceiver* receiver = m_controller->GetReceiver())
            receiver->SetDynamics(1, 1);
        m_controller->SetAutoRecord(1);
        Close(IDOK);
        return;
    }

    // The record is built afresh from the average on each press. If a store is refused and Store
    // is pressed again, the transformation and the offset are therefore applied once, not on top
    // of the earlier result.
    cogo_point_init(&m_point);
    m_point.north = ToProject(m_measurement.GridNorth);
    m_point.east = ToProject(m_measurement.GridEast);
    m_point.elevation = ToProject(m_measurement.GridElevation);
    // A control point of the local transformation keeps the grid position.
    if (m_useForLocalTransformation == 0 && app != nullptr)
        if (CLTParamDlg* transformation = app->GetLTParamDlg())
            transformation->Transform(&m_point.east, &m_point.north, &m_point.elevation, nullptr, nullptr, nullptr);
    // The offset follows the transformation, so its direction and distances count in the final
    // project coordinates. A purely vertical offset also passes through here, with a distance of
    // 0.
    if (m_offsetHorizontal != 0.0 || m_offsetVertical != 0.0) {
        cogo_point_rec moved;
        cogo_point_init(&moved);
        cogo_point_by_bearing(&m_point, m_offsetDirection, m_offsetHorizontal, &moved);
        m_point.north = moved.north;
        m_point.east = moved.east;
        // The vertical offset is added only to a valid elevation, so a point without one does not
        // gain a false height. If moved.elevation is 100.00, an offset of -1.50 gives 98.50.
        if (cogo_is_valid(moved.elevation))
            m_point.elevation = moved.elevation + m_offsetVertical;
    }
    // Only 1 closes the dialog. On 0 it stays open with m_complete still 1, so the same average
    // can be stored again.
    const int result = m_controller->GetAutoStartStore() == 1 ? AutoStorePoint() : StoreMeasuredPoint();
    if (result == 1)
        Close(IDOK);
}

// Both ends of the dialog must pass through here; calling the base class directly would leave the
// timer, the updates, the receiver's standing state and the application's not-ready state behind.
void CGPSDlgMeasure::Close(int result)
{
    KillTimer(kLinkTimer);
    if (m_controller != nullptr)
        m_controller->EnableMeasureUpdates(0);
    if (m_controller != nullptr)
        if (CGnssReceiver* receiver = m_controller->GetReceiver())
            receiver->SetDynamics(1, 1);
    if (CKestrelwickApp* app = GetApp())
        app->SetReady(1);
    // The calls are qualified with the base class on purpose: the plain names would run this
    // class's own handlers, storing the point or asking about the cancel again.
    if (result == IDOK)
        CXGDialog::OnOK();
    else
        CXGDialog::OnCancel();
}

// Whether a point was replaced is known to the store page, which goes out of scope in the caller,
// so the answer is kept in m_storeReplaced for MeasuredShot. A cancelled store leaves it at 0.
int CGPSDlgMeasure::RunStorePoint(CDlgEditPnts& store, int flags)
{
    const int result = store.StorePoint(&m_point, flags, nullptr, &m_measurement, CString());
    m_storeReplaced = result == IDOK ? store.HasReplacedPoint() : 0;
    return result;
}

// Staking and check point modes have their own branches, and any other mode falls through to the
// ordinary store. Each path gives 0 when the crew should be able to try again from the same
// average.
int CGPSDlgMeasure::StoreMeasuredPoint()
{
    CKestrelwickApp* app = GetApp();
    if (m_measureMode == ModeStaking) {
        CStakeBar* bar = app != nullptr ? app->GetMainFrame()->GetStakeBar() : nullptr;
        if (bar == nullptr || !bar->CanStoreStake(m_point))
            return 0;
        // The results page works on a copy, so nothing it does to the record reaches m_point.
        cogo_point_rec copy = m_point;
        // Answer 0 stores the point through the store page, 1 writes the records without storing a
        // point, and any other answer returns to the measurement.
        const int answer = bar->ShowStakingResults(&copy);
        if (answer == 0) {
            bar->PrepareStakedPoint(&m_point);
            CDlgEditPnts store;
            if (RunStorePoint(store, CDlgEditPnts::FlagMeasured | CDlgEditPnts::FlagKeepId) != IDOK
                || FinishStoredPoint(&store, true) != 1)
                return 0;
            // Comes only after the point and its records are written; a cancelled or refused store
            // has returned above and leaves the stake bar where it was.
            bar->StakeCatchPointSetback();
            return 1;
        }
        if (answer == 1) {
            FinishStoredPoint(nullptr, true);
            bar->StakeCatchPointSetback();
            return 1;
        }
        return 0;
    }
    if (m_measureMode == ModeCheckPoint) {
        CSetupManager* setup = app != nullptr ? app->GetSetupManager() : nullptr;
        int result = 0;
        CDlgCheckShot check(setup);
        if (check.RunCheck(nullptr, &m_point) == IDOK) {
            m_point.link = 0;
            CDlgEditPnts store;
            if (RunStorePoint(store, CDlgEditPnts::FlagMeasured) == IDOK && FinishStoredPoint(&store, false) == 1)
                result = 1;
        }
        // Sent however the check went, even when the result is 0 and this dialog stays open.
        // OnCancel sends the same when the crew leaves without a check.
        if (setup != nullptr)
            setup->CheckShot(0);
        return result;
    }

    int result = 1;
    bool store = m_useForLocalTransformation == 0;
    if (!store) {
        CMessageDlg box(GetCaption(), this);
        store = box.AskYesNo(LoadStr(26904,
                    "This coordinate has been designated to be used in local transformation calculations. Also "
                    "save the coordinate to the points database?"))
            == 1;
    }
    // The control pair takes the position before the store dialog may
    // change the record.
    const cogo_point_rec measured = m_point;
    if (store) {
        m_point.link = 0;
        CDlgEditPnts page;
        if (RunStorePoint(page, CDlgEditPnts::FlagMeasured) != IDOK || FinishStoredPoint(&page, false) != 1)
            result = 0;
    }
    if (m_useForLocalTransformation == 1) {
        if (CLTPairsDlg* pairs = app != nullptr ? app->GetLTPairsDlg() : nullptr) {
            pairs->ShowModeless(1);
            pairs->Open(1, measured.north, measured.east, measured.elevation);
        }
        // The control pair counts as the result here: the dialog closes even if the optional store
        // into the points database was cancelled or refused.
        result = 1;
    }
    return result;
}

// Stores without the store page: the description and the ID that the crew would enter there come
// from the application and the setup manager.
int CGPSDlgMeasure::AutoStorePoint()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 1;
    const CString description = app->GetCurrentDescription();
    CopyText(m_point.code, sizeof m_point.code, description.c_str());
    app->GetSetupManager()->GetCurrentPointId(m_point.id);
    if (app->GetAlphanumericIds() == 0) {
        const double number = CUnitsSettings::ParseLeadingNumber(m_point.id);
        // The clamp comes before the cast because converting a double outside the range of int is
        // undefined. An ID of 12.7 is tested as 12, and 5000000000 as 2000000000, which still fits
        // a 32-bit int.
        const int whole = static_cast<int>(std::trunc(std::clamp(number, -2.0e9, 2.0e9)));
        const int minimum = app->GetPointIdRangeMin();
        const int maximum = app->GetPointIdRangeMax();
        if (whole < minimum || whole > maximum) {
            CString text;
            text.Format(LoadFormatStr(26897,
                            "Point %s is outside of the user definable range of IDs and will not be saved. "
                            "(Minimum = %d, Maximum = %d)"),
                m_point.id, minimum, maximum);
            CMessageDlg box(LoadStr(26898, "Point Storage"), this);
            box.ShowContinue(text);
            // Returning 1 closes the dialog although nothing was stored; the message has told the
            // crew so.
            return 1;
        }
    }
    CPointDatabase* database = app->GetPointDatabase();
    // Must be looked up before the store, since afterwards the ID would be found in any case.
    // MeasuredShot copies the flag, so it can be cleared again below.
    m_storeReplaced = database != nullptr && database->FindPoint(m_point.id) != nullptr ? 1 : 0;
    const CGnssController::GnssShot shot = MeasuredShot(m_measureMode == ModeStaking);
    // A result of 1 means stored. Of the others, 0 closes the dialog and anything else keeps it
    // open for another press.
    const int stored = CGnssController::StoreGnssPoint(&m_point, 1, [&](CRawFile*) {
        CGnssController::WriteGnssShotRecords(&m_point, m_data, shot);
    });
    m_storeReplaced = 0;
    // The table refused the point (it said why), or the raw file refused
    // its records: the store was put back, the crew told why, and the
    // measurement stays for another try.
    if (stored != 1)
        return stored == 0 ? 1 : 0;
    // Reached only after a successful store, so a failed try does not touch the next ID.
    app->GetSetupManager()->SetNextPointIdText(m_point.id);
    TakeMeasurement();
    return 1;
}

// Gathers the averaged position and its quality figures in one value, without changing the dialog.
// m_storeReplaced must already hold the outcome of the store, or for AutoStorePoint the lookup
// made before it.
CGnssController::GnssShot CGPSDlgMeasure::MeasuredShot(bool staked) const
{
    CGnssController::GnssShot shot;
    shot.latitude = m_measurement.Latitude;
    shot.longitude = m_measurement.Longitude;
    shot.height = m_measurement.Height;
    shot.sigmaNorth = m_measurement.SigmaLatitude;
    shot.sigmaEast = m_measurement.SigmaLongitude;
    shot.sigmaHeight = m_measurement.SigmaHeight;
    shot.satellites = m_measurement.MinSatellitesUsed;
    shot.hdop = m_measurement.MaxHdop;
    shot.vdop = m_measurement.MaxVdop;
    shot.solutionType = m_measurement.LowestSolutionType;
    shot.separationByProgram = m_measurement.SeparationByProgram;
    shot.offsetDirection = m_offsetDirection;
    // The zenith angle of the offset: level for a horizontal offset, plumb
    // for a purely vertical one.
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    // An offset of 3 across and 4 up gives 90 - 53.13 = 36.87 degrees, and hypot below makes the
    // slope distance 5. With 4 down instead, the angle is 143.13. The separate branch avoids
    // dividing by a horizontal distance of 0.
    if (m_offsetHorizontal != 0.0)
        shot.offsetZenith = 90.0 - std::atan(m_offsetVertical / m_offsetHorizontal) * kDegrees;
    else
        shot.offsetZenith = m_offsetVertical > 0.0 ? 0.0 : m_offsetVertical < 0.0 ? 180.0 : 90.0;
    shot.offsetDistance = std::hypot(m_offsetHorizontal, m_offsetVertical);
    shot.staked = staked ? 1 : 0;
    shot.replaced = m_storeReplaced;
    return shot;
}

int CGPSDlgMeasure::FinishStoredPoint(CDlgEditPnts* store, bool staked)
{
    // The shot takes its copy of m_storeReplaced before the flag is cleared on the next line;
    // swapping the two would lose the replacement in the raw records.
    const CGnssController::GnssShot shot = MeasuredShot(m_measureMode == ModeStaking);
    m_storeReplaced = 0;
    CStakeBar* bar = nullptr;
    if (staked)
        if (CKestrelwickApp* app = GetApp())
            bar = app->GetMainFrame()->GetStakeBar();
    // One routine serves both cases: the store page calls it as part of its own writing, and
    // without a page it is called directly. The stake bar's record goes ahead of the shot records.
    auto records = [&](CRawFile*) {
        if (bar != nullptr)
            bar->RecordStakedPoint(&m_point, 1);
        CGnssController::WriteGnssShotRecords(&m_point, m_data, shot);
    };
    if (store != nullptr) {
        if (store->WriteStoreRecords(records) != 1)
            return 0;
    } else {
        records(nullptr);
    }
    // Left until the records are written, so a store that was put back neither changes the
    // database point nor ends the occupation at the receiver.
    TakeMeasurement();
    return 1;
}

void CGPSDlgMeasure::TakeMeasurement()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    // m_point is only a working copy, so the stored point is looked up by its ID. Latitude and
    // longitude pass unchanged, while the height and deviations go from metres to the project's
    // unit. If no such point exists, this part is skipped and the occupation is still marked.
    if (CCgPoint* point = database != nullptr ? database->FindPoint(m_point.id) : nullptr)
        point->SetGnssData(m_measurement.Latitude, m_measurement.Longitude, ToProject(m_measurement.Height),
            ToProject(m_measurement.SigmaLatitude), ToProject(m_measurement.SigmaLongitude),
            ToProject(m_measurement.SigmaHeight));
    if (m_controller != nullptr)
        if (CGnssReceiver* receiver = m_controller->GetReceiver()) {
            const CString id(m_point.id), description(m_point.code);
            receiver->MarkOccupation(1, id.c_str(), description.c_str());
        }
}

// Nothing is changed before the question is answered, so refusing it lets the occupation carry on.
void CGPSDlgMeasure::OnCancel()
{
    CMessageDlg box(LoadStr(26899, "GPS Measurement"), this);
    if (box.AskBeforeLosing(LoadStr(26900, "Cancel measurement?")) != 1)
        return;
    CKestrelwickApp* app = GetApp();
    if (m_measureMode == ModeCheckPoint && app != nullptr)
        app->GetSetupManager()->CheckShot(0);
    if (m_controller != nullptr)
        m_controller->EnableMeasureUpdates(0);
    Close(IDCANCEL);
}

void CGPSDlgMeasure::OnPaint()
{
    // The layout is worked out only on request, not on each repaint. The group box comes last
    // because it is fitted around rows that must already be in place.
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        ArrangeGnssRows(this, body, kMeasureRows, std::size(kMeasureRows), 45);
        FitGnssGroupBox(this, IDC_OFFSET_GROUP, IDC_VERTICAL_DISTANCE, body.left + 1, body.right - 1);
    }
    // The default handling has to run even when nothing was arranged: it validates the window, and
    // without that Windows would keep sending WM_PAINT.
    Default();
}
