// The field book export: the project's points and figures (line work) as a
// ".fbk" file of field book commands: a job header with units and scale
// factor, one "NE SS" line per point with a position, and each figure as a
// BEG ... END block of PT lines with spline (MCS/MCE) and three-point arc
// (C3) markers. No setups and no observations: coordinates and figure
// connectivity only.
#pragma once

#include "platform/base/CString.h"

#include <ctime>
#include <string>

struct FigureRecord;

class CFieldBookExport {
public:
    CFieldBookExport();
    virtual ~CFieldBookExport();
    CFieldBookExport(const CFieldBookExport&) = delete;
    CFieldBookExport& operator=(const CFieldBookExport&) = delete;

    // Writes the file at `path` for the project `projectName`: 1 when the
    // whole file is in place, 0 when it could not be created or written (a
    // file that was there before stays as it was). Lines end in CR LF.
    int Export(const CString& path, const CString& projectName);

    // The time the JOB line carries; the clock's time when none is set.
    void SetExportTime(std::time_t when) { m_time = when; }

private:
    void WriteFigure(const FigureRecord& figure);
    void Line(const char* format, ...);

    std::string m_text;
    std::time_t m_time = static_cast<std::time_t>(-1);
};
