// The Satellite Plot dialog: the plot's geometry, the list of a real
// receiver's satellites (a gpsd log replayed through the NMEA driver,
// checked against gpsd's own decoding), the view and GLONASS buttons.
#include "GnssInfoTestSupport.h"

#include "gnss/CNmeaReceiver.h"
#include "gnssui/CGPSDlgSkyPlot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kw_cgps_dlg_sky_plot_test {

TEST(SkyPlotGeometry, RadiusRingsAndSatellitePlaces)
{
    const CRect plot(0, 0, 200, 150);
    const int r = CGPSDlgSkyPlot::PlotRadius(plot);
    EXPECT_EQ(r, 60);
    EXPECT_EQ(CGPSDlgSkyPlot::PlotRadius(CRect(0, 0, 150, 200)), 60);
    EXPECT_EQ(CGPSDlgSkyPlot::RingRadius(r, 30), 40);
    EXPECT_EQ(CGPSDlgSkyPlot::RingRadius(r, 60), 20);
    EXPECT_EQ(CGPSDlgSkyPlot::RingRadius(r, 10), 53);
    const CPoint c = plot.CenterPoint();
    struct Case {
        int azimuth, elevation;
        CPoint at;
    } cases[] = {
        { 123, 90, c },
        { 90, 0, CPoint(c.x + 60, c.y) },
        { 180, 45, CPoint(c.x, c.y + 30) },
        { 0, 45, CPoint(c.x, c.y - 30) },
        { 270, 0, CPoint(c.x - 60, c.y) },
        // 45 degrees: 60 x 60 / 90 = 40, 40 x sin 45 = 28.28 -> 28.
        { 45, 30, CPoint(c.x + 28, c.y - 28) },
        { 90, -10, CPoint(c.x + 66, c.y) },
        // Garbled elevations from a receiver line: the horizon's far side at
        // most, never an overflow.
        { 90, -2147483647 - 1, CPoint(c.x + 120, c.y) },
        { 90, 2147483647, c },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.azimuth << "/" << k.elevation);
        const CPoint p = CGPSDlgSkyPlot::SatellitePosition(c, r, k.azimuth, k.elevation);
        EXPECT_EQ(p.x, k.at.x);
        EXPECT_EQ(p.y, k.at.y);
    }
}

class SkyPlotTest : public GnssInfoTest {
protected:
    void Run(const std::function<void(CGPSDlgSkyPlot&)>& step) { RunInside<CGPSDlgSkyPlot>(Nothing, step); }
};

// The plot drawn into a 200 by 150 picture: the white horizon with its
// black rim, the red dotted mask ring of 53 pixels for 10 degrees, a used
// satellite filled black, one not used white with a black rim.
TEST_F(SkyPlotTest, DrawsHorizonMaskAndSatellites)
{
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    CBitmap picture;
    CClientDC display(nullptr);
    ASSERT_TRUE(picture.CreateCompatibleBitmap(&display, 200, 150));
    CBitmap* old = screen.SelectObject(&picture);
    screen.FillSolidRect(0, 0, 200, 150, RGB(0, 0, 255));
    CGnssSatList satellites;
    CGnssSatellite used;
    used.Prn = 5;
    used.Azimuth = 90;
    used.Elevation = 45;
    used.Used = 1;
    satellites.Add(used);
    CGnssSatellite free = used;
    free.Prn = 7;
    free.Azimuth = 270;
    free.Used = 0;
    satellites.Add(free);
    CFont font;
    CGPSDlgSkyPlot::DrawPlot(&screen, CRect(0, 0, 200, 150), satellites, 10, font);
    const CPoint c(100, 75);
    EXPECT_EQ(screen.GetPixel(c.x + 10, c.y + 50), RGB(255, 255, 255)); // inside the horizon
    EXPECT_EQ(screen.GetPixel(5, 5), RGB(0, 0, 255)); // outside it
    EXPECT_EQ(screen.GetPixel(c.x + 30, c.y), RGB(0, 0, 0)); // the used satellite
    EXPECT_EQ(screen.GetPixel(c.x - 30, c.y + 1), RGB(255, 255, 255)); // inside the free one
    int red = 0;
    for (int dx = -20; dx <= 20; ++dx) {
        const int x = c.x + dx;
        const double y = c.y - std::sqrt(53.0 * 53.0 - dx * dx);
        for (int dy = -1; dy <= 1; ++dy) {
            const COLORREF p = screen.GetPixel(x, static_cast<int>(y) + dy);
            if (GetRValue(p) > 200 && GetGValue(p) < 80 && GetBValue(p) < 80)
                ++red;
        }
    }
    EXPECT_GT(red, 5);
    screen.SelectObject(old);
}

