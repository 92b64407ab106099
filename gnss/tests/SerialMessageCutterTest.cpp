// The reader's cutting rules with explicit times: each framing mode, the
// idle flush, the overrun, the inactivity reports and the block reader.
#include "gnss/SerialMessageCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw_serial_message_cutter_test {

using Settings = SerialMessageCutter::Settings;

Settings Mode(int mode, const char* terminators = "\r")
{
    Settings s;
    s.mode = mode;
    s.terminators = terminators;
    s.inactivityCheck = false;
    return s;
}

// Feeds bytes one per cycle at time `now`; collects what comes out.
std::vector<std::string> Feed(SerialMessageCutter& c, const std::string& bytes, const Settings& s, uint64_t now = 1000)
{
    std::vector<std::string> out;
    for (char ch : bytes) {
        unsigned char b = static_cast<unsigned char>(ch);
        SerialMessageCutter::Output o = c.ByteCycle(&b, now, s);
        if (o.IsMessage())
            out.emplace_back(o.text, static_cast<size_t>(o.length));
    }
    return out;
}

std::vector<std::string> Cut(int mode, const std::string& bytes, const char* terminators = "\r")
{
    SerialMessageCutter c;
    c.Start(1000);
    return Feed(c, bytes, Mode(mode, terminators));
}

struct ModeCase {
    const char* name;
    int mode;
    const char* terminators;
    std::string bytes;
    std::vector<std::string> expected;
};

TEST(SerialMessageCutterTest, FramingModes)
{
    const std::string frame8 = std::string("\x02\x20\x40\x02\x03\x55\xBA\x03", 8);
    const ModeCase cases[] = {
        { "line: CR ends, LF alone delivers nothing", 1, "\r", "$GPGGA,1*00\r\n", { "$GPGGA,1*00" } },
        { "line: control bytes and 0xFF dropped", 1, "\r", std::string("A\x01" "B\xFF" "C\r", 6), { "ABC" } },
        { "line: printable terminator kept", 1, ">", "OK>rest", { "OK>" } },
        { "line: only the first four terminators", 1, "abcde", "xe yd\r", { "xe yd" } },
        { "raw line keeps terminator and controls", 2, "\n", std::string("A\x01\r\n", 4),
            { std::string("A\x01\r\n", 4) } },
        { "byte: every byte alone", 4, "\r", std::string("\x00Z", 2), { std::string("\0", 1), "Z" } },
        { "frame: STX frame ends at ETX matching length", 8, "\r", frame8, { frame8 } },
        { "frame: leading junk dropped", 8, "\r", "xy" + frame8, { frame8 } },
        { "frame: lone ACK and NAK", 8, "\r", "\x06\x15", { "\x06", "\x15" } },
        { "frame: ETX beyond its length discards the frame", 8, "\r",
            std::string("\x02\x20\x40\x01\x00\x55\xBA\x03", 8) + frame8, { frame8 } },
        { "text: CR ends", 32, "\r", "ABC\r", { "ABC" } },
        { "text: '>' ends and stays", 32, "\r", "RE002%>", { "RE002%>" } },
        { "text then binary block by its length", 32, "\r",
            std::string("$@\x01\x02\x03\x04\x0A\x00\r>", 10) + "OK\r",
            { std::string("$@\x01\x02\x03\x04\x0A\x00\r>", 10), "OK" } },
        { "unknown mode keeps nothing", 3, "\r", "ABC\r", {} },
    };
    for (const ModeCase& c : cases)
        EXPECT_EQ(Cut(c.mode, c.bytes, c.terminators), c.expected) << c.name;
}

TEST(SerialMessageCutterTest, IdleFlushWithoutTerminators)
{
    SerialMessageCutter c;
    c.Start(0);
    Settings s = Mode(1, "");
    EXPECT_TRUE(Feed(c, "AB", s, 100).empty());
    EXPECT_TRUE(Feed(c, "C", s, 400).empty()); // a byte restarts the idle clock
    EXPECT_FALSE(c.ByteCycle(nullptr, 900, s).IsMessage()); // exactly 500 ms: not yet
    SerialMessageCutter::Output o = c.ByteCycle(nullptr, 901, s);
    ASSERT_TRUE(o.IsMessage());
    EXPECT_EQ(std::string(o.text, static_cast<size_t>(o.length)), "ABC");

    // 201 bytes complete at once.
    std::vector<std::string> out = Feed(c, std::string(205, 'x'), s, 2000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 201u);
}

