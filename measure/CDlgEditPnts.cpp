/*
 * Runs the page on which a point is entered or edited, stores the point and writes its raw record.
 * StorePoint copies the caller's record into m_work; the box handlers change m_work and
 * RefreshFields shows it again. OnOK checks m_work, stores it in the database and keeps a trail of
 * what changed. After IDOK the caller uses WriteStoredRecord, which writes the raw record or, when
 * that fails, has the store put back and keeps the values in m_refused; EnterPoints is that loop.
 * m_initialised is 0 while code rather than the user fills the boxes, and the change handlers then
 * do nothing.
 */
#include "measure/CDlgEditPnts.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_description.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssMeasurement.h"
#include "gnssui/CGnssProfileStore.h"
#include "mapview/CNDCView.h"
#include "measure/CPointAdvancedDlg.h"
#include "measure/CSetupManager.h"
#include "model/CAutomapLibrary.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/NumberText.h"
#include "platform/win/DialogTemplate.h"
#include "records/CAutomapEditDlg.h"
#include "records/CFeatureList.h"
#include "records/CFigureDatabase.h"
#include "records/CNoteDlg.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/SightReduction.h"
#include "ui/GlyphIcons.h"

#include <cmath>
#include <cstring>

namespace {

// Where each control of the page stands, in dialog units.
struct EditPointPlace {
    const char* cls;
    UINT id;
    int x, y, cx, cy;
    DWORD style;
};

void AddEditPointControls(DialogTemplate& t, const EditPointPlace* places, int count)
{
    for (int i = 0; i < count; ++i) {
        const EditPointPlace& p = places[i];
        // Controls are created without text; the page fills in labels and buttons when it opens.
        t.AddItem(p.cls, "", p.id, p.x, p.y, p.cx, p.cy, p.style);
    }
}

constexpr DWORD kEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButtonStyle = BS_OWNERDRAW | WS_TABSTOP;
// LBS_NOTIFY is needed for the selection message that OnCompletionSelect handles. LBS_SORT makes
// the first prefix match found in OnDescriptionChange the first in sort order.
constexpr DWORD kListStyle = WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY;

// Both orientations must hold the same control IDs, because OnInitDialog attaches its members to
// them whichever template was opened.
DialogTemplate MakeEditPointTemplate(UINT id, int cx, int cy, const EditPointPlace* places, int count)
{
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    AddEditPointControls(t, places, count);
    return t;
}

// The completion list is placed over other controls on purpose: it spans y 41 to 97, across the
// coordinate boxes (43 to 81) and the note button (84 to 97). ShowDescriptionList hides those
// while the list is up, so moving a control here may mean changing that method too.
DialogTemplate MakeEditPointLandscape()
{
    // Fits a 320 by 240 screen between the caption strip and the buttons.
    static const EditPointPlace places[] = {
        { "Static", CDlgEditPnts::IdLabelPointId, 4, 16, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdPointId, 50, 14, 70, 12, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelCode, 4, 30, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdCode, 50, 28, 112, 12, kEditStyle },
        { "Button", CDlgEditPnts::IdList, 166, 27, 42, 14, kButtonStyle },
        { "Static", CDlgEditPnts::IdLabelAxis1, 4, 45, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdAxis1, 50, 43, 82, 12, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelAxis2, 4, 58, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdAxis2, 50, 56, 82, 12, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelAxis3, 4, 71, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdAxis3, 50, 69, 82, 12, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelObsHeight, 138, 45, 70, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdObsHeight, 138, 56, 70, 12, kEditStyle },
        { "Button", CDlgEditPnts::IdNote, 4, 84, 204, 13, kButtonStyle },
        { "Button", CDlgEditPnts::IdLineToggle, 4, 100, 18, 14, kButtonStyle },
        { "Button", CDlgEditPnts::IdSplineToggle, 24, 100, 18, 14, kButtonStyle },
        { "Button", CDlgEditPnts::IdArcToggle, 44, 100, 18, 14, kButtonStyle },
        // "Review Measurement" and "GIS Attributes" take two lines; the
        // longer word gets the wider button.
        { "Button", CDlgEditPnts::IdReview, 66, 100, 52, 20, kButtonStyle },
        { "Button", CDlgEditPnts::IdAttributes, 120, 100, 44, 20, kButtonStyle },
        { "Button", CDlgEditPnts::IdAdvanced, 166, 100, 42, 20, kButtonStyle },
        { "ListBox", CDlgEditPnts::IdCompletionList, 50, 41, 112, 56, kListStyle },
    };
    return MakeEditPointTemplate(CDlgEditPnts::IDD_LANDSCAPE, 213, 148, places, std::size(places));
}

// The same overlap as in landscape: the list at y 46 to 126 lies over the coordinate boxes, the
// height box and the note button.
DialogTemplate MakeEditPointPortrait()
{
    static const EditPointPlace places[] = {
        { "Static", CDlgEditPnts::IdLabelPointId, 4, 18, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdPointId, 50, 16, 104, 13, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelCode, 4, 34, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdCode, 50, 32, 76, 13, kEditStyle },
        { "Button", CDlgEditPnts::IdList, 128, 31, 26, 15, kButtonStyle },
        { "Static", CDlgEditPnts::IdLabelAxis1, 4, 52, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdAxis1, 50, 50, 104, 13, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelAxis2, 4, 67, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdAxis2, 50, 65, 104, 13, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelAxis3, 4, 82, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdAxis3, 50, 80, 104, 13, kEditStyle },
        { "Static", CDlgEditPnts::IdLabelObsHeight, 4, 97, 44, 10, SS_LEFT },
        { "Edit", CDlgEditPnts::IdObsHeight, 50, 95, 104, 13, kEditStyle },
        { "Button", CDlgEditPnts::IdNote, 4, 112, 150, 15, kButtonStyle },
        { "Button", CDlgEditPnts::IdLineToggle, 4, 131, 20, 16, kButtonStyle },
        { "Button", CDlgEditPnts::IdSplineToggle, 26, 131, 20, 16, kButtonStyle },
        { "Button", CDlgEditPnts::IdArcToggle, 48, 131, 20, 16, kButtonStyle },
        { "Button", CDlgEditPnts::IdReview, 4, 151, 52, 20, kButtonStyle },
        { "Button", CDlgEditPnts::IdAttributes, 58, 151, 48, 20, kButtonStyle },
        { "Button", CDlgEditPnts::IdAdvanced, 108, 151, 46, 20, kButtonStyle },
        { "ListBox", CDlgEditPnts::IdCompletionList, 50, 46, 104, 80, kListStyle },
    };
    return MakeEditPointTemplate(CDlgEditPnts::IDD_PORTRAIT, 160, 213, places, std::size(places));
}
KW_REGISTER_DIALOG_TEMPLATE(MakeEditPointLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeEditPointPortrait);

// The line toggles' icons: straight line, spline and arc.
constexpr GlyphIcon kLineToggleGlyphs[] = {
    { 416, "/", RGB(40, 90, 170) },
    { 733, "~", RGB(120, 60, 150) },
    { 652, "(", RGB(200, 120, 0) },
};

void RegisterLineToggleIcons()
{
    // The static's initialiser runs once per program run, so opening the page again does not
    // register the icons again.
    static const bool registered = [] {
        RegisterGlyphIcons<kLineToggleGlyphs, std::size(kLineToggleGlyphs)>();
        return true;
    }();
    (void)registered;
}

// The main window's real shape decides; the application's setting counts only when there is no
// window yet, and landscape is the last resort. A square window gets portrait, since the width
// must be greater. The constructor asks once, so turning the screen later does not change the
// template of an existing dialog object.
UINT EditPointTemplate()
{
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr) {
        CRect rect;
        frame->GetWindowRect(&rect);
        return rect.Width() > rect.Height() ? CDlgEditPnts::IDD_LANDSCAPE : CDlgEditPnts::IDD_PORTRAIT;
    }
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsLandscape() ? CDlgEditPnts::IDD_LANDSCAPE : CDlgEditPnts::IDD_PORTRAIT;
}

// A record field filled to its last byte has no terminator; strnlen keeps the read inside the
// array.
CString FieldText(const char* text, size_t size)
{
    return CString(text, static_cast<int>(strnlen(text, size)));
}

// Text too long for the field is cut to N - 1 bytes, and the cleared array guarantees the
// terminator: a field of 8 keeps 7 characters.
template <size_t N> void SetField(char (&field)[N], const CString& text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text.c_str(), N - 1);
}

