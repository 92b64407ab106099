// The Parcels Manager and the parcel tool: the tree of collections and
// parcels, the current and selected parcel, showing and hiding, and turning
// a parcel's boundary into project points and a figure.
#include "FigureToolsFixture.h"

#include "model/CParcel.h"
#include "model/CParcels.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/tests/FullDisk.h"
#include "records/CParcelManagerDlg.h"
#include "records/CParcelToolbar.h"
#include "records/CRawFile.h"
#include "roads/CCoordGeom.h"

namespace kw_parcel_tools_test {

class ParcelToolsTest : public FigureToolsFixture {
protected:
    CParcels* AddCollection(const char* name, std::initializer_list<const char*> parcels)
    {
        auto* collection = new CParcels(&root);
        collection->SetName(name);
        for (const char* parcelName : parcels) {
            auto* parcel = new CParcel(collection);
            parcel->SetName(parcelName);
            collection->GetParcelMap().SetAt(parcelName, parcel);
        }
        root.SetAt(name, collection);
        return collection;
    }
    CParcel* ParcelOf(CParcels* collection, const char* name) { return collection->GetParcelMap().Find(name); }

    void OpenManager()
    {
        manager->SetParcelCollection(&root);
        manager->ShowModeless(1);
        UiPumpUntilIdle();
    }
    int Rows() { return manager->GetGrid().GetRowCount(); }
    std::string Name(int row) { return std::string(manager->GetGrid().GetItemText(row, 1)); }
    int Image(int row, int col) { return manager->GetGrid().GetItemImage(row, col); }
    bool ButtonsEnabled()
    {
        const bool coordinate = manager->GetCoordinateButton().IsWindowEnabled();
        EXPECT_EQ(coordinate, static_cast<bool>(manager->GetStakeoutButton().IsWindowEnabled()));
        return coordinate;
    }

    // A 20 by 10 lot with one rounded corner: a line, a curve about
    // (20,5) from (20,0)... given as north, east pairs.
    CCoordGeom* Boundary(CParcel* parcel)
    {
        auto* geometry = new CCoordGeom(parcel);
        geometry->AddLine(0, 0, 0, 20);
        geometry->AddCurve(0, 20, 5, 20, 10, 20);
        geometry->AddLine(10, 20, 10, 0);
        geometry->AddLine(10, 0, 0, 0);
        parcel->SetCoordGeom(geometry);
        return geometry;
    }

    CParcelsCollection root;
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        // Made once the application exists, as the main frame makes it.
        manager = std::make_unique<CParcelManagerDlg>(nullptr);
    }

    std::unique_ptr<CParcelManagerDlg> manager;
};

TEST_F(ParcelToolsTest, OneCollectionWithOneParcel)
{
    CParcels* lots = AddCollection("Lots", { "Lot 1" });
    OpenManager();
    // Expanded once, the sole parcel selected, the buttons still disabled.
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Name(0), "Lots");
    EXPECT_EQ(Image(0, 1), CParcelManagerDlg::ImageExpanded);
    EXPECT_EQ(Image(0, 0), CParcelManagerDlg::ImageOn);
    EXPECT_EQ(Name(1), "Lot 1");
    EXPECT_EQ(Image(1, 1), CParcelManagerDlg::ImageParcel);
    EXPECT_EQ(manager->GetSelectedParcel(), ParcelOf(lots, "Lot 1"));
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_EQ(std::string(manager->GetButton2()->GetWindowTextString()), "Close");
    EXPECT_TRUE(UiRenderWindowToPng(manager->GetSafeHwnd(), TestOutputPath("parcel_manager.png").c_str()));

    manager->OnGridClick(1, 1);
    EXPECT_TRUE(ButtonsEnabled());
    // Collapsing leaves nothing selected.
    manager->OnGridClick(0, 1);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(manager->GetSelectedParcel(), nullptr);
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_FALSE(lots->expanded);
    // Expanding again selects the sole parcel again.
    manager->OnGridClick(0, 1);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(manager->GetSelectedParcel(), ParcelOf(lots, "Lot 1"));
    EXPECT_TRUE(ButtonsEnabled());
    // A click outside the rows only drops the selection.
    manager->OnGridClick(7, 1);
    EXPECT_EQ(manager->GetSelectedParcel(), nullptr);
    manager->CloseModeless();
}

