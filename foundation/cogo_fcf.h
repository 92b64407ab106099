// The feature code list of the COGO library and its ".FCF" text file: for
// each feature code, how points, symbols, lines, descriptions and
// elevations of that feature are drawn. One list for the program; it lives
// from a load (or the first insertion) until it is freed or reloaded.
#pragma once

#include <cstdint>

// One feature code. Texts are NUL-terminated and hold one character less
// than their arrays. Entries are zero-filled blocks from std::calloc; an
// entry handed to cogo_fcf_insert must be one too, as the list frees its
// entries with std::free.
struct fcf_feature_rec {
    fcf_feature_rec* next;
    fcf_feature_rec* prev;
    char num[5];
    char name[33]; // the code
    char summary[22]; // at most 17 characters come from a file
    char point_level[20]; // point number
    float point_size;
    int16_t point_color;
    int16_t point_weight;
    float point_dx;
    float point_dy;
    char symbol_level[20];
    float symbol_size;
    int16_t symbol_color;
    int16_t symbol_weight; // the point symbol index on the map
    char symbol_font[19];
    char symbol_marker[21];
    char line_status; // 'y' or 'Y': points of the code are joined into lines
    char line_level[19]; // the layer
    int16_t line_color;
    int16_t line_weight;
    char line_style[20];
    int16_t feature_flag; // curve flag: 1 when the lines are drawn as smooth curves
    char desc_level[20];
    float desc_size;
    int16_t desc_color;
    int16_t desc_weight;
    char desc_font[19];
    char desc_justification[21];
    float desc_dx;
    float desc_dy;
    float desc_angle;
    char elev_level[20];

    // Working fields: display links and switches that the map, the automap
    // library and the figures keep at run time; never in the file.
    int32_t point_segment_key; // the map segment that holds the markers of this code (0: none yet)
    int32_t style_key; // first working reference: the code's style segment
    int32_t figure_segment_key; // second working reference: the figures' display segment of the code
    int32_t no_dtm; // working integer 1: points of the code stay out of the surface model
    int32_t in_use; // working integer 2: set once the code's style is applied on the map
    int32_t display_switch[2]; // working integers 3 and 4 (the first: layer visible); 1 in new entries
    int32_t zone_number; // working integer 5: zone given to points of this code, 0 none
};

// Replaces the list by the contents of a ".FCF" file, found whatever the
// case of its name. Answers the number of feature codes read; 0 for an
// empty path, a file that cannot be read, or a file in error (shown once in
// the COGO error box; the codes read before the error stay in the list);
// minus the number read when memory ran out.
int cogo_fcf_load(const char* path);
// Writes the whole list as a version 2.0 file, replacing `path` in one step
// (a crash leaves the old file or the new one, never half of one). 1, or 0
// for an empty path, an empty list, or a file that cannot be written.
int cogo_fcf_save(const char* path);

// The first entry whose name equals `name` ignoring case, which becomes the
// current entry; none (and current index 0) when there is none. An empty or
// missing name gives the head and leaves the current index alone.
fcf_feature_rec* cogo_fcf_find(const char* name);
// As cogo_fcf_find, but the head when nothing matches.
fcf_feature_rec* cogo_fcf_find_or_first(const char* name);
// The head; current index 0.
fcf_feature_rec* cogo_fcf_first();
int cogo_fcf_count();
// The index of the current entry (set by finding and inserting).
int cogo_fcf_index();
// The file the list was last loaded from; empty when none.
const char* cogo_fcf_file_name();

// Links `entry` after `after` (at the head when `after` is missing) and
// answers it. Without `entry` a new one is made: a copy of `after` (or
// zero-filled) with num "0", name "NEW", no summary, point size 1.0, symbol
// size 0.5, description size 1.0 and both display switches 1. When no
// memory is left the COGO error box says so and `after` is answered.
fcf_feature_rec* cogo_fcf_insert(fcf_feature_rec* after, fcf_feature_rec* entry);
// Unlinks and frees `entry`; answers the entry that followed it, or the one
// before it when it was the last.
fcf_feature_rec* cogo_fcf_remove(fcf_feature_rec* entry);
// Frees every entry and the stored file name.
void cogo_fcf_free();
