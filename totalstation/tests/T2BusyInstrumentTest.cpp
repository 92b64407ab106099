// A busy instrument in the families whose replies do not say which request
// they answer. A slow distance at target A runs out of time; the crew turns
// to B and shoots again. The instrument, still busy with A, sends A's
// reading only after B's request that matters (the one whose answer B's
// reading is), and then answers B some time later (within B's wait or past
// it), answers B at once (it queued the request), drops B's request, or
// acknowledges it and never measures. The shot at B stores B's own reading
// or fails with the message that the line was not in step, never A's; the
// shot after it, answered in time, stores its own.
#include "T2FakeInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace t2test;

namespace t2busy {

constexpr double kUnset = -99999999.0;
constexpr double kUsFoot = 1200.0 / 3937.0;
// How long the instrument takes to measure when it is not busy.
constexpr uint64_t kMeasuringMs = 200;

// An instrument that answers each awaited request in turn: when the
// step's request arrives (after the step before's), its `now` bytes go out
// at once and its `later` bytes once the program's clock has moved
// `laterMs` on. Everything else is answered by the fake's rules.
class ScriptedInstrument {
public:
    struct Step {
        std::string request;
        std::vector<std::string> now;
        std::string later = "";
        uint64_t laterMs = 0;
    };
    ScriptedInstrument(FakeSerialDevice& fake, ManualClock& clock)
        : m_fake(fake)
        , m_clock(clock)
        , m_thread([this] { Run(); })
    {
    }
    ~ScriptedInstrument()
    {
        m_stop = true;
        m_thread.join();
    }
    ScriptedInstrument(const ScriptedInstrument&) = delete;
    ScriptedInstrument& operator=(const ScriptedInstrument&) = delete;

