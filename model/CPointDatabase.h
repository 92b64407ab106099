// The front through which the program finds, stores and deletes project
// points. This is the share the COGO library and the units object reach
// today; storing, undo, the point-ID rules in full and the DBF table join
// it when the data model is built.
//
// Points are referred to from the COGO library by a 32-bit handle (never a
// pointer): positive, valid while the point lives, never reused for another
// point within a run; 0 means no point.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CPointIdSeq.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CCgPoint;

class CPointDatabase {
public:
    CPointDatabase();
    ~CPointDatabase();
    CPointDatabase(const CPointDatabase&) = delete;
    CPointDatabase& operator=(const CPointDatabase&) = delete;

    // Exact, case-sensitive ID; an empty ID finds nothing.
    CCgPoint* FindPoint(const char* id) const;
    // 1 when the ID obeys the point-ID rule; else 0 and the last error is set.
    int IsValidPointId(const char* id);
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

    // Adds a point the database then owns; gives it a handle. None (and the
    // point is deleted) when a point of that ID is already stored, since an
    // ID names one point.
    CCgPoint* AddPoint(std::unique_ptr<CCgPoint> point);
    // Removes and deletes the point; its handle stops resolving.
    bool RemovePoint(const char* id);

    CCgPoint* FromHandle(int32_t handle) const;

    // Stores a record as a project point under its ID: a new point, or over
    // the point of that ID when `replace` is 1 (a role of 0 keeps the
    // point's role; a control point, role 7, is never modified and says
    // so). The point takes the role and pntSurv given; the record's link
    // becomes the point. 1 when stored, else 0. The surface, DTM, geometry,
    // zone, line-mode and undo arguments join with the point table.
    int StorePoint(cogo_point_rec* record, int replace, int surface, int role, int dtm, int pntSurv,
        int geometry, int zone, int lineMode, int undo);
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    // The points in the order they were added; none outside the count.
    CCgPoint* GetPointAt(int index) const;

private:
    std::vector<std::unique_ptr<CCgPoint>> m_points;
    std::unordered_map<int32_t, CCgPoint*> m_handles;
    int32_t m_nextHandle = 1;
    CPointIdSeq m_idSeq;
    int m_lastError = 0;
    CString m_errorId;
};
