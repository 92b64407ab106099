/*
 * Reads, writes and copies a Zone element and answers station queries on it: width, cross slope in
 * percent, vertical value, and cut and fill slopes. ReadAttributes fills the zone's own values,
 * and the queries blend them linearly between the zone's start and end stations. Modifiers in the
 * width, slope and cut/fill lists override those values over the stations they cover. The slope
 * queries ask WidthAtStation first, because a vertical distance becomes a percentage, or the
 * reverse, only through a width. Outside the zone's station range, widened by kStationTolerance,
 * the numeric queries answer 0 and the cut/fill query answers false.
 */
#include "roads/CZone.h"

#include "model/LandXmlReadUnits.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"

#include <cstdio>
#include <string>

CZone::CZone(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetFlags(kLoadRequested);
}

CZone::~CZone() = default;

void CZone::WriteXml(CLandXmlWriter& writer)
{
    // The start tag stays open until the ">" below, so attributes have to be written before it and
    // the modifier lists after it.
    writer.Write("<Zone");
    WriteZoneText("name", m_name, writer);
    WriteZoneText("desc", m_desc, writer);
    WriteZoneEnum("state", m_state, WriteStateType, writer);
    // Category and the two vertical types go through m_spellings, the same object that
    // ReadAttributes passes them through, so it has to travel with these values when a zone is
    // copied.
    m_spellings.Write("category", m_category, WriteZoneCategoryType, writer);
    if (HasPriority()) {
        writer.Write(" priority=\"");
        // A file declaring LandXML 1.2 must validate: its integer without
        // the blank that the program's own integers otherwise carry.
        if (writer.DeclaresLandXml12())
            writer.Write(std::to_string(m_priority));
        else
            WriteXmlInt(m_priority, writer);
        writer.Write("\"");
    }
    WriteZoneReal("staStart", m_staStart, writer);
    WriteZoneReal("staEnd", m_staEnd, writer);
    WriteZoneReal("startWidth", m_startWidth, writer);
    WriteZoneReal("endWidth", m_endWidth, writer);
    WriteZoneReal("startVertValue", m_startVertValue, writer);
    m_spellings.Write("startVertType", m_startVertType, WriteZoneVertType, writer);
    m_spellings.Write("endVertType", m_endVertType, WriteZoneVertType, writer);
    WriteZoneReal("endVertValue", m_endVertValue, writer);
    writer.Write(">");
    m_widths.WriteXml(writer);
    m_slopes.WriteXml(writer);
    m_cutFills.WriteXml(writer);
    m_reservedList.WriteXml(writer);
    m_reservedMap.WriteXml(writer);
    writer.Write("</Zone>");
}

void CZone::ReadAttributes(LandXmlAttributes attributes)
{
    ReadZoneText(attributes, "name", m_name);
    ReadZoneText(attributes, "desc", m_desc);
    ReadZoneEnum(attributes, "state", m_state, ParseStateType);
    if (const char* text = FindAttributeValue("priority", attributes)) {
        int priority = 0;
        // Text that does not begin with an integer leaves the priority as it was. Trailing text is
        // ignored, so "12.7" reads as 12.
        if (std::sscanf(text, "%d", &priority) == 1)
            m_priority = priority;
    }
    m_spellings.Read(attributes, "category", m_category, ParseZoneCategoryType, WriteZoneCategoryType);
    ReadZoneReal(attributes, "staStart", m_staStart);
    ReadZoneReal(attributes, "staEnd", m_staEnd);
    ReadZoneReal(attributes, "startWidth", m_startWidth);
    ReadZoneReal(attributes, "startVertValue", m_startVertValue);
    m_spellings.Read(attributes, "startVertType", m_startVertType, ParseZoneVertType, WriteZoneVertType);
    ReadZoneReal(attributes, "endWidth", m_endWidth);
    ReadZoneReal(attributes, "endVertValue", m_endVertValue);
    m_spellings.Read(attributes, "endVertType", m_endVertType, ParseZoneVertType, WriteZoneVertType);
    // A vertical distance is a length, in the project's units; a slope is
    // not.
    if (m_startVertType == kZoneVertDistance && IsZoneValueSet(m_startVertValue))
        m_startVertValue = CurrentReadUnits().Length(m_startVertValue);
    // Each end is converted by its own type, so a zone may mix a slope at one end with a distance
    // at the other. Both types must have been read by now, because they decide whether a value is
    // scaled at all.
    if (m_endVertType == kZoneVertDistance && IsZoneValueSet(m_endVertValue))
        m_endVertValue = CurrentReadUnits().Length(m_endVertValue);
    // A zone's display is never requested while it is read; one that asks
    // gets its segment here.
    if (IsDisplayRequested() && !IsDisplayBuilt() && GetSegmentKey() == 0)
        CreateDisplaySegment(m_name);
}

