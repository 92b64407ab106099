// Shell and system calls: date and time texts, memory figures, starting
// programs (never through a shell) and opening documents.
#include "WinTestSupport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kw_system_calls_test {

// No check is made, so tests can build impossible dates. The weekday stays 0, which would mean
// Sunday.
SYSTEMTIME At(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s)
{
    SYSTEMTIME t {};
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    return t;
}

// The call returns the length with its terminator, or 0 on failure, which becomes "<fail>" so that
// failures compare as plain text.
std::string Date(const SYSTEMTIME& t, DWORD flags, const char* picture)
{
    char buf[64] = "";
    int n = GetDateFormat(LOCALE_USER_DEFAULT, flags, &t, picture, buf, sizeof buf);
    return n > 0 ? std::string(buf) : std::string("<fail>");
}

std::string Time(const SYSTEMTIME& t, DWORD flags, const char* picture)
{
    char buf[64] = "";
    int n = GetTimeFormat(LOCALE_USER_DEFAULT, flags, &t, picture, buf, sizeof buf);
    return n > 0 ? std::string(buf) : std::string("<fail>");
}

TEST(SystemCalls, DatePictures)
{
    SYSTEMTIME t = At(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(Date(t, DATE_SHORTDATE, nullptr), "3/5/2024");
    // Tuesday has to be worked out from the date, as At() leaves wDayOfWeek at 0.
    EXPECT_EQ(Date(t, DATE_LONGDATE, nullptr), "Tuesday, March 5, 2024");
    EXPECT_EQ(Date(t, 0, "dd MMM yyyy"), "05 Mar 2024");
    EXPECT_EQ(Date(t, 0, "ddd d/M/yy"), "Tue 5/3/24");
    EXPECT_EQ(Date(t, 0, "'Day' d"), "Day 5");
    // 2023 is not a leap year, so 29 February fails here and passes for 2024 on the next line.
    EXPECT_EQ(Date(At(2023, 2, 29, 0, 0, 0), 0, nullptr), "<fail>");
    EXPECT_EQ(Date(At(2024, 2, 29, 0, 0, 0), 0, "yyyy-MM-dd"), "2024-02-29");
    // Size queries and short buffers.
    EXPECT_EQ(GetDateFormat(0, DATE_SHORTDATE, &t, nullptr, nullptr, 0), 9);
    char small[4];
    // "3/5/2024" needs 8 characters and a terminator, 9 in all; 4 bytes are too few, and the
    // result is 0 rather than a cut text.
    EXPECT_EQ(GetDateFormat(0, DATE_SHORTDATE, &t, nullptr, small, sizeof small), 0);
}

TEST(SystemCalls, TimePictures)
{
    SYSTEMTIME t = At(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(Time(t, 0, nullptr), "2:07:09 PM");
    EXPECT_EQ(Time(t, TIME_NOSECONDS, nullptr), "2:07 PM");
    EXPECT_EQ(Time(t, TIME_FORCE24HOURFORMAT, nullptr), "14:07:09");
    EXPECT_EQ(Time(t, 0, "HH:mm"), "14:07");
    // Hour 0 is shown as 12 on the twelve-hour clock.
    EXPECT_EQ(Time(At(2024, 1, 1, 0, 5, 0), TIME_NOSECONDS, nullptr), "12:05 AM");
    SYSTEMTIME bad = At(2024, 1, 1, 24, 0, 0);
    EXPECT_EQ(Time(bad, 0, nullptr), "<fail>");
}

TEST(SystemCalls, MemoryFiguresAreConsistent)
{
    MEMORYSTATUS m {};
    GlobalMemoryStatus(&m);
    // The structure went in zeroed, so the call itself must have filled in the length.
    EXPECT_EQ(m.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(m.dwTotalPhys, 0u);
    EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);
    EXPECT_LE(m.dwMemoryLoad, 100u);
    EXPECT_GE(m.dwTotalPageFile, m.dwTotalPhys);
}

TEST(SystemCalls, CreateProcessSplitsArgumentsByWindowsRules)
{
    char tmpl[] = "/tmp/kwprocXXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    std::remove(tmpl);
    std::string out = tmpl;
    // The shell here is the started program itself, given its script as an
    // argument; quotes group "a b" and \" is a quote.
    std::string line = "/bin/sh -c \"printf '%s|' \\\"$@\\\" > " + out + "\" sh \"a b\" c";
    STARTUPINFO si {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi {};
    // CreateProcess takes a writable command line, hence a terminated copy instead of the string's
    // own buffer.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    ASSERT_TRUE(CreateProcess(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_GT(pi.dwProcessId, 0u);
    std::string got;
    // The program runs on its own, so its output is polled every 10 ms, for about 5 seconds at
    // most.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        got = ss.str();
    }
    // The word after the script becomes $0, so "$@" holds only "a b" and c, and printf ends each
    // with a bar.
    EXPECT_EQ(got, "a b|c|");
    std::remove(out.c_str());
    // The quotes keep the path with its space together as one program name.
    char missing[] = "\"C:\\Program Files\\Kestrelwick\\NoSuch.exe\"";
    EXPECT_FALSE(CreateProcess(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
}

TEST(SystemCalls, ShellExecuteRefusesWhatItCannotOpen)
{
    HINSTANCE r
        = ShellExecute(nullptr, "open", "/no/such/help/topic.htm", nullptr, nullptr, SW_SHOWMAXIMIZED);
    // ShellExecute reports success with a value above 32.
    EXPECT_LE(reinterpret_cast<uintptr_t>(r), 32u);
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "print";
    info.lpFile = "/etc/hostname";
    EXPECT_FALSE(ShellExecuteEx(&info));
    // hInstApp carries the error on the same scale, where 32 and below is failure.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.hInstApp), 31u);
}

} // namespace kw_system_calls_test
using namespace kw_system_calls_test;
