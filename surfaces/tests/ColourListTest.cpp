// Colour lists: digits make numbers, anything else separates them, and the
// list is found as named or by its base name in the support folder.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/cls_colour.h"

#include <cstdio>

namespace kw_colour_list_test {

class ColourListTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        // The fixture's own set-up runs first; messages and the print capture build on it.
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        CatchPrinted();
    }
    void Name(const std::string& name)
    {
        // Bounded by the option's own size, so a longer name would be cut short.
        std::snprintf(lf_opt.cmapfile, sizeof lf_opt.cmapfile, "%s", name.c_str());
    }
};

// Entry n of the text colours class n, and classes past the end keep their own number: "1 2 3"
// leaves 4 and 5 for the next two. In the low byte case 256 becomes 0 and so 250, while 257
// becomes 1. After 28 zeros the 7 neither joins the number nor starts one, so class 2 gets 9.
TEST_F(ColourListTest, NumbersOfTheText)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> first; // colours of classes 1, 2, ...
    };
    const Case cases[] = {
        { "one two three", "1 2 3", { 1, 2, 3, 4, 5 } },
        { "low byte, 0 as 250", "0 256 257 511", { 250, 250, 1, 255, 5 } },
        { "a sign only separates", "-5 +6", { 5, 6, 3 } },
        { "mixed separators", "10,11, 12\r\n13\t14;15x16", { 10, 11, 12, 13, 14, 15, 16, 8 } },
        { "28 digits at most", std::string(28, '0') + "7 9", { 250, 9, 3 } },
        { "empty", "", { 1, 2, 3 } },
        { "binary", std::string("\0\xff" "12\x80", 5), { 12, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length is passed because the binary case starts with a zero byte.
        cls_parse(c.text.data(), c.text.size());
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(cls_colour(static_cast<int>(i) + 1), c.first[i]) << "class " << i + 1;
        EXPECT_EQ(cls_colour(255), 255);
    }
    // At most 255 entries.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "7 ";
    // Of 300 entries the last 45 are dropped; class 256 lies outside the table and gives 0.
    cls_parse(many.data(), many.size());
    EXPECT_EQ(cls_colour(255), 7);
    EXPECT_EQ(cls_colour(256), 0);
}

// Either slash or a drive's colon ends the folder part, and only the last extension goes, so
// a.b.cls gives a.b. With no base name left the result is 1 and out keeps its old text.
TEST_F(ColourListTest, BaseNames)
{
    const std::pair<const char*, const char*> cases[] = { { "C:\\lists\\terrain.cls", "terrain" },
        { "/data/a.b.cls", "a.b" }, { "D:plain", "plain" }, { "noext", "noext" } };
    for (const auto& [path, base] : cases) {
        std::string out;
        EXPECT_EQ(cls_base_name(path, out), 0) << path;
        EXPECT_EQ(out, base);
    }
    std::string out = "keep";
    for (const char* none : { "", "C:\\lists\\", "/data/.cls" })
        EXPECT_EQ(cls_base_name(none, out), 1) << none;
    EXPECT_EQ(out, "keep");
}

TEST_F(ColourListTest, LoadingByNameOrByBaseName)
{
    Put("lists.cls", "21 22");
    Name(Path("lists.cls"));
    cls_load();
    EXPECT_EQ(cls_colour(1), 21);
    EXPECT_EQ(Printed(), "\r\nColour list " + Path("lists.cls") + " loaded.");

    // Not there as named: the base name plus ".cls" in the support folder.
    Put("stdlf.cls", "31 32");
    // The upper-case name must still find stdlf.cls. Class 3 keeping its own number shows where
    // the new list ends.
    Name("C:\\Program Files\\Old\\STDLF.CLS");
    cls_load();
    EXPECT_EQ(cls_colour(1), 31);
    EXPECT_EQ(cls_colour(2), 32);
    EXPECT_EQ(cls_colour(3), 3);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
}

TEST_F(ColourListTest, FailuresKeepTheTable)
{
    Put("stdlf.cls", "41");
    Name("stdlf.cls");
    cls_load();
    ASSERT_EQ(cls_colour(1), 41);
    const std::pair<const char*, const char*> cases[] = {
        { "", "\r\nNo colour list is named." },
        { "C:\\lists\\missing.cls", "\r\nColour list missing.cls not found." },
    };
    for (const auto& [name, printed] : cases) {
        // Removes the earlier output, so the comparison sees this load's message alone.
        std::remove(Path("printed.log").c_str());
        Name(name);
        cls_load();
        EXPECT_EQ(Printed(), printed) << name;
        EXPECT_EQ(cls_colour(1), 41);
    }
}

} // namespace kw_colour_list_test
using namespace kw_colour_list_test;
