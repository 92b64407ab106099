// Where tests leave what a person looks at (rendered windows and maps):
// beside the test program.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Whether a test should leave the pictures it renders: only when a person
// asks with KW_WRITE_PNG=1 (the window layer's UiRender*ToPng honour the
// same variable).
inline bool TestPicturesWanted()
{
    const char* v = std::getenv("KW_WRITE_PNG");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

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
