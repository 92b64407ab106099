// A run of automatic recording as the crew meets it: a scripted NMEA rover
// walking north whose epochs reach the program a few milliseconds early or
// late, recording by time stores every epoch that is due; the correction
// age limit is the one the measure button shows by, and an epoch held back
// says why there; a store the disk refuses ends the run with one message.
#include "GnssFieldFixture.h"

#include "gnssui/tests/GnssRtkTolerance.h"

#include <atomic>
#include <algorithm>

namespace kw_automatic_recording_run_test {

// How late (ms, negative: early) each epoch of a track reaches the program:
// within 10 ms of its second, as a receiver's serial line hands them over.
constexpr int kJitterMs[] = { 0, -7, 9, -10, 4, 10, -9, 2, -4, 8, -10, 6, -3, 10, -8, 1 };

class AutomaticRecordingRun : public GnssFieldFixture {
protected:
    void SetUp() override
    {
        GnssFieldFixture::SetUp();
        UseRtkFixedTolerance(controller->GetProfile());
        ConnectReceiver();
        // Read on the controller thread as each epoch arrives.
        controller->GetConverter()->SetClock([this] { return tick.load(); });
    }
    // Starts recording by distance (metres) or by time (seconds).
    void Start(int byDistance, double interval)
    {
        controller->GetConverter()->SetAutoRecord(4096, 5, 10.0, 0, byDistance, interval);
        controller->SetAutoRecord(1);
    }
    // The latitude `metres` north of the mark along the walk.
    static double Along(double metres) { return kLatitude + metres / 111257.0; }
    // Epoch `second` of the walk, 1.3 m a second, stamped 12:00:`second`
    // (modulo a minute) by the receiver when `receiverClock`, else always
    // 12:00:00 (a receiver whose time does not move).
    bool Epoch(int second, bool receiverClock, double age = 0.5, int satellites = 9)
    {
        return Send(Gga(Along(1.3 * second), kLongitude, 4, satellites, 0.9, 100.0, age, "",
            receiverClock ? second % 60 : 0));
    }
    // The stored points' records written since `from` (a count of written
    // lines): the GS lines.
    std::vector<std::string> StoredSince(size_t from) const
    {
        const std::vector<std::string> lines = Written();
        std::vector<std::string> stored;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("GS,", 0) == 0)
                stored.push_back(lines[i]);
        return stored;
    }
    std::vector<std::string> EpochTimesSince(size_t from) const
    {
        const std::vector<std::string> lines = Written();
        std::vector<std::string> times;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("EP,TM", 0) == 0)
                times.push_back(lines[i].substr(5, lines[i].find(',', 5) - 5));
        return times;
    }
    static std::string IdOf(const std::string& gs) { return gs.substr(5, gs.find(',', 5) - 5); }

    std::atomic<DWORD> tick { 100000 };
};

// Recording every 1, 3 and 5 s over a track of epochs one second apart,
// each arriving up to 10 ms early or late: every epoch due is stored, at
// its time and position (PROJ's cs2cs for the grid), whether the epochs
// carry the receiver's time or only their arrival counts.
TEST_F(AutomaticRecordingRun, RecordingByTimeStoresEveryEpochDue)
{
    struct Case {
        double interval;
        bool receiverClock;
        int epochs;
    } cases[] = {
        { 1.0, true, 16 },
        { 3.0, true, 16 },
        { 5.0, true, 16 },
        { 1.0, false, 16 },
        { 3.0, false, 16 },
        { 5.0, false, 16 },
    };
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " s, receiver clock " << c.receiverClock);
        const size_t from = Written().size();
        Start(0, c.interval);
        std::vector<int> due;
        for (int i = 0; i < c.epochs; ++i, ++second) {
            tick = 100000 + 1000 * second + kJitterMs[second % std::size(kJitterMs)];
            ASSERT_TRUE(Epoch(second, c.receiverClock)) << i;
            if (i % static_cast<int>(c.interval) == 0)
                due.push_back(second);
        }
        controller->SetAutoRecord(0);
        const std::vector<std::string> stored = StoredSince(from);
        ASSERT_EQ(stored.size(), due.size());
        std::vector<std::string> times;
        for (size_t k = 0; k < due.size(); ++k) {
            CCgPoint* point = database.FindPoint(IdOf(stored[k]).c_str());
            ASSERT_NE(point, nullptr) << stored[k];
            double north = 0, east = 0;
            ASSERT_TRUE(ProjUtm33(Along(1.3 * due[k]), kLongitude, 100.0, &north, &east));
            EXPECT_NEAR(point->GetY(), north, 0.001) << "epoch " << due[k];
            EXPECT_NEAR(point->GetX(), east, 0.001) << "epoch " << due[k];
            char time[32];
            std::snprintf(time, sizeof time, "12:00:%07.4f", c.receiverClock ? 1.0 * (due[k] % 60) : 0.0);
            times.push_back(time);
        }
        EXPECT_EQ(EpochTimesSince(from), times);
    }
}

