/*
 * Turns three typed distances and their side choices into signed forward, right and up offsets
 * measured along the instrument's line of sight. While the dialog is open the three numbers stay
 * unsigned, and the side and viewpoint flags carry the direction. A box losing the focus, or a
 * pressed button, first reads the boxes into the numbers and then redraws everything from them.
 * OnOK reads a last time, applies the signs and sets a flag that stops further reading, so the
 * getters give signed values from then on. The object can be opened repeatedly, so OnInitDialog
 * clears the numbers and that flag.
 */
#include "measure/CDistOffsetDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>

namespace {

DialogTemplate MakeDistOffsetTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDistOffsetDlg::IDD);
    t.cx = 171;
    t.cy = 132;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // WS_GROUP starts the radio group, and the second button, without it, belongs to the same
    // group; this is how the automatic radio buttons clear each other.
    t.AddItem("Button", "Offsets viewed from the instrument", CDistOffsetDlg::IdFromInstrument, 6, 16, 160, 10,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Offsets viewed from the prism", CDistOffsetDlg::IdFromPrism, 6, 28, 160, 10,
        BS_AUTORADIOBUTTON);
    const struct {
        const char* label;
        UINT button;
        UINT box;
    } rows[] = { { "Forward Offset", CDistOffsetDlg::IdForwardSide, CDistOffsetDlg::IdForward },
        { "Right Offset", CDistOffsetDlg::IdRightSide, CDistOffsetDlg::IdRight },
        { "Up Offset", CDistOffsetDlg::IdUpSide, CDistOffsetDlg::IdUp } };
    // Rows are 18 units apart: the buttons land at y = 42, 60 and 78, the boxes one unit lower,
    // and the closing text at 96 + 2 = 98.
    int y = 42;
    for (const auto& row : rows) {
        t.AddItem("Button", row.label, row.button, 6, y, 76, 15, BS_PUSHBUTTON | WS_TABSTOP);
        t.AddItem("Edit", "0", row.box, 86, y + 1, 78, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        y += 18;
    }
    t.AddItem("Static", "All distances are with respect to the horizontal plane.", static_cast<UINT>(-1), 6, y + 2,
        160, 20, 0);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDistOffsetTemplate);

} // namespace

// Boxes are read when they lose the focus, not on each keystroke, so a half-typed number is not
// parsed.
BEGIN_MESSAGE_MAP(CDistOffsetDlg, CXGDialog)
ON_EN_KILLFOCUS(CDistOffsetDlg::IdForward, OnForwardChanged)
ON_EN_KILLFOCUS(CDistOffsetDlg::IdRight, OnRightChanged)
ON_EN_KILLFOCUS(CDistOffsetDlg::IdUp, OnUpChanged)
ON_BN_CLICKED(CDistOffsetDlg::IdRightSide, OnRightSide)
ON_BN_CLICKED(CDistOffsetDlg::IdForwardSide, OnForwardSide)
ON_BN_CLICKED(CDistOffsetDlg::IdUpSide, OnUpSide)
ON_BN_CLICKED(CDistOffsetDlg::IdFromInstrument, OnFromInstrument)
ON_BN_CLICKED(CDistOffsetDlg::IdFromPrism, OnFromPrism)
END_MESSAGE_MAP()

CDistOffsetDlg::CDistOffsetDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CDistOffsetDlg::~CDistOffsetDlg() = default;

// Exchanges text alone; turning it into numbers is left to ReadOffset, which can then keep the old
// number when the text is no distance.
void CDistOffsetDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdForward, m_forwardText);
    DDX_Text(dx, IdRight, m_rightText);
    DDX_Text(dx, IdUp, m_upText);
}

BOOL CDistOffsetDlg::OnInitDialog()
{
    SetCaption(LoadStr(20962, "Distance Offsets"));
    SetButton1(LoadStr(20963, "Store Point"));
    SetHelpTopic("measurement_mode_distance_offset.htm");
    CXGDialog::OnInitDialog();
    m_upBox.SubclassDlgItem(IdUp, this);
    m_rightBox.SubclassDlgItem(IdRight, this);
    m_forwardBox.SubclassDlgItem(IdForward, this);
    m_rightButton.SubclassDlgItem(IdRightSide, this);
    m_forwardButton.SubclassDlgItem(IdForwardSide, this);
    m_upButton.SubclassDlgItem(IdUpSide, this);
    m_rightButton.Configure(this, IdRightSide, 0, LoadStr(20964, "Perpendicular Offset"), FALSE, FALSE, 0, FALSE);
    m_forwardButton.Configure(this, IdForwardSide, 0, LoadStr(20965, "Horizontal Offset"), FALSE, FALSE, 0, FALSE);
    m_upButton.Configure(this, IdUpSide, 0, LoadStr(20966, "Vertical Offset"), FALSE, FALSE, 0, FALSE);
    CKestrelwickApp* app = GetApp();
    // The viewpoint comes from the instrument profile, where OnOK stored it: 0 selects the prism,
    // while any other value, or no application object, selects the instrument.
    m_fromInstrument = app != nullptr && app->GetInstrument()->GetCurrentProfile().UserAtInstrument == 0 ? 0 : 1;
    // Each opening starts from no offsets; the sides carry over.
    m_forward = m_right = m_up = 0.0;
    // Without this reset a second opening would still count as signed, and ReadOffset would ignore
    // whatever is typed.
    m_signed = 0;
    for (CPointIdEdit* box : { &m_forwardBox, &m_rightBox, &m_upBox })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    UpdateControls();
    m_forwardBox.SetFocus();
    m_forwardBox.SetSel(0, -1);
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
    // focus away from the forward box.
    return FALSE;
}

