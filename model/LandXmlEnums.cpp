/*
 * Translates between the words LandXML uses for enumerated attributes and the small integer
 * indices the model keeps for them. Each enumeration has an array of words whose position is the
 * index, wrapped with its length in a table; thin Parse, Write and Get...Name functions bind one
 * table to the three shared routines LookupEnumText, WriteEnumText and EnumText. Reading turns
 * text into an index, with -1 for text the table does not know, and writing turns the index back
 * into the table's word. Index 0 is the literal word "null" in each table, which is a known value
 * and not the same as -1. The tables are constant and nothing here keeps state between calls, so
 * the functions can be called in any order.
 */
#include "model/LandXmlEnums.h"

#include "model/CLandXmlWriter.h"

#include <cstring>

// Finds the index by a linear scan that returns the first exact match. Nothing is trimmed or
// case-folded: with the angular table "grads" gives 2, while "Grads" or "grads " gives -1. Callers
// must test for a negative result before they use the index.
int LookupEnumText(const char* text, const LandXmlEnumTable& table)
{
    // A missing attribute can be passed on as a null pointer; without this test strlen would read
    // through it.
    if (text == nullptr)
        return -1;
    // Measured once here, so that the loop can turn down most candidates by length alone.
    size_t length = std::strlen(text);
    // Text of 256 characters or more is unknown without a scan. The words in the tables below are
    // far shorter, so the limit changes no result for them; a table with a longer word would never
    // match it.
    if (length >= 256)
        return -1;
    for (int i = 0; i < table.count; ++i) {
        const char* value = table.values[i];
        // The lengths are compared first, which both keeps memcmp inside the two strings and stops
        // a prefix from matching: "mast" cannot match "mast with targets". An entry must not be
        // null, since strlen is called on it.
        if (std::strlen(value) == length && std::memcmp(value, text, length) == 0)
            return i;
    }
    // Empty text ends up here as well, because none of the tables holds an empty word.
    return -1;
}

// Gives the word itself for callers that want a string and not XML output. The pointer refers to a
// string constant, so it stays valid for the whole run and must not be freed.
const char* EnumText(int index, const LandXmlEnumTable& table)
{
    // An index outside the table, such as the -1 of a failed parse, gives an empty string and not
    // a null pointer, so the result can be used as text without a test. Index 0 is inside the
    // table and gives "null".
    if (index < 0 || index >= table.count)
        return "";
    return table.values[index];
}

// Sends only the bare word to the writer; the attribute's name and quotes are the caller's
// business. The words in these tables contain no character that XML would need escaped.
void WriteEnumText(int index, const LandXmlEnumTable& table, CLandXmlWriter& writer)
{
    // An unknown index writes nothing at all, so a caller that has already written an attribute's
    // name and opening quote would be left with an empty value. Check the index before starting
    // the attribute.
    if (index < 0 || index >= table.count)
        return;
    writer.Write(table.values[index]);
}

