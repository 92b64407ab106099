/*
 * Reads, holds and writes the LandXML surface elements. A set holds surfaces; a surface owns its
 * source data and its definition; a definition owns one point list and face lists filed by key,
 * and faces refer to points by id. On reading, ReadAttributes fills the fields and may make a
 * display segment, and OnEndElement then sets the loaded and displayed marks; writing walks down
 * the same tree through WriteXml. Sets are also made from a surface file or for the point
 * database, and those surfaces are left out of the XML. Each surface carries a library name,
 * derived from its own name, by which the surface library knows it.
 */
#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_values.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "platform/scene/Scene.h"
#include "roads/CChain.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "platform/base/WinTypes.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/lf_library.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// The position in this list is the number kept in a definition's surfType, for reading and writing
// alike. A new value goes at the end, and the count in the table below must grow with it.
const char* const kSurfaceTypeValues[] = { "null", "TIN", "grid" };
const LandXmlEnumTable kSurfaceTypeTable = { 3, kSurfaceTypeValues };

// The next white-space separated token of `text` from `pos`, or an empty
// view at the end.
inline std::string_view NextSurfaceToken(std::string_view text, size_t& pos)
{
    // From "  12 7" and position 0 the first call gives "12" and leaves the position at 4, the
    // next gives "7". The view points into the caller's text, which must outlive it.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (pos < text.size() && blank(text[pos]))
        ++pos;
    size_t start = pos;
    while (pos < text.size() && !blank(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

// A whole number from 0 to 2^31 - 1, the whole token: digits, with a minus
// sign before a zero alone. Read digit by digit: a TIN names millions.
inline bool ParseSurfaceId(std::string_view token, int32_t& id)
{
    const char* at = token.data();
    const char* const end = at + token.size();
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    if (at == end)
        return false;
    // The limit is tested after each digit, so the 64-bit value never passes ten times the limit
    // plus nine and cannot wrap, however long the token. "007" gives 7, "-0" gives 0, and "-"
    // alone or "2147483648" is refused with id left untouched.
    uint64_t value = 0;
    for (; at != end; ++at) {
        // A character below '0' wraps round to a very large unsigned number, so the single test
        // for more than 9 refuses characters on both sides of the digits.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
        if (digit > 9)
            return false;
        value = value * 10 + digit;
        if (value > 2147483647u)
            return false;
    }
    if (negative && value != 0)
        return false;
    id = static_cast<int32_t>(value);
    return true;
}

// The end of an element's reading: loaded when its load was asked for,
// displayed when its display was.
void MarkReadEnd(CLandXmlElement* element)
{
    if (element->IsLoadRequested())
        element->MarkLoaded();
    if (element->IsDisplayRequested())
        element->SetDisplayed();
}

void WriteSurfaceIdText(int32_t id, CLandXmlWriter& writer)
{
    // The longest 32-bit number has 11 characters with its sign, so the conversion always fits and
    // its error code needs no test.
    char text[16];
    auto result = std::to_chars(text, text + sizeof(text), id);
    writer.Write(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

} // namespace

int ParseSurfaceType(const char* text)
{
    return LookupEnumText(text, kSurfaceTypeTable);
}

void WriteSurfaceType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kSurfaceTypeTable, writer);
}

// ---- CPnts ----

CPnts::CPnts(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(10);
    SetFlags(kLoadRequested);
}

void CPnts::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Pnts>");
    // One point element writes each position's coordinates, as the point
    // types all write theirs.
    CTinPoint point;
    // Positions are stored in order of arrival; going through the sorted ids makes the output
    // order independent of it.
    for (uint32_t id : SortedIds()) {
        const Position& position = m_positions[SlotOf(id)];
        point.SetRawNorthing(position.northing);
        point.SetRawEasting(position.easting);
        point.SetRawElevation(position.elevation);
        writer.Write("<P id=\"");
        WriteSurfaceIdText(static_cast<int32_t>(id), writer);
        writer.Write("\">");
        point.WriteCoordinates(writer);
        writer.Write("</P>");
    }
    writer.Write("</Pnts>");
}

// Turns an id into an index shared by m_ids and m_positions, or kNoSlot. The table indexed by id
// is tried first and the map second: an id filed in the map stays there even when the table later
// grows past it, so an empty table entry does not yet mean that the point is absent.
uint32_t CPnts::SlotOf(uint32_t id) const
{
    if (id < m_slotOfId.size() && m_slotOfId[id] != kNoSlot)
        return m_slotOfId[id];
    if (m_slotOfSparseId.empty())
        return kNoSlot;
    auto it = m_slotOfSparseId.find(id);
    return it != m_slotOfSparseId.end() ? it->second : kNoSlot;
}

// An id that is already held gets the new position in its old slot, so a repeated id replaces the
// point and the ids stay unique. A new id is appended to both m_ids and m_positions, which must
// stay the same length because one slot indexes both.
void CPnts::Add(uint32_t id, double northing, double easting, double elevation)
{
    const Position position { northing, easting, elevation };
    if (const uint32_t slot = SlotOf(id); slot != kNoSlot) {
        m_positions[slot] = position;
        return;
    }
    const auto slot = static_cast<uint32_t>(m_ids.size());
    m_ids.push_back(id);
    m_positions.push_back(position);
    // Keeps the table's size in proportion to the number of points. The first point goes into the
    // table if its id is below 4 * (1 + 1024) = 4100; an id of 5000 would go to the map instead.
    // The limit rises by 4 with each new point, so long runs of ids stay in the table while a few
    // huge ones cannot blow it up.
    if (size_t(id) < 4 * (m_ids.size() + 1024)) {
        if (id >= m_slotOfId.size()) {
            // Grown within the room reserved for the points while it holds
            // the id, so that the table is not moved to new memory.
            size_t size = std::max(size_t(id) + 1, m_slotOfId.size() * 2);
            // With room for 1001 entries and 600 in use, id 600 asks for 1200 and gets 1001.
            if (id < m_slotOfId.capacity())
                size = std::min(size, m_slotOfId.capacity());
            // New entries must start as kNoSlot, since slot 0 is a real point.
            m_slotOfId.resize(size, kNoSlot);
        }
        m_slotOfId[id] = slot;
    } else {
        m_slotOfSparseId.emplace(id, slot);
    }
}

void CPnts::Reserve(size_t count)
{
    try {
        lf_reserve_huge(m_ids, count);
        lf_reserve_huge(m_positions, count);
        // Ids mostly run from 1 to about the count.
        lf_reserve_huge(m_slotOfId, count + 1);
    } catch (const std::exception&) {
        // Without the room the points are filed as they come.
    }
}

// The outputs are left untouched when the id is unknown. A point without an elevation is still
// found; the caller must then look at hasElevation before using elevation.
bool CPnts::Lookup(uint32_t id, double& northing, double& easting, double& elevation, bool& hasElevation) const
{
    const uint32_t slot = SlotOf(id);
    if (slot == kNoSlot)
        return false;
    LookupSlot(slot, northing, easting, elevation, hasElevation);
    return true;
}

// The slot is not checked here: it must come from SlotOf and not be kNoSlot. When the point has no
// valid elevation, the caller's elevation variable keeps its former value.
void CPnts::LookupSlot(uint32_t slot, double& northing, double& easting, double& elevation, bool& hasElevation) const
{
    const Position& position = m_positions[slot];
    northing = position.northing;
    easting = position.easting;
    hasElevation = cogo_is_valid(position.elevation) != 0;
    if (hasElevation)
        elevation = position.elevation;
}

std::vector<uint32_t> CPnts::SortedIds() const
{
    std::vector<uint32_t> ids;
    ids.reserve(m_ids.size());
    // Without map entries every id is an index of the table, so walking it gives the ids in rising
    // order with no sort. One id in the map is enough to need the sorted copy below, as the table
    // would miss it.
    if (m_slotOfSparseId.empty()) {
        for (size_t id = 0; id < m_slotOfId.size(); ++id)
            if (m_slotOfId[id] != kNoSlot)
                ids.push_back(static_cast<uint32_t>(id));
        return ids;
    }
    ids = m_ids;
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Files a point from its id and its text of northing, easting and optional elevation. Reading
// stops at the first token that is no number, so "100 200 x" gives a point without elevation,
// while "100 x 5" is refused for want of an easting. Tokens after the third are not looked at.
// Nothing is filed when false is returned.
bool CPnts::ReadPoint(const char* idText, std::string_view content)
{
    int32_t id = 0;
    if (idText == nullptr || !ParseSurfaceId(idText, id))
        return false;
    double values[3] { CCoordElement::kNoValue, CCoordElement::kNoValue, CCoordElement::kNoValue };
    int count = 0;
    size_t pos = 0;
    while (count < 3) {
        std::string_view token = NextSurfaceToken(content, pos);
        if (token.empty() || !ReadGeomNumberToken(token, &values[count]))
            break;
        ++count;
    }
    if (count < 2)
        return false;
    // The third value counts only if it was read in full; otherwise the no-value mark is filed,
    // whatever the failed read left in the array.
    Add(static_cast<uint32_t>(id), values[0], values[1], count == 3 ? values[2] : CCoordElement::kNoValue);
    return true;
}

void CPnts::ScaleCoordinates(double factor)
{
    // A coordinate without a valid value is passed through unscaled, because multiplying the mark
    // for "no value" could make it look like a real number.
    auto scaled = [factor](double value) { return cogo_is_valid(value) ? value * factor : value; };
    for (Position& position : m_positions) {
        position.northing = scaled(position.northing);
        position.easting = scaled(position.easting);
        position.elevation = scaled(position.elevation);
    }
}

// ---- CFaces ----

CFaces::CFaces(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(5);
    SetFlags(kLoadRequested);
}

void CFaces::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Faces");
    WriteGeomText("name", m_name, writer);
    writer.Write(">");
    for (const Face& face : m_faces) {
        // Only the value 1 is written as an attribute; any other value of invisible comes out as a
        // plain face.
        writer.Write(face.invisible == 1 ? "<F i=\"1\">" : "<F>");
        for (int i = 0; i < face.count; ++i) {
            if (i > 0)
                writer.Write(" ");
            WriteSurfaceIdText(face.ids[i], writer);
        }
        writer.Write("</F>");
    }
    writer.Write("</Faces>");
}

// Keeps at most four ids and drops the rest without notice. The ids are not checked for repeats or
// for existing points; ReadFace makes the first of these checks before it calls this.
void CFaces::AddFace(const int32_t* ids, int count, int invisible)
{
    Face face;
    face.invisible = invisible;
    face.count = std::min(count, 4);
    std::copy(ids, ids + face.count, face.ids);
    m_faces.push_back(face);
}

void CFaces::Reserve(size_t count)
{
    try {
        lf_reserve_huge(m_faces, count);
    } catch (const std::exception&) {
        // Without the room the faces are filed as they come.
    }
}

// Accepts three or four different ids and files nothing otherwise: "1 2 3" is taken, while "1 2",
// "1 2 2" and "1 2 3 4 5" are refused. Whether the points exist is not asked here, so faces may be
// read before their points; CountFacesWithMissingPoints can tell afterwards.
bool CFaces::ReadFace(std::string_view content, int invisible)
{
    int32_t ids[5] {};
    int count = 0;
    size_t pos = 0;
    for (;;) {
        std::string_view token = NextSurfaceToken(content, pos);
        if (token.empty())
            break;
        // The count is tested before the parse, so a fifth token ends the reading without being
        // stored.
        if (count == 4 || !ParseSurfaceId(token, ids[count]))
            return false;
        ++count;
    }
    if (count < 3)
        return false;
    // A face that names one point twice has no area.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (ids[i] == ids[j])
                return false;
    AddFace(ids, count, invisible);
    return true;
}

// ---- CDefinition ----

CDefinition::CDefinition(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(2);
    // With both requests set from the start, a definition gets a display segment in ReadAttributes
    // and both marks in OnEndElement, unless its flags are changed in between.
    SetFlags(kLoadRequested | kDisplayRequested);
}

CDefinition::~CDefinition()
{
    delete m_pnts;
}

void CDefinition::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Definition");
    WriteGeomEnum("surfType", m_surfType, WriteSurfaceType, writer);
    WriteGeomDouble("area2DSurf", m_area2D, writer);
    WriteGeomDouble("area3DSurf", m_area3D, writer);
    WriteGeomDouble("elevMax", m_elevMax, writer);
    WriteGeomDouble("elevMin", m_elevMin, writer);
    writer.Write(">");
    if (m_pnts != nullptr)
        m_pnts->WriteXml(writer);
    m_faces.WriteXml(writer);
    m_children.WriteXml(writer);
    writer.Write("</Definition>");
}

