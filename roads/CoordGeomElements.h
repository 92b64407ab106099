// The lines and curves of a coordinate geometry (the LandXML elements
// "Line" and "Curve"): each owns its points and writes itself as a whole
// element. A curve goes about its centre from its start to its end in the
// direction of its "rot" attribute (clockwise or counter-clockwise).
#pragma once

#include "model/CLandXmlElement.h"

class CCenter;
class CEnd;
class CPI;
class CStart;

class CLine : public CLandXmlElement {
public:
    explicit CLine(CLandXmlElement* parent = nullptr);
    ~CLine() override;

    // "<Line>", the start, the end, "</Line>".
    void WriteXml(CLandXmlWriter& writer) override;
    // A line takes none of its attributes.
    void ReadAttributes(LandXmlAttributes attributes);
    // Marks the line loaded when its load was requested.
    void EndElement();

    // The setters take the point over; one they replace is deleted.
    CStart* GetStartPoint() const { return m_start; }
    void SetStartPoint(CStart* start);
    CEnd* GetEndPoint() const { return m_end; }
    void SetEndPoint(CEnd* end);

private:
    CStart* m_start = nullptr;
    CEnd* m_end = nullptr;
};

class CCurve : public CLandXmlElement {
public:
    enum Rotation { kRotationUnset, kClockwise, kCounterClockwise };

    explicit CCurve(CLandXmlElement* parent = nullptr);
    ~CCurve() override;

    // "<Curve rot=...>", the start, centre, end and PI that are set,
    // "</Curve>". An unset rotation is written as the short way round.
    void WriteXml(CLandXmlWriter& writer) override;
    // "rot": "cw" or "ccw"; another text leaves the rotation unset.
    void ReadAttributes(LandXmlAttributes attributes);
    void EndElement();

    Rotation GetRotation() const { return m_rotation; }
    void SetRotation(Rotation rotation) { m_rotation = rotation; }
    // The rotation, or, when unset, the direction of the short way from the
    // start to the end (counter-clockwise without points to tell).
    Rotation GetEffectiveRotation() const;

    CStart* GetStartPoint() const { return m_start; }
    void SetStartPoint(CStart* start);
    CCenter* GetCenterPoint() const { return m_center; }
    void SetCenterPoint(CCenter* center);
    CEnd* GetEndPoint() const { return m_end; }
    void SetEndPoint(CEnd* end);
    CPI* GetPIPoint() const { return m_pi; }
    void SetPIPoint(CPI* pi);

private:
    Rotation m_rotation = kRotationUnset;
    CStart* m_start = nullptr;
    CCenter* m_center = nullptr;
    CEnd* m_end = nullptr;
    CPI* m_pi = nullptr;
};
