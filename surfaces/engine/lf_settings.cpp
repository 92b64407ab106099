/*
 * Keeps the surface modeling options in a text file of "keyword = value ; comment" lines. One
 * table ties each keyword to a field of lf_opt and to the kind that says how its text is read and
 * written. Reading goes from the whole file through a one-character reader to the kind's parser,
 * and values it cannot take are gathered for a single message. Writing walks the same table, using
 * the value text that refusals also show. lf_start runs the sequence: surface registry, messages,
 * defaults, then the file, because defaults and switch words come from the messages.
 */
#include "surfaces/engine/lf_settings.h"

#include "foundation/SettingsFileCheck.h"
#include "foundation/cogo_values.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/WinTypes.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/cls_colour.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/tri_colour.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <type_traits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Row order is the order of the written file, and the first row whose keyword matches is the one
// read. The kind must fit the type of the field pointed to, since the readers cast the untyped
// pointer by kind alone: LF_INTEGER to int16_t, LF_LONG to int32_t, LF_SWITCH to one byte. The
// last column is the longest text an LF_TEXT field takes, without its closing NUL, and is 0 in the
// other rows. The row with a null keyword ends each walk of the table, so it must stay last.
const lf_setting lf_settings[] = {
    { "curname", lf_opt.curname, LF_TEXT, 0, nullptr, nullptr, 915, 916, 4, 31 },
    { "surfsort", &lf_opt.surfsort, LF_SWITCH, 0, nullptr, nullptr, 916, 917, 4, 0 },
    { "window", &lf_opt.window, LF_WINDOW, 4, nullptr, nullptr, 918, 919, 4, 0 },
    { "acute", &lf_opt.acute, LF_REAL, 4, nullptr, nullptr, 920, 921, 4, 0 },
    { "cellsize", lf_opt.cellsize, LF_REAL_PAIR, 4, "Auto", nullptr, 922, 923, 4, 0 },
    { "cellcnt", lf_opt.cellcnt, LF_INT_PAIR, 0, "Auto", nullptr, 924, 925, 4, 0 },
    { "cellfac", &lf_opt.cellfac, LF_REAL, 4, nullptr, nullptr, 926, 927, 4, 0 },
    { "cellmin", &lf_opt.cellmin, LF_LONG, 0, nullptr, nullptr, 928, 929, 4, 0 },
    { "cellmax", &lf_opt.cellmax, LF_LONG, 0, nullptr, nullptr, 930, 931, 4, 0 },
    { "usegreg", &lf_opt.usegreg, LF_SWITCH, 0, nullptr, nullptr, 931, 932, 4, 0 },
    { "pingrid", lf_opt.pingrid, LF_REAL_TRIPLE, 4, nullptr, nullptr, 933, 934, 4, 0 },
    { "meshbase", &lf_opt.meshbase, LF_REAL, 4, nullptr, nullptr, 935, 936, 4, 0 },
    { "interval", &lf_opt.interval, LF_STEP, 4, "Auto", nullptr, 937, 938, 4, 0 },
    { "levels", &lf_opt.levels, LF_INTEGER, 0, "Auto", nullptr, 939, 940, 4, 0 },
    { "elevfile", lf_opt.elevfile, LF_TEXT, 0, "Clear", nullptr, 941, 942, 4, 132 },
    { "rough", &lf_opt.rough, LF_SWITCH, 0, nullptr, nullptr, 943, 944, 4, 0 },
    { "color", &lf_opt.color, LF_SWITCH, 0, nullptr, nullptr, 944, 945, 4, 0 },
    { "colcont", lf_opt.colcont, LF_TEXT, 0, nullptr, nullptr, 946, 947, 4, 15 },
    { "c1split", &lf_opt.c1split, LF_INTEGER, 0, nullptr, nullptr, 948, 949, 4, 0 },
    { "c2split", &lf_opt.c2split, LF_INTEGER, 0, nullptr, nullptr, 950, 951, 4, 0 },
    { "cesplit", &lf_opt.cesplit, LF_REAL, 4, nullptr, nullptr, 952, 953, 4, 0 },
    { "c1intvl", &lf_opt.c1intvl, LF_INTEGER, 0, nullptr, nullptr, 954, 955, 4, 0 },
    { "c2intvl", &lf_opt.c2intvl, LF_INTEGER, 0, nullptr, nullptr, 956, 957, 4, 0 },
    { "chintvl", &lf_opt.chintvl, LF_STEP, 4, "Auto", nullptr, 958, 959, 4, 0 },
    { "scolcyc", &lf_opt.scolcyc, LF_INTEGER, 0, nullptr, nullptr, 960, 961, 4, 0 },
    { "ncolcyc", &lf_opt.ncolcyc, LF_INTEGER, 0, nullptr, nullptr, 962, 963, 4, 0 },
    { "cmapfile", lf_opt.cmapfile, LF_TEXT, 0, "Clear", nullptr, 964, 965, 4, 132 },
    { "howcolor", lf_opt.howcolor, LF_TEXT, 0, nullptr, nullptr, 966, 967, 4, 15 },
    { "slmeth", lf_opt.slmeth, LF_TEXT, 0, nullptr, nullptr, 968, 969, 4, 15 },
    { "startcol", &lf_opt.startcol, LF_INTEGER, 0, nullptr, nullptr, 970, 971, 4, 0 },
    { "ncolors", &lf_opt.ncolors, LF_INTEGER, 0, nullptr, nullptr, 972, 973, 4, 0 },
    { "colintvl", &lf_opt.colintvl, LF_STEP, 4, nullptr, nullptr, 974, 975, 4, 0 },
    { "blnkcolor", &lf_opt.blnkcolor, LF_INTEGER, 0, nullptr, nullptr, 976, 977, 4, 0 },
    { "usecrange", &lf_opt.usecrange, LF_SWITCH, 0, nullptr, nullptr, 977, 978, 4, 0 },
    { "cmaxv", &lf_opt.cmaxv, LF_REAL, 4, nullptr, nullptr, 978, 979, 4, 0 },
    { "cminv", &lf_opt.cminv, LF_REAL, 4, nullptr, nullptr, 979, 980, 4, 0 },
    { "viewpnt", lf_opt.viewpnt, LF_REAL_TRIPLE, 4, nullptr, nullptr, 981, 982, 4, 0 },
    { "targetpnt", lf_opt.targetpnt, LF_REAL_TRIPLE, 4, nullptr, nullptr, 983, 984, 4, 0 },
    { "uselegend", &lf_opt.uselegend, LF_SWITCH, 0, nullptr, nullptr, 985, 986, 4, 0 },
    { "showcolor", &lf_opt.showcolor, LF_INTEGER, 0, "Xor Invisible", nullptr, 987, 988, 4, 0 },
    { "debug", &lf_opt.debug, LF_LONG, 0, nullptr, nullptr, 989, 990, 4, 0 },
    { "oem", &lf_opt.oem, LF_LONG, 0, nullptr, nullptr, 1324, 1325, 4, 0 },
    { "verbose", &lf_opt.verbose, LF_INTEGER, 0, nullptr, nullptr, 1188, 1189, 4, 0 },
    { "gmethod", &lf_opt.gmethod, LF_INTEGER, 0, nullptr, nullptr, 991, 992, 4, 0 },
    { "dorder", &lf_opt.dorder, LF_INTEGER, 0, nullptr, nullptr, 993, 994, 4, 0 },
    { "drapemode", &lf_opt.drapemode, LF_INTEGER, 0, nullptr, nullptr, 1203, 1204, 4, 0 },
    { "drapesave", &lf_opt.drapesave, LF_INTEGER, 0, nullptr, nullptr, 1330, 1331, 4, 0 },
    { "border", &lf_opt.border, LF_INTEGER, 0, nullptr, nullptr, 995, 996, 4, 0 },
    { "weight", &lf_opt.weight, LF_INTEGER, 0, nullptr, nullptr, 997, 998, 4, 0 },
    { "honor", &lf_opt.honor, LF_SWITCH, 0, nullptr, nullptr, 998, 999, 4, 0 },
    { "neighmethod", &lf_opt.neighmethod, LF_INTEGER, 0, nullptr, nullptr, 1158, 1159, 4, 0 },
    { "coorsys", &lf_opt.coorsys, LF_SWITCH, 0, nullptr, nullptr, 1000, 1001, 4, 0 },
    { "rings", &lf_opt.rings, LF_INTEGER, 0, nullptr, nullptr, 1002, 1003, 4, 0 },
    { "ttype", &lf_opt.ttype, LF_INTEGER, 0, nullptr, nullptr, 1004, 1005, 4, 0 },
    { "torder", lf_opt.torder, LF_INT_PAIR, 0, nullptr, nullptr, 1006, 1007, 4, 0 },
    { "cmethod", &lf_opt.cmethod, LF_INTEGER, 0, "TIn Grid TGrd Auto", nullptr, 1008, 1009, 4, 0 },
    { "usecntrg", &lf_opt.usecntrg, LF_SWITCH, 0, nullptr, nullptr, 1010, 1011, 4, 0 },
    { "mincont", &lf_opt.mincont, LF_REAL, 4, nullptr, nullptr, 1011, 1012, 4, 0 },
    { "maxcont", &lf_opt.maxcont, LF_REAL, 4, nullptr, nullptr, 1012, 1013, 4, 0 },
    { "bmethod", &lf_opt.bmethod, LF_INTEGER, 0, nullptr, nullptr, 1014, 1015, 4, 0 },
    { "maxsop", &lf_opt.maxsop, LF_SWITCH, 0, nullptr, nullptr, 1016, 1017, 4, 0 },
    { "ptonbrk", &lf_opt.ptonbrk, LF_SWITCH, 0, nullptr, nullptr, 1142, 1143, 4, 0 },
    { "drbase", &lf_opt.drbase, LF_INTEGER, 0, "TIn Grid TGrd", nullptr, 1018, 1019, 4, 0 },
    { "drorder", &lf_opt.drorder, LF_INTEGER, 0, nullptr, nullptr, 1020, 1021, 4, 0 },
    { "drstep", &lf_opt.drstep, LF_STEP, 4, "Auto", nullptr, 1022, 1023, 4, 0 },
    { "stackfac", &lf_opt.stackfac, LF_REAL, 4, nullptr, nullptr, 1024, 1025, 4, 0 },
    { "brkcrverr", &lf_opt.brkcrverr, LF_REAL, 4, nullptr, nullptr, 1026, 1027, 4, 0 },
    { "brkacc", &lf_opt.brkacc, LF_REAL, 4, nullptr, nullptr, 1028, 1029, 4, 0 },
    { "curvefac", &lf_opt.curvefac, LF_REAL, 4, nullptr, nullptr, 1030, 1031, 4, 0 },
    { "leanleft", &lf_opt.leanleft, LF_SWITCH, 0, nullptr, nullptr, 1032, 1033, 4, 0 },
    { "avoid", &lf_opt.avoid, LF_SWITCH, 0, nullptr, nullptr, 1033, 1034, 4, 0 },
    { "showhi", &lf_opt.showhi, LF_SWITCH, 0, nullptr, nullptr, 1034, 1035, 4, 0 },
    { "usedstep", &lf_opt.usedstep, LF_SWITCH, 0, nullptr, nullptr, 1035, 1036, 4, 0 },
    { "denstep", &lf_opt.denstep, LF_STEP, 4, "Auto", nullptr, 1037, 1038, 4, 0 },
    { "usefilter", &lf_opt.usefilter, LF_SWITCH, 0, nullptr, nullptr, 1038, 1039, 4, 0 },
    { "uselayer", &lf_opt.uselayer, LF_SWITCH, 0, nullptr, nullptr, 1039, 1040, 4, 0 },
    { "filtlayer", lf_opt.filtlayer, LF_TEXT, 0, nullptr, nullptr, 1041, 1042, 4, 26 },
    { "userange", &lf_opt.userange, LF_SWITCH, 0, nullptr, nullptr, 1042, 1043, 4, 0 },
    { "minelev", &lf_opt.minelev, LF_REAL, 4, nullptr, nullptr, 1044, 1045, 4, 0 },
    { "maxelev", &lf_opt.maxelev, LF_REAL, 4, nullptr, nullptr, 1046, 1047, 4, 0 },
    { "npmax", &lf_opt.npmax, LF_LONG, 0, nullptr, nullptr, 1048, 1049, 4, 0 },
    { "fname", lf_opt.fname, LF_TEXT, 0, "Clear", nullptr, 1050, 1051, 4, 132 },
    { "colpos", lf_opt.colpos, LF_INT_TRIPLE, 0, nullptr, nullptr, 1052, 1053, 4, 0 },
    { "scalefac", lf_opt.scalefac, LF_REAL_TRIPLE, 4, nullptr, nullptr, 1054, 1055, 4, 0 },
    { "bldtype", &lf_opt.bldtype, LF_INTEGER, 0, nullptr, nullptr, 1056, 1057, 4, 0 },
    { "extents", &lf_opt.extents, LF_WINDOW, 4, nullptr, nullptr, 1058, 1059, 4, 0 },
    { "postoff", lf_opt.postoff, LF_REAL_TRIPLE, 4, nullptr, nullptr, 1060, 1061, 4, 0 },
    { "camheight", &lf_opt.camheight, LF_REAL, 4, nullptr, nullptr, 1062, 1063, 4, 0 },
    { "camlens", &lf_opt.camlens, LF_REAL, 4, nullptr, nullptr, 1064, 1065, 4, 0 },
    { "slpunit", &lf_opt.slpunit, LF_INTEGER, 0, nullptr, nullptr, 1066, 1067, 4, 0 },
    { "volconv", &lf_opt.volconv, LF_REAL, 4, nullptr, nullptr, 1068, 1069, 4, 0 },
    { "volunit", lf_opt.volunit, LF_TEXT, 0, nullptr, nullptr, 1069, 1070, 4, 26 },
    { "vol_report", &lf_opt.vol_report, LF_INTEGER, 0, "Cut-fill Average-value", nullptr, 1572, 1573, 4, 0 },
    { "arconv", &lf_opt.arconv, LF_REAL, 4, nullptr, nullptr, 1071, 1072, 4, 0 },
    { "arunit", lf_opt.arunit, LF_TEXT, 0, nullptr, nullptr, 1072, 1073, 4, 26 },
    { "boundtol", &lf_opt.boundtol, LF_SWITCH, 0, nullptr, nullptr, 1073, 1074, 4, 0 },
    { "intstep", &lf_opt.intstep, LF_STEP, 4, "Auto", nullptr, 1075, 1076, 4, 0 },
    { "intslpupr", &lf_opt.intslpupr, LF_REAL, 4, nullptr, nullptr, 1077, 1078, 4, 0 },
    { "endslpupr", &lf_opt.endslpupr, LF_REAL, 4, nullptr, nullptr, 1079, 1080, 4, 0 },
    { "intslpdnr", &lf_opt.intslpdnr, LF_REAL, 4, nullptr, nullptr, 1081, 1082, 4, 0 },
    { "endslpdnr", &lf_opt.endslpdnr, LF_REAL, 4, nullptr, nullptr, 1083, 1084, 4, 0 },
    { "intslpupl", &lf_opt.intslpupl, LF_REAL, 4, nullptr, nullptr, 1085, 1086, 4, 0 },
    { "endslpupl", &lf_opt.endslpupl, LF_REAL, 4, nullptr, nullptr, 1087, 1088, 4, 0 },
    { "intslpdnl", &lf_opt.intslpdnl, LF_REAL, 4, nullptr, nullptr, 1089, 1090, 4, 0 },
    { "endslpdnl", &lf_opt.endslpdnl, LF_REAL, 4, nullptr, nullptr, 1091, 1092, 4, 0 },
    { "genseed", &lf_opt.genseed, LF_INTEGER, 0, "Auto", nullptr, 1093, 1094, 4, 0 },
    { "onearth", &lf_opt.onearth, LF_INTEGER, 0, nullptr, nullptr, 976, 977, 4, 0 },
    { "variotype", &lf_opt.variotype, LF_INTEGER, 0, "Linear Piecewise Exp Gauss Spherical Hole", nullptr, 1176, 1177, 4, 0 },
    { "histintvl", &lf_opt.histintvl, LF_INTEGER, 0, nullptr, nullptr, 1178, 1179, 4, 0 },
    { "nugget", &lf_opt.nugget, LF_REAL, 4, nullptr, nullptr, 1180, 1181, 4, 0 },
    { "range", &lf_opt.range, LF_REAL, 4, nullptr, nullptr, 1182, 1183, 4, 0 },
    { "sill", &lf_opt.sill, LF_REAL, 4, nullptr, nullptr, 1184, 1185, 4, 0 },
    { "maxside", &lf_opt.maxside, LF_REAL, 4, nullptr, nullptr, 1207, 1208, 4, 0 },
    { "triwatch", &lf_opt.triwatch, LF_INTEGER, 0, nullptr, nullptr, 1209, 1210, 4, 0 },
    { "ascii_prec", lf_opt.ascii_prec, LF_INT_TRIPLE, 0, nullptr, nullptr, 1313, 1314, 4, 0 },
    { "autocycles", &lf_opt.autocycles, LF_INTEGER, 0, nullptr, nullptr, 1389, 1390, 4, 0 },
    { nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0, 0 },
};

