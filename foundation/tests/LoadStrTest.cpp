#include "foundation/LoadStr.h"

#include "foundation/ResourceLog.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace kw_load_str_test {

constexpr WORD kEnglish = 9;
constexpr WORD kFrench = 12;

// Watches the diagnostics log and keeps, of every line, the text between the
// level tag and the source suffix. Every line LoadStr logs is an error
// naming LoadStr as its source.
class LoggedLines {
public:
    LoggedLines()
    {
        m_old = CResourceLog::SetLineObserver([this](const CString& line) { m_lines.push_back(line.str()); });
    }
    ~LoggedLines() { CResourceLog::SetLineObserver(std::move(m_old)); }

    std::vector<std::string> Texts() const
    {
        static const std::regex shape(
            R"(^\d{1,2}:\d{2}:\d{2} [AP]M \d{1,2}/\d{1,2}/\d{4} ERR: ([\s\S]*) \( File: LoadStr, Line: \d+ \)$)");
        std::vector<std::string> texts;
        for (const std::string& line : m_lines) {
            std::smatch match;
            if (std::regex_match(line, match, shape))
                texts.push_back(match[1]);
            else
                texts.push_back("unexpected line: " + line);
        }
        return texts;
    }

private:
    std::vector<std::string> m_lines;
    CResourceLog::LineObserver m_old;
};

class LoadStrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearResourceTexts();
        AttachResourceTable();
    }
    void TearDown() override
    {
        DetachResourceTable();
        ClearResourceTexts();
    }
};

} // namespace kw_load_str_test
using namespace kw_load_str_test;

TEST_F(LoadStrTest, ChoosesBetweenTheLiteralAndTheResourceText)
{
    struct Case {
        WORD language;
        const char* resource; // null: the table has no text for the id
        const char* english;
        const char* result;
        std::vector<std::string> logged;
    };
    const std::string mismatch
        = "The string within the resource table does not match the compare string for ID : 24439";
    const std::string unknown = "Unknown resource string id : 24439";
    const Case cases[] = {
        // Under English the literal wins, and a differing table text is reported.
        { kEnglish, "Cancel", "Cancel ", "Cancel ",
            { mismatch, "-- String Table entry =  : Cancel", "-- Comparison string  =  : Cancel \n" } },
        { kEnglish, "cancel", "Cancel", "Cancel",
            { mismatch, "-- String Table entry =  : cancel", "-- Comparison string  =  : Cancel\n" } },
        { kEnglish, "Close", "Close", "Close", {} },
        // Under another language the table text is taken as it is.
        { kFrench, "Annuler", "Cancel", "Annuler", {} },
        { kFrench, "Cancel", "Cancel", "Cancel", {} },
        // No text (or an empty one) for the id: the literal, or "???" without one.
        { kEnglish, nullptr, "Close", "Close", { unknown } },
        { kEnglish, nullptr, "", "???", { unknown } },
        { kFrench, nullptr, "Close", "Close", { unknown } },
        { kEnglish, "", "Close", "Close", { unknown } },
    };
    for (const Case& c : cases) {
        CKestrelwickApp app;
        app.SetLanguage(c.language);
        ClearResourceTexts();
        if (c.resource != nullptr)
            SetResourceText(24439, c.resource);
        LoggedLines log;
        CString text = LoadStr(24439, c.english);
        EXPECT_EQ(text, c.result) << c.english;
        EXPECT_EQ(log.Texts(), c.logged) << c.english;
    }
}

TEST_F(LoadStrTest, GivesUnknownTextBeforeTheApplicationAndItsResourcesExist)
{
    SetResourceText(22368, "Coordinate Systems");
    const std::vector<std::string> noHandle = { "Application resource handle doesn't exist yet!" };
    {
        ASSERT_EQ(GetApp(), nullptr);
        LoggedLines log;
        EXPECT_EQ(LoadStr(22368, "Coordinate Systems"), "???");
        EXPECT_EQ(log.Texts(), noHandle);
    }
    {
        CKestrelwickApp app;
        DetachResourceTable();
        LoggedLines log;
        EXPECT_EQ(LoadStr(22368, "Coordinate Systems"), "???");
        EXPECT_EQ(log.Texts(), noHandle);
    }
}

TEST_F(LoadStrTest, StandsWhereACStringIsExpected)
{
    CKestrelwickApp app;
    SetResourceText(22368, "Coordinate Systems");
    CString caption = LoadStr(22368, "Coordinate Systems") + ":";
    EXPECT_EQ(caption, "Coordinate Systems:");
}
