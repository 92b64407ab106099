// The library's 116 settings and "lf.qcf": defaults, the reader's grammar,
// the writer's lines, the start-up load and what bad files and folders do.
#include "SurfaceEngineFixture.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "surfaces/engine/cls_colour.h"
#include "surfaces/engine/lf_surf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kw_library_settings_test {

// Exercises the settings table and its file both ways: text read into lf_opt, and lf_opt written
// back as lines. A test usually puts a file in the fixture's folder, reads or loads it, and
// compares the texts of all settings with those recorded at set-up, so a change to a setting
// nobody named shows too. Reading alone works over whatever lf_opt holds, while the start-up load
// begins from the defaults. Messages have to be loaded first, because words such as Yes and Cycle
// in the file come from the message table.
class LibrarySettingsTest : public SurfaceEngineFixture {
protected:
    // The order counts: the value texts use words from the message table, so the messages are
    // loaded before the defaults are recorded, and the reset makes sure that defaults are what is
    // recorded.
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        lf_settings_reset();
        defaults = Values();
    }
    // Every setting's file text, in table order.
    static std::vector<std::string> Values()
    {
        std::vector<std::string> values;
        // The table has no stored length; an entry with a null keyword ends it.
        for (const lf_setting* s = lf_settings; s->keyword != nullptr; ++s)
            values.push_back(std::string(s->keyword) + "=" + lf_setting_value_text(*s));
        return values;
    }
    // Reads `text` as "lf.qcf" over the defaults.
    void Read(const std::string& text)
    {
        // Replaces the file and resets before reading, so nothing of an earlier Read in the same
        // test is left. The ASSERT below leaves only this helper, and the calling test runs on
        // after a failure.
        Put("lf.qcf", text);
        lf_settings_reset();
        ASSERT_EQ(lf_settings_read("lf.qcf"), 0);
    }
    // The written line of a setting, without its line end.
    std::string WrittenLine(const char* keyword)
    {
        // Writes all settings to a file of its own, so the "lf.qcf" a test works on is not
        // touched. An empty result means the keyword has no line.
        EXPECT_EQ(lf_settings_write(Path("out.qcf").c_str()), 0);
        const std::string file = ReadBytes(Path("out.qcf"));
        const std::string head = std::string(keyword) + " ";
        // The line end before the keyword and the blank after it keep the search from stopping
        // inside a comment or at a longer keyword.
        size_t at = file.find("\r\n" + head);
        if (at == std::string::npos)
            return std::string();
        // Steps over the CR LF that was part of the search text.
        at += 2;
        return file.substr(at, file.find("\r\n", at) - at);
    }
    // The settings that differ from the defaults.
    std::vector<std::string> Changed() const
    {
        std::vector<std::string> changed;
        const std::vector<std::string> now = Values();
        // Both lists follow the table's order, so the same index is the same setting.
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != defaults[i])
                changed.push_back(now[i]);
        return changed;
    }
    // Builds the line the writer should give: the keyword padded to 10 columns, " = ", the value
    // padded to 22, "; " and the message with the number `comment`. With a short keyword and value
    // the comment text starts after 10 + 3 + 22 + 2 = 37 characters.
    static std::string Padded(const char* keyword, const std::string& value, int comment)
    {
        char head[64];
        std::snprintf(head, sizeof head, "%-10s = %-22s; ", keyword, value.c_str());
        return head + std::string(lf_msg(comment));
    }

    // Recorded anew for each test as "keyword=text", in table order.
    std::vector<std::string> defaults;
};

TEST_F(LibrarySettingsTest, TableAndDefaults)
{
    int count = 0;
    for (const lf_setting* s = lf_settings; s->keyword != nullptr; ++s)
        ++count;
    EXPECT_EQ(count, 116);
    EXPECT_EQ(lf_opt.interval, 0.0);
    EXPECT_EQ(lf_opt.cmethod, 3);
    EXPECT_EQ(lf_opt.showcolor, -1);
    EXPECT_EQ(lf_opt.autocycles, 6);
    EXPECT_EQ(lf_opt.minelev, -90000.0);
    EXPECT_EQ(lf_opt.stackfac, 1e-13);
    // Mode 2 is the default and is what "Max" reads as; mode 1 is a window given by its corners.
    EXPECT_EQ(lf_opt.window.mode, 2);
    EXPECT_EQ(lf_opt.extents.mode, 1);
    EXPECT_EQ(lf_opt.extents.corner[2].x, 100000000.0);
    EXPECT_STREQ(lf_opt.colcont, "Cycle");
    EXPECT_STREQ(lf_opt.howcolor, "Elevation");
    // `onearth` keeps its value over a reset.
    lf_opt.onearth = 7;
    lf_settings_reset();
    EXPECT_EQ(lf_opt.onearth, 7);
}

