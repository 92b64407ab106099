// The GNSS data record: its reset values, deep copies, the sourcetable
// format classes, the file list and the stale-solution rule.
#include "gnss/CGnssData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace kw_c_gnss_data_test {

// Fills the five fields the tests care about and leaves the others at the entry's own defaults.
// Many callers pass 0 for all but the PRN, because the list tests find and order entries by PRN
// alone.
CGnssSatellite Sat(int prn, int az, int el, double snr, int used)
{
    CGnssSatellite s;
    s.Prn = prn;
    s.Azimuth = az;
    s.Elevation = el;
    s.Snr = snr;
    s.Used = used;
    return s;
}

TEST(CGnssDataTest, ResetValues)
{
    // Values are moved off their defaults before the Reset, so a Reset that skipped the solution,
    // the link, the satellites, the file list, the L-band part or UpdateKind would leave a trace
    // that the checks below find.
    CGnssData d;
    d.GetSolution()->Latitude = 51.5;
    d.GetSolution()->Type = 32768;
    d.GetLink()->DataAge = 1.0;
    d.GetSatList()->Add(Sat(5, 1, 2, 3, 1));
    d.GetFileList()->MemoryFree = 10;
    d.GetLband()->HpStations[5] = 7;
    d.UpdateKind = 3;
    d.Reset();
    CGnssSolution* s = d.GetSolution();
    // An unset time is the GPS epoch, the same value that week 0, second 0 gives in the next test,
    // and not a row of zeros.
    EXPECT_EQ(s->Time, (CGnssTime { 1980, 1, 6, 0, 0, 0 }));
    EXPECT_EQ(s->Latitude, 0);
    EXPECT_EQ(s->Longitude, 0);
    EXPECT_EQ(s->Height, 0);
    EXPECT_EQ(s->HeightReduced, 1);
    EXPECT_EQ(s->SigmaLatitude, 99.0);
    EXPECT_EQ(s->SigmaLongitude, 99.0);
    EXPECT_EQ(s->SigmaHeight, 99.0);
    // For speed and course, -99.0 stands for "not reported". CGnssController derives both from
    // successive positions only when both hold it; a speed of 0.0 counts as reported and is kept,
    // so Reset must not put 0 here.
    EXPECT_EQ(s->Speed, -99.0);
    EXPECT_EQ(s->Course, -99.0);
    EXPECT_EQ(s->Type, 2);
    EXPECT_EQ(d.GetLink()->DataAge, 99.0);
    EXPECT_EQ(d.GetFileList()->MemoryTotal, -1);
    EXPECT_EQ(d.GetFileList()->MemoryFree, -1);
    EXPECT_EQ(d.GetSatList()->GetCount(), 0);
    EXPECT_EQ(d.GetSourceTable()->GetCount(), 0);
    EXPECT_EQ(d.GetFileList()->GetCount(), 0);
    EXPECT_EQ(d.GetLband()->HpStations[5], 0);
    EXPECT_EQ(d.GetLband()->VbsExpiry, (CGnssTime { 1980, 1, 6, 0, 0, 0 }));
    EXPECT_EQ(d.UpdateKind, 1);
    // This entry is newly constructed, as the record's own list is empty after the Reset. Its
    // unset time lies before the GPS epoch and so differs from the unset time of a solution.
    EXPECT_EQ(CGnssFile().Time, (CGnssTime { 1979, 1, 1, 0, 0, 0 }));
}

TEST(CGnssDataTest, GpsWeekAndSecondsMakeTheCalendarTime)
{
    // Week 2000 began on 2018-05-06 (as GPS calendars publish it); no leap
    // seconds are applied.
    CGnssTime t;
    // Two days after Sunday 6 May is 8 May, then 13 h, 5 min and 7.9 s. The fraction is cut, not
    // rounded: the expected second is 7, where rounding would give 8.
    t.SetFromGpsTime(2000, 86400.0 * 2 + 3600 * 13 + 60 * 5 + 7.9);
    EXPECT_EQ(t, (CGnssTime { 2018, 5, 8, 13, 5, 7 }));
    t.SetFromGpsTime(0, 0);
    EXPECT_EQ(t, (CGnssTime { 1980, 1, 6, 0, 0, 0 }));
}

