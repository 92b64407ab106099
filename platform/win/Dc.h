// CDC, the drawing surface of a window or a memory bitmap, and the
// device contexts tied to a window's painting (CPaintDC, CClientDC,
// CWindowDC).
#pragma once

#include "platform/win/GdiClasses.h"

// Wraps a GDI device context handle in an object whose methods forward to the Win32 calls of the
// same name. CDC holds the handle together with a flag telling whether its destructor deletes it.
// The three derived classes borrow a handle from a window in their constructor and give it back in
// their destructor, so they suit a local variable that lives for one stretch of drawing. Setters
// and SelectObject hand back the previous value, which callers keep in order to restore the
// context before it goes.
class CWnd;

class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    ~CDC() override;

    // The handle the drawing and query methods pass to GDI. It is null before a successful Attach
    // or CreateCompatibleDC and again after Detach or DeleteDC.
    HDC m_hDC = nullptr;
    // Set and cleared together with m_hDC. The methods of this class, text and attribute queries
    // included, go through m_hDC, so changing this field alone does not redirect them.
    HDC m_hAttribDC = nullptr;
    // Lets a CDC be passed straight to a Win32 call that takes an HDC.
    operator HDC() const { return GetSafeHdc(); }
    HDC GetSafeHdc() const;

    // Borrows a handle: the destructor will not delete it. Null answers FALSE and leaves the
    // object unchanged.
    BOOL Attach(HDC dc);
    // Hands the handle to the caller, who then has to release or delete it.
    HDC Detach();
    // Makes a memory context that this object owns; a null `dc` means compatible with the screen.
    // GDI starts it with a 1 by 1 monochrome bitmap, so a bitmap has to be selected before
    // anything useful can be drawn.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // A temporary object for a handle (released when the loop goes idle).
    static CDC* FromHandle(HDC dc);
    CWnd* GetWindow() const;

    // Answers the saved level to hand to RestoreDC, or 0 on failure.
    int SaveDC();
    // A positive value names a level from SaveDC, and -1 means the latest one. Restoring a level
    // also discards those saved after it.
    BOOL RestoreDC(int saved);
    int GetDeviceCaps(int index) const;

    // ---- objects ------------------------------------------------------------
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Sets the clipping region, so the result is a region type such as SIMPLEREGION and not the
    // object selected before.
    int SelectObject(CRgn* region);
    // An object known only as a GDI object (what SelectStockObject gives
    // back) is selected by its handle, never taken for one.
    CGdiObject* SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // ---- attributes ------------------------------------------------------------
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetPolyFillMode(int mode);
    int SetMapMode(int mode);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    // Converts the points in place, so the caller's array is overwritten.
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;

    // ---- clipping -----------------------------------------------------------------
    int SelectClipRgn(CRgn* region);
    // `mode` says how the region combines with the current clipping, for example RGN_AND or
    // RGN_DIFF. A null region is meaningful with RGN_COPY, where it removes the clipping.
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect);
    int GetClipBox(LPRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(LPCRECT rect) const;

    // ---- lines and shapes ---------------------------------------------------------------
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(LPCRECT rect, POINT corner);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect);
    BOOL Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    BOOL Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL PaintRgn(CRgn* region);
    BOOL InvertRgn(CRgn* region);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);
    void DrawFocusRect(LPCRECT rect);
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }
    BOOL DrawState(CPoint p, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint p, CSize size, HICON icon, UINT flags, CBrush* brush);
    BOOL DrawState(CPoint p, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
    // A `length` of 0 lets DrawState measure a null-terminated text itself.
    BOOL DrawState(CPoint p, CSize size, LPCSTR text, UINT flags, BOOL prefixText = TRUE, int length = 0,
        HBRUSH brush = nullptr);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    // ---- copies ----------------------------------------------------------------------
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
        int srcHeight, DWORD rop);
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
        int srcHeight, UINT transparentColor);

    // ---- text ------------------------------------------------------------------------
    BOOL TextOut(int x, int y, LPCSTR text, int length);
    BOOL TextOut(int x, int y, const CString& text);
    // `dx` gives the distance between neighbouring character cells; null uses the font's own
    // spacing.
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx);
    // With DT_CALCRECT in `format` the text is measured into `rect` and not drawn.
    int DrawText(LPCSTR text, int length, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    CSize GetTextExtent(LPCSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const;
    CSize GetOutputTextExtent(LPCSTR text, int length) const;
    CSize GetOutputTextExtent(const CString& text) const;
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
    int GetTextFace(int count, LPSTR face) const;
    int GetTextFace(CString& face) const;

protected:
    // Set by CreateCompatibleDC and cleared by Attach, Detach and DeleteDC.
    bool m_owned = false; // DeleteDC on destruction
};

// Painting in WM_PAINT: BeginPaint in the constructor, EndPaint in the
// destructor.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // Meant for a WM_PAINT handler: BeginPaint also validates the update region, without which
    // WM_PAINT would keep coming.
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    // Filled by BeginPaint; rcPaint is the area that needs drawing. EndPaint needs the same
    // structure, so it lives as long as the object.
    PAINTSTRUCT m_ps {};

protected:
    // Kept because EndPaint needs the window as well as the paint structure.
    HWND m_hWnd = nullptr;
};

// The client area of a window (GetDC / ReleaseDC).
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    // A null `wnd` gives the context of the whole screen.
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    // Must stay the window given to GetDC, since ReleaseDC takes the pair.
    HWND m_hWnd = nullptr;
};

// The whole window including its frame (GetWindowDC / ReleaseDC).
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    // Coordinates start at the window's top left corner, frame and caption included, and not at
    // the client area.
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};
