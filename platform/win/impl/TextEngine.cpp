// Fonts and text over pango: the Windows faces the system's code names map
// to installed fonts with close metrics (Tahoma to DejaVu Sans Condensed,
// Courier New to Liberation Mono, Arial to Liberation Sans), sizes follow
// LOGFONT rules (negative height = character height, positive = cell
// height) at 96 pixels per inch, and advances are whole pixels so that
// measuring and drawing agree.
#include "platform/win/impl/GdiImpl.h"

#include "platform/base/TextCodec.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace winimpl {

// The face owns its description, so that goes with the last shared_ptr to the face or, for the
// probe in ResolveFont, at the end of its scope.
FontFace::~FontFace()
{
    if (desc != nullptr)
        pango_font_description_free(desc);
}

namespace {

// Gives each thread a pango context of its own, made on first use and released when the thread
// ends, because pango contexts must not be used by two threads at once. The caller borrows the
// pointer and must not unref it.
PangoContext* ThreadContext()
{
    struct Holder {
        PangoContext* ctx = nullptr;
        ~Holder()
        {
            if (ctx != nullptr)
                g_object_unref(ctx);
        }
    };
    thread_local Holder holder;
    if (holder.ctx == nullptr) {
        PangoFontMap* fm = pango_cairo_font_map_get_default();
        holder.ctx = pango_font_map_create_context(fm);
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
        // Metric hinting rounds advances to whole pixels. Without it the widths from RawWidth
        // would drift from what DrawTextLine puts on the surface.
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(holder.ctx, fo);
        cairo_font_options_destroy(fo);
        // Descriptions made here carry absolute pixel sizes, which the resolution does not scale;
        // it matters to sizes given in points.
        pango_cairo_context_set_resolution(holder.ctx, 96.0);
    }
    return holder.ctx;
}

// A Windows face and the installed family that stands in for it. Where the
// stand-in is not metric-compatible, the vertical metrics of the Windows
// face (ascent and descent in 1/2048 em) are kept, so that line heights and
// dialog units come out as on Windows.
struct FaceMapping {
    const char* windowsName;
    const char* family;
    PangoStretch stretch;
    // Zero keeps the installed font's own ascent and descent; FillMetrics overrides them when the
    // ascent is positive.
    int ascent2048 = 0;
    int descent2048 = 0;
};

// Names must be in lower case, since ResolveFont compares them for equality with the result of
// LowerAscii. For Tahoma at 11 pixels the ascent is 11 * 2049 / 2048, rounded to 11, and the
// descent 11 * 423 / 2048, rounded to 2, so a line is 13 pixels high.
const FaceMapping kFaces[] = {
    { "tahoma", "DejaVu Sans", PANGO_STRETCH_CONDENSED, 2049, 423 },
    { "ms sans serif", "DejaVu Sans", PANGO_STRETCH_CONDENSED, 2049, 423 },
    { "ms shell dlg", "DejaVu Sans", PANGO_STRETCH_CONDENSED, 2049, 423 },
    { "ms shell dlg 2", "DejaVu Sans", PANGO_STRETCH_CONDENSED, 2049, 423 },
    { "microsoft sans serif", "DejaVu Sans", PANGO_STRETCH_CONDENSED, 2049, 423 },
    { "system", "DejaVu Sans", PANGO_STRETCH_CONDENSED },
    { "segoe ui", "DejaVu Sans", PANGO_STRETCH_CONDENSED, 2210, 514 },
    { "verdana", "DejaVu Sans", PANGO_STRETCH_NORMAL, 2059, 430 },
    { "arial", "Liberation Sans", PANGO_STRETCH_NORMAL },
    { "helvetica", "Liberation Sans", PANGO_STRETCH_NORMAL },
    { "arial narrow", "Liberation Sans Narrow", PANGO_STRETCH_NORMAL },
    { "courier new", "Liberation Mono", PANGO_STRETCH_NORMAL },
    { "courier", "Liberation Mono", PANGO_STRETCH_NORMAL },
    { "fixedsys", "Liberation Mono", PANGO_STRETCH_NORMAL },
    { "terminal", "Liberation Mono", PANGO_STRETCH_NORMAL },
    { "lucida console", "DejaVu Sans Mono", PANGO_STRETCH_NORMAL },
    { "consolas", "DejaVu Sans Mono", PANGO_STRETCH_NORMAL },
    { "times new roman", "Liberation Serif", PANGO_STRETCH_NORMAL },
    { "times", "Liberation Serif", PANGO_STRETCH_NORMAL },
    { "georgia", "DejaVu Serif", PANGO_STRETCH_NORMAL },
    { "symbol", "DejaVu Sans", PANGO_STRETCH_NORMAL },
    { "wingdings", "DejaVu Sans", PANGO_STRETCH_NORMAL },
};

// Folds A to Z and leaves other bytes as they are, whatever the locale. A null pointer gives an
// empty string.
std::string LowerAscii(const char* s)
{
    std::string out(s ? s : "");
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    // Trailing blanks do not change the face.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Builds a description the caller has to free. A weight of zero or less becomes 400, and others
// are held between 100 and 1000.
PangoFontDescription* MakeDescription(
    const std::string& family, PangoStretch stretch, int em, int weight, bool italic)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_stretch(d, stretch);
    // An absolute size is in pango units per pixel: an em of 11 becomes 11 * 1024 = 11264.
    pango_font_description_set_absolute_size(d, static_cast<double>(em) * PANGO_SCALE);
    pango_font_description_set_weight(
        d, static_cast<PangoWeight>(std::clamp(weight <= 0 ? 400 : weight, 100, 1000)));
    pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Measuring, caret placement and drawing all get their layout here, so they share one font and one
// set of features. The caller must unref the result and keep it on this thread, whose context it
// uses.
PangoLayout* MakeLayout(const FontFace& face, const std::string& utf8)
{
    PangoLayout* layout = pango_layout_new(ThreadContext());
    pango_layout_set_font_description(layout, face.desc);
    // Windows draws dialog text without kerning or ligatures; so do we, so
    // that a text is as wide as the sum of its characters.
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
    pango_layout_set_attributes(layout, attrs);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(attrs);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

// Takes the logical width rather than the ink, so leading and trailing blanks count. The text must
// already be UTF-8; nothing is cached here.
int RawWidth(const FontFace& face, const std::string& utf8)
{
    PangoLayout* layout = MakeLayout(face, utf8);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

// Needs desc, emPixels and the two 1/2048 em values set beforehand and derives the other measures
// from them. ResolveFont runs it on its probe as well as on the final face.
void FillMetrics(FontFace& f)
{
    PangoFontMetrics* m = pango_context_get_metrics(ThreadContext(), f.desc, nullptr);
    f.ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
    f.descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
    if (f.ascent2048 > 0) {
        f.ascent = static_cast<int>(std::lround(f.emPixels * f.ascent2048 / 2048.0));
        f.descent = static_cast<int>(std::lround(f.emPixels * f.descent2048 / 2048.0));
    }
    int approx = pango_font_metrics_get_approximate_char_width(m);
    pango_font_metrics_unref(m);
    f.height = f.ascent + f.descent;
    f.internalLeading = std::max(0, f.height - f.emPixels);
    // Adding half a unit rounds to the nearest pixel: 6656 units (6.5 pixels) give (6656 + 512) /
    // 1024 = 7.
    f.aveCharWidth = std::max(1, (approx + PANGO_SCALE / 2) / PANGO_SCALE);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int w = RawWidth(f, letters);
    // The horizontal dialog base unit is the rounded average width of the 52 letters. With a total
    // of 310 pixels, 310 / 26 is 11 and (11 + 1) / 2 gives 6.
    f.baseUnitX = std::max(1, (w / 26 + 1) / 2);
    f.maxCharWidth = std::max(f.aveCharWidth, RawWidth(f, "W"));
}

// Two requests with the same key share one face, so a field that changes the face must be part of
// it. The name comes last because it is free text, and lower case makes Tahoma and TAHOMA one
// entry.
std::string FaceKey(const LOGFONT& lf)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%ld|%ld|%d|%d|%d|%d|%d|%.32s", static_cast<long>(lf.lfHeight),
        static_cast<long>(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfPitchAndFamily,
        static_cast<int>(lf.lfWidth), lf.lfFaceName);
    return LowerAscii(buf);
}

} // namespace

// Turns a LOGFONT into a shared face: look in the cache, choose the family, work out the em size,
// then measure. Faces stay in the cache for the life of the process.
std::shared_ptr<FontFace> ResolveFont(const LOGFONT& lfIn)
{
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<FontFace>> cache;
    LOGFONT lf = lfIn;
    // The name may fill the whole array, and both the key and the lookup read it as a terminated
    // string.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    std::string key = FaceKey(lf);
    // Held until the new face is stored, so two threads asking for the same font get the same
    // object.
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    std::string name = LowerAscii(lf.lfFaceName);
    std::string family = "DejaVu Sans";
    PangoStretch stretch = PANGO_STRETCH_CONDENSED;
    // These starting values stay in force when no name and no fixed pitch is asked for.
    int ascent2048 = 2049, descent2048 = 423; // the dialog face's
    bool known = false;
    for (const FaceMapping& fm : kFaces)
        if (name == fm.windowsName) {
            family = fm.family;
            stretch = fm.stretch;
            ascent2048 = fm.ascent2048;
            descent2048 = fm.descent2048;
            known = true;
            break;
        }
    if (!known && !name.empty()) {
        // An installed font of that name, else the dialog face.
        family = std::string(lf.lfFaceName) + ",DejaVu Sans";
        stretch = PANGO_STRETCH_NORMAL;
        // An unknown font has no Windows figures on record, so its own metrics count.
        ascent2048 = descent2048 = 0;
    } else if (!known && (lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) {
        family = "Liberation Mono";
        stretch = PANGO_STRETCH_NORMAL;
        ascent2048 = descent2048 = 0;
    }

    auto face = std::make_shared<FontFace>();
    face->family = family;
    face->weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    face->italic = lf.lfItalic != 0;
    face->underline = lf.lfUnderline != 0;
    face->strikeOut = lf.lfStrikeOut != 0;
    int em;
    if (lf.lfHeight < 0) {
        em = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // Cell height: find the character height whose ascent + descent is it.
        FontFace probe;
        // A trial at 100 pixels gives the ratio of cell to character height. With the dialog face
        // the probe is 100 + 21 = 121 high, the ratio is 1.21, and a cell height of 13 gives 13 /
        // 1.21 = 10.7, so an em of 11.
        probe.emPixels = 100;
        probe.ascent2048 = ascent2048;
        probe.descent2048 = descent2048;
        probe.desc = MakeDescription(family, stretch, 100, face->weight, face->italic);
        FillMetrics(probe);
        double ratio = probe.height / 100.0;
        em = std::max(1, static_cast<int>(std::lround(lf.lfHeight / (ratio > 0 ? ratio : 1.0))));
    } else {
        // Height zero asks for a default size, the same 11 pixels as DefaultGuiLogFont.
        em = 11;
    }
    face->emPixels = em;
    face->ascent2048 = ascent2048;
    face->descent2048 = descent2048;
    face->desc = MakeDescription(family, stretch, em, face->weight, face->italic);
    FillMetrics(*face);
    face->fixedPitch = family.find("Mono") != std::string::npos;
    // Stored only once measured, so a cache hit returns a complete face.
    cache[key] = face;
    return face;
}

LOGFONT DefaultGuiLogFont()
{
    LOGFONT lf {};
    // Eight points at 96 pixels per inch: 8 * 96 / 72 = 10.7, rounded to 11.
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "Tahoma");
    return lf;
}

const FontFace& DefaultGuiFace()
{
    // The static pointer keeps the face alive, so the returned reference stays good for callers
    // that hold it.
    static std::shared_ptr<FontFace> face = ResolveFont(DefaultGuiLogFont());
    return *face;
}

// Takes length bytes of code page 1252 text, which need not be terminated. The cache is keyed by
// those raw bytes, so conversion and layout happen on a miss alone.
int TextWidth(const FontFace& face, const char* text, int length)
{
    if (text == nullptr || length <= 0)
        return 0;
    std::string key(text, static_cast<size_t>(length));
    auto it = face.widthCache.find(key);
    if (it != face.widthCache.end())
        return it->second;
    int w = RawWidth(face, Cp1252ToUtf8(key));
    // The cache is emptied as a whole when it has grown past the limit, which bounds memory
    // without tracking use.
    if (face.widthCache.size() > 8192)
        face.widthCache.clear();
    face.widthCache.emplace(std::move(key), w);
    return w;
}

// Fills out with length + 1 pixel positions: the left edge of each character, then the width of
// the whole text. An empty text gives the single entry 0.
void CaretPositions(const FontFace& face, const char* text, int length, std::vector<int>& out)
{
    out.assign(static_cast<size_t>(std::max(0, length)) + 1, 0);
    if (length <= 0)
        return;
    std::string utf8;
    // One byte of code page 1252 can take up to three in UTF-8, and pango counts in UTF-8 bytes.
    // For a, euro sign, b the offsets are 0, 1, 4 and the end is 5.
    std::vector<int> byteOffset(static_cast<size_t>(length) + 1);
    for (int i = 0; i < length; ++i) {
        byteOffset[static_cast<size_t>(i)] = static_cast<int>(utf8.size());
        utf8 += Cp1252ToUtf8(std::string_view(text + i, 1));
    }
    byteOffset[static_cast<size_t>(length)] = static_cast<int>(utf8.size());
    PangoLayout* layout = MakeLayout(face, utf8);
    for (int i = 0; i <= length; ++i) {
        PangoRectangle pos;
        if (i == length) {
            PangoRectangle logical;
            pango_layout_get_pixel_extents(layout, nullptr, &logical);
            // No character starts at the end of the text, so the last caret takes the layout's
            // width.
            out[static_cast<size_t>(i)] = logical.width;
            break;
        }
        pango_layout_index_to_pos(layout, byteOffset[static_cast<size_t>(i)], &pos);
        out[static_cast<size_t>(i)] = PANGO_PIXELS(pos.x);
    }
    g_object_unref(layout);
}

// Draws with the source colour already set on cr; y is the top of the line, not its baseline.
void DrawTextLine(cairo_t* cr, const FontFace& face, const char* text, int length, double x, double y)
{
    if (text == nullptr || length <= 0)
        return;
    std::string utf8 = Cp1252ToUtf8(std::string_view(text, static_cast<size_t>(length)));
    PangoLayout* layout = MakeLayout(face, utf8);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (line != nullptr) {
        // Pango places a line by its baseline, which lies one ascent below the top.
        cairo_move_to(cr, x, y + face.ascent);
        pango_cairo_show_layout_line(cr, line);
    }
    if (face.underline || face.strikeOut) {
        int w = TextWidth(face, text, length);
        cairo_save(cr);
        // Without antialiasing the one-pixel bars stay sharp. With an ascent of 11 the underline
        // lies at y + 12 and the strike-out at y + 11 - 3 = y + 8.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        if (face.underline)
            cairo_rectangle(cr, x, y + face.ascent + 1, w, 1);
        if (face.strikeOut)
            cairo_rectangle(cr, x, y + face.ascent - face.ascent / 3, w, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The line drawn above belongs to the layout, so the layout is released last.
    g_object_unref(layout);
}

} // namespace winimpl
