// The reader's hooks for road sets and their alignments, chains, plan
// features and roadways. What the model reads but a save does not write
// (plan features, roadways) is noted in the document, so that a save over
// the file can say so first.
#include "model/CLandXmlReader.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "model/CProject.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/TextCodec.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CProfAlign.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/PlanFeatures.h"

#include <algorithm>
#include <cstring>

namespace {

// These hooks keep one current object per level: a set, its alignment, and the geometry or cross
// sections below it, with plan features and roadways as separate branches. A start tag finds the
// object by its key or makes it, so a repeated name carries on with the first object, and the end
// tag closes it and clears the pointer. Tags the switch does not number are told apart by name,
// then kept with a design surface, recognised as the document's own Project, or counted as passed
// over. Closing an alignment or profile also collects notes on geometry and stations that do not
// agree.
enum : int {
    kRoadAlignments = 0,
    kRoadAlignment = 1,
    kRoadChain = 12,
    kRoadPlanFeatures = 33,
    kRoadPlanFeature = 34,
    kRoadRoadways = 35,
    kRoadRoadway = 36,
    kRoadPntList2D = 32,
    kRoadCrossSects = 44,
    kRoadCrossSect = 45,
    kRoadCrossSectSurf = 46,
    // "Project": made nothing of by the table; the document's own is taken.
    kProjectTypeId = 50,
};

} // namespace

// The profile and surface hooks use this too. The fallback is taken only when no name attribute is
// found, so unnamed siblings with the same fallback meet under one key.
CString XmlElementKey(LandXmlAttributes attributes, const char* fallback)
{
    CString key;
    if (!FindXmlAttribute(key, "name", attributes))
        key = fallback;
    return key;
}

// The result tells whether an alignment or plan feature is open to claim the geometry, not whether
// it was read. An open alignment goes before a plan feature. A plan feature not waiting to be
// loaded still returns true, but nothing is made and m_coordGeom stays as it was.
bool CLandXmlReader::StartRoadGeometry(LandXmlAttributes attributes)
{
    CCoordgeomCollection* collection = nullptr;
    if (m_alignment != nullptr)
        collection = m_alignment->GetCoordGeomCollection();
    else if (m_planFeature != nullptr && m_planFeature->IsLoadRequested() && !m_planFeature->IsLoaded())
        collection = m_planFeature->GetCoordGeomCollection();
    else
        return m_alignment != nullptr || m_planFeature != nullptr;
    auto* geometry = new CCoordGeom(collection);
    collection->AddTail(geometry);
    collection->MarkLoaded();
    collection->SetDisplayed();
    // Chains met from here on are added to this geometry, in StartRoadElement.
    m_coordGeom = geometry;
    geometry->ReadAttributes(attributes);
    return true;
}

