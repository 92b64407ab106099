/*
 * Answers the CAD calls the surface library makes without a CAD program behind them. Formatting,
 * logging, support files, line intersection and angles do real work; the remaining calls give
 * fixed answers, many after a message box naming the call. Formatting has two ways in: one splits
 * the format at each call, the other splits it once for repeated use with reals, and both fall
 * back on the same routine for a single conversion. The log settings and the support folder live
 * in the shared lf_state, so the folder must be set before files are looked up.
 */
#include "surfaces/engine/cad_emulation.h"

#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "platform/base/NumberText.h"
#include "platform/base/PathUtil.h"
#include "surfaces/engine/lf_globals.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <system_error>
#include <utility>

const char* const LF_BOX_TITLE = "Bramblecote";

int lf_message_box(const char* text, unsigned style)
{
    return PlatformMessageBox(nullptr, CString(text != nullptr ? text : ""), CString(LF_BOX_TITLE), style);
}

namespace {

// The console the library's diagnostics go to: it drops every text.
void cad_console(const std::string&)
{
}

// The 0 returned here is what most of the unsupported calls below hand straight to their caller.
int cad_named_box(const char* call)
{
    lf_message_box((std::string("LF-KSWK, ") + call).c_str(), MB_OK);
    return 0;
}

void cad_append_log(const std::string& text)
{
    // With no log path set, the text is dropped.
    if (lf_state.cad_log.path.empty())
        return;
    AppendFileDurable(CString(lf_state.cad_log.path), text);
}

// Widths and precisions beyond this are cut: a format read from a file must
// not ask for a gigabyte of blanks.
constexpr int kFormatFieldMost = 512;

bool cad_is_length_letter(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// The real a conversion writes: one that shows zero at the conversion's
// decimals is written without a sign ("-0.000000" in a contour's vertex
// reads as a value a hair off). Exponent and general forms show zero only
// for zero itself.
double cad_shown_real(double value, char conversion, int precision)
{
    // A negative precision means none was given, and C then writes 6 decimals.
    if (conversion == 'f' || conversion == 'F')
        return ShownValue(value, precision < 0 ? 6 : precision);
    // Negative zero compares equal to 0.0, so this also strips its sign.
    return value == 0.0 ? 0.0 : value;
}

// Formats one conversion `piece` ("%-8.3f") with `arg`; false when the
// piece is not a conversion this formatter understands.
bool cad_format_piece(const std::string& piece, const lf_arg& arg, std::string& out)
{
    size_t i = 1;
    std::string flags;
    while (i < piece.size() && std::strchr("-+ #0", piece[i]) != nullptr)
        flags += piece[i++];
    // Reads a run of digits at `i`, leaving -1 when there are none. The sum stops growing once it
    // reaches 100000, so a long run cannot overflow, yet all its digits are consumed. "%9999d"
    // ends with a width of 512.
    auto number = [&](int& value) {
        value = -1;
        size_t start = i;
        long long v = 0;
        while (i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i]))) {
            if (v < 100000)
                v = v * 10 + (piece[i] - '0');
            ++i;
        }
        if (i > start)
            value = static_cast<int>(std::min<long long>(v, kFormatFieldMost));
    };
    int width = -1;
    int precision = -1;
    number(width);
    if (i < piece.size() && piece[i] == '.') {
        ++i;
        number(precision);
        // A point without digits, as in "%.f", means precision 0, as in C.
        if (precision < 0)
            precision = 0;
    }
    // Length letters are dropped: the argument carries its own kind, and integers are always
    // passed on as long long with "ll" added below.
    while (i < piece.size() && cad_is_length_letter(piece[i]))
        ++i;
    // Exactly one character, the conversion letter, must be left. "%*d" stops at the star with two
    // left and is refused, so no width is ever taken from the arguments.
    if (i + 1 != piece.size())
        return false;
    const char conversion = piece[i];
    std::string spec = "%" + flags;
    if (width >= 0)
        spec += std::to_string(width);
    if (precision >= 0)
        spec += "." + std::to_string(precision);
    // The largest double has 309 digits before the point; with a sign, the point and 512 decimals
    // that is 823 characters, well within these 1424.
    char buffer[2 * kFormatFieldMost + 400];
    switch (conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        long long value = arg.i;
        // A real is cut toward zero, so 2.9 prints as 2. Casting NaN, an infinity or a value
        // outside the range of long long is undefined, so those print as 0; the bound lies just
        // under 2 to the power 63.
        if (arg.kind == lf_arg::Real)
            value = std::isfinite(arg.d) && std::fabs(arg.d) < 9.2e18 ? static_cast<long long>(arg.d) : 0;
        else if (arg.kind == lf_arg::Text)
            value = arg.s != nullptr ? std::atoll(arg.s) : 0;
        spec += "ll";
        spec += conversion;
        std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        break;
    }
    case 'c': {
        int value = static_cast<int>(arg.i & 0xFF);
        if (arg.kind == lf_arg::Text)
            value = arg.s != nullptr ? static_cast<unsigned char>(arg.s[0]) : ' ';
        else if (arg.kind == lf_arg::Real)
            value = ' ';
        spec += 'c';
        std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        break;
    }
    case 's': {
        std::string text;
        if (arg.kind == lf_arg::Text)
            text = arg.s != nullptr ? arg.s : "(null)";
        else if (arg.kind == lf_arg::Int)
            text = std::to_string(arg.i);
        else {
            char number_text[64];
            // A number under a text conversion becomes text first, so a precision cuts its
            // characters: 12345 under "%.3s" gives "123".
            std::snprintf(number_text, sizeof number_text, "%g", cad_shown_real(arg.d, 'g', -1));
            text = number_text;
        }
        // The text itself can be of any length; only its padding and cut
        // come from the format.
        if (precision >= 0 && text.size() > static_cast<size_t>(precision))
            text.resize(precision);
        if (width >= 0 && text.size() < static_cast<size_t>(width)) {
            const std::string pad(width - text.size(), ' ');
            text = flags.find('-') != std::string::npos ? text + pad : pad + text;
        }
        out += text;
        return true;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        double value = arg.d;
        if (arg.kind == lf_arg::Int)
            value = static_cast<double>(arg.i);
        else if (arg.kind == lf_arg::Text)
            value = arg.s != nullptr ? std::atof(arg.s) : 0.0;
        // The sign of a shown zero is removed after the argument has become a real, so integers
        // and texts pass through the same rule.
        value = cad_shown_real(value, conversion, precision);
        spec += conversion;
        std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        break;
    }
    default:
        return false;
    }
    out += buffer;
    return true;
}

} // namespace

