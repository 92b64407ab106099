// "Calc Scale (GPS)" with a live receiver: the NMEA driver on a scripted
// receiver near Berlin gives the position, the dialog sets the scale from
// the two factors (checked against PROJ's own scale and the ellipsoid's
// radius) and Close records the note and the parameters.
#include "gnss/tests/GnssFieldFixture.h"

#include "coordsys/CLTParamDlg.h"
#include "platform/csmap/tests/ProjFactorsReference.h"
#include "ui/ToolButton.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kw_clt_param_dlg_gnss_test {

// PROJ's parallel scale of UTM zone 33 north at a position.
bool ProjUtm33Scale(double latitude, double longitude, double* k)
{
    char command[200];
    std::snprintf(command, sizeof command,
        "echo '%.9f %.9f' | proj -V +proj=utm +zone=33 +datum=WGS84 | grep 'Parallel scale'", longitude, latitude);
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr)
        return false;
    const int n = std::fscanf(pipe, " Parallel scale (k) : %lf", k);
    pclose(pipe);
    return n == 1;
}

class CalcScaleWithAReceiver : public GnssFieldFixture { };

TEST_F(CalcScaleWithAReceiver, TheScaleComesFromTheReceiversPositionAndIsRecordedAtClose)
{
    CLTParamDlg* dialog = app->GetLTParamDlg();
    dialog->ShowModeless(1);
    dialog->Refresh();
    EXPECT_FALSE(dialog->GetToolButton(CLTParamDlg::IdCalcScale)->IsWindowEnabled());

    ConnectReceiver();
    ASSERT_TRUE(Send(Gga(kLatitude, kLongitude, 4, 9, 0.9, 100.0, 0.5)));
    dialog->Refresh();
    EXPECT_TRUE(dialog->GetToolButton(CLTParamDlg::IdCalcScale)->IsWindowEnabled());
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CLTParamDlg::IdCalcScale, BN_CLICKED), 0);

    // The elevation factor: (R + h) / R with R the ellipsoid's radius at the
    // latitude; the map projection factor: 1 / PROJ's scale.
    const double a = 6378137.0, f = 1.0 / 298.257223563, b = a * (1.0 - f);
    const double phi = kLatitude * 3.14159265358979323846 / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    const double radius = std::sqrt((std::pow(a * a * c, 2) + std::pow(b * b * s, 2)) / (std::pow(a * c, 2) + std::pow(b * s, 2)));
    const double elevationFactor = (radius + 100.0) / radius;
    double k = 0;
    ASSERT_TRUE(ProjUtm33Scale(kLatitude, kLongitude, &k));
    char expected[120];
    std::snprintf(expected, sizeof expected, "Elevation Scale Factor = %.7f Map Projection Scale Factor = %.7f",
        elevationFactor, 1.0 / k);
    EXPECT_STREQ(dialog->GetPendingNote(), expected);
    const double scale = app->GetJobSettings()->localization.scale;
    EXPECT_NEAR(scale, elevationFactor / k, 2e-8);

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    const std::vector<std::string> lines = Written();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string("--") + expected);
    // The scale is recorded so that the reopened project has the very factor.
    const std::string head = "HA,N 0.0000,E 0.0000,TH0.0000,TE0.0000,RT0.000000000,SC";
    ASSERT_EQ(lines[1].substr(0, head.size()), head);
    EXPECT_EQ(std::strtod(lines[1].c_str() + head.size(), nullptr), scale) << lines[1];
    EXPECT_EQ(lines[2].substr(0, 7), "VA,PV3,");
}

// At Linz on the Austrian grid counted from Ferro (EPSG:31252): the map
// projection factor is 1 / the scale of PROJ's own grid operation there.
// A grid off Greenwich and a receiver position on it.
struct OffGreenwich {
    const char* key;
    double latitude, longitude, height;
};

class CalcScaleOffGreenwich : public CalcScaleWithAReceiver, public ::testing::WithParamInterface<OffGreenwich> { };

// Grids off Greenwich: MGI (Ferro) at Linz, and ATF (Paris) / Nord de
// Guerre, whose base system counts in grads and which PROJ reaches from
// WGS84 by the ballpark only (the scale of another datum step's position
// was 2.2e-7 off). The scale is the elevation factor over the reference's.
TEST_P(CalcScaleOffGreenwich, TheScaleIsTheGridsOwn)
{
    const OffGreenwich& c = GetParam();
    app->SetHorizontalSystem(c.key);
    CLTParamDlg* dialog = app->GetLTParamDlg();
    dialog->ShowModeless(1);
    ConnectReceiver();
    ASSERT_TRUE(Send(Gga(c.latitude, c.longitude, 4, 9, 0.9, c.height, 0.5)));
    dialog->Refresh();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CLTParamDlg::IdCalcScale, BN_CLICKED), 0);

    const projfactors::Factors reference = projfactors::Reference(c.key).AtWgs84(c.longitude, c.latitude);
    ASSERT_TRUE(reference.ok);
    const double elevationFactor
        = app->GetGnssController()->GetConverter()->GetElevationScaleFactor(c.latitude, c.longitude, c.height);
    EXPECT_NEAR(app->GetJobSettings()->localization.scale, elevationFactor / reference.scale, 2e-8);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

INSTANTIATE_TEST_SUITE_P(FerroAndParis, CalcScaleOffGreenwich,
    ::testing::Values(OffGreenwich { "EPSG:31252", 48.30, 14.29, 300.0 }, OffGreenwich { "EPSG:27500", 48.245, 7.535, 200.0 }));

// The reference on Ferro gives what the same grid counted from Greenwich
// (EPSG:31255) gives in PROJ: 1.000062.
TEST_F(CalcScaleWithAReceiver, TheReferenceOnFerroIsTheSameGridsOnGreenwich)
{
    EXPECT_NEAR(projfactors::Reference("EPSG:31252").AtWgs84(14.29, 48.30).scale, 1.000062, 1e-6);
}

TEST_F(CalcScaleWithAReceiver, WhereNoScaleCanBeComputedItSaysWhyAndChangesNothing)
{
    // 0 N 105 E is a quarter of the earth away from zone 33's meridian: the
    // projection has no scale there.
    CLTParamDlg* dialog = app->GetLTParamDlg();
    dialog->ShowModeless(1);
    ConnectReceiver();
    ASSERT_TRUE(Send(Gga(0.0, 105.0, 4, 9, 0.9, 100.0, 0.5)));
    dialog->Refresh();
    const double scaleBefore = app->GetJobSettings()->localization.scale;
    const size_t boxesBefore = boxes.shown.size();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CLTParamDlg::IdCalcScale, BN_CLICKED), 0);

    ASSERT_EQ(boxes.shown.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.shown.back().caption, "GPS Local Transformation");
    EXPECT_NE(boxes.shown.back().text.find("The scale factors cannot be computed here"), std::string::npos);
    EXPECT_EQ(app->GetJobSettings()->localization.scale, scaleBefore);
    EXPECT_EQ(dialog->IsChanged(), 0);
    EXPECT_TRUE(dialog->GetPendingNote().IsEmpty());

    // Close records nothing, and the raw file replays whole.
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(Written().empty());
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 1));
    EXPECT_EQ(app->GetRawFile()->GetSkippedCount(), 0);
}

} // namespace kw_clt_param_dlg_gnss_test
using namespace kw_clt_param_dlg_gnss_test;
