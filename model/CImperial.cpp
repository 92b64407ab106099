/*
 * Gives an imperial unit set its attribute table and its project defaults. Reading and writing
 * both pass the same table with the index array and the has-flags, so a slot number means the same
 * unit on both paths. For a new document the project's length setting picks the default indexes,
 * which are then stored as set values; the writer also receives them beside the stored ones.
 */
#include "model/CImperial.h"

#include "foundation/UnitsSettings.h"
#include "model/CLandXmlWriter.h"
#include "model/CUnits.h"
#include "model/LandXmlEnums.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <iterator>

namespace {

// Row order is the slot order of the accessors: row 1 is linearUnit and GetLinearUnit reads slot
// 1. Moving a row without its slot would write one unit under another's name. The last two rows
// share one parser and writer.
const LandXmlUnitAttribute kImperialUnits[kLandXmlUnitCount] = {
    { "areaUnit", ParseImperialAreaUnit, WriteImperialAreaUnit },
    { "linearUnit", ParseImperialLinearUnit, WriteImperialLinearUnit },
    { "volumeUnit", ParseImperialVolumeUnit, WriteImperialVolumeUnit },
    { "temperatureUnit", ParseImperialTemperatureUnit, WriteImperialTemperatureUnit },
    { "pressureUnit", ParseImperialPressureUnit, WriteImperialPressureUnit },
    { "diameterUnit", ParseImperialDiameterUnit, WriteImperialDiameterUnit },
    { "widthUnit", ParseImperialWidthUnit, WriteImperialWidthUnit },
    { "heightUnit", ParseImperialHeightUnit, WriteImperialHeightUnit },
    { "angularUnit", ParseAngularUnit, WriteAngularUnit },
    { "directionUnit", ParseAngularUnit, WriteAngularUnit },
};

} // namespace

CImperial::CImperial()
    : CLandXmlElement(nullptr)
{
    SetTypeId(kLandXmlTypeImperial);
    SetFlags(kLoadRequested);
}

void CImperial::ReadAttributes(LandXmlAttributes attributes)
{
    ReadUnitAttributes(kImperialUnits, attributes, m_units, m_has);
}

void CImperial::WriteXml(CLandXmlWriter& writer)
{
    int defaults[kLandXmlRequiredUnitCount];
    ProjectDefaults(defaults);
    WriteUnitElement("Imperial", kImperialUnits, m_units, m_has, defaults, writer);
}

void CImperial::ProjectDefaults(int (&defaults)[kLandXmlRequiredUnitCount])
{
    // squareFoot, foot (USSurveyFoot for a project in US survey feet),
    // cubicYard, fahrenheit, inHG.
    CKestrelwickApp* app = GetApp();
    // Without an application or settings this is false, which selects index 1, the foot.
    const bool surveyFeet = app != nullptr && app->GetUnitsSettings() != nullptr
        && CUnitsSettings::GetBaseDistanceUnit(app->GetUnitsSettings()->GetLengthUnit(0)) == 4;
    // In slot order from area to pressure. Distance unit 4 gives 2, 2, 5, 1, 2; other units give
    // 2, 1, 5, 1, 2.
    const int imperial[kLandXmlRequiredUnitCount] = { 2, surveyFeet ? 2 : 1, 5, 1, 2 };
    std::copy(std::begin(imperial), std::end(imperial), std::begin(defaults));
}

void CImperial::SetProjectUnits()
{
    int defaults[kLandXmlRequiredUnitCount];
    ProjectDefaults(defaults);
    SetProjectUnitValues(defaults, m_units, m_has);
}
