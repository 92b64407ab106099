// The points of the geometry elements (and of a parcel): the LandXML
// elements "Start", "End", "Center" and "PI". Each is a LandXML point
// (attributes and "northing easting [elevation]" content) that writes
// itself as a whole element of its own name, with no line break. The
// element that holds a point owns it; a point is never shared.
//
// Built from another point, a point takes every attribute set in the source
// and its coordinates (the point base's copy).
#pragma once

#include "model/CLandXmlPoint.h"

class CStart : public CLandXmlPoint {
public:
    CStart();
    explicit CStart(const CLandXmlPoint& other);
    void WriteXml(CLandXmlWriter& writer) override;
};

class CEnd : public CLandXmlPoint {
public:
    CEnd();
    explicit CEnd(const CLandXmlPoint& other);
    void WriteXml(CLandXmlWriter& writer) override;
};

class CCenter : public CLandXmlPoint {
public:
    CCenter();
    explicit CCenter(const CLandXmlPoint& other);
    void WriteXml(CLandXmlWriter& writer) override;
};

class CPI : public CLandXmlPoint {
public:
    CPI();
    explicit CPI(const CLandXmlPoint& other);
    void WriteXml(CLandXmlWriter& writer) override;
};
