// A change of a setting the raw file records (units, direction, scale
// factor, curvature and refraction) holds only once its mode record is on
// the disk: the project is rebuilt from those records, so a factor in force
// without its record would put a shot at one place in the point table and
// at another in every project reopened or rebuilt from the raw file.
#include "ProjectFixture.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "platform/base/tests/FullDisk.h"
#include "records/CRawFile.h"
#include "shell/UnitSettingsDlg.h"
#include "totalstation/CT2Instrument.h"

#include <memory>

namespace kw_recorded_setting_changes_test {

class RecordedSettingChangesTest : public SiteProjectTest {
protected:
    void SetUp() override
    {
        SiteProjectTest::SetUp();
        // Feet and gons, curvature and refraction on, as the project's own
        // mode record says.
        CUnitsSettings* units = app->GetUnitsSettings();
        units->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
        units->SetAngleUnit(CUnitsSettings::kUnitGons, 0);
        app->GetInstrument()->SetEarthCurvature(1);
        ASSERT_EQ(app->GetRawFile()->WriteModeRecord(0, CUnitsSettings::kUnitFoot, CUnitsSettings::kUnitGons, 1.0, 1), 1);
        ASSERT_EQ(doc->WriteProjectSettings(), TRUE);
    }

    // Types the factor into Unit Settings and presses OK with the disk full
    // for one write to `fullFile`; true when the dialog closed.
    bool ChangeScaleFactor(const char* typed, const char* fullFile)
    {
        CUnitSettingsDlg dialog;
        std::unique_ptr<FullDiskOnWrite> full;
        bool open = false;
        UiQueueIdleAction([&] {
            UiClickCenter(dialog.GetDlgItem(CUnitSettingsDlg::IdScale)->GetSafeHwnd());
            UiKeyPress(VK_END);
            for (int i = 0; i < 16; ++i)
                UiKeyPress(VK_BACK);
            UiTypeText(typed);
            full = std::make_unique<FullDiskOnWrite>(1, fullFile);
            UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
            UiQueueIdleAction([&] {
                fired = full->Fired();
                full.reset();
                open = dialog.GetSafeHwnd() != nullptr && ::IsWindowVisible(dialog.GetSafeHwnd());

                if (open)
                    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
            });
        });
        dialog.RunModal(0);
        // A dialog that closed leaves the look after the press queued.
        UiPumpUntilIdle();
        return !open;
    }

    double InForce() const { return app->GetJobSettings()->scale_factor; }

    bool fired = false;
};

TEST_F(RecordedSettingChangesTest, AScaleFactorIsInForceOnlyWithItsModeRecord)
{
    struct Case {
        const char* full; // the file whose write the disk refuses
        bool changed; // the factor is in force afterwards
        const char* told;
    };
    const Case cases[] = {
        // The mode record refused: the old factor stays, and the crew hears
        // so once.
        { "Site.raw", false, "Unit settings not changed: the raw file " },
        // The record written, the settings file refused: the factor holds,
        // as it will when the project opens again.
        { "Site.ini", true, "Unable to save project settings to file." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("the disk refuses ") + c.full);
        boxes->boxes.clear();
        const double before = InForce();
        const bool closed = ChangeScaleFactor(c.changed ? "0.9996" : "0.9998", c.full);
        EXPECT_TRUE(fired);
        EXPECT_EQ(closed, c.changed);
        EXPECT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
        EXPECT_NE(BoxTexts().find(c.told), std::string::npos) << BoxTexts();
        EXPECT_NE(BoxTexts().find("No space left on device"), std::string::npos) << BoxTexts();
        const double expected = c.changed ? 0.9996 : before;
        EXPECT_EQ(InForce(), expected);
        EXPECT_EQ(cogo_get_scale_factor(), expected);
        EXPECT_EQ(app->GetInstrument()->GetEarthCurvature(), 1);
        // The project opened again and the project rebuilt from its raw
        // file put the shot where the table does.
        doc->OnNewDocument();
        boxes->boxes.clear();
        ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
        EXPECT_EQ(InForce(), expected) << "the project opened again";
        EXPECT_EQ(cogo_get_scale_factor(), expected);
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess((folder + "Site.raw").c_str(), CRawFile::kModeRecomputeUpdate));
        EXPECT_EQ(InForce(), expected) << "the project rebuilt from its raw file";
        EXPECT_EQ(app->GetUnitsSettings()->GetLengthUnit(0), CUnitsSettings::kUnitFoot);
        EXPECT_EQ(app->GetUnitsSettings()->GetAngleUnit(0), CUnitsSettings::kUnitGons);
    }
    // With room again the change goes through.
    boxes->boxes.clear();
    EXPECT_TRUE(ChangeScaleFactor("0.9998", "nothing")) << BoxTexts();
    EXPECT_EQ(BoxTexts(), "");
    EXPECT_EQ(InForce(), 0.9998);
}

} // namespace kw_recorded_setting_changes_test
