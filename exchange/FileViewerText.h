// How the file viewer reads a delimited text file: lines, fields and the
// optional number formatting, apart from the window so that the splitter
// can be tested, fuzzed and timed on its own.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Longest piece of a line taken as one line; a longer line is cut into
// pieces of this length, each shown as a row of its own.
constexpr size_t kFileViewerLineLimit = 998;
// Files from this size on are not read: the viewer holds every cell in
// memory, and a report of the program stays far below it.
constexpr std::int64_t kFileViewerSizeLimit = 64LL * 1024 * 1024;

// The fields of one line (its line end already removed). With a delimiter
// other than a blank, an empty field (at the start or between two
// delimiters) becomes a single blank, and a delimiter at the end leaves an
// empty last field; with a blank delimiter, runs of blanks separate fields
// and leading or trailing blanks give none. An empty line has no fields.
void FileViewerSplitLine(std::string_view line, char delimiter, std::vector<std::string_view>& fields);

// A field as shown: with decimals of 0 or more, a field starting with a
// digit, a sign or a point is read as a number (0 when none can be read)
// and written with that many decimals; any other field, and every field
// with decimals below 0, stays as it is.
std::string FileViewerFormatField(std::string_view field, int decimals);

// The table the viewer shows: one row per line (or line piece), as many
// columns as the widest row; shorter rows have fewer cells.
struct FileViewerTable {
    std::vector<std::vector<std::string>> rows;
    int columnCount = 0;
};

// Why a file could not be shown.
enum class FileViewerError { None, CannotOpen, TooLarge, NotText };

// The rows of a text already in memory. Line ends are "\n", "\r\n" or a
// lone "\r".
void FileViewerBuildTable(std::string_view text, char delimiter, int decimals, FileViewerTable& table);
// Reads the file and builds its table; a file that is not a regular file,
// cannot be read, is larger than kFileViewerSizeLimit or holds a NUL byte
// (binary data) gives its error and an empty table.
FileViewerError FileViewerReadTable(const CString& path, char delimiter, int decimals, FileViewerTable& table);
