// A device on the far end of a pseudo-terminal whose behaviour is a function:
// everything the program writes is appended to an input text, the handler
// takes what it understands from the front of it and answers with the bytes
// to send back. Receivers with state (a pass-through to a radio, a modem
// that connects after a while) are scripted with it where fixed
// command/reply pairs cannot say enough.
#pragma once

#include "platform/serial/SerialPort.h"
#include "platform/serial/tests/support/RawPty.h"
#include "platform/sync/SyncClock.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class PtyDevice {
public:
    // Takes handled bytes from the front of `input`; returns what to send.
    // Called again while it consumes something.
    using Handler = std::function<std::string(std::string& input, PtyDevice& device)>;

    explicit PtyDevice(Handler handler)
        : m_handler(std::move(handler))
    {
        if (!OpenRawPty(m_master, m_slaveKeep, m_path))
            return;
        m_thread = std::thread([this] { Run(); });
    }
    ~PtyDevice()
    {
        Stop();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slaveKeep >= 0)
            ::close(m_slaveKeep);
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // Ends the device's thread: no handler runs after this returns.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    void RegisterAs(int portNumber) { SetComDevicePath(portNumber, m_path.c_str()); }
    // Everything the program wrote so far.
    std::string Received() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_log;
    }
    bool WaitForReceived(const std::string& text, int timeoutMs) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (Received().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The line speed the program set on its side (0 when unknown).
    int LineSpeed() const
    {
        termios tio {};
        if (m_slaveKeep < 0 || tcgetattr(m_slaveKeep, &tio) != 0)
            return 0;
        switch (cfgetospeed(&tio)) {
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return 0;
        }
    }
    // Runs `change` while the handler cannot run (to change the device's
    // script between answers, or read what the handler keeps); answers
    // what `change` answers.
    template <class F>
    auto Locked(F change)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return change();
    }
    // Sends bytes unasked.
    void Send(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_out += bytes;
    }
    // Sends bytes `delayMs` from now on the sync clock (a reply that comes
    // in pieces), so that the gap is the one the port's reader measures.
    void SendLater(const std::string& bytes, int delayMs)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_later.push_back({ TickCountMs() + static_cast<uint64_t>(delayMs), bytes });
    }
    // From inside the handler: bytes sent `delayMs` after this answer.
    void QueueFromHandler(const std::string& bytes, int delayMs)
    {
        m_later.push_back({ TickCountMs() + static_cast<uint64_t>(delayMs), bytes });
    }
    // True while the device's last act was an answer sent less than `ms`
    // ago on the sync clock and the program has written nothing since: the
    // program then waits only for that answer to arrive, and an answer
    // without a terminator arrives by the port's idle flush, a silence no
    // byte ends. A paced clock may run ahead through it; a wait that an
    // answer would end never falls in it. While a piece of the answer is
    // still to come, only up to kLaterInRealTimeMs before it: the rest
    // passes in real time, so that the port has flushed what came before
    // the piece by the time it is sent.
    static constexpr uint64_t kLaterInRealTimeMs = 300;
    bool AnsweredWithin(uint64_t ms) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_answeredMs == 0)
            return false;
        const uint64_t now = TickCountMs();
        for (const auto& later : m_later)
            if (now + kLaterInRealTimeMs >= later.first)
                return false;
        return !m_later.empty() || now < m_answeredMs + ms;
    }
    // Stops answering and closes the line, as a pulled cable.
    void HangUp() { m_hangUp = true; }

private:
    void Run()
    {
        char buffer[512];
        while (!m_stop) {
            if (m_hangUp) {
                if (m_master >= 0) {
                    ::close(m_master);
                    m_master = -1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            pollfd p { m_master, POLLIN, 0 };
            ::poll(&p, 1, 5);
            ssize_t n = ::read(m_master, buffer, sizeof buffer);
            std::string out;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (n > 0) {
                    m_answeredMs = 0;
                    m_log.append(buffer, static_cast<size_t>(n));
                    m_input.append(buffer, static_cast<size_t>(n));
                }
                for (int guard = 0; guard < 100 && !m_input.empty(); ++guard) {
                    size_t before = m_input.size();
                    m_out += m_handler(m_input, *this);
                    if (m_input.size() == before)
                        break;
                }
                const uint64_t now = TickCountMs();
                for (auto it = m_later.begin(); it != m_later.end();) {
                    if (it->first <= now) {
                        m_out += it->second;
                        it = m_later.erase(it);
                    } else {
                        ++it;
                    }
                }
                out.swap(m_out);
                if (!out.empty())
                    m_answeredMs = now;
            }
            size_t done = 0;
            while (done < out.size() && !m_stop) {
                ssize_t w = ::write(m_master, out.data() + done, out.size() - done);
                if (w > 0)
                    done += static_cast<size_t>(w);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    Handler m_handler;
    int m_master = -1;
    int m_slaveKeep = -1;
    std::string m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_hangUp { false };
    mutable std::mutex m_lock;
    std::string m_log, m_input, m_out;
    std::vector<std::pair<uint64_t, std::string>> m_later;
    uint64_t m_answeredMs = 0; // when the last answer went; 0: the program wrote since
};
