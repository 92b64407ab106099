// Helpers of the DBF engine's tests: a private folder per test, whole-file
// bytes, and running the independent readers (shapelib's dbfdump, Python's
// dbf module) on what the engine wrote.
#pragma once

#include "platform/base/tests/TestFiles.h"

#include "platform/base/MessageBox.h"
#include "platform/dbf/Code4.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dbftest {

using ::ReadBytes;
using ::WriteBytes;

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/kw-dbf-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made != nullptr ? made : "/tmp";
    }
    ~TempFolder()
    {
        std::string command = "rm -rf '" + m_path + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Runs a shell command; its standard output, or nullopt-like false when it
// failed to run or exited non-zero.
inline bool Run(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool HaveProgram(const std::string& name)
{
    std::string out;
    return Run("command -v " + name + " 2>/dev/null", out) && !out.empty();
}

inline bool HavePythonDbf()
{
    std::string out;
    return Run("/usr/bin/python3 -c 'import dbf' 2>/dev/null", out);
}

// A context as the program's tables use it in tests: no message boxes.
inline void Quiet(Code4& cb)
{
    cb.errOpen = 0;
    cb.errCreate = 0;
    cb.errOff = 1;
}

// Records the message boxes shown while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        m_previous = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT) {
            texts.push_back(text.str());
            captions.push_back(caption.str());
            return IDOK;
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(m_previous); }
    std::vector<std::string> texts;
    std::vector<std::string> captions;

private:
    MessageBoxHandler m_previous;
};

} // namespace dbftest
