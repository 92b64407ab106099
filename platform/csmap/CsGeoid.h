// Geoid-height objects: built from one geoid file, asked for the geoid
// height N (metres above the ellipsoid) at a WGS84 longitude and latitude.
//
// Formats: the grids PROJ reads itself (".gtx", ".tif"), and our own readers
// for the NRCan ".byn" layout and the NGS ".bin" layout (both public). Other
// files (".geo", "osgm*.bos") have no public layout and are refused.
#pragma once

#include <memory>
#include <string>

class CsGeoid {
public:
    virtual ~CsGeoid() = default;
    // Builds the object from a file; null (with the reason in *why when
    // given) when the file is missing, not a geoid grid of a known layout,
    // or damaged.
    static std::unique_ptr<CsGeoid> Open(const std::string& path, std::string* why = nullptr);
    // 0 and *height set when the position lies inside the grid and the
    // nodes around it hold values; nonzero otherwise.
    virtual int Height(double longitude, double latitude, double* height) = 0;
};
