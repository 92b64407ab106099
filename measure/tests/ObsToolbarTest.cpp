// The observation status bar: its pages per layout and staking mode, paging
// and text size through its buttons, what a total-station reading and a
// GNSS solution put on the pages, the staking page, and the update message
// that carries many producer posts to one showing.
#include "MeasureTestSupport.h"

#include "gnss/CGnssData.h"
#include "measure/CObsToolbar.h"
#include "platform/base/PathUtil.h"
#include "shell/MainFrame.h"

#include <thread>

namespace kw_obs_toolbar_test {

// Sent as the slope distance of a reading that has angles only; the bar then leaves each distance
// and coordinate text empty.
constexpr double kObsNone = -99999999.0;

// Tests feed the bar through ShowObservation, ShowGnssSolution and SetStakePage, then look in two
// places. Labels and Values read the page tables, which are already up to date when those calls
// return. Shown and the controls follow only once the posted update message has been handled, so a
// test has to call UiPumpUntilIdle before it reads them.
class ObsToolbarTest : public MeasureFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the folder and app used below belong to the
        // base fixture.
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        frame = std::make_unique<BarFrame>(app.get(), 480, 300);
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        // The frame was built on app's raw pointer, so it has to go before the base fixture tears
        // down.
        frame.reset();
        MeasureFixture::TearDown();
    }
    CObsToolbar* Bar() { return app->GetMainFrame()->GetObsToolbar(); }
    // Needed by tests that click buttons or read the controls; tests that read only the page
    // tables leave it out.
    void SwitchOn()
    {
        app->GetMainFrame()->ShowObsToolbar(1);
        Bar()->ShowWindow(SW_SHOW);
        UiPumpUntilIdle();
    }
    void Click(UINT id)
    {
        CWnd* button = Bar()->GetDlgItem(id);
        // ASSERT returns from this helper only. With a missing button the failure is recorded, but
        // the calling test runs on.
        ASSERT_NE(button, nullptr) << id;
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    bool Enabled(UINT id) { return Bar()->GetDlgItem(id)->IsWindowEnabled() != 0; }
    // Reads any page, not just the current one. A page outside the layout gives three empty texts,
    // which the staking test relies on.
    std::vector<std::string> Labels(int page)
    {
        return { Text(Bar()->GetPageLabel(page, 0)), Text(Bar()->GetPageLabel(page, 1)),
            Text(Bar()->GetPageLabel(page, 2)) };
    }
    std::vector<std::string> Values(int page)
    {
        return { Text(Bar()->GetPageValue(page, 0)), Text(Bar()->GetPageValue(page, 1)),
            Text(Bar()->GetPageValue(page, 2)) };
    }
    // Texts of the controls for the current page. They lag behind Values until the message queue
    // has been pumped.
    std::vector<std::string> Shown()
    {
        return { Text(Bar()->GetShownValue(0)), Text(Bar()->GetShownValue(1)), Text(Bar()->GetShownValue(2)) };
    }
    static std::string Text(const CString& text) { return std::string(text); }
    // Expected texts go through the app's own unit settings, so a test checks which value and
    // format the bar picks and does not depend on the units in force.
    std::string Angle(double degrees) { return Text(app->GetUnitsSettings()->FormatAngle(degrees, 0, 6, 0, -1)); }
    std::string Distance(double value) { return Text(app->GetUnitsSettings()->FormatDistance(value, 0, 0, 0, -1)); }
    std::vector<std::string> Coordinates(double north, double east, double elevation)
    {
        // Works on a copy, because SetCoordinate stores the point in the settings object. Writing
        // to the shared one would upset the test that checks a reading leaves it alone.
        CUnitsSettings units = *app->GetUnitsSettings();
        units.SetCoordinate(north, east, elevation);
        return { Text(units.FormatCoordinate(0, 0, 0, -1)), Text(units.FormatCoordinate(1, 0, 0, -1)),
            Text(units.FormatCoordinate(2, 0, 0, -1)) };
    }
    // The type decides what the pages show: with 32768 the tests expect the values set here, with
    // 2 they expect "Invalid", "Position" on pages 0 to 3, although the position is filled in just
    // the same.
    static void Solution(CGnssData& data, int type)
    {
        CGnssSolution* s = data.GetSolution();
        s->Type = type;
        s->Latitude = 52.5;
        s->Longitude = 13.25;
        s->Height = 80.0;
        // The three sigmas differ so that a mix-up shows in the text. SD H is expected as 0.034,
        // the larger of the two horizontal ones, and SD V as 0.056.
        s->SigmaLatitude = 0.012;
        s->SigmaLongitude = 0.034;
        s->SigmaHeight = 0.056;
        s->Speed = 1.5;
        s->Course = 90.0;
        s->Time.Set(2026, 12, 15, 9, 5, 7);
        data.GetSatList()->Pdop = 1.456;
    }
    std::unique_ptr<BarFrame> frame;
};