// The correction age limit is the GPSCorrectionTimeOut setting for the
// recording as for the measure button: corrections 1.5 s old are stored
// under the 2 s default, 2.5 s old are held back with "No Link" on the
// button, and with the setting at 3 s they are stored. Any other test that
// holds an epoch back names itself there too, and a stored epoch clears it.
TEST_F(AutomaticRecordingRun, OneCorrectionAgeLimitAndTheHoldOnTheBar)
{
    struct Case {
        double limit;
        double age;
        int satellites;
        bool stored;
        const char* caption;
    } cases[] = {
        { 2.0, 1.5, 9, true, "RTK Fixed" },
        { 2.0, 2.5, 9, false, "No Link" },
        { 2.0, 1.5, 4, false, "Insufficient SVs" },
        { 2.0, 1.5, 9, true, "RTK Fixed" },
        { 3.0, 2.5, 9, true, "RTK Fixed" },
    };
    Start(1, 5.0);
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " age " << c.age << " sats " << c.satellites);
        app->SetGpsCorrectionTimeout(c.limit);
        const size_t before = StoredSince(0).size();
        // Each epoch 6.5 m on: due by distance.
        ASSERT_TRUE(Epoch(5 * step++, false, c.age, c.satellites));
        EXPECT_EQ(StoredSince(0).size(), before + (c.stored ? 1 : 0));
        EXPECT_STREQ(controller->GetMeasureCaption(), c.caption);
    }
    EXPECT_EQ(controller->IsAutoRecording(), 1);
    // Stopped, the button names the solution again.
    controller->SetAutoRecord(0);
    app->SetGpsCorrectionTimeout(2.0);
    ASSERT_TRUE(Epoch(5 * step, false, 1.0, 4));
    EXPECT_STREQ(controller->GetMeasureCaption(), "RTK Fixed");
}

// A disk that stays full once it is full, for the files whose path holds
// the text armed.
struct FullFromNowOn {
    static std::string& Part()
    {
        static std::string part;
        return part;
    }
    static bool Hook(const std::string& path) { return !Part().empty() && path.find(Part()) != std::string::npos; }
    explicit FullFromNowOn(const std::string& part)
    {
        Part() = part;
        SetFileFaultHook(&Hook);
    }
    ~FullFromNowOn()
    {
        SetFileFaultHook(nullptr);
        Part().clear();
    }
};

// The disk fills during a run, under the point table or under the raw
// file: the next point due is refused, the run stops, and the crew is told
// once, however many epochs come while the box is up. The table and the raw
// file keep the same points.
TEST_F(AutomaticRecordingRun, AFullDiskStopsTheRunWithOneMessage)
{
    for (const char* file : { "job.dbf", "job.raw" }) {
        SCOPED_TRACE(file);
        const size_t from = Written().size();
        const int pointsBefore = points->GetPointCount();
        Start(1, 5.0);
        int second = 0;
        for (; second < 12; ++second)
            ASSERT_TRUE(Epoch(second, true));
        ASSERT_EQ(StoredSince(from).size(), 3u); // 0, 5.2 and 10.4 m
        std::vector<std::string> said;
        {
            FullFromNowOn full(file);
            // The box stays up while the walk goes on: epochs arrive and
            // the user-interface thread runs what they bring.
            MessageBoxHandler previous
                = SetMessageBoxHandler([&](HWND, const CString& text, const CString&, UINT) {
                      said.push_back(std::string(text));
                      if (said.size() == 1)
                          for (int k = 0; k < 10; ++k)
                              Epoch(second + 4 * (k + 1), true);
                      return IDOK;
                  });
            for (int k = 0; k < 6; ++k)
                ASSERT_TRUE(Epoch(second++ * 2, true));
            SetMessageBoxHandler(previous);
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("No space left on device"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("Automatic recording has stopped."), std::string::npos) << said[0];
        EXPECT_EQ(controller->IsAutoRecording(), 0);
        EXPECT_EQ(controller->IsMeasuring(), 0);
        // The disk has room again: the run stays stopped.
        ASSERT_TRUE(Epoch(100, true));
        const std::vector<std::string> stored = StoredSince(from);
        EXPECT_EQ(stored.size(), 3u);
        EXPECT_EQ(points->GetPointCount(), pointsBefore + 3);
        for (const std::string& gs : stored)
            EXPECT_NE(database.FindPoint(IdOf(gs).c_str()), nullptr) << gs;
    }
}

} // namespace kw_automatic_recording_run_test
using namespace kw_automatic_recording_run_test;
