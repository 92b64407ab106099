// The collection of points that the LandXML element "CgPoints" stands for:
// the project point database (bound to the project's point table) or a
// point set read from a LandXML file (in memory only). This is the LandXML
// share: attributes, the point map, reading and writing. The point table,
// storing, lookups and display join it when the project point collection
// is built.
//
// The collection owns its points (through the point map) and the elements
// of its child element map; its child element list does not own.
#pragma once

#include "model/CCgPoint.h"
#include "model/LandXmlCollections.h"

class CCgPoints : public CLandXmlElement {
public:
    using PointMap = CLandXmlElementMap<CCgPoint, true>;

    explicit CCgPoints(CLandXmlElement* parent = nullptr);
    ~CCgPoints() override;

    // "<CgPoints", desc and name when set, ">", every point, the child
    // element list and map, "</CgPoints>".
    void WriteXml(CLandXmlWriter& writer) override;
    // Deletes every point and flips the display-built and loaded bits; the
    // child element list and map stay.
    void Unload() override;

    virtual PointMap& GetPointMap() { return m_points; }
    virtual CLandXmlElementList<CLandXmlElement>& GetElementList() { return m_elements; }
    virtual CLandXmlMapElement<CLandXmlElement, true>& GetElementMap() { return m_elementMap; }

    // Set stores the value and raises the flag; Clear lowers the flag only.
    virtual CString GetDesc() const { return m_desc; }
    virtual void SetDesc(const CString& desc);
    virtual bool HasDesc() const { return m_hasDesc; }
    virtual void ClearDesc() { m_hasDesc = false; }
    virtual CString GetName() const { return m_name; }
    virtual void SetName(const CString& name);
    virtual bool HasName() const { return m_hasName; }
    virtual void ClearName() { m_hasName = false; }
    virtual int GetState() const { return m_state; }
    virtual void SetState(int state);
    virtual bool HasState() const { return m_hasState; }
    virtual void ClearState() { m_hasState = false; }
    virtual CString GetCode() const { return m_code; }
    virtual void SetCode(const CString& code);
    virtual bool HasCode() const { return m_hasCode; }
    virtual void ClearCode() { m_hasCode = false; }
    virtual int GetZoneNumber() const { return m_zoneNumber; }
    virtual void SetZoneNumber(int zone);
    virtual bool HasZoneNumber() const { return m_hasZoneNumber; }
    virtual void ClearZoneNumber() { m_hasZoneNumber = false; }
    virtual int GetDTMAttribute() const { return m_dtmAttribute; }
    virtual void SetDTMAttribute(int attribute);
    virtual bool HasDTMAttribute() const { return m_hasDtmAttribute; }
    virtual void ClearDTMAttribute() { m_hasDtmAttribute = false; }

    // At the end tag: marks the collection loaded when its load was
    // requested and its display built when its display was requested.
    virtual void EndElement();
    // The number of points: of the table for the project collection, else
    // the number of CgPoint elements the reader counted in the file.
    virtual int GetPointCount() const;
    virtual void SetPointCount(int count) { m_storedPointCount = count; }

    // name, desc, code; state and DTMAttribute when their text is in the
    // table; zoneNumber when it is one number above 0.
    void ReadAttributes(LandXmlAttributes attributes);

    // True for the project point database (bound to its point table).
    bool HasTable() const { return m_hasTable; }

private:
    bool m_hasTable = false;
    bool m_hasDesc = false;
    bool m_hasName = false;
    bool m_hasState = false;
    bool m_hasCode = false;
    bool m_hasZoneNumber = false;
    bool m_hasDtmAttribute = false;
    CString m_name;
    CString m_desc;
    CString m_code;
    int m_zoneNumber = 0;
    int m_state = 0;
    int m_dtmAttribute = 0;
    PointMap m_points;
    CLandXmlMapElement<CLandXmlElement, true> m_elementMap;
    CLandXmlElementList<CLandXmlElement> m_elements;
    int m_storedPointCount = 0;
};
