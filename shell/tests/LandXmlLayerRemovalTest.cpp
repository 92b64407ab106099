// The LandXML layer removed in the Layer Manager while its roads and
// surfaces are held (the working road, the roads manager's list, the
// Volume Calculation dialog left open): each place that held them, used as
// the crew goes on, lets go of what the removal freed.
#include "ProjectFixture.h"

#include "mapview/CLayerManagerDlg.h"
#include "model/CLandXmlDocument.h"
#include "platform/win/WinLayer.h"
#include "roadui/CRoadsManagerDlg.h"
#include "shell/DlgNewProj.h"
#include "shell/DlgStart.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MenuMain.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "ui/ToolButton.h"

#include <string>

namespace kw_landxml_layer_removal_test {

// A design as the office sends it: one road, a 100 m line north, and one
// surface of four points.
constexpr const char* kDesign = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2" date="2024-05-02" time="08:00:00">
  <Units><Metric linearUnit="meter" areaUnit="squareMeter" volumeUnit="cubicMeter" angularUnit="decimal degrees" directionUnit="decimal degrees"/></Units>
  <Surfaces name="Design">
    <Surface name="EG">
      <Definition surfType="TIN">
        <Pnts><P id="1">5000 1000 55</P><P id="2">5000 1010 55</P><P id="3">5010 1010 56</P><P id="4">5010 1000 56</P></Pnts>
        <Faces><F>1 2 3</F><F>1 3 4</F></Faces>
      </Definition>
    </Surface>
  </Surfaces>
  <Alignments name="Roads">
    <Alignment name="CL1" length="100" staStart="0">
      <CoordGeom><Line><Start>5000 1000</Start><End>5100 1000</End></Line></CoordGeom>
    </Alignment>
  </Alignments>
</LandXML>
)";

class LandXmlLayerRemovalTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        StartProgramWithProject("-desktop");
        frame = app->GetMainFrame();
        design = data + "Site/design.xml";
        Write(design, kDesign);
        CString error;
        ASSERT_EQ(CLayerManagerDlg::AddLayerFile(design.c_str(), "", &error), 1) << error.c_str();
        ASSERT_NE(theLandXmlDocument.FindAlignment("CL1"), nullptr);
        UiPumpUntilIdle();
    }

    void TearDown() override
    {
        theSurfaceManager.RemoveAll();
        ProjectTest::TearDown();
    }

    // Answers every question box with Yes, for a while.
    static void AnswerBoxesYes()
    {
        DriveActiveWindow(
            [](CWnd* active) {
                if (auto* box = dynamic_cast<CMessageDlg*>(active))
                    box->EndDialog(IDYES);
            },
            10);
    }

    // The Layer Manager opened, the design file clicked in its tree and
    // "Remove File" clicked; the question about its roads answered Yes.
    void RemoveDesignInLayerManager()
    {
        CLayerManagerDlg* window = app->GetLayerManager();
        window->Show(1, 0);
        UiPumpUntilIdle();
        CLayerItem* file = nullptr;
        for (CLayerItem* item : CLayerManagerDlg::GetItems())
            if (item->type == kLayerLandXmlFile)
                file = item;
        ASSERT_NE(file, nullptr);
        CRect text;
        ASSERT_TRUE(window->GetTree().GetItemRect(window->GetTreeItem(file), &text, TRUE));
        UiClick(window->GetTree().GetSafeHwnd(), text.left + 4, text.CenterPoint().y);
        UiPumpUntilIdle();
        AnswerBoxesYes();
        CWnd* remove = window->GetDlgItem(CLayerManagerDlg::IDC_REMOVE_FILE);
        ASSERT_NE(remove, nullptr);
        UiClickCenter(remove->GetSafeHwnd());
        UiPumpUntilIdle();
        ASSERT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString());
        ASSERT_EQ(theLandXmlDocument.FindAlignment("CL1"), nullptr);
    }

    // Staking > Stake Alignment from the main menu.
    void StakeAlignmentFromTheMenu()
    {
        int page = 0;
        DriveActiveWindow([&page](CWnd* active) {
            if (auto* menu = dynamic_cast<CMenuDlg*>(active)) {
                // The main page's "Staking", then the page's "Stake Alignment".
                UiClickCenter(menu->GetEntryButton(page++ == 0 ? 5 : 4)->GetSafeHwnd());
            } else if (auto* box = dynamic_cast<CMessageDlg*>(active)) {
                box->EndDialog(IDOK);
            }
        });
        app->GetMainMenu()->Open();
        UiPumpUntilIdle();
        ASSERT_EQ(page, 2);
    }

    // The Volume Calculation dialog as the Surface Manager shows it, the
    // design's surface loaded.
    CVolumeCalcDlg* OpenVolumeCalculation()
    {
        auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Design"));
        EXPECT_NE(set, nullptr);
        CSurface* surface = set != nullptr ? set->GetSurfaceMap().Find("EG") : nullptr;
        EXPECT_NE(surface, nullptr);
        if (surface != nullptr) {
            surface->SetMode(CSurface::kModeContours, true);
            EXPECT_EQ(surface->UpdateDisplay(0), 1);
        }
        CVolumeCalcDlg* dialog = app->GetVolumeCalcDlg();
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        dialog->RefreshSurfaces();
        UiPumpUntilIdle();
        return dialog;
    }

    static std::vector<std::string> Listed(CVolumeCalcDlg* dialog, UINT id)
    {
        std::vector<std::string> names;
        auto* list = static_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(id)));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetLBText(i, text);
            names.emplace_back(text);
        }
        return names;
    }

    // Nothing that outlives the removal still names the freed road.
    void ExpectNoRoadHeld()
    {
        CStakeController* staking = app->GetStakeController();
        EXPECT_EQ(staking->GetCurrentAlignment(), nullptr);
        EXPECT_EQ(staking->GetLastReturnRoad(), nullptr);
        EXPECT_EQ(frame->GetCurrentAlignment(), nullptr);
    }

    CMainFrame* frame = nullptr;
    std::string design;
};

