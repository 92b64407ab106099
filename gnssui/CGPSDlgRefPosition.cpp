/*
 * Takes a reference position as latitude, longitude and height or as northing, easting and
 * elevation, and makes it the profile's reference. Both triples are kept as members, lengths in
 * metres; m_inputMode says which one is the input, and RefreshDisplay computes the other and shows
 * both. Typing, switching modes and picking a project point all change the members and then
 * refresh. OnOK checks the distance from the receiver, updates the profile, writes the base
 * position records and goes on to the reference configuration. The point chooser answers through a
 * static callback, which finds the dialog in a file-level pointer.
 */
#include "gnssui/CGPSDlgRefPosition.h"

#include "coordsys/CCoordSysConverter.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "gnssui/GnssReferenceSupport.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The dialog the point chooser answers.
CGPSDlgRefPosition* g_refPositionDialog = nullptr;

// The point chooser's answer for a chosen point.
constexpr int kChooserPicked = 2382;

// Builds the controls both orientations share; only the ID and the frame differ. The six value
// rows start at y = 18 and step by 15, so the last is at 93, the database button lands at 108 and
// the antenna button at 124.
DialogTemplate MakeRefPositionTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    // WS_GROUP on the first radio button only puts both in one group, so that checking one clears
    // the other.
    t.AddItem("Button", "Geodetic", CGPSDlgRefPosition::IDC_GEODETIC, 5, 4, 70, 10,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    t.AddItem("Button", "Cartesian", CGPSDlgRefPosition::IDC_CARTESIAN, 80, 4, 70, 10, BS_AUTORADIOBUTTON);
    struct Line {
        UINT label, field;
        const char* text;
    } lines[] = {
        { CGPSDlgRefPosition::IDC_LATITUDE_LABEL, CGPSDlgRefPosition::IDC_LATITUDE, "Latitude" },
        { CGPSDlgRefPosition::IDC_LONGITUDE_LABEL, CGPSDlgRefPosition::IDC_LONGITUDE, "Longitude" },
        { CGPSDlgRefPosition::IDC_HEIGHT_LABEL, CGPSDlgRefPosition::IDC_HEIGHT, "Ellipsoidal Hgt" },
        { CGPSDlgRefPosition::IDC_NORTHING_LABEL, CGPSDlgRefPosition::IDC_NORTHING, "Northing" },
        { CGPSDlgRefPosition::IDC_EASTING_LABEL, CGPSDlgRefPosition::IDC_EASTING, "Easting" },
        { CGPSDlgRefPosition::IDC_ELEVATION_LABEL, CGPSDlgRefPosition::IDC_ELEVATION, "Orthometric Hgt" },
    };
    int y = 18;
    for (const Line& line : lines) {
        t.AddItem("Static", line.text, line.label, 5, y + 2, 60, 8, SS_LEFT);
        t.AddItem("Edit", "", line.field, 70, y, 90, 13, edit);
        y += 15;
    }
    t.AddItem("Button", "Select Position From Database", CGPSDlgRefPosition::IDC_SELECT, 5, y, 155, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Modify Antenna Height", CGPSDlgRefPosition::IDC_ANTENNA_HEIGHT, 5, y + 16, 155, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
DialogTemplate MakeRefPositionLandscape()
{
    return MakeRefPositionTemplate(CGPSDlgRefPosition::IDD_LANDSCAPE, true);
}
DialogTemplate MakeRefPositionPortrait() { return MakeRefPositionTemplate(CGPSDlgRefPosition::IDD_PORTRAIT, false); }
KW_REGISTER_DIALOG_TEMPLATE(MakeRefPositionLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeRefPositionPortrait);

using CGPSDlgRefPosition = CGPSDlgRefPosition;
// Each row names its label first, then its controls; 0 stands where there is no separate label
// because the buttons carry their own text.
const GnssDialogRow kRefPositionRows[] = {
    { 0, CGPSDlgRefPosition::IDC_GEODETIC, CGPSDlgRefPosition::IDC_CARTESIAN },
    { CGPSDlgRefPosition::IDC_LATITUDE_LABEL, CGPSDlgRefPosition::IDC_LATITUDE },
    { CGPSDlgRefPosition::IDC_LONGITUDE_LABEL, CGPSDlgRefPosition::IDC_LONGITUDE },
    { CGPSDlgRefPosition::IDC_HEIGHT_LABEL, CGPSDlgRefPosition::IDC_HEIGHT },
    { CGPSDlgRefPosition::IDC_NORTHING_LABEL, CGPSDlgRefPosition::IDC_NORTHING },
    { CGPSDlgRefPosition::IDC_EASTING_LABEL, CGPSDlgRefPosition::IDC_EASTING },
    { CGPSDlgRefPosition::IDC_ELEVATION_LABEL, CGPSDlgRefPosition::IDC_ELEVATION },
    { 0, CGPSDlgRefPosition::IDC_SELECT },
    { 0, CGPSDlgRefPosition::IDC_ANTENNA_HEIGHT },
};
// The position in this list decides which box each m_edits element is attached to in
// DoDataExchange. The edits are otherwise treated alike, while values are read by control ID.
const UINT kEditIds[6] = { CGPSDlgRefPosition::IDC_ELEVATION, CGPSDlgRefPosition::IDC_HEIGHT,
    CGPSDlgRefPosition::IDC_LONGITUDE, CGPSDlgRefPosition::IDC_LATITUDE, CGPSDlgRefPosition::IDC_NORTHING,
    CGPSDlgRefPosition::IDC_EASTING };
// The boxes open for typing in mode 0; kGridIds below holds those for mode 1. RefreshDisplay
// enables one set and disables the other.
const UINT kGeodeticIds[3]
    = { CGPSDlgRefPosition::IDC_LATITUDE, CGPSDlgRefPosition::IDC_LONGITUDE, CGPSDlgRefPosition::IDC_HEIGHT };
const UINT kGridIds[3] = { CGPSDlgRefPosition::IDC_NORTHING, CGPSDlgRefPosition::IDC_EASTING,
    CGPSDlgRefPosition::IDC_ELEVATION };

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRefPosition, CXGDialog)
ON_EN_KILLFOCUS(CGPSDlgRefPosition::IDC_LATITUDE, OnLatitudeKillFocus)
ON_EN_KILLFOCUS(CGPSDlgRefPosition::IDC_LONGITUDE, OnLongitudeKillFocus)
ON_EN_KILLFOCUS(CGPSDlgRefPosition::IDC_HEIGHT, OnHeightKillFocus)
ON_EN_KILLFOCUS(CGPSDlgRefPosition::IDC_NORTHING, OnNorthingKillFocus)
ON_EN_KILLFOCUS(CGPSDlgRefPosition::IDC_EASTING, OnEastingKillFocus)
ON_EN_KILLFOCUS(CGPSDlgRefPosition::IDC_ELEVATION, OnElevationKillFocus)
ON_BN_CLICKED(CGPSDlgRefPosition::IDC_GEODETIC, OnGeodeticClicked)
ON_BN_CLICKED(CGPSDlgRefPosition::IDC_CARTESIAN, OnCartesianClicked)
ON_BN_CLICKED(CGPSDlgRefPosition::IDC_SELECT, OnSelectPosition)
ON_BN_CLICKED(CGPSDlgRefPosition::IDC_ANTENNA_HEIGHT, OnModifyAntennaHeight)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgRefPosition::CGPSDlgRefPosition(CWnd* parent)
    : CXGDialog(GnssUiLandscape() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
    // The chooser's callback is a static function that receives no dialog, so the dialog made last
    // registers itself here to get the answer.
    g_refPositionDialog = this;
}

CGPSDlgRefPosition::~CGPSDlgRefPosition()
{
    // Clears the pointer only while it still names this dialog, so destroying an older one does
    // not cut off a newer one.
    if (g_refPositionDialog == this)
        g_refPositionDialog = nullptr;
}

void CGPSDlgRefPosition::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // Attaches the edit controls; the strings below carry the formatted values to the boxes. Typed
    // text does not come back this way: the kill-focus handlers read it box by box.
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, static_cast<int>(kEditIds[i]), m_edits[i]);
    DDX_Text(dx, IDC_EASTING, m_eastingText);
    DDX_Text(dx, IDC_NORTHING, m_northingText);
    DDX_Text(dx, IDC_LATITUDE, m_latitudeText);
    DDX_Text(dx, IDC_LONGITUDE, m_longitudeText);
    DDX_Text(dx, IDC_HEIGHT, m_heightText);
    DDX_Text(dx, IDC_ELEVATION, m_elevationText);
}

