/*
 * Edits how the instrument searches for its prism: the mode, the size and centre of the search
 * window, and the automatic search. Refresh loads the settings from the instrument, offers the
 * supported modes and enables the fields the chosen mode uses. Each handler changes m_settings and
 * calls Store, which writes the whole structure and refreshes the page from it. The window can be
 * typed as angles or measured with the instrument, and a measurement that is cancelled or fails
 * leaves the stored window alone.
 */
#include "totalstation/CT2CfgSearchDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/base/MessageBox.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>
#include <iterator>

namespace {

DialogTemplate MakeSearchTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Static", "Search Mode", CT2CfgSearchDlg::IDC_MODE_LABEL, 5, 8, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgSearchDlg::IDC_MODE, 60, 6, 100, 120, list);
    t.AddItem("Button", "Search Window Range", CT2CfgSearchDlg::IDC_RANGE_GROUP, 2, 22, 160, 50, BS_GROUPBOX);
    t.AddItem("Static", "Horizontal", CT2CfgSearchDlg::IDC_RANGE_HORZ_LABEL, 5, 34, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgSearchDlg::IDC_RANGE_HORZ, 60, 32, 60, 13, edit);
    t.AddItem("Button", "Measure", CT2CfgSearchDlg::IDC_CORNERS, 124, 32, 36, 13, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "Vertical", CT2CfgSearchDlg::IDC_RANGE_VERT_LABEL, 5, 50, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgSearchDlg::IDC_RANGE_VERT, 60, 48, 60, 13, edit);
    t.AddItem(
        "Button", "Search Window Center", CT2CfgSearchDlg::IDC_CENTER_GROUP, 2, 74, 160, 50, BS_GROUPBOX);
    t.AddItem("Static", "Horizontal", CT2CfgSearchDlg::IDC_CENTER_HORZ_LABEL, 5, 86, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgSearchDlg::IDC_CENTER_HORZ, 60, 84, 60, 13, edit);
    t.AddItem("Button", "Measure", CT2CfgSearchDlg::IDC_CENTER, 124, 84, 36, 13, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "Vertical", CT2CfgSearchDlg::IDC_CENTER_VERT_LABEL, 5, 102, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgSearchDlg::IDC_CENTER_VERT, 60, 100, 60, 13, edit);
    t.AddItem("Button", "Auto search for prism", CT2CfgSearchDlg::IDC_AUTO, 5, 128, 155, 13,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
DialogTemplate MakeSearchLandscape()
{
    return MakeSearchTemplate(CT2CfgSearchDlg::IDD_LANDSCAPE, true);
}
DialogTemplate MakeSearchPortrait()
{
    return MakeSearchTemplate(CT2CfgSearchDlg::IDD_PORTRAIT, false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSearchLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeSearchPortrait);

// A group box takes a row of its own with no second control, and the third entry puts a Measure
// button beside its edit box.
const GnssDialogRow kSearchRows[] = {
    { CT2CfgSearchDlg::IDC_MODE_LABEL, CT2CfgSearchDlg::IDC_MODE },
    { CT2CfgSearchDlg::IDC_RANGE_GROUP, 0 },
    { CT2CfgSearchDlg::IDC_RANGE_HORZ_LABEL, CT2CfgSearchDlg::IDC_RANGE_HORZ, CT2CfgSearchDlg::IDC_CORNERS },
    { CT2CfgSearchDlg::IDC_RANGE_VERT_LABEL, CT2CfgSearchDlg::IDC_RANGE_VERT },
    { CT2CfgSearchDlg::IDC_CENTER_GROUP, 0 },
    { CT2CfgSearchDlg::IDC_CENTER_HORZ_LABEL, CT2CfgSearchDlg::IDC_CENTER_HORZ, CT2CfgSearchDlg::IDC_CENTER },
    { CT2CfgSearchDlg::IDC_CENTER_VERT_LABEL, CT2CfgSearchDlg::IDC_CENTER_VERT },
    { 0, CT2CfgSearchDlg::IDC_AUTO },
};

// Each box is stretched down to the second id, which has to be the last row inside it in the table
// above.
const CT2CfgPage::Group kSearchGroups[]
    = { { CT2CfgSearchDlg::IDC_RANGE_GROUP, CT2CfgSearchDlg::IDC_RANGE_VERT },
          { CT2CfgSearchDlg::IDC_CENTER_GROUP, CT2CfgSearchDlg::IDC_CENTER_VERT } };

// The search modes in the order the list offers them.
const struct {
    // The value kept in the profile, passed to IsSearchModeSupported and carried by the list item.
    // Each is a single bit, and the table is not in numeric order because it gives the order on
    // the screen.
    int mode;
    UINT id;
    const char* text;
} kModes[] = { { 4, 25588, "Search Left" }, { 8, 25589, "Search Right" }, { 16, 25590, "Absolute Window" },
    { 32, 25591, "Relative Window" }, { 64, 25592, "PS Next (CW)" }, { 128, 25593, "PS Next (CCW)" },
    { 256, 25594, "PS Absolute Window" }, { 512, 25595, "PS Relative Window" }, { 1024, 25596, "RC-2" },
    { 4096, 25611, "RC-3" }, { 2048, 25610, "RC-PR" } };

} // namespace

// The four angle boxes share one handler, which works out from the message which of them was left.
BEGIN_MESSAGE_MAP(CT2CfgSearchDlg, CT2CfgPage)
ON_CBN_SELCHANGE(CT2CfgSearchDlg::IDC_MODE, OnModeChange)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_RANGE_HORZ, OnBoxKillFocus)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_RANGE_VERT, OnBoxKillFocus)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_CENTER_HORZ, OnBoxKillFocus)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_CENTER_VERT, OnBoxKillFocus)
ON_BN_CLICKED(CT2CfgSearchDlg::IDC_AUTO, OnAuto)
ON_BN_CLICKED(CT2CfgSearchDlg::IDC_CORNERS, OnCorners)
ON_BN_CLICKED(CT2CfgSearchDlg::IDC_CENTER, OnCenter)
END_MESSAGE_MAP()

