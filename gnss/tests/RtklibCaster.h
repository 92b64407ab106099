// RTKLIB's str2str (Debian package rtklib) run as an NTRIP caster on
// loopback with one mount point, for the tests of the receivers whose modem
// reaches a caster.
#pragma once

#include "EndChildProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char** environ;

// A port nobody listens on now.
inline int FreePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

// RTKLIB's str2str as an NTRIP caster on loopback with one mount point.
class RtklibCaster {
public:
    // `entry`: the mount point's name, ":" and its sourcetable text.
    RtklibCaster(const char* user, const char* password,
        const std::string& entry = "MNT1:MNT1;RTCM 3.2;1004(1);2;GPS;KW;DEU;52.0;13.0;0;0;test;none;B;N;0;")
    {
        const std::string input = "tcpsvr://:" + std::to_string(FreePort());
        port = FreePort();
        const std::string output
            = std::string("ntripc://") + user + ":" + password + "@:" + std::to_string(port) + "/" + entry;
        const char* argv[] = { "str2str", "-in", input.c_str(), "-out", output.c_str(), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "str2str", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 100 && pid != 0 && !Listening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~RtklibCaster()
    {
        EndChildProcess(pid);
    }
    bool Listening() const
    {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }
    pid_t pid = 0;
    int port = 0;
};

