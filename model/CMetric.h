// The LandXML "Metric" element: the metric unit names a file declares inside
// its "Units" element, each held as an index into its enumeration table.
// Only the area, linear, angular and direction units are read from a file;
// every set unit is written.
#pragma once

#include "model/CLandXmlElement.h"

class CMetric : public CLandXmlElement {
public:
    CMetric();

    void WriteXml(CLandXmlWriter& writer) override;
    void ReadAttributes(LandXmlAttributes attributes);

#define KW_METRIC_UNIT(Name, slot)                                                                           \
    virtual int Get##Name() const                                                                            \
    {                                                                                                        \
        return m_units[slot];                                                                                \
    }                                                                                                        \
    virtual void Set##Name(int index)                                                                        \
    {                                                                                                        \
        m_units[slot] = index;                                                                               \
        m_has[slot] = true;                                                                                  \
    }                                                                                                        \
    virtual bool Has##Name() const                                                                           \
    {                                                                                                        \
        return m_has[slot];                                                                                  \
    }                                                                                                        \
    virtual void Clear##Name()                                                                               \
    {                                                                                                        \
        m_has[slot] = false;                                                                                 \
    }
    KW_METRIC_UNIT(AreaUnit, 0)
    KW_METRIC_UNIT(LinearUnit, 1)
    KW_METRIC_UNIT(VolumeUnit, 2)
    KW_METRIC_UNIT(TemperatureUnit, 3)
    KW_METRIC_UNIT(PressureUnit, 4)
    KW_METRIC_UNIT(DiameterUnit, 5)
    KW_METRIC_UNIT(WidthUnit, 6)
    KW_METRIC_UNIT(HeightUnit, 7)
    KW_METRIC_UNIT(AngularUnit, 8)
    KW_METRIC_UNIT(DirectionUnit, 9)
#undef KW_METRIC_UNIT

private:
    int m_units[10] = {};
    bool m_has[10] = {};
};