BOOL CGPSDlgRefPosition::OnInitDialog()
{
    SetCaption(LoadStr(26967, "Reference Position"));
    SetButton1(LoadStr(26968, "Set Position"));
    SetHelpTopic("Reference_Receiver_Position.htm");
    CXGDialog::OnInitDialog();
    // The buttons and edits can be set up only once the base class has initialised the dialog and
    // their windows are attached.
    m_selectButton.SubclassDlgItem(IDC_SELECT, this);
    m_selectButton.Configure(this, IDC_SELECT, 0, "", FALSE, FALSE, 13, FALSE);
    m_antennaHeightButton.SubclassDlgItem(IDC_ANTENNA_HEIGHT, this);
    m_antennaHeightButton.Configure(this, IDC_ANTENNA_HEIGHT, 0, "", FALSE, FALSE, 13, FALSE);
    for (CPointIdEdit& edit : m_edits) {
        edit.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
        edit.SetLimitText(kTextLimit);
    }
    // Comes last because it fills and enables the controls prepared above.
    Open();
    return TRUE;
}

void CGPSDlgRefPosition::Open()
{
    // Starts over in geodetic mode from the profile's reference position, dropping values typed or
    // picked but not set. Without a profile store the earlier numbers stay. It may be called
    // before the window exists: the radio buttons are then skipped and RefreshDisplay returns
    // early.
    m_inputMode = 0;
    if (GetSafeHwnd() != nullptr)
        CheckRadioButton(IDC_GEODETIC, IDC_CARTESIAN, IDC_GEODETIC);
    if (CGnssProfileStore* store = GnssUiProfileStore()) {
        const GnssProfile& profile = store->GetProfile();
        m_latitude = profile.ReferenceLatitude;
        m_longitude = profile.ReferenceLongitude;
        m_height = profile.ReferenceHeight;
    }
    // A position from the profile is not tied to a project point, so OnOK will offer to save it as
    // one.
    m_selectedPointId.Empty();
    RefreshDisplay();
}

