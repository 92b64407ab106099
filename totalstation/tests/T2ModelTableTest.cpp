// The model table against a fixture written out by hand from the models'
// documentation: every model's identity, serial defaults, framing, timing
// and flags, every filled command slot with its text, length and extra
// fields, every EDM mode; and every slot the fixture does not list is empty.
#include "totalstation/T2Model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kw_t2_model_table_test {

// Turns the escapes of a fixture word into the bytes they stand for: \r, \n and \x with exactly
// two hexadecimal digits. Any other escaped character stands for itself, and a lone backslash at
// the end is kept. For example, C\x0341 becomes "C", the byte 3, then "41", since digits after the
// second are plain text.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x') {
            // Here i is on the "x". Adding 2 leaves it on the second digit, and the loop's own
            // increment then steps past it. Without a hexadecimal digit after the "x", stoi
            // throws.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

// Splits a fixture line into words; quoted words are unescaped.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            // The closing quote is looked for before unescaping, so a quote inside a word has to
            // be written \x22; a backslash before it would not hide it. An empty pair of quotes
            // still yields a word, which keeps the later fields at their fixed positions.
            size_t end = line.find('"', i + 1);
            words.push_back(Unescape(line.substr(i + 1, end - i - 1)));
            i = end + 1;
        } else {
            size_t end = line.find(' ', i);
            if (end == std::string::npos)
                end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// Model codes are read as hexadecimal, with or without a leading 0x.
uint32_t Code(const std::string& word) { return static_cast<uint32_t>(std::stoul(word, nullptr, 16)); }

// Returns null for a code the table lacks; the slot and edm branches assert on that before they
// use the model.
const T2Model* Find(uint32_t code)
{
    for (int i = 0; i < kT2ModelCount; ++i)
        if (T2ModelTable()[i].code == code)
            return &T2ModelTable()[i];
    return nullptr;
}

// The fixture has to spell a slot exactly as T2SlotName does, because the match is by the whole
// name.
T2Slot SlotByName(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(T2Slot::Count); ++i)
        if (name == T2SlotName(static_cast<T2Slot>(i)))
            return static_cast<T2Slot>(i);
    ADD_FAILURE() << "unknown slot " << name;
    return T2Slot::Count;
}

// The extra fields of a slot as the fixture names them, 0 when the slot
// has none of that kind.
std::map<std::string, double> Extras(const T2Model& m, T2Slot slot)
{
    std::map<std::string, double> x;
    const T2Command& c = T2SlotCommand(m, slot);
    // Each case casts to the command type its slot is declared with, and the cast is unchecked, so
    // the two must change together. Keys are added only for fields the slot has, which lets the
    // test refuse a field listed for the wrong slot. A slot with extra fields but no case here
    // would go uncompared.
    switch (slot) {
    case T2Slot::CommTest:
    case T2Slot::RcCommTest: {
        auto& t = static_cast<const T2TestCommand&>(c);
        x["predelay"] = t.preDelay;
        x["attempts"] = t.attempts;
        x["break"] = t.breakSeconds;
        break;
    }
    case T2Slot::Distance: {
        auto& t = static_cast<const T2DistanceCommand&>(c);
        x["timeout"] = t.timeout;
        x["repeat"] = t.repeat;
        x["predelay"] = t.preDelay;
        break;
    }
    case T2Slot::Search:
    case T2Slot::Turn: {
        auto& t = static_cast<const T2RepeatCommand&>(c);
        x["timeout"] = t.timeout;
        x["repeat"] = t.repeat;
        break;
    }
    case T2Slot::RcSearchFinish:
        x["searchmodes"] = static_cast<const T2SearchFinishCommand&>(c).searchModes;
        break;
    case T2Slot::PrismConstantZero:
        x["settle"] = static_cast<const T2SettleCommand&>(c).settle;
        break;
    case T2Slot::AutoLevel:
    case T2Slot::AngleRead:
    case T2Slot::MeasureAll:
    case T2Slot::LockOn:
    case T2Slot::InstrumentInfo:
        x["timeout"] = static_cast<const T2TimedCommand&>(c).timeout;
        break;
    default:
        break;
    }
    return x;
}

