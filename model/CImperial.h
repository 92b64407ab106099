// The LandXML "Imperial" element: the imperial unit names a file declares
// inside its "Units" element, each held as an index into its enumeration
// table. Only the area, linear, angular and direction units are read from
// a file; every set unit is written.
#pragma once

#include "model/CLandXmlElement.h"

// Holds ten unit slots, each an index with a flag that tells whether it was set. A new object has
// every index 0 and every flag down, so index 0 alone does not mean that a unit is present;
// callers ask the Has method first.
class CImperial : public CLandXmlElement {
public:
    // The element starts without a parent and with loading requested; its slots stay unset until a
    // read, a setter or SetProjectUnits fills them.
    CImperial();

    void WriteXml(CLandXmlWriter& writer) override;
    void ReadAttributes(LandXmlAttributes attributes);

// Makes the four accessors of one slot. SetLinearUnit(2) stores 2 in m_units[1] and raises
// m_has[1]; ClearLinearUnit then lowers the flag but leaves the 2, which GetLinearUnit still
// returns. The index is stored as given, without a range check.
#define KW_IMPERIAL_UNIT(Name, slot)                                                                         \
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
    // The slot numbers must follow the row order of the attribute table in the source file, since
    // reading and writing address these same arrays by row.
    KW_IMPERIAL_UNIT(AreaUnit, 0)
    KW_IMPERIAL_UNIT(LinearUnit, 1)
    KW_IMPERIAL_UNIT(VolumeUnit, 2)
    KW_IMPERIAL_UNIT(TemperatureUnit, 3)
    KW_IMPERIAL_UNIT(PressureUnit, 4)
    KW_IMPERIAL_UNIT(DiameterUnit, 5)
    KW_IMPERIAL_UNIT(WidthUnit, 6)
    KW_IMPERIAL_UNIT(HeightUnit, 7)
    KW_IMPERIAL_UNIT(AngularUnit, 8)
    KW_IMPERIAL_UNIT(DirectionUnit, 9)
#undef KW_IMPERIAL_UNIT

private:
    // Indexes into the enumeration tables, not conversion factors; meaningful where the flag of
    // the same slot is up.
    int m_units[10] = {};
    // Kept apart from the index because 0 is also what an unset slot holds.
    bool m_has[10] = {};
};
