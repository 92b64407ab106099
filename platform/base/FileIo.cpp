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

FileFaultHook g_pathHook = nullptr;
FileOpFaultHook g_opHook = nullptr;

bool WriteRange(int fd, const char* p, size_t left, long long offset)
{
    while (left > 0) {
        ssize_t n = offset < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

} // namespace

void SetFileFaultHook(FileFaultHook hook) { g_pathHook = hook; }

void SetFileOpFaultHook(FileOpFaultHook hook) { g_opHook = hook; }

FileOpFault FileOpFaultFor(FileOp op, const std::string& osPath)
{
    if (op == FileOp::Write && g_pathHook != nullptr && g_pathHook(osPath))
        return FileOpFault { ENOSPC, false };
    return g_opHook != nullptr ? g_opHook(op, osPath) : FileOpFault {};
}

namespace file_op {

bool Write(int fd, const char* bytes, size_t len, long long offset, const std::string& osPath)
{
    const FileOpFault fault = FileOpFaultFor(FileOp::Write, osPath);
    if (fault.error != 0) {
        // The half that fitted is really written, as a disk that filled
        // part way leaves it.
        if (fault.half)
            WriteRange(fd, bytes, len / 2, offset);
        errno = fault.error;
        return false;
    }
    return WriteRange(fd, bytes, len, offset);
}

bool Sync(int fd, const std::string& osPath, bool dataOnly)
{
    const FileOpFault fault = FileOpFaultFor(FileOp::Sync, osPath);
    if (fault.error != 0) {
        errno = fault.error;
        return false;
    }
    return (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
}

bool Truncate(int fd, long long length, const std::string& osPath)
{
    const FileOpFault fault = FileOpFaultFor(FileOp::Truncate, osPath);
    if (fault.error != 0) {
        errno = fault.error;
        return false;
    }
    return ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool Close(int fd, const std::string& osPath)
{
    const FileOpFault fault = FileOpFaultFor(FileOp::Close, osPath);
    // The descriptor goes whatever the answer (as the system's close lets
    // go of it even when it reports an error).
    const bool closed = ::close(fd) == 0;
    if (fault.error != 0) {
        errno = fault.error;
        return false;
    }
    return closed;
}

bool Rename(const std::string& from, const std::string& to)
{
    const FileOpFault fault = FileOpFaultFor(FileOp::Rename, to);
    if (fault.error != 0) {
        errno = fault.error;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace file_op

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
    bool existed = ::access(os.c_str(), F_OK) == 0;
    int fd = ::open(os.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat before {};
    const bool measured = ::fstat(fd, &before) == 0;
    const bool ok = file_op::Write(fd, content.data(), content.size(), -1, os) && file_op::Sync(fd, os);
    const int err = errno;
    if (!ok) {
        // A disk that filled part way leaves the bytes that fitted: taken
        // off again, so that the file ends where its last whole piece ended
        // and the next append does not run into a torn one.
        struct stat after {};
        if (measured && ::fstat(fd, &after) == 0 && after.st_size > before.st_size
            && file_op::Truncate(fd, before.st_size, os))
            file_op::Sync(fd, os);
        file_op::Close(fd, os);
        errno = err; // why the bytes did not go, for the caller's message
        return false;
    }
    // The bytes are on the disk: a close that reports an error now cannot
    // take them back, so the append stands (a caller told otherwise would
    // say a record is not kept that the file holds).
    file_op::Close(fd, os);
    if (!existed)
        AtomicFileWriter::SyncFolderOf(os);
    return true;
}
