// File operations that fail on purpose, for tests of what a writer leaves
// behind when the disk refuses it at any step: while a FailingFileOp lives,
// the Nth operation of one kind (write, sync, truncate, close or rename;
// counted from its making, on files whose path holds the given text) fails
// with the given error, in one of three ways:
// - Once: that operation fails and every later one goes through (a disk
//   that was full for a moment);
// - Sticky: that one and every later one of the kind fail (a disk that
//   stays full, a device gone);
// - Half: that write puts down the first half of its bytes and fails (a
//   disk that fills in the middle of a write); later ones go through.
// Every operation of the file layer and of the DBF engine asks (FileIo.h).
// With `nth` 0 nothing fails and the operations are only counted, so that
// a test can learn how many of each kind an action makes and then fail
// each in turn.
#pragma once

#include "platform/base/FileIo.h"

#include <array>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

class FailingFileOp {
public:
    enum class Mode { Once, Sticky, Half };

    FailingFileOp(FileOp kind, int nth, Mode mode = Mode::Once, int error = ENOSPC, std::string pathPart = {})
    {
        State() = Counter {};
        State().kind = kind;
        State().nth = nth;
        State().mode = mode;
        State().error = error;
        State().pathPart = std::move(pathPart);
        SetFileOpFaultHook(&Hook);
    }
    // Counts every kind's operations on files whose path holds the text.
    static FailingFileOp Counting(std::string pathPart = {})
    {
        return FailingFileOp(FileOp::Write, 0, Mode::Once, ENOSPC, std::move(pathPart));
    }
    ~FailingFileOp() { SetFileOpFaultHook(nullptr); }
    FailingFileOp(const FailingFileOp&) = delete;
    FailingFileOp& operator=(const FailingFileOp&) = delete;

    // One failure to try: the Nth operation of a kind, in one mode.
    struct Case {
        FileOp kind;
        int nth;
        Mode mode;
        std::string Name() const
        {
            return std::string(KindName(kind)) + " " + std::to_string(nth) + " fails " + ModeName(mode);
        }
    };
    // Of a counting run: every operation of these kinds in turn, failing
    // once, for good and (a write) half way.
    std::vector<Case> EachCase(std::initializer_list<FileOp> kinds) const
    {
        std::vector<Case> cases;
        for (FileOp kind : kinds)
            for (Mode mode : { Mode::Once, Mode::Sticky, Mode::Half })
                for (int nth = 1; nth <= Count(kind) && (mode != Mode::Half || kind == FileOp::Write); ++nth)
                    cases.push_back({ kind, nth, mode });
        return cases;
    }

    // Whether the failing operation came.
    bool Fired() const { return State().fired; }
    // The operations of a kind asked about so far.
    int Count(FileOp kind) const { return State().seen[static_cast<size_t>(kind)]; }

    static const char* KindName(FileOp kind)
    {
        switch (kind) {
        case FileOp::Write:
            return "write";
        case FileOp::Sync:
            return "sync";
        case FileOp::Truncate:
            return "truncate";
        case FileOp::Close:
            return "close";
        case FileOp::Rename:
            return "rename";
        }
        return "?";
    }
    static const char* ModeName(Mode mode)
    {
        return mode == Mode::Once ? "once" : mode == Mode::Sticky ? "sticky" : "half";
    }

private:
    struct Counter {
        FileOp kind = FileOp::Write;
        int nth = 0;
        Mode mode = Mode::Once;
        int error = ENOSPC;
        std::string pathPart;
        std::array<int, 5> seen {};
        bool fired = false;
    };
    static Counter& State()
    {
        static Counter counter;
        return counter;
    }
    static FileOpFault Hook(FileOp op, const std::string& osPath)
    {
        Counter& c = State();
        if (!c.pathPart.empty() && osPath.find(c.pathPart) == std::string::npos)
            return {};
        const int seen = ++c.seen[static_cast<size_t>(op)];
        if (op != c.kind || c.nth <= 0)
            return {};
        const bool fails = c.mode == Mode::Sticky ? seen >= c.nth : seen == c.nth;
        if (!fails)
            return {};
        c.fired = true;
        return FileOpFault { c.error, c.mode == Mode::Half && op == FileOp::Write };
    }
};