TEST_F(ObsToolbarTest, EachLayoutHasItsPagesAndLabels)
{
    const CUnitsSettings* units = app->GetUnitsSettings();
    // Axis names are asked from the settings and not written out, so the test holds for whatever
    // axis labels are in force.
    const std::vector<std::string> axes { Text(units->GetAxisLabel(0, 2, 0, -1)),
        Text(units->GetAxisLabel(1, 2, 0, -1)), Text(units->GetAxisLabel(2, 2, 0, -1)) };
    const std::vector<std::string> empty { "", "", "" };
    const std::vector<std::string> ts0 { "HA", "ZA", "SD" }, ts1 { "HA", "HD", "VD" };
    const std::vector<std::string> g0 { "Lat", "Lon", "h" }, g2 { "SD H", "SD V", "PDOP" },
        g3 { "SOG", "COG", "Time" };
    // The staking layouts 2 and 4 are layouts 1 and 3 with one more page at the end. That page has
    // empty labels until SetStakePage fills it.
    const struct {
        int layout;
        int pages;
        std::vector<std::vector<std::string>> labels;
    } cases[] = {
        { 1, 3, { ts0, ts1, axes } },
        { 3, 4, { g0, axes, g2, g3 } },
        { 2, 4, { ts0, ts1, axes, empty } },
        { 4, 5, { g0, axes, g2, g3, empty } },
    };
    EXPECT_EQ(Bar()->GetLayout(), 0);
    EXPECT_EQ(Bar()->GetPageCount(), 0);
    for (const auto& c : cases) {
        Bar()->SetLayout(c.layout);
        EXPECT_EQ(Bar()->GetLayout(), c.layout);
        // A wrong page count stops the test here, before the loop asks for pages the bar does not
        // have.
        ASSERT_EQ(Bar()->GetPageCount(), c.pages) << c.layout;
        for (int page = 0; page < c.pages; ++page)
            EXPECT_EQ(Labels(page), c.labels[static_cast<size_t>(page)]) << c.layout << " page " << page;
    }
    // Numbers outside 1 to 4 are ignored.
    for (int layout : { 0, 5, -1 }) {
        // The table above ended with layout 4, so an ignored call must leave layout 4 with its 5
        // pages.
        Bar()->SetLayout(layout);
        EXPECT_EQ(Bar()->GetLayout(), 4);
        EXPECT_EQ(Bar()->GetPageCount(), 5);
    }
}

