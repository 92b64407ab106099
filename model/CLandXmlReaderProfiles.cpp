// The reader's hooks for an alignment's profiles: each "Profile",
// "ProfAlign" and "ProfSurf" is filed under its name (a second one of a
// name continues or reuses the first), and the vertical elements go to the
// vertical alignment being read while it is not yet loaded.
#include "model/CLandXmlReader.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "roads/CAlignment.h"
#include "roads/CProfAlign.h"
#include "roads/CPntList2D.h"
#include "roads/CProfile.h"
#include "roads/VerticalElements.h"

#include <string>

namespace {

// Start hooks find or make the object a tag names, file it under its parent and keep it as the
// current one in a member pointer; tags nested in it attach to whatever those pointers hold. A
// profile hangs on the open alignment, vertical alignments and ground surfaces hang on the
// profile, and elements or point lists on those. A tag whose parent pointer is null is dropped, so
// refusing a Profile also drops what stands inside it. End hooks hand over the collected text, run
// the closing steps and clear the pointers.
enum : int {
    kProfilePntList = 32,
    kProfileElement = 37,
    kProfAlignElement = 38,
    kProfSurfElement = 39,
    kPviElement = 40,
    kParaCurveElement = 41,
    kUnsymParaCurveElement = 42,
    kCircCurveElement = 43,
};

// A new vertical element of the kind, reading its start tag.
template <class Element> CLandXmlElement* NewVerticalElement(CProfAlign* owner, LandXmlAttributes attributes)
{
    // The element is told its owner but is not yet in the owner's collection; the caller adds it
    // there.
    auto* element = new Element(owner);
    element->ReadAttributes(attributes);
    return element;
}

// The cast is unchecked, so the caller must first have matched the element's type id to the class
// named here.
template <class Element> void ReadVerticalText(CLandXmlElement* element, const std::string& text)
{
    static_cast<Element*>(element)->ReadContent(text.c_str());
}

} // namespace

void CLandXmlReader::StartProfileElement(int type, LandXmlAttributes attributes)
{
    switch (type) {
    case kProfileElement: {
        if (m_alignment == nullptr || m_alignment->GetFlags() == 0 || !m_alignment->IsLoadRequested()
            || m_alignment->IsLoaded())
            break;
        // Profiles for which no name is found share the fallback key, so two of them in one
        // alignment become one object.
        const CString key = XmlElementKey(attributes, LoadStr(27849, "Profile"));
        CProfileCollection& profiles = m_alignment->GetProfiles();
        CProfile* profile = profiles.Find(key);
        if (profile == nullptr) {
            // The key is not set as the profile's name here, which is why the dropped-alignment
            // message below asks HasName first.
            profile = new CProfile(&profiles);
            profiles.SetAt(key, profile);
            profiles.MarkLoaded();
        }
        m_profile = profile;
        // A continued profile reads the attributes of its later tags too, onto the same object.
        profile->ReadAttributes(attributes);
        break;
    }
    case kProfAlignElement: {
        if (m_profile == nullptr)
            break;
        const CString key = XmlElementKey(attributes, LoadStr(27850, "ProfAlign"));
        CProfAlignCollection& alignments = m_profile->GetProfAlignCollection();
        if (CProfAlign* existing = alignments.Find(key)) {
            // Its attributes and its elements are not read: the file's
            // first vertical alignment of the name stands.
            m_profAlign = existing;
            CString where = m_alignment != nullptr ? "Alignment " + m_alignment->GetName() + ", " : CString();
            // With alignment Main, an unnamed profile and key FG this gives "Alignment Main,
            // Profile (no name): ProfAlign FG".
            m_droppedProfAligns.push_back(
                where + "Profile " + (m_profile->HasName() ? m_profile->GetName() : CString("(no name)"))
                + ": ProfAlign " + key);
            break;
        }
        auto* alignment = new CProfAlign(&alignments);
        // Naming it by the key gives a vertical alignment without a name the fallback, which the
        // notes on it can then print.
        alignment->SetName(key);
        alignment->ReadAttributes(attributes);
        alignments.SetAt(key, alignment);
        m_profAlign = alignment;
        break;
    }
    case kProfSurfElement: {
        if (m_profile == nullptr)
            break;
        const CString key = XmlElementKey(attributes, LoadStr(27851, "ProfSurf"));
        CProfSurfCollection& surfaces = m_profile->GetProfSurfCollection();
        CProfSurf* surface = surfaces.Find(key);
        // Only a new surface reads its attributes; a later one of the same name just becomes
        // current, and its point list is taken if the surface is still ready.
        if (surface == nullptr) {
            surface = new CProfSurf(&surfaces);
            surface->ReadAttributes(attributes);
            surface->SetName(key);
            surfaces.SetAt(key, surface);
        }
        m_profSurf = surface;
        break;
    }
    // The road hooks use the same number 32 for a cross section's point list; each hook takes the
    // tag only under its own parent.
    case kProfilePntList:
        // The ground line's (station, elevation) pairs; the text is read
        // at the element's end.
        if (m_profSurf != nullptr && IsReady(m_profSurf) && m_profilePntList == nullptr) {
            m_profilePntList = new CPntList2D(m_profSurf);
            m_profSurf->GetPointLists().AddTail(m_profilePntList);
        }
        break;
    case kPviElement:
    case kParaCurveElement:
    case kUnsymParaCurveElement:
    case kCircCurveElement: {
        // While one vertical element is open a nested one is not started, and the IsReady test
        // keeps elements out of an alignment that takes no more.
        if (m_profAlign == nullptr || m_verticalElement != nullptr || !IsReady(m_profAlign))
            break;
        CLandXmlElement* element = nullptr;
        if (type == kPviElement)
            element = NewVerticalElement<CPVI>(m_profAlign, attributes);
        else if (type == kParaCurveElement)
            element = NewVerticalElement<CParaCurve>(m_profAlign, attributes);
        else if (type == kUnsymParaCurveElement)
            element = NewVerticalElement<CUnsymParaCurve>(m_profAlign, attributes);
        else
            element = NewVerticalElement<CCircCurve>(m_profAlign, attributes);
        // Adding at the tail keeps the file's order, and the element is filed before its text is
        // read at the end tag.
        m_profAlign->GetElementCollection().AddTail(element);
        m_verticalElement = element;
        break;
    }
    default:
        break;
    }
}

