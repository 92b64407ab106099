// The reader's hooks for surface sets and their surfaces: the SourceData's
// chains and the Definition's TIN (Pnts with their "P", Faces with their
// "F"). A point without a usable id or position and a face that cannot
// name three distinct points are passed over; the read names, per surface,
// how many were, and how many faces name a point the surface lacks.
#include "model/CLandXmlReader.h"

#include "model/LandXmlReadUnits.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/TextCodec.h"
#include "roads/CChain.h"
#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"

#include <algorithm>
#include <cstring>

namespace {

enum : int {
    kSurfDefinition = 2,
    kSurfFace = 3,
    kSurfPoint = 4,
    kSurfFaces = 5,
    kSurfSet = 8,
    kSurfSurface = 9,
    kSurfPnts = 10,
    kSurfSourceData = 11,
    kSurfChain = 12,
};

} // namespace

// A TIN's points and faces are filed in arrays that would otherwise grow
// by copies: a million faces copied four or five times over, each copy in
// memory the process has not touched yet. Room is made once for as many as
// the rest of the file can hold at the shortest element's length (memory
// reserved but never written costs nothing), up to a bound.
size_t CLandXmlReader::ElementsTheRestCanHold(long shortestBytes) const
{
    constexpr long kMostReserved = 1L << 25;
    const long rest = std::max(0L, m_fileSize - m_filePosition);
    return static_cast<size_t>(std::min(rest / shortestBytes, kMostReserved));
}

void CLandXmlReader::StartSurfaceElement(int type, LandXmlAttributes attributes)
{
    switch (type) {
    case kSurfSet: {
        const CString key = XmlElementKey(attributes, "Surfaces");
        CSurfacesCollection* sets = m_target->GetSurfaceCollection();
        auto* set = dynamic_cast<CSurfaces*>(sets->Find(key));
        if (set == nullptr) {
            set = new CSurfaces(sets);
            sets->SetAt(key, set);
            sets->MarkLoaded();
        }
        m_surfaceSet = set;
        set->ReadAttributes(attributes);
        break;
    }
    case kSurfSurface: {
        m_surface = nullptr;
        if (m_surfaceSet == nullptr)
            break;
        const CString key = XmlElementKey(attributes, "Surface");
        auto& map = m_surfaceSet->GetSurfaceMap();
        CSurface* surface = map.Find(key);
        if (surface == nullptr) {
            surface = new CSurface(m_surfaceSet);
            map.SetAt(key, surface);
        } else if (!IsReady(surface)) {
            // Read before, its Definition dropped and asked for again: the
            // file is read once more for that Definition alone.
            if (IsReady(surface->GetDefinition())) {
                m_surface = surface;
                m_skippedTinPoints = 0;
                m_skippedFaces = 0;
                break;
            }
            // Read before (in this file or an earlier one): the second
            // surface of that name adds nothing and the first stays whole.
            if (m_surfaceNotesShown)
                m_surfaceNotes.push_back(key + ": a second surface of this name in one set was passed over");
            break;
        }
        m_surface = surface;
        m_skippedTinPoints = 0;
        m_skippedFaces = 0;
        surface->ReadAttributes(attributes);
        break;
    }
    case kSurfDefinition:
        if (m_surface != nullptr && (IsReady(m_surface) || IsReady(m_surface->GetDefinition()))
            && m_definition == nullptr) {
            CDefinition* definition = m_surface->GetDefinition();
            if (definition == nullptr) {
                definition = new CDefinition(m_surface);
                m_surface->SetDefinition(definition);
            }
            m_definition = definition;
            definition->ReadAttributes(attributes);
        }
        break;
    case kSurfPnts:
        if (IsReady(m_definition) && m_pnts == nullptr) {
            if (m_definition->GetPnts() == nullptr)
                m_definition->SetPnts(new CPnts(m_definition));
            m_pnts = m_definition->GetPnts();
            // "<P id="1">1 2</P>" is the shortest point the rest of the
            // file can hold.
            m_pnts->Reserve(ElementsTheRestCanHold(17));
        }
        break;
    case kSurfPoint: {
        const char* id = CLandXmlElement::FindAttributeValue("id", attributes);
        m_tinPointHasId = id != nullptr;
        m_tinPointId = id != nullptr ? id : "";
        break;
    }
    case kSurfFaces:
        if (IsReady(m_definition) && m_faces == nullptr) {
            m_faces = m_definition->FacesFor(XmlElementKey(attributes, LoadStr(27868, "faces")));
            // "<F>1 2 3</F>" is the shortest face.
            m_faces->Reserve(ElementsTheRestCanHold(14));
        }
        if (m_faces != nullptr && !m_faces->HasName()) {
            CString name;
            if (FindXmlAttribute(name, "name", attributes))
                m_faces->SetName(name);
        }
        break;
    case kSurfFace: {
        const char* invisible = CLandXmlElement::FindAttributeValue("i", attributes);
        m_tinFaceInvisible = invisible != nullptr && std::strcmp(invisible, "1") == 0 ? 1 : 0;
        break;
    }
    case kSurfSourceData:
        if (IsReady(m_surface) && m_sourceData == nullptr) {
            CSourceData* sourceData = m_surface->GetSourceData();
            if (sourceData == nullptr) {
                sourceData = new CSourceData(m_surface);
                m_surface->SetSourceData(sourceData);
            }
            m_sourceData = sourceData;
        }
        break;
    case kSurfChain:
        if (IsReady(m_sourceData) && m_chain == nullptr) {
            m_chain = new CChain(m_sourceData);
            m_chain->ReadAttributes(attributes);
            m_sourceData->AddChain(m_chain);
        }
        break;
    default:
        break;
    }
}