TEST_F(ObsToolbarTest, PageButtonWrapsAndDoesNothingWithoutALayout)
{
    SwitchOn();
    // No layout: the page stays 0 and nothing is shown.
    Click(CObsToolbar::IdPage);
    EXPECT_EQ(Bar()->GetCurrentPage(), 0);
    EXPECT_EQ(Text(Bar()->GetShownLabel(0)), "");

    // The first reading takes the bar from layout 0 to layout 1 and shows page 0, with no call to
    // SetLayout.
    Bar()->ShowObservation(10.0, 90.0, 5.0, 1.5, 10.0, 90.0, 5.0, 1.5);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(Bar()->GetShownLabel(0)), "HA");
    // Layout 1 has three pages, so three clicks go 0, 1, 2 and back to 0.
    for (int expected : { 1, 2, 0 }) {
        Click(CObsToolbar::IdPage);
        EXPECT_EQ(Bar()->GetCurrentPage(), expected);
    }
    Click(CObsToolbar::IdPage);
    EXPECT_EQ(Text(Bar()->GetShownLabel(1)), "HD");
    // A page outside the layout is not shown.
    Bar()->ShowPage(3);
    EXPECT_EQ(Text(Bar()->GetShownLabel(1)), "HD");

    // From the last GNSS page a total-station reading starts again at page
    // 0 (the old page 3 does not exist in its layout).
    CGnssData fix;
    // Type 2 is enough here: an invalid solution still switches to the GNSS layout and its labels,
    // and only labels are compared.
    Solution(fix, 2);
    Bar()->ShowGnssSolution(&fix);
    UiPumpUntilIdle();
    // With four pages, three clicks reach page 3 from any start. The limit of 4 ends the loop if
    // paging gets stuck, so the test fails and does not hang.
    for (int i = 0; i < 4 && Bar()->GetCurrentPage() != 3; ++i)
        Click(CObsToolbar::IdPage);
    EXPECT_EQ(Text(Bar()->GetShownLabel(0)), "SOG");
    Bar()->ShowObservation(10.0, 90.0, 5.0, 1.5, 10.0, 90.0, 5.0, 1.5);
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetCurrentPage(), 0);
    EXPECT_EQ(Text(Bar()->GetShownLabel(0)), "HA");
}

TEST_F(ObsToolbarTest, TextSizeIsHeldBetweenNineAndEighteenAndSaved)
{
    // A stored 30 is shown as 18 and written back as 18.
    app->SetObservationFontSize(30);
    // Showing the bar is what takes up the stored size and limits it, so the 30 has to be set
    // before this call.
    SwitchOn();
    EXPECT_EQ(Bar()->GetFontSize(), 18);
    EXPECT_EQ(app->GetObservationFontSize(), 18);
    std::string settings;
    // The limited size must already be in the settings file at this point, not only in memory.
    ASSERT_TRUE(ReadWholeFile(app->GetSettingsFilePath(), settings));
    EXPECT_NE(settings.find("ObservationFontSize=18"), std::string::npos);
    EXPECT_EQ(Bar()->GetLabelControl(0)->GetFontHeight(), 18);
    // At either end of the range the button that would lead out of it is disabled: Larger at 18,
    // and Smaller at 9 further down.
    EXPECT_FALSE(Enabled(CObsToolbar::IdLarger));
    EXPECT_TRUE(Enabled(CObsToolbar::IdSmaller));
    // The bar is as high as three rows of its text.
    CRect bar;
    Bar()->GetWindowRect(&bar);
    const int textHeight = Bar()->GetLabelControl(0)->GetTextExtent("X").cy;
    // Each row is the text height plus 2, with 4 more for the whole bar: text 20 pixels high gives
    // 3 * 22 + 4 = 70.
    EXPECT_EQ(bar.Height(), 3 * (textHeight + 2) + 4);

    Click(CObsToolbar::IdSmaller);
    EXPECT_EQ(Bar()->GetFontSize(), 17);
    EXPECT_TRUE(Enabled(CObsToolbar::IdLarger));
    Bar()->GetWindowRect(&bar);
    // textHeight is still the one measured at size 18, so at 17 the bar has to be lower than that
    // result.
    EXPECT_LT(bar.Height(), 3 * (textHeight + 2) + 4);

    app->SetObservationFontSize(9);
    // The bar is already on; showing it again must still pick up the newly stored size.
    app->GetMainFrame()->ShowObsToolbar(1);
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetFontSize(), 9);
    EXPECT_FALSE(Enabled(CObsToolbar::IdSmaller));
    Click(CObsToolbar::IdLarger);
    EXPECT_EQ(Bar()->GetFontSize(), 10);
    EXPECT_EQ(app->GetObservationFontSize(), 10);
}

