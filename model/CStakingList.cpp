/*
 * Keeps the staking sequence in the project points and mirrors it in a grid. A change to one point
 * takes a Snapshot, alters the point in memory and calls Save, which puts the snapshot back when
 * the table refuses the record. The loops over the whole list turn auto flush off before their
 * writes and on again after them, so an early return added in between would leave it off.
 * Additions and sorts end in FillGrid, which also derives m_nextOrder from the last row. StepTo
 * reads the points rather than the grid and moves m_currentOrder.
 */
#include "model/CStakingList.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_point.h"
#include "measure/CFindPointDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/grid/GridCtrl.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/GridExtensions.h"

#include <cmath>
#include <limits>
#include <vector>

CStakingList::CStakingList(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kLandXmlTypeGeneric);
    SetFlags(kInitialFlags);
}

CCgPoints* CStakingList::Points() const
{
    CLandXmlElement* parent = GetParent();
    // The type ID is tested first because static_cast checks nothing at run time. Another kind of
    // parent, or none, falls back to the application's one document.
    if (parent != nullptr && parent->GetTypeId() == kLandXmlTypeDocument)
        return static_cast<CLandXmlDocument*>(parent)->GetProjectPoints();
    return theLandXmlDocument.GetProjectPoints();
}

CCgPoint* CStakingList::FindPoint(const char* id) const
{
    CCgPoints* points = Points();
    if (points == nullptr || id == nullptr || id[0] == '\0')
        return nullptr;
    return points->GetPointMap().Find(CString(id));
}

bool CStakingList::CheckOrderFits(int order) const
{
    CCgPoints* points = Points();
    if (points == nullptr)
        return true;
    int limit = points->GetPointTable().GetStakeOrderLimit();
    // The limit itself still fits: with a limit of 99, order 99 passes and 100 is refused. Callers
    // ask before they change a point, so a refusal leaves nothing to undo.
    if (order <= limit)
        return true;
    // A table made by an older version keeps two characters per order: a
    // longer order would be cut there and come back as another order.
    CString text;
    text.Format("This point table keeps stake orders up to %d; the staking list cannot be numbered beyond it.",
        limit);
    CMessageDlg(LoadStr(27593, "Points Database Error")).ShowOk(text);
    return false;
}

CStakingList::Snapshot::Snapshot(const CCgPoint* point)
    : order(point->GetStakeOrder())
    , hasRole(point->HasRole())
    , role(point->GetRole())
{
}

void CStakingList::Snapshot::Restore(CCgPoint* point) const
{
    point->SetStakeOrder(order);
    point->SetRole(role);
    // A point that had no role must come back without one, not with the value GetRole happened to
    // give, so the flag is restored after the value.
    if (!hasRole)
        point->ClearRole();
}

bool CStakingList::Save(CCgPoint* point, const Snapshot& before) const
{
    CCgPoints* points = Points();
    // A missing point database counts as a failed save, so the change is undone in that case too.
    if (points != nullptr && points->SavePoint(point) == 1)
        return true;
    // The table keeps what it held (the failure was reported by the save),
    // and so does the point.
    before.Restore(point);
    return false;
}

CCgPoint* CStakingList::RowPoint(CGridCtrl* grid, int row)
{
    return reinterpret_cast<CCgPoint*>(grid->GetItemData(row, 0));
}

void CStakingList::FillRow(CGridCtrl* grid, int row, CCgPoint* point)
{
    CString order;
    order.Format("%d", point->GetStakeOrder());
    grid->SetItemText(row, 0, point->GetName());
    // The grid holds the bare pointer, not a copy of the point. RowPoint casts it back, so both
    // must agree on the type and on column 0.
    grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(point));
    grid->SetItemText(row, 1, point->GetCode());
    // Any role other than staked out shows as waiting, since a point is listed for its order and
    // not for its role.
    grid->SetItemImage(row, 2, point->GetRole() == kRoleStakedOut ? kImageStaked : kImageWaiting);
    grid->SetItemText(row, 3, order);
}

void CStakingList::ShowControlPointRefused()
{
    CMessageDlg box(LoadStr(25086, "Points Database"));
    box.ShowContinue(LoadStr(25087, "Modifying a control point is not permitted."));
}

int CStakingList::AddPoint(cogo_point_rec* rec, CGridCtrl* grid)
{
    if (rec == nullptr)
        return 0;
    CCgPoint* point = FindPoint(rec->id);
    if (point == nullptr || point->GetStakeOrder() != 0)
        return 0;
    if (point->GetRole() == kRoleControl) {
        ShowControlPointRefused();
        return 0;
    }
    if (!CheckOrderFits(m_nextOrder))
        return 0;
    // The snapshot must be taken before the two setters, or a refused save would restore the new
    // values.
    Snapshot before(point);
    point->SetStakeOrder(m_nextOrder);
    point->SetRole(kRoleToStakeOut);
    if (!Save(point, before))
        return 0;
    // A number is used up only by a point that was saved; after a refusal the next point gets the
    // same one. With a grid, FillGrid then sets the counter again from the rows.
    ++m_nextOrder;
    if (grid != nullptr)
        FillGrid(grid);
    return 1;
}

