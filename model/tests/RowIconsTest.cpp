// The row icons: the point database, the parcel manager, the keyboard
// shortcuts, the chain, curve and line editors and the staking list make
// their image lists from one strip, every image any of them uses is drawn,
// and each list shows the same pictures whichever of the windows was opened
// first.
#include "exchange/CCgPointDBFDlg.h"
#include "foundation/cogo_obs.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CParcel.h"
#include "model/CParcels.h"
#include "model/LandXmlRootCollections.h"
#include "model/tests/PointTableProjectTest.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "platform/win/Resources.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CParcelManagerDlg.h"
#include "roadui/CChainEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "shell/KeyMap.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakingListDlg.h"
#include "totalstation/CT2Setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kw_row_icons_test {

// The images each window uses.
const std::vector<int> kPointDatabaseImages = { 10, 11, 16, 35, 36, 38, 39, 40 };
const std::vector<int> kParcelManagerImages = { CParcelManagerDlg::ImageCollapsed, CParcelManagerDlg::ImageExpanded,
    CParcelManagerDlg::ImageParcel, CParcelManagerDlg::ImageOff, CParcelManagerDlg::ImageOn };
const std::vector<int> kKeyMapImages = { CKeyMap::kUserButtonImage };
// The chain editor: a stored point, a point on a curve, an ID with no
// point; the curve and line editors: the rows that name a point; the
// staking list: not yet staked, staked out.
const std::vector<int> kChainEditorImages = { 20, 21, 29 };
const std::vector<int> kPointIdRowImages = { 23 };
const std::vector<int> kStakingListImages = { 12, 35 };
// The control pairs' 12, 13 and 14 are on the same strip.
const std::vector<int> kEveryImage
    = { 10, 11, 12, 13, 14, 16, 20, 21, 23, 26, 27, 28, 29, 32, 33, 35, 36, 37, 38, 39, 40 };

constexpr COLORREF kWhite = RGB(255, 255, 255);
using Picture = std::vector<COLORREF>;
using Pictures = std::map<int, Picture>;

// Every image of kEveryImage as the list draws it on white; an image the
// list does not hold is missing from the answer.
Pictures PicturesOf(CImageList* list)
{
    Pictures pictures;
    if (list == nullptr || list->GetSafeHandle() == nullptr)
        return pictures;
    const int side = CCgPoints::kRowIconWidth;
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&screen, side, side);
    CBitmap* oldBitmap = memory.SelectObject(&canvas);
    for (int index : kEveryImage) {
        if (index >= list->GetImageCount())
            continue;
        memory.FillSolidRect(0, 0, side, side, kWhite);
        list->Draw(&memory, index, CPoint(0, 0), ILD_NORMAL);
        Picture& picture = pictures[index];
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                picture.push_back(memory.GetPixel(x, y));
    }
    memory.SelectObject(oldBitmap);
    ::ReleaseDC(nullptr, screen.Detach());
    return pictures;
}

// The pictures of a road editor's list, the editor opened as its owner
// opens it.
template <class Editor> Pictures PicturesOfEditor()
{
    Editor dialog;
    dialog.ShowModeless(1);
    UiPumpUntilIdle();
    return PicturesOf(dialog.GetGrid()->GetImageList());
}

bool IsBlank(const Picture& picture)
{
    for (COLORREF pixel : picture)
        if (pixel != kWhite)
            return false;
    return true;
}

// The project's points, parcels and main frame, at the hand-held's landscape
// size, so that the three windows open as a surveyor opens them.
class RowIconsTest : public PointTableProjectTest {
protected:
    enum Window { PointDatabase, ParcelManager, KeyMap };

    void SetUp() override
    {
        PointTableProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        app->SetLayout(CKestrelwickApp::kLayoutArcher);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
        frame.CreateEx(
            0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr);
        app->GetMainFrame()->CreateToolBars(&frame);
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        theLandXmlDocument.GetParcelCollection()->DeleteAll();
        PointTableProjectTest::TearDown();
    }

    // A parcel collection of the project with the named parcels.
    CParcels* AddParcels(const char* name, std::initializer_list<const char*> parcels)
    {
        CParcelsCollection* root = theLandXmlDocument.GetParcelCollection();
        auto* collection = new CParcels(root);
        collection->SetName(name);
        for (const char* parcelName : parcels) {
            auto* parcel = new CParcel(collection);
            parcel->SetName(parcelName);
            collection->GetParcelMap().SetAt(parcelName, parcel);
        }
        root->SetAt(name, collection);
        return collection;
    }

