// GNSS epoch acceptance and averaging, and the auto-record test, driven by
// scripted epochs on a scripted clock.
#include "CoordSysFixture.h"

#include "gnss/CGnssData.h"

#include <cmath>

namespace kw_epoch_acceptance_test {

class EpochAcceptance : public CoordSysFixture {
protected:
    void SetUp() override
    {
        CoordSysFixture::SetUp();
        UseSystems("EPSG:32633", "Ellipsoidal");
        converter->SetClock([this] { return now; });
    }

    // A good RTK fixed epoch near Berlin.
    static void Fill(CGnssData& data, double height = 100.0, double sigma = 0.01)
    {
        CGnssSolution& s = *data.GetSolution();
        s.Latitude = 52.5;
        s.Longitude = 13.4;
        s.Height = height;
        s.SigmaLatitude = s.SigmaLongitude = s.SigmaHeight = sigma;
        s.Type = 32768;
        s.AntennaHeight = 1.8;
        data.GetLink()->ReferenceId = "0042 base";
        data.GetLink()->DataAge = 1.0;
        data.GetSatList()->Pdop = 1.5;
        data.GetSatList()->Hdop = 0.8;
        data.GetSatList()->Vdop = 1.2;
        data.GetSatList()->SatellitesUsed = 12;
    }

    // The epoch record of this test, filled afresh.
    CGnssData& Epoch(double height = 100.0, double sigma = 0.01)
    {
        m_data.Reset();
        Fill(m_data, height, sigma);
        return m_data;
    }

    // Solution 32768, 5 satellites, PDOP 4, any station, RMS 0.05/0.08.
    void Accept(int observations, int seconds = 0, int solution = 32768, int reference = 0)
    {
        converter->SetAcceptance(solution, 5, 4.0, reference, 0.05, 0.08, seconds, observations);
    }

    int Check(CGnssData& data)
    {
        now += 1000;
        return converter->CheckMeasureEpoch(data, &result);
    }

