// Text on a device context: TextOut, ExtTextOut, DrawText (line breaking,
// alignment, ellipses, mnemonic prefixes, DT_CALCRECT) and measuring.
#include "platform/win/impl/GdiImpl.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace winimpl {

namespace {

// One output line of DrawText. The underline index counts characters of text after prefixes are
// removed, and -1 means that nothing is underlined.
struct Line {
    std::string text;
    int underline = -1; // index of the character under a mnemonic prefix
};

// Takes device coordinates, so callers convert with LogicalToDevice first. The right and bottom
// edges lie outside the fill, as is usual for a RECT: left 10 and right 30 paint 20 columns.
void FillBackground(DcImpl* dc, const RECT& deviceRect)
{
    cairo_t* cr = BeginDcDraw(dc);
    if (cr == nullptr)
        return;
    cairo_rectangle(cr, deviceRect.left, deviceRect.top, deviceRect.right - deviceRect.left,
        deviceRect.bottom - deviceRect.top);
    SetSourceColor(cr, dc->st.bkColor);
    cairo_fill(cr);
    EndDcDraw(dc, cr);
}

// Draws one line with its top left corner at the logical point x, y; callers have already worked
// out alignment. The clip rectangle, when given, is in device units, unlike x and y. No background
// is painted here, so ExtTextOut and DrawText must fill it before they call.
void PaintText(DcImpl* dc, const std::string& text, int x, int y, const RECT* clipDevice, int underline)
{
    if (text.empty())
        return;
    const FontFace& face = DcFont(dc);
    POINT p = LogicalToDevice(dc, x, y);
    cairo_t* cr = BeginDcDraw(dc);
    if (cr == nullptr)
        return;
    // The clip has to be set before the text is drawn, since cairo applies it only to later
    // drawing. It also cuts off the mnemonic line below.
    if (clipDevice != nullptr) {
        cairo_rectangle(cr, clipDevice->left, clipDevice->top, clipDevice->right - clipDevice->left,
            clipDevice->bottom - clipDevice->top);
        cairo_clip(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    SetSourceColor(cr, dc->st.textColor);
    DrawTextLine(cr, face, text.data(), static_cast<int>(text.size()), p.x, p.y);
    // The index was found before an ellipsis may have shortened the text, so an index past the end
    // draws nothing.
    if (underline >= 0 && underline < static_cast<int>(text.size())) {
        // The line spans the difference of two prefix widths. If the first two characters measure
        // 14 and the first three 21, index 2 is underlined from 14 to 21.
        int x0 = TextWidth(face, text.data(), underline);
        int x1 = TextWidth(face, text.data(), underline + 1);
        // Antialiasing is switched off so that the one-pixel line stays sharp instead of being
        // spread over two rows.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr, p.x + x0, p.y + face.ascent + 1, std::max(1, x1 - x0), 1);
        cairo_fill(cr);
    }
    EndDcDraw(dc, cr);
}

// Replaces each tab by blanks, so that later measuring and drawing need no notion of tabs. The
// position of a tab comes from the width of the text put out so far, which makes the result depend
// on the font.
std::string ExpandTabs(const std::string& s, const FontFace& face)
{
    if (s.find('\t') == std::string::npos)
        return s;
    // Tab stops every eight average characters, measured in blanks.
    int stop = face.aveCharWidth * 8;
    int blank = std::max(1, TextWidth(face, " ", 1));
    std::string out;
    for (char c : s) {
        if (c != '\t') {
            out += c;
            continue;
        }
        int w = TextWidth(face, out.data(), static_cast<int>(out.size()));
        // Text that ends exactly on a stop moves on to the next one: with stops every 40, a width
        // of 12 gives 40, and a width of 40 gives 80.
        int next = (w / stop + 1) * stop;
        // Rounds up, so the following text starts at the stop or slightly past it. From 12 to 40
        // with blanks 3 wide, (28 + 2) / 3 gives 10 blanks, which end at 42.
        int n = std::max(1, (next - w + blank - 1) / blank);
        out.append(static_cast<size_t>(n), ' ');
    }
    return out;
}

// Removes mnemonic prefixes: "&x" underlines x, "&&" is one ampersand.
std::string StripPrefix(const std::string& s, int* underline)
{
    std::string out;
    *underline = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            // The index is the place the next character will take in the output, so "&File" gives
            // "File" with index 0. A later prefix replaces an earlier one, and a lone ampersand at
            // the end is dropped without marking anything.
            if (i + 1 < s.size())
                *underline = static_cast<int>(out.size());
            continue;
        }
        out += s[i];
    }
    return out;
}

// Accepts CR, LF and the pair CR LF as one break each. The result has at least one entry: an empty
// string gives one empty line, and "a\n" gives "a" and an empty line, which still counts in the
// height.
std::vector<std::string> SplitLines(const std::string& s)
{
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            continue;
        }
        cur += c;
    }
    lines.push_back(cur);
    return lines;
}