namespace {

// Each modifier of the source list, copied, in place of the target's
// entries; an empty source list leaves the target as it is.
template <class Modifier>
void CopyZoneModifiers(CLandXmlElementList<Modifier, true>& target,
    const CLandXmlElementList<Modifier, true>& source, CZone* parent)
{
    // Checked before DeleteAll, since otherwise a source without modifiers would wipe the
    // target's.
    if (source.IsEmpty())
        return;
    target.DeleteAll();
    for (POSITION pos = source.GetHeadPosition(); pos != nullptr;) {
        const Modifier* from = source.GetNext(pos);
        if (from == nullptr)
            continue;
        // The copy gets the receiving zone as its parent, not the zone it came from. Null entries
        // are skipped, so the target can end up shorter than the source.
        auto* copy = new Modifier(parent);
        copy->CopyFrom(*from);
        target.AddTail(copy);
    }
}

} // namespace

// Merges rather than assigns: an attribute unset in the source keeps its present value here, while
// the spellings are replaced as a whole and each modifier list is replaced when the source's has
// entries.
void CZone::CopyFrom(const CZone& source)
{
    // Copying a zone onto itself would empty its own modifier lists in CopyZoneModifiers before
    // they are read.
    if (&source == this)
        return;
    if (source.HasName())
        m_name = source.m_name;
    if (source.HasDesc())
        m_desc = source.m_desc;
    if (source.HasState())
        m_state = source.m_state;
    if (source.HasPriority())
        m_priority = source.m_priority;
    if (source.HasCategory())
        m_category = source.m_category;
    if (source.HasStaStart())
        m_staStart = source.m_staStart;
    if (source.HasStaEnd())
        m_staEnd = source.m_staEnd;
    if (source.HasStartWidth())
        m_startWidth = source.m_startWidth;
    if (source.HasStartVertValue())
        m_startVertValue = source.m_startVertValue;
    if (source.HasStartVertType())
        m_startVertType = source.m_startVertType;
    if (source.HasEndWidth())
        m_endWidth = source.m_endWidth;
    if (source.HasEndVertValue())
        m_endVertValue = source.m_endVertValue;
    if (source.HasEndVertType())
        m_endVertType = source.m_endVertType;
    m_spellings = source.m_spellings;
    CopyZoneModifiers(m_widths, source.m_widths, this);
    CopyZoneModifiers(m_slopes, source.m_slopes, this);
    CopyZoneModifiers(m_cutFills, source.m_cutFills, this);
}

// An unset station leaves that side open, so a zone with neither station covers every station. The
// limits are inclusive: with a start of 100 and a tolerance of 0.5, station 99.5 is inside.
bool CZone::InRange(double station, double tolerance) const
{
    if (HasStaStart() && station < m_staStart - tolerance)
        return false;
    if (HasStaEnd() && station > m_staEnd + tolerance)
        return false;
    return true;
}

