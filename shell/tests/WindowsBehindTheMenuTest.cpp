// A modeless window left open behind the main menu on the desktop (the
// Point Database): the menu drawn over it takes every click that lands on
// it, and the window lists the points stored meanwhile, shown or not.
#include "ProjectFixture.h"

#include "exchange/CCgPointDBFDlg.h"
#include "foundation/cogo_point.h"
#include "model/CPointDatabase.h"
#include "platform/grid/GridCtrl.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MenuMain.h"

#include <cstdio>

class WindowsBehindTheMenuTest : public ProjectTest { };

TEST_F(WindowsBehindTheMenuTest, TheMenuOverThePointListTakesItsClicksAndTheListFollowsTheStores)
{
    StartProgramWithProject("-desktop");
    CMainFrame* frame = app->GetMainFrame();
    frame->SendMessage(WM_COMMAND, CMainFrame::CmdPointDatabase, 0);
    UiPumpUntilIdle();
    CCgPointDBFDlg* list = frame->GetPointDatabaseDlg();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsWindowVisible());
    CPointDatabase* points = app->GetPointDatabase();
    const int rowsBefore = list->GetGrid().GetRowCount();

    bool menuRan = false;
    std::vector<std::string> strays;
    UiQueueIdleAction([&] {
        auto* page = dynamic_cast<CMenuDlg*>(CWnd::FromHandle(::GetActiveWindow()));
        ASSERT_NE(page, nullptr);
        menuRan = true;
        // Stored elsewhere while the list stands behind the menu.
        for (int i = 0; i < 3; ++i) {
            cogo_point_rec point;
            cogo_point_init(&point);
            std::snprintf(point.id, sizeof point.id, "%d", 50 + i);
            point.east = 2000.0 + i;
            point.north = 1000.0 + i;
            point.elevation = 10.0;
            ASSERT_EQ(points->StorePoint(&point, 1, 1, cogo_role_measured(), 12, 0, 1, 0, 0, 1), 1);
        }
        UiPumpUntilIdle();
        // Wherever the menu is drawn, it takes the click.
        CRect drawn;
        page->GetWindowRect(&drawn);
        for (int y = drawn.top; y < drawn.bottom; y += 5)
            for (int x = drawn.left; x < drawn.right; x += 5) {
                const HWND hit = ::WindowFromPoint(POINT { x, y });
                if (hit == nullptr || ::GetAncestor(hit, GA_ROOT) != page->GetSafeHwnd())
                    strays.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        UiClickCenter(page->GetButton1()->GetSafeHwnd());
    });
    app->GetMainMenu()->Open();
    UiPumpUntilIdle();
    EXPECT_TRUE(menuRan);
    EXPECT_EQ(strays.size(), 0u) << (strays.empty() ? std::string() : strays.front());
    ASSERT_TRUE(list->IsWindowVisible());
    EXPECT_EQ(list->GetGrid().GetRowCount(), rowsBefore + 3);
    UiRenderScreenToPng(TestOutputPath("point_list_after_the_menu.png").c_str());
}
