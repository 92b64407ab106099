// The contour lines the pen wrote as DXF text under the test format: "B
// level" opens a line, each vertex is "x y z", "E" closes it.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <sstream>
#include <string>
#include <vector>

struct ContourLine {
    double level = 0;
    std::vector<lf_point> points;
};

// The head, end and vertex formats that ParseContourLines reads.
inline constexpr const char* kContourHead = "B %.17g\n";
inline constexpr const char* kContourEnd = "E\n";
inline constexpr const char* kContourVertex = "%.17g %.17g %.17g\n";

inline std::vector<ContourLine> ParseContourLines(const std::string& dxf)
{
    std::vector<ContourLine> lines;
    std::istringstream in(dxf);
    std::string word;
    while (in >> word) {
        if (word == "B") {
            lines.emplace_back();
            in >> lines.back().level;
        } else if (word != "E" && !lines.empty()) {
            lf_point p {};
            p.x = std::stod(word);
            in >> p.y >> p.z;
            lines.back().points.push_back(p);
        }
    }
    return lines;
}