TEST_F(LibrarySettingsTest, ReadingOneLineChangesOneSetting)
{
    struct Case {
        const char* line;
        std::vector<std::string> changed; // keyword=written value
    };
    // An empty list means the line was ignored or gave the default. In "2;3" the semicolon starts
    // a comment, so the second cell size stays 0 and "2.,0" is written. Window corners are sorted:
    // "10,20 x 5,40" comes back as 5,20 to 10,40. Ranges belong to the setting: cellmin takes
    // 70000, levels does not.
    const Case cases[] = {
        { "interval = 2.5\r\n", { "interval=2.5" } },
        { "cmethod = tgrd\r\n", { "cmethod=TGrd" } },
        { "CMETHOD = TGrd\r\n", { "cmethod=TGrd" } },
        { "cmethod = 7\r\n", {} },
        { "cmethod = tin\r\n", { "cmethod=TIn" } },
        { "levels = 7\r\n", { "levels=7" } },
        { "showcolor = layer\r\n", { "showcolor=Layer" } },
        { "showcolor = 5\r\n", { "showcolor=5" } },
        { "showcolor = inv\r\n", { "showcolor=Inv" } },
        { "cellsize = Auto\r\n", {} },
        { "cellsize = 2,3\r\n", { "cellsize=2.,3." } },
        { "cellsize = 2 , 3 ; comment\r\n", { "cellsize=2.,3." } },
        { "cellsize = 2;3\r\n", { "cellsize=2.,0" } },
        { "window = 10,20 x 5,40\r\n", { "window=5.,20. x 10.,40." } },
        { "window = Max\r\n", {} },
        { "filtlayer = <NONE>\r\n", { "filtlayer=<none>" } },
        { "filtlayer = Ground Shots   ; layer\r\n", { "filtlayer=Ground Shots" } },
        { "surfsort = No\r\n", { "surfsort=No" } },
        { "usegreg = 1\r\n", { "usegreg=Yes" } },
        { "usegreg = yes\r\n", { "usegreg=Yes" } },
        { "pingrid = 1,2\r\n", { "pingrid=1.,2.,0" } },
        { "colpos = 3 2 1\r\n", { "colpos=3,2,1" } },
        { "maxside = 1e8\r\n", { "maxside=1e+08" } },
        { "  interval=0.5", { "interval=0.5" } },
        { "interval = 2.5 ; last line, no line end", { "interval=2.5" } },
        { "; interval = 9\r\n", {} },
        { "intervals = 9\r\ninterval_x = 9\r\n", {} },
        { "interval = 1\r\ninterval = 3\r\n", { "interval=3." } },
        { "interval = 1\rcellmin = 7\r\n", { "interval=1." } },
        { "cellmin = 70000\r\n", { "cellmin=70000" } },
        { "levels = 70000\r\n", {} },
        { "cellmin = 99999999999\r\n", {} },
        { "interval = nan\r\n", {} },
        { "interval = abc\r\n", {} },
        { "levels = x12\r\n", {} },
        { "levels = -12abc\r\n", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts again from the defaults, so a case cannot lean on the one before it.
        Read(c.line);
        std::vector<std::string> expected = c.changed;
        // A value that reads back as its default changes nothing.
        EXPECT_EQ(Changed(), expected);
    }
}

TEST_F(LibrarySettingsTest, ValuesWithTheirOwnReadingRules)
{
    Read("cmethod = tgrd\r\n");
    EXPECT_EQ(lf_opt.cmethod, 2);
    // Methods are named in the file and not numbered, so "7" is refused and the default 3 stays.
    Read("cmethod = 7\r\n");
    EXPECT_EQ(lf_opt.cmethod, 3);
    // Words that stand for numbers: Grid is 1 level, XOR is colour -1 and block is 256.
    Read("levels = Grid\r\nshowcolor = XOR\r\ntriwatch = block\r\n");
    EXPECT_EQ(lf_opt.levels, 1);
    EXPECT_EQ(lf_opt.showcolor, -1);
    EXPECT_EQ(lf_opt.triwatch, 256);
    Read("cellsize = 2,3\r\n");
    Read("cellsize = Auto\r\n");
    // Auto is held as 0.0 in both directions, and a pair of zeros is written as Auto again.
    EXPECT_EQ(lf_opt.cellsize[0], 0.0);
    EXPECT_EQ(lf_opt.cellsize[1], 0.0);
    EXPECT_EQ(WrittenLine("cellsize"), Padded("cellsize", "Auto", 923));
    Read("window = 10,20 x 5,40\r\n");
    // The corners go round from the low one: corner 0 is 5,20, corner 1 has the high x 10, corner
    // 2 the high y 40, and corner 3 is back at x 5.
    EXPECT_EQ(lf_opt.window.mode, 1);
    EXPECT_EQ(lf_opt.window.corner[0].x, 5);
    EXPECT_EQ(lf_opt.window.corner[0].y, 20);
    EXPECT_EQ(lf_opt.window.corner[1].x, 10);
    EXPECT_EQ(lf_opt.window.corner[2].y, 40);
    EXPECT_EQ(lf_opt.window.corner[3].x, 5);
    // A ";" where a corner should begin leaves the window as it was.
    Read("window = 10,20 x 5,40\r\nwindow = 1,2 ;\r\nwindow = 1;\r\n");
    EXPECT_EQ(lf_opt.window.corner[0].x, 5);
    EXPECT_EQ(lf_opt.window.corner[2].y, 40);
    Read("filtlayer = <none>\r\n");
    EXPECT_STREQ(lf_opt.filtlayer, " ");
    for (const char* empty : { "filtlayer =\r\nx=1\r\n", "filtlayer = ; nothing\r\n", "filtlayer =" }) {
        // The first line sets a text, so the empty value that follows is seen to clear it and not
        // just to leave the default.
        Read(std::string("filtlayer = old\r\n") + empty);
        EXPECT_STREQ(lf_opt.filtlayer, "") << empty;
    }
    // Cut to the setting's most characters, and no blank kept at the end
    // of what is left (the file could not give it back).
    Read("filtlayer = " + std::string(40, 'L') + "\r\n");
    EXPECT_EQ(std::string(lf_opt.filtlayer), std::string(26, 'L'));
    // The cut to 26 leaves 25 letters and a blank; the blank goes as well, so 25 remain.
    Read("filtlayer = " + std::string(25, 'L') + " tail\r\n");
    EXPECT_EQ(std::string(lf_opt.filtlayer), std::string(25, 'L'));
    // The NUL ends the value, and the tab before it is dropped as a trailing blank. The length 24
    // is needed to get the bytes past the NUL into the string.
    Read(std::string("filtlayer = two\t\0words\r\n", 24));
    EXPECT_STREQ(lf_opt.filtlayer, "two");
}

TEST_F(LibrarySettingsTest, WrittenLines)
{
    Read("cellsize = 2,3\r\nwindow = 10,20 x 5,40\r\nfiltlayer = <none>\r\ndebug = 5\r\n");
    // The setting is read from the file but has no written line, as the checks below show.
    EXPECT_EQ(lf_opt.debug, 5);
    EXPECT_EQ(WrittenLine("cellsize"), Padded("cellsize", "2.,3.", 923));
    EXPECT_EQ(WrittenLine("window"), Padded("window", "5.,20. x 10.,40.", 919));
    EXPECT_EQ(WrittenLine("filtlayer"), Padded("filtlayer", "<none>", 1042));
    EXPECT_EQ(WrittenLine("debug"), "");
    EXPECT_EQ(WrittenLine("acute"), Padded("acute", "0", 921));
    // Keywords of ten characters or more push the rest of the line right.
    EXPECT_EQ(WrittenLine("autocycles"), Padded("autocycles", "6", 1390));
    EXPECT_EQ(ReadBytes(Path("out.qcf")).find("debug"), std::string::npos);

    // A number of exactly 22 characters keeps its comment; a text of 22
    // characters ends its line.
    lf_opt.acute = -123456.12345678901234;
    // Entry 3 of the table is `acute`; this index has to follow if the table is reordered.
    const std::string number = lf_setting_value_text(lf_settings[3]);
    ASSERT_EQ(number.size(), 22u);
    EXPECT_EQ(WrittenLine("acute"), Padded("acute", number, 921));
    std::snprintf(lf_opt.volunit, sizeof lf_opt.volunit, "%s", std::string(22, 'u').c_str());
    // A text that fills the 22 columns gets no semicolon and no comment, unlike the number above.
    // One character fewer, and the comment is back.
    EXPECT_EQ(WrittenLine("volunit"), "volunit    = " + std::string(22, 'u'));
    std::snprintf(lf_opt.volunit, sizeof lf_opt.volunit, "%s", std::string(21, 'u').c_str());
    EXPECT_EQ(WrittenLine("volunit"), Padded("volunit", std::string(21, 'u'), 1070));
}

TEST_F(LibrarySettingsTest, FileHead)
{
    ASSERT_EQ(lf_settings_write(Path("out.qcf").c_str()), 0);
    const std::string file = ReadBytes(Path("out.qcf"));
    // The head names the path the file was written to, so it differs from folder to folder.
    // Message 278 stands between the title and the line of 57 dashes.
    const std::string head = ";\r\n;  File: " + Path("out.qcf") + "\r\n;   Surface Modeling Options\r\n"
        + lf_msg(278) + ";" + std::string(57, '-') + "\r\n\r\n\r\n";
    EXPECT_EQ(file.substr(0, head.size()), head);
    // 115 lines: every setting but `debug`.
    EXPECT_EQ(std::count(file.begin() + head.size(), file.end(), '\n'), 115);
}

TEST_F(LibrarySettingsTest, CurrentNameMakesItsSurfaceCurrentWhenLoaded)
{
    surf made {};
    made.name = strdup("GROUND");
    // The surface that the insert returns is the one compared below, not the local `made`.
    surf* ground = surf_insert(&made, "GROUND");
    // The name is matched whatever its case, and `curname` then holds the surface's own spelling.
    Read("curname = ground\r\n");
    EXPECT_EQ(csrf, ground);
    EXPECT_STREQ(lf_opt.curname, "GROUND");
    Read("curname = OTHER\r\n");
    // A name that no loaded surface has leaves the root as the current surface and clears
    // `curname`.
    EXPECT_EQ(csrf, &surf_root);
    EXPECT_STREQ(lf_opt.curname, "");
}

TEST_F(LibrarySettingsTest, StartUpLoadFixesAutocyclesAndLoadsTheColourList)
{
    Put("lf.qcf", "autocycles = 0\r\ncmapfile = stdlf.cls\r\n");
    Put("stdlf.cls", "9 8 7");
    EXPECT_EQ(lf_settings_load(), 0);
    // The load turns 0 cycles into 3, which is not the default of 6.
    EXPECT_EQ(lf_opt.autocycles, 3);
    // Colours count from 1, so the three numbers of the list fill 1 to 3. Colour 4 lies past the
    // list and stands for itself.
    EXPECT_EQ(cls_colour(1), 9);
    EXPECT_EQ(cls_colour(3), 7);
    EXPECT_EQ(cls_colour(4), 4);
    Put("lf.qcf", "interval = 1\r\n");
    EXPECT_EQ(lf_settings_load(), 0);
    // Back at 6 and not the 3 from before: the load starts from the defaults, not from the values
    // in use.
    EXPECT_EQ(lf_opt.autocycles, 6);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
}

TEST_F(LibrarySettingsTest, ShippedFileReadWrittenAndReadAgainIsTheSame)
{
    const std::string shipped = Shipped("lf.qcf");
    Put("lf.qcf", shipped);
    ASSERT_EQ(lf_settings_load(), 0);
    EXPECT_EQ(lf_state.lf_config_path, Path("lf.qcf"));
    EXPECT_STREQ(lf_opt.cmapfile, "stdlf.cls");
    const std::vector<std::string> loaded = Values();
    ASSERT_EQ(loaded.size(), 116u);
    ASSERT_EQ(lf_settings_write(lf_state.lf_config_path.c_str()), 0);
    const std::string written = ReadBytes(Path("lf.qcf"));
    // Without this reset the comparison would pass even if the read did nothing.
    lf_settings_reset();
    ASSERT_EQ(lf_settings_read("lf.qcf"), 0);
    EXPECT_EQ(Values(), loaded);
    // The same bytes, but for the head line that names where it was written.
    auto withoutPath = [](std::string text) {
        // Cuts from the start of the "File:" line up to its line end, which stays, so the number
        // of lines still counts in the comparison.
        const size_t at = text.find(";  File: ");
        return at == std::string::npos ? text : text.erase(at, text.find("\r\n", at) - at);
    };
    EXPECT_EQ(withoutPath(written), withoutPath(shipped)) << "written to " << Path("lf.qcf");
    // The shipped file is the defaults with the standard colour list.
    lf_settings_reset();
    std::snprintf(lf_opt.cmapfile, sizeof lf_opt.cmapfile, "stdlf.cls");
    EXPECT_EQ(Values(), loaded);
}

TEST_F(LibrarySettingsTest, MissingFileWarnsOnceAndIsMadeFromTheDefaults)
{
    EXPECT_EQ(lf_settings_load(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text), "Unable to find lf.qcf\n\nlooking for it here:\n" + Path("lf.qcf"));
    EXPECT_EQ(Values(), defaults);
    // The path is set although the file was not there, so a later save knows where to go.
    EXPECT_EQ(lf_state.lf_config_path, Path("lf.qcf"));
    // The next start finds it, so nothing is said again.
    boxes.shown.clear();
    EXPECT_EQ(lf_settings_load(), 0);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
    EXPECT_EQ(Values(), defaults);
}

TEST_F(LibrarySettingsTest, MissingFileInAFolderThatCannotBeWrittenWarnsOnce)
{
    // Static because the lambda below captures nothing and can reach the path only this way.
    static std::string failing;
    failing = Path("lf.qcf");
    SetFileFaultHook([](const std::string& path) { return path == failing; });
    EXPECT_EQ(lf_settings_load(), 0);
    // The hook is global, so it is taken off before the checks and cannot reach into the next
    // test.
    SetFileFaultHook(nullptr);
    // Both the search for the file and its making fail, yet the user sees one box.
    EXPECT_EQ(boxes.shown.size(), 1u) << BoxTexts();
    EXPECT_EQ(Values(), defaults);
    EXPECT_FALSE(FileExists(CString(failing.c_str())));
}

TEST_F(LibrarySettingsTest, AMessageFileShortOfTheLibrarysNumbersIsNotUsed)
{
    // Every switch would be written with message 0 and read back on.
    std::string shipped = Shipped("msgfile.qlb");
    // Cuts the file just before this marker. If the marker were gone from the shipped file, find
    // would give npos, the whole file would be put here and the start would succeed.
    Put("msgfile.qlb", shipped.substr(0, shipped.find("(message 1500)")));
    Put("lf.qcf", "surfsort = No\r\n");
    CatchPrinted();
    EXPECT_EQ(lf_start(), 0);
    EXPECT_EQ(Printed(), "\nERROR: Reading messages");
    ASSERT_EQ(boxes.shown.size(), 1u) << BoxTexts();
    EXPECT_STREQ(boxes.shown[0].text, "Error: Unable to locate message file: msgfile.qlb.");
    // The short table is thrown away as a whole, including the messages that were read without
    // trouble.
    EXPECT_EQ(lf_msg_count(), 0);
    // The start stops before the settings are rewritten, so the file keeps its bytes.
    EXPECT_EQ(ReadBytes(Path("lf.qcf")), "surfsort = No\r\n");
}

TEST_F(LibrarySettingsTest, FailedRewriteSaysSoOnceAndKeepsTheOldFile)
{
    const std::string old = "interval = 2.5\r\n";
    Put("lf.qcf", old);
    ASSERT_EQ(lf_settings_load(), 0);
    // The folder bars new files and renames, while the file in it may still be open to writing. A
    // writer that opened it in place could therefore change it, which the last check would show.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Root is not held back by the folder's mode, so the write would succeed and the test would
    // prove nothing.
    if (::access(folder.c_str(), W_OK) == 0)
        GTEST_SKIP() << "the folder stays writable (running as root)";
    lf_opt.interval = 5;
    // Both saves must report the failure to their caller with 1, but the box comes up only for the
    // first.
    EXPECT_EQ(lf_settings_write(lf_state.lf_config_path.c_str()), 1);
    EXPECT_EQ(lf_settings_write(lf_state.lf_config_path.c_str()), 1);
    ASSERT_EQ(boxes.shown.size(), 1u) << BoxTexts();
    EXPECT_EQ(std::string(boxes.shown[0].text), "\r\nUnable to write the surface options file " + Path("lf.qcf") + ".");
    EXPECT_EQ(ReadBytes(Path("lf.qcf")), old);
}

TEST_F(LibrarySettingsTest, InjectedWriteFailureKeepsTheOldFile)
{
    Put("lf.qcf", "interval = 2.5\r\n");
    ASSERT_EQ(lf_settings_load(), 0);
    static std::string failing;
    failing = Path("lf.qcf");
    SetFileFaultHook([](const std::string& path) { return path == failing; });
    lf_opt.interval = 5;
    EXPECT_EQ(lf_settings_write(lf_state.lf_config_path.c_str()), 1);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(Path("lf.qcf")), "interval = 2.5\r\n");
    EXPECT_EQ(boxes.shown.size(), 1u);
    // With the hook gone the same call succeeds, so a failed save does not stop later ones.
    EXPECT_EQ(lf_settings_write(lf_state.lf_config_path.c_str()), 0);
    // Puts the interval back to its default, so the 5 checked below can only come from the file.
    lf_settings_reset();
    ASSERT_EQ(lf_settings_read("lf.qcf"), 0);
    EXPECT_EQ(lf_opt.interval, 5.0);
}

