#include "model/CLandXmlReader.h"

#include "foundation/LoadStr.h"
#include "foundation/ResourceLog.h"
#include "model/CApplication.h"
#include "model/CCgPoints.h"
#include "model/CImperial.h"
#include "model/CLandXmlDocument.h"
#include "model/CMetric.h"
#include "model/CParcels.h"
#include "model/CUnits.h"
#include "model/LandXmlReadUnits.h"
#include "model/LandXmlParseThread.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"
#include "platform/scene/SceneGeometry.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CGradeSurface.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roads/CSpiral.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/ProgressWindow.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

const char* const kElementNames[CLandXmlReader::kTypeCount] = {
    "Alignments",
    "Alignment",
    "Definition",
    "F",
    "P",
    "Faces",
    "CgPoint",
    "CgPoints",
    "Surfaces",
    "Surface",
    "Pnts",
    "SourceData",
    "Chain",
    "Start",
    "End",
    "Center",
    "PI",
    "Spiral",
    "Curve",
    "Line",
    "IrregularLine",
    "CoordGeom",
    "GradeModel",
    "GradeSurface",
    "Zones",
    "Zone",
    "ZoneWidth",
    "ZoneHinge",
    "ZoneSlope",
    "ZoneMaterial",
    "ZoneCutFill",
    "ZoneCrossSectStructure",
    "PntList2D",
    "PlanFeatures",
    "PlanFeature",
    "Roadways",
    "Roadway",
    "Profile",
    "ProfAlign",
    "ProfSurf",
    "PVI",
    "ParaCurve",
    "UnsymParaCurve",
    "CircCurve",
    "CrossSects",
    "CrossSect",
    "CrossSectSurf",
    "Parcels",
    "Parcel",
    "LandXML",
    "Project",
    "Units",
    "Imperial",
    "Metric",
    "Application",
    "Author",
    "Contours",
    "Boundaries",
    "Breaklines",
    "DataPoints",
    "PointFiles",
    "DXFObject",
    "Figures",
    "Figure",
    "Automap",
    "MapView",
    "CoordgeomCollection",
};

enum : int {
    kAlignments = 0,
    kAlignment = 1,
    kChain = 12,
    kPlanFeatures = 33,
    kPlanFeature = 34,
    kRoadways = 35,
    kRoadway = 36,
    kCgPoint = 6,
    kCgPoints = 7,
    kDefinition = 2,
    kTinFace = 3,
    kTinPoint = 4,
    kFaces = 5,
    kSurfaces = 8,
    kSurface = 9,
    kPnts = 10,
    kSourceData = 11,
    kStart = 13,
    kEnd = 14,
    kCenter = 15,
    kPI = 16,
    kSpiral = 17,
    kCurve = 18,
    kLine = 19,
    kCoordGeom = 21,
    kGradeModel = 22,
    kGradeSurface = 23,
    kZones = 24,
    kZone = 25,
    kZoneWidth = 26,
    kZoneSlope = 28,
    kZoneCutFill = 30,
    kParcels = 47,
    kParcel = 48,
    kLandXml = 49,
    kUnits = 51,
    kImperial = 52,
    kMetric = 53,
    kApplication = 54,
    kPntList2D = 32,
    kProfile = 37,
    kProfAlign = 38,
    kProfSurf = 39,
    kPvi = 40,
    kParaCurve = 41,
    kUnsymParaCurve = 42,
    kCircCurve = 43,
    kCrossSects = 44,
    kCrossSect = 45,
    kCrossSectSurf = 46,
};

// The text of the file's current element as the program's Windows-1252
// text (numbers, mostly plain ASCII, pass unchanged).
CString ContentText(std::string_view text);

// Elements whose character data is their value (coordinates, point lists,
// face vertices). Only their own text is kept: what stands in a child
// element, modelled or not, is no part of the parent's value.
bool ReadsContent(int type)
{
    switch (type) {
    case 3: // F
    case 4: // P
    case 6: // CgPoint
    case 12: // Chain
    case 13: // Start
    case 14: // End
    case 15: // Center
    case 16: // PI
    case 32: // PntList2D
    case 40: // PVI
    case 41: // ParaCurve
    case 42: // UnsymParaCurve
    case 43: // CircCurve
        return true;
    default:
        return false;
    }
}

// Whether the text is plain ASCII; eight bytes are looked at a time.
bool IsAscii(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ull) != 0)
            return false;
    }
    for (; p < end; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

CString ContentText(std::string_view text)
{
    // Kept apart as attribute values are, so that a save writes it back.
    return IsAscii(text) && text.find('&') == std::string_view::npos ? CString(text)
                                                                     : CString(Utf8ToCp1252KeptApart(text));
}

// The text kept apart in Windows-1252 (Utf8ToCp1252KeptApart), so that two
// names that differ only in characters it lacks stay two names. Empty when
// Windows-1252 holds the whole text as it stands.
std::string KeepApartInCp1252(const char* utf8)
{
    return NeedsKeepingApart(utf8) ? Utf8ToCp1252KeptApart(utf8) : std::string();
}

// At most this many names are listed one by one in a message.
constexpr size_t kNamedInMessage = 50;

// The files begun to parse (ParsesBegun); a reader may run on any thread.
std::atomic<long> g_parsesBegun { 0 };

// One message: the text and the names under it (the first kNamedInMessage
// of them); nothing when there are none.
void ShowNamedList(const char* text, const std::vector<CString>& names)
{
    if (names.empty())
        return;
    CString message = text;
    for (size_t i = 0; i < names.size() && i < kNamedInMessage; ++i)
        message += "\n" + names[i];
    if (names.size() > kNamedInMessage) {
        CString more;
        more.Format("\n... and %d more.", static_cast<int>(names.size() - kNamedInMessage));
        message += more;
    }
    CMessageDlg(LoadStr(27845, "Import LandXML")).ShowOk(message);
}

} // namespace

