// What the map benchmarks share: a headless window for the map and an
// application made ready to draw in it.
#pragma once

#include "KeptForRun.h"
#include "mapview/CNDCView.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinApi.h"
#include "shell/KestrelwickApp.h"
#include "shell/TopoToolbar1.h"

inline LRESULT CALLBACK BenchMapWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A headless screen of the window's size and a visible popup window on it.
// The window stays to the end of the run (no benchmark destroys it): it is
// made with its handle wrapper and its drawing surface, at their final
// size, inside a keep.
inline HWND CreateBenchMapWindow(const char* className, int width, int height)
{
    UiUseHeadless(width, height);
    AttachResourceTable();
    WNDCLASS wc {};
    wc.lpfnWndProc = BenchMapWindowProc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    [[maybe_unused]] KeptForRun kept;
    HWND window = CreateWindowEx(
        0, className, "map", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    CWnd::FromHandle(window);
    ReleaseDC(window, GetDC(window));
    return window;
}

// The application is ready (and the map draws) only once the coding bar has
// its window; answers the map view made in the window.
inline CNDCView* MakeBenchMapReady(CKestrelwickApp* app, HWND window)
{
    CTopoToolbar1* bar = app->GetTopoToolbar1();
    if (bar->GetSafeHwnd() == nullptr)
        bar->Create(CWnd::FromHandle(window), CTopoToolbar1::IDD, CBRS_BOTTOM, 0xE820);
    app->SetReady(1);
    return app->CreateMapView(window);
}
