/*
 * Reads, writes, copies and evaluates the width, slope and cut/fill modifiers that apply to a zone
 * between two stations. The ReadZone and WriteZone helpers move single attributes between XML and
 * plain members, where a marker value or 0 stands for "unset" in place of a flag. ZoneSpellings
 * sits on top of them for the slope's vertical types and keeps the file's wording. For evaluation,
 * a caller asks Covers first and then the width or slope methods, which fill in an unset end from
 * the other one and interpolate linearly.
 */
#include "roads/ZoneModifiers.h"

#include "model/LandXmlReadUnits.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "roads/GeomAttribute.h"

#include <cstring>
#include <string_view>

// ------------------------------------------------------------ value I/O

void ReadZoneReal(LandXmlAttributes attributes, const char* name, double& member)
{
    double value = 0.0;
    // Stations and widths arrive in the project's units.
    if (ParseGeomNumber(CLandXmlElement::FindAttributeValue(name, attributes), &value))
        member = CurrentReadUnits().Attribute(name, value);
}

// A negative index from the parser means the text is not in its table, and the member is kept.
// Index 0 is a match like the others and is stored, which turns a value set earlier back into
// unset.
void ReadZoneEnum(LandXmlAttributes attributes, const char* name, int& member, int (*parse)(const char*))
{
    const char* text = CLandXmlElement::FindAttributeValue(name, attributes);
    if (text == nullptr)
        return;
    const int index = parse(text);
    if (index >= 0)
        member = index;
}

void ReadZoneText(LandXmlAttributes attributes, const char* name, CString& member)
{
    CString text;
    if (CLandXmlElement::GetAttribute(text, name, attributes))
        member = text;
}

// The marker test comes first because the GeomValue built below counts as set whatever number it
// holds; without the test the marker itself would go into the file.
void WriteZoneReal(const char* name, double value, CLandXmlWriter& writer)
{
    if (!IsZoneValueSet(value))
        return;
    GeomValue<double> set;
    set.Set(value);
    WriteGeomDouble(name, set, writer);
}

void WriteZoneEnum(const char* name, int value, void (*write)(int, CLandXmlWriter&), CLandXmlWriter& writer)
{
    if (value == 0)
        return;
    GeomValue<int> set;
    set.Set(value);
    WriteGeomEnum(name, set, write, writer);
}

// The name is kept as a pointer, not copied, so it must outlive this object; the callers here pass
// string literals. For example, "vertical distance" read as 2, where the table writes
// "vertDistance", is remembered as name, 2 and the file's text.
void ZoneSpellings::Read(LandXmlAttributes attributes, const char* name, int& member, int (*parse)(const char*),
    void (*write)(int, CLandXmlWriter&))
{
    ReadZoneEnum(attributes, name, member, parse);
    // Looked up and parsed again because ReadZoneEnum does not report whether it took the value.
    // Past this test, the member is known to hold the value of this text.
    const char* text = CLandXmlElement::FindAttributeValue(name, attributes);
    if (text == nullptr || parse(text) < 0)
        return;
    // The table's own text for the value, as a writer would put it.
    CLandXmlWriter probe { CString() };
    // The writer function is run into a scratch writer, which gives the table's wording to compare
    // with the file's.
    write(member, probe);
    const CString file = CLandXmlElement::AttributeText(text);
    for (Spelling& spelling : m_spellings)
        if (std::strcmp(spelling.name, name) == 0) {
            // At most one entry per attribute name: a later read replaces the earlier one, even
            // when the new text is the table's own, which then simply writes the same text.
            spelling = { name, member, file };
            return;
        }
    if (probe.GetContent() != std::string_view(text))
        m_spellings.push_back({ name, member, file });
}

void ZoneSpellings::Write(const char* name, int value, void (*write)(int, CLandXmlWriter&), CLandXmlWriter& writer) const
{
    if (value == 0)
        return;
    // The value must match as well as the name. After a type read as 2 is changed to 1, the
    // remembered text no longer applies and the table's text for 1 is written.
    for (const Spelling& spelling : m_spellings)
        if (std::strcmp(spelling.name, name) == 0 && spelling.value == value) {
            WriteXmlAttribute(name, spelling.text, writer);
            return;
        }
    WriteZoneEnum(name, value, write, writer);
}

void WriteZoneText(const char* name, const CString& value, CLandXmlWriter& writer)
{
    if (value.IsEmpty())
        return;
    GeomValue<CString> set;
    set.Set(value);
    WriteGeomText(name, set, writer);
}

