#include "FileIo.h"

#include "AtomicFileWriter.h"
#include "PathUtil.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileFaultHook g_faultHook = nullptr;

bool Faulted(const std::string& os)
{
    return g_faultHook != nullptr && g_faultHook(os);
}

bool WriteAll(int fd, std::string_view content)
{
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void SetFileFaultHook(FileFaultHook hook) { g_faultHook = hook; }

bool FileFaultInjected(const std::string& osPath)
{
    return Faulted(osPath);
}

bool ReadWholeFile(const CString& path, std::string& content)
{
    content.clear();
    int fd = ::open(OsPath(path).c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteFileAtomic(const CString& path, std::string_view content, FileReaders readers)
{
    AtomicFileWriter file;
    return file.Open(path, readers) && file.Append(content) && file.Commit();
}

bool AppendFileDurable(const CString& path, std::string_view content)
{
    std::string os = OsPath(path);
    if (Faulted(os)) {
        errno = ENOSPC;
        return false;
    }
    bool existed = ::access(os.c_str(), F_OK) == 0;
    int fd = ::open(os.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat before {};
    const bool measured = ::fstat(fd, &before) == 0;
    bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
    const int err = errno;
    if (!ok && measured) {
        // A disk that filled part way leaves the bytes that fitted: taken
        // off again, so that the file ends where its last whole piece ended
        // and the next append does not run into a torn one.
        struct stat after {};
        if (::fstat(fd, &after) == 0 && after.st_size > before.st_size && ::ftruncate(fd, before.st_size) == 0)
            ::fsync(fd);
    }
    ok = (::close(fd) == 0) && ok;
    if (!ok && err != 0)
        errno = err; // why the bytes did not go, for the caller's message
    if (ok && !existed)
        AtomicFileWriter::SyncFolderOf(os);
    return ok;
}