// An ID that would name a file outside the project folder.
bool CanNameNoteFile(const CString& id)
{
    // "A/1" and "A..1" are refused; a single dot, as in "A.1", passes.
    return id.Find('/') < 0 && id.Find('\\') < 0 && id.Find("..") < 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CDlgEditPnts, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgEditPnts, CXGDialog)
ON_BN_CLICKED(CDlgEditPnts::IdList, OnDescriptionList)
ON_BN_CLICKED(CDlgEditPnts::IdNote, OnNote)
ON_BN_CLICKED(CDlgEditPnts::IdAttributes, OnFeatureAttributes)
ON_BN_CLICKED(CDlgEditPnts::IdAdvanced, OnAdvanced)
ON_BN_CLICKED(CDlgEditPnts::IdReview, OnReviewObservation)
ON_BN_CLICKED(CDlgEditPnts::IdLineToggle, OnLineToggle)
ON_BN_CLICKED(CDlgEditPnts::IdSplineToggle, OnSplineToggle)
ON_BN_CLICKED(CDlgEditPnts::IdArcToggle, OnArcToggle)
ON_BN_CLICKED(CDlgEditPnts::IdStoreTraverse, OnStoreTraverse)
ON_EN_KILLFOCUS(CDlgEditPnts::IdAxis1, OnFirstCoordinateKillFocus)
ON_EN_KILLFOCUS(CDlgEditPnts::IdAxis2, OnSecondCoordinateKillFocus)
ON_EN_KILLFOCUS(CDlgEditPnts::IdAxis3, OnThirdCoordinateKillFocus)
ON_EN_KILLFOCUS(CDlgEditPnts::IdPointId, OnPointIdKillFocus)
ON_EN_CHANGE(CDlgEditPnts::IdObsHeight, OnObsHeightChange)
ON_EN_KILLFOCUS(CDlgEditPnts::IdObsHeight, OnObsHeightKillFocus)
ON_EN_CHANGE(CDlgEditPnts::IdCode, OnDescriptionChange)
ON_EN_KILLFOCUS(CDlgEditPnts::IdCode, OnDescriptionKillFocus)
ON_LBN_SELCHANGE(CDlgEditPnts::IdCompletionList, OnCompletionSelect)
ON_LBN_SETFOCUS(CDlgEditPnts::IdCompletionList, OnCompletionSetFocus)
ON_LBN_KILLFOCUS(CDlgEditPnts::IdCompletionList, OnCompletionKillFocus)
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgEditPnts::CDlgEditPnts(CWnd* parent)
    : CXGDialog(EditPointTemplate(), parent)
{
    cogo_point_init(&m_work);
}

CDlgEditPnts::~CDlgEditPnts() = default;

// Returns 1 when the text can stand in a comma-separated record line; a null text counts as fine.
// The bytes are read as unsigned so that those from 0x80 up, such as accented letters, pass: as
// signed values they would be negative and fall under the 0x20 limit.
int CDlgEditPnts::IsRawRecordSafe(const char* text)
{
    if (text == nullptr)
        return 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (*p == ',' || *p == '"' || *p < 0x20 || *p == 0x7F)
            return 0;
    return 1;
}

// A placeholder description, in the wording of the loaded strings, is stored as an empty one. The
// ':' is looked at only when split is set; otherwise the code stays as it is.
void CDlgEditPnts::CleanDescription(cogo_point_rec* record, bool split)
{
    if (record == nullptr)
        return;
    const CString description = FieldText(record->code, sizeof record->code);
    if (description == LoadStr(22087, "No Desc") || description == LoadStr(22088, "<No Desc>")) {
        record->code[0] = '\0';
        return;
    }
    if (!split || description.Find(':') < 0)
        return;
    char code[80] = {};
    char note[80] = {};
    int line = 0;
    cogo_split_description(description.c_str(), ':', '~', code, &line, note);
    SetField(record->code, CString(note));
    SetField(record->note, CString(code));
}

// Sets up the state of one run, shows the page and copies the result back. A non-zero link in the
// record means an existing point is edited; zero means a new one. The record is written only on
// the ways out that return IDOK, so a cancelled page leaves it as it was.
int CDlgEditPnts::StorePoint(
    cogo_point_rec* record, int flags, cogo_obs_rec* observation, CGnssMeasurement* gnss, CString caption)
{
    if (record == nullptr)
        return IDCANCEL;
    m_flags = flags;
    // Both measurements are borrowed and may be changed: ApplyObsHeight writes a new prism or
    // antenna height through these pointers. They must outlive the page.
    m_observation = observation;
    m_gnss = gnss;
    m_work = *record;
    m_point = nullptr;
    m_replaced = 0;
    // A trail left from the previous store must go, or a later failed write could put back the
    // wrong point.
    m_trail.Forget();
    m_initialised = 0;
    m_firstPaint = 1;
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    const int lineMode = app != nullptr ? app->GetLineMode() : 0;
    // The attributes of a new point; a stored point brings its own.
    m_dtm = 1;
    // The flags are tested in this order, so a point that is both measured and calculated gets 1.
    // The value matters to the page itself: UpdateLayout leaves the coordinate boxes open for 0
    // and 6 and locks them for the others.
    m_role = (flags & FlagMeasured) != 0 ? 1 : (flags & FlagCalculated) != 0 ? 4 : (flags & FlagUserEntered) != 0 ? 6 : 0;
    m_pointType = 0;
    // A new point taken while the spline or arc toggle is on gets geometry 2, any other 1.
    m_geometry = lineMode == 2334 || lineMode == 2333 ? 2 : 1;
    m_zone = 0;
    if (m_work.link != 0) {
        m_newPoint = 0;
        m_point = database != nullptr ? database->PointFromHandle(m_work.link) : nullptr;
        m_role = 0;
        m_geometry = 1;
        if (m_point != nullptr) {
            // Each attribute is asked for before it is read, and a point that lacks one gets a
            // default. The default here is 12, not the 1 given to a new point.
            m_dtm = m_point->HasDTMAttribute() ? m_point->GetDTMAttribute() : 12;
            m_role = m_point->HasRole() ? m_point->GetRole() : 0;
            m_geometry = m_point->HasPointGeometry() ? m_point->GetPointGeometry() : 1;
            m_pointType = m_point->HasPntSurv() ? m_point->GetPntSurv() : 0;
            m_zone = m_point->HasZoneNumber() ? m_point->GetZoneNumber() : 0;
        } else {
            // The handle led to no stored point, so it is dropped rather than carried into the
            // store.
            m_work.link = 0;
            m_dtm = 12;
        }
    } else {
        m_newPoint = 1;
        // FlagKeepId keeps the ID and code that came in the record. EnterPoints needs this to
        // offer a refused point again; without it the next ID and the current description would
        // replace them.
        if ((flags & FlagKeepId) == 0 && app != nullptr) {
            app->GetSetupManager()->GetCurrentPointId(m_work.id);
            SetField(m_work.code, app->GetCurrentDescription());
        }
        SetField(m_work.note,
            app != nullptr && app->GetContinueNote() != 0 ? app->GetRememberedNote() : CString());
    }
    // Splitting a point's stored code at its ':' would make a store with
    // nothing changed move part of the code into the note and lose the
    // note: only a new point's description is split.
    CleanDescription(&m_work, m_newPoint != 0);
    if (caption.IsEmpty())
        caption = m_newPoint ? LoadStr(21242, "Store Point") : LoadStr(21243, "Edit Point");
    SetCaption(caption);

    if ((flags & FlagOfferExisting) != 0 && database != nullptr && app != nullptr) {
        // One millimetre in the job's distance unit, about 0.00328 when that is feet.
        const double tolerance = app->GetUnitsSettings()->ConvertDistance(0.001, CUnitsSettings::kUnitMetre, 0);
        CCgPoint* nearest = database->FindNearestPoint(m_work.north, m_work.east, 0);
        if (nearest != nullptr) {
            // X runs east and Y runs north, so they pair with the record's east and north in that
            // order.
            const double dx = nearest->GetX() - m_work.east;
            const double dy = nearest->GetY() - m_work.north;
            // The separation is taken on the grid and turned into a ground distance before it
            // meets the tolerance.
            const double distance = cogo_grid_to_ground(std::sqrt(dx * dx + dy * dy));
            if (distance <= tolerance) {
                CMessageDlg box(GetCaption());
                if (box.AskYesNo(LoadStr(21291,
                        "A point already exists at the computed position, would you like to use the existing point "
                        "rather than create a new point?"))
                    == 1) {
                    // The caller gets the stored point and IDOK without the page having opened.
                    // Nothing was stored, so the trail stays empty.
                    nearest->ToCogoPoint(record);
                    m_point = nearest;
                    return IDOK;
                }
            }
        }
    }
    const int result = static_cast<int>(DoModal());
    // The page is gone; handlers that still run must not touch m_work, which is copied out next.
    m_initialised = 0;
    if (result == IDOK) {
        *record = m_work;
        record->status = 1;
        return IDOK;
    }
    return IDCANCEL;
}

