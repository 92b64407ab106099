// The two ways a LandXML file is parsed: on the reading thread (small
// files) and on a parser thread of its own whose events the reading thread
// replays (large files). Both must give the same model, the same messages
// and the same error, at the same line, for every file.
#include "LandXmlTestSupport.h"

#include "model/CCgPoints.h"
#include "model/CLandXmlReader.h"
#include "model/LandXmlParseThread.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

using namespace landxml_test;

namespace kw_land_xml_parse_thread_test {

// Makes every read in its scope take one way (restoring the way the
// environment chose before).
class ScopedParseThread {
public:
    explicit ScopedParseThread(bool threaded)
    {
        if (const char* old = std::getenv(kName)) {
            m_old = old;
            m_hadOld = true;
        }
        ::setenv(kName, threaded ? "1" : "0", 1);
    }
    ~ScopedParseThread()
    {
        if (m_hadOld)
            ::setenv(kName, m_old.c_str(), 1);
        else
            ::unsetenv(kName);
    }

private:
    static constexpr const char* kName = "KW_LANDXML_PARSE_THREAD";
    std::string m_old;
    bool m_hadOld = false;
};

// What one read gave: its answer, error text, messages and the model it
// left (as written again, without the write's date and time).
struct ReadOutcome {
    int result = -1;
    std::string errorText;
    std::vector<std::string> messages;
    std::string model;
};

class LandXmlParseThreadTest : public LandXmlTest {
protected:
    ReadOutcome ReadWith(const std::string& path, bool threaded)
    {
        ResetDocument();
        messages.clear();
        ReadOutcome outcome;
        {
            ScopedParseThread way(threaded);
            outcome.result = Read(path);
        }
        // The parser thread is joined whatever way the read ended. (Counting
        // the process's threads would also count those a library starts and
        // ends on its own, such as the font set-up the progress window
        // brings.)
        EXPECT_EQ(LandXmlParseThread::Unjoined(), 0) << path;
        outcome.errorText = errorText;
        outcome.messages = messages;
        static const std::regex stamp(R"( (date|time)="[^"]*")");
        outcome.model = std::regex_replace(XmlOf(theLandXmlDocument), stamp, "");
        return outcome;
    }
    void ExpectSameBothWays(const std::string& path)
    {
        const ReadOutcome single = ReadWith(path, false);
        const ReadOutcome threaded = ReadWith(path, true);
        EXPECT_EQ(threaded.result, single.result) << path;
        EXPECT_EQ(threaded.errorText, single.errorText) << path;
        EXPECT_EQ(threaded.messages, single.messages) << path;
        EXPECT_EQ(threaded.model, single.model) << path;
    }
};

TEST_F(LandXmlParseThreadTest, EveryTestFileReadsTheSameBothWays)
{
    // The reader's own files: other programs', encodings, units, roads,
    // surfaces, parcels, broken and hostile ones.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KW_TESTDATA) + "/landxml"))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 20u);
    for (const std::string& path : files)
        ExpectSameBothWays(path);
}

TEST_F(LandXmlParseThreadTest, AMalformedElementNearTheEndGivesTheSameErrorAndPoints)
{
    // 400 points, one a line after three lines of head; point 390's end tag
    // is misspelt, on line 3 + 390.
    constexpr int kPoints = 400;
    constexpr int kBroken = 390;
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML version=\"1.2\">\n<CgPoints name=\"Job\">\n";
    for (int i = 1; i <= kPoints; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "<CgPoint name=\"%d\" code=\"EP\" desc=\"edge\">%.3f %.3f %.3f</CgPo%s>\n", i,
            5000.0 + i * 1.25, 1000.0 + i * 0.5, 50.0 + i * 0.01, i == kBroken ? "nt" : "int");
        xml << line;
    }
    xml << "</CgPoints>\n</LandXML>\n";
    const std::string path = PathIn("broken.xml");
    WriteBytes(path, xml.str());