void CGPSDlgRefPosition::RefreshDisplay()
{
    // Converts the input triple into the other one, then rewrites all six boxes, the enabled
    // states and the Set Position button. Call it after each change of a value or of the mode,
    // since OnOK uses both triples.
    CGnssController* controller = GnssUiController();
    CUnitsSettings* units = GnssUiUnits();
    if (controller == nullptr || units == nullptr || GetSafeHwnd() == nullptr)
        return;
    CCoordSysConverter* converter = controller->GetConverter();
    bool failed = false;
    // Only a result of 1 counts as a good conversion here. In mode 0 the grid values are
    // overwritten, in mode 1 the geodetic ones.
    if (m_inputMode == 0)
        failed = converter->GeodeticToGrid(m_latitude, m_longitude, m_height, &m_northing, &m_easting, &m_elevation)
            != 1;
    else
        failed = converter->GridToGeodetic(m_northing, m_easting, m_elevation, &m_latitude, &m_longitude, &m_height)
            != 1;
    for (UINT id : kGeodeticIds)
        GetDlgItem(id)->EnableWindow(m_inputMode == 0);
    for (UINT id : kGridIds)
        GetDlgItem(id)->EnableWindow(m_inputMode == 1);

    auto metres = [units](double value) {
        return units->FormatDistance(value, 0, CUnitsSettings::kUnitMetre, 0, -1);
    };
    // Only the computed side reads Invalid. The input side keeps showing its numbers, so the user
    // can see and correct what would not convert.
    if (m_inputMode == 1 && failed) {
        m_latitudeText = LoadStr(26969, "Invalid");
        m_longitudeText = LoadStr(26970, "Invalid");
        m_heightText = LoadStr(26971, "Invalid");
    } else {
        // ReadAngle and ReadDistance format with these same arguments to tell whether a box was
        // edited. Change the format in one place only and an untouched box would look edited, its
        // rounded text replacing the exact value.
        m_latitudeText
            = units->FormatAngle(m_latitude, 0, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitLatitude, -1);
        m_longitudeText
            = units->FormatAngle(m_longitude, 0, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitLongitude, -1);
        m_heightText = metres(m_height);
    }
    if (m_inputMode == 0 && failed) {
        m_northingText = LoadStr(26972, "Invalid");
        m_eastingText = LoadStr(26973, "Invalid");
        m_elevationText = LoadStr(26974, "Invalid");
    } else {
        m_northingText = metres(m_northing);
        m_eastingText = metres(m_easting);
        m_elevationText = metres(m_elevation);
    }
    // Set Position is available only while the conversion holds, because OnOK needs the grid
    // values for the point as well as the geodetic ones for the profile.
    if (CWnd* button = GetButton1())
        button->EnableWindow(failed ? FALSE : TRUE);
    // Overwrites the text in every box, so typed text must have been read into the members before
    // a refresh.
    UpdateData(FALSE);
}

