// The project's points on disk: one record per point in a DBF table, kept in
// ID order by the tag NAME_TAG. The point ID is stored right-aligned in the
// 32-character NAME field, so that numeric IDs sort by value (9 before 10)
// and IDs of one length sort as text. Deleted records stay in the file; the
// tag's filter hides them.
//
// The table has 19 fields; a table that also has the six GNSS fields (LAT,
// LON, HGT and their standard deviations) is read and written with them.
// The layout code says which: 0 a required field is missing (the table
// cannot be used), 1 the 19 fields, 2 all 25.
//
// The list view (the points database grid) walks the table through a
// relation in NAME_TAG order or sorted by a column.
//
// Every operation answers 1 for success and 0 for failure unless said
// otherwise. Main thread only.
#pragma once

#include "platform/base/CString.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "platform/dbf/Index4.h"
#include "platform/dbf/Relate4.h"
#include "platform/dbf/Tag4.h"

#include <cstdint>
#include <memory>

class CCgPoint;
class Code4;

class CPointTable {
public:
    CPointTable();
    virtual ~CPointTable();
    CPointTable(const CPointTable&) = delete;
    CPointTable& operator=(const CPointTable&) = delete;

    // Opens the table (closing any table open under the alias "Alias"),
    // makes its index, binds the fields and checks that no ID is stored
    // twice: a table that does is opened read-only, with a message naming
    // the damage ("Point database contains non-unique IDs") and the way
    // out. A table that lacks one of the 19 fields is refused before
    // anything is written to it (GetMissingFields names them).
    int Open(const char* fileName);
    // The fields the table the last Open refused lacks, as "NOTE, ROLE";
    // empty when it did not refuse one for that.
    const CString& GetMissingFields() const { return m_missingFields; }
    // Whether the last Open was refused because another program (another
    // copy of this one) has the table open and does not share it.
    bool WasInUse() const { return m_inUse; }
    // The table's 19 fields, in their order, ended by an entry without a
    // name.
    static const FIELD4INFO* Fields();
    // Whether the table's fields hold the point whole: its code and note
    // within their fields' width, each coordinate that has a value within
    // its numeric field (a value too long for it is stored blank).
    static bool HoldsWhole(const cogo_point_rec& point);
    // Creates the table with the 19 fields and NAME_TAG and leaves it open;
    // an existing file is never replaced.
    int Create(const char* fileName);
    int Close();
    // Opens the production index, or makes it with NAME_TAG; with `select`
    // 1 NAME_TAG becomes the order.
    int OpenIndex(int select);
    // Binds the fields; returns the layout code (0, 1 or 2).
    int BindFields();
    // The engine's integrity check: 0 passes, 20 a duplicate ID, other
    // values a damaged index.
    int CheckUnique();
    // Drops the index so that a walk visits every record in file order,
    // deleted ones included; RestoreIndex makes it again (and selects
    // NAME_TAG with `select` 1).
    int CloseIndex();
    int RestoreIndex(int select);

    int IsOpen() const { return m_data.isValid() ? 1 : 0; }
    int GetLayout() const { return m_layout; }

    // Records; positioning is in NAME_TAG order.
    int Append(CCgPoint* point);
    int Write(CCgPoint* point);
    int Flush();
    // Why the last Write or Flush that failed could not write its record to
    // the file (a full disk, a file gone), as the engine said it; empty when
    // the last one wrote it or the table refused the record itself (an ID
    // another record holds).
    const CString& GetWriteProblem() const { return m_writeProblem; }
    // A batch of appends synced once at its end instead of one by one; a
    // crash within it leaves a table that counts whole records only.
    // EndBatch flushes: 1 when everything reached the disk. When it cannot,
    // the batch's appends are taken off the table again (0).
    //
    // Append, Write, Flush and EndBatch answer 1 also when the file refused
    // a step after the bytes and what they wrote could not be taken back:
    // the change stands in the file and counts as done (GetWriteProblem
    // says what failed).
    void BeginBatch();
    int EndBatch();
    int FillRecord(CCgPoint* point);
    // While on, the table follows a change another file already holds (a
    // store put back after its raw record was refused, a deletion whose
    // raw record is written): what a refused sync or header leaves written
    // stands rather than being taken back (DbfTable::setFollowing).
    void SetFollowing(bool following);
    int ReadRecord(CCgPoint* point);
    // Why the current record cannot be loaded as a point, or empty when it
    // can: a northing or easting that is no number ("nan", "1e400", "*",
    // "1,5", "12abc", "-"), an elevation that is neither blank nor a
    // number, an ID longer than a point ID holds (it would be cut to
    // another point's ID), a role outside 0 to 7 or a survey type outside
    // 0 to 3. Another program's table may hold any of these.
    CString RecordProblem();
    // The current record's point ID alone (no other field is read).
    CString CurrentId();
    // The records in the order they were appended: their number (the last
    // appended is the highest), and record `rec`'s point ID and whether it
    // is deleted, without moving the current record.
    long RecordNumberCount() const;
    CString IdOfRecord(long rec, bool* deleted) const;
    bool IsReadOnly() const { return m_data.isValid() && m_data.readOnly(); }
    int DeleteCurrent();