TEST(T2ModelTable, MatchesTheTranscribedFixture)
{
    std::ifstream in(std::string(KW_TESTDATA) + "/totalstation/model_table.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    // Model lines are matched by position, so the fixture must list them in table order. Slot and
    // edm lines look their model up by code and may stand anywhere.
    int modelIndex = 0;
    // Pairs of model code and slot index seen in the fixture; the sweep after the loop demands
    // that all other slots be empty.
    std::set<std::pair<uint32_t, int>> listedSlots;
    std::set<std::pair<uint32_t, int>> listedModes;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> w = Words(line);
        SCOPED_TRACE(line);
        if (w[0] == "model") {
            // Stops at a surplus model line before it would read past the table.
            ASSERT_LT(modelIndex, kT2ModelCount);
            const T2Model& m = T2ModelTable()[modelIndex++];
            EXPECT_EQ(m.code, Code(w[1]));
            EXPECT_STREQ(m.name, w[2].c_str());
            EXPECT_EQ(m.baud, std::stoul(w[3]));
            EXPECT_EQ(m.dataBits, std::stoul(w[4]));
            EXPECT_EQ(m.stopBits, std::stoul(w[5]));
            EXPECT_EQ(m.parity, std::stoul(w[6]));
            EXPECT_EQ(m.framingMode, std::stoi(w[7]));
            // A separator written as an empty word means the model has none, stored as a NUL.
            EXPECT_EQ(m.separator, w[8].empty() ? '\0' : w[8][0]);
            EXPECT_STREQ(m.terminators, w[9].c_str());
            EXPECT_EQ(m.timeout, std::stoi(w[10]));
            EXPECT_EQ(m.retries, std::stoi(w[11]));
            EXPECT_DOUBLE_EQ(m.writeDelay, std::stod(w[12]));
            EXPECT_EQ(m.prismConstantAtConnectOnly, std::stoi(w[13]));
            EXPECT_EQ(m.zeroConstantNote, std::stoi(w[14]));
            EXPECT_EQ(m.motorised, std::stoi(w[15]));
            // The fixture has no column for this field; it must be NUL for every model.
            EXPECT_EQ(m.pauseCharacter, '\0');
        } else if (w[0] == "slot") {
            const T2Model* m = Find(Code(w[1]));
            ASSERT_NE(m, nullptr);
            T2Slot slot = SlotByName(w[2]);
            listedSlots.insert({ m->code, static_cast<int>(slot) });
            const T2Command& c = T2SlotCommand(*m, slot);
            EXPECT_EQ(std::string(c.text), w[3]);
            EXPECT_EQ(c.length, std::stoi(w[4]));
            std::map<std::string, double> extras = Extras(*m, slot);
            std::map<std::string, double> expected;
            // Start from zero for each field the slot has, so a field the line omits must be 0 in
            // the table. A Distance line giving only timeout=30 also demands repeat 0 and predelay
            // 0.
            for (auto& [key, value] : extras)
                expected[key] = 0.0;
            for (size_t i = 5; i < w.size(); ++i) {
                size_t eq = w[i].find('=');
                std::string key = w[i].substr(0, eq);
                ASSERT_TRUE(extras.count(key)) << key;
                expected[key] = std::stod(w[i].substr(eq + 1), nullptr);
                // This one field is written in hexadecimal: searchmodes=30 is expected as 48,
                // replacing the decimal reading above.
                if (key == "searchmodes")
                    expected[key] = static_cast<double>(std::stoul(w[i].substr(eq + 1), nullptr, 16));
            }
            EXPECT_EQ(extras, expected);
        } else if (w[0] == "edm") {
            const T2Model* m = Find(Code(w[1]));
            ASSERT_NE(m, nullptr);
            int index = std::stoi(w[2]);
            listedModes.insert({ m->code, index });
            const T2EdmMode& mode = m->EdmModes[index];
            EXPECT_STREQ(mode.longName, w[3].c_str());
            EXPECT_STREQ(mode.shortName, w[4].c_str());
            EXPECT_EQ(std::string(mode.command), w[5]);
            EXPECT_EQ(mode.length, std::stoi(w[6]));
            EXPECT_EQ(mode.reflectorless, std::stoi(w[7]));
        }
    }
    // Together with the bound check in the loop, this requires exactly one model line per table
    // entry.
    EXPECT_EQ(modelIndex, kT2ModelCount);

    // Whatever the fixture leaves out is empty.
    for (int i = 0; i < kT2ModelCount; ++i) {
        const T2Model& m = T2ModelTable()[i];
        for (int s = 0; s < static_cast<int>(T2Slot::Count); ++s) {
            if (listedSlots.count({ m.code, s }))
                continue;
            const T2Command& c = T2SlotCommand(m, static_cast<T2Slot>(s));
            EXPECT_EQ(c.length, 0) << m.name << " " << T2SlotName(static_cast<T2Slot>(s));
            EXPECT_STREQ(c.text, "") << m.name << " " << T2SlotName(static_cast<T2Slot>(s));
            // Extra fields are checked too, since a slot without text could still carry a stray
            // timeout or repeat count.
            for (auto& [key, value] : Extras(m, static_cast<T2Slot>(s)))
                EXPECT_EQ(value, 0.0) << m.name << " " << T2SlotName(static_cast<T2Slot>(s)) << " " << key;
        }
        for (int e = 0; e < 10; ++e)
            if (!listedModes.count({ m.code, e })) {
                EXPECT_EQ(m.EdmModes[e].length, 0) << m.name << " mode " << e;
                EXPECT_STREQ(m.EdmModes[e].longName, "") << m.name << " mode " << e;
            }
    }
}

} // namespace kw_t2_model_table_test
using namespace kw_t2_model_table_test;
