// The GDI object classes: CGdiObject and its pens, brushes, fonts,
// bitmaps and regions. Each owns its handle unless it was attached to one
// it does not own.
#pragma once

#include "platform/win/CmdTarget.h"

class CDC;

// Pairs a handle with a flag saying who frees it. The derived classes below add no data of their
// own, only typed ways to create and use the handle.
class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    // Null means that nothing is held. Writing this field directly bypasses m_owned, so set both
    // together, as CreateStockObject does.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return GetSafeHandle(); }
    HGDIOBJ GetSafeHandle() const;

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, LPVOID out) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    // A temporary object for a handle (released when the loop goes idle).
    static CGdiObject* FromHandle(HGDIOBJ object);

protected:
    // Decides whether the destructor deletes the handle. True is harmless while the handle is
    // null, because DeleteObject returns early. Attach sets it; Detach, stock objects, system
    // colour brushes and temporary wrappers clear it.
    bool m_owned = true;
};

typedef LOGPEN* LPLOGPEN;

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(LPLOGPEN pen);
    int GetLogPen(LOGPEN* pen) const;
    // Lets a CPen be passed where an API call wants an HPEN. Ownership stays with the wrapper, so
    // the handle must not be used after an owning wrapper is gone.
    operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Explicit, because a COLORREF is a plain integer and a number could otherwise turn silently
    // into a brush.
    explicit CBrush(COLORREF color);
    CBrush(int hatch, COLORREF color);
    // CBitmap is defined further down; the class keyword in the parameter declares it on the spot.
    explicit CBrush(class CBitmap* bitmap);
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const;
    operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont() = default;
    BOOL CreateFontIndirect(const LOGFONT* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
        BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
        BYTE pitchAndFamily, LPCSTR faceName);
    // Height in tenths of a point (at 96 pixels per inch).
    BOOL CreatePointFont(int pointSize, LPCSTR faceName, CDC* dc = nullptr);
    // lfHeight is read as tenths of a point, not as logical units, and the DC is ignored.
    BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) const;
    operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() = default;
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCSTR name);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* out) const;
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

// The create methods make a new region handle, while CombineRgn, CopyRgn, SetRectRgn and OffsetRgn
// change the region already held, so a create method or Attach has to come first.
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    CRgn() = default;
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* src);
    void SetRectRgn(int left, int top, int right, int bottom);
    int OffsetRgn(int dx, int dy);
    int GetRgnBox(LPRECT rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const;
    BOOL EqualRgn(const CRgn* other) const;
    operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }
    static CRgn* FromHandle(HRGN region);
};

// Releases the temporary objects made by the FromHandle functions; the
// message loop calls it when it goes idle.
void AfxDeleteTempObjects();
