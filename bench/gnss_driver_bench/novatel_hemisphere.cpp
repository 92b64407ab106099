// The NovAtel OEM4/OEM5, NovAtel OEM3 and Hemisphere parsers on one second
// of what each receiver sends in normal operation (checks included: CRC-32
// of the NovAtel logs, the NMEA checksums), each against a bare field split
// of the same lines in the same run: the goal is within 5 times. OEM4: the
// three streamed logs, and the answers of a satellite query; OEM3: the
// answers of the five polled queries; Hemisphere: the seven outputs it
// switches on, GSV as a group of three.
#include "BareSplit.h"
#include "RecordCount.h"

#include "gnss/CHemisphereReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/CNovatelOem4Receiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string NovatelLog(const std::string& body)
{
    char crc[12];
    snprintf(crc, sizeof crc, "*%08x", NovatelCrc32(body.data() + 1, body.size() - 1));
    return body + crc;
}

std::string Nmea(const std::string& body)
{
    char buffer[300];
    snprintf(buffer, sizeof buffer, "%s", body.c_str());
    AppendNmeaChecksum(buffer, sizeof buffer);
    std::string s(buffer);
    return s.substr(0, s.size() - 2);
}

const char kHeader[] = "COM1,0,78.5,FINESTEERING,1419,340033.000,00000040,6145,2724;";

std::vector<std::string> Oem4Epoch()
{
    const std::string h = kHeader;
    return {
        NovatelLog("#BESTPOSA," + h
            + "SOL_COMPUTED,NARROW_INT,51.11636418888,-114.03832502118,1064.9520,-16.2712,WGS84,0.0100,0.0110,"
              "0.0200,\"AAAA\",1.000,0.000,12,10,10,10,0,0,0,0"),
        NovatelLog("#PSRDOPA," + h + "1.9,1.5,0.9,1.3,0.8,5.0,10,14,22,3,18,19,11,6,21,9,25"),
        NovatelLog("#BSLNXYZA," + h
            + "SOL_COMPUTED,NARROW_INT,0.1,0.2,-0.3,0.01,0.02,0.03,\"AAAA\",12,12,12,12,0,01,0,33"),
        "<OK",
        Nmea("$GPGSA,A,3,05,35,12,14,22,03,18,19,11,06,,,1.5,0.9,1.2"),
        Nmea("$GPGSV,3,1,10,12,40,100,45,05,30,200,40,35,20,150,38,07,10,50,30"),
        Nmea("$GPGSV,3,2,10,14,60,300,48,22,40,100,45,03,30,200,40,18,20,150,38"),
        Nmea("$GPGSV,3,3,10,19,60,300,48,11,40,100,45"),
    };
}

std::vector<std::string> HemisphereEpoch()
{
    return {
        Nmea("$RD1,12345,1234,1551489,1551489,7,42.5,0,0"),
        Nmea("$GPZDA,193913.00,07,09,2018,00,00"),
        Nmea("$GPGSA,A,3,05,35,12,14,22,03,18,19,,,,,1.5,0.9,1.2"),
        Nmea("$GPGSV,3,1,10,12,40,100,45,05,30,200,40,35,20,150,38,07,10,50,30"),
        Nmea("$GPGSV,3,2,10,14,60,300,48,22,40,100,45,03,30,200,40,18,20,150,38"),
        Nmea("$GPGSV,3,3,10,19,60,300,48,11,40,100,45"),
        Nmea("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"),
        Nmea("$GPGST,193913.00,1.2,0.8,0.5,45.0,0.012,0.015,0.030"),
        Nmea("$GPGGA,193913.00,4807.0380,N,01131.0000,E,4,08,0.9,545.4,M,46.9,M,1.0,0120"),
    };
}

std::vector<std::string> Oem3Epoch()
{
    return {
        Nmea("$GPZDA,201530.00,04,07,2010,00,00"),
        Nmea("$GPGSA,A,3,01,02,03,04,,,,,,,,,1.8,0.9,1.5"),
        Nmea("$SPHA,1419,340033.00,0.25,123.5,0.01,0"),
        Nmea("$RTKOA,1419,340033.00,5,9,8,0,0,0,0,0.000120,0.000010,-0.000020,0.000010,0.000150,0.000030,"
             "-0.000020,0.000030,0.000400,-1634531.568,-3664618.078,4942496.318,0.012,0.015,0.030,0,0,0,0,0,0,0"),
        Nmea("$PRTKA,1419,340033.00,1.5,7,8,5,51.11636418888,-114.03832502118,1064.952,-16.27,61,0.010,0.011,"
             "0.020,0,0,4,0,119"),
    };
}

// Each line is parsed as the waiting query's answer where a make reads
// logs only then.
template <class Driver>
class Probe : public SolutionProbe<Driver> {
public:
    using SolutionProbe<Driver>::SolutionProbe;
    void Pending(const char* command)
    {
        std::lock_guard<std::mutex> lock(this->LastCommandLock);
        snprintf(this->LastCommand, sizeof this->LastCommand, "%s", command);
    }
};

template <class Driver>
void RunParser(benchmark::State& state, const std::vector<std::string>& lines, const char* pending, int perPass)
{
    CGnssProfileStore store;
    Probe<Driver> receiver(&store);
    receiver.Pending(pending);
    RecordCount records;
    for (auto _ : state) {
        receiver.ForgetPosition();
        for (const std::string& m : lines)
            benchmark::DoNotOptimize(records.Add(receiver.ParseMessage(m.data(), static_cast<int>(m.size()))));
        records.AddSolution(receiver.HasPosition());
    }
    records.Expect(state, perPass);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

void RunBareSplit(benchmark::State& state, const std::vector<std::string>& lines)
{
    for (auto _ : state)
        for (const std::string& m : lines)
            benchmark::DoNotOptimize(BareFieldSplit(m.data(), m.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

void BM_NovatelOem4Epoch(benchmark::State& state)
{
    // The position and the GSV group answering the waiting "log gpgsv"; the
    // GSA answers only its own query.
    RunParser<CNovatelOem4Receiver>(state, Oem4Epoch(), "log gpgsv once\r\n", 2);
}
BENCHMARK(BM_NovatelOem4Epoch);

void BM_NovatelOem4BareSplit(benchmark::State& state)
{
    RunBareSplit(state, Oem4Epoch());
}
BENCHMARK(BM_NovatelOem4BareSplit);

void BM_NovatelOem3Epoch(benchmark::State& state)
{
    RunParser<CNovatelOem3Receiver>(state, Oem3Epoch(), "log prtka,once\r\n", 6);
}
BENCHMARK(BM_NovatelOem3Epoch);

void BM_NovatelOem3BareSplit(benchmark::State& state)
{
    RunBareSplit(state, Oem3Epoch());
}
BENCHMARK(BM_NovatelOem3BareSplit);

void BM_HemisphereEpoch(benchmark::State& state)
{
    RunParser<CHemisphereReceiver>(state, HemisphereEpoch(), "", 1);
}
BENCHMARK(BM_HemisphereEpoch);

void BM_HemisphereBareSplit(benchmark::State& state)
{
    RunBareSplit(state, HemisphereEpoch());
}
BENCHMARK(BM_HemisphereBareSplit);

} // namespace
