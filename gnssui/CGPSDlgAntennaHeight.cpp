/*
 * Edits the antenna part of the current GNSS profile. The boxes are only a view: Refresh copies
 * the profile into them, and the edit handlers write one change to the profile, directly or
 * through the store, and call Refresh again so that the boxes show what was stored. OnInitDialog
 * fetches the store; without it the edit handlers do nothing. OnPaint lays out the rows when an
 * arrangement is requested.
 */
#include "gnssui/CGPSDlgAntennaHeight.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"

#include <cstring>

namespace {

// Both orientations share the items and their places, in dialog units; the captions differ, and
// the frame gets the orientation. OnPaint moves the rows later, so these places are only the
// start.
DialogTemplate MakeAntennaTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Model", CGPSDlgAntennaHeight::IDC_MODEL_LABEL, 5, 8, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgAntennaHeight::IDC_MODEL, 70, 6, 90, 120,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "Measured Height", CGPSDlgAntennaHeight::IDC_HEIGHT_LABEL, 5, 24, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgAntennaHeight::IDC_HEIGHT, 70, 22, 90, 13, edit);
    // The portrait caption breaks into two lines, so this label is 16 units high where the others
    // have 8.
    t.AddItem("Static", landscape ? "Measure Point" : "Measure\nPoint",
        CGPSDlgAntennaHeight::IDC_MEASURE_POINT_LABEL, 5, 40, 60, 16, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgAntennaHeight::IDC_MEASURE_POINT, 70, 38, 90, 13, edit);
    t.AddItem("Button", "Offsets", CGPSDlgAntennaHeight::IDC_OFFSETS, 2, 56, 160, 60, BS_GROUPBOX);
    t.AddItem("Static", landscape ? "ARP to APC (L1) Offset - Vertical" : "ARP to APC (L1) - Vert",
        CGPSDlgAntennaHeight::IDC_L1_LABEL, 5, 68, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgAntennaHeight::IDC_L1, 70, 66, 90, 13, edit);
    t.AddItem("Static", landscape ? "Measure Point to ARP Offset - Horizontal" : "Measure Point to ARP - Horz",
        CGPSDlgAntennaHeight::IDC_HORZ_LABEL, 5, 84, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgAntennaHeight::IDC_HORZ, 70, 82, 90, 13, edit);
    t.AddItem("Static", landscape ? "Measure Point to ARP Offset - Vertical" : "Measure Point to ARP - Vert",
        CGPSDlgAntennaHeight::IDC_VERT_LABEL, 5, 100, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CGPSDlgAntennaHeight::IDC_VERT, 70, 98, 90, 13, edit);
    return t;
}
DialogTemplate MakeAntennaLandscape() { return MakeAntennaTemplate(CGPSDlgAntennaHeight::IDD_LANDSCAPE, true); }
DialogTemplate MakeAntennaPortrait() { return MakeAntennaTemplate(CGPSDlgAntennaHeight::IDD_PORTRAIT, false); }
KW_REGISTER_DIALOG_TEMPLATE(MakeAntennaLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeAntennaPortrait);

// The 0 marks a row without a field: the group box stands alone here, and OnPaint fits it round
// the offset rows afterwards.
const GnssDialogRow kAntennaHeightRows[] = {
    { CGPSDlgAntennaHeight::IDC_MODEL_LABEL, CGPSDlgAntennaHeight::IDC_MODEL },
    { CGPSDlgAntennaHeight::IDC_HEIGHT_LABEL, CGPSDlgAntennaHeight::IDC_HEIGHT },
    { CGPSDlgAntennaHeight::IDC_MEASURE_POINT_LABEL, CGPSDlgAntennaHeight::IDC_MEASURE_POINT },
    { CGPSDlgAntennaHeight::IDC_OFFSETS, 0 },
    { CGPSDlgAntennaHeight::IDC_L1_LABEL, CGPSDlgAntennaHeight::IDC_L1 },
    { CGPSDlgAntennaHeight::IDC_HORZ_LABEL, CGPSDlgAntennaHeight::IDC_HORZ },
    { CGPSDlgAntennaHeight::IDC_VERT_LABEL, CGPSDlgAntennaHeight::IDC_VERT },
};