// ------------------------------------------------------------ typing

bool CGPSDlgRefPosition::ReadAngle(UINT id, int form, double& value)
{
    // Returns true when the box was edited, which is the caller's cue to run Typed; false leaves
    // both the value and the display alone.
    CUnitsSettings* units = GnssUiUnits();
    if (units == nullptr)
        return false;
    // A box left unedited shows the position rounded: the reference keeps
    // it as it was typed or picked.
    if (!CPointIdEdit::IsEdited(GetDlgItem(id), units->FormatAngle(value, 0, CUnitsSettings::kUnitDegrees, form, -1)))
        return false;
    CString text;
    GetDlgItemText(id, text);
    const double read = units->ParseAngle(text, form, CUnitsSettings::kUnitDegrees);
    // Text that cannot be read leaves the value as it was, yet the result is still true: the
    // refresh that follows puts the old value back in the box.
    if (read != cogo_no_value)
        value = read;
    return true;
}

// The counterpart of ReadAngle for lengths, with the value in metres. If a height of 12.34567 were
// shown as 12.346, leaving the box untouched would keep 12.34567, while typing 12.35 would replace
// it.
bool CGPSDlgRefPosition::ReadDistance(UINT id, double& value)
{
    CUnitsSettings* units = GnssUiUnits();
    if (units == nullptr)
        return false;
    if (!CPointIdEdit::IsEdited(GetDlgItem(id), units->FormatDistance(value, 0, CUnitsSettings::kUnitMetre, 0, -1)))
        return false;
    CString text;
    GetDlgItemText(id, text);
    const double read = units->ParseDistance(text, 0, CUnitsSettings::kUnitMetre);
    if (read != cogo_no_value)
        value = read;
    return true;
}

void CGPSDlgRefPosition::Typed()
{
    // A typed value means the position no longer comes from a project point.
    m_selectedPointId.Empty();
    // Computes the other triple from the new value and shows the typed one in its standard format.
    RefreshDisplay();
}

void CGPSDlgRefPosition::OnLatitudeKillFocus()
{
    if (ReadAngle(IDC_LATITUDE, CUnitsSettings::kUnitLatitude, m_latitude))
        Typed();
}

void CGPSDlgRefPosition::OnLongitudeKillFocus()
{
    if (ReadAngle(IDC_LONGITUDE, CUnitsSettings::kUnitLongitude, m_longitude))
        Typed();
}

void CGPSDlgRefPosition::OnHeightKillFocus()
{
    if (ReadDistance(IDC_HEIGHT, m_height))
        Typed();
}

// The grid boxes are enabled only in mode 1, where RefreshDisplay takes the grid triple as input,
// so a typed northing moves the latitude and longitude.
void CGPSDlgRefPosition::OnNorthingKillFocus()
{
    if (ReadDistance(IDC_NORTHING, m_northing))
        Typed();
}

void CGPSDlgRefPosition::OnEastingKillFocus()
{
    if (ReadDistance(IDC_EASTING, m_easting))
        Typed();
}

void CGPSDlgRefPosition::OnElevationKillFocus()
{
    if (ReadDistance(IDC_ELEVATION, m_elevation))
        Typed();
}

// The geodetic values as they now stand become the input, and the grid side is computed from them
// again. A picked point stays selected, since no value was typed.
void CGPSDlgRefPosition::OnGeodeticClicked()
{
    m_inputMode = 0;
    RefreshDisplay();
}

// The grid values last computed become the input and are converted back, so latitude, longitude
// and height are now results of that conversion.
void CGPSDlgRefPosition::OnCartesianClicked()
{
    m_inputMode = 1;
    RefreshDisplay();
}