int FindXmlAttribute(CString& value, const char* name, LandXmlAttributes attributes)
{
    return CLandXmlElement::GetAttribute(value, name, attributes) ? 1 : 0;
}

CLandXmlReader::CLandXmlReader() = default;

CLandXmlReader::~CLandXmlReader()
{
    // Points are never left without an owner, even when reading was cut
    // short.
    FilePendingPoints();
}

int CLandXmlReader::LookupElementType(const char* name)
{
    if (name == nullptr)
        return kTypeCount;
    static const auto lengths = [] {
        std::array<size_t, kTypeCount> table {};
        for (int i = 0; i < kTypeCount; ++i)
            table[static_cast<size_t>(i)] = std::strlen(kElementNames[i]);
        return table;
    }();
    size_t length = std::strlen(name);
    for (int i = 0; i < kTypeCount; ++i) {
        if (lengths[static_cast<size_t>(i)] != length)
            continue;
        // Files mostly spell the names as the table does.
        if (std::memcmp(kElementNames[i], name, length) == 0 || strcasecmp(kElementNames[i], name) == 0)
            return i;
    }
    return kTypeCount;
}

long CLandXmlReader::ParsesBegun()
{
    return g_parsesBegun.load(std::memory_order_relaxed);
}

const char* CLandXmlReader::GetElementName(int typeId)
{
    if (typeId < 0 || typeId >= kTypeCount)
        return nullptr;
    return kElementNames[typeId];
}

