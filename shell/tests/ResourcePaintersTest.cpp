// Each icon and bitmap of the resource table has one painter: an id that
// two parts of the program paint shows whichever registered first, so the
// same button looks different depending on which window was opened before.
#include "StartupFixture.h"

#include "cogotools/CogoToolSupport.h"
#include "mapview/MapBitmaps.h"
#include "mapview/MapToolIcons.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "platform/win/Resources.h"
#include "records/AutomapImages.h"
#include "records/FigureToolIcons.h"
#include "roads/CCrossSects.h"
#include "roadui/RoadEditorIcons.h"
#include "roadui/RoadEditorSupport.h"
#include "shell/MainFrame.h"
#include "shell/MenuIcons.h"
#include "stakeout/StakeBarIcons.h"
#include "totalstation/T2BarIcons.h"
#include "ui/FrameworkIcons.h"

#include <vector>

namespace kw_resource_painters_test {

class ResourcePaintersTest : public StartupTest { };

TEST_F(ResourcePaintersTest, EveryPictureHasOnePainterWhateverRegistersIt)
{
    // The program as started: the main frame and its tool bars (the view
    // control bar among them) register their pictures.
    CommandLine({ "kestrelwick", "-desktop" });
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame->GetSafeHwnd(), nullptr);
    // The start-up's second half (the project manager) is not run here.
    MSG msg;
    while (::PeekMessage(&msg, frame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) { }
    UiPumpUntilIdle();
    // Then every part that registers pictures of its own.
    RegisterFrameworkIcons();
    RegisterMapToolIcons();
    RegisterMapBitmaps();
    RegisterFigureToolIcons();
    RegisterPointSymbolBitmap();
    RegisterMenuIcons();
    RegisterInstrumentBarIcons();
    cogotool::RegisterCogoToolPictures();
    RegisterStakeBarIcons();
    RegisterRoadEditorIcons();
    road_editor::RegisterRoadEditorPictures();
    CCgPoints::RegisterRowIcons();
    CSetupManager::RegisterSetupBitmaps();
    CCrossSectSurf::RegisterVertexBitmap();
    EXPECT_EQ(ResourceIdsOfSeveralPainters(), std::vector<UINT> {});
}

} // namespace kw_resource_painters_test
using namespace kw_resource_painters_test;
