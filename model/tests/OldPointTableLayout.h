// The point table's fields as older versions of the program made them:
// today's 19 fields with the stake order (SURVVORD) two characters wide.
// Tests that build such a table by hand start from this list.
#pragma once

#include "model/CPointTable.h"

#include <cstring>
#include <vector>

// Ended by an entry without a name, as the engine takes a field list.
inline std::vector<FIELD4INFO> OldPointTableFields()
{
    std::vector<FIELD4INFO> fields;
    for (const FIELD4INFO* f = CPointTable::Fields();; ++f) {
        fields.push_back(*f);
        if (f->name == nullptr)
            break;
        if (std::strcmp(f->name, "SURVVORD") == 0)
            fields.back().len = 2;
    }
    return fields;
}
