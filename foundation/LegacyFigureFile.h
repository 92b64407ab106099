// The legacy figure file (".kw2"): figures kept as COGO figure records
// before the project held its line work in the figures table. The figure
// database reads it once, when a project that still has one is opened.
//
// Layout: no file header; a sequence of figure records, each an 85-byte
// header followed by its elements, all values little-endian.
//   header   0 number (int16)  2 second value (int16)  4 name (36)
//           40 start station (double)  48 feature code (33)
//           81 flags (uint32: bit 0 deleted, bits 1-8 kind, bit 9 closed,
//              bits 16-31 element count)
//   element  0 type (int16)  2 flags (uint32)  6 zero (2)
//            8 start station (double)  16 five point IDs (5 x 33)
//          181 zero (3)  184 five point links (5 x int32)
//          204 (older variant only) four ignored bytes
// Deleted figures keep their space; readers skip them with their elements.
// One figure file at a time (module-wide state).
#pragma once

#include "foundation/cogo_figure.h"

// Sizes of the records.
inline constexpr int cogo_figfile_header_size = 85;
inline constexpr int cogo_figfile_element_size = 204;
inline constexpr int cogo_figfile_old_element_size = 208;

// Names the figure file (at most 259 characters) and whether it stays open
// between operations, then checks its layout: a file whose records fit
// 204-byte elements is used as it is; one that fits only 208-byte elements
// is rewritten with 204-byte elements, dropping deleted figures, and the new
// file replaces the old one only once it is complete. A missing file is
// created empty. Returns 1 when the file can be read; 0 when it is refused:
// no name ("UNABLE TO OPEN Figure File"), unreadable ("File Error"), or its
// records fit neither element size ("Figure File CORRUPT"; the file is left
// as it is and nothing more is read from it or written to it). When the
// rewrite fails the file is kept as it was and read with 208-byte elements.
int cogo_figfile_open(const char* path, int keep_open);

// Opens the file for reading from its start; 1, or 0 on failure.
int cogo_figfile_begin_read();
// Reads the next figure that is not deleted, with its elements, into
// `figure` (elements on the heap: free them with cogo_figure_rec_free; any
// elements the record held before are not freed). 1, or 0 at the end of the
// file or on an error.
int cogo_figfile_read_next(cogo_figure_rec* figure);
// Ends reading: the file is closed unless it is kept open.
void cogo_figfile_end_read();

// Appends the figure with its elements at the end of the file (in the
// file's element size). Figures numbered below 1 are refused (0), as is a
// refused file. The whole file is rewritten through a temporary file, so a
// failed write leaves it as it was. 1 on success.
int cogo_figfile_append(const cogo_figure_rec* figure);

// Closes the file and forgets it; tests call it between cases.
void cogo_figfile_reset_state();