// Opens the page again and again until it is cancelled, and returns how many points have both a
// store and a raw record. If A is written, B fails once and succeeds on the second try, and the
// page is then cancelled, the result is 2. The map is refreshed once, at the end.
int CDlgEditPnts::EnterPoints()
{
    int count = 0;
    bool retry = false;
    for (;;) {
        cogo_point_rec record;
        cogo_point_init(&record);
        // A store put back opens again on the values the crew typed.
        if (retry)
            record = m_refused;
        if (StorePoint(&record, FlagUserEntered | (retry ? FlagKeepId : 0), nullptr, nullptr, CString()) != IDOK)
            break;
        retry = WriteStoredRecord(&record) != 1;
        if (!retry)
            ++count;
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
    return count;
}

// Writes the raw record of the point OnOK has just stored, and returns 1 when it is written. The
// optional callback puts its own lines ahead of the point's line within the same write, so they
// succeed or fail together. A null record drops the trail and returns 0.
int CDlgEditPnts::WriteStoredRecord(const cogo_point_rec* record, const std::function<void(CRawFile*)>& before)
{
    if (record == nullptr) {
        m_trail.Forget();
        return 0;
    }
    // The trail is the store of this record's point; another record (a
    // caller's own) has nothing to put back.
    const std::vector<CString> ids = m_trail.GetPointIds();
    if (ids.size() != 1 || ids.front() != FieldText(record->id, sizeof record->id))
        m_trail.Forget();
    // OnOK set m_replaced before the store; by now the ID exists either way and could not tell a
    // new point from an overwritten one.
    const int replaced = m_replaced && m_point != nullptr ? 1 : 0;
    return WriteStoreRecords([&](CRawFile* raw) {
        if (before)
            before(raw);
        raw->WriteStoredPoint(record, replaced);
    });
}

// Runs the callback through the trail, which undoes the store when the lines cannot be written.
// Only in that case is m_refused filled.
int CDlgEditPnts::WriteStoreRecords(const std::function<void(CRawFile*)>& records)
{
    if (m_trail.WriteRecords(records) == 1)
        return 1;
    // Put back: the point as the crew gave it, to be offered again.
    m_refused = m_work;
    // With the link cleared, StorePoint takes the record as a new point when it is offered again.
    m_refused.link = 0;
    m_refused.status = 0;
    return 0;
}

// ---- the page -------------------------------------------------------------------------------

BOOL CDlgEditPnts::OnInitDialog()
{
    // No box holds a refused or emptied text yet, so the RefreshFields call below fills all three
    // axes.
    for (int& kept : m_keptAxisText)
        kept = 0;
    SetHelpTopic("store_edit_points.htm");
    // A page without an observation, or with FlagPointButtons, gets a plain store button, or none
    // when it is view only. With an observation the user chooses between side shot and traverse,
    // unless FlagSideShotOnly leaves only the first.
    if (m_observation == nullptr || (m_flags & FlagPointButtons) != 0) {
        if ((m_flags & FlagViewOnly) != 0) {
            SetButtonLayout(2);
        } else {
            SetButtonLayout(1);
            SetButton1(LoadStr(21249, "Store Pnt"));
        }
    } else if ((m_flags & FlagSideShotOnly) != 0) {
        SetButtonLayout(1);
        SetButton1(LoadStr(21244, "Store SS"), 594);
        SetButton1Tooltip(LoadStr(21246, "Save as Side Shot"));
    } else {
        SetButtonLayout(3);
        SetButton1(LoadStr(21244, "Store SS"), 594);
        SetButton3(LoadStr(21245, "Store TR"), 594);
        SetButton1Tooltip(LoadStr(21246, "Save as Side Shot"));
        SetButton3Tooltip(LoadStr(21247, "Save as Traverse Shot"));
    }
    CXGDialog::OnInitDialog();

    m_pointIdBox.SubclassDlgItem(IdPointId, this);
    m_descriptionBox.SubclassDlgItem(IdCode, this);
    // The three axis IDs must be consecutive, since each box is found as IdAxis1 plus its axis
    // number.
    for (int axis = 0; axis < 3; ++axis)
        m_axisBoxes[axis].SubclassDlgItem(IdAxis1 + axis, this);
    m_heightBox.SubclassDlgItem(IdObsHeight, this);
    // Other methods use these labels by position: 2 to 4 are the axes and 5 is the height label.
    // The order must not change.
    const UINT labels[6] = { IdLabelPointId, IdLabelCode, IdLabelAxis1, IdLabelAxis2, IdLabelAxis3, IdLabelObsHeight };
    for (int i = 0; i < 6; ++i)
        m_labels[i].SubclassDlgItem(labels[i], this);
    m_labels[0].SetWindowText("Point ID");
    m_labels[1].SetWindowText("Description");
    m_completion.SubclassDlgItem(IdCompletionList, this);
    m_completion.ShowWindow(SW_HIDE);

    struct ButtonSetup {
        CToolButton* button;
        UINT id;
        UINT icon;
        CString tooltip;
        BOOL checkBox;
        CString text;
    };
    const ButtonSetup buttons[] = {
        { &m_listButton, IdList, 0, LoadStr(21251, "Set Description"), FALSE, CString("List") },
        { &m_noteButton, IdNote, 0, LoadStr(21252, "Set Point Note"), FALSE, CString() },
        { &m_lineToggle, IdLineToggle, 416, LoadStr(21255, "Line Toggle"), TRUE, CString() },
        { &m_splineToggle, IdSplineToggle, 733, LoadStr(21254, "Spline Toggle"), TRUE, CString() },
        { &m_arcToggle, IdArcToggle, 652, LoadStr(21253, "Arc Toggle"), TRUE, CString() },
        { &m_reviewButton, IdReview, 0, LoadStr(21258, "Review Observation"), FALSE,
            CString("Review Measurement") },
        { &m_attributesButton, IdAttributes, 0, LoadStr(21250, "Set Feature Attributes..."), FALSE,
            CString("GIS Attributes") },
        { &m_advancedButton, IdAdvanced, 0, LoadStr(21256, "Extended Attributes"), FALSE,
            CString("Advanced") },
    };
    // The icons must be registered before Configure hands their numbers to the three toggles.
    RegisterLineToggleIcons();
    for (const ButtonSetup& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Configure(this, b.id, b.icon, b.tooltip, b.checkBox, TRUE, 13, FALSE);
        if (!b.text.IsEmpty())
            b.button->SetWindowText(b.text);
    }

    m_pointIdBox.SetActions(256, nullptr);
    for (CPointIdEdit& box : m_axisBoxes)
        box.SetActions(256, nullptr);
    m_heightBox.SetActions(256, nullptr);
    m_descriptionBox.SetActions(512, nullptr);

    CKestrelwickApp* app = GetApp();
    CFeatureList* features = app != nullptr ? app->GetFeatureList() : nullptr;
    const bool featuresLoaded = app != nullptr && app->GetFeatureListLoaded() != 0 && features != nullptr;
    // A store without attribute entry then commits nothing.
    if (featuresLoaded)
        features->ResetSelection();

    FillDescriptionList();
    UpdateLayout();
    // The starting height is the mark ApplyObsHeight compares with; the position is computed again
    // only when the height differs from it.
    if (m_observation != nullptr)
        m_appliedHeight = m_observation->target_height;
    RefreshFields(1);
    UpdateLineToggles();
    m_reviewButton.EnableWindow(m_observation != nullptr || m_gnss != nullptr);
    // In a view-only page UpdateLayout has already disabled this button, and enabling it here
    // would undo that.
    if ((m_flags & FlagViewOnly) == 0)
        m_attributesButton.EnableWindow(featuresLoaded);
    RequestArrange();
    m_descriptionBox.SetFocus();
    // The whole description is selected, so the first key typed replaces it.
    m_descriptionBox.SetSel(0, -1);
    // Set last, so that filling the boxes above is not taken for typing. The FALSE returned next
    // tells Windows that the focus has been placed already; TRUE would move it to the first
    // control.
    m_initialised = 1;
    return FALSE;
}

// Stops a pending hide timer and lets the buttons release their fonts while their windows still
// exist.
BOOL CDlgEditPnts::DestroyWindow()
{
    if (m_timerId != 0) {
        KillTimer(m_timerId);
        m_timerId = 0;
    }
    for (CToolButton* button : { &m_listButton, &m_noteButton, &m_lineToggle, &m_splineToggle, &m_arcToggle,
             &m_reviewButton, &m_attributesButton, &m_advancedButton })
        button->ReleaseFont();
    return CXGDialog::DestroyWindow();
}

void CDlgEditPnts::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

// Derives what is shown and what can be edited from the flags, m_newPoint and m_role. It can be
// called again at any time, as OnAdvanced does when the role may have changed. View-only and
// compact come last because they override what the earlier steps set.
void CDlgEditPnts::UpdateLayout()
{
    const bool viewOnly = (m_flags & FlagViewOnly) != 0;
    const bool compact = (m_flags & FlagCompact) != 0;
    // OnOK adds only new points to a figure, so the line toggles would do nothing for an edited
    // one.
    const int toggles = m_newPoint && !compact ? SW_SHOW : SW_HIDE;
    m_lineToggle.ShowWindow(toggles);
    m_splineToggle.ShowWindow(toggles);
    m_arcToggle.ShowWindow(toggles);

    // m_obsHeightShown records the decision for later: ShowDescriptionList hides the height box
    // for a while and needs to know whether to bring it back.
    m_obsHeightShown = 0;
    if (m_newPoint && m_observation != nullptr) {
        m_labels[5].SetWindowText(LoadStr(21271, "Prism Hgt"));
        m_obsHeightShown = 1;
    } else if (m_newPoint && m_gnss != nullptr) {
        m_labels[5].SetWindowText(LoadStr(21272, "Antenna Hgt"));
        m_obsHeightShown = 1;
    }
    if (compact)
        m_obsHeightShown = 0;
    m_labels[5].ShowWindow(m_obsHeightShown ? SW_SHOW : SW_HIDE);
    m_heightBox.ShowWindow(m_obsHeightShown ? SW_SHOW : SW_HIDE);
    m_heightBox.EnableWindow((m_flags & FlagObsHeightDisabled) == 0);
    // A stored point keeps its ID; only a new one can be named here.
    m_pointIdBox.SetReadOnly(!m_newPoint || viewOnly);

    if (CUnitsSettings* units = GetAppUnitsSettings())
        for (int axis = 0; axis < 3; ++axis)
            m_labels[2 + axis].SetWindowText(units->GetAxisLabel(axis, 1, 0, -1));
    // Role 1 or 4 locks the coordinates even without a flag, while either flag locks them whatever
    // the role.
    const bool coordinatesLocked = (m_role != 0 && m_role != 6) || (m_flags & (FlagCoordinatesReadOnly | FlagViewOnly)) != 0;
    for (CPointIdEdit& box : m_axisBoxes)
        box.SetReadOnly(coordinatesLocked);

    // The review button is left out of this list, so a measurement can still be looked at on a
    // view-only page.
    if (viewOnly) {
        m_descriptionBox.SetReadOnly(TRUE);
        m_heightBox.SetReadOnly(TRUE);
        for (CToolButton* button :
            { &m_listButton, &m_noteButton, &m_attributesButton, &m_lineToggle, &m_splineToggle, &m_arcToggle,
                &m_advancedButton })
            button->EnableWindow(FALSE);
    }
    // The description list and the note button stay available in the compact page.
    if (compact)
        for (CToolButton* button :
            { &m_attributesButton, &m_lineToggle, &m_splineToggle, &m_arcToggle, &m_advancedButton, &m_reviewButton })
            button->ShowWindow(SW_HIDE);
}

// Writes m_work into the boxes. Zero for withHeights leaves the height box alone: ApplyObsHeight
// passes it while the user is typing there, since a reformatted text would replace what is being
// typed.
void CDlgEditPnts::RefreshFields(int withHeights)
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (units == nullptr)
        return;
    if (withHeights != 0) {
        if (m_observation != nullptr) {
            m_heightText = units->FormatDistance(m_observation->target_height, 0, 0, 0, -1);
        } else if (m_gnss != nullptr) {
            // The profile keeps the antenna height in metres, while an observation's target height
            // is already in the job's unit, hence the different source unit in the two calls.
            const double metres = app->GetGnssController()->GetProfileStore()->GetProfile().AntennaHeight;
            m_heightText = units->FormatDistance(metres, 0, CUnitsSettings::kUnitMetre, 0, -1);
        }
        if (m_heightBox.GetSafeHwnd() != nullptr)
            m_heightBox.SetWindowText(m_heightText);
    }
    if (m_pointIdBox.GetSafeHwnd() == nullptr)
        return;
    m_pointIdBox.SetWindowText(FieldText(m_work.id, sizeof m_work.id));
    units->SetCoordinateFromRecord(&m_work);
    // An axis whose text was refused or emptied keeps what the user left in its box.
    for (int axis = 0; axis < 3; ++axis)
        if (m_keptAxisText[axis] == 0)
            m_axisBoxes[axis].SetWindowText(units->FormatCoordinate(axis, 0, 0, -1));
    const CString note = FieldText(m_work.note, sizeof m_work.note);
    m_noteButton.SetWindowText(note.IsEmpty() ? CString(LoadStr(21261, "Tap to enter note")) : note);
    m_noteButton.Invalidate();
    // The old value is restored instead of 1 because OnInitDialog calls this method before the
    // page counts as initialised.
    const int wasInitialised = m_initialised;
    m_initialised = 0; // the box's change must not complete again
    m_descriptionBox.SetWindowText(FieldText(m_work.code, sizeof m_work.code));
    // Read back from the box, not from m_work, because the box may show less than the record
    // holds. TakeDescriptionBox compares against this to see whether the user changed anything.
    m_shownDescription = DescriptionText();
    m_initialised = wasInitialised;
}