namespace {

// In this and the arrays that follow, the position of a word is its index. Inserting or reordering
// words renumbers the ones behind them, which changes the meaning of any index held or compared
// elsewhere; a new word belongs at the end, with the count in its table raised to match.
const char* const kZoneVertTypeValues[] = { "null", "slope", "vertDistance" };
const char* const kZoneHingeTypeValues[] = { "null", "center", "left_edge", "right_edge" };
const char* const kZoneCategoryTypeValues[] = { "null", "road_surface", "road_subsurface", "road_shoulder",
    "road_foreSlope", "road_backSlope", "road_curb_gutter", "bridge_surface", "bridge_body", "sidewalk",
    "ground", "ditch", "wall", "channel", "bike_facilities", "obstruction_offset", "longitudinal_barrier",
    "sound_barrier", "bridge_abutment", "vertical_pillar" };
// The same values as the LandXML schemas spell them, which files of other
// programs use: read as the table's, and written back as the file had them.
const char* const kZoneVertTypeSchemaValues[] = { "null", "slope", "vertical distance" };
// Must keep the order of kZoneHingeTypeValues, because a match here is returned as an index into
// that table: "left edge" and "left_edge" are both 2.
const char* const kZoneHingeTypeSchemaValues[] = { "null", "center", "left edge", "right edge" };
// Runs parallel to kZoneCategoryTypeValues, entry for entry. The spellings differ by more than the
// underscore: "road curb-gutter" stands at 6 with a hyphen, where the table has
// "road_curb_gutter", so the one list cannot be made from the other by swapping a single
// character.
const char* const kZoneCategoryTypeSchemaValues[] = { "null", "road surface", "road subsurface", "road shoulder",
    "road foreSlope", "road backSlope", "road curb-gutter", "bridge surface", "bridge body", "sidewalk", "ground",
    "ditch", "wall", "channel", "bike facilities", "obstruction offset", "longitudinal barrier", "sound barrier",
    "bridge abutment", "vertical pillar" };
const char* const kAdoptedStateTypeValues[]
    = { "null", "adopted", "disturbed", "replaced", "original", "new" };
const char* const kMonumentBeaconTypeValues[] = { "null", "cairn", "chimney", "large quadripod", "lighthouse",
    "marine beacon", "mast", "mast with targets", "no beacon", "other", "pillar", "post", "small quadripod",
    "tower", "tripod", "unknown" };
const char* const kBeaconProtectionTypeValues[] = { "null", "cover", "cover and box", "fence enclosure",
    "marker post", "no protection", "other", "quadripod", "unknown" };
// "not found" (5) and "not specified" (6) are values a file states outright, and so differ from
// the -1 of text that was not recognised.
const char* const kMonumentConditionTypeValues[]
    = { "null", "damaged", "destroyed", "disturbed", "not accessible", "not found", "not specified",
          "reliable", "removed", "submerged", "temporary", "threatened", "unstable" };
const char* const kSurveyTypeValues[] = { "null", "compiled", "computed", "surveyed" };
const char* const kMonumentCategoryTypeValues[] = { "null", "benchmark", "central", "reference", "rural",
    "standard traverse", "urban standard traverse" };
const char* const kEquipmentTypeValues[]
    = { "null", "theodolite EDM", "theodolite tape", "GPS", "scale", "other", "unknown" };
// Spelling is tied to the table: this one has "sideshot" at 6, while kPointSurveyTypeValues has
// "sideShot" at 3, and neither table accepts the other's form.
const char* const kPurposeTypeValues[]
    = { "null", "normal", "check", "backsight", "foresight", "traverse", "sideshot", "resection", "levelLoop",
          "digitalLevel", "remoteElevation", "recipricalObservation", "topo", "cutSheets", "asbuilt" };
const char* const kObservationSourceTypeValues[] = { "null", "measured", "calculated", "scaled", "adopted" };
const char* const kSurfTypeValues[] = { "null", "TIN", "grid" };
const char* const kPointGeometryTypeValues[] = { "null", "point", "curve" };
const char* const kGradeSurfaceTypeValues[] = { "null", "finalSurface", "subgrade" };
const char* const kVolumeCalcMethodValues[] = { "null", "AverageEndArea", "Prismoidal" };
const char* const kRotationTypeValues[] = { "null", "cw", "ccw" };
// The "rev" forms do not sit at a fixed distance from their plain forms: "bloss" is 2 and
// "revBloss" 8, but "cosine" is 4 and "revCosine" 9. One cannot be reached from the other by
// adding a constant.
const char* const kSpiralTypeValues[] = { "null", "biquadratic", "bloss", "clothoid", "cosine", "cubic",
    "sinusoid", "revBiquadratic", "revBloss", "revCosine", "revSinusoid" };
const char* const kDtmAttributeTypeValues[]
    = { "null", "determinebyfeature", "donotinclude", "spot", "spotandbreak", "void", "drapevoid",
          "breakvoid", "island", "boundary", "contour", "feature", "ground", "xsection", "user" };
const char* const kCurveTypeValues[] = { "null", "arc", "chord" };
const char* const kMonumentTypeValues[] = { "null", "disk", "nail", "not monumented", "other", "peg", "pin",
    "plaque", "plug", "post", "spike", "tube", "unknown" };
const char* const kStateTypeValues[] = { "null", "abandoned", "destroyed", "existing", "proposed" };
const char* const kPointRoleValues[] = { "null", "measured", "to stake out", "staked out", "calculated",
    "assistance point", "user entered point", "control point" };
const char* const kSideTypeValues[] = { "null", "right", "left", "both" };
const char* const kPointSurveyTypeValues[] = { "null", "monument", "control", "sideShot" };
// Longer than the imperial height, width and diameter lists, which stop at "inch" (3). Index 4,
// "mile", is valid only here; passed to WriteImperialHeightUnit it is out of range and writes
// nothing.
const char* const kImperialLinearUnitValues[] = { "null", "foot", "USSurveyFoot", "inch", "mile" };
const char* const kAngularUnitValues[]
    = { "null", "radians", "grads", "decimal degrees", "decimal dd.mm.ss" };
const char* const kImperialAreaUnitValues[] = { "null", "acre", "squareFoot", "squareInch", "squareMiles" };
const char* const kImperialHeightUnitValues[] = { "null", "foot", "USSurveyFoot", "inch" };
const char* const kMetricHeightUnitValues[] = { "null", "millimeter", "centimeter", "meter", "kilometer" };
// The height, width and diameter lists hold the same words in the same order, so "meter" is 3 in
// each of the four. In the imperial linear list 3 is "inch": a unit index says nothing until the
// unit system is known.
const char* const kMetricLinearUnitValues[] = { "null", "millimeter", "centimeter", "meter", "kilometer" };
const char* const kMetricAreaUnitValues[]
    = { "null", "hectare", "squareMeter", "squareMillimeter", "squareCentimeter" };
const char* const kMetricVolumeUnitValues[] = { "null", "cubicMeter", "liter", "hectareMeter" };
// "mmHG" (3) and "millimeterHG" (4) have separate entries, so a value read in either spelling is
// written again in that spelling.
const char* const kMetricPressureUnitValues[] = { "null", "HPA", "milliBars", "mmHG", "millimeterHG" };
const char* const kMetricTemperatureUnitValues[] = { "null", "celsius", "kelvin" };
const char* const kMetricWidthUnitValues[] = { "null", "millimeter", "centimeter", "meter", "kilometer" };
const char* const kMetricDiameterUnitValues[] = { "null", "millimeter", "centimeter", "meter", "kilometer" };
// "cubicFeet" stands at both 4 and 6. The scan stops at the first match, so parsing gives 4, while
// writing either index gives the same word.
const char* const kImperialVolumeUnitValues[]
    = { "null", "US_gallon", "IMP_gallon", "cubicInch", "cubicFeet", "cubicYard", "cubicFeet" };
// As with the metric pressures, two spellings have their own indices, "inchHG" 1 and "inHG" 2.
// Code that asks for this unit by index has to accept both.
const char* const kImperialPressureUnitValues[] = { "null", "inchHG", "inHG" };
const char* const kImperialTemperatureUnitValues[] = { "null", "fahrenheit", "kelvin" };
const char* const kImperialWidthUnitValues[] = { "null", "foot", "USSurveyFoot", "inch" };
const char* const kImperialDiameterUnitValues[] = { "null", "foot", "USSurveyFoot", "inch" };
} // namespace

