// File plumbing of the COGO library: where its data files live, how it opens
// files by access flags, and the framed titles of its report files.
#pragma once

#include <cstdio>

// Flags of cogo_open_file.
enum cogo_file_flag {
    cogo_file_must_exist = 0x01,
    cogo_file_read = 0x02,
    cogo_file_write = 0x04,
    cogo_file_append = 0x08,
    cogo_file_create_anew = 0x10, // empties an existing file
    cogo_file_binary = 0x20,
};

// The last file error code, set by cogo_open_file.
enum cogo_file_error_code {
    cogo_file_ok = 0,
    cogo_file_no_name = 1,
    cogo_file_missing = 2,
    cogo_file_cannot_open = 3,
};
int cogo_file_error();

// The file name and extension of `name` placed in the library's data folder,
// as a new heap text that the caller frees with std::free. The data folder
// is the current folder, or the user's home folder when the current folder
// cannot be written; it is fixed at the first call. Windows separators in
// `name` count as separators.
char* cogo_data_path(const char* name);

// Tests, creates or opens `path` by the flags above. Without `out` it only
// tests (or creates, unless the file must exist) and answers 1. With `out`
// the stream is opened in the mode the flags give (text mode unless binary,
// committed on every flush) and stored there. 0 on failure, with the last
// file error code telling why; `out` is then null.
int cogo_open_file(const char* path, int flags, std::FILE** out);
// 1 when the file exists (never creates it).
int cogo_file_exists(const char* path);
// 1 after removing an existing file; 0 with the file error code "missing"
// when it does not exist, "cannot open" when it could not be removed.
int cogo_delete_file(const char* path);

// Writes `text` into a report file framed by rows of dashes; the part after
// a line feed in `text` follows the frame as its own line.
void cogo_report_title(const char* text, std::FILE* file);