TEST(CGnssDataTest, CopyIsDeepAndOutlivesItsSource)
{
    // The source lives on the heap so that it can be destroyed before the copy is examined.
    auto source = std::make_unique<CGnssData>();
    source->Reset();
    source->GetSolution()->Latitude = 47.25;
    source->GetSolution()->VectorMatrix[8] = 0.004;
    source->GetLink()->ReferenceId = "BASE1";
    source->GetStatus()->Sensor[5] = "FW 4.2";
    source->GetSatList()->Hdop = 0.9;
    for (int prn : { 3, 17, 22 })
        source->GetSatList()->Add(Sat(prn, prn * 10, 45, 42.5, 1));
    CNtripSource mount;
    mount.Mountpoint = "RTCM3_NEAR";
    mount.Format = "RTCM 3.2";
    source->GetSourceTable()->Add(mount);
    CGnssFile file;
    file.Name = "LOG001.DAT";
    file.Current = 1;
    source->GetFileList()->Add(file);
    source->GetLband()->Service = "OmniSTAR";

    CGnssData copy;
    copy.Reset();
    // The copy starts with five satellites, more than the three in the source. Copying has to drop
    // the surplus as well as overwrite, which the null GetAt(3) below confirms.
    for (int prn : { 1, 2, 4, 5, 6 })
        copy.GetSatList()->Add(Sat(prn, 0, 0, 0, 0));
    copy.Copy(*source);
    // From here on, a string, list or part that the copy merely shared with its source would be
    // gone, so the checks below read only what the copy owns.
    source.reset();

    ASSERT_EQ(copy.GetSatList()->GetCount(), 3);
    EXPECT_EQ(copy.GetSatList()->GetAt(1)->Prn, 17);
    EXPECT_EQ(copy.GetSatList()->GetAt(1)->Azimuth, 170);
    EXPECT_EQ(copy.GetSatList()->GetAt(1)->Snr, 42.5);
    EXPECT_EQ(copy.GetSatList()->GetAt(3), nullptr);
    EXPECT_EQ(copy.GetSatList()->Hdop, 0.9);
    EXPECT_EQ(copy.GetSolution()->Latitude, 47.25);
    EXPECT_EQ(copy.GetSolution()->VectorMatrix[8], 0.004);
    EXPECT_EQ(copy.GetLink()->ReferenceId, "BASE1");
    EXPECT_EQ(copy.GetStatus()->Sensor[5], "FW 4.2");
    ASSERT_EQ(copy.GetSourceTable()->GetCount(), 1);
    // The class was worked out from the format text when the entry was added ("RTCM 3.2" gives 2)
    // and has to travel with the entry.
    EXPECT_EQ(copy.GetSourceTable()->GetAt(0)->FormatClass, 2);
    CString current;
    copy.GetFileList()->GetCurrentName(current);
    EXPECT_EQ(current, "LOG001.DAT");
    EXPECT_EQ(copy.GetLband()->Service, "OmniSTAR");
}

TEST(CGnssDataTest, SatelliteEntriesOnlyCopyKeepsDopsAndCount)
{
    CGnssSatList gsv;
    gsv.Add(Sat(9, 0, 0, 0, 0));
    gsv.Add(Sat(2, 0, 0, 0, 0));
    gsv.Pdop = 7;
    CGnssSatList record;
    record.Pdop = 1.5;
    record.Hdop = 0.8;
    record.Vdop = 1.2;
    record.SatellitesUsed = 8;
    record.Add(Sat(30, 0, 0, 0, 0));
    // With true, only the entries are replaced: satellite 30 makes way for 9 and 2, while the Pdop
    // of 7 in gsv is ignored. The result is the number of entries now held.
    EXPECT_EQ(record.Copy(gsv, true), 2);
    EXPECT_EQ(record.Pdop, 1.5);
    EXPECT_EQ(record.Hdop, 0.8);
    EXPECT_EQ(record.Vdop, 1.2);
    EXPECT_EQ(record.SatellitesUsed, 8);
    ASSERT_EQ(record.GetCount(), 2);
    // SetUsed finds the entry by PRN, not by index. Satellite 2 is still second in the list here;
    // after the sort it is first, and its mark has moved with it.
    record.SetUsed(2, 1);
    record.SortByPrn();
    EXPECT_EQ(record.GetAt(0)->Prn, 2);
    EXPECT_EQ(record.GetAt(0)->Used, 1);
    EXPECT_EQ(record.GetAt(1)->Used, 0);
    record.ClearUsed();
    EXPECT_EQ(record.GetAt(0)->Used, 0);
    // With false, the list's own figures come across too, so Pdop becomes 7 and the count of 8
    // used satellites gives way to the 0 that gsv was never moved from.
    EXPECT_EQ(record.Copy(gsv, false), 2);
    EXPECT_EQ(record.Pdop, 7);
    EXPECT_EQ(record.SatellitesUsed, 0);
}

