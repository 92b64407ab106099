// Where tests leave what a person looks at (rendered windows and maps):
// beside the test program.
#pragma once

#include <string>
#include <unistd.h>

inline std::string TestOutputPath(const char* name)
{
    char exe[4096] = "";
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = ".";
    if (n > 0) {
        exe[n] = '\0';
        folder = exe;
        folder = folder.substr(0, folder.find_last_of('/'));
    }
    return folder + "/" + name;
}
