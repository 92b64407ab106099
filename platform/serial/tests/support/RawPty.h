// A pseudo-terminal pair for the fake devices of the serial tests: both
// sides raw from the start (nothing the device sends before the program
// configures its port is echoed back or translated), the master side
// non-blocking, neither inherited by a child process.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>

// False when no pair could be opened (`master` and `slave` then untouched).
inline bool OpenRawPty(int& master, int& slave, std::string& path)
{
    int m = -1;
    int s = -1;
    char name[256] = {};
    if (openpty(&m, &s, name, nullptr, nullptr) != 0)
        return false;
    termios tio {};
    tcgetattr(s, &tio);
    cfmakeraw(&tio);
    tcsetattr(s, TCSANOW, &tio);
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    fcntl(m, F_SETFD, FD_CLOEXEC);
    fcntl(s, F_SETFD, FD_CLOEXEC);
    master = m;
    slave = s;
    path = name;
    return true;
}
