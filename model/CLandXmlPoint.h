// The LandXML point: the optional attributes of the schema's point type
// (name, desc, code, state, pntRef, pointGeometry, DTMAttribute, timeStamp,
// role) and the point's own northing, easting and elevation. A point either
// carries its own coordinates or refers by pntRef to another point, whose
// stored coordinates it then reports (one level only).
//
// Base of the program-wide point (CCgPoint), the road geometry's Start,
// Center, End and PI points and the surface's TIN point.
#pragma once

#include "model/CCoordElement.h"
#include "model/CompactText.h"
#include "model/RareFields.h"

struct cogo_point_rec;

class CLandXmlPoint : public CCoordElement {
public:
    CLandXmlPoint();
    // Copies the attributes and coordinates the source has, through this
    // class's setters (a source holding both keeps only the reference);
    // parent, flags, type id and segment are not copied.
    CLandXmlPoint(const CLandXmlPoint& other);
    // Resets the nine attributes (not the coordinates), then copies as the
    // copy constructor does, through the virtual setters.
    CLandXmlPoint& operator=(const CLandXmlPoint& other);

    // The set attributes in their order, '>', then the set coordinates.
    // The caller writes '<' with the element name before and the end tag
    // after.
    void WriteXml(CLandXmlWriter& writer) override;
    // The name, two blanks and the description, whatever the has-flags.
    void GetDescription(CString& text) override;

    // name, desc, code, pntRef and timeStamp as they stand;
    // DTMAttribute, pointGeometry and role when their text is in the table.
    // A point read from a file has no state.
    virtual void ReadAttributes(LandXmlAttributes attributes);
    // "northing easting [elevation]": two numbers set northing and easting
    // (dropping pntRef); a third above -99999 sets the elevation; fewer
    // than two change nothing; a northing or easting at or below the
    // no-value mark leaves the point without a position.
    virtual void ReadContent(const char* text);

    // name, desc and code: the text is always stored; it becomes present
    // only when it is not empty.
    virtual CString GetName() const { return CString(m_name.View()); }
    virtual void SetName(CString name);
    virtual bool HasName() const { return m_hasName; }
    virtual void ClearName() { m_hasName = false; }
    virtual CString GetDesc() const { return CString(m_desc.View()); }
    virtual void SetDesc(CString desc);
    virtual bool HasDesc() const { return m_hasDesc; }
    virtual void ClearDesc() { m_hasDesc = false; }
    virtual CString GetCode() const { return CString(m_code.View()); }
    virtual void SetCode(CString code);
    virtual bool HasCode() const { return m_hasCode; }
    virtual void ClearCode() { m_hasCode = false; }
    virtual int GetState() const { return m_state; }
    virtual void SetState(int state);
    virtual bool HasState() const { return m_hasState; }
    virtual void ClearState() { m_hasState = false; }
    // Always present once set (an empty text too); clears every own
    // coordinate.
    virtual CString GetPntRef() const { return m_rare.Get(&RareTexts::pntRef); }
    virtual void SetPntRef(CString pntRef);
    virtual bool HasPntRef() const { return m_hasPntRef; }
    virtual void ClearPntRef() { m_hasPntRef = false; }
    virtual int GetPointGeometry() const { return m_pointGeometry; }
    virtual void SetPointGeometry(int geometry);
    virtual bool HasPointGeometry() const { return m_hasPointGeometry; }
    virtual void ClearPointGeometry() { m_hasPointGeometry = false; }
    virtual int GetDTMAttribute() const { return m_dtmAttribute; }
    virtual void SetDTMAttribute(int attribute);
    virtual bool HasDTMAttribute() const { return m_hasDtmAttribute; }
    virtual void ClearDTMAttribute() { m_hasDtmAttribute = false; }
    // An empty time stamp is ignored.
    virtual CString GetTimeStamp() const { return CString(m_timeStamp.View()); }
    virtual void SetTimeStamp(CString timeStamp);
    virtual bool HasTimeStamp() const { return m_hasTimeStamp; }
    // SetTimeStamp without a copy of the text on the way (a store stamps
    // every point).
    void SetTimeStampText(std::string_view timeStamp);
    virtual void ClearTimeStamp() { m_hasTimeStamp = false; }
    virtual int GetRole() const { return m_role; }
    virtual void SetRole(int role);
    virtual bool HasRole() const { return m_hasRole; }
    virtual void ClearRole() { m_hasRole = false; }

    // The own value when set; else, with a pntRef, the stored value of the
    // point it names (the no-value mark when it names none); else the
    // no-value mark.
    double GetEasting() const;
    double GetNorthing() const;
    double GetElevation() const;
    // Exactly the no-value mark clears only that coordinate; any other
    // value drops the pntRef and is stored.
    void SetNorthing(double value);
    void SetEasting(double value);
    void SetElevation(double value);
    // The point named by pntRef (CLandXmlDocument::FindPoint), or null.
    CLandXmlPoint* GetReferencedPoint() const;
    // Resolved easting, northing and elevation into the record; its other
    // fields are left alone.
    void GetCogoXyz(cogo_point_rec* record) const;

protected:
    // The stored texts without a copy, for writers of derived elements.
    std::string_view NameText() const { return m_name.View(); }
    std::string_view DescText() const { return m_desc.View(); }
    std::string_view CodeText() const { return m_code.View(); }
    std::string_view TimeStampText() const { return m_timeStamp.View(); }
    // SetName and SetCode without a copy of the text on the way.
    void SetNameText(std::string_view name);
    void SetCodeText(std::string_view code);

private:
    void CopyAttributesFrom(const CLandXmlPoint& other);

    // The texts are held inside the point as far as they fit (see
    // CompactText): a file of half a million points would otherwise make
    // half a million copies of a description on the heap.
    CompactText m_name;
    CompactText m_desc;
    CompactText m_code;
    CompactText m_timeStamp;
    // The text few points carry.
    struct RareTexts {
        CString pntRef;
    };
    RareFields<RareTexts> m_rare;
    int m_state = 0;
    int m_pointGeometry = 0;
    int m_role = 0;
    int m_dtmAttribute = 0;
    // The flags come last: a derived point's own small members then share
    // their padding instead of adding their own (a file can bring half a
    // million points, and every byte of a point counts that many times).
    bool m_hasName = false;
    bool m_hasDesc = false;
    bool m_hasCode = false;
    bool m_hasState = false;
    bool m_hasPntRef = false;
    bool m_hasPointGeometry = false;
    bool m_hasDtmAttribute = false;
    bool m_hasTimeStamp = false;
    bool m_hasRole = false;
};
