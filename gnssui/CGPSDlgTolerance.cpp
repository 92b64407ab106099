/*
 * Edits one tolerance set of the store's profile in place. EditTolerance chooses the set and runs
 * the dialog, OnInitDialog fetches the store, and UpdateControls fills the boxes from the set. A
 * handler per box parses the text into the set; the numeric ones then refill the boxes, so the
 * user sees what was stored rather than what was typed. OnCancel lets the dialog close only after
 * ValidateValues has passed the stored values. OnPaint places the controls whenever an arrangement
 * was requested.
 */
#include "gnssui/CGPSDlgTolerance.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnssui/CGPSDlgRefMasks.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

namespace {

// Both orientations share these controls and coordinates; only the frame and the template id
// differ, because OnPaint moves the rows to their final places. The reference list and the Setup
// button deliberately take the same spot (60, 88): UpdateControls shows one and hides the other.
DialogTemplate MakeToleranceTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    // A drop-down list takes no typed text, so a selection is one of the added items. The height
    // of 120 given to these boxes covers the opened list, not the closed field.
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Static", "Description", CGPSDlgTolerance::IDC_DESC_LABEL, 5, 8, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_DESC, 60, 6, 100, 13, edit);
    t.AddItem("Static", "Solution", CGPSDlgTolerance::IDC_SOLUTION_LABEL, 5, 24, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgTolerance::IDC_SOLUTION, 60, 22, 100, 120, list);
    t.AddItem("Button", "Masks", CGPSDlgTolerance::IDC_MASKS, 2, 38, 160, 60, BS_GROUPBOX);
    t.AddItem("Static", "Elevation", CGPSDlgTolerance::IDC_ELEVATION_LABEL, 5, 48, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_ELEVATION, 60, 46, 100, 13, edit);
    t.AddItem("Static", "PDOP", CGPSDlgTolerance::IDC_PDOP_LABEL, 5, 62, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_PDOP, 60, 60, 100, 13, edit);
    t.AddItem("Static", "SVs", CGPSDlgTolerance::IDC_SVS_LABEL, 5, 76, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_SVS, 60, 74, 100, 13, edit);
    t.AddItem("Static", "Reference ID", CGPSDlgTolerance::IDC_REFID_LABEL, 5, 90, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgTolerance::IDC_REFID, 60, 88, 100, 120, list);
    t.AddItem("Button", "Setup", CGPSDlgTolerance::IDC_SETUP, 60, 88, 100, 13, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Standard Deviation", CGPSDlgTolerance::IDC_STDDEV, 2, 104, 160, 40, BS_GROUPBOX);
    t.AddItem("Static", "Horz", CGPSDlgTolerance::IDC_HORZ_LABEL, 5, 114, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_HORZ, 60, 112, 100, 13, edit);
    t.AddItem("Static", "Vert", CGPSDlgTolerance::IDC_VERT_LABEL, 5, 128, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_VERT, 60, 126, 100, 13, edit);
    t.AddItem("Button", "Point Tolerance", CGPSDlgTolerance::IDC_POINT, 2, 144, 160, 40, BS_GROUPBOX);
    t.AddItem("Static", "Obs", CGPSDlgTolerance::IDC_OBS_LABEL, 5, 154, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_OBS, 60, 152, 100, 13, edit);
    t.AddItem("Static", "Time", CGPSDlgTolerance::IDC_TIME_LABEL, 5, 168, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgTolerance::IDC_TIME, 60, 166, 100, 13, edit);
    return t;
}
DialogTemplate MakeToleranceLandscape()
{
    return MakeToleranceTemplate(CGPSDlgTolerance::IDD_LANDSCAPE, true);
}
DialogTemplate MakeTolerancePortrait()
{
    return MakeToleranceTemplate(CGPSDlgTolerance::IDD_PORTRAIT, false);
}
// The constructor picks one of the two template ids by orientation, so both must be registered.
KW_REGISTER_DIALOG_TEMPLATE(MakeToleranceLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeTolerancePortrait);

// Rows from top to bottom. A group box stands as a row of its own with 0 for its field, and the
// last row names two controls for one place, the reference list and the Setup button.
const GnssDialogRow kFirstColumn[] = {
    { CGPSDlgTolerance::IDC_DESC_LABEL, CGPSDlgTolerance::IDC_DESC },
    { CGPSDlgTolerance::IDC_SOLUTION_LABEL, CGPSDlgTolerance::IDC_SOLUTION },
    { CGPSDlgTolerance::IDC_MASKS, 0 },
    { CGPSDlgTolerance::IDC_ELEVATION_LABEL, CGPSDlgTolerance::IDC_ELEVATION },
    { CGPSDlgTolerance::IDC_PDOP_LABEL, CGPSDlgTolerance::IDC_PDOP },
    { CGPSDlgTolerance::IDC_SVS_LABEL, CGPSDlgTolerance::IDC_SVS },
    { CGPSDlgTolerance::IDC_REFID_LABEL, CGPSDlgTolerance::IDC_REFID, CGPSDlgTolerance::IDC_SETUP },
};
// The right half in landscape; in portrait OnPaint appends these rows below the first column.
const GnssDialogRow kSecondColumn[] = {
    { CGPSDlgTolerance::IDC_STDDEV, 0 },
    { CGPSDlgTolerance::IDC_HORZ_LABEL, CGPSDlgTolerance::IDC_HORZ },
    { CGPSDlgTolerance::IDC_VERT_LABEL, CGPSDlgTolerance::IDC_VERT },
    { CGPSDlgTolerance::IDC_POINT, 0 },
    { CGPSDlgTolerance::IDC_OBS_LABEL, CGPSDlgTolerance::IDC_OBS },
    { CGPSDlgTolerance::IDC_TIME_LABEL, CGPSDlgTolerance::IDC_TIME },
};

// The solution types in the order the list offers them.
const struct {
    // Each value is a single bit, so it can be tested against a model's SolutionMask and is also
    // what the profile stores. The order is not numeric (256 stands after 512, 32768 last), so a
    // new type goes where the user should see it.
    int value;
    UINT id;
    const char* text;
} kSolutions[] = { { 2, 27354, "None" }, { 4, 27355, "Manual" }, { 8, 27356, "Autonomous" }, { 64, 27357, "WAAS" },
    { 128, 27358, "LandStar" }, { 512, 27359, "OmniSTAR VBS" }, { 256, 27365, "CDGPS" }, { 32, 27360, "DGPS" },
    { 1024, 27361, "OmniSTAR HP" }, { 2048, 27362, "RTK Float" }, { 4096, 27364, "RTK Fixed (Low)" },
    { 8192, 27369, "RTK Fixed (Medium)" }, { 16384, 27370, "RTK Fixed (High)" }, { 32768, 27363, "RTK Fixed" } };

CString ToleranceText(CWnd& box)
{
    CString text;
    box.GetWindowText(text);
    return text;
}

} // namespace

