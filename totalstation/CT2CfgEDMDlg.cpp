/*
 * Edits the distance-meter settings directly on the instrument object, with no separate copy and
 * no OK step. Refresh carries the values from the instrument into the controls, and a handler
 * carries one changed value the other way. The handlers for text boxes and for the default-time
 * check box then call Refresh again, so the page shows what the instrument kept rather than what
 * was typed. The handlers leave early when there is no instrument. The layout comes from two row
 * tables that ArrangeBody places in the space it is given.
 */
#include "totalstation/CT2CfgEDMDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2TypedNumber.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CT2CfgEDMDlg, CT2CfgPage)

namespace {

// Both orientations share the control ids and starting positions, so the handlers and row tables
// serve either one. Besides the frame, just some captions differ, such as "Foresight" against
// "FS".
DialogTemplate MakeEdmTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    t.AddItem("Static", "Mode", CT2CfgEDMDlg::IDC_MODE_LABEL, 5, 8, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgEDMDlg::IDC_MODE, 60, 6, 100, 120, list);
    t.AddItem("Static", landscape ? "Time Out(s)" : "Time Out", CT2CfgEDMDlg::IDC_TIMEOUT_LABEL, 5, 24, 50, 8,
        SS_LEFT);
    t.AddItem("Edit", "", CT2CfgEDMDlg::IDC_TIMEOUT, 60, 22, 40, 13, edit);
    t.AddItem("Button", "Use default time", CT2CfgEDMDlg::IDC_DEFAULT_TIME, 104, 22, 60, 13, check);
    t.AddItem("Static", "Minimum", CT2CfgEDMDlg::IDC_MINIMUM_LABEL, 5, 40, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgEDMDlg::IDC_MINIMUM, 60, 38, 100, 13, edit);
    t.AddItem("Static", "Maximum", CT2CfgEDMDlg::IDC_MAXIMUM_LABEL, 5, 56, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgEDMDlg::IDC_MAXIMUM, 60, 54, 100, 13, edit);
    t.AddItem("Static", landscape ? "Guide Light" : "GL", CT2CfgEDMDlg::IDC_GUIDE_LIGHT_LABEL, 5, 72, 50, 8,
        SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgEDMDlg::IDC_GUIDE_LIGHT, 60, 70, 100, 120, list);
    t.AddItem(
        "Button", "Reflectorless Settings", CT2CfgEDMDlg::IDC_REFLECTORLESS, 2, 86, 160, 30, BS_GROUPBOX);
    t.AddItem("Static", landscape ? "Std Dev" : "Standard Deviation", CT2CfgEDMDlg::IDC_STDDEV_LABEL, 5, 98,
        50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgEDMDlg::IDC_STDDEV, 60, 96, 100, 13, edit);
    t.AddItem("Button", "Prism Offsets (mm)", CT2CfgEDMDlg::IDC_OFFSETS, 2, 118, 160, 60, BS_GROUPBOX);
    t.AddItem(
        "Static", landscape ? "Foresight" : "FS", CT2CfgEDMDlg::IDC_FORESIGHT_LABEL, 5, 130, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgEDMDlg::IDC_FORESIGHT, 60, 128, 100, 13, edit);
    t.AddItem(
        "Static", landscape ? "Backsight" : "BS", CT2CfgEDMDlg::IDC_BACKSIGHT_LABEL, 5, 146, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgEDMDlg::IDC_BACKSIGHT, 60, 144, 100, 13, edit);
    t.AddItem("Static", "RL", CT2CfgEDMDlg::IDC_RL_LABEL, 5, 162, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgEDMDlg::IDC_RL, 60, 160, 100, 13, edit);
    t.AddItem("Button", "Set instrument to zero", CT2CfgEDMDlg::IDC_ZERO, 5, 178, 155, 13, check);
    return t;
}
DialogTemplate MakeEdmLandscape()
{
    return MakeEdmTemplate(CT2CfgEDMDlg::IDD_LANDSCAPE, true);
}
DialogTemplate MakeEdmPortrait()
{
    return MakeEdmTemplate(CT2CfgEDMDlg::IDD_PORTRAIT, false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeEdmLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeEdmPortrait);

// The first column holds the distance meter, the second the prism
// offsets; a narrow screen stacks them.
const GnssDialogRow kMeterRows[] = {
    { CT2CfgEDMDlg::IDC_MODE_LABEL, CT2CfgEDMDlg::IDC_MODE },
    { CT2CfgEDMDlg::IDC_TIMEOUT_LABEL, CT2CfgEDMDlg::IDC_TIMEOUT },
    { 0, CT2CfgEDMDlg::IDC_DEFAULT_TIME },
    { CT2CfgEDMDlg::IDC_MINIMUM_LABEL, CT2CfgEDMDlg::IDC_MINIMUM },
    { CT2CfgEDMDlg::IDC_MAXIMUM_LABEL, CT2CfgEDMDlg::IDC_MAXIMUM },
    { CT2CfgEDMDlg::IDC_GUIDE_LIGHT_LABEL, CT2CfgEDMDlg::IDC_GUIDE_LIGHT },
    { CT2CfgEDMDlg::IDC_REFLECTORLESS, 0 },
    { CT2CfgEDMDlg::IDC_STDDEV_LABEL, CT2CfgEDMDlg::IDC_STDDEV },
};
// A zero stands for a missing cell: a group box has no field beside it, and a check box has no
// label. The number of rows here and in kMeterRows also fixes the split of a tall screen in
// ArrangeBody.
const GnssDialogRow kOffsetRows[] = {
    { CT2CfgEDMDlg::IDC_OFFSETS, 0 },
    { CT2CfgEDMDlg::IDC_FORESIGHT_LABEL, CT2CfgEDMDlg::IDC_FORESIGHT },
    { CT2CfgEDMDlg::IDC_BACKSIGHT_LABEL, CT2CfgEDMDlg::IDC_BACKSIGHT },
    { CT2CfgEDMDlg::IDC_RL_LABEL, CT2CfgEDMDlg::IDC_RL },
    { 0, CT2CfgEDMDlg::IDC_ZERO },
};

// Gives an empty string when no units object is available, so the box is then blank instead of
// showing a false zero.
CString FormatMetres(double metres, int decimals)
{
    CUnitsSettings* units = GnssUiUnits();
    return units != nullptr ? units->FormatDistance(metres, 0, CUnitsSettings::kUnitMetre, 0, decimals) : CString();
}

} // namespace

