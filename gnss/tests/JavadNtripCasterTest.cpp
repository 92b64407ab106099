// The Javad receiver's NTRIP client reaching a real caster: the fake
// receiver's network client speaks NTRIP version 1 to RTKLIB's str2str
// running as a caster on loopback, fed with correction bytes. The right
// credentials stream corrections, a wrong password ends in the 401 the
// receiver reports, and the communication trace never shows the password.
#include "gnss/CJavadReceiver.h"
#include "gnss/CGnssReceiver.h"
#include "GrilTestRig.h"
#include "NtripCasterFixture.h"
#include "platform/base/tests/TestFiles.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kw_javad_ntrip_caster_test {

using ntriptest::Caster;
using ntriptest::ConnectTo;

// The receiver's network client: an NTRIP version 1 request to the caster
// with the settings the driver gave it, then the corrections counted.
class NtripClient {
public:
    ~NtripClient() { Stop(); }
    std::string Connect(const std::map<std::string, std::string>& set, std::string& error)
    {
        Stop();
        auto unquoted = [&](const char* key) {
            auto it = set.find(key);
            std::string v = it == set.end() ? "" : it->second;
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                v = v.substr(1, v.size() - 2);
            return v;
        };
        m_fd = ConnectTo(std::stoi(unquoted("/par/net/tcpcl/ntrip/port")));
        if (m_fd < 0) {
            error = "\"connection refused\"";
            return "error";
        }
        char auth[200];
        const std::string credentials = unquoted("/par/net/tcpcl/ntrip/user") + ":" + unquoted("/par/net/tcpcl/ntrip/passwd");
        CGnssReceiver::EncodeBase64(credentials.c_str(), auth, sizeof auth);
        const std::string request = "GET /" + unquoted("/par/net/tcpcl/ntrip/mountpt") + " HTTP/1.0\r\nUser-Agent: NTRIP Fake\r\nAuthorization: Basic "
            + auth + "\r\n\r\n";
        send(m_fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string status;
        char c = 0;
        while (status.find("\r\n") == std::string::npos && recv(m_fd, &c, 1, 0) == 1)
            status += c;
        if (status.compare(0, 10, "ICY 200 OK") != 0) {
            // "HTTP/1.0 401 Unauthorized": the receiver reports the code.
            const size_t space = status.find(' ');
            error = "\"" + (space == std::string::npos ? status : status.substr(space + 1, status.size() - space - 3)) + "\"";
            Stop();
            return "error";
        }
        m_reader = std::thread([this] {
            char buffer[512];
            ssize_t n = 0;
            while ((n = recv(m_fd, buffer, sizeof buffer, 0)) > 0)
                m_bytes += static_cast<int>(n);
        });
        return "connected";
    }
    void Stop() { ntriptest::CloseReading(m_fd, m_reader); }
    int Bytes() const { return m_bytes.load(); }

private:
    int m_fd = -1;
    std::thread m_reader;
    std::atomic<int> m_bytes { 0 };
};

TEST(JavadNtripCasterTest, CorrectionsStreamWithTheRightPasswordAndTheTraceHidesIt)
{
    if (!Caster::Available())
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    CKestrelwickApp app;
    AttachResourceTable();
    app.SetTraceLog(1);
    Caster caster;
    ASSERT_TRUE(caster.Running());
    // The receiver's client dials the caster as soon as it is told to: the
    // caster must already take connections.
    ASSERT_TRUE(caster.WaitUntilListening(10000));
    NtripClient client;
    griltest::Rig<CJavadReceiver> rig;
    rig.device.Locked([&] {
        rig.fake.modemState = "connect";
        // Called by the device's thread, under the device's lock.
        rig.fake.ntripConnect = [&client, &rig](const std::map<std::string, std::string>& set) {
            return client.Connect(set, rig.fake.netError);
        };
    });
    // The connection traces into the application folder: one of this
    // test's own, as the program's folder is shared by the shards of CI.
    const serialtest::PrivateTraceFile traceFile("TraceGPS.txt");
    const std::string& trace = traceFile.Path();
    const CString programFolder = ApplicationFolder();
    SetApplicationFolder(CString(traceFile.Folder().c_str()));
    struct RestoreFolder {
        CString folder;
        ~RestoreFolder() { SetApplicationFolder(folder); }
    } restore { programFolder };
    ASSERT_EQ(rig.driver.Connect(), 1);

    GnssProfile& p = rig.Profile();
    griltest::UseModemNtrip(p, "127.0.0.1", std::to_string(caster.Port()).c_str(), "user", "s3cret");
    ASSERT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(rig.driver.SelectMountpoint("MNT", 2, 0), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.Bytes() < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(client.Bytes(), 200);
    rig.device.Locked([&] { EXPECT_TRUE(rig.fake.Has("%ack%set,/par/dev/tcpcl/a/imode,rtcm3")); });

    // A wrong password: the caster answers 401, which the receiver reports.
    GnssSetText(p.NTRIPPassword, "wr0ng");
    ASSERT_EQ(rig.driver.ConfigureLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rig.driver.SelectMountpoint("MNT", 2, 0), 0);
    CGnssData data;
    ASSERT_EQ(rig.driver.GetPublishedData(data), 1);
    EXPECT_STREQ(data.GetLink()->LinkStatus.c_str(), "Errors: 401 Unauthorized");

    // The trace keeps its lines up to a second before it writes them; the
    // port's close writes what it kept.
    rig.port.Close();
    const std::string text = ReadBytes(trace);
    char base64[100];
    CGnssReceiver::EncodeBase64("user:s3cret", base64, sizeof base64);
    EXPECT_NE(text.find("ntrip/passwd,\"****\""), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("wr0ng"), std::string::npos);
    EXPECT_EQ(text.find(base64), std::string::npos);
}

} // namespace kw_javad_ntrip_caster_test
using namespace kw_javad_ntrip_caster_test;