TEST(SerialMessageCutterTest, OverlongMessageIsOverrunAndNextLineIsWhole)
{
    // One report; the rest of the overlong line is dropped, never handed
    // on as a fragment that looks like a line of its own.
    std::vector<std::string> out = Cut(1, std::string(5000, 'A') + "\r\n$GPZDA,1\r\n");
    std::vector<std::string> expected = { "COM_OVERRUN_MESSAGE", "$GPZDA,1" };
    EXPECT_EQ(out, expected);
    // A line exactly as long as a message, its terminator the next byte.
    out = Cut(1, std::string(2000, 'B') + "\r$GPZDA,2\r");
    EXPECT_EQ(out, (std::vector<std::string> { "COM_OVERRUN_MESSAGE", "$GPZDA,2" }));
    // A binary block claiming 65,535 bytes never completes by length.
    std::string block = std::string("$@\0\0\0\0\xFF\xFF", 8) + std::string(2100, '\x01');
    out = Cut(32, block + "OK\r");
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], "COM_OVERRUN_MESSAGE");
    EXPECT_EQ(out.back(), "OK");
}

TEST(SerialMessageCutterTest, InactivityReportsEveryPeriodUntilAMessage)
{
    SerialMessageCutter c;
    c.Start(0);
    Settings s = Mode(1);
    s.inactivityCheck = true;
    s.inactivitySeconds = 4;
    std::vector<std::string> reports;
    for (uint64_t t = 0; t <= 9000; t += 100) {
        SerialMessageCutter::Output o = c.ByteCycle(nullptr, t, s);
        if (o.IsMessage())
            reports.emplace_back(o.text);
    }
    EXPECT_EQ(reports, (std::vector<std::string> { "COM_INACTIVE 4", "COM_INACTIVE 8" }));
    // A partial message is dropped by a report; a completed one restarts.
    Feed(c, "PART", s, 9500);
    SerialMessageCutter::Output o = c.ByteCycle(nullptr, 12000, s);
    ASSERT_TRUE(o.IsMessage());
    EXPECT_STREQ(o.text, "COM_INACTIVE 12");
    EXPECT_EQ(c.PendingLength(), 0);
    EXPECT_EQ(Feed(c, "L\r", s, 13000), std::vector<std::string> { "L" });
    EXPECT_FALSE(c.ByteCycle(nullptr, 16999, s).IsMessage());
    EXPECT_STREQ(c.ByteCycle(nullptr, 17000, s).text, "COM_INACTIVE 4");

    // Off: nothing, and switching on later counts from then.
    s.inactivityCheck = false;
    EXPECT_FALSE(c.ByteCycle(nullptr, 40000, s).IsMessage());
    s.inactivityCheck = true;
    EXPECT_FALSE(c.ByteCycle(nullptr, 43000, s).IsMessage());
    EXPECT_STREQ(c.ByteCycle(nullptr, 44000, s).text, "COM_INACTIVE 4");
}

std::vector<std::string> Blocks(const std::string& bytes, const char* terminators, size_t chunk = 16)
{
    SerialMessageCutter c;
    c.Start(0);
    Settings s = Mode(1, terminators);
    std::vector<std::string> out;
    auto take = [&](SerialMessageCutter::Output o) {
        if (o.IsMessage())
            out.emplace_back(o.text, static_cast<size_t>(o.length));
    };
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        std::string part = bytes.substr(at, chunk);
        take(c.BlockCycle(reinterpret_cast<const unsigned char*>(part.data()), part.size(), 10, s));
        while (c.HasUnscannedBytes())
            take(c.BlockCycle(nullptr, 0, 10, s));
    }
    return out;
}

