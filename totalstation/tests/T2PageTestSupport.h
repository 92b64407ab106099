// What the tests of the total-station settings pages share: the headless
// window layer with an application whose instrument holds a fresh profile,
// steps run inside the pages' modal loops as a surveyor works them, and the
// rendering of a page at the hand-held and desktop sizes.
#pragma once

#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/TestOutputPath.h"
#include "records/tests/DialogTestSupport.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "ui/XGDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class T2PageTest : public ::testing::Test {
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

    static std::vector<std::string> Items(CComboBox& list)
    {
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetLBText(i, text);
            items.push_back(std::string(text));
        }
        return items;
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
    static std::string Text(CWnd& box)
    {
        CString text;
        box.GetWindowText(text);
        return std::string(text);
    }
    static std::string ItemText(CWnd& dialog, UINT id) { return Text(*dialog.GetDlgItem(static_cast<int>(id))); }
    static bool Shown(CWnd& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != 0; }
    static bool Enabled(CWnd& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != 0; }
    static bool Checked(CWnd& dialog, UINT id)
    {
        return dialog.GetDlgItem(static_cast<int>(id))->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // Types `text` into the box and moves the focus away.
    static void Type(CWnd& dialog, UINT id, const char* text)
    {
        CWnd* box = dialog.GetDlgItem(static_cast<int>(id));
        box->SetWindowText(text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
    }
    // Picks the item of `value` as a surveyor does.
    static void Pick(CWnd& dialog, UINT id, int value)
    {
        auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(static_cast<int>(id)));
        for (int i = 0; i < list->GetCount(); ++i)
            if (static_cast<int>(list->GetItemData(i)) == value) {
                list->SetCurSel(i);
                break;
            }
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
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
    static void Close(CXGDialog& dialog) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

    // Runs `open` (which opens a dialog modally and hands it to its
    // argument once shown) at 320x240, 240x320 and the desktop and renders
    // the dialog as ts_page_<name>_<size>.png.
    void RenderSizes(const std::string& name, const std::function<void(std::function<void(CXGDialog&)>)>& open)
    {
        struct Size {
            const char* tag;
            int layout;
            bool landscape;
            int cx, cy;
        } sizes[] = { { "320x240", 1151, true, 320, 240 }, { "240x320", 1814, false, 240, 320 },
            { "desktop", 1947, true, 320, 240 } };
        for (const Size& s : sizes) {
            SCOPED_TRACE(s.tag);
            app->SetLayout(s.layout);
            app->SetLandscape(s.landscape);
            app->SetEmulatedScreenSize(s.cx, s.cy);
            bool rendered = false;
            const std::string file = "ts_page_" + name + "_" + s.tag + ".png";
            std::function<void(CXGDialog&)> render = [&](CXGDialog& dialog) {
                if (dialog.GetSafeHwnd() == nullptr || !dialog.IsWindowVisible()) {
                    UiQueueIdleAction([&render, &dialog] { render(dialog); });
                    return;
                }
                dialog.UpdateWindow();
                rendered = UiRenderWindowToPng(dialog.GetSafeHwnd(), TestOutputPath(file.c_str()).c_str());
                Close(dialog);
            };
            open(render);
            EXPECT_TRUE(rendered);
        }
        app->SetLayout(1151);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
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