int CLandXmlReader::ReadFile(const CString& path, CLandXmlDocument* target)
{
    m_target = target;
    m_path = path;
    m_errorText.Empty();
    m_refusal.Empty();
    m_renamedPoints.clear();
    m_readAlignments.clear();
    m_renamedAlignments.clear();
    m_incompleteHolders.clear();
    m_unlocatedSpirals.clear();
    m_disagreements.clear();
    m_droppedProfAligns.clear();
    m_surfaceNotes.clear();
    m_renamedSurfaces.clear();
    m_templateNotes.clear();
    m_equationHolders.clear();
    m_unitsNote.Empty();
    m_passedOver.clear();
    m_designSurfaceDepth = 0;
    m_sectionPointDepth = 0;
    m_keptTagDepths.clear();
    m_unitsDeclared = false;
    m_rootSeen = false;
    // Nothing is converted before the file's Units element says from what.
    ScopedReadUnits readUnits { LandXmlReadUnits() };
    FILE* file = target != nullptr ? std::fopen(OsPath(path).c_str(), "rb") : nullptr;
    struct stat status {};
    if (file == nullptr || ::fstat(fileno(file), &status) != 0) {
        if (file != nullptr)
            std::fclose(file);
        CString text;
        text.Format(LoadFormatStr(27846, "Could not find/open LandXML file %s."), static_cast<const char*>(path));
        CMessageDlg(LoadStr(27845, "Import LandXML")).ShowOk(text);
        return 0;
    }

    g_parsesBegun.fetch_add(1, std::memory_order_relaxed);
    m_fileSize = static_cast<long>(status.st_size);
    m_filePosition = 0;
    m_eventLine = 1;
    // A large file is read from the system in large pieces: the parser is
    // fed a chunk at a time, and a system call for each would cost more
    // than the copy out of the file's buffer.
    std::unique_ptr<char[]> fileBuffer;
    if (UsesParseThread(m_fileSize)) {
        constexpr size_t kFileBufferBytes = size_t(1) << 20;
        fileBuffer = std::make_unique<char[]>(kFileBufferBytes);
        std::setvbuf(file, fileBuffer.get(), _IOFBF, kFileBufferBytes);
    }

    int result = 1;
    try {
        // The Cancel button does not stop the read: the elements read so
        // far would be a part of the file that looks whole.
        CProgressWindow progress(AfxGetMainWnd(), LoadStr(27847, "Loading LandXML"), 0, 1);
        progress.SetRange(0, 100, 1);
        m_progress = &progress;
        m_progressStep = m_fileSize / 100;
        m_progressThreshold = m_fileSize - m_progressStep;

        LandXmlFeedResult fed;
        if (UsesParseThread(m_fileSize)) {
            // The parse runs on a thread of its own, ahead of the model
            // being built here from its events.
            LandXmlParseThread parseThread(file);
            m_parseThread = &parseThread;
            fed = parseThread.Replay(
                { this, OnStartElement, OnEndElement, OnCharacterData, &m_eventLine, &m_filePosition });
            m_parseThread = nullptr;
        } else {
            m_parser = CreateLandXmlParser(this, OnStartElement, OnEndElement, OnCharacterData);
            if (m_parser == nullptr) {
                m_progress = nullptr;
                std::fclose(file);
                return 0;
            }
            fed = FeedLandXmlParser(
                m_parser, file,
                [](void* reader, size_t count) {
                    static_cast<CLandXmlReader*>(reader)->m_filePosition += static_cast<long>(count);
                },
                this);
            XML_ParserFree(static_cast<XML_Parser>(m_parser));
            m_parser = nullptr;
        }
        if (fed.status == LandXmlFeedResult::Status::kParseError) {
            if (m_refusal.IsEmpty()) {
                m_errorText.Format(LoadFormatStr(27848, "%s at line %d\n"), fed.message.c_str(), fed.line);
                m_errorText.TrimRight("\n");
            }
            result = 0;
        } else if (fed.status == LandXmlFeedResult::Status::kTagTooLong) {
            CString text;
            text.Format("The LandXML file %s was not read: the tag at line %d is longer than %d MB.",
                static_cast<const char*>(path), fed.line, static_cast<int>(kMaxValueBytes >> 20));
            Refuse(text);
        }
        // A refusal stops the parser; on its own thread it may have read to
        // the end before the event that was refused was replayed.
        if (!m_refusal.IsEmpty())
            result = 0;
        m_progress = nullptr;
    } catch (...) {
        m_progress = nullptr;
        m_parseThread = nullptr;
        if (m_parser != nullptr)
            XML_ParserFree(static_cast<XML_Parser>(m_parser));
        m_parser = nullptr;
        std::fclose(file);
        throw;
    }
    if (!m_refusal.IsEmpty())
        m_errorText = m_refusal;
    if (!m_errorText.IsEmpty())
        CResourceLog::SetSource(__FILE__, __LINE__)->Write(3, m_errorText);
    std::fclose(file);
    // The points read before an error stay, filed as any others.
    FinishRead();

    if (!m_refusal.IsEmpty())
        CMessageDlg(LoadStr(27845, "Import LandXML")).ShowOk(m_refusal);
    // A file read again only for a dropped surface Definition said these
    // when it was first read.
    if (!m_surfaceNotesShown) {
        m_unitsNote.Empty();
        m_passedOver.clear();
    }
    if (!m_importNotesShown)
        return result;
    if (!m_unitsNote.IsEmpty())
        CMessageDlg(LoadStr(27845, "Import LandXML"))
            .ShowOk("The file's units are not the project's. Converted on reading: " + m_unitsNote + ".");
    ShowNamedList("A line, curve or spiral without its Start, End or PI point is kept as read and locates "
                  "nothing. It is held by:",
        m_incompleteHolders);
    ShowNamedList("These spirals are kept as read but locate nothing: no station is placed on them, and "
                  "staking there says why.",
        m_unlocatedSpirals);
    ShowNamedList("These design elements disagree with themselves. They are kept as read; stations follow their "
                  "lengths and staking on them says so:",
        m_disagreements);
    ShowNamedList("Windows-1252 cannot hold every character of these point names; each point is kept "
                  "under the name shown, with the characters it lacks written as &#x...;:",
        m_renamedPoints);
    ShowNamedList("Each alignment of the file is a road of its own; these are kept under another name than the "
                  "file gives them:",
        m_renamedAlignments);
    ShowNamedList("A second vertical alignment (ProfAlign) of the same name in one profile adds nothing; "
                  "these were dropped:",
        m_droppedProfAligns);
    ShowNamedList("Some surface content could not be used and was passed over or is incomplete:", m_surfaceNotes);
    ShowNamedList("These surfaces have names that another surface shown has in the surface library (names "
                  "that differ only in case, blanks or dots are one there); each is kept apart under the "
                  "library name given:",
        m_renamedSurfaces);
    ShowNamedList("Template elements that stood outside the element that holds them (a Zones outside a "
                  "GradeSurface, a Zone outside a Zones, ...) were dropped:",
        m_templateNotes);
    ShowStationEquationNote();
    std::vector<CString> passedOver;
    for (const auto& [name, count] : m_passedOver) {
        CString line;
        line.Format("%s (%d)", static_cast<const char*>(name), count);
        passedOver.push_back(line);
    }
    ShowNamedList("These elements of the file have no place in the project; they are passed over and a save does "
                  "not write them:",
        passedOver);
    return result;
}

void CLandXmlReader::ShowStationEquationNote() const
{
    if (m_equationHolders.empty())
        return;
    std::vector<CString> lines;
    for (const CAlignment* alignment : m_equationHolders)
        lines.push_back("Alignment " + alignment->GetName() + ": " + alignment->DescribeFileStationEquations());
    ShowNamedList("Station equations are kept in the file but not applied: a station on these alignments is "
                  "its start station plus the distance along (an internal station), in staking too. Type "
                  "stations after an equation as internal stations:",
        lines);
}

void CLandXmlReader::InferDirectionUnit(CLine& line)
{
    // A file without Units says nothing of its angles; its first line with
    // a direction and both ends does, when the direction is their azimuth
    // in one of the units a file may use.
    if (!line.HasDir() || line.GetStart() == nullptr || line.GetEnd() == nullptr)
        return;
    const double dir = line.GetDir();
    const double azimuth = std::atan2(line.GetEnd()->GetEasting() - line.GetStart()->GetEasting(),
                               line.GetEnd()->GetNorthing() - line.GetStart()->GetNorthing())
        * 180.0 / M_PI;
    if (!std::isfinite(dir) || !std::isfinite(azimuth)
        || std::hypot(line.GetEnd()->GetEasting() - line.GetStart()->GetEasting(),
               line.GetEnd()->GetNorthing() - line.GetStart()->GetNorthing())
            < 1e-6)
        return;
    m_unitsDeclared = true;
    constexpr int kUnits[] = { 3, 1, 2 }; // decimal degrees, radians, grads
    for (int unit : kUnits) {
        double difference = std::fmod(std::fabs(LandXmlReadUnits::ToDegrees(dir, unit) - azimuth), 360.0);
        difference = std::min(difference, 360.0 - difference);
        if (difference < 1e-6 * 360.0) {
            if (unit == 3)
                return;
            LandXmlReadUnits units = CurrentReadUnits();
            units.angular = unit;
            units.direction = unit;
            ScopedReadUnits::Set(units);
            m_unitsNote = CString("the file has no Units; its lines' directions are in ")
                + (unit == 1 ? "radians" : "grads") + ", and its angles and directions were taken so and "
                                                    "converted to decimal degrees";
            return;
        }
    }
}

