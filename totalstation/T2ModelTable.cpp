/*
 * Builds the table of instrument models from three constant row lists and gives access to single
 * command slots and their names. The first call of T2ModelTable runs BuildTable, which clears all
 * records, copies each model row and then adds the slot and distance-mode rows that carry the same
 * model code. ApplySlot finds its target through T2SlotCommand, so the slot-to-member mapping
 * there and the casts in ApplySlot must agree on every slot's type. After that first call the
 * table is constant and shared, and whoever needs to alter a record works on a copy.
 */
#include "totalstation/T2Model.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

// The scalar part of a model, kept apart from its commands so that one model fits on one line. The
// rows are written by position, without field names, so a field inserted or moved here shifts the
// meaning of every value after it in all the rows. Strings are pointers to literals and are copied
// into the record's own arrays when the table is built.
struct ModelRow {
    // The key that ties a model to its rows in kSlots and kEdmModes. It must be unique among the
    // model rows: two models with one code would both receive the same commands and distance
    // modes.
    uint32_t code;
    const char* name;
    // The line settings are copied as plain numbers and not checked against each other. In the
    // rows, 8 data bits go with parity 0, and 7 data bits with parity 1 or 2.
    uint32_t baud, dataBits, stopBits, parity;
    int framingMode;
    // Zero for every model but "AP-L1A", whose row has 0.2; that row is also the one with a
    // non-zero retry count, 5.
    double writeDelay;
    char separator;
    // A set of single characters, not a sequence to be matched as a whole: "\r\x06\x15" lists
    // three. The record's field has room for six and the closing zero, and the zero byte itself
    // cannot be a member because the copy stops there.
    const char* terminators;
    // The fallback for slots whose own timeout is 0. For instance 0x800001 gives no timeout for
    // InstrumentInfo, so its value of 4 here applies, while its AngleRead brings its own 20.
    int timeout;
    int retries;
    int prismConstantAtConnectOnly;
    int zeroConstantNote;
    int motorised;
    int pause;
};

// A length of kOwnLength is the text's own length.
constexpr int kOwnLength = INT_MIN;

// One command of one model. The rows name their fields, which C++ accepts only in the order of
// declaration, so moving a field here makes rows that use it fail to compile. Fields left out take
// the defaults below, and of the fields after the length ApplySlot keeps just those that the
// slot's type has.
struct SlotRow {
    uint32_t code;
    T2Slot slot;
    const char* text;
    // The default has to differ from every length a row may state, and 0, -1 and positive numbers
    // all have a meaning. INT_MIN is free, so a row with .length = 0 stays 0 instead of being
    // measured.
    int length = kOwnLength;
    // Kept for the slots whose type has a timeout: Distance, Search, Turn and the T2TimedCommand
    // ones. Given for another slot, such as StatusPoll, the value would go nowhere.
    int timeout = 0;
    int repeat = 0;
    // Shared by two kinds of slot, the communication tests and Distance. For 0x10001 it gives
    // CommTest a wait of 3 seconds, for 0x80002 it gives Distance one of 3.5.
    double preDelay = 0.0;
    int attempts = 0;
    double breakSeconds = 0.0;
    int searchModes = 0;
    double settle = 0.0;
};

// One distance mode of one model. Unlike a slot row it has no defaults and no measured length, so
// all seven values are given by position and the length has to be counted by hand.
struct EdmRow {
    uint32_t code;
    // The place in the record's array of ten modes, so it must lie between 0 and 9; BuildTable
    // uses it without a check. Within a model each index should occur once, because a second row
    // with the same index replaces the first.
    int index;
    const char* longName;
    const char* shortName;
    const char* command;
    // Goes into the record as it stands. kOwnLength has no meaning here and would arrive in the
    // record as a huge negative number.
    int length;
    int reflectorless;
};

// Texts are split where a hex escape would otherwise swallow the digit that
// follows it ("\x03" "C56064").
const ModelRow kModels[] = {
    { 0x1, "Manual", 1200, 8, 1, 0, 1, 0, '\0', "\r", 1, 0, 0, 0, 0, 0 },
    { 0x40001, "SRX", 9600, 8, 1, 0, 2, 0, '\n', "\r\x06\x15", 2, 0, 1, 1, 1, 0 },
    { 0x40002, "SET Advanced", 9600, 8, 1, 0, 2, 0, '\n', "\r\x06\x15", 2, 0, 1, 1, 0, 0 },
    { 0x40004, "SET Basic", 1200, 8, 1, 0, 1, 0, '\0', "\r", 1, 0, 0, 0, 0, 0 },
    { 0x10001, "TPS Robot (GeoCOM)", 19200, 8, 1, 0, 1, 0, '\n', "\r", 7, 0, 0, 1, 1, 0 },
    { 0x10010, "FlexLine (GeoCOM)", 115200, 8, 1, 0, 1, 0, '\n', "\r", 1, 0, 0, 1, 0, 0 },
    { 0x10002, "TPS Series (GSI)", 9600, 8, 1, 0, 1, 0, '\n', "\r", 4, 0, 0, 1, 1, 0 },
    { 0x10004, "Wild Series (GSI-8)", 2400, 7, 1, 2, 1, 0, '\0', "\r", 1, 0, 0, 0, 0, 0 },
    { 0x10008, "Disto A6", 9600, 8, 1, 0, 1, 0, '\0', "\r", 1, 0, 0, 0, 0, 0 },
    { 0x200001, "Auto Trigger v1", 1200, 7, 1, 2, 2, 0, '\n', "\x04>", 3, 0, 0, 0, 0, 0 },
    { 0x200002, "Auto Trigger v2", 1200, 7, 1, 2, 2, 0, '\n', "\x04>", 3, 0, 0, 0, 0, 0 },
    { 0x200004, "Manual Trigger", 1200, 7, 1, 2, 2, 0, '\n', "\x04\r", 3, 0, 0, 0, 0, 0 },
    { 0x200008, "With Servo", 1200, 7, 1, 2, 2, 0, '\n', "\x04", 3, 0, 0, 0, 0, 0 },
    { 0x80001, "5600 Robot", 9600, 8, 1, 0, 1, 0, '\x04', "\x04", 1, 0, 0, 0, 1, 0 },
    { 0x80002, "5600", 9600, 8, 1, 0, 1, 0, '\n', "\r>", 1, 0, 0, 0, 0, 0 },
    { 0x100001, "All Models", 1200, 8, 1, 0, 1, 0, '\0', "\r", 1, 0, 0, 0, 0, 0 },
    { 0x20001, "Robotic", 9600, 8, 1, 0, 1, 0, '\x03', "\x03", 4, 0, 0, 1, 1, 0 },
    { 0x20008, "AP-L1A", 9600, 8, 1, 0, 1, 0.2, '\x03', "\x03", 1, 5, 0, 1, 1, 0 },
    { 0x20002, "Non-Robotic", 1200, 7, 1, 2, 1, 0, '\x03', "\x03", 1, 0, 0, 0, 0, 0 },
    { 0x20004, "Non-Robotic (Delay)", 1200, 7, 1, 2, 1, 0, '\x03', "\x03", 1, 0, 0, 0, 0, 0 },
    { 0x2000001, "NTS", 4800, 7, 1, 2, 1, 0, '\n', "\n", 1, 0, 0, 0, 0, 0 },
    { 0x400001, "New Series", 4800, 8, 1, 0, 1, 0, '\n', "\n", 2, 0, 0, 0, 0, 0 },
    { 0x400002, "Old Series", 4800, 8, 1, 0, 1, 0, '\n', "\n", 1, 0, 0, 0, 0, 0 },
    { 0x800001, "Elta R Series", 1200, 7, 2, 1, 1, 0, '\n', "\n", 4, 0, 0, 1, 0, 0 },
    { 0x80000000, "ELTA (Old Style)", 1200, 7, 2, 1, 1, 0, '\n', "\n", 1, 0, 0, 0, 0, 0 },
    { 0x1000001, "Angle Encoder (SET)", 1200, 8, 1, 0, 1, 0, '\0', "\r", 2, 0, 0, 0, 0, 0 },
    { 0x1000002, "Impulse (CR400)", 4800, 8, 1, 0, 1, 0, '\0', "\r", 2, 0, 0, 0, 0, 0 },
    { 0x4000001, "RTS/OTS", 38400, 8, 1, 0, 2, 0, '\n', "\r\x06\x15", 2, 0, 1, 1, 0, 0 },
};