// Copies plain text and turns "%%" into one percent sign. A conversion runs from its percent sign
// to the first letter found in `ends`, so a narrow set can swallow text: with "dfs", "%g items" is
// read as one piece up to the "s", is not understood and comes out unchanged.
std::string lf_format_args(const char* format, const lf_arg* args, size_t count, const char* ends)
{
    std::string out;
    if (format == nullptr)
        return out;
    size_t next = 0;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const char* end = p + 1;
        while (*end != '\0' && std::strchr(ends, *end) == nullptr)
            ++end;
        if (*end == '\0') {
            // A conversion still open at the end is text.
            out += p;
            break;
        }
        const std::string piece(p, end + 1);
        // A piece with no argument left, or one that is not understood, is written as it stands
        // and uses up no argument, so the next piece gets the same one.
        if (next >= count || !cad_format_piece(piece, args[next], out))
            out += piece;
        else
            ++next;
        p = end + 1;
    }
    return out;
}

// Splits the format once into text and conversion pieces, so that append need not scan it for
// every set of values. Plain real conversions are marked for the quick path there; the others keep
// their text for the general formatter.
lf_real_format::lf_real_format(std::string format)
    : m_source(std::move(format))
{
    // Split as lf_format_args reads a format with its default conversion
    // letters.
    const char* const ends = "diouxXcsfFeEgG";
    std::string text;
    const char* p = m_source.c_str();
    auto flushText = [&]() {
        if (!text.empty())
            m_pieces.push_back({ std::move(text), false, 0, 0 });
        // A moved-from string has unspecified content, so it is emptied before more text is
        // gathered.
        text.clear();
    };
    while (*p != '\0') {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            p += 2;
            continue;
        }
        const char* end = p + 1;
        while (*end != '\0' && std::strchr(ends, *end) == nullptr)
            ++end;
        if (*end == '\0') {
            text += p;
            break;
        }
        flushText();
        Piece piece;
        piece.text.assign(p, end + 1);
        piece.conversion = true;
        // A single integer, character or text conversion sends the whole format through
        // lf_format_args in append.
        if (std::strchr("fFeEgG", *end) == nullptr)
            m_general = true;
        // "%f", "%.3f", "%.17g": nothing but a precision.
        const char* q = p + 1;
        int precision = 6;
        if (*q == '.') {
            ++q;
            precision = 0;
            int digits = 0;
            // At most three digits are read, which keeps the sum small. A fourth leaves `q` short
            // of `end`, and the piece is then not plain.
            while (q < end && std::isdigit(static_cast<unsigned char>(*q)) && digits < 3) {
                precision = precision * 10 + (*q++ - '0');
                ++digits;
            }
        }
        // "%.3f" brings `q` to `end` with precision 3 and is plain; "%8.3f" stops at the 8 and is
        // not. The limit of 60 keeps the longest fixed number, 309 digits plus sign, point and
        // decimals, at 371 characters, inside the 400 of append's buffer. Capital letters are left
        // out because to_chars writes lower case.
        const bool plain = q == end && precision <= 60 && (*end == 'f' || *end == 'e' || *end == 'g');
        if (plain) {
            piece.letter = *end;
            piece.precision = precision;
        }
        m_pieces.push_back(std::move(piece));
        p = end + 1;
    }
    flushText();
}

