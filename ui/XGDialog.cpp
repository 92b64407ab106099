#include "ui/XGDialog.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "platform/win/PickListKeys.h"
#include "shell/KestrelwickApp.h"
#include "shell/KeyMap.h"
#include "shell/MessageDlg.h"
#include "ui/EnterMovesOn.h"
#include "ui/LabelText.h"
#include "ui/OpenList.h"
#include "ui/ProjectWindows.h"
#include "ui/SkinFrameDlg.h"
#include "ui/ToolButton.h"
#include "ui/XGCaptionBar.h"
#include "ui/XGToolbar.h"

#include <algorithm>
#include <vector>

namespace {

const char kDefaultHelpTopic[] = "File_Not_Found.htm";

bool IsDesktop()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsDesktopLayout();
}

// The skin frame in the hand-held layouts, when it exists.
CSkinFrameDlg* HandHeldSkin()
{
    CKestrelwickApp* app = GetApp();
    if (!app || app->IsDesktopLayout())
        return nullptr;
    CSkinFrameDlg* skin = app->GetSkinFrame();
    return skin && skin->GetSafeHwnd() ? skin : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CXGDialog, CDialog)

// Without a main window, the emulated screen at the screen's corner.
CRect CXGDialog::MainClientInView()
{
    CRect rect;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        main->GetClientRect(&rect);
        main->ClientToScreen(&rect);
        CRect shown;
        if (shown.IntersectRect(
                &rect, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))))
            return shown;
        return rect;
    }
    CKestrelwickApp* app = GetApp();
    const int width = app ? app->GetEmulatedScreenWidth() : 320;
    const int height = app ? app->GetEmulatedScreenHeight() : 240;
    if (IsDesktop())
        return CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    return CRect(0, 0, width, height);
}

void CXGDialog::FitOpenDialogsToMainWindow()
{
    const CRect shown = MainClientInView();
    std::vector<CXGDialog*> dialogs;
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd())
        for (HWND w = ::GetWindow(main->GetSafeHwnd(), GW_HWNDFIRST); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT))
            if (auto* dialog = dynamic_cast<CXGDialog*>(CWnd::FromHandlePermanent(w));
                dialog != nullptr && dialog->IsWindowVisible())
                dialogs.push_back(dialog);
    for (CXGDialog* dialog : dialogs) {
        CRect place = shown;
        if (IsDesktop()) {
            dialog->GetWindowRect(&place);
            if (place.Width() <= shown.Width() && place.Height() <= shown.Height())
                continue;
            // The window layer takes it inside once it fits.
            place.right = place.left + std::min(place.Width(), shown.Width());
            place.bottom = place.top + std::min(place.Height(), shown.Height());
        }
        dialog->MoveWindow(&place, TRUE);
        dialog->RequestArrange();
    }
}

BEGIN_MESSAGE_MAP(CXGDialog, CDialog)
ON_WM_NCLBUTTONDOWN()
ON_WM_PAINT()
ON_WM_MOVE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_HELPINFO()
ON_WM_TIMER()
ON_MESSAGE(WM_USER, OnUserTarget)
ON_WM_LBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

DialogTemplate MakeEmptyDialogTemplate(UINT id)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    return t;
}

CXGDialog::CXGDialog() = default;

CXGDialog::CXGDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent)
    , m_textOk(LoadStr(2629, "OK"))
    , m_textCancel(LoadStr(26291, "Cancel"))
    , m_textClose(LoadStr(26296, "Close"))
    , m_textContinue(LoadStr(26297, "Continue"))
    , m_helpTopic(kDefaultHelpTopic)
    , m_fallbackHelpTopic(kDefaultHelpTopic)
    , m_parentWnd(parent)
    , m_templateId(templateId)
    , m_button1Text(LoadStr(2629, "OK"))
    , m_button2Text(LoadStr(26291, "Cancel"))
    , m_caption(LoadStr(21958, "Kestrelwick"))
{
    SetHelpTopic(kDefaultHelpTopic);
}

CXGDialog::~CXGDialog()
{
    RemoveProjectWindow(this);
    DeleteButtons();
    delete m_captionBar;
    m_captionBar = nullptr;
}

