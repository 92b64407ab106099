// A named group of land parcels (the LandXML element "Parcels"), kept in
// the document's parcel collection. It owns its parcels (through the
// parcel map, keyed by parcel name) and its element list.
#pragma once

#include "model/CLandXmlElement.h"
#include "model/CParcel.h"
#include "model/LandXmlCollections.h"

class CParcels : public CLandXmlElement {
public:
    using ParcelMap = CLandXmlElementMap<CParcel, true>;

    explicit CParcels(CLandXmlElement* parent = nullptr);
    ~CParcels() override;

    // "<Parcels", desc, name and state when set, ">", every parcel (map
    // order), the element list, "</Parcels>".
    void WriteXml(CLandXmlWriter& writer) override;
    // A click on a parcel's row (above the header, column 0; the row's item
    // data is the parcel) zooms the map to the parcel when it is loaded,
    // visible and drawn: 1. The header row or another column: 0.
    int OnLayerGridClick(CGridCtrl* grid, int row, int column) override;

    // The display segment under the given name.
    virtual void CreateNamedSegment(const char* name) { CreateDisplaySegment(name); }
    virtual ParcelMap& GetParcelMap() { return m_parcels; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetElementList() { return m_elements; }

    virtual CString GetDesc() const { return m_desc; }
    virtual void SetDesc(const CString& desc)
    {
        m_desc = desc;
        m_hasDesc = true;
    }
    virtual bool HasDesc() const { return m_hasDesc; }
    virtual void ClearDesc() { m_hasDesc = false; }
    virtual CString GetName() const { return m_name; }
    virtual void SetName(const CString& name)
    {
        m_name = name;
        m_hasName = true;
    }
    virtual bool HasName() const { return m_hasName; }
    virtual void ClearName() { m_hasName = false; }
    virtual int GetState() const { return m_state; }
    virtual void SetState(int state)
    {
        m_state = state;
        m_hasState = true;
    }
    virtual bool HasState() const { return m_hasState; }
    virtual void ClearState() { m_hasState = false; }

    // name, desc, and state when its text is in the state table; then the
    // display segment when the display is requested and none exists yet.
    void ReadAttributes(LandXmlAttributes attributes);
    // At the end tag: loaded when asked, displayed when asked and not yet.
    void EndElement();

private:
    bool m_hasDesc = false;
    bool m_hasName = false;
    bool m_hasState = false;
    ParcelMap m_parcels;
    CLandXmlElementList<CLandXmlElement, true> m_elements;
    CString m_name;
    CString m_desc;
    int m_state = 0;
};