namespace {

// The reader keeps at most this many characters of a keyword or a value.
constexpr size_t kQcfToken = 80;
// A value text longer than this ends its line (no comment follows).
constexpr size_t kQcfValueField = 22;

// The buffer needs maxlen + 1 characters, because the closing NUL goes at buffer[maxlen]: a maxlen
// of 15 needs 16. A longer text is cut without notice, so a caller that must report a cut has to
// compare lengths first.
void qcf_text_set(char* buffer, int maxlen, const char* text)
{
    // strncpy fills the rest of the field with NULs when the text is short, but writes none when
    // the text has maxlen characters or more, which is why the next statement is needed.
    std::strncpy(buffer, text, maxlen);
    buffer[maxlen] = '\0';
}

// Mode 2 is the form written as "Max". The corners are zeroed because they carry no meaning in
// this mode; the value text does not look at them.
void qcf_window_max(lf_window* window)
{
    window->mode = 2;
    for (lf_point& corner : window->corner)
        corner = { 0.0, 0.0, 0.0 };
}

// Needs the messages loaded, since two of the text defaults are message texts. A field not named
// below keeps what a fresh lf_options holds.
void lf_settings_defaults()
{
    // onearth is carried over the wipe, so a reset does not change it; only a line in the file or
    // other code does.
    const int16_t onearth = lf_opt.onearth;
    lf_opt = lf_options {};
    lf_opt.onearth = onearth;
    lf_opt.surfsort = 1;
    qcf_window_max(&lf_opt.window);
    lf_opt.cellfac = 4;
    lf_opt.cellmin = 500;
    lf_opt.cellmax = 10000;
    lf_opt.color = 1;
    qcf_text_set(lf_opt.colcont, 15, lf_msg(530));
    lf_opt.c1split = 5;
    lf_opt.c2split = 15;
    lf_opt.c1intvl = 5;
    lf_opt.c2intvl = 15;
    lf_opt.chintvl = 5;
    lf_opt.scolcyc = 1;
    lf_opt.ncolcyc = 24;
    qcf_text_set(lf_opt.howcolor, 15, lf_msg(497));
    lf_opt.startcol = 1;
    lf_opt.ncolors = 20;
    lf_opt.colintvl = 1;
    lf_opt.blnkcolor = 251;
    lf_opt.cmaxv = 10000000;
    lf_opt.cminv = -10000000;
    lf_opt.targetpnt[0] = 1;
    lf_opt.targetpnt[1] = 1;
    lf_opt.showcolor = -1;
    lf_opt.verbose = 1;
    lf_opt.gmethod = 1;
    lf_opt.dorder = 2;
    lf_opt.drapemode = 1;
    lf_opt.border = 2;
    lf_opt.weight = 2;
    lf_opt.neighmethod = 1;
    lf_opt.coorsys = 1;
    lf_opt.rings = 4;
    lf_opt.ttype = 2;
    lf_opt.torder[0] = 4;
    lf_opt.torder[1] = 4;
    lf_opt.cmethod = 3;
    lf_opt.mincont = -1000000;
    lf_opt.maxcont = 1000000;
    lf_opt.bmethod = 1;
    lf_opt.maxsop = 1;
    lf_opt.ptonbrk = 1;
    lf_opt.drorder = 1;
    lf_opt.stackfac = 1e-13;
    lf_opt.brkacc = 0.01;
    lf_opt.curvefac = 0.0005;
    lf_opt.minelev = -90000;
    lf_opt.maxelev = 90000;
    lf_opt.npmax = 2000000;
    lf_opt.colpos[0] = 1;
    lf_opt.colpos[1] = 2;
    lf_opt.colpos[2] = 3;
    for (double& f : lf_opt.scalefac)
        f = 1;
    // lf_window_set fills in corners only, so the mode has to be set beside it; 1 marks a window
    // given by its corners, as opposed to 2 for "Max".
    lf_opt.extents.mode = 1;
    lf_window_set(&lf_opt.extents, -100000000, -100000000, 100000000, 100000000);
    lf_opt.postoff[0] = 1;
    lf_opt.postoff[1] = 1;
    lf_opt.camheight = 10;
    lf_opt.camlens = 30;
    lf_opt.volconv = 1;
    lf_opt.arconv = 1;
    for (double* slope : { &lf_opt.intslpupr, &lf_opt.endslpupr, &lf_opt.intslpdnr, &lf_opt.endslpdnr,
             &lf_opt.intslpupl, &lf_opt.endslpupl, &lf_opt.intslpdnl, &lf_opt.endslpdnl })
        *slope = 1;
    lf_opt.histintvl = 24;
    for (int16_t& p : lf_opt.ascii_prec)
        p = 4;
    lf_opt.autocycles = 6;
}

// The configuration file's text, read one character at a time with one
// character of look-ahead. Line ends are LF: the CR of a CR LF is dropped
// before reading, as a text-mode read would.
class QcfReader {
public:
    // The reader owns the text but only refers to the check, which must therefore outlive it.
    QcfReader(std::string text, CSettingsFileCheck& check) : m_text(std::move(text)), m_check(check) {}

