/*
 * Gives fuzz targets a temporary folder for input files, silent message boxes and checks that
 * abort on a broken promise. The folder is made on the first request for a path and its name is
 * kept in one static string, which the exit handler uses to remove it. Trouble with the folder or
 * with writing an input exits with status 2, while a finding aborts, so the two can be told apart.
 */
#include "FuzzSupport.h"

#include "platform/base/MessageBox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kwfuzz {

namespace {

std::string& Folder()
{
    static std::string folder;
    return folder;
}

void RemoveFolder()
{
    // Errors are dropped, as nothing useful can be done with them during exit.
    std::error_code ignored;
    if (!Folder().empty())
        std::filesystem::remove_all(Folder(), ignored);
}

const std::string& MakeFolder()
{
    std::string& folder = Folder();
    if (!folder.empty())
        return folder;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kwfuzz-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "kwfuzz: cannot make a temporary folder from %s: %s\n", pattern.c_str(),
            std::strerror(errno));
        std::exit(2);
    }
    folder = pattern;
    // The static string was built before this registration, so the handler runs before the string
    // is destroyed.
    std::atexit(RemoveFolder);
    return folder;
}

bool ReadAll(const std::string& path, std::string& out)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            // Zero is the end of the file; a negative count is a failed read.
            return n == 0;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace

void QuietMessageBoxes()
{
    SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDOK; });
    SetBeepHandler([](UINT) {});
}

std::string TempPath(const char* name)
{
    return MakeFolder() + "/" + name;
}

std::string WriteInput(const char* name, const uint8_t* data, size_t size)
{
    std::string path = TempPath(name);
    // Written by plain system calls, never by the code under test.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "kwfuzz: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(2);
    }
    size_t done = 0;
    // One write may take only part of the data, so the loop goes on from done. Empty input skips
    // it and leaves an empty file.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::fprintf(stderr, "kwfuzz: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            std::exit(2);
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

void RemoveTemp(const char* name)
{
    ::unlink(TempPath(name).c_str());
}

void Fail(const char* what)
{
    std::fprintf(stderr, "kwfuzz: %s\n", what);
    // abort does not run exit handlers, so the folder and its input stay on disk.
    std::abort();
}

void ExpectFileUnchanged(const std::string& path, const uint8_t* data, size_t size)
{
    std::string now;
    if (!ReadAll(path, now))
        Fail("the reader removed the file it read");
    // The size test keeps memcmp away from a data pointer that may be null for empty input.
    if (now.size() != size || (size != 0 && std::memcmp(now.data(), data, size) != 0))
        Fail("the reader changed the file it read");
}

std::string AsText(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    // The input has no terminating NUL of its own, so the scan is bounded by size.
    return std::string(text, ::strnlen(text, size));
}

} // namespace kwfuzz
