// What the tests of LandXML surfaces in the surface library share: the
// document's fixture with the library and the surface manager put back to
// their start around each test.
#pragma once

#include "model/tests/LandXmlTestSupport.h"

#include "model/CLandXmlDocument.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_surf.h"

class LandXmlSurfaceFixture : public landxml_test::LandXmlTest {
protected:
    void SetUp() override
    {
        LandXmlTest::SetUp();
        ResetLibrary();
        theSurfaceManager.RemoveAll();
    }
    void TearDown() override
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        LandXmlTest::TearDown();
        theSurfaceManager.RemoveAll();
        ResetLibrary();
    }
    static void ResetLibrary()
    {
        surf_registry_reset();
        lf_msg_free();
        lf_state = lf_engine_state();
        lf_opt = lf_options {};
    }
};