// Replays a GPS receiver's log (gpsd's bu353s4 test log) through the NMEA
// driver; the list shows gpsd's decoding of the last sky view, sorted by
// number.
TEST_F(SkyPlotTest, ListsTheSatellitesOfARealReceiverLogAsGpsdDecodesThem)
{
    auto driver = std::make_unique<CNmeaReceiver>(store);
    CNmeaReceiver* nmea = driver.get();
    ASSERT_EQ(app->GetGnssController()->AttachReceiver(std::move(driver)), 1);
    std::ifstream log(std::string(KW_TESTDATA) + "/gnss/bu353s4.log");
    std::string line;
    while (std::getline(log, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty() && line[0] == '$')
            nmea->ParseMessage(line.c_str(), static_cast<int>(line.size()));
    }
    // gpsd's last SKY report.
    std::ifstream chk(std::string(KW_TESTDATA) + "/gnss/bu353s4.log.chk");
    std::string sky;
    while (std::getline(chk, line))
        if (line.find("\"class\":\"SKY\"") != std::string::npos)
            sky = line;
    struct Sat {
        int prn, el, az;
        double ss;
        bool used;
    };
    std::vector<Sat> expected;
    const std::regex one(R"(\{"PRN":(\d+),"el":([-\d.]+),"az":([\d.]+),"ss":([\d.]+),"used":(true|false))");
    for (auto it = std::sregex_iterator(sky.begin(), sky.end(), one); it != std::sregex_iterator(); ++it)
        expected.push_back({ std::stoi((*it)[1]), static_cast<int>(std::stod((*it)[2])),
            static_cast<int>(std::stod((*it)[3])), std::stod((*it)[4]), (*it)[5] == "true" });
    ASSERT_EQ(expected.size(), 12u);
    std::sort(expected.begin(), expected.end(), [](const Sat& a, const Sat& b) { return a.prn < b.prn; });

    Run([&](CGPSDlgSkyPlot& d) {
        EXPECT_EQ(d.GetView(), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_EQ(d.GetView(), 1);
        CGridCtrl& g = d.GetGrid();
        ASSERT_EQ(g.GetRowCount(), 13);
        EXPECT_EQ(std::string(g.GetItemText(0, 0)), "PRN");
        for (size_t i = 0; i < expected.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            SCOPED_TRACE(expected[i].prn);
            EXPECT_EQ(std::string(g.GetItemText(row, 0)), std::to_string(expected[i].prn));
            EXPECT_EQ(std::string(g.GetItemText(row, 1)), std::to_string(expected[i].az) + "\xB0");
            EXPECT_EQ(std::string(g.GetItemText(row, 2)), std::to_string(expected[i].el) + "\xB0");
            char snr[16];
            snprintf(snr, sizeof snr, "%.1f", expected[i].ss);
            EXPECT_EQ(std::string(g.GetItemText(row, 3)), snr);
            EXPECT_EQ(g.GetItemImage(row, 0),
                expected[i].used ? CGPSDlgSkyPlot::ImageUsed : CGPSDlgSkyPlot::ImageUnused);
        }
        UiPumpUntilIdle();
        UiRenderWindowToPng(d.GetSafeHwnd(), TestOutputPath("gnss_info_skylist_bu353s4.png").c_str());
        // Back to the plot: the same data; satellite 17 (72 degrees up, used)
        // stands black north-north-east... of azimuth 207: south-south-west.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(d.GetView(), 0);
        UiPumpUntilIdle();
        UiRenderWindowToPng(d.GetSafeHwnd(), TestOutputPath("gnss_info_skyplot_bu353s4.png").c_str());
        const CRect plot = d.GetPlotRect();
        const CPoint p = CGPSDlgSkyPlot::SatellitePosition(
            plot.CenterPoint(), CGPSDlgSkyPlot::PlotRadius(plot), 207, 72);
        EXPECT_EQ(UiRenderedPixel(d.GetSafeHwnd(), p.x, p.y), RGB(0, 0, 0));
    });
}

// A receiver that sends one GSV group per system (a Furuno GT-88's log),
// opened between an epoch's first group and its last: the list holds every
// system's satellites, the first group's of this epoch and the others' of
// the epoch before (it once held GPS's alone). The expected rows are read
// off the first epoch's GSVs.
TEST_F(SkyPlotTest, OpenedBetweenAnEpochsGroupsTheListHoldsEverySystem)
{
    auto driver = std::make_unique<CNmeaReceiver>(store);
    CNmeaReceiver* nmea = driver.get();
    ASSERT_EQ(app->GetGnssController()->AttachReceiver(std::move(driver)), 1);
    std::ifstream log(std::string(KW_TESTDATA) + "/gnss/satellites-furuno-gt88.log");
    std::string line;
    std::vector<std::pair<std::string, int>> sky; // talker, number
    int gpsGroups = 0;
    while (std::getline(log, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty() || line[0] != '$')
            continue;
        nmea->ParseMessage(line.c_str(), static_cast<int>(line.size()));
        // The second epoch's GPS group (one message) ends the replay.
        if (line.rfind("$GPGSV,1,1,", 0) == 0 && ++gpsGroups == 2)
            break;
        if (gpsGroups == 1 && line.compare(3, 4, "GSV,") == 0) {
            std::vector<std::string> f;
            std::stringstream fields(line.substr(0, line.find('*')));
            for (std::string field; std::getline(fields, field, ',');)
                f.push_back(field);
            for (size_t i = 4; i + 2 < f.size(); i += 4)
                if (!f[i].empty() && !f[i + 1].empty() && !f[i + 2].empty())
                    sky.emplace_back(line.substr(1, 2), std::stoi(f[i]));
        }
    }
    ASSERT_EQ(gpsGroups, 2);
    std::sort(sky.begin(), sky.end(),
        [](const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) { return a.second < b.second; });
    Run([&](CGPSDlgSkyPlot& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_EQ(d.GetView(), 1);
        CGridCtrl& g = d.GetGrid();
        ASSERT_EQ(g.GetRowCount(), static_cast<int>(sky.size()) + 1);
        for (size_t i = 0; i < sky.size(); ++i)
            EXPECT_EQ(std::string(g.GetItemText(static_cast<int>(i) + 1, 0)), std::to_string(sky[i].second))
                << sky[i].first;
    });
}

TEST_F(SkyPlotTest, GlonassButtonOnlyForGlonassReceiversAndTogglesAtOnce)
{
    InfoReceiver* receiver = ConnectInfo();
    receiver->glonassEnabled = 0;
    int layout = 0;
    Run([&](CGPSDlgSkyPlot& d) { layout = d.GetButtonLayout(); });
    EXPECT_EQ(layout, 1);

    receiver->glonassEnabled = 1;
    std::string before, after;
    Run([&](CGPSDlgSkyPlot& d) {
        layout = d.GetButtonLayout();
        before = Text(*d.GetButton3());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CXGDialog::IdButton3, BN_CLICKED), 0);
        after = Text(*d.GetButton3());
    });
    EXPECT_EQ(layout, 3);
    EXPECT_EQ(before, "Disable Glonass");
    EXPECT_EQ(after, "Enable Glonass");
    EXPECT_EQ(receiver->IsGlonassOn(), 0);
    SettleQueries();
    // Opening told the receiver; closing gave it back its normal output.
    EXPECT_EQ(receiver->skyPlotOpens.load(), 2);
    EXPECT_EQ(receiver->outputStarts.load(), 2);
}