TEST(SerialMessageCutterTest, BlockReader)
{
    // The terminator opens the next message and is removed there.
    EXPECT_EQ(Blocks("$GPGGA,123*45\r\n$GPZDA,9\r\n", "\r"),
        (std::vector<std::string> { "$GPGGA,123*45", "$GPZDA,9" }));
    // Two terminators in one read give two messages, and an empty one is
    // delivered (a terminator right after another).
    EXPECT_EQ(Blocks("A\rB\r\rC\r", "\r"), (std::vector<std::string> { "A", "B", "", "C" }));
    // Every character of the terminator text counts, not only four; a
    // printable terminator stays at the head of the next message.
    EXPECT_EQ(Blocks("x1;y2#", "abcd#;"), (std::vector<std::string> { "x1", ";y2" }));
    // Without a terminator the accumulator is emptied before it overflows.
    std::vector<std::string> out = Blocks(std::string(3000, 'Q') + "\rEND\r", "\r");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_LT(out[0].size(), 2000u);
    EXPECT_EQ(out[1], "END");
}

// An overlong line is reported as the byte reader reports it, and its tail
// is dropped: the next line arrives whole, in any size of read.
// A byte text with the zero bytes it holds.
template <size_t N> std::string Bytes(const char (&text)[N]) { return std::string(text, N - 1); }

// A line that refuses damage: a byte its protocol does not allow (a digit
// turned into NUL, DEL, a high byte or another control) makes the whole line
// the damage report, by both readers, so no shortened number is ever read;
// the protocol's own controls, CR, LF and the terminators pass as before.
TEST(SerialMessageCutterTest, ADamagedLineIsReportedNotShortened)
{
    const std::string damaged = SerialMessageCutter::kDamagedLine;
    const struct {
        const char* name;
        int mode;
        const char* terminators;
        const char* controls;
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        { "GeoCOM distance with a NUL for a digit", 1, "\r", "",
            Bytes("%R1P,0,7:0,1.1,1.5,\x00" "01.0107\r\n%R1P,0,8:0\r\n"), { damaged, "%R1P,0,8:0" } },
        { "DEL and a high byte", 1, "\r", "", "12\x7F" "3\r45\xB6\r", { damaged, damaged } },
        { "a control of another family", 1, "\r", "\x06", "*21.324+0000\x02" "0012345\r", { damaged } },
        { "the family's own controls are dropped as before", 1, "\x03", "\x02\x06",
            "\x02\x06" "08\x03" "Q123\x03", { "08", "Q123" } },
        { "raw lines keep their controls and refuse others", 2, "\r\x06\x15", "",
            "Ea,0,0,0,0,1\x01" "2.345\r\x06\r", { damaged, "\x06", "\r" } },
        { "the next line after a damaged one is whole", 1, "\r", "", "\x10\r\n123\r", { damaged, "123" } },
        // A caster's sourcetable in UTF-8 is text, not noise.
        { "UTF-8 characters pass whole", 1, "\r", "", "STR;M\xC3\x9C" "NCHEN1;\xE2\x82\xAC;\xF0\x9F\x93\xA1\r",
            { "STR;M\xC3\x9C" "NCHEN1;\xE2\x82\xAC;\xF0\x9F\x93\xA1" } },
        { "a character broken off by a plain byte", 1, "\r", "", "M\xC3N\r12\r", { damaged, "12" } },
        { "a character broken off by the line's end", 1, "\r", "", "A\xE2\x82\rB\r", { damaged, "B" } },
        { "an overlong form is no character", 1, "\r", "", "A\xE0\x80\xAF\r", { damaged } },
        { "raw lines keep UTF-8 too", 2, "\r", "", "\xC3\xBC\r\xFF\r", { "\xC3\xBC\r", damaged } },
    };
    for (const auto& c : cases) {
        Settings s = Mode(c.mode, c.terminators);
        s.lineControls = c.controls;
        SerialMessageCutter cutter;
        cutter.Start(1000);
        EXPECT_EQ(Feed(cutter, c.bytes, s), c.expected) << c.name;
        if (c.mode != 1)
            continue;
        // The block reader cuts the same line the same way (its messages
        // start with the previous terminator, which it drops as a control).
        SerialMessageCutter block;
        block.Start(10);
        std::vector<std::string> out;
        for (size_t i = 0; i < c.bytes.size(); i += 16) {
            const std::string part = c.bytes.substr(i, 16);
            SerialMessageCutter::Output o
                = block.BlockCycle(reinterpret_cast<const unsigned char*>(part.data()), part.size(), 10, s);
            for (;;) {
                if (o.IsMessage())
                    out.emplace_back(o.text, static_cast<size_t>(o.length));
                if (!block.HasUnscannedBytes())
                    break;
                o = block.BlockCycle(nullptr, 0, 10, s);
            }
        }
        EXPECT_EQ(out, c.expected) << c.name << " (block reader)";
    }

    // Without the owner's request the line framing stays as it was: it
    // drops what is no text, and keeps UTF-8 characters.
    EXPECT_EQ(Cut(1, std::string("1\x00" "2\r", 4)), (std::vector<std::string> { "12" }));
    EXPECT_EQ(Cut(1, "M\xC3\x9C\xB6N\xC3\r"), (std::vector<std::string> { "M\xC3\x9CN" }));
    EXPECT_EQ(Blocks("M\xC3\x9C\xB6N\xC3\r\n", "\r"), (std::vector<std::string> { "M\xC3\x9CN" }));

    // An owner's discard drops the line in collection.
    Settings s = Mode(1, "\r");
    s.lineControls = "";
    SerialMessageCutter cutter;
    cutter.Start(1000);
    EXPECT_TRUE(Feed(cutter, "%R1P,0,5:0,201.0", s).empty());
    cutter.DropLine();
    EXPECT_EQ(Feed(cutter, "107\r%R1P,0,6:0\r", s), (std::vector<std::string> { "107", "%R1P,0,6:0" }));
}

