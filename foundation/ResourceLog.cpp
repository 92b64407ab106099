#include "foundation/ResourceLog.h"

#include "platform/base/DateTime.h"

#include <utility>

namespace {

// The source of the next line: module-wide, like the log itself.
struct SourceState {
    CString file;
    int line = 0;
    bool pending = false;
    CResourceLog::LineObserver observer;
};

SourceState& State()
{
    static SourceState state;
    return state;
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
    if (!State().observer) {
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
    if (State().observer)
        State().observer(line);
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
    return std::exchange(State().observer, std::move(observer));
}
