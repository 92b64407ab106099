// Leaving the creation of a new project part way: the crew's Cancel or
// Escape at any of its windows is no error, and nothing of the project is
// left behind to be listed, or found, or taken over later.
#include "ProjectFixture.h"

#include "platform/win/UiDriver.h"
#include "platform/win/tests/XDisplayDriver.h"
#include "shell/DlgNewProj.h"
#include "shell/DlgStart.h"


#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// kw-on-screen: LeavingProjectCreationTest.ClosingTheProgramsWindowInTheNewProjectsReviewLeavesNothing -- the desktop's close box pressed on the program's window while the review is open

namespace kw_leaving_project_creation_test {

class LeavingProjectCreationTest : public ProjectTest {
protected:
    // Starts the program with no project; the manager comes up.
    bool StartProgram()
    {
        doc->OnNewDocument();
        app->SetProjectDoc(nullptr);
        doc.reset();
        CommandLine({ "kestrelwick", "-desktop" });
        return app->InitInstance() != FALSE;
    }

    // Types the name in the new project's window that the manager's New
    // Project opens next.
    static void NameTheNewProject(const char* name)
    {
        UiQueueIdleAction([name] {
            if (auto* ask = dynamic_cast<CDlgNewProj*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
                ask->GetNameBox().SetFocus();
                UiTypeText(name);
                UiKeyPress(VK_RETURN);
            }
        });
    }
};

// Escape in the new project's review: no message, no folder; the manager
// comes back without the name, and a project of that name made then starts
// from nothing.
TEST_F(LeavingProjectCreationTest, EscapeInTheNewProjectsReviewLeavesNothing)
{
    ASSERT_TRUE(StartProgram());
    std::map<std::string, std::string> before;
    int managers = 0, reviews = 0;
    size_t boxesAtReturn = 0;
    std::map<std::string, std::string> afterEscape;
    std::vector<CString> listed;
    DriveActiveWindow([&](CWnd* active) {
        if (auto* manager = dynamic_cast<CDlgStart*>(active)) {
            if (++managers == 1)
                before = Snapshot(data);
            if (managers == 2) {
                boxesAtReturn = boxes->boxes.size();
                afterEscape = Snapshot(data);
                listed = manager->GetListedNames();
            }
            NameTheNewProject("North Lot");
            manager->OnNewProject();
        } else if (auto* review = dynamic_cast<CProjectReviewDlg*>(active)) {
            if (++reviews == 1)
                UiKeyPress(VK_ESCAPE);
            else
                review->OnOK();
        } else if (auto* dialog = dynamic_cast<CDialog*>(active)) {
            dialog->EndDialog(IDCANCEL);
        }
    });
    UiPumpUntilIdle();
    EXPECT_EQ(reviews, 2);
    ASSERT_EQ(managers, 2);
    EXPECT_EQ(boxesAtReturn, 0u) << BoxTexts();
    EXPECT_EQ(afterEscape, before);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), CString("North Lot")), listed.end());
    // Made again, the project opens as a new one.
    ASSERT_NE(app->GetProjectDoc(), nullptr);
    EXPECT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "North Lot") << BoxTexts();
    EXPECT_EQ(BoxTexts().find("error"), std::string::npos) << BoxTexts();
    EXPECT_TRUE(Exists(data + "North Lot/North Lot.ini"));
    app->ExitInstance();
}

