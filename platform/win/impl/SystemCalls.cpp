/*
 * Starts programs, reports memory and formats dates and times on a POSIX system behind
 * Windows-style functions. ShellExecute packs its arguments for ShellExecuteEx, which hands the
 * target to xdg-open, while CreateProcess splits its command line and runs the program itself;
 * both end in Spawn, which leaves a background thread to collect the child. The two format
 * functions check their input, build the text from a picture or from the locale helpers, and
 * return it through CopyResult, which holds the rules on buffer size. Nothing is remembered
 * between calls.
 */
#include "platform/win/SystemCalls.h"

#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Reaps a started child in the background so that it leaves no zombie.
void ReapLater(pid_t pid)
{
    // The pid is captured by value because the detached thread outlives this call. One thread
    // blocks for each child until it exits, and the exit status is dropped.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait with EINTR, which is not the end of the child, so the
        // wait is repeated. Any other error ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
}

// Starts args[0] with the whole list as its argv and returns true once the process exists; how the
// program ends is not reported. The pid is stored only when out is given.
bool Spawn(const std::vector<std::string>& args, const char* directory, bool searchPath, pid_t* out)
{
    if (args.empty() || args[0].empty())
        return false;
    // Holds pointers into the strings of args, so args must stay unchanged until the spawn call
    // returns. The const_cast only suits the signature of posix_spawn.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list has no count; the null pointer marks its end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    // The change of directory is a step carried out in the child, so the caller's own working
    // directory is untouched. Elsewhere the child starts in the caller's directory.
    if (directory != nullptr && directory[0] != '\0')
        posix_spawn_file_actions_addchdir_np(&actions, directory);
#else
    (void)directory;
#endif
    pid_t pid = 0;
    // posix_spawnp looks for a name without a slash along PATH; posix_spawn takes the name as a
    // path.
    int rc = searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Released before the result is looked at, so success and failure both free it.
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not -1 with errno.
    if (rc != 0)
        return false;
    if (out)
        *out = pid;
    // Reached only with a real pid. A pid of 0 would make waitpid wait for any child of the
    // process group.
    ReapLater(pid);
    return true;
}

bool IsAddress(const std::string& s)
{
    // rfind with position 0 can match only at the start, which makes it a prefix test. Letter case
    // counts.
    return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0 || s.rfind("mailto:", 0) == 0
        || s.rfind("file://", 0) == 0;
}

// A path of the Windows design turned into this system's, found whatever
// the case of its letters.
std::string LocalPath(const char* path)
{
    CString mapped = ResolvePathNoCase(MapWindowsPath(CString(path)));
    return OsPath(mapped);
}

// Splits a command line by the Windows rules: blanks separate arguments,
// double quotes group, a backslash escapes a quote (2n backslashes before a
// quote give n and open or close quoting).
std::vector<std::string> SplitCommandLine(const char* line)
{
    std::vector<std::string> out;
    if (line == nullptr)
        return out;
    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        std::string arg;
        bool quoted = false;
        // Blanks end an argument only outside quotes. A quote that is not closed runs to the end
        // of the line.
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                // Backslashes are counted first because their meaning depends on what follows.
                // Three before a quote give one backslash and a literal quote; two give one
                // backslash and leave the quote to switch quoting in the next round; in C:\dir\x
                // no quote follows, so all are kept.
                size_t n = 0;
                while (*p == '\\') {
                    ++n;
                    ++p;
                }
                if (*p == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(n, '\\');
                }
                continue;
            }
            if (*p == '"') {
                // The quote itself is not copied and may stand inside an argument: a"b c" gives
                // the single argument ab c.
                quoted = !quoted;
                ++p;
                continue;
            }
            arg += *p++;
        }
        // Stored even when empty, so a pair of quotes with nothing between them still counts as an
        // argument.
        out.push_back(arg);
    }
    return out;
}

