// What the tests of the total-station settings pages share: the headless
// window layer with an application whose instrument holds a fresh profile,
// steps run inside the pages' modal loops as a surveyor works them, and the
// rendering of a page at the hand-held and desktop sizes.
#pragma once

#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "records/tests/DialogTestSupport.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "ui/tests/DialogDriving.h"
#include "ui/XGDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class T2PageTest : public ::testing::Test, public DialogDriving {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw_t2page_XXXXXX";
        m_folder = mkdtemp(pattern);
        SetApplicationFolder(m_folder.c_str());
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        // The settings file the pages write goes to the test's own folder.
        app->SetAppDirectory(m_folder.c_str());
        app->SetInstrumentType(2);
        app->SetLayout(1151);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
        t2 = app->GetInstrument();
        t2->SetShowWaitWindows(0);
        t2->ResetProfileDefaults();
    }

    void TearDown() override
    {
        t2->Disconnect();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        app.reset();
        std::string command = "rm -rf '" + m_folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }

    T2Profile& Profile() { return t2->GetCurrentProfile(); }
    void UseModel(uint32_t code) { ASSERT_EQ(t2->SelectModel(code, 1), 1); }
    // "Connected" as the demo instrument is, then the working model of
    // `code`: enough for the menus, which only read the state.
    void ConnectAs(uint32_t code)
    {
        app->SetInstrumentType(3);
        ASSERT_EQ(t2->Connect(), 1);
        app->SetInstrumentType(2);
        if (code != 0)
            UseModel(code);
    }

    // Opens `dialog` modally, runs `step` inside it and closes it.
    template <class T> void RunPage(T& dialog, const std::function<void(T&)>& step)
    {
        RunSteps({ [&] {
            step(dialog);
            Close(dialog);
        } });
        dialog.DoModal();
    }

    static std::string Selected(CComboBox& list)
    {
        const int at = list.GetCurSel();
        if (at < 0)
            return "";
        CString text;
        list.GetLBText(at, text);
        return std::string(text);
    }
    static std::string ItemText(CWnd& dialog, UINT id) { return Text(*dialog.GetDlgItem(static_cast<int>(id))); }
    static bool Shown(CWnd& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != 0; }
    static bool Enabled(CWnd& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != 0; }
    static bool Checked(CWnd& dialog, UINT id)
    {
        return dialog.GetDlgItem(static_cast<int>(id))->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // Clicks a check box, radio button or push button.
    static void Click(CWnd& dialog, UINT id)
    {
        CWnd* button = dialog.GetDlgItem(static_cast<int>(id));
        LRESULT style = button->GetStyle() & 0x0F;
        if (style == BS_AUTOCHECKBOX)
            button->SendMessage(BM_SETCHECK, button->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        else if (style == BS_AUTORADIOBUTTON)
            button->SendMessage(BM_SETCHECK, BST_CHECKED, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    // Renders the dialog `open` shows as ts_page_<name>_<size>.png at the
    // hand-held and desktop sizes.
    void RenderSizes(const std::string& name, const std::function<void(std::function<void(CXGDialog&)>)>& open)
    {
        RenderAtScreenSizes(*app, "ts_page_" + name, open);
    }

    std::unique_ptr<CKestrelwickApp> app;
    CT2Instrument* t2 = nullptr;
    RecordedBoxes boxes;

private:
    std::string m_folder;
};

// The tests of one page: Run opens a fresh `Page` and runs a step inside it.
template <class Page> class T2PageFixture : public T2PageTest {
protected:
    void Run(const std::function<void(Page&)>& step)
    {
        Page page;
        RunPage<Page>(page, step);
    }
};