    // Going through unsigned char keeps bytes from 0x80 up positive, so that a 0xFF byte is not
    // taken for the -1 that means end of text.
    int Peek() const { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : -1; }
    // Does not test for the end. Stepping past it does no harm, as Peek and AtEnd compare with >=
    // and go on reporting the end.
    void Next() { ++m_pos; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

    static bool IsBlank(int c) { return c == ' ' || c == '\t'; }
    // A CR left alone (a file of old Mac line ends) ends a value as a line
    // end does; the rest of its line is skipped all the same.
    static bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }
    // A NUL byte is an ordinary character, never one of a set's.
    static bool InSet(const char* set, int c) { return c > 0 && std::strchr(set, c) != nullptr; }

    void SkipBlanks()
    {
        // Stops at the end of the text by itself, because Peek then gives -1, which is not a
        // blank.
        while (IsBlank(Peek()))
            Next();
    }
    // A space in the set stands for a tab too. The sets passed in this code hold no line end, so a
    // skip never runs on into the next line and takes its keyword for a value.
    void SkipAny(const char* set)
    {
        while (!AtEnd() && (InSet(set, Peek()) || (IsBlank(Peek()) && InSet(set, ' '))))
            Next();
    }
    void SkipLine()
    {
        // Stops on the LF without consuming it; the main loop of qcf_parse then steps over it as
        // an ordinary character.
        while (!AtEnd() && Peek() != '\n')
            Next();
    }
    // Up to (not including) a stop character or the line end, at most
    // kQcfToken characters; Overflowed() tells whether more followed.
    std::string Token(const char* stops)
    {
        std::string token;
        // The overflow mark belongs to the latest token only, so it must be asked for before the
        // next one is read.
        m_overflow = false;
        // The stop character stays unread, so the caller can still see whether a ";" or a
        // separator ended the token. As in SkipAny, a space among the stops also stops at a tab.
        while (!AtEnd() && !IsLineEnd(Peek()) && !(IsBlank(Peek()) && InSet(stops, ' ')) && !InSet(stops, Peek())) {
            // Tested before adding, so a token of exactly 80 characters is whole. With 81 the
            // first 80 are kept, the mark is set and the last one stays unread.
            if (token.size() == kQcfToken) {
                m_overflow = true;
                break;
            }
            token += static_cast<char>(Peek());
            Next();
        }
        return token;
    }
    bool Overflowed() const { return m_overflow; }
    // True when a further number may begin here (not at ";", a line end or
    // the end of the file).
    bool NumberFollows() const { return !AtEnd() && Peek() != ';' && !IsLineEnd(Peek()); }
    // Names a value the setting cannot take (`shown` as the file holds
    // it); the setting keeps the value it has, which it shows.
    void Refuse(const lf_setting& setting, const std::string& shown)
    {
        // The value shown is taken from the setting at this moment, so a caller that stores a
        // shortened value has to store it before refusing.
        m_check.Note(setting.keyword, CString(shown.c_str()), CString(lf_setting_value_text(setting).c_str()));
    }

private:
    std::string m_text;
    size_t m_pos = 0;
    bool m_overflow = false;
    CSettingsFileCheck& m_check;
};

// A number longer than a token can hold would be read as another number:
// such a value is not read at all (the parsers leave the setting).
constexpr char kQcfUnreadable = '\x01';

// Puts the marker in front of an overlong token, so that both number parsers turn it down and no
// keyword such as "Auto" matches it. Anything shown to the user has to go through qcf_shown, which
// takes the marker off again.
std::string qcf_number_token(QcfReader& in, const char* stops)
{
    // Token must run first, as it is what sets the mark that Overflowed returns.
    std::string token = in.Token(stops);
    return in.Overflowed() ? kQcfUnreadable + token : token;
}

// A token as the crew finds it in the file: an unreadable one is shown by
// its start.
std::string qcf_shown(const std::string& token)
{
    return !token.empty() && token[0] == kQcfUnreadable ? token.substr(1) + "..." : token;
}

// Takes the whole token or nothing, and leaves `out` alone on failure. For an int16_t, "32767" is
// stored, while "40000" is out of range and "12abc" leaves characters over, so both are refused.
template <class T>
bool qcf_parse_int(const std::string& token, T& out)
{
    if (!token.empty() && token[0] == kQcfUnreadable)
        return false;
    const char* first = token.c_str();
    const char* last = first + token.size();
    // from_chars accepts a leading minus but no plus, so a plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    // Read into the widest type first, so that a number too big for the setting is seen by the
    // range test and not wrapped into a different one.
    long long value = 0;
    const auto result = std::from_chars(first, last, value);
    // A value that is no whole number, or one the setting cannot hold,
    // leaves the setting as it was.
    if (result.ec != std::errc() || result.ptr != last || value < std::numeric_limits<T>::min()
        || value > std::numeric_limits<T>::max())
        return false;
    out = static_cast<T>(value);
    return true;
}

// from_chars always uses a point as decimal mark whatever the locale, so a file reads the same
// everywhere. It also accepts "inf" and "nan", which is why the result must be finite as well.
bool qcf_parse_real(const std::string& token, double& out)
{
    if (!token.empty() && token[0] == kQcfUnreadable)
        return false;
    const char* first = token.c_str();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Ignores case, so "auto", "AUTO" and "Auto" in a file mean the same.
bool qcf_equal(const std::string& token, const char* word)
{
    return strcasecmp(token.c_str(), word) == 0;
}

// Sets `out` from a number token, or names the token and leaves the setting.
// An empty value is a value not given: the setting keeps its value unnamed.
template <class T>
void qcf_take_number(QcfReader& in, const lf_setting& setting, const std::string& token, T& out)
{
    if (token.empty())
        return;
    // The choice is made at compile time because a double setting cannot be passed to the integer
    // parser's range test, nor an integer one to a parser that takes a double reference.
    bool read = false;
    if constexpr (std::is_same_v<T, double>)
        read = qcf_parse_real(token, out);
    else
        read = qcf_parse_int(token, out);
    if (!read)
        in.Refuse(setting, qcf_shown(token));
}

void qcf_read_integer(QcfReader& in, const lf_setting& setting)
{
    int16_t* value = static_cast<int16_t*>(setting.value);
    const std::string token = qcf_number_token(in, " ;");
    // The contour method is told apart by the address of its field, as its words do not fit the
    // common list below: "Auto" is 3 here and 0 there. The index in the list is the stored value,
    // so the order must match the one in lf_setting_value_text. Numbers are not taken for this
    // setting, only the four words.
    if (setting.value == &lf_opt.cmethod) {
        static const char* const methods[] = { "TIn", "Grid", "TGrd", "Auto" };
        for (int16_t method = 0; method < 4; ++method) {
            if (qcf_equal(token, methods[method])) {
                *value = method;
                return;
            }
        }
        if (!token.empty())
            in.Refuse(setting, qcf_shown(token));
        return;
    }
    // These words are tried for every other integer setting, whether or not its own keyword list
    // offers them. "Grid" thus gives 1 and "Layer" 257 wherever they appear. A token that is none
    // of them goes on to be read as a number.
    static const struct {
        const char* word;
        int16_t value;
    } words[] = { { "Auto", 0 }, { "Tin", 0 }, { "Inv", 0 }, { "XOR", -1 }, { "Grid", 1 }, { "Block", 256 },
        { "Layer", 257 }, { "Tgrd", 2 } };
    for (const auto& word : words) {
        if (qcf_equal(token, word.word)) {
            *value = word.value;
            return;
        }
    }
    qcf_take_number(in, setting, token, *value);
}

// Reads "Max" or two opposite corners written as "x1,y1 x x2,y2". The numbers go into locals
// first, so the window changes only when all four are good. For "0,0 x 100,200" the tokens are
// "0", "0", "100" and "200", with the commas, blanks and the x skipped in between.
void qcf_read_window(QcfReader& in, const lf_setting& setting)
{
    lf_window* window = static_cast<lf_window*>(setting.value);
    const std::string first = qcf_number_token(in, " ,;");
    if (qcf_equal(first, "Max")) {
        qcf_window_max(window);
        return;
    }
    // No value before a comment or line end: the window stays as it is and nothing is reported.
    if (first.empty())
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A corner left unread or unreadable leaves the window as it was.
    bool ok = qcf_parse_real(first, x1);
    std::string shown = qcf_shown(first);
    // One row for each number after the first: what to skip before it, what ends it, the text that
    // joins it to the shown value, and where it goes. The x is a stop only after y1, so
    // "0,0x100,200" without blanks splits in the right place.
    const struct {
        const char* skip;
        const char* stops;
        const char* joint;
        double* value;
    } rest[] = { { " ,", " ,xX", ",", &y1 }, { " ,xX", " ,", " x ", &x2 }, { " ,", " ;", ",", &y2 } };
    for (const auto& corner : rest) {
        in.SkipAny(corner.skip);
        // A missing number ends the reading, while an unreadable one does not: the rest is still
        // read, so that the refusal shows the value as the file has it.
        if (!in.NumberFollows()) {
            ok = false;
            break;
        }
        const std::string token = qcf_number_token(in, corner.stops);
        // The parser stands first so that it runs even after an earlier number has failed.
        ok = qcf_parse_real(token, *corner.value) && ok;
        shown += corner.joint + qcf_shown(token);
    }
    if (!ok) {
        in.Refuse(setting, shown);
        return;
    }
    // The corners may be given in either order: lf_window_set sorts them, so "10,10 x 0,0" is
    // stored as 0,0 to 10,10.
    window->mode = 1;
    lf_window_set(window, x1, y1, x2, y2);
}

// Pairs and triples: numbers separated by blanks and commas; "Auto" for a
// pair whose list offers it sets both to 0.
template <class T>
void qcf_read_numbers(QcfReader& in, const lf_setting& setting, int count, bool autoForm)
{
    T* values = static_cast<T*>(setting.value);
    // Each number is stored as soon as it is read, unlike a window. A short list therefore changes
    // only its first members, and a refused member leaves the others as read: "1,b,3" for a triple
    // sets the first and third and reports "b". The last member does not stop at a comma, so
    // "10,20,30" for a pair stores 10 and refuses "20,30".
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            in.SkipAny(" ,");
            if (!in.NumberFollows())
                return;
        }
        // A ";" ends the value even right after a number.
        const std::string token = qcf_number_token(in, i + 1 < count ? " ,;" : " ;");
        // Only the first member can be "Auto". Both members are set to 0, and the value text turns
        // a leading 0 back into the word for settings whose list is just "Auto".
        if (i == 0 && autoForm && qcf_equal(token, "Auto")) {
            for (int k = 0; k < count; ++k)
                values[k] = 0;
            return;
        }
        qcf_take_number(in, setting, token, values[i]);
    }
}

