#include "model/CMetric.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"

CMetric::CMetric()
    : CLandXmlElement(nullptr)
{
    SetTypeId(kLandXmlTypeMetric);
    SetFlags(kLoadRequested);
}

void CMetric::ReadAttributes(LandXmlAttributes attributes)
{
    CString value;
    int index;
    if (GetAttribute(value, "areaUnit", attributes) && (index = ParseMetricAreaUnit(value)) >= 0)
        SetAreaUnit(index);
    if (GetAttribute(value, "linearUnit", attributes) && (index = ParseMetricLinearUnit(value)) >= 0)
        SetLinearUnit(index);
    // Kept so that the file is written back with the temperature unit the
    // schema requires.
    if (GetAttribute(value, "temperatureUnit", attributes) && (index = ParseMetricTemperatureUnit(value)) >= 0)
        SetTemperatureUnit(index);
    if (GetAttribute(value, "angularUnit", attributes) && (index = ParseAngularUnit(value)) >= 0)
        SetAngularUnit(index);
    if (GetAttribute(value, "directionUnit", attributes) && (index = ParseAngularUnit(value)) >= 0)
        SetDirectionUnit(index);
}

void CMetric::WriteXml(CLandXmlWriter& writer)
{
    struct Unit {
        const char* attribute;
        void (*write)(int, CLandXmlWriter&);
    };
    static const Unit units[10] = {
        { " areaUnit=\"", WriteMetricAreaUnit },
        { " linearUnit=\"", WriteMetricLinearUnit },
        { " volumeUnit=\"", WriteMetricVolumeUnit },
        { " temperatureUnit=\"", WriteMetricTemperatureUnit },
        { " pressureUnit=\"", WriteMetricPressureUnit },
        { " diameterUnit=\"", WriteMetricDiameterUnit },
        { " widthUnit=\"", WriteMetricWidthUnit },
        { " heightUnit=\"", WriteMetricHeightUnit },
        { " angularUnit=\"", WriteAngularUnit },
        { " directionUnit=\"", WriteAngularUnit },
    };
    writer.Write("<");
    writer.Write("Metric");
    for (int i = 0; i < 10; ++i) {
        if (!m_has[i])
            continue;
        writer.Write(units[i].attribute);
        units[i].write(m_units[i], writer);
        writer.Write("\"");
    }
    writer.Write(">");
    writer.Write("</");
    writer.Write("Metric");
    writer.Write(">");
}
