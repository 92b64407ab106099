// The points an export holds without an elevation. A file whose format can
// mark a missing elevation says it itself; where the format cannot (a DXF
// vertex, a shapefile's Z), the export's message names the points, so that
// no one takes the drawing's flat vertices for heights.
#pragma once

#include "platform/base/CString.h"

#include <string>
#include <unordered_set>
#include <vector>

class CMissingElevations {
public:
    // Whether `elevation` is a height (`cogo_is_valid`); a point without one
    // is noted by its ID, once however often its vertices are written.
    bool Has(const char* id, double elevation);

    bool IsEmpty() const { return m_ids.empty(); }

    // "These points have no elevation: 2, 7 and 5 more." then `consequence`
    // on a line of its own; empty when every point had an elevation.
    CString Text(const CString& consequence) const;

private:
    std::vector<std::string> m_ids;
    std::unordered_set<std::string> m_seen;
};
