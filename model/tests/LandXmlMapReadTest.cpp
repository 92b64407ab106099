// What reading a LandXML file puts on the map and into the parcels: point
// markers inside their set's segment, parcels with their centres, boundaries
// and name labels, a click on a parcel's row that zooms to it, and a saved
// file that writes the parcels back.
#include "LandXmlTestSupport.h"

#include "mapview/tests/MapTestSupport.h"
#include "model/CLandXmlReader.h"
#include "model/CParcels.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "ui/ProgressWindow.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"

using namespace landxml_test;

namespace kw_land_xml_map_read_test {

class LandXmlMapReadTest : public LandXmlTest {
protected:
    CParcel* Parcel(const char* set, const char* name)
    {
        CParcels* parcels = theLandXmlDocument.GetParcelCollection()->Find(set);
        return parcels != nullptr ? parcels->GetParcelMap().Find(name) : nullptr;
    }
};

// What a window saw of the load's progress window when a message posted to
// it was dispatched by the progress window's message pump.
struct ProgressSeen {
    bool found = false;
    bool visible = false;
    std::string message;
    bool rendered = false;
};
ProgressSeen g_progressSeen;

LRESULT CALLBACK ProgressWatcherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 1) {
        const HWND progress = FindWindow(nullptr, "Loading LandXML");
        g_progressSeen.found = progress != nullptr;
        if (progress != nullptr) {
            g_progressSeen.visible = ::IsWindowVisible(progress) != 0;
            CWnd* line = CWnd::FromHandle(progress)->GetDlgItem(CProgressWindow::IdMessage);
            g_progressSeen.message = line != nullptr ? std::string(line->GetWindowTextString()) : "";
            g_progressSeen.rendered
                = UiRenderWindowToPng(progress, TestOutputPath("landxml_load_progress.png").c_str());
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace kw_land_xml_map_read_test
using namespace kw_land_xml_map_read_test;

TEST_F(LandXmlMapReadTest, TheLoadShowsItsProgress)
{
    UiUseHeadless(640, 480);
    WNDCLASS wc {};
    wc.lpfnWndProc = ProgressWatcherProc;
    wc.lpszClassName = "KwProgressWatcher";
    RegisterClass(&wc);
    const HWND watcher
        = CreateWindowEx(0, "KwProgressWatcher", "watcher", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(watcher, nullptr);
    // A file of many chunks, so that the bar steps while the points are
    // read (a hundredth of it is more than the first chunk).
    std::string xml = "<LandXML><CgPoints name=\"P\">";
    for (int i = 0; i < 40000; ++i)
        xml += "<CgPoint name=\"" + std::to_string(i) + "\">" + std::to_string(i) + " 2</CgPoint>";
    xml += "</CgPoints></LandXML>";
    g_progressSeen = ProgressSeen();
    ::PostMessage(watcher, WM_USER + 1, 0, 0);
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    EXPECT_TRUE(g_progressSeen.found);
    EXPECT_TRUE(g_progressSeen.visible);
    EXPECT_EQ(g_progressSeen.message, "CgPoint Data");
    EXPECT_TRUE(g_progressSeen.rendered);
    // The window is gone with the read.
    EXPECT_EQ(FindWindow(nullptr, "Loading LandXML"), nullptr);
    ::DestroyWindow(watcher);
}

TEST_F(LandXmlMapReadTest, PointsReadAreMarkedInTheirSetsSegment)
{
    const SceneKey openBefore = scene_show_open_segment();
    ASSERT_EQ(ReadText("<LandXML><CgPoints name=\"S\"><CgPoint name=\"1\">100 200 3</CgPoint>"
                       "<CgPoint name=\"2\">110 210</CgPoint><CgPoint name=\"3\" pntRef=\"1\"/>"
                       "</CgPoints></LandXML>"),
        1)
        << errorText;
    CCgPoints* set = theLandXmlDocument.GetCgPointsCollection()->Find("S");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsDisplayBuilt());
    ASSERT_NE(set->GetSegmentKey(), 0);
    // The set's segment lies in the point set collection's and holds one
    // marker for each point with a place of its own.
    EXPECT_EQ(countMarkers(set->GetSegmentKey()), 2);
    for (const char* id : { "1", "2" }) {
        CCgPoint* point = set->GetPointMap().Find(id);
        ASSERT_NE(point, nullptr);
        EXPECT_TRUE(point->IsDisplayBuilt()) << id;
        EXPECT_NE(point->GetSegmentKey(), 0) << id;
        EXPECT_EQ(set->FindPointBySegment(point->GetSegmentKey()), point) << id;
    }
    EXPECT_EQ(set->GetPointMap().Find("3")->GetSegmentKey(), 0);
    // Every segment opened for the read is closed again.
    EXPECT_EQ(scene_show_open_segment(), openBefore);
}

TEST_F(LandXmlMapReadTest, WithoutASegmentForTheSetNothingIsDrawnElsewhere)
{
    // The point set collection has no segment, and the caller has a segment
    // of its own open: the markers do not land in it.
    theLandXmlDocument.GetCgPointsCollection()->SetSegmentKey(0);
    const SceneKey callers = scene_open_segment("/callers own");
    ASSERT_NE(callers, kSceneNoKey);
    ASSERT_EQ(ReadText("<LandXML><CgPoints name=\"S\"><CgPoint name=\"1\">100 200 3</CgPoint></CgPoints>"
                       "</LandXML>"),
        1)
        << errorText;
    EXPECT_EQ(scene_show_open_segment(), callers);
    scene_close_segment();
    EXPECT_EQ(countContents(callers, "markers"), 0);
    CCgPoints* set = theLandXmlDocument.GetCgPointsCollection()->Find("S");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSegmentKey(), 0);
    EXPECT_FALSE(set->IsDisplayBuilt());
    EXPECT_FALSE(set->GetPointMap().Find("1")->IsDisplayBuilt());
    EXPECT_TRUE(set->IsLoaded());
}

TEST_F(LandXmlMapReadTest, AReadBrokenOffClosesTheSegmentsItOpened)
{
    const SceneKey openBefore = scene_show_open_segment();
    for (const char* xml : {
             "<LandXML><CgPoints name=\"A\"><CgPoint name=\"1\">1 2</CgPoint><CgPoi",
             // A set inside a set: the outer one is closed when the inner starts.
             "<LandXML><CgPoints name=\"B\"><CgPoint name=\"1\">1 2</CgPoint><CgPoints name=\"C\">"
             "<CgPoint name=\"2\">3 4</CgPoint></CgPoints></CgPoints></LandXML>",
         }) {
        ReadText(xml);
        EXPECT_EQ(scene_show_open_segment(), openBefore) << xml;
    }
    EXPECT_EQ(countMarkers(theLandXmlDocument.GetCgPointsCollection()->Find("B")->GetSegmentKey()), 1);
    EXPECT_EQ(countMarkers(theLandXmlDocument.GetCgPointsCollection()->Find("C")->GetSegmentKey()), 1);
}

TEST_F(LandXmlMapReadTest, ParcelsAreReadWithCentresAndBoundaries)
{
    ASSERT_EQ(Read(TestData("parcels.xml")), 1) << errorText;
    CParcels* block = theLandXmlDocument.GetParcelCollection()->Find("Block A");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetParent(), theLandXmlDocument.GetParcelCollection());
    EXPECT_EQ(block->GetDesc(), "first block");
    EXPECT_EQ(block->GetState(), 4);
    EXPECT_TRUE(block->IsLoaded());
    EXPECT_EQ(block->GetParcelMap().GetCount(), 3);

    CParcel* lot1 = Parcel("Block A", "Lot 1");
    ASSERT_NE(lot1, nullptr);
    EXPECT_EQ(lot1->GetParent(), block);
    EXPECT_EQ(lot1->GetDesc(), "Corner parcel");
    EXPECT_TRUE(lot1->HasArea());
    EXPECT_EQ(lot1->GetArea(), 1234.5);
    EXPECT_TRUE(lot1->IsLoaded());
    ASSERT_NE(dynamic_cast<CCenter*>(lot1->GetCenter()), nullptr);
    EXPECT_EQ(lot1->GetCenter()->GetNorthing(), 105.0);
    EXPECT_EQ(lot1->GetCenter()->GetEasting(), 205.0);

    auto* boundary = dynamic_cast<CCoordGeom*>(lot1->GetCoordGeom());
    ASSERT_NE(boundary, nullptr);
    EXPECT_EQ(boundary->GetParent(), lot1);
    EXPECT_TRUE(boundary->IsLoaded());
    // The spiral is kept in the sequence; the boundary's elements are its
    // lines and curves.
    EXPECT_EQ(boundary->GetGeometry().GetCount(), 6);
    const std::vector<CCoordGeom::Element> elements = boundary->GetElements();
    ASSERT_EQ(elements.size(), 5u);
    // The first start refers to the corner point read before.
    EXPECT_FALSE(elements[0].curve);
    EXPECT_EQ(elements[0].startNorth, 100.0);
    EXPECT_EQ(elements[0].startEast, 200.0);
    EXPECT_EQ(elements[0].startElevation, 5.0);
    EXPECT_EQ(elements[0].endEast, 220.0);
    // A quarter circle counter-clockwise is three quarters clockwise.
    EXPECT_TRUE(elements[1].curve);
    EXPECT_TRUE(elements[1].major);
    EXPECT_EQ(elements[1].centerNorth, 105.0);
    EXPECT_EQ(elements[1].endEast, 225.0);
    EXPECT_TRUE(elements[2].curve);
    EXPECT_FALSE(elements[2].major);
    EXPECT_EQ(elements[4].endNorth, 100.0);

    // Lot 2's centre only refers to a point; Lot 3 keeps the empty centre
    // made with it.
    CParcel* lot2 = Parcel("Block A", "Lot 2");
    ASSERT_NE(lot2, nullptr);
    EXPECT_EQ(lot2->GetCenter()->GetPntRef(), "C1");
    EXPECT_FALSE(lot2->GetCenter()->HasNorthing());
    CParcel* lot3 = Parcel("Block A", "Lot 3");
    ASSERT_NE(lot3, nullptr);
    ASSERT_NE(lot3->GetCenter(), nullptr);
    EXPECT_FALSE(lot3->GetCenter()->HasNorthing());
    EXPECT_EQ(lot3->GetCoordGeom(), nullptr);

    // A second read of the file adds nothing.
    CLandXmlElement* firstLine = boundary->GetGeometry().GetHead();
    ASSERT_EQ(Read(TestData("parcels.xml")), 1) << errorText;
    EXPECT_EQ(theLandXmlDocument.GetParcelCollection()->GetCount(), 1);
    EXPECT_EQ(Parcel("Block A", "Lot 1"), lot1);
    EXPECT_EQ(lot1->GetCoordGeom(), boundary);
    EXPECT_EQ(boundary->GetGeometry().GetCount(), 6);
    EXPECT_EQ(boundary->GetGeometry().GetHead(), firstLine);
}