TEST_F(LibrarySettingsTest, BadFilesLeaveTheDefaults)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The long number has over a million digits and is past the range of a double, as is 1e999, so
    // both leave the default. The explicit lengths 9 and 30 carry the NUL bytes into the strings.
    const Case cases[] = {
        { "empty", "" },
        { "binary", std::string("\x00\xff\x10\x80=;\n\r\x1a", 9) + std::string(3000, '\x01') },
        { "cut mid-line", "interval" },
        { "cut after the equals sign", "interval =" },
        { "a 1 MB line", "interval = " + std::string(1 << 20, '7') + "\r\n" },
        { "a 1 MB keyword", std::string(1 << 20, 'k') + " = 5\r\n" },
        { "NUL bytes", std::string("levels\0 = 5\r\nfiltlayer = a\0b\r\n", 30) },
        { "unknown keywords", "nothing = 5\r\nwindowx = 1,2 x 3,4\r\n" },
        { "out of range", "levels = 40000\r\nautocycles = -99999999\r\ninterval = 1e999\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read(c.bytes);
        std::vector<std::string> changed = Changed();
        // The one case with a usable line: the NUL in "levels" spoils that keyword, while the
        // filter layer keeps the text before its NUL, "a". The message with front() is built only
        // on a failure, when the list is not empty.
        if (std::string(c.name) == "NUL bytes")
            EXPECT_EQ(changed, std::vector<std::string> { "filtlayer=a" });
        else
            EXPECT_TRUE(changed.empty()) << changed.front();
    }
}

