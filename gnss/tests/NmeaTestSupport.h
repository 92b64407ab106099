// Helpers of the NMEA tests: sentences with their checksum, and the
// sentences of a receiver log as the receiver sends them.
#pragma once

#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace nmeatest {

// The sentence with "*hh" appended, without a line end (the port hands
// lines over without it).
inline std::string WithChecksum(const std::string& body)
{
    char buffer[300];
    snprintf(buffer, sizeof buffer, "%s", body.c_str());
    EXPECT_EQ(AppendNmeaChecksum(buffer, sizeof buffer), 1);
    std::string s(buffer);
    return s.substr(0, s.size() - 2);
}

// The sentences of a log of testdata/gnss, each ended with CR LF.
inline std::string LogBytes(const char* name)
{
    std::ifstream log(std::string(KW_TESTDATA) + "/gnss/" + name);
    std::string line, bytes;
    while (std::getline(log, line))
        if (!line.empty() && line[0] == '$')
            bytes += line + "\r\n";
    return bytes;
}

// The generic NMEA driver fed sentences directly, and what it published.
class NmeaDriver {
public:
    NmeaDriver()
        : receiver(&store)
    {
    }
    int Feed(const std::string& sentence)
    {
        return receiver.ParseMessage(sentence.c_str(), static_cast<int>(sentence.size()));
    }
    CGnssSolution Solution()
    {
        CGnssData d;
        EXPECT_EQ(receiver.GetPublishedData(d), 1);
        return *d.GetSolution();
    }
    CGnssProfileStore store;
    CNmeaReceiver receiver;
};

} // namespace nmeatest
