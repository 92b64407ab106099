// The COGO library's reading of a point description: a feature code, the
// number of the line (figure) the point belongs to, and a free note, written
// CODE~LINE:NOTE.
#pragma once

// Splits `text` (at most 79 characters are read) at the code separator
// (':' when 0) and the line separator ('~' when 0). Without a code
// separator, or with one in front, the whole rest is the note; otherwise the
// part before the first code separator is the code part (the code, then the
// line separator and the line number) and everything after it the note.
// Outputs may be null; `code` and `note` receive at most 79 characters and
// must hold 80 bytes. A missing `text` gives empty outputs and line 0.
void cogo_split_description(
    const char* text, char code_separator, char line_separator, char* code, int* line, char* note);
