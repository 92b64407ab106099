#include "platform/serial/tests/support/FakeSerialDevice.h"

#include <utility>
#include "platform/serial/tests/support/RawPty.h"

#include "platform/serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

int64_t RealMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

FakeSerialDevice::FakeSerialDevice()
{
    // The slave side is kept open so that the master side never sees a
    // hang-up while the program has the port closed, and to see what the
    // program has not read.
    std::string path;
    if (!OpenRawPty(m_master, m_slaveKeep, path))
        return;
    m_path = path.c_str();
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_thread = std::thread([this] { Run(); });
}

FakeSerialDevice::~FakeSerialDevice()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_wake >= 0)
        ::close(m_wake);
}

void FakeSerialDevice::RegisterAs(int portNumber)
{
    SetComDevicePath(portNumber, m_path);
}

void FakeSerialDevice::Wake()
{
    uint64_t one = 1;
    ssize_t ignored = ::write(m_wake, &one, sizeof one);
    (void)ignored;
}

void FakeSerialDevice::Answer(const std::string& command, const std::string& reply, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back(Rule { command, reply, delayMs });
}

void FakeSerialDevice::AnswerThenListenAt(const std::string& command, const std::string& reply, int baud)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back(Rule { command, reply, 0, baud });
}

void FakeSerialDevice::SetReplyShaper(ReplyShaper shaper)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shaper = std::move(shaper);
}

void FakeSerialDevice::Send(const std::string& bytes)
{
    Stream(bytes, 0);
}

void FakeSerialDevice::SendAsIs(const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Output out;
        out.bytes = AddNoise(bytes);
        out.dueMs = RealMs();
        m_outputs.push_back(std::move(out));
    }
    Wake();
}

void FakeSerialDevice::SendOnArrival(const std::string& trigger, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivals.push_back(Arrival { trigger, bytes, m_received.size() });
}

void FakeSerialDevice::CallOnArrival(const std::string& trigger, std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivals.push_back(Arrival { trigger, "", m_received.size(), std::move(call) });
}

void FakeSerialDevice::SendWithNextAnswer(const std::string& trigger, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_withAnswers.push_back(Arrival { trigger, bytes, m_received.size() });
}

void FakeSerialDevice::Stream(const std::string& bytes, int bytesPerSecond)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Output out;
        out.bytes = AddNoise(m_shaper ? m_shaper(m_received, bytes).value_or(bytes) : bytes);
        out.dueMs = RealMs();
        out.bytesPerSecond = bytesPerSecond;
        m_outputs.push_back(std::move(out));
    }
    Wake();
}

void FakeSerialDevice::SetNoise(int permille, unsigned seed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_noisePermille = permille;
    m_noiseState = seed == 0 ? 1 : seed;
}

void FakeSerialDevice::SetTruncateReplies(size_t maxBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_truncate = maxBytes;
}

void FakeSerialDevice::SetLineSpeed(int baud)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lineSpeed = baud;
}

void FakeSerialDevice::HangUp()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hangUpAsked = true;
    }
    Wake();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_hungUp; });
}

std::string FakeSerialDevice::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool FakeSerialDevice::WaitForReceived(const std::string& text, int timeoutMs) const
{
    return WaitForReceivedAfter(0, text, timeoutMs);
}

bool FakeSerialDevice::WaitForReceivedAfter(size_t from, const std::string& text, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return m_received.size() > from && m_received.find(text, from) != std::string::npos; });
}

