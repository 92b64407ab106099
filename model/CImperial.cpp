#include "model/CImperial.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"

CImperial::CImperial()
    : CLandXmlElement(nullptr)
{
    SetTypeId(kLandXmlTypeImperial);
    SetFlags(kLoadRequested);
}

void CImperial::ReadAttributes(LandXmlAttributes attributes)
{
    CString value;
    int index;
    if (GetAttribute(value, "areaUnit", attributes) && (index = ParseImperialAreaUnit(value)) >= 0)
        SetAreaUnit(index);
    if (GetAttribute(value, "linearUnit", attributes) && (index = ParseImperialLinearUnit(value)) >= 0)
        SetLinearUnit(index);
    // Kept so that the file is written back with the temperature unit the
    // schema requires.
    if (GetAttribute(value, "temperatureUnit", attributes) && (index = ParseImperialTemperatureUnit(value)) >= 0)
        SetTemperatureUnit(index);
    if (GetAttribute(value, "angularUnit", attributes) && (index = ParseAngularUnit(value)) >= 0)
        SetAngularUnit(index);
    if (GetAttribute(value, "directionUnit", attributes) && (index = ParseAngularUnit(value)) >= 0)
        SetDirectionUnit(index);
}

void CImperial::WriteXml(CLandXmlWriter& writer)
{
    struct Unit {
        const char* attribute;
        void (*write)(int, CLandXmlWriter&);
    };
    static const Unit units[10] = {
        { " areaUnit=\"", WriteImperialAreaUnit },
        { " linearUnit=\"", WriteImperialLinearUnit },
        { " volumeUnit=\"", WriteImperialVolumeUnit },
        { " temperatureUnit=\"", WriteImperialTemperatureUnit },
        { " pressureUnit=\"", WriteImperialPressureUnit },
        { " diameterUnit=\"", WriteImperialDiameterUnit },
        { " widthUnit=\"", WriteImperialWidthUnit },
        { " heightUnit=\"", WriteImperialHeightUnit },
        { " angularUnit=\"", WriteAngularUnit },
        { " directionUnit=\"", WriteAngularUnit },
    };
    writer.Write("<");
    writer.Write("Imperial");
    for (int i = 0; i < 10; ++i) {
        if (!m_has[i])
            continue;
        writer.Write(units[i].attribute);
        units[i].write(m_units[i], writer);
        writer.Write("\"");
    }
    writer.Write(">");
    writer.Write("</");
    writer.Write("Imperial");
    writer.Write(">");
}
