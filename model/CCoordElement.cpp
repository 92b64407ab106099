/*
 * Writes a point-like element's coordinates as content; an unset value leaves no placeholder, so
 * later ones move forward.
 */
#include "model/CCoordElement.h"

#include "model/LandXmlValueWriters.h"

CCoordElement::CCoordElement()
    : CLandXmlElement(nullptr)
{
}

void CCoordElement::WriteCoordinates(CLandXmlWriter& writer)
{
    if (HasNorthing())
        WriteXmlDouble(m_northing, writer);
    if (HasEasting())
        WriteXmlDouble(m_easting, writer);
    if (HasElevation())
        WriteXmlDouble(m_elevation, writer);
}
