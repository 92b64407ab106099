// What the GNSS profile dialog tests share: the headless window layer with
// an application whose GNSS controller holds a default profile of a chosen
// model, a receiver driver double that records what the dialogs ask of it,
// and the rendering of a dialog at the hand-held and desktop sizes.
#pragma once

#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "records/tests/DialogTestSupport.h"
#include "shell/KestrelwickApp.h"
#include "ui/XGDialog.h"
#include "ui/tests/DialogDriving.h"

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

class GnssDialogTest : public ::testing::Test, protected DialogDriving {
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
    // Runs a dialog made by `make` at 320x240, 240x320 and the desktop and
    // renders it as <prefix><name>_<size>.png; `run` opens it modally.
    void RenderSizes(const std::string& name, const std::function<int(std::function<void(CXGDialog&)>)>& run,
        const std::string& prefix = "gnss_cfg_")
    {
        RenderAtScreenSizes(*app, prefix + name, [&](std::function<void(CXGDialog&)> render) { run(render); });
    }

    ManualClock syncClock;
    std::unique_ptr<CKestrelwickApp> app;
    CGnssProfileStore* store = nullptr;
    RecordedBoxes boxes;
};
