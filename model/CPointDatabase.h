// The front through which the program stores, finds, renames, deletes and
// steps through the project's points. The project document attaches the
// project point collection (CCgPoints, bound to the point table) at every
// project load; until then the front keeps its points in a collection of
// its own, in memory only.
//
// The front adds the rules every store follows: an ID names one point; an
// existing point is replaced only when the caller asks; a control point
// (role 7) is never overwritten by a store. It keeps the last point-ID
// error for the COGO library's message block and the ten most recently
// stored IDs for undo.
//
// Points are referred to from the COGO library by a 32-bit handle (never a
// pointer): positive, valid while the point lives, never reused for another
// point within a run; 0 means no point.
#pragma once

#include <functional>

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "model/CPointIdSeq.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class CCgPoint;
class CCgPoints;
class CFigureDatabase;
class CGridCtrl;
class CSurface;

class CPointDatabase : public CLandXmlElement {
public:
    static constexpr int kUndoDepth = 10;

    CPointDatabase();
    ~CPointDatabase() override;
    CPointDatabase(const CPointDatabase&) = delete;
    CPointDatabase& operator=(const CPointDatabase&) = delete;

    // The project point collection (not owned); none detaches it and the
    // front falls back to its own in-memory collection. Points already in
    // the collection get their handles here.
    void AttachCollection(CCgPoints* collection);
    // The collection in use: the attached one, else the front's own.
    CCgPoints* GetCollection() const;
    // Empties the ten undo entries (every project load).
    void ClearUndo();

    // Exact, case-sensitive ID; an empty ID finds nothing.
    CCgPoint* FindPoint(const char* id) const;
    CCgPoint* LookupPoint(const char* id) const { return FindPoint(id); }
    // 1 when the ID obeys the point-ID rule; else 0 and the last error is set.
    // An ID with a blank at either end is refused: the point table could not
    // give it back as it was stored.
    int IsValidPointId(const char* id);
    static bool HasEdgeBlank(const char* id);
    // Whether a point of this ID is stored.
    bool PointIdExists(const char* id) const { return FindPoint(id) != nullptr; }
    // Advances the ID in `id` (CPointIdSeq::NextId) until no point has it;
    // an ID that is free to begin with stays as it is.
    void NextFreePointId(CString& id) const;
    // The ID rules, with the maximum ID length 32.
    const CPointIdSeq& GetIdSeq() const { return m_idSeq; }
    int GetLastError() const { return m_lastError; }
    // The texts of the last error (the hint is the offending ID in double
    // quotes, empty for codes 4 to 8; the detail is always empty); then the
    // error is cleared, so each error is reported once.
    void GetLastError(CString& message, CString& hint, CString& detail);
    // Fixed text of a point-ID rule error code.
    static CString GetErrorText(int code);

    // Adds a point to the collection in memory (no table write) and gives
    // it a handle. None (and the point is deleted) when a point of that ID
    // is already stored, since an ID names one point.
    CCgPoint* AddPoint(std::unique_ptr<CCgPoint> point);
    // Reads from memory what the look-ups of these IDs read first, all at
    // once, so that a caller about to store a run of points has the waits
    // overlap instead of meeting them one by one (a large project's index
    // lies far beyond the cache).
    void FetchPointIds(const char* const* ids, size_t count) const;
    // Makes room at once for `count` more points (an import that can tell
    // about how many it brings), instead of growing step by step.
    void ReservePoints(size_t count);
    // Removes the point from the collection (its table record included)
    // and deletes it; its handle stops resolving. Its figure nodes stay
    // until the caller has them follow (FiguresFollowRemovedPoints).
    bool RemovePoint(const char* id);
    // After a run of removals by ID that may store some of the IDs again
    // (a re-process replays the raw file's deletions among its stores): the
    // figures lose the nodes of each ID no point holds now, as a deletion
    // takes them, and the nodes of an ID stored again follow the point now
    // under it. False when the figures table refused a change.
    bool FiguresFollowRemovedPoints(const std::vector<CString>& ids);

    CCgPoint* FromHandle(int32_t handle) const;
    CCgPoint* PointFromHandle(int32_t handle) const { return FromHandle(handle); }
    // Gives the point the next handle of this front (the collection calls
    // it for every point it files); a point that has one keeps it.
    void RegisterPoint(CCgPoint* point);
    // Called by a point that is destroyed.
    void ReleaseHandle(int32_t handle, CCgPoint* point);

    // Fills the record from the point of that ID; 1, or 0 when none.
    int GetPointRecord(cogo_point_rec* record, const char* id) const;
    int GetPointCount() const;
    // The points in the order they were added; none outside the count.
    CCgPoint* GetPointAt(int index) const;
    // The first point in ID order; none for an empty database.
    CCgPoint* GetFirstPoint() const;
    // The point after (before) the record's ID in ID order, copied into the
    // record (status 1, no link); an empty ID gives the first point. 0 at
    // either end or for an ID that is not stored.
    int GetNextPoint(cogo_point_rec* record) const;
    int GetPreviousPoint(cogo_point_rec* record) const;
    // Steps as GetNextPoint (up 1) or GetPreviousPoint (up 0) do, past
    // every point `accept` refuses, to the first it takes. The walk follows
    // the collection's copy of the table's index order and reads only the
    // points in memory, so a walk over most of the project stays quick.
    int StepToPoint(cogo_point_rec* record, int up, const std::function<bool(const CCgPoint&)>& accept) const;
    // The point nearest (horizontally) to the position, among all points or
    // those of the given role (0: all); on equal distances the lower ID.
    CCgPoint* FindNearestPoint(double north, double east, int role) const;

