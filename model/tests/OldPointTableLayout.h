// The point table's fields as older versions of the program made them: the
// 19 fields of today's table with the stake order (SURVVORD) two characters
// wide. Tests that build such a table by hand start from this list.
#pragma once

#include "platform/dbf/Data4.h"

inline const FIELD4INFO kOldPointTableFields[] = {
    { "NAME", 'C', 32, 0 },
    { "DESC", 'C', 32, 0 },
    { "NORTH", 'N', 16, 6 },
    { "EAST", 'N', 16, 6 },
    { "ELEVATION", 'N', 16, 6 },
    { "CODE", 'C', 32, 0 },
    { "STATE", 'N', 4, 0 },
    { "PNTREF", 'C', 32, 0 },
    { "PNTGEO", 'N', 4, 0 },
    { "DTMATTRIB", 'N', 4, 0 },
    { "TIMESTAMP", 'C', 32, 0 },
    { "ROLE", 'N', 4, 0 },
    { "ID", 'C', 10, 0 },
    { "SURVORDER", 'C', 2, 0 },
    { "PNTSURV", 'N', 4, 0 },
    { "ZONENUMBER", 'N', 4, 0 },
    { "SURVHORD", 'C', 2, 0 },
    { "SURVVORD", 'C', 2, 0 },
    { "NOTE", 'C', 32, 0 },
    { nullptr, 0, 0, 0 },
};
