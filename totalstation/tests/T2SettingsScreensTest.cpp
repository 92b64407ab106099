// The instrument's settings menu and every profile page rendered at the
// hand-held and desktop sizes for a robotic Topcon, a GeoCOM model and the
// FOIF model (ts_page_*.png beside the test program, for a person to look
// at).
#include "T2PageTestSupport.h"

#include "shell/MenuDlg.h"
#include "totalstation/CT2CfgEDMDlg.h"
#include "totalstation/CT2CfgMiscDlg.h"
#include "totalstation/CT2CfgModelDlg.h"
#include "totalstation/CT2CfgRadioDlg.h"
#include "totalstation/CT2CfgSearchDlg.h"
#include "totalstation/CT2CfgToleranceDlg.h"

namespace kw_t2_settings_screens_test {

class T2Screens : public T2PageTest {
protected:
    // Hands the dialog of type T to `render` once it is the active one.
    template <class T> static void WhenActive(std::function<void(CXGDialog&)> render)
    {
        UiQueueIdleAction([render] {
            if (T* dialog = ActiveDialog<T>())
                render(*dialog);
            else
                WhenActive<T>(render);
        });
    }
    template <class T> void RenderPage(const std::string& name)
    {
        RenderSizes(name, [&](std::function<void(CXGDialog&)> render) {
            WhenActive<T>(render);
            T page;
            page.DoModal();
        });
    }
};

TEST_F(T2Screens, MenuAndPagesRenderForEveryScreen)
{
    struct Model {
        const char* tag;
        uint32_t code;
    } models[] = { { "robotic", 0x20001 }, { "geocom", 0x10001 }, { "foif", 0x4000001 } };
    for (const Model& m : models) {
        SCOPED_TRACE(m.tag);
        ConnectAs(m.code);
        Profile().Radio = { 6, 5, 0, 0 };
        Profile().Search.SearchMode = 16;
        const std::string tag = m.tag;
        RenderSizes("menu_" + tag, [&](std::function<void(CXGDialog&)> render) {
            WhenActive<CMenuDlg>(render);
            t2->ShowSettingsMenu();
        });
        RenderPage<CT2CfgModelDlg>("model_" + tag);
        RenderPage<CT2CfgRadioDlg>("radio_" + tag);
        RenderPage<CT2CfgEDMDlg>("edm_" + tag);
        RenderPage<CT2CfgSearchDlg>("search_" + tag);
        RenderPage<CT2CfgToleranceDlg>("tolerance_" + tag);
        if (m.code == 0x4000001)
            RenderPage<CT2CfgMiscDlg>("misc_" + tag);
        t2->Disconnect();
    }
}

} // namespace kw_t2_settings_screens_test
using namespace kw_t2_settings_screens_test;