// Only a ";" or the line end closes a text, so blanks inside a path or name are kept. The caller
// has already made sure that at least one character follows.
void qcf_read_text(QcfReader& in, const lf_setting& setting)
{
    char* value = static_cast<char*>(setting.value);
    std::string token = in.Token(";");
    const bool overflowed = in.Overflowed();
    // The setting keeps C text: a NUL ends it.
    token.resize(std::strlen(token.c_str()));
    // Takes off the blanks that the writer pads with before its comment. This must come before the
    // length test, or the padding of a short value could count as too long.
    while (!token.empty() && QcfReader::IsBlank(static_cast<unsigned char>(token.back())))
        token.pop_back();
    // A text longer than the setting or the reader takes is cut, and the
    // crew is told: a cut path or layer name is another one.
    const bool cut = overflowed || token.size() > static_cast<size_t>(setting.maxlen);
    const std::string shown = overflowed ? token + "..." : token;
    // Trailing blanks go after the cut too: a value is never kept with a
    // blank at its end, which the file could not give back.
    if (token.size() > static_cast<size_t>(setting.maxlen))
        token.resize(setting.maxlen);
    while (!token.empty() && QcfReader::IsBlank(static_cast<unsigned char>(token.back())))
        token.pop_back();
    if (qcf_equal(token, "<none>"))
        token = " ";
    qcf_text_set(value, setting.maxlen, token.c_str());
    // Comes after the text is stored, so the message sets the file's text beside the shortened one
    // now in use.
    if (cut)
        in.Refuse(setting, shown);
    // The current surface is more than a text: it has to exist and be made current as well. When
    // the name is empty, unknown or cannot be made current, the name is cleared and "." is passed
    // instead, so that curname does not go on naming a surface that was not selected.
    if (setting.value == lf_opt.curname) {
        if (lf_opt.curname[0] != '\0' && surf_find(lf_opt.curname) != nullptr
            && surf_set_current(lf_opt.curname, 0) == 0)
            return;
        lf_opt.curname[0] = '\0';
        surf_set_current(".", 0);
    }
}

