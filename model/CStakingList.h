// The staking list: the project points the user means to stake out, in
// the order they are to be staked. The list has no file of its own: a point
// belongs to it while its stake order (CCgPoint::GetStakeOrder) is 1 or
// more, and the point table keeps that order with the point. A point waiting
// in the list has the role "to stake out" (2); once staked from the list it
// becomes "staked out" (3) and stays in the list.
//
// This object holds the counters the staking dialogs share (next order,
// current order, use-list flag) and the operations that keep the points,
// their table and the list's grid consistent. Orders are not kept dense:
// adding and removing leave gaps, and two points may share an order; the
// two sorts renumber the whole list 1 to n.
//
// The list's grid (owned by the staking list dialog, which sets the
// headers) has one header row and four columns: point ID (item data: the
// point), code, staked status image (12 waiting, 35 staked out) and stake
// order.
//
// The one staking list belongs to the LandXML document; it writes nothing
// to XML. User-interface thread only.
#pragma once

#include "model/CLandXmlElement.h"

struct cogo_point_rec;
class CCgPoint;
class CCgPoints;
class CGridCtrl;

class CStakingList : public CLandXmlElement {
public:
    // Point roles the list gives.
    static constexpr int kRoleNull = 0;
    static constexpr int kRoleToStakeOut = 2;
    static constexpr int kRoleStakedOut = 3;
    // A control point never joins the list: its role is not changed.
    static constexpr int kRoleControl = 7;
    // Status images of the grid's column 2.
    static constexpr int kImageWaiting = 12;
    static constexpr int kImageStaked = 35;
    // Orders at or above this are never walked to by NextPoint/PreviousPoint.
    static constexpr int kOrderCeiling = 9999999;

    explicit CStakingList(CLandXmlElement* parent = nullptr);

    // Puts the project point of the record's ID at the end of the list
    // (role to stake out) and saves it; refills the grid when there is one.
    // 1 when added; 0 when the ID is unknown, the point is already in the
    // list, the point is a control point (said in a box), or the point
    // table cannot keep the order (said in a box).
    int AddPoint(cogo_point_rec* rec, CGridCtrl* grid);
    // Takes the point out of the list and saves it; a waiting point's role
    // becomes null, a staked-out point keeps its role.
    void RemovePoint(CCgPoint* point);
    // Every point out of the list, as one batch of table writes; the
    // counters start again at 1.
    void RemoveAll();
    // Rebuilds the grid from the points in the list, sorted by order, and
    // sets the next order after the last row's.
    void FillGrid(CGridCtrl* grid);
    // "Find Point Records" for the list: every matching point not yet in
    // it is appended (orders from the next order on); after OK the grid is
    // refilled.
    void FindPoints(CGridCtrl* grid);
    // Renumbers the list 1 to n in point ID order (numeric IDs by value).
    void SortById(CGridCtrl* grid);
    // Renumbers the list from the selected row's point on, each next point
    // the nearest in plan to the one before (of equally near points the one
    // in the earlier row).
    void SortByShortestPath(CGridCtrl* grid, int selectedRow);
    // Swaps the selected row with the one above (up non-zero) or below:
    // their points and stake orders; both points are saved.
    void MoveRow(CGridCtrl* grid, int selectedRow, int up);

    // The waiting point with the smallest order above the current order;
    // it becomes current and is copied into the record. Nothing changes and
    // the record is untouched when there is none.
    void NextPoint(cogo_point_rec* rec);
    // The same with the greatest order below the current order.
    void PreviousPoint(cogo_point_rec* rec);
    // The point database's refusal to change a control point, said once
    // for a batch that met one or more.
    static void ShowControlPointRefused();
    // Marks the project point of the record's ID staked out and saves it:
    // 1 when saved (or there is no such point), 0 when the point table
    // refused the write (the point is left as the table holds it).
    int MarkStaked(cogo_point_rec* rec);

    void SetUseList(int use) { m_useList = use != 0 ? 1 : 0; }
    int GetUseList() const { return m_useList; }
    void SetCurrentOrder(int order) { m_currentOrder = order; }
    int GetCurrentOrder() const { return m_currentOrder; }
    int GetNextOrder() const { return m_nextOrder; }

private:
    // The project point database (the document's project points), or null.
    CCgPoints* Points() const;
    CCgPoint* FindPoint(const char* id) const;
    // Whether the point table can keep orders up to `order`; says so in a
    // box when it cannot.
    bool CheckOrderFits(int order) const;
    // What the list changes in a point, to put back when the point's record
    // cannot be written (the point then keeps agreeing with its table).
    struct Snapshot {
        explicit Snapshot(const CCgPoint* point);
        void Restore(CCgPoint* point) const;
        int order;
        bool hasRole;
        int role;
    };
    // Saves the point's record; on failure puts the point back as it was.
    bool Save(CCgPoint* point, const Snapshot& before) const;
    // The point filed in a grid row's column 0.
    static CCgPoint* RowPoint(CGridCtrl* grid, int row);
    static void FillRow(CGridCtrl* grid, int row, CCgPoint* point);
    // The waiting point whose order is nearest beyond the current order:
    // above it (up) or below it.
    void StepTo(cogo_point_rec* rec, bool up);

    int m_nextOrder = 1;
    int m_currentOrder = 1;
    int m_useList = 0;
};