    void Add(std::vector<Step> steps)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_steps.insert(m_steps.end(), steps.begin(), steps.end());
    }
    // Whether bytes wait for the clock to move on.
    bool HasLater() const { return m_hasLater.load(); }
private:
    void Run()
    {
        size_t from = 0;
        std::string later;
        uint64_t laterAt = 0;
        while (!m_stop) {
            if (m_hasLater && m_clock.Now() >= laterAt) {
                m_fake.SendAsIs(later);
                m_hasLater = false;
            }
            Step step;
            bool heard = false;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_next < m_steps.size()) {
                    const std::string received = m_fake.Received();
                    const size_t at = received.find(m_steps[m_next].request, from);
                    if (at != std::string::npos) {
                        from = at + m_steps[m_next].request.size();
                        step = m_steps[m_next++];
                        heard = true;
                    }
                }
            }
            if (heard) {
                for (const std::string& bytes : step.now)
                    m_fake.SendAsIs(bytes);
                if (!step.later.empty()) {
                    later = step.later;
                    laterAt = m_clock.Now() + step.laterMs;
                    m_hasLater = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FakeSerialDevice& m_fake;
    ManualClock& m_clock;
    mutable std::mutex m_lock;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::atomic<bool> m_hasLater { false };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// A family's requests and answers: the truth at A (10°, 90°, 201.010) and
// at B (200°, 85°, 54.321).
struct Family {
    const char* name;
    uint32_t code;
    std::vector<std::pair<std::string, std::string>> rules;
    // What connecting asks of the scripted requests.
    std::vector<ScriptedInstrument::Step> connect;
    // The request whose answer is a distance shot's reading (with the
    // acknowledgement that precedes that reading, if the family sends
    // one), and the requests answered before it in a shot (angles read
    // with the same text) with their answers at A and at B.
    std::string distanceRequest;
    std::string distanceAck;
    std::vector<std::string> anglesFirst;
    std::string anglesFirstAtA, anglesFirstAtB;
    std::string distanceAtA, distanceAtB;
    // The angles-only shot's request and its answer at B.
    std::string anglesRequest, anglesAtB;
    double metresB = 54.321;
    int distanceWaitS = 10, anglesWaitS = 0;
};

std::vector<Family> Families()
{
    const std::string zero(1, '\0');
    const std::string ack = "\x06";
    std::vector<Family> rows = {
        { "NikonNew", 0x400001,
            { { "?BAT", "TCBAT:4X\r\n" }, { "?CND", "TCCND:ABCDEFGHIFX\r\n" }, { "!TGTR", "TC=\r\n" },
                { "!TGTN", "TC=\r\n" }, { "?VAN", "X VA:008500000X\r\n" }, { "$DNX", "TCX\r\n" },
                { "!TGTP", "TCX\r\n" }, { "$DOF", "TCX\r\n" } },
            {}, Nikon("$MSR"), "TCX\r\n", { Nikon("?HAN") }, "X HA:001000000X\r\n", "X HA:020000000X\r\n",
            "X SD:201010 Y ZX\r\n", "X SD:054321 Y ZX\r\n", Nikon("?HAN"), "X HA:020000000X\r\n",
            54.321 * kUsFoot, 10, 6 },
        { "TopconNonRobotic", 0x20002, { { "\x03", "006\x03" } }, {}, "C067\x03", "", { "C067\x03" },
            "<0900000+0100000\x03", "<0850000+2000000\x03", "?000201010m\x03", "?000054321m\x03", "C067\x03",
            "<0850000+2000000\x03", 54.321, 10, 4 },
        { "SouthNts", 0x2000001, { { "C067\x03\r\n", "" }, { "\n", "006\r\n" } },
            { { "C067\x03\r\n", { "?000123450m0903000+1234530\r\n" } } }, "C067\x03\r\n", "", {}, "", "",
            "?000201010m0900000+0100000\r\n", "?000054321m0850000+2000000\r\n", "C067\x03\r\n",
            "<0850000+2000000\r\n", 54.321, 10, 4 },
        { "SetAdvanced", 0x40002, { { "Ea\r\n", "" }, { "\x12", ack }, { "\n", ack } },
            { { zero, { "0 0850000 2000000\r" } } }, "Ea\r\n", "", {}, "", "", "Ea,0,0,0,0,201.010,90.0000,10.0000\r",
            "Ea,0,0,0,0,54.321,85.0000,200.0000\r", zero, "0 0850000 2000000\r", 54.321, 10, 6 },
        { "EltaR", 0x800001, { { "!KA ", "Q\r\n" } }, { { "FMW\r\n", { "Hz|200.0000|V1|85.0000|DMS\r\n" } } },
            "FMS\r\n", "", {}, "", "", "SD|201.010|m|Hz|10.0000|V1|90.0000|DMS\r\n",
            "SD|54.321|m|Hz|200.0000|V1|85.0000|DMS\r\n", "FMW\r\n", "Hz|200.0000|V1|85.0000|DMS\r\n", 54.321, 10,
            20 },
    };
    Family delay = rows[1];
    delay.name = "TopconNonRoboticDelay";
    delay.code = 0x20004;
    rows.push_back(delay);
    return rows;
}

// How the busy instrument meets B's request that matters.
enum class Busy { LateThenOwn, Queued, Dropped, AcknowledgedNeverMeasured };
// The shot at B: a distance shot (a side shot and a traverse shot ask
// this), or angles only (a backsight by angles).
enum class Shot { Distance, AnglesOnly };

struct BusyCase {
    Family family;
    Busy busy;
    double gapS; // B's own answer this long after A's (LateThenOwn, Queued)
    Shot shot;
};

std::string CaseName(const BusyCase& c)
{
    std::string name = std::string(c.family.name) + (c.shot == Shot::Distance ? "_DistanceShot" : "_AnglesOnly");
    switch (c.busy) {
    case Busy::LateThenOwn: name += "_OwnAnswer" + std::to_string(static_cast<int>(c.gapS * 10)) + "TenthsSAfterA"; break;
    case Busy::Queued: name += "_Queued"; break;
    case Busy::Dropped: name += "_Dropped"; break;
    case Busy::AcknowledgedNeverMeasured: name += "_AcknowledgedNeverMeasured"; break;
    }
    return name;
}

void PrintTo(const BusyCase& c, std::ostream* os) { *os << CaseName(c); }

std::vector<BusyCase> BusyCases()
{
    std::vector<BusyCase> rows;
    for (const Family& f : Families())
        for (Shot shot : { Shot::Distance, Shot::AnglesOnly }) {
            for (double gap : { 0.5, 3.0, 8.0 })
                rows.push_back({ f, Busy::LateThenOwn, gap, shot });
            // Queued: B is measured once A is done.
            rows.push_back({ f, Busy::Queued, kMeasuringMs / 1000.0, shot });
            rows.push_back({ f, Busy::Dropped, 0.0, shot });
            // Only a family that acknowledges a measurement before its
            // reading can acknowledge one it never makes.
            if (shot == Shot::Distance && !f.distanceAck.empty())
                rows.push_back({ f, Busy::AcknowledgedNeverMeasured, 0.0, shot });
        }
    return rows;
}

class BusyFixture : public T2FakeFixture {
protected:
    // The clock stands still but while the program waits for what the
    // instrument holds back or never sends (that wait runs out), while
    // bytes of the instrument wait for it, and while a shot waits for the
    // line to be proven in step.
    uint64_t Step()
    {
        if (instrument.IsAwaitingInStep() == 1)
            return 100;
        const bool taken = fake.WaitUntilTaken(0);
        if (device->HasLater())
            return taken ? 50 : 0;
        const std::string received = fake.Received();
        std::string pending(static_cast<const char*>(instrument.GetLastCommand()));
        // The one-byte request of a zero byte reads as no text.
        if (pending.empty() && !received.empty() && received.back() == '\0')
            pending = std::string(1, '\0');
        const size_t heard = received.size();
        const auto now = std::chrono::steady_clock::now();
        if (pending.empty() || !taken || pending != m_pending || heard != m_heard) {
            m_pending = taken ? pending : std::string();
            m_heard = heard;
            m_since = now;
            return 0;
        }
        return now - m_since >= std::chrono::milliseconds(300) ? 100 : 0;
    }

    void Connect(const Family& f)
    {
        AimAt(instrument, fake, f.code);
        for (const auto& rule : f.rules)
            fake.Answer(rule.first, rule.second);
        device.emplace(fake, clock);
        device->Add(f.connect);
        stepped.emplace(clock, [this] { return Step(); });
        CloseLevelDialogOnConnect();
        ASSERT_EQ(instrument.Connect(), 1) << f.name << " " << Printable(fake.Received());
        instrument.SetStatusPaused(1);
    }

    // A distance shot's steps up to its distance request, answered at A or
    // at B, then that request met with `last`.
    static std::vector<ScriptedInstrument::Step> DistanceShot(
        const Family& f, bool atB, ScriptedInstrument::Step last)
    {
        std::vector<ScriptedInstrument::Step> steps;
        for (const std::string& request : f.anglesFirst)
            steps.push_back({ request, { atB ? f.anglesFirstAtB : f.anglesFirstAtA } });
        last.request = f.distanceRequest;
        steps.push_back(last);
        return steps;
    }

    // B's request that matters met as `c` says: A's reading goes out right
    // after it.
    static ScriptedInstrument::Step AtB(const BusyCase& c)
    {
        const Family& f = c.family;
        const bool distance = c.shot == Shot::Distance;
        const std::string own = distance ? f.distanceAtB : f.anglesAtB;
        const std::string ack = distance ? f.distanceAck : "";
        ScriptedInstrument::Step step { distance ? f.distanceRequest : f.anglesRequest, {} };
        if (c.busy != Busy::Dropped && !ack.empty())
            step.now.push_back(ack);
        step.now.push_back(f.distanceAtA);
        if (c.busy == Busy::LateThenOwn || c.busy == Busy::Queued) {
            step.later = own;
            step.laterMs = static_cast<uint64_t>(c.gapS * 1000.0);
        }
        return step;
    }

    ManualClock clock;
    std::optional<ScriptedInstrument> device;
    std::optional<ClockStepped> stepped; // last: it asks the device

private:
    std::string m_pending;
    size_t m_heard = 0;
    std::chrono::steady_clock::time_point m_since {};
};

class T2BusyInstrument : public BusyFixture, public ::testing::WithParamInterface<BusyCase> { };

TEST_P(T2BusyInstrument, TheShotAfterAGivenUpOneStoresItsOwnReadingOrFails)
{
    const BusyCase& c = GetParam();
    const Family& f = c.family;
    Connect(f);

    // The distance at A runs out of time: the instrument is still busy.
    device->Add(DistanceShot(f, false, { "", f.distanceAck.empty() ? std::vector<std::string> {}
                                                                     : std::vector<std::string> { f.distanceAck } }));
    cogo_obs_rec atA {};
    EXPECT_EQ(instrument.Measure(&atA, 1), 0) << CaseName(c);
    EXPECT_EQ(atA.slope_distance, kUnset);

    // Turned to B.
    if (c.shot == Shot::Distance)
        device->Add(DistanceShot(f, true, AtB(c)));
    else
        device->Add({ AtB(c) });
    cogo_obs_rec atB {};
    const int result = instrument.Measure(&atB, c.shot == Shot::Distance ? 1 : 2);

    const int ownWaitS = c.shot == Shot::Distance ? f.distanceWaitS : f.anglesWaitS;
    const bool ownInTime = c.busy == Busy::Queued || (c.busy == Busy::LateThenOwn && c.gapS < ownWaitS);
    if (ownInTime) {
        ASSERT_EQ(result, 1) << CaseName(c) << " status " << instrument.GetLastError() << " "
                             << Printable(fake.Received());
        EXPECT_NEAR(atB.horizontal_angle, 200.0, 1e-9) << CaseName(c);
        EXPECT_NEAR(atB.zenith_angle, 85.0, 1e-9) << CaseName(c);
        if (c.shot == Shot::Distance) {
            EXPECT_NEAR(atB.slope_distance, f.metresB, 1e-9) << CaseName(c);
        }
    } else {
        EXPECT_EQ(result, 0) << CaseName(c) << " stored " << atB.horizontal_angle << " " << atB.slope_distance;
        EXPECT_EQ(instrument.GetLastError(), CT2Instrument::kStatusOutOfStep) << CaseName(c);
        EXPECT_NE(atB.horizontal_angle, 10.0) << CaseName(c) << " A's angles";
    }
    EXPECT_GE(instrument.GetLateAnswersRefused(), 1) << CaseName(c) << " A's answer was taken";

    // The next shot, at B again, answered in time, stores its own: once the
    // line is in step again nothing is refused.
    device->Add(DistanceShot(f, true, { "", f.distanceAck.empty() ? std::vector<std::string> {}
                                                                    : std::vector<std::string> { f.distanceAck },
                                          f.distanceAtB, kMeasuringMs }));
    // Where B's own answer was still due when B's shot gave up, it comes
    // just as B's reading stops being owed (its whole wait passed again):
    // that shot may then fail, but stores no other reading.
    cogo_obs_rec next {};
    const bool ownStillDue = c.busy == Busy::LateThenOwn && !ownInTime;
    const int nextResult = instrument.Measure(&next, 1);
    if (nextResult == 1 || !ownStillDue) {
        ASSERT_EQ(nextResult, 1) << CaseName(c) << " the next shot: status " << instrument.GetLastError() << " "
                                 << Printable(fake.Received());
        EXPECT_NEAR(next.slope_distance, f.metresB, 1e-9) << CaseName(c);
        EXPECT_NEAR(next.horizontal_angle, 200.0, 1e-9) << CaseName(c);
    }
    instrument.Disconnect();
}

// An instrument that never answers the given-up reading (it dropped it):
// the next answer within that reading's whole wait cannot be told from its
// late answer, so that shot fails saying so, and the shot after it waits
// until the wait has passed and stores its own. A shot that comes once the
// whole wait has passed stores its own at once.
class T2NeverAnswered : public BusyFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(T2NeverAnswered, AReadingNeverAnsweredIsNoLongerOwedOnceItsWaitHasPassed)
{
    const Family f = Families()[2]; // South NTS
    ASSERT_EQ(std::string(f.name), "SouthNts");
    const auto own = [&] { return ScriptedInstrument::Step { f.distanceRequest, {}, f.distanceAtB, kMeasuringMs }; };
    const bool waitPassed = GetParam();
    {
        Connect(f);
        device->Add({ { f.distanceRequest, {} } }); // A: never answered
        cogo_obs_rec atA {};
        EXPECT_EQ(instrument.Measure(&atA, 1), 0);
        if (waitPassed)
            clock.Advance(static_cast<uint64_t>(f.distanceWaitS) * 1000u);
        device->Add({ own() });
        cogo_obs_rec atB {};
        const int result = instrument.Measure(&atB, 1);
        if (waitPassed) {
            ASSERT_EQ(result, 1) << "status " << instrument.GetLastError();
            EXPECT_NEAR(atB.slope_distance, f.metresB, 1e-9);
            EXPECT_EQ(instrument.GetLateAnswersRefused(), 0);
        } else {
            EXPECT_EQ(result, 0) << "stored " << atB.slope_distance;
            EXPECT_EQ(instrument.GetLastError(), CT2Instrument::kStatusOutOfStep);
            device->Add({ own() });
            cogo_obs_rec again {};
            ASSERT_EQ(instrument.Measure(&again, 1), 1) << "status " << instrument.GetLastError();
            EXPECT_NEAR(again.slope_distance, f.metresB, 1e-9);
        }
        instrument.Disconnect();
    }
}

INSTANTIATE_TEST_SUITE_P(WaitPassedOrNot, T2NeverAnswered, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WaitPassed" : "WithinTheWait"; });

INSTANTIATE_TEST_SUITE_P(WithoutIds, T2BusyInstrument, ::testing::ValuesIn(BusyCases()),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return CaseName(info.param); });

} // namespace t2busy
