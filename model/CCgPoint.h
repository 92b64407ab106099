// The program-wide point: the LandXML element "CgPoint". Every surveyed,
// computed, imported or keyed-in point of the project, and every point read
// from a LandXML file, is one. Its LandXML point base holds the name (the
// point ID), desc, code, role and the other attributes of the schema's
// point type and the position; this class adds the attributes the point
// table stores, the surveyor's note and the handle by which the COGO
// library refers to a stored point.
//
// This is the share that the COGO library, the units object and the LandXML
// reader and writer reach today; drawing, the GNSS position and the feature
// code link join it when the point object is built.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlPoint.h"
#include "platform/base/CString.h"

#include <cstdint>

class CCgPoint : public CLandXmlPoint {
public:
    CCgPoint();
    // A point of a collection (the reader's points of a file's CgPoints).
    explicit CCgPoint(CLandXmlElement* parent);
    explicit CCgPoint(const CString& name);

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
    CString GetNote() const { return m_note; }
    void SetNote(const CString& note) { m_note = note; }
    bool HasNote() const { return !m_note.IsEmpty(); }
    void ClearNote() { m_note.Empty(); }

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
    CString GetOID() const { return m_oid; }
    void SetOID(const CString& oid);
    bool HasOID() const { return m_hasOid; }
    void ClearOID() { m_hasOid = false; }
    CString GetSurveyOrder() const { return m_surveyOrder; }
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
    CString GetSurveyHorizontalOrder() const { return m_surveyHorizontalOrder; }
    void SetSurveyHorizontalOrder(const CString& order);
    bool HasSurveyHorizontalOrder() const { return m_hasSurveyHorizontalOrder; }
    void ClearSurveyHorizontalOrder() { m_hasSurveyHorizontalOrder = false; }
    CString GetSurveyVerticalOrder() const { return m_surveyVerticalOrder; }
    void SetSurveyVerticalOrder(const CString& order);
    bool HasSurveyVerticalOrder() const { return m_hasSurveyVerticalOrder; }
    void ClearSurveyVerticalOrder() { m_hasSurveyVerticalOrder = false; }

    // The GNSS position: latitude and longitude in decimal degrees, height
    // and the three standard deviations in the project distance unit.
    // SetGnssData stores all six and marks the point as holding GNSS data;
    // nothing clears that mark.
    void SetGnssData(double latitude, double longitude, double height, double latitudeStdDev,
        double longitudeStdDev, double heightStdDev)
    {
        m_latitude = latitude;
        m_longitude = longitude;
        m_height = height;
        m_latitudeStdDev = latitudeStdDev;
        m_longitudeStdDev = longitudeStdDev;
        m_heightStdDev = heightStdDev;
        m_hasGnss = 1;
    }
    int HasGnssData() const { return m_hasGnss; }
    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    double GetHeight() const { return m_height; }
    double GetLatitudeStdDev() const { return m_latitudeStdDev; }
    double GetLongitudeStdDev() const { return m_longitudeStdDev; }
    double GetHeightStdDev() const { return m_heightStdDev; }

    // The handle the point database gave this point (0 while it has none).
    int32_t GetHandle() const { return m_handle; }
    void SetHandle(int32_t handle) { m_handle = handle; }

    // Fills the whole record: position, texts, ID, link and status.
    void ToCogoPoint(cogo_point_rec* rec) const;

    // Grid distance to `other` divided by the COGO library's combined scale
    // factor (ground distance); mode 1 adds the elevation difference (slope
    // distance). 0 when `other` is missing.
    double DistanceTo(const CCgPoint* other, int mode) const;
    // Azimuth to `other` in decimal degrees [0, 360), clockwise from grid
    // north; 0 when `other` is missing.
    double AzimuthTo(const CCgPoint* other) const;

private:
    bool m_hasOid = false;
    bool m_hasSurveyOrder = false;
    bool m_hasPntSurv = false;
    bool m_hasZoneNumber = false;
    bool m_hasSurveyHorizontalOrder = false;
    bool m_hasSurveyVerticalOrder = false;
    CString m_oid;
    CString m_surveyOrder;
    int m_pntSurv = 0;
    int m_zoneNumber = 0;
    CString m_surveyHorizontalOrder;
    CString m_surveyVerticalOrder;
    CString m_note;
    int32_t m_handle = 0;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    double m_height = 0.0;
    double m_latitudeStdDev = 0.0;
    double m_longitudeStdDev = 0.0;
    double m_heightStdDev = 0.0;
    int m_hasGnss = 0;
};
