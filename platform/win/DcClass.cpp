/*
 * Carries out the CDC methods by calling GDI with m_hDC and turning handles and plain structures
 * into class objects. A handle enters through Attach, which borrows it, or CreateCompatibleDC,
 * which owns it; m_owned records the difference for the destructor. Objects passed in are reduced
 * to their handles, and the handles GDI returns are wrapped by the FromHandle functions. The
 * window contexts at the end pair each acquiring call in a constructor with its release in the
 * destructor, and empty the base object so that nothing is deleted twice.
 */
#include "platform/win/Dc.h"

#include "platform/win/Wnd.h"

// CDC can be created by its runtime class since it has a default constructor. The window contexts
// need a window to start from and get type information only.
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC* AfxTempDc(HDC h);

// Deletes a handle made by CreateCompatibleDC and leaves a borrowed one alone. For the window
// contexts the derived destructor has already run and detached, so m_hDC is null here.
CDC::~CDC()
{
    if (m_owned && m_hDC != nullptr)
        ::DeleteDC(m_hDC);
}

HDC CDC::GetSafeHdc() const
{
    const CDC* self = this;
    return self == nullptr ? nullptr : m_hDC;
}

// Refusing null means that a failed BeginPaint or GetDC in a constructor below leaves the new
// object empty.
BOOL CDC::Attach(HDC dc)
{
    if (dc == nullptr)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    // The handle belongs to whoever obtained it, so the destructor must not call DeleteDC on it.
    m_owned = false;
    return TRUE;
}

HDC CDC::Detach()
{
    // Taken before the fields are cleared, as it is the return value that lets CClientDC and
    // CWindowDC release the handle.
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // A null handle asks GDI for a context compatible with the screen; a `dc` that holds no handle
    // has the same effect.
    HDC h = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    // On failure the fields keep what they held before the call.
    if (h == nullptr)
        return FALSE;
    m_hDC = m_hAttribDC = h;
    m_owned = true;
    return TRUE;
}

// Deletes the handle whether or not this object owns it, so it is not for contexts that came from
// GetDC or BeginPaint; those have to be released.
BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    HDC h = m_hDC;
    // Cleared before the handle is deleted, so the destructor later finds nothing to delete.
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return ::DeleteDC(h);
}

CDC* CDC::FromHandle(HDC dc)
{
    return dc ? AfxTempDc(dc) : nullptr;
}
CWnd* CDC::GetWindow() const
{
    // WindowFromDC gives null for a memory context, and that null is passed on to
    // CWnd::FromHandle.
    return CWnd::FromHandle(::WindowFromDC(m_hDC));
}
int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}
BOOL CDC::RestoreDC(int saved)
{
    return ::RestoreDC(m_hDC, saved);
}
int CDC::GetDeviceCaps(int index) const
{
    return ::GetDeviceCaps(m_hDC, index);
}