// Text boxes report when they lose the focus, not at each keystroke; otherwise UpdateControls
// would rewrite a half-typed number under the cursor.
BEGIN_MESSAGE_MAP(CGPSDlgTolerance, CXGDialog)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_DESC, OnDescKillFocus)
ON_CBN_SELCHANGE(CGPSDlgTolerance::IDC_SOLUTION, OnSolutionChange)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_ELEVATION, OnElevationKillFocus)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_PDOP, OnPdopKillFocus)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_SVS, OnSvsKillFocus)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_HORZ, OnHorzKillFocus)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_VERT, OnVertKillFocus)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_OBS, OnObsKillFocus)
ON_EN_KILLFOCUS(CGPSDlgTolerance::IDC_TIME, OnTimeKillFocus)
ON_CBN_SELCHANGE(CGPSDlgTolerance::IDC_REFID, OnRefIdChange)
ON_BN_CLICKED(CGPSDlgTolerance::IDC_SETUP, OnSetup)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgTolerance::CGPSDlgTolerance(CWnd* parent)
    : CXGDialog(GnssUiLandscape() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
}

CGPSDlgTolerance::~CGPSDlgTolerance() = default;

// The index is clamped, -4 to 0 and 7 to 2, because Set() uses it on the array without another
// check. It must be set before DoModal, since OnInitDialog already needs it for the caption and
// the values.
int CGPSDlgTolerance::EditTolerance(int index)
{
    m_index = index < 0 ? 0 : index > 2 ? 2 : index;
    return DoModal();
}

// Only attaches the control members to their windows. No values travel here; UpdateControls and
// the focus handlers carry them.
void CGPSDlgTolerance::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DESC, m_desc);
    DDX_Control(dx, IDC_SOLUTION, m_solution);
    DDX_Control(dx, IDC_ELEVATION, m_elevation);
    DDX_Control(dx, IDC_PDOP, m_pdop);
    DDX_Control(dx, IDC_SVS, m_svs);
    DDX_Control(dx, IDC_REFID, m_refId);
    DDX_Control(dx, IDC_HORZ, m_horz);
    DDX_Control(dx, IDC_VERT, m_vert);
    DDX_Control(dx, IDC_OBS, m_obs);
    DDX_Control(dx, IDC_TIME, m_time);
}

