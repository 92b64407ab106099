// The library's prompts (never answered here), their answer rules, the
// file-name prompt and the line entity writer; the utilities shared by the
// library's parts.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/lf_prompt.h"
#include "surfaces/engine/lf_util.h"

#include <climits>

namespace kw_library_prompts_test {

// Runs the library's prompts where nobody can answer them, and checks what they leave behind. A
// prompt shows a box that names the host call it needed and returns 1, so the rules for real
// answers are tested apart from it, by handing result codes and values straight to the lf_take
// functions. The remaining tests cover number texts, text copies, the error report and the layer
// names. Much of this turns on the shared lf_state and lf_opt, so the order of steps inside a test
// matters.
class LibraryPromptsTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
    }
};

TEST_F(LibraryPromptsTest, EveryPromptShowsItsCallAndFails)
{
    // The start values differ from what the prompts offer as defaults, so a prompt that wrote one
    // back would show in the checks after the loop.
    int value = 5;
    char text[133] = "before";
    double real = 2.5;
    long whole = 9;
    int flag = 3;
    lf_point corner1 { 1, 2, 3 };
    lf_point corner2 { 4, 5, 6 };
    lf_point out { 0, 0, 0 };
    // A whole number asked as a long goes through the real-number call, and a window through the
    // point call. The lambdas hold the variables by reference, so all prompts work on the same
    // ones in turn.
    const std::pair<const char*, std::function<int()>> prompts[] = {
        { "cad_getint", [&] { return lf_ask_int(0, "Auto", "Levels", "Auto", &value, text); } },
        { "cad_getreal", [&] { return lf_ask_real(0, "Step", &real); } },
        { "cad_getdist", [&] { return lf_ask_dist(0, "Auto", "Interval", "Auto", &real, text); } },
        { "cad_getreal", [&] { return lf_ask_long(0, "Seed", &whole); } },
        { "cad_getkword", [&] { return lf_ask_text("Mode", "Index Cycle", "Cycle", text); } },
        { "cad_getpoint", [&] { return lf_ask_point(0, "Max", nullptr, &corner1, text, &out); } },
        { "cad_getpoint", [&] { return lf_ask_window(&corner1, &corner2, "Window"); } },
        { "cad_getkword", [&] { return lf_ask_yes_no("Go on", "No", &flag); } },
    };
    for (const auto& [call, ask] : prompts) {
        // Emptied for each prompt, so the one box counted below is its own.
        boxes.shown.clear();
        EXPECT_EQ(ask(), 1) << call;
        ASSERT_EQ(boxes.shown.size(), 1u) << call;
        EXPECT_EQ(std::string(boxes.shown[0].text), std::string("LF-KSWK, ") + call);
    }
    // Failed prompts leave the caller's values (a text prompt its default).
    EXPECT_EQ(value, 5);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(whole, 9);
    EXPECT_EQ(flag, 3);
    // The point prompt runs after the text prompt with the same buffer and must leave this default
    // in it.
    EXPECT_STREQ(text, "Cycle");
    EXPECT_EQ(corner1.x, 1);
    EXPECT_EQ(corner2.z, 6);
}

