// A real LandXML TIN on the map in each display mode, headless: contour
// lines, the TIN wireframe and the shell coloured per triangle, each
// rendered to a picture beside the test program (surface_map_*.png) for a
// person to look at, and checked for what a glance at it would show.
#include "mapview/tests/MapTestSupport.h"

#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/MessageBox.h"
#include "platform/base/tests/TestFiles.h"
#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/lf_library.h"
#include "surfaces/lf_settings_volume.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace kw_surface_map_pictures_test {

class SurfaceMapPictures : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString&, UINT) {
            boxes.push_back(std::string(text));
            return IDOK;
        });
        char pattern[] = "/tmp/kw-surfacemap-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        ResetEngine();
        theSurfaceManager.RemoveAll();
        // The library as the program starts it: shipped settings and colours
        // (started here directly: the program's start runs once a process).
        ASSERT_EQ(lf_install_support_files(nullptr, folder.c_str()), 3);
        cad_set_support_folder(folder.c_str());
        ASSERT_NE(lf_start(), 0);
        theLandXmlDocument.BuildDisplay(false);
    }
    void TearDown() override
    {
        theLandXmlDocument.BuildDisplay(false);
        theSurfaceManager.RemoveAll();
        ResetEngine();
        SetMessageBoxHandler(m_previousBox);
        std::system(("rm -rf '" + folder + "'").c_str());
        MapTest::TearDown();
    }
    static void ResetEngine()
    {
        surf_registry_reset();
        lf_msg_free();
        lf_state = lf_engine_state();
        lf_opt = lf_options {};
    }
    // A public TIN, its surface renamed to one the library accepts.
    CSurface* ReadPublicTin(const char* file)
    {
        std::string xml = ReadBytes(std::string(KW_TESTDATA) + "/landxml/" + file);
        const std::string original = "00 - BLENDED_TOPO (FIRMATEK_COOPER_WEAVER_2024-03-13).001";
        const size_t at = xml.find(original);
        if (at == std::string::npos)
            return nullptr;
        xml.replace(at, original.size(), "Site Ground");
        const std::string path = folder + "/site.xml";
        WriteBytes(path, xml);
        CLandXmlReader reader;
        if (reader.ReadFile(CString(path), &theLandXmlDocument) != 1)
            return nullptr;
        auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Surfaces"));
        return set != nullptr ? set->GetSurfaceMap().Find("Site Ground") : nullptr;
    }
    // The camera on the surface's points, with a small margin.
    void LookAtTin(const CSurface& surface)
    {
        CPnts* pnts = surface.GetDefinition()->GetPnts();
        double minE = 1e300, maxE = -1e300, minN = 1e300, maxN = -1e300;
        for (uint32_t id : pnts->SortedIds()) {
            double n = 0, e = 0, z = 0;
            bool hasZ = false;
            pnts->Lookup(id, n, e, z, hasZ);
            minE = std::min(minE, e), maxE = std::max(maxE, e), minN = std::min(minN, n), maxN = std::max(maxN, n);
        }
        const double x = model->ToLocalX((minE + maxE) / 2), y = model->ToLocalY((minN + maxN) / 2);
        const double across = std::max(maxE - minE, (maxN - minN) * width / height) * 1.1;
        ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
        scene_set_camera_target(x, y, 0);
        scene_set_camera_position(x, y, 1000);
        scene_set_camera_up_vector(0, 1, 0);
        scene_set_camera_field(across, across * height / width);
        scene_close_segment();
    }
    // The colours painted in the window other than the white background,
    // with how many pixels each.
    std::map<COLORREF, int> Colours()
    {
        UiPumpUntilIdle();
        std::map<COLORREF, int> colours;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (const COLORREF c = UiRenderedPixel(window, x, y); c != RGB(255, 255, 255))
                    ++colours[c];
        return colours;
    }
    // Pixels of a colour that is no grey (the single-colour wireframe and
    // its antialiasing are grey).
    static int Chromatic(const std::map<COLORREF, int>& colours)
    {
        int count = 0;
        for (const auto& [colour, pixels] : colours) {
            const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
            if (std::max({ r, g, b }) - std::min({ r, g, b }) > 40)
                count += pixels;
        }
        return count;
    }
    static int Inked(const std::map<COLORREF, int>& colours)
    {
        int count = 0;
        for (const auto& [colour, pixels] : colours)
            count += pixels;
        return count;
    }

    std::string folder;
    std::vector<std::string> boxes;
    MessageBoxHandler m_previousBox;
};

} // namespace kw_surface_map_pictures_test
using namespace kw_surface_map_pictures_test;