TEST_F(SkyPlotTest, WithoutSatellitesOrReceiverNothingBreaks)
{
    Run([&](CGPSDlgSkyPlot& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(d.GetGrid().GetRowCount(), 1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CXGDialog::IdButton3, BN_CLICKED), 0);
        UiAdvanceClock(5000);
        UiPumpUntilIdle();
    });
    InfoReceiver* receiver = ConnectInfo();
    receiver->Hold(); // a receiver that has not answered yet
    Run([&](CGPSDlgSkyPlot& d) {
        UiAdvanceClock(5000);
        UiPumpUntilIdle();
        EXPECT_EQ(d.GetGrid().GetRowCount(), 1);
    });
    // The dialog ran and closed without waiting for an answer.
    EXPECT_EQ(receiver->answered.load(), 0);
    receiver->Release();
    SettleQueries();
}

TEST_F(SkyPlotTest, RendersForEveryScreen)
{
    InfoReceiver* receiver = ConnectInfo();
    const int types[] = { 32768, 2048, 2 };
    const char* names[] = { "fixed", "float", "nosolution" };
    for (int i = 0; i < 3; ++i) {
        receiver->Feed([&](CGnssData& d) {
            d.GetSolution()->Type = types[i];
            d.GetSatList()->ClearEntries();
            const int sats[][4]
                = { { 3, 40, 70, 1 }, { 7, 200, 20, 1 }, { 12, 310, 5, 0 }, { 22, 120, 55, 1 } };
            for (int k = 0; k < (types[i] == 2 ? 2 : 4); ++k) {
                CGnssSatellite s;
                s.Prn = sats[k][0];
                s.Azimuth = sats[k][1];
                s.Elevation = sats[k][2];
                s.Used = types[i] == 2 ? 0 : sats[k][3];
                s.Snr = 30 + k;
                d.GetSatList()->Add(s);
            }
        });
        for (int view = 0; view < 2; ++view)
            RenderInside<CGPSDlgSkyPlot>(std::string(view == 0 ? "skyplot_" : "skylist_") + names[i], Nothing,
                [view](CGPSDlgSkyPlot& d) {
                    if (view == 1)
                        d.SetView(1);
                });
    }
}

} // namespace kw_cgps_dlg_sky_plot_test
using namespace kw_cgps_dlg_sky_plot_test;
