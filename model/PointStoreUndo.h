// What a point ID held in the point table before a store: enough to put the
// table back as it was when the store's raw record cannot be written, so
// that the table never keeps a point the raw file lacks (a project rebuilt
// from its raw file would lose it). A point stored new is removed again; a
// point it replaced gets back its values, role, DTM attribute, survey type,
// geometry and zone.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"

class CCgPoint;
class CPointDatabase;

class CPointStoreUndo {
public:
    CPointStoreUndo() = default;
    // Takes what the table holds under the ID now (before the store).
    CPointStoreUndo(const CPointDatabase& database, const char* id);
    // Takes the stored point as it is now (before it is changed).
    explicit CPointStoreUndo(const CCgPoint& point);
    // A point just stored new under the ID (where there was none).
    static CPointStoreUndo StoredNew(const char* id);

    // Puts the table back as it was when this was taken. 1 when it holds
    // again what it held then (nothing to do is also 1), 0 when the table
    // refused the change (the engine said why): the store then stands in
    // the table. A put-back whose bytes are written stands even when the
    // sync after them is refused (the table follows the raw file, which
    // lacks the store).
    int PutBack(CPointDatabase& database) const;

    const CString& GetId() const { return m_id; }
    // Whether the store replaced a point of its ID.
    bool Replaced() const { return m_replaced; }

private:
    void Take(const CCgPoint& point);

    CString m_id;
    bool m_replaced = false;
    cogo_point_rec m_before {};
    int m_role = 0;
    int m_dtm = 0;
    int m_survey = 0;
    int m_geometry = 1;
    int m_zone = 0;
};
