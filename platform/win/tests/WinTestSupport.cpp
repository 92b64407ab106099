/*
 * Builds an output path beside the running executable, or in the current folder when its link
 * cannot be read.
 */
#include "WinTestSupport.h"

#include <climits>
#include <unistd.h>

std::string TestOutputPath(const char* name)
{
    char exe[PATH_MAX] = "";
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = ".";
    if (n > 0) {
        exe[n] = '\0';
        folder = exe;
        folder = folder.substr(0, folder.find_last_of('/'));
    }
    return folder + "/" + name;
}
