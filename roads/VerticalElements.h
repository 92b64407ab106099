// The elements of a vertical alignment: the bare grade break (CPVI) and the
// PVIs that carry a vertical curve (symmetric and unsymmetric parabolas, the
// circular curve). Each holds its PVI's station in the first coordinate and
// its elevation in the third; the second stays unset. The curve lengths say
// how far the curve reaches to either side of the PVI; the circular curve's
// length and radius are carried and written only.
#pragma once

#include "model/CCoordElement.h"
#include "roads/GeomAttribute.h"

// Reads a vertical element's content: two numbers split at any white space.
// Exactly two give station and elevation; anything else leaves both unset.
// A token of 64 characters or more is no number.
bool ReadVerticalContent(const char* text, double* station, double* elevation);

class CPVI : public CCoordElement {
public:
    explicit CPVI(CLandXmlElement* parent = nullptr);
    ~CPVI() override;

    void WriteXml(CLandXmlWriter& writer) override;
    void GetDescription(CString& text) override;

    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    virtual double GetStation() { return GetRawNorthing(); }
    virtual void SetStation(double station) { SetRawNorthing(station); }

    // Reader hooks: the start tag's attributes, the element's content.
    void ReadAttributes(LandXmlAttributesList attributes);
    void ReadContent(const char* text);
    void CopyFrom(const CPVI& source);

private:
    GeomValue<CString> m_desc;
};

class CParaCurve : public CCoordElement {
public:
    explicit CParaCurve(CLandXmlElement* parent = nullptr);
    ~CParaCurve() override;

    void WriteXml(CLandXmlWriter& writer) override;

    KW_GEOM_ATTRIBUTE(double, Length, m_length)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    virtual double GetStation() { return GetRawNorthing(); }
    virtual void SetStation(double station) { SetRawNorthing(station); }

    void ReadAttributes(LandXmlAttributesList attributes);
    void ReadContent(const char* text);
    void CopyFrom(const CParaCurve& source);

private:
    GeomValue<double> m_length;
    GeomValue<CString> m_desc;
};

class CUnsymParaCurve : public CCoordElement {
public:
    explicit CUnsymParaCurve(CLandXmlElement* parent = nullptr);
    ~CUnsymParaCurve() override;

    void WriteXml(CLandXmlWriter& writer) override;

    KW_GEOM_ATTRIBUTE(double, LengthIn, m_lengthIn)
    KW_GEOM_ATTRIBUTE(double, LengthOut, m_lengthOut)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    virtual double GetStation() { return GetRawNorthing(); }
    virtual void SetStation(double station) { SetRawNorthing(station); }

    void ReadAttributes(LandXmlAttributesList attributes);
    void ReadContent(const char* text);
    // Both lengths arrive set, a length the source never had as its stored
    // value (0.0).
    void CopyFrom(const CUnsymParaCurve& source);

private:
    GeomValue<double> m_lengthIn;
    GeomValue<double> m_lengthOut;
    GeomValue<CString> m_desc;
};

class CCircCurve : public CCoordElement {
public:
    explicit CCircCurve(CLandXmlElement* parent = nullptr);
    ~CCircCurve() override;

    void WriteXml(CLandXmlWriter& writer) override;

    KW_GEOM_ATTRIBUTE(double, Length, m_length)
    KW_GEOM_ATTRIBUTE(double, Radius, m_radius)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    virtual double GetStation() { return GetRawNorthing(); }
    virtual void SetStation(double station) { SetRawNorthing(station); }

    void ReadAttributes(LandXmlAttributesList attributes);
    void ReadContent(const char* text);
    void CopyFrom(const CCircCurve& source);

private:
    GeomValue<double> m_length;
    GeomValue<double> m_radius;
    GeomValue<CString> m_desc;
};
