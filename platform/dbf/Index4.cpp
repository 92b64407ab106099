/*
 * Gives a handle on a table's in-memory tags, passing the work to the table and keeping only which
 * table it is bound to.
 */
#include "platform/dbf/Index4.h"

#include "platform/dbf/DbfTable.h"

int Index4::open(Data4& data, const char* name)
{
    m_data = Data4();
    if (!data.isValid())
        return e4closed;
    if (!data.table()->hasIndex())
        return r4noIndex;
    m_data = data;
    return r4success;
}

int Index4::create(Data4& data, const TAG4INFO* tags)
{
    m_data = Data4();
    if (!data.isValid())
        return e4closed;
    int rc = data.table()->createIndex(tags);
    if (rc == r4success)
        m_data = data;
    return rc;
}

int Index4::close()
{
    if (!isValid())
        return r4success;
    m_data.table()->closeIndex();
    m_data = Data4();
    return r4success;
}

int Index4::reindex()
{
    return isValid() ? m_data.table()->reindex() : e4closed;
}

bool Index4::isValid() const
{
    // The table is asked each time, so closing the index through one handle also makes other
    // handles on that table invalid.
    return m_data.isValid() && m_data.table()->hasIndex();
}