void CLandXmlReader::StartRoadElement(int type, const char* name, LandXmlAttributes attributes)
{
    switch (type) {
    case kRoadAlignments: {
        const CString key = XmlElementKey(attributes, "");
        CAlignmentsCollection* sets = m_target->GetAlignmentCollection();
        // The cast gives null both when nothing is filed under the key and when the entry is of
        // another class; either way a new set is filed there.
        auto* set = dynamic_cast<CAlignments*>(sets->Find(key));
        if (set == nullptr) {
            set = new CAlignments(sets);
            sets->SetAt(key, set);
            sets->MarkLoaded();
        }
        m_alignmentSet = set;
        set->ReadAttributes(attributes);
        break;
    }
    case kRoadAlignment: {
        if (m_alignmentSet == nullptr)
            break;
        const CString key = AlignmentName(m_alignmentSet, attributes);
        CAlignment* alignment = m_alignmentSet->Find(key);
        if (alignment == nullptr) {
            alignment = new CAlignment(m_alignmentSet);
            alignment->SetName(key);
            m_alignmentSet->Enter(key, alignment);
        }
        // One entry is added per tag, so an alignment that appears twice in the file is listed
        // twice.
        m_readAlignments.push_back(alignment);
        m_alignment = alignment;
        alignment->ReadAttributes(attributes);
        break;
    }
    case kRoadChain:
        // A chain inside another geometry element is not taken as an element of its own, and a
        // second one cannot start while one is open.
        if (IsReady(m_coordGeom) && !InGeometryElement() && m_chain == nullptr) {
            m_chain = new CChain(m_coordGeom);
            m_chain->ReadAttributes(attributes);
            m_coordGeom->GetGeometry().AddTail(m_chain);
        }
        break;
    case kRoadPlanFeatures: {
        // The note is made at the start tag, whether or not the features inside turn out to hold
        // anything.
        m_target->NoteNotKept("plan features");
        const CString key = XmlElementKey(attributes, LoadStr(27852, "PlanFeatures"));
        CPlanFeatureMap* map = m_target->GetPlanFeatureCollection();
        auto* features = dynamic_cast<CPlanFeatures*>(map->Find(key));
        if (features == nullptr) {
            // The owner passed is the document itself, while the roadways below are given their
            // collection.
            features = new CPlanFeatures(m_target);
            map->SetAt(key, features);
        }
        m_planFeatures = features;
        features->ReadAttributes(attributes);
        break;
    }
    case kRoadPlanFeature: {
        // Without an open PlanFeatures there is no map to file the feature in, so the tag is
        // dropped and m_planFeature is left alone.
        if (m_planFeatures == nullptr)
            break;
        const CString key = XmlElementKey(attributes, LoadStr(27853, "PlanFeature"));
        CPlanFeature* feature = m_planFeatures->GetPlanFeatureMap().Find(key);
        if (feature == nullptr) {
            feature = new CPlanFeature(m_planFeatures);
            // The key becomes the name, so a feature without one carries the fallback it is filed
            // under.
            feature->SetName(key);
            m_planFeatures->GetPlanFeatureMap().SetAt(key, feature);
        }
        m_planFeature = feature;
        feature->ReadAttributes(attributes);
        break;
    }
    case kRoadRoadways: {
        m_target->NoteNotKept("roadways");
        const CString key = XmlElementKey(attributes, "Roadways");
        CRoadwaysCollection* map = m_target->GetRoadwayCollection();
        // As with the alignment sets, an entry of another class counts as not found and its key
        // gets a new object.
        auto* roadways = dynamic_cast<CRoadways*>(map->Find(key));
        if (roadways == nullptr) {
            roadways = new CRoadways(map);
            map->SetAt(key, roadways);
        }
        m_roadways = roadways;
        roadways->ReadAttributes(attributes);
        break;
    }
    case kRoadRoadway: {
        if (m_roadways == nullptr)
            break;
        const CString key = XmlElementKey(attributes, "Roadway");
        CRoadway* roadway = m_roadways->GetRoadwayMap().Find(key);
        if (roadway == nullptr) {
            roadway = new CRoadway(m_roadways);
            roadway->SetName(key);
            m_roadways->GetRoadwayMap().SetAt(key, roadway);
        }
        m_roadway = roadway;
        roadway->ReadAttributes(attributes);
        break;
    }
    case kRoadCrossSects:
        // The alignment's own collection takes what the file says of it.
        if (IsReady(m_alignment)) {
            // Nothing is made here: the pointer borrows the alignment's collection and is cleared
            // again when the alignment ends.
            m_crossSects = m_alignment->GetCrossSects();
            m_crossSects->ReadAttributes(attributes);
        }
        break;
    case kRoadCrossSect:
        if (IsReady(m_crossSects) && m_crossSect == nullptr) {
            // The pointer Add returns becomes the current section, not the one passed in; surfaces
            // and point lists below do the same.
            m_crossSect = m_crossSects->Add(new CCrossSect(m_crossSects));
            m_crossSect->ReadAttributes(attributes);
        }
        break;
    case kRoadCrossSectSurf:
        if (IsReady(m_crossSect) && m_crossSectSurf == nullptr) {
            m_crossSectSurf = m_crossSect->AddSurface(new CCrossSectSurf(m_crossSect));
            m_crossSectSurf->ReadAttributes(attributes);
        }
        break;
    case kRoadPntList2D:
        // Needs an open section surface; the list is attached to it now and filled from the text
        // at the end tag.
        if (IsReady(m_crossSectSurf) && m_crossSectPntList == nullptr)
            m_crossSectPntList = m_crossSectSurf->AddPntList(new CPntList2D(m_crossSectSurf));
        break;
    default:
        // The tests below compare tag names, so without a name nothing more can be decided.
        if (name == nullptr)
            break;
        // Station equations are kept and written back; they do not move the
        // alignment's stations, which the read says.
        if (std::strcmp(name, "StaEquation") == 0) {
            if (IsReady(m_alignment)) {
                m_alignment->ReadStationEquation(attributes);
                // An alignment with three station equations is read three times but listed here
                // once.
                if (std::find(m_equationHolders.begin(), m_equationHolders.end(), m_alignment)
                    == m_equationHolders.end())
                    m_equationHolders.push_back(m_alignment);
            }
            break;
        }
        // A LandXML 1.2 design section surface is a section surface whose
        // points are CrossSectPnt elements.
        if (std::strcmp(name, "DesignCrossSectSurf") == 0) {
            if (IsReady(m_crossSect) && m_crossSectSurf == nullptr) {
                // It shares m_crossSectSurf with the ordinary section surface, so only one of
                // either kind can be open in a section.
                m_crossSectSurf = m_crossSect->AddSurface(new CCrossSectSurf(m_crossSect));
                m_crossSectSurf->ReadDesignAttributes(attributes);
                // The depth doubles as a flag: nonzero means a design surface is open, which lets
                // points and kept tags in until EndDesignSurface sets it to 0.
                m_designSurfaceDepth = m_openTypes.size();
            }
            break;
        }
        if (std::strcmp(name, "CrossSectPnt") == 0) {
            if (m_designSurfaceDepth != 0 && m_sectionPointDepth == 0) {
                m_sectionPointDepth = m_openTypes.size();
                // The text length so far marks where this point's own text begins, so that
                // EndSectionPoint can cut it out.
                m_sectionPointText = m_text.size();
                m_sectionPointAttributes.clear();
                // Names and values alternate up to a null. They are copied because the point is
                // only built at its end tag, after this call's attributes are gone.
                for (LandXmlAttributes a = attributes; a != nullptr && a[0] != nullptr && a[1] != nullptr; a += 2) {
                    m_sectionPointAttributes.emplace_back(a[0]);
                    m_sectionPointAttributes.emplace_back(a[1]);
                }
            }
            break;
        }
        // What a design section surface holds beside its points (a design
        // program's vertex names, a "Feature" of "Property" elements) is
        // kept as read and written back.
        if (m_designSurfaceDepth != 0 && m_sectionPointDepth == 0 && m_crossSectSurf != nullptr
            && (type == kTypeCount || !m_keptTagDepths.empty())) {
            // An element that has a table number and gets this far is kept as well when it stands
            // inside a kept one, so a kept element does not lose such children.
            m_crossSectSurf->KeepTagStart(name, attributes);
            // One depth is stacked for each open kept tag, which lets them nest.
            m_keptTagDepths.push_back(m_openTypes.size());
            break;
        }
        // A Project that matches the document's own stops here and is neither counted nor noted as
        // lost.
        if (type == kProjectTypeId && TakeProject(attributes))
            break;
        NotePassedOver(type, name);
        break;
    }
}

