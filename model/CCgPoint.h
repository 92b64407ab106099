// The program-wide point. This is the share that the COGO library and the
// units object reach today; the LandXML point base, drawing and the table
// fields join it when the data model is built.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"

class CCgPoint {
public:
    CCgPoint() = default;
    explicit CCgPoint(const CString& name) : m_name(name) {}
    virtual ~CCgPoint() = default;

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    const CString& GetCode() const { return m_code; }
    void SetCode(const CString& code) { m_code = code; }
    const CString& GetNote() const { return m_note; }
    void SetNote(const CString& note) { m_note = note; }

    double GetEasting() const { return m_east; }
    double GetNorthing() const { return m_north; }
    double GetElevation() const { return m_elevation; }
    void SetEasting(double v) { m_east = v; }
    void SetNorthing(double v) { m_north = v; }
    void SetElevation(double v) { m_elevation = v; }

    int GetRole() const { return m_role; }
    void SetRole(int role) { m_role = role; }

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
    CString m_name;
    CString m_code;
    CString m_note;
    double m_east = -99999999.0;
    double m_north = -99999999.0;
    double m_elevation = -99999999.0;
    int m_role = 0;
    int32_t m_handle = 0;
};