void CXGDialog::DeleteButtons()
{
    delete m_button1;
    delete m_button2;
    delete m_button3;
    m_button1 = m_button2 = m_button3 = nullptr;
}

int CXGDialog::DoModal()
{
    // A modal dialog opened from a modeless one (a tool or manager over the
    // map) is owned by the main window, which the window layer activates
    // when it closes: the tool would be left without the activation and the
    // keys would go to the map's shortcuts. The window the user was in gets
    // them back, its focused control too.
    const HWND activeBefore = ::GetActiveWindow();
    const HWND focusBefore = ::GetFocus();
    m_modal = 1;
    const int result = CDialog::DoModal();
    m_modal = 0;
    const HWND activeAfter = ::GetActiveWindow();
    CWnd* frame = AfxGetMainWnd();
    const HWND main = frame != nullptr ? frame->GetSafeHwnd() : nullptr;
    if (activeBefore != nullptr && activeBefore != main && activeAfter != activeBefore && ::IsWindow(activeBefore)
        && ::IsWindowVisible(activeBefore) && ::IsWindowEnabled(activeBefore)
        && (activeAfter == nullptr || activeAfter == main)) {
        ::SetActiveWindow(activeBefore);
        if (focusBefore != nullptr && ::IsWindow(focusBefore) && ::IsChild(activeBefore, focusBefore)
            && ::IsWindowVisible(focusBefore) && ::IsWindowEnabled(focusBefore))
            ::SetFocus(focusBefore);
    }
    return result;
}

BOOL CXGDialog::DestroyWindow()
{
    if (CSkinFrameDlg* skin = HandHeldSkin())
        skin->RemoveDialog(this);
    DeleteButtons();
    return CWnd::DestroyWindow();
}

void CXGDialog::PreSubclassWindow()
{
    // Desktop dialogs have a system caption (and can be dragged).
    if (IsDesktop() && GetSafeHwnd())
        ModifyStyle(0, WS_CAPTION);
    CDialog::PreSubclassWindow();
}

void CXGDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
}

// ---- set-up --------------------------------------------------------------------------------

void CXGDialog::SetCaption(const char* text)
{
    m_caption = text ? text : "";
    if (m_captionBar && m_captionBar->GetSafeHwnd()) {
        m_captionBar->SetWindowText(m_caption);
        m_captionBar->Invalidate();
    }
}

void CXGDialog::SetHelpTopic(CString topic)
{
    CKestrelwickApp* app = GetApp();
    const CString folder = app ? app->GetHelpFolder() : CString();
    // An empty folder is "contained" in every text, so topics stay unchanged.
    if (topic.Find(folder) < 0)
        topic = folder + topic;
    m_helpTopic = topic;
    if (m_fallbackHelpTopic.Find(folder) < 0)
        m_fallbackHelpTopic = folder + m_fallbackHelpTopic;
}

void CXGDialog::SetButtonLayout(int layout)
{
    m_buttonLayout = layout;
    if (layout == 3 || layout == 4)
        m_thirdButton = 1;
}

void CXGDialog::SetButton1(CString text, int iconId)
{
    m_button1Text = text;
    if (iconId != -1)
        m_icon1 = static_cast<UINT>(iconId);
}

void CXGDialog::SetButton2(CString text, int iconId)
{
    m_button2Text = text;
    if (iconId != -1)
        m_icon2 = static_cast<UINT>(iconId);
}

void CXGDialog::SetButton3(CString text, int iconId)
{
    m_button3Text = text;
    if (iconId != -1)
        m_icon3 = static_cast<UINT>(iconId);
}

void CXGDialog::RefreshButtons()
{
    struct {
        CToolButton* button;
        const CString& text;
        UINT icon;
        const CString& tooltip;
    } buttons[] = { { m_button1, m_button1Text, m_icon1, m_tooltip1 },
        { m_button2, m_button2Text, m_icon2, m_tooltip2 },
        { m_button3, m_button3Text, m_icon3, m_tooltip3 } };
    for (auto& b : buttons) {
        if (!b.button || !b.button->GetSafeHwnd())
            continue;
        b.button->SetWindowText(b.text);
        b.button->SetIconId(b.icon);
        b.button->SetTooltipText(b.tooltip);
        b.button->SetAlign(b.text.IsEmpty() ? CImageButton::AlignIconOnly : CImageButton::AlignIconTop, TRUE);
    }
}