    DWORD now = 5000;
    CGnssMeasurement result;

private:
    CGnssData m_data;
};

TEST_F(EpochAcceptance, EachTestHasItsOwnStatus)
{
    struct Case {
        const char* status;
        void (*change)(CGnssData&);
    };
    const Case cases[] = {
        { "Deficient SVs", [](CGnssData& d) { d.GetSatList()->SatellitesUsed = 4; } },
        { "No Link", [](CGnssData& d) { d.GetLink()->DataAge = 2.5; } }, // time-out 2.0
        { "Invalid Ref", [](CGnssData& d) { d.GetLink()->ReferenceId = "41"; } },
        { "Poor Solution", [](CGnssData& d) { d.GetSolution()->Type = 2048; } },
        { "High PDOP", [](CGnssData& d) { d.GetSatList()->Pdop = 4.5; } },
        { "High RMS", [](CGnssData& d) { d.GetSolution()->SigmaHeight = 0.09; } },
        { "Invalid Map Proj", [](CGnssData& d) { d.GetSolution()->Latitude = 95.0; } },
        // A height above the receiver's geoid that nothing made ellipsoidal.
        { "No Geoid Separation", [](CGnssData& d) { d.GetSolution()->HeightAboveGeoid = 1; } },
        { "1 Obs Remain", [](CGnssData&) {} },
    };
    for (const Case& c : cases) {
        Accept(2, 0, 32768, 42);
        CGnssData& data = Epoch();
        c.change(data);
        EXPECT_EQ(Check(data), 4) << c.status;
        EXPECT_EQ(result.StatusText, CString(c.status));
    }
    // The rejected epoch's deviations are shown after "High RMS".
    Accept(2);
    CGnssData& data = Epoch(100.0, 0.07);
    Check(data);
    EXPECT_EQ(result.StatusText, CString("High RMS"));
    EXPECT_EQ(result.SigmaLatitude, 0.07);
    EXPECT_EQ(result.EpochCount, 0);
}

TEST_F(EpochAcceptance, OneEpochIsItsOwnMean)
{
    Accept(1);
    CGnssData& data = Epoch(100.0, 0.02);
    ASSERT_EQ(Check(data), 1);
    EXPECT_EQ(result.StatusText, CString("Accepted"));
    EXPECT_EQ(result.EpochCount, 1);
    EXPECT_NEAR(result.GridNorth, 5817855.241, 0.0005);
    EXPECT_NEAR(result.GridEast, 391390.731, 0.0005);
    EXPECT_NEAR(result.GridElevation, 100.0, 1e-9);
    EXPECT_NEAR(result.SigmaLatitude, 0.02, 1e-12);
    EXPECT_NEAR(result.SigmaHeight, 0.02, 1e-12);
    EXPECT_NEAR(result.Latitude, 52.5, 1e-9);
    EXPECT_NEAR(result.Longitude, 13.4, 1e-9);
    EXPECT_EQ(result.AntennaHeight, 1.8);
    EXPECT_EQ(result.LowestSolutionType, 32768);
    EXPECT_EQ(result.MinSatellitesUsed, 12);
    EXPECT_EQ(result.MaxVdop, 1.2);
}

// Three identical epochs near the antimeridian on NAD83 / Alaska Albers
// (inside its area of use), where going back from the grid could take
// another datum operation than coming: the measurement is that position.
TEST_F(EpochAcceptance, IdenticalEpochsGiveTheirOwnPosition)
{
    UseSystems("EPSG:3338", "Ellipsoidal");
    Accept(3);
    for (int i = 0; i < 3; ++i) {
        CGnssData& data = Epoch();
        data.GetSolution()->Latitude = 52.0;
        data.GetSolution()->Longitude = 179.0;
        Check(data);
    }
    EXPECT_EQ(result.StatusText, CString("Accepted"));
    EXPECT_NEAR(result.Latitude, 52.0, 1e-12);
    EXPECT_NEAR(result.Longitude, 179.0, 1e-12);
    EXPECT_NEAR(result.Height, 100.0, 1e-9);
    // Epochs on both sides of the antimeridian average across it.
    Accept(2);
    const double longitudes[2] = { 179.9999999, -179.9999999 };
    for (double longitude : longitudes) {
        CGnssData& data = Epoch();
        data.GetSolution()->Latitude = 52.0;
        data.GetSolution()->Longitude = longitude;
        Check(data);
    }
    EXPECT_NEAR(std::fabs(result.Longitude), 180.0, 1e-9);
}

TEST_F(EpochAcceptance, ZeroDeviationsWeighAsOneMillimetre)
{
    Accept(1);
    ASSERT_EQ(Check(Epoch(100.0, 0.0)), 1);
    EXPECT_NEAR(result.SigmaLatitude, 0.001, 1e-12);
    EXPECT_NEAR(result.SigmaLongitude, 0.001, 1e-12);
    EXPECT_NEAR(result.SigmaHeight, 0.001, 1e-12);
}

TEST_F(EpochAcceptance, TheWindowKeepsTheFirstEpochAndDropsTheOthersInTurn)
{
    Accept(100);
    // Epoch i has height i: with equal weights the mean elevation is the
    // mean height of the epochs in the window.
    for (int i = 0; i < 15; ++i)
        Check(Epoch(i, 0.01));
    EXPECT_NEAR(result.GridElevation, 7.0, 1e-9); // 0..14
    Check(Epoch(15, 0.01));
    EXPECT_NEAR(result.GridElevation, 119.0 / 15.0, 1e-9); // epoch 1 dropped
    Check(Epoch(16, 0.01));
    EXPECT_NEAR(result.GridElevation, 132.0 / 15.0, 1e-9); // epoch 3 (now at place 2) dropped
    EXPECT_EQ(result.EpochCount, 17);
    // The variance factor of scattered epochs raises the deviations.
    EXPECT_GT(result.SigmaHeight, 0.01 / std::sqrt(15.0) * 1.5);
    EXPECT_EQ(result.StatusText, CString("83 Obs Remain"));
}

TEST_F(EpochAcceptance, TimeCountsFromTheFirstEpochTested)
{
    Accept(1, 5);
    CGnssData& poor = Epoch();
    poor.GetSolution()->Type = 8;
    Check(poor); // rejected, but the clock starts at 6000
    now += 1500;
    Check(Epoch()); // 2.5 s after the first
    EXPECT_EQ(result.StatusText, CString("2 Sec Remain")); // "%.0lf" of 2.5
    now += 2000;
    EXPECT_EQ(Check(Epoch()), 1); // 5.5 s
    // A minimum of one second is no minimum.
    Accept(1, 1);
    EXPECT_EQ(Check(Epoch()), 1);
}

TEST_F(EpochAcceptance, FixedClassesAreOneClass)
{
    Accept(1, 0, 4096); // stored as 32768
    CGnssData& data = Epoch();
    data.GetSolution()->Type = 4096;
    EXPECT_EQ(Check(data), 4);
    EXPECT_EQ(result.StatusText, CString("Poor Solution"));
}

TEST_F(EpochAcceptance, OmniStarStationsMustBeReceived)
{
    CGnssData& data = Epoch();
    data.GetSolution()->Type = 1024;
    data.GetLink()->DataAge = 50.0; // no link needed for an L-band class
    Accept(1, 0, 1024, 7); // the station test is skipped for 1024
    EXPECT_EQ(Check(data), 1);
    GnssProfile& profile = app->GetGnssController()->GetProfileStore()->GetProfile();
    profile.Omnistar[2] = 310;
    Accept(1, 0, 1024);
    EXPECT_EQ(Check(data), 4);
    EXPECT_EQ(result.StatusText, CString("Invalid Ref"));
    data.GetLband()->HpStations[5] = 310;
    Accept(1, 0, 1024);
    EXPECT_EQ(Check(data), 1);
}

TEST_F(EpochAcceptance, AutoRecordingByDistanceAndByTime)
{
    converter->SetAutoRecord(32768, 5, 4.0, 0, 1, 2.0);
    double n = 0, e = 0, z = 0;
    CString text;
    EXPECT_EQ(converter->CheckAutoRecordEpoch(Epoch(), &n, &e, &z, &text), 1);
    EXPECT_EQ(text, CString("Position Logged"));
    // About 0.5 m further north.
    CGnssData& moved = Epoch();
    moved.GetSolution()->Latitude += 0.5 / 111250.0;
    EXPECT_EQ(converter->CheckAutoRecordEpoch(moved, &n, &e, &z, &text), 4);
    EXPECT_EQ(text, CString("1.5 m Remain"));
    EXPECT_FALSE(converter->IsAutoRecordEpochHeldBack());
    // The correction time-out (2 s) holds for recording as for measuring.
    CGnssData& poor = Epoch();
    poor.GetLink()->DataAge = 2.5;
    EXPECT_EQ(converter->CheckAutoRecordEpoch(poor, &n, &e, &z, &text), 4);
    EXPECT_EQ(text, CString("No Link"));
    EXPECT_TRUE(converter->IsAutoRecordEpochHeldBack());
    CGnssData& aboveGeoid = Epoch();
    aboveGeoid.GetSolution()->HeightAboveGeoid = 1;
    EXPECT_EQ(converter->CheckAutoRecordEpoch(aboveGeoid, &n, &e, &z, &text), 4);
    EXPECT_EQ(text, CString("No Geoid Separation"));

    converter->SetAutoRecord(32768, 5, 4.0, 0, 0, 5.0);
    EXPECT_EQ(converter->CheckAutoRecordEpoch(Epoch(), &n, &e, &z, nullptr), 1);
    now += 3000;
    EXPECT_EQ(converter->CheckAutoRecordEpoch(Epoch(), &n, &e, &z, &text), 4);
    EXPECT_EQ(text, CString("2 sec Remain"));
    now += 2000;
    EXPECT_EQ(converter->CheckAutoRecordEpoch(Epoch(), &n, &e, &z, &text), 1);
}

} // namespace kw_epoch_acceptance_test
using namespace kw_epoch_acceptance_test;