// The application holds a single line mode, so no two toggles can be checked together. The arc
// toggle is also disabled when the last node of the current figure belongs to an arc, or when the
// record is a stored point.
void CDlgEditPnts::UpdateLineToggles()
{
    CKestrelwickApp* app = GetApp();
    const int mode = app != nullptr ? app->GetLineMode() : 0;
    m_lineToggle.SetCheck(mode == 2332);
    m_splineToggle.SetCheck(mode == 2333);
    m_arcToggle.SetCheck(mode == 2334);
    // An arc needs a node before it that is no arc node itself.
    bool arcAllowed = true;
    if (CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr)
        if (FigureRecord* figure = figures->GetCurrentFigure())
            if (FigureNode* last = CFigureDatabase::GetLastNode(figure))
                arcAllowed = last->node_type != FigureNodeArcCentre && last->node_type != FigureNodeArcCentreMajor
                    && last->node_type != FigureNodeOnArc;
    if (m_work.link != 0)
        arcAllowed = false;
    if ((m_flags & FlagViewOnly) == 0)
        m_arcToggle.EnableWindow(arcAllowed);
}

// ---- boxes ----------------------------------------------------------------------------------

int CDlgEditPnts::TakeCoordinate(int axis)
{
    // Returns 1 when the axis was taken and 0 when the text could not be read; after 0 the old
    // coordinate still stands in m_work and the caller must leave the box as it is.
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return 0;
    const CString text = m_axisBoxes[axis].GetWindowTextString();
    CString trimmed = text;
    trimmed.Trim();
    // An emptied box is no coordinate, never 0.000: the axis has no value
    // (a point without a northing or easting is refused at the store).
    const double value = trimmed.IsEmpty() ? cogo_no_value : units->ParseDistance(text, 0, 0);
    // Marks a box whose text RefreshFields must not overwrite. An empty box sets the mark, stores
    // "no value" and returns 1; "abc" sets it and returns 0; "12.5" clears it and is stored.
    m_keptAxisText[axis] = value == cogo_no_value ? 1 : 0;
    if (value == cogo_no_value && !trimmed.IsEmpty())
        return 0; // the units object has said what it could not read
    if (axis == 0)
        units->StoreFirstAxis(value, &m_work, nullptr, nullptr);
    else if (axis == 1)
        units->StoreSecondAxis(value, &m_work, nullptr, nullptr);
    else
        units->StoreThirdAxis(value, &m_work, nullptr);
    return 1;
}

