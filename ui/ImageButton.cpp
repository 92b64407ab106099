/*
 * Turns a button control into one that paints its own icon and title, in colours that follow
 * hover, press and focus. PreSubclassWindow switches the control to owner-draw and remembers the
 * type it was declared with; WindowProc and OnGetDlgCode then answer for the check and
 * default-button states, which the style can no longer hold. Mouse, focus and click handlers
 * change flags, and DrawItem turns these into background, border, icon and text, in that order,
 * the icon step cutting down the rectangle left for the text. The setters can run before the
 * window exists, except SetTooltipText, which needs one.
 */
#include "ui/ImageButton.h"

#include "ui/FrameworkIcons.h"

#include <cstdint>
#include <vector>

IMPLEMENT_DYNAMIC(CImageButton, CButton)

BEGIN_MESSAGE_MAP(CImageButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_KILLFOCUS()
ON_WM_CANCELMODE()
ON_WM_ENABLE()
ON_WM_SIZE()
ON_WM_SYSCOLORCHANGE()
ON_WM_GETDLGCODE()
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CImageButton::CImageButton()
{
    // No window exists yet, so the colours are filled in without a repaint.
    SetDefaultColors(FALSE);
}

CImageButton::~CImageButton()
{
    FreeIcon();
    if (m_menu)
        ::DestroyMenu(m_menu);
}

// Also zeroes the size, so that no layout is computed from an icon that is gone.
void CImageButton::FreeIcon()
{
    if (m_icon)
        ::DestroyIcon(m_icon);
    m_icon = nullptr;
    m_iconWidth = m_iconHeight = 0;
}

// Takes ownership of the handle: it is destroyed when another icon replaces it or the button goes
// away, so the caller must neither destroy it nor pass a shared icon. A null handle just removes
// the current icon.
void CImageButton::SetIconHandle(HICON icon)
{
    FreeIcon();
    m_icon = icon;
    if (!icon)
        return;
    ICONINFO info {};
    // An icon whose size cannot be read is dropped at once; SetIcon sees the null m_icon and
    // returns 1.
    if (!::GetIconInfo(icon, &info)) {
        FreeIcon();
        return;
    }
    BITMAP bm {};
    // The mask bitmap gives the size; the colour bitmap is asked only when the mask is absent or
    // unreadable.
    if (info.hbmMask && ::GetObject(info.hbmMask, sizeof bm, &bm)) {
        m_iconWidth = bm.bmWidth;
        m_iconHeight = bm.bmHeight;
    } else if (info.hbmColor && ::GetObject(info.hbmColor, sizeof bm, &bm)) {
        m_iconWidth = bm.bmWidth;
        m_iconHeight = bm.bmHeight;
    }
    // GetIconInfo hands out copies of both bitmaps, which would leak on each icon change if they
    // were not deleted here.
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (GetSafeHwnd())
        Invalidate();
}

DWORD CImageButton::SetIcon(UINT iconId, int)
{
    RegisterFrameworkIcons();
    // Zero width and height without LR_DEFAULTSIZE keep the resource's own size. LR_SHARED is not
    // given either, so the button may destroy the handle later.
    HICON icon = static_cast<HICON>(
        ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId), IMAGE_ICON, 0, 0, 0));
    SetIconHandle(icon);
    return m_icon ? 0 : 1;
}

DWORD CImageButton::SetAlign(int alignment, BOOL repaint)
{
    // Negative values are refused as well, and a refused value leaves the current alignment in
    // place.
    if (alignment < 0 || alignment > 3)
        return 4;
    m_align = alignment;
    if (repaint && GetSafeHwnd())
        Invalidate();
    return 0;
}

DWORD CImageButton::SetColor(int index, COLORREF color, BOOL repaint)
{
    if (index < 0 || index > 5)
        return 3;
    m_colors[index] = color;
    if (repaint && GetSafeHwnd())
        Invalidate();
    return 0;
}

void CImageButton::SetDefaultColors(BOOL repaint)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    // Even indexes are backgrounds and odd ones the matching text colours, so the steps 0, 2, 4
    // fill the hover, normal and focus pairs. Colours given earlier through SetColor are
    // overwritten.
    for (int i = 0; i < 6; i += 2) {
        m_colors[i] = face;
        m_colors[i + 1] = text;
    }
    if (repaint && GetSafeHwnd())
        Invalidate();
}

