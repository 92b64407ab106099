// A NovAtel OEM3 receiver for the tests: its PRTKA position log, and the
// answers of a receiver on com1 scripted from what the driver asks.
#pragma once

#include "NmeaTestSupport.h"
#include "ScriptedLineDevice.h"

#include <cstdio>
#include <string>

namespace oem3test {

using nmeatest::WithChecksum;

// A PRTKA log at 51.116 N, 114.038 W, 1064.952 m (the antenna's height).
inline std::string Prtka(int solution, int satellites, int rtk, int position)
{
    char body[300];
    snprintf(body, sizeof body,
        "$PRTKA,1419,340033.00,1.5,%d,8,5,51.11636418888,-114.03832502118,1064.952,-16.27,61,0.010,0.011,0.020,"
        "%d,%d,%d,0,119",
        satellites, solution, rtk, position);
    return WithChecksum(body);
}

// An OEM3 receiver on com1: the prompt answers commands, the log asked for
// answers a query. Commands beginning with `silentAt` get no answer.
struct Oem3Answers {
    std::string silentAt;
    void operator()(const std::string& line, ScriptedLineDevice& device) const
    {
        if (!silentAt.empty() && line.compare(0, silentAt.size(), silentAt) == 0)
            return;
        if (line == "log vera,once")
            device.Send(WithChecksum("$VERA,1,2,OEM-3 SW 4.50Sx1") + "\r\n");
        else if (line == "battery")
            device.Send(WithChecksum("$BATA,A,12345,7500") + "\r\n");
        else if (line == "pversion")
            device.Send(WithChecksum("$PSNA,1,2,SGL123") + "\r\n");
        else if (line == "log prtka,once")
            device.Send(Prtka(0, 7, 0, 4) + "\r\n");
        else if (line == "log gpzda,once")
            device.Send(WithChecksum("$GPZDA,201530.00,04,07,2010,00,00") + "\r\n");
        else if (line == "log gpgsa,once")
            device.Send(WithChecksum("$GPGSA,A,3,01,02,03,04,,,,,,,,,1.8,0.9,1.5") + "\r\n");
        else if (line == "log spha,once")
            device.Send(WithChecksum("$SPHA,1419,340033.00,0.25,123.5,0.01,0") + "\r\n");
        else if (line == "log rtkoa,once")
            device.Send(WithChecksum("$RTKOA,1419,340033.00,5,9,8,0,0,0,0,0,0.00012,0.00001,-0.00002,0.00001,"
                            "0.00015,0.00003,-0.00002,0.00003,0.0004,1.5,-2.5,3.5,0.012,0.015,0.030,0,0,0,0")
                + "\r\n");
        else if (line.compare(0, 4, "log ") == 0 && line.find("once") != std::string::npos)
            ; // logs the fake does not keep: the query runs out
        else
            device.Send("com1>\r\n");
    }
};

} // namespace oem3test
