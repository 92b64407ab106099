// What the measurement tests share: the raw file tests' project (an
// application object with an in-memory point database and a raw file in a
// folder of its own), a figures database, the headless window layer with
// the manual clock, message boxes scripted, and a station setup given
// directly (occupied point 1 at N 5000 E 1000 EL 100, backsight point 2
// due north, instrument height 1.5, backsight observation taken).
#pragma once

#include "records/tests/RawFileFixture.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CDlgCheckBs.h"
#include "measure/CSetupManager.h"
#include "measure/OrientationRecord.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/Dc.h"
#include "platform/win/UiDriver.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The main frame's tool bars docked in a frame that stands in as the
// application's main window, whose idle update enables the bars' buttons.
class BarFrame {
public:
    BarFrame(CKestrelwickApp* app, int width, int height)
        : m_app(app)
        , frame(new CFrameWnd) // deletes itself when it is destroyed
    {
        frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height));
        m_previousMain = app->m_pMainWnd;
        app->m_pMainWnd = frame;
        app->GetMainFrame()->CreateToolBars(frame);
        frame->RecalcLayout();
    }
    ~BarFrame()
    {
        m_app->m_pMainWnd = m_previousMain;
        frame->DestroyWindow();
    }
    BarFrame(const BarFrame&) = delete;
    BarFrame& operator=(const BarFrame&) = delete;

private:
    CKestrelwickApp* m_app;
    CWnd* m_previousMain = nullptr;

public:
    CFrameWnd* frame;
};

class MeasureFixture : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        UiUseHeadless(800, 600);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        folder = std::string(PathOf(""));
        folder.pop_back();
        figures = std::make_unique<CFigureDatabase>();
        app->SetFigureDatabase(figures.get());
        app->SetProjectFolder(PathOf(""));
        app->SetPointIdRangeMin(1);
        app->SetPointIdRangeMax(999999);
        setup = app->GetSetupManager();
        instrument = app->GetInstrument();
        scripted.Install(IDOK);
    }

    void TearDown() override
    {
        scripted.Restore();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        app->SetFigureDatabase(nullptr);
        figures.reset();
        RawFileFixture::TearDown();
    }

    CCgPoint* Store(const cogo_point_rec& record, int role = 6)
    {
        cogo_point_rec copy = record;
        EXPECT_EQ(database->StorePoint(&copy, 1, 1, role, 0, 0, 1, 0, 0, 1), 1) << record.id;
        return database->FindPoint(record.id);
    }

    // Control 1 and 2, the setup on 1 with the backsight on 2.
    void SetUpStation(double instrumentHeight = 1.5)
    {
        Store(Point("1", 5000.0, 1000.0, 100.0, "CP"), 7);
        Store(Point("2", 5100.0, 1000.0, 101.0, "CP"), 7);
        instrument->SetObservation(instrumentHeight, 4);
        CT2Setup* current = setup->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint("1");
        current->SetBacksightPoint("2");
        current->SetBacksightAzimuth(0.0);
        current->SetInstrumentHeight(instrumentHeight);
        current->SetReferences({ 0.0, 89.5, 100.0, 1.5 });
        ASSERT_EQ(current->IsComplete(1), 1);
    }

    // The orientation's working record on `station` with the backsight
    // point (or none: a direction) and an observation.
    OrientationRecord* Working(const char* station, const char* backsight, cogo_obs_rec o, double ih = 1.5)
    {
        setup->Orientation(3, nullptr, nullptr, nullptr, nullptr);
        OrientationRecord* w = setup->GetWorkingOrientation();
        w->setup.Clear();
        w->setup.SetStationPoint(station);
        w->setup.SetBacksightPoint(backsight);
        w->setup.SetBacksightAzimuth(45.0);
        w->setup.UpdateBacksightAzimuth();
        w->setup.SetInstrumentHeight(ih);
        w->setup.SetReferences(o);
        w->backsightKind = *backsight != '\0' ? 0 : 1;
        w->reciprocationPossible = 0;
        setup->ComputeBacksightCheck(w);
        return w;
    }

    // The backsight check on the observation, Update pressed and the check
    // closed: the update taken shows on the button, which goes off; one
    // refused leaves it to be pressed again.
    void UpdateBacksight(cogo_obs_rec o, bool taken)
    {
        CDlgCheckBs dialog;
        dialog.SetObservation(&o);
        RunSteps({ [taken] {
            auto* d = ActiveDialog<CDlgCheckBs>();
            ASSERT_NE(d, nullptr);
            d->SendMessage(WM_COMMAND, CDlgCheckBs::IdUpdate, 0);
            EXPECT_EQ(d->GetDlgItem(CDlgCheckBs::IdUpdate)->IsWindowEnabled() != 0, !taken);
            if (taken) {
                CString text;
                d->GetDlgItemText(CDlgCheckBs::IdUpdate, text);
                EXPECT_EQ(text, CString("Backsight Updated"));
            }
            d->GetButton2()->SendMessage(BM_CLICK);
        } });
        dialog.DoModal();
    }

    CString CurrentId() const
    {
        CString id;
        setup->GetCurrentPointIdText(id);
        return id;
    }

    // The project folder (without its trailing '/').
    std::string folder;
    // Message boxes answered from a queue (the recorder's fixed answer
    // stands behind it).
    ScriptedMessageBoxes scripted;
    std::unique_ptr<CFigureDatabase> figures;
    CSetupManager* setup = nullptr;
    CT2Instrument* instrument = nullptr;
};

// The screen forms the dialogs are laid out for: a landscape and a portrait
// hand-held screen and the desktop.
struct ScreenForm {
    const char* name;
    int width, height, layout;
    bool landscape;
};
inline constexpr ScreenForm kScreenForms[] = { { "320x240", 320, 240, 1151, true },
    { "240x320", 240, 320, 1814, false }, { "desktop", 1024, 768, 1947, true } };

inline void UseScreenForm(CKestrelwickApp* app, const ScreenForm& form)
{
    UiUseHeadless(form.width, form.height);
    app->SetLayout(form.layout);
    app->SetLandscape(form.landscape);
    app->SetEmulatedScreenSize(form.layout != 1947 ? form.width : 320, form.layout != 1947 ? form.height : 240);
}

// The size a control's own text takes in its own font, wrapped at `wrap`
// pixels (0: on one line).
inline CSize ControlTextSize(CWnd* control, int wrap)
{
    CString text;
    control->GetWindowText(text);
    CClientDC dc(control);
    CFont* old = dc.SelectObject(control->GetFont());
    CRect r(0, 0, wrap > 0 ? wrap : 10000, 0);
    dc.DrawText(text, &r, DT_CALCRECT | (wrap > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    dc.SelectObject(old);
    return r.Size();
}
