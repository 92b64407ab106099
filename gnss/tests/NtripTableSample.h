// A caster's sourcetable that every reader of one is fed in its make's
// framing: a mountpoint with "*" in its name, an identifier in quotes with
// a comma and a semicolon of its own, a plain record, and a last record the
// caster cut off when it closed (its longitude half sent).
#pragma once

#include "gnss/CGnssData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ntripsample {

inline const std::vector<std::string>& Records()
{
    static const std::vector<std::string> records = {
        "STR;VRS*3;\"Bonn, Rhein; DE\";RTCM 3.2;1004(1),1006(10);2;GPS+GLO;KW;DEU;50.73;7.10;1;1;sNTRIP;none;B;N;"
        "2400;",
        "STR;PLAIN;Berlin, Mitte;CMR+;;1;GPS;KW;DEU;52.50;13.40;0;0;test;none;N;N;0;",
        "STR;CUT;Munich;RTCM 3.2;1004(1);2;GPS;KW;DEU;48.14;11.5",
    };
    return records;
}

// The two whole records, as the caster wrote them (a comma in a field
// without quotes reads as a blank), and nothing of the cut one.
inline void ExpectTheWholeRecords(const CNtripSourceTable& table)
{
    ASSERT_EQ(table.GetCount(), 2);
    const CNtripSource* quoted = table.GetAt(0);
    EXPECT_STREQ(quoted->Mountpoint, "VRS*3");
    EXPECT_STREQ(quoted->Identifier, "Bonn, Rhein; DE");
    EXPECT_STREQ(quoted->Format, "RTCM 3.2");
    EXPECT_STREQ(quoted->FormatDetails, "1004(1) 1006(10)");
    EXPECT_EQ(quoted->FormatClass, 2);
    EXPECT_EQ(quoted->Carrier, 2);
    EXPECT_STREQ(quoted->NavSystem, "GPS+GLO");
    EXPECT_STREQ(quoted->Network, "KW");
    EXPECT_STREQ(quoted->Country, "DEU");
    EXPECT_DOUBLE_EQ(quoted->Latitude, 50.73);
    EXPECT_DOUBLE_EQ(quoted->Longitude, 7.10);
    EXPECT_EQ(quoted->Nmea, 1);
    EXPECT_EQ(quoted->Solution, 1);
    const CNtripSource* plain = table.GetAt(1);
    EXPECT_STREQ(plain->Mountpoint, "PLAIN");
    EXPECT_STREQ(plain->Identifier, "Berlin  Mitte");
    EXPECT_EQ(plain->FormatClass, 3);
    EXPECT_DOUBLE_EQ(plain->Longitude, 13.40);
    EXPECT_EQ(plain->Solution, 0);
}

// A caster's own name in UTF-8 ("MÜNCHEN1", "München Süd") as str2str and
// most casters send it, and an identifier far longer than a usual line.
inline const char kUtf8Mountpoint[] = "M\xC3\x9C" "NCHEN1";
inline const std::string& LongIdentifier()
{
    static const std::string text = [] {
        std::string t = "Landesamt f\xC3\xBCr Vermessung";
        while (t.size() < 150)
            t += " - Referenzstation Nord";
        return t;
    }();
    return text;
}
inline const std::vector<std::string>& WideRecords()
{
    static const std::vector<std::string> records = {
        std::string("STR;") + kUtf8Mountpoint
            + ";M\xC3\xBCnchen S\xC3\xBC" "d;RTCM 3.2;1004(1);2;GPS;KW;DEU;48.14;11.58;1;0;sNTRIP;none;B;N;0;",
        "STR;LONG1;" + LongIdentifier() + ";RTCM 3.2;1004(1);2;GPS;KW;DEU;53.55;9.99;0;1;sNTRIP;none;B;N;0;",
    };
    return records;
}

// The two entries of WideRecords from `first` on: the texts as Windows-1252
// shows them, the mount point's bytes as the caster sent them.
inline void ExpectTheWideRecords(const CNtripSourceTable& table, int first)
{
    ASSERT_GE(table.GetCount(), first + 2);
    const CNtripSource* munich = table.GetAt(first);
    EXPECT_STREQ(munich->Mountpoint, "M\xDC" "NCHEN1");
    EXPECT_STREQ(munich->CasterMountpoint, kUtf8Mountpoint);
    EXPECT_STREQ(munich->Identifier, "M\xFCnchen S\xFC" "d");
    EXPECT_EQ(munich->Nmea, 1);
    const CNtripSource* lengthy = table.GetAt(first + 1);
    EXPECT_STREQ(lengthy->Mountpoint, "LONG1");
    EXPECT_EQ(std::string(lengthy->Identifier.c_str()), "Landesamt f\xFCr" + LongIdentifier().substr(14));
    EXPECT_DOUBLE_EQ(lengthy->Longitude, 9.99);
    EXPECT_EQ(lengthy->Solution, 1);
}

} // namespace ntripsample