// Adds to `out` without clearing it. Values are used in order: spare ones are ignored, and a
// conversion without a value is written as its own text.
void lf_real_format::append(std::string& out, const double* values, size_t count) const
{
    if (m_general) {
        std::vector<lf_arg> args;
        args.reserve(count + 1);
        for (size_t i = 0; i < count; ++i)
            args.emplace_back(values[i]);
        // This extra entry lies past the count passed on, so it is never formatted; it keeps the
        // array from being empty when there are no values.
        args.emplace_back(0);
        out += lf_format_args(m_source.c_str(), args.data(), count);
        return;
    }
    size_t next = 0;
    for (const Piece& piece : m_pieces) {
        if (!piece.conversion || next >= count) {
            out += piece.text;
            continue;
        }
        const double value = values[next];
        // NaN and infinities take the general path below.
        if (piece.letter != 0 && std::isfinite(value)) {
            const double shown = cad_shown_real(value, piece.letter, piece.precision);
            char buffer[400];
            const std::chars_format format = piece.letter == 'f' ? std::chars_format::fixed
                : piece.letter == 'e'                            ? std::chars_format::scientific
                                                                 : std::chars_format::general;
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, shown, format, piece.precision);
            if (result.ec == std::errc()) {
                // to_chars writes no terminating zero, so the length comes from the end pointer it
                // returns.
                out.append(buffer, static_cast<size_t>(result.ptr - buffer));
                ++next;
                continue;
            }
        }
        if (cad_format_piece(piece.text, lf_arg(value), out))
            ++next;
        else
            out += piece.text;
    }
}

// A null folder clears the setting, after which cad_findfile finds none of the files it serves.
void cad_set_support_folder(const char* folder)
{
    lf_state.support_folder = folder != nullptr ? folder : "";
}

const std::string& cad_support_folder()
{
    return lf_state.support_folder;
}

// Gives RTNORM with the real path for a served file that exists, RTERROR after a warning for a
// served one that does not, and 0 for a null or unknown name. Names match without regard to case.
int cad_findfile(const char* name, std::string& path)
{
    if (name == nullptr)
        return 0;
    static const char* const served[] = { "msgfile.qlb", "stdlf.cls", "lf.qcf" };
    for (const char* known : served) {
        if (strcasecmp(name, known) != 0)
            continue;
        const CString folder(lf_state.support_folder.c_str());
        // The path is set before the file is known to exist, because the warning shows it; a
        // caller may therefore get a path along with RTERROR.
        path = PathJoin(folder, CString(known)).str();
        // The files were found on Windows whatever the case of their names.
        const CString found = FindFileNoCase(folder, CString(known));
        if (!lf_state.support_folder.empty() && !found.IsEmpty() && FileExists(found)) {
            path = found.str();
            return RTNORM;
        }
        const std::string text
            = lf_format("Unable to find %s\n\nlooking for it here:\n%s", known, path.c_str());
        lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
        return RTERROR;
    }
    // This name fails without a warning and leaves `path` untouched.
    if (strcasecmp(name, "ahc2d.qcf") == 0)
        return RTERROR;
    cad_console(lf_format("\nLF-KSWK, cad_findfile: %s", name));
    return 0;
}