CString Millimetres(double value)
{
    return CString(FixedText(value, 1) + "mm");
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgAntennaHeight, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgAntennaHeight::IDC_MODEL, OnModelChange)
ON_EN_KILLFOCUS(CGPSDlgAntennaHeight::IDC_HEIGHT, OnHeightKillFocus)
ON_EN_KILLFOCUS(CGPSDlgAntennaHeight::IDC_MEASURE_POINT, OnMeasurePointKillFocus)
ON_EN_KILLFOCUS(CGPSDlgAntennaHeight::IDC_L1, OnL1KillFocus)
ON_EN_KILLFOCUS(CGPSDlgAntennaHeight::IDC_HORZ, OnHorzKillFocus)
ON_EN_KILLFOCUS(CGPSDlgAntennaHeight::IDC_VERT, OnVertKillFocus)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgAntennaHeight::CGPSDlgAntennaHeight(CWnd* parent)
    : CXGDialog(GnssUiLandscape() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
}

CGPSDlgAntennaHeight::~CGPSDlgAntennaHeight() = default;

// The flag must be set before the base call, because OnInitDialog runs inside it and Refresh reads
// the flag there. A DoModal without an argument keeps the last value, 0 at first.
int CGPSDlgAntennaHeight::DoModal(int locked)
{
    m_locked = locked;
    return CXGDialog::DoModal();
}

void CGPSDlgAntennaHeight::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // DDX_Control attaches a member to its control on the first pass; DDX_Text copies on every
    // UpdateData, box to string for TRUE and string to box for FALSE.
    DDX_Control(dx, IDC_MODEL, m_model);
    DDX_Control(dx, IDC_HEIGHT, m_height);
    DDX_Control(dx, IDC_MEASURE_POINT, m_measurePoint);
    DDX_Control(dx, IDC_L1, m_l1);
    DDX_Control(dx, IDC_HORZ, m_horz);
    DDX_Control(dx, IDC_VERT, m_vert);
    DDX_Text(dx, IDC_HEIGHT, m_heightText);
    DDX_Text(dx, IDC_MEASURE_POINT, m_measurePointText);
    DDX_Text(dx, IDC_L1, m_l1Text);
    DDX_Text(dx, IDC_HORZ, m_horzText);
    DDX_Text(dx, IDC_VERT, m_vertText);
}

BOOL CGPSDlgAntennaHeight::OnInitDialog()
{
    SetCaption(LoadStr(27109, "Antenna Height"));
    SetButtonLayout(2);
    SetButton2(m_textClose, IconCancel);
    // Close takes what the boxes hold: Escape must not press it.
    SetButton2Acts();
    SetHelpTopic("gps_antenna_configuration.htm");
    CXGDialog::OnInitDialog();
    // These calls need the controls attached, which the data exchange in the base OnInitDialog has
    // done by now.
    for (CPointIdEdit* box : { &m_vert, &m_horz, &m_l1, &m_measurePoint, &m_height })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_measurePoint.SetLimitText(kMeasurePointLength);
    m_store = GnssUiProfileStore();
    Refresh();
    return TRUE;
}

void CGPSDlgAntennaHeight::Refresh()
{
    if (m_store == nullptr || GetSafeHwnd() == nullptr)
        return;
    GnssProfile& p = m_store->GetProfile();
    const GnssModelRow& model = m_store->GetCurrentProfile()->Model;
    m_model.ResetContent();
    int selected = -1;
    bool userDefined = false;
    for (int r = 0; r < m_store->GetAntennaCount(); ++r) {
        const GnssAntennaRow* row = m_store->GetAntenna(r);
        // Kind 1 rows are listed for every make, the others only if the first five characters of
        // the make agree with the profile's model: "ABCDE One" and "ABCDE Two" count as the same
        // make.
        if (row->Kind != 1 && strncmp(row->Make, model.Make, 5) != 0)
            continue;
        m_model.AddItem(row->Model, r);
        // The combo box has no CBS_SORT style, so the entry just added is the last one and its
        // position is the count less one. With duplicate names the first match stays selected.
        if (selected < 0 && strcmp(row->Model, p.AntennaModel) == 0)
            selected = m_model.GetCount() - 1;
    }
    m_model.SetCurSel(selected >= 0 ? selected : 0);
    // The selected value is the store's row number given to AddItem, not the position in the
    // filtered list. A negative value means no antenna, and the boxes below then stay read-only.
    const int row = m_model.GetSelectedValue();
    if (const GnssAntennaRow* antenna = row >= 0 ? m_store->GetAntenna(row) : nullptr)
        userDefined = antenna->Kind == 1;

    m_heightText = GnssFormatMetres(p.AntennaHeight);
    m_measurePointText = p.AntennaDesc;
    m_l1Text = Millimetres(p.AntennaAPCL1);
    m_horzText = Millimetres(p.AntennaARPHorz);
    m_vertText = Millimetres(p.AntennaARPVert);
    // Kind 1 with m_locked 0 opens the four boxes; Kind 1 with m_locked 1, or another kind with
    // either value, keeps them read-only. The height can be edited in all these cases.
    const BOOL readOnly = userDefined && m_locked == 0 ? FALSE : TRUE;
    for (CPointIdEdit* box : { &m_measurePoint, &m_l1, &m_horz, &m_vert })
        box->SetReadOnly(readOnly);
    m_height.SetReadOnly(FALSE);
    // This comes last because it puts the strings set above into the boxes.
    UpdateData(FALSE);
}