// Gives up the points and faces but keeps the attributes, such as areas and elevations, and the
// display segment. Clearing the loaded flag makes a second call return at once.
void CDefinition::Unload()
{
    if (!CLandXmlElement::IsLoaded())
        return;
    SetPnts(nullptr);
    m_faces.DeleteAll();
    SetFlags(GetFlags() & ~kLoaded);
}

// Takes ownership of the points and deletes those held before; null just drops them. Setting the
// same pointer again must return early, or the object would be deleted and then kept.
void CDefinition::SetPnts(CPnts* pnts)
{
    if (pnts == m_pnts)
        return;
    delete m_pnts;
    m_pnts = pnts;
    if (pnts != nullptr)
        pnts->SetParent(this);
}

// Gives the face list for a key and makes an empty one on first use, so faces that come in several
// parts under one key gather in one list. The definition keeps the list; callers must not delete
// it.
CFaces* CDefinition::FacesFor(const CString& key)
{
    CFaces* faces = m_faces.Find(key);
    if (faces == nullptr) {
        faces = new CFaces(this);
        m_faces.SetAt(key, faces);
    }
    return faces;
}

// Counts faces, not points: a face of 1 2 8 9 with both 8 and 9 absent adds one. With no point
// list at all, every face that names a point counts.
int CDefinition::CountFacesWithMissingPoints() const
{
    int missing = 0;
    for (const auto& entry : m_faces) {
        if (entry.second == nullptr)
            continue;
        for (const CFaces::Face& face : entry.second->GetFaces()) {
            for (int i = 0; i < face.count; ++i) {
                if (m_pnts == nullptr || !m_pnts->Contains(static_cast<uint32_t>(face.ids[i]))) {
                    ++missing;
                    break;
                }
            }
        }
    }
    return missing;
}

