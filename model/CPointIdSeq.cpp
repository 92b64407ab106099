#include "model/CPointIdSeq.h"

#include <cstring>

int CPointIdSeq::CompareIds(const char* first, const char* second) const
{
    if (first == nullptr)
        first = "";
    if (second == nullptr)
        second = "";
    // Right-aligning both in the field is the same as padding the shorter
    // with leading blanks; an ID longer than the field is not cut.
    const size_t width = m_maxLength > 0 ? static_cast<size_t>(m_maxLength) : 0;
    const size_t lengthA = std::strlen(first);
    const size_t lengthB = std::strlen(second);
    const size_t fieldA = lengthA > width ? lengthA : width;
    const size_t fieldB = lengthB > width ? lengthB : width;
    const size_t padA = fieldA - lengthA;
    const size_t padB = fieldB - lengthB;
    const size_t common = fieldA < fieldB ? fieldA : fieldB;
    for (size_t i = 0; i < common; ++i) {
        auto a = static_cast<unsigned char>(i < padA ? ' ' : first[i - padA]);
        auto b = static_cast<unsigned char>(i < padB ? ' ' : second[i - padB]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (fieldA == fieldB)
        return 0;
    return fieldA < fieldB ? -1 : 1;
}

int CPointIdSeq::InRange(const char* id, const char* start, const char* end) const
{
    if (CompareIds(id, start) == 0 || CompareIds(id, end) == 0)
        return 1;
    const int whole = CompareIds(start, end);
    if (whole == 0)
        return 0;
    return (CompareIds(start, id) == whole && CompareIds(id, end) == whole) ? 1 : 0;
}
