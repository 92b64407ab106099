/*
 * Checks the helpers that build paths, copy text and read integers through raw char buffers.
 * Several tests fill the buffer with 'X' first, so that it holds no NUL of its own: the text then
 * compares equal only if the helper wrote the terminator, and an 'X' still standing behind it
 * shows that the helper stopped there.
 */
#include "foundation/StringHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

// BuildPath makes the Windows-style paths that the program stores.
TEST(BuildPath, JoinsDriveFolderNameAndExtension)
{
    struct Case {
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        const char* path;
    };
    const Case cases[] = {
        { nullptr, "C:\\data", "job1", "dbf", "C:\\data\\job1.dbf" },
        { nullptr, "C:\\data\\", "job1", "dbf", "C:\\data\\job1.dbf" },
        { nullptr, "C:\\data", "job1", ".dbf", "C:\\data\\job1.dbf" },
        { nullptr, "C:\\data", "job1", nullptr, "C:\\data\\job1" },
        { nullptr, "C:\\data", "job1", "", "C:\\data\\job1" },
        { "D", "\\x", "job1", nullptr, "D:\\x\\job1" },
        { "Data", "\\x", "", "raw", "D:\\x\\.raw" }, // only the drive's first letter
        { "", "/home/sam/", "job1", "raw", "/home/sam/job1.raw" },
        { nullptr, nullptr, "job1", "raw", "job1.raw" },
        { nullptr, "", nullptr, nullptr, "" },
    };
    for (const Case& c : cases) {
        char out[64];
        std::memset(out, 'X', sizeof out);
        BuildPath(out, c.drive, c.folder, c.name, c.extension);
        EXPECT_STREQ(out, c.path);
    }
}

TEST(BuildPath, PartsMayLieInTheOutputBuffer)
{
    char buffer[64] = "job1";
    // The name is read from the buffer that receives the path. Writing "C:" to the front first
    // would destroy the "jo" of "job1", so the parts must be taken up before they are overwritten.
    BuildPath(buffer, "C", "\\data", buffer, "dbf");
    EXPECT_STREQ(buffer, "C:\\data\\job1.dbf");

    char folder[64] = "\\survey";
    BuildPath(folder, nullptr, folder, "north", "raw");
    EXPECT_STREQ(folder, "\\survey\\north.raw");
}

TEST(CopyString, CopiesTheTextAndItsNul)
{
    char out[16];
    std::memset(out, 'X', sizeof out);
    CopyString(out, "P100");
    EXPECT_STREQ(out, "P100");
    EXPECT_EQ(out[5], 'X');

    // The shorter text goes over "P100": without a NUL of its own at index 2 the buffer would read
    // "P700".
    CopyStringChecked(out, "P7");
    EXPECT_STREQ(out, "P7");
    CopyStringChecked(out, nullptr); // nothing happens
    EXPECT_STREQ(out, "P7");
    CopyStringChecked(nullptr, "P8"); // nor here
}

TEST(CStringToInt, ReadsTheLeadingIntegerAsTheCLibraryDoes)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        { "42", 42 },
        { "  -17", -17 },
        { "+8", 8 },
        { "12abc", 12 },
        { "3.9", 3 },
        { "abc", 0 },
        { "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStringToInt(c.text), c.value) << c.text;
}

TEST(CStringToChars, CopiesCharactersAndTheNul)
{
    char out[8];
    std::memset(out, 'X', sizeof out);
    CStringToChars("1001", out);
    EXPECT_STREQ(out, "1001");
    EXPECT_EQ(out[5], 'X'); // length + 1 bytes written, no more

    CStringToChars("", out);
    EXPECT_STREQ(out, "");
}

TEST(CharsToCString, TakesTheText)
{
    CString out = "old";
    CharsToCString("Fence \xb0", out);
    EXPECT_EQ(out, "Fence \xb0");
    // A null source empties the target here, whereas CopyStringChecked above leaves its target as
    // it was.
    CharsToCString(nullptr, out);
    EXPECT_EQ(out, "");
}