// ---- initialisation and placement ----------------------------------------------------------

CToolButton* CXGDialog::MakeButton(UINT id, UINT iconId, const CString& tooltip, const CString& text)
{
    const CRect empty(0, 0, 0, 0);
    CToolButton* button = CToolButton::Create(
        this, id, &empty, iconId, 0, 0, tooltip, FALSE, TRUE, 13, m_boldButtons == 1, 0, 0, TRUE, nullptr);
    if (!button)
        return nullptr;
    button->SetWindowText(text);
    button->SetFlatStyle(FALSE, TRUE);
    if (text.IsEmpty())
        button->SetAlign(CImageButton::AlignIconOnly, TRUE);
    return button;
}

BOOL CXGDialog::OnInitDialog()
{
    // The window layer attaches dialogs without PreSubclassWindow, so the
    // desktop caption is added here as well.
    if (IsDesktop() && !(GetStyle() & WS_CAPTION))
        ModifyStyle(0, WS_CAPTION, SWP_FRAMECHANGED);
    CDialog::OnInitDialog();
    // A window that stays open beside the map may show the project: it is
    // on the list the project's close goes through.
    if (!m_modal)
        AddProjectWindow(this);
    ShowLabelsAsWritten(this);
    if (m_bodyWindow && GetDlgItem(IdBodyPlaceholder))
        m_bodyWindow->SubclassDlgItem(IdBodyPlaceholder, this);

    // A dialog object that is run again (modal dialogs kept for the whole
    // run) made these for its earlier window, which took their windows
    // with it.
    DeleteButtons();
    delete m_captionBar;
    m_captionBar = new CXGCaptionBar;
    m_captionBar->Create(m_caption, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IdCaption);
    m_captionBar->SetWindowText(m_caption);
    m_captionBar->SetFlags(
        CXGCaptionBar::ZoneHelp | CXGCaptionBar::ZoneCalculator | CXGCaptionBar::ZoneKeyPad);
    m_captionBar->SetGradientColors(RGB(146, 164, 176), RGB(255, 255, 255));
    m_captionBar->SetTextColor(RGB(0, 0, 0));

    // Made in the order they stand, left to right: the tab order follows,
    // and a dialog without a control of its own to start on starts on
    // button 1 (its accepting action), never on the third button or Cancel.
    if (m_buttonLayout == 1 || m_buttonLayout == 3 || m_buttonLayout == 4)
        m_button1 = MakeButton(IDOK, m_icon1, m_tooltip1, m_button1Text);
    if (m_thirdButton == 1)
        m_button3 = MakeButton(IdButton3, m_icon3, m_tooltip3, m_button3Text);
    if (m_buttonLayout >= 1 && m_buttonLayout <= 4)
        m_button2 = MakeButton(IDCANCEL, m_icon2, m_tooltip2, m_button2Text);

    PlaceWindow();
    m_initialised = 1;
    m_placed = 0;
    SetForegroundWindow();
    if (CSkinFrameDlg* skin = HandHeldSkin())
        skin->AddDialog(this);

    if (IsDesktop())
        SetWindowText(LoadStr(21958, "Kestrelwick"));
    return FALSE;
}

void CXGDialog::PlaceWindow()
{
    const CRect main = MainClientInView();
    CKestrelwickApp* app = GetApp();
    if (IsDesktop()) {
        const int emulatedWidth = app ? app->GetEmulatedScreenWidth() : 320;
        const int emulatedHeight = app ? app->GetEmulatedScreenHeight() : 240;
        // No larger than the program's window, its bottom buttons there to
        // use.
        const int width = std::min<int>(
            emulatedWidth + 2 * ::GetSystemMetrics(SM_CXDLGFRAME), ::GetSystemMetrics(SM_CXSCREEN));
        const int height = std::min<int>(
            emulatedHeight + ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME),
            ::GetSystemMetrics(SM_CYSCREEN));
        int x = -1;
        int y = -1;
        if (app)
            app->GetDialogPosition(&x, &y);
        if (x == -1 && y == -1) {
            x = (main.left + main.right) / 2 - width / 2;
            y = (main.top + main.bottom) / 2 - height / 2;
        }
        m_placement = CRect(x, y, x + width, y + height);
    } else {
        m_placement = main;
    }

    MoveWindow(&m_placement, TRUE);
    if (m_bodyWindow && m_bodyWindow->GetSafeHwnd()) {
        // The body is sized from the client area, which on the desktop is
        // the placement less the frame and title bar: sized from the
        // placement it would run under the bottom buttons.
        CRect client;
        GetClientRect(&client);
        m_bodyWindow->MoveWindow(1, m_bodyTop, client.Width() - 3, client.Height() - m_bodyTop - 38, TRUE);
    } else if (CWnd* placeholder = GetDlgItem(IdBodyPlaceholder)) {
        placeholder->ShowWindow(SW_HIDE);
    }
}