    // Opens the window as its command does; `seen` runs while it is open
    // (inside the key map's modal loop) and is given the window.
    void Open(Window window, const std::function<void(CWnd&, CImageList*)>& seen)
    {
        CMainFrame* mainFrame = app->GetMainFrame();
        switch (window) {
        case PointDatabase: {
            mainFrame->OnPointDatabase();
            UiPumpUntilIdle();
            CCgPointDBFDlg* browser = mainFrame->GetPointDatabaseDlg();
            ASSERT_NE(browser, nullptr);
            seen(*browser, browser->GetGrid().GetImageList());
            break;
        }
        case ParcelManager: {
            mainFrame->OnParcels();
            UiPumpUntilIdle();
            CParcelManagerDlg* manager = mainFrame->GetParcelManager();
            ASSERT_NE(manager, nullptr);
            seen(*manager, manager->GetGrid().GetImageList());
            break;
        }
        case KeyMap: {
            CKeyMap* keys = app->GetKeyMap();
            bool shown = false;
            RunSteps({ [&] {
                shown = true;
                seen(*keys, keys->GetGrid()->GetImageList());
                UiClickCenter(keys->GetButton2()->GetSafeHwnd());
            } });
            keys->DoModal();
            EXPECT_TRUE(shown);
            break;
        }
        }
    }

    // A click on a cell, long enough after the one before not to be a
    // double click.
    static void Click(CGridCtrl& grid, int row, int col)
    {
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        ClickCell(grid, row, col);
        UiPumpUntilIdle();
    }

    CWnd frame;
};

TEST_F(RowIconsTest, EveryImageTheWindowsUseIsDrawnAndEachIsItsOwn)
{
    CCgPoints::RegisterRowIcons();
    CImageList strip;
    ASSERT_TRUE(strip.Create(CCgPoints::kRowIconBitmap, CCgPoints::kRowIconWidth, 0, kWhite));
    const Pictures pictures = PicturesOf(&strip);
    for (const std::vector<int>* used : { &kPointDatabaseImages, &kParcelManagerImages, &kKeyMapImages,
             &kChainEditorImages, &kPointIdRowImages, &kStakingListImages })
        for (int index : *used) {
            ASSERT_EQ(pictures.count(index), 1u) << index;
            EXPECT_FALSE(IsBlank(pictures.at(index))) << index;
        }
    // No two images of the strip look alike (a hidden parcel is not
    // mistaken for a shown one, nor a calculated point for a measured one).
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first;
}

// Whatever was opened first, each window's list shows the strip the one
// registration paints: the same pictures in every window and every order.
class RowIconsInAnyOrder : public RowIconsTest,
                           public ::testing::WithParamInterface<std::array<int, 3>> { };

TEST_P(RowIconsInAnyOrder, EveryWindowShowsTheSameStrip)
{
    AddParcels("Lots", { "North", "South" });
    ASSERT_EQ(Store("1", 100, 100, 1, 1), 1);
    // As in a program just started: nothing is registered under the id.
    UnregisterResource(CCgPoints::kRowIconBitmap);

    std::map<int, Pictures> seen;
    for (int window : GetParam())
        Open(static_cast<Window>(window), [&](CWnd&, CImageList* list) { seen[window] = PicturesOf(list); });
    ASSERT_EQ(seen.size(), 3u);

    CCgPoints::RegisterRowIcons();
    CImageList strip;
    ASSERT_TRUE(strip.Create(CCgPoints::kRowIconBitmap, CCgPoints::kRowIconWidth, 0, kWhite));
    const Pictures expected = PicturesOf(&strip);
    ASSERT_EQ(expected.size(), kEveryImage.size());
    const char* names[] = { "point database", "parcel manager", "key map" };
    for (const auto& [window, pictures] : seen)
        EXPECT_TRUE(pictures == expected) << names[window];
}

INSTANTIATE_TEST_SUITE_P(Orders, RowIconsInAnyOrder,
    ::testing::Values(std::array<int, 3> { 0, 1, 2 }, std::array<int, 3> { 0, 2, 1 }, std::array<int, 3> { 1, 0, 2 },
        std::array<int, 3> { 1, 2, 0 }, std::array<int, 3> { 2, 0, 1 }, std::array<int, 3> { 2, 1, 0 }));