// IDC_TIME has no case of its own: it shares the default with unlisted ids, so a new box needs its
// own case here.
CPointIdEdit& CGPSDlgTolerance::GetBox(UINT id)
{
    switch (id) {
    case IDC_DESC:
        return m_desc;
    case IDC_ELEVATION:
        return m_elevation;
    case IDC_PDOP:
        return m_pdop;
    case IDC_SVS:
        return m_svs;
    case IDC_HORZ:
        return m_horz;
    case IDC_VERT:
        return m_vert;
    case IDC_OBS:
        return m_obs;
    default:
        return m_time;
    }
}

// Null while no store has been fetched, which every caller has to test. The pointer leads into the
// store's own profile, so a write through it is already the stored value.
GnssTolerance* CGPSDlgTolerance::Set()
{
    return m_store != nullptr ? &m_store->GetProfile().Tolerances[m_index] : nullptr;
}

// The base call has to come before the boxes are touched, because it attaches them to their
// windows. The store has to be fetched before UpdateControls, which does nothing when Set() gives
// null.
BOOL CGPSDlgTolerance::OnInitDialog()
{
    CString caption;
    // Sets count from 0 inside and from 1 on screen: index 0 shows "Tolerance 1".
    caption.Format(LoadFormatStr(27334, "Tolerance %d"), m_index + 1);
    SetCaption(caption);
    SetButtonLayout(2);
    SetButton2(m_textClose, IconCancel);
    // Close takes what the boxes hold: Escape must not press it.
    SetButton2Acts();
    SetHelpTopic("Tolerance_Modes.htm");
    CXGDialog::OnInitDialog();
    for (CPointIdEdit* box : { &m_desc, &m_elevation, &m_pdop, &m_svs, &m_horz, &m_vert, &m_obs, &m_time })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // The description field holds 199 characters.
    m_desc.SetLimitText(sizeof(GnssTolerance::Desc) - 1);
    m_store = GnssUiProfileStore();
    UpdateControls();
    return TRUE;
}

// Rebuilds the whole page from the stored set and the model's abilities. Handlers store first and
// call this afterwards; the other way round it would put the old value back into the box.
void CGPSDlgTolerance::UpdateControls()
{
    GnssTolerance* set = Set();
    if (set == nullptr || GetSafeHwnd() == nullptr)
        return;
    const GnssModelRow& model = m_store->GetCurrentProfile()->Model;
    m_desc.SetWindowText(set->Desc);

    m_solution.ResetContent();
    // Offers only what the model can deliver: a mask of 40 (8 + 32) lists Autonomous and DGPS.
    for (const auto& s : kSolutions)
        if ((model.SolutionMask & static_cast<unsigned>(s.value)) != 0)
            m_solution.AddItem(LoadStr(s.id, s.text), s.value);
    m_solution.SelectValue(set->Solution, 1);
    // Selecting a list of one item may have stored it and refreshed.
    set = Set();

    CString text;
    // A model with a fixed mask gets an empty read-only box. The stored SVMask stays as it was,
    // and the read-only style tells OnElevationKillFocus and ValidateValues to pass over it.
    if (model.ElevationMaskEditable == 1) {
        m_elevation.SetReadOnly(FALSE);
        text.Format("%d \xB0", set->SVMask);
        m_elevation.SetWindowText(text);
    } else {
        m_elevation.SetReadOnly(TRUE);
        m_elevation.SetWindowText("");
    }
    // Leaving the box parses this text back, so two decimals is also the precision an edit keeps.
    text.Format("%.2lf", set->PDOP);
    m_pdop.SetWindowText(text);
    text.Format("%d", set->SVs);
    m_svs.SetWindowText(text);

    m_refId.ResetContent();
    m_refId.AddItem(LoadStr(27366, "Any"), 0);
    // The item's value is the ID itself, with 0 for Any, so OnRefIdChange can store the selected
    // value directly.
    for (int id = 1; id <= 31; ++id) {
        text.Format("%d", id);
        m_refId.AddItem(text, id);
    }
    m_refId.SetCurSel(0);
    m_refId.SelectValue(set->RefID, 1);
    m_refId.EnableWindow(model.ReferenceIdSelectable == 1);
    // 1024 is OmniSTAR HP in kSolutions. For it the Setup button takes the place of the reference
    // list.
    const bool hp = set->Solution == 1024;
    m_refId.ShowWindow(hp ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_SETUP)->ShowWindow(hp ? SW_SHOW : SW_HIDE);

    CUnitsSettings* units = GnssUiUnits();
    // Deviations are stored in metres and shown in the user's distance unit; without units both
    // boxes keep the text they have.
    if (units != nullptr) {
        const int precision = units->GetDistancePrecision(0);
        m_horz.SetWindowText(units->FormatDistance(set->StdDevHorz, 0, CUnitsSettings::kUnitMetre, 0, precision));
        m_vert.SetWindowText(units->FormatDistance(set->StdDevVert, 0, CUnitsSettings::kUnitMetre, 0, precision));
    }
    text.Format("%d", set->Observations);
    m_obs.SetWindowText(text);
    // A translation of this format must keep the number first, because OnTimeKillFocus reads the
    // leading number and drops what follows.
    text.Format(LoadFormatStr(27367, "%d sec"), set->Time);
    m_time.SetWindowText(text);
    // The visible controls may have changed. The request alone moves nothing: OnPaint does the
    // work, so a repaint is asked for too.
    RequestArrange();
    Invalidate();
}

