// What the GNSS profile dialog tests share: the headless window layer with
// an application whose GNSS controller holds a default profile of a chosen
// model, a receiver driver double that records what the dialogs ask of it,
// and the rendering of a dialog at the hand-held and desktop sizes.
#pragma once

#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/sync/SyncClock.h"
#include "records/tests/DialogTestSupport.h"
#include "shell/KestrelwickApp.h"
#include "ui/XGDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

// How the receiver double answers a job.
enum class Answer { Succeeds, Fails, NeverAnswers };

// A connected receiver that answers from a script.
class FakeReceiver : public CGnssReceiver {
public:
    explicit FakeReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
        InitRadioRecord(radio);
    }
    int ParseMessage(const char*, int) override { return 0; }
    // Every job's operation: link modes 1 to 4, 10 removal, 20 mount point.
    int ConfigureLink(int mode, int, double, double, double, int) override
    {
        calls.push_back(mode);
        if (mode == 3 && answer == Answer::Succeeds && GetLinkRecord() != nullptr)
            *GetLinkRecord() = radio;
        if (mode == 4 && GetLinkRecord() != nullptr)
            sent = *GetLinkRecord();
        const int ok = Reply();
        if (ok == 1 && (mode == 1 || mode == 2))
            SetLinkConfigured(1);
        return ok;
    }
    int DisconnectLink() override
    {
        calls.push_back(10);
        SetLinkConfigured(0);
        return 1;
    }
    int SelectMountpoint(const char* name, int, int) override
    {
        calls.push_back(20);
        mountpoint = name;
        return Reply();
    }
    int Reply()
    {
        if (answer == Answer::NeverAnswers) {
            // The driver's own time-out ends the exchange.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return 0;
        }
        return answer == Answer::Succeeds ? 1 : 0;
    }
    Answer answer = Answer::Succeeds;
    std::vector<int> calls;
    RadioRecord radio; // what the radio holds
    RadioRecord sent {}; // what was written to it
    std::string mountpoint;
    int SetAntenna() override
    {
        ++antennaSent;
        return 1;
    }
    int ApplyElevationMask() override
    {
        ++masksSent;
        return 1;
    }
    int antennaSent = 0;
    int masksSent = 0;
};

class GnssDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drivers' pauses (a link set-up's "Complete") pass at once.
        syncClock.SetSkipWaits(true);
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        AttachResourceTable();
        app = std::make_unique<CKestrelwickApp>();
        app->SetLayout(1151);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
        store = app->GetGnssController()->GetProfileStore();
        store->SetDefaults();
        UseModel("NMEA", kGnssRover);
    }

    void TearDown() override
    {
        app->GetGnssController()->Disconnect();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        app.reset();
    }

    GnssProfile& Profile() { return store->GetProfile(); }
    const GnssModelRow& Model() { return store->GetCurrentProfile()->Model; }

    // The current profile becomes a profile of `kind` for the model named.
    void UseModel(const char* name, int kind)
    {
        Profile().GNSSMode = kind;
        GnssSetText(Profile().GNSSModel, name);
        store->SelectModelByName();
        ASSERT_STREQ(Model().Name, name);
    }

    FakeReceiver* Connect()
    {
        auto driver = std::make_unique<FakeReceiver>(store);
        FakeReceiver* raw = driver.get();
        EXPECT_EQ(app->GetGnssController()->AttachReceiver(std::move(driver)), 1);
        return raw;
    }
    bool Connected() { return app->GetGnssController()->IsConnected() != 0; }

    // The texts of a list's items, in order.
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
    static std::string Text(CWnd& box)
    {
        CString text;
        box.GetWindowText(text);
        return std::string(text);
    }
    // Types `text` into `box` and moves the focus away, as a surveyor does.
    static void Type(CWnd& dialog, CWnd& box, const char* text, UINT killFocusId)
    {
        box.SetWindowText(text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(killFocusId, EN_KILLFOCUS),
            reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    }
    // Picks the item of `value` in `list` as a surveyor does.
    static void Pick(CWnd& dialog, CComboBox& list, int value)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (static_cast<int>(list.GetItemData(i)) == value) {
                list.SetCurSel(i);
                break;
            }
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    }
    // Runs `step` once a dialog of type T is the active one (a nested modal
    // loop may first run the wait dialog).
    template <class T> static void WhenActive(std::function<void(T&)> step)
    {
        UiQueueIdleAction([step] {
            if (T* dialog = ActiveDialog<T>())
                step(*dialog);
            else
                WhenActive<T>(step);
        });
    }
    static void Close(CXGDialog& dialog) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

    // Runs a dialog made by `make` at 320x240, 240x320 and the desktop and
    // renders it as <prefix><name>_<size>.png; `run` opens it modally.
    void RenderSizes(const std::string& name, const std::function<int(std::function<void(CXGDialog&)>)>& run,
        const std::string& prefix = "gnss_cfg_")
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
            const std::string file = prefix + name + "_" + s.tag + ".png";
            std::function<void(CXGDialog&)> render = [&](CXGDialog& dialog) {
                // A dialog that reads its receiver first runs the wait dialog.
                if (dialog.GetSafeHwnd() == nullptr || !dialog.IsWindowVisible()) {
                    UiQueueIdleAction([&render, &dialog] { render(dialog); });
                    return;
                }
                dialog.UpdateWindow();
                rendered = UiRenderWindowToPng(dialog.GetSafeHwnd(), TestOutputPath(file.c_str()).c_str());
                Close(dialog);
            };
            run(render);
            EXPECT_TRUE(rendered);
        }
        app->SetLayout(1151);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
    }

    ManualClock syncClock;
    std::unique_ptr<CKestrelwickApp> app;
    CGnssProfileStore* store = nullptr;
    RecordedBoxes boxes;
};
