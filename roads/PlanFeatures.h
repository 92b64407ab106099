// Plan line work ("PlanFeatures" of "PlanFeature" elements, each with its
// coordinate geometry) and roadway definitions ("Roadways" of "Roadway"):
// read so that their geometry shows with the other LandXML data, neither
// edited nor saved. The reader notes that a save leaves them out.
#pragma once

#include "model/CLandXmlElement.h"
#include "model/LandXmlRootCollections.h"
#include "roads/GeomAttribute.h"

#include <memory>

class CPlanFeature : public CLandXmlElement {
public:
    explicit CPlanFeature(CLandXmlElement* parent = nullptr);
    ~CPlanFeature() override;
    // Plan features have no written form.
    void WriteXml(CLandXmlWriter&) override { }
    virtual CCoordgeomCollection* GetCoordGeomCollection() const { return m_coordGeoms.get(); }
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    // Makes the display segment when display is requested and none exists.
    void ReadAttributes(LandXmlAttributes attributes);

private:
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
    std::unique_ptr<CCoordgeomCollection> m_coordGeoms;
};

class CPlanFeatures : public CLandXmlElement {
public:
    using FeatureMap = CLandXmlElementMap<CPlanFeature, true>;
    explicit CPlanFeatures(CLandXmlElement* parent = nullptr);
    ~CPlanFeatures() override;
    void WriteXml(CLandXmlWriter&) override { }
    virtual FeatureMap& GetPlanFeatureMap() { return m_features; }
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    void ReadAttributes(LandXmlAttributes attributes);

private:
    FeatureMap m_features;
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
};

class CRoadway : public CLandXmlElement {
public:
    explicit CRoadway(CLandXmlElement* parent = nullptr);
    ~CRoadway() override;
    // An empty "<Roadway></Roadway>".
    void WriteXml(CLandXmlWriter& writer) override;
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    void ReadAttributes(LandXmlAttributes attributes);

private:
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
};

class CRoadways : public CLandXmlElement {
public:
    using RoadwayMap = CLandXmlElementMap<CRoadway, true>;
    explicit CRoadways(CLandXmlElement* parent = nullptr);
    ~CRoadways() override;
    // An empty "<Roadways></Roadways>".
    void WriteXml(CLandXmlWriter& writer) override;
    virtual RoadwayMap& GetRoadwayMap() { return m_roadways; }
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    void ReadAttributes(LandXmlAttributes attributes);

private:
    RoadwayMap m_roadways;
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
};