namespace {

// Both stations set and the station between them (no tolerance).
bool ZoneModifierCovers(double start, double end, double station)
{
    // Both ends are inclusive, so of two modifiers over 0 to 100 and 100 to 200, both cover
    // station 100, and the caller's order decides between them.
    return IsZoneValueSet(start) && IsZoneValueSet(end) && start <= station && station <= end;
}

// Linear from `a` at `start` to `b` at `end`; `a` throughout when the
// stations do not span (equal stations give no rate).
double ZoneModifierInterpolate(double station, double start, double end, double a, double b)
{
    // There is no clamping: a station outside the range extrapolates, so callers need Covers to
    // hold first. The span test also keeps equal or reversed stations from dividing by zero or
    // running backwards.
    const double span = end - start;
    return span > 0.0 ? a + (station - start) * (b - a) / span : a;
}

// The value that stands for an unset one: the other end's.
double ZoneValueOr(double value, double other)
{
    return IsZoneValueSet(value) ? value : other;
}

} // namespace

// ------------------------------------------------------------ CZoneWidth

CZoneWidth::CZoneWidth(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetFlags(kLoadRequested);
}

CZoneWidth::~CZoneWidth() = default;

void CZoneWidth::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<ZoneWidth");
    WriteZoneReal("staStart", m_staStart, writer);
    WriteZoneReal("staEnd", m_staEnd, writer);
    WriteZoneReal("startWidth", m_startWidth, writer);
    WriteZoneReal("endWidth", m_endWidth, writer);
    writer.Write("></ZoneWidth>");
}

// Attributes that are absent or unreadable leave their members alone, so a fresh object keeps the
// no-value mark for them.
void CZoneWidth::ReadAttributes(LandXmlAttributes attributes)
{
    ReadZoneReal(attributes, "staStart", m_staStart);
    ReadZoneReal(attributes, "staEnd", m_staEnd);
    ReadZoneReal(attributes, "startWidth", m_startWidth);
    ReadZoneReal(attributes, "endWidth", m_endWidth);
}

// Merges into the target: values the source lacks stay as they were, so copying from an empty
// modifier changes nothing.
void CZoneWidth::CopyFrom(const CZoneWidth& source)
{
    if (source.HasStaStart())
        m_staStart = source.m_staStart;
    if (source.HasStaEnd())
        m_staEnd = source.m_staEnd;
    if (source.HasStartWidth())
        m_startWidth = source.m_startWidth;
    if (source.HasEndWidth())
        m_endWidth = source.m_endWidth;
}

// One width is enough, since WidthAt uses it for both ends.
bool CZoneWidth::Covers(double station) const
{
    return (HasStartWidth() || HasEndWidth()) && ZoneModifierCovers(m_staStart, m_staEnd, station);
}

double CZoneWidth::WidthAt(double station) const
{
    // An unset width takes the other end's. With stations 100 to 200 and widths 3 and 5, station
    // 150 gives 3 + 50 * 2 / 100 = 4; with the end width alone set to 5, the result is 5
    // throughout. With neither set the mark itself comes back, which Covers rules out.
    const double start = ZoneValueOr(m_startWidth, m_endWidth);
    const double end = ZoneValueOr(m_endWidth, start);
    return ZoneModifierInterpolate(station, m_staStart, m_staEnd, start, end);
}

// ------------------------------------------------------------ CZoneSlope

CZoneSlope::CZoneSlope(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetFlags(kLoadRequested);
}

CZoneSlope::~CZoneSlope() = default;

void CZoneSlope::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<ZoneSlope");
    WriteZoneReal("staStart", m_staStart, writer);
    WriteZoneReal("staEnd", m_staEnd, writer);
    WriteZoneReal("startVertValue", m_startVertValue, writer);
    WriteZoneReal("endVertValue", m_endVertValue, writer);
    WriteZoneReal("parabolicStartStation", m_parabolicStartStation, writer);
    WriteZoneReal("parabolicEndStation", m_parabolicEndStation, writer);
    // The types go through the spellings, not WriteZoneEnum directly, so an unchanged type is
    // saved in the file's own words.
    m_spellings.Write("startVertType", m_startVertType, WriteZoneVertType, writer);
    m_spellings.Write("endVertType", m_endVertType, WriteZoneVertType, writer);
    writer.Write("></ZoneSlope>");
}

void CZoneSlope::ReadAttributes(LandXmlAttributes attributes)
{
    ReadZoneReal(attributes, "staStart", m_staStart);
    ReadZoneReal(attributes, "staEnd", m_staEnd);
    ReadZoneReal(attributes, "startVertValue", m_startVertValue);
    // The types must be read before the conversion below, which depends on them; a value alone
    // does not tell whether it is a length or a percentage.
    m_spellings.Read(attributes, "startVertType", m_startVertType, ParseZoneVertType, WriteZoneVertType);
    ReadZoneReal(attributes, "endVertValue", m_endVertValue);
    m_spellings.Read(attributes, "endVertType", m_endVertType, ParseZoneVertType, WriteZoneVertType);
    ReadZoneReal(attributes, "parabolicStartStation", m_parabolicStartStation);
    ReadZoneReal(attributes, "parabolicEndStation", m_parabolicEndStation);
    // A vertical distance is a length; a slope is not.
    if (m_startVertType == kZoneVertDistance && IsZoneValueSet(m_startVertValue))
        m_startVertValue = CurrentReadUnits().Length(m_startVertValue);
    // Start and end are tested separately because a modifier may hold a slope at one end and a
    // distance at the other. The set test keeps the no-value mark from being scaled into something
    // that looks like a real value.
    if (m_endVertType == kZoneVertDistance && IsZoneValueSet(m_endVertValue))
        m_endVertValue = CurrentReadUnits().Length(m_endVertValue);
}

