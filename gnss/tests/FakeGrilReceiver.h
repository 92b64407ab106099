// A GRIL receiver (Javad, Topcon) for the tests, the handler of a PtyDevice:
// it keeps every command line it took, stores what "set" commands set,
// answers "%id%" commands with "RE<len>%id%..." (or refuses them with
// "ER..."), prints the parameters the test gave it, answers the position,
// baseline, covariance, link and satellite outputs with the test's lines,
// runs the internal modem and network client through their states, and
// hands everything to the radio behind it while its pass-through is on.
#pragma once

#include "PtyDevice.h"

#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct FakeGrilReceiver {
    std::map<std::string, std::string> prints; // path -> text after "=" (lines split at "\n")
    std::map<std::string, std::string> set; // what "set" commands set
    // Every line taken, without its line end; the test reads it while the
    // device thread adds polled commands, hence the lock.
    mutable std::mutex commandLock;
    std::vector<std::string> commands;
    std::function<bool(const std::string&)> refuse; // commands refused
    std::string navpos, baseline, covariance, dlink;
    std::vector<std::string> gsa, gsv;
    PtyDevice::Handler radio; // behind the pass-through
    bool passThrough = false;
    int baud = 0; // answers only at this line speed (0: any)
    std::string modemState = "off";
    std::string netState = "off";
    // Called when the network client is switched to NTRIP; answers the
    // state it reaches ("connected", or "error" and an error text).
    std::function<std::string(const std::map<std::string, std::string>& settings)> ntripConnect;
    std::string netError = "\"\"";

    static std::string Reply(const std::string& head, const std::string& id, const std::string& body)
    {
        char length[8];
        snprintf(length, sizeof length, "%03X", static_cast<unsigned>((id + body).size()));
        return head + length + id + body + "\r\n";
    }

    std::vector<std::string> Commands() const
    {
        std::lock_guard<std::mutex> lock(commandLock);
        return commands;
    }
    void ClearCommands()
    {
        std::lock_guard<std::mutex> lock(commandLock);
        commands.clear();
    }
    void Take(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(commandLock);
        commands.push_back(line);
    }
    int Count(const std::string& line) const
    {
        std::lock_guard<std::mutex> lock(commandLock);
        int n = 0;
        for (const std::string& c : commands)
            n += c == line;
        return n;
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    // The position of `line` among the commands (-1 when not taken).
    int IndexOf(const std::string& line) const
    {
        std::lock_guard<std::mutex> lock(commandLock);
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i] == line)
                return static_cast<int>(i);
        return -1;
    }

    std::string operator()(std::string& input, PtyDevice& device)
    {
        if (baud != 0 && device.LineSpeed() != baud) {
            input.clear();
            return "";
        }
        if (passThrough) {
            if (input.compare(0, 4, "QUIT") == 0) {
                size_t n = 4;
                while (n < input.size() && (input[n] == '\n' || input[n] == '\r'))
                    ++n;
                input.erase(0, n);
                Take("QUIT");
                passThrough = false;
                return "";
            }
            return radio ? radio(input, device) : (input.clear(), std::string());
        }
        size_t end = input.find('\n');
        if (end == std::string::npos)
            return "";
        std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        while (!line.empty() && line[0] == '\r')
            line.erase(0, 1);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!input.empty() && input[0] == '\r')
            input.erase(0, 1);
        if (line.empty())
            return "";
        Take(line);
        return Answer(line);
    }

    std::string Answer(const std::string& line)
    {
        if (line == "QUIT")
            return "";
        if (line.compare(0, 14, "out,/cur/term,") == 0) {
            if (line.find("/msg/jps/NP") != std::string::npos)
                return navpos.empty() ? "" : navpos + "\r\n";
            if (line.find("/msg/jps/AB") != std::string::npos)
                return baseline.empty() ? "" : baseline + "\r\n";
            if (line.find("/msg/jps/AP") != std::string::npos)
                return covariance.empty() ? "" : covariance + "\r\n";
            if (line.find("/msg/jps/DL") != std::string::npos)
                return dlink.empty() ? "" : dlink + "\r\n";
            const std::vector<std::string>* lines
                = line.find("/msg/nmea/GSA") != std::string::npos ? &gsa
                : line.find("/msg/nmea/GSV") != std::string::npos ? &gsv
                                                                    : nullptr;
            std::string all;
            if (lines != nullptr)
                for (const std::string& l : *lines)
                    all += l + "\r\n";
            return all;
        }
        if (line[0] != '%')
            return "";
        const size_t close = line.find('%', 1);
        if (close == std::string::npos)
            return "";
        const std::string id = line.substr(0, close + 1);
        const std::string rest = line.substr(close + 1);
        const bool refused = refuse && refuse(line);
        if (rest.compare(0, 6, "print,") == 0) {
            std::string path = rest.substr(6);
            if (path.size() > 3 && path.compare(path.size() - 3, 3, ":on") == 0)
                path.erase(path.size() - 3);
            if (refused)
                return Reply("ER", id, "");
            if (path == "/par/modem/c/state") {
                const std::string state = modemState;
                // A modem switched to gprs finds the network in steps.
                if (modemState == "detect")
                    modemState = "registration in progress";
                else if (modemState == "registration in progress")
                    modemState = "connect";
                return Reply("RE", id, path + "=" + state);
            }
            if (path == "/par/net/tcpcl/state")
                return Reply("RE", id, path + "=" + netState);
            if (path == "/par/net/tcpcl/error")
                return Reply("RE", id, path + "=" + netError);
            auto found = prints.find(path);
            if (found == prints.end())
                return "";
            std::string all, text = found->second;
            size_t start = 0;
            for (;;) {
                size_t nl = text.find('\n', start);
                all += Reply("RE", id, path + "=" + text.substr(start, nl == std::string::npos ? nl : nl - start));
                if (nl == std::string::npos)
                    break;
                start = nl + 1;
            }
            return all;
        }
        if (refused)
            return Reply("ER", id, "");
        if (rest.compare(0, 4, "set,") == 0) {
            const size_t comma = rest.find(',', 4);
            const std::string path = rest.substr(4, comma == std::string::npos ? std::string::npos : comma - 4);
            const std::string value = comma == std::string::npos ? "" : rest.substr(comma + 1);
            set[path] = value;
            std::string reply = Reply("RE", id, "");
            if (path == "/par/cur/term/echo" && value.compare(0, 9, "/dev/ser/") == 0)
                passThrough = true;
            if (path == "/par/modem/c/mode")
                modemState = value == "uhf" ? "ready" : value == "gprs" ? "detect" : "off";
            if (path == "/par/net/tcpcl/mode") {
                if (value == "off")
                    netState = "off";
                else if (value == "ntrip")
                    netState = ntripConnect ? ntripConnect(set) : "connected";
                else
                    netState = "connected";
            }
            return reply;
        }
        return Reply("RE", id, "");
    }
};
