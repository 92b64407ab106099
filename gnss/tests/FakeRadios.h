// Radio modems for the tests, each a handler of a PtyDevice (directly on the
// port) or of the fake receiver's pass-through: Pacific Crest binary
// packets, Satelline text commands, Topcon FH and Digital UHF.
#pragma once

#include "PacedClock.h"
#include "PtyDevice.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fakeradio {

// Runs out on the paced clock the waits no radio's answer ends: the escape
// "+++" a Pacific Crest radio leaves unanswered, and the silence after each
// answer of `device` (the port hands on an answer without a terminator only
// after its idle flush). Every wait that an answer ends keeps real time.
template <class Probe>
void RunOutRadioSilences(pacedclock::PacedClock& clock, PtyDevice& device, Probe& driver)
{
    // Long enough for the reader to take the answer and flush it; short of
    // the shortest time-out a command waits for an answer.
    constexpr uint64_t kAnswerWindowMs = 900;
    clock.RunAheadWhile(
        [&device, &driver] { return driver.PendingStartsWith("+++") || device.AnsweredWithin(kAnswerWindowMs); });
}

// Takes one "\r\n"-ended line from the front of `input`; false when none is
// complete.
inline bool TakeLine(std::string& input, std::string& line)
{
    size_t end = input.find("\r\n");
    if (end == std::string::npos)
        return false;
    line = input.substr(0, end);
    input.erase(0, end + 2);
    return true;
}

inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Pacific Crest: "+++" unanswered, packets 01 code [value] check answered
// with 01 (code | 0x80) value.
struct PacificCrest {
    int channel = 2, protocol = 1, scrambling = 1, settingA = 3, settingB = 0;
    int channels = 4; // channels the radio takes: 0 to channels-1
    std::vector<std::string> packets; // every packet taken, check byte included

    std::string operator()(std::string& input, PtyDevice&)
    {
        if (StartsWith(input, "+++")) {
            input.erase(0, 3);
            return "";
        }
        if (input.empty() || static_cast<unsigned char>(input[0]) != 0x01) {
            if (!input.empty())
                input.erase(0, 1);
            return "";
        }
        if (input.size() < 3)
            return "";
        const unsigned code = static_cast<unsigned char>(input[1]);
        const bool withValue = code == 0x03 || code == 0x07 || code == 0x0B || code == 0x29 || code == 0x58
            || code == 0x1D;
        const size_t size = withValue ? 4 : 3;
        if (input.size() < size)
            return "";
        std::string packet = input.substr(0, size);
        input.erase(0, size);
        unsigned sum = 0;
        for (char c : packet)
            sum += static_cast<unsigned char>(c);
        packets.push_back(packet);
        if ((sum & 0xFF) != 0)
            return "";
        const int value = withValue ? static_cast<unsigned char>(packet[2]) : 0;
        int answer = 0;
        switch (code) {
        case 0x08:
            answer = protocol;
            break;
        case 0x04:
            answer = channel;
            break;
        case 0x0C:
            answer = scrambling;
            break;
        case 0x2A:
            answer = settingA;
            break;
        case 0x59:
            answer = settingB;
            break;
        case 0x03:
            if (value >= channels)
                answer = 1;
            else
                channel = value;
            break;
        case 0x07:
            protocol = value;
            break;
        case 0x0B:
            scrambling = value;
            break;
        case 0x29:
            settingA = value;
            break;
        case 0x58:
            settingB = value;
            break;
        default:
            break;
        }
        return std::string { '\x01', static_cast<char>(code | 0x80), static_cast<char>(answer) };
    }
};

// Satelline: "SL&F?" "SL@P?" and the settings, answered "OK" or "ERROR".
struct Satelline {
    double megahertz = 438.125;
    int power = 500;
    int lowest = 10, highest = 1000; // powers the radio takes
    bool splitReplies = false; // the frequency reply comes in two pieces
    std::vector<std::string> lines;

    std::string operator()(std::string& input, PtyDevice& device)
    {
        std::string line;
        if (!TakeLine(input, line))
            return "";
        // Behind a receiver the command comes wrapped in quotes.
        size_t quote = line.find('"');
        if (quote != std::string::npos && line.size() > quote + 1 && line.back() == '"')
            line = line.substr(quote + 1, line.size() - quote - 2);
        lines.push_back(line);
        char text[80];
        if (line == "SL&F?") {
            snprintf(text, sizeof text, "Frequency %9.5f MHz\r\n", megahertz);
            if (splitReplies) {
                std::string all(text);
                device.QueueFromHandler(all.substr(12), 800);
                return all.substr(0, 12);
            }
            return text;
        }
        if (line == "SL@P?") {
            snprintf(text, sizeof text, "Power %05d mW\r\n", power);
            return text;
        }
        if (StartsWith(line, "SL@P=")) {
            int wanted = atoi(line.c_str() + 5);
            if (wanted < lowest || wanted > highest)
                return "ERROR\r\n";
            power = wanted;
            return "OK\r\n";
        }
        if (StartsWith(line, "SL&F=")) {
            megahertz = atof(line.c_str() + 5);
            return "OK\r\n";
        }
        if (line == "SL**>")
            return "OK\r\n";
        return "ERROR\r\n";
    }
};