void CXGDialog::ArrangeFrame(CRect& client)
{
    if (m_placed == 0) {
        MoveWindow(&m_placement, TRUE);
        m_placed = 1;
    }
    client.top = 0;
    const int left = client.left;
    const int right = client.right;
    const int bottom = client.bottom;
    const int width = right - left;
    int d = width / 6;
    if (d > 120)
        d = 120;
    const int x0 = left + 1;
    const int y = bottom - 33;
    const int h = 32;
    const UINT flags = SWP_NOOWNERZORDER;

    if (m_captionBar && m_captionBar->GetSafeHwnd())
        m_captionBar->SetWindowPos(nullptr, left, 0, width, 20, flags | SWP_NOZORDER);

    auto place = [&](CToolButton* button, int x, int w) {
        if (button && button->GetSafeHwnd())
            button->SetWindowPos(&CWnd::wndTop, x, y, w, h, flags);
    };
    auto hide3 = [&] {
        if (m_button3 && m_button3->GetSafeHwnd())
            m_button3->ShowWindow(SW_HIDE);
    };
    const bool has3 = m_button3 && m_button3->GetSafeHwnd();
    switch (m_buttonLayout) {
    case 1: {
        place(m_button1, x0, 3 * d - 1);
        hide3();
        const int x = x0 + 3 * d;
        place(m_button2, x, right - x - 1);
        break;
    }
    case 2:
        hide3();
        place(m_button2, x0, right - left - 2);
        break;
    case 3: {
        place(m_button1, x0, 2 * d - 1);
        if (has3) {
            place(m_button3, x0 + 2 * d, 2 * d - 1);
            m_button3->ShowWindow(SW_SHOW);
        }
        const int x = has3 ? x0 + 4 * d : x0 + 2 * d;
        place(m_button2, x, right - x - 1);
        break;
    }
    case 4: {
        const int w1 = static_cast<int>(0.4 * width);
        const int w3 = static_cast<int>(0.2 * width);
        place(m_button1, x0, w1);
        const int x1 = x0 + w1 + 1;
        if (has3) {
            place(m_button3, x1, w3);
            m_button3->ShowWindow(SW_SHOW);
        }
        const int x = has3 ? x1 + w3 + 1 : x0 + w1 + 1;
        place(m_button2, x, right - x - 1);
        break;
    }
    default:
        hide3();
        break;
    }

    for (CToolButton* button : { m_button2, m_button3, m_button1 })
        if (button && button->GetSafeHwnd())
            button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | flags);

    client.top += 20;
    if (m_buttonLayout != 0)
        client.bottom -= 32;
}

// ---- keys and commands ---------------------------------------------------------------------

namespace {

// Whether the focused control takes the key itself (an in-place editor,
// a grid): the dialog's own rule for the key does not apply.
bool ControlTakesKey(MSG* msg)
{
    return msg->hwnd != nullptr
        && (::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) & DLGC_WANTALLKEYS)
        != 0;
}

bool IsUsableButton(CWnd* button)
{
    return button != nullptr && button->GetSafeHwnd() != nullptr && button->IsWindowVisible()
        && button->IsWindowEnabled();
}

} // namespace

