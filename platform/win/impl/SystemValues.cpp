// System colours, metrics and parameters, stock objects, rectangle helpers
// and the beep and message box that plain code reaches through
// platform/base.
#include "platform/win/impl/Core.h"

#include "platform/base/MessageBox.h"
#include "platform/win/Geometry.h"
#include "platform/win/impl/Backend.h"
#include "platform/win/impl/GdiImpl.h"

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace winimpl;

namespace {

// The classic Windows colour scheme: the system's colour choices (button
// faces, highlight, title gradients) were made against it.
const COLORREF kSysColors[31] = {
    RGB(212, 208, 200), // 0 scroll bar
    RGB(58, 110, 165), // 1 desktop
    RGB(10, 36, 106), // 2 active caption
    RGB(128, 128, 128), // 3 inactive caption
    RGB(212, 208, 200), // 4 menu
    RGB(255, 255, 255), // 5 window
    RGB(0, 0, 0), // 6 window frame
    RGB(0, 0, 0), // 7 menu text
    RGB(0, 0, 0), // 8 window text
    RGB(255, 255, 255), // 9 caption text
    RGB(212, 208, 200), // 10 active border
    RGB(212, 208, 200), // 11 inactive border
    RGB(128, 128, 128), // 12 app workspace
    RGB(10, 36, 106), // 13 highlight
    RGB(255, 255, 255), // 14 highlight text
    RGB(212, 208, 200), // 15 button face
    RGB(128, 128, 128), // 16 button shadow
    RGB(128, 128, 128), // 17 grey text
    RGB(0, 0, 0), // 18 button text
    RGB(212, 208, 200), // 19 inactive caption text
    RGB(255, 255, 255), // 20 button highlight
    RGB(64, 64, 64), // 21 3D dark shadow
    RGB(212, 208, 200), // 22 3D light
    RGB(0, 0, 0), // 23 info text
    RGB(255, 255, 225), // 24 info background
    RGB(181, 181, 181), // 25 (unused)
    RGB(0, 0, 128), // 26 hot light
    RGB(166, 202, 240), // 27 gradient active caption
    RGB(192, 192, 192), // 28 gradient inactive caption
    RGB(10, 36, 106), // 29 menu highlight
    RGB(212, 208, 200), // 30 menu bar
};

// Builds a brush that the static tables below keep once it is made. A sysColor of 0 or more ties
// it to a system colour index; -1 means the given colour is final.
BrushObj* MakeStockBrush(UINT style, COLORREF color, int sysColor)
{
    auto* b = new BrushObj;
    b->kind = OBJ_BRUSH;
    b->stock = true;
    b->style = style;
    b->color = color;
    b->sysColor = sysColor;
    return b;
}

} // namespace

COLORREF winimpl::BrushColorNow(const BrushObj* b)
{
    if (b == nullptr)
        return 0;
    // The index wins over the stored colour, so a system brush follows GetSysColor. Since 0 is a
    // valid index, plain brushes must carry a negative one.
    if (b->sysColor >= 0)
        return GetSysColor(b->sysColor);
    return b->color;
}

COLORREF GetSysColor(int index)
{
    // The limit matches the 31 entries of the table. The 0 for a bad index cannot be told from
    // black, which is also the true value of index 8, window text.
    if (index < 0 || index > 30)
        return 0;
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    static std::mutex m;
    // Filled on first request and handed out again afterwards, so the same index gives the same
    // handle. Callers must not free it, or the table would keep a dangling pointer.
    static BrushObj* brushes[31] = {};
    if (index < 0 || index > 30)
        return nullptr;
    // Lookup and creation share one lock, so two threads asking at once cannot each build a brush.
    std::lock_guard<std::mutex> lock(m);
    if (brushes[index] == nullptr)
        brushes[index] = MakeStockBrush(BS_SOLID, GetSysColor(index), index);
    // The step through GdiObj matters: the handle carries the address of the base part, the same
    // form that GetStockObject returns.
    return reinterpret_cast<HBRUSH>(static_cast<GdiObj*>(brushes[index]));
}

