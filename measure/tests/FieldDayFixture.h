// What the field day scenes share: the measurement tests' project with a
// total station selected and no wait windows, the virtual site, and the
// fake total station answering each measurement with the next reply.
//
// The clock of the program's waits stands still for the whole scene: every
// command the program sends is answered by the fake, so each wait ends by
// its answer, never by a time-out that a busy machine's slowness made run
// out (the instrument's own time-out is a second).
#pragma once

#include "MeasureTestSupport.h"
#include "VirtualSite.h"

#include "platform/base/PathUtil.h"
#include "platform/sync/SyncClock.h"
#include "totalstation/tests/T2FakeInstrument.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#ifndef KW_TESTDATA
#define KW_TESTDATA "testdata"
#endif

class FieldDayFixture : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetInstrumentType(2);
        app->SetPromptNewDesc(0);
        instrument->SetShowWaitWindows(0);
    }
    void TearDown() override
    {
        instrument->Disconnect();
        responder.reset();
        // The scale factor is the COGO library's, kept past this project.
        cogo_set_scale_factor(1.0);
        cogo_set_scale_factor_option(0);
        MeasureFixture::TearDown();
    }
    // The project's settings for a day under `conditions`: its combined
    // scale factor and the curvature and refraction correction.
    void UseConditions(const fieldday::Conditions& conditions)
    {
        job->scale_factor = conditions.scaleFactor;
        cogo_set_scale_factor(conditions.scaleFactor);
        cogo_set_scale_factor_option(conditions.scaleFactor != 1.0 ? 1 : 0);
        instrument->SetEarthCurvature(conditions.curvature ? 1 : 0);
    }
    // Connects the instrument to the fake, which answers each measurement
    // (the connection's own first) with the next of `replies`.
    void ConnectFake(const std::vector<std::string>& replies)
    {
        ASSERT_TRUE(fake.IsReady());
        t2test::AimAt(*instrument, fake, 0x2000001);
        fake.Answer("Z", "006\r\n");
        responder = std::make_unique<t2test::Responder>(fake);
        responder->Add({ "C067\x03\r\n", replies });
        ASSERT_EQ(instrument->Connect(), 1);
    }

    // Made before the fake and the instrument's threads start, gone after
    // they are stopped.
    ManualClock clock;
    FakeSerialDevice fake;
    std::unique_ptr<t2test::Responder> responder;
    fieldday::Site site;
};

// A field day scene run once for each row of the conditions table: the
// project set up for the row, points checked against the site's truth
// within what the row's noise allows, the golden raw file on the exact
// day only.
class ConditionedFieldDay : public FieldDayFixture, public ::testing::WithParamInterface<fieldday::Conditions> {
protected:
    void SetUp() override
    {
        FieldDayFixture::SetUp();
        UseConditions(GetParam());
    }
    bool Noisy() const { return GetParam().angleNoiseSeconds != 0.0 || GetParam().distanceNoise != 0.0; }
    // Control 1 and 2 and `more` stored (and written to the raw file when
    // `written`), the setup given directly on 1 with the backsight on 2,
    // the prism at 1.8.
    void GiveSetup(bool written, std::initializer_list<const fieldday::SitePoint*> more = {})
    {
        std::vector<const fieldday::SitePoint*> control { &site.station, &site.backsight };
        control.insert(control.end(), more.begin(), more.end());
        for (const fieldday::SitePoint* p : control) {
            cogo_point_rec record = Point(p->id.c_str(), p->north, p->east, p->elevation, "CP");
            Store(record, 7);
            if (written)
                raw->WriteStorePoint(&record);
        }
        instrument->SetObservation(site.instrumentHeight, 4);
        instrument->SetObservation(1.8, 1);
        instrument->SetTargetHeightMode(1);
        CT2Setup* current = setup->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint("1");
        current->SetBacksightPoint("2");
        current->SetBacksightAzimuth(0.0);
        current->SetInstrumentHeight(site.instrumentHeight);
        current->SetReferences({ 0.0, 89.5, 100.005, 1.8 });
        ASSERT_EQ(current->IsComplete(1), 1);
        if (written)
            raw->WriteSetupRecords();
    }
    // The stored point `id` where the site has it.
    void ExpectTrue(const char* id, const fieldday::SitePoint& truth)
    {
        CCgPoint* point = database->FindPoint(id);
        ASSERT_NE(point, nullptr) << id;
        const double tolerance = GetParam().truthTolerance;
        EXPECT_NEAR(point->GetY(), truth.north, tolerance) << id;
        EXPECT_NEAR(point->GetX(), truth.east, tolerance) << id;
        EXPECT_NEAR(point->GetZ(), truth.elevation, tolerance) << id;
    }
    // The stored point `id` where the test lands the reading (within
    // rounding) and where the site has it.
    void ExpectLanded(const char* id, const fieldday::SitePoint& landed, const fieldday::SitePoint& truth)
    {
        CCgPoint* point = database->FindPoint(id);
        ASSERT_NE(point, nullptr) << id;
        EXPECT_NEAR(point->GetY(), landed.north, 0.0002) << id;
        EXPECT_NEAR(point->GetX(), landed.east, 0.0002) << id;
        EXPECT_NEAR(point->GetZ(), landed.elevation, 0.0002) << id;
        ExpectTrue(id, truth);
    }
    // The raw file against its golden file (testdata/measure/`name`), on
    // the exact day.
    void ExpectGolden(const CString& rawPath, const char* name)
    {
        if (!GetParam().Exact())
            return;
        const std::string written = Content(rawPath);
        const std::string golden = Content(CString((std::string(KW_TESTDATA) + "/measure/" + name).c_str()));
        WriteFileAtomic(CString(TestOutputPath(name).c_str()), written);
        EXPECT_EQ(written, golden) << "written to " << TestOutputPath(name);
    }
};

// The test names of a conditioned scene: the rows' names.
inline std::string ConditionedFieldDayName(const ::testing::TestParamInfo<fieldday::Conditions>& info)
{
    return fieldday::ConditionsName(info.param);
}
