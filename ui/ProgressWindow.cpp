/*
 * Shows a small window with a title, a bar, a percent or message line and an optional Cancel
 * button while a long job runs in the same thread. Create builds the controls, and the job then
 * drives the window through SetPos or StepIt and SetMessage. Since the job keeps the thread busy,
 * texts are painted at once and PumpMessages has to be called between steps for Cancel to be
 * noticed. Cancelling sets m_cancelled, which stays set until Reset.
 */
#include "ui/ProgressWindow.h"

#include "foundation/LoadStr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

IMPLEMENT_DYNAMIC(CProgressWindow, CWnd)

BEGIN_MESSAGE_MAP(CProgressWindow, CWnd)
ON_BN_CLICKED(CProgressWindow::IdCancel, OnCancel)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CProgressWindow::CProgressWindow()
    : m_title(LoadStr(23945, "Progress"))
    , m_cancelLabel(LoadStr(23946, " Cancel "))
{
}

CProgressWindow::CProgressWindow(CWnd* parent, const char* title, int unused, int cancelButton)
    : CProgressWindow()
{
    Create(parent, title, unused, cancelButton);
}

CProgressWindow::~CProgressWindow()
{
    if (GetSafeHwnd()) {
        // Hidden first, so the parent can repaint the uncovered area at once instead of when the
        // job returns to its message loop.
        Hide();
        if (m_parent && m_parent->GetSafeHwnd()) {
            m_parent->Invalidate();
            m_parent->UpdateWindow();
        }
        DestroyWindow();
    }
    // Deleted after the window is gone, because OnCtlColor hands this brush to the controls for
    // painting.
    m_brush.DeleteObject();
}

BOOL CProgressWindow::Create(CWnd* parent, const char* title, int, int cancelButton)
{
    m_parent = parent ? parent : AfxGetMainWnd();
    m_cancelButton = cancelButton;
    if (title)
        m_title = title;

    const LPCSTR className
        = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    NONCLIENTMETRICS metrics {};
    // The system call needs the structure size filled in beforehand.
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONT lf = metrics.lfMessageFont;
    m_font.CreateFontIndirect(&lf);
    // The bold font differs from the normal one in weight alone.
    lf.lfWeight = 700;
    m_boldFont.CreateFontIndirect(&lf);
    m_brush.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));

    if (!CreateEx(0, className, m_title, WS_POPUP | WS_BORDER, 0, 0, 190, 230,
            m_parent ? m_parent->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    SetFont(&m_font);

    // The lines are read-only multiline edits, which lets FitMessageLine ask for their line count.
    // They are created hidden and shown once the layout is done.
    const DWORD lineStyle = WS_CHILD | ES_READONLY | ES_CENTER | ES_MULTILINE;
    const CRect none(0, 0, 0, 0);
    if (!m_titleLine.Create(lineStyle, CRect(10, 20, 170, 35), this, IdTitle))
        return FALSE;
    m_titleLine.SetFont(&m_boldFont);
    m_titleLine.SetWindowText(m_title);
    if (!m_messageLine.Create(lineStyle, CRect(10, 66, 170, 81), this, IdMessage))
        return FALSE;
    m_messageLine.SetFont(&m_font);
    if (!m_bar.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(14, 43, 170, 58), this, IdBar))
        return FALSE;
    if (!m_frame.Create("", WS_CHILD | BS_GROUPBOX, none, this, IdFrame))
        return FALSE;
    // The button is created even when it is not wanted, only without WS_VISIBLE, so FitMessageLine
    // can move it without a test.
    DWORD cancelStyle = WS_CHILD | BS_PUSHBUTTON;
    if (m_cancelButton)
        cancelStyle |= WS_VISIBLE | WS_BORDER;
    if (!m_cancel.Create(m_cancelLabel, cancelStyle, CRect(14, 91, 170, 111), this, IdCancel))
        return FALSE;
    m_cancel.SetFont(&m_font);
    m_bar.SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(m_lower), static_cast<LPARAM>(m_upper));
    m_bar.SendMessage(PBM_SETSTEP, static_cast<WPARAM>(m_step), 0);

    // The window stands at the screen origin now, so the client area's top
    // in screen coordinates is the frame's thickness.
    CPoint clientTop(0, 0);
    ClientToScreen(&clientTop);
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, 190, 131 + clientTop.y, FALSE);
    CRect client;
    GetClientRect(&client);
    // Placed at the bottom of the Z order so that the group box does not cover the other controls.
    // Starting at 6 and 12 narrower than the client area, it leaves 6 on both sides.
    m_frame.SetWindowPos(&CWnd::wndBottom, 6, 0, client.Width() - 12, client.Height() - 5, SWP_SHOWWINDOW);
    m_titleLine.ShowWindow(SW_SHOW);
    m_messageLine.ShowWindow(SW_SHOW);
    SetFocus();

    CenterWindow(CWnd::GetDesktopWindow());
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Has no effect before Create. The percent text is not recalculated here but at the next SetPos.
void CProgressWindow::SetRange(int lower, int upper, int step)
{
    if (!GetSafeHwnd())
        return;
    m_bar.SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
    m_bar.SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step), 0);
    m_lower = lower;
    m_upper = upper;
    m_step = step;
}