bool CLandXmlReader::TakeFileUnits(CLandXmlElement* unitSystem)
{
    m_unitsDeclared = true;
    // The file's own Units become the document's only while it is not
    // loaded; otherwise the project's units win and the file's values are
    // converted into them.
    const bool adopted = m_units != nullptr;
    CString note;
    ScopedReadUnits::Set(FileReadUnits(unitSystem, adopted, note));
    if (!note.IsEmpty())
        m_unitsNote = note;
    if (!adopted) {
        delete unitSystem;
        return false;
    }
    m_units->SetUnitSystem(unitSystem);
    return true;
}

void CLandXmlReader::FinishRead()
{
    FilePendingPoints();
    if (m_cgPoints != nullptr)
        m_cgPoints->CloseReadDisplay();
    m_cgPoints = nullptr;
    m_cgPoint = nullptr;
    m_units = nullptr;
    m_imperial = nullptr;
    m_metric = nullptr;
    m_parcels = nullptr;
    m_parcel = nullptr;
    m_center = nullptr;
    m_coordGeom = nullptr;
    m_line = nullptr;
    m_curve = nullptr;
    m_spiral = nullptr;
    m_start = nullptr;
    m_end = nullptr;
    m_pi = nullptr;
    m_alignmentSet = nullptr;
    m_alignment = nullptr;
    m_chain = nullptr;
    m_planFeatures = nullptr;
    m_planFeature = nullptr;
    m_roadways = nullptr;
    m_roadway = nullptr;
    m_profile = nullptr;
    m_profAlign = nullptr;
    m_profSurf = nullptr;
    m_verticalElement = nullptr;
    m_surfaceSet = nullptr;
    m_surface = nullptr;
    m_definition = nullptr;
    m_pnts = nullptr;
    m_faces = nullptr;
    m_sourceData = nullptr;
    m_gradeModel = nullptr;
    m_gradeSurface = nullptr;
    m_zones = nullptr;
    m_zone = nullptr;
    m_openTypes.clear();
    m_textStarts.clear();
    m_text.clear();
    m_designSurfaceDepth = 0;
    m_sectionPointDepth = 0;
    m_keptTagDepths.clear();
}

void CLandXmlReader::Refuse(const CString& text)
{
    if (m_refusal.IsEmpty())
        m_refusal = text;
    if (m_parser != nullptr)
        XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
    if (m_parseThread != nullptr)
        m_parseThread->Stop();
}

int CLandXmlReader::CurrentLine() const
{
    // The parser thread's events carry the line they were found on.
    return m_parser != nullptr ? static_cast<int>(XML_GetCurrentLineNumber(static_cast<XML_Parser>(m_parser)))
                               : m_eventLine;
}

bool CLandXmlReader::UsesParseThread(long fileSize)
{
    // Tests make every read take one way or the other, so that both are
    // read with the same files.
    const char* forced = std::getenv("KW_LANDXML_PARSE_THREAD");
    if (forced != nullptr && *forced != 0)
        return *forced == '1';
    return fileSize >= kParseThreadMinBytes;
}

void CLandXmlReader::UpdateProgress()
{
    if (m_progress == nullptr)
        return;
    // The file's position, counted as it is read (asking the file costs a
    // system call at every tag).
    if (m_fileSize - m_filePosition >= m_progressThreshold)
        return;
    m_progress->StepIt();
    m_progress->PumpMessages(0);
    m_progressThreshold -= m_progressStep;
    // The warning only; the read goes on.
    if (CKestrelwickApp* app = GetApp())
        app->CheckFreeMemory(1024.0, 1);
}

void CLandXmlReader::SetProgressMessage(const char* text)
{
    if (m_progress != nullptr)
        m_progress->SetMessage("%s", text);
}

bool CLandXmlReader::InGeometryElement() const
{
    return m_line != nullptr || m_curve != nullptr || m_spiral != nullptr;
}

void CLandXmlReader::NoteIncompleteElement(const CLandXmlElement* element)
{
    // The element's coordinate geometry belongs to a parcel (or, with the
    // road model, to an alignment): the holder the user knows by name.
    CString name = "CoordGeom";
    for (const CLandXmlElement* holder = element->GetParent(); holder != nullptr; holder = holder->GetParent()) {
        if (const auto* parcel = dynamic_cast<const CParcel*>(holder)) {
            name = "Parcel " + parcel->GetName();
            break;
        }
        if (const auto* alignment = dynamic_cast<const CAlignment*>(holder)) {
            name = "Alignment " + alignment->GetName();
            break;
        }
    }
    for (const CString& known : m_incompleteHolders)
        if (known == name)
            return;
    m_incompleteHolders.push_back(name);
}