// Greedy breaking between words; a word wider than the width keeps a line
// of its own (or is broken by characters with DT_EDITCONTROL).
void WrapLine(
    const std::string& line, const FontFace& face, int width, bool breakWords, std::vector<std::string>& out)
{
    // An empty line is passed on as it is, so blank lines in the source keep their height.
    if (TextWidth(face, line.data(), static_cast<int>(line.size())) <= width || line.empty()) {
        out.push_back(line);
        return;
    }
    size_t start = 0;
    while (start < line.size()) {
        // The end of the longest run of whole words that fits so far; npos means that no word has
        // been taken yet.
        size_t best = std::string::npos;
        size_t pos = start;
        while (true) {
            size_t space = line.find(' ', pos);
            size_t end = space == std::string::npos ? line.size() : space;
            int w = TextWidth(face, line.data() + start, static_cast<int>(end - start));
            // The last word made the run too wide, so the line ends at the previous stop. With 10
            // units a character and width 50, "aaa bb cccc" measures 30 and then 60, so "aaa" is
            // put out, and "bb" and "cccc" follow on lines of their own.
            if (w > width && best != std::string::npos)
                break;
            // The first word is taken even when it is too wide; otherwise the outer loop could not
            // move forward.
            best = end;
            if (w > width || space == std::string::npos)
                break;
            pos = space + 1;
        }
        size_t end = best;
        int w = TextWidth(face, line.data() + start, static_cast<int>(end - start));
        if (w > width && breakWords) {
            // Character break inside an over-long word.
            size_t n = 1;
            // Starting from one character guarantees progress even when the width is smaller than
            // a single character.
            while (start + n < end && TextWidth(face, line.data() + start, static_cast<int>(n + 1)) <= width)
                ++n;
            end = start + n;
        }
        out.push_back(line.substr(start, end - start));
        start = end;
        // Blanks at the break belong to neither line, so the next one starts with a word.
        while (start < line.size() && line[start] == ' ')
            ++start;
    }
}

// Cuts characters from the end until the rest and the dots fit. If the dots alone are too wide,
// the result is still "...", so it can exceed the width.
std::string EndEllipsis(const std::string& s, const FontFace& face, int width)
{
    if (TextWidth(face, s.data(), static_cast<int>(s.size())) <= width)
        return s;
    int dots = TextWidth(face, "...", 3);
    size_t n = s.size();
    while (n > 0 && TextWidth(face, s.data(), static_cast<int>(n)) + dots > width)
        --n;
    return s.substr(0, n) + "...";
}

