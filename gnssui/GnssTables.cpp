/*
 * Holds two fixed tables, one of receiver models and one of antennas, and hands out single rows by
 * number. The models are written in a compact source form, in which flags are lists of positions;
 * the first request for a model row expands them all, once, into the fixed-size rows that callers
 * see. Each expansion goes through Build, which copies numbers as they are, cuts texts to the size
 * of their field and turns position lists into strings of '0' and '1'. Antenna rows need no such
 * step and are served straight from the constant table. In both tables the row number is simply
 * the place in the list, and a number outside the table gives null.
 */
#include "gnssui/GnssTables.h"

#include <cstring>
#include <mutex>

namespace {

// A model row as written down: flag texts as lists of the positions that
// hold '1'.
struct ModelSource {
    // The rows of kModels fill these members by position, so the order here and the order of
    // values in each row must change together. Many neighbours share a type, so two swapped values
    // would compile without a word.
    const char* Name;
    // The same spellings stand in the second column of kAntennas, for example "Novatel_OEM4" or
    // "Thales". Several models can share one make: "Sokkia GSR2600" has the make "Novatel_OEM4". A
    // spelling changed in one table has to be changed in the other to keep them equal.
    const char* Make;
    // A set of bits although the rows write it in decimal: 20 is 0x14, bits 2 and 4; 4 is bit 2
    // alone; 64 is bit 6 alone.
    unsigned KindMask;
    // An empty list is written "" and not as a null pointer, because Flags reads the first
    // character without a check. The expanded field is then all '0' at full length, not an empty
    // string.
    const char* PortFlags;
    // Unused slots are "" and stand at the end, so a port's slot number is its position in this
    // list.
    const char* PortNames[10];
    const char* PowerCaptions[3];
    // Gaps between captions are part of the data. "Novatel ProPak-LB" leaves slot 2 empty and has
    // "iBoard Version" in slot 3, and "Trimble 5700/R7" leaves slot 3 empty so that "Boot Version"
    // stays in slot 4, as in the 4700/4800 row. Closing a gap would move the later captions to
    // other slots.
    const char* SensorCaptions[6];
    unsigned CorrectionModes;
    // In every row the positions listed here fall on PortNames slots that hold a name. "Leica
    // SmartRover" lists "0 4 6 7", which are "Port 1", "Clip-On", "Bluetooth 2" and "Bluetooth 3".
    // Reordering a model's ports therefore means renumbering this list too.
    const char* CorrectionPortFlags;
    // The largest position used is 16, in the Altus row. A row with an empty list here also has 0
    // in the three selectable members that follow and an empty FlowFlags, as "Leica 1200" does.
    const char* BaudFlags;
    unsigned ParitySelectable, DataBitsSelectable, StopBitsSelectable;
    const char* FlowFlags;
    // Positions go up to 15 here, so the field that receives them needs at least 17 characters, 16
    // flags and the terminator; Flags drops a position that does not fit.
    const char* FormatFlags;
    const char* RtcmFlags;
    unsigned RadioMask;
    // Rows with the value 0x1 leave both lists below empty. Rows with another value list at least
    // one position in MobileFlags, while GprsFlags may still be empty, as in "Leica SR530".
    unsigned MobileMethods;
    // Has the highest position of all the lists, 24, so its expanded field needs at least 26
    // characters.
    const char* MobileFlags;
    const char* GprsFlags;
    unsigned LbandServices;
    unsigned RawLogging;
    unsigned LogNameLimit;
    const char* LogRateFlags;
    // The first three agree within each row, but LoggingState can differ from them: "Hemisphere
    // Crescent" and "Novatel ProPak-LB" have 0, 0, 0 and then 1.
    unsigned FileList, DeleteAll, DeleteFile, LoggingState;
    unsigned SolutionMask;
    unsigned ElevationMaskEditable;
    unsigned ReferenceIdSelectable;
};

// The place of a row is the number GnssModelTableRow takes, so a row put in the middle shifts the
// number of every model after it. The rows are in alphabetical order by name, upper and lower case
// alike. kGnssModelCount must equal the number of rows: with too many rows the compiler stops, but
// with too few the rest are filled with null pointers, which Build would then read through.
const ModelSource kModels[kGnssModelCount] = {
    { "Altus APS-3", "Altus_APS3", 20, "",
        { "Serial 1", "Serial 2", "Internal Device", "", "", "", "", "", "", "" },
        { "Battery A (Right)", "Battery B (Left)", "External Battery" },
        { "Hardware", "Version", "Serial Number", "", "", "" },
        0xF, "1 2", "4 5 6 7 8 9 12 13 15 16", 0, 0, 0, "0 2", "7 8 11", "7", 0x80A,
        0xC, "0 1 6 24", "0 1 2 3 4 5", 0x1,
        1, 8, "1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8828, 1, 1 },
    { "Hemisphere Crescent", "Hemisphere", 4, "",
        { "COM 1", "COM 2", "", "", "", "", "", "", "", "" },
        { "", "", "" },
        { "Serial Number", "Hardware Version", "Production Date", "ARM Version", "DSP Version", "Engine Type" },
        0x31, "0 1", "7 8 9 12 13 15", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x1,
        0x1, "", "", 0x2,
        0, 8, "0 1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 1, 0x268, 1, 0 },
    { "Javad Triumph", "Javad", 20, "",
        { "Port A", "Port B", "Internal Device", "Port D", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Serial Number", "Hardware", "Main Version", "", "", "" },
        0xF, "0 1 2", "7 8 9 11 12 13 14 15", 1, 1, 1, "0 2", "7 8 11 12 14", "5 6 7", 0x200A,
        0x8, "6 24", "0", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Leica 1200", "Leica", 20, "",
        { "Port 1", "Port 2", "Port 3", "Terminal", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Hardware", "Serial Number", "System Version", "Measure Version", "Boot Version", "" },
        0xD, "0 2", "", 0, 0, 0, "", "7 8 11 12 13", "5 6 7", 0x4084,
        0xE, "0 1 24", "0 1 2 3 4 5", 0x1,
        1, 40, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8028, 1, 1 },
    { "Leica GPS900", "Leica", 4, "",
        { "Port 1", "Port 2", "Port 3", "Terminal", "Clip-On", "Bluetooth 1", "Bluetooth 2", "Bluetooth 3", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Hardware", "Serial Number", "System Version", "Measure Version", "Boot Version", "" },
        0x5, "4", "", 0, 0, 0, "", "7 8 11 12 13", "5 6 7", 0x40,
        0x1, "", "", 0x1,
        1, 40, "1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8028, 1, 1 },
    { "Leica SmartRover", "Leica", 20, "",
        { "Port 1", "Port 2", "Port 3", "Terminal", "Clip-On", "Bluetooth 1", "Bluetooth 2", "Bluetooth 3", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Hardware", "Serial Number", "System Version", "Measure Version", "Boot Version", "" },
        0xD, "0 4 6 7", "", 0, 0, 0, "", "7 8 11 12 13", "5 6 7", 0x4084,
        0xE, "0 1 24", "0 1 2 3 4 5", 0x1,
        1, 40, "1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8028, 1, 1 },
    { "Leica SR510", "Leica", 4, "0 1 2 3",
        { "Port 1", "Port 2", "Port 3", "Terminal", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Hardware", "Serial Number", "System Version", "Measure Version", "Boot Version", "" },
        0xD, "0 2", "7 8 9 12 13", 1, 1, 1, "0 1 2", "7 11 12 13", "5 6 7", 0x1,
        0x1, "", "", 0x1,
        1, 8, "1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x28, 1, 0 },
    { "Leica SR520", "Leica", 4, "0 1 2 3",
        { "Port 1", "Port 2", "Port 3", "Terminal", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Hardware", "Serial Number", "System Version", "Measure Version", "Boot Version", "" },
        0xD, "0 2", "7 8 9 12 13", 1, 1, 1, "0 1 2", "7 11 12 13", "5 6 7", 0x1,
        0x1, "", "", 0x1,
        1, 8, "1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x28, 1, 0 },
    { "Leica SR530", "Leica", 20, "0 1 2 3",
        { "Port 1", "Port 2", "Port 3", "Terminal", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Hardware", "Serial Number", "System Version", "Measure Version", "Boot Version", "" },
        0xD, "0 2", "7 8 9 12 13", 1, 1, 1, "0 1 2", "7 11 12 13", "5 6 7", 0x4004,
        0xE, "0 1 2 3 4 5 6 7 8 9 10", "", 0x1,
        1, 8, "1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x8028, 1, 1 },
    { "Magellan ProMark 500", "Thales", 20, "",
        { "Port A", "Port B", "Bluetooth", "Internal Device", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Firmware Version", "Options", "", "", "" },
        0xD, "0 3", "7 8 9 12 13", 0, 0, 0, "0 2", "7 8 11 12", "5 6 7", 0x204,
        0xC, "0 1 6 14 24", "0", 0x1,
        1, 4, "1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8828, 1, 1 },
    { "NMEA", "NMEA", 4, "",
        { "Data Port", "", "", "", "", "", "", "", "", "" },
        { "", "", "" },
        { "", "", "", "", "", "" },
        0x1, "", "", 0, 0, 0, "", "", "", 0x1,
        0x1, "", "", 0x1,
        0, 0, "", 0, 0, 0, 0, 0x8868, 0, 0 },
    { "Novatel DL4", "Novatel_OEM4", 20, "",
        { "COM 1", "COM 2", "", "", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "" },
        { "Serial Number", "OEM Version", "Control Version", "", "", "" },
        0x7, "0 1", "7 8 9 12 13 15", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x4024,
        0x1, "", "", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Novatel OEM3", "Novatel_OEM3", 20, "",
        { "COM 1", "COM 2", "", "", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "" },
        { "Serial Number", "GPS Version", "PDC Version", "", "", "" },
        0x7, "0 1", "7 8 9 12 13", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x4014,
        0x1, "", "", 0x1,
        0, 8, "0 1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x8868, 1, 0 },
    { "Novatel OEM4", "Novatel_OEM4", 20, "",
        { "COM 1", "COM 2", "", "", "", "", "", "", "", "" },
        { "", "", "" },
        { "", "OEM Version", "", "", "", "" },
        0x7, "0 1", "7 8 9 12 13 15", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x4024,
        0x1, "", "", 0x1,
        0, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Novatel ProPak-LB", "Novatel_OEM4", 20, "",
        { "COM 1", "COM 2", "COM 3", "", "", "", "", "", "", "" },
        { "", "", "" },
        { "", "OEM Version", "", "iBoard Version", "", "" },
        0x127, "0 1", "7 8 9 12 13 15", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x4024,
        0x1, "", "", 0x6,
        0, 8, "0 1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 1, 0x8F68, 1, 1 },
    { "Sokkia GSR2600", "Novatel_OEM4", 20, "",
        { "COM 1", "COM 2", "", "", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "" },
        { "Serial Number", "OEM Version", "Control Version", "", "", "" },
        0x7, "0 1", "7 8 9 12 13 15", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x4024,
        0x1, "", "", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Sokkia GSR2700 ISX", "Novatel_OEM5", 20, "",
        { "COM 1", "COM 2", "Internal Device", "Bluetooth (XC2)", "Bluetooth (XC3)", "", "", "", "", "" },
        { "Voltage", "", "" },
        { "Serial Number", "OEM Version", "", "", "", "" },
        0xF, "0 1 2 3 4", "7 8 9 12 13 15", 1, 1, 1, "0 1 2", "7 8 11 12", "5 6 7", 0x4024,
        0xC, "0 1 24", "0", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Sokkia Radian", "Novatel_OEM3", 20, "",
        { "COM 1", "COM 2", "", "", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "" },
        { "Serial Number", "GPS Version", "PDC Version", "", "", "" },
        0x7, "0 1", "7 8 9 12 13", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x4014,
        0x1, "", "", 0x1,
        0, 8, "0 1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x8868, 1, 0 },
    { "Sokkia Radian IS", "Novatel_OEM4", 20, "",
        { "COM 1", "COM 2", "", "", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "" },
        { "Serial Number", "OEM Version", "Control Version", "", "", "" },
        0x7, "0 1", "7 8 9 12 13 15", 1, 1, 1, "0 1 2", "7 11", "5 6 7", 0x4004,
        0x1, "", "", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Thales Z-Extreme", "Ashtech", 64, "",
        { "Port A", "Port B", "Port C", "Internal Device", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Nav Version", "Boot Version", "Options", "", "" },
        0x5, "0 1 2 3", "7 8 9 12 13", 0, 0, 0, "0 2", "7 11 15", "5 6 7", 0x4,
        0x1, "", "", 0x1,
        1, 4, "1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x8828, 1, 1 },
    { "Thales Z-FX", "Ashtech", 64, "",
        { "Port A", "Port B", "Port C", "Port D", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Nav Version", "Boot Version", "Options", "", "" },
        0x5, "0 1 2 3", "7 8 9 12 13", 0, 0, 0, "0 2", "7 11 15", "5 6 7", 0x4,
        0x1, "", "", 0x1,
        1, 4, "1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x8828, 1, 1 },
    { "Thales Z-Max", "Thales", 64, "",
        { "Port A", "Port B", "Bluetooth", "Internal Device", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Nav Version", "Boot Version", "Options", "", "" },
        0xD, "0 1 3", "7 8 9 12 13", 0, 0, 0, "0 2", "7 11 15", "5 6 7", 0x204,
        0xE, "10 14 16 17 18 19 20 21 22 23 24", "", 0x1,
        1, 4, "1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x8828, 1, 1 },
    { "Thales Z-Surveyor", "Ashtech", 64, "",
        { "Port A", "Port B", "Port C", "Port D", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Nav Version", "Boot Version", "Options", "", "" },
        0x5, "0 1 2 3", "7 8 9 12 13", 0, 0, 0, "0 2", "7 11 15", "5 6 7", 0x4,
        0x1, "", "", 0x1,
        1, 4, "1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0, 0x8828, 1, 1 },
    { "Topcon GR-3", "Topcon", 20, "",
        { "Port A", "Port B", "Internal Device", "Port D", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Serial Number", "Hardware", "Main Version", "", "", "" },
        0x7, "0 2 3", "7 8 9 11 12 13 14 15", 1, 1, 1, "0 2", "7 11 12 14", "5 6 7", 0x110A,
        0x1, "", "", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Topcon HiPer", "Topcon", 20, "",
        { "Port A", "Port B", "Internal Device", "Port D", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Serial Number", "Hardware", "Main Version", "", "", "" },
        0x7, "0 2 3", "7 8 9 11 12 13 14 15", 1, 1, 1, "0 2", "7 11 12 14", "5 6 7", 0x1102,
        0x1, "", "", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Topcon Legacy", "Topcon", 20, "",
        { "Port A", "Port B", "Port C", "Port D", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Serial Number", "Hardware", "Main Version", "", "", "" },
        0x7, "0 2", "7 8 9 11 12 13 14 15", 1, 1, 1, "0 2", "7 11 12 14", "5 6 7", 0x80A,
        0x1, "", "", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Topcon Odyssey", "Topcon", 20, "",
        { "Port A", "Port B", "Port C", "Port D", "", "", "", "", "", "" },
        { "Battery A", "Battery B", "Battery Ext" },
        { "Serial Number", "Hardware", "Main Version", "", "", "" },
        0x7, "0 1 2 3", "7 8 9 11 12 13 14 15", 1, 1, 1, "0 2", "7 11 12 14", "5 6 7", 0xA,
        0x1, "", "", 0x1,
        1, 8, "0 1 2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Trimble 4700/4800", "Trimble", 20, "",
        { "Port 1", "Port 2", "Port 3", "", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Hardware", "Nav Version", "Signal Version", "Boot Version", "" },
        0x7, "0 1 2", "7 8 9", 1, 0, 0, "0 2", "7 11", "5 6 7", 0x400,
        0x1, "", "", 0x1,
        1, 0, "2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8828, 1, 1 },
    { "Trimble 5700/R7", "Trimble", 20, "",
        { "Port 1", "Port 2", "Port 3", "Internal Device", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Hardware", "Nav Version", "", "Boot Version", "" },
        0x7, "0 1 2 3", "7 8 9 12 13", 1, 0, 0, "0 2", "7 11 12", "5 6 7", 0x400,
        0x1, "", "", 0x1,
        1, 0, "2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
    { "Trimble 5800/R8", "Trimble", 20, "",
        { "Port 1", "Port 2", "Bluetooth", "Internal Device", "", "", "", "", "", "" },
        { "Battery", "", "" },
        { "Serial Number", "Hardware", "Nav Version", "", "Boot Version", "" },
        0x7, "0 1 3", "7 8 9 12 13", 1, 0, 0, "0 2", "7 11 12", "5 6 7", 0x400,
        0x1, "", "", 0x1,
        1, 0, "2 3 4 5 6 7 8 9 10", 1, 1, 1, 1, 0x8868, 1, 1 },
};

// Row 0 is the user-defined entry and the only one whose first value is 1. An antenna with several
// measuring points has one row for each, with the same first measure repeated: both "Geodetic 4"
// rows have 56.4, but the second is measured to "Bottom of notch" with -43.0 and 92.5. Where the
// measuring point is "Bottom of antenna mount" the last two values are 0.0. A correction to the
// repeated measure must therefore reach all rows of that antenna, including the "Tripod" ones.
const GnssAntennaRow kAntennas[kGnssAntennaCount] = {
    { 1, "User Defined", "User Defined", 0.0, 0.0, "User Defined", 0.0, 0.0 },
    { 0, "Altus_APS3", "Altus APS-3 (1)", 113.5, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Altus_APS3", "Altus APS-3 (2)", 113.5, 0.0, "Bottom of grey cap", -60.6, 89.0 },
    { 0, "Altus_APS3", "Septentrio PolaNt* GG", 67.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Ashtech", "Geodetic 4 (1)", 56.4, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Ashtech", "Geodetic 4 (2)", 56.4, 0.0, "Bottom of notch", -43.0, 92.5 },
    { 0, "Thales", "ProMark 500 (1)", 101.8, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Thales", "ProMark 500 (2)", 101.8, 0.0, "Height mark", -40.0, 98.0 },
    { 0, "Javad", "Triumph-1 (1)", 111.4, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Javad", "Triumph-1 (2)", 111.4, 0.0, "Slant height point", -55.0, 88.8 },
    { 0, "Javad", "Triumph-1 (3)", 111.4, 0.0, "Bottom of UHF/GSM Antenna", 182.0, 0.0 },
    { 0, "Topcon", "HiPer GGD (1)", 106.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Topcon", "HiPer GGD (2)", 106.0, 0.0, "Bottom center of end cap", -30.5, 76.3 },
    { 0, "Topcon", "HiPer Lite (1)", 106.1, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Topcon", "HiPer Lite (2)", 106.1, 0.0, "Bottom center of end cap", -30.5, 77.8 },
    { 0, "Topcon", "HiPer Plus (1)", 105.9, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Topcon", "HiPer Plus (2)", 105.9, 0.0, "Bottom center of end cap", -30.5, 77.8 },
    { 0, "Topcon", "LegAnt 2 (1)", 57.7, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Topcon", "LegAnt 2 (2)", 57.7, 0.0, "Outside edge", -31.1, 121.5 },
    { 0, "Topcon", "Odyssey (1)", 88.5, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Topcon", "Odyssey (2)", 88.5, 0.0, "Rear outside edge seam", -54.0, 111.0 },
    { 0, "Topcon", "PGA-1 (1)", 54.3, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Topcon", "PGA-1 (2)", 54.3, 0.0, "Outside edge at corner", -27.5, 69.0 },
    { 0, "Topcon", "GR-3 (1)", 233.8, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Topcon", "GR-3 (2)", 233.8, 0.0, "Corner on gray bumper", -170.0, 96.7 },
    { 0, "Leica", "AT501", 68.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Leica", "AT501 Tripod", 68.0, 0.0, "Height hook", 360.0, 0.0 },
    { 0, "Leica", "AT502", 70.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Leica", "AT502 Tripod", 70.0, 0.0, "Height hook", 360.0, 0.0 },
    { 0, "Leica", "AT503", 87.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Leica", "AT503 Tripod", 87.0, 0.0, "Height hook", 360.0, 0.0 },
    { 0, "Leica", "AT504", 119.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Leica", "AT504 Tripod", 119.0, 0.0, "Height hook", 360.0, 0.0 },
    { 0, "Leica", "AX1201", 65.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Leica", "AX1201 Tripod", 65.0, 0.0, "Height hook", 360.0, 0.0 },
    { 0, "Leica", "AX1202", 64.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Leica", "AX1202 Tripod", 64.0, 0.0, "Height hook", 360.0, 0.0 },
    { 0, "Leica", "SmartRover", 89.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Novatel_OEM3", "GPS502 (1)", 60.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Novatel_OEM3", "GPS502 (2)", 60.0, 0.0, "Outside edge at groove", -37.0, 88.8 },
    { 0, "Novatel_OEM3", "GPS503 with Choke Ring", 86.5, 0.0, "Bottom edge of choke ring", 0.0, 188.0 },
    { 0, "Novatel_OEM3", "GPS531", 65.3, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Novatel_OEM4", "Radian IS", 163.8, 0.0, "Bottom of measure notch", -115.6, 103.0 },
    { 0, "Novatel_OEM4", "GPS600", 0.0, 0.0, "Tape measure station", 15.0, 96.0 },
    { 0, "Novatel_OEM4", "GPS600LB", 0.0, 0.0, "Tape measure station", 11.0, 96.0 },
    { 0, "Novatel_OEM4", "GPS702", 87.2, 0.0, "Tape measure station", -40.0, 100.0 },
    { 0, "Novatel_OEM5", "GSR2700 ISX (1)", 123.6, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Novatel_OEM5", "GSR2700 ISX (2)", 123.6, 0.0, "Height hook", -37.0, 108.0 },
    { 0, "Trimble", "4800 (1)", 175.9, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "4800 (2)", 175.9, 0.0, "Top of hook", -124.0, 109.0 },
    { 0, "Trimble", "5800 (1)", 93.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "5800 (2)", 93.0, 0.0, "Center of bumper", -55.0, 91.0 },
    { 0, "Trimble", "R8", 93.0, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "R8 GNSS", 103.9, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "Zephyr (1)", 71.2, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "Zephyr (2)", 71.2, 0.0, "Top of notch", -38.7, 93.7 },
    { 0, "Trimble", "Zephyr Geodetic (1)", 71.4, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "Zephyr Geodetic (2)", 71.4, 0.0, "Bottom of notch", -44.3, 169.8 },
    { 0, "Trimble", "Micro-Centered L1/L2 (1)", 80.5, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "Micro-Centered L1/L2 (2)", 80.5, 0.0, "Bottom of notch", -55.6, 91.4 },
    { 0, "Trimble", "Micro-Centered L1/L2 (3)", 80.5, 0.0, "Bottom of corner", -55.6, 125.0 },
    { 0, "Trimble", "Compact L1/L2 (1)", 83.4, 0.0, "Bottom of antenna mount", 0.0, 0.0 },
    { 0, "Trimble", "Compact L1/L2 (2)", 83.4, 0.0, "Bottom of notch", -55.6, 91.4 },
    { 0, "Trimble", "Compact L1/L2 (3)", 83.4, 0.0, "Bottom of corner", -55.6, 125.0 },
};

// Expands a list of positions into a flag string that fills the field. For a field of 5
// characters, "0 2" starts as "0000", gets '1' at 0 and then at 2, and ends as "1010". N comes
// from the array itself, so a plain pointer does not compile and the size cannot disagree with the
// field. The order of the positions does not matter, and one listed twice changes nothing.
template <size_t N>
void Flags(char (&out)[N], const char* positions)
{
    // Every position the field can hold is written, '1' where listed.
    memset(out, '0', N - 1);
    // The last character is kept for the terminator, so a field of N characters holds N - 1 flags,
    // numbered 0 to N - 2.
    out[N - 1] = 0;
    const char* p = positions;
    while (*p) {
        char* end = nullptr;
        // strtol skips the blanks before a number itself, so the separators need no handling of
        // their own.
        long v = strtol(p, &end, 10);
        // No number could be read, for example at a blank after the last position or at a letter.
        // Without this exit p would stay where it is and the loop would never end; whatever
        // follows in the list is ignored.
        if (end == p)
            break;
        // A position beyond the field is dropped silently, which keeps the write off the
        // terminator and inside the array. In a field of 5 characters, 3 is the last position
        // taken and 4 is skipped.
        if (v >= 0 && v < static_cast<long>(N - 1))
            out[v] = '1';
        // Goes on right behind the digits just read, also when the position itself was dropped, so
        // that later ones still count.
        p = end;
    }
}

// Copies a text into a fixed field and cuts it without notice when it is longer than N - 1
// characters. A longer caption in kModels may therefore need a larger field in the row type. Like
// Flags, it takes the size from the array and must not be given a null text.
template <size_t N>
void Text(char (&out)[N], const char* text)
{
    strncpy(out, text, N - 1);
    // strncpy writes no terminator when the text fills all the room it was given, so the end is
    // set here in every case.
    out[N - 1] = 0;
}

// Expands one source row into the form callers get. Each member is carried over by its own line,
// so a member added to both structures also needs a line here; otherwise it would stay 0 for every
// model and nothing would report it.
GnssModelRow Build(const ModelSource& s)
{
    // Starts the whole row at zero, so that whatever the lines below do not set has a defined
    // value.
    GnssModelRow r {};
    Text(r.Name, s.Name);
    Text(r.Make, s.Make);
    r.KindMask = s.KindMask;
    Flags(r.PortFlags, s.PortFlags);
    // The counts 10, 3 and 6 in these loops are the array sizes in ModelSource and have to follow
    // them. Empty slots are copied as well, which keeps each name at its slot number.
    for (int i = 0; i < 10; ++i)
        Text(r.PortNames[i], s.PortNames[i]);
    for (int i = 0; i < 3; ++i)
        Text(r.PowerCaptions[i], s.PowerCaptions[i]);
    for (int i = 0; i < 6; ++i)
        Text(r.SensorCaptions[i], s.SensorCaptions[i]);
    r.CorrectionModes = s.CorrectionModes;
    Flags(r.CorrectionPortFlags, s.CorrectionPortFlags);
    Flags(r.BaudFlags, s.BaudFlags);
    r.ParitySelectable = s.ParitySelectable;
    r.DataBitsSelectable = s.DataBitsSelectable;
    r.StopBitsSelectable = s.StopBitsSelectable;
    Flags(r.FlowFlags, s.FlowFlags);
    Flags(r.FormatFlags, s.FormatFlags);
    Flags(r.RtcmFlags, s.RtcmFlags);
    r.RadioMask = s.RadioMask;
    r.MobileMethods = s.MobileMethods;
    Flags(r.MobileFlags, s.MobileFlags);
    Flags(r.GprsFlags, s.GprsFlags);
    r.LbandServices = s.LbandServices;
    r.RawLogging = s.RawLogging;
    r.LogNameLimit = s.LogNameLimit;
    Flags(r.LogRateFlags, s.LogRateFlags);
    r.FileList = s.FileList;
    r.DeleteAll = s.DeleteAll;
    r.DeleteFile = s.DeleteFile;
    r.LoggingState = s.LoggingState;
    r.SolutionMask = s.SolutionMask;
    r.ElevationMaskEditable = s.ElevationMaskEditable;
    r.ReferenceIdSelectable = s.ReferenceIdSelectable;
    return r;
}

} // namespace

// Gives the expanded row of model number r, or null when there is no such row. The caller gets a
// pointer into the one shared table and must not free it. Since the pointer is not const, a change
// made through it is seen by everyone who asks for that row afterwards and lasts until the program
// ends, as the table is not built again.
GnssModelRow* GnssModelTableRow(int r)
{
    // Static, so the pointers handed out stay valid after the return.
    static GnssModelRow table[kGnssModelCount];
    static std::once_flag built;
    // Threads that ask at the same time for the first time wait here until one of them has filled
    // the table, so none sees a half-built row. This covers the building only, not later writes
    // through the returned pointers.
    std::call_once(built, [] {
        for (int i = 0; i < kGnssModelCount; ++i)
            table[i] = Build(kModels[i]);
    });
    // Both ends are checked because r is signed: -1 gives null just as kGnssModelCount does.
    if (r < 0 || r >= kGnssModelCount)
        return nullptr;
    return &table[r];
}

// The antenna counterpart of GnssModelTableRow, with the same rule for numbers outside the table.
// It has nothing to build and so needs no lock, and its rows are const: callers share them but
// cannot change them.
const GnssAntennaRow* GnssAntennaTableRow(int r)
{
    if (r < 0 || r >= kGnssAntennaCount)
        return nullptr;
    return &kAntennas[r];
}
