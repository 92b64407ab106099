// An open .dbf file: what the handles (Data4, Field4, Tag4, Index4, Relate4)
// share. It keeps the file's records in memory as a copy of what is on disk,
// the current record's buffer with its pending changes, and the tags.
//
// Durability: an appended record is written (with the end-of-file mark)
// before the header that counts it, so a crash leaves a header that counts
// only whole records; with the write-through option every append and flush
// is synced. A changed record is written at the next flush or move.
#pragma once

#include "platform/dbf/Code4.h"
#include "platform/dbf/DbfHeader.h"
#include "platform/dbf/DbfRecords.h"
#include "platform/dbf/TagIndex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FIELD4INFO;
struct TAG4INFO;

class DbfTable {
public:
    explicit DbfTable(Code4& cb);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Open and create use the context's options (access mode, read-only,
    // safety, write-through). They return 0, r4damaged or r4recovered when
    // the table is open, else an e4 error.
    int open(const std::string& name);
    int create(const std::string& name, const FIELD4INFO* fields, const TAG4INFO* tags);
    int close();
    bool isOpen() const { return m_fd >= 0; }
    // The context goes away before the table's last handle.
    void forgetContext() { m_cb = nullptr; }
    Code4* context() const { return m_cb; }

    const std::string& alias() const { return m_alias; }
    void setAlias(const std::string& alias);
    const std::string& fileName() const { return m_name; }
    bool readOnly() const { return m_readOnly; }
    void keepReadOnly() { m_readOnly = true; }
    const DbfHeaderInfo& header() const { return m_header; }
    int fieldIndex(const std::string& upperName) const;
    // Bumped by every change of the records (for the relations' row lists).
    uint64_t changeCount() const { return m_changeCount; }

    // The current record.
    char* buffer() { return m_buffer.data(); }
    const char* buffer() const { return m_buffer.data(); }
    void markChanged() { m_changed = isOpen() && (m_recNo >= 1 || m_appending); }
    long recNo() const { return m_recNo; }
    long recCount() const { return static_cast<long>(m_header.recCount); }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    const char* record(uint32_t rec) const
    {
        return m_records.at(rec);
    }

    // Positioning; each first writes the pending changes of the current
    // record (when that fails they are dropped and the error kept).
    int top();
    int bottom();
    int skip(long n);
    int go(long rec);
    int seek(const unsigned char* key, size_t len);
    int seekNext(const unsigned char* key, size_t len);
    // Stands after the last record (a relation run past its last row).
    int goEof();

    int appendStart();
    int append();
    void blank();
    int setDeleted(bool deleted);
    bool deleted() const { return isOpen() && m_buffer[0] == '*'; }
    int lock();

    // Writes the pending record, then the header, and syncs: the commit of
    // what was written since the last one. When the header or the sync is
    // refused, what the flush was to commit is taken back, in the file and
    // in memory: the record it wrote is put back as it was, and (outside a
    // batch) the records appended since the last commit are taken off
    // again, the header counting them no more. A failed flush changes no
    // record and adds none, unless the file refuses that too.
    int flush();
    // After a flush or append that failed: true when what it wrote could
    // not be taken back and the file holds it (the records in memory say
    // what the file holds), so that the change stands.
    bool failureStands() const { return m_failureStands; }
    // While set, the table follows a change another file holds already (a
    // store taken back after its raw record was refused, a deletion whose
    // record is written): a flush or append whose header or sync is refused
    // leaves what it wrote, which then stands, rather than taking it back.
    void setFollowing(bool following) { m_following = following; }
    // The owner's mark in the header (DbfHeaderInfo::mark): setMark writes
    // the header with it and syncs, so that the mark is on the disk before
    // anything written after it. r4success, or the error (the mark in
    // memory is then what the file holds).
    uint32_t mark() const { return m_header.mark; }
    int setMark(uint32_t mark);
    // Writes the pending record only. On failure drops its changes.
    int flushRecord();
    // A batch of appends: while one is open the write-through option does
    // not sync each append (the record is still written before the header
    // that counts it, so a crash leaves only whole records counted); the
    // end of the outermost batch flushes and syncs once. Batches nest.
    void beginBatch() { ++m_batchDepth; }
    int endBatch();
    bool inBatch() const { return m_batchDepth > 0; }
    // A rewrite of many records in place: while one is open, a changed
    // record goes to memory (and the tags) only; its end writes them all, in
    // runs of neighbouring records, one write for each instead of one for
    // each record. A crash before the end leaves each record as it was or
    // as it was rewritten. When a write fails, what did not reach the file
    // is read back from it and the error returned.
    void beginRewrite();
    int endRewrite();
    // Reads the current record again from the file, dropping its changes.
    int refreshRecord();
    // Removes the records marked deleted: the file is replaced whole.
    int pack();
    int check();

    // Tags.
    std::vector<std::shared_ptr<TagIndex>>& tags() { return m_tags; }
    bool hasIndex() const { return m_hasIndex; }
    int createIndex(const TAG4INFO* tags);
    void closeIndex();
    int reindex();
    std::shared_ptr<TagIndex> findTag(const std::string& upperName) const;
    TagIndex* selected() const { return m_selected.get(); }
    void select(const std::shared_ptr<TagIndex>& tag) { m_selected = tag; }