namespace {

// The zone's own linear value at a station: from `start` at the start
// station to `end` at the end station, the start value throughout when
// the stations do not span (equal or unset).
double ZoneOwnInterpolate(double station, double staStart, double staEnd, double start, double end)
{
    if (!IsZoneValueSet(staStart) || !IsZoneValueSet(staEnd))
        return start;
    const double span = staEnd - staStart;
    // Stations in reverse order also give the start value, and the test keeps a zero span out of
    // the division. From 3 at station 100 to 5 at station 200, station 150 gives 3 + 50 * 2 / 100
    // = 4. The result is not clamped, so a station just past an end, within the tolerance, is
    // extrapolated slightly.
    return span > 0.0 ? start + (station - staStart) * (end - start) / span : start;
}

// A value and its type in place of unset ones: an unset value takes the
// other end's (0 when both are unset), an unset type the other end's.
double ZoneEndValue(double value, double other)
{
    if (IsZoneValueSet(value))
        return value;
    return IsZoneValueSet(other) ? other : 0.0;
}

int ZoneEndType(int type, int other)
{
    return type != kZoneVertNull ? type : other;
}

// A vertical value of the type as a cross slope in percent of the width
// (a distance over no width is no slope).
double ZoneValueAsPercent(double value, int type, double width)
{
    if (type == kZoneVertSlope)
        return value;
    // A type other than slope, the unset one included, is taken as a distance: 0.1 over a width of
    // 4 gives 2.5 percent.
    return width > 0.0 ? value / width * 100.0 : 0.0;
}

} // namespace

// The width before any modifier. With only one end's width set, that width holds along the whole
// zone; with neither set it is 0.
double CZone::OwnWidthAt(double station) const
{
    const double start = ZoneEndValue(m_startWidth, m_endWidth);
    const double end = ZoneEndValue(m_endWidth, m_startWidth);
    return ZoneOwnInterpolate(station, m_staStart, m_staEnd, start, end);
}

double CZone::WidthAtStation(double station) const
{
    if (!InRange(station, kStationTolerance))
        return 0.0;
    double width = OwnWidthAt(station);
    for (POSITION pos = m_widths.GetHeadPosition(); pos != nullptr;) {
        const CZoneWidth* modifier = m_widths.GetNext(pos);
        // The loop does not stop at a match, so where width modifiers overlap the last one in the
        // list wins. The slope and cut/fill lists work the other way: their first covering
        // modifier decides.
        if (modifier != nullptr && modifier->Covers(station))
            width = modifier->WidthAt(station);
    }
    return width;
}

// Not const, because a covering modifier without a start type is given one here and keeps it for
// later queries.
double CZone::SlopeAtStation(double station)
{
    if (!InRange(station, kStationTolerance))
        return 0.0;
    const double width = WidthAtStation(station);
    for (POSITION pos = m_slopes.GetHeadPosition(); pos != nullptr;) {
        CZoneSlope* modifier = m_slopes.GetNext(pos);
        if (modifier == nullptr || !modifier->Covers(station))
            continue;
        // A modifier without types is read as slopes, and keeps that.
        if (!modifier->HasStartVertType()) {
            if (modifier->HasEndVertType()) {
                // With only the end type set, the start takes it over, so both ends are read in
                // the same unit.
                modifier->SetStartVertType(modifier->GetEndVertType());
            } else {
                modifier->SetStartVertType(kZoneVertSlope);
                modifier->SetEndVertType(kZoneVertSlope);
            }
        }
        // Both ends are turned into percent with the width at the queried station, not the widths
        // at the modifier's own ends, and the blend is then made between percentages.
        const double start = ZoneValueAsPercent(modifier->StartValue(), modifier->StartType(), width);
        const double end = ZoneValueAsPercent(modifier->EndValue(), modifier->EndType(), width);
        return modifier->Interpolate(station, start, end);
    }
    const int startType = ZoneEndType(m_startVertType, m_endVertType);
    const int endType = ZoneEndType(m_endVertType, m_startVertType);
    const double startValue = ZoneEndValue(m_startVertValue, m_endVertValue);
    const double endValue = ZoneEndValue(m_endVertValue, m_startVertValue);
    // The two ends may differ in type, so both become distances over the width at this station
    // before they are blended. With a width of 4, a start slope of 2 percent is 0.08; with an end
    // distance of 0.2, halfway gives 0.14, which is 3.5 percent.
    const double startDistance = startType == kZoneVertSlope ? width * startValue / 100.0 : startValue;
    const double endDistance = endType == kZoneVertSlope ? width * endValue / 100.0 : endValue;
    const double distance = ZoneOwnInterpolate(station, m_staStart, m_staEnd, startDistance, endDistance);
    // A zone without width at this station has no slope, and the test also keeps a zero width out
    // of the division.
    return width > 0.0 && distance != 0.0 ? distance / width * 100.0 : 0.0;
}