// Answers the pen that was selected before, so the caller can select it back; a pen must not be
// deleted while a context still uses it. A null `pen` becomes a null handle, which GDI rejects,
// leaving the current pen in place.
CPen* CDC::SelectObject(CPen* pen)
{
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}
// GDI accepts a bitmap in memory contexts only, and in one context at a time. Select the previous
// bitmap back before using this one elsewhere.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}
int CDC::SelectObject(CRgn* region)
{
    // GDI copies the region, so the caller may change or delete its own afterwards. Null removes
    // the clipping.
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return ::SelectObject(m_hDC, object);
}
// The kind of object replaced depends on `index`: a stock pen replaces a pen, a stock font a font.
// That is why the result is the general CGdiObject.
CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
// Asks for the selected pen without replacing it, unlike SelectObject.
CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// Answers the previous colour, or CLR_INVALID on failure. Check for that before using the result
// to restore the colour.
COLORREF CDC::SetTextColor(COLORREF color)
{
    return ::SetTextColor(m_hDC, color);
}
COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hDC);
}
COLORREF CDC::SetBkColor(COLORREF color)
{
    return ::SetBkColor(m_hDC, color);
}
COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hDC);
}
int CDC::SetBkMode(int mode)
{
    return ::SetBkMode(m_hDC, mode);
}
int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hDC);
}
int CDC::SetROP2(int mode)
{
    return ::SetROP2(m_hDC, mode);
}
int CDC::GetROP2() const
{
    return ::GetROP2(m_hDC);
}
// Changes how later text calls read x and y. With TA_UPDATECP, for instance, they use and move the
// current position instead.
UINT CDC::SetTextAlign(UINT flags)
{
    return ::SetTextAlign(m_hDC, flags);
}
UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hDC);
}
int CDC::SetPolyFillMode(int mode)
{
    return ::SetPolyFillMode(m_hDC, mode);
}
int CDC::SetMapMode(int mode)
{
    return ::SetMapMode(m_hDC, mode);
}
CPoint CDC::SetViewportOrg(int x, int y)
{
    // Zeroed first, so a failing call answers (0, 0) and not whatever was on the stack.
    POINT old {};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
// Moves the origin relative to where it is. From (10, 20), an offset of (5, -5) gives (15, 15),
// and the old (10, 20) is answered.
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old {};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}
CPoint CDC::GetViewportOrg() const
{
    POINT p {};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
}
// Sets the logical point that falls on the viewport origin. In MM_TEXT with viewport origin (0,
// 0), a window origin of (100, 50) puts logical (100, 50) at device (0, 0), so content shifts left
// and up.
CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old {};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetWindowOrg() const
{
    POINT p {};
    ::GetWindowOrgEx(m_hDC, &p);
    return CPoint(p);
}
void CDC::LPtoDP(LPPOINT points, int count) const
{
    ::LPtoDP(m_hDC, points, count);
}
// A RECT is four LONGs in the order left, top, right, bottom, which is the layout of two POINTs,
// so both corners convert in one call. In a mapping mode whose y axis points up, top and bottom
// can come out in reversed order.
void CDC::LPtoDP(LPRECT rect) const
{
    ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2);
}
void CDC::DPtoLP(LPPOINT points, int count) const
{
    ::DPtoLP(m_hDC, points, count);
}
void CDC::DPtoLP(LPRECT rect) const
{
    ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2);
}

// The region is taken in device units, while IntersectClipRect and ExcludeClipRect take logical
// ones. The two differ once an origin or mapping mode has been changed.
int CDC::SelectClipRgn(CRgn* region)
{
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}
// Combines the region with the current clipping, where the overload above replaces it.
int CDC::SelectClipRgn(CRgn* region, int mode)
{
    return ::ExtSelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr, mode);
}
int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}
int CDC::IntersectClipRect(LPCRECT r)
{
    return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
}
int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}
int CDC::ExcludeClipRect(LPCRECT r)
{
    return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
}
// Answers the bounds of the visible area in logical units; when the clipping is not a rectangle,
// the box also covers hidden pixels.
int CDC::GetClipBox(LPRECT rect) const
{
    return ::GetClipBox(m_hDC, rect);
}
BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}
BOOL CDC::RectVisible(LPCRECT rect) const
{
    return ::RectVisible(m_hDC, rect);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old {};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}
