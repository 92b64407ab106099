// Settings files holding what the program cannot use: a unit code it does
// not know, a precision or an order no list offers, a line longer than the
// reader takes. Each such value keeps its default and is named with its
// key and file in one message; the rest of the file is read as it stands.
#include "ProjectFixture.h"

#include "foundation/UnitsSettings.h"
#include "gnss/CGnssController.h"
#include "gnssui/CGnssProfileStore.h"
#include "measure/CSetupManager.h"
#include "stakeout/CStakeController.h"
#include "platform/base/tests/TestFiles.h"
#include "platform/serial/SerialPort.h"
#include "shell/UnitSettingsDlg.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>
#include <functional>
#include <set>

namespace kw_unusable_settings_values_test {

using UnusableSharedSettingsTest = StartupTest;

TEST_F(UnusableSharedSettingsTest, AValueTheProgramCannotUseKeepsItsDefaultAndIsNamed)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> named; // parts of the one message
        std::function<void(RecordingApp&)> check;
    };
    const std::string longNote(2100, 'n');
    const Case cases[] = {
        { "unit codes outside the known ones",
            "[DEFAULTS]\r\nDefaultLengthUnit=99\r\nDefaultAngleUnit=-1\r\nDefaultLengthPrec=2\r\n"
            "DefaultAnglePrec=1\r\n",
            { "[DEFAULTS] DefaultLengthUnit=99 cannot be used; 1 is used in its place.",
                "[DEFAULTS] DefaultAngleUnit=-1 cannot be used; 8 is used in its place." },
            [](RecordingApp& a) {
                CUnitsSettings* units = a.GetUnitsSettings();
                EXPECT_EQ(units->GetLengthUnit(1), CUnitsSettings::kUnitMetre);
                EXPECT_EQ(units->GetAngleUnit(1), CUnitsSettings::kUnitDegMinSec);
                // The usable keys beside them are taken.
                EXPECT_EQ(units->GetDistancePrecision(1), 2);
                EXPECT_EQ(units->GetAnglePrecision(1), 1);
            } },
        { "precisions, direction and orders no list offers",
            "[DEFAULTS]\r\nDefaultLengthPrec=x\r\nDefaultAnglePrec=12\r\nDefaultDirection=7\r\n"
            "[SETTINGS]\r\nCoordinateOrder=9\r\nDefaultMeasureMode=3\r\n",
            { "DefaultLengthPrec=x cannot be used; 3 is used", "DefaultAnglePrec=12 cannot be used; 0 is used",
                "DefaultDirection=7 cannot be used; 0 is used", "CoordinateOrder=9 cannot be used; 1 is used",
                "DefaultMeasureMode=3 cannot be used; 2 is used" },
            [](RecordingApp& a) {
                CUnitsSettings* units = a.GetUnitsSettings();
                EXPECT_EQ(units->GetDistancePrecision(1), 3);
                EXPECT_EQ(units->GetAnglePrecision(1), 0);
                EXPECT_EQ(units->GetDirectionFormat(1), 0);
                EXPECT_EQ(units->GetCoordinateOrder(), 1);
                EXPECT_EQ(a.GetSetupManager()->GetDefaultMeasureMode(), 2);
            } },
        { "a line longer than the reader takes",
            "[SETTINGS]\r\nDataPath=/srv/jobs\r\nNote=" + longNote + "\r\nStartTips=7\r\n[PORTS]\r\n"
            "COM1=/dev/ttyUSB0\r\n",
            { "Line 3 (\"Note=nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\") is longer than the program reads and was "
              "skipped" },
            [](RecordingApp& a) {
                // The rest of the file, the data folder and the port map
                // among it, is read.
                EXPECT_EQ(std::string(a.GetDataPath()), "/srv/jobs/");
                EXPECT_EQ(a.GetStartTips(), 7);
                EXPECT_EQ(std::string(ComDevicePath(1)), "/dev/ttyUSB0");
            } },
        { "numbers that are no number, decimals that are no finite one, and a scale factor of zero",
            "[SETTINGS]\r\nStationFormat=abc\r\nStartTips=7x\r\n"
            "[DEFAULTS]\r\nDefaultScale=0\r\nOcX=1234.5m\r\nOcY=5000.25\r\n[STAKING]\r\nTolerance=nan\r\n",
            { "[SETTINGS] StationFormat=abc cannot be used;", "[SETTINGS] StartTips=7x cannot be used;",
                "[DEFAULTS] DefaultScale=0 cannot be used; 1 is used in its place.",
                "[DEFAULTS] OcX=1234.5m cannot be used;", "[STAKING] Tolerance=nan cannot be used;" },
            [](RecordingApp& a) {
                RecordingApp fresh;
                EXPECT_EQ(a.GetUnitsSettings()->GetStationFormat(), fresh.GetUnitsSettings()->GetStationFormat());
                EXPECT_EQ(a.GetStartTips(), fresh.GetStartTips());
                EXPECT_EQ(a.GetDefaultScale(), 1.0);
                EXPECT_TRUE(std::isfinite(a.GetStakeTolerance()));
            } },
        // The profiles are read from the same file at the same start: what
        // they cannot use is in the same one message.
        { "entries of the instrument and receiver profiles",
            "[DEFAULTS]\r\nDefaultLengthUnit=99\r\n[INSTRUMENT]\r\nType=2\r\nTotalStationProfile=1\r\n"
            "GNSSProfileRov=1\r\n[TOTALSTATION01]\r\nProfile=Crew\r\nPort1Baud=12345\r\nTargetHeightIR=1.5\r\n"
            "[GNSS01]\r\nGNSSProfile=Rover\r\nGNSSMode=4\r\nAntennaHeight=1.8m\r\nReferenceHeight=219.4873\r\n",
            { "[DEFAULTS] DefaultLengthUnit=99 cannot be used",
                "[TOTALSTATION01] Port1Baud=12345 cannot be used; 9600 is used in its place.",
                "[GNSS01] AntennaHeight=1.8m cannot be used; 0 is used in its place." },
            [](RecordingApp& a) {
                const T2Profile& total = a.GetInstrument()->GetCurrentProfile();
                EXPECT_EQ(total.Ports[0].baud, 9600);
                EXPECT_EQ(total.TargetHeightIR, 1.5);
                const GnssProfile* gnss = a.GetGnssController()->GetProfileStore()->GetProfileAt(0);
                ASSERT_NE(gnss, nullptr);
                EXPECT_EQ(gnss->AntennaHeight, 0.0);
                EXPECT_EQ(gnss->ReferenceHeight, 219.4873);
            } },
        // Each key read with the range its use needs: a stake tolerance is
        // no less than zero, the stationing intervals above it; a receiver
        // profile's counts at least those the tolerance page takes (1, and
        // 3 satellites), its standard deviations and auto recording
        // distance above zero, its PDOP at least 1. A 0 where none can
        // stand is named, not read as a key left empty.
        { "values outside the range their use needs",
            "[STAKING]\r\nTolerance=-1\r\n[SETTINGS]\r\nStationInterval=0\r\nOffsetInterval=-1\r\n"
            "[INSTRUMENT]\r\nGNSSProfileRov=1\r\n[GNSS01]\r\nGNSSProfile=Rover\r\nGNSSMode=4\r\n"
            "Tolerance1Observations=0\r\nTolerance1SVs=0\r\nTolerance1StdDevHorz=0\r\nTolerance1StdDevVert=-0.01\r\n"
            "Tolerance1Time=0\r\nTolerance1PDOP=0.5\r\nAutoRecordTime=0\r\nAutoRecordDistance=0\r\n"
            "Tolerance2Observations=1\r\nTolerance2SVs=3\r\nTolerance2Time=1\r\n",
            { "[STAKING] Tolerance=-1 cannot be used;", "[SETTINGS] StationInterval=0 cannot be used;",
                "[SETTINGS] OffsetInterval=-1 cannot be used;", "[GNSS01] Tolerance1Observations=0 cannot be used; 5 is used",
                "[GNSS01] Tolerance1SVs=0 cannot be used; 5 is used", "[GNSS01] Tolerance1StdDevHorz=0 cannot be used; 5 is used",
                "[GNSS01] Tolerance1StdDevVert=-0.01 cannot be used; 5 is used", "[GNSS01] Tolerance1Time=0 cannot be used; 5 is used",
                "[GNSS01] Tolerance1PDOP=0.5 cannot be used; 4 is used", "[GNSS01] AutoRecordTime=0 cannot be used; 5 is used",
                "[GNSS01] AutoRecordDistance=0 cannot be used; 5 is used" },
            [](RecordingApp& a) {
                RecordingApp fresh;
                EXPECT_EQ(a.GetStakeTolerance(), fresh.GetStakeTolerance());
                EXPECT_EQ(a.GetStakeController()->GetStationInterval(), fresh.GetStakeController()->GetStationInterval());
                EXPECT_EQ(a.GetStakeController()->GetOffsetInterval(), fresh.GetStakeController()->GetOffsetInterval());
                EXPECT_GT(a.GetStakeController()->GetStationInterval(), 0.0);
                const GnssProfile* gnss = a.GetGnssController()->GetProfileStore()->GetProfileAt(0);
                ASSERT_NE(gnss, nullptr);
                const GnssTolerance& t = gnss->Tolerances[0];
                EXPECT_EQ(t.Observations, 5);
                EXPECT_EQ(t.SVs, 5);
                EXPECT_EQ(t.StdDevHorz, 5.0);
                EXPECT_EQ(t.StdDevVert, 5.0);
                EXPECT_EQ(t.Time, 5);
                EXPECT_EQ(t.PDOP, 4.0);
                EXPECT_EQ(gnss->AutoRecordTime, 5);
                EXPECT_EQ(gnss->AutoRecordDistance, 5.0);
                // The least values themselves are taken, without a word.
                EXPECT_EQ(gnss->Tolerances[1].Observations, 1);
                EXPECT_EQ(gnss->Tolerances[1].SVs, 3);
                EXPECT_EQ(gnss->Tolerances[1].Time, 1);
            } },
        // A curve is drawn in 1 to 4096 segments (0 is a key left empty, a
        // count above 4096 is lowered to it); a cut or fill slope is a run
        // per unit of rise, no less than zero, as Options takes it: a
        // negative one would turn the design slope the wrong way; no
        // correction is younger than a negative age limit, which would
        // refuse every one.
        { "a drawing resolution, slopes and an age limit outside what their use takes",
            "[SETTINGS]\r\nGPSCorrectionTimeOut=-2\r\n[DISPLAY]\r\nViewRes=-8\r\n[STAKING]\r\nCut=-1\r\nFill=1.5\r\n"
            "FillSlope=-3\r\n",
            { "[SETTINGS] GPSCorrectionTimeOut=-2 cannot be used; 2 is used in its place.",
                "[DISPLAY] ViewRes=-8 cannot be used; 256 is used in its place.",
                "[STAKING] Cut=-1 cannot be used; 0 is used in its place.",
                "[STAKING] FillSlope=-3 cannot be used; 1.5 is used in its place." },
            [](RecordingApp& a) {
                EXPECT_EQ(a.GetGpsCorrectionTimeout(), 2.0);
                EXPECT_EQ(a.GetViewRes(), 256);
                EXPECT_EQ(a.GetCutSlope(), 0.0);
                EXPECT_EQ(a.GetFillSlope(), 1.5);
            } },
        { "the least drawing resolution, slopes and age limit are taken",
            "[SETTINGS]\r\nGPSCorrectionTimeOut=0\r\n[DEFAULTS]\r\nDefaultLengthUnit=99\r\n[DISPLAY]\r\nViewRes=1\r\n"
            "[STAKING]\r\nCutSlope=0\r\nFillSlope=0.25\r\n",
            { "[DEFAULTS] DefaultLengthUnit=99 cannot be used" },
            [this](RecordingApp& a) {
                EXPECT_EQ(BoxTexts().find("ViewRes"), std::string::npos) << BoxTexts();
                EXPECT_EQ(BoxTexts().find("Slope"), std::string::npos) << BoxTexts();
                EXPECT_EQ(BoxTexts().find("GPSCorrectionTimeOut"), std::string::npos) << BoxTexts();
                EXPECT_EQ(a.GetGpsCorrectionTimeout(), 0.0);
                EXPECT_EQ(a.GetViewRes(), 1);
                EXPECT_EQ(a.GetCutSlope(), 0.0);
                EXPECT_EQ(a.GetFillSlope(), 0.25);
            } },
        { "a line too long in a profile, named once though three readers read the file",
            "[INSTRUMENT]\r\nTotalStationProfile=1\r\n[TOTALSTATION01]\r\nProfile=Crew\r\nPort1BluetoothName="
                + longNote + "\r\nTargetHeightIR=1.5\r\n",
            { "Line 5 (\"Port1BluetoothName=nnnnnnnnnnnnnnnnnnnnn...\") is longer than the program reads" },
            [](RecordingApp& a) { EXPECT_EQ(a.GetInstrument()->GetCurrentProfile().TargetHeightIR, 1.5); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->boxes.clear();
        WriteBytes(SettingsPath(), c.file);
        RecordingApp reader;
        reader.SetAppDirectory(appFolder.c_str());
        reader.LoadSettings();
        ASSERT_EQ(boxes->boxes.size(), 1u) << BoxTexts();
        EXPECT_NE(BoxTexts().find("The settings file \"" + SettingsPath() + "\""), std::string::npos) << BoxTexts();
        for (const std::string& part : c.named) {
            EXPECT_NE(BoxTexts().find(part), std::string::npos) << part << "\n" << BoxTexts();
            // Named once, though the settings and both profile readers read the file.
            EXPECT_EQ(BoxTexts().find(part), BoxTexts().rfind(part)) << part << "\n" << BoxTexts();
        }
        c.check(reader);
        SetComDevicePath(1, CString());
    }
}

// Another program's copy of the settings file: a byte order mark before the
// first section, blanks after values, a section and a key given twice (the
// later line wins) and a section name in other letters. It reads as the
// program's own file, and nothing in it is named.
TEST_F(UnusableSharedSettingsTest, AnotherProgramsCopyReadsAsItsOwn)
{
    WriteBytes(SettingsPath(),
        "\xEF\xBB\xBF[SETTINGS]\r\nDataPath=/srv/jobs\r\nStartTips=3 \r\n[Defaults]\r\nDefaultScale=0.9996\t\r\n"
        "DefaultLengthUnit=1\r\n[STAKING]\r\nTolerance=0.05\r\n[settings]\r\nStartTips=7  \r\n"
        "[DEFAULTS]\r\nDefaultScale=0.99961234567890123\r\n");
    RecordingApp reader;
    reader.SetAppDirectory(appFolder.c_str());
    reader.LoadSettings();
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
    EXPECT_EQ(std::string(reader.GetDataPath()), "/srv/jobs/");
    EXPECT_EQ(reader.GetStartTips(), 7);
    EXPECT_EQ(reader.GetDefaultScale(), 0.99961234567890123);
    EXPECT_EQ(reader.GetStakeTolerance(), 0.05);
}

using UnusableProjectSettingsTest = ProjectTest;

// A project whose settings file holds unit codes outside the known ones
// opens in usable units: the Unit Settings lists show them and coordinates
// show as numbers.
TEST_F(UnusableProjectSettingsTest, UnknownUnitCodesOpenInUsableUnitsAndAreNamed)
{
    ASSERT_TRUE(Create("Site")) << BoxTexts();
    const std::string folder = data + "Site/";
    CUnitsSettings* units = app->GetUnitsSettings();
    units->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    units->SetAngleUnit(CUnitsSettings::kUnitGons, 0);
    units->SetAnglePrecision(4, 0);
    ASSERT_EQ(doc->WriteProjectSettings(), TRUE);
    doc->OnNewDocument();
    std::string ini = ReadBytes(folder + "Site.ini");
    for (const auto& [from, to] : { std::pair<std::string, std::string> { "LengthUnit=2", "LengthUnit=99" },
             { "AngleUnit=12", "AngleUnit=-1" }, { "AnglePrec=4", "AnglePrec=40" } }) {
        const size_t at = ini.find(from);
        ASSERT_NE(at, std::string::npos) << from << "\n" << ini;
        ini.replace(at, from.size(), to);
    }
    WriteBytes(folder + "Site.ini", ini);
    boxes->boxes.clear();
    ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
    const std::string told = BoxTexts();
    EXPECT_NE(told.find("The settings file \"" + folder + "Site.ini\""), std::string::npos) << told;
    for (const char* part : { "[SETTINGS] LengthUnit=99 cannot be used", "[SETTINGS] AngleUnit=-1 cannot be used",
             "[SETTINGS] AnglePrec=40 cannot be used" })
        EXPECT_NE(told.find(part), std::string::npos) << part << "\n" << told;
    // What the Unit Settings lists offer.
    const std::set<int> lengthUnits { 1, 2, 3, 4, 5 }, angleUnits { 6, 7, 8, 11, 12 };
    EXPECT_EQ(lengthUnits.count(units->GetLengthUnit(0)), 1u) << units->GetLengthUnit(0);
    EXPECT_EQ(angleUnits.count(units->GetAngleUnit(0)), 1u) << units->GetAngleUnit(0);
    EXPECT_LE(units->GetAnglePrecision(0), 8);
    units->SetCoordinate(5000.0, 1049.98, 100.0);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FALSE(units->FormatCoordinate(axis, 0, 0, -1).IsEmpty()) << "axis " << axis;
    CUnitSettingsDlg dialog;
    UiQueueIdleAction([&] {
        for (UINT id : { CUnitSettingsDlg::IdDistanceUnit, CUnitSettingsDlg::IdAngleUnit,
                 CUnitSettingsDlg::IdAnglePrecision, CUnitSettingsDlg::IdDirection })
            EXPECT_GE(dialog.GetList(id).GetCurSel(), 0) << "list " << id << " shows nothing";
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    dialog.RunModal(0);
    doc->OnNewDocument();
}

} // namespace kw_unusable_settings_values_test