    for (bool threaded : { false, true }) {
        SCOPED_TRACE(threaded ? "parser thread" : "one thread");
        const ReadOutcome outcome = ReadWith(path, threaded);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.errorText, "mismatched tag at line " + std::to_string(3 + kBroken));
        // Every point before the broken one was read and filed, with its
        // coordinates; the broken one was started (and stays, as a point
        // read before an error does), those after it were not.
        CCgPoints* set = theLandXmlDocument.GetCgPointsCollection()->Find("Job");
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetPointMap().GetCount(), kBroken);
        for (int i : { 1, 200, kBroken - 1 }) {
            const CCgPoint* point = set->GetPointMap().Find(CString(std::to_string(i).c_str()));
            ASSERT_NE(point, nullptr) << i;
            EXPECT_NEAR(point->GetNorthing(), 5000.0 + i * 1.25, 1e-9);
            EXPECT_NEAR(point->GetEasting(), 1000.0 + i * 0.5, 1e-9);
        }
        EXPECT_NE(set->GetPointMap().Find(CString(std::to_string(kBroken).c_str())), nullptr);
        EXPECT_EQ(set->GetPointMap().Find(CString(std::to_string(kBroken + 1).c_str())), nullptr);
    }
    ExpectSameBothWays(path);
}

TEST_F(LandXmlParseThreadTest, ARefusalAndALineTakenFromTheEventMatch)
{
    // A point's text beyond the value limit is refused with the line of
    // the piece of text that outgrew it (the line after the start tag);
    // the parser thread has parsed ahead by then.
    const std::string path = PathIn("long.xml");
    {
        std::ofstream out(path, std::ios::binary);
        out << "<LandXML>\n<CgPoints name=\"T\">\n<CgPoint name=\"1\">1 2</CgPoint>\n<CgPoint name=\"2\">\n";
        const std::string block(1 << 20, ' ');
        for (int i = 0; i < 17; ++i)
            out << block;
        out << "3 4</CgPoint>\n</CgPoints>\n</LandXML>\n";
    }
    const ReadOutcome single = ReadWith(path, false);
    EXPECT_EQ(single.result, 0);
    EXPECT_NE(single.errorText.find("the text of the CgPoint element at line 5 is longer than 16 MB"),
        std::string::npos)
        << single.errorText;
    ExpectSameBothWays(path);

    // A template element outside its holder is named with its own line.
    const std::string stray = PathIn("stray.xml");
    WriteBytes(stray, "<LandXML>\n<CgPoints name=\"T\"/>\n\n<Zones side=\"left\"/>\n</LandXML>\n");
    const ReadOutcome threaded = ReadWith(stray, true);
    EXPECT_EQ(threaded.result, 1);
    ASSERT_EQ(threaded.messages.size(), 1u);
    EXPECT_NE(threaded.messages[0].find("Zones at line 4, outside a GradeSurface"), std::string::npos)
        << threaded.messages[0];
    ExpectSameBothWays(stray);
}

// A file of `points` CgPoints, one a line after two lines of head.
std::string WritePointsFile(const std::string& path, int points)
{
    std::ofstream out(path, std::ios::binary);
    out << "<LandXML>\n<CgPoints name=\"P\">\n";
    for (int i = 1; i <= points; ++i)
        out << "<CgPoint name=\"" << i << "\" desc=\"edge of pavement\">5000.125 1000.25 50.5</CgPoint>\n";
    out << "</CgPoints>\n</LandXML>\n";
    return path;
}

// Counts the replayed events; the start handler throws or stops the
// thread at a given start tag.
struct Counter {
    LandXmlParseThread* thread = nullptr;
    int starts = 0;
    int texts = 0;
    int ends = 0;
    int throwAt = 0;
    int stopAt = 0;
    int line = 0;
    long position = 0;
    std::vector<int> startLines;