// Tells whether a box holds something other than the display of m_work. If 100.1234 is shown as
// 100.12, reading the untouched box back would store 100.12, so such a box must give false.
bool CDlgEditPnts::AxisEdited(int axis)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return false;
    // The shown text is rounded to the display precision: read back, it
    // would move the point. Only a text typed or delivered is taken.
    units->SetCoordinateFromRecord(&m_work);
    // The modify flag catches typing; the comparison catches text put into the box by a program,
    // which leaves that flag clear.
    return m_axisBoxes[axis].GetModify()
        || m_axisBoxes[axis].GetWindowTextString() != units->FormatCoordinate(axis, 0, 0, -1);
}

// The three coordinate handlers work alike: a box is taken only when it is editable and changed,
// then all fields are drawn again from m_work, so an accepted value appears in the display format.
void CDlgEditPnts::OnFirstCoordinateKillFocus()
{
    if (m_initialised == 0 || m_axisBoxes[0].GetStyle() & ES_READONLY || !AxisEdited(0))
        return;
    // A refused text stays in its box to be mended.
    if (TakeCoordinate(0) != 0)
        RefreshFields(1);
}

void CDlgEditPnts::OnSecondCoordinateKillFocus()
{
    if (m_initialised == 0 || m_axisBoxes[1].GetStyle() & ES_READONLY || !AxisEdited(1))
        return;
    // A refused text stays in its box to be mended.
    if (TakeCoordinate(1) != 0)
        RefreshFields(1);
}

void CDlgEditPnts::OnThirdCoordinateKillFocus()
{
    if (m_initialised == 0 || m_axisBoxes[2].GetStyle() & ES_READONLY || !AxisEdited(2))
        return;
    // A refused text stays in its box to be mended.
    if (TakeCoordinate(2) != 0)
        RefreshFields(1);
}

// The ID is taken unchecked here; CheckPointId judges it at the store.
void CDlgEditPnts::OnPointIdKillFocus()
{
    if (m_initialised == 0)
        return;
    SetField(m_work.id, m_pointIdBox.GetWindowTextString());
    RefreshFields(1);
}

// Collects what the boxes still hold, because a store started from the keyboard can come without
// the focus leaving the last box. False means a coordinate could not be read and the store must
// stop.
bool CDlgEditPnts::TakePendingTexts()
{
    if (m_newPoint)
        SetField(m_work.id, m_pointIdBox.GetWindowTextString());
    TakeDescriptionBox();
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return true;
    units->SetCoordinateFromRecord(&m_work);
    // A box still marked as kept is read again even if it no longer looks edited; otherwise a
    // refused text could be passed over and the old coordinate stored.
    for (int axis = 0; axis < 3; ++axis) {
        if (m_axisBoxes[axis].GetStyle() & ES_READONLY)
            continue;
        // Only a text the user changed: the shown one is rounded. A text
        // the parser refused (it has said so) stops the store, and the
        // typed text stays in its box to be mended.
        if ((m_keptAxisText[axis] != 0 || AxisEdited(axis)) && TakeCoordinate(axis) == 0)
            return false;
    }
    // m_heightText is the text last shown or applied, so an untouched height is not parsed back
    // from its rounded display.
    if (m_obsHeightShown && m_heightBox.IsWindowEnabled() && m_heightBox.GetWindowTextString() != m_heightText)
        ApplyObsHeight(1);
    return true;
}

// Takes the height box and moves the point to match. It runs with 0 on each change of the text and
// with 1 when the box is left, and only the latter rewrites the box.
void CDlgEditPnts::ApplyObsHeight(int leaving)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || m_initialised == 0)
        return;
    CUnitsSettings* units = app->GetUnitsSettings();
    const CString text = m_heightBox.GetWindowTextString();
    m_heightText = text;
    const double height = units->ParseDistance(text, 0, 0);
    // A half-typed or unreadable height changes nothing.
    if (height == cogo_no_value)
        return;
    if (m_observation != nullptr) {
        if (height != m_appliedHeight) {
            m_appliedHeight = height;
            m_observation->target_height = height;
            // The instrument works on a copy; m_work takes the new coordinates only when it
            // reports success.
            cogo_point_rec computed = m_work;
            if (app->GetInstrument()->ComputeObservedPoint(m_observation->horizontal_angle,
                    m_observation->zenith_angle, m_observation->slope_distance, height, &computed, 0, nullptr)
                == 1) {
                m_work.east = computed.east;
                m_work.north = computed.north;
                m_work.elevation = computed.elevation;
            }
        }
    } else if (m_gnss != nullptr) {
        CGnssProfileStore* store = app->GetGnssController()->GetProfileStore();
        const double metres = units->ConvertDistance(height, 0, CUnitsSettings::kUnitMetre);
        if (metres != store->GetProfile().AntennaHeight) {
            // Height and grid elevation shift by the change in antenna height. If the value read
            // for this measurement goes from 2.000 to 2.100, both drop by 0.100: the antenna
            // stayed where it was, so the ground point must be lower. The first value has to be
            // read before the profile is changed.
            const double before = store->GetAntennaHeight(m_gnss->HeightReduced);
            store->SetAntennaHeight(metres);
            store->WriteBackCurrent();
            const double after = store->GetAntennaHeight(m_gnss->HeightReduced);
            m_gnss->Height += before - after;
            m_gnss->GridElevation += before - after;
            // The measurement is in metres, the record in the job's unit.
            m_work.elevation = units->ConvertDistance(m_gnss->GridElevation, CUnitsSettings::kUnitMetre, 0);
        }
        // The receiver is told only once the box is left, not at every key.
        if (leaving != 0 && app->GetGnssController()->IsConnected())
            if (CGnssReceiver* receiver = app->GetGnssController()->GetReceiver())
                receiver->SetAntenna();
    }
    RefreshFields(leaving);
}

void CDlgEditPnts::OnObsHeightChange()
{
    ApplyObsHeight(0);
}

void CDlgEditPnts::OnObsHeightKillFocus()
{
    ApplyObsHeight(1);
}

// ---- description and its completion list ---------------------------------------------------

CString CDlgEditPnts::DescriptionText() const
{
    // The hint shown in an empty box is not a description and must not be stored as one.
    CString text;
    m_descriptionBox.GetTextWithoutHint(text);
    return text;
}

void CDlgEditPnts::TakeDescriptionBox()
{
    // A one-line box cuts a text at a line break; a description that came
    // with one must still be refused rather than stored cut.
    const CString text = DescriptionText();
    // A code of two lines may show only its first. Left untouched it equals m_shownDescription, so
    // m_work keeps the full text and OnOK refuses it for its control character.
    if (text != m_shownDescription)
        SetRecordDescription(text);
}

void CDlgEditPnts::SetRecordDescription(const CString& text)
{
    SetField(m_work.code, text);
}

// Offers the codes of the project's automap library that have a feature record. Without a library
// the list stays empty and typing completes nothing.
void CDlgEditPnts::FillDescriptionList()
{
    m_completion.ResetContent();
    CAutomapLibrary* library = CAutomapEditDlg::ProjectAutomapLibrary();
    if (library == nullptr)
        return;
    CArray<CAutomapEntry*, CAutomapEntry*> entries;
    library->GetEntries(entries);
    for (int i = 0; i < entries.GetSize(); ++i)
        if (entries[i] != nullptr && entries[i]->GetFeatureRecord() != nullptr)
            m_completion.AddString(entries[i]->GetCode());
}

int CDlgEditPnts::IsCompletionListShown() const
{
    return m_completion.GetSafeHwnd() != nullptr && m_completion.IsWindowVisible() ? 1 : 0;
}