void CLandXmlReader::NoteUnlocatedSpiral(const CSpiral& spiral)
{
    const CString reason = spiral.WhyLocatesNothing();
    if (reason.IsEmpty())
        return;
    CString holder = "CoordGeom";
    for (const CLandXmlElement* up = spiral.GetParent(); up != nullptr; up = up->GetParent())
        if (const auto* alignment = dynamic_cast<const CAlignment*>(up)) {
            holder = "Alignment " + alignment->GetName();
            break;
        }
    CString where;
    const auto* geometry = dynamic_cast<const CCoordGeom*>(spiral.GetParent());
    const int index = geometry != nullptr ? geometry->GetGeometry().IndexOf(&spiral) : -1;
    if (index >= 0)
        where.Format(", element %d", index + 1);
    if (spiral.HasName())
        where += ", \"" + spiral.GetName() + "\"";
    m_unlocatedSpirals.push_back(holder + where + ": " + reason);
}

void CLandXmlReader::NamePoint(CCgPoint* point, const char* utf8Name)
{
    const std::string kept = KeepApartInCp1252(utf8Name);
    if (kept.empty())
        return;
    point->SetName(CString(kept));
    m_renamedPoints.push_back(CString(kept));
}

CString CLandXmlReader::AlignmentName(const CAlignments* set, LandXmlAttributes attributes)
{
    const char* utf8 = CLandXmlElement::FindAttributeValue("name", attributes);
    const std::string kept = utf8 != nullptr ? KeepApartInCp1252(utf8) : std::string();
    const CString name = kept.empty() ? XmlElementKey(attributes, "") : CString(kept);
    CString key = name;
    for (int n = 2;; ++n) {
        // An alignment of the name from an earlier read of the file (read
        // again for what it dropped) is this one, filled again.
        const CAlignment* held = set->Find(key);
        if (held == nullptr
            || std::find(m_readAlignments.begin(), m_readAlignments.end(), held) == m_readAlignments.end())
            break;
        key.Format("%s (%d)", static_cast<const char*>(name), n);
    }
    CString where;
    where.Format("Alignments \"%s\", line %d: ", static_cast<const char*>(set->GetName()), CurrentLine());
    if (key != name)
        m_renamedAlignments.push_back(where + "a second alignment \"" + name + "\" is kept as \"" + key + "\"");
    else if (!kept.empty())
        m_renamedAlignments.push_back(where + "\"" + key
            + "\" (Windows-1252 cannot hold every character of the name; those it lacks are written as &#x...;)");
    return key;
}

void CLandXmlReader::OnStartElement(void* userData, const char* name, const char** attributes)
{
    static_cast<CLandXmlReader*>(userData)->StartElement(name, attributes);
}

void CLandXmlReader::OnEndElement(void* userData, const char*)
{
    static_cast<CLandXmlReader*>(userData)->EndElement();
}

void CLandXmlReader::OnCharacterData(void* userData, const char* text, int length)
{
    auto* reader = static_cast<CLandXmlReader*>(userData);
    if (reader->m_openTypes.empty()
        || (!ReadsContent(reader->m_openTypes.back()) && reader->m_sectionPointDepth != reader->m_openTypes.size())
        || !reader->m_refusal.IsEmpty())
        return;
    if (reader->m_text.size() + static_cast<size_t>(length) > kMaxValueBytes) {
        CString message;
        message.Format("The LandXML file %s was not read: the text of the %s element at line %d is longer than "
                       "%d MB.",
            static_cast<const char*>(reader->m_path), GetElementName(reader->m_openTypes.back()),
            reader->CurrentLine(),
            static_cast<int>(kMaxValueBytes >> 20));
        reader->Refuse(message);
        return;
    }
    reader->m_text.append(text, static_cast<size_t>(length));
}

bool CLandXmlReader::IsReady(const CLandXmlElement* element) const
{
    return element != nullptr && element->IsLoadRequested() && !element->IsLoaded();
}

void CLandXmlReader::FilePendingPoints()
{
    if (m_pendingPoints.empty())
        return;
    // Pending points belong to the set they were read in, which is still
    // the current one: a set's points are filed before another set starts.
    // Each is filed under the name its element gave it (nothing renames a
    // point while the file is read); a later point of the same name
    // replaces an earlier one.
    m_cgPoints->GetPointMap().SetAll(m_pendingPoints.data(), m_pendingNames.data(), m_pendingPoints.size());
    m_pendingPoints.clear();
    m_pendingNames.clear();
}

