// The map's planar reference grid ("xygrid" in the view's segment): laid
// out from an origin with lengths and intervals towards north and east,
// sized to the drawing when nothing is set, and refused when its intervals
// would make more cells than the screen can show.
#pragma once

#include "platform/base/CString.h"

class C3DSettingsDlg {
public:
    static constexpr double kUnset = -99999999.0;

    // Builds (1) or removes (0) the planar grid. 1 when done; 0 with the
    // reason in `error` when the grid cannot be built (no map, nothing to
    // size it to, or too many cells), the old grid then removed.
    int ShowPlanarGrid(int show, CString* error = nullptr);
    // Sizes the planar grid to the drawing: the box of what the view shows
    // (the grid itself left out), five cells each way, the origin at its
    // lower-left corner. False when the view shows nothing.
    bool AutoSize();

    // The most cells the grid may have along east and along north: one a
    // pixel of the screen's width and height.
    static int MostCellsEast();
    static int MostCellsNorth();

    double GetOriginX() const { return m_originX; }
    double GetOriginY() const { return m_originY; }
    double GetOriginZ() const { return m_originZ; }
    void SetOrigin(double x, double y, double z) { m_originX = x, m_originY = y, m_originZ = z; }
    double GetLengthX() const { return m_eastLength; }
    double GetLengthY() const { return m_northLength; }
    void SetLengths(double east, double north) { m_eastLength = east, m_northLength = north; }
    double GetIntervalX() const { return m_eastInterval; }
    double GetIntervalY() const { return m_northInterval; }
    void SetIntervals(double east, double north) { m_eastInterval = east, m_northInterval = north; }
    double GetVerticalGridHeight() const { return m_height; }
    int IsPlanarShown() const { return m_planarShown; }
    void SetPlanarSolid(int solid) { m_planarSolid = solid; }

private:
    double m_originX = kUnset, m_originY = kUnset, m_originZ = kUnset;
    double m_northLength = kUnset, m_eastLength = kUnset;
    double m_northInterval = kUnset, m_eastInterval = kUnset;
    double m_height = 5.0;
    int m_planarSolid = 0;
    int m_planarShown = 0;
};
