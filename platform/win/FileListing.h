// The listing of a folder that the program's file choosers show: the
// visible subfolders and the files that match a filter, by name whatever
// the case of the letters. Names that would not come back to the OS as the
// same name (other encodings, characters Windows-1252 lacks) are not
// offered. Listing never changes anything on disk.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <ctime>
#include <vector>

struct FileListEntry {
    CString name;
    std::int64_t size = 0;
    std::time_t modified = 0;
};

// The visible subfolders of `folder` (an empty folder is the current one),
// sorted by name ignoring case. A folder that cannot be read has none.
std::vector<CString> ListSubfolders(const CString& folder);
// True when `folder` holds any folder of its own, hidden ones included.
bool HasSubfolder(const CString& folder);
// The regular files of `folder`, hidden ones included, that match the
// comma-separated patterns ("*.xml" or "*.dxf,*.xml"; "*.*" matches every
// name), sorted by name ignoring case. Each pattern is applied in turn, so
// a file matching two patterns is listed twice.
std::vector<FileListEntry> ListFiles(const CString& folder, const CString& patterns);
// A pattern as the Windows design's searches match it: letters in any case.
bool MatchesFilePattern(const CString& pattern, const CString& name);
// True when the name holds a control character (C0, DEL and the
// Windows-1252 bytes that stand for C1 controls): none belongs in a file
// name.
bool HasControlCharacter(const CString& name);
