// A land parcel (the LandXML element "Parcel"): its name and the other
// attributes the file gives it, an optional centre point and an optional
// coordinate geometry that describes its boundary. Area, closures and
// setbacks are stored attributes only; nothing here computes them.
//
// The parcel owns its centre, its coordinate geometry, its further child
// element and its element list (which is never written).
#pragma once

#include "model/CLandXmlElement.h"
#include "model/LandXmlCollections.h"

#include <vector>

class CLandXmlPoint;

class CParcel : public CLandXmlElement {
public:
    explicit CParcel(CLandXmlElement* parent = nullptr);
    ~CParcel() override;
    CParcel(const CParcel&) = delete;
    CParcel& operator=(const CParcel&) = delete;

    // "<Parcel", every attribute whose flag is set (in the order below),
    // ">", the centre, the coordinate geometry, the further child,
    // "</Parcel>".
    void WriteXml(CLandXmlWriter& writer) override;
    // "Parcel:", the name, two blanks, the desc and a line feed.
    void GetDescription(CString& text) override;

    virtual CLandXmlElementList<CLandXmlElement, true>& GetElementList() { return m_elements; }
    // The setters store the pointer; a child they replace is deleted.
    virtual CLandXmlPoint* GetCenter() const { return m_center; }
    virtual void SetCenter(CLandXmlPoint* center);
    virtual CLandXmlElement* GetCoordGeom() const { return m_coordGeom; }
    virtual void SetCoordGeom(CLandXmlElement* geometry);
    virtual CLandXmlElement* GetChildElement() const { return m_child; }
    virtual void SetChildElement(CLandXmlElement* child);

    // Set stores the value and raises the flag (an empty text too); Clear
    // lowers the flag only; Get returns the value whatever the flag.
#define KW_PARCEL_ATTRIBUTE(Type, Name, member, flag)                                                     \
    virtual Type Get##Name() const { return member; }                                                     \
    virtual void Set##Name(const Type& value)                                                             \
    {                                                                                                     \
        member = value;                                                                                   \
        flag = true;                                                                                      \
    }                                                                                                     \
    virtual bool Has##Name() const { return flag; }                                                       \
    virtual void Clear##Name() { flag = false; }
    KW_PARCEL_ATTRIBUTE(CString, Name, m_name, m_hasName)
    KW_PARCEL_ATTRIBUTE(CString, OID, m_oid, m_hasOid)
    KW_PARCEL_ATTRIBUTE(double, Area, m_area, m_hasArea)
    KW_PARCEL_ATTRIBUTE(CString, Desc, m_desc, m_hasDesc)
    KW_PARCEL_ATTRIBUTE(double, DirClosure, m_dirClosure, m_hasDirClosure)
    KW_PARCEL_ATTRIBUTE(double, DistClosure, m_distClosure, m_hasDistClosure)
    KW_PARCEL_ATTRIBUTE(CString, Owner, m_owner, m_hasOwner)
    KW_PARCEL_ATTRIBUTE(CString, ParcelType, m_parcelType, m_hasParcelType)
    KW_PARCEL_ATTRIBUTE(double, SetbackFront, m_setbackFront, m_hasSetbackFront)
    KW_PARCEL_ATTRIBUTE(double, SetbackRear, m_setbackRear, m_hasSetbackRear)
    KW_PARCEL_ATTRIBUTE(double, SetbackSide, m_setbackSide, m_hasSetbackSide)
    KW_PARCEL_ATTRIBUTE(int, State, m_state, m_hasState)
    KW_PARCEL_ATTRIBUTE(CString, TaxId, m_taxId, m_hasTaxId)
    KW_PARCEL_ATTRIBUTE(int, Class, m_class, m_hasClass)
#undef KW_PARCEL_ATTRIBUTE

    // Every attribute above from the start tag (a number or state that does
    // not read stays unset); then the display segment under the parcel's
    // name when the display is requested and none exists yet. The names of
    // the attributes it could not keep go to `notKept`.
    void ReadAttributes(LandXmlAttributes attributes, std::vector<CString>* notKept = nullptr);
    // At the end tag: marks the parcel loaded (when asked) and, when it has
    // a display segment, puts its name as a text at its centre into that
    // segment and marks it displayed. A centre without its own easting and
    // northing gets no label.
    void DrawLabel();
    // Whether DrawLabel would place the name label: the parcel has a display
    // segment and its centre has its own easting and northing.
    bool HasLabelPlace() const;

private:
    CLandXmlElement* m_child = nullptr;
    CLandXmlPoint* m_center = nullptr;
    CLandXmlElement* m_coordGeom = nullptr;
    CLandXmlElementList<CLandXmlElement, true> m_elements;
    CString m_taxId;
    CString m_name;
    CString m_oid;
    CString m_desc;
    CString m_owner;
    CString m_parcelType;
    double m_area = 0.0;
    double m_distClosure = 0.0;
    double m_dirClosure = 0.0;
    double m_setbackSide = 0.0;
    double m_setbackRear = 0.0;
    double m_setbackFront = 0.0;
    int m_state = 0;
    int m_class = 0;
    bool m_hasName = false;
    bool m_hasOid = false;
    bool m_hasArea = false;
    bool m_hasDesc = false;
    bool m_hasDirClosure = false;
    bool m_hasDistClosure = false;
    bool m_hasOwner = false;
    bool m_hasParcelType = false;
    bool m_hasSetbackFront = false;
    bool m_hasSetbackRear = false;
    bool m_hasSetbackSide = false;
    bool m_hasState = false;
    bool m_hasTaxId = false;
    bool m_hasClass = false;
};
