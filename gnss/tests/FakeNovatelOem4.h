// A NovAtel OEM4/OEM5 receiver on a pseudo-terminal, scripted from what the
// driver asks: "<OK" to commands, the logs asked for once, a position on
// "log bestposa", a memory with files, and behind its correction port the
// GSM modem, which decodes the "sendhex" packets and bridges to a caster on
// loopback, answering in pass-through logs.
#pragma once

#include "NovatelTestSupport.h"
#include "ScriptedLineDevice.h"
#include "gnss/CGnssReceiver.h"
#include "gnss/ModemCommandPacket.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Answers each command line through Handle, which runs under the script lock and matches the line
// against fixed texts and prefixes. A "sendhex" line is acknowledged and then goes on to Modem,
// which checks the packet, acts on its type and sends what comes back through Pass. One socket to
// the caster is shared by the connect, data and disconnect packets, so a data packet gets an
// answer only after a connect packet succeeded. Locks are taken in the order script, modem,
// answers. Tests steer the behaviour by changing the public fields through Script and read the
// outcome from PacketTypes and CasterAnswers.
class FakeNovatelOem4 {
public:
    FakeNovatelOem4()
    {
        files = { { "DAY1", 1048576 }, { "DAY2", 2048 } };
        m_device = std::make_unique<ScriptedLineDevice>(
            [this](const std::string& line, ScriptedLineDevice& device) {
                std::lock_guard<std::mutex> lock(m_scriptLock);
                Handle(line, device);
            });
    }
    ~FakeNovatelOem4()
    {
        m_device.reset(); // its thread ends before what it uses goes
        CloseSocket();
    }

    ScriptedLineDevice& Device() { return *m_device; }
    // Runs `change` while no command line is being answered: what the
    // receiver does (the fields below) is changed through it once the
    // device's thread runs.
    template <class F>
    void Script(F change)
    {
        // The device's handler holds this same lock for a whole command, network waits included.
        // `change` must therefore not wait for an answer from the receiver, nor call Script again,
        // or it blocks forever.
        std::lock_guard<std::mutex> lock(m_scriptLock);
        change();
    }
    // What the receiver does.
    bool errorToEverything = false;
    // Tested before the error fields, so it wins when both match. Empty means off, which needs its
    // own test because an empty prefix would match every line.
    std::string hangUpAt; // a command beginning with this unplugs the receiver
    std::string refuse; // a command beginning with this is answered with an error
    std::string gpsCardModel = "OEM4G2-3151W";
    std::vector<std::pair<std::string, int>> files; // name, bytes
    // Independent of `files`: deleting files leaves this name as it is in the file channel log.
    std::string currentFile = "DAY2";
    // Counts down with each refusal: at 2, the first two disconnect packets fail and leave the
    // connection open, and the third closes it.
    int disconnectFailures = 0; // disconnect packets the modem refuses first
    std::string bearerRefusal; // the network's answer to a refused access point, when set
    // The caster's bytes per pass-through log; 0: a log for each line.
    std::atomic<size_t> passPiece { 0 };

    // `remaining` is the number of logs of the same answer still to follow, 0 for the last or only
    // one. The text ends in the semicolon, so the data is appended directly.
    static std::string Header(int remaining = 0, const char* port = "COM1")
    {
        char text[120];
        snprintf(text, sizeof text, "%s,%d,78.5,FINESTEERING,1419,340033.000,00000040,6145,2724;", port, remaining);
        return text;
    }

private:
    // The device's thread answers through the device it was handed, not
    // through m_device, which the test's thread set as that thread began.
    void Reply(const std::string& text) { m_answering->Send(text); }
    // The prompt has no line end, so a log sent next starts on the same line, right behind
    // "[COM1]".
    void Ok(const std::string& after = "") { Reply("<OK\r\n[COM1]" + after); }
    void Log(const char* name, const std::string& data, int remaining = 0)
    {
        Reply(novateltest::Log(std::string("#") + name + "," + Header(remaining) + data) + "\r\n");
    }