void CProgressWindow::ShowPercent()
{
    int percent = 0;
    // Rounds to the nearest whole number: position 1 in a range of 0 to 8 is 12.5 and shows as
    // 13%. Working in double keeps the product from overflowing an int, and an empty or reversed
    // range gives 0.
    if (m_lower < m_upper)
        percent = static_cast<int>(std::floor(
            (static_cast<double>(m_position) - m_lower) * 100.0 / (static_cast<double>(m_upper) - m_lower)
            + 0.5));
    // Many steps can fall on the same percent; the text is repainted only when the number changes.
    if (percent == m_percent)
        return;
    m_percent = percent;
    // A message takes the place of the percent text, but m_percent is still kept up to date.
    if (m_message.IsEmpty()) {
        CString text;
        text.Format("%d%%", percent);
        m_messageLine.SetWindowText(text);
        m_messageLine.UpdateWindow();
    }
}

int CProgressWindow::SetPos(int position)
{
    if (!GetSafeHwnd())
        return m_position;
    // A position update also brings a hidden window back.
    if (!IsWindowVisible())
        ShowWindow(SW_SHOW);
    m_position = position;
    ShowPercent();
    // The result is the bar's previous position, as PBM_SETPOS returns it.
    return static_cast<int>(m_bar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(position), 0));
}

int CProgressWindow::StepIt()
{
    // Goes through SetPos instead of PBM_STEPIT, so m_position and the percent text move along
    // with the bar.
    return SetPos(m_position + m_step);
}

void CProgressWindow::SetMessage(const char* format, ...)
{
    if (!GetSafeHwnd() || format == nullptr)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Bounded: a longer message is cut at 511 characters.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // From now on ShowPercent writes no percent text, until Reset empties the message.
    m_message = buffer;
    m_messageLine.SetWindowText(m_message);
    FitMessageLine();
    m_messageLine.UpdateWindow();
}

