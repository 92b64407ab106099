#include "model/PointStoreUndo.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"

CPointStoreUndo::CPointStoreUndo(const CPointDatabase& database, const char* id)
    : m_id(id != nullptr ? id : "")
{
    if (const CCgPoint* point = database.FindPoint(m_id))
        Take(*point);
}

CPointStoreUndo::CPointStoreUndo(const CCgPoint& point)
    : m_id(point.GetName())
{
    Take(point);
}

CPointStoreUndo CPointStoreUndo::StoredNew(const char* id)
{
    CPointStoreUndo undo;
    undo.m_id = id != nullptr ? id : "";
    return undo;
}

void CPointStoreUndo::Take(const CCgPoint& point)
{
    m_replaced = true;
    point.ToCogoPoint(&m_before);
    m_role = point.GetRole();
    m_dtm = point.GetDTMAttribute();
    m_survey = point.GetPntSurv();
    m_geometry = point.GetPointGeometry();
    m_zone = point.GetZoneNumber();
}

int CPointStoreUndo::PutBack(CPointDatabase& database) const
{
    if (m_id.IsEmpty())
        return 1;
    // The raw file refused the store: the table follows it, and what the
    // put-back writes stands even when the sync after it is refused.
    CPointTable& table = database.GetCollection()->GetPointTable();
    struct Following {
        explicit Following(CPointTable& t)
            : table(t)
        {
            table.SetFollowing(true);
        }
        ~Following() { table.SetFollowing(false); }
        CPointTable& table;
    } following(table);
    CCgPoint* point = database.FindPoint(m_id);
    if (!m_replaced)
        return point == nullptr || database.RemovePoint(m_id) ? 1 : 0;
    if (point == nullptr)
        return 0;
    // Written as it was, field by field: a store would take the role and
    // DTM attribute of the point it replaces when asked for none.
    cogo_point_rec before = m_before;
    point->FromCogoPoint(&before, 1);
    point->SetRole(m_role);
    point->SetDTMAttribute(m_dtm);
    point->SetPntSurv(m_survey);
    point->SetPointGeometry(m_geometry);
    point->SetZoneNumber(m_zone);
    CCgPoints* points = database.GetCollection();
    if (points->StorePoint(point) == 1)
        return 1;
    // Refused: the point is what the table holds (the store stands).
    if (points->HasOpenTable() && table.Seek(m_id))
        table.ReadRecord(point);
    return 0;
}
