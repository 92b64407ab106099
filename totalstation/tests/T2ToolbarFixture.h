// What the tests of the instrument tool bar and the field screens share: an
// application whose instrument talks to a scripted GeoCOM device, the bar
// in a window of its own on the headless back end, a setup manager that
// records what it is handed, and a complete station setup on request.
#pragma once

#include "T2FakeInstrument.h"

#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2LevelDlg.h"
#include "totalstation/CT2Setup.h"
#include "ui/ToolButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace t2test {

// One call the setup manager was handed: its name, the number argument
// (kind or step) and the observation, if any.
struct SetupCall {
    // The method's name as the recorder spells it, without class or arguments;
    // RecordingSetupManager::Names builds its text from it.
    std::string name;
    int number = 0;
    bool withObservation = false;
    // Stays at this unset value in all four fields when the call came without an observation, so
    // look at withObservation before reading it.
    cogo_obs_rec obs { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
};

// Stands in for the setup manager behind the bar: each overridden method notes its call in calls
// and does no surveying. What the caller gets back comes from the public result fields, which a
// test sets beforehand, so it can play a refused start or a failed store.
class RecordingSetupManager : public CSetupManager {
public:
    int StoreObservation(cogo_obs_rec* o, int kind, const CString&, cogo_point_rec*, CCgPoint** stored) override
    {
        // Noted before the hook runs, so onStore already finds this call at the end of calls.
        Note("StoreObservation", kind, o);
        if (onStore)
            onStore();
        // A point is handed out only on result 1 and only if the caller asked for one. It is the
        // recorder's own storedPoint, the same object for every store, so the caller must not
        // delete it and a second store does not give a second point.
        if (storeResult == 1 && stored != nullptr) {
            storedPoint.SetName("NEW");
            *stored = &storedPoint;
        }
        return storeResult;
    }
    int StoreSideshotAuto(cogo_obs_rec* o) override
    {
        Note("StoreSideshotAuto", 0, o);
        // The hook gets the number of calls of every kind so far, this one included: after one
        // CheckShot, the first automatic store passes 2, not 1.
        if (onAutoStore)
            onAutoStore(static_cast<int>(calls.size()));
        return autoStoreResult;
    }
    int StartHorizontalAngleOffset() override { return Started("StartHorizontalAngleOffset"); }
    int StartVerticalAngleOffset() override { return Started("StartVerticalAngleOffset"); }
    int StartTwoLineIntersection() override { return Started("StartTwoLineIntersection"); }
    int StartLineAngleOffset() override { return Started("StartLineAngleOffset"); }
    int StartLineDistanceOffset() override { return Started("StartLineDistanceOffset"); }
    int StartLinePerpendicularPoint() override { return Started("StartLinePerpendicularPoint"); }
    void StartOccupyRoom() override { Note("StartOccupyRoom", 0, nullptr); }
    void StartBenchmark() override { Note("StartBenchmark", 0, nullptr); }
    void StartTrilateration() override { Note("StartTrilateration", 0, nullptr); }
    void StartVerticalPlane() override { Note("StartVerticalPlane", 0, nullptr); }
    int CheckBacksight() override { return Started("CheckBacksight"); }
    int PickCheckPoint() override { return Started("PickCheckPoint"); }
    void ContinueHorizontalAngleOffset(cogo_obs_rec* o) override { Note("ContinueHorizontalAngleOffset", 0, o); }
    void ContinueVerticalAngleOffset(cogo_obs_rec* o) override { Note("ContinueVerticalAngleOffset", 0, o); }
    void ContinueTwoLineIntersection(cogo_obs_rec* o) override { Note("ContinueTwoLineIntersection", 0, o); }
    void ContinueLineAngleOffset(cogo_obs_rec* o) override { Note("ContinueLineAngleOffset", 0, o); }
    void ContinueLineDistanceOffset(cogo_obs_rec* o) override { Note("ContinueLineDistanceOffset", 0, o); }
    void ContinueOccupyRoom(cogo_obs_rec* o) override { Note("ContinueOccupyRoom", 0, o); }
    // The int argument is dropped: calls does not show which value was passed.
    void ContinueLinePerpendicularPoint(cogo_obs_rec* o, int) override
    {
        Note("ContinueLinePerpendicularPoint", 0, o);
    }
    void ObserveBenchmark(cogo_obs_rec* o) override { Note("ObserveBenchmark", 0, o); }
    void CheckShot(cogo_obs_rec* o) override { Note("CheckShot", 0, o); }
    void ReviewBacksightCheck(cogo_obs_rec* o) override { Note("ReviewBacksightCheck", 0, o); }
    void MultiSet(int step, cogo_obs_rec* o) override { Note("MultiSet", step, o); }
    void MoveInstrument(int step, CCgPoint* point) override
    {
        Note("MoveInstrument", step, nullptr);
        // A move has no observation, so the flag tells here whether a point was passed; obs stays
        // unset. This must follow Note, since it changes the entry Note has just added.
        calls.back().withObservation = point != nullptr;
    }
    void PrepareBacksightResult() override { Note("PrepareBacksightResult", 0, nullptr); }
    void Orientation(int step, OrientationRecord*, const cogo_obs_rec* o, CCgPoint*, CCgPoint*) override
    {
        Note("Orientation", step, o);
    }
    bool ProjectOnVerticalPlane(cogo_obs_rec* o) override
    {
        // Noted before the fields below are overwritten, so calls keeps the observation as the
        // caller handed it in. On a false projectResult the caller's record is left untouched;
        // otherwise o must not be null.
        Note("ProjectOnVerticalPlane", 0, o);
        if (!projectResult)
            return false;
        o->slope_distance = 25.0;
        o->target_height = 0.0;
        return true;
    }