// A value the library cannot take keeps the setting's default and is named,
// with its keyword and the file, in one box for the start; the lines around
// it are read.
TEST_F(LibrarySettingsTest, UnusableValuesKeepTheirDefaultsAndAreNamedInOneBox)
{
    struct Case {
        const char* line; // as the crew's file holds it
        const char* named; // keyword=value as the box names it
    };
    // 102 characters. Its value would fit a double, but a number written at this length is
    // refused.
    const std::string longNumber = "0." + std::string(100, '7');
    // What gets named depends on the setting: for scalefac only the bad part "x", for extents the
    // whole value.
    const Case cases[] = {
        { "cmethod = Spline", "cmethod=Spline" },
        { "levels = 70000", "levels=70000" },
        { "autocycles = 99999999999", "autocycles=99999999999" },
        { "curvefac = abc", "curvefac=abc" },
        { "maxside = 1.5m", "maxside=1.5m" },
        { "minelev = nan", "minelev=nan" },
        { "maxsop = maybe", "maxsop=maybe" },
        { "scalefac = 1,x,1", "scalefac=x" },
        { "extents = 0,0 x east,10", "extents=0,0 x east,10" },
    };
    // Usable lines stand first and last, so a reader that gave up at a bad line would lose
    // maxcont.
    std::string file = "interval = 2.5\r\n";
    for (const Case& c : cases)
        file += std::string(c.line) + "\r\n";
    file += "brkacc = " + longNumber + "\r\nmaxcont = 250.5\r\n";
    // The start reads the messages from this folder again, so the ones loaded at set-up are not
    // enough.
    Put("msgfile.qlb", Shipped("msgfile.qlb"));
    Put("lf.qcf", file);
    // Bad values do not stop the library from starting.
    ASSERT_EQ(lf_start(), 1);

    // Only the good lines changed anything.
    EXPECT_EQ(Changed(), (std::vector<std::string> { "interval=2.5", "maxcont=250.5" }));
    ASSERT_EQ(boxes.shown.size(), 1u) << BoxTexts();
    const std::string text = boxes.shown[0].text.c_str();
    EXPECT_NE(text.find("\"" + Path("lf.qcf") + "\""), std::string::npos) << text;
    EXPECT_TRUE(boxes.shown[0].style & MB_ICONWARNING);
    // Finds a default by its keyword. The comparison takes in the "=", so a keyword cannot match a
    // longer one that begins the same way. The "?" for an unknown keyword makes the search in the
    // box text fail.
    auto defaultOf = [this](const std::string& keyword) {
        for (const std::string& value : defaults)
            if (value.compare(0, keyword.size() + 1, keyword + "=") == 0)
                return value.substr(keyword.size() + 1);
        return std::string("?");
    };
    for (const Case& c : cases) {
        const std::string named = c.named;
        const std::string keyword = named.substr(0, named.find('='));
        EXPECT_NE(text.find("\r\n" + named + " cannot be used; " + defaultOf(keyword) + " is used in its place."),
            std::string::npos)
            << c.line << "\n"
            << text;
    }
    // The box shows at most 80 characters of a value and marks the cut with "...".
    EXPECT_NE(text.find("\r\nbrkacc=" + longNumber.substr(0, 80) + "... cannot be used; " + defaultOf("brkacc")),
        std::string::npos)
        << text;

    // A file whose every value is usable says nothing.
    boxes.shown.clear();
    Put("lf.qcf", "interval = 2.5\r\ncmethod = Grid\r\nmaxsop = No\r\nsurfsort = 0\r\n");
    ASSERT_EQ(lf_settings_load(), 0);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
}