const char* const kMonths[] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };
const char* const kDays[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

bool ValidDate(const SYSTEMTIME& t)
{
    static const int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Besides the year range of SYSTEMTIME, this keeps the month within 1 to 12, which the tables
    // indexed by wMonth - 1 here, in DayOfWeek and in Expand rely on.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1)
        return false;
    int len = lengths[t.wMonth - 1];
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
    if (t.wMonth == 2 && leap)
        len = 29;
    return t.wDay <= len;
}

bool ValidTime(const SYSTEMTIME& t)
{
    // The fields are unsigned, so only upper limits need a test. The date fields are not looked
    // at.
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Needs a month from 1 to 12, which ValidDate ensures on the date path. For 15 March 2024: 2024 +
// 506 - 20 + 5 + 2 + 15 = 2532, and 2532 % 7 = 5, Friday.
int DayOfWeek(const SYSTEMTIME& t)
{
    // Sakamoto's method (Gregorian calendar), 0 = Sunday.
    static const int offsets[] = { 0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4 };
    // January and February count with the year before, so that a leap day affects only the dates
    // after it.
    int y = t.wYear - (t.wMonth < 3 ? 1 : 0);
    return (y + y / 4 - y / 100 + y / 400 + offsets[t.wMonth - 1] + t.wDay) % 7;
}

// Expands a date or time picture; quoted text ('...') is copied as it is.
std::string Expand(const char* picture, const SYSTEMTIME& t, bool date)
{
    std::string out;
    // The loop header does not advance p; each branch must do so itself or the loop would not end.
    for (const char* p = picture; *p != '\0';) {
        char c = *p;
        if (c == '\'') {
            ++p;
            while (*p != '\0') {
                // Inside quotes a doubled quote stands for one quote, so in a time picture h
                // 'o''clock' gives 3 o'clock at three. Without a closing quote the rest of the
                // picture is copied.
                if (*p == '\'' && p[1] == '\'') {
                    out += '\'';
                    p += 2;
                    continue;
                }
                if (*p == '\'') {
                    ++p;
                    break;
                }
                out += *p++;
            }
            continue;
        }
        // Length of the run of equal letters, at least 1, which selects the form of the field. The
        // scan stops at the terminator because c is not zero.
        size_t n = 0;
        while (p[n] == c)
            ++n;
        char buf[32];
        buf[0] = '\0';
        bool field = true;
        // The date flag decides which letters are fields: M is a month only in a date picture and
        // m a minute only in a time picture. A letter of the other kind is copied as text.
        if (date && c == 'd') {
            if (n == 1)
                std::snprintf(buf, sizeof buf, "%u", t.wDay);
            else if (n == 2)
                std::snprintf(buf, sizeof buf, "%02u", t.wDay);
            else if (n == 3)
                std::snprintf(buf, sizeof buf, "%.3s", kDays[DayOfWeek(t)]);
            else
                std::snprintf(buf, sizeof buf, "%s", kDays[DayOfWeek(t)]);
        } else if (date && c == 'M') {
            if (n == 1)
                std::snprintf(buf, sizeof buf, "%u", t.wMonth);
            else if (n == 2)
                std::snprintf(buf, sizeof buf, "%02u", t.wMonth);
            else if (n == 3)
                std::snprintf(buf, sizeof buf, "%.3s", kMonths[t.wMonth - 1]);
            else
                std::snprintf(buf, sizeof buf, "%s", kMonths[t.wMonth - 1]);
        } else if (date && c == 'y') {
            // For 2005, y gives 5, yy gives 05 and three or more give 2005.
            if (n == 1)
                std::snprintf(buf, sizeof buf, "%u", t.wYear % 100);
            else if (n == 2)
                std::snprintf(buf, sizeof buf, "%02u", t.wYear % 100);
            else
                std::snprintf(buf, sizeof buf, "%u", t.wYear);
        } else if (date && c == 'g') {
            std::snprintf(buf, sizeof buf, "A.D.");
        } else if (!date && (c == 'h' || c == 'H')) {
            // On the 12-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
            unsigned hour = c == 'h' ? (t.wHour % 12 == 0 ? 12u : t.wHour % 12u) : t.wHour;
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02u" : "%u", hour);
        } else if (!date && c == 'm') {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02u" : "%u", t.wMinute);
        } else if (!date && c == 's') {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02u" : "%u", t.wSecond);
        } else if (!date && c == 't') {
            std::snprintf(
                buf, sizeof buf, "%s", n >= 2 ? (t.wHour < 12 ? "AM" : "PM") : (t.wHour < 12 ? "A" : "P"));
        } else {
            field = false;
        }
        if (field) {
            out += buf;
            p += n;
        } else {
            // Only one character is taken, although n may count more; the rest of the run comes
            // round again with the same result.
            out += c;
            ++p;
        }
    }
    return out;
}

int CopyResult(const std::string& text, LPSTR out, int size)
{
    // The count includes the terminating zero, so a text of six characters needs 7. Size 0 only
    // asks for that number; a null or short buffer yields 0 and nothing is written. Both callers
    // turn negative sizes away beforehand.
    int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (out == nullptr || size < needed)
        return 0;
    std::memcpy(out, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

// Drops the parts of a time picture that the flags leave out (with the
// separator before them).
std::string TimePicture(DWORD flags)
{
    std::string picture = (flags & TIME_FORCE24HOURFORMAT) ? "H:mm:ss" : "h:mm:ss tt";
    // Leaving out the minutes wins when both flags are set, since it drops the seconds as well.
    if (flags & TIME_NOMINUTESORSECONDS)
        picture = (flags & TIME_FORCE24HOURFORMAT) ? "H" : "h tt";
    else if (flags & TIME_NOSECONDS)
        picture = (flags & TIME_FORCE24HOURFORMAT) ? "H:mm" : "h:mm tt";
    // The length test keeps the start position from wrapping below zero for "H". "h tt" has four
    // characters and becomes "h"; 24-hour pictures have no marker, so nothing is cut.
    if ((flags & TIME_NOTIMEMARKER) && picture.size() > 3
        && picture.compare(picture.size() - 3, 3, " tt") == 0)
        picture.resize(picture.size() - 3);
    return picture;
}

} // namespace

HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show)
{
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = show;
    // The BOOL can be dropped because hInstApp carries the outcome: 42 on success, 2 or 31 on
    // failure. By the Windows convention values above 32 mean success.
    ShellExecuteEx(&info);
    return info.hInstApp;
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    // Writes through info, so it may be called only after the null test below.
    auto fail = [&](uintptr_t code) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(code);
        return FALSE;
    };
    if (info == nullptr)
        return FALSE;
    if (info->lpFile == nullptr || info->lpFile[0] == '\0')
        return fail(2); // SE_ERR_FNF
    const char* verb = info->lpVerb;
    // A missing or empty verb counts as open, and explore is treated the same. Others, such as
    // print, are refused.
    if (verb != nullptr && verb[0] != '\0' && strcasecmp(verb, "open") != 0
        && strcasecmp(verb, "explore") != 0)
        return fail(31); // SE_ERR_NOASSOC
    std::string target = info->lpFile;
    // Addresses go on unchanged. A path is mapped and must exist, since Spawn would report success
    // even if xdg-open later failed to find it.
    if (!IsAddress(target)) {
        target = LocalPath(info->lpFile);
        if (access(target.c_str(), F_OK) != 0)
            return fail(2);
    }
    std::string dir = info->lpDirectory ? LocalPath(info->lpDirectory) : std::string();
    if (!Spawn({ "xdg-open", target }, dir.empty() ? nullptr : dir.c_str(), true, nullptr))
        return fail(31);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
    return TRUE;
}

BOOL CreateProcess(LPCSTR application, LPSTR commandLine, void*, void*, BOOL, DWORD, void*,
    LPCSTR currentDirectory, LPSTARTUPINFO, LPPROCESS_INFORMATION processInfo)
{
    std::vector<std::string> args = SplitCommandLine(commandLine);
    // The application replaces the first word instead of being put before it, because a command
    // line normally repeats the program's name there. With application /opt/a and the line "x -v"
    // the arguments are /opt/a and -v.
    if (application != nullptr && application[0] != '\0') {
        if (args.empty())
            args.push_back(application);
        else
            args[0] = application;
    }
    if (args.empty())
        return FALSE;
    // A name with a slash or backslash is a path and gets mapped; a bare name such as make is left
    // for the PATH search in Spawn.
    bool hasFolder = args[0].find_first_of("/\\") != std::string::npos;
    if (hasFolder)
        args[0] = LocalPath(args[0].c_str());
    // A ".exe" name of the Windows design also matches the program without it.
    if (hasFolder && access(args[0].c_str(), X_OK) != 0 && args[0].size() > 4
        && strcasecmp(args[0].c_str() + args[0].size() - 4, ".exe") == 0) {
        // tool.exe becomes tool, but only if tool can be executed; otherwise the full name stays.
        // The length test above ensures that something is left of the file name.
        std::string bare = args[0].substr(0, args[0].size() - 4);
        if (access(bare.c_str(), X_OK) == 0)
            args[0] = bare;
    }
    std::string dir = currentDirectory ? LocalPath(currentDirectory) : std::string();
    pid_t pid = 0;
    if (!Spawn(args, dir.empty() ? nullptr : dir.c_str(), !hasFolder, &pid))
        return FALSE;
    if (processInfo != nullptr) {
        // No handles exist here, so both are null and the pid serves as process and thread id. The
        // background thread already waits for this pid; a second waitpid on it would compete with
        // that one.
        processInfo->hProcess = nullptr;
        processInfo->hThread = nullptr;
        processInfo->dwProcessId = static_cast<DWORD>(pid);
        processInfo->dwThreadId = static_cast<DWORD>(pid);
    }
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (status == nullptr)
        return;
    *status = MEMORYSTATUS {};
    // Set before the kernel is asked, so if sysinfo fails the caller still gets a valid length
    // with all figures zero.
    status->dwLength = sizeof(MEMORYSTATUS);
    struct sysinfo si { };
    if (sysinfo(&si) != 0)
        return;
    // sysinfo counts memory in blocks of mem_unit bytes; a unit of 0 is taken as 1.
    unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
    unsigned long long total = si.totalram * unit;
    unsigned long long avail = (si.freeram + si.bufferram) * unit;
    // The kernel's own estimate of memory available without swapping.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    std::string suffix;
    // Reads name, number and unit as one group and stops at the first entry that does not fit. If
    // MemAvailable is not met, the estimate from free and buffer memory stands.
    while (meminfo >> key >> kb >> suffix)
        if (key == "MemAvailable:") {
            // The file counts in units of 1024 bytes: 2048 becomes 2097152.
            avail = kb * 1024ULL;
            break;
        }
    status->dwTotalPhys = static_cast<SIZE_T>(total);
    status->dwAvailPhys = static_cast<SIZE_T>(avail);
    status->dwTotalPageFile = static_cast<SIZE_T>(total + si.totalswap * unit);
    status->dwAvailPageFile = static_cast<SIZE_T>(avail + si.freeswap * unit);
    status->dwTotalVirtual = static_cast<SIZE_T>(total + si.totalswap * unit);
    status->dwAvailVirtual = status->dwAvailPageFile;
    // The min keeps the unsigned subtraction from wrapping if the estimate exceeds the total. With
    // 8 GB in all and 2 GB available the load is 75; a total of 0 gives 0 instead of a division by
    // zero.
    status->dwMemoryLoad = total ? static_cast<DWORD>((total - std::min(avail, total)) * 100 / total) : 0;
}

int GetDateFormat(LCID, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size)
{
    // A null date means the present local time. An explicit picture wins over the flags; without
    // one, DATE_LONGDATE selects the fixed English form and anything else the locale's form.
    SYSTEMTIME t {};
    if (date != nullptr)
        t = *date;
    else
        GetLocalTime(&t);
    // Must come before Expand, which uses the month as a table index without checking it.
    if (!ValidDate(t) || size < 0)
        return 0;
    std::string text;
    if (format != nullptr)
        text = Expand(format, t, true);
    else if (flags & DATE_LONGDATE)
        text = Expand("dddd, MMMM d, yyyy", t, true);
    else
        text = static_cast<const char*>(FormatLocaleDate(t));
    return CopyResult(text, out, size);
}

int GetTimeFormat(LCID, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out, int size)
{
    SYSTEMTIME t {};
    if (time != nullptr)
        t = *time;
    else
        GetLocalTime(&t);
    if (!ValidTime(t) || size < 0)
        return 0;
    std::string text;
    if (format != nullptr)
        text = Expand(format, t, false);
    else if (flags == 0)
        text = static_cast<const char*>(FormatLocaleTime(t));
    else
        text = Expand(TimePicture(flags).c_str(), t, false);
    return CopyResult(text, out, size);
}