// Keeps the last path component with its separator and shortens what stands before it:
// "C:\docs\file.txt" may become "C:\d...\file.txt". The tail is never cut, so a long file name can
// still exceed the width. Text without a separator is handled by EndEllipsis.
std::string PathEllipsis(const std::string& s, const FontFace& face, int width)
{
    if (TextWidth(face, s.data(), static_cast<int>(s.size())) <= width)
        return s;
    size_t slash = s.find_last_of("\\/");
    if (slash == std::string::npos)
        return EndEllipsis(s, face, width);
    std::string tail = s.substr(slash);
    std::string head = s.substr(0, slash);
    int tailW = TextWidth(face, tail.data(), static_cast<int>(tail.size()));
    int dots = TextWidth(face, "...", 3);
    while (
        !head.empty() && TextWidth(face, head.data(), static_cast<int>(head.size())) + dots + tailW > width)
        head.pop_back();
    return head + "..." + tail;
}

} // namespace

} // namespace winimpl

using namespace winimpl;

BOOL GetTextExtentPoint32(HDC h, LPCSTR text, int length, LPSIZE size)
{
    DcImpl* dc = DcOf(h);
    if (size == nullptr)
        return FALSE;
    const FontFace& face = DcFont(dc);
    size->cx = TextWidth(face, text, length);
    size->cy = face.height;
    return TRUE;
}

// Reports how many leading characters fit into maxExtent and, if dx is given, the running width
// after each character. The dx array needs room for length entries, because it is filled beyond
// the point where the text stops fitting.
BOOL GetTextExtentExPoint(HDC h, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx, LPSIZE size)
{
    DcImpl* dc = DcOf(h);
    const FontFace& face = DcFont(dc);
    std::vector<int> pos;
    CaretPositions(face, text, length, pos);
    int n = 0;
    // Entry i of pos is the width of the first i characters, so entry 0 is skipped. With widths 6,
    // 12 and 20 and a maxExtent of 13, dx receives all three and n ends at 2.
    for (int i = 1; i <= length; ++i) {
        if (dx != nullptr)
            dx[i - 1] = pos[static_cast<size_t>(i)];
        if (pos[static_cast<size_t>(i)] <= maxExtent)
            n = i;
    }
    if (fit != nullptr)
        *fit = n;
    if (size != nullptr) {
        size->cx = pos.empty() ? 0 : pos.back();
        size->cy = face.height;
    }
    return TRUE;
}

