// The LandXML "Units" element: holds one unit-system element (CImperial or
// CMetric, owned) and answers the file's length unit as a factor to metres
// and a short label.
#pragma once

#include "model/CLandXmlElement.h"

class CUnits : public CLandXmlElement {
public:
    CUnits();
    ~CUnits() override;

    // "<Units>", the unit system's own XML, "</Units>".
    void WriteXml(CLandXmlWriter& writer) override;

    virtual CLandXmlElement* GetUnitSystem() const { return m_unitSystem; }
    // Deletes the unit system held so far and keeps the new one.
    virtual void SetUnitSystem(CLandXmlElement* unitSystem);
    // Lets go of the unit system without deleting it.
    void ReleaseUnitSystem() { m_unitSystem = nullptr; }
    virtual double GetLinearFactor() const;
    virtual CString GetLinearUnitName() const;

    // Metres per unit and the unit's label for the unit system's linear
    // unit; 1.0 and an empty label when there is none or it is not known.
    void ResolveLinearUnit(double& factor, CString& name) const;

private:
    CLandXmlElement* m_unitSystem = nullptr;
};

// One unit attribute of the Metric and Imperial elements, in the order both
// hold and write them: area, linear, volume, temperature, pressure,
// diameter, width, height, angular, direction.
struct LandXmlUnitAttribute {
    const char* name;
    int (*parse)(const char* text);
    void (*write)(int index, CLandXmlWriter& writer);
};
constexpr int kLandXmlUnitCount = 10;
// The first five are required by the schema (areaUnit to pressureUnit).
constexpr int kLandXmlRequiredUnitCount = 5;

// Every unit attribute the file carries whose text its table knows.
void ReadUnitAttributes(const LandXmlUnitAttribute (&table)[kLandXmlUnitCount], LandXmlAttributes attributes,
    int (&units)[kLandXmlUnitCount], bool (&has)[kLandXmlUnitCount]);
// Sets the required units to `defaults` and the angular and direction units
// to decimal degrees: the units a save adds to a document without any.
void SetProjectUnitValues(const int (&defaults)[kLandXmlRequiredUnitCount], int (&units)[kLandXmlUnitCount],
    bool (&has)[kLandXmlUnitCount]);
// "<element", every set unit, then each required unit that is not set (or
// is "null", which the schema does not allow) with its value from
// `defaults`, then the end tag: a file read and saved again keeps the
// schema's required attributes whatever the file left out.
void WriteUnitElement(const char* element, const LandXmlUnitAttribute (&table)[kLandXmlUnitCount],
    const int (&units)[kLandXmlUnitCount], const bool (&has)[kLandXmlUnitCount],
    const int (&defaults)[kLandXmlRequiredUnitCount], CLandXmlWriter& writer);