TEST(CGnssDataTest, SourcetableFormatClasses)
{
    // The rows fix the order of precedence when a text names several formats: RTCM 3 wins over
    // RTCM 2, and RTCM 2 wins over CMR, wherever each stands in the text. The space before the
    // version is optional, capitals are required, and a text that matches nothing gets class 0.
    struct Case {
        const char* format;
        int cls;
    } cases[] = {
        { "RTCM 3.1", 2 },
        { "RTCM3.2", 2 },
        { "RTCM 2.3", 1 },
        { "RTCM2", 1 },
        { "CMR+", 3 },
        { "CMRx", 3 },
        { "RTCM 2.3/RTCM 3.0", 2 },
        { "CMR/RTCM 2", 1 },
        { "rtcm 3", 0 },
        { "RAW", 0 },
        { "", 0 },
    };
    CNtripSourceTable table;
    for (const Case& c : cases) {
        CNtripSource s;
        s.Mountpoint = c.format;
        s.Format = c.format;
        s.FormatClass = 99; // not taken over
        table.Add(s);
    }
    for (int i = 0; i < table.GetCount(); ++i)
        EXPECT_EQ(table.GetAt(i)->FormatClass, cases[i].cls) << cases[i].format;
    EXPECT_EQ(table.GetAt(-1), nullptr);
}

TEST(CGnssDataTest, SourcetableUpdateMatchesTheMountpointExactly)
{
    CNtripSourceTable table;
    CNtripSource a;
    a.Mountpoint = "Near";
    a.Format = "RTCM 2";
    a.Carrier = 1;
    table.Add(a);
    CNtripSource change = a;
    // The new name differs from the stored one only in case. Update must then change nothing, and
    // it does not add the unknown mount point as a new entry by way of entry 0.
    change.Mountpoint = "NEAR";
    change.Format = "RTCM 3";
    change.Carrier = 2;
    table.Update(change);
    EXPECT_EQ(table.GetAt(0)->Format, "RTCM 2");
    EXPECT_EQ(table.GetAt(0)->Carrier, 1);
    change.Mountpoint = "Near";
    table.Update(change);
    EXPECT_EQ(table.GetAt(0)->Format, "RTCM 3");
    EXPECT_EQ(table.GetAt(0)->Carrier, 2);
    // Update works the class out again from the new format: "RTCM 2" had given 1, "RTCM 3" gives
    // 2.
    EXPECT_EQ(table.GetAt(0)->FormatClass, 2);
    CNtripSourceTable other;
    EXPECT_EQ(other.Copy(table), 1);
}

// A caster's record is read as written; one the caster cut off is not read
// at all, wherever the cut fell.
TEST(CGnssDataTest, ASourceRecordIsReadAsWrittenAndACutOneNotAtAll)
{
    // The head holds eleven fields, so each row goes on with the twelfth, and the solution is the
    // thirteenth. Inside the quotes a semicolon does not end the field, and a doubled quote mark
    // reads as one.
    const std::string head = "STR;M*1;\"Say \"\"Hi\"\"; ok\";RTCM 3.3;1005(10);2;GNSS;NET;AUT;48.30;14.29;";
    struct Case {
        std::string record;
        bool read;
        const char* identifier;
        double longitude;
        int solution;
    } cases[] = {
        { head + "1;1;gen;none;B;N;0;\r\n", true, "Say \"Hi\"; ok", 14.29, 1 },
        { head + "0;1", true, "Say \"Hi\"; ok", 14.29, 1 }, // no field after the solution
        { "STR;M*1;Linz, Urfahr;RTCM 3.3;;2;GPS;N;AUT;48.3;-14.29;0;0;x", true, "Linz  Urfahr", -14.29, 0 },
        { head + "0;", false, "", 0, 0 }, // cut before the solution
        { head + "0", false, "", 0, 0 },
        { "STR;M*1;Lin", false, "", 0, 0 },
        { "STR;M*1;\"Linz; Urfahr;RTCM 3.3;;2;GPS;N;AUT;48.3;14.29;0;0;x", false, "", 0, 0 }, // in its quote
        { "CAS;caster;2101;x;y;0;AUT;48;14;0;0;x", false, "", 0, 0 },
    };
    for (const Case& c : cases) {
        CNtripSource entry;
        EXPECT_EQ(entry.ReadRecord(c.record.data(), c.record.size()), c.read) << c.record;
        // A refused record leaves the entry as it was constructed, even where the mount point
        // stood whole before the cut. In the rows that are read, a comma becomes a space, so
        // "Linz, Urfahr" ends up with two spaces.
        EXPECT_STREQ(entry.Mountpoint, c.read ? "M*1" : "") << c.record;
        EXPECT_STREQ(entry.Identifier, c.identifier) << c.record;
        EXPECT_DOUBLE_EQ(entry.Longitude, c.longitude) << c.record;
        EXPECT_EQ(entry.Solution, c.solution) << c.record;
    }
}

