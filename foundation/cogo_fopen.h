// Opening files with the mode letters of the Windows C runtime, which the
// COGO library and its callers were written against:
//   "r", "w", "a" with an optional '+' as in standard C;
//   'b' binary: bytes pass unchanged;
//   't' or no 'b' text mode: a line feed written reaches the disk as carriage
//       return and line feed (one that already follows a carriage return is
//       left alone, so a writer that spells out CR LF still gets CR LF), a
//       carriage return and line feed read come back as one line feed, and
//       reading stops at a Ctrl-Z byte (0x1A), the old end-of-text mark;
//   'c' commit: what a flush hands to the file is on the disk before the
//       flush returns.
// Other letters are ignored. A folder is never opened as a file.
#pragma once

#include <cstdio>

// The stream, or null with errno set. In text mode the stream has no file
// descriptor (fileno gives -1), and positions (ftell) are byte offsets of the
// file only up to the carriage returns that reading has dropped.
std::FILE* cogo_fopen(const char* path, const char* mode);