// Starts at the first character of the value and may stop anywhere on its line; qcf_parse skips
// what is left. Empty numbers and switches keep the setting they have.
void qcf_read_value(QcfReader& in, const lf_setting& setting)
{
    switch (setting.kind) {
    case LF_SWITCH: {
        // The words for on and off are messages 394 and 446, the same two the writer uses, so they
        // follow the message file. "1" and "0" are read whatever the messages say.
        const std::string token = qcf_number_token(in, " ;");
        unsigned char* value = static_cast<unsigned char*>(setting.value);
        if (qcf_equal(token, lf_msg(394)) || token == "1")
            *value = 1;
        else if (qcf_equal(token, lf_msg(446)) || token == "0")
            *value = 0;
        else if (!token.empty())
            in.Refuse(setting, qcf_shown(token));
        break;
    }
    case LF_INTEGER:
        qcf_read_integer(in, setting);
        break;
    case LF_LONG:
        qcf_take_number(in, setting, qcf_number_token(in, " ;"), *static_cast<int32_t*>(setting.value));
        break;
    case LF_REAL:
    case LF_STEP: {
        const std::string token = qcf_number_token(in, " ;");
        double* value = static_cast<double*>(setting.value);
        // Accepted for each real setting, also for those that do not offer it; it is stored as 0.
        if (qcf_equal(token, "Auto"))
            *value = 0.0;
        else
            qcf_take_number(in, setting, token, *value);
        break;
    }
    case LF_WINDOW:
        qcf_read_window(in, setting);
        break;
    case LF_INT_PAIR:
        qcf_read_numbers<int16_t>(in, setting, 2, true);
        break;
    case LF_REAL_PAIR:
        qcf_read_numbers<double>(in, setting, 2, true);
        break;
    case LF_INT_TRIPLE:
        qcf_read_numbers<int16_t>(in, setting, 3, false);
        break;
    case LF_REAL_TRIPLE:
        qcf_read_numbers<double>(in, setting, 3, false);
        break;
    case LF_TEXT:
        // An empty text does clear its setting, unlike an empty number. The writer relies on this:
        // an empty text goes out as blanks and a comment, and must come back empty.
        if (in.NumberFollows())
            qcf_read_text(in, setting);
        else
            qcf_text_set(static_cast<char*>(setting.value), setting.maxlen, "");
        break;
    default:
        break;
    }
}