int GetSystemMetrics(int index)
{
    // Asked on each call, so the screen figures follow the backend. The other metrics are fixed
    // pixel sizes, and an unknown index gives 0.
    SIZE screen = CurrentBackend().ScreenSize();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED:
        return screen.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED:
        return screen.cy;
    case SM_CXFULLSCREEN:
        return screen.cx;
    case SM_CYFULLSCREEN:
        // The height below one caption bar: a 600 pixel screen gives 581. The 19 equals
        // SM_CYCAPTION, so the two belong together.
        return screen.cy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CYMENU:
        return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
        return 0;
    default:
        return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, LPVOID data, UINT)
{
    // Holds for all actions, since each one handled here answers through data.
    if (data == nullptr)
        return FALSE;
    switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(data);
        // Saved because the memset below wipes it. The caller's value is put back, and 0 is
        // replaced by the full size.
        UINT cb = m->cbSize;
        std::memset(m, 0, sizeof(NONCLIENTMETRICS));
        m->cbSize = cb ? cb : sizeof(NONCLIENTMETRICS);
        m->iBorderWidth = 1;
        m->iScrollWidth = 16;
        m->iScrollHeight = 16;
        m->iCaptionWidth = 18;
        m->iCaptionHeight = 18;
        // One font description serves all five places, with only the main caption made bold. The
        // copy into lfCaptionFont comes before the weight is set, so f itself stays regular for
        // the others.
        LOGFONT f = DefaultGuiLogFont();
        m->lfCaptionFont = f;
        m->lfCaptionFont.lfWeight = FW_BOLD;
        m->iSmCaptionWidth = 12;
        m->iSmCaptionHeight = 15;
        m->lfSmCaptionFont = f;
        m->iMenuWidth = 18;
        m->iMenuHeight = 18;
        m->lfMenuFont = f;
        m->lfStatusFont = f;
        m->lfMessageFont = f;
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        *static_cast<LOGFONT*>(data) = DefaultGuiLogFont();
        return TRUE;
    case SPI_GETWORKAREA: {
        // The work area is the whole screen, with nothing taken off for a taskbar.
        SIZE s = CurrentBackend().ScreenSize();
        *static_cast<RECT*>(data) = RECT { 0, 0, s.cx, s.cy };
        return TRUE;
    }
    default:
        return FALSE;
    }
}

HGDIOBJ GetStockObject(int object)
{
    static std::mutex m;
    // One slot for each index from 0 to 19, filled on first use and then kept, so repeated calls
    // return the same object. Callers must not free it.
    static GdiObj* objects[20] = {};
    if (object < 0 || object >= 20)
        return nullptr;
    std::lock_guard<std::mutex> lock(m);
    if (objects[object] != nullptr)
        return objects[object];
    GdiObj* o = nullptr;
    switch (object) {
    case WHITE_BRUSH:
        // The -1 keeps stock brushes at their literal colour, apart from the system colours.
        o = MakeStockBrush(BS_SOLID, RGB(255, 255, 255), -1);
        break;
    case LTGRAY_BRUSH:
        o = MakeStockBrush(BS_SOLID, RGB(192, 192, 192), -1);
        break;
    case GRAY_BRUSH:
        o = MakeStockBrush(BS_SOLID, RGB(128, 128, 128), -1);
        break;
    case DKGRAY_BRUSH:
        o = MakeStockBrush(BS_SOLID, RGB(64, 64, 64), -1);
        break;
    case BLACK_BRUSH:
        o = MakeStockBrush(BS_SOLID, RGB(0, 0, 0), -1);
        break;
    case NULL_BRUSH:
        o = MakeStockBrush(BS_NULL, 0, -1);
        break;
    case DC_BRUSH: {
        BrushObj* b = MakeStockBrush(BS_SOLID, RGB(255, 255, 255), -1);
        // It starts out white like WHITE_BRUSH; this flag is what tells the two apart.
        b->dcBrush = true;
        o = b;
        break;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
    case DC_PEN: {
        auto* p = new PenObj;
        p->kind = OBJ_PEN;
        p->stock = true;
        p->style = object == NULL_PEN ? PS_NULL : PS_SOLID;
        // Only WHITE_PEN is white; the other three get 0, black. NULL_PEN differs by its style and
        // DC_PEN by its flag.
        p->color = object == WHITE_PEN ? RGB(255, 255, 255) : 0;
        p->dcPen = object == DC_PEN;
        o = p;
        break;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
        auto* f = new FontObj;
        f->kind = OBJ_FONT;
        f->stock = true;
        // All stock fonts start from the default description. ANSI_VAR_FONT and DEFAULT_GUI_FONT
        // keep it unchanged; the branches below alter the rest.
        f->lf = DefaultGuiLogFont();
        if (object == OEM_FIXED_FONT || object == ANSI_FIXED_FONT || object == SYSTEM_FIXED_FONT) {
            std::strcpy(f->lf.lfFaceName, "Courier New");
            // In a LOGFONT a negative height gives the character height and a positive one, as for
            // System below, the height of the whole cell.
            f->lf.lfHeight = -13;
        } else if (object == SYSTEM_FONT || object == DEVICE_DEFAULT_FONT) {
            f->lf.lfHeight = 16;
            f->lf.lfWeight = FW_BOLD;
            std::strcpy(f->lf.lfFaceName, "System");
        }
        // Must come after the changes to lf, because the face is looked up from the finished
        // description.
        f->face = ResolveFont(f->lf);
        o = f;
        break;
    }
    default:
        // Returns without filling the slot, so an index with no object gives null again on the
        // next call. The lock is released on the way out.
        return nullptr;
    }
    objects[object] = o;
    return o;
}

BOOL MessageBeep(UINT type)
{
    PlatformBeep(type);
    return TRUE;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // CString is given a real string in each case: a null text becomes empty and a null caption
    // becomes "Error".
    return PlatformMessageBox(owner, CString(text ? text : ""), CString(caption ? caption : "Error"), type);
}

void InitCommonControls() { }

// ---- rectangles ---------------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    // The sides are stored as given and not put in order, so right may end up below left.
    // IsRectEmpty treats such a rectangle as empty.
    if (rect == nullptr)
        return FALSE;
    *rect = RECT { left, top, right, bottom };
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dest, LPCRECT src)
{
    if (dest == nullptr || src == nullptr)
        return FALSE;
    *dest = *src;
    return TRUE;
}

