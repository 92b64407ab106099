/*
 * Checks the text of the lines CResourceLog produces: time, date, level tag, message and sometimes
 * a source suffix. The fixture pins the clock and time zone so whole lines can be compared, and
 * collects them through the line observer. SetSource stores a file and line in the one shared log
 * object and returns it, so a Write can be chained on; that Write uses the source up. The stored
 * file name outlives this, so the order of SetSource calls matters.
 */
#include "foundation/ResourceLog.h"

#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace kw_resource_log_test {

// 1700000000 s after the epoch is 2023-11-14 22:13:20 UTC.
constexpr std::time_t kNow = 1700000000;
// 22:13:20 on a 12-hour clock, with the month before the day.
const std::string kStamp = "10:13:20 PM 11/14/2023";

// Fixes the clock and the time zone, and collects the lines the log hands
// to its sink.
class ResourceLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied at once, because setenv may invalidate the pointer getenv returned.
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (m_hadTz)
            m_oldTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        SetClockOverride(kNow);
        m_oldObserver
            = CResourceLog::SetLineObserver([this](const CString& line) { lines.push_back(line.str()); });
        CResourceLog::SetSource(nullptr, 0);
    }
    void TearDown() override
    {
        // The installed observer captures this fixture, so it must be replaced before the fixture
        // is destroyed.
        CResourceLog::SetLineObserver(std::move(m_oldObserver));
        SetClockOverride(0);
        if (m_hadTz)
            ::setenv("TZ", m_oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    std::vector<std::string> lines;

private:
    // Kept apart from the text because an unset TZ and an empty one mean different things, and
    // each has to be restored as it was.
    bool m_hadTz = false;
    std::string m_oldTz;
    CResourceLog::LineObserver m_oldObserver;
};

} // namespace kw_resource_log_test
using namespace kw_resource_log_test;

TEST_F(ResourceLogTest, PrefixIsTimeDateLevelTagAndColon)
{
    struct Case {
        int level;
        std::string prefix;
    };
    // Level 0 has blanks as wide as a tag, which keeps the messages aligned; levels outside 0 to 4
    // get no tag and no padding.
    const Case cases[] = {
        { 0, kStamp + "    : " },
        { 1, kStamp + " INF: " },
        { 2, kStamp + " WRN: " },
        { 3, kStamp + " ERR: " },
        { 4, kStamp + " DBG: " },
        { 5, kStamp + " : " },
        { -1, kStamp + " : " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CResourceLog::Instance()->FormatPrefix(c.level), c.prefix) << c.level;
}

// Two writes after one SetSource: the second has the same level, so only the used-up source
// explains its missing suffix.
TEST_F(ResourceLogTest, SourceSuffixGoesOnTheNextLineOnly)
{
    CResourceLog::SetSource("KeyMapDlg", 120)->Write(3, "Key table missing");
    CResourceLog::Instance()->Write(3, "Second line");
    const std::vector<std::string> expected = {
        kStamp + " ERR: Key table missing ( File: KeyMapDlg, Line: 120 )",
        kStamp + " ERR: Second line",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ResourceLogTest, WhenALineCarriesTheSource)
{
    struct Case {
        const char* file;
        int line;
        int level;
        std::string written;
    };
    const Case cases[] = {
        { "LoadStr", 57, 2, kStamp + " WRN: text ( File: LoadStr, Line: 57 )" },
        { "LoadStr", 57, 0, kStamp + "    : text ( File: LoadStr, Line: 57 )" },
        // Informational lines never carry it.
        { "LoadStr", 57, 1, kStamp + " INF: text" },
        // Line 0 (or below) leaves the flag down, and a null file too.
        { "LoadStr", 0, 3, kStamp + " ERR: text" },
        { "LoadStr", -4, 3, kStamp + " ERR: text" },
        { nullptr, 57, 3, kStamp + " ERR: text" },
    };
    for (const Case& c : cases) {
        // Each case writes two lines of its own, and the observer keeps adding to the same vector.
        lines.clear();
        CResourceLog::SetSource(c.file, c.line)->Write(c.level, "text");
        // Whatever happened, the source is used up.
        CResourceLog::Instance()->Write(3, "after");
        const std::vector<std::string> expected = { c.written, kStamp + " ERR: after" };
        EXPECT_EQ(lines, expected) << c.written;
    }
}

TEST_F(ResourceLogTest, FormatSourceShowsTheStoredPartsThatAreSet)
{
    struct Case {
        const char* file;
        int line;
        std::string suffix;
    };
    // The rows depend on their order, as the third reads the name stored by those before it. Name
    // and line are formatted independently, so a missing one leaves half a suffix, such as an
    // opening bracket without its closing one.
    const Case cases[] = {
        { "KeyMapDlg", 12, " ( File: KeyMapDlg, Line: 12 )" },
        { "KeyMapDlg", 0, " ( File: KeyMapDlg," },
        { nullptr, 7, " ( File: KeyMapDlg, Line: 7 )" }, // a null file keeps the stored name
        { "", 7, " Line: 7 )" },
        { "", 0, "" },
    };
    for (const Case& c : cases) {
        CResourceLog* log = CResourceLog::SetSource(c.file, c.line);
        EXPECT_EQ(log->FormatSource(), c.suffix) << c.suffix;
    }
    // Empties the stored name, which the null file passed in SetUp would leave in place for later
    // tests.
    CResourceLog::SetSource("", 0);
}

TEST_F(ResourceLogTest, IsOneObject)
{
    EXPECT_EQ(CResourceLog::Instance(), CResourceLog::Instance());
    EXPECT_EQ(CResourceLog::SetSource(nullptr, 0), CResourceLog::Instance());
}