// Gives null for an unknown keyword, which the parser passes over without a message.
const lf_setting* qcf_find(const std::string& keyword)
{
    for (const lf_setting* s = lf_settings; s->keyword != nullptr; ++s)
        if (strcasecmp(s->keyword, keyword.c_str()) == 0)
            return s;
    return nullptr;
}

// Tests plain ASCII ranges, so the locale plays no part and the -1 at the end of the text or a
// byte from 0x80 up is never a letter.
bool qcf_is_letter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void qcf_parse(std::string text, CSettingsFileCheck& check)
{
    std::string lines;
    lines.reserve(text.size());
    // Drops a CR only when an LF follows. One standing alone is kept, since it still ends a value.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    QcfReader in(std::move(lines), check);
    // Each branch consumes at least one character, which is what makes the loop end. Take "cellfac
    // = 8 ; note": the letters give the keyword, the blanks and "=" are skipped, "8" is read up to
    // the blank, and the rest goes with SkipLine.
    while (!in.AtEnd()) {
        const int c = in.Peek();
        if (QcfReader::IsBlank(c)) {
            in.SkipBlanks();
        } else if (c == ';') {
            in.SkipLine();
        } else if (qcf_is_letter(c)) {
            std::string keyword;
            while (!in.AtEnd() && (qcf_is_letter(in.Peek()) || std::isdigit(in.Peek()) || in.Peek() == '_')) {
                // Characters past the limit are consumed but not kept. Were they left unread, the
                // rest of an overlong word would be taken for its value.
                if (keyword.size() < kQcfToken)
                    keyword += static_cast<char>(in.Peek());
                in.Next();
            }
            const lf_setting* setting = qcf_find(keyword);
            if (setting != nullptr) {
                // The equals sign is optional, as blanks and "=" are skipped alike: "cellfac 8"
                // reads the same as "cellfac = 8".
                in.SkipAny(" =");
                qcf_read_value(in, *setting);
            }
            // Needed after a known keyword as well as an unknown one; otherwise words left over
            // after a value would be looked up as keywords.
            in.SkipLine();
        } else {
            // Steps over line ends, and over a stray character at the start of a line; a keyword
            // after such a character is still read.
            in.Next();
        }
    }
}