// Text boxes are stored when they lose the focus, so a half-typed number does not reach the
// instrument. Lists and check boxes are stored as soon as they change.
BEGIN_MESSAGE_MAP(CT2CfgEDMDlg, CT2CfgPage)
ON_CBN_SELCHANGE(CT2CfgEDMDlg::IDC_MODE, OnModeChange)
ON_CBN_SELCHANGE(CT2CfgEDMDlg::IDC_GUIDE_LIGHT, OnGuideLightChange)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_FORESIGHT, OnForesightKillFocus)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_BACKSIGHT, OnBacksightKillFocus)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_RL, OnRlKillFocus)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_TIMEOUT, OnTimeoutKillFocus)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_MINIMUM, OnMinimumKillFocus)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_MAXIMUM, OnMaximumKillFocus)
ON_EN_KILLFOCUS(CT2CfgEDMDlg::IDC_STDDEV, OnStdDevKillFocus)
ON_BN_CLICKED(CT2CfgEDMDlg::IDC_DEFAULT_TIME, OnDefaultTime)
ON_BN_CLICKED(CT2CfgEDMDlg::IDC_ZERO, OnZero)
END_MESSAGE_MAP()

CT2CfgEDMDlg::CT2CfgEDMDlg()
    : CT2CfgPage(IDD_LANDSCAPE, IDD_PORTRAIT, nullptr)
{
}

CT2CfgEDMDlg::~CT2CfgEDMDlg() = default;

