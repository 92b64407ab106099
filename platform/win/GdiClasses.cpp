/*
 * Wraps GDI handles in C++ objects that know whether they must delete them. Handles from the
 * create and load methods go through CGdiObject::Attach, which marks them as owned, so the
 * destructor frees them; stock objects and system colour brushes are stored with m_owned false
 * instead. FromHandle takes another path: it finds or makes an unowned wrapper in a per-thread
 * table keyed by handle value. Those wrappers, like the temporary ones for DCs, menus and image
 * lists, last at the longest until AfxDeleteTempObjects runs on the same thread.
 */
#include "platform/win/GdiClasses.h"

#include "platform/win/Dc.h"
#include "platform/win/ImageList.h"
#include "platform/win/Menu.h"
#include "platform/win/Wnd.h"

#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// Objects made by FromHandle for handles nobody wrapped; they never own
// their handle and live until the loop goes idle.
struct TempObjects {
    std::map<void*, std::unique_ptr<CObject>> gdi;
    std::map<void*, std::unique_ptr<CObject>> dcs;
    std::map<void*, std::unique_ptr<CObject>> menus;
    std::map<void*, std::unique_ptr<CObject>> imageLists;

    ~TempObjects() { Clear(); }

    void Clear()
    {
        // An image list wrapper deletes its list when it goes; a temporary
        // one must let go of the list it only borrowed (which may be gone).
        for (auto& entry : imageLists)
            static_cast<CImageList*>(entry.second.get())->Detach();
        for (auto* m : { &gdi, &dcs, &menus, &imageLists })
            m->clear();
    }
};

TempObjects& Temps()
{
    // One table per thread needs no lock, but AfxDeleteTempObjects then frees just the wrappers
    // made on the calling thread.
    thread_local TempObjects temps;
    return temps;
}

// Returns the cached wrapper for a handle or makes a default one; callers set the handle field
// afterwards in either case. Repeated calls for one live handle give the same pointer until the
// table is cleared.
template <class T> T* TempFor(std::map<void*, std::unique_ptr<CObject>>& map, void* handle)
{
    auto it = map.find(handle);
    // A handle deleted and made again for another kind of object keeps its
    // value; the wrapper of the old kind must not serve the new object.
    if (it != map.end() && typeid(*it->second) == typeid(T))
        return static_cast<T*>(it->second.get());
    auto obj = std::make_unique<T>();
    T* raw = obj.get();
    // Assigning over an entry of another type destroys the old wrapper, so pointers still held to
    // it dangle from here on.
    map[handle] = std::move(obj);
    return raw;
}

} // namespace

void AfxDeleteTempObjects()
{
    Temps().Clear();
}

// Friends of the wrappers that set the handle without taking ownership.
CGdiObject* AfxTempGdiObject(HGDIOBJ h)
{
    if (h == nullptr)
        return nullptr;
    CGdiObject* o;
    // GDI itself reports the kind of the handle, so an HFONT yields a CFont even through the
    // untyped CGdiObject::FromHandle. Kinds without a case here, palettes for example, get a plain
    // CGdiObject.
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
        o = TempFor<CPen>(Temps().gdi, h);
        break;
    case OBJ_BRUSH:
        o = TempFor<CBrush>(Temps().gdi, h);
        break;
    case OBJ_FONT:
        o = TempFor<CFont>(Temps().gdi, h);
        break;
    case OBJ_BITMAP:
        o = TempFor<CBitmap>(Temps().gdi, h);
        break;
    case OBJ_REGION:
        o = TempFor<CRgn>(Temps().gdi, h);
        break;
    default:
        o = TempFor<CGdiObject>(Temps().gdi, h);
        break;
    }
    // Attach followed by Detach leaves m_owned false and the handle null; the handle is then put
    // back by hand. Without the Detach the wrapper would count as owner, and its destructor would
    // delete a handle that belongs to someone else.
    o->Attach(h);
    o->Detach();
    o->m_hObject = h;
    return o;
}

CDC* AfxTempDc(HDC h)
{
    CDC* dc = TempFor<CDC>(Temps().dcs, h);
    dc->m_hDC = h;
    dc->m_hAttribDC = h;
    return dc;
}

CMenu* AfxTempMenu(HMENU h)
{
    CMenu* m = TempFor<CMenu>(Temps().menus, h);
    m->m_hMenu = h;
    return m;
}

CImageList* AfxTempImageList(HIMAGELIST h)
{
    // CImageList has no ownership flag to clear; TempObjects::Clear makes up for that by detaching
    // before it destroys.
    CImageList* l = TempFor<CImageList>(Temps().imageLists, h);
    l->m_hImageList = h;
    return l;
}

// ---- CGdiObject ------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    if (m_owned)
        DeleteObject();
    else
        m_hObject = nullptr;
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    const CGdiObject* self = this;
    return self == nullptr ? nullptr : m_hObject;
}

// Null is refused and changes nothing, which lets the create methods pass a failed API result
// straight in and return FALSE. A handle already held is overwritten without being deleted, so
// call DeleteObject or Detach before using a wrapper again.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (object == nullptr)
        return FALSE;
    m_hObject = object;
    m_owned = true;
    return TRUE;
}

// After this the caller must delete the handle if the wrapper owned it; m_owned stays false until
// the next Attach.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    m_owned = false;
    return h;
}

