// The NTRIP Sourcetable dialog over real sourcetables: gpsd's captured
// SAPOS table and the table RTKLIB's str2str serves as a caster on
// loopback, fetched by a receiver double; the entry's texts, the choice
// stored in the profile, and hostile or broken tables.
#include "GnssInfoTestSupport.h"
#include "gnss/tests/EndChildProcess.h"

#include "gnssui/CGPSDlgNTRIP.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kw_cgps_dlg_ntrip_test {

// The receiver double fetches its table from a text: each "STR;" line
// becomes an entry, as the drivers read them (fields split at ";").
class NtripReceiver : public InfoReceiver {
public:
    using InfoReceiver::InfoReceiver;
    int RequestSourceTable(int request) override
    {
        requests.push_back(request);
        if (fetchAnswer != 1)
            return fetchAnswer;
        Feed([this](CGnssData& d) {
            d.GetSourceTable()->Clear();
            std::istringstream lines(table);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.rfind("STR;", 0) != 0)
                    continue;
                std::vector<std::string> f;
                std::stringstream fields(line);
                std::string one;
                while (std::getline(fields, one, ';'))
                    f.push_back(one);
                f.resize(std::max<size_t>(f.size(), 13));
                CNtripSource s;
                // As every driver fills it: the caster's bytes and their text.
                s.SetCasterMountpoint(f[1]);
                s.Identifier = f[2].c_str();
                s.Format = f[3].c_str();
                s.FormatDetails = f[4].c_str();
                s.Carrier = atoi(f[5].c_str());
                s.NavSystem = f[6].c_str();
                s.Network = f[7].c_str();
                s.Country = f[8].c_str();
                s.Latitude = atof(f[9].c_str());
                s.Longitude = atof(f[10].c_str());
                s.Nmea = atoi(f[11].c_str());
                s.Solution = atoi(f[12].c_str());
                d.GetSourceTable()->Add(s);
            }
        });
        return 1;
    }
    std::string table;
    std::vector<int> requests;
    int fetchAnswer = 1;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

int FreePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

// An NTRIP version 1 sourcetable request to the caster on loopback; the
// whole answer ("" when nobody listens).
std::string AskCaster(int port, const char* authorisation, const char* path = "/")
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return "";
    }
    timeval limit { 3, 0 };
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const std::string request = std::string("GET ") + path
        + " HTTP/1.0\r\nUser-Agent: NTRIP KestrelwickTest\r\nAuthorization: Basic " + authorisation
        + "\r\n\r\n";
    ::send(s, request.data(), request.size(), 0);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(n));
        // A table ends with its last line, any other answer with its first.
        if (answer.find("ENDSOURCETABLE") != std::string::npos
            || (answer.find("\r\n") != std::string::npos && answer.rfind("SOURCETABLE", 0) != 0))
            break;
    }
    ::close(s);
    return answer;
}

