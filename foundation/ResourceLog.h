// The diagnostics log: a process-wide object that composes time-stamped,
// levelled lines ("h:mm:ss AM M/d/yyyy ERR: text ( File: f, Line: n )").
// Its sink keeps nothing; tests watch the composed lines through an
// observer.
//
// A logging call names its source first and writes on the object that
// returns:
//     CResourceLog::SetSource("LoadStr", __LINE__)->Write(3, text);
// The source is module-wide and unsynchronised, so a SetSource/Write pair
// must not interleave with another (the log is used on the user-interface
// thread only).
#pragma once

#include "platform/base/CString.h"

#include <functional>

class CResourceLog {
public:
    virtual ~CResourceLog();
    CResourceLog(const CResourceLog&) = delete;
    CResourceLog& operator=(const CResourceLog&) = delete;

    // The one log, made on first use and destroyed at process exit.
    static CResourceLog* Instance();

    // Remembers the caller's source file and line for the next line and
    // returns the log. A null file keeps the stored name; the next line
    // carries the source only when `file` is not null and `line` is above 0.
    static CResourceLog* SetSource(const char* file, int line);

    // Composes prefix + text (+ the source suffix unless `level` is 1),
    // clears the source, and hands the line to the sink.
    void Write(int level, const CString& text);

    // "<local time> <local date> <tag>: " in the locale's standard formats.
    CString FormatPrefix(int level) const;
    // " ( File: name," and " Line: n )", each part only when it is set.
    CString FormatSource() const;
    // "   " for 0, "INF", "WRN", "ERR", "DBG" for 1 to 4, empty otherwise.
    static CString LevelTag(int level);
    // The sink: it discards the line.
    void Output(const CString& line);

    // Called with every composed line after the sink; returns the previous
    // observer so that a test can put it back.
    using LineObserver = std::function<void(const CString& line)>;
    static LineObserver SetLineObserver(LineObserver observer);

private:
    CResourceLog() = default;
};
