#include "model/PointPositionIndex.h"

#include "model/CCgPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

int64_t PointPositionIndex::CellOf(double value)
{
    // Unset (no-value) and absurd coordinates share the outermost cells.
    constexpr double kLimit = 1e15;
    if (!(value > -kLimit))
        return std::numeric_limits<int64_t>::min() / 2;
    if (!(value < kLimit))
        return std::numeric_limits<int64_t>::max() / 2;
    return static_cast<int64_t>(std::floor(value));
}

void PointPositionIndex::Clear()
{
    m_cells.clear();
    m_cellOf.clear();
}

void PointPositionIndex::Update(CCgPoint* point)
{
    if (point == nullptr)
        return;
    Cell cell { CellOf(point->GetY()), CellOf(point->GetX()) };
    auto found = m_cellOf.find(point);
    if (found != m_cellOf.end()) {
        if (found->second == cell)
            return;
        Remove(point);
    }
    m_cells[cell].push_back(point);
    m_cellOf[point] = cell;
}

void PointPositionIndex::Remove(CCgPoint* point)
{
    auto found = m_cellOf.find(point);
    if (found == m_cellOf.end())
        return;
    auto cell = m_cells.find(found->second);
    if (cell != m_cells.end()) {
        auto& points = cell->second;
        points.erase(std::remove(points.begin(), points.end(), point), points.end());
        if (points.empty())
            m_cells.erase(cell);
    }
    m_cellOf.erase(found);
}

void PointPositionIndex::ForEachNear(
    double north, double east, double tolerance, const std::function<void(CCgPoint*)>& visit) const
{
    int64_t rowLow = CellOf(north - tolerance);
    int64_t rowHigh = CellOf(north + tolerance);
    int64_t columnLow = CellOf(east - tolerance);
    int64_t columnHigh = CellOf(east + tolerance);
    // A tolerance wide enough to span many cells is not what the index is
    // for; the caller's walk would be no slower than this.
    if (rowHigh - rowLow > 4 || columnHigh - columnLow > 4) {
        for (const auto& entry : m_cellOf)
            visit(entry.first);
        return;
    }
    for (int64_t row = rowLow; row <= rowHigh; ++row) {
        for (int64_t column = columnLow; column <= columnHigh; ++column) {
            auto cell = m_cells.find(Cell { row, column });
            if (cell == m_cells.end())
                continue;
            for (CCgPoint* point : cell->second)
                visit(point);
        }
    }
}