// The program's window closed at the desktop while the new project's
// review is open: the close is the review's Cancel. The project's document
// stays (the creation still runs on it), nothing is said, no folder is
// left, and the manager comes back; closed again there, the program ends.
TEST_F(LeavingProjectCreationTest, ClosingTheProgramsWindowInTheNewProjectsReviewLeavesNothing)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    ASSERT_TRUE(StartProgram());
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> afterClose;
    std::vector<CString> listed;
    int managers = 0;
    size_t boxesAtReturn = 0;
    CKestrelwickDoc* const document = app->GetProjectDoc();
    CKestrelwickDoc* documentAtReturn = nullptr;
    HWND review = nullptr;
    std::atomic<bool> closeSent { false };
    std::thread person;
    // Looks at the window in front whenever the program waits, until the
    // manager came back or the time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto step = std::make_shared<std::function<void()>>();
    *step = [&, step] {
        CWnd* active = CWnd::FromHandlePermanent(::GetActiveWindow());
        if (auto* manager = dynamic_cast<CDlgStart*>(active)) {
            if (++managers == 1) {
                before = Snapshot(data);
                NameTheNewProject("North Lot");
                manager->OnNewProject();
            } else {
                boxesAtReturn = boxes->boxes.size();
                afterClose = Snapshot(data);
                listed = manager->GetListedNames();
                documentAtReturn = app->GetProjectDoc();
                manager->EndDialog(IDCANCEL);
                *step = nullptr;
                return;
            }
        } else if (dynamic_cast<CProjectReviewDlg*>(active) != nullptr && review == nullptr) {
            review = active->GetSafeHwnd();
            person = std::thread([&closeSent] { closeSent = xdisplay::CloseDesktopWindow(); });
        } else if (dynamic_cast<CProjectReviewDlg*>(active) != nullptr) {
            // The desktop's close is on its way through the X server.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (auto* dialog = dynamic_cast<CDialog*>(active)) {
            dialog->EndDialog(IDCANCEL);
        }
        if (std::chrono::steady_clock::now() < end) {
            UiQueueIdleAction(*step);
        } else {
            if (::IsWindow(review))
                ::PostMessage(review, WM_COMMAND, IDCANCEL, 0);
            *step = nullptr;
        }
    };
    UiQueueIdleAction(*step);
    UiPumpUntilIdle();
    if (person.joinable())
        person.join();
    EXPECT_TRUE(closeSent) << "the close could not be sent to the display";
    ASSERT_EQ(managers, 2) << "the manager did not come back";
    EXPECT_EQ(documentAtReturn, document);
    EXPECT_EQ(boxesAtReturn, 0u) << BoxTexts();
    EXPECT_EQ(afterClose, before);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), CString("North Lot")), listed.end());
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    UiTakeQuit();
    UiUseHeadless(1024, 768);
}

// The program ended from outside (SIGTERM, or SIGKILL as a power loss is)
// while the new project's review is open: the folder holds no settings
// file, none of the dead creation's values survive, and the folder left is
// one the manager shows as unfinished.
class KilledInTheNewProjectsReviewTest : public LeavingProjectCreationTest,
                                         public ::testing::WithParamInterface<int> { };

INSTANTIATE_TEST_SUITE_P(Signals, KilledInTheNewProjectsReviewTest, ::testing::Values(SIGTERM, SIGKILL));

TEST_P(KilledInTheNewProjectsReviewTest, LeavesNoSettingsAndAFolderShownUnfinished)
{
    const int signal = GetParam();
    const char* name = signal == SIGTERM ? "Terminated" : "Killed";
    const std::string folder = data + name + "/";
    int reviewOpen[2];
    ASSERT_EQ(::pipe(reviewOpen), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reviewOpen[0]);
        if (!StartProgram())
            ::_exit(1);
        bool told = false;
        DriveActiveWindow([&](CWnd* active) {
            if (auto* manager = dynamic_cast<CDlgStart*>(active)) {
                NameTheNewProject(name);
                manager->OnNewProject();
            } else if (dynamic_cast<CProjectReviewDlg*>(active) != nullptr && !told) {
                told = true;
                const char open = 'r';
                [[maybe_unused]] const ssize_t written = ::write(reviewOpen[1], &open, 1);
            }
        });
        UiPumpUntilIdle();
        ::_exit(1);
    }
    ::close(reviewOpen[1]);
    char said = 0;
    const ssize_t heard = ::read(reviewOpen[0], &said, 1);
    ::close(reviewOpen[0]);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(heard, 1) << "the review did not open";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;

    EXPECT_FALSE(Exists(folder + name + ".ini"));
    EXPECT_TRUE(!Exists(folder) || CKestrelwickDoc::IsUnfinishedProjectFolder(folder.c_str(), name));

    // The folder is listed as unfinished ("Invalid") for the crew to delete,
    // and its name is taken: a New Project of that name is refused rather
    // than made over what the dead creation left.
    CDlgNewProj ask;
    ask.SetDataPath(data.c_str());
    EXPECT_EQ(std::string(ask.CheckName(name)),
        std::string("Project \"") + name + "\" already exists. Enter a different project name.");
}

} // namespace kw_leaving_project_creation_test
