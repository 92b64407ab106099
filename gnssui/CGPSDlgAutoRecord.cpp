/*
 * Edits the three automatic recording values of the current GNSS profile. The profile is the only
 * lasting state: Refresh shows it and enables the box that belongs to the chosen mode, while the
 * mode, distance and time handlers store their value and call Refresh to show the result.
 * OnInitDialog must fetch the store before the first Refresh, which otherwise returns with the
 * list empty.
 */
#include "gnssui/CGPSDlgAutoRecord.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"

namespace {

// Sizes are in dialog units: the fields start at 70 and are 90 wide, so they end at 160 of the 164
// units. The rows stand 16 units apart until OnPaint arranges them.
DialogTemplate MakeAutoRecordTemplate()
{
    DialogTemplate t;
    t.id = CGPSDlgAutoRecord::IDD;
    t.cx = 164;
    t.cy = 80;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Interval Mode", CGPSDlgAutoRecord::IDC_MODE_LABEL, 5, 8, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgAutoRecord::IDC_MODE, 70, 6, 90, 60,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "Distance Interval", CGPSDlgAutoRecord::IDC_DISTANCE_LABEL, 5, 24, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgAutoRecord::IDC_DISTANCE, 70, 22, 90, 13, edit);
    t.AddItem("Static", "Time Interval", CGPSDlgAutoRecord::IDC_TIME_LABEL, 5, 40, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgAutoRecord::IDC_TIME, 70, 38, 90, 13, edit);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAutoRecordTemplate);

const GnssDialogRow kAutoRecordRows[] = {
    { CGPSDlgAutoRecord::IDC_MODE_LABEL, CGPSDlgAutoRecord::IDC_MODE },
    { CGPSDlgAutoRecord::IDC_DISTANCE_LABEL, CGPSDlgAutoRecord::IDC_DISTANCE },
    { CGPSDlgAutoRecord::IDC_TIME_LABEL, CGPSDlgAutoRecord::IDC_TIME },
};

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgAutoRecord, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgAutoRecord::IDC_MODE, OnModeChange)
ON_EN_KILLFOCUS(CGPSDlgAutoRecord::IDC_DISTANCE, OnDistanceKillFocus)
ON_EN_KILLFOCUS(CGPSDlgAutoRecord::IDC_TIME, OnTimeKillFocus)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgAutoRecord::CGPSDlgAutoRecord(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CGPSDlgAutoRecord::~CGPSDlgAutoRecord() = default;

void CGPSDlgAutoRecord::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MODE, m_mode);
    DDX_Control(dx, IDC_TIME, m_time);
    DDX_Control(dx, IDC_DISTANCE, m_distance);
    DDX_Text(dx, IDC_TIME, m_timeText);
    DDX_Text(dx, IDC_DISTANCE, m_distanceText);
}

BOOL CGPSDlgAutoRecord::OnInitDialog()
{
    SetCaption("Auto Recording");
    SetButtonLayout(2);
    SetButton2(m_textClose, IconCancel);
    // Close takes what the boxes hold: Escape must not press it.
    SetButton2Acts();
    SetHelpTopic("GPS_Auto_Recording.htm");
    CXGDialog::OnInitDialog();
    // The boxes can take their key pad only after the base OnInitDialog, whose data exchange
    // attaches them to their windows.
    m_distance.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_time.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_store = GnssUiProfileStore();
    Refresh();
    return TRUE;
}

void CGPSDlgAutoRecord::Refresh()
{
    if (m_store == nullptr || GetSafeHwnd() == nullptr)
        return;
    const GnssProfile& p = m_store->GetProfile();
    m_mode.ResetContent();
    m_mode.AddItem(LoadStr(27031, "Distance"), 1);
    m_mode.AddItem(LoadStr(27032, "Time"), 0);
    m_mode.SelectValue(p.AutoRecordMode, 1);
    // The list's selection decides which box is enabled, so the open box agrees with the mode on
    // show. Value 1 opens the distance box and shuts the time box; value 0 does the reverse.
    const bool byDistance = m_mode.GetSelectedValue() == 1;
    m_distance.EnableWindow(byDistance);
    m_time.EnableWindow(!byDistance);
    m_distanceText = GnssFormatMetres(p.AutoRecordDistance);
    // The unit is part of the text: 5 shows as "5s". OnTimeKillFocus therefore has to read a
    // number followed by a letter.
    m_timeText.Format("%ds", p.AutoRecordTime);
    UpdateData(FALSE);
}

void CGPSDlgAutoRecord::OnModeChange()
{
    const int value = m_mode.GetSelectedValue();
    // CB_ERR means that nothing is selected; it is not a mode and must not reach the profile.
    if (m_store != nullptr && value != CB_ERR)
        m_store->GetProfile().AutoRecordMode = value;
    Refresh();
}

void CGPSDlgAutoRecord::OnDistanceKillFocus()
{
    if (m_store == nullptr || !UpdateData(TRUE))
        return;
    // The profile's own field is handed to the parser as its target, so no separate store step
    // follows. Refresh then shows the value in the standard form.
    GnssParseMetres(m_distanceText, m_store->GetProfile().AutoRecordDistance);
    Refresh();
}

void CGPSDlgAutoRecord::OnTimeKillFocus()
{
    if (m_store == nullptr || !UpdateData(TRUE))
        return;
    // The cast drops a fraction instead of rounding: a parsed 7.9 is stored as 7.
    m_store->GetProfile().AutoRecordTime = static_cast<int>(CUnitsSettings::ParseLeadingNumber(m_timeText));
    Refresh();
}

void CGPSDlgAutoRecord::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        ArrangeGnssRows(this, body, kAutoRecordRows, std::size(kAutoRecordRows), 50);
    }
    // The default handling validates the painted area, so it must run whether or not the rows were
    // arranged.
    Default();
}
