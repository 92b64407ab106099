// The project's two records of its points kept in step across a crash. A
// store writes the point table and then the raw file; a deletion the raw
// file and then the table; an import a batch of raw records and then the
// table's commit of the batch's points. A program killed between the two
// writes leaves the last action in one file only. The project's open looks
// at the ends of the two files (never a whole comparison: the open of a
// large project stays quick), finds such a cut action and completes it, so
// that a rebuild from the raw file gives the table, and says what it did:
//
// - the raw file's last point record deletes a point the table still
//   holds: the deletion is completed in the table;
// - the raw file's last store records name points the table lacks, right
//   after the point the table appended last: they are stored in the table
//   from their records, as a rebuild stores them;
// - the table's last appended points have no record at the raw file's end,
//   right after the raw file's last stored point: their records (the
//   crew's edit record, which a rebuild replays with their role and survey
//   type) are added to the raw file in one append.
//
// Every record that stores a point names it (the shots as well as the
// stores: CRawFile::ReadTailPointRecords), so an ordinary day is never
// taken for a cut. A run without a point both files hold before it (a new
// raw file, a raw file whose points were never stored in this table) is no
// cut action and is left alone, unless the raw file records no point at all
// and is the one the project was made with: the first store or import of a
// new project, cut.
//
// What the ends cannot show, the table's header does (CPointTable's mark):
// - a change of records in place (an edit, a store over an ID, an import
//   that overwrites, a move) marks the table until it is closed in step; an
//   open that finds the mark rebuilds the raw file's points apart and adds
//   the crew's edit record of every point the table holds otherwise than
//   the rebuild (elsewhere, or with another code, note or role);
// - a processing of the raw file into the table (a reprocess) marks it
//   while it runs; an open that finds that mark processes the file again.
//
// Each completion is itself safe to be killed: the table's part is one
// commit, the raw file's one append, and an open after a kill in between
// finds the same action, less what was done, and completes the rest.
#pragma once

#include "platform/base/CString.h"

class CPointDatabase;
class CRawFile;

class CRawTableStep {
public:
    // The bytes at the raw file's end that are looked at: more than an
    // import's batch of records.
    static constexpr long long kRawWindow = 4ll << 20;
    // The most points one action stores (an import's batch is 5000): a
    // longer run at either end is no cut action, and is not walked further.
    static constexpr size_t kLongestAction = 10000;

    // Finds and completes a cut action; the message (under "Point
    // Database") says what was done. Returns the message, empty when the
    // files were in step (or the table cannot be written).
    static CString Mend(CRawFile& raw, CPointDatabase& database);
};