// The answer is in the unit of the zone's start type, which `type` receives when given. Outside
// the range `type` is not written, so a caller has to set it beforehand.
double CZone::VerticalValueAtStation(double station, int* type) const
{
    if (!InRange(station, kStationTolerance))
        return 0.0;
    const int zoneType = m_startVertType;
    if (type != nullptr)
        *type = zoneType;
    // The modifier that decides the cross slope decides the value too, so
    // that the editor's grid shows what staking uses.
    for (POSITION pos = m_slopes.GetHeadPosition(); pos != nullptr;) {
        const CZoneSlope* modifier = m_slopes.GetNext(pos);
        if (modifier == nullptr || !modifier->Covers(station))
            continue;
        // Converts a modifier's value into the zone's unit: over a width of 5, a distance of 0.1
        // becomes 2 percent and 2 percent becomes 0.1. When the types agree or either is unset,
        // the value passes unchanged.
        auto convert = [&](double value, int valueType, double width) {
            if (zoneType == kZoneVertSlope && valueType == kZoneVertDistance)
                return width > 0.0 ? value / width * 100.0 : 0.0;
            if (zoneType == kZoneVertDistance && valueType == kZoneVertSlope)
                return width * value / 100.0;
            return value;
        };
        // Each end is converted with the zone's width at that end's station, unlike
        // SlopeAtStation, which uses the width at the queried station for both.
        const double start
            = convert(modifier->StartValue(), modifier->StartType(), WidthAtStation(modifier->GetStaStart()));
        const double end
            = convert(modifier->EndValue(), modifier->EndType(), WidthAtStation(modifier->GetStaEnd()));
        return modifier->Interpolate(station, start, end);
    }
    const double start = ZoneEndValue(m_startVertValue, m_endVertValue);
    const double end = ZoneEndValue(m_endVertValue, m_startVertValue);
    return ZoneOwnInterpolate(station, m_staStart, m_staEnd, start, end);
}

// True means a modifier covers the station; a slope it does not set is then reported as 0. On
// false neither output is written. Either pointer may be null when the caller needs only the other
// slope.
bool CZone::CutFillAtStation(double station, double* cutSlope, double* fillSlope) const
{
    if (!InRange(station, kStationTolerance) || m_cutFills.IsEmpty())
        return false;
    for (POSITION pos = m_cutFills.GetHeadPosition(); pos != nullptr;) {
        const CZoneCutFill* modifier = m_cutFills.GetNext(pos);
        if (modifier == nullptr || !modifier->Covers(station))
            continue;
        if (cutSlope != nullptr)
            *cutSlope = modifier->HasCutSlope() ? modifier->GetCutSlope() : 0.0;
        if (fillSlope != nullptr)
            *fillSlope = modifier->HasFillSlope() ? modifier->GetFillSlope() : 0.0;
        return true;
    }
    return false;
}

// The zone's own width at its start, with the end width standing in when the start is unset. Width
// modifiers are not consulted.
double CZone::StartWidthValue() const
{
    return ZoneEndValue(m_startWidth, m_endWidth);
}

// The zone's own cross slope at its start in percent, from its attributes alone. With a start
// width of 4 and a start distance of 0.1 it is 2.5.
double CZone::StartSlopeValue() const
{
    const double width = StartWidthValue();
    const double value = ZoneEndValue(m_startVertValue, m_endVertValue);
    const int type = ZoneEndType(m_startVertType, m_endVertType);
    if (type == kZoneVertSlope)
        return value;
    return width != 0.0 ? value / width * 100.0 : 0.0;
}
