/*
 * Edits the satellite count, PDOP and elevation limits of tolerance set 0 and the reference ID,
 * working directly on the profile held by the store. UpdateControls fills the boxes from the
 * profile. Each edit box writes its field back when it loses the focus and then has all the boxes
 * filled again, so they show what was stored. The ID list writes on a change of selection. Closing
 * goes through ValidateValues, which reads the profile and not the boxes, so a pending edit has to
 * be stored first.
 */
#include "gnssui/CGPSDlgRefTolerance.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/MessageDlg.h"

namespace {

DialogTemplate MakeRefToleranceTemplate()
{
    DialogTemplate t;
    t.id = CGPSDlgRefTolerance::IDD;
    t.cx = 164;
    t.cy = 100;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "SVs Mask", CGPSDlgRefTolerance::IDC_SVS_LABEL, 5, 8, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefTolerance::IDC_SVS, 70, 6, 90, 13, edit);
    t.AddItem("Static", "PDOP Mask", CGPSDlgRefTolerance::IDC_PDOP_LABEL, 5, 24, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefTolerance::IDC_PDOP, 70, 22, 90, 13, edit);
    t.AddItem("Static", "Elevation Mask", CGPSDlgRefTolerance::IDC_ELEVATION_LABEL, 5, 40, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgRefTolerance::IDC_ELEVATION, 70, 38, 90, 13, edit);
    t.AddItem("Static", "Reference ID", CGPSDlgRefTolerance::IDC_REFID_LABEL, 5, 56, 60, 8, SS_LEFT);
    // For a drop-down list the height of 120 includes the opened list, which is why it may reach
    // past the dialog's own 100 units.
    t.AddItem("ComboBox", "", CGPSDlgRefTolerance::IDC_REFID, 70, 54, 90, 120,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRefToleranceTemplate);

const GnssDialogRow kRefToleranceRows[] = {
    { CGPSDlgRefTolerance::IDC_SVS_LABEL, CGPSDlgRefTolerance::IDC_SVS },
    { CGPSDlgRefTolerance::IDC_PDOP_LABEL, CGPSDlgRefTolerance::IDC_PDOP },
    { CGPSDlgRefTolerance::IDC_ELEVATION_LABEL, CGPSDlgRefTolerance::IDC_ELEVATION },
    { CGPSDlgRefTolerance::IDC_REFID_LABEL, CGPSDlgRefTolerance::IDC_REFID },
};

CString RefToleranceText(CWnd& box)
{
    CString text;
    box.GetWindowText(text);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRefTolerance, CXGDialog)
ON_EN_KILLFOCUS(CGPSDlgRefTolerance::IDC_SVS, OnSvsKillFocus)
ON_EN_KILLFOCUS(CGPSDlgRefTolerance::IDC_PDOP, OnPdopKillFocus)
ON_EN_KILLFOCUS(CGPSDlgRefTolerance::IDC_ELEVATION, OnElevationKillFocus)
ON_CBN_SELCHANGE(CGPSDlgRefTolerance::IDC_REFID, OnRefIdChange)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgRefTolerance::CGPSDlgRefTolerance(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CGPSDlgRefTolerance::~CGPSDlgRefTolerance() = default;

void CGPSDlgRefTolerance::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SVS, m_svs);
    DDX_Control(dx, IDC_PDOP, m_pdop);
    DDX_Control(dx, IDC_ELEVATION, m_elevation);
    DDX_Control(dx, IDC_REFID, m_refId);
}

BOOL CGPSDlgRefTolerance::OnInitDialog()
{
    SetCaption(LoadStr(27307, "Tolerance"));
    SetButtonLayout(2);
    SetButton2(m_textClose, IconCancel);
    // Close takes what the boxes hold: Escape must not press it.
    SetButton2Acts();
    SetHelpTopic("gps_reference.htm");
    CXGDialog::OnInitDialog();
    for (CPointIdEdit* box : { &m_svs, &m_pdop, &m_elevation })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_store = GnssUiProfileStore();
    UpdateControls();
    return TRUE;
}

