// The application's exchange commands and the Staking List: which dialogs
// and writers they reach, and what the surveyor is told afterwards.
#include "StartupFixture.h"

#include "platform/base/FileIo.h"
#include "stakeout/CStakingListDlg.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <functional>

namespace kw_app_services_test {

class AppServicesTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        project = root + "/Job1/";
        ::mkdir(project.c_str(), 0755);
        app->SetProjectFolder(project.c_str());
    }

    // The next file browser saves under `name`; its caption is noted.
    void WhenBrowsing(const char* name)
    {
        UiQueueIdleAction([this, name] {
            auto* browser = dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(browser, nullptr);
            browserCaption = std::string(browser->CXGDialog::GetCaption());
            browserFolder = std::string(browser->GetFolder());
            browser->GetNameBox().SetWindowText(name);
            UiPumpUntilIdle();
            UiClickCenter(browser->GetButton1()->GetSafeHwnd());
        });
    }

    std::string project;
    std::string browserCaption;
    std::string browserFolder;
};

TEST_F(AppServicesTest, AFileThatWasNotWrittenIsNeverAnnouncedAsSaved)
{
    struct Case {
        const char* caption;
        const char* name;
        std::function<void(CKestrelwickApp*)> command;
    };
    // Neither writer can write here: the disk refuses the field book, and
    // the SDR export has no raw file to read.
    const Case cases[] = {
        { "Export Fieldbook File", "field.fbk", [](CKestrelwickApp* a) { a->ExportFieldbook(); } },
        { "Export SDR File", "field.sdr", [](CKestrelwickApp* a) { a->ExportSdr(); } },
    };
    SetFileFaultHook([](const std::string& osPath) { return osPath.find("field.fbk") != std::string::npos; });
    for (const Case& c : cases) {
        boxes->boxes.clear();
        WhenBrowsing(c.name);
        c.command(app.get());
        EXPECT_EQ(browserCaption, c.caption);
        EXPECT_EQ(browserFolder, project);
        const std::string said = BoxTexts();
        EXPECT_EQ(said.find("File saved as"), std::string::npos) << said;
        EXPECT_NE(said.find(project + c.name + " could not be written"), std::string::npos) << said;
        EXPECT_NE(said.find("No file was made."), std::string::npos) << said;
        EXPECT_FALSE(FileExists((project + c.name).c_str())) << c.name;
    }
    SetFileFaultHook(nullptr);
}

TEST_F(AppServicesTest, ShapefileExportWithoutAFeatureListStillRuns)
{
    ASSERT_EQ(app->GetFeatureList(), nullptr);
    app->ExportShapefile();
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_STREQ(boxes->boxes.back().caption, "Shapefile Export");
    EXPECT_EQ(app->GetFeatureList(), nullptr);
}

TEST_F(AppServicesTest, StakingListIsMadeOnceAndHandedEachRequester)
{
    EXPECT_EQ(app->GetStakingListDlg(), nullptr);
    CXGDialog caller;
    app->ShowStakingList(&caller);
    CStakingListDlg* list = app->GetStakingListDlg();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRequester(), &caller);
    // From the menu: the same list, no caller.
    app->ShowStakingList(nullptr);
    EXPECT_EQ(app->GetStakingListDlg(), list);
    EXPECT_EQ(list->GetRequester(), nullptr);
}

} // namespace kw_app_services_test
using namespace kw_app_services_test;
