// The objects behind GDI handles (pens, brushes, fonts, bitmaps, regions,
// icons, device contexts) and the text engine over pango. Internal to
// platform/win.
#pragma once

#include "platform/win/WinApi.h"
#include "platform/win/impl/Region.h"

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace winimpl {

struct WindowNode;

constexpr uint32_t kGdiMagic = 0x4B574744;

struct GdiObj {
    uint32_t magic = kGdiMagic;
    int kind = 0;
    bool stock = false;
    int selectCount = 0;
    virtual ~GdiObj();
};

struct PenObj : GdiObj {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;
};

struct BrushObj : GdiObj {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    int sysColor = -1; // brushes of GetSysColorBrush follow the colour table
    bool dcBrush = false;
    cairo_surface_t* pattern = nullptr; // RGB24 tile for BS_PATTERN
    ~BrushObj() override;
};

struct FontFace {
    PangoFontDescription* desc = nullptr;
    std::string family;
    int emPixels = 11;
    int ascent = 0;
    int descent = 0;
    int height = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int baseUnitX = 0; // dialog base unit: mean width of the 52 letters
    // Vertical metrics of the Windows face this one stands in for (1/2048
    // em); 0 when the installed face's own are used.
    int ascent2048 = 0;
    int descent2048 = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool fixedPitch = false;
    mutable std::unordered_map<std::string, int> widthCache;
    ~FontFace();
};

struct FontObj : GdiObj {
    LOGFONT lf {};
    std::shared_ptr<FontFace> face;
};

struct DcImpl;

struct BitmapObj : GdiObj {
    int width = 0;
    int height = 0;
    int bpp = 32; // 1 for monochrome bitmaps
    cairo_surface_t* surf = nullptr; // RGB24 pixels
    // A DIB section also has the pixel memory the caller writes to.
    bool isDib = false;
    void* dibBits = nullptr;
    int dibStride = 0;
    int dibBpp = 24;
    bool dibTopDown = false;
    bool aliased = false; // dibBits are the surface's own pixels
    std::vector<uint8_t> dibMemory;
    DcImpl* selectedInto = nullptr;
    ~BitmapObj() override;
    // Copies the caller's pixels into the surface (DIB sections).
    void ImportDib();
    // Copies the surface into the caller's pixels (DIB sections).
    void ExportDib();
};

struct RegionObj : GdiObj {
    Region rgn;
};

constexpr uint32_t kIconMagic = 0x4B574943;

struct IconObj {
    uint32_t magic = kIconMagic;
    int width = 0;
    int height = 0;
    cairo_surface_t* argb = nullptr; // premultiplied ARGB32
    bool shared = false; // resource icons and standard cursors are never freed
    bool cursor = false;
    int cursorId = 0; // IDC_* number of a standard cursor
    POINT hotspot {};
    ~IconObj();
};

struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    POINT curPos {};
    POINT viewportOrg {};
    POINT windowOrg {};
    bool hasAppClip = false;
    Region appClip; // device (surface) coordinates
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
};

constexpr uint32_t kDcMagic = 0x4B574443;

struct DcImpl {
    uint32_t magic = kDcMagic;
    bool memory = false;
    HWND hwnd = nullptr;
    cairo_surface_t* surface = nullptr;
    POINT origin {}; // device position of logical (0, 0) before the origins
    Region baseClip; // device coordinates
    DcState st;
    std::vector<DcState> saved;
    BitmapObj* bitmapObj = nullptr; // memory DC: the selected bitmap
    HBITMAP stockBitmap = nullptr;
    bool monochrome = false;
    ~DcImpl();
};

// ---- handle access -------------------------------------------------------
GdiObj* GdiOf(HGDIOBJ h);
PenObj* PenOf(HGDIOBJ h);
BrushObj* BrushOf(HGDIOBJ h);
FontObj* FontOf(HGDIOBJ h);
BitmapObj* BitmapOf(HGDIOBJ h);
RegionObj* RegionObjOf(HGDIOBJ h);
Region* RegionOf(HRGN h);
IconObj* IconOf(HICON h);
DcImpl* DcOf(HDC h);
HRGN MakeRegionHandle(const Region& r);

// The device context of a window; `extraClip` (surface coordinates) is
// intersected with the window's visible region.
HDC CreateWindowDc(WindowNode* n, bool clientOnly, const Region* extraClip);
HDC CreateScreenDc();

// ---- colours ---------------------------------------------------------------
COLORREF BrushColorNow(const BrushObj* b);
COLORREF ResolveDcPenColor(DcImpl* dc, const PenObj* p);

// ---- fonts and text ----------------------------------------------------------
std::shared_ptr<FontFace> ResolveFont(const LOGFONT& lf);
// The font selected into a DC (the system's dialog font when none is).
const FontFace& DcFont(DcImpl* dc);
const FontFace& DefaultGuiFace();
LOGFONT DefaultGuiLogFont();
// Width in pixels of a Windows-1252 text (no line breaks expected).
int TextWidth(const FontFace& face, const char* text, int length);
// x of every character boundary: out[i] is where character i starts;
// out[length] is the full width.
void CaretPositions(const FontFace& face, const char* text, int length, std::vector<int>& out);
// Draws one line with its top-left at (x, y) in the current source colour.
void DrawTextLine(cairo_t* cr, const FontFace& face, const char* text, int length, double x, double y);

// ---- drawing helpers shared by controls and the non-client area ---------------
// A cairo context on the DC's surface with the DC's clip applied, in device
// coordinates; null when nothing can be drawn. Release with EndDcDraw.
cairo_t* BeginDcDraw(DcImpl* dc);
void EndDcDraw(DcImpl* dc, cairo_t* cr);
POINT LogicalToDevice(const DcImpl* dc, int x, int y);
Region DcClipDevice(const DcImpl* dc);
void SetSourceColor(cairo_t* cr, COLORREF c);

} // namespace winimpl