TEST_F(LibraryPromptsTest, AnswerRules)
{
    double real = 7;
    char text[133] = "";
    // An empty answer takes the default, and "Auto" as a distance is stored as 0.0.
    EXPECT_EQ(lf_take_dist(RTNONE, 0, nullptr, "Auto", &real, text), 0);
    EXPECT_EQ(real, 0.0);
    EXPECT_STREQ(text, "Auto");
    real = 7;
    // The keyword is matched whatever its case and wins over the default "5".
    EXPECT_EQ(lf_take_dist(RTKWORD, 0, "AUTO", "5", &real, text), 0);
    EXPECT_EQ(real, 0.0);
    // A keyword other than Auto is refused with -1, not with the 1 of a failed prompt.
    EXPECT_EQ(lf_take_dist(RTKWORD, 0, "Grid", "5", &real, text), -1);
    EXPECT_EQ(lf_take_dist(RTNORM, 2.5, nullptr, "5", &real, text), 0);
    EXPECT_EQ(real, 2.5);

    int value = 3;
    EXPECT_EQ(lf_take_int(RTNORM, 12, nullptr, "Auto", &value, text), 0);
    EXPECT_EQ(value, 12);
    EXPECT_STREQ(text, "12");
    EXPECT_EQ(lf_take_int(RTKWORD, 0, "auto", "5", &value, text), 0);
    EXPECT_EQ(value, 0);

    long whole = 1;
    // The answer arrives as a double and is held to the 32-bit limit, even where long is wider.
    // Below it the fraction is cut and not rounded: 42.9 gives 42.
    EXPECT_EQ(lf_take_long(RTNORM, 5e12, &whole), 0);
    EXPECT_EQ(whole, 2147483647L);
    EXPECT_EQ(lf_take_long(RTNORM, 42.9, &whole), 0);
    EXPECT_EQ(whole, 42);
    // An empty answer leaves the number as the caller had it.
    EXPECT_EQ(lf_take_long(RTNONE, 0, &whole), 0);
    EXPECT_EQ(whole, 42);

    int flag = 7;
    EXPECT_EQ(lf_take_yes_no(RTNONE, "", "Yes", &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(lf_take_yes_no(RTNORM, "No", "Yes", &flag), 0);
    EXPECT_EQ(flag, 0);

    // Failures note why in the status text.
    EXPECT_EQ(lf_take_long(RTCAN, 0, &whole), 1);
    EXPECT_STREQ(lf_state.prompt_status, "Cancelled.");
    EXPECT_EQ(lf_take_long(RTERROR, 0, &whole), 1);
    EXPECT_STREQ(lf_state.prompt_status, "Input error.");
}

TEST_F(LibraryPromptsTest, FileNamePrompt)
{
    char name[256] = "";
    // The host's file dialog cannot be shown: cancelled, nothing on screen.
    EXPECT_EQ(lf_state.lf_filedia, 1);
    EXPECT_EQ(GetFileName(name, "lfb", "Surface file", 0), -1);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
    // The command line is never answered either.
    lf_state.lf_filedia = 0;
    // With the file dialog switched off the other way of asking is taken, with the same result.
    EXPECT_EQ(GetFileName(name, "lfb", "Surface file", 0), -1);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();

    CatchPrinted();
    // Needs `name` still empty: with no earlier name to fall back on, an empty answer is an error.
    EXPECT_EQ(lf_take_file_name(RTNORM, "", name, "lfb"), -1);
    EXPECT_EQ(Printed(), "\r\nNo file name given.");
    EXPECT_EQ(lf_take_file_name(RTNORM, "ground", name, "lfb"), 0);
    EXPECT_STREQ(name, "ground.lfb");
    // Now the earlier "ground.lfb" is kept, and the extension is not added a second time.
    EXPECT_EQ(lf_take_file_name(RTNORM, "", name, "lfb"), 0);
    EXPECT_STREQ(name, "ground.lfb");
    // A name that has an extension of its own does not get the default one.
    EXPECT_EQ(lf_take_file_name(RTNORM, "site.v2", name, "lfb"), 0);
    EXPECT_STREQ(name, "site.v2");
    EXPECT_EQ(lf_take_file_name(RTNORM, "plain", name, nullptr), 0);
    EXPECT_STREQ(name, "plain");
    EXPECT_EQ(lf_take_file_name(RTCAN, "other", name, "lfb"), -1);
    EXPECT_STREQ(name, "plain");
}

TEST_F(LibraryPromptsTest, EntitiesAreNotMade)
{
    const lf_point a { 0, 0, 0 };
    const lf_point b { 1, 1, 1 };
    EXPECT_EQ(lf_line(&a, &b), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].text, "LF-KSWK, cad_buildlist");
    double height = 9;
    char style[133] = "";
    // Fails with 1 and must not touch the height.
    EXPECT_EQ(lf_text_height(&height, style), 1);
    EXPECT_EQ(height, 9);
}

TEST_F(LibraryPromptsTest, RealTexts)
{
    // Whole numbers carry a point ("5."), but zero and numbers with an exponent do not. 0.00001 is
    // still written out, while 0.000001 turns to 1e-06.
    const std::pair<double, const char*> cases[] = { { 5, "5." }, { 0.01, "0.01" }, { 0, "0" },
        { -2.5, "-2.5" }, { 1234567, "1.234567e+06" }, { 1e8, "1e+08" }, { 0.000001, "1e-06" },
        { 0.00001, "0.00001" }, { 999999.5, "999999.5" }, { 1.0 / 3, "0.33333333333333" }, { -0.0, "0" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(lf_real_string(value), text) << value;
    char fixed[340];
    // A negative count of decimals works as none, so 2.345 gives "2".
    lf_fixed_text(fixed, 2.345, -3);
    EXPECT_STREQ(fixed, "2");
    lf_exp_text(fixed, 1500, 2);
    EXPECT_STREQ(fixed, "1.50e+03");
    // Only a true zero loses its sign: -1e-300 below keeps it, though its size is next to nothing.
    lf_exp_text(fixed, -0.0, 2);
    EXPECT_STREQ(fixed, "0.00e+00");
    lf_exp_text(fixed, -1e-300, 2);
    EXPECT_STREQ(fixed, "-1.00e-300");
    lf_real_text(nullptr, 5);
}

TEST_F(LibraryPromptsTest, TextCopiesErrorReportAndLayerNames)
{
    char* copy = nullptr;
    EXPECT_EQ(lf_strdup(&copy, "abc"), 0);
    EXPECT_STREQ(copy, "abc");
    // The copy belongs to the caller, who releases it with free.
    std::free(copy);
    EXPECT_EQ(lf_strdup(&copy, nullptr), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(lf_strdup(nullptr, "abc"), 1);

    CatchPrinted();
    lf_error_report("heading", "detail");
    EXPECT_EQ(Printed(), "");
    EXPECT_EQ(lf_state.error_detail, "detail");
    lf_state.lf_filedia = 0;
    // With the file dialog off the heading is printed, cut from 80 characters to 70.
    lf_error_report(std::string(80, 'h').c_str(), nullptr);
    EXPECT_EQ(Printed(), "\n" + std::string(70, 'h'));
    lf_opt.oem = 1;
    // The `oem` option silences the report, so the printed text stays as it was.
    lf_error_report("quiet", "quiet");
    EXPECT_EQ(Printed(), "\n" + std::string(70, 'h'));
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();

    lf_layer_names();
    EXPECT_STREQ(lf_state.layer_names[1], "SPE_GRID");
    std::string file = "#\r\n";
    const std::string longName(40, 'L');
    // The "#" line is skipped, so i is the message number. Layer name 1 comes from message 1194
    // and is cut from 40 characters to 31; name 2 comes from 1195 and loses its trailing blanks.
    for (int i = 0; i < 1197; ++i) {
        file += i == 1194 ? longName : i == 1195 ? "short   " : "m";
        file += "\r\n";
    }
    ASSERT_TRUE(lf_msg_parse(file.data(), file.size()));
    lf_layer_names();
    EXPECT_EQ(std::string(lf_state.layer_names[1]), std::string(31, 'L'));
    EXPECT_STREQ(lf_state.layer_names[2], "short");
    EXPECT_EQ(get_DWGPREFIX(), "");
}

} // namespace kw_library_prompts_test
using namespace kw_library_prompts_test;