    LandXmlReplayTarget Target()
    {
        return { this,
            [](void* self, const char*, const char**) {
                auto* counter = static_cast<Counter*>(self);
                ++counter->starts;
                counter->startLines.push_back(counter->line);
                if (counter->starts == counter->throwAt)
                    throw std::runtime_error("handler failed");
                if (counter->starts == counter->stopAt)
                    counter->thread->Stop();
            },
            [](void* self, const char*) { ++static_cast<Counter*>(self)->ends; },
            [](void* self, const char*, int) { ++static_cast<Counter*>(self)->texts; }, &line, &position };
    }
};

// The test programs run again, with every file parsed on its own thread,
// the tests during which the count moved: a parse either way counts, a file
// that cannot be opened (and is never parsed) does not.
TEST_F(LandXmlParseThreadTest, EveryFileParsedEitherWayIsCounted)
{
    const std::string path = PathIn("one.xml");
    WriteBytes(path,
        "<LandXML>\n<CgPoints name=\"T\">\n<CgPoint name=\"1\">1 2</CgPoint>\n</CgPoints>\n</LandXML>\n");
    const long before = CLandXmlReader::ParsesBegun();
    EXPECT_EQ(ReadWith(path, false).result, 1);
    EXPECT_EQ(CLandXmlReader::ParsesBegun(), before + 1);
    EXPECT_EQ(ReadWith(path, true).result, 1);
    EXPECT_EQ(CLandXmlReader::ParsesBegun(), before + 2);
    EXPECT_EQ(Read(PathIn("missing.xml")), 0);
    EXPECT_EQ(CLandXmlReader::ParsesBegun(), before + 2);
}

TEST_F(LandXmlParseThreadTest, TheThreadReplaysEveryEventWithItsLineAndIsJoined)
{
    // About 12 MB: more than the blocks the parser thread may run ahead by.
    const std::string path = WritePointsFile(PathIn("many.xml"), 200000);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    Counter counter;
    LandXmlFeedResult result;
    {
        LandXmlParseThread thread(file);
        counter.thread = &thread;
        result = thread.Replay(counter.Target());
        // Joined by the replay itself, before the object is gone.
        EXPECT_EQ(LandXmlParseThread::Unjoined(), 0);
    }
    std::fclose(file);
    EXPECT_EQ(result.status, LandXmlFeedResult::Status::kDone);
    EXPECT_EQ(counter.starts, 200002);
    EXPECT_EQ(counter.ends, 200002);
    EXPECT_EQ(counter.position, static_cast<long>(std::filesystem::file_size(path)));
    ASSERT_EQ(counter.startLines.size(), 200002u);
    EXPECT_EQ(counter.startLines[0], 1);
    EXPECT_EQ(counter.startLines[1], 2);
    EXPECT_EQ(counter.startLines[150000], 150001);
}

TEST_F(LandXmlParseThreadTest, AStopOrAnExceptionInAHandlerEndsAndJoinsTheThread)
{
    const std::string path = WritePointsFile(PathIn("many.xml"), 200000);
    for (bool throws : { false, true }) {
        SCOPED_TRACE(throws ? "exception" : "stop");
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        Counter counter;
        (throws ? counter.throwAt : counter.stopAt) = 1000;
        {
            LandXmlParseThread thread(file);
            counter.thread = &thread;
            if (throws)
                EXPECT_THROW(thread.Replay(counter.Target()), std::runtime_error);
            else
                thread.Replay(counter.Target());
        }
        std::fclose(file);
        // Nothing is replayed after the event that stopped the read, and
        // the parser thread, held up by the full queue, was woken and
        // joined.
        EXPECT_EQ(counter.starts, 1000);
        EXPECT_EQ(LandXmlParseThread::Unjoined(), 0);
    }
}

} // namespace kw_land_xml_parse_thread_test
using namespace kw_land_xml_parse_thread_test;