void CGPSDlgAntennaHeight::OnModelChange()
{
    if (m_store == nullptr)
        return;
    const int row = m_model.GetSelectedValue();
    const GnssAntennaRow* antenna = row >= 0 ? m_store->GetAntenna(row) : nullptr;
    if (antenna == nullptr)
        return;
    GnssProfile& p = m_store->GetProfile();
    GnssSetText(p.AntennaModel, antenna->Model);
    // A listed antenna brings its own offsets and measure point, which replace those in the
    // profile. For Kind 1 the present values stay as a starting point, and Refresh opens their
    // boxes unless the dialog is locked.
    if (antenna->Kind != 1) {
        m_store->SetAntennaOffsets(antenna->L1PhaseCentre, antenna->MeasureToArpHorz, antenna->MeasureToArpVert);
        GnssSetText(p.AntennaDesc, antenna->MeasurePoint);
    }
    Refresh();
}

void CGPSDlgAntennaHeight::OnHeightKillFocus()
{
    if (m_store == nullptr || !UpdateData(TRUE))
        return;
    double metres = m_store->GetProfile().AntennaHeight;
    // The box shows the height rounded (in feet, too): left unedited, the
    // height stays as it was measured.
    if (!CPointIdEdit::IsEdited(GetDlgItem(IDC_HEIGHT), GnssFormatMetres(metres)))
        return;
    // The variable already holds the stored height, so if the parser leaves it alone, the same
    // height is written back.
    GnssParseMetres(m_heightText, metres);
    m_store->SetAntennaHeight(metres);
    Refresh();
}

void CGPSDlgAntennaHeight::OnMeasurePointKillFocus()
{
    if (m_store == nullptr || !UpdateData(TRUE))
        return;
    GnssSetText(m_store->GetProfile().AntennaDesc, m_measurePointText);
    Refresh();
}

// Shared by the three offset handlers, which call UpdateData first so that the text is current.
// SetAntennaOffsets takes all three offsets together, so the field is replaced in a copy of the
// profile and the other two go back unchanged. Refresh runs even when nothing was stored, which
// puts the old value back in the box.
void CGPSDlgAntennaHeight::StoreMillimetres(double GnssProfile::*field, const CString& text)
{
    if (CUnitsSettings* units = GnssUiUnits()) {
        const double value
            = units->ParseDistance(text, CUnitsSettings::kUnitMillimetre, CUnitsSettings::kUnitMillimetre);
        if (value != cogo_no_value) {
            GnssProfile offsets = m_store->GetProfile();
            offsets.*field = value;
            m_store->SetAntennaOffsets(offsets.AntennaAPCL1, offsets.AntennaARPHorz, offsets.AntennaARPVert);
        }
    }
    Refresh();
}

void CGPSDlgAntennaHeight::OnL1KillFocus()
{
    if (m_store != nullptr && UpdateData(TRUE))
        StoreMillimetres(&GnssProfile::AntennaAPCL1, m_l1Text);
}

void CGPSDlgAntennaHeight::OnHorzKillFocus()
{
    if (m_store != nullptr && UpdateData(TRUE))
        StoreMillimetres(&GnssProfile::AntennaARPHorz, m_horzText);
}

void CGPSDlgAntennaHeight::OnVertKillFocus()
{
    if (m_store != nullptr && UpdateData(TRUE))
        StoreMillimetres(&GnssProfile::AntennaARPVert, m_vertText);
}

// The edits are already in the profile, so there is nothing to save or undo here. The receiver
// gets its antenna set-up before the base class ends the dialog; with none connected that step is
// skipped.
void CGPSDlgAntennaHeight::OnCancel()
{
    if (CGnssReceiver* receiver = GnssUiConnectedReceiver())
        receiver->SetAntenna();
    CXGDialog::OnCancel();
}

void CGPSDlgAntennaHeight::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        // The offset captions are long: they take the larger share.
        ArrangeGnssRows(this, body, kAntennaHeightRows, std::size(kAntennaHeightRows), 57);
        // The group box holds the three offset lines.
        FitGnssGroupBox(this, IDC_OFFSETS, IDC_VERT_LABEL, body.left + 1, body.right - 1);
    }
    // Default passes the message to the window procedure, which validates the painted area;
    // without that Windows would keep sending WM_PAINT.
    Default();
}
