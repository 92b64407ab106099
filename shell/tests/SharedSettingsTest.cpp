// The shared settings file: every default written on the first run and read
// back on the second, the read rules of the keys, a file written by the
// Windows design, and files that cannot be read or written.
#include "StartupFixture.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "platform/base/FileIo.h"
#include "gnss/CGnssController.h"
#include "measure/CSetupManager.h"
#include "records/CRawFile.h"
#include "shell/KeyMap.h"
#include "stakeout/CStakeController.h"
#include "totalstation/CT2Instrument.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <thread>

namespace kw_shared_settings_test {

// Matches a whole line, ended by CR LF on both sides or standing at the very start of the file. So
// "RefMode=1" does not match "RefMode=12", and a last line without its CR LF does not count. The
// section the line stands in is not looked at.
bool Has(const std::string& file, const std::string& line)
{
    return file.find("\r\n" + line + "\r\n") != std::string::npos || file.rfind(line + "\r\n", 0) == 0;
}

TEST_F(StartupTest, FirstRunWritesEveryDefault)
{
    // LoadSettings alone has to leave a file behind: nothing here calls SaveSettings before the
    // bytes are read.
    app->LoadSettings();
    const std::string file = ReadBytes(SettingsPath());
    ASSERT_FALSE(file.empty());
    // Sections in their order.
    const size_t settings = file.find("[SETTINGS]\r\n");
    // A section that is not found gives npos, the largest size_t. Without [DXF], for example, the
    // later check that DXF comes before DISPLAY fails, so these searches need no checks of their
    // own.
    const size_t dxf = file.find("[DXF]\r\n");
    const size_t display = file.find("[DISPLAY]\r\n");
    const size_t defaults = file.find("[DEFAULTS]\r\n");
    const size_t shortcuts = file.find("[SHORTCUTS]\r\n");
    const size_t staking = file.find("[STAKING]\r\n");
    // Offset 0 means that nothing, not even a blank line or a byte order mark, precedes the first
    // section.
    EXPECT_EQ(settings, 0u);
    EXPECT_LT(settings, dxf);
    EXPECT_LT(dxf, display);
    EXPECT_LT(display, defaults);
    EXPECT_LT(defaults, shortcuts);
    EXPECT_LT(shortcuts, staking);
    const char* const lines[] = { "DataPath=", "HelpPath=", "RecentProject=", "Language=", "TraceLog=NO",
        "BluetoothOff=YES", "PrefixCode=NO", "StationFormat=1", "StationInterval=10.000000",
        "OffsetInterval=1.000000", "DefaultMeasureMode=2", "QuickMeasureMode=NO", "TraverseReciprocate=NO",
        "GPSCorrectionTimeOut=2.000000", "GPSAutoStats=NO", "GPSAutoStore=NO", "EP+Record=YES",
        "CoordinateOrder=1", "AlphaNumericIds=NO", "MultisetInstructions=YES", "PointIDRangeMin=1",
        "PointIDRangeMax=999999", "PromptNewDesc=YES", "TimeStamp=NO", "StartTips=1", "ViewDebug=NO",
        "T2Test(seconds)=-1.000000", "DXFExportPoints=YES", "DXFExportLines=YES", "DXFExportContours=YES",
        "DXFExportID=NO", "DXFExportDesc=NO", "DXFExportNote=NO", "DXFExportElev=NO",
        "DXFExportIDLayer=PNT_ID", "DXFExportDescLayer=PNT_DESC", "DXFExportNoteLayer=PNT_NOTE",
        "DXFExportElevLayer=PNT_ELEV", "DXFExportTextHgt=0.200000", "DisplayTheme=0", "WhiteBackground=YES",
        "MonoDisplay=NO", "ViewRes=256", "CoordinatesOriented=0.000000", "HUDFontSize=13",
        "ObservationFontSize=11", "LargeFont=NO", "MenuShortcuts=NO", "InstControls=YES", "SIPType=1",
        "MapToolbar=YES", "ExtendedEditEnable=3", "FullScreen=YES", "SurfaceColours=YES",
        "SurfacePreserveTIN=YES", "LabelID=YES", "LabelDesc=NO", "LabelElev=NO", "LabelLOD=YES",
        "DefaultAutomap=", "DefaultLengthUnit=1", "DefaultLengthPrec=3", "DefaultAngleUnit=8",
        "DefaultAnglePrec=0", "DefaultDirection=0", "DefaultCorr=NO", "DefaultScale=1.000000", "OcID=1",
        "OcDesc=", "OcX=100.000000", "OcY=100.000000", "OcZ=100.000000", "BsID=", "BsDesc=", "DatumHorz=",
        "DatumVert=", "GeoCalcHorz1=", "GeoCalcHorz2=", "GeoCalcVert1=", "GeoCalcVert2=",
        "ShortcutsDisable=NO", "UserButton=24", "MeasPnt=0x0D", "MapLayers=0x08", "Joystick=0x00",
        "RefMode=1", "AddToId=", "Tolerance=0.030000", "CutSlope=0.000000", "FillSlope=0.000000", "RefPnt=",
        "Turn3D=NO", "RoboticMode=YES", "LineMode=0" };
    // The lines are checked for presence, not for their order or section. The failing line is
    // printed, since the loop gives each of them the same source position.
    for (const char* line : lines)
        EXPECT_TRUE(Has(file, line)) << line;
    // Legacy keys are read, never written; the lock word stays out.
    EXPECT_EQ(file.find("\r\nCut="), std::string::npos);
    EXPECT_EQ(file.find("\r\nFill="), std::string::npos);
    // Searches the whole file rather than one key, so the word would be found under whatever name
    // it was written.
    EXPECT_EQ(file.find("dorvat"), std::string::npos);
    // Only the owner may read it (receiver profiles hold passwords).
    struct stat st { };
    ASSERT_EQ(::stat(SettingsPath().c_str(), &st), 0);
    // The mask 077 takes the permission bits of group and others. Mode 0600 gives 0 and passes;
    // 0644 leaves 044 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// Sets options through the objects that own them (units, key map, staking, setups, raw file,
// instrument, GNSS, DXF export), saves once, and reads them with a second application object. The
// values differ from the first-run defaults, such as RefMode 4 against 1 and ViewRes 1024 against
// 256, so a key lost on the way shows up as its default.
TEST_F(StartupTest, SecondRunReadsBackWhatTheFirstSaved)
{
    app->LoadSettings();
    app->SetDataPath("/data/projects/");
    app->SetRecentProject("Job 7");
    app->SetStakeRefMode(4);
    app->SetTurn3D(1);
    app->SetCutSlope(1.5);
    app->SetViewRes(1024);
    // The arguments are ID, description, elevation and level of detail, as the reads below show.
    // The defaults are YES, NO, NO, YES, so each of the four is turned round here.
    app->SetPointLabelSettings(0, 1, 1, 0);
    app->SetStartTips(-1);
    // The argument 1 addresses the unit that GetLengthUnit(1) reads back below. OptionAccessors
    // passes 0 instead, to change the unit in use.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 1);
    // The entry is changed in place through its pointer, with no setter called, so saving has to
    // take the key from the map itself.
    app->GetKeyMap()->GetEntry(0)->key = 0x41;
    app->GetStakeController()->SetStationInterval(25.0);
    app->GetSetupManager()->SetDefaultMeasureMode(1);
    app->GetRawFile()->SetTimeStamp(1);
    app->GetInstrument()->SetDefaultCorrections(1);
    app->GetGnssController()->SetAutoStartStore(1);
    app->GetDxfExportOptions().noteLayer = "NOTES";
    app->SaveSettings();

    // The second object shares nothing but the folder with the first, so what it returns has come
    // through the file and not from memory.
    RecordingApp second;
    second.SetAppDirectory(appFolder.c_str());
    second.LoadSettings();
    EXPECT_EQ(std::string(second.GetDataPath()), "/data/projects/");
    EXPECT_EQ(std::string(second.GetRecentProject()), "Job 7");
    EXPECT_EQ(second.GetStakeRefMode(), 4);
    EXPECT_EQ(second.GetTurn3D(), 1);
    EXPECT_DOUBLE_EQ(second.GetCutSlope(), 1.5);
    EXPECT_EQ(second.GetViewRes(), 1024);
    PointLabelSettings labels {};
    second.GetPointLabelSettings(&labels);
    EXPECT_EQ(labels.showId, 0);
    EXPECT_EQ(labels.showDescription, 1);
    EXPECT_EQ(labels.showElevation, 1);
    EXPECT_EQ(labels.levelOfDetail, 0);
    EXPECT_EQ(second.GetStartTips(), -1);
    EXPECT_EQ(second.GetUnitsSettings()->GetLengthUnit(1), CUnitsSettings::kUnitFoot);
    EXPECT_EQ(second.GetKeyMap()->GetEntry(0)->key, 0x41);
    EXPECT_DOUBLE_EQ(second.GetStakeController()->GetStationInterval(), 25.0);
    EXPECT_EQ(second.GetSetupManager()->GetDefaultMeasureMode(), 1);
    EXPECT_EQ(second.GetRawFile()->GetTimeStamp(), 1);
    EXPECT_EQ(second.GetInstrument()->GetDefaultCorrections(), 1);
    EXPECT_EQ(second.GetGnssController()->GetAutoStartStore(), 1);
    EXPECT_EQ(std::string(second.GetDxfExportOptions().noteLayer), "NOTES");
    // An ordinary load, save and load must not show the user any message.
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
}

TEST_F(StartupTest, ReadRulesOfTheKeys)
{
    // Each case is a raw settings file holding just the keys in question, with a check that runs
    // on an application that has loaded it.
    struct Case {
        const char* name;
        const char* file;
        std::function<void(RecordingApp&)> check;
    };
    const Case cases[] = {
        { "empty STAKING section", "[STAKING]\r\n",
            [](RecordingApp& a) {
                // A file that is there but lacks the keys does not give the first-run values:
                // RefMode reads as 0 where the first run writes 1, and Turn3D as on where the
                // first run writes NO. Whoever changes one set of defaults must not assume that
                // the other follows.
                EXPECT_EQ(a.GetStakeRefMode(), 0);
                EXPECT_EQ(a.GetStakeLineMode(), 0);
                EXPECT_TRUE(a.GetStakeAddToId().IsEmpty());
                EXPECT_TRUE(a.GetStakeRefPoint().IsEmpty());
                EXPECT_EQ(a.GetTurn3D(), 1);
                EXPECT_EQ(a.GetRoboticStaking(), 1);
            } },
        { "range minimum 0 keeps 1", "[SETTINGS]\r\nPointIDRangeMin=0\r\nPointIDRangeMax=1\r\n",
            [](RecordingApp& a) {
                // The minimum 0 is refused and stays 1. The maximum 1 from the file would then
                // equal the minimum, and it comes back as 2, so the range keeps its upper end
                // above its lower one.
                EXPECT_EQ(a.GetPointIdRangeMin(), 1);
                EXPECT_EQ(a.GetPointIdRangeMax(), 2);
            } },
        { "range minimum -5 becomes 1", "[SETTINGS]\r\nPointIDRangeMin=-5\r\n",
            [](RecordingApp& a) { EXPECT_EQ(a.GetPointIdRangeMin(), 1); } },
        { "view resolution capped", "[DISPLAY]\r\nViewRes=10000\r\n",
            [](RecordingApp& a) { EXPECT_EQ(a.GetViewRes(), 4096); } },
        { "view resolution 0 keeps 256", "[DISPLAY]\r\nViewRes=0\r\n",
            [](RecordingApp& a) { EXPECT_EQ(a.GetViewRes(), 256); } },
        { "CutSlope wins over Cut", "[STAKING]\r\nCut=2.0\r\nCutSlope=3.0\r\nFill=4.0\r\n",
            [](RecordingApp& a) {
                // CutSlope is taken although Cut stands before it in the file with another value,
                // 2.0. Fill has no newer key beside it here, so its 4.0 is used as the fill slope.
                EXPECT_DOUBLE_EQ(a.GetCutSlope(), 3.0);
                EXPECT_DOUBLE_EQ(a.GetFillSlope(), 4.0);
            } },
        { "automap keeps its file name", "[DEFAULTS]\r\nDefaultAutomap=C:\\Kestrelwick\\Codes.csv\r\n",
            [](RecordingApp& a) { EXPECT_EQ(std::string(a.GetDefaultAutomap()), "Codes.csv"); } },
        { "DataDir stands in for DataPath", "[SETTINGS]\r\nDataPath=\r\nDataDir=/srv/jobs\r\n",
            [](RecordingApp& a) { EXPECT_EQ(std::string(a.GetDataPath()), "/srv/jobs/"); } },
        { "switch words", "[SETTINGS]\r\nTraceLog=on\r\nAlphaNumericIds=True\r\nPromptNewDesc=1\r\n",
            [](RecordingApp& a) {
                // The words "on" and "True" switch an option on, whatever their case. The digit 1
                // is not such a word: PromptNewDesc, which the first run writes as YES, reads as
                // off.
                EXPECT_EQ(a.GetTraceLog(), 1);
                EXPECT_EQ(a.GetAlphanumericIds(), 1);
                EXPECT_EQ(a.GetPromptNewDesc(), 0);
            } },
        { "black background", "[DISPLAY]\r\nWhiteBackground=NO\r\n",
            [](RecordingApp& a) {
                // One key decides both colours: with the white background off, the background
                // becomes 0 and the foreground changes along with it.
                EXPECT_EQ(a.GetMapBackgroundColor(), 0);
                EXPECT_EQ(a.GetForegroundColor(), 255);
            } },
        { "shortcut key from the last two digits", "[SHORTCUTS]\r\nSideshot(Auto)=0x4C\r\nUserButton=0\r\n",
            [](RecordingApp& a) {
                // The value is read as hexadecimal, so "0x4C" gives the key code 0x4C. The
                // brackets in the key name "Sideshot(Auto)" must survive the parsing. A user
                // button of 0 is not accepted and leaves 24, the value the first run writes.
                EXPECT_EQ(a.GetKeyMap()->GetEntry(1)->key, 0x4C);
                EXPECT_EQ(a.GetKeyMap()->GetUserButtonFunction(), 24);
            } },
        { "long point ID cut to the record", "[DEFAULTS]\r\nOcID=123456789012345678901234567890123456\r\n",
            [](RecordingApp& a) {
                // The file gives 36 characters and the record keeps the first 32, so the last
                // four, "3456", are dropped without a message.
                EXPECT_EQ(std::string(a.GetDefaultOccupiedPoint()->id), "12345678901234567890123456789012");
            } },
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, because the checks inside the lambdas know
        // nothing of the loop.
        SCOPED_TRACE(c.name);
        WriteBytes(SettingsPath(), c.file);
        // A new application for each case: a key that is missing from one file must not show the
        // value left by the file before.
        RecordingApp reader;
        reader.SetAppDirectory(appFolder.c_str());
        reader.LoadSettings();
        c.check(reader);
    }
    // Values out of range, odd words and overlong text are corrected silently; none of the cases
    // may open a message box.
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
}

// Follows the legacy key through a whole cycle: Cut is read as the cut slope, saved under the
// newer name, and read from there by a second application. 2.5 is written with six decimals, as
// "CutSlope=2.500000".
TEST_F(StartupTest, OnlyCutIsWrittenBackAsCutSlope)
{
    WriteBytes(SettingsPath(), "[STAKING]\r\nCut=2.5\r\n");
    app->LoadSettings();
    app->SaveSettings();
    RecordingApp second;
    second.SetAppDirectory(appFolder.c_str());
    second.LoadSettings();
    EXPECT_DOUBLE_EQ(second.GetCutSlope(), 2.5);
    EXPECT_TRUE(Has(ReadBytes(SettingsPath()), "CutSlope=2.500000"));
}

// A file as the Windows design writes it: upper-case name, CR LF, backslash
// paths, a total-station profile section and a key of a later version.
TEST_F(StartupTest, FileOfTheWindowsDesignRoundTrips)
{
    const std::string windows = "[SETTINGS]\r\n"
                                "DataPath=C:\\KW Projects\r\n"
                                "HelpPath=C:\\Program Files\\Kestrelwick\\Help\\\r\n"
                                "RecentProject=Bridge\r\n"
                                "StartTips=4\r\n"
                                "FutureOption=42\r\n"
                                "\r\n"
                                "[TS_PROFILE_Leica TPS1200]\r\n"
                                "Baud=19200\r\n"
                                "Parity=NONE\r\n"
                                "\r\n"
                                "[STAKING]\r\n"
                                "RefMode=6\r\n"
                                "Tolerance=0.050000\r\n"
                                "\r\n";
    // Differs from the name looked for below, Bramcot.ini, in its case alone. Where file names are
    // case-sensitive, the application has to match the name without regard to case to find this
    // file.
    const std::string upper = appFolder + "/BRAMCOT.INI";
    WriteBytes(upper, windows);
    app->LoadSettings();
    // The drive letter is dropped, backslashes become slashes and a closing slash is added: "C:\KW
    // Projects" turns into "/KW Projects/".
    EXPECT_EQ(std::string(app->GetDataPath()), "/KW Projects/");
    // This path already ends in a backslash, which becomes the one closing slash; a second is not
    // added.
    EXPECT_EQ(std::string(app->GetHelpPath()), "/Program Files/Kestrelwick/Help/");
    EXPECT_EQ(std::string(app->GetRecentProject()), "Bridge");
    EXPECT_EQ(app->GetStartTips(), 4);
    EXPECT_EQ(app->GetStakeRefMode(), 6);
    // One key is changed, from 6 to 2. The other keys and sections checked below have to come
    // through the rewrite with their values.
    app->SetStakeRefMode(2);
    app->SaveSettings();
    // The same file is rewritten, not a second one made.
    EXPECT_FALSE(FileExists((appFolder + "/Bramcot.ini").c_str()));
    const std::string file = ReadBytes(upper);
    // The profile section is searched as one block, so its lines must stay together, in their
    // order, with nothing put between them.
    EXPECT_NE(file.find("[TS_PROFILE_Leica TPS1200]\r\nBaud=19200\r\nParity=NONE\r\n"), std::string::npos);
    // A key the application does not know is kept even inside [SETTINGS], a section that the
    // application writes itself.
    EXPECT_TRUE(Has(file, "FutureOption=42"));
    EXPECT_TRUE(Has(file, "RefMode=2"));
    EXPECT_TRUE(Has(file, "Tolerance=0.050000"));
    EXPECT_TRUE(Has(file, "RecentProject=Bridge"));
    // The path is saved in its converted form, not in the drive-letter form it was read in.
    EXPECT_TRUE(Has(file, "DataPath=/KW Projects/"));
    // Every line ends in CR LF.
    for (size_t p = file.find('\n'); p != std::string::npos; p = file.find('\n', p + 1))
        EXPECT_EQ(file[p - 1], '\r');
}

TEST_F(StartupTest, BadFilesStartWithDefaultsSayItOnceAndStayWhole)
{
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because the binary case holds NUL bytes that would
        // end a C string.
        std::string content;
        bool readable; // what could be read was taken
    };
    // The binary case needs its length spelled out, or the string would stop at the first NUL. It
    // is 12 bytes for the section line, 13 for the StartTips line and 4 for the bytes after them,
    // 29 in all. The count must be changed along with the literal.
    const Case cases[] = {
        { "binary", std::string("[SETTINGS]\r\nStartTips=7\r\n\0\0\x01\xff", 29), false },
        { "truncated in a line", "[SETTINGS]\r\nStartTips=7\r\nRecentProject=Brid", true },
        { "empty", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of boxes belongs to the fixture and outlives the pass, so it is emptied to keep
        // the counts below to one case.
        boxes->boxes.clear();
        WriteBytes(SettingsPath(), c.content);
        RecordingApp reader;
        reader.SetAppDirectory(appFolder.c_str());
        reader.LoadSettings();
        // Saved twice in a row, so that a message repeated on each refused save would be counted.
        reader.SaveSettings();
        reader.SaveSettings();
        const std::string after = ReadBytes(SettingsPath());
        if (!c.readable) {
            // The StartTips=7 line stands intact before the binary bytes, yet the default 1 is in
            // force: such a file is turned down as a whole, not read up to the damage.
            EXPECT_EQ(reader.GetStartTips(), 1);
            // One message for what could not be read, one for the saves
            // that were refused; the file is as it was.
            EXPECT_EQ(boxes->boxes.size(), 2u) << BoxTexts();
            EXPECT_TRUE(after == c.content);
        } else {
            EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
            // Holds for the empty file too, which counts as readable and is filled by the save.
            EXPECT_NE(after.find("StartTips="), std::string::npos);
            if (!c.content.empty()) {
                EXPECT_EQ(reader.GetStartTips(), 7);
                // The last line ends at the end of the file without a CR LF, and its value is
                // taken as far as it goes.
                EXPECT_EQ(std::string(reader.GetRecentProject()), "Brid");
            }
        }
    }
}

TEST_F(StartupTest, ReadOnlyFolderKeepsTheOldFileAndSavesInTheUserConfigurationFolder)
{
    // The superuser is not bound by permission bits, so mode 0555 would stop nothing and the old
    // file would be rewritten.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    const std::string old = "[SETTINGS]\r\nStartTips=3\r\nDataPath=/srv/survey/\r\n[MINE]\r\nKept=1\r\n";
    WriteBytes(SettingsPath(), old);
    // Mode 0555 lets files in the folder be opened but none be created, renamed or removed there.
    // The mode of the settings file itself is not touched. The folder is made writable again right
    // after the save, ahead of the checks.
    ASSERT_EQ(::chmod(appFolder.c_str(), 0555), 0);
    app->LoadSettings();
    EXPECT_EQ(app->GetStartTips(), 3);
    EXPECT_EQ(std::string(app->GetDataPath()), "/srv/survey/");
    app->SetStartTips(5);
    app->SaveSettings();
    ::chmod(appFolder.c_str(), 0755);
    // The original has to stay the same byte for byte, even though the save went through
    // elsewhere.
    EXPECT_EQ(ReadBytes(SettingsPath()), old);
    const std::string mine = ReadBytes(root + "/xdg-config/Kestrelwick/Bramcot.ini");
    EXPECT_TRUE(Has(mine, "StartTips=5"));
    EXPECT_TRUE(Has(mine, "DataPath=/srv/survey/"));
    // The new file is a full copy and not just the changed key: the section [MINE], which belongs
    // to someone else, has come along from the program folder.
    EXPECT_TRUE(Has(mine, "Kept=1"));
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
}

// A full disk: every write of the file fails.
TEST_F(StartupTest, FailedWriteKeepsTheOldFileAndSaysSoOnce)
{
    const std::string old = "[SETTINGS]\r\nStartTips=3\r\n";
    WriteBytes(SettingsPath(), old);
    app->LoadSettings();
    // Set after the load, so that StartTips=3 is read normally and the saves alone meet the fault.
    SetFileFaultHook([](const std::string&) { return true; });
    app->SetStartTips(5);
    app->SaveSettings();
    app->SaveSettings();
    // The hook is not tied to this application object, so it has to be taken out again before
    // anything else wants to write.
    SetFileFaultHook(nullptr);
    // A failed save must not have emptied or shortened the file: it still holds the old text in
    // full.
    EXPECT_EQ(ReadBytes(SettingsPath()), old);
    // Two saves failed, and one box was shown.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_NE(std::string(boxes->boxes[0].text).find("could not be written"), std::string::npos);
    // Once the disk has room the next save writes.
    app->SaveSettings();
    // The value 5 stayed in memory through both failures, so the later save needs no new
    // SetStartTips.
    EXPECT_TRUE(Has(ReadBytes(SettingsPath()), "StartTips=5"));
}

// The file made unreadable after it was read (a folder put in its place, its
// read permission taken away): a save leaves it as it is rather than write
// it anew without the keys of other programs, and says why once; with the
// file readable again the next save keeps those keys.
TEST_F(StartupTest, AFileMadeUnreadableAfterItWasReadIsLeftAsItIs)
{
    const std::string old = "[SETTINGS]\r\nStartTips=3\r\n[MINE]\r\nKept=1\r\n";
    for (const bool folderInItsPlace : { true, false }) {
        SCOPED_TRACE(folderInItsPlace ? "a folder in its place" : "no read permission");
        // Skips the permission pass alone; a folder in place of the file cannot be read as a file
        // by the superuser either.
        if (!folderInItsPlace && ::geteuid() == 0)
            continue; // the superuser reads it all the same
        // Clears the path whatever stands there, file or folder, and does not mind if there is
        // nothing.
        std::filesystem::remove_all(SettingsPath());
        WriteBytes(SettingsPath(), old);
        RecordingApp reader;
        reader.SetAppDirectory(appFolder.c_str());
        reader.LoadSettings();
        ASSERT_EQ(reader.GetStartTips(), 3);
        if (folderInItsPlace) {
            std::filesystem::remove(SettingsPath());
            std::filesystem::create_directory(SettingsPath());
        } else {
            // Mode 0200 still allows writing. The refusal therefore has to come from the failed
            // read, not from a write that would have failed anyway.
            ASSERT_EQ(::chmod(SettingsPath().c_str(), 0200), 0);
        }
        boxes->boxes.clear();
        reader.SetStartTips(5);
        // The return value reports the refusal each time, while the message is shown for the first
        // one alone.
        EXPECT_FALSE(reader.SaveSettings());
        EXPECT_FALSE(reader.SaveSettings());
        ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
        // The bracket holds the system's own text for the error, so the two passes expect
        // different reasons within the same sentence.
        EXPECT_NE(std::string(boxes->boxes[0].text)
                      .find(std::string(" cannot be read (")
                          + (folderInItsPlace ? "Is a directory" : "Permission denied")
                          + "), so it is left as it is"),
            std::string::npos)
            << BoxTexts();
        if (folderInItsPlace) {
            // The folder must still be there: the save may not have removed it to put a file in
            // its place.
            EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
            std::filesystem::remove(SettingsPath());
            WriteBytes(SettingsPath(), old);
        } else {
            ::chmod(SettingsPath().c_str(), 0644);
            EXPECT_EQ(ReadBytes(SettingsPath()), old);
        }
        // The same application recovers without loading again: the 5 set before the refusals is
        // written, and Kept=1 from the file stands beside it.
        EXPECT_TRUE(reader.SaveSettings()) << BoxTexts();
        const std::string saved = ReadBytes(SettingsPath());
        EXPECT_TRUE(Has(saved, "StartTips=5"));
        EXPECT_TRUE(Has(saved, "Kept=1"));
    }
}

TEST_F(StartupTest, MissingFileInAReadOnlyFolderStartsWithDefaultsInTheUserConfigurationFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    ASSERT_EQ(::chmod(appFolder.c_str(), 0555), 0);
    app->LoadSettings();
    ::chmod(appFolder.c_str(), 0755);
    // The first-run default 1 and not the 0 that a file with an empty [STAKING] section gives, so
    // this counts as a first run although the program folder could not take the file.
    EXPECT_EQ(app->GetStakeRefMode(), 1);
    EXPECT_FALSE(FileExists(SettingsPath().c_str()));
    // Loading alone makes the file in the user's folder; no SaveSettings is called here.
    EXPECT_TRUE(FileExists((root + "/xdg-config/Kestrelwick/Bramcot.ini").c_str()));
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
}

// A program folder that cannot be written (here: one that is gone, which
// even the superuser cannot write into) keeps the settings in the user's
// configuration folder, made on the first save, and reads them back.
TEST_F(StartupTest, AProgramFolderThatCannotBeWrittenKeepsTheSettingsInTheUserConfigurationFolder)
{
    app->SetAppDirectory((root + "/gone").c_str());
    app->LoadSettings();
    app->SetStartTips(6);
    app->SetRecentProject("Brid");
    app->SaveSettings();
    const std::string mine = root + "/xdg-config/Kestrelwick/Bramcot.ini";
    EXPECT_TRUE(Has(ReadBytes(mine), "StartTips=6"));
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
    RecordingApp reader;
    reader.SetAppDirectory((root + "/gone").c_str());
    // The path already points into the user's folder before LoadSettings runs, so choosing the
    // place does not depend on a load.
    EXPECT_EQ(std::string(reader.GetSettingsFilePath()), mine);
    reader.LoadSettings();
    EXPECT_EQ(reader.GetStartTips(), 6);
    EXPECT_EQ(std::string(reader.GetRecentProject()), "Brid");
}

// Saves from a receiver thread and the user-interface thread never mix
// their sections: every file written is whole.
TEST_F(StartupTest, SavesFromTwoThreadsAreSerialised)
{
    app->LoadSettings();
    std::thread other([this] {
        for (int i = 0; i < 50; ++i) {
            // The cogo_ini calls take no handle and work on one shared current file, so the lock
            // has to cover the whole sequence from set_file to free. It is taken anew on each turn
            // of the loop, which lets the other thread in between.
            std::lock_guard<std::recursive_mutex> guard(app->GetSettingsLock());
            cogo_ini_set_file((appFolder + "/profile.ini").c_str());
            cogo_ini_set("GNSS", "Port", "COM1");
            cogo_ini_open_write();
            cogo_ini_write_all();
            cogo_ini_close();
            cogo_ini_free();
        }
    });
    // No lock is taken here: SaveSettings has to hold the same one itself for the two threads to
    // keep apart.
    for (int i = 0; i < 50; ++i)
        app->SaveSettings();
    // The files are read after the thread has ended, since a read during its loop could meet a
    // half-written profile.
    other.join();
    const std::string file = ReadBytes(SettingsPath());
    EXPECT_EQ(file.find("[GNSS]"), std::string::npos);
    EXPECT_TRUE(Has(file, "RefMode=1"));
    // Compared in full, so that a single settings key strayed into the profile would fail the
    // check. A section is closed by a blank line, hence the second CR LF.
    EXPECT_EQ(ReadBytes(appFolder + "/profile.ini"), "[GNSS]\r\nPort=COM1\r\n\r\n");
}

TEST_F(StartupTest, OptionAccessors)
{
    // The tolerance is kept in metres and given in the current unit.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    // Given in feet: 0.1 ft times 0.3048 is 0.03048 m, the value read after switching to metres.
    // Back in feet it is 0.1 again, so changing the unit converts the answer and leaves the stored
    // length alone.
    app->SetStakeTolerance(0.1);
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
    EXPECT_NEAR(app->GetStakeTolerance(), 0.03048, 1e-12);
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    EXPECT_NEAR(app->GetStakeTolerance(), 0.1, 1e-12);
    // No map view: the angle is only stored.
    app->SetCoordinatesOriented(180.0);
    EXPECT_DOUBLE_EQ(app->GetCoordinatesOriented(), 180.0);
    app->SetStartTips(-1);
    // The value -1, which turns the tips off, is kept as it is and not raised to a valid tip
    // number.
    EXPECT_EQ(app->GetStartTips(), -1);
}

} // namespace kw_shared_settings_test
using namespace kw_shared_settings_test;