    int error(int code, const std::string& text) const;

private:
    int openFile(const std::string& osPath, bool creating);
    // Closes the file without writing anything (an open that failed).
    void releaseFile();
    // Reads the committed records into memory; a table larger than the
    // memory available is refused (e4memory).
    // `mend` is set for the trace of an append refused part way (a count
    // one ahead of the whole records, a part of that record after them).
    int loadRecords(uint64_t fileSize, std::string& problems, bool& damaged, bool& tail, bool& mend);
    int packKept();
    bool takeLocks(bool writing);
    bool writeAt(uint64_t offset, const char* bytes, size_t len);
    // Writes the records appended inside a batch that the file does not
    // hold yet (from m_pendingFrom on), with the end-of-file mark after
    // them. On failure the ones not written stay pending for the next try;
    // the commit that cannot write them takes them back as any refused
    // commit does.
    bool writePendingAppends();
    // True when the open file is no longer what this table wrote or read
    // last: errno ENOENT when it has no name any more, ESTALE when its
    // size or main header differ (written over by another program).
    bool fileChanged();
    // Takes off what follows the record at `offset` and ends the file
    // there; false when that could not be done.
    bool takeBackAfter(uint64_t offset);
    // Why a write failed, for the error text.
    std::string writeProblem(int err) const;
    // An append refused after its record was written: the record goes
    // (takeBackAppends), or stands when it cannot; returns the error.
    int refuseAppend(uint32_t rec, const std::string& why);
    // An append refused: the current record is what it was before.
    void abandonAppend();
    // A rewritten record's bytes written back after its flush failed; the
    // record (and the current record, when it is that one) holds them again.
    // False when the file still holds the rewritten bytes.
    bool putRecordBack(uint32_t rec, const std::vector<char>& bytes);
    // The one way back for everything a refused append or flush wrote: the
    // table keeps its first `keep` records, in the file (the header, when
    // `headerWritten` says it may count more, then the length) and in
    // memory. False, with the records standing, when the file still counts
    // them (its header could not be written again).
    bool takeBackAppends(uint32_t keep, bool headerWritten);
    // A failed flush: the record it wrote and the uncommitted appends back.
    void takeBackFlush(uint32_t written, const std::vector<char>& before);
    bool syncIfAsked();
    bool writeHeader();
    void loadRecord(uint32_t rec);
    // The copy (and tags) of a record brought in line with the file.
    void rereadRecord(uint32_t rec);
    void positionEof();
    int positionAt(size_t position); // in the selected tag's order
    int makeTags(const TAG4INFO* tags, std::vector<std::shared_ptr<TagIndex>>& out);
    int refuseDuplicate(const char* record, uint32_t rec);
    void updateTags(uint32_t rec, const char* record);
    void stampDate();

    Code4* m_cb;
    // How an error is reported: open and create failures follow their own
    // options.
    Code4::Report m_report = Code4::Report::other;
    std::string m_name; // as given, with the extension added
    std::string m_osPath;
    std::string m_alias;
    int m_fd = -1;
    bool m_readOnly = false;
    bool m_syncEach = false;
    int m_batchDepth = 0;
    DbfHeaderInfo m_header;
    DbfRecords m_records; // the committed records, as on disk
    std::vector<char> m_buffer; // the current record
    long m_recNo = 0; // 0: not positioned; recCount + 1: end of file
    bool m_eof = false;
    bool m_bof = false;
    bool m_changed = false;
    bool m_appending = false;
    bool m_dateStamped = false;
    bool m_headerDirty = false; // a record was written since the header
    bool m_unsynced = false; // something was written since the last sync
    bool m_uncommittedTail = false; // bytes after the last record to take off
    // Inside a batch an append goes to memory only, and the records reach
    // the file together, in one write per block of the store, before
    // anything else is written (the header that counts them included): the
    // file sees the same records in the same order as when each was written
    // on its own, for a few writes instead of one (and a check of the file)
    // for each record. 0: every record is on file.
    uint32_t m_pendingFrom = 0;
    // The file's size and main header as this table last wrote or read them.
    uint64_t m_fileSize = 0;
    std::string m_mainOnFile;
    uint32_t m_committedCount = 0; // the records the last commit counted
    bool m_failureStands = false;
    bool m_following = false;
    // Where the last move in a tag's order left the current record, while
    // no record has changed since (a walk then needs no search per step).
    const TagIndex* m_walkTag = nullptr;
    long m_walkRec = 0;
    long m_walkPosition = 0;
    uint64_t m_walkChange = 0;
    bool m_rewriting = false;
    std::vector<uint32_t> m_rewritten; // records changed in the open rewrite
    uint64_t m_changeCount = 0;
    bool m_hasIndex = false;
    std::vector<std::shared_ptr<TagIndex>> m_tags;
    std::shared_ptr<TagIndex> m_selected;
};