TEST_F(LandXmlMapReadTest, ParcelNamesAreDrawnAtTheirCentres)
{
    ASSERT_EQ(Read(TestData("parcels.xml")), 1) << errorText;
    struct Case {
        const char* name;
        int labels;
    };
    // Only a centre with its own easting and northing gets the label.
    const Case cases[] = { { "Lot 1", 1 }, { "Lot 2", 0 }, { "Lot 3", 0 } };
    for (const Case& c : cases) {
        CParcel* parcel = Parcel("Block A", c.name);
        ASSERT_NE(parcel, nullptr) << c.name;
        ASSERT_NE(parcel->GetSegmentKey(), 0) << c.name;
        EXPECT_TRUE(parcel->IsDisplayBuilt()) << c.name;
        EXPECT_TRUE(parcel->IsVisible()) << c.name;
        EXPECT_EQ(countContents(parcel->GetSegmentKey(), "text"), c.labels) << c.name;
    }
    // The label is the name at the centre, in the map's local frame.
    CParcel* lot1 = Parcel("Block A", "Lot 1");
    ASSERT_EQ(scene_open_segment_by_key(lot1->GetSegmentKey()), lot1->GetSegmentKey());
    scene_begin_contents_search(".", "text");
    SceneKey text = kSceneNoKey;
    std::string type;
    ASSERT_TRUE(scene_find_contents(&type, &text));
    scene_end_contents_search();
    scene_close_segment();
    float x = 0, y = 0, z = 0;
    std::string label;
    ASSERT_TRUE(scene_show_text(text, &x, &y, &z, &label));
    CNDCModel* model = app.GetMapModel();
    EXPECT_EQ(label, "Lot 1");
    EXPECT_NEAR(x, model->ToLocalX(205.0), 1e-3);
    EXPECT_NEAR(y, model->ToLocalY(105.0), 1e-3);
}