TEST_F(ObsToolbarTest, AReadingFillsAnglesDistancesAndThePointWithoutTouchingTheSharedCoordinate)
{
    SetUpStation(1.5);
    instrument->SetObservation(2.0, 1);
    instrument->SetTargetHeightMode(1);
    // Marker values. The bar needs a coordinate to format page 2, and the check on north 1.0 below
    // shows it did not go through the shared one.
    app->GetUnitsSettings()->SetCoordinate(1.0, 2.0, 3.0);

    // Due east, level, 10 m, from point 1 (N 5000 E 1000 EL 100).
    Bar()->ShowObservation(90.0, 90.0, 10.0, 2.0, 90.0, 90.0, 10.0, 2.0);
    EXPECT_EQ(Bar()->GetLayout(), 1);
    EXPECT_EQ(Values(0), (std::vector<std::string> { Angle(90.0), Angle(90.0), Distance(10.0) }));
    // VD is expected as the cosine product and not as plain 0. In doubles cos(pi/2) * 10 is about
    // 6e-16, and it has to pass through the same formatting.
    EXPECT_EQ(Values(1), (std::vector<std::string> { Angle(90.0), Distance(10.0), Distance(std::cos(M_PI / 2) * 10.0) }));
    // East is 1000 + 10. The elevation is the station's 100 plus instrument height 1.5 less target
    // height 2.0, which gives 99.5.
    EXPECT_EQ(Values(2), Coordinates(5000.0, 1010.0, 100.0 + 1.5 - 2.0));
    EXPECT_DOUBLE_EQ(app->GetUnitsSettings()->GetCoordinateNorth(), 1.0);

    // 60 degrees zenith: HD = sin, VD = cos of it.
    Bar()->ShowObservation(0.0, 60.0, 20.0, 2.0, 0.0, 60.0, 20.0, 2.0);
    // With 20 m of slope this is 17.321 for HD and 10.000 for VD.
    EXPECT_EQ(Values(1)[1], Distance(std::sin(M_PI / 3) * 20.0));
    EXPECT_EQ(Values(1)[2], Distance(std::cos(M_PI / 3) * 20.0));
    // The same sight on face 2 (zenith 300, circle turned by 180): the same
    // distances and the same point.
    Bar()->ShowObservation(0.0, 60.0, 20.0, 2.0, 0.0, 60.0, 20.0, 2.0);
    const std::vector<std::string> faceOnePoint = Values(2);
    // sin 300 is -0.866, so a plain product would give HD = -17.321; it has to stay positive. cos
    // 300 is 0.5, so VD is 10 on both faces. The circle reading of 180 must lead to the same point
    // as 0 did on face 1.
    Bar()->ShowObservation(180.0, 300.0, 20.0, 2.0, 180.0, 300.0, 20.0, 2.0);
    EXPECT_EQ(Values(1)[1], Distance(std::sin(M_PI / 3) * 20.0));
    EXPECT_EQ(Values(1)[2], Distance(std::cos(M_PI / 3) * 20.0));
    EXPECT_EQ(Values(2), faceOnePoint);

    // A reading without a distance: the angles move, every distance and
    // coordinate text is empty.
    Bar()->ShowObservation(45.0, 91.0, kObsNone, 2.0, 45.0, 91.0, kObsNone, 2.0);
    EXPECT_EQ(Values(0), (std::vector<std::string> { Angle(45.0), Angle(91.0), "" }));
    EXPECT_EQ(Values(1), (std::vector<std::string> { Angle(45.0), "", "" }));
    EXPECT_EQ(Values(2), (std::vector<std::string> { "", "", "" }));

    // Without a complete setup the distances stay but the point does not.
    setup->GetCurrentSetup()->Clear();
    Bar()->ShowObservation(90.0, 90.0, 10.0, 2.0, 90.0, 90.0, 10.0, 2.0);
    EXPECT_EQ(Values(0)[2], Distance(10.0));
    EXPECT_EQ(Values(2), (std::vector<std::string> { "", "", "" }));
}

