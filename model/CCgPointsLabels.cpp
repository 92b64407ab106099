// Point labels on the map: the ID, the code and the elevation of the points
// in view, painted as plain window text after the scene kit has drawn the
// map. They are not part of the scene: every redraw paints them again. When
// the points in view are too crowded (fewer than 200 square pixels of window
// each) no label at all is painted.
#include "model/CCgPoints.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/base/NumberText.h"
#include "platform/scene/Scene.h"
#include "platform/win/WinApi.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Counts the points in view during one redraw, across every collection.
int g_visiblePoints = 0;
// One font per kind of label: slot 0 for the ID, 1 for the code, 2 for the elevation. They are
// shared by every collection and kept between redraws.
HFONT g_fonts[4] = { nullptr, nullptr, nullptr, nullptr };
bool g_fontsNeeded = true;

constexpr int kIdOffsetX = 8, kIdOffsetY = -6;
constexpr int kDescOffsetX = 8, kDescOffsetY = 6;
constexpr int kElevationOffsetY = -6;
constexpr int kElevationGap = 3;
constexpr int kDensityThreshold = 200;

} // namespace

// Works in two passes over the collection: the first only counts points in view and may give up,
// the second paints. A caller drawing several collections passes a nonzero resetCounter for the
// first and 0 for the rest, so that the crowding count runs on across them.
void CCgPoints::DrawPointLabels(int resetCounter)
{
    // Reset ahead of the early returns, so a count from the last redraw cannot survive a call that
    // paints nothing.
    if (resetCounter != 0)
        g_visiblePoints = 0;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    int showIds = 0, showDescriptions = 0, showElevations = 0, limitDensity = 0;
    app->GetPointLabelOptions(&showIds, &showDescriptions, &showElevations, &limitDensity);
    if (showIds != 1 && showDescriptions != 1 && showElevations != 1)
        return;
    CNDCView* view = app->GetMapView();
    CNDCModel* model = app->GetMapModel();
    HWND hwnd = view != nullptr ? static_cast<HWND>(view->GetWindowHandle()) : nullptr;
    if (app->IsReady() != 1 || hwnd == nullptr || !::IsWindow(hwnd))
        return;

    // From here on each way out must go through finish, which puts the old font back and releases
    // the device context.
    HDC dc = ::GetWindowDC(hwnd);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, app->GetWhiteBackground() == 1 ? 0 : 0xFFFFFF);
    HGDIOBJ previousFont = nullptr;
    if (g_fontsNeeded) {
        for (HFONT& font : g_fonts) {
            LOGFONT lf {};
            std::strncpy(lf.lfFaceName, app->GetLabelFontFace(), sizeof lf.lfFaceName - 1);
            lf.lfWeight = FW_NORMAL;
            lf.lfHeight = app->GetLabelFontHeight();
            font = ::CreateFontIndirect(&lf);
        }
        g_fontsNeeded = false;
    }
    previousFont = ::SelectObject(dc, g_fonts[0]);

    RECT client {};
    ::GetClientRect(hwnd, &client);
    const int area = (client.right - client.left) * (client.bottom - client.top);

    // The world rectangle in view.
    double low[3] = { -1.0, -1.0, 0.0 }, high[3] = { 1.0, 1.0, 0.0 };
    double a[3] = { 0, 0, 0 }, b[3] = { 0, 0, 0 };
    // The local window runs from -1 to 1 on both axes, so two opposite corners are turned into
    // world coordinates. Either corner may come out larger, hence the min and max below.
    scene_compute_coordinates_by_key(view->GetSceneKey(), "local window", low, "world", a);
    scene_compute_coordinates_by_key(view->GetSceneKey(), "local window", high, "world", b);
    const double minX = std::min(a[0], b[0]), maxX = std::max(a[0], b[0]);
    const double minY = std::min(a[1], b[1]), maxY = std::max(a[1], b[1]);
    auto inView = [&](double x, double y) { return x > minX && x < maxX && y > minY && y < maxY; };

    auto finish = [&]() {
        ::SelectObject(dc, previousFont);
        ::ReleaseDC(hwnd, dc);
    };

    if (limitDensity == 1 && view->GetProjMode() != HProjPerspective) {
        for (const auto& entry : m_points) {
            const CCgPoint* point = entry.second;
            if (point == nullptr || !point->IsShown())
                continue;
            // The view rectangle is in the model's local coordinates, so the stored X and Y are
            // converted before the test.
            if (!inView(model->ToLocalX(point->GetX()), model->ToLocalY(point->GetY())))
                continue;
            ++g_visiblePoints;
            // In an 800 by 600 window the area is 480000: with 2400 points counted the quotient is
            // 200 and painting goes on, with 2401 the integer division gives 199 and the call
            // ends. The count is raised first, so the divisor is at least 1.
            if (kDensityThreshold > area / g_visiblePoints) {
                finish();
                return;
            }
        }
    }

    const int decimals = app->GetUnitsSettings()->GetDistancePrecision(0);
    const CString noDesc = LoadStr(22087, "No Desc");
    const CString noDescBracketed = LoadStr(22088, "<No Desc>");
    for (const auto& entry : m_points) {
        const CCgPoint* point = entry.second;
        if (point == nullptr)
            continue;
        const double x = model->ToLocalX(point->GetX());
        const double y = model->ToLocalY(point->GetY());
        if (!inView(x, y))
            continue;
        // A point without elevation is projected at height 0, so its ID and code can still be
        // painted.
        const double z = point->HasElevation() ? model->ToLocalZ(point->GetZ()) : 0.0;
        const double world[3] = { x, y, z };
        double pixel[3] = { 0, 0, 0 };
        if (!scene_compute_coordinates_by_key(view->GetSceneKey(), "world", world, "local pixels", pixel))
            continue;
        const int px = static_cast<int>(pixel[0]);
        const int py = static_cast<int>(pixel[1]);
        const bool shown = point->IsShown() != 0;
        if (showIds == 1 && shown) {
            ::SelectObject(dc, g_fonts[0]);
            const CString& id = entry.first;
            ::TextOut(dc, px + kIdOffsetX, py + kIdOffsetY, id, id.GetLength());
        }
        if (showDescriptions == 1 && shown && point->HasCode()) {
            const CString code = point->GetCode();
            if (code != noDesc && code != noDescBracketed) {
                ::SelectObject(dc, g_fonts[1]);
                ::TextOut(dc, px + kDescOffsetX, py + kDescOffsetY, code, code.GetLength());
            }
        }
        if (showElevations == 1 && shown && point->HasElevation()) {
            ::SelectObject(dc, g_fonts[2]);
            char text[64];
            // The text shows the stored elevation, while the local z above only serves to place
            // the label.
            std::snprintf(text, sizeof text, "%s", FixedText(point->GetZ(), decimals).c_str());
            // The text is measured so that it ends 3 pixels left of the point: 40 pixels wide at
            // px 300, it starts at 257.
            SIZE size {};
            ::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
            ::TextOut(dc, px - size.cx - kElevationGap, py + kElevationOffsetY, text,
                static_cast<int>(std::strlen(text)));
        }
    }
    finish();
}
