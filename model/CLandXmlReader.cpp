#include "model/CLandXmlReader.h"

#include "foundation/LoadStr.h"
#include "foundation/ResourceLog.h"
#include "model/CApplication.h"
#include "model/CCgPoints.h"
#include "model/CImperial.h"
#include "model/CLandXmlDocument.h"
#include "model/CMetric.h"
#include "model/CUnits.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"
#include "shell/MessageDlg.h"

#include <expat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>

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
    kCgPoint = 6,
    kCgPoints = 7,
    kUnits = 51,
    kImperial = 52,
    kMetric = 53,
    kApplication = 54,
};

// A document that declares "WINDOWS-1252" is one expat does not know by
// that name. Its bytes are decoded as Windows-1252, so that every byte
// reaches the model as the same Windows-1252 character it was in the file.
int OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    if (name == nullptr || strcasecmp(name, "WINDOWS-1252") != 0)
        return XML_STATUS_ERROR;
    for (int i = 0; i < 256; ++i)
        info->map[i] = static_cast<int>(Cp1252ToCodePoint(static_cast<unsigned char>(i)));
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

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

const char* CLandXmlReader::GetElementName(int typeId)
{
    if (typeId < 0 || typeId >= kTypeCount)
        return nullptr;
    return kElementNames[typeId];
}

int CLandXmlReader::ReadFile(const CString& path, CLandXmlDocument* target)
{
    m_target = target;
    m_errorText.Empty();
    FILE* file = std::fopen(OsPath(path).c_str(), "rb");
    if (file == nullptr || target == nullptr) {
        if (file != nullptr)
            std::fclose(file);
        CString text;
        text.Format(LoadStr(27846, "Could not find/open LandXML file %s."), static_cast<const char*>(path));
        CMessageDlg(LoadStr(27845, "Import LandXML")).ShowOk(text);
        return 0;
    }

    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        std::fclose(file);
        return 0;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser, OnCharacterData);
    XML_SetUnknownEncodingHandler(parser, OnUnknownEncoding, nullptr);

    int result = 1;
    for (;;) {
        // The file is read straight into the parser's own buffer, which
        // saves copying every chunk once more. No buffer means the parser
        // ran out of memory.
        void* buffer = XML_GetBuffer(parser, static_cast<int>(kChunkSize));
        size_t count = buffer != nullptr ? std::fread(buffer, 1, kChunkSize, file) : 0;
        bool final = count < kChunkSize;
        if (buffer == nullptr
            || XML_ParseBuffer(parser, static_cast<int>(count), final ? 1 : 0) == XML_STATUS_ERROR) {
            m_errorText.Format(LoadStr(27848, "%s at line %d\n"), XML_ErrorString(XML_GetErrorCode(parser)),
                static_cast<int>(XML_GetCurrentLineNumber(parser)));
            m_errorText.TrimRight("\n");
            CResourceLog::SetSource(__FILE__, __LINE__)->Write(3, m_errorText);
            result = 0;
            break;
        }
        if (final)
            break;
    }
    XML_ParserFree(parser);
    std::fclose(file);
    // The points read before an error stay, filed as any others.
    FilePendingPoints();
    m_cgPoints = nullptr;
    m_cgPoint = nullptr;
    m_openTypes.clear();
    m_textStarts.clear();
    m_text.clear();
    return result;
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
    if (!reader->m_openTypes.empty() && ReadsContent(reader->m_openTypes.back()))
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
    // Each is filed under its name as it now stands; a later point of the
    // same name replaces an earlier one.
    m_cgPoints->GetPointMap().SetAll(m_pendingPoints.data(), m_pendingPoints.size(),
        [](const CCgPoint* point) { return point->GetName(); });
    m_pendingPoints.clear();
}

void CLandXmlReader::StartElement(const char* name, LandXmlAttributes attributes)
{
    m_currentType = LookupElementType(name);
    m_openTypes.push_back(static_cast<uint8_t>(m_currentType));
    if (ReadsContent(m_currentType))
        m_textStarts.push_back(m_text.size());

    switch (m_currentType) {
    case kCgPoint:
        ++m_cgPointCount;
        if (m_cgPoints != nullptr && IsReady(m_cgPoints)) {
            // A point without a name is passed over.
            if (CLandXmlElement::FindAttributeValue("name", attributes) == nullptr)
                break;
            auto* point = new CCgPoint(m_cgPoints);
            m_pendingPoints.push_back(point);
            m_cgPoint = point;
            point->ReadAttributes(attributes);
        }
        break;
    case kCgPoints: {
        CString key;
        if (!FindXmlAttribute(key, "name", attributes))
            key = LoadStr(27866, "CgPoints");
        // The points of a set that is still open go to it first.
        FilePendingPoints();
        CCgPointsCollection* collection = m_target->GetCgPointsCollection();
        CCgPoints* points = collection->Find(key);
        if (points == nullptr) {
            points = new CCgPoints(collection);
            collection->SetAt(key, points);
        }
        m_cgPoints = points;
        points->ReadAttributes(attributes);
        m_cgPointCount = 0;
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
    case kImperial:
        if (m_units != nullptr) {
            m_imperial = new CImperial();
            m_imperial->ReadAttributes(attributes);
            m_units->SetUnitSystem(m_imperial);
        }
        break;
    case kMetric:
        if (m_units != nullptr) {
            m_metric = new CMetric();
            m_metric->ReadAttributes(attributes);
            m_units->SetUnitSystem(m_metric);
        }
        break;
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
    default:
        // Road, surface and parcel elements, the elements the model does
        // not carry and names outside the table: nothing is made.
        break;
    }
}

void CLandXmlReader::EndElement()
{
    if (m_openTypes.empty())
        return;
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
