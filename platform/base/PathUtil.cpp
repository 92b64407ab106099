/*
 * Splits, joins and converts paths held as Windows-1252 text and asks the file system about them.
 * The splitting functions work on the text alone and take only '/' as a separator, so a path with
 * backslashes has to pass through MapWindowsPath first. The functions that touch the disk convert
 * with OsPath at the call, and names read back from the system return through FromOsPath.
 */
#include "PathUtil.h"

#include "TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string OsPath(const CString& path) { return Cp1252ToUtf8(path.str()); }

CString FromOsPath(const std::string& path) { return CString(Utf8ToCp1252(path)); }

bool FileNameFits(const CString& name)
{
    // NAME_MAX of the file systems the program runs on.
    constexpr size_t kMaxFileNameBytes = 255;
    // The limit counts bytes, not characters: 128 letters that take two bytes each make 256 and do
    // not fit.
    return OsPath(name).size() <= kMaxFileNameBytes;
}

CString PathJoin(const CString& folder, const CString& name)
{
    if (folder.IsEmpty())
        return name;
    if (name.IsEmpty())
        return folder;
    CString left(folder);
    left.TrimRight('/');
    CString right(name);
    right.TrimLeft('/');
    // `folder` held nothing but slashes, so it was the root: "/" and "a" give "/a".
    if (left.IsEmpty())
        return "/" + right;
    return left + "/" + right;
}

CString MapWindowsPath(const CString& path)
{
    if (path.Find('\\') < 0 && !(path.GetLength() >= 2 && path[1] == ':'))
        return path;
    CString out(path);
    // "C:\data\a.raw" ends as "/data/a.raw", while "C:a.raw" ends as the relative "a.raw".
    if (out.GetLength() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0])))
        out = out.Mid(2);
    out.Replace('\\', '/');
    return out;
}

CString PathFolder(const CString& path)
{
    int slash = path.ReverseFind('/');
    if (slash < 0)
        return CString();
    // The root keeps its slash: "/a.raw" gives "/", where Left(0) would give the empty text that
    // means no folder.
    if (slash == 0)
        return "/";
    return path.Left(slash);
}

CString PathFileName(const CString& path)
{
    return path.Mid(path.ReverseFind('/') + 1);
}

CString PathExtension(const CString& path)
{
    CString name = PathFileName(path);
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString PathWithoutExtension(const CString& path)
{
    int slash = path.ReverseFind('/');
    int dot = path.ReverseFind('.');
    // A dot before the last slash belongs to a folder: "/a.b/job" has its dot at 2 and its slash
    // at 4, so it comes back whole. With neither present both are -1 and the path is unchanged
    // too.
    return dot > slash ? path.Left(dot) : path;
}

bool FileExists(const CString& path)
{
    struct stat st {};
    return ::stat(OsPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const CString& path)
{
    struct stat st {};
    return ::stat(OsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const CString& path)
{
    if (path.IsEmpty())
        return false;
    std::string os = OsPath(path);
    // Starting at 1 keeps a leading '/' from yielding an empty part: "/a/b" makes "/a" at 2, then
    // "/a/b" at 4.
    for (size_t i = 1; i <= os.size(); ++i) {
        if (i == os.size() || os[i] == '/') {
            std::string part = os.substr(0, i);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST also comes from a plain file of that name, so the end result is checked.
    return FolderExists(path);
}

bool DeleteFileAt(const CString& path)
{
    return ::unlink(OsPath(path).c_str()) == 0;
}

CString FindFileNoCase(const CString& folder, const CString& name)
{
    CString exact = PathJoin(folder, name);
    if (FileExists(exact))
        return exact;
    std::string dirPath = OsPath(folder.IsEmpty() ? CString(".") : folder);
    DIR* dir = ::opendir(dirPath.c_str());
    if (dir == nullptr)
        return CString();
    std::vector<CString> matches;
    while (dirent* entry = ::readdir(dir)) {
        CString candidate = FromOsPath(entry->d_name);
        if (candidate.CompareNoCase(name) == 0)
            matches.push_back(candidate);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the choice between "A.raw" and "a.raw" repeatable.
    std::sort(matches.begin(), matches.end());
    for (const auto& match : matches) {
        CString full = PathJoin(folder, match);
        if (FileExists(full))
            return full;
    }
    return CString();
}

CString ResolvePathNoCase(const CString& path)
{
    // Only the last part is matched whatever its case; the folder has to be spelled as it is on
    // disk.
    CString found = FindFileNoCase(PathFolder(path), PathFileName(path));
    if (found.IsEmpty())
        return path;
    return found;
}

namespace {

CString& AppFolderOverride()
{
    static CString folder;
    return folder;
}

} // namespace

CString ApplicationFolder()
{
    if (!AppFolderOverride().IsEmpty())
        return AppFolderOverride();
    char buffer[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    buffer[n] = '\0';
    return PathFolder(FromOsPath(buffer));
}

void SetApplicationFolder(const CString& folder) { AppFolderOverride() = folder; }

CString HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return FromOsPath(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return FromOsPath(pw->pw_dir);
    return "/tmp";
}
