// The GNSS profile store: the first run's samples, reading a settings file
// (gaps, absent keys, overlong texts), what a save writes, the list
// operations, keeping a profile within its model, the antenna height and
// the model and antenna tables.
#include "gnssui/CGnssProfileStore.h"

#include "foundation/SettingsFileCheck.h"
#include "foundation/cogo_ini.h"
#include "platform/base/PathUtil.h"
#include "ui/ValueCombo.h"
#include "ui/tests/DialogFrameworkTestSupport.h"
#include "ui/tests/DialogDriving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace kw_c_gnss_profile_store_test {

// Checks that GNSS profiles get from a settings file into the store and back unharmed, and what
// the store does with gaps, absent keys and values it cannot use. A fixture test works in a
// temporary folder of its own, which SetUp makes the application folder; it writes a file by hand
// or through a save helper, loads it with LoadClean or LoadChecked and compares the profiles or
// the raw text. The ini module keeps its state between calls, so the save helpers free it before
// and after use. Sections and remembered numbers in the file count from 1, positions in the store
// from 0.
class ProfileStoreTest : public FrameworkTest, protected DialogDriving {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // mkdtemp writes the folder's name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kw_gnssprofile_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // Taken before the folder is changed, so that TearDown can put it back for the tests that
        // follow.
        m_previousFolder = ApplicationFolder();
        SetApplicationFolder(m_folder.c_str());
        app->SetAppDirectory(m_folder.c_str());
    }

    void TearDown() override
    {
        SetApplicationFolder(m_previousFolder);
        std::string cmd = "rm -rf '" + m_folder + "'";
        (void)std::system(cmd.c_str());
        FrameworkTest::TearDown();
    }

    std::string Path() const { return m_folder + "/Bramcot.ini"; }

    // The temporary stream is closed at the end of the statement, so the file is complete when
    // this returns. Binary mode leaves line ends as the test wrote them.
    void WriteFile(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }

    std::string ReadFile() const
    {
        // Binary mode keeps the carriage returns, which the searches for "\r\n" depend on. A file
        // that cannot be opened gives an empty string.
        std::ifstream in(Path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // As the settings writer does it: a private file, written whole.
    void SaveToFile(CGnssProfileStore& store) const
    {
        // Drops whatever an earlier load left in memory, so the file ends up holding just what
        // Save puts there.
        cogo_ini_free();
        cogo_ini_set_file(Path().c_str());
        // A failed ASSERT returns from this helper alone; the calling test carries on with
        // whatever file is there.
        ASSERT_EQ(cogo_ini_open_write(1), 1);
        store.Save();
        ASSERT_EQ(cogo_ini_write_all(), 1);
        cogo_ini_close();
        cogo_ini_free();
    }

    // As the application's settings writer does: the old file kept in
    // memory, the profiles put over it.
    void SaveKeepingFile(CGnssProfileStore& store) const
    {
        cogo_ini_free();
        cogo_ini_set_file(Path().c_str());
        // The order matters: the old file is read whole and closed before it is opened for
        // writing. Its [GNSSnn] sections are then still in memory when Save runs, so one that no
        // longer has a profile disappears only if Save removes it.
        ASSERT_EQ(cogo_ini_open_read(), 1);
        cogo_ini_load_all();
        cogo_ini_close();
        ASSERT_EQ(cogo_ini_open_write(1), 1);
        store.Save();
        ASSERT_EQ(cogo_ini_write_all(), 1);
        cogo_ini_close();
        cogo_ini_free();
    }

    // Loads as start-up does: what the program cannot use is in the text
    // returned, empty when nothing.
    std::string LoadChecked(CGnssProfileStore& store) const
    {
        // The check gathers complaints while Load runs, so its text is complete only afterwards.
        CSettingsFileCheck check(Path().c_str());
        store.Load(check);
        return check.IsClean() ? std::string() : std::string(check.Text().c_str());
    }
    // A file the program wrote holds nothing it cannot use.
    void LoadClean(CGnssProfileStore& store) const { EXPECT_EQ(LoadChecked(store), ""); }

    std::string m_folder;
    CString m_previousFolder;
};

TEST_F(ProfileStoreTest, FirstRunWritesTheThreeSamplesPrivately)
{
    CGnssProfileStore store;
    LoadClean(store); // no file: nothing
    EXPECT_EQ(store.GetProfileCount(), 0);
    // Saving an empty store is what writes the samples; the load before it left the list empty.
    SaveToFile(store);

    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    // The mask drops the file type bits. 0600 lets the owner alone read and write, which matters
    // for a file that holds passwords.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string text = ReadFile();
    EXPECT_NE(text.find("GNSSProfileDem=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("GNSSProfileRov=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("GNSSProfileRef=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("[GNSS03]"), std::string::npos);
    // Shows that the list ends after the third sample.
    EXPECT_EQ(text.find("[GNSS04]"), std::string::npos);

    CGnssProfileStore again;
    LoadClean(again);
    ASSERT_EQ(again.GetProfileCount(), 3);
    // Kinds are single bits: 32 for the demo, 4 for the rover and 16 for the reference profile.
    const struct {
        const char* name;
        int kind;
    } expected[] = { { "Demo Sample", 32 }, { "Rover Sample", 4 }, { "Reference Sample", 16 } };
    for (int i = 0; i < 3; ++i) {
        const GnssProfile* p = again.GetProfileAt(i);
        EXPECT_STREQ(p->GNSSProfile, expected[i].name);
        EXPECT_EQ(p->GNSSMode, expected[i].kind);
        // The built-in defaults come back as written.
        EXPECT_STREQ(p->GNSSModel, "NMEA");
        EXPECT_EQ(p->Baud, 38400);
        EXPECT_STREQ(p->AntennaModel, "User Defined");
        EXPECT_EQ(p->AntennaHeight, 0.0);
        EXPECT_EQ(p->RawLoggingRate, 10.0);
        EXPECT_EQ(p->AutoRecordMode, 1);
        EXPECT_EQ(p->Tolerances[2].Solution, 32768);
        EXPECT_DOUBLE_EQ(p->Tolerances[2].StdDevHorz, 0.03);
        EXPECT_STREQ(p->Tolerances[1].Desc, "RTK Float");
        EXPECT_EQ(p->Tolerances[0].PPTime[4], 10);
    }
    // The file's 1, 2 and 3 have become the positions 0, 1 and 2.
    EXPECT_EQ(again.KindIndex(32), 0);
    EXPECT_EQ(again.KindIndex(4), 1);
    EXPECT_EQ(again.KindIndex(16), 2);
}

TEST_F(ProfileStoreTest, AGapInTheNumberingLosesNoProfileAndTheSaveRenumbers)
{
    // Section 03 is missing, so a reader that stopped at the first absent number would lose
    // "Four".
    WriteFile("[INSTRUMENT]\nType=4\nGNSSProfileRov=2\n"
              "[GNSS01]\nGNSSProfile=One\nGNSSMode=4\n"
              "[GNSS02]\nGNSSProfile=Two\nGNSSMode=4\n"
              "[GNSS04]\nGNSSProfile=Four\nGNSSMode=16\n");
    CGnssProfileStore store;
    LoadClean(store);
    ASSERT_EQ(store.GetProfileCount(), 3);
    EXPECT_STREQ(store.GetProfileAt(2)->GNSSProfile, "Four");
    EXPECT_EQ(store.KindIndex(4), 1);
    EXPECT_EQ(store.KindIndex(32), -1); // absent key
    // Load also hands the file's instrument type on to the application.
    EXPECT_EQ(app->GetInstrumentType(), 4);

    SaveToFile(store);
    const std::string text = ReadFile();
    // "Four" stood in section 04 and is third in the list, so it is saved as section 03.
    EXPECT_NE(text.find("[GNSS03]\r\nGNSSProfile=Four\r\n"), std::string::npos);
    EXPECT_EQ(text.find("[GNSS04]"), std::string::npos);
}

// The remembered profiles name their sections: after a gap they still pick
// the profiles they named, and the save that renumbers keeps them picked.
TEST_F(ProfileStoreTest, AfterAGapTheRememberedProfilesStayTheSame)
{
    // The sections 01, 03, 04, 05 and 06 land at positions 0 to 4. GNSSProfileRov=4 means section
    // 04, which is position 2, "Rover B"; taken as a plain count it would pick position 3, "Rover
    // C".
    WriteFile("[INSTRUMENT]\nGNSSProfileDem=1\nGNSSProfileRov=4\nGNSSProfileRef=6\n"
              "[GNSS01]\nGNSSProfile=Demo\nGNSSMode=32\n"
              "[GNSS03]\nGNSSProfile=Rover A\nGNSSMode=4\n"
              "[GNSS04]\nGNSSProfile=Rover B\nGNSSMode=4\n"
              "[GNSS05]\nGNSSProfile=Rover C\nGNSSMode=4\n"
              "[GNSS06]\nGNSSProfile=Base\nGNSSMode=16\n");
    CGnssProfileStore store;
    LoadClean(store);
    ASSERT_EQ(store.GetProfileCount(), 5);
    const struct {
        int kind;
        const char* name;
    } remembered[] = { { 32, "Demo" }, { 4, "Rover B" }, { 16, "Base" } };
    for (const auto& r : remembered) {
        const GnssProfile* p = store.GetProfileAt(store.KindIndex(r.kind));
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_STREQ(p->GNSSProfile, r.name);
    }

    SaveToFile(store);
    const std::string text = ReadFile();
    // Position 2 is written as 3, in step with the new number of Rover B's section, which was
    // Rover A's number before the save.
    EXPECT_NE(text.find("GNSSProfileRov=3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[GNSS03]\r\nGNSSProfile=Rover B\r\n"), std::string::npos);
    CGnssProfileStore again;
    LoadClean(again);
    EXPECT_STREQ(again.GetProfileAt(again.KindIndex(4))->GNSSProfile, "Rover B");
    EXPECT_STREQ(again.GetProfileAt(again.KindIndex(16))->GNSSProfile, "Base");
}

// A file whose [INSTRUMENT] section went missing, or that holds more than 99
// profiles, gives every profile back, so the next save loses none.
TEST_F(ProfileStoreTest, NoProfileIsLostToAMissingInstrumentSectionOrPastNinetyNine)
{
    WriteFile("[GNSS01]\nGNSSProfile=Site A\nGNSSMode=4\n[GNSS02]\nGNSSProfile=Site B\nGNSSMode=16\n");
    CGnssProfileStore orphaned;
    LoadClean(orphaned);
    ASSERT_EQ(orphaned.GetProfileCount(), 2);
    EXPECT_STREQ(orphaned.GetProfileAt(1)->GNSSProfile, "Site B");
    // -1 stands for no remembered profile; the two profiles are still in the list.
    EXPECT_EQ(orphaned.KindIndex(4), -1); // nothing remembered
    SaveToFile(orphaned);
    // The samples belong to an empty store; with two profiles loaded none is added.
    EXPECT_EQ(ReadFile().find("Sample"), std::string::npos);

    CGnssProfileStore many;
    // Names count from 1 and positions from 0, so "Profile 101" sits at position 100.
    for (int i = 1; i <= 101; ++i)
        many.AddProfile(("Profile " + std::to_string(i)).c_str(), 4);
    SaveToFile(many);
    CGnssProfileStore again;
    LoadClean(again);
    ASSERT_EQ(again.GetProfileCount(), 101);
    EXPECT_STREQ(again.GetProfileAt(100)->GNSSProfile, "Profile 101");
    // Adding a profile makes it the remembered one of its kind, so after 101 rovers the last one
    // is remembered, and the number 101 also survives the file.
    EXPECT_EQ(again.KindIndex(4), 100);
    // Fewer profiles afterwards: the sections past the list go, past 99 too.
    again.DeleteProfile(100);
    // Taking away the last one first keeps 99 a valid position: 101 profiles become 100, then 99.
    again.DeleteProfile(99);
    // The old file has to be kept here; with SaveToFile section 100 would be missing whether or
    // not Save removes it.
    SaveKeepingFile(again);
    EXPECT_EQ(ReadFile().find("[GNSS100]"), std::string::npos);
    EXPECT_NE(ReadFile().find("[GNSS99]"), std::string::npos);
}

TEST_F(ProfileStoreTest, ADeletedProfileDoesNotComeBackWhenTheFileIsKept)
{
    WriteFile("[INSTRUMENT]\n[GNSS01]\nGNSSProfile=One\nGNSSMode=4\n[GNSS02]\nGNSSProfile=Two\nGNSSMode=4\n");
    CGnssProfileStore store;
    LoadClean(store);
    // Position 1 is "Two", section 02 of the file.
    store.DeleteProfile(1);
    SaveKeepingFile(store);
    CGnssProfileStore again;
    LoadClean(again);
    EXPECT_EQ(again.GetProfileCount(), 1);
}

TEST_F(ProfileStoreTest, AbsentKeysTakeTheReadingRulesAndJunkIsHarmless)
{
    const std::string longName(400, 'N');
    // The lines without a key or without an equals sign are passed over, and the entries after
    // them still reach the profile.
    WriteFile("[INSTRUMENT]\n"
              "[GNSS01]\n"
              "junk line without equals\n"
              "=\n"
              "GNSSProfile="
        + longName
        + "\nGNSSMode=4\nBaud=9600x\nGSMPIN=" + std::string(150, '7')
        + "\nTolerance2PPTime6SV=0\nTolerance1PPTime4SV=44\nTolerance1RealTime=NO\n");
    CGnssProfileStore store;
    // Not LoadClean, since the Baud entry below is expected to be complained about.
    const std::string unusable = LoadChecked(store);
    ASSERT_EQ(store.GetProfileCount(), 1);
    const GnssProfile* p = store.GetProfileAt(0);
    // Texts are cut at their field's width.
    EXPECT_EQ(strlen(p->GNSSProfile), sizeof p->GNSSProfile - 1);
    EXPECT_EQ(strlen(p->GSMPIN), sizeof p->GSMPIN - 1);
    // A rate that is no whole number is named and keeps the built-in one.
    EXPECT_EQ(p->Baud, 38400);
    EXPECT_NE(unusable.find("[GNSS01] Baud=9600x cannot be used; 38400 is used in its place."), std::string::npos)
        << unusable;
    // What an absent entry gives depends on its type: this integer reads as 0, the boolean below
    // as -1, and reals keep their defaults.
    EXPECT_EQ(p->Port, 0); // absent integer
    EXPECT_EQ(p->AutoRecordMode, -1); // absent boolean, kept as read
    // Absent reals keep their built-in defaults, not the no-value mark.
    EXPECT_EQ(p->AntennaHeight, 0.0);
    EXPECT_EQ(p->RawLoggingRate, 10.0);
    EXPECT_EQ(p->AutoRecordDistance, 5.0);
    EXPECT_DOUBLE_EQ(p->Tolerances[2].StdDevVert, 0.03);
    // The number in the key minus 4 is the index: PPTime6SV is entry 2, PPTime4SV entry 0. The 0
    // written in the file does not stick; 20 is what the profile holds.
    EXPECT_EQ(p->Tolerances[1].PPTime[2], 20);
    EXPECT_EQ(p->Tolerances[0].PPTime[0], 44);
    // "NO" reads as 0. The flags of the second set are absent from the file, and unlike
    // AutoRecordMode they come back as 1 and 0, not as -1.
    EXPECT_EQ(p->Tolerances[0].RealTime, 0);
    EXPECT_EQ(p->Tolerances[1].RealTime, 1);
    EXPECT_EQ(p->Tolerances[1].PostProcess, 0);
}

// A real that reads as no finite number keeps its built-in default: a NaN
// tolerance would pass every epoch, a NaN antenna height spoil every height.
TEST_F(ProfileStoreTest, RealsThatAreNoFiniteNumberKeepTheirDefaults)
{
    // 1e999 is too large for a double and overflows to infinity, so it counts as no finite number,
    // just like the spelled-out nan and inf. AntennaAPCL1 is a good value among them.
    WriteFile("[INSTRUMENT]\n[GNSS01]\nGNSSProfile=P\nGNSSMode=4\nAntennaHeight=nan\nRawLoggingRate=1e999\n"
              "Tolerance1StdDevHorz=inf\nTolerance3PDOP=-NAN\nAntennaAPCL1=65.5\n");
    CGnssProfileStore store;
    const std::string unusable = LoadChecked(store);
    for (const char* named : { "AntennaHeight=nan", "RawLoggingRate=1e999", "Tolerance1StdDevHorz=inf",
             "Tolerance3PDOP=-NAN" })
        EXPECT_NE(unusable.find(named), std::string::npos) << named;
    // The good entry must not be named, or the user would be sent looking for a mistake that is
    // not there.
    EXPECT_EQ(unusable.find("AntennaAPCL1"), std::string::npos);
    ASSERT_EQ(store.GetProfileCount(), 1);
    const GnssProfile* p = store.GetProfileAt(0);
    EXPECT_EQ(p->AntennaHeight, 0.0);
    EXPECT_EQ(p->RawLoggingRate, 10.0);
    EXPECT_EQ(p->Tolerances[0].StdDevHorz, 5.0);
    EXPECT_EQ(p->Tolerances[2].PDOP, 4.0);
    EXPECT_EQ(p->AntennaAPCL1, 65.5);
}

TEST_F(ProfileStoreTest, EveryToleranceKeySurvivesASaveAndANewStart)
{
    CGnssProfileStore store;
    store.AddProfile("Rover", 4);
    // A reference into the current profile, which is a copy of the list entry. WriteBackCurrent is
    // not called here, so the test relies on Save carrying these edits into the file.
    GnssTolerance& t = store.GetProfile().Tolerances[0];
    t.RealTime = 0;
    t.PostProcess = 1;
    t.PPUsage = 2;
    // Five different values, so that two keys mixed up in writing or reading would show.
    for (int i = 0; i < 5; ++i)
        t.PPTime[i] = 100 + i;
    store.GetProfile().AntennaHeight = 1.234;
    GnssSetText(store.GetProfile().NTRIPPassword, "s3cret");
    SaveToFile(store);
    EXPECT_NE(ReadFile().find("Tolerance1RealTime=NO\r\n"), std::string::npos);

    CGnssProfileStore again;
    LoadClean(again);
    ASSERT_EQ(again.GetProfileCount(), 1);
    const GnssProfile* p = again.GetProfileAt(0);
    EXPECT_EQ(p->Tolerances[0].RealTime, 0);
    EXPECT_EQ(p->Tolerances[0].PostProcess, 1);
    EXPECT_EQ(p->Tolerances[0].PPUsage, 2);
    EXPECT_EQ(p->Tolerances[0].PPTime[0], 100);
    EXPECT_EQ(p->Tolerances[0].PPTime[4], 104);
    EXPECT_DOUBLE_EQ(p->AntennaHeight, 1.234);
    EXPECT_STREQ(p->NTRIPPassword, "s3cret");
}

// The base's known point is programmed from the profile the next day: every
// real of a profile comes back as the very number saved (six decimals of a
// latitude put the base 4.8 cm off), and profiles saved with six decimals
// still read.
TEST_F(ProfileStoreTest, EveryRealOfAProfileReadsBackExactly)
{
    CGnssProfileStore store;
    store.AddProfile("Base Vienna", 16);
    GnssProfile& p = store.GetProfile();
    // Pairs a field of the current profile with the number to put there; the same table serves to
    // fill the profile and to check the one read back.
    struct Real {
        double* field;
        double value;
    } reals[] = {
        { &p.ReferenceLatitude, 48.19881429488 },
        { &p.ReferenceLongitude, 16.36594252286 },
        { &p.ReferenceHeight, 219.4873 },
        { &p.AntennaHeight, 5.25 * 1200.0 / 3937.0 },
        { &p.AntennaAPCL1, 0.0661 },
        { &p.AntennaARPHorz, 0.1 + 0.2 },
        { &p.AntennaARPVert, -0.0305 * 1200.0 / 3937.0 },
        { &p.RadioFrequency, 438.0125e6 },
        { &p.RawLoggingRate, 1.0 / 3.0 },
        { &p.AutoRecordDistance, 2.54e-7 },
        { &p.Tolerances[2].StdDevHorz, 0.0123456789 },
        { &p.Tolerances[2].StdDevVert, 0.0234567891 },
        { &p.Tolerances[2].PDOP, 2.75 },
        // Heights and offsets a crew typed in US survey feet, held in metres.
        { &p.Tolerances[0].StdDevHorz, 1e-7 },
        { &p.Tolerances[0].StdDevVert, (1.0 / 3.0) * 1200.0 / 3937.0 },
        { &p.Tolerances[1].StdDevHorz, 0.1 + 0.2 },
        { &p.Tolerances[1].StdDevVert, 1234567.891234 },
    };
    for (const Real& r : reals)
        *r.field = r.value;
    SaveToFile(store);
    // The text has as many digits as the value needs, neither cut to six decimals nor drawn out to
    // seventeen digits.
    EXPECT_NE(ReadFile().find("ReferenceLatitude=48.19881429488\r\n"), std::string::npos);

    CGnssProfileStore again;
    LoadClean(again);
    ASSERT_EQ(again.GetProfileCount(), 1);
    const GnssProfile* read = again.GetProfileAt(0);
    const char* const base = reinterpret_cast<const char*>(&p);
    for (const Real& r : reals) {
        // The distance of the field from the start of its profile finds the same field in the
        // profile read back. This holds because both are GnssProfile objects with one layout.
        const auto offset = reinterpret_cast<const char*>(r.field) - base;
        // Plain equality and no tolerance: a difference in the last bit is a failure here.
        EXPECT_EQ(*reinterpret_cast<const double*>(reinterpret_cast<const char*>(read) + offset), r.value)
            << "field at offset " << offset;
    }

    WriteFile("[INSTRUMENT]\nGNSSProfileRef=1\n[GNSS01]\nGNSSProfile=Old\nGNSSMode=16\n"
              "ReferenceLatitude=48.198814\nReferenceLongitude=16.365943\nReferenceHeight=219.487300\n"
              "AntennaHeight=1.876543\n");
    CGnssProfileStore old;
    LoadClean(old);
    ASSERT_EQ(old.GetProfileCount(), 1);
    EXPECT_EQ(old.GetProfileAt(0)->ReferenceLatitude, 48.198814);
    EXPECT_EQ(old.GetProfileAt(0)->ReferenceLongitude, 16.365943);
    // The file says 219.487300; trailing zeros do not change the number read.
    EXPECT_EQ(old.GetProfileAt(0)->ReferenceHeight, 219.4873);
    EXPECT_EQ(old.GetProfileAt(0)->AntennaHeight, 1.876543);
}

TEST_F(ProfileStoreTest, ListOperationsKeepTheKindIndices)
{
    CGnssProfileStore store;
    store.AddProfile("Demo", 32);
    store.AddProfile("Rover A", 4);
    store.AddProfile("Rover B", 4);
    // The remembered rover moves with each addition, from position 1 to position 2, and the
    // profile just added also becomes the current one.
    EXPECT_EQ(store.KindIndex(4), 2);
    EXPECT_STREQ(store.GetProfile().GNSSProfile, "Rover B");

    // Edits reach the entry on write-back only while the names match.
    store.GetProfile().Baud = 4800;
    store.WriteBackCurrent();
    EXPECT_EQ(store.GetProfileAt(2)->Baud, 4800);
    // The list entry is still called "Rover B", so the names differ, the write-back changes
    // nothing and the entry keeps 4800 instead of 9600.
    GnssSetText(store.GetProfile().GNSSProfile, "Renamed");
    store.GetProfile().Baud = 9600;
    store.WriteBackCurrent();
    EXPECT_EQ(store.GetProfileAt(2)->Baud, 4800);

    // Deleting leaves the index where it was.
    store.SelectProfile(1);
    // Selecting a profile also makes it the remembered one of its kind.
    EXPECT_EQ(store.KindIndex(4), 1);
    store.DeleteProfile(1);
    // With "Rover A" gone from position 1, "Rover B" moves up from 2, so the unchanged index now
    // names it.
    EXPECT_EQ(store.KindIndex(4), 1);
    EXPECT_STREQ(store.GetProfileAt(1)->GNSSProfile, "Rover B");
    // Positions outside the list, 7 past its end and -1 before its start, are ignored and leave
    // both profiles in place.
    store.DeleteProfile(7);
    store.SelectProfile(-1);
    EXPECT_EQ(store.GetProfileCount(), 2);
}

TEST_F(ProfileStoreTest, CombosListProfilesOfAKindAndModelsOpenToIt)
{
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
    // A plain combo box window is created first and then taken over by CValueCombo, so its
    // messages pass through the class under test.
    const HWND hwnd = ::CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 100,
        100, host.GetSafeHwnd(), nullptr, nullptr, nullptr);
    CValueCombo combo;
    ASSERT_TRUE(combo.SubclassWindow(hwnd));

    CGnssProfileStore store;
    store.AddProfile("Demo", 32);
    store.AddProfile("Rover A", 4);
    store.AddProfile("Reference", 16);
    store.AddProfile("Rover B", 4);
    // KindIndex returns a reference and can be assigned. Position 2 holds the reference profile,
    // so it is no valid choice for a rover.
    store.KindIndex(4) = 2; // nearest rover entry to position 2 is 1
    store.FillProfileCombo(&combo, 4);
    EXPECT_EQ(combo.GetCount(), 2);
    // The rovers sit at 1 and 3, equally far from 2; the lower position wins, is remembered and
    // becomes the current profile.
    EXPECT_EQ(store.KindIndex(4), 1);
    EXPECT_STREQ(store.GetProfile().GNSSProfile, "Rover A");

    // Reads the combo afresh at each call, so the list has to be copied, as below, when it is
    // needed after the next fill.
    auto names = [&] { return Items(combo); };
    auto has = [](const std::vector<std::string>& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };

    store.FillModelCombo(&combo, 16);
    std::vector<std::string> reference = names();
    for (const char* hidden : { "Hemisphere Crescent", "Leica GPS900", "Leica SR510", "Leica SR520", "NMEA",
             "Thales Z-Extreme", "Thales Z-FX", "Thales Z-Max", "Thales Z-Surveyor" })
        EXPECT_FALSE(has(reference, hidden)) << hidden;
    // The nine names above are what a reference profile lacks: 30 rows in the table less 9 leaves
    // 21.
    EXPECT_EQ(reference.size(), 21u);
    store.FillModelCombo(&combo, 4);
    EXPECT_EQ(names().size(), 26u);
    // Filling the list also selects the row of the model the profile names and loads that row into
    // the current profile, as the next line shows.
    EXPECT_EQ(combo.GetSelectedValue(), 10); // the profile's "NMEA"
    EXPECT_STREQ(store.GetCurrentProfile()->Model.Make, "NMEA");

    // The debug view offers NMEA to reference profiles once it was taken.
    app->SetViewDebug(1);
    // With the debug view on, taking row 10 widens the kinds in the table row itself, not just in
    // the profile's copy. That is why the mask is set back to 4, the rover bit alone, at the end.
    store.SetModel(10);
    store.FillModelCombo(&combo, 16);
    EXPECT_TRUE(has(names(), "NMEA"));
    GnssModelTableRow(10)->KindMask = 4; // the table is shared by the run
}

TEST_F(ProfileStoreTest, ValidateAgainstModelKeepsChoicesWithinTheModel)
{
    CGnssProfileStore store;
    // Both references stay good through the SetModel calls below, since the current profile and
    // its model row are refilled in place.
    GnssProfile& p = store.GetProfile();
    GnssModelRow& m = store.GetCurrentProfile()->Model;

    // Row 1 (solution mask 0x268, radio mask 0x1, no raw logging).
    store.SetModel(1);
    p.GNSSMode = 4;
    // 0x268 is 512 + 64 + 32 + 8. 32768 is not among these and is replaced by 32, which is not
    // simply the lowest bit; 64 is among them and stays; 0 means no solution chosen and stays 0.
    p.Tolerances[0].Solution = 32768;
    p.Tolerances[1].Solution = 0;
    p.Tolerances[2].Solution = 64;
    p.Tolerance = 2;
    // Post-processing needs raw data, which this model does not log, so the flag is cleared.
    p.Tolerances[2].PostProcess = 1;
    // 0x31 is 32 + 16 + 1. The 8 is not in it, so the mode falls back to 1, the lowest bit.
    p.CorrectionMode = 8; // modes 0x31
    p.CorrectionFlow = 5;
    store.ValidateAgainstModel();
    EXPECT_EQ(p.Tolerances[0].Solution, 32);
    EXPECT_EQ(p.Tolerances[1].Solution, 0);
    EXPECT_EQ(p.Tolerances[2].Solution, 64);
    EXPECT_EQ(p.Tolerances[2].PostProcess, 0);
    EXPECT_EQ(p.CorrectionMode, 1);
    EXPECT_EQ(p.CorrectionFlow, 0);

    // Row 11 (radio mask 0x4024).
    store.SetModel(11);
    // 0x4024 is 16384 + 32 + 4, so radio 4 is kept. 64 is not in the mask and gives way to 16384,
    // here the highest bit, unlike the correction mode above.
    EXPECT_EQ(m.RadioMask, 0x4024u);
    p.RadioModel = 4;
    store.ValidateAgainstModel();
    EXPECT_EQ(p.RadioModel, 4);
    p.RadioModel = 64;
    store.ValidateAgainstModel();
    EXPECT_EQ(p.RadioModel, 16384);

    // Row 8 offers receiver ports 0..3; row 4 carries corrections on port 4
    // only, outside the ports looked at, so the choice stays.
    store.SetModel(8);
    // 7 lies outside the ports 0 to 3, so the first port is taken.
    p.GNSSPort = 7;
    store.ValidateAgainstModel();
    EXPECT_EQ(p.GNSSPort, 0);
    store.SetModel(4);
    p.CorrectionPort = 2;
    store.ValidateAgainstModel();
    EXPECT_EQ(p.CorrectionPort, 2);

    // A reference profile gets solution 8 in all three sets, including the set that held 0 and was
    // left alone as a rover.
    p.GNSSMode = 16;
    store.ValidateAgainstModel();
    for (const GnssTolerance& t : p.Tolerances)
        EXPECT_EQ(t.Solution, 8);
}

// Needs neither a file nor the application, so it runs without the fixture.
TEST(GnssProfileStoreTest, AntennaHeightReducesTheSlantHeight)
{
    CGnssProfileStore store;
    GnssProfile& p = store.GetProfile();
    p.AntennaHeight = 2.0;
    // The antenna offsets are in millimetres, the height in metres: 100 here counts as 0.1 m.
    p.AntennaARPHorz = 100;
    p.AntennaARPVert = 30;
    p.AntennaAPCL1 = 60;
    EXPECT_EQ(store.GetAntennaHeight(0), 2.0);
    // The slant height is the long side of a right triangle: sqrt(2.0² - 0.1²) = sqrt(3.99), about
    // 1.9975. Adding 30 mm and 60 mm gives 2.0875.
    EXPECT_NEAR(store.GetAntennaHeight(1), std::sqrt(3.99) + 0.09, 1e-12);
    EXPECT_NEAR(store.GetAntennaHeight(1), 2.0875, 5e-5);
    // Way 2 leaves out the 60 mm and adds just the 30 mm; way 0 gives the height as entered, and
    // the unknown way 3 gives 0.
    EXPECT_NEAR(store.GetAntennaHeight(2), std::sqrt(3.99) + 0.03, 1e-12);
    EXPECT_EQ(store.GetAntennaHeight(3), 0.0);
    // A slant of 0.05 m is shorter than the horizontal offset of 0.1 m, so the root would be of a
    // negative number; the answer is 0 and not NaN.
    p.AntennaHeight = 0.05;
    EXPECT_EQ(store.GetAntennaHeight(1), 0.0);
    EXPECT_EQ(store.GetAntennaHeight(2), 0.0);
}

TEST(GnssTablesTest, RowsAndFlags)
{
    // The table has rows 0 to 29. A number outside them gives a null pointer, which a caller has
    // to test for.
    EXPECT_EQ(GnssModelTableRow(30), nullptr);
    EXPECT_EQ(GnssModelTableRow(-1), nullptr);
    EXPECT_STREQ(GnssModelTableRow(29)->Name, "Trimble 5800/R8");
    EXPECT_STREQ(GnssModelTableRow(29)->PortNames[3], "Internal Device");
    const GnssModelRow* altus = GnssModelTableRow(0);
    EXPECT_TRUE(CGnssProfileStore::IsFlagSet(altus->BaudFlags, 16));
    EXPECT_FALSE(CGnssProfileStore::IsFlagSet(altus->BaudFlags, 14));
    EXPECT_FALSE(CGnssProfileStore::IsFlagSet(altus->BaudFlags, 40));
    // A flag is the character at the given position of the text, counted from 0: in "01" position
    // 1 is set. A negative position answers false.
    EXPECT_FALSE(CGnssProfileStore::IsFlagSet("1", -1));
    EXPECT_TRUE(CGnssProfileStore::IsFlagSet("01", 1));
    EXPECT_TRUE(CGnssProfileStore::IsFlagSet(GnssModelTableRow(8)->MobileFlags, 10));

    CGnssProfileStore store;
    EXPECT_EQ(store.GetAntennaCount(), 64);
    EXPECT_EQ(store.GetAntenna(64), nullptr);
    const GnssAntennaRow* tripod = store.GetAntenna(32);
    EXPECT_STREQ(tripod->Model, "AT504 Tripod");
    EXPECT_EQ(tripod->MeasureToArpVert, 360.0);
    EXPECT_EQ(tripod->MeasureToArpHorz, 0.0);

    // The antennas offered with a make: the user row and the make's rows.
    auto offered = [&](const char* make) {
        int n = 0;
        for (int i = 0; i < 64; ++i) {
            const GnssAntennaRow* a = store.GetAntenna(i);
            // Comparing five characters lets "Novatel_OEM3" match a make that begins with "Novat",
            // so the receiver's family name does not have to agree.
            if (a->Kind == 1 || strncmp(a->Make, make, 5) == 0)
                ++n;
        }
        return n;
    };
    EXPECT_EQ(offered("Trimble"), 17);
    EXPECT_EQ(offered("Novatel_OEM3"), 11);
}

// Each entry the program cannot use keeps the built-in value and is named
// with its key and the file, once; the entries beside it are read.
TEST_F(ProfileStoreTest, AnEntryTheProgramCannotUseKeepsTheBuiltInValueAndIsNamed)
{
    // A complete section of usable entries. A case swaps the value of one key in it, so the key of
    // a new case has to be listed here too, or its bad value would not get into the file.
    const std::vector<std::pair<std::string, std::string>> good = { { "GNSSProfile", "Rover" },
        { "GNSSMode", "4" }, { "GNSSPort", "1" }, { "Port", "3" }, { "Baud", "115200" }, { "Parity", "0" },
        { "DataBits", "8" }, { "StopBits", "1" }, { "AntennaHeight", "1.8" }, { "AntennaARPVert", "-30.5" },
        { "ReferenceLatitude", "48.19881429488" }, { "ReferenceHeight", "219.4873" }, { "CorrectionBaud", "0" },
        { "Omnistar03", "7" }, { "Tolerance", "2" }, { "Tolerance1SVMask", "15" },
        { "Tolerance2StdDevHorz", "0.05" } };
    struct Case {
        const char* key;
        const char* value;
        // Held as text because the message prints a real of 0.0 as "0".
        const char* kept; // as the message says it
        std::function<void(const GnssProfile&)> expect;
    };
    // What is kept is the built-in value, not what an absent key gives: a bad Port ends up as 1,
    // while a missing one reads as 0. Tolerance=3 fails because the sets are numbered 0 to 2, and
    // a latitude of 95 is past the pole.
    const Case cases[] = {
        { "Port", "300", "1", [](const GnssProfile& p) { EXPECT_EQ(p.Port, 1); } },
        { "Baud", "12345", "38400", [](const GnssProfile& p) { EXPECT_EQ(p.Baud, 38400); } },
        { "Parity", "3", "0", [](const GnssProfile& p) { EXPECT_EQ(p.Parity, 0); } },
        { "DataBits", "9", "8", [](const GnssProfile& p) { EXPECT_EQ(p.DataBits, 8); } },
        { "StopBits", "one", "1", [](const GnssProfile& p) { EXPECT_EQ(p.StopBits, 1); } },
        { "GNSSPort", "9", "0", [](const GnssProfile& p) { EXPECT_EQ(p.GNSSPort, 0); } },
        { "CorrectionBaud", "-1", "38400", [](const GnssProfile& p) { EXPECT_EQ(p.CorrectionBaud, 38400); } },
        { "Tolerance", "3", "0", [](const GnssProfile& p) { EXPECT_EQ(p.Tolerance, 0); } },
        { "AntennaHeight", "1.8m", "0", [](const GnssProfile& p) { EXPECT_EQ(p.AntennaHeight, 0.0); } },
        { "AntennaARPVert", "nan", "0", [](const GnssProfile& p) { EXPECT_EQ(p.AntennaARPVert, 0.0); } },
        { "ReferenceLatitude", "95", "0", [](const GnssProfile& p) { EXPECT_EQ(p.ReferenceLatitude, 0.0); } },
        { "ReferenceHeight", "1e999", "0", [](const GnssProfile& p) { EXPECT_EQ(p.ReferenceHeight, 0.0); } },
        { "Omnistar03", "abc", "0", [](const GnssProfile& p) { EXPECT_EQ(p.Omnistar[2], 0); } },
        { "Tolerance1SVMask", "120", "10", [](const GnssProfile& p) { EXPECT_EQ(p.Tolerances[0].SVMask, 10); } },
        { "Tolerance2StdDevHorz", "-0.1", "0.1",
            [](const GnssProfile& p) { EXPECT_EQ(p.Tolerances[1].StdDevHorz, 0.1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string file = "[INSTRUMENT]\r\nGNSSProfileRov=1\r\n[GNSS01]\r\n";
        // key is a std::string, so the comparison looks at the characters and not at pointers.
        for (const auto& [key, value] : good)
            file += key + "=" + (key == c.key ? std::string(c.value) : value) + "\r\n";
        WriteFile(file);
        CGnssProfileStore store;
        const std::string text = LoadChecked(store);
        ASSERT_EQ(store.GetProfileCount(), 1);
        // Refers into the store's list, so it is good only while this store lives and its list
        // stays unchanged.
        const GnssProfile& p = *store.GetProfileAt(0);
        c.expect(p);
        EXPECT_NE(text.find("\"" + Path() + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("[GNSS01] ") + c.key + "=" + c.value + " cannot be used; " + c.kept
                      + " is used in its place."),
            std::string::npos)
            << text;
        // A message takes one line, so a single line break means the entry was named once and
        // nothing else was complained about.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        // The good entries beside it are read as they stand.
        EXPECT_STREQ(p.GNSSProfile, "Rover");
        EXPECT_EQ(p.GNSSMode, 4);
        // Left out when the height is the value being spoiled, since it then holds the built-in 0;
        // the latitude below is treated alike.
        if (std::string(c.key) != "AntennaHeight") {
            EXPECT_EQ(p.AntennaHeight, 1.8);
        }
        if (std::string(c.key) != "ReferenceLatitude") {
            EXPECT_EQ(p.ReferenceLatitude, 48.19881429488);
        }
        EXPECT_EQ(store.KindIndex(kGnssRover), 0);
    }
}

// A line longer than the reader takes is passed over and named; the
// entries after it and the next profile are read.
TEST_F(ProfileStoreTest, AnOverlongLineIsNamedAndTheRestOfTheFileIsRead)
{
    // GSMPIN is the sixth line counted from [INSTRUMENT], which is the number the message has to
    // give; its 2100 digits make the line too long for the reader.
    WriteFile("[INSTRUMENT]\r\nGNSSProfileRov=2\r\n[GNSS01]\r\nGNSSProfile=One\r\nGNSSMode=4\r\nGSMPIN="
        + std::string(2100, '7') + "\r\nAntennaHeight=1.8\r\n[GNSS02]\r\nGNSSProfile=Two\r\nGNSSMode=4\r\n");
    CGnssProfileStore store;
    const std::string text = LoadChecked(store);
    EXPECT_NE(text.find("Line 6 (\"GSMPIN=7777"), std::string::npos) << text;
    ASSERT_EQ(store.GetProfileCount(), 2);
    // The height stands after the long line and still belongs to section 01, so the reader found
    // the true end of that line and did not lose its section.
    EXPECT_EQ(store.GetProfileAt(0)->AntennaHeight, 1.8);
    EXPECT_STREQ(store.GetProfileAt(1)->GNSSProfile, "Two");
    // GNSSProfileRov=2 means section 02, which is position 1.
    EXPECT_EQ(store.KindIndex(kGnssRover), 1);
}

} // namespace kw_c_gnss_profile_store_test
using namespace kw_c_gnss_profile_store_test;
