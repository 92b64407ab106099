// Instruments that answer late. One that answers one command at a time, in
// order, with one answer late: a distance shot at target A runs out of
// time, the crew turns to B and takes an angles-only shot; A's late answer
// arrives first. The shot at B stores B's angles, never A's. And a late
// answer to a request of the same kind as the next: a GeoCOM answer carries
// its request's id; in families without ids what came before a request is
// dropped, and what comes after it, before its own answer, is overwritten by
// that answer, which stands once the line has gone quiet.
#include "T2FakeInstrument.h"

#include "ui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace t2test;

namespace t2latereply {

struct LateReplyCase {
    const char* name;
    uint32_t code;
    std::string angles; // the angles request
    std::string late; // the request whose answer comes late
    std::string anglesAtA, anglesAtB, lateAtA;
    double horizontalB, zenithB;
    std::vector<std::pair<std::string, std::string>> more = {};
};

std::vector<LateReplyCase> LateReplyCases()
{
    const std::string zero(1, '\0');
    return {
        { "WildGsi8", 0x10004, "p\r\n", "u\r\n", "21.324+01000000 22.324+09000000\r",
            "21.324+20000000 22.324+08500000\r", "21.324+01000000 22.324+09000000 31..00+00012345\r", 200.0, 85.0 },
        { "SetAdvanced", 0x40002, zero, "Ea\r\n", "0 0900000 0100000\r", "0 0850000 2000000\r",
            "Ea,0,0,0,0,100.000,90.3000,10.0000\r", 200.0, 85.0 },
        { "RtsOts", 0x4000001, zero, "Ea\r\n", "0 0900000 0100000\r", "0 0850000 2000000\r",
            "Ea,0,0,0,0,100.000,90.3000,10.0000\r", 200.0, 85.0,
            { { "Ee\r\n", "Ee,0,0,0,0,90.0000,10.0000,0.0000,0.0000\r" } } },
        { "EltaR", 0x800001, "FMW\r\n", "FMS\r\n", "Hz|10.0000|V1|90.0000|DMS\r\n", "Hz|200.0000|V1|85.0000|DMS\r\n",
            "SD|12.345|m|Hz|10.0000|V1|90.0000|DMS\r\n", 200.0, 85.0 },
    };
}

class T2LateReply : public T2FakeFixture, public ::testing::WithParamInterface<LateReplyCase> { };

TEST_P(T2LateReply, TheShotAtTheNextTargetNeverStoresTheLateAnswer)
{
    const LateReplyCase& c = GetParam();
    ManualClock clock;
    ClockDriver driver(clock, 10);
    SequentialInstrument device(fake, c.late);
    device.SetReply(c.angles, c.anglesAtA);
    device.SetReply(c.late, c.lateAtA);
    for (const auto& rule : c.more)
        device.SetReply(rule.first, rule.second);
    AimAt(instrument, fake, c.code);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1) << c.name;
    instrument.SetStatusPaused(1);

    // The distance at A runs out of time.
    cogo_obs_rec atA {};
    EXPECT_EQ(instrument.Measure(&atA, 1), 0) << c.name;
    EXPECT_FALSE(device.LateAnswerSent());

    // Turned to B: angles only. A's answer comes first.
    device.SetReply(c.angles, c.anglesAtB);
    cogo_obs_rec atB {};
    const int result = instrument.Measure(&atB, 2);
    // The device hears the shot's request on its own thread, maybe after
    // the shot's wait ran out on the moving clock.
    EXPECT_TRUE(WaitUntil([&] { return device.LateAnswerSent(); })) << c.name;
    ASSERT_EQ(result, 1) << c.name << " status " << instrument.GetLastError() << " " << Printable(fake.Received());
    EXPECT_NEAR(atB.horizontal_angle, c.horizontalB, 1e-9) << c.name;
    EXPECT_NEAR(atB.zenith_angle, c.zenithB, 1e-9) << c.name;
    instrument.Disconnect();
}

class T2FailedShot : public T2FakeFixture { };

// A shot that fails never reports "the awaited value arrived": the GSI-8
// answers the distance request with angles only, and the failure is the
// distance's.
TEST_F(T2FailedShot, AFailedDistanceReportsADistanceError)
{
    AimAt(instrument, fake, 0x10004);
    fake.Answer("p\r\n", "21.324+01000000 22.324+09000000\r");
    fake.Answer("u\r\n", "21.324+01000000 22.324+09000000\r");
    ASSERT_EQ(instrument.Connect(), 1);
    cogo_obs_rec obs {};
    EXPECT_EQ(instrument.Measure(&obs, 1), 0);
    EXPECT_EQ(instrument.GetLastError(), 64);
    instrument.Disconnect();
}