void CGPSDlgRefPosition::OnModifyAntennaHeight()
{
    if (CGnssProfileStore* store = GnssUiProfileStore())
        store->EditAntennaHeight();
}

// ------------------------------------------------------------ picking

void CGPSDlgRefPosition::OnSelectPosition()
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr || frame->GetSafeHwnd() == nullptr)
        return;
    // Outside the desktop layout the dialog gives way to the chooser; OnPointChosen shows it again
    // under the same condition.
    if (!app->IsDesktopLayout())
        HideModeless();
    frame->ShowPointChooser(1, LoadStr(26975, "Select Point"), CString(), &CGPSDlgRefPosition::PointChosen, 1,
        nullptr);
}

void CGPSDlgRefPosition::PointChosen(int code, CCgPoint* point)
{
    // Any code other than kChooserPicked is passed on as no point, so a cancelled pick still runs
    // OnPointChosen and brings the dialog back. The check covers a dialog destroyed before the
    // answer came.
    if (g_refPositionDialog != nullptr)
        g_refPositionDialog->OnPointChosen(code == kChooserPicked ? point : nullptr);
}

void CGPSDlgRefPosition::OnPointChosen(CCgPoint* point)
{
    // Any earlier choice is dropped first, even when nothing is picked now. The position itself
    // then stays as it was, but OnOK treats it as one without a project point.
    m_selectedPointId.Empty();
    CKestrelwickApp* app = GetApp();
    if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr; frame != nullptr && frame->GetSafeHwnd())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    CGnssController* controller = GnssUiController();
    CUnitsSettings* units = GnssUiUnits();
    if (point != nullptr && controller != nullptr && units != nullptr) {
        // A point with its own GNSS position is taken without conversion, apart from its height,
        // which is in the project unit: 100 international feet becomes 30.48 m.
        if (point->HasGnssData() == 1) {
            m_latitude = point->GetLatitude();
            m_longitude = point->GetLongitude();
            m_height = units->ConvertDistance(point->GetHeight(), 0, CUnitsSettings::kUnitMetre);
            m_selectedPointId = point->GetName();
            m_inputMode = 0;
        } else {
            // The point's grid position gives the geodetic one; the point
            // itself is left as it is (it gets no GNSS position of ours).
            auto metres = [units](double value) { return units->ConvertDistance(value, 0, CUnitsSettings::kUnitMetre); };
            // Conversion goes into locals, so a failure leaves the position shown before
            // untouched.
            double latitude = 0, longitude = 0, height = 0;
            CCoordSysConverter* converter = controller->GetConverter();
            // Y is passed as the northing and X as the easting, all in metres, the order and unit
            // the converter is given elsewhere in this dialog.
            const int result = converter->GridToGeodetic(
                metres(point->GetY()), metres(point->GetX()), metres(point->GetZ()), &latitude, &longitude, &height);
            if (result != CCoordSysConverter::kFailed) {
                // Outside the system's useful area the position still
                // stands; the surveyor is told why it may be off.
                if (result == CCoordSysConverter::kOutsideRange)
                    CMessageDlg(GetCaption(), this).ShowContinue(converter->GetLastMessage());
                m_latitude = latitude;
                m_longitude = longitude;
                m_height = height;
                m_selectedPointId = point->GetName();
                m_inputMode = 0;
            } else {
                CMessageDlg box(GetCaption(), this);
                box.ShowContinue(LoadStr(26976,
                    "Point selection failed. The selected point does not have an associated geodetic coordinate. An "
                    "attempt to convert the cartesian coordinate to a geodetic coordinate using the selected map "
                    "projection failed."));
            }
        }
        // The name doubles as the success flag: it was emptied on entry and is set only where a
        // position was taken. Both routes switch to mode 0, so the radio buttons must follow
        // before the refresh recomputes the grid values.
        if (!m_selectedPointId.IsEmpty()) {
            CheckRadioButton(IDC_GEODETIC, IDC_CARTESIAN, IDC_GEODETIC);
            RefreshDisplay();
        }
    }
    // Reached after a pick, a cancel or a failed conversion alike, or the dialog hidden by
    // OnSelectPosition would stay hidden.
    if (app != nullptr && !app->IsDesktopLayout())
        ShowModeless(1);
}

// ------------------------------------------------------------ set

