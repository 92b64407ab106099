// The optional attributes of the road geometry elements: a value and the
// flag that says whether it is set. Set stores the value and raises the
// flag, Clear lowers the flag only, Get answers the stored value whatever
// the flag.
//
// A number that is not finite is never stored: a file's "nan" or "inf", or
// a computation that overflowed, would otherwise be written back to
// LandXML, where no reader takes it.
#pragma once

#include "platform/base/CString.h"

#include <cmath>
#include <functional>
#include <string_view>

template <class T> struct GeomValue {
    T value {};
    bool has = false;

    void Set(const T& v)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(v))
                return;
        }
        value = v;
        has = true;
    }
};

// The get/set/has/clear quartet of one attribute held in a GeomValue.
#define KW_GEOM_ATTRIBUTE(Type, Name, member)                                                                \
    virtual Type Get##Name() const { return member.value; }                                                 \
    virtual void Set##Name(Type value) { member.Set(value); }                                               \
    virtual bool Has##Name() const { return member.has; }                                                   \
    virtual void Clear##Name() { member.has = false; }

class CLandXmlPoint;
class CLandXmlWriter;
struct cogo_point_rec;
using LandXmlAttributesList = const char* const*;

// Writers of one attribute each (a blank, the name, '=', the quoted value):
// nothing when the attribute is not set. Numbers "%.8lf ", texts escaped,
// enumerations as the text of their table.
void WriteGeomDouble(const char* name, const GeomValue<double>& value, CLandXmlWriter& writer);
void WriteGeomText(const char* name, const GeomValue<CString>& value, CLandXmlWriter& writer);
void WriteGeomEnum(
    const char* name, const GeomValue<int>& value, void (*write)(int, CLandXmlWriter&), CLandXmlWriter& writer);

// Readers of one attribute of a start tag (name in any case): a number is
// taken when the text reads as exactly one finite number; an enumeration
// when its text is in the table; a text as it stands. Anything else leaves
// the attribute as it was.
void ReadGeomDouble(LandXmlAttributesList attributes, const char* name, GeomValue<double>& value);
void ReadGeomText(LandXmlAttributesList attributes, const char* name, GeomValue<CString>& value);
void ReadGeomEnum(
    LandXmlAttributesList attributes, const char* name, GeomValue<int>& value, int (*parse)(const char*));
// Whether a text reads as exactly one finite number ("%lf").
bool ParseGeomNumber(const char* text, double* value);
// One white-space separated token of element content read as "%lf" reads
// it (its leading number), taken when finite. A token of 64 characters or
// more is no number: nothing that long is one, and it is never copied.
bool ReadGeomNumberToken(std::string_view token, double* value);
// The quick path of number reading: a plain decimal "[-]digits[.digits]" at
// `p` whose digits, taken as an integer, stay below 2^53 is read exactly
// (that integer and the power of ten that divides it are exact doubles,
// so the one division rounds as strtod does). Answers the end of the
// number, or null (value untouched) when what stands at `p` is not of
// that form, is longer or goes on with an exponent.
const char* ReadGeomPlainDecimal(const char* p, const char* end, double* value);

// The point's resolved easting, northing and elevation in a fresh record;
// false when the point is missing or has no plan position.
bool GeomPointRecord(const CLandXmlPoint* point, cogo_point_rec* record);
// The distance along and offset across of a plan position from the element
// `setUp` makes the cogo library's current one, into whichever of the two
// is asked for; 0 when the position is unset, the set-up fails or the
// position does not project onto the element.
int ElementDistanceOffset(
    double easting, double northing, const std::function<bool()>& setUp, double* distance, double* offset);
// Moves `target` to `source`: its pntRef when it has one (and
// `takeReference`), else each of its own easting, northing and elevation
// that is set.
void MoveGeomPointTo(CLandXmlPoint* target, const CLandXmlPoint* source, bool takeReference = true);

// An element's owned point slot: the new point replaces (and deletes) the
// one it held.
template <class Point> void ReplaceGeomPoint(Point*& slot, Point* point)
{
    if (slot != point)
        delete slot;
    slot = point;
}

// A copy of another element's point that holds the position the other
// answers (a referenced project point's, resolved), not its reference; the
// elevation is the copied point's own.
template <class Point> Point* ResolvedGeomPointCopy(const Point* other)
{
    if (other == nullptr)
        return nullptr;
    auto* copy = new Point(static_cast<const CLandXmlPoint&>(*other));
    copy->SetNorthing(other->GetNorthing());
    copy->SetEasting(other->GetEasting());
    return copy;
}

// A new point at easting 0, northing 0, its elevation unset.
template <class Point> Point* NewGeomPointAtOrigin()
{
    auto* point = new Point();
    point->SetEasting(0.0);
    point->SetNorthing(0.0);
    return point;
}
