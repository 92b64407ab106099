// The keyboard shortcut table: which key belongs to which function.
#include "shell/KeyMap.h"

#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <string>

namespace kw_key_map_test {

// The default texts are loaded once, in the language of the application.
class KeyMap : public ::testing::Test {
protected:
    void SetUp() override { AttachResourceTable(); }
    CKestrelwickApp app;
};

CShortcutEntry* EntryOf(CKeyMap& map, int functionId)
{
    for (int i = 0; i < CKeyMap::GetCount(); ++i)
        if (map.GetEntry(i)->functionId == functionId)
            return map.GetEntry(i);
    return nullptr;
}

TEST_F(KeyMap, DefaultTableAnswersWhichKeyBelongsToAFunction)
{
    CKeyMap map;
    struct Case {
        int functionId, key, answer;
    };
    const Case cases[] = {
        { 1, 13, 1 }, // Measure Point: Return
        { 18, 'F', 1 }, // Calculator
        { 18, 'G', 0 },
        { 38, 8, 1 }, // Map Data Layers: Backspace
        { 29, 0, 0 }, // the key pad has no key, and key 0 never matches
        { 23, 0, 0 },
        { 21, 'F', 0 }, // no function 21
        { 44, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.IsKeyForFunction(c.functionId, c.key), c.answer) << c.functionId << " " << c.key;
    EXPECT_EQ(CKeyMap::GetCount(), 43);
    EXPECT_EQ(map.GetEntry(43), nullptr);
    EXPECT_EQ(map.GetEntry(-1), nullptr);
    EXPECT_EQ(std::string(map.GetEntry(0)->settingsKey), "MeasPnt");
    EXPECT_EQ(std::string(map.GetEntry(42)->text), "Robot JoyStick");
}

TEST_F(KeyMap, AssignedKeysMatchUntilEveryShortcutIsDisabled)
{
    CKeyMap map;
    CShortcutEntry* keyPad = EntryOf(map, CKeyMap::kFunctionKeyPad);
    ASSERT_NE(keyPad, nullptr);
    EXPECT_EQ(std::string(keyPad->text), "SIP Enable/Disable");
    keyPad->key = 0x74; // F5
    EXPECT_EQ(map.IsKeyForFunction(29, 0x74), 1);
    EXPECT_EQ(map.IsKeyForFunction(28, 0x74), 0);
    map.SetShortcutsDisabled(1);
    EXPECT_EQ(map.IsKeyForFunction(29, 0x74), 0);
    EXPECT_EQ(map.IsKeyForFunction(1, 13), 0);
    // The default table stays as it was.
    EXPECT_EQ(GetDefaultShortcuts()[28].functionId, 29);
    EXPECT_EQ(GetDefaultShortcuts()[28].key, 0);
}

} // namespace kw_key_map_test
using namespace kw_key_map_test;
