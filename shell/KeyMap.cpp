/*
 * Holds the default shortcut table, finds the function that belongs to a pressed key and runs it,
 * and converts key codes to names and settings values to key codes. The defaults are built once
 * and copied into an active and a working table; look-ups by key use the active one. Dispatch
 * picks a function id by table order and hands it to RunFunction, which decides from the tool-bar
 * mode, the instrument type and any measurement in progress whether it may run. The result tells
 * the caller whether the key was consumed.
 */
#include "shell/KeyMap.h"

#include "foundation/LoadStr.h"
#include "foundation/ResourceLog.h"
#include "mapview/CLayerManagerDlg.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "model/CPointDatabase.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MenuMain.h"
#include "shell/TopoToolbar1.h"
#include "stakeout/CStakeController.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2JoystickDlg.h"

#include <array>
#include <cstring>

namespace {

// One row of the built-in table. The text is the fallback handed to LoadStr along with textId, and
// the key is a virtual-key code, 0 for none.
struct DefaultRow {
    int functionId;
    const char* settingsKey;
    UINT textId;
    const char* text;
    int key;
};

// In table order, which decides between functions that share a key.
const DefaultRow kDefaults[] = {
    { 1, "MeasPnt", 22604, "Measure Point", 13 },
    { 2, "Sideshot(Auto)", 22608, "Sideshot (Auto Store)", 73 },
    { 3, "Sideshot", 22610, "Sideshot", 74 },
    { 4, "TempObs", 22612, "Temporary Observation", 75 },
    { 5, "DistOffset", 22614, "Distance Offset", 69 },
    { 6, "HorzAngOffset", 22616, "Horizontal Angle Offset", 65 },
    { 7, "MultiSet", 22618, "Multi-Set", 77 },
    { 8, "Resection", 22620, "Resection", 82 },
    { 9, "TargetHgt", 22622, "Set Target Heights", 84 },
    { 10, "OccupyPnt", 22624, "Occupy Point", 79 },
    { 11, "ChkBacksight", 22626, "Check Backsight", 78 },
    { 12, "ChkPnt", 22628, "Check Point", 81 },
    { 13, "StakePnt", 22630, "Stake Points", 83 },
    { 14, "StakeList", 22632, "Staking List", 90 },
    { 15, "Inverse", 22634, "Inverse", 66 },
    { 16, "TravInter", 22636, "Traverse/Intersection", 67 },
    { 17, "StnOffset", 22638, "Station/Offset", 89 },
    { 18, "Calculator", 22640, "Calculator", 70 },
    { 19, "AutomapLib", 22642, "Automap Library", 68 },
    { 20, "FigureList", 22644, "Figure List", 76 },
    { 22, "StorePnt", 22648, "Store Points", 87 },
    { 23, "DeletePnt", 22650, "Delete Last Saved Point", 0 },
    { 24, "CoordDB", 22652, "Point Database", 80 },
    { 25, "AddComment", 22654, "Add Comment", 88 },
    { 26, "RawFileView", 22656, "Raw File Viewer", 85 },
    { 27, "COGOHistory", 22658, "COGO History", 86 },
    { 28, "MenuHome", 28500, "Menu Home", 72 },
    { 38, "MapLayers", 28519, "Map Data Layers", 8 },
    { 29, "SIP", 28502, "SIP Enable/Disable", 0 },
    { 30, "EDMMode1", 28504, "EDM Mode 1", 49 },
    { 31, "EDMMode2", 28506, "EDM Mode 2", 50 },
    { 32, "EDMMode3", 28508, "EDM Mode 3", 0 },
    { 33, "EDMMode4", 28510, "EDM Mode 4", 0 },
    { 34, "EDMMode5", 28512, "EDM Mode 5", 0 },
    { 35, "EDMMode6", 28514, "EDM Mode 6", 0 },
    { 36, "EDMMode7", 28516, "EDM Mode 7", 0 },
    { 37, "EDMMode8", 28518, "EDM Mode 8", 0 },
    { 39, "PrismSrch", 28520, "Prism Search", 0 },
    { 44, "PrismTrk", 28521, "Prism Track", 0 },
    { 40, "PrismATR", 28522, "Prism ATR", 0 },
    { 41, "Laser", 28523, "Laser Pointer", 0 },
    { 42, "EGL", 28524, "Guide Lights", 0 },
    { 43, "Joystick", 28525, "Robot JoyStick", 0 },
};

// Counted from the rows, and the assertion stops the build when a row is added or removed without
// a look at this number. An index is not an id less one: 21 is left out, so index 20 holds
// function 22, and 38 and 44 stand out of sequence.
constexpr int kUsed = static_cast<int>(sizeof kDefaults / sizeof kDefaults[0]);
static_assert(kUsed == 43 && kUsed <= CKeyMap::kSlots);

} // namespace

