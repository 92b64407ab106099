/*
 * Gives the point its storage, its exchange with the COGO library's point record, its moves and
 * its display text. Going out, a point is packed into the record's fixed-size fields, and the
 * description has its coordinates formatted from that same record; coming in, a record is unpacked
 * and the feature code that later decides visibility is linked. The handle ties these together:
 * above 0 it becomes the record's link, and destruction returns it to its issuer. Both moves
 * compute the new position from this point before they write to any target.
 */
#include "model/CCgPoint.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_job.h"
#include "model/CPointDatabase.h"
#include "model/LandXmlEnums.h"
#include "platform/base/SlabPool.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Copies text cut to the field's capacity (one byte is the terminator).
template <size_t N> void CopyCut(char (&field)[N], std::string_view text)
{
    size_t n = text.size();
    if (n > N - 1)
        n = N - 1;
    // An empty text may have no storage at all: memcpy must not see its null.
    if (n > 0)
        std::memcpy(field, text.data(), n);
    // n is at most N - 1 here, so at least one zero ends the text, and no bytes of an earlier,
    // longer text stay behind it.
    std::memset(field + n, 0, N - n);
}

// The text of a record's field, up to its first NUL (or its whole size).
template <size_t N> std::string_view FieldText(const char (&field)[N])
{
    // The length is bounded by N, so a field filled to its last byte without a NUL is not read
    // past its end. The view borrows the record's storage and is valid only as long as the record.
    return std::string_view(field, ::strnlen(field, N));
}

} // namespace

namespace {

// Never destroyed: points deleted at exit, after the statics are gone,
// still give their blocks back to it.
SlabPool& PointPool()
{
    static SlabPool* pool = new SlabPool(sizeof(CCgPoint));
    return *pool;
}

} // namespace

void* CCgPoint::operator new(size_t size)
{
    // A class derived from the point is of another size and is made as any
    // other object.
    return size == sizeof(CCgPoint) ? PointPool().Allocate() : ::operator new(size);
}

// The destructor is virtual, so a delete through a base pointer still passes the size of the real
// object, and the test picks the same source that operator new used.
void CCgPoint::operator delete(void* block, size_t size)
{
    if (size == sizeof(CCgPoint))
        PointPool().Free(block);
    else
        ::operator delete(block);
}

CCgPoint::CCgPoint()
{
    SetTypeId(kLandXmlTypeCgPoint);
}

// The handle goes back only when an issuer was given with it. The issuer is a plain pointer, so
// the database must still exist when its points are destroyed.
CCgPoint::~CCgPoint()
{
    EraseMarker();
    if (m_handleIssuer != nullptr && m_handle > 0)
        m_handleIssuer->ReleaseHandle(m_handle, this);
}

CCgPoint::CCgPoint(CLandXmlElement* parent)
    : CCgPoint()
{
    SetParent(parent);
}

CCgPoint::CCgPoint(const CString& name)
    : CCgPoint()
{
    SetName(name);
}

void CCgPoint::ToCogoPoint(cogo_point_rec* rec) const
{
    if (rec == nullptr)
        return;
    // The code/description field carries the code; the LandXML desc stands
    // in for a missing code.
    CopyCut(rec->code, HasCode() ? CodeText() : HasDesc() ? DescText() : std::string_view());
    CopyCut(rec->note, m_note.View());
    CopyCut(rec->id, NameText());
    rec->east = GetX();
    rec->north = GetY();
    rec->elevation = GetZ();
    // A point held by the project's point database is linked by its handle
    // (status 1); a point of a LandXML file's collection links to nothing
    // (status 3), nor does a free point (status 0).
    if (m_handle > 0) {
        rec->link = m_handle;
        rec->status = 1;
    } else {
        rec->link = 0;
        rec->status = GetParent() != nullptr ? 3 : 0;
    }
}

// Code, note and position are taken over before the feature code is looked up, so an answer of
// none for an unknown code does not mean that the point is unchanged.
CCgPoint* CCgPoint::FromCogoPoint(cogo_point_rec* rec, int adopt)
{
    if (rec == nullptr)
        return nullptr;
    // Only in this case does the record's ID replace the name; a record that already has a link
    // leaves the name alone. A point without a handle writes 0, so the link stays empty.
    if (rec->link == 0 && adopt == 1) {
        SetNameText(FieldText(rec->id));
        rec->link = m_handle;
    }
    SetCodeText(FieldText(rec->code));
    m_note.Assign(FieldText(rec->note));
    SetY(rec->north);
    SetX(rec->east);
    SetZ(rec->elevation);
    fcf_feature_rec* feature = cogo_fcf_find(rec->code);
    if (feature == nullptr)
        return nullptr;
    m_featureCode = feature;
    // A feature code with zone 0 leaves the zone the point already has.
    if (feature->zone_number != 0)
        SetZoneNumber(feature->zone_number);
    return this;
}

// The handle and its issuer are not copied, so a copy never gives back the source's handle. The
// feature code link, zone number, OID and survey orders, the stake order among them, are not
// copied either.
void CCgPoint::CopyFrom(const CCgPoint& other)
{
    SetName(other.GetName());
    SetY(other.GetY());
    SetX(other.GetX());
    SetZ(other.GetZ());
    SetRole(other.GetRole());
    SetDTMAttribute(other.GetDTMAttribute());
    SetDesc(other.GetDesc());
    SetCode(other.GetCode());
    SetPntSurv(other.GetPntSurv());
    SetNote(other.GetNote());
    SetPointGeometry(other.GetPointGeometry());
    SetState(other.GetState());
    SetGnssData(other.GetLatitude(), other.GetLongitude(), other.GetHeight(), other.GetLatitudeStdDev(),
        other.GetLongitudeStdDev(), other.GetHeightStdDev());
}