void CDefinition::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomEnum(attributes, "surfType", m_surfType, ParseSurfaceType);
    ReadGeomDouble(attributes, "area2DSurf", m_area2D);
    ReadGeomDouble(attributes, "area3DSurf", m_area3D);
    ReadGeomDouble(attributes, "elevMax", m_elevMax);
    ReadGeomDouble(attributes, "elevMin", m_elevMin);
    // A segment key of 0 stands for no segment, so an element that already has one does not get a
    // second.
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        CreateDisplaySegment("");
}

void CDefinition::OnEndElement()
{
    MarkReadEnd(this);
}

// ---- CSourceData ----

CSourceData::CSourceData(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(11);
}

CSourceData::~CSourceData()
{
    DeleteChains();
}

void CSourceData::DeleteChains()
{
    // The map only refers to the chains, while m_chains owns them. It is emptied first so that it
    // never names a deleted chain.
    m_chainMap.RemoveAll();
    for (CChain* chain : m_chains)
        delete chain;
    m_chains.clear();
}

void CSourceData::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<SourceData>");
    for (CChain* chain : m_chains)
        chain->WriteXml(writer);
    m_children.WriteXml(writer);
    writer.Write("</SourceData>");
}

// Unlike the definition's, this runs whether or not the element is marked loaded. The display
// segment itself stays, with its key, and only what is inside it is flushed, so it can be filled
// again.
void CSourceData::Unload()
{
    DeleteChains();
    // The segment is closed only if opening it succeeded, which keeps opens and closes paired.
    if (GetSegmentKey() != 0 && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        scene_flush_contents(".", "geometry,segments");
        scene_close_segment();
    }
    SetFlags(GetFlags() & ~kLoaded);
}

