// The front through which the program finds, stores and deletes project
// points. This is the share the COGO library and the units object reach
// today; storing, undo, the point-ID rules in full and the DBF table join
// it when the data model is built.
//
// Points are referred to from the COGO library by a 32-bit handle (never a
// pointer): positive, valid while the point lives, never reused for another
// point within a run; 0 means no point.
#pragma once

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

private:
    std::vector<std::unique_ptr<CCgPoint>> m_points;
    std::unordered_map<int32_t, CCgPoint*> m_handles;
    int32_t m_nextHandle = 1;
    int m_lastError = 0;
    CString m_errorId;
};