TEST_F(ParcelToolsTest, CurrentParcelAndCollectionVisibility)
{
    CParcels* lots = AddCollection("Lots", { "A", "B" });
    CParcels* roads = AddCollection("Roads", { "R" });
    lots->expanded = true;
    OpenManager();
    // Two collections: nothing is expanded by the manager itself.
    EXPECT_FALSE(roads->expanded);
    ASSERT_EQ(Rows(), 4);
    EXPECT_EQ(Name(1), "A");
    EXPECT_EQ(Name(2), "B");
    CParcel* a = ParcelOf(lots, "A");
    CParcel* b = ParcelOf(lots, "B");

    manager->OnGridClick(1, 0);
    EXPECT_EQ(manager->GetCurrentParcel(), a);
    EXPECT_TRUE(a->IsCurrent());
    EXPECT_EQ(Image(1, 0), CParcelManagerDlg::ImageOn);
    EXPECT_EQ(Image(2, 0), CParcelManagerDlg::ImageOff);
    manager->OnGridClick(2, 0);
    EXPECT_EQ(manager->GetCurrentParcel(), b);
    EXPECT_FALSE(a->IsCurrent());
    EXPECT_TRUE(b->IsCurrent());
    manager->OnGridClick(2, 0);
    EXPECT_EQ(manager->GetCurrentParcel(), nullptr);
    EXPECT_FALSE(b->IsCurrent());

    const int roadsRow = 3;
    EXPECT_EQ(Name(roadsRow), "Roads");
    manager->OnGridClick(roadsRow, 0);
    EXPECT_FALSE(roads->IsVisible());
    EXPECT_EQ(Image(roadsRow, 0), CParcelManagerDlg::ImageOff);
    manager->OnGridClick(roadsRow, 0);
    EXPECT_TRUE(roads->IsVisible());
    EXPECT_EQ(Image(roadsRow, 0), CParcelManagerDlg::ImageOn);

    // Row backgrounds alternate.
    EXPECT_EQ(manager->GetGrid().GetItemBkColour(0, 1), RGB(255, 255, 255));
    EXPECT_EQ(manager->GetGrid().GetItemBkColour(1, 1), RGB(245, 245, 255));

    // A parcel that goes away is forgotten at the next filling.
    manager->OnGridClick(1, 0);
    lots->GetParcelMap().RemoveKey("A");
    delete a;
    manager->FillList();
    EXPECT_EQ(manager->GetCurrentParcel(), nullptr);
    manager->CloseModeless();
}

TEST_F(ParcelToolsTest, CoordinateStoresTheBoundary)
{
    CParcels* lots = AddCollection("Lots", { "Lot 1" });
    CParcel* parcel = ParcelOf(lots, "Lot 1");
    Boundary(parcel);
    SetCurrentPointId("100");
    OpenManager();

    // No parcel selected: nothing happens, nothing is asked.
    manager->OnGridClick(7, 1);
    manager->OnCoordinate();
    EXPECT_TRUE(boxes.empty());

    // Points only: start, centre and end of each element, repeats skipped.
    manager->OnGridClick(1, 1);
    // Yes to points only, yes to ignoring the corner met again at the end.
    answers = { IDYES, IDYES };
    manager->OnCoordinate();
    EXPECT_EQ(boxCaptions.front(), "Coordinate Parcel Data");
    EXPECT_EQ(boxes.front(), "Coordinate Points Only?");
    EXPECT_EQ(figures->GetFigureCount(), 0);
    for (const char* id : { "100", "101", "102", "103", "104" })
        EXPECT_NE(points->FindPoint(id), nullptr) << id;
    EXPECT_EQ(points->FindPoint("105"), nullptr);
    CCgPoint* centre = points->FindPoint("102");
    EXPECT_NEAR(centre->GetX(), 20.0, 1e-9);
    EXPECT_NEAR(centre->GetY(), 5.0, 1e-9);
}

TEST_F(ParcelToolsTest, CoordinateBuildsAFinishedFigure)
{
    CParcels* lots = AddCollection("Lots", { "Lot 1" });
    CParcel* parcel = ParcelOf(lots, "Lot 1");
    Boundary(parcel);
    // A stale current ID: point 200 was stored after the ID was set.
    SetCurrentPointId("200");
    Point("200", -5, -5);
    app->SetCurrentDescription("FENCE");
    OpenManager();
    manager->OnGridClick(1, 1);
    // No to points only; the closing corner is the first point again.
    answers = { IDNO, IDYES };
    manager->OnCoordinate();
    ASSERT_EQ(figures->GetFigureCount(), 1);
    FigureRecord* figure = figures->GetFirstFigure();
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "201", "202", "203", "204", "205", "201" }));
    EXPECT_EQ(Types(figure), (std::vector<int> { 0, 0, 1, 0, 0, 0 }));
    EXPECT_EQ(figure->status, 1);
    EXPECT_EQ(figure->code, fence);
    // The point that held the stale ID is untouched.
    EXPECT_NEAR(points->FindPoint("200")->GetX(), -5.0, 1e-9);
}