    void Handle(const std::string& line, ScriptedLineDevice& device)
    {
        // Must come before the first Reply, which sends through this pointer.
        m_answering = &device;
        if (!hangUpAt.empty() && line.compare(0, hangUpAt.size(), hangUpAt) == 0) {
            device.fake.HangUp();
            return;
        }
        if (errorToEverything || (!refuse.empty() && line.compare(0, refuse.size(), refuse) == 0)) {
            Reply("<ERROR:Invalid Command\r\n[COM1]");
            return;
        }
        if (line == "log versiona once") {
            Ok();
            Log("VERSIONA",
                "2,GPSCARD,\"" + gpsCardModel
                    + "\",\"SGL05360006\",\"OEM4G2-2.00-2T\",\"2.101\",\"1.000\",\"2006/Feb/28\",\"09:48:16\","
                      "ENCLOSURE,\"\",\"DGH05300110\",\"\",\"\",\"\",\"\",\"\"");
        } else if (line == "log rxhwlevelsa once") {
            Ok();
            Log("RXHWLEVELSA", "42.0,0.0,4.98,12.345,1.8,0.0,0.0,0.0,0.0,0");
        } else if (line == "log rxstatusa once") {
            Ok();
            Log("RXSTATUSA",
                "00000000,4,00001000,0,0,0,00001000,0,0,0,00001800,0,0,0,0,0,0,0,0,0");
        } else if (line == "log bestposa ontime 1.0") {
            Ok();
            Log("BESTPOSA",
                "SOL_COMPUTED,NARROW_INT,51.11636418888,-114.03832502118,1064.9520,-16.2712,WGS84,0.0100,0.0110,"
                "0.0200,\"AAAA\",1.000,0.000,12,10,10,10,0,0,0,0");
        } else if (line == "log psrdopa ontime 1.0") {
            Ok();
            Log("PSRDOPA", "1.9,1.5,0.9,1.3,0.8,5.0,2,14,22");
        } else if (line == "log lbandinfoa once") {
            Ok();
            Log("LBANDINFOA", "1557845,1200,0,0,\"12345\",ACTIVE,1500,0,EXPIRED,0,0");
        } else if (line == "log lbandstata once") {
            Ok();
            Log("LBANDSTATA", "1557845500,43.3,1234.0,0,0082,0000,2200,2000,200,0000,0001,0,0,0,0,0,0,0,0,0,123");
        } else if (line == "log portstatsa once") {
            Ok();
            Log("PORTSTATSA", "2,COM1,100,200,90,0,0,0,0,0,0,COM2,300,400,280,0,0,0,0,0,0");
        } else if (line == "log hpdebuga once") {
            Ok();
            Log("HPDEBUGA", "0,0,0,0,2,101,0,102,0");
        } else if (line == "log refstationa") {
            Ok();
            Log("REFSTATIONA", "0,-1634531.5683,-3664618.0783,4942496.3183,0,RTCM,\"119\"");
        } else if (line == "log filechannela once") {
            Ok();
            Log("FILECHANNELA", "5242880,0,0,67108864,0,0,0,0,0,0,\"" + currentFile + "\"");
        } else if (line == "log direnta once") {
            Ok();
            // With two files the logs carry 1 and then 0 remaining, which marks the last. With no
            // files only the "<OK" is sent.
            const int n = static_cast<int>(files.size());
            for (int i = 0; i < n; ++i)
                Log("DIRENTA", "\"" + files[i].first + "\"," + std::to_string(files[i].second) + ",0,20240131,91502",
                    n - 1 - i);
        } else if (line == "del all") {
            files.clear();
            Ok();
        } else if (line.compare(0, 10, "del file \"") == 0) {
            // The prefix up to the opening quote is 10 characters, and one more is taken off for
            // the closing quote: `del file "DAY1"` has 15 characters, leaving the 4 of DAY1.
            const std::string name = line.substr(10, line.size() - 11);
            for (size_t i = 0; i < files.size(); ++i)
                if (files[i].first == name) {
                    files.erase(files.begin() + static_cast<long>(i));
                    Ok();
                    // Leaves at once, since the erase has shifted the indices and the error after
                    // the loop is for a name that was not found.
                    return;
                }
            Reply("<ERROR:File not found\r\n[COM1]");
        } else if (line.compare(0, 8, "sendhex ") == 0) {
            // The port's acknowledgement goes out before any pass-through log that the packet
            // causes.
            Ok();
            Modem(line);
        } else {
            Ok();
        }
    }