BOOL CXGDialog::PreTranslateMessage(MSG* msg)
{
    // In a list to pick from the keys choose: the highlighted entry is the
    // chosen one and Enter takes it.
    if (HandlePickListKey(msg))
        return TRUE;
    // With nothing focused in the window (shown in place of the one that
    // held the focus) the key comes to the window itself as a system key,
    // which the dialog keys never see: Escape cancels it all the same.
    if (CXGToolbar::IsEscapeDown(msg) && msg->message == WM_SYSKEYDOWN && msg->hwnd == GetSafeHwnd()) {
        if (m_button2Cancels != 0 && IsUsableButton(m_button2))
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(m_button2->GetSafeHwnd()));
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN || msg->message == WM_HOTKEY) {
        if (msg->wParam == VK_ESCAPE) {
            // A window beside the map is left by one Escape: its open list
            // closes with it, on the entry it had.
            if (!m_modal && IsInOpenList(msg->hwnd))
                CloseOpenList(msg->hwnd);
            // Escape closes an open list (which cancels the choice) or an
            // in-place editor, and otherwise cancels the dialog through its
            // Cancel button; a dialog without one, or whose second button
            // acts rather than cancels, stays open: Escape never stores.
            if (!IsInOpenList(msg->hwnd) && !ControlTakesKey(msg)
                && (m_button2Cancels == 0 || !IsUsableButton(m_button2)))
                return TRUE;
        } else if (msg->wParam == VK_RETURN) {
            // Enter presses only a focused push button; in a box (or on a
            // check box, an option, a list with nothing to take) it moves on
            // to the next control like Tab, so a crew typing down a form
            // reaches every box before anything is stored. An open list and
            // a control that takes Enter itself keep the key.
            const HWND focus = ::GetFocus();
            const UINT code = focus != nullptr
                ? static_cast<UINT>(::SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)))
                : 0u;
            const bool onPushButton = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
            if (!onPushButton && !(code & DLGC_WANTALLKEYS) && !IsInOpenList(msg->hwnd)) {
                const HWND next = NextControlForEnterFrom(focus);
                if (next != nullptr)
                    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                return TRUE;
            }
        } else if (IsKeyPadKey(static_cast<int>(msg->wParam))) {
            m_keyPadTarget = ::GetFocus();
            ShowKeyPad();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

HWND CXGDialog::NextControlForEnterFrom(HWND from) const
{
    // The bottom buttons are the only push buttons Enter lands on.
    return NextControlForEnter(GetSafeHwnd(), from, [this](HWND button) {
        for (CToolButton* bottom : { m_button1, m_button2, m_button3 })
            if (bottom != nullptr && bottom->GetSafeHwnd() == button)
                return true;
        return false;
    });
}

BOOL CXGDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    if ((code == EN_KILLFOCUS || code == CBN_CLOSEUP) && lParam != 0)
        m_keyPadTarget = reinterpret_cast<HWND>(lParam);
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CXGDialog::OnUserTarget(WPARAM wParam, LPARAM)
{
    // WM_USER is also the dialog manager's DM_GETDEFID (wParam 0), sent
    // whenever the focus moves: that one must reach the default processing
    // and must not clear the target.
    const HWND control = wParam != 0 ? ::GetDlgItem(GetSafeHwnd(), static_cast<int>(wParam)) : nullptr;
    if (control == nullptr)
        return Default();
    m_keyPadTarget = control;
    return 0;
}

bool CXGDialog::IsKeyPadKey(int key)
{
    CKestrelwickApp* app = GetApp();
    CKeyMap* keyMap = app != nullptr ? app->GetKeyMap() : nullptr;
    return keyMap != nullptr && keyMap->IsKeyForFunction(CKeyMap::kFunctionKeyPad, key) != 0;
}

void CXGDialog::ShowKeyPad()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    const int sipType = app->GetSipType();
    if (sipType == 2 || sipType == 3 || IsSoftInputPanelShown()) {
        ShowSoftInputPanel(IsSoftInputPanelShown() ? 0 : 1);
        return;
    }
    if (sipType == 1 && m_keyPadTarget != nullptr && ::IsWindow(m_keyPadTarget)) {
        CWnd* target = CWnd::FromHandle(m_keyPadTarget);
        const int numeric = (target->GetStyle() & ES_NUMBER) != 0 ? 1 : 0;
        // Cleared first: the key pad runs modally and the next request
        // starts afresh.
        m_keyPadTarget = nullptr;
        app->ShowKeyPad(target, numeric, 0);
    }
}

