// The base of the point-like LandXML elements: northing, easting and
// elevation, each in the project's distance unit, holding the no-value mark
// -99999999.0 when it has no value.
#pragma once

#include "foundation/cogo_values.h"
#include "model/CLandXmlElement.h"

class CCoordElement : public CLandXmlElement {
public:
    static constexpr double kNoValue = cogo_no_value;

    CCoordElement();

    // Writes the set ones of northing, easting and elevation, in that
    // order, each as "%.8lf " (element content).
    virtual void WriteCoordinates(CLandXmlWriter& writer);

    // Set by the program's one no-value test (`cogo_is_valid`): the mark,
    // a value within 0.1 above it and anything from 99999999 up are unset.
    bool HasNorthing() const { return cogo_is_valid(m_northing) != 0; }
    bool HasEasting() const { return cogo_is_valid(m_easting) != 0; }
    bool HasElevation() const { return cogo_is_valid(m_elevation) != 0; }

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
