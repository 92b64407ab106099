// The program-wide point: the LandXML element "CgPoint". Every surveyed,
// computed, imported or keyed-in point of the project, and every point read
// from a LandXML file, is one. Its LandXML point base holds the name (the
// point ID), desc, code, role and the other attributes of the schema's
// point type and the position; this class adds the attributes the point
// table stores, the surveyor's note and the handle by which the COGO
// library refers to a stored point.
//
// A point of the project point collection carries a handle, a positive
// integer from the point database's table by which the COGO library's
// point link names it; the point gives its handle back when it is
// destroyed, so a stale link never resolves to a freed point.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlPoint.h"
#include "model/RareFields.h"
#include "platform/base/CString.h"

#include <cstdint>

struct fcf_feature_rec;
class CPointDatabase;

class CCgPoint : public CLandXmlPoint {
public:
    CCgPoint();
    ~CCgPoint() override;
    // A point of a collection (the reader's points of a file's CgPoints).
    explicit CCgPoint(CLandXmlElement* parent);
    explicit CCgPoint(const CString& name);

    // Points are made by the hundred thousand when a large file is read;
    // they come from a pool of their own (see SlabPool).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // The "CgPoint" element: its attributes (the note stands in for a
    // missing desc; DTMAttribute is always written), the coordinates and
    // the end tag.
    void WriteXml(CLandXmlWriter& writer) override;
    // The point base's attributes, then OID, the survey orders, pntSurv
    // (when its text is in the table) and zoneNumber (when above 0).
    void ReadAttributes(LandXmlAttributes attributes) override;
    // The coordinates; then the point counts as loaded.
    void ReadContent(const char* text) override;

    // The note is present exactly when it is not empty.
    CString GetNote() const { return CString(m_note.View()); }
    void SetNote(const CString& note) { m_note.Assign(note.str()); }
    bool HasNote() const { return !m_note.Empty(); }
    void ClearNote() { m_note.Clear(); }

    // The stored easting, northing and elevation (no pntRef look-up); the
    // setters store any value unchanged and leave pntRef alone.
    double GetX() const { return GetRawEasting(); }
    double GetY() const { return GetRawNorthing(); }
    double GetZ() const { return GetRawElevation(); }
    void SetX(double value) { SetRawEasting(value); }
    void SetY(double value) { SetRawNorthing(value); }
    void SetZ(double value) { SetRawElevation(value); }

    // Set stores the value and raises the flag (zoneNumber: only for a
    // value other than 0); Clear lowers the flag only.
    CString GetOID() const { return m_extras.Get(&Extras::oid); }
    void SetOID(const CString& oid);
    bool HasOID() const { return m_hasOid; }
    void ClearOID() { m_hasOid = false; }
    CString GetSurveyOrder() const { return m_extras.Get(&Extras::surveyOrder); }
    void SetSurveyOrder(const CString& order);
    bool HasSurveyOrder() const { return m_hasSurveyOrder; }
    void ClearSurveyOrder() { m_hasSurveyOrder = false; }
    int GetPntSurv() const { return m_pntSurv; }
    void SetPntSurv(int type);
    bool HasPntSurv() const { return m_hasPntSurv; }
    void ClearPntSurv() { m_hasPntSurv = false; }
    int GetZoneNumber() const { return m_zoneNumber; }
    void SetZoneNumber(int zone);
    bool HasZoneNumber() const { return m_hasZoneNumber; }
    void ClearZoneNumber() { m_hasZoneNumber = false; }
    CString GetSurveyHorizontalOrder() const { return m_extras.Get(&Extras::surveyHorizontalOrder); }
    void SetSurveyHorizontalOrder(const CString& order);
    bool HasSurveyHorizontalOrder() const { return m_hasSurveyHorizontalOrder; }
    void ClearSurveyHorizontalOrder() { m_hasSurveyHorizontalOrder = false; }
    CString GetSurveyVerticalOrder() const { return m_extras.Get(&Extras::surveyVerticalOrder); }
    void SetSurveyVerticalOrder(const CString& order);
    bool HasSurveyVerticalOrder() const { return m_hasSurveyVerticalOrder; }
    void ClearSurveyVerticalOrder() { m_hasSurveyVerticalOrder = false; }

    // The GNSS position: latitude and longitude in decimal degrees, height
    // and the three standard deviations in the project distance unit.
    // SetGnssData stores all six and marks the point as holding GNSS data;
    // nothing clears that mark.
    void SetGnssData(double latitude, double longitude, double height, double latitudeStdDev,
        double longitudeStdDev, double heightStdDev);
    int HasGnssData() const { return m_hasGnss ? 1 : 0; }
    double GetLatitude() const { return m_extras.Get(&Extras::latitude); }
    double GetLongitude() const { return m_extras.Get(&Extras::longitude); }
    double GetHeight() const { return m_extras.Get(&Extras::height); }
    double GetLatitudeStdDev() const { return m_extras.Get(&Extras::latitudeStdDev); }
    double GetLongitudeStdDev() const { return m_extras.Get(&Extras::longitudeStdDev); }
    double GetHeightStdDev() const { return m_extras.Get(&Extras::heightStdDev); }

