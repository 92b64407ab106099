// Colour lists: the 255 colour numbers of the colour classes, read from a
// ".cls" text file in which every run of digits is one colour number.
#pragma once

#include <cstddef>
#include <string>

// Loads the colour list named by the `cmapfile` setting; a failure prints
// its message and leaves the table as it was.
void cls_load();
// Fills the table from a colour list's text (identity first).
void cls_parse(const char* text, size_t size);
// The base name of a path: after the last folder separator or colon,
// before the last dot after it. 0, or 1 when there is none.
int cls_base_name(const char* path, std::string& out);
// The colour of class index 1 to 255.
int cls_colour(int classIndex);