void CGPSDlgRefPosition::OnOK()
{
    // Works from the members, not from the boxes, so a typed value counts once its box has lost
    // the focus and been read.
    CGnssController* controller = GnssUiController();
    CUnitsSettings* units = GnssUiUnits();
    CKestrelwickApp* app = GetApp();
    if (controller == nullptr || units == nullptr || app == nullptr)
        return;
    CMessageDlg box(GetCaption(), this);
    // The distance is in metres and shown in kilometres: 12345 m reads 12.3km. A position too far
    // away is refused before anything is stored, and the dialog stays open.
    const double distance = GnssDistanceFromReceiver(m_latitude, m_longitude, m_height);
    if (distance > kMaximumDistance) {
        CString text;
        text.Format(LoadFormatStr(26977,
                        "The programmed position for the reference station is too far (%.1fkm) from the true "
                        "position and may cause the roving station to not function correctly. Please confirm the "
                        "programmed position."),
            distance / 1000.0);
        box.ShowContinue(text);
        return;
    }
    // The profile takes the position before the question about storing a point, and keeps it
    // whichever way that goes, including the early return below.
    GnssProfile& profile = controller->GetProfile();
    profile.ReferenceLatitude = m_latitude;
    profile.ReferenceLongitude = m_longitude;
    profile.ReferenceHeight = m_height;

    // The point record holds project units, whereas the members and the values given to
    // GnssWriteBasePosition are in metres.
    auto toProject = [units](double metres) { return units->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0); };
    cogo_point_rec point;
    cogo_point_init(&point);
    point.east = toProject(m_easting);
    point.north = toProject(m_northing);
    point.elevation = toProject(m_elevation);
    // Storing is offered only for a position with no project point behind it; a picked point is
    // already in the database.
    if (m_selectedPointId.IsEmpty()) {
        CDlgEditPnts store;
        if (box.AskYesNo(LoadStr(26978, "Save the reference position to the points database?")) == 1
            && store.StorePoint(&point, CDlgEditPnts::FlagMeasured, nullptr, nullptr,
                   LoadStr(26979, "Reference Position"))
                == IDOK) {
            // The base position's records carry the point: they reach the
            // raw file with it, or the point is put back (the crew was told
            // why) and the page stays open to set the position again.
            if (store.WriteStoreRecords([&](CRawFile*) {
                    GnssWriteBasePosition(&point, m_latitude, m_longitude, m_height);
                })
                != 1)
                return;
            // The record was started without an ID, so point.id here is the one StorePoint gave
            // it. The height goes in converted to the project unit, the unit OnPointChosen expects
            // when this point is picked later.
            CPointDatabase* database = app->GetPointDatabase();
            if (CCgPoint* stored = database != nullptr ? database->FindPoint(point.id) : nullptr)
                stored->SetGnssData(m_latitude, m_longitude, toProject(m_height), 0, 0, 0);
        } else {
            // Reached when the user declines or leaves the store dialog without OK: the base
            // position is still recorded, but with no point.
            GnssWriteBasePosition(nullptr, m_latitude, m_longitude, m_height);
        }
    } else {
        // strncpy adds no terminator when the name fills its limit. Clearing the array and copying
        // at most one byte less than its size keeps the last byte zero; a longer name is cut.
        std::memset(point.id, 0, sizeof point.id);
        std::strncpy(point.id, m_selectedPointId.c_str(), sizeof point.id - 1);
        GnssWriteBasePosition(&point, m_latitude, m_longitude, m_height);
    }
    RedrawWindow();
    // Runs after the profile and the records have the new position. Its outcome is not looked at
    // here: the dialog closes either way.
    GnssConfigureReference(GetCaption(), this);
    CXGDialog::OnOK();
}

// Nothing needs undoing: until OnOK the changes live only in the members, and Open loads the
// profile's position over them.
void CGPSDlgRefPosition::OnCancel() { CXGDialog::OnCancel(); }

void CGPSDlgRefPosition::OnPaint()
{
    // Layout is done only on request, and clearing m_rearrange marks it as done, so ordinary
    // repaints leave the controls where they are.
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        ArrangeGnssRows(this, body, kRefPositionRows, std::size(kRefPositionRows), 40);
    }
    // Default processing is needed on every paint, with or without a new layout, to validate the
    // window; otherwise WM_PAINT would be sent again and again.
    Default();
}