void CLandXmlReader::EndSurfaceElement(int type, std::string_view text)
{
    switch (type) {
    case kSurfSet:
        if (m_surfaceSet != nullptr)
            m_surfaceSet->OnEndElement();
        m_surfaceSet = nullptr;
        break;
    case kSurfSurface: {
        if (m_surface == nullptr)
            break;
        int missing = 0;
        if (CDefinition* definition = m_surface->GetDefinition())
            missing = definition->CountFacesWithMissingPoints();
        if (m_skippedTinPoints > 0 || m_skippedFaces > 0 || missing > 0) {
            CString note;
            note.Format("%s: %d point(s) without a usable id or position passed over, %d face(s) not naming three "
                        "or four distinct point ids passed over, %d face(s) naming a point the surface lacks",
                static_cast<const char*>(m_surface->GetName()), m_skippedTinPoints, m_skippedFaces, missing);
            if (m_surfaceNotesShown)
                m_surfaceNotes.push_back(note);
        }
        m_surface->OnEndElement();
        // Another shown surface holds the library name this surface's name
        // gives: it is kept apart under a name of its own, which the user
        // is told.
        if (m_surfaceNotesShown && m_surface->GetLibraryName() != CSurface::LibraryNameOf(m_surface->GetName())) {
            CString set;
            if (m_surfaceSet != nullptr)
                m_surfaceSet->GetDescription(set);
            m_renamedSurfaces.push_back(m_surface->GetName() + " (" + set + "): " + m_surface->GetLibraryName());
        }
        m_surface = nullptr;
        break;
    }
    case kSurfDefinition:
        if (m_definition != nullptr)
            m_definition->OnEndElement();
        m_definition = nullptr;
        break;
    case kSurfPnts:
        if (m_pnts != nullptr) {
            // A file in other units than the project's: its points converted
            // once they are all read, before the surface is built from them.
            if (const double linear = CurrentReadUnits().linear; linear != 1.0)
                m_pnts->ScaleCoordinates(linear);
            m_pnts->MarkLoaded();
            m_pnts = nullptr;
        }
        break;
    case kSurfPoint:
        if (m_pnts != nullptr && !m_pnts->ReadPoint(m_tinPointHasId ? m_tinPointId.c_str() : nullptr, text))
            ++m_skippedTinPoints;
        m_tinPointHasId = false;
        break;
    case kSurfFaces:
        if (m_faces != nullptr)
            m_faces->MarkLoaded();
        m_faces = nullptr;
        break;
    case kSurfFace:
        if (m_faces != nullptr && !m_faces->ReadFace(text, m_tinFaceInvisible))
            ++m_skippedFaces;
        m_tinFaceInvisible = 0;
        break;
    case kSurfSourceData:
        if (m_sourceData != nullptr)
            m_sourceData->OnEndElement();
        m_sourceData = nullptr;
        break;
    default:
        break;
    }
}
