// A receiver on a pseudo-terminal that answers each command line through a
// handler of the test: the scripted device does the line work, the handler
// decides what the receiver says. Lines are the bytes between CR LF.
#pragma once

#include "platform/serial/tests/support/FakeSerialDevice.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedLineDevice {
public:
    using Handler = std::function<void(const std::string& line, ScriptedLineDevice& device)>;

    explicit ScriptedLineDevice(Handler handler)
        : m_handler(std::move(handler))
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedLineDevice()
    {
        m_stop = true;
        m_thread.join();
    }
    ScriptedLineDevice(const ScriptedLineDevice&) = delete;
    ScriptedLineDevice& operator=(const ScriptedLineDevice&) = delete;

    void Send(const std::string& bytes) { fake.Send(bytes); }
    // Every command line received so far.
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // The lines received since the first one that begins with `marker`
    // (all of them for an empty marker).
    std::vector<std::string> LinesFrom(const std::string& marker) const
    {
        std::vector<std::string> all = Lines(), out;
        bool on = marker.empty();
        for (const std::string& line : all) {
            on = on || line.compare(0, marker.size(), marker) == 0;
            if (on)
                out.push_back(line);
        }
        return out;
    }
    bool Received(const std::string& line) const
    {
        for (const std::string& l : Lines())
            if (l == line)
                return true;
        return false;
    }
    void ClearLines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

    FakeSerialDevice fake;

private:
    void Run()
    {
        size_t offset = 0;
        while (!m_stop) {
            const std::string all = fake.Received();
            size_t end;
            bool any = false;
            while ((end = all.find("\r\n", offset)) != std::string::npos) {
                std::string line = all.substr(offset, end - offset);
                offset = end + 2;
                if (line.empty())
                    continue;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_lines.push_back(line);
                }
                m_handler(line, *this);
                any = true;
            }
            if (!any)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};