// The counts in these tables are written by hand and must equal the length of the array beside
// them. Too large a count makes the scan and the range checks run past the array; too small a one
// hides the last words from both reading and writing.
const LandXmlEnumTable kZoneVertTypeTable = { 3, kZoneVertTypeValues };
const LandXmlEnumTable kZoneHingeTypeTable = { 4, kZoneHingeTypeValues };
// The 20 covers "null" and the 19 categories, so valid indices run from 0 to 19. The schema
// spellings use the same count in ParseZoneCategoryType, and the two have to change together.
const LandXmlEnumTable kZoneCategoryTypeTable = { 20, kZoneCategoryTypeValues };
const LandXmlEnumTable kAdoptedStateTypeTable = { 6, kAdoptedStateTypeValues };
const LandXmlEnumTable kMonumentBeaconTypeTable = { 16, kMonumentBeaconTypeValues };
const LandXmlEnumTable kBeaconProtectionTypeTable = { 9, kBeaconProtectionTypeValues };
const LandXmlEnumTable kMonumentConditionTypeTable = { 13, kMonumentConditionTypeValues };
const LandXmlEnumTable kSurveyTypeTable = { 4, kSurveyTypeValues };
const LandXmlEnumTable kMonumentCategoryTypeTable = { 7, kMonumentCategoryTypeValues };
const LandXmlEnumTable kEquipmentTypeTable = { 7, kEquipmentTypeValues };
const LandXmlEnumTable kPurposeTypeTable = { 15, kPurposeTypeValues };
const LandXmlEnumTable kObservationSourceTypeTable = { 5, kObservationSourceTypeValues };
const LandXmlEnumTable kSurfTypeTable = { 3, kSurfTypeValues };
const LandXmlEnumTable kPointGeometryTypeTable = { 3, kPointGeometryTypeValues };
const LandXmlEnumTable kGradeSurfaceTypeTable = { 3, kGradeSurfaceTypeValues };
const LandXmlEnumTable kVolumeCalcMethodTable = { 3, kVolumeCalcMethodValues };
const LandXmlEnumTable kRotationTypeTable = { 3, kRotationTypeValues };
const LandXmlEnumTable kSpiralTypeTable = { 11, kSpiralTypeValues };
const LandXmlEnumTable kDtmAttributeTypeTable = { 15, kDtmAttributeTypeValues };
const LandXmlEnumTable kCurveTypeTable = { 3, kCurveTypeValues };
const LandXmlEnumTable kMonumentTypeTable = { 13, kMonumentTypeValues };
const LandXmlEnumTable kStateTypeTable = { 5, kStateTypeValues };
const LandXmlEnumTable kPointRoleTable = { 8, kPointRoleValues };
const LandXmlEnumTable kSideTypeTable = { 4, kSideTypeValues };
const LandXmlEnumTable kPointSurveyTypeTable = { 4, kPointSurveyTypeValues };
const LandXmlEnumTable kImperialLinearUnitTable = { 5, kImperialLinearUnitValues };
const LandXmlEnumTable kAngularUnitTable = { 5, kAngularUnitValues };
const LandXmlEnumTable kImperialAreaUnitTable = { 5, kImperialAreaUnitValues };
const LandXmlEnumTable kImperialHeightUnitTable = { 4, kImperialHeightUnitValues };
const LandXmlEnumTable kMetricHeightUnitTable = { 5, kMetricHeightUnitValues };
const LandXmlEnumTable kMetricLinearUnitTable = { 5, kMetricLinearUnitValues };
const LandXmlEnumTable kMetricAreaUnitTable = { 5, kMetricAreaUnitValues };
const LandXmlEnumTable kMetricVolumeUnitTable = { 4, kMetricVolumeUnitValues };
const LandXmlEnumTable kMetricPressureUnitTable = { 5, kMetricPressureUnitValues };
const LandXmlEnumTable kMetricTemperatureUnitTable = { 3, kMetricTemperatureUnitValues };
const LandXmlEnumTable kMetricWidthUnitTable = { 5, kMetricWidthUnitValues };
const LandXmlEnumTable kMetricDiameterUnitTable = { 5, kMetricDiameterUnitValues };
const LandXmlEnumTable kImperialVolumeUnitTable = { 7, kImperialVolumeUnitValues };
const LandXmlEnumTable kImperialPressureUnitTable = { 3, kImperialPressureUnitValues };
const LandXmlEnumTable kImperialTemperatureUnitTable = { 3, kImperialTemperatureUnitValues };
const LandXmlEnumTable kImperialWidthUnitTable = { 4, kImperialWidthUnitValues };
const LandXmlEnumTable kImperialDiameterUnitTable = { 4, kImperialDiameterUnitValues };

