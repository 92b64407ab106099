/*
 * Files points by the unit cell of their stored northing and easting, and walks the cells around a
 * position to find those nearby. One map leads from a cell to its points, the other from a point
 * to the cell it was filed in, so the old cell is still found after the coordinates have changed.
 * Neither search tests distances. The visit callback must not change the index, since the walk
 * iterates over its containers.
 */
#include "model/PointPositionIndex.h"

#include "model/CCgPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

int64_t PointPositionIndex::CellOf(double value)
{
    // Unset (no-value) and absurd coordinates share the outermost cells.
    constexpr double kLimit = 1e15;
    // The negated comparison sends NaN here too. Halving the limits keeps the difference of two
    // cell numbers, which ForEachNear takes, within int64_t.
    if (!(value > -kLimit))
        return std::numeric_limits<int64_t>::min() / 2;
    if (!(value < kLimit))
        return std::numeric_limits<int64_t>::max() / 2;
    // Rounding down rather than toward zero keeps every cell one unit wide: -0.5 goes to cell -1
    // and 0.5 to cell 0.
    return static_cast<int64_t>(std::floor(value));
}

namespace {

constexpr double kSurveyLimit = 1e15;

bool IsRegular(const CCgPoint* point)
{
    return point->HasNorthing() && point->HasEasting() && std::fabs(point->GetY()) < kSurveyLimit
        && std::fabs(point->GetX()) < kSurveyLimit;
}

} // namespace

void PointPositionIndex::Clear()
{
    m_cells.clear();
    m_cellOf.clear();
    m_irregular.clear();
}

void PointPositionIndex::Update(CCgPoint* point)
{
    if (point == nullptr)
        return;
    if (IsRegular(point))
        m_irregular.erase(point);
    else
        m_irregular.insert(point);
    Cell cell { CellOf(point->GetY()), CellOf(point->GetX()) };
    auto found = m_cellOf.find(point);
    if (found != m_cellOf.end()) {
        // A move within the cell, say from 100.2 to 100.9, needs no refiling; pushing the point
        // again would list it twice.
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
        // Empty cells are dropped because ForEachByRing derives its limit from the number of
        // cells.
        if (points.empty())
            m_cells.erase(cell);
    }
    m_cellOf.erase(found);
    m_irregular.erase(point);
}

void PointPositionIndex::ForEachNear(
    double north, double east, double tolerance, const std::function<void(CCgPoint*)>& visit) const
{
    // With north 10.3 and tolerance 0.5 the rows are 9 and 10.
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

bool PointPositionIndex::ForEachByRing(double north, double east, const std::function<void(CCgPoint*)>& visit,
    const std::function<bool(double)>& enough) const
{
    if (!(std::fabs(north) < kSurveyLimit) || !(std::fabs(east) < kSurveyLimit))
        return false;
    const int64_t row = CellOf(north);
    const int64_t column = CellOf(east);
    // Rounding of the differences the caller computes: a gap is trusted
    // only this much below its exact value.
    const double slack = 1e-9 * (std::fabs(north) + std::fabs(east) + 1.0);
    // With 10 filled cells the limit is 74: ring 3 covers 49 cells and runs, ring 4 would cover 81
    // and gives up, when some points may already have been visited.
    const size_t cellLimit = m_cells.size() + 64;
    size_t looked = 0;
    size_t visited = 0;
    for (int64_t ring = 0;; ++ring) {
        size_t side = static_cast<size_t>(2 * ring + 1);
        looked = side * side;
        if (looked > cellLimit)
            return false;
        for (int64_t r = row - ring; r <= row + ring; ++r) {
            bool edgeRow = r == row - ring || r == row + ring;
            // Inner rows touch only their two end columns, since the cells between belong to
            // earlier rings.
            int64_t step = edgeRow ? 1 : 2 * ring;
            for (int64_t c = column - ring; c <= column + ring; c += step > 0 ? step : 1) {
                auto cell = m_cells.find(Cell { r, c });
                if (cell == m_cells.end())
                    continue;
                for (CCgPoint* point : cell->second)
                    visit(point);
                visited += cell->second.size();
            }
        }
        if (visited >= m_cellOf.size())
            return true;
        // Every point not visited lies outside the cells within `ring` of
        // the position's cell.
        double gap = std::min({ north - static_cast<double>(row - ring),
            static_cast<double>(row + ring + 1) - north, east - static_cast<double>(column - ring),
            static_cast<double>(column + ring + 1) - east });
        // From (10.3, 20.6) the gap is 0.3 after ring 0 and 1.3 after ring 1.
        if (enough(gap - slack))
            return true;
    }
}
