#include "roads/CAlignment.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

namespace {

// Sets the COGO library's element up for one line or curve; `a`, `c` and
// `b` must outlive the queries.
bool AlignmentElementSetup(const CCoordGeom::Element& element, double startStation, cogo_point_rec* a,
    cogo_point_rec* c, cogo_point_rec* b)
{
    cogo_point_init(a);
    cogo_point_init(b);
    cogo_point_init(c);
    a->north = element.startNorth;
    a->east = element.startEast;
    b->north = element.endNorth;
    b->east = element.endEast;
    c->north = element.centerNorth;
    c->east = element.centerEast;
    a->elevation = b->elevation = c->elevation = cogo_no_value;
    return cogo_element_setup(element.curve ? 1 : 0, element.major ? 1 : 0, startStation, a, nullptr,
               element.curve ? c : nullptr, nullptr, b)
        != 0;
}

} // namespace

CAlignment::CAlignment(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
}

CAlignment::~CAlignment() = default;

void CAlignment::EmptyCoordGeoms()
{
    m_coordGeoms.clear();
}

CCoordGeom* CAlignment::AddCoordGeom()
{
    m_coordGeoms.push_back(std::make_unique<CCoordGeom>(this));
    return m_coordGeoms.back().get();
}

std::vector<CCoordGeom::Element> CAlignment::Elements() const
{
    std::vector<CCoordGeom::Element> all;
    for (const auto& geom : m_coordGeoms)
        for (const CCoordGeom::Element& element : geom->GetElements())
            all.push_back(element);
    return all;
}

int CAlignment::PointAtStation(double station, double offset, cogo_point_rec* out, int strict) const
{
    if (out == nullptr || !cogo_is_valid(station) || !cogo_is_valid(offset))
        return 0;
    const std::vector<CCoordGeom::Element> elements = Elements();
    double start = m_startStation;
    cogo_point_rec a, b, c;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!AlignmentElementSetup(elements[i], start, &a, &c, &b))
            return 0;
        const double end = cogo_element_end_station();
        const bool first = i == 0, last = i + 1 == elements.size();
        const bool inside = station >= start - 1e-9 && station <= end + 1e-9;
        if (inside || (strict == 0 && ((first && station < start) || (last && station > end))))
            return cogo_element_point_at(station, offset, out) != 0 ? 1 : 0;
        start = end;
    }
    return 0;
}

int CAlignment::StationOffsetAtPoint(const cogo_point_rec* point, double* station, double* offset, int strict) const
{
    double bestStation = cogo_no_value, bestOffset = cogo_no_value;
    bool found = false;
    const std::vector<CCoordGeom::Element> elements = Elements();
    double start = m_startStation;
    cogo_point_rec a, b, c;
    for (size_t i = 0; i < elements.size() && point != nullptr; ++i) {
        if (!AlignmentElementSetup(elements[i], start, &a, &c, &b))
            break;
        const double end = cogo_element_end_station();
        double s = cogo_no_value, o = cogo_no_value;
        const bool inside = cogo_element_station_offset(point, &s, &o);
        const bool line = !elements[i].curve;
        bool accepted = inside;
        if (!inside && strict == 0 && line && cogo_is_valid(s))
            accepted = (i == 0 && s < start) || (i + 1 == elements.size() && s > end);
        if (accepted && (!found || std::fabs(o) < std::fabs(bestOffset))) {
            bestStation = s;
            bestOffset = o;
            found = true;
        }
        start = end;
    }
    if (station != nullptr)
        *station = bestStation;
    if (offset != nullptr)
        *offset = bestOffset;
    return found ? 1 : 0;
}
