/*
 * Records the offset of each comma once, so that a field is cut out by two lookups. The object
 * keeps only a view, so the caller's text must outlive it.
 */
#include "platform/base/CommaFields.h"

#include <climits>
#include <cstring>

CommaFields::CommaFields(std::string_view line)
    : m_line(line)
{
    const char* begin = line.data();
    const char* end = begin + line.size();
    for (const char* p = begin; p < end;) {
        const void* comma = std::memchr(p, ',', static_cast<size_t>(end - p));
        if (comma == nullptr)
            break;
        const char* at = static_cast<const char*>(comma);
        m_commas.push_back(static_cast<size_t>(at - begin));
        p = at + 1;
    }
}

int CommaFields::Count() const
{
    if (m_line.empty())
        return 0;
    return m_commas.size() >= static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_commas.size()) + 1;
}

std::string_view CommaFields::Field(int n) const
{
    if (n < 0 || static_cast<size_t>(n) >= m_commas.size())
        return {};
    // For "a,bc,d" the commas are at 1 and 4: field 1 starts at 2 and is 4 - 2 = 2 characters
    // long.
    const size_t start = n == 0 ? 0 : m_commas[static_cast<size_t>(n) - 1] + 1;
    return m_line.substr(start, m_commas[static_cast<size_t>(n)] - start);
}
