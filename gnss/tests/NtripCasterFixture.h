// RTKLIB's str2str as an NTRIP caster on loopback, for the tests of the
// receivers' NTRIP clients: one mountpoint with its sourcetable entry, one
// user, fed with RTCM 3 frames through its TCP server input.
#pragma once

#include "EndChildProcess.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs str2str as a child process between two loopback ports: a feeder thread sends one fixed
// frame again and again to the input port, and clients connect to the output port. The feeder, the
// request helpers and the wait for the listener all connect through ConnectTo. The constructor
// does not wait for the child to listen, so a test calls WaitUntilListening before its first
// request. The sourcetable is read by a plain request whose answer is then split into lines.
extern char** environ;

namespace ntriptest {

inline const char kStr2str[] = "/usr/bin/str2str";

// Binding to port 0 lets the kernel pick a number, which getsockname reads back. The socket is
// closed again so that the child can bind that number itself.
inline int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

inline int ConnectTo(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Ends a connection read by `reader`: the socket shut down, the reader
// joined, then the socket closed (-1 after).
inline void CloseReading(int& fd, std::thread& reader)
{
    // Wakes a reader blocked in recv, which the join would otherwise wait for.
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
    if (reader.joinable())
        reader.join();
    // Closed only after the join, since a closed number can be given to another socket while the
    // reader still uses it.
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// What the caster answers a request, read until it closes (or `timeoutMs`).
inline std::string Request(int port, const std::string& request, int timeoutMs = 3000)
{
    int fd = ConnectTo(port);
    if (fd < 0)
        return "";
    // 1500 ms becomes 1 s and 500000 µs. The limit starts afresh with each recv, and what arrived
    // before it ran out is still returned.
    timeval tv { timeoutMs / 1000, (timeoutMs % 1000) * 1000 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[512];
    ssize_t n = 0;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    return answer;
}

// The caster's sourcetable lines ("STR;..."), each without its line end.
inline std::vector<std::string> SourceTableLines(int port)
{
    const std::string table = Request(port, "GET / HTTP/1.0\r\nUser-Agent: NTRIP Test\r\n\r\n");
    std::vector<std::string> lines;
    size_t from = 0;
    // Text after the last line end is dropped: in "STR;A\r\nEND" the first line ends at 5, the
    // search goes on from 7, finds nothing, and "END" is left out.
    for (size_t at; (at = table.find("\r\n", from)) != std::string::npos; from = at + 2)
        if (table.compare(from, 4, "STR;") == 0)
            lines.push_back(table.substr(from, at - from));
    return lines;
}

// str2str as a caster of `mountpoint` (its name, optionally followed by ":"
// and its sourcetable entry) for user:password.
class Caster {
public:
    explicit Caster(const std::string& user = "user", const std::string& password = "s3cret",
        const std::string& mountpoint = "MNT")
    {
        m_in = FreePort();
        m_out = FreePort();
        const std::string in = "tcpsvr://:" + std::to_string(m_in);
        const std::string out
            = "ntripc://" + user + ":" + password + "@:" + std::to_string(m_out) + "/" + mountpoint;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The pointers borrow from `in` and `out`, which must live until posix_spawn returns.
        char* argv[] = { const_cast<char*>("str2str"), const_cast<char*>("-in"), const_cast<char*>(in.c_str()),
            const_cast<char*>("-out"), const_cast<char*>(out.c_str()), nullptr };
        if (posix_spawn(&m_pid, kStr2str, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Started even after a failed spawn, so the destructor can join without a check.
        m_feeder = std::thread([this] { Feed(); });
    }
    ~Caster()
    {
        m_stop = true;
        m_feeder.join();
        EndChildProcess(m_pid);
    }
    Caster(const Caster&) = delete;
    Caster& operator=(const Caster&) = delete;

    static bool Available() { return access(kStr2str, X_OK) == 0; }
    int Port() const { return m_out; }
    bool Running() const { return m_pid > 0; }
    // True once the caster takes connections.
    bool WaitUntilListening(int timeoutMs) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // A failed spawn answers false at once instead of using up the time-out.
        while (Running() && std::chrono::steady_clock::now() < end) {
            int fd = ConnectTo(m_out);
            if (fd >= 0) {
                close(fd);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    void Feed()
    {
        int fd = -1;
        while (!m_stop && fd < 0) {
            fd = ConnectTo(m_in);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Sent by sizeof less the closing zero; strlen would stop at the zero byte inside.
        const char frame[] = "\xd3\x00\x13\x3e\xd7\xd3\x02\x02\x98\x0e\xde\xef\x34\xb4\xbd\x62\xac\x09\x41\x98\x6f\x33"
                             "\x36\x0b\x98";
        while (!m_stop) {
            // MSG_NOSIGNAL turns a connection closed by the child into an error that ends the
            // loop, where SIGPIPE would by default end the test process.
            if (send(fd, frame, sizeof frame - 1, MSG_NOSIGNAL) < 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (fd >= 0)
            close(fd);
    }

    pid_t m_pid = -1;
    int m_in = 0, m_out = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_feeder;
};

} // namespace ntriptest
