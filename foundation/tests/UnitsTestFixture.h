// A running application with English texts, its one units object, the COGO
// library's settings at their start values, and a recorder in place of the
// message box.
#pragma once

#include "MessageBoxRecorder.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <memory>

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cogo_point_reset_settings();
        ClearResourceTexts();
        AttachResourceTable();
        m_app = std::make_unique<CKestrelwickApp>();
        units = m_app->GetUnitsSettings();
    }
    void TearDown() override
    {
        m_app.reset();
        DetachResourceTable();
        cogo_point_reset_settings();
    }

    CKestrelwickApp& App() { return *m_app; }

    MessageBoxRecorder boxes;
    CUnitsSettings* units = nullptr;

private:
    std::unique_ptr<CKestrelwickApp> m_app;
};

// The degree sign, superscripts and the seconds/inch mark as the texts hold them.
#define DEG "\xB0"
#define SQ "\xB2"
#define CUBE "\xB3"