void CCgPoint::SetGnssData(double latitude, double longitude, double height, double latitudeStdDev,
    double longitudeStdDev, double heightStdDev)
{
    m_extras.Set(&Extras::latitude, latitude);
    m_extras.Set(&Extras::longitude, longitude);
    m_extras.Set(&Extras::height, height);
    m_extras.Set(&Extras::latitudeStdDev, latitudeStdDev);
    m_extras.Set(&Extras::longitudeStdDev, longitudeStdDev);
    m_extras.Set(&Extras::heightStdDev, heightStdDev);
    m_hasGnss = true;
}

void CCgPoint::MoveByBearing(double distance, double azimuth, CCgPoint* target)
{
    CKestrelwickApp* app = GetApp();
    double radians = app != nullptr ? app->GetUnitsSettings()->ConvertAngle(azimuth, 6, 11)
                                    : azimuth * 0.017453292519943295;
    // The ground distance is laid out on the grid.
    const double grid = cogo_ground_to_grid(distance);
    // Azimuths run clockwise from north, so the sine gives the east part and the cosine the north
    // part: 100 on the grid at azimuth 90 moves the point 100 east and practically 0 north.
    double dEast = std::sin(radians) * grid;
    double dNorth = std::cos(radians) * grid;
    double north = GetY() + dNorth;
    double east = GetX() + dEast;
    double elevation = GetZ();
    CCgPoint* moved = target != nullptr ? target : this;
    // The copy brings this point's old position along, so the new coordinates must be set after
    // it.
    if (target != nullptr)
        target->CopyFrom(*this);
    moved->SetY(north);
    moved->SetX(east);
    moved->SetZ(elevation);
}

void CCgPoint::MoveBySlope(double slopeDistance, double azimuth, double zenith, CCgPoint* target)
{
    CKestrelwickApp* app = GetApp();
    double az = app != nullptr ? app->GetUnitsSettings()->ConvertAngle(azimuth, 6, 11)
                               : azimuth * 0.017453292519943295;
    double zen = app != nullptr ? app->GetUnitsSettings()->ConvertAngle(zenith, 6, 11)
                                : zenith * 0.017453292519943295;
    // The zenith angle is measured from straight up, so its sine gives the horizontal part: a
    // slope distance of 100 at zenith 60 gives 86.60 horizontal and 50 vertical, and beyond 90 the
    // vertical part turns negative.
    double horizontal = std::sin(zen) * slopeDistance;
    double vertical = std::cos(zen) * slopeDistance;
    double north = GetY() + std::cos(az) * horizontal;
    double east = GetX() + std::sin(az) * horizontal;
    // Without a starting elevation there is nothing to add the height difference to, so the result
    // is marked as having no value.
    double elevation = HasElevation() ? GetZ() + vertical : cogo_no_value;
    CCgPoint* moved = target != nullptr ? target : this;
    if (target != nullptr)
        target->CopyFrom(*this);
    moved->SetY(north);
    moved->SetX(east);
    moved->SetZ(elevation);
}

void CCgPoint::SetStakeOrder(int order)
{
    if (order > 0) {
        CString text;
        text.Format("%d", order);
        SetSurveyVerticalOrder(text);
    } else {
        // Clearing only lowers the flag, so the old text is emptied separately; the ordinary
        // setter would raise the flag again.
        m_extras.Set(&Extras::surveyVerticalOrder, CString());
        ClearSurveyVerticalOrder();
    }
}

int CCgPoint::GetStakeOrder() const
{
    if (!HasSurveyVerticalOrder())
        return 0;
    // Reading stops at the first character that is not part of the number: "12b" gives 12, and
    // text without a leading number gives 0, the same as no order.
    return static_cast<int>(std::strtol(GetSurveyVerticalOrder(), nullptr, 10));
}

void CCgPoint::GetDescription(CString& text)
{
    text = LoadStr(27473, "Point ");
    text += GetName();
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        CUnitsSettings* units = app->GetUnitsSettings();
        cogo_point_rec rec {};
        ToCogoPoint(&rec);
        // FormatCoordinate is told only the axis, so the units settings must be given this point's
        // record before the loop.
        units->SetCoordinateFromRecord(&rec);
        for (int axis = 0; axis < 3; ++axis) {
            text += axis == 0 ? "  " : " ";
            text += units->GetAxisLabel(axis, 2, 0, -1);
            text += " ";
            text += units->FormatCoordinate(axis, 0, 0, -1);
        }
    }
    text += "\r\n";
    text += LoadStr(27481, "Desc:");
    text += GetCode();
    if (HasRole()) {
        text += LoadStr(27482, " Role: ");
        text += GetPointRoleName(GetRole());
    }
    if (HasDTMAttribute()) {
        text += LoadStr(27483, " DTM: ");
        text += GetDtmAttributeTypeName(GetDTMAttribute());
    }
    text += "\r\n";
    if (!m_note.Empty()) {
        text += LoadStr(27484, "Note: ");
        text += GetNote();
    }
}

int CCgPoint::IsShown() const
{
    CLandXmlElement* parent = GetParent();
    // A handle alone is not enough: a point without a parent falls through to the test below and,
    // having no holder, is not shown.
    if (parent != nullptr && m_handle > 0)
        return m_featureCode == nullptr || m_featureCode->display_switch[0] != 0 ? 1 : 0;
    CLandXmlElement* holder = parent != nullptr ? parent->GetParent() : nullptr;
    return holder != nullptr && (holder->GetFlags() & 0x800) != 0 ? 1 : 0;
}
