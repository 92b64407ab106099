// The points of a coordinate geometry's lines and curves and of a parcel:
// the LandXML elements "Start", "End", "Center" and "PI". Each is a
// LandXML point (attributes and "northing easting [elevation]" content)
// that writes itself as a whole element of its own name.
#pragma once

#include "model/CLandXmlPoint.h"

class CStart : public CLandXmlPoint {
public:
    CStart();
    void WriteXml(CLandXmlWriter& writer) override;
};

class CEnd : public CLandXmlPoint {
public:
    CEnd();
    void WriteXml(CLandXmlWriter& writer) override;
};

class CCenter : public CLandXmlPoint {
public:
    CCenter();
    void WriteXml(CLandXmlWriter& writer) override;
};

class CPI : public CLandXmlPoint {
public:
    CPI();
    void WriteXml(CLandXmlWriter& writer) override;
};