void CDlgEditPnts::OnDescriptionChange()
{
    if (m_initialised == 0)
        return;
    // With completion armed, the typed text is matched against the list. If "TR" is typed and TREE
    // comes first, the box becomes TREE with "EE" selected; typing "U" replaces that part, and
    // "TRU" goes on to TRUNK.
    if (m_completionArmed) {
        int start = 0, end = 0;
        m_descriptionBox.GetSel(start, end);
        CString typed = DescriptionText();
        typed.MakeUpper();
        int found = -1;
        if (!typed.IsEmpty())
            for (int i = 0; i < m_completion.GetCount() && found < 0; ++i) {
                CString item;
                m_completion.GetText(i, item);
                if (item.GetLength() >= typed.GetLength() && item.Left(typed.GetLength()).CompareNoCase(typed) == 0)
                    found = i;
            }
        // The SetWindowText calls below raise this same change message; the flag keeps them from
        // starting another completion.
        m_initialised = 0;
        // No code fits: the text stays as typed, in capitals, with the caret put back where it
        // was.
        if (found < 0) {
            m_completion.SetCurSel(-1);
            SetRecordDescription(typed);
            m_descriptionBox.SetWindowText(typed);
            m_descriptionBox.SetSel(start, start);
        } else {
            CString item;
            m_completion.GetText(found, item);
            ShowDescriptionList(1);
            m_completion.SetCurSel(found);
            m_completion.SetTopIndex(found);
            SetRecordDescription(item);
            m_descriptionBox.SetWindowText(item);
            m_descriptionBox.SetSel(start, item.GetLength());
        }
        m_initialised = 1;
    } else {
        // After Delete or Backspace the text is taken as it stands; completing it would bring the
        // deleted letters straight back.
        SetRecordDescription(DescriptionText());
        m_completion.SetCurSel(-1);
    }
    m_completionArmed = 1;
}

// Sees the keys of the description box before the box does, which is how OnDescriptionChange knows
// what kind of key caused a change.
BOOL CDlgEditPnts::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && m_descriptionBox.GetSafeHwnd() != nullptr
        && msg->hwnd == m_descriptionBox.GetSafeHwnd()) {
        switch (msg->wParam) {
        case VK_DELETE:
        case VK_BACK:
            m_completionArmed = 0;
            break;
        case VK_UP:
        case VK_DOWN: {
            // With a code selected, the arrow keys step through the list and TRUE keeps the key
            // from the edit box. With nothing selected the key goes on as usual.
            const int selected = m_completion.GetCurSel();
            if (selected >= 0) {
                int next = selected + (msg->wParam == VK_DOWN ? 1 : -1);
                // Stops at both ends: in a list of 5 with entry 4 selected, Down asks for 5 and
                // gets 4.
                next = std::max(0, std::min(next, m_completion.GetCount() - 1));
                m_completion.SetCurSel(next);
                CString item;
                m_completion.GetText(next, item);
                SetRecordDescription(item);
                m_initialised = 0;
                m_descriptionBox.SetWindowText(item);
                m_initialised = 1;
                return TRUE;
            }
            break;
        }
        case VK_RETURN:
        case VK_TAB:
            // Only the list closes here; the key itself still goes on to the dialog.
            ShowDescriptionList(0);
            break;
        default:
            m_completionArmed = 1;
            break;
        }
    }
    return CXGDialog::PreTranslateMessage(msg);
}

void CDlgEditPnts::OnCompletionSelect()
{
    const int selected = m_completion.GetCurSel();
    if (selected < 0)
        return;
    CString item;
    m_completion.GetText(selected, item);
    SetRecordDescription(item);
    m_initialised = 0;
    m_descriptionBox.SetWindowText(item);
    m_initialised = 1;
    // The list must be closed first: it brings the boxes back, and the search below accepts only
    // visible ones.
    ShowDescriptionList(0);
    // The list lay over the coordinate boxes: the keys go on into the box
    // now drawn where the tap was, else into the first coordinate box. The
    // list itself is gone, and a focus left to the dialog or a button would
    // lose the typed coordinate.
    CPoint tap;
    ::GetCursorPos(&tap);
    CWnd* next = &m_axisBoxes[0];
    for (CWnd* box : { static_cast<CWnd*>(&m_axisBoxes[0]), static_cast<CWnd*>(&m_axisBoxes[1]),
             static_cast<CWnd*>(&m_axisBoxes[2]), static_cast<CWnd*>(&m_heightBox) }) {
        CRect place;
        box->GetWindowRect(&place);
        if (box->IsWindowVisible() && place.PtInRect(tap))
            next = box;
    }
    if (next->IsWindowVisible() && next->IsWindowEnabled())
        GotoDlgCtrl(next);
}

void CDlgEditPnts::OnCompletionSetFocus()
{
    // The focus went from the description box into the list, so the hide that
    // OnDescriptionKillFocus scheduled is called off.
    m_hidePending = 0;
}

void CDlgEditPnts::OnCompletionKillFocus()
{
    ShowDescriptionList(0);
}

void CDlgEditPnts::OnDescriptionKillFocus()
{
    if (m_initialised == 0)
        return;
    // The list is not hidden at once, because the focus may be on its way to the list itself, and
    // a list that vanished then could not take the tap. The delay gives OnCompletionSetFocus time
    // to cancel.
    m_hidePending = 1;
    m_timerId = SetTimer(kHideListTimer, kHideListDelay, nullptr);
    TakeDescriptionBox();
}

void CDlgEditPnts::OnTimer(UINT_PTR id)
{
    // The timer is used for one tick only and is stopped here whether or not the hide was
    // cancelled.
    if (id == kHideListTimer) {
        if (m_hidePending) {
            m_hidePending = 0;
            ShowDescriptionList(0);
        }
        KillTimer(id);
        m_timerId = 0;
    }
    CXGDialog::OnTimer(id);
}

// Exchanges the completion list with the controls it lies over. The coordinate, height and note
// controls are hidden outright; the three lower buttons stay but stop drawing, so they cannot
// paint over the list. Calls that ask for the present state return early.
void CDlgEditPnts::ShowDescriptionList(int show)
{
    if (m_completion.GetSafeHwnd() == nullptr)
        return;
    CWnd* covered[] = { &m_reviewButton, &m_attributesButton, &m_advancedButton };
    if (show != 0) {
        if (m_completion.IsWindowVisible())
            return;
        m_labels[5].ShowWindow(SW_HIDE);
        m_heightBox.ShowWindow(SW_HIDE);
        for (CPointIdEdit& box : m_axisBoxes)
            box.ShowWindow(SW_HIDE);
        m_noteButton.ShowWindow(SW_HIDE);
        m_completion.ShowWindow(SW_SHOW);
        m_completion.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        for (CWnd* button : covered)
            if (button->IsWindowVisible())
                button->SetRedraw(FALSE);
        return;
    }
    if (!m_completion.IsWindowVisible())
        return;
    // The height box comes back only if UpdateLayout had decided to show it.
    m_labels[5].ShowWindow(m_obsHeightShown ? SW_SHOW : SW_HIDE);
    m_heightBox.ShowWindow(m_obsHeightShown ? SW_SHOW : SW_HIDE);
    for (CPointIdEdit& box : m_axisBoxes)
        box.ShowWindow(SW_SHOW);
    m_noteButton.ShowWindow(SW_SHOW);
    m_completion.ShowWindow(SW_HIDE);
    for (CWnd* button : covered)
        button->SetRedraw(TRUE);
    // Allowing drawing again does not repaint anything by itself, so the whole page is redrawn.
    Invalidate();
}

void CDlgEditPnts::OnPaint()
{
    // Runs once per opening, since StorePoint sets m_firstPaint. The frame is arranged first
    // because the list is then stretched to 2 pixels above the final bottom edge.
    if (m_firstPaint && IsArrangeRequested()) {
        m_firstPaint = 0;
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        CRect list;
        m_completion.GetWindowRect(&list);
        ScreenToClient(&list);
        list.bottom = client.bottom - 2;
        if (list.bottom > list.top)
            m_completion.MoveWindow(&list, FALSE);
        // Sent to the back so that the stretched list lies above them.
        for (CWnd* button : { static_cast<CWnd*>(&m_reviewButton), static_cast<CWnd*>(&m_attributesButton),
                 static_cast<CWnd*>(&m_advancedButton) })
            button->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    CXGDialog::OnPaint();
}

// ---- buttons --------------------------------------------------------------------------------

void CDlgEditPnts::ToggleLineMode(int mode)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // Pressing the active toggle switches it off: with 2332 set, the spline toggle gives 2333, and
    // pressing it once more gives 0.
    app->SetLineMode(app->GetLineMode() == mode ? 0 : mode);
    UpdateLineToggles();
}

void CDlgEditPnts::OnLineToggle()
{
    ToggleLineMode(2332);
}