// A position a hair south and west of zero, a height a hair below it and a
// PDOP that shows zero: on the equator and the prime meridian, no sign.
TEST_F(ObsToolbarTest, GnssValuesThatShowZeroCarryNoSign)
{
    CGnssData fix;
    Solution(fix, 32768);
    // -1e-11 degrees is about -0.00000004 seconds, which rounds to zero at five decimals. The
    // hemisphere letter must follow the rounded text, giving N and E and not S and W.
    fix.GetSolution()->Latitude = -1e-11;
    fix.GetSolution()->Longitude = -1e-11;
    fix.GetSolution()->Height = -0.0004;
    fix.GetSatList()->Pdop = -0.004;
    Bar()->ShowGnssSolution(&fix);
    const std::vector<std::string> position = Values(0);
    ASSERT_EQ(position.size(), 3u);
    // The literal is split after the degree sign because a hex escape takes in every hex digit
    // that follows: "\xB000" would be read as one character code.
    EXPECT_EQ(position[0],
        "N0\xB0"
        "00'00.00000\"");
    EXPECT_EQ(position[1],
        "E0\xB0"
        "00'00.00000\"");
    // Only the start is compared, since a unit may follow the number; a minus sign in front would
    // fail the check.
    EXPECT_EQ(position[2].rfind("0.000", 0), 0u) << position[2];
    EXPECT_EQ(Values(2).back(), "0.00");
}

TEST_F(ObsToolbarTest, GnssPagesAndASolutionOfTypeNoneOnEveryPage)
{
    CGnssData fix;
    Solution(fix, 32768);
    Bar()->ShowGnssSolution(&fix);
    EXPECT_EQ(Bar()->GetLayout(), 3);
    const CUnitsSettings* units = app->GetUnitsSettings();
    EXPECT_EQ(Values(0), (std::vector<std::string> { Text(units->FormatAngle(52.5, 0, 6, 9, -1)),
                             Text(units->FormatAngle(13.25, 0, 6, 10, -1)),
                             Text(units->FormatDistance(80.0, 0, 1, 0, -1)) }));
    // No coordinate system is open here: the conversion answers 4.
    EXPECT_EQ(Values(1), (std::vector<std::string> { "Invalid", "Coordinate", "System" }));
    EXPECT_EQ(Values(2), (std::vector<std::string> { Text(units->FormatDistance(0.034, 0, 1, 0, -1)),
                             Text(units->FormatDistance(0.056, 0, 1, 0, -1)), "1.46" }));
    // The line feed after the time is part of the text the bar stores, so it has to be in the
    // expected value as well.
    EXPECT_EQ(Values(3), (std::vector<std::string> { Text(units->FormatDistance(1.5, 0, 1, 0, -1)) + "/s",
                             Text(units->FormatAngle(90.0, 1, 6, 6, 0)), "UTC: 09:05:07\n" }));

    CGnssData none;
    Solution(none, 2);
    Bar()->ShowGnssSolution(&none);
    // Page 1 says "Invalid", "Position" too and not "Invalid", "Coordinate", "System": the
    // solution type is judged ahead of the coordinate conversion.
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ(Values(page), (std::vector<std::string> { "Invalid", "Position", "" })) << page;
}

TEST_F(ObsToolbarTest, ALayoutChangeKeepsTheOldValuesUntilTheFirstReading)
{
    CGnssData fix;
    Solution(fix, 2);
    Bar()->ShowGnssSolution(&fix);
    // SetLayout replaces the labels at once but leaves the value texts alone, so the GNSS texts
    // stand under total-station labels until a reading arrives.
    Bar()->SetLayout(1);
    EXPECT_EQ(Labels(0), (std::vector<std::string> { "HA", "ZA", "SD" }));
    EXPECT_EQ(Values(0), (std::vector<std::string> { "Invalid", "Position", "" }));
    EXPECT_EQ(Bar()->GetPostCount(), 1);
}