// All command rows, grouped by model for the reader; the lookup goes by code and does not depend
// on the grouping. If a model had two rows for one slot, the later would overwrite the earlier. A
// slot without a row keeps length 0, which marks the command as lacking, so leaving a row out is
// how a model is told not to offer something. A row whose code matches no model row is never
// applied. Several rows hold more than one command in a single text, each with its own ending.
const SlotRow kSlots[] = {
    { .code = 0x40001, .slot = T2Slot::CommTest, .text = "*ST0\r\n", .attempts = 4 },
    { .code = 0x40001, .slot = T2Slot::Init, .text = "B\r\n" },
    { .code = 0x40001, .slot = T2Slot::TiltRead, .text = "Ee\r\n" },
    { .code = 0x40001, .slot = T2Slot::LevelStart, .text = "*ST0\r\n" },
    { .code = 0x40001, .slot = T2Slot::LevelStop, .text = "*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::AngleRead, .text = "*ST0\r\nEe\r\n*ST1\r\n", .timeout = 6 },
    { .code = 0x40001, .slot = T2Slot::DistanceFinish, .text = "\x12*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::MeasureAll, .text = "Ea\r\n", .timeout = 10 },
    { .code = 0x40001, .slot = T2Slot::GuideLightOff, .text = "*ST0\r\n*GLOFF\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::GuideLightHigh, .text = "*ST0\r\n*GLON\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::Search, .text = "", .length = -1, .timeout = 60 },
    { .code = 0x40001, .slot = T2Slot::SearchFinish, .text = "*R\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::RcSearchFinish, .text = "", .length = 1, .searchModes = 0x820 },
    { .code = 0x40001, .slot = T2Slot::LockOff, .text = "*ST0\r\n*TBSP\r\n*R\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::LockOn, .text = "*ST0\r\n*TBON\r\n*ST1\r\n", .timeout = 5 },
    { .code = 0x40001, .slot = T2Slot::StatusPoll, .text = "", .length = -1 },
    { .code = 0x40001, .slot = T2Slot::AtrOff, .text = "*ST0\r\n*/PA 0,0,1.3000,1.3000\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::AtrOn, .text = "*ST0\r\n*/PA 1,0,1.3000,1.3000\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30 },
    { .code = 0x40001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x40001, .slot = T2Slot::TrackingStop, .text = "*ST0\r\nXa\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::TrackingStart, .text = "*ST0\r\nXd\r\n*ST3\r\n" },
    { .code = 0x40001, .slot = T2Slot::TrackingRead, .text = "", .length = -1 },
    { .code = 0x40001, .slot = T2Slot::TrackedPointRead, .text = "", .length = -1 },
    { .code = 0x40001, .slot = T2Slot::PrismMode, .text = "*ST0\r\n/C 0\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::ReflectorlessMode, .text = "*ST0\r\n/C 2\r\n*ST1\r\n" },
    { .code = 0x40001, .slot = T2Slot::InstrumentInfo, .text = "*ST0\r\nA\r\n*ST1\r\n", .timeout = 3 },
    { .code = 0x40002, .slot = T2Slot::CommTest, .text = "", .length = 1 },
    { .code = 0x40002, .slot = T2Slot::Init, .text = "C\r\nB\r\n/C 0\r\n" },
    { .code = 0x40002, .slot = T2Slot::AngleRead, .text = "", .length = 1, .timeout = 6 },
    { .code = 0x40002, .slot = T2Slot::DistanceFinish, .text = "\x12" },
    { .code = 0x40002, .slot = T2Slot::MeasureAll, .text = "Ea\r\n", .timeout = 10 },
    { .code = 0x40002, .slot = T2Slot::GuideLightOff, .text = "*GLOFF\r\n" },
    { .code = 0x40002, .slot = T2Slot::GuideLightHigh, .text = "*GLON\r\n" },
    { .code = 0x40002, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x40002, .slot = T2Slot::InstrumentInfo, .text = "A\r\n", .timeout = 3 },
    { .code = 0x40004, .slot = T2Slot::CommTest, .text = "", .length = 1 },
    { .code = 0x40004, .slot = T2Slot::AngleRead, .text = "", .length = 1, .timeout = 6 },
    { .code = 0x40004, .slot = T2Slot::DistanceFinish, .text = "\x12" },
    { .code = 0x40004, .slot = T2Slot::MeasureAll, .text = "\x11", .timeout = 10 },
    { .code = 0x10001, .slot = T2Slot::CommTest, .text = "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n", .preDelay = 3, .attempts = 6 },
    { .code = 0x10001, .slot = T2Slot::Init, .text = "%R1Q,109,109:0\r\n%R1Q,5004,5004:\r\n%R1Q,5035,5035:\r\n" },
    { .code = 0x10001, .slot = T2Slot::TiltRead, .text = "%R1Q,2003,2003:1\r\n" },
    { .code = 0x10001, .slot = T2Slot::AngleRead, .text = "%R1Q,2107,2107:1\r\n", .timeout = 6 },
    { .code = 0x10001, .slot = T2Slot::DistancePrepare, .text = "%R1Q,2008,2008:1,1\r\n" },
    { .code = 0x10001, .slot = T2Slot::MeasureAll, .text = "%R1Q,2108,2108:30000,1\r\n", .timeout = 10 },
    { .code = 0x10001, .slot = T2Slot::LaserOff, .text = "%R1Q,1004,1004:0\r\n" },
    { .code = 0x10001, .slot = T2Slot::LaserOn, .text = "%R1Q,1004,1004:1\r\n" },
    { .code = 0x10001, .slot = T2Slot::GuideLightOff, .text = "%R1Q,1059,1059:0\r\n" },
    { .code = 0x10001, .slot = T2Slot::GuideLightLow, .text = "%R1Q,1059,1059:1\r\n" },
    { .code = 0x10001, .slot = T2Slot::GuideLightMedium, .text = "%R1Q,1059,1059:2\r\n" },
    { .code = 0x10001, .slot = T2Slot::GuideLightHigh, .text = "%R1Q,1059,1059:3\r\n" },
    { .code = 0x10001, .slot = T2Slot::Search, .text = "", .length = -1, .timeout = 180 },
    { .code = 0x10001, .slot = T2Slot::SearchFinish, .text = "c\r\n" },
    { .code = 0x10001, .slot = T2Slot::RcSearchFinish, .text = "", .length = 1, .searchModes = 0x1E0 },
    { .code = 0x10001, .slot = T2Slot::LockOff, .text = "%R1Q,18007,18007:0\r\n" },
    { .code = 0x10001, .slot = T2Slot::LockOn, .text = "%R1Q,18007,18007:1\r\n%R1Q,9037,9037:0.00,0.00,0\r\n%R1Q,9013,9013:\r\n", .timeout = 5 },
    { .code = 0x10001, .slot = T2Slot::StatusPoll, .text = "%R1Q,6021,6021:\r\n" },
    { .code = 0x10001, .slot = T2Slot::AtrOff, .text = "%R1Q,18005,18005:0\r\n" },
    { .code = 0x10001, .slot = T2Slot::AtrOn, .text = "%R1Q,18005,18005:1\r\n" },
    { .code = 0x10001, .slot = T2Slot::AtrQuery, .text = "%R1Q,18006,18006:\r\n" },
    { .code = 0x10001, .slot = T2Slot::FineSearch, .text = "%R1Q,9037,9037:0.07,0.07,0\r\n" },
    { .code = 0x10001, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30 },
    { .code = 0x10001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x10001, .slot = T2Slot::TrackingStop, .text = "%R1Q,2008,2008:0,1\r\n" },
    { .code = 0x10001, .slot = T2Slot::TrackingRead, .text = "%R1Q,2117,2117:\r\n" },
    { .code = 0x10001, .slot = T2Slot::TrackedPointRead, .text = "%R1Q,2008,2008:0,1\r\n%R1Q,2107,2107:1\r\n" },
    { .code = 0x10001, .slot = T2Slot::PrismConstantZero, .text = "%R1Q,2024,2024:0\r\n%R1Q,17008,17008:0\r\n" },
    { .code = 0x10001, .slot = T2Slot::InstrumentInfo, .text = "%R1Q,5004,5004:\r\n%R1Q,5003,5003:\r\n%R1Q,110,110:\r\n%R1Q,5034,5034:\r\n%R1Q,5039,5039:\r\n", .timeout = 2 },
    { .code = 0x10010, .slot = T2Slot::CommTest, .text = "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n", .preDelay = 3, .attempts = 6 },
    { .code = 0x10010, .slot = T2Slot::Init, .text = "%R1Q,109,109:0\r\n%R1Q,5004,5004:\r\n" },
    { .code = 0x10010, .slot = T2Slot::TiltRead, .text = "%R1Q,2003,2003:1\r\n" },
    { .code = 0x10010, .slot = T2Slot::AngleRead, .text = "%R1Q,2107,2107:1\r\n", .timeout = 6 },
    { .code = 0x10010, .slot = T2Slot::DistancePrepare, .text = "%R1Q,2008,2008:1,1\r\n" },
    { .code = 0x10010, .slot = T2Slot::Distance, .text = "%R1Q,2108,2108:30000,1\r\n", .timeout = 10 },
    { .code = 0x10010, .slot = T2Slot::LaserOff, .text = "%R1Q,1004,1004:0\r\n" },
    { .code = 0x10010, .slot = T2Slot::LaserOn, .text = "%R1Q,1004,1004:1\r\n" },
    { .code = 0x10010, .slot = T2Slot::GuideLightOff, .text = "%R1Q,1059,1059:0\r\n" },
    { .code = 0x10010, .slot = T2Slot::GuideLightLow, .text = "%R1Q,1059,1059:1\r\n" },
    { .code = 0x10010, .slot = T2Slot::GuideLightMedium, .text = "%R1Q,1059,1059:2\r\n" },
    { .code = 0x10010, .slot = T2Slot::GuideLightHigh, .text = "%R1Q,1059,1059:3\r\n" },
    { .code = 0x10010, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x10010, .slot = T2Slot::PrismConstantZero, .text = "%R1Q,2024,2024:0\r\n%R1Q,17008,17008:0\r\n" },
    { .code = 0x10010, .slot = T2Slot::InstrumentInfo, .text = "%R1Q,5004,5004:\r\n%R1Q,5003,5003:\r\n%R1Q,110,110:\r\n%R1Q,5034,5034:\r\n%R1Q,5039,5039:\r\n", .timeout = 2 },
    { .code = 0x10002, .slot = T2Slot::CommTest, .text = "a\r\n", .attempts = 10 },
    { .code = 0x10002, .slot = T2Slot::Init, .text = "PASSWORD\r\nGSI/EXTEND\r\nCONF/151\r\nGET/I/WI13\r\nGET/I/WI61\r\n" },
    { .code = 0x10002, .slot = T2Slot::TiltRead, .text = "GET/I/WI61\r\nGET/I/WI62\r\n" },
    { .code = 0x10002, .slot = T2Slot::LevelStart, .text = "SET/102/1\r\n" },
    { .code = 0x10002, .slot = T2Slot::LevelStop, .text = "SET/102/0\r\n" },
    { .code = 0x10002, .slot = T2Slot::AngleRead, .text = "SET/160/0\r\nGET/M/WI21\r\nGET/M/WI22\r\n", .timeout = 2 },
    { .code = 0x10002, .slot = T2Slot::Distance, .text = "SET/160/0\r\nGET/M/WI31\r\n", .timeout = 10 },
    { .code = 0x10002, .slot = T2Slot::LaserOff, .text = "SET/36/0\r\n" },
    { .code = 0x10002, .slot = T2Slot::LaserOn, .text = "SET/36/1\r\n" },
    { .code = 0x10002, .slot = T2Slot::GuideLightOff, .text = "SET/80/0\r\nSET/35/0\r\n" },
    { .code = 0x10002, .slot = T2Slot::GuideLightLow, .text = "SET/80/1\r\nSET/81/0\r\nSET/35/1\r\n" },
    { .code = 0x10002, .slot = T2Slot::GuideLightMedium, .text = "SET/80/1\r\nSET/81/1\r\nSET/35/2\r\n" },
    { .code = 0x10002, .slot = T2Slot::GuideLightHigh, .text = "SET/80/1\r\nSET/81/2\r\nSET/35/3\r\n" },
    { .code = 0x10002, .slot = T2Slot::Search, .text = "", .length = -1, .timeout = 30 },
    { .code = 0x10002, .slot = T2Slot::RcSearchFinish, .text = "", .length = 1, .searchModes = 0x20 },
    { .code = 0x10002, .slot = T2Slot::AtrOff, .text = "SET/158/0\r\n" },
    { .code = 0x10002, .slot = T2Slot::AtrOn, .text = "SET/158/1\r\n" },
    { .code = 0x10002, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30 },
    { .code = 0x10002, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x10002, .slot = T2Slot::PrismConstantZero, .text = "PUT/58...8+00000000 \r\n", .settle = 0.4 },
    { .code = 0x10002, .slot = T2Slot::InstrumentInfo, .text = "CONF/90\r\nGET/I/WI13\r\nGET/I/WI12\r\n", .timeout = 3 },
    { .code = 0x10004, .slot = T2Slot::CommTest, .text = "p\r\n" },
    { .code = 0x10004, .slot = T2Slot::AngleRead, .text = "p\r\n", .timeout = 6 },
    { .code = 0x10004, .slot = T2Slot::Distance, .text = "u\r\n", .timeout = 10 },
    { .code = 0x10008, .slot = T2Slot::CommTest, .text = "cfm\r\n", .preDelay = 2, .attempts = 5 },
    { .code = 0x10008, .slot = T2Slot::AngleRead, .text = "", .length = 1, .timeout = 6 },
    { .code = 0x10008, .slot = T2Slot::Distance, .text = "", .length = 1, .timeout = 10 },
    { .code = 0x200001, .slot = T2Slot::CommTest, .text = "RG\r\n" },
    { .code = 0x200001, .slot = T2Slot::AngleRead, .text = "RG\r\n", .timeout = 6 },
    { .code = 0x200001, .slot = T2Slot::Distance, .text = "RG\r\n", .timeout = 10, .repeat = 1 },
    { .code = 0x200001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x200002, .slot = T2Slot::CommTest, .text = "RG,7\r\n" },
    { .code = 0x200002, .slot = T2Slot::AngleRead, .text = "RG,7\r\nRG,8\r\n", .timeout = 6 },
    { .code = 0x200002, .slot = T2Slot::Distance, .text = "RG\r\n", .timeout = 10, .repeat = 1 },
    { .code = 0x200002, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x200004, .slot = T2Slot::CommTest, .text = "RG\r\n" },
    { .code = 0x200004, .slot = T2Slot::AngleRead, .text = "RG\r\n", .timeout = 6 },
    { .code = 0x200004, .slot = T2Slot::Distance, .text = "RG\r\n", .timeout = 6 },
    { .code = 0x200008, .slot = T2Slot::CommTest, .text = "RG,7\r\n" },
    { .code = 0x200008, .slot = T2Slot::AngleRead, .text = "RG,7\r\nRG,8\r\n", .timeout = 6 },
    { .code = 0x200008, .slot = T2Slot::Distance, .text = "RG\r\n", .timeout = 10, .repeat = 1 },
    { .code = 0x200008, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30 },
    { .code = 0x200008, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x80001, .slot = T2Slot::CommTest, .text = "?\r\n", .attempts = 8, .breakSeconds = 1 },
    { .code = 0x80001, .slot = T2Slot::Init, .text = "PV,17=1\x04PV,4=5#2#1000\x04" },
    { .code = 0x80001, .slot = T2Slot::AutoLevel, .text = "PV,20=0\x04", .timeout = 30 },
    { .code = 0x80001, .slot = T2Slot::TiltRead, .text = "WA,157=3\x04" },
    { .code = 0x80001, .slot = T2Slot::LevelStart, .text = "WA,157=3\x04" },
    { .code = 0x80001, .slot = T2Slot::LevelStop, .text = "WA,157=1\x04" },
    { .code = 0x80001, .slot = T2Slot::AngleRead, .text = "RG,7\x04RG,8\x04", .timeout = 6 },
    { .code = 0x80001, .slot = T2Slot::DistancePrepare, .text = "PV,4=1\x04" },
    { .code = 0x80001, .slot = T2Slot::Distance, .text = "RG\x04", .timeout = 10, .repeat = 1 },
    { .code = 0x80001, .slot = T2Slot::DistanceFinish, .text = "PV,4=0\x04" },
    { .code = 0x80001, .slot = T2Slot::LaserOff, .text = "PV,8=10\x04" },
    { .code = 0x80001, .slot = T2Slot::LaserOn, .text = "PV,8=9\x04" },
    { .code = 0x80001, .slot = T2Slot::GuideLightOff, .text = "PV,8=0\x04" },
    { .code = 0x80001, .slot = T2Slot::GuideLightLow, .text = "PV,8=1\x04" },
    { .code = 0x80001, .slot = T2Slot::GuideLightHigh, .text = "PV,8=2\x04" },
    { .code = 0x80001, .slot = T2Slot::Search, .text = "", .length = -1, .timeout = 180 },
    { .code = 0x80001, .slot = T2Slot::SearchFinish, .text = "PV,0\x04" },
    { .code = 0x80001, .slot = T2Slot::RcSearchFinish, .text = "", .length = 1, .searchModes = 0x30 },
    { .code = 0x80001, .slot = T2Slot::LockOff, .text = "PV,15=0\x04" },
    { .code = 0x80001, .slot = T2Slot::LockOn, .text = "PV,15=1\x04PV,15=5\x04", .timeout = 2 },
    { .code = 0x80001, .slot = T2Slot::StatusPoll, .text = "RG,32\x04" },
    { .code = 0x80001, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30 },
    { .code = 0x80001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x80001, .slot = T2Slot::TrackingStop, .text = "PV,3=0\x04" },
    { .code = 0x80001, .slot = T2Slot::TrackingStart, .text = "PV,3=1\x04" },
    { .code = 0x80001, .slot = T2Slot::TrackingRead, .text = "RG,7\x04RG,8\x04RG,9\x04" },
    { .code = 0x80001, .slot = T2Slot::InstrumentInfo, .text = "RG,13\x04RG,55\x04RG,157\x04RG,201\x04", .timeout = 2 },
    { .code = 0x80002, .slot = T2Slot::CommTest, .text = "RG,7\r\n" },
    { .code = 0x80002, .slot = T2Slot::AngleRead, .text = "RG,7\r\nRG,8\r\n", .timeout = 6 },
    { .code = 0x80002, .slot = T2Slot::Distance, .text = "RG\r\n", .timeout = 10, .repeat = 1, .preDelay = 3.5 },
    { .code = 0x80002, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30 },
    { .code = 0x80002, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x100001, .slot = T2Slot::CommTest, .text = "e" },
    { .code = 0x100001, .slot = T2Slot::AngleRead, .text = "e", .timeout = 4 },
    { .code = 0x100001, .slot = T2Slot::Distance, .text = "a", .timeout = 10 },
    { .code = 0x20001, .slot = T2Slot::CommTest, .text = "C51071\x03" },
    { .code = 0x20001, .slot = T2Slot::RcCommTest, .text = "\x02Y91\x03" },
    { .code = 0x20001, .slot = T2Slot::Init, .text = "ZB52031\x03ZD33600040\x03ZB21027\x03ZBA1104\x03ZBA2107\x03ZBA0105\x03" "C56064\x03ZH00018\x03" },
    { .code = 0x20001, .slot = T2Slot::RcInit, .text = "\x02I0172\x03" },
    { .code = 0x20001, .slot = T2Slot::TiltRead, .text = "C32066\x03" },
    { .code = 0x20001, .slot = T2Slot::AngleRead, .text = "C32066\x03", .timeout = 4 },
    { .code = 0x20001, .slot = T2Slot::Distance, .text = "C10066\x03", .timeout = 10, .repeat = 1 },
    { .code = 0x20001, .slot = T2Slot::DistanceFinish, .text = "ZB21027\x03" },
    { .code = 0x20001, .slot = T2Slot::GuideLightOff, .text = "ZD50027\x03" },
    { .code = 0x20001, .slot = T2Slot::GuideLightHigh, .text = "ZD51026\x03" },
    { .code = 0x20001, .slot = T2Slot::Search, .text = "", .length = -1, .timeout = 90, .repeat = 1 },
    { .code = 0x20001, .slot = T2Slot::SearchFinish, .text = "T1C+000+000038\x03" },
    { .code = 0x20001, .slot = T2Slot::RcSearchStart, .text = "\x02Kt93\x03" },
    { .code = 0x20001, .slot = T2Slot::RcSearchFinish, .text = "\x02Kn87\x03", .searchModes = 0x1420 },
    { .code = 0x20001, .slot = T2Slot::LockOff, .text = "T30087\x03" },
    { .code = 0x20001, .slot = T2Slot::StatusPoll, .text = "C12064\x03" },
    { .code = 0x20001, .slot = T2Slot::FineSearch, .text = "T40080\x03" },
    { .code = 0x20001, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30, .repeat = 1 },
    { .code = 0x20001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x20001, .slot = T2Slot::TrackingStop, .text = "", .length = -1 },
    { .code = 0x20001, .slot = T2Slot::TrackingStart, .text = "", .length = -1 },
    { .code = 0x20001, .slot = T2Slot::TrackingRead, .text = "", .length = -1 },
    { .code = 0x20001, .slot = T2Slot::TrackedPointRead, .text = "", .length = -1 },
    { .code = 0x20001, .slot = T2Slot::PrismConstantZero, .text = "ZP1+00016\x03" },
    { .code = 0x20001, .slot = T2Slot::InstrumentInfo, .text = "C51071\x03", .timeout = 4 },
    { .code = 0x20008, .slot = T2Slot::CommTest, .text = "C51071\x03" },
    { .code = 0x20008, .slot = T2Slot::Init, .text = "ZB52031\x03ZD33600040\x03ZB21027\x03ZBA1104\x03ZBA0105\x03" },
    { .code = 0x20008, .slot = T2Slot::TiltRead, .text = "C32066\x03" },
    { .code = 0x20008, .slot = T2Slot::AngleRead, .text = "C32066\x03", .timeout = 4 },
    { .code = 0x20008, .slot = T2Slot::Distance, .text = "C10066\x03", .timeout = 10, .repeat = 1 },
    { .code = 0x20008, .slot = T2Slot::DistanceFinish, .text = "ZB21027\x03" },
    { .code = 0x20008, .slot = T2Slot::GuideLightOff, .text = "ZD50027\x03" },
    { .code = 0x20008, .slot = T2Slot::GuideLightHigh, .text = "ZD51026\x03" },
    { .code = 0x20008, .slot = T2Slot::Search, .text = "", .length = -1, .timeout = 90, .repeat = 1 },
    { .code = 0x20008, .slot = T2Slot::SearchFinish, .text = "T30087\x03T1C+000+000038\x03ZB52031\x03" },
    { .code = 0x20008, .slot = T2Slot::RcSearchFinish, .text = "", .length = 1, .searchModes = 0x20 },
    { .code = 0x20008, .slot = T2Slot::LockOff, .text = "T30087\x03" },
    { .code = 0x20008, .slot = T2Slot::StatusPoll, .text = "C12064\x03" },
    { .code = 0x20008, .slot = T2Slot::Turn, .text = "", .length = -1, .timeout = 30, .repeat = 1 },
    { .code = 0x20008, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x20008, .slot = T2Slot::TrackingStop, .text = "", .length = -1 },
    { .code = 0x20008, .slot = T2Slot::TrackingStart, .text = "", .length = -1 },
    { .code = 0x20008, .slot = T2Slot::TrackingRead, .text = "", .length = -1 },
    { .code = 0x20008, .slot = T2Slot::PrismConstantZero, .text = "ZP1+00016\x03" },
    { .code = 0x20008, .slot = T2Slot::InstrumentInfo, .text = "C51071\x03", .timeout = 4 },
    { .code = 0x20002, .slot = T2Slot::CommTest, .text = "<060\x03" },
    { .code = 0x20002, .slot = T2Slot::Init, .text = "ZB1041\x03ZB0040\x03Z34093\x03Z32091\x03ZA1042\x03TMP073\x03" },
    { .code = 0x20002, .slot = T2Slot::AngleRead, .text = "<060\x03" "C067\x03", .timeout = 4 },
    { .code = 0x20002, .slot = T2Slot::Distance, .text = "C067\x03", .timeout = 10 },
    { .code = 0x20002, .slot = T2Slot::DistanceFinish, .text = "Z12089\x03" },
    { .code = 0x20002, .slot = T2Slot::GuideLightOff, .text = "ZA0043\x03", .length = 0 },
    { .code = 0x20002, .slot = T2Slot::GuideLightHigh, .text = "ZA1042\x03", .length = 0 },
    { .code = 0x20002, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x20004, .slot = T2Slot::CommTest, .text = "<060\x03" },
    { .code = 0x20004, .slot = T2Slot::Init, .text = "ZB1041\x03ZB0040\x03Z34093\x03Z32091\x03ZA1042\x03TMP073\x03" },
    { .code = 0x20004, .slot = T2Slot::AngleRead, .text = "<060\x03" "C067\x03", .timeout = 4 },
    { .code = 0x20004, .slot = T2Slot::Distance, .text = "C067\x03", .timeout = 10, .preDelay = 1 },
    { .code = 0x20004, .slot = T2Slot::DistanceFinish, .text = "Z12089\x03" },
    { .code = 0x20004, .slot = T2Slot::GuideLightOff, .text = "ZA0043\x03", .length = 0 },
    { .code = 0x20004, .slot = T2Slot::GuideLightHigh, .text = "ZA1042\x03", .length = 0 },
    { .code = 0x20004, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x2000001, .slot = T2Slot::CommTest, .text = "Z10091\x03\r\nC067\x03\r\n" },
    { .code = 0x2000001, .slot = T2Slot::AngleRead, .text = "Z10091\x03\r\nC067\x03\r\n", .timeout = 4 },
    { .code = 0x2000001, .slot = T2Slot::DistancePrepare, .text = "Z34093\x03\r\n" },
    { .code = 0x2000001, .slot = T2Slot::DistanceFinish, .text = "Z10091\x03\r\n" },
    { .code = 0x2000001, .slot = T2Slot::MeasureAll, .text = "C067\x03\r\n", .timeout = 10 },
    { .code = 0x400001, .slot = T2Slot::CommTest, .text = "\x01" "CT\x02?BAT\x03R\x04\r\n" },
    { .code = 0x400001, .slot = T2Slot::Init, .text = "\x01" "CT\x02?CND\x03P\x04\r\n\x01" "CT\x02!TGTR\x03^\x04\r\n\x01" "CT\x02!TGTN\x03Z\x04\r\n" },
    { .code = 0x400001, .slot = T2Slot::AngleRead, .text = "\x01" "CT\x02?HAN\x03R\x04\r\n\x01" "CT\x02?VAN\x03 \x04\r\n", .timeout = 6 },
    { .code = 0x400001, .slot = T2Slot::Distance, .text = "DISTANCE", .length = -1, .timeout = 10 },
    { .code = 0x400001, .slot = T2Slot::DistanceFinish, .text = "\x01" "CT\x02$DOF\x03" "9\x04\r\n" },
    { .code = 0x400001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x400001, .slot = T2Slot::InstrumentInfo, .text = "\x01" "CT\x02?BAT\x03R\x04\r\n\x01" "CT\x02?SER\x03%\x04\r\n", .timeout = 2 },
    { .code = 0x400002, .slot = T2Slot::CommTest, .text = "\x01" "CT\x02\x06\x03" "B\x04\r\n" },
    { .code = 0x400002, .slot = T2Slot::Init, .text = "\x01" "CT\x02?CND\x03P\x04\r\n\x01" "CT\x02\x06\x03" "B\x04\r\n" },
    { .code = 0x400002, .slot = T2Slot::AngleRead, .text = "\x01" "CT\x02?HAN\x03R\x04\r\n\x01" "CT\x02\x06\x03" "B\x04\r\n\x01" "CT\x02?VAN\x03 \x04\r\n\x01" "CT\x02\x06\x03" "B\x04\r\n", .timeout = 6 },
    { .code = 0x400002, .slot = T2Slot::Distance, .text = "DISTANCE", .length = -1, .timeout = 10 },
    { .code = 0x400002, .slot = T2Slot::DistanceFinish, .text = "\x01" "CT\x02$DOF\x03" "9\x04\r\n" },
    { .code = 0x400002, .slot = T2Slot::InstrumentInfo, .text = "\x01" "CT\x02?BAT\x03R\x04\r\n\x01" "CT\x02\x06\x03" "B\x04\r\n", .timeout = 2 },
    { .code = 0x800001, .slot = T2Slot::CommTest, .text = "FMW\r\n" },
    { .code = 0x800001, .slot = T2Slot::AngleRead, .text = "FMW\r\n", .timeout = 20 },
    { .code = 0x800001, .slot = T2Slot::MeasureAll, .text = "FMS\r\n", .timeout = 10 },
    { .code = 0x800001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x800001, .slot = T2Slot::PrismConstantZero, .text = "!KA    |           0.035 m   \r\n" },
    { .code = 0x800001, .slot = T2Slot::InstrumentInfo, .text = "?K00a\r\n?K00A\r\n" },
    { .code = 0x80000000, .slot = T2Slot::AngleRead, .text = "S14\r\nB\r\nQ\r\n", .timeout = 6 },
    { .code = 0x80000000, .slot = T2Slot::DistancePrepare, .text = "S14\r\nB\r\n" },
    { .code = 0x80000000, .slot = T2Slot::Distance, .text = "Q\r\n", .timeout = 10 },
    { .code = 0x1000001, .slot = T2Slot::CommTest, .text = "", .length = 1 },
    { .code = 0x1000001, .slot = T2Slot::AngleRead, .text = "", .length = 1, .timeout = 6 },
    { .code = 0x1000001, .slot = T2Slot::Distance, .text = "\x11", .timeout = 10 },
    { .code = 0x1000001, .slot = T2Slot::DistanceFinish, .text = "\x12" },
    { .code = 0x1000002, .slot = T2Slot::CommTest, .text = "$PLTIT,RQ,HV\r\n" },
    { .code = 0x4000001, .slot = T2Slot::CommTest, .text = "", .length = 1 },
    { .code = 0x4000001, .slot = T2Slot::Init, .text = "Dq\r\n/Do 2,1\r\n" },
    { .code = 0x4000001, .slot = T2Slot::TiltRead, .text = "Ee\r\n" },
    { .code = 0x4000001, .slot = T2Slot::LevelStart, .text = "/Dn 1,1\r\n" },
    { .code = 0x4000001, .slot = T2Slot::LevelStop, .text = "/Dn 1,0\r\n" },
    { .code = 0x4000001, .slot = T2Slot::AngleRead, .text = "", .length = 1, .timeout = 6 },
    { .code = 0x4000001, .slot = T2Slot::DistancePrepare, .text = "Ee\r\n" },
    { .code = 0x4000001, .slot = T2Slot::DistanceFinish, .text = "\x12" },
    { .code = 0x4000001, .slot = T2Slot::MeasureAll, .text = "Ea\r\n", .timeout = 10 },
    { .code = 0x4000001, .slot = T2Slot::GuideLightOff, .text = "/Dn 2,0\r\n" },
    { .code = 0x4000001, .slot = T2Slot::GuideLightLow, .text = "/Dn 2,1\r\n" },
    { .code = 0x4000001, .slot = T2Slot::GuideLightMedium, .text = "/Dn 2,2\r\n" },
    { .code = 0x4000001, .slot = T2Slot::GuideLightHigh, .text = "/Dn 2,3\r\n" },
    { .code = 0x4000001, .slot = T2Slot::SetAngle, .text = "", .length = -1 },
    { .code = 0x4000001, .slot = T2Slot::TrackedPointRead, .text = "", .length = 1 },
    { .code = 0x4000001, .slot = T2Slot::PrismConstantZero, .text = "/Do 1,0\r\n" },
    { .code = 0x4000001, .slot = T2Slot::InstrumentInfo, .text = "A\r\n/Dp 8\r\n/Dp 9\r\n", .timeout = 3 },
};

// Lengths must be recounted whenever a text is changed. "*ST0\r\nXa\r\n" is 4 + 2 + 2 + 2 = 10
// bytes. The reflectorless rows of 0x10001 send two commands, 20 and 18 bytes, which gives 38. For
// 0x400001 each of the two framed commands takes 13 bytes, control characters included, which
// gives 26.
const EdmRow kEdmModes[] = {
    { 0x40001, 0, "IR Fine", "IR Fine", "*ST0\r\nXa\r\n", 10, 0 },
    { 0x40001, 1, "IR Rapid", "IR Rpd", "*ST0\r\nXc\r\n", 10, 0 },
    { 0x40001, 2, "IR Tracking", "IR Trk", "", -1, 0 },
    { 0x40001, 3, "RL Fine", "RL Fine", "*ST0\r\nXa\r\n", 10, 1 },
    { 0x40001, 4, "RL Rapid", "RL Rpd", "*ST0\r\nXc\r\n", 10, 1 },
    { 0x40002, 0, "IR Fine", "IR Fine", "Xa\r\n", 4, 0 },
    { 0x40002, 1, "IR Rapid", "IR Rpd", "Xc\r\n", 4, 0 },
    { 0x40002, 2, "RL Fine", "RL Fine", "/C 2\r\nXa\r\n", 0, 1 },
    { 0x40002, 3, "RL Rapid", "RL Rpd", "/C 2\r\nXc\r\n", 0, 1 },
    { 0x40002, 4, "Sheet Fine", "Sht Fine", "/C 1\r\nXa\r\n", 0, 0 },
    { 0x40002, 5, "Sheet Rapid", "Sht Rpd", "/C 1\r\nXc\r\n", 0, 0 },
    { 0x10001, 0, "IR Standard", "IR Std", "%R1Q,2020,2020:2\r\n", 18, 0 },
    { 0x10001, 1, "IR Standard Long", "IR StdL", "%R1Q,2020,2020:4\r\n", 18, 0 },
    { 0x10001, 2, "IR Fast", "IR Fast", "%R1Q,2020,2020:3\r\n", 18, 0 },
    { 0x10001, 3, "IR Tape", "IR Tape", "%R1Q,2020,2020:1\r\n", 18, 0 },
    { 0x10001, 4, "IR Tracking", "IR Trk", "", -1, 0 },
    { 0x10001, 5, "RL Standard", "RL Std", "%R1Q,18007,18007:0\r\n%R1Q,2020,2020:5\r\n", 38, 1 },
    { 0x10001, 6, "RL Tracking", "RL Trk", "%R1Q,18007,18007:0\r\n%R1Q,2020,2020:8\r\n", 38, 1 },
    { 0x10010, 0, "IR Standard", "IR Std", "%R1Q,2020,2020:2\r\n", 18, 0 },
    { 0x10010, 1, "IR Standard Long", "IR StdL", "%R1Q,2020,2020:4\r\n", 18, 0 },
    { 0x10010, 2, "IR Fast", "IR Fast", "%R1Q,2020,2020:3\r\n", 18, 0 },
    { 0x10010, 3, "IR Tape", "IR Tape", "%R1Q,2020,2020:1\r\n", 18, 0 },
    { 0x10010, 4, "RL Standard", "RL Std", "%R1Q,18007,18007:0\r\n%R1Q,2020,2020:5\r\n", 38, 1 },
    { 0x10002, 0, "IR Standard", "IR Std", "SET/161/0\r\n", 11, 0 },
    { 0x10002, 1, "IR Fast", "IR Fast", "SET/161/1\r\n", 11, 0 },
    { 0x10002, 2, "RL Long", "RL Long", "SET/161/6\r\n", 11, 1 },
    { 0x10002, 3, "RL Standard", "RL Std", "SET/161/7\r\n", 11, 1 },
    { 0x10002, 4, "Manual Setting", "Manual", "SET/160/0\r\n", 11, 0 },
    { 0x200001, 0, "Long Range", "Long Range", "TG>\r\n", 5, 0 },
    { 0x200001, 1, "Short Range", "Short Range", "TG\r\n", 4, 0 },
    { 0x200002, 0, "Long Range", "Long Range", "TG>\r\n", 5, 0 },
    { 0x200002, 1, "Short Range", "Short Range", "TG\r\n", 4, 0 },
    { 0x200008, 0, "Long Range", "Long Range", "TG>\r\n", 5, 0 },
    { 0x200008, 1, "Short Range", "Short Range", "TG\r\n", 4, 0 },
    { 0x80001, 0, "IR Standard", "IR Std", "PV,4=2\x04PV,3=0\x04", 14, 0 },
    { 0x80001, 1, "IR Fast", "IR Fast", "PV,4=2\x04PV,3=3\x04", 14, 0 },
    { 0x80001, 2, "IR Tracking", "IR Trk", "", -1, 0 },
    { 0x80001, 3, "DR Weak Signal", "DR Weak", "PV,4=3\x04PV,8=11\x04PV,3=0\x04", 22, 1 },
    { 0x80001, 4, "DR Strong Signal", "DR Strg", "PV,4=3\x04PV,8=12\x04PV,3=0\x04", 22, 1 },
    { 0x80002, 0, "Long Range", "Long Range", "TG>\r\n", 5, 0 },
    { 0x80002, 1, "Short Range", "Short Range", "TG\r\n", 4, 0 },
    { 0x20001, 0, "IR Fine 0.2mm", "IR F0.2", "ZB23025\x03", 8, 0 },
    { 0x20001, 1, "IR Fine 1mm", "IR F1", "ZB24030\x03", 8, 0 },
    { 0x20001, 2, "IR Coarse 1mm", "IR C1", "ZB21027\x03", 8, 0 },
    { 0x20001, 3, "IR Coarse 10mm", "IR C10", "ZB22024\x03", 8, 0 },
    { 0x20001, 4, "IR Tracking", "IR Trk", "", -1, 0 },
    { 0x20001, 5, "RL Fine", "RL Fine", "ZBA1104\x03ZB23025\x03", 0, 1 },
    { 0x20001, 6, "RL Coarse", "RL Crs", "ZBA1104\x03ZB22024\x03", 0, 1 },
    { 0x20001, 7, "RL Long Fine", "RLL Fine", "ZBA2107\x03ZB23025\x03", 0, 1 },
    { 0x20001, 8, "RL Long Coarse", "RLL Crs", "ZBA2107\x03ZB22024\x03", 0, 1 },
    { 0x20008, 0, "IR Fine 0.2mm", "IR F0.2", "ZB23025\x03", 8, 0 },
    { 0x20008, 1, "IR Fine 1mm", "IR F1", "ZB24030\x03", 8, 0 },
    { 0x20008, 2, "IR Coarse 1mm", "IR C1", "ZB21027\x03", 8, 0 },
    { 0x20008, 3, "IR Coarse 10mm", "IR C10", "ZB22024\x03", 8, 0 },
    { 0x20008, 4, "IR Tracking", "IR Trk", "", -1, 0 },
    { 0x20008, 5, "RL Fine", "RL Fine", "ZBA1104\x03ZB23025\x03", 0, 1 },
    { 0x20008, 6, "RL Coarse", "RL Crs", "ZBA1104\x03ZB22024\x03", 0, 1 },
    { 0x20002, 0, "IR Fine", "IR Fine", "(040\x03", 5, 0 },
    { 0x20002, 1, "IR Coarse", "IR Crs", "?063\x03", 5, 0 },
    { 0x20002, 2, "RL Fine", "RL Fine", "ZB1041\x03Z34093\x03", 0, 1 },
    { 0x20002, 3, "RL Coarse", "RL Crs", "ZB1041\x03Z32091\x03", 0, 1 },
    { 0x20004, 0, "IR Fine", "IR Fine", "(040\x03", 5, 0 },
    { 0x20004, 1, "IR Coarse", "IR Crs", "?063\x03", 5, 0 },
    { 0x20004, 2, "RL Fine", "RL Fine", "ZB1041\x03Z34093\x03", 0, 1 },
    { 0x20004, 3, "RL Coarse", "RL Crs", "ZB1041\x03Z32091\x03", 0, 1 },
    { 0x400001, 0, "IR Fine", "IR Fine", "\x01" "CT\x02$DNX\x03J\x04\r\n\x01" "CT\x02$MSR\x03R\x04\r\n", 26, 0 },
    { 0x400001, 1, "IR Coarse", "IR Crs", "\x01" "CT\x02$DNX\x03J\x04\r\n\x01" "CT\x02$TRK\x03Q\x04\r\n", 26, 0 },
    { 0x400001, 2, "RL Fine", "RL Fine", "", 0, 1 },
    { 0x400001, 3, "RL Coarse", "RL Crs", "", 0, 1 },
    { 0x400002, 0, "IR Fine", "IR Fine", "\x01" "CT\x02$DNX\x03J\x04\r\n\x01" "CT\x02$MSR\x03R\x04\r\n", 26, 0 },
    { 0x400002, 1, "IR Coarse", "IR Crs", "\x01" "CT\x02$DNX\x03J\x04\r\n\x01" "CT\x02$TRK\x03Q\x04\r\n", 26, 0 },
    { 0x4000001, 0, "Prism - Fine", "P Fine", "/Do 0,0\r\nXa\r\n", 13, 0 },
    { 0x4000001, 1, "Prism - Average", "P Avg", "/Do 0,0\r\nXb\r\n", 13, 0 },
    { 0x4000001, 2, "Prism - Coarse", "P Crs", "/Do 0,0\r\nXc\r\n", 13, 0 },
    { 0x4000001, 3, "Reflector - Fine", "R Fine", "/Do 0,2\r\nXa\r\n", 13, 1 },
    { 0x4000001, 4, "Reflector - Average", "R Avg", "/Do 0,2\r\nXb\r\n", 13, 1 },
    { 0x4000001, 5, "Reflector - Coarse", "R Crs", "/Do 0,2\r\nXc\r\n", 13, 1 },
    { 0x4000001, 6, "No Prism - Fine", "NP Fine", "/Do 0,1\r\nXa\r\n", 13, 1 },
    { 0x4000001, 7, "No Prism - Average", "NP Avg", "/Do 0,1\r\nXb\r\n", 13, 1 },
    { 0x4000001, 8, "No Prism - Coarse", "NP Crs", "/Do 0,1\r\nXc\r\n", 13, 1 },
};

// Fills a fixed character array of a record. N is deduced from the array itself, so the limit
// follows the field's declared size, and passing a plain pointer as the target does not compile.
template <size_t N>
void CopyText(char (&field)[N], const char* text)
{
    // Copies at most N - 1 characters and fills the remainder up to there with zeros. For the
    // 7-byte terminators field "\r\x06\x15" gives three characters followed by zeros.
    std::strncpy(field, text, N - 1);
    // A text of N - 1 characters or more leaves strncpy no room to write an ending, so the last
    // byte is set here in every case. Longer texts are cut off, not rejected.
    field[N - 1] = '\0';
}

// Writes one row into the matching slot of the model. The text and length go through the common
// base T2Command; what else is stored depends on the slot's real type, which only the slot number
// tells. It overwrites whatever the slot held before, and BuildTable relies on the cleared record
// for all the slots it is not called for.
void ApplySlot(T2Model& model, const SlotRow& row)
{
    // A reference into the record, not a copy, and it must stay one: the casts below step from
    // this base part to the complete member around it.
    T2Command& command = T2SlotCommand(model, row.slot);
    CopyText(command.text, row.text);
    // The length is measured on the row's text, not on the copy, so a text must stay within the
    // 151 characters that the slot can hold or the two would disagree. "RG,7\x04RG,8\x04" is
    // measured as 10 bytes, with each \x04 counting as one. A stated length is taken unchanged, -1
    // included, as for the SetAngle rows.
    command.length = row.length == kOwnLength ? static_cast<int>(std::strlen(row.text)) : row.length;
    // Each cast is right only because T2SlotCommand returns a member of exactly that type for the
    // slot. static_cast does not check this at run time: if a slot's type is changed in the record
    // but not here, the extra fields would be written over the neighbouring member.
    switch (row.slot) {
    case T2Slot::CommTest:
    case T2Slot::RcCommTest: {
        // Both tests have the same type, so the direct and the RC test take the same three values.
        // The 0x80001 row, for example, stores 8 attempts and a break of 1 second and leaves the
        // wait at 0.
        auto& test = static_cast<T2TestCommand&>(command);
        test.preDelay = row.preDelay;
        test.attempts = row.attempts;
        test.breakSeconds = row.breakSeconds;
        break;
    }
    case T2Slot::Distance: {
        // The one slot with all three of timeout, repeat and wait. For 0x80002 they become 10, 1
        // and 3.5; for 0x10004 the row gives only the timeout, so repeat and wait are 0.
        auto& distance = static_cast<T2DistanceCommand&>(command);
        distance.timeout = row.timeout;
        distance.repeat = row.repeat;
        distance.preDelay = row.preDelay;
        break;
    }
    case T2Slot::Search:
    case T2Slot::Turn: {
        // Search and Turn differ from the other timed slots by the resend flag. Only 0x20001 and
        // 0x20008 set it for these two; for 0x10001 Search waits up to 180 seconds with the flag
        // at 0.
        auto& repeating = static_cast<T2RepeatCommand&>(command);
        repeating.timeout = row.timeout;
        repeating.repeat = row.repeat;
        break;
    }
    case T2Slot::RcSearchFinish:
        // The mask is stored whole. 0x820 sets bits 5 and 11, and 0x1E0 sets bits 5 to 8. This
        // slot takes no timeout from its row.
        static_cast<T2SearchFinishCommand&>(command).searchModes = row.searchModes;
        break;
    case T2Slot::PrismConstantZero:
        // Only the 0x10002 row gives a value, 0.4 seconds; the other models that have this command
        // store 0.
        static_cast<T2SettleCommand&>(command).settle = row.settle;
        break;
    // These five are the T2TimedCommand members of the record. A slot given that type later has to
    // be added to this list, or its timeout stays 0 and the model's own one applies.
    case T2Slot::AutoLevel:
    case T2Slot::AngleRead:
    case T2Slot::MeasureAll:
    case T2Slot::LockOn:
    case T2Slot::InstrumentInfo:
        static_cast<T2TimedCommand&>(command).timeout = row.timeout;
        break;
    // The remaining slots are plain T2Command members and are complete with text and length. There
    // is nothing to cast to, and the other fields of the row are not looked at.
    default:
        break;
    }
}

// Joins the three row lists into full records. Clearing has to come first, because the loops below
// write only what the rows mention and everything else must read as zero. It runs once, from the
// static in T2ModelTable, so scanning both lists from end to end for each model costs little.
std::array<T2Model, kT2ModelCount> BuildTable()
{
    // Stops the build when a model row is added or removed without changing kT2ModelCount. Too few
    // rows would make the loop read past the end of kModels, and surplus ones would never reach
    // the table.
    static_assert(sizeof kModels / sizeof kModels[0] == kT2ModelCount);
    // A local std::array of plain structs starts with undefined contents, so nothing may be read
    // from it before the next statement.
    std::array<T2Model, kT2ModelCount> table;
    // Sets every length to 0, so that a slot without a row, such as Shutdown for all models,
    // counts as a command the model lacks. It also supplies the value of pauseCharacter, which has
    // no column in the rows. Clearing by bytes is allowed because the record holds only numbers,
    // characters and structs of these; a std::string or a virtual function in T2Model would rule
    // it out.
    std::memset(table.data(), 0, sizeof(T2Model) * table.size());
    // Record i comes from row i, so the order of kModels is the order callers see, and "Manual" is
    // entry 0 because its row stands first.
    for (int i = 0; i < kT2ModelCount; ++i) {
        const ModelRow& row = kModels[i];
        T2Model& model = table[static_cast<size_t>(i)];
        model.code = row.code;
        model.baud = row.baud;
        model.dataBits = row.dataBits;
        model.stopBits = row.stopBits;
        model.parity = row.parity;
        CopyText(model.name, row.name);
        model.framingMode = row.framingMode;
        model.writeDelay = row.writeDelay;
        model.separator = row.separator;
        // Copied as a zero-ended list. For 0x200001 the literal "\x04>" is two characters, the
        // control character 4 and '>', since '>' is not a hex digit and ends the escape.
        CopyText(model.terminators, row.terminators);
        model.timeout = row.timeout;
        model.retries = row.retries;
        model.pause = row.pause;
        model.prismConstantAtConnectOnly = row.prismConstantAtConnectOnly;
        model.zeroConstantNote = row.zeroConstantNote;
        model.motorised = row.motorised;
        // Visits the whole list for each model and does not stop at the first match, because a
        // model has many rows. Code 0x1 matches none, so "Manual" keeps length 0 in every slot.
        for (const SlotRow& slot : kSlots)
            if (slot.code == row.code)
                ApplySlot(model, slot);
        // The same join by code for the distance modes. A model with fewer than ten leaves the
        // rest of its array cleared: 0x10010 fills entries 0 to 4, so entries 5 to 9 have empty
        // names and length 0. The fullest is 0x4000001 with entries 0 to 8, which leaves room for
        // one more before EdmModes has to grow.
        for (const EdmRow& edm : kEdmModes) {
            if (edm.code != row.code)
                continue;
            // The entry is chosen by the row's index and not by the order in which rows are met,
            // so moving rows about in kEdmModes does not renumber the modes.
            T2EdmMode& mode = model.EdmModes[edm.index];
            CopyText(mode.longName, edm.longName);
            CopyText(mode.shortName, edm.shortName);
            CopyText(mode.command, edm.command);
            // Not measured from the text as in ApplySlot, so a wrong count in the row reaches the
            // record as it is.
            mode.length = edm.length;
            // Taken from the row and not worked out from the name: "Sheet Fine" of 0x40002 carries
            // 0, while "Reflector - Fine" of 0x4000001 carries 1.
            mode.reflectorless = edm.reflectorless;
        }
    }
    // Returned by value; the static in T2ModelTable becomes the lasting owner of the records.
    return table;
}

// Indexed by the numeric value of T2Slot, so the names must stand in the order of the enumeration.
// AngleRead has the value 8 and its name is the ninth here. A slot inserted into the enumeration
// needs its name at the same place.
const char* const kSlotNames[] = { "CommTest", "RcCommTest", "Init", "RcInit", "AutoLevel", "TiltRead",
    "LevelStart", "LevelStop", "AngleRead", "DistancePrepare", "Distance", "DistanceFinish", "MeasureAll",
    "LaserOff", "LaserOn", "GuideLightOff", "GuideLightLow", "GuideLightMedium", "GuideLightHigh",
    "SearchPrepare", "Search", "SearchFinish", "RcSearchStart", "RcSearchFinish", "LockOff", "LockOn",
    "StatusPoll", "AtrOff", "AtrOn", "AtrQuery", "FineSearch", "Turn", "SetAngle", "TrackingStop",
    "TrackingStart", "TrackingRead", "TrackedPointRead", "PrismMode", "ReflectorlessMode",
    "PrismConstantZero", "InstrumentInfo", "Shutdown", "RcShutdown" };
// Catches a missing or surplus name when the enumeration grows. It compares only the numbers of
// entries, 43 on both sides, so two swapped names would still compile.
static_assert(sizeof kSlotNames / sizeof kSlotNames[0] == static_cast<size_t>(T2Slot::Count));

} // namespace

// Returns the first of kT2ModelCount consecutive records; the pointer carries no count, so callers
// have to use that constant as the limit. One record takes more than 11,000 bytes, chiefly its 43
// slots and ten distance modes, which is a reason to pass the pointer round and copy only a
// selected model.
const T2Model* T2ModelTable()
{
    // Built during the first call and kept until the program ends, so every call returns the same
    // address. The language makes other threads wait if they arrive while the first one is still
    // building. The array is const: changing a record through a cast would be undefined behaviour.
    static const std::array<T2Model, kT2ModelCount> table = BuildTable();
    return table.data();
}

// Translates a slot number into the member that holds it. The result refers to the base part of
// that member inside the given record, so writing through it changes the record, and it is valid
// only as long as the record is. Anyone who needs the timeout or another extra field must cast to
// the member's own type, as ApplySlot does. A new slot needs a case here as well as its member,
// its enumerator and its name.
T2Command& T2SlotCommand(T2Model& m, T2Slot slot)
{
    // Spelled out member by member because the slots have different types and sizes, so the record
    // cannot be indexed like an array of T2Command. There is no default branch, which lets
    // compilers that check enumerations report a slot without a case.
    switch (slot) {
    // The member is a T2TestCommand, and the return converts it to its T2Command base without
    // copying. The same conversion happens for every member with extra fields.
    case T2Slot::CommTest: return m.CommTest;
    case T2Slot::RcCommTest: return m.RcCommTest;
    case T2Slot::Init: return m.Init;
    case T2Slot::RcInit: return m.RcInit;
    case T2Slot::AutoLevel: return m.AutoLevel;
    case T2Slot::TiltRead: return m.TiltRead;
    case T2Slot::LevelStart: return m.LevelStart;
    case T2Slot::LevelStop: return m.LevelStop;
    case T2Slot::AngleRead: return m.AngleRead;
    case T2Slot::DistancePrepare: return m.DistancePrepare;
    // Has to remain a T2DistanceCommand, since ApplySlot writes timeout, repeat and wait behind
    // the base part returned here.
    case T2Slot::Distance: return m.Distance;
    case T2Slot::DistanceFinish: return m.DistanceFinish;
    case T2Slot::MeasureAll: return m.MeasureAll;
    case T2Slot::LaserOff: return m.LaserOff;
    case T2Slot::LaserOn: return m.LaserOn;
    case T2Slot::GuideLightOff: return m.GuideLightOff;
    case T2Slot::GuideLightLow: return m.GuideLightLow;
    case T2Slot::GuideLightMedium: return m.GuideLightMedium;
    case T2Slot::GuideLightHigh: return m.GuideLightHigh;
    case T2Slot::SearchPrepare: return m.SearchPrepare;
    case T2Slot::Search: return m.Search;
    case T2Slot::SearchFinish: return m.SearchFinish;
    case T2Slot::RcSearchStart: return m.RcSearchStart;
    // The only member of type T2SearchFinishCommand; SearchFinish, despite the similar name, is a
    // plain command without a mode mask.
    case T2Slot::RcSearchFinish: return m.RcSearchFinish;
    case T2Slot::LockOff: return m.LockOff;
    case T2Slot::LockOn: return m.LockOn;
    case T2Slot::StatusPoll: return m.StatusPoll;
    case T2Slot::AtrOff: return m.AtrOff;
    case T2Slot::AtrOn: return m.AtrOn;
    case T2Slot::AtrQuery: return m.AtrQuery;
    case T2Slot::FineSearch: return m.FineSearch;
    case T2Slot::Turn: return m.Turn;
    case T2Slot::SetAngle: return m.SetAngle;
    case T2Slot::TrackingStop: return m.TrackingStop;
    case T2Slot::TrackingStart: return m.TrackingStart;
    case T2Slot::TrackingRead: return m.TrackingRead;
    case T2Slot::TrackedPointRead: return m.TrackedPointRead;
    case T2Slot::PrismMode: return m.PrismMode;
    case T2Slot::ReflectorlessMode: return m.ReflectorlessMode;
    case T2Slot::PrismConstantZero: return m.PrismConstantZero;
    case T2Slot::InstrumentInfo: return m.InstrumentInfo;
    case T2Slot::Shutdown: return m.Shutdown;
    // RcShutdown shares the return after the switch, which gives the function a result on every
    // path. Count is the number of slots and not a slot itself; it is listed only to complete the
    // enumeration.
    case T2Slot::RcShutdown:
    case T2Slot::Count:
        break;
    }
    // Also reached for a value outside the enumeration, since a reference cannot be empty. Such a
    // value yields the RcShutdown slot, so callers must pass a real slot, above all when they mean
    // to write.
    return m.RcShutdown;
}

// The reading variant, for records of the shared table. It hands back a const reference, so the
// record cannot be changed through it without a cast.
const T2Command& T2SlotCommand(const T2Model& model, T2Slot slot)
{
    // Removing const selects the other overload, which keeps the mapping in one place; without the
    // cast the call would choose this function again and never end. It is allowed even for the
    // constant table because the other overload only picks a member and writes nothing, and const
    // is restored on return.
    return T2SlotCommand(const_cast<T2Model&>(model), slot);
}

// Gives the fixed text for a slot, owned by the program and not to be freed. It never returns
// null, so the result can be printed or compared directly.
const char* T2SlotName(T2Slot slot)
{
    int i = static_cast<int>(slot);
    // An enum class variable can hold any int, so both ends are checked before indexing. The value
    // 10 gives "Distance"; -1 and Count, which is 43, give an empty string.
    return i >= 0 && i < static_cast<int>(T2Slot::Count) ? kSlotNames[i] : "";
}
