/*
 * Builds, reads and writes a road profile: a node that owns one collection of surfaces and one of
 * alignments, and the surface element itself. Constructors stamp a type id and create the child
 * lists, ReadAttributes fills the fields from a start tag and may open a display segment, and
 * WriteXml nests the children between the element's own tags. Destructors delete the lists the
 * constructors made.
 */
#include "roads/CProfile.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"

namespace {

constexpr int kProfileTypeId = 37;
constexpr int kProfSurfTypeId = 39;
// Shared by all three collection classes below, so this id alone cannot tell a surface collection
// from an alignment or profile collection.
constexpr int kProfileCollectionTypeId = 67;

} // namespace

CProfAlignCollection::CProfAlignCollection(CLandXmlElement* parent)
    : CLandXmlMapElement<CProfAlign, true>(parent)
{
    SetTypeId(kProfileCollectionTypeId);
}

CProfSurfCollection::CProfSurfCollection(CLandXmlElement* parent)
    : CLandXmlMapElement<CProfSurf, true>(parent)
{
    SetTypeId(kProfileCollectionTypeId);
}

CProfileCollection::CProfileCollection(CLandXmlElement* parent)
    : CLandXmlMapElement<CProfile, true>(parent)
{
    SetTypeId(kProfileCollectionTypeId);
}

// Both collections get this profile as their parent, a link that code climbing from an alignment
// to its road depends on.
CProfile::CProfile(CLandXmlElement* parent)
    : CLandXmlElement(parent)
    , m_surfaces(new CProfSurfCollection(this))
    , m_alignments(new CProfAlignCollection(this))
    , m_spare(new CLandXmlElementList<CLandXmlElement, true>)
{
    SetTypeId(kProfileTypeId);
}

CProfile::~CProfile()
{
    delete m_surfaces;
    delete m_alignments;
    delete m_spare;
}

void CProfile::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Profile");
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomDouble("staStart", m_staStart, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    m_surfaces->WriteXml(writer);
    m_alignments->WriteXml(writer);
    writer.Write("</Profile>");
}

void CProfile::CreateDisplay(const CString& name)
{
    CreateDisplaySegment(name);
    // Key 0 means no segment exists, so the collections stay unmarked and a later call can try
    // again.
    if (GetSegmentKey() == 0)
        return;
    for (CLandXmlElement* collection : { static_cast<CLandXmlElement*>(m_surfaces),
             static_cast<CLandXmlElement*>(m_alignments) }) {
        collection->SetDisplayed();
        // The collections share the profile's segment instead of opening their own.
        collection->SetSegmentKey(GetSegmentKey());
    }
}

void CProfile::ReadAttributes(LandXmlAttributesList attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    ReadGeomDouble(attributes, "staStart", m_staStart);
    // Must follow the reading of the name, which becomes the segment's name. A nonzero key keeps
    // an existing segment from being created twice.
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        CreateDisplay(m_name.value);
}

CProfSurf::CProfSurf(CLandXmlElement* parent)
    : CLandXmlElement(parent)
    , m_pointLists(new CLandXmlElementList<CLandXmlElement, true>)
    , m_spare(new CLandXmlElementList<CLandXmlElement, true>)
{
    SetTypeId(kProfSurfTypeId);
}

CProfSurf::~CProfSurf()
{
    delete m_pointLists;
    delete m_spare;
}

void CProfSurf::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<ProfSurf");
    WriteGeomText("name", m_name, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    m_pointLists->WriteXml(writer);
    m_spare->WriteXml(writer);
    writer.Write("</ProfSurf>");
}

void CProfSurf::ReadAttributes(LandXmlAttributesList attributes)
{
    // The segment is created without a name, so this step does not depend on the attributes read
    // below.
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        CreateDisplaySegment(nullptr);
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
}