// A caster that writes its table in Latin-1: the names read as the same
// letters (Latin-1 and Windows-1252 share 0xA0 to 0xFF), and the mount
// point is requested in the caster's own bytes.
TEST(CGnssDataTest, ALatin1RecordReadsItsLettersAndKeepsTheCastersBytes)
{
    // A \x escape in C++ takes in every hex digit that follows it. The letters after these escapes
    // (N, r) and the semicolon are not hex digits; a name with a letter from A to F in that place
    // would need its literal split.
    const std::string record = "STR;M\xDCNCHEN;Landesamt f\xFCr Vermessung, N\xFCrnberg;RTCM 3.2;1004(1);2;GPS;"
                               "Bayern\xB0;DEU;48.14;11.58;1;0;sNTRIP;none;B;N;0;\r\n";
    CNtripSource entry;
    ASSERT_TRUE(entry.ReadRecord(record.data(), record.size()));
    EXPECT_EQ(std::string(entry.CasterMountpoint.c_str()), "M\xDCNCHEN");
    EXPECT_EQ(std::string(entry.Mountpoint.c_str()), "M\xDCNCHEN");
    EXPECT_EQ(std::string(entry.Identifier.c_str()), "Landesamt f\xFCr Vermessung  N\xFCrnberg");
    EXPECT_EQ(std::string(entry.Network.c_str()), "Bayern\xB0");
    EXPECT_DOUBLE_EQ(entry.Latitude, 48.14);
    EXPECT_EQ(entry.Solution, 0);
}

TEST(CGnssDataTest, CurrentLogFile)
{
    CGnssFileList files;
    CString name;
    CGnssFile f;
    f.Name = "day1.log";
    files.Add(f);
    f.Name = "day2.log";
    files.Add(f);
    // The name is filled beforehand to show that GetCurrentName empties the caller's string when
    // no file is current, instead of leaving an old name in it.
    name = "stale";
    files.GetCurrentName(name);
    EXPECT_EQ(name, "");
    // File names match without regard to case, unlike mount points, and the name handed back is
    // the one stored, not the one asked for.
    files.SetCurrent("DAY2.LOG");
    files.GetCurrentName(name);
    EXPECT_EQ(name, "day2.log");
    EXPECT_EQ(files.GetAt(0)->Current, 0);
    EXPECT_EQ(files.GetAt(2), nullptr);
}

TEST(CGnssDataTest, DemoteStaleSolution)
{
    // The limit is 2.0: an age of exactly 2.0 keeps its type, while 2.5 turns 32768 into 16. Age
    // alone does not decide: with 64 required, type 32768 stays at 2.5, and with 8 required, type
    // 32 stays at 9.0. Type 2, no solution, is not raised to 16.
    struct Case {
        int required;
        double age;
        int type;
        int expected;
    } cases[] = {
        { 32768, 2.0, 32768, 32768 },
        { 32768, 2.5, 32768, 16 },
        { 32768, 2.5, 2, 2 },
        { 64, 2.5, 32768, 32768 },
        { 32, 9.0, 32, 16 },
        { 2048, 9.0, 8, 16 },
        { 8, 9.0, 32, 32 },
    };
    for (const Case& c : cases) {
        CGnssData d;
        d.Reset();
        // Reset leaves the age at 99.0, far beyond the limit, so the age has to be set after it.
        d.GetLink()->DataAge = c.age;
        d.GetSolution()->Type = c.type;
        d.DemoteStaleSolution(c.required, 2.0);
        EXPECT_EQ(d.GetSolution()->Type, c.expected) << c.required << " " << c.age << " " << c.type;
    }
}

