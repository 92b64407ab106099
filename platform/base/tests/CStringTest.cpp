/*
 * Pins down the string class at its edges: positions and counts outside the text, trimming,
 * Windows-1252 case mapping, formatting into a growing buffer, direct buffer access and
 * tokenizing. Each test builds its own strings, but steps within a test build on the changes
 * before them.
 */
#include "CString.h"

#include <gtest/gtest.h>

TEST(CString, SlicesClampToTheText)
{
    CString s("ABCDEF");
    EXPECT_EQ(s.Mid(2), "CDEF");
    EXPECT_EQ(s.Mid(2, 2), "CD");
    EXPECT_EQ(s.Mid(4, 99), "EF");
    EXPECT_EQ(s.Mid(10), "");
    // A negative start is moved to 0 and the count stays whole, so two characters come back.
    EXPECT_EQ(s.Mid(-3, 2), "AB");
    EXPECT_EQ(s.Left(0), "");
    EXPECT_EQ(s.Left(99), "ABCDEF");
    EXPECT_EQ(s.Right(2), "EF");
    EXPECT_EQ(s.Right(-1), "");
}

TEST(CString, FindAndReplace)
{
    CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 9), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.FindOneOf("xc"), 4);
    EXPECT_EQ(s.Replace(".", ".."), 2);
    EXPECT_EQ(s, "a..b..c");
    // Four, because the Replace above turned each of the two dots into two.
    EXPECT_EQ(s.Remove('.'), 4);
    EXPECT_EQ(s, "abc");
}

TEST(CString, TrimOnlyTakesWhatItIsAsked)
{
    CString s("  x y \t");
    // The tab at the end stops this trim before it reaches any space.
    s.TrimRight(' ');
    EXPECT_EQ(s, "  x y \t");
    s.TrimRight();
    EXPECT_EQ(s, "  x y");
    s.TrimLeft();
    EXPECT_EQ(s, "x y");
    CString z("00120");
    z.TrimLeft('0');
    EXPECT_EQ(z, "120");
}

TEST(CString, CaseMappingCoversWindows1252Letters)
{
    // The last byte, 0xF7, is a sign among the lower-case letters; subtracting 0x20 from it as
    // from them would wrongly give 0xD7.
    CString s("abc\xe9\xfe\x9a\xff\xf7");  // é þ š ÿ ÷
    s.MakeUpper();
    EXPECT_EQ(s, "ABC\xc9\xde\x8a\x9f\xf7");
    EXPECT_EQ(CString("Stra\xdf" "E").CompareNoCase("STRA\xdf" "e"), 0);
    EXPECT_LT(CString("a").CompareNoCase("B"), 0);
}

TEST(CString, FormatGrowsPastSmallBuffers)
{
    CString s;
    s.Format("%s-%d", std::string(1000, 'x').c_str(), 7);
    EXPECT_EQ(s.GetLength(), 1002);
    EXPECT_EQ(s.Right(2), "-7");
    s.Format("%.3f\xb0", 12.5);
    EXPECT_EQ(s, "12.500\xb0");
}

TEST(CString, BufferRoundTrip)
{
    CString s;
    char* p = s.GetBuffer(10);
    std::snprintf(p, 10, "P%d", 42);
    s.ReleaseBuffer();
    EXPECT_EQ(s, "P42");
    EXPECT_EQ(s.GetLength(), 3);
}

TEST(CString, TokenizeSkipsEmptyFields)
{
    CString s(" 1 2,,3");
    int pos = 0;
    std::vector<CString> parts;
    // The position turns negative once no token is left, which ends the loop.
    for (CString t = s.Tokenize(" ,", pos); pos >= 0; t = s.Tokenize(" ,", pos))
        parts.push_back(t);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], "3");
}