// Only compares and changes nothing. No document, no project collection or no name attribute gives
// false, and the element is then noted as passed over.
bool CLandXmlReader::TakeProject(LandXmlAttributes attributes)
{
    // The writer puts the document's Project (made at the project's load,
    // named after it) in every file it saves: one of that name is the
    // program's own, loses nothing at the next save and is no element
    // passed over. Another program's is.
    const CProjectCollection* projects = m_target != nullptr ? m_target->GetProjectCollection() : nullptr;
    const char* name = CLandXmlElement::FindAttributeValue("name", attributes);
    if (projects == nullptr || name == nullptr)
        return false;
    const CString text = CLandXmlElement::AttributeText(name);
    // Either the key or the project's own name is enough; an entry without a project can match by
    // its key alone.
    for (const auto& entry : *projects) {
        const CProject* project = entry.second;
        if (entry.first == text || (project != nullptr && project->HasName() && project->GetName() == text))
            return true;
    }
    return false;
}

void CLandXmlReader::NotePassedOver(int type, const char* name)
{
    // The elements the model has no place for: those outside the table
    // and those of it that make nothing (the root and the program's own
    // display elements aside).
    switch (type) {
    // The cases are bare type numbers and have to follow the element table; 50 is the same number
    // as kProjectTypeId.
    case 20: // IrregularLine
    case 27: // ZoneHinge
    case 29: // ZoneMaterial
    case 31: // ZoneCrossSectStructure
    case 50: // Project
    case 55: // Author
    case 56: // Contours
    case 57: // Boundaries
    case 58: // Breaklines
    case 59: // DataPoints
    case 60: // PointFiles
    case 61: // DXFObject
    case kTypeCount:
        break;
    default:
        return;
    }
    const CString what = CLandXmlElement::AttributeText(name);
    // Counted per tag name: three Author elements give one entry with the count 3, and the
    // document is told only at the first.
    for (auto& [known, count] : m_passedOver)
        if (known == what) {
            ++count;
            return;
        }
    m_passedOver.emplace_back(what, 1);
    m_target->NoteNotKept(what + " elements");
}

