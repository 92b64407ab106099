/*
 * Opens a descriptor according to Windows mode letters and wraps it in a stdio stream. ParseMode
 * reads the letters, cogo_fopen turns them into open flags, and a binary file then goes straight
 * to fdopen. A text file gets a heap-allocated TextFile as its fopencookie cookie, and stdio
 * reaches it through the four Text functions whenever it fills, flushes, seeks or closes. That
 * object owns the descriptor until Close, which ends both.
 */
#include "foundation/cogo_fopen.h"

#include "platform/base/PathUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kCtrlZ = 0x1A;

struct OpenMode {
    char base = 0; // 'r', 'w' or 'a'
    bool update = false;
    bool binary = false;
    bool commit = false;
};

// The base letter must come first; the rest may stand in any order, so "rb+" and "r+b" mean the
// same. Of 'b' and 't' the last one wins.
bool ParseMode(const char* mode, OpenMode& out)
{
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return false;
    out.base = mode[0];
    for (const char* p = mode + 1; *p != '\0'; ++p) {
        switch (*p) {
        case '+':
            out.update = true;
            break;
        case 'b':
            out.binary = true;
            break;
        case 't':
            out.binary = false;
            break;
        case 'c':
            out.commit = true;
            break;
        default:
            break;
        }
    }
    return true;
}

// A single write may take only part of the data, so the loop goes on from where it stopped. On
// failure some bytes may already be in the file.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A text-mode stream: the translation sits between stdio's buffer and the
// file descriptor.
class TextFile {
public:
    explicit TextFile(int fd)
        : m_fd(fd)
    {
    }

    // Returns what it has once the buffer runs dry instead of reading again, so a short count is
    // normal. 0 means the end of the file or a Ctrl-Z, which holds until a seek; -1 is an error
    // with nothing delivered.
    ssize_t Read(char* out, size_t size)
    {
        size_t produced = 0;
        while (produced < size && !m_atCtrlZ) {
            if (m_pos == m_len) {
                if (produced > 0)
                    break;
                if (!Fill(0))
                    return produced > 0 ? static_cast<ssize_t>(produced) : (m_error ? -1 : 0);
            }
            char c = m_raw[m_pos];
            if (c == kCtrlZ) {
                m_atCtrlZ = true;
                break;
            }
            if (c == '\r') {
                if (m_pos + 1 == m_len) {
                    // The pair may straddle two reads: keep the carriage
                    // return and look at the byte after it.
                    m_raw[0] = '\r';
                    m_pos = 0;
                    m_len = 1;
                    // With "A\r" in one read and "\nB" in the next, the kept carriage return meets
                    // its line feed and A, line feed, B come out. At the end of the file it is
                    // delivered as it stands; on an error it stays buffered.
                    if (!Fill(1)) {
                        if (m_error)
                            return produced > 0 ? static_cast<ssize_t>(produced) : -1;
                        out[produced++] = '\r';
                        m_pos = m_len = 0;
                        continue;
                    }
                }
                if (m_raw[m_pos + 1] == '\n') {
                    out[produced++] = '\n';
                    m_pos += 2;
                    continue;
                }
            }
            out[produced++] = c;
            ++m_pos;
        }
        return static_cast<ssize_t>(produced);
    }

    // m_lastWasCr outlives the call, so a pair split between two flushes gets no second carriage
    // return. "a\nb\r\n" is 5 characters and reaches the disk as 6 bytes, yet 5 is returned,
    // because stdio counts its own characters.
    ssize_t Write(const char* data, size_t size)
    {
        std::string disk;
        disk.reserve(size + size / 8 + 2);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n' && !m_lastWasCr)
                disk += '\r';
            disk += data[i];
            m_lastWasCr = data[i] == '\r';
        }
        if (!WriteAll(m_fd, disk.data(), disk.size()))
            return 0; // stdio takes 0 as a write error
        return static_cast<ssize_t>(size);
    }

    int Seek(off64_t* offset, int whence)
    {
        off64_t target = *offset;
        if (whence == SEEK_CUR) {
            // The descriptor is ahead of the reader by what is still
            // buffered here.
            off64_t now = ::lseek(m_fd, 0, SEEK_CUR);
            if (now < 0)
                return -1;
            // With the descriptor at 4096 and 100 of 4096 buffered bytes consumed, an offset of 0
            // gives 4096 - 3996 = 100.
            target = now - static_cast<off64_t>(m_len - m_pos) + *offset;
            whence = SEEK_SET;
        }
        off64_t result = ::lseek(m_fd, target, whence);
        if (result < 0)
            return -1;
        // Buffered bytes belong to the old position. They are dropped only after lseek succeeds,
        // so a failed seek leaves reading undisturbed.
        m_pos = m_len = 0;
        m_atCtrlZ = false;
        m_lastWasCr = false;
        *offset = result;
        return 0;
    }

    // The object deletes itself, so it must come from new and must not be touched afterwards.
    int Close()
    {
        int rc = ::close(m_fd);
        delete this;
        return rc;
    }

private:
    // Reads more bytes behind the first `keep` bytes of the buffer; false at
    // the end of the file or on an error (m_error).
    bool Fill(size_t keep)
    {
        for (;;) {
            ssize_t n = ::read(m_fd, m_raw + keep, sizeof m_raw - keep);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0;
                return false;
            }
            m_pos = 0;
            m_len = keep + static_cast<size_t>(n);
            return true;
        }
    }

    int m_fd;
    char m_raw[4096];
    size_t m_pos = 0;
    size_t m_len = 0;
    bool m_atCtrlZ = false;
    bool m_error = false;
    bool m_lastWasCr = false;
};

ssize_t TextRead(void* cookie, char* buf, size_t size)
{
    return static_cast<TextFile*>(cookie)->Read(buf, size);
}

ssize_t TextWrite(void* cookie, const char* buf, size_t size)
{
    return static_cast<TextFile*>(cookie)->Write(buf, size);
}

int TextSeek(void* cookie, off64_t* offset, int whence)
{
    return static_cast<TextFile*>(cookie)->Seek(offset, whence);
}

int TextClose(void* cookie)
{
    return static_cast<TextFile*>(cookie)->Close();
}

} // namespace

std::FILE* cogo_fopen(const char* path, const char* mode)
{
    OpenMode m;
    if (path == nullptr || *path == '\0' || !ParseMode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    int flags = O_CLOEXEC;
    switch (m.base) {
    case 'r':
        flags |= m.update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags |= (m.update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    default:
        flags |= (m.update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    }
    bool writes = m.base != 'r' || m.update;
    // Every write that a flush makes reaches the disk before it returns.
    if (m.commit && writes)
        flags |= O_DSYNC;

    int fd = ::open(OsPath(path).c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st { };
    // Opening a folder for reading succeeds on Linux, so the type has to be tested on the
    // descriptor.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }

    // Without update the second character ends the string. The 'b' is left out because it makes no
    // difference to fdopen on Linux.
    char stdioMode[3] = { m.base, m.update ? '+' : '\0', '\0' };
    std::FILE* file = nullptr;
    if (m.binary) {
        file = ::fdopen(fd, stdioMode);
    } else {
        auto* text = new TextFile(fd);
        file = ::fopencookie(
            text, stdioMode, cookie_io_functions_t { TextRead, TextWrite, TextSeek, TextClose });
        if (file == nullptr) {
            // Closing may change errno, so the cause of the failure is saved around it.
            int saved = errno;
            text->Close(); // closes fd and frees the cookie
            errno = saved;
            return nullptr;
        }
        return file;
    }
    if (file == nullptr) {
        int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return file;
}
