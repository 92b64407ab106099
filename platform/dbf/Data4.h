// A data file (.dbf table) of the engine. Data4 is a handle: copies refer to
// the same open table, and every handle sees it closed once any of them (or
// the context) closes it.
//
// The current record: positioning (top, bottom, skip, go, seek) makes a
// record current and loads its buffer, which the fields read and assign.
// Changes to the buffer are written at the next flush or move. The order of
// the moves is the selected tag's (records outside its filter are skipped),
// or the record order when no tag is selected.
#pragma once

#include "platform/dbf/Code4.h"

#include <memory>
#include <string>

class Field4;
class Tag4;

// One field of a table to create: name (at most 10 characters), type C, N, L
// or D, width and decimals. Lists end with an entry whose name is null.
struct FIELD4INFO {
    const char* name;
    char type;
    int len;
    int dec;
};

// One tag of an index to create: name, key expression, filter expression
// (null or empty for none), unique code (0 or r4unique) and order (0:
// ascending; descending tags are not made). Lists end with a null name.
struct TAG4INFO {
    const char* name;
    const char* expression;
    const char* filter;
    int unique;
    int descending;
};

class Data4 {
public:
    Data4() = default;
    Data4(Code4& cb, const char* name) { open(cb, name); }

    // Opens a table by file name (".dbf" is added when the name has no
    // extension). 0 when opened sound; r4damaged when opened read-only with
    // what is sound in it; r4recovered when bytes of an append that never
    // committed are ignored; an e4 error when not opened. The context's last
    // error says what was wrong in each case.
    int open(Code4& cb, const char* name);
    // Creates the table with `fields` and the production index with `tags`
    // (may be null) and leaves it open. With the context's safety option on
    // an existing file is not replaced.
    int create(Code4& cb, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags = nullptr);
    // Writes what is pending and closes the table.
    int close();
    bool isValid() const;

    const char* alias() const;
    void alias(const char* name);
    const char* fileName() const;
    bool readOnly() const;
    // Nothing more is written to the open table (one found unfit to be
    // written: what it holds stays as it is).
    void keepReadOnly();

    int numFields() const;
    // Field j, counted from 1.
    Field4 field(int j);

    // Chooses the order: no tag (record order), a tag, or a tag by name.
    int select();
    int select(const Tag4& tag);
    int select(const char* tagName);
    Tag4 tagSelected();

    int top();
    int bottom();
    int skip(long n = 1);
    int go(long rec);
    // Seeks `key` in the selected tag (a character key): 0 when a key begins
    // with it (a key shorter than the tag's is a partial key), r4after when
    // positioned on the next key, r4eof when none follows.
    int seek(const char* key);
    int seek(const char* key, int len);
    // The next record after the current one whose key begins with `key`;
    // results as seek.
    int seekNext(const char* key);
    bool eof() const;
    bool bof() const;

    long recCount() const;
    // The current record's number; 0 before positioning, recCount() + 1 at
    // the end of file.
    long recNo() const;

    // Starts a new (blank) record; append adds it: 0, or r4unique when a
    // unique tag holds its key already (nothing is added).
    int appendStart();
    int append();
    void blank();
    int deleteRec();
    int recall();
    bool deleted() const;
    // Whether committed record `rec` is marked deleted, without moving to it.
    bool deletedAt(long rec) const;

    int lock(long rec);
    int lockAll();
    int unlock();

    // Writes the current record's changes and the header; synced with the
    // write-through option. On failure the record is read again from the
    // file (its changes are dropped) and the error is returned; a duplicate
    // key of a unique tag gives r4unique.
    int flush();
    // After a failed flush or append: what it wrote could not be taken back
    // and stands in the file (DbfTable::failureStands).
    bool failureStands() const;
    // DbfTable::setFollowing.
    void setFollowing(bool following);
    // The owner's mark in the header (DbfTable::setMark); 0 when none.
    uint32_t mark() const;
    int setMark(uint32_t mark);
    // Opens a batch of appends that are synced once, at its end (see
    // DbfTable::beginBatch); endBatch flushes and syncs the outermost batch.
    int beginBatch();
    int endBatch();
    // A rewrite of many records in place: the changed records are written
    // together when it ends (see DbfTable::beginRewrite).
    int beginRewrite();
    int endRewrite();
    int refreshRecord();
    // Removes the records marked deleted (the file is replaced whole, never
    // left half-written). Afterwards no record is current.
    int pack();
    // Rebuilds every tag from the records.
    int reindex();
    // The integrity check: 0 when the tags agree with the records, r4unique
    // when a unique tag meets one key twice, e4index otherwise.
    int check();

    // The engine's own access to the open table behind the handle.
    std::shared_ptr<DbfTable> table() const { return m_table; }
    void attach(const std::shared_ptr<DbfTable>& table) { m_table = table; }

private:
    int closed() const;
    std::shared_ptr<DbfTable> m_table;
};
