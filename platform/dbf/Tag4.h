// A tag of a table's index: a key expression, an optional filter and the
// unique rule. Tag4 is a handle bound by name; it sees the tag gone when the
// table or its index is closed.
#pragma once

#include "platform/dbf/Data4.h"

#include <memory>

class DbfTable;
class TagIndex;

class Tag4 {
public:
    Tag4() = default;
    Tag4(Data4& data, const char* name) { init(data, name); }

    // Binds the tag of that name (any case): 0, or e4tagName.
    int init(Data4& data, const char* name);
    bool isValid() const;
    // The tag's name.
    const char* alias() const;
    const char* expression() const;

    // The unique rule: 0 (duplicates kept) or r4unique (a record whose key
    // the tag holds already is refused with r4unique).
    int unique() const;
    int unique(int code);

    std::shared_ptr<TagIndex> index() const;
    std::shared_ptr<DbfTable> table() const { return m_table; }

private:
    std::shared_ptr<DbfTable> m_table;
    std::shared_ptr<TagIndex> m_index;
};
