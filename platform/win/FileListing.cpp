/*
 * Walks folders with the POSIX directory calls and supplies what a file chooser shows: subfolders,
 * files matching a filter, and checks on names. The listing functions hand a callback to one
 * shared walk, which classifies each entry with stat. Names are matched in the form the OS gave
 * and converted to CString for the result. A folder that cannot be opened gives an empty list or
 * false, with no error reported.
 */
#include "platform/win/FileListing.h"

#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>

namespace {

bool IsHiddenName(const std::string& name)
{
    return !name.empty() && name[0] == '.';
}

// Converts the name to a CString and back and compares the bytes, so a name that would lose
// characters on the way is detected before it is listed.
bool RoundTrips(const std::string& osName)
{
    return OsPath(FromOsPath(osName)) == osName;
}

enum class EntryKind { Other, Folder, File };

// Calls `visit` (OS name, kind, status) for each entry of `folder` other
// than "." and "..", following symbolic links, until it answers false.
template <typename Visit> void ForEachEntry(const CString& folder, Visit visit)
{
    std::string dirPath = folder.IsEmpty() ? std::string(".") : OsPath(folder);
    DIR* dir = ::opendir(dirPath.c_str());
    if (dir == nullptr)
        return;
    if (dirPath.back() != '/')
        dirPath += '/';
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        EntryKind kind = EntryKind::Other;
        // When stat fails, as for a link whose target is gone, the entry is still visited, with
        // kind Other and a zeroed status.
        if (::stat((dirPath + name).c_str(), &st) == 0) {
            // Devices, pipes and sockets are not files a command can read or
            // replace (reading a pipe would never end), so they are not listed.
            if (S_ISDIR(st.st_mode))
                kind = EntryKind::Folder;
            else if (S_ISREG(st.st_mode))
                kind = EntryKind::File;
        }
        if (!visit(name, kind, st))
            break;
    }
    ::closedir(dir);
}

bool OsNameMatches(const std::string& osPattern, const std::string& osName)
{
    // fnmatch would insist on a dot in the name, so "README" would be left out without this case.
    if (osPattern == "*.*")
        return true;
    return ::fnmatch(osPattern.c_str(), osName.c_str(), FNM_CASEFOLD) == 0;
}

} // namespace

std::vector<CString> ListSubfolders(const CString& folder)
{
    std::vector<CString> names;
    ForEachEntry(folder, [&](const std::string& name, EntryKind kind, const struct stat&) {
        if (kind == EntryKind::Folder && !IsHiddenName(name) && RoundTrips(name))
            names.push_back(FromOsPath(name));
        return true;
    });
    // The order a listing gives is arbitrary; people look for a folder by
    // its name.
    std::stable_sort(names.begin(), names.end(),
        [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return names;
}

bool HasSubfolder(const CString& folder)
{
    bool found = false;
    ForEachEntry(folder, [&](const std::string&, EntryKind kind, const struct stat&) {
        // Plain assignment is enough: the walk stops at the first folder, so no later entry can
        // reset the result.
        found = kind == EntryKind::Folder;
        return !found;
    });
    return found;
}

bool MatchesFilePattern(const CString& pattern, const CString& name)
{
    return OsNameMatches(OsPath(pattern), OsPath(name));
}

std::vector<FileListEntry> ListFiles(const CString& folder, const CString& patterns)
{
    std::vector<FileListEntry> files;
    // Runs parallel to files: osNames[i] is the OS form of files[i].name, so both must be filled
    // together.
    std::vector<std::string> osNames;
    ForEachEntry(folder, [&](const std::string& name, EntryKind kind, const struct stat& st) {
        if (kind == EntryKind::File && RoundTrips(name)) {
            files.push_back({ FromOsPath(name), static_cast<std::int64_t>(st.st_size), st.st_mtime });
            osNames.push_back(name);
        }
        return true;
    });
    std::vector<FileListEntry> listed;
    int pos = 0;
    // For "*.dxf,*.xml" the first pass finds the comma at 5 and takes "*.dxf"; the second starts
    // at 6, finds none and takes the rest.
    while (pos <= patterns.GetLength()) {
        const int comma = patterns.Find(',', pos);
        const CString pattern = comma >= 0 ? patterns.Mid(pos, comma - pos) : patterns.Mid(pos);
        const std::string osPattern = OsPath(pattern);
        for (size_t i = 0; i < files.size(); ++i)
            if (OsNameMatches(osPattern, osNames[i]))
                listed.push_back(files[i]);
        if (comma < 0)
            break;
        pos = comma + 1;
    }
    std::stable_sort(listed.begin(), listed.end(),
        [](const FileListEntry& a, const FileListEntry& b) { return a.name.CompareNoCase(b.name) < 0; });
    return listed;
}

bool HasControlCharacter(const CString& name)
{
    for (int i = 0; i < name.GetLength(); ++i) {
        // The cast keeps bytes from 0x80 up from turning negative. The test is on the code point
        // because byte 0x80 is the euro sign, which is allowed.
        const char32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(name[i]));
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            return true;
    }
    return false;
}
