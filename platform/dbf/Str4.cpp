/*
 * Fills, copies and resizes byte strings through the virtual len() and ptr(), so fields and
 * working buffers share the same code.
 */
#include "platform/dbf/Str4.h"

#include <algorithm>
#include <cstring>

int Str4::setLen(size_t newLength)
{
    return newLength == len() ? 0 : -1;
}

void Str4::set(int ch)
{
    std::memset(ptr(), ch, len());
}

void Str4::assign(const Str4& from)
{
    if (&from == this)
        return;
    // A fixed-length string refuses the new length and keeps its own.
    setLen(from.len());
    size_t copied = std::min(from.len(), len());
    // Two fields may be bound to the same bytes, which memmove allows and memcpy does not.
    std::memmove(ptr(), from.ptr(), copied);
    std::memset(ptr() + copied, ' ', len() - copied);
}

int Str4large::setLen(size_t newLength)
{
    m_length = std::min(newLength, kMaxLength);
    return newLength > kMaxLength ? -1 : 0;
}
