// Point patterns: reusable sets of east/north offsets (a bolt pattern's
// holes) kept in a small text file, and where an offset lands for an
// insert point and a rotation.
#pragma once

#include "platform/base/CString.h"

#include <vector>

class CWnd;

struct PatternPoint {
    double x = 0.0; // east offset, current distance unit
    double y = 0.0; // north offset
    int xSet = 0;
    int ySet = 0;
    bool IsComplete() const { return xSet == 1 && ySet == 1; }
};

namespace pointpattern {

// Reads a pattern file into `points` (emptied first): the first line is the
// header and skipped, unless it is an offset itself (a file written without
// the header keeps its first point); each further line gives X and Y, apart
// by a comma or by blanks, and nothing else; blank lines are passed over. False, with
// `error` set and `points` empty, when the file cannot be read, is no text
// file (a control byte, or a line longer than 299 characters) or has a line
// that is not such an offset (`error` names it).
bool Read(const CString& path, std::vector<PatternPoint>& points, CString& error);
// Writes the header and one "%.3f,%.3f" line per complete point, CR LF,
// crash-safe. False, with `error` set, when the file cannot be written or
// an offset is too large for a line the reader takes (nothing is written).
bool Write(const CString& path, const std::vector<PatternPoint>& points, CString& error);
// The placed position of the offset for the insert point (east, north)
// turned clockwise by `rotationRadians`.
void Place(const PatternPoint& point, double insertEast, double insertNorth, double rotationRadians, double& east,
    double& north);

// The project folder's ".pattern" files in the file dialog: mode 2 opens,
// 20 saves (asking before it overwrites). True with `path` set on OK.
bool BrowsePatternFile(CWnd* parent, int mode, CString& path);

} // namespace pointpattern
