#include "ui/SkinFrameDlg.h"

#include "shell/KestrelwickApp.h"
#include "ui/BitmapHandling.h"
#include "ui/XGDialog.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSkinFrameDlg, CDialog)

namespace {

DialogTemplate MakeSkinTemplate()
{
    DialogTemplate t;
    t.id = CSkinFrameDlg::IdTemplate;
    t.cx = 45;
    t.cy = 28;
    t.style = WS_POPUP | DS_SETFONT;
    // The skin is only the device's picture: it never takes the activation,
    // so that showing it, clicking it or closing a dialog in front of it
    // (which hands the activation to the next window) cannot bring it in
    // front of the main window it frames.
    t.exStyle = WS_EX_NOACTIVATE;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "", CSkinFrameDlg::IdScreenFrame, 12, 9, 21, 9, SS_ETCHEDFRAME);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSkinTemplate);

struct SkinChoice {
    int layout;
    UINT bitmap;
    int offsetX;
    int offsetY;
};
const SkinChoice kSkins[] = { { 1151, 2804, 96, 320 }, { 1814, 2803, 122, 104 }, { 1816, 2802, 87, 155 } };

// One axis of KeepHandHeldScreenInView: how far the device moves.
int ShiftIntoView(int deviceLo, int deviceSize, int screenLo, int screenSize, int viewSize)
{
    if (deviceSize <= viewSize)
        return std::clamp(deviceLo, 0, viewSize - deviceSize) - deviceLo;
    if (screenSize > viewSize)
        return -screenLo;
    // The decoration is cut evenly where the device's layout allows.
    const int screenAt = screenLo + (viewSize - deviceSize) / 2 - deviceLo;
    return std::clamp(screenAt, 0, viewSize - screenSize) - screenLo;
}

} // namespace

void KeepHandHeldScreenInView(CWnd* main, CSkinFrameDlg* skin)
{
    if (main == nullptr || !main->GetSafeHwnd() || main->IsIconic())
        return;
    if (skin != nullptr && !skin->GetSafeHwnd())
        skin = nullptr;
    CRect screen;
    main->GetClientRect(&screen);
    main->ClientToScreen(&screen);
    CRect device;
    (skin != nullptr ? static_cast<CWnd*>(skin) : main)->GetWindowRect(&device);
    const CSize view(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    const CSize shift(ShiftIntoView(device.left, device.Width(), screen.left, screen.Width(), view.cx),
        ShiftIntoView(device.top, device.Height(), screen.top, screen.Height(), view.cy));
    device.OffsetRect(shift);
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (skin != nullptr) {
        // The main window and the dialogs over it follow the skin.
        if (shift != CSize(0, 0))
            skin->SetWindowPos(nullptr, device.left, device.top, 0, 0, flags);
        skin->FollowSkin();
        return;
    }
    if (shift != CSize(0, 0))
        main->SetWindowPos(nullptr, device.left, device.top, 0, 0, flags);
    CXGDialog::FitOpenDialogsToMainWindow();
}

BEGIN_MESSAGE_MAP(CSkinFrameDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSkinFrameDlg::CSkinFrameDlg(CWnd* parent)
    : CDialog(IdTemplate, parent)
{
}

CSkinFrameDlg::~CSkinFrameDlg()
{
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
}

void CSkinFrameDlg::AddDialog(CXGDialog* dialog)
{
    if (!dialog)
        return;
    for (CXGDialog* entry : m_dialogs)
        if (entry == dialog)
            return;
    for (CXGDialog*& entry : m_dialogs)
        if (entry == nullptr) {
            entry = dialog;
            return;
        }
}

void CSkinFrameDlg::RemoveDialog(CXGDialog* dialog)
{
    for (CXGDialog*& entry : m_dialogs)
        if (entry == dialog)
            entry = nullptr;
}

int CSkinFrameDlg::CountDialogs() const
{
    int count = 0;
    for (CXGDialog* entry : m_dialogs)
        count += entry != nullptr;
    return count;
}

int CSkinFrameDlg::SetBitmap(UINT resourceId)
{
    m_bitmapId = static_cast<int>(resourceId);
    const HBITMAP bitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId));
    BITMAP bm {};
    if (!bitmap || !::GetObject(bitmap, sizeof bm, &bm)) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return 0;
    }
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    m_bitmapWidth = bm.bmWidth;
    m_bitmapHeight = bm.bmHeight;
    if (GetSafeHwnd())
        Invalidate();
    return 1;
}

