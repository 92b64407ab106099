/*
 * Drives a serial line through a terminal device: it maps port numbers to device paths, opens a
 * device for exclusive use, sets it to raw mode and moves bytes without blocking in read or write.
 * A port is opened first and then configured, since Configure sets the read mode that Read
 * expects. A reading thread alternates WaitReadable and Read, and Interrupt ends its wait through
 * an eventfd that outlives each open and close. The descriptor is shared by all these calls, with
 * -1 meaning closed, and Write and Close exclude each other through one lock.
 */
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::mutex& PathMutex()
{
    static std::mutex m;
    return m;
}

// Holds only the paths that were set explicitly. Callers must hold PathMutex while they use the
// returned reference.
std::map<int, CString>& Paths()
{
    static std::map<int, CString> paths;
    return paths;
}

// B0 doubles as the mark for an unsupported rate. It must not reach the device, where B0 means
// hang up, so Configure and IsBaudRateSupported both test for it.
speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B0;
    }
}

tcflag_t SizeOf(int bits)
{
    switch (bits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

bool IsBaudRateSupported(int baud)
{
    return SpeedOf(baud) != B0;
}

CString ComDevicePath(int portNumber)
{
    {
        std::lock_guard<std::mutex> lock(PathMutex());
        auto it = Paths().find(portNumber);
        if (it != Paths().end())
            return it->second;
    }
    CString path;
    // Ports count from 1 and the device names from 0, so port 1 is /dev/ttyS0 unless a path was
    // set for it.
    path.Format("/dev/ttyS%d", portNumber - 1);
    return path;
}

void SetComDevicePath(int portNumber, const CString& path)
{
    std::lock_guard<std::mutex> lock(PathMutex());
    // An empty path removes the entry, which brings back the default name from ComDevicePath.
    if (path.IsEmpty())
        Paths().erase(portNumber);
    else
        Paths()[portNumber] = path;
}

bool IsComDevicePathAllowed(const CString& path)
{
    const std::string text = path.c_str();
    if (text.rfind("/dev/", 0) != 0)
        return false;
    // Unsigned, because a signed char would make bytes from 0x80 up negative and reject them as
    // control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    // Every part after "/dev" is a name: no ".", "..", and not empty at the
    // end ("/dev/" alone names the folder).
    size_t start = 5;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return !part.empty();
        start = slash + 1;
    }
}

SerialPort::SerialPort()
{
    // Non-blocking is essential: the loops that drain this counter end only when a read fails for
    // want of a value.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SerialPort::~SerialPort()
{
    Close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

SerialPort::OpenResult SerialPort::Open(const CString& devicePath)
{
    if (m_fd >= 0)
        return InUse;
    // O_NOCTTY stops the line from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier.
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Missing : (errno == EBUSY ? InUse : Failed);
    if (!isatty(fd)) {
        ::close(fd);
        return Failed;
    }
    // The lock turns away other programs that also use flock; TIOCEXCL then makes later opens fail
    // with EBUSY, reported above as InUse. m_fd is set only after these steps, so a failed Open
    // leaves the port closed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return InUse;
    }
    ioctl(fd, TIOCEXCL);
    m_fd = fd;
    // A wake-up left from an earlier use must not end the first wait.
    uint64_t drop;
    while (::read(m_wakeFd, &drop, sizeof drop) > 0) {
    }
    return Opened;
}

void SerialPort::Close()
{
    // Waits for a running Write, so the descriptor is not closed under it. The exchange lets only
    // one caller go on to close it.
    std::lock_guard<std::mutex> lock(m_writeLock);
    const int fd = m_fd.exchange(-1);
    if (fd < 0)
        return;
    ioctl(fd, TIOCNXCL);
    flock(fd, LOCK_UN);
    ::close(fd);
}

bool SerialPort::Configure(const SerialLineSettings& s, bool keepLineControl)
{
    if (m_fd < 0)
        return false;
    termios tio {};
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    tcflag_t inputParityCheck = tio.c_iflag & INPCK;
    // Bytes pass as they are in both directions: no line editing, echo,
    // translation or signals.
    cfmakeraw(&tio);
    tio.c_iflag |= inputParityCheck;
    tio.c_cflag |= CLOCAL | CREAD;
    // The size is a bit field, so it must be cleared before a new value is combined in. PARODD is
    // cleared too, or even parity would stay odd on a line that was odd before.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= SizeOf(s.dataBits);
    if (s.parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (s.parity == 2)
        tio.c_cflag |= PARENB;
    if (s.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    if (!keepLineControl) {
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (s.handshake)
            tio.c_cflag |= CRTSCTS;
        else
            tio.c_cflag &= ~CRTSCTS;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t speed = SpeedOf(s.baudRate);
    // Tested before tcsetattr, so an unsupported rate leaves the device's settings as they were.
    if (speed == B0)
        return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return false;
    if (!keepLineControl) {
        // With handshake on, RTS belongs to the driver's flow control and is not raised here.
        int lines = TIOCM_DTR | (s.handshake ? 0 : TIOCM_RTS);
        // A device without modem lines (a pseudo-terminal) refuses this;
        // that is no fault of the line settings.
        ioctl(m_fd, TIOCMBIS, &lines);
    }
    return true;
}

bool SerialPort::Purge()
{
    if (m_fd < 0)
        return false;
    return tcflush(m_fd, TCOFLUSH) == 0 && tcflush(m_fd, TCIFLUSH) == 0;
}

bool SerialPort::DropInput()
{
    const int fd = m_fd.load();
    return fd >= 0 && tcflush(fd, TCIFLUSH) == 0;
}

bool SerialPort::SetBreak(bool on)
{
    if (m_fd < 0)
        return false;
    return ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

bool SerialPort::Write(const void* bytes, size_t length, int timeoutMs)
{
    std::lock_guard<std::mutex> lock(m_writeLock);
    if (m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(bytes);
    int waited = 0;
    while (length > 0) {
        ssize_t n = ::write(m_fd, p, length);
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        // The wait is counted in rounds of 50 and not by the clock: a timeout of 120 allows three
        // polls, at 0, 50 and 100, and gives up at 150. Progress does not reset the count.
        if (waited >= timeoutMs)
            return false;
        pollfd pfd { m_fd, POLLOUT, 0 };
        int slice = 50;
        if (poll(&pfd, 1, slice) < 0 && errno != EINTR)
            return false;
        if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
        waited += slice;
    }
    return true;
}

SerialPort::ReadState SerialPort::Read(void* buffer, size_t capacity, size_t* count)
{
    *count = 0;
    // One copy serves the whole call, since another thread may close the port meanwhile.
    const int fd = m_fd.load();
    if (fd < 0)
        return Dead;
    ssize_t n = ::read(fd, buffer, capacity);
    if (n > 0) {
        *count = static_cast<size_t>(n);
        return GotBytes;
    }
    if (n == 0) {
        // The line is raw with no minimum count, so a read that finds
        // nothing gives 0 on a live port too: input dropped by another
        // thread after the wait saw it. Only a hung-up line (a pulled USB
        // adapter) is gone.
        pollfd pfd { fd, 0, 0 };
        if (poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return Dead;
        return NoBytes;
    }
    if (errno == EAGAIN || errno == EINTR)
        return NoBytes;
    if (errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF)
        return Dead;
    return Error;
}

SerialPort::WaitResult SerialPort::WaitReadable(int timeoutMs)
{
    // poll ignores a negative descriptor, so on a closed port this still waits for a wake-up or
    // the timeout.
    pollfd pfd[2] = { { m_fd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
    int r = poll(pfd, 2, timeoutMs);
    if (r <= 0)
        return TimedOut;
    // A wake-up wins over waiting data, which stays in the device for the next call. Draining
    // resets the counter, so several Interrupt calls made before it end just one wait.
    if (pfd[1].revents & POLLIN) {
        uint64_t drop;
        while (::read(m_wakeFd, &drop, sizeof drop) > 0) {
        }
        return Interrupted;
    }
    // Tested before the hang-up flags so that bytes which arrived before the line dropped are
    // still read.
    if (pfd[0].revents & POLLIN)
        return Readable;
    if (pfd[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        return HungUp;
    return TimedOut;
}

void SerialPort::Interrupt()
{
    // The value is added to the eventfd's counter, so an interrupt sent while nobody waits is kept
    // for the next WaitReadable, unless Open drains it first.
    uint64_t one = 1;
    ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
    (void)ignored;
}