TEST_F(ObsToolbarTest, StakingAddsItsPageAndGivesTheBarBack)
{
    SwitchOn();
    // The bar is switched off before staking, so that staking has to turn it on and, at the end,
    // put it back to off.
    app->GetMainFrame()->ShowObsToolbar(0);
    UiPumpUntilIdle();
    Bar()->ShowObservation(10.0, 90.0, 5.0, 1.5, 10.0, 90.0, 5.0, 1.5);

    // Outside staking the staking page is ignored.
    const int posts = Bar()->GetPostCount();
    Bar()->SetStakePage(0, "dN", "dE", "Cut", "1.000", "2.000", "0.500", 0x8000, 255, 0, 1);
    EXPECT_EQ(Bar()->GetPostCount(), posts);
    EXPECT_EQ(Bar()->GetPageCount(), 3);
    EXPECT_EQ(Labels(3), (std::vector<std::string> { "", "", "" }));

    // Layout 1 becomes its staking partner 2, and the bar turns to the added last page, number 3.
    Bar()->SetStakeMode(1);
    UiPumpUntilIdle();
    EXPECT_EQ(app->GetMainFrame()->IsObsToolbarShown(), 1);
    EXPECT_EQ(Bar()->GetLayout(), 2);
    EXPECT_EQ(Bar()->GetCurrentPage(), 3);
    Bar()->SetStakePage(0, "dN", "dE", "Cut", "1.000", "2.000", "0.500", 0x8000, 255, 0, 1);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(Bar()->GetShownLabel(2)), "Cut");
    EXPECT_EQ(Shown(), (std::vector<std::string> { "1.000", "2.000", "0.500" }));
    // The numbers after the three values are text colours, one for each row.
    EXPECT_EQ(Bar()->GetValueControl(0)->GetTextColor(), 0x8000u);
    EXPECT_EQ(Bar()->GetValueControl(1)->GetTextColor(), 255u);
    // A reading while staking keeps the staking layout.
    Bar()->ShowObservation(11.0, 90.0, 5.0, 1.5, 11.0, 90.0, 5.0, 1.5);
    EXPECT_EQ(Bar()->GetLayout(), 2);

    // Leaving staking undoes all of it: the layout without the extra page, page 0, the bar's
    // earlier off state and black text.
    Bar()->SetStakeMode(0);
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetLayout(), 1);
    EXPECT_EQ(Bar()->GetCurrentPage(), 0);
    EXPECT_EQ(app->GetMainFrame()->IsObsToolbarShown(), 0);
    EXPECT_EQ(Text(Bar()->GetShownLabel(0)), "HA");
    EXPECT_EQ(Bar()->GetValueControl(0)->GetTextColor(), 0u);

    // GNSS staking shows page 4; an end without a start leaves the bar on.
    app->GetMainFrame()->ShowObsToolbar(1);
    CGnssData fix;
    Solution(fix, 2);
    Bar()->ShowGnssSolution(&fix);
    // The same step from a GNSS layout: 3 becomes 4, whose added page is number 4. Layout and page
    // change at once, without pumping.
    Bar()->SetStakeMode(1);
    EXPECT_EQ(Bar()->GetLayout(), 4);
    EXPECT_EQ(Bar()->GetCurrentPage(), 4);
    Bar()->SetStakePage(0, "a", "b", "c", "1", "2", "3", 0, 0, 0, 0);
    EXPECT_EQ(Labels(4), (std::vector<std::string> { "a", "b", "c" }));
    Bar()->SetStakeMode(0);
    // The first call has already given the bar back; this second one must find nothing to restore
    // and must not hide the bar.
    Bar()->SetStakeMode(0);
    EXPECT_EQ(Bar()->GetLayout(), 3);
    EXPECT_EQ(app->GetMainFrame()->IsObsToolbarShown(), 1);
}