// A text longer than its setting is cut, as before, and the crew is told
// which keyword was cut: another layer name or path is not the one meant.
TEST_F(LibrarySettingsTest, ACutTextIsNamed)
{
    Read("filtlayer = " + std::string(30, 'L') + "\r\nelevfile = " + std::string(90, 'p') + "\r\nvolunit = m3\r\n");
    EXPECT_EQ(std::string(lf_opt.filtlayer), std::string(26, 'L'));
    EXPECT_STREQ(lf_opt.volunit, "m3");
    ASSERT_EQ(boxes.shown.size(), 1u) << BoxTexts();
    const std::string text = boxes.shown[0].text.c_str();
    // The box gives the text as the file has it, 30 letters, and then the 26 that are used.
    EXPECT_NE(text.find("\r\nfiltlayer=" + std::string(30, 'L') + " cannot be used; " + std::string(26, 'L')),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nelevfile=" + std::string(80, 'p') + "... cannot be used; "), std::string::npos) << text;
    // A text that fits is not named, even when others in the same file are.
    EXPECT_EQ(text.find("volunit"), std::string::npos) << text;
}

// Another program's copy of the file: a byte order mark, CR LF, keywords in
// capitals, trailing blanks and a keyword given twice (the later line wins).
TEST_F(LibrarySettingsTest, AnotherProgramsCopyIsReadAsItsOwn)
{
    Read("\xEF\xBB\xBFinterval = 2.5  \r\nMAXSIDE = 40\t\r\nCurveFac = 0.002 \r\nmaxside = 60\r\n"
         "window = 1,2 x 3,4   \r\n");
    EXPECT_EQ(lf_opt.interval, 2.5);
    // The second maxside replaces the 40. The tab after that 40 counts as a trailing blank, since
    // no box is shown, unlike a letter as in "1.5m".
    EXPECT_EQ(lf_opt.maxside, 60.0);
    EXPECT_EQ(lf_opt.curvefac, 0.002);
    EXPECT_EQ(lf_opt.window.corner[2].x, 3.0);
    EXPECT_EQ(lf_opt.window.corner[2].y, 4.0);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
}

// The numbers a grid, a surface's scale and its limits are built from come
// back from the file as the very numbers saved: coordinates of a grid window
// in US survey feet, a feet-to-metres scale, a side length to the last bit.
TEST_F(LibrarySettingsTest, SavedNumbersReadBackExactly)
{
    // About 0.3048006, with no short decimal form, so the values made from it need all their
    // digits in the file.
    const double usFoot = 1200.0 / 3937.0;
    const double east = 500000.0 / usFoot, north = 4000000.123456789 / usFoot;
    struct Saved {
        double* value;
        double number;
    };
    // Pointers into lf_opt let the same list fill the settings and, after the reset, check them.
    // 0.1 + 0.2 is in it because it is not the double 0.3, and a shorter text would turn it into
    // that.
    const Saved saved[] = {
        { &lf_opt.scalefac[0], usFoot },
        { &lf_opt.scalefac[1], 1.0 / usFoot },
        { &lf_opt.scalefac[2], 0.9996 },
        { &lf_opt.maxside, 123.45678901234567 },
        { &lf_opt.minelev, -12.345678901234567 },
        { &lf_opt.cellsize[0], 0.1 + 0.2 },
        { &lf_opt.cellsize[1], 1e-7 / 3.0 },
        { &lf_opt.stackfac, 1e-13 },
    };
    for (const Saved& s : saved)
        *s.value = s.number;
    lf_window_set(&lf_opt.window, east, north, east + 1000.0 / usFoot, north + 1e-3);
    // Mode 1 makes the writer put out the corners; in mode 2 they would be lost behind the word
    // Max.
    lf_opt.window.mode = 1;
    // Kept as a copy, since the reset wipes the window in lf_opt.
    const lf_window window = lf_opt.window;
    ASSERT_EQ(lf_settings_write(Path("lf.qcf").c_str()), 0);
    const std::string written = ReadBytes(Path("lf.qcf"));

    lf_settings_reset();
    ASSERT_EQ(lf_settings_read("lf.qcf"), 0);
    // EXPECT_EQ on doubles is meant here: the last bit has to agree, so a comparison with a
    // tolerance would miss the point.
    for (const Saved& s : saved)
        EXPECT_EQ(*s.value, s.number) << written;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lf_opt.window.corner[i].x, window.corner[i].x) << i;
        EXPECT_EQ(lf_opt.window.corner[i].y, window.corner[i].y) << i;
    }
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
    // Numbers the library's text holds already keep that text.
    lf_opt.scalefac[0] = 0.5;
    lf_opt.scalefac[1] = 2;
    lf_opt.scalefac[2] = 1e8;
    // The three values come back exactly from their short texts, so they are not written with the
    // long row of digits the others need.
    EXPECT_EQ(WrittenLine("scalefac"), Padded("scalefac", "0.5,2.,1e+08", 1055));
}

