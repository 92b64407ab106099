#include "foundation/ResourceLog.h"

#include "platform/base/DateTime.h"

#include <mutex>
#include <utility>

namespace {

// The source of the next line: each thread's own, since a line and the
// source set just before it are written by the same thread.
struct SourceState {
    CString file;
    int line = 0;
    bool pending = false;
};

SourceState& State()
{
    thread_local SourceState state;
    return state;
}

// Who sees the lines: one for the module, set and read under its lock.
std::mutex g_observerLock;
CResourceLog::LineObserver g_observer;

CResourceLog::LineObserver CurrentObserver()
{
    std::lock_guard<std::mutex> lock(g_observerLock);
    return g_observer;
}

} // namespace

CResourceLog::~CResourceLog() = default;

CResourceLog* CResourceLog::Instance()
{
    static CResourceLog log;
    return &log;
}

CResourceLog* CResourceLog::SetSource(const char* file, int line)
{
    SourceState& state = State();
    if (file != nullptr)
        state.file = file;
    state.line = line;
    state.pending = file != nullptr && line > 0;
    return Instance();
}

void CResourceLog::Write(int level, const CString& text)
{
    const LineObserver observer = CurrentObserver();
    if (!observer) {
        // The line would go nowhere (Output keeps nothing): it is not
        // composed, which spares every text looked up without a resource
        // the clock and the formatting. The source is used up all the same.
        if (State().pending)
            SetSource(nullptr, 0);
        return;
    }
    CString line = FormatPrefix(level) + text;
    if (State().pending) {
        // Informational lines never carry the source, but still use it up.
        if (level != 1)
            line += FormatSource();
        SetSource(nullptr, 0);
    }
    Output(line);
    observer(line);
}

CString CResourceLog::FormatPrefix(int level) const
{
    SYSTEMTIME now {};
    GetLocalTime(&now);
    return FormatLocaleTime(now) + " " + FormatLocaleDate(now) + " " + LevelTag(level) + ": ";
}

CString CResourceLog::FormatSource() const
{
    const SourceState& state = State();
    CString suffix;
    if (!state.file.IsEmpty())
        suffix += " ( File: " + state.file + ",";
    if (state.line > 0) {
        CString number;
        number.Format(" Line: %d )", state.line);
        suffix += number;
    }
    return suffix;
}

CString CResourceLog::LevelTag(int level)
{
    switch (level) {
    case 0:
        return "   ";
    case 1:
        return "INF";
    case 2:
        return "WRN";
    case 3:
        return "ERR";
    case 4:
        return "DBG";
    default:
        return CString();
    }
}

void CResourceLog::Output(const CString& /*line*/)
{
    // The lines go nowhere: no log file is kept on the device.
}

CResourceLog::LineObserver CResourceLog::SetLineObserver(LineObserver observer)
{
    std::lock_guard<std::mutex> lock(g_observerLock);
    return std::exchange(g_observer, std::move(observer));
}
