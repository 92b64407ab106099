// The schema's enumerations: each attribute whose value comes from a fixed
// list is held as the index of its text in that list. Index 0 is always
// "null"; an absent attribute is the element's has-flag, not index 0.
//
// For each table T: ParseT(text) gives the index of the first entry equal
// to the text (exact, case-sensitive, whole text; -1 when none), WriteT
// writes the entry's text through the XML writer, and GetTName (where the
// program needs it) gives the text. An index outside the table writes and
// names nothing.
#pragma once

// Lets the model keep a fixed-choice attribute as a plain int and turn it back into text on
// output. Three generic routines take the table as an argument, while the functions further down
// are declared per type and take none. An index means something only together with the table it
// came from. All indices are ints, so the compiler accepts one from ParseSideType in
// WriteCurveType, and the wrong list's text is then written if the number is in range. The writer
// is only passed by reference, so a forward declaration is enough here.
class CLandXmlWriter;

// Describes one list without owning it: copying the struct copies neither the array nor the texts,
// so both must outlive every use of the table. The order of the array matters, since a stored
// index is a position in it. Inserting an entry in the middle shifts the meaning of each later
// index.
struct LandXmlEnumTable {
    // Number of entries in values, and the only bound the struct carries, so the two must change
    // together. With a count of 4 the valid indices are 0 to 3, and both 4 and the -1 of a failed
    // lookup lie outside.
    int count;
    const char* const* values;
};

// The index of `text` in `table`, or -1. Texts of 256 characters or more
// match nothing (no entry is that long).
int LookupEnumText(const char* text, const LandXmlEnumTable& table);
// The entry's text, or an empty text for an index outside the table.
const char* EnumText(int index, const LandXmlEnumTable& table);
// The -1 of a failed lookup can be passed on here and writes nothing. A caller that must report an
// unknown text therefore has to test the index itself before this call.
void WriteEnumText(int index, const LandXmlEnumTable& table, CLandXmlWriter& writer);

// The 42 tables, in the schema's order.
extern const LandXmlEnumTable kZoneVertTypeTable;
// The extern is needed: in C++ a const object at namespace scope otherwise has internal linkage,
// and the declaration could not refer to one table shared by all source files.
extern const LandXmlEnumTable kZoneHingeTypeTable;
extern const LandXmlEnumTable kZoneCategoryTypeTable;
extern const LandXmlEnumTable kAdoptedStateTypeTable;
extern const LandXmlEnumTable kMonumentBeaconTypeTable;
extern const LandXmlEnumTable kBeaconProtectionTypeTable;
extern const LandXmlEnumTable kMonumentConditionTypeTable;
extern const LandXmlEnumTable kSurveyTypeTable;
extern const LandXmlEnumTable kMonumentCategoryTypeTable;
extern const LandXmlEnumTable kEquipmentTypeTable;
extern const LandXmlEnumTable kPurposeTypeTable;
extern const LandXmlEnumTable kObservationSourceTypeTable;
extern const LandXmlEnumTable kSurfTypeTable;
extern const LandXmlEnumTable kPointGeometryTypeTable;
extern const LandXmlEnumTable kGradeSurfaceTypeTable;
extern const LandXmlEnumTable kVolumeCalcMethodTable;
extern const LandXmlEnumTable kRotationTypeTable;
extern const LandXmlEnumTable kSpiralTypeTable;
extern const LandXmlEnumTable kDtmAttributeTypeTable;
extern const LandXmlEnumTable kCurveTypeTable;
extern const LandXmlEnumTable kMonumentTypeTable;
extern const LandXmlEnumTable kStateTypeTable;
extern const LandXmlEnumTable kPointRoleTable;
extern const LandXmlEnumTable kSideTypeTable;
extern const LandXmlEnumTable kPointSurveyTypeTable;
// The unit tables start here, 17 in all. For these only parsing and writing functions are
// declared.
extern const LandXmlEnumTable kImperialLinearUnitTable;
extern const LandXmlEnumTable kAngularUnitTable;
extern const LandXmlEnumTable kImperialAreaUnitTable;
// Height units have their own tables beside the linear ones, as do widths and diameters below. An
// index does not carry over from one of these tables to another, even where both list the same
// text.
extern const LandXmlEnumTable kImperialHeightUnitTable;
extern const LandXmlEnumTable kMetricHeightUnitTable;
extern const LandXmlEnumTable kMetricLinearUnitTable;
extern const LandXmlEnumTable kMetricAreaUnitTable;
extern const LandXmlEnumTable kMetricVolumeUnitTable;
extern const LandXmlEnumTable kMetricPressureUnitTable;
extern const LandXmlEnumTable kMetricTemperatureUnitTable;
extern const LandXmlEnumTable kMetricWidthUnitTable;
extern const LandXmlEnumTable kMetricDiameterUnitTable;
extern const LandXmlEnumTable kImperialVolumeUnitTable;
extern const LandXmlEnumTable kImperialPressureUnitTable;
extern const LandXmlEnumTable kImperialTemperatureUnitTable;
extern const LandXmlEnumTable kImperialWidthUnitTable;
extern const LandXmlEnumTable kImperialDiameterUnitTable;