TEST_F(ObsToolbarTest, PostsNotYetShownMergeIntoOneUpdateThatShowsTheLatest)
{
    SwitchOn();
    // Switching on may already have shown updates, so the test counts from here.
    const int shownBefore = Bar()->GetUpdatesShown();
    // Nothing is pumped in this loop, so the five posts wait together. Angle and distance both
    // carry i, which makes the last reading easy to tell.
    for (int i = 1; i <= 5; ++i)
        Bar()->ShowObservation(i, 90.0, i, 1.5, i, 90.0, i, 1.5);
    EXPECT_EQ(Bar()->GetUpdatesShown(), shownBefore);
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetUpdatesShown(), shownBefore + 1);
    EXPECT_EQ(Shown(), (std::vector<std::string> { Angle(5.0), Angle(90.0), Distance(5.0) }));
}

TEST_F(ObsToolbarTest, ControlsAreArrangedInThreeRowsBesideTheButtons)
{
    SwitchOn();
    Bar()->Invalidate();
    UiPumpUntilIdle();
    CRect client;
    Bar()->GetClientRect(&client);
    // The layout uses at most 400 pixels, however wide the bar is. At that limit the label column
    // is 0.2 * 400 = 80 pixels.
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int labelWidth = static_cast<int>(0.2 * width);
    // GetWindowRect answers in screen coordinates; the expected positions are relative to the bar.
    auto rect = [&](CWnd* control) {
        CRect r;
        control->GetWindowRect(&r);
        Bar()->ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(rect(Bar()->GetButton(CObsToolbar::IdLarger)), CRect(1, 1, 18, 18));
    EXPECT_EQ(rect(Bar()->GetButton(CObsToolbar::IdSmaller)), CRect(19, 1, 36, 18));
    EXPECT_EQ(rect(Bar()->GetButton(CObsToolbar::IdPage)), CRect(1, 19, 36, client.Height() - 1));
    const int rowHeight = client.Height() / 3;
    EXPECT_EQ(rect(Bar()->GetLabelControl(0)), CRect(37, 1, 37 + labelWidth, 1 + rowHeight));
    EXPECT_EQ(rect(Bar()->GetLabelControl(1)).top, 2 + rowHeight);
    EXPECT_EQ(rect(Bar()->GetValueControl(2)).left, 37 + labelWidth + 1);
    // At width 400 this is 400 - 35 - 80 - 4 = 281. The value starts at 37 + 80 + 1 = 118 and so
    // ends at 399.
    EXPECT_EQ(rect(Bar()->GetValueControl(2)).Width(), width - 35 - labelWidth - 4);
}

TEST_F(ObsToolbarTest, EachPageShowsTheLatestSolutionWhenItIsShown)
{
    // Solutions come faster than the bar shows them: whichever page the
    // user turns to shows the latest one, never an earlier one, and a
    // total-station reading in between keeps its own values.
    SwitchOn();
    CGnssData fix;
    Solution(fix, 32768);
    Bar()->ShowGnssSolution(&fix);
    UiPumpUntilIdle();
    const CUnitsSettings* units = app->GetUnitsSettings();
    EXPECT_EQ(Shown()[0], Text(units->FormatAngle(52.5, 0, 6, 9, -1)));
    // Neither solution is pumped, so the one with second 8 must never appear on a page: the later
    // clicks look for 0.09, 09:05:09 and 52.59.
    for (int second : { 8, 9 }) {
        fix.GetSolution()->Latitude = 52.5 + second / 100.0;
        fix.GetSolution()->SigmaHeight = second / 100.0;
        fix.GetSolution()->Time.Set(2026, 12, 15, 9, 5, second);
        Bar()->ShowGnssSolution(&fix);
    }
    Click(CObsToolbar::IdPage);
    Click(CObsToolbar::IdPage);
    EXPECT_EQ(Shown()[1], Text(units->FormatDistance(0.09, 0, 1, 0, -1)));
    Click(CObsToolbar::IdPage);
    EXPECT_EQ(Shown()[2], "UTC: 09:05:09\n");
    Click(CObsToolbar::IdPage);
    EXPECT_EQ(Bar()->GetCurrentPage(), 0);
    EXPECT_EQ(Shown()[0], Text(units->FormatAngle(52.59, 0, 6, 9, -1)));

    Bar()->ShowGnssSolution(&fix);
    // Both posts wait for the same pump. The later call decides the layout, and the solution
    // before it must not leave its texts in the reading's page.
    Bar()->ShowObservation(10.0, 90.0, 5.0, 1.5, 10.0, 90.0, 5.0, 1.5);
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetLayout(), 1);
    EXPECT_EQ(Shown()[2], Distance(5.0));
    EXPECT_EQ(Values(0)[2], Distance(5.0));
    Bar()->ShowGnssSolution(&fix);
    UiPumpUntilIdle();
    EXPECT_EQ(Shown()[0], Text(units->FormatAngle(52.59, 0, 6, 9, -1)));
}

