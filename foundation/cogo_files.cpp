/*
 * Turns access flags into file tests, creations and opened streams, with cogo_fopen doing each
 * open. cogo_file_exists and cogo_delete_file are built on cogo_open_file, so the three report
 * through one shared error code, which a failure sets by way of Fail. Data file paths are built
 * apart from this and leave the code alone, as do report titles, which go to a stream the caller
 * has opened.
 */
#include "foundation/cogo_files.h"

#include "foundation/cogo_fopen.h"
#include "platform/base/PathUtil.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by the whole process and overwritten by the next open, test or delete, so read it
// straight after a failure.
int g_fileError = cogo_file_ok;

int Fail(int code)
{
    g_fileError = code;
    return 0;
}

const CString& DataFolder()
{
    // The library's own rule takes the folder part of an empty path: none,
    // so data files stand in the current folder. Where that folder cannot be
    // written, the user's home folder takes its place.
    static const CString folder = [] {
        CString rule = PathFolder(CString());
        // The "." serves only the access test; the folder handed back is the rule's own result.
        CString effective = rule.IsEmpty() ? CString(".") : rule;
        if (::access(OsPath(effective).c_str(), W_OK) != 0)
            return HomeFolder();
        return rule;
    }();
    return folder;
}

// A path names a file when something other than a folder stands there.
bool Exists(const char* path)
{
    struct stat st { };
    return ::stat(OsPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Closes a stream that only tested or created a file.
bool OpenAndClose(const char* path, const char* mode)
{
    std::FILE* file = cogo_fopen(path, mode);
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

int cogo_file_error()
{
    return g_fileError;
}

char* cogo_data_path(const char* name)
{
    CString file = PathFileName(MapWindowsPath(CString(name != nullptr ? name : "")));
    CString path = PathJoin(DataFolder(), file);
    auto* result = static_cast<char*>(std::malloc(static_cast<size_t>(path.GetLength()) + 1));
    if (result != nullptr)
        std::memcpy(result, static_cast<const char*>(path), static_cast<size_t>(path.GetLength()) + 1);
    return result;
}

int cogo_open_file(const char* path, int flags, std::FILE** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (path == nullptr || *path == '\0')
        return Fail(cogo_file_no_name);

    if (Exists(path)) {
        if ((flags & cogo_file_create_anew) && !OpenAndClose(path, "wc"))
            return Fail(cogo_file_cannot_open);
    } else {
        if (flags & cogo_file_must_exist)
            return Fail(cogo_file_missing);
        // Creating the file first is what lets the open below succeed, since a mode based on 'r'
        // never creates. This happens even when only reading was asked for.
        if (!OpenAndClose(path, "w+c"))
            return Fail(cogo_file_cannot_open);
    }
    if (out == nullptr) {
        g_fileError = cogo_file_ok;
        return 1;
    }

    // Read gives "rc", write "rc+", write with create-anew "wc", append with read "ac+", and no
    // access flag "rc+". Write alone avoids 'w' because that would empty the file.
    char base = 'r';
    bool update = false;
    if (flags & cogo_file_append) {
        base = 'a';
        update = (flags & cogo_file_read) != 0;
    } else if (flags & cogo_file_write) {
        if (flags & cogo_file_create_anew)
            base = 'w';
        else
            update = true;
    } else if (!(flags & cogo_file_read)) {
        update = true;
    }
    if ((flags & cogo_file_read) && (flags & cogo_file_write))
        update = true;
    std::string mode(1, base);
    if (flags & cogo_file_binary)
        mode += 'b';
    mode += 'c';
    if (update)
        mode += '+';

    std::FILE* file = cogo_fopen(path, mode.c_str());
    if (file == nullptr)
        return Fail(cogo_file_cannot_open);
    g_fileError = cogo_file_ok;
    *out = file;
    return 1;
}

int cogo_file_exists(const char* path)
{
    return cogo_open_file(path, cogo_file_must_exist, nullptr);
}

int cogo_delete_file(const char* path)
{
    // The test has already set the error code: "missing" on this return, ok when the removal below
    // succeeds.
    if (!cogo_file_exists(path))
        return 0;
    if (!DeleteFileAt(CString(path)))
        return Fail(cogo_file_cannot_open);
    return 1;
}

void cogo_report_title(const char* text, std::FILE* file)
{
    if (text == nullptr || file == nullptr)
        return;
    static const char kRule[] = "-------------------------------"; // 31 dashes
    const char* lineFeed = std::strchr(text, '\n');
    // Only the first line feed splits the text: "A\nB" puts A between the rules and B below them,
    // and later line feeds stay in the tail.
    std::string framed = lineFeed != nullptr ? std::string(text, lineFeed) : std::string(text);
    std::fprintf(file, "\n%s\n %s\n%s\n", kRule, framed.c_str(), kRule);
    if (lineFeed != nullptr)
        std::fprintf(file, "%s\n", lineFeed + 1);
}
