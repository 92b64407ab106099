#include "model/CPointIdSeq.h"

#include <cstring>
#include <string>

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

void CPointIdSeq::NextId(CString& id) const
{
    int end = id.GetLength();
    int start = end;
    while (start > 0 && id[start - 1] >= '0' && id[start - 1] <= '9')
        --start;
    if (start == end) {
        id += "1";
        return;
    }
    // The trailing number plus one, counted on its digits: the same text as
    // "%d" of the value plus one, without leading zeros, and for a run too
    // long for any integer type the next number all the same (so a search
    // for a free ID always moves on).
    std::string digits = id.Mid(start).str();
    size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
        digits[static_cast<size_t>(i--)] = '0';
    if (i < 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[static_cast<size_t>(i)];
    id = id.Left(start) + CString(digits);
}