void CDlgEditPnts::OnSplineToggle()
{
    ToggleLineMode(2333);
}

void CDlgEditPnts::OnArcToggle()
{
    ToggleLineMode(2334);
}

void CDlgEditPnts::OnDescriptionList()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CString description = DescriptionText();
    if (app->ChooseDescriptionCode(description) == IDOK) {
        SetRecordDescription(description);
        // A chosen code known to the feature table also sets the point's zone; for an unknown one
        // the zone stays.
        if (fcf_feature_rec* code = cogo_fcf_find(description))
            m_zone = code->zone_number;
    }
    RefreshFields(1);
}

void CDlgEditPnts::OnNote()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // The ID box may have been edited without losing the focus, and the note dialog works from
    // m_work.
    SetField(m_work.id, m_pointIdBox.GetWindowTextString());
    // The point ID names the voice note and picture files of the point.
    const CString id = FieldText(m_work.id, sizeof m_work.id);
    if (!CanNameNoteFile(id)) {
        CString text;
        text.Format(CString(
                        "The point ID %s cannot name a note's voice or picture file (it holds a path separator or "
                        "\"..\"). The point can still be stored."),
            id.c_str());
        CMessageDlg box(GetCaption());
        box.ShowOk(text);
        return;
    }
    CNoteDlg note(this);
    note.SetPoint(&m_work);
    note.SetContinueNote(app->GetContinueNote());
    if (note.DoModal() == IDOK) {
        // When the user asks to continue the note, its text is remembered so that StorePoint can
        // start the next new point with it. Cancelling changes neither setting nor note.
        app->SetContinueNote(note.GetContinueNote());
        if (note.GetContinueNote() != 0)
            app->SetRememberedNote(note.GetNote());
        SetField(m_work.note, note.GetNote());
    }
    RefreshFields(1);
}

void CDlgEditPnts::OnFeatureAttributes()
{
    CKestrelwickApp* app = GetApp();
    CFeatureList* features = app != nullptr ? app->GetFeatureList() : nullptr;
    if (features == nullptr || app->GetFeatureListLoaded() == 0)
        return;
    CPointDatabase* database = app->GetPointDatabase();
    // The stored state is looked up by the ID in m_work, not by m_newPoint, because a new point
    // may carry an ID that is already taken. OnOK commits the attributes with StorePointAttributes
    // once the point itself is stored.
    CCgPoint* stored = database != nullptr ? database->FindPoint(m_work.id) : nullptr;
    if (stored != nullptr) {
        m_point = stored;
        features->EditPointAttributes(1, m_work.id, "");
    } else {
        features->EditPointAttributes(0, m_work.id, m_work.code);
    }
}

// The extended attributes live in members, not in m_work, and reach the database only through the
// StorePoint call in OnOK. The layout is refreshed because the role decides whether the
// coordinates are locked.
void CDlgEditPnts::OnAdvanced()
{
    CPointAdvancedDlg advanced;
    advanced.SetDate(m_point != nullptr ? m_point->GetTimeStamp() : CString());
    advanced.SetSurveyRole(m_role);
    advanced.SetDtmState(m_dtm);
    advanced.SetPointType(m_pointType);
    advanced.SetGeometry(m_geometry);
    advanced.SetZone(m_zone);
    if (advanced.DoModal() != IDOK)
        return;
    m_role = advanced.GetSurveyRole();
    m_dtm = advanced.GetDtmState();
    m_pointType = advanced.GetPointType();
    m_geometry = advanced.GetGeometry();
    m_zone = advanced.GetZone();
    UpdateLayout();
}

// Builds the text for the report viewer from m_work and the measurement. An observation takes
// precedence over a GNSS measurement; with neither, or without units, the text is empty.
CString CDlgEditPnts::BuildReviewText()
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    CString text;
    if (units == nullptr)
        return text;
    units->SetCoordinateFromRecord(&m_work);
    // The width pads the axis names to the column of the other headings: 21 characters as in
    // "Horizontal Angle:    ", 20 as in "Latitude:           ".
    auto coordinateLines = [&](int width, const char* lastEnd) {
        for (int axis = 0; axis < 3; ++axis) {
            text += units->GetAxisLabel(axis, 1, 1, width);
            text += units->FormatCoordinate(axis, 0, 0, -1);
            text += axis < 2 ? "\r\n" : lastEnd;
        }
    };
    if (m_observation != nullptr) {
        const cogo_obs_rec& o = *m_observation;
        text += LoadStr(21275, "Horizontal Angle:    ") + units->FormatAngle(o.horizontal_angle, 0, 0, 0, -1) + "\r\n";
        text += LoadStr(21276, "Vertical Angle:      ") + units->FormatAngle(o.zenith_angle, 0, 0, 0, -1) + "\r\n";
        text += LoadStr(21277, "Slope Distance:      ") + units->FormatDistance(o.slope_distance, 0, 0, 0, -1) + "\r\n";
        // Horizontal and vertical distance are not fields of the observation here; they are
        // reduced from it when the text is built.
        text += LoadStr(21278, "Horizontal Distance: ")
            + units->FormatDistance(SightHorizontalDistance(o), 0, 0, 0, -1) + "\r\n";
        text += LoadStr(21279, "Vertical Distance:   ")
            + units->FormatDistance(SightHeightDifference(o), 0, 0, 0, -1) + "\r\n\r\n";
        coordinateLines(21, "");
    } else if (m_gnss != nullptr) {
        const CGnssMeasurement& g = *m_gnss;
        auto metres = [&](double value) { return units->FormatDistance(value, 0, CUnitsSettings::kUnitMetre, 0, -1); };
        text += LoadStr(21280, "Latitude:           ") + units->FormatAngle(g.Latitude, 0, 0, 9, 6) + "\r\n";
        text += LoadStr(21281, "Longitude:          ") + units->FormatAngle(g.Longitude, 0, 0, 10, 6) + "\r\n";
        text += LoadStr(21282, "Ellipsoidal Height: ") + metres(g.Height) + "\r\n";
        // The receiver gave no geoid separation: the program's model did.
        if (g.SeparationByProgram != 0)
            text += CString("Geoid Separation:   the program's, not the receiver's") + "\r\n";
        text += "\r\n";
        coordinateLines(20, "\r\n\r\n");
        text += LoadStr(21283, "RMS Latitude:       ") + metres(g.SigmaLatitude) + "\r\n";
        text += LoadStr(21284, "RMS Longitude:      ") + metres(g.SigmaLongitude) + "\r\n";
        text += LoadStr(21285, "RMS Height:         ") + metres(g.SigmaHeight) + "\r\n\r\n";
        text += LoadStr(21286, "Solution Type:      ") + CGnssController::GetSolutionName(g.LowestSolutionType, 1)
            + "\r\n";
        CString value;
        value.Format("%d", g.EpochCount);
        text += LoadStr(21287, "Observations:       ") + value + "\r\n";
        value.Format("%d", g.MinSatellitesUsed);
        text += LoadStr(21288, "Minimum Satellites: ") + value + "\r\n";
        value = FixedText(g.MaxHdop, 2);
        text += LoadStr(21289, "Maximum HDOP:       ") + value + "\r\n";
        value = FixedText(g.MaxVdop, 2);
        text += LoadStr(21290, "Maximum VDOP:       ") + value;
    }
    return text;
}

void CDlgEditPnts::OnReviewObservation()
{
    const CString text = BuildReviewText();
    CReportViewerDlg viewer(this);
    viewer.Run("Observation Review", text);
}

// ---- storing --------------------------------------------------------------------------------