// Takes ownership of the chain. Chains without a name all go under the key "Chain", so the map
// cannot tell them apart; writing and deleting go through m_chains, which holds every one.
void CSourceData::AddChain(CChain* chain)
{
    chain->SetParent(this);
    m_chains.push_back(chain);
    m_chainMap.SetAt(chain->HasName() ? chain->GetName() : CString("Chain"), chain);
}

void CSourceData::OnEndElement()
{
    MarkReadEnd(this);
}

// ---- CSurface ----

CSurface::CSurface(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(9);
}

CSurface::~CSurface()
{
    // The application must not keep a surface that is gone.
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetCurrentSurface() == this)
        app->SetCurrentSurface(nullptr);
    // A surface that came from a surface file is left in the library when its element goes. The
    // library name is needed for the call, so it must still be the one the surface was loaded
    // under.
    if (m_libraryLoaded && m_sourceKind != kSourceSurfaceFile && !m_libraryName.IsEmpty())
        lf_delete_surface(m_libraryName);
    delete m_sourceData;
    delete m_definition;
}

void CSurface::WriteXml(CLandXmlWriter& writer)
{
    if (m_sourceKind != kSourceLandXml)
        return;
    writer.Write("<Surface");
    WriteGeomText("name", m_name, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("OID", m_oid, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    if (m_sourceData != nullptr)
        m_sourceData->WriteXml(writer);
    if (m_definition != nullptr)
        m_definition->WriteXml(writer);
    m_children.WriteXml(writer);
    writer.Write("</Surface>");
}

// Adds to the text instead of replacing it, so a caller that wants this description alone must
// pass an empty string.
void CSurface::GetDescription(CString& text)
{
    text += LoadStr(28121, "Surface: ") + m_name.value;
}

// Only the definition is unloaded; the source data and its chains stay.
void CSurface::Unload()
{
    if (m_definition != nullptr)
        m_definition->Unload();
}

// Takes ownership, as SetDefinition below does: the former object is deleted, null clears the
// member, and the same pointer again changes nothing.
void CSurface::SetSourceData(CSourceData* sourceData)
{
    if (sourceData == m_sourceData)
        return;
    delete m_sourceData;
    m_sourceData = sourceData;
    if (sourceData != nullptr)
        sourceData->SetParent(this);
}

void CSurface::SetDefinition(CDefinition* definition)
{
    if (definition == m_definition)
        return;
    delete m_definition;
    m_definition = definition;
    if (definition != nullptr)
        definition->SetParent(this);
}

// Drops dots and spaces, so "Site 1.2" becomes "Site12". Different names can thus end up alike, as
// "A.1" and "A 1" both give "A1", and a name made only of such characters gives an empty one.
CString CSurface::LibraryNameOf(const CString& name)
{
    std::string kept;
    for (char c : std::string_view(name.str()))
        if (c != '.' && c != ' ')
            kept += c;
    return CString(kept.c_str());
}

// Searches the surfaces of every set in the collection, not just one, and ignores case. Pass the
// surface being named as `except` so that it does not find itself, or null to leave none out. An
// empty name, or a collection of another type, finds nothing.
CSurface* CSurface::FindLibraryNameHolder(
    CLandXmlElement* collection, const CString& libraryName, const CSurface* except)
{
    auto* sets = dynamic_cast<CLandXmlMapElement<CLandXmlElement, true>*>(collection);
    if (sets == nullptr || libraryName.IsEmpty())
        return nullptr;
    for (const auto& entry : *sets)
        if (auto* set = dynamic_cast<CSurfaces*>(entry.second))
            for (const auto& held : set->GetSurfaceMap())
                if (held.second != nullptr && held.second != except
                    && held.second->GetLibraryName().CompareNoCase(libraryName) == 0)
                    return held.second;
    return nullptr;
}

// Starts again from the surface's own name and adds a number if that is taken, returning true only
// when a number was added. The surface must already have its set as parent, and the set its
// collection, or names held by other surfaces go unseen.
bool CSurface::MakeLibraryNameDistinct()
{
    const CString own = LibraryNameOf(m_name.value);
    CLandXmlElement* set = GetParent();
    CLandXmlElement* collection = set != nullptr ? set->GetParent() : nullptr;
    auto taken = [&](const CString& name) {
        SurfaceEntry entry;
        return FindLibraryNameHolder(collection, name, this) != nullptr
            || (theSurfaceManager.FindEntry(name, entry) && entry.kind == entry.lfbName);
    };
    m_libraryName = own;
    if (own.IsEmpty() || !taken(own))
        return false;
    // The library keeps names of at most 31 characters.
    constexpr size_t kLongest = 31;
    for (int number = 2;; ++number) {
        const std::string suffix = "_" + std::to_string(number);
        const std::string base(own.str());
        // The suffix is cut into the 31 characters, not added to them: a name of 31 keeps its
        // first 29 before "_2", and 28 before "_10". The base is taken afresh from the own name
        // each time, so a taken "Site12" tries "Site12_2" and then "Site12_3".
        const CString candidate((base.substr(0, kLongest - std::min(kLongest, suffix.size())) + suffix).c_str());
        if (!taken(candidate)) {
            m_libraryName = candidate;
            return true;
        }
    }
}

void CSurface::SetName(const CString& name)
{
    m_name.Set(name);
    m_libraryName = LibraryNameOf(name);
}

// An empty name leaves the present name and library name alone, but the segment is still made if
// there is none.
void CSurface::SetNameAndResetModes(const CString& name)
{
    if (!name.IsEmpty())
        SetName(name);
    if (GetSegmentKey() == 0)
        CreateDisplaySegment(name);
    // Every display mode off; only the text flag stays.
    SetFlags(GetFlags() & ~(kEdgesShown | kFacesShown | kMarkersShown | kLinesShown));
}

void CSurface::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomText(attributes, "OID", m_oid);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // The name was read straight into m_name without SetName, so the library name has to be
    // derived here, also for a surface that is not to be displayed.
    m_libraryName = LibraryNameOf(m_name.value);
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        SetNameAndResetModes(m_name.value);
}

void CSurface::OnEndElement()
{
    MarkReadEnd(this);
    // Registers the surface once, however often the end is reported. The name is made distinct
    // just before, because the library learns the surface by that name; changing it later would
    // break the link.
    if (m_registerAsXml && !m_registered) {
        MakeLibraryNameDistinct();
        lf_register_xml_surface(m_libraryName);
        if (GetSegmentKey() != 0 && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
            scene_set_user_options("landxml=on");
            scene_close_segment();
        }
        m_registered = true;
    }
}


// ---- CSurfaces ----

CSurfaces::CSurfaces(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(8);
}

CSurfaces::~CSurfaces() = default;

void CSurfaces::WriteXml(CLandXmlWriter& writer)
{
    // A set of surfaces that are no LandXML content (the point-database
    // surface, a surface file's) writes nothing: LandXML wants a Surface
    // in every Surfaces.
    bool anyWritten = !m_elements.IsEmpty() || !m_children.IsEmpty();
    for (const auto& entry : m_surfaces)
        if (entry.second != nullptr && entry.second->GetSourceKind() == CSurface::kSourceLandXml)
            anyWritten = true;
    if (!anyWritten)
        return;
    writer.Write("<Surfaces");
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    // A surface of another source writes nothing in its own WriteXml, so a mixed set comes out
    // with its LandXML surfaces only.
    m_surfaces.WriteXml(writer);
    m_elements.WriteXml(writer);
    m_children.WriteXml(writer);
    writer.Write("</Surfaces>");
}

void CSurfaces::GetDescription(CString& text)
{
    text += m_name.value;
}

// Makes the segment without asking whether one exists. The callers here use it on a new set or
// after finding the segment key to be 0.
void CSurfaces::SetNameAndShow(const CString& name)
{
    // A set read without a name stays without one.
    if (!name.IsEmpty())
        m_name.Set(name);
    CreateDisplaySegment(name);
    if (GetSegmentKey() != 0 && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        scene_set_selectability("off");
        scene_close_segment();
    }
    ShowEdges();
    ShowFaces();
}

// Finds or makes the "Point Database" surface in the set "User Surfaces", then registers it as the
// realtime surface and makes it current. Calling it again reuses both elements but still resets
// the library's surfaces and registers anew. The collection must not be null.
CSurface* CSurfaces::MakePointDatabaseSurface(CLandXmlMapElement<CLandXmlElement, true>* collection)
{
    // The sets are rebuilt: the manager's tree must not name the old ones.
    CSurfaceManagerDlg::ResetMadeTree();
    lf_reset_surfaces();
    const CString setName = CString("User Surfaces");
    auto* set = dynamic_cast<CSurfaces*>(collection->Find(setName));
    if (set == nullptr) {
        set = new CSurfaces(collection);
        set->SetNameAndShow(setName);
        set->MarkLoaded();
        collection->SetAt(setName, set);
    }
    const CString name = CString("Point Database");
    CSurface* surface = set->GetSurfaceMap().Find(name);
    if (surface == nullptr) {
        surface = new CSurface(set);
        surface->SetName(name);
        surface->MarkLoaded();
        surface->SetDisplayed();
        surface->SetVisible();
        surface->SetSourceKind(CSurface::kSourcePointDatabase);
        surface->SetRegisterAsXml(false);
        surface->SetNameAndResetModes(name);
        surface->ApplyVisibility();
        set->GetSurfaceMap().SetAt(name, surface);
        // The derived name is "PointDatabase", or a numbered one if that is taken. It must be
        // settled before the registration below, which uses it.
        surface->MakeLibraryNameDistinct();
    }
    lf_register_realtime_surface(surface->GetLibraryName());
    if (CKestrelwickApp* app = GetApp())
        app->SetCurrentSurface(surface);
    return surface;
}

// Goes by the source kind, not by the name, so a LandXML surface that happens to be called "Point
// Database" is not mistaken for it.
CSurface* CSurfaces::FindPointDatabaseSurface(CLandXmlMapElement<CLandXmlElement, true>* collection)
{
    if (collection == nullptr)
        return nullptr;
    for (const auto& entry : *collection)
        if (auto* set = dynamic_cast<CSurfaces*>(entry.second))
            for (const auto& held : set->m_surfaces)
                if (held.second != nullptr && held.second->GetSourceKind() == CSurface::kSourcePointDatabase)
                    return held.second;
    return nullptr;
}

// Returns the file's set, or null if the file gave nothing. The set is also returned when some or
// all of its surfaces were passed over below.
CSurfaces* CSurfaces::ImportSurfaceFile(CLandXmlMapElement<CLandXmlElement, true>* collection, const CString& path)
{
    const std::string full(path.str());
    const size_t slash = full.find_last_of("\\/");
    // The set is named after the file without its folder, "C:\jobs\site.lfb" giving "site.lfb".
    // Files of the same name in different folders therefore share one set.
    const CString setName(slash == std::string::npos ? full.c_str() : full.c_str() + slash + 1);
    auto* set = dynamic_cast<CSurfaces*>(collection->Find(setName));
    const bool made = set == nullptr;
    if (made) {
        set = new CSurfaces(collection);
        set->m_name.Set(setName);
        collection->SetAt(setName, set);
        set->SetNameAndShow(setName);
        set->MarkLoaded();
        set->SetDisplayed();
        set->SetVisible();
    }
    std::vector<CString> names;
    if (lf_read_lfb(path, names) == 0) {
        // The file's own message has been shown; surfaces imported before
        // are not lost to a file that cannot be read.
        if (made) {
            // Undoes only what this call made: the set leaves the collection first, then its
            // segment goes while the key can still be read, and the object last.
            collection->RemoveKey(setName);
            if (set->GetSegmentKey() != 0)
                scene_delete_by_key(set->GetSegmentKey());
            delete set;
        }
        return nullptr;
    }
    for (const CString& name : names) {
        if (name == "." || name.CompareNoCase("DOT") == 0)
            continue;
        // A name another file (or a LandXML file, or the point database)
        // brought first was refused by the manager with a message: this
        // file's surface of that name is not bound to the other one.
        SurfaceEntry entry;
        if (!theSurfaceManager.FindEntry(name, entry) || entry.kind != "lfb" || entry.file != path)
            continue;
        // The same file imported again: its surfaces are already here, maybe
        // shown and chosen for staking; they stay the ones held.
        if (set->m_surfaces.Find(name) != nullptr)
            continue;
        // The file's surface is read under its own name: a shown surface
        // that holds that name in the library would be replaced by it.
        if (CSurface* holder = CSurface::FindLibraryNameHolder(collection, name, nullptr)) {
            CLandXmlElement* holderSet = holder->GetParent();
            CString setText;
            if (holderSet != nullptr)
                holderSet->GetDescription(setText);
            const std::string text = lf_format("Unable to add surface %s\nfrom lfb file\n%s.\n\nThe surface %s of %s\n"
                                               "holds this name in the surface library.",
                static_cast<const char*>(name), static_cast<const char*>(path),
                static_cast<const char*>(holder->GetName()), static_cast<const char*>(setText));
            lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
            continue;
        }
        // The element is made only after all the checks, so a refused name leaves nothing to clean
        // up. Setting the source kind also keeps it out of the XML and keeps its destructor from
        // deleting the library's surface.
        auto* surface = new CSurface(set);
        surface->SetSourceKind(CSurface::kSourceSurfaceFile);
        surface->SetRegisterAsXml(false);
        surface->SetNameAndResetModes(name);
        surface->SetDisplayed();
        surface->SetVisible();
        set->m_surfaces.SetAt(name, surface);
    }
    return set;
}

// Deletes the LandXML surfaces from every set, with their segments and library entries, and then
// the sets this has emptied. Surfaces from files and the point database stay, as does a set that
// was empty before.
void CSurfaces::RemoveLandXmlSurfaces(CLandXmlMapElement<CLandXmlElement, true>* collection)
{
    CSurfaceManagerDlg::ResetMadeTree();
    std::vector<CString> emptied;
    for (const auto& entry : *collection) {
        auto* set = dynamic_cast<CSurfaces*>(entry.second);
        if (set == nullptr)
            continue;
        // The names are gathered first and removed in a second loop, because taking entries out of
        // the map while walking it would upset the walk. The emptied sets are put off until after
        // the outer loop for the same reason.
        std::vector<CString> gone;
        for (const auto& held : set->m_surfaces)
            if (held.second != nullptr && held.second->GetSourceKind() == CSurface::kSourceLandXml)
                gone.push_back(held.first);
        for (const CString& name : gone) {
            CSurface* surface = set->m_surfaces.Find(name);
            set->m_surfaces.RemoveKey(name);
            if (surface->GetSegmentKey() != 0)
                scene_delete_by_key(surface->GetSegmentKey());
            // The segment key and the library name are both read from the surface, so these two
            // calls must come before the delete.
            lf_delete_surface(surface->GetLibraryName());
            delete surface;
        }
        if (!gone.empty() && set->m_surfaces.IsEmpty())
            emptied.push_back(entry.first);
    }
    for (const CString& key : emptied) {
        CLandXmlElement* set = collection->Find(key);
        collection->RemoveKey(key);
        if (set->GetSegmentKey() != 0)
            scene_delete_by_key(set->GetSegmentKey());
        delete set;
    }
}

void CSurfaces::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        SetNameAndShow(m_name.value);
}

void CSurfaces::OnEndElement()
{
    MarkReadEnd(this);
}