// One exchange moves all the texts and check marks together. A handler that calls UpdateData(TRUE)
// therefore refreshes the copies of the other boxes too, but hands just its own value to the
// instrument.
void CT2CfgEDMDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MODE, m_mode);
    DDX_Control(dx, IDC_GUIDE_LIGHT, m_guideLight);
    DDX_Control(dx, IDC_TIMEOUT, m_timeout);
    DDX_Control(dx, IDC_MINIMUM, m_minimum);
    DDX_Control(dx, IDC_MAXIMUM, m_maximum);
    DDX_Control(dx, IDC_STDDEV, m_stdDev);
    DDX_Control(dx, IDC_FORESIGHT, m_foresight);
    DDX_Control(dx, IDC_BACKSIGHT, m_backsight);
    DDX_Control(dx, IDC_RL, m_rl);
    DDX_Text(dx, IDC_TIMEOUT, m_timeoutText);
    DDX_Text(dx, IDC_MINIMUM, m_minimumText);
    DDX_Text(dx, IDC_MAXIMUM, m_maximumText);
    DDX_Text(dx, IDC_STDDEV, m_stdDevText);
    DDX_Text(dx, IDC_FORESIGHT, m_foresightText);
    DDX_Text(dx, IDC_BACKSIGHT, m_backsightText);
    DDX_Text(dx, IDC_RL, m_rlText);
    DDX_Check(dx, IDC_DEFAULT_TIME, m_defaultTime);
    DDX_Check(dx, IDC_ZERO, m_zero);
}

BOOL CT2CfgEDMDlg::OnInitDialog()
{
    SetCaption(LoadStr(25471, "EDM Settings"));
    SetButtonLayout(2);
    SetButton2(LoadStr(26296, "Close"));
    SetHelpTopic("edm_settings.htm");
    // The first data exchange, run by the base class, attaches the member controls to their
    // windows. The loop and Refresh use those controls, so they have to come after it.
    CT2CfgPage::OnInitDialog();
    for (CPointIdEdit* box : { &m_timeout, &m_minimum, &m_maximum, &m_stdDev, &m_foresight, &m_backsight, &m_rl })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    Refresh();
    return TRUE;
}

