// The COGO library's figure: a header and a heap array of geometric
// elements (tangents, curves, three-point arcs, spiral-curve-spirals)
// between stored points. The figure database builds such a figure from its
// own records through the building calls below; the library then computes
// the station at which each element starts. The same records are the
// content of the legacy figure file.
//
// Stations and lengths are ground values in the library's linear unit.
#pragma once

#include <cstdint>

class CFigureDatabase;

// Element types of horizontal figures (vertical figures: 0 vertical tangent,
// 1 vertical curve).
enum cogo_figure_element_type : int16_t {
    cogo_element_tangent = 0, // start, end
    cogo_element_curve = 1, // start, centre (third slot), end
    cogo_element_three_point = 2, // start, point on the arc (third slot), end
    cogo_element_spiral_curve = 3, // TS, SC, centre, CS, ST
    cogo_element_curve_long = 4, // as curve, with the long-way flag
    cogo_element_cross_section = 5, // cross-section part
    cogo_element_template = 6, // template part
};

// Figure kinds (bits 1-8 of the figure flags).
enum cogo_figure_kind {
    cogo_figure_alignment = 0,
    cogo_figure_vertical = 1,
    cogo_figure_offset = 2,
    cogo_figure_cross_section = 3,
    cogo_figure_template = 4,
    cogo_figure_cubic_spline = 5,
};

// Figure flags: bit 0 deleted (in a file), bits 1-8 kind, bit 9 closed,
// bits 16-31 element count.
inline constexpr uint32_t cogo_figure_flag_deleted = 0x1;
inline constexpr uint32_t cogo_figure_flag_closed = 0x200;
// Element flags: bit 0 set on every element made, bit 1 long way, bits 2-31
// the sequence number in the figure (from 1).
inline constexpr uint32_t cogo_element_flag_made = 0x1;
inline constexpr uint32_t cogo_element_flag_long_way = 0x2;

// The slots of an element's points.
enum cogo_element_slot {
    cogo_slot_start = 0,
    cogo_slot_second = 1,
    cogo_slot_third = 2,
    cogo_slot_fourth = 3,
    cogo_slot_end = 4
};

struct cogo_figure_element_rec {
    int16_t type;
    uint32_t flags;
    double start_station;
    char point_id[5][33];
    // Point links into the point database (0 for a slot the type leaves
    // unused).
    int32_t point_link[5];
};

struct cogo_figure_rec {
    int16_t number; // numbers below 1 are not stored in files
    int16_t second_value; // kept by the figure database and passed through
    char name[36];
    double start_station;
    char feature_code[36];
    uint32_t flags;
    cogo_figure_element_rec* elements; // null when the count is 0
};

inline int cogo_figure_element_count(const cogo_figure_rec* figure)
{
    return figure != nullptr ? static_cast<int>(figure->flags >> 16) : 0;
}
inline int cogo_figure_kind_of(const cogo_figure_rec* figure)
{
    return figure != nullptr ? static_cast<int>((figure->flags >> 1) & 0xFF) : 0;
}

// Grows a heap array of `count` slots of `size` bytes by `n` zero-filled
// slots at `index` (the later slots move up); `count` grows by n. Fails (0)
// for an index outside 0..count, a negative n or size, a count that would
// not fit an int, or memory that cannot be had (the array is then
// unchanged). n = 0 succeeds without change.
int cogo_array_insert(int index, int n, int size, int* count, void** array);

// Building a figure (the figure database's side).
// Clears the whole header (not freeing any elements: see
// cogo_figure_rec_free), names it "New Figure" and clears the kind.
void cogo_figure_reset(cogo_figure_rec* figure);
// The figure that the next calls fill (null for none).
void cogo_figure_set_current(cogo_figure_rec* figure);
// Fills the current figure's header; nothing without a current figure.
void cogo_figure_set_header(
    int second_value, const char* name, const char* feature_code, double start_station, int kind);
// Appends an element of `type` from the point `start` (a point link) to the
// current figure. The further point links follow, ending with 0: the end
// point for a tangent; the third point and the end point for a curve or a
// three-point arc; second, third, fourth and end point for a
// spiral-curve-spiral. Curves take the long-way flag. The point IDs are
// copied from the points the links name. 1, or 0 when there is no current
// figure or the element cannot be added (no memory, or the figure already
// holds 65535 elements).
int cogo_figure_add_element(int type, int long_way, int32_t start, ...);

// Frees a figure's elements and sets its count to 0 (figures read from the
// legacy figure file, figures built by the caller).
void cogo_figure_rec_free(cogo_figure_rec* figure);

// The figure database that builds COGO figures (null for none); returns its
// number of figures.
int cogo_figfile_set_database(CFigureDatabase* database);

// Builds the figure with that number from the figure database into the
// loaded figure (replacing one loaded before) and computes the start station
// of each element. 1; 0 when there is no figure database or no such figure,
// or an element's length cannot be computed (a point is missing: the COGO
// message block says which; an arc through three points on one line; a
// spiral-curve-spiral that cannot be set up). Nothing stays loaded after a
// failure.
int cogo_figure_load(int number);
// The loaded figure, or null.
const cogo_figure_rec* cogo_figure_loaded();
// Frees the loaded figure; the running station becomes the no-value mark.
void cogo_figure_free();

// Frees the loaded figure and forgets the current figure and the figure
// database; tests call it between cases.
void cogo_figure_reset_state();
