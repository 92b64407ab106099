// A coordinate import into a project as the program opens it (raw records
// on), killed at random moments in a child process: each time the project
// opens again, the point table and the raw file hold the same points (the
// open completes a batch the kill cut between them), and nothing stored
// before the import is lost from either.
#include "ProjectFixture.h"

#include "exchange/CImportCoordsDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kw_import_killed_test {

class ImportKilledTest : public ProjectTest {
protected:
    // Closes the project with its tables, so that the child may open them.
    void CloseProject() { doc->OnNewDocument(); }

    // The IDs of the points the open project's table holds.
    std::set<std::string> TableIds()
    {
        std::set<std::string> ids;
        CCgPoints* points = doc->m_pointDatabase.GetCollection();
        if (points == nullptr)
            return ids;
        for (const CCgPoint* point : points->GetTableOrder().Points())
            ids.insert(std::string(point->GetName()));
        return ids;
    }

    // The IDs the raw file's store records name.
    std::set<std::string> RawIds(const std::string& path)
    {
        std::set<std::string> ids;
        std::istringstream in(Read(path));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("SP,PN", 0) == 0)
                ids.insert(line.substr(5, line.find(',', 5) - 5));
        return ids;
    }

    // In a child process: opens the project, says so through `ready`
    // (once the import starts, and once more when it has ended) and imports
    // the file, then closes the project.
    [[noreturn]] void ImportInChild(const std::string& folder, const std::string& file, int ready)
    {
        if (!doc->OnOpenDocument(folder.c_str())) {
            std::fprintf(stderr, "the project does not open: %s\n", BoxTexts().c_str());
            ::_exit(2);
        }
        const char started = 's';
        if (::write(ready, &started, 1) != 1)
            ::_exit(3);
        CImportCoordsDlg dialog;
        dialog.SetInputPath(file.c_str());
        dialog.SetLayout(AsciiCoordinateFormat::kStandard);
        dialog.SetDelimiter(',');
        dialog.SetWriteRawRecords(1);
        const int stored = dialog.ReadCoordinateFile();
        const char ended = 'e';
        if (::write(ready, &ended, 1) != 1)
            ::_exit(3);
        doc->OnNewDocument();
        ::_exit(stored > 0 ? 0 : 4);
    }
};

TEST_F(ImportKilledTest, AnImportKilledAtAnyMomentLeavesTableAndRawFileInStep)
{
    constexpr int kPoints = 12000;
    constexpr int kKills = 3;
    ASSERT_TRUE(Create("Site")) << BoxTexts();
    const std::string folder = data + "Site/";
    const std::string rawPath = folder + "Site.raw";
    CloseProject();

    const unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::set<std::string> before;
    double importSeconds = 0.0;
    // The first import runs to its end and tells how long one takes; the
    // others are killed at a moment within that time.
    for (int round = 0; round <= kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string text;
        for (int i = 1; i <= kPoints; ++i)
            text += std::to_string(round * 100000 + i) + "," + std::to_string(5000 + i) + ".125,"
                + std::to_string(2000 + i % 700) + ".5,10.25,FENCE\r\n";
        const std::string file = data + "import" + std::to_string(round) + ".csv";
        Write(file, text);

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ImportInChild(folder, file, ready[1]);
        }
        ::close(ready[1]);
        char said = 0;
        ASSERT_EQ(::read(ready[0], &said, 1), 1);
        const auto started = std::chrono::steady_clock::now();
        if (round == 0) {
            ASSERT_EQ(::read(ready[0], &said, 1), 1);
            importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        } else {
            std::uniform_real_distribution<double> moment(0.0, importSeconds);
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            ::kill(child, SIGKILL);
        }
        ::close(ready[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (round == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }

        ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
        const std::set<std::string> table = TableIds();
        const std::set<std::string> raw = RawIds(rawPath);
        EXPECT_EQ(table, raw) << BoxTexts();
        for (const std::string& id : before) {
            EXPECT_EQ(table.count(id), 1u) << id;
            EXPECT_EQ(raw.count(id), 1u) << id;
        }
        if (round == 0) {
            EXPECT_EQ(table.size(), static_cast<size_t>(kPoints));
        }
        // A point the table holds is the point the file gave.
        for (const std::string& id : table) {
            const CCgPoint* point = doc->m_pointDatabase.FindPoint(id.c_str());
            ASSERT_NE(point, nullptr) << id;
            const int i = std::stoi(id) % 100000;
            EXPECT_DOUBLE_EQ(point->GetY(), 5000 + i + 0.125) << id;
            EXPECT_DOUBLE_EQ(point->GetX(), 2000 + i % 700 + 0.5) << id;
        }
        before = table;
        CloseProject();
    }
}

} // namespace kw_import_killed_test