// An instrument that answers each request of one kind with the next entry
// of its script: in time, or late (held until the test releases it, after
// the program's wait ran out). With `withNext` what it holds goes out just
// after the next request of the kind arrives instead, as a GeoCOM
// instrument that queued it does. The program's repeats of a request while
// it waits are not heard; every other request is answered by the fake's
// rules. A request ends at the first `end` byte of its frame (LF, or the
// ETX or EOT of the families framed so).
class LateOnce {
public:
    struct Answer {
        std::string reply;
        bool late;
    };
    LateOnce(FakeSerialDevice& fake, std::string request, char end, std::vector<Answer> script, bool withNext,
        int delayMs = 0, bool resent = true)
        : m_fake(fake)
        , m_request(std::move(request))
        , m_end(end)
        , m_script(std::move(script))
        , m_withNext(withNext)
        , m_delayMs(delayMs)
        , m_resent(resent)
        , m_from(fake.Received().size())
        , m_thread([this] { Run(); })
    {
    }
    ~LateOnce()
    {
        m_stop = true;
        m_thread.join();
    }
    LateOnce(const LateOnce&) = delete;
    LateOnce& operator=(const LateOnce&) = delete;
    // The program's wait ran out: what is held goes out now (with
    // `withNext`, after the next request of the kind). Returns once it is
    // given to the fake, so that a test can wait until the program has read
    // it.
    void Release()
    {
        m_holding = false;
        m_release = true;
        WaitUntil([this] { return !m_release.load(); });
    }
    // The program's wait ran out: what is held goes out but for its last
    // framing bytes (CR, LF, ETX, EOT), which the fake sends when the next
    // request of the kind arrives, ahead of its answer. The late answer is
    // then still being read when that request goes. The first part goes
    // out in the same write as the answer to `after` (the request sent
    // just before), or now when `after` is empty. Returns once the parts
    // are given to the fake.
    void ReleaseAcrossNextRequest(const std::string& after)
    {
        {
            std::lock_guard<std::mutex> lock(m_afterLock);
            m_after = after;
        }
        m_holding = false;
        m_across = true;
        m_release = true;
        WaitUntil([this] { return !m_release.load(); });
    }
    // Whether the last request heard is one whose answer is held back.
    bool Holding() const { return m_holding.load(); }
    int Requests() const { return m_seen.load(); }
    // Whether every request heard so far got its answer out (late ones
    // included).
    bool AnsweredAllHeard() const { return !m_holding.load() && m_sent.load() == m_seen.load(); }

private:
    void Run()
    {
        size_t from = m_from;
        size_t lastEnd = std::string::npos;
        std::string held;
        int heldCount = 0;
        while (!m_stop) {
            const std::string received = m_fake.Received();
            const size_t at = received.find(m_request, from);
            const size_t end
                = at == std::string::npos ? std::string::npos : received.find(m_end, at + m_request.size() - 1);
            if (end != std::string::npos) {
                from = end + 1;
                // A request right after the last is its resend, where the
                // program resends the request while it waits.
                const bool repeat = m_resent && at == lastEnd;
                lastEnd = end + 1;
                if (!repeat) {
                    const std::string upTo = received.substr(0, end + 1);
                    const size_t n = static_cast<size_t>(m_seen++);
                    if (!held.empty() && m_withNext) {
                        m_fake.SendAsIs(held);
                        held.clear();
                        m_sent += heldCount;
                        heldCount = 0;
                        m_holding = false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    }
                    if (n < m_script.size()) {
                        const std::string reply = EchoGeoComTransaction(upTo, m_script[n].reply);
                        if (m_script[n].late) {
                            held += reply;
                            ++heldCount;
                            m_holding = true;
                        } else {
                            if (m_delayMs > 0)
                                std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
                            m_fake.SendAsIs(reply);
                            ++m_sent;
                        }
                    }
                }
            }
            if (m_release) {
                if (!held.empty() && m_across) {
                    const size_t body = held.find_last_not_of("\r\n\x03\x04") + 1;
                    m_fake.SendOnArrival(m_request, held.substr(body));
                    std::lock_guard<std::mutex> lock(m_afterLock);
                    if (m_after.empty())
                        m_fake.SendAsIs(held.substr(0, body));
                    else
                        m_fake.SendWithNextAnswer(m_after, held.substr(0, body));
                    held.clear();
                    m_sent += heldCount;
                    heldCount = 0;
                } else if (!held.empty() && !m_withNext) {
                    m_fake.SendAsIs(held);
                    held.clear();
                    m_sent += heldCount;
                    heldCount = 0;
                }
                m_across = false;
                m_release = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FakeSerialDevice& m_fake;
    const std::string m_request;
    const char m_end;
    const std::vector<Answer> m_script;
    const bool m_withNext;
    const int m_delayMs;
    const bool m_resent;
    const size_t m_from;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_release { false };
    std::atomic<bool> m_across { false };
    std::mutex m_afterLock;
    std::string m_after;
    std::atomic<bool> m_holding { false };
    std::atomic<int> m_seen { 0 };
    std::atomic<int> m_sent { 0 };
    std::thread m_thread;
};

constexpr double kUnset = -99999999.0;
constexpr double kUsFoot = 1200.0 / 3937.0;
constexpr double kGon = 0.9; // degrees

struct SameKindCase {
    const char* name;
    uint32_t code;
    std::string request; // the distance request (or what starts the distance)
    std::string atA, atB; // its answers at target A (late) and B
    std::vector<std::pair<std::string, std::string>> rules;
    bool withNext; // A's answer comes just after B was asked
    // The truth at B, in degrees and metres.
    double horizontalB = 200.0, zenithB = 85.0, metresB = 54.321;
    char end = '\n'; // the last byte of a request's frame
    // The command the program waits on for the distance (when not the
    // request itself).
    std::string pending = "";
    // Requests answered in time before the shots (connecting sends them).
    std::vector<std::string> before = {};
    int delayMs = 0; // an answer in time comes this long after its request
    // Commands whose wait no answer of the script ends (their time runs out
    // quickly).
    std::vector<std::string> unanswered = {};
    // The request a shot sends just before the distance request; empty
    // where a late answer cannot come between the two (an acknowledged
    // request whose data follows its acknowledgement).
    std::string lastBefore = "";
    // Where a shot asks for its angles with the distance request's own text
    // first: the answers to that at A and at B.
    std::string anglesAtA = "", anglesAtB = "";
    // Whether the program resends the request while it waits (a distance
    // may be; angles never are): a request right after the last is then
    // its resend.
    bool resent = true;
};

std::vector<SameKindCase> SameKindCases()
{
    std::vector<std::pair<std::string, std::string>> geocom;
    for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 18005, 18007, 1004, 1059, 2020 })
        geocom.push_back({ "%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n" });
    geocom.push_back({ "%R1Q,5004,", "%R1P,0,5004:0,\"MS60\"\r\n" });
    geocom.push_back({ "%R1Q,5035,", "%R1P,0,5035:0,0,4095\r\n" });
    geocom.push_back({ "%R1Q,2107,", "%R1P,0,2107:0," + RadiansText(200.0) + "," + RadiansText(85.0) + "\r\n" });
    const std::string zero(1, '\0');
    const std::string ack = "\x06";
    const std::string eot = "\x04";
    std::vector<SameKindCase> c = {
        // The shot at A (201.0107 m) answered 16 s late, after the re-shot
        // at B was sent: only B's id is B's answer.
        { "FlexLineGeoCom", 0x10010, "%R1Q,2108,",
            "%R1P,0,2108:0," + RadiansText(10.0) + "," + RadiansText(90.0) + ",201.0107\r\n",
            "%R1P,0,2108:0," + RadiansText(200.0) + "," + RadiansText(85.0) + ",54.321\r\n", geocom, true },
        // Families without ids: A's answer comes after the wait ran out and
        // before the re-shot is sent; it answers nothing.
        { "WildGsi8", 0x10004, "u\r\n", "21.324+01000000 22.324+09000000 31..00+00201010\r",
            "21.324+20000000 22.324+08500000 31..00+00054321\r", { { "p\r\n", "21.324+20000000 22.324+08500000\r" } },
            false },
        { "SetAdvanced", 0x40002, "Ea\r\n", "Ea,0,0,0,0,201.010,90.0000,10.0000\r",
            "Ea,0,0,0,0,54.321,85.0000,200.0000\r",
            { { "Ea\r\n", "" }, { zero, "0 0850000 2000000\r" }, { "\x12", ack }, { "\n", ack } }, false },
        { "EltaR", 0x800001, "FMS\r\n", "SD|201.010|m|Hz|10.0000|V1|90.0000|DMS\r\n",
            "SD|54.321|m|Hz|200.0000|V1|85.0000|DMS\r\n", { { "FMW\r\n", "Hz|200.0000|V1|85.0000|DMS\r\n" }, { "!KA ", "Q\r\n" } },
            false },
        // Every other line is acknowledged; the measure-all is the script's.
        { "Srx", 0x40001, "Ea\r\n", "Ea,0,0,0,0,201.010,90.0000,10.0000\r", "Ea,0,0,0,0,54.321,85.0000,200.0000\r",
            { { "Ea\r\n", "" }, { "B\r\n", "B,0,1,2,3,4,5,6,7,8,9,10,11\r" },
                { "Ee\r\n", "Ee,0,0,0,0,85.0000,200.0000,0.0000,0.0000\r" }, { "\n", ack } },
            false },
        // The distance word (unit 0: millimetres) after angles read apart.
        { "TpsSeriesGsi", 0x10002, "GET/M/WI31\r\n", "*31..00+0000000000201010\r", "*31..00+0000000000054321\r",
            { { "GET/M/WI31\r\n", "" }, { "CONF/151\r\n", "0151/0001\r" },
                { "GET/I/WI13\r\n", "*13....+00000000TCRp1203\r" }, { "GET/I/WI61\r\n", "*61..14+0000000000000300\r" },
                { "GET/M/WI21\r\n", "*21.324+0000000020000000\r" }, { "GET/M/WI22\r\n", "*22.324+0000000008500000\r" },
                { "\n", "?\r" } },
            false },
        // ETX-framed, the distance repeated each second while it waits; the
        // angles in gon (200 and 100 gon), the distance in tenths of a
        // millimetre.
        { "TopconRobotic", 0x20001, "C10066\x03", QFrame(66, { { 1, "0002010100" }, { 11, "m" } }),
            QFrame(66, { { 1, "0000543210" }, { 11, "m" } }),
            { { "C10066\x03", "" }, { "C51071\x03", QFrame(5, { { 1, "1" } }) },
                { "C56064\x03", QFrame(8, { { 1, "0" }, { 2, "1" } }) },
                { "C12064\x03", QFrame(38, { { 29, "d" } }) },
                { "C32066\x03",
                    QFrame(39, { { 1, "10000000" }, { 9, "+" }, { 10, "20000000" }, { 30, "g" }, { 31, " " } }) },
                { "\x03", "006\x03" } },
            false, 200.0 * kGon, 100.0 * kGon, 54.321, '\x03' },
        // Angles, then a distance the "$MSR" acknowledgement announces and
        // the instrument sends by itself (US feet, as its conditions say).
        { "NikonNew", 0x400001, Nikon("$MSR"), "X SD:201010 Y ZX\r\n", "X SD:054321 Y ZX\r\n",
            { { "?BAT", "TCBAT:4X\r\n" }, { "?CND", "TCCND:ABCDEFGHIFX\r\n" }, { "!TGTR", "TC=\r\n" },
                { "!TGTN", "TC=\r\n" }, { "?HAN", "X HA:020000000X\r\n" }, { "?VAN", "X VA:008500000X\r\n" },
                { "$DNX", "TCX\r\n" }, { "!TGTP", "TCX\r\n" }, { "$MSR", "TCX\r\n" }, { "$DOF", "TCX\r\n" } },
            false, 200.0, 85.0, 54.321 * kUsFoot, '\n', "DISTANCE", {}, 100, { Nikon("$DOF") } },
        // One request for angles and distance; connecting asks it once.
        { "SouthNts", 0x2000001, "C067\x03\r\n", "?000201010m0900000+0100000\r\n", "?000054321m0850000+2000000\r\n",
            { { "C067\x03\r\n", "" }, { "\n", "006\r\n" } }, false, 200.0, 85.0, 54.321, '\n', "",
            { "?000123450m0903000+1234530\r\n" } },
        // The distance repeated each second while it waits.
        { "Trimble5600", 0x80002, "RG\r\n", "9=201.010\r", "9=54.321\r",
            { { "RG,7\r\n", "7=200.0000\r" }, { "RG,8\r\n", "8=85.0000\r" }, { "TG", ">" } }, false },
        // EOT-framed, angles in gon (its remote control's handshake rule
        // left unset: it is asked as a cabled instrument).
        { "Trimble5600Robot", 0x80001, "RG" + eot, "0=0=0=201.010" + eot, "0=0=0=54.321" + eot,
            { { "RG" + eot, "" }, { "?\r\n", ">\r" }, { "RG,7" + eot, "7=200.0000" + eot },
                { "RG,8" + eot, "8=85.0000" + eot }, { "RG,32" + eot, "32=0" + eot }, { "WX,", "0.6" + eot },
                { eot, "240" + eot } },
            false, 200.0 * kGon, 85.0 * kGon, 54.321, '\x04' },
    };
    // What each shot sends just before its distance request (the Nikon's
    // distance follows the acknowledgement of "$MSR", which any late bytes
    // before it would spoil).
    const std::pair<std::string, std::string> lastBefore[] = { { "FlexLineGeoCom", "%R1Q,2008," },
        { "WildGsi8", "p\r\n" }, { "SetAdvanced", "Xa\r\n" }, { "EltaR", "!KA " }, { "Srx", "Xa\r\n" },
        { "TpsSeriesGsi", "SET/161/0\r\nSET/160/0\r\n" }, { "TopconRobotic", "ZB23025\x03" },
        { "SouthNts", "Z34093\x03\r\n" }, { "Trimble5600", "TG" }, { "Trimble5600Robot", "PV,4=1" + eot } };
    for (SameKindCase& row : c)
        for (const auto& last : lastBefore)
            if (last.first == row.name)
                row.lastBefore = last.second;
    return c;
}

// The families whose replies carry no transaction id, A's answer held until
// B's request of its kind arrived: it comes just after that request, before
// B's answer.
std::vector<SameKindCase> WithoutIdsCases()
{
    std::vector<SameKindCase> rows;
    for (SameKindCase& c : SameKindCases())
        if (!IsGeoComCode(c.code)) {
            c.withNext = true;
            rows.push_back(c);
        }
    // The non-robotic Topcon asks for angles and for a distance with one
    // text, "C067": the command before it says which. ETX-framed, metres.
    for (auto [name, code] :
        { std::pair<const char*, uint32_t> { "TopconNonRobotic", 0x20002 }, { "TopconNonRoboticDelay", 0x20004 } }) {
        SameKindCase c { name, code, "C067\x03", "?000201010m\x03", "?000054321m\x03", { { "\x03", "006\x03" } }, true };
        c.end = '\x03';
        c.anglesAtA = "<0900000+0100000\x03";
        c.anglesAtB = "<0850000+2000000\x03";
        rows.push_back(c);
    }
    return rows;
}

void PrintTo(const SameKindCase& c, std::ostream* os) { *os << c.name; }

// An instrument that needs a rest before each write: the AP-L1A (0.2 s),
// framed and answered as the robotic Topcon.
SameKindCase RestingTopconCase()
{
    for (SameKindCase c : SameKindCases())
        if (std::string(c.name) == "TopconRobotic") {
            c.name = "ApL1a";
            c.code = 0x20008;
            return c;
        }
    return {};
}

class T2LateFixture : public T2FakeFixture {
protected:
    // Connects to an instrument whose distance requests get `script` (after
    // what connecting asks), on a clock at the real pace that runs ahead
    // while the program waits for an answer the instrument holds back. An
    // answer in time comes at least `delayMs` after its request.
    //
    // Either way it also moves while the program waits for quiet after an
    // answer once every request the fake heard was answered and all it
    // sent was read. With `standStill` it moves at no other time: no time
    // passes between two shots, nor while an answer is on its way.
    void Connect(
        const SameKindCase& c, const std::vector<LateOnce::Answer>& script, int delayMs = 0, bool standStill = false)
    {
        AimAt(instrument, fake, c.code);
        for (const auto& rule : c.rules)
            fake.Answer(rule.first, rule.second);
        std::vector<LateOnce::Answer> all;
        for (const std::string& reply : c.before)
            all.push_back({ reply, false });
        all.insert(all.end(), script.begin(), script.end());
        device.emplace(fake, c.request, c.end, all, c.withNext, std::max(c.delayMs, delayMs), c.resent);
        const std::string pending = c.pending.empty() ? c.request : c.pending;
        auto step = [this, pending, unanswered = c.unanswered]() -> uint64_t {
            const std::string last(static_cast<const char*>(instrument.GetLastCommand()));
            auto begins = [&last](const std::string& text) { return last.compare(0, text.size(), text) == 0; };
            if ((device->Holding() && begins(pending)) || std::any_of(unanswered.begin(), unanswered.end(), begins))
                return pacedclock::PacedClock::kAheadStepMs;
            return instrument.IsAwaitingQuiet() == 1 && !quietHeld.load() && device->AnsweredAllHeard()
                    && fake.WaitUntilTaken(0)
                ? 20
                : 0;
        };
        if (standStill) {
            stepped.emplace(clock, step);
        } else {
            paced.emplace(clock);
            paced->RunAheadWhile([step] { return step() != 0; });
        }
        CloseLevelDialogOnConnect();
        ASSERT_EQ(instrument.Connect(), 1) << c.name << " " << Printable(fake.Received());
        instrument.SetStatusPaused(1);
    }