    // Stores a record as a new point or over the point of the same ID
    // (only with `replace` 1, never over a control point); an ID with a
    // blank at an end is refused, with the last error set. 1 on success,
    // 0 on refusal or failure; on success the record's link is the point.
    // With `surface` 1 (for the application's point database) a new point
    // joins the current surface when it is loaded, and a point whose DTM
    // attribute changed brings the surface's display up to date.
    int StorePoint(cogo_point_rec* record, int replace, int surface, int role, int dtm, int pntSurv,
        int geometry, int zone, int lineMode, int undo);
    // Stores an imported point under the setup manager's current point ID,
    // asking once per run what to do with points at an occupied position.
    // 1 when stored or skipped, 0 on failure.
    int StoreImportedPoint(cogo_point_rec* record, int unused, const char* note);
    // Gives a point a new ID in the table, the figures and the map. 1, or
    // 0 when the new ID is taken, the old one is not stored or a table
    // write (the points' or the figures') fails (then nothing changes).
    int RenamePoint(const char* oldId, const char* newId);
    // Deletes the point with its figure nodes, voice note and picture, and
    // brings the loaded current surface up to date. The occupied point of
    // the current setup ends the setup; its backsight point leaves it
    // oriented by the backsight azimuth it has (the azimuth its setup record
    // in the raw file holds, so the project reopened measures as it does
    // now). False, with the point and its figures kept, when the figures
    // table refused the change.
    bool DeletePoint(CCgPoint* point);
    // The crew's deletion of a point of the project: DeletePoint kept in
    // step with the raw file, all or nothing. The deletion record is written
    // first and the point deleted only then, so that a rebuild from the raw
    // file always gives the table. When the record cannot be written nothing
    // is deleted and a message under `caption` says why; when the table then
    // keeps the point (it said why), the point's record follows the deletion
    // record, so the raw file keeps it too. True when the point is deleted.
    bool DeletePointWithRecord(CCgPoint* point, const CString& caption);
    // The question every deletion of points asks: a line for each of them
    // that holds a place in the current setup (occupied or backsight point)
    // saying what its deletion does to the setup, then `question`.
    CString DeletionQuestion(const CString& question, const std::vector<CCgPoint*>& points) const;
    // Applies the local transformation to the points of the grid's selected
    // rows (the points database grid over the project's point table), with
    // an adjusted-point record in the raw file for each, and says how many
    // were transformed.
    void TransformPoints(CGridCtrl* grid);
    // Asks, then deletes the most recently stored point.
    void UndoLastPoint();
    // Puts a non-empty ID at the head of the undo list.
    void PushUndo(const char* id);
    // Undo entry 0 (most recent) to 9; empty when unused.
    const CString& GetUndoEntry(int index) const;

    // True when a point ID can name a file in the project folder: no path
    // separator, no "..", no control character.
    static bool IsSafeAttachmentName(const char* id);
    // Forgets the run's answer to the duplicate-point question.
    static void ResetDuplicatePointAnswer();
    // Called by the collection each time a stored point's record is written
    // over (a store with replace, a save after an edit, a transformation):
    // the figures that hold the point take its new data, so that every
    // writer and measure of the line work sees the point as it now is.
    void PointRewritten(CCgPoint* point) const;
    // The project's figures when they were opened over this point database,
    // else none.
    CFigureDatabase* Figures() const;

    // Builds the loaded point-database surface again from the stored
    // points: a batch that stores points without touching the surface
    // point by point (an import) calls it once at its end.
    void RefreshSurface() const;

private:
    // GetNextPoint (up) or GetPreviousPoint.
    int StepOnePoint(cogo_point_rec* record, bool up) const;
    void DeleteAttachments(const CString& id) const;
    // The project's point-database surface when it is loaded and this is
    // the application's point database with a project collection; else none.
    CSurface* LoadedSurface() const;
    void UpdateSurface(bool isNew, bool dtmChanged, const cogo_point_rec& record) const;
    // Clears the current total-station setup and redraws it.
    void ClearSetup() const;

    std::unique_ptr<CCgPoints> m_ownPoints;
    CCgPoints* m_collection = nullptr;
    // The point of each handle from m_firstHandle on (null once released);
    // released handles at the front are dropped, so the list spans the
    // live handles only.
    std::deque<CCgPoint*> m_byHandle;
    int32_t m_firstHandle = 1;
    // Points in the order they got their handles; released entries are
    // null until the next walk compacts the list.
    mutable std::vector<CCgPoint*> m_order;
    // The handle of each entry of m_order (rising, as handles are given in
    // order), so that a release finds its entry by a binary search.
    mutable std::vector<int32_t> m_orderHandles;
    mutable size_t m_releasedCount = 0;
    int32_t m_nextHandle = 1;
    CPointIdSeq m_idSeq;
    int m_lastError = 0;
    CString m_errorId;
    CString m_undo[kUndoDepth];
};
