// The setup manager's point IDs, setup check and setup drawing: tables of
// cases a reader can check by hand.
#include "MeasureTestSupport.h"

#include <atomic>
#include <thread>

namespace kw_setup_manager_test {

class SetupManagerTest : public MeasureFixture { };

TEST_F(SetupManagerTest, ResetPointIdGivesTheFirstUnusedIdFromTheStart)
{
    for (const char* id : { "1", "2", "3" })
        Store(Point(id, 100.0, 100.0, 0.0));
    setup->ResetPointId();
    EXPECT_EQ(CurrentId(), "4");

    // A fresh project starts at the start of the ID range.
    app->SetPointIdRangeMin(500);
    setup->ResetPointId();
    EXPECT_EQ(CurrentId(), "500");
}

TEST_F(SetupManagerTest, NextPointIdFollowsTheIdRules)
{
    for (const char* id : { "10", "11", "A5" })
        Store(Point(id, 100.0, 100.0, 0.0));
    struct Case {
        int alphanumeric;
        const char* current; // before; "" for none
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        { 0, "7", "10", "12" }, // advanced past the used IDs
        { 0, "7", "20", "20" },
        { 0, "7", "AB3", "7" }, // letters while IDs are numeric: the current ID
        { 0, "10", "AB3", "12" }, // ... advanced past used IDs
        { 0, "", "AB3", "1" }, // no current ID: the start of the range
        { 1, "7", "A5", "A6" },
        { 1, "7", "a,b", "7" }, // cannot stand in a raw record
        { 1, "7", "a\"b", "7" },
        { 1, "7", "a\rb", "7" },
        { 0, "7", "123456789012345678901234567890123", "12345678901234567890123456789012" }, // 32 kept
        { 0, "7", "", "7" },
    };
    for (const Case& c : cases) {
        app->SetAlphanumericIds(c.alphanumeric);
        // A manager of its own: "" starts with no current ID.
        CSetupManager manager;
        if (*c.current != '\0')
            manager.SetNextPointId(c.current, 1);
        manager.SetNextPointId(c.given, 1);
        CString id;
        manager.GetCurrentPointIdText(id);
        EXPECT_EQ(std::string(id), c.expected) << c.given;
    }
}

TEST_F(SetupManagerTest, TheCurrentIdIsSharedWithAnotherThread)
{
    // The GNSS thread reads and advances the current ID while the user
    // interface does the same: every reading is a whole ID.
    setup->SetNextPointId("100", 0);
    std::atomic<bool> bad { false };
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i) {
            char id[33];
            setup->GetCurrentPointId(id);
            if (id[0] == '\0')
                bad = true;
            setup->SetNextPointId(id, 1);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        CString id;
        setup->GetCurrentPointIdText(id);
        if (id.IsEmpty())
            bad = true;
        setup->SetNextPointIdText(i % 2 ? "100" : "200", 0);
    }
    other.join();
    EXPECT_FALSE(bad);
}

// The orientation's start is recorded instead of opening its dialog.
class OrientationRecorder : public CSetupManager {
public:
    void Orientation(int step, OrientationRecord*, const cogo_obs_rec*, CCgPoint*, CCgPoint*) override
    {
        steps.push_back(step);
    }
    std::vector<int> steps;
};

TEST_F(SetupManagerTest, CheckSetup)
{
    auto recorder = std::make_unique<OrientationRecorder>();
    OrientationRecorder* manager = recorder.get();
    app->SetSetupManager(std::move(recorder));
    setup = manager;
    struct Case {
        int instrumentType;
        bool complete;
        int informOnly;
        int answer; // the box's answer
        int expected;
        size_t boxes;
        size_t orientations;
    };
    const Case cases[] = {
        { 4, false, 1, IDOK, 1, 0, 0 }, // GNSS rover: no setup needed
        { 16, false, 0, IDOK, 1, 0, 0 },
        { 32, false, 1, IDOK, 1, 0, 0 },
        { 1, true, 1, IDOK, 1, 0, 0 },
        { 1, false, 1, IDOK, 0, 1, 0 }, // one OK message
        { 1, false, 0, IDNO, 0, 1, 0 },
        { 1, false, 0, IDYES, 0, 1, 1 }, // the orientation starts; still no setup
    };
    for (const Case& c : cases) {
        app->SetInstrumentType(c.instrumentType);
        if (c.complete)
            SetUpStation();
        else
            manager->GetCurrentSetup()->Clear();
        scripted.shown.clear();
        scripted.answers = { c.answer };
        manager->steps.clear();
        EXPECT_EQ(manager->CheckSetup(c.informOnly), c.expected) << c.instrumentType << c.informOnly;
        ASSERT_EQ(scripted.shown.size(), c.boxes);
        EXPECT_EQ(manager->steps.size(), c.orientations);
        if (c.boxes == 1) {
            EXPECT_EQ(scripted.shown[0].caption, "Incomplete Occupied Data");
            EXPECT_EQ(std::string(scripted.shown[0].text),
                c.informOnly ? "Before making an observation you must establish a setup record."
                             : "Before making an observation you must establish a setup record.\r\nPress Yes to "
                               "setup now.");
        }
    }
}

TEST_F(SetupManagerTest, SetupRayLength)
{
    struct Case {
        int feet;
        double north, east, azimuth;
        int valid;
        double expected;
    };
    // Extents N 0..100, E 0..100.
    const Case cases[] = {
        { 0, 200.0, 50.0, 45.0, 1, 20.0 }, // outside the extents
        { 1, 200.0, 50.0, 45.0, 1, 65.6168 }, // 20 m in international feet
        { 0, 50.0, 50.0, 0.0, 0, 20.0 }, // no extents
        { 0, 50.0, 95.0, 90.0, 1, 20.0 }, // 5 m from the east edge: never under 20 m
        { 0, 50.0, 50.0, 90.0, 1, 50.0 }, // east edge
        { 0, 50.0, 20.0, 180.0, 1, 50.0 }, // south edge
        { 0, 50.0, 70.0, 270.0, 1, 70.0 }, // west edge
        { 0, 10.0, 50.0, 0.0, 1, 90.0 }, // north edge
        { 0, 50.0, 50.0, 60.0, 1, 50.0 / std::sin(60.0 * M_PI / 180.0) },
    };
    for (const Case& c : cases) {
        units->SetDistanceUnits(c.feet ? CUnitsSettings::kUnitFoot : CUnitsSettings::kUnitMetre, 0);
        EXPECT_NEAR(CSetupManager::SetupRayLength(c.north, c.east, c.azimuth, c.valid, 0.0, 100.0, 0.0, 100.0),
            c.expected, 0.0001)
            << c.north << " " << c.east << " " << c.azimuth;
    }
}

} // namespace kw_setup_manager_test
using namespace kw_setup_manager_test;
