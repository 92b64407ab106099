// The fake instrument of the total-station tests: a scripted device on a
// pseudo-terminal (rules answer a command with a fixed reply) and a
// responder for instruments whose answer to one command depends on what
// came before (replies in turn, or an acknowledgement followed by data the
// instrument sends by itself).
#pragma once

#include "T2TestSupport.h"

#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace t2test {

// Each time `trigger` arrives, the next of `replies` in turn; with
// `allAtOnce` every reply, 150 ms apart (an acknowledgement, then data).
struct ScriptedReplies {
    std::string trigger;
    std::vector<std::string> replies;
    bool allAtOnce = false;
    // A whole line (ending in the trigger) this entry leaves unanswered.
    std::string unless {};
};

class Responder {
public:
    explicit Responder(FakeSerialDevice& fake) : m_fake(fake) { }
    ~Responder() { Stop(); }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void Add(const ScriptedReplies& script)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_scripts.push_back({ script, 0, m_fake.Received().size() });
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Entry {
        ScriptedReplies script;
        size_t next;
        size_t from;
    };
    void Run()
    {
        while (!m_stop) {
            std::string received = m_fake.Received();
            {
                std::lock_guard<std::mutex> lock(m_lock);
                for (Entry& e : m_scripts) {
                    size_t at = received.find(e.script.trigger, e.from);
                    if (at == std::string::npos)
                        continue;
                    // A GeoCOM answer echoes its request's id: it waits for
                    // the whole request.
                    if (e.script.trigger.rfind("%R1Q,", 0) == 0 && received.find('\n', at) == std::string::npos)
                        continue;
                    const size_t lineStart = at == 0 ? 0 : received.rfind('\n', at - 1) + 1;
                    e.from = at + e.script.trigger.size();
                    if (!e.script.unless.empty() && received.compare(lineStart, e.from - lineStart, e.script.unless) == 0)
                        continue;
                    if (e.script.allAtOnce) {
                        for (const std::string& reply : e.script.replies) {
                            m_fake.Send(reply);
                            std::this_thread::sleep_for(std::chrono::milliseconds(150));
                        }
                    } else if (!e.script.replies.empty()) {
                        m_fake.Send(e.script.replies[e.next % e.script.replies.size()]);
                        ++e.next;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    FakeSerialDevice& m_fake;
    std::mutex m_lock;
    std::vector<Entry> m_scripts;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// An instrument that works on one command at a time and answers in the
// order it was asked, as real instruments do. Each rule answers a command
// (the first rule whose command comes first in what arrived). The first
// time `lateCommand` arrives its answer is held back, as by a measurement
// that takes longer than the program waits: it goes out when the next
// other command arrives, some time before that command's own answer. The
// program's repeats of the late command, and commands no rule answers,
// are not heard.
class SequentialInstrument {
public:
    SequentialInstrument(FakeSerialDevice& fake, std::string lateCommand)
        : m_fake(fake)
        , m_late(std::move(lateCommand))
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~SequentialInstrument() { Stop(); }
    SequentialInstrument(const SequentialInstrument&) = delete;
    SequentialInstrument& operator=(const SequentialInstrument&) = delete;

    // From now on `command` is answered with `reply` (the crew turned to
    // another target, say).
    void SetReply(const std::string& command, const std::string& reply)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& rule : m_rules)
            if (rule.first == command) {
                rule.second = reply;
                return;
            }
        m_rules.push_back({ command, reply });
    }
    // Whether the late answer went out.
    bool LateAnswerSent() const { return m_lateSent.load(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run()
    {
        size_t from = 0;
        bool lateTaken = false;
        std::string held;
        while (!m_stop) {
            const std::string received = m_fake.Received();
            for (;;) {
                std::lock_guard<std::mutex> lock(m_lock);
                size_t first = std::string::npos;
                const std::pair<std::string, std::string>* rule = nullptr;
                for (const auto& r : m_rules) {
                    const size_t at = received.find(r.first, from);
                    if (at < first) {
                        first = at;
                        rule = &r;
                    }
                }
                if (rule == nullptr)
                    break;
                from = first + rule->first.size();
                if (rule->first == m_late) {
                    if (!lateTaken) {
                        lateTaken = true;
                        // A GeoCOM answer carries the id of the request it
                        // answers, however late it comes.
                        const size_t lineEnd = received.find('\n', first);
                        held = EchoGeoComTransaction(
                            received.substr(0, lineEnd == std::string::npos ? 0 : lineEnd + 1), rule->second);
                    }
                    if (!held.empty())
                        continue; // busy with it: the repeat is not heard
                }
                if (!held.empty()) {
                    m_fake.SendAsIs(held);
                    held.clear();
                    m_lateSent = true;
                    // Then it measures what was asked next, which takes
                    // its time.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                m_fake.Send(rule->second);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FakeSerialDevice& m_fake;
    const std::string m_late;
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::string>> m_rules;
    std::atomic<bool> m_lateSent { false };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Moves the manual clock on while it lives (a slice at a time, each real
// millisecond), so the program's time-outs run out in a fraction of their
// real length while a fake's answers, which take real time, still arrive
// well within them.
class ClockDriver : public ClockStepped {
public:
    explicit ClockDriver(ManualClock& clock, uint64_t sliceMs = 20)
        : ClockStepped(clock, [sliceMs] { return sliceMs; })
    {
    }
};

// Moves the manual clock on (a slice each real millisecond) only while
// `instrument` waits for no answer: its status thread's pauses between
// passes go by, while every wait an answer ends stands still however
// slowly the machine runs.
class ClockMovedBetweenCommands : public ClockStepped {
public:
    ClockMovedBetweenCommands(ManualClock& clock, const CT2Instrument& instrument, uint64_t sliceMs = 20)
        : ClockStepped(clock, [&instrument, sliceMs]() -> uint64_t {
            return instrument.GetLastCommand().IsEmpty() ? sliceMs : 0;
        })
    {
    }
};

// Moves the manual clock on while the last line the program sent begins
// with one of `commands`, whose wait no answer of the fake ends (unanswered,
// or answered with a reply the program does not take): that wait runs out
// at once, while the clock stands still for every other command, which its
// answer ends. The program's repeats of such a command are moved on too.
// With `pauseFirst` the clock is also moved while the program has sent
// nothing since: a pause of its own before the first command (as the tool
// bar's wait for a double click), which no answer can end.
class ClockMovedOnUnanswered : public ClockStepped {
public:
    ClockMovedOnUnanswered(
        ManualClock& clock, FakeSerialDevice& fake, std::vector<std::string> commands, bool pauseFirst = false)
        : ClockStepped(clock,
            [&fake, commands = std::move(commands), pauseFirst, quietUpTo = fake.Received().size()]() -> uint64_t {
                const std::string raw = fake.Received();
                const std::string sent = GeoComAsTabled(raw);
                if (pauseFirst && raw.size() == quietUpTo)
                    return 50;
                uint64_t step = 0;
                if (sent.size() > 1 && sent.back() == '\n') {
                    const size_t before = sent.rfind('\n', sent.size() - 2);
                    const size_t start = before == std::string::npos ? 0 : before + 1;
                    for (const std::string& c : commands)
                        if (sent.compare(start, c.size(), c) == 0)
                            step += 500;
                }
                return step;
            })
    {
    }
};

// An angle in degrees as the radians text GeoCOM replies carry.
inline std::string RadiansText(double degrees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15f", degrees * 3.14159265358979323846 / 180.0);
    return text;
}

// A robotic Topcon "Q" frame of `length` with columns set.
inline std::string QFrame(int length, std::initializer_list<std::pair<int, std::string>> parts)
{
    std::string f(static_cast<size_t>(length), '0');
    f[0] = 'Q';
    for (const auto& p : parts)
        f.replace(static_cast<size_t>(p.first), p.second.size(), p.second);
    return f + "\x03";
}

// A Nikon reply: its header, then `text`.
inline std::string Nikon(const std::string& text) { return "\x01" "CT\x02" + text; }

// Control bytes shown by name, for failure messages.
inline std::string Printable(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

// The robotic GeoCOM's device type: every capability (search modes, long
// range reflectorless, guide light, laser pointer), so the model stays as
// the table has it, and answered at once rather than left to time out.
inline void AnswerGeoComDeviceType(FakeSerialDevice& device)
{
    device.Answer("%R1Q,5035,", "%R1P,0,5035:0,0,4095\r\n");
}

// The robotic GeoCOM's answers: it searches, locks and turns, and every
// command it is sent is acknowledged, but for the remote procedures in
// `unanswered` (which the test answers its own way, or leaves silent).
inline void AnswerGeoComRobot(FakeSerialDevice& fake, const std::string& searchReply = "%R1P,0,9029:0\r\n",
    const std::vector<int>& unanswered = {})
{
    auto answered = [&](int rpc) { return std::find(unanswered.begin(), unanswered.end(), rpc) == unanswered.end(); };
    if (answered(9029))
        fake.Answer("%R1Q,9029,", searchReply);
    for (int rpc : { 111, 0, 2024, 109, 5004, 17008, 2008, 18005, 18007, 1004, 1059, 9047, 9048, 9037, 9013, 9051,
             9043, 9052, 2107, 9027, 6001, 6002, 6004, 2108 })
        if (answered(rpc))
            fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    if (answered(5035))
        AnswerGeoComDeviceType(fake);
    if (answered(6021))
        fake.Answer("%R1Q,6021,", "%R1P,0,6021:0,0\r\n");
}

// How the robot answers a turn (GeoCOM's positioning, 9027): at once, once
// it has turned for `afterMs` of real time, or never (it took the command
// and is stuck, or the line dropped its answer).
struct TurnAnswer {
    int afterMs = 0;
    bool never = false;
    static TurnAnswer After(int ms) { return { ms, false }; }
    static TurnAnswer Never() { return { 0, true }; }
};

// The robotic GeoCOM model connected (AnswerGeoComRobot), its turns
// answered as `turn` says. The lock state is the test's, not the status
// poll's.
inline void ConnectGeoComRobot(CT2Instrument& instrument, FakeSerialDevice& fake,
    const std::string& searchReply = "%R1P,0,9029:0\r\n", TurnAnswer turn = {})
{
    AimAt(instrument, fake, 0x10001);
    AnswerGeoComRobot(fake, searchReply, { 9027 });
    if (!turn.never)
        fake.Answer("%R1Q,9027,", "%R1P,0,9027:0\r\n", turn.afterMs);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    instrument.SetStatusPaused(1);
}

// The GeoCOM turn command to (horizontal, zenith), precise.
inline std::string GeoComTurn(double horizontal, double zenith)
{
    char text[128];
    std::snprintf(text, sizeof text, "%%R1Q,9027,9027:%f,%f,1,0,0\r\n", horizontal * 3.1415926535898 / 180.0,
        zenith * 3.1415926535898 / 180.0);
    return text;
}

// The robotic Topcon's status frame ("d": the angles come in it).
inline void AnswerRoboticStatus(FakeSerialDevice& device)
{
    std::string status(38, '0');
    status[0] = 'Q';
    status[29] = 'd';
    device.Answer("C12064\x03", status + "\x03");
}

// The robotic Topcon's angle and tilt frame of an instrument standing level
// with its telescope horizontal: what the level dialog's reads get while it
// is open after connecting.
inline void AnswerRoboticLevel(FakeSerialDevice& device)
{
    std::string frame(39, '0');
    frame[0] = 'Q';
    frame.replace(1, 7, "0900000");
    frame[9] = '+';
    frame.replace(18, 6, "+00000");
    frame.replace(24, 6, "+00000");
    frame[30] = 'd';
    frame[31] = ' ';
    device.Answer("C32066\x03", frame + "\x03");
}

// The robotic Topcon's answers to what connecting asks: battery, lock
// query and status.
inline void AnswerRoboticConnection(FakeSerialDevice& device)
{
    device.Answer("C51071\x03", "Q1000\x03");
    device.Answer("C56064\x03", "Q0100000\x03");
    AnswerRoboticStatus(device);
}

class T2FakeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationFolder(folder.Path().c_str());
        AttachResourceTable();
        app.SetInstrumentType(2);
        boxes.Install(0);
        instrument.SetShowWaitWindows(0);
    }
    void TearDown() override
    {
        instrument.Disconnect();
        boxes.Restore();
    }

    TempFolder folder;
    CKestrelwickApp app;
    ScriptedMessageBoxes boxes;
    FakeSerialDevice fake;
    CT2Instrument instrument;
};

} // namespace t2test