class NtripTest : public GnssInfoTest {
protected:
    void SetUp() override
    {
        GnssInfoTest::SetUp();
        auto driver = std::make_unique<NtripReceiver>(store);
        receiver = driver.get();
        ASSERT_EQ(app->GetGnssController()->AttachReceiver(std::move(driver)), 1);
        Profile().CorrectionType = 7;
        GnssSetText(Profile().NTRIPMountpoint, "OLD");
    }
    // Opens the dialog; `step` acts inside it once the table is there.
    int Run(const std::function<void(CGPSDlgNTRIP&)>& step)
    {
        CGPSDlgNTRIP dlg;
        auto finished = std::make_shared<bool>(false);
        std::function<void()> poll;
        poll = [&dlg, &step, &poll, finished] {
            if (*finished)
                return;
            // The list is filled once the receiver's job has ended.
            if (dlg.GetSafeHwnd() == nullptr || dlg.GetGrid().GetRowCount() == 0) {
                UiQueueIdleAction(poll);
                return;
            }
            step(dlg);
            // A choice may have ended the dialog already.
            UiQueueIdleAction([&dlg, finished] {
                if (!*finished && ::IsWindow(dlg.GetSafeHwnd()) && dlg.ContinueModal())
                    Close(dlg);
            });
        };
        UiQueueIdleAction(poll);
        const int answer = dlg.DoModal();
        *finished = true;
        UiPumpUntilIdle();
        return answer;
    }
    static void Select(CGPSDlgNTRIP& d, int row)
    {
        d.GetGrid().SetSelectedRange(row, 0, row, CGPSDlgNTRIP::ColumnCount - 1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    std::vector<std::string> Row(CGPSDlgNTRIP& d, int row)
    {
        std::vector<std::string> texts;
        for (int c = 0; c < CGPSDlgNTRIP::ColumnCount; ++c)
            texts.push_back(std::string(d.GetGrid().GetItemText(row, c)));
        return texts;
    }
    NtripReceiver* receiver = nullptr;
};

TEST_F(NtripTest, GpsdsSaposTableIsListedAndAnEntryChosen)
{
    receiver->table = FileText(std::string(KW_TESTDATA) + "/gnss/ntrip_sourcetable.log");
    std::vector<std::string> heading, first, last;
    int rows = 0;
    const int answer = Run([&](CGPSDlgNTRIP& d) {
        rows = d.GetGrid().GetRowCount();
        heading = Row(d, 0);
        first = Row(d, 1);
        last = Row(d, 4);
        Select(d, 1);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(heading,
        (std::vector<std::string> { "Mount Point", "Identifier", "Format", "Format Details", "Carrier",
            "System", "Network", "Country", "Latitude", "Longitude", "NMEA Req", "Solution" }));
    EXPECT_EQ(first,
        (std::vector<std::string> { "VRS_3_2G", "SAPOS_VRS_3", "RTCM3.1",
            "1004(1), 1005/1006, 1007/1008, 1012(1), 1021, 1023, 1025, 1030, 1031, 1032, 1033", "RTK L1&L2",
            "GPS+GLO", "SAPOS-AdV", "DEU",
            "N52\xB0"
            "28'48.00000\"",
            "E13\xB0"
            "18'00.00000\"",
            "Yes", "Network" }));
    EXPECT_EQ(last[0], "EPS");
    EXPECT_EQ(last[2], "RTCM2.3");
    EXPECT_EQ(last[4], "DGPS");
    // No details asked of a receiver that cannot give them.
    EXPECT_EQ(receiver->requests, std::vector<int> { 1 });
    // RTCM 3.1: class 2, correction type 8.
    EXPECT_EQ(receiver->mountpoint, "VRS_3_2G");
    EXPECT_STREQ(Profile().NTRIPMountpoint, "VRS_3_2G");
    EXPECT_EQ(Profile().NTRIPFormat, 2);
    EXPECT_EQ(Profile().NTRIPNMEA, 1);
    EXPECT_EQ(Profile().CorrectionType, 8);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, "The mount point 'VRS_3_2G' has been selected.");
    EXPECT_EQ(boxes.shown.back().caption, "NTRIP Sourcetable");
}

// str2str as an NTRIP caster on loopback: its table fills the dialog (the
// caster is a real one: a mount point asked for with a wrong password gets
// 401).
TEST_F(NtripTest, RtklibCastersTableIsListed)
{
    if (::access("/usr/bin/str2str", X_OK) != 0)
        GTEST_SKIP() << "str2str (Debian package rtklib) is not installed";
    const int input = FreePort(), caster = FreePort();
    const std::string in = "tcpsvr://:" + std::to_string(input);
    const std::string out = "ntripc://user:pass@:" + std::to_string(caster)
        + "/MNT1:MNT1;RTCM 3.2;1004(1);2;GPS;KW;DEU;52.0;13.0;0;0;test;none;B;N;0;";
    const char* argv[] = { "str2str", "-in", in.c_str(), "-out", out.c_str(), nullptr };
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, "/usr/bin/str2str", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::string table;
    for (int i = 0; i < 50 && table.find("ENDSOURCETABLE") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        table = AskCaster(caster, "dXNlcjpwYXNz"); // user:pass
    }
    const std::string refused = AskCaster(caster, "dXNlcjp3cm9uZw==", "/MNT1"); // user:wrong
    EndChildProcess(pid);
    ASSERT_EQ(table.rfind("SOURCETABLE 200 OK", 0), 0u) << table;
    EXPECT_NE(refused.find("401"), std::string::npos) << refused;

    receiver->table = table;
    std::vector<std::string> row;
    int rows = 0;
    Run([&](CGPSDlgNTRIP& d) {
        rows = d.GetGrid().GetRowCount();
        row = Row(d, 1);
        Select(d, 1);
    });
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(row,
        (std::vector<std::string> { "MNT1", "MNT1", "RTCM 3.2", "1004(1)", "RTK L1&L2", "GPS", "KW", "DEU",
            "N52\xB0"
            "00'00.00000\"",
            "E13\xB0"
            "00'00.00000\"",
            "No", "Single Base" }));
    EXPECT_STREQ(Profile().NTRIPMountpoint, "MNT1");
    EXPECT_EQ(Profile().CorrectionType, 8);
}

TEST_F(NtripTest, UnusualValuesShowAsEmptyCellsAndRawKeepsTheCorrectionType)
{
    receiver->table = "STR;RAW1;id;RAW;;7;GPS;N;XYZ;0.00;0.00;5;9;\n"
                      "STR;CMR1;id;CMR+;;1;GPS;N;XYZ;-33.5;-70.25;0;1;\n";
    std::vector<std::string> raw, cmr;
    Run([&](CGPSDlgNTRIP& d) {
        raw = Row(d, 1);
        cmr = Row(d, 2);
        Select(d, 1);
    });
    EXPECT_EQ(raw[4], "");
    EXPECT_EQ(raw[8], "");
    EXPECT_EQ(raw[9], "");
    EXPECT_EQ(raw[10], "");
    EXPECT_EQ(raw[11], "");
    EXPECT_EQ(cmr[4], "RTK L1");
    EXPECT_EQ(cmr[8],
        "S33\xB0"
        "30'00.00000\"");
    EXPECT_EQ(cmr[9],
        "W70\xB0"
        "15'00.00000\"");
    EXPECT_EQ(Profile().CorrectionType, 7);
    EXPECT_EQ(Profile().NTRIPFormat, 0);
    EXPECT_STREQ(Profile().NTRIPMountpoint, "RAW1");
}

TEST_F(NtripTest, NothingOrTheHeadingSelectedDoesNothing)
{
    receiver->table = "";
    int rows = 0;
    const int answer = Run([&](CGPSDlgNTRIP& d) {
        rows = d.GetGrid().GetRowCount();
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        Select(d, 0);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(receiver->mountpoint.empty());
    EXPECT_STREQ(Profile().NTRIPMountpoint, "OLD");
}

TEST_F(NtripTest, DetailsAreAskedForWhenTheReceiverCanGiveThem)
{
    receiver->canDetail = 1;
    receiver->table = "STR;A;A;RTCM 3;;2;GPS;N;DEU;1;1;0;0;\n";
    boxes.answerYes = false;
    Run([&](CGPSDlgNTRIP&) {});
    boxes.answerYes = true;
    Run([&](CGPSDlgNTRIP&) {});
    EXPECT_EQ(receiver->requests, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(boxes.shown.front().text,
        "Retrieve mountpoint details? This process can be slow for large source-tables.");
}

TEST_F(NtripTest, AFailedFetchClosesAndAFailedConnectionKeepsTheList)
{
    receiver->fetchAnswer = 0;
    bool opened = false;
    EXPECT_EQ(Run([&](CGPSDlgNTRIP&) { opened = true; }), IDCANCEL);
    EXPECT_FALSE(opened && receiver->mountpoint.size() > 0);

    receiver->fetchAnswer = 1;
    receiver->table = "STR;GOOD;x;RTCM 2.3;;0;GPS;N;DEU;1;1;0;0;\n";
    receiver->answer = Answer::Fails;
    bool stillOpen = false;
    Run([&](CGPSDlgNTRIP& d) {
        Select(d, 1);
        stillOpen = ::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_STREQ(Profile().NTRIPMountpoint, "OLD");
    // The correction type was set before the receiver was asked.
    EXPECT_EQ(Profile().CorrectionType, 7);
}

// A caster's text never reaches a request unchecked: a mount point that
// would change the request line (a blank, a line break, a path, a query, a
// stray or hostile escape, a byte beyond ASCII) is refused with a message,
// and so is one too long for the profile.
TEST_F(NtripTest, HostileMountpointsAreRefused)
{
    const std::string longName(120, 'M');
    const char* names[] = { "A\"B", "a b", "x\r\ny", "..%2f", "M/1", "M?x=1", "M#1", "50%",
        "A%0D%0AB", "..", "M\\1" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        receiver->table = std::string("STR;") + name + ";id;RTCM 3;;2;GPS;N;DEU;1;1;0;0;\n";
        boxes.shown.clear();
        Run([&](CGPSDlgNTRIP& d) { Select(d, 1); });
        EXPECT_TRUE(receiver->mountpoint.empty());
        EXPECT_STREQ(Profile().NTRIPMountpoint, "OLD");
        EXPECT_EQ(Profile().CorrectionType, 7);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_NE(boxes.shown.back().text.find("mount point"), std::string::npos) << boxes.shown.back().text;
    }
    receiver->table = "STR;" + longName + ";id;RTCM 3;;2;GPS;N;DEU;1;1;0;0;\n";
    Run([&](CGPSDlgNTRIP& d) { Select(d, 1); });
    EXPECT_TRUE(receiver->mountpoint.empty());
    EXPECT_STREQ(Profile().NTRIPMountpoint, "OLD");
}

// What a caster names in its table and a request line carries as it is
// ("*" of a network's mount point, ",", ";", an escape, or its bytes outside
// ASCII, UTF-8 or not) is handed to the receiver whole; its driver refuses a
// name its commands cannot carry.
TEST_F(NtripTest, AMountpointTheCasterNamesIsHandedToTheReceiverWhole)
{
    const char* names[] = { "VRS*3", "NET,1", "A%20B", "x~y(1)@z", "caf\xE9", "M\xC3\x9C" "NCHEN1" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        receiver->mountpoint.clear();
        receiver->table = std::string("STR;") + name + ";id;RTCM 3;;2;GPS;N;DEU;1;1;0;0;\n";
        Run([&](CGPSDlgNTRIP& d) { Select(d, 1); });
        EXPECT_EQ(receiver->mountpoint, name);
        EXPECT_STREQ(Profile().NTRIPMountpoint, name);
    }
}

// Broken and huge tables: missing and non-numeric fields, 10,000 lines;
// the dialog shows them and closes at once.
TEST_F(NtripTest, BrokenAndHugeTablesStayResponsive)
{
    std::string table = "STR;\nSTR;ONLY\nSTR;N1;id;RTCM 3;;two;GPS;N;DEU;north;east;yes;no;\n";
    for (int i = 0; i < 10000; ++i)
        table += "STR;M" + std::to_string(i) + ";id;RTCM 3.2;1004(1);2;GPS;NET;DEU;"
            + std::to_string(40 + i % 20) + ".5;" + std::to_string(i % 30) + ".25;1;0;\n";
    receiver->table = table;
    int rows = 0;
    std::vector<std::string> broken;
    std::chrono::steady_clock::duration closing {};
    Run([&](CGPSDlgNTRIP& d) {
        rows = d.GetGrid().GetRowCount();
        broken = Row(d, 3);
        d.GetGrid().EnsureVisible(9000, 0);
        UiPumpUntilIdle();
        const auto start = std::chrono::steady_clock::now();
        Close(d);
        closing = std::chrono::steady_clock::now() - start;
    });
    EXPECT_EQ(rows, 10004);
    EXPECT_EQ(broken[0], "N1");
    EXPECT_EQ(broken[4], "DGPS"); // "two" reads as 0
    EXPECT_EQ(broken[8], "");
    EXPECT_LT(closing, std::chrono::milliseconds(1000));
}

TEST_F(NtripTest, RendersForEveryScreen)
{
    receiver->table = FileText(std::string(KW_TESTDATA) + "/gnss/ntrip_sourcetable.log");
    const char* names[] = { "fixed", "float", "nosolution" };
    const int types[] = { 32768, 2048, 2 };
    for (int i = 0; i < 3; ++i) {
        receiver->Feed([&](CGnssData& d) { d.GetSolution()->Type = types[i]; });
        RenderSizes(
            std::string("ntrip_") + names[i],
            [&](std::function<void(CXGDialog&)> inside) {
                CGPSDlgNTRIP dlg;
                std::function<void()> poll;
                poll = [&] {
                    if (dlg.GetSafeHwnd() == nullptr || dlg.GetGrid().GetRowCount() == 0) {
                        UiQueueIdleAction(poll);
                        return;
                    }
                    dlg.GetGrid().SetSelectedRange(2, 0, 2, CGPSDlgNTRIP::ColumnCount - 1);
                    inside(dlg);
                };
                UiQueueIdleAction(poll);
                return dlg.DoModal();
            },
            "gnss_info_");
    }
}

} // namespace kw_cgps_dlg_ntrip_test
using namespace kw_cgps_dlg_ntrip_test;
