/*
 * Turns serial messages into masked, timed text lines and appends them to a file, buffering them
 * so that the disk is touched rarely. Line opens the file on demand through StartLocked, renders
 * the message and adds it to m_pending; FlushLocked empties that buffer from Line, Tick, Close or
 * when the setting turns the trace off. The methods that take m_lock hand over to the ones ending
 * in Locked, which expect it held. Secrets have to be registered before the line that carries
 * them, because masking happens when a line is buffered.
 */
#include "gnss/SerialTrace.h"

#include "foundation/LoadStr.h"
#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char kMask[] = "****";
// Kept lines are written once a second, or sooner when this many bytes wait.
constexpr uint64_t kTraceFlushEveryMs = 1000;
constexpr size_t kTraceFlushBytes = 64 * 1024;

CString BuildDate()
{
    // __DATE__ is "Mmm dd yyyy".
    static const char* const kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
        "Nov", "Dec" };
    const char* d = __DATE__;
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(d, kMonths[i], 3) == 0)
            month = i + 1;
    CString s;
    // For "Jul  4 2025" the year is read at offset 7 and the day at offset 4; atoi skips the blank
    // that pads a one-digit day, giving 2025-07-04.
    s.Format("%d-%02d-%02d", std::atoi(d + 7), month, std::atoi(d + 4));
    return s;
}

CString ProductText()
{
    CString s;
    s.Format("%s v%s (%s)", LoadStr(21958, "Kestrelwick").c_str(), KW_PROGRAM_VERSION, BuildDate().c_str());
    return s;
}

// write may take only part of the text, so the loop goes on from where it stopped. An error ends
// it, and the rest of the text is dropped without a report to the caller.
void WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t n = text.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

} // namespace

SerialTrace::SerialTrace()
    : m_traceMutex(NamedMutex::Open("MutexForTrace"))
{
}

SerialTrace::~SerialTrace()
{
    Close();
}

void SerialTrace::SetPath(const CString& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_path = path;
}

CString SerialTrace::GetPath() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_path;
}

void SerialTrace::SetPortSettings(int portNumber, int baudRate, int dataBits, int parity, int stopBits)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_port = portNumber;
    m_baud = baudRate;
    m_dataBits = dataBits;
    m_parity = parity;
    m_stopBits = stopBits;
}

void SerialTrace::AddSecret(const CString& text)
{
    // An empty secret would match at every position in Render, whose replacement loop would then
    // never end.
    if (text.IsEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    std::string s(text.c_str(), static_cast<size_t>(text.GetLength()));
    if (std::find(m_secrets.begin(), m_secrets.end(), s) == m_secrets.end())
        m_secrets.push_back(s);
    // The longest first, so that a secret inside another is not left half.
    std::sort(m_secrets.begin(), m_secrets.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void SerialTrace::SetMasked(bool masked)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_masked = masked;
}

void SerialTrace::ClearSecrets()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_secrets.clear();
}

int SerialTrace::TraceLogSetting()
{
    CKestrelwickApp* app = GetApp();
    // Without an application the setting reads as 0, which StartLocked treats as switched off.
    return app ? app->GetTraceLog() : 0;
}

// Takes no lock itself: StartLocked calls it with m_lock held, and std::mutex cannot be locked
// twice by one thread.
CString SerialTrace::Header() const
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char parity = m_parity == 1 ? 'O' : (m_parity == 2 ? 'E' : 'N');
    CString s;
    s.Format("** TRACE STARTED %d-%02d-%02d %02d:%02d ** COM%d-%d-%d-%c-%d ** %s **", t.wYear, t.wMonth, t.wDay,
        t.wHour, t.wMinute, m_port, m_baud, m_dataBits, parity, m_stopBits, ProductText().c_str());
    return s;
}

int SerialTrace::Start(bool portOpen)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return StartLocked(portOpen);
}

