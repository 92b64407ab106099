// A scripted instrument or receiver on the far end of a pseudo-terminal, for
// the tests of every folder that talks through a serial port (and for the
// serial benchmark). A thread of its own on the master side answers scripted
// commands with scripted replies after scripted delays, streams data at a
// given byte rate (a pseudo-terminal does not pace; the device does), can
// mix noise into what it sends, cut replies short, and hang up.
//
// Its delays and rates are in real time: it is the world outside, not the
// program, so it does not follow the sync layer's manual clock.
#pragma once

#include "platform/base/CString.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FakeSerialDevice {
public:
    FakeSerialDevice();
    ~FakeSerialDevice();
    FakeSerialDevice(const FakeSerialDevice&) = delete;
    FakeSerialDevice& operator=(const FakeSerialDevice&) = delete;

    // False when no pseudo-terminal could be made (the device is then dead).
    bool IsReady() const { return m_master >= 0 || m_hungUp; }
    // The device the program opens.
    const CString& DevicePath() const { return m_path; }
    // Makes "COMn" name this device.
    void RegisterAs(int portNumber);

    // Whenever what the device received (after the last command it
    // answered) contains `command`, it sends `reply` `delayMs` later.
    // Commands are matched in the order they arrive, each entry every time.
    void Answer(const std::string& command, const std::string& reply, int delayMs = 0);
    // Sends bytes now (after whatever is still being sent).
    void Send(const std::string& bytes);
    // Sends bytes at `bytesPerSecond` (0: as fast as the program takes them).
    void Stream(const std::string& bytes, int bytesPerSecond);
    // Sends bytes now, past the reply shaper (a reply shaped earlier, when
    // its request came).
    void SendAsIs(const std::string& bytes);
    // The next time `trigger` arrives (in what comes after what arrived so
    // far), `bytes` go out at once, as they are, ahead of every rule's reply
    // to it: the rest of an answer that was still on its way when the
    // program sent its next request.
    void SendOnArrival(const std::string& trigger, const std::string& bytes);
    // The next time `trigger` arrives, `call` runs on the device's thread
    // before any reply to it is made (it must not call the device).
    void CallOnArrival(const std::string& trigger, std::function<void()> call);
    // The next time `trigger` arrives, `bytes` follow the answer a rule
    // gives to it, in the same write: what an instrument sends after that
    // answer without being asked, there before the program can send again.
    void SendWithNextAnswer(const std::string& trigger, const std::string& bytes);
    // With `permille` > 0, each byte sent is followed by a random byte (NUL,
    // 0xFF, CR, LF or any other) with that chance in a thousand.
    void SetNoise(int permille, unsigned seed = 1);
    // With `maxBytes` > 0 every reply to a command is cut to that length.
    void SetTruncateReplies(size_t maxBytes);
    // With `baud` > 0 the device answers commands only while the line is
    // set to that rate, as a receiver fixed at one rate does.
    void SetLineSpeed(int baud);
    // Answers `command` as Answer does (heard only at the present line
    // speed) and from then on hears only `baud`: a device told to change
    // its rate changes it at once, with no race against the test.
    void AnswerThenListenAt(const std::string& command, const std::string& reply, int baud);
    // Shapes every reply (of a rule, or sent with Send or Stream) from what
    // the device received so far, as a device that echoes a request's
    // transaction id does. No value: the request is not whole yet, and a
    // rule answers once more of it came (Send sends the reply as written).
    // None: replies as written.
    using ReplyShaper
        = std::function<std::optional<std::string>(const std::string& received, const std::string& reply)>;
    void SetReplyShaper(ReplyShaper shaper);
    // Closes the master side, as a pulled cable or a switched-off device.
    void HangUp();

    // Everything the program wrote to the device so far.
    std::string Received() const;
    // Waits (real time) until Received() contains `text`.
    bool WaitForReceived(const std::string& text, int timeoutMs) const;
    // The same for what arrived from offset `from` of Received() on: a
    // command sent again is seen only when it arrives again.
    bool WaitForReceivedAfter(size_t from, const std::string& text, int timeoutMs) const;
    // Waits (real time) until all the device sent has also been read by the
    // program from its side.
    bool WaitUntilTaken(int timeoutMs) const;

private:
    struct Output {
        std::string bytes;
        size_t done = 0;
        int64_t dueMs = 0; // real time of the first byte
        int bytesPerSecond = 0;
    };
    struct Arrival {
        std::string trigger;
        std::string bytes;
        size_t from = 0;
        std::function<void()> call = {};
    };
    struct Rule {
        std::string command;
        std::string reply;
        int delayMs = 0;
        int nextLineSpeed = 0;
    };

    void Run();
    void Wake();
    void MatchRules(int64_t now);
    void SendArrivals(int64_t now);
    std::string AddNoise(const std::string& bytes);
    int64_t WriteSome(int64_t now);

    int m_master = -1;
    int m_slaveKeep = -1;
    int m_wake = -1;
    CString m_path;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    bool m_stop = false;
    bool m_hangUpAsked = false;
    bool m_hungUp = false;
    std::string m_received;
    size_t m_matchFrom = 0;
    std::vector<Rule> m_rules;
    std::vector<Arrival> m_arrivals;
    std::vector<Arrival> m_withAnswers;
    std::deque<Output> m_outputs;
    int m_noisePermille = 0;
    uint32_t m_noiseState = 1;
    size_t m_truncate = 0;
    int m_lineSpeed = 0;
    ReplyShaper m_shaper;
    bool LineIsAt(int baud) const;
};
