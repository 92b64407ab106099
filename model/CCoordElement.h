// The base of the point-like LandXML elements: northing, easting and
// elevation, each in the project's distance unit, holding the no-value mark
// -99999999.0 when it has no value.
#pragma once

#include "model/CLandXmlElement.h"

class CCoordElement : public CLandXmlElement {
public:
    static constexpr double kNoValue = -99999999.0;

    CCoordElement();

    // Writes the set ones of northing, easting and elevation, in that
    // order, each as "%.8lf " (element content).
    virtual void WriteCoordinates(CLandXmlWriter& writer);

    // Set means strictly greater than the no-value mark.
    bool HasNorthing() const { return m_northing > kNoValue; }
    bool HasEasting() const { return m_easting > kNoValue; }
    bool HasElevation() const { return m_elevation > kNoValue; }

    // The stored values, without following any point reference.
    double GetRawNorthing() const { return m_northing; }
    double GetRawEasting() const { return m_easting; }
    double GetRawElevation() const { return m_elevation; }
    void SetRawNorthing(double value) { m_northing = value; }
    void SetRawEasting(double value) { m_easting = value; }
    void SetRawElevation(double value) { m_elevation = value; }
    void ClearNorthing() { m_northing = kNoValue; }
    void ClearEasting() { m_easting = kNoValue; }
    void ClearElevation() { m_elevation = kNoValue; }

private:
    double m_northing = kNoValue;
    double m_easting = kNoValue;
    double m_elevation = kNoValue;
};
