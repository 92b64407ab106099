// Writing a segment tree to a metafile: a text file of our own layout that
// lists every segment with its attributes and geometry, for looking at or
// keeping what the map held.
//
//   ; scene metafile 1
//   (segment "/include library/model0"
//     (color "markers=(r=1 g=0 b=0)")
//     (marker 1 2 3)
//     (segment "points" ...))
//
// Options: "write" (required), "overwrite" (replace an existing file, else
// an existing file is left alone and false returned), "follow
// cross-references" (also write the segments that includes and styles refer
// to), "use color names" (named colours where a value has a name), "save
// state" (aliases and textures too). The file is written whole or not at all.
#pragma once

#include <string>

bool scene_write_metafile(const char* segment, const char* path, const char* options);
// The same text, for callers that keep it themselves.
std::string scene_metafile_text(const char* segment, const char* options);