BOOL IsRectEmpty(LPCRECT rect)
{
    // Null, zero width and reversed sides all count as empty: {5, 5, 5, 9} is empty although it
    // has a height.
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    // Compares coordinates, not areas, so two empty rectangles at different places are unequal.
    // Two null pointers are not equal either.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(LPCRECT rect, POINT p)
{
    // Right and bottom lie outside: {0, 0, 10, 10} holds (9, 9) but not (10, 10). Rectangles that
    // share an edge therefore do not both claim a point on it.
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    // Both sides move, so the width grows by twice dx. Negative values shrink and can cross the
    // sides over: {10, 10, 20, 20} by -6 gives {16, 16, 14, 14}, which IsRectEmpty reports as
    // empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b)
{
    if (dest == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    // Worked out in a local, so dest may be the same object as a or b. {0, 0, 10, 10} with {5, 5,
    // 20, 20} gives {5, 5, 10, 10}.
    RECT r { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
        std::min(a->bottom, b->bottom) };
    // Rectangles that merely touch have no common area. dest is then cleared, so no old value is
    // left in it.
    if (r.left >= r.right || r.top >= r.bottom) {
        *dest = RECT { 0, 0, 0, 0 };
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, LPCRECT a, LPCRECT b)
{
    if (dest == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    // Both tests come before the first write to dest, which may be a or b. Empty inputs are left
    // out, so {0, 0, 0, 0} joined with {50, 50, 60, 60} gives the second and does not stretch to
    // the origin.
    bool ea = IsRectEmpty(a);
    bool eb = IsRectEmpty(b);
    if (ea && eb) {
        *dest = RECT { 0, 0, 0, 0 };
        return FALSE;
    }
    if (ea) {
        *dest = *b;
        return TRUE;
    }
    if (eb) {
        *dest = *a;
        return TRUE;
    }
    *dest = RECT { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
        std::max(a->bottom, b->bottom) };
    return TRUE;
}

BOOL SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b)
{
    if (dest == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    // The result starts as the whole of a and is written to dest at the end, so dest may be a or
    // b. Without an overlap a comes back unchanged.
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // Only a full-width or full-height cut leaves a rectangle.
        if (i.left == r.left && i.right == r.right) {
            // With a = {0, 0, 100, 50} and b = {0, 0, 100, 20} the top moves to 20. A band through
            // the middle touches neither edge and leaves a whole. If b covers a, the top meets the
            // bottom and the result is empty.
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        } else if (i.top == r.top && i.bottom == r.bottom) {
            // The same for a cut at the side: b = {80, 0, 120, 50} overlaps that a from 80 to 100,
            // touches its right edge and moves right to 80.
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        }
    }
    *dest = r;
    // FALSE means nothing of a is left, not that the call failed; a null argument gives FALSE too,
    // but leaves dest untouched.
    return !IsRectEmpty(&r);
}

bool CRect::IntersectRect(LPCRECT a, LPCRECT b)
{
    // The leading :: picks the free function; without it the member would be found instead. Since
    // the result goes into this object, it may also be one of the inputs.
    return ::IntersectRect(this, a, b) != FALSE;
}
bool CRect::UnionRect(LPCRECT a, LPCRECT b)
{
    // False means both inputs were empty and this rectangle was cleared, or a pointer was null and
    // it kept its value.
    return ::UnionRect(this, a, b) != FALSE;
}
bool CRect::SubtractRect(LPCRECT a, LPCRECT b)
{
    // On false this rectangle holds the empty remainder, unless a null input stopped the call
    // early.
    return ::SubtractRect(this, a, b) != FALSE;
}