void CImageButton::SetCheck(BOOL checked, BOOL repaint)
{
    // Outside check box mode the call is ignored, so a plain button cannot be left looking
    // pressed.
    if (!m_checkBox)
        return;
    m_checked = checked ? 1 : 0;
    if (repaint && GetSafeHwnd())
        Invalidate();
}

void CImageButton::SetFlatStyle(BOOL flat, BOOL repaint)
{
    m_flat = flat ? 1 : 0;
    if (repaint && GetSafeHwnd())
        Invalidate();
}

void CImageButton::SetBorderOnHover(BOOL on, BOOL repaint)
{
    m_borderOnHover = on ? 1 : 0;
    if (repaint && GetSafeHwnd())
        Invalidate();
}

DWORD CImageButton::SetMenu(UINT menuId, HWND receiver, BOOL repaint)
{
    // The old menu goes first, so a failed load leaves the button without a menu and returns 1.
    // The button owns the loaded menu; the receiver is only a window handle that it keeps.
    if (m_menu) {
        ::DestroyMenu(m_menu);
        m_menu = nullptr;
        m_menuReceiver = nullptr;
    }
    DWORD result = 0;
    if (menuId != 0) {
        m_menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(menuId));
        if (m_menu)
            m_menuReceiver = receiver;
        else
            result = 1;
    }
    if (repaint && GetSafeHwnd())
        Invalidate();
    return result;
}

void CImageButton::SetTooltipText(const char* text, BOOL activate)
{
    if (text == nullptr || GetSafeHwnd() == nullptr)
        return;
    // PreTranslateMessage may already have created the tip control without a tool, so the control
    // and its tool are tested separately.
    if (m_tooltip.GetSafeHwnd() == nullptr) {
        m_tooltip.Create(this);
        m_tooltip.Activate(FALSE);
        m_tooltip.SetMaxTipWidth(400);
    }
    if (m_tooltip.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        // The tool is identified by this window and id 1; UpdateTipText and SetToolRect must use
        // the same pair to find it.
        m_tooltip.AddTool(this, text, &client, 1);
    }
    m_tooltip.UpdateTipText(text, this, 1);
    m_tooltip.Activate(activate);
}

void CImageButton::OnSize(UINT type, int cx, int cy)
{
    CButton::OnSize(type, cx, cy);
    // Bars and dialogs lay their buttons out after the tip was made: the tip
    // keeps covering the whole button, whatever size it takes.
    if (m_tooltip.GetSafeHwnd() != nullptr && m_tooltip.GetToolCount() > 0) {
        CRect client;
        GetClientRect(&client);
        m_tooltip.SetToolRect(this, 1, &client);
    }
}