// A number's text in the file: the library's number text, unless that
// text would read back as another number (its 14 decimals or 15 digits do
// not hold every coordinate of a grid window in feet); then the fewest
// digits that read back exactly.
std::string qcf_real_string(double value)
{
    const std::string text = lf_real_string(value);
    // Values that are not finite are passed on as they are, since a NaN never equals itself and
    // would fail the comparison every time.
    if (!std::isfinite(value) || std::strtod(text.c_str(), nullptr) == value)
        return text;
    return cogo_exact_text(value, 0).text;
}

std::string qcf_number_list(const double* values, int count)
{
    std::string text;
    // Joined by commas without blanks, which the list reader accepts and which keeps most lists
    // short enough for a comment to follow.
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + qcf_real_string(values[i]);
    return text;
}

std::string qcf_int_list(const int16_t* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + std::to_string(values[i]);
    return text;
}

// True only when "Auto" is the whole keyword list. A list with more words, such as that of
// cmethod, gives false and needs its own handling.
bool qcf_auto_only(const lf_setting& setting)
{
    return setting.keywords != nullptr && std::strcmp(setting.keywords, "Auto") == 0;
}

std::string qcf_file_text(const char* path)
{
    std::string head_path = path;
    // The path is a comment: a line end in it would start a line of its own.
    for (char& c : head_path)
        if (c == '\r' || c == '\n')
            c = ' ';
    // The title lines begin with ";" so that the parser skips them when the file is read back.
    std::string out = ";\r\n;  File: " + head_path + "\r\n;   Surface Modeling Options\r\n";
    out += lf_msg(278);
    out += ";" + std::string(57, '-') + "\r\n\r\n\r\n";
    for (const lf_setting* s = lf_settings; s->keyword != nullptr; ++s) {
        // The debug setting is left out of the file, yet a line for it added by hand is still
        // read. Kinds 5 and 6 are not written either.
        if (s->value == &lf_opt.debug || s->kind == 5 || s->kind == 6)
            continue;
        const std::string value = lf_setting_value_text(*s);
        char keyword[96];
        std::snprintf(keyword, sizeof keyword, "%-10s = ", s->keyword);
        out += keyword;
        // Decides whether a comment follows. A value of "4" gets 21 blanks and then "; " with its
        // message, so comments line up. A number of exactly 22 characters still gets its comment,
        // with no blank before the ";", which is why the number readers stop at ";" too. A text of
        // 22 characters or more ends its line.
        const bool ends = value.size() > kQcfValueField || (s->kind == LF_TEXT && value.size() >= kQcfValueField);
        if (ends) {
            out += value;
        } else {
            out += value + std::string(kQcfValueField - value.size(), ' ') + "; ";
            out += lf_msg(s->comment);
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

void lf_window_set(lf_window* window, double x1, double y1, double x2, double y2)
{
    const double xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const double ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    // The corners run counter-clockwise from the lower left, so 0 and 2 are the opposite ones that
    // lf_setting_value_text writes. Both z and the mode are left as they were.
    const double xs[4] = { xmin, xmax, xmax, xmin };
    const double ys[4] = { ymin, ymin, ymax, ymax };
    for (int i = 0; i < 4; ++i) {
        window->corner[i].x = xs[i];
        window->corner[i].y = ys[i];
    }
}

// Gives the text in the form the readers above accept, so a change to a word here has to be made
// there as well. An unknown kind gives an empty text.
std::string lf_setting_value_text(const lf_setting& setting)
{
    switch (setting.kind) {
    case LF_SWITCH:
        return lf_msg(*static_cast<const unsigned char*>(setting.value) ? 394 : 446);
    case LF_INTEGER: {
        const int value = *static_cast<const int16_t*>(setting.value);
        // Matches the words read for this setting by position; a value outside 0 to 2 is written
        // as "Auto".
        if (setting.value == &lf_opt.cmethod)
            return value == 0 ? "TIn" : value == 1 ? "Grid" : value == 2 ? "TGrd" : "Auto";
        if (value == 0 && qcf_auto_only(setting))
            return "Auto";
        // Applies to the settings whose list begins with "Xor", where -1, 0, 256 and 257 have
        // words. Other values, say 7, go out as plain numbers.
        if (setting.keywords != nullptr && std::strncmp(setting.keywords, "Xor", 3) == 0) {
            if (value == -1)
                return "XOR";
            if (value == 0)
                return "Inv";
            if (value == 256)
                return "Block";
            if (value == 257)
                return "Layer";
        }
        return std::to_string(value);
    }
    case LF_LONG:
        return std::to_string(*static_cast<const int32_t*>(setting.value));
    case LF_REAL:
    case LF_STEP: {
        const double value = *static_cast<const double*>(setting.value);
        return value == 0.0 && qcf_auto_only(setting) ? "Auto" : qcf_real_string(value);
    }
    case LF_WINDOW: {
        const lf_window* window = static_cast<const lf_window*>(setting.value);
        if (window->mode == 2)
            return "Max";
        return qcf_real_string(window->corner[0].x) + "," + qcf_real_string(window->corner[0].y) + " x "
            + qcf_real_string(window->corner[2].x) + "," + qcf_real_string(window->corner[2].y);
    }
    case LF_INT_PAIR: {
        const int16_t* values = static_cast<const int16_t*>(setting.value);
        // Only the first member decides on "Auto", as the reader sets both to 0 for that word.
        return values[0] == 0 && qcf_auto_only(setting) ? "Auto" : qcf_int_list(values, 2);
    }
    case LF_INT_TRIPLE:
        return qcf_int_list(static_cast<const int16_t*>(setting.value), 3);
    case LF_REAL_PAIR: {
        const double* values = static_cast<const double*>(setting.value);
        return values[0] == 0.0 && qcf_auto_only(setting) ? "Auto" : qcf_number_list(values, 2);
    }
    case LF_REAL_TRIPLE:
        return qcf_number_list(static_cast<const double*>(setting.value), 3);
    case LF_TEXT: {
        const char* text = static_cast<const char*>(setting.value);
        return text[0] == ' ' ? "<none>" : text;
    }
    default:
        return std::string();
    }
}

// Puts the options at their defaults, makes the root surface current and clears marks on the
// listed surfaces. It does not read the file.
int lf_settings_reset()
{
    lf_settings_defaults();
    csrf = &surf_root;
    // Starts at the entry after the root, so the root's own marks are not touched. Only the top
    // bit of each flag is cleared and the other bits stay. The array can be null, hence the test.
    for (surf* s = surf_root.next; s != nullptr; s = s->next) {
        if (s->own != nullptr)
            for (uint32_t i = 0; i < s->nt; ++i)
                s->own[i].flag &= ~0x80000000u;
        s->flags &= ~SURF_LONG_MARKS;
    }
    cad_resbuf colour {};
    colour.restype = RTSHORT;
    // Filled with the last known colour first, so that it is kept if the call writes nothing back.
    colour.resval.rint = lf_state.cecolor;
    cad_getvar("CECOLOR", &colour);
    lf_state.cecolor = colour.resval.rint;
    return 0;
}

// Changes only the settings named in the file, so a caller that wants defaults for the others must
// reset first, as lf_settings_load does. Returns 0 when the file was read, even if some values
// were refused, and 1 when it was not found or could not be read.
int lf_settings_read(const char* name)
{
    std::string path;
    if (cad_findfile(name, path) != RTNORM)
        return 1;
    // Stored before the file is read, so the path is known even when the reading fails.
    // lf_settings_load counts on this: a file that is there but unreadable is not replaced with
    // defaults.
    lf_state.lf_config_path = path;
    std::string text;
    if (!ReadWholeFile(CString(path.c_str()), text))
        return 1;
    CSettingsFileCheck check(CString(path.c_str()));
    qcf_parse(std::move(text), check);
    // Has to follow the parsing, so that it works from the values just read.
    colour_method_from_name();
    // One message for all refused values together, shown after every line has been read.
    if (!check.IsClean())
        lf_message_box(check.Text().c_str(), MB_OK | MB_ICONWARNING);
    return 0;
}

int lf_settings_write(const char* path)
{
    // The path tests come first, so the text is not built and nothing is written for a null or
    // empty path. Returns 0 when written, else 1.
    const bool ok = path != nullptr && path[0] != '\0'
        && WriteFileAtomic(CString(path), qcf_file_text(path));
    if (!ok) {
        // The command line gets the message at each failure, the message box only at the first.
        cad_printf(lf_msg(277), path != nullptr ? path : "");
        // Said once: the setters write after every change.
        if (!lf_state.config_write_warned) {
            lf_state.config_write_warned = true;
            lf_message_box(lf_format(lf_msg(277), path != nullptr ? path : "").c_str(), MB_OK | MB_ICONWARNING);
        }
        return 1;
    }
    cad_printf(lf_msg(276), path);
    return 0;
}

int lf_settings_load()
{
    lf_settings_reset();
    // The result is not looked at; whether a path has been recorded tells what to do next.
    lf_settings_read("lf.qcf");
    if (lf_state.lf_config_path.empty() && !lf_state.support_folder.empty()) {
        // Without a file the surveyor's changes would be lost at every start
        // and the missing file warned about again: the defaults are written
        // where the setters will write, quietly (the look-up has warned).
        const std::string path = PathJoin(CString(lf_state.support_folder.c_str()), "lf.qcf").str();
        lf_state.lf_config_path = path;
        // With the flag raised, a failure here shows no message box. Putting the old value back
        // leaves the first failure of a later write free to show it.
        const bool warned = lf_state.config_write_warned;
        lf_state.config_write_warned = true;
        lf_settings_write(path.c_str());
        lf_state.config_write_warned = warned;
    }
    // A count below 1 in the file becomes 3, which differs from the default of 6 used when the
    // file has no such line.
    if (lf_opt.autocycles < 1)
        lf_opt.autocycles = 3;
    // Waits until the file has been read, because the name of the colour map is itself a setting.
    if (lf_opt.cmapfile[0] != '\0')
        cls_load();
    return 0;
}

// Returns 1 when ready, or 0 when the message file is missing. The registry is reset first because
// the settings walk the surface list and may look up a surface by name.
int lf_start()
{
    surf_registry_reset();
    if (!lf_msg_load()) {
        // The text is written out here, as no message can be looked up without the message file.
        lf_message_box("Error: Unable to locate message file: msgfile.qlb.", MB_OK | MB_ICONERROR);
        return 0;
    }
    lf_layer_names();
    cad_resbuf filedia {};
    filedia.restype = RTSHORT;
    // As with the colour in lf_settings_reset, the known value goes in first and remains if the
    // call leaves it alone.
    filedia.resval.rint = lf_state.lf_filedia;
    cad_getvar("FILEDIA", &filedia);
    lf_state.lf_filedia = filedia.resval.rint;
    lf_settings_load();
    // Must follow the loading, as oem can come from the file. When both are 0 the file dialog is
    // switched on, in the library's own state and in the host's variable, so that the two agree.
    if (lf_opt.oem == 0 && lf_state.lf_filedia == 0) {
        lf_state.lf_filedia = 1;
        filedia.resval.rint = 1;
        cad_setvar("FILEDIA", &filedia);
    }
    return 1;
}