// Draws up to but not including the end point, then makes that point the current position, so a
// chain of calls continues without a gap.
BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}
CPoint CDC::GetCurrentPosition() const
{
    POINT p {};
    ::GetCurrentPositionEx(m_hDC, &p);
    return CPoint(p);
}
BOOL CDC::Polyline(const POINT* points, int count)
{
    return ::Polyline(m_hDC, points, count);
}
// Closes the figure from the last point back to the first and fills it, which Polyline does not
// do.
BOOL CDC::Polygon(const POINT* points, int count)
{
    return ::Polygon(m_hDC, points, count);
}
// `points` holds the polygons one after another. Counts of 3 and 4 need 7 points: the first three
// form one polygon, the next four the other.
BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons)
{
    return ::PolyPolygon(m_hDC, points, counts, polygons);
}
// Outlines with the current pen and fills with the current brush. The right and bottom edges lie
// outside the figure.
BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    return ::Rectangle(m_hDC, left, top, right, bottom);
}
BOOL CDC::Rectangle(LPCRECT r)
{
    return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom);
}
BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    return ::RoundRect(m_hDC, left, top, right, bottom, width, height);
}
BOOL CDC::RoundRect(LPCRECT r, POINT corner)
{
    return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, corner.x, corner.y);
}
BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    return ::Ellipse(m_hDC, left, top, right, bottom);
}
BOOL CDC::Ellipse(LPCRECT r)
{
    return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom);
}
// The two points need not lie on the ellipse; the lines from its centre through them mark where
// the arc starts and ends. By default it runs counterclockwise.
BOOL CDC::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return ::Arc(m_hDC, left, top, right, bottom, x1, y1, x2, y2);
}
BOOL CDC::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return ::Pie(m_hDC, left, top, right, bottom, x1, y1, x2, y2);
}
// Left and top are filled, right and bottom are not, so rectangles sharing an edge do not overlap.
void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}
// Needs no brush, since ETO_OPAQUE paints the rectangle in the background colour. The old colour
// is put back so that later opaque text is unaffected.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // As the class library does it: an opaque ExtTextOut of nothing.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}
void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    // With x 10 and width 5 the right edge is 15 and columns 10 to 14 are filled. A negative size
    // gives a reversed rectangle, which Draw3dRect relies on.
    RECT r { x, y, x + width, y + height };
    FillSolidRect(&r, color);
}
void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}
// Inverts the pixels, so a second call with the same rectangle restores them.
void CDC::InvertRect(LPCRECT rect)
{
    ::InvertRect(m_hDC, rect);
}
// Both `region` and `brush` are read without a null test, so the caller has to supply them;
// FillRect accepts a null brush pointer.
BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    return ::FillRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject));
}
BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    return ::FrameRgn(
        m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject), width, height);
}
BOOL CDC::PaintRgn(CRgn* region)
{
    return ::PaintRgn(m_hDC, static_cast<HRGN>(region->m_hObject));
}
BOOL CDC::InvertRgn(CRgn* region)
{
    return ::InvertRgn(m_hDC, static_cast<HRGN>(region->m_hObject));
}
void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}
// Draws a border one pixel thick inside the given area and leaves the interior alone. For a 10 by
// 10 box at (0, 0), topLeft covers columns 0 to 8 of row 0 and rows 0 to 8 of column 0, while
// bottomRight covers all of column 9 and row 9, including the corners (9, 0) and (0, 9).
void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, width - 1, 1, topLeft);
    FillSolidRect(x, y, 1, height - 1, topLeft);
    // The width of -1 counts back from the outer edge: x 0 and width 10 give left 10 and right 9,
    // which is column 9. The bottom strip does the same with its height.
    FillSolidRect(x + width, y, -1, height, bottomRight);
    FillSolidRect(x, y + height, width, -1, bottomRight);
}
// `rect` is not const because BF_ADJUST in `flags` shrinks it to the area inside the edge.
BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags)
{
    return ::DrawEdge(m_hDC, rect, edge, flags);
}
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state)
{
    return ::DrawFrameControl(m_hDC, rect, type, state);
}
// Drawn by XOR, so drawing the same rectangle again erases it. Keep the calls paired.
void CDC::DrawFocusRect(LPCRECT rect)
{
    ::DrawFocusRect(m_hDC, rect);
}
BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    return ::DrawIcon(m_hDC, x, y, icon);
}
BOOL CDC::DrawState(CPoint p, CSize size, HICON icon, UINT flags, HBRUSH brush)
{
    // The image type is added here, so callers pass state flags such as DSS_DISABLED. The brush
    // matters just with DSS_MONO.
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, p.x, p.y, size.cx, size.cy,
        flags | DST_ICON);
}
BOOL CDC::DrawState(CPoint p, CSize size, HICON icon, UINT flags, CBrush* brush)
{
    return DrawState(p, size, icon, flags, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}
BOOL CDC::DrawState(CPoint p, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush)
{
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, p.x, p.y, size.cx, size.cy,
        flags | DST_BITMAP);
}
BOOL CDC::DrawState(CPoint p, CSize size, LPCSTR text, UINT flags, BOOL prefixText, int length, HBRUSH brush)
{
    // DST_PREFIXTEXT turns an ampersand into an underline for the next letter; DST_TEXT draws it
    // as it is.
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length),
        p.x, p.y, size.cx, size.cy, flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
}
COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    return ::SetPixel(m_hDC, x, y, color);
}
// Answers CLR_INVALID for a point outside the clipping region.
COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop)
{
    // A null source is allowed for raster operations that read none, such as BLACKNESS or PATCOPY.
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}
// Scales when the two sizes differ, and mirrors the image when the source and destination widths
// or heights have opposite signs.
BOOL CDC::StretchBlt(
    int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight, DWORD rop)
{
    return ::StretchBlt(
        m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, srcWidth, srcHeight, rop);
}
// Source pixels equal to `transparentColor` are left out, so the destination shows through there.
BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
    int srcHeight, UINT transparentColor)
{
    return ::TransparentBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, srcWidth,
        srcHeight, transparentColor);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int length)
{
    return ::TextOut(m_hDC, x, y, text, length);
}
BOOL CDC::TextOut(int x, int y, const CString& text)
{
    // The length comes from the string object, so the text is not scanned for its end.
    return ::TextOut(m_hDC, x, y, text, text.GetLength());
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx)
{
    return ::ExtTextOut(m_hDC, x, y, options, rect, text, length, dx);
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx)
{
    return ::ExtTextOut(m_hDC, x, y, options, rect, text, static_cast<UINT>(text.GetLength()), dx);
}
// A length of -1 means the text is null-terminated.
int CDC::DrawText(LPCSTR text, int length, LPRECT rect, UINT format)
{
    return ::DrawText(m_hDC, text, length, rect, format);
}
int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    return ::DrawText(m_hDC, text, text.GetLength(), rect, format);
}
CSize CDC::GetTextExtent(LPCSTR text, int length) const
{
    // Stays (0, 0) when GDI fails. The text is measured as a single line with the current font, so
    // select the font first.
    SIZE s {};
    ::GetTextExtentPoint32(m_hDC, text, length, &s);
    return CSize(s);
}
CSize CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text, text.GetLength());
}
// Gives the same result as GetTextExtent, because both measure through m_hDC.
CSize CDC::GetOutputTextExtent(LPCSTR text, int length) const
{
    return GetTextExtent(text, length);
}
CSize CDC::GetOutputTextExtent(const CString& text) const
{
    return GetTextExtent(text, text.GetLength());
}
BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const
{
    return ::GetTextMetrics(m_hDC, metrics);
}
int CDC::GetTextFace(int count, LPSTR face) const
{
    return ::GetTextFace(m_hDC, count, face);
}
int CDC::GetTextFace(CString& face) const
{
    char buf[LF_FACESIZE];
    int n = ::GetTextFace(m_hDC, LF_FACESIZE, buf);
    face = buf;
    return n;
}

// ---- window device contexts --------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* wnd)
    : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // m_hWnd is set in the initialiser list before this runs. BeginPaint may send WM_ERASEBKGND,
    // so the window's erase handler can run inside this constructor.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the context, so the base object just forgets the handle.
    Detach();
}

CClientDC::CClientDC(CWnd* wnd)
    : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

// Detach empties the object and supplies the handle in one step, so the base destructor sees null.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd)
    : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // For a null window GetWindowDC gives the context of the screen.
    Attach(::GetWindowDC(m_hWnd));
}

// Window contexts go back by ReleaseDC, as client ones do; DeleteDC would be the wrong call for
// them.
CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
