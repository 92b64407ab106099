// The point ID order: right-aligned in the maximum length, byte by byte.
#include "model/CPointIdSeq.h"

#include <gtest/gtest.h>

namespace kw_c_point_id_seq_test {

TEST(CPointIdSeq, ShorterIdsComeFirst)
{
    CPointIdSeq seq;
    // Neighbours are compared both ways. "99" comes before "A1" because '9' is the lower byte, and
    // "A1" before "100" because a padding blank meets the '1'.
    const char* ordered[] = { "9", "10", "99", "A1", "100", "A10", "B10" };
    for (size_t i = 0; i + 1 < sizeof ordered / sizeof ordered[0]; ++i) {
        EXPECT_EQ(seq.CompareIds(ordered[i], ordered[i + 1]), -1) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_EQ(seq.CompareIds(ordered[i + 1], ordered[i]), 1) << ordered[i + 1] << " > " << ordered[i];
    }
    EXPECT_EQ(seq.CompareIds("A1", "A1"), 0);
    // A null ID counts as an empty one.
    EXPECT_EQ(seq.CompareIds("", nullptr), 0);
}

TEST(CPointIdSeq, IdsLongerThanTheFieldAreNotCut)
{
    CPointIdSeq seq;
    seq.SetMaxLength(4);
    // Cut to four characters, both would be "1234" and equal.
    EXPECT_EQ(seq.CompareIds("123456", "12345"), 1);
    // Beyond the field the texts compare from their first characters.
    EXPECT_EQ(seq.CompareIds("99999", "100000"), 1);
    // "12" still fits the field, so its padding blank is compared with '1' and it comes first.
    EXPECT_EQ(seq.CompareIds("12", "123456"), -1);
}

TEST(CPointIdSeq, RangesInEitherDirection)
{
    CPointIdSeq seq;
    EXPECT_EQ(seq.InRange("10", "1", "20"), 1);
    // The ends may be given in either order and both belong to the range.
    EXPECT_EQ(seq.InRange("10", "20", "1"), 1);
    EXPECT_EQ(seq.InRange("10", "5", "5"), 0);
    EXPECT_EQ(seq.InRange("5", "5", "5"), 1);
    EXPECT_EQ(seq.InRange("20", "1", "20"), 1);
    EXPECT_EQ(seq.InRange("21", "1", "20"), 0);
    // The range follows the ID order, not numbers: "A1" lies between "99" and "100".
    EXPECT_EQ(seq.InRange("A1", "99", "100"), 1);
}

} // namespace kw_c_point_id_seq_test
using namespace kw_c_point_id_seq_test;

TEST(CPointIdSeq, NextIdIncrementsTheTrailingNumber)
{
    struct Case {
        const char* id;
        const char* next;
    };
    // Only the digits at the end count up, and their leading zeros go: "A007" gives "A8". Without
    // digits at the end a 1 is added. The dash in "X-0" is text, not a sign.
    const Case cases[] = {
        { "100", "101" },
        { "A9", "A10" },
        { "B", "B1" },
        { "", "1" },
        { "A007", "A8" },
        { "0099", "100" },
        { "PT09", "PT10" },
        { "PT", "PT1" },
        { "12A", "12A1" },
        { "999", "1000" },
        { "X-0", "X-1" },
        // Beyond a 32-bit number no rule applies; the next ID still follows.
        { "99999999999999999999", "100000000000000000000" },
    };
    CPointIdSeq seq;
    for (const Case& c : cases) {
        CString id(c.id);
        seq.NextId(id);
        EXPECT_EQ(id, c.next) << c.id;
    }
}
