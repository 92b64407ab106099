/*
 * Keeps a metric unit choice as two parallel arrays, an index and a set flag per unit, which
 * reading, writing and the project defaults all share. One table ties each attribute name to its
 * parser and writer, and both directions of the file format run through it.
 */
#include "model/CMetric.h"

#include "model/CLandXmlWriter.h"
#include "model/CUnits.h"
#include "model/LandXmlEnums.h"

#include <algorithm>
#include <iterator>

namespace {

// Row order must match the slot numbers of the accessors in the class: linearUnit is row 1, and
// GetLinearUnit returns m_units[1]. The angular and direction rows share one parser and writer.
const LandXmlUnitAttribute kMetricUnits[kLandXmlUnitCount] = {
    { "areaUnit", ParseMetricAreaUnit, WriteMetricAreaUnit },
    { "linearUnit", ParseMetricLinearUnit, WriteMetricLinearUnit },
    { "volumeUnit", ParseMetricVolumeUnit, WriteMetricVolumeUnit },
    { "temperatureUnit", ParseMetricTemperatureUnit, WriteMetricTemperatureUnit },
    { "pressureUnit", ParseMetricPressureUnit, WriteMetricPressureUnit },
    { "diameterUnit", ParseMetricDiameterUnit, WriteMetricDiameterUnit },
    { "widthUnit", ParseMetricWidthUnit, WriteMetricWidthUnit },
    { "heightUnit", ParseMetricHeightUnit, WriteMetricHeightUnit },
    { "angularUnit", ParseAngularUnit, WriteAngularUnit },
    { "directionUnit", ParseAngularUnit, WriteAngularUnit },
};

} // namespace

CMetric::CMetric()
    : CLandXmlElement(nullptr)
{
    SetTypeId(kLandXmlTypeMetric);
    SetFlags(kLoadRequested);
}

void CMetric::ReadAttributes(LandXmlAttributes attributes)
{
    ReadUnitAttributes(kMetricUnits, attributes, m_units, m_has);
}

void CMetric::WriteXml(CLandXmlWriter& writer)
{
    int defaults[kLandXmlRequiredUnitCount];
    ProjectDefaults(defaults);
    WriteUnitElement("Metric", kMetricUnits, m_units, m_has, defaults, writer);
}

void CMetric::ProjectDefaults(int (&defaults)[kLandXmlRequiredUnitCount])
{
    // hectare, meter, cubicMeter, celsius, mmHG. The project keeps no
    // temperature unit; celsius is the schema's first metric one.
    const int metric[kLandXmlRequiredUnitCount] = { 1, 3, 1, 1, 3 };
    std::copy(std::begin(metric), std::end(metric), std::begin(defaults));
}

// Starts from the same defaults WriteXml falls back on, so both paths agree on the required units.
void CMetric::SetProjectUnits()
{
    int defaults[kLandXmlRequiredUnitCount];
    ProjectDefaults(defaults);
    SetProjectUnitValues(defaults, m_units, m_has);
}