// The layout holds one line of message; a message of more lines (an
// instrument's wait shows its own line above "Please wait...") takes as many
// lines as it has, with Cancel and the window's bottom moved down by as
// much, so that no line is cut. One line keeps the layout as it was.
void CProgressWindow::FitMessageLine()
{
    // These repeat the coordinates used in Create and must be changed together with them.
    const int kLineTop = 66, kLineHeight = 15, kCancelTop = 91, kCancelHeight = 20, kBottom = 131;
    // Counts the lines as the control breaks them, wrapped ones included, so the text has to be
    // set before this call.
    const int lines = std::max(1, static_cast<int>(m_messageLine.SendMessage(EM_GETLINECOUNT)));
    int growth = 0;
    if (lines > 1) {
        CDC* dc = m_messageLine.GetDC();
        // The DC does not come with the control's font selected; without this the height would be
        // that of another font.
        CFont* old = dc->SelectObject(&m_font);
        TEXTMETRIC metrics {};
        dc->GetTextMetrics(&metrics);
        dc->SelectObject(old);
        m_messageLine.ReleaseDC(dc);
        // Two lines of height 16 give 32 - 15 = 17: Cancel moves from 91 to 108 and the client
        // bottom from 131 to 148.
        growth = std::max(0, lines * static_cast<int>(metrics.tmHeight) - kLineHeight);
    }
    if (growth == m_messageGrowth)
        return;
    m_messageGrowth = growth;
    m_messageLine.MoveWindow(10, kLineTop, 160, kLineHeight + growth, FALSE);
    m_cancel.MoveWindow(14, kCancelTop + growth, 156, kCancelHeight, FALSE);
    CRect window;
    GetWindowRect(&window);
    CPoint clientTop(0, 0);
    ClientToScreen(&clientTop);
    // Subtracting the window's top gives the frame thickness wherever the window stands, while
    // Create measures it at the screen origin.
    const int frameTop = clientTop.y - window.top;
    MoveWindow(window.left, window.top, window.Width(), kBottom + growth + frameTop, FALSE);
    CRect client;
    GetClientRect(&client);
    m_frame.SetWindowPos(nullptr, 6, 0, client.Width() - 12, client.Height() - 5, SWP_NOZORDER);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CProgressWindow::SetTitle(const char* title)
{
    if (!GetSafeHwnd())
        return;
    m_title = title ? title : "";
    m_titleLine.SetWindowText(m_title);
    m_titleLine.UpdateWindow();
}

void CProgressWindow::Reset()
{
    if (!GetSafeHwnd())
        return;
    // The message is emptied and the percent set to -1 before SetPos; otherwise ShowPercent would
    // write no text, or would skip a 0 that was already shown.
    m_message.Empty();
    m_messageLine.SetWindowText("");
    FitMessageLine();
    m_percent = -1;
    SetPos(0);
    m_cancelled = 0;
    UpdateWindow();
}

void CProgressWindow::Show()
{
    if (GetSafeHwnd() && !IsWindowVisible()) {
        ShowWindow(SW_SHOW);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        UpdateWindow();
    }
}

void CProgressWindow::Hide()
{
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    if (m_cancelButton)
        m_cancel.SetWindowText(m_cancelLabel);
    ShowWindow(SW_HIDE);
}

// Looks at the head of the queue without removing it and handles what belongs to the parent or
// this window. The first message for another window ends the loop and stays queued. Without a
// Cancel button it returns at once.
void CProgressWindow::PumpMessages(int escapeCancels)
{
    if (!m_cancelButton || !GetSafeHwnd())
        return;
    const HWND parent = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    MSG msg {};
    while (!m_cancelled) {
        PaintWaitingWindows();
        if (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            break;
        // Only messages of the parent and its children (all without parent).
        if (parent && msg.hwnd != parent && !::IsChild(parent, msg.hwnd) && msg.hwnd != GetSafeHwnd()
            && !::IsChild(GetSafeHwnd(), msg.hwnd))
            break;
        // The Escape is taken out of the queue here so that it does not reach the window it was
        // typed in.
        if (escapeCancels == 1 && msg.message == WM_CHAR && msg.wParam == VK_ESCAPE) {
            ::PeekMessage(&msg, msg.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE);
            OnCancel();
            break;
        }
        if (msg.message == WM_LBUTTONUP) {
            CRect button;
            m_cancel.GetWindowRect(&button);
            // The position is relative to the window that got the click. The cast to short keeps
            // coordinates left of or above it negative: 0xFFFB is -5, not 65531.
            CPoint point(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &point);
            if (button.PtInRect(point))
                OnCancel();
            break;
        }
        // False means WM_QUIT has been taken from the queue; it is posted again so that the outer
        // message loop also ends.
        if (!AfxPumpMessage()) {
            ::PostQuitMessage(0);
            break;
        }
    }
}

void CProgressWindow::PaintWaitingWindows()
{
    // Painting is no input: every window that needs it is painted, the
    // parent's or not (a dialog the wait was started from stands outside
    // it), and none waits for the messages queued before its paint. A
    // window whose painting asks for more painting at once stops the pass.
    constexpr int kMostPaints = 256;
    // PM_REMOVE does not remove a WM_PAINT; it returns until the window validates its area, hence
    // the upper limit on the passes.
    MSG paint {};
    for (int i = 0; i < kMostPaints && ::PeekMessage(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        ::DispatchMessage(&paint);
}

void CProgressWindow::OnCancel()
{
    // Ends the loop in PumpMessages. The window is only hidden, not destroyed, so the job can
    // still call its methods.
    m_cancelled = 1;
    ShowWindow(SW_HIDE);
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->SetForegroundWindow();
}

BOOL CProgressWindow::OnEraseBkgnd(CDC* dc)
{
    CRect clip;
    dc->GetClipBox(&clip);
    dc->FillSolidRect(&clip, ::GetSysColor(COLOR_WINDOW));
    // TRUE tells Windows that the background is done, so the class brush, which has another system
    // colour, is not used.
    return TRUE;
}

HBRUSH CProgressWindow::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    CWnd::OnCtlColor(dc, wnd, ctlColor);
    dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    // Same colour as the erased background, so the transparent text lines show no box of their
    // own. The brush from the base class is not used.
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}
