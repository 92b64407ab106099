// The LandXML "Metric" element: the metric unit names a file declares inside
// its "Units" element, each held as an index into its enumeration table.
// Every unit a file gives is kept, so that a file read and saved again
// still carries the units the schema requires.
#pragma once

#include "model/CLandXmlElement.h"
#include "model/CUnits.h"

class CMetric : public CLandXmlElement {
public:
    CMetric();

    // Every unit set, and each unit the schema requires (area, linear,
    // volume, temperature, pressure) even when not set, with the project's
    // value (ProjectDefaults).
    void WriteXml(CLandXmlWriter& writer) override;
    // Every unit attribute the file carries whose text the unit's table
    // knows.
    void ReadAttributes(LandXmlAttributes attributes);

    // The project's required units, as indices in the units' tables.
    static void ProjectDefaults(int (&defaults)[kLandXmlRequiredUnitCount]);
    // Sets the required units to the project's and the angular and
    // direction units to decimal degrees: the units a save adds to a
    // document without any.
    void SetProjectUnits();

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