void CLandXmlReader::StartElement(const char* name, LandXmlAttributes attributes)
{
    if (!m_refusal.IsEmpty())
        return;
    m_currentType = LookupElementType(name);
    if (!m_rootSeen) {
        m_rootSeen = true;
        // Another kind of XML file would read as an empty LandXML file.
        if (m_currentType != kLandXml) {
            CString rootName = CLandXmlElement::AttributeText(name);
            if (rootName.GetLength() > 64)
                rootName = rootName.Left(64) + "...";
            CString text;
            text.Format("%s is not a LandXML file: its root element is %s, not LandXML.",
                static_cast<const char*>(m_path), static_cast<const char*>(rootName));
            Refuse(text);
            return;
        }
    }
    m_openTypes.push_back(static_cast<uint8_t>(m_currentType));
    if (ReadsContent(m_currentType))
        m_textStarts.push_back(m_text.size());
    UpdateProgress();

    switch (m_currentType) {
    case kCgPoint:
        ++m_cgPointCount;
        if (m_cgPoints != nullptr && IsReady(m_cgPoints)) {
            // A point without a name is passed over.
            const char* pointName = CLandXmlElement::FindAttributeValue("name", attributes);
            if (pointName == nullptr)
                break;
            auto* point = new CCgPoint(m_cgPoints);
            m_pendingPoints.push_back(point);
            m_cgPoint = point;
            point->ReadAttributes(attributes);
            NamePoint(point, pointName);
            m_pendingNames.push_back(point->GetName());
        }
        break;
    case kCgPoints: {
        SetProgressMessage(LoadStr(27865, "CgPoint Data"));
        CString key;
        if (!FindXmlAttribute(key, "name", attributes))
            key = LoadStr(27866, "CgPoints");
        // The points of a set that is still open go to it first, and its
        // map segment is closed.
        FilePendingPoints();
        if (m_cgPoints != nullptr)
            m_cgPoints->CloseReadDisplay();
        CCgPointsCollection* collection = m_target->GetCgPointsCollection();
        CCgPoints* points = collection->Find(key);
        if (points == nullptr) {
            points = new CCgPoints(collection);
            collection->SetAt(key, points);
        }
        m_cgPoints = points;
        points->ReadAttributes(attributes);
        m_cgPointCount = 0;
        // The set's points are drawn as they are read, one marker each: the
        // scene makes room once for as many as the rest of the file can
        // hold at a short point's length, instead of growing by copies.
        if (points->IsReadDisplayOpen()) {
            constexpr long kShortPointBytes = 64;
            constexpr long kMostReserved = 1L << 22;
            scene_reserve_items(static_cast<int>(std::min((m_fileSize - m_filePosition) / kShortPointBytes, kMostReserved)));
        }
        break;
    }
    case kUnits:
        // The project's own units win over a file's once the document is
        // loaded.
        if (!m_target->IsLoaded()) {
            m_units = new CUnits();
            m_target->GetUnitsCollection()->AddTail(m_units);
        }
        break;
    case kImperial: {
        auto* imperial = new CImperial();
        imperial->ReadAttributes(attributes);
        if (TakeFileUnits(imperial))
            m_imperial = imperial;
        break;
    }
    case kMetric: {
        auto* metric = new CMetric();
        metric->ReadAttributes(attributes);
        if (TakeFileUnits(metric))
            m_metric = metric;
        break;
    }
    case kApplication:
        if (CApplication* application = m_target->GetApplication()) {
            application->ClearName();
            application->ClearDesc();
            application->ClearManufacturer();
            application->ClearVersion();
            application->ClearManufacturerURL();
            application->ClearTimeStamp();
            CString value;
            if (FindXmlAttribute(value, "name", attributes))
                application->SetName(value);
            if (FindXmlAttribute(value, "version", attributes))
                application->SetVersion(value);
            if (FindXmlAttribute(value, "desc", attributes))
                application->SetDesc(value);
            if (FindXmlAttribute(value, "manufacturer", attributes))
                application->SetManufacturer(value);
            if (FindXmlAttribute(value, "ManufacturerURL", attributes))
                application->SetManufacturerURL(value);
            if (FindXmlAttribute(value, "timeStamp", attributes))
                application->SetTimeStamp(value);
        }
        break;
    case kAlignments:
        SetProgressMessage(LoadStr(27859, "Alignment Data"));
        StartRoadElement(m_currentType, name, attributes);
        break;
    case kChain:
        // A chain of a surface's source data, unless it stands in a road's
        // geometry.
        if (m_sourceData != nullptr && m_coordGeom == nullptr) {
            StartSurfaceElement(m_currentType, attributes);
            break;
        }
        StartRoadElement(m_currentType, name, attributes);
        break;
    case kAlignment:
    case kPlanFeatures:
    case kPlanFeature:
    case kRoadways:
    case kRoadway:
        StartRoadElement(m_currentType, name, attributes);
        break;
    case kProfile:
    case kProfAlign:
    case kProfSurf:
    case kPvi:
    case kParaCurve:
    case kUnsymParaCurve:
    case kCircCurve:
        StartProfileElement(m_currentType, attributes);
        break;
    case kSurfaces:
        SetProgressMessage(LoadStr(27869, "Surface Data"));
        StartSurfaceElement(m_currentType, attributes);
        break;
    case kSurface:
        SetProgressMessage(LoadStr(27871, "Surface Data"));
        StartSurfaceElement(m_currentType, attributes);
        break;
    case kDefinition:
    case kTinFace:
    case kTinPoint:
    case kFaces:
    case kPnts:
    case kSourceData:
        StartSurfaceElement(m_currentType, attributes);
        break;
    case kGradeModel:
        SetProgressMessage(LoadStr(27854, "GradeModel Data"));
        StartTemplateElement(m_currentType, attributes);
        break;
    case kGradeSurface:
    case kZones:
    case kZone:
    case kZoneWidth:
    case kZoneSlope:
    case kZoneCutFill:
        StartTemplateElement(m_currentType, attributes);
        break;
    case kStart:
    case kEnd:
    case kCenter:
    case kPI:
    case kSpiral:
    case kCurve:
    case kLine:
    case kCoordGeom:
    case kParcels:
    case kParcel:
        StartParcelElement(m_currentType, attributes);
        break;
    case kPntList2D:
        if (m_profSurf != nullptr) {
            StartProfileElement(m_currentType, attributes);
            break;
        }
        StartRoadElement(m_currentType, name, attributes);
        break;
    default:
        // Road and surface elements, the elements the model does not carry
        // and names outside the table: nothing is made.
        StartRoadElement(m_currentType, name, attributes);
        break;
    }
}

