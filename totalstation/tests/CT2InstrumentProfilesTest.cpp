// Profiles through the shared settings file: a full round trip, the two
// older layouts, gaps in the numbering, "Sample" for an empty list, junk
// lines and overlong texts.
#include "T2TestSupport.h"

#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>

using namespace t2test;

namespace kw_ct2_instrument_profiles_test {

// Each test gets its own folder and app, so no settings file carries over from one test to the
// next. Instruments are locals of the tests rather than members, so they are destroyed before the
// app and the folder.
class T2Profiles : public ::testing::Test {
protected:
    // Type 2 is set before each test, and later checks compare against it. A test that needs
    // another type sets it again before loading.
    void SetUp() override
    {
        SetApplicationFolder(folder.Path().c_str());
        AttachResourceTable();
        app.SetInstrumentType(2);
    }
    std::string IniPath() const { return folder.Path() + "/Bramcot.ini"; }
    void WriteIni(const std::string& text)
    {
        // Binary mode keeps the \r\n of the test texts as written. Opening truncates the old file,
        // so a test may call this several times, and the stream is closed on return, before a load
        // opens the file.
        std::ofstream out(IniPath(), std::ios::binary);
        out << text;
    }
    std::string ReadIni() const
    {
        // A file that cannot be opened gives an empty string, not an error. A check that some text
        // is absent would then pass by itself, so the tests pair it with a check that some text is
        // present.
        std::ifstream in(IniPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Saves as the settings writer does: what the file holds is kept, the
    // profiles go in, and the file is written anew, private.
    void Save(CT2Instrument& instrument)
    {
        // These calls take no handle, so their state is shared by the whole process. It is freed
        // first so that entries of an earlier save cannot get into this one.
        cogo_ini_free();
        cogo_ini_set_file(IniPath().c_str());
        // A missing file is no failure here: the load is skipped and the new file starts from the
        // profiles alone, as in the test that saves an empty list without writing a file first.
        if (cogo_ini_open_read()) {
            cogo_ini_load_all();
            cogo_ini_close();
        }
        // This has to stand between the load and the write. The profiles go in over the entries
        // just loaded, and sections such as [SETTINGS] reach the new file because they were loaded
        // before.
        instrument.SaveProfiles();
        // A failed ASSERT in a helper leaves the helper, not the test, so the caller goes on with
        // its own checks. The free at the end is then skipped, and the one at the start of the
        // next save makes up for it.
        ASSERT_EQ(cogo_ini_open_write(1), 1);
        ASSERT_EQ(cogo_ini_write_all(), 1);
        ASSERT_EQ(cogo_ini_close(), 1);
        cogo_ini_free();
    }

    // Loads as start-up does; a file the program wrote, or one of the
    // older layouts, holds nothing it cannot use.
    void LoadClean(CT2Instrument& instrument)
    {
        // The check object is new for each load, so messages do not add up over several loads.
        // Tests that expect a complaint make their own check and call LoadProfiles directly.
        CSettingsFileCheck check(IniPath().c_str());
        instrument.LoadProfiles(check);
        EXPECT_TRUE(check.IsClean()) << check.Text();
    }

    TempFolder folder;
    CKestrelwickApp app;
};

// The seed makes the records differ, so mixed-up profiles show. Filled(1) has ports 4 and 5, a
// foresight offset of -0.0175 and apply 1; Filled(2) has ports 5 and 6, -0.035 and apply 0.
T2Profile Filled(int seed)
{
    T2Profile p {};
    std::snprintf(p.Profile, sizeof p.Profile, "Crew %d", seed);
    p.MakeAndModel = seed == 1 ? 0x20001 : 0x40001;
    for (int k = 0; k < 2; ++k) {
        T2PortSettings& port = p.Ports[k];
        port.port = 3 + k + seed;
        port.baud = 19200;
        port.dataBits = 7;
        port.stopBits = 2;
        // Port 0 gets parity 2 and port 1 gets parity 1. With the port numbers, names and
        // parameters also differing by k, settings read into the wrong port fail the comparison.
        port.parity = 2 - k;
        std::snprintf(port.BluetoothName, sizeof port.BluetoothName, "TS-%d-%d", seed, k);
        std::snprintf(port.BluetoothAddress, sizeof port.BluetoothAddress, "00:11:22:33:44:%02d", seed);
        std::snprintf(port.BluetoothPIN, sizeof port.BluetoothPIN, "%04d", 1000 + seed);
        std::snprintf(port.BluetoothParameter, sizeof port.BluetoothParameter, "param %d", k);
    }
    p.PrismOffsetFS = -0.0175 * seed;
    p.PrismOffsetBS = 0.03;
    p.PrismOffsetRL = 0.125;
    p.PrismOffsetApply = seed % 2;
    p.TargetHeightIR = 1.5;
    p.TargetHeightRL = 0.25;
    p.TargetHeightTemp = 2.125;
    p.EDMMode = 3;
    p.EDMTimeOut = 12;
    p.EDMDistMin = 0.5;
    p.EDMDistMax = 2500.75;
    p.EDMDistStdDev = 0.005;
    p.ToleranceHorzAngle = 12.5;
    p.ToleranceVertAngle = 15.0;
    p.ToleranceDistance = 0.02;
    // These two are filled by member position, not by name. A member inserted in the middle of
    // either struct shifts the numbers, and the round trip may not notice, because both sides of
    // the comparison come from this function.
    p.Search = { 4096, 45.0, 20.0, 10.5, 88.25, 1 };
    p.Radio = { 2, 7, 3, 4 };
    p.EGLLevel = 2;
    p.UserAtInstrument = 0;
    return p;
}

// Field by field: the record has padding between its ints and doubles, and
// the bytes after a text's terminator are not part of the profile, so the
// raw bytes of two equal profiles need not match.
void ExpectSame(const T2Profile& a, const T2Profile& b)
{
    SCOPED_TRACE(std::string(a.Profile) + " / " + b.Profile);
    EXPECT_STREQ(a.Profile, b.Profile);
    EXPECT_EQ(a.MakeAndModel, b.MakeAndModel);
    for (int k = 0; k < 2; ++k) {
        const T2PortSettings& x = a.Ports[k];
        const T2PortSettings& y = b.Ports[k];
        EXPECT_EQ(std::tie(x.port, x.baud, x.dataBits, x.stopBits, x.parity),
                  std::tie(y.port, y.baud, y.dataBits, y.stopBits, y.parity)) << "port " << k;
        // Texts are compared on their own, not in the tuple above: a tuple of char arrays would
        // compare their addresses, which differ between two records.
        EXPECT_STREQ(x.BluetoothName, y.BluetoothName);
        EXPECT_STREQ(x.BluetoothAddress, y.BluetoothAddress);
        EXPECT_STREQ(x.BluetoothPIN, y.BluetoothPIN);
        EXPECT_STREQ(x.BluetoothParameter, y.BluetoothParameter);
    }
    // The doubles are compared with ==, without a tolerance. The test for exact read-back at the
    // end depends on this, so a looser comparison here would empty that test of its meaning.
    EXPECT_EQ(std::tie(a.PrismOffsetFS, a.PrismOffsetBS, a.PrismOffsetRL, a.PrismOffsetApply),
              std::tie(b.PrismOffsetFS, b.PrismOffsetBS, b.PrismOffsetRL, b.PrismOffsetApply));
    EXPECT_EQ(std::tie(a.TargetHeightIR, a.TargetHeightRL, a.TargetHeightTemp),
              std::tie(b.TargetHeightIR, b.TargetHeightRL, b.TargetHeightTemp));
    EXPECT_EQ(std::tie(a.EDMMode, a.EDMTimeOut, a.EDMDistMin, a.EDMDistMax, a.EDMDistStdDev),
              std::tie(b.EDMMode, b.EDMTimeOut, b.EDMDistMin, b.EDMDistMax, b.EDMDistStdDev));
    EXPECT_EQ(std::tie(a.ToleranceHorzAngle, a.ToleranceVertAngle, a.ToleranceDistance),
              std::tie(b.ToleranceHorzAngle, b.ToleranceVertAngle, b.ToleranceDistance));
    const T2SearchSettings& s = a.Search;
    const T2SearchSettings& t = b.Search;
    EXPECT_EQ(std::tie(s.SearchMode, s.SearchRangeHorz, s.SearchRangeVert, s.SearchCenterHorz, s.SearchCenterVert,
                  s.SearchAuto),
              std::tie(t.SearchMode, t.SearchRangeHorz, t.SearchRangeVert, t.SearchCenterHorz, t.SearchCenterVert,
                  t.SearchAuto));
    EXPECT_EQ(std::tie(a.Radio.RadioConnection, a.Radio.RadioChannel, a.Radio.RadioAddressStation,
                  a.Radio.RadioAddressRemote),
              std::tie(b.Radio.RadioConnection, b.Radio.RadioChannel, b.Radio.RadioAddressStation,
                  b.Radio.RadioAddressRemote));
    EXPECT_EQ(std::tie(a.EGLLevel, a.UserAtInstrument), std::tie(b.EGLLevel, b.UserAtInstrument));
}

TEST_F(T2Profiles, RoundTripThroughThePrivateSettingsFile)
{
    CT2Instrument writer;
    for (int seed = 1; seed <= 2; ++seed) {
        // The current profile serves as the working record: it is filled whole, then added under
        // its own name. The second pass overwrites it, and the first list entry must still hold
        // Crew 1 afterwards.
        writer.GetCurrentProfile() = Filled(seed);
        writer.AddProfile(writer.GetCurrentProfile().Profile);
    }
    // Positions count from 0 in the program and from 1 in the file, so index 0 is looked for below
    // as TotalStationProfile=1.
    ASSERT_EQ(writer.SelectProfile(0), 1);
    Save(writer);
    struct stat info {};
    ASSERT_EQ(stat(IniPath().c_str(), &info), 0);
    // The mask drops the file type bits. Only the owner may read and write the file, which holds
    // Bluetooth PINs among other things.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string text = ReadIni();
    // 131073 is 0x20001 in decimal, and port 4 is 3 + 0 + 1 from Filled. Searching for the run as
    // one text also fixes the order of the keys and the \r\n line ends.
    EXPECT_NE(text.find("[TOTALSTATION01]\r\nProfile=Crew 1\r\nMake&Model=131073\r\nPort1Port=4\r\n"), std::string::npos);
    EXPECT_NE(text.find("PrismOffsetApply=YES"), std::string::npos);
    EXPECT_NE(text.find("TotalStationProfile=1"), std::string::npos);

    CT2Instrument reader;
    LoadClean(reader);
    ASSERT_EQ(reader.GetProfileCount(), 2);
    // The comparison is with a fresh Filled record rather than the writer's list, so a value
    // altered while adding or saving would show as well.
    ExpectSame(*reader.GetProfile(0), Filled(1));
    ExpectSame(*reader.GetProfile(1), Filled(2));
    EXPECT_EQ(reader.GetCurrentProfileIndex(), 0);
    EXPECT_EQ(std::string(reader.GetProfileName()), "Crew 1");
    EXPECT_EQ(reader.GetModel().code, 0x20001u);
    EXPECT_EQ(app.GetInstrumentType(), 2);
}

TEST_F(T2Profiles, AMissingPositionDoesNotEndTheListAndTheNextSaveRenumbers)
{
    // Section 02 is left out on purpose. TotalStationProfile=2 means the second profile in the
    // list, not section 02, so it picks "Third" at index 1, whose model 65537 is 0x10001.
    WriteIni("[INSTRUMENT]\r\nType=2\r\nTotalStationProfile=2\r\n"
             "[TOTALSTATION01]\r\nProfile=First\r\nMake&Model=262145\r\n"
             "junk line without equals\r\n=\r\n"
             "[TOTALSTATION03]\r\nProfile=Third\r\nMake&Model=65537\r\n");
    CT2Instrument instrument;
    LoadClean(instrument);
    ASSERT_EQ(instrument.GetProfileCount(), 2);
    EXPECT_STREQ(instrument.GetProfile(1)->Profile, "Third");
    EXPECT_EQ(instrument.GetCurrentProfileIndex(), 1);
    EXPECT_EQ(instrument.GetModel().code, 0x10001u);
    // Absent keys: 0, -99999999 and -1 for yes/no.
    EXPECT_EQ(instrument.GetProfile(0)->PrismOffsetApply, -1);
    // The marker for an absent height must differ from 0.0, which is a height a crew can really
    // set. Connecting relies on that difference.
    EXPECT_EQ(instrument.GetProfile(0)->TargetHeightIR, -99999999.0);
    EXPECT_EQ(instrument.GetProfile(0)->EDMMode, 0);
    Save(instrument);
    std::string text = ReadIni();
    // "Third" moves from section 03 to 02. Save loaded the old section 03 before the profiles went
    // in, so its absence shows that outdated profile sections are removed, not just left
    // unwritten.
    EXPECT_NE(text.find("[TOTALSTATION02]\r\nProfile=Third"), std::string::npos);
    EXPECT_EQ(text.find("TOTALSTATION03"), std::string::npos);
}

TEST_F(T2Profiles, OlderLayoutsAreRead)
{
    // A single profile in the instrument section.
    WriteIni("[INSTRUMENT]\r\nType=2\r\nMake&Model=65538\r\nPort=4\r\nBaud=4800\r\nParity=2\r\n"
             "DataBits=7\r\nStopBits=2\r\nEDMMode=2\r\n");
    {
        CT2Instrument instrument;
        LoadClean(instrument);
        // There is no [TOTALSTATION..] section in this file, so the one profile has to be built
        // from the keys of [INSTRUMENT].
        ASSERT_EQ(instrument.GetProfileCount(), 1);
        const T2Profile& p = *instrument.GetProfile(0);
        // The file has no Profile key; this name is expected for Make&Model 65538, which is
        // 0x10002.
        EXPECT_STREQ(p.Profile, "TPS Series (GSI)");
        EXPECT_EQ(p.Ports[0].port, 4);
        EXPECT_EQ(p.Ports[0].baud, 4800);
        EXPECT_EQ(p.Ports[0].parity, 2);
        EXPECT_EQ(p.Ports[0].dataBits, 7);
        EXPECT_EQ(p.Ports[0].stopBits, 2);
        EXPECT_EQ(p.EDMMode, 2);
        // The RC port keeps what the record held.
        EXPECT_EQ(p.Ports[1].port, 1);
        EXPECT_EQ(p.Ports[1].baud, 9600);
    }
    // A profile section with the one-port keys.
    WriteIni("[INSTRUMENT]\r\nTotalStationProfile=1\r\n[TOTALSTATION01]\r\nProfile=Old\r\nPort=3\r\nBaud=1200\r\n");
    CT2Instrument instrument;
    LoadClean(instrument);
    ASSERT_EQ(instrument.GetProfileCount(), 1);
    EXPECT_EQ(instrument.GetProfile(0)->Ports[0].port, 3);
    EXPECT_EQ(instrument.GetProfile(0)->Ports[0].baud, 1200);
    // The unnumbered keys Port and Baud fill the first port; the second stays at a fresh profile's
    // 1.
    EXPECT_EQ(instrument.GetProfile(0)->Ports[1].port, 1);
}

TEST_F(T2Profiles, AnEmptyListIsSavedAsSample)
{
    CT2Instrument instrument;
    // Adding and then deleting gives a list that was emptied, not one that never had an entry.
    instrument.AddProfile("Only");
    instrument.DeleteProfile(0);
    EXPECT_EQ(instrument.GetProfileCount(), 0);
    Save(instrument);
    std::string text = ReadIni();
    // An empty list still writes one section, and the current position points at it, so the next
    // load finds a profile.
    EXPECT_NE(text.find("TotalStationProfile=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("[TOTALSTATION01]\r\nProfile=Sample\r\n"), std::string::npos);
    EXPECT_EQ(text.find("TOTALSTATION02"), std::string::npos);
}

TEST_F(T2Profiles, ADeletedProfileDoesNotComeBackAndOtherSectionsStay)
{
    WriteIni("[SETTINGS]\r\nLanguage=de\r\n[INSTRUMENT]\r\nTotalStationProfile=1\r\n"
             "[TOTALSTATION01]\r\nProfile=A\r\n[TOTALSTATION02]\r\nProfile=B\r\n[TOTALSTATION03]\r\nProfile=C\r\n");
    CT2Instrument instrument;
    LoadClean(instrument);
    ASSERT_EQ(instrument.GetProfileCount(), 3);
    // Deleting index 1 removes B, so C moves from section 03 to 02. If the old section 03 stayed
    // in the file, the next load would find C twice.
    instrument.DeleteProfile(1);
    Save(instrument);
    std::string text = ReadIni();
    EXPECT_NE(text.find("Language=de"), std::string::npos);
    EXPECT_EQ(text.find("TOTALSTATION03"), std::string::npos);
    // A second instrument knows nothing of the first one's list, so what it shows can only come
    // from the file.
    CT2Instrument again;
    LoadClean(again);
    ASSERT_EQ(again.GetProfileCount(), 2);
    EXPECT_STREQ(again.GetProfile(0)->Profile, "A");
    EXPECT_STREQ(again.GetProfile(1)->Profile, "C");
}

TEST_F(T2Profiles, OverlongTextsAreCutAtTheirWidth)
{
    // At 400 characters the lines stay short enough for the reader, so the texts are cut to the
    // width of their fields. That is not reported, as LoadClean confirms; a line of over 2100
    // characters is handled differently, in a later test.
    std::string longText(400, 'x');
    WriteIni("[INSTRUMENT]\r\nTotalStationProfile=1\r\n[TOTALSTATION01]\r\nProfile=" + longText
        + "\r\nPort1BluetoothName=" + longText + "\r\nPort1BluetoothAddress=" + longText
        + "\r\nPort1BluetoothPIN=" + longText + "\r\nPort2BluetoothParameter=" + longText + "\r\n");
    CT2Instrument instrument;
    LoadClean(instrument);
    ASSERT_EQ(instrument.GetProfileCount(), 1);
    const T2Profile& p = *instrument.GetProfile(0);
    EXPECT_EQ(std::strlen(p.Profile), 151u);
    EXPECT_EQ(std::strlen(p.Ports[0].BluetoothName), 99u);
    EXPECT_EQ(std::strlen(p.Ports[0].BluetoothAddress), 29u);
    EXPECT_EQ(std::strlen(p.Ports[0].BluetoothPIN), 29u);
    EXPECT_EQ(std::strlen(p.Ports[1].BluetoothParameter), 199u);
}

TEST_F(T2Profiles, AMissingFileChangesNothing)
{
    CT2Instrument instrument;
    LoadClean(instrument);
    EXPECT_EQ(instrument.GetProfileCount(), 0);
    // Selecting from an empty list fails with 0, and the current profile read below keeps its
    // defaults.
    EXPECT_EQ(instrument.SelectProfile(0), 0);
    // The defaults of a fresh profile.
    const T2Profile& p = instrument.GetCurrentProfile();
    // These defaults are also what a load falls back on when an entry cannot be used. Changing one
    // means changing the expected value and message in the test of unusable entries too.
    EXPECT_EQ(p.Ports[0].port, 1);
    EXPECT_EQ(p.EDMTimeOut, -1);
    EXPECT_EQ(p.EGLLevel, 3);
    EXPECT_EQ(p.Search.SearchCenterVert, 90.0);
    EXPECT_EQ(p.PrismOffsetApply, 1);
    EXPECT_EQ(p.UserAtInstrument, 1);
}

} // namespace kw_ct2_instrument_profiles_test
using namespace kw_ct2_instrument_profiles_test;

// The target heights set in the field are the profile's: a connection (a
// reopened project, a new start of the program) puts them back into the
// instrument; a height the profile never had leaves the one in use.
TEST_F(T2Profiles, ConnectingTakesTheTargetHeightsFromTheProfile)
{
    WriteIni("[INSTRUMENT]\r\nType=3\r\nTotalStationProfile=1\r\n"
             "[TOTALSTATION01]\r\nProfile=Crew\r\nMake&Model=0\r\n"
             "TargetHeightIR=1.600000\r\nTargetHeightRL=0.000000\r\n");
    // SetUp chose type 2. With type 3 the connection succeeds here without a scripted serial
    // device.
    app.SetInstrumentType(3);
    {
        CT2Instrument instrument;
        LoadClean(instrument);
        // Loading alone does not touch the instrument's heights; they change at Connect.
        EXPECT_DOUBLE_EQ(instrument.GetObservation(1), 0.0);
        ASSERT_EQ(instrument.Connect(), 1);
        EXPECT_DOUBLE_EQ(instrument.GetObservation(1), 1.6);
        // The file gives 0.000000 for the second height and nothing for the third. Both read 0.0
        // here, the first as a stored value, the other because an absent height leaves the one in
        // use.
        EXPECT_DOUBLE_EQ(instrument.GetObservation(2), 0.0);
        EXPECT_DOUBLE_EQ(instrument.GetObservation(3), 0.0);
        // A height changed in the field goes with the profile into the
        // settings file.
        instrument.SetObservation(1.75, 1);
        // The third height was absent from the file until now, so this also covers a height that
        // gets its first value in the field.
        instrument.SetObservation(0.3, 3);
        instrument.Disconnect();
        Save(instrument);
    }
    // A new instrument stands for the next start of the program. Its heights begin at 0.0, so 1.75
    // and 0.3 can only have come through the file.
    CT2Instrument next;
    LoadClean(next);
    ASSERT_EQ(next.Connect(), 1);
    EXPECT_DOUBLE_EQ(next.GetObservation(1), 1.75);
    EXPECT_DOUBLE_EQ(next.GetObservation(3), 0.3);
    next.Disconnect();
}

namespace kw_ct2_instrument_profiles_test {

// A profile section of good entries, in the order the program writes them.
std::vector<std::pair<std::string, std::string>> GoodProfileEntries()
{
    // A vector of pairs keeps the order of the entries. Each key used by the cases below must
    // occur here, because a bad value is put in by replacing the matching entry; a key missing
    // here would never reach the file.
    return { { "Profile", "Crew" }, { "Make&Model", "0" }, { "Port1Port", "4" }, { "Port1Baud", "19200" },
        { "Port1Parity", "2" }, { "Port1DataBits", "7" }, { "Port1StopBits", "2" }, { "Port2Port", "5" },
        { "Port2Baud", "4800" }, { "Port2Parity", "1" }, { "Port2DataBits", "8" }, { "Port2StopBits", "1" },
        { "PrismOffsetFS", "-0.0175" }, { "PrismOffsetBS", "0.03" }, { "PrismOffsetApply", "YES" },
        { "EDMMode", "3" }, { "EDMTimeOut", "12" }, { "EGLLevel", "2" }, { "EDMDistMin", "0.5" },
        { "EDMDistMax", "2500.75" }, { "EDMDistStdDev", "0.005" }, { "ToleranceDistance", "0.02" },
        { "SearchMode", "4096" }, { "SearchRangeHorz", "45" }, { "SearchCenterVert", "88.25" },
        { "RadioConnection", "2" }, { "RadioChannel", "7" }, { "TargetHeightIR", "1.5" },
        { "TargetHeightRL", "0.25" } };
}

// Each entry the program cannot use keeps a fresh profile's value and is
// named with its key and the file, once; the entries beside it are read.
TEST_F(T2Profiles, AnEntryTheProgramCannotUseKeepsTheFreshValueAndIsNamed)
{
    struct Case {
        const char* key;
        const char* value;
        const char* kept; // as the message says it
        std::function<void(const T2Profile&)> expect;
    };
    // The cases cover numbers out of range, a baud rate that is not a known one, fractions where
    // an integer is due, words, trailing text, nan, and 1e999, which is too large for a double.
    // The fallback is the fresh value, not the good one it replaced: Port1Baud gives 9600, not
    // 19200.
    const Case cases[] = {
        { "Port1Port", "999", "1", [](const T2Profile& p) { EXPECT_EQ(p.Ports[0].port, 1); } },
        { "Port1Baud", "12345", "9600", [](const T2Profile& p) { EXPECT_EQ(p.Ports[0].baud, 9600); } },
        { "Port1Parity", "5", "0", [](const T2Profile& p) { EXPECT_EQ(p.Ports[0].parity, 0); } },
        { "Port1DataBits", "x", "8", [](const T2Profile& p) { EXPECT_EQ(p.Ports[0].dataBits, 8); } },
        { "Port2StopBits", "3", "1", [](const T2Profile& p) { EXPECT_EQ(p.Ports[1].stopBits, 1); } },
        { "Port2Baud", "4800.5", "9600", [](const T2Profile& p) { EXPECT_EQ(p.Ports[1].baud, 9600); } },
        { "EDMMode", "12", "0", [](const T2Profile& p) { EXPECT_EQ(p.EDMMode, 0); } },
        { "EDMTimeOut", "-5", "-1", [](const T2Profile& p) { EXPECT_EQ(p.EDMTimeOut, -1); } },
        { "EGLLevel", "7", "3", [](const T2Profile& p) { EXPECT_EQ(p.EGLLevel, 3); } },
        { "SearchMode", "-4", "0", [](const T2Profile& p) { EXPECT_EQ(p.Search.SearchMode, 0); } },
        { "RadioChannel", "seven", "1", [](const T2Profile& p) { EXPECT_EQ(p.Radio.RadioChannel, 1); } },
        { "PrismOffsetFS", "nan", "0", [](const T2Profile& p) { EXPECT_EQ(p.PrismOffsetFS, 0.0); } },
        { "PrismOffsetBS", "1e999", "0", [](const T2Profile& p) { EXPECT_EQ(p.PrismOffsetBS, 0.0); } },
        { "TargetHeightIR", "1.5m", "0", [](const T2Profile& p) { EXPECT_EQ(p.TargetHeightIR, 0.0); } },
        { "EDMDistMax", "-3", "10000", [](const T2Profile& p) { EXPECT_EQ(p.EDMDistMax, 10000.0); } },
        { "EDMDistStdDev", "inf", "0.01", [](const T2Profile& p) { EXPECT_EQ(p.EDMDistStdDev, 0.01); } },
        { "SearchRangeHorz", "720", "30", [](const T2Profile& p) { EXPECT_EQ(p.Search.SearchRangeHorz, 30.0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string file = "[INSTRUMENT]\r\nType=2\r\nTotalStationProfile=1\r\n[TOTALSTATION01]\r\n";
        for (const auto& [key, value] : GoodProfileEntries())
            file += key + "=" + (key == c.key ? std::string(c.value) : value) + "\r\n";
        WriteIni(file);
        CT2Instrument instrument;
        CSettingsFileCheck check(IniPath().c_str());
        instrument.LoadProfiles(check);
        ASSERT_EQ(instrument.GetProfileCount(), 1);
        const T2Profile& p = *instrument.GetProfile(0);
        c.expect(p);
        const std::string text = check.Text().c_str();
        EXPECT_NE(text.find("\"" + IniPath() + "\""), std::string::npos) << text;
        // For the first case the text is "[TOTALSTATION01] Port1Port=999 cannot be used; 1 is used
        // in its place."
        EXPECT_NE(text.find(std::string("[TOTALSTATION01] ") + c.key + "=" + c.value + " cannot be used; " + c.kept
                      + " is used in its place."),
            std::string::npos)
            << text;
        // One line for the file, one for the entry.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        // The good entries beside it are read as they stand.
        EXPECT_STREQ(p.Profile, "Crew");
        // The case that spoils this entry has already checked it for the fallback. The last two
        // checks need no such condition, as no case changes those keys.
        if (std::string(c.key) != "Port1Baud") {
            EXPECT_EQ(p.Ports[0].baud, 19200);
        }
        if (std::string(c.key) != "TargetHeightIR") {
            EXPECT_EQ(p.TargetHeightIR, 1.5);
        }
        EXPECT_EQ(p.TargetHeightRL, 0.25);
        EXPECT_EQ(p.Radio.RadioConnection, 2);
    }
}

// An empty entry is an absent one: it reads by the rules for absent keys and
// is not named.
TEST_F(T2Profiles, AnEmptyEntryReadsAsAbsentAndIsNotNamed)
{
    WriteIni("[INSTRUMENT]\r\nTotalStationProfile=1\r\n[TOTALSTATION01]\r\nProfile=Crew\r\nPort1Baud=\r\n"
             "TargetHeightIR=\r\nEGLLevel=\r\n");
    CT2Instrument instrument;
    LoadClean(instrument);
    ASSERT_EQ(instrument.GetProfileCount(), 1);
    // Empty and unusable differ: an empty baud rate reads as 0, while 12345 falls back to 9600. In
    // the same way EGLLevel gives 0 here, not the fresh 3.
    EXPECT_EQ(instrument.GetProfile(0)->Ports[0].baud, 0);
    EXPECT_EQ(instrument.GetProfile(0)->TargetHeightIR, -99999999.0);
    EXPECT_EQ(instrument.GetProfile(0)->EGLLevel, 0);
}

// The installation's entries of [INSTRUMENT]: an instrument type, a
// controller kind or a profile position the program does not know leaves
// what is in use and is named.
TEST_F(T2Profiles, InstrumentEntriesTheProgramDoesNotKnowAreNamed)
{
    struct Case {
        const char* entry;
        const char* named;
    };
    // The 2 in the messages has two sources. For Type it is the type the app had before the load;
    // for TotalStationProfile it is the place, counted from 1, of the last of the two profiles
    // read.
    const Case cases[] = {
        { "Type=5", "[INSTRUMENT] Type=5 cannot be used; 2 is used in its place." },
        { "ControllerKind=12", "[INSTRUMENT] ControllerKind=12 cannot be used; 0 is used in its place." },
        { "TotalStationProfile=7", "[INSTRUMENT] TotalStationProfile=7 cannot be used; 2 is used in its place." },
        { "TotalStationProfile=one", "[INSTRUMENT] TotalStationProfile=one cannot be used; 2 is used in its place." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        app.SetInstrumentType(2);
        // The app outlives each pass, so type and kind are set anew. Starting the kind at 5 makes
        // the 0 expected below a result of the load: it comes out for ControllerKind=12 and also
        // where the entry is absent.
        app.GetUnitsSettings()->SetControllerKind(5);
        WriteIni(std::string("[INSTRUMENT]\r\n") + c.entry
            + "\r\n[TOTALSTATION01]\r\nProfile=A\r\n[TOTALSTATION02]\r\nProfile=B\r\n");
        CT2Instrument instrument;
        CSettingsFileCheck check(IniPath().c_str());
        instrument.LoadProfiles(check);
        EXPECT_NE(std::string(check.Text()).find(c.named), std::string::npos) << check.Text();
        EXPECT_EQ(app.GetInstrumentType(), 2);
        EXPECT_EQ(app.GetUnitsSettings()->GetControllerKind(), 0);
        ASSERT_EQ(instrument.GetProfileCount(), 2);
        // The last profile read stays current.
        EXPECT_EQ(instrument.GetCurrentProfileIndex(), 1);
    }
}

// A line longer than the reader takes is passed over and named; the
// profile's other entries, before and after it, are read.
TEST_F(T2Profiles, AnOverlongLineIsNamedAndTheRestOfTheProfileIsRead)
{
    // The long entry is the sixth line: two for [INSTRUMENT], then the section header, Profile and
    // Port1Baud come before it. With its key it is 2124 characters long.
    WriteIni("[INSTRUMENT]\r\nTotalStationProfile=1\r\n[TOTALSTATION01]\r\nProfile=Crew\r\nPort1Baud=19200\r\n"
             "Port1BluetoothParameter=" + std::string(2100, 'p') + "\r\nTargetHeightIR=1.5\r\n[TOTALSTATION02]\r\n"
             "Profile=Next\r\n");
    CT2Instrument instrument;
    CSettingsFileCheck check(IniPath().c_str());
    instrument.LoadProfiles(check);
    const std::string text = check.Text().c_str();
    // Only the beginning of the line is matched, because the message need not repeat all of it.
    EXPECT_NE(text.find("Line 6 (\"Port1BluetoothParameter=ppppp"), std::string::npos) << text;
    ASSERT_EQ(instrument.GetProfileCount(), 2);
    EXPECT_EQ(instrument.GetProfile(0)->Ports[0].baud, 19200);
    EXPECT_EQ(instrument.GetProfile(0)->TargetHeightIR, 1.5);
    EXPECT_STREQ(instrument.GetProfile(1)->Profile, "Next");
}

// The numbers a position is reduced by come back as the very doubles saved,
// whether the crew typed them in metres or in US survey feet.
TEST_F(T2Profiles, EveryPositionBearingNumberReadsBackExactly)
{
    const double usFoot = 1200.0 / 3937.0;
    // Several of these need up to 17 significant digits: 0.1 + 0.2 is 0.30000000000000004. Written
    // with six decimals, like the 1.600000 in an earlier test, 1e-7 would come back as 0.
    const double values[] = { 0.1 + 0.2, usFoot / 3.0, -0.0305, 1e-7, 1234567.891234, -0.0305 * usFoot,
        5.25 * usFoot, 1.0 / 3.0 };
    CT2Instrument writer;
    for (double v : values) {
        T2Profile& p = writer.GetCurrentProfile();
        // The whole record is reset on each pass, so fields not set below hold the good values of
        // Filled(1) and nothing is left from the number before.
        p = Filled(1);
        std::snprintf(p.Profile, sizeof p.Profile, "%.17g", v);
        p.PrismOffsetFS = v;
        p.PrismOffsetBS = -v;
        p.PrismOffsetRL = v / 7.0;
        p.TargetHeightIR = v;
        p.TargetHeightRL = v * 3.0;
        p.TargetHeightTemp = -v;
        // Some of the values are negative, and a negative distance limit is refused on loading, as
        // -3 is for EDMDistMax above. The absolute value keeps these entries usable, and the
        // factor 11 keeps the maximum above the minimum.
        p.EDMDistMin = std::fabs(v);
        p.EDMDistMax = std::fabs(v) * 11.0;
        p.EDMDistStdDev = std::fabs(v) / 3.0;
        p.ToleranceDistance = std::fabs(v);
        writer.AddProfile(p.Profile);
    }
    Save(writer);
    CT2Instrument reader;
    LoadClean(reader);
    // The counts must agree before the loop uses one index for both lists; a profile lost on the
    // way would otherwise pair the wrong records.
    ASSERT_EQ(reader.GetProfileCount(), static_cast<int>(std::size(values)));
    for (size_t i = 0; i < std::size(values); ++i)
        ExpectSame(*reader.GetProfile(static_cast<int>(i)), *writer.GetProfile(static_cast<int>(i)));
}

} // namespace kw_ct2_instrument_profiles_test
