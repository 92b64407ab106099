// A line reader for text files made of sections: a section starts at a line
// whose first character is the section mark ('[' unless chosen otherwise),
// and the lines up to the next section line are its entries. The INI files
// are read through it. One file is attached at a time (module-wide state,
// user-interface thread only).
//
// Lines are Windows-1252 bytes taken as they stand. A line ends at LF or at
// CR LF; a CR LF counts as one character, as the text mode that wrote the
// files counts it. A line longer than the buffer arrives in pieces, and each
// piece is a line of its own, unless the reader was told to skip such lines
// (cogo_text_skip_long_lines): then it is passed over whole and listed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A line passed over for its length: its number in the file (from 1) and
// its first characters, so that a message can name it.
struct cogo_text_long_line {
    int number;
    std::string start;
};

// With a file: detaches (and closes) the file attached before, makes a line
// buffer of `size` + 1 characters (a piece holds at most `size` - 1 of them),
// takes `comment` as the comment mark (';' when 0) and `section` as the
// section mark ('[' when 0). Without a file: forgets the attached file
// without closing it (its owner closes it) and frees the buffer.
void cogo_text_attach(int size, char comment, char section, std::FILE* file);
// Frees the buffer and closes the attached file, if any.
void cogo_text_detach();

// With `skip` 1, a line longer than a piece (the attach size less one,
// its line end counted) is passed over whole instead of arriving in pieces
// that would read as lines of their own (the end of a long path as a key of
// its own); every such line is listed once. Set after attaching: attaching
// sets it back to 0 and empties the list.
void cogo_text_skip_long_lines(int skip);
// The lines passed over since attaching, in file order.
const std::vector<cogo_text_long_line>& cogo_text_long_lines();

// Reads the next line into the buffer: lines that begin with the comment
// mark are skipped, the line end is removed, blanks and tabs are trimmed at
// both ends, and a value written key="value" loses its two quotes. 1, or 0 at
// the end of the file (the buffer is then empty) or when nothing is attached.
int cogo_text_read_line();

// Positions the reader on the first section line that holds `pattern` as a
// case-sensitive substring, searching from the current line to the end and
// then once more from the beginning of the file. With `whole_name` the name
// between the marks must equal `pattern` without regard to the case of ASCII
// letters instead. 1 when found, else 0.
int cogo_text_find_section(const char* pattern, int whole_name = 0);

// Moves to the next section line (the current line counts) and copies it
// without its first and last character (the marks around the name) into
// `buffer`, cut to `size` - 1 characters. 1, or 0 when no section line
// follows.
int cogo_text_read_section_name(char* buffer, int size);

// Reads the next line; when it is not a section line, stores a new heap copy
// of it (free it with std::free) in `out` and returns 1. At a section line
// or at the end of the file returns 0; the section line stays current for
// the next section search.
int cogo_text_read_entry(char** out);