    // What the table's header says was under way when the table was last
    // left, so that the project's open can tell a change cut by a crash
    // from an ordinary day: a record changed in place (a store over an ID,
    // an edit, a move), which the raw file records only after the table
    // (set before the first such change, taken off when the table is
    // closed); or the raw file processed into the table (the mark with the
    // processing mode in its last byte, set and taken off by the
    // processing). 0 when nothing was.
    static constexpr uint32_t kMarkChangedInPlace = 0x0065574Bu; // "KWe"
    static constexpr uint32_t kMarkProcessing = 0x0070574Bu; // "KWp", the mode in the high byte
    static constexpr uint32_t kMarkKind = 0x00FFFFFFu;
    uint32_t GetMark() const;
    // Writes the mark into the header and syncs it; 1 when it is on the
    // disk.
    int SetMark(uint32_t mark);
    // A processing of the raw file into the table (`mode` the processing
    // mode) begins or ends: its mark is set or taken off, and its records
    // written in place meanwhile set no in-place mark (a table that cannot
    // take the processing's mark is processed all the same).
    void BeginProcessing(int mode);
    void EndProcessing();

    int Seek(const char* id);
    int GoTop();
    int Next();
    int Previous();
    int CountRecords();

    // The list view.
    int OpenList();
    int ListTop();
    int GoToRow(int row);
    int GetColumnCount();
    CString GetColumnName(int column, CString* alias);
    CString GetColumnText(int column);
    // 1: NAME_TAG order; k > 1 sorts up by column k, -k down (so -1 sorts by
    // NAME down).
    int SetSortColumn(int column);
    CString FormatCellText(const char* fieldName, const CString& raw);
    // The ID right-aligned in the NAME field's width.
    CString FormatName(const char* id);
    // The NAME field's width (32 when no table is open).
    int GetNameWidth() const;
    // The greatest stake order the SURVVORD field holds whole: 9999999 in
    // tables this program makes (and without a table), 99 in older tables
    // with the two-character field.
    int GetStakeOrderLimit() const;
    // Whether the point's stake order (a number in surveyVerticalOrder)
    // fits the field; another text is cut to the field as the others are.
    bool FitsStakeOrder(const CCgPoint* point) const;

private:
    // Takes off the in-place mark this table set (the project is closed in
    // step).
    void ClearInPlaceMark();
    // IDs stored left-aligned (as other programs write them) are rewritten
    // right-aligned, all in one pass before the index is made, so that a
    // table written elsewhere opens as fast as one of ours. An ID that
    // would then name a stored point is left as it is.
    void AlignStoredIds();
    Field4* FieldOfColumn(int column);
    // A refused append, flush or batch end (`code` the engine's): the
    // reason kept, and 1 when what it wrote stands.
    int Refused(int code);
    // A desc or code of "No Desc" or "<No Desc>" stands for none.
    bool IsNoDesc(const CString& text);

    // The 25 fields, bound by name to the open table's (unbound when it lacks
    // one).
    Field4 m_name;
    Field4 m_desc;
    Field4 m_code;
    Field4 m_state;
    Field4 m_pntRef;
    Field4 m_pntGeo;
    Field4 m_dtmAttrib;
    Field4 m_timeStamp;
    Field4 m_role;
    Field4 m_id;
    Field4 m_survOrder;
    Field4 m_pntSurv;
    Field4 m_zoneNumber;
    Field4 m_survHOrder;
    Field4 m_survVOrder;
    Field4 m_north;
    Field4 m_east;
    Field4 m_elevation;
    Field4 m_lat;
    Field4 m_lon;
    Field4 m_hgt;
    Field4 m_latStdDev;
    Field4 m_lonStdDev;
    Field4 m_hgtStdDev;
    Field4 m_note;
    Tag4 m_nameTag;
    // The application's one engine context; not owned.
    Code4* m_cb = nullptr;
    Data4 m_data;
    Index4 m_index;
    int m_listRow = -1;
    std::unique_ptr<Relate4> m_relation;
    int m_layout = 0;
    CString m_missingFields;
    bool m_inUse = false;
    // The in-place mark was set by this table since it was opened.
    bool m_markedInPlace = false;
    bool m_processing = false;
    CString m_writeProblem;
    // A column's field for the list view (bound on demand).
    Field4 m_column;
    CString m_noDesc;
    CString m_noDescBracketed;
};