CT2CfgSearchDlg::CT2CfgSearchDlg(CWnd* parent)
    : CT2CfgPage(IDD_LANDSCAPE, IDD_PORTRAIT, parent)
{
    SetRows(kSearchRows, 40, kSearchGroups);
}

CT2CfgSearchDlg::~CT2CfgSearchDlg() = default;

void CT2CfgSearchDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MODE, m_mode);
    DDX_Control(dx, IDC_RANGE_HORZ, m_rangeHorz);
    DDX_Control(dx, IDC_RANGE_VERT, m_rangeVert);
    DDX_Control(dx, IDC_CENTER_HORZ, m_centerHorz);
    DDX_Control(dx, IDC_CENTER_VERT, m_centerVert);
    // These texts match the boxes only just after UpdateData: TRUE reads the boxes into them and
    // FALSE writes them out.
    DDX_Text(dx, IDC_RANGE_HORZ, m_rangeHorzText);
    DDX_Text(dx, IDC_RANGE_VERT, m_rangeVertText);
    DDX_Text(dx, IDC_CENTER_HORZ, m_centerHorzText);
    DDX_Text(dx, IDC_CENTER_VERT, m_centerVertText);
    DDX_Check(dx, IDC_AUTO, m_auto);
}

BOOL CT2CfgSearchDlg::OnInitDialog()
{
    SetCaption(LoadStr(25585, "Search Settings"));
    SetButtonLayout(2);
    SetButton2(LoadStr(26296, "Close"));
    SetHelpTopic("search_settings.htm");
    CT2CfgPage::OnInitDialog();
    m_center.SubclassDlgItem(IDC_CENTER, this);
    m_center.Configure(this, IDC_CENTER, 0, LoadStr(25586, "Measure"), FALSE, TRUE, 12, FALSE, 32);
    m_corners.SubclassDlgItem(IDC_CORNERS, this);
    m_corners.Configure(this, IDC_CORNERS, 0, LoadStr(25587, "Measure"), FALSE, TRUE, 12, FALSE, 32);
    for (CPointIdEdit* box : { &m_rangeHorz, &m_rangeVert, &m_centerHorz, &m_centerVert })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    Refresh();
    return TRUE;
}