// Redraws the texts, radio buttons and side labels from the members. The final UpdateData(FALSE)
// overwrites all three boxes, so handlers must read typed text before calling this.
void CDistOffsetDlg::UpdateControls()
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        m_forwardText = units->FormatDistance(m_forward, 0, 0, 0, -1);
        m_rightText = units->FormatDistance(m_right, 0, 0, 0, -1);
        m_upText = units->FormatDistance(m_up, 0, 0, 0, -1);
    }
    CheckRadioButton(IdFromInstrument, IdFromPrism, m_fromInstrument == 1 ? IdFromInstrument : IdFromPrism);
    m_rightButton.SetWindowText(m_rightSide == 1 ? LoadStr(20967, "Right Offset") : LoadStr(20968, "Left Offset"));
    m_forwardButton.SetWindowText(
        m_forwardSide == 1 ? LoadStr(20969, "Forward Offset") : LoadStr(20970, "Back Offset"));
    m_upButton.SetWindowText(m_upSide == 1 ? LoadStr(20971, "Up Offset") : LoadStr(20972, "Down Offset"));
    UpdateData(FALSE);
}

void CDistOffsetDlg::ReadOffset(UINT id)
{
    // Once "Store Point" signed the offsets, the boxes losing the focus as
    // the dialog closes must not read them back unsigned.
    if (m_signed == 1)
        return;
    // A reference, so the result lands in the member itself; any id other than IdForward or
    // IdRight means the up offset.
    double& offset = id == IdForward ? m_forward : id == IdRight ? m_right : m_up;
    CUnitsSettings* units = GetAppUnitsSettings();
    // A box left unedited shows the offset rounded to the display
    // precision: the offset stays as it was typed.
    if (units != nullptr && !CPointIdEdit::IsEdited(GetDlgItem(id), units->FormatDistance(offset, 0, 0, 0, -1)))
        return;
    // This refreshes all three strings, but just the one belonging to id is parsed below.
    UpdateData(TRUE);
    const CString& text = id == IdForward ? m_forwardText : id == IdRight ? m_rightText : m_upText;
    // Without units settings the leading number is taken as it stands. A typed -2.5 is kept as
    // 2.5, and with the side on "Left Offset" it still ends as 2.5 to the left.
    const double value = units != nullptr ? units->ParseDistance(text, 0, 0) : CUnitsSettings::ParseLeadingNumber(text);
    // An empty box reads 0; text that is no distance keeps the offset the box
    // had (the parser has said why). The side buttons alone give the sign.
    if (std::isfinite(value) && cogo_is_valid(value))
        offset = std::fabs(value);
}

void CDistOffsetDlg::ReadAllOffsets()
{
    ReadOffset(IdForward);
    ReadOffset(IdRight);
    ReadOffset(IdUp);
}

void CDistOffsetDlg::OnForwardChanged()
{
    ReadOffset(IdForward);
    UpdateControls();
}

void CDistOffsetDlg::OnRightChanged()
{
    ReadOffset(IdRight);
    UpdateControls();
}

void CDistOffsetDlg::OnUpChanged()
{
    ReadOffset(IdUp);
    UpdateControls();
}

void CDistOffsetDlg::OnRightSide()
{
    ReadAllOffsets();
    // Flips the direction alone; the amount stays unsigned until OnOK.
    m_rightSide = m_rightSide == 1 ? 0 : 1;
    UpdateControls();
}

void CDistOffsetDlg::OnForwardSide()
{
    ReadAllOffsets();
    m_forwardSide = m_forwardSide == 1 ? 0 : 1;
    UpdateControls();
}

void CDistOffsetDlg::OnUpSide()
{
    ReadAllOffsets();
    m_upSide = m_upSide == 1 ? 0 : 1;
    UpdateControls();
}

void CDistOffsetDlg::OnFromInstrument()
{
    ReadAllOffsets();
    // Switching the viewpoint changes neither amounts nor side labels; it takes effect when OnOK
    // applies the signs.
    m_fromInstrument = 1;
    UpdateControls();
}

void CDistOffsetDlg::OnFromPrism()
{
    ReadAllOffsets();
    m_fromInstrument = 0;
    UpdateControls();
}

void CDistOffsetDlg::OnOK()
{
    // A value typed and stored without leaving its box counts too.
    ReadAllOffsets();
    if (m_forwardSide == 0)
        m_forward = -m_forward;
    if (m_rightSide == 0)
        m_right = -m_right;
    if (m_upSide == 0)
        m_up = -m_up;
    // Someone at the prism facing the instrument has forward and right reversed, while up stays
    // the same. For example, 2 back and 1 right seen from the prism become -2 and 1 above, then 2
    // and -1 here: 2 beyond the prism and 1 left of the sight.
    if (m_fromInstrument == 0) {
        m_forward = -m_forward;
        m_right = -m_right;
    }
    m_signed = 1;
    // Saves the viewpoint in the current profile, from which the next opening takes its starting
    // choice.
    if (CKestrelwickApp* app = GetApp()) {
        CT2Instrument* instrument = app->GetInstrument();
        instrument->GetCurrentProfile().UserAtInstrument = m_fromInstrument;
        instrument->StoreCurrentProfile();
        app->SaveSettings();
    }
    CXGDialog::OnOK();
}
