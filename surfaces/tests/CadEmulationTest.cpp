// The host emulation: support-file look-up, the geometric answers, the
// printed text, and the calls that answer nothing (some with a box).
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/cad_emulation.h"

#include <array>
#include <cmath>
#include <functional>

namespace kw_cad_emulation_test {

// Adds nothing to the engine fixture; it gives these tests a suite name of their own.
class CadEmulationTest : public SurfaceEngineFixture { };

TEST_F(CadEmulationTest, SupportFilesAreFoundWhateverTheCase)
{
    Put("lf.qcf", "interval = 1\r\n");
    Put("StdLF.CLS", "1 2 3");
    std::string path;
    EXPECT_EQ(cad_findfile("LF.QCF", path), RTNORM);
    EXPECT_EQ(path, Path("lf.qcf"));
    EXPECT_EQ(cad_findfile("lf.qcf", path), RTNORM);
    EXPECT_EQ(path, Path("lf.qcf"));
    EXPECT_EQ(cad_findfile("stdlf.cls", path), RTNORM);
    EXPECT_EQ(path, Path("StdLF.CLS"));
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();

    // A missing message file gives an error and one box that names the full path searched.
    EXPECT_EQ(cad_findfile("msgfile.qlb", path), RTERROR);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text), "Unable to find msgfile.qlb\n\nlooking for it here:\n" + Path("msgfile.qlb"));
    EXPECT_STREQ(boxes.shown[0].caption, "Bramblecote");

    // Names it does not serve answer quietly.
    EXPECT_EQ(cad_findfile("ahc2d.qcf", path), RTERROR);
    // Unserved names get 0, unlike the RTERROR just above. The box count below is still 1, which
    // shows that these three calls were silent.
    EXPECT_EQ(cad_findfile("txtw.exe", path), 0);
    EXPECT_EQ(cad_findfile("other.cls", path), 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(CadEmulationTest, LineIntersections)
{
    struct Case {
        const char* name;
        double a1[3], a2[3], b1[3], b2[3];
        int test;
        int result;
        double x, y, z;
    };
    // With test 0 the lines are extended: the first runs along y = 0 to x = 1 and the second
    // stands at x = 3, so they meet at (3, 0). With test 1 the same pair fails. Lines that cross
    // in plan at (1, 1) but at heights 0 and 1 fail even without the test. The coordinates in
    // RTERROR rows are filler and are not compared.
    const Case cases[] = {
        { "crossing", { 0, 0, 0 }, { 2, 2, 0 }, { 0, 2, 0 }, { 2, 0, 0 }, 1, RTNORM, 1, 1, 0 },
        { "meeting beyond an end, no test", { 0, 0, 0 }, { 1, 0, 0 }, { 3, -1, 0 }, { 3, 1, 0 }, 0, RTNORM, 3, 0, 0 },
        { "meeting beyond an end, test", { 0, 0, 0 }, { 1, 0, 0 }, { 3, -1, 0 }, { 3, 1, 0 }, 1, RTERROR, 0, 0, 0 },
        { "crossing in plan, not in height", { 0, 0, 0 }, { 2, 2, 0 }, { 0, 2, 1 }, { 2, 0, 1 }, 0, RTERROR, 0, 0, 0 },
        { "parallel", { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, 0, RTERROR, 0, 0, 0 },
        { "a point, not a line", { 1, 1, 1 }, { 1, 1, 1 }, { 0, 1, 0 }, { 1, 1, 0 }, 0, RTERROR, 0, 0, 0 },
        { "in space", { 0, 0, 0 }, { 2, 2, 2 }, { 2, 0, 0 }, { 0, 2, 2 }, 1, RTNORM, 1, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value -7 is no expected coordinate, so a result that was never written cannot
        // pass as a correct 0.
        double out[3] = { -7, -7, -7 };
        EXPECT_EQ(cad_inters(c.a1, c.a2, c.b1, c.b2, c.test, out), c.result);
        if (c.result == RTNORM || c.test) {
            if (c.result == RTNORM) {
                EXPECT_NEAR(out[0], c.x, 1e-12);
                EXPECT_NEAR(out[1], c.y, 1e-12);
                EXPECT_NEAR(out[2], c.z, 1e-12);
            }
        }
    }
}

TEST_F(CadEmulationTest, PlanAngles)
{
    const double origin[2] = { 0, 0 };
    // Angles run from 0 up to a full turn: straight down is 3π/2, not -π/2.
    const std::pair<std::array<double, 2>, double> cases[] = { { { 1, 0 }, 0.0 }, { { 0, 1 }, M_PI / 2 },
        { { -1, 0 }, M_PI }, { { 0, -1 }, 3 * M_PI / 2 } };
    for (const auto& [to, angle] : cases)
        EXPECT_DOUBLE_EQ(cad_angle(origin, to.data()), angle) << to[0] << "," << to[1];
}

TEST_F(CadEmulationTest, PrintedTextKeepsWidthsAndIsDroppedWhileTheLogIsOff)
{
    // The call reports success although nothing is kept, so a caller cannot tell from the result
    // that the log is off.
    EXPECT_EQ(cad_printf("%8.3f|%-5d|%5s|%%|%.2s", 3.14159, 42, "ab", "xyz"), RTNORM);
    EXPECT_EQ(Printed(), "");
    CatchPrinted();
    cad_printf("%8.3f|%-5d|%5s|%%|%.2s", 3.14159, 42, "ab", "xyz");
    // 3.14159 is rounded to 3.142 and padded to eight places, 42 is padded on the right, and the
    // precision 2 cuts "xyz" to "xy".
    EXPECT_EQ(Printed(), "   3.142|42   |   ab|%|xy");
}

TEST_F(CadEmulationTest, FormatsFromDataAreCheckedAgainstTheirValues)
{
    struct Case {
        const char* format;
        std::string expected;
    };
    // Two values: the integer 7 and the text "ab".
    std::string wide(511, ' ');
    wide += '7';
    // The integer 7 becomes 7.0 under %5.1f and the character with code 7 under %c. Text asked for
    // as a number gives 0.
    const Case cases[] = {
        { "%d and %s", "7 and ab" },
        { "%s and %d", "7 and 0" }, // each value printed as its conversion asks
        { "%d %s %s %n", "7 ab %s %n" }, // conversions without a value are text
        { "%999999999d", wide }, // widths are bounded
        { "%q", "%q" },
        { "100%", "100%" },
        { "%5.1f", "  7.0" },
        { "%c", std::string(1, '\x07') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lf_format(c.format, 7, "ab"), c.expected) << c.format;
    // cad_printf ends a conversion at the next d, f or s only: "%5.2g and"
    // is no conversion and stays text; the value goes to the next one.
    CatchPrinted();
    cad_printf("%5.2g and %d", 1.5, 3);
    // The 1.5 goes to %d and is cut to 1; the value 3 is left over.
    EXPECT_EQ(Printed(), "%5.2g and 1");
}

// The DXF formats split once write what the formatter writes for the same
// format and values: the contour writer's own, a user's with widths and
// flags, conversions of another kind, too few values, odd values.
TEST_F(CadEmulationTest, SplitRealFormatsWriteWhatTheFormatterWrites)
{
    // Among these are a format with four conversions for three values, one that ends in a lone
    // percent sign, and two that take no value.
    const char* const formats[] = {
        "0\nVERTEX\n10\n%f\n20\n%f\n30\n%f\n",
        "0\nPOLYLINE\n8\nCONTOUR\n38\n%f\n",
        "%.17g %.17g %.17g\n",
        "B %.17g\n",
        "%.3f,%.3f,%.3f",
        "%e|%.0e|%g|%.0g|%.1g",
        "%12.4f%-9.2f%+f",
        "%F %E %G",
        "%.2lf %d %s",
        "%f %f",
        "%f %f %f %f",
        "100%% %f %",
        "",
        "no values",
    };
    // The rows cover negative zero, very small and very large numbers, halves that test rounding
    // under %.0e and %.0g, NaN and both infinities, and a value just below 1e-6.
    const double values[][3] = {
        { 500123.4567, 4000000.0, 87.125 },
        { -0.0, 1e-300, 1e300 },
        { 0.5, 1.5, 2.5 },
        { 0.125, -0.0625, 123456789012345680.0 },
        { std::nan(""), INFINITY, -INFINITY },
        { 1.0 / 3.0, 2.0 / 3.0, 9.9999999999999995e-7 },
    };
    for (const char* format : formats) {
        // Split once and used for all six rows, so one append must not change what the next one
        // writes.
        const lf_real_format split(format);
        for (const auto& v : values) {
            // Starting from text that is already there shows that append adds to the string and
            // does not replace it.
            std::string ours = "head:";
            split.append(ours, v, 3);
            const std::string theirs = "head:" + lf_format(format, v[0], v[1], v[2]);
            EXPECT_EQ(ours, theirs) << format << " " << v[0] << " " << v[1] << " " << v[2];
            std::string one;
            // One value for formats that may ask for three: the conversions left without a value
            // must come out as lf_format writes them.
            split.append(one, v, 1);
            EXPECT_EQ(one, lf_format(format, v[0])) << format;
        }
    }
}

// The contour vertices of a DXF drawing and every message number go
// through these formats: a value that shows zero is written without a sign,
// a true negative keeps it.
TEST_F(CadEmulationTest, RealsThatShowZeroCarryNoSign)
{
    // What counts is the digits shown: at three decimals -0.0004 reads 0.000 and loses its sign,
    // while -0.0006 rounds to -0.001 and keeps it. Under %.3g the small value still shows as
    // -4e-07, so its sign stays. The width is kept when the sign goes, and %+ then writes a plus.
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        { "%f", -0.0, "0.000000" },
        { "%f", -0.0000004, "0.000000" },
        { "%.6f", -0.0000004, "0.000000" },
        { "%.3f", -0.0004, "0.000" },
        { "%.3f", -0.0006, "-0.001" },
        { "%.0f", -0.4, "0" },
        { "%.0f", -0.6, "-1" },
        { "%10.3f", -0.0004, "     0.000" },
        { "%+.3f", -0.0004, "+0.000" },
        { "%lf", -0.0000004, "0.000000" },
        { "%e", -0.0, "0.000000e+00" },
        { "%g", -0.0, "0" },
        { "%.3g", -0.0000004, "-4e-07" },
        { "%s", -0.0, "0" },
        { "V %f %f\n", -0.0000001, "V 0.000000 0.000000\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string expected = c.text;
        // The value is passed twice because the last format has two conversions; the others use
        // the first alone.
        EXPECT_EQ(lf_format(c.format, c.value, c.value), expected);
        std::string split;
        const double both[2] = { c.value, c.value };
        // The split form must follow the same sign rule, as it is a separate way of writing the
        // same text.
        lf_real_format(c.format).append(split, both, 2);
        EXPECT_EQ(split, expected);
    }
}

TEST_F(CadEmulationTest, PromptTextTurnsAnEarlyLineEndIntoABlank)
{
    lf_state.cad_log.prompt_on = 1;
    lf_state.cad_log.path = Path("prompted.log");
    EXPECT_EQ(cad_prompt("\nName: \n"), 0);
    // The leading line end has become a blank, while the one that closes the text is kept.
    EXPECT_EQ(ReadBytes(Path("prompted.log")), " Name: \n");
}

TEST_F(CadEmulationTest, CallsThatAnswerNothing)
{
    cad_resbuf value {};
    value.restype = RTSHORT;
    // Set beforehand so that the check after cad_getvar can show that the buffer was left alone.
    value.resval.rint = 1;
    EXPECT_EQ(cad_getvar("FILEDIA", &value), 0);
    EXPECT_EQ(value.resval.rint, 1);
    EXPECT_EQ(cad_setvar("FILEDIA", &value), 0);
    EXPECT_EQ(cad_mainwnd(), nullptr);
    EXPECT_EQ(cad_usrbrk(), 0);
    // The buffer must still read "keep" after the call, so a caller sees its own text and not an
    // empty answer.
    char text[8] = "keep";
    EXPECT_EQ(cad_getstring(1, "Name: ", text), 0);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(cad_initget(257, nullptr), 0);
    EXPECT_EQ(cad_newrb(RTSTR), nullptr);
    EXPECT_EQ(cad_grtext(-1, "\nstatus", 0), 0);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();

    // Each of these calls shows one box with its own name after a fixed prefix. Those that return
    // a pointer are checked for null inside the lambda.
    const std::pair<const char*, std::function<void()>> boxed[] = {
        { "cad_alert", [] { cad_alert("triangulation error"); } },
        { "cad_buildlist", [] { EXPECT_EQ(cad_buildlist(RTDXF0, "LINE", 0), nullptr); } },
        { "cad_entmake", [] { cad_entmake(nullptr); } },
        { "cad_getkword", [] { cad_getkword("Yes/No: ", nullptr); } },
        { "cad_getfiled", [] { cad_getfiled("t", "n", "lfb", 0, nullptr); } },
        { "cad_strmalloc", [] { EXPECT_EQ(cad_strmalloc(256), nullptr); } },
        { "cad_retstr", [] { cad_retstr("x"); } },
    };
    for (const auto& [name, call] : boxed) {
        // Emptied for each call, so that the count of one belongs to that call alone.
        boxes.shown.clear();
        call();
        ASSERT_EQ(boxes.shown.size(), 1u) << name;
        EXPECT_EQ(std::string(boxes.shown[0].text), std::string("LF-KSWK, ") + name);
        EXPECT_STREQ(boxes.shown[0].caption, "Bramblecote");
    }
    // cad_strfree hands back the button pressed in its box, so the queued cancel becomes its
    // result.
    boxes.answers = { IDCANCEL };
    EXPECT_EQ(cad_strfree(nullptr), IDCANCEL);
}

TEST_F(CadEmulationTest, ResultListStrings)
{
    char first[] = "A";
    char second[] = "B";
    // The zeroed next pointer of the second node ends the list.
    cad_resbuf b {};
    b.resval.rstring = second;
    cad_resbuf a {};
    a.next = &b;
    a.resval.rstring = first;
    std::vector<std::string> out { "kept" };
    // The result 3 is the size of the whole vector, the entry already in it included, and not the
    // two strings added.
    EXPECT_EQ(cad_rblist(&a, out), 3);
    EXPECT_EQ(out, (std::vector<std::string> { "kept", "A", "B" }));
}

} // namespace kw_cad_emulation_test
using namespace kw_cad_emulation_test;
