// The instrument model record and the static table of the 28 supported
// models. A model's behaviour is data: its serial defaults, timing and the
// exact text of every command it takes. Selecting a model copies its record
// into the instrument object; the command routines read only that copy,
// which the reply parsers may adjust for the connection.
//
// Command slot lengths: 0 the model lacks the command; N > 0 the bytes to
// write (0 in the line framing modes means the text's own length); -1 a
// text composed at run time, or a slot that only waits for what the
// instrument sends by itself.
#pragma once

#include <cstdint>

struct T2Command {
    char text[152];
    int length;
};

// A slot with its own reply timeout in seconds (0: the model's).
struct T2TimedCommand : T2Command {
    int timeout;
};

// The communication tests: a wait before, a line break held for
// `breakSeconds`, and up to `attempts` sends (0 counts as 1).
struct T2TestCommand : T2Command {
    double preDelay;
    int attempts;
    double breakSeconds;
};

// The distance measurement: repeat 1 resends the text every second while
// the reply is awaited; `preDelay` seconds are waited before sending.
struct T2DistanceCommand : T2Command {
    int timeout;
    int repeat;
    double preDelay;
};

// Search and turn: repeat 1 resends every other second while waiting.
struct T2RepeatCommand : T2Command {
    int timeout;
    int repeat;
};

// The end of a search on the RC port, with the profile search modes the
// model offers as a bit mask.
struct T2SearchFinishCommand : T2Command {
    int searchModes;
};

// The prism constant command, with the seconds to wait after it.
struct T2SettleCommand : T2Command {
    double settle;
};

struct T2EdmMode {
    char longName[150];
    char shortName[150];
    char command[152];
    // 0 not offered, -1 the tracking mode.
    int length;
    int reflectorless;
};

struct T2Model {
    uint32_t code;
    uint32_t baud, dataBits, stopBits, parity;
    char name[152];
    int framingMode;
    double writeDelay;
    char separator;
    char terminators[7];
    int timeout;
    int retries;
    char pauseCharacter;
    int pause;
    T2TestCommand CommTest;
    T2TestCommand RcCommTest;
    T2Command Init;
    T2Command RcInit;
    T2TimedCommand AutoLevel;
    T2Command TiltRead;
    T2Command LevelStart, LevelStop;
    T2TimedCommand AngleRead;
    T2Command DistancePrepare;
    T2DistanceCommand Distance;
    T2Command DistanceFinish;
    T2TimedCommand MeasureAll;
    T2Command LaserOff, LaserOn;
    T2Command GuideLightOff, GuideLightLow, GuideLightMedium, GuideLightHigh;
    T2Command SearchPrepare;
    T2RepeatCommand Search;
    T2Command SearchFinish;
    T2Command RcSearchStart;
    T2SearchFinishCommand RcSearchFinish;
    T2Command LockOff;
    T2TimedCommand LockOn;
    T2Command StatusPoll;
    T2Command AtrOff, AtrOn;
    T2Command AtrQuery;
    T2Command FineSearch;
    T2RepeatCommand Turn;
    T2Command SetAngle;
    T2Command TrackingStop, TrackingStart;
    T2Command TrackingRead;
    T2Command TrackedPointRead;
    T2EdmMode EdmModes[10];
    T2Command PrismMode;
    T2Command ReflectorlessMode;
    T2SettleCommand PrismConstantZero;
    int prismConstantAtConnectOnly;
    int zeroConstantNote;
    int motorised;
    T2TimedCommand InstrumentInfo;
    T2Command Shutdown;
    T2Command RcShutdown;
};

// Every command slot of a model, in the record's order.
enum class T2Slot {
    CommTest, RcCommTest, Init, RcInit, AutoLevel, TiltRead, LevelStart, LevelStop, AngleRead,
    DistancePrepare, Distance, DistanceFinish, MeasureAll, LaserOff, LaserOn, GuideLightOff,
    GuideLightLow, GuideLightMedium, GuideLightHigh, SearchPrepare, Search, SearchFinish,
    RcSearchStart, RcSearchFinish, LockOff, LockOn, StatusPoll, AtrOff, AtrOn, AtrQuery, FineSearch,
    Turn, SetAngle, TrackingStop, TrackingStart, TrackingRead, TrackedPointRead, PrismMode,
    ReflectorlessMode, PrismConstantZero, InstrumentInfo, Shutdown, RcShutdown, Count
};

constexpr int kT2ModelCount = 28;

// The 28 records in table order (entry 0 is "Manual").
const T2Model* T2ModelTable();

// The slot of a record, and the name the slot is known by ("CommTest").
T2Command& T2SlotCommand(T2Model& model, T2Slot slot);
const T2Command& T2SlotCommand(const T2Model& model, T2Slot slot);
const char* T2SlotName(T2Slot slot);
