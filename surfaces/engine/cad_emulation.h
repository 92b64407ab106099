// The surface library was written to run inside a CAD host and reaches it
// through the cad_ calls below. There is no such host here: this layer
// answers every call. A few do real work (support-file lookup, line
// intersection, angle, the printed text and its optional log); the rest
// answer nothing, some silently, some with a message box naming the call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Result codes of the host calls.
enum : int {
    RTNORM = 5100,
    RTNONE = 5000,
    RTERROR = -5001,
    RTCAN = -5002,
    RTKWORD = -5003,
};

// Type codes of result-buffer values.
enum : int16_t {
    RTREAL = 5001,
    RTSHORT = 5003,
    RTSTR = 5005,
    RT3DPOINT = 5009,
    RTNIL = 5019,
    RTDXF0 = 5020,
};

struct cad_resbuf {
    cad_resbuf* next;
    int16_t restype;
    union {
        double rreal;
        double rpoint[3];
        int16_t rint;
        int32_t rlong;
        char* rstring;
    } resval;
};

// What the library prints and prompts can be appended to a log file; both
// switches are off at start and nothing here turns them on.
// The record lives with the rest of the library's state (lf_state.cad_log).
struct cad_log_rec {
    unsigned char prompt_on = 0;
    unsigned char print_on = 0;
    std::string path;
};

// The folder the support files ("msgfile.qlb", "lf.qcf", "stdlf.cls") are
// looked up in.
void cad_set_support_folder(const char* folder);
const std::string& cad_support_folder();

// One value handed to a format: an integer, a real or a text.
struct lf_arg {
    enum Kind { Int, Real, Text } kind;
    long long i = 0;
    double d = 0.0;
    const char* s = nullptr;

    lf_arg(int v) : kind(Int), i(v) {}
    lf_arg(long v) : kind(Int), i(v) {}
    lf_arg(long long v) : kind(Int), i(v) {}
    lf_arg(unsigned v) : kind(Int), i(v) {}
    lf_arg(unsigned long v) : kind(Int), i(static_cast<long long>(v)) {}
    lf_arg(char v) : kind(Int), i(static_cast<unsigned char>(v)) {}
    lf_arg(double v) : kind(Real), d(v) {}
    lf_arg(float v) : kind(Real), d(v) {}
    lf_arg(const char* v) : kind(Text), s(v) {}
    lf_arg(char* v) : kind(Text), s(v) {}
    lf_arg(const std::string& v) : kind(Text), s(v.c_str()) {}
};

// Formats like printf, but the format is data (message texts come from a
// file): each conversion is checked against the value it gets, a value of
// another kind is converted to what the conversion prints, and a conversion
// without a value, or one that is malformed, is copied as text. `ends` lists
// the letters that end a conversion.
std::string lf_format_args(const char* format, const lf_arg* args, size_t count,
    const char* ends = "diouxXcsfFeEgG");
template <class... Args>
std::string lf_format(const char* format, const Args&... args)
{
    const lf_arg list[] = { lf_arg(args)..., lf_arg(0) };
    return lf_format_args(format, list, sizeof...(Args));
}

// A format applied to reals many times over (a DXF vertex for every point
// of every contour): split into its texts and conversions once, each plain
// "%f", "%e" or "%g" (a precision at most) written without the C library's
// formatter. What it appends is what lf_format_args writes for the same
// format and values.
class lf_real_format {
public:
    explicit lf_real_format(std::string format = std::string());
    const std::string& source() const { return m_source; }
    void append(std::string& out, const double* values, size_t count) const;

private:
    struct Piece {
        std::string text; // the literal text, or the conversion as written
        bool conversion = false;
        char letter = 0; // 'f', 'e' or 'g' when written here, else 0
        int precision = 6;
    };
    std::string m_source;
    std::vector<Piece> m_pieces;
    bool m_general = false; // a conversion of another kind: lf_format_args
};

// Calls that do real work.
int cad_findfile(const char* name, std::string& path);
int cad_printf_args(const char* format, const lf_arg* args, size_t count);
template <class... Args>
int cad_printf(const char* format, const Args&... args)
{
    const lf_arg list[] = { lf_arg(args)..., lf_arg(0) };
    return cad_printf_args(format, list, sizeof...(Args));
}
int cad_prompt(const char* text);
int cad_inters(const double a1[3], const double a2[3], const double b1[3], const double b2[3], int test,
    double out[3]);
double cad_angle(const double from[2], const double to[2]);
int cad_rblist(const cad_resbuf* first, std::vector<std::string>& out);

// Calls that answer nothing and show nothing.
int cad_getvar(const char* name, cad_resbuf* value);
int cad_setvar(const char* name, const cad_resbuf* value);
void* cad_mainwnd();
int cad_usrbrk();
int cad_getstring(int flag, const char* prompt, char* out);
int cad_initget(int flags, const char* keywords);
cad_resbuf* cad_newrb(int type);
int cad_grtext(int box, const char* text, int highlight);

// Calls that show a message box naming themselves and answer 0 or null.
int cad_alert(const char* text);
cad_resbuf* cad_buildlist(int first, ...);
int cad_entmake(const cad_resbuf* list);
cad_resbuf* cad_entget(const void* entity);
int cad_entnext(const void* entity, void* next);
int cad_ssname(const void* set, long index, void* entity);
int cad_grdraw(const double from[3], const double to[3], int colour, int highlight);
int cad_redraw(const void* entity, int mode);
int cad_getfiled(const char* title, const char* name, const char* extension, int flags, cad_resbuf* result);
int cad_getpoint(const double* base, const char* prompt, double out[3]);
int cad_getcorner(const double* base, const char* prompt, double out[3]);
int cad_getdist(const double* base, const char* prompt, double* out);
int cad_getinput(char* out);
int cad_getkword(const char* prompt, char* out);
int cad_getint(const char* prompt, int* out);
int cad_getreal(const char* prompt, double* out);
int cad_rtos(double value, int unit, int precision, char* out);
int cad_relrb(cad_resbuf* list);
char* cad_strmalloc(size_t size);
int cad_strfree(char* text);
cad_resbuf* cad_tblsearch(const char* table, const char* name, int next);
int cad_xload(const char* application);
int cad_invoke(const cad_resbuf* arguments, cad_resbuf** result);
int cad_gethandle(const void* entity, char* out);
int cad_retint(int value);
int cad_retlist(const cad_resbuf* list);
int cad_retnil();
int cad_retreal(double value);
int cad_retstr(const char* text);

// The library's message boxes: no owner window, the library's title.
int lf_message_box(const char* text, unsigned style);
extern const char* const LF_BOX_TITLE;