// The GNSS thread and the total-station status thread write the pages
// while the window thread shows them and pages: run under the sanitizer
// build (-DKW_TSAN=ON) this must report nothing. Each producer sends its
// solutions back to back, faster than the receivers' 20 Hz.
TEST_F(ObsToolbarTest, ProducerThreadsAndTheWindowThreadShareThePages)
{
    SetUpStation(1.5);
    SwitchOn();
    constexpr int kEach = 60;
    // Counts the producers still at work, so the window thread knows how long to keep pumping.
    std::atomic<int> running { 2 };
    std::thread gnss([&] {
        CGnssData fix;
        Solution(fix, 32768);
        for (int i = 0; i < kEach; ++i) {
            fix.GetSolution()->Latitude = 52.0 + i * 1e-6;
            // Every tenth solution has type 2, so the invalid texts alternate with real values
            // while the other thread writes.
            fix.GetSolution()->Type = i % 10 == 9 ? 2 : 32768;
            Bar()->ShowGnssSolution(&fix);
        }
        --running;
    });
    std::thread station([&] {
        for (int i = 0; i < kEach; ++i) {
            // One reading in four has no distance, so empty texts are written in the race as well.
            const double slope = i % 4 == 3 ? kObsNone : 10.0 + i;
            Bar()->ShowObservation(i, 90.0, slope, 1.5, i, 90.0, slope, 1.5);
        }
        --running;
    });
    int clicks = 0;
    while (running.load() > 0) {
        UiPumpUntilIdle();
        // Pages on every third pass, on the window thread, so the current page changes while both
        // producers write.
        if (++clicks % 3 == 0)
            Bar()->OnNextPage();
    }
    gnss.join();
    station.join();
    // Posts made after the loop's last pump are still waiting; without this the controls could be
    // behind the tables.
    UiPumpUntilIdle();

    // These counts go up with each producer call, whether or not its post was merged, so none of
    // the 60 calls may be lost.
    EXPECT_EQ(Bar()->GetShownCount(), kEach);
    EXPECT_EQ(Bar()->GetGnssShowCount(), kEach);
    EXPECT_GE(Bar()->GetUpdatesShown(), 1);
    // Merging lets several posts end in one update, so updates can be fewer than posts but not
    // more.
    EXPECT_LE(Bar()->GetUpdatesShown(), Bar()->GetPostCount());
    // Every post was shown or merged into a later one: the controls hold
    // the current page as the tables hold it now.
    const int page = Bar()->GetCurrentPage();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Text(Bar()->GetShownLabel(row)), Text(Bar()->GetPageLabel(page, row))) << row;
        EXPECT_EQ(Text(Bar()->GetShownValue(row)), Text(Bar()->GetPageValue(page, row))) << row;
    }
}

} // namespace kw_obs_toolbar_test
using namespace kw_obs_toolbar_test;
