// What the field day scenes share: the measurement tests' project with a
// total station selected and no wait windows, the virtual site, and the
// fake total station answering each measurement with the next reply.
#pragma once

#include "MeasureTestSupport.h"
#include "VirtualSite.h"

#include "platform/base/PathUtil.h"
#include "totalstation/tests/T2FakeInstrument.h"

#include <memory>
#include <string>
#include <vector>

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

    FakeSerialDevice fake;
    std::unique_ptr<t2test::Responder> responder;
    fieldday::Site site;
};
