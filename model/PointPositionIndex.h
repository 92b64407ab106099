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
#include <unordered_set>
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

    // Points whose resolved plan position may lie outside their cell: no
    // own northing or easting (a pntRef, or none at all), or one that is
    // not finite or is beyond any survey. A nearest-point search through
    // the rings is only exact without them.
    bool HasIrregular() const { return !m_irregular.empty(); }
    // Visits the filed points ring of cells by ring of cells around (north,
    // east), the cell of the position first. After each ring, `enough` is
    // called with the least plan distance that any point not visited yet
    // can have; a true answer ends the search. Returns false when the search
    // gave up (the rings would cover more cells than are filed, or the
    // position is not finite): the caller then walks every point itself.
    bool ForEachByRing(double north, double east, const std::function<void(CCgPoint*)>& visit,
        const std::function<bool(double)>& enough) const;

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
    std::unordered_set<CCgPoint*> m_irregular;
};
