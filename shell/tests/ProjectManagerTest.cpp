// The project manager driven through its window: the list of projects and
// its sorting, opening by double click, the new-project name checks,
// deleting, and the start-up road from the manager into an open project.
// The window is rendered in the desktop and the hand-held layouts.
#include "ProjectFixture.h"

#include "cogotools/CInverseToolbar.h"
#include "cogotools/CStationOffsetToolbar.h"
#include "cogotools/CTrilaterationDlg.h"
#include "foundation/cogo_point.h"
#include "mapview/CPointToolbar.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/WinLayer.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/DlgNewProj.h"
#include "shell/DlgStart.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MenuMain.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CTapeLayoutDlg.h"
#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTriangleDlg.h"
#include "coordsys/CLTParamDlg.h"
#include "mapview/CLayerManagerDlg.h"
#include "model/CLandXmlDocument.h"
#include "model/CParcel.h"
#include "model/CParcels.h"
#include "records/CParcelManagerDlg.h"
#include "shell/MessageDlg.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "ui/ProjectWindows.h"
#include "ui/FileBrowserDlg.h"
#include "coordsys/CLTPairsDlg.h"
#include "measure/CTraverseDefDlg.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CRoadsManagerDlg.h"

#include <sys/time.h>
#include <utime.h>

namespace kw_project_manager_test {

class ProjectManagerTest : public ProjectTest {
protected:
    // A project folder with its settings file changed at `when`.
    void Project(const std::string& name, std::time_t when)
    {
        Write(data + name + "/" + name + ".ini", "[FILES]\r\n");
        struct utimbuf times { when, when };
        ::utime((data + name + "/" + name + ".ini").c_str(), &times);
    }

    // Runs the manager; `act` runs inside its modal loop.
    int Run(CDlgStart& manager, std::function<void()> act)
    {
        UiQueueIdleAction([act] { act(); });
        return manager.Run(0);
    }