// Rebuilds the point from what its start tag stored, hands it to the open design surface and makes
// room for the next point.
void CLandXmlReader::EndSectionPoint()
{
    std::vector<const char*> attributes;
    for (const std::string& text : m_sectionPointAttributes)
        attributes.push_back(text.c_str());
    // The array has the same null-ended form as a start tag's attributes. Its pointers borrow from
    // the stored strings, which must not change before the call below.
    attributes.push_back(nullptr);
    // If m_text held 12 characters at the start tag and now holds 19, the point's text is the last
    // 7. This is a view into m_text, so it has to be used before the resize.
    const std::string_view text = std::string_view(m_text).substr(m_sectionPointText);
    if (m_crossSectSurf != nullptr)
        m_crossSectSurf->AddDesignPoint(attributes.data(), text);
    // Cuts the point's text off again, so the enclosing element does not see it as its own.
    m_text.resize(m_sectionPointText);
    m_sectionPointDepth = 0;
}

// Ends a design surface in place of the kRoadCrossSectSurf case and also resets the depth; left
// nonzero, later CrossSectPnt tags would still be taken as points.
void CLandXmlReader::EndDesignSurface()
{
    if (m_crossSectSurf != nullptr)
        m_crossSectSurf->OnEndElement();
    m_crossSectSurf = nullptr;
    m_designSurfaceDepth = 0;
}