// Does nothing until both the store and the window exist. Otherwise it rewrites every control,
// whichever field has just changed.
void CGPSDlgRefTolerance::UpdateControls()
{
    if (m_store == nullptr || GetSafeHwnd() == nullptr)
        return;
    GnssProfile& p = m_store->GetProfile();
    const GnssTolerance& set = p.Tolerances[0];
    CString text;
    text.Format("%d \xB0", set.SVMask);
    m_elevation.SetWindowText(text);
    m_refId.ResetContent();
    // Each row carries its ID as value, so row 0 stands for ID 1 and row 30 for ID 31.
    // OnRefIdChange reads the value, not the row index.
    for (int id = 1; id <= 31; ++id) {
        text.Format("%d", id);
        m_refId.AddItem(text, id);
    }
    // Selecting from code sends no CBN_SELCHANGE, so passing through the first row does not store
    // ID 1 in the profile.
    m_refId.SetCurSel(0);
    m_refId.SelectValue(p.ReferenceID, 1);
    text.Format("%d", set.SVs);
    m_svs.SetWindowText(text);
    text.Format("%.2f", set.PDOP);
    m_pdop.SetWindowText(text);
}

// The cast drops any fraction: a parsed 7.9 is stored as 7, and UpdateControls then shows 7. The
// range is not checked here but in ValidateValues.
void CGPSDlgRefTolerance::OnSvsKillFocus()
{
    if (m_store == nullptr)
        return;
    m_store->GetProfile().Tolerances[0].SVs
        = static_cast<int>(CUnitsSettings::ParseLeadingNumber(RefToleranceText(m_svs)));
    UpdateControls();
}

void CGPSDlgRefTolerance::OnPdopKillFocus()
{
    if (m_store == nullptr)
        return;
    m_store->GetProfile().Tolerances[0].PDOP = CUnitsSettings::ParseLeadingNumber(RefToleranceText(m_pdop));
    UpdateControls();
}

// The text read back includes the degree sign that UpdateControls puts after the number. As with
// the satellite count, only the whole part is kept.
void CGPSDlgRefTolerance::OnElevationKillFocus()
{
    if (m_store == nullptr)
        return;
    m_store->GetProfile().Tolerances[0].SVMask
        = static_cast<int>(CUnitsSettings::ParseLeadingNumber(RefToleranceText(m_elevation)));
    UpdateControls();
}

// CB_ERR means that no row is selected; the profile then keeps its ID.
void CGPSDlgRefTolerance::OnRefIdChange()
{
    const int value = m_refId.GetSelectedValue();
    if (m_store != nullptr && value != CB_ERR)
        m_store->GetProfile().ReferenceID = value;
}

// Returns 1 when the dialog may close, also when there is no store and so nothing to check, and 0
// after reporting a value out of range.
int CGPSDlgRefTolerance::ValidateValues()
{
    if (m_store == nullptr)
        return 1;
    const GnssTolerance& set = m_store->GetProfile().Tolerances[0];
    // Taking the focus off an edit box runs its kill-focus handler at once, so text still being
    // typed reaches the profile before the checks below are worked out. `set` is a reference and
    // sees the new value.
    m_refId.SetFocus();
    const struct {
        bool holds;
        UINT textId;
        const char* text;
        UINT box;
    } checks[] = {
        { set.SVMask >= 0 && set.SVMask <= 89, 27309, "Value must be between 0 and 89.", IDC_ELEVATION },
        { set.PDOP >= 1.0, 27310, "Value must be equal or greater than 1.", IDC_PDOP },
        { set.SVs >= 3, 27311, "Value must be equal or greater than 3.", IDC_SVS },
    };
    // Only the first failure is reported, in table order. With an elevation mask of 95 and 2
    // satellites, the message names 0 to 89 and the focus goes to the elevation box; the satellite
    // count is reported at the next attempt to close.
    for (const auto& check : checks) {
        if (check.holds)
            continue;
        CMessageDlg box(GetCaption(), this);
        box.ShowContinue(LoadStr(check.textId, check.text));
        FocusGnssBox(this, check.box);
        return 0;
    }
    return 1;
}

// A failed check skips the base call, so the dialog stays open with the focus on the box to
// correct.
void CGPSDlgRefTolerance::OnCancel()
{
    if (ValidateValues() == 1)
        CXGDialog::OnCancel();
}

void CGPSDlgRefTolerance::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        // Clears the request, so later paints skip the layout until another one is asked for.
        m_rearrange = 0;
        ArrangeGnssRows(this, body, kRefToleranceRows, std::size(kRefToleranceRows), 50);
    }
    // The default handling does the painting and validates the window; without it WM_PAINT would
    // keep coming.
    Default();
}