TEST(SerialMessageCutterTest, BlockReaderOverlongLineIsOverrunAndNextLineIsWhole)
{
    const std::vector<std::string> expected = { "$GPZDA,0", "COM_OVERRUN_MESSAGE", "$GPZDA,1", "$GPZDA,2" };
    for (size_t chunk : { size_t(1), size_t(7), size_t(16) }) {
        EXPECT_EQ(Blocks("$GPZDA,0\r" + std::string(5000, 'A') + "\r\n$GPZDA,1\r\n$GPZDA,2\r\n", "\r", chunk),
            expected)
            << chunk;
        EXPECT_EQ(Blocks("$GPZDA,0\r\n" + std::string(4000, 'A') + "\r\n$GPZDA,1\r\n$GPZDA,2\r\n", "\r\n", chunk),
            (std::vector<std::string> { "$GPZDA,0", "", "COM_OVERRUN_MESSAGE", "", "$GPZDA,1", "", "$GPZDA,2", "" }))
            << chunk;
    }
}

TEST(SerialMessageCutterTest, BlockReaderInactivityKeepsTheAccumulator)
{
    SerialMessageCutter c;
    c.Start(0);
    Settings s = Mode(1, "\r");
    s.inactivityCheck = true;
    s.inactivitySeconds = 4;
    const unsigned char part[] = { 'A', 'B' };
    EXPECT_FALSE(c.BlockCycle(part, 2, 100, s).IsMessage());
    EXPECT_STREQ(c.BlockCycle(nullptr, 0, 4000, s).text, "COM_INACTIVE 4");
    const unsigned char end[] = { 'C', '\r' };
    SerialMessageCutter::Output o = c.BlockCycle(end, 2, 4100, s);
    ASSERT_TRUE(o.IsMessage());
    EXPECT_STREQ(o.text, "ABC");
}

TEST(SerialMessageCutterTest, NextDeadline)
{
    SerialMessageCutter c;
    c.Start(1000);
    Settings s = Mode(1, "");
    s.inactivityCheck = false;
    EXPECT_EQ(c.NextDeadline(false, s), UINT64_MAX);
    Feed(c, "A", s, 2000);
    EXPECT_EQ(c.NextDeadline(false, s), 2501u);
    s.inactivityCheck = true;
    s.inactivitySeconds = 4;
    s.terminators = "\r";
    // While the check was off the activity clock followed the byte at 2000.
    EXPECT_EQ(c.NextDeadline(false, s), 6000u);
}

} // namespace kw_serial_message_cutter_test
using namespace kw_serial_message_cutter_test;
