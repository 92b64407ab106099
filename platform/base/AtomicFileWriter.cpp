#include "AtomicFileWriter.h"

#include "FileIo.h"
#include "PathUtil.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pattern's tail: mkstemp puts six letters or digits in place of XXXXXX.
constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempLetters = 6;

// The coarse clock is the one file times are taken from: a file made just
// after the start never reads as older than it.
timespec Now()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Taken when the program starts: a temporary file changed before this is no
// save of this process, and none under way in another (those are written to
// as they go).
const timespec g_processStart = Now();

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool IsTemporaryOf(const char* entry, const std::string& base)
{
    const size_t mark = std::strlen(kTempMark);
    if (std::strncmp(entry, base.c_str(), base.size()) != 0
        || std::strncmp(entry + base.size(), kTempMark, mark) != 0)
        return false;
    const char* letters = entry + base.size() + mark;
    if (std::strlen(letters) != kTempLetters)
        return false;
    for (const char* p = letters; *p != '\0'; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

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
    const uid_t owner = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, base))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != owner || !Before(st.st_mtim, g_processStart))
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool AtomicFileWriter::Open(const CString& path, FileReaders readers)
{
    Abandon();
    m_target = OsPath(path);
    m_failed = false;
    m_written = 0;
    if (FileFaultInjected(m_target))
        return false;
    m_temp = m_target + ".tmp-XXXXXX";
    m_fd = ::mkstemp(m_temp.data());
    if (m_fd < 0)
        return false;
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
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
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
    bool ok = !m_failed && ::fsync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok || ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        ::unlink(m_temp.c_str());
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
    ::close(m_fd);
    ::unlink(m_temp.c_str());
    m_fd = -1;
}