// Compare the result with -1 and do not use it as a truth value: 0 is a real match for the text
// "null", while -1 counts as true.
int ParseZoneVertType(const char* text);
// Sees only the index, not the element's has-flag, so the caller must test the flag first. Index 0
// writes the text "null"; it does not leave the attribute out.
void WriteZoneVertType(int index, CLandXmlWriter& writer);
const char* GetZoneVertTypeName(int index);
int ParseZoneHingeType(const char* text);
void WriteZoneHingeType(int index, CLandXmlWriter& writer);
const char* GetZoneHingeTypeName(int index);
int ParseZoneCategoryType(const char* text);
void WriteZoneCategoryType(int index, CLandXmlWriter& writer);
const char* GetZoneCategoryTypeName(int index);
int ParseAdoptedStateType(const char* text);
void WriteAdoptedStateType(int index, CLandXmlWriter& writer);
const char* GetAdoptedStateTypeName(int index);
// A listed text with one trailing blank already gives -1, so blanks have to be trimmed before the
// call if they are to be ignored.
int ParseMonumentBeaconType(const char* text);
void WriteMonumentBeaconType(int index, CLandXmlWriter& writer);
const char* GetMonumentBeaconTypeName(int index);
int ParseBeaconProtectionType(const char* text);
void WriteBeaconProtectionType(int index, CLandXmlWriter& writer);
const char* GetBeaconProtectionTypeName(int index);
int ParseMonumentConditionType(const char* text);
void WriteMonumentConditionType(int index, CLandXmlWriter& writer);
const char* GetMonumentConditionTypeName(int index);
int ParseSurveyType(const char* text);
void WriteSurveyType(int index, CLandXmlWriter& writer);
const char* GetSurveyTypeName(int index);
int ParseMonumentCategoryType(const char* text);
void WriteMonumentCategoryType(int index, CLandXmlWriter& writer);
const char* GetMonumentCategoryTypeName(int index);
int ParseEquipmentType(const char* text);
void WriteEquipmentType(int index, CLandXmlWriter& writer);
const char* GetEquipmentTypeName(int index);
int ParsePurposeType(const char* text);
void WritePurposeType(int index, CLandXmlWriter& writer);
const char* GetPurposeTypeName(int index);
int ParseObservationSourceType(const char* text);
void WriteObservationSourceType(int index, CLandXmlWriter& writer);
const char* GetObservationSourceTypeName(int index);
int ParseSurfType(const char* text);
void WriteSurfType(int index, CLandXmlWriter& writer);
const char* GetSurfTypeName(int index);
int ParsePointGeometryType(const char* text);
void WritePointGeometryType(int index, CLandXmlWriter& writer);
const char* GetPointGeometryTypeName(int index);
// Grade surface types and the volume methods after them have no name function. Where the text is
// needed, EnumText(index, kGradeSurfaceTypeTable) gives it.
int ParseGradeSurfaceType(const char* text);
void WriteGradeSurfaceType(int index, CLandXmlWriter& writer);
int ParseVolumeCalcMethod(const char* text);
void WriteVolumeCalcMethod(int index, CLandXmlWriter& writer);
int ParseRotationType(const char* text);
void WriteRotationType(int index, CLandXmlWriter& writer);
const char* GetRotationTypeName(int index);
int ParseSpiralType(const char* text);
void WriteSpiralType(int index, CLandXmlWriter& writer);
const char* GetSpiralTypeName(int index);
int ParseDtmAttributeType(const char* text);
void WriteDtmAttributeType(int index, CLandXmlWriter& writer);
const char* GetDtmAttributeTypeName(int index);
int ParseCurveType(const char* text);
void WriteCurveType(int index, CLandXmlWriter& writer);
const char* GetCurveTypeName(int index);
// The one monument list without a name function; its text is reached through EnumText and
// kMonumentTypeTable.
int ParseMonumentType(const char* text);
void WriteMonumentType(int index, CLandXmlWriter& writer);
int ParseStateType(const char* text);
void WriteStateType(int index, CLandXmlWriter& writer);
const char* GetStateTypeName(int index);
int ParsePointRole(const char* text);
void WritePointRole(int index, CLandXmlWriter& writer);
const char* GetPointRoleName(int index);
int ParseSideType(const char* text);
void WriteSideType(int index, CLandXmlWriter& writer);
const char* GetSideTypeName(int index);
int ParsePointSurveyType(const char* text);
void WritePointSurveyType(int index, CLandXmlWriter& writer);
const char* GetPointSurveyTypeName(int index);
// Metric and imperial units are parsed by separate functions, so the caller must know which system
// applies before it reads a unit. A text listed in only one of the two tables gives -1 from the
// other's parser.
int ParseImperialLinearUnit(const char* text);
void WriteImperialLinearUnit(int index, CLandXmlWriter& writer);
// Angular units are not split into metric and imperial, so this pair has no counterpart.
int ParseAngularUnit(const char* text);
void WriteAngularUnit(int index, CLandXmlWriter& writer);
int ParseImperialAreaUnit(const char* text);
void WriteImperialAreaUnit(int index, CLandXmlWriter& writer);
int ParseImperialHeightUnit(const char* text);
void WriteImperialHeightUnit(int index, CLandXmlWriter& writer);
int ParseMetricHeightUnit(const char* text);
void WriteMetricHeightUnit(int index, CLandXmlWriter& writer);
int ParseMetricLinearUnit(const char* text);
void WriteMetricLinearUnit(int index, CLandXmlWriter& writer);
int ParseMetricAreaUnit(const char* text);
void WriteMetricAreaUnit(int index, CLandXmlWriter& writer);
int ParseMetricVolumeUnit(const char* text);
void WriteMetricVolumeUnit(int index, CLandXmlWriter& writer);
int ParseMetricPressureUnit(const char* text);
void WriteMetricPressureUnit(int index, CLandXmlWriter& writer);
int ParseMetricTemperatureUnit(const char* text);
void WriteMetricTemperatureUnit(int index, CLandXmlWriter& writer);
int ParseMetricWidthUnit(const char* text);
void WriteMetricWidthUnit(int index, CLandXmlWriter& writer);
int ParseMetricDiameterUnit(const char* text);
void WriteMetricDiameterUnit(int index, CLandXmlWriter& writer);
int ParseImperialVolumeUnit(const char* text);
void WriteImperialVolumeUnit(int index, CLandXmlWriter& writer);
int ParseImperialPressureUnit(const char* text);
void WriteImperialPressureUnit(int index, CLandXmlWriter& writer);
int ParseImperialTemperatureUnit(const char* text);
void WriteImperialTemperatureUnit(int index, CLandXmlWriter& writer);
int ParseImperialWidthUnit(const char* text);
void WriteImperialWidthUnit(int index, CLandXmlWriter& writer);
int ParseImperialDiameterUnit(const char* text);
void WriteImperialDiameterUnit(int index, CLandXmlWriter& writer);