BOOL CSkinFrameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A dialog made without a parent is owned by the main window, and an
    // owned window always lies in front of its owner: the skin would cover
    // the screen it frames. It belongs to no window.
    ::SetWindowLongPtr(GetSafeHwnd(), GWL_HWNDPARENT, 0);
    m_drag = 1;
    UINT bitmapId = 0;
    CKestrelwickApp* app = GetApp();
    const int layout = app ? app->GetLayout() : 0;
    for (const SkinChoice& skin : kSkins)
        if (skin.layout == layout) {
            bitmapId = skin.bitmap;
            m_offsetX = skin.offsetX;
            m_offsetY = skin.offsetY;
        }
    const bool haveBitmap = bitmapId != 0 && SetBitmap(bitmapId) == 1;
    if (!haveBitmap) {
        // No device picture: a plain frame around the main window.
        m_offsetX = m_offsetY = kPlainMargin;
    }
    if (CWnd* frame = GetDlgItem(IdScreenFrame))
        frame->SetWindowPos(&CWnd::wndTop, m_offsetX, m_offsetY, 20, 20, SWP_NOOWNERZORDER);
    if (haveBitmap) {
        CBitmapHandling handling;
        CRgn region;
        if (handling.MakeRegionFromBitmap(&region, m_bitmap) >= 2 && region.GetSafeHandle())
            SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    }
    PlaceAroundMainWindow(4);
    KeepHandHeldScreenInView(AfxGetMainWnd(), this);
    return TRUE;
}

void CSkinFrameDlg::PlaceAroundMainWindow(int mode)
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd() || !GetSafeHwnd())
        return;
    CRect mainRect;
    main->GetWindowRect(&mainRect);
    int width = m_bitmapWidth;
    int height = m_bitmapHeight;
    if (!m_bitmap) {
        width = mainRect.Width() + 2 * kPlainMargin;
        height = mainRect.Height() + 2 * kPlainMargin;
    }
    MoveWindow(mainRect.left - m_offsetX, mainRect.top - m_offsetY, width, height, TRUE);
    m_mode = mode;
    if (mode == 4)
        SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CSkinFrameDlg::FollowSkin()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd() || !GetSafeHwnd())
        return;
    CRect skin;
    GetWindowRect(&skin);
    CRect mainRect;
    main->GetWindowRect(&mainRect);
    const CRect target(CPoint(skin.left + m_offsetX, skin.top + m_offsetY), mainRect.Size());
    main->MoveWindow(&target, TRUE);
    main->SetWindowPos(
        &CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    const CRect shown = CXGDialog::MainClientInView();
    for (CXGDialog* dialog : m_dialogs) {
        if (!dialog || !dialog->GetSafeHwnd() || !dialog->IsWindowVisible())
            continue;
        dialog->MoveWindow(&shown, TRUE);
        dialog->RequestArrange();
        dialog->SetWindowPos(
            &CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CSkinFrameDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_EXITSIZEMOVE || message == WM_CTLCOLORSTATIC)
        FollowSkin();
    // A device dragged past the program's window's edge comes back far
    // enough for its screen to be seen.
    if (message == WM_EXITSIZEMOVE)
        KeepHandHeldScreenInView(AfxGetMainWnd(), this);
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CSkinFrameDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (!m_bitmap) {
        // The plain frame: a dark device body with a lighter bevel.
        dc->FillSolidRect(&client, RGB(64, 64, 72));
        dc->Draw3dRect(&client, RGB(140, 140, 150), RGB(20, 20, 24));
        return TRUE;
    }
    Default();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    const HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), m_bitmap);
    dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    ::SelectObject(memory.GetSafeHdc(), old);
    return TRUE;
}

void CSkinFrameDlg::OnSize(UINT type, int cx, int cy)
{
    Default();
    if (m_bitmap)
        Invalidate();
}

void CSkinFrameDlg::OnMove(int, int)
{
    // Moves are followed at the end of the drag (WM_EXITSIZEMOVE).
}

void CSkinFrameDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_drag) {
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
        return;
    }
    Default();
}
