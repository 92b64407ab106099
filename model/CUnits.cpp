/*
 * Writes the Units element around one owned unit system and turns that system's linear unit into a
 * factor to metres and a short name. The free functions below work on parallel arrays: entry i of
 * the table, the values and the flags describes the same unit, so the three must keep one order.
 * Reading fills values and flags, SetProjectUnitValues presets them, and WriteUnitElement turns
 * them back into attributes.
 */
#include "model/CUnits.h"

#include "model/CImperial.h"
#include "model/CLandXmlWriter.h"
#include "model/CMetric.h"

CUnits::CUnits()
    : CLandXmlElement(nullptr)
{
    SetTypeId(kLandXmlTypeUnits);
}

CUnits::~CUnits()
{
    delete m_unitSystem;
}

void CUnits::SetUnitSystem(CLandXmlElement* unitSystem)
{
    // Setting the same object again must not reach the delete, which would leave the member
    // pointing at freed memory. Passing null drops the current system.
    if (unitSystem == m_unitSystem)
        return;
    delete m_unitSystem;
    m_unitSystem = unitSystem;
}

void CUnits::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<");
    writer.Write("Units");
    writer.Write(">");
    if (m_unitSystem != nullptr)
        m_unitSystem->WriteXml(writer);
    writer.Write("</");
    writer.Write("Units");
    writer.Write(">");
}

void CUnits::ResolveLinearUnit(double& factor, CString& name) const
{
    // These results stand whenever no known linear unit is found: lengths then pass unchanged, as
    // if in metres, with an empty unit name.
    factor = 1.0;
    name.Empty();
    if (m_unitSystem == nullptr)
        return;
    if (m_unitSystem->GetTypeId() == kLandXmlTypeImperial) {
        auto* imperial = dynamic_cast<const CImperial*>(m_unitSystem);
        if (imperial == nullptr || !imperial->HasLinearUnit())
            return;
        switch (imperial->GetLinearUnit()) {
        case 1:
            // The factor is metres per unit, so 100 ft become 30.48 m.
            factor = 0.3048;
            name = "ft";
            break;
        case 2:
            factor = 1200.0 / 3937.0; // the US survey foot
            name = "usft";
            break;
        case 3:
            factor = 0.0254;
            name = "\""; // the inch mark
            break;
        case 4:
            factor = 1609.344;
            name = "mi";
            break;
        default:
            break;
        }
    } else if (m_unitSystem->GetTypeId() == kLandXmlTypeMetric) {
        auto* metric = dynamic_cast<const CMetric*>(m_unitSystem);
        if (metric == nullptr || !metric->HasLinearUnit())
            return;
        switch (metric->GetLinearUnit()) {
        case 1:
            factor = 0.001;
            name = "mm";
            break;
        case 2:
            factor = 0.01;
            name = "cm";
            break;
        case 3:
            factor = 1.0;
            name = "m";
            break;
        case 4:
            factor = 1000.0;
            name = "km";
            break;
        default:
            break;
        }
    }
}

double CUnits::GetLinearFactor() const
{
    double factor;
    CString name;
    ResolveLinearUnit(factor, name);
    return factor;
}

CString CUnits::GetLinearUnitName() const
{
    double factor;
    CString name;
    ResolveLinearUnit(factor, name);
    return name;
}

void ReadUnitAttributes(const LandXmlUnitAttribute (&table)[kLandXmlUnitCount], LandXmlAttributes attributes,
    int (&units)[kLandXmlUnitCount], bool (&has)[kLandXmlUnitCount])
{
    CString value;
    for (int i = 0; i < kLandXmlUnitCount; ++i) {
        int index;
        // The parser runs only for an attribute that is present, and a negative result means an
        // unknown text. In both cases the entry keeps its earlier value and flag.
        if (CLandXmlElement::GetAttribute(value, table[i].name, attributes) && (index = table[i].parse(value)) >= 0) {
            units[i] = index;
            has[i] = true;
        }
    }
}

void SetProjectUnitValues(const int (&defaults)[kLandXmlRequiredUnitCount], int (&units)[kLandXmlUnitCount],
    bool (&has)[kLandXmlUnitCount])
{
    for (int i = 0; i < kLandXmlRequiredUnitCount; ++i) {
        units[i] = defaults[i];
        has[i] = true;
    }
    // Angular and direction units: decimal degrees.
    for (int i : { 8, 9 }) {
        units[i] = 3;
        has[i] = true;
    }
}

void WriteUnitElement(const char* element, const LandXmlUnitAttribute (&table)[kLandXmlUnitCount],
    const int (&units)[kLandXmlUnitCount], const bool (&has)[kLandXmlUnitCount],
    const int (&defaults)[kLandXmlRequiredUnitCount], CLandXmlWriter& writer)
{
    writer.Write("<");
    writer.Write(element);
    for (int i = 0; i < kLandXmlUnitCount; ++i) {
        int index;
        // A required unit is written in any case: a missing or zero value is replaced by its
        // default. An optional one is written only when flagged, and then even with the value 0.
        if (i < kLandXmlRequiredUnitCount)
            index = has[i] && units[i] != 0 ? units[i] : defaults[i];
        else if (has[i])
            index = units[i];
        else
            continue;
        writer.Write(" ");
        writer.Write(table[i].name);
        writer.Write("=\"");
        table[i].write(index, writer);
        writer.Write("\"");
    }
    writer.Write(">");
    writer.Write("</");
    writer.Write(element);
    writer.Write(">");
}
