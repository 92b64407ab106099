/*
 * Turns the instrument from two typed angles, by quarter turns, or over to the opposite face.
 * Leaving a box parses its text into a stored angle in decimal degrees, and the boxes are then
 * rewritten from the stored angles. The move buttons send those stored angles, not the box text,
 * so the kill-focus handlers have to run first. An angle without a value shows as an empty box and
 * gets a fallback at the moment of the move. The instrument pointer is fetched when the dialog
 * opens and may be null, so each turn handler checks it.
 */
#include "totalstation/CT2SetAngleDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "ui/PointIdEdit.h"

namespace {

// The two labels share the ID -1 because nothing looks them up. The edits and buttons need the
// class's own IDs, by which the message map and SubclassDlgItem find them.
DialogTemplate MakeSetAngleTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CT2SetAngleDlg::IDD);
    t.cx = 160;
    t.cy = 120;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Horz Angle", static_cast<UINT>(-1), 6, 18, 44, 10, 0);
    t.AddItem("Edit", "", CT2SetAngleDlg::IdHorz, 52, 16, 56, 13, edit);
    t.AddItem("Static", "Vert Angle", static_cast<UINT>(-1), 6, 34, 44, 10, 0);
    t.AddItem("Edit", "", CT2SetAngleDlg::IdVert, 52, 32, 56, 13, edit);
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    t.AddItem("Button", "Move Absolute", CT2SetAngleDlg::IdMoveAbsolute, 6, 50, 72, 16, button);
    t.AddItem("Button", "Move Relative", CT2SetAngleDlg::IdMoveRelative, 82, 50, 72, 16, button);
    t.AddItem("Button", "Turn 90 Left", CT2SetAngleDlg::IdTurnLeft, 6, 70, 72, 16, button);
    t.AddItem("Button", "Turn 90 Right", CT2SetAngleDlg::IdTurnRight, 82, 70, 72, 16, button);
    t.AddItem("Button", "Flip Scope", CT2SetAngleDlg::IdFlipScope, 6, 90, 148, 16, button);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSetAngleTemplate);

// A horizontal angle without a value turns to the circle's zero, a vertical
// one to the horizon.
double OrDefault(double angle, double fallback)
{
    return cogo_is_valid(angle) ? angle : fallback;
}

} // namespace

BEGIN_MESSAGE_MAP(CT2SetAngleDlg, CXGDialog)
ON_BN_CLICKED(IdMoveAbsolute, OnMoveAbsolute)
ON_BN_CLICKED(IdMoveRelative, OnMoveRelative)
ON_BN_CLICKED(IdTurnRight, OnTurnRight)
ON_BN_CLICKED(IdTurnLeft, OnTurnLeft)
ON_BN_CLICKED(IdFlipScope, OnFlipScope)
ON_EN_KILLFOCUS(IdHorz, OnHorzKillFocus)
ON_EN_KILLFOCUS(IdVert, OnVertKillFocus)
END_MESSAGE_MAP()

CT2SetAngleDlg::CT2SetAngleDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CT2SetAngleDlg::OnInitDialog()
{
    SetCaption(LoadStr(25649, "Set Angle"));
    SetButtonLayout(2);
    SetHelpTopic("set_angle.htm");
    CXGDialog::OnInitDialog();
    CKestrelwickApp* app = GetApp();
    m_instrument = app != nullptr ? app->GetInstrument() : nullptr;
    // One row for each button. A null tooltip is passed on to Configure as null, and a null text
    // leaves the caption that the template gave.
    struct Button {
        CToolButton* button;
        UINT id;
        UINT tooltipId;
        const char* tooltip;
        UINT textId;
        const char* text;
    };
    const Button buttons[] = {
        { &m_moveAbsolute, IdMoveAbsolute, 25651, "Turn Instrument (Absolute)", 0, nullptr },
        { &m_moveRelative, IdMoveRelative, 25652, "Turn Instrument (Relative)", 0, nullptr },
        { &m_flipScope, IdFlipScope, 0, nullptr, 0, nullptr },
        { &m_turnRight, IdTurnRight, 0, nullptr, 25653, "Turn +90\xB0" },
        { &m_turnLeft, IdTurnLeft, 0, nullptr, 25654, "Turn -90\xB0" },
    };
    for (const Button& b : buttons) {
        // A control that already has a window handle is attached, and subclassing it a second time
        // is not allowed.
        if (b.button->GetSafeHwnd() == nullptr)
            b.button->SubclassDlgItem(b.id, this);
        // Held in a local so that the character pointer passed to Configure stays valid for the
        // whole call.
        const CString tooltip = b.tooltip != nullptr ? LoadStr(b.tooltipId, b.tooltip) : CString();
        b.button->Configure(this, b.id, 0, b.tooltip != nullptr ? static_cast<const char*>(tooltip) : nullptr, FALSE,
            TRUE, 12, FALSE);
        if (b.text != nullptr)
            b.button->SetWindowText(LoadStr(b.textId, b.text));
    }
    for (CPointIdEdit* edit : { &m_horzEdit, &m_vertEdit }) {
        if (edit->GetSafeHwnd() == nullptr)
            edit->SubclassDlgItem(edit == &m_horzEdit ? IdHorz : IdVert, this);
        edit->SetActions(CPointIdEdit::ActionKeyPad, this);
    }
    // Without a connected instrument that can turn, the dialog still opens, but its buttons and
    // boxes are disabled.
    const bool canTurn = m_instrument != nullptr && m_instrument->IsConnected() == 1 && m_instrument->CanTurn() == 1;
    if (!canTurn) {
        for (CWnd* control : std::initializer_list<CWnd*> { &m_moveAbsolute, &m_moveRelative, &m_turnRight,
                 &m_turnLeft, &m_flipScope, &m_horzEdit, &m_vertEdit })
            control->EnableWindow(FALSE);
    }
    UpdateTexts();
    return TRUE;
}

