// The project points in the order of the point table's ID index: the ID
// right-aligned in the NAME field and compared byte by byte, so numeric IDs
// run by value (9 before 10). A walk in ID order (Prev and Next with a
// filter) then reaches each point straight from here, without seeking the
// table, reading its records or looking each ID up in the point map.
//
// The order holds the points that have a table record (a point added to the
// map in memory only is not in the table's index, so not here either). The
// collection keeps it in step as it stores, renames and deletes points; any
// other change to the point map leaves it stale, which the map's change
// count tells, and the collection makes it again from the table before it
// is used. The points are not owned. A point's role and other values are
// read from the point itself, so they are never out of date here.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CCgPoint;

class PointTableOrder {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Whether the order describes the point map as it stands, given the
    // map's change count now.
    bool IsCurrent(uint64_t mapChanges) const { return m_current && m_changes == mapChanges; }
    // The map changed from `before` to `after` changes by a change the
    // caller carries into the order itself (or one that does not concern
    // it). True when the order was current before and so stays current;
    // otherwise it is (and stays) stale, and the caller leaves it alone.
    bool Follow(uint64_t before, uint64_t after);
    // Takes points already in the table's order, current at `mapChanges`.
    // `width` is the NAME field's width.
    void Assign(std::vector<CCgPoint*> points, uint64_t mapChanges, size_t width);
    // Forgets every point; stale until assigned again.
    void Clear();

    // Puts the point at the place of its current ID.
    void Insert(CCgPoint* point);
    // Whether the point's ID sorts after every ID here.
    bool GoesLast(const CCgPoint* point) const;
    // Takes out the point that took its place under `id` (it may carry
    // another ID by now: a rename); false when it is not here.
    bool Remove(const CString& id, const CCgPoint* point);
    // The place of the point whose ID is `id`, or npos.
    size_t Find(const char* id) const;

    const std::vector<CCgPoint*>& Points() const { return m_points; }

    // Orders two IDs as the index orders their NAME fields of `width`
    // bytes: the ID right-aligned in blanks (cut to the width), the bytes
    // compared unsigned. Negative, 0 or positive.
    static int CompareKeys(const char* a, size_t lengthA, const char* b, size_t lengthB, size_t width);

private:
    // The first place whose point's ID does not sort before `id`.
    size_t LowerBound(const char* id, size_t length) const;

    std::vector<CCgPoint*> m_points;
    uint64_t m_changes = 0;
    bool m_current = false;
    size_t m_width = 32;
};