// The boundary's points reach the raw file, all of them or none: with the
// disk full for their records none of them and no figure stay, and one
// message says why; with room again they are stored, and a project rebuilt
// from the raw file alone has them.
TEST_F(ParcelToolsTest, CoordinateRecordsItsPointsAllOrNothing)
{
    const CString rawPath(PathOf("JOB.raw").c_str());
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 0));
    CParcels* lots = AddCollection("Lots", { "Lot 1" });
    Boundary(ParcelOf(lots, "Lot 1"));
    SetCurrentPointId("100");
    OpenManager();
    manager->OnGridClick(1, 1);
    {
        FullDiskOnWrite full(1, "JOB.raw");
        answers = { IDNO, IDYES };
        manager->OnCoordinate();
        ASSERT_TRUE(full.Fired());
    }
    EXPECT_EQ(points->GetPointCount(), 0);
    EXPECT_EQ(figures->GetFigureCount(), 0);
    EXPECT_EQ(CurrentPointId(), "100");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Points 100 to 104 are not stored: the raw file ", 0), 0u) << boxes.back();

    boxes.clear();
    answers = { IDNO, IDYES };
    manager->OnCoordinate();
    ASSERT_EQ(figures->GetFigureCount(), 1);
    ASSERT_EQ(points->GetPointCount(), 5);
    CPointDatabase rebuilt;
    app->SetPointDatabase(&rebuilt);
    const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    app->SetPointDatabase(points.get());
    ASSERT_TRUE(processed);
    for (const char* id : { "100", "101", "102", "103", "104" }) {
        const CCgPoint* back = rebuilt.FindPoint(id);
        ASSERT_NE(back, nullptr) << id;
        EXPECT_NEAR(back->GetX(), points->FindPoint(id)->GetX(), 1e-4) << id;
        EXPECT_NEAR(back->GetY(), points->FindPoint(id)->GetY(), 1e-4) << id;
    }
}

TEST_F(ParcelToolsTest, ParcelToolShowsTheParcelAndCloses)
{
    CParcels* lots = AddCollection("Lots", { "Corner" });
    CParcel* parcel = ParcelOf(lots, "Corner");
    parcel->SetDesc("Corner parcel");
    parcel->SetOwner("City");
    CMainFrame* frame = app->GetMainFrame();
    CParcelToolbar* bar = frame->GetParcelToolbar();
    frame->ShowParcelToolbar(1, parcel);
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 20);
    EXPECT_EQ(std::string(bar->GetInfoText()), "Parcel:Corner parcel  OwnerCity");
    EXPECT_EQ(std::string(bar->GetDlgItem(CParcelToolbar::IDC_INFO)->GetWindowTextString()),
        "Parcel:Corner parcel  OwnerCity");
    EXPECT_EQ(std::string(bar->GetButton(CParcelToolbar::IDC_COORDINATE)->GetWindowTextString()), "Store");
    EXPECT_TRUE(UiRenderWindowToPng(bar->GetSafeHwnd(), TestOutputPath("parcel_tool_bar.png").c_str()));

    parcel->ClearOwner();
    bar->SetParcel(parcel);
    EXPECT_EQ(std::string(bar->GetInfoText()), "Parcel:Corner parcel");

    // Coordinate without a boundary asks and stores nothing; the tool stays.
    answers = { IDYES };
    bar->OnCoordinate();
    EXPECT_EQ(boxes.back(), "Coordinate Points Only?");
    EXPECT_EQ(frame->GetToolbarMode(), 20);

    // Stakeout only closes the tool.
    bar->OnStakeout();
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_EQ(figures->GetFigureCount(), 0);

    // The list closes the tool and opens the manager->
    frame->ShowParcelToolbar(1, parcel);
    bar->OnList();
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    ASSERT_NE(frame->GetParcelManager(), nullptr);
    EXPECT_TRUE(frame->GetParcelManager()->IsWindowVisible());
    EXPECT_EQ(frame->GetParcelManager()->GetSelectedParcel(), nullptr);
}

TEST_F(ParcelToolsTest, StakeoutInTheManagerDoesNothing)
{
    AddCollection("Lots", { "Lot 1" });
    OpenManager();
    manager->OnGridClick(1, 1);
    manager->OnStakeout();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(manager->IsWindowVisible());
    EXPECT_EQ(figures->GetFigureCount(), 0);
    manager->CloseModeless();
}

} // namespace kw_parcel_tools_test
using namespace kw_parcel_tools_test;

namespace kw_parcel_tools_test {

TEST_F(ParcelToolsTest, TheBoundaryIsDrawnInTheWorkArea)
{
    MakeMapView();
    CParcels* lots = AddCollection("Lots", { "Lot 1" });
    CParcel* parcel = ParcelOf(lots, "Lot 1");
    Boundary(parcel);
    app->GetMainFrame()->ShowParcelToolbar(1, parcel);
    // Three lines and the arc.
    EXPECT_EQ(CountInWorkarea("stakeline", "geometry"), 4);
    // Drawing again replaces what was there.
    app->GetMainFrame()->GetParcelToolbar()->DrawBoundary();
    EXPECT_EQ(CountInWorkarea("stakeline", "geometry"), 4);
    // It stays after the tool closes.
    app->GetMainFrame()->GetParcelToolbar()->OnCloseTool();
    EXPECT_EQ(CountInWorkarea("stakeline", "geometry"), 4);
}

} // namespace kw_parcel_tools_test
using namespace kw_parcel_tools_test;
