/*
 * Binds a handle to a tag found by name and answers from it only while its index and table stay
 * open; after that the getters here give "", 0 or null.
 */
#include "platform/dbf/Tag4.h"

#include "platform/dbf/DbfTable.h"

#include <cctype>
#include <string>

int Tag4::init(Data4& data, const char* name)
{
    // Dropped first, so a failed init leaves the handle unbound, not on its former tag.
    m_table.reset();
    m_index.reset();
    if (!data.isValid())
        return e4closed;
    std::string upper(name != nullptr ? name : "");
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::shared_ptr<TagIndex> index = data.table()->findTag(upper);
    if (!index)
        return data.table()->error(e4tagName, "no tag " + upper);
    m_table = data.table();
    m_index = index;
    return r4success;
}

bool Tag4::isValid() const
{
    // The shared pointers keep a closed tag's object alive, so non-null alone does not mean
    // usable.
    return m_index && !m_index->removed() && m_table && m_table->isOpen();
}

const char* Tag4::alias() const
{
    return isValid() ? m_index->name().c_str() : "";
}

const char* Tag4::expression() const
{
    return isValid() ? m_index->keyExpr().source().c_str() : "";
}

int Tag4::unique() const
{
    return isValid() ? m_index->unique() : 0;
}

int Tag4::unique(int code)
{
    if (!isValid())
        return e4closed;
    if (code != 0 && code != r4unique)
        return m_table->error(e4parm, "a tag takes the unique code 0 or r4unique only");
    // Only the code is stored: duplicate keys already in the tag stay there until a build.
    m_index->setUnique(code);
    return r4success;
}

std::shared_ptr<TagIndex> Tag4::index() const
{
    return isValid() ? m_index : nullptr;
}