namespace {

// A Start or End belongs to the spiral being read, else to the curve, else
// to the line; with none of them it is passed over.
template <class Point>
Point* AttachEndPoint(CSpiral* spiral, CCurve* curve, CLine* line, void (CSpiral::*toSpiral)(Point*),
    void (CCurve::*toCurve)(Point*), void (CLine::*toLine)(Point*), LandXmlAttributes attributes)
{
    if (spiral == nullptr && curve == nullptr && line == nullptr)
        return nullptr;
    Point* point = new Point();
    if (spiral != nullptr)
        (spiral->*toSpiral)(point);
    else if (curve != nullptr)
        (curve->*toCurve)(point);
    else
        (line->*toLine)(point);
    point->ReadAttributes(attributes);
    return point;
}

} // namespace

void CLandXmlReader::StartParcelElement(int type, LandXmlAttributes attributes)
{
    switch (type) {
    case kParcels: {
        SetProgressMessage(LoadStr(27856, "Parcel Data"));
        CString key;
        if (!FindXmlAttribute(key, "name", attributes))
            key = LoadStr(27857, "Parcels");
        CParcelsCollection* collection = m_target->GetParcelCollection();
        CParcels* parcels = collection->Find(key);
        if (parcels == nullptr) {
            parcels = new CParcels(collection);
            collection->SetAt(key, parcels);
            collection->MarkLoaded();
        }
        m_parcels = parcels;
        parcels->ReadAttributes(attributes);
        break;
    }
    case kParcel: {
        if (m_parcels == nullptr)
            break;
        CString key;
        if (!FindXmlAttribute(key, "name", attributes))
            key = LoadStr(27858, "Parcel");
        CParcels::ParcelMap& map = m_parcels->GetParcelMap();
        CParcel* parcel = map.Find(key);
        if (parcel == nullptr) {
            parcel = new CParcel(m_parcels);
            parcel->SetName(key);
            // The centre that a Center element of the parcel replaces.
            m_center = new CCenter();
            parcel->SetCenter(m_center);
            map.SetAt(key, parcel);
        }
        m_parcel = parcel;
        std::vector<CString> notKept;
        parcel->ReadAttributes(attributes, &notKept);
        for (const CString& attribute : notKept)
            m_target->NoteNotKept("Parcel attribute " + attribute);
        break;
    }
    case kCenter: {
        // Nothing is current when no element takes the centre, so that its
        // text goes nowhere.
        m_center = nullptr;
        if (m_curve != nullptr) {
            m_center = new CCenter();
            m_curve->SetCenter(m_center);
        } else if (m_parcel != nullptr) {
            m_center = new CCenter();
            m_parcel->SetCenter(m_center);
        }
        if (m_center != nullptr)
            m_center->ReadAttributes(attributes);
        break;
    }
    case kCoordGeom: {
        m_coordGeom = nullptr;
        // An alignment's or plan feature's geometry; a parcel takes its
        // boundary.
        if (StartRoadGeometry(attributes))
            break;
        if (IsReady(m_parcel)) {
            auto* geometry = dynamic_cast<CCoordGeom*>(m_parcel->GetCoordGeom());
            if (geometry == nullptr) {
                geometry = new CCoordGeom(m_parcel);
                m_parcel->SetCoordGeom(geometry);
            }
            m_coordGeom = geometry;
            geometry->ReadAttributes(attributes);
        }
        break;
    }
    case kLine:
        // A geometry element inside another is outside its parent.
        if (IsReady(m_coordGeom) && !InGeometryElement()) {
            m_line = new CLine(m_coordGeom);
            m_line->ReadAttributes(attributes);
            m_coordGeom->GetGeometry().AddTail(m_line);
        }
        break;
    case kCurve:
        if (IsReady(m_coordGeom) && !InGeometryElement()) {
            m_curve = new CCurve(m_coordGeom);
            m_curve->ReadAttributes(attributes);
            m_coordGeom->GetGeometry().AddTail(m_curve);
        }
        break;
    case kSpiral:
        if (IsReady(m_coordGeom) && !InGeometryElement()) {
            m_spiral = new CSpiral(m_coordGeom);
            m_spiral->ReadAttributes(attributes);
            m_coordGeom->GetGeometry().AddTail(m_spiral);
        }
        break;
    case kStart:
        m_start = AttachEndPoint<CStart>(
            m_spiral, m_curve, m_line, &CSpiral::SetStart, &CCurve::SetStart, &CLine::SetStart, attributes);
        // Outside a geometry element, an alignment's point of beginning.
        if (m_start == nullptr && m_alignment != nullptr && m_coordGeom == nullptr) {
            m_start = new CStart();
            m_alignment->SetStartPoint(m_start);
            m_start->ReadAttributes(attributes);
        }
        // Outside any alignment, a template's start point.
        if (m_start == nullptr && m_gradeSurface != nullptr && m_alignment == nullptr && m_coordGeom == nullptr) {
            m_start = new CStart();
            m_gradeSurface->SetStartPoint(m_start);
            m_start->ReadAttributes(attributes);
        }
        break;
    case kEnd:
        m_end = AttachEndPoint<CEnd>(
            m_spiral, m_curve, m_line, &CSpiral::SetEnd, &CCurve::SetEnd, &CLine::SetEnd, attributes);
        break;
    case kPI:
        // Only a spiral or a curve has a PI.
        m_pi = nullptr;
        if (m_spiral != nullptr || m_curve != nullptr) {
            m_pi = new CPI();
            if (m_spiral != nullptr)
                m_spiral->SetPI(m_pi);
            else
                m_curve->SetPI(m_pi);
            m_pi->ReadAttributes(attributes);
        }
        break;
    default:
        break;
    }
}

