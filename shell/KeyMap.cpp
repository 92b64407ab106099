#include "shell/KeyMap.h"

#include "foundation/LoadStr.h"

#include <array>

namespace {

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

constexpr int kUsed = static_cast<int>(sizeof kDefaults / sizeof kDefaults[0]);
static_assert(kUsed == 43 && kUsed <= CKeyMap::kSlots);

} // namespace

const CShortcutEntry* GetDefaultShortcuts()
{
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

CKeyMap::CKeyMap()
{
    const CShortcutEntry* defaults = GetDefaultShortcuts();
    for (int i = 0; i < kSlots; ++i)
        m_active[i] = defaults[i];
}

CKeyMap::~CKeyMap() = default;

int CKeyMap::GetCount()
{
    return kUsed;
}

CShortcutEntry* CKeyMap::GetEntry(int index)
{
    return index >= 0 && index < kUsed ? &m_active[index] : nullptr;
}

int CKeyMap::IsKeyForFunction(int functionId, int key) const
{
    if (m_disabled != 0 || key == 0)
        return 0;
    for (int i = 0; i < kUsed; ++i)
        if (m_active[i].functionId == functionId)
            return m_active[i].key == key ? 1 : 0;
    return 0;
}