int cad_printf_args(const char* format, const lf_arg* args, size_t count)
{
    // Only d, f and s end a conversion here, so other letters are carried along as part of the
    // piece.
    const std::string text = lf_format_args(format, args, count, "dfs");
    if (lf_state.cad_log.print_on)
        cad_append_log(text);
    return RTNORM;
}

int cad_prompt(const char* text)
{
    std::string copy = text != nullptr ? text : "";
    // Only line breaks among the first four characters become blanks: "\n\nPick" is logged as "
    // Pick", while later breaks stay.
    for (size_t i = 0; i < copy.size() && i < 4; ++i)
        if (copy[i] == '\n' || copy[i] == '\r')
            copy[i] = ' ';
    if (lf_state.cad_log.prompt_on)
        cad_append_log(copy);
    return 0;
}

// Finds the nearest points of two lines in space and accepts them as a crossing when they all but
// coincide. `s` and `t` are the positions along each line, 0 at its first point and 1 at its
// second. For (0,0,0)-(4,0,0) and (1,-1,0)-(1,1,0), E is 4, F is 0 and G is 64, which gives s =
// 0.25, t = 0.5 and the point (1,0,0).
int cad_inters(const double a1[3], const double a2[3], const double b1[3], const double b2[3], int test,
    double out[3])
{
    double dA[3], dB[3], W[3];
    bool aTiny = true, bTiny = true;
    for (int k = 0; k < 3; ++k) {
        dA[k] = a2[k] - a1[k];
        dB[k] = b2[k] - b1[k];
        W[k] = a1[k] - b1[k];
        aTiny = aTiny && std::fabs(dA[k]) < 1e-10;
        bTiny = bTiny && std::fabs(dB[k]) < 1e-10;
    }
    // A line whose ends coincide has no direction, and for the second one E would be zero in the
    // division for `t`.
    if (aTiny || bTiny)
        return RTERROR;
    auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double E = dot(dB, dB);
    const double F = dot(dB, dA);
    const double G = E * dot(dA, dA) - F * F;
    // G is the squared length of the cross product of the two directions, so it vanishes for
    // parallel lines, which are refused before the division.
    if (std::fabs(G) < 1e-10)
        return RTERROR;
    const double K = dot(dB, W);
    const double s = (F * K - E * dot(dA, W)) / G;
    const double t = (K + F * s) / E;
    double PA[3], PB[3];
    for (int k = 0; k < 3; ++k) {
        PA[k] = a1[k] + s * dA[k];
        PB[k] = b1[k] + t * dB[k];
    }
    const double gap = std::sqrt((PA[0] - PB[0]) * (PA[0] - PB[0]) + (PA[1] - PB[1]) * (PA[1] - PB[1])
        + (PA[2] - PB[2]) * (PA[2] - PB[2]));
    // Lines that pass each other at different heights have nearest points that lie apart, and this
    // turns them away.
    if (gap > 0.00001)
        return RTERROR;
    // The point is written before the segment test, so a crossing outside the segments still
    // reaches the caller along with RTERROR. The earlier errors leave `out` as it was.
    out[0] = PA[0];
    out[1] = PA[1];
    out[2] = PA[2];
    if (!test)
        return RTNORM;
    return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0 ? RTNORM : RTERROR;
}

// The angle runs counterclockwise from the x axis in radians. atan2 answers between minus pi and
// pi, so negative results are moved up a full turn: from (0,0) to (0,-1) gives 3/2 pi, not -1/2
// pi. Coinciding points give 0.
double cad_angle(const double from[2], const double to[2])
{
    double angle = std::atan2(to[1] - from[1], to[0] - from[0]);
    if (angle < 0.0)
        angle += 2.0 * M_PI;
    return angle;
}

// Reads each node's value as a string without checking its type, so the list must hold strings
// only. The texts are added to what `out` already has, and the result is the total size, not the
// number added. A null string becomes an empty entry, which keeps the texts in step with the
// nodes.
int cad_rblist(const cad_resbuf* first, std::vector<std::string>& out)
{
    for (const cad_resbuf* node = first; node != nullptr; node = node->next)
        out.emplace_back(node->resval.rstring != nullptr ? node->resval.rstring : "");
    return static_cast<int>(out.size());
}

// The buffer is not written, so after the 0 a caller must not rely on its content.
int cad_getvar(const char*, cad_resbuf*)
{
    return 0;
}