// Each of the editors and the staking list, opened first in a program that
// has registered nothing under the strip's id, shows the strip's pictures
// for the images it uses.
TEST_F(RowIconsTest, TheRoadEditorsAndTheStakingListShowTheStripWhenOpenedFirst)
{
    CCgPoints::RegisterRowIcons();
    CImageList strip;
    ASSERT_TRUE(strip.Create(CCgPoints::kRowIconBitmap, CCgPoints::kRowIconWidth, 0, kWhite));
    const Pictures expected = PicturesOf(&strip);

    struct Case {
        const char* name;
        const std::vector<int>* used;
        std::function<Pictures()> open;
    };
    const Case cases[] = {
        { "chain editor", &kChainEditorImages, PicturesOfEditor<CChainEditorDlg> },
        { "curve editor", &kPointIdRowImages, PicturesOfEditor<CCurveEditorDlg> },
        { "line editor", &kPointIdRowImages, PicturesOfEditor<CLineTangentDlg> },
        { "staking list", &kStakingListImages,
            [this] {
                app->ShowStakingList(nullptr);
                UiPumpUntilIdle();
                CStakingListDlg* dialog = app->GetStakingListDlg();
                Pictures pictures = dialog != nullptr ? PicturesOf(dialog->GetGrid().GetImageList()) : Pictures();
                if (dialog != nullptr)
                    dialog->DestroyWindow();
                UiPumpUntilIdle();
                return pictures;
            } },
    };
    for (const Case& c : cases) {
        UnregisterResource(CCgPoints::kRowIconBitmap);
        const Pictures seen = c.open();
        for (int index : *c.used) {
            ASSERT_EQ(seen.count(index), 1u) << c.name << " " << index;
            EXPECT_FALSE(IsBlank(seen.at(index))) << c.name << " " << index;
            EXPECT_TRUE(seen.at(index) == expected.at(index)) << c.name << " " << index;
        }
    }
}

// The three windows at the hand-held's size with their images in view, as
// pictures to look at.
TEST_F(RowIconsTest, TheWindowsShowTheirImagesInTheirRows)
{
    const int roles[] = { 1, 2, 3, 4, 6, 7 };
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(Store(std::to_string(i + 1).c_str(), 100 + 10 * i, 100, 1, roles[i]), 1);
    ASSERT_EQ(Store("7", 200, 100, 1, 1), 1);
    ASSERT_EQ(Store("8", 210, 100, 1, 1), 1);
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    setup->SetStationPoint("7");
    setup->SetBacksightPoint("8");
    setup->SetInstrumentHeight(1.5);
    setup->SetBacksightAzimuth(0.0);
    setup->SetReferences(cogo_obs_rec { 0.0, 90.0, 10.0, 1.5 });
    AddParcels("Lots", { "North", "South" });
    AddParcels("Roads", { "Main" });

    auto render = [](const char* name) {
        return [name](CWnd& window, CImageList*) {
            CRect rect;
            window.GetWindowRect(&rect);
            EXPECT_EQ(rect.Width(), 320) << name;
            EXPECT_EQ(rect.Height(), 240) << name;
            EXPECT_TRUE(UiRenderWindowToPng(window.GetSafeHwnd(), TestOutputPath(name).c_str()));
        };
    };
    Open(PointDatabase, [&](CWnd& window, CImageList* list) {
        CGridCtrl& grid = app->GetMainFrame()->GetPointDatabaseDlg()->GetGrid();
        std::vector<int> images;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            images.push_back(grid.GetItemImage(row, 0));
        EXPECT_EQ(images, (std::vector<int> { 39, 16, 35, 38, 40, 36, 10, 11 }));
        render("row_icons_point_database.png")(window, list);
    });
    CParcelManagerDlg* manager = nullptr;
    Open(ParcelManager, [&](CWnd&, CImageList*) { manager = app->GetMainFrame()->GetParcelManager(); });
    ASSERT_NE(manager, nullptr);
    // Unfold Lots (Roads stays folded) and make South the current parcel.
    CGridCtrl& parcels = manager->GetGrid();
    for (int row = 0; row < parcels.GetRowCount(); ++row)
        if (std::string(parcels.GetItemText(row, 1)) == "Lots")
            Click(parcels, row, 1);
    for (int row = 0; row < parcels.GetRowCount(); ++row)
        if (std::string(parcels.GetItemText(row, 1)) == "South")
            Click(parcels, row, 0);
    std::vector<int> used;
    for (int row = 0; row < parcels.GetRowCount(); ++row)
        for (int col = 0; col < 2; ++col)
            used.push_back(parcels.GetItemImage(row, col));
    for (int index : kParcelManagerImages)
        EXPECT_NE(std::find(used.begin(), used.end(), index), used.end()) << index;
    render("row_icons_parcel_manager.png")(*manager, nullptr);

    // The user button on a function the first page shows.
    app->GetKeyMap()->SetUserButtonFunction(app->GetKeyMap()->GetEntry(2)->functionId);
    Open(KeyMap, [&](CWnd& window, CImageList* list) {
        CGridCtrl* grid = app->GetKeyMap()->GetGrid();
        std::vector<int> marked;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            if (grid->GetItemImage(row, 0) == CKeyMap::kUserButtonImage)
                marked.push_back(row);
        EXPECT_EQ(marked, std::vector<int> { 3 });
        render("row_icons_key_map.png")(window, list);
    });
}

} // namespace kw_row_icons_test
using namespace kw_row_icons_test;
