// The surface library's 116 settings and its configuration file "lf.qcf".
// Every setting is a field of `lf_opt` that the engine reads directly; the
// table `lf_settings` ties each to its keyword, kind, file form and comment.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstdint>
#include <string>

// A grid frame: mode 2 is the whole extent of the surface ("Max"), mode 1 a
// rectangle whose corners run counter-clockwise from the lower left.
struct lf_window {
    int16_t mode;
    lf_point corner[4];
};

// Sets the four corners from two opposite ones; z stays as it was.
void lf_window_set(lf_window* window, double x1, double y1, double x2, double y2);

struct lf_options {
    char curname[32];
    unsigned char surfsort;
    lf_window window;
    double acute;
    double cellsize[2];
    int16_t cellcnt[2];
    double cellfac;
    int32_t cellmin;
    int32_t cellmax;
    unsigned char usegreg;
    double pingrid[3];
    double meshbase;
    double interval;
    int16_t levels;
    char elevfile[133];
    unsigned char rough;
    unsigned char color;
    char colcont[16];
    int16_t c1split;
    int16_t c2split;
    double cesplit;
    int16_t c1intvl;
    int16_t c2intvl;
    double chintvl;
    int16_t scolcyc;
    int16_t ncolcyc;
    char cmapfile[133];
    char howcolor[16];
    char slmeth[16];
    int16_t startcol;
    int16_t ncolors;
    double colintvl;
    int16_t blnkcolor;
    unsigned char usecrange;
    double cmaxv;
    double cminv;
    double viewpnt[3];
    double targetpnt[3];
    unsigned char uselegend;
    int16_t showcolor;
    int32_t debug;
    int32_t oem;
    int16_t verbose;
    int16_t gmethod;
    int16_t dorder;
    int16_t drapemode;
    int16_t drapesave;
    int16_t border;
    int16_t weight;
    unsigned char honor;
    int16_t neighmethod;
    unsigned char coorsys;
    int16_t rings;
    int16_t ttype;
    int16_t torder[2];
    int16_t cmethod;
    unsigned char usecntrg;
    double mincont;
    double maxcont;
    int16_t bmethod;
    unsigned char maxsop;
    unsigned char ptonbrk;
    int16_t drbase;
    int16_t drorder;
    double drstep;
    double stackfac;
    double brkcrverr;
    double brkacc;
    double curvefac;
    unsigned char leanleft;
    unsigned char avoid;
    unsigned char showhi;
    unsigned char usedstep;
    double denstep;
    unsigned char usefilter;
    unsigned char uselayer;
    char filtlayer[27];
    unsigned char userange;
    double minelev;
    double maxelev;
    int32_t npmax;
    char fname[133];
    int16_t colpos[3];
    double scalefac[3];
    int16_t bldtype;
    lf_window extents;
    double postoff[3];
    double camheight;
    double camlens;
    int16_t slpunit;
    double volconv;
    char volunit[27];
    int16_t vol_report;
    double arconv;
    char arunit[27];
    unsigned char boundtol;
    double intstep;
    double intslpupr;
    double endslpupr;
    double intslpdnr;
    double endslpdnr;
    double intslpupl;
    double endslpupl;
    double intslpdnl;
    double endslpdnl;
    int16_t genseed;
    int16_t onearth = 1; // its initial value; a reset leaves it
    int16_t variotype;
    int16_t histintvl;
    double nugget;
    double range;
    double sill;
    double maxside;
    int16_t triwatch;
    int16_t ascii_prec[3];
    int16_t autocycles;
};

enum lf_setting_kind : int32_t {
    LF_SWITCH = 1,
    LF_INTEGER = 2,
    LF_LONG = 3,
    LF_REAL = 4,
    LF_STEP = 8, // steps and intervals: handled as LF_REAL
    LF_WINDOW = 7,
    LF_INT_PAIR = 9,
    LF_INT_TRIPLE = 10,
    LF_REAL_PAIR = 11,
    LF_REAL_TRIPLE = 12,
    LF_TEXT = 13,
};

struct lf_setting {
    const char* keyword;
    void* value;
    int32_t kind;
    int16_t decimals;
    const char* keywords;
    const char* help;
    int32_t prompt;
    int32_t comment;
    int32_t group;
    int16_t maxlen;
};

// The table in file order, ended by an entry whose keyword is null.
extern const lf_setting lf_settings[];
constexpr int LF_SETTING_COUNT = 116;

int lf_settings_reset();
int lf_settings_read(const char* name);
int lf_settings_write(const char* path);
int lf_settings_load();
int lf_start();

// The text a setting is written with (the value column of its line).
std::string lf_setting_value_text(const lf_setting& setting);
