// The LandXML "Chain" element: a piece of horizontal alignment given by a
// list of project point IDs, walked in order. Consecutive points are joined
// by straight segments; a point whose pointGeometry is "curve" lies on a
// circular arc from the point before it to the point after it. The
// positions come from the project's points at the time of use, so a chain
// follows any later change of those points.
#pragma once

#include "foundation/cogo_point.h"
#include "roads/CGeomElement.h"
#include "roads/GeomAttribute.h"

#include <string_view>
#include <vector>

class CEnd;

class CChain : public CGeomElement {
public:
    // Project point IDs hold at most this many characters.
    static constexpr size_t kMaxPointIdLength = 32;
    // Chain text this long or longer is refused whole.
    static constexpr size_t kMaxTextLength = 16384;

    explicit CChain(CLandXmlElement* parent = nullptr);
    ~CChain() override;
    CChain(const CChain&) = delete;
    CChain& operator=(const CChain&) = delete;

    // "<Chain" with the set attributes (name, desc, code, state,
    // pointGeometry, DTMAttribute, timeStamp, role), ">", every ID followed
    // by one blank, "</Chain>".
    void WriteXml(CLandXmlWriter& writer) override;

    // Length along the walk: straight runs point to point, arcs through
    // their curve points. 0 for a chain with no segment.
    double GetLength() override;
    // The point at `distance` along the walk and `offset` across; a
    // distance before the start lies on the first segment's extension; 0
    // (record untouched) at or beyond the length + 0.001 or with no segment.
    int PointAt(cogo_point_rec* point, double distance, double offset) override;
    // Distance along and offset against the segment whose line or circle
    // lies nearest (smallest |offset|, the earlier on a tie); the foot may
    // lie outside that segment. 0 with no segment.
    int DistanceOffsetOf(double* distance, double* offset, double easting, double northing) override;

    // Takes the other chain's parent, its IDs, and its name, code,
    // DTMAttribute, pointGeometry and role where set.
    void CopyFrom(const CChain& other);
    // True when the list is not empty and every ID names a project point.
    bool AllPointsExist() const;
    // The chain's end point (made on first use) referring to the last ID;
    // none when the list is empty or the last ID names no project point.
    CEnd* GetEndPoint();
    // Azimuth from the second-to-last point to the last; 0.0 with fewer
    // than two IDs or when either names no project point.
    double GetEndDirection() const;

    std::vector<CString>& GetPointIds() { return m_pointIds; }
    const std::vector<CString>& GetPointIds() const { return m_pointIds; }

    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Code, m_code)
    KW_GEOM_ATTRIBUTE(int, State, m_state)
    KW_GEOM_ATTRIBUTE(int, PointGeometry, m_pointGeometry)
    KW_GEOM_ATTRIBUTE(int, DTMAttribute, m_dtmAttribute)
    KW_GEOM_ATTRIBUTE(CString, TimeStamp, m_timeStamp)
    KW_GEOM_ATTRIBUTE(int, Role, m_role)
    // Station at the chain's start; kept in memory only.
    virtual double GetStaStart() const { return m_staStart; }
    virtual void SetStaStart(double station) { m_staStart = station; }

    // Draws the chain's segments into the open map segment.
    void Draw();
    // (Re)builds the chain's own map segment.
    void BuildDisplay();

    // Reader hooks: the start tag's attributes; the element's text (IDs
    // separated by any XML white space). Text of kMaxTextLength characters
    // or more is refused whole, an ID longer than kMaxPointIdLength is
    // left out; either way the user is told, naming the alignment.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement(std::string_view text);

    // One piece of the walk: a straight run from `start` to `end`, or an arc
    // from `start` through `middle` to `end`.
    struct Segment {
        bool arc = false;
        cogo_point_rec start, middle, end;
        double length = 0.0;
    };
    std::vector<Segment> Walk() const;

private:
    // The name of the alignment (or else the element) the chain belongs
    // to, for messages.
    CString HolderName() const;

    std::vector<CString> m_pointIds;
    CEnd* m_endPoint = nullptr;
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_code;
    GeomValue<CString> m_timeStamp;
    GeomValue<int> m_state;
    GeomValue<int> m_pointGeometry;
    GeomValue<int> m_role;
    GeomValue<int> m_dtmAttribute;
    double m_staStart = 0.0;
};
