// The NMEA make drops the sentences gpsd's packet lexer refuses and takes
// the ones it takes: the verdicts of gps.packet (Debian's python3-gps, no
// daemon) on the receivers' logs and on a noisy line are compared with
// ours, line by line, and each refused line leaves the record as it was.
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw_nmea_checksum_gpsd_test {

std::vector<std::string> SentenceLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty() && line[0] == '$')
            lines.push_back(line);
    }
    return lines;
}

// gpsd's verdict on each sentence line of the file, in order.
std::vector<int> GpsdVerdicts(const std::string& path)
{
    const std::string script = std::string(KW_TESTDATA) + "/../gnss/tests/gpsd_lexer_verdicts.py";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "' 2>&1";
    std::vector<int> verdicts;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return verdicts;
    char buffer[4096];
    std::string output;
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
        verdicts.push_back(atoi(buffer));
    }
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "gpsd's lexer (python3-gps, installed by setup.sh) did not run:\n" << output;
    return verdicts;
}

void CompareWithGpsd(const std::string& path)
{
    const std::vector<std::string> lines = SentenceLines(path);
    const std::vector<int> gpsd = GpsdVerdicts(path);
    ASSERT_EQ(gpsd.size(), lines.size()) << path;
    CGnssProfileStore store;
    CNmeaReceiver receiver(&store);
    int refused = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int ours = CheckNmeaChecksum(lines[i].c_str());
        EXPECT_EQ(ours < 0, gpsd[i] == -1) << path << ": " << lines[i].substr(0, 100);
        const int before = receiver.GetBadChecksumCount();
        receiver.ParseMessage(lines[i].c_str(), static_cast<int>(lines[i].size()));
        EXPECT_EQ(receiver.GetBadChecksumCount() - before, gpsd[i] == -1 ? 1 : 0) << lines[i].substr(0, 100);
        refused += gpsd[i] == -1 ? 1 : 0;
    }
    EXPECT_EQ(receiver.GetBadChecksumCount(), refused);
}

TEST(NmeaChecksumGpsdTest, VerdictsOnReceiverLogsAgreeWithGpsd)
{
    for (const char* name : { "bu353s4.log", "firefly-II.log", "nmea-noise.log" })
        CompareWithGpsd(std::string(KW_TESTDATA) + "/gnss/" + name);
}

TEST(NmeaChecksumGpsdTest, LineNoiseIsRefusedAsGpsdRefusesIt)
{
    // Control characters and bytes above ASCII inside an otherwise
    // well-formed sentence: checksummed right, and still refused.
    auto withChecksum = [](std::string body) {
        unsigned sum = 0;
        for (size_t i = 1; i < body.size(); ++i)
            sum ^= static_cast<unsigned char>(body[i]);
        char tail[8];
        snprintf(tail, sizeof tail, "*%02X", sum);
        return body + tail;
    };
    char pattern[] = "/tmp/kw_nmeanoise_XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(pattern, std::ios::binary);
        out << withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") << "\r\n";
        out << withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,5\x01" "45.4,M,46.9,M,,") << "\r\n";
        out << withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,5\xe9" "45.4,M,46.9,M,,") << "\r\n";
        out << withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,5\t45.4,M,46.9,M,,") << "\r\n";
        out << withChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") << "\r\n";
    }
    CompareWithGpsd(pattern);
    unlink(pattern);
}

} // namespace kw_nmea_checksum_gpsd_test
using namespace kw_nmea_checksum_gpsd_test;
