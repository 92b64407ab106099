/*
 * Sets up the plan feature and roadway elements with one shared type id and flag value, and asks
 * for their display segments once the reader hands over a start tag, whose attributes are not
 * looked at here.
 */
#include "roads/PlanFeatures.h"

#include "model/CLandXmlWriter.h"

namespace {

// The generic type id of the elements the model keeps but does not edit.
constexpr int32_t kPlanFeatureTypeId = 67;

void InitPlanElement(CLandXmlElement& element, CLandXmlElement* parent)
{
    element.SetParent(parent);
    element.SetTypeId(kPlanFeatureTypeId);
    element.SetFlags(5);
}

void RequestPlanSegment(CLandXmlElement& element)
{
    // A segment key of 0 counts as having none, so an element that already holds a segment keeps
    // it when the hook runs again.
    if (element.IsDisplayRequested() && element.GetSegmentKey() == 0)
        element.CreateDisplaySegment(nullptr);
}

} // namespace

CPlanFeature::CPlanFeature(CLandXmlElement* parent)
    : m_coordGeoms(std::make_unique<CCoordgeomCollection>(this))
{
    // The collection was built with this element as its argument before this call sets parent,
    // type id and flags.
    InitPlanElement(*this, parent);
}

CPlanFeature::~CPlanFeature() = default;

void CPlanFeature::ReadAttributes(LandXmlAttributes)
{
    RequestPlanSegment(*this);
}

CPlanFeatures::CPlanFeatures(CLandXmlElement* parent)
{
    InitPlanElement(*this, parent);
}

CPlanFeatures::~CPlanFeatures() = default;

void CPlanFeatures::ReadAttributes(LandXmlAttributes)
{
    RequestPlanSegment(*this);
}

CRoadway::CRoadway(CLandXmlElement* parent)
{
    InitPlanElement(*this, parent);
}

CRoadway::~CRoadway() = default;

void CRoadway::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Roadway></Roadway>");
}

void CRoadway::ReadAttributes(LandXmlAttributes)
{
    RequestPlanSegment(*this);
}

CRoadways::CRoadways(CLandXmlElement* parent)
{
    InitPlanElement(*this, parent);
}

CRoadways::~CRoadways() = default;

void CRoadways::WriteXml(CLandXmlWriter& writer)
{
    // The map is not walked, so roadways held in it do not reach the output.
    writer.Write("<Roadways></Roadways>");
}

void CRoadways::ReadAttributes(LandXmlAttributes)
{
    RequestPlanSegment(*this);
}