TEST_F(LandXmlMapReadTest, SavedParcelsReadBackTheSame)
{
    ASSERT_EQ(Read(TestData("parcels.xml")), 1) << errorText;
    LandXmlSaveRequest request;
    request.fileName = CString(PathIn("saved.xml"));
    request.writeParcels = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    const std::string saved = ReadBytes(PathIn("saved.xml"));
    EXPECT_NE(saved.find("<Parcel name=\"Lot 1\" area=\"1234.50000000 \" desc=\"Corner parcel\"><Center>105.00000000 205.00000000 "
                         "</Center><CoordGeom name=\"Lot 1 boundary\"><Line dir=\"90.00000000 \"><Start pntRef=\"C1\"></Start>"),
        std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<Curve rot=\"cw\" chord=\"7.07106781 \" delta=\"270.00000000 \""), std::string::npos);

    ResetDocument();
    ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
    CParcel* lot1 = Parcel("Block A", "Lot 1");
    ASSERT_NE(lot1, nullptr);
    auto* boundary = dynamic_cast<CCoordGeom*>(lot1->GetCoordGeom());
    ASSERT_NE(boundary, nullptr);
    const std::vector<CCoordGeom::Element> elements = boundary->GetElements();
    // The corner point was not saved, so the line that refers to it has no
    // place now; the others are as read.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_TRUE(elements[0].major);
    EXPECT_FALSE(elements[1].major);
    EXPECT_EQ(elements[3].endNorth, 100.0);
    EXPECT_EQ(lot1->GetCenter()->GetEasting(), 205.0);
}

