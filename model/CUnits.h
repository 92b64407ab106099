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
    virtual double GetLinearFactor() const;
    virtual CString GetLinearUnitName() const;

    // Metres per unit and the unit's label for the unit system's linear
    // unit; 1.0 and an empty label when there is none or it is not known.
    void ResolveLinearUnit(double& factor, CString& name) const;

private:
    CLandXmlElement* m_unitSystem = nullptr;
};
