// The DBF engine's context: one per program, shared by every table. It holds
// the options that apply to the next open or create, the last error, and the
// tables that are open (found again by their alias).
//
// Results follow one rule throughout the engine: 0 is success, a positive
// r4 code is an outcome the caller expected to test for (not found, end of
// file, duplicate key), a negative e4 code is an error, which is also kept
// as the context's last error with a text that says what went wrong.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Data4;
class DbfTable;

// Outcomes.
constexpr int r4success = 0;
constexpr int r4found = 1;
constexpr int r4after = 2; // seek: no such key; positioned on the next one
constexpr int r4eof = 3;
constexpr int r4bof = 4;
constexpr int r4entry = 5; // go: no such record
constexpr int r4unique = 20; // a key that a unique tag already holds was refused
constexpr int r4noIndex = 60; // no stored index to open: create it from its tag list
// The file opened with what is sound in it, read-only; the last error text
// says what is wrong. Nothing is ever written to such a file.
constexpr int r4damaged = 81;
// The file opened normally, but bytes after its last committed record (an
// append that never committed) are ignored and will be overwritten.
constexpr int r4recovered = 82;
// The file opened normally after a known trace of a refused append was
// mended: its header counted one record more than the file holds whole,
// with part of that record written. The count was put right on the disk
// (the bytes after the whole records are ignored as with r4recovered); the
// last error text says so.
constexpr int r4mended = 83;

// Errors.
constexpr int e4open = -60; // the file cannot be opened (missing, no permission)
constexpr int e4inUse = -61; // another open of the file (another program) does not share it
constexpr int e4create = -20; // the file cannot be created (exists and safety is on, no permission)
constexpr int e4read = -70;
constexpr int e4write = -80; // a write or sync failed; pending changes were dropped
constexpr int e4data = -200; // not a DBF file, or damaged beyond use
constexpr int e4fieldName = -210; // no field of that name
constexpr int e4fieldType = -220; // the operation does not suit the field's type
constexpr int e4len = -230; // the value does not fit the field
constexpr int e4value = -240; // text that is not a value of the field's type
constexpr int e4info = -250; // a field or tag list that cannot be made
constexpr int e4expr = -400; // an expression the engine does not evaluate
constexpr int e4tagName = -330; // no tag of that name
constexpr int e4index = -310; // an index that disagrees with its table
constexpr int e4readOnly = -280; // the table is open read-only
constexpr int e4closed = -290; // the handle's table is not open
constexpr int e4entry = -300; // a record number outside the table
constexpr int e4parm = -430; // an argument the operation does not take
constexpr int e4memory = -920; // the memory the operation needs is not there

// Sharing of an opened file with other programs (and other opens of it).
constexpr int OPEN4DENY_NONE = 0; // others may read and write
constexpr int OPEN4DENY_WRITE = 1; // others may read, none may write
constexpr int OPEN4DENY_RW = 2; // nobody else may open it

class Code4 {
public:
    Code4();
    ~Code4();
    Code4(const Code4&) = delete;
    Code4& operator=(const Code4&) = delete;

    // Closes every table and puts the options back to their defaults.
    void init();
    // Flushes and closes every open table.
    int closeAll();

    // The open table with this alias (compared without regard to case); an
    // invalid handle when none.
    Data4 data(const char* alias);

    // Options for the next open or create.
    int accessMode = OPEN4DENY_NONE;
    int readOnly = 0; // open for reading only
    int safety = 1; // create refuses to replace an existing file
    // Write-through: every append is synced to the disk before the header
    // counts it. A flush (the commit) is synced either way.
    int fileFlush = 0;
    int errOpen = 1; // an open that fails shows the engine's message
    int errCreate = 1; // a create that fails shows the engine's message
    int errOff = 0; // 1: no engine message for any other error

    int errorCode() const;
    std::string errorText() const;
    // Sets (or with 0 clears) the last error without a message.
    void errorSet(int code = 0);

    // The engine's own reports; used by the tables.
    // quiet: kept as the last error, never shown (bad values in the data).
    enum class Report { open, create, other, quiet };
    // Records the error (or warning) and shows it when the options ask for
    // it. Returns code.
    int error(int code, const std::string& text, Report kind = Report::other);

    void attach(const std::shared_ptr<DbfTable>& table);
    void detach(const DbfTable* table);
    std::shared_ptr<DbfTable> findTable(const std::string& upperAlias) const;

private:
    mutable std::mutex m_mutex;
    int m_errorCode = 0;
    std::string m_errorText;
    std::vector<std::shared_ptr<DbfTable>> m_tables;
};

// While one lives the engine shows no message of its own for an error
// (errOff), for a caller that says once what a refusal means, with the
// engine's reason; the setting before comes back at its end.
class Code4Silence {
public:
    explicit Code4Silence(Code4& cb)
        : m_cb(cb)
        , m_off(cb.errOff)
    {
        cb.errOff = 1;
    }
    ~Code4Silence() { m_cb.errOff = m_off; }
    Code4Silence(const Code4Silence&) = delete;
    Code4Silence& operator=(const Code4Silence&) = delete;

private:
    Code4& m_cb;
    int m_off;
};