// Deletes the handle whatever m_owned says, so an explicit call also ends a borrowed one. A second
// call finds null and returns FALSE.
BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    HGDIOBJ h = Detach();
    m_owned = true;
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int size, LPVOID out) const
{
    return ::GetObject(m_hObject, size, out);
}
UINT CGdiObject::GetObjectType() const
{
    return ::GetObjectType(m_hObject);
}

BOOL CGdiObject::CreateStockObject(int index)
{
    HGDIOBJ h = ::GetStockObject(index);
    if (h == nullptr)
        return FALSE;
    // The system owns stock objects, so this bypasses Attach, which would mark the handle as
    // owned. CreateSysColorBrush does the same for its shared brushes.
    m_hObject = h;
    m_owned = false;
    return TRUE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    return AfxTempGdiObject(object);
}

// ---- pens, brushes, fonts, bitmaps, regions ----------------------------------------------------

CPen::CPen(int style, int width, COLORREF color)
{
    // A constructor cannot return the result; after a failure m_hObject is still null, and callers
    // can test that. The same goes for the CBrush constructors.
    CreatePen(style, width, color);
}
BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    return Attach(::CreatePen(style, width, color));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN pen)
{
    return Attach(::CreatePenIndirect(pen));
}
int CPen::GetLogPen(LOGPEN* pen) const
{
    return GetObject(sizeof(LOGPEN), pen);
}
CPen* CPen::FromHandle(HPEN pen)
{
    return static_cast<CPen*>(AfxTempGdiObject(pen));
}

CBrush::CBrush(COLORREF color)
{
    CreateSolidBrush(color);
}
CBrush::CBrush(int hatch, COLORREF color)
{
    CreateHatchBrush(hatch, color);
}
CBrush::CBrush(CBitmap* bitmap)
{
    CreatePatternBrush(bitmap);
}
BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Attach(::CreateSolidBrush(color));
}
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    return Attach(::CreateHatchBrush(hatch, color));
}
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject))) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush)
{
    return Attach(::CreateBrushIndirect(brush));
}
BOOL CBrush::CreateSysColorBrush(int index)
{
    HBRUSH b = ::GetSysColorBrush(index);
    if (b == nullptr)
        return FALSE;
    m_hObject = b;
    m_owned = false;
    return TRUE;
}
int CBrush::GetLogBrush(LOGBRUSH* brush) const
{
    return GetObject(sizeof(LOGBRUSH), brush);
}
CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return static_cast<CBrush*>(AfxTempGdiObject(brush));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    return Attach(::CreateFontIndirect(font));
}
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
    BYTE pitchAndFamily, LPCSTR faceName)
{
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
        charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}
BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName, CDC* dc)
{
    LOGFONT lf {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    // lf starts zeroed and the copy stops one short of LF_FACESIZE, so a long name is cut but
    // stays terminated. lfHeight still holds tenths of a point here; CreatePointFontIndirect
    // converts it.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}
// A height of 120, that is 12 points, gives 120 * 96 / 720 = 16 and is stored as -16; the minus
// sign asks for character height rather than cell height. The DC is not used, so the result does
// not depend on its resolution.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC*)
{
    LOGFONT lf = *font;
    // Tenths of a point at 96 pixels per inch, as a character height.
    lf.lfHeight = -MulDiv(lf.lfHeight, 96, 720);
    return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* font) const
{
    return GetObject(sizeof(LOGFONT), font);
}
CFont* CFont::FromHandle(HFONT font)
{
    return static_cast<CFont*>(AfxTempGdiObject(font));
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id)));
}
BOOL CBitmap::LoadBitmap(LPCSTR name)
{
    return Attach(::LoadBitmap(AfxGetResourceHandle(), name));
}
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
int CBitmap::GetBitmap(BITMAP* out) const
{
    return GetObject(sizeof(BITMAP), out);
}
// Gives the size in pixels as read from the BITMAP, or (0, 0) if no bitmap can be read.
CSize CBitmap::GetBitmapDimension() const
{
    BITMAP bm {};
    if (!GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}
CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return static_cast<CBitmap*>(AfxTempGdiObject(bitmap));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect)
{
    return Attach(::CreateRectRgnIndirect(rect));
}
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateEllipticRgn(left, top, right, bottom));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return Attach(::CreatePolygonRgn(points, count, fillMode));
}
// This region is the destination and must already exist, since GDI writes into an existing handle;
// an empty region from CreateRectRgn will do. The result is the kind of region produced, or ERROR.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    return ::CombineRgn(static_cast<HRGN>(m_hObject), a ? static_cast<HRGN>(a->m_hObject) : nullptr,
        b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
}
int CRgn::CopyRgn(const CRgn* src)
{
    return CombineRgn(src, nullptr, RGN_COPY);
}
void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    ::SetRectRgn(static_cast<HRGN>(m_hObject), left, top, right, bottom);
}
int CRgn::OffsetRgn(int dx, int dy)
{
    return ::OffsetRgn(static_cast<HRGN>(m_hObject), dx, dy);
}
int CRgn::GetRgnBox(LPRECT rect) const
{
    return ::GetRgnBox(static_cast<HRGN>(m_hObject), rect);
}
BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y);
}
BOOL CRgn::RectInRegion(LPCRECT rect) const
{
    return ::RectInRegion(static_cast<HRGN>(m_hObject), rect);
}
BOOL CRgn::EqualRgn(const CRgn* other) const
{
    return other && ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(other->m_hObject));
}
CRgn* CRgn::FromHandle(HRGN region)
{
    return static_cast<CRgn*>(AfxTempGdiObject(region));
}