void CT2CfgEDMDlg::Refresh()
{
    // Without a window there are no controls to fill, so a call made before the dialog is created
    // does nothing.
    if (m_instrument == nullptr || GetSafeHwnd() == nullptr)
        return;
    CT2Instrument& t2 = *m_instrument;
    // The instrument holds prism offsets in metres and the page shows millimetres with one
    // decimal: 0.0344 m becomes "34.4". Kind 1 is the foresight, 2 the backsight and 3 the RL
    // offset; StoreOffset uses the same numbers.
    m_foresightText = FixedText(t2.GetPrismOffset(1) * 1000.0, 1).c_str();
    m_backsightText = FixedText(t2.GetPrismOffset(2) * 1000.0, 1).c_str();
    m_rlText = FixedText(t2.GetPrismOffset(3) * 1000.0, 1).c_str();

    m_zero = t2.GetTargetMode() == 1 ? TRUE : FALSE;
    // When the prism constant cannot be zeroed, the tick is cleared on the page and locked. This
    // changes the display and writes nothing to the instrument.
    if (t2.CanZeroPrismConstant() == 0) {
        m_zero = FALSE;
        GetDlgItem(IDC_ZERO)->EnableWindow(FALSE);
    } else {
        GetDlgItem(IDC_ZERO)->EnableWindow(TRUE);
    }

    m_mode.ResetContent();
    m_mode.EnableWindow(TRUE);
    // The first empty name ends the list, so mode numbers have to run from 0 without a gap, and at
    // most ten are offered. The loop number is stored as the item's value, and OnModeChange passes
    // it back as the mode.
    for (int i = 0; i < 10; ++i) {
        const CString name = t2.GetEdmModeName(i);
        if (name.IsEmpty())
            break;
        m_mode.AddItem(name, i);
    }
    // With no named modes the list gets one locked entry, so it is not left blank.
    if (m_mode.GetCount() == 0) {
        m_mode.AddItem(LoadStr(25472, "Standard"), 0);
        m_mode.EnableWindow(FALSE);
    }
    // A list of one mode announces it once: the mode handler may run here.
    m_mode.SelectValue(t2.GetCurrentEdmMode(), 1);

    const bool guideLight = t2.HasGuideLight() == 1;
    GetDlgItem(IDC_GUIDE_LIGHT_LABEL)->ShowWindow(guideLight ? SW_SHOW : SW_HIDE);
    m_guideLight.ShowWindow(guideLight ? SW_SHOW : SW_HIDE);
    m_guideLight.ResetContent();
    if (guideLight) {
        // The levels on offer are found by trying to set each one, which changes the instrument's
        // current level. The level in use is therefore read before the loop and put back after it.
        // If level 2 is refused, for example, the list holds just Low and High.
        const int kept = t2.GetGuideLightMode();
        static const struct {
            UINT id;
            const char* text;
        } levels[3] = { { 25473, "Low" }, { 25474, "Medium" }, { 25475, "High" } };
        for (int level = 1; level <= 3; ++level)
            if (t2.SetGuideLightMode(level))
                m_guideLight.AddItem(LoadStr(levels[level - 1].id, levels[level - 1].text), level);
        // A level the model lacks stays at the last level offered.
        t2.SetGuideLightMode(kept);
        // The level is read again instead of using the kept one, because the instrument may not
        // have taken that one back.
        m_guideLight.SelectValue(t2.GetGuideLightMode(), 1);
    }

    // A negative time-out means the default time. The box is then locked and shows the
    // instrument's distance wait, while the stored time-out stays negative.
    if (t2.GetEdmTimeout() < 0) {
        m_timeout.EnableWindow(FALSE);
        m_timeoutText.Format("%d", t2.GetDistanceWait());
        m_defaultTime = TRUE;
    } else {
        m_timeout.EnableWindow(TRUE);
        m_timeoutText.Format("%d", t2.GetEdmTimeout());
        m_defaultTime = FALSE;
    }

    m_minimumText = FormatMetres(t2.GetMeasureLimit(1), 0);
    m_maximumText = FormatMetres(t2.GetMeasureLimit(2), 0);

    // The standard deviation applies to this one model code. For other models the box is emptied
    // and locked, and OnStdDevKillFocus makes the same test before storing.
    if (t2.GetModelCode() == 0x80001) {
        m_stdDevText = GnssFormatMetres(t2.GetMeasureLimit(3));
        m_stdDev.EnableWindow(TRUE);
        m_stdDev.ShowWindow(SW_SHOW);
        GetDlgItem(IDC_REFLECTORLESS)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_STDDEV_LABEL)->ShowWindow(SW_SHOW);
    } else {
        m_stdDevText.Empty();
        m_stdDev.EnableWindow(FALSE);
    }
    // The texts and check marks set above are still just members; this call puts them on the
    // screen, so it has to follow the last of them. A new layout is then requested, since the
    // guide-light row may have appeared or gone.
    UpdateData(FALSE);
    RequestArrange();
    Invalidate();
}

// Do not call Refresh from here: it selects an entry in this list and can run this handler, so the
// two could call each other again. CB_ERR means that nothing is selected.
void CT2CfgEDMDlg::OnModeChange()
{
    const int mode = m_mode.GetSelectedValue();
    if (m_instrument != nullptr && mode != CB_ERR)
        m_instrument->SelectEdmMode(mode);
}

void CT2CfgEDMDlg::OnGuideLightChange()
{
    const int level = m_guideLight.GetSelectedValue();
    if (m_instrument != nullptr && level != CB_ERR)
        m_instrument->SetGuideLightMode(level);
}

// Turns typed millimetres into metres, so "34.4" is stored as 0.0344. The caller must have checked
// the instrument and run UpdateData(TRUE). The text is a reference to a member that Refresh
// rewrites, so it has to be parsed before that call.
void CT2CfgEDMDlg::StoreOffset(int kind, const CString& text)
{
    m_instrument->SetPrismOffset(T2TypedNumber(text) / 1000.0, kind);
    Refresh();
}

