#include "model/PointTableOrder.h"

#include "model/CCgPoint.h"

#include <algorithm>
#include <cstring>
#include <utility>

bool PointTableOrder::Follow(uint64_t before, uint64_t after)
{
    if (!IsCurrent(before)) {
        m_current = false;
        return false;
    }
    m_changes = after;
    return true;
}

void PointTableOrder::Assign(std::vector<CCgPoint*> points, uint64_t mapChanges, size_t width)
{
    m_points = std::move(points);
    m_changes = mapChanges;
    m_width = width;
    m_current = true;
}

void PointTableOrder::Clear()
{
    std::vector<CCgPoint*>().swap(m_points);
    m_current = false;
}

int PointTableOrder::CompareKeys(const char* a, size_t lengthA, const char* b, size_t lengthB, size_t width)
{
    lengthA = std::min(lengthA, width);
    lengthB = std::min(lengthB, width);
    if (lengthA == lengthB)
        return std::memcmp(a, b, lengthA);
    // The shorter ID has more leading blanks: compare the two images byte
    // by byte from the left edge of the field.
    const size_t padA = width - lengthA;
    const size_t padB = width - lengthB;
    for (size_t i = std::min(padA, padB); i < width; ++i) {
        const unsigned char ca = i < padA ? ' ' : static_cast<unsigned char>(a[i - padA]);
        const unsigned char cb = i < padB ? ' ' : static_cast<unsigned char>(b[i - padB]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

size_t PointTableOrder::LowerBound(const char* id, size_t length) const
{
    const auto at = std::lower_bound(m_points.begin(), m_points.end(), id,
        [this, length](const CCgPoint* point, const char* key) {
            const CString name = point->GetName();
            return CompareKeys(name.c_str(), static_cast<size_t>(name.GetLength()), key, length, m_width) < 0;
        });
    return static_cast<size_t>(at - m_points.begin());
}

void PointTableOrder::Insert(CCgPoint* point)
{
    const CString name = point->GetName();
    const size_t at = LowerBound(name.c_str(), static_cast<size_t>(name.GetLength()));
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), point);
}

bool PointTableOrder::GoesLast(const CCgPoint* point) const
{
    if (m_points.empty())
        return true;
    const CString last = m_points.back()->GetName();
    const CString name = point->GetName();
    return CompareKeys(last.c_str(), static_cast<size_t>(last.GetLength()), name.c_str(),
               static_cast<size_t>(name.GetLength()), m_width)
        < 0;
}

bool PointTableOrder::Remove(const CString& id, const CCgPoint* point)
{
    auto at = m_points.end();
    if (point->GetName() == id) {
        // Under its own ID the point is found by its place; of equal IDs
        // (not in a sound table) the one with this address goes.
        for (size_t i = LowerBound(id.c_str(), static_cast<size_t>(id.GetLength()));
             i < m_points.size() && m_points[i]->GetName() == id; ++i)
            if (m_points[i] == point) {
                at = m_points.begin() + static_cast<std::ptrdiff_t>(i);
                break;
            }
    } else {
        // Renamed: its place no longer agrees with its ID, so a search by
        // ID is unsound there; it is known by its address.
        at = std::find(m_points.begin(), m_points.end(), point);
    }
    if (at == m_points.end())
        return false;
    m_points.erase(at);
    return true;
}

size_t PointTableOrder::Find(const char* id) const
{
    if (id == nullptr)
        return npos;
    const size_t length = std::strlen(id);
    const size_t at = LowerBound(id, length);
    if (at == m_points.size() || m_points[at]->GetName() != id)
        return npos;
    return at;
}