TEST_F(LibrarySettingsTest, LibraryStart)
{
    // Without its messages the library does not start.
    EXPECT_EQ(lf_start(), 0);
    // The first box comes from the search for the message file, the second from the start itself.
    // The messages loaded at set-up do not help, because the start looks for the file again.
    ASSERT_EQ(boxes.shown.size(), 2u) << BoxTexts();
    EXPECT_STREQ(boxes.shown[1].text, "Error: Unable to locate message file: msgfile.qlb.");
    EXPECT_STREQ(boxes.shown[1].caption, "Bramblecote");

    boxes.shown.clear();
    Put("msgfile.qlb", Shipped("msgfile.qlb"));
    Put("lf.qcf", "oem = 0\r\ninterval = 3\r\n");
    EXPECT_EQ(lf_start(), 1);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
    // The start has read the settings file as well, not only the messages.
    EXPECT_EQ(lf_opt.interval, 3.0);
    EXPECT_EQ(lf_state.lf_filedia, 1);
    EXPECT_EQ(csrf, &surf_root);
    // The layer names are filled by the start, so a caller need not ask for them.
    EXPECT_STREQ(lf_state.layer_names[0], "SPE_AXES");
    EXPECT_STREQ(lf_state.layer_names[3], "SPE_LOGS");
}

} // namespace kw_library_settings_test
using namespace kw_library_settings_test;
