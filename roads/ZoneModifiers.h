// The refinements of a template zone over a station range: a width
// (`CZoneWidth`, "ZoneWidth"), a vertical value (`CZoneSlope`, "ZoneSlope")
// and the side slopes in cut and in fill (`CZoneCutFill`, "ZoneCutFill").
// A modifier belongs to its zone, which holds it in one of three lists.
//
// Every real starts at the no-value mark and counts as set when above it;
// the vertical types count as set when not 0 (0 "null", 1 "slope", 2
// "vertDistance"). Stations and widths are in the project's distance
// unit; a "slope" value is a cross slope in percent, a "vertDistance" one
// the rise of the zone's outer edge over its inner edge. Cut and fill
// slopes are grades in percent, kept as read or entered.
#pragma once

#include <vector>

#include "model/CLandXmlElement.h"

#include <cmath>

// The mark of a zone real without a value.
constexpr double kZoneNoValue = -99999999.0;
inline bool IsZoneValueSet(double value)
{
    return value > kZoneNoValue;
}

// The vertical types of a zone or slope modifier.
enum ZoneVertType : int {
    kZoneVertNull = 0,
    kZoneVertSlope = 1,
    kZoneVertDistance = 2,
};

// The get/set/has/clear group of one zone real: a value that is no finite
// number is never stored.
#define KW_ZONE_REAL(Name, member)                                                                           \
    virtual double Get##Name() const                                                                         \
    {                                                                                                        \
        return member;                                                                                       \
    }                                                                                                        \
    virtual void Set##Name(double value)                                                                     \
    {                                                                                                        \
        if (std::isfinite(value))                                                                            \
            member = value;                                                                                  \
    }                                                                                                        \
    virtual bool Has##Name() const                                                                           \
    {                                                                                                        \
        return IsZoneValueSet(member);                                                                       \
    }                                                                                                        \
    virtual void Clear##Name()                                                                               \
    {                                                                                                        \
        member = kZoneNoValue;                                                                               \
    }

// The same for an integer (an enumeration index, a priority) that is set
// when not 0.
#define KW_ZONE_INT(Name, member)                                                                            \
    virtual int Get##Name() const                                                                            \
    {                                                                                                        \
        return member;                                                                                       \
    }                                                                                                        \
    virtual void Set##Name(int value)                                                                        \
    {                                                                                                        \
        member = value;                                                                                      \
    }                                                                                                        \
    virtual bool Has##Name() const                                                                           \
    {                                                                                                        \
        return member != 0;                                                                                  \
    }                                                                                                        \
    virtual void Clear##Name()                                                                               \
    {                                                                                                        \
        member = 0;                                                                                          \
    }

// The same for a text that is set when not empty.
#define KW_ZONE_TEXT(Name, member)                                                                           \
    virtual CString Get##Name() const                                                                        \
    {                                                                                                        \
        return member;                                                                                       \
    }                                                                                                        \
    virtual void Set##Name(const CString& value)                                                             \
    {                                                                                                        \
        member = value;                                                                                      \
    }                                                                                                        \
    virtual bool Has##Name() const                                                                           \
    {                                                                                                        \
        return !member.IsEmpty();                                                                            \
    }                                                                                                        \
    virtual void Clear##Name()                                                                               \
    {                                                                                                        \
        member.Empty();                                                                                      \
    }

class CLandXmlWriter;

// How the file spelled the enumeration attributes whose text differs from
// the table's (the schema's "vertical distance" for "vertDistance", ...):
// the attribute, its value and the text, so that a save writes back what
// the file had while the value stays the same.
class ZoneSpellings {
public:
    // Reads the attribute as ReadZoneEnum does and remembers its text when
    // the table writes the value otherwise.
    void Read(LandXmlAttributes attributes, const char* name, int& member, int (*parse)(const char*),
        void (*write)(int, CLandXmlWriter&));
    // WriteZoneEnum, with the file's text for a value read so.
    void Write(const char* name, int value, void (*write)(int, CLandXmlWriter&), CLandXmlWriter& writer) const;

private:
    struct Spelling {
        const char* name;
        int value;
        CString text;
    };
    std::vector<Spelling> m_spellings;
};

class CZoneWidth : public CLandXmlElement {
public:
    explicit CZoneWidth(CLandXmlElement* parent = nullptr);
    ~CZoneWidth() override;

    // "<ZoneWidth" staStart, staEnd, startWidth, endWidth (those set),
    // "></ZoneWidth>".
    void WriteXml(CLandXmlWriter& writer) override;

    KW_ZONE_REAL(StaStart, m_staStart)
    KW_ZONE_REAL(StaEnd, m_staEnd)
    KW_ZONE_REAL(StartWidth, m_startWidth)
    KW_ZONE_REAL(EndWidth, m_endWidth)