void CStakingList::RemovePoint(CCgPoint* point)
{
    if (point == nullptr || point->GetStakeOrder() <= 0)
        return;
    Snapshot before(point);
    point->SetStakeOrder(0);
    // Only a waiting role is cleared. A staked-out point loses its order but keeps the record that
    // it was staked.
    if (point->GetRole() == kRoleToStakeOut)
        point->SetRole(kRoleNull);
    Save(point, before);
}

void CStakingList::RemoveAll()
{
    m_nextOrder = 1;
    m_currentOrder = 1;
    CCgPoints* points = Points();
    if (points == nullptr)
        return;
    points->SetAutoFlush(0);
    CCgPoints::PointMap& map = points->GetPointMap();
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString id;
        CCgPoint* point = nullptr;
        map.GetNextAssoc(pos, id, point);
        RemovePoint(point);
    }
    points->SetAutoFlush(1);
}

void CStakingList::FindPoints(CGridCtrl* grid)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CFindPointDlg* dlg = app->GetFindPointDlg();
    // The dialog numbers its points from m_nextOrder but is given a plain value, so this counter
    // catches up only when FillGrid reads the orders back.
    dlg->SetSearchTarget(CFindPointDlg::FindTargetStakingList, nullptr, m_nextOrder);
    if (dlg->DoModal() == IDOK)
        FillGrid(grid);
}

void CStakingList::FillGrid(CGridCtrl* grid)
{
    if (grid == nullptr)
        return;
    // One row is kept because row 0 is the header; the points' rows are built anew from row 1.
    grid->SetRowCount(1);
    if (CCgPoints* points = Points()) {
        CCgPoints::PointMap& map = points->GetPointMap();
        for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
            CString id;
            CCgPoint* point = nullptr;
            map.GetNextAssoc(pos, id, point);
            if (point == nullptr || point->GetStakeOrder() < 1)
                continue;
            int row = grid->InsertRow("");
            FillRow(grid, row, point);
        }
    }
    grid->SetCompareFunction(&CompareGridNumbers);
    // The map yields points in no useful order, so the sort on the stake order column is what puts
    // the greatest order in the last row, which the next step relies on.
    grid->SortItems(3, TRUE);
    int rows = grid->GetRowCount();
    CCgPoint* last = rows < 2 ? nullptr : RowPoint(grid, rows - 1);
    // Gaps are not filled: orders 1, 2 and 5 give 6 as the next order. An empty list starts again
    // at 1.
    m_nextOrder = last == nullptr ? 1 : last->GetStakeOrder() + 1;
    grid->ExpandColumnsToFit();
    grid->Invalidate();
}

void CStakingList::SortById(CGridCtrl* grid)
{
    CCgPoints* points = Points();
    if (grid == nullptr || points == nullptr)
        return;
    // The row count less the header is the number of points, and so the highest order the
    // renumbering will give.
    if (!CheckOrderFits(grid->GetRowCount() - 1))
        return;
    grid->SortItems(&CompareGridNumbers, 0, TRUE);
    points->SetAutoFlush(0);
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        CCgPoint* point = RowPoint(grid, row);
        if (point == nullptr)
            continue;
        // With the header in row 0, the row number is itself the new order: the first point gets
        // 1.
        point->SetStakeOrder(row);
        points->SavePoint(point);
    }
    points->SetAutoFlush(1);
    FillGrid(grid);
}