const CShortcutEntry* GetDefaultShortcuts()
{
    // The local static is filled on the first call and lives until the program ends, so the
    // returned pointer stays valid. The seven slots after the 43 used ones keep function 0 and key
    // 0.
    static const std::array<CShortcutEntry, CKeyMap::kSlots> table = [] {
        std::array<CShortcutEntry, CKeyMap::kSlots> entries;
        for (int i = 0; i < kUsed; ++i) {
            const DefaultRow& row = kDefaults[i];
            entries[i].functionId = row.functionId;
            entries[i].text = LoadStr(row.textId, row.text);
            entries[i].settingsKey = row.settingsKey;
            entries[i].key = row.key;
        }
        return entries;
    }();
    return table.data();
}

// Both tables must hold at least `count` entries, which is not checked here. Entries are assigned
// one by one because they contain strings, which a raw memory copy would break.
bool CopyShortcutTable(CShortcutEntry* target, const CShortcutEntry* source, int count)
{
    if (target == nullptr || source == nullptr) {
        CResourceLog::SetSource("KeyMapDlg", __LINE__)->Write(3, "Invalid input parameters passed to the function");
        return false;
    }
    for (int i = 0; i < count; ++i)
        target[i] = source[i];
    return true;
}

IMPLEMENT_DYNAMIC(CKeyMap, CXGDialog)

CKeyMap::CKeyMap()
    : CXGDialog(IDD, nullptr)
{
    // The two tables are separate copies, so a change to a working entry does not touch the keys
    // in force.
    CopyShortcutTable(m_active, GetDefaultShortcuts(), kSlots);
    CopyShortcutTable(m_working, GetDefaultShortcuts(), kSlots);
}

CKeyMap::~CKeyMap() = default;

int CKeyMap::GetCount()
{
    return kUsed;
}

CShortcutEntry* CKeyMap::GetEntry(int index)
{
    // The spare slots beyond kUsed are out of reach. The pointer leads into the table itself, so
    // writing through it changes the live shortcut.
    return index >= 0 && index < kUsed ? &m_active[index] : nullptr;
}

CShortcutEntry* CKeyMap::GetWorkingEntry(int index)
{
    return index >= 0 && index < kUsed ? &m_working[index] : nullptr;
}

bool CKeyMap::IsFunctionId(int functionId)
{
    // A range test, not a look-up in the table: a new id must be let in here as well as given a
    // row and a case in RunFunction.
    return functionId >= 1 && functionId <= 44 && functionId != 21;
}

int CKeyMap::IsKeyForFunction(int functionId, int key) const
{
    // Many functions have key 0, so without this test key 0 would count as theirs.
    if (m_disabled != 0 || key == 0)
        return 0;
    for (int i = 0; i < kUsed; ++i)
        if (m_active[i].functionId == functionId)
            return m_active[i].key == key ? 1 : 0;
    return 0;
}

int CKeyMap::Dispatch(int key, int mode)
{
    // Key 0 must stop here. In the default table the topmost row with key 0 is function 23, which
    // deletes the last saved point.
    if (m_disabled != 0 || key == 0)
        return 0;
    // From the bottom up, so that the entry nearest the top wins a shared key.
    int functionId = 0;
    // If functions 2 and 3 both had key 73, the loop would meet 3 first and then overwrite it with
    // 2. Only that winner is tried: when it refuses the mode, the other one does not get the key.
    // With no match the id stays 0, which RunFunction turns down.
    for (int i = kUsed - 1; i >= 0; --i)
        if (m_active[i].key == key)
            functionId = m_active[i].functionId;
    return RunFunction(functionId, key, mode);
}

namespace {

bool InModes(int mode, std::initializer_list<int> modes)
{
    for (int m : modes)
        if (m == mode)
            return true;
    return false;
}

bool IsGnssType(int type)
{
    // Whole values are compared, not bits, so a type of 20 would not match although it contains 4
    // and 16.
    return type == 4 || type == 16 || type == 32;
}

} // namespace