TEST_F(SurfaceMapPictures, EachDisplayModeOfAPublicTinOnTheMap)
{
    app->SetSurfacePreserveTin(1);
    app->SetSurfaceColours(1);
    app->SetMonoDisplay(0);
    app->SetWhiteBackground(1);
    lf_set_contour_interval(2.0);
    CSurface* surface = ReadPublicTin("S3.xml");
    ASSERT_NE(surface, nullptr);
    // The file is in US survey feet, the project in metres: the read says
    // it converted, and names the file's Project it passed over.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("from US survey feet to metres"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("Project (1)"), std::string::npos) << boxes[1];
    boxes.clear();
    ASSERT_EQ(model->IsOriginSet(), 0); // the surface is the first thing drawn
    view->Update(1);
    const int emptyInk = Inked(Colours()); // the north arrow
    struct Mode {
        const char* picture;
        uint32_t mode;
    };
    const Mode modes[] = { { "surface_map_contours.png", CSurface::kModeContours },
        { "surface_map_wireframe.png", CSurface::kModeWireframe },
        { "surface_map_solid.png", CSurface::kModeSolid } };
    std::map<std::string, std::map<COLORREF, int>> seen;
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.picture);
        for (const Mode& other : modes)
            surface->SetMode(other.mode, other.mode == m.mode);
        ASSERT_EQ(surface->UpdateDisplay(0), 1);
        ASSERT_EQ(surface->IsLoaded(), 1);
        // The camera as the map frames what it holds; the contours drawn
        // first set the model's origin, which the shell then shares.
        if (m.mode == CSurface::kModeContours)
            LookAtTin(*surface);
        view->Update(1);
        seen[m.picture] = Colours();
        EXPECT_TRUE(UiRenderWindowToPng(window, outputPath(m.picture).c_str()));
    }
    const int contourInk = Inked(seen["surface_map_contours.png"]) - emptyInk;
    const int wireInk = Inked(seen["surface_map_wireframe.png"]) - emptyInk;
    const int solidInk = Inked(seen["surface_map_solid.png"]) - emptyInk;
    // Lines cover a part of the window; the solid shell most of the
    // surface's extent, in several colours of the colour list.
    EXPECT_GT(contourInk, 300);
    EXPECT_GT(wireInk, 300);
    EXPECT_GT(solidInk, std::max(contourInk, wireInk));
    EXPECT_GT(solidInk, width * height / 3);
    EXPECT_GE(seen["surface_map_solid.png"].size(), 6u);
    // The wireframe alone takes its faces' colours too; without
    // "SurfaceColours" it is drawn in one colour.
    EXPECT_GT(Chromatic(seen["surface_map_wireframe.png"]), wireInk / 2);
    app->SetSurfaceColours(0);
    for (const Mode& m : modes)
        surface->SetMode(m.mode, m.mode == CSurface::kModeWireframe);
    ASSERT_EQ(surface->UpdateDisplay(1), 1);
    view->Update(1);
    const std::map<COLORREF, int> plain = Colours();
    EXPECT_EQ(Chromatic(plain), 0);
    EXPECT_GT(Inked(plain) - emptyInk, 300);
    EXPECT_TRUE(UiRenderWindowToPng(window, outputPath("surface_map_wireframe_plain.png").c_str()));

    // Every mode off: the surface leaves the map and the library.
    for (const Mode& m : modes)
        surface->SetMode(m.mode, false);
    ASSERT_EQ(surface->UpdateDisplay(0), 1);
    view->Update(1);
    EXPECT_EQ(Inked(Colours()), emptyInk);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}