// Text after the number is dropped, so "15 °" gives 15, and the cast cuts a fraction, so "7.9"
// gives 7. An empty box gives 0, which ValidateValues refuses for satellites, observations and
// time but accepts as an elevation.
int CGPSDlgTolerance::LeadingInteger(UINT id)
{
    return static_cast<int>(CUnitsSettings::ParseLeadingNumber(ToleranceText(GetBox(id))));
}

void CGPSDlgTolerance::OnDescKillFocus()
{
    if (GnssTolerance* set = Set())
        GnssSetText(set->Desc, ToleranceText(m_desc));
}

// The value must be stored before the refresh, because UpdateControls empties this list and
// selects again from the set. That selection can enter this handler once more.
void CGPSDlgTolerance::OnSolutionChange()
{
    GnssTolerance* set = Set();
    const int value = m_solution.GetSelectedValue();
    if (set == nullptr || value == CB_ERR)
        return;
    set->Solution = value;
    UpdateControls();
}

void CGPSDlgTolerance::OnElevationKillFocus()
{
    GnssTolerance* set = Set();
    // A read-only box shows nothing; reading it would store 0.
    if (set == nullptr || (m_elevation.GetStyle() & ES_READONLY) != 0)
        return;
    // No range check here: 95 is stored and shown, and ValidateValues refuses it on closing.
    set->SVMask = LeadingInteger(IDC_ELEVATION);
    UpdateControls();
}

// Unlike the whole-number boxes, this one keeps the fraction.
void CGPSDlgTolerance::OnPdopKillFocus()
{
    if (GnssTolerance* set = Set()) {
        set->PDOP = CUnitsSettings::ParseLeadingNumber(ToleranceText(m_pdop));
        UpdateControls();
    }
}

void CGPSDlgTolerance::OnSvsKillFocus()
{
    if (GnssTolerance* set = Set()) {
        set->SVs = LeadingInteger(IDC_SVS);
        UpdateControls();
    }
}

// The field is a reference into the profile, so parsing writes straight to the stored metres. The
// refresh then shows whatever the field holds, in the user's unit and precision.
void CGPSDlgTolerance::StoreDistance(UINT id, double& field)
{
    GnssParseMetres(ToleranceText(GetBox(id)), field);
    UpdateControls();
}

// The null test must come first, since StoreDistance needs a reference to a real member.
void CGPSDlgTolerance::OnHorzKillFocus()
{
    if (GnssTolerance* set = Set())
        StoreDistance(IDC_HORZ, set->StdDevHorz);
}

void CGPSDlgTolerance::OnVertKillFocus()
{
    if (GnssTolerance* set = Set())
        StoreDistance(IDC_VERT, set->StdDevVert);
}

void CGPSDlgTolerance::OnObsKillFocus()
{
    if (GnssTolerance* set = Set()) {
        set->Observations = LeadingInteger(IDC_OBS);
        UpdateControls();
    }
}

void CGPSDlgTolerance::OnTimeKillFocus()
{
    if (GnssTolerance* set = Set()) {
        set->Time = LeadingInteger(IDC_TIME);
        UpdateControls();
    }
}

