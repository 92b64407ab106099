// The field book export: the project's points and figures as a ".fbk"
// file of field book commands. This is the share that the application's
// export command reaches today; the writer completes it with the data
// exchange subsystem: until then it writes nothing.
#pragma once

#include "platform/base/CString.h"

class CFieldBookExport {
public:
    CFieldBookExport();
    virtual ~CFieldBookExport();
    CFieldBookExport(const CFieldBookExport&) = delete;
    CFieldBookExport& operator=(const CFieldBookExport&) = delete;

    // Writes the file at `path` for the project `projectName`: 1 when it was
    // written, 0 when it was not.
    int Export(const CString& path, const CString& projectName);
};