// Loads the stored settings over m_settings, so a change that has not gone through Store is
// dropped here. The cancelled and failed measurements rely on this to bring back the stored
// values.
void CT2CfgSearchDlg::Refresh()
{
    if (m_instrument == nullptr || GetSafeHwnd() == nullptr)
        return;
    m_settings = m_instrument->GetSearchSettings();
    m_mode.ResetContent();
    m_mode.EnableWindow(TRUE);
    m_noModes = false;
    for (const auto& mode : kModes)
        if (m_instrument->IsSearchModeSupported(mode.mode) == 1)
            m_mode.AddItem(LoadStr(mode.id, mode.text), mode.mode);
    // With no supported mode the list shows a disabled "None" so that it is not blank.
    if (m_mode.GetCount() == 0) {
        m_mode.AddItem(LoadStr(25597, "None"), 0);
        m_mode.SetCurSel(0);
        m_mode.EnableWindow(FALSE);
        // Only shown: the profile keeps its mode.
        m_settings.SearchMode = 0;
        // Tells Store that the mode in m_settings is only the placeholder and must not reach the
        // profile.
        m_noModes = true;
    } else {
        // A stored mode the instrument does not support is shown as no selection, and the profile
        // is not changed for it.
        if (m_mode.SelectValue(m_settings.SearchMode, 1) == CB_ERR)
            m_mode.SetCurSel(-1);
        // A list of one mode may have announced it and stored it already.
        m_settings = m_instrument->GetSearchSettings();
    }

    CUnitsSettings* units = GnssUiUnits();
    // Without unit settings the angles cannot be written out, and the boxes stay empty.
    auto format = [&](double degrees) {
        return units != nullptr ? units->FormatAngle(degrees, 0, 0, 0, -1) : CString();
    };
    m_rangeHorzText = format(m_settings.SearchRangeHorz);
    m_rangeVertText = format(m_settings.SearchRangeVert);
    m_centerHorzText = format(m_settings.SearchCenterHorz);
    m_centerVertText = format(m_settings.SearchCenterVert);

    const int mode = m_settings.SearchMode;
    // The four window modes (16, 32, 256 and 512) need a size. Only the two absolute ones (16 and
    // 256) also need a centre, so mode 32 enables the range boxes and leaves the centre greyed.
    const BOOL range = mode == 16 || mode == 32 || mode == 256 || mode == 512 ? TRUE : FALSE;
    const BOOL centre = mode == 16 || mode == 256 ? TRUE : FALSE;
    m_rangeHorz.EnableWindow(range);
    m_rangeVert.EnableWindow(range);
    m_corners.EnableWindow(range);
    m_centerHorz.EnableWindow(centre);
    m_centerVert.EnableWindow(centre);
    m_center.EnableWindow(centre);
    m_auto = m_settings.SearchAuto != 0 ? TRUE : FALSE;
    // Mode 0 is what the "None" placeholder sets, and then there is nothing to search with.
    GetDlgItem(IDC_AUTO)->EnableWindow(mode != 0 ? TRUE : FALSE);
    UpdateData(FALSE);
    RequestArrange();
    Invalidate();
}

// Writes all search fields at once and then reads them back through Refresh, so the page shows
// what the instrument holds. Callers have checked m_instrument already.
void CT2CfgSearchDlg::Store()
{
    // Without a mode to offer the profile keeps the mode it has.
    if (m_noModes)
        m_settings.SearchMode = m_instrument->GetSearchSettings().SearchMode;
    m_instrument->SetSearchSettings(m_settings);
    Refresh();
}

void CT2CfgSearchDlg::OnModeChange()
{
    const int mode = m_mode.GetSelectedValue();
    if (m_instrument == nullptr || mode == CB_ERR)
        return;
    m_settings.SearchMode = mode;
    Store();
}

// Takes one angle into the profile as its box loses the focus. The text is read in the user's
// angle format, while the field holds degrees.
void CT2CfgSearchDlg::OnBoxKillFocus()
{
    CUnitsSettings* units = GnssUiUnits();
    if (m_instrument == nullptr || units == nullptr)
        return;
    UpdateData(TRUE);
    const MSG* msg = GetCurrentMessage();
    // For a control notification the low word of wParam is the control's id. Without a message it
    // is 0, which ends in the default case.
    const UINT id = msg != nullptr ? LOWORD(msg->wParam) : 0;
    CString* text = nullptr;
    double* field = nullptr;
    // Pairs the text of the box with its setting, so the steps below are the same for all four.
    switch (id) {
    case IDC_RANGE_HORZ:
        text = &m_rangeHorzText, field = &m_settings.SearchRangeHorz;
        break;
    case IDC_RANGE_VERT:
        text = &m_rangeVertText, field = &m_settings.SearchRangeVert;
        break;
    case IDC_CENTER_HORZ:
        text = &m_centerHorzText, field = &m_settings.SearchCenterHorz;
        break;
    case IDC_CENTER_VERT:
        text = &m_centerVertText, field = &m_settings.SearchCenterVert;
        break;
    default:
        return;
    }
    // The box shows the angle rounded: left unedited, it keeps the angle.
    if (!CPointIdEdit::IsEdited(GetDlgItem(static_cast<int>(id)), units->FormatAngle(*field, 0, 0, 0, -1)))
        return;
    const double degrees = units->ParseAngle(*text, 0, 0);
    // An unreadable angle keeps the window as it was.
    if (degrees != cogo_no_value && std::isfinite(degrees))
        *field = degrees;
    // Also runs after an unreadable entry: Refresh then puts the stored angle back in the box in
    // place of the bad text.
    Store();
}

