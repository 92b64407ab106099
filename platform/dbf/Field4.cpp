#include "platform/dbf/Field4.h"

Field4::Field4(const char* name, size_t width)
    : m_name(name != nullptr ? name : "")
    , m_width(width)
    , m_own(width, ' ')
    , m_bytes(m_own.data())
{
}
