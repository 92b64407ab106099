#include "AtomicFileWriter.h"

#include "FileIo.h"
#include "PathUtil.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pattern's tail: mkstemp puts six letters or digits in place of XXXXXX.
constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempLetters = 6;

// The name ends in the writer's mark and six letters or digits.
bool HasTemporaryTail(const char* entry, size_t length)
{
    const size_t mark = std::strlen(kTempMark);
    if (length < mark + kTempLetters || std::strncmp(entry + length - kTempLetters - mark, kTempMark, mark) != 0)
        return false;
    const char* letters = entry + length - kTempLetters;
    for (const char* p = letters; *p != '\0'; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool IsTemporaryOf(const char* entry, const std::string& base)
{
    const size_t length = std::strlen(entry);
    return length == base.size() + std::strlen(kTempMark) + kTempLetters
        && std::strncmp(entry, base.c_str(), base.size()) == 0 && HasTemporaryTail(entry, length);
}

// Why the last save of this thread that failed did so, and which file it
// was to write.
struct SaveFailure {
    std::string target;
    int error = 0;
};

SaveFailure& LastFailure()
{
    thread_local SaveFailure failure;
    return failure;
}

} // namespace

void AtomicFileWriter::NoteFailure()
{
    LastFailure() = SaveFailure { m_target, errno };
}

CString UnsavedFileText(const CString& path)
{
    CString text = path + " could not be written";
    const SaveFailure& failure = LastFailure();
    if (failure.error != 0 && failure.target == OsPath(path))
        text += CString(": ") + std::strerror(failure.error);
    struct stat st {};
    if (::stat(OsPath(path).c_str(), &st) == 0)
        text += ". The file holds what it held before the save.";
    else
        text += ". No file was made.";
    return text;
}

bool AtomicFileWriter::IsTemporaryName(const std::string& name, const std::string& prefix)
{
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0
        && HasTemporaryTail(name.c_str(), name.size());
}

bool AtomicFileWriter::RemoveIfAbandoned(int folderFd, const char* name)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    // The lock is held while the file goes, so a writer that takes it after
    // finds its file unlinked and makes another.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlinkat(folderFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

void AtomicFileWriter::SyncFolderOf(const std::string& os)
{
    auto slash = os.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : os.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    Abandon();
}

void AtomicFileWriter::RemoveStaleTemporaries(const std::string& os)
{
    auto slash = os.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : os.substr(0, slash));
    std::string base = slash == std::string::npos ? os : os.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryOf(entry->d_name, base))
            RemoveIfAbandoned(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
}

bool AtomicFileWriter::Open(const CString& path, FileReaders readers)
{
    Abandon();
    m_target = OsPath(path);
    m_failed = false;
    // A reason kept from an earlier save of this file is no longer this
    // save's.
    if (LastFailure().target == m_target)
        LastFailure() = SaveFailure {};
    m_written = 0;
    // A whole save asks once whether its bytes may go, as it starts; a
    // write that fills the disk half way is met by its first piece.
    const FileOpFault fault = FileOpFaultFor(FileOp::Write, m_target);
    m_faultError = fault.error;
    m_faultHalf = fault.half;
    if (m_faultError != 0 && !m_faultHalf) {
        errno = m_faultError;
        NoteFailure();
        return false;
    }
    // Held until the rename, so that no other save takes this file for an
    // abandoned one; a file another save removed before the lock was taken
    // is given up for a new one.
    for (int attempt = 0; attempt < 8 && m_fd < 0; ++attempt) {
        m_temp = m_target + ".tmp-XXXXXX";
        m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
        if (m_fd < 0) {
            NoteFailure();
            return false;
        }
        struct stat own {};
        if (::flock(m_fd, LOCK_EX) != 0 || ::fstat(m_fd, &own) != 0 || own.st_nlink == 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    if (m_fd < 0) {
        NoteFailure();
        return false;
    }
    // mkstemp makes the file readable by its owner alone; it is opened up
    // only as far as asked. The permissions of the file being replaced are
    // kept (a settings file that holds secrets stays private).
    struct stat st {};
    const bool replacing = ::stat(m_target.c_str(), &st) == 0;
    mode_t mode = replacing ? st.st_mode & 07777 : 0644;
    if (readers == FileReaders::OwnerOnly)
        mode = replacing ? st.st_mode & 0700 : 0600;
    ::fchmod(m_fd, mode);
    return true;
}

bool AtomicFileWriter::Append(std::string_view bytes)
{
    if (m_fd < 0 || m_failed)
        return false;
    if (m_faultError != 0) {
        const ssize_t half = ::write(m_fd, bytes.data(), bytes.size() / 2);
        (void)half;
        errno = m_faultError;
        m_failed = true;
        NoteFailure();
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
            NoteFailure();
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Start writing the piece back now; Commit's sync then waits only for
    // what is still under way.
    if (!bytes.empty())
        ::sync_file_range(m_fd, m_written, static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
    m_written += static_cast<long long>(bytes.size());
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return false;
    // Renamed while still held (closing lets go of the lock).
    bool ok = !m_failed && file_op::Sync(m_fd, m_target) && file_op::Rename(m_temp, m_target);
    const int err = errno;
    if (!ok)
        ::unlink(m_temp.c_str());
    // Once renamed the synced file is in place: a close that reports an
    // error then changes nothing of it.
    file_op::Close(m_fd, m_target);
    m_fd = -1;
    if (!ok) {
        errno = err; // why, for the caller's message
        if (!m_failed)
            NoteFailure();
        return false;
    }
    SyncFolderOf(m_target);
    RemoveStaleTemporaries(m_target);
    return true;
}

void AtomicFileWriter::Abandon()
{
    if (m_fd < 0)
        return;
    ::unlink(m_temp.c_str());
    ::close(m_fd);
    m_fd = -1;
}