void CT2CfgEDMDlg::OnForesightKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    StoreOffset(1, m_foresightText);
}

void CT2CfgEDMDlg::OnBacksightKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    StoreOffset(2, m_backsightText);
}

void CT2CfgEDMDlg::OnRlKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    StoreOffset(3, m_rlText);
}

void CT2CfgEDMDlg::OnDefaultTime()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    // Ticking stores -1, the mark for the default time. Clearing the tick stores the current
    // distance wait as a starting value, so if the wait is 5, the time-out is set to 5 and Refresh
    // opens the box for editing.
    m_instrument->SetEdmTimeout(m_defaultTime ? -1 : m_instrument->GetDistanceWait());
    Refresh();
}

void CT2CfgEDMDlg::OnTimeoutKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    m_instrument->SetEdmTimeout(T2TypedInt(m_timeoutText));
    Refresh();
}

// Kind 1 is the minimum, 2 the maximum and 3 the standard deviation. As in StoreOffset, the caller
// checks the instrument and reads the boxes first, and the text must be used before Refresh
// rewrites it.
void CT2CfgEDMDlg::StoreLimit(int kind, const CString& text)
{
    // An unreadable text (which the parser reports) keeps the limit.
    double metres = m_instrument->GetMeasureLimit(kind);
    GnssParseMetres(text, metres);
    m_instrument->SetMeasureLimit(metres, kind);
    Refresh();
}

void CT2CfgEDMDlg::OnMinimumKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    StoreLimit(1, m_minimumText);
}

void CT2CfgEDMDlg::OnMaximumKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    StoreLimit(2, m_maximumText);
}

void CT2CfgEDMDlg::OnStdDevKillFocus()
{
    if (m_instrument == nullptr || m_instrument->GetModelCode() != 0x80001)
        return;
    UpdateData(TRUE);
    StoreLimit(3, m_stdDevText);
}

void CT2CfgEDMDlg::OnZero()
{
    if (m_instrument == nullptr)
        return;
    // The check box has already toggled itself by the time of the click message, so this reads the
    // new state.
    UpdateData(TRUE);
    m_instrument->SetPrismOffsetApply(m_zero ? 1 : 0);
}

void CT2CfgEDMDlg::ArrangeBody(const CRect& body)
{
    // The meter's lines and the prism offsets side by side on a wide
    // screen, one above the other on a tall one.
    CRect meter = body, offsets = body;
    // A square body counts as tall. On a wide one the second column starts exactly where the first
    // ends, so an odd width loses no pixel: 321 gives 160 and 161.
    const bool wide = body.Width() > body.Height();
    if (wide) {
        meter.right = body.left + body.Width() / 2;
        offsets.left = meter.right;
    } else {
        // The meter table has 8 rows and the offset table 5, so the height is shared 8 to 5 out of
        // 13: a body 260 high gives 160 and 100. Adding or removing a row means changing these
        // numbers too. Multiplying before dividing keeps the rounding loss below one pixel.
        meter.bottom = body.top + body.Height() * 8 / 13;
        offsets.top = meter.bottom;
    }
    ArrangeGnssRows(this, meter, kMeterRows, std::size(kMeterRows), 45);
    ArrangeGnssRows(this, offsets, kOffsetRows, std::size(kOffsetRows), 45);
    const CRect& meterSpan = wide ? meter : body;
    const CRect& offsetSpan = wide ? offsets : body;
    // The group boxes are fitted after the rows are placed, because they are given just their left
    // and right edges and the controls they span. The offsets box ends at the RL row, which leaves
    // the zero check box below it.
    FitGnssGroupBox(this, IDC_REFLECTORLESS, IDC_STDDEV, meterSpan.left + 2, meterSpan.right - 2);
    FitGnssGroupBox(this, IDC_OFFSETS, IDC_RL, offsetSpan.left + 2, offsetSpan.right - 2);
}