int cad_setvar(const char*, const cad_resbuf*)
{
    return 0;
}

void* cad_mainwnd()
{
    return nullptr;
}

int cad_usrbrk()
{
    return 0;
}

// The text buffer is left as it was, not even terminated.
int cad_getstring(int, const char*, char*)
{
    return 0;
}

int cad_initget(int, const char*)
{
    return 0;
}

// Gives null without a message box, unlike cad_buildlist, so a caller must test the result.
cad_resbuf* cad_newrb(int)
{
    cad_console("\nLF-KSWK, cad_newrb");
    return nullptr;
}

int cad_grtext(int, const char* text, int)
{
    std::string copy = text != nullptr ? text : "";
    if (!copy.empty() && copy[0] == '\n')
        copy[0] = ' ';
    cad_console(lf_format("\nLF-KSWK, cad_grtext: %s", copy.c_str()));
    return 0;
}

// The box names the call only; the alert's own text is not shown.
int cad_alert(const char*)
{
    return cad_named_box("cad_alert");
}

// No list is built and the variable arguments are never read.
cad_resbuf* cad_buildlist(int, ...)
{
    cad_named_box("cad_buildlist");
    return nullptr;
}

int cad_entmake(const cad_resbuf*)
{
    return cad_named_box("cad_entmake");
}

cad_resbuf* cad_entget(const void*)
{
    cad_named_box("cad_entget");
    return nullptr;
}

int cad_entnext(const void*, void*)
{
    return cad_named_box("cad_entnext");
}

int cad_ssname(const void*, long, void*)
{
    return cad_named_box("cad_ssname");
}

int cad_grdraw(const double*, const double*, int, int)
{
    return cad_named_box("cad_grdraw");
}

int cad_redraw(const void*, int)
{
    return cad_named_box("cad_redraw");
}

int cad_getfiled(const char*, const char*, const char*, int, cad_resbuf*)
{
    return cad_named_box("cad_getfiled");
}

// The point is not written; only the 0 tells the caller that there is none.
int cad_getpoint(const double*, const char*, double*)
{
    return cad_named_box("cad_getpoint");
}

int cad_getcorner(const double*, const char*, double*)
{
    return cad_named_box("cad_getcorner");
}

int cad_getdist(const double*, const char*, double*)
{
    return cad_named_box("cad_getdist");
}

int cad_getinput(char*)
{
    return cad_named_box("cad_getinput");
}

int cad_getkword(const char*, char*)
{
    return cad_named_box("cad_getkword");
}

int cad_getint(const char*, int*)
{
    return cad_named_box("cad_getint");
}

int cad_getreal(const char*, double*)
{
    return cad_named_box("cad_getreal");
}

// No text is produced, so a caller that prints the buffer shows whatever it held before.
int cad_rtos(double, int, int, char*)
{
    return cad_named_box("cad_rtos");
}

int cad_relrb(cad_resbuf*)
{
    return cad_named_box("cad_relrb");
}

// Allocates nothing, so a caller must check for null before copying text in.
char* cad_strmalloc(size_t)
{
    cad_named_box("cad_strmalloc");
    return nullptr;
}

// Frees nothing, and returns the message box's own answer where the neighbouring calls return 0.
int cad_strfree(char*)
{
    return lf_message_box("LF-KSWK, cad_strfree", MB_OK);
}

cad_resbuf* cad_tblsearch(const char*, const char*, int)
{
    cad_named_box("cad_tblsearch");
    return nullptr;
}

int cad_xload(const char*)
{
    return cad_named_box("cad_xload");
}

// The result pointer is not set, so a caller should make it null beforehand if it reads it
// afterwards.
int cad_invoke(const cad_resbuf*, cad_resbuf**)
{
    return cad_named_box("cad_invoke");
}

int cad_gethandle(const void*, char*)
{
    return cad_named_box("cad_gethandle");
}

// This and the other return calls below drop the value they are given.
int cad_retint(int)
{
    return cad_named_box("cad_retint");
}

int cad_retlist(const cad_resbuf*)
{
    return cad_named_box("cad_retlist");
}

int cad_retnil()
{
    return cad_named_box("cad_retnil");
}

int cad_retreal(double)
{
    return cad_named_box("cad_retreal");
}

int cad_retstr(const char*)
{
    return cad_named_box("cad_retstr");
}
