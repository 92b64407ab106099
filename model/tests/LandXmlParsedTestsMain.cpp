// The main of the library's test programs: GoogleTest's, and, when the
// environment's KW_LANDXML_PARSED_TESTS names a file, a listener that
// writes into it the full name of every test during which a LandXML file
// was parsed, one a line. CTest runs exactly those tests again with every
// file parsed on a thread of its own (cmake/KwLandXmlRerun.cmake), whether
// a test reads LandXML itself or through a project, a road or a tool.
#include "model/CLandXmlReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kw_landxml_parsed_tests_main {

class LandXmlParsedTests : public ::testing::EmptyTestEventListener {
public:
    explicit LandXmlParsedTests(FILE* list)
        : m_list(list)
    {
    }
    ~LandXmlParsedTests() override { std::fclose(m_list); }
    LandXmlParsedTests(const LandXmlParsedTests&) = delete;
    LandXmlParsedTests& operator=(const LandXmlParsedTests&) = delete;

    void OnTestSuiteStart(const ::testing::TestSuite&) override
    {
        m_suiteParsed = false;
        m_mark = CLandXmlReader::ParsesBegun();
    }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // A file the suite's set-up parsed is read by each of its tests.
        if (CLandXmlReader::ParsesBegun() != m_mark)
            m_suiteParsed = true;
        m_mark = CLandXmlReader::ParsesBegun();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const long now = CLandXmlReader::ParsesBegun();
        if (m_suiteParsed || now != m_mark) {
            // Written at once: a shard that crashes later keeps what it found.
            std::fprintf(m_list, "%s.%s\n", test.test_suite_name(), test.name());
            std::fflush(m_list);
        }
        m_mark = now;
    }

private:
    FILE* m_list;
    long m_mark = 0;
    bool m_suiteParsed = false;
};

} // namespace kw_landxml_parsed_tests_main

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* path = std::getenv("KW_LANDXML_PARSED_TESTS");
    if (path != nullptr && *path != '\0') {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        FILE* list = std::fopen(path, "w");
        if (list == nullptr) {
            std::fprintf(stderr, "The list of the tests that parse LandXML cannot be written: %s: %s\n", path,
                std::strerror(errno));
            return 1;
        }
        ::testing::UnitTest::GetInstance()->listeners().Append(
            new kw_landxml_parsed_tests_main::LandXmlParsedTests(list));
    }
    return RUN_ALL_TESTS();
}
