// A grid over the plan positions of a collection's points, so that the
// search for a point already at a place (the duplicate check of imports)
// looks at the few points near it instead of every stored point.
//
// Cells are one project distance unit square. The index remembers the cell
// each point was filed in, so a point whose stored position changes is
// moved with Update. Look-ups hand back the points of the cells that a
// square of the given half-width touches; the caller tests each point's
// current position itself.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class CCgPoint;

class PointPositionIndex {
public:
    void Clear();
    // Files the point under its current northing and easting, or moves it
    // there when it is already filed.
    void Update(CCgPoint* point);
    void Remove(CCgPoint* point);
    // Calls `visit` for every point filed in a cell that the square of
    // half-width `tolerance` around (north, east) touches.
    void ForEachNear(
        double north, double east, double tolerance, const std::function<void(CCgPoint*)>& visit) const;
    size_t Size() const { return m_cellOf.size(); }

private:
    struct Cell {
        int64_t row;
        int64_t column;
        bool operator==(const Cell& other) const { return row == other.row && column == other.column; }
    };
    struct CellHash {
        size_t operator()(const Cell& cell) const
        {
            return std::hash<int64_t>()(cell.row * 1000003 + cell.column);
        }
    };
    static int64_t CellOf(double value);

    std::unordered_map<Cell, std::vector<CCgPoint*>, CellHash> m_cells;
    std::unordered_map<CCgPoint*, Cell> m_cellOf;
};
