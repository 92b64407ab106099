#include "AtomicFileWriter.h"

#include "FileIo.h"
#include "PathUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool AtomicFileWriter::Open(const CString& path)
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
    // Keep the permissions of the file being replaced (a settings file that
    // holds secrets stays private).
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(m_target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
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