// The disabled setting is not looked at here but in Dispatch, so the user defined button works
// even while the shortcuts are off. A result of 0 leaves the key to the caller.
int CKeyMap::RunFunction(int functionId, int key, int mode)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || !IsFunctionId(functionId))
        return 0;
    CMainFrame* frame = app->GetMainFrame();
    CT2DialogBar* bar = frame != nullptr ? frame->GetInstrumentToolbar() : nullptr;
    const int type = app->GetInstrumentType();
    // Starting another task in the middle of a multi-step measurement is refused through `free`.
    // Without a tool bar, or with one of the types in IsGnssType, nothing counts as in progress.
    const bool methodInProgress = bar != nullptr && !IsGnssType(type) && bar->IsMultiStepMode(bar->GetMeasureMode()) != 0;
    const bool free = !methodInProgress;
    const bool totalStation = type == 2 || type == 3;
    const bool coding = InModes(mode, { 3, 4 });
    // Mode 7 is let in only for measuring, target heights, EDM modes and the instrument switches;
    // most other functions need mode 3 or 4.
    const bool codingOrStake = InModes(mode, { 3, 4, 7 });
    CT2Instrument* instrument = app->GetInstrument();

    switch (functionId) {
    case 1:
        if (!codingOrStake || bar == nullptr)
            return 0;
        bar->RunCommand(IsGnssType(type) ? 2264 : 2587);
        return 1;
    case 2:
    case 3:
    case 4:
        if (!coding || !totalStation || bar == nullptr || !free)
            return 0;
        // Functions 2, 3 and 4 become measure modes 1, 2 and 0.
        bar->SetMeasureMode(functionId == 2 ? 1 : (functionId == 3 ? 2 : 0));
        return 1;
    case 5:
    case 6:
    case 7:
    case 8: {
        if (!coding || !totalStation || bar == nullptr || !free)
            return 0;
        // Indexed by the id less 5: resection, function 8, takes methods[3] and starts mode 4. The
        // order must follow the case labels above.
        static const int methods[] = { 7, 5, 3, 4 };
        bar->StartMeasureMode(methods[functionId - 5]);
        return 1;
    }
    case 9:
        // `free` is not asked for, so the target height can be changed during a multi-step
        // measurement.
        if (!codingOrStake || !totalStation || bar == nullptr)
            return 0;
        bar->OnTargetHeight();
        return 1;
    case 10:
    case 11:
        if (!coding || !totalStation || !free)
            return 0;
        if (functionId == 10)
            app->GetSetupManager()->Orientation(0, nullptr, nullptr, nullptr, nullptr);
        else
            app->GetSetupManager()->CheckBacksight();
        return 1;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        // No instrument type is required here, unlike the functions above.
        if (!coding || !free)
            return 0;
        switch (functionId) {
        case 12: app->GetSetupManager()->PickCheckPoint(); break;
        case 13: app->GetStakeController()->StakePoint(nullptr); break;
        case 14: app->ShowStakingList(static_cast<CXGDialog*>(nullptr)); break;
        case 15: frame->ShowInverseToolbar(1, nullptr, nullptr, 0); break;
        case 16: frame->ShowTraverseToolbar(1); break;
        default: frame->ShowStationOffsetToolbar(1, nullptr); break;
        }
        return 1;
    case 18:
    case 19:
    case 20:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 28:
    case 38:
        // These run even during a multi-step measurement, as `free` is not tested.
        if (!coding)
            return 0;
        switch (functionId) {
        case 18: app->RunCalculator(CString()); break;
        case 19: app->GetTopoToolbar1()->OnDescription(); break;
        case 20: app->GetTopoToolbar1()->OnCurrentLine(); break;
        case 22: {
            CDlgEditPnts dialog(nullptr);
            dialog.EnterPoints();
            break;
        }
        case 23:
            // The key counts as consumed even when there is no point database and nothing is
            // undone.
            if (CPointDatabase* points = app->GetPointDatabase())
                points->UndoLastPoint();
            break;
        case 24:
            // With a window the command runs before SendMessage returns; without one there is
            // nothing to send to, so it is handed to PostCommand.
            if (frame->GetSafeHwnd() != nullptr)
                frame->SendMessage(WM_COMMAND, 1573, 0);
            else
                frame->PostCommand(1573);
            break;
        case 25: frame->GetRawFileEditor()->RunRawNoteDlg(); break;
        case 26: app->ShowRawFileViewer(); break;
        case 28: app->GetMainMenu()->Open(0); break;
        default: CLayerManagerDlg::Show(0); break;
        }
        return 1;
    case 27:
        if (InModes(mode, { 8, 18 })) {
            // The COGO tools take numbers and bearings from the keyboard.
            const char character = static_cast<char>(key & 0xFF);
            // A key that could be typed input is left alone in these modes: 78, the letter N,
            // returns 0, while the default 86, the letter V, opens the history. The test for '\0'
            // is needed because strchr also finds the terminating zero, and the user defined
            // button passes key 0.
            if (character != '\0' && std::strchr("0123456789.-NnSsEeWw", character) != nullptr)
                return 0;
        } else if (!coding) {
            return 0;
        }
        app->ShowCogoHistory(CString());
        return 1;
    case 29:
        // The id is valid, but nothing runs here and the key is reported as not consumed.
        return 0;
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
        if (!codingOrStake || type != 2 || instrument->IsConnected() == 0)
            return 0;
        // EDM modes count from 0 here: function 30 selects 0 and function 37 selects 7. A refused
        // selection leaves the key unconsumed.
        return instrument->SelectEdmMode(functionId - 30) != 0 ? 1 : 0;
    case 39:
        if (!codingOrStake || bar == nullptr)
            return 0;
        bar->RunCommand(1607);
        return 1;
    case 40:
    case 41:
    case 42:
    case 43:
    case 44: {
        if (!codingOrStake || bar == nullptr)
            return 0;
        // Each switch needs a connection and its own capability, and is set to the opposite of its
        // present state. When a condition fails nothing is switched, yet the key is still
        // consumed.
        const bool connected = instrument->IsConnected() != 0;
        if (functionId == 40 && connected && instrument->CanAtr())
            instrument->SetAtr(instrument->IsAtrOn() == 0);
        else if (functionId == 41 && connected && instrument->CanLaser())
            instrument->SetLaserPointer(instrument->IsLaserPointerOn() == 0);
        else if (functionId == 42 && connected && instrument->CanGuideLight())
            instrument->SetGuideLight(instrument->IsGuideLightOn() == 0);
        else if (functionId == 43 && connected && instrument->IsRobotic()) {
            CT2JoystickDlg joystick;
            joystick.DoModal();
        } else if (functionId == 44 && connected && instrument->CanTrack() && instrument->IsSetupComplete())
            instrument->SetTracking(instrument->IsTrackingOn() == 0, 1);
        return 1;
    }
    default:
        return 0;
    }
}