    // ---- the GSM modem behind the correction port ----
    void Pass(const std::string& data)
    {
        std::string escaped;
        // Taken as unsigned so that a byte above 127 prints as two hex digits instead of a
        // sign-extended negative number.
        for (unsigned char c : data) {
            char hex[8];
            if (c == '\\') {
                escaped += "\\\\";
            } else if (c < 32 || c > 126) {
                snprintf(hex, sizeof hex, "\\x%02x", c);
                escaped += hex;
            } else {
                escaped += static_cast<char>(c);
            }
        }
        // The count is of the raw bytes, not of the escaped text: "OK" with its line end counts 4,
        // though it is written as OK\x0d\x0a.
        Reply(novateltest::Log("#PASSCOM2A," + Header(0, "COM2") + std::to_string(data.size()) + "," + escaped) + "\r\n");
    }

    void CloseSocket()
    {
        if (socket_ >= 0)
            ::close(socket_);
        // The -1 marks "no connection" and makes a repeated close harmless.
        socket_ = -1;
    }

    bool Connect(const std::string& host, int port)
    {
        // A new connection replaces the old one. The host must be a numeric IPv4 address, as
        // inet_pton resolves no names; on failure no socket is left behind.
        CloseSocket();
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1
            || ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            CloseSocket();
            return false;
        }
        return true;
    }

    // What the caster answers within `ms` (until it closes or falls silent).
    std::string ReadAnswer(int ms)
    {
        std::string answer;
        char buffer[4096];
        for (;;) {
            pollfd p { socket_, POLLIN, 0 };
            if (::poll(&p, 1, ms) <= 0)
                break;
            ssize_t n = ::read(socket_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(n));
            // The full wait applies to the first bytes only. After them 300 ms of silence ends the
            // answer, so a caster that keeps its connection open does not hold up the reply.
            ms = 300;
        }
        return answer;
    }

    // The caster's answer in pass-through logs: a line (or `passPiece` bytes) each.
    void PassLines(const std::string& answer)
    {
        // Noted before the logs go out, so a test that has seen one of them finds the answer in
        // CasterAnswers.
        NoteCasterAnswer(answer);
        size_t start = 0;
        while (start < answer.size()) {
            size_t end = answer.find("\r\n", start);
            end = end == std::string::npos ? answer.size() : end + 2;
            // A 14-byte answer "ICY 200 OK" with two line ends goes out as 12 and 2 bytes by
            // lines, but as 5, 5 and 4 with a piece of 5, wherever the line ends fall.
            if (const size_t piece = passPiece.load(); piece > 0)
                end = std::min(answer.size(), start + piece);
            Pass(answer.substr(start, end - start));
            start = end;
        }
    }

    void Modem(const std::string& line)
    {
        // "sendhex <port> <bytes> <hex>"
        char port[16] = {};
        int count = 0;
        char hex[2000] = {};
        // The widths leave room for the terminator in each buffer and limit a packet to 999 whole
        // bytes.
        if (sscanf(line.c_str(), "sendhex %15s %d %1999s", port, &count, hex) != 3)
            return;
        std::vector<unsigned char> bytes;
        for (size_t i = 0; i + 1 < strlen(hex); i += 2)
            bytes.push_back(static_cast<unsigned char>(strtoul(std::string(hex + i, 2).c_str(), nullptr, 16)));
        if (static_cast<int>(bytes.size()) != count || count < kModemPacketHeaderSize) {
            Pass("OK"); // a radio frame, which the radio takes
            return;
        }
        // Reads four bytes with the lowest first: 01 02 00 00 gives 513.
        auto word = [&](int at) {
            return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
                | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        };
        const uint32_t length = word(8);
        // The length is compared before the sum is taken, so the sum never runs past the bytes
        // received.
        if (word(0) != kModemPacketMarker || length != bytes.size() - kModemPacketHeaderSize
            || modem_byte_sum(bytes.data() + kModemPacketHeaderSize, static_cast<int>(length)) != word(16)) {
            Pass("Error: bad packet");
            return;
        }
        const std::string payload(bytes.begin() + kModemPacketHeaderSize, bytes.end());
        std::vector<std::string> fields;
        // A field counts only when a newline ends it; text after the last newline is dropped.
        for (size_t start = 0, end; (end = payload.find('\n', start)) != std::string::npos; start = end + 1)
            fields.push_back(payload.substr(start, end - start));
        std::lock_guard<std::mutex> lock(m_modemLock);
        // Recorded before the packet is acted on, so refused and unknown types are listed too,
        // while packets with a bad marker, length or sum are not.
        packetTypes.push_back(static_cast<int>(word(4)));
        switch (word(4)) {
        case kModemPacketDisconnect:
            if (disconnectFailures > 0) {
                --disconnectFailures;
                Pass("Error: modem busy");
                break;
            }
            CloseSocket();
            Pass("PACKET_TYPE_DISCONNECT successful.");
            break;
        case kModemPacketGprsBearer:
            if (!bearerRefusal.empty()) {
                Pass(bearerRefusal);
                break;
            }
            // The success text is split over two logs, so the driver has to cope with an answer
            // that arrives in parts.
            Pass("Setting GPRS Wireless bearer ");
            Pass("selection successful!");
            break;
        case kModemPacketTcpConnect:
            Pass("TCP Connection request succeeded!");
            break;
        case kModemPacketSocket: {
            const std::string address = payload.c_str(); // "socket://host:port"
            const size_t colon = address.rfind(':');
            const std::string host = address.substr(9, colon - 9);
            Pass(Connect(host, atoi(address.c_str() + colon + 1)) ? "TCP Connection request succeeded!"
                                                                   : "Error: no connection");
            break;
        }
        case kModemPacketData:
            if (socket_ >= 0 && ::write(socket_, payload.data(), payload.size()) > 0)
                PassLines(ReadAnswer(3000));
            break;
        case kModemPacketNtripConnect: {
            // The size test comes first, so the fields are only read when they exist. Fields 0 and
            // 1 form the credentials, 2 and 3 are host and port, 4 is the path requested.
            if (fields.size() < 7 || !Connect(fields[2], atoi(fields[3].c_str()))) {
                Pass("Error: no connection");
                break;
            }
            char credentials[200];
            CGnssReceiver::EncodeBase64((fields[0] + ":" + fields[1]).c_str(), credentials, sizeof credentials);
            const std::string request = "GET /" + fields[4] + " HTTP/1.0\r\nUser-Agent: NTRIP FakeModem\r\n"
                + "Authorization: Basic " + credentials + "\r\n\r\n";
            (void)!::write(socket_, request.data(), request.size());
            std::string answer = ReadAnswer(3000);
            NoteCasterAnswer(answer);
            // Only the first line decides the result. A silent caster gives an empty status and so
            // an error.
            const std::string status = answer.substr(0, answer.find("\r\n"));
            // The leading space lets both "ICY 200 OK" and "HTTP/1.1 200 OK" pass. The socket
            // stays open for the data packets that follow.
            if (status.find(" 200") != std::string::npos)
                Pass("SuccessSuccessSuccessSuccess");
            else
                Pass("Error " + status);
            break;
        }
        default:
            break;
        }
    }

public:
    std::vector<int> PacketTypes()
    {
        // Waits until a packet in progress is finished, including its wait for the caster.
        std::lock_guard<std::mutex> lock(m_modemLock);
        return packetTypes;
    }
    // Every modem answer of the caster, as the pass-through logs carried it.
    std::string CasterAnswers()
    {
        std::lock_guard<std::mutex> lock(m_answersLock);
        return m_casterAnswers;
    }

private:
    void NoteCasterAnswer(const std::string& answer)
    {
        std::lock_guard<std::mutex> lock(m_answersLock);
        m_casterAnswers += answer;
    }

    std::mutex m_scriptLock; // held while a command line is answered
    std::mutex m_modemLock;
    std::vector<int> packetTypes;
    // Apart from m_modemLock, which a packet's handling holds throughout.
    std::mutex m_answersLock;
    std::string m_casterAnswers;
    ScriptedLineDevice* m_answering = nullptr; // used on the device's thread only
    int socket_ = -1;
    // Declared last, so the locks and fields its thread uses are constructed before it.
    std::unique_ptr<ScriptedLineDevice> m_device;
};