TEST(CGnssDataTest, ClearSolution)
{
    CGnssData d;
    d.Reset();
    d.GetSolution()->Type = 2048;
    d.GetSatList()->Pdop = 2;
    d.GetSatList()->SatellitesUsed = 9;
    d.GetSatList()->Add(Sat(1, 0, 0, 0, 1));
    d.ClearSolution();
    EXPECT_EQ(d.GetSolution()->Type, 2);
    EXPECT_EQ(d.GetSatList()->Pdop, 0);
    EXPECT_EQ(d.GetSatList()->SatellitesUsed, 0);
    // The satellite itself stays in the list; only the figures that belong to the solution are
    // cleared.
    EXPECT_EQ(d.GetSatList()->GetCount(), 1);
}

// Everything a reader of the record can see, as text.
std::string Describe(CGnssData& d)
{
    char text[400];
    const CGnssSolution* s = d.GetSolution();
    const CGnssLink* l = d.GetLink();
    std::string out;
    // Seventeen significant digits tell any two different doubles apart, so a copy that is off in
    // the last bit gives a different text. A field missing from this text is not compared by the
    // copy test below, so new fields of the record belong here too.
    snprintf(text, sizeof text, "sol %.17g %.17g %d %.17g|link %s %s %.17g %d|kind %d|", s->Latitude, s->Height,
        s->Type, s->Baseline[2], l->ReferenceId.c_str(), l->LinkStatus.c_str(), l->DataAge, l->DataCount,
        d.UpdateKind);
    out += text;
    for (const CString& p : d.GetStatus()->Power)
        out += std::string(p.c_str()) + ",";
    out += d.GetStatus()->Sensor[3].c_str();
    const CGnssSatList* sats = d.GetSatList();
    out += "|sats " + std::to_string(sats->SatellitesUsed) + " " + std::to_string(sats->Hdop);
    for (int i = 0; i < sats->GetCount(); ++i)
        out += " " + std::to_string(sats->GetAt(i)->Prn) + "/" + std::to_string(sats->GetAt(i)->Used);
    out += "|table";
    for (int i = 0; i < d.GetSourceTable()->GetCount(); ++i)
        out += std::string(" ") + d.GetSourceTable()->GetAt(i)->Mountpoint.c_str();
    CGnssFileList* files = d.GetFileList();
    out += "|files " + std::to_string(files->MemoryFree);
    for (int i = 0; i < files->GetCount(); ++i)
        out += std::string(" ") + files->GetAt(i)->Name.c_str() + "/" + std::to_string(files->GetAt(i)->Current);
    out += std::string("|lband ") + d.GetLband()->Service.c_str() + " " + std::to_string(d.GetLband()->SignalLevel);
    return out;
}