BOOL GetTextMetrics(HDC h, LPTEXTMETRIC tm)
{
    if (tm == nullptr)
        return FALSE;
    DcImpl* dc = DcOf(h);
    const FontFace& f = DcFont(dc);
    *tm = TEXTMETRIC {};
    tm->tmHeight = f.height;
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmInternalLeading = f.internalLeading;
    // With no external leading, a caller that adds it to tmHeight gets the same line spacing as
    // DrawText, which uses face.height alone.
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = f.aveCharWidth;
    tm->tmMaxCharWidth = f.maxCharWidth;
    tm->tmWeight = f.weight;
    tm->tmItalic = f.italic;
    tm->tmUnderlined = f.underline;
    tm->tmStruckOut = f.strikeOut;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    // Windows sets the "variable pitch" bit for proportional fonts.
    tm->tmPitchAndFamily
        = static_cast<BYTE>((f.fixedPitch ? 0 : 1) | 0x06 | (f.fixedPitch ? FF_MODERN : FF_SWISS));
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

// Without a buffer the result is the size needed, including the terminating zero; with one it is
// the number of characters copied, without it. "Tahoma" gives 7 in the first case, and a count of
// 4 stores "Tah" and returns 3.
int GetTextFace(HDC h, int count, LPSTR face)
{
    DcImpl* dc = DcOf(h);
    FontObj* f = dc ? FontOf(dc->st.font) : nullptr;
    const char* name = f ? f->lf.lfFaceName : "Tahoma";
    int len = static_cast<int>(std::strlen(name));
    if (face == nullptr || count <= 0)
        return len + 1;
    int n = std::min(len, count - 1);
    std::memcpy(face, name, static_cast<size_t>(n));
    face[n] = '\0';
    return n;
}

// Both ends of the range are included, so widths must hold last - first + 1 entries. Each
// character is measured alone.
BOOL GetCharWidth32(HDC h, UINT first, UINT last, LPINT widths)
{
    DcImpl* dc = DcOf(h);
    if (widths == nullptr || last < first)
        return FALSE;
    const FontFace& face = DcFont(dc);
    for (UINT c = first; c <= last; ++c) {
        char ch = static_cast<char>(c & 0xFF);
        widths[c - first] = TextWidth(face, &ch, 1);
    }
    return TRUE;
}

// Works out the top left corner from the alignment flags, paints the background, and hands the
// text to PaintText, either whole or character by character when dx gives the advances.
BOOL ExtTextOut(HDC h, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT* dx)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    const FontFace& face = DcFont(dc);
    std::string s = text ? std::string(text, length) : std::string();
    // With dx the width is the sum of the advances, not the measured width, so alignment and
    // background match the spacing that is drawn.
    int width = dx ? 0 : TextWidth(face, s.data(), static_cast<int>(s.size()));
    if (dx)
        for (UINT i = 0; i < length; ++i)
            width += dx[i];
    UINT align = dc->st.textAlign;
    // In this mode the x and y arguments are ignored and the current position is used; it is moved
    // on at the end of the call.
    if (align & TA_UPDATECP) {
        x = dc->st.curPos.x;
        y = dc->st.curPos.y;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so the whole mask is compared and tested first. With x
    // 100 and width 30, centred text starts at 85 and right-aligned text at 70. TA_BASELINE and
    // TA_BOTTOM below overlap in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - face.ascent;
    else if (align & TA_BOTTOM)
        top = y - face.height;
    RECT clipDev {};
    bool clipped = false;
    if (rect != nullptr) {
        POINT a = LogicalToDevice(dc, rect->left, rect->top);
        POINT b = LogicalToDevice(dc, rect->right, rect->bottom);
        clipDev = RECT { a.x, a.y, b.x, b.y };
        // The rectangle is filled even when there is no text, so the call can serve as a plain
        // fill.
        if (options & ETO_OPAQUE)
            FillBackground(dc, clipDev);
        clipped = (options & ETO_CLIPPED) != 0;
    }
    // The text box is filled only if the opaque rectangle was not, so the background is painted
    // once.
    if (dc->st.bkMode == OPAQUE && !(rect != nullptr && (options & ETO_OPAQUE))) {
        POINT a = LogicalToDevice(dc, left, top);
        FillBackground(dc, RECT { a.x, a.y, a.x + width, a.y + face.height });
    }
    if (dx == nullptr) {
        PaintText(dc, s, left, top, clipped ? &clipDev : nullptr, -1);
    } else {
        int cx = left;
        for (UINT i = 0; i < length; ++i) {
            PaintText(dc, s.substr(i, 1), cx, top, clipped ? &clipDev : nullptr, -1);
            cx += dx[i];
        }
    }
    // Left-aligned text moves the position right by its width, right-aligned text moves it left,
    // and centred text leaves it alone.
    if (align & TA_UPDATECP) {
        if (!(align & TA_RIGHT))
            dc->st.curPos.x += width;
        else if ((align & TA_CENTER) != TA_CENTER)
            dc->st.curPos.x -= width;
    }
    return TRUE;
}

BOOL TextOut(HDC h, int x, int y, LPCSTR text, int length)
{
    // A negative length becomes 0; converted to unsigned as it stands, it would turn into a huge
    // count.
    return ExtTextOut(h, x, y, 0, nullptr, text, static_cast<UINT>(std::max(0, length)), nullptr);
}

// Builds the list of lines first and then measures or paints it, so DT_CALCRECT reports the same
// lines that drawing would produce for the same rectangle. A negative length means that the text
// ends at its zero byte.
int DrawText(HDC h, LPCSTR text, int length, LPRECT rect, UINT format)
{
    DcImpl* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr || text == nullptr)
        return 0;
    const FontFace& face = DcFont(dc);
    std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
    if (format & DT_EXPANDTABS)
        s = ExpandTabs(s, face);
    int lineHeight = face.height;
    int width = rect->right - rect->left;

    std::vector<Line> lines;
    // Shared by the single-line and the unwrapped path. DT_HIDEPREFIX still removes the ampersands
    // but drops the underline.
    auto addLine = [&](const std::string& raw) {
        Line l;
        if (format & DT_NOPREFIX)
            l.text = raw;
        else
            l.text = StripPrefix(raw, &l.underline);
        if (format & DT_HIDEPREFIX)
            l.underline = -1;
        lines.push_back(std::move(l));
    };
    // Line breaks are removed, not replaced by blanks: "a\r\nb" becomes "ab". This branch comes
    // first, so DT_WORDBREAK has no effect together with DT_SINGLELINE.
    if (format & DT_SINGLELINE) {
        std::string one;
        for (char c : s)
            if (c != '\r' && c != '\n')
                one += c;
        addLine(one);
    } else {
        for (const std::string& raw : SplitLines(s)) {
            if (format & DT_WORDBREAK) {
                // Prefixes are removed before measuring; wrapping works on
                // the visible text.
                std::string visible = raw;
                int u = -1;
                if (!(format & DT_NOPREFIX))
                    visible = StripPrefix(raw, &u);
                std::vector<std::string> wrapped;
                WrapLine(visible, face, std::max(1, width), (format & DT_EDITCONTROL) != 0, wrapped);
                for (const std::string& w : wrapped) {
                    Line l;
                    l.text = w;
                    lines.push_back(l);
                }
            } else {
                addLine(raw);
            }
        }
    }
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && !lines.empty()) {
        for (Line& l : lines) {
            // The path form wins when several ellipsis flags are set; the other two are handled
            // alike. This must come before measuring, so that maxWidth and alignment use the
            // shortened text.
            if (format & DT_PATH_ELLIPSIS)
                l.text = PathEllipsis(l.text, face, width);
            else
                l.text = EndEllipsis(l.text, face, width);
        }
    }
    int maxWidth = 0;
    for (const Line& l : lines)
        maxWidth = std::max(maxWidth, TextWidth(face, l.text.data(), static_cast<int>(l.text.size())));
    int total = static_cast<int>(lines.size()) * lineHeight;

    // Only the right and bottom edges change, and nothing is drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    // Vertical alignment applies to single-line text; other text starts at the top. For a
    // rectangle from 10 to 34 and a line height of 13, centring gives (44 - 13) / 2 = 15.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = (rect->top + rect->bottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    RECT clipDev {};
    bool clip = !(format & DT_NOCLIP);
    if (clip) {
        POINT a = LogicalToDevice(dc, rect->left, rect->top);
        POINT b = LogicalToDevice(dc, rect->right, rect->bottom);
        clipDev = RECT { a.x, a.y, b.x, b.y };
    }
    int startY = y;
    for (const Line& l : lines) {
        int w = TextWidth(face, l.text.data(), static_cast<int>(l.text.size()));
        int x = rect->left;
        if (format & DT_CENTER)
            x = (rect->left + rect->right - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        // The background covers only the text's own width and is cut to the clip rectangle here,
        // because FillBackground does not clip by itself.
        if (dc->st.bkMode == OPAQUE && w > 0) {
            POINT a = LogicalToDevice(dc, x, y);
            RECT bg { a.x, a.y, a.x + w, a.y + lineHeight };
            if (clip)
                IntersectRect(&bg, &bg, &clipDev);
            FillBackground(dc, bg);
        }
        PaintText(dc, l.text, x, y, clip ? &clipDev : nullptr, l.underline);
        y += lineHeight;
    }
    // For these formats the result is the distance from the top of the rectangle to the bottom of
    // the text. In the example of 15 above it is 15 - 10 + 13 = 18.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return startY - rect->top + total;
    return total;
}