TEST_F(LandXmlLayerRemovalTest, StakeAlignmentAfterTheRemovalOpensTheRoadsManager)
{
    // The crew looked at the design's road first: the roads manager lists it.
    StakeAlignmentFromTheMenu();
    ASSERT_TRUE(app->GetStakeController()->HasRoadsManager());
    RemoveDesignInLayerManager();
    ExpectNoRoadHeld();
    if (HasFailure())
        return; // the use below would read the freed road
    StakeAlignmentFromTheMenu();
    CRoadsManagerDlg* manager = app->GetStakeController()->GetRoadsManager();
    ASSERT_NE(manager->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(manager->IsWindowVisible());
    CGridCtrl* rows = manager->GetGrid();
    for (int row = 0; row < rows->GetRowCount(); ++row)
        for (int col = 0; col < rows->GetColumnCount(); ++col)
            EXPECT_NE(std::string(rows->GetItemText(row, col)), "CL1");
}

TEST_F(LandXmlLayerRemovalTest, TheVolumeDialogLeftOpenListsOnlyTheSurfacesLeft)
{
    CVolumeCalcDlg* dialog = OpenVolumeCalculation();
    ASSERT_EQ(Listed(dialog, CVolumeCalcDlg::IdCalculated), std::vector<std::string> { "EG" });
    RemoveDesignInLayerManager();
    ASSERT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(Listed(dialog, CVolumeCalcDlg::IdCalculated), std::vector<std::string> {});
    EXPECT_EQ(Listed(dialog, CVolumeCalcDlg::IdReference), std::vector<std::string> {});
    if (HasFailure())
        return; // Calculate would read the freed surface
    // Calculate pressed as the crew does: nothing to compute, no report.
    AnswerBoxesYes();
    UiClickCenter(dialog->GetButton1()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(dialog->GetLastReport(), CString());
}

TEST_F(LandXmlLayerRemovalTest, ANewProjectAfterTheRemovalClosesTheOldOne)
{
    StakeAlignmentFromTheMenu();
    OpenVolumeCalculation();
    RemoveDesignInLayerManager();
    ExpectNoRoadHeld();
    if (HasFailure())
        return; // the project's close would read the freed road
    int named = 0;
    int pages = 0;
    DriveActiveWindow([&](CWnd* active) {
        if (auto* page = dynamic_cast<CMenuDlg*>(active)) {
            if (++pages == 1)
                UiClickCenter(page->GetEntryButton(0)->GetSafeHwnd());
            else
                UiClickCenter(page->GetButton1()->GetSafeHwnd());
        } else if (auto* manager = dynamic_cast<CDlgStart*>(active)) {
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
    EXPECT_EQ(named, 1) << BoxTexts();
    ASSERT_NE(app->GetProjectDoc(), nullptr);
    EXPECT_EQ(std::string(app->GetProjectDoc()->GetProjectName()), "North Lot") << BoxTexts();
    ExpectNoRoadHeld();
    app->ExitInstance();
}

} // namespace kw_landxml_layer_removal_test
using namespace kw_landxml_layer_removal_test;