    // A's reading answered late, then B's in time, each after its angles
    // where the family reads angles apart.
    static std::vector<LateOnce::Answer> LateAtAThenB(const SameKindCase& c)
    {
        std::vector<LateOnce::Answer> script;
        if (!c.anglesAtA.empty())
            script.push_back({ c.anglesAtA, false });
        script.push_back({ c.atA, true });
        if (!c.anglesAtB.empty())
            script.push_back({ c.anglesAtB, false });
        script.push_back({ c.atB, false });
        return script;
    }

    // A shot whose distance is not answered before the wait runs out: it
    // fails with a distance error (the crew's message says the measurement
    // failed) and nothing is kept.
    void ShotRunsOutOfTime(const SameKindCase& c, const char* shot)
    {
        cogo_obs_rec obs {};
        EXPECT_EQ(instrument.Measure(&obs, 1), 0) << c.name << " " << shot;
        EXPECT_EQ(obs.slope_distance, kUnset) << c.name << " " << shot;
        const int error = instrument.GetLastError();
        EXPECT_TRUE(error == 64 || error == 2) << c.name << " " << shot << " error " << error;
    }

    // The same, and the late answer then arrives.
    void ShotAnsweredLate(const SameKindCase& c, const char* shot)
    {
        ShotRunsOutOfTime(c, shot);
        device->Release();
        // Without ids the late answer must arrive before the next request
        // is sent; it answers nothing then.
        if (!c.withNext) {
            ASSERT_TRUE(WaitUntil([&] { return fake.WaitUntilTaken(10); })) << c.name;
        }
    }

