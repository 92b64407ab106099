// A project creation run in a child process killed after each of its file
// operations in turn: what it leaves is either a project that opens (the
// creation finished by that open, which says so once), or a folder of the
// creation's own temporary files whose name can be made again. Never a
// project that is listed but cannot be opened and blocks its name.
#include "ProjectFixture.h"

#include "platform/base/FileIo.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kw_project_creation_cut_by_a_crash_test {

class CreationCutTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // The review's Continue checks the files as the dialog's does.
        doc->review = [](CProjectReviewDlg& review) { return review.ValidateFiles() == 1 ? IDOK : IDCANCEL; };
    }

    static int& KillAt()
    {
        static int at = -1;
        return at;
    }
    static int& Seen()
    {
        static int seen = 0;
        return seen;
    }
    static FileOpFault Kill(FileOp, const std::string&)
    {
        if (KillAt() >= 0 && Seen() >= KillAt())
            ::_exit(0);
        ++Seen();
        return {};
    }
    // Creates the project "New" in a child killed just before its file
    // operation `killAt` + 1 (run whole with -1); the operations it made.
    int CreateInChild(int killAt)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            KillAt() = killAt;
            Seen() = 0;
            SetFileOpFaultHook(&Kill);
            const bool made = Create("New");
            SetFileOpFaultHook(nullptr);
            const int seen = made ? Seen() : -1;
            if (::write(pipeFds[1], &seen, sizeof seen) != static_cast<ssize_t>(sizeof seen))
                ::_exit(3);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        int seen = -1;
        if (::read(pipeFds[0], &seen, sizeof seen) != static_cast<ssize_t>(sizeof seen))
            seen = -1;
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return seen;
    }
};

TEST_F(CreationCutTest, ACreationKilledAtAnyFileOperationIsFinishedAtTheNextOpenOrFreesItsName)
{
    const int operations = CreateInChild(-1);
    ASSERT_GT(operations, 0);
    std::filesystem::remove_all(data + "New");
    const std::string folder = data + "New/";
    for (int kill = 0; kill < operations; ++kill) {
        SCOPED_TRACE("killed after file operation " + std::to_string(kill));
        CreateInChild(kill);
        if (!Exists(folder)) {
            ASSERT_TRUE(Create("New")) << BoxTexts();
        } else {
            const std::string settings = Read(folder + "New.ini");
            const bool unfinished = settings.find("RAWEncrypt=1") != std::string::npos;
            boxes->boxes.clear();
            if (doc->OnOpenDocument(folder.c_str())) {
                // Opened, finished if it was not: said once, with its name.
                const size_t said = BoxTexts().find("The creation of project New had not finished");
                EXPECT_EQ(said != std::string::npos, unfinished) << BoxTexts();
                EXPECT_TRUE(Exists(folder + "New.raw"));
                EXPECT_TRUE(Exists(folder + "New.dbf"));
                doc->OnNewDocument();
                boxes->boxes.clear();
                ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
                EXPECT_EQ(BoxTexts(), "") << "finished once";
            } else {
                // Only a folder of the creation's temporary files: the name
                // is free again.
                EXPECT_TRUE(CKestrelwickDoc::IsUnfinishedProjectFolder(folder.c_str(), "New")) << BoxTexts();
                boxes->boxes.clear();
                ASSERT_TRUE(Create("New")) << BoxTexts();
            }
        }
        doc->OnNewDocument();
        std::filesystem::remove_all(data + "New");
    }
}

} // namespace kw_project_creation_cut_by_a_crash_test
