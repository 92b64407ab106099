// The figures table "<project>_figures.dbf": one row per figure node, in the
// order of figure number and node number (SEGMENT_TAG). Every change to a
// figure is written through row by row and the table flushed, so the file on
// disk always holds the figures as they stand.
//
// Fields: FIG_NUM N16, NODE_NUM N16, NODE_TYPE N2, NODE_ID C32 (the point ID
// right-justified, so that numeric IDs sort by value), CODE C32, DESC C32,
// GRP_NUM N16, FIG_TYPE N2, STATUS N1. The figure-level columns repeat on
// every row of a figure. Rows are never removed: a deleted row is marked and
// the tags' filters hide it.
//
// The engine shows no message of its own for this table: a write that fails
// (a full disk) is noted, and the figures database tells the user once.
#pragma once

#include "platform/base/CString.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "platform/dbf/Tag4.h"

#include <cstdint>

struct FigureNode;
class Code4;

// One row as read.
struct FigureRow {
    int figureNumber = 0;
    int nodeNumber = 0;
    int nodeType = 0;
    int sequence = 0;
    int figureType = 0;
    int status = 0;
    CString pointId;
    CString description;
    CString code;
};

class CFigureTable {
public:
    // The alias of the open figures table in the engine context.
    static constexpr const char* kAlias = "_FigureTable_";

    // The engine context is the application's (none without an application:
    // every operation then fails).
    CFigureTable();
    // For tests and tools that bring their own engine context.
    explicit CFigureTable(Code4* context);
    ~CFigureTable();
    CFigureTable(const CFigureTable&) = delete;
    CFigureTable& operator=(const CFigureTable&) = delete;

    // Opens an existing table (closing any table open under the alias),
    // write-through, others may read but not write; rebuilds the tags and
    // selects SEGMENT_TAG. 1, or 0 when the file or its tags cannot be had.
    int Open(const CString& path);
    // Creates the table with its fields and tags (an existing file is
    // replaced) and leaves it open in SEGMENT_TAG order, without the alias.
    // 0 when a table is already open in this object or the file cannot be
    // made.
    int Create(const CString& path);
    int BindFields();
    void Close();
    bool IsOpen() const { return m_data.isValid(); }
    // Flushes data and tags: 1; on failure the current row is read again
    // (its pending changes dropped) and the answer is 0.
    int Flush();
    // Appends in a batch are synced once at its end instead of one by one;
    // a crash within it leaves a table that counts whole rows only.
    // EndBatch flushes: 1 when everything reached the disk.
    void BeginBatch();
    int EndBatch();
    void SelectSegmentOrder();

    // Makes the row of (figure, node) current through SEGMENT_TAG: true when
    // there is one. The whole key is sought at once, so finding the last
    // node of a long figure does not walk the figure's earlier rows.
    bool SeekRow(int figureNumber, int nodeNumber);
    // Makes the first row of the figure current through SEGMENT_TAG: true
    // when it has one (Next walks its further rows, then the next figure's).
    bool SeekFigure(int figureNumber);
    // Starts, fills and appends a row for the node: 1 when appended.
    int AppendRow(const FigureNode* node);
    // Fills the current row from the node (written at the next flush or
    // move).
    void RewriteRow(const FigureNode* node);
    // Rewrites the node's row when there is one, else appends one: 1, or 0
    // when the row could not be appended or a change pending before could
    // not be written.
    int StoreRow(const FigureNode* node);
    // Marks the node's row deleted: 1, or 0 when it has none.
    int DeleteRow(const FigureNode* node);
    int DeleteCurrentRow();
    // Rows in SEGMENT_TAG order (deleted rows not counted).
    int CountRows();
    bool First();
    bool Next();
    // Reads the current row. A NODE_ID stored left-justified by an older
    // program is rewritten right-justified (reaching the file with the next
    // flush or move); the ID is given without blanks either way.
    void ReadRow(FigureRow& row);

    // Counts the rows that reached the file (written, appended, or found
    // changed there); 0 without an open table.
    uint64_t ChangeCount() const;
    // True when a write to the table failed since the last call: a row not
    // appended, a change dropped when the engine moved on, a refused flush.
    // The note is cleared.
    bool TakeWriteFailure();
    // Why the last write that failed did so ("No space left on device"),
    // without the file's name.
    const CString& GetWriteFailureReason() const { return m_writeFailureReason; }

private:
    friend class FigureEngineScope;
    void FillRow(const FigureNode* node);
    Code4* Context();

    Code4* m_context = nullptr;
    Data4 m_data;
    Field4 m_figNum;
    Field4 m_nodeNum;
    Field4 m_nodeType;
    Field4 m_nodeId;
    Field4 m_code;
    Field4 m_desc;
    Field4 m_grpNum;
    Field4 m_figType;
    Field4 m_status;
    Tag4 m_segmentTag;
    Tag4 m_pointIdTag;
    Tag4 m_radiusTag;
    Code4* m_openContext = nullptr; // the context the table was opened in
    int m_engineDepth = 0;
    int m_savedErrOff = 0;
    bool m_writeFailed = false;
    CString m_writeFailureReason;
};
