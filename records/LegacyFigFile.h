// The oldest figure file layout (".fig"), read once when a project that
// still holds its line work in one is opened, and converted into the figures
// table. Little-endian records, no file header:
//   figure header (61 bytes)  0 number (int16)  2 sequence (int16)
//       4 description (36, zero-terminated)  40 reserved (8)
//      48 feature code (9, zero-terminated)
//      57 flags (uint32): bit 0 deleted, bits 1-8 figure type, bit 9
//         finished (taken as 0 when any of bits 10-15 is set), bits 16-31
//         number of segment entries
//   segment entry (138 bytes)  0 kind word (uint16): bits 0-13 kind (0
//       straight, 1 arc by centre, 2 arc through a point; 5 and 6 other
//       entries), bit 15 major arc;  10 start point number x 1024 (int32);
//      14 zero (int32);  18 middle point number x 1024 (int32);  22 zero
//      (int32);  26 end point number x 1024 (int32);  30 three texts (108)
// A point ID is the stored value divided by 1024 (toward zero), as "%ld".
// One file at a time (module-wide state). The file is only ever read.
#pragma once

#include "foundation/cogo_figure.h"

inline constexpr int legacy_fig_header_size = 61;
inline constexpr int legacy_fig_entry_size = 138;

// True when the whole file has this layout up to a clean end and holds only
// convertible figures: every figure not marked deleted of type 0 or 5, and
// every entry of kind 0 with middle and zero words 0, or of kind 1 or 2
// with a middle value and zero words 0. The file is closed again.
bool legacy_fig_check(const char* path);
bool legacy_fig_open(const char* path);
// The next figure not marked deleted, with its entries (free them with
// cogo_figure_rec_free): the start, middle (kinds 1 and 2) and end IDs in
// slots 0, 2 and 4, the major flag in bit 1 of the entry's flags. False at
// the end of the file or on a read error.
bool legacy_fig_read(cogo_figure_rec* record);
void legacy_fig_close();