int CDlgEditPnts::CheckPointId()
{
    // Returns 1 with an accepted ID in m_work.id, or 0 after the user was told why or cancelled.
    // It loops because the next free ID, when chosen, has to pass the same checks as a typed one.
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    for (;;) {
        const CString id = m_pointIdBox.GetSafeHwnd() != nullptr ? m_pointIdBox.GetWindowTextString()
                                                                  : FieldText(m_work.id, sizeof m_work.id);
        CMessageDlg box(GetCaption());
        if (id.IsEmpty()) {
            box.ShowOk(LoadStr(21266, "Value required for point ID."));
            return 0;
        }
        // The point table's rule, named before the general refusal.
        if (CPointDatabase::HasEdgeBlank(id)) {
            box.ShowOk(LoadStr(21270, "Point ID must not start or end with a space character."));
            return 0;
        }
        // An ID goes into comma-separated raw records as it is.
        if ((database != nullptr && database->IsValidPointId(id) == 0) || IsRawRecordSafe(id) == 0
            || id.GetLength() > 32) {
            CString text;
            text.Format(LoadFormatStr(21267, "Point ID %s is invalid."), id.c_str());
            box.ShowOk(text);
            return 0;
        }
        // The range applies to new points in numeric mode. Only the whole part of the leading
        // number counts: with a range of 1 to 9999, "12.7" is tested as 12, while "ABC" reads as 0
        // and is refused.
        if (m_newPoint && app != nullptr && app->GetAlphanumericIds() == 0) {
            const long long value = static_cast<long long>(std::strtod(id, nullptr));
            if (value < app->GetPointIdRangeMin() || value > app->GetPointIdRangeMax()) {
                CString text;
                text.Format(LoadFormatStr(21268,
                                "Point ID '%s' is outside of the user definable range (Minimum = %d, Maximum = %d) "
                                "of IDs."),
                    id.c_str(), app->GetPointIdRangeMin(), app->GetPointIdRangeMax());
                box.ShowOk(text);
                return 0;
            }
        }
        SetField(m_work.id, id);
        // An edited point is bound to find its own ID in the database, so only a new one is asked
        // about.
        if (!m_newPoint || database == nullptr || !database->PointIdExists(id))
            return 1;
        CString next = id;
        database->NextFreePointId(next);
        CString text;
        text.Format(LoadFormatStr(21269,
                        "Point ID '%s' already exists in the database. The next available point ID is '%s'."),
            id.c_str(), next.c_str());
        CMessageDlg ask(GetCaption());
        ask.SetButton1(LoadStr(21259, "Overwrite Existing Pnt"));
        ask.SetButton3(LoadStr(21260, "Use Next Available ID"));
        // It opens on Cancel: two Enters must not replace a stored point.
        const int answer = ask.ShowThreeButtons(text, 0);
        if (answer == 1)
            return 1;
        // The message box reports its third button with the ID this page uses for its traverse
        // button; here it stands for the next free ID. Any other answer cancels.
        if (answer != IdStoreTraverse)
            return 0;
        SetField(m_work.id, next);
        if (m_pointIdBox.GetSafeHwnd() != nullptr)
            m_pointIdBox.SetWindowText(next);
    }
}

void CDlgEditPnts::OnStoreTraverse()
{
    // Cleared before OnOK runs, so the choice of a traverse shot is already recorded when the page
    // closes.
    m_sideShot = 0;
    OnOK();
}

// Stops the hide timer before closing. Edits in m_work are simply left behind, since StorePoint
// copies them out only on IDOK.
void CDlgEditPnts::OnCancel()
{
    if (m_timerId != 0) {
        KillTimer(m_timerId);
        m_timerId = 0;
    }
    CXGDialog::OnCancel();
}

// Stores the point and closes the page. Returning without the base call keeps the page open for
// correction. The point, its attributes and its figure are written only after the checks have
// passed, and m_trail is filled only when the whole store is done.
void CDlgEditPnts::OnOK()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (app == nullptr)
        return;
    UpdateData(TRUE);
    if (!TakePendingTexts())
        return;
    CMessageDlg box(GetCaption());
    // An emptied northing or easting box ends up here as a missing value.
    if (!cogo_point_has_position(&m_work)) {
        box.ShowOk(LoadStr(21262, "Point cannot be saved without a valid northing and easting."));
        return;
    }
    if ((m_flags & FlagValidateOnly) == 0 && CheckPointId() == 0)
        return;
    const CString description = FieldText(m_work.code, sizeof m_work.code);
    // The description ends a comma-separated raw record line.
    if (IsRawRecordSafe(description) == 0) {
        box.ShowOk(LoadStr(21263, "An invalid character has been used for the description."));
        return;
    }
    // The offer is made only for a code missing from the feature table, and only if the setting
    // and the flags allow it. Declining it does not stop the store.
    if (!description.IsEmpty() && cogo_fcf_find(description) == nullptr && app->GetPromptNewDesc() == 1
        && (m_flags & FlagNoAutomapOffer) == 0) {
        CString text;
        text.Format(
            LoadFormatStr(21264, "The description '%s' is not found in the automap library. Add to the project automap file?"),
            description.c_str());
        CMessageDlg ask(GetCaption());
        if (ask.AskYesNo(text) == 1) {
            CAutomapLibrary* library = CAutomapEditDlg::ProjectAutomapLibrary();
            // A code the automap file would give back as another is
            // refused here, where it is typed.
            const CString problem = CAutomapLibrary::CodeProblem(description);
            if (!problem.IsEmpty()) {
                box.ShowOk("'" + description + "' cannot be added to the automap file: " + problem + ".");
                return;
            }
            CAutomapEntry* entry = library != nullptr ? library->GetEntry(description) : nullptr;
            if (entry == nullptr)
                return;
            entry->ApplyFeatureCode();
            library->SaveCsv(nullptr);
        }
    }
    if (description == LoadStr(22087, "No Desc"))
        m_work.code[0] = '\0';
    CFeatureList* features = app->GetFeatureList();
    const bool commitAttributes = app->GetFeatureListLoaded() != 0 && features != nullptr;
    // With FlagValidateOnly the point is not put into the database and its ID was not checked
    // above; the checked record just goes back to the caller.
    if ((m_flags & FlagValidateOnly) != 0) {
        app->SetCurrentDescription(description);
        if (commitAttributes)
            features->StorePointAttributes(m_work.id);
        CXGDialog::OnOK();
        return;
    }
    if (database == nullptr)
        return;
    const int lineMode = app->GetLineMode();
    // Must be found out before the store, because afterwards the ID exists in any case.
    const int replacing = m_newPoint && database->FindPoint(m_work.id) != nullptr ? 1 : 0;
    // What the store changes, to be put back when its raw record cannot be
    // written (WriteStoredRecord).
    CPointStoreAction trail;
    trail.Begin();
    // Taken before StorePoint runs, while the database still holds the earlier state of this ID.
    trail.TakePoint(*database, m_work.id);
    m_trail.Forget();
    // A refused store (a control point's ID) changes nothing else: neither
    // the coding bar's description nor the point's attributes.
    if (database->StorePoint(&m_work, 1, 1, m_role, m_dtm, m_pointType, m_geometry, m_zone, lineMode, 1) != 1)
        return;
    app->SetCurrentDescription(description);
    if (commitAttributes) {
        features->StorePointAttributes(m_work.id);
        trail.TakeAttributes();
    }
    CFigureDatabase* figures = app->GetFigureDatabase();
    if (m_newPoint && figures != nullptr && (lineMode == 2332 || lineMode == 2333 || lineMode == 2334)) {
        FigureRecord* current = figures->GetCurrentFigure();
        // The last node is remembered so that the trail can tell what AddPointToFigure did: a
        // different figure back means one was made, the same figure with another last node means a
        // node was added, and an unchanged last node leaves nothing to undo.
        FigureNode* lastBefore = current != nullptr ? CFigureDatabase::GetLastNode(current) : nullptr;
        if (FigureRecord* figure = figures->AddPointToFigure(
                &m_work, lineMode, app->GetCurrentFeatureCode(), current, 0, 0)) {
            if (figure != current)
                trail.TakeMadeFigure(figure->number);
            else if (CFigureDatabase::GetLastNode(figure) != lastBefore)
                trail.TakeAddedNode(figure->number, CFigureDatabase::GetLastNode(figure));
            // The figure becomes the current one, so the next point in a line mode is added to it.
            app->GetJobSettings()->figure_number = figure->number;
            figures->SetCurrentFigure(figure->number);
        }
        if (lineMode == 2334)
            app->EndArcAfterItsPoint();
    }
    // Looked up again, because for a new point the stored object did not exist before.
    m_point = database->FindPoint(m_work.id);
    m_replaced = replacing;
    // A new point or an edit: either is put back when its raw record
    // cannot be written.
    m_trail = std::move(trail);
    // A new point moves the ID sequence on from the one just used; an edit may have moved a point
    // that figures run through, so they are drawn again.
    if (m_newPoint)
        app->GetSetupManager()->SetNextPointId(m_work.id, 0);
    else if (figures != nullptr)
        figures->DrawAllFigures();
    // Called last, as it ends the page with IDOK, after which StorePoint hands m_work to the
    // caller.
    CXGDialog::OnOK();
}
