// What the map tests share: the headless window back end, an application
// object that is ready, a project view window of 320 by 240 pixels that
// paints through the map view, and the map view made on it.
#pragma once

#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/scene/Scene.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "shell/TopoToolbar1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

inline LRESULT CALLBACK MapTestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        // The project view redraws the map when it is painted.
        if (GetApp() != nullptr && GetApp()->GetMapView() != nullptr)
            GetApp()->GetMapView()->Update(1);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The number of items of a segment that the filter selects ("geometry",
// "everything", ...); -1 when the segment does not exist.
inline int countContents(SceneKey segment, const char* filter)
{
    if (scene_open_segment_by_key(segment) == kSceneNoKey)
        return -1;
    const int n = scene_show_existence(filter);
    scene_close_segment();
    return n;
}

// The point markers drawn into a segment: its own and those of points
// without elevation, which lie in its plan-only sub-segment.
inline int countMarkers(SceneKey segment)
{
    int n = countContents(segment, "markers");
    if (n < 0 || scene_open_segment_by_key(segment) == kSceneNoKey)
        return n;
    const SceneKey planOnly = scene_find_segment(kPlanOnlySegment);
    scene_close_segment();
    if (planOnly != kSceneNoKey)
        n += countContents(planOnly, "markers");
    return n;
}

// A segment under the map view's work area, by its path there.
inline SceneKey workareaSegment(CNDCView* view, const char* path)
{
    if (scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return kSceneNoKey;
    const SceneKey key = scene_find_segment((std::string("workarea/") + path).c_str());
    scene_close_segment();
    return key;
}

// The application is ready only once the coding bar has its window: it is
// made on the test's map window.
inline void MakeCodingBarWindow(CKestrelwickApp* app, HWND parent)
{
    CTopoToolbar1* bar = app->GetTopoToolbar1();
    if (bar->GetSafeHwnd() == nullptr)
        bar->Create(CWnd::FromHandle(parent), CTopoToolbar1::IDD, CBRS_BOTTOM, 0xE820);
}

// The map's window and view for a test's application object.
// Items the filter selects ("markers", "polylines", ...) in the open segment
// and in every segment below it.
inline int CountSceneItemsBelow(const char* filter)
{
    int count = scene_show_existence(filter);
    std::vector<SceneKey> children;
    scene_begin_contents_search(".", "segments");
    std::string type;
    SceneKey key = kSceneNoKey;
    while (scene_find_contents(&type, &key))
        children.push_back(key);
    scene_end_contents_search();
    for (SceneKey child : children) {
        scene_open_segment_by_key(child);
        count += CountSceneItemsBelow(filter);
        scene_close_segment();
    }
    return count;
}

// Items the filter selects in a segment under the map's work area; -1 when
// there is no map or no such segment.
inline int CountInMapWorkarea(CNDCView* view, const char* path, const char* filter)
{
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return -1;
    const SceneKey key = scene_find_segment((std::string("workarea/") + path).c_str());
    scene_close_segment();
    if (key == kSceneNoKey || scene_open_segment_by_key(key) == kSceneNoKey)
        return -1;
    const int count = CountSceneItemsBelow(filter);
    scene_close_segment();
    return count;
}

struct MapHarness {
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void Open(CKestrelwickApp* app)
    {
        UiUseHeadless(1024, 768);
        AttachResourceTable();
        WNDCLASS wc {};
        wc.lpfnWndProc = MapTestWindowProc;
        wc.lpszClassName = "KwMapTestView";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClass(&wc);
        window = CreateWindowEx(0, "KwMapTestView", "map", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
            nullptr, nullptr, nullptr, nullptr);
        MakeCodingBarWindow(app, window);
        app->SetReady(1);
        view = app->CreateMapView(window);
        model = app->GetMapModel();
        scene_take_pending_redraws();
    }

    void Close(CKestrelwickApp* app)
    {
        app->DestroyMapView();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }

    HWND window = nullptr;
    CNDCView* view = nullptr;
    CNDCModel* model = nullptr;
};

class MapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CKestrelwickApp>();
        map.Open(app.get());
        window = map.window;
        view = map.view;
        model = map.model;
    }

    void TearDown() override
    {
        map.Close(app.get());
        app.reset();
    }

    // True when the view's window segment was marked for a redraw since the
    // last call.
    bool viewRedrawn()
    {
        const std::vector<SceneKey> marked = scene_take_pending_redraws();
        return std::find(marked.begin(), marked.end(), view->GetViewKey()) != marked.end();
    }

    static std::string outputPath(const char* name) { return TestOutputPath(name); }

    int width = MapHarness::kWidth;
    int height = MapHarness::kHeight;
    MapHarness map;
    std::unique_ptr<CKestrelwickApp> app;
    HWND window = nullptr;
    CNDCView* view = nullptr;
    CNDCModel* model = nullptr;
};