void CXGDialog::OnLButtonDown(UINT flags, CPoint point)
{
    const int zone = m_captionBar ? m_captionBar->HitTest(point.x, point.y) : 0;
    if (zone == CXGCaptionBar::ZoneHelp) {
        ShowHelp();
    } else if (zone == CXGCaptionBar::ZoneCalculator) {
        // The calculator's answer is for the caller to take; here it is not
        // used.
        if (CKestrelwickApp* app = GetApp())
            app->RunCalculator(CString());
    } else if (zone == CXGCaptionBar::ZoneKeyPad) {
        m_keyPadTarget = ::GetFocus();
        ShowKeyPad();
    }
    Default();
}

void CXGDialog::ShowHelp()
{
    OpenHelpFile(m_helpTopic, m_fallbackHelpTopic, this);
}

void CXGDialog::OpenHelpFile(const CString& topic, const CString& fallback, CWnd* owner)
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app ? app->GetUnitsSettings() : nullptr;
    auto exists = [&](const CString& path) { return units ? units->FileExists(path) != 0 : false; };
    CString path;
    if (!topic.IsEmpty() && exists(topic))
        path = topic;
    else if (!fallback.IsEmpty() && exists(fallback))
        path = fallback;
    if (path.IsEmpty()) {
        CMessageDlg box(LoadStr(21958, "Kestrelwick"), owner);
        box.ShowOk(LoadStr(26298, "Help topics are not available."));
        return;
    }
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = path;
    info.nShow = SW_SHOWMAXIMIZED;
    ::ShellExecuteEx(&info);
}

BOOL CXGDialog::OnHelpInfo(HELPINFO*)
{
    ShowHelp();
    return TRUE;
}

// ---- frame messages ------------------------------------------------------------------------

void CXGDialog::OnPaint()
{
    if (m_rearrange == 1) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        m_rearrange = 0;
    }
    Default();
}

void CXGDialog::OnMove(int x, int y)
{
    if (IsDesktop() && m_initialised)
        if (CKestrelwickApp* app = GetApp())
            app->SetDialogPosition(x, y);
    Default();
    m_rearrange = 1;
    Invalidate();
}

void CXGDialog::OnSize(UINT type, int cx, int cy)
{
    if (IsDesktop())
        Default();
    m_rearrange = 1;
    Invalidate();
}

void CXGDialog::OnNcLButtonDown(UINT hitTest, CPoint point)
{
    // Hand-held dialogs cannot be dragged.
    if (IsDesktop())
        Default();
}

void CXGDialog::OnClose()
{
    Default();
}

void CXGDialog::OnTimer(UINT_PTR)
{
    Default();
}

void CXGDialog::OnSetFocus(CWnd*)
{
    Default();
}

void CXGDialog::OnKillFocus(CWnd*)
{
    Default();
}

// ---- modal and modeless life ---------------------------------------------------------------

void CXGDialog::OnOK()
{
    if (m_modal)
        CDialog::OnOK();
    else
        HideModeless();
}

void CXGDialog::OnCancel()
{
    if (m_modal) {
        CDialog::OnCancel();
        return;
    }
    HideModeless();
    if (m_closeCommand != 0)
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, m_closeCommand, 0);
}

int CXGDialog::ShowModeless(int show)
{
    if (m_modelessCreated && GetSafeHwnd()) {
        if (!IsDesktop())
            MoveWindow(MainClientInView(), TRUE);
        m_rearrange = 1;
        if (show == 1) {
            ShowWindow(SW_SHOW);
            SetActiveWindow();
        }
    } else if (CDialog::Create(m_templateId, m_parentWnd)) {
        m_modelessCreated = 1;
        m_rearrange = 1;
        if (show == 1) {
            ShowWindow(SW_SHOW);
            SetActiveWindow();
        }
    } else {
        return 0;
    }
    if (CSkinFrameDlg* skin = HandHeldSkin())
        skin->AddDialog(this);
    return 1;
}

void CXGDialog::HideModeless()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    if (CSkinFrameDlg* skin = HandHeldSkin())
        skin->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CXGDialog::CloseModeless()
{
    if (GetSafeHwnd()) {
        m_modelessCreated = 0;
        DestroyWindow();
    }
}

