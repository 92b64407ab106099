// The edit control: single-line (scrolling sideways) and multi-line
// (wrapping at words unless it scrolls sideways), read-only, number-only,
// password, upper/lower case, a text limit, selection with the keyboard and
// the mouse, a caret, undo of the last change and the clipboard.
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace winimpl {

namespace {

// Returns one string shared by all edit controls of the program. Copy writes it and WM_PASTE reads
// it through this reference, so the text passes between controls inside the program and not
// through the system clipboard.
std::string& Clipboard()
{
    static std::string clip;
    return clip;
}

// Blanks, tabs and line-break characters separate words; any other byte, punctuation included,
// counts as part of a word. Double-click selection, WordLeft and WordRight all rest on this test.
bool IsWordChar(char c)
{
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// One display line as a range of byte indexes into m_text. The characters of a hard line break
// belong to no Line, so a gap between the end of one and the start of the next marks a hard break,
// while touching ranges mark a wrap.
struct Line {
    int start = 0;
    int length = 0;
};

// Proc turns window messages into changes of the text, the selection and the scroll position. User
// edits run through InsertText or ReplaceSelection into Changed, which rebuilds m_lines, brings
// the caret into view, repaints and tells the parent. The geometry methods (LineOf, PointOf,
// CharAt) read m_lines, so Relayout has to run after the text, font, margins or size change and
// before any of them is called.
class EditControl : public ClassProc {
public:
    // Stores the window handle and the line mode first, because the helper methods take them from
    // the members. The style is read once per message and handed down to the methods that edit,
    // handle keys or paint.
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        m_hwnd = hwnd;
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        m_multi = (style & ES_MULTILINE) != 0;
        switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            // A window name may be a resource number instead of a pointer, and then it must not be
            // read as a string.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                m_text = cs->lpszName;
            if (style & ES_PASSWORD)
                m_password = '*';
            SyncNode();
            return TRUE;
        }
        case WM_PAINT:
            Paint(style);
            return 0;
        case WM_ERASEBKGND:
            // Claims the erase as done, since Paint fills the whole client area itself; erasing
            // first would only make it flicker.
            return 1;
        case WM_SIZE:
            // The wrap width comes from the client area, so the lines are rebuilt before the caret
            // is looked up in them.
            Relayout();
            ScrollCaretIntoView();
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFONT:
            // The redraw flag goes on as 0 because the lines still have the old font's widths
            // here. The repaint is asked for below, after Relayout has measured with the new font.
            DefWindowProc(hwnd, msg, wParam, 0);
            Relayout();
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            int max = static_cast<int>(wParam);
            if (buf == nullptr || max <= 0)
                return 0;
            std::string shown = ShownText();
            // One byte of the buffer is kept for the terminating null: with max 5 and the text
            // "window", 4 bytes are copied and 4 is returned.
            int n = std::min<int>(static_cast<int>(shown.size()), max - 1);
            std::memcpy(buf, shown.data(), static_cast<size_t>(n));
            buf[n] = '\0';
            return n;
        }
        case WM_GETTEXTLENGTH:
            // Measured on the same string as WM_GETTEXT, so the length includes the wrap marks
            // added while EM_FMTLINES is on.
            return static_cast<LRESULT>(ShownText().size());
        case WM_SETTEXT: {
            const char* t = reinterpret_cast<const char*>(lParam);
            // Text set by the program is a fresh start: no undo, caret at 0, scrolling at the
            // origin and the modified flag off. The text limit and the case and digit rules of
            // InsertText are not applied here.
            m_undoText.clear();
            m_canUndo = false;
            m_text = t ? t : "";
            if (!m_multi) {
                // A single-line box keeps only the first line.
                size_t br = m_text.find_first_of("\r\n");
                if (br != std::string::npos)
                    m_text.resize(br);
            }
            m_anchor = m_caret = 0;
            m_scrollX = 0;
            m_firstLine = 0;
            m_modified = false;
            // The stored window text and the lines are brought up to date before the parent is
            // notified, since its handler may query the control at once.
            SyncNode();
            Relayout();
            NotifyParent(hwnd, EN_UPDATE);
            InvalidateRect(hwnd, nullptr, TRUE);
            if (IsWindow(hwnd))
                NotifyParent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // Return and Escape with the combo box's list open are the list's.
            if (IsOpenListKey(hwnd, reinterpret_cast<const MSG*>(lParam)))
                return code | DLGC_WANTALLKEYS;
            if (m_multi) {
                // A multi-line box claims every key, then gives back Escape, Tab and, without
                // ES_WANTRETURN, Return, so that a dialog can still close, move the focus or press
                // its default button. The message pointer is null when the caller asks about the
                // control in general.
                code |= DLGC_WANTALLKEYS;
                auto* m = reinterpret_cast<MSG*>(lParam);
                if (m != nullptr && m->message == WM_KEYDOWN
                    && ((m->wParam == VK_RETURN && !(style & ES_WANTRETURN)) || m->wParam == VK_ESCAPE
                        || m->wParam == VK_TAB))
                    code &= ~DLGC_WANTALLKEYS;
            }
            return code;
        }
        case WM_SETFOCUS:
            m_focus = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            m_focus = false;
            m_tracking = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KEYDOWN:
            return KeyDown(style, static_cast<UINT>(wParam));
        case WM_CHAR:
            return Char(style, static_cast<unsigned char>(wParam));
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            // Taking the focus sends notifications to the parent, whose handler may destroy this
            // window. The check uses the parameter and comes before any member is touched again.
            if (!IsWindow(hwnd))
                return 0;
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            int at = CharAt(p);
            if (msg == WM_LBUTTONDBLCLK) {
                // Grows the range from the clicked position in both directions up to the nearest
                // separators. In "one two" a double-click at index 5 gives 4 to 7. On a position
                // between two separators the range stays empty.
                int s = at, e = at;
                while (s > 0 && IsWordChar(m_text[static_cast<size_t>(s - 1)]))
                    --s;
                while (e < static_cast<int>(m_text.size()) && IsWordChar(m_text[static_cast<size_t>(e)]))
                    ++e;
                SetSelection(s, e);
                return 0;
            }
            // With Shift held the old anchor stays and the selection stretches to the click;
            // otherwise both ends move there. Dragging then continues from whichever anchor was
            // set.
            if (GetKeyState(VK_SHIFT) < 0)
                SetSelection(m_anchor, at);
            else
                SetSelection(at, at);
            // The capture keeps mouse moves coming when the pointer leaves the window, which lets
            // a drag scroll the text: CharAt then gives a position outside the view and
            // SetSelection scrolls to it.
            SetCapture(hwnd);
            m_tracking = true;
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_tracking) {
                POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
                SetSelection(m_anchor, CharAt(p));
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (m_tracking) {
                // Cleared before ReleaseCapture, because releasing sends WM_CAPTURECHANGED, which
                // lands in this same case and must find nothing left to do.
                m_tracking = false;
                if (GetCapture() == hwnd)
                    ReleaseCapture();
            }
            return 0;
        case WM_MOUSEWHEEL:
            if (m_multi) {
                // The high word is signed, and turning the wheel away from the user is positive. A
                // value of 240 makes 2 notches and scrolls by -6, which is six lines towards the
                // start.
                int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
                ScrollLines(-3 * notches);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_VSCROLL:
            OnVScroll(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CUT:
            if (!(style & ES_READONLY) && !(style & ES_PASSWORD)) {
                // The copy has to come first, as ReplaceSelection removes the text it reads. With
                // nothing selected neither call does anything and the clipboard keeps its content.
                Copy();
                ReplaceSelection("", true);
            }
            return 0;
        case WM_COPY:
            if (!(style & ES_PASSWORD))
                Copy();
            return 0;
        case WM_PASTE:
            if (!(style & ES_READONLY))
                InsertText(Clipboard(), style, true);
            return 0;
        case WM_CLEAR:
            if (!(style & ES_READONLY))
                ReplaceSelection("", true);
            return 0;
        case WM_UNDO:
        case EM_UNDO:
            return Undo();
        case EM_CANUNDO:
            return m_canUndo;
        case EM_EMPTYUNDOBUFFER:
            m_canUndo = false;
            return 0;
        case EM_GETSEL: {
            // The anchor may lie after the caret, so the two are sorted before they are reported.
            DWORD s = static_cast<DWORD>(std::min(m_anchor, m_caret));
            DWORD e = static_cast<DWORD>(std::max(m_anchor, m_caret));
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = s;
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = e;
            // The return value has 16 bits for each end, so larger positions are capped at 65535.
            // A caller with longer text gets the full values through the two pointers.
            return MAKELONG(std::min<DWORD>(s, 0xFFFF), std::min<DWORD>(e, 0xFFFF));
        }
        case EM_SETSEL: {
            int s = static_cast<int>(wParam);
            int e = static_cast<int>(lParam);
            int len = static_cast<int>(m_text.size());
            if (s == -1) {
                // Deselects, keeping the caret.
                SetSelection(m_caret, m_caret);
                return 0;
            }
            // An end of -1 means the end of the text, so 0 and -1 select everything. The two ends
            // are not sorted: a start above the end puts the anchor after the caret.
            if (e < 0 || e > len)
                e = len;
            if (s < 0 || s > len)
                s = len;
            SetSelection(s, e);
            return 0;
        }
        case EM_REPLACESEL: {
            const char* t = reinterpret_cast<const char*>(lParam);
            // Goes through InsertText, so the limit and the case and digit rules hold here too;
            // wParam decides whether the change can be undone.
            InsertText(t ? t : "", style, wParam != 0);
            return 0;
        }
        case EM_LIMITTEXT:
            // Zero asks for the largest limit. The cap keeps the value inside an int for the
            // arithmetic in InsertText. Text already longer than the new limit is left alone, as
            // the limit is checked when something is inserted.
            m_limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            return 0;
        case EM_GETLIMITTEXT:
            return m_limit;
        case EM_GETMODIFY:
            return m_modified;
        case EM_SETMODIFY:
            m_modified = wParam != 0;
            return 0;
        case EM_SETREADONLY:
            SetWindowLong(
                hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case EM_SETPASSWORDCHAR:
            m_password = static_cast<char>(wParam);
            // The mask needs both the character and the style bit, as Shown tests the two
            // together, so they are switched as a pair. The layout follows because masked text has
            // other widths.
            SetWindowLong(
                hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
            Relayout();
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR:
            return static_cast<unsigned char>(m_password);
        case EM_GETLINECOUNT:
            return m_multi ? static_cast<LRESULT>(m_lines.size()) : 1;
        case EM_LINEINDEX: {
            int line = static_cast<int>(wParam);
            if (line == -1)
                line = LineOf(m_caret);
            if (line < 0 || line >= static_cast<int>(m_lines.size()))
                return -1;
            return m_lines[static_cast<size_t>(line)].start;
        }
        case EM_LINELENGTH: {
            int index = static_cast<int>(wParam);
            if (index == -1) {
                // The characters of the selected lines that are not selected.
                int s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
                const Line& a = m_lines[static_cast<size_t>(LineOf(s))];
                const Line& b = m_lines[static_cast<size_t>(LineOf(e))];
                // Counts what is left over before the selection in its first line and after it in
                // its last. With one line of 11 characters and 2 to 5 selected, the result is 2 +
                // (11 - 5) = 8.
                return (s - a.start) + (b.start + b.length - e);
            }
            if (index < 0 || index > static_cast<int>(m_text.size()))
                return 0;
            // Takes a character index, not a line number, and gives the length of the display line
            // that holds it, without its line break.
            return m_lines[static_cast<size_t>(LineOf(index))].length;
        }
        case EM_LINEFROMCHAR: {
            int index = static_cast<int>(wParam);
            if (index == -1)
                index = std::min(m_anchor, m_caret);
            return LineOf(std::clamp(index, 0, static_cast<int>(m_text.size())));
        }
        case EM_GETLINE: {
            int line = m_multi ? static_cast<int>(wParam) : 0;
            char* buf = reinterpret_cast<char*>(lParam);
            if (buf == nullptr || line < 0 || line >= static_cast<int>(m_lines.size()))
                return 0;
            // The caller passes the size of the buffer in its first two bytes, so it has to be
            // read before the copy overwrites it. The result gets no terminating null; the return
            // value is the sole length.
            int max = *reinterpret_cast<WORD*>(buf);
            const Line& l = m_lines[static_cast<size_t>(line)];
            int n = std::min(max, l.length);
            std::memcpy(buf, m_text.data() + l.start, static_cast<size_t>(n));
            return n;
        }
        case EM_GETFIRSTVISIBLELINE:
            // For a single-line box the answer is the index of the first visible character, found
            // by asking which one lies at the left margin.
            if (!m_multi)
                return CharAt(POINT { MarginLeft(), 1 });
            return m_firstLine;
        case EM_LINESCROLL:
            if (m_multi) {
                ScrollLines(static_cast<int>(lParam));
                // wParam counts characters, turned into pixels by the average width of the font.
                // It is read as signed so that a negative count scrolls back, and the offset stops
                // at 0.
                m_scrollX = std::max(
                    0, m_scrollX + static_cast<int>(static_cast<INT_PTR>(wParam)) * Face().aveCharWidth);
                InvalidateRect(hwnd, nullptr, TRUE);
                return TRUE;
            }
            return FALSE;
        case EM_SCROLL: {
            if (!m_multi)
                return 0;
            int before = m_firstLine;
            switch (wParam) {
            case SB_LINEUP:
                ScrollLines(-1);
                break;
            case SB_LINEDOWN:
                ScrollLines(1);
                break;
            case SB_PAGEUP:
                ScrollLines(-std::max(1, VisibleLines()));
                break;
            case SB_PAGEDOWN:
                ScrollLines(std::max(1, VisibleLines()));
                break;
            default:
                return 0;
            }
            // Reports the lines really moved, which can be fewer than asked for at either end of
            // the text, since ScrollLines clamps. Near the top a page up may give -2, or 0 when
            // already there.
            return MAKELONG(static_cast<WORD>(m_firstLine - before), TRUE);
        }
        case EM_SCROLLCARET:
            ScrollCaretIntoView();
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case EM_FMTLINES:
            m_fmtLines = wParam != 0;
            return wParam;
        case EM_SETMARGINS:
            // A margin is changed only if its flag is set, so the other keeps its value.
            // EC_USEFONTINFO falls back to 2 pixels, the same as the initial margins.
            if (wParam & EC_LEFTMARGIN)
                m_marginLeft = LOWORD(lParam) == EC_USEFONTINFO ? 2 : LOWORD(lParam);
            if (wParam & EC_RIGHTMARGIN)
                m_marginRight = HIWORD(lParam) == EC_USEFONTINFO ? 2 : HIWORD(lParam);
            Relayout();
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETMARGINS:
            return MAKELONG(m_marginLeft, m_marginRight);
        case EM_POSFROMCHAR: {
            int index = static_cast<int>(wParam);
            // The index equal to the text length is allowed: it is the caret position after the
            // last character.
            if (index < 0 || index > static_cast<int>(m_text.size()))
                return -1;
            POINT p = PointOf(index);
            return MAKELONG(p.x, p.y);
        }
        case EM_CHARFROMPOS: {
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            int c = CharAt(p);
            return MAKELONG(c, LineOf(c));
        }
        case EM_GETRECT: {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (r)
                *r = TextRect();
            return 0;
        }
        case EM_SETRECT:
        case EM_SETRECTNP:
        case EM_SETTABSTOPS:
            return TRUE;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    // ---- layout -----------------------------------------------------------------------

    const FontFace& Face() const
    {
        // Falls back to the default GUI face when the control has no usable font, so measuring and
        // layout have a face to work with.
        FontObj* f = FontOf(ControlFont(m_hwnd));
        return f && f->face ? *f->face : DefaultGuiFace();
    }

    int MarginLeft() const { return m_marginLeft; }

    // The client area without the side margins, in client coordinates. In a window narrower than
    // its margins the width becomes 0 and not negative; Relayout relies on this when it tests for
    // a usable width.
    RECT TextRect() const
    {
        RECT r;
        GetClientRect(m_hwnd, &r);
        r.left += m_marginLeft;
        r.right -= m_marginRight;
        if (r.right < r.left)
            r.right = r.left;
        return r;
    }

    // Gives the characters as they appear on screen. A masked range keeps its length, one mask for
    // each byte, so text indexes and display indexes stay the same and selection and hit testing
    // need no conversion.
    std::string Shown(int start, int length) const
    {
        if (m_password && (GetWindowLong(m_hwnd, GWL_STYLE) & ES_PASSWORD))
            return std::string(static_cast<size_t>(length), m_password);
        return m_text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    }

    int Width(int start, int length) const
    {
        std::string s = Shown(start, length);
        return TextWidth(Face(), s.data(), static_cast<int>(s.size()));
    }

    // Reads the style afresh instead of using a stored flag, so a style changed later counts at
    // the next layout. Either way of scrolling sideways turns wrapping off.
    bool Wraps() const
    {
        DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
        return m_multi && !(style & ES_AUTOHSCROLL) && !(style & WS_HSCROLL);
    }

    // The text as read through WM_GETTEXT: with EM_FMTLINES on, every
    // place where a line wraps shows as "\r\r\n".
    std::string ShownText() const
    {
        if (!m_fmtLines || !m_multi)
            return m_text;
        std::string out;
        size_t from = 0;
        for (size_t i = 0; i + 1 < m_lines.size(); ++i) {
            const Line& l = m_lines[i];
            int wrapAt = l.start + l.length;
            // A wrapped line ends exactly where the next one starts, while a hard break leaves a
            // gap for its own characters. Text "one two" wrapped after the blank comes out as "one
            // \r\r\ntwo", 10 characters instead of 7.
            if (m_lines[i + 1].start != wrapAt)
                continue; // a hard break
            out.append(m_text, from, static_cast<size_t>(wrapAt) - from);
            out += "\r\r\n";
            from = static_cast<size_t>(wrapAt);
        }
        out.append(m_text, from, std::string::npos);
        return out;
    }

    // Rebuilds m_lines from m_text and leaves at least one line, even for empty text; the callers
    // index m_lines without checking for an empty list. Text that ends in a line break gets an
    // empty last line, so the caret can stand there.
    void Relayout()
    {
        m_lines.clear();
        if (!m_multi) {
            m_lines.push_back(Line { 0, static_cast<int>(m_text.size()) });
            return;
        }
        int width = TextRect().right - TextRect().left;
        bool wrap = Wraps();
        int n = static_cast<int>(m_text.size());
        int start = 0;
        while (true) {
            int end = start;
            while (end < n && m_text[static_cast<size_t>(end)] != '\r'
                && m_text[static_cast<size_t>(end)] != '\n')
                ++end;
            // The paragraph [start, end) is broken into display lines.
            int s = start;
            // Without a usable width, as in a window not yet sized, a paragraph stays one line;
            // wrapping at width 0 would give every character its own line.
            if (wrap && width > 0) {
                while (Width(s, end - s) > width) {
                    int fit = s;
                    int lastSpace = -1;
                    // Finds how many characters fit from s on and remembers the last blank among
                    // them. With 10-pixel characters and a width of 60, "one two three" gives fit
                    // 6 and lastSpace 3, so the break is at 4; the lines become "one ", "two " and
                    // "three".
                    while (fit < end && Width(s, fit - s + 1) <= width) {
                        if (m_text[static_cast<size_t>(fit)] == ' ')
                            lastSpace = fit;
                        ++fit;
                    }
                    int brk;
                    if (lastSpace >= s && lastSpace + 1 < end && fit < end)
                        brk = lastSpace + 1; // the blank stays at the end of the line
                    else
                        brk = std::max(fit, s + 1);
                    m_lines.push_back(Line { s, brk - s });
                    s = brk;
                }
            }
            m_lines.push_back(Line { s, end - s });
            if (end >= n)
                break;
            // Skip the line break (\r\n, \r\r\n, \n or \r).
            int next = end;
            // A run of \r with an optional \n behind it is one break, so the marks that
            // EM_FMTLINES puts into read text come back as a single line break when that text is
            // set again.
            while (next < n && m_text[static_cast<size_t>(next)] == '\r')
                ++next;
            if (next < n && m_text[static_cast<size_t>(next)] == '\n')
                ++next;
            if (next == end)
                ++next;
            start = next;
            if (start >= n) {
                m_lines.push_back(Line { n, 0 });
                break;
            }
        }
        UpdateScrollBar();
    }

    int LineOf(int index) const
    {
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const Line& l = m_lines[i];
            bool lastLine = i + 1 == m_lines.size();
            if (index < l.start)
                return static_cast<int>(i > 0 ? i - 1 : 0);
            if (index <= l.start + l.length) {
                // At a soft break the caret belongs to the next line.
                if (index == l.start + l.length && !lastLine && m_lines[i + 1].start == index && l.length > 0)
                    return static_cast<int>(i + 1);
                return static_cast<int>(i);
            }
        }
        return static_cast<int>(m_lines.empty() ? 0 : m_lines.size() - 1);
    }

    int LineHeight() const { return std::max(1, Face().height); }
    // Counts whole lines that fit, at least 1, so that paging always moves and the scroll range
    // never rests on zero.
    int VisibleLines() const
    {
        RECT r = TextRect();
        return std::max(1, (r.bottom - r.top) / LineHeight());
    }

    int AlignOffset(const Line& l) const
    {
        DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
        RECT r = TextRect();
        int free = (r.right - r.left) - Width(l.start, l.length);
        if (free <= 0 || (!m_multi && (style & ES_AUTOHSCROLL) && m_scrollX > 0))
            return 0;
        if (style & ES_CENTER)
            return free / 2;
        if (style & ES_RIGHT)
            return free;
        return 0;
    }

    // The inverse of CharAt: turns an index into the top left corner of the caret, in client
    // coordinates with both scroll offsets taken off. The point can lie outside the window when
    // the index is scrolled out of view.
    POINT PointOf(int index) const
    {
        int line = LineOf(index);
        const Line& l = m_lines[static_cast<size_t>(line)];
        RECT r = TextRect();
        int x = r.left + AlignOffset(l) + Width(l.start, std::max(0, index - l.start)) - m_scrollX;
        int y = r.top + (line - m_firstLine) * LineHeight() + (m_multi ? 0 : SingleLineTop());
        return POINT { x, y };
    }

    int SingleLineTop() const
    {
        // One line sits at the top of its box, as in Windows.
        return 0;
    }

    // Finds the caret position nearest to a point. A point outside the text is clamped to the
    // first or last line and to the ends of that line, so the result is a valid index for any
    // input.
    int CharAt(POINT p) const
    {
        RECT r = TextRect();
        int line = m_multi ? m_firstLine + (p.y - r.top) / LineHeight() : 0;
        // Division rounds towards zero, so a point a few pixels above the text would still count
        // as the first visible line. Naming the line before it lets a drag above the box scroll
        // upwards.
        if (p.y < r.top && m_multi)
            line = m_firstLine - 1;
        line = std::clamp(line, 0, static_cast<int>(m_lines.size()) - 1);
        const Line& l = m_lines[static_cast<size_t>(line)];
        std::string s = Shown(l.start, l.length);
        std::vector<int> pos;
        // The loop below reads one position more than there are characters: the left edge of each
        // and the end of the last.
        CaretPositions(Face(), s.data(), static_cast<int>(s.size()), pos);
        int x = p.x - r.left - AlignOffset(l) + m_scrollX;
        int best = 0;
        for (int i = 0; i <= l.length; ++i) {
            int left = pos[static_cast<size_t>(i)];
            int right = i < l.length ? pos[static_cast<size_t>(i + 1)] : left;
            // The middle of a character decides between the positions before and after it. With
            // edges at 0, 10 and 20, x = 14 gives 1 and x = 15 gives 2.
            if (x >= (left + right) / 2 && i < l.length)
                best = i + 1;
            else if (x < (left + right) / 2)
                break;
        }
        return l.start + std::min(best, l.length);
    }

    void UpdateScrollBar()
    {
        DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
        if (!m_multi || !(style & WS_VSCROLL))
            return;
        SCROLLINFO si {};
        si.cbSize = sizeof si;
        // SIF_DISABLENOSCROLL greys the bar when all lines fit instead of hiding it. Hiding would
        // widen the client area and so change the wrapping the range was computed from.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        // The range is inclusive, hence the -1. With 10 lines and 4 visible the thumb reaches 9 -
        // 4 + 1 = 6, the same last position that ScrollLines allows.
        si.nMax = std::max(0, static_cast<int>(m_lines.size()) - 1);
        si.nPage = static_cast<UINT>(VisibleLines());
        si.nPos = m_firstLine;
        SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    }

    void ScrollLines(int delta)
    {
        int maxFirst = std::max(0, static_cast<int>(m_lines.size()) - VisibleLines());
        int next = std::clamp(m_firstLine + delta, 0, maxFirst);
        if (next != m_firstLine) {
            m_firstLine = next;
            UpdateScrollBar();
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
    }

    void OnVScroll(UINT code, UINT pos)
    {
        switch (code) {
        case SB_LINEUP:
            ScrollLines(-1);
            break;
        case SB_LINEDOWN:
            ScrollLines(1);
            break;
        case SB_PAGEUP:
            ScrollLines(-VisibleLines());
            break;
        case SB_PAGEDOWN:
            ScrollLines(VisibleLines());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb gives an absolute line, so it is turned into a distance from the present
            // one.
            ScrollLines(static_cast<int>(pos) - m_firstLine);
            break;
        case SB_TOP:
            ScrollLines(-m_firstLine);
            break;
        case SB_BOTTOM:
            // The line count is more than the distance to the end from any position; the clamp in
            // ScrollLines stops at the last page.
            ScrollLines(static_cast<int>(m_lines.size()));
            break;
        default:
            break;
        }
    }

    // Needs m_lines to match the text, so it follows Relayout after an edit. It changes the
    // offsets but does not repaint; the callers invalidate the window themselves.
    void ScrollCaretIntoView()
    {
        RECT r = TextRect();
        if (m_multi) {
            int line = LineOf(m_caret);
            int visible = VisibleLines();
            if (line < m_firstLine)
                m_firstLine = line;
            else if (line >= m_firstLine + visible)
                m_firstLine = line - visible + 1;
            UpdateScrollBar();
        }
        int line = LineOf(m_caret);
        const Line& l = m_lines[static_cast<size_t>(line)];
        int x = AlignOffset(l) + Width(l.start, m_caret - l.start);
        int width = r.right - r.left;
        DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
        if (!Wraps() && (style & ES_AUTOHSCROLL || m_multi)) {
            // The view moves by a third of its width at a time.
            if (x < m_scrollX)
                m_scrollX = std::max(0, x - width / 3);
            else if (x > m_scrollX + width - 1)
                m_scrollX = x - width + 1 + width / 3;
            int total = Width(l.start, l.length);
            // Takes back an offset that would leave empty space behind the end of the line, as
            // after deleting text. In the case above with a line of just 100, the offset drops
            // from 41 to 11.
            if (m_scrollX > 0 && total - m_scrollX < width - 1)
                m_scrollX = std::max(0, total - width + 1);
        } else {
            m_scrollX = 0;
        }
    }

    // ---- editing --------------------------------------------------------------------------

    void SyncNode() { SetNodeText(m_hwnd, m_text); }

    // The anchor is the end that stays put and the caret the end that moves, so the order of the
    // two is kept. Both are clamped to the text, and an unchanged selection costs no scrolling or
    // repaint.
    void SetSelection(int anchor, int caret)
    {
        int len = static_cast<int>(m_text.size());
        anchor = std::clamp(anchor, 0, len);
        caret = std::clamp(caret, 0, len);
        if (anchor == m_anchor && caret == m_caret)
            return;
        m_anchor = anchor;
        m_caret = caret;
        ScrollCaretIntoView();
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    // The common end of every edit, called after m_text, m_anchor and m_caret have their new
    // values. The order matters: the caret is looked up in the lines that Relayout has just built,
    // and EN_UPDATE goes out before the repaint, EN_CHANGE after it.
    void Changed(bool byUser)
    {
        m_modified = true;
        SyncNode();
        Relayout();
        ScrollCaretIntoView();
        // The handle is copied because the parent may destroy the window while handling EN_UPDATE;
        // from there on no member is read.
        HWND hwnd = m_hwnd;
        NotifyParent(hwnd, EN_UPDATE);
        if (!IsWindow(hwnd))
            return;
        InvalidateRect(hwnd, nullptr, TRUE);
        (void)byUser;
        NotifyParent(hwnd, EN_CHANGE);
    }

    // Keeps the whole text with its selection, one step deep. It has to run before the text is
    // changed, and each new undoable edit replaces the state saved before.
    void SaveUndo()
    {
        m_undoText = m_text;
        m_undoAnchor = m_anchor;
        m_undoCaret = m_caret;
        m_canUndo = true;
    }

    LRESULT Undo()
    {
        if (!m_canUndo)
            return FALSE;
        // Swapping instead of copying leaves the undone state in the undo fields, so a second undo
        // brings the change back. The flag stays set for that reason.
        std::swap(m_text, m_undoText);
        std::swap(m_anchor, m_undoAnchor);
        std::swap(m_caret, m_undoCaret);
        Changed(true);
        return TRUE;
    }

    // Puts the given text in place of the selection and leaves the caret behind it; an empty
    // string deletes. With canUndo false the older saved state stays as it is. The rules of
    // InsertText are not checked here.
    void ReplaceSelection(const std::string& with, bool canUndo)
    {
        int s = std::min(m_anchor, m_caret);
        int e = std::max(m_anchor, m_caret);
        if (s == e && with.empty())
            return;
        if (canUndo)
            SaveUndo();
        m_text.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), with);
        m_anchor = m_caret = s + static_cast<int>(with.size());
        Changed(true);
    }

    // Inserts typed or pasted text with the box's rules (limit, case,
    // digits only, one line). Returns false when nothing could go in.
    bool InsertText(std::string text, DWORD style, bool canUndo)
    {
        // The text came in by value, so cutting it or changing its case leaves the clipboard
        // string untouched.
        if (!m_multi) {
            size_t br = text.find_first_of("\r\n");
            if (br != std::string::npos)
                text.resize(br);
        }
        if (style & ES_UPPERCASE)
            for (char& c : text)
                c = Cp1252Upper(c);
        if (style & ES_LOWERCASE)
            for (char& c : text)
                c = Cp1252Lower(c);
        if (style & ES_NUMBER) {
            // One character that is not a digit refuses the whole text; pasting "12a" inserts
            // nothing.
            for (char c : text)
                if (c < '0' || c > '9') {
                    MessageBeep(0);
                    return false;
                }
        }
        // The selected characters are about to go, so they count as free room. With a limit of 10,
        // 8 characters and 2 of them selected, room is 10 - (8 - 2) = 4, and a paste of 5 is cut
        // to 4. Room is negative when the text set by the program is over the limit.
        int selLen = std::abs(m_caret - m_anchor);
        int room = m_limit - (static_cast<int>(m_text.size()) - selLen);
        if (room < static_cast<int>(text.size())) {
            text.resize(static_cast<size_t>(std::max(0, room)));
            NotifyParent(m_hwnd, EN_MAXTEXT);
            if (!IsWindow(m_hwnd))
                return false;
            if (text.empty()) {
                MessageBeep(0);
                return false;
            }
        }
        if (!FitsWithoutScrolling(text, style)) {
            NotifyParent(m_hwnd, EN_MAXTEXT);
            MessageBeep(0);
            return false;
        }
        ReplaceSelection(text, canUndo);
        return true;
    }

    // A box without automatic scrolling takes no more than it can show.
    bool FitsWithoutScrolling(const std::string& text, DWORD style)
    {
        // Measures the text as it would be after the insertion, with the selection already
        // replaced and masked if the box shows a mask, since the mask may be wider or narrower
        // than the real characters.
        if (!m_multi && !(style & ES_AUTOHSCROLL)) {
            int s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
            std::string after = m_text;
            after.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), text);
            std::string shown
                = (m_password && (style & ES_PASSWORD)) ? std::string(after.size(), m_password) : after;
            RECT r = TextRect();
            return TextWidth(Face(), shown.data(), static_cast<int>(shown.size())) <= r.right - r.left;
        }
        return true;
    }

    static char Cp1252Upper(char c)
    {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z')
            return static_cast<char>(u - 32);
        // The accented letters of code page 1252 lie 32 apart: 0xE9 becomes 0xC9. 0xF7 is the
        // division sign, no letter, and 0xFF is left out because its capital is not 32 below it.
        if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
            return static_cast<char>(u - 32);
        return c;
    }

    static char Cp1252Lower(char c)
    {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z')
            return static_cast<char>(u + 32);
        // The mirror of Cp1252Upper. 0xD7 is the multiplication sign, and 0xDF, a small letter
        // already, lies outside the range.
        if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
            return static_cast<char>(u + 32);
        return c;
    }

    // An empty selection leaves the clipboard as it was instead of emptying it.
    void Copy()
    {
        int s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
        if (e > s)
            Clipboard() = m_text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
    }

    // Skips separators first and then the word before them, so it stops at the start of a word: in
    // "one two" it goes from 7 to 4 and from 4 to 0.
    int WordLeft(int i) const
    {
        while (i > 0 && !IsWordChar(m_text[static_cast<size_t>(i - 1)]))
            --i;
        while (i > 0 && IsWordChar(m_text[static_cast<size_t>(i - 1)]))
            --i;
        return i;
    }

    // Skips the rest of the word and then the separators, so it too stops at the start of a word:
    // in "one two" it goes from 0 to 4. After the last word it ends at the text length.
    int WordRight(int i) const
    {
        int n = static_cast<int>(m_text.size());
        while (i < n && IsWordChar(m_text[static_cast<size_t>(i)]))
            ++i;
        while (i < n && !IsWordChar(m_text[static_cast<size_t>(i)]))
            ++i;
        return i;
    }

    int StepLeft(int i) const
    {
        if (i <= 0)
            return 0;
        // A line break counts as one step.
        if (i >= 2 && m_text[static_cast<size_t>(i - 1)] == '\n'
            && m_text[static_cast<size_t>(i - 2)] == '\r')
            return i - 2;
        return i - 1;
    }

    // Treats \r\n as one step like StepLeft, so the arrow keys and Delete neither stop inside the
    // pair nor split it.
    int StepRight(int i) const
    {
        int n = static_cast<int>(m_text.size());
        if (i >= n)
            return n;
        if (i + 1 < n && m_text[static_cast<size_t>(i)] == '\r' && m_text[static_cast<size_t>(i + 1)] == '\n')
            return i + 2;
        return i + 1;
    }

    // Gives keys away first, to a combo box parent and then to an up-down control, and only then
    // handles them. Movement keys work out a target for the shared SetSelection at the end;
    // editing keys return from their own case.
    LRESULT KeyDown(DWORD style, UINT vk)
    {
        // Inside a combo box the list keys belong to the combo box.
        HWND parent = GetParent(m_hwnd);
        const bool listOpen
            = parent != nullptr && IsComboParent(parent) && SendMessage(parent, CB_GETDROPPEDSTATE, 0, 0);
        // The arrows, the page keys and F4 go to the combo box whether its list is open or not.
        // Return and Escape go there only while the list is open; with a closed list they stay
        // ordinary keys.
        if (parent != nullptr && IsComboParent(parent)
            && (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4
                || (listOpen && (vk == VK_RETURN || vk == VK_ESCAPE)))) {
            SendMessage(parent, WM_KEYDOWN, vk, 0);
            return 0;
        }
        if ((vk == VK_UP || vk == VK_DOWN) && ForwardToUpDown(vk))
            return 0;
        bool shift = GetKeyState(VK_SHIFT) < 0;
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        int n = static_cast<int>(m_text.size());
        int s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
        int target = m_caret;
        switch (vk) {
        // Without Shift, an arrow key on a selection just collapses it to the end on that side;
        // the caret does not move any further.
        case VK_LEFT:
            if (!shift && s != e)
                target = s;
            else
                target = ctrl ? WordLeft(m_caret) : StepLeft(m_caret);
            break;
        case VK_RIGHT:
            if (!shift && s != e)
                target = e;
            else
                target = ctrl ? WordRight(m_caret) : StepRight(m_caret);
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            if (!m_multi) {
                target = (vk == VK_UP || vk == VK_PRIOR) ? StepLeft(m_caret) : StepRight(m_caret);
            } else {
                int line = LineOf(m_caret);
                int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines());
                int to = (vk == VK_UP || vk == VK_PRIOR) ? line - step : line + step;
                to = std::clamp(to, 0, static_cast<int>(m_lines.size()) - 1);
                POINT p = PointOf(m_caret);
                if (to < m_firstLine || to >= m_firstLine + VisibleLines())
                    ScrollLines(to - line);
                p.y = TextRect().top + (to - m_firstLine) * LineHeight() + LineHeight() / 2;
                target = CharAt(p);
            }
            break;
        case VK_HOME:
            target = ctrl ? 0 : m_lines[static_cast<size_t>(LineOf(m_caret))].start;
            break;
        case VK_END: {
            const Line& l = m_lines[static_cast<size_t>(LineOf(m_caret))];
            target = ctrl ? n : l.start + l.length;
            break;
        }
        case VK_DELETE:
            if (style & ES_READONLY)
                return 0;
            if (shift) {
                SendMessage(m_hwnd, WM_CUT, 0, 0);
                return 0;
            }
            if (s == e) {
                if (s >= n)
                    return 0;
                // With nothing selected, the next step is selected and then deleted like any
                // selection. The undo state is saved after this, so undoing brings the removed
                // character back selected.
                m_anchor = s;
                m_caret = StepRight(s);
            }
            ReplaceSelection("", true);
            return 0;
        case VK_INSERT:
            if (shift)
                SendMessage(m_hwnd, WM_PASTE, 0, 0);
            else if (ctrl)
                SendMessage(m_hwnd, WM_COPY, 0, 0);
            return 0;
        default:
            return DefWindowProc(m_hwnd, WM_KEYDOWN, vk, 0);
        }
        // Shift keeps the anchor and extends the selection; without it both ends move to the
        // target and the selection is gone.
        SetSelection(shift ? m_anchor : target, target);
        return 0;
    }

    // Takes the character as unsigned, so that letters from 128 up do not look negative and fall
    // under the test for control characters below 32.
    LRESULT Char(DWORD style, unsigned char ch)
    {
        bool readOnly = (style & ES_READONLY) != 0;
        switch (ch) {
        case 1: // Ctrl+A
            SetSelection(0, static_cast<int>(m_text.size()));
            return 0;
        case 3: // Ctrl+C
            // The clipboard keys are sent as messages to this window, so they meet the same
            // read-only and password checks as a cut, copy or paste sent by the program.
            SendMessage(m_hwnd, WM_COPY, 0, 0);
            return 0;
        case 22: // Ctrl+V
            SendMessage(m_hwnd, WM_PASTE, 0, 0);
            return 0;
        case 24: // Ctrl+X
            SendMessage(m_hwnd, WM_CUT, 0, 0);
            return 0;
        case 26: // Ctrl+Z
            if (!readOnly)
                Undo();
            return 0;
        case '\b':
            if (readOnly)
                return 0;
            if (m_anchor == m_caret) {
                if (m_caret == 0)
                    return 0;
                // Selects the step before the caret and lets ReplaceSelection delete it, so a \r\n
                // pair goes in one press.
                m_anchor = StepLeft(m_caret);
            }
            ReplaceSelection("", true);
            return 0;
        case '\r':
            if (m_multi && !readOnly)
                InsertText("\r\n", style, true);
            return 0;
        case '\t':
            if (m_multi && !readOnly)
                InsertText("\t", style, true);
            return 0;
        default:
            break;
        }
        if (ch < 32 || readOnly)
            return 0;
        InsertText(std::string(1, static_cast<char>(ch)), style, true);
        return 0;
    }

    // Compares the whole class name without regard to case, so a class whose name merely starts
    // the same does not match.
    static bool IsComboParent(HWND parent)
    {
        char cls[32];
        GetClassName(parent, cls, sizeof cls);
        return strcasecmp(cls, "ComboBox") == 0;
    }

    // A Return or Escape key-down for this edit field of a combo box whose
    // list is open.
    static bool IsOpenListKey(HWND hwnd, const MSG* msg)
    {
        if (msg == nullptr || msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE))
            return false;
        HWND parent = GetParent(hwnd);
        return parent != nullptr && IsComboParent(parent) && SendMessage(parent, CB_GETDROPPEDSTATE, 0, 0) != 0;
    }

    // Declared here but defined after the class, because UpDownForBuddy must be declared outside
    // the unnamed namespace; inside it, the name would mean a different function.
    bool ForwardToUpDown(UINT vk);

    // ---- painting -------------------------------------------------------------------------

    void Paint(DWORD style)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
        bool readOnly = (style & ES_READONLY) != 0;
        // A read-only or disabled box asks for the colours of a static control. The text colour is
        // read from the device context after this call, so that a colour set during it takes
        // effect.
        HBRUSH bg = ControlColors(m_hwnd, dc, (readOnly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
        FillRect(dc, &rc, bg);
        COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        HGDIOBJ oldFont = SelectControlFont(m_hwnd, dc);
        RECT tr = TextRect();
        // Set after the background fill, so the margins are painted too but scrolled text cannot
        // run into them.
        IntersectClipRect(dc, tr.left, tr.top, tr.right, tr.bottom);
        SetBkMode(dc, TRANSPARENT);
        int s = std::min(m_anchor, m_caret), e = std::max(m_anchor, m_caret);
        bool showSel = (m_focus || (style & ES_NOHIDESEL)) && s != e;
        int lh = LineHeight();
        // One line more than fits whole, so that a partly visible line at the bottom is drawn as
        // well.
        int visible = VisibleLines() + 1;
        for (int i = m_firstLine; i < static_cast<int>(m_lines.size()) && i < m_firstLine + visible; ++i) {
            const Line& l = m_lines[static_cast<size_t>(i)];
            int y = tr.top + (i - m_firstLine) * lh;
            int x0 = tr.left + AlignOffset(l) - m_scrollX;
            std::string shown = Shown(l.start, l.length);
            std::string display = shown;
            // Tabs are shown as blanks.
            std::replace(display.begin(), display.end(), '\t', ' ');
            SetTextColor(dc, textColor);
            TextOut(dc, x0, y, display.c_str(), static_cast<int>(display.size()));
            if (showSel) {
                // Cuts the selection to this line. A selection of 2 to 9 over a line from 4 to 8
                // gives 4 to 8; a line outside it gives a >= b and is left as drawn.
                int a = std::max(s, l.start), b = std::min(e, l.start + l.length);
                if (a < b) {
                    int xa = x0 + Width(l.start, a - l.start);
                    int xb = x0 + Width(l.start, b - l.start);
                    RECT sr { xa, y, xb, y + lh };
                    FillSolid(dc, sr, GetSysColor(COLOR_HIGHLIGHT));
                    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                    TextOut(dc, xa, y, display.c_str() + (a - l.start), b - a);
                }
            }
        }
        if (m_focus && !readOnly) {
            POINT p = PointOf(m_caret);
            // The caret is a one-pixel column drawn as part of the picture, so moving it takes a
            // repaint, which SetSelection and Changed ask for.
            FillSolid(dc, RECT { p.x, p.y, p.x + 1, p.y + lh }, textColor);
        }
        // The device context gets its former font back before EndPaint gives it up.
        SelectObject(dc, oldFont);
        EndPaint(m_hwnd, &ps);
    }

    HWND m_hwnd = nullptr;
    bool m_multi = false;
    // The real, unmasked text with its line breaks. Every index in this class is a byte offset
    // into it. A change has to be followed by SyncNode and Relayout, or the stored window text and
    // the lines go stale.
    std::string m_text;
    // Starts with one empty line, so that code indexing the result of LineOf works before the
    // first Relayout.
    std::vector<Line> m_lines { Line {} };
    // The selection lies between m_anchor and m_caret, in either order; equal values mean that
    // nothing is selected. Both stay between 0 and the text length.
    int m_anchor = 0;
    int m_caret = 0;
    int m_limit = 30000;
    bool m_modified = false;
    char m_password = 0;
    bool m_focus = false;
    // True between a button press and its release, while mouse moves extend the selection.
    bool m_tracking = false;
    // The pixels scrolled sideways, shared by all lines; it is 0 while the text wraps.
    int m_scrollX = 0;
    // The display line at the top of the view; it stays 0 in a single-line box.
    int m_firstLine = 0;
    int m_marginLeft = 2;
    int m_marginRight = 2;
    bool m_fmtLines = false;
    bool m_canUndo = false;
    std::string m_undoText;
    int m_undoAnchor = 0;
    int m_undoCaret = 0;
};

} // namespace

// Up-down controls with UDS_ARROWKEYS take the arrow keys of their buddy.
HWND UpDownForBuddy(HWND buddy);

// Returns true when an up-down control took the key, and KeyDown then leaves the caret where it
// is. Without such a control the arrow moves the caret as usual.
bool EditControl::ForwardToUpDown(UINT vk)
{
    HWND ud = UpDownForBuddy(m_hwnd);
    if (ud == nullptr)
        return false;
    SendMessage(ud, WM_KEYDOWN, vk, 0);
    return true;
}

void RegisterEditClass()
{
    WindowClass c;
    c.name = "Edit";
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, on which the selection of a word
    // depends.
    c.style = CS_DBLCLKS | CS_PARENTDC;
    // Each call makes a new object, as the text, selection and scroll position of a window live in
    // its members and cannot be shared between windows.
    c.factory = [] { return std::make_unique<EditControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_IBEAM);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