    // Reader hook: the start tag's attributes.
    void ReadAttributes(LandXmlAttributes attributes);
    // Every attribute set on the source.
    void CopyFrom(const CZoneWidth& source);

    // Whether the modifier covers the station (start ≤ station ≤ end, no
    // tolerance); never without both stations and a width.
    bool Covers(double station) const;
    // The modifier's width at a station it covers: linear from its start
    // width to its end width (the start width throughout when its stations
    // are equal or its end width is unset).
    double WidthAt(double station) const;

private:
    double m_staStart = kZoneNoValue;
    double m_staEnd = kZoneNoValue;
    double m_startWidth = kZoneNoValue;
    double m_endWidth = kZoneNoValue;
};

class CZoneSlope : public CLandXmlElement {
public:
    explicit CZoneSlope(CLandXmlElement* parent = nullptr);
    ~CZoneSlope() override;

    // "<ZoneSlope" staStart, staEnd, startVertValue, endVertValue,
    // parabolicStartStation, parabolicEndStation, startVertType,
    // endVertType (those set), "></ZoneSlope>".
    void WriteXml(CLandXmlWriter& writer) override;

    KW_ZONE_REAL(StaStart, m_staStart)
    KW_ZONE_REAL(StaEnd, m_staEnd)
    KW_ZONE_REAL(StartVertValue, m_startVertValue)
    KW_ZONE_INT(StartVertType, m_startVertType)
    KW_ZONE_REAL(EndVertValue, m_endVertValue)
    KW_ZONE_INT(EndVertType, m_endVertType)
    // Stored, copied and written; nothing computes with them.
    KW_ZONE_REAL(ParabolicStartStation, m_parabolicStartStation)
    KW_ZONE_REAL(ParabolicEndStation, m_parabolicEndStation)

    void ReadAttributes(LandXmlAttributes attributes);
    void CopyFrom(const CZoneSlope& source);

    // Whether the modifier covers the station (start ≤ station ≤ end, no
    // tolerance); never without both stations and a vertical value.
    bool Covers(double station) const;
    // The value and type at the start and at the end; an unset end takes
    // the start's and an unset start the end's.
    double StartValue() const;
    double EndValue() const;
    int StartType() const;
    int EndType() const;
    // Linear from `start` at the start station to `end` at the end station
    // (`start` throughout when the stations are equal).
    double Interpolate(double station, double start, double end) const;

private:
    ZoneSpellings m_spellings;
    double m_staStart = kZoneNoValue;
    double m_staEnd = kZoneNoValue;
    double m_parabolicEndStation = kZoneNoValue;
    double m_parabolicStartStation = kZoneNoValue;
    double m_endVertValue = kZoneNoValue;
    double m_startVertValue = kZoneNoValue;
    int m_startVertType = 0;
    int m_endVertType = 0;
};

class CZoneCutFill : public CLandXmlElement {
public:
    explicit CZoneCutFill(CLandXmlElement* parent = nullptr);
    ~CZoneCutFill() override;

    // "<ZoneCutFill" staStart, staEnd, cutSlope, fillSlope (those set),
    // "></ZoneCutFill>".
    void WriteXml(CLandXmlWriter& writer) override;

    KW_ZONE_REAL(StaStart, m_staStart)
    KW_ZONE_REAL(StaEnd, m_staEnd)
    KW_ZONE_REAL(CutSlope, m_cutSlope)
    KW_ZONE_REAL(FillSlope, m_fillSlope)

    void ReadAttributes(LandXmlAttributes attributes);
    void CopyFrom(const CZoneCutFill& source);

    // Whether the modifier covers the station (start ≤ station ≤ end);
    // never without both stations.
    bool Covers(double station) const;

private:
    double m_staStart = kZoneNoValue;
    double m_staEnd = kZoneNoValue;
    double m_cutSlope = kZoneNoValue;
    double m_fillSlope = kZoneNoValue;
};

class CLandXmlWriter;

// Attribute readers and writers of the zone elements. A real is taken when
// the text reads as exactly one finite number, an enumeration when its text
// is in the table exactly; an attribute that is missing or does not read
// leaves the field as it was. Writers write nothing for an unset value.
void ReadZoneReal(LandXmlAttributes attributes, const char* name, double& member);
void ReadZoneEnum(LandXmlAttributes attributes, const char* name, int& member, int (*parse)(const char*));
void ReadZoneText(LandXmlAttributes attributes, const char* name, CString& member);
void WriteZoneReal(const char* name, double value, CLandXmlWriter& writer);
void WriteZoneEnum(const char* name, int value, void (*write)(int, CLandXmlWriter&), CLandXmlWriter& writer);
void WriteZoneText(const char* name, const CString& value, CLandXmlWriter& writer);