// Needs m_lock held. Line calls it for each message, so a changed setting takes effect at the next
// one.
int SerialTrace::StartLocked(bool portOpen)
{
    int setting = TraceLogSetting();
    if (setting == 0) {
        if (m_fd >= 0) {
            // The kept lines go out first, while the descriptor is still valid.
            FlushLocked(TickCountMs());
            ::close(m_fd);
            m_fd = -1;
        }
        return 0;
    }
    if (setting != 1)
        return 0;
    NamedMutexLock guard(m_traceMutex.get(), 100);
    if (!guard.IsHeld())
        return 0;
    if (m_fd >= 0)
        return 1;
    if (m_path.IsEmpty() || !portOpen)
        return 0;
    int fd = ::open(OsPath(m_path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    // A trace made before by an older version may be readable by others:
    // it holds what was exchanged with the receiver, so it is the user's.
    ::fchmod(fd, 0600);
    m_fd = fd;
    std::string header(Header().c_str());
    header += "\r\n";
    WriteAll(m_fd, header);
    fdatasync(m_fd);
    // The first line's seconds count from the header.
    m_lastTick = TickCountMs();
    return 1;
}

void SerialTrace::Line(const char* direction, const char* bytes, size_t length, bool portOpen)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (StartLocked(portOpen) != 1)
        return;
    uint64_t now = TickCountMs();
    double seconds = static_cast<double>(now - m_lastTick) / 1000.0;
    m_lastTick = now;
    // The cap keeps the field at six characters: 1.5 s prints as "01.500", and 150 s as "99.999".
    if (seconds > 99.999)
        seconds = 99.999;
    char head[32];
    std::snprintf(head, sizeof head, "%s:%06.3f:", direction, seconds);
    m_pending += head;
    m_pending += m_masked ? std::string("****") : Render(bytes, length);
    m_pending += "\r\n";
    if (now - m_lastFlush >= kTraceFlushEveryMs || m_pending.size() >= kTraceFlushBytes)
        FlushLocked(now);
}

void SerialTrace::FlushLocked(uint64_t now)
{
    // The time is noted even when nothing is written, so the one-second wait restarts at each
    // call.
    m_lastFlush = now;
    if (m_fd < 0 || m_pending.empty())
        return;
    WriteAll(m_fd, m_pending);
    fdatasync(m_fd);
    m_pending.clear();
}

void SerialTrace::Tick()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pending.empty())
        return;
    const uint64_t now = TickCountMs();
    if (now - m_lastFlush >= kTraceFlushEveryMs)
        FlushLocked(now);
}

void SerialTrace::Close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Must come before the close, since FlushLocked writes nothing without a descriptor. The path
    // and secrets stay, so a later Line can open the file again under a new header.
    FlushLocked(TickCountMs());
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool SerialTrace::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fd >= 0;
}

std::string SerialTrace::Render(const char* bytes, size_t length) const
{
    // Masking works on the whole message, before anything is cut, so that
    // no part of a secret survives at the 2000-character limit.
    std::string text(bytes, strnlen(bytes, length));
    for (const std::string& secret : m_secrets) {
        size_t at = 0;
        while ((at = text.find(secret, at)) != std::string::npos) {
            text.replace(at, secret.size(), kMask);
            // Steps over the mask just inserted, so a secret made of asterisks is not found in it
            // again and again.
            at += sizeof kMask - 1;
        }
    }
    std::string out;
    out.reserve(std::min<size_t>(text.size(), kMaxRendered));
    size_t read = 0;
    for (unsigned char b : text) {
        // Counts the bytes read after masking, including those dropped below, so 2000 unprintable
        // bytes use up the limit and give an empty text.
        if (read++ >= static_cast<size_t>(kMaxRendered))
            break;
        const char* token = nullptr;
        char one[2] = { static_cast<char>(b), 0 };
        if (b >= 0x20 && b <= 0x7E)
            token = one;
        else if (b == 0x06)
            token = "[ACK]";
        else if (b == 0x15)
            token = "[NAK]";
        if (token == nullptr)
            continue;
        size_t n = std::strlen(token);
        // With 1998 characters out, "[ACK]" would make 2003, so the text ends before it rather
        // than inside it.
        if (out.size() + n > static_cast<size_t>(kMaxRendered))
            break;
        out += token;
    }
    return out;
}
