// The surface library's process-global state in one place. The library is
// plain procedural code used from the main thread only; every part of it
// reads and changes this state directly, as its routines always have.
#pragma once

#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_pen.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"

#include <cstdint>
#include <string>
#include <vector>

// One vertex of the boundary polygon: the bulge describes the edge that
// starts here (0 straight, else the tangent of a quarter of the arc's angle,
// positive counter-clockwise).
struct lf_bvertex {
    double x;
    double y;
    double bulge;
};

// A breakline given to the library and not yet merged into a surface.
struct lf_pending_brk {
    int flags; // bit 0: closed
    std::vector<lf_point> vertex;
};

struct lf_engine_state {
    // Support files and the host emulation.
    std::string support_folder;
    cad_log_rec cad_log;

    // Message table: the file's text, message start offsets and the count.
    std::vector<char> msg_text;
    std::vector<int> msg_offset;
    int msg_count = 0;

    // Settings that are not in the table.
    int16_t lf_filedia = 1; // FILEDIA as the host would answer it
    int16_t cecolor = 256; // the host's current colour: "by layer"
    std::string lf_config_path;
    bool config_write_warned = false;

    // Colour list: class index i (1 to 255) at entry i - 1.
    unsigned char colour_table[255];
    int colour_method = 0;

    // Current boundary polygon and its test modes.
    std::vector<lf_bvertex> boundary;
    int boundary_closed = 0;
    unsigned char boundary_clip = 0;
    unsigned char boundary_on_edge = 0;
    // Minor divisions of the last tidy contour interval.
    int minor_divisions = 5;

    // Error report texts kept for the report dialog.
    std::string error_heading;
    std::string error_detail;
    // Cross-section graph layer names.
    char layer_names[4][32];

    // Per point of csrf, its lowest lower neighbour (built by elevation
    // reading); discarded whenever csrf changes or a surface is freed.
    std::vector<uint32_t> lowest_neighbour;

    // Off while the current surface's triangles came with its data and must
    // not be rebuilt.
    bool retin_allowed = true;
    // Coordinate and breakline tolerances of the TIN build.
    double coord_tol = 1e-14;
    double brk_tol = 1e-14;
    // Breaklines waiting for the next TIN build of the current surface.
    std::vector<lf_pending_brk> pending_brk;
    // Elevation look-ups: whether the last one read the grid, and the
    // surfaces whose missing TIN or grid reading was already shown.
    bool last_lookup_grid = false;
    std::vector<const surf*> drape_warned;
    std::vector<const surf*> grid_warned;
    // The last triangle found by tin_point_in_triangle: its vertices, the
    // three areas and their total.
    uint32_t tri_node[3] = { 0, 0, 0 };
    // The position in `line` that ends the triangle last found.
    uint32_t tri_position = 0;
    double tri_area[3] = { 0, 0, 0 };
    double tri_total = 0;
    double tri_query[2] = { 0, 0 };
    // Grid coordinate tables: the x of every column and the y of every row.
    std::vector<double> grid_x;
    std::vector<double> grid_y;
    // Derived parameter of the kriging variogram model.
    double vario_p = 0;
    // The gridded TIN while it is being built.
    surf gtin_work {};
    // Set when the last enforcement stopped at the pass limit with
    // segments that are not edges yet.
    bool densify_cut_short = false;
    // Each duplicate breakline vertex is shown while this is on.
    bool report_duplicates = true;
    // Points merged into another at their plan position although their
    // heights differ, counted by the point sort for the caller that says
    // so, and the first such position.
    size_t merged_heights = 0;
    lf_point merged_at {};

    // Point and breakline input: the point array grows by `lf_block`
    // points (below 1: 1000); its capacity, whether it may still grow,
    // the entities counted, whether the last point found no room, and the
    // scratch buffer held while points are added.
    int lf_block = 1000;
    uint32_t input_capacity = 0;
    bool input_accepting = false;
    long input_entities = 0;
    bool input_in_point = false;
    std::vector<unsigned char> input_scratch;
    // The entity coordinate system applied to input (row-major), when set.
    bool ocs_set = false;
    double ocs[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };

    // The polyline pen.
    lf_pen_state pen;

    // Status text of the last failed prompt.
    char prompt_status[81];
    // The reason the name rule gave last.
    std::string name_reason;
    // Two rings of eight number texts (lf_num_text_g, lf_num_text_f), each
    // long enough for the longest "%f" text of a double.
    char num_text[2][8][340];
    int num_text_next[2] = { 0, 0 };

    lf_engine_state();
};

extern lf_engine_state lf_state;
extern lf_options lf_opt;
