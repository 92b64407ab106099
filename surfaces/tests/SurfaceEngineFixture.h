// What the surface library's tests share: a private support folder, the
// library's state put back to its start around each test, message boxes
// recorded (and answered OK), and the library's printed text caught through
// its output log.
#pragma once

#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/base/tests/TestFiles.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class SurfaceEngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw_surface_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        boxes.Install(IDOK);
        ResetEngine();
        cad_set_support_folder(folder.c_str());
    }
    void TearDown() override
    {
        ResetEngine();
        boxes.Restore();
        std::system(("chmod -R u+w '" + folder + "' && rm -rf '" + folder + "'").c_str());
    }

    static void ResetEngine()
    {
        surf_registry_reset();
        lf_msg_free();
        lf_state = lf_engine_state();
        lf_opt = lf_options {};
    }

    // The bytes of a shipped support file, as built into the program.
    static std::string Shipped(const char* name)
    {
        for (const lf_support_file& file : lf_support_files())
            if (std::strcmp(file.name, name) == 0)
                return std::string(file.bytes, file.size);
        ADD_FAILURE() << name << " is not built in";
        return std::string();
    }
    // Makes the root surface current, holding these points and nothing else.
    static void UsePoints(const std::vector<lf_point>& points)
    {
        surf_free(&surf_root);
        csrf = &surf_root;
        csrf->npi = csrf->np = static_cast<uint32_t>(points.size());
        csrf->point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * std::max<size_t>(1, points.size())));
        std::copy(points.begin(), points.end(), csrf->point);
        surf_extents(csrf);
    }
    std::string Path(const char* name) const { return folder + "/" + name; }
    void Put(const char* name, const std::string& bytes) const { WriteBytes(Path(name), bytes); }

    // The shipped messages, loaded as the library start loads them.
    void LoadMessages() const
    {
        const std::string bytes = Shipped("msgfile.qlb");
        ASSERT_TRUE(lf_msg_parse(bytes.data(), bytes.size()));
    }
    // The library's printed text from here on, caught in a log file.
    void CatchPrinted()
    {
        lf_state.cad_log.print_on = 1;
        lf_state.cad_log.path = Path("printed.log");
    }
    std::string Printed() const { return ReadBytes(folder + "/printed.log"); }
    // How many boxes showed exactly this text.
    int BoxCount(const char* text) const
    {
        int count = 0;
        for (const auto& box : boxes.shown)
            count += std::string(box.text) == text;
        return count;
    }
    std::string BoxTexts() const
    {
        std::string texts;
        for (const auto& box : boxes.shown)
            texts += std::string(box.text) + " | ";
        return texts;
    }

    std::string folder;
    ScriptedMessageBoxes boxes;
};