void CStakingList::SortByShortestPath(CGridCtrl* grid, int selectedRow)
{
    CCgPoints* points = Points();
    if (grid == nullptr || points == nullptr)
        return;
    // The walk is greedy: it takes the nearest remaining point each time and never revisits a
    // choice, so the whole path need not be the shortest possible. With the selected point at east
    // 0 and others at 10, 4 and 5 on the same northing, the orders run 0, 4, 5, 10.
    int rows = grid->GetRowCount();
    CCgPoint* current = selectedRow >= 1 && selectedRow < rows ? RowPoint(grid, selectedRow) : nullptr;
    if (current == nullptr || !CheckOrderFits(rows - 1))
        return;
    // The rows' points and positions in arrays, in row order: the walk
    // below looks at every remaining point for every order.
    struct Stop {
        CCgPoint* point;
        double east;
        double north;
        bool ordered;
    };
    std::vector<Stop> stops;
    stops.reserve(static_cast<size_t>(rows));
    size_t currentIndex = 0;
    for (int row = 1; row < rows; ++row)
        if (CCgPoint* point = RowPoint(grid, row)) {
            point->SetStakeOrder(0);
            // The size before push_back is the index this stop is about to get.
            if (point == current)
                currentIndex = stops.size();
            stops.push_back({ point, point->GetEasting(), point->GetNorthing(), point == current });
        }
    points->SetAutoFlush(0);
    current->SetStakeOrder(1);
    points->SavePoint(current);
    // Horizontal distances as CCgPoint::DistanceTo gives them.
    for (int order = 2; order < rows; ++order) {
        const Stop& from = stops[currentIndex];
        size_t nearest = stops.size();
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < stops.size(); ++i) {
            if (stops[i].ordered)
                continue;
            const double dEast = from.east - stops[i].east;
            const double dNorth = from.north - stops[i].north;
            const double distance = cogo_grid_to_ground(std::sqrt(dEast * dEast + dNorth * dNorth));
            // Only a strictly nearer point replaces one in an earlier row.
            if (nearest == stops.size() || distance < best) {
                nearest = i;
                best = distance;
            }
        }
        // Rows without a point were left out of the array, so the stops can run out before the
        // orders do.
        if (nearest == stops.size())
            break;
        stops[nearest].ordered = true;
        stops[nearest].point->SetStakeOrder(order);
        points->SavePoint(stops[nearest].point);
        currentIndex = nearest;
    }
    points->SetAutoFlush(1);
    FillGrid(grid);
}

void CStakingList::MoveRow(CGridCtrl* grid, int selectedRow, int up)
{
    CCgPoints* points = Points();
    if (grid == nullptr || points == nullptr)
        return;
    int other = up != 0 ? selectedRow - 1 : selectedRow + 1;
    // Testing both rows against 1 and the row count keeps the header out of the swap and stops the
    // first row moving up or the last one down.
    if (selectedRow < 1 || other < 1 || selectedRow >= grid->GetRowCount() || other >= grid->GetRowCount())
        return;
    CCgPoint* moving = RowPoint(grid, selectedRow);
    CCgPoint* neighbour = RowPoint(grid, other);
    if (moving == nullptr || neighbour == nullptr)
        return;
    // Both snapshots precede both changes, because each point takes its new order from the other's
    // snapshot. Orders 4 and 7 change hands as they are; the gap between them stays.
    Snapshot movingBefore(moving);
    Snapshot neighbourBefore(neighbour);
    moving->SetStakeOrder(neighbourBefore.order);
    neighbour->SetStakeOrder(movingBefore.order);
    if (!Save(moving, movingBefore))
        return;
    if (!Save(neighbour, neighbourBefore)) {
        // Both points keep their places rather than share one order.
        movingBefore.Restore(moving);
        points->SavePoint(moving);
        return;
    }
    // The two rows exchange points while their orders stay ascending, so no new sort is needed.
    // The highlight follows the moved point to its new row.
    FillRow(grid, selectedRow, neighbour);
    FillRow(grid, other, moving);
    grid->HighlightRow(other);
}

void CStakingList::StepTo(cogo_point_rec* rec, bool up)
{
    CCgPoints* points = Points();
    if (rec == nullptr || points == nullptr)
        return;
    CCgPoint* found = nullptr;
    CCgPoints::PointMap& map = points->GetPointMap();
    // The map is not sorted by order, so the whole of it is scanned. With the current order at 3
    // and waiting points at 2, 5 and 8, going up finds 5 and going down finds 2.
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString id;
        CCgPoint* point = nullptr;
        map.GetNextAssoc(pos, id, point);
        if (point == nullptr || point->GetRole() != kRoleToStakeOut)
            continue;
        int order = point->GetStakeOrder();
        if (order <= 0 || order >= kOrderCeiling)
            continue;
        if (up ? order <= m_currentOrder : order >= m_currentOrder)
            continue;
        // The first point met wins among equal orders.
        if (found == nullptr || (up ? order < found->GetStakeOrder() : order > found->GetStakeOrder()))
            found = point;
    }
    if (found == nullptr)
        return;
    // The counter moves only when a point was found, so at either end of the list a further step
    // leaves it where it is.
    m_currentOrder = found->GetStakeOrder();
    found->FillCogoPoint(rec);
}

void CStakingList::NextPoint(cogo_point_rec* rec)
{
    StepTo(rec, true);
}

void CStakingList::PreviousPoint(cogo_point_rec* rec)
{
    StepTo(rec, false);
}

int CStakingList::MarkStaked(cogo_point_rec* rec)
{
    if (rec == nullptr)
        return 1;
    CCgPoint* point = FindPoint(rec->id);
    if (point == nullptr)
        return 1;
    Snapshot before(point);
    // The order is left alone and not tested: a point outside the list can be marked too, and a
    // listed one is from now on passed over by StepTo because of its role.
    point->SetRole(kRoleStakedOut);
    return Save(point, before) ? 1 : 0;
}