    // Clicks a cell of the list.
    static void ClickCell(CGridCtrl& grid, int row, int col, bool twice = false)
    {
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(row, col, &cell));
        if (twice) {
            // Handled by the dialog's own loop, which the open ends.
            UiDoubleClick(grid.GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
            return;
        }
        UiClick(grid.GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
        UiPumpUntilIdle();
    }

    // Closes the fixture's document and starts the program in the desktop
    // layout with `recent` as the last project (the template makes the
    // program's own document). True when the main window stands.
    bool StartProgramAfter(const char* recent)
    {
        doc->OnNewDocument();
        app->SetProjectDoc(nullptr);
        doc.reset();
        app->SetRecentProject(recent);
        CommandLine({ "kestrelwick", "-desktop" });
        return app->InitInstance() != FALSE;
    }

    static std::vector<std::string> Names(const CDlgStart& manager)
    {
        std::vector<std::string> names;
        for (const CString& name : manager.GetListedNames())
            names.emplace_back(name);
        return names;
    }
};

// 2009-06-01, 2010-06-01 and 2011-06-01, noon UTC.
constexpr std::time_t k2009 = 1243857600;
constexpr std::time_t k2010 = 1275393600;
constexpr std::time_t k2011 = 1306929600;

TEST_F(ProjectManagerTest, ListsProjectsSortsThemAndOpensByDoubleClick)
{
    Project("beta", k2010);
    Project("Alpha", k2009);
    Project("gamma", k2011);
    Write(data + "NoSettings/other.ini", "[FILES]\r\n"); // a folder without its settings file
    Write(data + "C.ini", "[FILES]\r\n"); // a file, not a folder
    CDlgStart manager;
    manager.SetDataPath(data.c_str());
    manager.SetProjectName("beta");
    std::vector<std::vector<std::string>> orders;
    const int answer = Run(manager, [&] {
        CGridCtrl& grid = manager.GetGrid();
        orders.push_back(Names(manager)); // newest first
        EXPECT_EQ(std::string(manager.GetSelectedName()), "beta");
        EXPECT_TRUE(grid.IsCellSelected(2, CDlgStart::ColDate));
        ClickCell(grid, 0, CDlgStart::ColDate); // oldest first
        orders.push_back(Names(manager));
        ClickCell(grid, 0, CDlgStart::ColProject); // A to Z whatever the case
        orders.push_back(Names(manager));
        ClickCell(grid, 0, CDlgStart::ColProject); // Z to A
        orders.push_back(Names(manager));
        ClickCell(grid, 1, CDlgStart::ColProject, true);
    });
    using V = std::vector<std::string>;
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(orders[0], (V { "gamma", "beta", "Alpha" }));
    EXPECT_EQ(orders[1], (V { "Alpha", "beta", "gamma" }));
    EXPECT_EQ(orders[2], (V { "Alpha", "beta", "gamma" }));
    EXPECT_EQ(orders[3], (V { "gamma", "beta", "Alpha" }));
    EXPECT_EQ(answer, static_cast<int>(ID_FILE_OPEN));
    EXPECT_EQ(std::string(manager.GetProjectName()), "gamma");
    EXPECT_EQ(std::string(manager.GetProjectPath()), data + "gamma/");
}

TEST_F(ProjectManagerTest, OpeningOrDeletingTheOpenProjectIsRefused)
{
    ASSERT_TRUE(Create("Site"));
    Project("Other", k2009);
    // The data folder as reached through a link: the project is still the open one.
    std::filesystem::create_directory_symlink(data, root + "/datalink");
    CDlgStart manager;
    manager.SetDataPath((root + "/datalink/").c_str());
    manager.SetProjectName("Site");
    const int answer = Run(manager, [&] {
        ASSERT_TRUE(manager.SelectProject("Site"));
        manager.OnOpen();
        manager.OnDeleteProject();
        manager.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    ASSERT_EQ(boxes->boxes.size(), 2u) << BoxTexts();
    EXPECT_STREQ(boxes->boxes[0].text, "Cannot open current project.");
    EXPECT_STREQ(boxes->boxes[1].text, "Cannot delete current project.");
    EXPECT_STREQ(boxes->boxes[0].caption, "Project Manager");
    EXPECT_TRUE(Exists(data + "Site/Site.ini"));
    EXPECT_FALSE(doc->GetProjectFolder().IsEmpty());
}

TEST_F(ProjectManagerTest, DeletingRemovesTheWholeProjectButNothingOutsideIt)
{
    ASSERT_TRUE(Create("Old"));
    doc->OnNewDocument();
    Write(data + "Old/photos/p1.jpg", "jpeg");
    Write(root + "/outside.txt", "keep me");
    std::filesystem::create_symlink(root + "/outside.txt", data + "Old/link.txt");
    std::filesystem::create_directory_symlink(root, data + "Old/rootlink");
    boxes.reset();
    boxes = std::make_unique<MessageBoxRecorder>(IDYES);
    CDlgStart manager;
    manager.SetDataPath(data.c_str());
    Run(manager, [&] {
        ASSERT_TRUE(manager.SelectProject("Old"));
        manager.OnDeleteProject();
        EXPECT_TRUE(manager.GetListedNames().empty());
        manager.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    EXPECT_STREQ(boxes->boxes[0].text, "Delete project 'Old'?");
    EXPECT_FALSE(Exists(data + "Old"));
    EXPECT_EQ(Read(root + "/outside.txt"), "keep me");
    EXPECT_TRUE(Exists(appFolder));
}

TEST_F(ProjectManagerTest, DeletingAProjectThatIsALinkRemovesTheLinkAndNothingItNames)
{
    // A folder elsewhere with a project's files and the crew's own notes,
    // reached from the data folder through a link.
    const std::string elsewhere = root + "/elsewhere/Linked/";
    Write(elsewhere + "Linked.ini", "[FILES]\r\n");
    Write(elsewhere + "Linked.raw", "JB,NMLinked\r\n");
    Write(elsewhere + "keep.txt", "crew notes");
    std::filesystem::create_directory_symlink(elsewhere, data + "Linked");
    const auto before = Snapshot(root + "/elsewhere");
    boxes.reset();
    boxes = std::make_unique<MessageBoxRecorder>(IDYES);
    CDlgStart manager;
    manager.SetDataPath(data.c_str());
    std::vector<std::string> listed, left;
    Run(manager, [&] {
        listed = Names(manager);
        ASSERT_TRUE(manager.SelectProject("Linked"));
        manager.OnDeleteProject();
        left = Names(manager);
        manager.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(listed, std::vector<std::string> { "Linked" });
    EXPECT_TRUE(left.empty());
    ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(data + "Linked")));
    EXPECT_EQ(Snapshot(root + "/elsewhere"), before) << "every file of the link's target is still there";
}

// Folders a killed project creation left (empty, or holding only its own
// temporary files) are listed, dated "Invalid", and can be deleted.
TEST_F(ProjectManagerTest, UnfinishedProjectFoldersAreListedAndCanBeDeleted)
{
    Project("Done", k2010);
    ::mkdir((data + "Empty").c_str(), 0755);
    Write(data + "Half/Half.ini.tmp-a1B2c3", "[FILES]\r\n");
    Write(data + "Other/Other.ini.tmp-a1B2c3", "[FILES]\r\n");
    Write(data + "Other/notes.txt", "not a leftover");
    boxes.reset();
    boxes = std::make_unique<MessageBoxRecorder>(IDYES);
    CDlgStart manager;
    manager.SetDataPath(data.c_str());
    std::vector<std::string> listed, left;
    std::string halfDate;
    Run(manager, [&] {
        manager.SortProjects(CDlgStart::ColProject);
        listed = Names(manager);
        for (int row = 1; row < manager.GetGrid().GetRowCount(); ++row)
            if (std::string(manager.GetGrid().GetItemText(row, CDlgStart::ColProject)) == "Half")
                halfDate = manager.GetGrid().GetItemText(row, CDlgStart::ColDate);
        ASSERT_TRUE(manager.SelectProject("Half"));
        manager.OnDeleteProject();
        left = Names(manager);
        manager.EndDialog(IDCANCEL);
    });
    using V = std::vector<std::string>;
    EXPECT_EQ(listed, (V { "Done", "Empty", "Half" }));
    EXPECT_EQ(halfDate, "Invalid");
    EXPECT_EQ(left, (V { "Done", "Empty" }));
    EXPECT_FALSE(Exists(data + "Half"));
    EXPECT_TRUE(Exists(data + "Other/notes.txt"));
}

TEST_F(ProjectManagerTest, WhatCannotBeRemovedIsNamed)
{
    // A project folder that vanished before it could be removed is named,
    // not reported as deleted.
    const std::vector<CString> left = CDlgStart::RemoveProjectFolder((data + "Gone").c_str());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::string(left[0]), data + "Gone");
}

TEST_F(ProjectManagerTest, NewProjectNamesAreChecked)
{
    Project("Job 1", k2009);
    // What a creation killed in its review leaves: an empty folder.
    std::filesystem::create_directories(data + "Left");
    CDlgNewProj dialog;
    dialog.SetDataPath(data.c_str());
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        { "   ", "A project name must be entered." },
        { "Job 1 ", "Project \"Job 1\" already exists. Enter a different project name." },
        { "JOB 1", "Project \"JOB 1\" already exists. Enter a different project name." },
        { "Job.1", "The project name contains an invalid character." },
        { "Job,1", "The project name contains an invalid character." },
        { "a/b", "The project name contains an invalid character." },
        { "COM1", "The project name contains an invalid character." },
        { "Job 2", "" },
        { "Left", "Project \"Left\" already exists. Enter a different project name." },
        { "LEFT", "Project \"LEFT\" already exists. Enter a different project name." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(dialog.CheckName(c.typed)), c.message) << c.typed;
}

TEST_F(ProjectManagerTest, NewProjectThroughTheWindows)
{
    CDlgStart manager;
    manager.SetDataPath(data.c_str());
    std::vector<std::string> seen;
    const int answer = Run(manager, [&] {
        UiQueueIdleAction([&] {
            auto* ask = dynamic_cast<CDlgNewProj*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(ask, nullptr);
            EXPECT_TRUE(UiRenderWindowToPng(ask->GetSafeHwnd(), TestOutputPath("new_project_desktop.png").c_str()));
            ask->GetNameBox().SetFocus();
            UiTypeText("North Lot  ");
            UiKeyPress(VK_RETURN);
        });
        manager.OnNewProject();
    });
    EXPECT_EQ(answer, static_cast<int>(ID_FILE_NEW)) << BoxTexts();
    EXPECT_EQ(std::string(manager.GetProjectName()), "North Lot");
    EXPECT_EQ(std::string(manager.GetProjectPath()), data + "North Lot/");
}

TEST_F(ProjectManagerTest, NewProjectWithoutTheDataFolderCancelsAndTheManagerThenOffersExit)
{
    ASSERT_TRUE(Create("Site"));
    CDlgStart manager;
    manager.SetDataPath(data.c_str());
    CString before, after;
    Run(manager, [&] {
        manager.GetButton2()->GetWindowText(before);
        // The project is closed, then the data folder goes.
        doc->OnNewDocument();
        std::filesystem::rename(data, root + "/moved");
        manager.OnNewProject();
        manager.GetButton2()->GetWindowText(after);
        manager.EndDialog(IDCANCEL);
    });
    std::filesystem::rename(root + "/moved", data);
    EXPECT_EQ(std::string(before), "Cancel");
    EXPECT_EQ(std::string(after), "Exit");
    ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
    EXPECT_STREQ(boxes->boxes[0].caption, "Create New Project");
    EXPECT_EQ(std::string(boxes->boxes[0].text), "Unable to find data directory. " + data + ".");
}

TEST_F(ProjectManagerTest, AnotherDataFolderIsChosenAndListed)
{
    Write(root + "/Elsewhere/Elsewhere.ini", "[FILES]\r\n");
    CDlgStart manager;
    manager.SetDataPath(data.c_str());
    std::vector<std::string> before, after;
    CString buttonText;
    const int answer = Run(manager, [&] {
        before = Names(manager);
        UiQueueIdleAction([] {
            auto* browser = dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(browser, nullptr);
            CTreeCtrl& tree = browser->GetTree();
            tree.SelectItem(tree.GetParentItem(browser->GetInitialFolderItem()));
            browser->SendMessage(WM_COMMAND, IDOK, 0);
        });
        manager.OnSetDataDirectory();
        after = Names(manager);
        manager.GetDlgItem(CDlgStart::IdSetDataDirectory)->GetWindowText(buttonText);
        manager.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(before.empty());
    // The fixture's empty "app" and "data" folders are listed too, as
    // folders an unfinished creation could have left.
    EXPECT_EQ(after, (std::vector<std::string> { "Elsewhere", "app", "data" }));
    EXPECT_EQ(std::string(manager.GetDataPath()), root + "/");
    EXPECT_EQ(std::string(buttonText), root + "/");
}

TEST_F(ProjectManagerTest, MissingDataFolderIsReported)
{
    CDlgStart manager;
    manager.SetDataPath((root + "/nowhere/").c_str());
    // The question is answered Yes: the folder browser opens, and the crew
    // leaves it with Escape; the manager stays, listing nothing.
    bool browserShown = false;
    RunSteps({ [&] {
                  browserShown = ActiveDialog<CFileBrowserDlg>() != nullptr;
                  UiKeyPress(VK_ESCAPE);
              },
        [&] { manager.EndDialog(IDCANCEL); } });
    manager.Run(0);
    EXPECT_TRUE(browserShown) << "the folder browser was shown";
    EXPECT_STREQ(manager.GetDataPath(), (root + "/nowhere/").c_str());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_STREQ(boxes->boxes[0].caption, "Cannot find data directory");
    EXPECT_EQ(std::string(boxes->boxes[0].text),
        "Unable to find specified data directory: " + root + "/nowhere/. Press Yes to specify data directory now.");
    EXPECT_TRUE(manager.GetListedNames().empty());
}

TEST_F(ProjectManagerTest, RendersInTheDesktopAndHandHeldLayouts)
{
    Project("Boundary 2009", k2009);
    Project("Road widening", k2010);
    Project("Subdivision", k2011);
    // A project whose feature list lies outside its folder says so.
    Write(data + "Shared/Shared.ini", "[FILES]\r\nFEATURELIST=" + root + "/lists/codes.csv\r\n");
    struct Case {
        const char* file;
        int layout;
        bool landscape;
        int width;
        int height;
    } cases[] = {
        { "project_manager_desktop.png", 1947, true, 320, 240 },
        { "project_manager_landscape.png", 1151, true, 320, 240 },
        { "project_manager_portrait.png", 1816, false, 240, 320 },
        { "project_manager_no_lock_word.png", 1151, true, 320, 240 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // "Administrator Setup" stands at the right of the top strip while
        // a lock word is set; without one there is no way in to offer.
        const bool lockWord = std::string(c.file) != "project_manager_no_lock_word.png";
        app->SetAdminPassword(lockWord ? "dorvat" : "");
        app->SetLayout(c.layout);
        app->SetLandscape(c.landscape);
        app->SetEmulatedScreenSize(c.width, c.height);
        CDlgStart manager;
        manager.SetDataPath(data.c_str());
        manager.SetProjectName("Road widening");
        CRect open, newProject, list, client, admin, dataFolder;
        std::string outside;
        bool adminVisible = true;
        Run(manager, [&] {
            UiPumpUntilIdle();
            EXPECT_TRUE(UiRenderWindowToPng(manager.GetSafeHwnd(), TestOutputPath(c.file).c_str()));
            manager.GetClientRect(&client);
            manager.GetButton1()->GetWindowRect(&open);
            manager.ScreenToClient(&open);
            manager.GetDlgItem(CDlgStart::IdNewProject)->GetWindowRect(&newProject);
            manager.ScreenToClient(&newProject);
            manager.GetGrid().GetWindowRect(&list);
            manager.ScreenToClient(&list);
            for (int row = 1; row < manager.GetGrid().GetRowCount(); ++row)
                if (manager.GetGrid().GetItemText(row, CDlgStart::ColProject) == "Shared")
                    outside = manager.GetGrid().GetItemText(row, CDlgStart::ColFiles);
            adminVisible = manager.GetDlgItem(CDlgStart::IdAdministrator)->IsWindowVisible();
            manager.GetDlgItem(CDlgStart::IdAdministrator)->GetWindowRect(&admin);
            manager.ScreenToClient(&admin);
            manager.GetDlgItem(CDlgStart::IdSetDataDirectory)->GetWindowRect(&dataFolder);
            manager.ScreenToClient(&dataFolder);
            manager.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(outside, "Outside");
        // The bottom strip: Open, New Project, Delete Project, Exit.
        const int width = client.Width();
        EXPECT_EQ(open.left, 1);
        EXPECT_EQ(open.bottom, client.bottom - 1);
        EXPECT_EQ(open.Width(), c.landscape ? width / 4 - 1 : width * 30 / 100 - 1);
        EXPECT_EQ(newProject.left, open.right + 1);
        EXPECT_EQ(newProject.Width(), c.landscape ? width / 4 - 1 : width * 20 / 100 - 1);
        // The list below "Set Data Directory", above the strip.
        EXPECT_EQ(list.top, 20 + 1 + 32 + 1);
        EXPECT_EQ(list.bottom, client.bottom - 32 - 1);
        EXPECT_EQ(adminVisible, lockWord);
        if (lockWord) {
            EXPECT_EQ(admin.right, client.right - 1);
            EXPECT_EQ(admin.top, list.top - 33);
            EXPECT_EQ(dataFolder.right, admin.left - 1);
        } else {
            EXPECT_EQ(dataFolder.right, client.right - 1);
        }
    }
}

} // namespace kw_project_manager_test
using namespace kw_project_manager_test;

namespace kw_project_manager_test {

// The start-up road: after the first screen the project manager comes up;
// choosing a project opens it through the document (with its review) and
// the program stays, with the project open.
TEST_F(ProjectManagerTest, StartUpOpensTheChosenProjectAndKeepsRunning)
{
    ASSERT_TRUE(Create("Site"));
    ASSERT_TRUE(StartProgramAfter("Site"));
    // The main window names the program, and the project once one is open.
    EXPECT_EQ(std::string(app->m_pMainWnd->GetWindowTextString()), "Kestrelwick");
    std::vector<std::string> met;
    int rounds = 0;
    std::function<void()> drive = [&] {
        CWnd* active = CWnd::FromHandlePermanent(::GetActiveWindow());
        if (auto* manager = dynamic_cast<CDlgStart*>(active)) {
            met.emplace_back("manager");
            EXPECT_EQ(std::string(manager->GetSelectedName()), "Site");
            manager->OnOpen();
        } else if (auto* review = dynamic_cast<CProjectReviewDlg*>(active)) {
            met.emplace_back("review");
            review->OnOK();
        } else if (auto* dialog = dynamic_cast<CDialog*>(active)) {
            met.emplace_back("other dialog");
            dialog->EndDialog(IDCANCEL);
        }
        if (++rounds < 40)
            UiQueueIdleAction(drive);
    };
    UiQueueIdleAction(drive);
    UiPumpUntilIdle();
    EXPECT_FALSE(UiTakeQuit());
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->IsProjectOpen(), 1);
    ASSERT_NE(app->GetProjectDoc(), nullptr);
    EXPECT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "Site");
    EXPECT_EQ(std::string(app->GetProjectFolder()), data + "Site/");
    EXPECT_NE(std::find(met.begin(), met.end(), "manager"), met.end());
    EXPECT_NE(std::find(met.begin(), met.end(), "review"), met.end());
    EXPECT_TRUE(UiRenderWindowToPng(app->m_pMainWnd->GetSafeHwnd(), TestOutputPath("project_open_desktop.png").c_str()));
    EXPECT_EQ(std::string(app->m_pMainWnd->GetWindowTextString()), "Site - Kestrelwick");
    // Closing the project leaves the program's name alone.
    app->GetProjectDoc()->OnNewDocument();
    EXPECT_EQ(std::string(app->m_pMainWnd->GetWindowTextString()), "Kestrelwick");
    app->ExitInstance();
}

} // namespace kw_project_manager_test
using namespace kw_project_manager_test;

namespace kw_project_manager_test {

// The menu's "Project Manager" is the real manager. Left with the project
// still open, the main page comes back; left after the open of another
// project failed (its review cancelled, the document now empty), the
// program ends: the menu never goes on over an empty document.
TEST_F(ProjectManagerTest, LeavingTheManagerFromTheMenuReturnsOnlyToAnOpenProject)
{
    ASSERT_TRUE(Create("Site"));
    Project("Other", k2009);
    ASSERT_TRUE(StartProgramAfter("Site"));
    OpenRecentProjectAtStartUp();
    ASSERT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "Site");

    const struct {
        const char* name;
        bool openOther;
        int managerRuns;
        int pagesAfter;
        bool quits;
        const char* projectAfter;
    } cases[] = {
        { "left with the project open", false, 1, 1, false, "Site" },
        { "left after a failed open", true, 2, 0, true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int managerRuns = 0, reviews = 0, pagesAfter = 0;
        DriveActiveWindow([&](CWnd* active) {
            if (auto* page = dynamic_cast<CMenuDlg*>(active)) {
                if (managerRuns == 0) {
                    UiClickCenter(page->GetEntryButton(0)->GetSafeHwnd());
                } else {
                    ++pagesAfter;
                    UiClickCenter(page->GetButton1()->GetSafeHwnd());
                }
            } else if (auto* manager = dynamic_cast<CDlgStart*>(active)) {
                if (++managerRuns == 1 && c.openOther && manager->SelectProject("Other"))
                    manager->OnOpen();
                else
                    manager->EndDialog(IDCANCEL);
            } else if (auto* review = dynamic_cast<CProjectReviewDlg*>(active)) {
                ++reviews;
                review->EndDialog(IDCANCEL);
            } else if (auto* dialog = dynamic_cast<CDialog*>(active)) {
                dialog->EndDialog(IDCANCEL);
            }
        });
        app->GetMainMenu()->Open();
        UiPumpUntilIdle();
        EXPECT_EQ(managerRuns, c.managerRuns);
        EXPECT_EQ(reviews, c.openOther ? 1 : 0);
        EXPECT_EQ(pagesAfter, c.pagesAfter);
        EXPECT_EQ(UiTakeQuit(), c.quits);
        CKestrelwickDoc* now = app->GetProjectDoc();
        EXPECT_EQ(now != nullptr ? std::string(now->GetProjectName()) : std::string(), c.projectAfter);
    }
    app->ExitInstance();
}

// From the main menu the surveyor creates a project: "Project Manager",
// "New Project", its name typed; the menu closes over the new project.
TEST_F(ProjectManagerTest, ANewProjectFromTheMenuClosesTheMenuOverIt)
{
    ASSERT_TRUE(Create("Site"));
    ASSERT_TRUE(StartProgramAfter("Site"));
    OpenRecentProjectAtStartUp();
    ASSERT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "Site");

    int pages = 0, named = 0;
    DriveActiveWindow([&](CWnd* active) {
        if (auto* page = dynamic_cast<CMenuDlg*>(active)) {
            // A second main page would mean the menu went on.
            if (++pages == 1)
                UiClickCenter(page->GetEntryButton(0)->GetSafeHwnd());
            else
                UiClickCenter(page->GetButton1()->GetSafeHwnd());
        } else if (auto* manager = dynamic_cast<CDlgStart*>(active)) {
            // The name is asked for in a loop of its own.
            UiQueueIdleAction([&] {
                if (auto* ask = dynamic_cast<CDlgNewProj*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
                    ++named;
                    ask->GetNameBox().SetFocus();
                    UiTypeText("North Lot");
                    UiKeyPress(VK_RETURN);
                }
            });
            manager->OnNewProject();
        } else if (auto* review = dynamic_cast<CProjectReviewDlg*>(active)) {
            review->OnOK();
        } else if (auto* dialog = dynamic_cast<CDialog*>(active)) {
            dialog->EndDialog(IDCANCEL);
        }
    });
    app->GetMainMenu()->Open();
    UiPumpUntilIdle();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(named, 1) << BoxTexts();
    EXPECT_FALSE(UiTakeQuit());
    ASSERT_NE(app->GetProjectDoc(), nullptr);
    EXPECT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "North Lot") << BoxTexts();
    EXPECT_TRUE(FolderExists((data + "North Lot").c_str()));
    app->ExitInstance();
}

// Another project opened from the project manager while a tool holds
// points of the one open: the tool lets go of them, the frame is back on
// the coding bar, and nothing of the closed project is shown or used.
class ProjectSwitchTest : public ProjectTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        ASSERT_TRUE(Create("Other"));
        doc->OnNewDocument();
        StartProgramWithProject("-desktop");
        frame = app->GetMainFrame();
        // 1 to 2 runs 100 m north; 3 lies 40 m east of their middle.
        const struct {
            const char* id;
            double north, east;
        } points[] = { { "1", 5000.0, 1000.0 }, { "2", 5100.0, 1000.0 }, { "3", 5050.0, 1040.0 } };
        for (const auto& p : points) {
            cogo_point_rec record;
            cogo_point_init(&record);
            std::snprintf(record.id, sizeof record.id, "%s", p.id);
            record.north = p.north;
            record.east = p.east;
            record.elevation = 100.0;
            ASSERT_EQ(app->GetPointDatabase()->StorePoint(&record, 1, 1, 7, 0, 0, 1, 0, 0, 1), 1);
        }
        UiPumpUntilIdle();
    }

    void SwitchToOther()
    {
        app->SetRecentProject("Other");
        DriveActiveWindow(
            [](CWnd* active) {
                if (auto* manager = dynamic_cast<CDlgStart*>(active))
                    manager->OnOpen();
                else if (auto* review = dynamic_cast<CProjectReviewDlg*>(active))
                    review->OnOK();
                else if (auto* selection = dynamic_cast<CInstrumentSelectDlg*>(active))
                    selection->GetButton2()->SendMessage(BM_CLICK);
            },
            30);
        app->RunProjectManager(0);
        UiPumpUntilIdle();
        ASSERT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "Other");
        ASSERT_EQ(app->GetPointDatabase()->GetPointCount(), 0);
    }

    // Types `text` into `box` and leaves it with Tab, as the user does.
    static void TypeAndLeave(CWnd& box, const char* text)
    {
        UiClickCenter(box.GetSafeHwnd());
        // Ctrl+A after the click, in the queue behind it: a selection sent at
        // once would reach the box before the click does, which then puts
        // the caret at the end and the text typed after the old one.
        UiKeyChord(VK_CONTROL, 'A');
        UiTypeText(text);
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }

    CMainFrame* frame = nullptr;
};

TEST_P(ProjectSwitchTest, NoToolKeepsThePointsOfTheClosedProject)
{
    CSetupManager* setups = app->GetSetupManager();
    const struct {
        const char* name;
        std::function<void()> open;
        // Whether the tool still holds or shows anything of the project.
        std::function<bool()> holds;
    } cases[] = {
        { "inverse",
            [&] {
                frame->ShowInverseToolbar(1, nullptr, nullptr, 0);
                UiPumpUntilIdle();
                CInverseToolbar* bar = frame->GetInverseToolbar();
                TypeAndLeave(bar->GetBox(0), "1");
                TypeAndLeave(bar->GetBox(1), "2");
                ASSERT_NEAR(bar->GetDistance(), 100.0, 0.001);
            },
            [&] {
                CInverseToolbar* bar = frame->GetInverseToolbar();
                return bar->GetCourseCount() != 0 || !bar->GetLastReport().IsEmpty()
                    || !bar->GetDistanceText().IsEmpty();
            } },
        { "station/offset",
            [&] {
                frame->ShowStationOffsetToolbar(1, nullptr, 0, nullptr, 0);
                UiPumpUntilIdle();
                CStationOffsetToolbar* bar = frame->GetStationOffsetToolbar();
                // "Station Pnt": the station and offset of a chosen point.
                CWnd* mode = bar->GetDlgItem(CStationOffsetToolbar::IdMode);
                mode->SendMessage(CB_SETCURSEL, 1, 0);
                bar->SendMessage(WM_COMMAND, MAKEWPARAM(CStationOffsetToolbar::IdMode, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(mode->GetSafeHwnd()));
                UiPumpUntilIdle();
                TypeAndLeave(*bar->GetDlgItem(CStationOffsetToolbar::IdPoint), "3");
                ASSERT_NE(bar->GetPoint(), nullptr);
            },
            [&] { return frame->GetStationOffsetToolbar()->GetPoint() != nullptr; } },
        { "point tool bar",
            [&] {
                frame->ShowPointToolbar(1, app->GetPointDatabase()->FindPoint("1"));
                UiPumpUntilIdle();
                ASSERT_NE(frame->GetPointToolbar()->GetCurrentPoint(), nullptr);
            },
            [&] { return frame->GetPointToolbar()->GetCurrentPoint() != nullptr; } },
        { "tape layout",
            [&] {
                CTapeLayoutDlg* tape = setups->StartTapeLayout();
                tape->Show();
                UiPumpUntilIdle();
                TypeAndLeave(*tape->GetDlgItem(CTapeLayoutDlg::IdPointA), "1");
                TypeAndLeave(*tape->GetDlgItem(CTapeLayoutDlg::IdPointB), "2");
                ASSERT_NE(tape->GetPointB(), nullptr);
            },
            [&] {
                CTapeLayoutDlg* tape = setups->StartTapeLayout();
                return tape->GetPointA() != nullptr || tape->GetPointB() != nullptr
                    || (tape->GetSafeHwnd() != nullptr && tape->IsWindowVisible());
            } },
        { "trilateration",
            [&] {
                setups->StartTrilateration();
                UiPumpUntilIdle();
                CTrilaterationDlg* tri = setups->GetTrilaterationDlg();
                TypeAndLeave(tri->GetPoint1Box(), "1");
                TypeAndLeave(tri->GetPoint2Box(), "2");
                ASSERT_NE(tri->GetPoint2(), nullptr);
            },
            [&] {
                CTrilaterationDlg* tri = setups->GetTrilaterationDlg();
                return tri->GetPoint1() != nullptr || tri->GetPoint2() != nullptr
                    || (tri->GetSafeHwnd() != nullptr && tri->IsWindowVisible());
            } },
    };
    for (const auto& c : cases) {
        if (std::string(c.name) != GetParam())
            continue;
        c.open();
        if (HasFatalFailure())
            return;
        SwitchToOther();
        EXPECT_FALSE(c.holds());
        EXPECT_EQ(frame->GetToolbarMode(), 3);
        return;
    }
    FAIL() << "no case " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Tools, ProjectSwitchTest,
    ::testing::Values("inverse", "station/offset", "point tool bar", "tape layout", "trilateration"));

// Every window that stays open beside the map, open (or hidden) when another
// project is opened: none is left showing the closed project, and each one
// opened again and clicked shows the open project's objects only and acts
// on them without touching what the close freed.
class ProjectSwitchWindowsTest : public ProjectSwitchTest { };

TEST_F(ProjectSwitchWindowsTest, EveryOpenWindowLetsGoOfTheClosedProject)
{
    // A parcel of the first project, as a LandXML file gives it.
    CParcelsCollection* parcels = theLandXmlDocument.GetParcelCollection();
    ASSERT_NE(parcels, nullptr);
    auto* lots = new CParcels(parcels);
    lots->SetName("Lots");
    auto* lot = new CParcel(lots);
    lot->SetName("Lot 1");
    lots->GetParcelMap().SetAt("Lot 1", lot);
    parcels->SetAt("Lots", lots);
    // A road of the first project: a line 100 m north from point 1.
    CAlignmentsCollection* roadSets = theLandXmlDocument.GetAlignmentCollection();
    ASSERT_NE(roadSets, nullptr);
    auto* roads = new CAlignments(roadSets);
    roads->SetName("Roads");
    roadSets->SetAt("Roads", roads);
    auto* road = new CAlignment(roads);
    road->AttachToRoadSet(roads, "Main");
    {
        auto* start = new CStart();
        start->SetEasting(1000.0);
        start->SetNorthing(5000.0);
        road->SetStartPoint(start);
        auto* line = new CLine(road->GetCoordGeom());
        line->CreatePoints();
        line->GetStart()->SetEasting(1000.0);
        line->GetStart()->SetNorthing(5000.0);
        line->SetDir(0.0);
        line->SetLength(100.0);
        line->ComputeEndPoint();
        road->GetCoordGeom()->GetGeometry().InsertAt(0, std::shared_ptr<CGeomElement>(line));
    }
    // Once the project is switched the road is gone: the Road Editor is
    // opened again as the crew does, on the road the map picked (none).
    bool switched = false;

    const struct {
        const char* name;
        std::function<void()> open;
    } windows[] = {
        { "Parcels Manager", [&] { frame->OnParcels(); } },
        { "Point Database", [&] { frame->OnPointDatabase(); } },
        { "Roads Manager", [&] { app->GetStakeController()->ShowRoadsManager(nullptr); } },
        { "Curve Calculator", [&] { app->GetStakeController()->ShowCurveCalculator(); } },
        { "Layer Manager", [&] { app->GetLayerManager()->Show(1, 0); } },
        { "Area Calculator", [&] { app->GetAreaCalcDlg()->ShowModeless(1); } },
        { "Triangle Calculator", [&] { app->GetTriangleDlg()->ShowModeless(1); } },
        { "Rotate/Translate/Scale", [&] { app->GetRotateTranslateScaleDlg()->ShowModeless(1); } },
        { "Surface Manager", [&] { app->GetSurfaceManagerDlg()->ShowModeless(1); } },
        { "Volume Calculation", [&] { app->GetVolumeCalcDlg()->ShowModeless(1); } },
        { "Local Transformation", [&] { app->GetLTParamDlg()->ShowModeless(1); } },
        { "Staking List", [&] { app->ShowStakingList(nullptr); } },
        { "Raw File", [&] { app->ShowRawFileViewer(); } },
        { "COGO History", [&] { app->ShowCogoHistory(CString()); } },
        { "Tape Layout", [&] { app->GetSetupManager()->StartTapeLayout()->Show(); } },
        { "Trilateration", [&] { app->GetSetupManager()->StartTrilateration(); } },
        { "Road Editor",
            [&] {
                if (switched)
                    frame->SendMessage(WM_COMMAND, CMainFrame::CmdRoadEditor, 0);
                else
                    app->GetStakeController()->OpenRoadEditor(road, CString());
            } },
        { "Control Points", [&] { app->GetLTPairsDlg()->Open(0, 0.0, 0.0, 0.0); } },
        { "Traverse Definition", [&] { app->GetSetupManager()->GetTraverseDefinitionDlg()->ShowModeless(1); } },
    };
    // Answers any question a window asks as it opens or is clicked.
    auto settle = [] {
        DriveActiveWindow(
            [](CWnd* active) {
                if (auto* box = dynamic_cast<CMessageDlg*>(active))
                    box->EndDialog(IDCANCEL);
            },
            10);
        UiPumpUntilIdle();
    };
    for (const auto& window : windows) {
        window.open();
        settle();
    }
    ASSERT_NE(frame->GetParcelManager(), nullptr);
    ASSERT_GT(frame->GetParcelManager()->GetGrid().GetRowCount(), 1);
    std::vector<CXGDialog*> before;
    for (CXGDialog* dialog : ProjectWindows())
        if (dialog->GetSafeHwnd() != nullptr)
            before.push_back(dialog);
    ASSERT_GE(before.size(), std::size(windows) / 2);

    SwitchToOther();
    switched = true;
    for (CXGDialog* dialog : ProjectWindows())
        EXPECT_TRUE(dialog->GetSafeHwnd() == nullptr || !dialog->IsWindowVisible())
            << std::string(dialog->GetCaption()) << " still shows the closed project";
    // Whatever is still on the screen is clicked as the crew would before
    // opening anything again (a window left holding the closed project's
    // parcels would read them here).
    if (CParcelManagerDlg* left = frame->GetParcelManager();
        left != nullptr && left->GetSafeHwnd() != nullptr && left->IsWindowVisible()) {
        for (int row = 0; row < left->GetGrid().GetRowCount(); ++row)
            EXPECT_NE(std::string(left->GetGrid().GetItemText(row, 1)), "Lot 1");
        left->OnGridClick(1, 1);
        left->OnGridClick(1, 0);
    }

    // Each opened again from where the crew opens it and clicked across its
    // body: the parcels and points shown are the open project's (none).
    for (const auto& window : windows) {
        window.open();
        settle();
        const HWND active = ::GetActiveWindow();
        if (active != nullptr && active != frame->GetSafeHwnd()) {
            CRect client;
            ::GetClientRect(active, &client);
            for (int y = client.top + 25; y < client.bottom - 35; y += 20) {
                UiClick(active, client.Width() / 4, y);
                settle();
                if (::GetActiveWindow() != active)
                    break;
            }
        }
    }
    CParcelManagerDlg* manager = frame->GetParcelManager();
    ASSERT_NE(manager, nullptr);
    for (int row = 0; row < manager->GetGrid().GetRowCount(); ++row)
        EXPECT_NE(std::string(manager->GetGrid().GetItemText(row, 1)), "Lot 1");
    manager->OnGridClick(1, 0);
    manager->OnGridClick(1, 1);
    EXPECT_EQ(manager->GetSelectedParcel(), nullptr);
    ASSERT_NE(frame->GetPointDatabaseDlg(), nullptr);
    EXPECT_EQ(app->GetPointDatabase()->GetPointCount(), 0);
    // No road of the closed project is listed or edited.
    CGridCtrl* roadRows = app->GetStakeController()->GetRoadsManager()->GetGrid();
    for (int row = 0; row < roadRows->GetRowCount(); ++row)
        for (int col = 0; col < roadRows->GetColumnCount(); ++col) {
            EXPECT_NE(std::string(roadRows->GetItemText(row, col)), "Roads");
            EXPECT_NE(std::string(roadRows->GetItemText(row, col)), "Main");
        }
    EXPECT_EQ(app->GetStakeController()->GetCurrentAlignment(), nullptr);
}

} // namespace kw_project_manager_test
using namespace kw_project_manager_test;