void CLandXmlReader::EndParcelElement(int type, std::string_view text)
{
    switch (type) {
    case kStart:
        if (m_start != nullptr)
            m_start->ReadContent(ContentText(text));
        m_start = nullptr;
        break;
    case kEnd:
        if (m_end != nullptr)
            m_end->ReadContent(ContentText(text));
        m_end = nullptr;
        break;
    case kCenter:
        if (m_center != nullptr)
            m_center->ReadContent(ContentText(text));
        m_center = nullptr;
        break;
    case kPI:
        if (m_pi != nullptr)
            m_pi->ReadContent(ContentText(text));
        m_pi = nullptr;
        break;
    case kLine:
        if (m_line != nullptr) {
            if (!m_unitsDeclared)
                InferDirectionUnit(*m_line);
            m_line->OnEndElement();
            if (!m_line->HasAllPoints())
                NoteIncompleteElement(m_line);
        }
        m_line = nullptr;
        break;
    case kCurve:
        if (m_curve != nullptr) {
            m_curve->OnEndElement();
            if (!m_curve->HasAllPoints())
                NoteIncompleteElement(m_curve);
        }
        m_curve = nullptr;
        break;
    case kSpiral:
        if (m_spiral != nullptr) {
            m_spiral->OnEndElement();
            if (!m_spiral->HasAllPoints())
                NoteIncompleteElement(m_spiral);
            else
                NoteUnlocatedSpiral(*m_spiral);
        }
        m_spiral = nullptr;
        break;
    case kCoordGeom:
        if (m_coordGeom != nullptr)
            m_coordGeom->EndElement();
        m_coordGeom = nullptr;
        break;
    case kParcels:
        if (m_parcels != nullptr)
            m_parcels->EndElement();
        m_parcels = nullptr;
        break;
    case kParcel:
        if (m_parcel != nullptr)
            m_parcel->DrawLabel();
        m_parcel = nullptr;
        // The centre made with the parcel stays the parcel's.
        m_center = nullptr;
        break;
    default:
        break;
    }
}

void CLandXmlReader::EndElement()
{
    // Once the read is refused, the elements still open stay as they are.
    if (m_openTypes.empty() || !m_refusal.IsEmpty())
        return;
    // A design section surface, its points and what it keeps as read have
    // no type of their own.
    if (!m_keptTagDepths.empty() && m_keptTagDepths.back() == m_openTypes.size()) {
        m_keptTagDepths.pop_back();
        if (m_crossSectSurf != nullptr)
            m_crossSectSurf->KeepTagEnd();
    } else if (m_openTypes.size() == m_sectionPointDepth)
        EndSectionPoint();
    else if (m_openTypes.size() == m_designSurfaceDepth)
        EndDesignSurface();
    m_currentType = m_openTypes.back();
    m_openTypes.pop_back();
    // The element's own text; an enclosing element keeps what it had read
    // before this one started.
    std::string_view text;
    size_t textStart = m_text.size();
    if (ReadsContent(m_currentType) && !m_textStarts.empty()) {
        textStart = m_textStarts.back();
        m_textStarts.pop_back();
        text = std::string_view(m_text).substr(textStart);
    }

    switch (m_currentType) {
    case kCgPoint:
        if (m_cgPoint != nullptr) {
            if (IsAscii(text))
                m_cgPoint->ReadContent(m_text.c_str() + textStart);
            else
                m_cgPoint->ReadContent(CString(Utf8ToCp1252(text)));
            m_cgPoint = nullptr;
        }
        break;
    case kStart:
    case kEnd:
    case kCenter:
    case kPI:
    case kSpiral:
    case kCurve:
    case kLine:
    case kCoordGeom:
    case kParcels:
    case kParcel:
        EndParcelElement(m_currentType, text);
        break;
    case kAlignments:
    case kAlignment:
    case kChain:
    case kPlanFeatures:
    case kPlanFeature:
    case kRoadways:
    case kRoadway:
    case kPntList2D:
        if (m_profilePntList != nullptr) {
            EndProfileElement(m_currentType, text);
            break;
        }
        EndRoadElement(m_currentType, text);
        break;
    case kCrossSects:
    case kCrossSect:
    case kCrossSectSurf:
        EndRoadElement(m_currentType, text);
        break;
    case kProfile:
    case kProfAlign:
    case kProfSurf:
    case kPvi:
    case kParaCurve:
    case kUnsymParaCurve:
    case kCircCurve:
        EndProfileElement(m_currentType, text);
        break;
    case kSurfaces:
    case kSurface:
    case kDefinition:
    case kTinFace:
    case kTinPoint:
    case kFaces:
    case kPnts:
    case kSourceData:
        EndSurfaceElement(m_currentType, text);
        break;
    case kGradeModel:
    case kGradeSurface:
    case kZones:
    case kZone:
    case kZoneWidth:
    case kZoneSlope:
    case kZoneCutFill:
        EndTemplateElement(m_currentType);
        break;
    case kCgPoints:
        if (m_cgPoints != nullptr) {
            FilePendingPoints();
            m_cgPoints->EndElement();
            m_cgPoints->SetPointCount(m_cgPointCount);
            m_cgPoints = nullptr;
        }
        break;
    case kUnits:
        m_units = nullptr;
        break;
    case kImperial:
        m_imperial = nullptr;
        break;
    case kMetric:
        m_metric = nullptr;
        break;
    default:
        break;
    }
    m_text.resize(textStart);
}