BOOL CT2SetAngleDlg::DestroyWindow()
{
    // The fonts are released while the button windows still exist, before the base class destroys
    // them.
    m_moveAbsolute.ReleaseFont();
    m_moveRelative.ReleaseFont();
    return CXGDialog::DestroyWindow();
}

// Moves only text between the boxes and the strings. Conversion to and from angles is left to
// ReadAngle and UpdateTexts, so calling UpdateData alone never changes a stored angle.
void CT2SetAngleDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdHorz, m_horzText);
    DDX_Text(dx, IdVert, m_vertText);
}

// Rewrites both boxes, not just the one that was left. Text that has not yet been read into its
// angle is lost here, so ReadAngle stores the new value before it calls this.
void CT2SetAngleDlg::UpdateTexts()
{
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    m_horzText.Empty();
    m_vertText.Empty();
    if (units != nullptr && cogo_is_valid(m_typedHorzAngle))
        m_horzText = units->FormatAngle(m_typedHorzAngle, 1, 0, 0, -1);
    if (units != nullptr && cogo_is_valid(m_typedVertAngle))
        m_vertText = units->FormatAngle(m_typedVertAngle, 1, 0, 0, -1);
    UpdateData(FALSE);
}

// Stores the parsed text in `angle`, then refreshes the boxes, so that accepted input reappears in
// the display format and rejected input leaves its box empty.
void CT2SetAngleDlg::ReadAngle(const CString& text, double* angle)
{
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    if (text.IsEmpty() || units == nullptr) {
        *angle = -99999999.0;
    } else {
        // Text that is no angle leaves no value rather than a wild turn.
        const double value = units->ParseAngle(text, 0, 0);
        *angle = cogo_is_valid(value) ? value : -99999999.0;
    }
    // `text` refers to one of the member strings that this call empties and refills, so it must
    // not be read after this point.
    UpdateTexts();
}

bool CT2SetAngleDlg::BoxEdited(UINT id, double angle) const
{
    // The box shows the typed angle rounded to the display precision: left
    // unedited, the angle stays as it was typed.
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    // The arguments have to match those in UpdateTexts. With another format an untouched box would
    // count as edited, and its angle would be replaced by the rounded one.
    const CString shown
        = units != nullptr && cogo_is_valid(angle) ? units->FormatAngle(angle, 1, 0, 0, -1) : CString();
    return CPointIdEdit::IsEdited(GetDlgItem(static_cast<int>(id)), shown);
}

void CT2SetAngleDlg::OnHorzKillFocus()
{
    if (!BoxEdited(IdHorz, m_typedHorzAngle))
        return;
    // This reads both boxes, but only the horizontal text is parsed. The vertical string is
    // rebuilt from its stored angle in UpdateTexts.
    UpdateData(TRUE);
    ReadAngle(m_horzText, &m_typedHorzAngle);
}

void CT2SetAngleDlg::OnVertKillFocus()
{
    if (!BoxEdited(IdVert, m_typedVertAngle))
        return;
    UpdateData(TRUE);
    ReadAngle(m_vertText, &m_typedVertAngle);
}

void CT2SetAngleDlg::OnMoveAbsolute()
{
    // Repaints the button at once, since its normal paint message may not be handled until the
    // turn call returns.
    m_moveAbsolute.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (m_instrument != nullptr)
        m_instrument->TurnTo(OrDefault(m_typedHorzAngle, 0.0), OrDefault(m_typedVertAngle, 90.0), 1);
}

// An empty box means no movement on that axis, so the vertical fallback is 0 here and not the 90
// of the absolute move. With 10 typed as horizontal and nothing as vertical, the call is
// TurnBy(10.0, 0.0, 1).
void CT2SetAngleDlg::OnMoveRelative()
{
    m_moveRelative.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (m_instrument != nullptr)
        m_instrument->TurnBy(OrDefault(m_typedHorzAngle, 0.0), OrDefault(m_typedVertAngle, 0.0), 1);
}

// Ignores the typed angles. Right is the positive horizontal direction, and OnTurnLeft passes the
// same amount negated.
void CT2SetAngleDlg::OnTurnRight()
{
    if (m_instrument != nullptr)
        m_instrument->TurnBy(90.0, 0.0, 1);
}

void CT2SetAngleDlg::OnTurnLeft()
{
    if (m_instrument != nullptr)
        m_instrument->TurnBy(-90.0, 0.0, 1);
}

void CT2SetAngleDlg::OnFlipScope()
{
    if (m_instrument == nullptr)
        return;
    cogo_obs_rec now {};
    // The target is derived from a fresh reading, so a failed measurement turns nothing. A
    // horizontal angle of 30 and a zenith angle of 80 become 210 and 280, which is the same line
    // of sight on the other face.
    if (m_instrument->Measure(&now, 2) == 1)
        m_instrument->TurnTo(now.horizontal_angle + 180.0, 360.0 - now.zenith_angle, 1);
}