    // The calls in order, parted by spaces, with the number in brackets unless it is 0: MultiSet
    // with step 2 and then CheckBacksight give "MultiSet(2) CheckBacksight". A step of 0 therefore
    // reads like a call without a number.
    std::string Names() const
    {
        std::string all;
        for (const SetupCall& c : calls)
            all += (all.empty() ? "" : " ") + c.name + (c.number != 0 ? "(" + std::to_string(c.number) + ")" : "");
        return all;
    }

    std::vector<SetupCall> calls;
    int storeResult = 0;
    CCgPoint storedPoint;
    int autoStoreResult = 1;
    int startResult = 1;
    bool projectResult = true;
    std::function<void(int)> onAutoStore;
    std::function<void()> onStore;

private:
    void Note(const char* name, int number, const cogo_obs_rec* o)
    {
        SetupCall call;
        call.name = name;
        call.number = number;
        if (o != nullptr) {
            call.withObservation = true;
            // Copied by value, because the caller may reuse or change its record after the call.
            call.obs = *o;
        }
        calls.push_back(call);
    }
    int Started(const char* name)
    {
        Note(name, 0, nullptr);
        return startResult;
    }
};

class ToolbarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationFolder(folder.Path().c_str());
        AttachResourceTable();
        UiUseHeadless(1024, 768);
        UiSetStallTimeout(1500);
        app.SetInstrumentType(2);
        app.SetLandscape(true);
        boxes.Install(0);
        auto recorder = std::make_unique<RecordingSetupManager>();
        // The plain pointer is taken before the move empties recorder. The application owns the
        // manager from then on; setup only borrows it.
        setup = recorder.get();
        app.SetSetupManager(std::move(recorder));
        instrument = app.GetInstrument();
        instrument->SetShowWaitWindows(0);
        app.SetPointDatabase(&points);
        ::SetBeepHandler([this](UINT) { ++beeps; });
    }
    // Disconnects first, while the responder and the clock driver of StandStill, if used, still
    // run. Then the driver's thread, which reads the instrument and the fake, is joined. The beep
    // handler captures the fixture and the application points at points, a member destroyed before
    // app, so both are cleared here.
    void TearDown() override
    {
        instrument->Disconnect();
        still.reset();
        responder.Stop();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        ::SetBeepHandler(nullptr);
        app.SetPointDatabase(nullptr);
        boxes.Restore();
    }

    // The bar in a window of `width` by `height` client pixels.
    void MakeBar(int width = 64, int height = 240)
    {
        host.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, width, height), nullptr, 0);
        // The bar belongs to the main frame and is only borrowed, though its window is created as
        // a child of host.
        bar = app.GetMainFrame()->GetInstrumentToolbar();
        ASSERT_TRUE(bar->Create(&host, CT2DialogBar::IDD, CBRS_LEFT, 0xE820));
        bar->MoveWindow(0, 0, width, height);
        bar->ShowWindow(SW_SHOW);
        bar->Reset();
        UiPumpUntilIdle();
    }

    // A FlexLine (GeoCOM): quick to answer, turns, no search. Angles
    // measured: 123.4 and `zenith`; with distance: 10 and 90, `distance`.
    void ConnectFlexLine(double distance = 50.0, std::vector<double> zeniths = { 91.2 },
        const std::string& distanceCode = "0")
    {
        // The code 0x10010 counts as GeoCOM, so AimAt also installs ShapeGeoComReply on the fake.
        AimAt(*instrument, fake, 0x10010);
        // Each of these requests is answered with return code 0 and no values: "%R1Q,111," gets
        // "%R1P,0,111:0".
        for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 1004, 1059, 2020, 2113, 9027, 5003, 110, 5034, 1004 })
            fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
        fake.Answer("%R1Q,5004,", "%R1P,0,5004:0,\"MS60\"\r\n");
        fake.Answer("%R1Q,5039,", "%R1P,0,5039:0,87,0,0\r\n");
        // A distanceCode other than "0" changes only the return code; the angles and the distance
        // are still sent after it.
        fake.Answer("%R1Q,2108,",
            "%R1P,0,2108:" + distanceCode + "," + RadiansText(10) + "," + RadiansText(90) + "," + std::to_string(distance)
                + "\r\n");
        std::vector<std::string> angles;
        // One reply for each zenith, all with the same horizontal angle: { 91.2, 88.0 } makes two.
        // flexHorizontal is read here, so a test must change it before connecting.
        for (double z : zeniths)
            angles.push_back("%R1P,0,2107:0," + RadiansText(flexHorizontal) + "," + RadiansText(z) + "\r\n");
        responder.Add({ "%R1Q,2107,", angles });
        CloseLevelDialogOnConnect();
        ASSERT_EQ(instrument->Connect(), 1);
    }

    // The namespace must be spelled out: without it the name would find this member again and call
    // itself without end.
    static void CloseLevelDialogOnConnect() { t2test::CloseLevelDialogOnConnect(); }

    // From now on the program's clock stands still, so that no wait the
    // fake answers can run out however slowly the machine runs, except
    // while the instrument waits for one of `unanswered` (the commands, the
    // status thread's polls among them, that no answer of the fake ends):
    // that wait runs out at once.
    void StandStill(std::vector<std::string> unanswered)
    {
        // A second call first destroys the earlier driver and its clock, so the new list replaces
        // the old one and is not added to it.
        still.emplace(*instrument, fake, std::move(unanswered));
    }

    // The robotic GeoCOM model: searches, locks, turns.
    void ConnectRobot(const std::string& searchReply = "%R1P,0,9029:0\r\n")
    {
        ConnectGeoComRobot(*instrument, fake, searchReply);
    }

    // Station 1 at (1000, 1000, 50) with its backsight taken.
    void CompleteSetup()
    {
        CCgPoint* station = points.AddPoint(std::make_unique<CCgPoint>(CString("1")));
        station->SetX(1000.0);
        station->SetY(1000.0);
        station->SetZ(50.0);
        // The recorder does not override GetCurrentSetup, so this is the base manager's own setup,
        // and the values set on it are real ones.
        CT2Setup* current = app.GetSetupManager()->GetCurrentSetup();
        current->SetStationPoint("1");
        current->SetBacksightAzimuth(0.0);
        current->SetInstrumentHeight(1.5);
        current->SetReferences({ 0.0, 90.0, 100.0, 1.5 });
        // A failed ASSERT leaves only this helper, not the test that called it; the same holds for
        // MakeBar and ConnectFlexLine.
        ASSERT_EQ(instrument->IsSetupComplete(), 1);
    }

    // A missing button gives an empty text, just as a button without a label does. Needs MakeBar
    // first, as do Place and Enabled, since bar is null until then.
    CString Text(UINT id)
    {
        CString text;
        if (CToolButton* button = bar->GetButton(id))
            button->GetWindowText(text);
        return text;
    }
    CRect Place(UINT id)
    {
        CRect r;
        CToolButton* button = bar->GetButton(id);
        if (button == nullptr)
            return r;
        button->GetWindowRect(&r);
        // From screen to the bar's own coordinates, so the result does not depend on where the
        // host window stands.
        bar->ScreenToClient(&r);
        return r;
    }
    bool Enabled(UINT id)
    {
        // Brings the buttons up to date first, so the answer fits the present state and not that
        // of the last refresh. A missing button counts as disabled.
        bar->UpdateButtons();
        CToolButton* button = bar->GetButton(id);
        return button != nullptr && button->IsWindowEnabled();
    }
    void Render(CWnd& window, const char* name)
    {
        EXPECT_TRUE(UiRenderWindowToPng(window.GetSafeHwnd(), TestOutputPath(name).c_str()));
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : boxes.shown)
            texts.emplace_back(static_cast<const char*>(b.text));
        return texts;
    }

    // Declared before app, so the folder is removed only after the application is destroyed.
    TempFolder folder;
    CKestrelwickApp app;
    ScriptedMessageBoxes boxes;
    FakeSerialDevice fake;
    Responder responder { fake };
    CPointDatabase points;
    CT2Instrument* instrument = nullptr;
    RecordingSetupManager* setup = nullptr;
    CWnd host;
    CT2DialogBar* bar = nullptr;
    int beeps = 0;
    // The horizontal angle the FlexLine's angle reads answer.
    double flexHorizontal = 123.4;
    // Declared last and so destroyed first: its thread reads the instrument and the fake, which
    // must outlive it.
    std::optional<StillPastUnanswered> still;
};

} // namespace t2test