void CImageButton::PreSubclassWindow()
{
    // The low five bits hold the button type. They must be read before ModifyStyle replaces them
    // with BS_OWNERDRAW, since check box and default button are types too and would be lost.
    UINT type = GetStyle() & 0x1F;
    m_declaredType = static_cast<int>(type);
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
        m_checkBox = 1;
    if (type == BS_DEFPUSHBUTTON) {
        m_defaultButton = 1;
        type = BS_PUSHBUTTON;
    }
    ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_SETCHECK:
        // Checked (1) and indeterminate (2) both count as checked, as the button has only two
        // states.
        SetCheck(wParam == 1 || wParam == 2, TRUE);
        return 0;
    case BM_GETCHECK:
        return m_checked ? BST_CHECKED : BST_UNCHECKED;
    // Dialogs send this message to move the default button. The requested type is kept as a flag
    // and BS_OWNERDRAW put back in its place, or the control would stop being owner-drawn: a
    // wParam of BS_DEFPUSHBUTTON (1) goes on as 0x0B.
    case BM_SETSTYLE: {
        const UINT type = static_cast<UINT>(wParam) & 0x1F;
        if (type == BS_DEFPUSHBUTTON)
            m_defaultButton = 1;
        else if (type == BS_PUSHBUTTON)
            m_defaultButton = 0;
        wParam = (wParam & ~static_cast<WPARAM>(0x1F)) | BS_OWNERDRAW;
        break;
    }
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

UINT CImageButton::OnGetDlgCode()
{
    UINT code = CButton::OnGetDlgCode();
    // The style says only owner-draw, so the default state is reported from m_defaultButton. Both
    // bits are cleared first, so that exactly one of them is set in the answer.
    code &= ~static_cast<UINT>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    return code | (m_defaultButton ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

HBRUSH CImageButton::CtlColor(CDC*, UINT)
{
    // The hollow brush paints nothing, which leaves the background to DrawItem. It is a stock
    // object and must not be deleted.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CImageButton::PreTranslateMessage(MSG* msg)
{
    if (m_tooltip.GetSafeHwnd() == nullptr && GetSafeHwnd()) {
        m_tooltip.Create(this);
        m_tooltip.Activate(FALSE);
        m_tooltip.SetMaxTipWidth(400);
    }
    // The tip sees the message before a double click is rewritten below.
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.RelayEvent(msg);
    // A double click acts as a second click.
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

void CImageButton::CancelHover()
{
    m_mouseOver = 0;
}

void CImageButton::OnMouseMove(UINT flags, CPoint point)
{
    CButton::OnMouseMove(flags, point);
    // Only flat buttons track hovering; the raised style keeps m_mouseOver at 0.
    if (!m_flat)
        return;
    // A drag that comes in with the left button down does not start a hover.
    if ((flags & MK_LBUTTON) && !m_mouseOver)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    // While the button holds the mouse capture it also gets moves from outside its area, so the
    // window really under the cursor decides.
    const HWND under = ::WindowFromPoint(screen);
    if (under == GetSafeHwnd()) {
        if (!m_mouseOver) {
            m_mouseOver = 1;
            Invalidate();
            // A leave request is used up once WM_MOUSELEAVE arrives, so a new one is made at the
            // start of each hover.
            TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0 };
            ::TrackMouseEvent(&track);
        }
    } else {
        CancelHover();
    }
}

void CImageButton::OnMouseLeave()
{
    CancelHover();
    Default();
}

void CImageButton::OnKillFocus(CWnd* newWnd)
{
    CButton::OnKillFocus(newWnd);
    CancelHover();
}

void CImageButton::OnCancelMode()
{
    CButton::OnCancelMode();
    CancelHover();
}

void CImageButton::OnEnable(BOOL enable)
{
    CButton::OnEnable(enable);
    if (enable)
        return;
    CancelHover();
    // A disabled button must not keep the focus: hand it on. Disabling the
    // focused window leaves no focus at all by the time WM_ENABLE arrives.
    CWnd* parent = GetParent();
    const HWND focus = ::GetFocus();
    if (parent && (focus == GetSafeHwnd() || focus == nullptr)) {
        CWnd* next = parent->GetNextDlgTabItem(this);
        // The search can come back to this same button when there is no other tab stop; the parent
        // then takes the focus.
        if (next && next->GetSafeHwnd() != GetSafeHwnd())
            next->SetFocus();
        else
            parent->SetFocus();
    }
}

void CImageButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    // Brings all six colours back to the system's, so an owner with colours of its own has to set
    // them again afterwards.
    SetDefaultColors(TRUE);
}

// Runs before the parent's handler for the click. FALSE lets the notification go on, so a parent
// that calls GetCheck there reads the state already toggled. Check box mode takes precedence over
// a menu.
BOOL CImageButton::OnClicked()
{
    SetFocus();
    if (m_checkBox) {
        m_checked = !m_checked;
        Invalidate();
    } else if (m_menu) {
        m_menuOpen = 1;
        Invalidate();
        // Paints the pressed look at once, before TrackPopupMenu blocks until the menu closes.
        UpdateWindow();
        CRect rect;
        GetWindowRect(&rect);
        // TPM_RETURNCMD makes the call return the chosen id instead of sending it, and 0 when
        // nothing is chosen. The popup must be the first entry of the menu resource, and it opens
        // at the button's lower left corner in screen coordinates.
        const UINT command = static_cast<UINT>(
            ::TrackPopupMenu(::GetSubMenu(m_menu, 0), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                rect.left, rect.bottom, 0, m_menuReceiver, nullptr));
        m_menuOpen = 0;
        Invalidate();
        // Posted rather than sent, so the receiver acts on the command after this handler has
        // returned.
        if (command != 0 && m_menuReceiver)
            ::PostMessage(m_menuReceiver, WM_COMMAND, command, 0);
    }
    // The parent gets the notification as usual.
    return FALSE;
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // A checked check box and an open menu are drawn as pressed too. The three state members are
    // set before the drawing steps below, which read them.
    m_pressed = (dis->itemState & ODS_SELECTED) != 0 || (m_checkBox && m_checked) || m_menuOpen;
    m_focused = (dis->itemState & ODS_FOCUS) != 0;
    m_disabled = (dis->itemState & ODS_DISABLED) != 0;

    // A working copy: OnDrawBackground may shrink it for the focus frame, and the border then
    // falls inside that frame. Icon and title are laid out from the full dis->rcItem.
    CRect item = dis->rcItem;
    dc->SetBkMode(TRANSPARENT);
    OnDrawBackground(dc, &item);
    OnDrawBorder(dc, &item);

    CString title;
    GetWindowText(title);
    const BOOL hasTitle = !title.IsEmpty();
    CRect titleRect = dis->rcItem;
    if (m_icon && hasTitle && m_align == AlignIconTop && !TitleFitsUnderIcon(dc, title, dis->rcItem)
        && !TitleFitsBesideIcon(dc, title, dis->rcItem)) {
        // Too long for either place on a narrow button ("Save Point and Raw
        // Data" on the portrait screen): the title alone, over the whole
        // button, so that it stays within it.
        titleRect.top = dis->rcItem.top + 1;
    } else if (m_icon && hasTitle && m_align == AlignIconTop && !TitleFitsUnderIcon(dc, title, dis->rcItem)) {
        // A title that wraps past the bottom under its icon (a long text
        // on a narrow screen) is drawn beside the icon instead.
        const int align = m_align;
        // DrawTheIcon reads the alignment from the member, so it is switched for this one call and
        // then restored; GetAlign keeps giving the owner's choice.
        m_align = AlignIconLeft;
        DrawTheIcon(dc, hasTitle, &dis->rcItem, &titleRect, m_pressed, m_disabled);
        m_align = align;
    } else if (m_icon) {
        DrawTheIcon(dc, hasTitle, &dis->rcItem, &titleRect, m_pressed, m_disabled);
    }
    DrawTheBitmap(dc, hasTitle, &dis->rcItem, &titleRect, m_pressed, m_disabled);
    if (hasTitle)
        DrawTheText(dc, title, &titleRect, m_pressed, m_disabled);
}

bool CImageButton::TitleFitsUnderIcon(CDC* dc, const char* title, const RECT& item) const
{
    // The title's room under the icon, as DrawTheIcon and DrawTheText give it.
    CRect room(item.left + 1, item.top + m_iconHeight, item.right - 2, item.bottom);
    // DT_CALCRECT wraps at the width passed in and writes the needed size back, so room itself
    // must stay unchanged for the comparison.
    CRect measured = room;
    // A title can be a code, a point ID or a name: an '&' in it is text.
    dc->DrawText(title, -1, &measured, m_titleFormat | DT_NOPREFIX | DT_CALCRECT);
    // Two pixels stay spare. On a 100 by 60 button with an icon 32 high the room is 28 high, so a
    // title of up to 26 fits.
    return measured.Height() <= room.Height() - 2;
}

void CImageButton::OnDrawBackground(CDC* dc, CRect* rect)
{
    // The rectangle is shrunk in place for the caller, so the fill and the later border leave the
    // black focus frame visible.
    if (!m_flat && m_focused) {
        dc->FrameRect(rect, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
        rect->DeflateRect(1, 1);
    }
    COLORREF back = m_colors[ColorBackNormal];
    // Hover and press win over focus; DrawTheText picks its colour in the same order, which keeps
    // text and background a matching pair.
    if (m_mouseOver || m_pressed)
        back = m_colors[ColorBackHover];
    else if (m_focused)
        back = m_colors[ColorBackFocus];
    dc->FillSolidRect(rect, back);
}

void CImageButton::OnDrawBorder(CDC* dc, CRect* rect)
{
    if (m_pressed) {
        // Pressed, a raised button gets a plain shadow frame, while a flat one gets a sunken edge,
        // and only if borders on hover are on.
        if (!m_flat)
            dc->FrameRect(rect, CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNSHADOW)));
        else if (m_borderOnHover)
            dc->Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHILIGHT));
        return;
    }
    if (!m_flat) {
        CRect r = *rect;
        // Raised two-pixel bevel.
        dc->FillSolidRect(r.left, r.top, r.Width(), 1, ::GetSysColor(COLOR_BTNHILIGHT));
        dc->FillSolidRect(r.left, r.top, 1, r.Height(), ::GetSysColor(COLOR_BTNHILIGHT));
        dc->FillSolidRect(r.left + 1, r.top + 1, r.Width() - 2, 1, ::GetSysColor(COLOR_3DLIGHT));
        dc->FillSolidRect(r.left + 1, r.top + 1, 1, r.Height() - 2, ::GetSysColor(COLOR_3DLIGHT));
        // The dark lines come after the light ones and take over the corners they share, at the
        // top right and bottom left.
        dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, ::GetSysColor(COLOR_3DDKSHADOW));
        dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), ::GetSysColor(COLOR_3DDKSHADOW));
        dc->FillSolidRect(r.left + 1, r.bottom - 2, r.Width() - 2, 1, ::GetSysColor(COLOR_BTNSHADOW));
        dc->FillSolidRect(r.right - 2, r.top + 1, 1, r.Height() - 2, ::GetSysColor(COLOR_BTNSHADOW));
    } else if (m_mouseOver && m_borderOnHover) {
        dc->Draw3dRect(rect, ::GetSysColor(COLOR_BTNHILIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
}

namespace {

// A disabled icon in shades of grey that keep its light and dark parts
// apart: a white mark on a coloured tile stays a light mark on a grey tile
// (an outline of the icon alone would turn such a tile into a plain grey
// square). Dark becomes the shadow grey of disabled text, white stays
// white; what the icon leaves transparent stays untouched.
void DrawImageButtonIconGreyed(CDC* dc, HICON icon, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // With top-down rows, pixel i of the bits and pixel i of the saved copy are the same spot, and
    // both run in reading order.
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(dc->GetSafeHdc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || bits == nullptr) {
        if (dib != nullptr)
            ::DeleteObject(dib);
        return;
    }
    HDC memory = ::CreateCompatibleDC(dc->GetSafeHdc());
    // The bitmap selected before is kept to be put back at the end, because a bitmap still
    // selected into a device context cannot be deleted.
    HGDIOBJ old = ::SelectObject(memory, dib);
    auto* pixels = static_cast<uint32_t*>(bits);
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    ::BitBlt(memory, 0, 0, w, h, dc->GetSafeHdc(), x, y, SRCCOPY);
    ::GdiFlush();
    // What the button shows before the icon is drawn. Comparing with it afterwards tells which
    // pixels the icon changed. The flush before it is needed because GDI may still be holding back
    // drawing when the bits are read directly.
    const std::vector<uint32_t> under(pixels, pixels + count);
    ::DrawIconEx(memory, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
    for (size_t i = 0; i < count; ++i) {
        // The top byte carries no colour in this format, so it is left out of the comparison.
        const uint32_t pixel = pixels[i] & 0xFFFFFFu;
        if (pixel == (under[i] & 0xFFFFFFu))
            continue;
        const int r = static_cast<int>(pixel >> 16) & 0xFF;
        const int g = static_cast<int>(pixel >> 8) & 0xFF;
        const int b = static_cast<int>(pixel) & 0xFF;
        // The weights add up to 1000, so the brightness stays within 0 to 255.
        const int light = (299 * r + 587 * g + 114 * b) / 1000;
        // Maps brightness 0 to the shadow grey and 255 to white, evenly between. With a shadow of
        // 160, a brightness of 128 gives 160 + 128 * 95 / 255 = 207.
        auto shade = [light](int dark) { return static_cast<uint32_t>(dark + light * (255 - dark) / 255); };
        // The bitmap keeps red in bits 16 to 23 whereas a COLORREF has it lowest, so the channels
        // are placed one by one.
        pixels[i] = (pixels[i] & 0xFF000000u) | shade(GetRValue(shadow)) << 16 | shade(GetGValue(shadow)) << 8
            | shade(GetBValue(shadow));
    }
    ::BitBlt(dc->GetSafeHdc(), x, y, w, h, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(dib);
}

} // namespace

// Places the icon by m_align and cuts its space out of the title rectangle, which DrawTheText then
// fills. TitleFitsUnderIcon and TitleFitsBesideIcon predict this layout, so a change to the
// offsets here has to be made there too.
void CImageButton::DrawTheIcon(
    CDC* dc, BOOL hasTitle, const RECT* item, CRect* title, BOOL pressed, BOOL disabled)
{
    CRect icon = *item;
    const int w = m_iconWidth;
    const int h = m_iconHeight;
    switch (m_align) {
    case AlignIconLeft:
        icon.left = 1;
        icon.top = 1;
        if (hasTitle)
            title->left = w + 3;
        break;
    case AlignIconTop:
        icon.left = icon.left + (icon.Width() - w) / 2;
        if (hasTitle) {
            icon.top = 3;
            title->top += h;
        } else {
            icon.top = icon.top + (icon.Height() - h) / 2;
        }
        break;
    case AlignIconRight: {
        if (hasTitle) {
            title->left = 3;
            // Width() already counts from the new left edge. On a button 100 wide with an icon 32
            // wide it is 97, so the title ends at 62 and the icon starts at 65.
            title->right = title->Width() - w - 3;
            CRect client;
            GetClientRect(&client);
            icon.left = client.right - w - 3;
            const int dy = (icon.Height() - h) / 2;
            icon.top = dy < 0 ? -dy : dy;
        } else {
            icon.left = icon.left + (icon.Width() - w) / 2;
        }
        break;
    }
    case AlignIconOnly:
        // A button that shows only its icon (a bottom button without a
        // title) carries it in its middle.
        icon.left = icon.left + (icon.Width() - w) / 2;
        icon.top = icon.top + (icon.Height() - h) / 2;
        break;
    default:
        break;
    }
    // A check box stays drawn as pressed while it is checked, so its contents are not shifted;
    // DrawTheText follows the same rule.
    if (pressed && !m_checkBox)
        icon.OffsetRect(m_pressedOffsetX, m_pressedOffsetY);
    if (disabled) {
        DrawImageButtonIconGreyed(dc, m_icon, icon.left, icon.top, w, h);
        return;
    }
    ::DrawState(dc->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(m_icon), 0, icon.left, icon.top,
        w, h, DST_ICON | DSS_NORMAL);
}

bool CImageButton::TitleFitsBesideIcon(CDC* dc, const char* title, const RECT& item) const
{
    CRect room(item.left + m_iconWidth + 3, item.top + 1, item.right - 2, item.bottom);
    CRect measured = room;
    dc->DrawText(title, -1, &measured, m_titleFormat | DT_NOPREFIX | DT_CALCRECT);
    // The width is tested too, because a single word that cannot be broken makes the measured
    // rectangle wider than the room. With a 100 by 60 button and an icon 32 wide, the limits are
    // 63 across and 57 down.
    return measured.Height() <= room.Height() - 2 && measured.Width() <= room.Width();
}

void CImageButton::DrawTheBitmap(CDC*, BOOL, RECT*, CRect*, BOOL, BOOL)
{
    // No button of the program carries a bitmap.
}

void CImageButton::DrawTheText(CDC* dc, const char* title, RECT* rect, BOOL pressed, BOOL disabled)
{
    CRect r = *rect;
    r.left += 1;
    r.right -= 2;
    if (pressed && !m_checkBox)
        r.OffsetRect(m_pressedOffsetX, m_pressedOffsetY);
    CRect measured = r;
    dc->DrawText(title, -1, &measured, m_titleFormat | DT_NOPREFIX | DT_CALCRECT);
    // Centres the measured block in both directions; the second terms cancel any difference in
    // origin. A block 61 wide in a rectangle 97 wide moves right by 18.
    measured.OffsetRect((r.Width() - measured.Width()) / 2 + (r.left - measured.left),
        (r.Height() - measured.Height()) / 2 + (r.top - measured.top));
    dc->SetBkMode(TRANSPARENT);
    if (disabled) {
        // The light copy goes down first, one pixel right and below, and the grey text over it at
        // the true position, which gives the engraved look of disabled text.
        measured.OffsetRect(1, 1);
        dc->SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
        dc->DrawText(title, -1, &measured, m_titleFormat | DT_NOPREFIX);
        measured.OffsetRect(-1, -1);
        dc->SetTextColor(::GetSysColor(COLOR_3DSHADOW));
        dc->DrawText(title, -1, &measured, m_titleFormat | DT_NOPREFIX);
        return;
    }
    COLORREF text = m_colors[ColorTextNormal];
    COLORREF back = m_colors[ColorBackNormal];
    if (m_mouseOver || pressed) {
        text = m_colors[ColorTextHover];
        back = m_colors[ColorBackHover];
    } else if (m_focused) {
        text = m_colors[ColorTextFocus];
        back = m_colors[ColorBackFocus];
    }
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    dc->DrawText(title, -1, &measured, m_titleFormat | DT_NOPREFIX);
}
