// The stored faces the surface tests cut from a lattice: two a cell, the
// diagonal alternating from cell to cell, corners as (column, row)
// counter-clockwise.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

using LatticeFace = std::array<std::pair<int, int>, 3>;

// The two faces of cell (c, r).
inline std::array<LatticeFace, 2> LatticeCellFaces(int c, int r)
{
    if ((c + r) % 2 == 0)
        return { { { { { c, r }, { c + 1, r }, { c + 1, r + 1 } } },
            { { { c, r }, { c + 1, r + 1 }, { c, r + 1 } } } } };
    return { { { { { c, r }, { c + 1, r }, { c, r + 1 } } },
        { { { c + 1, r }, { c + 1, r + 1 }, { c, r + 1 } } } } };
}

// The faces of a lattice of cells x cells, but for the cells `gap` names.
inline std::vector<LatticeFace> LatticeFaces(int cells, const std::function<bool(int, int)>& gap)
{
    std::vector<LatticeFace> out;
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c)
            if (!gap(c, r))
                for (const LatticeFace& face : LatticeCellFaces(c, r))
                    out.push_back(face);
    return out;
}
