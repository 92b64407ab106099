// A disk that fills up for one write and then has room again, for tests of
// what every writer does when the disk is full: while a FullDiskOnWrite
// lives, the Nth write (counted from its making) to a file whose path holds
// the given text fails as a full disk would (ENOSPC); every write before and
// after it goes through. Writes are what the file layer asks the fault hook
// about: each whole-file save, each durable append and each write of the
// DBF engine.
#pragma once

#include "platform/base/FileIo.h"

#include <string>

class FullDiskOnWrite {
public:
    // `nth` 1 fails the next write; 0 or less fails none (counts only).
    explicit FullDiskOnWrite(int nth, std::string pathPart = std::string())
    {
        State() = { nth, 0, false, std::move(pathPart) };
        SetFileFaultHook(&Hook);
    }
    ~FullDiskOnWrite() { SetFileFaultHook(nullptr); }
    FullDiskOnWrite(const FullDiskOnWrite&) = delete;
    FullDiskOnWrite& operator=(const FullDiskOnWrite&) = delete;

    // Whether the failing write came.
    bool Fired() const { return State().fired; }
    // The writes asked about so far.
    int Writes() const { return State().seen; }

private:
    struct Counter {
        int nth;
        int seen;
        bool fired;
        std::string pathPart;
    };
    static Counter& State()
    {
        static Counter counter { 0, 0, false, std::string() };
        return counter;
    }
    static bool Hook(const std::string& osPath)
    {
        Counter& c = State();
        if (!c.pathPart.empty() && osPath.find(c.pathPart) == std::string::npos)
            return false;
        if (++c.seen != c.nth)
            return false;
        c.fired = true;
        return true;
    }
};
