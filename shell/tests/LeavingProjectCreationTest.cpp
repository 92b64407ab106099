// Leaving the creation of a new project part way: the crew's Cancel or
// Escape at any of its windows is no error, and nothing of the project is
// left behind to be listed, or found, or taken over later.
#include "ProjectFixture.h"

#include "platform/win/UiDriver.h"
#include "shell/DlgNewProj.h"
#include "shell/DlgStart.h"

#include <algorithm>
#include <map>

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
            UiQueueIdleAction([] {
                if (auto* ask = dynamic_cast<CDlgNewProj*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
                    ask->GetNameBox().SetFocus();
                    UiTypeText("North Lot");
                    UiKeyPress(VK_RETURN);
                }
            });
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

} // namespace kw_leaving_project_creation_test
