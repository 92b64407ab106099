// The command part pending is written by the sending thread and read by the
// parsers on the reader thread. Many quick transfers to a scripted "SET
// Advanced" put the two side by side; under ThreadSanitizer (a build with
// -fsanitize=thread) this test shows whether they share it under a lock.
#include "T2TestSupport.h"

#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace t2test;

namespace {

class T2PendingCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationFolder(folder.Path().c_str());
        AttachResourceTable();
        app.SetInstrumentType(2);
        boxes.Install(0);
        instrument.SetShowWaitWindows(0);
        AimAt(instrument, fake, 0x40002);
        fake.Answer(std::string(1, '\0'), "\x06");
        fake.Answer("C\r\n", "\x06");
        fake.Answer("B\r\n", "\x06");
        fake.Answer("/C 0\r\n", "\x06");
        ASSERT_EQ(instrument.Connect(), 1);
        ASSERT_TRUE(fake.WaitUntilTaken(2000));
    }
    void TearDown() override
    {
        instrument.Disconnect();
        boxes.Restore();
    }

    TempFolder folder;
    CKestrelwickApp app;
    ScriptedMessageBoxes boxes;
    FakeSerialDevice fake;
    CT2Instrument instrument;
};

TEST_F(T2PendingCommand, SenderAndReaderShareThePendingCommandUnderALock)
{
    // Each answer is read while the next command is being written.
    for (int i = 0; i < 10; ++i) {
        const std::string command = "Q" + std::to_string(i) + "\r\n";
        fake.Answer(command, "\x06");
    }
    std::atomic<bool> done { false };
    // A second reader of the pending command: what a window shows.
    std::thread watcher([&] {
        while (!done.load())
            (void)instrument.GetLastCommand();
    });
    int answered = 0;
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 10; ++i) {
            const std::string command = "Q" + std::to_string(i) + "\r\n";
            answered += instrument.SendCommand(command.c_str(), 0, '\n', 2, 1, nullptr, "", "", 1);
        }
    done = true;
    watcher.join();
    EXPECT_EQ(answered, 200);
    EXPECT_STREQ(instrument.GetLastCommand(), "");
}

} // namespace