bool FakeSerialDevice::WaitUntilTaken(int timeoutMs) const
{
    int64_t end = RealMs() + timeoutMs;
    for (;;) {
        bool pending;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pending = !m_outputs.empty();
        }
        int unread = 0;
        if (m_slaveKeep >= 0) {
            // What the device wrote reaches the program's side by a kernel
            // worker, later; until then the program's side counts none of
            // it. A poll there first hands it over.
            pollfd slave { m_slaveKeep, POLLIN, 0 };
            ::poll(&slave, 1, 0);
            ioctl(m_slaveKeep, FIONREAD, &unread);
        }
        if (!pending && unread == 0)
            return true;
        if (RealMs() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Called with the lock held.
std::string FakeSerialDevice::AddNoise(const std::string& bytes)
{
    if (m_noisePermille <= 0)
        return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    auto next = [&] {
        // xorshift32: repeatable noise for a given seed.
        m_noiseState ^= m_noiseState << 13;
        m_noiseState ^= m_noiseState >> 17;
        m_noiseState ^= m_noiseState << 5;
        return m_noiseState;
    };
    static const unsigned char kNasty[] = { 0x00, 0xFF, '\r', '\n' };
    for (char c : bytes) {
        out += c;
        if (static_cast<int>(next() % 1000) < m_noisePermille) {
            uint32_t r = next();
            out += static_cast<char>((r & 0x100) ? kNasty[r % 4] : static_cast<unsigned char>(r));
        }
    }
    return out;
}

// The pty pair shares one set of line settings, so the program's rate can
// be read on the side the fake keeps.
bool FakeSerialDevice::LineIsAt(int baud) const
{
    termios tio {};
    if (m_slaveKeep < 0 || tcgetattr(m_slaveKeep, &tio) != 0)
        return false;
    static const struct {
        int baud;
        speed_t code;
    } kRates[] = { { 4800, B4800 }, { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 }, { 57600, B57600 },
        { 115200, B115200 } };
    for (const auto& r : kRates)
        if (r.baud == baud)
            return cfgetospeed(&tio) == r.code;
    return false;
}

// Called with the lock held.
void FakeSerialDevice::MatchRules(int64_t now)
{
    for (;;) {
        size_t best = std::string::npos;
        const Rule* rule = nullptr;
        for (const Rule& r : m_rules) {
            size_t at = m_received.find(r.command, m_matchFrom);
            if (at != std::string::npos && (best == std::string::npos || at < best)) {
                best = at;
                rule = &r;
            }
        }
        if (rule == nullptr)
            return;
        std::optional<std::string> shaped;
        if (m_shaper) {
            shaped = m_shaper(m_received, rule->reply);
            if (!shaped)
                return; // the shaper waits for the whole request
        }
        m_matchFrom = best + rule->command.size();
        if (m_lineSpeed > 0 && !LineIsAt(m_lineSpeed))
            continue; // heard at the wrong rate: nothing comes back
        if (rule->nextLineSpeed > 0)
            m_lineSpeed = rule->nextLineSpeed;
        Output out;
        std::string reply = shaped ? *shaped : rule->reply;
        if (m_truncate > 0 && reply.size() > m_truncate)
            reply.resize(m_truncate);
        out.bytes = AddNoise(reply);
        // What waits for the answer to the request this rule answered.
        for (auto it = m_withAnswers.begin(); it != m_withAnswers.end();) {
            const size_t at = m_received.find(it->trigger, it->from);
            if (at != std::string::npos && at <= best && best < at + it->trigger.size()) {
                out.bytes += it->bytes;
                it = m_withAnswers.erase(it);
            } else {
                ++it;
            }
        }
        // The clock is read in whole milliseconds, so `now` can be up to
        // 1 ms behind the command's arrival; one more keeps a delayed reply
        // from coming earlier than its delay.
        out.dueMs = rule->delayMs > 0 ? now + rule->delayMs + 1 : now;
        m_outputs.push_back(std::move(out));
    }
}

// Called with the lock held, before the rules: what waits for an arrival
// goes out (or runs) first.
void FakeSerialDevice::SendArrivals(int64_t now)
{
    for (auto it = m_arrivals.begin(); it != m_arrivals.end();) {
        if (m_received.find(it->trigger, it->from) == std::string::npos) {
            ++it;
            continue;
        }
        if (it->call) {
            it->call();
        } else {
            Output out;
            out.bytes = AddNoise(it->bytes);
            out.dueMs = now;
            m_outputs.push_back(std::move(out));
        }
        it = m_arrivals.erase(it);
    }
}

// Called with the lock held. Writes what is due; answers the real time at
// which more will be due (INT64_MAX for nothing, `now` while the program
// has not taken what was written).
int64_t FakeSerialDevice::WriteSome(int64_t now)
{
    while (!m_outputs.empty()) {
        Output& out = m_outputs.front();
        if (out.dueMs > now)
            return out.dueMs;
        size_t allowed = out.bytes.size();
        if (out.bytesPerSecond > 0) {
            int64_t elapsed = now - out.dueMs;
            allowed = std::min<size_t>(allowed, static_cast<size_t>(elapsed * out.bytesPerSecond / 1000));
        }
        if (allowed > out.done) {
            ssize_t n = ::write(m_master, out.bytes.data() + out.done, allowed - out.done);
            if (n < 0)
                return errno == EAGAIN ? now : INT64_MAX;
            out.done += static_cast<size_t>(n);
            if (out.done < allowed)
                return now;
        }
        if (out.done >= out.bytes.size()) {
            int64_t finished = out.dueMs;
            m_outputs.pop_front();
            // A delayed reply queued behind a stream counts from its turn.
            if (!m_outputs.empty() && m_outputs.front().dueMs < finished)
                m_outputs.front().dueMs = finished;
            m_cv.notify_all();
            continue;
        }
        // Paced: the next byte is due in 1000 / rate ms; write in 10 ms steps.
        return now + 10;
    }
    return INT64_MAX;
}

void FakeSerialDevice::Run()
{
    char buffer[4096];
    for (;;) {
        int64_t next;
        bool wantWrite = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            if (m_hangUpAsked && !m_hungUp) {
                ::close(m_master);
                m_master = -1;
                m_hungUp = true;
                m_outputs.clear();
                m_cv.notify_all();
            }
            if (m_hungUp) {
                next = INT64_MAX;
            } else {
                int64_t now = RealMs();
                next = WriteSome(now);
                wantWrite = next == now;
            }
        }
        int timeout = -1;
        if (next != INT64_MAX) {
            int64_t now = RealMs();
            timeout = next <= now ? 0 : static_cast<int>(std::min<int64_t>(next - now, INT_MAX));
        }
        pollfd pfd[2] = { { m_wake, POLLIN, 0 }, { m_master, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0 } };
        int nfds = m_master >= 0 ? 2 : 1;
        if (wantWrite)
            timeout = 10;
        poll(pfd, static_cast<nfds_t>(nfds), timeout);
        if (pfd[0].revents & POLLIN) {
            uint64_t drop;
            while (::read(m_wake, &drop, sizeof drop) > 0) {
            }
        }
        if (nfds == 2 && (pfd[1].revents & POLLIN)) {
            ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buffer, static_cast<size_t>(n));
                const int64_t now = RealMs();
                SendArrivals(now);
                MatchRules(now);
                m_cv.notify_all();
            }
        }
        if (nfds == 2 && !(pfd[1].revents & POLLIN) && (pfd[1].revents & POLLHUP)) {
            // The program has the port closed; look again a little later.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}