CString CKeyMap::GetKeyName(int key)
{
    // The virtual-key codes of digits and capital letters equal their character codes, so 65 is
    // shown as A.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return CString(static_cast<char>(key));
    struct Name {
        int key;
        UINT id;
        const char* text;
    };
    // Some buttons have two codes with one name, such as 193 and 203, so a name cannot be turned
    // back into a single key code.
    static const Name names[] = {
        { 0, 22566, "Disabled" },
        { 8, 22570, "Backspace" },
        { 9, 22569, "Tab" },
        { 13, 22567, "Return" },
        { 16, 22571, "Shift" },
        { 17, 22572, "Control" },
        { 18, 22573, "Alternate" },
        { 27, 22568, "Escape" },
        { 32, 22574, "Space" },
        { 33, 22579, "Page Up" },
        { 34, 22580, "Page Down" },
        { 35, 22575, "End" },
        { 36, 22576, "Home" },
        { 37, 22581, "Left Arrow" },
        { 38, 22582, "Up Arrow" },
        { 39, 22583, "Right Arrow" },
        { 40, 22584, "Down Arrow" },
        { 45, 22577, "Insert" },
        { 46, 22578, "Delete" },
        { 193, 22597, "Calendar Btn" },
        { 203, 22597, "Calendar Btn" },
        { 194, 22598, "Contacts Btn" },
        { 204, 22598, "Contacts Btn" },
        { 195, 22599, "Inbox Btn" },
        { 205, 22599, "Inbox Btn" },
        { 196, 22600, "iTask Btn" },
        { 206, 22600, "iTask Btn" },
        { 197, 22601, "Record Btn" },
    };
    for (const Name& name : names)
        if (name.key == key)
            return LoadStr(name.id, name.text);
    // Codes 112 to 123 are F1 to F12, and their text ids run in the same order: 113 gives F2 and
    // id 22586.
    if (key >= 112 && key <= 123) {
        char fallback[8];
        std::snprintf(fallback, sizeof fallback, "F%d", key - 111);
        return LoadStr(22585 + static_cast<UINT>(key - 112), fallback);
    }
    CString text;
    // Any other code is shown as its number, so 190 appears as 0xBE.
    text.Format("0x%X", static_cast<unsigned>(key));
    return text;
}

bool CKeyMap::ParseKeyValue(const CString& value, int* key)
{
    if (value.GetLength() < 2)
        return false;
    // Only the last two characters count, whatever stands before them. A short form such as 0x8
    // fails because its last two are x8; it must be written 0x08.
    const CString digits = value.Right(2);
    int parsed = 0;
    for (int i = 0; i < 2; ++i) {
        const char c = digits[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        // For 1B this gives 1, then 1 * 16 + 11 = 27, the Escape key. A value of 00 is accepted
        // and means no key.
        parsed = parsed * 16 + digit;
    }
    // 0xFF is no key a keyboard gives; it marks a damaged value.
    if (parsed == 0xFF)
        return false;
    *key = parsed;
    // The caller's key is written only on success, so it keeps its old value after any failure.
    return true;
}