TEST(CGnssDataTest, CopyingTheChangedPartsKeepsTheCopyEqualToTheRecord)
{
    // A working record changed part by part through its accessors, brought
    // into its published copy after every few changes: the copy always
    // reads as a full copy of the record would.
    std::mt19937 random(2026);
    // Both records live through all the rounds, so the published one carries whatever earlier
    // copies left in it. The seed is fixed, so a failing round number comes back on the next run.
    CGnssData working;
    CGnssData published;
    for (int round = 0; round < 3000; ++round) {
        // Between none and two changes are made; a round without changes checks that copying
        // nothing leaves the published record right.
        const int changes = static_cast<int>(random() % 3);
        for (int k = 0; k < changes; ++k) {
            const int value = static_cast<int>(random() % 1000);
            const CString text = ("T" + std::to_string(value)).c_str();
            switch (random() % 13) {
            case 0:
                working.GetSolution()->Latitude = value / 7.0;
                break;
            case 1:
                working.GetSolution()->Type = value;
                break;
            case 2:
                working.GetLink()->ReferenceId = text;
                break;
            case 3:
                working.GetLink()->DataAge = value;
                break;
            case 4:
                working.GetStatus()->Power[value % 3] = text;
                break;
            case 5:
                working.GetStatus()->SetVolts(1, value / 10.0);
                break;
            case 6: {
                CGnssSatellite s;
                s.Prn = value;
                working.GetSatList()->Add(s);
                working.GetSatList()->SetUsed(value, 1);
                break;
            }
            case 7:
                working.GetSatList()->ClearEntries();
                working.GetSatList()->SatellitesUsed = value;
                break;
            case 8: {
                CNtripSource source;
                source.Mountpoint = text;
                // Emptying the table about one time in four makes it shrink as well as grow, so
                // the published copy must also lose entries it already holds.
                if (value % 4 == 0)
                    working.GetSourceTable()->Clear();
                working.GetSourceTable()->Add(source);
                break;
            }
            case 9: {
                CGnssFile file;
                file.Name = text;
                if (value % 4 == 0)
                    working.GetFileList()->Clear();
                working.GetFileList()->Add(file);
                working.GetFileList()->SetCurrent(text);
                break;
            }
            case 10:
                working.GetFileList()->MemoryFree = value;
                break;
            case 11:
                working.GetLband()->Service = text;
                working.GetLband()->SignalLevel = value;
                break;
            default:
                // UpdateKind is written directly, with no accessor call that could mark it as
                // changed, and still has to reach the copy.
                working.UpdateKind = value;
                break;
            }
        }
        // This happens in rounds 250, 750 and so on up to 2750, before the copy, so that a change
        // to every part at once is carried over too.
        if (round % 500 == 250)
            working.Reset();
        working.CopyChangedTo(published);
        // The yardstick is built anew each round and has no history. It is described in place of
        // the working record, whose accessors are thereby left alone between rounds.
        CGnssData full;
        full.Copy(working);
        ASSERT_EQ(Describe(published), Describe(full)) << round;
    }
}

TEST(CGnssDataTest, VoltsReadAsPrintfWritesThem)
{
    // Ties of the decimal (0.25 is one, 0.35 lies below its tie), values
    // that round to zero with a sign, the largest quick values and beyond,
    // and words for no number.
    const double cases[] = { 0, -0.0, 0.05, 0.15, 0.25, 0.35, 0.45, 2.5, 12.25, 12.34, 7.91, 8.05, -0.04, -0.05, -12.25,
        99999999999999.95, 99999999999999.94, 1e14, 1e14 + 0.5, 123456789012345.67, 1e300, -1e300, 5e-324,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() };
    CGnssStatus status;
    auto expectAsPrintf = [&](double volts) {
        // The longest text here is that of -1e300: a sign, 301 digits, the point, one decimal and
        // the V, 305 characters in all.
        char expected[400];
        snprintf(expected, sizeof expected, "%.1fV", volts);
        status.SetVolts(2, volts);
        EXPECT_STREQ(status.Power[2].c_str(), expected) << volts;
    };
    for (double volts : cases)
        expectAsPrintf(volts);
    // Every tie and near-tie of the tenths up to 1000 V, and random values
    // of every scale.
    for (int k = 0; k < 20000; ++k) {
        // These run from 0.05 for k = 0 to 1999.95 for k = 19999. The neighbours on either side
        // are the closest doubles there are, so a shortcut that multiplies by ten and rounds would
        // show its error here.
        const double tie = (2 * k + 1) / 20.0;
        expectAsPrintf(tie);
        expectAsPrintf(std::nextafter(tie, 0.0));
        expectAsPrintf(std::nextafter(tie, 1e9));
    }
    std::mt19937_64 random(14);
    // HasFailure ends the loop at the first mismatch, which keeps one error from filling the log
    // with thousands of messages.
    for (int round = 0; round < 100000 && !HasFailure(); ++round) {
        // The remainder is cast to int before 16 is taken off, since the generator's unsigned type
        // would wrap instead of going negative. The powers run from -16 to 15 and the factor from
        // -1000 to 999.999, so sizes reach 1e18, beyond the quick range.
        const double scale = std::pow(10.0, static_cast<int>(random() % 32) - 16);
        expectAsPrintf((static_cast<double>(random() % 2000000) - 1000000.0) / 1000.0 * scale);
    }
}

} // namespace kw_c_gnss_data_test
using namespace kw_c_gnss_data_test;
