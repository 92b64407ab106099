/*
 * Drives a motorised instrument from on-screen buttons or the keyboard, with both routes ending in
 * Move, which sends a key and speed and then records them. One table supplies the template, the
 * button colours, the click lookup and the focus lookup. The recorded key and speed decide what
 * the next arrow press means: start, go faster or stop. Cancelling sends a stop first if the last
 * move was not one.
 */
#include "totalstation/CT2JoystickDlg.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

namespace {

struct JoystickButton {
    UINT id;
    // The values equal the Windows virtual-key codes, so a pressed arrow can be compared with them
    // and passed on unconverted; 0 means stop.
    int key;
    int speed;
    COLORREF colour;
    const char* text;
    int x, y; // dialog units
};

// Three rings round Stop: speed 1 innermost, speed 3 outermost.
constexpr JoystickButton kButtons[13] = {
    { 1157, CT2JoystickDlg::KeyUp, 1, RGB(102, 102, 255), "^", 70, 48 },
    { 1158, CT2JoystickDlg::KeyUp, 2, RGB(64, 64, 255), "^^", 70, 32 },
    { 1159, CT2JoystickDlg::KeyUp, 3, RGB(0, 0, 255), "^^^", 70, 16 },
    { 1160, CT2JoystickDlg::KeyDown, 1, RGB(102, 102, 255), "v", 70, 80 },
    { 1163, CT2JoystickDlg::KeyDown, 2, RGB(64, 64, 255), "vv", 70, 96 },
    { 1164, CT2JoystickDlg::KeyDown, 3, RGB(0, 0, 255), "vvv", 70, 112 },
    { 1153, CT2JoystickDlg::KeyRight, 1, RGB(102, 102, 255), ">", 94, 64 },
    { 1155, CT2JoystickDlg::KeyRight, 2, RGB(64, 64, 255), ">>", 118, 64 },
    { 1156, CT2JoystickDlg::KeyRight, 3, RGB(0, 0, 255), ">>>", 142, 64 },
    { 1154, CT2JoystickDlg::KeyLeft, 1, RGB(102, 102, 255), "<", 46, 64 },
    { 1161, CT2JoystickDlg::KeyLeft, 2, RGB(64, 64, 255), "<<", 22, 64 },
    { 1162, CT2JoystickDlg::KeyLeft, 3, RGB(0, 0, 255), "<<<", -2, 64 },
    { CT2JoystickDlg::IdStop, 0, 0, RGB(255, 0, 0), "Stop", 70, 64 },
};

DialogTemplate MakeJoystickTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CT2JoystickDlg::IDD);
    t.fontFace = "MS Sans Serif";
    t.cx = 172;
    t.cy = 150;
    // The shift of 4 keeps the outer ring inside the dialog: "<<<" starts at -2 + 4 = 2, and ">>>"
    // ends at 142 + 4 + 22 = 168 of 172.
    for (const JoystickButton& b : kButtons)
        t.AddItem("Button", b.text, b.id, b.x + 4, b.y, 22, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeJoystickTemplate);

bool IsArrow(WPARAM key)
{
    return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

} // namespace

CT2JoystickDlg::CT2JoystickDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CT2JoystickDlg::OnInitDialog()
{
    SetCaption(LoadStr(25655, "Total Station Joystick"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    CXGDialog::OnInitDialog();
    // m_buttons[i] belongs to kButtons[i], so the table and the array must keep the same length.
    for (int i = 0; i < 13; ++i) {
        CToolButton& button = m_buttons[i];
        if (button.GetSafeHwnd() == nullptr)
            button.SubclassDlgItem(kButtons[i].id, this);
        button.Configure(this, kButtons[i].id, 0, nullptr, FALSE, TRUE, 12, FALSE, 32);
        button.SetColor(CImageButton::ColorBackNormal, kButtons[i].colour, TRUE);
        button.SetColor(CImageButton::ColorBackFocus, kButtons[i].colour, TRUE);
    }
    m_stopped = 1;
    return TRUE;
}

UINT CT2JoystickDlg::ButtonFor(int key, int speed)
{
    // Speed is ignored for key 0, and a pair not in the table falls back to Stop; KeyUp at speed 2
    // gives 1158.
    for (const JoystickButton& b : kButtons)
        if (b.key == key && (key == 0 || b.speed == speed))
            return b.id;
    return IdStop;
}

void CT2JoystickDlg::Move(int key, int speed)
{
    {
        CWaitCursor wait;
        if (CT2Instrument* instrument = GetApp() != nullptr ? GetApp()->GetInstrument() : nullptr)
            instrument->MoveJoystick(key, speed);
    }
    // The state is recorded even when there is no instrument, so the keyboard steps work the same
    // way without one.
    m_stopped = speed == 0 ? 1 : 0;
    m_lastKey = key;
    m_lastSpeed = speed;
}

BOOL CT2JoystickDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        for (const JoystickButton& b : kButtons) {
            if (b.id == id) {
                Move(b.key, b.speed);
                return TRUE;
            }
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

BOOL CT2JoystickDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || IsArrow(msg->wParam))) {
        const int pressed = static_cast<int>(msg->wParam);
        int key = 0;
        int speed = 0;
        if (pressed == VK_RETURN) {
            key = 0;
        } else if (m_lastKey == 0) {
            key = pressed;
            speed = 1;
        } else if (pressed == m_lastKey) {
            key = pressed;
            // Speed wraps after the outermost ring: 1, 2, 3, then 3 + 1 = 4 exceeds 3 and gives 1.
            speed = m_lastSpeed + 1 > 3 ? 1 : m_lastSpeed + 1;
        }
        // Any other arrow while moving stops first.
        if (CWnd* button = GetDlgItem(ButtonFor(key, speed)))
            button->SetFocus();
        // For Return or a change of direction both values are still 0, which also clears
        // m_lastKey, so the next arrow starts at speed 1.
        Move(key, speed);
        // Returning TRUE consumes the key; otherwise dialog navigation would also act on it and
        // move the focus or press a default button.
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(msg);
}

void CT2JoystickDlg::OnCancel()
{
    if (m_stopped == 0)
        Move(0, 0);
    CXGDialog::OnCancel();
}