void CZoneSlope::CopyFrom(const CZoneSlope& source)
{
    if (source.HasStaStart())
        m_staStart = source.m_staStart;
    if (source.HasStaEnd())
        m_staEnd = source.m_staEnd;
    if (source.HasStartVertValue())
        m_startVertValue = source.m_startVertValue;
    if (source.HasStartVertType())
        m_startVertType = source.m_startVertType;
    if (source.HasEndVertValue())
        m_endVertValue = source.m_endVertValue;
    if (source.HasEndVertType())
        m_endVertType = source.m_endVertType;
    if (source.HasParabolicStartStation())
        m_parabolicStartStation = source.m_parabolicStartStation;
    if (source.HasParabolicEndStation())
        m_parabolicEndStation = source.m_parabolicEndStation;
    // The spellings are replaced as a whole, not merged like the values. Write compares the value
    // too, so a copied spelling has no effect where the target's type differs.
    m_spellings = source.m_spellings;
}

bool CZoneSlope::Covers(double station) const
{
    return (HasStartVertValue() || HasEndVertValue()) && ZoneModifierCovers(m_staStart, m_staEnd, station);
}

double CZoneSlope::StartValue() const
{
    return ZoneValueOr(m_startVertValue, m_endVertValue);
}

// Falls back through StartValue, which reads the members directly, so the two do not call each
// other in a loop. With both values unset the result is the no-value mark.
double CZoneSlope::EndValue() const
{
    return ZoneValueOr(m_endVertValue, StartValue());
}

// Takes the start's type, then the end's, then slope, so the result is never the null type and
// callers need no case for it.
int CZoneSlope::StartType() const
{
    if (m_startVertType != kZoneVertNull)
        return m_startVertType;
    return m_endVertType != kZoneVertNull ? m_endVertType : int(kZoneVertSlope);
}

int CZoneSlope::EndType() const
{
    // With a distance at the start and no type at the end, the end counts as a distance too; with
    // neither, StartType supplies slope.
    return m_endVertType != kZoneVertNull ? m_endVertType : StartType();
}

// The end values come from the caller, not from the members, while the stations are the modifier's
// own. From 2 to -3 over stations 0 to 50, station 20 gives 2 + 20 * -5 / 50 = 0.
double CZoneSlope::Interpolate(double station, double start, double end) const
{
    return ZoneModifierInterpolate(station, m_staStart, m_staEnd, start, end);
}

// ---------------------------------------------------------- CZoneCutFill

CZoneCutFill::CZoneCutFill(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetFlags(kLoadRequested);
}

CZoneCutFill::~CZoneCutFill() = default;

void CZoneCutFill::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<ZoneCutFill");
    WriteZoneReal("staStart", m_staStart, writer);
    WriteZoneReal("staEnd", m_staEnd, writer);
    WriteZoneReal("cutSlope", m_cutSlope, writer);
    WriteZoneReal("fillSlope", m_fillSlope, writer);
    writer.Write("></ZoneCutFill>");
}

void CZoneCutFill::ReadAttributes(LandXmlAttributes attributes)
{
    ReadZoneReal(attributes, "staStart", m_staStart);
    ReadZoneReal(attributes, "staEnd", m_staEnd);
    ReadZoneReal(attributes, "cutSlope", m_cutSlope);
    ReadZoneReal(attributes, "fillSlope", m_fillSlope);
}

// Cut and fill are taken over independently, so a source with just a cut slope leaves the target's
// fill slope in force.
void CZoneCutFill::CopyFrom(const CZoneCutFill& source)
{
    if (source.HasStaStart())
        m_staStart = source.m_staStart;
    if (source.HasStaEnd())
        m_staEnd = source.m_staEnd;
    if (source.HasCutSlope())
        m_cutSlope = source.m_cutSlope;
    if (source.HasFillSlope())
        m_fillSlope = source.m_fillSlope;
}

bool CZoneCutFill::Covers(double station) const
{
    // Unlike the width and slope modifiers, this asks for no value: it can be true with neither
    // slope set, so test HasCutSlope or HasFillSlope before using one.
    return ZoneModifierCovers(m_staStart, m_staEnd, station);
}
