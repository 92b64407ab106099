// The program's INI files ("Bramcot.ini", the project settings, the
// instrument and receiver profiles): one file at a time, loaded into memory
// section by section, queried with typed defaults, changed in memory and
// written back whole. Module-wide state, user-interface thread only.
//
// Format: a section is a line "[name]" and the lines up to the next one;
// an entry is normally key=value (the key is everything before the first
// '='). Section names compare without regard to ASCII case; keys are
// case-sensitive. Comment lines (';') and blank lines are dropped on reading,
// so they do not survive a rewrite. Files are Windows-1252 bytes taken as
// they stand; lines end in LF or CR LF when read, CR LF when written. A line
// of more than 1999 characters (its line end not counted) is passed over
// whole when read and listed (cogo_ini_long_lines), so that the rest of the
// file is read as it stands; a rewrite leaves it out.
//
// Typed values: booleans are written "YES"/"NO"; a missing boolean reads -1,
// a missing integer 0 and a missing real -99999999.0 (the no-value mark).
//
// Saving never leaves a half-written file: what the write operations produce
// is collected in memory and replaces the file in one step (a temporary file
// in the same folder, synced, then renamed over it). The file is replaced
// by cogo_ini_write_all and, for whatever was written after that, by
// cogo_ini_close. When the replacement fails the old file stays as it was,
// byte for byte, and the operation answers 0.
//
// Sections and keys are found through indexes kept beside the lines, so a
// file of many sections or of many keys in one section loads in time in
// proportion to its size; which entry a line replaces and the order written
// are as the rules above say.
//
// Nothing here shows a message or throws: failures are results.
#pragma once

#include "foundation/cogo_text_reader.h"

#include <mutex>
#include <vector>

// Every use of the module from more than one thread holds this lock for
// the whole sequence (choose, open, load or write, close, free).
std::recursive_mutex& cogo_ini_mutex();

// Chooses the file to work on (a copy of `name` is kept); null chooses the
// shared settings file "Bramcot.ini" in the library's data folder
// (cogo_data_path). Returns 1.
int cogo_ini_set_file(const char* name);

// The chosen file's name as given ("" when none is chosen).
const char* cogo_ini_get_file();

// Opens the chosen file (the shared settings file when none was chosen) for
// reading, closing a file still open. The name is found regardless of the
// case of its letters. 0 when the file does not exist or cannot be read.
int cogo_ini_open_read();
// Starts writing the chosen file anew, closing a file still open: only the
// sections written from now on will be in it. An existing file of the same
// name in another case is the one replaced. 0 (errno says why) when its
// folder does not exist or cannot be written, or a folder has its name.
// With `private_file` the file is left readable by its owner alone (mode
// 0600), for settings files that hold passwords or PINs.
int cogo_ini_open_write(int private_file = 0);
// Closes the open file and detaches the line reader. After writing, puts
// what was written since the last replacement into the file; 0 when that
// failed or a section could not be written whole (the old file is then
// unchanged), else 1.
int cogo_ini_close();
// Closes (as cogo_ini_close, whose result it does not report) and forgets
// every section, the current section and the chosen name.
void cogo_ini_free();

// The lines passed over for their length by the reading since the file was
// last opened for reading (in file order); the list stays after closing.
const std::vector<cogo_text_long_line>& cogo_ini_long_lines();

// Loads every section of the chosen file (the shared settings file when
// none was chosen), so that a rewrite keeps what the file holds beside the
// keys set before it: 1 when loaded, or when no file of that name exists
// (in any case); 0 when one exists but cannot be read (errno says why:
// no permission, a folder in its place), and a rewrite would lose what it
// holds. Needs no open file and leaves none open.
int cogo_ini_load_for_rewrite();

// Loading needs an open file, else 0.
// Every section of the file from the current position on; a section already
// in memory takes the file's entries over its own. Returns 1.
int cogo_ini_load_all();
// One section: found in memory or added (0 when it cannot be added); its
// entries are read from the file's section line of that name, wherever it
// stands. 1 also when the file has no such section (it then stays empty).
int cogo_ini_load_section(const char* name);
// As cogo_ini_load_section, but 0 when the section is not already in memory.
int cogo_ini_load_existing_section(const char* name);

// Makes the section of that name (any case) current; 0 when there is none,
// and then no section is current.
int cogo_ini_find_section(const char* name);
// Forgets the section of that name (any case) and its entries, so that a
// rewrite leaves it out; 0 when there is none.
int cogo_ini_remove_section(const char* name);

// Queries need no open file.
// The value text held in memory (valid until the entry changes); "" when the
// section or key is missing. Only an entry written key=value (no blank
// before '=') is found.
const char* cogo_ini_get(const char* section, const char* key);
// The same text copied into one static buffer (at most 999 characters),
// overwritten by the next call.
const char* cogo_ini_get_copy(const char* section, const char* key);
// The value as an integer (C conversion, leading digits); 0 when missing or
// empty.
int cogo_ini_get_int(const char* section, const char* key);
// The value as a decimal number (C conversion); -99999999.0 when missing or
// empty.
double cogo_ini_get_double(const char* section, const char* key);
// 1 for "YES", "ON", "OK" or "TRUE" in any case or a value containing
// "OKAY" (upper case); -1 when missing or empty; 0 otherwise.
int cogo_ini_get_bool(const char* section, const char* key);

// Changes in memory only. The section is added at the end when missing. The
// entry of the key (key= or key followed by a blank) is replaced, or a new
// one is appended. 0 when the section or key is null or memory runs out,
// and 0 with nothing changed when the key or value holds a CR or LF.
// A null value gives the entry "key=". A value beginning or ending with a
// blank is written in double quotes, so that it reads back as it was.
int cogo_ini_set(const char* section, const char* key, const char* value);
// The value cut to 999 characters.
int cogo_ini_set_copy(const char* section, const char* key, const char* text);
int cogo_ini_set_int(const char* section, const char* key, int n);
int cogo_ini_set_bool(const char* section, const char* key, int flag);
// Written so that it reads back as exactly the same number, with six
// decimals at least, as "%lf" wrote them (cogo_exact_text): 2.5 is
// "2.500000", 48.19881429488 "48.19881429488". Files of six decimals read
// as before.
int cogo_ini_set_double(const char* section, const char* key, double x);

// Writing needs the file open for writing (cogo_ini_open_write).
// Every section in memory order, then the file is replaced. 0 without a
// file, without sections, or when the file could not be replaced.
int cogo_ini_write_all();
// One section: its line, its entries as held, one empty line. The file is
// replaced at cogo_ini_close. 0 without a file or when the section is not in
// memory.
int cogo_ini_write_section(const char* name);