// Accepts two spellings for one index. "vertDistance" is found at 2 in the first look-up;
// "vertical distance" fails there with -1 and is then found at 2 in the schema's list. The index
// alone does not tell which spelling was read.
int ParseZoneVertType(const char* text)
{
    const int index = LookupEnumText(text, kZoneVertTypeTable);
    // The test is >= 0 because index 0, "null", is a successful match. The temporary table lives
    // until the whole expression is done, which is long enough since only an int comes back; its
    // count must match the schema array.
    return index >= 0 ? index : LookupEnumText(text, LandXmlEnumTable { 3, kZoneVertTypeSchemaValues });
}
void WriteZoneVertType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kZoneVertTypeTable, writer);
}
const char* GetZoneVertTypeName(int index)
{
    return EnumText(index, kZoneVertTypeTable);
}
int ParseZoneHingeType(const char* text)
{
    const int index = LookupEnumText(text, kZoneHingeTypeTable);
    // Reached with the result for "center" already known, as both lists share that word; only text
    // such as "right edge" needs the second scan, which gives 3, the index of "right_edge". Text
    // in neither list leaves as -1.
    return index >= 0 ? index : LookupEnumText(text, LandXmlEnumTable { 4, kZoneHingeTypeSchemaValues });
}
void WriteZoneHingeType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kZoneHingeTypeTable, writer);
}
const char* GetZoneHingeTypeName(int index)
{
    return EnumText(index, kZoneHingeTypeTable);
}
int ParseZoneCategoryType(const char* text)
{
    const int index = LookupEnumText(text, kZoneCategoryTypeTable);
    // "bike facilities" misses the first table and is found at 14 in the second, the place of
    // "bike_facilities". Words spelled alike in both, such as "ditch", never reach the second
    // scan.
    return index >= 0 ? index : LookupEnumText(text, LandXmlEnumTable { 20, kZoneCategoryTypeSchemaValues });
}
void WriteZoneCategoryType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kZoneCategoryTypeTable, writer);
}
const char* GetZoneCategoryTypeName(int index)
{
    return EnumText(index, kZoneCategoryTypeTable);
}
// "adopted" is 1 here but 4 in ParseObservationSourceType. Indices of different enumerations are
// plain ints that the compiler will not keep apart, so each must go back to the Write or name
// function of its own kind.
int ParseAdoptedStateType(const char* text)
{
    return LookupEnumText(text, kAdoptedStateTypeTable);
}
void WriteAdoptedStateType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kAdoptedStateTypeTable, writer);
}
const char* GetAdoptedStateTypeName(int index)
{
    return EnumText(index, kAdoptedStateTypeTable);
}
// "no beacon" gives 8, a stated absence, whereas text outside the table gives -1.
int ParseMonumentBeaconType(const char* text)
{
    return LookupEnumText(text, kMonumentBeaconTypeTable);
}
void WriteMonumentBeaconType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMonumentBeaconTypeTable, writer);
}
const char* GetMonumentBeaconTypeName(int index)
{
    return EnumText(index, kMonumentBeaconTypeTable);
}
// "cover" gives 1 and "cover and box" gives 2; the length test in LookupEnumText keeps the shorter
// word from claiming the longer text.
int ParseBeaconProtectionType(const char* text)
{
    return LookupEnumText(text, kBeaconProtectionTypeTable);
}
void WriteBeaconProtectionType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kBeaconProtectionTypeTable, writer);
}
const char* GetBeaconProtectionTypeName(int index)
{
    return EnumText(index, kBeaconProtectionTypeTable);
}
int ParseMonumentConditionType(const char* text)
{
    return LookupEnumText(text, kMonumentConditionTypeTable);
}
void WriteMonumentConditionType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMonumentConditionTypeTable, writer);
}
const char* GetMonumentConditionTypeName(int index)
{
    return EnumText(index, kMonumentConditionTypeTable);
}
int ParseSurveyType(const char* text)
{
    return LookupEnumText(text, kSurveyTypeTable);
}
void WriteSurveyType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kSurveyTypeTable, writer);
}
const char* GetSurveyTypeName(int index)
{
    return EnumText(index, kSurveyTypeTable);
}
int ParseMonumentCategoryType(const char* text)
{
    return LookupEnumText(text, kMonumentCategoryTypeTable);
}
void WriteMonumentCategoryType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMonumentCategoryTypeTable, writer);
}
const char* GetMonumentCategoryTypeName(int index)
{
    return EnumText(index, kMonumentCategoryTypeTable);
}
int ParseEquipmentType(const char* text)
{
    return LookupEnumText(text, kEquipmentTypeTable);
}
void WriteEquipmentType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kEquipmentTypeTable, writer);
}
const char* GetEquipmentTypeName(int index)
{
    return EnumText(index, kEquipmentTypeTable);
}
int ParsePurposeType(const char* text)
{
    return LookupEnumText(text, kPurposeTypeTable);
}
void WritePurposeType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kPurposeTypeTable, writer);
}
const char* GetPurposeTypeName(int index)
{
    return EnumText(index, kPurposeTypeTable);
}
int ParseObservationSourceType(const char* text)
{
    return LookupEnumText(text, kObservationSourceTypeTable);
}
void WriteObservationSourceType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kObservationSourceTypeTable, writer);
}
const char* GetObservationSourceTypeName(int index)
{
    return EnumText(index, kObservationSourceTypeTable);
}
int ParseSurfType(const char* text)
{
    return LookupEnumText(text, kSurfTypeTable);
}
void WriteSurfType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kSurfTypeTable, writer);
}
const char* GetSurfTypeName(int index)
{
    return EnumText(index, kSurfTypeTable);
}
int ParsePointGeometryType(const char* text)
{
    return LookupEnumText(text, kPointGeometryTypeTable);
}
void WritePointGeometryType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kPointGeometryTypeTable, writer);
}
const char* GetPointGeometryTypeName(int index)
{
    return EnumText(index, kPointGeometryTypeTable);
}
int ParseGradeSurfaceType(const char* text)
{
    return LookupEnumText(text, kGradeSurfaceTypeTable);
}
void WriteGradeSurfaceType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kGradeSurfaceTypeTable, writer);
}
int ParseVolumeCalcMethod(const char* text)
{
    return LookupEnumText(text, kVolumeCalcMethodTable);
}
void WriteVolumeCalcMethod(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kVolumeCalcMethodTable, writer);
}
// "cw" gives 1 and "ccw" gives 2. These are places in a list, not signs, so a calculation has to
// map them to a direction itself.
int ParseRotationType(const char* text)
{
    return LookupEnumText(text, kRotationTypeTable);
}
void WriteRotationType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kRotationTypeTable, writer);
}
const char* GetRotationTypeName(int index)
{
    return EnumText(index, kRotationTypeTable);
}
int ParseSpiralType(const char* text)
{
    return LookupEnumText(text, kSpiralTypeTable);
}
void WriteSpiralType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kSpiralTypeTable, writer);
}
const char* GetSpiralTypeName(int index)
{
    return EnumText(index, kSpiralTypeTable);
}
// The words are all lower case and must arrive so: "drapevoid" gives 6, "drapeVoid" gives -1.
int ParseDtmAttributeType(const char* text)
{
    return LookupEnumText(text, kDtmAttributeTypeTable);
}
void WriteDtmAttributeType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kDtmAttributeTypeTable, writer);
}
const char* GetDtmAttributeTypeName(int index)
{
    return EnumText(index, kDtmAttributeTypeTable);
}
int ParseCurveType(const char* text)
{
    return LookupEnumText(text, kCurveTypeTable);
}
void WriteCurveType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kCurveTypeTable, writer);
}
const char* GetCurveTypeName(int index)
{
    return EnumText(index, kCurveTypeTable);
}
int ParseMonumentType(const char* text)
{
    return LookupEnumText(text, kMonumentTypeTable);
}
void WriteMonumentType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMonumentTypeTable, writer);
}
int ParseStateType(const char* text)
{
    return LookupEnumText(text, kStateTypeTable);
}
void WriteStateType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kStateTypeTable, writer);
}
const char* GetStateTypeName(int index)
{
    return EnumText(index, kStateTypeTable);
}
// "to stake out" (2) and "staked out" (3) are neighbours in the list but separate roles, and the
// blanks inside the words are part of the match.
int ParsePointRole(const char* text)
{
    return LookupEnumText(text, kPointRoleTable);
}
void WritePointRole(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kPointRoleTable, writer);
}
const char* GetPointRoleName(int index)
{
    return EnumText(index, kPointRoleTable);
}
// "right" comes first here, at 1, and "left" is 2, the reverse of the hinge types, where
// "left_edge" is 2 and "right_edge" 3. A side must not be carried over to a hinge by its index.
int ParseSideType(const char* text)
{
    return LookupEnumText(text, kSideTypeTable);
}
void WriteSideType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kSideTypeTable, writer);
}
const char* GetSideTypeName(int index)
{
    return EnumText(index, kSideTypeTable);
}
int ParsePointSurveyType(const char* text)
{
    return LookupEnumText(text, kPointSurveyTypeTable);
}
void WritePointSurveyType(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kPointSurveyTypeTable, writer);
}
const char* GetPointSurveyTypeName(int index)
{
    return EnumText(index, kPointSurveyTypeTable);
}
// From here on the Parse and Write functions for units have the signatures of the function
// pointers in LandXmlUnitAttribute, so that a table of unit attributes can hold them. A changed
// parameter or return type would stop them from fitting there.
int ParseImperialLinearUnit(const char* text)
{
    return LookupEnumText(text, kImperialLinearUnitTable);
}
void WriteImperialLinearUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialLinearUnitTable, writer);
}
// The angular words are not split into metric and imperial, so one pair of functions can serve
// both unit elements, for angles and directions alike. "decimal degrees" gives 3 and "decimal
// dd.mm.ss" gives 4.
int ParseAngularUnit(const char* text)
{
    return LookupEnumText(text, kAngularUnitTable);
}
void WriteAngularUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kAngularUnitTable, writer);
}
int ParseImperialAreaUnit(const char* text)
{
    return LookupEnumText(text, kImperialAreaUnitTable);
}
void WriteImperialAreaUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialAreaUnitTable, writer);
}
int ParseImperialHeightUnit(const char* text)
{
    return LookupEnumText(text, kImperialHeightUnitTable);
}
void WriteImperialHeightUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialHeightUnitTable, writer);
}
int ParseMetricHeightUnit(const char* text)
{
    return LookupEnumText(text, kMetricHeightUnitTable);
}
void WriteMetricHeightUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricHeightUnitTable, writer);
}
int ParseMetricLinearUnit(const char* text)
{
    return LookupEnumText(text, kMetricLinearUnitTable);
}
void WriteMetricLinearUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricLinearUnitTable, writer);
}
// "hectare" is 1 and "squareMeter" 2, while the imperial list has "acre" at 1 and "squareFoot" at
// 2. Parsing with the wrong system's function fails visibly with -1, but writing with it would put
// out a valid word for a different unit.
int ParseMetricAreaUnit(const char* text)
{
    return LookupEnumText(text, kMetricAreaUnitTable);
}
void WriteMetricAreaUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricAreaUnitTable, writer);
}
int ParseMetricVolumeUnit(const char* text)
{
    return LookupEnumText(text, kMetricVolumeUnitTable);
}
void WriteMetricVolumeUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricVolumeUnitTable, writer);
}
int ParseMetricPressureUnit(const char* text)
{
    return LookupEnumText(text, kMetricPressureUnitTable);
}
void WriteMetricPressureUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricPressureUnitTable, writer);
}
int ParseMetricTemperatureUnit(const char* text)
{
    return LookupEnumText(text, kMetricTemperatureUnitTable);
}
void WriteMetricTemperatureUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricTemperatureUnitTable, writer);
}
int ParseMetricWidthUnit(const char* text)
{
    return LookupEnumText(text, kMetricWidthUnitTable);
}
void WriteMetricWidthUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricWidthUnitTable, writer);
}
int ParseMetricDiameterUnit(const char* text)
{
    return LookupEnumText(text, kMetricDiameterUnitTable);
}
void WriteMetricDiameterUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kMetricDiameterUnitTable, writer);
}
int ParseImperialVolumeUnit(const char* text)
{
    return LookupEnumText(text, kImperialVolumeUnitTable);
}
void WriteImperialVolumeUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialVolumeUnitTable, writer);
}
int ParseImperialPressureUnit(const char* text)
{
    return LookupEnumText(text, kImperialPressureUnitTable);
}
void WriteImperialPressureUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialPressureUnitTable, writer);
}
// "kelvin" is 2 in both temperature tables, but index 1 is "fahrenheit" here and "celsius" in the
// metric one.
int ParseImperialTemperatureUnit(const char* text)
{
    return LookupEnumText(text, kImperialTemperatureUnitTable);
}
void WriteImperialTemperatureUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialTemperatureUnitTable, writer);
}
int ParseImperialWidthUnit(const char* text)
{
    return LookupEnumText(text, kImperialWidthUnitTable);
}
void WriteImperialWidthUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialWidthUnitTable, writer);
}
int ParseImperialDiameterUnit(const char* text)
{
    return LookupEnumText(text, kImperialDiameterUnitTable);
}
void WriteImperialDiameterUnit(int index, CLandXmlWriter& writer)
{
    WriteEnumText(index, kImperialDiameterUnitTable, writer);
}