    // A shot answered in time stores B's truth.
    void ShotAnsweredInTime(const SameKindCase& c)
    {
        cogo_obs_rec obs {};
        ASSERT_EQ(instrument.Measure(&obs, 1), 1)
            << c.name << " status " << instrument.GetLastError() << " " << Printable(fake.Received());
        EXPECT_NEAR(instrument.GetSlopeDist(), c.metresB, 1e-9) << c.name;
        EXPECT_NEAR(obs.slope_distance, c.metresB, 1e-9) << c.name;
        EXPECT_NEAR(obs.horizontal_angle, c.horizontalB, 1e-9) << c.name;
        EXPECT_NEAR(obs.zenith_angle, c.zenithB, 1e-9) << c.name;
    }

    ManualClock clock;
    // While set, the quiet that confirms an answer does not pass.
    std::atomic<bool> quietHeld { false };
    std::optional<LateOnce> device;
    // Last: they ask the device.
    std::optional<pacedclock::PacedClock> paced;
    std::optional<ClockStepped> stepped;
};

class T2LateSameKind : public T2LateFixture, public ::testing::WithParamInterface<SameKindCase> { };

// The distance at A runs out of time; the crew turns to B and shoots the
// distance again. A's late answer is never B's: B stores B's angles and
// distance.
TEST_P(T2LateSameKind, ALateAnswerIsNeverTheNextRequestsOfTheSameKind)
{
    const SameKindCase& c = GetParam();
    Connect(c, { { c.atA, true }, { c.atB, false } });
    ShotAnsweredLate(c, "at A");
    ShotAnsweredInTime(c);
    EXPECT_GE(device->Requests(), 2) << c.name;
    instrument.Disconnect();
}

// The re-shot is answered late too (both late answers carry A's reading):
// neither is taken, for the re-shot nor for the shot after it, which stores
// B's truth.
TEST_P(T2LateSameKind, TwoLateAnswersInARowStoreNothing)
{
    const SameKindCase& c = GetParam();
    Connect(c, { { c.atA, true }, { c.atA, true }, { c.atB, false } });
    ShotAnsweredLate(c, "at A");
    ShotAnsweredLate(c, "at A again");
    ShotAnsweredInTime(c);
    instrument.Disconnect();
}

// A's late answer is still arriving when the re-shot at B sends its
// distance request: all but its last byte came with the answer to the
// request before, and the last byte comes after the distance request,
// before B's answer. Whole, it would look like B's answer in a family
// without ids; what arrived before the request is dropped, so B stores
// B's truth.
TEST_P(T2LateSameKind, ALateAnswerStillArrivingWhenTheNextRequestGoesIsDropped)
{
    const SameKindCase& c = GetParam();
    // B's answer takes its time, so that a wait the late answer ended would
    // be over before it comes.
    Connect(c, { { c.atA, true }, { c.atB, false } }, 100);
    ShotRunsOutOfTime(c, "at A");
    device->ReleaseAcrossNextRequest(c.lastBefore);
    ASSERT_TRUE(WaitUntil([&] { return fake.WaitUntilTaken(10); })) << c.name;
    ShotAnsweredInTime(c);
    instrument.Disconnect();
}

class T2LateAfterNextRequest : public T2LateFixture, public ::testing::WithParamInterface<SameKindCase> { };

// The distance at A runs out of time; the crew turns to B and shoots the
// distance again. A's answer arrives after B's request of its kind went
// out, before B's answer: B stores B's reading, never A's.
TEST_P(T2LateAfterNextRequest, TheNextShotStoresItsOwnReading)
{
    const SameKindCase& c = GetParam();
    Connect(c, LateAtAThenB(c), 0, true);
    ShotRunsOutOfTime(c, "at A");
    ShotAnsweredInTime(c);
    // The fake counts an answer once it is written, which may be after the
    // program already read it.
    EXPECT_TRUE(WaitUntil([&] { return device->AnsweredAllHeard(); })) << c.name << " A's answer never went out";
    instrument.Disconnect();
}

// The quiet that confirms B's reading after A's late answer is part of the
// crew's wait: its window is up with Cancel, and Escape ends it. The shot
// then stores nothing, the window goes with the wait, and the Escape is
// not left for the windows after it.
TEST_F(T2LateFixture, TheQuietConfirmingAReadingShowsItsWaitAndEscapeEndsIt)
{
    const std::vector<SameKindCase> rows = WithoutIdsCases();
    const auto nikon = std::find_if(
        rows.begin(), rows.end(), [](const SameKindCase& row) { return std::string(row.name) == "NikonNew"; });
    ASSERT_NE(nikon, rows.end());
    const SameKindCase& c = *nikon;
    Connect(c, LateAtAThenB(c), 0, true);
    ShotRunsOutOfTime(c, "at A");

    instrument.SetShowWaitWindows(1);
    const HWND wait = FindWindow(nullptr, "");
    ASSERT_NE(wait, nullptr);
    CProgressWindow other(nullptr, "Other", 0, 0);
    const HWND target = other.GetSafeHwnd();
    quietHeld = true;
    std::atomic<bool> shownInQuiet { false };
    std::thread crew([&] {
        if (!WaitUntil([&] { return instrument.IsAwaitingQuiet() == 1; }, 20000))
            return;
        shownInQuiet = ::IsWindowVisible(wait) != FALSE;
        ::PostMessage(target, WM_CHAR, VK_ESCAPE, 0);
        quietHeld = false;
    });
    cogo_obs_rec obs {};
    EXPECT_EQ(instrument.Measure(&obs, 1), 0) << "a cancelled confirmation stored a reading";
    crew.join();
    EXPECT_EQ(obs.slope_distance, kUnset);
    EXPECT_TRUE(shownInQuiet.load()) << "no wait window while the reading is confirmed";
    UiPumpUntilIdle();
    EXPECT_FALSE(::IsWindowVisible(wait)) << "the wait window is left standing";
    MSG msg {};
    EXPECT_FALSE(::PeekMessage(&msg, target, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) << "the Escape is kept for later";
    instrument.Disconnect();
}

// An angles-only reading whose wait ran out, then the angles request at B:
// A's late angles arrive just after it, before B's. B stores B's angles.
// Each row is a family's row above with its angles request scripted in
// place of the distance (answered late at A, in time at B).
// The angles request of the families whose angles are asked apart from
// their distance with a text of their own.
std::string AnglesRequestOf(const std::string& name)
{
    const std::pair<const char*, std::string> requests[] = { { "WildGsi8", "p\r\n" }, { "EltaR", "FMW\r\n" },
        { "SetAdvanced", std::string(1, '\0') }, { "Srx", "Ee\r\n" }, { "TpsSeriesGsi", "GET/M/WI21\r\n" },
        { "TopconRobotic", "C32066\x03" }, { "NikonNew", Nikon("?HAN") }, { "Trimble5600", "RG,7\r\n" },
        { "Trimble5600Robot", "RG,7\x04" } };
    for (const auto& [family, request] : requests)
        if (name == family)
            return request;
    return {};
}

std::vector<SameKindCase> LateAnglesCases()
{
    struct Angles {
        std::string first; // the angles request
        std::string second; // its answer at A
        bool readOnConnect; // connecting reads the angles once, as its test
    };
    const std::vector<std::pair<std::string, Angles>> angles = {
        { "WildGsi8", { "p\r\n", "21.324+01000000 22.324+09000000\r", true } },
        { "EltaR", { "FMW\r\n", "Hz|10.0000|V1|90.0000|DMS\r\n", true } },
        { "Trimble5600", { "RG,7\r\n", "7=10.0000\r", true } },
        { "TopconRobotic",
            { "C32066\x03",
                QFrame(39, { { 1, "09000000" }, { 9, "+" }, { 10, "01000000" }, { 30, "g" }, { 31, " " } }), false } },
    };
    std::vector<SameKindCase> rows;
    for (SameKindCase c : WithoutIdsCases())
        for (const auto& [name, request] : angles) {
            if (name != c.name)
                continue;
            // B's angles are the family's rule for the request.
            const auto rule = std::find_if(c.rules.begin(), c.rules.end(),
                [&](const auto& r) { return r.first == request.first; });
            if (rule == c.rules.end())
                continue;
            c.request = request.first;
            c.atA = request.second;
            c.atB = rule->second;
            c.rules.erase(rule);
            c.rules.insert(c.rules.begin(), { request.first, "" });
            c.pending = "";
            c.anglesAtA = c.anglesAtB = "";
            // Connecting reads the angles once where they are its test.
            if (request.readOnConnect)
                c.before = { c.atB };
            c.resent = false;
            rows.push_back(c);
        }
    return rows;
}

class T2LateAngles : public T2LateFixture, public ::testing::WithParamInterface<SameKindCase> { };

TEST_P(T2LateAngles, TheNextAnglesStoreTheirOwnReading)
{
    const SameKindCase& c = GetParam();
    Connect(c, { { c.atA, true }, { c.atB, false } }, 0, true);
    cogo_obs_rec atA {};
    EXPECT_EQ(instrument.Measure(&atA, 2), 0) << c.name;
    EXPECT_EQ(atA.horizontal_angle, kUnset) << c.name;
    cogo_obs_rec atB {};
    ASSERT_EQ(instrument.Measure(&atB, 2), 1)
        << c.name << " status " << instrument.GetLastError() << " " << Printable(fake.Received());
    // The fake counts an answer once it is written, which may be after the
    // program already read it.
    EXPECT_TRUE(WaitUntil([&] { return device->AnsweredAllHeard(); })) << c.name << " A's answer never went out";
    EXPECT_NEAR(atB.horizontal_angle, c.horizontalB, 1e-9) << c.name;
    EXPECT_NEAR(atB.zenith_angle, c.zenithB, 1e-9) << c.name;
    instrument.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(WithoutIds, T2LateAngles, ::testing::ValuesIn(LateAnglesCases()),
    [](const ::testing::TestParamInfo<SameKindCase>& info) { return std::string(info.param.name); });

// A distance whose wait ran out, then angles only at B: A's late answer,
// which carries A's angles too, arrives just after B's angles request,
// ahead of B's angles. B stores B's angles or fails, never A's.
class T2LateAcrossKinds : public T2LateFixture, public ::testing::WithParamInterface<SameKindCase> { };

TEST_P(T2LateAcrossKinds, AnglesAfterALateDistanceAreNeverA)
{
    const SameKindCase& c = GetParam();
    const std::string angles = AnglesRequestOf(c.name);
    ASSERT_FALSE(angles.empty()) << c.name;
    Connect(c, { { c.atA, true } }, 0, true);
    ShotRunsOutOfTime(c, "at A");
    fake.SendOnArrival(angles, c.atA);
    cogo_obs_rec atB {};
    const int result = instrument.Measure(&atB, 2);
    ASSERT_TRUE(WaitUntil([&] { return fake.WaitUntilTaken(10); })) << c.name;
    if (result == 1) {
        EXPECT_NEAR(atB.horizontal_angle, c.horizontalB, 1e-9) << c.name << " stored A's angles";
        EXPECT_NEAR(atB.zenith_angle, c.zenithB, 1e-9) << c.name;
    }
    instrument.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(WithoutIds, T2LateAcrossKinds,
    ::testing::ValuesIn([] {
        std::vector<SameKindCase> rows;
        for (const SameKindCase& c : WithoutIdsCases())
            if (!AnglesRequestOf(c.name).empty())
                rows.push_back(c);
        return rows;
    }()),
    [](const ::testing::TestParamInfo<SameKindCase>& info) { return std::string(info.param.name); });

// The instrument's pauses on (its rest before each write among them) for
// the life of the test.
class T2LateWriteRest : public T2LateFixture {
protected:
    T2LateWriteRest() { CT2Instrument::SetDevicePauses(1); }
    ~T2LateWriteRest() override { CT2Instrument::SetDevicePauses(0); }
};

// A's late answer arrives while the program rests before the re-shot's
// distance request: it came before that request and answers nothing, so B
// stores B's truth. The clock stands still from the request before the
// distance request (the measure mode) until the late answer is read, so
// that it arrives within the rest however busy the machine.
TEST_F(T2LateWriteRest, ALateAnswerDuringTheRestBeforeARequestIsDropped)
{
    const SameKindCase c = RestingTopconCase();
    ASSERT_FALSE(c.lastBefore.empty());
    Connect(c, { { c.atA, true }, { c.atB, false } }, 100);
    ShotRunsOutOfTime(c, "at A");
    // The hold is set at most once, and never after the test let the clock
    // go again.
    std::mutex holdLock;
    bool held = false;
    bool over = false;
    fake.CallOnArrival(c.lastBefore, [&] {
        std::lock_guard<std::mutex> lock(holdLock);
        if (!over) {
            paced->Hold(true);
            held = true;
        }
    });
    std::thread lateDuringRest([&] {
        // The measure mode came (the clock stands still) and its answer was
        // read: the program rests before the distance request (and, were
        // the rest after the discard, has it pending).
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(holdLock);
                return held;
            },
            60000));
        EXPECT_TRUE(WaitUntil([&] { return fake.WaitUntilTaken(10); }));
        WaitUntil(
            [&] {
                const std::string last(static_cast<const char*>(instrument.GetLastCommand()));
                return last.compare(0, c.request.size(), c.request) == 0;
            },
            300);
        device->Release();
        EXPECT_TRUE(WaitUntil([&] { return fake.WaitUntilTaken(10); }));
        std::lock_guard<std::mutex> lock(holdLock);
        over = true;
        paced->Hold(false);
    });
    ShotAnsweredInTime(c);
    lateDuringRest.join();
    instrument.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(Families, T2LateSameKind, ::testing::ValuesIn(SameKindCases()),
    [](const ::testing::TestParamInfo<SameKindCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(WithoutIds, T2LateAfterNextRequest, ::testing::ValuesIn(WithoutIdsCases()),
    [](const ::testing::TestParamInfo<SameKindCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sequential, T2LateReply, ::testing::ValuesIn(LateReplyCases()),
    [](const ::testing::TestParamInfo<LateReplyCase>& info) { return std::string(info.param.name); });

} // namespace t2latereply
