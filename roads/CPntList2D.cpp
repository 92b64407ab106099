#include "roads/CPntList2D.h"

#include "model/LandXmlReadUnits.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlValueWriters.h"
#include "roads/GeomAttribute.h"

namespace {

bool IsPntListSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

CPntList2D::CPntList2D(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kTypeId);
    SetFlags(kDisplayRequested | kLoadRequested);
}

CPntList2D::~CPntList2D() = default;

void CPntList2D::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<PntList2D>");
    for (double value : m_values)
        WriteXmlDouble(value, writer);
    writer.Write("</PntList2D>");
}

void CPntList2D::ParseText(std::string_view text)
{
    const size_t first = m_values.size();
    // Any XML white space separates numbers: a file whose pairs stand on
    // lines of their own keeps every number.
    const char* p = text.data();
    const char* end = p + text.size();
    double value = 0.0;
    while (p < end) {
        while (p < end && IsPntListSpace(*p))
            ++p;
        if (p == end)
            break;
        // Most tokens are plain decimals, read in the same pass that finds
        // their end.
        const char* stop = ReadGeomPlainDecimal(p, end, &value);
        if (stop != nullptr && (stop == end || IsPntListSpace(*stop))) {
            m_values.push_back(value);
            p = stop;
            continue;
        }
        const char* start = p;
        while (p < end && !IsPntListSpace(*p))
            ++p;
        if (ReadGeomNumberToken(std::string_view(start, static_cast<size_t>(p - start)), &value))
            m_values.push_back(value);
    }
    // Stations, offsets and elevations all arrive in the project's units.
    const double linear = CurrentReadUnits().linear;
    if (linear != 1.0)
        for (size_t k = first; k < m_values.size(); ++k)
            m_values[k] *= linear;
}

void CPntList2D::SortByOffset()
{
    // Insertion sort over whole pairs: stable, so that pairs at one offset
    // (a vertical face) keep their order, and quick for the nearly sorted
    // lists a template builds.
    const size_t pairs = m_values.size() / 2;
    for (size_t i = 1; i < pairs; ++i) {
        const double offset = m_values[2 * i];
        const double elevation = m_values[2 * i + 1];
        size_t j = i;
        while (j > 0 && m_values[2 * (j - 1)] > offset) {
            m_values[2 * j] = m_values[2 * (j - 1)];
            m_values[2 * j + 1] = m_values[2 * (j - 1) + 1];
            --j;
        }
        m_values[2 * j] = offset;
        m_values[2 * j + 1] = elevation;
    }
}
