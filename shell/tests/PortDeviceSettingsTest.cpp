// The devices of "COMn" from the settings file's [PORTS] section: an
// instrument connecting on a mapped port reaches the device named there
// (a scripted instrument on a pseudo-terminal), and a value that is no
// device path under /dev is refused in the log, the port keeping its
// device.
#include "StartupFixture.h"

#include "foundation/ResourceLog.h"
#include "gnss/CGPSSerial.h"
#include "platform/base/FileIo.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/tests/support/FakeSerialDevice.h"
#include "totalstation/CT2Instrument.h"

namespace kw_port_device_settings_test {

// Port numbers no other test of this program maps.
constexpr int kMappedPort = 201;
constexpr int kRefusedPortsFrom = 210;

class PortDeviceSettingsTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The lines about ports (start-up logs its steps too).
        m_oldObserver = CResourceLog::SetLineObserver([this](const CString& line) {
            if (std::string(line.str()).find("COM") != std::string::npos)
                logLines.push_back(line.str());
        });
    }
    void TearDown() override
    {
        CResourceLog::SetLineObserver(std::move(m_oldObserver));
        for (int n : usedPorts)
            SetComDevicePath(n, "");
        StartupTest::TearDown();
    }

    std::string DefaultPath(int n) const { return "/dev/ttyS" + std::to_string(n - 1); }

    std::vector<std::string> logLines;
    std::vector<int> usedPorts;

private:
    CResourceLog::LineObserver m_oldObserver;
};

TEST_F(PortDeviceSettingsTest, AnInstrumentConnectsOnTheDeviceItsPortIsMappedTo)
{
    FakeSerialDevice fake;
    ASSERT_TRUE(fake.IsReady());
    usedPorts.push_back(kMappedPort);
    ASSERT_EQ(std::string(ComDevicePath(kMappedPort)), DefaultPath(kMappedPort));
    WriteBytes(SettingsPath(),
        "[SETTINGS]\r\nRecentProject=Job 7\r\n[PORTS]\r\nCOM" + std::to_string(kMappedPort) + "="
            + std::string(fake.DevicePath()) + "\r\n");
    app->LoadSettings();
    EXPECT_EQ(std::string(ComDevicePath(kMappedPort)), std::string(fake.DevicePath()));
    EXPECT_TRUE(logLines.empty());

    // "SET Advanced" on that port: its test (one zero byte) and its
    // initialisation go to the mapped device, which acknowledges both. A
    // pseudo-terminal needs neither the settling pause of a real adapter
    // nor an instrument's wake-up pauses (both back as they were after).
    struct QuickDevice {
        DWORD settle = CGPSSerial::SettleMs();
        QuickDevice()
        {
            CGPSSerial::SetSettleMs(0);
            CT2Instrument::SetDevicePauses(0);
        }
        ~QuickDevice()
        {
            CGPSSerial::SetSettleMs(settle);
            CT2Instrument::SetDevicePauses(1);
        }
    } quick;
    app->SetInstrumentType(2);
    CT2Instrument* instrument = app->GetInstrument();
    instrument->SetShowWaitWindows(0);
    ASSERT_EQ(instrument->SelectModel(0x40002, 1), 1);
    T2PortSettings& port = instrument->GetCurrentProfile().Ports[0];
    port.port = kMappedPort;
    port.baud = 9600;
    port.dataBits = 8;
    port.stopBits = 1;
    port.parity = 0;
    instrument->GetCurrentProfile().Ports[1].port = 0;
    fake.Answer(std::string(1, '\0'), "\x06");
    fake.Answer("\n", "\x06");
    ASSERT_EQ(instrument->Connect(), 1) << BoxTexts();
    EXPECT_EQ(instrument->IsConnected(), 1);
    EXPECT_EQ(fake.Received().substr(0, 4), std::string("\0C\r\n", 4));
    instrument->Disconnect();

    // The section is the user's: a rewrite of the settings keeps it.
    app->SaveSettings();
    const std::string file = ReadBytes(SettingsPath());
    EXPECT_NE(file.find("[PORTS]\r\nCOM" + std::to_string(kMappedPort) + "=" + std::string(fake.DevicePath()) + "\r\n"),
        std::string::npos)
        << file;
}

TEST_F(PortDeviceSettingsTest, AValueThatIsNoDevicePathIsRefusedInTheLogAndThePortKeepsItsDevice)
{
    const char* const refused[] = { "/etc/passwd", "/dev/../etc/shadow", "/home/surveyor/dev/ttyUSB0",
        "dev/ttyUSB0", "COM3", "C:\\Windows\\COM3", "/dev/" };
    std::string file = "[PORTS]\r\n";
    int n = kRefusedPortsFrom;
    for (const char* value : refused) {
        usedPorts.push_back(n);
        file += "COM" + std::to_string(n++) + "=" + value + "\r\n";
    }
    // A good entry beside them is still taken.
    const int good = n;
    usedPorts.push_back(good);
    file += "COM" + std::to_string(good) + "=/dev/ttyUSB3\r\n";
    WriteBytes(SettingsPath(), file);

    app->LoadSettings();

    EXPECT_EQ(std::string(ComDevicePath(good)), "/dev/ttyUSB3");
    ASSERT_EQ(logLines.size(), std::size(refused));
    n = kRefusedPortsFrom;
    for (size_t i = 0; i < std::size(refused); ++i, ++n) {
        SCOPED_TRACE(refused[i]);
        EXPECT_EQ(std::string(ComDevicePath(n)), DefaultPath(n));
        const std::string& line = logLines[i];
        EXPECT_NE(line.find("WRN: "), std::string::npos) << line;
        EXPECT_NE(line.find("\"" + std::string(refused[i]) + "\""), std::string::npos) << line;
        EXPECT_NE(line.find("COM" + std::to_string(n) + " stays \"" + DefaultPath(n) + "\""), std::string::npos)
            << line;
    }
    // The log only: no box at start-up.
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
}

} // namespace kw_port_device_settings_test
using namespace kw_port_device_settings_test;
