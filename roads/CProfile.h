// The vertical information of an alignment: its named profiles, each with
// its surface profiles (the existing ground along the alignment as station
// and elevation pairs) and its design vertical alignments. Every level is
// filed by name (exact, case-sensitive) and written in the order the names
// were first filed, which for a file read is the order of reading.
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/CProfAlign.h"
#include "roads/GeomAttribute.h"

class CProfile;
class CProfSurf;

// The vertical alignments of one profile by name; deletes them.
class CProfAlignCollection : public CLandXmlMapElement<CProfAlign, true> {
public:
    explicit CProfAlignCollection(CLandXmlElement* parent = nullptr);
};

// The surface profiles of one profile by name; deletes them.
class CProfSurfCollection : public CLandXmlMapElement<CProfSurf, true> {
public:
    explicit CProfSurfCollection(CLandXmlElement* parent = nullptr);
};

// The profiles of one alignment by name; deletes them.
class CProfileCollection : public CLandXmlMapElement<CProfile, true> {
public:
    explicit CProfileCollection(CLandXmlElement* parent = nullptr);
};

class CProfile : public CLandXmlElement {
public:
    explicit CProfile(CLandXmlElement* parent = nullptr);
    ~CProfile() override;
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // "<Profile" with the set attributes (desc, name, staStart, state),
    // ">", the surface profiles, the vertical alignments, "</Profile>".
    void WriteXml(CLandXmlWriter& writer) override;

    // The profile's own segment under its owner's; the surface profiles
    // and vertical alignments open theirs under it.
    virtual void CreateDisplay(const CString& name);

    virtual CProfSurfCollection& GetProfSurfCollection() { return *m_surfaces; }
    virtual CProfSurfCollection& GetProfSurfs() { return *m_surfaces; }
    virtual CProfAlignCollection& GetProfAlignCollection() { return *m_alignments; }
    virtual CProfAlignCollection& GetProfAligns() { return *m_alignments; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetSpareList() { return *m_spare; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetSpareElements() { return *m_spare; }
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(double, StaStart, m_staStart)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Reader hook: the start tag's attributes (applied again when a second
    // profile of the same name continues this one).
    void ReadAttributes(LandXmlAttributesList attributes);

private:
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<double> m_staStart;
    GeomValue<int> m_state;
    CProfSurfCollection* m_surfaces;
    CProfAlignCollection* m_alignments;
    CLandXmlElementList<CLandXmlElement, true>* m_spare;
};

class CProfSurf : public CLandXmlElement {
public:
    explicit CProfSurf(CLandXmlElement* parent = nullptr);
    ~CProfSurf() override;
    CProfSurf(const CProfSurf&) = delete;
    CProfSurf& operator=(const CProfSurf&) = delete;

    // "<ProfSurf" with the set attributes (name, desc, state), ">", the
    // point lists, the spare elements, "</ProfSurf>".
    void WriteXml(CLandXmlWriter& writer) override;

    // The "PntList2D" elements of the ground line, in reading order; owned.
    virtual CLandXmlElementList<CLandXmlElement, true>& GetPointLists() { return *m_pointLists; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetPntList2DList() { return *m_pointLists; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetSpareList() { return *m_spare; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetSpareElements() { return *m_spare; }
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    void ReadAttributes(LandXmlAttributesList attributes);

private:
    CLandXmlElementList<CLandXmlElement, true>* m_pointLists;
    CLandXmlElementList<CLandXmlElement, true>* m_spare;
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
};