void CLandXmlReader::EndProfileElement(int type, std::string_view text)
{
    switch (type) {
    case kProfileElement:
        // The inner pointers go too, so nothing later can attach to a vertical alignment or
        // surface of a closed profile.
        m_profile = nullptr;
        m_profAlign = nullptr;
        m_profSurf = nullptr;
        break;
    case kProfAlignElement:
        if (m_profAlign != nullptr) {
            // The station check comes last, when the elements are all in. A reused alignment
            // passes here again, and NoteProfileOutOfOrder drops the repeated line.
            m_profAlign->OnEndElement();
            NoteProfileOutOfOrder(*m_profAlign);
        }
        m_profAlign = nullptr;
        break;
    case kProfSurfElement:
        m_profSurf = nullptr;
        break;
    case kProfilePntList:
        // Numbers only: the UTF-8 text is read as it stands.
        if (m_profilePntList != nullptr)
            m_profilePntList->ParseText(text);
        m_profilePntList = nullptr;
        break;
    case kPviElement:
    case kParaCurveElement:
    case kUnsymParaCurveElement:
    case kCircCurveElement: {
        // The type match protects the casts below: if a PVI (40) is open and the end tag is a
        // ParaCurve's (41), the PVI stays open for its own end.
        if (m_verticalElement == nullptr || m_verticalElement->GetTypeId() != type)
            break;
        // ReadContent takes a C string, and a string_view need not end in a null, hence the copy.
        const std::string content(text);
        if (type == kPviElement)
            ReadVerticalText<CPVI>(m_verticalElement, content);
        else if (type == kParaCurveElement)
            ReadVerticalText<CParaCurve>(m_verticalElement, content);
        else if (type == kUnsymParaCurveElement)
            ReadVerticalText<CUnsymParaCurve>(m_verticalElement, content);
        else
            ReadVerticalText<CCircCurve>(m_verticalElement, content);
        m_verticalElement = nullptr;
        break;
    }
    default:
        break;
    }
}