void CT2CfgSearchDlg::OnAuto()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    m_settings.SearchAuto = m_auto ? 1 : 0;
    Store();
}

// Gives 1 for OK and 0 for Cancel or a closed box, so callers can test it directly.
int CT2CfgSearchDlg::Prompt(UINT textId, const char* text, UINT titleId)
{
    return PlatformMessageBox(GetSafeHwnd(), LoadStr(textId, text), LoadStr(titleId, "Search Window"),
               MB_OKCANCEL | MB_ICONINFORMATION)
        == IDOK;
}

void CT2CfgSearchDlg::ShowMeasureError(UINT textId, UINT titleId)
{
    PlatformMessageBox(GetSafeHwnd(), LoadStr(textId, "Measurement error."), LoadStr(titleId, "Search Window"),
        MB_OK | MB_ICONWARNING);
}

// Works out the window from two opposite corners, top-right first and bottom-left second. Nothing
// is stored until both measurements have succeeded, so stopping at any step keeps the old window.
void CT2CfgSearchDlg::OnCorners()
{
    if (m_instrument == nullptr)
        return;
    if (!Prompt(25598, "Position instrument to top-right of search window.", 25599)) {
        Refresh();
        return;
    }
    cogo_obs_rec a {};
    // Any result but 1 counts as a failed measurement, and the observation is not used.
    if (m_instrument->Measure(&a, 2) != 1) {
        ShowMeasureError(25604, 25605);
        Refresh();
        return;
    }
    if (!Prompt(25600, "Position instrument to bottom-left of search window.", 25601)) {
        Refresh();
        return;
    }
    cogo_obs_rec b {};
    if (m_instrument->Measure(&b, 2) != 1) {
        ShowMeasureError(25602, 25603);
        Refresh();
        return;
    }
    // The right edge should have the larger angle; if it is smaller, the window spans the zero
    // direction. With right 20 and left 350, the right becomes 380, which gives a range of 30 and
    // a centre of 365, normalized to 5. Without this step the range would be -330.
    if (a.horizontal_angle < b.horizontal_angle)
        a.horizontal_angle += 360.0;
    // Read afresh so that the mode and the automatic search are stored back as the profile has
    // them; only the four window angles are replaced.
    m_settings = m_instrument->GetSearchSettings();
    m_settings.SearchRangeHorz = a.horizontal_angle - b.horizontal_angle;
    m_settings.SearchCenterHorz = cogo_normalize_azimuth((a.horizontal_angle + b.horizontal_angle) / 2.0);
    // Zenith angles grow downwards, so the bottom corner normally has the larger one. A top of 85
    // and a bottom of 95 give a range of 10 and a centre of 90, and fabs keeps the range positive
    // if the corners were taken the other way up.
    m_settings.SearchRangeVert = std::fabs(b.zenith_angle - a.zenith_angle);
    m_settings.SearchCenterVert = (b.zenith_angle + a.zenith_angle) / 2.0;
    Store();
}

// Moves the window to the direction measured and keeps its size, since the two range fields are
// stored back as they were read.
void CT2CfgSearchDlg::OnCenter()
{
    if (m_instrument == nullptr)
        return;
    if (!Prompt(25606, "Position instrument to center of search window.", 25607)) {
        Refresh();
        return;
    }
    cogo_obs_rec obs {};
    if (m_instrument->Measure(&obs, 2) != 1) {
        ShowMeasureError(25608, 25609);
        Refresh();
        return;
    }
    m_settings = m_instrument->GetSearchSettings();
    m_settings.SearchCenterHorz = obs.horizontal_angle;
    m_settings.SearchCenterVert = obs.zenith_angle;
    Store();
}