// Topcon FH: every command answered "OK".
struct TopconFh {
    std::vector<std::string> lines;
    std::string operator()(std::string& input, PtyDevice&)
    {
        if (StartsWith(input, "+++")) {
            input.erase(0, 3);
            lines.push_back("+++");
            return "OK\r\n";
        }
        std::string line;
        if (!TakeLine(input, line))
            return "";
        lines.push_back(line);
        return "OK\r\n";
    }
};

// Digital UHF: channel n on 410 MHz + (n - 1) x 6.25 kHz.
struct DigitalUhf {
    bool linkMap = false; // the 4096 kind: "++++" and "link map"
    bool hasMap = true; // the other kinds: "map" lists the channels
    bool answersEscape = true;
    int channels = 5;
    int channel = 3;
    int reportedChannel = 0; // when not 0, "link chan" reports this one
    int power = 500, lowest = 100, highest = 2000;
    int protocol = 2, modulation = 1, scrambling = 0;
    std::vector<std::string> lines;

    static double Frequency(int n) { return 410000000.0 + (n - 1) * 6250.0; }

    std::string operator()(std::string& input, PtyDevice&)
    {
        const std::string escape = linkMap ? "++++" : "+++";
        if (StartsWith(input, escape)) {
            input.erase(0, escape.size());
            lines.push_back(escape);
            return answersEscape ? "@00\r\n" : "";
        }
        std::string line;
        if (!TakeLine(input, line))
            return "";
        lines.push_back(line);
        char text[80];
        int value = 0;
        if (line == "state temp")
            return "41\r\n";
        if (line == "link pwrw") {
            snprintf(text, sizeof text, "%d\r\n", power);
            return text;
        }
        if (sscanf(line.c_str(), "link pwrw %d", &value) == 1) {
            if (value < lowest || value > highest) {
                // The 4096 kind takes the nearest power it has.
                if (!linkMap)
                    return "@03\r\n";
                value = value < lowest ? lowest : highest;
            }
            power = value;
            return "@00\r\n";
        }
        if (line == "state freq") {
            snprintf(text, sizeof text, "%.5f\r\n", Frequency(channel) / 1e6);
            return text;
        }
        if (line == "state chan") {
            snprintf(text, sizeof text, "%d\r\n", channel);
            return text;
        }
        if (line == "link chan") {
            snprintf(text, sizeof text, "%d\r\n", reportedChannel != 0 ? reportedChannel : channel);
            return text;
        }
        if (sscanf(line.c_str(), "link chan %d", &value) == 1) {
            if (value < 1 || value > channels)
                return "@01\r\n";
            channel = value;
            return "@00\r\n";
        }
        if (line == "map" || line == "link map") {
            if ((line == "map" && (linkMap || !hasMap)) || (line == "link map" && !linkMap))
                return "@02\r\n";
            std::string all;
            for (int n = 1; n <= channels; ++n) {
                if (linkMap)
                    snprintf(text, sizeof text, "C%d F%.0f P%d W%d\r\n", n, Frequency(n), protocol, power);
                else
                    snprintf(text, sizeof text, "%d %.5f rx\r\n", n, Frequency(n) / 1e6);
                all += text;
            }
            return all + "@00\r\n";
        }
        if (line == "link prot" || line == "link mod" || line == "link scram") {
            snprintf(text, sizeof text, "%d\r\n",
                line == "link prot" ? protocol : line == "link mod" ? modulation : scrambling);
            return text;
        }
        if (sscanf(line.c_str(), "link prot %d", &value) == 1) {
            protocol = value;
            return "@00\r\n";
        }
        if (sscanf(line.c_str(), "link scram %d", &value) == 1) {
            scrambling = value;
            return "@00\r\n";
        }
        if (StartsWith(line, "map f") || line == "save")
            return "@00\r\n";
        if (line == "datamode")
            return "";
        return "@05\r\n";
    }
};

} // namespace fakeradio