// No refresh is needed: no other control depends on the reference ID.
void CGPSDlgTolerance::OnRefIdChange()
{
    GnssTolerance* set = Set();
    const int value = m_refId.GetSelectedValue();
    if (set != nullptr && value != CB_ERR)
        set->RefID = value;
}

void CGPSDlgTolerance::OnSetup()
{
    CGPSDlgRefMasks masks(this);
    masks.DoModal();
}

// Tests the stored values, not the texts. With no set there is nothing to refuse, so the result is
// 1 and the dialog can close.
int CGPSDlgTolerance::ValidateValues()
{
    const GnssTolerance* set = Set();
    if (set == nullptr)
        return 1;
    // Moving the focus makes the box being edited store its text at once, through its focus
    // handler. The checks below are worked out after this line; above it they would judge the
    // previous value.
    m_solution.SetFocus();
    const bool elevationEditable = (m_elevation.GetStyle() & ES_READONLY) == 0;
    const struct {
        bool holds;
        UINT textId;
        const char* text;
        UINT titleId;
        UINT box;
    } checks[] = {
        // A read-only mask cannot be mended here, so it cannot keep the
        // dialog from closing.
        { !elevationEditable || (set->SVMask >= 0 && set->SVMask <= 89), 27337, "Value must be between 0 and 89.",
            27336, IDC_ELEVATION },
        { set->PDOP >= 1.0, 27339, "Value must be equal or greater than 1.", 27338, IDC_PDOP },
        { set->SVs >= 3, 27341, "Value must be equal or greater than 3.", 27340, IDC_SVS },
        { set->StdDevHorz > 0.0, 27343, "Value must be greater than 0.", 27342, IDC_HORZ },
        { set->StdDevVert > 0.0, 27345, "Value must be greater than 0.", 27344, IDC_VERT },
        { set->Observations >= 1, 27347, "Value must be equal or greater than 1.", 27346, IDC_OBS },
        { set->Time >= 1, 27349, "Value must be equal or greater than 1.", 27348, IDC_TIME },
    };
    // One failure is shown at a time, in table order: with 2 satellites and a time of 0, only the
    // satellites are reported.
    for (const auto& check : checks) {
        if (check.holds)
            continue;
        CMessageDlg box(LoadStr(check.titleId, "Kestrelwick GPS"), this);
        box.ShowContinue(LoadStr(check.textId, check.text));
        FocusGnssBox(this, check.box);
        return 0;
    }
    return 1;
}

// Nothing is undone here, since each edit is already in the profile. A failed check simply keeps
// the dialog open.
void CGPSDlgTolerance::OnCancel()
{
    if (ValidateValues() == 1)
        CXGDialog::OnCancel();
}

// Arranges only when asked, and clears the request so that ordinary repaints do not move the
// controls again.
void CGPSDlgTolerance::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        if (GnssUiLandscape()) {
            CRect left = body;
            // The right column takes the remainder: a width of 320 gives 176 and 144.
            left.right = body.left + body.Width() * 55 / 100;
            CRect right = body;
            right.left = left.right;
            ArrangeGnssRows(this, left, kFirstColumn, std::size(kFirstColumn), 45);
            ArrangeGnssRows(this, right, kSecondColumn, std::size(kSecondColumn), 40);
            // Each group box is fitted last, once its rows stand, and reaches down to the control
            // named second.
            FitGnssGroupBox(this, IDC_MASKS, IDC_REFID, left.left + 1, left.right - 1);
            FitGnssGroupBox(this, IDC_STDDEV, IDC_VERT, right.left + 1, right.right - 1);
            FitGnssGroupBox(this, IDC_POINT, IDC_TIME, right.left + 1, right.right - 1);
        } else {
            // One column for portrait: 7 rows, then 6, in a joined array of 13.
            GnssDialogRow rows[std::size(kFirstColumn) + std::size(kSecondColumn)];
            std::copy(std::begin(kFirstColumn), std::end(kFirstColumn), rows);
            std::copy(std::begin(kSecondColumn), std::end(kSecondColumn), rows + std::size(kFirstColumn));
            ArrangeGnssRows(this, body, rows, std::size(rows), 45);
            FitGnssGroupBox(this, IDC_MASKS, IDC_REFID, body.left + 1, body.right - 1);
            FitGnssGroupBox(this, IDC_STDDEV, IDC_VERT, body.left + 1, body.right - 1);
            FitGnssGroupBox(this, IDC_POINT, IDC_TIME, body.left + 1, body.right - 1);
        }
    }
    // No paint context is opened here, so the default procedure must still do the painting.
    Default();
}