TEST_F(LandXmlMapReadTest, AClickOnAParcelRowZoomsToIt)
{
    MapHarness map;
    map.Open(&app);
    ResetDocument();
    ASSERT_EQ(Read(TestData("parcels.xml")), 1) << errorText;
    CParcels* block = theLandXmlDocument.GetParcelCollection()->Find("Block A");
    CParcel* lot1 = Parcel("Block A", "Lot 1");
    ASSERT_NE(lot1, nullptr);

    CGridCtrl grid;
    grid.SetRowCount(2);
    grid.SetColumnCount(2);
    grid.SetItemData(1, 0, reinterpret_cast<LPARAM>(lot1));
    // The header row and other columns are not the parcel's.
    EXPECT_EQ(block->OnLayerGridClick(&grid, 0, 0), 0);
    EXPECT_EQ(block->OnLayerGridClick(&grid, 1, 1), 0);

    SceneCamera before, after;
    ASSERT_TRUE(scene_show_camera_by_key(map.view->GetSceneKey(), &before));
    EXPECT_EQ(block->OnLayerGridClick(&grid, 1, 0), 1);
    ASSERT_TRUE(scene_show_camera_by_key(map.view->GetSceneKey(), &after));
    // The camera now looks at the parcel's label.
    CNDCModel* model = app.GetMapModel();
    EXPECT_NEAR(after.target[0], model->ToLocalX(205.0), 1.0);
    EXPECT_NEAR(after.target[1], model->ToLocalY(105.0), 1.0);
    EXPECT_NE(before.target[0], after.target[0]);
    map.Close(&app);
}