    int32_t GetHandle() const { return m_handle; }
    // Called by the point database that issues the handle; the point hands
    // it back to that database when it is destroyed.
    void SetHandle(int32_t handle, CPointDatabase* issuer = nullptr)
    {
        m_handle = handle;
        m_handleIssuer = issuer;
    }

    // The feature code that styles the point's marker (not owned; none
    // until linked).
    fcf_feature_rec* GetFeatureCode() const { return m_featureCode; }
    void SetFeatureCode(fcf_feature_rec* code) { m_featureCode = code; }

    // Fills the whole record: code (else desc), note, ID, position, link
    // and status (1 with the handle of a stored point, 3 for a point of a
    // LandXML file's collection, 0 for a free point).
    void ToCogoPoint(cogo_point_rec* rec) const;
    void FillCogoPoint(void* rec) const { ToCogoPoint(static_cast<cogo_point_rec*>(rec)); }
    // Takes code, note and position from the record and links the feature
    // code. With `adopt` 1 and an empty link in the record the point takes
    // the record's ID and the record's link becomes this point. Answers the
    // point, or none when the record is missing or its code is not in the
    // feature code list (the old link then stays).
    CCgPoint* FromCogoPoint(cogo_point_rec* rec, int adopt);
    // Copies name, position, role, DTMAttribute, desc, code, pntSurv, note,
    // pointGeometry, state and the GNSS values, each through its setter.
    void CopyFrom(const CCgPoint& other);

    // Places `target` (a copy of this point), or with none this point, at
    // `distance` and `azimuth` (decimal degrees) from this point; the
    // distance is multiplied by the project's combined scale factor. The
    // elevation stays.
    void MoveByBearing(double distance, double azimuth, CCgPoint* target);
    // The same in three dimensions: slope distance, azimuth and zenith
    // angle (decimal degrees); no scale factor.
    void MoveBySlope(double slopeDistance, double azimuth, double zenith, CCgPoint* target);

    // The staking list's order, kept as decimal text in surveyVerticalOrder:
    // a value above 0 is stored ("%d"), 0 or less removes it.
    void SetStakeOrder(int order);
    // 0 when not in the staking list, else the leading integer of the text.
    int GetStakeOrder() const;

    // "Point <ID>", the three displayed coordinates, a line break, the code
    // with role and DTM attribute when present, a line break and the note.
    void GetDescription(CString& text) override;

    // Links the feature code (by the point's code, else the default "No
    // Desc" record) and (re)draws the point's marker in the style
    // sub-segment of its code inside the collection's map segment.
    void DrawStyled();
    // Inserts the point's marker into the map segment that is open (a file
    // being read); its key becomes the point's segment key.
    void DrawMarker();
    // Deletes the point's marker from the map, if it has one.
    void EraseMarker();
    // 1 when the point is to be shown: a project point when its feature
    // code's layer is visible (always without a link), another point when
    // the element holding its collection is visible.
    int IsShown() const;
    int QueryReserved() const { return 0; }

    // Grid distance to `other` divided by the COGO library's combined scale
    // factor (ground distance); mode 1 adds the elevation difference (slope
    // distance). 0 when `other` is missing.
    double DistanceTo(const CCgPoint* other, int mode) const;
    // Azimuth to `other` in decimal degrees [0, 360), clockwise from grid
    // north; 0 when `other` is missing.
    double AzimuthTo(const CCgPoint* other) const;

private:
    // What few points carry: the survey orders (the stake order among
    // them), the OID and the GNSS position.
    struct Extras {
        CString oid;
        CString surveyOrder;
        CString surveyHorizontalOrder;
        CString surveyVerticalOrder;
        double latitude = 0.0;
        double longitude = 0.0;
        double height = 0.0;
        double latitudeStdDev = 0.0;
        double longitudeStdDev = 0.0;
        double heightStdDev = 0.0;
    };

    bool m_hasOid = false;
    bool m_hasSurveyOrder = false;
    bool m_hasPntSurv = false;
    bool m_hasZoneNumber = false;
    bool m_hasSurveyHorizontalOrder = false;
    bool m_hasSurveyVerticalOrder = false;
    bool m_hasGnss = false;
    int m_pntSurv = 0;
    int m_zoneNumber = 0;
    int32_t m_handle = 0;
    CompactText m_note;
    CPointDatabase* m_handleIssuer = nullptr;
    fcf_feature_rec* m_featureCode = nullptr;
    RareFields<Extras> m_extras;
};