// Has to run after the alignment's OnEndElement, as EndRoadElement does. An empty description
// means the element agrees and gives no line.
void CLandXmlReader::NoteDisagreeingElements(const CAlignment& alignment)
{
    const CCoordGeom* geometry = alignment.GetCoordGeom();
    // An alignment without geometry counts as zero elements, so the loop does not run.
    const int count = geometry != nullptr ? geometry->GetGeometry().GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        const CString what = alignment.DescribeElementDisagreement(i);
        if (what.IsEmpty())
            continue;
        const CGeomElement* element = geometry->GetGeometry().GetAt(i);
        // An element that is neither a spiral nor a curve is reported as a Line.
        const char* kind = dynamic_cast<const CSpiral*>(element) != nullptr ? "Spiral"
            : dynamic_cast<const CCurve*>(element) != nullptr                ? "Curve"
                                                                             : "Line";
        CString line;
        // Positions are printed from 1, so index 0 reads "element 1". The casts are needed because
        // Format takes variable arguments and %s expects a character pointer.
        line.Format("Alignment %s, element %d (%s): %s", static_cast<const char*>(alignment.GetName()), i + 1, kind,
            static_cast<const char*>(what));
        m_disagreements.push_back(line);
    }
}

// Called at each ProfAlign's end tag. The finished line is compared as a whole, so the same
// conflict is noted once even when a repeated name ends on the same object twice.
void CLandXmlReader::NoteProfileOutOfOrder(const CProfAlign& profile)
{
    const CString what = profile.DescribeStationConflict();
    if (what.IsEmpty())
        return;
    const CAlignment* alignment = profile.GetAlignment();
    const CString line = (alignment != nullptr ? "Alignment " + alignment->GetName() + ", " : CString())
        + "ProfAlign " + profile.GetName() + ": its stations are out of order: " + what;
    // A second vertical alignment of the name ends on the first one.
    if (std::find(m_disagreements.begin(), m_disagreements.end(), line) == m_disagreements.end())
        m_disagreements.push_back(line);
}

void CLandXmlReader::EndRoadElement(int type, std::string_view text)
{
    switch (type) {
    case kRoadAlignments:
        if (m_alignmentSet != nullptr)
            m_alignmentSet->OnEndElement();
        m_alignmentSet = nullptr;
        break;
    case kRoadAlignment:
        if (m_alignment != nullptr) {
            m_alignment->OnEndElement();
            // Elements are compared only after OnEndElement has closed the alignment.
            NoteDisagreeingElements(*m_alignment);
        }
        m_alignment = nullptr;
        // The collection belongs to the alignment just closed, so the pointer goes with it even if
        // no CrossSects end tag cleared it.
        m_crossSects = nullptr;
        break;
    case kRoadChain:
        if (m_chain != nullptr) {
            // Unlike the point lists, a chain's text is converted from UTF-8 to code page 1252
            // before it is used. Chains of a surface's SourceData sit in the same m_chain, and the
            // surface hooks have no end case for them.
            const std::string ids = Utf8ToCp1252KeptApart(text);
            m_chain->OnEndElement(ids);
        }
        m_chain = nullptr;
        break;
    case kRoadPlanFeatures:
        // Plan features and roadways have no closing step here; only the pointer is cleared, and
        // the objects stay in their maps.
        m_planFeatures = nullptr;
        break;
    case kRoadPlanFeature:
        m_planFeature = nullptr;
        break;
    case kRoadRoadways:
        m_roadways = nullptr;
        break;
    case kRoadRoadway:
        m_roadway = nullptr;
        break;
    case kRoadCrossSects:
        if (m_crossSects != nullptr)
            m_crossSects->OnEndElement();
        m_crossSects = nullptr;
        break;
    case kRoadCrossSect:
        // The pointer is null when the start tag was refused, so the end tag then does nothing.
        if (m_crossSect != nullptr)
            m_crossSect->OnEndElement();
        m_crossSect = nullptr;
        break;
    case kRoadCrossSectSurf:
        if (m_crossSectSurf != nullptr)
            m_crossSectSurf->OnEndElement();
        m_crossSectSurf = nullptr;
        break;
    case kRoadPntList2D:
        // Numbers only: the UTF-8 text is read as it stands.
        if (m_crossSectPntList != nullptr)
            m_crossSectPntList->ParseText(text);
        // Only the pointer is dropped; the filled list stays with its section surface, and the
        // next list can start.
        m_crossSectPntList = nullptr;
        break;
    default:
        break;
    }
}
