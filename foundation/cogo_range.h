// The COGO library's point ranges: a text of point IDs and ID ranges
// ("1-10 15 20..30") read into a set of ranges, and the test whether a point
// ID lies in the current set. IDs are compared in the point database's ID
// order (right-aligned in 32 characters), so numeric IDs compare by value.
//
// Sets form a list (newest first) with ids handed out from 1; one of them is
// the current set of the range service.
#pragma once

#include <cstdint>

// One range; a single ID is a range whose low and high IDs are equal.
struct cogo_range_item {
    char low[40];
    char high[36];
};

// Frees the current set and reads `text` into a new one, which becomes
// current. Items are separated by blanks; a range is two IDs joined by "-"
// or "..". At most 100 items are read. Returns the new set's id, or 0 when
// the text gave no range (there is then no current set). The sort flag has
// no effect.
int cogo_range_parse(int sort, const char* text);
// 1 when the ID lies in a range of the current set, else 0 (also without a
// current set).
int cogo_range_contains(const char* id);
// cogo_range_contains for the ID of the point a point link names; 0 when the
// link names no point.
int cogo_range_contains_point(int32_t link);
// Frees the current set; afterwards there is none.
void cogo_range_clear();
// Removes the set with that id from the list.
void cogo_range_free_set(int id);

// Frees every set and starts the ids again; tests call it between cases.
void cogo_range_reset_state();
