/*
 * Builds a modal message box from a style value, a text and a caption, and returns the id of the
 * answer. The style picks the buttons, the icon and the default button; the text is measured in
 * the font of an empty dialog, and the children and the window are sized from that. A nested
 * message loop then runs until the box procedure ends the dialog, the modal frame's flag is
 * cleared, the window is gone or a quit message arrives. The button list lives on the stack of the
 * running function and the box procedure reaches it through the window's user data, so that
 * pointer is cleared before the box is destroyed.
 */
#include "platform/win/MessageBoxWindow.h"

#include "platform/base/MessageBox.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/impl/ControlKit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace winimpl {

namespace {

// Style bits (the values of the Windows interface).
constexpr UINT kTypeMask = 0x0000000F;
constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kDefMask = 0x00000F00;

struct BoxButton {
    int id;
    const char* text;
};

// The order is the order on screen from left to right, and the default-button bits count in it. An
// unknown type falls back to a lone OK, so the list is not empty and front() and back() can be
// used on it.
std::vector<BoxButton> ButtonsOf(UINT style)
{
    switch (style & kTypeMask) {
    case 1:
        return { { IDOK, "OK" }, { IDCANCEL, "Cancel" } };
    case 2:
        return { { IDABORT, "&Abort" }, { IDRETRY, "&Retry" }, { IDIGNORE, "&Ignore" } };
    case 3:
        return { { IDYES, "&Yes" }, { IDNO, "&No" }, { IDCANCEL, "Cancel" } };
    case 4:
        return { { IDYES, "&Yes" }, { IDNO, "&No" } };
    case 5:
        return { { IDRETRY, "&Retry" }, { IDCANCEL, "Cancel" } };
    default:
        return { { IDOK, "OK" } };
    }
}

// Null means no icon; the layout then leaves out the icon column and its minimum height.
LPCSTR IconOfStyle(UINT style)
{
    switch (style & kIconMask) {
    case 0x10:
        return IDI_HAND;
    case 0x20:
        return IDI_QUESTION;
    case 0x30:
        return IDI_EXCLAMATION;
    case 0x40:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

struct BoxState {
    std::vector<BoxButton> buttons;
    bool canCancel = false; // Escape and the close box answer IDCANCEL (or IDOK alone)
};

INT_PTR BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    // Null until the box has been created and its state stored, so messages that arrive during
    // creation must get by without it.
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_INITDIALOG:
        return FALSE; // the focus is set by the box
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (state == nullptr)
            return FALSE;
        // Yes/No and Abort/Retry/Ignore have no Cancel button: the command is swallowed and the
        // box stays open until a button is chosen.
        if (id == IDCANCEL && !state->canCancel)
            return TRUE;
        // A lone OK box has no IDCANCEL in its list, so Escape is turned into IDOK for the search
        // below to find it.
        if (id == IDCANCEL && state->buttons.size() == 1)
            id = state->buttons.front().id;
        for (const BoxButton& b : state->buttons)
            if (b.id == id) {
                EndDialog(hwnd, id);
                return TRUE;
            }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

} // namespace winimpl

using namespace winimpl;

int RunMessageBoxWindow(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    EnsureBuiltinClasses();
    BoxState state;
    state.buttons = ButtonsOf(style);
    for (const BoxButton& b : state.buttons)
        if (b.id == IDCANCEL)
            state.canCancel = true;
    if (state.buttons.size() == 1)
        state.canCancel = true;

    // An empty dialog first: its font and base units place the rest.
    DialogTemplate t;
    t.id = 0;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.caption = caption ? caption : "Error";
    t.cx = 100;
    t.cy = 40;
    // The owner may be a child control; its root window is the one that gets disabled and that the
    // box is centred on.
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND box = CreateDialogFromTemplate(t, top, &BoxProc, 0);
    if (box == nullptr)
        return 0;
    SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    HFONT font = reinterpret_cast<HFONT>(SendMessage(box, WM_GETFONT, 0, 0));

    // Text measured with word breaks within a readable width.
    std::string body = text ? text : "";
    HDC dc = GetDC(box);
    // Measured in the font the label gets later, or the computed size would not fit the drawn
    // text.
    HGDIOBJ old = SelectObject(dc, font);
    // 420 is the width at which lines break; DT_CALCRECT writes the width and height really used
    // back into the rectangle.
    RECT tr { 0, 0, 420, 0 };
    DrawText(dc, body.c_str(), static_cast<int>(body.size()), &tr,
        DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(box, dc);

    const int margin = 11, buttonW = 75, buttonH = 23, gap = 6;
    LPCSTR iconName = IconOfStyle(style);
    // With an icon the text starts at 11 + 32 + 11 = 54, without one at 11.
    int textX = margin + (iconName ? 32 + margin : 0);
    int textH = std::max<int>(tr.bottom, iconName ? 32 : 0);
    int n = static_cast<int>(state.buttons.size());
    // Three buttons take 3 * 75 + 2 * 6 = 237, which makes the client area at least 259 wide.
    int buttonsW = n * buttonW + (n - 1) * gap;
    int clientW = std::max(textX + static_cast<int>(tr.right) + margin, buttonsW + 2 * margin);
    clientW = std::max(clientW, 120);
    int buttonsY = margin + textH + margin + 4;
    int clientH = buttonsY + buttonH + margin;

    if (iconName != nullptr) {
        HWND icon = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, 32, 32,
            box, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(20)), nullptr, nullptr);
        SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, iconName)), 0);
    }
    // Centres short text beside the icon: 13 pixels of text against 32 give 11 + 19 / 2 = 20.
    int textY = margin + (textH - static_cast<int>(tr.bottom)) / 2;
    HWND label = CreateWindowEx(0, "Static", body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
        textX, textY, tr.right, tr.bottom, box, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0xFFFF)),
        nullptr, nullptr);
    SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // 0x100 selects the second button. The clamp makes 0x300 on a box of two buttons select the
    // second as well, instead of none.
    int defIndex = std::min(static_cast<int>((style & kDefMask) >> 8), n - 1);
    int x = (clientW - buttonsW) / 2;
    HWND defButton = nullptr;
    for (int i = 0; i < n; ++i) {
        const BoxButton& b = state.buttons[static_cast<size_t>(i)];
        DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)
            | (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND h = CreateWindowEx(0, "Button", b.text, bs, x, buttonsY, buttonW, buttonH, box,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b.id)), nullptr, nullptr);
        SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (i == defIndex)
            defButton = h;
        x += buttonW + gap;
    }
    if (defButton != nullptr)
        SendMessage(box, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(defButton)), 0);

    // Size the window around the client area and centre it on its owner.
    RECT wr { 0, 0, clientW, clientH };
    // The rectangle grows outwards from the client area, so its left and top may turn negative;
    // the differences below give the outer size.
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLong(box, GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLong(box, GWL_EXSTYLE)));
    RECT area;
    if (top != nullptr)
        GetWindowRect(top, &area);
    else
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    SetWindowPos(box, nullptr, std::max(0L, static_cast<long>((area.left + area.right - w) / 2)),
        std::max(0L, static_cast<long>((area.top + area.bottom - h) / 2)), w, h,
        SWP_NOZORDER | SWP_NOACTIVATE);

    // An owner that was already disabled, say by an outer modal loop, is left alone here and stays
    // disabled afterwards.
    bool reenable = top != nullptr && IsWindowEnabled(top);
    if (reenable)
        EnableWindow(top, FALSE);
    MessageBeep(style & kIconMask);
    ShowWindow(box, SW_SHOWNORMAL);
    if (defButton != nullptr)
        SendMessage(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(defButton), TRUE);

    DialogState* ds = Node(box)->dialog.get();
    ds->boxRunning = true;
    bool keep = true;
    int stalled = 0;
    // The frame points at locals of this function, so it has to be popped before they go out of
    // scope. HandleStall ends the loop by clearing keep.
    PushModalFrame(ModalFrame { box, &keep, &stalled });
    MSG m;
    // IsWindow comes first because a handler may have destroyed the box, and its node is read
    // right after.
    while (keep && IsWindow(box) && !Node(box)->dialog->ended) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // The quit message was meant for the outer loop too, so it is posted again before this
            // one is left.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessage(box, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    PopModalFrame(&keep);
    int answer = 0;
    // Without a chosen button the box answers as if cancelled: IDCANCEL if there is such a button,
    // the lone button's id, or else the last button, which is IDNO for Yes/No.
    if (IsWindow(box) && Node(box)->dialog->ended)
        answer = static_cast<int>(Node(box)->dialog->result);
    else
        answer = state.canCancel ? (state.buttons.size() == 1 ? state.buttons.front().id : IDCANCEL)
                                 : state.buttons.back().id;
    // Must come before the box is destroyed: a disabled owner could not take the activation back.
    if (reenable)
        EnableWindow(top, TRUE);
    // Activation is handed back just when the box or nothing has it, so another window the user
    // went to keeps it.
    if (top != nullptr && (GetActiveWindow() == box || GetActiveWindow() == nullptr))
        SetActiveWindow(top);
    if (IsWindow(box)) {
        SetWindowLongPtr(box, GWLP_USERDATA, 0);
        DestroyWindow(box);
    }
    return answer;
}

void InstallMessageBoxWindowHandler()
{
    SetMessageBoxPresenter([](HWND owner, const CString& text, const CString& caption, UINT style) {
        return RunMessageBoxWindow(owner, text, caption, style);
    });
}
